// The accrual statistics: accrual balances for a period as a tree, per
// expense account and accrual object, or per handler, account and object.
#pragma once

#include <string>

#include "base/module/dbaccess.h"

namespace orvo::fundreports {

// The reply of GetList; byHandler groups by the rules' handlers first.
std::string AccrualStatistics(TORVO_DbAccess_Custom& owner, const std::string& json, bool byHandler);

}  // namespace orvo::fundreports
