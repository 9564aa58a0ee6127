// Purchase receipts driven through the dispatch as the receipt page calls
// them: the document's life from Add to the list's Delete, the head always
// agreeing with its stored lines, and the saves that must leave nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Runs the receipt module's actions through call() and then reads the tables directly, so both the
// reply and what was stored are checked. SetUp seeds the supplier, warehouse, staff member,
// invoicing unit and products that the requests refer to, and receipt() builds the standard
// request most tests start from. expectHeadAgreesWithLines recomputes the head's totals from the
// stored lines after a save. DjChangeRequest is global state that outlives a single test, so it is
// cleared on both sides of each one.
class PurchaseReceiptTest : public testkit::ModuleTest {
protected:
    // Tp010101 is the class call() reaches when a test names none. The life-cycle test also calls
    // Tp0101 by name to delete a whole document.
    PurchaseReceiptTest() : ModuleTest("Tp010101", {"Plug_p010101", "Plug_p0101"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // The request keeps the earliest date it is given, so a leftover 2024-01-10 from another
        // test would hide the 2024-03-05 expected here. It has to be empty before the first save.
        DjChangeRequest.clear();
        // Names are stored encrypted, here and in the inserts below. GetList is later expected to
        // return them in plain text.
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-1"}, {"a2", "001"}, {"a3", enc("华东医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"a3", enc("张三")}, {"zt", 1}}));
        // a10 is the deduction rate that DoOthers option "1" returns for this unit.
        ASSERT_TRUE(insert("t01a07", {{"kpdwdm", "KP-1"}, {"a3", enc("华东开票")}, {"a10", 0.13}, {"zt", 1}}));
        // SP-3 is not used by receipt(), so a test can add it as a product the document did not
        // have before.
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}, {"SP-3", "头孢"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));
        // A payment is accepted only if its kmdm exists in t01a08, so the key is read from the
        // stored account. Requests refer to it as <cash>.
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    }
    void TearDown() override {
        DjChangeRequest.clear();
        ModuleTest::TearDown();
    }

    // A receipt of three lines, the second bought with an invoice.
    static std::string receipt(const std::string& date, const std::string& extraHead = "") {
        // The date is sent twice because Add numbers the document from "djbh" and dates it from
        // "djdate". The head's a2, a4, a8, a7 and czydm contradict the lines and the login, so
        // copying them would show. The lines give quantity 10 + 4 + 2 = 16, amount 25 + 40 + 6 =
        // 71 and invoiced amount 4 * 11 = 44. extraHead is spliced in after a11 and must start
        // with its own comma.
        return R"({"djbh":")" + date + R"(","djtypebh":"101","djdate":")" + date +
               R"(","gysdm":"GYS-1","zydm":"ZY-1","ckdm":"CK-1","czydm":"SOMEONE-ELSE","a2":"999","a4":"999",)"
               R"("a8":"999","a7":"false","a9":"第一批","a11":"5")" +
               extraHead +
               R"(,"Records":[{"mxguid":"","spdm":"SP-1","a1":"10","a2":"2.5","a3":"false"},)"
               R"({"spdm":"SP-2","a1":"4","a2":"10","a3":"true","kpdwdm":"KP-1","a4":"4","a5":"11","a6":"44","a8":"0.13"},)"
               R"({"spdm":"SP-1","a1":"2","a2":"3","a3":"0"}]})";
    }

    // The query has no condition, so this is only meaningful while a single receipt is stored.
    std::string onlyNumber() { return value("SELECT djbh FROM t02a01"); }

    // The head's totals and product list as its stored lines give them.
    void expectHeadAgreesWithLines(const std::string& number) {
        SCOPED_TRACE(number);
        // total() gives 0 rather than NULL when there are no rows and skips NULL products, which
        // matches the ifnull() in the module's own totals. max(a3) is 1 as soon as one line is
        // invoiced.
        DataSet lines = rows(
            "SELECT total(a1) AS q, total(a1 * a2) AS amount, total(CASE WHEN a3 THEN a4 * a5 ELSE 0 END) AS inv, "
            "max(a3) AS invoiced FROM t02a02 WHERE djbh = ?",
            {number});
        DataSet head = rows("SELECT a2, a4, a8, a7 FROM t02a01 WHERE djbh = ?", {number});
        // A failed ASSERT leaves only this helper and the calling test goes on. It keeps the field
        // reads below from running without a head row.
        ASSERT_EQ(head.recordCount(), 1u);
        EXPECT_DOUBLE_EQ(head.field("a2").asFloat(), lines.field("q").asFloat());
        EXPECT_DOUBLE_EQ(head.field("a4").asFloat(), lines.field("amount").asFloat());
        EXPECT_DOUBLE_EQ(head.field("a8").asFloat(), lines.field("inv").asFloat());
        EXPECT_EQ(head.field("a7").asBoolean(), lines.field("invoiced").asInteger() == 1);
    }

    std::string productList(const std::string& number) {
        return value("SELECT a1 FROM t02a01 WHERE djbh = ?", {number});
    }
};

