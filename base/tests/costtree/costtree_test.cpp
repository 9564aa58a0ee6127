// Unit costs, cost of sales, customer-tree arrangement of report rows, their
// display order, account trees and the last prices.
#include <gtest/gtest.h>

#include <tuple>

#include "base/book/baseinfo.h"
#include "base/book/combo_tree.h"
#include "base/book/costs.h"
#include "base/book/customer_levels.h"
#include "base/book/last_prices.h"
#include "base/book/tree_rows.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A dataset from field names ("je:f" a float field, "id:i" an integer
// field, others text) and rows of texts.
DataSet table(const std::vector<std::string>& fields, const Rows& rows) {
    // Without a colon, find returns npos and substr(0, npos) takes the whole name, so the field
    // stays text. Of the suffixes only "f" gives a float field; whatever else follows a colon
    // gives an integer one.
    DataSet ds;
    for (const auto& f : fields) {
        const auto colon = f.find(':');
        const std::string name = f.substr(0, colon);
        FieldType type = FieldType::String;
        if (colon != std::string::npos) type = f.substr(colon + 1) == "f" ? FieldType::Float : FieldType::Integer;
        ds.addField(name, type);
    }
    for (const auto& r : rows) {
        ds.append();
        // Cells go in by position, so a row has to follow the order of the field list and must not
        // be longer than it. Every value is set as text, whatever the type of the field.
        for (std::size_t i = 0; i < r.size(); ++i) ds.field(static_cast<int>(i)).setString(r[i]);
        ds.post();
    }
    return ds;
}

// The texts of the named fields of every row, in the dataset's order.
Rows texts(DataSet& ds, const std::vector<std::string>& fields) {
    // Walking the rows moves the dataset's own cursor, which is why it is taken by non-const
    // reference. The cursor is left past the last row afterwards.
    Rows out;
    for (ds.first(); !ds.eof(); ds.next()) {
        std::vector<std::string> row;
        for (const auto& f : fields) row.push_back(ds.field(f).asString());
        out.push_back(row);
    }
    return out;
}

// Names come in the order of the field definitions, so a comparison also checks where each column
// stands.
std::vector<std::string> fieldNames(const DataSet& ds) {
    std::vector<std::string> names;
    for (const auto& d : ds.fieldDefs()) names.push_back(d.name);
    return names;
}

// ------------------------------------------------------------ costs

class CostTest : public ::testing::Test {
protected:
    // The dictionary maps a product to its months and their unit costs, all kept as text. It is
    // shared by the whole process, so it is installed before each test and TearDown takes it out
    // again, or a later test would see these costs. P2 has no "190001" entry on purpose: that
    // entry is what P1 falls back on for months before its first real one.
    void SetUp() override {
        auto costs = std::make_shared<CostDictionary>();
        (*costs)["P1"] = {{"190001", "5"}, {"202401", "10"}, {"202403", "12"}};
        (*costs)["P2"] = {{"202403", "12"}};
        SwapSpCbDic(costs);
    }
    void TearDown() override { SwapSpCbDic(nullptr); }
};

TEST_F(CostTest, MonthlyUnitCost) {
    struct Case {
        std::string spdm, month, cost;
    };
    for (const auto& c : std::vector<Case>{{"P1", "202403", "12"},
                                           {"P1", "202402", "10"},   // the latest earlier month
                                           {"P1", "202501", "12"},   // later than every month
                                           {"P1", "202312", "5"},    // before every month: the opening
                                           {"P2", "202402", "0"},    // no opening cost
                                           {"P2", "202404", "12"},
                                           {"P9", "202403", "0"},    // unknown product
                                           {"P1", "190001", "5"}})
        EXPECT_EQ(GetMonthCBJJ(c.spdm, c.month), c.cost) << c.spdm << " " << c.month;
    // With no dictionary installed, a lookup that gave "12" above gives "0" instead of failing.
    // TearDown then installs nullptr a second time, so that has to work on an empty slot too.
    SwapSpCbDic(nullptr);
    EXPECT_EQ(GetMonthCBJJ("P1", "202403"), "0");
}

