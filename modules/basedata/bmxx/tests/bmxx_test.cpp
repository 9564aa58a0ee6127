// The departments module driven through the dispatch, as the department
// page calls it, on a fresh book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Each test sends JSON text by action name and then reads t01a05 and t01a22 directly, so both the
// reply and the stored row are checked. The helpers add departments through the module's own Add,
// which keeps child counts and sort index rows as real saves leave them.
class DepartmentsTest : public testkit::ModuleTest {
protected:
    DepartmentsTest() : ModuleTest("Tbmxx", {"Plug_bmxx"}) {}

    // Adds a department and answers its bmdm.
    std::string add(const std::string& parent, const std::string& bh, const std::string& name) {
        // The arguments are pasted into the JSON unescaped, so a quote or backslash in a name
        // would break the request. A parent other than "0" must be added first, or Add refuses.
        return addRow(R"({"parent":")" + parent + R"(","bh":")" + bh + R"(","a1":"1","a3":")" + name + "\"}", "bmdm");
    }
    std::int64_t childCount(const std::string& bh) {
        // Despite its name, isLeaf stores the number of direct children. A missing row gives -1,
        // which keeps it apart from a department with a count of 0.
        auto ds = rows("SELECT isLeaf FROM t01a05 WHERE bh = ?", {bh});
        return ds.isEmpty() ? -1 : ds.field(0).asInteger();
    }
};

TEST_F(DepartmentsTest, AddEncryptsTheNameAndItsInitialsAndCountsTheChild) {
    EnsureBaseInfoGet().GetBmInfoDic();
    const auto top = add("0", "0001", "销售部");
    EXPECT_EQ(childCount("0001"), 0);
    EXPECT_TRUE(BaseInfoGet->bBmChange);
    // The request carries its own a5 and a6 on purpose: the checks below expect the initials
    // derived from the name, XSYB and not ZZ, and an a6 of 0.
    auto reply = call("Add", R"({"parent":"0001","bh":"0001001","level":1,"a3":"销售一部","a5":"ZZ","a6":true})");
    ASSERT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    EXPECT_EQ(childCount("0001"), 1);

    auto stored = rows("SELECT * FROM t01a05 WHERE bmdm = ?", {reply.S("bmdm")});
    ASSERT_EQ(stored.recordCount(), 1u);
    EXPECT_EQ(reply.S("id"), stored.field("id").asString());
    EXPECT_EQ(dec(stored.field("a3").asString()), "销售一部");
    EXPECT_EQ(dec(stored.field("a5").asString()), "XSYB");
    EXPECT_FALSE(stored.field("a6").asBoolean());
    // One index row for each of the two departments added.
    EXPECT_EQ(count("t01a22", "tname = 't01a05'"), 2);
}

TEST_F(DepartmentsTest, BadInputIsAnsweredAndNothingIsStored) {
    // All cases run on the same empty book, so a row left behind by one would also fail those
    // after it.
    for (const auto& c : std::vector<testkit::Answer>{
             {"text that is no JSON", "Add", "{", 2, "传入数据格式错误"},
             {"no parent", "Add", R"({"bh":"0001","a3":"甲"})", 1, "更新上级部门失败"},
             {"a parent that does not exist", "Add", R"({"parent":"0009","bh":"0009001","a3":"甲"})", 1,
              "更新上级部门失败"},
             {"a member that names no column", "Add", R"({"parent":"0","bh":"0001","a3":"甲","mc":"x"})", 2,
              "添加失败！"},
             {"edit of an unknown department", "Edit", R"({"bmdm":"NO-SUCH","a3":"甲"})", 1, "指定部门不存在"},
             {"delete of text that is no JSON", "Delete", "{", 2, "传入数据格式错误"},
             {"delete of an unknown department", "Delete", R"({"bmdm":"NO-SUCH"})", 1, "删除失败！"},
         }) {
        expectAnswer(c);
        // Add inserts the row before it looks at the parent, so for the two parent cases a count
        // of 0 shows that the insert was rolled back.
        EXPECT_EQ(count("t01a05"), 0) << c.what;
        EXPECT_EQ(count("t01a22"), 0) << c.what;
    }
}

