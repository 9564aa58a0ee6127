// Accounting vouchers through the dispatch, as the voucher page and the
// list page call them: a voucher's postings from Add through Edit to the
// list's Delete, the head's total always the debits of its stored postings,
// the requests that must leave nothing, and the list's order, pages and
// sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modules/finance_documents/common/finance_book.h"

using namespace orvo;

namespace {

// 1002001 bank and 2005 a payable of the book's own, both postable.
class AccountingVoucherTest : public financetest::FinanceBook {
protected:
    // Calls that name no class go to Tp050401; those meant for the voucher list name Tp0504, which
    // is why its package is given as well.
    AccountingVoucherTest() : FinanceBook("Tp050401", {"Plug_p050401", "Plug_p0504"}) {}

    // The base set-up has to run first, because the inserts and the isLeaf update below work on
    // the chart it stores.
    void SetUp() override {
        FinanceBook::SetUp();
        // Number 2005 is chosen because the posting filter excludes 2001 to 2004 and, of these,
        // also the accounts below 2001 to 2003; another class-2 number could fall under that
        // exclusion.
        ASSERT_TRUE(insert("t01a08", {{"kmdm", "PAY-1"}, {"bh", "2005"}, {"parent", "2"}, {"level", 1},
                                      {"isLeaf", 1}, {"a3", "其他应付"}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a08", {{"kmdm", "PAY-1A"}, {"bh", "2005001"}, {"parent", "2005"}, {"level", 2},
                                      {"isLeaf", 0}, {"a3", "押金"}, {"zt", 1}}));
        // The liabilities root has five children now.
        ASSERT_TRUE(exec("UPDATE t01a08 SET isLeaf = (SELECT COUNT(*) FROM t01a08 c WHERE c.parent = t01a08.bh)"));
    }

