// A small book over two years with every kind of document the financial
// reports read, stored as the document modules store them, the clock at
// 2025-01-15. Openings balance (assets 12000 = liabilities 1300 + equity
// 10700); the documents:
//
//   2023-02-01 CG-1  purchase 101 SP-1 20 x 6 invoiced at 0.13, discount 2,
//                    50 paid from cash on 2023-02-02
//   2023-03-01 FK-1  supplier payment of CG-1 from cash: 40, discount 1.5
//   2023-03-10 XS-1  sale 201 to K1 SP-1 10 x 12 invoiced at 0.13 (cost 8)
//   2023-04-01 SK-1  receipt of XS-1 into bank A: 100, discount 5
//   2023-05-01 CG-2  return 102 SP-1 1 x 6 invoiced at 0.13, 6 refunded
//   2023-06-01 TZ-1  receivable adjustment up 7
//   2023-07-01 FL-1  goods rebate 103 '任务达成' 2 x 5, fee 3 paid from cash
//   2023-08-01 SY-1  loss 701 SP-1 1 x 8
//   2023-09-01 FY-1  expense voucher from cash: 100 on 3005001 (60 of it
//                    allocated to K1 SP-1), -30 on 3005 itself, 5 on 3002001
//   2024-01-20 XS-2  distribution sale 202 SP-1 5 x 10, no invoice (cost 7)
//   2024-01-31 YT-1  accrual 12 on 3003001 (rule GZ-1, payable 2003001)
//   2024-02-05 XS-3  return 203 SP-1 2 x 12 invoiced at 0.13 (cost 8),
//                    10 refunded from cash on 2024-02-06
//   2024-02-10 YZ-1  accrual payment of GZ-1 from cash: 5
//   2024-02-20 YZ-2  accrual transfer GZ-1 -> GZ-2: 3
//   2024-03-01 TZ-2  receivable adjustment down 4
//   2024-03-10 FP-1  input invoice taken for deduction: 10 x 10 at 0.03
//   2024-03    GZ-T1 salary table: pay 300, deduction 20 (and the preset
//                    item 999, never counted); commission YJ-1 10 (03-15)
//   2024-04-01 FL-2  cash rebate 104 '其他' 9, received into bank A
//   2024-04-05 FF-1  salary payment from cash: 250
//   2024-04-10 TC-1  commission adjustment up 15
//   2024-05-01 SY-2  overflow 702 1 x 8;  2024-05-02 ZS-1 gift 703 1 x 8
//   2024-06-01 FY-2  expense voucher from the staff loan: 20 on 3005001,
//                    50 on the prepayment account 1007
//   2024-07-01 QT-1  other income into bank A: 30 on 4004, 20 on 4003
//   2024-08-01 ZZ-1  transfer cash -> bank B: 200
//   2024-09-01 PZ-1  accounting voucher: fixed assets 500 against capital
//   2024-10-01 JS-1  tax payment from cash: 5
//
// The accrual rules are disabled, so the rule runs of the reports leave
// the accrual document as stored.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/book/clock.h"
#include "testkit/module_fixture.h"

namespace orvo::testkit {

// Fills a fresh book with a fixed set of accounts and documents by writing rows straight into its
// tables, so that a report can be checked against known inputs. SetUp fixes the clock, has the
// base build the book, then runs chart() before documents(), since the documents look up account
// keys by bh and some of those accounts are added by chart(). The helpers use ASSERT_TRUE, so they
// must return void, and a failure leaves only the helper it occurs in while the callers run on.
// Tests built on this class share its figures, so a changed amount or date moves their expected
// totals.
class ReportBook : public ModuleTest {
protected:
    using ModuleTest::ModuleTest;

    // The clock is fixed before the base runs, so the set-up of the book and the login already
    // happen under 2025-01-15, later than every document date below.
    void SetUp() override {
        SetToday("2025-01-15");
        ModuleTest::SetUp();
        // A fatal failure inside the base's SetUp returns only from that call, so it has to be
        // asked for here; otherwise the inserts would run against a book that may not exist.
        if (HasFatalFailure()) return;
        chart();
        documents();
    }
    // GoogleTest calls this even when SetUp failed fatally, so the fixed date does not outlive the
    // test in either case. The clock is changed last, which keeps the base's own teardown under
    // the same date as the test.
    void TearDown() override {
        ModuleTest::TearDown();
        SetToday("");
    }

