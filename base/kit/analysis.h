// The sales analyses: what the statistics, the pure-sales statistics, the
// detail lists, the trends and the same-period comparisons share.
//
// - The module family: a package names its class, its title and its
//   data-access class; GetList is its only action with work, GetTableConfig
//   answers the module's own grid configuration whatever it is asked, the
//   other actions answer the empty text (the facade does that).
// - The request: the period (both bounds as 'yyyy-mm-dd', a bound that is no
//   calendar date refused), the customer, product and salesman filters, the
//   returns flags and the checked sort field and direction.
// - The pure-sales rows: one view (pure_sales_rows) gives one unsigned row
//   per terminal sales line (201, 203) and per terminal flow line (lx '0'),
//   each reader signs and filters them itself.
// - The statistics columns (cost, margin, margin rate, share, unit price) in
//   the two families' rules.
// - The two frames: the statistics' replies and the detail lists' pages
//   (count and sums from one aggregate, one page by LIMIT/OFFSET over a
//   total order, names and decrypted remarks on the page only).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo::analysis {

inline constexpr char kSqlFailed[] = "SQL语句执行失败！";
inline constexpr char kOtherSalesman[] = "其他销售员";

// ---- the family ----

// The facade of an analysis package: the class name is the model name,
// description and title are the title, GetList goes to the data-access
// object, every other action answers "".
ModuleFacadeSpec Family(std::string className, std::string title,
                        std::function<std::unique_ptr<TORVO_DbAccess_Custom>()> makeDataAccess);

// ---- the request ----

// A statement of a report failed (ExeSQL answered -1, already logged). Its
// message is the failure reply's.
class StatementFailed : public std::runtime_error {
public:
    StatementFailed() : std::runtime_error(kSqlFailed) {}
};

// Runs a query; throws StatementFailed when it fails. Answers the row count.
int Query(TORVO_BaseDataModule& db, DataSet& rows, const std::string& sql, const SqlParams& params);
// The same through ReadStoredTotals: what `reads` names brought up to date
// first (StatementFailed when that fails).
int QueryStored(TORVO_BaseDataModule& db, DataSet& rows, const std::vector<TotalsRead>& reads, const std::string& sql,
                const SqlParams& params);

// The period of a report, both bounds 'yyyy-mm-dd'.
struct Period {
    std::string first, last;
};
// Nothing when sdate or edate is missing or empty; MalformedRequest when a
// given bound is no calendar date ("2013-1-5" reads as 2013-01-05).
std::optional<Period> ReadPeriod(const Json& request);

// The columns the request's filters apply to; an empty column takes no
// filter.
struct FilterColumns {
    std::string customer{};  // khdm: one customer, or "_" + a category's code for its subtree
    std::string product{};   // spdm: equal
    std::string salesman{};  // zydm: equal; "-1" the lines whose salesman is the empty text
};
void AddEntityFilters(Filters& filters, const Json& request, const FilterColumns& columns);

// bhth: "true" in any letter case counts sales returns.
bool ReturnsByBhth(const Json& request);
// sfth: every value but exactly "false" (also none) counts sales returns.
bool ReturnsBySfth(const Json& request);

// The sort field of a request checked against the columns a module may be
// ordered by: a missing or empty field (and those in `asDefault`) gives
// `fallback`; a field that is none of `allowed` (letter case ignored)
// throws BadRequest. Answers the field as `allowed` spells it.
std::string CheckedSortField(const Json& request, const std::vector<std::string>& allowed,
                             const std::string& fallback, const std::vector<std::string>& asDefault = {});
// orderby: exactly "desc" descends, anything else ascends.
bool DescendingExactly(const Json& request);

// ---- the sales lines ----

// The signed quantity and amount of a sales line (head a, line b) in the
// statistics: a return negated, a missing quantity or price read as 0.
inline constexpr char kSalesQuantity[] =
    "(CASE WHEN a.djtypebh = '203' THEN -ifnull(b.a1, 0) ELSE ifnull(b.a1, 0) END)";
inline constexpr char kSalesAmount[] =
    "(CASE WHEN a.djtypebh = '203' THEN -ifnull(b.a1, 0) ELSE ifnull(b.a1, 0) END * ifnull(b.a2, 0))";

// The conditions of the sales statistics over t03a01 a JOIN t03a02 b:
// terminal and distribution sales (returns too when bhth asks for them) of
// the period, and the request's customer, product and salesman.
Filters SalesFilters(const Json& request, const Period& period);

// ---- the pure-sales rows ----

// The signed quantity and amount of a row of pure_sales_rows (alias p) in
// the statistics: a return negated, a missing quantity or price read as 0.
std::string PureQuantity();
std::string PureAmount();

// The conditions of the pure-sales rows (alias p) of a period: the range on
// their date (a sale's date, a flow line's delivery date), the sales returns
// when `withReturns`, and the request's customer, product and salesman.
Filters PureSalesFilters(const Json& request, const Period& period, bool withReturns);

// The same rows as the two arms pure_sales_rows joins (base/book/
// pure_sales.h), each alone with those conditions. `columns` is a select
// list over the view's columns (alias p; every one but month). A list of
// these arms is counted arm by arm, so that no count computes the other
// arm's rows or a column it does not read (the view as one select computes
// them all).
std::vector<ListQuery::Arm> PureSalesArms(const Json& request, const Period& period, bool withReturns,
                                          const std::string& columns);

// ---- costed sums per entity ----

// Which rows a statistic sums: the sales lines (terminal and distribution
// sales, returns when bhth asks for them) or the pure-sales rows (returns
// unless sfth is exactly "false").
enum class StatRows { Sales, Pure };

