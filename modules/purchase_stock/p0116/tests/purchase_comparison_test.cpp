// The purchase same-period comparison driven through the dispatch as its
// page calls it, over a small book of receipts across 2013 to 2016 stored as
// the receipt module stores them, with a return and a rebate beside them
// that must never count.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// One receipt line to store. Quantity and price are optional so that a test can leave either out,
// which differs from storing 0.
struct Line {
    std::string spdm;
    std::optional<double> quantity, price;
};

using Row = std::map<std::string, std::string>;

// Stores the same suppliers, products and receipts before each test, so the row counts and amounts
// in the tests all rest on SetUp. Adding a supplier with a receipt there changes the expected
// number of rows in nearly every test.
class PurchaseComparisonTest : public testkit::ModuleTest {
protected:
    // "Tp0116" has to match the class name the module registers in kSpec.
    PurchaseComparisonTest() : ModuleTest("Tp0116", {"Plug_p0116"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"GYS-A", "安康医药"}, {"GYS-B", "博济药业"}, {"GYS-C", "长城制药"}, {"GYS-D", "大华药业"}})
            ASSERT_TRUE(insert("t01a01", {{"gysdm", code}, {"a3", enc(name)}, {"zt", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}, {"SP-3", "头孢"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));

        // A: 100 in March 2014, 150 in March 2015; a return and a rebate in
        // March 2015; purchases just outside 2014 to 2015.
        document("101", "2014-03-10", "GYS-A", {{"SP-1", 10, 10}});
        // 15 × 10 = 150 against the 100 of March 2014 gives A the ratio (150 - 100) / 100 = 0.5.
        document("101", "2015-03-05", "GYS-A", {{"SP-1", 15, 10}});
        // If type "102" were summed, A's March 2015 would move by 50 from 150, and its ratio of
        // 0.5 with it.
        document("102", "2015-03-06", "GYS-A", {{"SP-1", 5, 10}});
        // The price is large on purpose: 500 counted by mistake could not pass for 150.
        document("103", "2015-03-07", "GYS-A", {{"SP-1", 1, 500}});
        // This is the last day before a range starting in 2014. It shows up only when a test
        // starts at 2013, as 999 in December.
        document("101", "2013-12-31", "GYS-A", {{"SP-1", 1, 999}});
        // The first day after a range ending in 2015, so a last day set one too late would put 999
        // into the reply.
        document("101", "2016-01-01", "GYS-A", {{"SP-1", 1, 999}});
        // B: 150 in March 2014, 100 in March 2015.
        document("101", "2014-03-10", "GYS-B", {{"SP-2", 15, 10}});
        // B mirrors A with a fall: (100 - 150) / 150 gives the negative ratio -0.333333333333333.
        document("101", "2015-03-20", "GYS-B", {{"SP-2", 10, 10}});
        // C: only on 20 December 2015.
        document("101", "2015-12-20", "GYS-C", {{"SP-1", 2, 50}});
        // D: 0 in June 2014 (no quantity), 50 in June 2015.
        document("101", "2014-06-01", "GYS-D", {{"SP-3", std::nullopt, 10}});
        // 50 against the 0 of June 2014 gives no ratio, because kRule has zeroGivesOne off. The
        // 2014 cell itself still reads "0" and not empty, since a receipt exists.
        document("101", "2015-06-01", "GYS-D", {{"SP-3", 5, 10}});
    }

    // Stores the head in t02a01 and then its lines in t02a02, joined by djbh. A failed ASSERT_TRUE
    // leaves only this helper, so SetUp goes on with the next document, but googletest then skips
    // the test body because a fatal failure was recorded.
    void document(const std::string& type, const std::string& date, const std::string& supplier,
                  const std::vector<Line>& lines) {
        // The counter is raised before use, so the numbers run DJ-1, DJ-2 and so on, and restart
        // for each test because googletest builds a new fixture object every time.
        const std::string number = "DJ-" + std::to_string(++documents_);
        ASSERT_TRUE(insert("t02a01", {{"djbh", number}, {"djtypebh", type}, {"djdate", date}, {"gysdm", supplier}}));
        int i = 0;
        for (const Line& line : lines) {
            // A missing number is bound as a default SqlValue and not as 0, which is what makes
            // D's line of June 2014 a line without quantity.
            const auto bound = [](const std::optional<double>& v) { return v ? SqlValue(*v) : SqlValue(); };
            // The line key adds the position to the document number, such as "DJ-1-1", so it stays
            // unique across documents. No amount is stored: the expected amounts are quantity (a1)
            // times price (a2).
            ASSERT_TRUE(insert("t02a02", {{"mxguid", number + "-" + std::to_string(++i)},
                                          {"djbh", number},
                                          {"spdm", line.spdm},
                                          {"a1", bound(line.quantity)},
                                          {"a2", bound(line.price)}}));
        }
    }

    // Joins the request as raw text without escaping. `more` is placed just before the closing
    // brace, so it must be empty or begin with a comma, as in ,"compare":"true". lxtype "2" asks
    // for products and sjtype "2" for quarters.
    Json compare(const std::string& lxtype, const std::string& sjtype, const std::string& sdate,
                 const std::string& edate, const std::string& more = "") {
        return list(R"({"lxtype":")" + lxtype + R"(","sjtype":")" + sjtype + R"(","sdate":")" + sdate +
                    R"(","edate":")" + edate + "\"" + more + "}");
    }

    // The period columns of a reply.
    static std::vector<std::string> months() {
        std::vector<std::string> c;
        for (int i = 1; i <= 12; ++i) c.push_back(std::to_string(i));
        return c;
    }

    // Each row carries exactly the members it states, and every other
    // column of `columns` empty.
    static void expectRows(const Json& reply, const std::vector<std::string>& columns,
                           const std::vector<Row>& expected) {
        const auto rows = records(reply);
        // Has to be fatal: the loop below indexes `expected` by the row number of the reply.
        ASSERT_EQ(rows.size(), expected.size()) << reply.dump();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            Row want = expected[i];
            // emplace leaves a key that is already there alone, so stated values stay and only the
            // unstated columns are expected to be empty.
            for (const auto& c : columns) want.emplace(c, "");
            // The size check catches a column too many, which the member check below would not
            // report by itself.
            EXPECT_EQ(rows[i].size(), want.size()) << rows[i].dump();
            EXPECT_TRUE(hasMembers(rows[i], want));
        }
    }

    // A supplier's data row and the ratio row after it.
    static std::vector<std::string> supplierColumns() {
        // Twelve months and five other columns make 17, the number the column counts of a monthly
        // supplier row are checked against.
        auto c = months();
        for (const char* other : {"gysdm", "gysmc", "years", "xh", "pxxh"}) c.push_back(other);
        return c;
    }

