// Sales statistics by drug: for a period, per product, the quantity and
// amount sold (terminal and distribution sales, returns negative when asked
// for), the cost at the product's monthly average unit costs, the margin,
// its rate, the share of the amount and the average selling price and unit
// cost.
#include <string>

#include "base/book/costs.h"
#include "base/book/month_totals.h"
#include "base/kit/analysis.h"
#include "base/kit/names.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

// The select of a product's sums per month over its lines: the lines of the
// period (the request's filters applied), or, without a customer or
// salesman filter, the whole months from the stored monthly totals per
// product and only the days at either end from the lines.
std::string GroupedSql(TORVO_BaseDataModule& db, const Json& request, const Period& period, SqlParams& params) {
    const std::string head = "SELECT 0.0 AS szbl, 0.0 AS ml, 0.0 AS mll, r.month, r.spdm, '' AS spmc, "
                             "total(r.sl) AS sl, total(r.je) AS je, 0.0 AS cbje FROM (";
    const std::string tail = ") r GROUP BY r.month, r.spdm";
    const auto lines = [&](const Period& days) {
        const Filters filters = SalesFilters(request, days);
        params.insert(params.end(), filters.params().begin(), filters.params().end());
        return "SELECT strftime('%Y%m', a.djdate) AS month, b.spdm AS spdm, " + std::string(kSalesQuantity) +
               " AS sl, " + kSalesAmount + " AS je FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh" +
               filters.where();
    };
    if (!request.S("khdm").empty() || !request.S("zydm").empty()) return head + lines(period) + tail;

    if (!RefreshAnalysisTotals(db, AnalysisTotals::Sales)) throw StatementFailed();
    const MonthSplit split = SplitByMonths(period.first, period.last);
    Filters months;
    months.add(ReturnsByBhth(request) ? "t.djtypebh IN ('201','202','203')" : "t.djtypebh IN ('201','202')")
        .add("t.entity = 'spdm'")
        .add("t.months >= ?", {split.firstMonth})
        .add("t.months <= ?", {split.lastMonth})
        .equals("t.code", request.S("spdm"));
    params = months.params();
    std::string sql = head +
                      "SELECT replace(t.months, '-', '') AS month, t.code AS spdm, "
                      "CASE WHEN t.djtypebh = '203' THEN -t.sl ELSE t.sl END AS sl, "
                      "CASE WHEN t.djtypebh = '203' THEN -t.je ELSE t.je END AS je "
                      "FROM (SELECT months, entity, djtypebh, code, sl, je FROM sales_month_totals UNION ALL "
                      "SELECT months, entity, djtypebh, code, sl_low, je_low FROM sales_month_totals "
                      "WHERE sl_low <> 0 OR je_low <> 0) t" + months.where();
    for (const Period& days : {Period{split.headFirst, split.headLast}, Period{split.tailFirst, split.tailLast}})
        if (days.first <= days.last) sql += " UNION ALL " + lines(days);
    return sql + tail;
}

class Tp021101_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunStatistic(*this, json, Failures::Sales, [&](const Json& request, const Period& period, DataSet& out) {
            SqlParams params;
            DataSet grouped;
            if (Query(db(), grouped, GroupedSql(db(), request, period, params), params) == 0) return;

            GetCBJE(grouped, out, "spdm", {"sl", "je", "cbje"});
            out.addField("jj", FieldType::Float);
            out.addField("cbjj", FieldType::Float);
            const double total = SumOf(out, "je");
            const NameDicPtr names = NameDictionary(NameSource::Products);
            EditEachRow(out, [&](DataSet& r) {
                const double sl = r.field("sl").asFloat(), je = r.field("je").asFloat(),
                             cbje = r.field("cbje").asFloat();
                r.field("spmc").setString(NameOf(*names, r.field("spdm").asString()));
                r.field("szbl").setFloat(SalesShare(je, total));
                r.field("ml").setFloat(je - cbje);
                r.field("mll").setFloat(SalesMarginRate(je, cbje));
                r.field("jj").setFloat(OrItself(je, sl));
                r.field("cbjj").setFloat(OrItself(cbje, sl));
            });
        });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021101", "销售统计--按药品", [] { return std::make_unique<Tp021101_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
