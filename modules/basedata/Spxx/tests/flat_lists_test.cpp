// The steps the five flat base-data packages share (products, employees,
// suppliers, warehouses and invoicing units), run against each of them
// through the dispatch on a fresh book. What one package does differently
// is tested in that package's own suite.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

using namespace orvo;
using testkit::kAdminCode;

namespace {

// One row of this table describes one package, and every test below runs once for each row. The
// tests build their requests and SQL from these names, so a wrong column name shows up as a
// failing check or query. The texts edited and described are tested by their first character, so a
// package without such a column gives "" and not a null pointer.
struct FlatModule {
    const char* name;       // test name
    const char* package;
    const char* model;
    const char* table;
    const char* code;       // the GUID key
    const char* initials;   // pinyin initials of a3
    const char* created;    // creation time
    const char* cleared;    // Yes/No column Add clears
    const char* edited;     // time of the last Edit; "" when not recorded
    const char* described;  // an encrypted descriptive column; "" when none
    // Points to the member of BaseInfoGet that a successful Add, Edit, Delete or ChangeStat of
    // this package must set.
    std::atomic<bool> TBaseInfoGet::*flag;
    // Number of colModel entries GetTableConfig answers; it changes along with the package's grid.
    std::size_t gridColumns;
};

// The values are matched to the fields by position, so a new field needs a value at the same place
// in every row.
const FlatModule kModules[] = {
    {"Products", "Plug_Spxx", "TSpxx", "t01a03", "spdm", "a6", "a18", "a22", "", "a8", &TBaseInfoGet::bSpChange, 20},
    {"Employees", "Plug_Zyxx", "Tzyxx", "t01a06", "zydm", "a5", "a18", "a21", "", "a8", &TBaseInfoGet::bZyChange, 17},
    {"Suppliers", "Plug_Gysxx", "Tgysxx", "t01a01", "gysdm", "a5", "a18", "a21", "a20", "a6",
     &TBaseInfoGet::bGysChange, 17},
    {"Warehouses", "Plug_Ckxx", "TCkxx", "t01a09", "ckdm", "a4", "a7", "a10", "a9", "", &TBaseInfoGet::bCkChange, 6},
    {"InvoicingUnits", "Plug_Kpdwxx", "Tkpdwxx", "t01a07", "kpdwdm", "a4", "a20", "a23", "a22", "a6",
     &TBaseInfoGet::bKpdwChange, 19},
};

// GoogleTest finds this by argument lookup, so it stays in the namespace of FlatModule; failures
// then show the model name instead of raw bytes.
void PrintTo(const FlatModule& m, std::ostream* os) { *os << m.model; }

class FlatListTest : public testkit::ModuleTest, public ::testing::WithParamInterface<FlatModule> {
protected:
    // Uses GetParam() rather than m, because the base class is constructed before the member m is
    // initialised.
    FlatListTest() : ModuleTest(GetParam().model, {GetParam().package}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // The tests reach the change flags through BaseInfoGet.get() without a null check, so it
        // is set up before any test body runs.
        EnsureBaseInfoGet();
    }

    // Adds a row and answers its code.
    std::string add(const std::string& number, const std::string& name, const std::string& extra = "") {
        return addRow(R"({"a2":")" + number + R"(","a3":")" + name + "\"" + (extra.empty() ? "" : "," + extra) + "}",
                      m.code);
    }
    // Gives a bare member such as "spdm":"X"; the caller adds the braces and commas.
    std::string key(const std::string& code) { return "\"" + std::string(m.code) + "\":\"" + code + "\""; }

