// Timings of the sales trends and same-period comparisons on a large
// generated book, each through the dispatch and beside the bare grouped
// query that sums the same rows per entity, year and month from the stored
// monthly totals on the same file:
//   - the monthly sales trends by customer, product and salesman (Tp0216,
//     Tp021601, Tp021602) over the book's last year and over every year
//     of the book;
//   - the monthly pure-sales trends by the same (Tp0801, Tp080101,
//     Tp080102) over every year of the book;
//   - the sales and pure-sales same-period comparisons by the same (Tp0217,
//     Tp021701, Tp021702, Tp0802, Tp080201, Tp080202) by month over every
//     year of the book, with the ratio rows.
// The bare query is prepared once and stepped through its rows; it builds
// no reply (no customer tree, names or ratios). A summary of the times and
// their ratio follows the benchmarks' output.
//
//   build/bench/trend_bench [<book file>] [--benchmark_filter=...]
//
// The book is a file made by orvo-bookgen with sales and flows
// (--sales-lines, --sales-return-lines, --flow-lines); it is copied.
// Without one, a five-year book of the generator's default size with
// 300,000 sales lines, 6,000 return lines and 60,000 flow lines is made
// first. The run is skipped when the packages are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::firstValue;

namespace {

struct Fixture {
    std::string firstYear, lastYear;
    long long salesLines = 0, pureRows = 0;
} fx;

void readFixture() {
    fx.firstYear = firstValue("SELECT substr(min(djdate), 1, 4) FROM t03a01");
    fx.lastYear = firstValue("SELECT substr(max(djdate), 1, 4) FROM t03a01");
    fx.salesLines = std::stoll(firstValue(
        "SELECT count(*) FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh WHERE a.djtypebh IN ('201','202')"));
    fx.pureRows = std::stoll(firstValue(
        "SELECT count(*) FROM pure_sales_rows p WHERE (p.src = 'xs' AND p.djtypebh = '201') OR "
        "(p.src = 'lx' AND p.djtypebh = '401')"));
}

// The grouped statement alone, bound with the first and last day, every
// result row read.
void Bare(benchmark::State& state, const std::string& sql, const std::string& from, const std::string& to) {
    benchkit::Statement st(ORVO_BaseDB->Connection(), sql);
    std::int64_t rows = 0;
    for (auto _ : state) {
        st.text(1, from).text(2, to);
        std::size_t bytes = 0;
        rows = st.readAll(bytes);
    }
    state.SetLabel(std::to_string(rows) + " groups");
}

// Sales (201, 202) or pure sales (201 and the terminal lines of flow
// documents 401 by delivery date) per entity code, year and month, from
// the stored monthly totals as the trends read them: per code and month in
// the order of the index led by both, each month's sum with what it leaves
// out. Customers only those of the customer table.
std::string Groups(bool pure, const std::string& entity) {
    const std::string table = pure ? "pure_month_totals" : "sales_month_totals";
    return "SELECT t.code, substr(t.months, 1, 4), substr(t.months, 6, 2), total(t.je) + total(t.je_low) FROM " +
           table + " t" + (entity == "khdm" ? " JOIN t01a02 kh ON kh.khdm = t.code" : "") + " WHERE t.entity = '" +
           entity + "' AND " +
           (pure ? "(t.src = 'xs' AND t.djtypebh = '201' OR t.src = 'lx' AND t.djtypebh = '401')"
                 : "t.djtypebh IN ('201','202')") +
           " AND +t.months >= substr(?1, 1, 7) AND +t.months <= substr(?2, 1, 7) GROUP BY t.code, t.months";
}

void Register(const std::string& what, const std::string& model, const std::string& request, const std::string& bare,
              const std::string& firstYear, const std::string& lastYear) {
    benchkit::RegisterPair(
        what, [=](benchmark::State& st) { benchkit::TimeList(st, model, request, what); },
        [=](benchmark::State& st) { Bare(st, bare, firstYear + "-01-01", lastYear + "-12-31"); });
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "trend_bench";
    bench.packages = {"Plug_p0216",   "Plug_p021601", "Plug_p021602", "Plug_p0217",   "Plug_p021701", "Plug_p021702",
                      "Plug_p0801",   "Plug_p080101", "Plug_p080102", "Plug_p0802",   "Plug_p080201", "Plug_p080202"};
    bench.generating = "a five-year one of the default size with sales and flows";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.salesLines = 300000;
        options.spec.salesReturnLines = 6000;
        options.spec.flowLines = 60000;
    };
    bench.prepare = [] {
        readFixture();
        std::printf("book %s to %s: %lld sales lines (201, 202), %lld pure-sales rows\n", fx.firstYear.c_str(),
                    fx.lastYear.c_str(), fx.salesLines, fx.pureRows);
        const std::string last = fx.lastYear, first = fx.firstYear;
        struct Family {
            const char* entity;
            const char *trend, *comparison, *pureTrend, *pureComparison;
        };
        for (const Family& f : {Family{"khdm", "Tp0216", "Tp0217", "Tp0801", "Tp0802"},
                                Family{"spdm", "Tp021601", "Tp021701", "Tp080101", "Tp080201"},
                                Family{"zydm", "Tp021602", "Tp021702", "Tp080102", "Tp080202"}}) {
            const std::string sales = Groups(false, f.entity), pure = Groups(true, f.entity);
            Register(std::string(f.trend) + "/months, last year", f.trend,
                     R"({"sjtype":"1","sdate":")" + last + R"(-01","edate":")" + last + R"(-12"})", sales, last, last);
            Register(std::string(f.trend) + "/months, every year", f.trend,
                     R"({"sjtype":"1","sdate":")" + first + R"(-01","edate":")" + last + R"(-12"})", sales, first,
                     last);
            Register(std::string(f.pureTrend) + "/months, every year", f.pureTrend,
                     R"({"sjtype":"1","sdate":")" + first + R"(-01","edate":")" + last + R"(-12"})", pure, first,
                     last);
            for (const auto& [model, groups] : {std::pair{f.comparison, sales}, std::pair{f.pureComparison, pure}})
                Register(std::string(model) + "/months, every year", model,
                         R"({"sjtype":"1","sdate":")" + first + R"(","edate":")" + last + R"(","compare":"true"})",
                         groups, first, last);
        }
    };
    bench.summary = [](const benchkit::SummaryReporter& reporter) {
        reporter.PrintSummary({.nameWidth = 30, .decimals = 1, .bareTitle = "bare query"});
    };
    return benchkit::RunBench(argc, argv, bench);
}
