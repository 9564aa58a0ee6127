// Timings of the stock pages on a large generated book, each through the
// dispatch and beside the bare SQLite work that does the same on the same
// file:
//   - the stock ledger of the product with the most movements (Tp031201
//     GetList, first page of 20 rows), over the whole book and over its last
//     year, against the ledger's grouped statement over IODepotDetails read
//     to its last row;
//   - one page of 20 rows of the transfer list over the last year, ordered
//     by source warehouse name (Tp0302 GetList), first, middle and last
//     page, against the page query ordered through the sort index with the
//     count and quantity query.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/stock_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/stock_bench
//
// The book is a file made by orvo-bookgen with transfers, losses and
// overflows (--transfer-lines, --adjustment-lines; administrator admin /
// admin); it is copied, so nothing changes it. Without one, a book of the
// generator's default size with 50,000 transfer lines, 20,000 loss and
// overflow lines and 20,000 return lines is made in a temporary folder
// first. The copy is given a monthly unit cost for every product and month
// (the cost computation's table and dictionary), so the ledger values its
// rows as on a book in use. The run is skipped when the packages
// Plug_p031201 and Plug_p0302 are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "base/program/setup.h"
#include "bench/benchkit.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/json.h"
#include "common/util.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::Statement;
using benchkit::call;
using benchkit::exec;
using benchkit::firstValue;
using benchkit::succeeded;

namespace {

constexpr int kRowsPerPage = 20;

// What the timed calls use, read from the book once.
struct Fixture {
    std::string firstDay, today, yearAgo;
    std::string spdm;  // the product with the most movements
    std::int64_t movements = 0;
    std::int64_t transfers = 0;  // transfers of the last year
} fx;

// A unit cost for every product and month of the book, as the cost
// computation keeps them, and the cost dictionary read from them.
void giveMonthlyCosts() {
    sqlite3* db = ORVO_BaseDB->Connection();
    exec(db, "BEGIN");
    exec(db,
         "WITH RECURSIVE m(d) AS (SELECT date((SELECT min(djdate) FROM IODepotDetails WHERE djdate > '1900-01-01'), "
         "'start of month') UNION ALL SELECT date(d, '+1 month') FROM m WHERE d < date('now', 'start of month')) "
         "INSERT OR IGNORE INTO t01a29 (spdm, months, cb, jysl) "
         "SELECT p.spdm, strftime('%Y%m', m.d), 1 + (p.id % 97) / 4.0 + (CAST(strftime('%m', m.d) AS INTEGER) % 3) "
         "/ 10.0, 0 FROM t01a03 p, m");
    exec(db, "COMMIT");
    DataSet stored;
    if (ORVO_BaseDB->ExeSQL(stored, "SELECT spdm, months, cb FROM t01a29") < 0)
        throw std::runtime_error("cannot read the monthly costs");
    auto costs = std::make_shared<CostDictionary>();
    for (std::size_t r = 0; r < stored.recordCount(); ++r)
        (*costs)[DataSet::textForm(stored.cell(static_cast<int>(r), 0), FieldType::String)]
                [DataSet::textForm(stored.cell(static_cast<int>(r), 1), FieldType::String)] =
                    DataSet::textForm(stored.cell(static_cast<int>(r), 2), FieldType::Float);
    SwapSpCbDic(costs);
}

void readFixture() {
    fx.today = TodayText();
    fx.yearAgo = firstValue("SELECT date('" + fx.today + "', '-1 year', '+1 day')");
    fx.firstDay = firstValue("SELECT min(djdate) FROM IODepotDetails WHERE djdate > '1900-01-01'");
    DataSet busiest;
    if (ORVO_BaseDB->ExeSQL(busiest,
                            "SELECT spdm, count(*) AS n FROM IODepotDetails GROUP BY spdm ORDER BY n DESC LIMIT 1") <= 0)
        throw std::runtime_error("the book has no stock movements");
    fx.spdm = busiest.field("spdm").asString();
    fx.movements = busiest.field("n").asInteger();
    fx.transfers = std::stoll(firstValue("SELECT count(*) FROM t03a10 WHERE djdate >= '" + fx.yearAgo +
                                         "' AND djdate <= '" + fx.today + "'"));
    if (fx.transfers == 0) throw std::runtime_error("the book has no transfers in its last year");
}

// ------------------------------------------------------------ the ledger

std::string ledgerFrom(std::int64_t which) { return which == 0 ? fx.firstDay : fx.yearAgo; }

void BM_Ledger_Dispatch(benchmark::State& state, std::int64_t which) {
    Json request = Json::object();
    request["spdm"] = fx.spdm;
    request["sdate"] = ledgerFrom(which);
    request["edate"] = fx.today;
    request["page"] = 1;
    request["Rows"] = kRowsPerPage;
    const std::string text = request.dump();
    const auto parsed = Json::parse(benchkit::TimeCalls(state, "Tp031201", "GetList", text));
    const std::int64_t total = parsed ? parsed->I("total") : 0;
    state.SetLabel(std::to_string(total) + " ledger rows of " + std::to_string(fx.movements) + " movements");
}

// The ledger's statement, read to its last row: the opening row, then one
// row per document, partner and warehouse of the range.
void BM_Ledger_Bare(benchmark::State& state, std::int64_t which) {
    Statement ledger(ORVO_BaseDB->Connection(),
                     "SELECT 0 AS part, '' AS djdate, '' AS djbh, '' AS djtypebh, '期初' AS djname, '' AS wldwdm, "
                     "'' AS ckdm, total(d.sl) AS sl, 0.0 AS je, strftime('%Y%m', ?2, '-1 day') AS months "
                     "FROM IODepotDetails d WHERE d.spdm = ?1 AND d.djdate < ?2 "
                     "UNION ALL "
                     "SELECT 1, d.djdate, d.djbh, d.djtypebh, CASE WHEN d.djtypebh = '601' THEN CASE WHEN d.sl > 0 "
                     "THEN '移入' ELSE '移出' END ELSE ifnull(t.djname, '') END AS rowname, d.wldwdm, d.ckkhdm, "
                     "total(d.sl), total(d.sl * ifnull(d.dj, 0)), strftime('%Y%m', d.djdate) "
                     "FROM IODepotDetails d LEFT JOIN t01a24 t ON t.djtypebh = d.djtypebh "
                     "WHERE d.spdm = ?1 AND d.djdate >= ?2 AND d.djdate <= ?3 AND d.djtypebh <> '001' "
                     "AND NOT (d.djtypebh = '601' AND d.sl = 0) "
                     "GROUP BY d.djdate, d.djbh, d.djtypebh, rowname, d.wldwdm, d.ckkhdm "
                     "ORDER BY part, djdate, djtypebh, djbh, djname, wldwdm, ckdm");
    std::int64_t rows = 0;
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        ledger.text(1, fx.spdm).text(2, ledgerFrom(which)).text(3, fx.today);
        rows = ledger.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(bytes) + " bytes of values");
}

