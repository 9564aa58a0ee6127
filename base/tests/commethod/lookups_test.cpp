// Customer and account subtrees, month lists and arithmetic, reference
// checks, the sort index of encrypted names and the payable sub-account of a
// rule account.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/book/catalogue.h"
#include "base/book/code_lists.h"
#include "base/book/months.h"
#include "base/book/payable_account.h"
#include "base/book/sort_index.h"
#include "base/kit/kit.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/util.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

// Exercises the lookup helpers of the base book against a fresh book: subtrees, filters, reference
// checks, the sort index and the payable sub-account. A test inserts its rows through the global
// base database, calls a helper and compares what it returns or what it left in the tables. The
// fixture sets the acting operator before each test, and one check later finds that operator as
// the creator of a new account. The month tests stand apart: they are pure arithmetic on text keys
// and touch no book.
class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override { book.actAs("OP-1"); }
    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }
    // The name is encrypted even when it is left out. The tree lies in bh, where a child's value
    // begins with its parent's, so callers must pass a bh and parent that agree.
    void customer(const std::string& khdm, const std::string& bh, const std::string& parent,
                  const std::string& name = "") {
        ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a02 (khdm, bh, parent, a3, zt) VALUES (?, ?, ?, ?, 1)",
                                SqlParams{khdm, bh, parent, TORVO_Encoder::AesEncrypt(name)}));
    }
    // Returns the first field of each row as text. A failing query and one without rows both come
    // back as an empty list.
    std::vector<std::string> column(const std::string& sql, const SqlParams& params = {}) {
        DataSet q;
        std::vector<std::string> out;
        if (db().ExeSQL(q, sql, params) <= 0) return out;
        for (q.first(); !q.eof(); q.next()) out.push_back(q.field(0).asString());
        return out;
    }
    // Works on its own copy, so that comparisons can ignore the order in which a helper returns
    // codes.
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    FreshBook book;
};

// ------------------------------------------------------------ subtrees

TEST_F(LookupsTest, CustomerSubtrees) {
    // Three levels: C111 lies below C11, which lies below C1, so a subtree has to reach further
    // than the direct children.
    customer("C1", "001", "0");
    customer("C11", "001001", "001");
    customer("C12", "001002", "001");
    customer("C111", "001001001", "001001");
    customer("C2", "002", "0");
    // Taken as a pattern, 0_ would also match the 01 of customer V; the lookup must return U
    // alone.
    customer("U", "0_", "0");   // a code holding a LIKE wildcard
    customer("V", "01", "0");
    // An empty bh is the beginning of every other one, so a plain prefix match would return all
    // customers; E must give only itself.
    customer("E", "", "0");     // no place in the tree
    struct Case {
        std::string khdm;
        std::vector<std::string> codes;
    };
    // A customer belongs to its own subtree. Unknown, empty and quoted input select nothing, the
    // last because it is compared as a plain value.
    for (const auto& c : std::vector<Case>{{"C1", {"C1", "C11", "C111", "C12"}},
                                           {"C11", {"C11", "C111"}},
                                           {"C2", {"C2"}},
                                           {"U", {"U"}},
                                           {"E", {"E"}},
                                           {"nobody", {}},
                                           {"", {}},
                                           {"C1' OR '1'='1", {}}})
        EXPECT_EQ(sorted(GetSonKhdm(c.khdm)), c.codes) << c.khdm;
    // Descending row order.
    EXPECT_EQ(GetSonKhdm("C11"), (std::vector<std::string>{"C111", "C11"}));
}

TEST_F(LookupsTest, AccountSubtrees) {
    // Both accounts are added below 1002, an account the fresh book brings along.
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a08 (kmdm, bh, parent, level) VALUES "
                            "('B1', '1002001', '1002', 2), ('B11', '1002001001', '1002001', 3)"));
    // The subtree includes the account asked for and goes down two levels, to B11.
    EXPECT_EQ(sorted(GetSubKmdmStr("84E8C02C-6386-4DF3-A6F6-F38E81600984")),
              sorted({"84E8C02C-6386-4DF3-A6F6-F38E81600984", "B1", "B11"}));
    EXPECT_EQ(sorted(GetSubKmdmStr("B1")), sorted({"B1", "B11"}));
    EXPECT_TRUE(GetSubKmdmStr("no such account").empty());
    EXPECT_TRUE(GetSubKmdmStr("").empty());
}