    // Turns an account's number (bh) into the key that the documents store. It serves the accounts
    // that came with the book, whose keys are not written here; for those added by chart() the KM-
    // key can also be used directly. A bh without a row fails the test through value().
    std::string kmdm(const std::string& bh) { return value("SELECT kmdm FROM t01a08 WHERE bh = ?", {bh}); }

    // Adds one account. Parents must be added before their children, because the second statement
    // updates the parent's row and has nothing to update if that row is not there yet. A key
    // serves as both kmdm and a4, and glkm ties the account to the key of another one.
    void account(const std::string& key, const std::string& bh, const std::string& parent, int level,
                 const std::string& name, double opening = 0, const std::string& glkm = "") {
        ASSERT_TRUE(insert("t01a08", {{"kmdm", key},
                                      {"bh", bh},
                                      {"parent", parent},
                                      {"level", level},
                                      {"isLeaf", 0},
                                      {"a3", name},
                                      {"a4", key},
                                      {"a16", opening},
                                      {"glkm", glkm},
                                      {"zt", 1}}));
        // isLeaf works as a count of children here: 0 for an account without any, one more for
        // each child added. Adding 1002001 and 1002002 raises 1002 by 2. The length test skips
        // parents of one character, so 1007 under "1" updates nothing.
        ASSERT_TRUE(exec("UPDATE t01a08 SET isLeaf = isLeaf + 1 WHERE bh = ? AND length(?) > 1", {parent, parent}));
    }
    // Overwrites the opening amount of an account that already has a row. An UPDATE that matches
    // no row is no SQL error, so a bh missing from the chart would show up only later, as openings
    // that do not balance.
    void opening(const std::string& bh, double amount) {
        ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = ? WHERE bh = ?", {amount, bh}));
    }

    // Adds the accounts the documents need beyond the delivered ones, then the openings and the
    // master rows. 3005 comes before 3005001 so that its child count is raised.
    void chart() {
        account("KM-BANKA", "1002001", "1002", 2, "工商银行", 5000);
        account("KM-BANKB", "1002002", "1002", 2, "建设银行");
        account("KM-LOAN", "1005001", "1005", 2, "张三借款", 100);
        account("KM-PRE", "1007", "1", 1, "预付款", 400);
        account("KM-OTHP", "2005", "2", 1, "其他应付款", 300);
        account("KM-YT", "3003001", "3003", 2, "预提销售费");
        // The payable carries the key of the expense account in glkm, so KM-YT has to keep its
        // spelling in both rows; the accrual document and the rules name KM-YT as well.
        account("KM-YTP", "2003001", "2003", 2, "应付预提销售费", 0, "KM-YT");
        account("KM-BGF", "3005", "3", 1, "办公费用及其他杂项管理支出");
        account("KM-BGF1", "3005001", "3005", 2, "文具");
        // The apostrophe is part of the stored name. It needs no doubling because the values are
        // bound, but any SQL that pastes this name into its text would break on it.
        account("KM-LX", "4004", "4", 1, "利息'收入");
        // Openings of accounts already in the book. With those given above, assets are 1000 + 2000
        // + 500 + 3000 + 5000 + 100 + 400 = 12000, liabilities 800 + 200 + 300 = 1300 and equity
        // 10000 + 700 = 10700. A change to one side needs an equal change to the other.
        for (const auto& [bh, amount] : std::vector<std::pair<std::string, double>>{
                 {"1001", 1000}, {"1003", 2000}, {"1004", 500}, {"1006", 3000}, {"2001", 800}, {"2004", 200},
                 {"5001", 10000}, {"5002", 700}})
            opening(bh, amount);
        // FP-1 and JS-1 name this row through kpdwdm. The 0.03 of the input invoice is held here;
        // the invoice's own rows store no rate.
        ASSERT_TRUE(insert("t01a07", {{"kpdwdm", "KP-1"}, {"a10", 0.03}}));
        // The customer's name goes through enc() because that column is stored protected, while
        // the account names above are written as plain text.
        ASSERT_TRUE(insert("t01a02",
                           {{"khdm", "K1"}, {"bh", "001"}, {"parent", "0"}, {"level", 0}, {"a3", enc("客户甲")}, {"zt", 1}}));
        // Cost of SP-1 by month, one row for each month with a sale or sales return: XS-1 in
        // 202303, XS-2 in 202401, XS-3 in 202402. A sale moved to another month needs its cost row
        // moved too. Months are written without a dash here, unlike gzmonth in salary().
        for (const auto& [month, cb] : std::vector<std::pair<std::string, double>>{
                 {"202303", 8}, {"202401", 7}, {"202402", 8}})
            ASSERT_TRUE(insert("t01a29", {{"spdm", "SP-1"}, {"months", month}, {"cb", cb}}));
    }