    // Builds an Add request. The lines are the comma-separated objects inside the Records array,
    // so an empty string gives an empty array. The default remark holds both kinds of quote, so it
    // shows whether text passes through JSON and SQL unchanged.
    static std::string voucher(const std::string& date, const std::string& lines,
                               const std::string& remark = "凭证 'A\" 备注") {
        Json request = Json::object();
        request["djdate"] = date;
        // The module must ignore this operator and store the one logged in; the first test checks
        // that on the head.
        request["czydm"] = "SOMEONE-ELSE";
        request["bz"] = remark;
        request["Records"] = Json::parse("[" + lines + "]").value();
        return request.dump();
    }
    // Add's reply carries no voucher number, so the number is read from the head with the highest
    // id. The expectation does not stop the test: after a refused Add, the number returned would
    // be that of an earlier voucher.
    std::string add(const std::string& date, const std::string& lines) {
        const Json reply = call("Add", voucher(date, lines));
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return value("SELECT djbh FROM t05a08 ORDER BY id DESC LIMIT 1");
    }
    // Gives the head's total and the sum of the stored debits as "head=lines", so one comparison
    // checks both the amount and that the two agree. The %g format drops trailing zeros, and ?1
    // lets both queries use the single bound number.
    std::string total(const std::string& number) {
        return value("SELECT printf('%g', a1) || '=' || (SELECT printf('%g', total(a1)) FROM t05a09 WHERE djbh = ?1) "
                     "FROM t05a08 WHERE djbh = ?1",
                     {number});
    }
};

// Covers the ways a side can be missing: left out in the first two postings, empty in the third.
// Debits are 100 and credits 60, so the voucher is out of balance on purpose.
constexpr char kPostings[] =
    R"({"kmdm":"BANK-1","jfje":"100"},{"kmdm":"PAY-1A","dfje":"60"},{"kmdm":"PAY-1A","jfje":"","dfje":""})";

// One voucher is carried through its whole life, and each stage builds on the rows the stage
// before it left, so the order of the steps matters.
TEST_F(AccountingVoucherTest, AVoucherFromAddThroughEditToTheListsDelete) {
    Json reply = call("Add", voucher("2024-07-01", kPostings));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("Records"), "{}");
    const std::string number = value("SELECT djbh FROM t05a08");
    EXPECT_EQ(number, "KJPZ-20240701-001");
    EXPECT_EQ(total(number), "100=100");  // no balance check: 100 against 60
    // Debit and credit per posting: the sides left out or sent empty must be stored as 0.
    EXPECT_EQ(value("SELECT group_concat(printf('%g/%g', a1, a2), ' ') FROM t05a09"), "100/0 0/60 0/0");
    DataSet head = rows("SELECT * FROM t05a08");
    EXPECT_EQ(head.field("djtypebh").asString(), "904");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_EQ(head.field("a2").asString(), "凭证 'A\" 备注");  // plain text

    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_TRUE(hasMembers(reply, {{"djdate", "2024-07-01"}, {"czymc", testkit::kAdminName},
                                   {"bz", "凭证 'A\" 备注"}, {"MSG", ""}}));
    auto lines = records(reply);
    ASSERT_EQ(lines.size(), 3u);
    // An account's name is its full path, parent first, so PAY-1A shows the name of PAY-1 before
    // its own.
    EXPECT_EQ(column(reply, "kmmc"), (std::vector<std::string>{"银行存款-工商银行", "其他应付-押金", "其他应付-押金"}));
    EXPECT_EQ(column(reply, "jfje"), (std::vector<std::string>{"100", "0", "0"}));
    // Rows come back already flagged as changed, so a page can send one back to Edit without
    // setting a flag; the edit below relies on this.
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"2", "2", "2"}));

    // Edit sending only the changed posting and a new one: the others stay
    // and still count in the total.
    Json first = lines[0];
    first.set("jfje", "80");
    // The date differs from the stored one to show that Edit leaves the date alone, while the new
    // remark must be taken over.
    Json request = Json::parse(voucher("2030-01-01", "", "改")).value();
    request["djbh"] = number;
    // This row still carries the mxguid and flag "2" from GetList, so Edit changes the stored
    // posting instead of adding one.
    request.find("Records")->push_back(first);
    request.find("Records")->push_back(Json::parse(R"({"flag":"1","kmdm":"PAY-1","jfje":"20.5"})").value());
    reply = call("Edit", request.dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // Three stored postings plus the new one; the two that were not sent must still be there.
    EXPECT_EQ(count("t05a09", "djbh = ?", {number}), 4);
    // 80 from the changed posting, 0 from each of the two untouched ones and 20.5 from the new
    // one.
    EXPECT_EQ(total(number), "100.5=100.5");
    EXPECT_EQ(value("SELECT djdate || '/' || a2 FROM t05a08"), "2024-07-01/改");  // the date stays

    // A posting flagged "3" goes.
    reply = call("Edit", R"({"djbh":")" + number + R"(","Records":[{"flag":"3","mxguid":")" + first.S("mxguid") +
                             R"("}]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // Without the posting of 80, only the new posting's 20.5 is left as a debit.
    EXPECT_EQ(total(number), "20.5=20.5");

    // Deleting belongs to the list's class, and it must remove the postings along with the head.
    reply = call("Tp0504", "Delete", R"({"djbh":")" + number + R"("})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "删除成功！"}}));
    EXPECT_EQ(count("t05a08"), 0);
    EXPECT_EQ(count("t05a09"), 0);
}

