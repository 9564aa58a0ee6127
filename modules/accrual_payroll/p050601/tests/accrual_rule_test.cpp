// The accrual rule form driven through the dispatch as its page calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/book/clock.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Checks the rule form's four operations through the dispatch: adding, changing, the question
// whether a rule is in use, and the choice of accounts. The tests start from request(), a complete
// valid body with one object of two codes and two tiers, and change only the members they are
// about. Rules are saved disabled unless a test asks otherwise, so documents and run records
// appear only where generation is under test. onlyRule reads back the generated gzguid, which Edit
// and GetSingle need.
class AccrualRuleTest : public testkit::ModuleTest {
protected:
    AccrualRuleTest() : ModuleTest("Tp050601", {"Plug_p050601"}) {}
    void SetUp() override {
        ModuleTest::SetUp();
        // With today in mid-June, May is the last full month; the generation test expects the run
        // to reach 2024-05-31.
        SetToday("2024-06-15");
    }
    void TearDown() override {
        SetToday("");
        ModuleTest::TearDown();
    }

    // A rule request with the page's keys; `changes` replaces members or
    // adds them ({"zt", "true"}), `tiers` is the raw "Records" text.
    static std::string request(const std::map<std::string, std::string>& changes = {},
                               const std::string& tiers = kTiers) {
        // The defaults leave khdm empty and give slje and ytfs different values, so a mix-up
        // between those two columns would show.
        std::vector<std::pair<std::string, std::string>> members = {
            {"gzname", "销售提成"},  {"fykmdm", "KM-YT"},     {"jsrdm", "JSR-1"}, {"slje", "1"},    {"celj", "false"},
            {"ytsj", "1"},           {"ytfs", "0"},           {"khdm", ""},       {"spdm", "SP-1"}, {"zydm", "ZY-1"},
            {"sdate", "2024-01-01"}, {"edate", "2024-12-31"}, {"a1", "按月"},     {"zt", "false"}};
        // A member can be replaced or emptied but not left out. Keys outside the defaults are
        // appended, which is how gzguid gets in for Edit.
        for (const auto& [key, text] : changes) {
            auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
            if (it != members.end())
                it->second = text;
            else
                members.emplace_back(key, text);
        }
        Json body = Json::object();
        for (const auto& [key, text] : members) body[key] = text;
        std::string out = body.dump();
        // Drops the closing brace so that the raw tiers can be added as the last member. They are
        // not parsed here, so a test can send tiers that are no array or lack a field.
        out.pop_back();
        return out + R"(,"Records":)" + tiers + "}";
    }
    // An end of -1 marks the tier without an upper bound. An amount of 15000 passes the 10000
    // limit and reaches the 2 percent tier.
    static constexpr char kTiers[] =
        R"([{"start":"0","end":"10000","ytbl":"1"},{"start":"10000","end":"-1","ytbl":"2"}])";

    // Names the right rule only while t05a10 holds exactly one row.
    std::string onlyRule() { return value("SELECT gzguid FROM t05a10"); }

    // Stores a sale with a single line of quantity 1, so the line's price equals the header's
    // amount. The line's SP-1 and ZY-1 are the codes of the default request.
    void sale(const std::string& djbh, const std::string& date, double amount) {
        ASSERT_TRUE(insert(
            "t03a01",
            {{"djbh", djbh}, {"djtypebh", "201"}, {"djdate", date}, {"khdm", "KH-A"}, {"xslx", "0"}, {"a3", amount}}));
        ASSERT_TRUE(insert("t03a02", {{"mxguid", djbh + "-1"},
                                      {"djbh", djbh},
                                      {"spdm", "SP-1"},
                                      {"a1", 1.0},
                                      {"a2", amount},
                                      {"zydm", "ZY-1"}}));
    }
};