private:
    int documents_ = 0;
};

// Twelve rows: four suppliers, each with two data rows and one ratio row. "xh" moves on once per
// supplier while "pxxh" also counts the ratio rows, so B starts at "xh" 2 but "pxxh" 4.
TEST_F(PurchaseComparisonTest, MonthsPerSupplierYearOnYear) {
    // Returns and rebates never count; every supplier has a row for each
    // year; a previous year that is empty or 0 gives no ratio; no ratio row
    // follows the first year.
    expectRows(compare("1", "1", "2014", "2015", R"(,"compare":"true")"), supplierColumns(),
               {
                   {{"gysdm", "GYS-A"}, {"gysmc", "安康医药"}, {"xh", "1"}, {"years", "2014"}, {"pxxh", "1"},
                    {"3", "100"}},
                   {{"gysdm", "GYS-A"}, {"years", "2015"}, {"pxxh", "2"}, {"3", "150"}},
                   {{"years", "同比→"}, {"pxxh", "3"}, {"3", "0.5"}},
                   {{"gysdm", "GYS-B"}, {"gysmc", "博济药业"}, {"xh", "2"}, {"years", "2014"}, {"pxxh", "4"},
                    {"3", "150"}},
                   {{"gysdm", "GYS-B"}, {"years", "2015"}, {"pxxh", "5"}, {"3", "100"}},
                   {{"years", "同比→"}, {"pxxh", "6"}, {"3", "-0.333333333333333"}},
                   {{"gysdm", "GYS-C"}, {"gysmc", "长城制药"}, {"xh", "3"}, {"years", "2014"}, {"pxxh", "7"}},
                   {{"gysdm", "GYS-C"}, {"years", "2015"}, {"pxxh", "8"}, {"12", "100"}},
                   {{"years", "同比→"}, {"pxxh", "9"}},
                   {{"gysdm", "GYS-D"}, {"gysmc", "大华药业"}, {"xh", "4"}, {"years", "2014"}, {"pxxh", "10"},
                    {"6", "0"}},
                   {{"gysdm", "GYS-D"}, {"years", "2015"}, {"pxxh", "11"}, {"6", "50"}},
                   {{"years", "同比→"}, {"pxxh", "12"}},
               });

    // Without the comparison: the data rows only, numbered on.
    const auto rows = records(compare("1", "1", "2014", "2015"));
    // Four suppliers times two years, now without ratio rows.
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // "pxxh" has to run from 1 to 8 without gaps, so leaving out the ratio rows must not leave
        // their numbers unused.
        EXPECT_EQ(rows[i].S("pxxh"), std::to_string(i + 1));
        EXPECT_NE(rows[i].S("years"), "同比→");
    }
}

