// Timings of the fund, ledger, accrual and expense reports on a large
// generated book, each through the dispatch and beside the bare SQLite work
// on the same file:
//   - the fund report (Tp0516) over the book's last calendar year, whose
//     money in and out are the stored day totals of the money legs;
//   - the fund detail (Tp051601) of that year by day, its first and its
//     last page;
//   - the ledger of taxes payable (Tp0517) over the year, first and last page;
//   - the accrual statistics by account and by handler (Tp0511, Tp051101)
//     over the year and over everything;
//   - the accrual movement list (Tp051102) over the year, first and last page;
//   - the expense detail (Tp051504) over the year sorted by customer name,
//     first, middle and last page, beside the statements the call ran.
// Before them, a month's rebuild of the stored totals is timed, and the
// parts of it that build the money legs' day totals the fund detail reads,
// the accrual totals the accrual statistics and movement list read and the
// expense rows the expense detail reads.
// The first accrual report of a run generates the accrual documents due;
// that rule run is timed once, apart, and the timed calls find nothing due.
// The bare side runs no rules, reads no names and builds no reply.
//
//   build/bench/funds_bench [<book file>] [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/book/month_totals.h"
#include "base/book/months.h"
#include "base/book/totals_families.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "bench/benchkit.h"
#include "bench/replay.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;

namespace {

constexpr char kTaxes[] = "2bb72cfa-b47e-4491-bc31-27ce48ddfae6";

using Bare = benchkit::BareStatement;

struct Run {
    std::string model, request;
    std::vector<Bare> bare;
};

std::string Period(const std::string& first, const std::string& last) {
    return R"("sdate":")" + first + R"(","edate":")" + last + "\"";
}

// A page of a list ordered as the reports order it, with the running sum
// and the whole list's count and sums beside each row.
std::string WindowPage(const std::string& inner, const std::string& order, const std::string& running,
                       const std::string& sums, std::int64_t offset, std::int64_t limit) {
    return "SELECT w.*, 0 + sum(" + running + ") OVER (ORDER BY " + order +
           " ROWS UNBOUNDED PRECEDING), count(*) OVER ()" + sums + " FROM (" + inner + ") w ORDER BY " + order +
           " LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);
}

// A statement over a derived table of the stored totals, its parameters as
// text.
Bare WithSource(const std::string& head, const std::string& source, const SqlParams& params,
                const std::string& tail = "") {
    Bare st{head + source + tail, {}};
    for (const auto& p : params) st.params.push_back(std::get<std::string>(p));
    return st;
}

std::string DayBefore(const std::string& day) { return firstValue("SELECT date('" + day + "', '-1 day')"); }

// The money accounts' openings before a day, from the stored totals.
Bare MoneyOpenings(const std::string& first, const std::string& accounts) {
    SqlParams params;
    const std::string months = GlBsMonths("1900-01-01", DayBefore(first), accounts, {}, params);
    return WithSource("SELECT kmdm, total(qc) + total(dr) - total(cr), total(qc) <> 0 OR max(dr <> cr), min(CASE "
                      "WHEN months > '" + std::string(kFirstMonth) + "' OR dr <> 0 OR cr <> 0 THEN months END) FROM ",
                      months, params, " WHERE n > 0 GROUP BY kmdm");
}

Run FundReport(const std::string& first, const std::string& last) {
    const std::string money = "bh LIKE '1001%' OR bh LIKE '1002%'";
    return {"Tp0516",
            "{" + Period(first, last) + "}",
            {MoneyOpenings(first, money),
             {"SELECT u.kmdm, total(u.z), total(u.j), b.bh FROM (SELECT a.kmdm, CASE p.low WHEN 0 THEN a.inc ELSE "
              "a.inc_low END AS z, CASE p.low WHEN 0 THEN a.dec ELSE a.dec_low END AS j FROM money_day_totals a, "
              "(SELECT 0 AS low UNION ALL SELECT 1) p WHERE a.djdate >= ? AND a.djdate <= ? AND (" + money +
                  ")) u LEFT JOIN t01a08 b ON b.kmdm = u.kmdm GROUP BY u.kmdm ORDER BY b.bh",
              {first, last}}}};
}

