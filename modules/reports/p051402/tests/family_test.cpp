// The report family: the fifteen members' names and texts, which actions
// reach a member's data-access class, and whose grid configuration a
// member answers.
#include "base/kit/report_family.h"
#include "modules/reports/reports_testing/profit_book.h"

using namespace orvo;
using namespace orvo::profittest;

namespace {

// A data-access class that answers each operation with its own name (and
// the model name it was asked for).
class Probe : public TORVO_DbAccess_Custom {
public:
    // Each override ignores its request and returns its own name, so a reply shows both that the
    // call got through to this class and which method it landed in.
    std::string Add(const std::string&) override { return "Add"; }
    std::string Delete(const std::string&) override { return "Delete"; }
    std::string Edit(const std::string&) override { return "Edit"; }
    std::string GetList(const std::string&) override { return "GetList"; }
    std::string GetSingle(const std::string&) override { return "GetSingle"; }
    std::string GetTreeList(const std::string&) override { return "GetTreeList"; }
    std::string MakeBH(const std::string&) override { return "MakeBH"; }
    std::string CheckBH(const std::string&) override { return "CheckBH"; }
    std::string GetComboBoxData(const std::string&) override { return "GetComboBoxData"; }
    std::string DoOthers(const std::string&) override { return "DoOthers"; }
    // The model name is echoed as well, because the test has to see which name the module handed
    // down, not just that it called.
    std::string GetTableConfig(const std::string& name) override { return "GetTableConfig " + name; }
};

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ProfitGrids : public ProfitBook {};

TEST_F(ProfitGrids, FamilyMembersAndWhatReachesTheirDataAccessClass) {
    struct Expected {
        std::string code, title, description;
        // An action listed here must reach the data-access class; any other action except GetList
        // must come back empty.
        std::set<std::string> served;  // beyond GetList
        // True when the asked model name is passed through to GetTableConfig, false when the
        // member's own class name replaces it.
        bool ownConfig;
    };
    const std::vector<Expected> expected = {
        {"p051401", "利润分析表-按客户-简洁模式", "利润分析表-按客户-简洁模式", {}, false},
        {"p051402", "利润分析表-按客户", "利润分析表-按客户", {}, true},
        {"p051403", "利润分析表-按药品-简洁模式", "利润分析表-按药品-简洁模式", {}, false},
        {"p051404", "利润分析表-按药品-详细模式", "利润分析表-按药品-详细模式", {}, true},
        {"p051405", "利润分析表-按销售员-简洁", "利润分析表-按销售员-简洁", {}, false},
        {"p051406", "利润分析表-按销售员-详细模式", "利润分析表-按销售员-详细模式", {}, true},
        {"p0513", "损益表-默认", "损益表-默认", {"GetSingle"}, false},
        {"p0511", "预提费用统计-按科目", "预提费用统计-按科目", {}, false},
        {"p051101", "预提费用统计-按经手人", "预提费用统计-按经手人", {}, false},
        {"p051102", "预提费用统计-往来明细", "预提费用统计-往来明细", {}, false},
        {"p0512", "资产负债表", "资产负债表", {}, false},
        {"p0516", "资金报表", "资金报表", {}, false},
        {"p051601", "资金报表", "查看明细", {"GetComboBoxData"}, false},
        {"p0517", "科目明细查询", "科目明细查询", {"GetComboBoxData"}, false},
        {"p051504", "明细", "费用统计报表", {"DoOthers"}, false},
    };
    // The loop below only looks up the codes listed above, so this size check is what catches a
    // member added to the family without a row here.
    ASSERT_EQ(reports::Members().size(), expected.size());
    for (const auto& e : expected) {
        SCOPED_TRACE(e.code);
        const auto& member = reports::MemberOf(e.code);
        // The factory supplies Probe in place of the member's real class, so only the family's
        // routing is under test and no query decides the result.
        const ModuleFacadeSpec spec = reports::ReportSpec(member, [] { return std::make_unique<Probe>(); });
        const auto module = reports::NewReportModule(spec, member.ownTableConfig);
        EXPECT_EQ(module->ClassName(), "T" + e.code);
        EXPECT_EQ(module->FModelName, "T" + e.code);
        EXPECT_EQ(module->FModelVersion, "1.0");
        // Title and description are compared separately because they differ for p051601 and
        // p051504.
        EXPECT_EQ(module->FTitle, e.title);
        EXPECT_EQ(module->FDescription, e.description);
        EXPECT_EQ(module->DataCtrl()->FOwnerClass, "T" + e.code);
        // ChangeStat is in no served set and Probe does not override it, so it must answer empty
        // for every member.
        for (const char* action : {"Add", "CheckBH", "Delete", "Edit", "GetList", "GetSingle", "GetTreeList", "MakeBH",
                                   "GetComboBoxData", "DoOthers", "ChangeStat"}) {
            const bool served = std::string(action) == "GetList" || e.served.count(action);
            EXPECT_EQ(module->CallAction(action, "not json"), served ? action : "") << action;
        }
        // Asked for Tp0211, p051402 (ownConfig) gives "GetTableConfig Tp0211", while p051401 gives
        // "GetTableConfig Tp051401".
        EXPECT_EQ(module->CallAction("GetTableConfig", "Tp0211"),
                  "GetTableConfig " + (e.ownConfig ? std::string("Tp0211") : "T" + e.code));
    }
}

TEST_F(ProfitGrids, DetailedModesBuildTheirGridFromTheChart) {
    const std::vector<std::string> accounts = {"销售收入", "返利收入", "其他收入", "利息收入", "销售成本",
                                               "经营费用", "预提费用", "营业税金", "办公费",   "差旅费"};
    // Parallel to accounts: keys[i] is the column name of the account captioned accounts[i], so
    // both lists must keep the same order.
    const std::vector<std::string> keys = {"xssr", "flsr", "qtsr", "lxsr", "xscb",
                                           "jyfy", "ytfy", "yysj", "bgf",  "clf"};
    struct Case {
        std::string model;
        std::vector<std::string> leading;
    };
    const std::vector<Case> cases = {
        {"Tp051402", {"xh", "khmc", "khdm", "level", "bh", "parent", "isLeaf"}},
        {"Tp051404", {"spmc", "spdm"}},
        {"Tp051406", {"zymc", "zydm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // The detailed modes build their grid from the chart alone, so an empty, foreign or
        // meaningless model name must give the same columns.
        for (const char* asked : {"", "Tp0211", "anything"}) {
            const Json config = call(c.model, "GetTableConfig", asked);
            std::vector<std::string> names, captions;
            for (const Json& m : config.find("colModel")->items()) names.push_back(m.S("name"));
            for (const Json& n : config.find("colNames")->items()) captions.push_back(n.asText());
            // Expected order is the model's leading columns, the ten account keys, then lrje and
            // szbl; for Tp051404 that makes 2 + 10 + 2 = 14 names.
            std::vector<std::string> want = c.leading;
            want.insert(want.end(), keys.begin(), keys.end());
            want.push_back("lrje");
            want.push_back("szbl");
            EXPECT_EQ(names, want) << asked;
            // Counting from the end skips the two closing captions and takes the ten before them,
            // so the check works whatever number of leading columns the model has.
            EXPECT_EQ(std::vector<std::string>(captions.end() - 12, captions.end() - 2), accounts);
            // A successful configuration is a bare object; ReturnCode appears only in the failure
            // reply tested further down.
            EXPECT_FALSE(config.has("ReturnCode"));
            EXPECT_EQ(config.find("pageHeader")->size(), 0u);
        }
    }
    // A new account under 3 is a new column of the grid and a new field of
    // the detailed rows, counted as expense in the simple mode.
    ASSERT_TRUE(account({"KM-YWF", "3007", "3", "1", "业务费", "YWF"}));
    // The voucher line puts 8 on the new account, and the allocation after it assigns all 8 to
    // KH-F, which is what brings the amount into the customer reports.
    voucher("FY-2", "2024-03-02", {{"FYM-9", "KM-YWF", 8, "ZY-1"}});
    allocation("FY-2", "FYM-9", "KH-F", "SP-1", 8);
    const Json config = call("Tp051406", "GetTableConfig", "");
    // The last two columns are lrje and szbl, so the third from the end is the last account
    // column, where 3007 lands after 3006.
    EXPECT_EQ(config.find("colModel")->at(config.find("colModel")->size() - 3).S("name"), "ywf");
    const Json detailed = list("Tp051402", std::string("{") + kQuarter + "}");
    EXPECT_EQ(byCode(detailed, "khdm").at("KH-F").at("ywf"), "8");
    const Json simple = list("Tp051401", std::string("{") + kQuarter + "}");
    // KH-F's expense was its cost of sales, 808; the new account's 8 makes it 816.
    EXPECT_EQ(byCode(simple, "khdm").at("KH-F").at("zcje"), "816");
}

// These members have no configuration of their own, so the name asked for is replaced by the
// member's class name; even asking for Tp051402, which builds its own grid, must not change the
// answer.
TEST_F(ProfitGrids, SimpleModesAnswerTheirStoredGridWhateverAsked) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"Tp051401", {"xh", "khmc", "khdm", "srje", "zcje", "lrje", "szbl"}},
        {"Tp051403", {"spmc", "spdm", "srje", "zcje", "lrje", "szbl"}},
        {"Tp051405", {"zymc", "zydm", "srje", "zcje", "lrje", "szbl"}},
    };
    for (const auto& [model, fields] : cases) {
        SCOPED_TRACE(model);
        for (const char* asked : {"", "Tp051402", "Tp0211"}) {
            const Json config = call(model, "GetTableConfig", asked);
            std::vector<std::string> names;
            for (const Json& m : config.find("colModel")->items()) names.push_back(m.S("name"));
            EXPECT_EQ(names, fields) << asked;
        }
    }
}

