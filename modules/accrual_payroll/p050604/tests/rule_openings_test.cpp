// The accrual and commission openings driven through the dispatch, with the
// salary openings that share wages payable with the commission openings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "modules/accrual_payroll/accruals/accrual_testing.h"
#include "testkit/chart_balances.h"

using namespace orvo;
using orvo::testkit::ChartBalances;
using orvo::testkit::OpeningBalances;

namespace {

// The salary requests name this account as their kmdm through the key KM, and the tests expect
// their amounts on account 2004.
constexpr char kWages[] = "4cf9c517-28a6-4c1c-8b39-d9fa9fc42359";

// Fixture with a book of fixed size: 1000 in cash against 1000 in capital, three accrual rules and
// two commission rules. Because nothing else is owed at the start, a test can work out each
// balance from the openings it has saved itself.
class RuleOpeningsTest : public accruals::testing::AccrualTest {
protected:
    // Tp050604 is the module under test. The other two plugs are needed because the tests also
    // call Tp050904 and TGzqc, which save into wages payable.
    RuleOpeningsTest() : AccrualTest("Tp050604", {"Plug_p050604", "Plug_p050904", "Plug_Gzqc"}) {}

    void SetUp() override {
        AccrualTest::SetUp();
        // The book starts with 1000 in cash, all of it paid-in capital.
        for (const char* bh : {"1", "1001", "5", "5001"})
            ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = 1000 WHERE bh = ?", {bh}));
        // R1 and R2 share KM-A, so their openings must add up in one payable sub-account, while R3
        // has KM-B to itself. The object of R1 includes NO-SUCH, a part without a name, which the
        // list test expects to be left out of ytdxmc.
        addRule("t05a10", "R1", "KM-A", "JSR-A", "KH-1|SP-1|NO-SUCH|JSR-B");
        addRule("t05a10", "R2", "KM-A", "JSR-B", "SP-1");
        addRule("t05a10", "R3", "KM-B", "JSR-A", "");
        // The commission rules live in a table of their own, so C1 also serves as an identifier
        // that is no accrual rule. They sit on two accounts to show that both count towards wages
        // payable.
        addRule("t05a19", "C1", "KM-A", "JSR-A", "KH-1");
        addRule("t05a19", "C2", "KM-B", "JSR-B", "");
        keys["KM"] = kWages;
    }

    // The opening of the payable sub-account made for an expense account.
    double payable(const std::string& kmdm) {
        // The sub-account is found through glkm, the expense account it was made for, and not by
        // its number. A null balance is read as 0 because std::stod throws on text without a
        // number.
        return std::stod(value("SELECT ifnull(a16, 0) FROM t01a08 WHERE parent = '2003' AND glkm = ?", {kmdm}));
    }
    // Accrual payables hold what their sub-accounts hold.
    ::testing::AssertionResult payablesAddUp() {
        const double own = std::stod(value("SELECT ifnull(a16, 0) FROM t01a08 WHERE bh = '2003'"));
        // total() gives 0.0 when there are no sub-accounts, where sum() would give null and leave
        // std::stod nothing to parse.
        const double children = std::stod(value("SELECT total(a16) FROM t01a08 WHERE parent = '2003'"));
        if (std::abs(own - children) < 1e-9) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "2003 holds " << own << ", its sub-accounts " << children;
    }
    // Checks that an amount owed sits on its account and in the liabilities total, and is taken
    // from capital while assets stay put. With 150 owed, 2 holds 150, 5 and 5001 hold 850, and 1
    // still holds 1000. It fits only while the given account carries the whole liability, since
    // the same figure is expected on 2.
    void expectOwed(const std::string& what, const std::string& account, double owed) {
        const auto balances = OpeningBalances();
        EXPECT_NEAR(balances.at(account), owed, 1e-9) << what;
        EXPECT_NEAR(balances.at("2"), owed, 1e-9) << what;
        EXPECT_NEAR(balances.at("5"), 1000 - owed, 1e-9) << what;
        EXPECT_NEAR(balances.at("5001"), 1000 - owed, 1e-9) << what;
        EXPECT_NEAR(balances.at("1"), 1000, 1e-9) << what;
        EXPECT_TRUE(ChartBalances()) << what;
    }
};

TEST_F(RuleOpeningsTest, AccrualOpeningsRewriteThePayablesAndKeepTheChartBalanced) {
    struct Step {
        const char* what;
        std::string action, request;
        double onA, onB;  // the payable sub-accounts of KM-A and KM-B
    };
    // The steps share one book and build on each other, so their order matters. Add replaces the
    // whole set of openings, while Edit touches only the rules it names: after 100 + 50 = 150,
    // editing R1 to 10.5 leaves R2 at 50 and gives 60.5. Amounts arrive both as numbers and as
    // text.
    for (const auto& step : std::vector<Step>{
             {"two rules on one account", "Add",
              R"({"Records":[{"gzguid":"R1","je":100,"kmdm":"KM-A"},{"gzguid":"R2","je":"50","kmdm":"KM-A"},)"
              R"({"gzguid":"R3","je":0,"kmdm":"KM-B"}]})",
              150, 0},
             {"the same again", "Add",
              R"({"Records":[{"gzguid":"R1","je":100},{"gzguid":"R2","je":50},{"gzguid":"R3","je":0}]})", 150, 0},
             {"an edit of one amount", "Edit", R"({"Records":[{"gzguid":"R1","je":"10.5"}]})", 60.5, 0},
             // The rules of KM-A keep no opening row: their sub-account
             // falls to 0 instead of keeping 60.5.
             {"openings on the other account only", "Add", R"({"Records":[{"gzguid":"R3","je":30}]})", 0, 30},
             {"an empty set keeps the openings", "Add", R"({"Records":[]})", 0, 30},
         }) {
        const Json reply = call(step.action, step.request);
        // A failed step ends the test, because the balances expected later assume it was saved.
        ASSERT_EQ(reply.I("ReturnCode"), 0) << step.what << ": " << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "保存成功！") << step.what;
        EXPECT_NEAR(payable("KM-A"), step.onA, 1e-9) << step.what;
        EXPECT_NEAR(payable("KM-B"), step.onB, 1e-9) << step.what;
        expectOwed(step.what, "2003", step.onA + step.onB);
        EXPECT_TRUE(payablesAddUp()) << step.what;
    }
    // One payable sub-account per rule account, named after it.
    EXPECT_EQ(count("t01a08", "parent = '2003'"), 2);
    EXPECT_EQ(value("SELECT a3 FROM t01a08 WHERE glkm = 'KM-B'"), "应付促销费");
    // Only the row of R3 is left: the Add that named R3 alone dropped the rows of R1 and R2, and
    // the empty Add removed nothing.
    EXPECT_EQ(count("t05a16"), 1);
}