TEST_F(LookupsTest, CustomerFilterSelectsTheCategoryOrNothing) {
    customer("C1", "001", "0");
    customer("C11", "001001", "001");
    customer("C2", "002", "0");
    struct Case {
        std::string value;
        std::vector<std::string> selected;
    };
    // A leading underscore asks for a whole category: _C1 selects C1 and C11, while plain C2
    // selects one customer and an empty value does not filter at all. A bare underscore names no
    // category and must select nothing, not everything.
    for (const auto& c : std::vector<Case>{{"", {"C1", "C11", "C2"}},
                                           {"C2", {"C2"}},
                                           {"_C1", {"C1", "C11"}},
                                           {"_nobody", {}},  // an unknown category selects nothing
                                           {"_", {}}}) {
        Filters f;
        f.customer("khdm", c.value);
        // where() brings its own leading keyword, so it is added straight after the table name;
        // its placeholders and params() must come from the same Filters object.
        EXPECT_EQ(sorted(column("SELECT khdm FROM t01a02" + f.where(), f.params())), c.selected) << c.value;
    }
}

TEST_F(LookupsTest, InListsBindTheirCodes) {
    customer("C1", "001", "0");
    customer("C'2", "002", "0");
    // The empty list is the edge case here: it must match no row. The quotes in the other codes
    // must stay part of the value.
    for (const auto& codes : std::vector<std::vector<std::string>>{{}, {"C1"}, {"C1", "C'2"}, {"x') OR ('1'='1"}}) {
        // The text and the parameters belong together: the text stands for the codes and the
        // parameters carry them, in that order.
        const auto in = MakeSqlInList(codes);
        std::vector<std::string> expected;
        // Only these two codes exist as customers; any other code is expected to find nothing.
        for (const auto& c : codes)
            if (c == "C1" || c == "C'2") expected.push_back(c);
        EXPECT_EQ(sorted(column("SELECT khdm FROM t01a02 WHERE khdm IN " + in.sql, in.params)), sorted(expected));
    }
}

TEST_F(LookupsTest, CategoryTextHelpers) {
    // The leading category mark is cut off; a bare mark and an empty text both give an empty text.
    EXPECT_EQ(GetKhdmSubStr("_ABC"), "ABC");
    EXPECT_EQ(GetKhdmSubStr("_"), "");
    EXPECT_EQ(GetKhdmSubStr(""), "");
    // The underscore counts anywhere in the text, not only at its start.
    EXPECT_TRUE(IsContainUnderline("A_B"));
    EXPECT_FALSE(IsContainUnderline("AB"));
}

// ------------------------------------------------------------ months

TEST(MonthListTest, MonthKeysFromStartToEnd) {
    struct Case {
        int y1, m1, y2, m2;
        std::vector<std::string> months;
    };
    // A start month outside 1 to 12 gives no months at all. When the start lies after the end, the
    // list stays in the start year: from 2025-03 to 2024-05 it runs from March to May 2025, and
    // from 2024-05 to 2024-03 just May remains.
    for (const auto& c : std::vector<Case>{
             {2023, 11, 2024, 2, {"202311", "202312", "202401", "202402"}},
             {2024, 3, 2024, 3, {"202403"}},
             {2024, 5, 2024, 3, {"202405"}},                      // start after the end
             {2025, 3, 2024, 5, {"202503", "202504", "202505"}},  // earlier end year, later end month
             {2024, 13, 2025, 1, {}},
             {2024, 0, 2025, 1, {}},
             {2024, 11, 2024, 14, {"202411", "202412"}},  // an end month above 12 ends in December
         }) {
        EXPECT_EQ(GetMonthList(c.y1, c.m1, c.y2, c.m2), c.months) << c.y1 << "-" << c.m1 << " " << c.y2 << "-" << c.m2;
    }
    // Five full years of twelve months: 5 * 12 = 60.
    EXPECT_EQ(GetMonthList(2020, 1, 2024, 12).size(), 60u);
}