// Two vouchers are stored, so that an edit of the first can name a posting of the second. Stored
// data is compared as a whole before and after the refused requests.
TEST_F(AccountingVoucherTest, RefusedRequestsLeaveNothingStored) {
    const std::string number = add("2024-07-01", kPostings);
    const std::string other = add("2024-07-01", kPostings);
    const std::string key = value("SELECT mxguid FROM t05a09 WHERE djbh = ? ORDER BY id LIMIT 1", {number});
    const std::string otherKey = value("SELECT mxguid FROM t05a09 WHERE djbh = ? ORDER BY id LIMIT 1", {other});
    // Joins the number, total and remark of the heads and the key, voucher, account and amounts of
    // the postings into one string, so a change to any of these shows up.
    const auto snapshot = [&] {
        return value("SELECT (SELECT group_concat(djbh || a1 || a2) FROM t05a08) || '|' || "
                     "(SELECT group_concat(mxguid || djbh || kmdm || a1 || a2) FROM t05a09)");
    };
    const std::string before = snapshot();
    // The edit opens with a valid change of the first posting to 1. When the posting appended
    // after it is refused, that change must be undone too, or the snapshot differs.
    const std::string edit = R"({"djbh":")" + number + R"(","bz":"x","Records":[{"flag":"2","mxguid":")" + key +
                             R"(","kmdm":"BANK-1","jfje":"1"},)";
    // Each entry holds a label, the method, the request, and the expected return code and message.
    // A debit that is no number gets Add's failure message rather than the bad-input one, because
    // it is found as a bad value, not as a malformed request.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "1", 2, "传入数据格式错误"},
        {"no postings", "Add", voucher("2024-07-01", ""), 2, "传入数据格式错误"},
        {"no date", "Add", voucher("", kPostings), 2, "传入数据格式错误"},
        {"a debit that is no number", "Add", voucher("2024-07-01", R"({"kmdm":"BANK-1","jfje":"1O0"})"), 2,
         "添加失败！"},
        {"a posting without a flag", "Edit", edit + R"({"mxguid":")" + key + R"("}]})", 2, "传入数据格式错误"},
        {"a posting of flag 0", "Edit", edit + R"({"flag":"0","mxguid":")" + key + R"("}]})", 2, "传入数据格式错误"},
        {"a posting of another voucher", "Edit",
         edit + R"({"flag":"2","mxguid":")" + otherKey + R"(","jfje":"5"}]})", 2, "传入数据格式错误"},
        {"an edit without postings", "Edit", R"({"djbh":")" + number + R"(","Records":[]})", 2, "传入数据格式错误"},
        {"a voucher that is not there", "Edit", R"({"djbh":"KJPZ-20990101-001","Records":[{"flag":"1","jfje":"1"}]})",
         1, "指定的记录不存在！"},
    };
    for (const auto& answer : answers) expectAnswer(answer);
    EXPECT_EQ(snapshot(), before);
    // A posting of another voucher flagged "3" is not deleted.
    ASSERT_EQ(call("Edit", R"({"djbh":")" + number + R"(","Records":[{"flag":"3","mxguid":")" + otherKey + R"("}]})")
                  .I("ReturnCode"),
              0);
    EXPECT_EQ(count("t05a09", "mxguid = ?", {otherKey}), 1);
    // The refused Adds must not use up numbers: after 001 and 002 the next voucher of the day is
    // 003.
    EXPECT_EQ(add("2024-07-01", kPostings), "KJPZ-20240701-003");
}

TEST_F(AccountingVoucherTest, ThePostingAccountTreeAndTheListFilterTree) {
    const std::string form = call("GetComboBoxData", "").dump();
    for (const char* offered : {"BANK-1", "PAY-1A"}) EXPECT_NE(form.find(offered), std::string::npos) << offered;
    EXPECT_EQ(form.find("EXP-OFFICE"), std::string::npos);
    EXPECT_EQ(form.find("INC-RENT"), std::string::npos);
    // Posting accounts must have zt = 1, so a disabled account drops out of the form's tree.
    ASSERT_TRUE(exec("UPDATE t01a08 SET zt = 0 WHERE kmdm = 'PAY-1A'"));
    EXPECT_EQ(call("GetComboBoxData", "").dump().find("PAY-1A"), std::string::npos);
    // The list's filter keeps disabled accounts.
    EXPECT_NE(call("Tp0504", "GetComboBoxData", "").dump().find("PAY-1A"), std::string::npos);
}

