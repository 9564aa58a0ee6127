// The input-tax deduction driven through the dispatch as the deduction page
// calls it, over invoices entered through the invoice form: the proposal,
// the deduction and its effect on the invoice and the lists, an invoice
// deducted once, the change of a deduction and the unit's rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/finance/invoice_testing/invoice_book.h"

using namespace orvo;

namespace {

// Each test starts from three undeducted invoices and compares what the deduction module answers
// with what it leaves in the tables. SetUp enters the invoices through Tp040101 and keeps their
// numbers in keys, so that a request can name one by a placeholder such as <FP-1>, which fill()
// replaces. A deduction shows in two places, a row in t04a03 and the status zt of the invoice in
// t04a01, and the tests watch both. Calls that name another module check how the invoice form and
// the invoice list act on the same invoices.
class DeductionTest : public invoicetest::InvoiceBook {
protected:
    DeductionTest() : InvoiceBook("Tp040102", {"Plug_p040101", "Plug_p0401", "Plug_p040102"}) {}

    void SetUp() override {
        InvoiceBook::SetUp();
        // Two invoices to KP-A (amounts 66 and 7), one to KP-B.
        for (const auto& [date, fpbh, unit, lines] : std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
                 {"2024-03-05", "FP-1", "KP-A", R"({"spdm":"SP-1","a1":"10","a2":"2.5"},{"spdm":"SP-2","a1":"4","a2":"10.25"})"},
                 {"2024-03-01", "FP-2", "KP-A", R"({"spdm":"SP-1","a1":"2","a2":"3.5"})"},
                 {"2024-03-06", "FP-3", "KP-B", R"({"spdm":"SP-3","a1":"1","a2":"100"})"}}) {
            // The lines amount to 10 x 2.5 + 4 x 10.25 = 66 for FP-1, 2 x 3.5 = 7 for FP-2 and 1 x
            // 100 for FP-3; the amounts expected in the tests rest on these.
            const Json reply = call("Tp040101", "Add", inputInvoice(date, fpbh, "GYS-E", unit, lines));
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
            // The request carries no djbh, so the number given by the save is looked up by fpbh.
            keys[fpbh] = value("SELECT djbh FROM t04a01 WHERE fpbh = ?", {fpbh});
        }
    }

    // The elements are the inside of the Records array, joined by commas; an empty string sends an
    // empty array.
    Json deduct(const std::string& elements) { return call("Add", fill(R"({"Records":[)" + elements + "]}")); }
    // The default amount is the one that fits FP-1: 0.13 x 66 = 8.58.
    static std::string deduction(const std::string& fpbh, const std::string& amount = "8.58") {
        return R"({"djbh":"<)" + fpbh + R"(>","dkdate":"2024-03-31","a1":"0.13","a2":")" + amount + R"("})";
    }
    std::string status(const std::string& fpbh) {
        return value("SELECT zt FROM t04a01 WHERE fpbh = ?", {fpbh});
    }
};

