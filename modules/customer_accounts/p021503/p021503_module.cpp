// The customer statement: for a date range, an opening row with the
// receivable before the range, then every movement of the range in date
// order (the lines of one document for one product and salesman on one
// date as one row), each with the balance after it; paged, with the totals
// of the whole range. It reads the receivable movements (ShouldCollection)
// and writes nothing.
#include <cstdint>
#include <string>

#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/customer_accounts/movements.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kOpeningDate[] = "1900-01-01";
constexpr char kNoSalesman[] = "其他销售员";

// The statement's rows: the opening row first (k 0), then the movements
// of the range (?1 to ?2) by date; the filter, with its own parameters, is
// pasted after each part. Columns as the page shows them.
std::string Statement(const std::string& filter) {
    return std::string(
               "SELECT '' AS xh, djdate, khdm, '' AS khmc, total(qcys) AS qcys, ywlx, djbh, spdm, '' AS spmc, zydm, "
               "'' AS zymc, total(xsje) AS xsje, total(thje) AS thje, total(hkyh) AS hkyh, total(hkje) AS hkje, "
               "total(yszj) AS yszj, total(ysjs) AS ysjs, CAST(0 AS REAL) AS ysye "
               "FROM (SELECT 1 AS k, djdate, khdm, CASE djtypebh WHEN '203' THEN '销售退货' WHEN '501' THEN '收款' "
               "WHEN '301' THEN '应收增加' WHEN '302' THEN '应收减少' ELSE '销售' END AS ywlx, djbh, zydm, spdm, "
               "0.0 AS qcys, CASE WHEN djtypebh = '203' THEN 0.0 ELSE xsje END AS xsje, "
               "CASE WHEN djtypebh = '203' THEN xsje ELSE 0.0 END AS thje, hkyh, hkje, yszj, ysjs "
               "FROM ShouldCollection WHERE djtypebh IN ('201', '202', '203', '501', '301', '302') "
               "AND djdate >= ?1 AND djdate <= ?2") +
           filter +
           " UNION ALL SELECT 0, '" + kOpeningDate + "', '', '期初', '', '0', '', total(" +
           accounts::kBalanceChange +
           "), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 FROM ShouldCollection WHERE djdate < ?1" + filter +
           ") GROUP BY k, djdate, khdm, ywlx, djbh, zydm, spdm";
}
constexpr char kOrder[] = " ORDER BY min(k), djdate, djbh, ywlx, khdm, spdm, zydm";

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
            SqlParams params{range->sdate, range->edate};
            for (int part = 0; part < 2; ++part)
                params.insert(params.end(), filters.params().begin(), filters.params().end());
            const std::string statement = Statement(filters.andClause());

            // Every row up to the end of the page: the rows before it only
            // move the balance.
            SqlParams pageParams = params;
            pageParams.emplace_back(page * size);
            DataSet rows;
            if (db().ExeSQL(rows, statement + kOrder + " LIMIT ?", pageParams) < 0)
                throw std::runtime_error("cannot read the statement");
            const std::size_t skipped = static_cast<std::size_t>((page - 1) * size);
            ExactSum balance;
            std::int64_t xh = 0;
            for (rows.first(); !rows.eof(); rows.next()) {
                for (const char* f : {"qcys", "xsje", "yszj"}) balance.add(rows.field(f).asFloat());
                for (const char* f : {"thje", "hkyh", "hkje", "ysjs"}) balance.add(-rows.field(f).asFloat());
                if (rows.recNo() < skipped) continue;
                rows.edit();
                rows.field("xh").setString(std::to_string(++xh));
                rows.field("ysye").setFloat(balance.value());
                if (rows.field("djdate").asString() == kOpeningDate) rows.field("djdate").setString("");
                rows.post();
            }
            for (std::size_t n = std::min(skipped, rows.recordCount()); n > 0; --n) {
                rows.moveTo(0);
                rows.deleteRecord();
            }
            NameFiller().fill(rows);
            for (rows.first(); !rows.eof(); rows.next()) {
                if (!rows.field("zydm").asString().empty()) continue;
                rows.edit();
                rows.field("zydm").setString("-1");
                rows.field("zymc").setString(kNoSalesman);
                rows.post();
            }

            DataSet totals;
            if (db().ExeSQL(totals,
                            "SELECT count(*) AS total, total(xsje) AS xshj, total(thje) AS thhj, total(hkje) AS hkhj, "
                            "total(hkyh) AS yhhj, total(yszj) AS zjhj, total(ysjs) AS jshj FROM (" +
                                statement + ")",
                            params) != 1)
                throw std::runtime_error("cannot read the statement's totals");

            Json reply = Reply(0, " ");
            reply["Records"] = rows.isEmpty() ? Json("{}") : DataSetToJsonForGrid(rows);
            reply["Rows"] = size;
            reply["page"] = page;
            reply["total"] = totals.field("total").asInteger();
            for (const char* key : {"xshj", "thhj", "hkhj", "yhhj", "zjhj", "jshj"})
                reply[key] = totals.field(key).asFloat();
            return reply;
        });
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
