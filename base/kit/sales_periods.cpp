#include "base/kit/sales_periods.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "base/book/month_totals.h"
#include "base/book/pure_sales.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/kit/period_analysis.h"
#include "common/ascii_case.h"
#include "common/json.h"

namespace orvo::analysis {

namespace {

// Sales answer their trends' and comparisons' changes by the absolute
// value of a negative previous figure.
constexpr RatioRule kTrendRule{.zeroGivesOne = true, .absoluteBase = true};
constexpr RatioRule kYearRule{.zeroGivesOne = false, .absoluteBase = true};

// The columns of the stored monthly totals a trend reads.
std::string TotalsColumns(RowSource source) {
    return source == RowSource::Sales ? "entity, djtypebh, code, months, sl, je, sl_low, je_low"
                                      : "entity, src, djtypebh, code, months, sl, je, sl_low, je_low";
}

// The entity's column of a sales line (head a, line b) or of a pure-sales
// row (p).
std::string EntityColumn(RowSource source, Entity entity) {
    if (source == RowSource::Sales)
        return entity == Entity::Customer ? "a.khdm" : entity == Entity::Product ? "b.spdm" : "b.zydm";
    return entity == Entity::Customer ? "p.khdm" : entity == Entity::Product ? "p.spdm" : "p.zydm";
}

// The rows of the stored monthly totals (their TotalsColumns) that the
// lines of the days [?, ?) would give, one per line: the last month of a
// period read from its lines while its stored totals wait for their
// rebuild (after a save of today).
std::string LinesAsTotals(RowSource source, Entity entity) {
    if (source == RowSource::Sales)
        return "SELECT ? AS entity, a.djtypebh, " + EntityColumn(source, entity) +
               " AS code, substr(a.djdate, 1, 7) AS months, ifnull(b.a1, 0) AS sl, "
               "ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je, 0.0 AS sl_low, 0.0 AS je_low "
               "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh "
               "WHERE a.djtypebh IN ('201', '202', '203') AND a.djdate >= ? AND a.djdate < ?";
    return "SELECT ? AS entity, p.src, p.djtypebh, " + EntityColumn(source, entity) +
           " AS code, substr(p.djdate, 1, 7) AS months, ifnull(p.a1, 0) AS sl, "
           "ifnull(p.a1, 0) * ifnull(p.a2, 0) AS je, 0.0 AS sl_low, 0.0 AS je_low "
           "FROM pure_sales_rows p WHERE p.djdate >= ? AND p.djdate < ?";
}

// The sales or pure sales of whole months from their stored monthly totals
// per entity, when the request filters by nothing but the entity itself (a
// customer also by its category): the stored sums and what they leave out,
// signed as the rows are. The period's last month, when its stored totals
// are not up to date, is read from its lines instead: a read at once after
// a save of today then waits on no rebuild of the month.
std::optional<PeriodSource> TotalsOf(TORVO_BaseDataModule& db, RowSource source, Entity entity, const Json& request,
                                     const std::string& first, const std::string& last) {
    const bool byCustomer = entity == Entity::Customer, byProduct = entity == Entity::Product,
               bySalesman = entity == Entity::Salesman;
    if ((!byCustomer && !request.S("khdm").empty()) || (!byProduct && !request.S("spdm").empty()) ||
        (!bySalesman && !request.S("zydm").empty()))
        return std::nullopt;
    const bool pure = source == RowSource::PureSales, returns = ReturnsByBhth(request);
    const std::string ownCode = byCustomer ? "khdm" : byProduct ? "spdm" : "zydm";
    Filters filters;
    if (pure) {
        filters.add(pure_sales::Counted("t", returns))
            .add("t.src = 'xs' OR t.djtypebh = '401'");
    } else {
        filters.add(returns ? "t.djtypebh IN ('201','202','203')" : "t.djtypebh IN ('201','202')");
    }
    // The months bound the rows but lead no index: the rows are read in
    // the order of the index led by the entity and code.
    filters.add("t.entity = ?", {ownCode})
        .add("+t.months >= ?", {first.substr(0, 7)})
        .add("+t.months <= ?", {last.substr(0, 7)});
    AddEntityFilters(filters, request,
                     {.customer = byCustomer ? "t.code" : "", .product = byProduct ? "t.code" : "",
                      .salesman = bySalesman ? "t.code" : ""});
    const std::string returned = pure ? pure_sales::IsReturn("t") : "t.djtypebh = '203'";
    // Without the returns no returned row passes the filters: the values
    // are read as they stand, with no test of each row.
    const auto signedBy = [&](const char* column) {
        if (!returns) return "t." + std::string(column);
        return "(CASE WHEN " + returned + " THEN -t." + column + " ELSE t." + column + " END)";
    };
    std::string table = pure ? "pure_month_totals" : "sales_month_totals";
    SqlParams params;
    std::string lastStored = last.substr(0, 7);
    // The stored rows alone, not narrowed to some codes, are read along
    // their index as they stand; with the lines of a month joined to them,
    // or some codes picked out, the statement groups them itself.
    const bool current = StoredMonthCurrent(db, AnalysisTotals::Sales, lastStored);
    const bool indexOrder = current && request.S(ownCode).empty();
    if (!current) {
        params = {lastStored, ownCode, lastStored + "-01",
                  NextMonth(lastStored) + "-01"};
        table = "(SELECT " + TotalsColumns(source) + " FROM " + table +
                " WHERE months < ? UNION ALL " + LinesAsTotals(source, entity) + ")";
        lastStored = PreviousMonth(lastStored);
    }
    params.insert(params.end(), filters.params().begin(), filters.params().end());
    return PeriodSource{.from = table + " t" + filters.where(),
                        .params = params,
                        .entity = "t.code",
                        .date = "t.months",
                        .quantity = signedBy("sl"),
                        .amount = signedBy("je"),
                        .monthly = true,
                        .quantityLow = signedBy("sl_low"),
                        .amountLow = signedBy("je_low"),
                        .indexOrder = indexOrder,
                        .reads = {FamilyTotals(AnalysisTotals::Sales, first.substr(0, 7), lastStored)}};
}

// The lines summed, of the whole months from `first` to `last`, with the
// request's returns flag and filters.
PeriodSource RowsOf(TORVO_BaseDataModule& db, RowSource source, Entity entity, const Json& request,
                    const std::string& first, const std::string& last) {
    if (auto totals = TotalsOf(db, source, entity, request, first, last)) return *totals;
    const Period days{first, last};
    if (source == RowSource::Sales) {
        const Filters filters = SalesFilters(request, days);
        return {.from = "t03a01 a JOIN t03a02 b ON b.djbh = a.djbh" + filters.where(),
                .params = filters.params(),
                .entity = EntityColumn(source, entity),
                .date = "a.djdate",
                .quantity = kSalesQuantity,
                .amount = kSalesAmount};
    }
    Filters filters = PureSalesFilters(request, days, ReturnsByBhth(request));
    // Of the flow documents only those of type 401 count here.
    filters.add("p.src = 'xs' OR p.djtypebh = '401'");
    return {.from = "pure_sales_rows p" + filters.where(),
            .params = filters.params(),
            .entity = EntityColumn(source, entity),
            .date = "p.djdate",
            .quantity = PureQuantity(),
            .amount = PureAmount()};
}

// flag "2" shows quantities, anything else amounts.
CellsOf MeasureOf(const Json& request) {
    const bool quantity = request.S("flag") == "2";
    return [quantity](const std::optional<PeriodSums>& sums, std::vector<PeriodCell>& cells) {
        cells.push_back(sums ? PeriodCell::Of(quantity ? sums->quantity : sums->amount) : PeriodCell{});
    };
}

// The customers' rows with their place in the tree (bh, parent, isLeaf
// "true" for a customer without members); a code that is no customer's is
// left out.
std::vector<AnalysisRow> PlacedCustomers(TORVO_BaseDataModule& db, std::vector<AnalysisRow> rows) {
    const CustomerPlaces places(db);
    std::vector<AnalysisRow> out;
    out.reserve(rows.size());
    for (AnalysisRow& row : rows) {
        const TreePlace* place = places.find(row.code);
        if (place == nullptr) continue;
        row.texts = {place->bh, place->parent, place->hasMembers ? "false" : "true"};
        out.push_back(std::move(row));
    }
    return out;
}

// A customer row's name: the names of the codes joined by "_" (a child
// row's parent and itself), joined by "-"; codes without a name skipped.
NameOfCode CustomerNames() {
    return [names = NameDictionary(NameSource::Customers)](const std::string& code) {
        std::string joined;
        std::size_t start = 0;
        while (start <= code.size()) {
            const std::size_t end = std::min(code.find('_', start), code.size());
            if (const auto it = names->find(code.substr(start, end - start)); it != names->end())
                joined += (joined.empty() ? "" : "-") + it->second;
            start = end + 1;
        }
        return joined;
    };
}

NameOfCode ProductNames() {
    return [names = NameDictionary(NameSource::Products)](const std::string& code) { return NameOf(*names, code); };
}

// A salesman's name; the sales without one (`other`) are "其他销售员".
NameOfCode SalesmanNames(std::string other) {
    return [names = NameDictionary(NameSource::Staff), other = std::move(other)](const std::string& code) {
        return code == other ? std::string(kOtherSalesman) : NameOf(*names, code);
    };
}

// Moves the entity without a code (it sorts first) behind the others.
void EmptyCodeLast(std::vector<EntityPeriods>& entities) {
    if (!entities.empty() && entities.front().code.empty())
        std::rotate(entities.begin(), entities.begin() + 1, entities.end());
}

// The frame of both families: bad input answers ReturnCode 2
// "传入数据格式错误"; a failing statement (and any other failure)
// {"Records":"{}","ReturnCode":2,"MSG":"SQL语句执行失败！"}.
ActionFrame Frame(std::vector<std::string> required) {
    return {.required = std::move(required), .failure = NoRecordsReply(2, kSqlFailed)};
}


}  // namespace

std::string SalesTrendList(TORVO_BaseDataModule& db, const std::string& json, const TrendModule& module) {
    std::vector<std::string> required;
    if (module.kindRequired) required.push_back("sjtype");
    if (module.boundsRequired) required.insert(required.end(), {"sdate", "edate"});
    return RunTextAction(json, Frame(std::move(required)), [&](const Json& request) {
        const std::string sdate = request.S("sdate"), edate = request.S("edate"), sjtype = request.S("sjtype");
        if (sdate.empty() || edate.empty()) return EmptyListReply().dump();
        const PeriodKind kind = sjtype == "2" ? PeriodKind::Quarter : sjtype == "3" ? PeriodKind::Year : PeriodKind::Month;
        const PeriodRange range = ReadPeriodRange(kind, sdate, edate);
        auto entities = SumByPeriod(db, RowsOf(db, module.source, module.entity, request, range.firstDay, range.lastDay),
                                    kind, range.periods);

        TrendLayout layout{.rule = kTrendRule};
        for (const orvo::Period& p : range.periods) layout.periodColumns.push_back(PeriodName(kind, p));
        if (module.entity == Entity::Salesman) EmptyCodeLast(entities);
        std::vector<AnalysisRow> rows = EntityRows(entities, MeasureOf(request));
        switch (module.entity) {
            case Entity::Customer:
                rows = RollUpCustomers(db, PlacedCustomers(db, std::move(rows)), false);
                layout.nameColumn = "khmc";
                layout.textColumns = {"bh", "parent", "isLeaf"};
                layout.nameOf = CustomerNames();
                break;
            case Entity::Product:
                layout.nameColumn = "spmc";
                layout.nameOf = ProductNames();
                break;
            case Entity::Salesman:
                layout.nameColumn = "zymc";
                layout.nameOf = SalesmanNames("");
                break;
        }
        return TrendRecords(layout, rows).ListReply();
    });
}

std::string SamePeriodList(TORVO_BaseDataModule& db, const std::string& json, const ComparisonModule& module) {
    const bool pure = module.source == RowSource::PureSales;
    std::vector<std::string> required = {"sjtype"};
    if (pure) required.insert(required.end(), {"sdate", "edate"});
    return RunTextAction(json, Frame(std::move(required)), [&](const Json& request) {
        const std::string sdate = request.S("sdate"), edate = request.S("edate");
        if (sdate.empty() || edate.empty()) return EmptyListReply().dump();
        const PeriodKind kind = request.S("sjtype") == "2" ? PeriodKind::Quarter : PeriodKind::Month;
        const std::size_t parts = kind == PeriodKind::Quarter ? 4 : 12;
        const YearRange range = ReadYearRange(sdate, edate);
        auto entities = SumByPeriod(db, RowsOf(db, module.source, module.entity, request, range.firstDay, range.lastDay),
                                    kind, PeriodsOfYears(kind, range.years));

        ComparisonLayout layout{.years = range.years,
                                .compare = SameText(request.S("compare"), "true"),
                                .rule = kYearRule};
        for (std::size_t i = 1; i <= parts; ++i) layout.periodColumns.push_back(std::to_string(i));
        if (module.entity == Entity::Salesman && module.other == OtherSalesman::Last) EmptyCodeLast(entities);
        std::vector<AnalysisRow> rows = YearRows(entities, range.years, parts, MeasureOf(request));
        switch (module.entity) {
            case Entity::Customer:
                rows = RollUpCustomers(db, PlacedCustomers(db, std::move(rows)), true);
                layout.codeColumn = "khdm";
                layout.nameColumn = "khmc";
                layout.textColumns = {"bh", "parent", "isLeaf"};
                layout.nameOf = CustomerNames();
                break;
            case Entity::Product:
                layout.codeColumn = "spdm";
                layout.nameColumn = "spmc";
                layout.nameOf = ProductNames();
                break;
            case Entity::Salesman: {
                layout.codeColumn = "zydm";
                layout.nameColumn = "zymc";
                layout.nameOf = SalesmanNames("");
                layout.emptyCodeStartsEntity = true;
                // The sales without a salesman answer "-1", except in the
                // quarters of the pure-sales comparison (the empty code).
                const bool shownEmpty = module.other == OtherSalesman::FirstMonths && kind == PeriodKind::Quarter;
                layout.shownCode = [shownEmpty](const std::string& code) {
                    return code.empty() && !shownEmpty ? std::string("-1") : code;
                };
                break;
            }
        }
        return ComparisonRecords(layout, rows).ListReply();
    });
}

}  // namespace orvo::analysis
