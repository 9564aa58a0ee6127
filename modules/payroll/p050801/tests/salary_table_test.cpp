// The salary table driven through the dispatch as its page calls it, and
// the view gzgc it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/clock.h"
#include "modules/payroll/common/payroll_testing.h"

using namespace orvo;
using namespace orvo::payroll::testing;

namespace {

// Runs payroll requests against a small fixed set of commission documents and checks three things:
// the replies, the rows left in the tables and the rows of the view. SetUp gives every test the
// same commissions, so the month a test asks for decides which of them count. Tests that need a
// saved salary table either store one directly or enter one through addMarch, whose returned
// number they then put into keys for later requests. Documents, rules and items must be stored
// before the request that is meant to see them.
class SalaryTableTest : public PayrollTest {
protected:
    SalaryTableTest() : PayrollTest("Tp050801", {"Plug_p050801"}) {}

    void SetUp() override {
        PayrollTest::SetUp();
        // Requests write item columns as placeholders such as <BASE>. These entries map them to
        // the item ids, which are also the member names that the replies use for the amounts.
        keys["BASE"] = kBase;
        keys["FINE"] = kFine;
        keys["TC"] = kCommission;
        // March: two equal commission documents of ZY-1 and an adjustment
        // lowering it by 30; April: a commission of ZY-2; the inactive ZY-4
        // earns one too.
        storeCommission("TCD-1", "2024-03-10", "ZY-1", 100);
        // Equal to TCD-1 in date, employee and amount on purpose. If equal rows were merged on the
        // way to the sum, ZY-1 would come to 100 - 30 = 70 instead of 100 + 100 - 30 = 170.
        storeCommission("TCD-2", "2024-03-10", "ZY-1", 100);
        storeAdjustment("TCTZD-1", "2024-03-20", "ZY-1", "1", 30);
        // This document and the next are dated on the last day of their months, so a month range
        // that stopped one day short would lose them.
        storeCommission("TCD-3", "2024-04-30", "ZY-2", 50.5);
        storeCommission("TCD-4", "2024-03-31", "ZY-4", 80);
    }
    void TearDown() override {
        // Undoes the date set by the commission rule test. It stands here and not at the end of
        // that test because a failed ASSERT leaves the test body early, while TearDown still runs.
        SetToday("");
        PayrollTest::TearDown();
    }

    // A March table of ZY-1 (commission 170, base 3000, fine 200) and ZY-2
    // (base 2500, empty fine), entered through Add.
    std::string addMarch() {
        // The two rows differ on purpose: member names in upper and lower case, amounts as text,
        // as a number and as empty text. The operator SOMEONE and the column bmmc are sent along
        // to show that neither is stored. The 2970 of ZY-1 is 3000 + 170 - 200, while ZY-2 sends
        // no payable salary at all.
        const Json reply = call(
            "Add", fill(R"({"djdate":"2024-03-31","gzmonth":"2024-03","bz":"三月","czydm":"SOMEONE","Records":[)"
                        R"({"ZYDM":"ZY-1","YFGZ":"2970","bmmc":"销售部","<TC>":"170","<BASE>":"3000","<FINE>":200},)"
                        R"({"zydm":"ZY-2","yfgz":"","<TC>":"","<BASE>":"2500","<FINE>":""}]})"));
        // A failed save is reported with the whole reply, but the test goes on, so callers that
        // depend on the number check it themselves.
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return reply.S("djbh");
    }
};

TEST_F(SalaryTableTest, ViewHoldsTableLinesAndCommissionsWithTheirSigns) {
    storeTable("GZB-1", "2024-03-31", "2024-03", {{"ZY-1", kBase, 3000}, {"ZY-1", kFine, 200}});
    // Each source fills only one of the two month columns: table lines have gzmonth in the form
    // 2024-03, commission documents have strmonth in the form 202403. Replacing null with a dash
    // makes the column left out visible in the compared text.
    const DataSet view = rows(
        "SELECT djbh, zydm, lmguid, wfhje, gzje, ifnull(gzmonth, '-') AS gzmonth, ifnull(strmonth, '-') AS strmonth "
        "FROM gzgc ORDER BY djbh, lmguid");
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < view.recordCount(); ++i) {
        std::string row;
        for (int c = 0; c < view.fieldCount(); ++c)
            row += (c ? "|" : "") + DataSet::textForm(view.cell(static_cast<int>(i), c), view.fieldDefs()[c].type);
        seen.push_back(row);
    }
    // The fine of 200 stays 200 in wfhje and turns into -200 in gzje, so gzje can be added up as
    // it stands. The adjustment of 30 is negative in both columns.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "GZB-1|ZY-1|ITEM-BASE|3000|3000|2024-03|-",
                        "GZB-1|ZY-1|ITEM-FINE|200|-200|2024-03|-",
                        std::string("TCD-1|ZY-1|") + kCommission + "|100|100|-|202403",
                        std::string("TCD-2|ZY-1|") + kCommission + "|100|100|-|202403",
                        std::string("TCD-3|ZY-2|") + kCommission + "|50.5|50.5|-|202404",
                        std::string("TCD-4|ZY-4|") + kCommission + "|80|80|-|202403",
                        std::string("TCTZD-1|ZY-1|") + kCommission + "|-30|-30|-|202403",
                    }));
}

