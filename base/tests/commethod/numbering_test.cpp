// Document numbers, GUIDs, tree codes and user-visible numbers on a fresh
// book.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <set>

#include "base/book/numbering.h"
#include "base/module/orvo_global.h"
#include "base/program/browser_engine.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

// Draws document numbers, GUIDs, tree codes and user-visible numbers and compares them with exact
// texts. Each test gets its own fixture and so its own book, which is why counters start at 001
// and expected values can be fixed. Tests plant rows through db(), call a numbering function, then
// look at what it left behind with count() and logCount(). Transactions opened on db() are the
// ones MakeDJBH nests in, so the order of BeginTrans, the draw and the commit or rollback decides
// which number comes next.
class NumberingTest : public ::testing::Test {
protected:
    void SetUp() override { book.actAs("OP"); }
    // Counts matching lines over the whole log, not since the last call, so a caller that wants
    // one step's lines takes the difference of two counts.
    int logCount(const std::string& needle) {
        const auto lines = book.logLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        }));
    }
    // Reads the first field of the first row, so the SQL should give a single value. The
    // expectation reports a failing statement with its text but does not stop the test.
    std::int64_t count(const std::string& sql, const SqlParams& params = {}) {
        DataSet q;
        EXPECT_GT(db().ExeSQL(q, sql, params), 0) << sql;
        return q.field(0).asInteger();
    }
    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }
    FreshBook book;
};

// ------------------------------------------------------------ MakeDJBH

TEST_F(NumberingTest, DocumentNumbersCountPerTypeAndDay) {
    struct Step {
        std::string type, date, expected;
    };
    // The steps share one book and depend on their order: the last one gets 004 because three
    // numbers of type 101 were drawn for that day before it, whatever was drawn in between for
    // another day or type.
    for (const auto& s : std::vector<Step>{
             {"101", "2024-01-05", "CGD-20240105-001"},
             {"101", "2024-01-05", "CGD-20240105-002"},
             {"101", "2024-01-05 13:45:00", "CGD-20240105-003"},  // the time does not matter
             {"101", "2024-01-06", "CGD-20240106-001"},           // a new day starts again
             {"102", "2024-01-05", "CGTH-20240105-001"},          // every type counts alone
             {"101", "2024-01-05", "CGD-20240105-004"},
         })
        EXPECT_EQ(MakeDJBH(s.type, s.date), s.expected) << s.type << " " << s.date;
    // Six draws leave three counter rows, one for each pair of type and day: 101 on the 5th, 101
    // on the 6th and 102 on the 5th. Later draws update the row they find.
    EXPECT_EQ(count("SELECT COUNT(*) FROM t01a23"), 3);
}

TEST_F(NumberingTest, CounterGrowsPastThreeDigits) {
    ASSERT_EQ(MakeDJBH("101", "2024-02-01"), "CGD-20240201-001");
    // The first draw created the only counter row, so no WHERE is needed. bhindex holds the last
    // number given out: 998 stored makes 999 the next. Three digits are a minimum width, so 1000
    // follows in full and does not wrap.
    ASSERT_TRUE(db().ExeSQL("UPDATE t01a23 SET bhindex = '998'"));
    EXPECT_EQ(MakeDJBH("101", "2024-02-01"), "CGD-20240201-999");
    EXPECT_EQ(MakeDJBH("101", "2024-02-01"), "CGD-20240201-1000");
    EXPECT_EQ(MakeDJBH("101", "2024-02-01"), "CGD-20240201-1001");
}

TEST_F(NumberingTest, NoNumberWithoutKnownTypeOrDate) {
    struct Case {
        std::string type, date;
        int logLines;  // "单据编号类型不能为空!" lines written
    };
    // An empty type is turned away without a log line, while a type that is not found writes one.
    // The text with quotes is looked up as a plain value and so counts as not found. A bad or
    // empty date gives no number and leaves this message out.
    for (const auto& c : std::vector<Case>{{"", "2024-01-05", 0},
                                           {"999", "2024-01-05", 1},
                                           {"101' OR '1'='1", "2024-01-05", 1},
                                           {"101", "not a date", 0},
                                           {"101", "", 0}}) {
        const int before = logCount("单据编号类型不能为空!");
        EXPECT_EQ(MakeDJBH(c.type, c.date), "") << c.type << " " << c.date;
        EXPECT_EQ(logCount("单据编号类型不能为空!") - before, c.logLines) << c.type;
    }
    // A refused request must leave neither a counter row nor an open transaction behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM t01a23"), 0);
    EXPECT_FALSE(db().InTransaction());
}

