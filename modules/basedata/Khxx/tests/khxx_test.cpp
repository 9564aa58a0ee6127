// The customers module driven through the dispatch, as the customer page
// calls it, on a fresh book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/module/orvo_global.h"
#include "modules/basedata/Khxx/khxx_checks.h"
#include "testkit/module_fixture.h"

using namespace orvo;
using testkit::kAdminCode;
using testkit::Reference;

namespace {

// Drives the customers module as the page does and then reads the tables directly, so what was
// stored is checked apart from what the reply claims. Rows made with add leave the same parent
// count and sort index entry behind as a customer saved on the page, which later list and delete
// checks depend on.
class CustomersTest : public testkit::ModuleTest {
protected:
    // The first name must match the className the module registers, and the list names the package
    // that holds it.
    CustomersTest() : ModuleTest("Tkhxx", {"Plug_Khxx"}) {}

    // Adds a customer and answers its khdm.
    std::string add(const std::string& parent, const std::string& bh, const std::string& name,
                    const std::string& extra = "") {
        // The level is 0 under parent "0" and 1 under any other, so this helper builds trees of
        // two levels. The values are pasted in unescaped, and extra is raw member text without a
        // leading comma: add("0", "002", "X", "\"a1\":\"7\"") sends
        // {"parent":"0","bh":"002","level":0,"a3":"X","a1":"7"}.
        return addRow(R"({"parent":")" + parent + R"(","bh":")" + bh + R"(","level":)" +
                          std::to_string(parent == "0" ? 0 : 1) + R"(,"a3":")" + name + "\"" +
                          (extra.empty() ? "" : "," + extra) + "}",
                      "khdm");
    }
    // In the table isLeaf holds the number of children, not a yes/no value. A missing row answers
    // -1, so it cannot be mistaken for a row with no children.
    std::int64_t childCount(const std::string& bh) {
        auto ds = rows("SELECT isLeaf FROM t01a02 WHERE bh = ?", {bh});
        return ds.isEmpty() ? -1 : ds.field(0).asInteger();
    }
    // The names of a list reply's records, in order.
    static std::vector<std::string> names(const Json& reply) { return column(reply, "a3"); }
};

