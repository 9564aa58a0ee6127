// Timings of the monthly cost recomputation on a large generated book, each
// beside the bare SQLite grouped query over the same movements on the same
// file:
//   - a full run (from the opening, every product and month): on an empty
//     cost table (every row inserted) and over the costs it stored before;
//   - a run from a document back-dated by one month (a purchase line dated a
//     month before the book's last movement, its price changed before every
//     run so that its product's months change);
//   - both once more through the cost thread: the request raised as a save
//     raises it, until the thread has committed and published the rebuilt
//     cost dictionary.
// A summary of the times and their ratio to the bare query follows the
// benchmarks' output, with the run's own breakdown (read, compute, write).
//
//   build/bench/cost_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/cost_bench
//
// The book is a file made by orvo-bookgen; it is copied, so nothing changes
// it. Without one, a five-year book of 5,000 products is made in a temporary
// folder first: 400,000 purchase lines, 50,000 purchase return lines,
// 400,000 sales lines, 50,000 sales return lines and 100,000 loss and
// overflow lines (the 1,000,000 lines the costs are computed from) and
// 100,000 transfer lines.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include <unistd.h>

#include "common/appdir.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "base/program/cost_thread.h"
#include "bench/bookgen/bookgen.h"
#include "common/dataset.h"
#include "data/datamodule.h"
#include "data/sqlite_start.h"

using namespace orvo;
namespace fs = std::filesystem;

namespace {

// The run's own grouped query over the cost movements.
constexpr char kGroupedMovements[] =
    "SELECT spdm, substr(djdate, 1, 4) || substr(djdate, 6, 2) AS months,"
    " total(CASE WHEN flag = '0' THEN sl ELSE 0 END) AS yrsl,"
    " total(CASE WHEN flag = '1' THEN 0 - sl ELSE 0 END) AS ycsl,"
    " total(cgsl) AS cgsl, total(cgsl * dj) AS je"
    " FROM CalculateCbJj WHERE djdate >= ?1 GROUP BY spdm, months";

struct Fixture {
    fs::path file;
    std::string lastDay;      // the last stock movement
    std::string backDated;    // a month before it
    std::string backDatedLine;  // mxguid of the back-dated purchase line
    std::int64_t movementLines = 0;  // lines CalculateCbJj lists
    std::int64_t products = 0;
    double price = 10;
} fx;

std::unique_ptr<TORVO_BaseDataModule> db;

void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db->Connection(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + ": " + sql);
    }
}

std::string firstValue(const std::string& sql) {
    DataSet q;
    if (db->ExeSQL(q, sql) <= 0) throw std::runtime_error("the book has nothing for: " + sql);
    return q.field(0).asString();
}

// The back-dated document: one purchase line of the first product, dated a
// month before the last movement.
void readFixture() {
    fx.lastDay = firstValue("SELECT max(djdate) FROM IODepotDetails WHERE djdate > '1900-01-01'");
    fx.backDated = firstValue("SELECT date('" + fx.lastDay + "', '-1 month')");
    fx.movementLines = std::stoll(firstValue("SELECT count(*) FROM CalculateCbJj"));
    fx.products = std::stoll(firstValue("SELECT count(*) FROM t01a03"));
    const std::string spdm = firstValue("SELECT spdm FROM t01a03 ORDER BY id LIMIT 1");
    fx.backDatedLine = "COST-BENCH-LINE";
    exec("INSERT INTO t02a01 (djbh, djtypebh, djdate, gysdm, ckdm) "
         "SELECT 'COST-BENCH-1', '101', '" + fx.backDated + "', gysdm, '' FROM t01a01 LIMIT 1");
    exec("INSERT INTO t02a02 (mxguid, djbh, spdm, a1, a2) VALUES ('" + fx.backDatedLine + "', 'COST-BENCH-1', '" +
         spdm + "', 50, 10)");
}

// Each run's breakdown, for the summary.
std::map<std::string, CostRunResult> breakdown;

void check(benchmark::State& state, const CostRunResult& r) {
    if (!r.done()) state.SkipWithError(("the run failed: " + r.failure).c_str());
}

