// The income and expense rows (pl_rows) one case per arm, the profit views
// over them, and that a view's date bound reaches every arm's index.
#include <sqlite3.h>

#include <map>
#include <set>

#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Fixture of one small hand-made document set from which pl_rows and the profit views over it
// yield amounts that can be checked by head. The documents are dated from 2024-01-05 to
// 2024-03-15, inside the January to March range the view tests query. The tests share the exact
// numbers: a changed or added document alters the rows expected for it and also the totals and row
// counts of the views that contain its accounts.
class ProfitViews : public testkit::ModuleTest {
protected:
    ProfitViews() : ModuleTest("", {}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // These accounts must be in the chart before the documents are built, because kmdm() looks
        // up 3005 and 4004 further down and the accrual names KM-YT directly.
        for (const auto& a : std::vector<std::vector<std::string>>{
                 {"KM-YT", "3003001", "3003", "YTXSF"}, {"KM-BGF", "3005", "3", "BGF"}, {"KM-LX", "4004", "4", "LXSR"}})
            ASSERT_TRUE(insert("t01a08", {{"kmdm", a[0]}, {"bh", a[1]}, {"parent", a[2]}, {"a4", a[3]}, {"zt", 1}}));
        // The unit cost exists for 202401 alone. January sales of 2 pieces therefore cost 2 * 6 =
        // 12 on 3001, while XS-4 of February finds no cost and gets no 3001 row.
        ASSERT_TRUE(insert("t01a29", {{"spdm", "SP-1"}, {"months", "202401"}, {"cb", 6.0}}));
        // The rate for KP-1 turns the input invoice JX-1 into tax: 2 * 50 * 0.03 = 3.
        ASSERT_TRUE(insert("t01a07", {{"kpdwdm", "KP-1"}, {"a10", 0.03}}));

        // Sales: invoiced 201, 202 and 203; a 201 without invoice and cost.
        for (const auto& [djbh, type, date, invoiced] :
             std::vector<std::tuple<std::string, std::string, std::string, int>>{{"XS-1", "201", "2024-01-10", 1},
                                                                                 {"XS-2", "202", "2024-01-11", 1},
                                                                                 {"XS-3", "203", "2024-01-12", 1},
                                                                                 {"XS-4", "201", "2024-02-01", 0}}) {
            ASSERT_TRUE(insert(
                "t03a01", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", date}, {"khdm", "K1"}, {"a4", invoiced}}));
            // The amount on 4001 is 2 * 10 = 20 and the tax on 3004 is 2 * 10 * 0.1 = 2. Type 203
            // turns all three accounts negative. XS-4 has a3 = 0 and so no tax row, but its sale
            // still counts on 4001.
            ASSERT_TRUE(insert("t03a02", {{"mxguid", djbh + "-1"},
                                          {"djbh", djbh},
                                          {"spdm", "SP-1"},
                                          {"a1", 2.0},
                                          {"a2", 10.0},
                                          {"a3", invoiced},
                                          {"a4", 2.0},
                                          {"a5", 10.0},
                                          {"a6", 0.1},
                                          {"zydm", "Z1"}}));
        }
        ASSERT_TRUE(insert("t03a07", {{"djbh", "TZ-1"},
                                      {"djtypebh", "302"},
                                      {"djdate", "2024-01-13"},
                                      {"khdm", "K1"},
                                      {"spdm", "SP-1"},
                                      {"zydm", "Z1"},
                                      {"mxguid", "TZ-1"},
                                      {"a1", 1},
                                      {"a3", 7.0}}));
        // The counterpart of TZ-1 with the same amount and entity: type 302 with a1 = 1 counts as
        // -7 on 4001, type 301 with a1 = 0 as +7. The two cancel in a total, so the sign shows in
        // the rows of each document.
        ASSERT_TRUE(insert("t03a07", {{"djbh", "TZ-2"},
                                      {"djtypebh", "301"},
                                      {"djdate", "2024-01-13"},
                                      {"khdm", "K1"},
                                      {"spdm", "SP-1"},
                                      {"zydm", "Z1"},
                                      {"mxguid", "TZ-2"},
                                      {"a1", 0},
                                      {"a3", 7.0}}));
        // Purchase side: a goods rebate with its fee, a cash rebate, a
        // purchase with a discount and an invoiced line, a return, a
        // supplier payment with a discount.
        purchase("FL-1", "103", {{"a5", 4.0}}, {{"a7", "任务达成"}, {"a1", 2.0}, {"a2", 3.0}});
        // A rebate's account follows the text in a7. FL-1 yields 2 * 3 = 6 on 4002001 from its
        // line and its fee of 4 on 3002001 from its head; FL-2 yields the 9 of its head on
        // 4002004. The head of FL-2 carries SP-1 and its line SP-2, so the expected SP-2 proves
        // that the product is taken from the line.
        purchase("FL-2", "104", {{"a4", 9.0}}, {{"a7", "其他"}, {"spdm", "SP-2"}});
        // The purchase lowers costs twice: the discount a11 gives -2 on 3002002, and the invoiced
        // line gives -(1 * 10 * 0.13) = -1.3 on 3004.
        purchase("CG-1", "101", {{"a11", 2.0}}, {{"a3", 1}, {"a4", 1.0}, {"a5", 10.0}, {"a8", 0.13}});
        // The return has the same line as CG-1, so its tax comes back as +1.3. Without a discount
        // in the head there is no 3002002 row.
        purchase("CG-2", "102", {}, {{"a3", 1}, {"a4", 1.0}, {"a5", 10.0}, {"a8", 0.13}});
        // This head has no lines and is inserted without purchase(). It supplies just the product
        // SP-3 for the payment below, whose own date and salesman are the ones expected in the
        // row.
        ASSERT_TRUE(
            insert("t02a01", {{"djbh", "CG-9"}, {"djtypebh", "101"}, {"djdate", "2024-01-05"}, {"spdm", "SP-3"}}));
        // The discount of 1.5 counts as -1.5 on 3002002, dated by fkdate 2024-01-20 and not by the
        // purchase date 2024-01-05. The paid amount of 100 enters no row.
        ASSERT_TRUE(insert("t02a03", {{"mxguid", "FK-1"},
                                      {"djbh", "CG-9"},
                                      {"a1", 1.5},
                                      {"a2", 100.0},
                                      {"fkdate", "2024-01-20"},
                                      {"zydm", "Z3"}}));
        // A receipt: a discount on XS-1's line, an allocation without one.
        ASSERT_TRUE(
            insert("t03a04", {{"djbh", "SK-1"}, {"djtypebh", "501"}, {"djdate", "2024-01-25"}, {"khdm", "K1"}}));
        // The receipt line names no product or salesman. The SP-1 and Z1 of its row come from the
        // sales line that xsmxguid points to.
        ASSERT_TRUE(insert(
            "t03a05", {{"mxguid", "SK-1-1"}, {"djbh", "SK-1"}, {"xsmxguid", "XS-1-1"}, {"a2", 1.0}, {"a3", 10.0}}));
        // With no a2 this allocation must yield no row at all. A row of amount 0 would leave the
        // sums alone but raise the row counts expected of the business cost views.
        ASSERT_TRUE(insert("t03a05", {{"mxguid", "SK-1-2"}, {"djbh", "SK-1"}, {"xsmxguid", "XS-4-1"}, {"a3", 10.0}}));
        // A loss, an overflow and a gift.
        for (const auto& [djbh, type] :
             std::vector<std::pair<std::string, std::string>>{{"SY-1", "701"}, {"SY-2", "702"}, {"ZS-1", "703"}}) {
            ASSERT_TRUE(insert("t03a12", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", "2024-01-26"}}));
            // Each line is worth 1 * 5. Type 701 counts +5 and 702 counts -5, both on 3002003,
            // while 703 counts +5 on 3002004.
            ASSERT_TRUE(insert("t03a13", {{"mxguid", djbh + "-1"},
                                          {"djbh", djbh},
                                          {"spdm", "SP-1"},
                                          {"a1", 1.0},
                                          {"a2", 5.0},
                                          {"khdm", "K1"},
                                          {"zydm", "Z1"}}));
        }
        // Wages of January: a payment item, a deduction and the preset item;
        // a commission of January and one of March (no salary table then);
        // a commission adjustment lowering wages.
        ASSERT_TRUE(insert("t05a23", {{"lmguid", "I0"}, {"lm", "基本工资"}, {"lb", "0"}}));
        // The item's lb decides the sign: "0" adds to the wages, "1" subtracts from them.
        ASSERT_TRUE(insert("t05a23", {{"lmguid", "I1"}, {"lm", "扣款"}, {"lb", "1"}}));
        // The table is made out on 2024-02-05 for 2024-01. Its rows are expected on 2024-01-31,
        // the last day of the salary month, so a range ending in January still includes them.
        ASSERT_TRUE(insert("t05a24",
                           {{"djbh", "GZ-1"}, {"djtypebh", "1201"}, {"djdate", "2024-02-05"}, {"gzmonth", "2024-01"}}));
        // The wages are 100 - 10 = 90 in two rows. The third item must stay out, otherwise the sum
        // would be 140.
        for (const auto& [item, amount] : std::vector<std::pair<std::string, double>>{
                 {"I0", 100}, {"I1", 10}, {"c2d8aaed-f7bb-4b3e-90ae-1aff05077215", 50}})
            ASSERT_TRUE(insert(
                "t05a25",
                {{"mxguid", "GZ-1-" + item}, {"djbh", "GZ-1"}, {"zydm", "Z1"}, {"lmguid", item}, {"a1", amount}}));
        for (const auto& [djbh, date] :
             std::vector<std::pair<std::string, std::string>>{{"TC-1", "2024-01-15"}, {"TC-2", "2024-03-15"}}) {
            // The salesman differs on purpose: the head has Z2 and the line Z1, and the row is
            // expected under Z2. TC-1 moves to 2024-01-31 like the wages of its month, and TC-2
            // yields nothing because March has no salary table.
            ASSERT_TRUE(insert("t05a21", {{"djbh", djbh}, {"djtypebh", "1103"}, {"djdate", date}, {"jsrdm", "Z2"}}));
            ASSERT_TRUE(insert("t05a22", {{"djbh", djbh},
                                          {"mxguid", djbh + "-1"},
                                          {"khdm", "K1"},
                                          {"spdm", "SP-1"},
                                          {"zydm", "Z1"},
                                          {"a4", 3.0}}));
        }
        // An adjustment keeps its own date, unlike the wages and commissions, and with tzlx "1"
        // its 4 counts as -4.
        ASSERT_TRUE(insert("t05a28", {{"djbh", "TT-1"},
                                      {"djtypebh", "1104"},
                                      {"djdate", "2024-01-20"},
                                      {"zydm", "Z1"},
                                      {"tzlx", "1"},
                                      {"a1", 4.0}}));
        // An accrual on 3003001.
        ASSERT_TRUE(
            insert("t05a12", {{"djbh", "YT-1"}, {"djtypebh", "1001"}, {"djdate", "2024-01-31"}, {"kmdm", "KM-YT"}}));
        ASSERT_TRUE(insert(
            "t05a13",
            {{"djbh", "YT-1"}, {"mxguid", "YT-1-1"}, {"khdm", "K1"}, {"spdm", "SP-1"}, {"zydm", "Z1"}, {"a4", 2.0}}));
        // Input invoices, one taken for deduction.
        for (const auto& [djbh, taken] : std::vector<std::pair<std::string, int>>{{"JX-1", 1}, {"JX-2", 0}}) {
            // JX-1 and JX-2 differ in sfzjgp alone, so the missing rows of JX-2 can have no other
            // cause.
            ASSERT_TRUE(insert("t04a01", {{"djbh", djbh},
                                          {"djtypebh", "802"},
                                          {"djdate", "2024-01-27"},
                                          {"kpdwdm", "KP-1"},
                                          {"sfzjgp", taken},
                                          {"zydm", "Z2"}}));
            ASSERT_TRUE(insert("t04a02",
                               {{"mxguid", djbh + "-1"}, {"djbh", djbh}, {"spdm", "SP-1"}, {"a1", 2.0}, {"a2", 50.0}}));
        }
        // Other income on 4003, 4001 (not counted there) and 4004.
        ASSERT_TRUE(insert("t05a06", {{"djbh", "QT-1"}, {"djtypebh", "903"}, {"djdate", "2024-01-28"}}));
        // The 8 on 4001 must not appear: Profit_Sales_In would otherwise total 48 instead of 40.
        // The line on 4004 goes to another customer and belongs to no view tested by total, so
        // Profit_Other_In stays at 5.
        for (const auto& [mxguid, bh, amount, dwdm] :
             std::vector<std::tuple<std::string, std::string, double, std::string>>{
                 {"QT-1-1", "4003", 5, "K1"}, {"QT-1-2", "4001", 8, "K1"}, {"QT-1-3", "4004", 6, "K2"}})
            ASSERT_TRUE(insert("t05a07", {{"mxguid", mxguid},
                                          {"djbh", "QT-1"},
                                          {"kmdm", kmdm(bh)},
                                          {"a1", amount},
                                          {"dwdm", dwdm},
                                          {"zydm", "Z1"}}));
        // An expense voucher: a line on 3005 partly allocated, a line on a
        // fixed account no voucher may count, a line on the invoicing fee.
        ASSERT_TRUE(insert("t05a01", {{"djbh", "FY-1"}, {"djtypebh", "901"}, {"djdate", "2024-01-29"}}));
        // The 5 on 3002002 must be dropped, or the business cost by salesman would be 103.5
        // instead of 98.5. The 3 on 3002001 is kept, although the rebate FL-1 writes to that
        // account too.
        for (const auto& [mxguid, bh, amount] : std::vector<std::tuple<std::string, std::string, double>>{
                 {"FY-1-1", "3005", 10}, {"FY-1-2", "3002002", 5}, {"FY-1-3", "3002001", 3}})
            ASSERT_TRUE(insert(
                "t05a02", {{"mxguid", mxguid}, {"djbh", "FY-1"}, {"kmdm", kmdm(bh)}, {"a1", amount}, {"zydm", "Z1"}}));
        // Of the 10 on FY-1-1, 4 are allocated here and take this customer and product. The
        // remaining 6 form a second row that has just the voucher line's salesman.
        ASSERT_TRUE(insert("t05a03", {{"mxguid", "FY-1-1-A"},
                                      {"djbh", "FY-1"},
                                      {"zbmxguid", "FY-1-1"},
                                      {"khdm", "K1"},
                                      {"spdm", "SP-1"},
                                      {"a1", 4.0}}));
    }

    // Reads the account's code from the chart by its number, so the tests need not know the codes
    // of accounts they did not insert themselves.
    std::string kmdm(const std::string& bh) { return value("SELECT kmdm FROM t01a08 WHERE bh = ?", {bh}); }

    // Inserts a purchase-side head and its single line, named djbh + "-1". The date, salesman Z2
    // and product SP-1 of the head are the same for every document made here. It returns void
    // because ASSERT_TRUE leaves the function with a plain return.
    void purchase(const std::string& djbh, const std::string& type, const SqlNamedParams& head,
                  const SqlNamedParams& line) {
        SqlNamedParams h = head;
        h.set("djbh", djbh).set("djtypebh", type).set("djdate", "2024-01-15").set("zydm", "Z2").set("spdm", "SP-1");
        ASSERT_TRUE(insert("t02a01", h));
        SqlNamedParams l = line;
        l.set("mxguid", djbh + "-1").set("djbh", djbh);
        // SP-1 is filled in just where the caller gave no product, so that FL-2 keeps its SP-2.
        bool product = false;
        for (const auto& item : l.items) product = product || item.first == "spdm";
        if (!product) l.set("spdm", "SP-1");
        ASSERT_TRUE(insert("t02a02", l));
    }

    // The rows of a document: "bh date amount khdm/spdm/zydm", by account.
    std::vector<std::string> rowsOf(const std::string& djbh) {
        // Rows of the same account, date and entity are summed, so the wages 100 and -10 appear as
        // one line of 90. The format prints whole amounts without decimals and hides binary
        // rounding, as in -1.3. Lines are sorted as text, and the expected lists must be in that
        // order.
        DataSet r = rows(
            "SELECT bh || ' ' || djdate || ' ' || printf('%.10g', total(je)) || ' ' || khdm || '/' || "
            "spdm || '/' || zydm AS line FROM pl_rows WHERE djbh = ? "
            "GROUP BY bh, djdate, khdm, spdm, zydm ORDER BY line",
            {djbh});
        std::vector<std::string> out;
        for (r.first(); !r.eof(); r.next()) out.push_back(r.field("line").asString());
        return out;
    }
};

TEST_F(ProfitViews, EveryArmCountsItsAccountSignDateAndEntity) {
    using V = std::vector<std::string>;
    // An empty list is a real expectation: the document must yield no row.
    const std::vector<std::pair<std::string, V>> cases = {
        {"XS-1", {"3001 2024-01-10 12 K1/SP-1/Z1", "3004 2024-01-10 2 K1/SP-1/Z1", "4001 2024-01-10 20 K1/SP-1/Z1"}},
        {"XS-2", {"3001 2024-01-11 12 K1/SP-1/Z1", "3004 2024-01-11 2 K1/SP-1/Z1", "4001 2024-01-11 20 K1/SP-1/Z1"}},
        {"XS-3", {"3001 2024-01-12 -12 K1/SP-1/Z1", "3004 2024-01-12 -2 K1/SP-1/Z1", "4001 2024-01-12 -20 K1/SP-1/Z1"}},
        {"XS-4", {"4001 2024-02-01 20 K1/SP-1/Z1"}},
        {"TZ-1", {"4001 2024-01-13 -7 K1/SP-1/Z1"}},
        {"TZ-2", {"4001 2024-01-13 7 K1/SP-1/Z1"}},
        {"FL-1", {"3002001 2024-01-15 4 /SP-1/Z2", "4002001 2024-01-15 6 /SP-1/Z2"}},
        {"FL-2", {"4002004 2024-01-15 9 /SP-2/Z2"}},
        {"CG-1", {"3002002 2024-01-15 -2 /SP-1/Z2", "3004 2024-01-15 -1.3 /SP-1/Z2"}},
        {"CG-2", {"3004 2024-01-15 1.3 /SP-1/Z2"}},
        {"CG-9", {"3002002 2024-01-20 -1.5 /SP-3/Z3"}},
        {"SK-1", {"3002002 2024-01-25 1 K1/SP-1/Z1"}},
        {"SY-1", {"3002003 2024-01-26 5 K1/SP-1/Z1"}},
        {"SY-2", {"3002003 2024-01-26 -5 K1/SP-1/Z1"}},
        {"ZS-1", {"3002004 2024-01-26 5 K1/SP-1/Z1"}},
        {"GZ-1", {"3002005 2024-01-31 90 //Z1"}},
        {"TC-1", {"3002005 2024-01-31 3 K1/SP-1/Z2"}},
        {"TC-2", {}},
        {"TT-1", {"3002005 2024-01-20 -4 //Z1"}},
        {"YT-1", {"3003001 2024-01-31 2 K1/SP-1/Z1"}},
        {"JX-1", {"3004 2024-01-27 -3 /SP-1/Z2"}},
        {"JX-2", {}},
        {"QT-1", {"4003 2024-01-28 5 K1//Z1", "4004 2024-01-28 6 K2//Z1"}},
        {"FY-1", {"3002001 2024-01-29 3 //Z1", "3005 2024-01-29 4 K1/SP-1/Z1", "3005 2024-01-29 6 //Z1"}},
    };
    for (const auto& [djbh, want] : cases) EXPECT_EQ(rowsOf(djbh), want) << djbh;
    // Every row names the account of its code.
    EXPECT_EQ(count("pl_rows p", "p.kmdm IS NOT (SELECT kmdm FROM t01a08 WHERE bh = p.bh)"), 0);
}

// Checks which accounts and entities each view takes from pl_rows. The business cost by salesman
// has all 12 rows on 3002 accounts. By customer, the 5 rows with a customer remain: 1 + 5 - 5 + 5
// + 3 = 9. By product, FL-1, CG-1 and CG-9 join those: 9 + 4 - 2 - 1.5 = 9.5.
TEST_F(ProfitViews, EachViewIsItsAccountsRows) {
    struct Case {
        const char* view;
        double total;
        int rows;
    };
    const std::vector<Case> cases = {
        {"Profit_Sales_In", 40, 6},
        {"Profit_Sales_Out", 0, 2},  // distribution sales left out
        {"Profit_Rebate_In", 15, 2},
        {"Profit_Other_In", 5, 1},
        {"Profit_PurchaseCost_Out", 12, 3},
        {"Profit_BusinessCost_Out_ByZy", 98.5, 12},
        {"Profit_BusinessCost_Out_ByKh", 9, 5},
        {"Profit_BusinessCost_Out_BySp", 9.5, 8},
        {"Profit_Ytfy_Out", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        DataSet r = rows(
            std::string("SELECT total(je) AS t, count(*) AS n FROM ") + c.view + " WHERE djdate >= ? AND djdate <= ?",
            {std::string("2024-01-01"), std::string("2024-03-31")});
        EXPECT_NEAR(r.field("t").asFloat(), c.total, 1e-9);
        // The count catches what a total hides: Profit_Sales_Out is 12 - 12 = 0 and would look the
        // same with no rows.
        EXPECT_EQ(r.field("n").asInteger(), c.rows);
    }
}

TEST_F(ProfitViews, ADateBoundReachesEveryArmsIndex) {
    // Only the salary tables, dated by their month, are read whole (their
    // lines by table, and the months that have a salary table); every other
    // arm a view reads starts
    // from its date index: the 15 other arms of literal accounts and
    // accruals, with the rebate, other-income or voucher arms where the
    // view's accounts can come from them. The row views themselves are read
    // as they are made.
    const std::set<std::string> allowedScans = {"SCAN h", "SCAN m", "SCAN pl_rows", "SCAN pl_rows_fixed",
                                                "SCAN t05a24 USING COVERING INDEX t05a24_gzmonth"};
    // The least number of date searches in each plan. Beyond the 15 common arms there are 2 for
    // rebates, 1 for other income and 2 for vouchers, which gives the 20 of pl_rows. A new arm in
    // pl_rows changes these numbers.
    const std::vector<std::pair<const char*, int>> views = {
        {"Profit_Sales_In", 15},         {"Profit_Sales_Out", 15},
        {"Profit_Rebate_In", 17},        {"Profit_Other_In", 16},
        {"Profit_PurchaseCost_Out", 15}, {"Profit_BusinessCost_Out_ByKh", 17},
        {"Profit_BusinessCost_Out_BySp", 17}, {"Profit_BusinessCost_Out_ByZy", 17},
        {"Profit_Ytfy_Out", 15},         {"pl_rows", 20},
    };
    for (const auto& [view, arms] : views) {
        SCOPED_TRACE(view);
        DataSet plan = rows(std::string("EXPLAIN QUERY PLAN SELECT khdm, total(je) FROM ") + view +
                                " WHERE djdate >= ? AND djdate <= ? GROUP BY khdm",
                            {std::string("2024-01-01"), std::string("2024-03-31")});
        int searches = 0;
        for (plan.first(); !plan.eof(); plan.next()) {
            const std::string detail = plan.field("detail").asString();
            // Scans of a subquery's result are passed over. Any other scan must be on the list, so
            // an arm that loses its date index fails here with its plan line.
            if (detail.rfind("SCAN", 0) == 0 && detail.rfind("SCAN (subquery-", 0) != 0) {
                EXPECT_TRUE(allowedScans.count(detail)) << detail;
            }
            // SQLite writes >? and <? in a plan for >= and <= as well. Both bounds must be
            // present, and fkdate stands in for djdate in the supplier payment arm.
            if (detail.find("djdate>? AND djdate<?") != std::string::npos ||
                detail.find("fkdate>? AND fkdate<?") != std::string::npos)
                ++searches;
        }
        EXPECT_GE(searches, arms);
    }
}

TEST_F(ProfitViews, AViewSkipsTheArmsOfOtherAccounts) {
    // The virtual-machine steps of a view's statement do not grow with the
    // rows of an arm of another account, and grow with those of its own.
    ASSERT_NE(ORVO_BaseDB, nullptr);
    ASSERT_TRUE(ORVO_BaseDB->Connected());
    sqlite3* db = ORVO_BaseDB->Connection();
    // Runs the view's total to the end and returns the number of virtual-machine steps. The count
    // does not depend on time or machine load, so the tests can demand exact equality. It must be
    // read before the statement is finalized.
    auto steps = [&](const std::string& view) {
        sqlite3_stmt* st = nullptr;
        const std::string sql =
            "SELECT total(je) FROM " + view + " WHERE djdate >= '2024-01-01' AND djdate <= '2024-03-31'";
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        const int n = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
        sqlite3_finalize(st);
        return n;
    };
    const int salesBefore = steps("Profit_Sales_In"), lossesBefore = steps("Profit_BusinessCost_Out_ByZy");
    // The new losses lie inside the queried range. Outside it the date index would skip them for
    // every view, and the unchanged sales count would prove nothing.
    for (int i = 0; i < 50; ++i) {
        const std::string djbh = "SY-X" + std::to_string(i);
        ASSERT_TRUE(insert("t03a12", {{"djbh", djbh}, {"djtypebh", "701"}, {"djdate", "2024-02-26"}}));
        ASSERT_TRUE(insert("t03a13", {{"mxguid", djbh}, {"djbh", djbh}, {"spdm", "SP-1"}, {"a1", 1.0}, {"a2", 5.0}}));
    }
    EXPECT_EQ(steps("Profit_Sales_In"), salesBefore);
    // More than one extra step for each of the 50 new rows shows that the arm was really read.
    EXPECT_GT(steps("Profit_BusinessCost_Out_ByZy"), lossesBefore + 50);

    // Arms whose account comes from the chart: expense voucher lines on an
    // account no other view can show, rebates and other income, each read
    // only by the views of the accounts they can yield.
    const std::vector<std::string> others = {"Profit_Sales_In", "Profit_Sales_Out", "Profit_PurchaseCost_Out",
                                             "Profit_Ytfy_Out"};
    std::map<std::string, int> before;
    // The baselines are taken again because the 50 losses above have already raised the steps of
    // the business cost view.
    for (const auto& view : others) before[view] = steps(view);
    const int rebatesBefore = steps("Profit_Rebate_In"), incomeBefore = steps("Profit_Other_In");
    const int vouchersBefore = steps("Profit_BusinessCost_Out_ByZy");
    // Each pass adds a voucher and an income document, so one comparison per view covers both
    // arms.
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_TRUE(insert("t05a01", {{"djbh", "FY-X" + n}, {"djtypebh", "901"}, {"djdate", "2024-02-27"}}));
        ASSERT_TRUE(insert("t05a02", {{"mxguid", "FY-X" + n}, {"djbh", "FY-X" + n}, {"kmdm", kmdm("3005")},
                                      {"a1", 1.0}, {"zydm", "Z1"}}));
        ASSERT_TRUE(insert("t05a06", {{"djbh", "QT-X" + n}, {"djtypebh", "903"}, {"djdate", "2024-02-27"}}));
        ASSERT_TRUE(insert("t05a07", {{"mxguid", "QT-X" + n}, {"djbh", "QT-X" + n}, {"kmdm", kmdm("4004")},
                                      {"a1", 1.0}, {"dwdm", "K1"}}));
    }
    for (const auto& view : others) EXPECT_EQ(steps(view), before[view]) << view;
    EXPECT_EQ(steps("Profit_Rebate_In"), rebatesBefore);
    // The new lines are on 4004, which this view does not show. The steps grow all the same,
    // because the arm has to be read before the account of a line is known; the vouchers on 3005
    // do the same to the business cost view.
    EXPECT_GT(steps("Profit_Other_In"), incomeBefore + 50);
    EXPECT_GT(steps("Profit_BusinessCost_Out_ByZy"), vouchersBefore + 50);
}

}  // namespace
