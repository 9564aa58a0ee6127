// Timings of payroll on a large generated book, through the dispatch and
// beside the bare SQLite work that does the same on the same file:
//  - the proposal of a new salary table (Tp050801 GetList with the month
//    after the latest table): every active employee with the latest
//    month's amounts per item and the asked month's commission, against
//    the grouped amounts of the latest month, the active employees and the
//    month's commissions read to their last row;
//  - a saved table read back (Tp050801 GetList with its number), against
//    its grouped amounts;
//  - the salary ledger of every employee over the last full year of the
//    book (Tp051801 GetList, 20 rows a page), first, middle and last page,
//    against the opening sum from the stored monthly totals and the year's
//    movements in ledger order run to their last row.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/payroll_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/payroll_bench
//
// The book is a file made by orvo-bookgen with salary tables (--employees,
// --salary-months; administrator admin / admin); it is copied, so nothing
// changes it. Without one, a book of the generator's default size with
// 20,000 purchase lines, 200 employees and 24 months of salary tables and
// payments is made in a temporary folder first. The run is skipped when the
// packages are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::call;
using benchkit::firstValue;
using benchkit::Statement;
using benchkit::succeeded;

namespace {

constexpr int kRowsPerPage = 20;
constexpr char kCommissionItem[] = "c2d8aaed-f7bb-4b3e-90ae-1aff05077215";

// What the timed calls use, read from the book once.
struct Fixture {
    std::string latestMonth, nextMonth, nextCompact, latestTable;
    std::string firstDay, lastDay;
    std::int64_t employees = 0;
    std::int64_t ledgerRows = 0;  // movements of the year, the opening row included
} fx;

void readFixture() {
    fx.latestMonth = firstValue("SELECT max(gzmonth) FROM t05a24");
    fx.latestTable = firstValue("SELECT djbh FROM t05a24 WHERE gzmonth = '" + fx.latestMonth + "' LIMIT 1");
    fx.nextMonth = firstValue("SELECT strftime('%Y-%m', date('" + fx.latestMonth + "-01', '+1 month'))");
    fx.nextCompact = fx.nextMonth.substr(0, 4) + fx.nextMonth.substr(5, 2);
    fx.employees = std::stoll(firstValue("SELECT count(*) FROM t01a06 WHERE zt = 1"));
    const std::string lastYear = firstValue("SELECT CAST(substr(max(djdate), 1, 4) AS INTEGER) - 1 FROM t05a24");
    fx.firstDay = lastYear + "-01-01";
    fx.lastDay = lastYear + "-12-31";
    fx.ledgerRows = 1 + std::stoll(firstValue("SELECT count(*) FROM WageSearch0518 WHERE djdate >= '" + fx.firstDay +
                                              "' AND djdate <= '" + fx.lastDay + "'"));
    if (fx.ledgerRows < 2) throw std::runtime_error("the book has no salary movements in " + lastYear);
}

void timeStatements(benchmark::State& state, const std::vector<Statement*>& statements,
                    const std::function<void()>& bind) {
    std::size_t bytes = 0;
    std::int64_t rows = 0;
    for (auto _ : state) try {
            bytes = 0;
            rows = 0;
            bind();
            for (Statement* s : statements) rows += s->readAll(bytes);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(bytes) + " bytes of values");
}

// The grouped amounts per employee and item of the rows selected.
std::string Amounts(const std::string& where) {
    return "SELECT zydm, lmguid, total(wfhje), total(gzje), strftime('%Y%m', max(djdate)) FROM gzgc WHERE " + where +
           " GROUP BY zydm, lmguid";
}

void BM_Proposal_Dispatch(benchmark::State& state) {
    benchkit::TimeList(state, "Tp050801", R"({"gzmonth":")" + fx.nextMonth + R"("})",
                       std::to_string(fx.employees) + " employees");
}

void BM_Proposal_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement amounts(db, Amounts("gzmonth = ?1"));
    Statement staff(db, "SELECT zydm, bmdm FROM t01a06 WHERE zt = 1");
    Statement commissions(db, "SELECT zydm, total(wfhje) FROM gzgc WHERE lmguid = ?1 AND strmonth = ?2 GROUP BY zydm");
    timeStatements(state, {&amounts, &staff, &commissions}, [&] {
        amounts.text(1, fx.latestMonth);
        commissions.text(1, kCommissionItem).text(2, fx.nextCompact);
    });
}

void BM_Saved_Dispatch(benchmark::State& state) {
    benchkit::TimeList(state, "Tp050801", R"({"djbh":")" + fx.latestTable + R"("})", fx.latestTable);
}

void BM_Saved_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement amounts(db, Amounts("djbh = ?1"));
    Statement staff(db, "SELECT zydm, bmdm FROM t01a06 WHERE zt = 1");
    timeStatements(state, {&amounts, &staff}, [&] { amounts.text(1, fx.latestTable); });
}

std::int64_t pageOf(std::int64_t which) { return benchkit::PageOf(which, fx.ledgerRows, kRowsPerPage); }

void BM_Ledger_Dispatch(benchmark::State& state, std::int64_t which) {
    Json request = Json::object();
    request["sdate"] = fx.firstDay;
    request["edate"] = fx.lastDay;
    request["page"] = pageOf(which);
    request["Rows"] = kRowsPerPage;
    benchkit::TimeList(state, "Tp051801", request.dump(),
                       "page " + std::to_string(pageOf(which)) + " of " + std::to_string(fx.ledgerRows) + " rows");
}

// The opening from the stored monthly totals of the months before the year
// (each sum with what it leaves out) and every movement of the year in
// ledger order.
void BM_Ledger_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement opening(db, "SELECT total(v) FROM (SELECT qc AS v FROM payroll_month_totals WHERE months < ?1 "
                          "UNION ALL SELECT qc_low FROM payroll_month_totals WHERE months < ?1)");
    Statement movements(db,
                        "SELECT djbh, djdate, djname, ifnull(yfje, 0), ifnull(sfje, 0) FROM WageSearch0518 "
                        "WHERE djdate >= ?1 AND djdate <= ?2 ORDER BY djdate, djbh, zydm");
    timeStatements(state, {&opening, &movements}, [&] {
        opening.text(1, fx.firstDay.substr(0, 7));
        movements.text(1, fx.firstDay).text(2, fx.lastDay);
    });
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "payroll_bench";
    bench.packages = {"Plug_p050801", "Plug_p051801"};
    bench.generating = "one of the default size with 200 employees and 24 months of salary tables";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.purchaseLines = 20000;
        options.spec.employees = 200;
        options.spec.salaryMonths = 24;
    };
    bench.prepare = [] {
        readFixture();
        // The first call brings the commission documents up to date (a
        // one-off run of the rules over the whole book); the timed calls
        // find nothing due, as a page opened again does.
        benchkit::call("Tp050801", "GetList", R"({"gzmonth":")" + fx.nextMonth + R"("})");
        // That run marks the months it wrote; the ledger's first call brings
        // the stored monthly totals up to date again, as the next report
        // read after it would.
        benchkit::call("Tp051801", "GetList", R"({"sdate":")" + fx.firstDay + R"(","edate":")" + fx.lastDay +
                                                  R"(","page":1,"Rows":20})");
        benchkit::RegisterPair("Proposal", BM_Proposal_Dispatch, BM_Proposal_Bare);
        benchkit::RegisterPair("SavedTable", BM_Saved_Dispatch, BM_Saved_Bare);
        benchkit::RegisterPagePairs("Ledger", BM_Ledger_Dispatch, BM_Ledger_Bare);
    };
    return benchkit::RunBench(argc, argv, bench);
}