TEST_F(SalaryTableTest, TheFirstTableStartsFromTheMonthsCommissions) {
    const Json reply = list(R"({"gzmonth":"2024-03"})");
    EXPECT_EQ(column(reply, "zymc"), (std::vector<std::string>{"王五", "李四", "张三"}))
        << "active employees only, by department (财务部 before 销售部) and name";
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-1"),
                           {{"bmmc", "销售部"}, {"dm", "ZY-1"}, {kCommission, "170"}, {kBase, "0"}, {kFine, "0"}}))
        << "both equal commission documents count, the adjustment lowers them";
    // ZY-2 has a commission only in April, so for March its cells are empty text, whereas ZY-1,
    // which has one in March, gets 0 in the items without an amount.
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-2"), {{"dm", ""}, {kCommission, ""}, {kBase, ""}}));
    EXPECT_FALSE(rowOf(reply, "ZY-1").has("yfgz"));

    // Unlike the list above, this answer also contains the inactive ZY-4, so it holds an employee
    // for whom the table has no row.
    const Json commissions = call("DoOthers", R"({"gzmonth":"2024-03"})");
    EXPECT_EQ(column(commissions, "zydm"), (std::vector<std::string>{"ZY-1", "ZY-4"}));
    EXPECT_EQ(column(commissions, "je"), (std::vector<std::string>{"170", "80"}));
    expectAnswer({"a month without commissions", "DoOthers", R"({"gzmonth":"2023-01"})", 0, "没有信息返回"});
}

TEST_F(SalaryTableTest, DueCommissionRulesRunBeforeTheProposal) {
    // A monthly commission rule of 4% on what ZY-3 collects, and a receipt
    // of 150 credited to ZY-3 in May: the May commission is generated when
    // the table is asked for, once May is over.
    SetToday("2024-06-15");
    ASSERT_TRUE(insert("t05a19", {{"gzguid", "GZ-1"},
                                  {"gzname", "回款提成"},
                                  {"jsrdm", "ZY-3"},
                                  {"ytfs", "1"},
                                  {"celj", 0},
                                  {"ytsj", "1"},
                                  {"yttype", "1"},
                                  {"zydm", "ZY-3"},
                                  {"ytdx", "ZY-3"},
                                  {"sdate", "2024-01-01"},
                                  {"edate", "2024-12-31"},
                                  {"zt", 1}}));
    ASSERT_TRUE(
        insert("t05a20", {{"gzguid", "GZ-1"}, {"mxguid", "T-1"}, {"snum", 0.0}, {"enum", -1.0}, {"ytbl", 4.0}}));
    ASSERT_TRUE(
        insert("t03a02", {{"mxguid", "XS-L1"}, {"djbh", "XSD-1"}, {"spdm", "SP-1"}, {"a1", 2.0}, {"a2", 100.0}}));
    ASSERT_TRUE(insert("t03a04", {{"djbh", "SKD-1"}, {"djtypebh", "501"}, {"djdate", "2024-05-10"}, {"khdm", "KH-A"}}));
    ASSERT_TRUE(insert("t03a05", {{"mxguid", "SK-L1"}, {"djbh", "SKD-1"}, {"xsmxguid", "XS-L1"}, {"a3", 150.0}}));
    // The sale line XS-L1 links the receipt line to this credit, and the credit names ZY-3 for the
    // 150 on which the rule is reckoned.
    ASSERT_TRUE(insert("t03a06",
                       {{"djbh", "SKD-1"}, {"mxguid", "S1"}, {"xsmxguid", "XS-L1"}, {"zydm", "ZY-3"}, {"a1", 150.0}}));
    const Json reply = list(R"({"gzmonth":"2024-05"})");
    // 4% of 150 is 6. The count that follows shows that asking for the list also stored the
    // commission as one row, and did not merely work it out for the reply.
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-3"), {{kCommission, "6"}})) << reply.dump();
    EXPECT_EQ(count("t05a21", "jsrdm = 'ZY-3'"), 1);
}

