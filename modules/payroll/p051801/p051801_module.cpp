// The salary ledger: for a period, and optionally one department or one
// employee, an opening row ("期初") with the balance payable at the start,
// then one row per movement (view WageSearch0518: salary made payable by the
// salary tables, paid by the salary payments) with the running balance after
// it. Paged: page 1 holds the opening row and the movements 1 to Rows - 1,
// page k the movements (k - 1) x Rows to k x Rows - 1, and the balance of a
// page carries every earlier movement. It writes nothing but the stored
// monthly totals it brings up to date.
//
// Either bound "0" means the whole history: the opening is then the opening
// entries alone and the movements are all the others.
#include <optional>

#include "base/book/month_totals.h"
#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "common/exact_sum.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

// The day the opening entries are dated on; every movement lies after it.
constexpr char kOpeningDay[] = "1900-01-01";

// Movements in ledger order; (djbh, zydm) names each once.
constexpr char kOrder[] = " ORDER BY djdate, djbh, zydm";

// A bound of the request: "0" or a date as the view keeps it.
std::string Bound(const Json& request, std::string_view key) {
    const std::string text = request.S(key);
    if (text == "0") return text;
    return RequiredCalendarDate(request, key);
}

// Reads "page" and "Rows" as whole numbers; a missing one is 0.
std::int64_t WholeNumber(const Json& request, std::string_view key) {
    const std::string text = TrimText(request.S(key));
    if (text.empty()) return 0;
    std::int64_t n = 0;
    if (!parseInt64Text(text, n)) throw MalformedRequest(std::string(key) + " is no whole number");
    return n;
}

// The ledger's columns, and one of its rows.
const std::vector<std::string> kColumns = {"id", "djbh", "djdate", "djname", "yfje", "sfje", "yuje"};
std::vector<std::string> Row(std::int64_t id, const std::string& djbh, const std::string& djdate,
                             const std::string& djname, double yfje, double sfje, double yuje) {
    return {std::to_string(id), djbh,       djdate, djname, formatNumber15(yfje), formatNumber15(sfje),
            formatNumber15(yuje)};
}

class Tp051801_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kNoInfo)}, [&](const Json& request) {
            const std::int64_t page = WholeNumber(request, "page");
            const std::int64_t size = WholeNumber(request, "Rows");
            if (request.S("sdate").empty() || request.S("edate").empty()) return Empty();
            const std::string from = Bound(request, "sdate");
            const std::string to = Bound(request, "edate");
            if (from > to) return Empty();

            // Openings and movements of the range, under the same filter.
            Filters opening, movements;
            if (from != "0" && to != "0") {
                opening.add("djdate < ?", {from});
                movements.add("djdate >= ? AND djdate <= ?", {from, to});
            } else {
                opening.add("djdate <= ?", {std::string(kOpeningDay)});
                movements.add("djdate > ?", {std::string(kOpeningDay)});
            }
            for (Filters* f : {&opening, &movements})
                f->equals("bmdm", request.S("bmdm")).equals("zydm", request.S("zydm"));

            double balance = from != "0" && to != "0" && from >= "1900-02-01"
                                 ? OpeningFromTotals(from, request.S("bmdm"), request.S("zydm"))
                                 : Scalar("SELECT total(qcje) FROM WageSearch0518" + opening.where(), opening.params());
            TextRows records(kColumns);
            if (page == 1) records.add(Row(1, "", "", "期初", 0, 0, balance));