Run FundDetail(const std::string& first, const std::string& last, std::int64_t page) {
    const std::string accounts = "bh = '1001' OR (bh LIKE '1002%' AND bh <> '1002')";
    const std::string inner =
        "SELECT strdate, djtypebh, (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) AS djname, "
        "0.0 AS qcs, total(dec) AS js, total(inc) AS zj FROM (SELECT djdate AS strdate, djtypebh, CASE p.low WHEN 0 "
        "THEN inc ELSE inc_low END AS inc, CASE p.low WHEN 0 THEN dec ELSE dec_low END AS dec FROM money_day_totals, "
        "(SELECT 0 AS low UNION ALL SELECT 1) p WHERE djdate >= ?1 AND djdate <= ?2 AND (" + accounts +
        ")) g GROUP BY strdate, djtypebh UNION ALL SELECT '', '', '期初', 0.0, 0.0, 0.0";
    return {"Tp051601",
            "{" + Period(first, last) + R"(,"page":")" + std::to_string(page) + R"(","Rows":"20"})",
            {MoneyOpenings(first, accounts),
             {WindowPage(inner, "strdate, djtypebh, djname", "qcs + zj - js", ", total(zj) OVER (), total(js) OVER ()",
                         (page - 1) * 20, 20),
              {first, last}}}};
}

// The ledger of taxes payable: its opening and its months from the stored
// totals, then the rows of the days holding the page, read forward from the
// start of the month holding its first row or backward from the end of the
// month holding its last, as many days as the months' mean rows a day ask
// for (doubled until they hold the page), each row placed by a window.
constexpr char kLedgerRows[] = "SELECT * FROM YJSJ WHERE djdate >= ?1 AND djdate <= ?2";

std::string Day(std::int64_t offset, const std::string& from) {
    return firstValue("SELECT date('" + from + "', '" + std::to_string(offset) + " day')");
}

Run TaxLedger(const std::string& first, const std::string& last, std::int64_t page) {
    const std::int64_t offset = page == 1 ? 0 : (page - 1) * 20 - 1, limit = page == 1 ? 19 : 20;
    const std::string account = " AND bh LIKE (SELECT s.bh FROM t01a08 s WHERE s.kmdm = ?) || '%'";
    SqlParams openingParams, monthParams;
    const std::string before = GlBsUpTo(DayBefore(first), "bh LIKE '2002%'" + account, {kTaxes}, openingParams);
    const std::string months = GlBsMonths(first, last, "bh LIKE '2002%'", {}, monthParams);
    const std::string perMonth = "SELECT months, total(n), total(cr), total(dr) FROM ";
    const std::string grouped = " GROUP BY months HAVING total(n) > 0 ORDER BY months";
    std::vector<Bare> statements{
        WithSource("SELECT total(n), total(qc) + total(cr) - total(dr) FROM ", before, openingParams),
        WithSource(perMonth, months, monthParams, grouped)};
    DataSet parts;
    ORVO_BaseDB->ExeSQL(parts, perMonth + months + grouped, monthParams);
    std::vector<std::pair<std::string, std::int64_t>> counts;
    std::int64_t total = 0;
    for (parts.first(); !parts.eof(); parts.next()) {
        counts.emplace_back(parts.field(0).asString(), parts.field(1).asInteger());
        total += counts.back().second;
    }
    const std::int64_t wanted = std::min(limit, total - offset);
    std::int64_t rowsBefore = 0, rowsAfter = 0;
    std::size_t from = 0, to = counts.size() - 1;
    while (rowsBefore + counts[from].second <= offset) rowsBefore += counts[from++].second;
    while (to > from && total - rowsAfter - counts[to].second >= offset + wanted) rowsAfter += counts[to--].second;
    const std::string fromFirst = std::max(first, counts[from].first + "-01");
    const std::string toLast =
        std::min(last, firstValue("SELECT date('" + counts[to].first + "-01', '+1 month', '-1 day')"));
    const std::int64_t forwardRows = offset + wanted - rowsBefore, backwardRows = total - rowsAfter - offset;
    const bool forward = forwardRows <= backwardRows;
    const double days =
        std::stod(firstValue("SELECT julianday('" + toLast + "') - julianday('" + fromFirst + "')")) + 1;
    const double perDay = double(total - rowsBefore - rowsAfter) / days;
    std::int64_t length = std::int64_t(1.5 * double(forward ? forwardRows : backwardRows) / perDay) + 1;
    const std::string order = "djdate, djbh, mxguid, kmdm, addje, jianshaoje";
    const std::string running = "ifnull(addje, 0) - ifnull(jianshaoje, 0)";
    // The place of a row from the rows before the days read (forward) or
    // after them (backward); the values are bound as text.
    const std::string place = forward ? "CAST(?3 AS INTEGER) + " : "CAST(?3 AS INTEGER) - count(*) OVER () + ";
    const std::string balance = forward ? "0 + " : "0 - total(" + running + ") OVER () + ";
    const std::string sql = "SELECT * FROM (SELECT w.*, " + balance + "sum(" + running + ") OVER (ORDER BY " + order +
                            " ROWS UNBOUNDED PRECEDING), " + place + "row_number() OVER (ORDER BY " + order +
                            ") - 1 AS at FROM (" + kLedgerRows + ") w) WHERE at >= CAST(?4 AS INTEGER) AND at < "
                            "CAST(?5 AS INTEGER) ORDER BY at";
    for (;; length *= 2) {
        const std::string a = forward ? fromFirst : std::max(first, Day(-(length - 1), toLast));
        const std::string b = forward ? std::min(last, Day(length - 1, fromFirst)) : toLast;
        const std::vector<std::string> params{a, b, std::to_string(forward ? rowsBefore : total - rowsAfter),
                                              std::to_string(offset), std::to_string(offset + wanted)};
        statements.push_back({sql, params});
        DataSet rows;
        const int found = ORVO_BaseDB->ExeSQL(rows, sql, SqlParams(params.begin(), params.end()));
        if (found >= wanted || (forward ? b >= last : a <= first)) break;
    }
    return {"Tp0517",
            "{" + Period(first, last) + R"(,"kmdm":")" + kTaxes + R"(","bh":"2002","page":)" + std::to_string(page) +
                R"(,"Rows":20})",
            statements};
}

