// The categories module driven through the dispatch on a fresh book: the
// categories of one kind, their numbers, the fixed categories delivered
// with a book and the products and customers filed under a category.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/basedata/Flsz/flsz_numbers.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Calls go to TFlsz unless they name another module. The tests count on t01a21 being empty at the
// start: one add has to give a count of 1.
class CategoriesTest : public testkit::ModuleTest {
protected:
    CategoriesTest() : ModuleTest("TFlsz", {"Plug_Flsz"}) {}

    // Adds a category of a kind and answers its lxdm.
    std::string add(int kind, const std::string& number, const std::string& name, const std::string& extra = "") {
        // The kind goes in as a number, the other values as quoted text that is not escaped.
        // add(1, "001", "甲") sends {"a5":1,"a2":"001","a3":"甲"}.
        return addRow(R"({"a5":)" + std::to_string(kind) + R"(,"a2":")" + number + R"(","a3":")" + name + "\"" +
                          (extra.empty() ? "" : "," + extra) + "}",
                      "lxdm");
    }
    // A category delivered with the book.
    std::string fixed(int kind, const std::string& name) {
        // Written straight into the table, because Add marks every category changeable. The code
        // is made from the name, so a name can serve only once per test.
        const std::string lxdm = "FIXED-" + name;
        EXPECT_TRUE(insert("t01a21", {{"lxdm", lxdm}, {"a2", "1"}, {"a3", enc(name)}, {"a4", 0}, {"a5", kind}, {"a6", 0}}));
        return lxdm;
    }
    // The row as it lies in the table: a3 is still encrypted and needs dec() before it is
    // compared.
    DataSet stored(const std::string& lxdm) { return rows("SELECT * FROM t01a21 WHERE lxdm = ?", {lxdm}); }
};

