// Timings of the receivables pages on a large generated book, each through
// the dispatch and beside the bare SQLite work that does the same on the
// same file:
//   - the open items of the customer with the most receivable items (the
//     receipt document's GetList "cztype" "1", Tp020301) against the items
//     of the customer's sales lines, adjustments and openings, each less
//     what every receipt allocated to it (kept for each item by its
//     document number, source and row id, a sales document's lines read
//     with theirs by its number), the open ones then read whole by their
//     row keys;
//   - one page of 20 rows of the receipt list over the busiest year ordered
//     by customer name (Tp0203 GetList), first, middle and last page,
//     against the list's reading: the count and sums query over the
//     receipts that allocate to an item, the customers' receipts counted
//     along the sort index, the page's keys among the customers it reaches
//     and its rows with each receipt's discount and received sums, as the
//     heads keep them.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/receivables_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/receivables_bench
//
// The book is a file made by orvo-bookgen with sales and receivables
// (--sales-lines, --receivable-adjustments, --receipts; administrator
// admin / admin); it is copied, so nothing changes it. Without one, a book
// of the generator's default size with 200,000 sales lines, 5,000
// adjustments and 50,000 receipts is made in a temporary folder first. The
// run is skipped when the packages Plug_p020301 and Plug_p0203 are not
// built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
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

struct Fixture {
    std::string khdm;              // the customer with the most items
    std::int64_t items = 0;        // its items
    std::string yearFirst, yearLast;  // the year with the most receipts
    std::int64_t receipts = 0;     // receipts of that year
    std::int64_t allReceipts = 0, allocationLines = 0;
} fx;

void readFixture() {
    fx.allReceipts = std::stoll(firstValue("SELECT count(*) FROM t03a04"));
    fx.allocationLines = std::stoll(firstValue("SELECT count(*) FROM t03a05"));
    fx.khdm = firstValue(
        "SELECT khdm FROM (SELECT a.khdm FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh "
        "WHERE a.djtypebh <> '203' UNION ALL SELECT khdm FROM t03a07 UNION ALL SELECT khdm FROM t01a18) "
        "GROUP BY khdm ORDER BY count(*) DESC LIMIT 1");
    fx.items = std::stoll(firstValue(
        "SELECT (SELECT count(*) FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh WHERE a.djtypebh <> '203' "
        "AND a.khdm = '" + fx.khdm + "') + (SELECT count(*) FROM t03a07 WHERE khdm = '" + fx.khdm + "')"));
    const std::string year = firstValue(
        "SELECT substr(djdate, 1, 4) AS y FROM t03a04 GROUP BY y ORDER BY count(*) DESC LIMIT 1");
    fx.yearFirst = year + "-01-01";
    fx.yearLast = year + "-12-31";
    fx.receipts = std::stoll(firstValue("SELECT count(*) FROM t03a04 WHERE djdate >= '" + fx.yearFirst +
                                        "' AND djdate <= '" + fx.yearLast + "'"));
}

// ------------------------------------------------------------ open items

void BM_OpenItems_Dispatch(benchmark::State& state) {
    Json request = Json::object();
    request["cztype"] = "1";
    request["khdm"] = fx.khdm;
    const std::string reply = benchkit::TimeCalls(state, "Tp020301", "GetList", request.dump());
    state.SetLabel(std::to_string(fx.items) + " items, " + std::to_string(reply.size()) + " bytes");
}

void BM_OpenItems_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement items(
        db,
        "WITH o AS MATERIALIZED (SELECT 0 AS s, b.id AS id, x.received AS ysk FROM t03a01 a "
            "CROSS JOIN receivable_item_sums x ON x.djbh = a.djbh AND x.source = 0 "
            "CROSS JOIN t03a02 b ON b.id = x.id AND b.djbh = a.djbh "
            "WHERE a.khdm = ?1 AND a.djtypebh <> '203' AND abs(ifnull(b.a1, 0) * ifnull(b.a2, 0) - x.received) > 0.000001 "
            "UNION ALL SELECT 1, j.id, x.received FROM t03a07 j CROSS JOIN receivable_item_sums x "
            "ON x.djbh = ifnull(j.djbh, '') AND x.source = 1 AND x.id = j.id "
            "WHERE j.khdm = ?1 AND abs(CASE WHEN j.djtypebh = '302' THEN -j.a3 ELSE j.a3 END - x.received) > 0.000001 "
            "UNION ALL SELECT 2, q.id, x.received FROM t01a18 q CROSS JOIN receivable_item_sums x "
            "ON x.djbh = ifnull(q.djbh, '') AND x.source = 2 AND x.id = q.id "
            "WHERE q.khdm = ?1 AND abs(q.a4 * q.a5 - x.received) > 0.000001) "
            "SELECT u.*, o.ysk, t.djname, u.xsje - o.ysk AS wsk FROM ("
            "SELECT a.djbh AS xsdjbh, a.djtypebh AS t, a.djdate AS d, b.mxguid AS k, a.khdm, b.zydm, b.spdm, b.a1 AS q, "
            "ifnull(b.a1, 0) * ifnull(b.a2, 0) AS xsje, ifnull(b.a2, 0) AS dj, b.id, 0 AS s FROM t03a01 a JOIN t03a02 b "
            "ON b.djbh = a.djbh WHERE b.id IN (SELECT id FROM o WHERE s = 0) "
            "UNION ALL SELECT djbh, djtypebh, djdate, mxguid, khdm, zydm, spdm, a2, "
            "CASE WHEN djtypebh = '302' THEN -a3 ELSE a3 END, 0, id, 1 FROM t03a07 WHERE id IN (SELECT id FROM o WHERE s = 1) "
            "UNION ALL SELECT djbh, djtypebh, a6, jldm, khdm, zydm, spdm, a5, a4 * a5, a4, id, 2 FROM t01a18 "
            "WHERE id IN (SELECT id FROM o WHERE s = 2)) u JOIN o ON o.s = u.s AND o.id = u.id "
            "JOIN t01a24 t ON t.djtypebh = u.t ORDER BY u.d, u.xsdjbh, u.id, u.s");
    std::size_t bytes = 0;
    std::int64_t open = 0;
    for (auto _ : state) try {
        bytes = 0;
        open = items.text(1, fx.khdm).readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel(std::to_string(open) + " open, " + std::to_string(bytes) + " bytes of values");
}