TEST_F(CustomersTest, AddStoresEncryptedColumnsInitialsAndTheLoggedInOperator) {
    // Loading the dictionary first leaves the change flag down, so finding it raised later proves
    // that the Add raised it.
    EnsureBaseInfoGet().GetKhInfoDic();
    ASSERT_FALSE(BaseInfoGet->bKhChange);
    // The last four members try to set what the module keeps. isLeaf, a7 and cjrdm are real
    // columns outside the writable list, so they are dropped without failing the save; zt is
    // writable, but Add overwrites it with 1 after copying the request.
    auto reply = call("Add", R"({"parent":"0","bh":"001","level":0,"a1":"7","a3":"北京医药","a6":"北医",
                                 "a12":"长安街1号","cjrdm":"SOMEONE","isLeaf":5,"a7":"XX","zt":"false"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    EXPECT_EQ(reply.S("bh"), "001");
    ASSERT_EQ(reply.S("khdm").size(), 36u);
    EXPECT_TRUE(BaseInfoGet->bKhChange);

    auto stored = rows("SELECT * FROM t01a02 WHERE khdm = ?", {reply.S("khdm")});
    ASSERT_EQ(stored.recordCount(), 1u);
    EXPECT_EQ(reply.S("id"), stored.field("id").asString());
    // Both this check and the next are needed: a name stored as plain text could still pass a
    // decrypting comparison alone.
    EXPECT_NE(stored.field("a3").asString(), "北京医药");
    EXPECT_EQ(dec(stored.field("a3").asString()), "北京医药");
    EXPECT_EQ(dec(stored.field("a6").asString()), "北医");
    EXPECT_EQ(dec(stored.field("a12").asString()), "长安街1号");
    // Derived and kept columns do not come from the request.
    EXPECT_EQ(dec(stored.field("a7").asString()), "BJYY");
    // The operator comes from the login, not from the "SOMEONE" in the request.
    EXPECT_EQ(stored.field("cjrdm").asString(), kAdminCode);
    EXPECT_EQ(stored.field("isLeaf").asInteger(), 0);
    EXPECT_TRUE(stored.field("zt").asBoolean());
    EXPECT_FALSE(stored.field("a22").asBoolean());
    EXPECT_FALSE(stored.field("a19").asString().empty());
    EXPECT_EQ(stored.field("a1").asString(), "7");
    // The sort index holds the new name.
    EXPECT_EQ(count("t01a22", "tname = 't01a02' AND dm = ?", {reply.S("khdm")}), 1);
}

TEST_F(CustomersTest, BadInputIsAnsweredAndNothingIsStored) {
    // One stored row makes the counts of 1 below catch a lost row as well as an extra one.
    add("0", "001", "华东医药");
    // The codes differ by action because each sets its own replies: a failed Add answers 2 and a
    // failed Edit 1, while text that is no JSON answers 2 by default but 1 for Delete, which sets
    // its own bad-input reply.
    for (const auto& c : std::vector<testkit::Answer>{
             {"text that is no JSON", "Add", "{not json", 2, "传入数据格式错误"},
             {"a member that names no column", "Add", R"({"parent":"0","bh":"002","a3":"甲","nosuch":"1"})", 2,
              "添加失败！"},
             {"a value the column does not take", "Add", R"({"parent":"0","bh":"002","a3":"甲","level":"abc"})", 2,
              "添加失败！"},
             {"a parent that does not exist", "Add", R"({"parent":"777","bh":"777001","a3":"甲"})", 2, "添加失败！"},
             {"edit of an unknown customer", "Edit", R"({"khdm":"NO-SUCH","a3":"甲"})", 1, "指定客户不存在"},
             {"edit without a code", "Edit", R"({"a3":"甲"})", 1, "指定客户不存在"},
             {"delete of text that is no JSON", "Delete", "[1,", 1, "传入数据格式错误"},
             {"list of text that is no JSON", "GetList", "{", 2, "传入数据格式错误"},
             {"a page that is no number", "GetList", R"({"page":"x","Rows":10})", 2, "传入数据格式错误"},
             {"a sort on a column without order", "GetList", R"({"page":1,"Rows":10,"sortfield":"a6"})", 2,
              "传入数据格式错误"},
             {"a sort field that is SQL", "GetList", R"({"page":1,"Rows":10,"sortfield":"id;DROP TABLE t01a02"})",
              2, "传入数据格式错误"},
         }) {
        expectAnswer(c);
        // This matters most for the missing parent "777": Add inserts the row before it counts the
        // parent, so the count stays 1 only if the transaction undoes that insert.
        EXPECT_EQ(count("t01a02"), 1) << c.what;
        EXPECT_EQ(count("t01a22", "tname = 't01a02'"), 1) << c.what;
    }
    // A failed edit leaves the row as it was.
    const auto khdm = value("SELECT khdm FROM t01a02");
    // The new a3 would be accepted by itself; the unknown member beside it must fail the whole
    // edit.
    auto reply = call("Edit", R"({"khdm":")" + khdm + R"(","a3":"改名","nosuch":"1"})");
    EXPECT_EQ(reply.I("ReturnCode"), 1);
    EXPECT_EQ(reply.S("MSG"), "修改失败！");
    EXPECT_EQ(dec(value("SELECT a3 FROM t01a02")), "华东医药");
}

TEST_F(CustomersTest, EditChangesColumnsButNotThePlaceInTheTree) {
    add("0", "001", "华东医药");
    const auto khdm = add("001", "001001", "华东一店");
    // The place columns bh, parent and level are on the Edit skip list, so they are passed over
    // and the edit still succeeds, unlike one with an unknown member.
    auto reply = call("Edit", R"({"khdm":")" + khdm +
                                  R"(","a3":"新名药店","a9":"010-1234","bh":"999","parent":"0","level":7,"cjrdm":"X"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(reply.S("khdm"), khdm);
    // Edit reads the code back from the table after the commit, so the reply shows the kept code
    // and not the "999" that was sent.
    EXPECT_EQ(reply.S("bh"), "001001");

    auto stored = rows("SELECT * FROM t01a02 WHERE khdm = ?", {khdm});
    EXPECT_EQ(dec(stored.field("a3").asString()), "新名药店");
    // The initials are derived again from the new name; left alone, they would still belong to the
    // old one.
    EXPECT_EQ(dec(stored.field("a7").asString()), "XMYD");
    EXPECT_EQ(dec(stored.field("a9").asString()), "010-1234");
    EXPECT_EQ(stored.field("bh").asString(), "001001");
    EXPECT_EQ(stored.field("parent").asString(), "001");
    EXPECT_EQ(stored.field("level").asInteger(), 1);
    EXPECT_EQ(stored.field("cjrdm").asString(), kAdminCode);
    EXPECT_EQ(stored.field("xgrdm").asString(), kAdminCode);
    EXPECT_FALSE(stored.field("a21").asString().empty());
    // The group keeps its one child, because the "parent":"0" in the request moved nothing.
    EXPECT_EQ(childCount("001"), 1);
}

TEST_F(CustomersTest, ChildCountsFollowAddsAndDeletes) {
    add("0", "001", "华东医药");
    const auto first = add("001", "001001", "一店");
    add("001", "001002", "二店");
    EXPECT_EQ(childCount("001"), 2);
    EXPECT_EQ(call("Delete", R"({"khdm":")" + first + "\"}").I("ReturnCode"), 0);
    // Delete lowers the count from 2 to 1 in the same action that removes the row.
    EXPECT_EQ(childCount("001"), 1);
    EXPECT_EQ(count("t01a02", "khdm = ?", {first}), 0);
}

