// The balance sheet: every account's balance up to and including an end
// date, in three sections (assets, liabilities, equity), each a flat list
// of tree rows. Each section reads its balance views in a fixed order, one
// statement per view; an account with sub-accounts in the same view shows
// the sum of those sub-accounts.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/document.h"
#include "base/kit/report_family.h"
#include "core/package_exports.h"
#include "modules/reports/common/statement_rows.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using statementrows::TreeRow;

struct Section {
    const char* key;
    std::vector<const char*> views;
    bool equity;
};

const std::vector<Section>& Sections() {
    static const std::vector<Section> sections = {
        {"RecordsZC",
         {"Cash_Zcfz", "BankStore_Zcfz", "Depot_Zcfz", "Yszk_Zcfz", "Gdzc_Zcfz", "Zyjk_Zcfz", "CustomerZC_Zcfz"},
         false},
        {"RecordsFZ", {"Yfzk_Zcfz", "Yfytk_Zcfz", "Yjsj_Zcfz", "Yfgz_Zcfz", "CustomerFZ_Zcfz"}, false},
        {"RecordsJZC", {"Sszb_Zcfz", "Wfplr_Zcfz"}, true},
    };
    return sections;
}

constexpr char kNoDate[] = "1900-01-01";

// One account of a view up to the end date.
struct AccountRow {
    std::string bh, parent, name;
    long long level;
    bool leaf;
    double je;
};

std::vector<AccountRow> ViewAccounts(TORVO_BaseDataModule& db, const char* view, bool equity,
                                     const std::string& end) {
    // Without an end date no amount counts; the accounts dated on or before
    // it (the openings) are listed all the same.
    const std::string amount = end == kNoDate ? "0.0"
                               : equity       ? "SUM(je)"
                                              : "SUM(qcje) + SUM(zjje) - SUM(jsje)";
    // The view is summed per account first, then named from the chart (an
    // account key is unique there, so this is the grouping by the account's
    // columns).
    const std::string sql = "SELECT kjkm.bh AS bh, kjkm.parent AS parent, kjkm.a3 AS kmmc, kjkm.level AS level, "
                            "kjkm.isLeaf AS isleaf, info.je AS je FROM (SELECT kmdm, " +
                            amount + " AS je FROM " + view +
                            " WHERE djdate <= ? GROUP BY kmdm) info JOIN t01a08 kjkm ON info.kmdm = kjkm.kmdm "
                            "ORDER BY kjkm.bh";
    DataSet rows;
    analysis::Query(db, rows, sql, {end});
    std::vector<AccountRow> out;
    for (rows.first(); !rows.eof(); rows.next())
        out.push_back({rows.field("bh").asString(), rows.field("parent").asString(), rows.field("kmmc").asString(),
                       rows.field("level").asInteger(), rows.field("isleaf").asInteger() == 0,
                       rows.field("je").asFloat()});
    return out;
}

// The roll-up of one view's accounts: from the deepest level up, a leaf
// adds its own amount to its parent, an account with sub-accounts adds the
// sum it received (nothing when none of its sub-accounts is in the view).
// Accounts at level 0 add nothing.
std::map<std::string, double> RollUp(const std::vector<AccountRow>& rows) {
    std::map<std::string, double> sums;
    long long deepest = 0;
    for (const auto& r : rows) deepest = std::max(deepest, r.level);
    for (long long level = deepest; level >= 1; --level) {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (it->level != level) continue;
            if (it->leaf) {
                sums[it->parent] += it->je;
            } else if (const auto own = sums.find(it->bh); own != sums.end()) {
                const double v = own->second;
                sums[it->parent] += v;
            }
        }
    }
    return sums;
}

void AddRows(const std::vector<AccountRow>& rows, std::vector<TreeRow>& out) {
    const auto sums = RollUp(rows);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto sum = sums.find(it->bh);
        out.push_back({it->bh, it->parent.size() == 1 ? "0" : it->parent, it->leaf ? "true" : "false",
                       std::to_string(it->level == 0 ? 0 : it->level - 1), it->name,
                       statementrows::Number(sum != sums.end() ? sum->second : it->je)});
    }
}

class Tp0512_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Reply(2, msg::kBadInput), .failure = Reply(2, analysis::kSqlFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            std::string end = kNoDate;
            if (const std::string edate = request.S("edate"); !edate.empty()) {
                const auto date = DocumentDate(edate);
                if (!date) throw BadRequest("edate is no date: " + edate);
                end = *date;
            }
            // The generated accrual and commission documents are brought up
            // to date before any balance is read.
            ExeAllYTGZ("1", &db());
            ExeAllYTGZ("2", &db());
            Json reply = Reply(0, msg::kGot);
            for (const auto& section : Sections()) {
                std::vector<TreeRow> rows;
                for (const char* view : section.views) AddRows(ViewAccounts(db(), view, section.equity, end), rows);
                if (rows.empty())
                    reply[section.key] = "{}";
                else
                    reply[section.key] = statementrows::ToJson(std::move(rows));
            }
            return reply;
        });
    }
};

const reports::ReportRegistration kRegistration("p0512", [] { return std::make_unique<Tp0512_db>(); });

}  // namespace