// The month after the last and the one before the first are keys that sort
// outside every month, so that loops over months end; the unit costs' key
// of a month is the key GetMonthList gives it.
TEST(MonthArithmeticTest, NeighboursLengthsAndKeys) {
    struct Case {
        const char* month;
        const char* next;
        const char* previous;
        const char* lastDay;
    };
    // 1900 is divisible by 100 but not by 400 and has no leap day, while 2000 has one. Year 0999
    // must keep its leading zero, since the keys are compared as text and need equal lengths.
    for (const Case& c : std::vector<Case>{
             {"2024-12", "2025-01", "2024-11", "2024-12-31"},
             {"2024-01", "2024-02", "2023-12", "2024-01-31"},
             {"2024-02", "2024-03", "2024-01", "2024-02-29"},
             {"1900-02", "1900-03", "1900-01", "1900-02-28"},
             {"2000-02", "2000-03", "2000-01", "2000-02-29"},
             {"0999-09", "0999-10", "0999-08", "0999-09-30"},
             {"9999-12", "9999-13", "9999-11", "9999-12-31"},
             {"0000-01", "0000-02", "0000-00", "0000-01-31"},
         }) {
        EXPECT_EQ(NextMonth(c.month), c.next) << c.month;
        EXPECT_EQ(PreviousMonth(c.month), c.previous) << c.month;
        EXPECT_EQ(LastDay(c.month), c.lastDay) << c.month;
    }
    EXPECT_EQ(DaysIn("2023-02"), 28);
    EXPECT_EQ(DaysIn("2023-04"), 30);
    // The key has no hyphen: 2023-11 becomes 202311.
    EXPECT_EQ(UnitCostMonth("2023-11"), GetMonthList(2023, 11, 2023, 11).at(0));

    // A month is exactly four digits, a hyphen and 01 to 12. The end marks 9999-13 and 0000-00 are
    // therefore no months, although the arithmetic above returns them.
    for (const char* month : {"2024-01", "2024-12", "0000-01"}) EXPECT_TRUE(IsMonth(month)) << month;
    for (const char* month : {"2024-00", "2024-13", "2024-1", "2024/01", "202401", "9999-13", "0000-00"})
        EXPECT_FALSE(IsMonth(month)) << month;
    // A day is not checked against its month's length.
    for (const char* day : {"2024-02-29", "2024-02-30", "1900-01-01"}) EXPECT_TRUE(IsDay(day)) << day;
    // The length, the digits and the month are checked, so a missing digit or an added time of day
    // is refused.
    for (const char* day : {"2024-02-3x", "2024-13-01", "2024-02-1", "2024-02-01 10:00"})
        EXPECT_FALSE(IsDay(day)) << day;
}

// A period cut at month edges: an empty part has its first bound after its
// last.
TEST(MonthArithmeticTest, SplitByMonthsCutsAtMonthEdges) {
    // A period splits into head days, whole months and tail days, which together cover each day
    // once. 2024-01-15 to 2024-03-10 gives January 15 to 31, the month of February, and March 1 to
    // 10. An empty part is written with bounds that cross, such as a head ending at 0000-00 or a
    // tail starting at 9999-13, so a range query over it finds nothing without a special case.
    struct Case {
        const char* first;
        const char* last;
        MonthSplit split;
    };
    for (const Case& c : std::vector<Case>{
             // Whole months only.
             {"2024-01-01", "2024-03-31", {"2024-01-01", "0000-00", "2024-01", "2024-03", "9999-13", "2024-03-31"}},
             // Days at both ends around a whole month.
             {"2024-01-15", "2024-03-10",
              {"2024-01-15", "2024-01-31", "2024-02", "2024-02", "2024-03-01", "2024-03-10"}},
             // Through the end of a leap February.
             {"2024-01-20", "2024-02-29", {"2024-01-20", "2024-01-31", "2024-02", "2024-02", "9999-13", "2024-02-29"}},
             // No whole month: the days are read whole.
             {"2024-02-05", "2024-02-20", {"2024-02-05", "2024-02-20", "2024-03", "2024-01", "9999-13", "0000-00"}},
         }) {
        // Within one month, as for 2024-02-05 to 2024-02-20, the head takes all the days; the
        // months run from 2024-03 back to 2024-01 and the tail from 9999-13 to 0000-00, so both
        // are empty.
        const MonthSplit s = SplitByMonths(c.first, c.last);
        const std::string period = std::string(c.first) + ".." + c.last;
        EXPECT_EQ(s.headFirst, c.split.headFirst) << period;
        EXPECT_EQ(s.headLast, c.split.headLast) << period;
        EXPECT_EQ(s.firstMonth, c.split.firstMonth) << period;
        EXPECT_EQ(s.lastMonth, c.split.lastMonth) << period;
        EXPECT_EQ(s.tailFirst, c.split.tailFirst) << period;
        EXPECT_EQ(s.tailLast, c.split.tailLast) << period;
    }
}

// ------------------------------------------------------------ reference checks

