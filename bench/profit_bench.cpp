// Timings of the profit analyses on a large generated book, each through the
// dispatch and beside the bare grouped source statements on the same file:
//   - the detailed profit analyses by customer (Tp051402), by drug
//     (Tp051404) and by salesman (Tp051406) over the last calendar year of
//     the book, over the year to the book's last day (a part month at
//     either end) and over the whole book;
//   - against the same statements the computation runs (the stored monthly
//     totals of the whole months, the taxes at the rates of the period's
//     end, every source grouped over the days at either end), prepared once
//     and stepped through their rows; the bare side runs no rules, reads no
//     chart or tree and builds no reply.
// Before the timings the stored totals are rebuilt, and the rebuild of one
// month's profit totals is timed on its own.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/profit_bench [<book file>] [--benchmark_filter=...]
//
// The book is a file made by orvo-bookgen with sales, flows, receipts and
// finance documents; it is copied, and the copy's monthly unit costs are
// computed before the timing. Without one, a book of the generator's
// default size with the documents below is made first. The run is skipped
// when the profit packages are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/book/month_totals.h"
#include "base/kit/profit.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "bench/benchkit.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;

namespace {

struct Fixture {
    std::string yearFirst, yearLast;  // the last calendar year of the book's sales
    std::string toDateFirst;          // the day after the same day a year before the last sale
    std::string bookFirst, bookLast;  // every sale
} fx;

void readFixture() {
    fx.bookFirst = firstValue("SELECT min(djdate) FROM t03a01");
    fx.bookLast = firstValue("SELECT max(djdate) FROM t03a01");
    const int lastYear = std::stoi(fx.bookLast.substr(0, 4));
    // The last complete year when the book ends before December.
    const int year = fx.bookLast.substr(5, 5) == "12-31" ? lastYear : lastYear - 1;
    fx.yearFirst = std::to_string(year) + "-01-01";
    fx.yearLast = std::to_string(year) + "-12-31";
    // A year back from the last day, less a day: 2026-12-16 gives
    // 2025-12-17, two part months of about half a month each.
    fx.toDateFirst = firstValue("SELECT date('" + fx.bookLast + "', '-1 year', '+1 day')");
}

// The periods timed: the last calendar year, the year to the last day, the
// whole book.
enum class Period { Year, YearToDate, Book };

struct Run {
    std::string model;
    profit::Entity entity;
    Period period;
};

// The first day of the month after `month` ('yyyy-mm').
std::string NextMonthFirstDay(const std::string& month) {
    int y = std::stoi(month.substr(0, 4)), m = std::stoi(month.substr(5, 2)) + 1;
    if (m == 13) y += 1, m = 1;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-01", y, m);
    return text;
}

std::string First(const Run& r) {
    switch (r.period) {
        case Period::Year: return fx.yearFirst;
        case Period::YearToDate: return fx.toDateFirst;
        case Period::Book: return fx.bookFirst;
    }
    return {};
}
std::string Last(const Run& r) { return r.period == Period::Year ? fx.yearLast : fx.bookLast; }

void BM_Dispatch(benchmark::State& state, const Run& run) {
    Json request = Json::object();
    request["sdate"] = First(run);
    request["edate"] = Last(run);
    const std::string text = request.dump();
    const std::string reply = benchkit::TimeCalls(state, run.model, "GetList", text);
    std::size_t rows = 0;
    if (auto parsed = Json::parse(reply))
        if (const Json* records = parsed->find("Records")) rows = records->size();
    state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(reply.size() / 1024) + " KiB");
}

void BM_Bare(benchmark::State& state, const Run& run) {
    std::vector<benchkit::BareStatement> statements;
    for (const auto& s : profit::SourceStatements(run.entity, First(run), Last(run))) {
        benchkit::BareStatement bare{s.sql, {}};
        for (const auto& value : s.params) bare.params.push_back(std::get<std::string>(value));
        statements.push_back(std::move(bare));
    }
    benchkit::TimeBareStatements(state, statements);
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "profit_bench";
    bench.packages = {"Plug_p051402", "Plug_p051404", "Plug_p051406"};
    bench.generating = "one of the default size with sales, flows, receipts and finance documents";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.purchaseLines = 50000;
        options.spec.salesLines = 300000;
        options.spec.salesReturnLines = 6000;
        options.spec.flowLines = 60000;
        options.spec.receipts = 30000;
        options.spec.receivableAdjustments = 3000;
        options.spec.rebates = 2000;
        options.spec.stockAdjustmentLines = 5000;
        options.spec.inputInvoiceLines = 20000;
        options.spec.expenseVouchers = 20000;
        options.spec.otherIncomes = 5000;
        options.spec.salaryMonths = 60;
        options.spec.accrualRules = 5;
    };
    bench.prepare = [] {
        // The cost of sales reads the monthly unit costs the cost thread keeps.
        const CostRunResult costs = RecalcMonthlyCost(*ORVO_BaseDB, "");
        readFixture();
        std::printf("sales %s..%s, monthly costs of %zu products; one year: %s..%s; year to date: %s..%s\n",
                    fx.bookFirst.c_str(), fx.bookLast.c_str(), costs.products, fx.yearFirst.c_str(),
                    fx.yearLast.c_str(), fx.toDateFirst.c_str(), fx.bookLast.c_str());
        // The first call brings the accrual and commission documents up to
        // date; the timed calls find nothing due.
        call("Tp051402", "GetList", R"({"sdate":"0","edate":"0"})");
        auto start = std::chrono::steady_clock::now();
        if (!RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Profit))
            throw std::runtime_error("the monthly totals could not be rebuilt");
        const double refresh = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string month = fx.yearLast.substr(0, 7);
        ORVO_BaseDB->BeginTrans();
        start = std::chrono::steady_clock::now();
        const bool rebuilt = profit::RebuildMonth(*ORVO_BaseDB, month, month + "-01", NextMonthFirstDay(month));
        const double oneMonth = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!rebuilt || !ORVO_BaseDB->CommitTrans()) throw std::runtime_error("the profit totals could not be rebuilt");
        std::printf("monthly totals rebuilt after the cost run in %.1f s; the profit totals of %s alone in %.2f s\n",
                    refresh, month.c_str(), oneMonth);
        const std::vector<std::pair<std::string, Run>> runs = {
            {"Customers/year", {"Tp051402", profit::Entity::Customer, Period::Year}},
            {"Customers/year to date", {"Tp051402", profit::Entity::Customer, Period::YearToDate}},
            {"Customers/book", {"Tp051402", profit::Entity::Customer, Period::Book}},
            {"Drugs/year", {"Tp051404", profit::Entity::Drug, Period::Year}},
            {"Drugs/year to date", {"Tp051404", profit::Entity::Drug, Period::YearToDate}},
            {"Drugs/book", {"Tp051404", profit::Entity::Drug, Period::Book}},
            {"Salesmen/year", {"Tp051406", profit::Entity::Salesman, Period::Year}},
            {"Salesmen/year to date", {"Tp051406", profit::Entity::Salesman, Period::YearToDate}},
            {"Salesmen/book", {"Tp051406", profit::Entity::Salesman, Period::Book}},
        };
        for (const auto& [name, run] : runs)
            benchkit::RegisterPair(
                name, [r = run](benchmark::State& s) { BM_Dispatch(s, r); },
                [r = run](benchmark::State& s) { BM_Bare(s, r); });
    };
    bench.summary = [](const benchkit::SummaryReporter& reporter) {
        reporter.PrintSummary({.nameWidth = 28, .decimals = 1, .bareTitle = "bare sources"});
    };
    return benchkit::RunBench(argc, argv, bench);
}