TEST_F(CustomersTest, WholeTreeAndChildrenLists) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 1);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    // The rows are added out of code order, 002 before 001002, so the sequence expected below can
    // only come from sorting by bh.
    add("0", "001", "华东医药", R"("a6":"华东")");
    add("001", "001001", "华东一店");
    add("0", "002", "西南医药");
    add("001", "001002", "华东二店");

    // Parent "0" does not ask for the children of a row; it gives the whole tree, as an empty
    // request does.
    const auto tree = list(R"({"parent":"0"})");
    EXPECT_EQ(names(tree), (std::vector<std::string>{"华东医药", "华东一店", "华东二店", "西南医药"}));
    const Json top = records(tree).at(0);
    // The list turns the count into text with the sense reversed: two children give "false", none
    // gives "true".
    EXPECT_EQ(top.S("isLeaf"), "false");
    EXPECT_EQ(top.S("a6"), "华东");
    EXPECT_EQ(top.S("idx"), "\u3000");
    EXPECT_EQ(records(tree).at(1).S("isLeaf"), "true");

    const auto children = list(R"({"parent":"001"})");
    EXPECT_EQ(names(children), (std::vector<std::string>{"华东一店", "华东二店"}));
    // The query for one row's children leaves the isLeaf column out, so the member is absent
    // rather than empty.
    EXPECT_FALSE(records(children).at(0).has("isLeaf"));
}