// The rows of K1 and K2 alternate, so grouping cannot rely on equal keys standing next to each
// other. The month of each row picks its unit cost before summing: the 202402 row of K1 has no
// cost of its own month and takes the 10 of 202401.
TEST_F(CostTest, CostOfSalesPerGroup) {
    DataSet src = table({"khdm", "spdm", "month", "sl:f", "cxje:f", "cbje:f", "id:i", "note"},
                        {{"K1", "P1", "202401", "2", "20", "0", "1", "a"},
                         {"K2", "P1", "202401", "1", "0.1", "0", "4", "d"},
                         {"K1", "P1", "202402", "3", "30", "0", "2", "b"},
                         {"K2", "P1", "202401", "1", "0.2", "0", "5", "e"},
                         {"K1", "P2", "202403", "5", "60", "0", "3", "c"}});
    DataSet result;
    // The three named fields are summed per khdm, and cbje is worked out from sl and the unit
    // cost, not from the zeros in the source. It moves from its place in the middle of the source
    // to the end of the result.
    ASSERT_TRUE(GetCBJE(src, result, "khdm", {"sl", "cxje", "cbje"}));
    EXPECT_EQ(fieldNames(result),
              (std::vector<std::string>{"khdm", "spdm", "month", "sl", "cxje", "id", "note", "cbje"}));
    // Positions 5 and 7 are id and cbje in the new column order. The check shows that id keeps its
    // integer type although cbje no longer stands before it.
    EXPECT_EQ(result.fieldDefs()[5].type, FieldType::Integer);
    EXPECT_EQ(result.fieldDefs()[7].type, FieldType::Float);
    // Sorting first keeps the comparison independent of the order in which the groups come out.
    // The unsummed note and id are those of the last source row of each group. For K1 cxje and
    // cbje both come to 110, so it is K2, with 0.3 against 20, that tells the two columns apart.
    result.sortBy("khdm");
    EXPECT_EQ(texts(result, {"khdm", "sl", "cxje", "cbje", "note", "id"}),
              (Rows{{"K1", "10", "110", "110", "c", "3"},     // 2x10 + 3x10 + 5x12
                    {"K2", "2", "0.3", "20", "e", "5"}}));  // sums read as their 15-digit text
}

TEST_F(CostTest, CostOfSalesNeedsItsFields) {
    // The one source serves all four calls. The first asks for a cost without a month to price by,
    // the second groups by an unknown field and the third sums an unknown one. The last call asks
    // for sl alone and succeeds on the same rows.
    DataSet noMonth = table({"khdm", "spdm", "sl"}, {{"K1", "P1", "1"}});
    DataSet result;
    EXPECT_THROW(GetCBJE(noMonth, result, "khdm", {"sl", "cbje"}), DataSetError);
    EXPECT_THROW(GetCBJE(noMonth, result, "nosuch", {"sl"}), DataSetError);
    EXPECT_THROW(GetCBJE(noMonth, result, "khdm", {"je"}), DataSetError);
    EXPECT_TRUE(GetCBJE(noMonth, result, "khdm", {"sl"}));  // no cost asked: no month needed
}

// ------------------------------------------------------------ customer levels

class KhLevelsTest : public ::testing::Test {
protected:
    // Builds a category CAT with the members M1 and M2, and a customer L beside it on the top
    // level. An isLeaf of 2 is stored for the category and 0 for the customers, which the tree
    // reports as "false" and "true". Names are stored encrypted in a3, so a readable name in a
    // result means it was decrypted on the way.
    void SetUp() override {
        book.actAs("OP");
        auto add = [&](const std::string& khdm, const std::string& bh, const std::string& parent, int level,
                       int isLeaf, const std::string& name) {
            // ASSERT_TRUE returns from the lambda only, not from SetUp. A failed insert marks the
            // test as failed, but the remaining rows are still added.
            ASSERT_TRUE(ORVO_BaseDB->ExeSQL(
                "INSERT INTO t01a02 (khdm, bh, parent, level, isLeaf, a3, zt) VALUES (?, ?, ?, ?, ?, ?, 1)",
                SqlParams{khdm, bh, parent, std::int64_t{level}, std::int64_t{isLeaf},
                          TORVO_Encoder::AesEncrypt(name)}));
        };
        add("CAT", "001", "0", 0, 2, "华东");
        add("M1", "001001", "001", 1, 0, "甲");
        add("M2", "001002", "001", 1, 0, "乙");
        add("L", "002", "0", 0, 0, "丙");
    }
    // Report rows go in with the columns of fields; shown adds xh, which the arrangement fills
    // with a running number on top rows and leaves empty on the rows below them.
    const std::vector<std::string> fields{"bh", "parent", "level", "isLeaf", "khdm", "khmc", "je", "sl"};
    const std::vector<std::string> shown{"bh", "parent", "level", "isLeaf", "khdm", "khmc", "je", "sl", "xh"};
    FreshBook book;
};

