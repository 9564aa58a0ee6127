// Output invoices driven through the dispatch as the invoice form calls
// them: the invoice's life from Add to the list's Delete, the last prices
// kept per customer, the strict checks on numbers and lines, and the
// unit's output-tax rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/finance/invoice_testing/invoice_book.h"

using namespace orvo;

namespace {

// Sends JSON requests to the output invoice form and checks both the reply and the rows left
// behind: heads in t04a11, lines in t04a12, last prices in t01a31, units in t01a07. The helpers
// below build an Add request and read back prices and totals, while the inherited ones do the
// calls and the SQL. One test follows a single invoice, so its steps depend on their order.
// Another saves two invoices and expects refused requests to leave them as they were. The last
// reads and writes a unit's rate. Expected numbers ending in -001 need a book without earlier
// invoices of that day.
class OutputInvoiceTest : public invoicetest::InvoiceBook {
protected:
    OutputInvoiceTest() : InvoiceBook("Tp040202", {"Plug_p040202", "Plug_p0402"}) {}

    // The lines come to 10 × 2.5 = 25 and 4 × 10.25 = 41, together 66. One sends its numbers as
    // text and the other as JSON numbers, so both forms are exercised.
    static constexpr char kTwoLines[] =
        R"({"spdm":"SP-1","sl":"10","dj":"2.5"},{"spdm":"SP-2","sl":4,"dj":10.25,"mxguid":"PAGE-KEY"})";

    Json add(const std::string& date = "2024-03-05", const std::string& fpbh = "XF-001",
             const std::string& lines = kTwoLines, const std::string& khdm = "KH-A") {
        // The customer goes before the lines here but after them in add's own parameters. They are
        // all strings, so the compiler would not notice a swap.
        return call("Add", outputInvoice(date, fpbh, khdm, "KP-A", lines));
    }

    // A last price of the customer: "a1/kpdwdm/a2" of its t01a31 row.
    std::string lastPrice(const std::string& khdm, const std::string& spdm) {
        // Type 802 is the one the invoice head carries. An empty spdm selects the customer's own
        // row, which belongs to no product.
        DataSet row = rows("SELECT a1, kpdwdm, a2 FROM t01a31 WHERE djtypebh = '802' AND wldwdm = ? AND spdm = ?",
                           {khdm, spdm});
        // A missing row must read differently from a row with empty fields, which would give "//".
        if (row.isEmpty()) return "none";
        return row.field("a1").asString() + "/" + row.field("kpdwdm").asString() + "/" + row.field("a2").asString();
    }

    void expectAmountOfLines(const std::string& number) {
        SCOPED_TRACE(number);
        // SQLite's total() gives 0.0 rather than NULL for an invoice without lines, so stod still
        // has a number to read.
        EXPECT_DOUBLE_EQ(std::stod(value("SELECT a1 FROM t04a11 WHERE djbh = ?", {number})),
                         std::stod(value("SELECT total(a1 * a2) FROM t04a12 WHERE djbh = ?", {number})));
    }
};

// One invoice goes through every stage under the number Add returned. The edit reuses the lines
// GetList delivered, and the later look-ups rely on the prices that Add and Edit left behind.
TEST_F(OutputInvoiceTest, AnInvoiceLivesFromAddThroughEditToTheListsDelete) {
    Json reply = add();
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "保存成功！");
    const std::string number = reply.S("djbh");
    EXPECT_EQ(number, "XXFP-20240305-001");
    EXPECT_EQ(reply.S("id"), value("SELECT id FROM t04a11 WHERE djbh = ?", {number}));
    DataSet head = rows("SELECT * FROM t04a11 WHERE djbh = ?", {number});
    EXPECT_EQ(head.field("djtypebh").asString(), "802");
    EXPECT_EQ(head.field("zt").asString(), "0");
    EXPECT_EQ(head.field("a1").asString(), "66");  // the lines, not the page's 999
    EXPECT_EQ(head.field("kpsl").asString(), "0.17");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_FALSE(head.field("sffxskp").asBoolean());
    // The remark is stored encrypted, so the column has to be decrypted before it is compared.
    EXPECT_EQ(dec(head.field("a2").asString()), "销项备注");
    // Both stored keys have 36 characters, so the page's eight-character "PAGE-KEY" was not kept.
    EXPECT_EQ(count("t04a12", "djbh = ? AND length(mxguid) = 36", {number}), 2);
    // Per product the price as unit and invoice price with the unit; the
    // customer's own row names the unit last used.
    EXPECT_EQ(lastPrice("KH-A", "SP-2"), "10.25/KP-A/10.25");
    EXPECT_EQ(lastPrice("KH-A", ""), "0/KP-A/0");
    EXPECT_FALSE(DjChangeRequest.peek()) << "output invoices ask for no cost recomputation";