// Each step works on what the previous one stored, so the ReturnCode checks are ASSERTs: after a
// failed step the later expectations would mean nothing.
TEST_F(PurchaseReceiptTest, AReceiptLivesFromAddThroughEditToTheListsDelete) {
    Json reply = call("Add", receipt("2024-03-05"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    const std::string number = onlyNumber();
    // The number is built from the date sent in "djbh" plus a counter for that day, starting at
    // 001.
    EXPECT_EQ(number, "CGD-20240305-001");
    expectHeadAgreesWithLines(number);
    EXPECT_EQ(value("SELECT a2 FROM t02a01"), "16");  // the lines, not the page's 999
    // Each code is followed by one backslash, and SP-1 is listed once although two lines carry it.
    EXPECT_EQ(productList(number), "SP-1\\SP-2\\");
    EXPECT_EQ(value("SELECT ifnull(spdm, '') FROM t02a01"), "") << "the head's product is the page's: none sent";
    // The request named SOMEONE-ELSE; Add takes the operator from the login instead.
    EXPECT_EQ(value("SELECT czydm FROM t02a01"), testkit::kAdminCode);
    EXPECT_EQ(dec(value("SELECT a9 FROM t02a01")), "第一批");
    EXPECT_EQ(count("t02a02", "ifnull(mxguid, '') = ''"), 0) << "every line gets a key";
    // Last prices of each product from the supplier: the later line wins.
    EXPECT_EQ(value("SELECT a1 FROM t01a31 WHERE djtypebh = '101' AND spdm = 'SP-1' AND wldwdm = 'GYS-1'"), "3");
    // The last-price row also keeps the invoicing unit of the line it came from.
    EXPECT_EQ(value("SELECT kpdwdm FROM t01a31 WHERE spdm = 'SP-2'"), "KP-1");
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-03-05");

    // Loaded for the form: every line marked as changed, names and head values.
    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    auto lines = records(reply);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(column(reply, "zt"), (std::vector<std::string>{"2", "2", "2"}));
    // The query returns spmc empty and the name is filled in afterwards. Lines come in id order,
    // the order they were entered.
    EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬", "阿莫西林"}));
    EXPECT_EQ(lines[1].S("kpdwmc"), "华东开票");
    EXPECT_EQ(lines[1].S("daipiao"), "是");
    EXPECT_EQ(reply.S("gysmc"), "华东医药");
    EXPECT_EQ(reply.S("ckmc"), "总仓");
    EXPECT_EQ(reply.S("a9"), "第一批");
    EXPECT_EQ(reply.S("czymc"), testkit::kAdminName);

    // Edit: the first line changed, the second deleted, a new one added;
    // the loaded lines are sent back with their display columns.
    Json first = lines[0], second = lines[1];
    // The line still carries the zt of "2" it was loaded with, so it is saved as a change without
    // setting the flag.
    first.set("a1", "20");
    second.set("zt", "3");
    Json request = Json::parse(R"({"djbh":")" + number +
                               R"(","gysdm":"GYS-1","zydm":"ZY-1","ckdm":"CK-1","a9":"改过","Records":[]})")
                       .value();
    // A reference into request, so the lines pushed below become part of what is sent.
    Json& edits = *request.find("Records");
    edits.push_back(first);
    edits.push_back(second);
    edits.push_back(Json::parse(R"({"zt":"1","spdm":"SP-3","a1":"1","a2":"100","a3":"0"})").value());
    reply = call("Edit", request.dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    expectHeadAgreesWithLines(number);
    // Three lines, less the deleted one, plus the new one. The original third line was not sent at
    // all and stays as it was.
    EXPECT_EQ(count("t02a02", "djbh = ?", {number}), 3);
    // 20 for the changed line, 2 for the line that was not sent and 1 for the new one.
    EXPECT_EQ(value("SELECT a2 FROM t02a01"), "23");
    // SP-2 disappears because its only line was deleted.
    EXPECT_EQ(productList(number), "SP-1\\SP-3\\");
    EXPECT_EQ(dec(value("SELECT a9 FROM t02a01")), "改过");
    EXPECT_EQ(value("SELECT djdate FROM t02a01"), "2024-03-05");

    // The list deletes the whole document.
    reply = call("Tp0101", "Delete", R"({"djbh":")" + number + R"(","djdate":"2024-03-05"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t02a01"), 0);
    EXPECT_EQ(count("t02a02"), 0);
}

