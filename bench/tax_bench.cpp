// Timings of the tax ledger on a large generated book, through the
// dispatch and beside the bare SQLite work that does the same on the same
// file: the ledger of the busiest invoicing unit over the last full year of
// the book (Tp041401 GetList, 20 rows a page), first, middle and last page,
// against the ledger statement (the opening from the stored monthly totals
// of the months before the year, the movements of the year grouped per
// document) run to its last row. A summary of both times and their ratio
// follows the benchmarks' output.
//
//   build/bench/tax_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/tax_bench
//
// The book is a file made by orvo-bookgen with invoices and tax payments
// (--input-invoice-lines, --output-invoice-lines, --tax-payments;
// administrator admin / admin); it is copied, so nothing changes it.
// Without one, a book of the generator's default size with 20,000 purchase
// lines, 200,000 input and 200,000 output invoice lines and 2,000 tax
// payments is made in a temporary folder first. The run is skipped when the
// package Plug_p041401 is not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::Statement;
using benchkit::firstValue;

namespace {

constexpr int kRowsPerPage = 20;

// What the timed calls use, read from the book once.
struct Fixture {
    std::string unit, firstDay, lastDay;
    std::int64_t rows = 0;  // ledger rows of the year, the opening row included
} fx;

void readFixture() {
    const std::string lastYear = firstValue("SELECT CAST(substr(max(djdate), 1, 4) AS INTEGER) - 1 FROM t04a11");
    fx.firstDay = lastYear + "-01-01";
    fx.lastDay = lastYear + "-12-31";
    fx.unit = firstValue("SELECT kpdwdm FROM ReceiptInvoice0414 WHERE djdate >= '" + fx.firstDay +
                         "' AND djdate <= '" + fx.lastDay + "' GROUP BY kpdwdm ORDER BY count(*) DESC LIMIT 1");
    fx.rows = 1 + std::stoll(firstValue(
                      "SELECT count(*) FROM (SELECT 1 FROM ReceiptInvoice0414 WHERE djdate >= '" + fx.firstDay +
                      "' AND djdate <= '" + fx.lastDay + "' AND kpdwdm = '" + fx.unit +
                      "' GROUP BY djdate, djtypebh, djname, fpbh, bz, djbh)"));
    if (fx.rows < 2) throw std::runtime_error("the book has no tax movements in " + lastYear);
}

std::int64_t pageOf(std::int64_t which) { return benchkit::PageNumber(which, fx.rows, kRowsPerPage); }

void BM_Ledger_Dispatch(benchmark::State& state, std::int64_t which) {
    Json request = Json::object();
    request["sdate"] = fx.firstDay;
    request["edate"] = fx.lastDay;
    request["kpdwdm"] = fx.unit;
    request["page"] = pageOf(which);
    request["Rows"] = kRowsPerPage;
    const std::string reply = benchkit::TimeCalls(state, "Tp041401", "GetList", request.dump());
    state.SetLabel("page " + std::to_string(pageOf(which)) + " of " + std::to_string(fx.rows) + " rows, " +
                   std::to_string(reply.size()) + " bytes");
}

// The ledger's statements for the unit and year as the module runs them,
// every row read: the opening from the stored monthly totals of the months
// before the year (each sum with what it leaves out), then the movements
// grouped in the ledger's order, their amounts read as numbers.
void BM_Ledger_Bare(benchmark::State& state) {
    Statement opening(ORVO_BaseDB->Connection(),
                      "SELECT total(v) FROM (SELECT qc AS v FROM tax_month_totals WHERE months < ?2 AND kpdwdm = ?3 "
                      "UNION ALL SELECT qc_low FROM tax_month_totals WHERE months < ?2 AND kpdwdm = ?3)");
    Statement movements(ORVO_BaseDB->Connection(),
                        "SELECT djdate, djtypebh, CASE WHEN djtypebh = '801' THEN '进项抵扣' ELSE djname END AS djname, "
                        "fpbh, total(fpje), total(xxsj), total(dkje), total(tzsj), total(yjsj), bz, djbh "
                        "FROM ReceiptInvoice0414 WHERE djdate >= ?1 AND djdate <= ?2 AND kpdwdm = ?3 "
                        "GROUP BY djdate, djtypebh, djbh, fpbh, djname, bz "
                        "ORDER BY djdate, djtypebh, djbh, fpbh, ReceiptInvoice0414.djname, bz");
    std::size_t bytes = 0;
    std::int64_t rows = 0;
    for (auto _ : state) try {
        bytes = 0;
        opening.text(2, fx.firstDay.substr(0, 7)).text(3, fx.unit);
        rows = opening.readAll(bytes);
        movements.text(1, fx.firstDay).text(2, fx.lastDay).text(3, fx.unit);
        // The amounts of every row read as numbers, as the ledger reads
        // them for the balance and the sums; the texts as stored, without
        // turning each amount into text as well.
        double sum = 0;
        while (movements.step()) {
            sqlite3_stmt* st = movements.get();
            ++rows;
            for (const int text : {0, 1, 2, 3, 9, 10}) bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, text));
            for (int amount = 4; amount <= 8; ++amount) {
                sum += sqlite3_column_double(st, amount);
                bytes += sizeof(double);
            }
        }
        movements.reset();
        benchmark::DoNotOptimize(sum);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(bytes) + " bytes of values");
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "tax_bench";
    bench.packages = {"Plug_p041401"};
    bench.generating = "one of the default size with invoices and tax payments";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.purchaseLines = 20000;
        options.spec.inputInvoiceLines = 200000;
        options.spec.outputInvoiceLines = 200000;
        options.spec.taxPayments = 2000;
    };
    bench.prepare = [] {
        readFixture();
        benchkit::RegisterPagePairs("Ledger", BM_Ledger_Dispatch, BM_Ledger_Bare);
    };
    return benchkit::RunBench(argc, argv, bench);
}
