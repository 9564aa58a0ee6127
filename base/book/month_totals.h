// The stored totals per account, per day and per month, of the income and
// expense rows (pl_rows) and of the balance legs (gl_bs), and the row
// sources that read whole months from the month totals and the days at
// either end of a period from the day totals. The totals are a cache of the
// views: the book's triggers mark a day (or a whole month) stale whenever a
// row of it is written (a unit cost marks only its month's cost legs), and
// RefreshMonthTotals rebuilds what is stale before a report reads it
// (through ReadStoredTotals, base/book/stored_reads.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/datamodule.h"

struct sqlite3_stmt;

namespace orvo {

// Rebuilds every stale month's totals from the views, each month in a
// transaction of its own (a level of the caller's when one is open). False
// when a statement fails: that month's rebuild is undone and it stays stale.
// This and the refreshes below are a reader's turn (data/book_turns.h) on
// a connection that does not give way: the cost thread's catching up lets
// go of the book at once, and another program's write lock is waited out
// rather than answered with a failure. On the cost thread's connection,
// which gives way, they stop before any step while the book is wanted.
bool RefreshMonthTotals(TORVO_BaseDataModule& db);

// The stored totals of the analyses, by family: the customers' receivable
// movements, the sales lines by customer, product and salesman, the profit
// analyses' sources, the tax movements by invoicing unit, the salary
// ledger's movements by employee, the expense rows, the box and lot list's
// lines per day, the purchase receipts' lines by supplier and product, and
// the customer statement's rows per customer and date.
// Each month the refresh above rebuilds is left marked for every family but
// the box and lot days and the purchases (marked by their own triggers);
// RefreshAnalysisTotals runs that refresh (but for the ledger's cost legs
// of months whose unit costs changed, which no family reads), then
// rebuilds the family's marked months (each in its own transaction). A
// report reads a family's totals through ReadStoredTotals
// (base/book/stored_reads.h), which calls it first.
// What one row of the receivable movements (ShouldCollection) changes a
// customer's balance by: the stored receivable totals and the receivables
// reports sum the same expression.
inline constexpr char kReceivableBalanceChange[] =
    "(qcys + CASE WHEN djtypebh IN ('201', '202') THEN xsje ELSE 0 - xsje END - hkyh - hkje + yszj - ysjs)";

// The movements the customer statement shows (every kind but the openings,
// '002'), as an SQL list: its stored rows per date (the family
// StatementDays) count the same ones.
inline constexpr char kStatementMovementTypes[] = "('201', '202', '203', '501', '301', '302')";

enum class AnalysisTotals { Receivables, Sales, Profit, Tax, Payroll, BoxLots, Expenses, Purchases, StatementDays };
bool RefreshAnalysisTotals(TORVO_BaseDataModule& db, AnalysisTotals family);
// The same for a reader of the family's whole months [firstMonth,
// lastMonth] ('yyyy-mm') only: the marked months outside them wait for a
// reader of theirs (the days of a period's odd months are read from the
// documents), and so does the ledger's refresh while none of its marks
// falls in those months. An empty range (first after last) rebuilds no
// month.
bool RefreshAnalysisTotals(TORVO_BaseDataModule& db, AnalysisTotals family, const std::string& firstMonth,
                           const std::string& lastMonth);

// Brings up to date what changed unit costs alone moved: the ledger's cost
// legs and the sales and profit totals' costs of the months marked for
// nothing else (a month with other marks is left to its readers, whose
// rebuild takes its cost marks too), a month at a time while `goOn` says
// so. The cost thread runs it after each run, so that no report waits on
// what a cost run changed. False when a statement fails; what was rebuilt
// stays, the rest stays marked for the readers.
bool RefreshCostMoves(TORVO_BaseDataModule& db, const std::function<bool()>& goOn = [] { return true; });

// The profit analyses' refresh for a period whose whole months are
// [firstMonth, lastMonth]: their totals, and the rate keys of every month
// up to lastMonth, which the period's taxes read (a product's latest rate
// may be older than the period). A month before the period keeps the mark
// of its other totals for a reader of that month.
bool RefreshProfitTotals(TORVO_BaseDataModule& db, const std::string& firstMonth, const std::string& lastMonth);

// A generated document (an accrual's or a commission's) takes a new number
// when its period is generated again: `renumber` writes the number into
// its head and lines. The figures it gives stay the same, so the stored
// rows that keep its number (its expense rows, its accrual ledger's day
// totals) take the new number in place, and the marks the renumbering set
// off are dropped (the lines' own triggers write none: the new number
// stands in renumbered_documents while `renumber` runs), instead of every
// line's rows being read again and rewritten. When a mark of the document's lines was pending before, its
// rows are not known to be current: the marks stay for the readers, as
// for any other write. Runs in the caller's transaction; false when a
// statement (or `renumber`) fails.
bool RenumberGeneratedDocument(TORVO_BaseDataModule& db, const std::string& from, const std::string& to,
                               const std::function<bool()>& renumber);

// The key of a month 'yyyy-mm' in the monthly unit costs (t01a29.months,
// 'yyyymm').
std::string UnitCostMonth(const std::string& month);

// Appends a column's value to a key that two rows share exactly when
// SQLite's grouping takes the values as equal: texts by their bytes,
// numbers by value (12 and 12.0 alike), NULL apart.
void AppendValueKey(sqlite3_stmt* row, int column, std::string& key);

// Makes the rows of `table` that `where` selects (a condition with
// `whereParams`) the given `rows`, each the values of `columns`, as
// ReplaceRowsBySelect below does.
bool ReplaceRows(TORVO_BaseDataModule& db, const std::string& table, const std::vector<std::string>& columns,
                 const std::string& where, const SqlParams& whereParams, const std::vector<SqlParams>& rows);

// Makes the rows of `table` that `where` selects (a condition with
// `whereParams`) the rows `select` gives, their values in the order of
// `columns`: a stored row equal in every value to a given one stays as it
// is, and only the rows that differ are deleted or inserted. A month's
// totals built again come back mostly unchanged, and rewriting them in
// every index costs far more than comparing them. False when a statement
// fails.
bool ReplaceRowsBySelect(TORVO_BaseDataModule& db, const std::string& table, const std::vector<std::string>& columns,
                         const std::string& where, const SqlParams& whereParams, const std::string& select,
                         const SqlParams& selectParams);

// A scratch table of a totals rebuild in the connection's temporary
// database, made if missing and emptied: `name` with `columns` (a column
// list without types). False when a statement fails.
bool EmptyScratchTable(TORVO_BaseDataModule& db, const std::string& name, const std::string& columns);

// The rows to sum for a ledger's balance from its stored monthly totals
// (tax_month_totals, payroll_month_totals): each stored sum as v, then each
// remainder it leaves out, of the months `where` selects (a WHERE clause,
// read twice), after the columns `leading` ("" or "zydm, " and the like).
std::string StoredMonthSums(const std::string& table, const std::string& where, const std::string& leading = "");

// Months 'yyyy-mm': the next, the previous, the number of days and the
// last day ('yyyy-mm-dd'). A date's year has four digits, so months run
// from 0000-01 to 9999-12: the month after 9999-12 is "9999-13", which
// sorts after every month and whose first day sorts after every date, and
// the month before 0000-01 is "0000-00", so that a loop over months ends
// and a month's days [its first, the next month's first) are never empty.
std::string NextMonth(const std::string& month);
std::string PreviousMonth(const std::string& month);
int DaysIn(const std::string& month);
std::string LastDay(const std::string& month);

// A period of days cut at month edges: the days before its first whole
// month, its whole months and the days after its last whole month. A part
// that is empty has its first bound after its last.
struct MonthSplit {
    std::string headFirst, headLast;    // 'yyyy-mm-dd'
    std::string firstMonth, lastMonth;  // 'yyyy-mm'
    std::string tailFirst, tailLast;    // 'yyyy-mm-dd'
};

// The split of [first, last], two dates 'yyyy-mm-dd'.
MonthSplit SplitByMonths(const std::string& first, const std::string& last);

// The condition on the stored expense rows (`alias` their table's alias)
// that the expense detail lists and expense_code_totals counts: an amount,
// a document and a date.
std::string ListedExpenseRows(const std::string& alias);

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
