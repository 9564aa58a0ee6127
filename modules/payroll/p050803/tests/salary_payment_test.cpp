// The salary payment driven through the dispatch as its page calls it, and
// the view yfgzcx it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/payroll/common/payroll_testing.h"

using namespace orvo;
using namespace orvo::payroll::testing;

namespace {

// Runs the salary payment's list, add and edit actions through the dispatch and compares what they
// call payable with the view yfgzcx. Every test starts from the same opening balances and March
// salary table, so the expected amounts can be worked out by hand from SetUp. The add and proposal
// helpers build the requests. Saved payments are then read back through the list action or
// directly from t05a26 and t05a27.
class SalaryPaymentTest : public PayrollTest {
protected:
    SalaryPaymentTest() : PayrollTest("Tp050803", {"Plug_p050803"}) {}

    void SetUp() override {
        PayrollTest::SetUp();
        // ZY-1 is owed 500 from the start, and 2800 by the March table (the
        // table's commission column is not what makes commissions payable);
        // the inactive ZY-4 is owed 100 from the start.
        storeOpening("ZY-1", 500);
        // An inactive employee is listed only while the amount payable to him does not round to
        // zero, and this opening is what keeps ZY-4 in the proposals.
        storeOpening("ZY-4", 100);
        storeTable("GZB-3", "2024-03-31", "2024-03",
                   {{"ZY-1", kBase, 3000}, {"ZY-1", kFine, 200}, {"ZY-1", kCommission, 170}, {"ZY-2", kBase, 2500}});
    }

    // Takes the rows as a raw JSON array and returns the new payment's number. The reply is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string add(const std::string& records, const std::string& date = "2024-04-05") {
        const Json reply =
            call("Add", R"({"djdate":")" + date + R"(","kmdm":"KM-CASH","bz":"四月","Records":)" + records + "}");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return reply.S("djbh");
    }
    Json proposal(const std::string& date) { return list(R"({"cztype":"1","djdate":")" + date + R"("})"); }
};

TEST_F(SalaryPaymentTest, ViewSignsWhatIsMadePayableAndWhatIsPaid) {
    // Two lines for the same employee must show up in the view as two rows, not as one sum.
    storePayment("GZZF-1", "2024-04-05", {{"ZY-1", 1000}, {"ZY-1", 0.5}});
    // Openings carry the date 1900-01-01 and an empty number, so they sort first. Ordering by
    // amount last puts the deduction of -200 before the 3000, and -1000 before -0.5.
    const DataSet view = rows(
        "SELECT zydm || '|' || je || '|' || djdate || '|' || djbh AS r FROM yfgzcx "
        "ORDER BY djdate, djbh, zydm, je");
    std::vector<std::string> seen;
    // Stepping through the rows moves the set's cursor, which the const view does not allow.
    DataSet copy = view;
    for (copy.first(); !copy.eof(); copy.next()) seen.push_back(copy.field("r").asString());
    EXPECT_EQ(seen, (std::vector<std::string>{"ZY-1|500.0|1900-01-01|", "ZY-4|100.0|1900-01-01|",
                                              "ZY-1|-200.0|2024-03-31|GZB-3", "ZY-1|3000.0|2024-03-31|GZB-3",
                                              "ZY-2|2500.0|2024-03-31|GZB-3", "ZY-1|-1000.0|2024-04-05|GZZF-1",
                                              "ZY-1|-0.5|2024-04-05|GZZF-1"}));
}

