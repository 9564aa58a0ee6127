// The tax ledger of an invoicing unit driven through the dispatch as its
// page calls it, over documents entered through their own forms: output
// invoices, input invoices deducted through the deduction, and tax
// payments. The movement view's rows and signs, the opening row and the
// running balance, pages that carry the balance, the unit filter, rows
// summed into one, and the answers of empty and bad ranges.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "modules/tax/tax_testing/tax_book.h"

using namespace orvo;
using namespace orvo::taxtest;

namespace {

class TaxLedgerTest : public TaxBook {
protected:
    TaxLedgerTest()
        : TaxBook("Tp041401", {"Plug_p040101", "Plug_p0401", "Plug_p040102", "Plug_p040202", "Plug_p0402", "Plug_p040301",
                               "Plug_p0403", "Plug_p041401"}) {}

    void SetUp() override {
        TaxBook::SetUp();
        // KP-A in January (the opening of February): output invoice XA-1 of
        // 1000 at 0.17 (output tax 170), input invoice JA-1 of 300 deducted
        // with 39, a payment of 31: 100 still to pay.
        // KP-A in February: output invoice XA-2 of 200 (tax 34) on the 1st,
        // input invoice JA-2 of 80 (dated in January) deducted with 12 on
        // the 5th, a payment of 50 on the 10th.
        // KP-B: an output invoice of 100 (tax 17) in January, a payment of 5
        // in February. KP-A in March: an output invoice of 10.
        output("2024-01-10", "XA-1", "KP-A", "10", "100");
        input("2024-01-12", "JA-1", "KP-A", "3", "100");
        deduct("JA-1", "2024-01-20", "39");
        keys["P-A1"] = pay("2024-01-25", "KP-A", "31", kCash, "一月");
        output("2024-02-01", "XA-2", "KP-A", "2", "100");
        input("2024-01-28", "JA-2", "KP-A", "4", "20");
        deduct("JA-2", "2024-02-05", "12");
        keys["P-A2"] = pay("2024-02-10", "KP-A", "50", kBank, "二月");
        output("2024-01-15", "XB-1", "KP-B", "1", "100");
        keys["P-B1"] = pay("2024-02-11", "KP-B", "5");
        output("2024-03-01", "XA-3", "KP-A", "1", "10");
    }

    void output(const std::string& date, const std::string& fpbh, const std::string& unit, const std::string& sl,
                const std::string& dj) {
        const Json reply = call("Tp040202", "Add",
                                outputInvoice(date, fpbh, "KH-A", unit,
                                              R"({"spdm":"SP-1","sl":")" + sl + R"(","dj":")" + dj + "\"}"));
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        keys[fpbh] = reply.S("djbh");
    }
    void input(const std::string& date, const std::string& fpbh, const std::string& unit, const std::string& a1,
               const std::string& a2) {
        const Json reply = call("Tp040101", "Add",
                                inputInvoice(date, fpbh, "GYS-E", unit,
                                             R"({"spdm":"SP-2","a1":")" + a1 + R"(","a2":")" + a2 + "\"}"));
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        keys[fpbh] = value("SELECT djbh FROM t04a01 WHERE fpbh = ?", {fpbh});
    }
    void deduct(const std::string& fpbh, const std::string& day, const std::string& tax) {
        const Json reply = call("Tp040102", "Add",
                                fill(R"({"Records":[{"djbh":"<)" + fpbh + R"(>","dkdate":")" + day +
                                     R"(","a1":"0.13","a2":")" + tax + R"("}]})"));
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }

    Json ledger(const std::string& keysText) { return list("{" + keysText + "}"); }

    // "wjsj" of every row, and the rows' positions.
    static std::vector<std::string> balances(const Json& reply) { return column(reply, "wjsj"); }
    static constexpr char kFebruaryA[] = R"("sdate":"2024-02-01","edate":"2024-02-29","kpdwdm":"KP-A")";
};

