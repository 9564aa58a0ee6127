// Timings of the purchase list and the purchase return lines on a large
// generated book that holds returns, later supplier payments and rebates,
// each page through the dispatch beside the bare SQLite work that selects
// the same rows on the same file:
//   - one page of 20 rows of the purchase list over about a year, newest
//     first (Tp0101 GetList), against the list's reading of a range without
//     opening entries: the check for one, the count and sums query over the
//     documents' view (whose paid and unpaid columns sum the payments), the
//     page's keys by date and the page's rows;
//   - one page of 20 rows of the return lines over about a year in the
//     list's default order (Tp011302 GetList), against the page query over
//     heads and lines with the count and sums query.
// Each at the first, the middle and the last page. A summary of both times
// and their ratio follows the benchmarks' output.
//
//   build/bench/purchase_returns_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/purchase_returns_bench
//
// The book is a file made by orvo-bookgen (administrator admin / admin),
// with returns, later payments and rebates (--return-lines, --paid-later,
// --rebates); it is copied, so the file is not changed. Without one, a book
// of the generator's default size with 20000 return lines, later payments
// on 60% of the open receipts and 4000 rebates is made in a temporary folder
// first. The run is skipped when Plug_p0101 and Plug_p011302 are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "base/program/setup.h"
#include "bench/benchkit.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::Statement;
using benchkit::call;