TEST_F(NumberingTest, NumberDrawnBeforeAFailedSaveStaysUsed) {
    EXPECT_EQ(MakeDJBH("201", "2024-03-01"), "ZDXS-20240301-001");
    db().BeginTrans();
    // The failing statement marks the transaction, so CommitTrans returns false. The number was
    // drawn before BeginTrans and its counter is already stored, so 001 is not given again and the
    // sequence may have gaps.
    db().ExeSQL("INSERT INTO no_such_table VALUES (1)");
    EXPECT_FALSE(db().CommitTrans());
    EXPECT_EQ(MakeDJBH("201", "2024-03-01"), "ZDXS-20240301-002");
}

TEST_F(NumberingTest, NumberDrawnInsideASaveFollowsTheSave) {
    db().BeginTrans();
    EXPECT_EQ(MakeDJBH("201", "2024-03-01"), "ZDXS-20240301-001");
    // Level 1 is the test's own BeginTrans. A higher level here would mean that MakeDJBH had left
    // its nested one open, and the caller's commit would then not be the outermost.
    EXPECT_EQ(db().TransactionLevel(), 1);  // its own level is closed again
    EXPECT_TRUE(db().RollbackTrans());
    // The save rolled back: its number was never used.
    db().BeginTrans();
    EXPECT_EQ(MakeDJBH("201", "2024-03-01"), "ZDXS-20240301-001");
    EXPECT_TRUE(db().CommitTrans());
    EXPECT_EQ(MakeDJBH("201", "2024-03-01"), "ZDXS-20240301-002");
}

TEST_F(NumberingTest, CounterThatCannotBeStoredGivesNoNumberAndSparesTheSave) {
    // The first number of a type and day has to insert its counter row, so aborting inserts is
    // enough to make the draw fail.
    ASSERT_TRUE(db().ExeSQL("CREATE TRIGGER refuse_counter BEFORE INSERT ON t01a23 BEGIN "
                            "SELECT RAISE(ABORT, 'refused'); END"));
    db().BeginTrans();
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a11 (a1, a2, a3) VALUES ('9', 'kept', 'x')"));
    EXPECT_EQ(MakeDJBH("201", "2024-03-01"), "");
    // The failed counter was rolled back on its own level: the caller's
    // transaction is not marked and decides itself.
    EXPECT_FALSE(db().TransactionFailed());
    EXPECT_TRUE(db().CommitTrans());
    // The caller's row survives while the counter table stays empty, which shows that only the
    // inner level was undone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM t01a11 WHERE a2 = 'kept'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM t01a23"), 0);

    // Outside any transaction the failure gives "" as well.
    EXPECT_EQ(MakeDJBH("201", "2024-03-01"), "");
    EXPECT_FALSE(db().InTransaction());
}

// ------------------------------------------------------------ MakeGuid

