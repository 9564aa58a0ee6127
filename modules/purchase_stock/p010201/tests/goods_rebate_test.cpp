// Goods rebates driven through the dispatch as the rebate page calls them,
// deleted through the rebate list: the head always agreeing with its one
// stored line, last prices and the cost request, and the saves that must
// leave nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Seeds one active supplier, warehouse, staff member, invoicing party and product, so that the
// codes in rebate() lead to names GetList can fill in. Their a3 names go in through enc() because
// the tables hold them encrypted.
class GoodsRebateTest : public testkit::ModuleTest {
protected:
    // Calls that name no class go to Tp010201. The second package supplies Tp0102, the rebate
    // list, whose Delete the first test calls.
    GoodsRebateTest() : ModuleTest("Tp010201", {"Plug_p010201", "Plug_p0102"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // The cost request is not part of the fixture, so it is cleared before and after each
        // test. Otherwise a request left by one test would satisfy or break the peek() checks of
        // the next.
        DjChangeRequest.clear();
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-1"}, {"a2", "001"}, {"a3", enc("华东医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"a3", enc("张三")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a07", {{"kpdwdm", "KP-1"}, {"a3", enc("华东开票")}, {"a10", 0.13}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-1"}, {"a3", enc("阿莫西林")}, {"zt", 1}}));
        // The account is looked up, not inserted: it must already be in the chart of accounts.
        // rebate() writes <cash> where its code belongs, and that is replaced before the module
        // sees the request, otherwise the 1.5 paid would be refused for want of an account.
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    }
    void TearDown() override {
        DjChangeRequest.clear();
        ModuleTest::TearDown();
    }

    // 5 x 3 of SP-1 with an invoice of 5 x 3.3; the page's own amounts
    // (fhje, kpje) say otherwise. 1.5 paid with it from the cash account.
    static std::string rebate(const std::string& date, const std::string& line = "") {
        // A given line replaces only the first record; the 100 x 100 record always follows it. If
        // the module stored that one as well, the head's quantity would be 105 and its amount
        // 10015 instead of 5 and 15.
        return R"({"fhdate":")" + date +
               R"(","gysdm":"GYS-1","zydm":"ZY-1","ckdm":"CK-1","kmdm":"<cash>","fkje":"1.5","fkdate":"",)"
               R"("bz":"季度返利","Records":[)" +
               (line.empty() ? R"({"spdm":"SP-1","a1":"5","a2":"3","a3":"true","kpdwdm":"KP-1","a4":"5",)"
                               R"("a5":"3.3","a6":"16.5","a7":"任务达成","a8":"0.13","fhje":"999","kpje":"999"})"
                             : line) +
               R"(,{"spdm":"SP-1","a1":"100","a2":"100"}]})";
    }

    // There is no WHERE, so this is meant for the time when the rebate under test is the only
    // head. Columns joined with || turn null as soon as one of them is null, which is why a
    // nullable one needs ifnull.
    std::string head(const std::string& columns) { return value("SELECT " + columns + " FROM t02a01"); }
};