TEST_F(CategoriesTest, AddStoresAChangeableVisibleCategory) {
    // Tries to set what the module decides. Add skips id and lxdm while copying, then sets lxdm to
    // a new GUID, a4 to 0 and a6 to 1 over whatever came in.
    auto reply = call("Add", R"({"a5":1,"a2":"001","a3":"处方药","a4":true,"a6":false,"lxdm":"MINE","id":7})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    // The length of a GUID with hyphens, 32 digits and 4 hyphens; the "MINE" of the request would
    // have 4 characters.
    ASSERT_EQ(reply.S("lxdm").size(), 36u);
    auto row = stored(reply.S("lxdm"));
    ASSERT_EQ(row.recordCount(), 1u);
    EXPECT_EQ(reply.S("id"), row.field("id").asString());
    // Checked from both sides: the raw column must differ from the name, and decrypting it must
    // give the name back.
    EXPECT_NE(row.field("a3").asString(), "处方药");
    EXPECT_EQ(dec(row.field("a3").asString()), "处方药");
    EXPECT_EQ(row.field("a2").asString(), "001");
    EXPECT_EQ(row.field("a5").asInteger(), 1);
    EXPECT_FALSE(row.field("a4").asBoolean());
    EXPECT_TRUE(row.field("a6").asBoolean());
}

TEST_F(CategoriesTest, BadInputIsAnsweredAndNothingIsStored) {
    const auto lxdm = add(1, "001", "处方药");
    // The codes follow each action's frame. A missing required member or kind is bad input, 2. A
    // member that names no column is a failed save, which is 2 for Add but 1 for Edit. An edit
    // under kind 2 finds no row, because Edit looks for lxdm and a5 together.
    for (const auto& c : std::vector<testkit::Answer>{
             {"text that is no JSON", "Add", "{", 2, "传入数据格式错误"},
             {"an add without a kind", "Add", R"({"a3":"甲"})", 2, "传入数据格式错误"},
             {"an add without a name", "Add", R"({"a5":1,"a3":""})", 2, "传入数据格式错误"},
             {"a kind that is no number", "Add", R"({"a5":"药品","a3":"甲"})", 2, "传入数据格式错误"},
             {"a member that names no column", "Add", R"({"a5":1,"a3":"甲","nosuch":1})", 2, "添加失败！"},
             {"an edit without a kind", "Edit", R"({"lxdm":")" + lxdm + R"(","a3":"甲"})", 2, "传入数据格式错误"},
             {"an edit without a code", "Edit", R"({"a5":1,"a3":"甲"})", 2, "传入数据格式错误"},
             {"an edit of another kind", "Edit", R"({"lxdm":")" + lxdm + R"(","a5":2,"a3":"甲"})", 1,
              "指定的类别不存在！"},
             {"an edit naming no column", "Edit", R"({"lxdm":")" + lxdm + R"(","a5":1,"a3":"甲","x":1})", 1,
              "修改失败！"},
             {"a delete without a code", "Delete", "{}", 2, "传入数据格式错误"},
             {"a delete of an unknown code", "Delete", R"({"lxdm":"NO-SUCH"})", 1, "指定的类别不存在！"},
             {"a list without a kind", "GetList", "{}", 2, "传入数据格式错误"},
             {"a single row without a code", "GetSingle", "{}", 2, "传入数据格式错误"},
             {"a single row of an unknown code", "GetSingle", R"({"lxdm":"NO-SUCH"})", 1, "指定的记录不存在！"},
             {"a number without a kind", "MakeBH", "{}", 2, "传入数据格式错误"},
         }) {
        expectAnswer(c);
        // Checked after every case, so that c.what names the one that added, removed or renamed
        // something.
        EXPECT_EQ(count("t01a21"), 1) << c.what;
        EXPECT_EQ(dec(stored(lxdm).field("a3").asString()), "处方药") << c.what;
    }
    // A list that fails still carries Records, as an empty object.
    EXPECT_EQ(call("GetList", "{}").S("Records"), "{}");
}

TEST_F(CategoriesTest, EditChangesAChangeableCategoryOnly) {
    const auto lxdm = add(1, "001", "处方药");
    // The kind is sent as text here and as a number elsewhere; ParseKind reads both through their
    // text, so "1" and 1 mean the same kind.
    auto reply = call("Edit", R"({"lxdm":")" + lxdm + R"(","a5":"1","a2":"005","a3":"非处方药","a6":false})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    auto row = stored(lxdm);
    EXPECT_EQ(dec(row.field("a3").asString()), "非处方药");
    EXPECT_EQ(row.field("a2").asString(), "005");
    // The page cannot make a category fixed.
    EXPECT_TRUE(row.field("a6").asBoolean());

    const auto delivered = fixed(1, "中成药");
    // The request sends a6 true along with the new name. Edit judges by the stored a6 and refuses
    // before it writes, so a category cannot be freed and changed in one call.
    auto refused = call("Edit", R"({"lxdm":")" + delivered + R"(","a5":1,"a3":"改名","a6":true})");
    EXPECT_EQ(refused.I("ReturnCode"), 1);
    EXPECT_EQ(refused.S("MSG"), "该类别不允许修改！");
    row = stored(delivered);
    EXPECT_EQ(dec(row.field("a3").asString()), "中成药");
    EXPECT_FALSE(row.field("a6").asBoolean());
}

TEST_F(CategoriesTest, ListShowsTheVisibleCategoriesOfOneKind) {
    // A kind without categories is no error: code 0, a text saying so, and an empty object for
    // Records.
    auto empty = call("GetList", R"({"a5":1})");
    EXPECT_EQ(empty.I("ReturnCode"), 0);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    add(1, "001", "处方药");
    const auto hidden = add(1, "002", "保健品");
    add(1, "003", "中成药");
    add(2, "001", "零售");
    // Hidden by an edit because Add clears a4. The request leaves out name and number, and the
    // name must still be there when GetSingle reads it below.
    ASSERT_EQ(call("Edit", R"({"lxdm":")" + hidden + R"(","a5":1,"a4":true})").I("ReturnCode"), 0);

    const auto listed = list(R"({"a5":"1","page":3})");
    EXPECT_EQ(listed.S("MSG"), "取得成功！");
    EXPECT_EQ(listed.I("page"), 3);
    // Kind 1 has three categories, one of them hidden, which leaves 2; the one of kind 2 is not
    // counted. Rows come in the order of their id, so as they were added.
    EXPECT_EQ(listed.I("Total"), 2);
    EXPECT_EQ(column(listed, "a3"), (std::vector<std::string>{"处方药", "中成药"}));
    // The query adds cz itself, as one full-width space; it is no column of the table.
    EXPECT_EQ(records(listed).at(0).S("cz"), "\u3000");

    auto other = call("GetList", R"({"a5":2})");
    EXPECT_EQ(column(other, "a3"), (std::vector<std::string>{"零售"}));
    // Without a page in the request the echo is 0.
    EXPECT_EQ(other.I("page"), 0);

    // GetSingle does not filter on a4, so a hidden category can still be opened by its code.
    auto one = call("GetSingle", R"({"lxdm":")" + hidden + "\"}");
    ASSERT_EQ(one.I("ReturnCode"), 0);
    EXPECT_EQ(one.S("MSG"), "取得成功！");
    EXPECT_EQ(column(one, "a3"), (std::vector<std::string>{"保健品"}));
}

TEST_F(CategoriesTest, MakeBHCountsOnWithinTheKind) {
    auto first = call("MakeBH", R"({"a5":1})");
    EXPECT_EQ(first.I("ReturnCode"), 0);
    EXPECT_EQ(first.S("MSG"), "");
    EXPECT_EQ(first.S("a2"), "1");
    EXPECT_FALSE(first.has("BH"));
    // Added out of order and with one that is no number. Compared as numbers the largest is 10, so
    // 11 follows; in text order "9" would come after "10". "X" is passed over.
    for (const char* number : {"2", "10", "9", "X"}) add(1, number, "甲");
    add(2, "50", "乙");
    EXPECT_EQ(call("MakeBH", R"({"a5":1})").S("a2"), "11");
    // The 50 counts only within kind 2, and a kind without categories starts again at 1.
    EXPECT_EQ(call("MakeBH", R"({"a5":"2"})").S("a2"), "51");
    EXPECT_EQ(call("MakeBH", R"({"a5":3})").S("a2"), "1");
}

// The data class's three-digit numbering (MkBH) and free-number check
// (ChBH), which no page action calls.
TEST_F(CategoriesTest, ThreeDigitNumbersCountOnWithinTheKind) {
    // Called directly on the open book, since the dispatch offers no way to these routines.
    auto& db = *ORVO_BaseDB;
    EXPECT_EQ(flsz::NextThreeDigitNumber(db, ""), "001");
    EXPECT_EQ(flsz::NextThreeDigitNumber(db, "7"), "001") << "a kind without categories";
    add(7, "001", "甲");
    add(7, "009", "乙");
    add(7, "005", "丙");
    add(8, "050", "丁");
    // "009" is the largest although "005" was added after it, and the leading zero is kept when
    // counting up.
    EXPECT_EQ(flsz::NextThreeDigitNumber(db, "7"), "010");
    // Blanks around the kind are trimmed before it is read as a number: 8 has "050", so "051"
    // follows.
    EXPECT_EQ(flsz::NextThreeDigitNumber(db, " 8 "), "051");
    add(7, "999", "戊");
    // Counting past "999" makes the number one digit longer.
    EXPECT_EQ(flsz::NextThreeDigitNumber(db, "7"), "1000");
    // A kind must be a whole number as a whole; this text only begins with one, so it throws
    // before the table is read.
    EXPECT_THROW(flsz::NextThreeDigitNumber(db, "7' OR '1'='1"), std::invalid_argument);

    struct Case {
        const char* number;
        const char* kind;
        bool free;
    };
    // "050" is taken in kind 8 only and so is free in kind 7. An empty text or a kind that is no
    // number answers false, not an error. The number is bound as a value, so the one with quotes
    // is compared as plain text and matches no row.
    for (const Case& c : {Case{"001", "7", false}, Case{"002", "7", true}, Case{"050", "7", true},
                          Case{"050", "8", false}, Case{"", "7", false}, Case{"002", "", false},
                          Case{"001", "x", false}, Case{"001' OR '1'='1", "7", true}}) {
        SCOPED_TRACE(std::string(c.number) + " / " + c.kind);
        EXPECT_EQ(flsz::NumberIsFree(db, c.number, c.kind), c.free);
    }
}

TEST_F(CategoriesTest, DeleteIsRefusedForCategoriesInUseOrFixed) {
    const auto free = add(1, "001", "处方药");
    const auto delivered = fixed(1, "中成药");

    struct Filed {
        std::string table, key, category;
    };
    // The third entry is both fixed and in use. Delete looks for references before it reads a6, so
    // the answer is 4 and not the refusal for fixed categories.
    for (const auto& f : std::vector<Filed>{{"t01a03", "spdm", free},
                                            {"t01a02", "khdm", free},
                                            {"t01a03", "spdm", delivered}}) {
        SCOPED_TRACE(f.table);
        ASSERT_TRUE(insert(f.table, {{f.key, "FILED"}, {"lxdm", f.category}}));
        expectAnswer({"filed", "Delete", R"({"lxdm":")" + f.category + "\"}", 4, "该记录已经被引用!"});
        EXPECT_EQ(stored(f.category).recordCount(), 1u);
        // Emptied again, or the deletes below would still find the category in use and answer 4.
        ASSERT_TRUE(exec("DELETE FROM " + f.table));
    }

    // Nothing refers to the category any more, so now its being fixed is what stops the delete.
    auto fixedRefused = call("Delete", R"({"lxdm":")" + delivered + "\"}");
    EXPECT_EQ(fixedRefused.I("ReturnCode"), 1);
    EXPECT_EQ(fixedRefused.S("MSG"), "该类别不允许删除！");
    EXPECT_EQ(stored(delivered).recordCount(), 1u);

    auto done = call("Delete", R"({"lxdm":")" + free + "\"}");
    EXPECT_EQ(done.I("ReturnCode"), 0);
    EXPECT_EQ(done.S("MSG"), "删除成功！");
    EXPECT_EQ(stored(free).recordCount(), 0u);
}

TEST_F(CategoriesTest, GridConfigurationAndActionsNotServed) {
    auto config = call("GetTableConfig", R"("")");
    // find answers a pointer that is tested before use, and ASSERT ends the test here if colModel
    // is missing, before the next line follows that pointer.
    ASSERT_TRUE(config.find("colModel") && config.find("colModel")->isArray());
    EXPECT_EQ(config.find("colModel")->size(), 8u);
    // None of these is in the module's serves list. Such a call answers empty text rather than a
    // JSON reply, so callText is used.
    for (const char* action : {"CheckBH", "GetTreeList", "ChangeStat", "GetComboBoxData", "DoOthers"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
