/*
 * Runs Jet-style SQL functions inside SQLite and compares what comes back, including the type of
 * each value. An expression goes through RewriteJetSql, is prepared on an in-memory connection
 * that RegisterJetFunctions has set up, and is stepped once; the result becomes a tagged string
 * that a table of expectations can hold. The current date and time cannot stand in a table, so
 * they are compared with the system clock instead. The rewriting is also checked on its own, as
 * plain text in and out, without a database.
 */
#include "data/jet_functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <regex>
#include <string>

namespace orvo {
namespace {

// Functions are registered on one connection, so every test gets its own database and
// registration, and nothing carries over between tests.
class JetFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT returns from SetUp at once, so registration never runs on a connection
        // that did not open; GoogleTest then skips the test body but still calls TearDown.
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        ASSERT_EQ(RegisterJetFunctions(db_), SQLITE_OK);
    }
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still open, which is why Eval
    // finalizes its statement before returning.
    void TearDown() override { sqlite3_close(db_); }

    // "type:value" of a one-value query, "null", or "error".
    std::string Eval(const std::string& expr) {
        // The rewrite has to come before the prepare: Left('abc', 10) reaches SQLite as
        // jet_Left('abc', 10), and SQLite matches function names without regard to ASCII case.
        const std::string sql = RewriteJetSql("select " + expr);
        sqlite3_stmt* st = nullptr;
        // An unknown function or a wrong argument count is caught here and fails the test
        // directly, so it can't pass for the "error" that a table row may expect. The statement
        // stays null on this path, so there is nothing to finalize.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "does not prepare: " << sql << ": " << sqlite3_errmsg(db_);
            return "prepare";
        }
        std::string out;
        int rc = sqlite3_step(st);
        // A select without FROM yields one row, so any other code means a function raised an error
        // while running. The cause is not kept: clng('abc') and clng(3000000000) both give plain
        // "error".
        if (rc != SQLITE_ROW) {
            out = "error";
        } else {
            // The type is read before the text, because sqlite3_column_text may convert the value
            // in place and the type is undefined after that. The tag is what tells clng(3.5),
            // "integer:4", from a real or a text with the same digits.
            switch (sqlite3_column_type(st, 0)) {
                case SQLITE_NULL: out = "null"; break;
                case SQLITE_INTEGER: out = "integer:"; break;
                case SQLITE_FLOAT: out = "real:"; break;
                default: out = "text:"; break;
            }
            // For NULL the text pointer is null and must not be appended. An empty text still gets
            // its tag, so nz(null) gives "text:" and not "null". The bytes are copied here since
            // the pointer dies with the finalize below.
            if (out != "null") out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        return out;
    }

    sqlite3* db_ = nullptr;
};

// One row of the table: an expression as it would stand after "select", and the exact string Eval
// must return for it.
struct Case {
    const char* expr;
    const char* expected;
};