    DataSet stored(const std::string& code) {
        // Table and column names cannot be bound as parameters, so they are joined in from the
        // table above; only the code is bound.
        return rows("SELECT * FROM " + std::string(m.table) + " WHERE " + m.code + " = ?", {code});
    }
    std::int64_t rowCount() { return count(m.table); }
    std::int64_t sortIndex(const std::string& code) {
        auto ds = rows("SELECT sortindex FROM t01a22 WHERE tname = ? AND dm = ?", {std::string(m.table), code});
        // Positions start at 0, so -1 stands for a code without a row in the sort index.
        return ds.isEmpty() ? -1 : ds.field(0).asInteger();
    }
    static std::string plain(DataSet& ds, const char* column) { return dec(ds.field(column).asString()); }
    std::size_t listed(const std::string& request) { return records(call("GetComboBoxData", request)).size(); }

    const FlatModule& m = GetParam();
};

TEST_P(FlatListTest, AddStoresTheRowAsTheModuleKeepsIt) {
    ASSERT_FALSE(BaseInfoGet.get()->*m.flag);
    // Besides ordinary columns, the request tries to set the ones the module keeps: the operator,
    // the state, the code, the initials, the cleared flag and the creation time. The checks
    // further down show that none of these values gets through. The closing brace is added at the
    // call, after the optional descriptive column.
    std::string request = R"({"a1":"X1","a2":"7","a3":"北京医药","cjrdm":"SOMEONE","zt":"false",)" + key("MINE") +
                          ",\"" + m.initials + R"(":"XX",")" + m.cleared + R"(":true,")" + m.created +
                          R"(":"2000-01-01")";
    if (*m.described) request += ",\"" + std::string(m.described) + R"(":"长安街1号")";
    auto reply = call("Add", request + "}");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    const std::string code = reply.S(m.code);
    // A GUID in text form: 32 hex digits and 4 hyphens, so the "MINE" of the request was not
    // taken.
    ASSERT_EQ(code.size(), 36u);
    EXPECT_TRUE(BaseInfoGet.get()->*m.flag);

    auto row = stored(code);
    ASSERT_EQ(row.recordCount(), 1u);
    EXPECT_EQ(reply.S("id"), row.field("id").asString());
    // The column holds the encrypted text; only decrypting it gives the name back.
    EXPECT_NE(row.field("a3").asString(), "北京医药");
    EXPECT_EQ(plain(row, "a3"), "北京医药");
    EXPECT_EQ(plain(row, m.initials), "BJYY");
    if (*m.described) {
        EXPECT_EQ(plain(row, m.described), "长安街1号");
    }
    EXPECT_EQ(row.field("a1").asString(), "X1");
    EXPECT_EQ(row.field("a2").asString(), "7");
    // What the module sets itself does not come from the request.
    EXPECT_EQ(row.field("cjrdm").asString(), kAdminCode);
    // The request said "false", yet a new row starts enabled.
    EXPECT_TRUE(row.field("zt").asBoolean());
    EXPECT_FALSE(row.field(m.cleared).asBoolean());
    EXPECT_NE(row.field(m.created).asString().substr(0, 4), "2000");
    EXPECT_FALSE(row.field(m.created).asString().empty());
    EXPECT_TRUE(row.field("xgrdm").asString().empty());
    EXPECT_EQ(count(m.table, std::string(m.code) + " = 'MINE'"), 0);
    EXPECT_EQ(sortIndex(code), 0);
}

