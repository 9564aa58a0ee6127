// The payable opening entries driven through the dispatch, as the
// opening-balance page calls them, on a fresh book with the delivered chart.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/book/sort_index.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "testkit/chart_balances.h"
#include "testkit/module_fixture.h"

using namespace orvo;
using orvo::testkit::ChartBalances;
using orvo::testkit::OpeningBalances;

namespace {

// Drives the payable opening entries through the module dispatch and checks both the stored rows
// of t01a19 and the opening balances of the chart. SetUp plants the suppliers, products and
// invoicing unit that requests refer to, and the shared keys map turns placeholders such as "<A>"
// into generated keys, so an entry must be added before a request names it. The tests then follow
// saves, refusals, the settled-entry lock, the list with its totals, and the single record with
// the balance reply.
constexpr char kPayables[] = "660B4AD2-1866-4885-A885-C14888BA111B";  // 2001
// This is the equity total, the account on the other side of the postings; it serves here only as
// a target that Add must refuse.
constexpr char kEquity[] = "3ca171e9-a34a-4344-ad55-002dd9e9303e";    // 5

using Balances = std::map<std::string, double>;

class PayableOpeningsTest : public testkit::ModuleTest {
protected:
    PayableOpeningsTest() : ModuleTest("TYfqc", {"Plug_Yfqc"}) {}