    // Loaded for the form: the lines with names and amounts, the head's
    // values from the last row.
    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    auto lines = records(reply);
    // This has to stop the test on failure, because the lines are indexed and sent back further
    // down.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬"}));
    EXPECT_EQ(column(reply, "je"), (std::vector<std::string>{"25", "41"}));
    // Loaded lines already carry flag 2, which Edit takes as a changed line, so the first one can
    // go back without setting a flag.
    EXPECT_TRUE(hasMembers(lines[1], {{"sl", "4"}, {"dj", "10.25"}, {"flag", "2"}, {"khmc", "北京医药"},
                                      {"a2", "销项备注"}}));
    EXPECT_TRUE(hasMembers(reply, {{"kpdwmc", "甲开票单位"}, {"khmc", "北京医药"}, {"czymc", testkit::kAdminName},
                                   {"bz", "销项备注"}, {"a1", "66"}, {"kpsl", "0.17"}, {"fpbh", "XF-001"},
                                   {"sffxskp", "False"}, {"djdate", "2024-03-05"}}));

    // Edit: the first line changed, the second removed (its price is still
    // recorded), a new one; another customer, unit and date.
    Json first = lines[0], second = lines[1];
    first.set("sl", "20");
    second.set("flag", "3");
    // The new price on the removed line shows up only as KH-B's last price of 11 and adds nothing
    // to the amount.
    second.set("dj", "11");
    Json request =
        Json::parse(outputInvoice("2024-03-08", "XF-001", "KH-B", "KP-B", "", R"(,"djbh":")" + number + "\""))
            .value();
    // This refers into the request itself, so the lines must be pushed before the request is
    // dumped.
    Json& edits = *request.find("Records");
    edits.push_back(first);
    edits.push_back(second);
    edits.push_back(Json::parse(R"({"flag":"1","spdm":"SP-3","sl":"1","dj":"100"})").value());
    // Add leaves the status at 0. Raising it first makes an edit that resets it visible.
    ASSERT_TRUE(exec("UPDATE t04a11 SET zt = '1'"));
    reply = call("Edit", request.dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("djbh"), number);
    EXPECT_EQ(reply.S("id"), value("SELECT id FROM t04a11 WHERE djbh = ?", {number}));
    expectAmountOfLines(number);
    head = rows("SELECT * FROM t04a11 WHERE djbh = ?", {number});
    EXPECT_EQ(head.field("a1").asString(), "150");
    EXPECT_EQ(head.field("khdm").asString(), "KH-B");
    EXPECT_EQ(head.field("djdate").asString(), "2024-03-08");
    EXPECT_EQ(head.field("zt").asString(), "1") << "an edit keeps the status";
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_EQ(count("t04a12", "djbh = ?", {number}), 2);
    EXPECT_EQ(lastPrice("KH-B", "SP-2"), "11/KP-B/11");
    EXPECT_EQ(lastPrice("KH-B", ""), "0/KP-B/0");

    // The look-ups of the form: the unit last used for the customer (while
    // it is active) and the last prices of a product.
    reply = call("DoOthers", R"({"flag":"2","khdm":"KH-B"})");
    ASSERT_EQ(records(reply).size(), 1u);
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"kpdwdm", "KP-B"}, {"kpsl", "0.18"}}));
    ASSERT_TRUE(exec("UPDATE t01a07 SET zt = 0 WHERE kpdwdm = 'KP-B'"));
    EXPECT_EQ(call("DoOthers", R"({"flag":"2","khdm":"KH-B"})").S("MSG"), "没有信息返回");
    // The invoice has moved to KH-B, yet KH-A keeps the price and unit recorded when it was added.
    reply = call("DoOthers", R"({"flag":"3","khdm":"KH-A","spdm":"SP-1"})");
    ASSERT_EQ(records(reply).size(), 1u);
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"a1", "2.5"}, {"a2", "2.5"}, {"kpdwdm", "KP-A"}}));

    // The list deletes the invoice with its lines.
    reply = call("Tp0402", "Delete", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t04a11"), 0);
    EXPECT_EQ(count("t04a12"), 0);
}