TEST_F(SalaryPaymentTest, ANewPaymentIsProposedFromWhatIsPayable) {
    // One day before the March table only the openings count. ZY-2 and ZY-3 are listed with
    // nothing payable because they are active, and ZY-4 because he is still owed 100. The order is
    // by department name and then employee name, not by code.
    Json reply = proposal("2024-03-30");
    EXPECT_EQ(column(reply, "zydm"), (std::vector<std::string>{"ZY-3", "ZY-4", "ZY-2", "ZY-1"}));
    EXPECT_TRUE(hasMembers(
        rowOf(reply, "ZY-1"),
        {{"yfhj", "500"}, {"sfgz", ""}, {"flag", "1"}, {"cz", "\u3000"}, {"bmmc", "销售部"}, {"zymc", "张三"}}));
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-2"), {{"yfhj", "0"}}));
    EXPECT_TRUE(hasMembers(reply, {{"kmdm", ""}, {"czydm", testkit::kAdminCode}, {"czymc", testkit::kAdminName}}));

    reply = proposal("2024-03-31");
    // 500 opening + 3000 base - 200 deduction = 3300; the 170 in the commission column stays out.
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-1"), {{"yfhj", "3300"}}));
    EXPECT_TRUE(hasMembers(rowOf(reply, "ZY-2"), {{"yfhj", "2500"}}));

    // Once the inactive employee is paid in full, the proposal leaves him out.
    add(R"([{"zydm":"ZY-4","sfgz":"100"}])");
    EXPECT_EQ(column(proposal("2024-04-30"), "zydm"), (std::vector<std::string>{"ZY-3", "ZY-2", "ZY-1"}));
    // The payment is dated 5 April, so on the day before it ZY-4 is still owed his 100 and is
    // listed again.
    EXPECT_EQ(column(proposal("2024-04-04"), "zydm"), (std::vector<std::string>{"ZY-3", "ZY-4", "ZY-2", "ZY-1"}));
}

// Commissions are payable as the wages payable counts them: the openings
// from the start, a commission from the last day of its month once that
// month has a salary table, an adjustment from its date.
TEST_F(SalaryPaymentTest, CommissionsCountAsPayable) {
    // Adjustment kind "1" lowers what is payable and "0" raises it. The May commission is stored
    // now, while May has no salary table, so that the last case can show it being held back.
    storeCommissionOpening("ZY-2", 40);
    storeCommission("TCD-3", "2024-03-10", "ZY-1", 100);
    storeCommission("TCD-5", "2024-05-10", "ZY-1", 60);
    storeAdjustment("TCTZD-1", "2024-04-02", "ZY-1", "1", 30);
    storeAdjustment("TCTZD-2", "2024-04-03", "ZY-2", "0", 15);
    const auto payable = [&](const std::string& date, const char* zydm) {
        return rowOf(proposal(date), zydm).S("yfhj");
    };
    struct Case {
        const char* date;
        const char *zy1, *zy2;
    };
    // For ZY-1, 3300 from the opening and the March table plus the commission of 100 gives 3400,
    // and the adjustment leaves 3370. For ZY-2, 40 + 2500 = 2540, then 2555.
    for (const Case& c : std::vector<Case>{
             {"2024-03-30", "500", "40"},      // openings only
             {"2024-03-31", "3400", "2540"},   // the March table and commission
             {"2024-04-02", "3370", "2540"},   // lowered by 30
             {"2024-04-03", "3370", "2555"},   // raised by 15
             {"2024-05-31", "3370", "2555"},   // May has no salary table yet
         }) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(payable(c.date, "ZY-1"), c.zy1);
        EXPECT_EQ(payable(c.date, "ZY-2"), c.zy2);
    }
    // The table is dated 2 June but is for May, and the commission counts from 31 May, so the
    // table's month decides and not its date. It pays only ZY-3, so ZY-1's rise from 3370 to 3430
    // is the commission of 60 alone.
    storeTable("GZB-5", "2024-06-02", "2024-05", {{"ZY-3", kBase, 1000}});
    EXPECT_EQ(payable("2024-05-30", "ZY-1"), "3370");
    EXPECT_EQ(payable("2024-05-31", "ZY-1"), "3430") << "the May commission counts once May has a table";
}

