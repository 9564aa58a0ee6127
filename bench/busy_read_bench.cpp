// What a user meets who opens a report while the program's cost thread still
// works on a change, on a large generated book in use (bench/book_in_use.h):
//   - for each change (an eight-line sale today, a purchase receipt of ten
//     lines a year back, the first line of a sale two years back edited, a
//     full cost run asked for, an account added, and the sale today on a
//     busy day: its copy of the book holds each of today's sales four
//     times more, saved through the dispatch before its first timing) and
//     each of the ten reports, the report read through the dispatch at once after the
//     change's save returns ("Read/<report>/at once/after <change>") and 1 s
//     after it returns (".../1 s after/..."), each time after a fresh change
//     of that kind (ORVO_BENCH_REPEATS times, 3 unless set), so that every
//     read meets fresh marks. The timed value is the median read; the
//     counters give the fastest and the worst read (best_ms, worst_ms), the
//     reads that answered a failure (failures), the median
//     time from the save's return until the thread was idle (idle_s,
//     watched while the report is read) and the steady read of the same call with the
//     thread idle before the changes (steady_ms, median of three);
//   - per change, the thread's time to idle from the save's return with no
//     read in between ("Idle/after <change>", median of the repeats;
//     best_ms, worst_ms):
//     idle is no run or catching up under way or left to do
//     (CostThread::busy()) and no request pending;
//   - the book's size ("Book/size": the counter bytes, the file of the book
//     in use), and on the console its pages by table and index (SQLite's
//     dbstat).
// The cost thread runs as the program runs it: started with the book,
// watching for requests; nothing waits for it but the wait between one
// change's reads and the next change.
//
//   build/perf/bench/busy_read_bench <book file> [--benchmark_filter=...]
//
// With ORVO_BENCH_REPLIES=<folder>, each timed read's reply is written
// there, and the same call's reply once the thread is idle after that
// change: "<report> <at once|1 s after> <change> <n>.json" and
// "... <n> idle.json", to compare a build's replies with another's (cmp),
// and each read with what the book answers once every rebuild is done.
//
// Each kind of change works on one fresh copy of the book in use, made when
// its first timing begins (the first kind takes the harness's copy), and its
// changes accumulate there: the book after a change is a book in use too.
// Give TMPDIR room for a copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
#include "bench/book_in_use.h"
#include "common/dataset.h"
#include "data/datamodule.h"

using namespace orvo;
using namespace orvo::bookinuse;
using benchkit::succeeded;
namespace fs = std::filesystem;