TEST_F(SalaryTableTest, EnteredTableReadsBackWithPayableSalary) {
    const std::string number = addMarch();
    ASSERT_FALSE(number.empty());
    // Two employees times three items gives 6, so empty amounts get a line as well. The next check
    // reads such a line, the empty fine of ZY-2, back as 0.
    EXPECT_EQ(count("t05a25", "djbh = ?", {number}), 6) << "one line per employee and item; bmmc passed over";
    EXPECT_EQ(value("SELECT a1 FROM t05a25 WHERE djbh = ? AND zydm = 'ZY-2' AND lmguid = ?", {number, kFine}), "0");
    EXPECT_EQ(value("SELECT czydm FROM t05a24 WHERE djbh = ?", {number}), testkit::kAdminCode)
        << "the logged-in operator, not the request's";
    EXPECT_EQ(dec(value("SELECT a1 FROM t05a24 WHERE djbh = ?", {number})), "三月");

    keys["GZB"] = number;
    const Json reply = list(fill(R"({"djbh":"<GZB>"})"));
    EXPECT_TRUE(hasMembers(
        reply, {{"djrq", "2024-03-31"}, {"gzmonth", "2024-03"}, {"czymc", testkit::kAdminName}, {"bz", "三月"}}));
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-1"), {{"yfgz", "2970"},
                                                  {kBase, "3000"},
                                                  {kFine, "200"},
                                                  {kCommission, "170"},
                                                  {"bz", "三月"},
                                                  {"djtypebh", "1101"}}))
        << "the deduction lowers the payable salary";
    // ZY-2 was entered with an empty yfgz and still reads 2500, so the payable salary comes from
    // the item amounts and not from what was sent.
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-2"), {{"yfgz", "2500"}, {kCommission, ""}}));
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-3"), {{"yfgz", ""}, {kBase, "0"}, {"djrq", ""}}))
        << "an active employee without lines";

    // An employee the table has no lines for shows 0 in every item, the
    // commission included, even with a commission in the table's month.
    storeCommission("TCD-5", "2024-03-15", "ZY-3", 40);
    EXPECT_TRUE(hasMembers(rowOf(list(fill(R"({"djbh":"<GZB>"})")), "ZY-3"), {{kCommission, "0"}, {kBase, "0"}}));

    // An employee made inactive after the table was saved drops out.
    ASSERT_TRUE(exec("UPDATE t01a06 SET zt = 0 WHERE zydm = 'ZY-2'"));
    EXPECT_EQ(column(list(fill(R"({"djbh":"<GZB>"})")), "zydm"), (std::vector<std::string>{"ZY-3", "ZY-1"}));
}