            // The page's movements n = first..last (numbered from 1), each
            // with the running sum of every movement up to it, and the
            // range's count and sums, in one pass over the range.
            const std::int64_t first = page == 1 ? 1 : (page - 1) * size;
            const std::int64_t last = page * size - 1;
            std::optional<Totals> totals;
            if (page >= 1 && size >= 1 && last >= first) {
                SqlParams params = movements.params();
                params.emplace_back(last - first + 1);
                params.emplace_back(first - 1);
                DataSet rows;
                if (db().ExeSQL(rows,
                                "SELECT djbh, djdate, djname, ifnull(yfje, 0) AS yfje, ifnull(sfje, 0) AS sfje, "
                                "total(ifnull(yfje, 0) - ifnull(sfje, 0)) OVER (" +
                                    std::string(kOrder) +
                                    " ROWS UNBOUNDED PRECEDING) AS run, "
                                    "count(*) OVER () AS n, total(yfje) OVER () AS ty, total(sfje) OVER () AS ts "
                                    "FROM WageSearch0518" +
                                    movements.where() + kOrder + " LIMIT ? OFFSET ?",
                                params) < 0)
                    throw std::runtime_error("cannot read the ledger's movements");
                std::int64_t n = first;
                for (rows.first(); !rows.eof(); rows.next(), ++n) {
                    ExactSum yuje;
                    yuje.add(balance);
                    yuje.add(rows.field("run").asFloat());
                    records.add(Row(n + 1, rows.field("djbh").asString(), rows.field("djdate").asString(),
                                          rows.field("djname").asString(), rows.field("yfje").asFloat(),
                                          rows.field("sfje").asFloat(), yuje.value()));
                }
                if (!rows.isEmpty()) {
                    rows.first();
                    totals =
                        Totals{rows.field("n").asInteger(), rows.field("ty").asFloat(), rows.field("ts").asFloat()};
                }
            }
            if (!totals) {
                DataSet sums;
                if (db().ExeSQL(sums,
                                "SELECT count(*) AS n, total(yfje) AS ty, total(sfje) AS ts FROM WageSearch0518" +
                                    movements.where(),
                                movements.params()) < 0)
                    throw std::runtime_error("cannot read the ledger's totals");
                sums.first();
                totals = Totals{sums.field("n").asInteger(), sums.field("ty").asFloat(), sums.field("ts").asFloat()};
            }

            Json reply = Reply(0, msg::kGot);
            if (records.size() == 0) {
                reply["Records"] = "{}";
            } else {
                reply["Records"] = records.GridRows(*this);
            }
            reply["total"] = totals->movements + 1;  // and the opening row
            reply["yfje"] = totals->yfje;
            reply["sfje"] = totals->sfje;
            return reply;
        });
    }

private:
    // The count and sums of the range's movements.
    struct Totals {
        std::int64_t movements = 0;
        double yfje = 0;
        double sfje = 0;
    };

    static Json Empty() {
        Json reply = EmptyListReply();
        reply["total"] = 0;
        return reply;
    }

    // The balance payable before `from` under the department and employee
    // filters: the stored monthly totals of the months before its month
    // (each sum with what it leaves out; an employee's department as he
    // stands now, as the view reads it), and the movements of its month's
    // days before it.
    double OpeningFromTotals(const std::string& from, const std::string& bmdm, const std::string& zydm) {
        const std::string month = from.substr(0, 7);
        Filters months, days;
        months.add("months < ?", {month}).equals("zydm", zydm);
        if (!bmdm.empty()) months.add("zydm IN (SELECT zydm FROM t01a06 WHERE bmdm = ?)", {bmdm});
        days.add("djdate >= ? AND djdate < ?", {month + "-01", from}).equals("bmdm", bmdm).equals("zydm", zydm);
        SqlParams params = months.params();
        params.insert(params.end(), months.params().begin(), months.params().end());
        std::string sql = "SELECT total(v) FROM (" + StoredMonthSums("payroll_month_totals", months.where());
        if (from.substr(8) != "01") {
            sql += " UNION ALL SELECT qcje FROM WageSearch0518" + days.where();
            params.insert(params.end(), days.params().begin(), days.params().end());
        }
        return ReadStoredTotals(db(), {FamilyTotals(AnalysisTotals::Payroll)},
                                [&] { return Scalar(sql + ")", params); });
    }

    double Scalar(const std::string& sql, const SqlParams& params) {
        DataSet found;
        if (db().ExeSQL(found, sql, params) < 0) throw std::runtime_error("cannot read the ledger");
        found.first();
        return found.eof() ? 0 : found.field(0).asFloat();
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp051801",
    .title = "工资查询明细",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp051801_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