TEST_F(NumberingTest, GuidsAreUpperCaseWithoutBracesAndDistinct) {
    // regex_match has to match the whole text, so surrounding braces or lower-case digits would
    // fail.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const auto g = MakeGuid();
        EXPECT_TRUE(std::regex_match(g, form)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST_F(NumberingTest, AForkedChildMakesOtherGuidsThanItsParent) {
    // The random part of a key (after the time) must differ between a
    // parent and the child it forks, which both go on saving documents.
    MakeGuid();  // the parent has drawn random bytes before the fork
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child only writes its keys and leaves through _exit, which runs no destructors or exit
    // handlers. Returning from the test instead would tear down the book inherited from the parent
    // and run the remaining tests twice.
    if (pid == 0) {
        std::string keys;
        // Dropping 14 characters (8 + dash + 4 + dash) leaves the last 22 of the 36. The leading
        // part may be equal in both processes, so comparing it would prove nothing.
        for (int i = 0; i < 3; ++i) keys += MakeGuid().substr(14);
        const bool written = ::write(pipeEnds[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::set<std::string> parent;
    for (int i = 0; i < 3; ++i) parent.insert(MakeGuid().substr(14));
    char buffer[256];
    std::string child;
    // read returns 0 only when no write end is open any more. The parent has closed its copy
    // above, or this loop would wait forever after the child exits.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) child.append(buffer, std::size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Three keys of 22 characters make 66; a shorter text means the child failed, and the substr
    // calls below rely on the full length.
    ASSERT_EQ(child.size(), 3u * 22);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(parent.contains(child.substr(std::size_t(i) * 22, 22))) << i;
}

// ------------------------------------------------------------ MakeBH

TEST_F(NumberingTest, AccountChildCodes) {
    EXPECT_EQ(MakeBH("2003"), "2003001");
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a08 (kmdm, bh, parent, level) VALUES ('k9', '2003009', '2003', 2)"));
    EXPECT_EQ(MakeBH("2003"), "2003010");
    // The next code follows the largest child, 012, and the free codes 010 and 011 are not filled
    // in. The 2003010 returned above was never stored, so asking for a code does not reserve it.
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a08 (kmdm, bh, parent, level) VALUES ('k12', '2003012', '2003', 2)"));
    EXPECT_EQ(MakeBH("2003"), "2003013");
}

TEST_F(NumberingTest, AccountChildCodesStayUniquePastNineHundredNinetyNine) {
    // Stores 2003001 to 2003999 and then 20031000. Adding one to the largest text, 2003999, would
    // give 20031000, which is taken.
    ASSERT_TRUE(db().ExeSQL(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO t01a08 (kmdm, bh, parent, level) SELECT 'k' || i, '2003' || printf('%03d', i), '2003', 2 FROM n"));
    // "2003999" sorts after "20031000" as text; the next code is still new.
    EXPECT_EQ(MakeBH("2003"), "20031001");
}

TEST_F(NumberingTest, AccountChildCodeTakenElsewhereIsSkipped) {
    // A row filed under another parent already holds the first code.
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a08 (kmdm, bh, parent, level) VALUES ('odd', '2003001', '2', 1)"));
    EXPECT_EQ(MakeBH("2003"), "2003002");
}

TEST_F(NumberingTest, TreeCodesOfOtherTrees) {
    // Parent "0" stands for the top level and is not put in front of the code, whereas children of
    // "002" carry it as a prefix. The table name is accepted in either case.
    EXPECT_EQ(MakeTreeBH("t01a02", "0"), "001");
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a02 (khdm, bh, parent) VALUES ('a', '001', '0'), ('b', '002', '0')"));
    EXPECT_EQ(MakeTreeBH("t01a02", "0"), "003");
    EXPECT_EQ(MakeTreeBH("t01a02", "002"), "002001");
    EXPECT_EQ(MakeTreeBH("T01A05", "0"), "001");
    // A table outside the known trees throws here, unlike MakeCustomBH, which answers with an
    // empty text.
    EXPECT_THROW(MakeTreeBH("t01a03", "0"), std::invalid_argument);
    EXPECT_THROW(MakeTreeBH("t01a02 WHERE 1=1; --", "0"), std::invalid_argument);
}

// ------------------------------------------------------------ user-visible numbers

TEST_F(NumberingTest, NextUserVisibleNumber) {
    struct Case {
        std::vector<std::string> stored;
        std::string expected;
    };
    // Texts that are no numbers are ignored, blanks around a number are too, and leading zeros are
    // not carried over: "0099" gives "100".
    for (const auto& c : std::vector<Case>{{{}, "1"},
                                           {{"abc", ""}, "1"},
                                           {{"7", "12", "abc"}, "13"},
                                           {{"0099", "5"}, "100"},
                                           {{" 41 ", "x9"}, "42"}}) {
        ASSERT_TRUE(db().ExeSQL("DELETE FROM t01a09"));
        for (const auto& v : c.stored)
            ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a09 (ckdm, a2) VALUES (?, ?)", SqlParams{MakeGuid(), v}));
        EXPECT_EQ(MakeCustomBH("t01a09", "a2"), c.expected) << c.expected;
    }
}

TEST_F(NumberingTest, NextNumberPassesOverTextsThatOnlyBeginLikeNumbers) {
    // The largest number is found from the numerically largest texts down;
    // texts that read as larger numbers in SQL but are none are passed over,
    // however many of them there are.
    std::vector<std::string> many;
    // In SQL these hundred texts read as 900, above the 17 that is the only real number, so the
    // search must get past them to reach 18.
    for (int i = 0; i < 100; ++i) many.push_back("900-" + std::to_string(i));
    many.push_back("17");
    struct Case {
        std::vector<std::string> stored;
        std::string expected;
    };
    // "1e3" counts as 1000 and gives 1001, and "+8" counts as 8. "1e999" is too large for a double
    // and is passed over.
    for (const auto& c : std::vector<Case>{{{"12a", "99x", "5"}, "6"},
                                           {{"1e3", "999"}, "1001"},
                                           {{"+8", "1e999", "7"}, "9"},
                                           {many, "18"},
                                           {{"12a", "x"}, "1"}}) {
        ASSERT_TRUE(db().ExeSQL("DELETE FROM t01a03"));
        for (const auto& v : c.stored)
            ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a03 (spdm, a2) VALUES (?, ?)", SqlParams{MakeGuid(), v}));
        EXPECT_EQ(MakeCustomBH("t01a03", "a2"), c.expected) << c.expected;
    }
}

TEST_F(NumberingTest, UserVisibleNumbersOnlyFromKnownTablesAndColumns) {
    for (const auto& [table, column] : std::vector<std::pair<std::string, std::string>>{
             {"sqlite_master", "name"},
             {"t01a09", "a2) FROM t01a12 --"},
             {"t01a09", "nosuchcolumn"},
             {"t01a09; DROP TABLE t01a12", "a2"}}) {
        // Both functions refuse without throwing. False from CheckCustomBH therefore means either
        // a taken value or an unknown table or column.
        EXPECT_EQ(MakeCustomBH(table, column), "") << table << "." << column;
        EXPECT_FALSE(CheckCustomBH(table, column, "1")) << table << "." << column;
    }
}

TEST_F(NumberingTest, CheckCustomBHTellsWhetherAValueIsFree) {
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a09 (ckdm, a2) VALUES ('w1', 'A-01'), ('w2', 'O''Neil')"));
    struct Case {
        std::string value;
        bool free;
    };
    // An empty value counts as free. Quotes in a value are compared as they stand, so O'Neil
    // matches the row stored above.
    for (const auto& c : std::vector<Case>{{"", true},
                                           {"A-02", true},
                                           {"A-01", false},
                                           {"a-01", false},  // codes compare without case
                                           {"O'Neil", false},
                                           {"x' OR '1'='1", true}})
        EXPECT_EQ(CheckCustomBH("t01a09", "a2", c.value), c.free) << c.value;
}

// ------------------------------------------------------------ page engine

TEST_F(NumberingTest, EngineVersionAndMajorNumber) {
    struct Case {
        std::string set, version;
        int major;
    };
    // The major number is read only from digits followed by a dot; "8" has no dot and ".5" no
    // digits before it, so both fall back to 6. An empty setting gives the default 8.0.
    for (const auto& c : std::vector<Case>{{"", "8.0", 8},
                                           {"11.0.9600", "11.0.9600", 11},
                                           {"108.0.5359.220", "108.0.5359.220", 108},
                                           {"8", "8", 6},
                                           {"x.1", "x.1", 6},
                                           {".5", ".5", 6}}) {
        SetBrowserEngineVersion(c.set);
        EXPECT_EQ(GetIEVersion(), c.version) << c.set;
        EXPECT_EQ(CheckIE(), c.major) << c.set;
    }
    // Brings back the default, so the last case's ".5" does not stay set after this test.
    SetBrowserEngineVersion("");
}

}  // namespace
