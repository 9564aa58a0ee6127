// The allocation aid of an expense line through the dispatch, as the
// allocation dialog calls it: the customers a salesman sold to in the sales
// window, the pairs it proposes and each pair's share of his sales, from
// terminal sales lines and terminal flow lines of one window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/clock.h"
#include "modules/finance_documents/common/finance_book.h"

using namespace orvo;

namespace {

class AllocationAidTest : public financetest::FinanceBook {
protected:
    AllocationAidTest() : FinanceBook("Tp050102", {"Plug_p050102"}) {}

    void SetUp() override {
        FinanceBook::SetUp();
        SetToday("2024-05-15");  // countmonth 3: 1 March to 31 May
        // ZY-1 in the window: KH-A/SP-1 200 on a sale and 100 on a terminal
        // flow line; KH-B/SP-2 100 over two lines of one sale; KH-C/SP-2 a
        // line without a price.
        sale("S1", "201", "0", "2024-03-01", "KH-A", {{"SP-1", "10", "20", "ZY-1"}});
        sale("S2", "201", "0", "2024-04-10", "KH-B", {{"SP-2", "2", "20", "ZY-1"}, {"SP-2", "3", "20", "ZY-1"}});
        sale("S3", "201", "0", "2024-05-31", "KH-C", {{"SP-2", "4", "", "ZY-1"}});
        flow("F1", "SP-1", {{"KH-A", "0", "2024-05-31", "1", "100", "ZY-1"}});
        // Outside: before and after the window, a distribution sale, another
        // salesman, a flow line to a further distributor.
        sale("S4", "201", "0", "2024-02-29", "KH-B", {{"SP-1", "1", "1000", "ZY-1"}});
        sale("S5", "201", "0", "2024-06-01", "KH-A", {{"SP-1", "1", "1000", "ZY-1"}});
        sale("S6", "202", "1", "2024-04-01", "KH-A", {{"SP-1", "1", "1000", "ZY-1"}});
        sale("S7", "201", "0", "2024-04-01", "KH-A", {{"SP-1", "1", "1000", "ZY-2"}});
        flow("F2", "SP-1", {{"KH-B", "1", "2024-04-01", "1", "1000", "ZY-1"},
                            {"KH-A", "0", "2024-02-01", "1", "1000", "ZY-1"}});
    }
    void TearDown() override {
        SetToday("");
        FinanceBook::TearDown();
    }

    struct Line {
        std::string spdm, quantity, price, zydm;
    };
    void sale(const std::string& djbh, const std::string& type, const std::string& kind, const std::string& date,
              const std::string& khdm, const std::vector<Line>& lines) {
        ASSERT_TRUE(insert("t03a01", {{"djbh", djbh}, {"djtypebh", type}, {"xslx", kind}, {"djdate", date},
                                      {"khdm", khdm}}));
        int n = 0;
        for (const auto& l : lines) {
            SqlNamedParams row{{"mxguid", djbh + "-" + std::to_string(++n)}, {"djbh", djbh}, {"spdm", l.spdm},
                               {"a1", std::stod(l.quantity)}, {"zydm", l.zydm}};
            if (!l.price.empty()) row.set("a2", std::stod(l.price));
            ASSERT_TRUE(insert("t03a02", row));
        }
    }
    struct FlowLine {
        std::string khdm, kind, date, quantity, price, zydm;
    };
    void flow(const std::string& djbh, const std::string& spdm, const std::vector<FlowLine>& lines) {
        ASSERT_TRUE(insert("t03a08", {{"djbh", djbh}, {"djtypebh", "401"}, {"djdate", "2024-01-01"},
                                      {"khdm", "KH-G"}, {"spdm", spdm}}));
        int n = 0;
        for (const auto& l : lines)
            ASSERT_TRUE(insert("t03a09", {{"mxguid", djbh + "-" + std::to_string(++n)}, {"djbh", djbh},
                                          {"khdm", l.khdm}, {"lx", l.kind}, {"psdate", l.date},
                                          {"a1", std::stod(l.quantity)}, {"a2", std::stod(l.price)},
                                          {"zydm", l.zydm}}));
    }

    static constexpr char kThreePairs[] =
        R"({"flag":"2","zydm":"ZY-1","Records":[{"khdm":"KH-A","spdm":"SP-1","id":"r1"},)"
        R"({"khdm":"KH-B","spdm":"SP-2","id":"r2"},{"khdm":"KH-B","spdm":"SP-1","id":"r3"}]})";

    void setMonths(const std::string& months) {
        ASSERT_TRUE(exec("UPDATE t01a11 SET a3 = ? WHERE a2 = 'countmonth'", {months}));
    }
};

TEST_F(AllocationAidTest, SharesFollowTheSalesOfTheWindow) {
    // 300 and 100: a pair without sales in the window (r3) is left out.
    Json reply = call("DoOthers", kThreePairs);
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(column(reply, "id"), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(column(reply, "szbl"), (std::vector<std::string>{"0.75", "0.25"}));

    // One month: only May's flow line of KH-A/SP-1 remains.
    setMonths("1");
    reply = call("DoOthers", kThreePairs);
    EXPECT_EQ(column(reply, "id"), (std::vector<std::string>{"r1"}));
    EXPECT_EQ(column(reply, "szbl"), (std::vector<std::string>{"1"}));

    // Shares follow the amounts as they change.
    setMonths("3");
    ASSERT_TRUE(exec("UPDATE t03a02 SET a2 = 40 WHERE djbh = 'S2'"));  // KH-B/SP-2 200
    reply = call("DoOthers", kThreePairs);
    EXPECT_EQ(column(reply, "szbl"), (std::vector<std::string>{"0.6", "0.4"}));
    ASSERT_TRUE(exec("UPDATE t03a02 SET a2 = 10 WHERE djbh = 'S1'"));  // KH-A/SP-1 100 + 100
    reply = call("DoOthers", kThreePairs);
    EXPECT_EQ(column(reply, "szbl"), (std::vector<std::string>{"0.5", "0.5"}));
}

TEST_F(AllocationAidTest, CustomersAndProposedPairsOfASalesman) {
    Json reply = call("DoOthers", R"({"flag":"1","zydm":"ZY-1"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(column(reply, "khdm"), (std::vector<std::string>{"KH-G", "KH-A", "KH-B", "KH-C"}));
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"false", "true", "true", "true"}));
    EXPECT_EQ(column(reply, "khmc"), (std::vector<std::string>{"华北客户", "北京医药", "天津医药", "上海医药"}));

