// The salary opening entries driven through the dispatch, as the
// opening-wages page calls them, on a fresh book with the delivered chart.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "testkit/chart_balances.h"
#include "testkit/module_fixture.h"

using namespace orvo;
using orvo::testkit::ChartBalances;
using orvo::testkit::OpeningBalances;

namespace {

// Saves, edits and deletes wage entries and checks after each call that the chart of accounts has
// followed. Requests carry placeholders such as <KM> or <A>, which stand for the values held in
// keys; SetUp fills the accounts, and the tests add the jldm of each entry they create. Refused
// calls are checked against a copy of the balances taken beforehand. The last test covers the
// list, which takes its names from the staff and department rows inserted in SetUp.
constexpr char kWages[] = "4cf9c517-28a6-4c1c-8b39-d9fa9fc42359";  // 2004
constexpr char kAssets[] = "d6e409e7-f30c-447e-98b4-225cedf610b3";  // 1

class SalaryOpeningsTest : public testkit::ModuleTest {
protected:
    SalaryOpeningsTest() : ModuleTest("TGzqc", {"Plug_Gzqc"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        keys["KM"] = kWages;
        keys["ASSETS"] = kAssets;
        // The request is shared by the whole process, so one left by an earlier test would fail
        // the check that wage entries raise none.
        DjChangeRequest.clear();
        ASSERT_TRUE(insert("t01a05", {{"bmdm", "BM-1"}, {"bh", "001"}, {"parent", "0"}, {"a3", enc("销售部")}}));
        for (const auto& [zydm, name] : {std::pair{"ZY-1", "张三"}, std::pair{"ZY-2", "李四"}})
            ASSERT_TRUE(insert("t01a06", {{"zydm", zydm}, {"bmdm", "BM-1"}, {"a3", enc(name)}, {"zt", 1}}));
    }

    std::int64_t entries() { return count("t01a34"); }
};

TEST_F(SalaryOpeningsTest, EverySaveMovesTheChartAndKeepsItBalanced) {
    // name is the placeholder under which the jldm from the reply is kept; it is empty for steps
    // that create no entry.
    struct Step {
        const char* what;
        std::string action, name, request;
        std::int64_t entries;
        double owed;  // wages payable and the liabilities hold it, the equity the negative
    };
    // The steps build on each other and must stay in this order. Owed goes 1000, then 1000 + 500 =
    // 1500, then 800 + 500 = 1300 after A is edited, then 500 without A and 0 without B. The
    // second amount is sent as text and must count like a number.
    for (const auto& step : std::vector<Step>{
             {"add", "Add", "A", R"({"kmdm":"<KM>","zydm":"ZY-1","a1":1000})", 1, 1000},
             {"add another", "Add", "B", R"({"kmdm":"<KM>","zydm":"ZY-2","a1":"500"})", 2, 1500},
             {"edit amount and staff member", "Edit", "",
              R"({"kmdm":"<KM>","jldm":"<A>","zydm":"ZY-2","a1":800,"id":"77","bmdm":"X"})", 2, 1300},
             {"delete", "Delete", "", R"({"kmdm":"<KM>","jldm":"<A>"})", 1, 500},
             {"delete the last", "Delete", "", R"({"kmdm":"<KM>","jldm":"<B>"})", 0, 0},
         }) {
        auto reply = call(step.action, step.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << step.what << ": " << reply.S("MSG");
        if (!step.name.empty()) keys[step.name] = reply.S("jldm");
        EXPECT_EQ(entries(), step.entries) << step.what;
        const auto balances = OpeningBalances();
        // What is owed raises the liabilities and lowers the equity by the same amount. After the
        // second step 2004 and 2 hold 1500, 5 and 5001 hold -1500, and the assets in 1 stay at 0.
        for (const auto& [bh, value] : std::map<std::string, double>{
                 {"2004", step.owed}, {"2", step.owed}, {"5", -step.owed}, {"5001", -step.owed}, {"1", 0}})
            EXPECT_NEAR(balances.at(bh), value, 1e-9) << step.what << ": account " << bh;
        EXPECT_TRUE(ChartBalances()) << step.what;
    }
    // The rules of this module do not set raisesCostRequest, so no save here may ask for a cost
    // run.
    EXPECT_FALSE(DjChangeRequest.peek());
}

TEST_F(SalaryOpeningsTest, EditChangesStaffAndAmountOnly) {
    auto added = call("Add", R"({"kmdm":"<KM>","zydm":"ZY-1","a1":1000})");
    keys["A"] = added.S("jldm");
    // The id sent here is not among the columns the rules let a save write, so the row must keep
    // its own.
    auto edited = call("Edit", R"({"kmdm":"<KM>","jldm":"<A>","zydm":"ZY-2","a1":750,"id":"77"})");
    ASSERT_EQ(edited.I("ReturnCode"), 0) << edited.S("MSG");
    EXPECT_EQ(edited.S("MSG"), "修改成功！");
    EXPECT_EQ(edited.S("id"), added.S("id"));
    auto entry = rows("SELECT * FROM t01a34");
    EXPECT_EQ(entry.field("id").asString(), added.S("id"));
    EXPECT_EQ(entry.field("jldm").asString(), keys["A"]);
    EXPECT_EQ(entry.field("zydm").asString(), "ZY-2");
    EXPECT_EQ(entry.field("a1").asFloat(), 750);
}

TEST_F(SalaryOpeningsTest, BadInputIsRefusedAndNothingIsStored) {
    keys["A"] = call("Add", R"({"kmdm":"<KM>","zydm":"ZY-1","a1":1000})").S("jldm");
    const auto before = OpeningBalances();
    // Code 2 with the bad input message means the request was malformed or lacked a required
    // member. Code 2 with the message of the action means the save itself failed, and code 1 means
    // the entry was not found.
    for (const auto& c : std::vector<testkit::Answer>{
             {"text that is no JSON", "Add", "{", 2, "传入数据格式错误"},
             {"no amount", "Add", R"({"kmdm":"<KM>","zydm":"ZY-2"})", 2, "传入数据格式错误"},
             {"no account", "Add", R"({"zydm":"ZY-2","a1":5})", 2, "传入数据格式错误"},
             {"an amount that is no number", "Add", R"({"kmdm":"<KM>","zydm":"ZY-2","a1":"abc"})", 2, "添加失败！"},
             {"an account not in the chart", "Add", R"({"kmdm":"NO-SUCH","zydm":"ZY-2","a1":5})", 2, "添加失败！"},
             // Wages owed do not move the assets: booked there, they would
             // unbalance the chart.
             {"the assets total as the account", "Add", R"({"kmdm":"<ASSETS>","zydm":"ZY-2","a1":5})", 2, "添加失败！"},
             {"edit of an unknown entry", "Edit", R"({"kmdm":"<KM>","jldm":"NO-SUCH","zydm":"ZY-2","a1":5})", 1,
              "指定的记录不存在！"},
             {"edit to an amount that is no number", "Edit", R"({"kmdm":"<KM>","jldm":"<A>","zydm":"ZY-2","a1":"x"})",
              2, "修改失败！"},
             {"delete naming an account not in the chart", "Delete", R"({"kmdm":"NO-SUCH","jldm":"<A>"})", 2,
              "删除失败！"},
         }) {
        expectAnswer(c);
        EXPECT_EQ(entries(), 1) << c.what;
        // The refused edits name ZY-2, so a half-applied one would show here even though the row
        // count stays at 1.
        EXPECT_EQ(value("SELECT zydm FROM t01a34"), "ZY-1") << c.what;
        EXPECT_EQ(OpeningBalances(), before) << c.what;
    }
}

TEST_F(SalaryOpeningsTest, ListShowsStaffAndDepartmentNames) {
    EXPECT_EQ(call("GetList", "{}").S("MSG"), "没有信息返回");
    call("Add", R"({"kmdm":"<KM>","zydm":"ZY-1","a1":1000})");
    call("Add", R"({"kmdm":"<KM>","zydm":"ZY-2","a1":500})");
    // Add accepts a staff member without a row in t01a06, but the inner join of the list drops the
    // entry. That is why total is 2 after three adds.
    call("Add", R"({"kmdm":"<KM>","zydm":"ZY-GONE","a1":1})");
    const auto listed = list("{}");
    EXPECT_EQ(listed.S("MSG"), "取得成功！");
    EXPECT_EQ(listed.I("total"), 2);
    ASSERT_EQ(records(listed).size(), 2u);
    const Json first = records(listed).at(0);
    // The query selects zymc and bmmc as empty text; the names appear only because FillNames fills
    // them afterwards.
    EXPECT_EQ(first.S("zymc"), "张三");
    EXPECT_EQ(first.S("bmmc"), "销售部");
    EXPECT_EQ(first.S("a1"), "1000");
    EXPECT_EQ(first.S("cz"), "\u3000");
    EXPECT_EQ(records(listed).at(1).S("zymc"), "李四");

    auto bad = call("GetList", "{");
    EXPECT_EQ(bad.I("ReturnCode"), 2);
    EXPECT_EQ(bad.S("MSG"), "传入数据格式错误");
    for (const char* action : {"GetSingle", "DoOthers", "GetTreeList", "MakeBH", "CheckBH"})
        EXPECT_EQ(callText(action, R"({"jldm":"X"})"), "") << action;
}

}  // namespace
