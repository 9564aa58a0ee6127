/*
 * Keeps the table of report pages and turns an entry, joined with a data-access maker, into a
 * registered module. A registration looks its code up in the table, builds a spec from the entry
 * and passes on a callback that creates the module from that spec. The entry's ownTableConfig flag
 * picks the module class, and so who answers GetTableConfig.
 */
#include "base/kit/report_family.h"

#include <stdexcept>
#include <utility>

namespace orvo::reports {

namespace {

ReportMember Member(std::string code, std::string title, std::vector<std::string> serves = {"GetList"},
                    bool ownTableConfig = false, std::string description = {}) {
    ReportMember m;
    m.code = std::move(code);
    // Must run before title is moved from, since an empty description falls back to it: p0512 is
    // described by its title, while p051601 keeps "查看明细".
    m.description = description.empty() ? title : std::move(description);
    m.title = std::move(title);
    m.serves = std::move(serves);
    m.ownTableConfig = ownTableConfig;
    return m;
}

// A detailed profit analysis: the grid comes from the chart of accounts.
ReportMember Detailed(std::string code, std::string title) {
    return Member(std::move(code), std::move(title), {"GetList"}, true);
}

// The module class of a member whose data-access class builds its own grid
// configuration: the page's argument goes to it unchanged.
class OwnConfigFacade : public TModuleFacade {
public:
    using TModuleFacade::TModuleFacade;
    std::string GetTableConfig(const std::string& aModelName) override {
        // Without a data-access object the reply is an empty string.
        return FDataCtrl ? FDataCtrl->GetTableConfig(aModelName) : std::string();
    }
};

}  // namespace

const std::vector<ReportMember>& Members() {
    // Built on the first call, so registrations made during static initialisation can already use
    // it; references into it stay valid because it is const.
    static const std::vector<ReportMember> members = {
        Member("p051401", "利润分析表-按客户-简洁模式"),
        Detailed("p051402", "利润分析表-按客户"),
        Member("p051403", "利润分析表-按药品-简洁模式"),
        Detailed("p051404", "利润分析表-按药品-详细模式"),
        Member("p051405", "利润分析表-按销售员-简洁"),
        Detailed("p051406", "利润分析表-按销售员-详细模式"),
        Member("p0513", "损益表-默认", {"GetList", "GetSingle"}),
        Member("p0511", "预提费用统计-按科目"),
        Member("p051101", "预提费用统计-按经手人"),
        Member("p051102", "预提费用统计-往来明细"),
        Member("p0512", "资产负债表"),
        Member("p0516", "资金报表"),
        Member("p051601", "资金报表", {"GetList", "GetComboBoxData"}, false, "查看明细"),
        Member("p0517", "科目明细查询", {"GetList", "GetComboBoxData"}),
        Member("p051504", "明细", {"GetList", "DoOthers"}, false, "费用统计报表"),
    };
    return members;
}

// Matches the whole code exactly; an unknown one throws, which during static initialisation ends
// the program.
const ReportMember& MemberOf(std::string_view code) {
    for (const auto& m : Members())
        if (m.code == code) return m;
    throw std::out_of_range("no report package " + std::string(code));
}

ModuleFacadeSpec ReportSpec(const ReportMember& member, MakeDataAccess make) {
    return ModuleFacadeSpec{
        .className = "T" + member.code,
        .title = member.title,
        .description = member.description,
        .serves = member.serves,
        .makeDataAccess = std::move(make),
    };
}

std::unique_ptr<TORVO_Module_Custom> NewReportModule(const ModuleFacadeSpec& spec, bool ownTableConfig) {
    if (ownTableConfig) return std::make_unique<OwnConfigFacade>(spec);
    return std::make_unique<TModuleFacade>(spec);
}

// The callback captures this and reads spec_ when called, so the object must stay alive and in
// place as long as a module may be created. Members initialise in declaration order, so spec_ must
// be declared ahead of registration_.
ReportRegistration::ReportRegistration(std::string_view code, MakeDataAccess make)
    : spec_(ReportSpec(MemberOf(code), std::move(make))),
      ownTableConfig_(MemberOf(code).ownTableConfig),
      registration_(spec_, {}, [this] { return NewReportModule(spec_, ownTableConfig_); }) {}

}  // namespace orvo::reports