TEST_F(SalaryTableTest, EditStoresChangedAndNewAmounts) {
    const std::string number = addMarch();
    keys["GZB"] = number;
    // The item is added only after addMarch has saved, so no employee has a line for it yet and
    // the edit has to create one.
    ASSERT_TRUE(insert("t05a23", {{"lmguid", "ITEM-LATE"}, {"lm", "奖金"}, {"lb", "0"}, {"zt", 1}, {"showindex", 4}}));
    expectAnswer({"edit", "Edit",
                  R"({"djbh":"<GZB>","djdate":"2024-04-01","gzmonth":"2024-03","czydm":"SOMEONE","bz":"改",)"
                  R"("Records":[{"zydm":"ZY-1","<BASE>":"3100.5"},{"zydm":"ZY-2","ITEM-LATE":"300"},)"
                  R"({"zydm":"ZY-3","<BASE>":"1800","<FINE>":"50"}]})",
                  0, "保存成功！"});
    // Joins every line of one employee and item into one text. An edit that added a second line
    // instead of changing the first would show up as two amounts with a comma. The real values
    // become text here, which is why whole amounts read 200.0.
    const auto amount = [&](const char* zydm, const char* item) {
        return value("SELECT group_concat(a1) FROM t05a25 WHERE djbh = ? AND zydm = ? AND lmguid = ?",
                     {number, zydm, item});
    };
    EXPECT_EQ(amount("ZY-1", kBase), "3100.5");
    EXPECT_EQ(amount("ZY-1", kFine), "200.0") << "a line the edit did not carry stays";
    EXPECT_EQ(amount("ZY-2", "ITEM-LATE"), "300.0") << "an item added after the first save";
    EXPECT_EQ(amount("ZY-3", kFine), "50.0") << "an employee added after the first save";
    EXPECT_EQ(value("SELECT djdate || '/' || czydm FROM t05a24 WHERE djbh = ?", {number}),
              std::string("2024-04-01/") + testkit::kAdminCode);
    // 1800 less the fine of 50 is 1750; ZY-3 has no commission in this test.
    EXPECT_TRUE(hasMembers(rowOf(list(fill(R"({"djbh":"<GZB>"})")), "ZY-3"), {{"yfgz", "1750"}}));

    const std::int64_t lines = count("t05a25");
    // Code 1 answers a table number that does not exist, code 2 a request that cannot be used. In
    // the last case the amount of ZY-1 is valid and comes before the bad one of ZY-2, so a save
    // that kept its first rows would leave ZY-1 at 1.
    for (const testkit::Answer& row : std::vector<testkit::Answer>{
             {"a table that is not there", "Edit", R"({"djbh":"GZB-NONE","Records":[{"zydm":"ZY-1","<BASE>":"1"}]})", 1,
              "指定的记录不存在！"},
             {"no rows", "Edit", R"({"djbh":"<GZB>","Records":[]})", 2, "传入数据格式错误"},
             {"no number", "Edit", R"({"Records":[{"zydm":"ZY-1","<BASE>":"1"}]})", 2, "传入数据格式错误"},
             {"an amount that is no number", "Edit",
              R"({"djbh":"<GZB>","Records":[{"zydm":"ZY-1","<BASE>":"1"},{"zydm":"ZY-2","<BASE>":"abc"}]})", 2,
              "保存失败！"},
         })
        expectAnswer(row);
    EXPECT_EQ(count("t05a25"), lines);
    EXPECT_EQ(amount("ZY-1", kBase), "3100.5") << "the failed edit was rolled back whole";
}

TEST_F(SalaryTableTest, ANewTableCopiesTheLatestMonth) {
    // An older month with a different base salary: if it were picked instead of March, ZY-1 would
    // show 1000 and not 3000.
    storeTable("GZB-OLD", "2024-02-29", "2024-02", {{"ZY-1", kBase, 1000}});
    storeTable("GZB-MAR", "2024-03-31", "2024-03",
               {{"ZY-1", kBase, 3000}, {"ZY-1", kFine, 100}, {"ZY-1", kCommission, 170}, {"ZY-3", kBase, 2000}});
    const Json reply = list(R"({"gzmonth":"2024-04"})");
    // djrq names the month that was copied. The 3070 is 3000 + 170 - 100, all taken from the March
    // lines, while the commission cell is empty because ZY-1 has no commission in April.
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-1"),
                           {{"djrq", "202403"}, {kBase, "3000"}, {kFine, "100"}, {kCommission, ""}, {"yfgz", "3070"}}))
        << "the amounts of the latest month, the commission of the month asked";
    // ZY-2 has no line in the March table and is listed only with its April commission, without a
    // payable salary.
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-2"), {{kCommission, "50.5"}, {kBase, "0"}, {"yfgz", ""}}));
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-3"), {{kBase, "2000"}}));
}

