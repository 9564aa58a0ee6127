// Timings of the sales analyses on a large generated book, each through the
// dispatch and beside the bare SQLite query doing the same work on the same
// file:
//   - the sales statistics by customer (Tp0211) and by drug (Tp021101) and
//     the pure-sales statistics by customer (Tp0214) over the last year and
//     over the whole book, against the statements the call ran, recorded
//     and run again bare;
//   - a page of 20 rows with its count and sums of the sales detail list
//     (Tp021103, the busiest month, by customer name, first and a deep
//     page), of the receipts detail list (Tp021303, the last year, by date)
//     and of the pure-sales detail list (Tp021403, the busiest month, by
//     date, first and a deep page), against the page query and the
//     aggregate over the same rows.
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
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/book/month_totals.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "bench/benchkit.h"
#include "bench/replay.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::Statement;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;

namespace {

constexpr int kRows = 20;

struct Fixture {
    std::string yearFirst, yearLast;    // the last calendar year of the book
    std::string bookFirst, bookLast;    // every document
    std::string monthFirst, monthLast;  // the busiest month of sales lines
    std::int64_t monthLines = 0;        // sales lines of that month (201, 202)
    std::int64_t monthPure = 0;         // pure-sales lines of that month
    std::int64_t yearReceipts = 0;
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
    const std::string month = " >= '" + fx.monthFirst + "' AND djdate <= '" + fx.monthLast + "'";
    fx.monthLines = std::stoll(firstValue("SELECT count(*) FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh WHERE "
                                          "a.djtypebh IN ('201','202') AND a.djdate" + month));
    fx.monthPure = std::stoll(firstValue("SELECT count(*) FROM pure_sales_rows WHERE djdate" + month));
    fx.yearReceipts = std::stoll(firstValue("SELECT count(*) FROM t03a04 WHERE djdate >= '" + fx.yearFirst +
                                            "' AND djdate <= '" + fx.yearLast + "'"));
}

std::string request(const std::string& first, const std::string& last, const std::string& more = "") {
    return R"({"sdate":")" + first + R"(","edate":")" + last + "\"" + more + "}";
}

void Dispatch(benchmark::State& state, const std::string& model, const std::string& text) {
    const std::string reply = benchkit::TimeCalls(state, model, "GetList", text);
    if (!succeeded(reply)) return;
    const auto parsed = Json::parse(reply);
    const Json* records = parsed ? parsed->find("Records") : nullptr;
    const std::size_t rows = records && records->isArray() ? records->items().size() : 0;
    state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(reply.size()) + " bytes");
}

// Reads every row of each statement (bound with the texts given) as text.
void Bare(benchmark::State& state, const std::vector<std::string>& sql, const std::vector<std::string>& params) {
    sqlite3* db = ORVO_BaseDB->Connection();
    std::vector<std::unique_ptr<Statement>> statements;
    for (const auto& s : sql) statements.push_back(std::make_unique<Statement>(db, s));
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (auto& st : statements) {
            const int count = sqlite3_bind_parameter_count(st->get());
            for (int i = 1; i <= count && i <= static_cast<int>(params.size()); ++i) st->text(i, params[i - 1]);
            std::size_t bytes = 0;
            rows += st->readAll(bytes);
        }
    }
    state.SetLabel(std::to_string(rows) + " rows");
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