TEST_F(RuleOpeningsTest, BadOpeningsChangeNothing) {
    ASSERT_EQ(call("Add", R"({"Records":[{"gzguid":"R1","je":100},{"gzguid":"R3","je":20}]})").I("ReturnCode"), 0);
    // One snapshot serves all the cases, since each of them must leave the book as it found it. R2
    // has no opening here, which the edit cases rely on.
    const auto before = OpeningBalances();
    // Both refused edits that carry lines start with a valid change of R1 to 7. R1 staying at 100
    // shows that a later bad line undoes the earlier good one.
    for (const auto& c : std::vector<testkit::Answer>{
             {"no JSON", "Add", "{", 2, "传入数据格式错误"},
             {"an amount that is no number", "Add", R"({"Records":[{"gzguid":"R1","je":"abc"}]})", 2, "保存失败！"},
             {"an opening of no rule", "Add", R"({"Records":[{"gzguid":"C1","je":5}]})", 2, "保存失败！"},
             {"a rule twice", "Add", R"({"Records":[{"gzguid":"R2","je":5},{"gzguid":"R2","je":6}]})", 2,
              "保存失败！"},
             {"an edit without openings", "Edit", R"({"Records":[]})", 2, "传入数据格式错误"},
             {"an amount for a rule without an opening", "Edit",
              R"({"Records":[{"gzguid":"R1","je":7},{"gzguid":"R2","je":8}]})", 1,
              "该预提规则还没有期初，请先保存期初再修改！"},
             {"an edit of no rule", "Edit", R"({"Records":[{"gzguid":"R1","je":7},{"gzguid":"C1","je":0}]})", 1,
              "指定的记录不存在！"},
         }) {
        expectAnswer(c);
        // The inner query fixes the order of the rows, as group_concat alone promises none.
        EXPECT_EQ(value("SELECT group_concat(gzguid || '=' || a1, ' ') FROM (SELECT * FROM t05a16 ORDER BY gzguid)"),
                  "R1=100.0 R3=20.0")
            << c.what;
        EXPECT_EQ(OpeningBalances(), before) << c.what;
    }
}

TEST_F(RuleOpeningsTest, AnEditOfEveryListedRuleChangesTheStoredOpeningsOnly) {
    ASSERT_EQ(call("Add", R"({"Records":[{"gzguid":"R1","je":100},{"gzguid":"R3","je":20}]})").I("ReturnCode"), 0);
    // The page sends back every rule it lists, R2 with no opening at 0.
    std::string rows;
    for (const Json& row : records(call("GetList", "{}"))) {
        // R1 becomes 40 and the others go back as listed: R2 at 0, R3 at 20. A 0 for a rule
        // without an opening is accepted, whereas the 8 sent for R2 in the test above is refused.
        const std::string je = row.S("gzguid") == "R1" ? "40" : row.S("je");
        rows += std::string(rows.empty() ? "" : ",") + R"({"gzguid":")" + row.S("gzguid") + R"(","je":")" + je + "\"}";
    }
    const Json reply = call("Edit", R"({"Records":[)" + rows + "]}");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "保存成功！");
    EXPECT_EQ(value("SELECT group_concat(gzguid || '=' || a1, ' ') FROM (SELECT * FROM t05a16 ORDER BY gzguid)"),
              "R1=40.0 R3=20.0")
        << "no opening row is added for R2";
    EXPECT_NEAR(payable("KM-A"), 40, 1e-9);
    // 40 on KM-A and the unchanged 20 on KM-B make 60.
    expectOwed("the edit", "2003", 60);
}

