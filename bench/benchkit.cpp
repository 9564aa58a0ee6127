/*
 * Times calls made through the program's dispatcher beside bare SQL statements and prints the
 * ratio of the two. RunBench puts a generated or copied book into a temporary directory, logs in,
 * loads the modules, runs the registered benchmarks and then takes all of it down. RegisterPair
 * names the two halves of a pair with the endings /dispatch and /bare, and SummaryReporter later
 * joins its recorded times by those names. Statement wraps one prepared SQLite statement; the
 * price, cost request and name page helpers build on its cycle of bind, step and reset. The bare
 * timings and RunBench share the global connection ORVO_BaseDB.
 */
#include "bench/benchkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "base/program/setup.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/json.h"
#include "core/installer.h"
#include "core/module_mgr.h"
#include "core/registry.h"
#include "data/datamodule.h"
#include "data/sqlite_start.h"

namespace orvo::benchkit {

namespace fs = std::filesystem;

// A count of zero or less throws, so a caller that gets an empty string knows it came from the
// field and not from a missing row.
std::string firstValue(const std::string& sql) {
    DataSet q;
    if (ORVO_BaseDB->ExeSQL(q, sql) <= 0) throw std::runtime_error("the book has nothing for: " + sql);
    return q.field(0).asString();
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before it is freed, because SQLite allocates it and the throw below
        // would otherwise leak it. SQLite can also leave the pointer null, hence the "?".
        std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + ": " + sql);
    }
}

// An exception becomes an ordinary reply string, so it cannot escape from a timed loop; TimeCalls
// finds it afterwards when it tests the reply with succeeded.
std::string call(const std::string& model, const std::string& action, const std::string& param) {
    try {
        return DoOptions(model, action, param);
    } catch (const std::exception& e) {
        return std::string("dispatch error: ") + e.what();
    }
}

bool succeeded(const std::string& reply) {
    auto parsed = Json::parse(reply);
    return parsed && parsed->I("ReturnCode") == 0;
}

std::string TimeCalls(benchmark::State& state, const std::string& model, const std::string& action,
                      const std::string& param) {
    // One call untimed first: a call that outlasts the minimum time is
    // timed once, and that time would be of the first call alone, which
    // reads the rows into the caches and grows the heap to the reply's size
    // (the bare statements run after it and find both done). The reply is
    // read once, after the loop: parsing it is the caller's page's work,
    // not the call's.
    std::string reply = call(model, action, param);
    for (auto _ : state) reply = call(model, action, param);
    // What is tested is the reply of the last call, since each pass of the loop overwrites the one
    // before. The quoted part is cut to 300 characters to keep the error line readable.
    if (!succeeded(reply)) state.SkipWithError((action + " answered: " + reply.substr(0, 300)).c_str());
    return reply;
}