TEST_F(CustomersTest, ListPagesSortByNameAndFilter) {
    // Names whose pinyin order differs from the order of their codes.
    ASSERT_TRUE(insert("t01a21", {{"lxdm", "LX-RETAIL"}, {"a2", "1"}, {"a3", enc("零售")}, {"a5", 1}}));
    const auto group = add("0", "001", "张家药业");
    add("001", "001001", "阿里药房", R"("lxdm":"LX-RETAIL","a1":"15")");
    add("001", "001002", "北京医药", R"("a1":"3")");
    add("0", "002", "成都药业", R"("lxdm":"LX-RETAIL")");
    const auto last = add("0", "003", "大连医药", R"("a1":"25")");
    // Add stores every customer as enabled whatever the request says, so a disabled one needs this
    // second call.
    ASSERT_EQ(call("ChangeStat", R"({"khdm":")" + last + R"(","zt":"false"})").I("ReturnCode"), 0);

    struct Case {
        std::string request;
        std::vector<std::string> names;
        std::int64_t total;
    };
    // Total counts the rows that match, not those on the page: five rows by twos give pages of 2,
    // 2 and 1, each with total 5. "_" plus the group's khdm includes the group itself and finds 3
    // rows, while parent "001" finds its 2 children. a1 matches anywhere in the text, so "5" finds
    // 15 and 25 but not 3. Without a sort field the order is by bh, and a filter that matches
    // nothing is still a successful, empty page.
    for (const auto& c : std::vector<Case>{
             {R"("page":1,"Rows":2,"sortfield":"a3")", {"阿里药房", "北京医药"}, 5},
             {R"("page":2,"Rows":2,"sortfield":"a3")", {"成都药业", "大连医药"}, 5},
             {R"("page":3,"Rows":2,"sortfield":"a3")", {"张家药业"}, 5},
             {R"("page":1,"Rows":3,"sortfield":"a3","orderby":"desc")", {"张家药业", "大连医药", "成都药业"}, 5},
             {R"("page":1,"Rows":9)", {"张家药业", "阿里药房", "北京医药", "成都药业", "大连医药"}, 5},
             {R"("page":1,"Rows":9,"sortfield":"a3","lxdm":"LX-RETAIL")", {"阿里药房", "成都药业"}, 2},
             {R"("page":1,"Rows":9,"sortfield":"a3","zt":"false")", {"大连医药"}, 1},
             {R"("page":1,"Rows":9,"sortfield":"a3","khdm":"_)" + group + "\"",
              {"阿里药房", "北京医药", "张家药业"}, 3},
             {R"("page":1,"Rows":9,"sortfield":"a3","parent":"001")", {"阿里药房", "北京医药"}, 2},
             {R"("page":1,"Rows":9,"khdm":")" + last + "\"", {"大连医药"}, 1},
             {R"("page":1,"Rows":9,"sortfield":"a3","a1":"5")", {"阿里药房", "大连医药"}, 2},
             {R"("page":1,"Rows":9,"sortfield":"a3","lxdm":"NO-SUCH")", {}, 0},
         }) {
        const auto reply = list("{" + c.request + "}");
        EXPECT_EQ(names(reply), c.names) << c.request;
        EXPECT_EQ(reply.I("total"), c.total) << c.request;
    }
    // Decrypted category names come with the page.
    auto page = call("GetList", R"({"page":1,"Rows":1,"sortfield":"a3"})");
    // The first name in order belongs to LX-RETAIL, whose name was stored encrypted in t01a21 and
    // joined in as lbmc.
    EXPECT_EQ(records(page).at(0).S("lbmc"), "零售");
    EXPECT_EQ(page.I("page"), 1);
    EXPECT_EQ(page.I("Rows"), 1);
}

TEST_F(CustomersTest, DeleteIsRefusedWhileReferencedAndAllowedWhenFree) {
    // The tables a customer may be named in, as the documents keep them.
    ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS t03a01 (id INTEGER PRIMARY KEY, khdm TEXT, ckkhdm TEXT)"));
    // IF NOT EXISTS keeps a table the book already has and supplies a minimal one otherwise.
    ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS t05a07 (id INTEGER PRIMARY KEY, dwdm TEXT)"));
    // Each pair exercises a different one of Delete's three lookups: by khdm, by ckkhdm and by
    // dwdm.
    for (const auto& r : std::vector<Reference>{{"t01a18", "khdm"}, {"t03a01", "ckkhdm"}, {"t05a07", "dwdm"}})
        expectDeleteRefusedWhileNamed("t01a02", "khdm", add("0", "001", "华东医药"), r);
}

