// Sums per entity and period: the one aggregation behind the trend analyses
// (each period against the one before it) and the same-period comparisons
// (each month or quarter against the same one a year before).
//
// A module states where its rows come from and which of their columns give
// the entity (supplier, product, customer, salesman), the date, the quantity
// and the amount; the kit groups them by entity and by year and month or
// quarter in one statement and hands back, per entity, the quantity and
// amount sums of every period of the list:
//
//   const PeriodRange range = ReadPeriodRange(PeriodKind::Quarter, "2015~1", "2015~4");
//   PeriodSource source{
//       .from = "t02a01 a JOIN t02a02 b ON b.djbh = a.djbh "
//               "WHERE a.djtypebh = '101' AND a.djdate >= ? AND a.djdate <= ?",
//       .params = {range.firstDay, range.lastDay},
//       .entity = "a.gysdm", .date = "a.djdate",
//       .quantity = "ifnull(b.a1, 0)", .amount = "ifnull(b.a1, 0) * ifnull(b.a2, 0)"};
//   for (const EntityPeriods& e : SumByPeriod(db(), source, range.kind, range.periods)) ...
//
// The module then shapes its rows (names, ratio rows, numbering) from the
// sums; no row of the source is kept in the program. Stored monthly rows
// that come in the order of their index (`indexOrder`) are stepped through
// and added up as they pass instead of grouped by the statement.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/book/stored_reads.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo {

enum class PeriodKind { Month, Quarter, Year };

// One period: its year and its month (1-12), its quarter (1-4), or 0 for a
// whole year.
struct Period {
    int year = 0;
    int part = 0;
    friend bool operator==(const Period&, const Period&) = default;
};

// The column name of a period: 'yyyy-mm' for a month (2015-03), 'yyyy~q' for
// a quarter (2015~3), 'yyyy' for a year.
std::string PeriodName(PeriodKind kind, Period period);

// 'yyyy-mm-dd' of a day (the year written with four digits).
std::string DayText(int year, int month, int day);
// The last day of a month: 28 to 31.
int DaysInMonth(int year, int month);

// The longest range an analysis or a chart answers: 100 years of periods
// (1,200 months, 400 quarters, 100 years). A page shows a column (or a row
// per entity) for each period, and its work and reply grow with them; a
// longer range is refused before anything is read.
inline constexpr int kLongestRangeYears = 100;
inline constexpr char kRangeTooLong[] = "查询期间超出范围，最多100年";

// Refuses a range of `periods` periods of the kind longer than that: logged
// and {"ReturnCode":2,"MSG":"查询期间超出范围，最多100年"}.
void RequireShowableRange(PeriodKind kind, std::int64_t periods);

// The periods of an analysis from its first to its last period, and the
// days they cover.
struct PeriodRange {
    PeriodKind kind = PeriodKind::Month;
    std::vector<Period> periods;  // in order, each once
    std::string firstDay;         // 'yyyy-mm-dd': the first day of the first period
    std::string lastDay;          // the last day of the last period
};

// Reads the first and last period of a trend request:
//   - months 'yyyy-mm' and quarters 'yyyy~q' are split at "-" or "~" as a
//     delimited text (a blank or control character separates as well, a
//     part in double quotes is taken whole, parts after the second are not
//     read). A bound of fewer than two parts is logged and refused with
//     {"ReturnCode":2,"MSG":"开始日期格式错误"} or "结束日期格式错误" (the
//     first bound is read whole before the last). A quarter other than "2",
//     "3" or "4" is the first quarter.
//   - years 'yyyy' are whole numbers.
// A year that is no whole number from 1 to 9999, or a month that is no
// whole number from 1 to 12, is refused the same way, with the message of
// its bound (also a month form sent as a year). A last period before the
// first lists the periods from the first on, as the month list does, while
// the days cover nothing: the sums of such a range are empty. A range
// longer than 100 years is refused (RequireShowableRange).
PeriodRange ReadPeriodRange(PeriodKind kind, const std::string& first, const std::string& last);

// The years of a same-period comparison, first to last (none when the last
// comes first), and the days from 1 January of the first to 31 December of
// the last.
struct YearRange {
    std::vector<int> years;
    std::string firstDay, lastDay;
};