TEST_F(AccrualRuleTest, AddStoresTheRuleAndItsTiers) {
    const Json reply = call("Add", request());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    DataSet rule = rows("SELECT * FROM t05a10");
    ASSERT_EQ(rule.recordCount(), 1u);
    rule.first();
    // The key is made on saving, since the request names none; 36 characters is the length of a
    // GUID written with hyphens.
    EXPECT_EQ(rule.field("gzguid").asString().size(), 36u);
    EXPECT_EQ(rule.field("kmdm").asString(), "KM-YT");
    EXPECT_EQ(rule.field("ytfs").asString(), "1") << "the basis comes as slje";
    EXPECT_EQ(rule.field("yttype").asString(), "0") << "the source comes as ytfs";
    EXPECT_EQ(rule.field("ytdx").asString(), "SP-1|ZY-1");
    EXPECT_EQ(rule.field("sdate").asString(), "2024-01-01");
    EXPECT_FALSE(rule.field("celj").asBoolean());
    EXPECT_FALSE(rule.field("zt").asBoolean());
    // The remark is stored encoded, unlike the codes and dates above, and has to go through dec.
    EXPECT_EQ(dec(rule.field("a1").asString()), "按月");
    // The subquery sorts first so that the tiers are joined in the order of their lower bounds.
    // The bounds and rates come back as real numbers, hence 0.0 and -1.0.
    EXPECT_EQ(value("SELECT group_concat(snum || '/' || enum || '/' || ytbl, ' ') FROM "
                    "(SELECT * FROM t05a11 WHERE gzguid = ? ORDER BY snum)",
                    {onlyRule()}),
              "0.0/10000.0/1.0 10000.0/-1.0/2.0");
    EXPECT_EQ(count("t05a11", "length(mxguid) = 36"), 2);
    // Saved disabled: the engine did not run.
    EXPECT_EQ(count("t05a18"), 0);

    // The accrual object: the codes given, in order, joined by "|".
    struct Case {
        std::string khdm, spdm, zydm, ytdx;
    };
    // An empty code leaves no gap and no spare bar: product and worker alone give "P|Z". The
    // stored text therefore does not tell which kind a code is.
    for (const auto& c : std::vector<Case>{{"", "P", "Z", "P|Z"},
                                           {"", "", "", ""},
                                           {"", "", "Z", "Z"},
                                           {"K", "P", "Z", "K|P|Z"},
                                           {"K", "", "", "K"}}) {
        // Only the rules are cleared, which is enough for the single-row read of ytdx below; the
        // tiers of earlier rounds stay in t05a11.
        ASSERT_TRUE(exec("DELETE FROM t05a10"));
        ASSERT_EQ(call("Add", request({{"khdm", c.khdm}, {"spdm", c.spdm}, {"zydm", c.zydm}})).I("ReturnCode"), 0);
        EXPECT_EQ(value("SELECT ytdx FROM t05a10"), c.ytdx) << c.khdm << c.spdm << c.zydm;
    }
}

TEST_F(AccrualRuleTest, SavedEnabledTheRuleIsGeneratedAtOnce) {
    sale("XSD-1", "2024-03-05", 15000);
    // Mixed-case "True" and "TRUE" are accepted as true. Emptying spdm and zydm makes a rule
    // without an accrual object.
    ASSERT_EQ(call("Add", request({{"zt", "True"}, {"celj", "TRUE"}, {"spdm", ""}, {"zydm", ""}})).I("ReturnCode"), 0);
    const std::string gzguid = onlyRule();
    // The run record is kept under the gzguid with "_last" appended and holds the last month end
    // before the pinned day.
    EXPECT_EQ(value("SELECT datetype FROM t05a18 WHERE gzguid = ?", {gzguid + "_last"}), "2024-05-31");
    // Progressive tiers split the 15000: 10000 at 1 percent is 100 and the remaining 5000 at 2
    // percent is 100, together 200.
    EXPECT_EQ(value("SELECT a1 FROM t05a12 WHERE gzguid = ? AND djdate = '2024-03-31'", {gzguid}), "200");

    // Changed to flat tiers: generated again.
    ASSERT_EQ(call("Edit", request({{"gzguid", gzguid}, {"zt", "true"}, {"spdm", ""}, {"zydm", ""}})).I("ReturnCode"),
              0);
    // Generating again replaces the earlier document; a second one would count the same sale
    // twice.
    EXPECT_EQ(count("t05a12", "gzguid = ?", {gzguid}), 1);
    // The edit sends celj false, so the tier reached applies to the whole amount: 15000 at 2
    // percent is 300.
    EXPECT_EQ(value("SELECT a1 FROM t05a12 WHERE gzguid = ?", {gzguid}), "300");
}

