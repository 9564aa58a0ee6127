// A small book over two years (2023, 2024) written as the pages write it:
// every document through its module's save, with amounts, quantities, days
// and customers drawn from a seed. It holds openings of every kind, sales,
// distribution sales and a return with a refund (invoiced and plain lines),
// receipts with a discount, purchases with payment and discount at entry, a
// purchase return with a refund, goods and cash rebates, a supplier payment
// with a discount, losses and overflows, expense vouchers (allocated and
// not, one paid from a staff loan), other income, a fund transfer, an
// accounting voucher on fixed assets against capital, a tax payment, an
// input invoice taken for deduction, accrual and commission rules run by
// the rule engine, an accrual payment and a transfer, salary tables, a
// salary payment and a commission adjustment; the monthly costs are run as
// the cost thread runs them.
//
// Three kinds of row no page writes go in as the book holds them:
// receivable adjustments (they come with the book), gifts, and the openings
// of cash, bank, fixed-asset and user accounts (no opening page keeps them),
// the last balanced against paid-in capital as the opening pages balance
// theirs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/kit/basedata.h"
#include "base/program/cost_recalc.h"
#include "system_tests/tests/whole_book.h"

namespace orvo::wholetest {

// Fills the test book with two years of documents that one seed fixes completely. write() drives
// it: accounts first, then openings, then rules, because each step sends codes the one before has
// put into keys; the documents of each year follow, and last come payroll, the cost run and the
// accrual payment, which build on those documents. Requests name such codes as placeholders like
// <cash>, which save() fills in just before the call. The draws share one generator, so their
// order is part of the book: a draw added or moved changes what comes after it for the same seed.
class DispatchBook : public WholeBook {
protected:
    // Later than any date the book draws, the last possible being 2024-12-28, so no document lies
    // in the future when reports bring the rules up to today.
    static constexpr char kToday[] = "2025-01-15";

