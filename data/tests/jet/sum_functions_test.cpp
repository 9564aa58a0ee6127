// sum and total of a connection: SQLite's results, reals added up without
// rounding residue.
#include "data/jet_functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "common/json.h"

namespace orvo {
namespace {

class SumFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &ours_), SQLITE_OK);
        ASSERT_EQ(RegisterJetFunctions(ours_), SQLITE_OK);
        ASSERT_EQ(sqlite3_open(":memory:", &builtIn_), SQLITE_OK);
    }
    void TearDown() override {
        sqlite3_close(ours_);
        sqlite3_close(builtIn_);
    }

    // The first column of every row, "type:value" each, joined by " | ";
    // reals in their shortest exact form, so any residue shows.
    static std::string Eval(sqlite3* db, const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return std::string("prepare:") + sqlite3_errmsg(db);
        std::string out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!out.empty()) out += " | ";
            switch (sqlite3_column_type(st, 0)) {
                case SQLITE_NULL: out += "null"; break;
                case SQLITE_INTEGER: out += "integer:" + std::to_string(sqlite3_column_int64(st, 0)); break;
                case SQLITE_FLOAT: {
                    char buf[64];
                    auto end = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(st, 0)).ptr;
                    out += "real:" + std::string(buf, end);
                    break;
                }
                default: out += std::string("text:") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            }
        }
        if (rc != SQLITE_DONE) out = std::string("error:") + sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return out;
    }

    static void Exec(sqlite3* db, const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }

    sqlite3* ours_ = nullptr;
    sqlite3* builtIn_ = nullptr;  // SQLite's own sum and total
};

// `values` are the rows of one column x ("" for none). Where SQLite's own
// functions are exact, ours must answer the same to the type and the bit.
TEST_F(SumFunctions, AnswerAsSQLiteDoesWhereItIsExact) {
    struct Case {
        const char* values;
        const char* sum;
        const char* total;
    };
    const Case cases[] = {
        {"(1),(2),(3)", "integer:6", "real:6"},
        {"(-5),(3)", "integer:-2", "real:-2"},
        {"(1),(NULL),(2)", "integer:3", "real:3"},
        {"(NULL),(NULL)", "null", "real:0"},
        {"", "null", "real:0"},
        // texts count as SQLite reads them: a number, or a real prefix
        {"('12'),('3')", "integer:15", "real:15"},
        {"(' 7 '),(1)", "integer:8", "real:8"},
        {"('1.5'),(2)", "real:3.5", "real:3.5"},
        {"('abc'),(2)", "real:2", "real:2"},
        {"('12abc')", "real:12", "real:12"},
        {"(x'3132')", "real:12", "real:12"},
        // integer sums stay exact past the doubles' 53 bits
        {"(9007199254740993),(1)", "integer:9007199254740994", "real:9007199254740992"},
        {"(9223372036854775807),(1)", "error:integer overflow", "real:9223372036854775808"},
        {"(9223372036854775807),(1),(-1)", "error:integer overflow", "real:9223372036854775808"},
        {"(1.5),(9223372036854775807),(1)", "real:9223372036854775808", "real:9223372036854775808"},
        // infinities and NaN come out as plain addition makes them
        {"(1e308),(1e308),(-1e308)", "real:inf", "real:inf"},
        {"(9e999),(-9e999)", "null", "null"},
    };
    for (const auto& c : cases) {
        const std::string rows = *c.values ? std::string("VALUES ") + c.values : "SELECT 0 WHERE 0";
        for (const char* fn : {"sum", "total"}) {
            const std::string sql = "WITH v(x) AS (" + rows + ") SELECT " + fn + "(x) FROM v";
            const std::string got = Eval(ours_, sql);
            EXPECT_EQ(got, fn[0] == 's' ? c.sum : c.total) << sql;
            EXPECT_EQ(got, Eval(builtIn_, sql)) << sql;
        }
    }
}

TEST_F(SumFunctions, RealsAddUpWithoutResidue) {
    struct Case {
        const char* values;
        const char* sum;
        const char* plainSum;  // SQLite's own, to show the case is not trivial
    };
    const Case cases[] = {
        {"(0.1),(0.2),(0.3)", "real:0.6", "real:0.6000000000000001"},
        {"(0.1),(0.1),(0.1),(0.1),(0.1),(0.1),(0.1),(0.1),(0.1),(0.1)", "real:1", "real:0.9999999999999999"},
        {"(1e16),(1.0),(-1e16)", "real:1", "real:0"},
    };
    for (const auto& c : cases) {
        const std::string sql = std::string("WITH v(x) AS (VALUES ") + c.values + ") SELECT sum(x) FROM v";
        EXPECT_EQ(Eval(ours_, sql), c.sum) << sql;
        EXPECT_EQ(Eval(builtIn_, sql), c.plainSum) << sql;
    }
}