TEST_F(KhLevelsTest, TreeOfCustomersByBh) {
    KhTree tree;
    GetAllKhInfoLevels(tree);
    ASSERT_EQ(tree.size(), 4u);
    EXPECT_EQ(tree["001"]["khdm"], "CAT");
    EXPECT_EQ(tree["001"]["isLeaf"], "false");
    EXPECT_EQ(tree["001001"]["isLeaf"], "true");
    EXPECT_EQ(tree["001001"]["parent"], "001");
    EXPECT_EQ(tree["001001"]["level"], "1");
}

TEST_F(KhLevelsTest, LevelCountsOfReportRows) {
    DataSet rows = table({"bh", "parent", "level"}, {{"001", "0", "0"}, {"001001", "001", "1"},
                                                     {"001002", "001", "1"}, {"002", "0", "0"}});
    std::map<std::string, int> counts;
    // The counts are kept under the bh of the top row and include that row itself: 001 with its
    // two members makes 3, and 002 alone makes 1. The returned 3 equals the larger of the two.
    EXPECT_EQ(GetKhLevels(rows, counts), 3);
    EXPECT_EQ(counts, (std::map<std::string, int>{{"001", 3}, {"002", 1}}));
}

TEST_F(KhLevelsTest, AddedCategoryCarriesTheTotalOfItsMembers) {
    DataSet src = table(fields, {{"001002", "001", "1", "true", "M2", "乙", "NaN", "2"},
                                 {"001001", "001", "1", "true", "M1", "甲", "10", "1"},
                                 {"002", "0", "0", "true", "L", "丙", "4", "7"}});
    DataSet result;
    // No source row has bh 001, yet with true as the last argument the parent of M1 and M2 is
    // added from the customer table. Its khdm gets a leading underscore, which keeps it apart from
    // the customer code CAT. The sl total is 2 + 1 = 3, while je counts only the 10. The source
    // starts with 001002, so the expected order also shows sorting by bh.
    ASSERT_TRUE(GetDataSetByKhLevels(src, result, {"je", "sl"}, true));
    EXPECT_EQ(texts(result, shown),
              (Rows{{"001", "0", "0", "false", "_CAT", "华东", "10", "3", "1"},  // "NaN" left out
                    {"001001", "001", "1", "true", "M1", "甲", "10", "1", ""},
                    {"001002", "001", "1", "true", "M2", "乙", "NaN", "2", ""},
                    {"002", "0", "0", "true", "L", "丙", "4", "7", "2"}}));
}

TEST_F(KhLevelsTest, CategoryWithOwnFiguresGetsAPseudoChild) {
    DataSet src = table(fields, {{"001", "0", "0", "false", "CAT", "华东", "7", "1"},
                                 {"001001", "001", "1", "true", "M1", "甲", "10", "2"}});
    DataSet result;
    // The row of CAT becomes the total, 7 + 10 = 17 and 1 + 2 = 3, under the code _CAT. Its own 7
    // and 1 move to a new leaf that keeps the code CAT, so the children still add up to their
    // parent. The new bh is the category's with a "0" appended; "0010" is a prefix of "001001" and
    // therefore sorts ahead of the real members.
    ASSERT_TRUE(GetDataSetByKhLevels(src, result, {"je", "sl"}, false));
    EXPECT_EQ(texts(result, shown), (Rows{{"001", "0", "0", "false", "_CAT", "华东", "17", "3", "1"},
                                          {"0010", "001", "1", "true", "CAT", "华东", "7", "1", ""},
                                          {"001001", "001", "1", "true", "M1", "甲", "10", "2", ""}}));
}

