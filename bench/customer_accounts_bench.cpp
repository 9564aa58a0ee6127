// Timings of the receivables query and the customer statement on a large
// generated book, through the dispatch and beside the bare SQLite work that
// does the same on the same file:
//  - the receivables query over every customer for the last full year of
//    the book (Tp0215 GetList: opening balance, period columns and closing
//    balance per customer, laid out in the customer tree with category
//    totals), against the bare grouped query over the movements view, run
//    to its last row;
//  - the statement of the busiest customer over that year (Tp021503
//    GetList, 20 rows a page), first and last page, against the bare
//    statement query run to its last row.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/customer_accounts_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/customer_accounts_bench
//
// The book is a file made by orvo-bookgen with sales and receivables
// (--sales-lines, --sales-return-lines, --receipts, --receivable-adjustments;
// administrator admin / admin); it is copied, so nothing changes it.
// Without one, a book of the generator's default size with 20,000 purchase
// lines, 300,000 sales lines, 10,000 return lines, 20,000 receipts, 5,000
// receivable adjustments and 20,000 flow lines is made in a temporary
// folder first. The run is skipped when Plug_p0215 or Plug_p021503 is not
// built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::Statement;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;

namespace {

constexpr int kRowsPerPage = 20;

// The change a movement makes to the receivable balance.
constexpr char kChange[] =
    "(qcys + CASE WHEN djtypebh IN ('201', '202') THEN xsje ELSE 0 - xsje END - hkyh - hkje + yszj - ysjs)";

struct Fixture {
    std::string firstDay, lastDay, customer;
    std::int64_t customers = 0;       // customers the query lists
    std::int64_t statementRows = 0;   // statement rows of the busiest customer, opening row included
} fx;

void readFixture() {
    const std::string lastYear = firstValue("SELECT CAST(substr(max(djdate), 1, 4) AS INTEGER) - 1 FROM t03a01");
    fx.firstDay = lastYear + "-01-01";
    fx.lastDay = lastYear + "-12-31";
    fx.customers = std::stoll(firstValue("SELECT count(DISTINCT khdm) FROM ShouldCollection WHERE djdate <= '" +
                                         fx.lastDay + "'"));
    fx.customer = firstValue("SELECT khdm FROM ShouldCollection WHERE djdate >= '" + fx.firstDay +
                             "' AND djdate <= '" + fx.lastDay + "' GROUP BY khdm ORDER BY count(*) DESC LIMIT 1");
    fx.statementRows =
        1 + std::stoll(firstValue("SELECT count(*) FROM (SELECT 1 FROM ShouldCollection WHERE khdm = '" + fx.customer +
                                  "' AND djtypebh <> '002' AND djdate >= '" + fx.firstDay + "' AND djdate <= '" +
                                  fx.lastDay + "' GROUP BY djdate, djtypebh, djbh, zydm, spdm)"));
    if (fx.customers < 2) throw std::runtime_error("the book has no receivables before " + fx.lastDay);
}

std::string request(const std::string& khdm = "", std::int64_t page = 0) {
    Json r = Json::object();
    r["sdate"] = fx.firstDay;
    r["edate"] = fx.lastDay;
    if (!khdm.empty()) r["khdm"] = khdm;
    if (page > 0) {
        r["page"] = std::to_string(page);
        r["Rows"] = std::to_string(kRowsPerPage);
    }
    return r.dump();
}

void dispatch(benchmark::State& state, const std::string& model, const std::string& text, const std::string& what) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string reply = call(model, "GetList", text);
        bytes = reply.size();
        if (!succeeded(reply)) {
            state.SkipWithError(("GetList answered: " + reply.substr(0, 300)).c_str());
            break;
        }
    }
    state.SetLabel(what + ", " + std::to_string(bytes) + " bytes");
}

void bare(benchmark::State& state, Statement& st, const std::function<void(Statement&)>& bind) {
    std::size_t bytes = 0;
    std::int64_t rows = 0;
    for (auto _ : state) try {
        bytes = 0;
        bind(st);
        rows = st.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(bytes) + " bytes of values");
}

