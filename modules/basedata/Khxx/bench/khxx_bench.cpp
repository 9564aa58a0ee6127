// Timings of the customer list as the customer page asks for it, through the
// dispatch, on a book of 20,000 customers (100 groups of 199 customers each,
// every name stored encrypted, a fifth of them in a category), filled by the
// book generator (bench/bookgen).
//
//   build/bench/modules_khxx_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <iostream>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "bench/bookgen/bookgen.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "common/json.h"
#include "data/datamodule.h"
#include "data/sqlite_start.h"
#include "testkit/fresh_book.h"

using namespace orvo;

namespace {

constexpr char kAdmin[] = "2F472676-61F3-4B17-A139-87A55D9829FB";

class LargeCustomerBook {
public:
    LargeCustomerBook() {
        book_.loadPlugins({"Plug_Khxx"});
        book_.actAs(kAdmin, "bench-master-key");
        bookgen::BookSpec spec;
        spec.customers = 20000;  // 100 groups of 199
        spec.disabledEvery = 10;
        spec.products = spec.suppliers = spec.warehouses = spec.employees = spec.invoicingUnits = 0;
        spec.bankAccounts = 0;
        spec.purchaseLines = 0;
        bookgen::FillBook(*ORVO_BaseDB, spec, kAdmin);

        // Every fifth customer of a group in the category LX-RETAIL.
        auto& db = *ORVO_BaseDB;
        if (!db.ExeSQL("INSERT INTO t01a21 (lxdm, a2, a3, a5) VALUES ('LX-RETAIL', '1', ?, 1)",
                       SqlParams{TORVO_Encoder::AesEncrypt("零售")}) ||
            !db.ExeSQL("UPDATE t01a02 SET lxdm = 'LX-RETAIL' "
                       "WHERE level = 1 AND CAST(substr(bh, 4) AS INTEGER) % 5 = 0"))
            throw std::runtime_error("category not stored");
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

// One Add: the new row, its parent's child count and its sort index entry.
// The same name every time: each new row goes after the last one, between
// the same two neighbours of the list.
void BM_AddCustomer(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        const std::string bh = "100" + std::to_string(200 + n++);
        const auto reply = call("Add", R"({"parent":"100","bh":")" + bh + R"(","level":1,"a3":"新增客户"})");
        if (reply.find("\"ReturnCode\":0") == std::string::npos) state.SkipWithError("add failed");
    }
}
BENCHMARK(BM_AddCustomer)->Unit(benchmark::kMillisecond)->Iterations(200);

// One Edit giving a customer a new name: its sort index entry moves.
void BM_RenameCustomer(benchmark::State& state) {
    DataSet codes;
    ORVO_BaseDB->ExeSQL(codes, "SELECT khdm FROM t01a02 WHERE level = 1 ORDER BY id");
    const std::size_t count = codes.recordCount();
    std::size_t i = 0;
    for (auto _ : state) {
        codes.moveTo((i * 7919) % count);
        const std::string khdm = codes.field(0).asString();
        const std::string name = "改名客户" + std::to_string(i++);
        const auto reply = call("Edit", R"({"khdm":")" + khdm + R"(","a3":")" + name + R"("})");
        if (reply.find("\"ReturnCode\":0") == std::string::npos) state.SkipWithError("edit failed");
    }
}
BENCHMARK(BM_RenameCustomer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    orvo::StartSqlite();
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