TEST_F(TaxLedgerTest, TheViewHoldsEveryTaxMovementWithItsSign) {
    DataSet view = rows(
        "SELECT djdate || '|' || djtypebh || '|' || djname || '|' || fpbh || '|' || fpje || '|' || xxsj || '|' || "
        "dkje || '|' || tzsj || '|' || yjsj || '|' || qcsj || '|' || kpdwdm AS line, djbh, bz FROM ReceiptInvoice0414 "
        "ORDER BY djdate, djtypebh");
    std::vector<std::string> lines;
    std::map<std::string, std::string> remarks;
    for (view.first(); !view.eof(); view.next()) {
        lines.push_back(view.field("line").asString());
        remarks[view.field("djbh").asString()] = dec(view.field("bz").asString());
    }
    // Output tax up, deductions and payments down; a deduction on its own
    // day under its invoice's type, number and amount.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "2024-01-10|802|销项发票|XA-1|1000.0|170.0|0.0|0.0|0.0|170.0|KP-A",
                         "2024-01-15|802|销项发票|XB-1|100.0|17.0|0.0|0.0|0.0|17.0|KP-B",
                         "2024-01-20|801|进项抵扣|JA-1|300.0|0.0|39.0|0.0|0.0|-39.0|KP-A",
                         "2024-01-25|803|税金支付单||0.0|0.0|0.0|0.0|31.0|-31.0|KP-A",
                         "2024-02-01|802|销项发票|XA-2|200.0|34.0|0.0|0.0|0.0|34.0|KP-A",
                         "2024-02-05|801|进项抵扣|JA-2|80.0|0.0|12.0|0.0|0.0|-12.0|KP-A",
                         "2024-02-10|803|税金支付单||0.0|0.0|0.0|0.0|50.0|-50.0|KP-A",
                         "2024-02-11|803|税金支付单||0.0|0.0|0.0|0.0|5.0|-5.0|KP-B",
                         "2024-03-01|802|销项发票|XA-3|10.0|1.7|0.0|0.0|0.0|1.7|KP-A",
                     }));
    EXPECT_EQ(remarks[keys["XA-1"]], "销项备注");
    EXPECT_EQ(remarks[keys["JA-1"]], "进项备注");
    EXPECT_EQ(remarks[keys["P-A1"]], "一月");

    // A cancelled deduction, a deleted invoice and a deleted payment leave
    // the view; an open input invoice was never in it.
    ASSERT_EQ(call("Tp0401", "DoOthers", fill(R"({"djbh":"<JA-1>","zt":"0","bz":"1"})")).I("ReturnCode"), 0);
    ASSERT_EQ(call("Tp0402", "Delete", fill(R"({"djbh":"<XB-1>"})")).I("ReturnCode"), 0);
    EXPECT_EQ(value("SELECT group_concat(fpbh || ':' || qcsj, ' ') FROM (SELECT fpbh, qcsj FROM ReceiptInvoice0414 "
                    "WHERE djdate < '2024-02-01' ORDER BY djdate)"),
              "XA-1:170.0 :-31.0");
}

TEST_F(TaxLedgerTest, TheLedgerOfAUnitRunsFromItsOpening) {
    const Json reply = ledger(std::string(kFebruaryA) + R"(,"page":1,"Rows":20)");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "取得成功！"}, {"total", "4"}, {"fpje", "280"},
                                   {"xxsj", "34"}, {"jxdk", "12"}, {"sjtz", "0"}, {"yjsj", "50"}}))
        << reply.dump();
    EXPECT_FALSE(reply.has("page"));
    const auto shown = records(reply);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(hasMembers(shown[0], {{"id", "0"}, {"djdate", ""}, {"djname", "期初"}, {"djtypebh", ""},
                                      {"fpje", "0"}, {"wjsj", "100"}, {"djbh", ""}}));
    EXPECT_TRUE(hasMembers(shown[1], {{"id", "1"}, {"djdate", "2024-02-01"}, {"djtypebh", "802"},
                                      {"djname", "销项发票"}, {"fpbh", "XA-2"}, {"fpje", "200"}, {"xxsj", "34"},
                                      {"jxdk", "0"}, {"yjsj", "0"}, {"wjsj", "134"}, {"bz", "销项备注"},
                                      {"djbh", keys["XA-2"]}}));
    EXPECT_TRUE(hasMembers(shown[2], {{"id", "2"}, {"djdate", "2024-02-05"}, {"djtypebh", "801"},
                                      {"djname", "进项抵扣"}, {"fpbh", "JA-2"}, {"fpje", "80"}, {"jxdk", "12"},
                                      {"wjsj", "122"}, {"bz", "进项备注"}, {"djbh", keys["JA-2"]}}));
    EXPECT_TRUE(hasMembers(shown[3], {{"id", "3"}, {"djdate", "2024-02-10"}, {"djtypebh", "803"},
                                      {"djname", "税金支付单"}, {"fpbh", ""}, {"yjsj", "50"}, {"wjsj", "72"},
                                      {"bz", "二月"}, {"djbh", keys["P-A2"]}}));
}

