// The rows the purchase trend and same-period comparison sum: the lines of
// the purchase receipts (type "101"), per supplier (the head's) or product
// (the line's), a missing quantity or price counted as 0.
#pragma once

#include <string>

#include "base/kit/period_analysis.h"

namespace orvo {

// The receipts of the whole months from `firstDay` to `lastDay`
// ('yyyy-mm-dd', the first and last day of a period range) filtered by
// supplier and product (empty: all). Filtered by nothing but the entity
// itself, they are read from the stored monthly totals (the source's
// reads); otherwise from the lines.
PeriodSource PurchaseReceipts(const std::string& firstDay, const std::string& lastDay, const std::string& gysdm,
                              const std::string& spdm, bool byProduct);

}  // namespace orvo
