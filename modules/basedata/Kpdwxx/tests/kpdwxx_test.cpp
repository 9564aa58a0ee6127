// What the invoicing-units module does beyond the flat-list steps (run for
// it by the products suite): the plain tax rates, the key in the Edit reply,
// its answers and the tables that keep a unit from being deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/module_fixture.h"

using namespace orvo;
using testkit::kAdminCode;

namespace {

// Sends JSON requests to Tkpdwxx and checks both sides of each save: the reply, and the row read
// from t01a07 by SQL, past the module. The kpdwdm that add() returns links the two, as the later
// requests and stored() name the unit by it.
class InvoicingUnitsTest : public testkit::ModuleTest {
protected:
    InvoicingUnitsTest() : ModuleTest("Tkpdwxx", {"Plug_Kpdwxx"}) {}

    // The number and name go into the JSON unescaped, so neither may hold a quote or backslash.
    // The extra argument is bare members such as "a10":"0.13", without braces or a leading comma.
    std::string add(const std::string& number, const std::string& name, const std::string& extra = "") {
        return addRow(R"({"a2":")" + number + R"(","a3":")" + name + "\"" + (extra.empty() ? "" : "," + extra) + "}",
                      "kpdwdm");
    }
    DataSet stored(const std::string& kpdwdm) { return rows("SELECT * FROM t01a07 WHERE kpdwdm = ?", {kpdwdm}); }
};

TEST_F(InvoicingUnitsTest, RatesAreStoredAndListedAsPlainNumbers) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("Records"), "{}");

    // One rate is sent as text and the other as a number; both must read back as the same kind of
    // plain value.
    const auto kpdwdm = add("9", "本公司", R"("a5":"本司","a10":"0.13","a11":0.09)");
    add("10", "分公司");
    auto row = stored(kpdwdm);
    EXPECT_DOUBLE_EQ(row.field("a10").asFloat(), 0.13);
    EXPECT_DOUBLE_EQ(row.field("a11").asFloat(), 0.09);

    const auto listed = list("{}");
    EXPECT_EQ(listed.S("MSG"), "没有信息返回");
    // Numbers sort as text, so "10" comes before "9".
    EXPECT_EQ(column(listed, "a2"), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(column(listed, "a3"), (std::vector<std::string>{"分公司", "本公司"}));
    EXPECT_EQ(column(listed, "a5"), (std::vector<std::string>{"", "本司"}));
    // A unit added without rates lists "0", not an empty text as a5 does.
    EXPECT_EQ(column(listed, "a10"), (std::vector<std::string>{"0", "0.13"}));
    EXPECT_EQ(column(listed, "a11"), (std::vector<std::string>{"0", "0.09"}));

    // The selection lists carry the rates.
    auto units = call("GetComboBoxData", R"({"comtype":"1"})");
    ASSERT_EQ(records(units).size(), 2u);
    // Record 0 is unit 9 here, although GetList puts it second: the selection list does not follow
    // the text order of a2.
    EXPECT_EQ(records(units).at(0).S("dksl"), "0.13");
    EXPECT_EQ(records(units).at(0).S("kpsl"), "0.09");

    auto bad = call("Add", R"({"a2":"11","a3":"甲","a10":"thirteen"})");
    EXPECT_EQ(bad.I("ReturnCode"), 2);
    EXPECT_EQ(bad.S("MSG"), "添加失败！");
}

TEST_F(InvoicingUnitsTest, EditOfARateLeavesTheNameAndAnswersTheKey) {
    const auto kpdwdm = add("1", "本公司", R"("a10":"0.13")");
    auto before = stored(kpdwdm);
    auto reply = call("Edit", R"({"kpdwdm":")" + kpdwdm + R"(","a10":"0.17"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(reply.S("kpdwdm"), kpdwdm);
    EXPECT_EQ(reply.S("id"), before.field("id").asString());
    DataSet after = stored(kpdwdm);
    EXPECT_DOUBLE_EQ(after.field("a10").asFloat(), 0.17);
    EXPECT_EQ(after.field("a3").asString(), before.field("a3").asString());
    // The initials of 本公司, still there because the Edit sent no a3 to derive them from.
    EXPECT_EQ(dec(after.field("a4").asString()), "BGS");
    EXPECT_EQ(after.field("xgrdm").asString(), kAdminCode);
    EXPECT_FALSE(after.field("a22").asString().empty());

    auto unknown = call("Edit", R"({"kpdwdm":"NO-SUCH","a10":"0.1"})");
    EXPECT_EQ(unknown.I("ReturnCode"), 1);
    EXPECT_EQ(unknown.S("MSG"), "指定的记录不存在！");
    // Text that does not parse gets an empty answer from Delete here, not a reply with a code.
    EXPECT_EQ(callText("Delete", "{"), "");
    for (const char* action : {"GetSingle", "CheckBH"}) EXPECT_EQ(callText(action, "{}"), "") << action;
}

// Openings, purchase and sales lines, invoices, tax payments and tax
// adjustments name the unit.
TEST_F(InvoicingUnitsTest, DeleteIsRefusedWhileAnyTableNamesTheUnit) {
    for (const std::string table : {"t01a18", "t01a19", "t02a02", "t03a02", "t04a01", "t04a11", "t04a15", "t04a16"}) {
        // An existing table keeps its own shape; otherwise the id and the naming column are enough
        // for the check.
        ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, kpdwdm TEXT)"));
        expectDeleteRefusedWhileNamed("t01a07", "kpdwdm", add("1", "本公司"), {table, "kpdwdm"});
    }
}

}  // namespace
