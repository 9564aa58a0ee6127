// Input invoices driven through the dispatch as the invoice form calls them:
// the invoice's life from Add to the list's Delete, the head's amount
// always that of its stored lines, the numbers that must stay unique and
// the saves that must leave nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/finance/invoice_testing/invoice_book.h"

using namespace orvo;

namespace {

class InputInvoiceTest : public invoicetest::InvoiceBook {
protected:
    InputInvoiceTest() : InvoiceBook("Tp040101", {"Plug_p040101", "Plug_p0401"}) {}

    static constexpr char kTwoLines[] =
        R"({"mxguid":"PAGE-KEY","spdm":"SP-1","a1":"10","a2":"2.5"},{"spdm":"SP-2","a1":"4","a2":"10.25"})";

    std::string add(const std::string& date = "2024-03-05", const std::string& fpbh = "FP-001",
                    const std::string& lines = kTwoLines) {
        const Json reply = call("Add", inputInvoice(date, fpbh, "GYS-E", "KP-A", lines));
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return value("SELECT djbh FROM t04a01 WHERE fpbh = ?", {fpbh});
    }

    // The request with one member set to a text.
    static std::string with(const std::string& request, const std::string& key, const std::string& text) {
        Json changed = Json::parse(request).value();
        changed.set(key, text);
        return changed.dump();
    }

    // The head's amount as its stored lines give it.
    void expectAmountOfLines(const std::string& number) {
        SCOPED_TRACE(number);
        EXPECT_DOUBLE_EQ(std::stod(value("SELECT a1 FROM t04a01 WHERE djbh = ?", {number})),
                         std::stod(value("SELECT total(a1 * a2) FROM t04a02 WHERE djbh = ?", {number})));
    }
};

TEST_F(InputInvoiceTest, AnInvoiceLivesFromAddThroughEditToTheListsDelete) {
    const std::string number = add();
    EXPECT_EQ(number, "JXFP-20240305-001");
    EXPECT_EQ(call("Add", inputInvoice("2024-03-05", "FP-002", "GYS-E", "KP-A", kTwoLines)).S("MSG"), "添加成功！");
    expectAmountOfLines(number);
    EXPECT_EQ(value("SELECT a1 FROM t04a01 WHERE djbh = ?", {number}), "66");  // the lines, not the page's 999
    DataSet head = rows("SELECT * FROM t04a01 WHERE djbh = ?", {number});
    EXPECT_EQ(head.field("djtypebh").asString(), "801");
    EXPECT_EQ(head.field("zt").asString(), "0");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_EQ(head.field("fprq").asString(), "2024-03-05");
    EXPECT_TRUE(head.field("sfzjgp").asBoolean());
    EXPECT_EQ(dec(head.field("a2").asString()), "进项备注");
    EXPECT_EQ(count("t04a02", "djbh = ? AND length(mxguid) = 36 AND mxguid <> 'PAGE-KEY'", {number}), 2);
    // The supplier's unit price of each product and the unit it invoices.
    EXPECT_EQ(value("SELECT a1 || '/' || kpdwdm FROM t01a31 WHERE djtypebh = '801' AND spdm = 'SP-2' "
                    "AND wldwdm = 'GYS-E'"),
              "10.25/KP-A");
    // Costs are recomputed in full: the request carries no date.
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "");

