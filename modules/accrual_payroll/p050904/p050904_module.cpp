// The commission openings: the commissions each commission rule owed staff
// when the book started, one row of t05a29 per rule. They are owed as
// wages, so every save rewrites the opening of wages payable (2004), which
// holds them together with the salary opening entries, and carries the
// change into total liabilities and, negated, equity and paid-in capital.
#include "base/book/wages_payable.h"
#include "base/module/module.h"
#include "core/package_exports.h"
#include "modules/accrual_payroll/accruals/accrual_common.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::accruals;

// The openings of every commission rule, on whatever account, and the
// salary openings beside them.
void Recalculate(TORVO_BaseDataModule& db) {
    const double owed =
        QueryNumber(db, wages::kCommissionOpeningsTotalSql) + QueryNumber(db, wages::kSalaryOpeningsTotalSql);
    MoveLiabilityOpening(db, wages::kPayableKmdm, owed);
}

const RuleOpenings& Openings() {
    static const RuleOpenings kind{
        .rules = "t05a19",
        .openings = "t05a29",
        .listSql = "SELECT a.gzguid, a.kmdm, '工资提成' AS kmmc, a.ytdx, '' AS ytdxmc, a.jsrdm, '' AS jsrmc, "
                   "ifnull(b.a1, 0) AS je, a.zt AS flag "
                   "FROM t05a19 a LEFT JOIN t05a29 b ON a.gzguid = b.gzguid ORDER BY a.id",
        .recalculate = Recalculate,
    };
    return kind;
}

class Tp050904_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override { return ListRuleOpenings(*this, Openings(), json); }
    std::string Add(const std::string& json) override { return ReplaceRuleOpenings(*this, Openings(), json); }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050904",
    .title = "工资提成设置管理",
    .description = "工资提成期初",
    .serves = {"GetList", "Add"},
    .makeDataAccess = [] { return std::make_unique<Tp050904_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
