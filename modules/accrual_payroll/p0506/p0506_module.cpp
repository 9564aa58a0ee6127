// The accrual rule list: the accrual rules a page at a time with the names
// of their account, handler and accrual object; a rule is switched on or
// off here (switched on, its accrual documents are generated again) and
// deleted with its tiers and generated documents unless a payment or a
// balance transfer names it.
#include "base/module/module.h"
#include "core/package_exports.h"
#include "modules/accrual_payroll/rules/rule_kinds.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp0506_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return rules::ListRules(*this, rules::AccrualRules(), json);
    }
    std::string Edit(const std::string& json) override { return rules::SwitchRule(*this, rules::AccrualRules(), json); }
    std::string Delete(const std::string& json) override {
        return rules::DeleteRule(*this, rules::AccrualRules(), json);
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0506",
    .title = "预提规则设置管理",
    .serves = {"GetList", "Edit", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0506_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