// Reads the first and last year of a comparison. A year that is no whole
// number is logged with its text and refused: "开始日期格式错误" and then
// "开始日期：<text>" in the log, {"ReturnCode":2,"MSG":"开始日期格式错误"}
// (the last year likewise with "结束日期"). A whole number outside 1 to
// 9999 is refused the same way, and more than 100 years as any longer
// range is (RequireShowableRange).
YearRange ReadYearRange(const std::string& first, const std::string& last);

// The months (12) or quarters (4) of every year of the list, in order; for
// PeriodKind::Year the years themselves.
std::vector<Period> PeriodsOfYears(PeriodKind kind, const std::vector<int>& years);

// The rows a module sums. Every value the module puts into `from` is a '?'
// placeholder bound from `params`; the other members are expressions over
// the rows of `from`, fixed by the module.
struct PeriodSource {
    std::string from;      // tables, joins and conditions: "t a JOIN u b ON ... WHERE ..."
    SqlParams params;
    std::string entity;    // the entity's code; a null code counts as ''
    std::string date;      // the row's date, 'yyyy-mm-dd'
    std::string quantity;  // the quantity of a row (a null adds nothing)
    std::string amount;    // the amount of a row
    // Stored monthly totals: `date` is the row's month ('yyyy-mm'), the
    // rows are read grouped per entity and month in the order of an index
    // led by both (no sort), the quarters and years added up from the
    // months, and each sum adds what the stored sums leave out.
    bool monthly = false;
    std::string quantityLow{};
    std::string amountLow{};
    // A monthly source whose rows `from` gives straight from one stored
    // table, whose index is led by the entity's code and the month (codes
    // compared ignoring letter case): the rows are read one by one in that
    // order and each code's month added up in the program, as the grouping
    // would add them, without the statement grouping them (a product trend
    // over every year groups hundreds of thousands of rows).
    bool indexOrder = false;
    // The stored totals `from` reads: SumByPeriod reads it through
    // ReadStoredTotals.
    std::vector<TotalsRead> reads{};
};

// The sums of one entity in one period.
struct PeriodSums {
    double quantity = 0;
    double amount = 0;
};

// One entity and its sums, one slot per period of the list asked for;
// nothing in a period without rows.
struct EntityPeriods {
    std::string code;
    std::vector<std::optional<PeriodSums>> sums;
};

// The grouped statement of a source: one row per entity, year and month or
// quarter (or year), in ascending order of the code (letter case ignored,
// as the book compares codes). A monthly source answers months whatever
// the kind; a null code and '' are then two rows, one after the other.
std::string PeriodSumsSql(const PeriodSource& source, PeriodKind kind);

// The statement of a monthly source read in its index's order
// (`indexOrder`): one row per row of the source, in the order of its code
// and month: the code, the month, the quantity and what its stored sum
// leaves out, the amount and what its stored sum leaves out.
std::string PeriodRowsSql(const PeriodSource& source);

// Runs that statement and answers every entity that has rows, in ascending
// code order, with the sums of each period of `periods` (rows of a period
// outside the list are not counted). Throws std::runtime_error when the
// statement fails.
std::vector<EntityPeriods> SumByPeriod(TORVO_BaseDataModule& db, const PeriodSource& source, PeriodKind kind,
                                       const std::vector<Period>& periods);


// ---- shaping the sums into rows ----

// How a ratio treats its previous value: a previous 0 gives 1 (trends) or
// no ratio (same-period comparisons); a negative one is divided by its
// absolute value, so that the sign shows the direction of the change
// (sales), or by itself (purchases).
struct RatioRule {
    bool zeroGivesOne = false;
    bool absoluteBase = false;
};

// A period cell: the text a row shows and the number that text reads as
// (ratios are those of the figures on the page); empty where the period has
// nothing.
struct PeriodCell {
    std::string text{};
    std::optional<double> value{};
    static PeriodCell Of(std::optional<double> v);
};

// The change of a cell against the one before it, as text (general form,
// 15 digits); empty where either cell is empty or the rule gives none.
std::string RatioText(const PeriodCell& prev, const PeriodCell& cur, RatioRule rule);

// One row of an analysis before it is named and numbered: the entity's
// code (a child customer's composite code), the year (same-period
// comparisons), the texts of the layout's text columns and the cells.
struct AnalysisRow {
    std::string code{};
    int year = 0;
    std::vector<std::string> texts{};
    std::vector<PeriodCell> cells{};
};