TEST_F(AccrualRuleTest, EditKeepsOrReplacesTheTiers) {
    ASSERT_EQ(call("Add", request()).I("ReturnCode"), 0);
    const std::string gzguid = onlyRule();
    const std::map<std::string, std::string> edit = {{"gzguid", gzguid}, {"gzname", "改名"}};

    // An empty array changes the rule's own fields and leaves its tiers alone, so an edit cannot
    // clear the tiers this way.
    ASSERT_EQ(call("Edit", request(edit, "[]")).I("ReturnCode"), 0);
    EXPECT_EQ(value("SELECT gzname FROM t05a10"), "改名");
    EXPECT_EQ(count("t05a11", "gzguid = ?", {gzguid}), 2) << "no tiers sent: the stored ones stay";

    const Json reply = call("Edit", request(edit, R"([{"start":"0","end":"-1","ytbl":"5"}])"));
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    // One rate is left, so a list that is not empty takes the place of the stored tiers instead of
    // adding to them.
    EXPECT_EQ(value("SELECT group_concat(ytbl) FROM t05a11 WHERE gzguid = ?", {gzguid}), "5.0");

    const std::vector<testkit::Answer> answers = {
        {"a rule that is not there", "Edit", request({{"gzguid", "NO-SUCH-RULE"}}), 1, "指定的记录不存在！"},
        {"no rule named", "Edit", request(), 2, "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
    // The refused edit of NO-SUCH-RULE carried two valid tiers; none of them may be left behind
    // under that key.
    EXPECT_EQ(count("t05a11", "gzguid <> ?", {gzguid}), 0) << "no stray tiers";
}

TEST_F(AccrualRuleTest, BadInputStoresNothing) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Apart from the text that is no JSON, these requests are valid except for one member, so that
    // member alone causes the refusal. The rate holding SQL is refused because it is no number.
    const std::vector<Case> cases = {
        {"no JSON", "not json"},
        {"a bound that is no number", request({}, R"([{"start":"abc","end":"-1","ytbl":"1"}])")},
        {"an empty bound", request({}, R"([{"start":"0","end":"","ytbl":"1"}])")},
        {"a tier without a rate", request({}, R"([{"start":"0","end":"-1"}])")},
        {"a rate with a statement in it",
         request({}, R"([{"start":"0","end":"-1","ytbl":"1);DROP TABLE t05a10;--"}])")},
        {"no tiers array", request({}, R"("none")")},
        {"progressive neither true nor false", request({{"celj", ""}})},
        {"enabled neither true nor false", request({{"zt", "maybe"}})},
        {"a start that is no date", request({{"sdate", "2024-13-01"}})},
        {"no end", request({{"edate", ""}})},
        {"a timing the engine does not know", request({{"ytsj", "5"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = call("Add", c.text);
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        EXPECT_EQ(reply.S("MSG"), "传入数据格式错误");
    }
    // Several cases have a good rule and a bad tier, so an empty t05a10 shows that no rule is
    // stored ahead of its refused tiers.
    EXPECT_EQ(count("t05a10"), 0);
    EXPECT_EQ(count("t05a11"), 0);
}

TEST_F(AccrualRuleTest, InUseWhileDocumentsPaymentsOpeningsOrTransfersNameIt) {
    ASSERT_EQ(call("Add", request()).I("ReturnCode"), 0);
    const std::string gzguid = onlyRule();
    const std::string asked = R"({"gzguid":")" + gzguid + R"("})";
    // Flag 3 means the rule is free, 4 that something names it.
    EXPECT_EQ(call("GetSingle", asked).I("flag"), 3);
    // This is wider than what blocks a delete in Tp0506: generated documents and openings count as
    // use here, but do not stop the rule from being deleted there.
    for (const auto& [table, column] : std::vector<std::pair<std::string, std::string>>{{"t05a12", "gzguid"},
                                                                                        {"t05a15", "gzguid"},
                                                                                        {"t05a16", "gzguid"},
                                                                                        {"t05a17", "oldgzguid"},
                                                                                        {"t05a17", "newgzguid"}}) {
        SCOPED_TRACE(table + "." + column);
        ASSERT_TRUE(insert(table, {{column, gzguid}}));
        const Json reply = call("GetSingle", asked);
        EXPECT_EQ(reply.I("flag"), 4);
        EXPECT_EQ(reply.I("ReturnCode"), 0);
        // The message and ReturnCode 0 do not say that the rule is in use; a caller has to read
        // flag.
        EXPECT_EQ(reply.S("MSG"), "没有信息返回");
        // Clears the reference so that the next round tests its own column alone.
        ASSERT_TRUE(exec("DELETE FROM " + table));
    }
    const Json bad = call("GetSingle", "not json");
    // A request that cannot be read gets -1, so it is not mistaken for either answer.
    EXPECT_EQ(bad.I("flag"), -1);
    EXPECT_EQ(bad.I("ReturnCode"), 2);
}

TEST_F(AccrualRuleTest, OffersTheEnabledAccountsBelowAccruedExpenses) {
    Json reply = call("GetTreeList", "");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    // An empty chart is a success with an empty list, not an error.
    EXPECT_EQ(reply.S("Records"), "{}");
    // KM-B is disabled and KM-C lies outside 3003, so both drop out. KM-D lies two levels down and
    // stays, because the number's beginning is compared and not the parent.
    for (const auto& [code, bh, enabled] : std::vector<std::tuple<std::string, std::string, int>>{
             {"KM-A", "3003001", 1}, {"KM-B", "3003002", 0}, {"KM-C", "3004001", 1}, {"KM-D", "3003001001", 1}})
        ASSERT_TRUE(
            insert("t01a08", {{"kmdm", code}, {"bh", bh}, {"a3", "科目" + code}, {"a4", "KM"}, {"zt", enabled}}));
    reply = call("GetTreeList", "");
    ASSERT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(column(reply, "dm"), (std::vector<std::string>{"KM-A", "KM-D"}));
    EXPECT_TRUE(hasMembers(records(reply).at(0), {{"mc", "科目KM-A"}, {"bh", "3003001"}, {"jp", "KM"}, {"jc", ""}}));
}

}  // namespace
