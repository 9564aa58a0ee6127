// Timings of purchasing on a large generated book, each through the
// dispatch and beside the bare SQLite work that does the same on the same
// file:
//   - Add of a 30-line purchase receipt (Tp010101) against the number, the
//     lines, the last prices, the head and its totals and the cost request
//     written in one transaction with prepared statements;
//   - one page of 20 rows of the purchase list over about a year, ordered by
//     supplier name (Tp0101 GetList) against the list's reading of a range
//     without opening entries: the check for one, the count and sums query,
//     the suppliers' documents counted along the sort index, the page's keys
//     among the suppliers it reaches and its rows.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/purchase_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/purchase_bench
//
// The book is a file made by orvo-bookgen (administrator admin / admin);
// it is copied, so the saves do not change it. Without one, a book of the
// generator's default size is made in a temporary folder first. The run is
// skipped when the packages Plug_p010101 and Plug_p0101 are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

#include "base/book/numbering.h"
#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "base/program/setup.h"
#include "bench/benchkit.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "common/json.h"
#include "common/util.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::Statement;
using benchkit::call;
using benchkit::exec;
using benchkit::firstValue;

namespace {

constexpr int kLines = 30;
constexpr int kRowsPerPage = 20;

struct Line {
    std::string spdm;
    std::int64_t quantity = 0;
    std::int64_t priceCents = 0;
    bool invoiced = false;
};

// What the timed calls use, read from the book once.
struct Fixture {
    std::string today, yearAgo;
    std::string gysdm, zydm, ckdm, kmdm, kpdwdm;
    double rate = 0;
    std::vector<Line> lines;
    std::int64_t listRows = 0;
} fx;

std::string money(std::int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100.0);
    return text;
}

