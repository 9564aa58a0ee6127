// The commission rule list driven through the dispatch: the accrual rule
// list's twin on the commission tables, without the account.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/book/clock.h"
#include "base/kit/basedata.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Drives the rule list through the dispatch against real tables, with the answers and the rows
// left behind checked side by side. The fixture pins the day, enters two staff members and saves
// two disabled rules through the form module Tp050901, so that module has to be loaded beside the
// list. Each rule's generated key is kept in keys under the rule's name, and the tests build their
// requests from it. One test reads, filters and switches the rules, the other deletes one.
class CommissionRuleListTest : public testkit::ModuleTest {
protected:
    CommissionRuleListTest() : ModuleTest("Tp0509", {"Plug_p050901", "Plug_p0509"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        SetToday("2024-06-15");
        for (const auto& [code, name] :
             std::vector<std::pair<std::string, std::string>>{{"ZY-1", "王五"}, {"ZY-2", "赵六"}})
            ASSERT_TRUE(insert("t01a06", {{"zydm", code}, {"a3", enc(name)}, {"zt", 1}}));
        // The staff rows went straight into the table, so the change has to be flagged by hand;
        // the list's name columns are expected to show these two people.
        FlagBaseInfoChange(&TBaseInfoGet::bZyChange);
        // The two rules cross over on ZY-2: salesman of the first rule, handler of the second. A
        // filter that looked at the wrong column would therefore return the wrong rule. Both are
        // saved with zt false, so no documents exist when a test starts.
        for (const auto& [name, handler, salesman] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"甲", "ZY-1", "ZY-2"}, {"乙", "ZY-2", ""}}) {
            const Json reply = call("Tp050901", "Add",
                                    R"({"gzname":")" + name + R"(","fykmdm":"","jsrdm":")" + handler +
                                        R"(","slje":"1","celj":"false","ytsj":"1","ytfs":"0","khdm":"","spdm":"",)"
                                        R"("zydm":")" +
                                        salesman +
                                        R"(","sdate":"2024-01-01","edate":"2024-12-31",)"
                                        R"("a1":"说明","zt":"false","Records":[{"start":"0","end":"-1","ytbl":"5"}]})");
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
            keys[name] = value("SELECT gzguid FROM t05a19 WHERE gzname = ?", {name});
        }
    }
    void TearDown() override {
        SetToday("");
        ModuleTest::TearDown();
    }
};

TEST_F(CommissionRuleListTest, RowsFilterAndSwitch) {
    Json reply = call("GetList", R"({"page":1,"Rows":10,"sortfield":"gzname","orderby":"asc"})");
    ASSERT_EQ(reply.I("total"), 2) << reply.dump();
    const auto rows = records(reply);
    // 乙 sorts before 甲 by code point (U+4E59 before U+7532), so the rule without a salesman comes
    // first and its dx is empty.
    EXPECT_TRUE(hasMembers(rows[0], {{"gzname", "乙"}, {"jsrmc", "赵六"}, {"dx", ""}, {"gz", ""}, {"a1", "说明"}}));
    EXPECT_TRUE(hasMembers(rows[1], {{"gzname", "甲"}, {"jsrmc", "王五"}, {"dx", "赵六"}, {"zymc", "赵六"}}));
    EXPECT_FALSE(rows[0].has("fykmmc"));
    EXPECT_FALSE(rows[0].has("ytgz"));
    // "zydm" selects the handler.
    reply = call("GetList", R"({"page":1,"Rows":10,"zydm":"ZY-2"})");
    EXPECT_EQ(column(reply, "gzname"), (std::vector<std::string>{"乙"}));

    ASSERT_TRUE(insert("t03a01", {{"djbh", "XSD-1"}, {"djtypebh", "201"}, {"djdate", "2024-04-02"}, {"khdm", "KH-A"}}));
    ASSERT_TRUE(insert("t03a02", {{"mxguid", "L-1"}, {"djbh", "XSD-1"}, {"spdm", "SP-1"}, {"a1", 1.0}, {"a2", 40.0}}));
    expectAnswer({"on", "Edit", R"({"gzguid":")" + keys["乙"] + R"(","zt":"True"})", 0, "取得成功！"});
    // One piece at 40 with the single tier of 5 percent gives 2.0. The sale is of 2 April, but the
    // document carries the last day of that month, which has already passed on the pinned 15 June.
    EXPECT_EQ(value("SELECT a1 || '/' || djdate FROM t05a21 WHERE gzguid = ?", {keys["乙"]}), "2.0/2024-04-30");
    expectAnswer({"off", "Edit", R"({"gzguid":")" + keys["乙"] + R"(","zt":"false"})", 0, "取得成功！"});
    // Switching off leaves the generated document in place; only switching on touches the
    // documents.
    EXPECT_EQ(count("t05a21"), 1);
}

TEST_F(CommissionRuleListTest, DeleteRefusedWhileACommissionOpeningNamesTheRule) {
    const std::string rule = keys["甲"];
    const std::string request = R"({"gzguid":")" + rule + R"("})";
    // A row in t05a29 is enough to block the delete with code 3. It is removed again below, so
    // that the second delete differs from the first only in what refers to the rule.
    ASSERT_TRUE(insert("t05a29", {{"gzguid", rule}, {"a1", 100.0}}));
    expectAnswer({"opening", "Delete", request, 3, "该记录已经被引用!"});
    EXPECT_EQ(count("t05a19", "gzguid = ?", {rule}), 1);
    ASSERT_TRUE(exec("DELETE FROM t05a29"));

    ASSERT_TRUE(insert("t05a21", {{"djbh", "TCD-1"}, {"gzguid", rule}, {"djdate", "2024-01-31"}}));
    ASSERT_TRUE(insert("t05a21", {{"djbh", "TCD-2"}, {"gzguid", rule}, {"djdate", "2024-02-29"}}));
    // Lines hang on the document number and not on the rule key, so the delete has to reach them
    // through the two documents.
    for (const char* number : {"TCD-1", "TCD-2"})
        ASSERT_TRUE(insert("t05a22", {{"djbh", number}, {"mxguid", std::string(number) + "-L"}, {"a4", 1.0}}));
    ASSERT_TRUE(insert("t05a15", {{"gzguid", rule}})) << "an accrual payment cannot name a commission rule";
    expectAnswer({"free", "Delete", request, 0, "删除成功！"});
    EXPECT_EQ(count("t05a19", "gzguid = ?", {rule}), 0);
    EXPECT_EQ(count("t05a20", "gzguid = ?", {rule}), 0);
    EXPECT_EQ(count("t05a21"), 0);
    EXPECT_EQ(count("t05a22"), 0);
    // The other rule survives, which shows that the delete was limited to the key it was given.
    EXPECT_EQ(count("t05a19"), 1);
}

}  // namespace
