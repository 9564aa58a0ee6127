// What the files of the stored totals share among themselves and no reader
// needs: the marks' month keys, the row matcher's parts, the ledger's
// rebuild of a stretch of days and each family's rebuilds (their table,
// totals_families.cpp, and the refreshes call them). Readers include
// month_totals.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/book/month_totals.h"
#include "base/book/months.h"
#include "base/book/totals_families.h"
#include "common/json.h"

struct sqlite3_stmt;

namespace orvo {
struct StaleMark;
}

namespace orvo::totals_detail {

// The month's own unit costs (?4), read once by month: a scratch index of
// them by product answers the many look-ups of a month's rows several
// times faster than the whole cost table by product and month.
inline constexpr char kMonthCosts[] = "month_costs AS MATERIALIZED (SELECT spdm, cb FROM t01a29 WHERE months = ?4)";

// Up to this many products whose unit costs changed in a month, what the
// change moves is summed from their sales lines read by product rather
// than among the month's sales. On a five-year book of a million lines a
// product has some two hundred lines, a month some seventeen thousand:
// one product's lines are read ten times faster by product, ten products'
// no faster (their lines lie all over the table). The ledger's cost legs
// are valued again on those products' days alone up to as many.
inline constexpr std::int64_t kMostProductsByLine = 8;

// The count of the products whose unit costs changed in a month, as
// `family` marked them in cost_stale_products; false when it cannot be read.
bool CountChangedProducts(TORVO_BaseDataModule& db, const std::string& family, const std::string& month,
                          std::int64_t& count);
// Whether that many products' lines are read by product.
inline bool FewProducts(std::int64_t count) { return count <= kMostProductsByLine; }

// The row matcher's parts (row_matcher.cpp), which the expense rows'
// rebuild matches its rows with.
void RowValueKey(sqlite3_stmt* row, int firstColumn, int count, std::string& key);
// Stored rows by their values (the key above), each value's rowids.
using RowsByValue = std::unordered_map<std::string, std::vector<std::int64_t>>;
bool ReadRowsByValue(TORVO_BaseDataModule& db, const std::string& stored, const SqlParams& params, int count,
                     RowsByValue& kept);
Json LeftOverRowids(const RowsByValue& kept);
std::string InsertRowStatement(const std::string& table, const std::vector<std::string>& columns);

// The ledger's days (ledger_totals.cpp).
std::string FirstRebuiltDay(const std::string& month);
bool DeleteDays(TORVO_BaseDataModule& db, const std::string& where, const SqlParams& params);

// A stretch of days the ledger totals are rebuilt for: a whole month, or
// one day (every time of it). ?1 is the month, [?2, ?3) the days.
struct Days {
    std::string month, first, next;
    // A day whose change is lines of generated documents alone: the
    // expense rows take again only those lines (expense_lines_stale).
    bool linesOnly = false;
    SqlParams params() const { return {month, first, next}; }
    bool oneDay() const { return !next.empty() && next.back() == '~'; }
};
inline Days MonthDays(const std::string& month) { return {month, FirstRebuiltDay(month), NextMonth(month) + "-01"}; }
inline Days OneDay(const std::string& day, bool linesOnly = false) {
    return {day.substr(0, 7), day, day + "~", linesOnly};
}

bool Rebuild(TORVO_BaseDataModule& db, const Days& days, bool salesSide = true);
// The ledger's totals of a day moved by the rows of the sales documents
// marked as new on it (kNewDocumentMarks), and those marks taken; the day
// rebuilt whole instead when those rows reach totals that cannot be moved
// row by row (the money legs, undistributed profit's own account).
bool MoveDayByNewDocuments(TORVO_BaseDataModule& db, const std::string& day);
bool RebuildCosts(TORVO_BaseDataModule& db, const std::string& month);

// Each family's rebuilds (expense_rebuilds.cpp, family_rebuilds.cpp,
// sales_rebuilds.cpp).
bool RebuildExpenseMark(TORVO_BaseDataModule& db, const StaleMark& mark);
bool RebuildReceivables(TORVO_BaseDataModule& db, const std::string& month,
                        const std::vector<std::string>& customers);
bool RebuildStatementDays(TORVO_BaseDataModule& db, const std::string& month,
                          const std::vector<std::string>& customers);
bool RebuildLedgerMonth(TORVO_BaseDataModule& db, const std::string& month, const std::string& table,
                        const std::string& key, const std::string& amount, const std::string& rows);
bool RebuildBoxLots(TORVO_BaseDataModule& db, const std::string& month);
bool RebuildBoxLotDays(TORVO_BaseDataModule& db, const std::string& month, const std::vector<MarkedGroup>& days);
bool RebuildPurchases(TORVO_BaseDataModule& db, const std::string& month);
bool RebuildSales(TORVO_BaseDataModule& db, const std::string& month);
bool RebuildSalesCosts(TORVO_BaseDataModule& db, const std::string& month);
bool RebuildSalesGroups(TORVO_BaseDataModule& db, const std::string& month, const std::vector<MarkedGroup>& groups);
// A pure-sales row as the sales totals read it, (src, t, kh, sp, zy, sl,
// je, cm): `column` gives the expression of each column of the view
// (base/book/pure_sales.h).
std::string PureRowColumns(const std::function<std::string(std::string_view)>& column);

// While alive, in a transaction of the caller's on `db`: a family's
// rebuilds of what changed unit costs move in the months [firstMonth,
// lastMonth] take the rows of the products the family marked from one read
// of those products' sales lines and terminal flow lines over the whole
// span, by product, rather than each month's from the documents. For a
// reader that rebuilds many such months at once: their rows are a few
// products' lines, which one read by product finds as fast as one month's
// lines read by date. Each month takes its rows in the order its own read
// gives them, so that its sums are those to the last digit: a compensated
// sum of the same terms in another order can differ in its last digit
// (quantities that cancel beside small ones; the analyses' tests of costs
// rebuilt by a report hold the order). The documents must not change while
// it lives. One span per thread.
class CostSpan {
public:
    CostSpan(TORVO_BaseDataModule& db, std::string family, std::string firstMonth, std::string lastMonth);
    ~CostSpan();
    CostSpan(const CostSpan&) = delete;
    CostSpan& operator=(const CostSpan&) = delete;

    // Whether a span of `family` is open on `db` over `month`.
    static bool Covers(const TORVO_BaseDataModule& db, const std::string& family, const std::string& month);
    // Reads the span's rows once; false when a statement fails.
    static bool Fill(TORVO_BaseDataModule& db);
    // The select of `columns` of a month's rows of the changed products
    // (`products`: the condition on their code), in the order the month's
    // own read of them gives (`fewProducts`: they are read by product).
    // `which` picks the rows: arm 'xs' the sales lines of every sales type
    // (t their type), 'lx' the terminal flow lines; pure is 1 on the rows
    // of pure sales. A row holds (src, t, kh, sp, zy, sl, je, cm) as the
    // sales totals read them and d, the date the month bounds it by: the
    // head's date of a sales line, the delivery date of a flow line. ?2
    // and ?3 are the month's days [first, next).
    static std::string RowsOf(const std::string& columns, const std::string& which, const std::string& products,
                              bool fewProducts);
};

}  // namespace orvo::totals_detail