TEST_F(CustomersTest, GroupWithMembersIsNotDeleted) {
    const auto group = add("0", "001", "华东医药");
    const auto member = add("001", "001001", "华东一店");
    auto refused = call("Delete", R"({"khdm":")" + group + "\"}");
    EXPECT_EQ(refused.I("ReturnCode"), 1);
    EXPECT_EQ(refused.S("MSG"), "该记录下还有下级记录，不能删除！");
    EXPECT_EQ(count("t01a02"), 2);

    // The member has to go first; after that the group has no row below it and its own delete is
    // accepted.
    ASSERT_EQ(call("Delete", R"({"khdm":")" + member + "\"}").I("ReturnCode"), 0);
    EXPECT_EQ(call("Delete", R"({"khdm":")" + group + "\"}").I("ReturnCode"), 0);
    EXPECT_EQ(count("t01a02"), 0);
    // A code that names nothing deletes nothing.
    EXPECT_EQ(call("Delete", R"({"khdm":")" + group + "\"}").S("MSG"), "删除失败！");
}

// The data class's JudgeUserInfo, which no page action calls: a customer a
// sales head names in ckkhdm is in use, one named only as the buyer khdm is
// not (that column is not part of the check).
TEST_F(CustomersTest, SalesHeadCheckLooksAtTheDestinationColumn) {
    auto& db = *ORVO_BaseDB;
    const std::string khdm = add("0", "001", "客户甲");
    EXPECT_TRUE(khxx::NotOnSalesHeads(db, khdm));
    // The new customer is the buyer here and the destination is another code, so the check must
    // still answer true.
    ASSERT_TRUE(insert("t03a01", {{"djbh", "XS-1"}, {"djtypebh", "202"}, {"khdm", khdm}, {"ckkhdm", "CK-1"}}));
    EXPECT_TRUE(khxx::NotOnSalesHeads(db, khdm));
    ASSERT_TRUE(insert("t03a01", {{"djbh", "XS-2"}, {"djtypebh", "202"}, {"khdm", "OTHER"}, {"ckkhdm", khdm}}));
    EXPECT_FALSE(khxx::NotOnSalesHeads(db, khdm));
    // The whole text is compared as one value and matches no row. Spliced into the SQL, its OR
    // would hold for every sales head and the answer would turn false.
    EXPECT_TRUE(khxx::NotOnSalesHeads(db, khdm + "' OR '1'='1"));
    ASSERT_TRUE(exec("DELETE FROM t03a01 WHERE djbh = 'XS-2'"));
    EXPECT_TRUE(khxx::NotOnSalesHeads(db, khdm));
}

TEST_F(CustomersTest, MakeBHDrawsTheNextCodeAndNumber) {
    // An empty ParentBH stands for the top level, where codes carry no prefix; with no rows yet,
    // both the code and the number start at one.
    auto first = call("MakeBH", R"({"ParentBH":""})");
    EXPECT_EQ(first.I("ReturnCode"), 0);
    EXPECT_EQ(first.S("BH"), "001");
    EXPECT_EQ(first.S("a1"), "1");

    // The number is continued by value, not as text: "0099" is followed by "100".
    add("0", "001", "华东医药", R"("a1":"0099")");
    auto next = call("MakeBH", R"({"ParentBH":""})");
    EXPECT_EQ(next.S("BH"), "002");
    EXPECT_EQ(next.S("a1"), "100");
    EXPECT_EQ(call("MakeBH", R"({"ParentBH":"001"})").S("BH"), "001001");

    // The code 001001 was drawn above but never stored, and drawing reserves nothing. The next
    // code follows the highest one stored, so the gap below 001009 is not filled.
    add("001", "001009", "九店");
    EXPECT_EQ(call("MakeBH", R"({"ParentBH":"001"})").S("BH"), "001010");
    // With 999 taken, the three digits below this parent have no higher value left, although lower
    // codes are free.
    add("001", "001999", "末店");
    auto full = call("MakeBH", R"({"ParentBH":"001"})");
    EXPECT_EQ(full.I("ReturnCode"), 1);
    EXPECT_EQ(full.S("MSG"), "您的编号已到最大值");
    EXPECT_EQ(full.S("BH"), "");
    // MakeBH answers malformed input with empty text, hence the helper that does not parse the
    // reply.
    EXPECT_EQ(callText("MakeBH", "{oops"), "");
}

