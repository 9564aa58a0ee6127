// The first read of each report after a change to the book in use, beside
// the steady read of the same call, on a large generated book:
//   - the reports: the balance sheet (Tp0512) at today, the profit and loss
//     statement (Tp0513), the sales statistics by customer (Tp0211), the
//     monthly sales trend by customer (Tp0216), the profit analyses by
//     customer, drug and salesman (Tp051402, Tp051404, Tp051406), the
//     expense detail by customer name, first page (Tp051504), the
//     receivables query (Tp0215) and the statement of the customer with the
//     most sales, first page (Tp021503), each over the twelve months up to
//     today;
//   - the changes: (a) three sales of eight lines saved today, (b) a
//     purchase receipt of ten lines dated a year back, (c) a full cost
//     recomputation asked for (through the sale form's cost trigger), each followed by
//     the cost thread's run, and (d) an account added to the chart (as the
//     chart-of-accounts page adds one), which asks for no cost run.
// Every change is made through the dispatch as a page makes it; the cost
// thread runs as the program runs it, on its own connection, started with
// the book and watching for requests, and the first read waits for its run
// to end (bench/book_in_use.h: today is the book's last day; the statements
// slower than ORVO_BENCH_SLOW_MS are printed).
//
// Each report and change is timed on a fresh copy of the book in use (so
// that no change or report refreshes what another one is timed on), opened
// and logged in as the program opens it: the report is read once untimed,
// then three times timed (the steady read: their median), then the change
// is made and the cost thread's run awaited (their time is the counter
// change_s, the median), then the report is read once, timed (the first
// read). The change and the first read are repeated on the same copy
// (ORVO_BENCH_REPEATS times, 3 unless set): each repeat's change marks
// afresh what the read before brought up to date, as the same change made
// by hand again would. The timed value is the median first read, the
// fastest and the slowest the counters best_ms and worst_ms; the steady
// read is the counter steady_ms beside it.
//
//   build/perf/bench/first_read_bench <book file> [--benchmark_filter=...]
//
// The book is a file made by orvo-bookgen (the book of the timing table);
// without one, a book of the generator's default size with sales, flows,
// receipts, finance documents and accrual rules is made first. The run is
// skipped when a package is not built. It copies the book once for every
// report and change (40 times) into a folder under TMPDIR, besides the
// harness's first copy: give TMPDIR room for a copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchkit.h"
#include "bench/book_in_use.h"

using namespace orvo;
using namespace orvo::bookinuse;

namespace {

struct Change {
    std::string name;
    std::function<void()> make;
};

const std::vector<Change>& Changes() {
    static const std::vector<Change> changes = {
        {"a sale today",
         [] {
             const std::uint64_t runs = costThread->completedRuns();
             for (int sale = 0; sale < 3; ++sale) saveSaleToday(sale);
             awaitCostRun(runs);
         }},
        {"a purchase a year back",
         [] {
             const std::uint64_t runs = costThread->completedRuns();
             savePurchaseYearBack();
             awaitCostRun(runs);
         }},
        {"a full cost run",
         [] {
             const std::uint64_t runs = costThread->completedRuns();
             askFullCostRun();
             awaitCostRun(runs);
         }},
        {"a new account", [] { addAccount(); }},
    };
    return changes;
}

// One report after one change, on a fresh copy of the book in use.
void FirstRead(benchmark::State& state, const Report& report, const Change& change) {
    for (auto _ : state) {
        try {
            freshBook();
            std::string reply;
            timedRead(report, reply);
            mustSucceed(report.model, reply);
            std::vector<double> steady;
            for (int i = 0; i < 3; ++i) steady.push_back(timedRead(report, reply));
            std::vector<double> firsts, changes;
            for (int i = 0; i < Repeats(); ++i) {
                const auto changeStart = Clock::now();
                change.make();
                changes.push_back(since(changeStart));
                if (std::getenv("ORVO_BENCH_SLOW_MS"))
                    std::fprintf(stderr, "  first read from %9.1f ms\n", sinceStart() * 1e3);
                firsts.push_back(timedRead(report, reply));
                mustSucceed(report.model, reply);
            }
            state.SetIterationTime(median(firsts));
            state.counters["best_ms"] = fastest(firsts) * 1e3;
            state.counters["worst_ms"] = slowest(firsts) * 1e3;
            state.counters["repeats"] = Repeats();
            state.counters["steady_ms"] = median(steady) * 1e3;
            state.counters["change_s"] = median(changes);
            state.SetLabel("change " + std::to_string(static_cast<int>(median(changes) * 1000)) + " ms, reply " +
                           std::to_string(reply.size() / 1024) + " KiB");
            std::printf("%-18s after %-24s first", report.name.c_str(), change.name.c_str());
            for (double s : firsts) std::printf(" %9.1f", s * 1e3);
            std::printf(" ms, steady %8.1f ms, change %8.1f ms\n", median(steady) * 1e3, median(changes) * 1e3);
            std::fflush(stdout);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return benchkit::RunBench(argc, argv, BenchOnBookInUse("first_read_bench", argc, argv, [] {
        for (const Change& change : Changes())
            for (const Report& report : Reports())
                benchmark::RegisterBenchmark((report.name + "/after " + change.name).c_str(),
                                             [report, &change](benchmark::State& s) { FirstRead(s, report, change); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
    }));
}
