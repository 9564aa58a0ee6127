// The accrual statistics (by account, by handler) and the accrual movement
// list driven through the dispatch on the funds book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/reports/reports_testing/funds_book.h"

using namespace orvo;
using namespace orvo::fundstest;

namespace {

class AccrualReports : public FundsBook {
protected:
    AccrualReports() : FundsBook("Tp0511") {}

    // The rows of a tree reply as "xh parent level mc qcje ytje zfje syje".
    static std::vector<std::string> tree(const Json& reply) {
        std::vector<std::string> out;
        for (const Json& r : records(reply))
            out.push_back(r.S("xh") + " " + r.S("parent") + " " + r.S("level") + " " + r.S("mc") + " " + r.S("qcje") +
                          " " + r.S("ytje") + " " + r.S("zfje") + " " + r.S("syje"));
        return out;
    }
};

TEST_F(AccrualReports, TreesByAccountAndByHandlerWithTheRuleRunBeforeReading) {
    // R1's January accrual (100) and February accrual (20) are due by the
    // clock and show without a separate run.
    const std::string quarter = R"("sdate":"2024-02-01","edate":"2024-03-31")";
    struct Case {
        std::string model, request;
        std::vector<std::string> rows;
    };
    for (const Case& c : std::vector<Case>{
             {"Tp0511",
              "{" + quarter + "}",
              {"1  0 促销费 40 70 0 110", "2 1 1 阿莫西林 40 70 0 110", "3  0 运费 100 20 60 60",
               "4 3 1 甲客户-阿莫西林 100 20 60 60"}},
             // everything: the opening items open it; R1 has none, so its
             // opening stays empty by account
             {"Tp0511",
              R"({"sdate":"0","edate":"0"})",
              {"1  0 促销费 40 50 0 90", "2 1 1 阿莫西林 40 50 0 90", "3  0 运费 0 140 60 80",
               "4 3 1 甲客户-阿莫西林  140 60 80"}},
             {"Tp0511",
              "{" + quarter + R"(,"kmdm":"KM-A"})",
              {"1  0 运费 100 20 60 60", "2 1 1 甲客户-阿莫西林 100 20 60 60"}},
             // by handler an absent amount is 0; handlers ascend, accounts
             // descend below them
             {"Tp051101",
              R"({"sdate":"2024-05-01","edate":"2024-06-30"})",
              {"1  0 张三 80 0 0 80", "2 1 1 运费 80 0 0 80", "3 2 2 甲客户-阿莫西林 80 0 0 80",
               "4  0 李四 90 0 0 90", "5 4 1 促销费 90 0 0 90", "6 5 2 阿莫西林 90 0 0 90"}},
             {"Tp051101",
              "{" + quarter + R"(,"jsrdm":"JSR-B"})",
              {"1  0 李四 40 70 0 110", "2 1 1 促销费 40 70 0 110", "3 2 2 阿莫西林 40 70 0 110"}},
         }) {
        SCOPED_TRACE(c.model + " " + c.request);
        const Json reply = call(c.model, "GetList", c.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！");
        EXPECT_EQ(tree(reply), c.rows);
    }
}

TEST_F(AccrualReports, StatisticsFollowEveryWriteAfterAnEarlierReading) {
    // Each step writes after the previous reading; the sums read are kept
    // per day, so each write must reach the next reading.
    const std::string quarter = R"({"sdate":"2024-02-01","edate":"2024-03-31","kmdm":"KM-A"})";
    struct Step {
        std::string sql;
        std::vector<std::string> rows;
    };
    for (const Step& s : std::vector<Step>{
             {"", {"1  0 运费 100 20 60 60", "2 1 1 甲客户-阿莫西林 100 20 60 60"}},
             {"INSERT INTO t05a14 (djbh, djtypebh, djdate, kmdm, zydm, a1) VALUES ('YTZF-2', '1002', '2024-03-25', "
              "'" + std::string(kCash) + "', 'JSR-A', 15)",
              {}},
             {"INSERT INTO t05a15 (mxguid, djbh, gzguid, a1) VALUES ('YTZF-2-1', 'YTZF-2', 'R1', 15)",
              {"1  0 运费 100 20 75 45", "2 1 1 甲客户-阿莫西林 100 20 75 45"}},
             // moved before the period: it lowers the opening instead
             {"UPDATE t05a14 SET djdate = '2024-01-25' WHERE djbh = 'YTZF-2'",
              {"1  0 运费 85 20 60 45", "2 1 1 甲客户-阿莫西林 85 20 60 45"}},
             {"DELETE FROM t05a15 WHERE mxguid = 'YTZF-2-1'",
              {"1  0 运费 100 20 60 60", "2 1 1 甲客户-阿莫西林 100 20 60 60"}},
         }) {
        SCOPED_TRACE(s.sql);
        if (!s.sql.empty()) {
            ASSERT_TRUE(exec(s.sql));
        }
        if (s.rows.empty()) continue;
        const Json reply = call("Tp0511", "GetList", quarter);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(tree(reply), s.rows);
    }
}

TEST_F(AccrualReports, PeriodFormsAndFailures) {
    // An object with an opening only is not listed, nor one whose rows all
    // lie after the end.
    addRule("t05a10", "R3", "KM-B", "JSR-C", "KH-2");
    ASSERT_TRUE(insert("t05a16", {{"gzguid", "R3"}, {"a1", 15.0}}));
    struct Case {
        std::string request;
        int code;
        std::string msg;
        std::size_t rows;
    };
    for (const std::string model : {"Tp0511", "Tp051101"}) {
        for (const Case& c : std::vector<Case>{
                 {R"({"sdate":"0","edate":"0"})", 0, "取得成功！", 4},
                 {R"({"sdate":"2023-01-01","edate":"2023-12-31"})", 0, "没有信息返回", 0},
                 {R"({"sdate":"2024-03-01","edate":"2024-01-01"})", 0, "没有信息返回", 0},
                 {R"({"sdate":"2024-01-01"})", 0, "没有信息返回", 0},
                 {R"({"sdate":"0","edate":"2024-01-01"})", 2, "'0' is not a valid date", 0},
                 {"not json", 2, "传入数据格式错误", 0},
             }) {
            SCOPED_TRACE(model + " " + c.request);
            const Json reply = call(model, "GetList", c.request);
            EXPECT_EQ(reply.I("ReturnCode"), c.code);
            EXPECT_EQ(reply.S("MSG"), c.msg);
            if (c.rows == 0)
                EXPECT_EQ(reply.S("Records"), "{}");
            else
                EXPECT_EQ(records(reply).size(), c.rows + (model == "Tp051101" ? 2 : 0));
        }
    }
}

TEST_F(AccrualReports, MovementListRunsItsBalanceAcrossPages) {
    const std::string year = R"("sdate":"2024-01-01","edate":"2024-12-31")";
    const Json all = call("Tp051102", "GetList", "{" + year + R"(,"page":1,"Rows":100})");
    ASSERT_EQ(all.I("ReturnCode"), 0) << all.dump();
    const std::vector<Json> lines = records(all);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(all.I("total"), static_cast<std::int64_t>(lines.size()));
    EXPECT_TRUE(hasMembers(lines[0], {{"djdate", ""}, {"djname", "期初"}, {"ytje", "0"}, {"syje", "40"}, {"id", "0"}}));
    // accrued 100 + 20 + 70, the transfer -20 and +20; paid 60
    EXPECT_EQ(all.D("ytje"), 190);
    EXPECT_EQ(all.D("zfje"), 60);
    EXPECT_EQ(lines.back().S("syje"), "170");
    // every line's balance is the one before it plus its own movement, in
    // date and type order
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NEAR(std::stod(lines[i].S("syje")),
                    std::stod(lines[i - 1].S("syje")) + std::stod(lines[i].S("ytje")) - std::stod(lines[i].S("zfje")),
                    1e-9);
        EXPECT_LE(lines[i - 1].S("djdate") + lines[i - 1].S("djtypebh"), lines[i].S("djdate") + lines[i].S("djtypebh"));
    }
    const auto payment = std::find_if(lines.begin(), lines.end(), [](const Json& l) { return l.S("djbh") == "YTZF-1"; });
    ASSERT_NE(payment, lines.end());
    EXPECT_TRUE(hasMembers(*payment, {{"djdate", "2024-03-20"}, {"djname", "预提支付单"}, {"kmmc", "运费"},
                                      {"ytdx", "甲客户-阿莫西林"}, {"jsrdm", ""}, {"jsrmc", "张三"}, {"zfje", "60"}}));

    // page 2 of 3 lines starts at id 3 with the balance of lines 0 to 3
    const Json second = call("Tp051102", "GetList", "{" + year + R"(,"page":2,"Rows":3})");
    ASSERT_EQ(records(second).size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records(second)[i].S("id"), std::to_string(3 + i));
        EXPECT_EQ(records(second)[i].S("syje"), lines[3 + i].S("syje"));
    }
    EXPECT_EQ(second.I("total"), all.I("total"));

