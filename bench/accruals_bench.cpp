// Timings of the accrual and commission lists on a large generated book,
// through the dispatch and beside the bare SQLite work that does the same on
// the same file, over the year of the book's accrual and commission rules:
//   - the accrual document list (Tp0505 GetList, 20 rows a page, by date):
//     first, middle and last page, against the count and sum of the year's
//     documents and the page's rows (each document's first customer
//     included) read to the last row;
//   - the commission list (Tp0510 GetList, the same pages, its two kinds of
//     entry read apart): the count and the net commission of each day of
//     the year from the stored days, the page's document numbers merged
//     from both kinds from the page's first day on, then those entries;
//   - the accrual payment list (Tp0507 GetList): the count, the total paid
//     and the page.
// Both lists let the rule engine generate whatever is due before reading;
// the benchmark has generated everything before the timed calls (the time
// it took is printed first), so the timed calls measure the lists with the
// engine finding nothing due, as a page sees them on a book in use.
//
//   build/bench/accruals_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/accruals_bench
//
// The book is a file made by orvo-bookgen with sales and accrual rules
// (--sales-lines, --accrual-rules; administrator admin / admin); it is
// copied, so nothing changes it. Without one, a book of two years with
// 20,000 purchase lines, 200,000 sales lines and 12 accrual and 12
// commission rules is made in a temporary folder first. The run is skipped
// when a package it calls is not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/book/rule_engine.h"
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

// One list: its model, the bare statements of its count and sums and of one
// page as the list reads them (?1 and ?2 the period, ?3 the offset, ?4 the
// size; "{dir}" the direction of the order: a page in the back half is read
// from the end in the order turned), and its size over the year. A list
// that reads its page by row keys has the page statement give the keys and
// keysSql read the rows of those keys ("{keys}" the keys' placeholders from
// ?3 on). A list counted by its stored days has the count statement give
// each day of the period (day, count) in date order, and the page statement
// read from the page's first day ?5: "{lo}" and "{hi}" the bounds of the
// dates it reads, the page's day in place of the period's start (of its
// end when read backward), the offset counted from that day's first row.
struct List {
    const char* name;
    const char* model;
    const char* rowsKey;  // how the list reads its page size
    std::string countSql, pageSql;
    std::int64_t rows = 0;
    std::string keysSql{};
    bool byDays = false;
};

// The accrual documents of the period as the accrual list selects them.
constexpr char kAccruals[] =
    "SELECT a.id, a.djdate, a.djbh, a.kmdm, a.ytdx, a.jsrdm, a.a1, (SELECT min(b.khdm) FROM t05a13 b WHERE "
    "b.djbh = a.djbh) AS khdm, (SELECT c.a3 FROM t01a08 c WHERE c.kmdm = a.kmdm) AS kmmc, '' AS jsrmc, "
    "'' AS ytdxmc FROM t05a12 a WHERE (a.djdate >= ?1) AND (a.djdate <= ?2)";
// The commission list's two kinds of entry, each read apart, between two
// bounds.
std::string CommissionArm(const char* kind, const char* from, const char* to) {
    return std::string("SELECT a.*, '' AS bmmc, '' AS jsrmc FROM ") + kind + " a WHERE (a.djdate >= " + from +
           ") AND (a.djdate <= " + to + ")";
}

// Replaces every `what` of a statement with `with`.
std::string Replaced(std::string sql, const std::string& what, const std::string& with) {
    for (std::size_t at = sql.find(what); at != std::string::npos; at = sql.find(what, at + with.size()))
        sql.replace(at, what.size(), with);
    return sql;
}

// A page statement in a direction ("{dir}"), read from the page's first
// day ?5 on ("{lo}" and "{hi}") when it has one.
std::string Directed(const std::string& sql, const char* dir) {
    const bool descending = std::string(dir) == "DESC";
    return Replaced(Replaced(Replaced(sql, "{dir}", dir), "{lo}", descending ? "?1" : "?5"), "{hi}",
                    descending ? "?5" : "?2");
}

struct Fixture {
    std::string firstDay, lastDay;
    std::vector<List> lists;
} fx;

