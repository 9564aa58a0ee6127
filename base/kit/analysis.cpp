#include "base/kit/analysis.h"

#include <algorithm>
#include <utility>

#include "base/book/month_totals.h"
#include "base/book/pure_sales.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "common/ascii_case.h"
#include "common/exact_sum.h"
#include "common/log.h"

namespace orvo::analysis {

ModuleFacadeSpec Family(std::string className, std::string title,
                        std::function<std::unique_ptr<TORVO_DbAccess_Custom>()> makeDataAccess) {
    return ModuleFacadeSpec{
        .className = std::move(className),
        .title = title,
        .description = title,
        .serves = {"GetList"},
        .makeDataAccess = std::move(makeDataAccess),
    };
}

int Query(TORVO_BaseDataModule& db, DataSet& rows, const std::string& sql, const SqlParams& params) {
    const int n = db.ExeSQL(rows, sql, params);
    if (n < 0) throw StatementFailed();
    return n;
}

int QueryStored(TORVO_BaseDataModule& db, DataSet& rows, const std::vector<TotalsRead>& reads, const std::string& sql,
                const SqlParams& params) {
    return ReadStoredTotals<StatementFailed>(db, reads, [&] { return Query(db, rows, sql, params); });
}

std::optional<Period> ReadPeriod(const Json& request) {
    const std::string first = request.S("sdate"), last = request.S("edate");
    if (first.empty() || last.empty()) return std::nullopt;
    const auto from = DocumentDate(first), to = DocumentDate(last);
    if (!from) throw MalformedRequest("sdate is no date: " + first);
    if (!to) throw MalformedRequest("edate is no date: " + last);
    return Period{*from, *to};
}

void AddEntityFilters(Filters& filters, const Json& request, const FilterColumns& columns) {
    if (!columns.customer.empty()) filters.customer(columns.customer, request.S("khdm"));
    if (!columns.product.empty()) filters.equals(columns.product, request.S("spdm"));
    // "-1": the lines whose salesman is the empty text (a null salesman is a
    // salesman of its own, not "none").
    if (!columns.salesman.empty())
        filters.salesman(columns.salesman, request.S("zydm"), Filters::NoSalesman::Empty);
}

bool ReturnsByBhth(const Json& request) { return SameText(request.S("bhth"), "true"); }

bool ReturnsBySfth(const Json& request) { return request.S("sfth") != "false"; }

std::string CheckedSortField(const Json& request, const std::vector<std::string>& allowed,
                             const std::string& fallback, const std::vector<std::string>& asDefault) {
    const std::string field = request.S("sortfield");
    if (field.empty() || std::find(asDefault.begin(), asDefault.end(), field) != asDefault.end()) return fallback;
    for (const auto& column : allowed)
        if (SameText(column, field)) return column;
    throw BadRequest("sort field not allowed: " + field);
}

bool DescendingExactly(const Json& request) { return request.S("orderby") == "desc"; }

std::string PureQuantity() {
    return "(CASE WHEN " + pure_sales::IsReturn("p") + " THEN -ifnull(p.a1, 0) ELSE ifnull(p.a1, 0) END)";
}
std::string PureAmount() {
    return "(CASE WHEN " + pure_sales::IsReturn("p") +
           " THEN -ifnull(p.a1, 0) ELSE ifnull(p.a1, 0) END * ifnull(p.a2, 0))";
}

Filters SalesFilters(const Json& request, const Period& period) {
    Filters filters;
    filters.add(ReturnsByBhth(request) ? "a.djtypebh IN ('201','202','203')" : "a.djtypebh IN ('201','202')")
        .add("a.djdate >= ?", {period.first})
        .add("a.djdate <= ?", {period.last});
    AddEntityFilters(filters, request, {.customer = "a.khdm", .product = "b.spdm", .salesman = "b.zydm"});
    return filters;
}

Filters PureSalesFilters(const Json& request, const Period& period, bool withReturns) {
    Filters filters;
    filters.add(pure_sales::Counted("p", withReturns));
    filters.add("p.djdate >= ?", {period.first}).add("p.djdate <= ?", {period.last});
    AddEntityFilters(filters, request, {.customer = "p.khdm", .product = "p.spdm", .salesman = "p.zydm"});
    return filters;
}

std::vector<ListQuery::Arm> PureSalesArms(const Json& request, const Period& period, bool withReturns,
                                          const std::string& columns) {
    const Filters filters = PureSalesFilters(request, period, withReturns);
    std::vector<ListQuery::Arm> arms;
    // Each arm's columns but the month.
    for (const pure_sales::Arm& arm : pure_sales::Arms())
        arms.push_back({"SELECT " + columns + " FROM (" +
                            arm.select({"src", "djtypebh", "djbh", "mxguid", "djdate", "khdm", "spdm", "zydm", "a1",
                                        "a2", "bz"}) +
                            ") p" + filters.where(),
                        filters.params()});
    return arms;
}

namespace {

// The unit cost of a row's (product, month) as the cost dictionary answers
// it: the month's own (o, joined by OwnCost), else the latest earlier
// month's (the opening "190001" the earliest), else 0.
std::string UnitCostOf(const std::string& alias) {
    return "CASE WHEN o.id IS NOT NULL THEN ifnull(o.cb, 0) ELSE ifnull((SELECT c.cb FROM t01a29 c WHERE c.spdm = " +
           alias + ".spdm AND c.months <= " + alias + ".month ORDER BY c.months DESC LIMIT 1), 0) END";
}
std::string OwnCost(const std::string& alias) {
    return " LEFT JOIN t01a29 o ON o.spdm = " + alias + ".spdm AND o.months = " + alias + ".month";
}

struct StatSource {
    const char* table;     // the stored monthly totals
    const char* kind;      // their name among the uncosted quantities
    std::string sales;     // over a stored row t: a row counted as it stands
    std::string returns;   // over a stored row t: a return, counted negative when counted at all
    bool withReturns;      // whether the request counts returns
    std::string rows;      // the select of the rows: code (an entity column), month, spdm, sl, je
    std::string after;     // a row of the documents dated in (?1, ?2), of any type the totals hold
};

StatSource SourceOf(const Json& request, StatRows rows, const std::string& entity) {
    if (entity != "khdm" && entity != "spdm" && entity != "zydm") throw std::invalid_argument("entity: " + entity);
    if (rows == StatRows::Sales) {
        const std::string column = (entity == "khdm" ? "a." : "b.") + entity;
        return {"sales_month_totals", "sales", "t.djtypebh IN ('201','202')", "t.djtypebh = '203'",
                ReturnsByBhth(request),
                "SELECT " + column + " AS code, strftime('%Y%m', a.djdate) AS month, b.spdm AS spdm, " +
                    kSalesQuantity + " AS sl, " + kSalesAmount +
                    " AS je FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh",
                "SELECT 1 FROM t03a01 WHERE djdate > ?1 AND djdate < ?2 AND djtypebh IN ('201', '202', '203')"};
    }
    std::string after;
    for (const pure_sales::Arm& arm : pure_sales::Arms())
        after += (after.empty() ? "" : " UNION ALL ") + arm.anyDated("{date} > ?1 AND {date} < ?2");
    return {"pure_month_totals", "pure", "(" + pure_sales::Counted("t", false) + ")", pure_sales::IsReturn("t"),
            ReturnsBySfth(request),
            "SELECT p." + entity + " AS code, p.month, p.spdm, " + PureQuantity() + " AS sl, " + PureAmount() +
                " AS je FROM pure_sales_rows p",
            after};
}

// The period's end, or the end of its last month when the stored month
// can stand for the period's days of it: nothing of the month lies after
// the period (a period that ends today) and the month's stored totals are
// up to date, so that reading them waits on no rebuild. Its days read from
// the documents would cost each group a look-up of its unit cost.
std::string StoredEnd(TORVO_BaseDataModule& db, const StatSource& source, const std::string& last) {
    const std::string month = last.substr(0, 7), monthEnd = LastDay(month);
    if (last >= monthEnd || !StoredMonthCurrent(db, AnalysisTotals::Sales, month)) return last;
    DataSet after;
    const int found =
        db.ExeSQL(after, std::string(source.after) + " LIMIT 1", SqlParams{last, NextMonth(month) + "-01"});
    if (found < 0) throw StatementFailed();
    return found == 0 ? monthEnd : last;
}

}  // namespace

std::string CostedSumsSql(TORVO_BaseDataModule& db, const Json& request, const Period& period, StatRows rows,
                          const std::string& entity, SqlParams& params, std::vector<TotalsRead>& reads) {
    const StatSource source = SourceOf(request, rows, entity);
    // The rows of some days, grouped per (code, month, product) and costed.
    const auto days = [&](const Period& range) {
        const Filters filters = rows == StatRows::Sales ? SalesFilters(request, range)
                                                        : PureSalesFilters(request, range, source.withReturns);
        params.insert(params.end(), filters.params().begin(), filters.params().end());
        return "SELECT g.code, g.month, g.sl, g.je, g.sl * " + UnitCostOf("g") +
               " AS cbje FROM (SELECT code, month, spdm, total(sl) AS sl, total(je) AS je FROM (" + source.rows +
               filters.where() + ") GROUP BY code, month, spdm) g" + OwnCost("g");
    };
    const std::string head = "SELECT code, max(month) AS month, total(sl) AS sl, total(je) AS je, total(cbje) AS cbje "
                             "FROM (";
    const std::string tail = ") GROUP BY code ORDER BY code COLLATE BINARY";

    bool otherFilter = false;
    for (const char* other : {"khdm", "spdm", "zydm"})
        if (entity != other && !request.S(other).empty()) otherFilter = true;
    if (otherFilter) return head + days(period) + tail;

    const MonthSplit split = SplitByMonths(period.first, StoredEnd(db, source, period.last));
    reads.push_back(FamilyTotals(AnalysisTotals::Sales, split.firstMonth, split.lastMonth));
    // The stored rows t of the entity, of the whole months, under the
    // request's filter on the entity itself. The totals are read per code
    // along their index led by the entity and code (the months bound the
    // rows but lead no index), so their grouping needs no sort; the
    // uncosted quantities, few, by their months.
    const auto storedRows = [&](const char* months) {
        Filters stored;
        stored.add("t.entity = ?", {entity})
            .add(months + std::string(" >= ?"), {split.firstMonth})
            .add(months + std::string(" <= ?"), {split.lastMonth});
        FilterColumns own;
        (entity == "khdm" ? own.customer : entity == "spdm" ? own.product : own.salesman) = "t.code";
        AddEntityFilters(stored, request, own);
        return stored;
    };
    const Filters byCode = storedRows("+t.months"), stored = storedRows("t.months");
    // Per code, the stored sums with what they leave out, and the quantities
    // without a cost of their month costed at the latest earlier one: the
    // sales as they stand, then the returns negated.
    std::string sql = head;
    for (const bool negated : {false, true}) {
        if (negated && !source.withReturns) break;
        const std::string sign = negated ? "-" : "", types = negated ? source.returns : source.sales;
        if (negated) sql += " UNION ALL ";
        sql += "SELECT t.code, replace(max(t.months), '-', '') AS month, " + sign +
               "(total(t.sl) + total(t.sl_low)) AS sl, " + sign + "(total(t.je) + total(t.je_low)) AS je, " + sign +
               "(total(t.cb) + total(t.cb_low)) AS cbje FROM " +
               source.table + " t" + byCode.where() + " AND " + types + " GROUP BY t.code";
        params.insert(params.end(), byCode.params().begin(), byCode.params().end());
        sql += " UNION ALL SELECT t.code, replace(max(t.months), '-', ''), 0.0, 0.0, " + sign + "total(t.sl * " +
               UnitCostOf("t") + ") FROM (SELECT months, entity, src, djtypebh, code, spdm, cm AS month, sl "
               "FROM uncosted_month_totals WHERE totals = ?) t" + OwnCost("t") + stored.where() + " AND " + types +
               " GROUP BY t.code";
        params.emplace_back(std::string(source.kind));
        params.insert(params.end(), stored.params().begin(), stored.params().end());
    }
    for (const Period& range : {Period{split.headFirst, split.headLast}, Period{split.tailFirst, split.tailLast}})
        if (range.first <= range.last) sql += " UNION ALL " + days(range);
    return sql + tail;
}

CustomerPlaces::CustomerPlaces(TORVO_BaseDataModule& db) {
    DataSet rows;
    Query(db, rows, "SELECT khdm, bh, parent, level, ifnull(isLeaf, 0) AS members FROM t01a02 ORDER BY id", {});
    for (rows.first(); !rows.eof(); rows.next())
        places_.emplace(LowerAscii(rows.field(0).asString()),
                        TreePlace{rows.field(1).asString(), rows.field(2).asString(), rows.field(3).asString(),
                                  rows.field(4).asFloat() > 0});
}

const TreePlace* CustomerPlaces::find(const std::string& khdm) const {
    const auto it = places_.find(LowerAscii(khdm));
    return it == places_.end() ? nullptr : &it->second;
}

double SalesShare(double amount, double total) { return total == 0 ? 0 : amount / total; }

double SalesMarginRate(double amount, double cost) { return amount == 0 ? 0 : (amount - cost) / amount; }

double SalesUnitPrice(double amount, double quantity) {
    return quantity == 0 || amount == 0 ? 0 : amount / quantity;
}

double OrItself(double value, double quantity) { return quantity == 0 ? value : value / quantity; }

std::optional<double> PureUnitPrice(double amount, double quantity) {
    if (quantity > 0) return amount / quantity;
    return std::nullopt;
}

std::optional<double> PureMarginRate(double margin, double amount) {
    if (amount != 0) return margin / amount;
    return std::nullopt;
}

std::optional<double> PureShare(double amount, double total) {
    if (total > 0) return amount / total;
    return std::nullopt;
}

std::optional<double> PureUnitCost(double cost, double quantity) {
    // A cost with no quantity left (sales and returns of equal quantity
    // costed in different months) has no unit cost.
    if (cost > 0 && quantity != 0) return cost / quantity;
    return std::nullopt;
}

void SetOptional(DataSet& rows, std::string_view field, std::optional<double> value) {
    if (value)
        rows.field(field).setFloat(*value);
    else
        rows.field(field).clear();
}

void EditEachRow(DataSet& rows, const std::function<void(DataSet&)>& edit) {
    for (rows.first(); !rows.eof(); rows.next()) {
        rows.edit();
        edit(rows);
        rows.post();
    }
    rows.first();
}

double SumOf(const DataSet& rows, std::string_view field) {
    const int column = rows.fieldIndex(field);
    if (column < 0) throw DataSetError("field '" + std::string(field) + "' not found");
    ExactSum sum;
    for (std::size_t r = 0; r < rows.recordCount(); ++r) {
        const Cell& c = rows.cell(static_cast<int>(r), column);
        if (const auto* d = std::get_if<double>(&c)) sum.add(*d);
        else if (const auto* i = std::get_if<std::int64_t>(&c)) sum.add(static_cast<double>(*i));
        else if (const auto* s = std::get_if<std::string>(&c)) {
            double v = 0;
            if (parseDoubleText(*s, v)) sum.add(v);
        }
    }
    return sum.value();
}

std::string RunStatistic(const TORVO_DbAccess_Custom& owner, const std::string& json, Failures failures,
                         const std::function<void(const Json& request, const Period& period, DataSet& rows)>& body) {
    const bool pure = failures == Failures::PureSales;
    const ActionFrame frame{
        .badInput = pure ? NoRecordsReply(2, msg::kBadInput) : Reply(2, msg::kBadInput),
        .failure = NoRecordsReply(2, kSqlFailed),
    };
    return RunAction(json, frame, [&](const Json& request) -> Json {
        const auto period = ReadPeriod(request);
        if (!period) return EmptyListReply();
        DataSet rows;
        try {
            body(request, *period, rows);
        } catch (const BadRequest&) {
            throw;
        } catch (const StatementFailed&) {
            throw Refusal(NoRecordsReply(2, kSqlFailed));
        } catch (const std::exception& e) {
            if (!pure) throw;
            // The pure-sales statistics answer what went wrong.
            TLog::Error(e.what());
            throw Refusal(NoRecordsReply(2, e.what()));
        }
        if (rows.isEmpty()) return EmptyListReply();
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = owner.DataSetToJsonForGrid(rows);
        return reply;
    });
}

PageRequest ReadDetailPage(const Json& request, bool defaults) {
    PageRequest page;
    const auto read = [&](std::string_view key, std::int64_t fallback) {
        const std::string text = request.S(key);
        if (text.empty() && defaults) return fallback;
        std::int64_t value = 0;
        if (!parseInt64Text(text, value)) throw MalformedRequest(std::string(key) + " is no whole number: " + text);
        if (value < 1) throw MalformedRequest(std::string(key) + " below 1: " + text);
        return value;
    };
    page.page = read("page", 1);
    page.rows = read("Rows", 20);
    return page;
}

Json NothingListed(Json envelope, const std::vector<std::string>& keys) {
    for (const auto& key : keys) envelope[key] = 0;
    return envelope;
}

ActionFrame DetailFrame(const std::vector<std::string>& keys, bool badInputRecords) {
    return ActionFrame{
        .badInput = NothingListed(badInputRecords ? NoRecordsReply(2, msg::kBadInput) : Reply(2, msg::kBadInput), keys),
        .failure = NothingListed(NoRecordsReply(2, kSqlFailed), keys),
    };
}

Json DetailPageReply(const TORVO_DbAccess_Custom& owner, PagedResult& result, const std::vector<std::string>& sums) {
    Json reply = Reply(0, msg::kGot);
    reply["Records"] = owner.DataSetToJsonForGrid(result.rows);
    reply["total"] = result.total;
    for (const auto& key : sums) reply[key] = result.sums[key];
    return reply;
}

Json SalesLinesPage(const TORVO_DbAccess_Custom& owner, ListQuery query, const PageRequest& page,
                    const NameFiller& names, const std::vector<std::string>& keys,
                    const std::vector<std::string>& sums) {
    query.nameSort = {{"khmc", "khdm"}, {"spmc", "spdm"}};
    query.defaultSort = "djdate";
    query.thenBy = {"djbh"};
    query.tieBreaker = "mxguid";
    // A period's lines are many: a page is placed by the lines of each day,
    // document, customer, product or line key (all found along an index), or
    // of each customer's or product's name, counted with the count and sums,
    // and only the lines it reaches are ordered and read.
    query.rowKey = "mxguid";
    query.keysLead = true;  // a line by its key, then its head by number
    query.countsByName = true;
    query.countsByValue = {{"djdate"}, {"djbh", true}, {"khdm", true}, {"spdm", true}, {"mxguid", true}};
    PagedResult result = RunDetailPage(owner.db(), query, page, names);
    Json reply = result.total == 0 ? NothingListed(EmptyListReply(), keys) : DetailPageReply(owner, result, sums);
    reply["page"] = page.page;
    reply["Rows"] = static_cast<std::int64_t>(result.rows.recordCount());
    return reply;
}

PagedResult RunDetailPage(TORVO_BaseDataModule& db, const ListQuery& query, const PageRequest& page,
                          const NameFiller& names) {
    PagedResult result;
    try {
        result = RunPagedList(db, query, page);
    } catch (const BadRequest&) {
        throw;
    } catch (const std::runtime_error&) {
        throw StatementFailed();
    }
    names.fill(result.rows);
    return result;
}

}  // namespace orvo::analysis