TEST_F(OutputInvoiceTest, StrictChecksLeaveNothingHalfDone) {
    // The apostrophe checks that an invoice number containing a quote is stored and later found as
    // plain data.
    ASSERT_EQ(add("2024-03-05", "XF-O'1").I("ReturnCode"), 0);
    ASSERT_EQ(add("2024-03-05", "XF-2").I("ReturnCode"), 0);
    const std::string first = "XXFP-20240305-001", second = "XXFP-20240305-002";
    // Ordering by id picks the line stored first, the SP-1 line with quantity 10, for both
    // invoices.
    const std::string firstLine = value("SELECT mxguid FROM t04a12 WHERE djbh = ? ORDER BY id", {first});
    const std::string otherLine = value("SELECT mxguid FROM t04a12 WHERE djbh = ? ORDER BY id", {second});
    // Refused requests name KH-C, a customer neither saved invoice uses, so any price row or head
    // naming it would betray a partial save.
    const auto invoice = [](const std::string& fpbh, const std::string& lines, const std::string& date = "2024-03-06") {
        return outputInvoice(date, fpbh, "KH-C", "KP-B", lines);
    };
    // An edit needs djbh besides the invoice number fpbh. An empty number still sends the member,
    // as empty text.
    const auto edit = [&](const std::string& fpbh, const std::string& lines, const std::string& number) {
        return outputInvoice("2024-03-05", fpbh, "KH-C", "KP-B", lines, R"(,"djbh":")" + number + "\"");
    };
    // Each row gives a description, action, request, expected code and message. The code matters
    // as well as the text: a duplicate number is 1 from Add but 2 from Edit. Some rows put the bad
    // line after a good one, so a save that stopped halfway would leave an extra line or price.
    const std::vector<testkit::Answer> answers = {
        {"a number another output invoice has", "Add", invoice("XF-O'1", kTwoLines), 1, "发票编号已存在"},
        {"an edit to another invoice's number", "Edit", edit("XF-2", kTwoLines, first), 2, "发票编号已存在"},
        {"a quantity that is empty", "Add", invoice("XF-3", R"({"spdm":"SP-1","sl":"","dj":"1"})"), 2, "保存失败！"},
        {"a price that is no number", "Add",
         invoice("XF-3", R"({"spdm":"SP-1","sl":"1","dj":"1"},{"spdm":"SP-2","sl":"1","dj":"1,5"})"), 2, "保存失败！"},
        {"a price missing", "Add", invoice("XF-3", R"({"spdm":"SP-1","sl":"1"})"), 2, "保存失败！"},
        {"no lines", "Add", invoice("XF-3", ""), 1, "传入数据格式错误"},
        {"lines that are no array", "Add", R"({"djdate":"2024-03-06","fpbh":"XF-3","Records":"none"})", 1,
         "传入数据格式错误"},
        {"a date that is no date", "Add", invoice("XF-3", kTwoLines, "2024-13-45"), 2, "传入数据格式错误"},
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
        {"a changed line whose quantity is no number", "Edit",
         edit("XF-O'1", R"({"flag":"2","mxguid":")" + firstLine + R"(","spdm":"SP-1","sl":"x","dj":"1"})", first), 2,
         "保存失败！"},
        {"a changed line of another invoice", "Edit",
         edit("XF-O'1", R"({"flag":"2","mxguid":")" + otherLine + R"(","spdm":"SP-1","sl":"5","dj":"1"})", first), 2,
         "保存失败！"},
        {"an unknown line flag after a good line", "Edit",
         edit("XF-O'1", R"({"flag":"1","spdm":"SP-3","sl":"5","dj":"1"},{"flag":"4","spdm":"SP-1","sl":"1","dj":"1"})",
              first),
         2, "保存失败！"},
        {"an edit without lines", "Edit", edit("XF-O'1", "", first), 1, "传入数据格式错误"},
        {"an edit without a number", "Edit", edit("XF-9", kTwoLines, ""), 2, "传入数据格式错误"},
        {"an unknown invoice", "Edit", edit("XF-9", R"({"flag":"1","spdm":"SP-1","sl":"1","dj":"1"})",
                                            "XXFP-19990101-001"),
         1, "指定的记录不存在！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    // Two invoices with two lines each must remain, so neither a refused Add nor a refused Edit
    // added or removed a row.
    EXPECT_EQ(count("t04a11"), 2);
    EXPECT_EQ(count("t04a12"), 4);
    EXPECT_EQ(value("SELECT khdm FROM t04a11 WHERE djbh = ?", {first}), "KH-A");
    // The refused edit tried to set this quantity to 5 through the wrong invoice.
    EXPECT_EQ(value("SELECT a1 FROM t04a12 WHERE mxguid = ?", {otherLine}), "10");
    EXPECT_EQ(count("t01a31", "wldwdm = 'KH-C'"), 0) << "no last price of a refused save";

    // An empty date or no lines at all: the empty reply.
    EXPECT_EQ(callText("Add", R"({"djdate":"","fpbh":"XF-3","Records":[]})"), "");
    EXPECT_EQ(callText("Add", R"({"djdate":"2024-03-06","fpbh":"XF-3"})"), "");

    // An edit keeping its own number is accepted; one whose lines are all
    // removed keeps its head, amount 0, and is still read.
    const std::string secondLine = value("SELECT mxguid FROM t04a12 WHERE djbh = ? ORDER BY id DESC", {first});
    // The third key belongs to the other invoice. Removing a foreign line is passed over and the
    // edit succeeds, whereas changing one makes the whole edit fail.
    Json reply = call("Edit", edit("XF-O'1", R"({"flag":"3","mxguid":")" + firstLine + R"("},{"flag":"3","mxguid":")" +
                                                 secondLine + R"("},{"flag":"3","mxguid":")" + otherLine + R"("})",
                                   first));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t04a12", "djbh = ?", {first}), 0);
    EXPECT_EQ(count("t04a12", "mxguid = ?", {otherLine}), 1) << "another invoice's line stays";
    EXPECT_EQ(value("SELECT a1 FROM t04a11 WHERE djbh = ?", {first}), "0");
    reply = call("GetList", R"({"djbh":")" + first + R"("})");
    // A head without lines still yields one row, with empty keys and zero amounts.
    ASSERT_EQ(records(reply).size(), 1u);
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"mxguid", ""}, {"spdm", ""}, {"sl", "0"}, {"dj", "0"}, {"je", "0"}}));

    // An unknown number is answered with code 0 and a single space as message, while an empty
    // number counts as bad input.
    EXPECT_TRUE(hasMembers(call("GetList", R"({"djbh":"XXFP-19990101-001"})"), {{"ReturnCode", "0"}, {"MSG", " "}}));
    EXPECT_TRUE(hasMembers(call("GetList", R"({"djbh":""})"),
                           {{"ReturnCode", "2"}, {"MSG", "传入数据格式错误"}, {"Records", "{}"}}));
}