    // "<KM>" stands for the payables account, "<name>" for the key of an
    // entry added under that name.
    void SetUp() override {
        // The base fixture goes first because the inserts below need its book.
        ModuleTest::SetUp();
        keys["KM"] = kPayables;
        keys["EQUITY"] = kEquity;
        // The request is global state, so one left by an earlier test would spoil the check that
        // saves raise none.
        DjChangeRequest.clear();
        // Names are planted encrypted, as the module expects to find them, while the codes that
        // join the tables stay plain. The three names differ, so a swapped column in the single
        // record would show up.
        ASSERT_TRUE(insert("t01a01",
                           {{"gysdm", "GYS-1"}, {"a3", enc("国药集团")}, {"a4", enc("国药")}, {"a5", enc("GYJT")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-2"}, {"a3", enc("华润医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a03",
                           {{"spdm", "SP-1"}, {"a3", enc("阿莫西林")}, {"a4", enc("阿莫")}, {"a6", enc("AMXL")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-2"}, {"a3", enc("布洛芬")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a07", {{"kpdwdm", "KP-1"}, {"a3", enc("本公司")}, {"zt", 1}}));
        // Encrypted names cannot be ordered in SQL, so sorting by supplier name goes through this
        // index. It is built after both suppliers exist; products get none because no test sorts
        // by them.
        ASSERT_TRUE(UpdataIndexTable("t01a01", "gysdm", GysIndexColArray));
    }

    std::int64_t entries() { return count("t01a19"); }
    // Keeps the new row's jldm under the given name, which is what later requests reach as
    // "<name>".
    void add(const std::string& name, const std::string& request) { keys[name] = addRow(request, "jldm"); }
};

// Price a4 10 times quantity a5 3 gives an amount of 30. The part not yet invoiced, a8 2 at a9 10,
// carries tax of 20 * 0.17 = 3.4.
constexpr char kEntryA[] =
    R"({"kmdm":"<KM>","gysdm":"GYS-1","spdm":"SP-1","kpdwdm":"KP-1","a4":10,"a5":3,"a6":"2024-02-01","a7":true,
        "a8":2,"a9":10,"kpsl":0.17})";

// The payables account 2001 takes the full amount, 2002 falls by the deductible tax, liabilities 2
// rise by the difference, and 5 and 5001 take the opposite of that. For the first entry this is
// 30, -3.4, 26.6 and -26.6.
TEST_F(PayableOpeningsTest, EverySaveMovesTheChartAndKeepsItBalanced) {
    // Only Add steps carry a name: the key in the reply is stored under it, and an Edit or Delete
    // with a name would overwrite a key that later steps use.
    struct Step {
        const char* what;
        std::string action, name, request;
        std::int64_t entries;
        Balances expected;
    };
    // Expected balances are running totals, so the steps depend on their order. Entry B adds 5 * 4
    // = 20 and leaves 2002 at -3.4, although its a8, a9 and rate would give another 3.4 if a7 were
    // true. Switching a7 on entry A later moves only the 1.7 of tax, between 2002 and the equity
    // side, while 2001 stays put.
    const std::vector<Step> steps = {
        {"add a taxable entry", "Add", "A", kEntryA, 1,
         {{"2001", 30}, {"2002", -3.4}, {"2", 26.6}, {"5", -26.6}, {"5001", -26.6}, {"1", 0}}},
        {"add an entry that is not taxable", "Add", "B",
         R"({"kmdm":"<KM>","gysdm":"GYS-2","spdm":"SP-2","a4":5,"a5":4,"a7":false,"a8":4,"a9":5,"kpsl":0.17})", 2,
         {{"2001", 50}, {"2002", -3.4}, {"2", 46.6}, {"5", -46.6}, {"5001", -46.6}, {"1", 0}}},
        {"edit the taxable entry", "Edit", "",
         R"({"kmdm":"<KM>","jldm":"<A>","gysdm":"GYS-1","spdm":"SP-1","a4":10,"a5":2,"a7":true,"a8":1,"a9":10,
             "kpsl":0.17})",
         2, {{"2001", 40}, {"2002", -1.7}, {"2", 38.3}, {"5", -38.3}, {"5001", -38.3}, {"1", 0}}},
        {"edit it to not taxable", "Edit", "",
         R"({"kmdm":"<KM>","jldm":"<A>","gysdm":"GYS-1","spdm":"SP-1","a4":10,"a5":2,"a7":false,"a8":1,"a9":10,
             "kpsl":0.17})",
         2, {{"2001", 40}, {"2002", 0}, {"2", 40}, {"5", -40}, {"5001", -40}, {"1", 0}}},
        {"delete an entry that is not taxable", "Delete", "", R"({"kmdm":"<KM>","jldm":"<B>"})", 1,
         {{"2001", 20}, {"2002", 0}, {"2", 20}, {"5", -20}, {"5001", -20}, {"1", 0}}},
        {"edit it back to taxable", "Edit", "",
         R"({"kmdm":"<KM>","jldm":"<A>","gysdm":"GYS-1","spdm":"SP-1","a4":10,"a5":2,"a7":true,"a8":1,"a9":10,
             "kpsl":0.17})",
         1, {{"2001", 20}, {"2002", -1.7}, {"2", 18.3}, {"5", -18.3}, {"5001", -18.3}, {"1", 0}}},
        {"delete the last, taxable entry", "Delete", "", R"({"kmdm":"<KM>","jldm":"<A>"})", 0,
         {{"2001", 0}, {"2002", 0}, {"2", 0}, {"5", 0}, {"5001", 0}, {"1", 0}}},
    };
    for (const auto& step : steps) {
        auto reply = call(step.action, step.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << step.what << ": " << reply.S("MSG");
        if (!step.name.empty()) keys[step.name] = reply.S("jldm");
        EXPECT_EQ(entries(), step.entries) << step.what;
        const auto actual = OpeningBalances();
        // The tolerance absorbs binary rounding left by adding and taking back amounts such as 3.4
        // and 1.7. An account absent from the chart makes at() throw rather than pass.
        for (const auto& [bh, value] : step.expected)
            EXPECT_NEAR(actual.at(bh), value, 1e-9) << step.what << ": account " << bh;
        EXPECT_TRUE(ChartBalances()) << step.what;
    }
    // None of the adds, edits and deletes above may leave a document change request pending.
    EXPECT_FALSE(DjChangeRequest.peek());
}