// The accrual statistics from the stored accrual totals, each stored sum
// added with the part it leaves out.
Run AccrualStatistics(const std::string& model, const std::string& first, const std::string& last) {
    const bool byHandler = model == "Tp051101";
    const std::string key = byHandler ? "jsrdm, kmdm, ytdx" : "kmdm, ytdx";
    const bool all = first == "0";
    const std::string listed = all ? "djdate > '1900-01-01'" : "djdate > '1900-01-01' AND djdate <= ?3";
    const std::string opening = all ? "djdate <= '1900-01-01'" : "djdate < ?1";
    const std::string period = all ? "djdate > '1900-01-01'" : "djdate >= ?1 AND djdate <= ?2";
    const std::string withLows = " FROM accrual_day_totals, (SELECT 0 AS low UNION ALL SELECT 1) p WHERE ";
    std::string join = "qc.kmdm IS k.kmdm AND qc.ytdx IS k.ytdx";
    std::string join2 = "fy.kmdm IS k.kmdm AND fy.ytdx IS k.ytdx";
    if (byHandler) {
        join += " AND qc.jsrdm IS k.jsrdm";
        join2 += " AND fy.jsrdm IS k.jsrdm";
    }
    return {model,
            "{" + Period(first, last) + "}",
            {{"SELECT k.*, qc.je1, fy.ytje, fy.zfje, c.a3 FROM (SELECT " + key + " FROM accrual_day_totals WHERE " +
                  listed + " GROUP BY " + key + ") k LEFT JOIN (SELECT " + key +
                  ", total(CASE p.low WHEN 0 THEN qc ELSE qc_low END) AS je1" + withLows + opening + " GROUP BY " +
                  key + ") qc ON " + join + " LEFT JOIN (SELECT " + key +
                  ", total(CASE p.low WHEN 0 THEN yt ELSE yt_low END) AS ytje, total(CASE p.low WHEN 0 THEN zf ELSE "
                  "zf_low END) AS zfje" +
                  withLows + period + " GROUP BY " + key + ") fy ON " + join2 +
                  " LEFT JOIN t01a08 c ON c.kmdm = k.kmdm ORDER BY " +
                  (byHandler ? "k.jsrdm, k.kmdm DESC, k.ytdx" : "k.kmdm DESC, k.ytdx"),
              all ? std::vector<std::string>{} : std::vector<std::string>{first, last, last}}}};
}