TEST_F(KhLevelsTest, CustomersTwoCategoriesDeepCountInEveryCategoryAboveThem) {
    // Adds a second category SUB inside CAT, with D1 and D2 below it, so the figures have to climb
    // two steps. The codes double as names here.
    for (const auto& [khdm, bh, parent, level, isLeaf] :
         std::vector<std::tuple<std::string, std::string, std::string, int, int>>{
             {"SUB", "001003", "001", 1, 2}, {"D1", "001003001", "001003", 2, 0}, {"D2", "001003002", "001003", 2, 0}})
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL(
            "INSERT INTO t01a02 (khdm, bh, parent, level, isLeaf, a3, zt) VALUES (?, ?, ?, ?, ?, ?, 1)",
            SqlParams{khdm, bh, parent, std::int64_t{level}, std::int64_t{isLeaf}, TORVO_Encoder::AesEncrypt(khdm)}));
    const std::vector<std::string> deep{"001003001", "001003", "2", "true", "D1", "D1", "4", "1"},
        deep2{"001003002", "001003", "2", "true", "D2", "D2", "0.5", "1"},
        member{"001001", "001", "1", "true", "M1", "甲", "10", "2"};
    struct Case {
        const char* what;
        Rows rows, shown;
    };
    // Neither category is among the source rows in either case. In the first, SUB gets 4 + 0.5 =
    // 4.5, and CAT gets that plus the 10 of M1, 14.5; adding both the SUB total and its members
    // would give 19. In the second, the only row is two levels down, so CAT can be reached only by
    // way of SUB.
    for (const Case& c : std::vector<Case>{
             {"beside a member of the top category",
              {deep, deep2, member},
              {{"001", "_CAT", "14.5", "4", "1"},
               {"001001", "M1", "10", "2", "2"},
               {"001003", "_SUB", "4.5", "2", "3"},
               {"001003001", "D1", "4", "1", "4"},
               {"001003002", "D2", "0.5", "1", "5"}}},
             {"alone: the top category is added through the one between",
              {deep},
              {{"001", "_CAT", "4", "1", "1"}, {"001003", "_SUB", "4", "1", "2"}, {"001003001", "D1", "4", "1", "3"}}}}) {
        // The arranged rows are passed on to the sorter, so this also checks that the added
        // category rows carry the tree fields it needs. The empty sort field asks for the order of
        // bh.
        DataSet src = table(fields, c.rows), arranged, ordered;
        ASSERT_TRUE(GetDataSetByKhLevels(src, arranged, {"je", "sl"}, true));
        ASSERT_TRUE(GetSortDataSet(arranged, ordered, "", ""));
        EXPECT_EQ(texts(ordered, {"bh", "khdm", "je", "sl", "sortIndex"}), c.shown) << c.what;
    }
}

TEST_F(KhLevelsTest, RowsOnOneLevelAreAllTopRows) {
    DataSet src = table(fields, {{"001002", "001", "1", "true", "M2", "乙", "3", "1"},
                                 {"001001", "001", "1", "true", "M1", "甲", "10", "2"}});
    DataSet result;
    // Both rows are on level 1 and their category is not in the source. Here the last argument is
    // false and no category row appears; the rows are raised to level 0 instead, and each gets its
    // own xh in the order of bh.
    ASSERT_TRUE(GetDataSetByKhLevels(src, result, {"je"}, false));
    EXPECT_EQ(texts(result, {"bh", "level", "xh"}), (Rows{{"001001", "0", "1"}, {"001002", "0", "2"}}));
}

TEST_F(KhLevelsTest, ArrangementNeedsTheTreeFields) {
    // These rows have no isLeaf and no khmc. The call is expected to throw rather than return
    // false.
    DataSet src = table({"bh", "parent", "level", "khdm", "je"}, {{"001", "0", "0", "CAT", "1"}});
    DataSet result;
    EXPECT_THROW(GetDataSetByKhLevels(src, result, {"je"}, false), DataSetError);
}

