// The commission rule form driven through the dispatch: the accrual rule
// form's twin on the commission tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/clock.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Saves commission rules through the form and follows what the save does to the tier and document
// tables. The fixture only pins the day; each test adds its own rule with a shared request builder
// and reads the generated key back from t05a19. One test covers the generation on an enabled save
// and its absence on a disabled one, the other the question whether a rule is in use. Reading the
// key without a condition works because each test has a single rule at that point.
class CommissionRuleTest : public testkit::ModuleTest {
protected:
    CommissionRuleTest() : ModuleTest("Tp050901", {"Plug_p050901"}) {}
    void SetUp() override {
        ModuleTest::SetUp();
        SetToday("2024-06-15");
    }
    void TearDown() override {
        SetToday("");
        ModuleTest::TearDown();
    }

    // Builds the body for both actions: without a gzguid the member is left out, as an add needs
    // it, and with one the same fields become an edit. The tiers are pasted in as raw JSON, so a
    // test can also hand over a malformed tier.
    static std::string request(const std::string& zt, const std::string& tiers, const std::string& gzguid = "") {
        return std::string("{") + (gzguid.empty() ? "" : R"("gzguid":")" + gzguid + R"(",)") +
               R"("gzname":"回款提成","fykmdm":"KM-TC","jsrdm":"ZY-1","slje":"1","celj":"false","ytsj":"0",)"
               R"("ytfs":"1","khdm":"","spdm":"","zydm":"ZY-1","sdate":"2024-01-01","edate":"2024-12-31",)"
               R"("a1":"","zt":")" +
               zt + R"(","Records":)" + tiers + "}";
    }
};

TEST_F(CommissionRuleTest, SavedEnabledItsCommissionDocumentsAreGenerated) {
    // A receipt of 200 for a sales line, 150 of it credited to ZY-1.
    ASSERT_TRUE(
        insert("t03a02", {{"mxguid", "XS-L1"}, {"djbh", "XSD-1"}, {"spdm", "SP-1"}, {"a1", 2.0}, {"a2", 100.0}}));
    ASSERT_TRUE(insert("t03a04", {{"djbh", "SKD-1"}, {"djtypebh", "501"}, {"djdate", "2024-02-10"}, {"khdm", "KH-A"}}));
    ASSERT_TRUE(insert("t03a05", {{"mxguid", "SK-L1"}, {"djbh", "SKD-1"}, {"xsmxguid", "XS-L1"}, {"a3", 200.0}}));
    // The receipt is split between two staff members, 150 and 50. Only the share of ZY-1, the
    // rule's salesman, may count.
    ASSERT_TRUE(insert("t03a06",
                       {{"djbh", "SKD-1"}, {"mxguid", "S1"}, {"xsmxguid", "XS-L1"}, {"zydm", "ZY-1"}, {"a1", 150.0}}));
    ASSERT_TRUE(
        insert("t03a06", {{"djbh", "SKD-1"}, {"mxguid", "S2"}, {"xsmxguid", "XS-L1"}, {"zydm", "ZY-2"}, {"a1", 50.0}}));

    expectAnswer({"add", "Add", request("true", R"([{"start":"0","end":"-1","ytbl":"4"}])"), 0, "取得成功！"});
    const std::string gzguid = value("SELECT gzguid FROM t05a19");
    EXPECT_EQ(value("SELECT ytdx FROM t05a19"), "ZY-1");
    EXPECT_EQ(count("t05a20", "gzguid = ?", {gzguid}), 1);
    // 4 percent of 150 is 6.0; taking the whole receipt of 200 would give 8.0. With ytsj "0" the
    // document carries the receipt's own date and number and not a month end.
    EXPECT_EQ(value("SELECT a1 || '/' || djdate || '/' || ywdjbh FROM t05a21 WHERE gzguid = ?", {gzguid}),
              "6.0/2024-02-10/SKD-1");
    EXPECT_EQ(count("t05a12"), 0) << "nothing on the accrual side";
    // The request names KM-TC as its account, yet saving a commission rule adds no row under it.
    EXPECT_EQ(count("t01a08", "glkm = 'KM-TC'"), 0);

    // Saved again disabled with new tiers: the documents stay as they were.
    expectAnswer(
        {"edit", "Edit", request("false", R"([{"start":"0","end":"-1","ytbl":"8"}])", gzguid), 0, "取得成功！"});
    EXPECT_EQ(value("SELECT ytbl FROM t05a20 WHERE gzguid = ?", {gzguid}), "8");
    // A new generation at 8 percent would have made this 12, so 6 proves the old document was left
    // alone although its tier was replaced.
    EXPECT_EQ(value("SELECT a1 FROM t05a21 WHERE gzguid = ?", {gzguid}), "6");
    expectAnswer(
        {"bad tier", "Add", request("false", R"([{"start":"0","end":"x","ytbl":"8"}])"), 2, "传入数据格式错误"});
    // The end "x" is refused before anything is stored: the count is still the one rule from the
    // first add.
    EXPECT_EQ(count("t05a19"), 1);
}

TEST_F(CommissionRuleTest, InUseWhileDocumentsOrOpeningsNameIt) {
    // An empty tier list is accepted, and the disabled rule generates nothing, so it starts out
    // unreferenced.
    expectAnswer({"add", "Add", request("false", "[]"), 0, "取得成功！"});
    const std::string gzguid = value("SELECT gzguid FROM t05a19");
    const std::string asked = R"({"gzguid":")" + gzguid + R"("})";
    // Accrual tables do not hold commission rules.
    ASSERT_TRUE(insert("t05a15", {{"gzguid", gzguid}}));
    // Flag 3 means not in use and 4 means in use.
    EXPECT_EQ(call("GetSingle", asked).I("flag"), 3);
    // Each table is filled alone and emptied again, so that either one by itself must turn the
    // flag.
    for (const char* table : {"t05a21", "t05a29"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(insert(table, {{"gzguid", gzguid}}));
        EXPECT_EQ(call("GetSingle", asked).I("flag"), 4);
        ASSERT_TRUE(exec(std::string("DELETE FROM ") + table));
    }
    // A request without a key is answered like a rule nobody refers to, not as an error.
    EXPECT_EQ(call("GetSingle", R"({})").I("flag"), 3);
    EXPECT_EQ(callText("GetTreeList", ""), "") << "no account tree here";
}

}  // namespace