TEST_F(LookupsTest, ReferenceChecks) {
    // The doubled quote is SQL's way of writing one quote, so the stored code is O'Brien.
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a18 (jldm, khdm) VALUES ('j1', 'USED'), ('j2', 'O''Brien')"));
    struct Case {
        std::string column, value;
        std::vector<std::string> tables;
        bool used;
    };
    // Column and table names cannot be bound as values, so text that is not a plain known name
    // must give false and not run as SQL. The value is bound, which lets O'Brien match. An empty
    // table list finds nothing, even for a used code.
    for (const auto& c : std::vector<Case>{
             {"khdm", "USED", KhxxInfoDelSearchTable, true},
             {"khdm", "used", KhxxInfoDelSearchTable, true},  // codes compare without case
             {"khdm", "O'Brien", KhxxInfoDelSearchTable, true},
             {"khdm", "FREE", KhxxInfoDelSearchTable, false},
             {"khdm", "USED", {}, false},
             {"khdm", "x' OR '1'='1", KhxxInfoDelSearchTable, false},
             {"khdm = khdm OR 1", "x", KhxxInfoDelSearchTable, false},  // not a column
             {"khdm", "USED", {"t01a18 WHERE 1=1 --"}, false},          // not a table
             {"khdm", "USED", {"sqlite_master", "t01a18"}, true},       // the unknown one is passed over
         })
        EXPECT_EQ(BaseInfoIsUsed(c.column, c.value, c.tables), c.used) << c.column << " " << c.value;
}

TEST_F(LookupsTest, ReferenceCheckOverTablesNotYetInTheBookKeepsTheTransaction) {
    // Most tables of the product list belong to modules this book lacks.
    db().BeginTrans();
    // A table that does not exist must be passed over without a failed statement; otherwise the
    // open transaction would count as failed and the caller's save could not be committed.
    EXPECT_FALSE(BaseInfoIsUsed("spdm", "P1", SpInfoDelSearchTable));
    EXPECT_FALSE(db().TransactionFailed());
    EXPECT_TRUE(db().CommitTrans());
}

// ------------------------------------------------------------ sort index

TEST_F(LookupsTest, SortIndexOrdersDecryptedNamesByPinyin) {
    // The insertion order differs from the order by sound (a, bei, zhang), so a match cannot come
    // from row order. The empty name sorts first.
    customer("Z", "001", "0", "张三");
    customer("A", "002", "0", "阿里");
    customer("B", "003", "0", "北京");
    customer("N", "004", "0", "");
    ASSERT_TRUE(UpdataIndexTable("t01a02", "khdm", KhIndexColArray));
    const auto order = column("SELECT dm FROM t01a22 WHERE tname = 't01a02' AND cname = 'a3' ORDER BY sortindex");
    EXPECT_EQ(order, (std::vector<std::string>{"N", "A", "B", "Z"}));
    // Positions start at 0 and have no gaps. The inner query has no filter on table or column, so
    // it also shows that four customers give exactly four index rows.
    EXPECT_EQ(column("SELECT group_concat(sortindex) FROM (SELECT sortindex FROM t01a22 ORDER BY sortindex)"),
              std::vector<std::string>{"0,1,2,3"});

    // A rebuild replaces the table's rows.
    ASSERT_TRUE(db().ExeSQL("UPDATE t01a02 SET a3 = ? WHERE khdm = 'Z'", SqlParams{TORVO_Encoder::AesEncrypt("艾")}));
    ASSERT_TRUE(UpdataIndexTable("t01a02", "khdm", KhIndexColArray));
    EXPECT_EQ(column("SELECT dm FROM t01a22 WHERE tname = 't01a02' ORDER BY sortindex"),
              (std::vector<std::string>{"N", "A", "Z", "B"}));
}

TEST_F(LookupsTest, SortIndexOrdersAPagedListByName) {
    // Names run against the codes: K0 is 名99 and K29 is 名70. All numbers have two digits, so text
    // order and number order agree.
    for (int i = 0; i < 30; ++i)
        customer("K" + std::to_string(i), "9" + std::to_string(100 + i), "0", "名" + std::to_string(99 - i));
    ASSERT_TRUE(UpdataIndexTable("t01a02", "khdm", KhIndexColArray));
    ListQuery q;
    // khmc is empty in the query itself, so sorting by that column would say nothing; nameSort
    // ties it to khdm, through which the position is found in the sort index.
    q.inner = "SELECT id, khdm, '' AS khmc FROM t01a02";
    q.nameSort = {{"khmc", "khdm"}};
    for (const bool descending : {false, true}) {
        PageRequest page;
        page.page = 1;
        page.rows = 3;
        page.sortField = "khmc";
        page.descending = descending;
        auto result = RunPagedList(db(), q, page);
        std::vector<std::string> codes;
        for (result.rows.first(); !result.rows.eof(); result.rows.next())
            codes.push_back(result.rows.field("khdm").asString());
        // Ascending begins with 名70, 名71 and 名72, which are K29, K28 and K27; descending begins
        // with 名99, which is K0.
        const std::vector<std::string> expected =
            descending ? std::vector<std::string>{"K0", "K1", "K2"} : std::vector<std::string>{"K29", "K28", "K27"};
        EXPECT_EQ(codes, expected);
        // The total counts all matching rows, not the three on the page.
        EXPECT_EQ(result.total, 30);
    }
}

