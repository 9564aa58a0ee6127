// Whether a warehouse is named on sales or transfer documents: the
// warehouses' data class publishes the check, though no page action calls
// it (Delete checks every referring table through the catalogue instead).
#pragma once

#include <string>

#include "base/book/catalogue.h"
#include "data/datamodule.h"

namespace orvo::ckxx {

// True when no sales head names the warehouse in ckkhdm and no transfer
// names it as its source (outckdm) or destination (inckkhdm).
inline bool NotOnSalesOrTransfers(TORVO_BaseDataModule& db, const std::string& ckdm) {
    return !BaseInfoIsUsed("ckkhdm", ckdm, {"t03a01"}, &db) && !BaseInfoIsUsed("outckdm", ckdm, {"t03a10"}, &db) &&
           !BaseInfoIsUsed("inckkhdm", ckdm, {"t03a10"}, &db);
}

}  // namespace orvo::ckxx
