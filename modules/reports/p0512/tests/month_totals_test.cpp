// The stored monthly totals the balance sheet, the statement and the chart
// series read: they follow every kind of write to the rows they sum, and
// periods cut at any day give what the row views give.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "base/book/clock.h"
#include "base/book/month_totals.h"
#include "base/book/totals_families.h"
#include "base/module/orvo_global.h"
#include "data/book_turns.h"
#include "testkit/cost_thread_run.h"
#include "testkit/report_book.h"
#include "testkit/stored_totals.h"
#include "testkit/upgrade_step.h"

using namespace orvo;

namespace {

class MonthTotals : public testkit::ReportBook {
protected:
    MonthTotals() : ReportBook("Tp0512", {"Plug_p0512", "Plug_p0513", "Plug_p0215"}) {}

    // The ledger and every family's totals built, so that a mark left is
    // a later write's.
    void buildEveryFamily() {
        sheet("2024-12-31");
        for (const TotalsFamily& family : TotalsFamilies())
            ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, family.id)) << family.name;
        ASSERT_EQ(count("analysis_totals_stale"), 0);
    }

    // The ledger's marks as a test reads them, in order: its days' and
    // months' marks, and the sales documents written anew ("<day> <number>").
    std::string ledgerMarks() {
        return value(std::string("SELECT ifnull(group_concat(m, ' '), '') FROM (SELECT m FROM (SELECT ") +
                     testkit::kMarkNamed + " AS m, months, day, kind FROM month_totals_stale UNION ALL "
                     "SELECT day || ' ' || djbh, months, day, -1 FROM ledger_documents_stale) "
                     "ORDER BY months, day, kind)");
    }

    Json sheet(const std::string& edate) {
        const Json reply = call("GetList", R"({"edate":")" + edate + R"("})");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
        return reply;
    }

    // Month, account and amounts where the stored totals and a grouping of
    // the views differ (none when they agree), as text for the message.
    std::string differences() {
        std::string out;
        DataSet pl = rows(
            "SELECT m, bh, kmdm, total(je) AS je, total(n) AS n FROM ("
            " SELECT months AS m, bh, kmdm, je, n FROM pl_month_totals"
            " UNION ALL SELECT substr(djdate, 1, 7), bh, kmdm, -je, -1 FROM pl_rows)"
            " GROUP BY m, bh, kmdm HAVING abs(total(je)) > 1e-6 OR total(n) <> 0");
        for (pl.first(); !pl.eof(); pl.next())
            out += "pl " + pl.field("m").asString() + " " + pl.field("bh").asString() + " je " +
                   pl.field("je").asString() + " n " + pl.field("n").asString() + "\n";
        DataSet bs = rows(
            "SELECT m, bh, kmdm, total(qc) AS qc, total(dr) AS dr, total(cr) AS cr, total(n) AS n FROM ("
            " SELECT months AS m, bh, kmdm, qc, dr, cr, n FROM bs_month_totals"
            " UNION ALL SELECT substr(djdate, 1, 7), bh, kmdm, -qc, -dr, -cr, -1 FROM gl_bs)"
            " GROUP BY m, bh, kmdm"
            " HAVING abs(total(qc)) > 1e-6 OR abs(total(dr)) > 1e-6 OR abs(total(cr)) > 1e-6 OR total(n) <> 0");
        for (bs.first(); !bs.eof(); bs.next())
            out += "bs " + bs.field("m").asString() + " " + bs.field("bh").asString() + " dr " +
                   bs.field("dr").asString() + " cr " + bs.field("cr").asString() + " n " +
                   bs.field("n").asString() + "\n";
        DataSet money = rows(
            "SELECT d, t, bh, total(inc) AS inc, total(dec) AS dec, total(n) AS n FROM ("
            " SELECT djdate AS d, djtypebh AS t, bh, kmdm, inc, dec, n FROM money_day_totals"
            " UNION ALL SELECT djdate, djtypebh, bh, kmdm, inc_low, dec_low, 0 FROM money_day_totals"
            " UNION ALL SELECT djdate, djtypebh, bh, kmdm, -je, 0.0, -1 FROM IncreaseCurrency"
            " UNION ALL SELECT djdate, djtypebh, bh, kmdm, 0.0, -je, -1 FROM ReduceCurrency)"
            " GROUP BY d, t, bh, kmdm HAVING abs(total(inc)) > 1e-6 OR abs(total(dec)) > 1e-6 OR total(n) <> 0");
        for (money.first(); !money.eof(); money.next())
            out += "money " + money.field("d").asString() + " " + money.field("t").asString() + " " +
                   money.field("bh").asString() + " in " + money.field("inc").asString() + " out " +
                   money.field("dec").asString() + " n " + money.field("n").asString() + "\n";
        // One stored row per line of the accrual rows, holding their sums.
        DataSet accruals = rows(
            "SELECT d, b, t, total(qc) AS qc, total(yt) AS yt, total(zf) AS zf, total(c) AS c, total(v) AS v FROM ("
            " SELECT djdate AS d, djbh AS b, djtypebh AS t, djname AS n, kmdm, ytdx, jsrdm, qc, yt, zf, 1 AS c,"
            " 0 AS v FROM accrual_day_totals"
            " UNION ALL SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, qc_low, yt_low, zf_low, 0, 0"
            " FROM accrual_day_totals"
            " UNION ALL SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, -qcje, -ytje, -zfje, 0, 1"
            " FROM EstimateExtract0511)"
            " GROUP BY d, b, t, n, kmdm, ytdx, jsrdm HAVING abs(total(qc)) > 1e-6 OR abs(total(yt)) > 1e-6"
            " OR abs(total(zf)) > 1e-6 OR total(c) <> 1 OR total(v) = 0");
        for (accruals.first(); !accruals.eof(); accruals.next())
            out += "accrual " + accruals.field("d").asString() + " " + accruals.field("b").asString() + " " +
                   accruals.field("t").asString() + " qc " + accruals.field("qc").asString() + " yt " +
                   accruals.field("yt").asString() + " zf " + accruals.field("zf").asString() + " stored " +
                   accruals.field("c").asString() + " rows " + accruals.field("v").asString() + "\n";
        // The stored expense rows are the view's rows, one for one, to the
        // case of every code.
        DataSet expenses = rows(
            "SELECT d, djbh, mxguid, je, total(c) AS c FROM ("
            " SELECT djdate AS d, djtypebh AS t, djbh, kmdm, khdm, spdm, zydm, je, mxguid, 1 AS c FROM expense_rows"
            " UNION ALL SELECT djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid, -1 FROM GetFytj)"
            " GROUP BY d COLLATE BINARY, t COLLATE BINARY, djbh COLLATE BINARY, kmdm COLLATE BINARY,"
            " khdm COLLATE BINARY, spdm COLLATE BINARY, zydm COLLATE BINARY, je, mxguid COLLATE BINARY"
            " HAVING total(c) <> 0");
        for (expenses.first(); !expenses.eof(); expenses.next())
            out += "expense " + expenses.field("d").asString() + " " + expenses.field("djbh").asString() + " " +
                   expenses.field("mxguid").asString() + " je " + expenses.field("je").asString() + " stored " +
                   expenses.field("c").asString() + "\n";
        // The expense detail's counts per month and code are those of the
        // stored rows it lists, each code as written.
        std::string listed;
        for (const char* column : {"khdm", "spdm", "zydm"})
            listed += std::string(" UNION ALL SELECT substr(djdate, 1, 7), '") + column + "', " + column +
                      " COLLATE BINARY, -1, -je FROM expense_rows"
                      " WHERE je <> 0 AND djbh <> '' AND ifnull(djdate, '') <> ''";
        DataSet codes = rows(
            "SELECT m, e, c, total(n) AS n, total(je) AS je FROM ("
            " SELECT months AS m, entity AS e, code AS c, n, je FROM expense_code_totals"
            " UNION ALL SELECT months, entity, code, 0, je_low FROM expense_code_totals" +
            listed + ") GROUP BY m, e, c COLLATE BINARY HAVING total(n) <> 0 OR abs(total(je)) > 1e-9");
        for (codes.first(); !codes.eof(); codes.next())
            out += "expense count " + codes.field("m").asString() + " " + codes.field("e").asString() + " " +
                   codes.field("c").asString() + " n " + codes.field("n").asString() + " je " +
                   codes.field("je").asString() + "\n";
        return out;
    }

    static double money(const Json& row) {
        const std::string text = row.S("money");
        return text.empty() ? 0 : std::stod(text);
    }

    // The balance sheet at a day against its balance views, each leaf
    // account's; answers how many were compared.
    int expectSheetEqualsTheViews(const std::string& day) {
        SCOPED_TRACE(day);
        // Each view with the balance of one account (the equity views carry
        // it as je).
        static const std::vector<std::pair<const char*, const char*>> views = {
            {"Cash_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"BankStore_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"Depot_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"Yszk_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"Gdzc_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"Zyjk_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"CustomerZC_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"Yfzk_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"Yfytk_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"Yjsj_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"Yfgz_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"CustomerFZ_Zcfz", "total(qcje) + total(zjje) - total(jsje)"},
            {"Sszb_Zcfz", "total(je)"},
            {"Wfplr_Zcfz", "total(je)"}};
        std::map<std::string, double> expected;
        for (const auto& [view, balance] : views) {
            DataSet balances = rows(std::string("SELECT k.bh AS bh, ") + balance + " AS je FROM " + view +
                                        " x JOIN t01a08 k ON k.kmdm = x.kmdm WHERE djdate <= ? GROUP BY k.bh",
                                    {day});
            for (balances.first(); !balances.eof(); balances.next())
                expected[balances.field("bh").asString()] = balances.field("je").asFloat();
        }
        const Json reply = sheet(day);
        int checked = 0;
        for (const char* section : {"RecordsZC", "RecordsFZ", "RecordsJZC"}) {
            const Json* rowsOf = reply.find(section);
            if (!rowsOf || !rowsOf->isArray()) continue;
            for (std::size_t i = 0; i < rowsOf->size(); ++i) {
                const Json& row = rowsOf->at(i);
                if (row.S("isleaf") != "true" || !expected.count(row.S("id"))) continue;
                EXPECT_NEAR(money(row), expected[row.S("id")], 0.005) << row.S("id");
                ++checked;
            }
        }
        return checked;
    }

    // The statement of a period ("0" and "0": every date) against the
    // income and expense rows, each account's; answers how many were
    // compared.
    int expectStatementEqualsTheRows(const std::string& first, const std::string& last) {
        SCOPED_TRACE(first + " " + last);
        const Json reply = list("Tp0513", R"({"sdate":")" + first + R"(","edate":")" + last + R"("})");
        const bool every = first == "0";
        int checked = 0;
        for (const char* tree : {"Records1", "Records2"}) {
            const Json* rowsOf = reply.find(tree);
            if (!rowsOf || !rowsOf->isArray()) continue;
            for (std::size_t i = 0; i < rowsOf->size(); ++i) {
                const Json& row = rowsOf->at(i);
                const double expected = std::stod(value(
                    "SELECT total(je) FROM pl_rows WHERE bh LIKE ? || '%' AND (? OR djdate BETWEEN ? AND ?)",
                    {row.S("id"), std::int64_t{every ? 1 : 0}, first, last}));
                EXPECT_NEAR(money(row), expected, 0.005) << row.S("id");
                ++checked;
            }
        }
        return checked;
    }
};