namespace {


// Writes a reply into the folder ORVO_BENCH_REPLIES names, if any.
void keepReply(const std::string& name, const std::string& reply) {
    const char* folder = std::getenv("ORVO_BENCH_REPLIES");
    if (!folder || !*folder) return;
    fs::create_directories(folder);
    if (std::FILE* file = std::fopen((fs::path(folder) / (name + ".json")).c_str(), "wb")) {
        std::fwrite(reply.data(), 1, reply.size(), file);
        std::fclose(file);
    }
}

struct Change {
    std::string name;
    // The page's save; `made` counts the changes of this kind before it.
    std::function<void(int made)> save;
    // What the kind's working copy holds besides the book in use, made
    // once on it before its first change.
    std::function<void()> prepare = nullptr;
};

// How many times its usual sales the busy day holds: today's sales saved
// again through the dispatch on the working copy.
constexpr int kBusyDayTimes = 5;

const std::vector<Change>& Changes() {
    static const std::vector<Change> changes = {
        {"a sale today", [](int made) { saveSaleToday(made); }},
        {"a purchase a year back", [](int) { savePurchaseYearBack(); }},
        // Up and down in turn, so that the sale stays as it was in between.
        {"a sales line edited two years back", [](int made) { editSalesLineTwoYearsBack(made % 2 == 0); }},
        {"a full cost run", [](int) { askFullCostRun(); }},
        {"a new account", [](int) { addAccount(); }},
        // The work after a sale must not grow with the sales its day holds.
        {"a sale today on a day of " + std::to_string(kBusyDayTimes) + " times the usual sales",
         [](int made) { saveSaleToday(made); },
         [] {
             const auto start = Clock::now();
             const int saved = copyTodaysSales(kBusyDayTimes - 1);
             const double seconds = awaitIdle(start);
             std::printf("busy day: %d copies of today's sales saved, thread idle after %.1f s\n", saved, seconds);
             std::fflush(stdout);
         }},
    };
    return changes;
}

// The kind of change the open working copy serves; empty while it is the
// harness's copy, untouched.
std::string bookServes;

// The working copy for a kind of change, with the thread idle.
void bookFor(const Change& change) {
    if (bookServes != change.name) {
        if (!bookServes.empty()) freshBook();
        bookServes = change.name;
        if (change.prepare) change.prepare();
    }
    awaitIdle(Clock::now());
}

// Makes one change of its kind; answers when its save returned.
Clock::time_point makeChange(const Change& change) {
    static std::map<std::string, int> made;
    change.save(made[change.name]++);
    return Clock::now();
}

// Watches for the cost thread to be idle from a change's save returning,
// while the caller reads.
class IdleWatch {
public:
    explicit IdleWatch(Clock::time_point saved)
        : watcher_([this, saved] {
              try {
                  seconds_ = awaitIdle(saved);
              } catch (...) {
                  failure_ = std::current_exception();
              }
          }) {}
    ~IdleWatch() {
        if (watcher_.joinable()) watcher_.join();
    }
    IdleWatch(const IdleWatch&) = delete;
    IdleWatch& operator=(const IdleWatch&) = delete;

