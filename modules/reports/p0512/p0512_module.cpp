// The balance sheet: every account's balance up to and including an end
// date, in three sections (assets, liabilities, equity), each a flat list
// of tree rows. Each section reads its balance views in a fixed order; one
// statement sums every view's legs at once, whole months from the stored
// monthly totals of the balance legs and the open month's days from the
// legs; an account with sub-accounts in the same view shows the sum of those
// sub-accounts.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/book/month_totals.h"
#include "base/book/rule_engine.h"
#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/document.h"
#include "base/kit/report_family.h"
#include "common/exact_sum.h"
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

// Every balance account's legs up to the end date, summed once for the whole
// sheet: whole months from the stored totals, the days of the open month
// from the legs, read in one pass; each summed group says which views its
// legs belong to. The views then take their accounts from these sums.
class SheetSums {
public:
    SheetSums(TORVO_BaseDataModule& db, const std::string& end) {
        std::vector<const BalanceView*> views;
        for (const auto& section : Sections())
            for (const auto& view : section.views) views.push_back(&view);
        SqlParams params;
        const std::string source = GlBsUpTo(end, "", params);
        std::string flags;
        for (std::size_t i = 0; i < views.size(); ++i)
            flags += ", max(" + std::string(views[i]->accounts) + ") AS v" + std::to_string(i);
        // Grouped by the legs' account code and chart code, so that a view's
        // condition on the chart code sees each leg's own; an account key is
        // unique in the chart, so the join names each group once.
        const std::string sql =
            "SELECT kjkm.kmdm AS kmdm, kjkm.bh AS bh, kjkm.parent AS parent, kjkm.a3 AS kmmc, kjkm.level AS level, "
            "kjkm.isLeaf AS isleaf, info.* FROM (SELECT kmdm AS leg_kmdm, SUM(qc) AS qc, SUM(dr) AS dr, "
            "SUM(cr) AS cr" + flags + " FROM " + source +
            " GROUP BY kmdm, bh) info JOIN t01a08 kjkm ON info.leg_kmdm = kjkm.kmdm ORDER BY kjkm.bh, kjkm.kmdm";
        DataSet rows;
        analysis::QueryStored(db, rows, {LedgerTotals()}, sql, params);
        for (rows.first(); !rows.eof(); rows.next()) {
            Group g{rows.field("kmdm").asString(),
                    {rows.field("bh").asString(), rows.field("parent").asString(), rows.field("kmmc").asString(),
                     rows.field("level").asInteger(), rows.field("isleaf").asInteger() == 0, 0.0},
                    rows.field("qc").asFloat(), rows.field("dr").asFloat(), rows.field("cr").asFloat(), {}};
            for (std::size_t i = 0; i < views.size(); ++i)
                if (rows.field("v" + std::to_string(i)).asInteger() != 0) g.views.push_back(views[i]);
            groups_.push_back(std::move(g));
        }
        noAmount_ = end == kNoDate;
    }

    // The accounts of a view in chart order, each with its balance.
    std::vector<AccountRow> accounts(const BalanceView& view) const {
        std::vector<AccountRow> out;
        for (std::size_t i = 0; i < groups_.size();) {
            // The groups of one account sit next to each other.
            std::size_t end = i;
            while (end < groups_.size() && groups_[end].kmdm == groups_[i].kmdm) ++end;
            ExactSum qc, dr, cr;
            const Group* only = nullptr;
            int parts = 0;
            for (std::size_t j = i; j < end; ++j) {
                const auto& in = groups_[j].views;
                if (std::find(in.begin(), in.end(), &view) == in.end()) continue;
                qc.add(groups_[j].qc);
                dr.add(groups_[j].dr);
                cr.add(groups_[j].cr);
                only = &groups_[j];
                ++parts;
            }
            if (parts > 0) {
                AccountRow row = groups_[i].account;
                // One group: its sums combined as the view's own statement
                // combines them, to the last digit.
                const double q = parts == 1 ? only->qc : qc.value(), d = parts == 1 ? only->dr : dr.value(),
                             c = parts == 1 ? only->cr : cr.value();
                row.je = noAmount_ ? 0.0 : view.creditSide ? q + c - d : q + d - c;
                out.push_back(std::move(row));
            }
            i = end;
        }
        return out;
    }

private:
    struct Group {
        std::string kmdm;
        AccountRow account;
        double qc, dr, cr;
        std::vector<const BalanceView*> views;
    };
    std::vector<Group> groups_;
    bool noAmount_ = false;
};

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
            // to date before any balance is read, those dated after the
            // balance's day left to the background.
            ExeAllYTGZBothKindsUpTo(db(), end == kNoDate ? std::string() : end);
            Json reply = Reply(0, msg::kGot);
            const SheetSums sums(db(), end);
            for (const auto& section : Sections()) {
                std::vector<TreeRow> rows;
                for (const auto& view : section.views) AddRows(sums.accounts(view), rows);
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
