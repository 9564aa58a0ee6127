// What the suppliers module does beyond the flat-list steps (run for it by
// the products suite): its list, the key in the Edit reply, its answers and
// the tables that keep a supplier from being deleted.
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

class SuppliersTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.loadPlugins({"Plug_Gysxx"});
        book.actAs(kAdmin);
    }

    std::string callText(const std::string& action, const std::string& request) {
        return book.callText("Tgysxx", action, request);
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
        return reply.S("gysdm");
    }

    DataSet stored(const std::string& gysdm) {
        DataSet ds;
        EXPECT_GE(ORVO_BaseDB->ExeSQL(ds, "SELECT * FROM t01a01 WHERE gysdm = ?", SqlParams{gysdm}), 0);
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

TEST_F(SuppliersTest, ListShowsEverySupplierByNumberDecrypted) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    add("9", "华北制药", R"("a4":"华北","a14":"91110000")");
    const auto off = add("10", "哈药集团");
    ASSERT_EQ(call("ChangeStat", R"({"gysdm":")" + off + R"(","zt":false})").I("ReturnCode"), 0);
    auto list = call("GetList", "{}");
    ASSERT_EQ(list.I("ReturnCode"), 0);
    EXPECT_EQ(list.S("MSG"), "没有信息返回");
    EXPECT_EQ(column(list, "a2"), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(column(list, "a3"), (std::vector<std::string>{"哈药集团", "华北制药"}));
    EXPECT_EQ(column(list, "a4"), (std::vector<std::string>{"", "华北"}));
    EXPECT_EQ(column(list, "a5"), (std::vector<std::string>{"HYJT", "HBZY"}));
    EXPECT_EQ(column(list, "a14"), (std::vector<std::string>{"", "91110000"}));
}

TEST_F(SuppliersTest, EditAnswersTheKeyAndKeepsTheInitialsWithoutAName) {
    const auto gysdm = add("1", "华北制药");
    const auto id = stored(gysdm).field("id").asString();
    auto reply = call("Edit", R"({"gysdm":")" + gysdm + R"(","a4":"华北"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_EQ(reply.S("id"), id);
    EXPECT_EQ(reply.S("gysdm"), gysdm);
    auto row = stored(gysdm);
    EXPECT_EQ(TORVO_Encoder::AesDecrypt(row.field("a4").asString()), "华北");
    EXPECT_EQ(TORVO_Encoder::AesDecrypt(row.field("a5").asString()), "HBZY");
    EXPECT_EQ(row.field("xgrdm").asString(), kAdmin);
    EXPECT_FALSE(row.field("a20").asString().empty());

    auto unknown = call("Edit", R"({"gysdm":"NO-SUCH","a3":"甲"})");
    EXPECT_EQ(unknown.I("ReturnCode"), 1);
    EXPECT_EQ(unknown.S("MSG"), "指定的记录不存在！");
    EXPECT_EQ(callText("Delete", "{"), "");
    for (const char* action : {"GetSingle", "CheckBH"}) EXPECT_EQ(callText(action, "{}"), "") << action;
}

// Payable openings, purchase heads and input invoices name the supplier.
TEST_F(SuppliersTest, DeleteIsRefusedWhileAnyTableNamesTheSupplier) {
    for (const std::string table : {"t01a19", "t02a01", "t04a01"}) {
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, gysdm TEXT)"));
        const auto gysdm = add("1", "华北制药");
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO " + table + " (gysdm) VALUES (?)", SqlParams{gysdm}));
        auto refused = call("Delete", R"({"gysdm":")" + gysdm + "\"}");
        EXPECT_EQ(refused.I("ReturnCode"), 4) << table;
        EXPECT_EQ(refused.S("MSG"), "该记录已经被引用!") << table;
        EXPECT_EQ(stored(gysdm).recordCount(), 1u) << table;

        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("DELETE FROM " + table));
        EXPECT_EQ(call("Delete", R"({"gysdm":")" + gysdm + "\"}").I("ReturnCode"), 0) << table;
        EXPECT_EQ(stored(gysdm).recordCount(), 0u) << table;
    }
}

}  // namespace
