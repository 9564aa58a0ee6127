// The accrual rule list driven through the dispatch, over rules entered
// through the rule form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/book/clock.h"
#include "base/kit/basedata.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Checks the rule list's three operations, listing, switching and deleting, through the dispatch
// rather than by calling the rule code directly. SetUp pins the date, stores a product, two
// handlers, a customer and one account, then enters three disabled rules through the rule form, so
// the tests read what that form really writes. addRule leaves the generated gzguid of a rule in
// keys under its gzname, and page builds the list request. The sort tests depend on the order in
// which SetUp inserts its rows.
class AccrualRuleListTest : public testkit::ModuleTest {
protected:
    // Plug_p050601 is named beside the list's own package because addRule calls Tp050601.
    AccrualRuleListTest() : ModuleTest("Tp0506", {"Plug_p050601", "Plug_p0506"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        SetToday("2024-06-15");
        // Runs on across the tables instead of restarting for each: SP-1 gets 1, JSR-B 2, JSR-A 3
        // and KH-1 4. The expected orders by dx and jsrmc rest on these numbers, so reordering the
        // rows changes them.
        int position = 0;
        for (const auto& [table, column, code, name] :
             std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
                 {"t01a03", "spdm", "SP-1", "阿莫西林"},
                 {"t01a06", "zydm", "JSR-B", "李四"},
                 {"t01a06", "zydm", "JSR-A", "张三"},
                 {"t01a02", "khdm", "KH-1", "甲客户"}}) {
            ASSERT_TRUE(insert(table, {{column, code}, {"a3", enc(name)}, {"zt", 1}}));
            ASSERT_TRUE(insert("t01a22", {{"tname", table}, {"cname", "a3"}, {"dm", code}, {"sortindex", ++position}}));
        }
        // The names went in by direct insert, so the change flags for the three kinds of base data
        // are raised by hand.
        for (auto flag : {&TBaseInfoGet::bSpChange, &TBaseInfoGet::bZyChange, &TBaseInfoGet::bKhChange})
            FlagBaseInfoChange(flag);
        // The account's name goes in plain, while the names above pass through enc. No account
        // KM-X is inserted, which leaves the second rule without an account name.
        ASSERT_TRUE(insert("t01a08",
                           {{"kmdm", "KM-YT"}, {"bh", "3003001"}, {"parent", "3003"}, {"a3", "销售提成"}, {"zt", 1}}));
        // Three rules: for a customer and a product, for a product on an
        // account the chart lacks, and for anything.
        addRule("一", "KM-YT", "JSR-A", "KH-1", "SP-1", "备注一");
        addRule("二", "KM-X", "JSR-B", "", "SP-1", "");
        addRule("三", "KM-YT", "JSR-B", "", "", "");
    }
    void TearDown() override {
        // Clears the pinned date so that it does not carry over into later tests.
        SetToday("");
        ModuleTest::TearDown();
    }

    // The arguments are pasted into the JSON unescaped, so they must hold no quotes or
    // backslashes. The rule is saved with zt false, so nothing is generated yet, and has one
    // open-ended tier at 10 percent. The key is read back by gzname, so names must differ within a
    // test.
    void addRule(const std::string& name, const std::string& account, const std::string& handler,
                 const std::string& khdm, const std::string& spdm, const std::string& remark) {
        const Json reply =
            call("Tp050601", "Add",
                 R"({"gzname":")" + name + R"(","fykmdm":")" + account + R"(","jsrdm":")" + handler +
                     R"(","slje":"1","celj":"false","ytsj":"1","ytfs":"0","khdm":")" + khdm + R"(","spdm":")" + spdm +
                     R"(","zydm":"","sdate":"2024-01-01","edate":"2024-12-31",)"
                     R"("a1":")" +
                     remark + R"(","zt":"false","Records":[{"start":"0","end":"-1","ytbl":"10"}]})");
        // A failed ASSERT leaves only this helper; SetUp would go on without a key for this rule.
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        keys[name] = value("SELECT gzguid FROM t05a10 WHERE gzname = ?", {name});
    }

    // members is spliced in right after the Rows number, so it must be empty or begin with a
    // comma.
    Json page(const std::string& members, int number = 1, int size = 10) {
        return call("GetList",
                    R"({"page":)" + std::to_string(number) + R"(,"Rows":)" + std::to_string(size) + members + "}");
    }
};

