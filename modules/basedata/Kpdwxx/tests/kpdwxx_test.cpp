// What the invoicing-units module does beyond the flat-list steps (run for
// it by the products suite): the plain tax rates, the key in the Edit reply,
// its answers and the tables that keep a unit from being deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

constexpr char kAdmin[] = "2F472676-61F3-4B17-A139-87A55D9829FB";

class InvoicingUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.loadPlugins({"Plug_Kpdwxx"});
        book.actAs(kAdmin);
    }

    std::string callText(const std::string& action, const std::string& request) {
        return book.callText("Tkpdwxx", action, request);
    }
    Json call(const std::string& action, const std::string& request) {
        auto text = callText(action, request);
        auto reply = Json::parse(text);
        if (!reply) ADD_FAILURE() << action << " answered no JSON: " << text;
        return reply ? *reply : Json();
    }

    std::string add(const std::string& number, const std::string& name, const std::string& extra = "") {
        auto reply = call("Add", R"({"a2":")" + number + R"(","a3":")" + name + "\"" +
                                     (extra.empty() ? "" : "," + extra) + "}");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << name << ": " << reply.S("MSG");
        return reply.S("kpdwdm");
    }

    DataSet stored(const std::string& kpdwdm) {
        DataSet ds;
        EXPECT_GE(ORVO_BaseDB->ExeSQL(ds, "SELECT * FROM t01a07 WHERE kpdwdm = ?", SqlParams{kpdwdm}), 0);
        return ds;
    }

    static std::vector<std::string> column(const Json& reply, const char* name) {
        std::vector<std::string> out;
        if (const Json* records = reply.find("Records"); records && records->isArray())
            for (const auto& r : records->items()) out.push_back(r.S(name));
        return out;
    }

    FreshBook book;
};

TEST_F(InvoicingUnitsTest, RatesAreStoredAndListedAsPlainNumbers) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("Records"), "{}");

    const auto kpdwdm = add("9", "本公司", R"("a5":"本司","a10":"0.13","a11":0.09)");
    add("10", "分公司");
    auto row = stored(kpdwdm);
    EXPECT_DOUBLE_EQ(row.field("a10").asFloat(), 0.13);
    EXPECT_DOUBLE_EQ(row.field("a11").asFloat(), 0.09);

    auto list = call("GetList", "{}");
    ASSERT_EQ(list.I("ReturnCode"), 0);
    EXPECT_EQ(list.S("MSG"), "没有信息返回");
    EXPECT_EQ(column(list, "a2"), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(column(list, "a3"), (std::vector<std::string>{"分公司", "本公司"}));
    EXPECT_EQ(column(list, "a5"), (std::vector<std::string>{"", "本司"}));
    EXPECT_EQ(column(list, "a10"), (std::vector<std::string>{"0", "0.13"}));
    EXPECT_EQ(column(list, "a11"), (std::vector<std::string>{"0", "0.09"}));

    // The selection lists carry the rates.
    auto units = Json::parse(callText("GetComboBoxData", R"({"comtype":"1"})"));
    ASSERT_TRUE(units && units->find("Records") && units->find("Records")->isArray());
    ASSERT_EQ(units->find("Records")->size(), 2u);
    EXPECT_EQ(units->find("Records")->at(0).S("dksl"), "0.13");
    EXPECT_EQ(units->find("Records")->at(0).S("kpsl"), "0.09");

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
    EXPECT_EQ(TORVO_Encoder::AesDecrypt(after.field("a4").asString()), "BGS");
    EXPECT_EQ(after.field("xgrdm").asString(), kAdmin);
    EXPECT_FALSE(after.field("a22").asString().empty());

    auto unknown = call("Edit", R"({"kpdwdm":"NO-SUCH","a10":"0.1"})");
    EXPECT_EQ(unknown.I("ReturnCode"), 1);
    EXPECT_EQ(unknown.S("MSG"), "指定的记录不存在！");
    EXPECT_EQ(callText("Delete", "{"), "");
    for (const char* action : {"GetSingle", "CheckBH"}) EXPECT_EQ(callText(action, "{}"), "") << action;
}

// Openings, purchase and sales lines, invoices, tax payments and tax
// adjustments name the unit.
TEST_F(InvoicingUnitsTest, DeleteIsRefusedWhileAnyTableNamesTheUnit) {
    for (const std::string table : {"t01a18", "t01a19", "t02a02", "t03a02", "t04a01", "t04a11", "t04a15", "t04a16"}) {
        ASSERT_TRUE(
            ORVO_BaseDB->ExeSQL("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, kpdwdm TEXT)"));
        const auto kpdwdm = add("1", "本公司");
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO " + table + " (kpdwdm) VALUES (?)", SqlParams{kpdwdm}));
        auto refused = call("Delete", R"({"kpdwdm":")" + kpdwdm + "\"}");
        EXPECT_EQ(refused.I("ReturnCode"), 4) << table;
        EXPECT_EQ(refused.S("MSG"), "该记录已经被引用!") << table;
        EXPECT_EQ(stored(kpdwdm).recordCount(), 1u) << table;

        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("DELETE FROM " + table));
        EXPECT_EQ(call("Delete", R"({"kpdwdm":")" + kpdwdm + "\"}").I("ReturnCode"), 0) << table;
        EXPECT_EQ(stored(kpdwdm).recordCount(), 0u) << table;
    }
}

}  // namespace
