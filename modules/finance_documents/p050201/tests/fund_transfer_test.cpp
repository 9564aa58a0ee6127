// Fund transfers through the dispatch as the transfer page calls them: a
// transfer between two money accounts from Add through Edit and GetList,
// the number, type, key and operator that only the module sets, and the
// requests that must leave nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/finance_documents/common/finance_book.h"

using namespace orvo;

namespace {

// Each test works through call(), which sends a request by method name, and then looks at the
// stored rows with direct SQL. DjChangeRequest outlives a single call, so a test clears it before
// the part where it expects no new request.
class FundTransferTest : public financetest::FinanceBook {
protected:
    FundTransferTest() : FinanceBook("Tp050201", {"Plug_p050201"}) {}

    // The row the page sends: number, key and type empty, its own operator.
    static std::string transfer(const std::string& row) {
        // The row text is spliced in after three empty members and a comma, so it has to be at
        // least one bare member without braces. A "djdate" inside it takes precedence over the
        // outer one, because Add looks at the row first.
        return R"({"djdate":"2024-05-06","Records":[{"djbh":"","mxguid":"","djtypebh":"",)" + row + "}]}";
    }
    // Raw literals keep the backslashes, so the JSON carries an escaped double quote; with the
    // single quotes beside it, the remark tests both quoting in JSON and storage through SQL.
    static constexpr char kCashToBank[] =
        R"("djdate":"2024-05-06","outkmdm":"95d1fe1b-bf54-4fcf-8e2c-b86f2042645e","inkmdm":"BANK-1",)"
        R"("a1":"5000","a2":"存现 'O\"Neil' 款","czydm":"SOMEONE-ELSE")";
};

TEST_F(FundTransferTest, ATransferBetweenMoneyAccountsFromAddThroughEdit) {
    Json reply = call("Add", transfer(kCashToBank));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    DataSet row = rows("SELECT * FROM t05a05");
    ASSERT_EQ(row.recordCount(), 1u);
    const std::string number = row.field("djbh").asString();
    // The middle part is the transfer's date, 2024-05-06 without its hyphens, and the tail counts
    // from 001.
    EXPECT_EQ(number, "ZJZZ-20240506-001");
    EXPECT_EQ(row.field("djtypebh").asString(), "902");
    // A GUID as text: 32 hex digits and 4 hyphens.
    EXPECT_EQ(row.field("mxguid").asString().size(), 36u);
    // The row sent SOMEONE-ELSE, but "czydm" is not among the writable columns and Add sets it
    // from USERINFO.
    EXPECT_EQ(row.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_EQ(row.field("outkmdm").asString(), financetest::kCash);
    EXPECT_EQ(row.field("inkmdm").asString(), "BANK-1");
    EXPECT_EQ(row.field("a1").asString(), "5000");
    // The remark is stored encrypted, so a direct read needs dec(), while GetList returns it
    // already decrypted.
    EXPECT_EQ(dec(row.field("a2").asString()), "存现 'O\"Neil' 款");
    ASSERT_TRUE(DjChangeRequest.peek());
    // Add commits with an empty date, which asks for the costs to be recomputed in full and not
    // from some day on.
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "");

    // A row without the number, key and type members is numbered all the same.
    reply = call("Add", R"({"djdate":"2024-05-06","Records":[{"outkmdm":"BANK-1","inkmdm":"BANK-2","a1":"1"}]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // This row has no date of its own, so it takes the request's; being the same day, it continues
    // the count at 002.
    EXPECT_EQ(value("SELECT djbh || '/' || djtypebh FROM t05a05 WHERE inkmdm = 'BANK-2'"),
              "ZJZZ-20240506-002/902");

    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    ASSERT_EQ(records(reply).size(), 1u);
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"lczhmc", "现金"}, {"lrzhmc", "银行存款-工商银行"}, {"a1", "5000"},
                                               {"a2", "存现 'O\"Neil' 款"}, {"czymc", testkit::kAdminName},
                                               {"djdate", "2024-05-06"}}));

    // Edit: two rows onto the one transfer, the second winning; the number,
    // type, key and operator the rows name stay as they were.
    DjChangeRequest.clear();
    // The key is read before the edit, so that finding the row by it afterwards also proves that
    // the "K" sent as "mxguid" was passed over.
    const std::string key = value("SELECT mxguid FROM t05a05 WHERE djbh = ?", {number});
    // The rows are applied in turn: "a1" becomes 10 and then 20, while the account and remark of
    // the first row stay because the second does not name them.
    reply = call("Edit", R"({"djbh":")" + number +
                             R"(","Records":[{"a1":"10","inkmdm":"BANK-2","a2":"改"},)"
                             R"({"a1":"20","djbh":"X-1","djtypebh":"101","mxguid":"K","czydm":"C","id":"99"}]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    row = rows("SELECT * FROM t05a05 WHERE mxguid = ?", {key});
    ASSERT_EQ(row.recordCount(), 1u);
    EXPECT_EQ(row.field("djbh").asString(), number);
    EXPECT_EQ(row.field("djtypebh").asString(), "902");
    EXPECT_EQ(row.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_EQ(row.field("a1").asString(), "20");
    EXPECT_EQ(row.field("inkmdm").asString(), "BANK-2");
    EXPECT_EQ(dec(row.field("a2").asString()), "改");
    EXPECT_FALSE(DjChangeRequest.peek()) << "only an added transfer asks for the costs";
}