TEST_F(PurchaseComparisonTest, YearsWithoutPurchasesAndASingleYear) {
    // 2013 to 2015: C bought only in 2015, so 2013 and 2014 are empty and
    // neither ratio row has anything; A's purchase on 31 December 2013
    // counts in its 2013 row.
    Json reply = compare("1", "1", "2013", "2015", R"(,"compare":"true")");
    auto rows = records(reply);
    // Each supplier takes five rows, three years and two ratio rows, in the order 2013, 2014,
    // ratio, 2015, ratio.
    ASSERT_EQ(rows.size(), 4u * 5u);
    EXPECT_TRUE(hasMembers(rows[0], {{"gysdm", "GYS-A"}, {"years", "2013"}, {"12", "999"}, {"xh", "1"}}));
    // 2014 against 2013: an empty month on either side gives no ratio.
    EXPECT_TRUE(hasMembers(rows[2], {{"years", "同比→"}, {"12", ""}, {"3", ""}}));
    // The last ratio row sets December 2015 with 100 against an empty December 2014, which gives
    // an empty cell and not a full increase.
    const std::vector<Row> c = {
        {{"gysdm", "GYS-C"}, {"xh", "3"}, {"years", "2013"}, {"12", ""}},
        {{"gysdm", "GYS-C"}, {"xh", ""}, {"years", "2014"}, {"12", ""}},
        {{"years", "同比→"}, {"12", ""}},
        {{"gysdm", "GYS-C"}, {"xh", ""}, {"years", "2015"}, {"12", "100"}},
        {{"years", "同比→"}, {"12", ""}},
    };
    // C is the third supplier, so its block begins after two blocks of five rows, at index 10.
    for (std::size_t i = 0; i < c.size(); ++i) EXPECT_TRUE(hasMembers(rows[10 + i], c[i])) << i;

    // One year with the comparison: every data row has its ratio row, empty.
    rows = records(compare("1", "1", "2015", "2015", R"(,"compare":"true")"));
    // Unlike in a longer range, the first year is followed by a ratio row here, so four suppliers
    // give eight rows. The loop steps by two: data rows at even indexes, ratio rows at odd ones.
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t i = 0; i < rows.size(); i += 2) {
        EXPECT_EQ(rows[i].S("years"), "2015");
        EXPECT_EQ(rows[i + 1].S("years"), "同比→");
        for (const auto& m : months()) EXPECT_EQ(rows[i + 1].S(m), "") << m;
    }
}