    // A line without a price still proposes its pair.
    reply = call("GetList", R"({"flag":"2","zydm":"ZY-1","Records":["KH-A","KH-C"]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(column(reply, "khdm"), (std::vector<std::string>{"KH-A", "KH-C"}));
    EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬"}));
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(column(reply, "je"), (std::vector<std::string>{"", ""}));

    // An empty window finds no sales.
    setMonths("0");
    reply = call("DoOthers", R"({"flag":"1","zydm":"ZY-1"})");
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"false", "false", "false", "false"}));
    EXPECT_TRUE(hasMembers(call("DoOthers", kThreePairs), {{"ReturnCode", "0"}, {"Records", "{}"}}));
    // A salesman's code is a value, never SQL.
    setMonths("3");
    reply = call("DoOthers", R"({"flag":"1","zydm":"' OR 1=1 OR '"})");
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"false", "false", "false", "false"}));
}

TEST_F(AllocationAidTest, RequestsThatCannotBeAnswered) {
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "DoOthers", "x", 2, "传入数据格式错误"},
        {"no pairs", "DoOthers", R"({"flag":"2","zydm":"ZY-1","Records":[]})", 2, "SQL语句执行失败！"},
        {"pairs that sold nothing", "DoOthers",
         R"({"flag":"2","zydm":"ZY-1","Records":[{"khdm":"KH-C","spdm":"SP-2","id":"r"}]})", 2, "SQL语句执行失败！"},
        {"no customers", "GetList", R"({"flag":"2","zydm":"ZY-1"})", 2, "SQL语句执行失败！"},
        {"no list of that flag", "GetList", R"({"flag":"3"})", 2, "SQL语句执行失败！"},
    };
    for (const auto& answer : answers) expectAnswer(answer);
    // A window that is no whole number, or none at all, answers failure.
    for (const char* months : {"2.5", "x"}) {
        setMonths(months);
        EXPECT_EQ(call("DoOthers", R"({"flag":"1","zydm":"ZY-1"})").I("ReturnCode"), 2) << months;
    }
    ASSERT_TRUE(exec("DELETE FROM t01a11 WHERE a2 = 'countmonth'"));
    expectAnswer({"no window", "DoOthers", kThreePairs, 2, "SQL语句执行失败！"});
}

// The shares from documents as the sales and flow modules save them.
class AidOverSavedDocumentsTest : public financetest::FinanceBook {
protected:
    AidOverSavedDocumentsTest()
        : FinanceBook("Tp050102", {"Plug_p050102", "Plug_p020101", "Plug_p020501"}) {}

    void SetUp() override {
        FinanceBook::SetUp();
        SetToday("2024-05-15");
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
    }
    void TearDown() override {
        SetToday("");
        FinanceBook::TearDown();
    }

    void sale(const std::string& type, const std::string& khdm, const std::string& line) {
        const Json reply = call("Tp020101", "Add",
                                R"({"djdate":"2024-04-02","xslx":")" + type + R"(","khdm":")" + khdm +
                                    R"(","zydm":"ZY-1","ckdm":"CK-1","Records":[)" + line + "]}");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }
};

TEST_F(AidOverSavedDocumentsTest, SharesFromSavedSalesAndFlowDocuments) {
    // ZY-1: KH-A/SP-1 200 on a terminal sale, KH-C/SP-2 100 on a terminal
    // flow line; a distribution sale and a flow line to a distributor count
    // nothing.
    sale("201", "KH-A", R"({"flag":"1","spdm":"SP-1","a1":"10","a2":"20","xsydm":"ZY-1"})");
    sale("202", "KH-C", R"({"flag":"1","spdm":"SP-2","a1":"10","a2":"1000","xsydm":"ZY-1"})");
    const Json flow = call("Tp020501", "Add",
                           R"({"djdate":"2024-05-06","khdm":"KH-B","spdm":"SP-2","jzqc":"0","Records":[)"
                           R"({"flag":"1","psdate":"2024-05-01","dm":"KH-C","lxdm":"0","a1":"5","a2":"20","zydm":"ZY-1"},)"
                           R"({"flag":"1","psdate":"2024-05-02","dm":"KH-A","lxdm":"1","a1":"5","a2":"900","zydm":"ZY-1"}]})");
    ASSERT_EQ(flow.I("ReturnCode"), 0) << flow.dump();

    const Json reply = call("DoOthers", R"({"flag":"2","zydm":"ZY-1","Records":[{"khdm":"KH-A","spdm":"SP-1","id":"a"},)"
                                        R"({"khdm":"KH-C","spdm":"SP-2","id":"c"},{"khdm":"KH-A","spdm":"SP-2","id":"x"}]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(column(reply, "id"), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(column(reply, "szbl"), (std::vector<std::string>{"0.666666666666667", "0.333333333333333"}));
}

}  // namespace
