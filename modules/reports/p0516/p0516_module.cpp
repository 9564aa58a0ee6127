// The fund report: per money account (the cash account and the bank
// accounts) its opening balance, the money in and out within a period and
// its closing balance; an account with sub-accounts among the rows shows
// their sums.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "base/book/month_totals.h"
#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/report_family.h"
#include "core/package_exports.h"
#include "modules/reports/common/fund_reports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::fundreports;

constexpr char kCashAccount[] = "95d1fe1b-bf54-4fcf-8e2c-b86f2042645e";

struct AccountRow {
    std::string kmdm, bh, parent, kmmc, isLeaf;
    std::int64_t level;
    double qc, zj, js;
};

struct Sums {
    double qc = 0, zj = 0, js = 0;
};

class Tp0516_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = NoRecordsReply(2, analysis::kSqlFailed)};
        return RunAction(json, frame, [&](const Json& request) -> Json {
            const ReportPeriod period = ReportPeriod::Read(request);
            if (period.form != ReportPeriod::All && period.form != ReportPeriod::Range)
                return NoRecordsReply(0, msg::kNoInfo);
            // The money in and out of the period per account from the stored
            // day totals of the money legs (split by sign as the money views
            // split them), each sum added with the part it leaves out, so an
            // account's sums are those of its legs; only the cash account and
            // the bank subtree are kept.
            const std::string money = "bh LIKE '1001%' OR bh LIKE '1002%'";
            DataSet found;
            const int listed = ReadStoredTotals<analysis::StatementFailed>(db(), {LedgerTotals()}, [&] {
                SqlParams params;
                std::string sql = "SELECT u.kmdm, total(u.qcje) AS qcs, total(u.zjje) AS zjfse, "
                                  "total(u.jsje) AS jsfse, b.parent, b.a3 AS kmmc, b.level, "
                                  "CASE WHEN ifnull(b.isLeaf, 0) = 0 THEN 'true' ELSE 'false' END AS isLeaf, "
                                  "b.bh FROM (";
                sql += "SELECT a.kmdm, 0.0 AS qcje, a.inc AS zjje, a.dec AS jsje FROM " +
                       MoneyDayRows(period, money, {}, params) + " a";
                // The openings from the stored totals, of the accounts the
                // views have rows of before the period.
                for (const auto& [kmdm, o] : MoneyOpenings(db(), period, money, {})) {
                    if (!o.listed) continue;
                    sql += " UNION ALL SELECT ?, ?, 0.0, 0.0";
                    params.emplace_back(kmdm);
                    params.emplace_back(o.amount);
                }
                sql += ") u LEFT JOIN t01a08 b ON b.kmdm = u.kmdm WHERE u.kmdm = ? OR b.bh LIKE '1002%' "
                       "GROUP BY u.kmdm ORDER BY b.bh, u.kmdm";
                params.emplace_back(std::string(kCashAccount));
                return analysis::Query(db(), found, sql, params);
            });
            if (listed == 0) return NoRecordsReply(0, msg::kNoInfo);

            std::vector<AccountRow> rows;
            for (found.first(); !found.eof(); found.next())
                rows.push_back({found.field("kmdm").asString(), found.field("bh").asString(),
                                found.field("parent").asString(), found.field("kmmc").asString(),
                                found.field("isLeaf").asString(), found.field("level").asInteger(),
                                found.field("qcs").asFloat(), found.field("zjfse").asFloat(),
                                found.field("jsfse").asFloat()});
            // The roll-up: from the deepest level up, a leaf adds its sums
            // to its parent, an account with sub-accounts the sums it got.
            std::map<std::string, Sums> rolled;
            std::int64_t deepest = 0;
            for (const auto& r : rows) deepest = std::max(deepest, r.level);
            for (std::int64_t level = deepest; level >= 1; --level) {
                for (const auto& r : rows) {
                    if (r.level != level) continue;
                    if (r.isLeaf == "true") {
                        Sums& p = rolled[r.parent];
                        p.qc += r.qc;
                        p.zj += r.zj;
                        p.js += r.js;
                    } else if (const auto own = rolled.find(r.bh); own != rolled.end()) {
                        const Sums s = own->second;
                        Sums& p = rolled[r.parent];
                        p.qc += s.qc;
                        p.zj += s.zj;
                        p.js += s.js;
                    }
                }
            }
            TextRows records({"kmdm", "qcs", "zjfse", "jsfse", "qcye", "parent", "kmmc", "level", "isLeaf", "bh"});
            for (const auto& r : rows) {
                const auto own = rolled.find(r.bh);
                const Sums s = own != rolled.end() ? own->second : Sums{r.qc, r.zj, r.js};
                records.add({r.kmdm, Amount(s.qc), Amount(s.zj), Amount(s.js), Amount(s.qc + s.zj - s.js), r.parent,
                             r.kmmc, std::to_string(r.level), r.isLeaf, r.bh});
            }
            Json reply = Reply(0, " ");
            reply["Records"] = records.GridRows(*this);
            return reply;
        });
    }
};

const reports::ReportRegistration kRegistration("p0516", [] { return std::make_unique<Tp0516_db>(); });

}  // namespace
