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
//     recomputation asked for (as the recost pages ask), each followed by
//     the cost thread's run, and (d) an account added to the chart (as the
//     chart-of-accounts page adds one), which asks for no cost run.
// Every change is made through the dispatch as a page makes it; the cost
// thread runs as the program runs it, on its own connection, started with
// the book and watching for requests, and the first read waits for its run
// to end. Today is the book's last day (the day of its last sale).
//
// Each report and change is timed on a fresh copy of the book in use (so
// that no change or report refreshes what another one is timed on), opened
// and logged in as the program opens it: the report is read once untimed,
// then three times timed (the steady read: their median), then the change
// is made and the cost thread's run awaited (their time is the counter
// change_s), then the report is read once, timed (the first read). The
// steady read is the counter steady_ms beside the first read.
//
//   build/perf/bench/first_read_bench <book file> [--benchmark_filter=...]
//
// With ORVO_BENCH_SLOW_MS=<ms> the statements of the program's connection
// and of the cost thread's slower than that are printed as they run (their
// first 240 characters, or whole with ORVO_BENCH_SLOW_WHOLE set), and each
// cost run's start and end.
//
// The book is a file made by orvo-bookgen (the book of the timing table);
// without one, a book of the generator's default size with sales, flows,
// receipts, finance documents and accrual rules is made first. The run is
// skipped when a package is not built. It copies the book once for every
// report and change (40 times) into a folder under TMPDIR, besides the
// harness's first copy: give TMPDIR room for a copy.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/book/clock.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_thread.h"
#include "base/program/login.h"
#include "bench/benchkit.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Where the statements printed with ORVO_BENCH_SLOW_MS are timed from.
const Clock::time_point traceStart = Clock::now();

struct Line {
    std::string spdm;
    std::int64_t quantity = 0;
    std::int64_t priceCents = 0;
};

// What the reports and changes use, read from the book in use once.
struct Fixture {
    fs::path book;   // the working copy the program opens (data/erpdb.mdb)
    fs::path inUse;  // the book in use, copied to `book` before each timing
    std::string today, first;  // the reports' period: the twelve months up to today
    std::string yearAgo;       // the back-dated purchase's day
    std::string khdm, gysdm, zydm, ckdm, kmdm, kpdwdm;
    double rate = 0;
    std::vector<Line> saleLines;      // three sales of eight lines
    std::vector<Line> purchaseLines;  // ten lines
} fx;

std::unique_ptr<CostThread> costThread;

std::string money(std::int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100.0);
    return text;
}

// ------------------------------------------------------------ the book

void closeBook() {
    if (costThread) costThread->stop();
    costThread.reset();
    Logout();
    FreeGlobals();
}

// Copies a book file and writes it out: a save timed later must not wait
// for the kernel to write out the copy.
void copyBook(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ec;
        fs::remove(to.string() + suffix, ec);
    }
    const int file = ::open(to.c_str(), O_RDONLY);
    const bool written = file >= 0 && ::fsync(file) == 0;
    if (file >= 0) ::close(file);
    if (!written) throw std::runtime_error("cannot write out " + to.string());
}

// With ORVO_BENCH_SLOW_MS set, every statement of the program's connection
// that takes longer than that many milliseconds is printed with its time:
// where a first read spends its time.
int TraceSlowStatement(unsigned, void*, void* statement, void* nanoseconds) {
    static const double limit = [] {
        const char* env = std::getenv("ORVO_BENCH_SLOW_MS");
        return env && *env ? std::atof(env) : -1.0;
    }();
    const double ms = static_cast<double>(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
    if (limit >= 0 && ms > limit) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static const bool whole = std::getenv("ORVO_BENCH_SLOW_WHOLE") != nullptr;
        std::fprintf(stderr, "  slow %8.1f ms at %9.1f ms %s %.*s\n", ms, since(traceStart) * 1e3,
                     sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement)) == ORVO_BaseDB->Connection() ? "window"
                                                                                                          : "thread",
                     whole ? 1 << 30 : 240, sql ? sql : "");
        sqlite3_free(sql);
    }
    return 0;
}