    // Loaded for the form: the lines, each a changed line with its amount,
    // the head's values once at the top.
    Json reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    auto lines = records(reply);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬"}));
    EXPECT_EQ(column(reply, "je"), (std::vector<std::string>{"25", "41"}));
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"2", "2"}));
    EXPECT_TRUE(hasMembers(lines[0], {{"sl", "10"}, {"a2", "2.5"}, {"djbh", number}, {"gysdm", ""}, {"bz", ""}}));
    EXPECT_TRUE(hasMembers(reply, {{"gysmc", "华东医药"}, {"kpdwmc", "甲开票单位"}, {"czymc", testkit::kAdminName},
                                   {"bz", "进项备注"}, {"a1", "66"}, {"fpbh", "FP-001"}, {"djdate", "2024-03-05"},
                                   {"sfzjgp", "True"}}));

    // Edit: the first line changed (sent back as loaded, with a number and
    // a key of another document that must not move it), the second
    // deleted, a new one; a new head value.
    Json first = lines[0], second = lines[1];
    first.set("a1", "20");
    first.set("djbh", "JXFP-20240305-002");
    second.set("flag", "3");
    DjChangeRequest.clear();
    Json request = Json::parse(inputInvoice("2024-03-05", "FP-001", "GYS-E", "KP-B", "", R"(,"djbh":")" + number +
                                                                                            R"(","a2":"改过")"))
                       .value();
    Json& edits = *request.find("Records");
    edits.push_back(first);
    edits.push_back(second);
    edits.push_back(Json::parse(R"({"flag":"1","spdm":"SP-3","a1":"1","a2":"100"})").value());
    reply = call("Edit", request.dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(count("t04a02", "djbh = ?", {number}), 2);
    EXPECT_EQ(value("SELECT djbh FROM t04a02 WHERE mxguid = ?", {first.S("mxguid")}), number);
    expectAmountOfLines(number);
    EXPECT_EQ(value("SELECT a1 FROM t04a01 WHERE djbh = ?", {number}), "150");
    EXPECT_EQ(value("SELECT kpdwdm FROM t04a01 WHERE djbh = ?", {number}), "KP-B");
    EXPECT_EQ(dec(value("SELECT a2 FROM t04a01 WHERE djbh = ?", {number})), "改过");
    EXPECT_EQ(value("SELECT kpdwdm FROM t01a31 WHERE spdm = 'SP-3' AND wldwdm = 'GYS-E'"), "KP-B");
    EXPECT_EQ(count("t04a02", "djbh = 'JXFP-20240305-002'"), 2) << "the other invoice keeps its lines";
    EXPECT_TRUE(DjChangeRequest.peek());

    // The list deletes the whole invoice.
    reply = call("Tp0401", "Delete", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t04a01", "djbh = ?", {number}), 0);
    EXPECT_EQ(count("t04a02", "djbh = ?", {number}), 0);
    EXPECT_EQ(count("t04a02"), 2);
}

TEST_F(InputInvoiceTest, ARefusedSaveLeavesNothing) {
    add("2024-03-05", "FP-O'1");
    ASSERT_TRUE(exec("CREATE TRIGGER refuse_sp3 BEFORE INSERT ON t04a02 WHEN NEW.spdm = 'SP-3' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto invoice = [](const std::string& fpbh, const std::string& lines, const std::string& date = "2024-03-06") {
        return inputInvoice(date, fpbh, "GYS-S", "KP-B", lines);
    };
    const std::vector<testkit::Answer> answers = {
        {"a number another input invoice has", "Add", invoice("FP-O'1", kTwoLines), 2, "发票编号不允许重复！"},
        {"no lines", "Add", invoice("FP-2", ""), 2, "添加失败！"},
        {"a failing line statement", "Add",
         invoice("FP-2", R"({"spdm":"SP-1","a1":"1","a2":"1"},{"spdm":"SP-3","a1":"1","a2":"1"})"), 2, "添加失败！"},
        {"a line member that names no column", "Add", invoice("FP-2", R"({"spdm":"SP-1","price":"1"})"), 2,
         "添加失败！"},
        {"a quantity that is no number", "Add", invoice("FP-2", R"({"spdm":"SP-1","a1":"ten","a2":"1"})"), 2,
         "添加失败！"},
        {"a document date that is no date", "Add", invoice("FP-2", kTwoLines, "2024-13-45"), 2, "添加失败！"},
        {"an invoice date that is no date", "Add", with(invoice("FP-2", kTwoLines), "fprq", "someday"), 2,
         "添加失败！"},
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
        {"an unknown number", "Edit", R"({"djbh":"JXFP-20240305-009","Records":[]})", 1, "指定的记录不存在！"},
        {"no number", "Edit", R"({"Records":[]})", 1, "指定的记录不存在！"},
    };
    DjChangeRequest.clear();
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t04a01"), 1);
    EXPECT_EQ(count("t04a02"), 2);
    EXPECT_EQ(count("t01a31", "wldwdm = 'GYS-S'"), 0);
    EXPECT_FALSE(DjChangeRequest.peek());

    // The day's first number is still free.
    EXPECT_EQ(add("2024-03-06", "FP-2"), "JXFP-20240306-001");
}

TEST_F(InputInvoiceTest, LinesBelongToTheirInvoice) {
    const std::string mine = add("2024-03-05", "FP-1"), other = add("2024-03-06", "FP-2");
    const std::string myLine = value("SELECT mxguid FROM t04a02 WHERE djbh = ? ORDER BY id", {mine});
    const std::string otherLine = value("SELECT mxguid FROM t04a02 WHERE djbh = ? ORDER BY id", {other});
    const auto edit = [&](const std::string& lines) {
        return call("Edit", inputInvoice("2024-03-05", "FP-1", "GYS-E", "KP-A", lines, R"(,"djbh":")" + mine + "\""));
    };

    // A changed line of another invoice fails the whole edit.
    Json reply = edit(R"({"flag":"3","mxguid":")" + myLine + R"("},{"flag":"2","mxguid":")" + otherLine +
                      R"(","a1":"99"})");
    EXPECT_EQ(reply.I("ReturnCode"), 1) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "修改失败！");
    EXPECT_EQ(count("t04a02", "djbh = ?", {mine}), 2);
    EXPECT_EQ(value("SELECT a1 FROM t04a02 WHERE mxguid = ?", {otherLine}), "10");

    // A delete with another invoice's key or none deletes nothing; a line
    // with another flag is left alone.
    reply = edit(R"({"flag":"3","mxguid":")" + otherLine + R"("},{"flag":"3","mxguid":""},)"
                 R"({"flag":"9","mxguid":")" + myLine + R"(","a1":"77"})");
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t04a02"), 4);
    EXPECT_EQ(value("SELECT a1 FROM t04a02 WHERE mxguid = ?", {myLine}), "10");

    // An invoice whose lines are all deleted keeps its head, with amount 0,
    // and cannot be loaded.
    const std::string second = value("SELECT mxguid FROM t04a02 WHERE djbh = ? ORDER BY id DESC", {mine});
    reply = edit(R"({"flag":"3","mxguid":")" + myLine + R"("},{"flag":"3","mxguid":")" + second + R"("})");
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(value("SELECT a1 FROM t04a01 WHERE djbh = ?", {mine}), "0");
    EXPECT_EQ(call("GetList", R"({"djbh":")" + mine + R"("})").S("MSG"), "没有信息返回");
}

