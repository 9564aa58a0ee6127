// Timings of the expense allocation aid and the expense voucher list on a
// large generated book, through the dispatch and beside the bare SQLite
// work that does the same on the same file:
//   - the shares of every customer-and-product pair the busiest salesman
//     sold in his busiest month (Tp050102 DoOthers, a window of one month),
//     against the grouped sales query of those pairs;
//   - the customers of that salesman, each marked whether he sold to it in
//     the month (Tp050102 DoOthers flag 1), against the same marking query;
//   - one page of 20 vouchers of the expense voucher list over the whole
//     book, newest first (Tp0501 GetList), first, middle and last page,
//     against the page query with the count and sum query.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/finance_documents_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/finance_documents_bench
//
// The book is a file made by orvo-bookgen with sales, flow documents and
// expense vouchers (--sales-lines, --flow-lines, --expense-vouchers;
// administrator admin / admin); it is copied, so nothing changes it.
// Without one, a book of the generator's default size with 20,000 purchase
// lines, 300,000 sales lines, 50,000 flow lines, 50,000 expense vouchers
// and a few thousand of the other finance documents is made in a temporary
// folder first. The run is skipped when the packages Plug_p050102 and
// Plug_p0501 are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "base/book/clock.h"
#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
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

// The salesman's sales from ?2 to before ?3, as the aid reads them.
constexpr char kSales[] =
    "SELECT xs.khdm AS khdm, xsmx.spdm AS spdm, ifnull(xsmx.a1 * xsmx.a2, 0) AS je "
    "FROM t03a01 xs JOIN t03a02 xsmx ON xsmx.djbh = xs.djbh "
    "WHERE xs.djtypebh = '201' AND xs.xslx = '0' AND xsmx.zydm = ?1 AND xs.djdate >= ?2 AND xs.djdate < ?3 "
    "UNION ALL "
    "SELECT lxmx.khdm, lxd.spdm, ifnull(lxmx.a1 * lxmx.a2, 0) "
    "FROM t03a09 lxmx JOIN t03a08 lxd ON lxd.djbh = lxmx.djbh "
    "WHERE lxmx.lx = '0' AND lxmx.zydm = ?1 AND lxmx.psdate >= ?2 AND lxmx.psdate < ?3";

// What the timed calls use, read from the book once.
struct Fixture {
    std::string salesman, monthStart, nextMonth;
    std::vector<std::pair<std::string, std::string>> pairs;  // what he sold in the month
    std::string sharesRequest;
    std::string firstDay, lastDay;
    std::int64_t vouchers = 0;
} fx;

std::string NextMonth(const std::string& monthStart) {
    int year = std::stoi(monthStart.substr(0, 4)), month = std::stoi(monthStart.substr(5, 2)) + 1;
    if (month > 12) month = 1, ++year;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-01", year, month);
    return text;
}

