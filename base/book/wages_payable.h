// The wages-payable account (2004) and what its opening balance holds: the
// wages owed to staff when the book started (the salary opening entries,
// t01a34) together with the commissions owed then (the commission openings,
// t05a29, of the commission rules that still exist). The modules that keep
// either set write the account's opening as the sum of both, so a save of
// one keeps what the other holds.
#pragma once

namespace orvo::wages {

inline constexpr char kPayableKmdm[] = "4cf9c517-28a6-4c1c-8b39-d9fa9fc42359";

// One row, one number each.
inline constexpr char kSalaryOpeningsTotalSql[] = "SELECT total(a1) AS je FROM t01a34";
inline constexpr char kCommissionOpeningsTotalSql[] =
    "SELECT total(o.a1) AS je FROM t05a29 o JOIN t05a19 r ON r.gzguid = o.gzguid";

}  // namespace orvo::wages
