// The six trend analyses driven through the dispatch on the trend book:
// month, quarter and year pivots with their ranges, the ratio rows (empty
// neighbours, a previous 0, a negative previous value), the customer tree,
// the salesman without a code, the filters, pure sales (no distribution
// sales, no lines passed on to distributors, flow lines by delivery month,
// flow heads of type 401 only) and the requests they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/month_totals.h"
#include "modules/analyses/analyses_testing/trend_book.h"
#include "testkit/call_cost.h"

using namespace orvo;
using namespace orvo::trendtest;

namespace {

using TrendTest = TrendBook;

const std::vector<std::string> kName(const char* column) { return {column}; }

TEST_F(TrendTest, ProductPivotsByMonthQuarterAndYear) {
    const std::vector<Case> cases = {
        {"months across a year end: a neighbour without sales leaves the ratio empty both ways", "Tp021601",
         R"({"sjtype":"1","sdate":"2022-12","edate":"2023-02"})", kName("spmc"),
         {{"阿莫西林", {{"2022-12", "100"}, {"2023-01", "150"}, {"2023-02", ""}, {"xh", "1"}, {"id", "1"}}},
          {"环比→", {{"2022-12", ""}, {"2023-01", "0.5"}, {"2023-02", ""}, {"xh", ""}, {"id", "2"}}},
          {"布洛芬", {{"2022-12", ""}, {"2023-01", ""}, {"2023-02", "40"}, {"xh", "2"}, {"id", "3"}}},
          {"环比→", {{"2023-02", ""}, {"id", "4"}}},
          {"头孢", {{"2023-01", "1000"}, {"xh", "3"}, {"id", "5"}}},
          {"环比→", {{"2023-01", ""}, {"2023-02", ""}, {"id", "6"}}}}},
        {"returns counted: a negative previous value is divided by its absolute value", "Tp021601",
         R"({"sjtype":"1","sdate":"2022-12","edate":"2023-03","bhth":"TRUE"})", kName("spmc"),
         {{"阿莫西林", {{"2022-12", "100"}, {"2023-01", "150"}, {"2023-02", "-200"}, {"2023-03", "100"}}},
          {"环比→", {{"2023-01", "0.5"}, {"2023-02", "-2.33333333333333"}, {"2023-03", "1.5"}}},
          {"布洛芬", {{"2023-02", "40"}, {"2023-03", "100"}}},
          {"环比→", {{"2023-02", ""}, {"2023-03", "1.5"}}},
          {"头孢", {{"2023-01", "1000"}}},
          {"环比→", {}}}},
        {"a period whose sales cancel is 0, and a previous 0 gives 1", "Tp021601",
         R"({"sjtype":"1","sdate":"2023-04","edate":"2023-05","bhth":"true"})", kName("spmc"),
         {{"阿莫西林", {{"2023-04", ""}, {"2023-05", "20"}}},
          {"环比→", {{"2023-05", ""}}},
          {"布洛芬", {{"2023-05", "30"}}},
          {"环比→", {}},
          {"头孢", {{"2023-04", "0"}, {"2023-05", "30"}}},
          {"环比→", {{"2023-04", ""}, {"2023-05", "1"}}}}},
        {"quarters: a quarter 5 is the first; the range ends with March", "Tp021601",
         R"({"sjtype":"2","sdate":"2022~4","edate":"2023~5"})", kName("spmc"),
         {{"阿莫西林", {{"2022~4", "100"}, {"2023~1", "250"}}},
          {"环比→", {{"2023~1", "1.5"}}},
          {"布洛芬", {{"2022~4", ""}, {"2023~1", "140"}}},
          {"环比→", {{"2023~1", ""}}},
          {"头孢", {{"2023~1", "1000"}}},
          {"环比→", {}}}},
        {"years, quantities", "Tp021601", R"({"sjtype":"3","sdate":"2022","edate":"2024","flag":"2"})",
         kName("spmc"),
         {{"阿莫西林", {{"2022", "10"}, {"2023", "27"}, {"2024", "10"}}},
          {"环比→", {{"2023", "1.7"}, {"2024", "-0.62962962962963"}}},
          {"布洛芬", {{"2022", ""}, {"2023", "8"}, {"2024", ""}}},
          {"环比→", {}},
          {"头孢", {{"2023", "3"}, {"2024", "2"}}},
          {"环比→", {{"2024", "-0.333333333333333"}}}}},
    };
    for (const Case& c : cases) expectRows(c);

    // Only the periods asked for are columns.
    const Json quarters = list("Tp021601", R"({"sjtype":"2","sdate":"2022~4","edate":"2023~x"})");
    const Json first = records(quarters).at(0);
    EXPECT_TRUE(first.has("2023~1"));
    EXPECT_FALSE(first.has("2023~2"));
    EXPECT_FALSE(first.has("2022~3"));
    EXPECT_FALSE(first.has("spdm"));
}

TEST_F(TrendTest, CustomersAlongTheTree) {
    // KH-A is an inner customer with its own sales and two members: its own
    // row is listed under KH-G with the joined code, its members' summary
    // under its plain code; KH-G's summary holds KH-A's own and KH-B's.
    expectRows({"sales by customer", "Tp0216", R"({"sjtype":"1","sdate":"2023-01","edate":"2023-05"})",
                kName("khmc"),
                {{"华北客户", {{"2023-01", "150"}, {"2023-02", ""}, {"2023-03", "200"}, {"2023-05", ""},
                               {"bh", "001"}, {"parent", ""}, {"isLeaf", ""}, {"xh", "1"}, {"id", "1"}}},
                 {"环比→", {{"2023-03", ""}, {"bh", ""}, {"id", "2"}}},
                 {"北京医药", {{"2023-05", "50"}, {"bh", "001001"}, {"parent", ""}, {"xh", "2"}}},
                 {"环比→", {}},
                 {"华北客户-北京医药", {{"2023-03", "100"}, {"bh", "001001"}, {"parent", "001"}, {"isLeaf", "false"}}},
                 {"环比→", {}},
                 {"北京医药-重庆药房", {{"2023-05", "20"}, {"parent", "001001"}, {"isLeaf", "true"}}},
                 {"环比→", {}},
                 {"北京医药-成都药房", {{"2023-05", "30"}}},
                 {"环比→", {}},
                 {"华北客户-天津医药", {{"2023-01", "150"}, {"2023-03", "100"}}},
                 {"环比→", {{"2023-03", ""}}},
                 {"上海医药", {{"2023-01", "1000"}, {"2023-02", "40"}, {"2023-03", ""}, {"2023-04", "50"},
                               {"2023-05", "30"}, {"bh", "002"}, {"xh", "7"}, {"id", "13"}}},
                 {"环比→", {{"2023-02", "-0.96"}, {"2023-04", ""}, {"2023-05", "-0.4"}, {"id", "14"}}}}});

    // A category covers its subtree; the pure-sales trend takes months when
    // sjtype is empty. A parent fed by one row has no summary row.
    expectRows({"pure sales of the category KH-A", "Tp0801",
                R"({"sjtype":"","sdate":"2023-03","edate":"2023-05","khdm":"_KH-A"})", kName("khmc"),
                {{"北京医药", {{"2023-03", ""}, {"2023-05", "50"}}},
                 {"环比→", {}},
                 {"华北客户-北京医药", {{"2023-03", "100"}}},
                 {"环比→", {}},
                 {"北京医药-重庆药房", {{"2023-05", "20"}}},
                 {"环比→", {}},
                 {"北京医药-成都药房", {{"2023-05", "30"}}},
                 {"环比→", {}}}});
}

TEST_F(TrendTest, SalesmenAndPureSales) {
    const std::vector<Case> cases = {
        {"sales by salesman: the lines without one come last as 其他销售员", "Tp021602",
         R"({"sjtype":"1","sdate":"2023-01","edate":"2023-03"})", kName("zymc"),
         {{"张三", {{"2023-01", "1150"}, {"2023-02", "40"}, {"2023-03", ""}, {"xh", "1"}}},
          {"环比→", {{"2023-02", "-0.965217391304348"}}},
          {"李四", {{"2023-03", "100"}}},
          {"环比→", {}},
          {"其他销售员", {{"2023-03", "100"}, {"xh", "3"}, {"id", "5"}}},
          {"环比→", {}}}},
        {"pure sales by salesman: flow lines by their delivery month, the distribution sale left out",
         "Tp080102", R"({"sjtype":"1","sdate":"2023-01","edate":"2023-03"})", kName("zymc"),
         {{"张三", {{"2023-01", "150"}, {"2023-02", "100"}, {"2023-03", ""}}},
          {"环比→", {{"2023-02", "-0.333333333333333"}}},
          {"李四", {{"2023-03", "100"}}},
          {"环比→", {}},
          {"其他销售员", {{"2023-03", "130"}}},
          {"环比→", {}}}},
        {"pure sales of the lines without a salesman", "Tp080102",
         R"({"sjtype":"1","sdate":"2023-01","edate":"2023-03","zydm":"-1"})", kName("zymc"),
         {{"其他销售员", {{"2023-03", "130"}}}, {"环比→", {}}}},
        {"pure sales by product: no distribution sale, no line passed on, no flow head of another type",
         "Tp080101", R"({"sdate":"2023-01","edate":"2023-03"})", kName("spmc"),
         {{"阿莫西林", {{"2023-01", "150"}, {"2023-02", "60"}, {"2023-03", "130"}}},
          {"环比→", {{"2023-02", "-0.6"}, {"2023-03", "1.16666666666667"}}},
          {"布洛芬", {{"2023-01", ""}, {"2023-02", "40"}, {"2023-03", "100"}}},
          {"环比→", {{"2023-03", "1.5"}}}}},
        {"pure sales with returns", "Tp080101", R"({"sdate":"2023-02","edate":"2023-03","bhth":"true"})",
         kName("spmc"),
         {{"阿莫西林", {{"2023-02", "-140"}, {"2023-03", "130"}}},
          {"环比→", {{"2023-03", "1.92857142857143"}}},
          {"布洛芬", {{"2023-02", "40"}}},
          {"环比→", {}}}},
        {"one product of one salesman", "Tp021601",
         R"({"sjtype":"1","sdate":"2023-01","edate":"2023-03","spdm":"SP-1","zydm":"ZY-2"})", kName("spmc"),
         {{"阿莫西林", {{"2023-01", ""}, {"2023-03", "100"}}}, {"环比→", {}}}},
    };
    for (const Case& c : cases) expectRows(c);
}

// A period's last month is read from its stored totals when they are up
// to date (the statistics: also when the period ends inside it and none of
// its rows lies after the end), and from its days or lines while they wait
// for their rebuild: both give the same reply. A spoiled stored month shows
// which one a read took.
TEST_F(TrendTest, ALastMonthStoredOrWaitingForItsRebuildReadsTheSame) {
    const auto allCurrent = [&] {
        ASSERT_TRUE(RefreshMonthTotals(*ORVO_BaseDB));
        ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Sales));
    };
    const auto waiting = [&](const std::string& month) {
        ASSERT_TRUE(exec("INSERT INTO analysis_totals_stale (family, months) VALUES ('sales', ?)", {month}));
    };
    const auto statistic = [](const std::string& sdate, const std::string& edate, const std::string& more = "") {
        return R"({"sdate":")" + sdate + R"(","edate":")" + edate + "\"" + more + "}";
    };
    struct Read {
        const char* model;
        std::string request, lastMonth;
    };
    std::vector<Read> reads;
    for (const char* model : {"Tp0211", "Tp021101", "Tp021102", "Tp0214", "Tp021401", "Tp021402"}) {
        // March: sales after the 12th, none after the 16th but a flow line
        // of the 20th; May: a sale after the 15th, none after the 25th;
        // April: a return after the 11th.
        reads.push_back({model, statistic("2023-01-06", "2023-03-12"), "2023-03"});
        reads.push_back({model, statistic("2023-01-06", "2023-03-16", R"(,"bhth":"true")"), "2023-03"});
        reads.push_back({model, statistic("2023-04-11", "2023-05-15"), "2023-05"});
        reads.push_back({model, statistic("2023-05-06", "2023-05-25"), "2023-05"});
        reads.push_back({model, statistic("2023-02-01", "2023-04-11", R"(,"sfth":"false")"), "2023-04"});
    }
    for (const char* model : {"Tp0216", "Tp021601", "Tp021602", "Tp0801", "Tp080101", "Tp080102"}) {
        reads.push_back({model, R"({"sjtype":"1","sdate":"2023-01","edate":"2023-03"})", "2023-03"});
        reads.push_back({model, R"({"sjtype":"2","sdate":"2022~4","edate":"2023~2","bhth":"true"})", "2023-06"});
    }
    reads.push_back({"Tp0217", R"({"sjtype":"1","sdate":"2023","edate":"2023"})", "2023-12"});
    for (const Read& r : reads) {
        SCOPED_TRACE(std::string(r.model) + " " + r.request);
        allCurrent();
        const std::string stored = list(r.model, r.request).dump();
        EXPECT_NE(stored.find(R"("Records":[{)"), std::string::npos) << stored;
        waiting(r.lastMonth);
        EXPECT_EQ(list(r.model, r.request).dump(), stored);
    }

    // March stored but spoiled: a statistic ending after its last sale and
    // a trend read it while it is up to date, and not while it waits.
    for (const auto& [model, request] : {std::pair{"Tp0211", statistic("2023-01-06", "2023-03-16")},
                                         std::pair{"Tp0216", std::string(R"({"sjtype":"1","sdate":"2023-01","edate":"2023-03"})")}}) {
        SCOPED_TRACE(model);
        allCurrent();
        const std::string right = list(model, request).dump();
        ASSERT_TRUE(exec("UPDATE sales_month_totals SET je = je + 1000 WHERE months = '2023-03'"));
        EXPECT_NE(list(model, request).dump(), right);
        waiting("2023-03");
        EXPECT_EQ(list(model, request).dump(), right);
    }
}