TEST_F(RuleOpeningsTest, ListsEveryRuleWithItsOpeningAndNames) {
    ASSERT_EQ(call("Add", R"({"Records":[{"gzguid":"R2","je":50}]})").I("ReturnCode"), 0);
    const Json accruals = list("{}");
    EXPECT_EQ(accruals.S("MSG"), "取得成功！");
    ASSERT_EQ(records(accruals).size(), 3u);
    EXPECT_TRUE(hasMembers(records(accruals)[0], {{"gzguid", "R1"},
                                                  {"kmdm", "KM-A"},
                                                  {"kmmc", "运费"},
                                                  {"ytdxmc", "甲客户-阿莫西林-李四"},
                                                  {"jsrmc", "张三"},
                                                  {"je", "0"},
                                                  {"flag", "False"}}));
    // Rules without an opening are listed with 0, not left blank or out.
    EXPECT_EQ(column(accruals, "je"), (std::vector<std::string>{"0", "50", "0"}));

    const Json commissions = call("Tp050904", "GetList", "{}");
    // Commission rules show the same account name whichever account they are on; C2 has no object,
    // so its object name is empty.
    EXPECT_EQ(column(commissions, "kmmc"), (std::vector<std::string>{"工资提成", "工资提成"}));
    EXPECT_EQ(column(commissions, "ytdxmc"), (std::vector<std::string>{"甲客户", ""}));

    // With no rules left, the list answers with a blank message and {} for Records, while
    // malformed JSON still gets code 2.
    ASSERT_TRUE(exec("DELETE FROM t05a10"));
    const Json none = call("GetList", "{}");
    EXPECT_EQ(none.S("MSG"), " ");
    EXPECT_EQ(none.S("Records"), "{}");
    EXPECT_EQ(call("GetList", "[").I("ReturnCode"), 2);
}

// Wages payable holds the salary openings and the commission openings
// together, whichever module saved last; the accrual openings stay apart.
TEST_F(RuleOpeningsTest, WagesPayableHoldsSalaryAndCommissionOpenings) {
    // This accrual opening stays at 100 throughout, so each step can check that saving wages
    // leaves 2003 alone.
    ASSERT_EQ(call("Add", R"({"Records":[{"gzguid":"R1","je":100}]})").I("ReturnCode"), 0);
    struct Step {
        const char* what;
        std::string model, action, request, name;
        double wages;
    };
    // Each wages figure is a running total: 1000, then 50 of commissions, then 500 more salary
    // makes 1550. Saving the same commissions again replaces them and adds nothing. Sending C1 at
    // 5 alone also drops the 20 of C2, giving 1505, and deleting the first salary opening leaves
    // 505.
    for (const auto& step : std::vector<Step>{
             {"a salary opening", "TGzqc", "Add", R"({"kmdm":"<KM>","zydm":"JSR-A","a1":1000})", "S1", 1000},
             // Commission rules on two accounts: both count.
             {"commission openings", "Tp050904", "Add",
              R"({"Records":[{"gzguid":"C1","je":30},{"gzguid":"C2","je":20}]})", "", 1050},
             {"another salary opening", "TGzqc", "Add", R"({"kmdm":"<KM>","zydm":"JSR-B","a1":500})", "S2", 1550},
             {"the same commissions again", "Tp050904", "Add",
              R"({"Records":[{"gzguid":"C1","je":30},{"gzguid":"C2","je":20}]})", "", 1550},
             {"commissions lowered", "Tp050904", "Add", R"({"Records":[{"gzguid":"C1","je":5}]})", "", 1505},
             {"a salary opening deleted", "TGzqc", "Delete", R"({"kmdm":"<KM>","jldm":"<S1>"})", "", 505},
         }) {
        const Json reply = call(step.model, step.action, step.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << step.what << ": " << reply.dump();
        // The number given to a salary opening is kept under the step's name, so that the delete
        // step can refer to it as S1.
        if (!step.name.empty()) keys[step.name] = reply.S("jldm");
        const auto balances = OpeningBalances();
        EXPECT_NEAR(balances.at("2004"), step.wages, 1e-9) << step.what;
        EXPECT_NEAR(balances.at("2003"), 100, 1e-9) << step.what;
        EXPECT_NEAR(balances.at("2"), step.wages + 100, 1e-9) << step.what;
        // Capital may fall below zero here: after the first step it is 1000 - 1000 - 100 = -100.
        EXPECT_NEAR(balances.at("5001"), 1000 - step.wages - 100, 1e-9) << step.what;
        EXPECT_TRUE(ChartBalances()) << step.what;
    }
    EXPECT_EQ(value("SELECT group_concat(gzguid || '=' || a1) FROM t05a16"), "R1=100.0");
    EXPECT_EQ(count("t05a29"), 1);
}

}  // namespace
