// The profit-and-loss statement and its chart series on the report book.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "testkit/call_cost.h"
#include "testkit/report_book.h"

using namespace orvo;

namespace {

class Statement : public testkit::ReportBook {
protected:
    Statement() : ReportBook("Tp0513", {"Plug_p0513"}) {}

    // The rows of both trees by id: field -> value.
    std::map<std::string, std::map<std::string, std::string>> tree(const std::string& request) {
        const Json reply = list(request);
        std::map<std::string, std::map<std::string, std::string>> out;
        for (const char* key : {"Records1", "Records2"})
            if (const Json* rows = reply.find(key); rows && rows->isArray())
                for (std::size_t i = 0; i < rows->size(); ++i)
                    for (const auto& m : rows->at(i).members()) out[rows->at(i).S("id")][m.first] = m.second.asText();
        return out;
    }

    std::string series(const std::string& request, int code = 0) {
        const Json reply = call("GetSingle", request);
        EXPECT_EQ(reply.I("ReturnCode"), code) << reply.S("MSG");
        return reply.S("Records");
    }
};

// Each line of the amount table against hand figures, for each year.
TEST_F(Statement, AmountsPerAccountAgainstHandFigures) {
    const auto y2023 = tree(R"({"sdate":"2023-01-01","edate":"2023-12-31"})");
    const auto y2024 = tree(R"({"sdate":"2024-01-01","edate":"2024-12-31"})");
    const auto all = tree(R"({"sdate":"0","edate":"2024-01-01"})");
    struct Case {
        const char* id;
        std::string in2023, in2024, allDates;
    };
    const std::vector<Case> cases = {
        {"4001", "127", "22", "149"},           // sales, returns, adjustments both ways
        {"4002", "10", "9", "19"},              // the rebate sub-accounts' total
        {"4002001", "10", "", "10"},            // goods rebate for a target
        {"4002003", "", "", ""},                // no rebate maps to it: empty
        {"4002004", "", "9", "9"},              // other cash rebate
        {"4003", "0", "20", "20"},              // other income on the account itself
        {"4004", "0", "30", "30"},              // other income
        {"3001", "80", "19", "99"},             // cost at the month's unit cost, return back
        {"3002001", "8", "0", "8"},             // rebate fee and voucher line
        {"3002002", "1.5", "0", "1.5"},         // purchase, payment and receipt discounts
        {"3002003", "8", "-8", "0"},            // loss, overflow
        {"3002004", "0", "8", "8"},             // gift
        {"3002005", "0", "305", "305"},         // salary month, commission, adjustment
        {"3002", "17.5", "305", "322.5"},       // its children
        {"3003001", "0", "12", "12"},           // accrual
        {"3003", "0", "12", "12"},
        {"3004", "0.78", "-6.12", "-5.34"},     // output and input tax, deducted invoice
        {"3005001", "100", "20", "120"},        // voucher lines, allocated or not
        {"3005", "70", "20", "90"},             // its sub-account plus its own -30
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(y2023.at(c.id).at("money"), c.in2023);
        EXPECT_EQ(y2024.at(c.id).at("money"), c.in2024);
        EXPECT_EQ(all.at(c.id).at("money"), c.allDates);
    }
}

// Without a complete period nothing counts; an end before the start counts
// nothing; a date that does not read is refused.
TEST_F(Statement, PeriodRule) {
    for (const char* request : {R"({"edate":"2024-12-31"})", R"({"sdate":"2024-01-01","edate":""})",
                                R"({"sdate":"2024-12-31","edate":"2024-01-01"})"}) {
        SCOPED_TRACE(request);
        const auto rows = tree(request);
        EXPECT_EQ(rows.size(), 20u);
        for (const auto& [id, row] : rows)
            EXPECT_EQ(row.at("money"), id.rfind("4002", 0) == 0 && id.size() == 7 ? "" : "0") << id;
    }
    for (const char* request : {R"({"sdate":"2024-13-01","edate":"2024-12-31"})", R"({"sdate":"x","edate":"0"})",
                                "[1]"}) {
        const Json reply = call("GetList", request);
        EXPECT_EQ(reply.I("ReturnCode"), 2) << request;
        EXPECT_EQ(reply.S("MSG"), "传入数据格式错误");
        EXPECT_EQ(reply.S("Records1"), "{}");
    }
}

TEST_F(Statement, TreeShapeAndOrder) {
    const Json reply = list(R"({"sdate":"2023-01-01","edate":"2023-12-31"})");
    auto ids = [&](const char* key) {
        std::vector<std::string> out;
        const Json& rows = *reply.find(key);
        for (std::size_t i = 0; i < rows.size(); ++i) out.push_back(rows.at(i).S("id"));
        return out;
    };
    EXPECT_EQ(ids("Records1"),
              (std::vector<std::string>{"4001", "4002", "4002001", "4002002", "4002003", "4002004", "4003", "4004"}));
    EXPECT_EQ(ids("Records2"),
              (std::vector<std::string>{"3001", "3002", "3002001", "3002002", "3002003", "3002004", "3002005", "3003",
                                        "3003001", "3004", "3005", "3005001"}));
    const auto rows = tree(R"({"sdate":"2023-01-01","edate":"2023-12-31"})");
    struct Shape {
        const char *id, *parent, *isleaf, *level;
    };
    for (const auto& s : std::vector<Shape>{{"4001", "0", "true", "0"},
                                            {"4002", "0", "false", "0"},
                                            {"4002003", "4002", "true", "1"},
                                            {"4003", "0", "true", "0"},
                                            {"3002", "0", "false", "0"},
                                            {"3003001", "3003", "true", "1"},
                                            {"3004", "0", "true", "0"},
                                            {"3005", "0", "false", "0"},
                                            {"3005001", "3005", "true", "1"}}) {
        EXPECT_EQ(rows.at(s.id).at("parent"), s.parent) << s.id;
        EXPECT_EQ(rows.at(s.id).at("isleaf"), s.isleaf) << s.id;
        EXPECT_EQ(rows.at(s.id).at("level"), s.level) << s.id;
    }
    // 13 characters of the legacy code page's two bytes: cut to 10.
    EXPECT_EQ(rows.at("3005").at("txt"), "办公费用及其他杂项管");
    EXPECT_EQ(rows.at("4004").at("txt"), "利息'收入");
}

// A child of 3003 counts accruals booked below it as well.
TEST_F(Statement, AccrualChildCountsItsSubtree) {
    account("KM-YT9", "3003001001", "3003001", 3, "预提细目");
    ASSERT_TRUE(exec("UPDATE t05a12 SET kmdm = 'KM-YT9'"));
    EXPECT_EQ(tree(R"({"sdate":"0","edate":"0"})").at("3003001").at("money"), "12");
}

TEST_F(Statement, FailingStatementIsNoSuccess) {
    ASSERT_TRUE(exec("DROP VIEW ProfitLossIncome0513"));
    ASSERT_TRUE(exec("DROP VIEW ProfitLossOutgo0513"));
    ASSERT_TRUE(exec("DROP VIEW pl_rows"));
    const Json reply = call("GetList", R"({"sdate":"0","edate":"0"})");
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(reply.S("Records2"), "{}");
}

TEST_F(Statement, ChartSeries) {
    struct Case {
        const char* what;
        std::string request, expected;
    };
    const std::vector<Case> cases = {
        {"November to February, the whole book", R"({"flag":"1","sdate":"2023-11","edate":"2024-02"})",
         "[{name:'收入',data:[0,0,50,-24]},{name:'支出',data:[0,0,47,-19.12]},{name:'净利润',data:[0,0,3,-4.88]}]"},
        {"one month", R"({"flag":"1","sdate":"2023-07","edate":"2023-07","id":"4002"})",
         "[{name:'返利收入',data:[10]}]"},
        {"an expense subtree", R"({"flag":"1","sdate":"2023-09","edate":"2023-10","id":"3005"})",
         "[{name:'办公费用及其他杂项管理支出',data:[70,0]}]"},
        {"a quote in the name", R"({"flag":"1","sdate":"2024-07","edate":"2024-07","id":"4004"})",
         R"([{name:'利息\'收入',data:[30]}])"},
        {"start after end", R"({"flag":"1","sdate":"2024-03","edate":"2024-02"})", "[]"},
        {"no end", R"({"flag":"1","sdate":"2024-03"})", "[]"},
        {"an account outside 3 and 4", R"({"flag":"1","sdate":"2024-01","edate":"2024-02","id":"1001"})", ""},
        {"years, one account", R"({"flag":"2","syear":"2023","eyear":"2024","smonth":"03","emonth":"04","id":"4001"})",
         "[{name:'2023年',data:[120,0]},{name:'2024年',data:[-4,0]}]"},
        {"years, the whole book", R"({"flag":"2","syear":"2024","eyear":"2024","smonth":"01","emonth":"02"})",
         "[{name:'2024年',data:[3,-4.88]}]"},
        {"years, end month first", R"({"flag":"2","syear":"2024","eyear":"2024","smonth":"05","emonth":"04"})",
         "[{name:'2024年',data:[]}]"},
        {"years, outside 3 and 4", R"({"flag":"2","syear":"2024","eyear":"2024","smonth":"01","emonth":"01","id":"5"})",
         "[{name:'2024年',data:[0]}]"},
        {"years reversed", R"({"flag":"2","syear":"2024","eyear":"2023","smonth":"01","emonth":"01"})", "[]"},
        {"no flag", R"({"sdate":"2024-01","edate":"2024-02"})", "{}"},
        {"flag 3", R"({"flag":"3"})", "{}"},
    };
    for (const auto& c : cases) EXPECT_EQ(series(c.request), c.expected) << c.what;

    for (const char* request : {R"({"flag":"1","edate":"2024-02"})", R"({"flag":"1","sdate":"2024-1","edate":"2024-2"})",
                                R"({"flag":"2"})", "7"})
        EXPECT_EQ(series(request, 2), "{}") << request;
}

// A chart of more periods than a hundred years hold is refused at once,
// without building its series; a hundred years of months is answered.
TEST_F(Statement, ChartRangesBeyondAHundredYearsAreRefusedAtOnce) {
    const std::vector<std::string> refused = {
        R"({"flag":"1","sdate":"0001-01","edate":"9999-12"})",
        R"({"flag":"1","sdate":"1924-12","edate":"2024-12"})",
        R"({"flag":"2","syear":"2025","eyear":"2026","smonth":"01","emonth":"99999999"})",
        R"({"flag":"2","syear":"1","eyear":"9999","smonth":"01","emonth":"12"})",
        R"({"flag":"2","syear":"-9223372036854775807","eyear":"9223372036854775807","smonth":"01","emonth":"01"})",
        R"({"flag":"2","syear":"2024","eyear":"2024","smonth":"-9223372036854775807","emonth":"9223372036854775807"})",
    };
    for (const std::string& request : refused) {
        SCOPED_TRACE(request);
        Json reply;
        const testkit::CallCost cost = testkit::CostOf([&] { reply = call("GetSingle", request); });
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        EXPECT_EQ(reply.S("MSG"), "查询期间超出范围，最多100年");
        EXPECT_EQ(reply.S("Records"), "{}");
        EXPECT_LT(cost.seconds, 1.0);
        EXPECT_LT(cost.peakMegabytes, 20.0);
    }
    const std::string months = series(R"({"flag":"1","sdate":"1925-01","edate":"2024-12","id":"4002"})");
    // 1,200 values: a comma after the name and between each two values.
    EXPECT_EQ(std::count(months.begin(), months.end(), ','), 1200) << months.substr(0, 100);
    const std::string years = series(R"({"flag":"2","syear":"1925","eyear":"2024","smonth":"01","emonth":"12"})");
    EXPECT_EQ(std::count(years.begin(), years.end(), '{'), 100);
}

// Amounts whose account the chart no longer holds leave the income and
// outgo series but stay in net profit.
TEST_F(Statement, NetKeepsAmountsOffTheChart) {
    ASSERT_TRUE(exec("DELETE FROM t01a08 WHERE bh = '3004'"));
    EXPECT_EQ(series(R"({"flag":"1","sdate":"2024-02","edate":"2024-02"})"),
              "[{name:'收入',data:[-24]},{name:'支出',data:[-16]},{name:'净利润',data:[-4.88]}]");
}

// A line break or quote in a name cannot end the script literal.
TEST_F(Statement, SeriesNameIsEscaped) {
    ASSERT_TRUE(exec("UPDATE t01a08 SET a3 = ? WHERE bh = '4004'", {"a'\n</script>\\b"}));
    EXPECT_EQ(series(R"({"flag":"1","sdate":"2024-07","edate":"2024-07","id":"4004"})"),
              R"([{name:'a\'\n\x3C/script>\\b',data:[30]}])");
}

}  // namespace
