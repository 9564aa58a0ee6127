// The stock opening entries driven through the dispatch, as the
// opening-stock page calls them, on a fresh book with the delivered chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/kit/basedata.h"
#include "base/module/orvo_global.h"
#include "testkit/chart_balances.h"
#include "testkit/module_fixture.h"

using namespace orvo;
using orvo::testkit::ChartBalances;
using orvo::testkit::OpeningBalances;

namespace {

// Runs the stock opening entries through add, edit, delete and the two reads, and checks three
// results of each save: the row in t01a20, the balances of the chart and the request for a cost
// run. Placeholders such as <KM> and <A> in the requests stand for values in keys, which SetUp and
// the tests fill. The cost request is state shared by the process, so it is cleared wherever a
// check must see the effect of one call alone.
constexpr char kStock[] = "F70E1A93-501A-4364-BFEF-4D7E9EA488B4";  // 1003

class StockOpeningsTest : public testkit::ModuleTest {
protected:
    StockOpeningsTest() : ModuleTest("TKcqc", {"Plug_Kcqc"}) {}

    // The two sets of master data differ on purpose. CK-1 and SP-1 have the columns the list
    // shows, while CK-2 has no initials and SP-2 has neither short name nor unit, which tests the
    // reads with gaps. The unit name is inserted without enc because t01a04 keeps it plain.
    void SetUp() override {
        ModuleTest::SetUp();
        keys["KM"] = kStock;
        DjChangeRequest.clear();
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"a4", enc("ZC")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-2"}, {"a3", enc("分仓")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a04", {{"dwdm", "DW-1"}, {"a2", "盒"}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-1"},
                                      {"a3", enc("阿莫西林")},
                                      {"a4", enc("阿莫")},
                                      {"a5", enc("0.25g*24")},
                                      {"a6", enc("AMXL")},
                                      {"a9", enc("国药准字H1")},
                                      {"dwdm", "DW-1"},
                                      {"zt", 1}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-2"}, {"a3", enc("布洛芬")}, {"zt", 1}}));
    }
    // Saves in these tests leave a cost request behind; clearing it keeps it from reaching tests
    // that run later in the same process.
    void TearDown() override {
        DjChangeRequest.clear();
        ModuleTest::TearDown();
    }

    std::int64_t entries() { return count("t01a20"); }
};

TEST_F(StockOpeningsTest, EverySaveMovesTheChartAndAsksForAFullCostRun) {
    struct Step {
        const char* what;
        std::string action, name, request;
        std::int64_t entries;
        double stock;  // the stock account, the assets, the equity and the paid-in capital all hold it
    };
    // Each entry is worth quantity times price, and the steps depend on their order. A gives 5 * 2
    // = 10, B adds 3 * 1.5 for 14.5, the edit makes A 10 * 2 for 24.5, deleting B leaves 20 and
    // deleting A leaves 0.
    for (const auto& step : std::vector<Step>{
             {"add", "Add", "A", R"({"kmdm":"<KM>","ckdm":"CK-1","spdm":"SP-1","a3":5,"a4":2})", 1, 10},
             {"add another", "Add", "B", R"({"kmdm":"<KM>","ckdm":"CK-2","spdm":"SP-2","a3":"3","a4":"1.5"})", 2,
              14.5},
             {"edit", "Edit", "", R"({"kmdm":"<KM>","jldm":"<A>","ckdm":"CK-1","spdm":"SP-1","a3":10,"a4":2})", 2,
              24.5},
             {"delete", "Delete", "", R"({"kmdm":"<KM>","jldm":"<B>"})", 1, 20},
             {"delete the last", "Delete", "", R"({"kmdm":"<KM>","jldm":"<A>"})", 0, 0},
         }) {
        // Without this, the request raised by the step before would satisfy the check even if this
        // step raised none.
        DjChangeRequest.clear();
        auto reply = call(step.action, step.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << step.what << ": " << reply.S("MSG");
        if (!step.name.empty()) keys[step.name] = reply.S("jldm");
        EXPECT_EQ(entries(), step.entries) << step.what;
        const auto balances = OpeningBalances();
        // Unlike wages owed, stock raises the assets and the equity together, so all four accounts
        // hold the same positive value.
        for (const char* bh : {"1003", "1", "5", "5001"})
            EXPECT_NEAR(balances.at(bh), step.stock, 1e-9) << step.what << ": account " << bh;
        // The liabilities and the other accounts named here must not move.
        for (const char* bh : {"2", "2002", "1004"}) EXPECT_EQ(balances.at(bh), 0) << step.what << ": account " << bh;
        EXPECT_TRUE(ChartBalances()) << step.what;
        const auto request = DjChangeRequest.peek();
        ASSERT_TRUE(request) << step.what;
        // An empty start date asks for the costs to be computed from the beginning, since opening
        // stock affects every later month.
        EXPECT_EQ(request->fromDate, "") << step.what;
    }
}

TEST_F(StockOpeningsTest, EntriesAreNumberedForTheDayTheyAreEntered) {
    // The a6 sent here is not a column the rules accept, and dateColumn is empty, so the number
    // must carry the current day instead.
    auto reply = call("Add", R"({"kmdm":"<KM>","ckdm":"CK-1","spdm":"SP-1","a3":5,"a4":2,"a6":"2020-01-01"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    auto entry = rows("SELECT * FROM t01a20");
    const auto today = LocalNowText().substr(0, 10);
    // The three pieces of the date text are year, month and day; taking them apart drops the
    // dashes between them.
    EXPECT_EQ(entry.field("djbh").asString(),
              "KCQC-" + today.substr(0, 4) + today.substr(5, 2) + today.substr(8, 2) + "-001");
    EXPECT_EQ(entry.field("djtypebh").asString(), "001");
    EXPECT_EQ(entry.field("jldm").asString(), reply.S("jldm"));
}

TEST_F(StockOpeningsTest, BadInputIsRefusedNothingIsStoredAndNoCostRunIsAsked) {
    auto added = call("Add", R"({"kmdm":"<KM>","ckdm":"CK-1","spdm":"SP-1","a3":5,"a4":2})");
    keys["A"] = added.S("jldm");
    const auto before = OpeningBalances();
    // A text quantity passes the check for required members and fails only in the save, so it
    // answers the message of the action and not the one for bad input.
    for (const auto& c : std::vector<testkit::Answer>{
             {"text that is no JSON", "Add", "{", 2, "传入数据格式错误"},
             {"no warehouse", "Add", R"({"kmdm":"<KM>","spdm":"SP-1","a3":5,"a4":2})", 2, "传入数据格式错误"},
             {"a quantity that is no number", "Add",
              R"({"kmdm":"<KM>","ckdm":"CK-1","spdm":"SP-1","a3":"five","a4":2})", 2, "添加失败！"},
             {"an account not in the chart", "Add", R"({"kmdm":"NO-SUCH","ckdm":"CK-1","spdm":"SP-1","a3":5,"a4":2})",
              2, "添加失败！"},
             {"edit of an unknown entry", "Edit",
              R"({"kmdm":"<KM>","jldm":"NO-SUCH","ckdm":"CK-1","spdm":"SP-1","a3":5,"a4":2})", 1, "指定的记录不存在！"},
             {"edit naming an account not in the chart", "Edit",
              R"({"kmdm":"NO-SUCH","jldm":"<A>","ckdm":"CK-1","spdm":"SP-1","a3":9,"a4":2})", 2, "修改失败！"},
             {"delete of an unknown entry", "Delete", R"({"kmdm":"<KM>","jldm":"NO-SUCH"})", 1, "指定的记录不存在！"},
         }) {
        // The Add above succeeded and raised a request of its own, which must be gone before a
        // refusal can be shown to raise none.
        DjChangeRequest.clear();
        expectAnswer(c);
        EXPECT_EQ(entries(), 1) << c.what;
        // The refused edit sends 9, so a quantity of 5 shows that nothing of it was kept.
        EXPECT_EQ(rows("SELECT a3 FROM t01a20").field("a3").asFloat(), 5) << c.what;
        EXPECT_EQ(OpeningBalances(), before) << c.what;
        EXPECT_FALSE(DjChangeRequest.peek()) << c.what;
    }
}

TEST_F(StockOpeningsTest, ListAndSingleEntryWithTheirNames) {
    auto empty = call("GetList", R"({"page":1})");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    keys["A"] = call("Add", R"({"kmdm":"<KM>","ckdm":"CK-1","spdm":"SP-1","a3":5,"a4":2})").S("jldm");
    keys["B"] = call("Add", R"({"kmdm":"<KM>","ckdm":"CK-2","spdm":"SP-2","a3":1,"a4":3})").S("jldm");
    // SP-9 has no product row. Add still stores the entry, but both reads join the products and so
    // do not find it.
    keys["C"] = call("Add", R"({"kmdm":"<KM>","ckdm":"CK-1","spdm":"SP-9","a3":1,"a4":1})").S("jldm");

    // The entry whose product does not exist is not listed.
    const auto listed = list(R"({"page":"3"})");
    EXPECT_EQ(listed.S("MSG"), "取得成功！");
    // The page comes in as text and goes back as a number. It does not select anything: page 3
    // still returns both entries.
    EXPECT_EQ(listed.I("page"), 3);
    EXPECT_EQ(listed.I("Total"), 2);
    ASSERT_EQ(records(listed).size(), 2u);
    const Json a = records(listed).at(0);
    // a10 is worked out by the query as 5 * 2 = 10, and the names come back decrypted.
    EXPECT_TRUE(hasMembers(a, {{"b1", "总仓"}, {"b2", "ZC"}, {"c1", "阿莫西林"}, {"c2", "阿莫"}, {"c3", "0.25g*24"},
        {"c4", "AMXL"}, {"c6", "国药准字H1"}, {"c5", "盒"}, {"a10", "10"}, {"cz", "\u3000"}}));
    // SP-2 has no unit; the left join keeps its entry and leaves the unit name empty.
    EXPECT_EQ(records(listed).at(1).S("c5"), "");

    // GetSingle requires an id but searches by jldm alone, so the first case must return the entry
    // of B whatever id it sends.
    for (const auto& c : std::vector<testkit::Answer>{
             {"found by its key", "GetSingle", R"({"id":"1","jldm":"<B>"})", 0, "取得成功！"},
             {"the key without the row id", "GetSingle", R"({"jldm":"<B>"})", 2, "传入数据格式错误"},
             {"an unknown key", "GetSingle", R"({"id":"1","jldm":"NO-SUCH"})", 1, "指定的记录不存在！"},
             {"a product that does not exist", "GetSingle", R"({"id":"3","jldm":"<C>"})", 1, "指定的记录不存在！"},
         }) {
        auto reply = expectAnswer(c);
        if (c.code == 0) {
            EXPECT_EQ(column(reply, "b1"), std::vector<std::string>{"分仓"}) << c.what;
            EXPECT_EQ(column(reply, "c1"), std::vector<std::string>{"布洛芬"}) << c.what;
        } else {
            EXPECT_EQ(reply.S("Records"), "{}") << c.what;
        }
    }

    // Both a broken request and a page that is no number count as bad input, and the refusal still
    // carries Records for the grid.
    for (const char* request : {"{", R"({"page":"x"})"}) {
        auto bad = call("GetList", request);
        EXPECT_EQ(bad.I("ReturnCode"), 2) << request;
        EXPECT_EQ(bad.S("Records"), "{}") << request;
    }
    for (const char* action : {"DoOthers", "GetTreeList", "MakeBH", "CheckBH"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
    // GetTableConfig is not in the serves list of the module, yet it is answered, here for a
    // request that is a JSON string and not an object.
    auto config = call("GetTableConfig", R"("")");
    ASSERT_TRUE(config.find("colModel") && config.find("colModel")->isArray());
}

}  // namespace
