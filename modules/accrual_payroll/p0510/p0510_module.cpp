// The commission list: every commission entry of a period a page at a time
// (the commission documents the rule engine generates, type "1103", and the
// commission adjustments entered by hand, type "1104", both from the view
// TCGL) with the net commission of the whole selection, narrowed by staff
// member or department; the delete of one entry; and the staff and
// department pick lists. Before listing, the engine generates every
// commission period that has fallen due.
#include <stdexcept>

#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "core/package_exports.h"
#include "modules/accrual_payroll/accruals/accrual_common.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";
constexpr char kOtherDepartment[] = "其他部门";
// The number prefix of commission adjustments (type "1104").
constexpr char kAdjustmentPrefix[] = "TCTZD";

// The staff and department names of a page; an entry of a staff member
// without a department belongs to "其他部门".
void FillListNames(DataSet& rows) {
    NameFiller().column("jsrmc", "jsrdm", {NameSource::Staff}).skip("bmmc").fill(rows);
    const NameDicPtr departments = NameDictionary(NameSource::Departments);
    for (rows.first(); !rows.eof(); rows.next()) {
        const std::string bmdm = rows.field("bmdm").asString();
        const bool none = bmdm.empty() || bmdm == "-1";
        rows.edit();
        rows.field("bmdm").setString(none ? "-1" : bmdm);
        rows.field("bmmc").setString(none ? kOtherDepartment : NameOf(*departments, bmdm));
        rows.post();
    }
    rows.first();
}

class Tp0510_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = accruals::EmptySummedList(2, msg::kBadInput),
                                .failure = accruals::EmptySummedList(2, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            ExeAllYTGZ("2", &db());
            const PageRequest page = PageRequest::Read(request, "Rows");
            if (request.S("sdate").empty() || request.S("edate").empty())
                return accruals::EmptySummedList(0, msg::kNoInfo);
            const std::string sdate = RequiredCalendarDate(request, "sdate");
            const std::string edate = RequiredCalendarDate(request, "edate");
            // The entries of TCGL of [from, to], its two kinds read apart: a
            // page by date merges them along their tables' date indexes.
            const std::string jsrdm = request.S("jsrdm"), bmdm = request.S("bmdm");
            const auto arms = [&](const std::string& from, const std::string& to) {
                Filters filters;
                filters.dateRange("a.djdate", from, to);
                filters.equals("a.jsrdm", jsrdm);
                filters.equals("a.bmdm", bmdm);
                std::vector<ListQuery::Arm> kinds;
                for (const char* kind : {"CommissionAdjustmentRows", "CommissionDocumentRows"})
                    kinds.push_back({std::string("SELECT a.*, '' AS bmmc, '' AS jsrmc FROM ") + kind + " a" +
                                         filters.where(),
                                     filters.params()});
                return kinds;
            };
            ListQuery query;
            query.arms = arms(sdate, edate);
            query.sortable = {"id", "djbh", "djtypebh", "djdate", "jsrdm", "bmdm", "lx", "a1"};
            query.nameSort = {{"bmmc", "bmdm"}, {"jsrmc", "jsrdm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "djbh";
            query.sums = {{"je", "total(CASE WHEN lx = '0' THEN a1 ELSE 0 - a1 END)"}};
            query.rowKey = "djbh";  // a document number names one entry
            // Without a staff or department filter the entries are counted
            // and summed from their stored days, and a page by date starts
            // reading at its first day.
            if (jsrdm.empty() && bmdm.empty())
                query.dayCounts = ListQuery::DayCounts{
                    .column = "djdate",
                    .select = "SELECT day, n AS total, je, je_low FROM commission_day_totals "
                              "WHERE day >= ? AND day <= ?",
                    .params = {sdate, edate},
                    .sums = {"je"},
                    .armsFromDay = [&](const std::string& day, bool descending) {
                        return descending ? arms(sdate, day) : arms(day, edate);
                    }};
            PagedResult result = RunPagedList(db(), query, page);
            if (result.rows.isEmpty()) return accruals::EmptySummedList(0, msg::kNoInfo);
            FillListNames(result.rows);
            return accruals::SummedPage(*this, result);
        });
    }

    // A number of an adjustment deletes that adjustment; any other deletes
    // the generated commission document with its lines. A number that names
    // nothing deletes nothing and is answered the same.
    std::string Delete(const std::string& json) override {
        const ActionFrame frame{
            .required = {"djbh"}, .badInput = Reply(1, msg::kBadInput), .failure = Reply(1, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string djbh = request.S("djbh");
            if (SameText(djbh.substr(0, 5), kAdjustmentPrefix))
                return accruals::DeleteByNumber(db(), djbh, {"t05a28"});
            return accruals::DeleteByNumber(db(), djbh, {"t05a21", "t05a22"});
        });
    }

    // "fb" "1" every staff member with department, "2" every department.
    std::string GetComboBoxData(const std::string& json) override {
        return RunOption(json, "fb",
                         {{"1", accruals::PickList(*this, "SELECT zydm, bmdm, '' AS zymc FROM t01a06 ORDER BY id",
                                                   [](DataSet& rows) { NameFiller().fill(rows); })},
                          {"2", accruals::PickList(*this, "SELECT bmdm, '' AS bmmc FROM t01a05 ORDER BY id",
                                                   [](DataSet& rows) { NameFiller().fill(rows); })}},
                         {.failure = NoRecordsReply(2, kListFailed)});
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0510",
    .title = "提成管理",
    .serves = {"GetList", "Delete", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp0510_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
