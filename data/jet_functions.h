// Jet's expression functions as SQL functions of a SQLite connection, so the
// statements of the modules keep the functions their reports rely on.
//
// Registered: iif is SQLite's own; isnull(x) 1/0; nz(x[, d]); format(v, p)
// for dates ('yyyy-mm-dd', 'yyyymm', 'hh:nn:ss', ...) and numbers ('0.00',
// '#,##0.00', '0%', ...); clng and cint (round half to even, as Jet does);
// cdbl, cstr, val, isnumeric; len, left, right, mid (1-based), instr (text
// compare, case-insensitive), ucase, lcase; year, month, day, datepart,
// datediff, dateadd; now() and date() as local 'yyyy-mm-dd hh:mm:ss' and
// 'yyyy-mm-dd' texts (date with arguments stays SQLite's own).
//
// sum and total replace SQLite's own: the same results (NULL and 0.0 over
// no values, an exact integer sum of integers, "integer overflow"), but
// reals are added with compensated summation (common/exact_sum.h), so sums
// of amounts carry no rounding residue. Both also work as window functions.
// total_low(x) is what total(x) leaves out: the values added up again with
// their total taken off, as a stored sum's remainder is kept.
//
// Dates are 'yyyy-mm-dd' texts with an optional ' hh:mm:ss'; numbers given
// where a date is expected are Jet day serials (days since 1899-12-30).
// A value Jet would refuse (a text that is no number for clng, a text that is
// no date for year, an unknown interval) makes the statement fail.
//
// isnull, left and right are SQLite keywords and cannot be called by those
// names; RewriteJetSql renames such calls (isnull( -> jet_isnull(, ...)
// outside literals and comments. The data module applies it to every
// statement; every Jet function is also registered under its jet_ name.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace orvo {

// Registers the functions on a connection; returns the SQLite result code.
int RegisterJetFunctions(sqlite3* db);

// Renames calls of Jet functions whose names SQLite reserves.
std::string RewriteJetSql(std::string_view sql);

}  // namespace orvo