TEST_F(MonthTotals, FollowEveryWrite) {
    struct Write {
        const char* what;
        std::vector<std::string> sql;
    };
    const std::vector<Write> writes = {
        {"the book as written", {}},
        {"a sale line's quantity", {"UPDATE t03a02 SET a1 = a1 + 3 WHERE djbh = 'XS-1'"}},
        {"a sale moved to another month", {"UPDATE t03a01 SET djdate = '2023-11-30' WHERE djbh = 'XS-1'"}},
        {"a receipt deleted",
         {"DELETE FROM t03a05 WHERE djbh = 'SK-1'", "DELETE FROM t03a04 WHERE djbh = 'SK-1'"}},
        {"a monthly unit cost", {"UPDATE t01a29 SET cb = cb + 1 WHERE months = '202401'"}},
        {"a month's unit costs removed", {"DELETE FROM t01a29 WHERE months = '202402'"}},
        {"a month's unit cost written again", {"INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-1', '202402', 4.25)"}},
        {"a unit cost moved to another month", {"UPDATE t01a29 SET months = '202403' WHERE months = '202401'"}},
        {"a sale line and the unit cost of its month",
         {"UPDATE t03a02 SET a1 = a1 + 1 WHERE djbh = 'XS-1'", "UPDATE t01a29 SET cb = cb + 2"}},
        {"a purchase's payment date", {"UPDATE t02a01 SET sfkdate = '2024-06-30' WHERE djbh = 'CG-1'"}},
        {"an invoicing unit's rate", {"UPDATE t01a07 SET a10 = 0.06"}},
        {"a wage item's kind", {"UPDATE t05a23 SET lb = CASE WHEN lb = '1' THEN '0' ELSE '1' END"}},
        {"an opening", {"UPDATE t01a08 SET a16 = a16 + 50 WHERE bh IN ('1001', '5001')"}},
        {"an expense voucher line removed", {"DELETE FROM t05a02 WHERE mxguid = 'FYM-2'"}},
        {"a payable account for the accrual account",
         {"UPDATE t01a08 SET glkm = NULL WHERE bh = '2003001'"}},
        {"an accrual line's amount", {"UPDATE t05a13 SET a4 = a4 + 2 WHERE mxguid = 'YT-1-1'"}},
        {"an accrual's object and handler", {"UPDATE t05a12 SET ytdx = 'K2', jsrdm = 'Z2' WHERE djbh = 'YT-1'"}},
        {"a rule's opening", {"INSERT INTO t05a16 (gzguid, a1) VALUES ('GZ-2', 40)"}},
        {"a rule's object and handler", {"UPDATE t05a10 SET ytdx = 'K2', jsrdm = 'Z2' WHERE gzguid = 'GZ-2'"}},
        {"a transfer's number and type", {"UPDATE t05a17 SET djbh = 'YZ-3', djtypebh = '1001' WHERE djbh = 'YZ-2'"}},
        {"a payment's type", {"UPDATE t05a14 SET djtypebh = '1003' WHERE djbh = 'YZ-1'"}},
        {"a document type's name", {"UPDATE t01a24 SET djname = djname || '2' WHERE djtypebh = '1001'"}},
        {"an expense allocation's customer and product",
         {"UPDATE t05a03 SET khdm = 'K2', spdm = 'SP-2' WHERE mxguid = 'FYA-1'"}},
        {"an expense voucher line's salesman", {"UPDATE t05a02 SET zydm = 'Z2' WHERE mxguid = 'FYM-3'"}},
        {"a stock loss line's customer and product",
         {"UPDATE t03a13 SET khdm = 'K2', spdm = 'SP-2', zydm = 'Z2' WHERE mxguid = 'SY-1-1'"}},
        {"a receipt's discount in a later month than its sale",
         {"INSERT INTO t03a04 (djbh, djtypebh, djdate, khdm, kmdm) VALUES ('SK-2', '501', '2024-05-01', 'K1', 'KM-BANKA')",
          "INSERT INTO t03a05 (mxguid, djbh, xsdjbh, djtypebh, xsmxguid, a2, a3) "
          "VALUES ('SK-2-1', 'SK-2', 'XS-2', '202', 'XS-2-1', 1.0, 20.0)"}},
        {"the product and salesman of the sale line that discount settles",
         {"UPDATE t03a02 SET spdm = 'SP-2', zydm = 'Z2' WHERE mxguid = 'XS-2-1'"}},
        {"a purchase's product a payment's discount is booked under",
         {"UPDATE t02a01 SET spdm = 'SP-2', zydm = 'Z1' WHERE djbh = 'CG-1'"}},
        {"a payment discount's salesman", {"UPDATE t02a03 SET zydm = 'Z1' WHERE mxguid = 'FK-1'"}},
        {"a receipt's customer", {"UPDATE t03a04 SET khdm = 'K2' WHERE djbh = 'SK-2'"}},
        {"a commission line's customer", {"UPDATE t05a22 SET khdm = 'K2' WHERE mxguid = 'YJ-1-1'"}},
        {"an accrual line's customer", {"UPDATE t05a13 SET khdm = 'K2' WHERE mxguid = 'YT-1-1'"}},
        {"a code's case", {"UPDATE t05a03 SET khdm = 'k2' WHERE mxguid = 'FYA-1'"}},
        {"a new account with an opening",
         {"INSERT INTO t01a08 (kmdm, bh, parent, level, isLeaf, a3, a16) "
          "VALUES ('KM-NEW', '1002009', '1002', 2, 0, '新开户行', 25)"}},
        {"a new payable sub-account for the accrual account that had lost its own",
         {"INSERT INTO t01a08 (kmdm, bh, parent, level, isLeaf, a3, glkm) "
          "VALUES ('KM-YTP2', '2003002', '2003', 2, 0, '应付预提销售费二', 'KM-YT')"}},
        {"a commission's second line",
         {"INSERT INTO t05a22 (djbh, mxguid, khdm, a4) VALUES ('YJ-1', 'YJ-1-2', 'K2', 3.5)"}},
        {"a commission line below zero", {"UPDATE t05a22 SET a4 = -4.0 WHERE mxguid = 'YJ-1-2'"}},
        {"the commission line back above zero", {"UPDATE t05a22 SET a4 = 2.5 WHERE mxguid = 'YJ-1-2'"}},
        {"a commission line without an amount",
         {"INSERT INTO t05a22 (djbh, mxguid, khdm, a4) VALUES ('YJ-1', 'YJ-1-3', 'K1', NULL)"}},
        {"a commission's lines all deleted", {"DELETE FROM t05a22 WHERE djbh = 'YJ-1'"}},
    };
    for (const auto& write : writes) {
        for (const auto& sql : write.sql) ASSERT_TRUE(exec(sql)) << write.what;
        sheet("2024-12-31");
        // The expense rows are rebuilt when the expense detail reads them.
        ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses)) << write.what;
        EXPECT_EQ(differences(), "") << write.what;
        EXPECT_EQ(count("month_totals_stale"), 0) << write.what;
        EXPECT_EQ(count("purchase_days_stale"), 0) << write.what;
        EXPECT_EQ(count("month_costs_stale"), 0) << write.what;
    }
    // The totals are not empty: the checks above compared something.
    EXPECT_GT(count("pl_month_totals"), 10);
    EXPECT_GT(count("bs_month_totals"), 20);
    EXPECT_GT(count("money_day_totals"), 3);
    EXPECT_GT(count("accrual_day_totals"), 3);
    EXPECT_GT(count("expense_rows"), 5);
}