TEST_F(TrendTest, RequestsTheTrendsRefuse) {
    const std::string months = R"("sjtype":"1","sdate":"2023-01","edate":"2023-03")";
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "GetList", "no json", 2, "传入数据格式错误"},
        {"empty sjtype", "GetList", R"({"sjtype":"","sdate":"2023-01","edate":"2023-03"})", 2, "传入数据格式错误"},
        {"no start", "GetList", R"({"sjtype":"1","sdate":"","edate":"2023-03"})", 0, "没有信息返回"},
        {"month 13", "GetList", R"({"sjtype":"1","sdate":"2023-13","edate":"2023-03"})", 2, "开始日期格式错误"},
        {"month 0 at the end", "GetList", R"({"sjtype":"1","sdate":"2023-01","edate":"2023-00"})", 2,
         "结束日期格式错误"},
        {"a year as a month", "GetList", R"({"sjtype":"1","sdate":"2023-01","edate":"2023"})", 2, "结束日期格式错误"},
        {"a month sent to the years", "GetList", R"({"sjtype":"3","sdate":"2023-01","edate":"2023"})", 2,
         "开始日期格式错误"},
        {"a year no date can carry", "GetList", R"({"sjtype":"3","sdate":"0","edate":"2023"})", 2,
         "开始日期格式错误"},
        {"a quarter without its year", "GetList", R"({"sjtype":"2","sdate":"~1","edate":"2023~2"})", 2,
         "开始日期格式错误"},
        {"start after end", "GetList", R"({"sjtype":"1","sdate":"2023-03","edate":"2023-01"})", 0, "没有信息返回"},
        {"nothing sold", "GetList", R"({"sjtype":"3","sdate":"2030","edate":"2031"})", 0, "没有信息返回"},
    };
    for (const char* model : {"Tp0216", "Tp021602"}) {
        for (const auto& answer : answers) {
            const Json reply = expectAnswerOf(model, answer);
            EXPECT_EQ(reply.has("Records"), answer.code == 0) << model << ": " << answer.what;
        }
    }

    // The pure-sales trends: an empty sjtype means months (except by
    // salesman), empty bounds answer the empty list (by salesman: bad input).
    const std::vector<std::pair<std::string, testkit::Answer>> pure = {
        {"Tp0801", {"empty sjtype", "GetList", R"({"sdate":"2023-01","edate":"2023-03"})", 0, "取得成功！"}},
        {"Tp080101", {"no bounds", "GetList", R"({"sjtype":"1"})", 0, "没有信息返回"}},
        {"Tp080102", {"empty sjtype", "GetList", R"({"sdate":"2023-01","edate":"2023-03"})", 2, "传入数据格式错误"}},
        {"Tp080102", {"no end", "GetList", R"({"sjtype":"1","sdate":"2023-01"})", 2, "传入数据格式错误"}},
    };
    for (const auto& [model, answer] : pure) expectAnswerOf(model, answer);

    // A statement that fails answers the failure, with empty records (the
    // rows gone, and the monthly totals read instead of them too).
    ASSERT_TRUE(exec("DROP VIEW pure_sales_rows"));
    ASSERT_TRUE(exec("DROP TABLE pure_month_totals"));
    for (const char* model : {"Tp0801", "Tp080101", "Tp080102"}) {
        const Json reply = report(model, "{" + months + "}");
        EXPECT_EQ(reply.I("ReturnCode"), 2) << model;
        EXPECT_EQ(reply.S("MSG"), "SQL语句执行失败！") << model;
        EXPECT_EQ(reply.S("Records"), "{}") << model;
    }
}