TEST_F(GoodsRebateTest, AGoodsRebateLivesFromAddThroughEditToTheListsDelete) {
    Json reply = call("Add", rebate("2024-04-02"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    EXPECT_EQ(reply.S("id"), head("id"));
    EXPECT_EQ(count("t02a02"), 1) << "a rebate keeps its first line only";
    const std::string number = head("djbh");
    EXPECT_EQ(number, "CGFH-20240402-001");
    // Quantity, amount and invoiced amount from the stored line.
    EXPECT_EQ(head("djtypebh || '|' || djdate || '|' || a2 || '|' || a4 || '|' || a8 || '|' || a7 || '|' || spdm"),
              "103|2024-04-02|5.0|15.0|16.5|1|SP-1");
    // The page sent an empty fkdate with 1.5 paid, so HeadValues takes the rebate's own date as
    // the payment day. The operator comes from the login, not from the request.
    EXPECT_EQ(head("a5 || '|' || sfkdate || '|' || czydm"), std::string("1.5|2024-04-02|") + testkit::kAdminCode);
    // The head's a9 is stored encrypted and has to go through dec(); the line's a7 is plain text
    // and is compared directly.
    EXPECT_EQ(dec(head("a9")), "季度返利");
    EXPECT_EQ(value("SELECT a7 FROM t02a02"), "任务达成");
    EXPECT_NE(value("SELECT ifnull(mxguid, '') FROM t02a02"), "");
    EXPECT_EQ(value("SELECT a1 || '|' || kpdwdm || '|' || a2 FROM t01a31 WHERE djtypebh = '103' AND spdm = 'SP-1' "
                    "AND wldwdm = 'GYS-1'"),
              "3.0|KP-1|3.3");
    // Add commits with the rebate's date, and that raises the request. The assertion must come
    // before the dereference, as peek() may be empty.
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-04-02");

    // Loaded for the form: codes under the name keys, the rebate item in bz.
    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), " ");
    for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>>{
             {"fhdate", "2024-04-02"}, {"gysmc", "GYS-1"}, {"jsrmc", "ZY-1"}, {"ckmc", "CK-1"},
             {"zhmc", keys["cash"]}, {"fkje", "1.5"}, {"fkdate", "2024-04-02"}, {"zdrmc", testkit::kAdminCode},
             {"bz", "任务达成"}})
        EXPECT_EQ(reply.S(key), expected) << key;
    auto rows = records(reply);
    ASSERT_EQ(rows.size(), 1u);
    // The same keys hold names here, because GetList copies the codes into the reply before
    // NameFiller works on the rows. At this level bz is the head's decrypted note. The amounts are
    // worked out by the query: 5 x 3 = 15 and 5 x 3.3 = 16.5; glsl is 0 since no box or lot
    // numbers were given.
    for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>>{
             {"ypmc", "阿莫西林"}, {"gysmc", "华东医药"}, {"jsrmc", "张三"}, {"ckmc", "总仓"},
             {"kpdwmc", "华东开票"}, {"zdrmc", testkit::kAdminName}, {"bz", "季度返利"}, {"fhje", "15"},
             {"kpje", "16.5"}, {"glsl", "0"}})
        EXPECT_EQ(rows[0].S(key), expected) << key;

    // Edit: more goods, no invoice, nothing paid; the cost request is the
    // page's to raise.
    DjChangeRequest.clear();
    // Edit finds the line by mxguid and djbh together, so both are taken from what was stored.
    // fhje and kpje are ignored on saving, so the 1s must not show up in the head.
    const std::string line = R"({"mxguid":")" + rows[0].S("mxguid") + R"(","djbh":")" + number +
                             R"(","spdm":"SP-1","a1":"6","a2":"3","a3":"false","kpdwdm":"","a4":"","a5":"",)"
                             R"("a7":"任务达成","fhje":"1","kpje":"1"})";
    Json request = Json::parse(rebate("2024-04-03", line)).value();
    // With nothing paid and no fkdate, HeadValues sets the payment day to null, clearing the one
    // Add stored.
    request.set("fkje", "0");
    reply = call("Edit", request.dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(reply.S("id"), head("id"));
    // The totals follow the rewritten line: 6 x 3 = 18, and with a3 false both the invoiced amount
    // and the invoice flag drop to 0.
    EXPECT_EQ(head("djdate || '|' || a2 || '|' || a4 || '|' || a8 || '|' || a7 || '|' || ifnull(sfkdate, 'null')"),
              "2024-04-03|6.0|18.0|0.0|0|null");
    EXPECT_EQ(count("t02a02"), 1);
    EXPECT_FALSE(DjChangeRequest.peek());
    // A bare column reads as 3, while the joined text after Add gave 3.0; it is the same price.
    EXPECT_EQ(value("SELECT a1 FROM t01a31 WHERE djtypebh = '103'"), "3") << "no invoice: the last prices stay";

    // The page raises the cost request; the last prices of the product.
    EXPECT_EQ(callText("DoOthers", R"({"flag":true,"djdate":"2024-04-03"})"), "");
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-04-03");
    reply = call("DoOthers", R"({"spdm":"SP-1","gysdm":"GYS-1"})");
    ASSERT_EQ(records(reply).size(), 1u);
    EXPECT_EQ(records(reply)[0].S("a2"), "3.3");
    // Without flag, both product and supplier are required; a missing one counts as malformed
    // input.
    EXPECT_EQ(call("DoOthers", R"({"spdm":"SP-1"})").I("ReturnCode"), 2);

    // The rebate list deletes it and asks for costs from its stored date.
    DjChangeRequest.clear();
    reply = call("Tp0102", "Delete", R"({"djbh":")" + number + R"(","djtypebh":"103","djdate":"2030-01-01"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t02a01"), 0);
    EXPECT_EQ(count("t02a02"), 0);
    ASSERT_TRUE(DjChangeRequest.peek());
    // Edit moved the head to 3 April, so neither Add's date nor the 2030 date in the request may
    // appear.
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-04-03");
}