TEST_F(TaxLedgerTest, PagesCarryTheBalanceOfTheRowsBeforeThem) {
    struct Case {
        const char* what;
        std::string paging;
        std::vector<std::string> ids, balances;
    };
    const std::vector<Case> cases = {
        {"page 2 of 2 rows", R"("page":2,"Rows":2)", {"2", "3"}, {"122", "72"}},
        {"page and size as texts", R"("page":"2","Rows":"3")", {"3"}, {"72"}},
        {"a page past the end", R"("page":3,"Rows":2)", {}, {}},
        {"no size", R"("page":1)", {}, {}},
        {"size 0", R"("page":1,"Rows":0)", {}, {}},
        {"no page", R"("Rows":5)", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = ledger(std::string(kFebruaryA) + "," + c.paging);
        // The sums and the count always cover the whole range.
        EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"total", "4"}, {"xxsj", "34"}, {"yjsj", "50"}}))
            << reply.dump();
        EXPECT_EQ(column(reply, "id"), c.ids);
        EXPECT_EQ(balances(reply), c.balances);
    }
}

TEST_F(TaxLedgerTest, TheUnitFilterLimitsTheOpeningAndTheMovements) {
    struct Case {
        const char* what;
        std::string range;
        std::vector<std::string> balances;
        std::string total, yjsj;
    };
    const std::vector<Case> cases = {
        // All units: opening 100 + 17, then XA-2, JA-2, the payments of
        // KP-A and KP-B.
        {"every unit", R"("sdate":"2024-02-01","edate":"2024-02-29")", {"117", "151", "139", "89", "84"}, "5", "55"},
        {"KP-B", R"("sdate":"2024-02-01","edate":"2024-02-29","kpdwdm":"KP-B")", {"17", "12"}, "2", "5"},
        // Nothing moves in April: the opening row alone.
        {"a range without movements", R"("sdate":"2024-04-01","edate":"2024-04-30","kpdwdm":"KP-A")", {"73.7"}, "1",
         "0"},
        {"a unit without documents", R"("sdate":"2024-01-01","edate":"2024-12-31","kpdwdm":"KP-X")", {"0"}, "1",
         "0"},
        {"one day", R"("sdate":"2024-02-05","edate":"2024-02-05","kpdwdm":"KP-A")", {"134", "122"}, "2", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = ledger(c.range + R"(,"page":1,"Rows":20)");
        EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"total", c.total}, {"yjsj", c.yjsj}})) << reply.dump();
        EXPECT_EQ(balances(reply), c.balances);
    }
}

TEST_F(TaxLedgerTest, RowsOfOneDocumentAndDayAreSummedIntoOne) {
    // A second deduction record of JA-2 on the same day (the deduction form
    // refuses it; older books may hold such rows): one ledger row.
    ASSERT_TRUE(insert("t04a03", {{"djbh", keys["JA-2"]}, {"dkdate", "2024-02-05"}, {"a1", 0.13}, {"a2", 3.5}}));
    const Json reply = ledger(std::string(kFebruaryA) + R"(,"page":1,"Rows":20)");
    EXPECT_TRUE(hasMembers(reply, {{"total", "4"}, {"jxdk", "15.5"}, {"fpje", "360"}})) << reply.dump();
    EXPECT_EQ(column(reply, "jxdk"), (std::vector<std::string>{"0", "0", "15.5", "0"}));
    EXPECT_EQ(balances(reply), (std::vector<std::string>{"100", "134", "118.5", "68.5"}));
}