TEST_F(InputInvoiceTest, AnEditKeepsNumberTypeOperatorAndIsOpenAgain) {
    const std::string number = add();
    ASSERT_TRUE(exec("UPDATE t04a01 SET zt = '1', czydm = 'FIRST-OPERATOR' WHERE djbh = ?", {number}));
    ASSERT_TRUE(insert("t04a03", {{"djbh", number}, {"dkdate", "2024-03-31"}, {"a1", 0.13}, {"a2", 8.58}}));
    // An edit to a number another input invoice has is accepted.
    add("2024-03-07", "FP-OTHER");
    Json reply = call("Edit", inputInvoice("2024-04-01", "FP-OTHER", "GYS-S", "KP-B", "",
                                           R"(,"djbh":")" + number + R"(","djtypebh":"999","zt":"1")"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    DataSet head = rows("SELECT * FROM t04a01 WHERE djbh = ?", {number});
    EXPECT_EQ(head.field("zt").asString(), "0");
    EXPECT_EQ(head.field("djtypebh").asString(), "801");
    EXPECT_EQ(head.field("djdate").asString(), "2024-03-05");
    EXPECT_EQ(head.field("czydm").asString(), "FIRST-OPERATOR");
    EXPECT_EQ(head.field("fpbh").asString(), "FP-OTHER");
    EXPECT_EQ(head.field("gysdm").asString(), "GYS-S");
    EXPECT_EQ(count("t04a03", "djbh = ?", {number}), 1) << "an edit leaves the deduction on record";
}

TEST_F(InputInvoiceTest, SmallerActions) {
    EXPECT_EQ(call("GetComboBoxData", "").S("MSG"), "没有信息返回");
    add("2024-03-05", "FP-1");
    add("2024-03-06", "FP-2");
    Json reply = call("GetComboBoxData", "");
    EXPECT_EQ(column(reply, "fpbh"), (std::vector<std::string>{"FP-1", "FP-2"}));

    // The active unit last used with the supplier, any document type.
    reply = call("DoOthers", R"({"fb":"1","gysdm":"GYS-E"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"kpdwdm", "KP-A"}, {"kpdwmc", "甲开票单位"}}));
    ASSERT_TRUE(exec("UPDATE t01a31 SET kpdwdm = 'KP-X' WHERE wldwdm = 'GYS-E'"));
    reply = call("DoOthers", R"({"fb":"1","gysdm":"GYS-E"})");
    EXPECT_TRUE(hasMembers(reply, {{"kpdwdm", ""}, {"kpdwmc", ""}})) << "a disabled unit is not offered";
    // The last unit price of a product from the supplier.
    reply = call("DoOthers", R"({"fb":"2","gysdm":"GYS-E","spdm":"SP-2"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "添加成功！"}, {"a1", "10.25"}}));
    EXPECT_EQ(call("DoOthers", R"({"fb":"2","gysdm":"GYS-N","spdm":"SP-2"})").S("a1"), "");
    EXPECT_EQ(callText("DoOthers", R"({"fb":"9"})"), "");
    EXPECT_EQ(call("DoOthers", "not json").S("MSG"), "传入数据格式错误");
    for (const char* action : {"Delete", "GetSingle", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "") << action;
    EXPECT_EQ(call("GetList", "not json").S("MSG"), "传入数据格式错误");
}

}  // namespace