    // The single line of a sale. A rate of 0 means not invoiced, so an invoice at a zero rate
    // cannot be expressed with it.
    struct SaleLine {
        double qty, price;
        double rate = 0;  // invoiced at this rate when not 0
    };
    // Writes a sale of one line, so the head's quantity and amount are simply those of the line.
    // Quantities and amounts stay positive for returns too: XS-3 is stored as 2 and 24, and its
    // type 203 alone marks it as a return. The amount is quantity times price with no rate
    // applied, 10 x 12 = 120 for XS-1.
    void sale(const std::string& djbh, const std::string& type, const std::string& date, const SaleLine& l,
              double refund = 0, const std::string& refundDate = "") {
        // One flag drives the head's a4 and the line's a3, a4 and a5, so head and line cannot
        // disagree on whether the sale is invoiced. XS-2 gives no rate and gets zeros in all of
        // them.
        const bool invoiced = l.rate != 0;
        ASSERT_TRUE(insert("t03a01", {{"djbh", djbh},
                                      {"djtypebh", type},
                                      {"djdate", date},
                                      {"khdm", "K1"},
                                      {"zydm", "Z1"},
                                      {"spdm", "SP-1"},
                                      {"a2", l.qty},
                                      {"a3", l.qty * l.price},
                                      {"a4", invoiced ? 1 : 0},
                                      {"a6", refund},
                                      {"sfkdate", refundDate},
                                      {"kmdm", refund != 0 ? kmdm("1001") : ""}}));
        // The line's key is the document number plus "-1", so XS-1 gets XS-1-1. The receipt SK-1
        // spells that key out, so the suffix cannot change here alone.
        ASSERT_TRUE(insert("t03a02", {{"mxguid", djbh + "-1"},
                                      {"djbh", djbh},
                                      {"spdm", "SP-1"},
                                      {"a1", l.qty},
                                      {"a2", l.price},
                                      {"a3", invoiced ? 1 : 0},
                                      {"a4", invoiced ? l.qty : 0.0},
                                      {"a5", invoiced ? l.price : 0.0},
                                      {"a6", l.rate},
                                      {"zydm", "Z1"}}));
    }