    void SetUp() override {
        WholeBook::SetUp();
        // A fatal assertion in the base class returns only from that function, so without this
        // check the inserts below would run on a book that was not set up.
        if (HasFatalFailure()) return;
        SetToday(kToday);
        // The second customer, beside the KH-A the base book brings; pick() chooses between the
        // two, so both codes must exist before the first document.
        ASSERT_TRUE(insert(
            "t01a02",
            {{"khdm", "KH-B"}, {"bh", "002"}, {"parent", "0"}, {"level", 0}, {"a3", enc("上海医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a22", {{"tname", "t01a02"}, {"cname", "a3"}, {"dm", "KH-B"}, {"sortindex", 2}}));
        // The same 0.03 that inputInvoice() sends when it takes an invoice for deduction.
        ASSERT_TRUE(exec("UPDATE t01a07 SET a10 = 0.03 WHERE kpdwdm = 'KP-1'"));
        // The rows above went in by plain SQL, past any module's save, so the flags that customers
        // and invoicing units have changed are raised by hand.
        FlagBaseInfoChange(&TBaseInfoGet::bKhChange);
        FlagBaseInfoChange(&TBaseInfoGet::bKpdwChange);
    }

    // ---- drawing ----
    std::mt19937 rng_;
    // Both ends are included, and low must not be above high.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    // A price or amount with two decimals.
    std::string amount(int low, int high) {
        // Draws whole cents, so the text is exact and no rounding enters: amount(2, 9) draws 200
        // to 900, and 405 becomes "4.05". The bounds must not be negative, since the remainder
        // would then carry a sign of its own.
        const int cents = between(low * 100, high * 100);
        char text[32];
        std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
        return text;
    }
    std::string day(int year, int month) {
        char text[16];
        // Stops at 28 so the day exists in every month, February included; receipt() and
        // salaryTable() rely on this when they use the 28th as a month's latest day.
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, between(1, 28));
        return text;
    }
    // The list must not be empty: the upper bound would be -1, which the distribution does not
    // allow.
    std::string pick(const std::vector<std::string>& from) {
        return from[static_cast<std::size_t>(between(0, static_cast<int>(from.size()) - 1))];
    }

    // ---- saving ----
    // Calls the model; a reply other than success fails the test. Answers
    // the reply.
    Json save(const std::string& model, const std::string& action, const std::string& request) {
        // Placeholders are replaced here, so a key has to be in keys before the first request that
        // names it.
        const Json reply = call(model, action, fill(request));
        // A refusal is recorded without stopping, since a method that returns a value cannot use
        // the fatal assertions. The caller therefore runs on, and write() looks for such failures
        // with HasFailure() after the yearly documents.
        EXPECT_EQ(reply.I("ReturnCode"), 0) << model << " " << action << " " << fill(request) << "\n" << reply.dump();
        return reply;
    }
    // The number of the newest row by id, not by date. Call it directly after the save it belongs
    // to: a later save into the same table, such as a return after a sale in t03a01, would be
    // found instead.
    std::string last(const std::string& table) {
        return value("SELECT djbh FROM " + table + " ORDER BY id DESC LIMIT 1");
    }
    // Adds an account and keeps the kmdm the reply gives under a short name, so that later
    // requests can write <name>. The bh is chosen by the caller, the kmdm is not. A parent has to
    // be added before its children, as 3005 before 3005001.
    std::string account(const std::string& name, const std::string& bh, const std::string& parent, int level,
                        const std::string& title) {
        keys[name] = save("Tkjkm", "Add",
                          R"({"parent":")" + parent + R"(","bh":")" + bh + R"(","level":)" + std::to_string(level) +
                              R"(,"a3":")" + title + "\"}")
                         .S("kmdm");
        return keys[name];
    }
    // An opening no page keeps, balanced against paid-in capital.
    void opening(const std::string& bh, double amount) {
        // The first digit of the number is its class, and also the bh of the class's own row:
        // "1002001" gives "1".
        const std::string klass = bh.substr(0, 1);
        // Class 1 raises capital and the other classes lower it, which keeps the two sides equal:
        // 4000 on 1001 adds 4000 to 5001, while 200 on 2005 takes 200 away.
        const double capital = klass == "1" ? amount : -amount;
        // An UPDATE creates no row, so the account must already be in the chart. The ifnull
        // matters because adding to a NULL a16 would leave it NULL.
        ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = ifnull(a16, 0) + ? WHERE bh IN (?, ?)", {amount, bh, klass}));
        ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = ifnull(a16, 0) + ? WHERE bh IN ('5001', '5')", {capital}));
    }

    // Fills keys for the accounts that the requests below name. It runs before openings() and
    // rules(), which use them.
    void chart() {
        // Accounts the book already holds, found by their bh; only their kmdm is read, and nothing
        // is added for them.
        const std::vector<std::pair<std::string, std::string>> fixed = {
            {"receivables", "1004"}, {"payables", "2001"}, {"stock", "1003"},      {"wages", "2004"},
            {"fixed", "1006"},       {"capital", "5001"},  {"income4003", "4003"}, {"fee", "3002001"}};
        for (const auto& [name, bh] : fixed)
            keys[name] = value("SELECT kmdm FROM t01a08 WHERE bh = ?", {bh});
        account("bankA", "1002001", "1002", 2, "工商银行");
        account("bankB", "1002002", "1002", 2, "建设银行");
        account("loan", "1005001", "1005", 2, "张三借款");
        account("prepaid", "1007", "1", 1, "预付款");
        account("otherPayable", "2005", "2", 1, "其他应付款");
        account("accrued", "3003001", "3003", 2, "预提销售费");
        account("office", "3005", "3", 1, "办公费");
        account("stationery", "3005001", "3005", 2, "文具");
        account("interest", "4004", "4", 1, "利息收入");
    }

    // Receivables and payables are dated 2022-12-31, the day before the first day a document can
    // have.
    void openings() {
        save("TYsqc", "Add",
             R"({"kmdm":"<receivables>","khdm":"KH-A","spdm":"SP-1","zydm":"ZY-1","kpdwdm":"","a2":"期初","a4":)" +
                 std::to_string(between(5, 20)) + R"(,"a5":)" + amount(2, 9) + R"(,"a6":"2022-12-31","a7":false})");
        save("TYfqc", "Add",
             R"({"kmdm":"<payables>","gysdm":"GYS-1","spdm":"SP-2","kpdwdm":"","a4":)" +
                 std::to_string(between(5, 20)) + R"(,"a5":)" + amount(2, 9) + R"(,"a6":"2022-12-31","a7":false})");
        for (const char* product : {"SP-1", "SP-2"})
            save("TKcqc", "Add",
                 R"({"kmdm":"<stock>","ckdm":"CK-1","spdm":")" + std::string(product) + R"(","a3":)" +
                     std::to_string(between(50, 90)) + R"(,"a4":)" + amount(3, 6) + "}");
        save("TGzqc", "Add", R"({"kmdm":"<wages>","zydm":"ZY-2","a1":)" + amount(100, 400) + "}");
        // These need the accounts chart() added. Draws of 4000, 7000, 2000, 100 and 300 on the
        // class 1 accounts and 200 on 2005 leave 5001 higher by 13400 - 200 = 13200.
        opening("1001", between(3000, 6000));
        opening("1002001", between(5000, 9000));
        opening("1006", between(1000, 3000));
        opening("1005001", between(50, 200));
        opening("1007", between(100, 500));
        opening("2005", between(100, 300));
    }

    // The engine's rules: an accrual rule per salesman on his monthly
    // sales, and a monthly commission rule on ZY-1's sales.
    void rules() {
        // Both rules name <accrued> as their account and differ only in the salesman, which later
        // lets accrualMovements() move an amount from one to the other.
        for (const std::string salesman : {"ZY-1", "ZY-2"})
            save("Tp050601", "Add",
                 R"({"gzname":"销售提成)" + salesman + R"(","fykmdm":"<accrued>","jsrdm":")" + salesman +
                     R"(","slje":"1","celj":"false","ytsj":"1","ytfs":"0","khdm":"","spdm":"","zydm":")" + salesman +
                     R"(","sdate":"2023-01-01","edate":"2030-12-31","a1":"按月","zt":"true","Records":)"
                     R"([{"start":"0","end":"-1","ytbl":"2"}]})");
        // The save makes the rule's gzguid itself, so it is read back. The salesman is enough to
        // find it, as each has one accrual rule.
        keys["R1"] = value("SELECT gzguid FROM t05a10 WHERE zydm = 'ZY-1'");
        keys["R2"] = value("SELECT gzguid FROM t05a10 WHERE zydm = 'ZY-2'");
        save("Tp050901", "Add",
             R"({"gzname":"销售提成","fykmdm":"","jsrdm":"ZY-1","slje":"1","celj":"false","ytsj":"1","ytfs":"0",)"
             R"("khdm":"","spdm":"","zydm":"ZY-1","sdate":"2023-01-01","edate":"2030-12-31","a1":"","zt":"true",)"
             R"("Records":[{"start":"0","end":"-1","ytbl":"3"}]})");
        // Needs no condition because this is the one commission rule the fixture adds.
        keys["C1"] = value("SELECT gzguid FROM t05a19");
        // Opening amounts for R1 and C1, possible only now that their keys are known; R2 starts
        // without one.
        save("Tp050604", "Add", R"({"Records":[{"gzguid":"<R1>","je":)" + amount(10, 40) + "}]}");
        save("Tp050904", "Add", R"({"Records":[{"gzguid":"<C1>","je":)" + amount(10, 40) + "}]}");
    }

