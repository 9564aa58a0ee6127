// The commission rule form: one commission rule with its rate tiers is
// added or changed here, and the page asks whether a rule is in use. A rule
// saved enabled has its commission documents generated again at once.
#include "base/module/module.h"
#include "core/package_exports.h"
#include "modules/accrual_payroll/rules/rule_kinds.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp050901_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override { return rules::AddRule(*this, rules::CommissionRules(), json); }
    std::string Edit(const std::string& json) override {
        return rules::EditRule(*this, rules::CommissionRules(), json);
    }
    std::string GetSingle(const std::string& json) override {
        return rules::RuleInUse(*this, rules::CommissionRules(), json);
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050901",
    .title = "工资提成设置",
    .serves = {"Add", "Edit", "GetSingle"},
    .makeDataAccess = [] { return std::make_unique<Tp050901_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
