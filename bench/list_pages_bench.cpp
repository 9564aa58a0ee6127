// Timings of the paged lists no other benchmark loads, on a large generated
// book: each list over the whole book, 20 rows a page in its default order,
// first, middle and last page, through the dispatch beside the statements
// that call ran, recorded and run again bare on the same file (bench/replay.h):
//   - purchase rebates (Tp0102), receivable adjustments (Tp0202), sales
//     rebates (Tp0204), box and batch numbers (Tp0301), losses and overflows
//     (Tp0303), tax payments (Tp0403), other incomes (Tp0503), accounting
//     vouchers (Tp0504) and the sales returns detail (Tp021202, also by
//     customer name);
//   - the accrual rules (Tp0506) and the commission rules (Tp0509).
// A summary of both times and their ratio follows, and for each page that
// misses its aim (under 50 ms and within 3 times the bare work) its slowest
// statements with their query plans.
//
//   build/bench/list_pages_bench [<book file>] [--benchmark_filter=...]
//
// The book is a file made by orvo-bookgen (administrator admin / admin); it
// is copied, so nothing changes it. Without one, a smaller book with every
// kind of document is made first (replay::SizeEveryKind). The run is skipped
// when a package it loads is not built.
#include "bench/replay.h"

using namespace orvo;
using benchkit::firstValue;

namespace {

void RegisterLists() {
    const std::string first = firstValue("SELECT min(djdate) FROM t03a01");
    const std::string last = firstValue("SELECT max(djdate) FROM t03a01");
    const std::string book = R"("sdate":")" + first + R"(","edate":")" + last + "\"";
    std::printf("book %s..%s\n", first.c_str(), last.c_str());
    namespace replay = benchkit::replay;
    for (const auto& [what, model] : std::vector<std::pair<std::string, std::string>>{
             {"PurchaseRebates", "Tp0102"},
             {"ReceivableAdjustments", "Tp0202"},
             {"SalesRebates", "Tp0204"},
             {"Batches", "Tp0301"},
             {"LossesOverflows", "Tp0303"},
             {"TaxPayments", "Tp0403"},
             {"OtherIncomes", "Tp0503"},
             {"Vouchers", "Tp0504"},
             {"SalesReturnsDetail", "Tp021202"},
         })
        replay::RegisterListPages(what + "/" + model, model, book);
    replay::RegisterListPages("SalesReturnsDetail/Tp021202/by name", "Tp021202", book + R"(,"sortfield":"khmc")");
    replay::RegisterListPages("AccrualRules/Tp0506", "Tp0506", "");
    replay::RegisterListPages("CommissionRules/Tp0509", "Tp0509", "");
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "list_pages_bench";
    bench.packages = {"Plug_p0102", "Plug_p0202",   "Plug_p0204", "Plug_p0301", "Plug_p0303",   "Plug_p0403",
                      "Plug_p0503", "Plug_p0504",   "Plug_p0506", "Plug_p0509", "Plug_p021202"};
    bench.generating = "a smaller one with every kind of document";
    bench.sizeBook = benchkit::replay::SizeEveryKind;
    bench.prepare = RegisterLists;
    bench.summary = benchkit::replay::PrintMisses;
    return benchkit::RunBench(argc, argv, bench);
}