    // The Records array of a sale or a return: a plain SP-1 line first, then, if asked, an
    // invoiced SP-2 line. receipt() depends on the plain line being first.
    std::string saleLines(bool withInvoice) {
        std::string lines = R"({"flag":"1","mxguid":"","spdm":"SP-1","a1":")" + std::to_string(between(1, 6)) +
                            R"(","a2":")" + amount(8, 15) +
                            R"(","a3":"false","kpdwdm":"","a4":"","a5":"","a6":"","xsydm":")" + pick({"ZY-1", "ZY-2"}) +
                            "\"}";
        if (withInvoice) {
            // Drawn once and used twice, so that the invoiced quantity and price (a4, a5) equal
            // those sold (a1, a2).
            const std::string qty = std::to_string(between(1, 4)), price = amount(8, 15);
            lines += R"(,{"flag":"1","mxguid":"","spdm":"SP-2","a1":")" + qty + R"(","a2":")" + price +
                     R"(","a3":"true","kpdwdm":"KP-1","a4":")" + qty + R"(","a5":")" + price +
                     R"(","a6":"0.13","xsydm":")" + pick({"ZY-1", "ZY-2"}) + "\"}";
        }
        return "[" + lines + "]";
    }
    std::string sale(const std::string& type, const std::string& date, const std::string& customer, bool invoiced) {
        save("Tp020101", "Add",
             R"({"djdate":")" + date + R"(","xslx":")" + type + R"(","khdm":")" + customer +
                 R"(","zydm":"ZY-1","ckdm":"CK-1","ysdw":"","ysdh":"","bz":"","Records":)" + saleLines(invoiced) + "}");
        return last("t03a01");
    }
    void salesReturn(const std::string& date, const std::string& customer) {
        save("Tp020102", "Add",
             R"({"djdate":")" + date + R"(","khdm":")" + customer +
                 R"(","zydm":"ZY-2","ckdm":"CK-1","bz":"退回","fkje":")" + amount(1, 5) +
                 R"(","kmdm":"<cash>","fkdate":"","Records":)" + saleLines(true) + "}");
    }
    // A receipt settling part of a sale's first line, with a discount.
    void receipt(const std::string& date, const std::string& sale, const std::string& type) {
        // The customer was drawn at random, so it is read from the stored sale together with the
        // first line's mxguid and its value, quantity times price.
        DataSet line = rows(
            "SELECT h.khdm, l.mxguid, l.a1 * l.a2 AS je FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh "
            "WHERE h.djbh = ? ORDER BY l.id LIMIT 1",
            {sale});
        const double owed = line.field("je").asFloat();
        char received[32], discount[32];
        // Sixty per cent received and five per cent discount, both cut down to the cent so that
        // together they stay below what is owed. A line of 4 at 12.37 is 49.48: 29.68 received,
        // 2.47 discount, 17.33 left open.
        std::snprintf(received, sizeof received, "%.2f", std::floor(owed * 0.6 * 100) / 100);
        std::snprintf(discount, sizeof discount, "%.2f", std::floor(owed * 0.05 * 100) / 100);
        save("Tp020301", "Add",
             R"({"djdate":")" + date + R"(","khdm":")" + line.field("khdm").asString() +
                 R"(","kmdm":"<bankA>","zydm":"ZY-1","czydm":"ADMIN","bz":"收到货款","Records":[{"xsdjbh":")" + sale +
                 R"(","xsdjtypebh":")" + type + R"(","xsmxguid":")" + line.field("mxguid").asString() +
                 R"(","bcsk":")" + received + R"(","bcyh":")" + discount + R"(","glxsy":"","records":[]}]})");
    }
    // The number is made of kind and date, so two adjustments of one kind must not share a day;
    // write() adds one of each kind a year.
    void adjustment(const std::string& date, bool decrease) {
        const std::string djbh = std::string(decrease ? "YSTZ-J" : "YSTZ-Z") + date;
        // Type and a1 have to agree: 302 with 1 for a decrease, 301 with 0 for an increase. The a3
        // is positive either way. A single row is the whole document, so its number also serves as
        // mxguid.
        ASSERT_TRUE(insert("t03a07", {{"djbh", djbh},
                                      {"djtypebh", decrease ? "302" : "301"},
                                      {"djdate", date},
                                      {"khdm", pick({"KH-A", "KH-B"})},
                                      {"spdm", "SP-1"},
                                      {"zydm", "ZY-1"},
                                      {"mxguid", djbh},
                                      {"a1", decrease ? 1 : 0},
                                      {"a3", between(2, 20)}}));
    }

    std::string purchase(const std::string& date) {
        const std::string qty = std::to_string(between(20, 40)), price = amount(3, 6);
        // The least a purchase can come to is 20 at 3.00 on both lines, 120 in all. The a5 and a11
        // here reach 45 at most and supplierPayment() adds up to 63, so the 108 together never
        // exceed it.
        save("Tp010101", "Add",
             R"({"djbh":")" + date + R"(","djtypebh":"101","djdate":")" + date +
                 R"(","gysdm":"GYS-1","zydm":"ZY-2","ckdm":"CK-1","kmdm":"<cash>","a5":")" + amount(10, 40) +
                 R"(","a7":"false","a9":"","a11":")" + amount(1, 5) +
                 R"(","Records":[{"mxguid":"","spdm":"SP-1","a1":")" + std::to_string(between(20, 40)) + R"(","a2":")" +
                 amount(3, 6) + R"(","a3":"false"},{"spdm":"SP-2","a1":")" + qty + R"(","a2":")" + price +
                 R"(","a3":"true","kpdwdm":"KP-1","a4":")" + qty + R"(","a5":")" + price + R"(","a8":"0.13"}]})");
        return last("t02a01");
    }
    void purchaseReturn(const std::string& date) {
        const int qty = between(1, 3);
        const std::string price = amount(3, 6);
        char invoiced[32];
        // The returned invoice amount has to match the quantity and price sent beside it: 3 at
        // 4.57 gives "13.71".
        std::snprintf(invoiced, sizeof invoiced, "%.2f", qty * std::stod(price));
        save("Tp010102", "Add",
             R"({"djdate":")" + date + R"(","ckdm":"CK-1","gysdm":"GYS-1","zydm":"ZY-2","kmdm":"<cash>","a5":")" +
                 amount(1, 5) + R"(","a9":"破损退回","Records":[{"spdm":"SP-1","a1":")" +
                 std::to_string(between(1, 3)) + R"(","a2":")" + amount(3, 6) +
                 R"(","a3":"false"},{"spdm":"SP-2","a1":")" + std::to_string(qty) + R"(","a2":")" + price +
                 R"(","a3":"True","kpdwdm":"KP-1","tpsl":")" + std::to_string(qty) + R"(","tpdj":")" + price +
                 R"(","tpje":")" + invoiced + R"(","fpsl":"0.13"}]})");
    }
    void goodsRebate(const std::string& date) {
        save("Tp010201", "Add",
             R"({"fhdate":")" + date + R"(","gysdm":"GYS-1","zydm":"ZY-2","ckdm":"CK-1","kmdm":"<cash>","fkje":")" +
                 amount(1, 3) + R"(","fkdate":"","bz":"季度返利","Records":[{"spdm":"SP-1","a1":")" +
                 std::to_string(between(2, 5)) + R"(","a2":")" + amount(3, 6) + R"(","a3":"false","a7":"任务达成"}]})");
    }
    void cashRebate(const std::string& date) {
        // One draw serves as both the money received and the line's rebate, so the two agree.
        const std::string rebate = amount(5, 20);
        save("Tp010202", "Add",
             R"({"fxdate":")" + date + R"(","gysdm":"GYS-1","zydm":"ZY-2","kmdm":"<bankA>","skje":")" + rebate +
                 R"(","skdate":"","bz":"返现","Records":[{"spdm":"SP-1","a7":")" + pick({"任务达成", "其他"}) +
                 R"(","fxje":")" + rebate + "\"}]}");
    }
    // Goes in as an Edit of a stored purchase, so it takes the number purchase() returned.
    void supplierPayment(const std::string& purchase, const std::string& date) {
        save("Tp010103", "Edit",
             R"({"djbh":")" + purchase +
                 R"(","gysdm":"GYS-1","delete":"","Records":[{"mxguid":"","kmdm":"<cash>","a1":")" + amount(1, 3) +
                 R"(","a2":")" + amount(20, 60) + R"(","fkdate":")" + date +
                 R"(","zydm":"ZY-2","a3":"货款","editable":"true"}]})");
    }
    // Model and type must be passed as a pair: Tp030301 with 701, Tp030302 with 702.
    void stockAdjustment(const std::string& model, const std::string& type, const std::string& date) {
        save(model, "Add",
             R"({"djdate":")" + date + R"(","ckdm":"CK-1","zydm":"ZY-1","a4":"盘点","djtypebh":")" + type +
                 R"(","Records":[{"spdm":")" + pick({"SP-1", "SP-2"}) + R"(","a1":")" + std::to_string(between(1, 3)) +
                 R"(","a2":")" + amount(3, 6) + R"(","khdm":")" + pick({"KH-A", "KH-B"}) + R"(","zydm":"ZY-1"}]})");
    }
    void gift(const std::string& date) {
        // Made from the date alone, which is distinct because write() adds one gift a year; the
        // line's mxguid is the same text with "-1".
        const std::string djbh = "ZSD-" + date;
        ASSERT_TRUE(insert(
            "t03a12", {{"djbh", djbh}, {"djtypebh", "703"}, {"djdate", date}, {"ckdm", "CK-1"}, {"zydm", "ZY-1"}}));
        ASSERT_TRUE(insert("t03a13", {{"mxguid", djbh + "-1"},
                                      {"djbh", djbh},
                                      {"spdm", "SP-1"},
                                      {"a1", 1.0},
                                      {"a2", 4.0},
                                      {"khdm", "KH-A"},
                                      {"zydm", "ZY-1"}}));
    }

    // The lines are JSON objects joined by commas, without the brackets of the array, which are
    // added here.
    void expenseVoucher(const std::string& date, const std::string& from, const std::string& lines) {
        save("Tp050101", "Add",
             R"({"djdate":")" + date + R"(","zhdm":")" + from + R"(","bz":"费用","Records":[)" + lines + "]}");
    }
    void financeDocuments(int year) {
        // At least 60, while the shares below take 30 + 20 = 50, so at least 10 of the line always
        // stays unallocated.
        const std::string office = amount(60, 120);
        expenseVoucher(day(year, between(1, 12)), "<cash>",
                       R"({"kmdm":"<stationery>","je":")" + office +
                           R"(","zydm":"ZY-1","Records":[)"
                           R"({"khdm":"KH-A","spdm":"SP-1","je":"30"},{"khdm":"KH-B","spdm":"SP-2","je":"20"}]},)"
                           R"({"kmdm":"<fee>","je":")" +
                           amount(5, 15) + R"(","zydm":"","Records":[]})");
        expenseVoucher(day(year, between(1, 12)), "<loan>",
                       R"({"kmdm":"<stationery>","je":")" + amount(5, 20) +
                           R"(","zydm":"ZY-2","Records":[]},)"
                           R"({"kmdm":"<prepaid>","je":")" +
                           amount(20, 60) + R"(","zydm":"","Records":[]})");
        save("Tp050301", "Add",
             R"({"djdate":")" + day(year, between(1, 12)) +
                 R"(","kmdm":"<bankA>","bz":"利息","Records":[)"
                 R"({"srxmdm":"<interest>","je":")" +
                 amount(10, 40) +
                 R"(","dwdm":"KH-A","zydm":"","spdm":""},)"
                 R"({"srxmdm":"<income4003>","je":")" +
                 amount(10, 40) + R"(","dwdm":"","zydm":"ZY-1","spdm":"SP-1"}]})");
        save("Tp050201", "Add",
             R"({"djdate":")" + day(year, between(1, 12)) +
                 R"(","Records":[{"outkmdm":"<cash>","inkmdm":"<bankB>","a1":")" + amount(100, 300) +
                 R"(","a2":"存现"}]})");
        // The same amount goes to the debit of the one account and the credit of the other, so the
        // voucher balances.
        const std::string asset = amount(200, 600);
        save("Tp050401", "Add",
             R"({"djdate":")" + day(year, between(1, 12)) +
                 R"(","bz":"投入设备","Records":[{"kmdm":"<fixed>","jfje":")" + asset +
                 R"("},{"kmdm":"<capital>","dfje":")" + asset + "\"}]}");
        save("Tp040301", "Add",
             R"({"djdate":")" + day(year, between(1, 12)) + R"(","kpdwdm":"KP-1","a1":")" + amount(2, 10) +
                 R"(","kmdm":"<cash>","bz":"增值税"})");
    }
    void inputInvoice(const std::string& date) {
        // An invoice's own number may not occur twice; with one input invoice a year the date
        // keeps it distinct. It also finds the document's number again below.
        const std::string fpbh = "FP-" + date;
        save("Tp040101", "Add",
             R"({"djdate":")" + date + R"(","fpbh":")" + fpbh + R"(","fprq":")" + date +
                 R"(","gysdm":"GYS-1","kpdwdm":"KP-1","sfzjgp":"true","a2":"进项","Records":[{"spdm":"SP-2","a1":")" +
                 std::to_string(between(2, 10)) + R"(","a2":")" + amount(3, 6) + "\"}]}");
        const std::string number = value("SELECT djbh FROM t04a01 WHERE fpbh = ?", {fpbh});
        // Worked out from the stored a1 rather than from the amounts sent, and cut to two decimals
        // as text: 36.00 gives "1.08".
        const std::string deductible = value("SELECT printf('%.2f', a1 * 0.03) FROM t04a01 WHERE djbh = ?", {number});
        save("Tp040102", "Add",
             R"({"Records":[{"djbh":")" + number + R"(","dkdate":")" + date + R"(","a1":"0.03","a2":")" + deductible +
                 "\"}]}");
    }

    // A salary table of the month: base pay and a fine for both salesmen,
    // the commission column as the page proposes it.
    void salaryTable(const std::string& month) {
        // Asks for the page's proposal before anything is saved. payroll() must have set <base>
        // and <fine> by then, as they are the member names of the salary columns.
        const Json proposed = call("Tp050801", "DoOthers", R"({"gzmonth":")" + month + "\"}");
        std::string rows;
        for (const std::string salesman : {"ZY-1", "ZY-2"}) {
            // Stays empty when the proposal has no row for the salesman.
            std::string commission = "";
            for (const Json& r : records(proposed))
                if (r.S("zydm") == salesman) commission = r.S("je");
            rows += std::string(rows.empty() ? "" : ",") + R"({"zydm":")" + salesman + R"(","<base>":")" +
                    amount(300, 600) + R"(","<fine>":")" + amount(5, 30) +
                    R"(","c2d8aaed-f7bb-4b3e-90ae-1aff05077215":")" + commission + "\"}";
        }
        save("Tp050801", "Add",
             R"({"djdate":")" + month + R"(-28","gzmonth":")" + month + R"(","bz":"","Records":[)" + rows + "]}");
    }
    void payroll() {
        save("Tp050802", "Add", R"({"lm":"基本工资","lb":"0"})");
        save("Tp050802", "Add", R"({"lm":"扣款","lb":"1"})");
        // The columns' identifiers come from the save, so they are looked up by the names just
        // given.
        keys["base"] = value("SELECT lmguid FROM t05a23 WHERE lm = '基本工资'");
        keys["fine"] = value("SELECT lmguid FROM t05a23 WHERE lm = '扣款'");
        save("Tp051002", "Add",
             R"({"djdate":")" + day(2024, 2) + R"(","zydm":"ZY-1","tzlx":"0","a1":")" + amount(5, 20) + "\"}");
        save("Tp051002", "Add",
             R"({"djdate":")" + day(2024, 5) + R"(","zydm":"ZY-2","tzlx":"1","a1":")" + amount(1, 4) + "\"}");
        // A draw of 1 gives June, 0 gives November. The three tables are written in rising order
        // of month, and the October 2024 payment comes after them all.
        salaryTable("2023-" + std::string(between(0, 1) ? "06" : "11"));
        salaryTable("2024-03");
        // The "0" in front is fixed, so the drawn month must have one digit.
        salaryTable("2024-0" + std::to_string(between(6, 9)));
        save("Tp050803", "Add",
             R"({"djdate":")" + day(2024, 10) +
                 R"(","kmdm":"<cash>","bz":"发工资","Records":[{"zydm":"ZY-1","sfgz":")" + amount(200, 400) +
                 R"("},{"zydm":"ZY-2","sfgz":")" + amount(100, 300) + "\"}]}");
    }

    // What the accrual payment page offers for a rule at a day.
    double payable(const std::string& handler, const std::string& date, const std::string& rule) {
        const Json reply =
            call("Tp050701", "DoOthers", R"({"zydm":")" + handler + R"(","djdate":")" + date + R"(","fykmdm":""})");
        for (const Json& r : records(reply))
            if (r.S("gzguid") == rule) return r.D("kzfje");
        // A rule that is not offered counts as owing nothing, which accrualMovements() then
        // reports as a failure.
        return 0;
    }
    void accrualMovements() {
        const double owed = payable("ZY-1", "2024-06-30", keys["R1"]);
        // Above 1, both shares below come to at least some cents, so neither document is saved
        // with a zero amount.
        ASSERT_GT(owed, 1) << "the accrual rule generated nothing by June 2024";
        char paid[32], moved[32];
        // Forty per cent cut down to the cent, and the next line takes twenty: 12.34 owed gives
        // 4.93 paid and 2.46 moved. About forty per cent stays with R1, so the transfer does not
        // ask for more than the payment leaves.
        std::snprintf(paid, sizeof paid, "%.2f", std::floor(owed * 40) / 100);
        std::snprintf(moved, sizeof moved, "%.2f", std::floor(owed * 20) / 100);
        save("Tp050701", "Add",
             R"({"djdate":"2024-06-30","kmdm":"<cash>","zydm":"ZY-1","fykmdm":"","bz":"六月",)"
             R"("Records":[{"gzguid":"<R1>","bczfje":)" +
                 std::string(paid) + "}]}");
        save("Tp050605", "Add",
             R"({"djdate":"2024-07-10","Records":[{"oldgzguid":"<R1>","newgzguid":"<R2>","a1":")" + std::string(moved) +
                 R"(","a2":"转出"}]})");
    }

    // The whole book for a seed.
    void write(unsigned seed) {
        // Seeding here, before the first draw, makes the same seed repeat the same draws whatever
        // the fixture drew earlier.
        rng_.seed(seed);
        ASSERT_NO_FATAL_FAILURE(chart());
        ASSERT_NO_FATAL_FAILURE(openings());
        ASSERT_NO_FATAL_FAILURE(rules());
        for (int year : {2023, 2024}) {
            std::vector<std::string> sales;
            for (int i = 0; i < 2; ++i) {
                const std::string date = day(year, between(1, 12));
                sales.push_back(sale("201", date, pick({"KH-A", "KH-B"}), true));
                // Keeps the sale's year and month and takes the 28th: a sale of 2024-03-17 is
                // received on 2024-03-28. As no drawn day is later than 28, a receipt never
                // precedes its sale.
                receipt(date.substr(0, 8) + "28", sales.back(), "201");
            }
            sale("202", day(year, between(1, 12)), "KH-B", between(0, 1) == 1);
            salesReturn(day(year, between(2, 12)), pick({"KH-A", "KH-B"}));
            adjustment(day(year, between(1, 12)), false);
            adjustment(day(year, between(1, 12)), true);
            // Bought in the first half of the year, so that the payment in July and the return
            // from July on are dated after it.
            const std::string bought = purchase(day(year, between(1, 6)));
            supplierPayment(bought, day(year, 7));
            purchaseReturn(day(year, between(7, 12)));
            goodsRebate(day(year, between(1, 12)));
            cashRebate(day(year, between(1, 12)));
            stockAdjustment("Tp030301", "701", day(year, between(1, 12)));
            stockAdjustment("Tp030302", "702", day(year, between(1, 12)));
            gift(day(year, between(1, 12)));
            financeDocuments(year);
            inputInvoice(day(year, between(1, 12)));
        }
        // The fatal checks above do not see a refused save, which is only recorded, so the book is
        // given up here before further steps build on it.
        if (HasFailure()) return;
        // After both years' documents, since the salary tables ask for the commission proposed on
        // them.
        ASSERT_NO_FATAL_FAILURE(payroll());
        // The monthly costs, as the cost thread runs them over the book.
        RecalcMonthlyCost(*ORVO_BaseDB, "");
        // A report brings the rules' documents up to today, as a page's
        // first call does; the accrual page pays and moves what they owe.
        ASSERT_EQ(call("Tp0513", "GetList", R"({"sdate":"0","edate":"0"})").I("ReturnCode"), 0);
        ASSERT_NO_FATAL_FAILURE(accrualMovements());
    }
};

}  // namespace orvo::wholetest