    // Waits for the thread to be idle; answers the seconds from the save.
    double seconds() {
        watcher_.join();
        if (failure_) std::rethrow_exception(failure_);
        return seconds_;
    }

private:
    double seconds_ = 0;
    std::exception_ptr failure_;
    std::thread watcher_;
};

void IdleAfter(benchmark::State& state, const Change& change) {
    for (auto _ : state) {
        try {
            bookFor(change);
            std::vector<double> idle;
            for (int i = 0; i < Repeats(); ++i) idle.push_back(awaitIdle(makeChange(change)));
            state.SetIterationTime(median(idle));
            state.counters["best_ms"] = fastest(idle) * 1e3;
            state.counters["worst_ms"] = slowest(idle) * 1e3;
            state.counters["repeats"] = Repeats();
            std::printf("%-44s idle after %-36s", "thread", change.name.c_str());
            for (double s : idle) std::printf(" %9.1f", s * 1e3);
            std::printf(" ms\n");
            std::fflush(stdout);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

void ReadAfter(benchmark::State& state, const Report& report, const Change& change, bool oneSecondLater) {
    for (auto _ : state) {
        try {
            bookFor(change);
            std::string reply;
            timedRead(report, reply);
            mustSucceed(report.model, reply);
            std::vector<double> steady;
            for (int i = 0; i < 3; ++i) steady.push_back(timedRead(report, reply));
            std::vector<double> reads, idle;
            int failures = 0;
            std::string failure;
            for (int i = 0; i < Repeats(); ++i) {
                const auto saved = makeChange(change);
                IdleWatch watch(saved);
                if (oneSecondLater) std::this_thread::sleep_until(saved + std::chrono::seconds(1));
                reads.push_back(timedRead(report, reply));
                if (!succeeded(reply)) {
                    ++failures;
                    if (failure.empty()) failure = reply.substr(0, 200);
                }
                idle.push_back(watch.seconds());
                const std::string name = report.name + (oneSecondLater ? " 1 s after " : " at once ") +
                                         change.name + " " + std::to_string(i);
                keepReply(name, reply);
                if (std::getenv("ORVO_BENCH_REPLIES")) {
                    std::string settled;
                    timedRead(report, settled);
                    keepReply(name + " idle", settled);
                }
            }
            state.SetIterationTime(median(reads));
            state.counters["best_ms"] = fastest(reads) * 1e3;
            state.counters["worst_ms"] = slowest(reads) * 1e3;
            state.counters["failures"] = failures;
            state.counters["repeats"] = Repeats();
            state.counters["idle_s"] = median(idle);
            state.counters["steady_ms"] = median(steady) * 1e3;
            state.SetLabel(failure.empty() ? "reply " + std::to_string(reply.size() / 1024) + " KiB"
                                           : "failed: " + failure);
            std::printf("%-18s %-10s after %-36s", report.name.c_str(), oneSecondLater ? "1 s after" : "at once",
                        change.name.c_str());
            for (double s : reads) std::printf(" %9.1f", s * 1e3);
            std::printf(" ms, steady %8.1f ms, idle %6.2f s, %d failed%s%s\n", median(steady) * 1e3, median(idle),
                        failures, failure.empty() ? "" : ": ", failure.c_str());
            std::fflush(stdout);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// The book in use's file as the program keeps it (the working copy, brought
// forward and compacted as an upgrade leaves it, not the file it was copied
// from), and its pages by table and index on the console: each table with
// its indexes, largest first.
void BookSize(benchmark::State& state) {
    for (auto _ : state) {
        const auto bytes = fs::file_size(fx.book);
        state.counters["bytes"] = static_cast<double>(bytes);
        std::printf("book in use %s: %.3f GB (%ju bytes)\n", fx.book.c_str(), static_cast<double>(bytes) / 1e9,
                    static_cast<uintmax_t>(bytes));
        // The working copy is still the book in use: nothing has changed it.
        DataSet pages;
        if (ORVO_BaseDB->ExeSQL(pages,
                                "SELECT s.name, ifnull(m.type, 'table') AS type, ifnull(m.tbl_name, s.name) AS owner, "
                                "s.pgsize AS bytes, sum(s.pgsize) OVER (PARTITION BY ifnull(m.tbl_name, s.name)) "
                                "AS owned FROM dbstat s LEFT JOIN sqlite_master m ON m.name = s.name "
                                "WHERE s.aggregate = TRUE ORDER BY owned DESC, owner, type DESC, bytes DESC") < 0) {
            state.SkipWithError("the book's pages by table cannot be read (dbstat)");
            break;
        }
        double counted = 0;
        std::printf("%-44s %12s %7s\n", "table (with its indexes) / index", "MB", "share");
        for (pages.first(); !pages.eof(); pages.next()) {
            const double size = pages.field("bytes").asFloat();
            const bool table = pages.field("type").asString() == "table";
            counted += size;
            if (table)
                std::printf("%-44s %12.1f %6.1f%%  (with its indexes %.1f MB, %.1f%%)\n",
                            pages.field("name").asString().c_str(), size / 1e6, 100 * size / bytes,
                            pages.field("owned").asFloat() / 1e6, 100 * pages.field("owned").asFloat() / bytes);
            else
                std::printf("  %-42s %12.1f %6.1f%%\n", pages.field("name").asString().c_str(), size / 1e6,
                            100 * size / bytes);
        }
        std::printf("%-44s %12.1f %6.1f%%  (free pages and the header's)\n", "not in any table or index",
                    (static_cast<double>(bytes) - counted) / 1e6, 100 * (static_cast<double>(bytes) - counted) / bytes);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return benchkit::RunBench(argc, argv, BenchOnBookInUse("busy_read_bench", argc, argv, [] {
        benchmark::RegisterBenchmark("Book/size", BookSize)->Iterations(1);
        for (const Change& change : Changes()) {
            benchmark::RegisterBenchmark(("Idle/after " + change.name).c_str(),
                                         [&change](benchmark::State& s) { IdleAfter(s, change); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
            for (const Report& report : Reports())
                for (const bool later : {false, true})
                    benchmark::RegisterBenchmark(
                        ("Read/" + report.name + (later ? "/1 s after" : "/at once") + "/after " + change.name).c_str(),
                        [report, &change, later](benchmark::State& s) { ReadAfter(s, report, change, later); })
                        ->Unit(benchmark::kMillisecond)
                        ->UseManualTime()
                        ->Iterations(1);
        }
    }));
}