// A new account changes its opening only, unless it becomes the payable
// sub-account of an accrual account: then that account's accrual legs move
// to it, in their months. Nothing else is marked, for no family.
TEST_F(MonthTotals, ANewAccountMarksOnlyWhatItMoves) {
    buildEveryFamily();
    ASSERT_EQ(count("month_totals_stale"), 0);

    ASSERT_TRUE(exec("INSERT INTO t01a08 (kmdm, bh, parent, level, isLeaf, a3, a16) "
                     "VALUES ('KM-NEW', '1002009', '1002', 2, 0, '新开户行', 25)"));
    EXPECT_EQ(ledgerMarks(), "1900-01");
    sheet("2024-12-31");
    EXPECT_EQ(count("analysis_totals_stale", "months <> '1900-01'"), 0) << "no family rebuilds a month of documents";
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");

    // The accrual account loses its payable sub-account, then gets a new one.
    ASSERT_TRUE(exec("UPDATE t01a08 SET glkm = NULL WHERE bh = '2003001'"));
    sheet("2024-12-31");
    ASSERT_EQ(count("month_totals_stale"), 0);
    ASSERT_TRUE(exec("INSERT INTO t01a08 (kmdm, bh, parent, level, isLeaf, a3, glkm) "
                     "VALUES ('KM-YTP2', '2003002', '2003', 2, 0, '应付预提销售费二', 'KM-YT')"));
    EXPECT_EQ(count("month_totals_stale", "months IN ('1900-01', '2024-01')"), 2) << "its opening and YT-1's month";
    EXPECT_EQ(count("month_totals_stale", "kind = 2"), 0);
    sheet("2024-12-31");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");
    EXPECT_GT(count("bs_month_totals", "bh = '2003002' AND months = '2024-01'"), 0) << "the accrual moved to it";
}

// A unit cost moves only the cost accounts of its month: the cost run's
// rewrite of every month after a back-dated change must not make those
// months rebuild whole.
TEST_F(MonthTotals, UnitCostsMarkOnlyTheirMonthsCosts) {
    // Undistributed profit also has rows of its own in those months: its
    // opening, and a voucher line on it.
    ASSERT_TRUE(exec("INSERT INTO t05a08 (djbh, djtypebh, djdate, a1) VALUES ('PZ-9', '904', '2024-01-15', 30.0)"));
    ASSERT_TRUE(exec("INSERT INTO t05a09 (djbh, mxguid, kmdm, a1, a2) VALUES "
                     "('PZ-9', 'PZ-9-1', (SELECT kmdm FROM t01a08 WHERE bh = '5002'), 30.0, 0.0), "
                     "('PZ-9', 'PZ-9-2', (SELECT kmdm FROM t01a08 WHERE bh = '1006'), 0.0, 30.0)"));
    buildEveryFamily();
    // A full cost run writes the openings' month too.
    ASSERT_TRUE(exec("INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-1', '190001', 6)"));
    ASSERT_TRUE(exec("UPDATE t01a29 SET cb = cb + 1 WHERE months IN ('202401', '202402')"));
    EXPECT_EQ(count("month_totals_stale"), 0);
    EXPECT_EQ(count("month_costs_stale"), 3);
    sheet("2024-12-31");
    EXPECT_EQ(count("month_costs_stale"), 0);
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");
    // Of the analyses built on those months only the cost columns of the
    // sales and profit totals are rebuilt when next read, for the products
    // whose costs changed; the families without costs are not marked.
    EXPECT_EQ(count("analysis_totals_stale"), 0);
    EXPECT_EQ(count("cost_stale_products", "family = 'profit' AND months = '2024-01'"),
              count("t01a29", "months = '202401'"));
    EXPECT_EQ(count("cost_stale_products", "family = 'sales'"), count("cost_stale_products", "family = 'profit'"));
    EXPECT_EQ(count("cost_stale_products", "months NOT IN ('1900-01', '2024-01', '2024-02')"), 0);
    // The opening, the month's legs (the voucher's and the profit's), and
    // the cost of sales' part of the profit stored apart.
    EXPECT_EQ(count("bs_month_totals", "bh = '5002' AND months IN ('1900-01', '2024-01')"), 3);
    EXPECT_EQ(count("bs_month_totals", "bh = '5002' AND months = '2024-01' AND costs = 1"), 1);
}

// A few products' changed unit costs value again the cost legs of the days
// those products were sold or returned on, every product of those days,
// and leave the month's other days as they are; a month marked without its
// products' marks (as a book kept them before), or with more products than
// are read by product, is valued whole. A day's legs are spoilt on purpose
// to see whether they were valued again.
TEST_F(MonthTotals, ChangedUnitCostsValueAgainTheDaysOfTheirProducts) {
    // A second product sold on a day of its own in the month of XS-3's
    // return of SP-1 (2024-02-05).
    ASSERT_TRUE(exec("INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-2', '202402', 5)"));
    ASSERT_TRUE(exec("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS-P', '201', '2024-02-25', 'K1')"));
    ASSERT_TRUE(exec("INSERT INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES ('XS-P', 'XS-P-1', 'SP-2', 3, 9)"));
    buildEveryFamily();
    const std::string spoilt = "djdate = '2024-02-25' AND bh = '3001' AND costs = 1";
    const std::string spoiltMonth = "months = '2024-02' AND bh = '3001' AND costs = 1";
    struct Change {
        const char* what;
        std::vector<std::string> sql;
        bool wholeMonth;
    };
    const std::vector<Change> changes = {
        {"one product's cost", {"UPDATE t01a29 SET cb = cb + 1 WHERE spdm = 'SP-1' AND months = '202402'"}, false},
        {"one product's cost removed", {"DELETE FROM t01a29 WHERE spdm = 'SP-1' AND months = '202402'"}, false},
        {"one product's cost written again",
         {"INSERT INTO t01a29 (spdm, months, cb) VALUES ('sp-1', '202402', 6.5)"}, false},
        {"a cost marked without its product",
         {"UPDATE t01a29 SET cb = cb + 1 WHERE spdm = 'SP-1' AND months = '202402'",
          std::string("DELETE FROM cost_stale_products WHERE family = '") + kLedgerCostMarks + "'"},
         true},
        {"more products' costs than are read by product",
         {"WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 9) "
          "INSERT INTO t01a29 (spdm, months, cb) SELECT 'SP-X' || i, '202402', 1 FROM k"},
         true},
    };
    for (const Change& change : changes) {
        const double kept = std::stod(value("SELECT je FROM pl_day_totals WHERE " + spoilt));
        ASSERT_TRUE(exec("UPDATE pl_day_totals SET je = je + 1000 WHERE " + spoilt)) << change.what;
        ASSERT_TRUE(exec("UPDATE pl_month_totals SET je = je + 1000 WHERE " + spoiltMonth)) << change.what;
        for (const std::string& sql : change.sql) ASSERT_TRUE(exec(sql)) << change.what;
        EXPECT_EQ(count("month_costs_stale", "months = '2024-02'"), 1) << change.what;
        sheet("2024-12-31");
        EXPECT_EQ(count("month_costs_stale") + count("cost_stale_products", std::string("family = '") +
                                                                             kLedgerCostMarks + "'"),
                  0)
            << change.what;
        const double now = std::stod(value("SELECT je FROM pl_day_totals WHERE " + spoilt));
        if (change.wholeMonth) {
            EXPECT_NEAR(now, kept, 1e-9) << change.what << ": the spoilt day is valued again";
        } else {
            EXPECT_NEAR(now, kept + 1000, 1e-9) << change.what << ": the other product's day is left as it was";
            ASSERT_TRUE(exec("UPDATE pl_day_totals SET je = je - 1000 WHERE " + spoilt));
            ASSERT_TRUE(exec("UPDATE pl_month_totals SET je = je - 1000 WHERE " + spoiltMonth));
        }
        // SP-1's day valued at its cost of now, as the views value it.
        ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses)) << change.what;
        EXPECT_EQ(differences(), "") << change.what;
    }
}