// Everything the rules generate, before anything is timed.
void generateEverything() {
    const auto start = std::chrono::steady_clock::now();
    for (const char* type : {"1", "2"})
        if (!ExeAllYTGZ(type)) throw std::runtime_error("the periodic rules could not be generated");
    DataSet rules;
    ORVO_BaseDB->ExeSQL(rules, "SELECT gzguid, '1' FROM t05a10 WHERE ytsj = '0' AND zt = 1 UNION ALL "
                               "SELECT gzguid, '2' FROM t05a19 WHERE ytsj = '0' AND zt = 1");
    for (rules.first(); !rules.eof(); rules.next())
        if (!ExeYTByGZ(rules.field(0).asString(), rules.field(1).asString()))
            throw std::runtime_error("a per-document rule could not be generated");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("rules generated in %.1f s: %s accrual documents (%s lines), %s commission documents (%s lines)\n",
                seconds, firstValue("SELECT count(*) FROM t05a12").c_str(),
                firstValue("SELECT count(*) FROM t05a13").c_str(), firstValue("SELECT count(*) FROM t05a21").c_str(),
                firstValue("SELECT count(*) FROM t05a22").c_str());
}

void readFixture() {
    fx.firstDay = firstValue("SELECT min(sdate) FROM t05a10");
    fx.lastDay = firstValue("SELECT max(edate) FROM t05a10");
    const std::string adjustments = CommissionArm("CommissionAdjustmentRows", "?1", "?2");
    const std::string documents = CommissionArm("CommissionDocumentRows", "?1", "?2");
    const std::string adjustmentsFrom = CommissionArm("CommissionAdjustmentRows", "{lo}", "{hi}");
    const std::string documentsFrom = CommissionArm("CommissionDocumentRows", "{lo}", "{hi}");
    fx.lists = {
        {"AccrualList", "Tp0505", "Rows",
         std::string("SELECT COUNT(*) AS total, total(a1) AS \"je\" FROM (") + kAccruals + ") info",
         std::string("SELECT info.* FROM (") + kAccruals +
             ") info ORDER BY info.djdate {dir}, info.id {dir} LIMIT ?4 OFFSET ?3"},
        {"CommissionList", "Tp0510", "Rows",
         "SELECT CAST(day AS TEXT) AS day_text, sum(total) AS total, total(je) AS je, total(je_low) AS je_low "
         "FROM (SELECT day, n AS total, je, je_low FROM commission_day_totals WHERE day >= ?1 AND day <= ?2) "
         "GROUP BY day ORDER BY day",
         "SELECT info.djbh AS page_key, info.djdate AS sort_0, info.djbh AS sort_1 FROM (" + adjustmentsFrom +
             ") info UNION ALL SELECT info.djbh AS page_key, info.djdate AS sort_0, info.djbh AS sort_1 FROM (" +
             documentsFrom + ") info ORDER BY sort_0 {dir}, sort_1 {dir} LIMIT ?4 OFFSET ?3",
         0, "SELECT info.* FROM (" + adjustments + " UNION ALL " + documents + ") info WHERE info.djbh IN ({keys})",
         true},
        {"PaymentList", "Tp0507", "Rows",
         "SELECT count(*), total(a.a1) FROM t05a14 a LEFT JOIN t01a08 b ON a.kmdm = b.kmdm "
         "WHERE a.djdate IS NOT NULL AND a.djdate >= ?1 AND a.djdate <= ?2",
         "SELECT a.id, a.djbh, a.djdate, a.kmdm, b.a3, a.a1 FROM t05a14 a LEFT JOIN t01a08 b ON a.kmdm = b.kmdm "
         "WHERE a.djdate IS NOT NULL AND a.djdate >= ?1 AND a.djdate <= ?2 ORDER BY a.djdate {dir}, a.id {dir} "
         "LIMIT ?4 OFFSET ?3"},
    };
    for (List& list : fx.lists) {
        Statement count(ORVO_BaseDB->Connection(), list.countSql);
        count.text(1, fx.firstDay).text(2, fx.lastDay);
        if (!count.step()) throw std::runtime_error("no count for " + std::string(list.name));
        list.rows = sqlite3_column_int64(count.get(), list.byDays ? 1 : 0);
        while (list.byDays && count.step()) list.rows += sqlite3_column_int64(count.get(), 1);
        count.reset();
        if (list.rows == 0) throw std::runtime_error(std::string(list.name) + " has no rows in the rules' year");
    }
}

