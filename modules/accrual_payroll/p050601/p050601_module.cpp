// The accrual rule form: one accrual rule with its rate tiers is added or
// changed here, the page asks whether a rule is in use, and the accounts a
// rule may accrue to are offered. A rule saved enabled has its accrual
// documents generated again at once.
#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "common/jsonhelper.h"
#include "core/package_exports.h"
#include "modules/accrual_payroll/rules/rule_kinds.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp050601_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override { return rules::AddRule(*this, rules::AccrualRules(), json); }
    std::string Edit(const std::string& json) override { return rules::EditRule(*this, rules::AccrualRules(), json); }
    std::string GetSingle(const std::string& json) override {
        return rules::RuleInUse(*this, rules::AccrualRules(), json);
    }

    // The enabled accounts below the accrued expenses "3003" (names stored
    // plain), in the chart's order.
    std::string GetTreeList(const std::string&) override {
        return RunAction({.failure = NoRecordsReply(2, "SQL语句执行失败！")}, [&] {
            DataSet accounts;
            if (db().ExeSQL(accounts,
                            "SELECT kmdm AS dm, a3 AS mc, bh, a4 AS jp, '' AS jc FROM t01a08 "
                            "WHERE zt <> 0 AND bh <> '3003' AND bh LIKE '3003%' ORDER BY id") < 0)
                throw std::runtime_error("accounts not read");
            if (accounts.isEmpty()) return EmptyListReply();
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = EncodeDataSetToJson(accounts);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050601",
    .title = "预提规则设置管理-规则维护",
    .serves = {"Add", "Edit", "GetSingle", "GetTreeList"},
    .makeDataAccess = [] { return std::make_unique<Tp050601_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
