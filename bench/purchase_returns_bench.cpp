// Timings of the purchase list and the purchase return lines on a large
// generated book that holds returns, later supplier payments and rebates,
// each page through the dispatch beside the bare SQLite work that selects
// the same rows on the same file:
//   - one page of 20 rows of the purchase list over about a year, newest
//     first (Tp0101 GetList), against the page query over the list's view
//     (whose paid and unpaid columns sum the payments) with the count and
//     sums query;
//   - one page of 20 rows of the return lines over about a year in the
//     list's default order (Tp011302 GetList), against the page query over
//     heads and lines with the count and sums query.
// Each at the first, the middle and the last page. A summary of both times
// and their ratio follows the benchmarks' output.
//
//   build/bench/purchase_returns_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/purchase_returns_bench
//
// The book is a file made by orvo-bookgen (administrator admin / admin),
// with returns, later payments and rebates (--return-lines, --paid-later,
// --rebates); it is copied, so the file is not changed. Without one, a book
// of the generator's default size with 20000 return lines, later payments
// on 60% of the open receipts and 4000 rebates is made in a temporary folder
// first. The run is skipped when Plug_p0101 and Plug_p011302 are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>

#include <unistd.h>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "base/program/setup.h"
#include "bench/bookgen/bookgen.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/json.h"
#include "core/installer.h"
#include "core/module_mgr.h"
#include "core/registry.h"
#include "data/datamodule.h"

using namespace orvo;
namespace fs = std::filesystem;

