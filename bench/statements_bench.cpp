// Timings of the financial statements on a large generated book, each
// through the dispatch and beside the bare SQLite work on the same file:
//   - the profit-and-loss statement (Tp0513 GetList) for the last calendar
//     year and for the whole book, against its two grouped statements over
//     the income and expense rows;
//   - the balance sheet (Tp0512 GetList) at the book's last date, against
//     its fourteen grouped view statements;
//   - the chart series (Tp0513 GetSingle) month by month over every month
//     of the book and year by year over every year, against their grouped
//     monthly statements.
// The bare side runs no rules, reads no chart and builds no reply. Before
// the timings, every figure that must agree with another over the book's
// last whole year is printed with whether it holds.
//
//   build/bench/statements_bench [<book file>] [--benchmark_filter=...]
//
// Without a book file, a book of the generator's default size with every
// kind of document is made first. The run is skipped when the statement
// packages are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/book/clock.h"
#include "base/book/month_totals.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "bench/benchkit.h"
#include "common/json.h"
#include "data/datamodule.h"
#include "testkit/book_figures.h"

using namespace orvo;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;

namespace {

struct Fixture {
    std::string yearFirst, yearLast, bookFirst, bookLast;
} fx;

using Run = benchkit::CallAndBare;

// A statement as the reports run it: the derived table of the monthly
// totals and the end days, its parameters as text.
benchkit::BareStatement Bare(const std::string& head, const std::string& source, const SqlParams& params,
                             const std::string& tail) {
    benchkit::BareStatement st{head + source + tail, {}};
    for (const auto& p : params) st.params.push_back(std::get<std::string>(p));
    return st;
}

Run StatementRun(const std::string& first, const std::string& last) {
    Run r{"Tp0513", "GetList", R"({"sdate":")" + first + R"(","edate":")" + last + R"("})", {}};
    for (const char* klass : {"4", "3"}) {
        SqlParams params;
        const std::string source = PlRowsOver(first, last, std::string("bh LIKE '") + klass + "%'", params);
        r.bare.push_back(Bare("SELECT bh, SUM(je) FROM ", source, params, " GROUP BY bh"));
    }
    return r;
}

Run SheetRun(const std::string& end) {
    Run r{"Tp0512", "GetList", R"({"edate":")" + end + R"("})", {}};
    // The fourteen views' accounts, each summed per account up to the end.
    for (const char* accounts :
         {"bh LIKE '1001%'", "bh LIKE '1002%'", "bh LIKE '1003%'", "bh LIKE '1004%'", "bh LIKE '1006%'",
          "bh LIKE '1005%'",
          "bh LIKE '1%' AND length(bh) >= 4 AND substr(bh, 1, 4) NOT IN ('1001', '1002', '1003', '1004', '1005', "
          "'1006')",
          "bh LIKE '2001%'", "bh LIKE '2003%'", "bh LIKE '2002%'", "bh LIKE '2004%'",
          "bh LIKE '2%' AND length(bh) >= 4 AND substr(bh, 1, 4) NOT IN ('2001', '2002', '2003', '2004')",
          "bh LIKE '5%' AND length(bh) >= 4 AND substr(bh, 1, 4) <> '5002'", "bh LIKE '5002%'"}) {
        SqlParams params;
        const std::string source = GlBsUpTo(end, accounts, params);
        r.bare.push_back(Bare("SELECT kmdm, SUM(qc) + SUM(dr) - SUM(cr) FROM ", source, params, " GROUP BY kmdm"));
    }
    return r;
}

std::string MonthOf(const std::string& date) { return date.substr(0, 7); }

Run MonthlyRun() {
    const std::string s = MonthOf(fx.bookFirst), e = MonthOf(fx.bookLast);
    Run r{"Tp0513", "GetSingle", R"({"flag":"1","sdate":")" + s + R"(","edate":")" + e + R"("})", {}};
    // Per month, the amounts booked on accounts of the chart and all of
    // them, of income and of outgo: the income, outgo and net series.
    for (const char* klass : {"4", "3"})
        r.bare.push_back({std::string("SELECT t.months, SUM(CASE WHEN k.bh IS NULL THEN 0 ELSE t.je END), SUM(t.je) "
                                      "FROM pl_month_totals t LEFT JOIN t01a08 k ON k.kmdm = t.kmdm "
                                      "WHERE t.bh LIKE '") +
                              klass + "%' AND t.months BETWEEN ? AND ? GROUP BY t.months",
                          {s, e}});
    return r;
}

Run YearlyRun() {
    const std::string sy = fx.bookFirst.substr(0, 4), ey = fx.bookLast.substr(0, 4);
    Run r{"Tp0513", "GetSingle",
          R"({"flag":"2","syear":")" + sy + R"(","eyear":")" + ey + R"(","smonth":"01","emonth":"12"})", {}};
    r.bare.push_back({"SELECT months, SUM(CASE WHEN bh LIKE '3%' THEN -je ELSE je END) FROM pl_month_totals "
                      "WHERE (bh LIKE '4%' OR bh LIKE '3%') AND months BETWEEN ? AND ? GROUP BY months",
                      {sy + "-01", ey + "-12"}});
    return r;
}

// The figures that must agree (testkit/book_figures.h, the same checks the
// system test runs on its small books), over the last whole year of the
// generated book, each printed with whether it holds, before the timings.
void CheckFigures() {
    bookfigures::BookFigures figures(fx.yearFirst, fx.yearLast, Today());
    const auto start = std::chrono::steady_clock::now();
    const std::vector<bookfigures::Figure> all = figures.all();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int failing = 0;
    for (const bookfigures::Figure& f : all) {
        if (!f.holds()) ++failing;
        std::printf("%-5s %-96s %18.4f %18.4f\n", f.holds() ? "holds" : "FAILS", f.what.c_str(), f.got, f.expected);
    }
    std::printf("%zu figures over %s..%s in %.1f s, %d do not hold\n", all.size(), fx.yearFirst.c_str(),
                fx.yearLast.c_str(), seconds, failing);
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "statements_bench";
    // The statements, and the reports whose figures are checked against them.
    bench.packages = {"Plug_p0512",   "Plug_p0513",   "Plug_p0516",   "Plug_p051601", "Plug_p0517",
                      "Plug_p0511",   "Plug_p051504", "Plug_p051406", "Plug_p051402", "Plug_p0215",
                      "Plug_p021503"};
    bench.generating = "one of the default size with every kind of document";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.purchaseLines = 50000;
        options.spec.returnLines = 2000;
        options.spec.rebates = 2000;
        options.spec.salesLines = 300000;
        options.spec.salesReturnLines = 6000;
        options.spec.flowLines = 60000;
        options.spec.receipts = 30000;
        options.spec.receivableAdjustments = 3000;
        options.spec.stockAdjustmentLines = 5000;
        options.spec.inputInvoiceLines = 20000;
        options.spec.taxPayments = 60;
        options.spec.expenseVouchers = 20000;
        options.spec.otherIncomes = 5000;
        options.spec.fundTransfers = 2000;
        options.spec.accountingVouchers = 1000;
        options.spec.salaryMonths = 60;
        options.spec.accrualRules = 5;
    };
    bench.prepare = [] {
        const CostRunResult costs = RecalcMonthlyCost(*ORVO_BaseDB, "");
        fx.bookFirst = firstValue("SELECT min(djdate) FROM t03a01");
        fx.bookLast = firstValue("SELECT max(djdate) FROM t03a01");
        const int lastYear = std::stoi(fx.bookLast.substr(0, 4));
        const int year = fx.bookLast.substr(5, 5) == "12-31" ? lastYear : lastYear - 1;
        fx.yearFirst = std::to_string(year) + "-01-01";
        fx.yearLast = std::to_string(year) + "-12-31";
        std::printf("sales %s..%s, monthly costs of %zu products; one year: %s..%s\n", fx.bookFirst.c_str(),
                    fx.bookLast.c_str(), costs.products, fx.yearFirst.c_str(), fx.yearLast.c_str());
        // The first call brings the accrual and commission documents up to
        // date; the timed calls find nothing due.
        call("Tp0513", "GetList", R"({"sdate":"0","edate":"0"})");
        CheckFigures();
        const std::vector<std::pair<std::string, Run>> runs = {
            {"Statement/year", StatementRun(fx.yearFirst, fx.yearLast)},
            {"Statement/book", StatementRun(fx.bookFirst, fx.bookLast)},
            {"BalanceSheet/last", SheetRun(fx.bookLast)},
            {"Series/months", MonthlyRun()},
            {"Series/years", YearlyRun()},
        };
        for (const auto& [name, run] : runs) benchkit::RegisterCallAndBare(name, run);
        // A back-dated change a year before the end: a purchase line's price
        // changed, then the cost run (untimed) rewrites that product's unit
        // costs of every later month. The line's month is rebuilt whole and
        // the later months' cost accounts before the sheet is read. Timed
        // once: a second change would find the same months to rebuild.
        benchmark::RegisterBenchmark("BalanceSheet/after a back-dated change", [](benchmark::State& state) {
            const std::string day = firstValue("SELECT date('" + fx.bookLast + "', '-1 year')");
            const std::string line = firstValue(
                "SELECT l.mxguid FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh WHERE h.djtypebh = '101' "
                "AND h.djdate >= '" + day + "' ORDER BY h.djdate, l.mxguid LIMIT 1");
            const std::string sheet = R"({"edate":")" + fx.bookLast + R"("})";
            for (auto _ : state) {
                state.PauseTiming();
                const bool changed =
                    ORVO_BaseDB->ExeSQL("UPDATE t02a02 SET a2 = a2 * 1.5 WHERE mxguid = ?", SqlParams{line});
                const CostRunResult costs = RecalcMonthlyCost(*ORVO_BaseDB, day);
                std::printf("back-dated line %s on %s: %zu unit costs written\n", line.c_str(), day.c_str(),
                            costs.rowsWritten);
                state.ResumeTiming();
                if (!changed || !costs.done()) {
                    state.SkipWithError("the back-dated change failed");
                    break;
                }
                if (!succeeded(call("Tp0512", "GetList", sheet))) state.SkipWithError("the sheet failed");
            }
        })->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    bench.summary = [](const benchkit::SummaryReporter& reporter) {
        reporter.PrintSummary({.nameWidth = 24, .decimals = 1, .bareTitle = "bare statements"});
    };
    return benchkit::RunBench(argc, argv, bench);
}
