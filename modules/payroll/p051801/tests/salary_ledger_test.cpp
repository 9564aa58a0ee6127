// The salary ledger driven through the dispatch, and the view WageSearch0518
// it reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/payroll/common/payroll_testing.h"
#include "testkit/plan_watch.h"

using namespace orvo;
using namespace orvo::payroll::testing;

namespace {

// Stores payroll documents, asks the ledger for pages of them, and compares rows, running balances
// and sums with amounts worked out by hand or summed straight from the view. One fixture writes
// its documents with storing helpers, so that a test can fix their numbers and dates; the other
// enters them through the forms' own actions. Two tests read the view directly, because every
// figure of the ledger rests on its rows. The order of steps matters where openings are checked: a
// ledger read brings the stored months up to date, so only a change made after such a read shows
// whether its month is summed again.
class SalaryLedgerTest : public PayrollTest {
protected:
    SalaryLedgerTest() : PayrollTest("Tp051801", {"Plug_p051801"}) {}

    // Opening 100.25 for ZY-1 and 40 for ZY-3; then, for ZY-1, 13 salary
    // tables of 1000.5 (the months from 2023-01, each counting from its
    // month's last day) and 12 payments of 900.25 (each on the 15th of the
    // month after a table): 25 movements in all; one table of ZY-3 (BM-2)
    // of 700 for 2023-06.
    void storeYear() {
        // February has 28 days here because the tables run from 2023-01 to 2024-01 and never reach
        // February 2024. A fourteenth table would need the 29th.
        static const char* const kLastDay[] = {"31", "28", "31", "30", "31", "30",
                                               "31", "31", "30", "31", "30", "31"};
        storeOpening("ZY-1", 100.25);
        storeOpening("ZY-3", 40);
        for (int m = 0; m < 13; ++m) {
            // Each buffer must hold its text and the closing zero: 10 + 1 characters for a date, 7
            // + 1 for a month.
            char date[11], month[8], number[16];
            // The month index runs on past December: m = 12 gives the year 2023 + 1 and the month
            // 0 + 1, hence 2024-01-31.
            std::snprintf(date, sizeof date, "%04d-%02d-%s", 2023 + m / 12, m % 12 + 1, kLastDay[m % 12]);
            std::snprintf(month, sizeof month, "%04d-%02d", 2023 + m / 12, m % 12 + 1);
            std::snprintf(number, sizeof number, "GZB-%02d", m + 1);
            storeTable(number, date, month, {{"ZY-1", kBase, 1000.5}});
            // The thirteenth table gets no payment. GZZF-12 falls on 2024-01-15 and GZB-13 on
            // 2024-01-31, so tables and payments alternate strictly: movement 2k - 1 is table k
            // and movement 2k is payment k. The paging test counts on this.
            if (m < 12) {
                std::snprintf(date, sizeof date, "%04d-%02d-15", 2023 + (m + 1) / 12, (m + 1) % 12 + 1);
                std::snprintf(number, sizeof number, "GZZF-%02d", m + 1);
                storePayment(number, date, {{"ZY-1", 900.25}});
            }
        }
        // Shares its date with GZB-06, so a June ledger over everyone holds two tables on one day,
        // from two departments.
        storeTable("GZB-X", "2023-06-30", "2023-06", {{"ZY-3", kBase, 700}});
    }
    Json ledger(const std::string& request) { return call("GetList", request); }
};

// One row per document and employee: a table's lines net of deductions, a
// commission of a salary month on the month's last day, an adjustment
// (here lowering), a payment's lines; the salary and the commission
// openings.
TEST_F(SalaryLedgerTest, ViewRowsCarryTheirEffectOnTheBalance) {
    storeOpening("ZY-1", 100);
    storeCommissionOpening("ZY-1", 40);
    storeTable("GZB-1", "2024-03-31", "2024-03", {{"ZY-1", kBase, 3000}, {"ZY-1", kFine, 200}});
    storeCommission("TCD-1", "2024-03-10", "ZY-1", 100);
    storeAdjustment("TCTZD-1", "2024-04-02", "ZY-1", "1", 30);
    storePayment("GZZF-1", "2024-04-05", {{"ZY-1", 1000}, {"ZY-1", 0.5}});
    // The dash makes a NULL visible: a movement fills either yfje or sfje and leaves the other
    // NULL, which is why the ledger reads both through ifnull. The two openings agree in date and
    // empty number, so qcje has to settle their order, 40 before 100.
    DataSet view = rows(
        "SELECT djbh || '|' || djdate || '|' || djname || '|' || ifnull(yfje, '-') || '|' || "
        "ifnull(sfje, '-') || '|' || qcje || '|' || bmdm AS r FROM WageSearch0518 ORDER BY djdate, djbh, qcje");
    std::vector<std::string> seen;
    for (view.first(); !view.eof(); view.next()) seen.push_back(view.field("r").asString());
    // The table nets 3000 - 200 = 2800 and the payment's two lines add up to 1000.5. In qcje a
    // payment is negative, so a plain sum of qcje over rows is the balance they leave.
    EXPECT_EQ(seen, (std::vector<std::string>{"|1900-01-01|期初|-|-|40.0|BM-1", "|1900-01-01|期初|-|-|100.0|BM-1",
                                              "GZB-1|2024-03-31|工资表|2800.0|-|2800.0|BM-1",
                                              "TCD-1|2024-03-31|提成单|100.0|-|100.0|BM-1",
                                              "TCTZD-1|2024-04-02|提成调整单|-30.0|-|-30.0|BM-1",
                                              "GZZF-1|2024-04-05|工资支付单|-|1000.5|-1000.5|BM-1"}));
}

// The ledger's movements are the amounts that make the salary payable,
// document by document: every kind, including a table's commission column
// (not payable), a commission of a month without a table (not yet
// payable) and a deduction, groups to what yfgzcx holds.
TEST_F(SalaryLedgerTest, ViewMovementsAreThePayableRowsPerDocument) {
    storeOpening("ZY-1", 100);
    storeCommissionOpening("ZY-3", 25);
    // Dated in April but for the salary month March, so its movements must fall on 2024-03-31. For
    // ZY-1 they come to 3000 - 200 = 2800; the 90 of commission must not be added.
    storeTable("GZB-1", "2024-04-02", "2024-03",
               {{"ZY-1", kBase, 3000}, {"ZY-1", kFine, 200}, {"ZY-1", kCommission, 90}, {"ZY-2", kBase, 1500}});
    storeCommission("TCD-1", "2024-03-10", "ZY-1", 100);
    storeCommission("TCD-2", "2024-03-20", "ZY-2", 7.5);
    // April has no salary table, so this commission must be absent from both sides of the
    // comparison.
    storeCommission("TCD-3", "2024-04-20", "ZY-1", 60);
    storeAdjustment("TCTZD-1", "2024-04-02", "ZY-1", "1", 30);
    storeAdjustment("TCTZD-2", "2024-04-03", "ZY-3", "0", 12);
    storePayment("GZZF-1", "2024-04-05", {{"ZY-1", 1000}, {"ZY-2", 0.5}, {"ZY-1", 2}});
    // A second line for TCD-1, written straight to the table, so that one document has two lines
    // to add up: 100 + 11 = 111.
    ASSERT_TRUE(insert("t05a22", {{"djbh", "TCD-1"}, {"mxguid", "TCD-1-2"}, {"a4", 11}}));
    // A commission of March whose lines are all gone moves nothing.
    storeCommission("TCD-4", "2024-03-25", "ZY-1", 5);
    ASSERT_TRUE(exec("DELETE FROM t05a22 WHERE djbh = 'TCD-4'"));
    const auto grouped = [&](const std::string& sql) {
        std::vector<std::string> seen;
        DataSet set = rows(sql);
        for (set.first(); !set.eof(); set.next()) seen.push_back(set.field("r").asString());
        return seen;
    };
    const std::vector<std::string> ledger =
        grouped("SELECT zydm || '|' || djbh || '|' || djdate || '|' || qcje AS r FROM WageSearch0518 "
                "ORDER BY djdate, djbh, zydm, qcje");
    // The lists are compared element by element, so both queries must sort alike. Openings all
    // have an empty number and the same date; grouping them by amount as well keeps one employee's
    // openings of different amounts as separate rows, as the view shows them. For every other
    // document the CASE is NULL and changes nothing.
    EXPECT_EQ(ledger, grouped("SELECT zydm || '|' || djbh || '|' || djdate || '|' || total(je) AS r FROM yfgzcx "
                              "GROUP BY djdate, djbh, zydm, CASE WHEN djbh = '' THEN je END "
                              "ORDER BY djdate, djbh, zydm, total(je)"));
    EXPECT_EQ(ledger.size(), 10u) << "two openings, two employees of the table and of the payment, two March "
                                     "commissions with lines, two adjustments";
    // Indexes 0 and 1 are the openings, which sort first by date; 2 and 3 are the table's two
    // employees.
    EXPECT_EQ(ledger[2], "ZY-1|GZB-1|2024-03-31|2800.0");
    EXPECT_EQ(ledger[4], "ZY-1|TCD-1|2024-03-31|111.0") << "a commission's lines are one movement";
}

// Walks one employee's 25 movements through pages of 20, then tries the two page sizes and numbers
// that hold no movement. Every amount used is an exact binary fraction, so the sums can be
// compared without a tolerance.
TEST_F(SalaryLedgerTest, PagesCarryTheRunningBalance) {
    storeYear();
    Json page1 = ledger(R"({"page":1,"Rows":20,"sdate":"0","edate":"2023-06-30","zydm":"ZY-1"})");
    ASSERT_EQ(page1.I("ReturnCode"), 0) << page1.dump();
    auto rows1 = records(page1);
    // The opening row takes one place, so the page holds movements 1 to 19 only.
    ASSERT_EQ(rows1.size(), 20u);
    EXPECT_EQ(page1.I("total"), 26) << "a single 0 bound means the whole history";
    EXPECT_TRUE(hasMembers(rows1[0], {{"id", "1"},
                                      {"djbh", ""},
                                      {"djdate", ""},
                                      {"djname", "期初"},
                                      {"yfje", "0"},
                                      {"sfje", "0"},
                                      {"yuje", "100.25"}}));
    EXPECT_TRUE(hasMembers(rows1[1], {{"id", "2"},
                                      {"djbh", "GZB-01"},
                                      {"djdate", "2023-01-31"},
                                      {"djname", "工资表"},
                                      {"yfje", "1000.5"},
                                      {"sfje", "0"},
                                      {"yuje", "1100.75"}}))
        << "the rows keep their decimals";
    EXPECT_TRUE(hasMembers(rows1[2], {{"djbh", "GZZF-01"}, {"yfje", "0"}, {"sfje", "900.25"}, {"yuje", "200.5"}}));
    // These sums cover the whole range, not the page: the last table and the last payments lie on
    // page 2 and are counted here too.
    EXPECT_EQ(page1.D("yfje"), 13 * 1000.5);
    EXPECT_EQ(page1.D("sfje"), 12 * 900.25);

    const Json page2 = ledger(R"({"page":2,"Rows":20,"sdate":"0","edate":"0","zydm":"ZY-1"})");
    const auto rows2 = records(page2);
    // Page 2 starts at movement 20, after an offset of 19, and 25 - 19 = 6 movements are left. A
    // row's id is its movement number plus one, because the opening row has id 1.
    ASSERT_EQ(rows2.size(), 6u);
    EXPECT_EQ(column(page2, "id"), (std::vector<std::string>{"21", "22", "23", "24", "25", "26"}));
    // Movement 20 is the 10th payment: ten tables and ten payments before it.
    EXPECT_TRUE(hasMembers(rows2[0], {{"djbh", "GZZF-10"}, {"yuje", "1102.75"}}));
    // 100.25 + 13 x 1000.5 - 12 x 900.25 = 2303.75. The balance carries over the page break
    // because the running sum is taken over the range before the page is cut out.
    EXPECT_TRUE(hasMembers(rows2[5], {{"djbh", "GZB-13"}, {"yuje", "2303.75"}}));

    // With one row a page, the opening row fills page 1 and the last movement number is 0, so no
    // movement is read. Page 3 of 20 starts at movement 40, beyond the 25, and has no opening row
    // either.
    EXPECT_EQ(records(ledger(R"({"page":1,"Rows":1,"sdate":"0","edate":"0","zydm":"ZY-1"})")).size(), 1u);
    EXPECT_EQ(records(ledger(R"({"page":3,"Rows":20,"sdate":"0","edate":"0","zydm":"ZY-1"})")).size(), 0u);
}

// All cases have two real dates, so their openings come from the stored monthly totals, and each
// starts on the first of a month, so no single days are added.
TEST_F(SalaryLedgerTest, PeriodAndFiltersApplyToOpeningMovementsAndTotals) {
    storeYear();
    struct Case {
        const char* what;
        std::string request;
        std::string opening;
        std::int64_t total;
        double yfje, sfje;
    };
    // March opens at 100.25 + 2 x 1000.5 - 900.25 = 1201. For everyone, June opens at 1501.75 for
    // ZY-1 (five tables, four payments) plus 40 for ZY-3. ZY-1 does not belong to BM-2, so that
    // pair matches nothing, yet the opening row is still returned and total is 1.
    for (const Case& c : std::vector<Case>{
             {"a period after some movements", R"("sdate":"2023-03-01","edate":"2023-03-31","zydm":"ZY-1")", "1201",
              3, 1000.5, 900.25},
             {"the department", R"("sdate":"2023-06-01","edate":"2023-06-30","bmdm":"BM-2")", "40", 2, 700, 0},
             {"department and employee", R"("sdate":"2023-01-01","edate":"2023-12-31","bmdm":"BM-2","zydm":"ZY-1")",
              "0", 1, 0, 0},
             {"everyone", R"("sdate":"2023-06-01","edate":"2023-06-30")", "1541.75", 4, 1700.5, 900.25},
         }) {
        SCOPED_TRACE(c.what);
        const Json reply = ledger(R"({"page":1,"Rows":10,)" + c.request + "}");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(records(reply)[0].S("yuje"), c.opening);
        EXPECT_EQ(reply.I("total"), c.total);
        EXPECT_EQ(reply.D("yfje"), c.yfje);
        EXPECT_EQ(reply.D("sfje"), c.sfje);
    }
}

// Every read of the view over a period, the rebuild of a month's stored
// totals among them, finds each commission document's lines through their
// index: left to itself, SQLite builds an index of its own over every
// commission line of the book for each read.
TEST_F(SalaryLedgerTest, AMonthsReadsFindTheCommissionLinesThroughTheirIndex) {
    storeTable("GZB-1", "2024-03-31", "2024-03", {{"ZY-1", kBase, 3000}});
    storeCommission("TCD-1", "2024-03-10", "ZY-1", 100);
    testkit::PlanWatch watch(ORVO_BaseDB->Connection(), testkit::PlanWatch::Record::Everything);
    // A start in mid-month makes the opening use both of its sources: the stored totals up to
    // March, and the view for 1 to 14 April. A start on the 1st would skip the second read.
    const Json reply = ledger(R"({"page":1,"Rows":10,"sdate":"2024-04-15","edate":"2024-04-30","zydm":"ZY-1"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    ASSERT_FALSE(records(reply).empty()) << reply.dump();
    EXPECT_EQ(records(reply)[0].S("yuje"), "3100") << "the opening holds March's table and commission";

    // Guards the loop below: if the months were already up to date, no rebuild would run and its
    // plan would go unchecked without any failure.
    bool rebuilt = false;
    for (const auto& plan : watch.plansReading({"WageSearch0518"})) {
        rebuilt = rebuilt || plan.sql.find("INSERT INTO payroll_month_totals") != std::string::npos;
        // The commission lines (cl) are searched through an index of
        // theirs, and never through an automatic one: each time the rows
        // reach them (their sum, and whether a document has any).
        std::vector<std::string> lines;
        for (const std::string& step : plan.steps)
            if (step.rfind("SEARCH cl ", 0) == 0 || step.rfind("SCAN cl", 0) == 0) lines.push_back(step);
        // Without this, a view that no longer calls the commission lines cl would match no step
        // and pass with nothing checked.
        ASSERT_FALSE(lines.empty()) << plan.text();
        // The prefix rejects a full scan as well as an automatic index, which SQLite reports with
        // the word AUTOMATIC before INDEX.
        for (const std::string& step : lines)
            EXPECT_TRUE(step.rfind("SEARCH cl USING INDEX t05a22_", 0) == 0 ||
                        step.rfind("SEARCH cl USING COVERING INDEX t05a22_", 0) == 0)
                << plan.text();
    }
    EXPECT_TRUE(rebuilt) << "a month's rebuild is among the reads";
}

// The whole road through the pages: a table entered, the payment proposed
// from it and entered, both in the ledger.
class PayrollRoadTest : public PayrollTest {
protected:
    PayrollRoadTest() : PayrollTest("Tp051801", {"Plug_p050801", "Plug_p050803", "Plug_Gzqc", "Plug_p051801"}) {}
    Json ledger(const std::string& request) { return call("GetList", request); }
};

// ZY-2's opening of 10 is part of what the payment form proposes, 10 + 2500 = 2510, while ZY-1 is
// owed 3000.5 - 200 = 2800.5. Paying both in full must bring the ledger to 0.
TEST_F(PayrollRoadTest, EnteredTableAndPaymentReachTheLedger) {
    storeOpening("ZY-2", 10);
    keys["BASE"] = kBase;
    keys["FINE"] = kFine;
    Json reply = call("Tp050801", "Add",
                      fill(R"({"djdate":"2024-03-31","gzmonth":"2024-03","Records":[)"
                           R"({"zydm":"ZY-1","<BASE>":"3000.5","<FINE>":"200"},{"zydm":"ZY-2","<BASE>":"2500"}]})"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    const std::string table = reply.S("djbh");

    reply = call("Tp050803", "GetList", R"({"cztype":"1","djdate":"2024-04-10"})");
    std::string paid = "[";
    for (const Json& row : records(reply))
        if (row.S("yfhj") != "0") paid += R"({"zydm":")" + row.S("zydm") + R"(","sfgz":")" + row.S("yfhj") + R"("},)";
    // Overwrites the comma after the last entry. If nothing were proposed it would replace the
    // opening bracket, and the comparison below would fail.
    paid.back() = ']';
    EXPECT_EQ(paid, R"([{"zydm":"ZY-2","sfgz":"2510"},{"zydm":"ZY-1","sfgz":"2800.5"}])");
    reply = call("Tp050803", "Add", R"({"djdate":"2024-04-10","kmdm":"KM-CASH","Records":)" + paid + "}");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    const std::string payment = reply.S("djbh");

    reply = call("GetList", R"({"page":1,"Rows":10,"sdate":"2024-01-01","edate":"2024-12-31","bmdm":"BM-1"})");
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{"", table, table, payment, payment}));
    // Rows of one document follow the employee code: 10 + 2800.5 = 2810.5, + 2500 = 5310.5, then -
    // 2800.5 = 2510 and - 2510 = 0. The sums differ by the opening, which is paid but is no
    // movement of the period.
    EXPECT_EQ(column(reply, "yuje"), (std::vector<std::string>{"10", "2810.5", "5310.5", "2510", "0"}));
    EXPECT_EQ(reply.D("yfje"), 5300.5);
    EXPECT_EQ(reply.D("sfje"), 5310.5);
}

// The ledger's openings over whole months come from stored monthly totals:
// after every change made through the forms, each opening and last balance
// is the sum of the movements themselves. Each change comes after the
// ledgers before it summed the months, so a change that leaves a month
// unmarked shows as a wrong opening.
TEST_F(PayrollRoadTest, OpeningsFollowEveryChangeMadeThroughTheForms) {
    keys["BASE"] = kBase;
    keys["FINE"] = kFine;
    keys["WAGES"] = "4cf9c517-28a6-4c1c-8b39-d9fa9fc42359";  // the delivered wages payable
    // Uses EXPECT because the lambda returns the reply, and a fatal ASSERT works only in a
    // function returning void.
    auto succeeds = [](const Json& reply) {
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return reply;
    };
    auto table = [&](const std::string& month, const std::string& lines) {
        return succeeds(call("Tp050801", "Add",
                             fill(R"({"djdate":")" + month + R"(-28","gzmonth":")" + month + R"(","Records":[)" +
                                  lines + "]}")))
            .S("djbh");
    };
    auto pay = [&](const std::string& date, const std::string& lines) {
        return succeeds(call("Tp050803", "Add", R"({"djdate":")" + date + R"(","kmdm":"KM-CASH","Records":)" + lines + "}"))
            .S("djbh");
    };
    // A summed history: an opening, tables for January to March, payments.
    keys["Q1"] = succeeds(call("TGzqc", "Add", fill(R"({"kmdm":"<WAGES>","zydm":"ZY-1","a1":100.25})"))).S("jldm");
    table("2024-01", R"({"zydm":"ZY-1","<BASE>":"3000.5","<FINE>":"200"},{"zydm":"ZY-3","<BASE>":"1500"})");
    table("2024-02", R"({"zydm":"ZY-1","<BASE>":"3100"},{"zydm":"ZY-2","<BASE>":"2000.75"})");
    keys["P1"] = pay("2024-02-10", R"([{"zydm":"ZY-1","sfgz":"2800.5"},{"zydm":"ZY-3","sfgz":"1000"}])");
    // The identifier of ZY-3's line, which a later change needs to edit that line in place.
    keys["P1L"] = value("SELECT mxguid FROM t05a27 WHERE djbh = ? AND zydm = 'ZY-3'", {keys["P1"]});

    // The reference value: summed from the view on each call, without the stored totals, and
    // formatted like the ledger's balance column so that the texts can be compared.
    auto owedBefore = [&](const std::string& filter, const SqlParams& params) {
        DataSet sum = rows("SELECT total(qcje) AS s FROM WageSearch0518 WHERE djdate < ?" + filter, params);
        return formatNumber15(sum.field("s").asFloat());
    };
    auto expectTheMovementsBalances = [&] {
        struct Filter {
            std::string request, sql, value;
        };
        // The 1st of a month needs whole months alone; the 15th and the 20th add the days before
        // them. The last start lies after every movement, so there the opening row is also the
        // final one.
        for (const std::string from : {"2024-02-01", "2024-02-15", "2024-03-20", "2024-05-01"})
            for (const Filter& f : std::vector<Filter>{{"", "", ""},
                                                       {R"(,"zydm":"ZY-1")", " AND zydm = ?", "ZY-1"},
                                                       {R"(,"zydm":"ZY-3")", " AND zydm = ?", "ZY-3"},
                                                       {R"(,"bmdm":"BM-1")", " AND bmdm = ?", "BM-1"},
                                                       {R"(,"bmdm":"BM-2")", " AND bmdm = ?", "BM-2"}}) {
                SCOPED_TRACE(from + f.request);
                const Json reply = ledger(R"({"page":1,"Rows":100,"sdate":")" + from + R"(","edate":"2024-12-31")" +
                                          f.request + "}");
                const auto shown = column(reply, "yuje");
                // A failure here leaves only this lambda, so the remaining changes are still made
                // and checked.
                ASSERT_FALSE(shown.empty()) << reply.dump();
                const auto params = [&](const std::string& day) {
                    return f.value.empty() ? SqlParams{day} : SqlParams{day, f.value};
                };
                EXPECT_EQ(shown.front(), owedBefore(f.sql, params(from)));
                // The last row is the balance at the year's end only while all movements fit on
                // the one page of 100.
                EXPECT_EQ(shown.back(), owedBefore(f.sql, params("2025-01-01")));
            }
    };

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes build on each other and must keep their order: the opening Q1 is first moved
    // from ZY-1 to ZY-2 and deleted at the end. A move affects two employees, so the totals of
    // both the old and the new one must follow.
    const std::vector<Change> changes = {
        {"a salary opening added", [&] { succeeds(call("TGzqc", "Add", fill(R"({"kmdm":"<WAGES>","zydm":"ZY-3","a1":40})"))); }},
        {"a salary opening moved to another employee and amount",
         [&] { succeeds(call("TGzqc", "Edit", fill(R"({"kmdm":"<WAGES>","jldm":"<Q1>","zydm":"ZY-2","a1":75.5})"))); }},
        {"a salary table added to a summed month",
         [&] { table("2024-01", R"({"zydm":"ZY-2","<BASE>":"500"},{"zydm":"ZY-3","<FINE>":"20.5"})"); }},
        {"a salary payment added", [&] { pay("2024-03-05", R"([{"zydm":"ZY-2","sfgz":"1200"}])"); }},
        {"a salary payment's line moved to another employee and amount",
         [&] {
             succeeds(call("Tp050803", "Edit",
                           fill(R"({"djbh":"<P1>","djdate":"2024-02-10","kmdm":"KM-CASH","czydm":"SOMEONE","Records":[)"
                                R"({"flag":"2","mxguid":"<P1L>","zydm":"ZY-2","sfgz":"900"}]})")));
         }},
        {"a salary opening deleted", [&] { succeeds(call("TGzqc", "Delete", fill(R"({"kmdm":"<WAGES>","jldm":"<Q1>"})"))); }},
    };
    {
        // Also sums the months for the first time, so that the first change already meets stored
        // totals that it could leave stale.
        SCOPED_TRACE("before any change");
        expectTheMovementsBalances();
    }
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        expectTheMovementsBalances();
    }
}

// Bounds are compared as text, and "0" sorts before any date. A start date with the end "0"
// therefore counts as reversed, whereas the start "0" with an end date asks for the whole history.
// A missing bound gives an empty list, but one that is no date is malformed.
TEST_F(SalaryLedgerTest, MissingOrReversedBoundsAnswerNoRows) {
    for (const testkit::Answer& row : std::vector<testkit::Answer>{
             {"no JSON", "GetList", "x", 2, "传入数据格式错误"},
             {"no end", "GetList", R"({"page":1,"Rows":10,"sdate":"2023-01-01"})", 0, "没有信息返回"},
             {"a date with an open end", "GetList", R"({"page":1,"Rows":10,"sdate":"2023-01-01","edate":"0"})", 0,
              "没有信息返回"},
             {"reversed", "GetList", R"({"page":1,"Rows":10,"sdate":"2023-02-01","edate":"2023-01-01"})", 0,
              "没有信息返回"},
             {"a bound that is no date", "GetList", R"({"page":1,"Rows":10,"sdate":"x","edate":"y"})", 2,
              "传入数据格式错误"},
             {"a page that is no number", "GetList", R"({"page":"one","Rows":10,"sdate":"0","edate":"0"})", 2,
              "传入数据格式错误"},
         }) {
        const Json reply = expectAnswer(row);
        if (row.code == 0) {
            EXPECT_EQ(reply.I("total"), 0) << row.what;
        }
    }
}

}  // namespace