// ------------------------------------------------------------ the transfer list

std::int64_t pageOf(std::int64_t which) {
    const std::int64_t pages = std::max<std::int64_t>(1, (fx.transfers + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

void BM_TransferPage_Dispatch(benchmark::State& state, std::int64_t which) {
    Json request = Json::object();
    request["page"] = pageOf(which);
    request["Rows"] = kRowsPerPage;
    request["sdate"] = fx.yearAgo;
    request["edate"] = fx.today;
    request["sortfield"] = "outckmc";
    request["orderby"] = "asc";
    const std::string text = request.dump();
    const std::size_t bytes = benchkit::TimeCalls(state, "Tp0302", "GetList", text).size();
    state.SetLabel("page " + std::to_string(pageOf(which)) + " of " + std::to_string(fx.transfers) + " transfers, " +
                   std::to_string(bytes) + " bytes");
}

void BM_TransferPage_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    // The page's rows in order, each with its lines' quantity; then the
    // number of transfers and their lines' quantity.
    Statement page(db,
                   "SELECT p.*, (SELECT total(b.a1) FROM t03a11 b WHERE b.djbh = p.djbh) AS quantity FROM "
                   "(SELECT a.id, a.djdate, a.djbh, a.spdm, a.djtypebh, a.outckdm, a.inckkhdm, a.a1, a.a2, a.zydm "
                   "FROM t03a10 a LEFT JOIN t01a22 s ON s.dm = a.outckdm WHERE a.djdate >= ?1 AND a.djdate <= ?2 "
                   "ORDER BY s.sortindex ASC, a.id ASC LIMIT ?3 OFFSET ?4) p");
    Statement totals(db,
                     "SELECT (SELECT count(*) FROM t03a10 WHERE djdate >= ?1 AND djdate <= ?2), "
                     "(SELECT total(b.a1) FROM t03a10 a JOIN t03a11 b ON b.djbh = a.djbh "
                     "WHERE a.djdate >= ?1 AND a.djdate <= ?2)");
    const std::int64_t offset = (pageOf(which) - 1) * kRowsPerPage;
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        page.text(1, fx.yearAgo).text(2, fx.today).integer(3, kRowsPerPage).integer(4, offset);
        page.readAll(bytes);
        totals.text(1, fx.yearAgo).text(2, fx.today);
        totals.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(pageOf(which)) + ", " + std::to_string(bytes) + " bytes of values");
}

// ------------------------------------------------------------ the summary

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "stock_bench";
    bench.packages = {"Plug_p031201", "Plug_p0302"};
    bench.generating = "one of the default size with stock documents";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.transferLines = 50000;
        options.spec.stockAdjustmentLines = 20000;
        options.spec.returnLines = 20000;
    };
    bench.prepare = [] {
        giveMonthlyCosts();
        readFixture();
        for (std::int64_t which : {0, 1}) {
            const std::string range = which == 0 ? "whole book" : "last year";
            benchmark::RegisterBenchmark(("Ledger/" + range + "/dispatch").c_str(),
                                         [which](benchmark::State& s) { BM_Ledger_Dispatch(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Ledger/" + range + "/bare").c_str(),
                                         [which](benchmark::State& s) { BM_Ledger_Bare(s, which); })
                ->Unit(benchmark::kMillisecond);
        }
        for (std::int64_t which : {0, 1, 2}) {
            const std::string page = which == 0 ? "first" : which == 1 ? "middle" : "last";
            benchmark::RegisterBenchmark(("TransferPage/" + page + "/dispatch").c_str(),
                                         [which](benchmark::State& s) { BM_TransferPage_Dispatch(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("TransferPage/" + page + "/bare").c_str(),
                                         [which](benchmark::State& s) { BM_TransferPage_Bare(s, which); })
                ->Unit(benchmark::kMillisecond);
        }
    };
    return benchkit::RunBench(argc, argv, bench);
}