TEST_F(FundTransferTest, RefusedRequestsLeaveNothingStored) {
    ASSERT_EQ(call("Add", transfer(kCashToBank)).I("ReturnCode"), 0);
    DjChangeRequest.clear();
    const std::string before = value("SELECT group_concat(djbh || a1 || inkmdm || a2) FROM t05a05");
    // Each entry holds a label, the method, the request, and the expected code and message. Edit
    // shares Add's failure text. In the two-row cases the first row is valid and already written
    // when the second fails, so they show that the whole save is undone.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "x", 2, "传入数据格式错误"},
        {"no rows", "Add", R"({"djdate":"2024-05-06","Records":[]})", 2, "添加失败！"},
        {"no rows member", "Add", R"({"djdate":"2024-05-06"})", 2, "添加失败！"},
        {"a member that names no column", "Add", transfer(R"("a1":"1","zzz":"1")"), 2, "添加失败！"},
        {"a date that is no date", "Add", transfer(R"("a1":"1","djdate":"2024-13-45")"), 2, "添加失败！"},
        {"an amount that is no number", "Add", transfer(R"("a1":"x1")"), 2, "添加失败！"},
        {"a second row that fails", "Add",
         R"({"djdate":"2024-05-06","Records":[{"a1":"1"},{"a1":"2","zzz":"1"}]})", 2, "添加失败！"},
        {"an edit that names no column", "Edit",
         R"({"djbh":"ZJZZ-20240506-001","Records":[{"a1":"7"},{"nope":"1"}]})", 2, "添加失败！"},
        {"an edit without rows", "Edit", R"({"djbh":"ZJZZ-20240506-001","Records":[]})", 2, "添加失败！"},
        {"an edit of no transfer", "Edit", R"({"djbh":"ZJZZ-20240506-009","Records":[{"a1":"7"}]})", 1,
         "指定的记录不存在！"},
    };
    for (const auto& answer : answers) expectAnswer(answer);
    EXPECT_EQ(value("SELECT group_concat(djbh || a1 || inkmdm || a2) FROM t05a05"), before);
    EXPECT_FALSE(DjChangeRequest.peek());
    // The failed saves gave their numbers back.
    ASSERT_EQ(call("Add", transfer(kCashToBank)).I("ReturnCode"), 0);
    // Number 001 was taken before the refusals, so 002 shows that they used up none. The text
    // maximum works because the numbers differ only in their zero-padded tail.
    EXPECT_EQ(value("SELECT max(djbh) FROM t05a05"), "ZJZZ-20240506-002");

    // A transfer that cannot be numbered is not stored.
    ASSERT_TRUE(exec("DELETE FROM t01a24 WHERE djtypebh = '902'"));
    // This has to come last, since without the deleted row no further transfer of this type gets a
    // number.
    expectAnswer({"no number", "Add", transfer(kCashToBank), 2, "添加失败！"});
    // The two are the first transfer and the one added after the refusals.
    EXPECT_EQ(count("t05a05"), 2);
}

TEST_F(FundTransferTest, ATransferWhoseAccountIsGoneStillShows) {
    ASSERT_EQ(call("Add", transfer(kCashToBank)).I("ReturnCode"), 0);
    const std::string request = R"({"djbh":"ZJZZ-20240506-001"})";
    ASSERT_TRUE(exec("UPDATE t05a05 SET inkmdm = 'GONE-IN'"));
    // The query reads t05a05 alone and the names are filled in afterwards, so a missing account
    // empties its name but does not drop the row.
    EXPECT_TRUE(hasMembers(records(call("GetList", request))[0], {{"lrzhmc", ""}, {"lczhmc", "现金"}}));
    ASSERT_TRUE(exec("UPDATE t05a05 SET outkmdm = 'GONE-OUT'"));
    EXPECT_TRUE(hasMembers(records(call("GetList", request))[0], {{"lczhdm", "GONE-OUT"}, {"lczhmc", ""}}));
    // An unknown number is an empty list with code 0, not a failure.
    EXPECT_TRUE(hasMembers(call("GetList", R"({"djbh":"ZJZZ-20990101-001"})"),
                           {{"Records", "{}"}, {"ReturnCode", "0"}, {"MSG", "没有信息返回"}}));
    // GetList answers unreadable input with code 1, where Add answers 2.
    EXPECT_TRUE(hasMembers(call("GetList", "["), {{"ReturnCode", "1"}, {"MSG", "传入数据格式错误"}}));
}

TEST_F(FundTransferTest, TheMoneyAccountTree) {
    std::string tree = call("GetComboBoxData", "").dump();
    for (const char* offered : {financetest::kCash, "BANK-1", "BANK-2"})
        EXPECT_NE(tree.find(offered), std::string::npos) << offered;
    // The first two lie outside the cash, bank and staff loan branches; the third is the root 1005
    // itself, which is offered only when it has children.
    for (const char* left : {"EXP-OFFICE", "INC-RENT", "EF6F3B6B-6A00-4871-817C-7265E2F318F1"})  // 1005 has no child
        EXPECT_EQ(tree.find(left), std::string::npos) << left;
    // A bank root without children drops out; a disabled bank is not offered.
    ASSERT_TRUE(exec("UPDATE t01a08 SET zt = 0 WHERE kmdm = 'BANK-2'"));
    ASSERT_TRUE(exec("DELETE FROM t01a08 WHERE kmdm = 'BANK-1'"));
    // A non-zero isLeaf lets 1002 through the SQL filter, so its absence below has to come from
    // the building of the tree.
    ASSERT_TRUE(exec("UPDATE t01a08 SET isLeaf = 1 WHERE bh = '1002'"));
    tree = call("GetComboBoxData", "").dump();
    EXPECT_EQ(tree.find("BANK-2"), std::string::npos);
    EXPECT_EQ(tree.find("84E8C02C-6386-4DF3-A6F6-F38E81600984"), std::string::npos) << tree;  // 1002
    // Cash is still offered, so the two absences above are not just the result of an empty or
    // failed reply.
    EXPECT_NE(tree.find(financetest::kCash), std::string::npos);
}

}  // namespace
