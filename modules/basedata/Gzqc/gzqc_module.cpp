// The salary opening entries: the wages owed to each staff member when the
// book was started, one row of t01a34 per entry (staff member and amount).
//
// Every save sets the opening balance of the account the page names (wages
// payable) to the total of all entries; the change enters the liabilities
// and lowers the equity. Entries have no number, no tax and nothing settles
// them; the employees module keeps a staff member with an entry.
//
// Wages payable also holds the commissions owed at the start (the commission
// openings module keeps them): a save naming it writes both together, so
// neither module's save drops the other's share.
#include <stdexcept>

#include "base/book/wages_payable.h"
#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/kit/openingbalance.h"
#include "base/module/module.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";

const OpeningEntryRules& Rules() {
    static const OpeningEntryRules rules{
        .table = "t01a34",
        .columns = {{"zydm", "zydm"}, {"a1", "a1"}},
        .required = {"zydm", "a1"},
        .djtypebh = "",
        .dateColumn = "",
        .amount = "ifnull(a1, 0)",
        .taxed = false,
        .settledIn = "",
        .settledColumn = "",
        // liabilities, equity, paid-in capital
        .moves = {{"2", 1, 0}, {"5", -1, 0}, {"5001", -1, 0}},
        .sharedWith = {{wages::kPayableKmdm, wages::kCommissionOpeningsTotalSql}},
    };
    return rules;
}

// Every entry with its staff member's department; the names of both are
// filled from the cache. cz is the page's action column (one ideographic
// space). An entry whose staff member is gone is not shown.
constexpr char kListSql[] =
    "SELECT a.id, a.jldm, a.zydm, '' AS zymc, a.a1, b.bmdm, '' AS bmmc, '\u3000' AS cz "
    "FROM t01a34 a JOIN t01a06 b ON a.zydm = b.zydm ORDER BY a.id";

class TGzqc_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override { return entries_.Add(json); }
    std::string Edit(const std::string& json) override { return entries_.Edit(json); }
    std::string Delete(const std::string& json) override { return entries_.Delete(json); }

    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, kListFailed)}, [&](const Json&) {
            DataSet rows;
            const int n = db().ExeSQL(rows, kListSql);
            if (n < 0) throw std::runtime_error("the salary openings cannot be read");
            if (n == 0) return EmptyListReply();
            FillNames(rows);
            Json reply = Reply(0, msg::kGot);
            reply["total"] = static_cast<std::int64_t>(rows.recordCount());
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

    bool UpdateKMQC(const std::string& kmdm, const std::string& je) { return entries_.UpdateKMQC(kmdm, je); }

private:
    OpeningEntries entries_{*this, Rules()};
};

const ModuleFacadeSpec kSpec{
    .className = "TGzqc",
    .title = "工资期初",
    .modelName = "TGzqc",
    .serves = {"Add", "Edit", "Delete", "GetList"},
    .makeDataAccess = [] { return std::make_unique<TGzqc_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
