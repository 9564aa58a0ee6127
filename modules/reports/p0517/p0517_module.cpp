// The subject detail ledger: the ledger of a balance-sheet account (and its
// sub-accounts) over a period, an opening row with the balance before it
// and one row per movement with the balance after it, carried across
// pages; and the tree of accounts for the page's account selector.
#include <map>
#include <memory>

#include "base/book/combo_tree.h"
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

// The view that serves an account: three preset accounts and the staff
// loans have their own, every other account (or none) the generic one.
// Each is a filter of gl_bs on its accounts (`accounts`, on bh) in which
// `raise` is the side that raises the balance (addje), the other side
// lowering it (jianshaoje); the stored totals are read with the same terms.
struct LedgerView {
    const char* name;
    const char* accounts;
    const char* raise;
    const char* lower;
};

LedgerView ViewOf(const std::string& kmdm, const std::string& bh) {
    if (kmdm == "1858d807-490f-4800-8e45-744a5df9306c") return {"SSZB", "bh LIKE '5001%'", "cr", "dr"};
    if (kmdm == "2bb72cfa-b47e-4491-bc31-27ce48ddfae6") return {"YJSJ", "bh LIKE '2002%'", "cr", "dr"};
    if (kmdm == "ab58848d-3bb9-4252-a1a8-241356f7240b") return {"GDZC", "bh LIKE '1006%'", "dr", "cr"};
    if (bh.size() >= 4 && bh.compare(0, 4, "1005") == 0) return {"ZYJK", "bh LIKE '1005%'", "dr", "cr"};
    return {"KMCXZDY", "substr(bh, 1, 1) IN ('1', '2', '5')", "CASE WHEN substr(bh, 1, 1) = '1' THEN dr ELSE cr END",
            "CASE WHEN substr(bh, 1, 1) = '1' THEN cr ELSE dr END"};
}

Json NoRows() {
    Json reply = NoRecordsReply(0, msg::kNoInfo);
    reply["total"] = 0;
    return reply;
}

