// Timings of the accrual rule engine on a large generated book with a year
// of terminal sales:
//   - ExeAllYTGZ("1") generating twelve months of ten monthly accrual rules
//     (amount and quantity bases, flat and progressive tiers, with and
//     without customer, product and salesman filters), from no documents;
//   - the bare grouped query of the same sums (per rule, month, customer,
//     product and salesman) over the same file, read to the last row;
//   - ExeAllYTGZ("1") with one month due (December, the other months
//     generated), beside the bare query of that month;
//   - ExeAllYTGZ("1") when nothing is due, as every report calls it.
// A summary of the times and their ratio follows the benchmarks' output.
//
//   build/bench/rule_engine_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/rule_engine_bench
//
// The book is a file made by orvo-bookgen (administrator admin / admin); it
// is copied. Without one, a book of the generator's default size but few
// purchases is made in a temporary folder first. The generator writes no
// sales yet: the benchmark adds the year's sales itself (ORVO_BENCH_SALES_LINES
// lines, 100000 by default, about five a document), stored as the sales
// document stores them: heads with the customer, salesman, warehouse, the
// first product, the "\"-joined product list, the totals and the encrypted
// remark; lines with the quantity, price, invoice columns and salesman;
// the day's number counters. ORVO_BENCH_CACHE_KIB sets the connection's
// page cache (KiB) to see what a larger cache gives the writes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>

#include "base/book/clock.h"
#include "base/book/numbering.h"
#include "base/book/rule_engine.h"
#include "base/module/orvo_global.h"
#include "base/program/setup.h"
#include "bench/benchkit.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::exec;

namespace {

// One accrual rule in both of its uses: writeSales stores it as a t05a10 row with its tiers in
// t05a11, and runBare turns its basis and filters into a grouped query. runBare takes no account
// of progressive, bounds and rates.
struct RuleSpec {
    const char* name;
    const char* basis;  // ytfs: "0" quantity, "1" amount
    bool progressive;
    std::vector<std::pair<double, double>> bounds;  // lower, upper of each tier
    // Runs parallel to bounds: writeSales loops over rates and reads bounds at the same index, so
    // bounds needs at least as many entries.
    std::vector<double> rates;
    // An empty code means no filter: runBare then adds no condition for it and writeSales leaves
    // it out of ytdx.
    std::string khdm, spdm, zydm;
};

// State shared by the whole program. The prepare step sets year, from and to first, because
// writeSales reads them for the days and the rules' validity; writeSales then fills in the counts
// and the rules, which the benchmarks and PrintSummary read.
struct Fixture {
    int year = 0;
    std::string from, to;  // the sales year
    std::int64_t saleLines = 0, saleDocuments = 0;
    std::vector<RuleSpec> rules;
} fx;

// Owns one prepared statement and finalizes it when destroyed. The bind calls chain, and run
// executes the statement and leaves it ready for new values. Objects stay where they are built or
// behind a unique_ptr, as in runBare, since a copy would finalize the same handle.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(db) + ": " + sql);
    }
    ~Statement() { sqlite3_finalize(st_); }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary such as MakeGuid() may be
    // passed. The result code is not looked at, which runBare relies on when it binds a parameter
    // its query does not have.
    Statement& bind(int i, const std::string& v) {
        sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, double v) {
        sqlite3_bind_double(st_, i, v);
        return *this;
    }
    // Callers spell out std::int64_t for flags because a plain int would convert equally well to
    // this overload and to the double one, and the call would be ambiguous.
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // Runs to the last row; answers the rows read.
    std::int64_t run() {
        std::int64_t rows = 0;
        int rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
            ++rows;
            // Reading the last column and handing it to DoNotOptimize keeps the compiler from
            // dropping the read; in runBare's queries that column is the sum. An INSERT yields no
            // row and never gets here.
            benchmark::DoNotOptimize(sqlite3_column_double(st_, sqlite3_column_count(st_) - 1));
        }
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("step failed: ") + sqlite3_errmsg(sqlite3_db_handle(st_)));
        // A statement that has been stepped takes new bindings only after a reset.
        sqlite3_reset(st_);
        // Clearing turns parameters not bound for the next run into NULL. writeSales needs this: a
        // line that is not invoiced leaves parameters 7 to 10 unbound and would otherwise repeat
        // the invoice values of an earlier line.
        sqlite3_clear_bindings(st_);
        return rows;
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

