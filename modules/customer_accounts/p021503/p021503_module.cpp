// The customer statement: for a date range, an opening row with the
// receivable before the range, then every movement of the range in date
// order (the lines of one document for one product and salesman on one
// date as one row), each with the balance after it; paged, with the totals
// of the whole range. It reads the receivable movements (ShouldCollection),
// the opening balance from their stored monthly totals where they serve,
// and writes nothing but those totals.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/customer_accounts/movements.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kOpeningDate[] = "1900-01-01";
constexpr char kNoSalesman[] = "其他销售员";

// The statement's rows: the opening row first (k 0) with the opening
// balance (?1), then the movements of the range (?2 to ?3) one row per
// date, document, kind, product and salesman; the filter, with its own
// parameters, is pasted after the movements. Columns as the page shows them.
std::string Statement(const std::string& filter) {
    return std::string(
               "SELECT min(k) AS k, '' AS xh, djdate, khdm, '' AS khmc, total(qcys) AS qcys, ywlx, djbh, spdm, "
               "'' AS spmc, zydm, '' AS zymc, total(xsje) AS xsje, total(thje) AS thje, total(hkyh) AS hkyh, "
               "total(hkje) AS hkje, total(yszj) AS yszj, total(ysjs) AS ysjs, CAST(0 AS REAL) AS ysye "
               "FROM (SELECT 1 AS k, djdate, khdm, CASE djtypebh WHEN '203' THEN '销售退货' WHEN '501' THEN '收款' "
               "WHEN '301' THEN '应收增加' WHEN '302' THEN '应收减少' ELSE '销售' END AS ywlx, djbh, zydm, spdm, "
               "0.0 AS qcys, CASE WHEN djtypebh = '203' THEN 0.0 ELSE xsje END AS xsje, "
               "CASE WHEN djtypebh = '203' THEN xsje ELSE 0.0 END AS thje, hkyh, hkje, yszj, ysjs "
               "FROM ShouldCollection WHERE djtypebh IN ('201', '202', '203', '501', '301', '302') "
               "AND djdate >= ?2 AND djdate <= ?3") +
           filter + " UNION ALL SELECT 0, '" + kOpeningDate +
           "', '', '期初', '', '0', '', ?1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) GROUP BY k, djdate, khdm, ywlx, djbh, "
           "zydm, spdm";
}
constexpr char kOrder[] = "k, djdate, djbh, ywlx, khdm, spdm, zydm";

// The page of the statement (LIMIT ?, OFFSET ?), each row with the running
// sum of the balance changes up to it (run), and the count and sums of all
// the statement's rows.
std::string StatementPage(const std::string& filter) {
    return "SELECT *, total(qcys + xsje + yszj - thje - hkyh - hkje - ysjs) OVER (ORDER BY " + std::string(kOrder) +
           " ROWS UNBOUNDED PRECEDING) AS run, count(*) OVER () AS total, total(xsje) OVER () AS xshj, "
           "total(thje) OVER () AS thhj, total(hkje) OVER () AS hkhj, total(hkyh) OVER () AS yhhj, "
           "total(yszj) OVER () AS zjhj, total(ysjs) OVER () AS jshj FROM (" +
           Statement(filter) + ") ORDER BY " + kOrder + " LIMIT ? OFFSET ?";
}

// The columns StatementPage adds to the statement's own.
constexpr const char* kPageColumns[] = {"k", "run", "total", "xshj", "thhj", "hkhj", "yhhj", "zjhj", "jshj"};

// Page and size as the page sends them; texts that are no positive whole
// numbers read as the first page of 20 rows.
void ReadPage(const Json& request, std::int64_t& page, std::int64_t& rows) {
    if (!parseInt64Text(request.S("page"), page) || !parseInt64Text(request.S("Rows"), rows) || page < 1 ||
        rows < 1) {
        page = 1;
        rows = 20;
    }
}