// A range of periods a page can name but not show (every month a date can
// carry) is refused at once, by trends and comparisons alike, before any
// period is listed; a hundred years is the longest range answered.
TEST_F(TrendTest, RangesBeyondAHundredYearsAreRefusedAtOnce) {
    const std::vector<std::string> trends = {"Tp0216", "Tp021601", "Tp021602", "Tp0801", "Tp080101", "Tp080102"};
    const std::vector<std::string> comparisons = {"Tp0217", "Tp021701", "Tp021702", "Tp0802", "Tp080201", "Tp080202"};
    struct Range {
        const char* what;
        const std::vector<std::string>* models;
        std::string request;
        bool answered;
    };
    const std::vector<Range> ranges = {
        {"every month", &trends, R"({"sjtype":"1","sdate":"0001-01","edate":"9999-12"})", false},
        {"every quarter", &trends, R"({"sjtype":"2","sdate":"0001~1","edate":"9999~4"})", false},
        {"every year", &trends, R"({"sjtype":"3","sdate":"1","edate":"9999"})", false},
        {"a hundred years and a month", &trends, R"({"sjtype":"1","sdate":"1924-12","edate":"2024-12"})", false},
        {"a hundred years of months", &trends, R"({"sjtype":"1","sdate":"1925-01","edate":"2024-12"})", true},
        {"a hundred years of quarters", &trends, R"({"sjtype":"2","sdate":"1925~1","edate":"2024~4"})", true},
        {"a hundred and one years", &trends, R"({"sjtype":"3","sdate":"1924","edate":"2024"})", false},
        {"every year by month", &comparisons, R"({"sjtype":"1","sdate":"1","edate":"9999"})", false},
        {"every year by quarter", &comparisons, R"({"sjtype":"2","sdate":"1","edate":"9999"})", false},
        {"a hundred and one years", &comparisons, R"({"sjtype":"1","sdate":"1924","edate":"2024"})", false},
        {"a hundred years", &comparisons, R"({"sjtype":"1","sdate":"1925","edate":"2024"})", true},
    };
    for (const Range& range : ranges) {
        for (const std::string& model : *range.models) {
            SCOPED_TRACE(model + ": " + range.what);
            Json reply;
            const testkit::CallCost cost = testkit::CostOf([&] { reply = report(model, range.request); });
            if (range.answered) {
                EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
                EXPECT_FALSE(records(reply).empty());
                continue;
            }
            EXPECT_EQ(reply.I("ReturnCode"), 2);
            EXPECT_EQ(reply.S("MSG"), "查询期间超出范围，最多100年");
            EXPECT_LT(cost.seconds, 1.0);
            EXPECT_LT(cost.peakMegabytes, 20.0);
        }
    }
}

