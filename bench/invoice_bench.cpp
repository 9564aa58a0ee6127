// Timings of the invoice lists on a large generated book, each through the
// dispatch and beside the bare SQLite work that does the same on the same
// file:
//   - one page of 20 rows of the input invoice list over the whole book,
//     ordered by supplier name (Tp0401 GetList), first, middle and last
//     page, against the page query ordered through the sort index with the
//     count and amount query;
//   - one page of 20 rows of the output invoice list over the whole book in
//     its default order (document date; Tp0402 GetList), first, middle and
//     last page, against the page query in that order with the count and
//     amount query.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/invoice_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/invoice_bench
//
// The book is a file made by orvo-bookgen with invoices
// (--input-invoice-lines, --output-invoice-lines; administrator admin /
// admin); it is copied, so nothing changes it. Without one, a book of the
// generator's default size with 20,000 purchase lines and 200,000 input and
// 200,000 output invoice lines is made in a temporary folder first. The run
// is skipped when the packages Plug_p0401 and Plug_p0402 are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>

#include <unistd.h>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "base/program/login.h"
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
const char* const kPackages[] = {"Plug_p0401", "Plug_p0402"};

// What the timed calls use, read from the book once.
struct Fixture {
    std::string firstDay, lastDay;
    std::int64_t inputInvoices = 0, outputInvoices = 0;
} fx;

std::string firstValue(const std::string& sql) {
    DataSet q;
    if (ORVO_BaseDB->ExeSQL(q, sql) <= 0) throw std::runtime_error("the book has nothing for: " + sql);
    return q.field(0).asString();
}

void readFixture() {
    fx.firstDay = firstValue("SELECT min(d) FROM (SELECT min(djdate) AS d FROM t04a01 UNION ALL "
                             "SELECT min(djdate) FROM t04a11)");
    fx.lastDay = firstValue("SELECT max(d) FROM (SELECT max(djdate) AS d FROM t04a01 UNION ALL "
                            "SELECT max(djdate) FROM t04a11)");
    fx.inputInvoices = std::stoll(firstValue("SELECT count(*) FROM t04a01"));
    fx.outputInvoices = std::stoll(firstValue("SELECT count(*) FROM t04a11"));
    if (fx.inputInvoices == 0 || fx.outputInvoices == 0)
        throw std::runtime_error("the book has no input or no output invoices");
}

// A page call; a call the dispatch refuses answers its message.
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

// Prepared once on the program's connection, reset for every use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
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
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(std::string("step failed: ") + sqlite3_errmsg(sqlite3_db_handle(st_)));
        return rc == SQLITE_ROW;
    }
    // Every row to its end, each value read as text; answers the rows.
    std::int64_t readAll(std::size_t& bytes) {
        std::int64_t rows = 0;
        while (step()) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(st_); ++c) {
                sqlite3_column_text(st_, c);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(st_, c));
            }
        }
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        return rows;
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

// ------------------------------------------------------------ the lists

