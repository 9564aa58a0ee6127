// Box and lot numbers: the lines of every document that moves stock (the
// view BoxAndlotNO), with the stock openings, each with the quantity it
// received or issued and the quantity still to be linked to box and lot
// numbers; paged and sorted, with the number of lines and the quantities
// received and issued in all. Openings are listed whatever the date range;
// the lines of the range only where they move the stock of a warehouse.
// The package writes nothing.
#include <stdexcept>
#include <string>

#include "base/book/month_totals.h"
#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "删除失败！";

// A list reply without rows, its totals as texts.
Json Unlisted(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["total"] = "0";
    reply["zrksl"] = "";
    reply["zcksl"] = "";
    return reply;
}

// One line of a part of BoxAndlotNO as the list shows it: rksl the
// quantity received (-1 when the line issues), cksl the quantity issued (-1
// when it receives), glsl what is still to link. djdate stays the stored
// date so that a page by date is read along the heads' date index; the
// openings' 1900-01-01 sorts where the empty text the page shows would, and
// is blanked once the page is read. mxkey names each line once and keeps the
// order total.
constexpr char kLines[] =
    "SELECT a.djbh, a.djtypebh AS djlx, b.djname AS lxmc, a.mxguid AS zbmxguid, a.djdate, a.wldwdm, "
    "'' AS wldwmc, a.spdm, '' AS spmc, CASE WHEN a.sl > 0 THEN a.sl ELSE -1 END AS rksl, "
    "CASE WHEN a.sl < 0 THEN 0 - a.sl ELSE -1 END AS cksl, abs(a.sl) - a.glxl AS glsl, a.ckkhdm AS ckdm, "
    "'' AS ckmc, a.djtypebh || '-' || a.mxid AS mxkey FROM ";
constexpr char kTypeJoin[] = " a JOIN t01a24 b ON b.djtypebh = a.djtypebh";

// The parts of BoxAndlotNO, one per table of lines: each is read alone, so
// a page merges them along their own indexes.
constexpr const char* kParts[] = {"BoxLotOpenings", "BoxLotPurchaseLines", "BoxLotTransferLines",
                                  "BoxLotSaleLines", "BoxLotAdjustmentLines"};
constexpr char kOpeningDate[] = "1900-01-01";

// The count and sums of the list per day (see ListQuery::DayCounts): the
// openings from their table; the lines of the range from their stored days
// (box_lot_day_totals) a row a day in the months at the range's ends, and
// from their stored months (box_lot_month_totals) a row a month in the
// months between, which the range holds whole; each read in the order it
// is stored, each sum with what it leaves out. A page that starts in a
// month read whole reads that month's days. `filters` may only test the
// type and the warehouse, which the stored days and months keep.
ListQuery::DayCounts StoredDays(const std::string& sdate, const std::string& edate, const Filters& filters) {
    const std::string where = " WHERE +a.ckkhdm IN (SELECT ckdm FROM t01a09)" + filters.andClause();
    const std::string firstMonth = sdate.substr(0, 7), lastMonth = edate.substr(0, 7);
    ListQuery::DayCounts days{.column = "djdate", .select = {}, .params = filters.params(), .sums = {"zrksl", "zcksl"}};
    days.select = std::string("SELECT '") + kOpeningDate +
                  "' AS day, count(*) AS total, total(CASE WHEN a.sl > 0 THEN a.sl ELSE 0 END) AS zrksl, "
                  "total(CASE WHEN a.sl < 0 THEN 0 - a.sl ELSE 0 END) AS zcksl, 0.0 AS zrksl_low, 0.0 AS zcksl_low, "
                  "0 AS whole FROM BoxLotOpenings" + kTypeJoin + filters.where();
    // The days of [from, to] (`toBound` "<=" or "<"), one row each.
    const auto addDays = [&](const std::string& from, const char* toBound, const std::string& to) {
        days.select += " UNION ALL SELECT a.djdate, sum(a.n), total(a.rk), total(a.ck), total(a.rk_low), "
                       "total(a.ck_low), 0 FROM box_lot_day_totals" + std::string(kTypeJoin) + where +
                       " AND a.djdate >= ? AND a.djdate " + toBound + " ? GROUP BY a.djdate";
        days.params.insert(days.params.end(), filters.params().begin(), filters.params().end());
        days.params.insert(days.params.end(), {from, to});
    };
    if (firstMonth >= lastMonth) {
        addDays(sdate, "<=", edate);
    } else {
        addDays(sdate, "<", firstMonth + "~");
        days.select += " UNION ALL SELECT a.months, sum(a.n), total(a.rk), total(a.ck), total(a.rk_low), "
                       "total(a.ck_low), 1 FROM box_lot_month_totals" + std::string(kTypeJoin) + where +
                       " AND a.months > ? AND a.months < ? GROUP BY a.months";
        days.params.insert(days.params.end(), filters.params().begin(), filters.params().end());
        days.params.insert(days.params.end(), {firstMonth, lastMonth});
        addDays(lastMonth, "<=", edate);
    }
    days.monthDays = "SELECT a.djdate AS day, sum(a.n) AS total FROM box_lot_day_totals" + std::string(kTypeJoin) +
                     " WHERE a.djdate >= ? AND a.djdate < ? AND +a.ckkhdm IN (SELECT ckdm FROM t01a09)" +
                     filters.andClause() + " GROUP BY a.djdate";
    days.monthParams = filters.params();
    return days;
}

