// The salary items driven through the dispatch as the items page calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/payroll/common/payroll_testing.h"

using namespace orvo;
using namespace orvo::payroll::testing;

namespace {

// Runs the salary item actions through the dispatch and then checks the rows they leave in t05a23.
// The fixture starts with three items at show indexes 1 to 3: the commission, the base salary and
// the deduction. A test puts item keys into keys, and a request names them as placeholders such as
// <BONUS>. Replies are compared by return code and message, and the table is read directly, so a
// correct reply over a wrong row still fails.
class SalaryItemsTest : public PayrollTest {
protected:
    SalaryItemsTest() : PayrollTest("Tp050802", {"Plug_p050802"}) {}

    std::vector<std::string> names() { return column(list("{}"), "lm"); }
};

TEST_F(SalaryItemsTest, ItemsAreAddedOrderedRenamedAndSwitched) {
    Json reply = call("Add", R"({"lm":"奖金","lb":"0"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    keys["BONUS"] = reply.S("lmguid");
    // NextShowIndex takes the greatest index plus one, here 3 + 1 = 4. Concatenation in SQL gives
    // the flag as the stored number 1, while a plain read of zt below gives "True".
    EXPECT_EQ(value("SELECT showindex || '/' || zt FROM t05a23 WHERE lmguid = ?", {keys["BONUS"]}), "4/1")
        << "after the greatest show index, enabled";
    EXPECT_EQ(std::to_string(reply.I("id")), value("SELECT id FROM t05a23 WHERE lmguid = ?", {keys["BONUS"]}));
    EXPECT_EQ(names(), (std::vector<std::string>{"提成", "基本工资", "扣款", "奖金"}));

    keys["BASE"] = kBase;
    keys["FINE"] = kFine;
    keys["TC"] = kCommission;
    // All four items get a new index in one transaction. The list must then follow these numbers
    // and no longer the order in which the items were made.
    expectAnswer({"new order", "DoOthers",
                  R"({"flag":"0","Records":[{"order":"1","lmguid":"<BONUS>"},{"order":"2","lmguid":"<FINE>"},)"
                  R"({"order":"3","lmguid":"<TC>"},{"order":"4","lmguid":"<BASE>"}]})",
                  0, "保存成功！"});
    EXPECT_EQ(names(), (std::vector<std::string>{"奖金", "扣款", "提成", "基本工资"}));

    // The rows run in order on the same item, so the check after the loop sees the rename and the
    // disabling together. A missing item is refused with code 1 before any update, and "maybe"
    // ends in ChangeStat's own failure reply, also code 1.
    for (const testkit::Answer& row : std::vector<testkit::Answer>{
             {"rename and turn into a deduction", "Edit", R"({"lmguid":"<BONUS>","lm":"罚款","lb":"1"})", 0,
              "保存成功！"},
             {"edit of an item that is not there", "Edit", R"({"lmguid":"NONE","lm":"x","lb":"0"})", 1,
              "指定的记录不存在！"},
             {"disable", "ChangeStat", R"({"lmguid":"<BONUS>","zt":"false"})", 0, "修改成功！"},
             {"an enabled flag that is no flag", "ChangeStat", R"({"lmguid":"<BASE>","zt":"maybe"})", 1, "修改失败！"},
         })
        expectAnswer(row);
    EXPECT_EQ(value("SELECT lm || '/' || lb || '/' || zt FROM t05a23 WHERE lmguid = ?", {keys["BONUS"]}), "罚款/1/0");
    EXPECT_EQ(value("SELECT zt FROM t05a23 WHERE lmguid = ?", {kBase}), "True");
    expectAnswer({"enable, any case", "ChangeStat", R"({"lmguid":"<BONUS>","zt":"TRUE"})", 0, "修改成功！"});
    EXPECT_EQ(value("SELECT zt FROM t05a23 WHERE lmguid = ?", {keys["BONUS"]}), "True");
    // The missing item is noticed before the flag is looked at, and the answer is empty text, not
    // a JSON reply.
    EXPECT_EQ(callText("ChangeStat", R"({"lmguid":"NONE","zt":"true"})"), "");
    EXPECT_TRUE(hasMembers(records(list("{}"))[0], {{"zt", "True"}, {"sxbz", "0"}, {"showindex", "1"}}));

    // The page's grid is configured for the list's columns.
    const auto config = Json::parse(callText("GetTableConfig", ""));
    // Stops the test here if there is no column model, because the loop below dereferences it.
    ASSERT_TRUE(config && config->find("colModel")) << callText("GetTableConfig", "");
    std::vector<std::string> columns;
    for (const Json& c : config->find("colModel")->items()) columns.push_back(c.S("name"));
    // Names and order match the SELECT in GetList, so a column added there must be added here and
    // in the grid as well.
    EXPECT_EQ(columns, (std::vector<std::string>{"id", "lmguid", "lm", "lb", "zt", "flag", "showindex", "sxbz"}));
}

TEST_F(SalaryItemsTest, ItemsInUseAndTheCommissionItemStay) {
    storeTable("GZB-1", "2024-03-31", "2024-03", {{"ZY-1", kBase, 0}, {"ZY-1", kFine, 0}});
    // The answer reads the other way round from the lambda's name: "true" means the item is free,
    // "false" that it is in use.
    const auto inUse = [&](const char* item) {
        return callText("DoOthers", std::string(R"({"flag":"1","lmguid":")") + item + R"("})");
    };
    EXPECT_EQ(inUse(kBase), "true") << "only zero amounts";
    // One cent is enough to turn a line that merely exists into one that holds an amount.
    ASSERT_TRUE(exec("UPDATE t05a25 SET a1 = 0.01 WHERE lmguid = ?", {kBase}));
    EXPECT_EQ(inUse(kBase), "false");
    EXPECT_EQ(callText("DoOthers", R"({"flag":"2"})"), "");

    keys["BASE"] = kBase;
    keys["FINE"] = kFine;
    keys["TC"] = kCommission;
    // The stored table has no commission line, so the commission item is refused for its key
    // alone. The deduction item has a line, but with a zero amount, and can go.
    for (const testkit::Answer& row : std::vector<testkit::Answer>{
             {"an item holding an amount", "Delete", R"({"lmguid":"<BASE>"})", 4, "该记录已经被引用!"},
             {"the commission item", "Delete", R"({"lmguid":"<TC>"})", 4, "该记录已经被引用!"},
             {"an item with zero amounts only", "Delete", R"({"lmguid":"<FINE>"})", 0, "保存成功！"},
         })
        expectAnswer(row);
    EXPECT_EQ(names(), (std::vector<std::string>{"提成", "基本工资"}));
}

TEST_F(SalaryItemsTest, BadInputChangesNothing) {
    keys["BASE"] = kBase;
    // Requests that are no JSON object or lack a required value, an empty name included, are
    // answered as malformed. The last row differs: its first record has already set the index to 9
    // when "x" fails, so it gets the save failure and the transaction must undo the 9.
    for (const testkit::Answer& row : std::vector<testkit::Answer>{
             {"add, no JSON", "Add", "lm=x", 2, "传入数据格式错误"},
             {"add without a kind", "Add", R"({"lm":"奖金"})", 2, "传入数据格式错误"},
             {"add without a name", "Add", R"({"lm":"","lb":"0"})", 2, "传入数据格式错误"},
             {"edit, no JSON", "Edit", "[1]", 2, "传入数据格式错误"},
             {"delete, no JSON", "Delete", "x", 2, "传入数据格式错误"},
             {"list, no JSON", "GetList", "x", 2, "传入数据格式错误"},
             {"switch, no JSON", "ChangeStat", "x", 2, "传入数据格式错误"},
             {"options, no JSON", "DoOthers", "x", 2, "传入数据格式错误"},
             {"an order without rows", "DoOthers", R"({"flag":"0","Records":[]})", 2, "传入数据格式错误"},
             {"an order that is no number", "DoOthers",
              R"({"flag":"0","Records":[{"order":"9","lmguid":"<BASE>"},{"order":"x","lmguid":"<BASE>"}]})", 2,
              "保存失败！"},
         })
        expectAnswer(row);
    EXPECT_EQ(count("t05a23"), 3);
    EXPECT_EQ(value("SELECT showindex FROM t05a23 WHERE lmguid = ?", {kBase}), "2") << "the order was rolled back";
}

}  // namespace