TEST_F(TaxLedgerTest, DeductionsWithoutADayCountOnTheirInvoicesDay) {
    // JA-1 (of 2024-01-12) deducted once more with no day, JA-2 (of
    // 2024-01-28) with an empty one: January shows them on their invoices'
    // days beside the dated deduction, and February opens lower by both.
    ASSERT_TRUE(insert("t04a03", {{"djbh", keys["JA-1"]}, {"a1", 0.13}, {"a2", 1.0}}));
    ASSERT_TRUE(insert("t04a03", {{"djbh", keys["JA-2"]}, {"dkdate", ""}, {"a1", 0.13}, {"a2", 2.0}}));
    const Json january = ledger(R"("sdate":"2024-01-01","edate":"2024-01-31","kpdwdm":"KP-A","page":1,"Rows":20)");
    EXPECT_EQ(column(january, "djdate"),
              (std::vector<std::string>{"", "2024-01-10", "2024-01-12", "2024-01-20", "2024-01-25", "2024-01-28"}));
    EXPECT_EQ(column(january, "jxdk"), (std::vector<std::string>{"0", "0", "1", "39", "0", "2"}));
    EXPECT_EQ(balances(ledger(std::string(kFebruaryA) + R"(,"page":1,"Rows":20)")),
              (std::vector<std::string>{"97", "131", "119", "69"}));
}

TEST_F(TaxLedgerTest, OpeningsFollowEveryChangeMadeThroughTheForms) {
    // The tax still to pay before a day, summed from the movements.
    auto owedBefore = [&](const std::string& day, const std::string& unit) {
        DataSet sum = rows("SELECT total(qcsj) AS s FROM ReceiptInvoice0414 WHERE djdate < ? AND (? = '' OR kpdwdm = ?)",
                           {day, unit, unit});
        return formatNumber15(sum.field("s").asFloat());
    };
    // Every ledger's opening, taken from whole months before it and the days
    // of its own month, and its last balance, against the movements. Each
    // change below comes after the months were summed by the ledgers before
    // it, so a change that leaves a month unmarked shows as a wrong opening.
    auto expectTheMovementsBalances = [&] {
        for (const std::string from : {"2024-02-01", "2024-02-07", "2024-03-15", "2024-04-01"})
            for (const std::string unit : {"KP-A", "KP-B", ""}) {
                SCOPED_TRACE(from + " " + unit);
                const Json reply = ledger(R"("sdate":")" + from + R"(","edate":"2024-12-31","kpdwdm":")" + unit +
                                          R"(","page":1,"Rows":100)");
                const auto shown = balances(reply);
                ASSERT_FALSE(shown.empty()) << reply.dump();
                EXPECT_EQ(shown.front(), owedBefore(from, unit));
                EXPECT_EQ(shown.back(), owedBefore("2025-01-01", unit));
            }
    };
    auto succeeds = [](const Json& reply) { ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump(); };
    // The output invoice form's edit of a head, its lines as loaded.
    auto moveOutput = [&](const std::string& fpbh, const std::string& date, const std::string& unit) {
        const Json loaded = call("Tp040202", "GetList", R"({"djbh":")" + keys[fpbh] + R"("})");
        std::string lines;
        for (const Json& line : records(loaded)) lines += (lines.empty() ? "" : ",") + line.dump();
        succeeds(call("Tp040202", "Edit",
                      outputInvoice(date, fpbh, "KH-A", unit, lines, R"(,"djbh":")" + keys[fpbh] + "\"")));
    };

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"an output invoice added to a summed month", [&] { output("2024-01-05", "XB-2", "KP-B", "3", "10"); }},
        {"an output invoice moved to another unit and month", [&] { moveOutput("XA-1", "2024-02-03", "KP-B"); }},
        {"an output invoice deleted",
         [&] { succeeds(call("Tp0402", "Delete", fill(R"({"djbh":"<XA-2>"})"))); }},
        {"a deduction moved to another day and amount",
         [&] { succeeds(call("Tp040102", "Edit", fill(R"({"djbh":"<JA-1>","dkdate":"2024-03-02","a2":"8"})"))); }},
        {"an input invoice moved to another unit",
         [&] {
             succeeds(call("Tp040101", "Edit",
                           fill(inputInvoice("2024-01-28", "JA-2", "GYS-E", "KP-B", "", R"(,"djbh":"<JA-2>")"))));
         }},
        {"an input invoice added and deducted",
         [&] {
             input("2024-02-14", "JA-3", "KP-A", "5", "10");
             deduct("JA-3", "2024-03-20", "6.5");
         }},
        {"a deduction cancelled",
         [&] { succeeds(call("Tp0401", "DoOthers", fill(R"({"djbh":"<JA-1>","zt":"0","bz":"1"})"))); }},
        {"a deducted input invoice deleted",
         [&] { succeeds(call("Tp0401", "Delete", fill(R"({"djbh":"<JA-3>"})"))); }},
        {"a tax payment moved to another unit and month",
         [&] {
             succeeds(call("Tp040301", "Edit",
                           payment("2024-02-20", "KP-B", "31", kCash, "一月", R"(,"djbh":")" + keys["P-A1"] + "\"")));
         }},
        {"a tax payment's amount changed",
         [&] {
             succeeds(call("Tp040301", "Edit",
                           payment("2024-02-10", "KP-A", "45.5", kBank, "二月", R"(,"djbh":")" + keys["P-A2"] + "\"")));
         }},
        {"a tax payment deleted", [&] { succeeds(call("Tp0403", "Delete", fill(R"({"djbh":"<P-B1>"})"))); }},
    };
    {
        SCOPED_TRACE("before any change");
        expectTheMovementsBalances();
    }
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        expectTheMovementsBalances();
    }
}

