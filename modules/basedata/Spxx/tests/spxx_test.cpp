// What the products module does beyond the flat-list steps: its list with
// category and unit names, the single product, the number check, its
// answers and the tables that keep a product from being deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/kit/kit.h"
#include "base/module/authority.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/jsonhelper.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

constexpr char kBox[] = "6AC69ED0-D3AA-4066-8AA9-C1ACBEF2E697";  // the delivered unit 盒

class ProductsTest : public testkit::ModuleTest {
protected:
    ProductsTest() : ModuleTest("TSpxx", {"Plug_Spxx"}) {}

    std::string add(const std::string& number, const std::string& name, const std::string& extra = "") {
        return addRow(R"({"a2":")" + number + R"(","a3":")" + name + "\"" + (extra.empty() ? "" : "," + extra) + "}",
                      "spdm");
    }
};

TEST_F(ProductsTest, ListShowsEveryProductWithCategoryAndUnitByNumber) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    ASSERT_TRUE(insert("t01a21", {{"lxdm", "LX-OTC"}, {"a2", "1"}, {"a3", enc("非处方药")}, {"a5", 1}, {"a6", 1}}));
    add("9", "阿莫西林", R"("lxdm":"LX-OTC","dwdm":")" + std::string(kBox) + R"(","a5":"0.25g","a13":"12.5")");
    const auto off = add("10", "板蓝根");
    ASSERT_EQ(call("ChangeStat", R"({"spdm":")" + off + R"(","zt":false})").I("ReturnCode"), 0);

    const auto listed = list("{}");
    EXPECT_EQ(listed.S("MSG"), " ");
    // Numbers in text order; the disabled product is listed too.
    EXPECT_EQ(column(listed, "a2"), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(column(listed, "a3"), (std::vector<std::string>{"板蓝根", "阿莫西林"}));
    EXPECT_EQ(column(listed, "zt"), (std::vector<std::string>{"False", "True"}));
    EXPECT_EQ(column(listed, "lbmc"), (std::vector<std::string>{"", "非处方药"}));
    EXPECT_EQ(column(listed, "dwmc"), (std::vector<std::string>{"", "盒"}));
    EXPECT_EQ(column(listed, "a5"), (std::vector<std::string>{"", "0.25g"}));
    EXPECT_EQ(column(listed, "a6"), (std::vector<std::string>{"BLG", "AMXL"}));
    EXPECT_EQ(column(listed, "a13"), (std::vector<std::string>{"", "12.5"}));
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
        ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, spdm TEXT)"));
        expectDeleteRefusedWhileNamed("t01a03", "spdm", add("1", "阿莫西林"), {table, "spdm"});
    }
}

// The product list is written as its rows are read, a set of rows at a
// time. Its text is, byte for byte, what the rows read whole and written
// as reply values give: a list longer than several sets, names with every
// kind of character a reply escapes, empty and missing values, Yes/No and
// dates, for the administrator and for an operator from whom fields are
// withheld.
class ProductListTextTest : public testkit::ModuleTest {
protected:
    ProductListTextTest() : ModuleTest("TSpxx", {"Plug_Spxx", "Plug_Czywh"}) {}

    // The reply the rows read whole give, without the fields the logged-in
    // operator may not see.
    static std::string WrittenWhole() {
        DataSet rows, plain;
        EXPECT_GT(ORVO_BaseDB->ExeSQL(rows, "SELECT a.*, b.a3 AS lbmc, c.a2 AS dwmc FROM t01a03 a "
                                            "LEFT JOIN t01a21 b ON a.lxdm = b.lxdm "
                                            "LEFT JOIN t01a04 c ON a.dwdm = c.dwdm ORDER BY a.a2, a.id"),
                  0);
        EXPECT_TRUE(TORVO_Encoder::DecryptDataSet(std::move(rows), SpArray, plain));
        std::vector<std::string> hidden;
        if (USER_PERMISSIONS) USER_PERMISSIONS->GetFieldListByAuthority("TSpxx", 0, hidden);
        Json reply = Reply(0, " ");
        reply["Records"] = EncodeDataSetToJson(plain, hidden);
        return reply.dump();
    }
};

TEST_F(ProductListTextTest, IsTheTextOfTheRowsReadWhole) {
    ASSERT_TRUE(insert("t01a21", {{"lxdm", "LX-OTC"}, {"a2", "1"}, {"a3", enc("非处方药 \"OTC\"")}, {"a5", 1}}));
    const std::vector<std::string> names = {"阿莫西林胶囊", "say \"hi\" \\ a/b", "tab\there\nline\x01", "😀 微笑",
                                            "板蓝根颗粒（无糖型）"};
    ASSERT_TRUE(ORVO_BaseDB->BeginTrans());
    for (int i = 0; i < 2500; ++i) {
        const std::string name = names[static_cast<std::size_t>(i) % names.size()] + std::to_string(i);
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-" + std::to_string(i)},
                                      {"a2", std::to_string(i)},
                                      {"a3", enc(name)},
                                      {"a4", i % 3 ? SqlValue{enc("简" + std::to_string(i % 7))} : SqlValue{}},
                                      {"a8", i % 4 ? SqlValue{enc("0.25g×24粒")} : SqlValue{std::string()}},
                                      {"a13", i % 5 ? SqlValue{"12.5"} : SqlValue{}},
                                      {"a18", i % 6 ? SqlValue{"2024-03-05 08:30:00"} : SqlValue{"2024-03-05"}},
                                      {"zt", std::int64_t{i % 2}},
                                      {"lxdm", i % 2 ? SqlValue{"LX-OTC"} : SqlValue{}},
                                      {"dwdm", i % 3 ? SqlValue{std::string(kBox)} : SqlValue{"NO-UNIT"}}}));
    }
    ASSERT_TRUE(ORVO_BaseDB->CommitTrans());
    EXPECT_EQ(callText("GetList", "{}"), WrittenWhole());

    // An operator from whom the name, the category and the code are
    // withheld.
    const Json added = call("TCzywh", "Add", R"({"a2":"王五","a3":"wangwu","a4":"pw-5","zt":1})");
    ASSERT_EQ(added.I("ReturnCode"), 0) << added.dump();
    ASSERT_TRUE(exec("DELETE FROM t01a13 WHERE czydm = ? AND a4 = 'TSpxx'", {added.S("czydm")}));
    ASSERT_TRUE(exec("INSERT INTO t01a13 (czydm, a2, a3, a4) VALUES (?, 1, ?, 'TSpxx')",
                     {added.S("czydm"), std::string(R"({"a3":0,"lbmc":0,"SPDM":0})")}));
    ASSERT_TRUE(logIn("wangwu", "pw-5"));
    const std::string asOperator = callText("GetList", "{}");
    EXPECT_EQ(asOperator, WrittenWhole());
    EXPECT_EQ(asOperator.find("\"a3\":"), std::string::npos);
    EXPECT_EQ(asOperator.find("\"spdm\":"), std::string::npos);
}

}  // namespace
