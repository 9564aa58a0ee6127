// Whether a customer is named on sales documents: the customers' data class
// publishes the check, though no page action calls it (Delete checks every
// referring table through the catalogue instead).
#pragma once

#include <string>

#include "base/book/catalogue.h"
#include "data/datamodule.h"

namespace orvo::khxx {

// True when no sales head names the customer in ckkhdm, the column that
// holds the warehouse or, on some sales, the customer the goods go to.
inline bool NotOnSalesHeads(TORVO_BaseDataModule& db, const std::string& khdm) {
    return !BaseInfoIsUsed("ckkhdm", khdm, {"t03a01"}, &db);
}

}  // namespace orvo::khxx
