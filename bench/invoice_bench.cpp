// Timings of the invoice lists on a large generated book, each through the
// dispatch and beside the bare SQLite work that does the same on the same
// file:
//   - one page of 20 rows of the input invoice list over the whole book,
//     ordered by supplier name (Tp0401 GetList), first, middle and last
//     page, against the count and amount query, the suppliers' invoices
//     counted along the sort index, the page's keys among the suppliers it
//     reaches and its rows;
//   - one page of 20 rows of the output invoice list over the whole book in
//     its default order (document date; Tp0402 GetList), first, middle and
//     last page, against the page query in that order with the count and
//     amount query.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/invoice_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/invoice_bench
//
// The book is a file made by orvo-bookgen with invoices
// (--input-invoice-lines, --output-invoice-lines; administrator admin /
// admin); it is copied, so nothing changes it. Without one, a book of the
// generator's default size with 20,000 purchase lines and 200,000 input and
// 200,000 output invoice lines is made in a temporary folder first. The run
// is skipped when the packages Plug_p0401 and Plug_p0402 are not built.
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
#include "bench/benchkit.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::Statement;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;

namespace {

constexpr int kRowsPerPage = 20;

// What the timed calls use, read from the book once.
struct Fixture {
    std::string firstDay, lastDay;
    std::int64_t inputInvoices = 0, outputInvoices = 0;
} fx;

void readFixture() {
    fx.firstDay = firstValue("SELECT min(d) FROM (SELECT min(djdate) AS d FROM t04a01 UNION ALL "
                             "SELECT min(djdate) FROM t04a11)");
    fx.lastDay = firstValue("SELECT max(d) FROM (SELECT max(djdate) AS d FROM t04a01 UNION ALL "
                            "SELECT max(djdate) FROM t04a11)");
    fx.inputInvoices = std::stoll(firstValue("SELECT count(*) FROM t04a01"));
    fx.outputInvoices = std::stoll(firstValue("SELECT count(*) FROM t04a11"));
    if (fx.inputInvoices == 0 || fx.outputInvoices == 0)
        throw std::runtime_error("the book has no input or no output invoices");
}

// ------------------------------------------------------------ the lists

std::int64_t pageOf(std::int64_t which, std::int64_t rows) {
    const std::int64_t pages = std::max<std::int64_t>(1, (rows + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

std::string pageName(std::int64_t which) { return which == 0 ? "first" : which == 1 ? "middle" : "last"; }

// The input list by supplier name, the output list in its default order.
struct ListCase {
    const char* model;
    const char* sortField;  // "" for the default order
    std::int64_t* invoices;
};
const ListCase kInput{"Tp0401", "gysmc", &fx.inputInvoices};
const ListCase kOutput{"Tp0402", "", &fx.outputInvoices};

void BM_Page_Dispatch(benchmark::State& state, const ListCase& list, std::int64_t which) {
    Json request = Json::object();
    request["page"] = pageOf(which, *list.invoices);
    request["Rows"] = kRowsPerPage;
    request["sdate"] = fx.firstDay;
    request["edate"] = fx.lastDay;
    request["sortfield"] = list.sortField;
    request["orderby"] = "asc";
    const std::string text = request.dump();
    const std::size_t bytes = benchkit::TimeCalls(state, list.model, "GetList", text).size();
    state.SetLabel("page " + std::to_string(pageOf(which, *list.invoices)) + " of " +
                   std::to_string(*list.invoices) + " invoices, " + std::to_string(bytes) + " bytes");
}

// The output list's page in its default order, then the number of invoices
// and their amount.
void BM_OutputPage_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement page(db, "SELECT a.id, a.djbh, a.djdate, a.fpbh, a.kpdwdm, a.khdm, a.a1, a.zt FROM t04a11 a "
                       "WHERE a.djdate >= ?1 AND a.djdate <= ?2 AND a.djtypebh = '802' "
                       "ORDER BY a.djdate ASC, a.id ASC LIMIT ?3 OFFSET ?4");
    Statement totals(db, "SELECT count(*), total(a1) FROM t04a11 WHERE djdate >= ?1 AND djdate <= ?2 "
                         "AND djtypebh = '802'");
    const std::int64_t offset = (pageOf(which, fx.outputInvoices) - 1) * kRowsPerPage;
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        page.text(1, fx.firstDay).text(2, fx.lastDay).integer(3, kRowsPerPage).integer(4, offset);
        page.readAll(bytes);
        totals.text(1, fx.firstDay).text(2, fx.lastDay);
        totals.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(pageOf(which, fx.outputInvoices)) + ", " + std::to_string(bytes) +
                   " bytes of values");
}

// The input list's page by supplier name as the list reads it: the number
// of invoices and their amount, each supplier's invoices counted along the
// sort index, the keys of the page among the suppliers it reaches, then the
// page's rows.
void BM_InputPage_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const std::string filter = "a.djdate >= ?1 AND a.djdate <= ?2 AND a.djtypebh = '801'";
    Statement totals(db, "SELECT count(*), total(a.a1) FROM t04a01 a WHERE " + filter);
    Statement groups(db, "SELECT px.sortindex, px.dm, (SELECT count(*) FROM t04a01 a WHERE a.gysdm = px.dm AND " +
                             filter + "), (SELECT count(*) FROM t01a22 other WHERE other.dm = px.dm) "
                             "FROM t01a22 px WHERE px.tname = 't01a01' AND px.cname = 'a3' ORDER BY px.sortindex");
    const std::int64_t offset = (pageOf(which, fx.inputInvoices) - 1) * kRowsPerPage;
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        totals.text(1, fx.firstDay).text(2, fx.lastDay);
        totals.readAll(bytes);
        groups.text(1, fx.firstDay).text(2, fx.lastDay);
        const auto window = benchkit::PlaceNamePage(groups, offset, kRowsPerPage);
        const std::string ids = benchkit::NamePageIds(
            db, "SELECT a.id FROM t04a01 a JOIN t01a22 px ON a.gysdm = px.dm WHERE " + filter +
                    " AND px.tname = 't01a01' AND px.cname = 'a3' AND a.gysdm IN ({codes})"
                    " ORDER BY px.sortindex, a.id LIMIT ? OFFSET ?",
            fx.firstDay, fx.lastDay, window, offset, kRowsPerPage);
        Statement page(db, "SELECT a.id, a.djdate, a.djbh, a.fpbh, a.gysdm, a.fprq, a.kpdwdm, a.a1, a.zt "
                           "FROM t04a01 a LEFT JOIN t01a22 px ON px.dm = a.gysdm WHERE a.id IN (" + ids +
                           ") ORDER BY px.sortindex, a.id");
        page.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(pageOf(which, fx.inputInvoices)) + ", " + std::to_string(bytes) +
                   " bytes of values");
}

// ------------------------------------------------------------ the summary

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "invoice_bench";
    bench.packages = {"Plug_p0401", "Plug_p0402"};
    bench.generating = "one of the default size with invoices";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.purchaseLines = 20000;
        options.spec.inputInvoiceLines = 200000;
        options.spec.outputInvoiceLines = 200000;
    };
    bench.prepare = [] {
        readFixture();
        for (const ListCase* list : {&kInput, &kOutput}) {
            const std::string what = list == &kInput ? "InputPage" : "OutputPage";
            for (std::int64_t which : {0, 1, 2}) {
                benchmark::RegisterBenchmark((what + "/" + pageName(which) + "/dispatch").c_str(),
                                             [list, which](benchmark::State& s) { BM_Page_Dispatch(s, *list, which); })
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark((what + "/" + pageName(which) + "/bare").c_str(),
                                             [list, which](benchmark::State& s) {
                                                 if (list == &kInput)
                                                     BM_InputPage_Bare(s, which);
                                                 else
                                                     BM_OutputPage_Bare(s, which);
                                             })
                    ->Unit(benchmark::kMillisecond);
            }
        }
    };
    return benchkit::RunBench(argc, argv, bench);
}
