// Timings of the sales pages on a large generated book, each through the
// dispatch and beside the bare SQLite work that does the same on the same
// file:
//   - one page of 20 rows of the sales list over the busiest month of the
//     busiest year, ordered by customer name (Tp0201 GetList), first,
//     middle and last page, against the page query ordered through the sort
//     index with each document's received amount and discount, and the
//     count and signed sums query;
//   - Add of a 100-line terminal sale (Tp020101) against the number, the
//     lines, the last prices, the carrier, the head and its totals written
//     in one transaction with prepared statements.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/sales_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/sales_bench
//
// The book is a file made by orvo-bookgen with sales (--sales-lines,
// --sales-return-lines; administrator admin / admin); it is copied, so the
// saves do not change it. Without one, a book of the generator's default
// size with 200,000 sales lines and 5,000 return lines is made in a
// temporary folder first. The run is skipped when the packages Plug_p0201
// and Plug_p020101 are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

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
using benchkit::succeeded;

namespace {

constexpr int kLines = 100;
constexpr int kRowsPerPage = 20;

struct Line {
    std::string spdm;
    std::int64_t quantity = 0;
    std::int64_t priceCents = 0;
    bool invoiced = false;
};

// What the timed calls use, read from the book once.
struct Fixture {
    std::string today;
    std::string monthFirst, monthLast;  // the busiest month of the busiest year
    std::int64_t documents = 0;         // sales and returns of that month
    std::int64_t salesLines = 0;        // in the whole book
    std::string khdm, zydm, ckdm, kpdwdm;
    std::vector<Line> lines;
} fx;

std::string money(std::int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100.0);
    return text;
}

