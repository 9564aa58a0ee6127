// The stock ledger of one product (the detail page of the product stock
// statistics): over a date range, optionally in one warehouse, an opening
// row with the stock before the range ("期初"), then one row per document,
// partner and warehouse that moved the product (the view IODepotDetails),
// in date order, each valued at a unit price, one page at a time, with the
// closing quantity and amount of the whole range. A transfer between
// warehouses shows a row for the stock moved in ("移入") and one for the
// stock moved out ("移出").
//
// Rows of sales, transfers between warehouses, losses and overflows, and
// the opening row, are valued at the product's monthly unit cost; every
// other row at its own prices: its amount is the sum of quantity x price
// over its lines. Each row shows its quantity and amount as positive
// numbers (its name tells the direction); the closing totals are signed.
#include <cstdint>
#include <string>

#include "base/book/costs.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/dataset.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kStatementFailed[] = "SQL语句执行失败！";

Json Unlisted(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["sl"] = 0;
    reply["je"] = 0;
    reply["total"] = 0;
    return reply;
}

std::int64_t WholeNumber(const Json& request, std::string_view key) {
    std::int64_t n = 0;
    return parseInt64Text(request.S(key), n) ? n : 0;
}

// The types whose rows are valued at the month's unit cost rather than at
// their own prices.
bool ValuedAtCost(const std::string& type) {
    return type == "201" || type == "202" || type == "601" || type == "701" || type == "702";
}

// The opening row (the stock of everything before the range, valued at the
// cost of the month before it), then the rows of the range. `ckkhdm` is
// "" or " AND d.ckkhdm = ?" for one warehouse.
std::string LedgerSql(const std::string& warehouse) {
    return "SELECT 0 AS part, '' AS djdate, '' AS djbh, '' AS djtypebh, '期初' AS djname, '' AS wldwdm, "
           "'' AS ckdm, total(d.sl) AS sl, 0.0 AS je, strftime('%Y%m', ?2, '-1 day') AS months "
           "FROM IODepotDetails d WHERE d.spdm = ?1 AND d.djdate < ?2" + warehouse +
           " UNION ALL "
           "SELECT 1, d.djdate, d.djbh, d.djtypebh, "
           "CASE WHEN d.djtypebh = '601' THEN CASE WHEN d.sl > 0 THEN '移入' ELSE '移出' END "
           "ELSE ifnull(t.djname, '') END AS rowname, d.wldwdm, d.ckkhdm, total(d.sl), "
           "total(d.sl * ifnull(d.dj, 0)), strftime('%Y%m', d.djdate) "
           "FROM IODepotDetails d LEFT JOIN t01a24 t ON t.djtypebh = d.djtypebh "
           "WHERE d.spdm = ?1 AND d.djdate >= ?2 AND d.djdate <= ?3 AND d.djtypebh <> '001' "
           "AND NOT (d.djtypebh = '601' AND d.sl = 0)" + warehouse +
           " GROUP BY d.djdate, d.djbh, d.djtypebh, rowname, d.wldwdm, d.ckkhdm "
           "ORDER BY part, djdate, djtypebh, djbh, djname, wldwdm, ckdm";
}

class Tp031201_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.badInput = Unlisted(2, msg::kBadInput), .failure = Unlisted(2, kStatementFailed)},
                         [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return Unlisted(0, msg::kNoInfo);
            const auto from = DocumentDate(sdate), to = DocumentDate(edate);
            if (!from || !to) throw MalformedRequest("no date range");
            if (*to < *from) return Unlisted(0, msg::kNoInfo);
            const std::string spdm = request.S("spdm"), ckdm = request.S("ckdm");
            const std::int64_t page = WholeNumber(request, "page"), rows = WholeNumber(request, "Rows");

            SqlParams params{spdm, *from, *to};
            if (!ckdm.empty()) params.emplace_back(ckdm);
            DataSet ledger;
            if (db().ExeSQL(ledger, LedgerSql(ckdm.empty() ? "" : " AND d.ckkhdm = ?4"), params) < 0)
                throw std::runtime_error("ledger statement failed");

            DataSet shown;
            for (const char* name : {"djdate", "djbh", "djtypebh", "djname", "wldwdm", "wldwmc", "ckdm", "ckmc"})
                shown.addField(name, FieldType::String);
            for (const char* name : {"sl", "dj", "je"}) shown.addField(name, FieldType::Float);

            // The rows of the page: the (page-1) x Rows rows before it are
            // walked for the totals only.
            const std::int64_t start = rows > 0 && page > 0 && page - 1 <= INT64_MAX / rows ? (page - 1) * rows : -1;
            ExactSum quantity, amount;
            std::int64_t i = 0;
            for (ledger.first(); !ledger.eof(); ledger.next(), ++i) {
                const std::string type = ledger.field("djtypebh").asString();
                const bool opening = ledger.field("part").asInteger() == 0;
                double q = ledger.field("sl").asFloat();
                double p = 0, a = 0;
                if (opening || ValuedAtCost(type)) {
                    parseDoubleText(GetMonthCBJJ(spdm, ledger.field("months").asString()), p);
                    a = p * q;
                } else {
                    a = ledger.field("je").asFloat();
                    p = q != 0 ? a / q : 0;
                }
                quantity.add(q);
                amount.add(a);
                if (start < 0 || i < start || i >= start + rows) continue;
                if (q < 0) {
                    q = -q;
                    a = -a;
                }
                shown.appendRow({ledger.field("djdate").value(), ledger.field("djbh").value(), Cell{type},
                                 ledger.field("djname").value(), ledger.field("wldwdm").value(), Cell{std::string()},
                                 ledger.field("ckdm").value(), Cell{std::string()}, Cell{q}, Cell{p}, Cell{a}});
            }
            NameFiller()
                .column("wldwmc", "wldwdm", {NameSource::Suppliers, NameSource::Customers})
                .column("ckmc", "ckdm", {NameSource::Warehouses, NameSource::Customers})
                .fill(shown);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(shown);
            reply["sl"] = quantity.value();
            reply["je"] = amount.value();
            reply["total"] = static_cast<std::int64_t>(ledger.recordCount());
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp031201",
    .title = "药品出入库统计-查看明细",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp031201_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