std::int64_t pageOf(std::int64_t which, std::int64_t rows) {
    const std::int64_t pages = std::max<std::int64_t>(1, (rows + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

std::string pageName(std::int64_t which) { return which == 0 ? "first" : which == 1 ? "middle" : "last"; }

// The input list by supplier name, the output list in its default order.
struct ListCase {
    const char* model;
    const char* sortField;  // "" for the default order
    std::int64_t* invoices;
};
const ListCase kInput{"Tp0401", "gysmc", &fx.inputInvoices};
const ListCase kOutput{"Tp0402", "", &fx.outputInvoices};

void BM_Page_Dispatch(benchmark::State& state, const ListCase& list, std::int64_t which) {
    Json request = Json::object();
    request["page"] = pageOf(which, *list.invoices);
    request["Rows"] = kRowsPerPage;
    request["sdate"] = fx.firstDay;
    request["edate"] = fx.lastDay;
    request["sortfield"] = list.sortField;
    request["orderby"] = "asc";
    const std::string text = request.dump();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string reply = call(list.model, "GetList", text);
        bytes = reply.size();
        if (!succeeded(reply)) {
            state.SkipWithError(("GetList answered: " + reply.substr(0, 300)).c_str());
            break;
        }
    }
    state.SetLabel("page " + std::to_string(pageOf(which, *list.invoices)) + " of " +
                   std::to_string(*list.invoices) + " invoices, " + std::to_string(bytes) + " bytes");
}

// The page's rows in the list's order, then the number of invoices and
// their amount.
void BM_Page_Bare(benchmark::State& state, const ListCase& list, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const bool input = &list == &kInput;
    Statement page(db, input ? "SELECT a.id, a.djdate, a.djbh, a.fpbh, a.gysdm, a.fprq, a.kpdwdm, a.a1, a.zt "
                               "FROM t04a01 a LEFT JOIN t01a22 s ON s.dm = a.gysdm "
                               "WHERE a.djdate >= ?1 AND a.djdate <= ?2 AND a.djtypebh = '801' "
                               "ORDER BY s.sortindex ASC, a.id ASC LIMIT ?3 OFFSET ?4"
                             : "SELECT a.id, a.djbh, a.djdate, a.fpbh, a.kpdwdm, a.khdm, a.a1, a.zt FROM t04a11 a "
                               "WHERE a.djdate >= ?1 AND a.djdate <= ?2 AND a.djtypebh = '802' "
                               "ORDER BY a.djdate ASC, a.id ASC LIMIT ?3 OFFSET ?4");
    Statement totals(db, input ? "SELECT count(*), total(a1) FROM t04a01 WHERE djdate >= ?1 AND djdate <= ?2 "
                                 "AND djtypebh = '801'"
                               : "SELECT count(*), total(a1) FROM t04a11 WHERE djdate >= ?1 AND djdate <= ?2 "
                                 "AND djtypebh = '802'");
    const std::int64_t offset = (pageOf(which, *list.invoices) - 1) * kRowsPerPage;
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        page.text(1, fx.firstDay).text(2, fx.lastDay).integer(3, kRowsPerPage).integer(4, offset);
        page.readAll(bytes);
        totals.text(1, fx.firstDay).text(2, fx.lastDay);
        totals.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(pageOf(which, *list.invoices)) + ", " + std::to_string(bytes) +
                   " bytes of values");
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
    return fs::temp_directory_path() / ("orvo-invoice-bench-" + std::to_string(rd()) + std::to_string(rd()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fs::path book;
    if (argc > 2) {
        std::cerr << "usage: invoice_bench [<book file>] [benchmark options]\n";
        return 2;
    }
    if (argc == 2) book = argv[1];
    else if (const char* env = std::getenv("ORVO_BENCH_BOOK"); env && *env) book = env;

    for (const char* package : kPackages) {
        if (!fs::exists(fs::path(ORVO_PROGRAM_DIR) / (std::string(package) + ".so"))) {
            std::cout << "invoice_bench skipped: " << package << ".so is not built in " << ORVO_PROGRAM_DIR << "\n";
            return 0;
        }
    }

    const fs::path dir = TempDir();
    std::unique_ptr<core::TModuleMgr> modules;
    int status = 0;
    try {
        const fs::path file = dir / "data" / "erpdb.mdb";
        if (book.empty()) {
            std::cout << "no book given (argument or ORVO_BENCH_BOOK): generating one of the default size "
                         "with invoices...\n";
            bookgen::GenerateOptions options;
            options.deliveredDb = fs::path(ORVO_PROGRAM_DIR) / "data" / "erpdb.mdb";
            options.out = file;
            options.programDir = dir;
            options.spec.purchaseLines = 20000;
            options.spec.inputInvoiceLines = 200000;
            options.spec.outputInvoiceLines = 200000;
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
        for (const ListCase* list : {&kInput, &kOutput}) {
            const std::string what = list == &kInput ? "InputPage" : "OutputPage";
            for (std::int64_t which : {0, 1, 2}) {
                benchmark::RegisterBenchmark((what + "/" + pageName(which) + "/dispatch").c_str(),
                                             [list, which](benchmark::State& s) { BM_Page_Dispatch(s, *list, which); })
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark((what + "/" + pageName(which) + "/bare").c_str(),
                                             [list, which](benchmark::State& s) { BM_Page_Bare(s, *list, which); })
                    ->Unit(benchmark::kMillisecond);
            }
        }

        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintSummary();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::cerr << "invoice_bench: " << e.what() << "\n";
        status = 1;
    }
    FreeGlobals();
    if (modules) modules->final();
    modules.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