// The requests fail at different stages, some before anything is written and one after a line was
// already accepted. The outcome must be the same for all: no rows, no prices, no cost request and
// no number used up.
TEST_F(PurchaseReceiptTest, ARefusedSaveLeavesNothingAndGivesItsNumberBack) {
    // A line statement that fails inside the save.
    ASSERT_TRUE(exec("CREATE TRIGGER refuse_sp3 BEFORE INSERT ON t02a02 WHEN NEW.spdm = 'SP-3' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The SP-1 line is acceptable and comes before the one the trigger rejects, so there is an
    // insert to undo.
    const std::string failing =
        R"({"djbh":"2024-03-05","djdate":"2024-03-05","gysdm":"GYS-1","Records":[)"
        R"({"spdm":"SP-1","a1":"1","a2":"1"},{"spdm":"SP-3","a1":"1","a2":"1"}]})";
    // Each row holds a label, the action, the request, and the expected code and message. Bad
    // values fall back to the action's general failure reply, while a payment without an account
    // keeps its own message.
    const std::vector<testkit::Answer> answers = {
        {"a failing line statement", "Add", failing, 2, "添加失败！"},
        {"a line member that names no column", "Add",
         R"({"djbh":"2024-03-05","djdate":"2024-03-05","Records":[{"spdm":"SP-1","price":"1"}]})", 2,
         "添加失败！"},
        {"a quantity that is no number", "Add",
         R"({"djbh":"2024-03-05","djdate":"2024-03-05","Records":[{"spdm":"SP-1","a1":"ten"}]})", 2,
         "添加失败！"},
        {"no lines", "Add", R"({"djbh":"2024-03-05","djdate":"2024-03-05","Records":[]})", 2, "添加失败！"},
        {"a number date that is no date", "Add",
         R"({"djbh":"2024-13-45","djdate":"2024-03-05","Records":[{"spdm":"SP-1","a1":"1"}]})", 2,
         "添加失败！"},
        {"a payment without its account", "Add",
         R"({"djbh":"2024-03-05","djdate":"2024-03-05","a5":"50","Records":[{"spdm":"SP-1","a1":"1"}]})", 2,
         "请选择付款账户！"},
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
        {"an unknown number", "Edit", R"({"djbh":"CGD-20240305-009","Records":[]})", 1, "指定的记录不存在！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t02a01"), 0);
    EXPECT_EQ(count("t02a02"), 0);
    // Add records prices only after all lines are inserted, so a rejected line stops it before the
    // first price.
    EXPECT_EQ(count("t01a31"), 0);
    // The date is handed over in Commit, which none of these saves reaches.
    EXPECT_FALSE(DjChangeRequest.peek());

    // The first number of the day is still free.
    ASSERT_EQ(call("Add", receipt("2024-03-05")).I("ReturnCode"), 0);
    // 001 and not 002. The trigger still exists, but this receipt has no SP-3 line to set it off.
    EXPECT_EQ(onlyNumber(), "CGD-20240305-001");
}

// The head's spdm is separate from the product list in a1. Add sets it explicitly from the
// request, while Edit does not pass it on.
TEST_F(PurchaseReceiptTest, TheHeadsProductIsThePagesAndAnEditKeepsIt) {
    ASSERT_EQ(call("Add", receipt("2024-03-05", R"(,"spdm":"SP-2")")).I("ReturnCode"), 0);
    EXPECT_EQ(value("SELECT spdm FROM t02a01"), "SP-2") << "not the first line's SP-1";
    const std::string number = onlyNumber();
    // Empty Records leave the stored lines alone, so this edit touches only the head.
    Json reply = call("Edit", R"({"djbh":")" + number + R"(","gysdm":"GYS-1","spdm":"SP-3","Records":[]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(value("SELECT spdm FROM t02a01"), "SP-2");

    // An edit whose line the tables do not take fails as a whole.
    const std::string line = value("SELECT mxguid FROM t02a02 ORDER BY id");
    for (const std::string& bad : {R"({"zt":"2","mxguid":")" + line + R"(","price":"1"})",
                                   R"({"zt":"2","mxguid":")" + line + R"(","a1":"ten"})"}) {
        SCOPED_TRACE(bad);
        reply = call("Edit", R"({"djbh":")" + number + R"(","gysdm":"GYS-1","Records":[)" + bad + "]}");
        EXPECT_EQ(reply.I("ReturnCode"), 1) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "修改失败！");
        EXPECT_EQ(value("SELECT a1 FROM t02a02 WHERE mxguid = ?", {line}), "10");
    }
}

// Two receipts of three lines each are stored, and every edit goes to the first. mine is a line of
// that receipt and other a line of the second.
TEST_F(PurchaseReceiptTest, LinesBelongToTheirDocument) {
    ASSERT_EQ(call("Add", receipt("2024-03-05")).I("ReturnCode"), 0);
    ASSERT_EQ(call("Add", receipt("2024-03-06")).I("ReturnCode"), 0);
    const std::string other = value("SELECT mxguid FROM t02a02 WHERE djbh = 'CGD-20240306-001' ORDER BY id");
    const std::string mine = value("SELECT mxguid FROM t02a02 WHERE djbh = 'CGD-20240305-001' ORDER BY id");
    auto edit = [&](const std::string& lines) {
        return call("Edit", R"({"djbh":"CGD-20240305-001","Records":[)" + lines + "]}");
    };

    // A changed line of another document fails the whole edit.
    Json reply = edit(R"({"zt":"3","mxguid":")" + mine + R"("},{"zt":"2","mxguid":")" + other + R"(","a1":"99"})");
    EXPECT_EQ(reply.I("ReturnCode"), 1) << reply.dump();
    // The valid delete came first in the request, so three remaining lines show that it was undone
    // together with the failed change.
    EXPECT_EQ(count("t02a02", "djbh = 'CGD-20240305-001'"), 3);
    EXPECT_EQ(value("SELECT a1 FROM t02a02 WHERE mxguid = ?", {other}), "10");

    // A delete with another document's key or no key deletes nothing.
    reply = edit(R"({"zt":"3","mxguid":")" + other + R"("},{"zt":"3","mxguid":""},{"zt":"3"})");
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // Unlike a change, a delete that matches no line of this document is passed over without
    // failing the edit, so both receipts keep their three lines.
    EXPECT_EQ(count("t02a02"), 6);

    // A line that a payment names stays; the rest of the edit is saved.
    ASSERT_TRUE(insert("t02a03", {{"mxguid", mine}, {"djbh", "CGD-20240305-001"}, {"a2", 1.0}}));
    reply = edit(R"({"zt":"3","mxguid":")" + mine + R"("},{"zt":"1","spdm":"SP-3","a1":"1","a2":"1"})");
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t02a02", "mxguid = ?", {mine}), 1);
    // Three original lines, including the one the payment holds, plus the new SP-3 line.
    EXPECT_EQ(count("t02a02", "djbh = 'CGD-20240305-001'"), 4);
    expectHeadAgreesWithLines("CGD-20240305-001");

    // Deleting one line through the receipt: refused while referenced,
    // otherwise the head follows.
    EXPECT_EQ(call("Delete", R"({"mxguid":")" + mine + R"("})").I("ReturnCode"), 4);
    // SP-3 picks out the line added by the edit above, which no payment names.
    const std::string last = value("SELECT mxguid FROM t02a02 WHERE djbh = 'CGD-20240305-001' AND spdm = 'SP-3'");
    EXPECT_EQ(call("Delete", R"({"mxguid":")" + last + R"("})").I("ReturnCode"), 0);
    EXPECT_EQ(count("t02a02", "djbh = 'CGD-20240305-001'"), 3);
    expectHeadAgreesWithLines("CGD-20240305-001");
    // mxguid is a required member, so an empty one is turned away with 2 before the lookup; a key
    // that matches no line would give 1.
    EXPECT_EQ(call("Delete", R"({"mxguid":""})").I("ReturnCode"), 2);
}

TEST_F(PurchaseReceiptTest, PaymentsNameTheirAccountAndDate) {
    // Only the amount and the account are sent. With no sfkdate in the request, the payment takes
    // the document's date.
    Json reply = call("Add", receipt("2024-03-05", R"(,"a5":"20","kmdm":"<cash>")"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(value("SELECT sfkdate FROM t02a01"), "2024-03-05");
    EXPECT_EQ(value("SELECT a5 FROM t02a01"), "20");
}

// The earliest date is saved second, so keeping either the first or the last date would fail.
TEST_F(PurchaseReceiptTest, TheCostRequestKeepsTheEarliestDate) {
    ASSERT_EQ(call("Add", receipt("2024-03-05")).I("ReturnCode"), 0);
    ASSERT_EQ(call("Add", receipt("2024-01-10")).I("ReturnCode"), 0);
    ASSERT_EQ(call("Add", receipt("2024-02-01")).I("ReturnCode"), 0);
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-01-10");
}

TEST_F(PurchaseReceiptTest, SmallerActions) {
    // MakeBH accepts an empty request, and with no receipts stored the count plus one is 1.
    EXPECT_EQ(call("MakeBH", "").I("BH"), 1);
    ASSERT_EQ(call("Add", receipt("2024-03-05")).I("ReturnCode"), 0);
    EXPECT_EQ(call("MakeBH", "").I("BH"), 2);

    Json reply = call("DoOthers", R"({"fb":"1","kpdwdm":"KP-1"})");
    EXPECT_EQ(reply.S("dksl"), "0.13");
    reply = call("DoOthers", R"({"fb":"2","spdm":"SP-2","gysdm":"GYS-1"})");
    ASSERT_EQ(records(reply).size(), 1u);
    // a2 is the invoice price, 11, not the purchase price of 10 on the same line.
    EXPECT_EQ(records(reply)[0].S("a2"), "11");
    // The Add above left a request for 2024-03-05. Clearing it means the next peek shows only what
    // option "3" asked for.
    DjChangeRequest.clear();
    reply = call("DoOthers", R"({"fb":"3","djdate":"2024-02-02"})");
    EXPECT_EQ(reply.S("strDjDate"), "2024-02-02");
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-02-02");
    // An option outside the table gives empty text instead of JSON, as does an action the module
    // does not serve, so both are read with callText.
    EXPECT_EQ(callText("DoOthers", R"({"fb":"9"})"), "");
    EXPECT_EQ(callText("GetSingle", "{}"), "");

    // A number without lines is answered as an empty list, not as an error.
    reply = call("GetList", R"({"djbh":"CGD-19990101-001"})");
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    EXPECT_EQ(reply.S("Records"), "{}");
}

}  // namespace
