// The accrual movement list: one line per document, account, accrual object
// and handler over a period, headed by the opening line, with the balance
// after each line carried across pages.
#include <memory>

#include "base/book/month_totals.h"
#include "base/book/rule_engine.h"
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
    return ZeroReply(code, message, {"ytje", "zfje", "total"});
}

class Tp051102_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Empty(2, msg::kBadInput), .failure = Empty(2, analysis::kSqlFailed)};
        return RunAction(json, frame, [&](const Json& request) -> Json {
            ExeAllYTGZ("1", &db());
            ReportPeriod period;
            try {
                period = ReportPeriod::Read(request);
            } catch (const NotADate& e) {
                return Empty(2, e.what());
            }
            if (period.form == ReportPeriod::Missing) return Empty(0, msg::kNoInfo);

            // The opening line (always one, its balance the sum of every
            // row before the period) and the movements grouped per
            // document, account name, object and handler, from the stored
            // accrual totals. Each stored sum is added with the part it
            // leaves out, so a line's sums are those of its rows.
            WindowQuery query;
            const bool none = period.form == ReportPeriod::Reversed;
            const std::string opening = none ? "1 <> 1" : period.opening("djdate", query.params);
            query.inner = "SELECT '' AS djdate, '' AS djbh, '' AS djtypebh, '期初' AS djname, '' AS kmmc, "
                          "'' AS ytdx, '' AS jsrdm, 0.0 AS ytje, 0.0 AS zfje, "
                          "total(CASE p.low WHEN 0 THEN qc ELSE qc_low END) AS syje, 0 AS src "
                          "FROM accrual_day_totals, (SELECT 0 AS low UNION ALL SELECT 1) p WHERE " +
                          opening + AccrualFilters(request, "", query.params);
            const std::string moves = none ? "1 <> 1" : period.period("dj.djdate", query.params);
            query.inner += " UNION ALL SELECT dj.djdate, dj.djbh, dj.djtypebh, dj.djname, kjkm.a3, dj.ytdx, dj.jsrdm, "
                           "total(CASE p.low WHEN 0 THEN dj.yt ELSE dj.yt_low END), "
                           "total(CASE p.low WHEN 0 THEN dj.zf ELSE dj.zf_low END), 0.0, 1 "
                           "FROM accrual_day_totals dj CROSS JOIN (SELECT 0 AS low UNION ALL SELECT 1) p "
                           "LEFT JOIN t01a08 kjkm ON kjkm.kmdm = dj.kmdm WHERE " +
                           moves + AccrualFilters(request, "dj.", query.params) +
                           " GROUP BY dj.djdate, dj.djbh, dj.djtypebh, dj.djname, kjkm.a3, dj.ytdx, dj.jsrdm";
            // Date and type as the list shows them, then the rest of the
            // line's key: no two lines tie.
            query.order = "djdate, djtypebh, djbh, djname, kmmc, ytdx, jsrdm";
            query.running = "CASE WHEN src = 0 THEN syje ELSE ytje - zfje END";
            query.runningAs = "balance";
            query.sums = {{"ytje", "ytje"}, {"zfje", "zfje"}};

            const std::int64_t page = request.I("page"), rows = request.I("Rows");
            std::int64_t offset = 0, limit = 0;
            if (page >= 1 && rows >= 1 && !__builtin_mul_overflow(page - 1, rows, &offset)) limit = rows;
            WindowPage result = ReadStoredTotals<analysis::StatementFailed>(
                db(), {LedgerTotals()}, [&] { return ReadWindowPage(db(), query, offset, limit); });

            const ObjectNames names;
            TextRows records({"djdate", "djbh", "djtypebh", "djname", "kmmc", "ytdx", "jsrdm", "jsrmc", "ytje", "zfje",
                              "syje", "id"});
            std::int64_t id = offset;
            for (result.rows.first(); !result.rows.eof(); result.rows.next(), ++id) {
                DataSet& r = result.rows;
                const bool openingLine = r.field("src").asInteger() == 0;
                records.add({r.field("djdate").asString(), r.field("djbh").asString(), r.field("djtypebh").asString(),
                             r.field("djname").asString(), r.field("kmmc").asString(),
                             openingLine ? std::string() : names(r.field("ytdx").asString()), "",
                             openingLine ? std::string() : names.staff(r.field("jsrdm").asString()),
                             Amount(r.field("ytje").asFloat()), Amount(r.field("zfje").asFloat()),
                             Amount(r.field("balance").asFloat()), std::to_string(id)});
            }
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = records.GridRows(*this);
            reply["ytje"] = result.sums["ytje"];
            reply["zfje"] = result.sums["zfje"];
            reply["total"] = result.total;
            return reply;
        });
    }
};

const reports::ReportRegistration kRegistration("p051102", [] { return std::make_unique<Tp051102_db>(); });

}  // namespace
