// The six same-period comparisons driven through the dispatch on the trend
// book: one row per entity and year (missing years filled), the ratio rows
// against the year before (empty neighbours, a previous 0, a negative
// previous value), the customer tree per year, the salesman without a code
// in each module, the filters and the requests they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/analyses/analyses_testing/trend_book.h"

using namespace orvo;
using namespace orvo::trendtest;

namespace {

using SamePeriodTest = TrendBook;

// A key is the entity's code and the year, so "KH-G|2022" is the row with khdm KH-G and years
// 2022. Ratio rows carry an empty code and their label in the years column, which gives the key
// "|同比→" for every entity; only their place after an entity's year tells whose ratio it is.
const std::vector<std::string> kCodeYear(const char* code) { return {code, "years"}; }

// Beyond the figures, the numbering is held here. xh stands only on an entity's first row and
// counts entities, while pxxh counts every row. With comparison an entity takes five rows (2022,
// 2023, ratio, 2024, ratio), so KH-G's first ratio row has pxxh 3 and the last row of the seventh
// entity has 7 * 5 = 35.
TEST_F(SamePeriodTest, CustomersAlongTheTreePerYear) {
    // Three years, each entity filled to one row per year; summaries per
    // parent and year. KH-A's members' summary (plain code KH-A) and KH-A's
    // own row under KH-G (KH-G_KH-A) share the bh 001001: ordered by code,
    // each a numbered entity of its own.
    const std::string R = "|同比→";
    // Summaries add up their members: KH-G's 200 in March 2023 is 100 from KH-G_KH-A and 100 from
    // KH-G_KH-B, and KH-A's 50 in May is 20 + 30. A ratio is (this year - year before) / year
    // before: KH-A_KH-D goes from 20 to 50, so 30 / 20 = 1.5, and KH-A stays at 50, which gives
    // "0". That "0" differs from the empty text, which means one of the two years has no value.
    // 2022 gets no ratio row, being the first year of the range.
    expectRows({"sales by customer, months of 2022 to 2024", "Tp0217",
                R"({"sjtype":"1","sdate":"2022","edate":"2024","compare":"true"})", kCodeYear("khdm"),
                {{"KH-G|2022", {{"khmc", "华北客户"}, {"xh", "1"}, {"pxxh", "1"}, {"12", "100"}, {"1", ""},
                                {"bh", ""}, {"parent", ""}, {"isLeaf", ""}}},
                 {"KH-G|2023", {{"khmc", ""}, {"xh", ""}, {"1", "150"}, {"3", "200"}, {"12", ""}}},
                 {R, {{"12", ""}, {"1", ""}, {"xh", ""}, {"khmc", ""}, {"pxxh", "3"}}},
                 {"KH-G|2024", {{"2", "50"}, {"1", ""}, {"3", ""}}},
                 {R, {{"2", ""}, {"3", ""}}},
                 {"KH-A|2022", {{"khmc", "北京医药"}, {"xh", "2"}, {"5", ""}}},
                 {"KH-A|2023", {{"5", "50"}, {"3", ""}}},
                 {R, {{"5", ""}}},
                 {"KH-A|2024", {{"5", "50"}}},
                 {R, {{"5", "0"}}},
                 {"KH-G_KH-A|2022", {{"khmc", "华北客户-北京医药"}, {"xh", "3"}}},
                 {"KH-G_KH-A|2023", {{"3", "100"}}},
                 {R, {}},
                 {"KH-G_KH-A|2024", {{"3", ""}}},
                 {R, {{"3", ""}}},
                 {"KH-A_KH-D|2022", {{"khmc", "北京医药-重庆药房"}, {"xh", "4"}}},
                 {"KH-A_KH-D|2023", {{"5", "20"}}},
                 {R, {}},
                 {"KH-A_KH-D|2024", {{"5", "50"}}},
                 {R, {{"5", "1.5"}}},
                 {"KH-A_KH-E|2022", {{"khmc", "北京医药-成都药房"}, {"xh", "5"}, {"5", ""}}},
                 {"KH-A_KH-E|2023", {{"5", "30"}}},
                 {R, {}},
                 {"KH-A_KH-E|2024", {{"5", ""}}},
                 {R, {{"5", ""}}},
                 {"KH-G_KH-B|2022", {{"khmc", "华北客户-天津医药"}, {"xh", "6"}, {"12", "100"}}},
                 {"KH-G_KH-B|2023", {{"1", "150"}, {"3", "100"}}},
                 {R, {{"12", ""}}},
                 {"KH-G_KH-B|2024", {{"2", "50"}}},
                 {R, {{"2", ""}, {"1", ""}}},
                 {"KH-C|2022", {{"khmc", "上海医药"}, {"xh", "7"}, {"1", ""}}},
                 {"KH-C|2023", {{"1", "1000"}, {"2", "40"}, {"4", "50"}, {"5", "30"}}},
                 {R, {}},
                 {"KH-C|2024", {{"4", "100"}, {"1", ""}}},
                 {R, {{"4", "1"}, {"1", ""}, {"pxxh", "35"}, {"bh", ""}}}}});

    // Without compare an entity takes one row per year, so KH-C, the seventh, has pxxh 7. In the
    // category case the underscore before KH-A selects the whole subtree, including KH-A's own row
    // under KH-G; KH-G gets no summary because that row alone would feed it. With returns counted,
    // KH-C's April 2023 drops from 50 to "0", and the ratio to 100 stays empty. The trends differ
    // here: they answer 1 after a previous 0.
    const std::vector<Case> cases = {
        {"pure sales by quarter, one year without comparison: flow lines count for the customers they reached",
         "Tp0802", R"({"sjtype":"2","sdate":"2023","edate":"2023"})", kCodeYear("khdm"),
         {{"KH-G|2023", {{"1", "350"}, {"2", ""}, {"xh", "1"}, {"pxxh", "1"}}},
          {"KH-A|2023", {{"2", "50"}}},
          {"KH-G_KH-A|2023", {{"1", "100"}}},
          {"KH-A_KH-D|2023", {{"2", "20"}}},
          {"KH-A_KH-E|2023", {{"2", "30"}}},
          {"KH-G_KH-B|2023", {{"1", "250"}}},
          {"KH-C|2023", {{"1", "130"}, {"2", "80"}, {"3", ""}, {"4", ""}, {"pxxh", "7"}}}}},
        {"a category: its subtree only; a parent fed once has no summary", "Tp0217",
         R"({"sjtype":"1","sdate":"2023","edate":"2023","khdm":"_KH-A"})", kCodeYear("khdm"),
         {{"KH-A|2023", {{"5", "50"}}},
          {"KH-G_KH-A|2023", {{"3", "100"}}},
          {"KH-A_KH-D|2023", {{"5", "20"}}},
          {"KH-A_KH-E|2023", {{"5", "30"}}}}},
        {"a previous 0 gives no ratio", "Tp0217",
         R"({"sjtype":"1","sdate":"2023","edate":"2024","khdm":"KH-C","bhth":"true","compare":"TRUE"})",
         kCodeYear("khdm"),
         {{"KH-C|2023", {{"4", "0"}, {"5", "30"}}}, {"KH-C|2024", {{"4", "100"}}}, {"|同比→", {{"4", ""}}}}},
    };
    for (const Case& c : cases) expectRows(c);
}

TEST_F(SamePeriodTest, ProductsAndSalesmen) {
    // Dividing by the absolute value keeps a rise positive: from -200 to 50 is 250 / 200 = 1.25.
    // Pure sales start from -140 instead, so 190 / 140 = 1.35714285714286. The lines without a
    // salesman depend on module and period: last with code -1 for sales, first with -1 for pure
    // sales by month, and first with an empty code for pure sales by quarter, hence the key
    // "|2023".
    const std::vector<Case> cases = {
        {"a negative previous value is divided by its absolute value", "Tp021701",
         R"({"sjtype":"1","sdate":"2023","edate":"2024","spdm":"SP-1","bhth":"true","compare":"true"})",
         kCodeYear("spdm"),
         {{"SP-1|2023", {{"spmc", "阿莫西林"}, {"1", "150"}, {"2", "-200"}, {"3", "100"}, {"5", "20"}}},
          {"SP-1|2024", {{"spmc", ""}, {"2", "50"}, {"5", "50"}}},
          {"|同比→", {{"1", ""}, {"2", "1.25"}, {"3", ""}, {"5", "1.5"}}}}},
        {"pure sales with returns: the flow lines by delivery month", "Tp080201",
         R"({"sjtype":"1","sdate":"2023","edate":"2024","spdm":"SP-1","bhth":"true","compare":"true"})",
         kCodeYear("spdm"),
         {{"SP-1|2023", {{"1", "150"}, {"2", "-140"}, {"3", "130"}, {"5", "20"}}},
          {"SP-1|2024", {{"2", "50"}}},
          {"|同比→", {{"2", "1.35714285714286"}, {"5", "1.5"}}}}},
        {"the lines without a salesman", "Tp021701", R"({"sjtype":"1","sdate":"2023","edate":"2023","zydm":"-1"})",
         kCodeYear("spdm"), {{"SP-2|2023", {{"3", "100"}, {"xh", "1"}}}}},
        {"sales by salesman: the lines without one last, answered -1", "Tp021702",
         R"({"sjtype":"2","sdate":"2023","edate":"2024"})", kCodeYear("zydm"),
         {{"ZY-1|2023", {{"zymc", "张三"}, {"xh", "1"}, {"1", "1190"}, {"2", "80"}}},
          {"ZY-1|2024", {{"1", "50"}, {"2", "100"}}},
          {"ZY-2|2023", {{"zymc", "李四"}, {"xh", "2"}, {"1", "100"}, {"2", "50"}}},
          {"ZY-2|2024", {{"2", "50"}, {"1", ""}}},
          {"-1|2023", {{"zymc", "其他销售员"}, {"xh", "3"}, {"1", "100"}}},
          {"-1|2024", {{"zymc", ""}, {"xh", ""}, {"1", ""}, {"pxxh", "6"}}}}},
        {"pure sales by salesman and month: the lines without one first, answered -1; one year with "
         "comparison has empty ratio rows",
         "Tp080202", R"({"sjtype":"1","sdate":"2023","edate":"2023","compare":"True"})", kCodeYear("zydm"),
         {{"-1|2023", {{"zymc", "其他销售员"}, {"xh", "1"}, {"3", "130"}}},
          {"|同比→", {{"3", ""}, {"pxxh", "2"}}},
          {"ZY-1|2023", {{"zymc", "张三"}, {"xh", "2"}, {"1", "150"}, {"2", "100"}, {"4", "50"}, {"5", "30"}}},
          {"|同比→", {{"2", ""}}},
          {"ZY-2|2023", {{"3", "100"}, {"5", "50"}}},
          {"|同比→", {{"5", ""}}}}},
        {"pure sales by salesman and quarter: the lines without one keep the empty code", "Tp080202",
         R"({"sjtype":"2","sdate":"2023","edate":"2023"})", kCodeYear("zydm"),
         {{"|2023", {{"zymc", "其他销售员"}, {"xh", "1"}, {"1", "130"}}},
          {"ZY-1|2023", {{"xh", "2"}, {"1", "250"}, {"2", "80"}}},
          {"ZY-2|2023", {{"xh", "3"}, {"1", "100"}, {"2", "50"}}}}},
        {"quantities", "Tp021701", R"({"sjtype":"2","sdate":"2024","edate":"2024","flag":"2"})",
         kCodeYear("spdm"), {{"SP-1|2024", {{"1", "5"}, {"2", "5"}}}, {"SP-3|2024", {{"2", "2"}}}}},
    };
    for (const Case& c : cases) expectRows(c);
}

// Refusals come in two kinds: code 2 for input that can't be read, and code 0 with a message for a
// readable range that yields nothing.
TEST_F(SamePeriodTest, RequestsTheComparisonsRefuse) {
    // The start is checked before the end, so a request with both wrong names only the start. A
    // reversed range is no format error. Missing years are filled only for entities that sold
    // something in the range, so 2030 to 2031 gives no rows at all, not empty ones.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "GetList", "no json", 2, "传入数据格式错误"},
        {"empty sjtype", "GetList", R"({"sjtype":"","sdate":"2023","edate":"2024"})", 2, "传入数据格式错误"},
        {"a month as start", "GetList", R"({"sjtype":"1","sdate":"2023-01","edate":"2024"})", 2, "开始日期格式错误"},
        {"letters as end", "GetList", R"({"sjtype":"1","sdate":"2023","edate":"x"})", 2, "结束日期格式错误"},
        {"both bad: the start is told", "GetList", R"({"sjtype":"1","sdate":"a","edate":"b"})", 2,
         "开始日期格式错误"},
        {"a year no date can carry", "GetList", R"({"sjtype":"1","sdate":"2023","edate":"10000"})", 2,
         "结束日期格式错误"},
        {"end before start", "GetList", R"({"sjtype":"2","sdate":"2024","edate":"2023"})", 0, "没有信息返回"},
        {"nothing sold", "GetList", R"({"sjtype":"2","sdate":"2030","edate":"2031"})", 0, "没有信息返回"},
    };
    for (const char* model : {"Tp0217", "Tp021702", "Tp0802", "Tp080201"})
        for (const auto& answer : answers) {
            const Json reply = expectAnswerOf(model, answer);
            // A refused request has no Records key at all, while an empty result still carries
            // one.
            EXPECT_EQ(reply.has("Records"), answer.code == 0) << model << ": " << answer.what;
        }

