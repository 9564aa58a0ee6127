// The accrual payment list: the payments of a period a page at a time with
// the total paid, narrowed by handler, by the account of the rules paid or
// by the accrual object; the pick lists of those filters; and the delete of
// a payment with its lines (what it paid is owed again).
#include <stdexcept>

#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "core/package_exports.h"
#include "modules/accrual_payroll/accruals/accrual_common.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";

Json EmptyPage(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["page"] = 0;
    reply["rows"] = 0;
    reply["total"] = 0;
    reply["hjje"] = 0;
    return reply;
}

// Page and size as texts; either one that is no whole number above 0 gives
// the first page of 20 rows. "sortfield" "id" lists the newest first.
PageRequest PageOf(const Json& request) {
    PageRequest page;
    std::int64_t number = 0, size = 0;
    if (parseInt64Text(request.S("page"), number) && parseInt64Text(request.S("Rows"), size) && number > 0 &&
        size > 0) {
        page.page = number;
        page.rows = size;
    }
    page.sortField = request.S("sortfield");
    if (page.sortField == "undefined") page.sortField.clear();
    page.descending = request.S("orderby") == "desc";
    if (page.sortField == "id") {
        page.sortField = "djdate";
        page.descending = true;
    }
    return page;
}

// The payments of the request's filters: the handler, and the payments
// with a line for a rule of the account and object given.
Filters FiltersOf(const Json& request, const std::string& sdate, const std::string& edate) {
    Filters filters;
    filters.add("a.djdate IS NOT NULL");
    filters.dateRange("a.djdate", sdate, edate);
    filters.equals("a.zydm", request.S("zydm"));
    Filters rules;
    rules.equals("r.kmdm", request.S("kmdm"));
    rules.equals("r.ytdx", request.S("ytdx"));
    if (!rules.params().empty())
        filters.add("a.djbh IN (SELECT l.djbh FROM t05a15 l LEFT JOIN t05a10 r ON r.gzguid = l.gzguid" +
                        rules.where() + ")",
                    rules.params());
    return filters;
}

class Tp0507_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput), .failure = EmptyPage(2, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            if (request.S("sdate").empty() || request.S("edate").empty()) return EmptyPage(0, msg::kNoInfo);
            const std::string sdate = RequiredCalendarDate(request, "sdate");
            const std::string edate = RequiredCalendarDate(request, "edate");
            const PageRequest page = PageOf(request);
            const Filters filters = FiltersOf(request, sdate, edate);
            ListQuery query;
            query.inner =
                "SELECT a.id, a.djbh, a.djdate, a.kmdm, b.a3, a.a1 FROM t05a14 a "
                "LEFT JOIN t01a08 b ON a.kmdm = b.kmdm" +
                filters.where();
            query.params = filters.params();
            query.sortable = {"djbh", "djdate", "kmdm", "a3", "a1"};
            query.defaultSort = "djdate";
            query.sums = {{"hjje", "total(a1)"}};
            PagedResult result = RunPagedList(db(), query, page);
            if (result.rows.isEmpty()) return EmptyPage(0, " ");
            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["total"] = result.total;
            reply["page"] = page.page;
            reply["Rows"] = page.rows;
            reply["hjje"] = result.sums["hjje"];
            return reply;
        });
    }

    // The payment with its lines; a number without a payment deletes
    // nothing and is answered the same.
    std::string Delete(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, msg::kDeleteFailed)}, [&](const Json& request) {
            const std::string djbh = request.S("djbh");
            if (djbh.empty()) return NoReply();
            return accruals::DeleteByNumber(db(), djbh, {"t05a15", "t05a14"});
        });
    }

    // "flag" "1" the accounts of the accrual rules, "2" their accrual
    // objects, "3" their handlers, each with its name in mc.
    std::string GetComboBoxData(const std::string& json) override {
        return RunAction(json, {.failure = NoRecordsReply(2, kListFailed)}, [&](const Json& request) {
            if (!request.has("flag")) return NoReply();
            const std::string flag = request.S("flag");
            const char* sql = flag == "1"   ? "SELECT DISTINCT a.kmdm, b.a3 AS mc FROM t05a10 a "
                                              "LEFT JOIN t01a08 b ON a.kmdm = b.kmdm ORDER BY a.kmdm"
                              : flag == "2" ? "SELECT DISTINCT ytdx, '' AS mc FROM t05a10 ORDER BY ytdx"
                              : flag == "3" ? "SELECT DISTINCT jsrdm AS zydm, '' AS mc FROM t05a10 ORDER BY jsrdm"
                                            : nullptr;
            if (!sql) return NoRecordsReply(0, " ");
            DataSet rows;
            const int n = db().ExeSQL(rows, sql);
            if (n < 0) throw std::runtime_error("the pick list cannot be read");
            if (n == 0) return NoRecordsReply(0, " ");
            if (flag == "2") accruals::FillObjectNames(rows, "ytdx", "mc");
            if (flag == "3") NameFiller().column("mc", "zydm", {NameSource::Staff}).fill(rows);
            Json reply = Reply(0, " ");
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0507",
    .title = "预提支付管理",
    .serves = {"GetList", "Delete", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp0507_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