TEST_F(DepartmentsTest, EditRenamesButKeepsTheCodeAndPlace) {
    add("0", "0001", "销售部");
    const auto bmdm = add("0001", "0001001", "销售一部");
    // bh and parent are among the columns Edit skips, so sending them is no error and moves
    // nothing.
    auto reply = call("Edit", R"({"bmdm":")" + bmdm + R"(","a3":"市场部","bh":"0002","parent":"0"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(reply.S("bmdm"), bmdm);
    auto stored = rows("SELECT * FROM t01a05 WHERE bmdm = ?", {bmdm});
    EXPECT_EQ(stored.field("bh").asString(), "0001001");
    EXPECT_EQ(stored.field("parent").asString(), "0001");
    EXPECT_EQ(dec(stored.field("a3").asString()), "市场部");
    // The request sends no a5; the initials follow the new name.
    EXPECT_EQ(dec(stored.field("a5").asString()), "SCB");
    EXPECT_EQ(childCount("0001"), 1);
}

TEST_F(DepartmentsTest, ListShowsTheTreeWithNamesAndInitialsDecrypted) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    // Added out of code order, so the result depends on ORDER BY bh. As text, 0001001 sorts after
    // 0001 and before 0002, which puts a child right below its parent.
    add("0", "0002", "财务部");
    add("0", "0001", "销售部");
    add("0001", "0001001", "销售一部");
    const auto listed = list("{}");
    EXPECT_EQ(column(listed, "bh"), (std::vector<std::string>{"0001", "0001001", "0002"}));
    EXPECT_EQ(column(listed, "a3"), (std::vector<std::string>{"销售部", "销售一部", "财务部"}));
    EXPECT_EQ(column(listed, "a5"), (std::vector<std::string>{"XSB", "XSYB", "CWB"}));
    // The list turns the stored count into text: 0001 has one child and gives "false", the others
    // have 0 and give "true".
    EXPECT_EQ(column(listed, "isLeaf"), (std::vector<std::string>{"false", "true", "true"}));
}

TEST_F(DepartmentsTest, DeleteRefusedWhileAnEmployeeOrASubDepartmentNamesIt) {
    const auto top = add("0", "0001", "销售部");
    const auto sub = add("0001", "0001001", "销售一部");
    ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"bmdm", sub}}));

    auto referenced = call("Delete", R"({"bmdm":")" + sub + "\"}");
    EXPECT_EQ(referenced.I("ReturnCode"), 4);
    EXPECT_EQ(referenced.S("MSG"), "该记录已经被引用!");
    auto parent = call("Delete", R"({"bmdm":")" + top + "\"}");
    EXPECT_EQ(parent.I("ReturnCode"), 1);
    EXPECT_EQ(parent.S("MSG"), "该记录下还有下级记录，不能删除！");
    EXPECT_EQ(count("t01a05"), 2);

    // With the employee gone the lower department can be deleted, which takes the count of 0001
    // from 1 to 0; only then can the upper one go.
    ASSERT_TRUE(exec("DELETE FROM t01a06"));
    EXPECT_EQ(call("Delete", R"({"bmdm":")" + sub + "\"}").S("MSG"), "删除成功！");
    EXPECT_EQ(childCount("0001"), 0);
    EXPECT_EQ(call("Delete", R"({"bmdm":")" + top + "\"}").I("ReturnCode"), 0);
    EXPECT_EQ(count("t01a05"), 0);
}

TEST_F(DepartmentsTest, MakeBHGivesTopCodesWithTheZeroPrefix) {
    // A blank parent is trimmed to empty and read as "0", so the first code is "0" plus "001".
    auto first = call("MakeBH", R"({"ParentBH":" "})");
    EXPECT_EQ(first.I("ReturnCode"), 0);
    EXPECT_EQ(first.S("BH"), "0001");
    EXPECT_EQ(first.S("a1"), "1");
    add("0", "0001", "销售部");
    EXPECT_EQ(call("MakeBH", R"({"ParentBH":""})").S("BH"), "0002");
    EXPECT_EQ(call("MakeBH", R"({"ParentBH":"0001"})").S("BH"), "0001001");
    // Taking the suffix 999 exhausts the codes below 0001, although lower ones such as 0001001 are
    // still free: gaps are not filled.
    add("0001", "0001999", "末部");
    auto full = call("MakeBH", R"({"ParentBH":"0001"})");
    EXPECT_EQ(full.I("ReturnCode"), 1);
    EXPECT_EQ(full.S("MSG"), "您的编号已到最大值");
}

TEST_F(DepartmentsTest, SelectionListComesFromTheCache) {
    add("0", "0001", "销售部");
    const auto listed = call("GetComboBoxData", "{}");
    ASSERT_EQ(listed.I("ReturnCode"), 0);
    EXPECT_EQ(column(listed, "mc"), std::vector<std::string>{"销售部"});
    // These actions are not in the module's serves list, and the dispatch answers them with empty
    // text.
    for (const char* action : {"ChangeStat", "CheckBH", "GetSingle", "GetTreeList"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