TEST_F(PurchaseComparisonTest, QuartersPerProductAndFilters) {
    // Five fixed columns and two for each of four quarters make 13. SP-1 is bought from both A and
    // C, so its 2015 row joins A's 15 pieces in the first quarter with C's 2 in the fourth.
    std::vector<std::string> columns = {"spdm", "spmc", "years", "xh", "pxxh"};
    for (int q = 1; q <= 4; ++q) {
        columns.push_back(std::to_string(q) + "_sl");
        columns.push_back(std::to_string(q) + "_je");
    }
    // December counts in the fourth quarter; a line without quantity counts 0.
    expectRows(compare("2", "2", "2014", "2015", R"(,"compare":"true")"), columns,
               {
                   {{"spdm", "SP-1"}, {"spmc", "阿莫西林"}, {"xh", "1"}, {"years", "2014"}, {"pxxh", "1"},
                    {"1_sl", "10"}, {"1_je", "100"}},
                   {{"spdm", "SP-1"}, {"years", "2015"}, {"pxxh", "2"}, {"1_sl", "15"}, {"1_je", "150"},
                    {"4_sl", "2"}, {"4_je", "100"}},
                   {{"years", "同比→"}, {"pxxh", "3"}, {"1_sl", "0.5"}, {"1_je", "0.5"}},
                   {{"spdm", "SP-2"}, {"spmc", "布洛芬"}, {"xh", "2"}, {"years", "2014"}, {"pxxh", "4"},
                    {"1_sl", "15"}, {"1_je", "150"}},
                   {{"spdm", "SP-2"}, {"years", "2015"}, {"pxxh", "5"}, {"1_sl", "10"}, {"1_je", "100"}},
                   {{"years", "同比→"}, {"pxxh", "6"}, {"1_sl", "-0.333333333333333"},
                    {"1_je", "-0.333333333333333"}},
                   {{"spdm", "SP-3"}, {"spmc", "头孢"}, {"xh", "3"}, {"years", "2014"}, {"pxxh", "7"},
                    {"2_sl", "0"}, {"2_je", "0"}},
                   {{"spdm", "SP-3"}, {"years", "2015"}, {"pxxh", "8"}, {"2_sl", "5"}, {"2_je", "50"}},
                   {{"years", "同比→"}, {"pxxh", "9"}},
               });

    // A supplier filter in the product table, a product filter in the
    // supplier table.
    auto rows = records(compare("2", "2", "2014", "2015", R"(,"gysdm":"GYS-C")"));
    // C bought only SP-1, so one product over two years gives two rows; the 2014 row is listed
    // though nothing was bought.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(hasMembers(rows[1], {{"spdm", "SP-1"}, {"years", "2015"}, {"4_sl", "2"}, {"4_je", "100"}}));
    rows = records(compare("1", "2", "2014", "2015", R"(,"spdm":"SP-2")"));
    // Only B supplied SP-2. In the supplier table a quarter's column is the bare number, so "1"
    // holds the first quarter's 15 × 10 = 150.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(hasMembers(rows[0], {{"gysdm", "GYS-B"}, {"years", "2014"}, {"1", "150"}}));
}

