// What the suppliers module does beyond the flat-list steps (run for it by
// the products suite): its list, the key in the Edit reply, its answers and
// the tables that keep a supplier from being deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/module_fixture.h"

using namespace orvo;
using testkit::kAdminCode;

namespace {

// Drives the suppliers module through its dispatched actions and compares the replies with the
// rows left in t01a01. Each test fills the list through add, which hands back the new gysdm, and
// uses that key for the later calls. stored reads the row past the module, so its a3, a4 and a5
// arrive encrypted and need dec before they are compared.
class SuppliersTest : public testkit::ModuleTest {
protected:
    SuppliersTest() : ModuleTest("Tgysxx", {"Plug_Gysxx"}) {}

    std::string add(const std::string& number, const std::string& name, const std::string& extra = "") {
        // number and name go into the JSON unescaped, so they must hold no quotes. extra is one or
        // more whole members without a leading comma, such as "a4":"华北".
        return addRow(R"({"a2":")" + number + R"(","a3":")" + name + "\"" + (extra.empty() ? "" : "," + extra) + "}",
                      "gysdm");
    }
    DataSet stored(const std::string& gysdm) { return rows("SELECT * FROM t01a01 WHERE gysdm = ?", {gysdm}); }
};

TEST_F(SuppliersTest, ListShowsEverySupplierByNumberDecrypted) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    add("9", "华北制药", R"("a4":"华北","a14":"91110000")");
    const auto off = add("10", "哈药集团");
    // The switched-off supplier must still appear below, since the list does not filter on zt.
    ASSERT_EQ(call("ChangeStat", R"({"gysdm":")" + off + R"(","zt":false})").I("ReturnCode"), 0);
    const auto listed = list("{}");
    // A filled list answers the same message as an empty one, so the message cannot tell them
    // apart.
    EXPECT_EQ(listed.S("MSG"), "没有信息返回");
    // a2 sorts as text, so "10" comes before "9" although it was added later.
    EXPECT_EQ(column(listed, "a2"), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(column(listed, "a3"), (std::vector<std::string>{"哈药集团", "华北制药"}));
    EXPECT_EQ(column(listed, "a4"), (std::vector<std::string>{"", "华北"}));
    EXPECT_EQ(column(listed, "a5"), (std::vector<std::string>{"HYJT", "HBZY"}));
    EXPECT_EQ(column(listed, "a14"), (std::vector<std::string>{"", "91110000"}));
}

TEST_F(SuppliersTest, EditAnswersTheKeyAndKeepsTheInitialsWithoutAName) {
    const auto gysdm = add("1", "华北制药");
    const auto id = stored(gysdm).field("id").asString();
    // No a3 is sent, so a5 has no name to be derived from and must stay HBZY.
    auto reply = call("Edit", R"({"gysdm":")" + gysdm + R"(","a4":"华北"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(reply.S("id"), id);
    EXPECT_EQ(reply.S("gysdm"), gysdm);
    auto row = stored(gysdm);
    EXPECT_EQ(dec(row.field("a4").asString()), "华北");
    EXPECT_EQ(dec(row.field("a5").asString()), "HBZY");
    EXPECT_EQ(row.field("xgrdm").asString(), kAdminCode);
    EXPECT_FALSE(row.field("a20").asString().empty());

    auto unknown = call("Edit", R"({"gysdm":"NO-SUCH","a3":"甲"})");
    EXPECT_EQ(unknown.I("ReturnCode"), 1);
    EXPECT_EQ(unknown.S("MSG"), "指定的记录不存在！");
    EXPECT_EQ(callText("Delete", "{"), "");
    // Actions outside the serves list of the module answer empty text, not a JSON refusal.
    for (const char* action : {"GetSingle", "CheckBH"}) EXPECT_EQ(callText(action, "{}"), "") << action;
}

// Payable openings, purchase heads and input invoices name the supplier.
TEST_F(SuppliersTest, DeleteIsRefusedWhileAnyTableNamesTheSupplier) {
    for (const std::string table : {"t01a19", "t02a01", "t04a01"}) {
        // The referring tables are created with just the column the check needs; one that already
        // exists is left as it is.
        ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, gysdm TEXT)"));
        expectDeleteRefusedWhileNamed("t01a01", "gysdm", add("1", "华北制药"), {table, "gysdm"});
    }
}

}  // namespace
