// Cash rebates driven through the dispatch as the rebate page calls them,
// deleted through the rebate list: the rebate and the money received, no
// last prices and no cost request, and the saves that must leave nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Checks what one rebate stores from its creation to its removal, then the requests that must
// change no row. The fixture seeds the supplier, person and product that the requests name. The
// tests send JSON through the dispatch and then read t02a01 and t02a02 directly, so a good reply
// over wrong rows still fails. The steps depend on each other: the stored number goes into
// GetList, and the line key from that reply goes into Edit. DjChangeRequest is shared state
// outside the fixture, so it is emptied before and after each test.
class CashRebateTest : public testkit::ModuleTest {
protected:
    CashRebateTest() : ModuleTest("Tp010202", {"Plug_p010202", "Plug_p0102"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // A request left over from elsewhere would make the later peek() checks fail for no fault
        // of the rebate.
        DjChangeRequest.clear();
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-1"}, {"a2", "001"}, {"a3", enc("华东医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"a3", enc("张三")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-1"}, {"a3", enc("阿莫西林")}, {"zt", 1}}));
        // The request text refers to this account as <cash>, so the code is looked up here and not
        // fixed in the tests.
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
        keys["cashName"] = value("SELECT a3 FROM t01a08 WHERE bh = '1001'");
    }
    void TearDown() override {
        DjChangeRequest.clear();
        ModuleTest::TearDown();
    }

    // A rebate of 200, of which 150 received into the cash account.
    static std::string rebate(const std::string& date, const std::string& more = "",
                              const std::string& line = R"({"spdm":"SP-1","a7":"任务达成","fxje":"200","a4":"7"})") {
        // The text in more lands after the fixed members and must start with a comma. It may
        // repeat a member, such as skdate or kmdm, and the tests count on the later one winning.
        return R"({"fxdate":")" + date +
               R"(","gysdm":"GYS-1","zydm":"ZY-1","kmdm":"<cash>","skje":"150","skdate":"","czydm":"SOMEONE-ELSE",)"
               R"("bz":"年度返现")" +
               more + R"(,"Records":[)" + line + "]}";
    }

    // There is no WHERE, so the answer is only meaningful while t02a01 holds a single document.
    std::string head(const std::string& columns) { return value("SELECT " + columns + " FROM t02a01"); }
};

TEST_F(CashRebateTest, ACashRebateLivesFromAddThroughEditToTheListsDelete) {
    Json reply = call("Add", rebate("2024-05-06"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    EXPECT_EQ(reply.S("id"), value("SELECT id FROM t02a02")) << "the line's id";
    const std::string number = head("djbh");
    // The number is built from the rebate date and a three-digit counter: 2024-05-06 gives
    // 20240506 and then 001.
    EXPECT_EQ(number, "CGFX-20240506-001");
    // The empty skdate was filled with the rebate date, the head took its product from the line,
    // and the operator is the signed-in one, not the SOMEONE-ELSE that was sent.
    EXPECT_EQ(head("djtypebh || '|' || djdate || '|' || a4 || '|' || a5 || '|' || sfkdate || '|' || spdm || '|' || "
                   "czydm"),
              std::string("104|2024-05-06|200.0|150.0|2024-05-06|SP-1|") + testkit::kAdminCode);
    // The request sent a4 as 7 on the line; null here shows that it was dropped.
    EXPECT_EQ(value("SELECT a7 || '|' || ifnull(a4, 'null') FROM t02a02"), "任务达成|null")
        << "the rebate amount belongs to the head";
    EXPECT_EQ(count("t01a31"), 0);
    EXPECT_FALSE(DjChangeRequest.peek());

    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), " ");
    for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>>{
             {"fxdate", "2024-05-06"}, {"gysmc", "华东医药"}, {"jsrmc", "张三"}, {"skzh", keys["cashName"]},
             {"skje", "150"}, {"skdate", "2024-05-06"}, {"zdrmc", testkit::kAdminName}, {"bz", "年度返现"}})
        EXPECT_EQ(reply.S(key), expected) << key;
    auto rows = records(reply);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].S("flxm"), "任务达成");
    EXPECT_EQ(rows[0].S("spmc"), "阿莫西林");
    EXPECT_EQ(rows[0].S("fxje"), "200");

    // Edit without a day received keeps the stored one; the operator who
    // keyed the rebate stays whatever the page sends.
    const std::string line = R"({"mxguid":")" + rows[0].S("mxguid") + R"(","djbh":")" + number +
                             R"(","spdm":"SP-1","a7":"现金返利","fxje":"250"})";
    // The request names the document only inside its line, through mxguid and djbh.
    reply = call("Edit", rebate("2024-05-07", "", line));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_FALSE(reply.has("id"));
    EXPECT_EQ(head("djdate || '|' || a4 || '|' || sfkdate || '|' || czydm"),
              std::string("2024-05-07|250.0|2024-05-06|") + testkit::kAdminCode);
    EXPECT_EQ(value("SELECT a7 FROM t02a02"), "现金返利");
    // This repeats skdate after the empty one in the fixed text, so a day that is given replaces
    // the stored one.
    reply = call("Edit", rebate("2024-05-07", R"(,"skdate":"2024-05-09")", line));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(head("sfkdate"), "2024-05-09");

    // The rebate list deletes it without a cost request.
    reply = call("Tp0102", "Delete", R"({"djbh":")" + number + R"(","djtypebh":"104","djdate":"2024-05-07"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // Counts cannot be negative, so a sum of 0 means both head and line are gone. The delete used
    // the number from before the date changed, so editing the date did not renumber the document.
    EXPECT_EQ(count("t02a01") + count("t02a02"), 0);
    EXPECT_FALSE(DjChangeRequest.peek());
}

