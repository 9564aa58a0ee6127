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

// A range from February 1900 on is placed from the rows stored per customer
// and date, reading only the dates the page reaches; one from January 1900
// reads every movement of the range. With nothing dated between, both give
// the same statement: every page of each is compared, before and after
// writes that change a later receipt's rows without touching its amounts.
TEST_F(CustomerStatementTest, PagesPlacedFromStoredDatesMatchEveryMovementRead) {
    opening("QC-1", "KH-A", 100, "2023-12-31");
    opening("QC-2", "KH-B", 70, "2023-12-31", "ZY-2");
    sale("S-1", "201", "2024-04-02", "KH-A", {{"SP-1", 2, 10}, {"SP-2", 1, 5}, {"SP-1", 1, 7, "ZY-2"}});
    sale("S-2", "202", "2024-04-02", "KH-A", {{"SP-2", 3, 4}});
    sale("S-3", "201", "2024-04-02", "KH-B", {{"SP-1", 1, 30}});
    sale("S-4", "201", "2024-04-20", "KH-C", {{"SP-2", 2, 8}, {"SP-1", 1, 1}});
    sale("R-1", "203", "2024-04-21", "KH-A", {{"SP-1", 1, 10}});
    adjustment("J-1", "301", "2024-04-21", "KH-B", 12);
    // May: one receipt settles lines of two products and salesmen of two
    // sales, another an adjustment and an opening.
    receipt("K-1", "2024-05-03", "KH-A",
            {{"S-1-1", "S-1", "201", 1, 10}, {"S-1-2", "S-1", "201", 0, 5}, {"S-1-3", "S-1", "201", 0, 7},
             {"S-2-1", "S-2", "202", 0, 12}});
    receipt("K-2", "2024-05-03", "KH-B", {{"J-1-1", "J-1", "301", 0, 12}, {"QC-2", "QC-QC-2", "002", 2, 30}});
    sale("S-5", "201", "2024-05-17", "KH-A", {{"SP-2", 1, 3}});
    adjustment("J-2", "302", "2024-06-01", "KH-C", 4);
    receipt("K-3", "2024-06-30", "KH-C", {{"S-4-1", "S-4", "201", 0, 16}, {"S-4-2", "S-4", "201", 0, 1}});

    // Every page of the statement of `who` by both ways, at page sizes
    // that cut dates in every place.
    auto compareEveryPage = [&](const std::string& what) {
        for (const std::string who : {"KH-A", "KH-C", "_KH-G", ""}) {
            for (int size : {1, 2, 3, 5, 40}) {
                const std::string tail = R"(","khdm":")" + who + R"(","Rows":")" + std::to_string(size) + R"(","page":")";
                for (int page = 1;; ++page) {
                    const Json placed = list(R"({"sdate":"1900-02-01","edate":"2024-06-30)" + tail +
                                             std::to_string(page) + R"("})");
                    const Json whole = list(R"({"sdate":"1900-01-01","edate":"2024-06-30)" + tail +
                                            std::to_string(page) + R"("})");
                    const std::string where = what + ": " + who + " page " + std::to_string(page) + " of " +
                                              std::to_string(size);
                    ASSERT_EQ(placed.I("ReturnCode"), 0) << where << " " << placed.S("MSG");
                    EXPECT_EQ(lines(placed), lines(whole)) << where;
                    EXPECT_EQ(column(placed, "xh"), column(whole, "xh")) << where;
                    EXPECT_EQ(column(placed, "spdm"), column(whole, "spdm")) << where;
                    EXPECT_EQ(column(placed, "zydm"), column(whole, "zydm")) << where;
                    for (const char* key : {"total", "xshj", "thhj", "hkhj", "yhhj", "zjhj", "jshj"})
                        EXPECT_EQ(placed.S(key), whole.S(key)) << where << " " << key;
                    if (records(whole).empty()) break;
                }
            }
        }
    };
    compareEveryPage("as written");
    // The opening, S-1's three products and salesmen, S-2, R-1, K-1's
    // three, S-5.
    const std::string ofA = R"({"sdate":"1900-02-01","edate":"2024-06-30","khdm":"KH-A"})";
    EXPECT_EQ(list(ofA).I("total"), 10);

    // Two settled lines change product and a third goes: S-1 is one row
    // now, the May receipt K-1 two (SP-2 of ZY-1 three times, the gone
    // line) and the June receipt K-3 one; the receipts' amounts do not
    // change. A new receipt in April and a sale in June add rows.
    ASSERT_TRUE(exec("UPDATE t03a02 SET spdm = 'SP-2' WHERE mxguid = 'S-1-1'"));
    ASSERT_TRUE(exec("UPDATE t03a02 SET spdm = 'SP-2' WHERE mxguid = 'S-4-2'"));
    ASSERT_TRUE(exec("DELETE FROM t03a02 WHERE mxguid = 'S-1-3'"));
    receipt("K-4", "2024-04-20", "KH-C", {{"S-4-1", "S-4", "201", 0, 1}});
    sale("S-6", "201", "2024-06-30", "KH-C", {{"SP-1", 1, 2}});
    compareEveryPage("after the changes");
    EXPECT_EQ(list(ofA).I("total"), 7);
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
