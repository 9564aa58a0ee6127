// The chart-of-accounts module driven through the dispatch, as the chart
// page calls it, on a fresh book with the delivered chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

using namespace orvo;
using testkit::kAdminCode;

namespace {

constexpr char kBank[] = "84E8C02C-6386-4DF3-A6F6-F38E81600984";  // 1002, delivered without sub-accounts

// Tests reach the module through its action names and then check the stored rows with SQL, so a
// reply that looks right but saved something else still fails.
class ChartTest : public testkit::ModuleTest {
protected:
    ChartTest() : ModuleTest("Tkjkm", {"Plug_Kjkm"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // Counted after the base set-up and before a test adds an account, so a test can expect
        // delivered, or delivered + 1 after one add.
        delivered = accounts();
    }

    // Adds a sub-account and answers its kmdm.
    std::string add(const std::string& parent, const std::string& bh, const std::string& name) {
        // The texts are pasted into the JSON unescaped, so a name with a quote or a backslash
        // would break the request.
        return addRow(R"({"parent":")" + parent + R"(","bh":")" + bh + R"(","level":2,"a3":")" + name + "\"}", "kmdm");
    }
    // The column isLeaf holds the number of sub-accounts, so 0 means a leaf. An unknown code gives
    // -1, which keeps a missing account from passing as one without children.
    std::int64_t childCount(const std::string& bh) {
        auto ds = rows("SELECT isLeaf FROM t01a08 WHERE bh = ?", {bh});
        return ds.isEmpty() ? -1 : ds.field(0).asInteger();
    }
    std::int64_t accounts() { return count("t01a08"); }