TEST_F(ProfitGrids, ChartsWithoutAccountsAndFailingChartQueries) {
    // Removes the accounts directly under 3 and 4, the ones that become columns, while the table
    // itself stays, so the chart query still succeeds but finds nothing.
    ASSERT_TRUE(exec("DELETE FROM t01a08 WHERE parent IN ('3', '4')"));
    const Json empty = call("Tp051404", "GetTableConfig", "");
    for (const char* key : {"colNames", "colModel", "pageHeader", "pageFooter"}) {
        ASSERT_TRUE(empty.has(key)) << key;
        EXPECT_EQ(empty.find(key)->size(), 0u) << key;
    }
    // With the four keys checked above, this rules out any further member, such as a ReturnCode or
    // message: a chart without accounts is an empty grid, not an error.
    EXPECT_EQ(empty.members().size(), 4u);
    // Renaming the table makes the chart query itself fail, which must be reported as an error
    // instead of the empty grid above. It has to come after the empty case, which still needs the
    // table.
    ASSERT_TRUE(exec("ALTER TABLE t01a08 RENAME TO t01a08_gone"));
    const Json failed = call("Tp051406", "GetTableConfig", "");
    EXPECT_EQ(failed.I("ReturnCode"), 2);
    EXPECT_EQ(failed.S("MSG"), "SQL语句执行失败！");
}

}  // namespace