TEST_P(FlatListTest, EditRederivesInitialsAndRebuildsTheSortIndex) {
    const auto first = add("1", "阿里药房");
    const auto second = add("2", "张家药业");
    // The index follows the pinyin of the name: 阿 (a) gets 0 and 张 (zhang) gets 1.
    ASSERT_EQ(sortIndex(first), 0);
    ASSERT_EQ(sortIndex(second), 1);
    // Add has already set the flag, so it is lowered here to prove that the Edit raises it by
    // itself.
    BaseInfoGet.get()->*m.flag = false;

    auto reply = call("Edit", "{" + key(first) + R"(,"a3":"赵氏药店","a1":"Y","cjrdm":"X","xgrdm":"X","id":99})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_TRUE(BaseInfoGet.get()->*m.flag);
    auto row = stored(first);
    ASSERT_EQ(row.recordCount(), 1u);
    EXPECT_EQ(plain(row, "a3"), "赵氏药店");
    EXPECT_EQ(plain(row, m.initials), "ZSYD");
    EXPECT_EQ(row.field("a1").asString(), "Y");
    EXPECT_EQ(row.field("a2").asString(), "1");
    // The id in the request is ignored, so an Edit cannot renumber the row.
    EXPECT_NE(row.field("id").asInteger(), 99);
    EXPECT_EQ(row.field("cjrdm").asString(), kAdminCode);
    // Products records no modifier, so its xgrdm must stay empty even after an Edit.
    if (*m.edited) {
        EXPECT_EQ(row.field("xgrdm").asString(), kAdminCode);
        EXPECT_FALSE(row.field(m.edited).asString().empty());
    } else {
        EXPECT_TRUE(row.field("xgrdm").asString().empty());
    }
    // 赵 (zhao) sorts after 张 (zhang), so renaming the first row swaps the two positions, including
    // that of the row that was not edited.
    EXPECT_EQ(sortIndex(second), 0);
    EXPECT_EQ(sortIndex(first), 1);

    // Without a name the initials stay.
    ASSERT_EQ(call("Edit", "{" + key(first) + R"(,"a1":"Z"})").I("ReturnCode"), 0);
    row = stored(first);
    EXPECT_EQ(plain(row, m.initials), "ZSYD");
    EXPECT_EQ(row.field("a1").asString(), "Z");
}

TEST_P(FlatListTest, BadInputIsAnsweredAndNothingIsStored) {
    const auto code = add("1", "华东医药");
    // The bad members travel with valid ones, such as the new name 改名, so a save that stored the
    // good part before failing would be caught. Text that does not parse answers 2 for every
    // action listed; a bad column or flag answers 2 from Add but 1 from Edit and ChangeStat.
    for (const auto& c : std::vector<testkit::Answer>{
             {"text that is no JSON", "Add", "{not json", 2, "传入数据格式错误"},
             {"a member that names no column", "Add", R"({"a2":"2","a3":"甲","nosuch":"1"})", 2, "添加失败！"},
             {"a flag that is no Yes/No", "Add", R"({"a2":"2","a3":"甲","zt":"perhaps"})", 2, "添加失败！"},
             {"edit of text that is no JSON", "Edit", "[1,", 2, "传入数据格式错误"},
             {"an edit naming no column", "Edit", "{" + key(code) + R"(,"a3":"改名","nosuch":"1"})", 1, "修改失败！"},
             {"an edit with a flag that is no Yes/No", "Edit", "{" + key(code) + R"(,"a3":"改名","zt":"x"})", 1,
              "修改失败！"},
             {"a state that is no Yes/No", "ChangeStat", "{" + key(code) + R"(,"zt":"perhaps"})", 1, "修改失败！"},
             {"state change of text that is no JSON", "ChangeStat", "{", 2, "传入数据格式错误"},
             {"delete of an unknown code", "Delete", R"({"a3":"x"})", 1, "删除失败！"},
             {"list of text that is no JSON", "GetList", "{", 2, "传入数据格式错误"},
             {"selection list of text that is no JSON", "GetComboBoxData", "{", 2, "传入数据格式错误"},
         }) {
        expectAnswer(c);
        EXPECT_EQ(rowCount(), 1) << c.what;
        // A refused Add must not leave an entry in the sort index either; the one entry belongs to
        // the row added first.
        EXPECT_EQ(count("t01a22", "tname = ?", {std::string(m.table)}), 1) << c.what;
        auto row = stored(code);
        EXPECT_EQ(plain(row, "a3"), "华东医药") << c.what;
        EXPECT_TRUE(row.field("zt").asBoolean()) << c.what;
    }
    // Even a refused list carries Records as an empty object.
    EXPECT_EQ(call("GetList", "{").S("Records"), "{}");
}

TEST_P(FlatListTest, DeleteRemovesAFreeRow) {
    const auto code = add("1", "华东医药");
    const auto kept = add("2", "西南医药");
    BaseInfoGet.get()->*m.flag = false;
    auto reply = call("Delete", "{" + key(code) + "}");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "删除成功！");
    EXPECT_TRUE(BaseInfoGet.get()->*m.flag);
    EXPECT_EQ(stored(code).recordCount(), 0u);
    // The second row shows that the delete is limited to the code given.
    EXPECT_EQ(stored(kept).recordCount(), 1u);
    // A code that names nothing deletes nothing.
    EXPECT_EQ(call("Delete", "{" + key(code) + "}").S("MSG"), "删除失败！");
    EXPECT_EQ(rowCount(), 1);
}