TEST_F(CustomersTest, ChangeStatSetsTheEnabledFlag) {
    const auto khdm = add("0", "001", "华东医药");
    auto reply = call("ChangeStat", R"({"khdm":")" + khdm + R"(","zt":"false"})");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_FALSE(rows("SELECT zt FROM t01a02").field("zt").asBoolean());

    auto bad = call("ChangeStat", R"({"khdm":")" + khdm + R"(","zt":"perhaps"})");
    EXPECT_EQ(bad.I("ReturnCode"), 1);
    // The customer is looked up before zt is read, and an unknown one gets empty text instead of
    // an error reply.
    EXPECT_EQ(callText("ChangeStat", R"({"khdm":"NO-SUCH","zt":"true"})"), "");
}

TEST_F(CustomersTest, SelectionListsFollowSavesThroughTheCache) {
    // This call fills the cache with an empty list, so the later ones see the new customers only
    // if the saves mark it as changed.
    auto before = call("GetComboBoxData", R"({"comtype":"1"})");
    EXPECT_EQ(before.S("MSG"), "没有信息返回");
    const auto khdm = add("0", "001", "华东医药");
    add("0", "002", "西南医药");
    ASSERT_EQ(call("ChangeStat", R"({"khdm":")" + khdm + R"(","zt":"false"})").I("ReturnCode"), 0);

    struct Case {
        std::string request;
        std::size_t rows;
    };
    // A blank request counts as comtype 1, the active customers; comtype 4 also lists the disabled
    // one.
    for (const auto& c : std::vector<Case>{{"", 1}, {R"({"comtype":"1"})", 1}, {R"({"comtype":"4"})", 2}}) {
        auto reply = call("GetComboBoxData", c.request);
        EXPECT_EQ(reply.I("ReturnCode"), 0) << c.request;
        EXPECT_EQ(records(reply).size(), c.rows) << c.request;
    }

    // Customers that received a distribution transfer.
    ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS t03a10 (id INTEGER PRIMARY KEY, inckkhdm TEXT)"));
    const auto second = value("SELECT khdm FROM t01a02 WHERE bh = '002'");
    // Two transfers to the same customer must still give one option, which the DISTINCT in the
    // query ensures.
    ASSERT_TRUE(exec("INSERT INTO t03a10 (inckkhdm) VALUES (?), (?)", {second, second}));
    auto transfers = call("GetComboBoxData", R"({"comtype":"3"})");
    ASSERT_EQ(transfers.I("ReturnCode"), 0);
    ASSERT_EQ(records(transfers).size(), 1u);
    EXPECT_EQ(records(transfers).at(0).S("mc"), "西南医药");
    EXPECT_EQ(records(transfers).at(0).S("jp"), "XNYY");

    // Any other selector: the rebate-income accounts as a tree.
    auto rebates = call("GetComboBoxData", R"({"comtype":"9"})");
    ASSERT_EQ(rebates.I("ReturnCode"), 0);
    // The accounts below 4002 are nested under it, so the reply has one record at the top with its
    // four children inside.
    ASSERT_EQ(records(rebates).size(), 1u);
    const Json root = records(rebates).at(0);
    EXPECT_EQ(root.S("bh"), "4002");
    EXPECT_EQ(root.find("children")->size(), 4u);
}

TEST_F(CustomersTest, GridConfigurationAndActionsNotServed) {
    auto config = call("GetTableConfig", R"("")");
    ASSERT_TRUE(config.find("colModel") && config.find("colModel")->isArray());
    EXPECT_EQ(config.find("colModel")->size(), 23u);
    // None of these names is in the module's list of served actions, so the dispatch answers each
    // with empty text.
    for (const char* action : {"GetSingle", "GetTreeList", "CheckBH", "DoOthers"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
