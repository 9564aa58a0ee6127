// Sales returns driven through the dispatch as the return page calls them:
// a return from Add through Edit to the list's Delete, the refund and its
// account, the head agreeing with its stored lines, and the saves that
// must leave nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/sales/sales_testing/sales_book.h"

using namespace orvo;
using namespace orvo::salestest;

namespace {

// Calls go to Tp020102 unless a test names another class, as the Delete through Tp0201 does.
class SalesReturnTest : public SalesBook {
protected:
    // The packages beside the return's own are needed too: one test deletes through Tp0201, the
    // other stores a sale through Tp020101.
    SalesReturnTest() : SalesBook("Tp020102", {"Plug_p020102", "Plug_p0201", "Plug_p020101"}) {}

    // Two lines back, the second invoiced; a third the page marked deleted.
    static std::vector<PageLine> returned() {
        // The head's sums follow from the first two lines: 3 * 10 + 2 * 25 = 80 for the amount and
        // 2 * 26 = 52 for the invoice. The third would add 81, so a line flagged "3" that slipped
        // into the table shows in the amount as well as in the line count.
        return {{.spdm = "SP-1", .a1 = "3", .a2 = "10"},
                {.spdm = "SP-2", .a1 = "2", .a2 = "25", .invoiced = true, .a4 = "2", .a5 = "26", .a6 = "0.13",
                 .xsydm = "ZY-2"},
                {.spdm = "SP-3", .a1 = "9", .a2 = "9", .flag = "3"}};
    }
};

// One return is carried through all its steps, each working on what the step before stored, so the
// order matters: the lines GetList answers are the ones sent back to Edit, and the list's Delete
// needs the edited document.
TEST_F(SalesReturnTest, AReturnLivesFromAddThroughEditToTheListsDelete) {
    // The refund comes with an empty fkdate, which makes HeadValues fill sfkdate from the return's
    // date.
    Json reply = call("Add", salesReturn("2024-04-02", "KH-A", returned(),
                                         R"(,"fkje":"30","kmdm":"<cash>","fkdate":"")"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    const std::string number = reply.S("djbh");
    EXPECT_EQ(number, "XSTH-20240402-001");
    expectHeadAgreesWithLines(number);
    EXPECT_EQ(count("t03a02", "djbh = ?", {number}), 2) << "a line flagged deleted is not stored";
    DataSet head = rows("SELECT * FROM t03a01 WHERE djbh = ?", {number});
    EXPECT_EQ(head.field("djtypebh").asString(), "203");
    EXPECT_DOUBLE_EQ(head.field("a3").asFloat(), 80);
    EXPECT_DOUBLE_EQ(head.field("a5").asFloat(), 52);
    EXPECT_DOUBLE_EQ(head.field("a6").asFloat(), 30);
    EXPECT_EQ(head.field("kmdm").asString(), keys["cash"]);
    EXPECT_EQ(head.field("sfkdate").asString(), "2024-04-02") << "the refund's day defaults to the return's";
    EXPECT_EQ(head.field("ckkhdm").asString(), "CK-2");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_TRUE(head.field("xslx").isNull());
    EXPECT_EQ(count("t01a31"), 0) << "a return records no last prices";
    EXPECT_EQ(count("t03a03"), 0) << "nor a carrier";
    // Add hands its date to Commit, which is what leaves this request; Edit calls Commit without
    // one.
    EXPECT_EQ(pendingCostDate(), "2024-04-02");

    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    const auto lines = records(reply);
    ASSERT_EQ(lines.size(), 2u);
    // The query answers the constant '2' for each line, so a page that sends a line back unchanged
    // has it treated as a changed line, not a new one.
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(column(reply, "xsy"), (std::vector<std::string>{"张三", "李四"}));
    // thje is 2 * 25 and tpje 2 * 26. glsl is 0 and not null because total() over no rows of
    // t01a25 gives 0.
    EXPECT_TRUE(hasMembers(lines[1], {{"spmc", "布洛芬"}, {"thje", "50"}, {"tpje", "52"}, {"kpdwmc", "华东开票"},
                                      {"glsl", "0"}}));
    EXPECT_TRUE(hasMembers(reply, {{"khmc", "北京医药"}, {"zymc", "李四"}, {"ckmc", "南仓"}, {"kmmc", "现金"},
                                   {"fkje", "30"}, {"fkdate", "2024-04-02"}, {"bz", "退回"},
                                   {"czymc", testkit::kAdminName}, {"djdate", "2024-04-02"}}));

    // Edit: the invoiced line no longer invoiced, a new line, the refund
    // taken back; nothing is asked of the costs until the page does.
    Json first = lines[0], second = lines[1];
    // Only the invoiced flag flips. The invoice quantity, price and rate still travel as GetList
    // answered them, so the nulls checked below come from the save and not from the request.
    second.set("a3", "false");
    Json request = Json::parse(R"({"djbh":")" + number +
                               R"(","djdate":"2024-04-03","khdm":"KH-A","zydm":"ZY-2","ckdm":"CK-1","kmdm":"",)"
                               R"("fkje":"","fkdate":"","bz":"改过","Records":[]})")
                       .value();
    // Points into the request, so the lines pushed here become part of what is dumped and sent.
    Json& edits = *request.find("Records");
    edits.push_back(first);
    edits.push_back(second);
    edits.push_back(Json::parse(R"({"flag":"1","spdm":"SP-3","a1":"1","a2":"4","a3":"false"})").value());
    // Drops the date Add left behind; otherwise the check after the edit could not tell whether
    // Edit had asked for the costs.
    DjChangeRequest.clear();
    reply = call("Edit", request.dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    expectHeadAgreesWithLines(number);
    head = rows("SELECT * FROM t03a01 WHERE djbh = ?", {number});
    // 30 + 50 from the two old lines and 1 * 4 from the new one.
    EXPECT_DOUBLE_EQ(head.field("a3").asFloat(), 84);
    // The flag is the maximum over the stored lines, and the only invoiced one has just lost its
    // mark.
    EXPECT_FALSE(head.field("a4").asBoolean());
    EXPECT_TRUE(head.field("a6").isNull()) << "an empty refund clears it";
    // Without a refund HeadValues sets no day, so the empty fkdate of the request replaces the day
    // stored by Add.
    EXPECT_TRUE(head.field("sfkdate").isNull());
    EXPECT_EQ(head.field("djdate").asString(), "2024-04-03");
    EXPECT_EQ(head.field("ckkhdm").asString(), "CK-1");
    // The null invoice values are spelled out as 'null' so that one text compares all four
    // columns, with a3 stored as 0.
    EXPECT_EQ(value("SELECT printf('%s/%s/%s/%s', ifnull(a4, 'null'), ifnull(a5, 'null'), ifnull(a6, 'null'), a3) "
                    "FROM t03a02 WHERE mxguid = ?",
                    {second.S("mxguid")}),
              "null/null/null/0");
    EXPECT_EQ(pendingCostDate(), "<none>");
    EXPECT_EQ(callText("DoOthers", R"({"flag":"1","djdate":"2024-04-03"})"), "");
    EXPECT_EQ(pendingCostDate(), "2024-04-03");
    // Cleared twice over the next steps' needs: an unset flag must leave nothing pending, and the
    // date found after Delete must then come from Delete itself.
    DjChangeRequest.clear();
    EXPECT_EQ(callText("DoOthers", R"({"flag":"","djdate":"2024-04-03"})"), "");
    EXPECT_EQ(pendingCostDate(), "<none>");

    // The return has no Delete of its own; the list's class removes head and lines. The date it
    // leaves for the costs is the edited one, 2024-04-03, not the day of Add.
    reply = call("Tp0201", "Delete", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t03a01"), 0);
    EXPECT_EQ(count("t03a02"), 0);
    EXPECT_EQ(pendingCostDate(), "2024-04-03");
}

// The first half sends requests that are refused outright, the second a stored return whose edits
// fail and must change no line.
TEST_F(SalesReturnTest, ARefusedSaveLeavesNothing) {
    const std::vector<PageLine> good = {{.spdm = "SP-1", .a1 = "1", .a2 = "1"}};
    // A real sale, so that editing it as a return fails on its type and not for want of a
    // document; Layout() accepts type "203" alone.
    const std::string sale = saved("Tp020101", SalesBook::sale("201", "2024-04-01", "KH-A", good));
    // Code 2 marks a malformed request or bad value, code 1 a save with nothing to store or no
    // such document. A missing Records key therefore differs from an empty list in Add. The
    // unknown number is sent with valid lines and date, since Edit checks those before it looks
    // the document up.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "[", 2, "传入数据格式错误"},
        {"no date", "Add", salesReturn("", "KH-A", good), 2, "传入数据格式错误"},
        {"no customer", "Add", salesReturn("2024-04-02", "", good), 2, "传入数据格式错误"},
        {"no lines key", "Add", R"({"djdate":"2024-04-02","khdm":"KH-A"})", 2, "传入数据格式错误"},
        {"no lines", "Add", salesReturn("2024-04-02", "KH-A", {}), 1, "添加失败！"},
        {"only deleted lines", "Add",
         salesReturn("2024-04-02", "KH-A", {{.spdm = "SP-1", .a1 = "1", .a2 = "1", .flag = "3"}}), 1, "添加失败！"},
        {"a price that is no number", "Add",
         salesReturn("2024-04-02", "KH-A", {{.spdm = "SP-1", .a1 = "1", .a2 = "x"}}), 2, "保存失败！"},
        {"a refund without its account", "Add", salesReturn("2024-04-02", "KH-A", good, R"(,"fkje":"5")"), 2,
         "请选择付款账户！"},
        {"a refund from no account of the chart", "Add",
         salesReturn("2024-04-02", "KH-A", good, R"(,"fkje":"5","kmdm":"KM-NONE")"), 2, "请选择付款账户！"},
        {"a refund that is no number", "Add", salesReturn("2024-04-02", "KH-A", good, R"(,"fkje":"five")"), 2,
         "保存失败！"},
        {"an unknown number", "Edit",
         R"({"djbh":"XSTH-20240402-009","djdate":"2024-04-02","khdm":"KH-A",)"
         R"("Records":[{"flag":"1","spdm":"SP-1","a1":"1","a2":"1"}]})",
         1, "指定的记录不存在！"},
        {"a sale edited as a return", "Edit",
         R"({"djbh":")" + sale + R"(","djdate":"2024-04-02","khdm":"KH-A",)"
         R"("Records":[{"flag":"1","spdm":"SP-1","a1":"1","a2":"1"}]})",
         1, "指定的记录不存在！"},
        {"an edit without date", "Edit",
         R"({"djbh":"XSTH-20240402-009","khdm":"KH-A","Records":[{"flag":"1","spdm":"SP-1","a1":"1","a2":"1"}]})", 2,
         "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t03a01", "djtypebh = '203'"), 0);
    // The one line left is the sale's, so no refused Add stored lines without a head.
    EXPECT_EQ(count("t03a02"), 1);

    // Still number 001: the refused saves used up none.
    const std::string number = saved("Tp020102", salesReturn("2024-04-02", "KH-A", returned()));
    EXPECT_EQ(number, "XSTH-20240402-001");
    const std::string line = value("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {number});
    const auto edit = [&](const std::string& lines) {
        return call("Edit", R"({"djbh":")" + number + R"(","djdate":"2024-04-02","khdm":"KH-A","Records":)" + lines +
                                "}");
    };
    // Taken over the whole table, keys with quantities, so a lost, added or altered line of the
    // sale would show as well.
    const std::string before = value("SELECT group_concat(mxguid || a1, ';') FROM t03a02");
    // The deletion is valid by itself and stands before the unknown flag "4"; it must not survive
    // the failure of the edit.
    EXPECT_EQ(edit(R"([{"flag":"3","mxguid":")" + line + R"("},{"flag":"4"}])").I("ReturnCode"), 2);
    // Refers to the line as t01a25 does for box and lot numbers. The return's other line stays in
    // the table, so the refusal that follows is not about a return left without lines.
    ASSERT_TRUE(insert("t01a25", {{"djbh", number}, {"mxguid", line}, {"a1", 1.0}}));
    EXPECT_EQ(edit(R"([{"flag":"3","mxguid":")" + line + R"("}])").I("ReturnCode"), 4)
        << "a line with box and lot numbers stays";
    EXPECT_EQ(value("SELECT group_concat(mxguid || a1, ';') FROM t03a02"), before);
}

}  // namespace