void readFixture() {
    // The salesman and month with the most terminal sales lines.
    const std::string busiest = firstValue(
        "SELECT xsmx.zydm || '|' || substr(xs.djdate, 1, 7) FROM t03a01 xs JOIN t03a02 xsmx ON xsmx.djbh = xs.djbh "
        "WHERE xs.djtypebh = '201' AND xs.xslx = '0' AND ifnull(xsmx.zydm, '') <> '' "
        "GROUP BY xsmx.zydm, substr(xs.djdate, 1, 7) ORDER BY count(*) DESC LIMIT 1");
    fx.salesman = busiest.substr(0, busiest.find('|'));
    fx.monthStart = busiest.substr(busiest.find('|') + 1) + "-01";
    fx.nextMonth = NextMonth(fx.monthStart);
    // The aid's window: the month of "today", one month long.
    SetToday(fx.monthStart.substr(0, 8) + "15");
    DataSet setting;
    if (!ORVO_BaseDB->ExeSQL("UPDATE t01a11 SET a3 = '1' WHERE a1 = '1' AND a2 = 'countmonth'") ||
        ORVO_BaseDB->RowsAffected() != 1)
        throw std::runtime_error("the book has no sales window setting");

    DataSet pairs;
    if (ORVO_BaseDB->ExeSQL(pairs, std::string("SELECT khdm, spdm FROM (") + kSales + ") GROUP BY khdm, spdm",
                            SqlParams{fx.salesman, fx.monthStart, fx.nextMonth}) <= 0)
        throw std::runtime_error("the busiest salesman sold nothing");
    Json request = Json::object();
    request["flag"] = "2";
    request["zydm"] = fx.salesman;
    Json& records = request["Records"];
    int id = 0;
    for (pairs.first(); !pairs.eof(); pairs.next()) {
        fx.pairs.emplace_back(pairs.field("khdm").asString(), pairs.field("spdm").asString());
        Json pair = Json::object();
        pair["khdm"] = fx.pairs.back().first;
        pair["spdm"] = fx.pairs.back().second;
        pair["id"] = std::to_string(++id);
        records.push_back(pair);
    }
    fx.sharesRequest = request.dump();

    fx.firstDay = firstValue("SELECT min(djdate) FROM t05a01");
    fx.lastDay = firstValue("SELECT max(djdate) FROM t05a01");
    fx.vouchers = std::stoll(firstValue("SELECT count(*) FROM t05a01"));
}

void Dispatch(benchmark::State& state, const char* model, const char* action, const std::string& request,
              const std::string& label) {
    const std::size_t bytes = benchkit::TimeCalls(state, model, action, request).size();
    state.SetLabel(label + ", " + std::to_string(bytes) + " bytes");
}

// ------------------------------------------------------------ the aid

std::string PairsLabel() {
    return std::to_string(fx.pairs.size()) + " pairs of " + fx.monthStart.substr(0, 7);
}

void BM_Shares_Dispatch(benchmark::State& state) {
    Dispatch(state, "Tp050102", "DoOthers", fx.sharesRequest, PairsLabel());
}