// A statement (and its values, appended to `params`) giving one row per
// code of `entity` ("khdm", "spdm" or "zydm"; a null code a row of its own)
// under the request's filters: (code, month, sl, je, cbje), the signed
// quantity and amount, and the cost of every (product, month) group at the
// product's unit cost of that month (GetMonthCBJJ's rule: the month's own,
// else the latest earlier one, else 0); month is the latest month 'yyyyMM'
// with rows. Ordered by code. Without a filter on another entity the whole
// months of the period come from the stored monthly totals (appended to
// `reads`: the statement runs through ReadStoredTotals), and only the days
// at either end from the rows; the period's last month also whole when
// nothing of it lies after the period and its stored totals are up to
// date.
std::string CostedSumsSql(TORVO_BaseDataModule& db, const Json& request, const Period& period, StatRows rows,
                          const std::string& entity, SqlParams& params, std::vector<TotalsRead>& reads);

// ---- the customer tree ----

// A customer's place in the customer tree (t01a02).
struct TreePlace {
    std::string bh, parent, level;
    bool hasMembers = false;  // isLeaf above 0
};
// Every customer's place by its code (letter case ignored).
class CustomerPlaces {
public:
    explicit CustomerPlaces(TORVO_BaseDataModule& db);
    const TreePlace* find(const std::string& khdm) const;

private:
    std::map<std::string, TreePlace> places_;
};

// ---- the statistics columns ----

// Sales statistics: 0 where a divisor is 0.
double SalesShare(double amount, double total);      // szbl: amount / total
double SalesMarginRate(double amount, double cost);  // mll: (amount - cost) / amount
double SalesUnitPrice(double amount, double quantity);  // dj: amount / quantity, 0 when either is 0
double OrItself(double value, double quantity);      // jj, cbjj: value / quantity, value when quantity is 0

// Pure-sales statistics: nothing (an empty cell) where the rule leaves it
// unset.
std::optional<double> PureUnitPrice(double amount, double quantity);  // quantity above 0
std::optional<double> PureMarginRate(double margin, double amount);   // amount not 0
std::optional<double> PureShare(double amount, double total);         // total above 0
std::optional<double> PureUnitCost(double cost, double quantity);     // cost above 0 and quantity not 0

// Writes a value, or null for nothing, to a field of the current row.
void SetOptional(DataSet& rows, std::string_view field, std::optional<double> value);

// Each row of a dataset in turn, in edit state; posted after the call.
void EditEachRow(DataSet& rows, const std::function<void(DataSet&)>& edit);

// The exactly summed value of a field over every row.
double SumOf(const DataSet& rows, std::string_view field);

// ---- the frames ----

// How a family answers what goes wrong.
enum class Failures {
    // Sales statistics: bad input without "Records"; the failure reply for
    // a failed statement; anything else a failure of the call (logged).
    Sales,
    // Pure-sales statistics: every reply carries "Records" "{}"; any failure
    // answers ReturnCode 2 with its message.
    PureSales,
};

// Runs a statistic: parses the request (bad input refused), answers the
// empty list reply without a period, and otherwise the body's reply, whose
// rows it writes as grid rows of the module ("取得成功！"), or the empty list
// reply when there are none.
std::string RunStatistic(const TORVO_DbAccess_Custom& owner, const std::string& json, Failures failures,
                         const std::function<void(const Json& request, const Period& period, DataSet& rows)>& body);

// page and Rows of a detail list. A missing or empty value takes its
// default when `defaults` is set; otherwise, and for a value that is no
// whole number or is below 1, MalformedRequest (SQLite would read a limit
// below 0 as none).
PageRequest ReadDetailPage(const Json& request, bool defaults);

// A detail list's reply that lists nothing: the envelope with each of the
// list's keys (paging keys, total, sums) 0.
Json NothingListed(Json envelope, const std::vector<std::string>& keys);

// The frame of a detail list whose replies carry `keys`: bad input answers
// ReturnCode 2 "传入数据格式错误" (with "Records" "{}" when badInputRecords),
// a failure ReturnCode 2 "SQL语句执行失败！" with "Records" "{}", each with
// the keys 0.
ActionFrame DetailFrame(const std::vector<std::string>& keys, bool badInputRecords = true);

// A page of a list of sales lines (inner select over heads a and lines b
// with a.djdate, a.djbh, a.khdm, b.spdm and b.mxguid, the line's key):
// ordered by the page's column (khmc and spmc by the sort index of the
// names), then by document number and line key; count and sums of every
// line; the reply echoes the page and gives as "Rows" the rows on it
// ("没有信息返回" with the keys 0 when no line matches). A page ordered by
// one of those columns or names is placed by the lines of each value,
// counted with the count and sums, and reads only the lines it reaches.
Json SalesLinesPage(const TORVO_DbAccess_Custom& owner, ListQuery query, const PageRequest& page,
                    const NameFiller& names, const std::vector<std::string>& keys,
                    const std::vector<std::string>& sums);

// The reply of a page: "取得成功！", its rows as the module's grid rows (an
// empty array beyond the last page), "total" and the sums named.
Json DetailPageReply(const TORVO_DbAccess_Custom& owner, PagedResult& result, const std::vector<std::string>& sums);

// A page of a detail list with its count and sums, its names filled from
// the cache and its remarks decrypted: the count and sums of all matching
// rows in one aggregate, then only the page's rows in the list's order.
PagedResult RunDetailPage(TORVO_BaseDataModule& db, const ListQuery& query, const PageRequest& page,
                          const NameFiller& names);

}  // namespace orvo::analysis