namespace {

constexpr int kRowsPerPage = 20;

// What the timed calls use, read from the book once.
struct Fixture {
    std::string today, yearAgo;
    std::int64_t purchaseRows = 0;  // documents of the purchase list in the year
    std::int64_t returnLines = 0;   // return lines in the year
} fx;

std::int64_t count(const std::string& sql, const SqlParams& params) {
    DataSet q;
    if (ORVO_BaseDB->ExeSQL(q, sql, params) <= 0) throw std::runtime_error("cannot count: " + sql);
    q.first();
    return q.field(0).asInteger();
}

void readFixture() {
    fx.today = TodayText();
    DataSet q;
    ORVO_BaseDB->ExeSQL(q, "SELECT date(?, '-1 year', '+1 day')", SqlParams{fx.today});
    q.first();
    fx.yearAgo = q.field(0).asString();
    fx.purchaseRows = count("SELECT count(*) FROM CGGL WHERE djdate >= ? AND djdate <= ?", {fx.yearAgo, fx.today});
    fx.returnLines = count("SELECT count(*) FROM t02a01 a JOIN t02a02 b ON b.djbh = a.djbh "
                           "WHERE a.djtypebh = '102' AND a.djdate >= ? AND a.djdate <= ?",
                           {fx.yearAgo, fx.today});
}

// The page number of a benchmark argument: 0 the first, 1 the middle, 2 the last.
std::int64_t pageOf(std::int64_t rows, std::int64_t which) {
    const std::int64_t pages = std::max<std::int64_t>(1, (rows + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

void RunDispatch(benchmark::State& state, const std::string& model, const Json& request, std::int64_t page,
                 std::int64_t rows) {
    const std::string text = request.dump();
    std::string reply;
    for (auto _ : state) reply = call(model, "GetList", text);
    const std::size_t bytes = reply.size();
    const auto parsed = Json::parse(reply);
    if (!parsed || parsed->I("ReturnCode") != 0 || !parsed->find("Records") || !parsed->find("Records")->isArray()) {
        const std::string shown = reply.empty() ? std::string("nothing") : reply.substr(0, 300);
        state.SkipWithError((model + " GetList answered: " + shown).c_str());
    }
    state.SetLabel("page " + std::to_string(page) + " of " + std::to_string(rows) + " rows, " +
                   std::to_string(bytes) + " bytes");
}

void RunBare(benchmark::State& state, Statement& pageQuery, Statement& sums, std::int64_t page) {
    std::size_t bytes = 0;
    for (auto _ : state) try {
        pageQuery.text(1, fx.yearAgo).text(2, fx.today).integer(3, kRowsPerPage).integer(4, (page - 1) * kRowsPerPage);
        bytes = 0;
        pageQuery.readAll(bytes);
        sums.text(1, fx.yearAgo).text(2, fx.today);
        std::size_t sumBytes = 0;
        benchmark::DoNotOptimize(sums.readAll(sumBytes));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(page) + ", " + std::to_string(bytes) + " bytes of values");
}

// ------------------------------------------------------------ the purchase list

void BM_PurchaseList_Dispatch(benchmark::State& state, std::int64_t which) {
    const std::int64_t page = pageOf(fx.purchaseRows, which);
    Json request = Json::object();
    request["page"] = page;
    request["Rows"] = kRowsPerPage;
    request["sdate"] = fx.yearAgo;
    request["edate"] = fx.today;
    request["sortfield"] = "djdate";
    request["orderby"] = "desc";
    RunDispatch(state, "Tp0101", request, page, fx.purchaseRows);
}

// The list as it reads a range without opening entries: the check for one,
// the count and signed sums over the documents, the keys of the page by
// date from the nearer end of the list, then the page's rows.
void BM_PurchaseList_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const std::string filter = " WHERE v.djdate >= ?1 AND v.djdate <= ?2 AND v.djtypebh IN ('101', '102', '003')";
    Statement openings(db, "SELECT 1 FROM PayableOpeningRows v" + filter + " LIMIT 1");
    std::string sumsSql = "SELECT count(*)";
    for (const char* column : {"nopay", "yifukuan", "a8", "youhui", "a2", "a4"})
        sumsSql += std::string(", total(CASE WHEN v.djtypebh = '102' THEN -v.") + column + " ELSE v." + column +
                   " END)";
    Statement sums(db, sumsSql + " FROM PurchaseDocumentRows v" + filter);
    const std::int64_t offset = (pageOf(fx.purchaseRows, which) - 1) * kRowsPerPage;
    const std::int64_t limit = std::min<std::int64_t>(kRowsPerPage, fx.purchaseRows - offset);
    const std::int64_t fromEnd = fx.purchaseRows - offset - limit;
    const bool backward = fromEnd < offset;
    Statement keys(db, "SELECT v.id FROM PurchaseDocumentRows v" + filter + " ORDER BY v.djdate" +
                           (backward ? " ASC, v.id ASC" : " DESC, v.id DESC") + " LIMIT ?3 OFFSET ?4");
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        openings.text(1, fx.yearAgo).text(2, fx.today);
        if (openings.readAll(bytes) != 0) throw std::runtime_error("the year holds opening entries");
        sums.text(1, fx.yearAgo).text(2, fx.today);
        sums.readAll(bytes);
        keys.text(1, fx.yearAgo).text(2, fx.today).integer(3, limit).integer(4, backward ? fromEnd : offset);
        std::string ids;
        while (keys.step()) ids += (ids.empty() ? "" : ",") + std::to_string(sqlite3_column_int64(keys.get(), 0));
        keys.reset();
        Statement page(db, "SELECT v.id, v.djbh, v.djtypebh, v.djdate, v.gysdm, v.spdm, v.a1, v.a2, v.a4, v.a7, "
                           "v.a8, v.a9, v.yifukuan, v.youhui, v.nopay FROM PurchaseDocumentRows v WHERE v.id IN (" +
                               ids + ")");
        page.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(pageOf(fx.purchaseRows, which)) + ", " + std::to_string(bytes) +
                   " bytes of values");
}

// ------------------------------------------------------------ the return lines

void BM_ReturnLines_Dispatch(benchmark::State& state, std::int64_t which) {
    const std::int64_t page = pageOf(fx.returnLines, which);
    Json request = Json::object();
    request["page"] = page;
    request["Rows"] = kRowsPerPage;
    request["startDate"] = fx.yearAgo;
    request["endDate"] = fx.today;
    RunDispatch(state, "Tp011302", request, page, fx.returnLines);
}

void BM_ReturnLines_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const std::string from =
        " FROM t02a01 a JOIN t02a02 b ON b.djbh = a.djbh WHERE a.djtypebh = '102' AND a.djdate >= ?1 "
        "AND a.djdate <= ?2";
    Statement page(db, "SELECT a.djdate, a.djbh, a.gysdm, b.spdm, ifnull(b.a1, 0) AS sl, ifnull(b.a2, 0) AS dj, "
                       "ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je" +
                           from + " ORDER BY a.djdate, a.djbh, b.id LIMIT ?3 OFFSET ?4");
    Statement sums(db, "SELECT count(*), total(ifnull(b.a1, 0)), total(ifnull(b.a1, 0) * ifnull(b.a2, 0))" + from);
    RunBare(state, page, sums, pageOf(fx.returnLines, which));
}

// ------------------------------------------------------------ the summary

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "purchase_returns_bench";
    bench.packages = {"Plug_p0101", "Plug_p011302"};
    bench.generating = "one of the default size with returns, later payments and rebates";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.returnLines = 20000;
        options.spec.paidLaterShare = 0.6;
        options.spec.rebates = 4000;
    };
    bench.prepare = [] {
        readFixture();
        std::printf("the year %s to %s: %lld documents in the purchase list, %lld return lines, %lld payments\n",
                    fx.yearAgo.c_str(), fx.today.c_str(), static_cast<long long>(fx.purchaseRows),
                    static_cast<long long>(fx.returnLines),
                    static_cast<long long>(count("SELECT count(*) FROM t02a03 WHERE fkdate >= ?", {fx.yearAgo})));
        if (fx.returnLines == 0)
            std::cout << "the book holds no returns in the year: make it with orvo-bookgen --return-lines N\n";
        for (std::int64_t which : {0, 1, 2}) {
            const std::string page = which == 0 ? "first" : which == 1 ? "middle" : "last";
            benchmark::RegisterBenchmark(("PurchaseList/" + page + "/dispatch").c_str(),
                                         [which](benchmark::State& s) { BM_PurchaseList_Dispatch(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("PurchaseList/" + page + "/bare").c_str(),
                                         [which](benchmark::State& s) { BM_PurchaseList_Bare(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("ReturnLines/" + page + "/dispatch").c_str(),
                                         [which](benchmark::State& s) { BM_ReturnLines_Dispatch(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("ReturnLines/" + page + "/bare").c_str(),
                                         [which](benchmark::State& s) { BM_ReturnLines_Bare(s, which); })
                ->Unit(benchmark::kMillisecond);
        }
    };
    return benchkit::RunBench(argc, argv, bench);
}