// The number takes its date from a6, not from the day of the run, which keeps the expected text
// stable. The request's kpsl is stored in column a10, a name the list uses for the amount instead.
TEST_F(PayableOpeningsTest, AddNumbersTheEntryAsAPayableOpening) {
    add("A", kEntryA);
    auto entry = rows("SELECT * FROM t01a19");
    EXPECT_EQ(entry.field("djbh").asString(), "YFQC-20240201-001");
    EXPECT_EQ(entry.field("djtypebh").asString(), "003");
    EXPECT_EQ(entry.field("gysdm").asString(), "GYS-1");
    EXPECT_DOUBLE_EQ(entry.field("a10").asFloat(), 0.17);
}

// One good entry is stored first, so a refused Add, Edit or Delete can be seen to change neither
// the row, the count nor the balances. Missing required fields answer with the format error, while
// a well-formed Add on an unusable account answers that adding failed, and an unknown jldm has
// return code 1.
TEST_F(PayableOpeningsTest, BadInputIsRefusedAndNothingIsStored) {
    add("A", kEntryA);
    const auto before = OpeningBalances();
    // The customer case fails because khdm does not stand in for the required gysdm; the quantity
    // case lacks a5.
    for (const auto& c : std::vector<testkit::Answer>{
             {"a customer instead of a supplier", "Add",
              R"({"kmdm":"<KM>","khdm":"GYS-2","spdm":"SP-2","a4":5,"a5":4})", 2, "传入数据格式错误"},
             {"no quantity", "Add", R"({"kmdm":"<KM>","gysdm":"GYS-2","spdm":"SP-2","a4":5})", 2, "传入数据格式错误"},
             {"an account not in the chart", "Add", R"({"kmdm":"NO-SUCH","gysdm":"GYS-2","spdm":"SP-2","a4":5,"a5":4})",
              2, "添加失败！"},
             {"the equity total as the account", "Add",
              R"({"kmdm":"<EQUITY>","gysdm":"GYS-2","spdm":"SP-2","a4":5,"a5":4})", 2, "添加失败！"},
             {"edit of an unknown entry", "Edit",
              R"({"kmdm":"<KM>","jldm":"NO-SUCH","gysdm":"GYS-2","spdm":"SP-2","a4":5,"a5":4})", 1, "指定的记录不存在！"},
             {"edit without supplier", "Edit", R"({"kmdm":"<KM>","jldm":"<A>","spdm":"SP-2","a4":5,"a5":4})", 2,
              "传入数据格式错误"},
             {"delete without key", "Delete", R"({"kmdm":"<KM>"})", 2, "传入数据格式错误"},
         }) {
        expectAnswer(c);
        EXPECT_EQ(entries(), 1) << c.what;
        EXPECT_EQ(value("SELECT gysdm FROM t01a19"), "GYS-1") << c.what;
        EXPECT_EQ(OpeningBalances(), before) << c.what;
    }
}

TEST_F(PayableOpeningsTest, AnEntryPaidBySupplierPaymentsIsKept) {
    // The payments table is created here if the book has none, with just the djbh column that the
    // check for settled entries looks at.
    ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS t02a03 (id INTEGER PRIMARY KEY, djbh TEXT)"));
    add("A", kEntryA);
    // The payment refers to the entry by its document number, not by jldm, so this text must match
    // the number generated for entry A.
    ASSERT_TRUE(insert("t02a03", {{"djbh", "YFQC-20240201-001"}}));
    const auto before = OpeningBalances();
    auto refused = call("Delete", R"({"kmdm":"<KM>","jldm":"<A>"})");
    EXPECT_EQ(refused.I("ReturnCode"), 4);
    EXPECT_EQ(refused.S("MSG"), "该记录已经被引用!");
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(OpeningBalances(), before);
}