TEST_F(SalaryTableTest, GridColumnsFollowTheItems) {
    // With showindex 0 the item sorts before all others. The table stored next gives it an amount,
    // which is what brings the column back for that table alone.
    ASSERT_TRUE(insert("t05a23", {{"lmguid", "ITEM-OFF"}, {"lm", "停用"}, {"lb", "1"}, {"zt", 0}, {"showindex", 0}}));
    storeTable("GZB-1", "2024-03-31", "2024-03", {{"ZY-1", "ITEM-OFF", 5}});
    const auto config = [&](const std::string& request) {
        // Reads the answer as text first, because a refused request is answered with empty text,
        // which is no JSON.
        const auto parsed = Json::parse(callText("GetTableConfig", request));
        return parsed ? *parsed : Json();
    };
    Json fresh = config("{}");
    std::vector<std::string> names, difs, editable;
    for (const Json& c : fresh.find("colModel")->items()) {
        names.push_back(c.S("name"));
        difs.push_back(c.S("dif"));
        editable.push_back(c.S("editable"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"bmmc", "bmdm", "zymc", "zydm", kCommission, kBase, kFine, "yfgz"}));
    // Here 1 marks the items that raise the salary, 2 the fine that lowers it, and 0 the columns
    // that are not items.
    EXPECT_EQ(difs, (std::vector<std::string>{"0", "0", "0", "0", "1", "1", "2", "0"}));
    EXPECT_EQ(editable,
              (std::vector<std::string>{"false", "false", "false", "false", "false", "true", "true", "false"}))
        << "the commission column is not typed in";
    EXPECT_EQ(fresh.find("colNames")->size(), 8u);
    EXPECT_EQ(fresh.find("pageFooter")->size(), 3u);

    const Json saved = config(R"({"djbh":"GZB-1"})");
    // Index 4 is the first place after the four department and employee columns. The grid asked
    // for without a table number above does not contain this item.
    EXPECT_EQ(saved.find("colModel")->at(4).S("name"), "ITEM-OFF") << "a disabled item holding an amount";
    EXPECT_EQ(callText("GetTableConfig", "no json"), "");
    ASSERT_TRUE(exec("UPDATE t05a23 SET zt = 0"));
    EXPECT_EQ(callText("GetTableConfig", "{}"), "") << "no item to show";
}

TEST_F(SalaryTableTest, BadSavesStoreNothing) {
    // The cases stop at different depths. A missing date, month, employee or row list is refused
    // as a format error, while the amount x only fails during saving, after a valid row for ZY-1,
    // so that case shows that the header and the first line are undone too.
    for (const testkit::Answer& row : std::vector<testkit::Answer>{
             {"no JSON", "Add", "x", 2, "传入数据格式错误"},
             {"no date", "Add", R"({"gzmonth":"2024-03","Records":[{"zydm":"ZY-1","<BASE>":"1"}]})", 2,
              "传入数据格式错误"},
             {"no rows", "Add", R"({"djdate":"2024-03-31","gzmonth":"2024-03","Records":[]})", 2, "传入数据格式错误"},
             {"rows missing", "Add", R"({"djdate":"2024-03-31","gzmonth":"2024-03"})", 2, "传入数据格式错误"},
             {"no month", "Add", R"({"djdate":"2024-03-31","Records":[{"zydm":"ZY-1","<BASE>":"1"}]})", 2,
              "传入数据格式错误"},
             {"a row without employee", "Add",
              R"({"djdate":"2024-03-31","gzmonth":"2024-03","Records":[{"<BASE>":"1"}]})", 2, "传入数据格式错误"},
             {"an amount that is no number", "Add",
              R"({"djdate":"2024-03-31","gzmonth":"2024-03","Records":[{"zydm":"ZY-1","<BASE>":"1"},)"
              R"({"zydm":"ZY-2","<BASE>":"x"}]})",
              2, "保存失败！"},
             {"list, no JSON", "GetList", "x", 2, "传入数据格式错误"},
             {"commissions, no JSON", "DoOthers", "x", 2, "传入数据格式错误"},
         })
        expectAnswer(row);
    // SetUp stores commissions but no salary table, so both tables start empty and one row left by
    // any case above would be counted.
    EXPECT_EQ(count("t05a24"), 0);
    EXPECT_EQ(count("t05a25"), 0);
    // The number drawn by the failed save was given back.
    const std::string number = addMarch();
    EXPECT_EQ(number.substr(number.size() - 3), "001") << number;
}

}  // namespace