void readFixture() {
    fx.today = TodayText();
    fx.yearAgo = firstValue("SELECT date('" + fx.today + "', '-1 year', '+1 day')");
    fx.gysdm = firstValue("SELECT gysdm FROM t01a01 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.zydm = firstValue("SELECT zydm FROM t01a06 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.ckdm = firstValue("SELECT ckdm FROM t01a09 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.kmdm = firstValue("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    fx.kpdwdm = firstValue("SELECT kpdwdm FROM t01a07 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.rate = std::stod(firstValue("SELECT a10 FROM t01a07 WHERE kpdwdm = '" + fx.kpdwdm + "'"));
    DataSet products;
    if (ORVO_BaseDB->ExeSQL(products, "SELECT spdm FROM t01a03 WHERE zt = 1 ORDER BY id LIMIT 30") < kLines)
        throw std::runtime_error("the book has fewer than 30 enabled products");
    int i = 0;
    for (products.first(); !products.eof(); products.next(), ++i)
        fx.lines.push_back({products.field(0).asString(), 10 + i, 1234 + 100 * i, i % 3 == 0});
    fx.listRows = std::stoll(firstValue("SELECT count(*) FROM CGGL WHERE djdate >= '" + fx.yearAgo +
                                        "' AND djdate <= '" + fx.today + "'"));
}

// ------------------------------------------------------------ the receipt

std::string addRequest() {
    Json request = Json::object();
    std::int64_t total = 0;
    Json records = Json::array();
    for (const Line& l : fx.lines) {
        Json line = Json::object();
        line["spdm"] = l.spdm;
        line["a1"] = std::to_string(l.quantity);
        line["a2"] = money(l.priceCents);
        line["a3"] = l.invoiced ? "1" : "0";
        // A line without an invoice sends no invoice columns.
        if (l.invoiced) {
            line["kpdwdm"] = fx.kpdwdm;
            line["a4"] = std::to_string(l.quantity);
            line["a5"] = money(l.priceCents);
            line["a6"] = money(l.quantity * l.priceCents);
            line["a8"] = std::to_string(fx.rate);
        }
        records.push_back(std::move(line));
        total += l.quantity * l.priceCents;
    }
    request["djbh"] = fx.today;
    request["djtypebh"] = "101";
    request["djdate"] = fx.today;
    request["gysdm"] = fx.gysdm;
    request["zydm"] = fx.zydm;
    request["ckdm"] = fx.ckdm;
    request["kmdm"] = fx.kmdm;
    request["sfkdate"] = fx.today;
    request["a5"] = money(total);
    request["a9"] = "基准测试";
    request["a11"] = "0";
    request["Records"] = std::move(records);
    return request.dump();
}

void BM_AddReceipt_Dispatch(benchmark::State& state) {
    const std::string request = addRequest();
    for (auto _ : state) {
        const std::string reply = call("Tp010101", "Add", request);
        auto parsed = Json::parse(reply);
        if (!parsed || parsed->I("ReturnCode") != 0) {
            state.SkipWithError(("Add answered: " + (reply.empty() ? std::string("nothing") : reply)).c_str());
            break;
        }
    }
}

void BM_AddReceipt_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement prefix(db, "SELECT djbhhead FROM t01a24 WHERE djtypebh = '101'");
    Statement counter(db, "SELECT id, bhindex FROM t01a23 WHERE djtypebh = '101' AND bhdate = ?");
    Statement counterUp(db, "UPDATE t01a23 SET bhindex = ? WHERE id = ?");
    Statement counterNew(db, "INSERT INTO t01a23 (djtypebh, bhdate, bhindex) VALUES ('101', ?, '001')");
    Statement line(db,
                   "INSERT INTO t02a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, a8) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    benchkit::LastPrices prices(db);
    benchkit::CostRequest costRequest(db);
    Statement head(db,
                   "INSERT INTO t02a01 (djbh, djtypebh, djdate, gysdm, zydm, ckdm, czydm, kmdm, sfkdate, spdm, a1, "
                   "a5, a6, a9, a10, a11) VALUES (?, '101', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 0)");
    Statement totals(db,
                     "UPDATE t02a01 SET (a2, a4, a7, a8) = (SELECT total(a1), total(a1 * a2), max(a3), "
                     "total(CASE WHEN a3 THEN a4 * a5 ELSE 0 END) FROM t02a02 WHERE djbh = ?1) WHERE djbh = ?1");
    const std::string remark = TORVO_Encoder::AesEncrypt("基准测试");
    std::int64_t total = 0;
    std::string products;
    for (const Line& l : fx.lines) {
        total += l.quantity * l.priceCents;
        products += l.spdm + "\\";
    }
    std::string d8 = fx.today;
    d8.erase(std::remove(d8.begin(), d8.end(), '-'), d8.end());

    for (auto _ : state) try {
        exec(db, "BEGIN IMMEDIATE");
        // The number: the day's counter of the type, counted up.
        prefix.step();
        const std::string prefixText = reinterpret_cast<const char*>(sqlite3_column_text(prefix.get(), 0));
        prefix.reset();
        std::string index = "001";
        if (counter.text(1, fx.today).step()) {
            const std::int64_t id = sqlite3_column_int64(counter.get(), 0);
            index = StrInc(reinterpret_cast<const char*>(sqlite3_column_text(counter.get(), 1)));
            counter.reset();
            counterUp.text(1, index).integer(2, id).run();
        } else {
            counter.reset();
            counterNew.text(1, fx.today).run();
        }
        const std::string djbh = prefixText + "-" + d8 + "-" + index;

        for (const Line& l : fx.lines) {
            line.text(1, MakeGuid()).text(2, djbh).text(3, l.spdm).real(4, double(l.quantity));
            line.real(5, double(l.priceCents) / 100).integer(6, l.invoiced);
            if (l.invoiced) {
                line.text(7, fx.kpdwdm).real(8, double(l.quantity)).real(9, double(l.priceCents) / 100);
                line.real(10, double(l.quantity * l.priceCents) / 100).real(11, fx.rate);
                const double unit = double(l.priceCents) / 100;
                prices.record("101", l.spdm, fx.gysdm, unit, fx.kpdwdm, unit);
            } else {
                line.null(7).null(8).null(9).null(10).null(11);
                prices.record("101", l.spdm, fx.gysdm, double(l.priceCents) / 100);
            }
            line.run();
        }
        head.text(1, djbh).text(2, fx.today).text(3, fx.gysdm).text(4, fx.zydm).text(5, fx.ckdm);
        head.text(6, USERINFO.Code).text(7, fx.kmdm).text(8, fx.today).text(9, fx.lines.front().spdm);
        head.text(10, products).real(11, double(total) / 100).text(12, remark).run();
        totals.text(1, djbh).run();
        costRequest.keep(fx.today);
        exec(db, "COMMIT");
    } catch (const std::exception& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        state.SkipWithError(e.what());
        break;
    }
}

// ------------------------------------------------------------ the list

// The page number of a benchmark argument: 0 the first, 1 the middle, 2 the last.
std::int64_t pageOf(std::int64_t which) {
    const std::int64_t pages = std::max<std::int64_t>(1, (fx.listRows + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

void BM_ListPage_Dispatch(benchmark::State& state, std::int64_t which) {
    Json request = Json::object();
    request["page"] = pageOf(which);
    request["Rows"] = kRowsPerPage;
    request["sdate"] = fx.yearAgo;
    request["edate"] = fx.today;
    request["sortfield"] = "gysmc";
    request["orderby"] = "asc";
    const std::string text = request.dump();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string reply = call("Tp0101", "GetList", text);
        bytes = reply.size();
        auto parsed = Json::parse(reply);
        if (!parsed || (parsed->has("ReturnCode") && parsed->I("ReturnCode") != 0)) {
            const std::string shown = reply.empty() ? std::string("nothing") : reply.substr(0, 300);
            state.SkipWithError(("GetList answered: " + shown).c_str());
            break;
        }
    }
    state.SetLabel("page " + std::to_string(pageOf(which)) + " of " + std::to_string(fx.listRows) + " rows, " +
                   std::to_string(bytes) + " bytes");
}


// The page as the list reads a range without opening entries ordered by
// supplier name: the check for one, the count and signed sums over the
// documents' view, each supplier's documents counted in one pass and placed
// along the sort index, the page's keys among the suppliers it reaches, then
// the page's rows.
void BM_ListPage_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const std::string filter = "v.djdate >= ?1 AND v.djdate <= ?2 AND v.djtypebh IN ('101', '102', '003')";
    Statement openings(db, "SELECT 1 FROM PayableOpeningRows v WHERE " + filter + " LIMIT 1");
    // Every total signed by the document's type, returns negative.
    std::string sumsSql = "SELECT count(*)";
    for (const char* column : {"nopay", "yifukuan", "a8", "youhui", "a2", "a4"})
        sumsSql += std::string(", total(CASE WHEN v.djtypebh = '102' THEN -v.") + column + " ELSE v." + column +
                   " END)";
    Statement sums(db, sumsSql + " FROM PurchaseDocumentRows v WHERE " + filter);
    // Each supplier's documents counted in one pass over the range, as the
    // list counts them beside its sums, not one search per supplier.
    Statement groups(db, "SELECT px.sortindex, px.dm, ifnull(c.n, 0), (SELECT count(*) FROM t01a22 other WHERE "
                         "other.dm = px.dm) FROM t01a22 px LEFT JOIN (SELECT v.gysdm AS code, count(*) AS n "
                         "FROM PurchaseDocumentRows v WHERE " + filter + " GROUP BY v.gysdm) c ON c.code = px.dm "
                         "WHERE px.tname = 't01a01' AND px.cname = 'a3' ORDER BY px.sortindex");
    const std::int64_t offset = (pageOf(which) - 1) * kRowsPerPage;
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        openings.text(1, fx.yearAgo).text(2, fx.today);
        if (openings.readAll(bytes) != 0) throw std::runtime_error("the year holds opening entries");
        sums.text(1, fx.yearAgo).text(2, fx.today);
        sums.readAll(bytes);
        groups.text(1, fx.yearAgo).text(2, fx.today);
        const auto window = benchkit::PlaceNamePage(groups, offset, kRowsPerPage);
        // Each row finds its supplier's place by the code, as the list does
        // (the unary + keeps the planner off the index by table).
        const std::string ids = benchkit::NamePageIds(
            db, "SELECT v.id FROM PurchaseDocumentRows v JOIN t01a22 px ON v.gysdm = px.dm AND "
                    "+px.tname = 't01a01' AND +px.cname = 'a3' WHERE " + filter + " AND v.gysdm IN ({codes})"
                    " ORDER BY px.sortindex, v.id LIMIT ? OFFSET ?",
            fx.yearAgo, fx.today, window, offset, kRowsPerPage);
        Statement page(db, "SELECT v.id, v.djbh, v.djtypebh, v.djdate, v.gysdm, v.spdm, v.a1, v.a2, v.a4, v.a7, "
                           "v.a8, v.a9, v.yifukuan, v.youhui, v.nopay FROM PurchaseDocumentRows v "
                           "LEFT JOIN t01a22 s ON s.dm = v.gysdm WHERE v.id IN (" + ids +
                           ") ORDER BY s.sortindex, v.id");
        page.readAll(bytes);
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
    bench.name = "purchase_bench";
    bench.packages = {"Plug_p010101", "Plug_p0101"};
    bench.prepare = [] {
        readFixture();
        // The list first, on the book as generated; the saves then add to it.
        for (std::int64_t which : {0, 1, 2}) {
            const std::string page = which == 0 ? "first" : which == 1 ? "middle" : "last";
            benchmark::RegisterBenchmark(("ListPage/" + page + "/dispatch").c_str(),
                                         [which](benchmark::State& s) { BM_ListPage_Dispatch(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("ListPage/" + page + "/bare").c_str(),
                                         [which](benchmark::State& s) { BM_ListPage_Bare(s, which); })
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("AddReceipt30/dispatch", BM_AddReceipt_Dispatch)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("AddReceipt30/bare", BM_AddReceipt_Bare)->Unit(benchmark::kMillisecond);
    };
    return benchkit::RunBench(argc, argv, bench);
}