TEST_F(AccrualRuleListTest, RowsCarryNamesAndOrderByThem) {
    Json reply = page(R"(,"sortfield":"dx","orderby":"asc")");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.I("total"), 3);
    EXPECT_FALSE(reply.has("page"));
    EXPECT_FALSE(reply.has("Rows"));
    // By the first code the object names: none, the product (1st), the
    // customer (4th).
    EXPECT_EQ(column(reply, "gzname"), (std::vector<std::string>{"三", "二", "一"}));
    const auto rows = records(reply);
    // The basis and the source come back under the form's own names, slje and ytfs, although the
    // table keeps them in ytfs and yttype. dx joins the names of the codes KH-1 and SP-1 with a
    // hyphen.
    EXPECT_TRUE(hasMembers(rows[2], {{"fykmdm", "KM-YT"},
                                     {"fykmmc", "销售提成"},
                                     {"jsrdm", "JSR-A"},
                                     {"jsrmc", "张三"},
                                     {"dx", "甲客户-阿莫西林"},
                                     {"khmc", "甲客户"},
                                     {"spmc", "阿莫西林"},
                                     {"zymc", ""},
                                     {"a1", "备注一"},
                                     {"ytfs", "0"},
                                     {"slje", "1"},
                                     {"ytgz", ""},
                                     {"ytsj", "1"},
                                     {"sdate", "2024-01-01"},
                                     {"gzguid", keys["一"]}}));
    EXPECT_FALSE(rows[2].has("dxdm"));
    // A rule whose account is not in the chart stays in the list with an empty fykmmc.
    EXPECT_TRUE(hasMembers(rows[1], {{"fykmmc", ""}, {"dx", "阿莫西林"}, {"jsrmc", "李四"}}));
    EXPECT_TRUE(hasMembers(rows[0], {{"dx", ""}}));
    EXPECT_NE(callText("GetTableConfig", "").find("gzname"), std::string::npos) << "the list's grid";

    // By the handler's name, descending: 张三 (2nd), then 李四's rules by id.
    reply = page(R"(,"sortfield":"jsrmc","orderby":"desc")");
    // JSR-A has sort index 3 and JSR-B 2, so 一 leads. The other two tie, and the tie follows the
    // descending direction too: 三 was entered after 二.
    EXPECT_EQ(column(reply, "gzname"), (std::vector<std::string>{"一", "三", "二"}));
    reply = page(R"(,"sortfield":"fykmmc","orderby":"asc")");
    // 二 has no account name and the empty text sorts first; 一 and 三 share an account and fall back
    // to ascending id.
    EXPECT_EQ(column(reply, "gzname"), (std::vector<std::string>{"二", "一", "三"}));
    // Without a sort field: the order they were entered.
    EXPECT_EQ(column(page(""), "gzname"), (std::vector<std::string>{"一", "二", "三"}));
    // Pages of two.
    reply = page(R"(,"sortfield":"id","orderby":"asc")", 2, 2);
    EXPECT_EQ(column(reply, "gzname"), (std::vector<std::string>{"三"}));
    // total counts the matching rules, not the one row on this page.
    EXPECT_EQ(reply.I("total"), 3);
}

TEST_F(AccrualRuleListTest, FiltersAndBadRequests) {
    struct Case {
        const char* what;
        std::string members;
        std::vector<std::string> names;
    };
    // The object filter compares the whole stored text: SP-1 finds 二 but not 一, whose object is
    // KH-1 and SP-1 together. The quoted account must be taken as a plain value; as part of the
    // SQL its OR would match all three rules.
    for (const auto& c : std::vector<Case>{
             {"an account", R"(,"kmdm":"KM-YT")", {"一", "三"}},
             {"a handler, sent as zydm", R"(,"zydm":"JSR-B")", {"二", "三"}},
             {"an accrual object", R"(,"ytdx":"SP-1")", {"二"}},
             {"an account with a quote", R"(,"kmdm":"KM-YT' OR '1'='1")", {}},
         }) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.members);
        EXPECT_EQ(reply.I("ReturnCode"), 0);
        EXPECT_EQ(column(reply, "gzname"), c.names);
        EXPECT_EQ(reply.I("total"), static_cast<int>(c.names.size()));
        if (c.names.empty()) {
            EXPECT_EQ(reply.S("Records"), "{}");
        }
    }
    // Text that is no JSON, an unknown sort field and a page that is no number get the same reply,
    // which still carries total and Records.
    for (const auto& bad : {std::string("no json"), std::string(R"({"page":1,"Rows":10,"sortfield":"gzname;drop"})"),
                            std::string(R"({"page":"x","Rows":10})")}) {
        SCOPED_TRACE(bad);
        const Json reply = call("GetList", bad);
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        EXPECT_EQ(reply.I("total"), 0);
        EXPECT_EQ(reply.S("Records"), "{}");
    }
}