TEST(SortDataSetTest, TopRowsFollowedByTheirMembersAtEveryDepth) {
    // Two levels under 001 (001001 holds 001001001 and 001001002), a member
    // 003001 whose category is not among the rows, and 004001001 whose
    // parent 004001 is not among the rows either.
    const DataSet src = table({"bh", "parent", "level", "khmc", "je:f"},
                              {{"001", "0", "0", "b", "5"},
                               {"001001", "001", "1", "x", "1"},
                               {"001001002", "001001", "2", "d", "7"},
                               {"001001001", "001001", "2", "c", "8"},
                               {"001002", "001", "1", "a", "3"},
                               {"002", "0", "0", "a", "10"},
                               {"003001", "003", "1", "o", "2"},
                               {"004001001", "004001", "2", "k", "4"}});
    struct Case {
        std::string field, order;
        std::vector<std::string> bhs;
    };
    // Members are sorted only among their siblings and stay behind their parent: 001001002 with 7
    // comes before 002 with 10 because its top row 001 has 5. Rows whose parent is absent compete
    // as top rows, so 003001 with 2 comes first. The field is a float, so 10 ranks above 5;
    // compared as text it would rank below 2.
    const std::vector<std::string> ascending{"003001", "004001001", "001", "001001", "001001002", "001001001",
                                             "001002", "002"};
    // Each expected list is the whole row order for one field and order word. Of these words only
    // the lower-case "desc" reverses, and it does so on every level while parents still precede
    // their members. An empty field name means the order of bh.
    for (const auto& c : std::vector<Case>{
             {"je", "", ascending},
             {"je", "DESC", ascending},
             {"je", "desc", {"002", "001", "001002", "001001", "001001001", "001001002", "004001001", "003001"}},
             {"", "", {"001", "001001", "001001001", "001001002", "001002", "002", "003001", "004001001"}},
             {"khmc", "", {"002", "001", "001002", "001001", "001001001", "001001002", "004001001", "003001"}}}) {
        DataSet result;
        ASSERT_TRUE(GetSortDataSet(src, result, c.field, c.order));
        std::vector<std::string> bhs, indexes, expectedIndexes;
        for (result.first(); !result.eof(); result.next()) {
            bhs.push_back(result.field("bh").asString());
            indexes.push_back(result.field("sortIndex").asString());
            // The size is read after the push above, so the expected sortIndex starts at 1 and
            // runs on without a gap across all depths, with no restart below a parent.
            expectedIndexes.push_back(std::to_string(indexes.size()));
        }
        EXPECT_EQ(bhs, c.bhs) << c.field << " " << c.order;
        EXPECT_EQ(indexes, expectedIndexes);
    }
    DataSet result;
    // A field name that is not in the rows throws, unlike the empty name above, which is a valid
    // request.
    EXPECT_THROW(GetSortDataSet(src, result, "nosuch", ""), DataSetError);
}

// ------------------------------------------------------------ trees

TEST(TreeTest, ActiveItemsKeepTheBranchesThatEndInLeaves) {
    const DataSet accounts = table({"id", "bh", "parent", "isleaf"}, {{"7", "3001001", "3001", "TRUE"},
                                                                      {"1", "1", "0", "false"},
                                                                      {"2", "1002", "1", "false"},
                                                                      {"3", "2", "0", "false"},
                                                                      {"4", "3", "0", "false"},
                                                                      {"5", "1001", "1", "true"},
                                                                      {"6", "3001", "3", "false"}});
    DataSet result;
    // Only leaves and the rows on the way up from them stay. 3001001 keeps 3001 and 3, whereas
    // 1002 and 2 have no leaf below them and go. The leaf 3001001 comes before its ancestors in
    // the source and spells its flag "TRUE", so neither row order nor letter case may matter, and
    // the result is in the order of bh.
    ASSERT_TRUE(GetActiveItem(accounts, result));
    EXPECT_EQ(texts(result, {"bh"}), (Rows{{"1"}, {"1001"}, {"3"}, {"3001"}, {"3001001"}}));
    // The id column went in as text, since table got no suffix for it, and comes out as an integer
    // field.
    EXPECT_EQ(result.fieldDefs()[0].type, FieldType::Integer);

    DataSet untouched = table({"bh"}, {{"kept"}});
    // An empty source counts as success and leaves the target as it was, so a caller has to expect
    // old rows there. Rows without the isleaf field give false instead of an exception.
    EXPECT_TRUE(GetActiveItem(DataSet(), untouched));
    EXPECT_EQ(texts(untouched, {"bh"}), (Rows{{"kept"}}));
    EXPECT_FALSE(GetActiveItem(table({"bh", "parent"}, {{"1", "0"}}), result));
}