class AccountingVoucherListTest : public AccountingVoucherTest {
protected:
    // The text passed in is appended inside the request object, so it must start with a comma. The
    // range is July 2024, which keeps the voucher of 1 August out.
    Json listOf(const std::string& more) {
        return call("Tp0504", "GetList", R"({"sdate":"2024-07-01","edate":"2024-07-31")" + more + "}");
    }
};

TEST_F(AccountingVoucherListTest, OrderPagesSumsAndTheAccountFilter) {
    // 25 vouchers over three days, 10.50 and 20.25 alternating; one more on
    // the bank with two postings; one outside the range.
    std::vector<std::string> numbers;
    // Even indexes get 10.50 (13 vouchers) and odd ones 20.25 (12). The day is 1 + i % 3, so 3
    // July holds the indexes 2, 5, up to 23.
    for (int i = 0; i < 25; ++i)
        numbers.push_back(add("2024-07-0" + std::to_string(1 + i % 3),
                              std::string(R"({"kmdm":"PAY-1A","jfje":")") + (i % 2 ? "20.25" : "10.50") + "\"}"));
    const std::string bank = add("2024-07-02", R"({"kmdm":"BANK-1","jfje":"1"},{"kmdm":"BANK-1","dfje":"1"})");
    add("2024-08-01", R"({"kmdm":"BANK-1","jfje":"1000"})");

    // Newest date first, ties newest id first.
    Json reply = listOf(R"(,"page":1,"Rows":3)");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // The latest day is 3 July, and its newest vouchers are 23, 20 and 17.
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{numbers[23], numbers[20], numbers[17]}));
    EXPECT_EQ(reply.I("total"), 26);
    // The sum covers all 26 vouchers found, not just the three on the page: 136.5 + 243 + 1 =
    // 380.5.
    EXPECT_DOUBLE_EQ(reply.D("zje"), 13 * 10.5 + 12 * 20.25 + 1);

    // Page 3 of 10 over 25 vouchers on the payable (the parent finds its sub-account).
    reply = listOf(R"(,"page":3,"Rows":10,"kmdm":"PAY-1","sortfield":"djbh","orderby":"asc")");
    EXPECT_EQ(records(reply).size(), 5u);
    EXPECT_EQ(reply.I("total"), 25);
    std::vector<std::string> byNumber = numbers;
    std::sort(byNumber.begin(), byNumber.end());
    // Numbers contain the date and a zero-padded counter, so sorting them as text gives the list's
    // order; page 3 starts after the first 20.
    EXPECT_EQ(column(reply, "djbh"), std::vector<std::string>(byNumber.begin() + 20, byNumber.end()));

    // A voucher with two postings on the account is listed once.
    reply = listOf(R"(,"page":1,"Rows":10,"kmdm":"BANK-1")");
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{bank}));
    // The head's total counts debits only, so the credit of 1 adds nothing.
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"a1", "1"}, {"bz", "凭证 'A\" 备注"}, {"djdate", "2024-07-02"}}));

    // Two vouchers: 10.50 + 20.25.
    ASSERT_TRUE(exec("DELETE FROM t05a08 WHERE djbh NOT IN (?, ?)", {numbers[0], numbers[1]}));
    EXPECT_DOUBLE_EQ(listOf(R"(,"page":1,"Rows":10)").D("zje"), 30.75);

    EXPECT_TRUE(hasMembers(call("Tp0504", "GetList", R"({"sdate":"2025-01-01","edate":"2025-01-31","page":1,"Rows":9})"),
                           {{"ReturnCode", "1"}, {"MSG", "没有信息返回"}, {"total", "0"}}));
    // A page without its number of rows is refused as bad input, and so is the sort field below,
    // which is no plain column name.
    EXPECT_TRUE(hasMembers(listOf(R"(,"page":1)"), {{"ReturnCode", "1"}, {"MSG", "传入数据格式错误"}}));
    EXPECT_TRUE(hasMembers(listOf(R"(,"page":1,"Rows":10,"sortfield":"djbh;")"),
                           {{"ReturnCode", "1"}, {"MSG", "传入数据格式错误"}}));
}

}  // namespace