// The dated deductions find their invoice's unit and their day beside the
// deduction, kept by the deductions' and the invoices' triggers: after each
// write the view holds what the deductions joined to their invoices give.
TEST_F(TaxLedgerTest, DatedDeductionsFollowEveryWriteOfTheirInvoicesAndDays) {
    const std::string line = "djdate || '|' || djtypebh || '|' || fpbh || '|' || fpje || '|' || dkje || '|' || "
                             "djbh || '|' || ifnull(kpdwdm, 'NULL')";
    auto lines = [&](const std::string& from) {
        return value("SELECT ifnull(group_concat(line, ' '), '') FROM (SELECT " + line + " AS line FROM " + from +
                     " ORDER BY line)");
    };
    const std::string joined =
        "(SELECT substr(d.dkdate, 1, 10) AS djdate, i.djtypebh, i.fpbh, ifnull(i.a1, 0) AS fpje, "
        "ifnull(d.a2, 0) AS dkje, i.djbh, i.kpdwdm FROM t04a03 d JOIN t04a01 i ON i.djbh = d.djbh "
        "AND i.djtypebh = '801' WHERE d.dkdate <> '')";
    const std::string ja1 = keys["JA-1"], ja2 = keys["JA-2"];
    const std::vector<testkit::SqlWrite> writes = {
        {"a deduction added, its day with a time",
         "INSERT INTO t04a03 (djbh, dkdate, a1, a2) VALUES (?, '2024-03-03 10:30:00', 0.13, 2)", {ja1}},
        {"a deduction's day changed", "UPDATE t04a03 SET dkdate = '2024-04-04' WHERE djbh = ?", {ja2}},
        {"a deduction's day cleared", "UPDATE t04a03 SET dkdate = '' WHERE djbh = ?", {ja2}},
        {"a day set again", "UPDATE t04a03 SET dkdate = '2024-02-06' WHERE djbh = ?", {ja2}},
        {"an invoice of another unit added",
         "INSERT INTO t04a01 (djbh, djtypebh, djdate, fpbh, kpdwdm, a1) VALUES ('JX-B', '801', '2024-02-01', "
         "'JB-1', 'KP-B', 50)",
         {}},
        {"a deduction moved to that invoice", "UPDATE t04a03 SET djbh = 'JX-B' WHERE djbh = ?", {ja2}},
        {"an invoice's unit changed", "UPDATE t04a01 SET kpdwdm = 'KP-C' WHERE djbh = 'JX-B'", {}},
        {"a deduction stored before its invoice",
         "INSERT INTO t04a03 (djbh, dkdate, a1, a2) VALUES ('JX-LATE', '2024-05-01', 0.13, 1.25)", {}},
        {"its invoice added",
         "INSERT INTO t04a01 (djbh, djtypebh, djdate, fpbh, kpdwdm, a1) VALUES ('JX-LATE', '801', '2024-04-01', "
         "'JL-1', 'KP-B', 9)",
         {}},
        {"an invoice's number changed", "UPDATE t04a01 SET djbh = 'JX-LATE-2' WHERE djbh = 'JX-LATE'", {}},
        {"the number changed back, in other letters",
         "UPDATE t04a01 SET djbh = 'jx-late' WHERE djbh = 'JX-LATE-2'", {}},
        {"an invoice's unit and number changed at once",
         "UPDATE t04a01 SET djbh = 'JX-B2', kpdwdm = 'KP-A' WHERE djbh = 'JX-B'", {}},
        {"an invoice's type changed", "UPDATE t04a01 SET djtypebh = '800' WHERE djbh = 'jx-late'", {}},
        {"a deduction's row id changed",
         "UPDATE t04a03 SET id = id + 1000 WHERE djbh = ? AND dkdate LIKE '2024-03%'", {ja1}},
        {"a deduction stored again under its id without a day",
         "INSERT OR REPLACE INTO t04a03 (id, djbh, dkdate, a1, a2) SELECT id, djbh, '', a1, a2 FROM t04a03 "
         "WHERE djbh = ? AND dkdate LIKE '2024-01%'",
         {ja1}},
        {"an invoice deleted", "DELETE FROM t04a01 WHERE djbh = ?", {ja1}},
        {"a deduction deleted", "DELETE FROM t04a03 WHERE djbh = 'JX-LATE'", {}},
        {"every invoice deleted", "DELETE FROM t04a01", {}},
    };
    ASSERT_EQ(lines("TaxDatedDeductionRows"), lines(joined));
    ASSERT_NE(lines(joined), "");
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(exec(w.sql, w.params));
        EXPECT_EQ(lines("TaxDatedDeductionRows"), lines(joined));
        // A unit's ledger reads the same deductions through the unit.
        for (const std::string unit : {"KP-A", "KP-B", "KP-C"})
            EXPECT_EQ(lines("TaxDatedDeductionRows WHERE kpdwdm = '" + unit + "'"),
                      lines(joined + " WHERE kpdwdm = '" + unit + "'"))
                << unit;
    }
}