TEST(TreeTest, ComboTreeNodesNestChildrenUnderTheSmallestLevel) {
    const DataSet accounts = table({"kmdm", "bh", "parent", "level", "mc"},
                                   {{"k1002001", "1002001", "1002", "2", "工行"},
                                    {"k1", "1", "0", "0", "资产"},
                                    {"k1001", "1001", "1", "1", "现金"},
                                    {"k1002", "1002", "1", "1", "银行"},
                                    {"k2", "2", "0", "0", "负债"}});
    // The second argument names the column that supplies the text of each node; id comes from
    // kmdm. The deepest row stands first in the source, so nesting cannot depend on parents being
    // read before their children. A node without children has no children key at all, not an empty
    // list.
    auto reply = Json::parse(GetComboTreeListData(accounts, "mc"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->I("ReturnCode"), 0);
    EXPECT_EQ(reply->S("MSG"), "取得成功！");
    const auto expected = Json::parse(R"([
        {"id":"k1","text":"资产","bh":"1","children":[
            {"id":"k1001","text":"现金","bh":"1001"},
            {"id":"k1002","text":"银行","bh":"1002","children":[{"id":"k1002001","text":"工行","bh":"1002001"}]}]},
        {"id":"k2","text":"负债","bh":"2"}])");
    EXPECT_EQ(*reply->find("Records"), *expected) << reply->dump();

    // Without the top level, the level-1 rows are the roots.
    const DataSet lower = table({"kmdm", "bh", "parent", "level", "mc"},
                                {{"k1001", "1001", "1", "1", "现金"}, {"k100101", "100101", "1001", "2", "零"}});
    reply = Json::parse(GetComboTreeListData(lower, "mc"));
    // The smallest level present is 1, so k1001 is a root even though its parent "1" is not among
    // the rows. One record in the list means k100101 was nested below it and not listed beside it.
    EXPECT_EQ(reply->find("Records")->size(), 1u);
    EXPECT_EQ(reply->find("Records")->at(0).S("id"), "k1001");
}

TEST(TreeTest, ComboTreeFailuresAndEdges) {
    struct Case {
        DataSet rows;
        int code;
        std::string msg;
    };
    const std::vector<std::string> fields{"kmdm", "bh", "parent", "level", "mc"};
    // No rows at all is a success with its own message. The three failures are rows without kmdm,
    // a level that is not a number, and rows without the text column asked for. They are reported
    // through ReturnCode, so the reply has to parse in every case.
    for (auto& c : std::vector<Case>{
             {DataSet(), 0, "没有信息返回"},
             {table({"bh", "parent", "level", "mc"}, {{"1", "0", "0", "a"}}), 1, "取得失败"},
             {table(fields, {{"k", "1", "0", "x", "a"}}), 1, "取得失败"},
             {table({"kmdm", "bh", "parent", "level"}, {{"k", "1", "0", "0"}}), 1, "取得失败"},
         }) {
        auto reply = Json::parse(GetComboTreeListData(c.rows, "mc"));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->I("ReturnCode"), c.code);
        EXPECT_EQ(reply->S("MSG"), c.msg);
        // With nothing to list, Records holds the text "{}" and not an array, so a reader has to
        // check before walking it.
        EXPECT_EQ(reply->S("Records"), "{}");
    }
    // A row that names itself as parent ends its branch instead of looping.
    auto reply = Json::parse(GetComboTreeListData(table(fields, {{"k9", "9", "9", "0", "x"}}), "mc"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->find("Records")->size(), 1u);
    EXPECT_FALSE(reply->find("Records")->at(0).has("children"));
}

// ------------------------------------------------------------ last prices

class LastPriceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two invoicing units that differ in zt: U1 is active and U2 is disabled, which decides
        // whether a stored unit is returned.
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t01a07 (kpdwdm, zt) VALUES ('U1', 1), ('U2', 0)"));
    }
    Json last(const std::string& type, const std::string& sp, const std::string& partner) {
        auto reply = Json::parse(GetTheLastSpdjAndKpdjInfo(type, sp, partner));
        // ASSERT_TRUE cannot be used in a function that returns a value, so a reply that does not
        // parse is recorded as a failure and an empty Json is handed back.
        EXPECT_TRUE(reply);
        return reply ? *reply : Json();
    }
    FreshBook book;
};