// A kept book's months marked for their unit costs have no products'
// marks: the step that keeps those marks gives such a month every product
// sold or returned in it, so that the month is valued whole, and leaves the
// months not marked without.
TEST_F(MonthTotals, TheStepKeepingProductsMarksMarksEveryProductOfAMarkedMonth) {
    buildEveryFamily();
    ASSERT_TRUE(exec("UPDATE t01a29 SET cb = cb + 1 WHERE months = '202402'"));
    ASSERT_TRUE(exec("UPDATE pl_day_totals SET je = je + 1000 WHERE djdate = '2024-02-05' AND costs = 1 AND bh = '3001'"));
    const std::string ledger = std::string("family = '") + kLedgerCostMarks + "'";
    ASSERT_TRUE(exec("DELETE FROM cost_stale_products WHERE " + ledger));
    ASSERT_TRUE(testkit::RunUpgradeStepHolding(ORVO_BaseDB->Connection(), "DISTINCT 'ledger', s.months"));
    EXPECT_EQ(value("SELECT group_concat(months || ' ' || spdm) FROM cost_stale_products WHERE " + ledger),
              value("SELECT group_concat(DISTINCT '2024-02 ' || spdm) FROM sales_cost_quantities "
                    "WHERE djdate LIKE '2024-02-%'"));
    EXPECT_EQ(count("cost_stale_products", ledger + " AND months <> '2024-02'"), 0);
    sheet("2024-12-31");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "") << "the spoilt day valued again";
    EXPECT_EQ(count("cost_stale_products", ledger), 0);
}

// What a cost run alone moved is rebuilt by the cost thread: the months
// marked for their unit costs and nothing else. A month with a document
// marked too is left to its readers, which rebuild it whole.
// The sales quantities the cost legs are valued from keep a row per day and
// product; a line without a product has no unit cost and keeps none, and
// the ledger still equals the views. A kept book's quantities, as the book
// kept them before (rows by rowid beside an index by day, the lines without
// a product among them), are brought forward by the step: a day holding two
// rows of one product, which a rebuild never writes, has its month marked,
// and once that is rebuilt the rows are those a rebuild from nothing
// writes and the sheet reads as before, byte for byte.
TEST_F(MonthTotals, SalesQuantitiesKeyedByDayAndProductKeepWhatTheCostLegsRead) {
    ASSERT_TRUE(insert("t03a01", {{"djbh", "XS-NP"}, {"djtypebh", "201"}, {"djdate", "2024-02-06"}, {"khdm", "K1"}}));
    ASSERT_TRUE(insert("t03a02", {{"mxguid", "XS-NP-1"}, {"djbh", "XS-NP"}, {"a1", 4.0}, {"a2", 9.0}}));
    buildEveryFamily();
    EXPECT_EQ(count("sales_cost_quantities", "djdate = '2024-02-06'"), 0);
    EXPECT_EQ(differences(), "");
    const std::string sold = value("SELECT max(djdate) FROM sales_cost_quantities");
    ASSERT_FALSE(sold.empty());
    const std::int64_t products = count("sales_cost_quantities", "djdate = '" + sold + "'");
    const Json before = sheet("2024-12-31");
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = {"sales_cost_quantities"};
    const testkit::StoredRows built = testkit::ReadStoredRows(db, stored);

    for (const std::string& sql :
         {std::string("CREATE TEMP TABLE kept_quantities AS SELECT * FROM sales_cost_quantities"),
          std::string("DROP TABLE sales_cost_quantities"),
          std::string("CREATE TABLE sales_cost_quantities (djdate TEXT NOT NULL, spdm TEXT COLLATE NOCASE, sold REAL "
                      "NOT NULL, returned REAL NOT NULL, sold_n INTEGER NOT NULL, returned_n INTEGER NOT NULL)"),
          std::string("CREATE INDEX sales_cost_quantities_djdate ON sales_cost_quantities (djdate)"),
          std::string("INSERT INTO sales_cost_quantities SELECT * FROM temp.kept_quantities"),
          std::string("DROP TABLE temp.kept_quantities"),
          std::string("INSERT INTO sales_cost_quantities VALUES ('2024-02-06', NULL, 4, 0, 1, 0)"),
          "INSERT INTO sales_cost_quantities SELECT djdate, lower(spdm), 1000, 0, 1, 0 FROM sales_cost_quantities "
          "WHERE djdate = '" + sold + "'"})
        ASSERT_TRUE(exec(sql)) << sql;
    ASSERT_EQ(count("month_totals_stale"), 0);
    ASSERT_TRUE(testkit::RunUpgradeStepHolding(db.Connection(), "sales_cost_quantities_kept"));
    EXPECT_EQ(ledgerMarks(), sold.substr(0, 7));
    EXPECT_EQ(count("sales_cost_quantities", "djdate = '" + sold + "'"), products);

    EXPECT_EQ(sheet("2024-12-31").dump(), before.dump());
    EXPECT_EQ(ledgerMarks(), "");
    EXPECT_EQ(testkit::StoredRowsDiffer(built, testkit::ReadStoredRows(db, stored)), "");
    ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
    EXPECT_EQ(testkit::StoredRowsDiffer(built, testkit::ReadStoredRows(db, stored)), "");
    EXPECT_EQ(differences(), "");
}

TEST_F(MonthTotals, CostMovesOfMonthsMarkedForNothingElseAreRebuiltApart) {
    buildEveryFamily();
    ASSERT_TRUE(exec("UPDATE t01a29 SET cb = cb + 1 WHERE months IN ('202401', '202402')"));
    // A sale in February, not yet read by any report.
    ASSERT_TRUE(exec("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS-C', '201', '2024-02-10', 'K1')"));
    ASSERT_TRUE(exec("INSERT INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES ('XS-C', 'XS-C-1', 'SP-1', 2, 9)"));
    ASSERT_GT(count("cost_stale_products", "months = '2024-01'"), 0);
    // Asked to stop before it starts (the thread's stop, or a new request
    // that comes first), it leaves every mark.
    const auto marks = count("month_costs_stale") + count("cost_stale_products");
    ASSERT_TRUE(RefreshCostMoves(*ORVO_BaseDB, [] { return false; }));
    EXPECT_EQ(count("month_costs_stale") + count("cost_stale_products"), marks);
    ASSERT_TRUE(RefreshCostMoves(*ORVO_BaseDB));
    EXPECT_EQ(value("SELECT group_concat(months) FROM month_costs_stale"), "2024-02");
    EXPECT_EQ(count("cost_stale_products", "months = '2024-01'"), 0);
    // February's cost marks are the families' own until the ledger's
    // rebuild of the sale's day marks February whole for them.
    EXPECT_GT(count("cost_stale_products", "months = '2024-02'"), 0);
    sheet("2024-12-31");
    ASSERT_TRUE(RefreshCostMoves(*ORVO_BaseDB));
    EXPECT_GT(count("cost_stale_products", "months = '2024-02'"), 0);
    EXPECT_EQ(count("month_costs_stale"), 0);
    // The totals rebuilt apart are those the reads would have rebuilt.
    for (AnalysisTotals family : {AnalysisTotals::Sales, AnalysisTotals::Profit, AnalysisTotals::Expenses})
        ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, family));
    EXPECT_EQ(count("cost_stale_products"), 0);
    EXPECT_EQ(differences(), "");
}