// Per customer: opening balance, the year's columns, the customer's tree
// fields.
void BM_Receivables_Bare(benchmark::State& state) {
    const std::string inPeriod = "(djdate >= ?1 AND djtypebh <> '002')";
    Statement st(ORVO_BaseDB->Connection(),
                 "SELECT m.*, b.parent, b.level, b.isLeaf, b.bh FROM (SELECT khdm, "
                 "total(CASE WHEN djdate < ?1 THEN " + std::string(kChange) + " ELSE 0 END) AS qcys, "
                 "total(CASE WHEN " + inPeriod + " AND djtypebh IN ('201', '202') THEN xsje ELSE 0 END) AS xs, "
                 "total(CASE WHEN " + inPeriod + " AND djtypebh = '203' THEN xsje ELSE 0 END) AS th, "
                 "total(CASE WHEN " + inPeriod + " THEN hkyh ELSE 0 END) AS yh, "
                 "total(CASE WHEN " + inPeriod + " THEN hkje ELSE 0 END) AS hkje, "
                 "total(CASE WHEN " + inPeriod + " THEN yszj ELSE 0 END) AS yszj, "
                 "total(CASE WHEN " + inPeriod + " THEN ysjs ELSE 0 END) AS ysjs "
                 "FROM ShouldCollection WHERE djdate <= ?2 GROUP BY khdm) m LEFT JOIN t01a02 b ON b.khdm = m.khdm");
    bare(state, st, [](Statement& s) { s.text(1, fx.firstDay).text(2, fx.lastDay); });
}

// The statement of the customer: opening row, then the year's movements
// grouped per document, product and salesman, in date order.
void BM_Statement_Bare(benchmark::State& state) {
    Statement st(ORVO_BaseDB->Connection(),
                 "SELECT djdate, djtypebh, djbh, zydm, spdm, total(qcys), total(xsje), total(hkyh), total(hkje), "
                 "total(yszj), total(ysjs) FROM (SELECT 1 AS k, * FROM ShouldCollection WHERE khdm = ?3 AND "
                 "djtypebh <> '002' AND djdate >= ?1 AND djdate <= ?2 UNION ALL SELECT 0, '', '1900-01-01', '', "
                 "'', '', '', total(" + std::string(kChange) + "), 0, 0, 0, 0, 0 FROM ShouldCollection "
                 "WHERE khdm = ?3 AND djdate < ?1) GROUP BY k, djdate, djtypebh, djbh, zydm, spdm "
                 "ORDER BY k, djdate, djbh, djtypebh, spdm, zydm");
    bare(state, st, [](Statement& s) { s.text(1, fx.firstDay).text(2, fx.lastDay).text(3, fx.customer); });
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "customer_accounts_bench";
    bench.packages = {"Plug_p0215", "Plug_p021503"};
    bench.generating = "one of the default size with sales, receivables and flow documents";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.purchaseLines = 20000;
        options.spec.salesLines = 300000;
        options.spec.salesReturnLines = 10000;
        options.spec.receipts = 20000;
        options.spec.receivableAdjustments = 5000;
        options.spec.flowLines = 20000;
    };
    bench.prepare = [] {
        readFixture();
        benchmark::RegisterBenchmark("Receivables/year/dispatch",
                                     [](benchmark::State& s) {
                                         dispatch(s, "Tp0215", request(),
                                                  std::to_string(fx.customers) + " customers");
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Receivables/year/bare", BM_Receivables_Bare)->Unit(benchmark::kMillisecond);
        const std::int64_t pages = std::max<std::int64_t>(1, (fx.statementRows + kRowsPerPage - 1) / kRowsPerPage);
        for (std::int64_t which : {0, 2}) {
            const std::int64_t page = which == 0 ? 1 : pages;
            const std::string what = std::string("Statement/") + benchkit::PageName(which);
            benchmark::RegisterBenchmark((what + "/dispatch").c_str(),
                                         [page](benchmark::State& s) {
                                             dispatch(s, "Tp021503", request(fx.customer, page),
                                                      "page " + std::to_string(page) + " of " +
                                                          std::to_string(fx.statementRows) + " rows");
                                         })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((what + "/bare").c_str(), BM_Statement_Bare)->Unit(benchmark::kMillisecond);
        }
    };
    return benchkit::RunBench(argc, argv, bench);
}