TEST_F(LastPriceTest, LastPricesAreKeptPerTypeProductAndPartner) {
    ASSERT_TRUE(UpdateSpdjAndKpdjInfo("101", "P1", "G1", "12.5", "U1", "13"));
    // Reads back through the reply what the update stored: the fourth argument appears as a1, the
    // fifth as kpdwdm and the sixth as a2. The id comes back empty.
    auto reply = last("101", "P1", "G1");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    const auto expected = Json::parse(
        R"([{"id":"","djtypebh":"101","spdm":"P1","wldwdm":"G1","a1":"12.5","kpdwdm":"U1","a2":"13"}])");
    EXPECT_EQ(*reply.find("Records"), *expected) << reply.dump();

    // Empty values keep what is stored.
    ASSERT_TRUE(UpdateSpdjAndKpdjInfo("101", "P1", "G1", "14", "", ""));
    reply = last("101", "P1", "G1");
    EXPECT_EQ(reply.find("Records")->at(0).S("a1"), "14");
    EXPECT_EQ(reply.find("Records")->at(0).S("kpdwdm"), "U1");
    EXPECT_EQ(reply.find("Records")->at(0).S("a2"), "13");

    // A disabled invoicing unit is not offered again.
    ASSERT_TRUE(UpdateSpdjAndKpdjInfo("101", "P1", "G1", "", "U2", ""));
    // U2 is accepted by the update, and the disabled unit is blanked when the prices are read.
    EXPECT_EQ(last("101", "P1", "G1").find("Records")->at(0).S("kpdwdm"), "");

    // Another type, product or partner is a row of its own.
    ASSERT_TRUE(UpdateSpdjAndKpdjInfo("102", "P1", "G1", "1", "", ""));
    // The quote in the partner code has to survive both the write and the lookup, which would
    // break if the code were pasted into the SQL text unescaped.
    ASSERT_TRUE(UpdateSpdjAndKpdjInfo("101", "P1", "G'2", "2", "", ""));
    EXPECT_EQ(last("101", "P1", "G'2").find("Records")->at(0).S("a1"), "2");
    DataSet q;
    // ExeSQL with a dataset returns the number of rows read. Three rows for five updates show that
    // the repeated ones for 101, P1 and G1 changed the existing row instead of adding more.
    EXPECT_EQ(ORVO_BaseDB->ExeSQL(q, "SELECT * FROM t01a31"), 3);
}

TEST_F(LastPriceTest, RefusedAndMissingLastPrices) {
    // Type, product and partner are each required, and a price that is given must be a number:
    // "abc" and the decimal comma in "1,5" are refused. The count below shows that no refused call
    // left a row behind.
    for (const auto& args : std::vector<std::vector<std::string>>{{"", "P1", "G1", "1", "", ""},
                                                                  {"101", "", "G1", "1", "", ""},
                                                                  {"101", "P1", "", "1", "", ""},
                                                                  {"101", "P1", "G1", "abc", "", ""},
                                                                  {"101", "P1", "G1", "", "", "1,5"}})
        EXPECT_FALSE(UpdateSpdjAndKpdjInfo(args[0], args[1], args[2], args[3], args[4], args[5])) << args[3];
    DataSet q;
    EXPECT_EQ(ORVO_BaseDB->ExeSQL(q, "SELECT * FROM t01a31"), 0);

    // A key with no stored prices is not an error: the code is 0 and only the message tells it
    // from a hit. An empty product, by contrast, gives code 1.
    auto reply = last("101", "P1", "G1");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    EXPECT_EQ(reply.S("Records"), "{}");
    reply = last("101", "", "G1");
    EXPECT_EQ(reply.I("ReturnCode"), 1);
    EXPECT_EQ(reply.S("Records"), "{}");
}

TEST_F(LastPriceTest, LastPricesGoWithTheSave) {
    // The update runs inside the caller's transaction and must neither commit nor close it, so the
    // level is still 1 afterwards. The rollback then takes the price away with everything else; a
    // commit inside the update would leave the row in place and the last check would find it.
    ORVO_BaseDB->BeginTrans();
    ASSERT_TRUE(UpdateSpdjAndKpdjInfo("101", "P1", "G1", "1", "", ""));
    EXPECT_EQ(ORVO_BaseDB->TransactionLevel(), 1);
    ORVO_BaseDB->RollbackTrans();
    EXPECT_EQ(last("101", "P1", "G1").S("MSG"), "没有信息返回");
}

}  // namespace