    struct Case {
        std::string request;
        std::size_t rows;
        std::int64_t total;
        std::string firstBalance;
    };
    for (const Case& c : std::vector<Case>{
             // a page past the end, or no page: no line, the totals all the same
             {"{" + year + R"(,"page":50,"Rows":3})", 0, all.I("total"), ""},
             {"{" + year + "}", 0, all.I("total"), ""},
             // no movement: the opening line alone
             {R"({"sdate":"2025-01-01","edate":"2025-12-31","page":1,"Rows":10})", 1, 1, "170"},
             // reversed: the opening line at 0
             {R"({"sdate":"2024-12-31","edate":"2024-01-01","page":1,"Rows":10})", 1, 1, "0"},
             // one object: its own opening
             {"{" + year + R"(,"ytdx":"SP-1","page":1,"Rows":10})", 3, 3, "40"},
         }) {
        SCOPED_TRACE(c.request);
        const Json reply = call("Tp051102", "GetList", c.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        ASSERT_EQ(records(reply).size(), c.rows);
        EXPECT_EQ(reply.I("total"), c.total);
        if (c.rows) {
            EXPECT_EQ(records(reply)[0].S("syje"), c.firstBalance);
        }
    }
    const Json missing = call("Tp051102", "GetList", R"({"edate":"2024-01-01"})");
    EXPECT_EQ(missing.S("MSG"), "没有信息返回");
    EXPECT_EQ(missing.S("Records"), "{}");
}

}  // namespace