// Entry A amounts to 10 * 3 = 30 and entry B to 5 * 4 = 20, so the total je tells which rows a
// filter let through: 50, 20 or 30.
TEST_F(PayableOpeningsTest, ListFiltersBySupplierAndProduct) {
    add("A", kEntryA);
    add("B", R"({"kmdm":"<KM>","gysdm":"GYS-2","spdm":"SP-2","a4":5,"a5":4,"a8":3})");
    struct Case {
        const char* what;
        std::string request;
        std::vector<std::string> suppliers;
        double je;
    };
    // The filter reads only "gys" and "sp", so "kh" and "zy" must leave both rows in place.
    // Without "orderby" a sort field orders ascending.
    for (const auto& c : std::vector<Case>{
             {"every entry", R"({"page":1,"Rows":10})", {"国药集团", "华润医药"}, 50},
             {"one supplier", R"({"page":1,"Rows":10,"gys":"GYS-2"})", {"华润医药"}, 20},
             {"one product", R"({"page":1,"Rows":10,"sp":"SP-1"})", {"国药集团"}, 30},
             {"customer and salesman are no filters here", R"({"page":1,"Rows":10,"kh":"KH-X","zy":"ZY-X"})",
              {"国药集团", "华润医药"}, 50},
             {"supplier names descending", R"({"page":1,"Rows":10,"sortfield":"b1","orderby":"desc"})",
              {"华润医药", "国药集团"}, 50},
             {"supplier names ascending", R"({"page":1,"Rows":10,"sortfield":"b1"})", {"国药集团", "华润医药"}, 50},
         }) {
        const auto reply = list(c.request);
        EXPECT_EQ(column(reply, "b1"), c.suppliers) << c.what;
        EXPECT_DOUBLE_EQ(reply.D("je"), c.je) << c.what;
    }
    auto all = call("GetList", R"({"page":1,"Rows":10})");
    // Quantities add up to 3 + 4 = 7 and those not invoiced to 2 + 3 = 5. The amount not invoiced
    // is 2 * 10 = 20 from entry A alone, since B has no a9 and counts as zero.
    EXPECT_EQ(all.I("sl"), 7);
    EXPECT_EQ(all.I("wksl"), 5);
    EXPECT_DOUBLE_EQ(all.D("wkje"), 20);
    const Json b = records(all).at(1);
    EXPECT_EQ(b.S("c1"), "布洛芬");
    EXPECT_EQ(b.S("a11"), "0");  // no price for the quantity not invoiced
    EXPECT_FALSE(b.has("d1"));
    EXPECT_EQ(records(all).at(0).S("kpdwmc"), "本公司");

    // The list has no salesman to order by.
    auto refused = call("GetList", R"({"page":1,"Rows":10,"sortfield":"d1"})");
    EXPECT_EQ(refused.I("ReturnCode"), 2);
    EXPECT_EQ(refused.S("MSG"), "传入数据格式错误");
}

// The supplier and product are inner joins in the single query, so the rows planted in SetUp are
// needed for the entry to be found at all; the invoicing unit is optional.
TEST_F(PayableOpeningsTest, SingleEntryAndThePayablesBalance) {
    add("A", kEntryA);
    auto reply = call("GetSingle", R"({"jldm":"<A>"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    const Json r = records(reply).at(0);
    EXPECT_TRUE(hasMembers(r, {{"b1", "国药集团"}, {"b2", "GYJT"}, {"b3", "国药"}, {"c1", "阿莫西林"}, {"c2", "阿莫"},
        {"c4", "AMXL"}, {"kpdwmc", "本公司"}, {"kpsl", "0.17"}, {"a10", "30"}}));
    EXPECT_EQ(call("GetSingle", R"({"jldm":"NO-SUCH"})").I("ReturnCode"), 1);

    // DoOthers ignores its request, so an empty body still answers with the opening balance of
    // 2001, here the 30 of the one entry.
    auto balance = call("DoOthers", "");
    EXPECT_EQ(balance.I("ReturnCode"), 0);
    EXPECT_DOUBLE_EQ(balance.D("je"), 30);
    // These actions are not among those the module serves, and the dispatch answers them with
    // empty text instead of an error reply.
    for (const char* action : {"GetTreeList", "MakeBH", "CheckBH"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