TEST_F(TrendTest, TheTwelveModulesAnswerTheirOtherActionsWithTheEmptyText) {
    // A bare year is no month bound for a trend, and a range without sales
    // for a comparison: each GetList reaches its own builder.
    const std::string trend = "开始日期格式错误", comparison = "没有信息返回";
    const std::vector<std::pair<const char*, std::string>> models = {
        {"Tp0216", trend},      {"Tp021601", trend},      {"Tp021602", trend},      {"Tp0801", trend},
        {"Tp080101", trend},    {"Tp080102", trend},      {"Tp0217", comparison},   {"Tp021701", comparison},
        {"Tp021702", comparison}, {"Tp0802", comparison}, {"Tp080201", comparison}, {"Tp080202", comparison}};
    for (const auto& [model, answer] : models) {
        for (const char* action : {"Add", "Delete", "Edit", "GetSingle", "GetTreeList", "MakeBH", "CheckBH"})
            for (const char* param : {"", "{not json", R"({"sjtype":"1","sdate":"2023-01","edate":"2023-03"})"}) {
                SCOPED_TRACE(std::string(model) + "." + action + "(" + param + ")");
                EXPECT_EQ(callText(model, action, param), "");
            }
        EXPECT_EQ(report(model, R"({"sjtype":"1","sdate":"2030","edate":"2030"})").S("MSG"), answer) << model;
    }
}

}  // namespace
