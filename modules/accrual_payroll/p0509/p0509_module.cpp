// The commission rule list: the commission rules a page at a time with the
// names of their handler and object; a rule is switched on or off here
// (switched on, its commission documents are generated again) and deleted
// with its tiers and generated documents unless a commission opening names
// it.
#include "base/module/module.h"
#include "core/package_exports.h"
#include "modules/accrual_payroll/rules/rule_kinds.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp0509_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return rules::ListRules(*this, rules::CommissionRules(), json);
    }
    std::string Edit(const std::string& json) override {
        return rules::SwitchRule(*this, rules::CommissionRules(), json);
    }
    std::string Delete(const std::string& json) override {
        return rules::DeleteRule(*this, rules::CommissionRules(), json);
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0509",
    .title = "工资提成设置管理",
    .serves = {"GetList", "Edit", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0509_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