// The cells of one period of an entity (nothing where it has no rows):
// one per measure the module shows.
using CellsOf = std::function<void(const std::optional<PeriodSums>& sums, std::vector<PeriodCell>& cells)>;

// One row per entity over every period of the list (trends).
std::vector<AnalysisRow> EntityRows(const std::vector<EntityPeriods>& entities, const CellsOf& cellsOf);

// Year filling: one row per entity and year of the list, each holding the
// year's `partsPerYear` periods, empty where the entity had nothing that
// year (sums over PeriodsOfYears of the same years).
std::vector<AnalysisRow> YearRows(const std::vector<EntityPeriods>& entities, const std::vector<int>& years,
                                  std::size_t partsPerYear, const CellsOf& cellsOf);

// A row's name from its code.
using NameOfCode = std::function<std::string(const std::string& code)>;

// Rows that share one set of columns, written straight as the text of a
// reply's "Records" array: members in the order the reply writer puts them
// and texts escaped as it escapes them, so the text is what dumping the
// same rows as Json objects gives, without building them (a trend of every
// product by month answers tens of megabytes).
class RecordsText {
public:
    // `expectedRows`, when known, lets the text be sized once after the
    // first row instead of growing (and being copied) as the rows come.
    explicit RecordsText(const std::vector<std::string>& columns, std::size_t expectedRows = 0);
    // The values of the next row, one per column in the columns' order;
    // put() writes them.
    std::vector<std::string>& next() { return row_; }
    void put();
    std::size_t size() const { return rows_; }
    // The reply "取得成功！" with these rows as "Records", or the empty list
    // reply when there are none. The text is handed over, not copied.
    std::string ListReply() &&;

private:
    std::vector<std::string> quotedNames_;  // "name": in the written order
    std::vector<std::size_t> order_;        // the column written at each place
    std::vector<std::string> row_;
    std::string text_;                      // the reply up to and with the rows
    std::string tail_;                      // what follows the rows' array
    std::size_t expectedRows_ = 0;
    std::size_t rows_ = 0;
};

// Row pairs of a trend. The n-th row gives a data row: name, the text
// columns, the period columns, "xh" n and "id" 2n - 1; then its ratio row:
// name "环比→", empty texts, the ratio of each cell against the cell
// `ratioStride` columns before it (none for the first period), "xh" empty,
// "id" 2n.
struct TrendLayout {
    std::string nameColumn{};
    std::vector<std::string> textColumns{};
    std::vector<std::string> periodColumns{};
    std::size_t ratioStride = 1;
    RatioRule rule{};
    NameOfCode nameOf{};
};
RecordsText TrendRecords(const TrendLayout& layout, const std::vector<AnalysisRow>& rows);

// The grid of a same-period comparison over rows ordered by entity and
// year. Every row: code, name, "years", the text columns (always empty),
// the periods, "xh", "pxxh". An entity starts where the code changes (and,
// with `emptyCodeStartsEntity`, at an empty code's first year): its first
// row carries its name and number "xh". With `compare`, each data row is
// followed by a ratio row ("years" "同比→", the change of each period
// against the row before it, "pxxh") except the rows of the first year
// when the list has two or more years. "pxxh" numbers every row from 1.
struct ComparisonLayout {
    std::string codeColumn{}, nameColumn{};
    std::vector<std::string> textColumns{};
    std::vector<std::string> periodColumns{};
    std::vector<int> years{};
    bool compare = false;
    bool emptyCodeStartsEntity = false;
    RatioRule rule{};
    NameOfCode nameOf{};
    // The code a row answers (the code itself when unset).
    std::function<std::string(const std::string& code)> shownCode{};
};
RecordsText ComparisonRecords(const ComparisonLayout& layout, const std::vector<AnalysisRow>& rows);

// Customers' rows along the customer tree (GetHzDataSet): each row's texts
// are the customer's bh, parent and isLeaf; the answer's rows carry the
// same texts, child rows their composite codes, summary rows the parents'
// sums (a sum of 0 empty), ordered by bh and code (and year). `byYear`
// keeps a summary per parent and year (same-period comparisons). Throws
// DataSetError where a parent is no customer's bh.
std::vector<AnalysisRow> RollUpCustomers(TORVO_BaseDataModule& db, std::vector<AnalysisRow> rows,
                                         bool byYear);

}  // namespace orvo