// Answers the first column of each row as text. It throws rather than return an empty list, so
// callers can use front(), take size() - 1 or divide by size() without a check of their own.
std::vector<std::string> codes(const std::string& sql) {
    DataSet q;
    if (ORVO_BaseDB->ExeSQL(q, sql) <= 0) throw std::runtime_error("the book has nothing for: " + sql);
    std::vector<std::string> out;
    for (q.first(); !q.eof(); q.next()) out.push_back(q.field(0).asString());
    return out;
}

// Pads to two digits, 7 to "07" and 12 to "12", so that dates built from it sort and compare
// correctly as text.
std::string two(unsigned n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// ------------------------------------------------------------ the year's sales

void writeSales(std::int64_t wanted) {
    const auto customers = codes("SELECT khdm FROM t01a02 WHERE zt = 1 AND ifnull(isLeaf, 0) = 0 AND level > 0");
    const auto products = codes("SELECT spdm FROM t01a03 WHERE zt = 1 ORDER BY id");
    const auto employees = codes("SELECT zydm FROM t01a06 WHERE zt = 1 ORDER BY id");
    const auto warehouses = codes("SELECT ckdm FROM t01a09 WHERE zt = 1 ORDER BY id");
    const auto units = codes("SELECT kpdwdm FROM t01a07 WHERE zt = 1 ORDER BY id");
    const std::string prefix = codes("SELECT djbhhead FROM t01a24 WHERE djtypebh = '201'").front();
    // Encrypted once here and bound to each head, which keeps the encoder out of the document
    // loop.
    const std::string remark = TORVO_Encoder::AesEncrypt("");

    // The fixed seed repeats the same sequence of random numbers on each run. An extra draw
    // anywhere below shifts all the later ones and so changes the generated sales.
    std::mt19937_64 rng(20240601);
    auto pick = [&](const std::vector<std::string>& v) -> const std::string& {
        return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
    };
    // Days of the year, each with its documents in number order.
    std::vector<std::string> days;
    // Uses the Gregorian leap rule: 2024 gives February 29 days, 2100 gives it 28. fx.year must be
    // set by now.
    for (unsigned m = 1; m <= 12; ++m) {
        const unsigned last = m == 2 ? ((fx.year % 4 == 0 && fx.year % 100 != 0) || fx.year % 400 == 0 ? 29 : 28)
                              : (m == 4 || m == 6 || m == 9 || m == 11) ? 30
                                                                        : 31;
        for (unsigned d = 1; d <= last; ++d) days.push_back(std::to_string(fx.year) + "-" + two(m) + "-" + two(d));
    }
    std::vector<int> sizes;
    for (std::int64_t n = 0; n < wanted;) {
        // Sizes run from 1 to 9, five on average, and the last is cut to what remains so that they
        // add up to exactly the wanted number. With 12 wanted, a draw of 7 followed by one of 8
        // gives documents of 7 and 5 lines.
        const int size =
            static_cast<int>(std::min<std::int64_t>(std::uniform_int_distribution<int>(1, 9)(rng), wanted - n));
        sizes.push_back(size);
        n += size;
    }
    std::vector<std::size_t> dayOf(sizes.size());
    for (auto& d : dayOf) d = std::uniform_int_distribution<std::size_t>(0, days.size() - 1)(rng);
    // Sorting the day indexes puts the documents in date order, so each day's documents come
    // together and are numbered in the order they are written.
    std::sort(dayOf.begin(), dayOf.end());

    sqlite3* db = ORVO_BaseDB->Connection();
    // One transaction covers all the inserts, which saves a commit for each row; IMMEDIATE takes
    // the write lock at the start instead of at the first insert.
    exec(db, "BEGIN IMMEDIATE");
    // Bind positions count only the question marks, not the constants among the values: parameter
    // 2 is djdate, although it is the third column. Parameters 7 to 13 are spdm, a1, a2, a3, a4,
    // a5 and a7.
    Statement head(db,
                   "INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm, zydm, czydm, ckkhdm, xslx, spdm, a1, a2, a3, "
                   "a4, a5, a7, ysdw, ysdh) VALUES (?, '201', ?, ?, ?, ?, ?, '0', ?, ?, ?, ?, ?, ?, ?, '', '')");
    // Here a1 is the quantity and a2 the price, the two columns runBare sums. zydm is parameter
    // 11, after the four invoice columns.
    Statement line(db,
                   "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, zydm) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement counter(db, "INSERT INTO t01a23 (djtypebh, bhdate, bhindex) VALUES ('201', ?, ?)");
    std::map<std::string, int> perDay;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const std::string& day = days[dayOf[s]];
        const int n = ++perDay[day];
        std::string index = std::to_string(n);
        // Pads to at least three digits: the seventh document of a day gets "007", while the
        // thousandth keeps its four digits.
        if (index.size() < 3) index = std::string(3 - index.size(), '0') + index;
        std::string d8 = day;
        d8.erase(std::remove(d8.begin(), d8.end(), '-'), d8.end());
        const std::string djbh = prefix + "-" + d8 + "-" + index;
        const std::string& khdm = pick(customers);
        const std::string& salesman = pick(employees);
        // A customer buys from a window of the products.
        const std::size_t window = std::hash<std::string>{}(khdm) % products.size();
        std::string list, first;
        double qtyTotal = 0, amountTotal = 0, invoicedTotal = 0;
        bool anyInvoiced = false;
        for (int l = 0; l < sizes[s]; ++l) {
            // The window starts at a place fixed by the customer's code and covers 200 products,
            // wrapping at the end of the list. With 1000 products, a start of 950 and a draw of
            // 120, the index is 1070 % 1000 = 70. A list of 200 products or fewer is covered
            // whole.
            const std::string& spdm =
                products[(window + std::uniform_int_distribution<std::size_t>(0, 199)(rng)) % products.size()];
            if (first.empty()) first = spdm;
            // Each code is followed by one backslash, the last one too, so codes A and B give
            // A\B\. A product drawn twice is listed twice.
            list += spdm + "\\";
            const double qty = static_cast<double>(std::uniform_int_distribution<int>(1, 50)(rng));
            // Drawn in hundredths, so prices have at most two decimals: 12345 becomes 123.45,
            // within a range of 1.00 to 200.00.
            const double price = static_cast<double>(std::uniform_int_distribution<int>(100, 20000)(rng)) / 100.0;
            const bool invoiced = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
            // Most lines are the document's salesman's.
            const std::string& zydm = std::uniform_int_distribution<int>(0, 9)(rng) ? salesman : pick(employees);
            // The line's own zydm can differ from the head's; the bare query filters and groups by
            // the one on the line.
            line.bind(1, MakeGuid())
                .bind(2, djbh)
                .bind(3, spdm)
                .bind(4, qty)
                .bind(5, price)
                .bind(6, std::int64_t{invoiced ? 1 : 0})
                .bind(11, zydm);
            // About one line in three is invoiced, for its full quantity and price. The others
            // keep these four columns NULL.
            if (invoiced) {
                line.bind(7, pick(units)).bind(8, qty).bind(9, price).bind(10, 0.13);
                invoicedTotal += qty * price;
                anyInvoiced = true;
            }
            line.run();
            qtyTotal += qty;
            amountTotal += qty * price;
        }
        // The head is written after its lines because its product list, totals and invoiced flag
        // are known only once they have all been drawn.
        head.bind(1, djbh)
            .bind(2, day)
            .bind(3, khdm)
            .bind(4, salesman)
            .bind(5, USERINFO.Code)
            .bind(6, pick(warehouses))
            .bind(7, first)
            .bind(8, list)
            .bind(9, qtyTotal)
            .bind(10, amountTotal)
            .bind(11, std::int64_t{anyInvoiced ? 1 : 0})
            .bind(12, invoicedTotal)
            .bind(13, remark);
        head.run();
    }
    // Each day with documents gets one row holding its last number, padded as in the document
    // numbers. Days without documents get none.
    for (const auto& [day, n] : perDay) {
        std::string index = std::to_string(n);
        if (index.size() < 3) index = std::string(3 - index.size(), '0') + index;
        counter.bind(1, day).bind(2, index).run();
    }
    exec(db, "COMMIT");
    fx.saleLines = wanted;
    fx.saleDocuments = static_cast<std::int64_t>(sizes.size());

    // The rules' filters: the busiest salesman, product and customer.
    const std::string topSalesman =
        codes("SELECT zydm FROM t03a02 GROUP BY zydm ORDER BY count(*) DESC LIMIT 1").front();
    const std::string topProduct =
        codes("SELECT spdm FROM t03a02 GROUP BY spdm ORDER BY count(*) DESC LIMIT 1").front();
    const std::string topCustomer =
        codes("SELECT khdm FROM t03a01 GROUP BY khdm ORDER BY count(*) DESC LIMIT 1").front();
    // Falls back to the only employee when the book has just one.
    const std::string second = employees.size() > 1 ? employees[1] : employees[0];
    // The order here matters twice: it gives the rules their BENCH-RULE numbers, and runBare pairs
    // its queries with the rules by index.
    fx.rules = {
        {"all, amount, flat 3%", "1", false, {{0, -1}}, {3}, "", "", ""},
        {"all, amount, progressive 1%/2%", "1", true, {{0, 100000}, {100000, -1}}, {1, 2}, "", "", ""},
        {"all, quantity, flat 0.5", "0", false, {{0, -1}}, {0.5}, "", "", ""},
        {"all, quantity, progressive", "0", true, {{0, 1000}, {1000, 5000}, {5000, -1}}, {0.2, 0.3, 0.4}, "", "", ""},
        {"salesman, amount, flat 5%", "1", false, {{0, -1}}, {5}, "", "", topSalesman},
        {"other salesman, amount, capped", "1", false, {{0, 50000}, {50000, 200000}}, {2, 3}, "", "", second},
        {"salesman, quantity, progressive", "0", true, {{0, 500}, {500, -1}}, {1, 2}, "", "", topSalesman},
        {"product, amount, flat 4%", "1", false, {{0, -1}}, {4}, "", topProduct, ""},
        {"customer, amount, flat 4%", "1", false, {{0, -1}}, {4}, topCustomer, "", ""},
        {"customer and salesman, amount", "1", false, {{0, -1}}, {6}, topCustomer, "", topSalesman},
    };
    exec(db, "BEGIN IMMEDIATE");
    int n = 0;
    for (const auto& r : fx.rules) {
        const std::string gzguid = "BENCH-RULE-" + std::to_string(++n);
        std::string ytdx;
        // Joins the filters that are set with "|" in the order customer, product, salesman. The
        // last rule gives its customer and salesman codes with one bar between them; a rule
        // without filters gives an empty text.
        for (const auto* c : {&r.khdm, &r.spdm, &r.zydm})
            if (!c->empty()) ytdx += (ytdx.empty() ? "" : "|") + *c;
        Statement rule(db,
                       "INSERT INTO t05a10 (gzguid, gzname, kmdm, jsrdm, ytfs, celj, ytsj, yttype, khdm, spdm, zydm, "
                       "ytdx, sdate, edate, a1, zt) VALUES (?, ?, '', ?, ?, ?, '1', '0', ?, ?, ?, ?, ?, ?, '', 1)");
        // Every rule is valid for exactly the sales year, fx.from to fx.to, the same span
        // BM_Generate_Bare sums.
        rule.bind(1, gzguid)
            .bind(2, std::string(r.name))
            .bind(3, employees.front())
            .bind(4, std::string(r.basis))
            .bind(5, std::int64_t{r.progressive ? 1 : 0})
            .bind(6, r.khdm)
            .bind(7, r.spdm)
            .bind(8, r.zydm)
            .bind(9, ytdx)
            .bind(10, fx.from)
            .bind(11, fx.to);
        rule.run();
        for (std::size_t t = 0; t < r.rates.size(); ++t) {
            // Each tier is a row of its own, tied to its rule by gzguid.
            Statement tier(db, "INSERT INTO t05a11 (gzguid, mxguid, snum, enum, ytbl) VALUES (?, ?, ?, ?, ?)");
            tier.bind(1, gzguid)
                .bind(2, MakeGuid())
                .bind(3, r.bounds[t].first)
                .bind(4, r.bounds[t].second)
                .bind(5, r.rates[t]);
            tier.run();
        }
    }
    exec(db, "COMMIT");
}

// ------------------------------------------------------------ the benchmarks

void clearGenerated() {
    // Empties the documents, their lines and t05a18, whose rows BM_OneMonth_Engine sets back to
    // make a month due again. The rules themselves stay.
    sqlite3* db = ORVO_BaseDB->Connection();
    exec(db, "DELETE FROM t05a13");
    exec(db, "DELETE FROM t05a12");
    exec(db, "DELETE FROM t05a18");
}

// The table name is joined into the text because SQL parameters can stand for values only, not for
// names.
std::int64_t countOf(const std::string& table) {
    DataSet q;
    ORVO_BaseDB->ExeSQL(q, "SELECT count(*) FROM " + table);
    return q.field(0).asInteger();
}

void BM_Generate_Engine(benchmark::State& state) {
    for (auto _ : state) {
        // Emptying the tables is left out of the measured time, yet has to happen before each run,
        // or later runs would find the year already generated.
        state.PauseTiming();
        clearGenerated();
        state.ResumeTiming();
        if (!ExeAllYTGZ("1")) {
            state.SkipWithError("ExeAllYTGZ failed (see the log)");
            break;
        }
    }
    // As each pass starts from empty tables, these counts are those of the last run, not a sum
    // over the iterations.
    state.SetLabel(std::to_string(countOf("t05a12")) + " documents, " + std::to_string(countOf("t05a13")) +
                   " lines written");
}

// The same sums, rule by rule: month, customer, product and salesman.
void runBare(benchmark::State& state, const std::string& from, const std::string& to) {
    sqlite3* db = ORVO_BaseDB->Connection();
    // Prepared before the timed loop, so the times cover binding, stepping and reading but not the
    // parsing of the SQL.
    std::vector<std::unique_ptr<Statement>> queries;
    for (const auto& r : fx.rules) {
        // The parameters carry fixed numbers, so one chain of binds fits every rule whichever
        // filters it has. Dates are stored as year-month-day text, so the first seven characters
        // are the month, as in "2023-12", and the range can be compared as text.
        std::string sql =
            std::string("SELECT substr(a01.djdate, 1, 7) AS period, a01.khdm, a02.spdm, a02.zydm, total(") +
            (std::string(r.basis) == "0" ? "a02.a1" : "ifnull(a02.a1, 0) * ifnull(a02.a2, 0)") +
            ") FROM t03a01 a01 JOIN t03a02 a02 ON a02.djbh = a01.djbh "
            "WHERE a01.djtypebh = '201' AND a01.djdate >= ?1 AND a01.djdate <= ?2";
        if (!r.khdm.empty()) sql += " AND a01.khdm = ?3";
        if (!r.spdm.empty()) sql += " AND a02.spdm = ?4";
        if (!r.zydm.empty()) sql += " AND a02.zydm = ?5";
        // The numbers refer to the result columns: month, customer, product and salesman.
        sql += " GROUP BY 1, 2, 3, 4";
        queries.push_back(std::make_unique<Statement>(db, sql));
    }
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Starts again in each iteration, so the label shows the rows of a single pass.
        rows = 0;
        for (std::size_t i = 0; i < queries.size(); ++i) {
            const RuleSpec& r = fx.rules[i];
            // All five values are bound for every rule. For a query whose highest parameter is ?2,
            // SQLite refuses 3 to 5 and the refusal has no effect. Binding has to be repeated in
            // each pass because run clears the values.
            rows += queries[i]->bind(1, from).bind(2, to).bind(3, r.khdm).bind(4, r.spdm).bind(5, r.zydm).run();
        }
    }
    state.SetLabel(std::to_string(rows) + " grouped rows read");
}

