// What the warehouses module does beyond the flat-list steps (run for it by
// the products suite): its list and answers, and the four ways documents
// name a warehouse that keep it from being deleted.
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

class WarehousesTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.loadPlugins({"Plug_Ckxx"});
        book.actAs(kAdmin);
    }

    std::string callText(const std::string& action, const std::string& request) {
        return book.callText("TCkxx", action, request);
    }
    Json call(const std::string& action, const std::string& request) {
        auto text = callText(action, request);
        auto reply = Json::parse(text);
        if (!reply) ADD_FAILURE() << action << " answered no JSON: " << text;
        return reply ? *reply : Json();
    }

    std::string add(const std::string& number, const std::string& name) {
        auto reply = call("Add", R"({"a2":")" + number + R"(","a3":")" + name + "\"}");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << name << ": " << reply.S("MSG");
        return reply.S("ckdm");
    }

    std::int64_t count(const std::string& sql, const SqlParams& params = {}) {
        DataSet ds;
        EXPECT_GE(ORVO_BaseDB->ExeSQL(ds, sql, params), 0) << sql;
        return ds.isEmpty() ? -1 : ds.field(0).asInteger();
    }

    static std::vector<std::string> column(const Json& reply, const char* name) {
        std::vector<std::string> out;
        if (const Json* records = reply.find("Records"); records && records->isArray())
            for (const auto& r : records->items()) out.push_back(r.S(name));
        return out;
    }

    FreshBook book;
};

TEST_F(WarehousesTest, AnEmptyListAnswersFour) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 4);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    add("9", "北库");
    add("10", "南库");
    auto list = call("GetList", "{}");
    ASSERT_EQ(list.I("ReturnCode"), 0);
    EXPECT_EQ(list.S("MSG"), "没有信息返回");
    EXPECT_EQ(column(list, "a2"), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(column(list, "a3"), (std::vector<std::string>{"南库", "北库"}));
    EXPECT_EQ(column(list, "a4"), (std::vector<std::string>{"NK", "BK"}));
}

TEST_F(WarehousesTest, AnUnknownWarehouseIsAnsweredWithNothing) {
    const auto ckdm = add("1", "北库");
    EXPECT_EQ(callText("Edit", R"({"ckdm":"NO-SUCH","a3":"南库"})"), "");
    EXPECT_EQ(callText("Edit", R"({"a3":"南库"})"), "");
    DataSet row;
    ASSERT_EQ(ORVO_BaseDB->ExeSQL(row, "SELECT a3 FROM t01a09"), 1);
    EXPECT_EQ(TORVO_Encoder::AesDecrypt(row.field("a3").asString()), "北库");

    auto edit = call("Edit", R"({"ckdm":")" + ckdm + R"(","a3":"南库"})");
    EXPECT_EQ(edit.I("ReturnCode"), 0);
    EXPECT_FALSE(edit.has("ckdm"));
    EXPECT_EQ(callText("Delete", "{"), "");
    for (const char* action : {"GetSingle", "CheckBH"}) EXPECT_EQ(callText(action, "{}"), "") << action;
}

// Stock openings, purchase heads and loss documents name the warehouse by
// ckdm, sales heads by ckkhdm, transfers by inckkhdm and outckdm.
TEST_F(WarehousesTest, DeleteIsRefusedWhileAnyDocumentNamesTheWarehouse) {
    struct Reference {
        std::string table, column;
    };
    for (const auto& r : std::vector<Reference>{{"t01a20", "ckdm"},
                                                {"t02a01", "ckdm"},
                                                {"t03a12", "ckdm"},
                                                {"t03a01", "ckkhdm"},
                                                {"t03a10", "inckkhdm"},
                                                {"t03a10", "outckdm"}}) {
        const std::string what = r.table + "." + r.column;
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("CREATE TABLE IF NOT EXISTS " + r.table +
                                        " (id INTEGER PRIMARY KEY, ckdm TEXT, ckkhdm TEXT, inckkhdm TEXT, outckdm TEXT)"));
        const auto ckdm = add("1", "北库");
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO " + r.table + " (" + r.column + ") VALUES (?)", SqlParams{ckdm}));
        auto refused = call("Delete", R"({"ckdm":")" + ckdm + "\"}");
        EXPECT_EQ(refused.I("ReturnCode"), 4) << what;
        EXPECT_EQ(refused.S("MSG"), "该记录已经被引用!") << what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM t01a09 WHERE ckdm = ?", {ckdm}), 1) << what;

        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("DELETE FROM " + r.table));
        EXPECT_EQ(call("Delete", R"({"ckdm":")" + ckdm + "\"}").I("ReturnCode"), 0) << what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM t01a09 WHERE ckdm = ?", {ckdm}), 0) << what;
    }
}

}  // namespace
