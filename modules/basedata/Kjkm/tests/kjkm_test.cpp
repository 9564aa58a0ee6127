// The chart-of-accounts module driven through the dispatch, as the chart
// page calls it, on a fresh book with the delivered chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/module/orvo_global.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

constexpr char kAdmin[] = "2F472676-61F3-4B17-A139-87A55D9829FB";
constexpr char kBank[] = "84E8C02C-6386-4DF3-A6F6-F38E81600984";  // 1002, delivered without sub-accounts

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.loadPlugins({"Plug_Kjkm"});
        book.actAs(kAdmin);
        delivered = accounts();
    }

    std::string text(const std::string& action, const std::string& request) {
        return book.callText("Tkjkm", action, request);
    }
    Json call(const std::string& action, const std::string& request) {
        const auto reply = text(action, request);
        auto parsed = Json::parse(reply);
        if (!parsed) ADD_FAILURE() << action << " answered no JSON: " << reply;
        return parsed ? *parsed : Json();
    }

    // Adds a sub-account and answers its kmdm.
    std::string add(const std::string& parent, const std::string& bh, const std::string& name) {
        auto reply = call("Add", R"({"parent":")" + parent + R"(","bh":")" + bh + R"(","level":2,"a3":")" + name + "\"}");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << name << ": " << reply.S("MSG");
        return reply.S("kmdm");
    }

    DataSet rows(const std::string& sql, const SqlParams& params = {}) {
        DataSet ds;
        EXPECT_GE(ORVO_BaseDB->ExeSQL(ds, sql, params), 0) << sql;
        return ds;
    }
    std::int64_t count(const std::string& sql, const SqlParams& params = {}) {
        auto ds = rows(sql, params);
        return ds.isEmpty() ? -1 : ds.field(0).asInteger();
    }
    std::int64_t childCount(const std::string& bh) { return count("SELECT isLeaf FROM t01a08 WHERE bh = ?", {bh}); }
    std::int64_t accounts() { return count("SELECT COUNT(*) FROM t01a08"); }

    FreshBook book;
    std::int64_t delivered = 0;  // accounts of the delivered chart
};

TEST_F(ChartTest, AddBelowAFreeAccountStoresTheSubAccount) {
    EnsureBaseInfoGet().GetKjkmInfoDic();
    auto reply = call("Add", R"({"parent":"1002","bh":"1002001","level":2,"a3":"专用存款","a4":"X","a16":500,
                                 "glkm":"RULE","cjrdm":"SOMEONE"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    EXPECT_EQ(reply.S("zt"), "True");
    EXPECT_EQ(reply.S("a6"), "True");
    EXPECT_EQ(reply.S("a17"), "True");
    EXPECT_EQ(reply.S("a16"), "0");
    EXPECT_EQ(reply.S("bh"), "1002001");
    EXPECT_EQ(reply.S("parent"), "1002");
    EXPECT_EQ(reply.S("level"), "2");
    EXPECT_EQ(reply.S("isLeaf"), "0");
    EXPECT_EQ(reply.S("a3"), "专用存款");
    EXPECT_EQ(childCount("1002"), 1);
    EXPECT_TRUE(BaseInfoGet->bKjkmChange);

    auto stored = rows("SELECT * FROM t01a08 WHERE kmdm = ?", {reply.S("kmdm")});
    EXPECT_EQ(stored.field("a4").asString(), "ZYCK");
    EXPECT_EQ(stored.field("cjrdm").asString(), kAdmin);
    EXPECT_TRUE(stored.field("glkm").isNull());
    EXPECT_FALSE(stored.field("a13").asBoolean());
    EXPECT_FALSE(stored.field("a10").asString().empty());
}

TEST_F(ChartTest, AddIsRefusedBelowAnAccountInUseOrWithAnOpeningValue) {
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("CREATE TABLE IF NOT EXISTS t02a01 (id INTEGER PRIMARY KEY, kmdm TEXT)"));
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL(
        "CREATE TABLE IF NOT EXISTS t05a05 (id INTEGER PRIMARY KEY, outkmdm TEXT, inkmdm TEXT)"));
    struct Case {
        const char* what;
        std::string setup;
        SqlParams params;
        int code;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{
             {"named by a purchase head", "INSERT INTO t02a01 (kmdm) VALUES (?)", {kBank}, 4, "指定科目被引用"},
             {"paid out by a fund transfer", "INSERT INTO t05a05 (outkmdm) VALUES (?)", {kBank}, 4, "指定科目被引用"},
             {"paid into by a fund transfer", "INSERT INTO t05a05 (inkmdm) VALUES (?)", {kBank}, 4, "指定科目被引用"},
             {"a leaf with an opening value", "UPDATE t01a08 SET a16 = 100 WHERE kmdm = ?", {kBank}, 1,
              "已录入期初值！"},
             {"the top level", "", {}, 2, "添加失败！"},
         }) {
        if (!c.setup.empty()) {
            ASSERT_TRUE(ORVO_BaseDB->ExeSQL(c.setup, c.params)) << c.what;
        }
        const std::string parent = c.setup.empty() ? "0" : "1002";
        auto reply = call("Add", R"({"parent":")" + parent + R"(","bh":")" + parent + R"(001","a3":"新科目"})");
        EXPECT_EQ(reply.I("ReturnCode"), c.code) << c.what;
        EXPECT_EQ(reply.S("MSG"), c.message) << c.what;
        EXPECT_EQ(accounts(), delivered) << c.what;
        EXPECT_EQ(childCount("1002"), 0) << c.what;
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("DELETE FROM t02a01"));
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("DELETE FROM t05a05"));
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("UPDATE t01a08 SET a16 = 0"));
    }
    // A zero or negative opening value does not block sub-accounts.
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("UPDATE t01a08 SET a16 = -5 WHERE kmdm = ?", SqlParams{kBank}));
    add("1002", "1002001", "工商银行");
}