void BM_Generate_Bare(benchmark::State& state) { runBare(state, fx.from, fx.to); }

// December due, January to November generated: the run a reader meets in
// the middle of January.
void BM_OneMonth_Engine(benchmark::State& state) {
    clearGenerated();
    SetToday(std::to_string(fx.year) + "-12-15");
    const bool before = ExeAllYTGZ("1");
    // The date is moved on before the result is checked, so that an early return also leaves the
    // January date that the other benchmarks run under.
    SetToday(std::to_string(fx.year + 1) + "-01-15");
    if (!before) {
        state.SkipWithError("ExeAllYTGZ failed (see the log)");
        return;
    }
    const std::string december = fx.to;
    const std::string november = std::to_string(fx.year) + "-11-30";
    sqlite3* db = ORVO_BaseDB->Connection();
    for (auto _ : state) {
        state.PauseTiming();
        // The lines go first because they are found through their documents in t05a12; with those
        // deleted, the subquery would match nothing. In the first iteration December does not
        // exist yet and both deletes find no rows.
        exec(db, "DELETE FROM t05a13 WHERE djbh IN (SELECT djbh FROM t05a12 WHERE djdate = '" + december + "')");
        exec(db, "DELETE FROM t05a12 WHERE djdate = '" + december + "'");
        // Puts the marks back to the end of November so that December is due again. An underscore
        // in LIKE matches any character, so it is escaped to reach only keys that really end in
        // "_last".
        exec(db, "UPDATE t05a18 SET datetype = '" + november + "' WHERE gzguid LIKE '%\\_last' ESCAPE '\\'");
        state.ResumeTiming();
        if (!ExeAllYTGZ("1")) {
            state.SkipWithError("ExeAllYTGZ failed (see the log)");
            break;
        }
    }
    // The deletes come at the start of an iteration, so the December lines of the last run are
    // still there to count.
    DataSet q;
    ORVO_BaseDB->ExeSQL(q, "SELECT count(*) FROM t05a13 WHERE djbh IN (SELECT djbh FROM t05a12 WHERE djdate = ?)",
                        SqlParams{december});
    state.SetLabel(q.field(0).asString() + " lines written for December");
}