// The cost thread takes what a cost run moved in the order the reports
// can least afford to rebuild it themselves: the profit analyses' months,
// then the sales totals', each family's latest month first, and the
// ledger's cost legs last. Wherever a report stops it (here after each
// number of steps), the report's own refresh of what is left gives the
// figures a rebuild from nothing gives.
TEST_F(MonthTotals, CostMovesGoToTheLongestReadsFirstLatestMonthFirst) {
    buildEveryFamily();
    const std::vector<std::string> stored = testkit::StoredTables(*ORVO_BaseDB);
    ASSERT_FALSE(stored.empty());
    const auto marksLeft = [&] {
        return value("SELECT ifnull(group_concat(m, ' '), '') FROM (SELECT family || ':' || months AS m "
                     "FROM cost_stale_products UNION SELECT 'ledger:' || months FROM month_costs_stale ORDER BY m)");
    };
    // The marks left after each number of steps.
    const std::vector<std::string> left = {
        "ledger:2024-01 ledger:2024-02 profit:2024-01 profit:2024-02 sales:2024-01 sales:2024-02",
        "ledger:2024-01 ledger:2024-02 profit:2024-01 sales:2024-01 sales:2024-02",
        "ledger:2024-01 ledger:2024-02 sales:2024-01 sales:2024-02",
        "ledger:2024-01 ledger:2024-02 sales:2024-01",
        "ledger:2024-01 ledger:2024-02",
        "ledger:2024-02",
        "",
    };
    for (std::size_t steps = 0; steps < left.size(); ++steps) {
        ASSERT_TRUE(exec("UPDATE t01a29 SET cb = cb + 1 WHERE months IN ('202401', '202402')"));
        for (std::size_t i = 0; i < steps; ++i) {
            bool first = true;
            ASSERT_TRUE(RefreshCostMoves(*ORVO_BaseDB, [&] { return std::exchange(first, false); }));
        }
        EXPECT_EQ(marksLeft(), left[steps]) << steps << " steps";
        ASSERT_TRUE(testkit::RefreshEveryTotal(*ORVO_BaseDB));
        const testkit::StoredRows refreshed = testkit::ReadStoredRows(*ORVO_BaseDB, stored);
        ASSERT_TRUE(testkit::RebuildFromNothing(*ORVO_BaseDB, stored));
        EXPECT_EQ(testkit::StoredRowsDiffer(refreshed, testkit::ReadStoredRows(*ORVO_BaseDB, stored)), "")
            << steps << " steps";
        EXPECT_EQ(differences(), "") << steps << " steps";
    }
}

// After a save the cost thread rebuilds what it marked, as the readers
// would have: the ledger's days and every family's months, the profit
// analyses' too but in the month still running, which stays marked for its
// readers.
TEST_F(MonthTotals, TheCostThreadRebuildsWhatASaveMarked) {
    buildEveryFamily();
    ASSERT_TRUE(exec("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS-T', '201', '2024-03-10', 'K1')"));
    ASSERT_TRUE(exec("INSERT INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES ('XS-T', 'XS-T-1', 'SP-1', 2, 9)"));
    const auto marks = [&] {
        return value(std::string("SELECT ifnull(group_concat(m, ' '), '') FROM (SELECT ") + testkit::kMarkNamed +
                     " AS m FROM month_totals_stale UNION SELECT day || ' ' || djbh FROM ledger_documents_stale "
                     "UNION SELECT family || ':' || " + testkit::kMarkNamed +
                     " FROM analysis_totals_stale UNION SELECT family || ':' || months FROM cost_stale_products "
                     "ORDER BY 1)");
    };
    // A sale written anew marks its document, not its day.
    ASSERT_EQ(count("month_totals_stale"), 0);
    ASSERT_EQ(count("ledger_documents_stale", "djbh = 'XS-T'"), 1);

    // March 2024 running: its profit months stay for their readers.
    struct BookDayAfter {
        std::string day = Today();
        ~BookDayAfter() { SetToday(day); }
    } bookDayAfter;
    SetToday("2024-03-20");
    ASSERT_EQ(testkit::RunCostThreadOnce("2024-03-10"), 1u);
    EXPECT_EQ(marks(), "profit:2024-03 profitrates:2024-03");
    EXPECT_EQ(differences(), "");

    // A month later the thread's next run rebuilds them too.
    SetToday("2024-04-02");
    ASSERT_EQ(testkit::RunCostThreadOnce("2024-03-10"), 1u);
    EXPECT_EQ(marks(), "");
    EXPECT_EQ(differences(), "");
}

// A family's reader of some months runs the ledger's refresh only when a
// mark of it falls in those months: a sale today costs a report over the
// months before it nothing. The profit analyses read the rate keys of every
// month up to their last.
TEST_F(MonthTotals, AFamilysReaderLeavesTheLedgersMarksOfOtherMonths) {
    buildEveryFamily();
    ASSERT_TRUE(exec("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS-L', '201', '2024-03-10', 'K1')"));
    ASSERT_TRUE(exec("INSERT INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES ('XS-L', 'XS-L-1', 'SP-1', 2, 9)"));
    auto marks = [&] {
        return value(std::string("SELECT ifnull(group_concat(m, ' '), '') FROM (SELECT ") + testkit::kMarkNamed +
                     " AS m FROM month_totals_stale UNION ALL SELECT day || ' ' || djbh FROM ledger_documents_stale "
                     "UNION ALL SELECT family || ':' || " + testkit::kMarkNamed +
                     " FROM analysis_totals_stale WHERE family IN ('payroll', 'profit', 'profitrates') ORDER BY 1)");
    };
    ASSERT_EQ(marks(), "2024-03-10 XS-L");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Payroll, "2024-01", "2024-02"));
    EXPECT_EQ(marks(), "2024-03-10 XS-L");
    ASSERT_TRUE(RefreshProfitTotals(*ORVO_BaseDB, "2024-04", "2024-04"));
    EXPECT_EQ(marks(), "payroll:2024-03 profit:2024-03");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Payroll, "2024-02", "2024-03"));
    EXPECT_EQ(marks(), "profit:2024-03");
    EXPECT_EQ(differences(), "");
}

// A document marks the days its rows fall on (a sale written anew marks
// itself), and the refresh rebuilds those days and sums their month again;
// the rows of a commission fall on its month's last day.
TEST_F(MonthTotals, ADocumentMarksTheDaysItsRowsFallOn) {
    sheet("2024-12-31");
    ASSERT_EQ(count("month_totals_stale"), 0);
    ASSERT_TRUE(exec("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS-D', '201', '2024-03-05', 'K1')"));
    ASSERT_TRUE(exec("INSERT INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES ('XS-D', 'XS-D-1', 'SP-1', 2, 7.5)"));
    ASSERT_TRUE(exec("INSERT INTO t05a21 (djbh, djtypebh, djdate, jsrdm) VALUES ('TC-D', '1101', '2024-04-10', 'Z1')"));
    EXPECT_EQ(ledgerMarks(), "2024-03-05 XS-D 2024-04-30 lines");
    sheet("2024-12-31");
    EXPECT_EQ(count("month_totals_stale") + count("ledger_documents_stale"), 0);
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");
    EXPECT_GT(count("pl_day_totals", "djdate = '2024-03-05' AND bh = '4001'"), 0);
}