TEST_F(ChartTest, BadInputIsAnsweredAndNothingIsStored) {
    struct Case {
        const char* what;
        std::string action, request;
        int code;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{
             {"text that is no JSON", "Add", "{", 2, "传入数据格式错误"},
             {"a member that names no column", "Add", R"({"parent":"1002","bh":"1002001","a3":"甲","kmmc":"甲"})", 2,
              "添加失败！"},
             {"a parent that does not exist", "Add", R"({"parent":"9999","bh":"9999001","a3":"甲"})", 2, "添加失败！"},
             {"edit of an unknown account", "Edit", R"({"kmdm":"NO-SUCH","a3":"甲"})", 1, "指定的记录不存在！"},
             {"list of text that is no JSON", "GetList", "{", 2, "传入数据格式错误"},
         }) {
        auto reply = call(c.action, c.request);
        EXPECT_EQ(reply.I("ReturnCode"), c.code) << c.what;
        EXPECT_EQ(reply.S("MSG"), c.message) << c.what;
        EXPECT_EQ(accounts(), delivered) << c.what;
        EXPECT_EQ(childCount("1002"), 0) << c.what;
    }
    EXPECT_EQ(text("Delete", "{"), "");
}

TEST_F(ChartTest, EditRenamesAndRecomputesTheInitials) {
    const auto kmdm = add("1002", "1002001", "工商银行");
    auto reply = call("Edit", R"({"kmdm":")" + kmdm + R"(","a3":"应收账款","bh":"2001009","parent":"2","a16":9})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(reply.S("a3"), "应收账款");
    auto stored = rows("SELECT * FROM t01a08 WHERE kmdm = ?", {kmdm});
    EXPECT_EQ(stored.field("a4").asString(), "YSZK");
    EXPECT_EQ(stored.field("bh").asString(), "1002001");
    EXPECT_EQ(stored.field("parent").asString(), "1002");
    EXPECT_EQ(stored.field("a16").asFloat(), 0.0);
    EXPECT_EQ(stored.field("xgrdm").asString(), kAdmin);
    EXPECT_FALSE(stored.field("a12").asString().empty());
}

TEST_F(ChartTest, DeleteRefusedWhileUsedAndAllowedWhenFree) {
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL(
        "CREATE TABLE IF NOT EXISTS t05a05 (id INTEGER PRIMARY KEY, outkmdm TEXT, inkmdm TEXT)"));
    const auto kmdm = add("1002", "1002001", "工商银行");
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t05a05 (outkmdm) VALUES (?)", SqlParams{kmdm}));
    auto used = call("Delete", R"({"kmdm":")" + kmdm + R"(","parent":"1002"})");
    EXPECT_EQ(used.I("ReturnCode"), 4);
    EXPECT_EQ(used.S("MSG"), "该记录已经被引用!");

    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("DELETE FROM t05a05"));
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("UPDATE t01a08 SET a16 = 100 WHERE kmdm = ?", SqlParams{kmdm}));
    auto opening = call("Delete", R"({"kmdm":")" + kmdm + R"(","parent":"1002"})");
    EXPECT_EQ(opening.I("ReturnCode"), 1);
    EXPECT_EQ(opening.S("MSG"), "已录入期初值！");
    EXPECT_EQ(accounts(), delivered + 1);

    // The parent whose count goes down is the stored one, whatever the
    // request names.
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("UPDATE t01a08 SET a16 = 0 WHERE kmdm = ?", SqlParams{kmdm}));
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
            ASSERT_TRUE(ORVO_BaseDB->ExeSQL("DELETE FROM t01a08 WHERE parent = '5'"));
        }
        const auto kmdm = rows("SELECT kmdm FROM t01a08 WHERE bh = ?", {c.bh}).field("kmdm").asString();
        const auto before = accounts();
        auto reply = call("Delete", R"({"kmdm":")" + kmdm + "\"}");
        EXPECT_EQ(reply.I("ReturnCode"), 1) << c.what;
        EXPECT_EQ(reply.S("MSG"), c.message) << c.what;
        EXPECT_EQ(accounts(), before) << c.what;
    }
}