    std::int64_t delivered = 0;  // accounts of the delivered chart
};

TEST_F(ChartTest, AddBelowAFreeAccountStoresTheSubAccount) {
    EnsureBaseInfoGet().GetKjkmInfoDic();
    // a4, a16, glkm and cjrdm are columns of the table but not writable ones. Add passes over them
    // and still succeeds, whereas a member that names no column makes it fail.
    auto reply = call("Add", R"({"parent":"1002","bh":"1002001","level":2,"a3":"专用存款","a4":"X","a16":500,
                                 "glkm":"RULE","cjrdm":"SOMEONE"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    // Add builds these members from the row it reads back after the commit, so they show stored
    // values: a16 is 0 although 500 was sent.
    EXPECT_TRUE(hasMembers(reply, {{"MSG", "添加成功！"}, {"zt", "True"}, {"a6", "True"}, {"a17", "True"}, {"a16", "0"},
        {"bh", "1002001"}, {"parent", "1002"}, {"level", "2"}, {"isLeaf", "0"}, {"a3", "专用存款"}}));
    EXPECT_EQ(childCount("1002"), 1);
    EXPECT_TRUE(BaseInfoGet->bKjkmChange);

    auto stored = rows("SELECT * FROM t01a08 WHERE kmdm = ?", {reply.S("kmdm")});
    // The initials come from the name 专用存款, not from the "X" in the request.
    EXPECT_EQ(stored.field("a4").asString(), "ZYCK");
    EXPECT_EQ(stored.field("cjrdm").asString(), kAdminCode);
    EXPECT_TRUE(stored.field("glkm").isNull());
    EXPECT_FALSE(stored.field("a13").asBoolean());
    EXPECT_FALSE(stored.field("a10").asString().empty());
}

TEST_F(ChartTest, AddIsRefusedBelowAnAccountInUseOrWithAnOpeningValue) {
    // The cases insert into these two tables and the loop empties them, so both must exist whether
    // or not the book already has them.
    ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS t02a01 (id INTEGER PRIMARY KEY, kmdm TEXT)"));
    ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS t05a05 (id INTEGER PRIMARY KEY, outkmdm TEXT, inkmdm TEXT)"));
    struct Case {
        const char* what;
        std::string setup;
        SqlParams params;
        int code;
        std::string message;
    };
    // Usage is checked before the opening value, hence 4 ahead of 1. The top level passes both
    // checks and fails later, when UpdateParent returns false for "0"; that exception becomes the
    // general failure reply with code 2.
    for (const auto& c : std::vector<Case>{
             {"named by a purchase head", "INSERT INTO t02a01 (kmdm) VALUES (?)", {kBank}, 4, "指定科目被引用"},
             {"paid out by a fund transfer", "INSERT INTO t05a05 (outkmdm) VALUES (?)", {kBank}, 4, "指定科目被引用"},
             {"paid into by a fund transfer", "INSERT INTO t05a05 (inkmdm) VALUES (?)", {kBank}, 4, "指定科目被引用"},
             {"a leaf with an opening value", "UPDATE t01a08 SET a16 = 100 WHERE kmdm = ?", {kBank}, 1,
              "已录入期初值！"},
             {"the top level", "", {}, 2, "添加失败！"},
         }) {
        if (!c.setup.empty()) {
            ASSERT_TRUE(exec(c.setup, c.params)) << c.what;
        }
        // An empty setup marks the top-level case, which adds 0001 below "0"; the other cases add
        // 1002001 below 1002.
        const std::string parent = c.setup.empty() ? "0" : "1002";
        auto reply = call("Add", R"({"parent":")" + parent + R"(","bh":")" + parent + R"(001","a3":"新科目"})");
        EXPECT_EQ(reply.I("ReturnCode"), c.code) << c.what;
        EXPECT_EQ(reply.S("MSG"), c.message) << c.what;
        // For the top level this also covers the rollback: the row is inserted before the parent
        // count fails, and the uncommitted transaction must drop it.
        EXPECT_EQ(accounts(), delivered) << c.what;
        EXPECT_EQ(childCount("1002"), 0) << c.what;
        // Each case must be blocked by its own setup alone. A transfer left over from an earlier
        // case would answer 4 and hide the opening-value refusal.
        ASSERT_TRUE(exec("DELETE FROM t02a01"));
        ASSERT_TRUE(exec("DELETE FROM t05a05"));
        ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = 0"));
    }
    // A zero or negative opening value does not block sub-accounts.
    ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = -5 WHERE kmdm = ?", {kBank}));
    // With -5 the probe for a16 > 0 finds no row, so JudgeUserInfo lets the account through.
    add("1002", "1002001", "工商银行");
}

TEST_F(ChartTest, BadInputIsAnsweredAndNothingIsStored) {
    // The parent 9999 gets furthest: no row is found to check, the account is inserted, and then
    // the count change meets no such row. UpdateParent accepts that for a deletion but not for an
    // addition, so the insert is undone.
    for (const auto& c : std::vector<testkit::Answer>{
             {"text that is no JSON", "Add", "{", 2, "传入数据格式错误"},
             {"a member that names no column", "Add", R"({"parent":"1002","bh":"1002001","a3":"甲","kmmc":"甲"})", 2,
              "添加失败！"},
             {"a parent that does not exist", "Add", R"({"parent":"9999","bh":"9999001","a3":"甲"})", 2, "添加失败！"},
             {"edit of an unknown account", "Edit", R"({"kmdm":"NO-SUCH","a3":"甲"})", 1, "指定的记录不存在！"},
             {"list of text that is no JSON", "GetList", "{", 2, "传入数据格式错误"},
         }) {
        expectAnswer(c);
        EXPECT_EQ(accounts(), delivered) << c.what;
        EXPECT_EQ(childCount("1002"), 0) << c.what;
    }
    // Delete answers bad input with a blank text instead of a JSON reply, so it is read as text.
    EXPECT_EQ(callText("Delete", "{"), "");
}

TEST_F(ChartTest, EditRenamesAndRecomputesTheInitials) {
    const auto kmdm = add("1002", "1002001", "工商银行");
    // bh and parent are writable for Add but skipped by Edit, and a16 is writable for neither. The
    // request still succeeds and changes the name alone among the members sent.
    auto reply = call("Edit", R"({"kmdm":")" + kmdm + R"(","a3":"应收账款","bh":"2001009","parent":"2","a16":9})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(reply.S("a3"), "应收账款");
    auto stored = rows("SELECT * FROM t01a08 WHERE kmdm = ?", {kmdm});
    EXPECT_EQ(stored.field("a4").asString(), "YSZK");
    EXPECT_EQ(stored.field("bh").asString(), "1002001");
    EXPECT_EQ(stored.field("parent").asString(), "1002");
    EXPECT_EQ(stored.field("a16").asFloat(), 0.0);
    EXPECT_EQ(stored.field("xgrdm").asString(), kAdminCode);
    EXPECT_FALSE(stored.field("a12").asString().empty());
}

TEST_F(ChartTest, DeleteRefusedWhileUsedAndAllowedWhenFree) {
    ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS t05a05 (id INTEGER PRIMARY KEY, outkmdm TEXT, inkmdm TEXT)"));
    const auto kmdm = add("1002", "1002001", "工商银行");
    // One side of a transfer is enough, because IsUsed looks for the account in outkmdm and in
    // inkmdm.
    ASSERT_TRUE(insert("t05a05", {{"outkmdm", kmdm}}));
    auto used = call("Delete", R"({"kmdm":")" + kmdm + R"(","parent":"1002"})");
    EXPECT_EQ(used.I("ReturnCode"), 4);
    EXPECT_EQ(used.S("MSG"), "该记录已经被引用!");

    ASSERT_TRUE(exec("DELETE FROM t05a05"));
    // The transfer had to go first: Delete asks about usage before the opening value, so 4 would
    // have been answered again.
    ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = 100 WHERE kmdm = ?", {kmdm}));
    auto opening = call("Delete", R"({"kmdm":")" + kmdm + R"(","parent":"1002"})");
    EXPECT_EQ(opening.I("ReturnCode"), 1);
    EXPECT_EQ(opening.S("MSG"), "已录入期初值！");
    EXPECT_EQ(accounts(), delivered + 1);

    // The parent whose count goes down is the stored one, whatever the
    // request names.
    ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = 0 WHERE kmdm = ?", {kmdm}));
    // The request below names parent 2 on purpose. Delete reads just kmdm from it, so the count of
    // 2 must stay as it is while that of 1002 falls from 1 to 0.
    const auto taxBefore = childCount("2");
    auto done = call("Delete", R"({"kmdm":")" + kmdm + R"(","parent":"2"})");
    EXPECT_EQ(done.I("ReturnCode"), 0);
    EXPECT_EQ(done.S("MSG"), "删除成功！");
    EXPECT_EQ(childCount("1002"), 0);
    EXPECT_EQ(childCount("2"), taxBefore);
    EXPECT_EQ(accounts(), delivered);
}

TEST_F(ChartTest, AccountsWithSubAccountsAndTopAccountsAreNotDeleted) {
    add("1002", "1002001", "工商银行");
    struct Case {
        const char* what;
        std::string bh;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{{"an account with a sub-account", "1002", "该记录下还有下级记录，不能删除！"},
                                           {"a top-level account", "5", "删除失败！"}}) {
        if (c.bh == "5") {
            // Without its sub-accounts, account 5 gets past the check for children and reaches the
            // refusal meant here: UpdateParent returns false for an account at the top level.
            ASSERT_TRUE(exec("DELETE FROM t01a08 WHERE parent = '5'"));
        }
        const auto kmdm = value("SELECT kmdm FROM t01a08 WHERE bh = ?", {c.bh});
        // Taken inside the loop, since the SQL above may have removed accounts and the delivered
        // count would no longer fit.
        const auto before = accounts();
        auto reply = call("Delete", R"({"kmdm":")" + kmdm + "\"}");
        EXPECT_EQ(reply.I("ReturnCode"), 1) << c.what;
        EXPECT_EQ(reply.S("MSG"), c.message) << c.what;
        EXPECT_EQ(accounts(), before) << c.what;
    }
}

TEST_F(ChartTest, ListShowsTheWholeChartOrTheSubAccountsOfOne) {
    // Added in reverse code order, so the list has to sort by bh and cannot pass by returning rows
    // as they were inserted.
    add("1002", "1002002", "建设银行");
    add("1002", "1002001", "工商银行");
    const auto whole = list("{}");
    EXPECT_EQ(whole.S("MSG"), "");
    const auto chart = records(whole);
    ASSERT_EQ(chart.size(), static_cast<std::size_t>(delivered + 2));
    EXPECT_EQ(chart.at(0).S("bh"), "1");
    // In the list isLeaf is a text with the opposite sense of the stored count: a count other than
    // 0 gives "false", 0 or null gives "true".
    EXPECT_EQ(chart.at(0).S("isLeaf"), "false");
    EXPECT_EQ(chart.at(2).S("bh"), "1002");
    // Codes sort as text, which puts a sub-account right behind its parent: 1002, 1002001,
    // 1002002.
    EXPECT_EQ(chart.at(3).S("bh"), "1002001");
    EXPECT_EQ(chart.at(3).S("isLeaf"), "true");

    const auto banks = list(R"({"parent":"1002"})");
    EXPECT_EQ(column(banks, "a3"), (std::vector<std::string>{"工商银行", "建设银行"}));

    auto none = call("GetList", R"({"parent":"1001"})");
    EXPECT_EQ(none.I("ReturnCode"), 0);
    EXPECT_EQ(none.S("MSG"), "没有信息返回");
    // An empty list is a success with code 0, and its Records is the text "{}" rather than an
    // array.
    EXPECT_EQ(none.S("Records"), "{}");
}

TEST_F(ChartTest, MakeBHAndTheSiblingNameCheck) {
    EXPECT_EQ(call("MakeBH", R"({"ParentBH":"1002"})").S("BH"), "1002001");
    add("1002", "1002001", "工商银行");
    add("1002", "1002009", "建设银行");
    // The next code follows the highest child, 009 to 010, and leaves the gap from 002 to 008
    // unfilled. A child numbered 999 therefore exhausts the parent, however few children it has.
    EXPECT_EQ(call("MakeBH", R"({"ParentBH":"1002"})").S("BH"), "1002010");
    add("1002", "1002999", "末行");
    auto full = call("MakeBH", R"({"ParentBH":"1002"})");
    EXPECT_EQ(full.I("ReturnCode"), 1);
    EXPECT_EQ(full.S("MSG"), "您的编号已到最大值");

    struct Case {
        std::string request, answer;
    };
    // The parent is the code without its last three characters, 1002001 giving 1002. The account's
    // own row is left out of the comparison, so keeping its present name answers "false".
    for (const auto& c : std::vector<Case>{
             {R"({"bh":"1002001","kmmc":"建设银行"})", "true"},
             {R"({"bh":"1002001","kmmc":"工商银行"})", "false"},
             {R"({"bh":"1002001","kmmc":"农业银行"})", "false"},
             {R"({"bh":"1002001","kmmc":""})", ""},
             {"{", ""},
         })
        EXPECT_EQ(callText("DoOthers", c.request), c.answer) << c.request;
}

TEST_F(ChartTest, ChangeStatAndTheMoneyAccountLists) {
    const auto kmdm = add("1002", "1002001", "工商银行");
    auto reply = call("ChangeStat", R"({"kmdm":")" + kmdm + R"(","zt":"false"})");
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    // ChangeStat answers an unknown account with a blank text, unlike Edit, which sends a
    // not-found message.
    EXPECT_EQ(callText("ChangeStat", R"({"kmdm":"NO-SUCH","zt":"false"})"), "");

    struct Case {
        std::string request;
        std::size_t rows;
    };
    // Active: cash alone; all: cash and the disabled bank account.
    for (const auto& c : std::vector<Case>{{"", 1}, {R"({"comtype":"1"})", 1}, {R"({"comtype":"4"})", 2}}) {
        // The blank request counts as an empty object, so comtype is empty and takes the same
        // branch as "1".
        EXPECT_EQ(records(call("GetComboBoxData", c.request)).size(), c.rows) << c.request;
    }
    EXPECT_EQ(callText("GetComboBoxData", R"({"comtype":"2"})"), "");
    // These actions are not in the serves list of the module, and calling them yields a blank
    // text.
    for (const char* action : {"CheckBH", "GetSingle", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