// A unit's ledger finds its dated deductions of a range by unit and day,
// and the ledger of every unit by day, never walking the unit's invoices.
TEST_F(TaxLedgerTest, ARangesDeductionsAreFoundByUnitAndDay) {
    const std::string movements =
        "EXPLAIN QUERY PLAN SELECT djdate, djtypebh, fpbh, total(fpje), total(dkje), bz, djbh "
        "FROM ReceiptInvoice0414 WHERE djdate >= '2024-02-01' AND djdate <= '2024-02-29'";
    const std::string grouped = " GROUP BY djdate, djtypebh, djbh, fpbh, djname, bz ORDER BY djdate, djtypebh, djbh";
    struct Case {
        const char* what;
        std::string filter, step;
    };
    const std::vector<Case> cases = {
        {"one unit", " AND kpdwdm = 'KP-A'",
         "SEARCH k USING COVERING INDEX tax_deduction_units_unit_day (kpdwdm=? AND day>? AND day<?)"},
        {"every unit", "", "SEARCH k USING COVERING INDEX tax_deduction_units_day (day>? AND day<?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet plan = rows(movements + c.filter + grouped);
        std::string steps;
        for (plan.first(); !plan.eof(); plan.next()) steps += plan.field("detail").asString() + "\n";
        EXPECT_NE(steps.find(c.step), std::string::npos) << steps;
        EXPECT_NE(steps.find("SEARCH d USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << steps;
        EXPECT_NE(steps.find("SEARCH i USING INDEX t04a01_djbh (djbh=?)"), std::string::npos) << steps;
    }
}

TEST_F(TaxLedgerTest, EmptyAndBadRangesAnswerWithoutRows) {
    struct Case {
        const char* what;
        std::string request;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an end before the start", R"({"sdate":"2024-02-29","edate":"2024-02-01","page":1,"Rows":20})", 0,
         "没有信息返回"},
        {"no start", R"({"edate":"2024-02-01","page":1,"Rows":20})", 0, "没有信息返回"},
        {"no JSON", "sdate=2024-02-01", 2, "传入数据格式错误"},
        {"a start that is no date", R"({"sdate":"2024-02-31","edate":"2024-03-01","page":1,"Rows":20})", 2,
         "'2024-02-31' is not a valid date"},
        {"a size that is no number", R"({"sdate":"2024-02-01","edate":"2024-03-01","page":1,"Rows":"ten"})", 2,
         "'ten' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = call("GetList", c.request);
        EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", std::to_string(c.code)}, {"MSG", c.message}, {"total", "0"},
                                       {"fpje", "0"}, {"xxsj", "0"}, {"jxdk", "0"}, {"sjtz", "0"}, {"yjsj", "0"}}))
            << reply.dump();
        EXPECT_TRUE(records(reply).empty());
        if (c.code == 0) {
            EXPECT_EQ(reply.S("Records"), "{}");
        }
    }
}

}  // namespace