std::string label(const CostRunResult& r) {
    char text[256];
    std::snprintf(text, sizeof text, "%zu products x %s..%s, %zu grouped rows, %zu rows written", r.products,
                  r.firstMonth.c_str(), r.lastMonth.c_str(), r.movementRows, r.rowsWritten);
    return text;
}

// ------------------------------------------------------------ the runs

void BM_FullRun_Empty(benchmark::State& state) {
    CostRunResult r;
    for (auto _ : state) {
        state.PauseTiming();
        exec("DELETE FROM t01a29");
        state.ResumeTiming();
        r = RecalcMonthlyCost(*db, "");
        LoadCostDictionary(*db);
        check(state, r);
    }
    breakdown["FullRun/empty table/run"] = r;
    state.SetLabel(label(r));
}

void BM_FullRun_Stored(benchmark::State& state) {
    CostRunResult r = RecalcMonthlyCost(*db, "");
    for (auto _ : state) {
        r = RecalcMonthlyCost(*db, "");
        LoadCostDictionary(*db);
        check(state, r);
    }
    breakdown["FullRun/stored costs/run"] = r;
    state.SetLabel(label(r));
}

void changeBackDatedPrice() {
    fx.price = fx.price == 10 ? 12 : 10;
    exec("UPDATE t02a02 SET a2 = " + std::to_string(fx.price) + " WHERE mxguid = '" + fx.backDatedLine + "'");
}

void BM_BackDated_Run(benchmark::State& state) {
    if (!RecalcMonthlyCost(*db, "").done()) state.SkipWithError("no full run to start from");
    CostRunResult r;
    for (auto _ : state) {
        state.PauseTiming();
        changeBackDatedPrice();
        state.ResumeTiming();
        r = RecalcMonthlyCost(*db, fx.backDated);
        LoadCostDictionary(*db);
        // A failed run ends the loop: a skipped benchmark may not pause its timer again.
        if (!r.done()) {
            check(state, r);
            break;
        }
    }
    breakdown["BackDated/one month/run"] = r;
    state.SetLabel(label(r));
}

void bare(benchmark::State& state, const std::string& from) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db->Connection(), kGroupedMovements, -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db->Connection()));
        return;
    }
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        sqlite3_bind_text(st, 1, from.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < 6; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    state.SetLabel(std::to_string(rows) + " grouped rows of " + std::to_string(fx.movementLines) + " movement lines");
}

// Through the thread: the request as a save raises it, until the thread has
// committed the run, published the dictionary and rebuilt what the new costs
// move in the stored totals.
void throughThread(benchmark::State& state, const std::string& from, const char* name) {
    CostRunResult last;
    std::mutex m;
    CostThread::Options options;
    options.databaseFile = fx.file;
    options.poll = std::chrono::milliseconds(1);
    options.runEnded = [&](const CostRunResult& r) {
        std::lock_guard lock(m);
        last = r;
    };
    DjChangeRequest.clear();
    CostThread thread(options);
    thread.start();
    // The thread's first pass publishes the stored costs; then it watches.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (auto _ : state) {
        state.PauseTiming();
        // The catching up that follows a run (the rules, the totals the
        // change marked) is not the run's: it ends before the next change.
        while (thread.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!from.empty()) changeBackDatedPrice();
        const std::uint64_t before = thread.completedRuns();
        state.ResumeTiming();
        SetDjChange(from);
        while (thread.completedRuns() == before || DjChangeRequest.peek())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    thread.stop();
    std::lock_guard lock(m);
    breakdown[name] = last;
    state.SetLabel(label(last));
}

