// The subject detail ledger: the ledger of a balance-sheet account (and its
// sub-accounts) over a period, an opening row with the balance before it
// and one row per movement with the balance after it, carried across
// pages; and the tree of accounts for the page's account selector.
#include <memory>

#include "base/book/combo_tree.h"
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
std::string LedgerView(const std::string& kmdm, const std::string& bh) {
    if (kmdm == "1858d807-490f-4800-8e45-744a5df9306c") return "SSZB";
    if (kmdm == "2bb72cfa-b47e-4491-bc31-27ce48ddfae6") return "YJSJ";
    if (kmdm == "ab58848d-3bb9-4252-a1a8-241356f7240b") return "GDZC";
    if (bh.size() >= 4 && bh.compare(0, 4, "1005") == 0) return "ZYJK";
    return "KMCXZDY";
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
            const std::string view = LedgerView(kmdm, request.S("bh"));
            // The account and every account whose code begins with its code.
            const std::string account =
                kmdm.empty() ? "" : " AND bh LIKE (SELECT s.bh FROM t01a08 s WHERE s.kmdm = ?) || '%'";
            const std::int64_t page = request.I("page"), rows = request.I("Rows");

            // The balance before the period, over every chosen account.
            SqlParams params{period->first};
            if (!kmdm.empty()) params.emplace_back(kmdm);
            DataSet opening;
            analysis::Query(db(), opening,
                            "SELECT count(*) AS n, total(qcje) + total(addje) - total(jianshaoje) AS yuje FROM " +
                                view + " WHERE djdate < ?" + account,
                            params);
            opening.first();
            const bool hasOpening = opening.field("n").asInteger() > 0;
            const double start = opening.field("yuje").asFloat();

            // The movements; the tax ledger's view holds its account alone.
            WindowQuery query;
            query.inner = "SELECT * FROM " + view + " WHERE djdate >= ? AND djdate <= ?";
            query.params = {period->first, period->last};
            if (!kmdm.empty() && view != "YJSJ") {
                query.inner += account;
                query.params.emplace_back(kmdm);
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
            WindowPage moves = ReadWindowPage(db(), query, offset, limit);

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
            auto blank = [&] {
                Json row = Json::object();
                for (const auto& f : fields) row[f] = "";
                return row;
            };
            Json records = Json::array();
            if (openingRow) {
                Json row = blank();
                row["ids"] = "1";
                row["lxmc"] = kOpeningName;
                row["addje"] = "0";
                row["jianshaoje"] = "0";
                row["yuje"] = Amount(start);
                records.push_back(std::move(row));
            }
            std::int64_t ids = 1;
            for (moves.rows.first(); !moves.rows.eof(); moves.rows.next()) {
                DataSet& r = moves.rows;
                Json row = blank();
                row["ids"] = std::to_string(++ids);
                row["djdate"] = r.field("djdate").asString();
                row["lxmc"] = r.field("lxmc").asString();
                for (const char* amount : {"addje", "jianshaoje"})
                    row[amount] = r.field(amount).isNull() ? std::string() : Amount(r.field(amount).asFloat());
                row["yuje"] = Amount(r.field("yuje").asFloat());
                records.push_back(std::move(row));
            }
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = std::move(records);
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
