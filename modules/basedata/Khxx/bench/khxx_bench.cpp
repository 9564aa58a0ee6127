// Timings of the customer list as the customer page asks for it, through the
// dispatch, on a book of 20,000 customers (100 groups of 199 customers each,
// every name stored encrypted, a fifth of them in a category).
//
//   build/bench/modules_khxx_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <iostream>
#include <random>

#include "base/book/numbering.h"
#include "base/book/sort_index.h"
#include "base/module/dispatch.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/json.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;

namespace {

constexpr int kGroups = 100;
constexpr int kPerGroup = 199;  // 100 + 100 x 199 = 20,000 customers
constexpr char kAdmin[] = "2F472676-61F3-4B17-A139-87A55D9829FB";

std::string chineseName(std::mt19937& rng) {
    static const std::vector<std::string> pool = {"华", "东", "医", "药", "商", "贸", "科", "技", "康", "泰", "安",
                                                  "达", "信", "和", "瑞", "丰", "源", "通", "盛", "新", "天", "地",
                                                  "阿", "莫", "西", "林", "布", "洛", "芬", "胶", "囊", "片"};
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1), length(2, 5);
    std::string out;
    for (std::size_t i = length(rng); i > 0; --i) out += pool[pick(rng)];
    return out;
}

// Rows go in a hundred per statement.
class BatchInsert {
public:
    BatchInsert(TORVO_BaseDataModule& db, std::string head, int columns)
        : db_(db), head_(std::move(head)), columns_(columns) {}
    void add(SqlParams row) {
        for (auto& v : row) params_.push_back(std::move(v));
        if (++rows_ == 100) flush();
    }
    void flush() {
        if (rows_ == 0) return;
        std::string marks = "(?";
        for (int c = 1; c < columns_; ++c) marks += ",?";
        marks += ")";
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

class LargeCustomerBook {
public:
    LargeCustomerBook() {
        book_.loadPlugins({"Plug_Khxx"});
        book_.actAs(kAdmin, "bench-master-key");
        auto& db = *ORVO_BaseDB;
        std::mt19937 rng(20240611);
        auto enc = [](const std::string& s) { return TORVO_Encoder::AesEncrypt(s); };
        db.BeginTrans();
        if (!db.ExeSQL("INSERT INTO t01a21 (lxdm, a2, a3, a5) VALUES ('LX-RETAIL', '1', ?, 1)",
                       SqlParams{enc("零售")}))
            throw std::runtime_error("category not stored");
        BatchInsert rows(db, "INSERT INTO t01a02 (khdm, bh, parent, level, isLeaf, a1, a3, a6, a7, lxdm, zt)", 11);
        int number = 1;
        for (int g = 1; g <= kGroups; ++g) {
            char bh[8];
            std::snprintf(bh, sizeof bh, "%03d", g);
            const std::string name = chineseName(rng);
            rows.add({MakeGuid(), std::string(bh), std::string("0"), std::int64_t{0}, std::int64_t{kPerGroup},
                      std::to_string(number++), enc(name), enc(name.substr(0, 6)), enc("JP"), SqlValue{},
                      std::int64_t{1}});
            for (int m = 1; m <= kPerGroup; ++m) {
                char child[8];
                std::snprintf(child, sizeof child, "%03d", m);
                const std::string n = chineseName(rng);
                rows.add({MakeGuid(), std::string(bh) + child, std::string(bh), std::int64_t{1}, std::int64_t{0},
                          std::to_string(number++), enc(n), enc(n.substr(0, 6)), enc("JP"),
                          m % 5 == 0 ? SqlValue{std::string("LX-RETAIL")} : SqlValue{}, std::int64_t{m % 10 != 0}});
            }
        }
        rows.flush();
        if (!db.CommitTrans()) throw std::runtime_error("the book could not be filled");
        if (!UpdataIndexTable("t01a02", "khdm", KhIndexColArray)) throw std::runtime_error("no sort index");
    }

private:
    testkit::FreshBook book_;
};

std::string call(const std::string& action, const std::string& request) {
    return DoOptions("Tkhxx", action, request);
}

// One page of 20 customers ordered by name, as the grid asks for it; the
// argument is the page number (1000 is the last).
void BM_NameSortedCustomerPage(benchmark::State& state) {
    const std::string request =
        R"({"page":)" + std::to_string(state.range(0)) + R"(,"Rows":20,"sortfield":"a3","orderby":"asc"})";
    std::size_t bytes = 0;
    for (auto _ : state) bytes = call("GetList", request).size();
    auto reply = Json::parse(call("GetList", request));
    state.SetLabel("page " + std::to_string(state.range(0)) + " of " + std::to_string(reply ? reply->I("total") : -1) +
                   " rows, " + std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_NameSortedCustomerPage)->Arg(1)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same page filtered to one category and the enabled customers.
void BM_FilteredNameSortedPage(benchmark::State& state) {
    const std::string request = R"({"page":1,"Rows":20,"sortfield":"a3","lxdm":"LX-RETAIL","zt":"true"})";
    for (auto _ : state) benchmark::DoNotOptimize(call("GetList", request));
    auto reply = Json::parse(call("GetList", request));
    state.SetLabel(std::to_string(reply ? reply->I("total") : -1) + " rows match");
}
BENCHMARK(BM_FilteredNameSortedPage)->Unit(benchmark::kMillisecond);

// The whole tree, decrypted, as the tree page loads it.
void BM_WholeTree(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) bytes = call("GetList", "{}").size();
    state.SetLabel(std::to_string(bytes / 1024) + " KiB of reply text");
}
BENCHMARK(BM_WholeTree)->Unit(benchmark::kMillisecond)->Iterations(3);

// One Add: the new row and the rebuild of the customers' sort index.
void BM_AddCustomer(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        const std::string bh = "100" + std::to_string(200 + n++);
        const auto reply = call("Add", R"({"parent":"100","bh":")" + bh + R"(","level":1,"a3":"新增客户"})");
        if (reply.find("\"ReturnCode\":0") == std::string::npos) state.SkipWithError("add failed");
    }
}
BENCHMARK(BM_AddCustomer)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        LargeCustomerBook book;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