namespace {

constexpr int kRowsPerPage = 20;
const char* const kPackages[] = {"Plug_p0101", "Plug_p011302"};

// What the timed calls use, read from the book once.
struct Fixture {
    std::string today, yearAgo;
    std::int64_t purchaseRows = 0;  // documents of the purchase list in the year
    std::int64_t returnLines = 0;   // return lines in the year
} fx;

std::int64_t count(const std::string& sql, const SqlParams& params) {
    DataSet q;
    if (ORVO_BaseDB->ExeSQL(q, sql, params) <= 0) throw std::runtime_error("cannot count: " + sql);
    q.first();
    return q.field(0).asInteger();
}

void readFixture() {
    fx.today = TodayText();
    DataSet q;
    ORVO_BaseDB->ExeSQL(q, "SELECT date(?, '-1 year', '+1 day')", SqlParams{fx.today});
    q.first();
    fx.yearAgo = q.field(0).asString();
    fx.purchaseRows = count("SELECT count(*) FROM CGGL WHERE djdate >= ? AND djdate <= ?", {fx.yearAgo, fx.today});
    fx.returnLines = count("SELECT count(*) FROM t02a01 a JOIN t02a02 b ON b.djbh = a.djbh "
                           "WHERE a.djtypebh = '102' AND a.djdate >= ? AND a.djdate <= ?",
                           {fx.yearAgo, fx.today});
}

std::string call(const std::string& model, const std::string& action, const std::string& param) {
    try {
        return DoOptions(model, action, param);
    } catch (const std::exception& e) {
        return std::string("dispatch error: ") + e.what();
    }
}

// The page number of a benchmark argument: 0 the first, 1 the middle, 2 the last.
std::int64_t pageOf(std::int64_t rows, std::int64_t which) {
    const std::int64_t pages = std::max<std::int64_t>(1, (rows + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

// Prepared once on the program's connection, reset for every use.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(db) + ": " + sql);
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement& text(int i, const std::string& v) {
        sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& integer(int i, std::int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // Steps through every row reading every value as text; answers the bytes.
    std::size_t readAll() {
        std::size_t bytes = 0;
        int rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st_); ++c) {
                sqlite3_column_text(st_, c);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(st_, c));
            }
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("step failed: ") + sqlite3_errmsg(sqlite3_db_handle(st_)));
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        return bytes;
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

void RunDispatch(benchmark::State& state, const std::string& model, const Json& request, std::int64_t page,
                 std::int64_t rows) {
    const std::string text = request.dump();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string reply = call(model, "GetList", text);
        bytes = reply.size();
        auto parsed = Json::parse(reply);
        if (!parsed || parsed->I("ReturnCode") != 0 || !parsed->find("Records") || !parsed->find("Records")->isArray()) {
            const std::string shown = reply.empty() ? std::string("nothing") : reply.substr(0, 300);
            state.SkipWithError((model + " GetList answered: " + shown).c_str());
            break;
        }
    }
    state.SetLabel("page " + std::to_string(page) + " of " + std::to_string(rows) + " rows, " +
                   std::to_string(bytes) + " bytes");
}

void RunBare(benchmark::State& state, Statement& pageQuery, Statement& sums, std::int64_t page) {
    std::size_t bytes = 0;
    for (auto _ : state) try {
        pageQuery.text(1, fx.yearAgo).text(2, fx.today).integer(3, kRowsPerPage).integer(4, (page - 1) * kRowsPerPage);
        bytes = pageQuery.readAll();
        sums.text(1, fx.yearAgo).text(2, fx.today);
        benchmark::DoNotOptimize(sums.readAll());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(page) + ", " + std::to_string(bytes) + " bytes of values");
}

// ------------------------------------------------------------ the purchase list

void BM_PurchaseList_Dispatch(benchmark::State& state, std::int64_t which) {
    const std::int64_t page = pageOf(fx.purchaseRows, which);
    Json request = Json::object();
    request["page"] = page;
    request["Rows"] = kRowsPerPage;
    request["sdate"] = fx.yearAgo;
    request["edate"] = fx.today;
    request["sortfield"] = "djdate";
    request["orderby"] = "desc";
    RunDispatch(state, "Tp0101", request, page, fx.purchaseRows);
}

void BM_PurchaseList_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement page(db,
                   "SELECT v.id, v.djbh, v.djtypebh, v.djdate, v.gysdm, v.spdm, v.a1, v.a2, v.a4, v.a7, v.a8, v.a9, "
                   "v.yifukuan, v.youhui, v.nopay FROM CGGL v "
                   "WHERE v.djdate >= ?1 AND v.djdate <= ?2 AND v.djtypebh IN ('101', '102', '003') "
                   "ORDER BY v.djdate DESC, v.id DESC LIMIT ?3 OFFSET ?4");
    std::string sumsSql = "SELECT count(*)";
    for (const char* column : {"nopay", "yifukuan", "a8", "youhui", "a2", "a4"})
        sumsSql += std::string(", total(CASE WHEN djtypebh = '102' THEN -") + column + " ELSE " + column + " END)";
    sumsSql += " FROM CGGL WHERE djdate >= ?1 AND djdate <= ?2 AND djtypebh IN ('101', '102', '003')";
    Statement sums(db, sumsSql);
    RunBare(state, page, sums, pageOf(fx.purchaseRows, which));
}

// ------------------------------------------------------------ the return lines

void BM_ReturnLines_Dispatch(benchmark::State& state, std::int64_t which) {
    const std::int64_t page = pageOf(fx.returnLines, which);
    Json request = Json::object();
    request["page"] = page;
    request["Rows"] = kRowsPerPage;
    request["startDate"] = fx.yearAgo;
    request["endDate"] = fx.today;
    RunDispatch(state, "Tp011302", request, page, fx.returnLines);
}

void BM_ReturnLines_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const std::string from =
        " FROM t02a01 a JOIN t02a02 b ON b.djbh = a.djbh WHERE a.djtypebh = '102' AND a.djdate >= ?1 "
        "AND a.djdate <= ?2";
    Statement page(db, "SELECT a.djdate, a.djbh, a.gysdm, b.spdm, ifnull(b.a1, 0) AS sl, ifnull(b.a2, 0) AS dj, "
                       "ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je" +
                           from + " ORDER BY a.djdate, a.djbh, b.id LIMIT ?3 OFFSET ?4");
    Statement sums(db, "SELECT count(*), total(ifnull(b.a1, 0)), total(ifnull(b.a1, 0) * ifnull(b.a2, 0))" + from);
    RunBare(state, page, sums, pageOf(fx.returnLines, which));
}

// ------------------------------------------------------------ the summary

// Keeps each benchmark's time per iteration for the summary.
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
    // "<what>/dispatch" beside "<what>/bare".
    void PrintSummary() const {
        std::printf("\n%-28s %14s %14s %8s\n", "", "dispatch", "bare SQLite", "ratio");
        for (const auto& [name, seconds] : times_) {
            const auto slash = name.rfind("/dispatch");
            if (slash == std::string::npos) continue;
            const std::string what = name.substr(0, slash);
            auto bare = times_.find(what + "/bare");
            if (bare == times_.end()) continue;
            std::printf("%-28s %11.3f ms %11.3f ms %8.2f\n", what.c_str(), seconds * 1e3, bare->second * 1e3,
                        bare->second > 0 ? seconds / bare->second : 0.0);
        }
    }