// Statements are prepared before the loop, so the time covers binding, stepping and resetting but
// not parsing the SQL. A failed prepare marks the benchmark as skipped and returns before the loop
// is entered.
void TimeBareStatements(benchmark::State& state, const std::vector<BareStatement>& statements) {
    sqlite3* db = ORVO_BaseDB->Connection();
    std::vector<std::unique_ptr<Statement>> prepared;
    try {
        for (const auto& b : statements) prepared.push_back(std::make_unique<Statement>(db, b.sql));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::int64_t rows = 0;
    try {
        for (auto _ : state) {
            // Starting from zero on each pass makes the label show the rows of one pass, not the
            // sum over all iterations.
            rows = 0;
            for (std::size_t i = 0; i < prepared.size(); ++i) {
                Statement& st = *prepared[i];
                // Values are bound again on every pass because Statement::reset clears them.
                // SQLite counts parameters from 1 and columns from 0, hence p + 1 here and column
                // 0 below.
                for (std::size_t p = 0; p < statements[i].params.size(); ++p)
                    st.text(static_cast<int>(p + 1), statements[i].params[p]);
                while (st.step()) {
                    // Fetching the first and last column makes SQLite hand over values for each
                    // row, and DoNotOptimize keeps the compiler from dropping results that nobody
                    // uses.
                    benchmark::DoNotOptimize(sqlite3_column_text(st.get(), 0));
                    benchmark::DoNotOptimize(sqlite3_column_double(st.get(), sqlite3_column_count(st.get()) - 1));
                    ++rows;
                }
                st.reset();
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetLabel(std::to_string(prepared.size()) + " statements, " + std::to_string(rows) + " rows");
}

// Both lambdas hold their own copy of run, since the benchmarks execute long after this function
// has returned and the caller's object may be gone.
void RegisterCallAndBare(const std::string& what, const CallAndBare& run) {
    RegisterPair(
        what,
        [run](benchmark::State& state) {
            const std::string reply = TimeCalls(state, run.model, run.action, run.param);
            state.SetLabel(std::to_string(reply.size() / 1024) + " KiB");
        },
        [run](benchmark::State& state) { TimeBareStatements(state, run.bare); });
}

// ------------------------------------------------------------ statements

Statement::Statement(sqlite3* db, const std::string& sql) {
    // On failure SQLite sets st_ to null, so the throw leaves nothing to finalize, which matters
    // as the destructor does not run for a half-built object. The persistent flag tells SQLite
    // that the statement will be kept and reused.
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(db) + ": " + sql);
}

// Finalizing must happen while the connection is still there, so a Statement may not outlive the
// database handle it was prepared on.
Statement::~Statement() { sqlite3_finalize(st_); }

Statement& Statement::text(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so v may be a temporary. Returning *this
    // from the binders allows chains such as text(1, a).real(2, b).run().
    sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::real(int i, double v) {
    sqlite3_bind_double(st_, i, v);
    return *this;
}

Statement& Statement::integer(int i, std::int64_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
}

Statement& Statement::null(int i) {
    sqlite3_bind_null(st_, i);
    return *this;
}

// True means a row is ready to read and false means the statement is finished. Every other code, a
// busy database included, throws, so loops over step() need no error test of their own.
bool Statement::step() {
    const int rc = sqlite3_step(st_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string("step failed: ") + sqlite3_errmsg(sqlite3_db_handle(st_)));
    return rc == SQLITE_ROW;
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

// sqlite3_reset keeps bound values, so they are cleared separately; a parameter left unbound next
// time is then NULL instead of a value from the previous use. The result of the reset is ignored
// because it repeats an error that step() has already thrown.
void Statement::reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

// Adds to bytes without zeroing it, so one counter can run over several statements; the returned
// row count covers this statement alone.
std::int64_t Statement::readAll(std::size_t& bytes) {
    std::int64_t rows = 0;
    while (step()) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st_); ++c) {
            // Asking for the text first converts the value, so that the byte count is that of its
            // text form: the integer 1234 counts as 4 bytes.
            sqlite3_column_text(st_, c);
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(st_, c));
        }
    }
    reset();
    return rows;
}

LastPrices::LastPrices(sqlite3* db)
    : find_(db, "SELECT id FROM t01a31 WHERE djtypebh = ? AND spdm = ? AND wldwdm = ? LIMIT 1"),
      price_(db, "UPDATE t01a31 SET a1 = ? WHERE id = ?"),
      invoiced_(db, "UPDATE t01a31 SET a1 = ?, kpdwdm = ?, a2 = ? WHERE id = ?"),
      newPrice_(db, "INSERT INTO t01a31 (djtypebh, spdm, wldwdm, a1) VALUES (?, ?, ?, ?)"),
      newInvoiced_(db, "INSERT INTO t01a31 (djtypebh, spdm, wldwdm, a1, kpdwdm, a2) VALUES (?, ?, ?, ?, ?, ?)") {}

// Keeps a price per type, spdm and partner by looking for the row first, then updating it by id or
// inserting a new one. Should several rows share the key, one of them is changed.
void LastPrices::record(const std::string& type, const std::string& spdm, const std::string& partner, double price) {
    if (find_.text(1, type).text(2, spdm).text(3, partner).step()) {
        // The id has to be read before the reset, which invalidates the column values. The reset
        // comes before the update because find_ stopped on its first row and would otherwise stay
        // open as a reader of the table being written.
        const std::int64_t id = sqlite3_column_int64(find_.get(), 0);
        find_.reset();
        price_.real(1, price).integer(2, id).run();
    } else {
        find_.reset();
        newPrice_.text(1, type).text(2, spdm).text(3, partner).real(4, price).run();
    }
}

// Works like the shorter overload but also stores kpdwdm and a2. The shorter one leaves those two
// columns untouched when it updates an existing row.
void LastPrices::record(const std::string& type, const std::string& spdm, const std::string& partner, double price,
                        const std::string& kpdwdm, double invoicePrice) {
    if (find_.text(1, type).text(2, spdm).text(3, partner).step()) {
        const std::int64_t id = sqlite3_column_int64(find_.get(), 0);
        find_.reset();
        invoiced_.real(1, price).text(2, kpdwdm).real(3, invoicePrice).integer(4, id).run();
    } else {
        find_.reset();
        newInvoiced_.text(1, type).text(2, spdm).text(3, partner).real(4, price).text(5, kpdwdm).real(6, invoicePrice);
        newInvoiced_.run();
    }
}

CostRequest::CostRequest(sqlite3* db)
    : read_(db, "SELECT id, a3 FROM t01a11 WHERE a2 = ? ORDER BY id LIMIT 1"),
      update_(db, "UPDATE t01a11 SET a3 = ? WHERE id = ?"),
      insert_(db, "INSERT INTO t01a11 (a2, a3) VALUES (?, ?)") {}

// An id of 0 means that no row has this key, which is what write() tests. A row whose a3 is NULL
// also gives an empty string, but with its real id. The text is copied into row before the reset
// makes SQLite's pointer invalid.
std::pair<std::int64_t, std::string> CostRequest::read(const std::string& key) {
    std::pair<std::int64_t, std::string> row{0, ""};
    if (read_.text(1, key).step()) {
        row.first = sqlite3_column_int64(read_.get(), 0);
        if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read_.get(), 1))) row.second = text;
    }
    read_.reset();
    return row;
}