void readFixture() {
    fx.today = TodayText();
    fx.salesLines = std::stoll(firstValue("SELECT count(*) FROM t03a02"));
    const std::string year = firstValue(
        "SELECT substr(djdate, 1, 4) AS y FROM t03a01 WHERE djtypebh IN ('201', '202', '203') "
        "GROUP BY y ORDER BY count(*) DESC LIMIT 1");
    fx.monthFirst = firstValue("SELECT substr(djdate, 1, 7) || '-01' AS m FROM t03a01 WHERE djdate LIKE '" + year +
                               "-%' AND djtypebh IN ('201', '202', '203') GROUP BY m ORDER BY count(*) DESC LIMIT 1");
    fx.monthLast = firstValue("SELECT date('" + fx.monthFirst + "', '+1 month', '-1 day')");
    fx.documents = std::stoll(firstValue("SELECT count(*) FROM t03a01 WHERE djdate >= '" + fx.monthFirst +
                                         "' AND djdate <= '" + fx.monthLast +
                                         "' AND djtypebh IN ('201', '202', '203')"));
    fx.khdm = firstValue("SELECT khdm FROM t01a02 WHERE zt = 1 AND level = 1 ORDER BY id LIMIT 1");
    fx.zydm = firstValue("SELECT zydm FROM t01a06 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.ckdm = firstValue("SELECT ckdm FROM t01a09 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.kpdwdm = firstValue("SELECT kpdwdm FROM t01a07 WHERE zt = 1 ORDER BY id LIMIT 1");
    DataSet products;
    if (ORVO_BaseDB->ExeSQL(products, "SELECT spdm FROM t01a03 WHERE zt = 1 ORDER BY id LIMIT 100") < kLines)
        throw std::runtime_error("the book has fewer than 100 enabled products");
    int i = 0;
    for (products.first(); !products.eof(); products.next(), ++i)
        fx.lines.push_back({products.field(0).asString(), 1 + i % 20, 1234 + 37 * i, i % 3 == 0});
}

// ------------------------------------------------------------ the list

std::int64_t pageOf(std::int64_t which) {
    const std::int64_t pages = std::max<std::int64_t>(1, (fx.documents + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

void BM_ListPage_Dispatch(benchmark::State& state, std::int64_t which) {
    Json request = Json::object();
    request["page"] = std::to_string(pageOf(which));
    request["Rows"] = std::to_string(kRowsPerPage);
    request["sdate"] = fx.monthFirst;
    request["edate"] = fx.monthLast;
    request["sortfield"] = "khmc";
    request["orderby"] = "asc";
    const std::string text = request.dump();
    std::size_t bytes = 0;
    std::int64_t total = 0;
    for (auto _ : state) {
        const std::string reply = call("Tp0201", "GetList", text);
        bytes = reply.size();
        if (!succeeded(reply)) {
            state.SkipWithError(("GetList answered: " + reply.substr(0, 300)).c_str());
            break;
        }
        total = Json::parse(reply)->I("total");
    }
    state.SetLabel("page " + std::to_string(pageOf(which)) + " of " + std::to_string(total) + " documents, " +
                   std::to_string(bytes) + " bytes");
}

// The page's keys ordered through the sort index, then its rows with each
// document's received amount and discount from its allocations; then the
// count and the signed sums.
void BM_ListPage_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement page(db,
                   "SELECT a.id, a.djdate, a.djbh, a.djtypebh, a.khdm, a.spdm, a.a1, a.a2, a.a3, a.a4, a.a5, a.a6, "
                   "a.a7, a.zydm, (SELECT total(r.a3) FROM t03a05 r WHERE r.xsdjbh = a.djbh), "
                   "(SELECT total(r.a2) FROM t03a05 r WHERE r.xsdjbh = a.djbh) "
                   "FROM (SELECT a.id FROM t03a01 a LEFT JOIN t01a22 px ON px.dm = a.khdm "
                   "WHERE a.djdate >= ?1 AND a.djdate <= ?2 AND a.djtypebh IN ('201', '202', '203') "
                   "AND EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = a.djbh) "
                   "ORDER BY px.sortindex ASC, a.id ASC LIMIT ?3 OFFSET ?4) p JOIN t03a01 a ON a.id = p.id");
    Statement sums(db,
                   "SELECT count(*), total(s * a2), total(s * a3), total(s * ysk), total(s * yh), "
                   "total(s * (a3 - ysk - CASE WHEN r THEN 0 ELSE yh END)), total(s * a5) FROM ("
                   "SELECT a.djtypebh = '203' AS r, CASE WHEN a.djtypebh = '203' THEN -1 ELSE 1 END AS s, "
                   "ifnull(a.a2, 0) AS a2, ifnull(a.a3, 0) AS a3, CASE WHEN a.a4 THEN a.a5 ELSE 0 END AS a5, "
                   "CASE WHEN a.djtypebh = '203' THEN ifnull(a.a6, 0) "
                   "ELSE (SELECT total(x.a3) FROM t03a05 x WHERE x.xsdjbh = a.djbh) END AS ysk, "
                   "(SELECT total(x.a2) FROM t03a05 x WHERE x.xsdjbh = a.djbh) AS yh FROM t03a01 a "
                   "WHERE a.djdate >= ?1 AND a.djdate <= ?2 AND a.djtypebh IN ('201', '202', '203') "
                   "AND EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = a.djbh))");
    const std::int64_t offset = (pageOf(which) - 1) * kRowsPerPage;
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        page.text(1, fx.monthFirst).text(2, fx.monthLast).integer(3, kRowsPerPage).integer(4, offset);
        page.readAll(bytes);
        sums.text(1, fx.monthFirst).text(2, fx.monthLast);
        sums.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(pageOf(which)) + ", " + std::to_string(bytes) + " bytes of values");
}

// ------------------------------------------------------------ the sale

std::string addRequest() {
    Json records = Json::array();
    for (const Line& l : fx.lines) {
        Json line = Json::object();
        line["spdm"] = l.spdm;
        line["a1"] = std::to_string(l.quantity);
        line["a2"] = money(l.priceCents);
        line["a3"] = l.invoiced ? "true" : "false";
        line["kpdwdm"] = l.invoiced ? fx.kpdwdm : "";
        line["a4"] = l.invoiced ? std::to_string(l.quantity) : "";
        line["a5"] = l.invoiced ? money(l.priceCents) : "";
        line["a6"] = l.invoiced ? "0.13" : "";
        line["xsydm"] = fx.zydm;
        records.push_back(std::move(line));
    }
    Json request = Json::object();
    request["djdate"] = fx.today;
    request["xslx"] = "201";
    request["khdm"] = fx.khdm;
    request["zydm"] = fx.zydm;
    request["ckdm"] = fx.ckdm;
    request["ysdw"] = "顺丰速运";
    request["ysdh"] = "YD123456789";
    request["bz"] = "基准测试";
    request["Records"] = std::move(records);
    return request.dump();
}

void BM_AddSale_Dispatch(benchmark::State& state) {
    const std::string request = addRequest();
    for (auto _ : state) {
        const std::string reply = call("Tp020101", "Add", request);
        if (!succeeded(reply)) {
            state.SkipWithError(("Add answered: " + (reply.empty() ? std::string("nothing") : reply)).c_str());
            break;
        }
    }
}

void BM_AddSale_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement prefix(db, "SELECT djbhhead FROM t01a24 WHERE djtypebh = '201'");
    Statement counter(db, "SELECT id, bhindex FROM t01a23 WHERE djtypebh = '201' AND bhdate = ?");
    Statement counterUp(db, "UPDATE t01a23 SET bhindex = ? WHERE id = ?");
    Statement counterNew(db, "INSERT INTO t01a23 (djtypebh, bhdate, bhindex) VALUES ('201', ?, '001')");
    Statement line(db,
                   "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, zydm) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement invoicedPrice(db,
                            "INSERT INTO t01a31 (djtypebh, spdm, wldwdm, a1, kpdwdm, a2) VALUES ('201', ?, ?, ?, ?, ?) "
                            "ON CONFLICT (djtypebh, spdm, wldwdm) DO UPDATE SET a1 = excluded.a1, "
                            "kpdwdm = excluded.kpdwdm, a2 = excluded.a2");
    Statement price(db,
                    "INSERT INTO t01a31 (djtypebh, spdm, wldwdm, a1) VALUES ('201', ?, ?, ?) "
                    "ON CONFLICT (djtypebh, spdm, wldwdm) DO UPDATE SET a1 = excluded.a1");
    Statement carrier(db,
                      "INSERT INTO t03a03 (khdm, ysdw) VALUES (?, ?) ON CONFLICT (khdm) DO UPDATE SET ysdw = "
                      "excluded.ysdw");
    Statement head(db,
                   "INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm, zydm, czydm, ckkhdm, xslx, a7, ysdw, ysdh) "
                   "VALUES (?, '201', ?, ?, ?, ?, ?, '0', ?, ?, ?)");
    Statement totals(db,
                     "UPDATE t03a01 SET (a2, a3, a4, a5, a1, spdm) = (SELECT total(a1), total(a1 * a2), max(a3), "
                     "total(a4 * a5), group_concat(spdm, '\\'), min(CASE WHEN id = (SELECT min(id) FROM t03a02 "
                     "WHERE djbh = ?1) THEN spdm END) FROM (SELECT * FROM t03a02 WHERE djbh = ?1 ORDER BY id)) "
                     "WHERE djbh = ?1");
    const std::string remark = TORVO_Encoder::AesEncrypt("基准测试");
    std::string d8 = fx.today;
    d8.erase(std::remove(d8.begin(), d8.end(), '-'), d8.end());

    for (auto _ : state) try {
        exec(db, "BEGIN IMMEDIATE");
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
            const double unit = double(l.priceCents) / 100;
            line.text(1, MakeGuid()).text(2, djbh).text(3, l.spdm).real(4, double(l.quantity)).real(5, unit);
            line.integer(6, l.invoiced);
            if (l.invoiced) {
                line.text(7, fx.kpdwdm).real(8, double(l.quantity)).real(9, unit).real(10, 0.13);
                invoicedPrice.text(1, l.spdm).text(2, fx.khdm).real(3, unit).text(4, fx.kpdwdm).real(5, unit).run();
            } else {
                line.text(7, "").null(8).null(9).null(10);
                price.text(1, l.spdm).text(2, fx.khdm).real(3, unit).run();
            }
            line.text(11, fx.zydm).run();
        }
        carrier.text(1, fx.khdm).text(2, "顺丰速运").run();
        head.text(1, djbh).text(2, fx.today).text(3, fx.khdm).text(4, fx.zydm).text(5, USERINFO.Code);
        head.text(6, fx.ckdm).text(7, remark).text(8, "顺丰速运").text(9, "YD123456789").run();
        totals.text(1, djbh).run();
        exec(db, "COMMIT");
    } catch (const std::exception& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        state.SkipWithError(e.what());
        break;
    }
}

// ------------------------------------------------------------ the summary

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "sales_bench";
    bench.packages = {"Plug_p0201", "Plug_p020101"};
    bench.generating = "one of the default size with sales";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.salesLines = 200000;
        options.spec.salesReturnLines = 5000;
    };
    bench.prepare = [] {
        readFixture();
        std::printf("book: %lld sales lines; list month %s..%s with %lld documents\n",
                    static_cast<long long>(fx.salesLines), fx.monthFirst.c_str(), fx.monthLast.c_str(),
                    static_cast<long long>(fx.documents));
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
        benchmark::RegisterBenchmark("AddSale100/dispatch", BM_AddSale_Dispatch)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("AddSale100/bare", BM_AddSale_Bare)->Unit(benchmark::kMillisecond);
    };
    return benchkit::RunBench(argc, argv, bench);
}