// A new document's lines are written before its head and leave the marks
// to it; a line added to a document already saved marks what its head's
// date calls for, whichever kind of document it is.
TEST_F(MonthTotals, ALineAddedToASavedDocumentMarksItsDay) {
    struct Added {
        const char* what;
        std::string sql;
        std::vector<std::string> marks;  // each counts one row or more
    };
    const std::string day = std::string("SELECT count(*) FROM month_totals_stale WHERE ") + testkit::kMarkNamed + " = ";
    const std::string family = "SELECT count(*) FROM analysis_totals_stale WHERE family || ' ' || months = ";
    const std::string group = "SELECT count(*) FROM analysis_groups_stale WHERE family || ' ' || months || ' ' || "
                              "entity || ' ' || code = ";
    const std::string lines = "SELECT count(*) FROM expense_lines_stale WHERE djdate || ' ' || djbh || ' ' || mxguid = ";
    const std::vector<Added> added = {
        {"a purchase line", "INSERT INTO t02a02 (mxguid, djbh, spdm, a1, a2) VALUES ('CG-1-2', 'CG-1', 'SP-1', 1, 6)",
         {"SELECT count(*) FROM purchase_days_stale WHERE day = '2023-02-01'", family + "'purchases 2023-02'",
          group + "'boxlots 2023-02 djdate 2023-02-01'"}},
        {"a sale line", "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2) VALUES ('XS-1-2', 'XS-1', 'SP-1', 1, 12)",
         {day + "'2023-03-10'", group + "'boxlots 2023-03 djdate 2023-03-10'"}},
        {"a receipt line", "INSERT INTO t03a05 (mxguid, djbh, xsdjbh, djtypebh, xsmxguid, a3) "
                           "VALUES ('SK-1-2', 'SK-1', 'XS-1', '201', 'XS-1-1', 4)",
         {day + "'2023-04-01'", "SELECT count(*) FROM t03a04 WHERE djbh = 'SK-1' AND je = 104"}},
        {"a loss line", "INSERT INTO t03a13 (mxguid, djbh, spdm, a1, a2) VALUES ('SY-1-2', 'SY-1', 'SP-1', 1, 8)",
         {day + "'2023-08-01'", group + "'boxlots 2023-08 djdate 2023-08-01'"}},
        {"an invoice line", "INSERT INTO t04a02 (mxguid, djbh, spdm, a1, a2) VALUES ('FP-1-2', 'FP-1', 'SP-1', 1, 10)",
         {day + "'2024-03-10'"}},
        {"an expense voucher line",
         "INSERT INTO t05a02 (mxguid, djbh, kmdm, a1) VALUES ('FYM-9', 'FY-1', '" + kmdm("3005001") + "', 7)",
         {day + "'2023-09-01'", "SELECT count(*) FROM t05a01 WHERE djbh = 'FY-1' AND je = 82"}},
        {"an expense allocation", "INSERT INTO t05a03 (mxguid, djbh, zbmxguid, khdm, a1) "
                                  "VALUES ('FYA-2', 'FY-1', 'FYM-1', 'K2', 10)",
         {day + "'2023-09-01'"}},
        {"an other income line", "INSERT INTO t05a07 (mxguid, djbh, kmdm, a1) VALUES ('QT-1-3', 'QT-1', 'KM-LX', 1)",
         {day + "'2024-07-01'"}},
        {"a voucher line", "INSERT INTO t05a09 (mxguid, djbh, kmdm, a1, a2) VALUES ('PZ-1-3', 'PZ-1', 'KM-LX', 0, 1)",
         {day + "'2024-09-01'"}},
        {"an accrual line", "INSERT INTO t05a13 (djbh, mxguid, khdm, a4) VALUES ('YT-1', 'YT-1-3', 'K1', 1)",
         {lines + "'2024-01-31 YT-1 YT-1-3'", day + "'2024-01-31 lines'"}},
        {"an accrual payment line", "INSERT INTO t05a15 (mxguid, djbh, gzguid, a1) VALUES ('YZ-1-2', 'YZ-1', 'GZ-1', 1)",
         {day + "'2024-02-10'"}},
        {"a commission line", "INSERT INTO t05a22 (djbh, mxguid, khdm, a4) VALUES ('YJ-1', 'YJ-1-3', 'K1', 1)",
         {lines + "'2024-03-31 YJ-1 YJ-1-3'", day + "'2024-03-31 lines'"}},
        {"a salary line", "INSERT INTO t05a25 (mxguid, djbh, zydm, lmguid, a1) "
                          "VALUES ('GZ-T1-4', 'GZ-T1', 'Z2', 'GZX-PAY', 100)",
         {day + "'2024-03'"}},
        {"a salary payment line", "INSERT INTO t05a27 (djbh, mxguid, zydm, a1) VALUES ('FF-1', 'FF-1-2', 'Z2', 1)",
         {day + "'2024-04-05'"}},
    };
    for (const Added& a : added) {
        buildEveryFamily();
        ASSERT_EQ(count("month_totals_stale") + count("purchase_days_stale") + count("expense_lines_stale"), 0);
        ASSERT_TRUE(exec(a.sql)) << a.what;
        for (const std::string& mark : a.marks) EXPECT_NE(value(mark), "0") << a.what << ": " << mark;
    }
    // A sale line written again under the key a receipt settles, as an edit
    // of the sale writes it, marks the receipt's day too.
    buildEveryFamily();
    ASSERT_TRUE(exec("DELETE FROM t03a02 WHERE mxguid = 'XS-1-1'"));
    buildEveryFamily();
    ASSERT_TRUE(exec("INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2) VALUES ('XS-1-1', 'XS-1', 'SP-1', 9, 12)"));
    EXPECT_EQ(count("month_totals_stale", "day = '2023-04-01'"), 1) << "the receipt that settles the line";
    sheet("2024-12-31");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");
}

// A change to lines of generated documents alone marks their day for those
// lines: the ledger rebuilds the day, the expense rows only the lines' rows
// (the other rows of the day keep their places). A change to anything else
// of the day rebuilds its expense rows whole and takes the line marks.
TEST_F(MonthTotals, GeneratedLinesMarkTheirDayForThoseLinesAlone) {
    sheet("2024-12-31");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    ASSERT_TRUE(exec("INSERT INTO t05a13 (djbh, mxguid, khdm, spdm, zydm, a4) "
                     "VALUES ('YT-1', 'YT-1-2', 'K2', 'SP-2', 'Z2', 5)"));
    sheet("2024-12-31");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    const std::string otherRow = value("SELECT rowid FROM expense_rows WHERE mxguid = 'YT-1-2'");
    ASSERT_FALSE(otherRow.empty());

    ASSERT_TRUE(exec("UPDATE t05a13 SET a4 = a4 + 2 WHERE mxguid = 'YT-1-1'"));
    ASSERT_TRUE(exec("UPDATE t05a22 SET khdm = 'K2' WHERE mxguid = 'YJ-1-1'"));
    EXPECT_EQ(ledgerMarks(), "2024-01-31 lines 2024-03-31 lines");
    EXPECT_EQ(value("SELECT group_concat(djdate || ' ' || djbh || ' ' || mxguid, ', ') FROM "
                    "(SELECT * FROM expense_lines_stale ORDER BY 1, 2, 3)"),
              "2024-01-31 YT-1 YT-1-1, 2024-03-31 YJ-1 YJ-1-1");
    sheet("2024-12-31");
    EXPECT_EQ(count("month_totals_stale"), 0);
    EXPECT_EQ(value(std::string("SELECT group_concat(m, ' ') FROM (SELECT ") + testkit::kMarkNamed +
                    " AS m FROM analysis_totals_stale WHERE family = 'expenses' ORDER BY 1)"),
              "2024-01-31 lines 2024-03-31 lines");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");
    EXPECT_EQ(count("expense_lines_stale"), 0);
    EXPECT_EQ(value("SELECT rowid FROM expense_rows WHERE mxguid = 'YT-1-2'"), otherRow) << "rewritten";

    // A line moved to another document, and a line's change with a head's
    // on the same day.
    ASSERT_TRUE(exec("UPDATE t05a13 SET djbh = 'YT-X' WHERE mxguid = 'YT-1-2'"));
    ASSERT_TRUE(exec("UPDATE t05a13 SET a4 = a4 + 1 WHERE mxguid = 'YT-1-1'"));
    ASSERT_TRUE(exec("UPDATE t05a12 SET jsrdm = 'Z2' WHERE djbh = 'YT-1'"));
    sheet("2024-12-31");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");
    EXPECT_EQ(count("expense_lines_stale") + count("analysis_totals_stale", "family = 'expenses'"), 0);
    EXPECT_EQ(count("expense_rows", "mxguid = 'YT-1-2'"), 0);

    // A generated document as the rule engine writes one: its lines, then
    // its head.
    ASSERT_TRUE(exec("INSERT INTO t05a22 (djbh, mxguid, khdm, a4) VALUES ('YJ-2', 'YJ-2-1', 'K1', 4)"));
    ASSERT_TRUE(exec("INSERT INTO t05a21 (djbh, djtypebh, djdate, jsrdm) VALUES ('YJ-2', '1103', '2024-03-20', 'Z1')"));
    EXPECT_EQ(ledgerMarks(), "2024-03-31 lines");
    EXPECT_EQ(value("SELECT group_concat(djbh || ' [' || mxguid || ']') FROM expense_lines_stale"), "YJ-2 []")
        << "the whole document";
    sheet("2024-12-31");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");
    EXPECT_EQ(count("expense_rows", "mxguid = 'YJ-2-1'"), 1);

    // A line without a key marks its whole document.
    ASSERT_TRUE(exec("INSERT INTO t05a22 (djbh, khdm, a4) VALUES ('YJ-2', 'K2', 6)"));
    EXPECT_EQ(value("SELECT group_concat(djbh || ' [' || mxguid || ']') FROM expense_lines_stale"), "YJ-2 []");
    sheet("2024-12-31");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");
    EXPECT_EQ(count("expense_rows", "djbh = 'YJ-2'"), 2);
}