TEST_F(LookupsTest, SortIndexOfAnEmptyTableOrUnknownColumns) {
    // A table without rows is a success that leaves no index rows, not an error.
    EXPECT_TRUE(UpdataIndexTable("t01a09", "ckdm", CkIndexColArray));
    EXPECT_TRUE(column("SELECT dm FROM t01a22").empty());

    customer("A", "001", "0", "阿");
    // Puts one row into the index, so that the refused calls below have something they could
    // destroy.
    ASSERT_TRUE(UpdataIndexTable("t01a02", "khdm", KhIndexColArray));
    // One unknown column refuses the whole call, even beside the valid a3. A key carrying SQL, the
    // index table itself and the database's own schema table are refused as well.
    for (const auto& [table, key, cols] : std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>{
             {"t01a02", "khdm", {"a3", "nosuch"}},
             {"t01a02", "khdm; DELETE FROM t01a22", {"a3"}},
             {"t01a22", "dm", {"tname"}},
             {"sqlite_master", "name", {"sql"}}}) {
        EXPECT_FALSE(UpdataIndexTable(table, key, cols)) << table;
    }
    // The index that was there is untouched.
    EXPECT_EQ(column("SELECT dm FROM t01a22"), std::vector<std::string>{"A"});
}

TEST_F(LookupsTest, SortIndexRebuiltInsideASaveGoesBackWithIt) {
    customer("A", "001", "0", "阿");
    db().BeginTrans();
    // The rebuild runs inside the caller's transaction and must leave it open at level 1; a commit
    // of its own would make the index outlive the rollback below.
    EXPECT_TRUE(UpdataIndexTable("t01a02", "khdm", KhIndexColArray));
    EXPECT_EQ(db().TransactionLevel(), 1);
    db().RollbackTrans();
    EXPECT_TRUE(column("SELECT dm FROM t01a22").empty());
}

// ------------------------------------------------------------ payable sub-accounts

TEST_F(LookupsTest, PayableSubAccountIsAddedOnce) {
    const std::string fee(KMDM_KPFY);
    // The first call adds an account below 2003 and links it to the rule account through glkm,
    // which is how later calls find it.
    EXPECT_TRUE(UpDateKjkmTable(fee));
    DataSet q;
    ASSERT_EQ(db().ExeSQL(q, "SELECT * FROM t01a08 WHERE glkm = ?", SqlParams{fee}), 1);
    // The new bh is the parent's 2003 followed by the three-digit number of its first child, 001,
    // which puts it on level 2.
    EXPECT_EQ(q.field("bh").asString(), "2003001");
    EXPECT_EQ(q.field("parent").asString(), "2003");
    EXPECT_EQ(q.field("a3").asString(), "应付开票费用");
    EXPECT_EQ(q.field("a4").asString(), GetJP("应付开票费用"));
    EXPECT_EQ(q.field("level").asInteger(), 2);
    EXPECT_EQ(q.field("isLeaf").asInteger(), 0);
    EXPECT_TRUE(q.field("zt").asBoolean());
    EXPECT_FALSE(q.field("a13").asBoolean());
    // The creator is the operator set in SetUp.
    EXPECT_EQ(q.field("cjrdm").asString(), "OP-1");
    // 36 characters is the length of a GUID in text form, hyphens included; the value differs on
    // each run, so only its length is checked.
    EXPECT_EQ(q.field("kmdm").asString().size(), 36u);
    EXPECT_FALSE(q.field("a10").asString().empty());

    EXPECT_TRUE(UpDateKjkmTable(fee));  // found through glkm: nothing added
    // An unknown or empty account is no error: the call returns true and adds nothing, as the
    // count below confirms.
    EXPECT_TRUE(UpDateKjkmTable("no such account"));
    EXPECT_TRUE(UpDateKjkmTable(""));
    EXPECT_EQ(column("SELECT COUNT(*) FROM t01a08 WHERE parent = '2003'"), std::vector<std::string>{"1"});
    // The parent has 1 here while the new account has 0, so isLeaf tells of children below and not
    // of being a leaf.
    EXPECT_EQ(column("SELECT isLeaf FROM t01a08 WHERE bh = '2003'"), std::vector<std::string>{"1"});
}

}  // namespace