// ------------------------------------------------------------ the summary

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    void PrintSummary() const {
        std::printf("\n%zu movement lines, %lld products; the back-dated document is dated %s\n",
                    static_cast<std::size_t>(fx.movementLines), static_cast<long long>(fx.products),
                    fx.backDated.c_str());
        std::printf("%-30s %10s %10s %7s   %8s %8s %8s\n", "", "run", "bare query", "ratio", "read", "compute",
                    "write");
        for (const auto& [fullName, seconds] : times_) {
            // The reported name carries "/iterations:<n>" at its end.
            const std::string name = fullName.substr(0, fullName.find("/iterations:"));
            const std::string what = name.substr(0, name.rfind('/'));
            const std::string bareName = what.rfind("FullRun", 0) == 0 ? "Bare/all movements" : "Bare/from a month back";
            if (name.rfind("Bare/", 0) == 0) continue;
            auto bareTime = times_.end();
            for (auto t = times_.begin(); t != times_.end(); ++t)
                if (t->first.rfind(bareName, 0) == 0) bareTime = t;
            const double b = bareTime == times_.end() ? 0 : bareTime->second;
            std::printf("%-30s %8.3f s %8.3f s %7.2f", name.c_str(), seconds, b, b > 0 ? seconds / b : 0.0);
            if (auto r = breakdown.find(name); r != breakdown.end())
                std::printf("   %6.3f s %6.3f s %6.3f s", r->second.readSeconds, r->second.computeSeconds,
                            r->second.writeSeconds);
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> times_;
};

fs::path TempDir() {
    std::random_device rd;
    return fs::temp_directory_path() / ("orvo-cost-bench-" + std::to_string(rd()) + std::to_string(rd()));
}

}  // namespace

int main(int argc, char** argv) {
    orvo::StartSqlite();
    benchmark::Initialize(&argc, argv);
    fs::path book;
    if (argc > 2) {
        std::cerr << "usage: cost_bench [<book file>] [benchmark options]\n";
        return 2;
    }
    if (argc == 2) book = argv[1];
    else if (const char* env = std::getenv("ORVO_BENCH_BOOK"); env && *env) book = env;

    const fs::path dir = TempDir();
    int status = 0;
    try {
        fx.file = dir / "data" / "erpdb.mdb";
        if (book.empty()) {
            std::cout << "no book given (argument or ORVO_BENCH_BOOK): generating a five-year book of "
                         "1,100,000 stock lines...\n";
            bookgen::GenerateOptions options;
            options.deliveredDb = orvo::DeliveredBookFile(ORVO_PROGRAM_DIR);
            options.out = fx.file;
            options.programDir = dir;
            options.spec.purchaseLines = 400000;
            options.spec.returnLines = 50000;
            options.spec.salesLines = 400000;
            options.spec.salesReturnLines = 50000;
            options.spec.stockAdjustmentLines = 100000;
            options.spec.transferLines = 100000;
            const auto summary = bookgen::GenerateBook(options);
            std::printf("generated in %.1f s\n", summary.seconds);
        } else {
            if (!fs::exists(book)) throw std::runtime_error("no book at " + book.string());
            fs::create_directories(dir / "data");
            fs::copy_file(book, fx.file);
        }
        db = std::make_unique<TORVO_BaseDataModule>(fx.file);
        if (!db->Connected()) throw std::runtime_error("cannot open " + fx.file.string());
        readFixture();

        const auto ms = benchmark::kSecond;
        benchmark::RegisterBenchmark("FullRun/empty table/run", BM_FullRun_Empty)->Unit(ms)->Iterations(3);
        benchmark::RegisterBenchmark("FullRun/stored costs/run", BM_FullRun_Stored)->Unit(ms)->Iterations(3);
        benchmark::RegisterBenchmark("FullRun/stored costs/thread", [](benchmark::State& s) {
            throughThread(s, "", "FullRun/stored costs/thread");
        })->Unit(ms)->Iterations(3);
        benchmark::RegisterBenchmark("BackDated/one month/run", BM_BackDated_Run)->Unit(ms)->Iterations(5);
        benchmark::RegisterBenchmark("BackDated/one month/thread", [](benchmark::State& s) {
            throughThread(s, fx.backDated, "BackDated/one month/thread");
        })->Unit(ms)->Iterations(5);
        benchmark::RegisterBenchmark("Bare/all movements", [](benchmark::State& s) { bare(s, ""); })
            ->Unit(ms)
            ->Iterations(3);
        const std::string monthBack = fx.backDated.substr(0, 8) + "01";
        benchmark::RegisterBenchmark("Bare/from a month back", [monthBack](benchmark::State& s) { bare(s, monthBack); })
            ->Unit(ms)
            ->Iterations(5);

        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintSummary();
    } catch (const std::exception& e) {
        std::cerr << "cost_bench: " << e.what() << "\n";
        status = 1;
    }
    ORVO_BaseDB_Thread.reset();
    db.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    benchmark::Shutdown();
    return status;
}