TEST_F(AccrualRuleListTest, SwitchedOnARuleIsGeneratedSwitchedOffItKeepsItsDocuments) {
    ASSERT_TRUE(insert("t03a01", {{"djbh", "XSD-1"}, {"djtypebh", "201"}, {"djdate", "2024-03-05"}, {"khdm", "KH-9"}}));
    // Two at 50.0 make 100, and the 10 percent tier gives the 10 expected below. Rule 三 names no
    // accrual object, so this sale counts although its customer and product appear in no rule.
    ASSERT_TRUE(insert("t03a02", {{"mxguid", "L-1"}, {"djbh", "XSD-1"}, {"spdm", "SP-9"}, {"a1", 2.0}, {"a2", 50.0}}));
    const std::string rule = keys["三"];
    expectAnswer({"on", "Edit", R"({"gzguid":")" + rule + R"(","zt":"TRUE"})", 0, "取得成功！"});
    EXPECT_EQ(value("SELECT a1 FROM t05a12 WHERE gzguid = ?", {rule}), "10");
    EXPECT_EQ(count("t01a08", "glkm = 'KM-YT'"), 1) << "the payable sub-account of the rule's account";

    // Switching on took "TRUE" and switching off takes "false", so letter case does not matter.
    expectAnswer({"off", "Edit", R"({"gzguid":")" + rule + R"(","zt":"false"})", 0, "取得成功！"});
    EXPECT_EQ(value("SELECT zt FROM t05a10 WHERE gzguid = ?", {rule}), "False");
    EXPECT_EQ(count("t05a12", "gzguid = ?", {rule}), 1);

    const std::vector<testkit::Answer> answers = {
        {"a rule that is not there", "Edit", R"({"gzguid":"NO-SUCH-RULE","zt":"true"})", 1, "指定的记录不存在！"},
        {"neither on nor off", "Edit", R"({"gzguid":")" + rule + R"(","zt":"perhaps"})", 2, "传入数据格式错误"},
        {"no rule", "Edit", R"({"zt":"true"})", 2, "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
}

TEST_F(AccrualRuleListTest, DeleteRefusedWhilePaymentsOrTransfersNameTheRule) {
    const std::string rule = keys["一"];
    const std::string request = R"({"gzguid":")" + rule + R"("})";
    // t05a17 is tried twice because a transfer can name the rule as its old or as its new one.
    for (const auto& [table, column] : std::vector<std::pair<std::string, std::string>>{
             {"t05a15", "gzguid"}, {"t05a17", "oldgzguid"}, {"t05a17", "newgzguid"}}) {
        SCOPED_TRACE(table + "." + column);
        ASSERT_TRUE(insert(table, {{column, rule}}));
        expectAnswer({"named", "Delete", request, 3, "该记录已经被引用!"});
        EXPECT_EQ(count("t05a10", "gzguid = ?", {rule}), 1);
        // Emptying the table lets the next round, and the final delete, meet no leftover
        // reference.
        ASSERT_TRUE(exec("DELETE FROM " + table));
    }

    // Its generated documents and their lines go with it; an opening and
    // the run records do not keep it and stay.
    ASSERT_TRUE(insert("t05a12", {{"djbh", "YTD-1"}, {"gzguid", rule}, {"djdate", "2024-01-31"}}));
    // The line carries no gzguid; only djbh ties it to the rule, through the t05a12 header. The
    // delete therefore has to find the lines by way of the headers.
    ASSERT_TRUE(insert("t05a13", {{"djbh", "YTD-1"}, {"mxguid", "YTD-1-L"}, {"a4", 5.0}}));
    ASSERT_TRUE(insert("t05a16", {{"gzguid", rule}, {"a1", 8.0}}));
    // Run records are keyed by the gzguid with "_last" appended, not by the bare gzguid.
    ASSERT_TRUE(insert("t05a18", {{"gzguid", rule + "_last"}, {"datetype", "2024-05-31"}}));
    expectAnswer({"free", "Delete", request, 0, "删除成功！"});
    EXPECT_EQ(count("t05a10", "gzguid = ?", {rule}), 0);
    EXPECT_EQ(count("t05a11", "gzguid = ?", {rule}), 0);
    EXPECT_EQ(count("t05a12"), 0);
    EXPECT_EQ(count("t05a13"), 0);
    EXPECT_EQ(count("t05a16"), 1);
    EXPECT_EQ(count("t05a18"), 1);
    EXPECT_EQ(count("t05a10"), 2) << "the other rules stay";
}

}  // namespace
