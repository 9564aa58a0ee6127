// Timings of the purchase analyses on a large generated book, each through
// the dispatch and beside the bare grouped query that sums the same stored
// monthly totals of the receipt lines per entity and month on the same
// file:
//   - the purchase trend (Tp0115 GetList) by month over every year of the
//     book, per supplier and per product, and by quarter per product;
//   - the same-period comparison (Tp0116 GetList) by month over the same
//     years with the ratio rows, per supplier and per product.
// The bare query is the one grouped statement over the stored totals,
// prepared once and stepped through its rows; it builds no reply. A summary of the
// times and their ratio follows the benchmarks' output.
//
//   build/bench/analysis_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/analysis_bench
//
// The book is a file made by orvo-bookgen (administrator admin / admin); it
// is copied. Without one, a book of the generator's default size (five
// years) is made in a temporary folder first. The run is skipped when the
// packages Plug_p0115 and Plug_p0116 are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::firstValue;

namespace {


// The years of the book's receipts.
struct Fixture {
    std::string firstYear, lastYear;
    std::int64_t lines = 0;
} fx;

void readFixture() {
    fx.firstYear = firstValue("SELECT substr(min(djdate), 1, 4) FROM t02a01 WHERE djtypebh = '101'");
    fx.lastYear = firstValue("SELECT substr(max(djdate), 1, 4) FROM t02a01 WHERE djtypebh = '101'");
    fx.lines = std::stoll(firstValue("SELECT count(*) FROM t02a02 b JOIN t02a01 a ON a.djbh = b.djbh "
                                     "WHERE a.djtypebh = '101'"));
}

// What a run asks: the module, per product or per supplier, by month or
// by quarter.
struct Analysis {
    std::string model;
    bool byProduct = false;
    bool quarters = false;
};

std::string request(const Analysis& a) {
    Json r = Json::object();
    r["lxtype"] = a.byProduct ? "2" : "1";
    r["sjtype"] = a.quarters ? "2" : "1";
    if (a.model == "Tp0115") {
        r["sdate"] = fx.firstYear + (a.quarters ? "~1" : "-01");
        r["edate"] = fx.lastYear + (a.quarters ? "~4" : "-12");
    } else {
        r["sdate"] = fx.firstYear;
        r["edate"] = fx.lastYear;
        r["compare"] = "true";
    }
    return r.dump();
}

void BM_Dispatch(benchmark::State& state, Analysis analysis) {
    const std::string reply = benchkit::TimeCalls(state, analysis.model, "GetList", request(analysis));
    std::size_t rows = 0;
    if (auto parsed = Json::parse(reply))
        if (const Json* records = parsed->find("Records")) rows = records->size();
    state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(reply.size() / 1024) + " KiB");
}

// The grouped statement alone: the stored monthly totals of the receipt
// lines of the years read per entity and month along the index led by
// both, as the modules read them, each result row read.
void BM_Bare(benchmark::State& state, Analysis analysis) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const std::string entity = analysis.byProduct ? "spdm" : "gysdm";
    const std::string sql = "SELECT ifnull(code, '') COLLATE NOCASE, CAST(substr(months, 1, 4) AS INTEGER), "
                            "CAST(substr(months, 6, 2) AS INTEGER), total(sl) + total(sl_low), "
                            "total(je) + total(je_low) FROM purchase_month_totals "
                            "WHERE entity = '" + entity + "' AND +months >= ?1 AND +months <= ?2 "
                            "GROUP BY code, months ORDER BY code, months";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    const std::string from = fx.firstYear + "-01", to = fx.lastYear + "-12";
    std::size_t rows = 0;
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, from.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, to.c_str(), -1, SQLITE_TRANSIENT);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 4));
            ++rows;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    state.SetLabel(std::to_string(rows) + " groups of " + std::to_string(fx.lines) + " lines");
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "analysis_bench";
    bench.packages = {"Plug_p0115", "Plug_p0116"};
    bench.prepare = [] {
        readFixture();
        std::printf("receipts %s to %s, %lld lines\n", fx.firstYear.c_str(), fx.lastYear.c_str(),
                    static_cast<long long>(fx.lines));
        const std::vector<std::pair<std::string, Analysis>> runs = {
            {"Trend/suppliers/months", {"Tp0115", false}},
            {"Trend/products/months", {"Tp0115", true}},
            {"Trend/products/quarters", {"Tp0115", true, true}},
            {"Comparison/suppliers/months", {"Tp0116", false}},
            {"Comparison/products/months", {"Tp0116", true}},
        };
        for (const auto& [name, analysis] : runs) {
            benchmark::RegisterBenchmark((name + "/dispatch").c_str(),
                                         [a = analysis](benchmark::State& s) { BM_Dispatch(s, a); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/bare").c_str(),
                                         [a = analysis](benchmark::State& s) { BM_Bare(s, a); })
                ->Unit(benchmark::kMillisecond);
        }
    };
    bench.summary = [](const benchkit::SummaryReporter& reporter) {
        reporter.PrintSummary({.nameWidth = 34, .decimals = 1, .bareTitle = "bare query"});
    };
    return benchkit::RunBench(argc, argv, bench);
}