    // Empty bounds: the empty list for sales, bad input for pure sales.
    const std::string noEnd = R"({"sjtype":"1","sdate":"2023"})";
    // The same request gets different codes from the two modules, so these checks can't join the
    // shared list above.
    expectAnswerOf("Tp021701", {"no end", "GetList", noEnd, 0, "没有信息返回"});
    expectAnswerOf("Tp080202", {"no end", "GetList", noEnd, 2, "传入数据格式错误"});

    // A statement that fails answers the failure, with empty records (the
    // lines gone, and the monthly totals read instead of them too).
    ASSERT_TRUE(exec("DROP TABLE t03a02"));
    // The drops have to come last, since the answers above with code 0 need these tables. ASSERT
    // stops the test if a drop fails, because the replies below would then prove nothing.
    ASSERT_TRUE(exec("DROP TABLE sales_month_totals"));
    for (const char* model : {"Tp0217", "Tp021701", "Tp021702"}) {
        // The request is valid and its years have sales, so only the failed statement can turn the
        // answer into code 2.
        const Json reply = report(model, R"({"sjtype":"1","sdate":"2023","edate":"2024"})");
        EXPECT_EQ(reply.I("ReturnCode"), 2) << model;
        // Bad input answers code 2 as well; the message is what tells the two apart.
        EXPECT_EQ(reply.S("MSG"), "SQL语句执行失败！") << model;
        // Unlike a refused request, a failed statement does send Records, holding the text "{}".
        EXPECT_EQ(reply.S("Records"), "{}") << model;
    }
}

}  // namespace