// A day only purchases changed is rebuilt for the ledger and leaves the
// sales and receivables totals, which read no purchase, unmarked, and the
// profit analyses marked for what purchases feed alone; a day other
// documents changed too marks every family.
TEST_F(MonthTotals, ADayOnlyPurchasesChangedMarksTheFamiliesPurchasesFeed) {
    buildEveryFamily();
    // The families marked in the month, whole or for some customers.
    auto families = [&] {
        return value("SELECT group_concat(family, ' ') FROM (SELECT DISTINCT family FROM (SELECT family, months "
                     "FROM analysis_totals_stale UNION ALL SELECT family, months FROM analysis_groups_stale) "
                     "WHERE substr(months, 1, 7) = '2023-02' ORDER BY 1)");
    };
    // The expense rows are marked by the days rebuilt, the others by month.
    auto expenseMarks = [&] {
        return value(std::string("SELECT group_concat(m, ' ') FROM (SELECT ") + testkit::kMarkNamed +
                     " AS m FROM analysis_totals_stale WHERE family = 'expenses' ORDER BY 1)");
    };
    ASSERT_TRUE(exec("UPDATE t02a01 SET a11 = a11 + 1 WHERE djbh = 'CG-1'"));
    EXPECT_EQ(value("SELECT group_concat(day, ' ') FROM (SELECT day FROM purchase_days_stale ORDER BY 1)"),
              "2023-02-01 2023-02-02");
    EXPECT_EQ(count("month_totals_stale"), 0);
    sheet("2024-12-31");
    EXPECT_EQ(count("purchase_days_stale"), 0);
    EXPECT_EQ(families(), "expenses payroll profitpurchases profitrates tax");
    EXPECT_EQ(expenseMarks(), "2023-02-01 2023-02-02");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(expenseMarks(), "");
    EXPECT_EQ(differences(), "");

    // A sale on the purchase's day: the day is every family's again (its
    // payment's day, purchases' alone, is taken by the month's rebuild).
    buildEveryFamily();
    ASSERT_TRUE(exec("UPDATE t02a01 SET a11 = a11 + 1 WHERE djbh = 'CG-1'"));
    ASSERT_TRUE(exec("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS-P', '201', '2023-02-01', 'K1')"));
    ASSERT_TRUE(exec("INSERT INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES ('XS-P', 'XS-P-1', 'SP-1', 1, 9)"));
    sheet("2024-12-31");
    EXPECT_EQ(count("purchase_days_stale") + count("month_totals_stale"), 0);
    EXPECT_EQ(families(),
              "boxlots expenses payroll profit profitpurchases profitrates receivables sales statementdays tax");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Expenses));
    EXPECT_EQ(differences(), "");
}

// A reader of some whole months rebuilds only the marked months among them;

// A mark already there stands, whatever conflict action the statement that
// writes the rows names: the write goes through and the day is marked once.
TEST_F(MonthTotals, AMarkAlreadyThereFailsNoWrite) {
    sheet("2024-12-31");
    ASSERT_TRUE(exec("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS-M', '201', '2024-03-05', 'K1')"));
    for (const char* write :
         {"INSERT INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES ('XS-M', 'XS-M-1', 'SP-1', 2, 7.5)",
          "INSERT OR ROLLBACK INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES ('XS-M', 'XS-M-2', 'SP-1', 1, 7.5)",
          "INSERT OR ABORT INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES ('XS-M', 'XS-M-3', 'SP-1', 1, 7.5)",
          "UPDATE OR FAIL t03a02 SET a1 = 4 WHERE mxguid = 'XS-M-1'",
          "UPDATE OR ABORT t03a01 SET djtypebh = '201' WHERE djbh = 'XS-M'"})
        EXPECT_TRUE(exec(write)) << write;
    EXPECT_EQ(count("t03a02", "djbh = 'XS-M'"), 3);
    EXPECT_EQ(ledgerMarks(), "2024-03-05 XS-M");
}
// the others wait for a reader of theirs.
TEST_F(MonthTotals, AnAnalysisRebuildsOnlyTheMonthsItReads) {
    sheet("2024-12-31");
    const int marked = count("analysis_totals_stale", "family = 'sales'");
    const int read = count("analysis_totals_stale", "family = 'sales' AND months BETWEEN '2023-02' AND '2023-03'");
    ASSERT_GT(read, 0);
    ASSERT_GT(marked, read);
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Sales, "2023-02", "2023-03"));
    EXPECT_EQ(count("analysis_totals_stale", "family = 'sales'"), marked - read) << "the months outside stay marked";
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Sales));
    EXPECT_EQ(count("analysis_totals_stale", "family = 'sales'"), 0);
}

// A kept book may hold documents dated where no save puts them any more:
// on the day an empty date reads as (1899-12-30) and on the last day a date
// can carry (9999-12-31). Its totals read them where their rows are: the
// balance sheet, the statement and the receivables query agree with the
// rows, the cost thread's run from a back-dated purchase ends, and the
// sheet answers after an account is added and deleted, all months rebuilt.
TEST_F(MonthTotals, DocumentsDatedBeforeTheOpeningsAndOnTheLastDayReadAsTheirRows) {
    sale("XS-EMPTY", "201", "1899-12-30", {.qty = 3, .price = 11});
    sale("XS-FAR", "201", "9999-12-31", {.qty = 1, .price = 17, .rate = 0.13});
    const auto agree = [&](const char* when) {
        SCOPED_TRACE(when);
        int checked = 0;
        for (const char* day : {"1899-12-30", "1899-12-31", "1900-01-31", "2024-12-31", "9999-12-30", "9999-12-31"})
            checked += expectSheetEqualsTheViews(day);
        EXPECT_GT(checked, 50);
        for (const auto& [first, last] : std::vector<std::pair<std::string, std::string>>{
                 {"0", "0"},
                 {"1899-12-01", "1899-12-31"},
                 {"1899-12-30", "2023-06-30"},
                 {"2023-01-01", "2024-12-31"},
                 {"2024-06-01", "9999-12-31"},
                 {"9999-12-01", "9999-12-31"}})
            EXPECT_GT(expectStatementEqualsTheRows(first, last), 10);
        // The receivables query: the customer's opening and balance.
        const std::string change = kReceivableBalanceChange;
        for (const auto& [first, last] : std::vector<std::pair<std::string, std::string>>{
                 {"1899-12-01", "1899-12-31"},
                 {"1899-12-31", "2024-12-31"},
                 {"1900-02-01", "9999-12-30"},
                 {"2024-01-01", "9999-12-31"}}) {
            SCOPED_TRACE(first + " " + last);
            const Json reply = list("Tp0215", R"({"sdate":")" + first + R"(","edate":")" + last + R"("})");
            const std::vector<Json> listed = records(reply);
            const auto k1 =
                std::find_if(listed.begin(), listed.end(), [](const Json& r) { return r.S("khdm") == "K1"; });
            ASSERT_NE(k1, listed.end()) << reply.dump();
            const auto owed = [&](const char* upTo, const std::string& day) {
                return std::stod(value("SELECT total(" + change +
                                           ") FROM ShouldCollection WHERE khdm = 'K1' AND djdate " + upTo + " ?",
                                       {day}));
            };
            EXPECT_NEAR(k1->D("qcys"), owed("<", first), 0.005);
            EXPECT_NEAR(k1->D("ysye"), owed("<=", last), 0.005);
        }
    };
    agree("the book as kept");

    // A purchase back-dated into the first month of the book: the cost
    // thread's run from it reaches the sale's month and ends.
    purchase("CG-OLD", "101", "2023-01-15", {}, {.qty = 4, .price = 5});
    ASSERT_EQ(testkit::RunCostThreadOnce("2023-01-15"), 1u);
    EXPECT_EQ(value("SELECT max(months) FROM t01a29"), "999912");
    agree("after the cost run");

    // Every month rebuilt: the months holding a document, the last one
    // among them.
    ASSERT_TRUE(exec("INSERT INTO t01a08 (kmdm, bh, parent, level, isLeaf, a3) "
                     "VALUES ('KM-GONE', '1002009', '1002', 2, 0, '旧户')"));
    ASSERT_TRUE(exec("DELETE FROM t01a08 WHERE kmdm = 'KM-GONE'"));
    ASSERT_EQ(count("month_totals_stale", "kind = 2"), 1);
    agree("after an account was added and deleted");
    EXPECT_EQ(count("month_totals_stale"), 0);
    // Each sale's month keeps its totals, as the rows keep their dates.
    EXPECT_GT(count("bs_month_totals", "months = '1899-12'"), 0);
    EXPECT_GT(count("bs_month_totals", "months = '9999-12'"), 0);
}

TEST_F(MonthTotals, SheetEqualsTheViewsAtAnyDay) {
    // Every date of the book, the day before each, month edges and a leap
    // day.
    DataSet dates = rows(
        "SELECT DISTINCT djdate FROM gl_bs WHERE djdate > '1900-01-01' UNION SELECT date(djdate, '-1 day') FROM gl_bs "
        "WHERE djdate > '1900-01-01' UNION SELECT '2023-01-31' UNION SELECT '2023-02-01' UNION SELECT '2024-02-29' "
        "UNION SELECT '2024-03-01' UNION SELECT '2030-06-15' ORDER BY 1");
    int checked = 0;
    for (dates.first(); !dates.eof(); dates.next()) checked += expectSheetEqualsTheViews(dates.field(0).asString());
    EXPECT_GT(checked, 300);
}