TEST_F(GoodsRebateTest, ARefusedSaveLeavesNothing) {
    // Malformed requests and the missing account are refused before a document number is taken.
    // The unknown member and the bad quantity fail only when the line is inserted, and
    // badValueIsFailure turns them into the plain failure message. April has 30 days, so
    // 2024-04-31 is no date.
    const std::vector<testkit::Answer> adds = {
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
        {"no date", "Add", R"({"gysdm":"GYS-1","Records":[{"spdm":"SP-1","a1":"1","a2":"1"}]})", 2,
         "传入数据格式错误"},
        {"a date that is no date", "Add", rebate("2024-04-31"), 2, "传入数据格式错误"},
        {"no line", "Add", R"({"fhdate":"2024-04-02","gysdm":"GYS-1","Records":[]})", 2, "传入数据格式错误"},
        {"a line member that names no column", "Add",
         rebate("2024-04-02", R"({"spdm":"SP-1","a1":"1","a2":"1","price":"1"})"), 2, "添加失败！"},
        {"a quantity that is no number", "Add", rebate("2024-04-02", R"({"spdm":"SP-1","a1":"many","a2":"1"})"), 2,
         "添加失败！"},
        {"money paid from no account", "Add",
         R"({"fhdate":"2024-04-02","gysdm":"GYS-1","fkje":"10","Records":[{"spdm":"SP-1","a1":"1","a2":"1"}]})", 2,
         "请选择付款账户！"},
    };
    for (const auto& row : adds) expectAnswer(row);
    EXPECT_EQ(count("t02a01"), 0);
    EXPECT_EQ(count("t02a02"), 0);
    EXPECT_EQ(count("t01a31"), 0);
    EXPECT_FALSE(DjChangeRequest.peek());

    // Two of the refused saves had already drawn a number; getting 001 here shows it was undone
    // with the rest.
    ASSERT_EQ(call("Add", rebate("2024-04-02")).I("ReturnCode"), 0);
    EXPECT_EQ(head("djbh"), "CGFH-20240402-001") << "the refused saves gave their numbers back";
    const std::string number = head("djbh");
    const std::string key = value("SELECT mxguid FROM t02a02");
    ASSERT_TRUE(insert("t02a01", {{"djbh", "CGFX-20240402-001"}, {"djtypebh", "104"}, {"djdate", "2024-04-02"}}));
    ASSERT_TRUE(insert("t02a02", {{"mxguid", "CASH-LINE"}, {"djbh", "CGFX-20240402-001"}, {"spdm", "SP-1"}}));
    const std::string before = value("SELECT group_concat(djbh || a2 || a4 || djdate) FROM t02a01") +
                               value("SELECT group_concat(mxguid || djbh || a1) FROM t02a02");
    // The quantity is left out so that each case can supply its own; a nonempty more must begin
    // with a comma.
    auto edit = [&](const std::string& mxguid, const std::string& djbh, const std::string& more) {
        return rebate("2024-04-05", R"({"mxguid":")" + mxguid + R"(","djbh":")" + djbh +
                                        R"(","spdm":"SP-1","a2":"1")" + more + "}");
    };
    // Missing keys are malformed input, code 2; a line that is not found or cannot be stored gives
    // code 1. The lookup needs key, document number and type 103 to match at once, so the cash
    // line fails on its type and the last mismatch on its number. ypmc is in the rows GetList
    // returns but is no line column, so a loaded row cannot be sent back whole.
    const std::vector<testkit::Answer> edits = {
        {"no key", "Edit", edit("", number, R"(,"a1":"2")"), 2, "传入数据格式错误"},
        {"no number", "Edit", edit(key, "", R"(,"a1":"2")"), 2, "传入数据格式错误"},
        {"an unknown line", "Edit", edit("NO-SUCH", number, R"(,"a1":"2")"), 1, "指定商品不存在"},
        {"the line of a cash rebate", "Edit", edit("CASH-LINE", "CGFX-20240402-001", R"(,"a1":"2")"), 1,
         "指定商品不存在"},
        {"a line of another document", "Edit", edit(key, "CGFX-20240402-001", R"(,"a1":"2")"), 1,
         "指定商品不存在"},
        {"a quantity that is no number", "Edit", edit(key, number, R"(,"a1":"x")"), 1, "修改失败！"},
        {"a line member that names no column", "Edit", edit(key, number, R"(,"a1":"2","ypmc":"x")"), 1,
         "修改失败！"},
    };
    for (const auto& row : edits) expectAnswer(row);
    EXPECT_EQ(value("SELECT group_concat(djbh || a2 || a4 || djdate) FROM t02a01") +
                  value("SELECT group_concat(mxguid || djbh || a1) FROM t02a02"),
              before);

    expectAnswer({"nothing with that number", "GetList", R"({"djbh":"CGFH-19990101-001"})", 0, "没有信息返回"});
    // The document exists, but the query also asks for type 103, so it is answered like an unknown
    // number: code 0 and no records, not an error.
    EXPECT_EQ(expectAnswer({"the number of a cash rebate", "GetList", R"({"djbh":"CGFX-20240402-001"})", 0,
                            "没有信息返回"})
                  .S("Records"),
              "{}");
    EXPECT_EQ(expectAnswer({"no number", "GetList", R"({"djbh":""})", 2, "传入数据格式错误"}).S("Records"), "{}");
}

}  // namespace