TEST_F(SalaryPaymentTest, EnteredPaymentReadsBackWithBalanceAfterIt) {
    // An empty amount means no line, while "0" is an amount and is stored as one.
    const std::string number = add(R"([{"zydm":"ZY-1","sfgz":"3000.25"},{"zydm":"ZY-2","sfgz":""},)"
                                   R"({"zydm":"ZY-3","sfgz":"0"}])");
    EXPECT_EQ(count("t05a27", "djbh = ?", {number}), 2) << "the row with an empty amount is skipped";
    EXPECT_EQ(value("SELECT a1 || '/' || czydm || '/' || djtypebh FROM t05a26 WHERE djbh = ?", {number}),
              std::string("3000.25/") + testkit::kAdminCode + "/1102");
    EXPECT_FALSE(value("SELECT zddate FROM t05a26 WHERE djbh = ?", {number}).empty());

    keys["ZF"] = number;
    const Json reply = list(fill(R"({"cztype":"2","djbh":"<ZF>","djdate":"2024-04-05"})"));
    EXPECT_TRUE(
        hasMembers(reply, {{"kmdm", "KM-CASH"}, {"bz", "四月"}, {"djbh", number}, {"czymc", testkit::kAdminName}}));
    // The payment's own 3000.25 is left out of what was payable although it is dated the same day:
    // 3300 - 3000.25 = 299.75.
    EXPECT_TRUE(
        hasMembers(rowOf(reply, "ZY-1"), {{"yfhj", "3300"}, {"sfgz", "3000.25"}, {"ye", "299.75"}, {"flag", "2"}}))
        << "payable without this payment, balance after it";
    EXPECT_EQ(records(reply).size(), 2u);

    // A second payment sees the first; a line of an employee gone from the
    // staff table is no longer listed.
    keys["ZF2"] = add(R"([{"zydm":"ZY-1","sfgz":"200"}])", "2024-04-06");
    // This payment starts from the balance the first one left: 299.75 - 200 = 99.75.
    EXPECT_TRUE(hasMembers(rowOf(list(fill(R"({"cztype":"2","djbh":"<ZF2>","djdate":"2024-04-06"})")), "ZY-1"),
                           {{"yfhj", "299.75"}, {"ye", "99.75"}}));
    ASSERT_TRUE(exec("DELETE FROM t01a06 WHERE zydm = 'ZY-3'"));
    EXPECT_EQ(column(list(fill(R"({"cztype":"2","djbh":"<ZF>","djdate":"2024-04-05"})")), "zydm"),
              (std::vector<std::string>{"ZY-1"}));
}

// What a payment proposes or reads back as payable is what the view holds
// up to the day, whichever months and days the day splits it into: new
// payments on days across months, and a saved payment read on its own day
// and on days months after it (its own lines left out wherever they fall).
TEST_F(SalaryPaymentTest, WhatIsPayableIsTheViewsSumOnAnyDay) {
    storeCommissionOpening("ZY-2", 40);
    storeCommission("TCD-3", "2024-03-10", "ZY-1", 100.1);
    storeAdjustment("TCTZD-1", "2024-04-02", "ZY-1", "1", 30.3);
    storeTable("GZB-4", "2024-04-30", "2024-04", {{"ZY-1", kBase, 3100.7}, {"ZY-2", kBase, 2600}});
    // On a day in April this payment's lines fall among the day rows and are skipped by number.
    // From 1 May on they are inside the stored monthly totals and have to be added back, which is
    // the other way the query leaves a payment out.
    keys["ZF"] = add(R"([{"zydm":"ZY-1","sfgz":"1000.33"},{"zydm":"ZY-2","sfgz":"700"}])", "2024-04-05");
    // Dated on the first of a month, so that it tests the border between the stored months and the
    // current month's days.
    add(R"([{"zydm":"ZY-1","sfgz":"0.17"}])", "2024-05-01");
    // Sums the view row by row without any split into months, as the yardstick for the faster
    // query. An empty last argument leaves no payment out.
    const auto viewSum = [&](const std::string& date, const std::string& zydm, const std::string& without) {
        return value("SELECT total(je) FROM yfgzcx WHERE djdate <= ?1 AND zydm = ?2 AND (?3 = '' OR djbh <> ?3)",
                     {date, zydm, without});
    };
    // The days lie before, on and after the ends of months and the payment's own date. The last
    // ones are months later, when all the movements come from the stored totals.
    for (const std::string date : {"2024-03-01", "2024-03-31", "2024-04-01", "2024-04-05", "2024-04-06",
                                   "2024-04-30", "2024-05-01", "2024-06-15", "2025-01-01"}) {
        SCOPED_TRACE(date);
        const Json proposed = proposal(date);
        const Json saved = list(fill(R"({"cztype":"2","djbh":"<ZF>","djdate":")" + date + R"("})"));
        // The proposal counts every payment up to the day, while the saved payment is read without
        // its own lines, so the two need different sums from the view.
        for (const std::string zydm : {"ZY-1", "ZY-2"}) {
            EXPECT_EQ(rowOf(proposed, zydm).S("yfhj"), viewSum(date, zydm, "")) << zydm;
            EXPECT_EQ(rowOf(saved, zydm).S("yfhj"), viewSum(date, zydm, keys["ZF"])) << zydm;
        }
    }
}

