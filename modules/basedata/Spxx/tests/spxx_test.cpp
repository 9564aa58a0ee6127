// What the products module does beyond the flat-list steps: its list with
// category and unit names, the single product, the number check, its
// answers and the tables that keep a product from being deleted.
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
constexpr char kBox[] = "6AC69ED0-D3AA-4066-8AA9-C1ACBEF2E697";  // the delivered unit 盒

class ProductsTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.loadPlugins({"Plug_Spxx"});
        book.actAs(kAdmin);
    }

    Json call(const std::string& action, const std::string& request) {
        auto text = book.callText("TSpxx", action, request);
        auto reply = Json::parse(text);
        if (!reply) ADD_FAILURE() << action << " answered no JSON: " << text;
        return reply ? *reply : Json();
    }

    std::string add(const std::string& number, const std::string& name, const std::string& extra = "") {
        auto reply = call("Add", R"({"a2":")" + number + R"(","a3":")" + name + "\"" +
                                     (extra.empty() ? "" : "," + extra) + "}");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << name << ": " << reply.S("MSG");
        return reply.S("spdm");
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

TEST_F(ProductsTest, ListShowsEveryProductWithCategoryAndUnitByNumber) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t01a21 (lxdm, a2, a3, a5, a6) VALUES ('LX-OTC', '1', ?, 1, 1)",
                                    SqlParams{TORVO_Encoder::AesEncrypt("非处方药")}));
    add("9", "阿莫西林", R"("lxdm":"LX-OTC","dwdm":")" + std::string(kBox) + R"(","a5":"0.25g","a13":"12.5")");
    const auto off = add("10", "板蓝根");
    ASSERT_EQ(call("ChangeStat", R"({"spdm":")" + off + R"(","zt":false})").I("ReturnCode"), 0);

    auto list = call("GetList", "{}");
    ASSERT_EQ(list.I("ReturnCode"), 0);
    EXPECT_EQ(list.S("MSG"), " ");
    // Numbers in text order; the disabled product is listed too.
    EXPECT_EQ(column(list, "a2"), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(column(list, "a3"), (std::vector<std::string>{"板蓝根", "阿莫西林"}));
    EXPECT_EQ(column(list, "zt"), (std::vector<std::string>{"False", "True"}));
    EXPECT_EQ(column(list, "lbmc"), (std::vector<std::string>{"", "非处方药"}));
    EXPECT_EQ(column(list, "dwmc"), (std::vector<std::string>{"", "盒"}));
    EXPECT_EQ(column(list, "a5"), (std::vector<std::string>{"", "0.25g"}));
    EXPECT_EQ(column(list, "a6"), (std::vector<std::string>{"BLG", "AMXL"}));
    EXPECT_EQ(column(list, "a13"), (std::vector<std::string>{"", "12.5"}));
}

TEST_F(ProductsTest, SingleProductIsAnsweredAsTheList) {
    const auto spdm = add("1", "阿莫西林", R"("dwdm":")" + std::string(kBox) + "\"");
    add("2", "板蓝根");
    auto one = call("GetSingle", R"({"spdm":")" + spdm + "\"}");
    ASSERT_EQ(one.I("ReturnCode"), 0);
    EXPECT_EQ(one.S("MSG"), " ");
    EXPECT_EQ(column(one, "a3"), (std::vector<std::string>{"阿莫西林"}));
    EXPECT_EQ(column(one, "dwmc"), (std::vector<std::string>{"盒"}));

    for (const std::string request : {R"({"spdm":"NO-SUCH"})", R"({})"}) {
        auto none = call("GetSingle", request);
        EXPECT_EQ(none.I("ReturnCode"), 0) << request;
        EXPECT_EQ(none.S("MSG"), "没有信息返回") << request;
        EXPECT_EQ(none.S("Records"), "{}") << request;
    }
    auto bad = call("GetSingle", "{");
    EXPECT_EQ(bad.I("ReturnCode"), 2);
    EXPECT_EQ(bad.S("Records"), "{}");
}

TEST_F(ProductsTest, CheckBHTellsWhetherANumberIsFree) {
    add("0007", "阿莫西林");
    struct Case {
        std::string number;
        bool free;
    };
    for (const auto& c : std::vector<Case>{{"0007", false}, {"7", true}, {"0008", true}}) {
        auto reply = call("CheckBH", R"({"BH":")" + c.number + "\"}");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << c.number;
        EXPECT_EQ(reply.S("BH"), c.number);
        ASSERT_TRUE(reply.find("IsValid")) << c.number;
        EXPECT_EQ(reply.find("IsValid")->type(), Json::Type::Boolean) << c.number;
        EXPECT_EQ(reply.B("IsValid"), c.free) << c.number;
    }
    EXPECT_EQ(call("CheckBH", "{").I("ReturnCode"), 2);
}

TEST_F(ProductsTest, AnswersOfAnUnknownProductAndOfABadDelete) {
    auto edit = call("Edit", R"({"spdm":"NO-SUCH","a3":"甲"})");
    EXPECT_EQ(edit.I("ReturnCode"), 1);
    EXPECT_EQ(edit.S("MSG"), "指定商品不存在");

    const auto spdm = add("1", "阿莫西林");
    auto edited = call("Edit", R"({"spdm":")" + spdm + R"(","a3":"乙"})");
    EXPECT_EQ(edited.I("ReturnCode"), 0);
    EXPECT_FALSE(edited.has("id"));

    auto bad = call("Delete", "{");
    EXPECT_EQ(bad.I("ReturnCode"), 2);
    EXPECT_EQ(bad.S("MSG"), "传入数据格式错误");
}

// Every table that names a product by spdm: lines, openings, rules.
TEST_F(ProductsTest, DeleteIsRefusedWhileAnyTableNamesTheProduct) {
    for (const std::string table :
         {"t01a18", "t01a19", "t01a20", "t02a01", "t02a02", "t03a01", "t03a02", "t03a07", "t03a08", "t03a10",
          "t03a11", "t03a13", "t04a02", "t04a12", "t05a03", "t05a07", "t05a10", "t05a13", "t05a19", "t05a22"}) {
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, spdm TEXT)"));
        const auto spdm = add("1", "阿莫西林");
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO " + table + " (spdm) VALUES (?)", SqlParams{spdm}));
        auto refused = call("Delete", R"({"spdm":")" + spdm + "\"}");
        EXPECT_EQ(refused.I("ReturnCode"), 4) << table;
        EXPECT_EQ(refused.S("MSG"), "该记录已经被引用!") << table;
        EXPECT_EQ(count("SELECT COUNT(*) FROM t01a03 WHERE spdm = ?", {spdm}), 1) << table;

        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("DELETE FROM " + table));
        EXPECT_EQ(call("Delete", R"({"spdm":")" + spdm + "\"}").I("ReturnCode"), 0) << table;
        EXPECT_EQ(count("SELECT COUNT(*) FROM t01a03 WHERE spdm = ?", {spdm}), 0) << table;
    }
}

}  // namespace