std::int64_t pageOf(const List& list, std::int64_t which) {
    const std::int64_t pages = std::max<std::int64_t>(1, (list.rows + kRowsPerPage - 1) / kRowsPerPage);
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

void BM_Dispatch(benchmark::State& state, const List& list, std::int64_t which) {
    Json request = Json::object();
    request["sdate"] = fx.firstDay;
    request["edate"] = fx.lastDay;
    request["page"] = pageOf(list, which);
    request[list.rowsKey] = kRowsPerPage;
    request["sortfield"] = "djdate";
    request["orderby"] = "asc";
    const std::string text = request.dump();
    const std::size_t bytes = benchkit::TimeCalls(state, list.model, "GetList", text).size();
    state.SetLabel("page " + std::to_string(pageOf(list, which)) + " of " + std::to_string(list.rows) + " rows, " +
                   std::to_string(bytes) + " bytes");
}

void BM_Bare(benchmark::State& state, const List& list, std::int64_t which) {
    const std::int64_t offset = (pageOf(list, which) - 1) * kRowsPerPage;
    const std::int64_t limit = std::min<std::int64_t>(kRowsPerPage, list.rows - offset);
    const bool backward = list.rows - offset - limit < offset;
    Statement count(ORVO_BaseDB->Connection(), list.countSql);
    Statement page(ORVO_BaseDB->Connection(), Directed(list.pageSql, backward ? "DESC" : "ASC"));
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        std::int64_t start = backward ? list.rows - offset - limit : offset;
        count.text(1, fx.firstDay).text(2, fx.lastDay);
        if (list.byDays) {
            // The days in the reading order, skipped by their counts up to
            // the one the page starts on.
            std::vector<std::pair<std::string, std::int64_t>> days;
            while (count.step()) {
                days.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(count.get(), 0)),
                                  sqlite3_column_int64(count.get(), 1));
                bytes += days.back().first.size() + sizeof(std::int64_t);
            }
            count.reset();
            if (backward) std::reverse(days.begin(), days.end());
            std::string firstDay = days.front().first;
            for (const auto& [day, rows] : days) {
                if (rows > start) {
                    firstDay = day;
                    break;
                }
                start -= rows;
            }
            page.text(5, firstDay);
        } else {
            count.readAll(bytes);
        }
        page.text(1, fx.firstDay).text(2, fx.lastDay).integer(3, start).integer(4, limit);
        if (list.keysSql.empty()) {
            page.readAll(bytes);
            continue;
        }
        std::vector<std::string> keys;
        while (page.step()) keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(page.get(), 0)));
        page.reset();
        std::string placeholders;
        for (std::size_t k = 0; k < keys.size(); ++k)
            placeholders += (k ? ", ?" : "?") + std::to_string(k + 3);
        std::string rowsSql = list.keysSql;
        rowsSql.replace(rowsSql.find("{keys}"), 6, placeholders);
        Statement rows(ORVO_BaseDB->Connection(), rowsSql);
        rows.text(1, fx.firstDay).text(2, fx.lastDay);
        for (std::size_t k = 0; k < keys.size(); ++k) rows.text(static_cast<int>(k + 3), keys[k]);
        rows.readAll(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel(std::to_string(bytes) + " bytes of values");
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "accruals_bench";
    bench.packages = {"Plug_p0505", "Plug_p0510", "Plug_p0507"};
    bench.generating = "one of two years with sales and 12 accrual and 12 commission rules";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.years = 2;
        options.spec.purchaseLines = 20000;
        options.spec.salesLines = 200000;
        options.spec.accrualRules = 12;
    };
    bench.prepare = [] {
        generateEverything();
        readFixture();
        for (const List& list : fx.lists)
            for (std::int64_t which : {0, 1, 2})
                benchkit::RegisterPair(
                    std::string(list.name) + "/" + benchkit::PageName(which),
                    [&list, which](benchmark::State& s) { BM_Dispatch(s, list, which); },
                    [&list, which](benchmark::State& s) { BM_Bare(s, list, which); });
    };
    return benchkit::RunBench(argc, argv, bench);
}