    // Head values a purchase does not take from its line. What a5 stands for follows the document:
    // 50 paid for CG-1, 6 refunded for CG-2, a fee of 3 for FL-1, 9 received for FL-2. The calls
    // use designated initializers, which must follow the order of declaration, so reordering these
    // fields stops them compiling.
    struct PurchaseHead {
        double a4 = 0, a5 = 0, a11 = 0;
        std::string kmdm = "", sfkdate = "";
    };
    // The single line of a purchase or rebate. The item is the rebate's label, left empty for
    // goods; a rate of 0 marks the line as not invoiced.
    struct PurchaseLine {
        double qty, price, rate = 0;
        std::string item = "";
    };
    // Writes a purchase, return or rebate of one line. The head's a4 is the given amount, or
    // quantity times price when that is 0: CG-1 gets 20 x 6 = 120, with its discount of 2 kept
    // apart in a11 rather than deducted. Unlike sale(), the line's a4 and a5 repeat quantity and
    // price even without an invoice; only a3 and the rate tell the difference.
    void purchase(const std::string& djbh, const std::string& type, const std::string& date, const PurchaseHead& h,
                  const PurchaseLine& l) {
        ASSERT_TRUE(insert("t02a01", {{"djbh", djbh},
                                      {"djtypebh", type},
                                      {"djdate", date},
                                      {"gysdm", "GYS-1"},
                                      {"zydm", "Z2"},
                                      {"spdm", "SP-1"},
                                      {"kmdm", h.kmdm},
                                      {"sfkdate", h.sfkdate},
                                      {"a2", l.qty},
                                      {"a4", h.a4 != 0 ? h.a4 : l.qty * l.price},
                                      {"a5", h.a5},
                                      {"a11", h.a11}}));
        ASSERT_TRUE(insert("t02a02", {{"mxguid", djbh + "-1"},
                                      {"djbh", djbh},
                                      {"spdm", "SP-1"},
                                      {"a1", l.qty},
                                      {"a2", l.price},
                                      {"a3", l.rate != 0 ? 1 : 0},
                                      {"a4", l.qty},
                                      {"a5", l.price},
                                      {"a7", l.item},
                                      {"a8", l.rate}}));
    }