// With flag 1, DoOthers reads the unit's rate when kpsl is absent and stores it when kpsl is sent.
TEST_F(OutputInvoiceTest, TheOutputRateOfAUnit) {
    // Reads the column directly, so a stored rate is confirmed independently of the reply.
    const auto rate = [&] { return value("SELECT a11 FROM t01a07 WHERE kpdwdm = 'KP-A'"); };
    Json reply = call("DoOthers", R"({"flag":"1","kpdwdm":"KP-A"})");
    EXPECT_TRUE(hasMembers(reply, {{"RecordCode", "0"}, {"kpsl", "0.14"}})) << reply.dump();
    reply = call("DoOthers", R"({"flag":"1","kpdwdm":"KP-A","kpsl":"0.06"})");
    // Success is reported under RecordCode, but the failures below use ReturnCode. Comparing the
    // whole text also shows that a write does not return the rate.
    EXPECT_EQ(reply.dump(), R"({"RecordCode":0})");
    EXPECT_EQ(rate(), "0.06");

    reply = call("DoOthers", R"({"flag":"1","kpdwdm":"KP-A","kpsl":"six"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "2"}, {"MSG", "保存失败！"}})) << reply.dump();
    reply = call("DoOthers", R"({"flag":"1","kpdwdm":"KP-NONE","kpsl":"0.06"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "1"}, {"MSG", "指定的记录不存在！"}})) << reply.dump();
    // Neither the text "six" nor the write to an unknown unit may disturb the 0.06 stored before.
    EXPECT_EQ(rate(), "0.06");
    // Reading an unknown unit gives an empty rate, although writing to it is refused with code 1.
    EXPECT_EQ(call("DoOthers", R"({"flag":"1","kpdwdm":"KP-NONE"})").S("kpsl"), "");
    EXPECT_EQ(callText("DoOthers", R"({"flag":"9"})"), "");
    // Unlike Add, which answers malformed JSON with code 2, DoOthers returns empty text.
    EXPECT_EQ(callText("DoOthers", "not json"), "");
    for (const char* action : {"Delete", "GetSingle", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