class Tp0301_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const Json badInput = Unlisted(0, msg::kBadInput);
        return RunAction(json,
                         {.required = {"sdate", "edate", "page", "Rows"},
                          .badInput = badInput,
                          .failure = Unlisted(2, kListFailed)},
                         [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (!DocumentDate(sdate) || !DocumentDate(edate)) throw MalformedRequest("no date range");
            PageRequest page = PageRequest::Read(request, "Rows");
            // Without a direction the list runs from the last line back.
            page.descending = request.S("orderby") != "asc";

            // The type and warehouse filters, which the stored days keep too,
            // then those only the lines answer.
            Filters kept;
            kept.equals("a.djtypebh", request.S("djlx")).equals("a.ckkhdm", request.S("ckdm"));
            Filters filters = kept;
            filters.equals("a.spdm", request.S("spdm")).customer("a.wldwdm", request.S("wldwdm"));
            const bool leftToLink = SameText(request.S("isShowAll"), "true");
            if (leftToLink) filters.add("abs(a.sl) - a.glxl > 0");
            const bool rangeHoldsOpenings = sdate <= kOpeningDate && edate >= kOpeningDate;
            const bool countedByDay = !rangeHoldsOpenings && !leftToLink && request.S("spdm").empty() &&
                                      request.S("wldwdm").empty();

            // The openings whatever the range, then the lines of the range
            // that move a warehouse's stock, each half over every part. The
            // warehouse test is no index search (+): the few warehouses hold
            // nearly every line.
            ListQuery query;
            for (const char* part : kParts) {
                query.arms.push_back({std::string(kLines) + part + kTypeJoin + " WHERE a.djdate = '" + kOpeningDate +
                                          "'" + filters.andClause(),
                                      filters.params()});
                SqlParams params{sdate, edate};
                for (const auto& value : filters.params()) params.push_back(value);
                query.arms.push_back({std::string(kLines) + part + kTypeJoin +
                                          " WHERE a.djdate >= ? AND a.djdate <= ? AND +a.ckkhdm IN "
                                          "(SELECT ckdm FROM t01a09)" +
                                          filters.andClause(),
                                      std::move(params)});
            }
            query.sortable = {"djbh", "djlx", "lxmc", "zbmxguid", "djdate", "wldwdm", "spdm",
                              "rksl", "cksl", "glsl", "ckdm"};
            query.nameSort = {{"spmc", "spdm"}, {"ckmc", "ckdm"}, {"wldwmc", "wldwdm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "mxkey";
            query.rowKey = "zbmxguid";  // a line's key, found along each table's index
            // A range holding the openings' date lists each opening twice
            // (once per half), under one key: such a list is read as one
            // select ordered whole, rows and all.
            if (rangeHoldsOpenings) {
                query = JoinedArms(query);
                query.rowKey.clear();
            }
            query.sums = {{"zrksl", "total(CASE WHEN info.rksl > 0 THEN info.rksl ELSE 0 END)"},
                          {"zcksl", "total(CASE WHEN info.cksl > 0 THEN info.cksl ELSE 0 END)"}};
            std::vector<TotalsRead> reads;
            if (countedByDay) {
                reads.push_back(FamilyTotals(AnalysisTotals::BoxLots));
                query.dayCounts = StoredDays(sdate, edate, kept);
            }

            PagedResult result = ReadStoredTotals(db(), reads, [&] { return RunPagedList(db(), query, page); });
            if (result.total == 0) return Unlisted(0, msg::kNoInfo);
            for (result.rows.first(); !result.rows.eof(); result.rows.next()) {
                if (result.rows.field("djdate").asString() != kOpeningDate) continue;
                result.rows.edit();
                result.rows.field("djdate").setString("");
                result.rows.post();
            }
            NameFiller()
                .column("wldwmc", "wldwdm", {NameSource::Customers, NameSource::Suppliers})
                .fill(result.rows);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["total"] = std::to_string(result.total);
            reply["zrksl"] = formatNumber15(result.sums["zrksl"]);
            reply["zcksl"] = formatNumber15(result.sums["zcksl"]);
            return reply;
        });
    }

    // The document types that move stock, for the page's type filter.
    std::string DoOthers(const std::string& json) override {
        (void)json;  // whatever the page sends
        return RunAction({.failure = NoRecordsReply(2, msg::kBadInput)}, [&] {
            DataSet types;
            const int found =
                db().ExeSQL(types, "SELECT djtypebh AS dm, djname AS mc FROM t01a24 WHERE lx = '0' ORDER BY id");
            if (found < 0) throw std::runtime_error("cannot read the document types");
            Json reply = NoRecordsReply(0, msg::kNoInfo);
            if (found > 0) reply["Records"] = DataSetToJsonForGrid(types);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0301",
    .title = "箱号批号管理",
    .serves = {"GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp0301_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