void RegisterPages() {
    const auto deep = [](std::int64_t rows) { return std::max<std::int64_t>(1, (rows / kRows) * 4 / 5); };
    const std::string lines =
        "SELECT a.djdate, a.djbh, a.khdm, b.mxguid, b.spdm, b.a1 AS sl, b.a2 AS dj, b.a1 * b.a2 AS je, "
        "CASE WHEN b.a3 = 0 THEN 0.0 ELSE b.a4 * b.a5 END AS ysykfpje, a.a7 AS bz, c.djname AS xslx "
        "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh LEFT JOIN t01a24 c ON c.djtypebh = a.djtypebh "
        "WHERE a.djtypebh IN ('201','202') AND a.djdate >= ?1 AND a.djdate <= ?2";
    for (const std::int64_t page : {std::int64_t{1}, deep(fx.monthLines)}) {
        const std::string text = request(fx.monthFirst, fx.monthLast,
                                         R"(,"sortfield":"khmc","page":")" + std::to_string(page) + R"(","Rows":"20")");
        const std::vector<std::string> sql = {
            "SELECT info.* FROM (" + lines + ") info LEFT JOIN t01a22 px ON px.dm = info.khdm "
            "ORDER BY px.sortindex, info.djbh, info.mxguid LIMIT 20 OFFSET " + std::to_string((page - 1) * kRows),
            "SELECT count(*), total(sl), total(je), total(ysykfpje) FROM (" + lines + ")"};
        benchkit::RegisterPair(
            "Page/Tp021103/by name, page " + std::to_string(page),
            [=](benchmark::State& st) { Dispatch(st, "Tp021103", text); },
            [=](benchmark::State& st) { Bare(st, sql, {fx.monthFirst, fx.monthLast}); });
    }

    const std::string receipts =
        "SELECT djdate, djbh, khdm, total(hkyh) AS a2, total(hkzje) AS a3, kmdm, bz AS a1 FROM getXssK "
        "WHERE djdate >= ?1 AND djdate <= ?2 GROUP BY djdate, djbh, khdm, kmdm, bz";
    {
        const std::string text = request(fx.yearFirst, fx.yearLast, R"(,"page":"1","Rows":"20")");
        const std::vector<std::string> sql = {
            "SELECT * FROM (" + receipts + ") ORDER BY djdate, djbh LIMIT 20",
            "SELECT count(*), total(a2), total(a3) FROM (" + receipts + ")"};
        benchkit::RegisterPair(
            "Page/Tp021303/one year, page 1", [=](benchmark::State& st) { Dispatch(st, "Tp021303", text); },
            [=](benchmark::State& st) { Bare(st, sql, {fx.yearFirst, fx.yearLast}); });
    }

    const std::string pure =
        "SELECT p.djdate, p.djbh, p.khdm, CASE WHEN p.src = 'xs' AND p.djtypebh = '203' THEN 'r' ELSE 't' END "
        "AS xslx, p.spdm, p.a1 AS sl, p.a2 AS dj, p.a1 * p.a2 AS cxje, p.bz, p.mxguid FROM pure_sales_rows p "
        "WHERE (p.src = 'lx' OR p.djtypebh IN ('201','203')) AND p.djdate >= ?1 AND p.djdate <= ?2";
    for (const std::int64_t page : {std::int64_t{1}, deep(fx.monthPure)}) {
        const std::string text =
            request(fx.monthFirst, fx.monthLast,
                    R"(,"sortfield":"djdate","orderby":"asc","page":)" + std::to_string(page) + R"(,"Rows":20)");
        const std::vector<std::string> sql = {
            "SELECT * FROM (" + pure + ") ORDER BY djdate, mxguid LIMIT 20 OFFSET " +
                std::to_string((page - 1) * kRows),
            "SELECT count(*), total(CASE WHEN xslx = 'r' THEN -sl ELSE sl END), "
            "total(CASE WHEN xslx = 'r' THEN -cxje ELSE cxje END) FROM (" + pure + ")"};
        benchkit::RegisterPair(
            "Page/Tp021403/by date, page " + std::to_string(page),
            [=](benchmark::State& st) { Dispatch(st, "Tp021403", text); },
            [=](benchmark::State& st) { Bare(st, sql, {fx.monthFirst, fx.monthLast}); });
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
        std::printf("book %s..%s: monthly costs of %zu products; month %s with %lld sales lines and %lld pure-sales "
                    "lines; %lld receipts in %s\n",
                    fx.bookFirst.c_str(), fx.bookLast.c_str(), costs.products, fx.monthFirst.c_str(),
                    static_cast<long long>(fx.monthLines), static_cast<long long>(fx.monthPure),
                    static_cast<long long>(fx.yearReceipts), fx.yearFirst.substr(0, 4).c_str());
        RegisterStatistics();
        RegisterPages();
    };
    bench.summary = benchkit::replay::PrintMisses;
    return benchkit::RunBench(argc, argv, bench);
}
