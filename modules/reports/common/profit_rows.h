// The reply rows of the profit analyses, shaped from the computed table:
// by customer along the customer tree, by drug one flat row per drug, by
// salesman one row per salesman with the amounts without salesman last. The
// detailed modes carry one column per account, the simple modes income
// (srje) and expense (zcje); both carry profit (lrje) and share (szbl).
#pragma once

#include "base/kit/profit.h"

namespace orvo::profitrows {

enum class Mode { Simple, Detailed };

Json CustomerReply(const TORVO_DbAccess_Custom& owner, const profit::ProfitTable& table, const Json& request,
                   Mode mode);
Json DrugReply(const TORVO_DbAccess_Custom& owner, const profit::ProfitTable& table, Mode mode);
Json SalesmanReply(const TORVO_DbAccess_Custom& owner, const profit::ProfitTable& table, Mode mode);

}  // namespace orvo::profitrows