TEST_P(FlatListTest, ChangeStatAndTheSelectionLists) {
    auto none = call("GetComboBoxData", R"({"comtype":"1"})");
    EXPECT_EQ(none.I("ReturnCode"), 0);
    EXPECT_EQ(none.S("MSG"), "没有信息返回");

    const auto off = add("1", "华东医药");
    add("2", "西南医药");
    BaseInfoGet.get()->*m.flag = false;
    // The state is sent as the text "false" here and as the number 1 further down; both are taken
    // as Yes/No.
    auto reply = call("ChangeStat", "{" + key(off) + R"(,"zt":"false"})");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    EXPECT_TRUE(BaseInfoGet.get()->*m.flag);
    EXPECT_FALSE(stored(off).field("zt").asBoolean());

    struct Case {
        std::string request;
        std::size_t rows;
    };
    // With one of two rows disabled, 1 means enabled rows only and 2 means all rows. Only comtype
    // 4, as text or number, lists the disabled row; an empty request, an empty comtype or a
    // missing one gives the enabled rows.
    for (const auto& c : std::vector<Case>{{"", 1},
                                           {R"({"comtype":"1"})", 1},
                                           {R"({"comtype":""})", 1},
                                           {R"({"other":"x"})", 1},
                                           {R"({"comtype":"4"})", 2},
                                           {R"({"comtype":4})", 2}})
        EXPECT_EQ(listed(c.request), c.rows) << c.request;
    // Comtype 3 gets an empty answer, not an empty list.
    EXPECT_EQ(callText("GetComboBoxData", R"({"comtype":"3"})"), "");

    ASSERT_EQ(call("ChangeStat", "{" + key(off) + R"(,"zt":1})").I("ReturnCode"), 0);
    // Enabled again, the row is back in the default list.
    EXPECT_EQ(listed(""), 2u);
    // A code that names no row changes nothing.
    EXPECT_EQ(callText("ChangeStat", R"({"zt":"false"})"), "");
    EXPECT_EQ(callText("ChangeStat", "{" + key("NO-SUCH") + R"(,"zt":"false"})"), "");
}

TEST_P(FlatListTest, MakeBHGivesTheNumberAfterTheNumericMaximum) {
    auto first = call("MakeBH", "");
    EXPECT_EQ(first.I("ReturnCode"), 0);
    EXPECT_EQ(first.S("MSG"), "");
    EXPECT_EQ(first.S("BH"), "1");
    add("7", "甲");
    add("12", "乙");
    add("X9", "丙");
    // 12 is the numeric maximum, so the answer is 13. Compared as text, "7" would beat "12"; "X9"
    // is no number and does not count.
    EXPECT_EQ(call("MakeBH", "{}").S("BH"), "13");
}

TEST_P(FlatListTest, GridConfigurationAndActionsNotServed) {
    // The raw string is two quote characters, which is an empty JSON text rather than an empty
    // request.
    auto config = call("GetTableConfig", R"("")");
    ASSERT_TRUE(config.find("colModel") && config.find("colModel")->isArray());
    EXPECT_EQ(config.find("colModel")->size(), m.gridColumns);
    for (const char* action : {"GetTreeList", "DoOthers", "GetComboTreeData"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

// The name field becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(FlatLists, FlatListTest, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<FlatModule>& info) { return info.param.name; });

}  // namespace
