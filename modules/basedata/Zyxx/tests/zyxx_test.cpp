// What the employees module does beyond the flat-list steps (run for it by
// the products suite): its list with department and years of service, the
// stored single row, its answers and the tables that keep an employee from
// being deleted.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "testkit/module_fixture.h"

using namespace orvo;
using testkit::Reference;

namespace {

// Employees are added through the module, so the initials and the encrypted columns are made as in
// use, and the tests can check both.
class EmployeesTest : public testkit::ModuleTest {
protected:
    EmployeesTest() : ModuleTest("Tzyxx", {"Plug_Zyxx"}) {}

    // The argument extra is raw JSON, one or more complete members without braces, set behind a
    // comma after number and name.
    std::string add(const std::string& number, const std::string& name, const std::string& extra = "") {
        return addRow(R"({"a2":")" + number + R"(","a3":")" + name + "\"" + (extra.empty() ? "" : "," + extra) + "}",
                      "zydm");
    }

    // The tm_year field counts from 1900. The year is taken in local time.
    static int thisYear() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_year + 1900;
    }
};

TEST_F(EmployeesTest, ListShowsDepartmentYearsOfServiceAndLeavesOutMarkedRows) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    ASSERT_TRUE(insert("t01a05", {{"bmdm", "BM-SALES"}, {"bh", "0001"}, {"parent", "0"}, {"a3", enc("销售部")}}));
    // The dates are built from the current year so that the expected years of service do not age.
    // Only the years are subtracted: 31 December of last year gives 1 on any day of this year, 1
    // January five years back gives 5, and no start date gives 0.
    const std::string lastYear = std::to_string(thisYear() - 1);
    add("9", "王五", R"("bmdm":"BM-SALES","a7":")" + lastYear + R"(-12-31","a9":"010-1234")");
    add("10", "李四", R"("a7":")" + std::to_string(thisYear() - 5) + R"(-01-01")");
    add("11", "张三");
    const auto marked = add("12", "赵六");
    // The mark takes a second call because Add clears a21 whatever the request says.
    ASSERT_EQ(call("Edit", R"({"zydm":")" + marked + R"(","a21":true})").I("ReturnCode"), 0);

    const auto listed = list("{}");
    EXPECT_EQ(listed.S("MSG"), "没有信息返回");
    // Numbers in text order: 10 before 9.
    EXPECT_EQ(column(listed, "a2"), (std::vector<std::string>{"10", "11", "9"}));
    EXPECT_EQ(column(listed, "a3"), (std::vector<std::string>{"李四", "张三", "王五"}));
    EXPECT_EQ(column(listed, "gl"), (std::vector<std::string>{"5", "0", "1"}));
    // Employees without a department stay in the list with an empty name.
    EXPECT_EQ(column(listed, "bmmc"), (std::vector<std::string>{"", "", "销售部"}));
    // The initials were not sent; the module derives them from the name.
    EXPECT_EQ(column(listed, "a5"), (std::vector<std::string>{"LS", "ZS", "WW"}));
    EXPECT_EQ(column(listed, "a9"), (std::vector<std::string>{"", "", "010-1234"}));

    // The marked employee is still offered while enabled.
    EXPECT_EQ(records(call("GetComboBoxData", "")).size(), 4u);
}

TEST_F(EmployeesTest, SingleRowIsAnsweredAsStored) {
    const auto zydm = add("1", "张三", R"("a9":"010-1234")");
    // The answer is a bare array without code or message, so it is read as text and parsed here.
    auto text = callText("GetSingle", R"({"zydm":")" + zydm + "\"}");
    auto single = Json::parse(text);
    ASSERT_TRUE(single && single->isArray()) << text;
    ASSERT_EQ(single->size(), 1u);
    const Json& row = single->at(0);
    EXPECT_EQ(row.S("zydm"), zydm);
    // Name and phone leave this action still encrypted, unlike in the list, and whoever calls it
    // has to decrypt them.
    EXPECT_NE(row.S("a3"), "张三");
    EXPECT_EQ(dec(row.S("a3")), "张三");
    EXPECT_EQ(dec(row.S("a9")), "010-1234");
    // The column is present even though this employee has no department.
    EXPECT_TRUE(row.has("bmmc"));

    // An unknown key, a missing key and broken JSON all give the same empty text.
    for (const std::string request : {R"({"zydm":"NO-SUCH"})", "{}", "{"})
        EXPECT_EQ(callText("GetSingle", request), "") << request;
}

TEST_F(EmployeesTest, AnswersOfAnUnknownEmployeeAndOfABadDelete) {
    auto edit = call("Edit", R"({"zydm":"NO-SUCH","a3":"甲"})");
    EXPECT_EQ(edit.I("ReturnCode"), 1);
    EXPECT_EQ(edit.S("MSG"), "指定的记录不存在！");
    EXPECT_EQ(callText("Delete", "{"), "");
    for (const char* action : {"CheckBH", "DoOthers", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "") << action;
    // A start date that is no date is refused.
    auto bad = call("Add", R"({"a2":"1","a3":"甲","a7":"someday"})");
    EXPECT_EQ(bad.I("ReturnCode"), 2);
    EXPECT_EQ(bad.S("MSG"), "添加失败！");
    // Neither the edit of an unknown employee nor the refused add left a row behind.
    EXPECT_EQ(count("t01a06"), 0);
}

// Documents name the employee by zydm, accrual and commission rules and
// their documents by jsrdm, salary openings by zydm.
TEST_F(EmployeesTest, DeleteIsRefusedWhileAnyTableNamesTheEmployee) {
    std::vector<Reference> references;
    for (const char* table : {"t01a18", "t02a01", "t02a03", "t03a01", "t03a02", "t03a04", "t03a06", "t03a07",
                              "t03a09", "t03a10", "t03a12", "t03a13", "t04a01", "t04a11", "t05a02", "t05a07",
                              "t05a10", "t05a13", "t05a14", "t05a19", "t05a22", "t05a25", "t05a27", "t05a28"})
        references.push_back({table, "zydm"});
    // t05a19 and t05a10 are in both lists, as they name an employee in two columns, and each
    // column must block the delete by itself.
    for (const char* table : {"t05a21", "t05a19", "t05a12", "t05a10"}) references.push_back({table, "jsrdm"});
    references.push_back({"t01a34", "zydm"});

    for (const auto& r : references) {
        // Both columns are created at once: for a table that comes up a second time the statement
        // does nothing, and jsrdm has to be there already.
        ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS " + r.table + " (id INTEGER PRIMARY KEY, zydm TEXT, jsrdm TEXT)"));
        // Every round adds an employee of its own, so a refusal can only come from the table being
        // tried.
        expectDeleteRefusedWhileNamed("t01a06", "zydm", add("1", "张三"), r);
    }
}

}  // namespace