Run Movements(const std::string& first, const std::string& last, std::int64_t page) {
    const std::string inner =
        "SELECT '' AS djdate, '' AS djbh, '' AS djtypebh, '期初' AS djname, '' AS kmmc, '' AS ytdx, '' AS jsrdm, "
        "0.0 AS ytje, 0.0 AS zfje, total(CASE p.low WHEN 0 THEN qc ELSE qc_low END) AS syje, 0 AS src "
        "FROM accrual_day_totals, (SELECT 0 AS low UNION ALL SELECT 1) p WHERE djdate < ?1 "
        "UNION ALL SELECT dj.djdate, dj.djbh, dj.djtypebh, dj.djname, kjkm.a3, dj.ytdx, dj.jsrdm, "
        "total(CASE p.low WHEN 0 THEN dj.yt ELSE dj.yt_low END), total(CASE p.low WHEN 0 THEN dj.zf ELSE dj.zf_low "
        "END), 0.0, 1 FROM accrual_day_totals dj CROSS JOIN (SELECT 0 AS low UNION ALL SELECT 1) p "
        "LEFT JOIN t01a08 kjkm ON kjkm.kmdm = dj.kmdm WHERE dj.djdate >= ?1 AND dj.djdate <= ?2 "
        "GROUP BY dj.djdate, dj.djbh, dj.djtypebh, dj.djname, kjkm.a3, dj.ytdx, dj.jsrdm";
    return {"Tp051102",
            "{" + Period(first, last) + R"(,"page":)" + std::to_string(page) + R"(,"Rows":20})",
            {{WindowPage(inner, "djdate, djtypebh, djbh, djname, kmmc, ytdx, jsrdm",
                         "CASE WHEN src = 0 THEN syje ELSE ytje - zfje END",
                         ", total(ytje) OVER (), total(zfje) OVER ()", (page - 1) * 20, 20),
              {first, last}}}};
}

std::int64_t LastPage(const std::string& model, const std::string& request, std::int64_t rows = 20) {
    const auto reply = Json::parse(call(model, "GetList", request));
    const std::int64_t total = reply ? reply->I("total") : 0;
    return total <= 0 ? 1 : (total + rows - 1) / rows;
}

