// Timings of the sales trends and same-period comparisons on a large
// generated book, each through the dispatch and beside the bare grouped
// query that sums the same rows per customer, year and month on the same
// file:
//   - the monthly sales trend by customer (Tp0216) over the book's last
//     year and over every year of the book;
//   - the pure-sales same-period comparison by customer (Tp0802) by month
//     over every year of the book, with the ratio rows.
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

// Sales lines (201, 202) per customer, year and month, of customers in
// the customer table.
constexpr char kSalesGroups[] =
    "SELECT a.khdm, substr(a.djdate, 1, 4), substr(a.djdate, 6, 2), total(ifnull(b.a1, 0) * ifnull(b.a2, 0)) "
    "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh JOIN t01a02 kh ON kh.khdm = a.khdm "
    "WHERE a.djtypebh IN ('201','202') AND a.djdate >= ?1 AND a.djdate <= ?2 GROUP BY 1, 2, 3";

// Pure sales (201 and terminal lines of flow documents 401 by delivery
// date) per customer, year and month.
constexpr char kPureGroups[] =
    "SELECT p.khdm, substr(p.djdate, 1, 4), substr(p.djdate, 6, 2), total(ifnull(p.a1, 0) * ifnull(p.a2, 0)) "
    "FROM pure_sales_rows p JOIN t01a02 kh ON kh.khdm = p.khdm "
    "WHERE (p.src = 'xs' AND p.djtypebh = '201' OR p.src = 'lx' AND p.djtypebh = '401') "
    "AND p.djdate >= ?1 AND p.djdate <= ?2 GROUP BY 1, 2, 3";

void Register(const std::string& what, const std::string& model, const std::string& request, const char* bare,
              const std::string& firstYear, const std::string& lastYear) {
    benchkit::RegisterPair(
        what, [=](benchmark::State& st) { benchkit::TimeList(st, model, request, what); },
        [=](benchmark::State& st) { Bare(st, bare, firstYear + "-01-01", lastYear + "-12-31"); });
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "trend_bench";
    bench.packages = {"Plug_p0216", "Plug_p0802"};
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
        Register("Tp0216/months, last year", "Tp0216",
                 R"({"sjtype":"1","sdate":")" + last + R"(-01","edate":")" + last + R"(-12"})", kSalesGroups, last,
                 last);
        Register("Tp0216/months, every year", "Tp0216",
                 R"({"sjtype":"1","sdate":")" + first + R"(-01","edate":")" + last + R"(-12"})", kSalesGroups, first,
                 last);
        Register("Tp0802/months, every year", "Tp0802",
                 R"({"sjtype":"1","sdate":")" + first + R"(","edate":")" + last + R"(","compare":"true"})",
                 kPureGroups, first, last);
    };
    bench.summary = [](const benchkit::SummaryReporter& reporter) {
        reporter.PrintSummary({.nameWidth = 30, .decimals = 1, .bareTitle = "bare query"});
    };
    return benchkit::RunBench(argc, argv, bench);
}