TEST_F(PurchaseComparisonTest, HowTheComparisonAndThePeriodKindAreAsked) {
    struct Case {
        const char* what;
        std::string more;
        std::size_t rows;     // for the four suppliers over two years
        std::size_t columns;  // of a data row
    };
    // The flag counts only when its text is "true" in any case. The JSON literal passes because it
    // is read as text too, while "1" leaves the comparison off: 12 rows with it, 8 without.
    const std::vector<Case> cases = {
        {"compare in capitals", R"(,"compare":"TRUE")", 12, 17},
        {"compare as the JSON literal", R"(,"compare":true)", 12, 17},
        {"compare as a digit", R"(,"compare":"1")", 8, 17},
        {"no compare", "", 8, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = records(compare("1", "1", "2014", "2015", c.more));
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows[0].size(), c.columns);
    }
    // "3" is no period kind of its own here: months.
    const auto rows = records(compare("1", "3", "2014", "2015"));
    ASSERT_FALSE(rows.empty());
    // A quarterly reply stops at "4", so a column "12" proves months. The "3" checked next is then
    // March, where A has 100; as a third quarter it would be empty.
    EXPECT_TRUE(rows[0].has("12"));
    EXPECT_EQ(rows[0].S("3"), "100");
}

TEST_F(PurchaseComparisonTest, YearsThatDoNotReadAndRangesWithoutPurchases) {
    // Each entry gives a label, the action, the request, the expected return code and the message.
    // A missing date answers 0 because GetList tests for empty dates before it reads the years,
    // whereas a missing or empty lxtype or sjtype is refused with 2. Both ends count towards the
    // limit: 1915 to 2015 is 101 years, one too many.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "GetList", "no json", 2, "传入数据格式错误"},
        {"no sjtype", "GetList", R"({"lxtype":"1","sdate":"2014","edate":"2015"})", 2, "传入数据格式错误"},
        {"empty lxtype", "GetList", R"({"lxtype":"","sjtype":"1","sdate":"2014","edate":"2015"})", 2,
         "传入数据格式错误"},
        {"no end", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2014"})", 0, "没有信息返回"},
        {"a month as start", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2015-01","edate":"2015"})", 2,
         "开始日期格式错误"},
        {"letters as end", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2014","edate":"x"})", 2,
         "结束日期格式错误"},
        {"both bad: the start is told", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"a","edate":"b"})", 2,
         "开始日期格式错误"},
        {"a year no date can carry", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2014","edate":"10000"})",
         2, "结束日期格式错误"},
        {"no purchases", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2030","edate":"2031"})", 0,
         "没有信息返回"},
        {"end before start", "GetList", R"({"lxtype":"2","sjtype":"2","sdate":"2015","edate":"2014"})", 0,
         "没有信息返回"},
        {"every year a date can carry", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"1","edate":"9999"})", 2,
         "查询期间超出范围，最多100年"},
        {"a hundred and one years", "GetList", R"({"lxtype":"1","sjtype":"2","sdate":"1915","edate":"2015"})", 2,
         "查询期间超出范围，最多100年"},
    };
    for (const auto& answer : answers) {
        const Json reply = expectAnswer(answer);
        if (answer.code == 0) {
            EXPECT_EQ(reply.S("Records"), "{}") << answer.what;
        }
    }
}

TEST_F(PurchaseComparisonTest, AFailingQueryIsAFailureNotAnEmptyList) {
    // Without the line table the query itself fails. "Records" is "{}" here just as for an empty
    // list, so only the return code 1 and the message tell the two apart.
    ASSERT_TRUE(exec("DROP TABLE t02a02"));
    const Json reply = call("GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2014","edate":"2015"})");
    EXPECT_EQ(reply.I("ReturnCode"), 1);
    EXPECT_EQ(reply.S("MSG"), "取得失败");
    EXPECT_EQ(reply.S("Records"), "{}");
}

TEST_F(PurchaseComparisonTest, GridConfigurationAndActionsNotServed) {
    const Json config = call("GetTableConfig", R"("")");
    // Fatal, so the size check below never dereferences a missing member.
    ASSERT_TRUE(config.find("colModel") && config.find("colModel")->isArray());
    EXPECT_EQ(config.find("colModel")->size(), 7u);
    // kSpec serves GetList alone. The other actions answer with empty text and not a JSON reply,
    // which is why they are called through callText.
    for (const char* action : {"Add", "Edit", "Delete", "GetSingle", "GetTreeList", "MakeBH", "CheckBH"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