TEST_F(CashRebateTest, ARefusedSaveLeavesNothing) {
    // Add answers code 2 to every one of these, while the failed edits below answer 1. The last
    // case still carries skje 150, which is what makes the empty account an error.
    const std::vector<testkit::Answer> adds = {
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
        {"no date", "Add", R"({"gysdm":"GYS-1","Records":[{"spdm":"SP-1"}]})", 2, "传入数据格式错误"},
        {"a date that is no date", "Add", rebate("2024-02-30"), 2, "传入数据格式错误"},
        {"no line", "Add", R"({"fxdate":"2024-05-06","Records":[]})", 2, "传入数据格式错误"},
        {"a rebate that is no number", "Add", rebate("2024-05-06", "", R"({"spdm":"SP-1","fxje":"x"})"), 2,
         "添加失败！"},
        {"a line member that names no column", "Add", rebate("2024-05-06", "", R"({"spdm":"SP-1","rebate":"1"})"),
         2, "添加失败！"},
        {"money received into no account", "Add", rebate("2024-05-06", R"(,"kmdm":"")"), 2, "请选择收款账户！"},
    };
    for (const auto& row : adds) expectAnswer(row);
    EXPECT_EQ(count("t02a01") + count("t02a02"), 0);

    // Number 001 shows that the refused saves above used up no number.
    ASSERT_EQ(call("Add", rebate("2024-05-06")).I("ReturnCode"), 0);
    EXPECT_EQ(head("djbh"), "CGFX-20240506-001");
    const std::string number = head("djbh");
    const std::string key = value("SELECT mxguid FROM t02a02");
    const std::string before = head("djdate || a4 || a5");
    // The date differs from the stored 2024-05-06, so a head written before the line failed would
    // show up in the comparison with before.
    auto edit = [&](const std::string& mxguid, const std::string& more) {
        return rebate("2024-05-08", "",
                      R"({"mxguid":")" + mxguid + R"(","djbh":")" + number + R"(","spdm":"SP-1")" + more + "}");
    };
    const std::vector<testkit::Answer> edits = {
        {"an unknown line", "Edit", edit("NO-SUCH", R"(,"fxje":"1")"), 1, "指定商品不存在"},
        {"a rebate that is no number", "Edit", edit(key, R"(,"fxje":"x")"), 1, "修改失败！"},
        {"a line member that names no column", "Edit", edit(key, R"(,"spmc":"x")"), 1, "修改失败！"},
    };
    for (const auto& row : edits) expectAnswer(row);
    EXPECT_EQ(head("djdate || a4 || a5"), before);
    // An unknown number is an empty result and not an error: code 0, with Records as the text {}.
    EXPECT_EQ(expectAnswer({"nothing with that number", "GetList", R"({"djbh":"CGFX-19990101-001"})", 0,
                            "没有信息返回"})
                  .S("Records"),
              "{}");
    EXPECT_EQ(callText("DoOthers", R"({"flag":true,"djdate":"2024-05-06"})"), "");
    EXPECT_FALSE(DjChangeRequest.peek());
}

}  // namespace
