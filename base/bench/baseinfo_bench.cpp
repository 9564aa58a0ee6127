// Timings of the base-data cache and of name-ordered lists on a large book:
// 20,000 customers (100 groups of 199 customers each) and 20,000 products,
// every name stored encrypted, a tenth of them disabled; the book is made
// by the book generator (bench/bookgen) and opened through the login.
//
//   build/bench/base_baseinfo_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <random>

#include "base/book/baseinfo.h"
#include "base/book/sort_index.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "bench/bookgen/bookgen.h"
#include "common/appdir.h"
#include "common/encoder.h"
#include "data/datamodule.h"
#include "data/sqlite_start.h"

using namespace orvo;
namespace fs = std::filesystem;

namespace {

// Keeps the generated book open for the whole run. The benchmarks reach it through the globals
// ORVO_BaseDB and BaseInfoGet, so an instance must be alive while they run.
class LargeBook {
public:
    LargeBook() {
        std::random_device rd;
        // The random suffix gives each run a directory of its own, which the destructor can remove
        // whole.
        dir_ = fs::temp_directory_path() / ("orvo-bench-" + std::to_string(rd()));
        bookgen::GenerateOptions options;
        options.spec.customers = 20000;  // 100 groups of 199
        options.spec.products = 20000;
        options.spec.disabledEvery = 10;
        options.spec.purchaseLines = 0;
        options.deliveredDb = orvo::DeliveredBookFile(ORVO_PROGRAM_DIR);
        options.programDir = dir_;
        options.out = dir_ / "data" / "erpdb.mdb";
        bookgen::GenerateBook(options);

        // The book lies in the data folder under this directory, so the program directory is
        // switched before the login opens it.
        SetProgramDir(dir_);
        ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
        LoginRequest login;
        login.loginName = options.loginName;
        login.password = options.password;
        if (!Login(login).ok()) throw std::runtime_error("cannot log in to the generated book");
        // The benchmarks dereference BaseInfoGet without a check. Creating it on this thread also
        // makes this the owner thread, whose getter calls may leave out the connection.
        EnsureBaseInfoGet();
    }
    ~LargeBook() {
        // The session and the globals are released before the directory with the book's files is
        // deleted.
        Logout();
        FreeGlobals();
        SetProgramDir({});
        // With an error code, remove_all reports a failed deletion instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    fs::path dir_;
};

// A change told without its rows (the flag alone): the next dictionary
// request reads every row.
void BM_FlagThenDictionary(benchmark::State& state) {
    auto& cache = *BaseInfoGet;
    // Argument 0 measures customers and 1 products, here and in the other benchmarks that take
    // this pair.
    const bool customers = state.range(0) == 0;
    for (auto _ : state) {
        if (customers) {
            // Raised in each iteration; otherwise all but the first would measure a cache hit.
            cache.bKhChange = true;
            benchmark::DoNotOptimize(cache.GetKhInfoDic());
        } else {
            cache.bSpChange = true;
            benchmark::DoNotOptimize(cache.GetSpInfoDic());
        }
    }
    state.SetLabel(customers ? "customers" : "products");
}
// Registered ahead of the noted-change benchmarks on purpose of order: once rows of an entity have
// been noted, a rebuild after a bare flag reads all the list columns instead of just code and
// name.
BENCHMARK(BM_FlagThenDictionary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same, then every list of the entity as the pages ask for them.
void BM_FlagThenEveryList(benchmark::State& state) {
    auto& cache = *BaseInfoGet;
    const bool customers = state.range(0) == 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (customers) {
            cache.bKhChange = true;
            // This request takes the flag. The first list after it reads the full rows, and the
            // remaining lists are formed from those same rows.
            benchmark::DoNotOptimize(cache.GetKhInfoDic());
            bytes = cache.GetKhInfoList().size() + cache.GetAllKhInfoList().size() + cache.GetKhInfoListLevels().size();
        } else {
            cache.bSpChange = true;
            benchmark::DoNotOptimize(cache.GetSpInfoDic());
            bytes = cache.GetSpInfoList().size() + cache.GetAllSpInfoList().size();
        }
    }
    // The size is that of the last iteration, in whole KiB: 10,000 bytes show as 9.
    state.SetLabel(std::string(customers ? "customers: 3 lists" : "products: 2 lists") + ", " +
                   std::to_string(bytes / 1024) + " KiB of reply text");
}
BENCHMARK(BM_FlagThenEveryList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A save that noted its row (a rename, as the product and customer modules
// note theirs); the next dictionary request reads that row alone.
void BM_NotedChangeThenDictionary(benchmark::State& state) {
    auto& cache = *BaseInfoGet;
    const bool customers = state.range(0) == 0;
    const char* table = customers ? "t01a02" : "t01a03";
    const char* code = customers ? "khdm" : "spdm";
    DataSet codes;
    // The codes are read once, before timing starts; renaming changes a3 only, so they stay valid
    // throughout.
    ORVO_BaseDB->ExeSQL(codes, std::string("SELECT ") + code + " FROM " + table + " ORDER BY id");
    std::size_t i = 0;
    for (auto _ : state) {
        // The rename itself is kept out of the measurement, which covers only the note and the
        // request after it.
        state.PauseTiming();
        // Steps through the table in large jumps so that changes do not fall on neighbouring rows.
        // With 20,000 rows the positions are 0, 7919, 15838, 3757 and so on, and none repeats
        // within 20,000 iterations.
        codes.moveTo((i * 7919) % codes.recordCount());
        const std::string changed = codes.field(0).asString();
        // The name is encrypted because the cache decrypts this column. The counter makes each
        // name new and also moves on to the next row.
        ORVO_BaseDB->ExeSQL(std::string("UPDATE ") + table + " SET a3 = ? WHERE " + code + " = ?",
                            SqlParams{TORVO_Encoder::AesEncrypt("改名" + std::to_string(i++)), changed});
        state.ResumeTiming();
        // Noted after the UPDATE, so the read it causes finds the new name.
        cache.NoteRowsChanged(customers ? &TBaseInfoGet::bKhChange : &TBaseInfoGet::bSpChange, {changed});
        // The returned pointer is gone at the end of this statement, so in the next iteration no
        // reader holds the dictionary and the cache may change it in place.
        benchmark::DoNotOptimize(customers ? cache.GetKhInfoDic() : cache.GetSpInfoDic());
    }
    state.SetLabel(customers ? "customers" : "products");
}
BENCHMARK(BM_NotedChangeThenDictionary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same, then every list of the entity as the pages ask for them.
void BM_NotedChangeThenEveryList(benchmark::State& state) {
    auto& cache = *BaseInfoGet;
    const bool customers = state.range(0) == 0;
    const char* table = customers ? "t01a02" : "t01a03";
    const char* code = customers ? "khdm" : "spdm";
    DataSet codes;
    ORVO_BaseDB->ExeSQL(codes, std::string("SELECT ") + code + " FROM " + table + " ORDER BY id");
    std::size_t i = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        codes.moveTo((i * 7919) % codes.recordCount());
        const std::string changed = codes.field(0).asString();
        ORVO_BaseDB->ExeSQL(std::string("UPDATE ") + table + " SET a3 = ? WHERE " + code + " = ?",
                            SqlParams{TORVO_Encoder::AesEncrypt("改名" + std::to_string(i++)), changed});
        state.ResumeTiming();
        // Besides the dictionary, this measures joining the reply texts: objects already written
        // for unchanged rows are used again, and only rows read anew are written.
        if (customers) {
            cache.NoteRowsChanged(&TBaseInfoGet::bKhChange, {changed});
            benchmark::DoNotOptimize(cache.GetKhInfoDic());
            bytes = cache.GetKhInfoList().size() + cache.GetAllKhInfoList().size() + cache.GetKhInfoListLevels().size();
        } else {
            cache.NoteRowsChanged(&TBaseInfoGet::bSpChange, {changed});
            benchmark::DoNotOptimize(cache.GetSpInfoDic());
            bytes = cache.GetSpInfoList().size() + cache.GetAllSpInfoList().size();
        }
    }
    state.SetLabel(std::string(customers ? "customers: 3 lists" : "products: 2 lists") + ", " +
                   std::to_string(bytes / 1024) + " KiB of reply text");
}
BENCHMARK(BM_NotedChangeThenEveryList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DictionaryHit(benchmark::State& state) {
    auto& cache = *BaseInfoGet;
    // Loads the dictionary before the loop, so the timing covers just the flag check, the lock and
    // the handing out.
    cache.GetSpInfoDic();
    for (auto _ : state) benchmark::DoNotOptimize(cache.GetSpInfoDic());
}
BENCHMARK(BM_DictionaryHit);

// A page of 20 customers ordered by name through the sort index, with the
// names filled from the cache, as a customer list answers it.
void BM_NameSortedCustomerPage(benchmark::State& state) {
    ListQuery q;
    // The name column is selected blank; nameSort ties it to the code khdm, and FillNames puts the
    // names in afterwards.
    q.inner = "SELECT a.id, a.khdm, a.bh, a.a1, '' AS khmc FROM t01a02 a WHERE a.zt = 1";
    q.sortable = {"bh", "a1"};
    q.nameSort = {{"khmc", "khdm"}};
    q.rowKey = "id";
    q.ownTable = "t01a02";  // the page walks the customers' sort index
    PageRequest page;
    // Page 1 is the cheapest case, while page 450 at 20 rows lies behind 8,980 others and shows
    // what a deep page costs.
    page.page = state.range(0);
    page.rows = 20;
    page.sortField = "khmc";
    // Fills the dictionary up front, so the first page does not carry the cost of loading it.
    BaseInfoGet->GetKhInfoDic();
    std::int64_t total = 0;
    for (auto _ : state) {
        PagedResult result = RunPagedList(*ORVO_BaseDB, q, page);
        FillNames(result.rows);
        total = result.total;
        benchmark::DoNotOptimize(result.rows.recordCount());
    }
    state.SetLabel("page " + std::to_string(page.page) + " of " + std::to_string(total) + " rows");
}
BENCHMARK(BM_NameSortedCustomerPage)->Arg(1)->Arg(450)->Unit(benchmark::kMillisecond);

void BM_SortIndexCustomers(benchmark::State& state) {
    for (auto _ : state) {
        // A failed index run is reported as an error and not as a timing.
        if (!UpdataIndexTable("t01a02", "khdm", KhIndexColArray)) state.SkipWithError("index failed");
    }
}
// The iteration count is fixed, so the library does not repeat this whole-table job until its
// usual minimum time is reached.
BENCHMARK(BM_SortIndexCustomers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    orvo::StartSqlite();
    // Takes the library's own options out of argv, so that the next check sees only what is left
    // over.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        // Made after the options are checked, so a mistyped one ends the program before a book is
        // generated. It is destroyed at the end of the try block, after the benchmarks are done.
        LargeBook book;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