TEST_F(MonthTotals, StatementEqualsTheRowsOverAnyPeriod) {
    struct Period {
        const char* first;
        const char* last;
    };
    const std::vector<Period> periods = {
        {"2023-01-01", "2024-12-31"},  // whole months only
        {"2023-02-15", "2024-01-20"},  // a part month at each end
        {"2023-03-10", "2023-03-10"},  // one day
        {"2023-03-02", "2023-03-30"},  // inside one month
        {"2023-07-01", "2023-07-04"},  // the start of a month
        {"2023-02-28", "2023-04-01"},  // a month's last day to a month's first
        {"2024-02-01", "2024-02-29"},  // a leap February
        {"2022-12-31", "2025-01-01"},  // the book and a day either side
    };
    for (const auto& p : periods) EXPECT_GT(expectStatementEqualsTheRows(p.first, p.last), 10) << p.first;
}

}  // namespace

// The figures of the sheet as one text, to compare two replies.
static std::string SheetFigures(const Json& reply) {
    std::string out;
    for (const char* section : {"RecordsZC", "RecordsFZ", "RecordsJZC"}) {
        const Json* rowsOf = reply.find(section);
        if (!rowsOf || !rowsOf->isArray()) continue;
        for (std::size_t i = 0; i < rowsOf->size(); ++i)
            out += rowsOf->at(i).S("id") + "=" + rowsOf->at(i).S("money") + " ";
    }
    return out;
}

// A report whose month is marked while another program holds the book's
// write lock past the busy timeout waits it out and answers its figures,
// never a failure.
TEST_F(MonthTotals, AReportWaitsOutAnotherWritersLongLock) {
    using namespace std::chrono;
    buildEveryFamily();
    ASSERT_TRUE(exec("UPDATE t03a02 SET a1 = a1 + 3 WHERE djbh = 'XS-1'"));
    ASSERT_GT(count("month_totals_stale"), 0);

    const auto hold = milliseconds(5600);
    std::atomic<bool> locked{false};
    std::thread other([&] {
        TORVO_BaseDataModule writer(ORVO_BaseDB->DatabaseFile());
        writer.BeginTrans();
        locked = true;
        std::this_thread::sleep_for(hold);
        writer.RollbackTrans();
    });
    while (!locked) std::this_thread::sleep_for(milliseconds(1));
    const auto start = steady_clock::now();
    const Json during = sheet("2024-12-31");
    const auto waited = steady_clock::now() - start;
    other.join();
    EXPECT_EQ(during.I("ReturnCode"), 0) << during.S("MSG");
    EXPECT_GE(waited, hold - milliseconds(200)) << "the lock was not held as long as meant";
    EXPECT_EQ(count("month_totals_stale"), 0);
    EXPECT_EQ(differences(), "");
    EXPECT_EQ(SheetFigures(during), SheetFigures(sheet("2024-12-31")));
}

// Background work that gives way (the cost thread's catching up) lets go of
// the write lock the moment a report of the program asks for it: its
// statement is interrupted and its transaction rolled back, the report
// rebuilds what it reads itself, and the background logs no failure.
TEST_F(MonthTotals, BackgroundWorkGivesWayToAReportAtOnce) {
    using namespace std::chrono;
    buildEveryFamily();
    ASSERT_TRUE(exec("UPDATE t03a02 SET a1 = a1 + 3 WHERE djbh = 'XS-1'"));
    const Json expectedAfter = [&] {
        // The figures the rebuild gives, on a copy of the marks' outcome:
        // read here, then marked again.
        const Json reply = sheet("2024-12-31");
        EXPECT_TRUE(exec("UPDATE t03a02 SET a1 = a1 - 3 WHERE djbh = 'XS-1'"));
        EXPECT_TRUE(exec("UPDATE t03a02 SET a1 = a1 + 3 WHERE djbh = 'XS-1'"));
        return reply;
    }();
    ASSERT_GT(count("month_totals_stale"), 0);

    std::atomic<bool> holding{false};
    bool statementOk = true, gaveWay = false;
    auto background = std::thread([&] {
        TORVO_BaseDataModule worker(ORVO_BaseDB->DatabaseFile());
        const GivingWay givingWay(worker);
        worker.BeginTrans();
        holding = true;
        // A statement of a minute, holding the lock as a long rebuild does.
        DataSet long_;
        statementOk = worker.ExeSQL(long_,
                                    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                    "WHERE x < 4000000000) SELECT count(*) FROM c") >= 0;
        worker.RollbackTrans();
        gaveWay = worker.TakeGaveWay();
    });
    while (!holding) std::this_thread::sleep_for(milliseconds(1));
    std::this_thread::sleep_for(milliseconds(50));
    const auto start = steady_clock::now();
    const Json reply = sheet("2024-12-31");
    const auto took = steady_clock::now() - start;
    background.join();
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_LT(took, seconds(3)) << "the report waited on the background";
    EXPECT_FALSE(statementOk);
    EXPECT_TRUE(gaveWay);
    EXPECT_EQ(count("month_totals_stale"), 0);
    EXPECT_EQ(SheetFigures(reply), SheetFigures(expectedAfter));
}

// A reader's refresh commits its rebuilt totals without writing each
// commit through to the disk (they come back as their marks after a power
// cut); the saves of the connection before and after it are written
// through as they were. Inside a caller's transaction, which commits as
// the caller's, and on the background connection, nothing changes.
TEST_F(MonthTotals, AReadersRefreshAloneCommitsWithoutWaitingOnTheDisk) {
    buildEveryFamily();
    const auto level = [&] { return value("PRAGMA synchronous"); };
    const std::string saves = level();
    ASSERT_EQ(saves, "2") << "a save's commit is written through";
    {
        const ReaderTurn turn(*ORVO_BaseDB);
        EXPECT_EQ(level(), "1") << "in a reader's turn";
        {
            const ReaderTurn nested(*ORVO_BaseDB);
            EXPECT_EQ(level(), "1") << "in a nested turn";
        }
        EXPECT_EQ(level(), "1") << "after a nested turn";
    }
    EXPECT_EQ(level(), saves) << "after the turn";
    ORVO_BaseDB->BeginTrans();
    {
        const ReaderTurn turn(*ORVO_BaseDB);
        EXPECT_EQ(level(), saves) << "in a caller's transaction";
    }
    ORVO_BaseDB->RollbackTrans();
    {
        TORVO_BaseDataModule worker(ORVO_BaseDB->DatabaseFile());
        const GivingWay givingWay(worker);
        const ReaderTurn turn(worker);
        DataSet found;
        ASSERT_EQ(worker.ExeSQL(found, "PRAGMA synchronous"), 1);
        EXPECT_EQ(found.field(0).asString(), "2") << "on a connection that gives way";
    }
    // A report that rebuilds what a save marked leaves the saves after it
    // written through.
    ASSERT_TRUE(exec("UPDATE t03a02 SET a1 = a1 + 3 WHERE djbh = 'XS-1'"));
    ASSERT_GT(count("month_totals_stale"), 0);
    sheet("2024-12-31");
    EXPECT_EQ(count("month_totals_stale"), 0);
    EXPECT_EQ(level(), saves) << "after a report";
    EXPECT_EQ(differences(), "");
}

// While the book is wanted, work that gives way begins no step of a refresh
// and does not wait for the lock; once it is no longer wanted it does.
TEST_F(MonthTotals, WorkThatGivesWayBeginsNothingWhileTheBookIsWanted) {
    buildEveryFamily();
    ASSERT_TRUE(exec("UPDATE t03a02 SET a1 = a1 + 3 WHERE djbh = 'XS-1'"));
    const int marked = count("month_totals_stale");
    ASSERT_GT(marked, 0);
    TORVO_BaseDataModule worker(ORVO_BaseDB->DatabaseFile());
    const GivingWay givingWay(worker);
    {
        const ReaderTurn turn(*ORVO_BaseDB);
        EXPECT_TRUE(BookWanted());
        EXPECT_TRUE(RefreshMonthTotals(worker));
        EXPECT_EQ(count("month_totals_stale"), marked);
    }
    EXPECT_FALSE(BookWanted());
    EXPECT_TRUE(RefreshMonthTotals(worker));
    EXPECT_EQ(count("month_totals_stale"), 0);
    EXPECT_EQ(differences(), "");
}