// ------------------------------------------------------------ the list

std::int64_t pageOf(std::int64_t which) {
    const std::int64_t pages = std::max<std::int64_t>(1, (fx.receipts + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

void BM_ListPage_Dispatch(benchmark::State& state, std::int64_t which) {
    Json request = Json::object();
    request["page"] = pageOf(which);
    request["Rows"] = kRowsPerPage;
    request["sdate"] = fx.yearFirst;
    request["edate"] = fx.yearLast;
    request["sortfield"] = "khmc";
    request["orderby"] = "asc";
    const std::string reply = benchkit::TimeCalls(state, "Tp0203", "GetList", request.dump());
    const auto parsed = Json::parse(reply);
    state.SetLabel("page " + std::to_string(pageOf(which)) + " of " + std::to_string(parsed ? parsed->I("total") : 0) +
                   " receipts, " + std::to_string(reply.size()) + " bytes");
}

// The page by customer name as the list reads it: the count and both sums
// of the receipts the list shows (each head keeps its lines' sums and the
// number of its lines whose item exists; those with none are left out),
// each customer's receipts counted along the sort index, the page's keys
// among the customers it reaches, then the page's rows with their sums.
void BM_ListPage_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const std::string range =
        "h.djdate >= ?1 AND h.djdate <= ?2 AND h.id NOT IN (SELECT z.id FROM t03a04 z WHERE z.items = 0)";
    Statement sums(db, "SELECT count(*), total(h.yh), total(h.je) FROM t03a04 h WHERE " + range);
    Statement groups(db, "SELECT px.sortindex, px.dm, (SELECT count(*) FROM t03a04 h WHERE h.khdm = px.dm AND " +
                             range + "), (SELECT count(*) FROM t01a22 other WHERE other.dm = px.dm) "
                             "FROM t01a22 px WHERE px.tname = 't01a02' AND px.cname = 'a3' ORDER BY px.sortindex");
    const std::int64_t offset = (pageOf(which) - 1) * kRowsPerPage;
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        sums.text(1, fx.yearFirst).text(2, fx.yearLast);
        sums.readAll(bytes);
        groups.text(1, fx.yearFirst).text(2, fx.yearLast);
        const auto window = benchkit::PlaceNamePage(groups, offset, kRowsPerPage);
        const std::string ids = benchkit::NamePageIds(
            db, "SELECT h.id FROM t03a04 h JOIN t01a22 px ON h.khdm = px.dm WHERE " + range +
                    " AND px.tname = 't01a02' AND px.cname = 'a3' AND h.khdm IN ({codes})"
                    " ORDER BY px.sortindex, h.djbh LIMIT ? OFFSET ?",
            fx.yearFirst, fx.yearLast, window, offset, kRowsPerPage);
        Statement page(db, "SELECT h.id, h.djbh, h.djdate, h.khdm, h.kmdm, h.a2, h.yh, h.je"
                               " FROM t03a04 h LEFT JOIN t01a22 px ON px.dm = h.khdm WHERE h.id IN (" + ids +
                               ") ORDER BY px.sortindex, h.djbh");
        page.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(pageOf(which)) + ", " + std::to_string(bytes) + " bytes of values");
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "receivables_bench";
    bench.packages = {"Plug_p020301", "Plug_p0203"};
    bench.generating = "one of the default size with sales and receivables";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.salesLines = 200000;
        options.spec.receivableAdjustments = 5000;
        options.spec.receipts = 50000;
    };
    bench.prepare = [] {
        readFixture();
        std::printf("book: %lld receipts with %lld allocation lines; open items of %s (%lld items); "
                    "list year %s..%s with %lld receipts\n",
                    static_cast<long long>(fx.allReceipts), static_cast<long long>(fx.allocationLines),
                    fx.khdm.c_str(), static_cast<long long>(fx.items), fx.yearFirst.c_str(), fx.yearLast.c_str(),
                    static_cast<long long>(fx.receipts));
        benchkit::RegisterPair("OpenItems", BM_OpenItems_Dispatch, BM_OpenItems_Bare);
        for (std::int64_t which : {0, 1, 2})
            benchkit::RegisterPair(std::string("ReceiptList/") + benchkit::PageName(which),
                                   [which](benchmark::State& s) { BM_ListPage_Dispatch(s, which); },
                                   [which](benchmark::State& s) { BM_ListPage_Bare(s, which); });
    };
    return benchkit::RunBench(argc, argv, bench);
}