void BM_OneMonth_Bare(benchmark::State& state) { runBare(state, std::to_string(fx.year) + "-12-01", fx.to); }

void BM_NothingDue_Engine(benchmark::State& state) {
    // The benchmark library may call this function several times while it settles on an iteration
    // count, so it sets up its own starting state on each call.
    clearGenerated();
    // This untimed run generates all that is due and leaves nothing for the timed ones. If it
    // fails, SkipWithError makes the loop below run no iterations.
    if (!ExeAllYTGZ("1")) state.SkipWithError("ExeAllYTGZ failed (see the log)");
    for (auto _ : state)
        if (!ExeAllYTGZ("1")) {
            state.SkipWithError("ExeAllYTGZ failed (see the log)");
            break;
        }
}

// The engine's times beside the bare query of the same sums; a time
// without one stands alone.
void PrintSummary(const benchkit::SummaryReporter& reporter) {
    const auto& times = reporter.times();
    std::printf("\n%s: %lld sales documents, %lld lines; %zu monthly rules\n", fx.from.substr(0, 4).c_str(),
                static_cast<long long>(fx.saleDocuments), static_cast<long long>(fx.saleLines), fx.rules.size());
    std::printf("%-28s %14s %14s %8s\n", "", "engine", "bare SQLite", "ratio");
    for (const auto& [name, seconds] : times) {
        // Only engine entries open a row; the bare ones are looked up from them. The name is cut
        // where "/engine" begins, so "OneMonthDue/engine" becomes "OneMonthDue" and anything after
        // the suffix is dropped too.
        const auto slash = name.rfind("/engine");
        if (slash == std::string::npos) continue;
        const std::string what = name.substr(0, slash);
        auto bare = times.find(what + "/bare");
        if (bare == times.end()) {
            std::printf("%-28s %11.3f ms\n", what.c_str(), seconds * 1e3);
            continue;
        }
        // Times are held in seconds and printed in milliseconds: 0.25 s against 0.1 s prints
        // 250.000 ms, 100.000 ms and 2.50. A bare time of zero prints a ratio of 0 instead of
        // dividing by it.
        std::printf("%-28s %11.3f ms %11.3f ms %8.2f\n", what.c_str(), seconds * 1e3, bare->second * 1e3,
                    bare->second > 0 ? seconds / bare->second : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::int64_t saleLines = 100000;
    // An unset or empty variable keeps the default.
    if (const char* env = std::getenv("ORVO_BENCH_SALES_LINES"); env && *env) saleLines = std::atoll(env);

    benchkit::Bench bench;
    bench.name = "rule_engine_bench";
    bench.generating = "one";
    bench.sizeBook = [](bookgen::GenerateOptions& options) { options.spec.purchaseLines = 20000; };
    bench.prepare = [saleLines] {
        // SQLite reads a negative cache_size as KiB and a positive one as pages, so 65536 becomes
        // -65536, a cache of 64 MiB. It is set before writeSales so that those writes use it too.
        if (const char* env = std::getenv("ORVO_BENCH_CACHE_KIB"); env && *env)
            exec(ORVO_BaseDB->Connection(), std::string("PRAGMA cache_size = -") + env);
        // The last complete year, generated in the middle of January after it.
        fx.year = std::stoi(TodayText().substr(0, 4)) - 1;
        fx.from = std::to_string(fx.year) + "-01-01";
        fx.to = std::to_string(fx.year) + "-12-31";
        // With a current date in June 2025, for example, the sales fall in 2024 and the program's
        // date becomes 2025-01-15, when all twelve months are over.
        SetToday(std::to_string(fx.year + 1) + "-01-15");
        // codes answers text, hence the comparison with "0"; count(*) gives a row even for an
        // empty table. Existing sales would mix into the sums, and writeSales starts each day's
        // numbers at 001.
        if (codes("SELECT count(*) FROM t03a01 WHERE djtypebh = '201'").front() != "0")
            throw std::runtime_error("the book already has sales");
        writeSales(saleLines);
        std::printf("%lld sales lines in %lld documents written for %d\n", static_cast<long long>(fx.saleLines),
                    static_cast<long long>(fx.saleDocuments), fx.year);

        // The parts before and after the slash matter: PrintSummary pairs "/engine" with "/bare"
        // under the same first part. The iteration count is fixed because the paused clearing is
        // not measured, and a count chosen from measured time alone could repeat it many times.
        benchmark::RegisterBenchmark("TenMonthlyRules/engine", BM_Generate_Engine)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("TenMonthlyRules/bare", BM_Generate_Bare)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("OneMonthDue/engine", BM_OneMonth_Engine)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark("OneMonthDue/bare", BM_OneMonth_Bare)->Unit(benchmark::kMillisecond);
        // Has no bare partner, so the summary prints its time alone.
        benchmark::RegisterBenchmark("NothingDue/engine", BM_NothingDue_Engine)->Unit(benchmark::kMillisecond);
    };
    bench.summary = PrintSummary;
    bench.finish = [] { SetToday(""); };
    return benchkit::RunBench(argc, argv, bench);
}