TEST_F(DeductionTest, ADeductionMarksItsInvoiceAndLeavesTheOpenList) {
    // The open invoices of a unit, by invoice date.
    Json reply = call("GetList", R"({"fb":"1","kpdwdm":"KP-A"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // FP-2 was entered second but is dated 03-01, before FP-1 on 03-05, so entry order would fail
    // here.
    EXPECT_EQ(column(reply, "fpbh"), (std::vector<std::string>{"FP-2", "FP-1"}));
    EXPECT_TRUE(hasMembers(records(reply)[1], {{"cz", "false"}, {"zt", "否"}, {"gysmc", "华东医药"},
                                                {"kpdwmc", "甲开票单位"}, {"a1", "66"}}));

    // The proposal: the unit's rate and rate x amount, unrounded.
    reply = call("GetList", fill(R"({"fb":"0","kpdwdm":"KP-A","djbh":"<FP-1>"})"));
    ASSERT_EQ(records(reply).size(), 1u);
    // 0.13 x 66 = 8.58. The row already reads as ticked and deducted (cz, zt) although nothing is
    // stored yet.
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"dksl", "0.13"}, {"je", "8.58"}, {"cz", "true"}, {"zt", "是"}}));

    reply = deduct(deduction("FP-1"));
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "添加成功！"}})) << reply.dump();
    EXPECT_EQ(status("FP-1"), "1");
    // FP-2 belongs to the same unit, so this catches an update that reaches beyond the named
    // invoice.
    EXPECT_EQ(status("FP-2"), "0");
    DataSet stored = rows("SELECT dkdate, a1, a2 FROM t04a03 WHERE djbh = ?", {keys["FP-1"]});
    ASSERT_EQ(stored.recordCount(), 1u);
    EXPECT_EQ(stored.field("dkdate").asString(), "2024-03-31");

    // Gone from the open list, shown by the deduction read and by the
    // invoice list's status filter.
    EXPECT_EQ(column(call("GetList", R"({"fb":"1","kpdwdm":"KP-A"})"), "fpbh"), (std::vector<std::string>{"FP-2"}));
    reply = call("GetList", fill(R"({"fb":"2","djbh":"<FP-1>"})"));
    ASSERT_EQ(records(reply).size(), 1u);
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"dkdate", "2024-03-31"}, {"dksl", "0.13"}, {"je", "8.58"},
                                                {"fpbh", "FP-1"}, {"zt", "是"}}));
    reply = call("Tp0401", "GetList", R"({"page":1,"Rows":20,"sdate":"2024-01-01","edate":"2024-12-31","zt":"1"})");
    EXPECT_EQ(column(reply, "fpbh"), (std::vector<std::string>{"FP-1"}));

    // Changing the deduction: day, rate and amount; the invoice it belongs
    // to is its key.
    reply = call("Edit", fill(R"({"djbh":"<FP-1>","dkdate":"2024-04-30","a2":"8"})"));
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "取得成功！"}})) << reply.dump();
    stored = rows("SELECT dkdate, a1, a2 FROM t04a03");
    // The edit sent no a1, so the stored rate 0.13 has to survive while the day and the amount
    // change.
    EXPECT_EQ(stored.field("dkdate").asString() + "/" + stored.field("a1").asString() + "/" +
                  stored.field("a2").asString(),
              "2024-04-30/0.13/8");
    // An edit of an unknown invoice is answered with code 0 and empty Records, not with a refusal
    // as in Add.
    reply = call("Edit", R"({"djbh":"JXFP-19990101-001","a2":"1"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "没有信息返回"}, {"Records", "{}"}}));
    // A member the edit does not know fails the request, and the amount stays at the 8 stored
    // before.
    EXPECT_EQ(call("Edit", fill(R"({"djbh":"<FP-1>","rate":"1"})")).I("ReturnCode"), 2);
    EXPECT_EQ(value("SELECT a2 FROM t04a03"), "8");
}