TEST_F(ChartTest, ListShowsTheWholeChartOrTheSubAccountsOfOne) {
    add("1002", "1002002", "建设银行");
    add("1002", "1002001", "工商银行");
    auto whole = call("GetList", "{}");
    ASSERT_EQ(whole.I("ReturnCode"), 0);
    EXPECT_EQ(whole.S("MSG"), "");
    const Json* records = whole.find("Records");
    ASSERT_EQ(records->size(), static_cast<std::size_t>(delivered + 2));
    EXPECT_EQ(records->at(0).S("bh"), "1");
    EXPECT_EQ(records->at(0).S("isLeaf"), "false");
    EXPECT_EQ(records->at(2).S("bh"), "1002");
    EXPECT_EQ(records->at(3).S("bh"), "1002001");
    EXPECT_EQ(records->at(3).S("isLeaf"), "true");

    auto banks = call("GetList", R"({"parent":"1002"})");
    ASSERT_EQ(banks.I("ReturnCode"), 0);
    ASSERT_EQ(banks.find("Records")->size(), 2u);
    EXPECT_EQ(banks.find("Records")->at(0).S("a3"), "工商银行");
    EXPECT_EQ(banks.find("Records")->at(1).S("a3"), "建设银行");

    auto none = call("GetList", R"({"parent":"1001"})");
    EXPECT_EQ(none.I("ReturnCode"), 0);
    EXPECT_EQ(none.S("MSG"), "没有信息返回");
    EXPECT_EQ(none.S("Records"), "{}");
}

TEST_F(ChartTest, MakeBHAndTheSiblingNameCheck) {
    EXPECT_EQ(call("MakeBH", R"({"ParentBH":"1002"})").S("BH"), "1002001");
    add("1002", "1002001", "工商银行");
    add("1002", "1002009", "建设银行");
    EXPECT_EQ(call("MakeBH", R"({"ParentBH":"1002"})").S("BH"), "1002010");
    add("1002", "1002999", "末行");
    auto full = call("MakeBH", R"({"ParentBH":"1002"})");
    EXPECT_EQ(full.I("ReturnCode"), 1);
    EXPECT_EQ(full.S("MSG"), "您的编号已到最大值");

    struct Case {
        std::string request, answer;
    };
    for (const auto& c : std::vector<Case>{
             {R"({"bh":"1002001","kmmc":"建设银行"})", "true"},
             {R"({"bh":"1002001","kmmc":"工商银行"})", "false"},
             {R"({"bh":"1002001","kmmc":"农业银行"})", "false"},
             {R"({"bh":"1002001","kmmc":""})", ""},
             {"{", ""},
         })
        EXPECT_EQ(text("DoOthers", c.request), c.answer) << c.request;
}

TEST_F(ChartTest, ChangeStatAndTheMoneyAccountLists) {
    const auto kmdm = add("1002", "1002001", "工商银行");
    auto reply = call("ChangeStat", R"({"kmdm":")" + kmdm + R"(","zt":"false"})");
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(text("ChangeStat", R"({"kmdm":"NO-SUCH","zt":"false"})"), "");

    struct Case {
        std::string request;
        std::size_t rows;
    };
    // Active: cash alone; all: cash and the disabled bank account.
    for (const auto& c : std::vector<Case>{{"", 1}, {R"({"comtype":"1"})", 1}, {R"({"comtype":"4"})", 2}}) {
        auto list = Json::parse(text("GetComboBoxData", c.request));
        ASSERT_TRUE(list) << c.request;
        ASSERT_TRUE(list->find("Records") && list->find("Records")->isArray()) << c.request;
        EXPECT_EQ(list->find("Records")->size(), c.rows) << c.request;
    }
    EXPECT_EQ(text("GetComboBoxData", R"({"comtype":"2"})"), "");
    for (const char* action : {"CheckBH", "GetSingle", "GetTreeList"}) EXPECT_EQ(text(action, "{}"), "") << action;
}

}  // namespace
