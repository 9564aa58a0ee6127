// Timings of the base-data cache and of name-ordered lists on a large book:
// 20,000 customers (100 categories of 199 customers each) and 20,000
// products, every name stored encrypted.
//
//   build/bench/base_baseinfo_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <random>

#include "base/book/baseinfo.h"
#include "base/book/numbering.h"
#include "base/book/sort_index.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/appdir.h"
#include "common/encoder.h"
#include "data/datamodule.h"

using namespace orvo;
namespace fs = std::filesystem;

namespace {

constexpr int kCategories = 100;
constexpr int kPerCategory = 199;  // 100 + 100 x 199 = 20,000 customers
constexpr int kProducts = 20000;

// A name of two to four common characters, the same for the same seed.
std::string chineseName(std::mt19937& rng) {
    static const std::vector<std::string> pool = {"华", "东", "医", "药", "商", "贸", "科", "技", "康", "泰", "安",
                                                  "达", "信", "和", "瑞", "丰", "源", "通", "盛", "新", "天", "地",
                                                  "阿", "莫", "西", "林", "布", "洛", "芬", "胶", "囊", "片"};
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1), length(2, 4);
    std::string out;
    for (std::size_t i = length(rng); i > 0; --i) out += pool[pick(rng)];
    return out;
}

// Rows go in many per statement; flush() writes the rest.
class BatchInsert {
public:
    BatchInsert(TORVO_BaseDataModule& db, std::string head, int columns) : db_(db), head_(std::move(head)), columns_(columns) {}
    void add(SqlParams row) {
        for (auto& v : row) params_.push_back(std::move(v));
        if (++rows_ == 100) flush();
    }
    void flush() {
        if (rows_ == 0) return;
        std::string marks = "(" + std::string(static_cast<std::size_t>(columns_) * 2 - 1, '?') + ")";
        for (std::size_t i = 2; i + 1 < marks.size(); i += 2) marks[i] = ',';
        std::string sql = head_ + " VALUES ";
        for (int r = 0; r < rows_; ++r) sql += (r ? "," : "") + marks;
        if (!db_.ExeSQL(sql, params_)) throw std::runtime_error("insert failed");
        params_.clear();
        rows_ = 0;
    }

private:
    TORVO_BaseDataModule& db_;
    std::string head_;
    int columns_;
    SqlParams params_;
    int rows_ = 0;
};

class LargeBook {
public:
    LargeBook() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("orvo-bench-" + std::to_string(rd()));
        fs::create_directories(dir_ / "data");
        fs::copy_file(fs::path(ORVO_PROGRAM_DIR) / "data" / "erpdb.mdb", dir_ / "data" / "erpdb.mdb");
        SetProgramDir(dir_);
        SetMasterKey("bench-master-key");
        ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
        auto& db = *ORVO_BaseDB;
        std::mt19937 rng(20240105);
        auto enc = [](const std::string& s) { return TORVO_Encoder::AesEncrypt(s); };

        db.BeginTrans();
        {
            BatchInsert customers(db, "INSERT INTO t01a02 (khdm, bh, parent, level, isLeaf, a1, a3, a6, a7, zt)", 10);
            int number = 1;
            for (int c = 1; c <= kCategories; ++c) {
                char bh[8];
                std::snprintf(bh, sizeof bh, "%03d", c);
                const std::string name = chineseName(rng);
                customers.add({MakeGuid(), std::string(bh), std::string("0"), std::int64_t{0},
                               std::int64_t{kPerCategory}, std::to_string(number++), enc(name), enc(name.substr(0, 6)),
                               enc("JP"), std::int64_t{1}});
                for (int m = 1; m <= kPerCategory; ++m) {
                    char child[8];
                    std::snprintf(child, sizeof child, "%03d", m);
                    const std::string n = chineseName(rng);
                    customers.add({MakeGuid(), std::string(bh) + child, std::string(bh), std::int64_t{1},
                                   std::int64_t{0}, std::to_string(number++), enc(n), enc(n.substr(0, 6)), enc("JP"),
                                   std::int64_t{m % 10 != 0}});
                }
            }
            BatchInsert products(db, "INSERT INTO t01a03 (spdm, a2, a3, a4, a6, a8, a9, zt)", 8);
            for (int p = 1; p <= kProducts; ++p) {
                const std::string n = chineseName(rng);
                products.add({MakeGuid(), std::to_string(p), enc(n), enc(n.substr(0, 6)), enc("PY"), enc("10mg"),
                              enc("厂家"), std::int64_t{p % 10 != 0}});
            }
            customers.flush();
            products.flush();
        }
        if (!db.CommitTrans()) throw std::runtime_error("the book could not be filled");
        if (!UpdataIndexTable("t01a02", "khdm", KhIndexColArray) || !UpdataIndexTable("t01a03", "spdm", SpIndexColArray))
            throw std::runtime_error("the sort index could not be built");
        EnsureBaseInfoGet();
    }
    ~LargeBook() {
        FreeGlobals();
        SetMasterKey("");
        SetProgramDir({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    fs::path dir_;
};

// A base-data save sets the flag; the next dictionary request rebuilds.
void BM_FlagThenDictionary(benchmark::State& state) {
    auto& cache = *BaseInfoGet;
    const bool customers = state.range(0) == 0;
    for (auto _ : state) {
        if (customers) {
            cache.bKhChange = true;
            benchmark::DoNotOptimize(cache.GetKhInfoDic());
        } else {
            cache.bSpChange = true;
            benchmark::DoNotOptimize(cache.GetSpInfoDic());
        }
    }
    state.SetLabel(customers ? "customers" : "products");
}
BENCHMARK(BM_FlagThenDictionary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same, then every list of the entity as the pages ask for them.
void BM_FlagThenEveryList(benchmark::State& state) {
    auto& cache = *BaseInfoGet;
    const bool customers = state.range(0) == 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (customers) {
            cache.bKhChange = true;
            benchmark::DoNotOptimize(cache.GetKhInfoDic());
            bytes = cache.GetKhInfoList().size() + cache.GetAllKhInfoList().size() + cache.GetKhInfoListLevels().size();
        } else {
            cache.bSpChange = true;
            benchmark::DoNotOptimize(cache.GetSpInfoDic());
            bytes = cache.GetSpInfoList().size() + cache.GetAllSpInfoList().size();
        }
    }
    state.SetLabel(std::string(customers ? "customers: 3 lists" : "products: 2 lists") + ", " +
                   std::to_string(bytes / 1024) + " KiB of reply text");
}
BENCHMARK(BM_FlagThenEveryList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DictionaryHit(benchmark::State& state) {
    auto& cache = *BaseInfoGet;
    cache.GetSpInfoDic();
    for (auto _ : state) benchmark::DoNotOptimize(cache.GetSpInfoDic());
}
BENCHMARK(BM_DictionaryHit);

// A page of 20 customers ordered by name through the sort index, with the
// names filled from the cache, as a customer list answers it.
void BM_NameSortedCustomerPage(benchmark::State& state) {
    ListQuery q;
    q.inner = "SELECT a.id, a.khdm, a.bh, a.a1, '' AS khmc FROM t01a02 a WHERE a.zt = 1";
    q.sortable = {"bh", "a1"};
    q.nameSort = {{"khmc", "khdm"}};
    PageRequest page;
    page.page = state.range(0);
    page.rows = 20;
    page.sortField = "khmc";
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
        if (!UpdataIndexTable("t01a02", "khdm", KhIndexColArray)) state.SkipWithError("index failed");
    }
}
BENCHMARK(BM_SortIndexCustomers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        LargeBook book;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
