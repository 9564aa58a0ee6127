// The fund detail: the money in and out of the cash account and the bank
// accounts (or of one account and its sub-accounts) summed per day, month
// or year and document type, headed by the opening balance, with the
// balance after every row carried across pages; and the tree of money
// accounts for the page's account selector.
#include <memory>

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

Json Empty(int code, std::string_view message) {
    return ZeroReply(code, message, {"page", "rows", "total", "zjje", "jsje"});
}

class Tp051601_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Empty(2, msg::kBadInput), .failure = Empty(2, analysis::kSqlFailed)};
        return RunAction(json, frame, [&](const Json& request) -> Json {
            const ReportPeriod period = ReportPeriod::Read(request);
            if (period.form != ReportPeriod::All && period.form != ReportPeriod::Range)
                return Empty(0, msg::kNoInfo);
            const std::string flag = request.S("flag");
            // By month, by year, else by day (also without a flag).
            const std::string day = flag == "1"   ? "substr(a.djdate, 1, 7)"
                                    : flag == "2" ? "substr(a.djdate, 1, 4)"
                                                  : "a.djdate";
            const std::string kmdm = request.S("kmdm");
            WindowQuery query;
            // The cash account and the bank accounts below 1002; with an
            // account, that account and the accounts below it.
            std::string accounts = "bh = '1001' OR (bh LIKE '1002%' AND bh <> '1002')";
            SqlParams accountParams;
            if (!kmdm.empty()) {
                accounts = "(" + accounts + ") AND bh LIKE (SELECT s.bh FROM t01a08 s WHERE s.kmdm = ?) || '%'";
                accountParams.emplace_back(kmdm);
            }
            // The money in and out per day, document type and account, as
            // the stored totals of the money views hold it, summed per date
            // and document type (the type decides the name). Each stored
            // sum is added with the part it leaves out, so a row's sums are
            // those of its legs.
            query.inner = "SELECT strdate, djtypebh, CASE WHEN djtypebh = '' THEN '期初' ELSE (SELECT t.djname FROM "
                          "t01a24 t WHERE t.djtypebh = g.djtypebh) END AS djname, 0.0 AS qcs, "
                          "total(dec) AS js, total(inc) AS zj FROM (SELECT " + day +
                          " AS strdate, a.djtypebh, a.inc, a.dec FROM " +
                          MoneyDayRows(period, accounts, accountParams, query.params) +
                          " a) g GROUP BY strdate, djtypebh";
            const auto [page, rows] = ReadLoosePage(request);
            const std::int64_t offset = (page - 1) * rows, limit = rows;
            WindowPage result = ReadStoredTotals<analysis::StatementFailed>(db(), {LedgerTotals()}, [&] {
                // The opening row: what the accounts held before the period,
                // from the stored totals, when the views have any row there.
                double opening = 0;
                bool listed = false;
                for (const auto& [account, o] : MoneyOpenings(db(), period, accounts, accountParams)) {
                    opening += o.amount;
                    listed = listed || o.listed;
                }
                if (listed) {
                    query.inner += " UNION ALL SELECT '', '', '期初', ?, 0.0, 0.0";
                    query.params.emplace_back(opening);
                }
                // The opening row (its date empty) first, then by date and type.
                query.order = "strdate, djtypebh, djname";
                query.running = "qcs + zj - js";
                query.runningAs = "ye";
                query.sums = {{"zjje", "zj"}, {"jsje", "js"}};

                return ReadWindowPage(db(), query, offset, limit);
            });
            TextRows records({"xh", "strdate", "djtypebh", "qcs", "js", "zj", "ye", "djname"});
            if (result.total == 0) {
                // Nothing in range: the opening row alone, at 0.
                records.add({"", "", "", "", "", "", "0", kOpeningName});
                Json reply = Reply(0, " ");
                reply["Records"] = records.GridRows(*this);
                reply["page"] = 1;
                reply["rows"] = 1;
                reply["total"] = 1;
                reply["zjje"] = 0;
                reply["jsje"] = 0;
                return reply;
            }
            std::int64_t xh = 0;
            for (result.rows.first(); !result.rows.eof(); result.rows.next()) {
                DataSet& r = result.rows;
                records.add({std::to_string(++xh), r.field("strdate").asString(), r.field("djtypebh").asString(),
                             Amount(r.field("qcs").asFloat()), Amount(r.field("js").asFloat()),
                             Amount(r.field("zj").asFloat()), Amount(r.field("ye").asFloat()),
                             r.field("djname").asString()});
            }
            Json reply = Reply(0, " ");
            reply["Records"] = records.GridRows(*this);
            reply["Rows"] = rows;
            reply["page"] = page;
            reply["total"] = result.total;
            reply["zjje"] = result.sums["zjje"];
            reply["jsje"] = result.sums["jsje"];
            return reply;
        });
    }

    std::string GetComboBoxData(const std::string&) override {
        return RunAction(ActionFrame{.failure = NoRecordsReply(2, analysis::kSqlFailed)}, [&]() -> Json {
            return AccountSelector(db(), "bh LIKE '1001%' OR bh LIKE '1002%'");
        });
    }
};

const reports::ReportRegistration kRegistration("p051601", [] { return std::make_unique<Tp051601_db>(); });

}  // namespace