// Expects the row that read() returned for the same key: a nonzero id is updated in place, and key
// matters just for the insert.
void CostRequest::write(const std::pair<std::int64_t, std::string>& row, const std::string& key,
                        const std::string& value) {
    if (row.first != 0)
        update_.text(1, value).integer(2, row.first).run();
    else
        insert_.text(1, key).text(2, value).run();
}

// Merges a new request into the stored one so that the wider of the two remains: a full run beats
// any date, and an earlier date beats a later one. An empty date asks for the full run; a longer
// one is cut to its first 10 characters.
void CostRequest::keep(const std::string& date) {
    const std::string wanted = date.empty() ? std::string(kStoredFullRun) : date.substr(0, 10);
    const auto stored = read(kStoredCostRequestKey);
    const auto count = read(kStoredCostRequestCountKey);
    // The counter goes up even when the stored request stays as it is, so it must be written
    // before the early return. A missing count reads as an empty string, which atoll turns into 0,
    // and the first request stores 1.
    write(count, kStoredCostRequestCountKey, std::to_string(std::atoll(count.second.c_str()) + 1));
    // Dates are compared as text, which needs year first and padded months and days. With day 05
    // stored, a request for day 09 of the same month returns here, while day 02 goes on and
    // replaces it.
    if (stored.second == kStoredFullRun ||
        (!stored.second.empty() && wanted != kStoredFullRun && stored.second <= wanted))
        return;
    write(stored, kStoredCostRequestKey, wanted);
}

// Finds the groups that hold rows offset to offset + limit, widened to whole places. The statement
// must yield place, code and row count, with equal places next to each other. Take counts 3, 4, 5
// at places x, y, y: offset 8 and limit 2 first hit the third group with 7 rows before it, then
// stepping back to the second lowers before to 3.
NamePageWindow PlaceNamePage(Statement& groups, std::int64_t offset, std::int64_t limit) {
    struct Group {
        std::string place, code;
        std::int64_t rows;
    };
    std::vector<Group> all;
    while (groups.step()) {
        const std::int64_t rows = sqlite3_column_int64(groups.get(), 2);
        // A group without rows cannot hold any part of the page and would just add a needless code
        // to the window.
        if (rows == 0) continue;
        auto text = [&](int c) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(groups.get(), c));
            return p ? std::string(p) : std::string();
        };
        all.push_back({text(0), text(1), rows});
    }
    groups.reset();
    NamePageWindow window;
    // first equal to all.size() stands for "not found yet", both inside the loop and in the test
    // after it.
    std::size_t first = all.size(), last = 0;
    std::int64_t seen = 0;
    for (std::size_t i = 0; i < all.size() && seen < offset + limit; ++i) {
        if (first == all.size() && seen + all[i].rows > offset) {
            first = i;
            window.before = seen;
        }
        seen += all[i].rows;
        last = i;
    }
    // An offset at or beyond the total number of rows gives a window without codes. Otherwise both
    // ends are now moved outward over neighbours of the same place, and before shrinks by each
    // group taken in at the front.
    if (first == all.size()) return window;
    while (first > 0 && all[first - 1].place == all[first].place) window.before -= all[--first].rows;
    while (last + 1 < all.size() && all[last + 1].place == all[last].place) ++last;
    for (std::size_t i = first; i <= last; ++i) window.codes.push_back(all[i].code);
    return window;
}