TEST_F(SalaryPaymentTest, EditKeepsTheTotalOfTheStoredLines) {
    const std::string number = add(R"([{"zydm":"ZY-1","sfgz":"100"},{"zydm":"ZY-2","sfgz":"200"},)"
                                   R"({"zydm":"ZY-3","sfgz":"300"},{"zydm":"ZY-4","sfgz":"50"}])");
    // Finds a line's key by its employee within the first payment, which works because each
    // employee has one line there.
    const auto key = [&](const char* zydm) {
        return value("SELECT mxguid FROM t05a27 WHERE djbh = ? AND zydm = ?", {number, zydm});
    };
    keys["ZF"] = number;
    keys["L1"] = key("ZY-1");
    keys["L2"] = key("ZY-2");
    keys["L3"] = key("ZY-3");
    // The rows cover each branch of Edit: a change, a deletion by flag 3, a deletion by a missing
    // flag, a new line and an empty new line. The request also sends another date and operator,
    // which must not reach the head.
    expectAnswer({"edit", "Edit",
                  R"({"djbh":"<ZF>","djdate":"2030-01-01","kmdm":"KM-BANK","czydm":"SOMEONE","bz":"改",)"
                  R"("Records":[{"flag":"2","mxguid":"<L1>","zydm":"ZY-1","sfgz":"150"},)"
                  R"({"flag":"3","mxguid":"<L2>"},{"mxguid":"<L3>"},{"flag":"1","zydm":"ZY-2","sfgz":"20"},)"
                  R"({"flag":"1","zydm":"ZY-3","sfgz":""}]})",
                  0, "保存成功！"});
    EXPECT_EQ(value("SELECT group_concat(zydm || '=' || a1, ',') FROM "
                    "(SELECT zydm, a1 FROM t05a27 WHERE djbh = ? ORDER BY zydm)",
                    {number}),
              "ZY-1=150.0,ZY-2=20.0,ZY-4=50.0")
        << "changed, deleted (flag 3 and no flag), added; the empty new row skipped";
    // The total is taken from the stored lines, not from the request: 150 + 20 + the untouched 50
    // of ZY-4 = 220.
    EXPECT_EQ(value("SELECT a1 || '/' || kmdm || '/' || djdate || '/' || czydm FROM t05a26 WHERE djbh = ?", {number}),
              std::string("220.0/KM-BANK/2024-04-05/") + testkit::kAdminCode)
        << "the total counts the untouched line too; date and operator stay";
    // The note is stored encrypted, so it has to be decrypted before it can be compared.
    EXPECT_EQ(dec(value("SELECT a2 FROM t05a26 WHERE djbh = ?", {number})), "改");

    const std::string other = add(R"([{"zydm":"ZY-1","sfgz":"9"}])");
    keys["OTHER"] = key("ZY-1");
    keys["OTHERLINE"] = value("SELECT mxguid FROM t05a27 WHERE djbh = ?", {other});
    // In the first case the change of L1 to 1 has already run when the foreign line fails, so the
    // whole save must be undone. Deleting a foreign line is answered as saved but removes nothing,
    // since the deletion is tied to the payment's number. The missing payment is refused before
    // anything is written.
    for (const testkit::Answer& row : std::vector<testkit::Answer>{
             {"a line of another payment", "Edit",
              R"({"djbh":"<ZF>","djdate":"2024-04-05","kmdm":"KM-CASH","czydm":"X",)"
              R"("Records":[{"flag":"2","mxguid":"<L1>","sfgz":"1"},{"flag":"2","mxguid":"<OTHERLINE>","sfgz":"1"}]})",
              2, "保存失败！"},
             {"delete of another payment's line", "Edit",
              R"({"djbh":"<ZF>","djdate":"2024-04-05","kmdm":"KM-CASH","czydm":"X",)"
              R"("Records":[{"flag":"3","mxguid":"<OTHERLINE>"}]})",
              0, "保存成功！"},
             {"a payment that is not there", "Edit",
              R"({"djbh":"GZZF-NONE","djdate":"2024-04-05","kmdm":"KM-CASH","czydm":"X",)"
              R"("Records":[{"flag":"1","zydm":"ZY-1","sfgz":"1"}]})",
              1, "指定的记录不存在！"},
         })
        expectAnswer(row);
    // Still the 150 of the first edit, which shows that the failed save left no half of itself
    // behind.
    EXPECT_EQ(value("SELECT a1 FROM t05a27 WHERE mxguid = ?", {keys["L1"]}), "150");
    EXPECT_EQ(count("t05a27", "djbh = ?", {other}), 1);
    EXPECT_EQ(count("t05a27", "djbh = 'GZZF-NONE'"), 0);
}

