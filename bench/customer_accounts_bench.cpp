// Timings of the receivables query and the customer statement on a large
// generated book, through the dispatch and beside the bare SQLite work that
// does the same on the same file:
//  - the receivables query over every customer for the last full year of
//    the book (Tp0215 GetList: opening balance, period columns and closing
//    balance per customer, laid out in the customer tree with category
//    totals), against the bare grouped query over the stored monthly
//    totals and the days at the range's ends, run to its last row;
//  - the statement of the busiest customer over that year (Tp021503
//    GetList, 20 rows a page), first and last page, against the bare
//    opening balance from the stored totals and the bare grouped query over
//    the year's movements in page order, run to its last row.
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
#include <variant>

#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
#include "common/json.h"
#include "data/datamodule.h"
#include "modules/customer_accounts/movements.h"

using namespace orvo;
using benchkit::Statement;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;

namespace {

constexpr int kRowsPerPage = 20;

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
    const std::size_t bytes = benchkit::TimeCalls(state, model, "GetList", text).size();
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

// Binds `params` (texts and numbers) in order.
void bindAll(Statement& st, const SqlParams& params) {
    int i = 0;
    for (const SqlValue& v : params) {
        ++i;
        if (const auto* t = std::get_if<std::string>(&v)) st.text(i, *t);
        else if (const auto* d = std::get_if<double>(&v)) st.real(i, *d);
        else if (const auto* n = std::get_if<std::int64_t>(&v)) st.integer(i, *n);
        else st.null(i);
    }
}

// Per customer: opening balance and the year's columns from the stored
// monthly totals, the customer's tree fields.
void BM_Receivables_Bare(benchmark::State& state) {
    SqlParams params;
    const std::string sums =
        accounts::MovementSums({fx.firstDay, fx.lastDay}, true, "", {}, params);
    Statement st(ORVO_BaseDB->Connection(),
                 "SELECT m.*, b.parent, b.level, b.isLeaf, b.bh FROM (SELECT khdm, total(q) AS qcys, total(xs) AS xs, "
                 "total(th) AS th, total(yh) AS yh, total(hk) AS hkje, total(zj) AS yszj, total(js) AS ysjs FROM " +
                     sums + " GROUP BY khdm) m LEFT JOIN t01a02 b ON b.khdm = m.khdm");
    bare(state, st, [&](Statement& s) { bindAll(s, params); });
}

// The statement of the customer, one page: the opening balance from the
// stored monthly totals, then the year's movements grouped per document,
// product and salesman in date order, read to the end (the page, its
// running balance and the count and sums of the whole statement are taken
// from them as they pass).
void BM_Statement_Bare(benchmark::State& state) {
    SqlParams openingParams;
    Statement opening(ORVO_BaseDB->Connection(),
                      "SELECT total(q) FROM " + accounts::MovementSums({fx.firstDay, fx.lastDay}, false,
                                                                         " AND (khdm = ?)", {fx.customer},
                                                                         openingParams));
    const std::string order = "k, djdate, djbh, ywlx, khdm, spdm, zydm";
    Statement rows(ORVO_BaseDB->Connection(),
                   "SELECT djdate, khdm, total(qcys), ywlx, djbh, spdm, zydm, total(xsje), total(thje), "
                   "total(hkyh), total(hkje), total(yszj), total(ysjs) FROM (SELECT 1 AS k, djdate, khdm, "
                   "CASE djtypebh WHEN '203' THEN '销售退货' WHEN '501' THEN '收款' WHEN '301' THEN '应收增加' "
                   "WHEN '302' THEN '应收减少' ELSE '销售' END AS ywlx, djbh, zydm, spdm, 0.0 AS qcys, "
                   "CASE WHEN djtypebh = '203' THEN 0.0 ELSE xsje END AS xsje, "
                   "CASE WHEN djtypebh = '203' THEN xsje ELSE 0.0 END AS thje, hkyh, hkje, yszj, ysjs "
                   "FROM ShouldCollection WHERE djtypebh IN ('201', '202', '203', '501', '301', '302') "
                   "AND djdate >= ?2 AND djdate <= ?3 AND (khdm = ?4) UNION ALL SELECT 0, '1900-01-01', '', "
                   "'期初', '', '0', '', ?1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) "
                   "GROUP BY " + order + " ORDER BY " + order);
    std::size_t bytes = 0;
    std::int64_t read = 0;
    for (auto _ : state) try {
        bytes = 0;
        bindAll(opening, openingParams);
        if (!opening.step()) throw std::runtime_error("no opening balance");
        const double balance = sqlite3_column_double(opening.get(), 0);
        opening.reset();
        rows.real(1, balance).text(2, fx.firstDay).text(3, fx.lastDay).text(4, fx.customer);
        read = rows.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel(std::to_string(read) + " rows, " + std::to_string(bytes) + " bytes of values");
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
        // The bare statements read the stored monthly totals, the pages
        // those and the statement's rows per date: bring them up to date as
        // the pages do before they read them.
        if (!RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Receivables) ||
            !RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::StatementDays))
            throw std::runtime_error("the monthly totals could not be rebuilt");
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
            benchmark::RegisterBenchmark((what + "/bare").c_str(),
                                         [](benchmark::State& s) { BM_Statement_Bare(s); })
                ->Unit(benchmark::kMillisecond);
        }
    };
    return benchkit::RunBench(argc, argv, bench);
}
