// Row sources over the stored totals: derived tables that hold what the
// ledger's views hold for a period, whole months read from the month totals
// and the days at either end from the day totals, and the sums of a
// ledger's stored monthly totals.
#pragma once

#include <string>

#include "data/datamodule.h"

namespace orvo {

// The rows to sum for a ledger's balance from its stored monthly totals
// (tax_month_totals, payroll_month_totals): each stored sum as v, then each
// remainder it leaves out, of the months `where` selects (a WHERE clause,
// read twice), after the columns `leading` ("" or "zydm, " and the like).
std::string StoredMonthSums(const std::string& table, const std::string& where, const std::string& leading = "");

// A derived table (bh, kmdm, je) holding what pl_rows holds for the days in
// [first, last]: whole months from the month totals, the rest from the day
// totals. Both
// bounds empty: every row. `accounts` is a fixed condition on bh (no
// request text), applied to every part; the dates are appended to `params`.
// Read it through ReadStoredTotals (LedgerTotals).
std::string PlRowsOver(const std::string& first, const std::string& last, const std::string& accounts,
                       SqlParams& params);

// A derived table (bh, kmdm, qc, dr, cr, n) holding what gl_bs holds for the
// days up to and including `last` (empty: every row), as PlRowsOver does,
// the days before the openings' month among them; n is the count of gl_bs
// rows a row stands for.
std::string GlBsUpTo(const std::string& last, const std::string& accounts, SqlParams& params);
// The same, `accounts` holding parameters: `accountParams` are bound at each
// place the condition is written; an end without days is left out of the
// statement.
std::string GlBsUpTo(const std::string& last, const std::string& accounts, const SqlParams& accountParams,
                     SqlParams& params);

// A derived table (months, bh, kmdm, qc, dr, cr, n) holding what gl_bs holds
// for the days in [first, last] summed per month 'yyyy-mm' and account:
// whole months from the month totals, the days at either end from the day
// totals.
// `accounts` and `accountParams` as above, an end without days left out.
// Read it through ReadStoredTotals (LedgerTotals).
std::string GlBsMonths(const std::string& first, const std::string& last, const std::string& accounts,
                       const SqlParams& accountParams, SqlParams& params);

}  // namespace orvo