// Some rows pin rules that are easy to break. cint(32767.4) rounds before its range check, so it
// fits. datediff counts boundaries crossed, not time elapsed: 10:59 to 11:00 is one hour. dateadd
// by months stops at the month's end, so January 31 plus one month is February 29 in 2024. In
// format, mm means minutes after hh and months elsewhere. instr with a start of 4 still counts its
// answer from the first character.
TEST_F(JetFunctions, Table) {
    const Case cases[] = {
        // null tests and defaults
        {"isnull(null)", "integer:1"},
        {"isnull(0)", "integer:0"},
        {"IsNull('')", "integer:0"},
        {"iif(1>0, 'a', 'b')", "text:a"},
        {"nz(null, 5)", "integer:5"},
        {"nz('x', 5)", "text:x"},
        {"nz(null)", "text:"},
        // date formats (Jet patterns, any case)
        {"format('2024-03-05', 'yyyy-mm-dd')", "text:2024-03-05"},
        {"format('2024-03-05 13:04:09', 'YYYYMM')", "text:202403"},
        {"format('2024-3-5', 'yyyy')", "text:2024"},
        {"format('2024-03-05', 'mm')", "text:03"},
        {"format('2024-03-05', 'yyyy-mm')", "text:2024-03"},
        {"format('2024-03-05', 'm/d')", "text:3/5"},
        {"format('2024-11-05', 'q')", "text:4"},
        {"format('2024-03-05 13:04:09', 'hh:mm:ss')", "text:13:04:09"},
        {"format('2024-03-05 13:04:09', 'yyyy-mm-dd hh:nn')", "text:2024-03-05 13:04"},
        {"format('2024-03-05', 'yyyy\"年\"mm\"月\"')", "text:2024年03月"},
        {"format(45356, 'yyyy-mm-dd')", "text:2024-03-05"},
        {"format('2024-03-05', 'Short Date')", "text:2024-03-05"},
        // month and day names (2024-03-05 is a Tuesday, 2023-12-31 a Sunday)
        {"format('2024-03-05', 'mmm')", "text:3月"},
        {"format('2024-03-05', 'MMMM')", "text:三月"},
        {"format('2023-12-31', 'mmmm d')", "text:十二月 31"},
        {"format('2023-11-30', 'yyyy mmm')", "text:2023 11月"},
        {"format('2024-03-05', 'ddd')", "text:周二"},
        {"format('2023-12-31', 'dddd')", "text:星期日"},
        {"format('2024-03-09', 'yyyy-mm-dd dddd')", "text:2024-03-09 星期六"},
        {"format('2024-03-05 13:04:09', 'ddddd')", "text:2024-03-05"},
        {"format('2024-03-05', 'dddddd')", "text:2024年3月5日"},
        {"format('2024-03-05', 'Long Date')", "text:2024年3月5日"},
        {"format('2024-03-05 13:04:09', 'mmm hh:mm')", "text:3月 13:04"},
        {"format(45356, 'mmmm')", "text:三月"},
        {"format('abc', 'yyyy')", "text:abc"},
        {"format(null, 'yyyy')", "null"},
        // number formats (round half away from zero, as Format does)
        {"format(1234.5, '#,##0.00')", "text:1,234.50"},
        {"format(1234567, '#,##0')", "text:1,234,567"},
        {"format(0.5, '0%')", "text:50%"},
        {"format(2.5, '0')", "text:3"},
        {"format(-2.5, '0')", "text:-3"},
        {"format(1.005, '0.00')", "text:1.01"},
        {"format(0.5, '#.##')", "text:.5"},
        {"format(0.001, '0.000')", "text:0.001"},
        {"format(-5, '0.00;(0.00)')", "text:(5.00)"},
        {"format(0, '0.00;-0.00;\"zero\"')", "text:zero"},
        {"format('3.14159', 'Fixed')", "text:3.14"},
        {"format(1, 'Yes/No')", "text:Yes"},
        {"format(12, '')", "text:12"},
        {"format('x', '0.00')", "text:x"},
        // conversions: whole numbers round half to even
        {"clng(2.5)", "integer:2"},
        {"clng(3.5)", "integer:4"},
        {"clng(-2.5)", "integer:-2"},
        {"clng('12.5')", "integer:12"},
        {"clng(' 7 ')", "integer:7"},
        {"clng(null)", "null"},
        {"clng('abc')", "error"},
        {"clng(3000000000)", "error"},
        {"cint(32767.4)", "integer:32767"},
        {"cint(40000)", "error"},
        {"cdbl('1,234.5')", "real:1234.5"},
        {"cdbl(3)", "real:3.0"},
        {"cdbl('')", "error"},
        {"cstr(12.0)", "text:12"},
        {"cstr(1.5)", "text:1.5"},
        {"cstr(null)", "null"},
        {"val('12abc')", "real:12.0"},
        {"val(' 1 2 3')", "real:123.0"},
        {"val('abc')", "real:0.0"},
        {"val('-3.5e1x')", "real:-35.0"},
        {"isnumeric('12.5')", "integer:1"},
        {"isnumeric(' 7 ')", "integer:1"},
        {"isnumeric(3)", "integer:1"},
        {"isnumeric('abc')", "integer:0"},
        {"isnumeric('')", "integer:0"},
        {"isnumeric(null)", "integer:0"},
        // texts, by characters (UTF-8), positions 1-based
        {"len('药品abc')", "integer:5"},
        {"len(12.5)", "integer:4"},
        {"len(null)", "null"},
        {"left('药品abc', 3)", "text:药品a"},
        {"Left('abc', 10)", "text:abc"},
        {"left(null, 1)", "null"},
        {"left('abc', -1)", "error"},
        {"right('药品abc', 2)", "text:bc"},
        {"right('药品', 5)", "text:药品"},
        {"mid('abcdef', 2, 3)", "text:bcd"},
        {"mid('abcdef', 4)", "text:def"},
        {"mid('abc', 5)", "text:"},
        {"mid('abc', 0)", "error"},
        {"instr('abcABC', 'C')", "integer:3"},
        {"instr(4, 'abcABC', 'c')", "integer:6"},
        {"instr('药品abc', 'B')", "integer:4"},
        {"instr('abc', 'z')", "integer:0"},
        {"instr('abc', '')", "integer:1"},
        {"instr(null, 'a')", "null"},
        {"ucase('abc药')", "text:ABC药"},
        {"lcase('ABC')", "text:abc"},
        {"trim('  a b  ')", "text:a b"},
        // dates
        {"year('2024-03-05')", "integer:2024"},
        {"month('2024-03-05 10:00:00')", "integer:3"},
        {"day('2024/03/05')", "integer:5"},
        {"year('x')", "error"},
        {"year(null)", "null"},
        {"datepart('yyyy', '2024-03-05')", "integer:2024"},
        {"datepart('m', '2024-03-05')", "integer:3"},
        {"datepart('d', '2024-03-05')", "integer:5"},
        {"datepart('Q', '2024-11-30')", "integer:4"},
        {"datepart('x', '2024-11-30')", "error"},
        {"datediff('d', '2024-02-28', '2024-03-01')", "integer:2"},
        {"datediff('d', '2024-03-05', '2024-03-01')", "integer:-4"},
        {"datediff('d', '2024-03-01 23:00:00', '2024-03-02 01:00:00')", "integer:1"},
        {"datediff('m', '2023-12-31', '2024-01-01')", "integer:1"},
        {"datediff('yyyy', '2023-12-31', '2024-01-01')", "integer:1"},
        {"datediff('h', '2024-03-01 10:59:00', '2024-03-01 11:00:00')", "integer:1"},
        {"datediff('d', null, '2024-01-01')", "null"},
        {"dateadd('m', 1, '2024-01-31')", "text:2024-02-29"},
        {"dateadd('d', -1, '2024-03-01')", "text:2024-02-29"},
        {"dateadd('yyyy', 1, '2024-02-29')", "text:2025-02-28"},
        {"dateadd('q', 1, '2024-11-30')", "text:2025-02-28"},
        {"dateadd('h', 1, '2024-03-01')", "text:2024-03-01 01:00:00"},
        {"dateadd('d', 1, '2024-03-01 08:30:00')", "text:2024-03-02 08:30:00"},
        // date() with arguments stays SQLite's own
        {"date('2024-03-05', '+1 day')", "text:2024-03-06"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing row, each
    // named by its expression.
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(JetFunctions, NowAndDateAreLocalTexts) {
    auto today = [] {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        // Ten characters of date and the terminating zero fit in 16 bytes.
        char buf[16];
        std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
        return std::string("text:") + buf;
    };
    const std::string before = today();
    const std::string date = Eval("date()");
    const std::string now = Eval("now()");
    const std::string after = today();  // the day may turn between the readings
    // If midnight falls between the readings, the date may equal either one; this holds as long as
    // at most one midnight passes.
    EXPECT_TRUE(date == before || date == after) << date;
    // rfind with position 0 can only match at the start, which makes it a prefix test: the tag and
    // the date must agree, and the time may follow.
    EXPECT_TRUE(now.rfind(before, 0) == 0 || now.rfind(after, 0) == 0) << now;
    // regex_match must cover the whole string, so a fraction of a second or a zone suffix would
    // fail.
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(text:\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << now;
}

// A name changes only where it is a call, that is, when an opening parenthesis follows, with or
// without a space. Joins, the postfix isnull, quoted or bracketed names, names after a dot, longer
// names, string literals and comments stay as they are, and a renamed call keeps its letter case.
// The doubled quote in 'it''s left(' must not end the literal, or the left( inside it would be
// taken for a call.
TEST(RewriteJetSql, RenamesOnlyReservedCalls) {
    const std::pair<const char*, const char*> cases[] = {
        {"select isnull(a) from t", "select jet_isnull(a) from t"},
        {"select IsNull (a)", "select jet_IsNull (a)"},
        {"select right(x, 2), Left(y,1) from t /* left( */", "select jet_right(x, 2), jet_Left(y,1) from t /* left( */"},
        {"select * from a left join b on a.x=b.x", "select * from a left join b on a.x=b.x"},
        {"select * from a natural left outer join (select 1)", "select * from a natural left outer join (select 1)"},
        {"select 'left(' , \"right\"(x), [isnull](y)", "select 'left(' , \"right\"(x), [isnull](y)"},
        {"select a isnull, left(b,1) -- isnull(c)\n", "select a isnull, jet_left(b,1) -- isnull(c)\n"},
        {"select t.left(x), leftover(x), jet_left(x, 1)", "select t.left(x), leftover(x), jet_left(x, 1)"},
        {"select 'it''s left(' || left('a''b', 2)", "select 'it''s left(' || jet_left('a''b', 2)"},
        {"select 1", "select 1"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(RewriteJetSql(in), out) << in;
}

}  // namespace
}  // namespace orvo
