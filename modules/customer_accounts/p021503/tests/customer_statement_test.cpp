// The customer statement through the dispatch: the opening row and the
// running balance, the rows of one document merged, the names, the pages
// (a later page starts from the balance of the rows before it) and the
// totals, and the answers to unusable requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/customer_accounts/accounts_testing/accounts_book.h"

using namespace orvo;
using namespace orvo::accountstest;

namespace {

class CustomerStatementTest : public AccountsBook {
protected:
    CustomerStatementTest() : AccountsBook("Tp021503", {"Plug_p021503"}) {}

    Json statement(const std::string& khdm, const std::string& more = "") {
        return list(R"({"sdate":"2024-04-01","edate":"2024-04-30","khdm":")" + khdm + R"(")" + more + "}");
    }
    // Each row as "ywlx djbh ysye".
    static std::vector<std::string> lines(const Json& reply) {
        std::vector<std::string> out;
        for (const Json& r : records(reply)) out.push_back(r.S("ywlx") + " " + r.S("djbh") + " " + r.S("ysye"));
        return out;
    }
};

TEST_F(CustomerStatementTest, OpeningRowThenEveryMovementWithTheBalanceAfterIt) {
    // Before April: openings of 600 (one of them dated inside April: it is
    // an opening all the same) and a sale of 400.
    opening("QC-1", "KH-A", 250, "2023-12-31");
    opening("QC-2", "KH-A", 350, "2024-04-18");
    sale("S-0", "201", "2024-03-02", "KH-A", {{"SP-1", 4, 100}});
    // April: a sale of 500 in two lines of one product and salesman, a
    // receipt of 300 with a discount of 20, a return of 50, an increase of
    // 40 and a decrease of 15; another customer's sale.
    sale("S-1", "202", "2024-04-02", "KH-A", {{"SP-1", 2, 100}, {"SP-1", 3, 100}, {"SP-2", 1, 9, ""}});
    receipt("K-1", "2024-04-05", "KH-A", {{"S-0-1", "S-0", "201", 20, 300}});
    sale("R-1", "203", "2024-04-08", "KH-A", {{"SP-1", 1, 50}});
    adjustment("J-1", "301", "2024-04-09", "KH-A", 40, "ZY-GONE");
    adjustment("J-2", "302", "2024-04-10", "KH-A", 15);
    sale("S-9", "201", "2024-04-03", "KH-B", {{"SP-1", 1, 1000}});

    const Json reply = statement("KH-A");
    EXPECT_EQ(lines(reply), (std::vector<std::string>{"期初  1000", "销售 S-1 1500", "销售 S-1 1509",
                                                      "收款 K-1 1189", "销售退货 R-1 1139", "应收增加 J-1 1179",
                                                      "应收减少 J-2 1164"}));
    const auto rows = records(reply);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_TRUE(hasMembers(rows[0], {{"xh", "1"}, {"djdate", ""}, {"khdm", ""}, {"qcys", "1000"}, {"zydm", "0"}}));
    EXPECT_TRUE(hasMembers(rows[1], {{"xh", "2"}, {"djdate", "2024-04-02"}, {"khmc", "北京医药"}, {"spmc", "阿莫西林"},
                                     {"zydm", "ZY-1"}, {"zymc", "张三"}, {"xsje", "500"}}));
    EXPECT_TRUE(hasMembers(rows[2], {{"zydm", "-1"}, {"zymc", "其他销售员"}, {"xsje", "9"}}));
    EXPECT_TRUE(hasMembers(rows[3], {{"hkje", "300"}, {"hkyh", "20"}, {"spdm", "SP-1"}}));
    EXPECT_TRUE(hasMembers(rows[4], {{"thje", "50"}, {"xsje", "0"}}));
    EXPECT_TRUE(hasMembers(rows[5], {{"zydm", "ZY-GONE"}, {"zymc", ""}, {"yszj", "40"}}));
    EXPECT_EQ(reply.I("total"), 7);
    EXPECT_EQ(reply.S("xshj") + " " + reply.S("thhj") + " " + reply.S("hkhj") + " " + reply.S("yhhj") + " " +
                  reply.S("zjhj") + " " + reply.S("jshj"),
              "509 50 300 20 40 15");
    EXPECT_EQ(reply.I("Rows"), 20);
    EXPECT_EQ(reply.I("page"), 1);

    // The opening of a range that starts inside a month takes that month's
    // earlier days; one that starts on a month's first day every month
    // before it.
    EXPECT_EQ(lines(list(R"({"sdate":"2024-04-06","edate":"2024-05-31","khdm":"KH-A"})")),
              (std::vector<std::string>{"期初  1189", "销售退货 R-1 1139", "应收增加 J-1 1179", "应收减少 J-2 1164"}));
    EXPECT_EQ(lines(list(R"({"sdate":"2024-05-01","edate":"2024-05-31","khdm":"KH-A"})")),
              (std::vector<std::string>{"期初  1164"}));

    // A customer without movements still gets its opening row.
    const Json quiet = statement("KH-D");
    EXPECT_EQ(lines(quiet), (std::vector<std::string>{"期初  0"}));
    EXPECT_EQ(quiet.I("total"), 1);
}

TEST_F(CustomerStatementTest, ALaterPageStartsFromTheBalanceOfTheRowsBeforeIt) {
    opening("QC-1", "KH-A", 1000, "2024-01-01");
    for (int day = 1; day <= 12; ++day) {
        const std::string d = (day < 10 ? "2024-04-0" : "2024-04-") + std::to_string(day);
        sale("S-" + std::to_string(100 + day), "201", d, "KH-A", {{"SP-1", 1, double(day)}});
    }
    const Json second = statement("KH-A", R"(,"page":"2","Rows":"10")");
    EXPECT_EQ(second.I("total"), 13);
    EXPECT_EQ(second.I("page"), 2);
    EXPECT_EQ(second.I("Rows"), 10);
    // Page 1 holds the opening row and the sales of days 1 to 9 (1000 + 45).
    EXPECT_EQ(lines(second), (std::vector<std::string>{"销售 S-110 1055", "销售 S-111 1066", "销售 S-112 1078"}));
    EXPECT_EQ(column(second, "xh"), (std::vector<std::string>{"1", "2", "3"}));
    // A page after the last, however far, holds no rows but the count and
    // sums of the whole statement.
    for (const char* past : {R"(,"page":"3","Rows":"10")", R"(,"page":"4611686018427387904","Rows":"10")"}) {
        const Json none = statement("KH-A", past);
        EXPECT_TRUE(records(none).empty()) << past;
        EXPECT_EQ(none.S("total") + " " + none.S("xshj"), "13 78") << past;
    }
    // A page or size that is no number reads as the first page of 20.
    const Json fallback = statement("KH-A", R"(,"page":"x","Rows":"10")");
    EXPECT_EQ(records(fallback).size(), 13u);
    EXPECT_EQ(fallback.I("Rows"), 20);
}

TEST_F(CustomerStatementTest, ACategoryAndFiltersOnProductAndSalesman) {
    sale("S-A", "201", "2024-04-02", "KH-A", {{"SP-1", 1, 10}, {"SP-2", 1, 20, ""}});
    sale("S-B", "201", "2024-04-03", "KH-B", {{"SP-1", 1, 100}});
    sale("S-C", "201", "2024-04-04", "KH-C", {{"SP-1", 1, 1000}});
    sale("S-C0", "201", "2024-03-04", "KH-C", {{"SP-1", 1, 5000}});
    EXPECT_EQ(lines(statement("_KH-GB")), (std::vector<std::string>{"期初  0", "销售 S-A 10", "销售 S-A 30",
                                                                    "销售 S-B 130"}));
    EXPECT_EQ(lines(statement("_KH-G", R"(,"spdm":"SP-1")")),
              (std::vector<std::string>{"期初  5000", "销售 S-A 5010", "销售 S-B 5110", "销售 S-C 6110"}));
    EXPECT_EQ(lines(statement("", R"(,"zydm":"-1")")), (std::vector<std::string>{"期初  0", "销售 S-A 20"}));
}

TEST_F(CustomerStatementTest, UnusableRequests) {
    EXPECT_EQ(expectAnswer({"not JSON", "GetList", "sdate", 2, "传入数据格式错误"}).S("Records"), "{}");
    EXPECT_EQ(expectAnswer({"no date", "GetList", R"({"sdate":"x","edate":"2024-04-30"})", 2, "传入数据格式错误"})
                  .S("Records"),
              "{}");
    for (const std::string& request :
         {std::string(R"({"sdate":"2024-04-02","edate":"2024-04-01","khdm":"KH-A"})"),
          std::string(R"({"edate":"2024-04-01","khdm":"KH-A"})")}) {
        const Json reply = expectAnswer({"empty range", "GetList", request, 0, "没有信息返回"});
        EXPECT_EQ(reply.S("Records"), "{}");
        EXPECT_EQ(reply.S("total") + reply.S("Rows") + reply.S("page") + reply.S("xshj"), "0000");
    }
}

}  // namespace
