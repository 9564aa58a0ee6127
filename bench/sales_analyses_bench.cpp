// Timings of the sales analyses on a large generated book, each through the
// dispatch and beside the bare SQLite query doing the same work on the same
// file:
//   - the sales statistics by customer (Tp0211) and by drug (Tp021101) and
//     the pure-sales statistics by customer (Tp0214) over the last year and
//     over the whole book, against the statements the call ran, recorded
//     and run again bare;
//   - the first, middle and last page of 20 rows, with their count and sums,
//     of the sales detail list (Tp021103) and the pure-sales detail list
//     (Tp021403) over the busiest month and of the receipts detail list
//     (Tp021303) over the last year, each in its own order (by date) and
//     by customer name, against the statements the call ran, recorded and
//     run again bare.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/sales_analyses_bench [<book file>] [--benchmark_filter=...]
//
// The book is a file made by orvo-bookgen with sales, flows and receipts
// (--sales-lines, --sales-return-lines, --flow-lines, --receipts); it is
// copied, and the copy's monthly unit costs are computed before the timing.
// Without one, a book of the generator's default size with 300,000 sales
// lines, 6,000 return lines, 60,000 flow lines and 30,000 receipts is made
// first. The run is skipped when the analysis packages are not built.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/book/month_totals.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "bench/benchkit.h"
#include "bench/replay.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::firstValue;

namespace {

struct Fixture {
    std::string yearFirst, yearLast;    // the last calendar year of the book
    std::string bookFirst, bookLast;    // every document
    std::string monthFirst, monthLast;  // the busiest month of sales lines
} fx;

void readFixture() {
    fx.bookFirst = firstValue("SELECT min(djdate) FROM t03a01");
    fx.bookLast = firstValue("SELECT max(djdate) FROM t03a01");
    const std::string year = fx.bookLast.substr(0, 4);
    fx.yearFirst = year + "-01-01";
    fx.yearLast = year + "-12-31";
    fx.monthFirst = firstValue(
        "SELECT substr(a.djdate, 1, 7) || '-01' AS m FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh "
        "WHERE a.djtypebh IN ('201','202') GROUP BY m ORDER BY count(*) DESC LIMIT 1");
    fx.monthLast = firstValue("SELECT date('" + fx.monthFirst + "', '+1 month', '-1 day')");
}

std::string request(const std::string& first, const std::string& last) {
    return R"({"sdate":")" + first + R"(","edate":")" + last + "\"}";
}

// Each statistic through the dispatch beside the statements that call ran,
// recorded and run again bare (bench/replay.h).
void RegisterStatistics() {
    for (const char* model : {"Tp0211", "Tp021101", "Tp0214"})
        for (const bool whole : {false, true}) {
            const std::string first = whole ? fx.bookFirst : fx.yearFirst, last = whole ? fx.bookLast : fx.yearLast;
            benchkit::replay::RegisterRecorded(std::string("Stat/") + model + (whole ? "/all years" : "/one year"),
                                               model, "GetList", request(first, last), 1000, request(first, last));
        }
}

// The detail lists' pages in their own order and by customer name, each
// beside the statements the call ran.
void RegisterPages() {
    const auto period = [](const std::string& first, const std::string& last) {
        return R"("sdate":")" + first + R"(","edate":")" + last + "\"";
    };
    const std::string month = period(fx.monthFirst, fx.monthLast), year = period(fx.yearFirst, fx.yearLast);
    for (const auto& [order, sort] : std::vector<std::pair<std::string, std::string>>{
             {"by date", ""}, {"by name", R"(,"sortfield":"khmc")"}}) {
        benchkit::replay::RegisterListPages("Page/Tp021103/month " + order, "Tp021103", month + sort);
        benchkit::replay::RegisterListPages("Page/Tp021303/year " + order, "Tp021303", year + sort);
        benchkit::replay::RegisterListPages("Page/Tp021403/month " + order, "Tp021403", month + sort);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "sales_analyses_bench";
    bench.packages = {"Plug_p0211", "Plug_p021101", "Plug_p0214", "Plug_p021103", "Plug_p021303", "Plug_p021403"};
    bench.generating = "one of the default size with sales, flows and receipts";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.salesLines = 300000;
        options.spec.salesReturnLines = 6000;
        options.spec.flowLines = 60000;
        options.spec.receipts = 30000;
    };
    bench.prepare = [] {
        // The reports cost at the monthly unit costs the cost thread keeps.
        const CostRunResult costs = RecalcMonthlyCost(*ORVO_BaseDB, "");
        if (!LoadCostDictionary(*ORVO_BaseDB)) throw std::runtime_error("the monthly costs cannot be read");
        // The new costs mark their months; rebuild them before the timing.
        if (!RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Sales))
            throw std::runtime_error("the monthly totals could not be rebuilt");
        readFixture();
        std::printf("book %s..%s: monthly costs of %zu products; busiest month %s\n", fx.bookFirst.c_str(),
                    fx.bookLast.c_str(), costs.products, fx.monthFirst.c_str());
        RegisterStatistics();
        RegisterPages();
    };
    bench.summary = benchkit::replay::PrintMisses;
    return benchkit::RunBench(argc, argv, bench);
}