TEST_F(DeductionTest, AnInvoiceIsDeductedOnce) {
    ASSERT_EQ(deduct(deduction("FP-1")).I("ReturnCode"), 0);

    // Deducted already, twice in one request, not there: the whole save is
    // refused and nothing else of it is kept.
    const std::vector<std::pair<std::string, std::pair<int, std::string>>> refused = {
        {deduction("FP-2") + "," + deduction("FP-1"), {2, "该发票已经抵扣！"}},
        {deduction("FP-2") + "," + deduction("FP-2"), {2, "该发票已经抵扣！"}},
        {deduction("FP-2") + R"(,{"djbh":"JXFP-19990101-001","a2":"1"})", {1, "指定的记录不存在！"}},
        {deduction("FP-2") + R"(,{"a2":"1"})", {1, "指定的记录不存在！"}},
        {R"({"djbh":"<FP-2>","amount":"1"})", {2, "添加失败！"}},
        {R"({"djbh":"<FP-2>","a2":"lots"})", {2, "添加失败！"}},
        {"", {2, "添加失败！"}},
    };
    // Apart from the empty list, each request names FP-2, mostly as a valid first element, so a
    // save that kept part of its work would leave a row or a status behind for the checks after
    // the loop.
    for (const auto& [elements, answer] : refused) {
        SCOPED_TRACE(elements);
        const Json reply = deduct(elements);
        EXPECT_EQ(reply.I("ReturnCode"), answer.first) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), answer.second);
    }
    // The one row is the deduction of FP-1 made at the start of the test.
    EXPECT_EQ(count("t04a03"), 1);
    EXPECT_EQ(status("FP-2"), "0");

    // An edit opens the invoice again but keeps its deduction: it is still
    // deducted, until the invoice list cancels the deduction.
    Json reply = call("Tp040101", "Edit", fill(inputInvoice("2024-03-05", "FP-1", "GYS-E", "KP-A", "",
                                                              R"(,"djbh":"<FP-1>")")));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(status("FP-1"), "0");
    // The status is "0" again, yet the deduction is refused: the row kept in t04a03 decides, not
    // zt.
    EXPECT_EQ(deduct(deduction("FP-1")).S("MSG"), "该发票已经抵扣！");
    reply = call("Tp0401", "DoOthers", fill(R"({"djbh":"<FP-1>","zt":"0","bz":"1"})"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // Cancelling has to remove the row itself, otherwise the next deduction of FP-1 would be
    // refused again.
    EXPECT_EQ(count("t04a03"), 0);
    // The amount need not match the proposal: 9 is taken for FP-1, where 8.58 was proposed, while
    // 0.91 is 0.13 x 7 for FP-2.
    reply = deduct(deduction("FP-1", "9") + "," + deduction("FP-2", "0.91"));
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t04a03"), 2);
    // The three statuses are joined in order: FP-1 and FP-2 deducted, FP-3 untouched.
    EXPECT_EQ(status("FP-1") + status("FP-2") + status("FP-3"), "110");
}

TEST_F(DeductionTest, TheRateIsStoredOnlyWhenAskedWithANumber) {
    // Runs the query at each call, so every check sees the rate stored at that moment.
    const auto rate = [&] { return value("SELECT a10 FROM t01a07 WHERE kpdwdm = 'KP-B'"); };
    Json reply = call("DoOthers", R"({"bz":"1","kpdwdm":"KP-B","dksl":"0.5"})");
    // The 0.5 sent along is ignored when bz is "1"; the answer is the stored rate.
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"dksl", "0.17"}})) << reply.dump();
    EXPECT_EQ(rate(), "0.17") << "a read stores nothing";
    // A unit that does not exist gives an empty rate, not an error.
    EXPECT_EQ(call("DoOthers", R"({"bz":"1","kpdwdm":"KP-NONE"})").S("dksl"), "");

    // Without bz the reply is empty text, so it is read with callText and not as JSON.
    EXPECT_EQ(callText("DoOthers", R"({"kpdwdm":"KP-B","dksl":"0.5"})"), "") << "no store without bz";
    // An empty, an absent and a non-numeric rate get the same answer, so a missing value cannot
    // clear the stored rate.
    for (const char* bad : {R"({"bz":"2","kpdwdm":"KP-B","dksl":""})", R"({"bz":"2","kpdwdm":"KP-B"})",
                            R"({"bz":"2","kpdwdm":"KP-B","dksl":"half"})"}) {
        reply = call("DoOthers", bad);
        EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "2"}, {"MSG", "传入数据格式错误"}})) << bad;
    }
    EXPECT_EQ(rate(), "0.17");
    // The number is valid here, so the refusal comes from the unit alone.
    reply = call("DoOthers", R"({"bz":"2","kpdwdm":"KP-NONE","dksl":"0.5"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "1"}, {"MSG", "指定的记录不存在！"}}));

    reply = call("DoOthers", R"({"bz":"2","kpdwdm":"KP-B","dksl":"0.09"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "修改成功！"}})) << reply.dump();
    EXPECT_EQ(rate(), "0.09");
    // The proposal follows the stored rate.
    reply = call("GetList", fill(R"({"kpdwdm":"KP-B","djbh":"<FP-3>"})"));
    // 0.09 x 100 = 9. This request has no fb and is still answered with a proposal.
    EXPECT_TRUE(hasMembers(records(reply).at(0), {{"dksl", "0.09"}, {"je", "9"}}));
    EXPECT_EQ(call("GetList", R"({"fb":"1","kpdwdm":"KP-X"})").S("MSG"), "没有信息返回");
    EXPECT_EQ(call("GetList", "not json").S("MSG"), "传入数据格式错误");
}

TEST_F(DeductionTest, GridsOfTheModules) {
    struct Case {
        const char* model;
        std::vector<std::string> first;  // the first columns of the grid
    };
    for (const auto& c : std::vector<Case>{{"Tp040101", {"mxguid", "spdm", "spmc", "sl", "a2", "je"}},
                                           {"Tp0401", {"id", "djbh", "djdate", "fpbh"}},
                                           {"Tp040102", {"cz", "djbh", "fpbh", "fprq"}}}) {
        SCOPED_TRACE(c.model);
        const Json config = call(c.model, "GetTableConfig", "");
        const Json* columns = config.find("colModel");
        ASSERT_TRUE(columns && columns->isArray()) << config.dump();
        // Stops the test before at(i) could run past the end; further columns after the listed
        // ones are allowed.
        ASSERT_GE(columns->size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(columns->at(i).S("name"), c.first[i]);
    }
}

}  // namespace