TEST_F(SalaryPaymentTest, BadInputStoresNothing) {
    // No payment X exists, yet these edits answer 2 and not 1, because required values and rows
    // are checked before the payment is looked up.
    const std::string edit = R"({"djbh":"X","djdate":"2024-04-05","kmdm":"KM-CASH","czydm":"X",)";
    // The bad amount stands in the second row, after a valid one, and is answered as a failed
    // save, not as malformed input. A list without a date or number is no error: it answers 0 with
    // no records. The list kind is checked before the date.
    for (const testkit::Answer& row : std::vector<testkit::Answer>{
             {"no JSON", "Add", "x", 2, "传入数据格式错误"},
             {"no account", "Add", R"({"djdate":"2024-04-05","Records":[{"zydm":"ZY-1","sfgz":"1"}]})", 2,
              "传入数据格式错误"},
             {"no rows", "Add", R"({"djdate":"2024-04-05","kmdm":"KM-CASH","Records":[]})", 2, "传入数据格式错误"},
             {"nobody paid", "Add", R"({"djdate":"2024-04-05","kmdm":"KM-CASH","Records":[{"zydm":"ZY-1","sfgz":""}]})",
              2, "传入数据格式错误"},
             {"an amount that is no number", "Add",
              R"({"djdate":"2024-04-05","kmdm":"KM-CASH","Records":[{"zydm":"ZY-1","sfgz":"1"},)"
              R"({"zydm":"ZY-2","sfgz":"x"}]})",
              2, "保存失败！"},
             {"a date that is no date", "Add",
              R"({"djdate":"soon","kmdm":"KM-CASH","Records":[{"zydm":"ZY-1","sfgz":"1"}]})", 2, "传入数据格式错误"},
             {"edit without rows", "Edit", edit + R"("Records":[]})", 2, "传入数据格式错误"},
             {"edit without operator", "Edit",
              R"({"djbh":"X","djdate":"2024-04-05","kmdm":"KM-CASH","Records":[{"flag":"3","mxguid":"A"}]})", 2,
              "传入数据格式错误"},
             {"list of no kind", "GetList", R"({"cztype":"3","djdate":"2024-04-05"})", 2, "传入数据格式错误"},
             {"list without date", "GetList", R"({"cztype":"1"})", 0, "没有信息返回"},
             {"saved list without number", "GetList", R"({"cztype":"2","djdate":"2024-04-05"})", 0, "没有信息返回"},
         })
        expectAnswer(row);
    // Head and lines are counted separately, so a line stored without its head would be noticed
    // too.
    EXPECT_EQ(count("t05a26"), 0);
    EXPECT_EQ(count("t05a27"), 0);
}

}  // namespace