    // Writes a stock document with a fixed line of 1 SP-1 at 8. Loss, overflow and gift differ
    // only in the type, as the quantity is positive for all three. The customer is stored on the
    // line, not on the head.
    void stockDocument(const std::string& djbh, const std::string& type, const std::string& date) {
        ASSERT_TRUE(insert("t03a12", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", date}, {"zydm", "Z1"}}));
        ASSERT_TRUE(insert("t03a13", {{"mxguid", djbh + "-1"},
                                      {"djbh", djbh},
                                      {"spdm", "SP-1"},
                                      {"a1", 1.0},
                                      {"a2", 8.0},
                                      {"khdm", "K1"},
                                      {"zydm", "Z1"}}));
    }

    // Adds one line to an expense voucher. The caller names the line's key because a voucher here
    // has several lines and an allocation refers to one of them. The amount may be negative, as
    // the -30 of FY-1 is.
    void voucherLine(const std::string& djbh, const std::string& mxguid, const std::string& bh, double amount) {
        ASSERT_TRUE(insert("t05a02",
                           {{"mxguid", mxguid}, {"djbh", djbh}, {"kmdm", kmdm(bh)}, {"a1", amount}, {"zydm", "Z1"}}));
    }

    // Stores the documents roughly in date order, each head before its lines. Heads and lines are
    // separate inserts and nothing here derives one from the other outside the helpers, so an
    // amount written out twice must be changed in both places.
    void documents() {
        // The cash account's key, read once for the documents that move cash. From the opening of
        // 1000 they take 50, 40, 3, 75, 10, 5, 250, 200 and 5 and return 6, which leaves 368.
        const std::string cash = kmdm("1001");
        // The goods are dated 2023-02-01 and the cash 2023-02-02, so the two dates can be told
        // apart in what a report shows.
        purchase("CG-1", "101", "2023-02-01", {.a5 = 50, .a11 = 2, .kmdm = cash, .sfkdate = "2023-02-02"},
                 {.qty = 20, .price = 6, .rate = 0.13});
        // A supplier payment has no head of its own: the row hangs on the purchase through djbh.
        // The discount is in a1 and the money in a2, while the customer receipt below keeps them
        // in a2 and a3.
        ASSERT_TRUE(insert("t02a03", {{"mxguid", "FK-1"},
                                      {"djbh", "CG-1"},
                                      {"kmdm", cash},
                                      {"a1", 1.5},
                                      {"a2", 40.0},
                                      {"fkdate", "2023-03-01"},
                                      {"zydm", "Z2"}}));
        sale("XS-1", "201", "2023-03-10", {.qty = 10, .price = 12, .rate = 0.13});
        ASSERT_TRUE(insert("t03a04", {{"djbh", "SK-1"},
                                      {"djtypebh", "501"},
                                      {"djdate", "2023-04-01"},
                                      {"khdm", "K1"},
                                      {"kmdm", "KM-BANKA"}}));
        // Ties the receipt to both the sale and its line, and repeats the sale's type. All three
        // values must match what sale() stored for XS-1. Discount and money together settle 5 +
        // 100 = 105.
        ASSERT_TRUE(insert("t03a05", {{"mxguid", "SK-1-1"},
                                      {"djbh", "SK-1"},
                                      {"xsdjbh", "XS-1"},
                                      {"djtypebh", "201"},
                                      {"xsmxguid", "XS-1-1"},
                                      {"a2", 5.0},
                                      {"a3", 100.0}}));
        purchase("CG-2", "102", "2023-05-01", {.a5 = 6, .kmdm = cash, .sfkdate = "2023-05-01"},
                 {.qty = 1, .price = 6, .rate = 0.13});
        adjustment("TZ-1", "301", "2023-06-01", false, 7);
        purchase("FL-1", "103", "2023-07-01", {.a5 = 3, .kmdm = cash, .sfkdate = "2023-07-05"},
                 {.qty = 2, .price = 5, .item = "任务达成"});
        stockDocument("SY-1", "701", "2023-08-01");
        ASSERT_TRUE(
            insert("t05a01", {{"djbh", "FY-1"}, {"djtypebh", "901"}, {"djdate", "2023-09-01"}, {"kmdm", cash}}));
        voucherLine("FY-1", "FYM-1", "3005001", 100);
        // Booked on 3005 itself although that account has the child 3005001, so a total for 3005
        // has to take in its own lines as well as its child's. The whole voucher comes to 100 - 30
        // + 5 = 75 from cash.
        voucherLine("FY-1", "FYM-2", "3005", -30);
        voucherLine("FY-1", "FYM-3", "3002001", 5);
        // Allocates part of the line FYM-1, named by zbmxguid, to a customer and product: 60 of
        // its 100, so 40 stays unallocated.
        ASSERT_TRUE(insert("t05a03", {{"mxguid", "FYA-1"},
                                      {"djbh", "FY-1"},
                                      {"zbmxguid", "FYM-1"},
                                      {"khdm", "K1"},
                                      {"spdm", "SP-1"},
                                      {"a1", 60.0}}));

        sale("XS-2", "202", "2024-01-20", {.qty = 5, .price = 10});
        // Both rules must exist because YZ-2 moves an amount from one to the other. Their dates
        // cover the fixed today, so it is zt 0 that keeps them from running. Of the 12 accrued
        // under GZ-1, 5 is paid and 3 transferred, leaving 4 there and 3 under GZ-2.
        for (const auto& gz : {"GZ-1", "GZ-2"})
            ASSERT_TRUE(insert("t05a10", {{"gzguid", gz},
                                          {"gzname", gz},
                                          {"kmdm", "KM-YT"},
                                          {"jsrdm", "Z1"},
                                          {"ytfs", "1"},
                                          {"ytsj", "1"},
                                          {"yttype", "0"},
                                          {"khdm", "K1"},
                                          {"ytdx", "K1"},
                                          {"sdate", "2024-01-01"},
                                          {"edate", "2030-12-31"},
                                          {"zt", 0}}));
        ASSERT_TRUE(insert("t05a12", {{"djbh", "YT-1"},
                                      {"djtypebh", "1001"},
                                      {"djdate", "2024-01-31"},
                                      {"ytsj", "2024-01-31"},
                                      {"jsrdm", "Z1"},
                                      {"kmdm", "KM-YT"},
                                      {"ytdx", "K1"},
                                      {"gzguid", "GZ-1"},
                                      {"a1", 12.0}}));
        // The only line of YT-1, so its a4 has to equal the head's a1 of 12.
        ASSERT_TRUE(insert("t05a13", {{"djbh", "YT-1"},
                                      {"mxguid", "YT-1-1"},
                                      {"khdm", "K1"},
                                      {"spdm", "SP-1"},
                                      {"zydm", "Z1"},
                                      {"a2", 120.0},
                                      {"a4", 12.0}}));
        sale("XS-3", "203", "2024-02-05", {.qty = 2, .price = 12, .rate = 0.13}, 10, "2024-02-06");
        ASSERT_TRUE(insert(
            "t05a14",
            {{"djbh", "YZ-1"}, {"djtypebh", "1002"}, {"djdate", "2024-02-10"}, {"kmdm", cash}, {"a1", 5.0}}));
        ASSERT_TRUE(insert("t05a15", {{"mxguid", "YZ-1-1"}, {"djbh", "YZ-1"}, {"gzguid", "GZ-1"}, {"a1", 5.0}}));
        ASSERT_TRUE(insert("t05a17", {{"djbh", "YZ-2"},
                                      {"djtypebh", "1003"},
                                      {"djdate", "2024-02-20"},
                                      {"oldgzguid", "GZ-1"},
                                      {"newgzguid", "GZ-2"},
                                      {"a1", 3.0}}));
        adjustment("TZ-2", "302", "2024-03-01", true, 4);
        ASSERT_TRUE(insert("t04a01", {{"djbh", "FP-1"},
                                      {"djtypebh", "801"},
                                      {"djdate", "2024-03-10"},
                                      {"kpdwdm", "KP-1"},
                                      {"sfzjgp", 1},
                                      {"a1", 100.0}}));
        ASSERT_TRUE(insert("t04a02", {{"mxguid", "FP-1-1"}, {"djbh", "FP-1"}, {"spdm", "SP-1"}, {"a1", 10.0}, {"a2", 10.0}}));
        salary();
        // A cash rebate has no goods, and 0 x 0 would give a head amount of 0, so a4 is given
        // outright. This and the receipts SK-1 and QT-1 bring bank A from 5000 to 5000 + 100 + 9 +
        // 50 = 5159.
        purchase("FL-2", "104", "2024-04-01", {.a4 = 9, .a5 = 9, .kmdm = "KM-BANKA", .sfkdate = "2024-04-01"},
                 {.qty = 0, .price = 0, .item = "其他"});
        ASSERT_TRUE(insert("t05a26", {{"djbh", "FF-1"},
                                      {"djtypebh", "1102"},
                                      {"djdate", "2024-04-05"},
                                      {"kmdm", cash},
                                      {"a1", 250.0}}));
        ASSERT_TRUE(insert("t05a27", {{"djbh", "FF-1"}, {"mxguid", "FF-1-1"}, {"zydm", "Z1"}, {"a1", 250.0}}));
        ASSERT_TRUE(insert("t05a28", {{"djbh", "TC-1"},
                                      {"djtypebh", "1104"},
                                      {"djdate", "2024-04-10"},
                                      {"zydm", "Z1"},
                                      {"tzlx", "0"},
                                      {"a1", 15.0}}));
        stockDocument("SY-2", "702", "2024-05-01");
        stockDocument("ZS-1", "703", "2024-05-02");
        // Paid from the staff loan instead of cash: 20 + 50 = 70 of its opening 100, leaving 30.
        // The 50 goes to an asset account, so only the 20 is an expense.
        ASSERT_TRUE(insert("t05a01",
                           {{"djbh", "FY-2"}, {"djtypebh", "901"}, {"djdate", "2024-06-01"}, {"kmdm", "KM-LOAN"}}));
        voucherLine("FY-2", "FYM-4", "3005001", 20);
        voucherLine("FY-2", "FYM-5", "1007", 50);
        ASSERT_TRUE(insert("t05a06",
                           {{"djbh", "QT-1"}, {"djtypebh", "903"}, {"djdate", "2024-07-01"}, {"kmdm", "KM-BANKA"}}));
        ASSERT_TRUE(insert("t05a07", {{"mxguid", "QT-1-1"}, {"djbh", "QT-1"}, {"kmdm", "KM-LX"}, {"a1", 30.0}}));
        ASSERT_TRUE(insert("t05a07", {{"mxguid", "QT-1-2"}, {"djbh", "QT-1"}, {"kmdm", kmdm("4003")}, {"a1", 20.0}}));
        ASSERT_TRUE(insert("t05a05", {{"djbh", "ZZ-1"},
                                      {"djtypebh", "902"},
                                      {"djdate", "2024-08-01"},
                                      {"outkmdm", cash},
                                      {"inkmdm", "KM-BANKB"},
                                      {"a1", 200.0},
                                      {"mxguid", "ZZ-1"}}));
        ASSERT_TRUE(
            insert("t05a08", {{"djbh", "PZ-1"}, {"djtypebh", "904"}, {"djdate", "2024-09-01"}, {"a1", 500.0}}));
        // The two lines put 500 in a1 on one account and in a2 on the other, equal to the head's
        // a1. Fixed assets and capital rise by the same amount, so the book stays balanced.
        ASSERT_TRUE(insert("t05a09", {{"djbh", "PZ-1"}, {"mxguid", "PZ-1-1"}, {"kmdm", kmdm("1006")}, {"a1", 500.0}, {"a2", 0.0}}));
        ASSERT_TRUE(insert("t05a09", {{"djbh", "PZ-1"}, {"mxguid", "PZ-1-2"}, {"kmdm", kmdm("5001")}, {"a1", 0.0}, {"a2", 500.0}}));
        ASSERT_TRUE(insert("t04a15", {{"djbh", "JS-1"},
                                      {"djtypebh", "803"},
                                      {"djdate", "2024-10-01"},
                                      {"kpdwdm", "KP-1"},
                                      {"a1", 5.0},
                                      {"kmdm", cash}}));
    }

    // Writes a receivable adjustment as one row whose line key is the document number. The amount
    // stays positive and a1 gives the direction, so type and flag must be passed in step: 301 with
    // false, 302 with true. TZ-1 and TZ-2 together raise the receivable by 7 - 4 = 3.
    void adjustment(const std::string& djbh, const std::string& type, const std::string& date, bool decrease,
                    double amount) {
        ASSERT_TRUE(insert("t03a07", {{"djbh", djbh},
                                      {"djtypebh", type},
                                      {"djdate", date},
                                      {"khdm", "K1"},
                                      {"spdm", "SP-1"},
                                      {"zydm", "Z1"},
                                      {"mxguid", djbh},
                                      {"a1", decrease ? 1 : 0},
                                      {"a3", amount}}));
    }

    // Writes the salary table and the commission for March 2024. The table is dated 2024-04-01 but
    // belongs to the month in gzmonth, so the two must not be taken for each other. lb tells pay
    // (0) from deduction (1), and deductions are stored positive: 300 - 20 = 280, of which FF-1
    // pays 250.
    void salary() {
        ASSERT_TRUE(insert("t05a23", {{"lmguid", "GZX-PAY"}, {"lm", "基本工资"}, {"lb", "0"}, {"zt", 1}}));
        ASSERT_TRUE(insert("t05a23", {{"lmguid", "GZX-DED"}, {"lm", "扣款"}, {"lb", "1"}, {"zt", 1}}));
        ASSERT_TRUE(insert("t05a24", {{"djbh", "GZ-T1"},
                                      {"djtypebh", "1101"},
                                      {"djdate", "2024-04-01"},
                                      {"gzmonth", "2024-03"}}));
        // The third line's item gets no t05a23 row here. Its amount is far larger than the others,
        // so counting it by mistake is plain to see: pay would read 1299 instead of 300.
        for (const auto& [line, item, amount] : std::vector<std::tuple<std::string, std::string, double>>{
                 {"GZ-T1-1", "GZX-PAY", 300},
                 {"GZ-T1-2", "GZX-DED", 20},
                 {"GZ-T1-3", "c2d8aaed-f7bb-4b3e-90ae-1aff05077215", 999}})
            ASSERT_TRUE(insert("t05a25",
                               {{"mxguid", line}, {"djbh", "GZ-T1"}, {"zydm", "Z1"}, {"lmguid", item}, {"a1", amount}}));
        ASSERT_TRUE(insert("t05a21", {{"djbh", "YJ-1"},
                                      {"djtypebh", "1103"},
                                      {"djdate", "2024-03-15"},
                                      {"jsrdm", "Z1"},
                                      {"a1", 10.0}}));
        ASSERT_TRUE(insert("t05a22", {{"djbh", "YJ-1"}, {"mxguid", "YJ-1-1"}, {"khdm", "K1"}, {"a4", 10.0}}));
    }
};

}  // namespace orvo::testkit
