// Timings of the sales pages on a large generated book, each through the
// dispatch and beside the bare SQLite work that does the same on the same
// file:
//   - one page of 20 rows of the sales list over the busiest month of the
//     busiest year, ordered by customer name (Tp0201 GetList), first,
//     middle and last page, against the page query ordered through the sort
//     index with each document's received amount and discount, and the
//     count and signed sums query;
//   - Add of a 100-line and of a 10-line terminal sale (Tp020101) against
//     the number, the lines, the last prices, the carrier, the head and its
//     totals, then the accrual and commission rules the sale sets off (the
//     documents of the per-document rules, the marks of the periodic ones)
//     and the cost request, written in one transaction with prepared
//     statements, a document's lines in one statement as the save writes
//     them.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/sales_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/sales_bench
//
// The book is a file made by orvo-bookgen (administrator admin / admin),
// with sales (--sales-lines, --sales-return-lines) for the list, or of base
// data only to time the saves on an empty book; it is copied, so the saves
// do not change it. Without one, a book of the generator's default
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
#include <utility>
#include <vector>

#include "base/book/numbering.h"
#include "base/book/rule_engine.h"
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

// The customer, salesman, warehouse, invoicing unit and drugs of the saves.
void readProducts() {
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

void readFixture() {
    fx.today = TodayText();
    fx.salesLines = std::stoll(firstValue("SELECT count(*) FROM t03a02"));
    readProducts();
    if (fx.salesLines == 0) return;  // a book of base data: only the saves are timed
    const std::string year = firstValue(
        "SELECT substr(djdate, 1, 4) AS y FROM t03a01 WHERE djtypebh IN ('201', '202', '203') "
        "GROUP BY y ORDER BY count(*) DESC LIMIT 1");
    fx.monthFirst = firstValue("SELECT substr(djdate, 1, 7) || '-01' AS m FROM t03a01 WHERE djdate LIKE '" + year +
                               "-%' AND djtypebh IN ('201', '202', '203') GROUP BY m ORDER BY count(*) DESC LIMIT 1");
    fx.monthLast = firstValue("SELECT date('" + fx.monthFirst + "', '+1 month', '-1 day')");
    fx.documents = std::stoll(firstValue("SELECT count(*) FROM t03a01 WHERE djdate >= '" + fx.monthFirst +
                                         "' AND djdate <= '" + fx.monthLast +
                                         "' AND djtypebh IN ('201', '202', '203')"));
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
    const std::string reply = benchkit::TimeCalls(state, "Tp0201", "GetList", text);
    const std::size_t bytes = reply.size();
    const auto parsed = Json::parse(reply);
    const std::int64_t total = parsed ? parsed->I("total") : 0;
    state.SetLabel("page " + std::to_string(pageOf(which)) + " of " + std::to_string(total) + " documents, " +
                   std::to_string(bytes) + " bytes");
}

// The page's keys ordered through the sort index, then its rows with each
// document's received amount and discount kept beside the head; then the
// count and the signed sums, over the heads that have a line.
void BM_ListPage_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement page(db,
                   "SELECT a.id, a.djdate, a.djbh, a.djtypebh, a.khdm, a.spdm, a.a1, a.a2, a.a3, a.a4, a.a5, a.a6, "
                   "a.a7, a.zydm, x.received, x.discount "
                   "FROM (SELECT a.id FROM t03a01 a JOIN sales_head_sums x ON x.id = a.id "
                   "LEFT JOIN t01a22 px ON px.dm = a.khdm "
                   "WHERE a.djdate >= ?1 AND a.djdate <= ?2 AND a.djtypebh IN ('201', '202', '203') AND x.lined = 1 "
                   "ORDER BY px.sortindex ASC, a.id ASC LIMIT ?3 OFFSET ?4) p JOIN t03a01 a ON a.id = p.id "
                   "JOIN sales_head_sums x ON x.id = p.id");
    Statement sums(db,
                   "SELECT count(*), total(s * a2), total(s * a3), total(s * ysk), total(s * yh), "
                   "total(s * wsk), total(s * a5) FROM ("
                   "SELECT CASE WHEN a.djtypebh = '203' THEN -1 ELSE 1 END AS s, "
                   "ifnull(a.a2, 0) AS a2, ifnull(a.a3, 0) AS a3, CASE WHEN a.a4 THEN a.a5 ELSE 0 END AS a5, "
                   "CASE WHEN a.djtypebh = '203' THEN ifnull(a.a6, 0) ELSE x.received END AS ysk, "
                   "x.discount AS yh, "
                   "ifnull(a.a3, 0) - CASE WHEN a.djtypebh = '203' THEN ifnull(a.a6, 0) "
                   "ELSE x.received + x.discount END AS wsk "
                   "FROM t03a01 a JOIN sales_head_sums x ON x.id = a.id "
                   "WHERE a.djdate >= ?1 AND a.djdate <= ?2 AND a.djtypebh IN ('201', '202', '203') AND x.lined = 1)");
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

std::string addRequest(std::size_t lines) {
    Json records = Json::array();
    for (std::size_t i = 0; i < lines; ++i) {
        const Line& l = fx.lines[i];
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

void BM_AddSale_Dispatch(benchmark::State& state, std::size_t lines) {
    const std::string request = addRequest(lines);
    for (auto _ : state) {
        const std::string reply = call("Tp020101", "Add", request);
        if (!succeeded(reply)) {
            state.SkipWithError(("Add answered: " + (reply.empty() ? std::string("nothing") : reply)).c_str());
            break;
        }
    }
}

// The accrual and commission rules a terminal sale sets off, as the rule
// engine runs them on the saved document: which rules meet the sale is read
// once here; the timed work reads the source lines, the documents generated
// from the sale before, the rules and the grouped source lines, and writes
// the per-document rules' documents and the periodic rules' marks.
struct RuleTables {
    const char* rules;
    const char* tiers;
    const char* heads;
    const char* lines;
    const char* docType;
    bool accrual;
};
constexpr RuleTables kRuleTables[] = {{"t05a10", "t05a11", "t05a12", "t05a13", "1001", true},
                                      {"t05a19", "t05a20", "t05a21", "t05a22", "1103", false}};

struct BareRule {
    std::string gzguid, ytsj, ytfs, yttype, kmdm, jsrdm, ytdx, zydm;
    bool progressive = false;
    std::vector<RuleTier> tiers;
};

std::string rulesSql(const RuleTables& t) {
    return std::string(
               "SELECT a.gzguid AS gzguid, ifnull(a.ytsj, '') AS ytsj, ifnull(a.ytfs, '') AS ytfs, "
               "ifnull(a.yttype, '') AS yttype, ifnull(a.celj, 0) AS celj, ifnull(a.khdm, '') AS khdm, "
               "ifnull(a.spdm, '') AS spdm, ifnull(a.zydm, '') AS zydm, ifnull(a.sdate, '') AS sdate, "
               "ifnull(a.edate, '') AS edate, ifnull(a.kmdm, '') AS kmdm, ifnull(a.jsrdm, '') AS jsrdm, "
               "ifnull(a.ytdx, '') AS ytdx, b.snum AS snum, b.enum AS upper, b.ytbl AS ytbl FROM ") +
           t.rules + " a JOIN " + t.tiers + " b ON b.gzguid = a.gzguid WHERE a.zt <> 0 AND a.yttype = '0' " +
           "ORDER BY a.id, b.snum, b.id";
}

// The enabled sales rules of the set that every line of the fixture's sale
// meets (the fixture's lines share customer, salesman and date); a rule
// with a product filter, incomplete tiers or a quantity basis is not one the
// fixture's sale exercises and is refused.
std::vector<BareRule> rulesMet(const RuleTables& t) {
    DataSet rows;
    if (ORVO_BaseDB->ExeSQL(rows, rulesSql(t)) < 0) throw std::runtime_error("cannot read the rules");
    std::vector<BareRule> met;
    std::string last;
    bool keep = false;
    for (rows.first(); !rows.eof(); rows.next()) {
        const std::string gzguid = rows.field("gzguid").asString();
        if (gzguid != last) {
            last = gzguid;
            const std::string khdm = rows.field("khdm").asString(), zydm = rows.field("zydm").asString();
            keep = rows.field("sdate").asString().substr(0, 10) <= fx.today &&
                   rows.field("edate").asString().substr(0, 10) >= fx.today && (khdm.empty() || khdm == fx.khdm) &&
                   (zydm.empty() || zydm == fx.zydm);
            if (!keep) continue;
            if (!rows.field("spdm").asString().empty() || rows.field("ytfs").asString() == "0")
                throw std::runtime_error("a rule the bare sale does not cover: " + gzguid);
            met.push_back({gzguid, rows.field("ytsj").asString(), rows.field("ytfs").asString(),
                           rows.field("yttype").asString(), rows.field("kmdm").asString(),
                           rows.field("jsrdm").asString(), rows.field("ytdx").asString(), zydm,
                           rows.field("celj").asBoolean(), {}});
        }
        if (keep)
            met.back().tiers.push_back({rows.field("snum").asFloat(), rows.field("upper").asFloat(),
                                        rows.field("ytbl").asFloat() / 100});
    }
    return met;
}

// A money amount in two decimals, as the engine rounds it.
double inMoney(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    const double rounded = std::strtod(text, nullptr);
    return rounded == 0 ? 0 : rounded;
}

// The sales and flow lines of the sale in the rule's dates, grouped as the
// engine groups a per-document rule's source (with the rule's salesman).
std::string groupedSourceSql(bool bySalesman) {
    const std::string salesman = bySalesman ? " AND a02.zydm = ?4" : "";
    const std::string flowSalesman = bySalesman ? " AND a09.zydm = ?4" : "";
    return "SELECT djbh, min(djdate) AS djdate, khdm, spdm, zydm, total(je) AS x FROM ("
           "SELECT a01.djbh AS djbh, substr(a01.djdate, 1, 10) AS djdate, ifnull(a01.khdm, '') AS khdm, "
           "ifnull(a02.spdm, '') AS spdm, ifnull(a02.zydm, '') AS zydm, a02.a1 AS sl, "
           "ifnull(a02.a1, 0) * ifnull(a02.a2, 0) AS je "
           "FROM t03a01 a01 JOIN t03a02 a02 ON a02.djbh = a01.djbh WHERE a01.djtypebh = '201' "
           "AND a01.djdate >= ?1 AND a01.djdate < ?2 AND a01.djbh = ?3" + salesman +
           " UNION ALL SELECT a08.djbh AS djbh, substr(a09.psdate, 1, 10) AS djdate, ifnull(a09.khdm, '') AS khdm, "
           "ifnull(a08.spdm, '') AS spdm, ifnull(a09.zydm, '') AS zydm, a09.a1 AS sl, "
           "ifnull(a09.a1, 0) * ifnull(a09.a2, 0) AS je "
           "FROM t03a08 a08 JOIN t03a09 a09 ON a09.djbh = a08.djbh WHERE a09.lx = '0' AND a09.a1 > 0 "
           "AND a09.psdate >= ?1 AND a09.psdate < ?2 AND a08.djbh = ?3" + flowSalesman +
           ") GROUP BY djbh, khdm, spdm, zydm ORDER BY djbh, khdm, spdm, zydm";
}

// A multi-row insert of a number of rows, prepared once per number: the
// inserts of many lines as one statement each, as the program writes them.
class RowsInsert {
public:
    RowsInsert(sqlite3* db, std::string head, int columns) : db_(db), head_(std::move(head)), columns_(columns) {}
    Statement& forRows(std::size_t rows) {
        std::unique_ptr<Statement>& st = prepared_[rows];
        if (!st) {
            std::string row = "(?";
            for (int i = 1; i < columns_; ++i) row += ", ?";
            row += ")";
            std::string sql = head_ + " VALUES " + row;
            for (std::size_t i = 1; i < rows; ++i) sql += ", " + row;
            st = std::make_unique<Statement>(db_, sql);
        }
        return *st;
    }

private:
    sqlite3* db_;
    std::string head_;
    int columns_;
    std::map<std::size_t, std::unique_ptr<Statement>> prepared_;
};

void BM_AddSale_Bare(benchmark::State& state, std::size_t lineCount) {
    const std::vector<Line> saleLines(fx.lines.begin(), fx.lines.begin() + static_cast<std::ptrdiff_t>(lineCount));
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement prefix(db, "SELECT djbhhead FROM t01a24 WHERE djtypebh = ?");
    Statement counter(db, "SELECT id, bhindex FROM t01a23 WHERE djtypebh = ? AND bhdate = ?");
    Statement counterUp(db, "UPDATE t01a23 SET bhindex = ? WHERE id = ?");
    Statement counterNew(db, "INSERT INTO t01a23 (djtypebh, bhdate, bhindex) VALUES (?, ?, '001')");
    // The sale's lines in one statement, as the save writes them.
    RowsInsert lineRows(db, "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, zydm)", 11);
    benchkit::LastPrices prices(db);
    benchkit::CostRequest costRequest(db);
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

    // The next number of a type for today: the day's counter counted up.
    const auto nextNumber = [&](const std::string& type) {
        prefix.text(1, type).step();
        const std::string prefixText = reinterpret_cast<const char*>(sqlite3_column_text(prefix.get(), 0));
        prefix.reset();
        std::string index = "001";
        if (counter.text(1, type).text(2, fx.today).step()) {
            const std::int64_t id = sqlite3_column_int64(counter.get(), 0);
            index = StrInc(reinterpret_cast<const char*>(sqlite3_column_text(counter.get(), 1)));
            counter.reset();
            counterUp.text(1, index).integer(2, id).run();
        } else {
            counter.reset();
            counterNew.text(1, type).text(2, fx.today).run();
        }
        return prefixText + "-" + d8 + "-" + index;
    };

    // The rules.
    Statement sourceLines(db,
                          "SELECT a01.djbh AS djbh, substr(a01.djdate, 1, 10) AS djdate, ifnull(a01.khdm, '') AS khdm, "
                          "ifnull(a02.spdm, '') AS spdm, ifnull(a02.zydm, '') AS zydm, a02.a1 AS sl, "
                          "ifnull(a02.a1, 0) * ifnull(a02.a2, 0) AS je "
                          "FROM t03a01 a01 JOIN t03a02 a02 ON a02.djbh = a01.djbh WHERE a01.djtypebh = '201' "
                          "AND a01.djbh = ?");
    Statement grouped(db, groupedSourceSql(false));
    Statement groupedBySalesman(db, groupedSourceSql(true));
    Statement markUp(db, "UPDATE t05a18 SET flag = 1 WHERE gzguid = ? AND datetype = ?");
    Statement markNew(db, "INSERT INTO t05a18 (gzguid, datetype, flag) VALUES (?, ?, 1)");
    Statement payable(db, "SELECT 1 FROM t01a08 WHERE glkm = ? LIMIT 1");
    struct SetStatements {
        const RuleTables& tables;
        std::vector<BareRule> met;
        Statement generated, rules;
        RowsInsert lines;
        Statement head, link;
    };
    std::vector<std::unique_ptr<SetStatements>> sets;
    for (const RuleTables& t : kRuleTables) {
        const std::string heads = t.heads, rules = t.rules, lines = t.lines;
        sets.push_back(std::unique_ptr<SetStatements>(new SetStatements{
            t, rulesMet(t),
            Statement(db, "SELECT a.djbh AS djbh, substr(a.djdate, 1, 10) AS djdate, a.gzguid AS gzguid, "
                          "ifnull(b.ytsj, '') AS ytsj FROM " + heads + " a JOIN " + rules +
                          " b ON b.gzguid = a.gzguid WHERE a.ywdjbh = ? UNION SELECT a.djbh, substr(a.djdate, 1, 10), "
                          "a.gzguid, ifnull(b.ytsj, '') FROM generated_document_sources g JOIN " + heads +
                          " a ON a.djbh = g.gendjbh JOIN " + rules +
                          " b ON b.gzguid = a.gzguid WHERE g.srcdjbh = ? AND a.ywdjbh IS NULL"),
            Statement(db, rulesSql(t)),
            RowsInsert(db, "INSERT INTO " + lines + " (djbh, mxguid, khdm, spdm, zydm, a2, a3, a4)", 8),
            Statement(db, "INSERT INTO " + heads + " (djbh, djtypebh, djdate, ywlx, jsrdm, kmdm, ytdx, ywdjbh, gzguid, "
                          "ytsj, a1, gldjbh) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?3, (SELECT total(a4) FROM " +
                          lines + " WHERE djbh = ?1), ?8)"),
            Statement(db, "INSERT INTO generated_document_sources (gendjbh, srcdjbh) VALUES (?, ?)")}));
    }
    const std::string dayAfter = firstValue("SELECT date('" + fx.today + "', '+1 day')");
    struct Group {
        std::string khdm, spdm, zydm;
        double base;
    };
    const auto readGroups = [&](Statement& source, const std::string& djbh, const std::string& zydm) {
        source.text(1, fx.today).text(2, dayAfter).text(3, djbh);
        if (!zydm.empty()) source.text(4, zydm);
        std::vector<Group> groups;
        const auto column = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(source.get(), i))); };
        while (source.step()) groups.push_back({column(2), column(3), column(4), sqlite3_column_double(source.get(), 5)});
        source.reset();
        return groups;
    };

    for (auto _ : state) try {
        exec(db, "BEGIN IMMEDIATE");
        const std::string djbh = nextNumber("201");

        Statement& line = lineRows.forRows(saleLines.size());
        int at = 0;
        for (const Line& l : saleLines) {
            const double unit = double(l.priceCents) / 100;
            line.text(at + 1, MakeGuid()).text(at + 2, djbh).text(at + 3, l.spdm).real(at + 4, double(l.quantity));
            line.real(at + 5, unit).integer(at + 6, l.invoiced);
            if (l.invoiced) {
                line.text(at + 7, fx.kpdwdm).real(at + 8, double(l.quantity)).real(at + 9, unit).real(at + 10, 0.13);
                prices.record("201", l.spdm, fx.khdm, unit, fx.kpdwdm, unit);
            } else {
                line.text(at + 7, "").null(at + 8).null(at + 9).null(at + 10);
                prices.record("201", l.spdm, fx.khdm, unit);
            }
            line.text(at + 11, fx.zydm);
            at += 11;
        }
        line.run();
        carrier.text(1, fx.khdm).text(2, "顺丰速运").run();
        head.text(1, djbh).text(2, fx.today).text(3, fx.khdm).text(4, fx.zydm).text(5, USERINFO.Code);
        head.text(6, fx.ckdm).text(7, remark).text(8, "顺丰速运").text(9, "YD123456789").run();
        totals.text(1, djbh).run();

        std::size_t bytes = 0;
        sourceLines.text(1, djbh).readAll(bytes);
        std::map<std::string, std::vector<Group>> read;  // the grouped lines, by the salesman filter
        for (auto& set : sets) {
            set->generated.text(1, djbh).text(2, djbh).readAll(bytes);
            set->rules.readAll(bytes);
            for (const BareRule& rule : set->met) {
                if (rule.ytsj != "0") {
                    const std::string end = GetDateByYTGZ(rule.ytsj, fx.today);
                    markUp.text(1, rule.gzguid).text(2, end).run();
                    if (sqlite3_changes(db) == 0) markNew.text(1, rule.gzguid).text(2, end).run();
                    continue;
                }
                auto found = read.find(rule.zydm);
                if (found == read.end())
                    found = read.emplace(rule.zydm, readGroups(rule.zydm.empty() ? grouped : groupedBySalesman, djbh,
                                                               rule.zydm)).first;
                const std::vector<Group>& groups = found->second;
                double total = 0;
                for (const Group& g : groups) total += g.base;
                const double accrued = inMoney(CalculateYTE(rule.tiers, total, rule.progressive));
                if (!(accrued > 0)) continue;
                const std::string number = nextNumber(set->tables.docType);
                double shared = 0;
                std::vector<std::pair<const Group*, double>> written;  // the lines with an amount
                for (std::size_t i = 0; i < groups.size(); ++i) {
                    const Group& g = groups[i];
                    const double amount = i + 1 == groups.size() ? inMoney(accrued - shared)
                                                                 : inMoney(g.base / total * accrued);
                    shared += i + 1 == groups.size() ? 0 : amount;
                    if (amount > 0) written.emplace_back(&g, amount);
                }
                if (!written.empty()) {
                    Statement& line = set->lines.forRows(written.size());
                    int at = 0;
                    for (const auto& [g, amount] : written) {
                        line.text(at + 1, number).text(at + 2, MakeGuid()).text(at + 3, g->khdm).text(at + 4, g->spdm);
                        line.text(at + 5, g->zydm).real(at + 6, g->base);
                        line.real(at + 7, g->base == 0 ? 0.0 : amount / g->base).real(at + 8, amount);
                        at += 8;
                    }
                    line.run();
                }
                set->head.text(1, number).text(2, set->tables.docType).text(3, fx.today).text(4, rule.yttype);
                set->head.text(5, rule.jsrdm).text(6, rule.kmdm).text(7, rule.ytdx).text(8, djbh);
                set->head.text(9, rule.gzguid).run();
                set->link.text(1, number).text(2, djbh).run();
                if (set->tables.accrual) payable.text(1, rule.kmdm).run();
            }
        }
        costRequest.keep(fx.today);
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
            if (fx.documents == 0) break;
            const std::string page = which == 0 ? "first" : which == 1 ? "middle" : "last";
            benchmark::RegisterBenchmark(("ListPage/" + page + "/dispatch").c_str(),
                                         [which](benchmark::State& s) { BM_ListPage_Dispatch(s, which); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("ListPage/" + page + "/bare").c_str(),
                                         [which](benchmark::State& s) { BM_ListPage_Bare(s, which); })
                ->Unit(benchmark::kMillisecond);
        }
        for (std::size_t lines : {std::size_t(kLines), std::size_t(10)}) {
            const std::string name = "AddSale" + std::to_string(lines);
            benchmark::RegisterBenchmark((name + "/dispatch").c_str(),
                                         [lines](benchmark::State& s) { BM_AddSale_Dispatch(s, lines); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/bare").c_str(),
                                         [lines](benchmark::State& s) { BM_AddSale_Bare(s, lines); })
                ->Unit(benchmark::kMillisecond);
        }
    };
    return benchkit::RunBench(argc, argv, bench);
}