// The sales of the chosen pairs, grouped, each divided by their sum.
void BM_Shares_Bare(benchmark::State& state) {
    std::string filter;
    for (std::size_t i = 0; i < fx.pairs.size(); ++i) filter += i ? ", (?, ?)" : "(?, ?)";
    Statement shares(ORVO_BaseDB->Connection(), std::string("SELECT khdm, spdm, total(je) FROM (") + kSales +
                                                     ") WHERE (khdm, spdm) IN (VALUES " + filter +
                                                     ") GROUP BY khdm, spdm ORDER BY khdm, spdm");
    std::size_t rows = 0;
    for (auto _ : state) try {
        shares.text(1, fx.salesman).text(2, fx.monthStart).text(3, fx.nextMonth);
        int at = 4;
        for (const auto& [khdm, spdm] : fx.pairs) {
            shares.text(at, khdm).text(at + 1, spdm);
            at += 2;
        }
        std::vector<double> amounts;
        double all = 0;
        while (shares.step()) {
            amounts.push_back(sqlite3_column_double(shares.get(), 2));
            all += amounts.back();
        }
        shares.reset();
        for (double& a : amounts) a /= all;
        rows = amounts.size();
        benchmark::DoNotOptimize(amounts.data());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel(std::to_string(rows) + " shares");
}

void BM_Customers_Dispatch(benchmark::State& state) {
    Json request = Json::object();
    request["flag"] = "1";
    request["zydm"] = fx.salesman;
    Dispatch(state, "Tp050102", "DoOthers", request.dump(), "every customer marked");
}

void BM_Customers_Bare(benchmark::State& state) {
    Statement customers(ORVO_BaseDB->Connection(),
                        std::string("SELECT kh.khdm, CASE WHEN s.khdm IS NULL THEN 'false' ELSE 'true' END FROM "
                                    "t01a02 kh LEFT JOIN (SELECT DISTINCT khdm FROM (") +
                            kSales + ")) s ON s.khdm = kh.khdm ORDER BY kh.id");
    std::size_t bytes = 0;
    std::int64_t rows = 0;
    for (auto _ : state) try {
        bytes = 0;
        customers.text(1, fx.salesman).text(2, fx.monthStart).text(3, fx.nextMonth);
        rows = customers.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel(std::to_string(rows) + " customers");
}

// ------------------------------------------------------------ the list

std::int64_t pageOf(std::int64_t which) {
    const std::int64_t pages = std::max<std::int64_t>(1, (fx.vouchers + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

void BM_Page_Dispatch(benchmark::State& state, std::int64_t which) {
    Json request = Json::object();
    request["sdate"] = fx.firstDay;
    request["edate"] = fx.lastDay;
    request["page"] = pageOf(which);
    request["Rows"] = kRowsPerPage;
    request["sortfield"] = "djdate";
    request["orderby"] = "desc";
    Dispatch(state, "Tp0501", "GetList", request.dump(),
             "page " + std::to_string(pageOf(which)) + " of " + std::to_string(fx.vouchers) + " vouchers");
}

// The voucher list's statements: the count and the sum over every voucher
// of the range, the page's voucher ids in date order (newest first; a page in
// the back half read from the end in the order turned), then those vouchers
// with the sums of their lines as their heads keep them.
void BM_Page_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const std::string vouchers =
        "SELECT h.id, h.djdate, h.djbh, h.a4, h.kmdm, ifnull((SELECT kj.parent FROM t01a08 kj WHERE kj.kmdm = "
        "h.kmdm), '') || char(1) || ifnull((SELECT kj.a3 FROM t01a08 kj WHERE kj.kmdm = h.kmdm), '') AS kmmc, "
        "h.je FROM t05a01 h "
        "WHERE (h.djtypebh = '901') AND (h.djdate >= ?1) AND (h.djdate <= ?2)";
    const std::int64_t offset = (pageOf(which) - 1) * kRowsPerPage;
    const std::int64_t limit = std::min<std::int64_t>(kRowsPerPage, fx.vouchers - offset);
    const bool backward = fx.vouchers - offset - limit < offset;
    const std::string dir = backward ? " ASC" : " DESC";
    Statement page(db, "SELECT info.* FROM (" + vouchers + ") info WHERE info.id IN (SELECT info.id FROM (" +
                           vouchers + ") info ORDER BY info.djdate" + dir + ", info.id" + dir +
                           " LIMIT ?3 OFFSET ?4)");
    Statement totals(db, "SELECT COUNT(*) AS total, total(info.je) AS \"je\" FROM (" + vouchers + ") info");
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        page.text(1, fx.firstDay).text(2, fx.lastDay).integer(3, limit);
        page.integer(4, backward ? fx.vouchers - offset - limit : offset);
        page.readAll(bytes);
        totals.text(1, fx.firstDay).text(2, fx.lastDay);
        totals.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(pageOf(which)) + ", " + std::to_string(bytes) + " bytes of values");
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "finance_documents_bench";
    bench.packages = {"Plug_p050102", "Plug_p0501"};
    bench.generating = "one of the default size with sales, flow documents and finance documents";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.purchaseLines = 20000;
        options.spec.salesLines = 300000;
        options.spec.flowLines = 50000;
        options.spec.expenseVouchers = 50000;
        options.spec.otherIncomes = 5000;
        options.spec.fundTransfers = 2000;
        options.spec.accountingVouchers = 5000;
    };
    bench.prepare = [] {
        readFixture();
        benchkit::RegisterPair("AidShares", BM_Shares_Dispatch, BM_Shares_Bare);
        benchkit::RegisterPair("AidCustomers", BM_Customers_Dispatch, BM_Customers_Bare);
        for (std::int64_t which : {0, 1, 2})
            benchkit::RegisterPair(std::string("VoucherPage/") + benchkit::PageName(which),
                                   [which](benchmark::State& s) { BM_Page_Dispatch(s, which); },
                                   [which](benchmark::State& s) { BM_Page_Bare(s, which); });
    };
    bench.finish = [] { SetToday(""); };
    return benchkit::RunBench(argc, argv, bench);
}
