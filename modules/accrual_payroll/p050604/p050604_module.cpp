// The accrual opening balances: what each accrual rule owed when the book
// started, one row of t05a16 per rule. Every save rewrites the chart's
// opening balances that depend on them: the payable sub-account below
// accrual payables (2003) of every rule account takes the openings of the
// rules on that account, accrual payables their total, and the change moves
// total liabilities and, negated, equity and paid-in capital, so the opening
// balance sheet stays balanced.
#include <stdexcept>

#include "base/book/payable_account.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "core/package_exports.h"
#include "modules/accrual_payroll/accruals/accrual_common.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::accruals;

constexpr char kAccrualPayables[] = "907a952f-64de-4951-b87f-c4f003914024";  // 2003
// Our own wording: an edit changes stored openings, it adds none.
constexpr char kNoOpeningToEdit[] = "该预提规则还没有期初，请先保存期初再修改！";

// Every accrual rule account gets its payable sub-account (made once), each
// payable sub-account the openings of the rules on its account (0 when they
// have none, or no rule uses the account any more), and accrual payables the
// total of the openings of existing rules, which is then what its
// sub-accounts hold.
void Recalculate(TORVO_BaseDataModule& db) {
    DataSet accounts;
    if (db.ExeSQL(accounts, "SELECT DISTINCT kmdm FROM t05a10 WHERE ifnull(kmdm, '') <> ''") < 0)
        throw std::runtime_error("the rule accounts cannot be read");
    for (accounts.first(); !accounts.eof(); accounts.next())
        if (!UpDateKjkmTable(accounts.field("kmdm").asString(), &db))
            throw std::runtime_error("no payable sub-account for a rule account");
    // An opening whose rule names an account outside the chart has no
    // sub-account to be shown in.
    if (QueryNumber(db,
                    "SELECT count(*) FROM t05a16 o JOIN t05a10 r ON r.gzguid = o.gzguid "
                    "WHERE ifnull(o.a1, 0) <> 0 AND NOT EXISTS "
                    "(SELECT 1 FROM t01a08 k WHERE k.parent = '2003' AND k.glkm = r.kmdm)") > 0)
        throw std::runtime_error("an opening on an account outside the chart");
    if (!db.ExeSQL("UPDATE t01a08 SET a16 = (SELECT total(o.a1) FROM t05a10 r JOIN t05a16 o ON o.gzguid = r.gzguid "
                   "WHERE r.kmdm = t01a08.glkm) WHERE parent = '2003' AND ifnull(glkm, '') <> ''"))
        throw std::runtime_error("the payable sub-accounts cannot be written");
    const double total =
        QueryNumber(db, "SELECT total(o.a1) FROM t05a16 o JOIN t05a10 r ON r.gzguid = o.gzguid");
    MoveLiabilityOpening(db, kAccrualPayables, total);
}

const RuleOpenings& Openings() {
    static const RuleOpenings kind{
        .rules = "t05a10",
        .openings = "t05a16",
        .listSql = "SELECT a.gzguid, a.kmdm, c.a3 AS kmmc, a.ytdx, '' AS ytdxmc, a.jsrdm, '' AS jsrmc, "
                   "ifnull(b.a1, 0) AS je, a.zt AS flag "
                   "FROM t05a10 a LEFT JOIN t05a16 b ON a.gzguid = b.gzguid LEFT JOIN t01a08 c ON a.kmdm = c.kmdm "
                   "ORDER BY a.id",
        .recalculate = Recalculate,
    };
    return kind;
}

class Tp050604_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override { return ListRuleOpenings(*this, Openings(), json); }
    std::string Add(const std::string& json) override { return ReplaceRuleOpenings(*this, Openings(), json); }

    // Changes the amounts of stored openings. An edit adds no opening: an
    // element with amount 0 for a rule without one changes nothing for it
    // (a page sends every listed rule back); any other amount for such a
    // rule is refused, and so is an element naming no rule.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::vector<Json>* elements = LinesOf(request);
            if (!elements || elements->empty()) throw MalformedRequest("an edit without openings");
            SaveTransaction tx(db());
            for (const Json& element : *elements) {
                if (!element.isObject()) throw BadRequest("an opening that is no object");
                const double je = OpeningAmount(element);
                const std::string gzguid = element.S("gzguid");
                tx.exec("UPDATE t05a16 SET a1 = ? WHERE gzguid = ?", {je, gzguid});
                if (db().RowsAffected() > 0) continue;
                if (QueryNumber(db(), "SELECT count(*) FROM t05a10 WHERE gzguid = ?", {gzguid}) == 0)
                    throw Refusal(1, msg::kNotFound);
                if (je != 0) throw Refusal(1, kNoOpeningToEdit);
            }
            Recalculate(db());
            if (!tx.Commit()) throw std::runtime_error("the openings did not commit");
            return Reply(0, msg::kSaved);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050604",
    .title = "预提期初维护单",
    .description = "预提规则设置管理",
    .serves = {"GetList", "Add", "Edit"},
    .makeDataAccess = [] { return std::make_unique<Tp050604_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