class Tp0517_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Reply(2, msg::kBadInput),
                                .failure = NoRecordsReply(2, analysis::kSqlFailed)};
        return RunAction(json, frame, [&](const Json& request) -> Json {
            const auto period = analysis::ReadPeriod(request);
            if (!period || period->last < period->first) return NoRows();
            const std::string kmdm = request.S("kmdm");
            const LedgerView view = ViewOf(kmdm, request.S("bh"));
            // The account and every account whose code begins with its code.
            const std::string account =
                kmdm.empty() ? "" : " AND bh LIKE (SELECT s.bh FROM t01a08 s WHERE s.kmdm = ?) || '%'";
            const SqlParams accountParams = kmdm.empty() ? SqlParams{} : SqlParams{kmdm};
            const std::int64_t page = request.I("page"), rows = request.I("Rows");
            const std::string raise = std::string(view.raise), lower = std::string(view.lower);
            bool hasOpening = false;
            double start = 0;
            WindowPage moves = ReadStoredTotals<analysis::StatementFailed>(db(), {LedgerTotals()}, [&] {
                // The balance before the period, over every chosen account, from
                // the stored totals.
                SqlParams params;
                const std::string before = GlBsUpTo(DayBefore(period->first), std::string(view.accounts) + account,
                                                    accountParams, params);
                DataSet opening;
                analysis::Query(db(), opening,
                                "SELECT total(n) AS n, total(qc) + total(" + raise + ") - total(" + lower +
                                    ") AS yuje FROM " + before,
                                params);
                opening.first();
                hasOpening = opening.field("n").asInteger() > 0;
                start = opening.field("yuje").asFloat();

                // The movements; the tax ledger's view holds its account alone.
                const bool byAccount = !kmdm.empty() && std::string(view.name) != "YJSJ";
                WindowQuery query;
                query.inner = "SELECT * FROM " + std::string(view.name) + " WHERE djdate >= ? AND djdate <= ?";
                query.params = {period->first, period->last};
                if (byAccount) {
                    query.inner += account;
                    query.params.emplace_back(kmdm);
                }
                // Their count and sums per month, from the stored totals.
                SqlParams monthParams;
                const std::string months =
                    GlBsMonths(period->first, period->last, std::string(view.accounts) + (byAccount ? account : ""),
                               byAccount ? accountParams : SqlParams{}, monthParams);
                DataSet perMonth;
                analysis::Query(db(), perMonth,
                                "SELECT months, total(n) AS n, total(" + raise + ") AS raised, total(" + lower +
                                    ") AS lowered FROM " + months +
                                    " GROUP BY months HAVING total(n) > 0 ORDER BY months",
                                monthParams);
                std::vector<MonthPart> parts;
                for (perMonth.first(); !perMonth.eof(); perMonth.next()) {
                    const double raised = perMonth.field("raised").asFloat(),
                                 lowered = perMonth.field("lowered").asFloat();
                    parts.push_back({perMonth.field("months").asString(), perMonth.field("n").asInteger(),
                                     raised - lowered, {raised, lowered}});
                }
                // Two legs of one line on one account tie only when they show
                // the same amounts.
                query.order = "djdate, djbh, mxguid, kmdm, addje, jianshaoje";
                query.running = "ifnull(addje, 0) - ifnull(jianshaoje, 0)";
                query.runningAs = "yuje";
                query.start = start;
                query.sums = {{"addje", "ifnull(addje, 0)"}, {"jianshaoje", "ifnull(jianshaoje, 0)"}};
                // The ledger is the opening place followed by the movements:
                // page 1 holds the opening row and Rows - 1 movements.
                std::int64_t offset = 0, limit = 0;
                if (page == 1) {
                    limit = std::max<std::int64_t>(rows - 1, 0);
                } else if (page > 1 && rows > 0 && !__builtin_mul_overflow(page - 1, rows, &offset)) {
                    offset -= 1;
                    limit = rows;
                }
                return ReadMonthPage(db(), query, parts, period->first, period->last, offset, limit);
            });

            const bool openingRow = page == 1 && hasOpening;
            if (!openingRow && moves.rows.isEmpty()) return NoRows();
            // The page's fields: the opening statement's when it shows the
            // opening row, else the view's; only six of them are filled.
            std::vector<std::string> fields;
            if (openingRow) {
                fields = {"djdate", "kmdm", "qcje", "lxmc", "addje", "jianshaoje", "yuje", "ids"};
            } else {
                for (const auto& def : moves.rows.fieldDefs()) fields.push_back(def.name);
                fields.push_back("ids");
            }
            // A row of the page: the six filled fields, every other empty.
            TextRows records(fields);
            auto add = [&](std::map<std::string, std::string> filled) {
                std::vector<std::string> row;
                row.reserve(fields.size());
                for (const auto& f : fields) row.push_back(filled[f]);
                records.add(std::move(row));
            };
            if (openingRow)
                add({{"ids", "1"}, {"lxmc", kOpeningName}, {"addje", "0"}, {"jianshaoje", "0"}, {"yuje", Amount(start)}});
            std::int64_t ids = 1;
            for (moves.rows.first(); !moves.rows.eof(); moves.rows.next()) {
                DataSet& r = moves.rows;
                std::map<std::string, std::string> filled = {{"ids", std::to_string(++ids)},
                                                             {"djdate", r.field("djdate").asString()},
                                                             {"lxmc", r.field("lxmc").asString()},
                                                             {"yuje", Amount(r.field("yuje").asFloat())}};
                for (const char* amount : {"addje", "jianshaoje"})
                    filled[amount] = r.field(amount).isNull() ? std::string() : Amount(r.field(amount).asFloat());
                add(std::move(filled));
            }
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = records.GridRows(*this);
            reply["total"] = moves.total + 1;
            reply["addje"] = moves.sums["addje"];
            reply["jianshaoje"] = moves.sums["jianshaoje"];
            return reply;
        });
    }

    // Equity but undistributed profit, then the assets and the liabilities
    // the page may pick, in that order.
    std::string GetComboBoxData(const std::string&) override {
        return RunTextAction("{}", ActionFrame{.failure = NoRecordsReply(2, analysis::kSqlFailed), .blankIsEmpty = true},
                             [&](const Json&) {
            const std::string columns = "SELECT kmdm, bh, parent, level, CASE WHEN ifnull(isLeaf, 0) = 0 THEN 'true' "
                                        "ELSE 'false' END AS isLeaf, a3 FROM t01a08 WHERE ";
            DataSet rows;
            analysis::Query(
                db(), rows,
                "SELECT * FROM (" + columns + "bh LIKE '5%' AND bh NOT IN ('5002') ORDER BY bh) UNION ALL "
                "SELECT * FROM (" + columns + "bh LIKE '1%' AND bh NOT IN ('1001', '1002', '1002001', '1002002', "
                "'1003', '1004') ORDER BY bh) UNION ALL SELECT * FROM (" + columns +
                "bh LIKE '2%' AND bh NOT IN ('2001', '2003', '2004', '2003001', '2003002') ORDER BY bh)",
                {});
            return GetComboTreeListData(rows, "a3", false);
        });
    }
};

const reports::ReportRegistration kRegistration("p0517", [] { return std::make_unique<Tp0517_db>(); });

}  // namespace