private:
    std::map<std::string, double> times_;
};

fs::path TempDir() {
    std::random_device rd;
    return fs::temp_directory_path() / ("orvo-returns-bench-" + std::to_string(rd()) + std::to_string(rd()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fs::path book;
    if (argc > 2) {
        std::cerr << "usage: purchase_returns_bench [<book file>] [benchmark options]\n";
        return 2;
    }
    if (argc == 2) book = argv[1];
    else if (const char* env = std::getenv("ORVO_BENCH_BOOK"); env && *env) book = env;

    for (const char* package : kPackages) {
        if (!fs::exists(fs::path(ORVO_PROGRAM_DIR) / (std::string(package) + ".so"))) {
            std::cout << "purchase_returns_bench skipped: " << package << ".so is not built in " << ORVO_PROGRAM_DIR
                      << "\n";
            return 0;
        }
    }

    const fs::path dir = TempDir();
    std::unique_ptr<core::TModuleMgr> modules;
    int status = 0;
    try {
        const fs::path file = dir / "data" / "erpdb.mdb";
        if (book.empty()) {
            std::cout << "no book given (argument or ORVO_BENCH_BOOK): generating one of the default size with "
                         "returns, later payments and rebates...\n";
            bookgen::GenerateOptions options;
            options.spec.returnLines = 20000;
            options.spec.paidLaterShare = 0.6;
            options.spec.rebates = 4000;
            options.deliveredDb = fs::path(ORVO_PROGRAM_DIR) / "data" / "erpdb.mdb";
            options.out = file;
            options.programDir = dir;
            const auto summary = bookgen::GenerateBook(options);
            std::printf("generated in %.1f s\n", summary.seconds);
        } else {
            if (!fs::exists(book)) throw std::runtime_error("no book at " + book.string());
            fs::create_directories(dir / "data");
            fs::copy_file(book, file);
        }

        SetProgramDir(dir);
        ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
        LoginRequest login;
        login.loginName = "admin";
        login.password = "admin";
        if (const auto result = Login(login); !result.ok())
            throw std::runtime_error("login as admin/admin failed: " + result.message);

        auto registry = core::OpenProgramRegistry(dir);
        for (const char* package : kPackages) {
            std::string error;
            if (!core::InstallPackage(*registry, fs::path(ORVO_PROGRAM_DIR) / (std::string(package) + ".so"), &error))
                throw std::runtime_error(std::string("cannot register ") + package + ": " + error);
        }
        modules = std::make_unique<core::TModuleMgr>(dir, registry);
        modules->LoadModules();
        modules->Init();

        readFixture();
        std::printf("the year %s to %s: %lld documents in the purchase list, %lld return lines, %lld payments\n",
                    fx.yearAgo.c_str(), fx.today.c_str(), static_cast<long long>(fx.purchaseRows),
                    static_cast<long long>(fx.returnLines),
                    static_cast<long long>(count("SELECT count(*) FROM t02a03 WHERE fkdate >= ?", {fx.yearAgo})));
        if (fx.returnLines == 0)
            std::cout << "the book holds no returns in the year: make it with orvo-bookgen --return-lines N\n";
        for (std::int64_t which : {0, 1, 2}) {
            const std::string page = which == 0 ? "first" : which == 1 ? "middle" : "last";
            benchmark::RegisterBenchmark(("PurchaseList/" + page + "/dispatch").c_str(),
                                         [which](benchmark::State& s) { BM_PurchaseList_Dispatch(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("PurchaseList/" + page + "/bare").c_str(),
                                         [which](benchmark::State& s) { BM_PurchaseList_Bare(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("ReturnLines/" + page + "/dispatch").c_str(),
                                         [which](benchmark::State& s) { BM_ReturnLines_Dispatch(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("ReturnLines/" + page + "/bare").c_str(),
                                         [which](benchmark::State& s) { BM_ReturnLines_Bare(s, which); })
                ->Unit(benchmark::kMillisecond);
        }

        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintSummary();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::cerr << "purchase_returns_bench: " << e.what() << "\n";
        status = 1;
    }
    FreeGlobals();
    if (modules) modules->final();
    modules.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