// A month's rebuild of the stored totals after a write marks it stale, and
// the parts of it that build the money legs' day totals, the accrual totals
// and the expense rows, each the mean of a few runs.
void TimeMonthRebuild(const std::string& month) {
    using Clock = std::chrono::steady_clock;
    constexpr int kRuns = 5;
    auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    double whole = 0, money = 0, accruals = 0, expenses = 0;
    const SqlParams days{month + "-01", firstValue("SELECT date('" + month + "-01', '+1 month')")};
    for (int i = 0; i < kRuns; ++i) {
        if (!ORVO_BaseDB->ExeSQL("INSERT INTO month_totals_stale (months) VALUES (?)", SqlParams{month}))
            throw std::runtime_error("the month was not marked stale");
        auto start = Clock::now();
        if (!RefreshMonthTotals(*ORVO_BaseDB)) throw std::runtime_error("the monthly totals were not rebuilt");
        whole += since(start);
        ORVO_BaseDB->BeginTrans();
        ORVO_BaseDB->ExeSQL("DELETE FROM money_day_totals WHERE djdate >= ? AND djdate < ?", days);
        start = Clock::now();
        const bool built = ORVO_BaseDB->ExeSQL(
            "WITH legs AS MATERIALIZED (SELECT djdate, djtypebh, bh, kmdm, CASE WHEN net > 0 THEN net ELSE 0.0 END "
            "AS inc, CASE WHEN net < 0 THEN -net ELSE 0.0 END AS dec FROM (SELECT djdate, djtypebh, bh, kmdm, CASE "
            "WHEN djtypebh = '' THEN qc WHEN djtypebh <> '' THEN dr - cr END AS net FROM gl_bs_legs WHERE djdate >= ?1 "
            "AND djdate < ?2 AND (bh LIKE '1001%' OR bh LIKE '1002%' OR bh LIKE '1005%')) WHERE net <> 0), "
            "sums AS MATERIALIZED (SELECT djdate, djtypebh, bh, kmdm, total(inc) AS inc, total(dec) AS dec, count(*) "
            "AS n FROM legs GROUP BY djdate, djtypebh, bh, kmdm), "
            "lows AS (SELECT djdate, djtypebh, bh, kmdm, total(inc) AS inc, total(dec) AS dec FROM (SELECT djdate, "
            "djtypebh, bh, kmdm, inc, dec FROM legs UNION ALL SELECT djdate, djtypebh, bh, kmdm, -inc, -dec FROM sums) "
            "GROUP BY djdate, djtypebh, bh, kmdm) "
            "INSERT INTO money_day_totals (djdate, djtypebh, bh, kmdm, inc, dec, inc_low, dec_low, n) "
            "SELECT s.djdate, s.djtypebh, s.bh, s.kmdm, s.inc, s.dec, l.inc, l.dec, s.n FROM sums s JOIN lows l ON "
            "l.djdate = s.djdate AND l.djtypebh = s.djtypebh AND l.bh = s.bh AND l.kmdm IS s.kmdm",
            days);
        money += since(start);
        ORVO_BaseDB->ExeSQL("DELETE FROM accrual_day_totals WHERE djdate >= ? AND djdate < ?", days);
        start = Clock::now();
        const bool accrualsBuilt = ORVO_BaseDB->ExeSQL(
            "WITH rows AS MATERIALIZED (SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, qcje, ytje, zfje "
            "FROM EstimateExtract0511 WHERE djdate >= ?1 AND djdate < ?2), "
            "sums AS MATERIALIZED (SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, total(qcje) AS qc, "
            "total(ytje) AS yt, total(zfje) AS zf FROM rows GROUP BY djdate, djbh, djtypebh, djname, kmdm, ytdx, "
            "jsrdm), "
            "lows AS (SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, total(qc) AS qc, total(yt) AS yt, "
            "total(zf) AS zf FROM (SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, qcje AS qc, ytje AS yt, "
            "zfje AS zf FROM rows UNION ALL SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, -qc, -yt, -zf "
            "FROM sums) GROUP BY djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm) "
            "INSERT INTO accrual_day_totals (djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, qc, yt, zf, qc_low, "
            "yt_low, zf_low) SELECT s.djdate, s.djbh, s.djtypebh, s.djname, s.kmdm, s.ytdx, s.jsrdm, s.qc, s.yt, "
            "s.zf, l.qc, l.yt, l.zf FROM sums s JOIN lows l ON l.djdate = s.djdate AND l.djbh IS s.djbh AND "
            "l.djtypebh IS s.djtypebh AND l.djname IS s.djname AND l.kmdm IS s.kmdm AND l.ytdx IS s.ytdx AND "
            "l.jsrdm IS s.jsrdm",
            days);
        accruals += since(start);
        // The month's stored rows gone, its rebuild writes every row again
        // (with the keys of its documents and codes).
        ORVO_BaseDB->ExeSQL("DELETE FROM expense_entries WHERE djdate >= ? AND djdate < ?", days);
        start = Clock::now();
        const bool expensesBuilt = FamilyOf(AnalysisTotals::Expenses).rebuild(*ORVO_BaseDB, {month, "", false});
        expenses += since(start);
        ORVO_BaseDB->RollbackTrans();
        if (!built) throw std::runtime_error("the money day totals were not built");
        if (!accrualsBuilt) throw std::runtime_error("the accrual day totals were not built");
        if (!expensesBuilt) throw std::runtime_error("the expense rows were not built");
    }
    std::printf("a month's rebuild (%s): %.1f ms, of which the money day totals %.1f ms and the accrual day totals "
                "%.1f ms; the month's expense rows written whole %.1f ms (rebuilt apart, when the expense detail "
                "reads them)\n",
                month.c_str(), whole / kRuns, money / kRuns, accruals / kRuns, expenses / kRuns);
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "funds_bench";
    bench.packages = {"Plug_p0516", "Plug_p051601", "Plug_p0517",  "Plug_p0511",
                      "Plug_p051101", "Plug_p051102", "Plug_p051504"};
    bench.generating = "one with sales, receipts, finance documents, taxes and accruals";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.purchaseLines = 50000;
        options.spec.salesLines = 300000;
        options.spec.salesReturnLines = 6000;
        options.spec.receipts = 30000;
        options.spec.inputInvoiceLines = 20000;
        options.spec.taxPayments = 60;
        options.spec.expenseVouchers = 20000;
        options.spec.otherIncomes = 5000;
        options.spec.fundTransfers = 2000;
        options.spec.accountingVouchers = 1000;
        options.spec.accrualRules = 5;
    };
    bench.prepare = [] {
        RecalcMonthlyCost(*ORVO_BaseDB, "");
        const std::string bookLast = firstValue("SELECT max(djdate) FROM t03a01");
        const int lastYear = std::stoi(bookLast.substr(0, 4));
        const int year = bookLast.substr(5, 5) == "12-31" ? lastYear : lastYear - 1;
        const std::string first = std::to_string(year) + "-01-01", last = std::to_string(year) + "-12-31";
        // The rule run, once: the accrual documents due are generated.
        const auto start = std::chrono::steady_clock::now();
        call("Tp0511", "GetList", R"({"sdate":"0","edate":"0"})");
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("year %s..%s; the first accrual report with its rule run: %.0f ms\n", first.c_str(), last.c_str(),
                    ms);
        // The stored totals rebuilt after the cost and rule runs, so the
        // timed calls find them fresh.
        if (!RefreshMonthTotals(*ORVO_BaseDB)) throw std::runtime_error("the monthly totals were not rebuilt");
        TimeMonthRebuild(std::to_string(year) + "-06");
        // The accrual rules cover the book's last year: their reports are
        // timed over the year of the last accrual.
        const std::string accrualYear = firstValue("SELECT substr(max(djdate), 1, 4) FROM t05a12");
        const std::string af = accrualYear + "-01-01", al = accrualYear + "-12-31";
        std::printf("accruals over %s..%s\n", af.c_str(), al.c_str());
        if (accrualYear != std::to_string(year)) TimeMonthRebuild(accrualYear + "-06");
        // The expense rows, rebuilt when the expense detail reads them, are
        // brought up to date before it is timed.
        if (!RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses))
            throw std::runtime_error("the expense rows were not rebuilt");
        const std::string period = "{" + Period(first, last);
        const std::int64_t detailLast = LastPage("Tp051601", period + "}");
        const std::int64_t ledgerLast =
            LastPage("Tp0517", period + R"(,"kmdm":")" + kTaxes + R"(","page":1,"Rows":1})");
        const std::int64_t movementsLast = LastPage("Tp051102", "{" + Period(af, al) + R"(,"page":1,"Rows":1})");
        const std::int64_t expensesLast = LastPage("Tp051504", period + "}");
        const std::int64_t expenses = std::stoll(firstValue(
            "SELECT count(*) FROM expense_rows WHERE je <> 0 AND djbh <> '' AND ifnull(djdate, '') <> '' AND "
            "djdate >= '" + first + "' AND djdate <= '" + last + "'"));
        const std::vector<std::pair<std::string, Run>> runs = {
            {"FundReport/year", FundReport(first, last)},
            {"FundDetail/first", FundDetail(first, last, 1)},
            {"FundDetail/last", FundDetail(first, last, detailLast)},
            {"TaxLedger/first", TaxLedger(first, last, 1)},
            {"TaxLedger/last", TaxLedger(first, last, ledgerLast)},
            {"Accruals/year", AccrualStatistics("Tp0511", af, al)},
            {"Accruals/all", AccrualStatistics("Tp0511", "0", "0")},
            {"AccrualsByHandler/year", AccrualStatistics("Tp051101", af, al)},
            {"Movements/first", Movements(af, al, 1)},
            {"Movements/last", Movements(af, al, movementsLast)},
        };
        std::vector<std::pair<std::string, Run>> all = runs;
        // With K_PROFILE, the rows of the views the reports read, one view
        // over the year each.
        if (std::getenv("K_PROFILE"))
            for (const char* view : {"gl_bs", "pl_rows", "IncreaseCurrency", "YJSJ", "GetFytj", "EstimateExtract0511"})
                all.push_back({std::string("Rows/") + view,
                               Run{"Tp0516", "{}",
                                   {{std::string("SELECT count(*) FROM ") + view + " WHERE djdate >= ? AND djdate <= ?",
                                     {first, last}}}}});
        for (const auto& [name, run] : all)
            benchkit::RegisterCallAndBare(name, {run.model, "GetList", run.request, run.bare});
        // The expense detail by customer name: its bare side is the
        // statements the call ran (its count and sum, each customer's rows
        // counted, the page's row keys and its rows), run again bare.
        for (const auto& [name, page] : std::vector<std::pair<std::string, std::int64_t>>{
                 {"Expenses/first", 1}, {"Expenses/middle", (expensesLast + 1) / 2}, {"Expenses/last", expensesLast}})
            benchkit::replay::RegisterRecorded(name, "Tp051504", "GetList",
                                               period + R"(,"sortfield":"khmc","page":")" + std::to_string(page) +
                                                   R"(","Rows":"20"})",
                                               50, "page " + std::to_string(page) + " of " + std::to_string(expenses),
                                               true);
    };
    bench.summary = [](const benchkit::SummaryReporter& reporter) {
        reporter.PrintSummary({.nameWidth = 24, .decimals = 1, .bareTitle = "bare statements"});
    };
    return benchkit::RunBench(argc, argv, bench);
}