TEST_F(SumFunctions, GroupsAndWindows) {
    Exec(ours_, "CREATE TABLE t (id INTEGER PRIMARY KEY, g TEXT, x)");
    Exec(ours_, "INSERT INTO t (g, x) VALUES ('a', 0.1), ('a', 0.2), ('b', 2), ('b', 3), ('a', 0.3), ('a', 0.4), "
                "('c', NULL)");
    EXPECT_EQ(Eval(ours_, "SELECT sum(x) FROM t GROUP BY g ORDER BY g"), "real:1 | integer:5 | null");
    EXPECT_EQ(Eval(ours_, "SELECT total(x) FROM t GROUP BY g ORDER BY g"), "real:1 | real:5 | real:0");

    // Rows enter a running frame; they enter and leave a sliding one.
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT sum(x) OVER (ORDER BY id) FROM t WHERE g = 'a'",
         "real:0.1 | real:0.30000000000000004 | real:0.6 | real:1"},
        {"SELECT sum(x) OVER (ORDER BY id ROWS 1 PRECEDING) FROM t WHERE g = 'a'",
         "real:0.1 | real:0.30000000000000004 | real:0.5 | real:0.7"},
        {"SELECT sum(x) OVER (ORDER BY id ROWS 1 PRECEDING) FROM t WHERE g <> 'a'",
         "integer:2 | integer:5 | integer:3"},
        {"SELECT total(x) OVER (PARTITION BY g ORDER BY id ROWS 1 PRECEDING) FROM t WHERE g <> 'a'",
         "real:2 | real:5 | real:0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(ours_, c.sql), c.expected) << c.sql;
}

// total_low(x) is what total(x) leaves out: the values added up again with
// their total taken off, the remainder a stored sum keeps beside it. Each
// case is checked against that sum written out, alone and per group.
TEST_F(SumFunctions, TotalLowIsWhatTheTotalLeavesOut) {
    struct Case {
        const char* values;
        const char* low;
    };
    const Case cases[] = {
        {"", "real:0"},
        {"(NULL),(NULL)", "real:0"},
        {"(1),(2),(3)", "real:0"},
        // 1e16 + 1 is no double: the total answers 1e16 and leaves 1 out.
        {"(1e16),(1.0)", "real:1"},
        {"(1e16),(1),(NULL)", "real:1"},
        {"(1e16),(1.0),(-1e16)", "real:0"},
        {"(-1e16),(-1.0)", "real:-1"},
        {"(0.1),(0.2),(0.3)", nullptr},
        {"(19.99),(0.01),(1e15),(-3.3)", nullptr},
    };
    for (const auto& c : cases) {
        const std::string rows = *c.values ? std::string("VALUES ") + c.values : "SELECT 0 WHERE 0";
        const std::string low = Eval(ours_, "WITH v(x) AS (" + rows + ") SELECT total_low(x) FROM v");
        const std::string written =
            Eval(ours_, "WITH v(x) AS (" + rows + ") SELECT total(y) FROM (SELECT x AS y FROM v "
                        "UNION ALL SELECT -total(x) FROM v)");
        EXPECT_EQ(low, written) << c.values;
        if (c.low) {
            EXPECT_EQ(low, c.low) << c.values;
        }
    }
    Exec(ours_, "CREATE TABLE g (k TEXT, x)");
    Exec(ours_, "INSERT INTO g VALUES ('a', 1e16), ('b', 0.1), ('a', 1.0), ('b', 0.2), ('c', NULL), ('b', 0.3)");
    EXPECT_EQ(Eval(ours_, "SELECT total_low(x) FROM g GROUP BY k ORDER BY k"),
              Eval(ours_, "SELECT total(y) FROM (SELECT k, x AS y FROM g UNION ALL "
                          "SELECT k, -total(x) FROM g GROUP BY k) GROUP BY k ORDER BY k"));
    EXPECT_EQ(Eval(ours_, "SELECT total_low(x) FROM g WHERE k = 'a'"), "real:1");
}

// 200,000 amounts of up to ±100,000.00 with two decimals: the sum shown to 15
// significant digits, and to 2 decimals, is the exact decimal sum (counted in
// cents).
TEST_F(SumFunctions, LargeMixedSignSumIsTheDecimalSum) {
    Exec(ours_, "CREATE TABLE t (x REAL)");
    std::mt19937_64 random(20240501);
    std::uniform_int_distribution<std::int64_t> cents(-10'000'000, 10'000'000);
    std::int64_t exactCents = 0;
    double plain = 0;
    Exec(ours_, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(ours_, "INSERT INTO t VALUES (?)", -1, &insert, nullptr), SQLITE_OK);
    for (int i = 0; i < 200'000; ++i) {
        const std::int64_t c = cents(random);
        exactCents += c;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(c) / 100);
        const double amount = std::strtod(text, nullptr);
        plain += amount;
        sqlite3_bind_double(insert, 1, amount);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(ours_, "COMMIT");

    const std::int64_t magnitude = exactCents < 0 ? -exactCents : exactCents;
    char decimal[32];
    std::snprintf(decimal, sizeof decimal, "%s%" PRId64 ".%02" PRId64, exactCents < 0 ? "-" : "", magnitude / 100,
                  magnitude % 100);
    double exact = 0;
    ASSERT_TRUE(parseDoubleText(decimal, exact));
    const std::string shown = formatNumber15(exact);
    ASSERT_NE(formatNumber15(plain), shown) << "plain addition should drift here";

    for (const char* fn : {"sum", "total"}) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(ours_, (std::string("SELECT ") + fn + "(x) FROM t").c_str(), -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const double sum = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        EXPECT_EQ(formatNumber15(sum), shown) << fn;
        char twoDecimals[32];
        std::snprintf(twoDecimals, sizeof twoDecimals, "%.2f", sum);
        EXPECT_STREQ(twoDecimals, decimal) << fn;
    }
}

}  // namespace
}  // namespace orvo