// Opens the book as the program does: the connection, the login, and the
// cost thread, whose first pass publishes the period and the unit costs.
void openBook() {
    ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
    if (const char* env = std::getenv("ORVO_BENCH_SLOW_MS"); env && *env)
        sqlite3_trace_v2(ORVO_BaseDB->Connection(), SQLITE_TRACE_PROFILE, TraceSlowStatement, nullptr);
    LoginRequest login;
    login.loginName = "admin";
    login.password = "admin";
    if (const auto result = Login(login); !result.ok())
        throw std::runtime_error("login as admin/admin failed: " + result.message);
    DjChangeRequest.clear();
    CostThread::Options options;
    if (const char* env = std::getenv("ORVO_BENCH_SLOW_MS"); env && *env) {
        // Called on the thread, its connection open.
        options.runStarting = [](const std::string& from) {
            sqlite3_trace_v2(ORVO_BaseDB_Thread->Connection(), SQLITE_TRACE_PROFILE, TraceSlowStatement, nullptr);
            std::fprintf(stderr, "  cost run from '%s' at %9.1f ms\n", from.c_str(), since(traceStart) * 1e3);
        };
        options.runEnded = [](const CostRunResult& r) {
            std::fprintf(stderr, "  cost run ended at %9.1f ms: read %.3f s, compute %.3f s, write %.3f s, %zu rows\n",
                         since(traceStart) * 1e3, r.readSeconds, r.computeSeconds, r.writeSeconds, r.rowsWritten);
        };
    }
    costThread = std::make_unique<CostThread>(std::move(options));
    costThread->start();
    const auto start = Clock::now();
    while (GetSpCbDic()->empty()) {
        if (since(start) > 120) throw std::runtime_error("the cost thread published no costs");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A fresh copy of the book in use, open.
void freshBook() {
    closeBook();
    copyBook(fx.inUse, fx.book);
    openBook();
}

// Waits until the cost thread has run every request raised so far, and
// what follows its runs: a run completes its request before it catches up
// the rules and the stored totals, and is counted after them, so the
// request alone would end the wait during a second run's catching up.
void awaitCostRun(std::uint64_t runsBefore) {
    const auto start = Clock::now();
    while (costThread->completedRuns() == runsBefore || DjChangeRequest.peek() || costThread->busy()) {
        if (since(start) > 1800) throw std::runtime_error("the cost thread did not finish its run");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// ------------------------------------------------------------ the changes

std::string saleRequest(std::size_t first) {
    Json records = Json::array();
    for (std::size_t i = first; i < first + 8; ++i) {
        const Line& l = fx.saleLines[i];
        const bool invoiced = i % 3 == 0;
        Json line = Json::object();
        line["spdm"] = l.spdm;
        line["a1"] = std::to_string(l.quantity);
        line["a2"] = money(l.priceCents);
        line["a3"] = invoiced ? "true" : "false";
        line["kpdwdm"] = invoiced ? fx.kpdwdm : "";
        line["a4"] = invoiced ? std::to_string(l.quantity) : "";
        line["a5"] = invoiced ? money(l.priceCents) : "";
        line["a6"] = invoiced ? "0.13" : "";
        line["xsydm"] = fx.zydm;
        records.push_back(std::move(line));
    }
    Json request = Json::object();
    request["djdate"] = fx.today;
    request["xslx"] = "201";
    request["khdm"] = fx.khdm;
    request["zydm"] = fx.zydm;
    request["ckdm"] = fx.ckdm;
    request["bz"] = "基准测试";
    request["Records"] = std::move(records);
    return request.dump();
}

std::string purchaseRequest() {
    Json records = Json::array();
    std::int64_t total = 0;
    for (const Line& l : fx.purchaseLines) {
        Json line = Json::object();
        line["spdm"] = l.spdm;
        line["a1"] = std::to_string(l.quantity);
        line["a2"] = money(l.priceCents);
        line["a3"] = "0";
        records.push_back(std::move(line));
        total += l.quantity * l.priceCents;
    }
    Json request = Json::object();
    request["djbh"] = fx.yearAgo;
    request["djtypebh"] = "101";
    request["djdate"] = fx.yearAgo;
    request["gysdm"] = fx.gysdm;
    request["zydm"] = fx.zydm;
    request["ckdm"] = fx.ckdm;
    request["kmdm"] = fx.kmdm;
    request["sfkdate"] = fx.yearAgo;
    request["a5"] = money(total);
    request["a9"] = "基准测试";
    request["a11"] = "0";
    request["Records"] = std::move(records);
    return request.dump();
}

void mustSucceed(const std::string& what, const std::string& reply) {
    if (!succeeded(reply)) throw std::runtime_error(what + " answered: " + reply.substr(0, 300));
}

struct Change {
    std::string name;
    std::function<void()> make;
};

const std::vector<Change>& Changes() {
    static const std::vector<Change> changes = {
        {"a sale today",
         [] {
             const std::uint64_t runs = costThread->completedRuns();
             for (std::size_t sale = 0; sale < 3; ++sale) mustSucceed("the sale", call("Tp020101", "Add", saleRequest(8 * sale)));
             awaitCostRun(runs);
         }},
        {"a purchase a year back",
         [] {
             const std::uint64_t runs = costThread->completedRuns();
             mustSucceed("the purchase", call("Tp010101", "Add", purchaseRequest()));
             awaitCostRun(runs);
         }},
        {"a full cost run",
         [] {
             const std::uint64_t runs = costThread->completedRuns();
             SetDjChange("");
             awaitCostRun(runs);
         }},
        {"a new account",
         [] {
             const Json code = Json::parse(call("Tkjkm", "MakeBH", R"({"ParentBH":"3002"})")).value_or(Json());
             if (code.S("BH").empty()) throw std::runtime_error("no code for a new account below 3002");
             Json request = Json::object();
             request["parent"] = "3002";
             request["bh"] = code.S("BH");
             request["level"] = 2;
             request["a3"] = "基准测试费用";
             mustSucceed("the new account", call("Tkjkm", "Add", request.dump()));
         }},
    };
    return changes;
}

// ------------------------------------------------------------ the reports

struct Report {
    std::string name, model, request;
};

std::vector<Report> Reports() {
    const std::string period = R"("sdate":")" + fx.first + R"(","edate":")" + fx.today + "\"";
    return {
        {"BalanceSheet", "Tp0512", R"({"edate":")" + fx.today + "\"}"},
        {"ProfitAndLoss", "Tp0513", "{" + period + "}"},
        {"SalesStatistics", "Tp0211", "{" + period + "}"},
        {"SalesTrend", "Tp0216",
         R"({"sjtype":"1","sdate":")" + fx.first.substr(0, 7) + R"(","edate":")" + fx.today.substr(0, 7) + "\"}"},
        {"ProfitByCustomer", "Tp051402", "{" + period + "}"},
        {"ProfitByDrug", "Tp051404", "{" + period + "}"},
        {"ProfitBySalesman", "Tp051406", "{" + period + "}"},
        {"ExpenseDetail", "Tp051504", "{" + period + R"(,"sortfield":"khmc","page":"1","Rows":"20"})"},
        {"Receivables", "Tp0215", "{" + period + "}"},
        {"Statement", "Tp021503", "{" + period + R"(,"khdm":")" + fx.khdm + R"(","page":"1","Rows":"20"})"},
    };
}

double timedCall(const Report& r, std::string& reply) {
    const auto start = Clock::now();
    reply = call(r.model, "GetList", r.request);
    return since(start);
}

// One report after one change, on a fresh copy of the book in use.
void FirstRead(benchmark::State& state, const Report& report, const Change& change) {
    for (auto _ : state) {
        try {
            freshBook();
            std::string reply;
            timedCall(report, reply);
            mustSucceed(report.model, reply);
            std::vector<double> steady;
            for (int i = 0; i < 3; ++i) steady.push_back(timedCall(report, reply));
            std::sort(steady.begin(), steady.end());
            const auto changeStart = Clock::now();
            if (std::getenv("ORVO_BENCH_SLOW_MS"))
                std::fprintf(stderr, "  change from %9.1f ms\n", since(traceStart) * 1e3);
            change.make();
            const double changeSeconds = since(changeStart);
            if (std::getenv("ORVO_BENCH_SLOW_MS"))
                std::fprintf(stderr, "  first read from %9.1f ms\n", since(traceStart) * 1e3);
            const double first = timedCall(report, reply);
            mustSucceed(report.model, reply);
            state.SetIterationTime(first);
            state.counters["steady_ms"] = steady[1] * 1e3;
            state.counters["change_s"] = changeSeconds;
            state.SetLabel("change " + std::to_string(static_cast<int>(changeSeconds * 1000)) + " ms, reply " +
                           std::to_string(reply.size() / 1024) + " KiB");
            std::printf("%-18s after %-24s first %10.1f ms, steady %8.1f ms, change %8.1f ms\n",
                        report.name.c_str(), change.name.c_str(), first * 1e3, steady[1] * 1e3,
                        changeSeconds * 1e3);
            std::fflush(stdout);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

void readFixture() {
    fx.today = firstValue("SELECT max(djdate) FROM t03a01 WHERE djtypebh IN ('201', '202')");
    fx.first = firstValue("SELECT date('" + fx.today + "', '-1 year', '+1 day')");
    fx.yearAgo = firstValue("SELECT date('" + fx.today + "', '-1 year')");
    fx.khdm = firstValue("SELECT khdm FROM t03a01 WHERE djtypebh IN ('201', '202') GROUP BY khdm "
                         "ORDER BY count(*) DESC, khdm LIMIT 1");
    fx.gysdm = firstValue("SELECT gysdm FROM t01a01 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.zydm = firstValue("SELECT zydm FROM t01a06 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.ckdm = firstValue("SELECT ckdm FROM t01a09 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.kmdm = firstValue("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    fx.kpdwdm = firstValue("SELECT kpdwdm FROM t01a07 WHERE zt = 1 ORDER BY id LIMIT 1");
    // Products the business sells, at the prices it sells and buys them at
    // in the last year.
    DataSet products;
    if (ORVO_BaseDB->ExeSQL(products,
                            "SELECT l.spdm, CAST(round(avg(l.a2) * 100) AS INTEGER) AS sold, "
                            "(SELECT CAST(round(avg(p.a2) * 100) AS INTEGER) FROM t02a02 p WHERE p.spdm = l.spdm) "
                            "AS bought FROM t03a02 l JOIN t03a01 h ON h.djbh = l.djbh "
                            "WHERE h.djdate >= ? AND h.djtypebh IN ('201', '202') GROUP BY l.spdm "
                            "ORDER BY count(*) DESC, l.spdm LIMIT 34",
                            SqlParams{fx.first}) < 34)
        throw std::runtime_error("the book sells fewer than 34 products in its last year");
    int i = 0;
    for (products.first(); !products.eof(); products.next(), ++i) {
        const std::string spdm = products.field("spdm").asString();
        if (i < 24) fx.saleLines.push_back({spdm, 1 + i % 10, products.field("sold").asInteger()});
        else fx.purchaseLines.push_back({spdm, 50, std::max<std::int64_t>(1, products.field("bought").asInteger())});
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The book file given, as the harness reads it: the first argument that
    // is no benchmark option, or ORVO_BENCH_BOOK.
    for (int i = 1; i < argc && fx.inUse.empty(); ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0) fx.inUse = fs::absolute(argv[i]);
    if (const char* env = std::getenv("ORVO_BENCH_BOOK"); fx.inUse.empty() && env && *env)
        fx.inUse = fs::absolute(env);
    benchkit::Bench bench;
    bench.name = "first_read_bench";
    bench.packages = {"Plug_p0512",   "Plug_p0513",   "Plug_p0211",   "Plug_p0216", "Plug_p051402",
                      "Plug_p051404", "Plug_p051406", "Plug_p051504", "Plug_p0215", "Plug_p021503",
                      "Plug_p020101", "Plug_p010101", "Plug_Kjkm"};
    bench.generating = "one of the default size with sales, flows, receipts, finance documents and accrual rules";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.openingMonths = 2;
        options.spec.purchaseLines = 100000;
        options.spec.paidLaterShare = 0.95;
        options.spec.salesLines = 300000;
        options.spec.salesReturnLines = 6000;
        options.spec.flowLines = 60000;
        options.spec.receipts = 30000;
        options.spec.receivableAdjustments = 3000;
        options.spec.inputInvoiceLines = 20000;
        options.spec.taxPayments = 600;
        options.spec.expenseVouchers = 20000;
        options.spec.otherIncomes = 5000;
        options.spec.salaryMonths = 60;
        options.spec.accrualRules = 5;
    };
    bench.prepare = [] {
        readFixture();
        // The book's clock stands on its last day: the rules are due as on
        // that day, and today's sales are dated on it.
        SetToday(fx.today);
        // The book given is read, never changed: it is the book in use each
        // timing starts from. A book generated here is copied aside first.
        fx.book = ProgramDir() / "data" / "erpdb.mdb";
        closeBook();
        if (fx.inUse.empty()) {
            fx.inUse = ProgramDir() / "book-in-use.mdb";
            copyBook(fx.book, fx.inUse);
        }
        openBook();
        std::printf("book in use: today %s, reports over %s..%s, purchase dated %s\n", fx.today.c_str(),
                    fx.first.c_str(), fx.today.c_str(), fx.yearAgo.c_str());
        for (const Change& change : Changes())
            for (const Report& report : Reports())
                benchmark::RegisterBenchmark((report.name + "/after " + change.name).c_str(),
                                             [report, &change](benchmark::State& s) { FirstRead(s, report, change); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
    };
    bench.summary = [](const benchkit::SummaryReporter&) {};
    bench.finish = [] {
        if (costThread) costThread->stop();
        costThread.reset();
        SetToday("");
    };
    return benchkit::RunBench(argc, argv, bench);
}
