// The balance sheet: every account's balance up to and including an end
// date, in three sections (assets, liabilities, equity), each a flat list
// of tree rows. Each section reads its balance views in a fixed order, one
// statement per view, whole months from the stored monthly totals of the
// balance legs; an account with sub-accounts in the same view shows the sum
// of those sub-accounts.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/book/month_totals.h"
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

// One balance view of the sheet: its accounts (a fixed condition on the
// chart code, as the view of that name in the book selects them) and
// whether its balance grows by credits (liabilities and equity) or by
// debits (assets).
struct BalanceView {
    const char* name;
    const char* accounts;
    bool creditSide;
};

struct Section {
    const char* key;
    std::vector<BalanceView> views;
};

const std::vector<Section>& Sections() {
    static const std::vector<Section> sections = {
        {"RecordsZC",
         {{"Cash_Zcfz", "bh LIKE '1001%'", false},
          {"BankStore_Zcfz", "bh LIKE '1002%'", false},
          {"Depot_Zcfz", "bh LIKE '1003%'", false},
          {"Yszk_Zcfz", "bh LIKE '1004%'", false},
          {"Gdzc_Zcfz", "bh LIKE '1006%'", false},
          {"Zyjk_Zcfz", "bh LIKE '1005%'", false},
          {"CustomerZC_Zcfz",
           "bh LIKE '1%' AND length(bh) >= 4 AND substr(bh, 1, 4) NOT IN ('1001', '1002', '1003', '1004', '1005', "
           "'1006')",
           false}}},
        {"RecordsFZ",
         {{"Yfzk_Zcfz", "bh LIKE '2001%'", true},
          {"Yfytk_Zcfz", "bh LIKE '2003%'", true},
          {"Yjsj_Zcfz", "bh LIKE '2002%'", true},
          {"Yfgz_Zcfz", "bh LIKE '2004%'", true},
          {"CustomerFZ_Zcfz",
           "bh LIKE '2%' AND length(bh) >= 4 AND substr(bh, 1, 4) NOT IN ('2001', '2002', '2003', '2004')", true}}},
        {"RecordsJZC",
         {{"Sszb_Zcfz", "bh LIKE '5%' AND length(bh) >= 4 AND substr(bh, 1, 4) <> '5002'", true},
          {"Wfplr_Zcfz", "bh LIKE '5002%'", true}}},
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

std::vector<AccountRow> ViewAccounts(TORVO_BaseDataModule& db, const BalanceView& view, const std::string& end) {
    // Without an end date no amount counts; the accounts dated on or before
    // it (the openings) are listed all the same.
    const std::string amount = end == kNoDate       ? "0.0"
                               : view.creditSide ? "SUM(qc) + SUM(cr) - SUM(dr)"
                                                 : "SUM(qc) + SUM(dr) - SUM(cr)";
    // The view's legs up to the end date (whole months from the stored
    // totals) summed per account, then named from the chart (an account key
    // is unique there, so this is the grouping by the account's columns).
    SqlParams params;
    const std::string source = GlBsUpTo(end, view.accounts, params);
    const std::string sql = "SELECT kjkm.bh AS bh, kjkm.parent AS parent, kjkm.a3 AS kmmc, kjkm.level AS level, "
                            "kjkm.isLeaf AS isleaf, info.je AS je FROM (SELECT kmdm, " +
                            amount + " AS je FROM " + source +
                            " GROUP BY kmdm) info JOIN t01a08 kjkm ON info.kmdm = kjkm.kmdm ORDER BY kjkm.bh";
    DataSet rows;
    analysis::Query(db, rows, sql, params);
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
            if (!RefreshMonthTotals(db())) throw analysis::StatementFailed();
            Json reply = Reply(0, msg::kGot);
            for (const auto& section : Sections()) {
                std::vector<TreeRow> rows;
                for (const auto& view : section.views) AddRows(ViewAccounts(db(), view, end), rows);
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