class Tp021503_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, accounts::ListFrame(), [&](const Json& request) {
            const auto range = accounts::RangeOf(request);
            if (!range) {
                Json none = EmptyListReply();
                for (const char* key : {"Rows", "page", "total", "xshj", "thhj", "hkhj"}) none[key] = 0;
                return none;
            }
            std::int64_t page = 1, size = 20;
            ReadPage(request, page, size);
            const Filters filters = accounts::MovementFilters(request);
            const double opening = Opening(request, *range, filters);
            SqlParams params{opening, range->sdate, range->edate};
            params.insert(params.end(), filters.params().begin(), filters.params().end());
            const std::string filter = filters.andClause();

            SqlParams pageParams = params;
            pageParams.emplace_back(size);
            pageParams.emplace_back((page - 1) * size);
            DataSet rows;
            if (db().ExeSQL(rows, StatementPage(filter), pageParams) < 0)
                throw std::runtime_error("cannot read the statement");
            // The count and sums of the whole statement: on every row of a
            // page, else (a page after the last) read alone.
            DataSet totals;
            DataSet& sums = rows.isEmpty() ? totals : rows;
            if (rows.isEmpty() &&
                db().ExeSQL(totals,
                            "SELECT count(*) AS total, total(xsje) AS xshj, total(thje) AS thhj, total(hkje) AS hkhj, "
                            "total(hkyh) AS yhhj, total(yszj) AS zjhj, total(ysjs) AS jshj FROM (" +
                                Statement(filter) + ")",
                            params) != 1)
                throw std::runtime_error("cannot read the statement's totals");
            sums.first();
            const std::int64_t count = sums.field("total").asInteger();
            std::vector<std::pair<const char*, double>> sumsOf;
            for (const char* key : {"xshj", "thhj", "hkhj", "yhhj", "zjhj", "jshj"})
                sumsOf.emplace_back(key, sums.field(key).asFloat());

            std::int64_t xh = 0;
            for (rows.first(); !rows.eof(); rows.next()) {
                rows.edit();
                rows.field("xh").setString(std::to_string(++xh));
                rows.field("ysye").setFloat(rows.field("run").asFloat());
                if (rows.field("djdate").asString() == kOpeningDate) rows.field("djdate").setString("");
                rows.post();
            }
            for (const char* column : kPageColumns) rows.removeField(column);
            NameFiller().fill(rows);
            for (rows.first(); !rows.eof(); rows.next()) {
                if (!rows.field("zydm").asString().empty()) continue;
                rows.edit();
                rows.field("zydm").setString("-1");
                rows.field("zymc").setString(kNoSalesman);
                rows.post();
            }

            Json reply = Reply(0, " ");
            reply["Records"] = rows.isEmpty() ? Json("{}") : DataSetToJsonForGrid(rows);
            reply["Rows"] = size;
            reply["page"] = page;
            reply["total"] = count;
            for (const auto& [key, value] : sumsOf) reply[key] = value;
            return reply;
        });
    }

private:
    // The receivable before the range under the filters: from the stored
    // monthly totals where they serve, else from every earlier movement.
    double Opening(const Json& request, const accounts::DateRange& range, const Filters& filters) {
        SqlParams params;
        std::string sql;
        if (accounts::TotalsServe(request, range)) {
            if (!RefreshAnalysisTotals(db(), AnalysisTotals::Receivables))
                throw std::runtime_error("cannot bring the monthly totals up to date");
            sql = "SELECT total(q) FROM " +
                  accounts::MovementSums(range, false, filters.andClause(), filters.params(), params);
        } else {
            params = {range.sdate};
            params.insert(params.end(), filters.params().begin(), filters.params().end());
            sql = std::string("SELECT total(") + accounts::kBalanceChange +
                  ") FROM ShouldCollection WHERE djdate < ?" + filters.andClause();
        }
        DataSet found;
        if (db().ExeSQL(found, sql, params) != 1) throw std::runtime_error("cannot read the opening balance");
        return found.field(0).asFloat();
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp021503",
    .title = "应收往来——往来对账单",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp021503_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
