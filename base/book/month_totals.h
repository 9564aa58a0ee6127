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

#include "base/book/months.h"
#include "base/book/row_matcher.h"
#include "base/book/totals_sources.h"
#include "data/datamodule.h"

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

// Whether a family's stored month 'yyyy-mm' is up to date as it stands:
// nothing of the family's marks (of the month or its days, of its unit
// costs or of its customers), nor for a family the ledger marks a mark of
// the ledger, falls in it. A reader that would otherwise read some days of
// a month from the documents rather than wait for its rebuild reads the
// stored month when it is. False also when a statement fails.
bool StoredMonthCurrent(TORVO_BaseDataModule& db, AnalysisTotals family, const std::string& month);

// Brings up to date what changed unit costs alone moved: the ledger's cost
// legs and the sales and profit totals' costs of the months marked for
// nothing else (a month with other marks is left to its readers, whose
// rebuild takes its cost marks too), a month at a time while `goOn` says
// so. The cost thread runs it after each run, so that no report waits on
// what a cost run changed. The families' months go first, the profit
// analyses' before the sales totals', each family's latest month first,
// and the ledger's cost legs last: what a report opened meanwhile would
// otherwise rebuild, the longest reads' first. False when a statement
// fails; what was rebuilt stays, the rest stays marked for the readers.
bool RefreshCostMoves(TORVO_BaseDataModule& db, const std::function<bool()>& goOn = [] { return true; });

// The profit analyses' refresh for a period whose whole months are
// [firstMonth, lastMonth]: their totals, and the rate keys of every month
// up to lastMonth, which the period's taxes read (a product's latest rate
// may be older than the period). A month before the period keeps the mark
// of its other totals for a reader of that month.
bool RefreshProfitTotals(TORVO_BaseDataModule& db, const std::string& firstMonth, const std::string& lastMonth);

// A generated document (an accrual's or a commission's) takes a new number
// when its period is generated again: `renumber` writes the number into
// its head and lines; `day` is the day it is dated ('yyyy-mm-dd'). The
// figures it gives stay the same, so the stored rows that keep its number
// (its expense rows, its accrual ledger's day totals) take the new number
// in place, and the marks the renumbering set off are dropped (the lines' own triggers write none: the new number
// stands in renumbered_documents while `renumber` runs), instead of every
// line's rows being read again and rewritten. The marks of the document's
// lines still waiting from earlier writes go over to the new number, so
// that the readers take those lines again and no others. Runs in the
// caller's transaction; false when a statement (or `renumber`) fails.
bool RenumberGeneratedDocument(TORVO_BaseDataModule& db, const std::string& from, const std::string& to,
                               const std::string& day, const std::function<bool()>& renumber);

// The condition on the stored expense rows (`alias` their table's alias)
// that the expense detail lists and expense_code_totals counts: an amount,
// a document and a date.
std::string ListedExpenseRows(const std::string& alias);

}  // namespace orvo