// Returns the page's ids joined by commas, in the order the statement delivers them. keysSql must
// contain {codes} and take its parameters in this order: first, last, the codes, limit, offset.
std::string NamePageIds(sqlite3* db, const std::string& keysSql, const std::string& first,
                        const std::string& last, const NamePageWindow& window, std::int64_t offset,
                        std::int64_t limit) {
    std::string placeholders;
    for (std::size_t i = 0; i < window.codes.size(); ++i) placeholders += i == 0 ? "?" : ",?";
    std::string sql = keysSql;
    // The 7 is the length of "{codes}". Without that marker find returns npos and replace throws
    // std::out_of_range.
    sql.replace(sql.find("{codes}"), 7, placeholders);
    Statement keys(db, sql);
    keys.text(1, first).text(2, last);
    int i = 3;
    for (const auto& code : window.codes) keys.text(i++, code);
    // The statement sees just the window's groups, so the offset is counted from the window's
    // start: offset 8 with 3 rows before it skips 5. With two codes the limit is parameter 5 and
    // the offset parameter 6.
    keys.integer(i, limit).integer(i + 1, offset - window.before);
    std::string ids;
    while (keys.step()) ids += (ids.empty() ? "" : ",") + std::to_string(sqlite3_column_int64(keys.get(), 0));
    return ids;
}

// ------------------------------------------------------------ the summary

SummaryReporter::SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

// Aggregates such as means and failed runs are left out of times_, and with repetitions the last
// run of a name replaces the earlier ones. Dividing by the unit's multiplier gives seconds: 5 ms /
// 1000 = 0.005.
void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

// Prints one line per pair; a dispatch time whose bare partner was filtered out or failed is
// passed over. Times of 0.012 s and 0.004 s print as 12 ms, 4 ms and ratio 3.00, and a bare time
// of zero prints ratio 0 instead of dividing by it.
void SummaryReporter::PrintSummary(const SummaryStyle& style) const {
    std::printf("\n%-*s %14s %14s %8s\n", style.nameWidth, "", "dispatch", style.bareTitle, "ratio");
    for (const auto& [name, seconds] : times_) {
        const auto slash = name.rfind("/dispatch");
        if (slash == std::string::npos) continue;
        const std::string what = name.substr(0, slash);
        auto bare = times_.find(what + "/bare");
        if (bare == times_.end()) continue;
        std::printf("%-*s %11.*f ms %11.*f ms %8.2f\n", style.nameWidth, what.c_str(), style.decimals,
                    seconds * 1e3, style.decimals, bare->second * 1e3,
                    bare->second > 0 ? seconds / bare->second : 0.0);
    }
}

// The two endings are what PrintSummary searches for, so they have to change together with it.
void RegisterPair(const std::string& what, std::function<void(benchmark::State&)> dispatch,
                  std::function<void(benchmark::State&)> bare) {
    benchmark::RegisterBenchmark((what + "/dispatch").c_str(), std::move(dispatch))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((what + "/bare").c_str(), std::move(bare))->Unit(benchmark::kMillisecond);
}

const char* PageName(std::int64_t which) { return which == 0 ? "first" : which == 1 ? "middle" : "last"; }

