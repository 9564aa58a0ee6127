// The accrual document list: the accrual documents the rule engine generates
// from the accrual rules (type "1001"), a page at a time for a period with
// the sum accrued, narrowed by account, handler, accrual object or customer;
// the delete of one such document; and the pick lists of the filters. Before
// every listing the engine generates whatever periods have fallen due.
//
// A document is listed once, however many customers its lines name: its row
// shows the first of them (of those the customer filter selects), and the
// count and the sum take each document once.
#include <stdexcept>

#include "base/book/rule_engine.h"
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
using namespace orvo::accruals;

constexpr char kListFailed[] = "取得失败";

class Tp0505_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = EmptySummedList(2, msg::kBadInput),
                                .failure = EmptySummedList(2, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            ExeAllYTGZ("1", &db());
            if (request.S("sdate").empty() || request.S("edate").empty()) return EmptySummedList(0, msg::kNoInfo);
            const std::string sdate = RequiredCalendarDate(request, "sdate");
            const std::string edate = RequiredCalendarDate(request, "edate");
            const PageRequest page = PageRequest::Read(request, "Rows");

            // The lines of a customer, or of any customer of a category.
            Filters lines;
            lines.customer("b.khdm", request.S("khdm"));
            Filters filters;
            filters.dateRange("a.djdate", sdate, edate);
            filters.equals("a.kmdm", request.S("kmdm"));
            filters.equals("a.jsrdm", request.S("jsrdm"));
            filters.equals("a.ytdx", request.S("ytdx"));
            if (!request.S("khdm").empty())
                filters.add("EXISTS (SELECT 1 FROM t05a13 b WHERE b.djbh = a.djbh" + lines.andClause() + ")",
                            lines.params());

            // The account's name is looked up by its unique code in the
            // select list: the count, which does not show it, reads the
            // documents' index alone.
            ListQuery query;
            query.inner = "SELECT a.id, a.djdate, a.djbh, a.kmdm, a.ytdx, a.jsrdm, a.a1, "
                          "(SELECT min(b.khdm) FROM t05a13 b WHERE b.djbh = a.djbh" +
                          lines.andClause() +
                          ") AS khdm, (SELECT c.a3 FROM t01a08 c WHERE c.kmdm = a.kmdm) AS kmmc, '' AS jsrmc, "
                          "'' AS ytdxmc FROM t05a12 a" +
                          filters.where();
            query.params = lines.params();
            query.params.insert(query.params.end(), filters.params().begin(), filters.params().end());
            query.sortable = {"djdate", "djbh", "kmdm", "ytdx", "jsrdm", "a1", "khdm"};
            query.nameSort = {{"kmmc", "kmdm"}, {"jsrmc", "jsrdm"}};
            query.defaultSort = "djdate";
            query.sums = {{"je", "total(a1)"}};
            PagedResult result = RunPagedList(db(), query, page);
            if (result.rows.isEmpty()) return EmptySummedList(0, msg::kNoInfo);
            NameFiller().skip("kmmc").column("jsrmc", "jsrdm", {NameSource::Staff}).fill(result.rows);
            FillObjectNames(result.rows);
            return SummedPage(*this, result);
        });
    }

    // The document with its lines; the engine's run records stay, so a
    // periodic document comes back when its period is generated again.
    std::string Delete(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"}, .badInput = NoReply(), .failure = Reply(1, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            return DeleteByNumber(db(), request.S("djbh"), {"t05a12", "t05a13"});
        });
    }

    // "fb" "1" the handlers of the accrual rules, "2" their accounts, "3"
    // their accrual objects, with their names.
    std::string GetComboBoxData(const std::string& json) override {
        return RunOption(
            json, "fb",
            {{"1", PickList(*this, "SELECT DISTINCT jsrdm, '' AS jsrmc FROM t05a10 ORDER BY jsrdm",
                            [](DataSet& rows) {
                                NameFiller().column("jsrmc", "jsrdm", {NameSource::Staff}).fill(rows);
                            })},
             {"2", PickList(*this,
                            "SELECT a.kmdm, b.a3 AS kmmc FROM t05a10 a JOIN t01a08 b ON a.kmdm = b.kmdm "
                            "GROUP BY a.kmdm, b.a3 ORDER BY a.kmdm",
                            [](DataSet&) {})},
             {"3", PickList(*this, "SELECT DISTINCT ytdx, '' AS ytdxmc FROM t05a10 ORDER BY ytdx",
                            [](DataSet& rows) { FillObjectNames(rows); })}},
            {.failure = NoRecordsReply(2, kListFailed)});
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0505",
    .title = "预提单管理",
    .serves = {"GetList", "Delete", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp0505_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