// Rounds the page count up and never below one, so an empty list still has page 1. For 95 rows at
// 10 a page there are 10 pages, the middle is (10 + 1) / 2 = 5 and the last is 10. perPage must
// not be zero.
std::int64_t PageNumber(std::int64_t which, std::int64_t rows, std::int64_t perPage) {
    const std::int64_t pages = std::max<std::int64_t>(1, (rows + perPage - 1) / perPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

// Same arithmetic as PageNumber, so a change to the rounding or to the choice of middle page
// belongs in both.
std::int64_t PageOf(std::int64_t which, std::int64_t rows, std::int64_t perPage) {
    const std::int64_t pages = std::max<std::int64_t>(1, (rows + perPage - 1) / perPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

void TimeList(benchmark::State& state, const std::string& model, const std::string& request,
              const std::string& what) {
    const std::size_t bytes = TimeCalls(state, model, "GetList", request).size();
    state.SetLabel(what + ", " + std::to_string(bytes) + " bytes");
}

// The bare function is not told the page; it is registered again under each page's name so that
// every dispatch entry finds its partner in the summary.
void RegisterPagePairs(const std::string& what, std::function<void(benchmark::State&, std::int64_t which)> dispatch,
                       std::function<void(benchmark::State&)> bare) {
    for (std::int64_t which : {0, 1, 2})
        RegisterPair(what + "/" + PageName(which),
                     [dispatch, which](benchmark::State& state) { dispatch(state, which); }, bare);
}

// ------------------------------------------------------------ the program

namespace {

// Builds a path without creating the directory. The two random numbers keep runs at the same time
// out of each other's way.
fs::path TempDir(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    std::random_device rd;
    return fs::temp_directory_path() / ("orvo-" + name + "-" + std::to_string(rd()) + std::to_string(rd()));
}

fs::path PackageFile(const std::string& package) { return fs::path(ORVO_PROGRAM_DIR) / (package + ".so"); }

}  // namespace

// With ORVO_BENCH_PROFILE set, the time of every statement of the program's
// connection is summed by its text (a trigger's work counts in the
// statement that set it off) and the slowest texts are printed at the end:
// where the timed calls spend their time.
struct StatementProfile {
    struct Sum {
        double ms = 0;
        std::int64_t runs = 0;
    };
    std::map<std::string, Sum> byText;

    // Has the signature sqlite3_trace_v2 asks for, with the object itself passed as the context
    // pointer. For a profile event the last argument points to the elapsed nanoseconds, so 2500000
    // adds 2.5 ms. sqlite3_sql returns the text with its placeholders, which lets runs with
    // different values add up under one key.
    static int Trace(unsigned, void* self, void* statement, void* nanoseconds) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        Sum& sum = static_cast<StatementProfile*>(self)->byText[sql ? sql : ""];
        sum.ms += static_cast<double>(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
        ++sum.runs;
        return 0;
    }

    void Print() const {
        // The map is ordered by statement text, so its entries are copied into a vector to be
        // sorted by time. At most 30 texts are printed, each cut to 200 characters.
        std::vector<std::pair<std::string, Sum>> sums(byText.begin(), byText.end());
        std::sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
        std::printf("\nstatements by total time:\n");
        for (std::size_t i = 0; i < sums.size() && i < 30; ++i)
            std::printf("%10.1f ms %8lld runs  %.200s\n", sums[i].second.ms,
                        static_cast<long long>(sums[i].second.runs), sums[i].first.c_str());
    }
};

void DropUpgradeBackups(const fs::path& programDir) {
    std::error_code ec;
    // With the error code overload a missing BackUP directory yields an empty iteration instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator(programDir / "BackUP", ec)) fs::remove_all(entry.path(), ec);
}

// Returns 0 after a run or a skip, 1 when an exception ended the run and 2 for wrong usage.
int RunBench(int argc, char** argv, const Bench& bench) {
    StartSqlite();
    // Takes the benchmark library's own options out of argv, so it must come before argc is
    // tested; what is left after the program name is the book file.
    benchmark::Initialize(&argc, argv);
    // Where SQLite's pages lived in this run (ORVO_PAGE_MEMORY), for the
    // timing table's comparison of the choices.
    benchmark::AddCustomContext("page_memory", PageMemoryName(PageMemoryInUse()));
    fs::path book;
    if (argc > 2) {
        std::cerr << "usage: " << bench.name << " [<book file>] [benchmark options]\n";
        return 2;
    }
    // The argument wins over the environment variable, and an empty variable counts as unset. If
    // neither is given, book stays empty and a book is generated below.
    if (argc == 2)
        book = argv[1];
    else if (const char* env = std::getenv("ORVO_BENCH_BOOK"); env && *env)
        book = env;

    // A package that is not built skips the benchmark with status 0, and does so before there is a
    // temporary directory to clean up.
    for (const std::string& package : bench.packages) {
        if (!fs::exists(PackageFile(package))) {
            std::cout << bench.name << " skipped: " << package << ".so is not built in " << ORVO_PROGRAM_DIR << "\n";
            return 0;
        }
    }

    const fs::path dir = TempDir(bench.name);
    // Declared outside the try block so that the teardown below reaches the modules after an
    // exception as well.
    std::unique_ptr<core::TModuleMgr> modules;
    int status = 0;
    try {
        const fs::path file = dir / "data" / "erpdb.mdb";
        if (book.empty()) {
            std::cout << "no book given (argument or ORVO_BENCH_BOOK): generating " << bench.generating << "...\n";
            bookgen::GenerateOptions options;
            // The hook runs before the paths are filled in, so it can set sizes but cannot
            // redirect where the book is written.
            if (bench.sizeBook) bench.sizeBook(options);
            options.deliveredDb = orvo::DeliveredBookFile(ORVO_PROGRAM_DIR);
            options.out = file;
            options.programDir = dir;
            const auto summary = bookgen::GenerateBook(options);
            std::printf("generated in %.1f s\n", summary.seconds);
        } else {
            if (!fs::exists(book)) throw std::runtime_error("no book at " + book.string());
            // The run works on this copy, so what the benchmarks write does not reach the book
            // file that was given.
            fs::create_directories(dir / "data");
            fs::copy_file(book, file);
            // Written out before anything is timed: otherwise the first
            // save's sync waits for the kernel to write out the whole copy.
            const int copy = ::open(file.c_str(), O_RDONLY);
            const bool written = copy >= 0 && ::fsync(copy) == 0;
            // Closed before the throw so that a failed fsync does not leak the descriptor.
            if (copy >= 0) ::close(copy);
            if (!written) throw std::runtime_error("cannot write out " + file.string());
        }

        SetProgramDir(dir);
        ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
        LoginRequest login;
        login.loginName = "admin";
        login.password = "admin";
        if (const auto result = Login(login); !result.ok())
            throw std::runtime_error("login as admin/admin failed: " + result.message);
        DropUpgradeBackups(dir);

        if (!bench.packages.empty()) {
            // The packages must be in the registry before the module manager, which is given that
            // registry, loads its modules. The first one that cannot be installed ends the run.
            auto registry = core::OpenProgramRegistry(dir);
            for (const std::string& package : bench.packages) {
                std::string error;
                if (!core::InstallPackage(*registry, PackageFile(package), &error))
                    throw std::runtime_error("cannot register " + package + ": " + error);
            }
            modules = std::make_unique<core::TModuleMgr>(dir, registry);
            modules->LoadModules();
            modules->Init();
        }

        // By now the login is done and the modules are initialised, so the hook can make calls and
        // query the book. Its own statements stay out of the profile, as tracing starts
        // afterwards.
        if (bench.prepare) bench.prepare();
        StatementProfile profile;
        const char* profiling = std::getenv("ORVO_BENCH_PROFILE");
        if (profiling && *profiling)
            sqlite3_trace_v2(ORVO_BaseDB->Connection(), SQLITE_TRACE_PROFILE, StatementProfile::Trace, &profile);
        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (profiling && *profiling) {
            // SQLite holds the address of the local profile, so tracing is switched off before
            // that object goes out of scope.
            sqlite3_trace_v2(ORVO_BaseDB->Connection(), 0, nullptr, nullptr);
            profile.Print();
        }
        if (bench.summary)
            bench.summary(reporter);
        else
            reporter.PrintSummary();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::cerr << bench.name << ": " << e.what() << "\n";
        status = 1;
    }
    // Reached after a failure too, so the hook must cope with a prepare step that never ran. It
    // comes before FreeGlobals and before the modules are shut down.
    if (bench.finish) bench.finish();
    FreeGlobals();
    // modules is assigned before LoadModules is called, so final also runs when loading or Init
    // threw.
    if (modules) modules->final();
    modules.reset();
    std::error_code ec;
    // Removed last, once the modules are gone. A failure to delete is ignored and does not change
    // the returned status.
    fs::remove_all(dir, ec);
    return status;
}

}  // namespace orvo::benchkit
