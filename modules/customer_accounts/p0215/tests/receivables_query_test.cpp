// The receivables query through the dispatch: the movements view with its
// rows and signs, each customer's opening balance, period columns and
// closing balance, the customer tree with category totals at every depth,
// the filters and the order, and the answers to unusable requests.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/book/month_totals.h"
#include "base/module/orvo_global.h"
#include "modules/customer_accounts/accounts_testing/accounts_book.h"
#include "testkit/stored_totals.h"

using namespace orvo;
using namespace orvo::accountstest;

namespace {

class ReceivablesQueryTest : public AccountsBook {
protected:
    ReceivablesQueryTest() : AccountsBook("Tp0215", {"Plug_p0215"}) {}

    // April 2024 as the tests ask for it:
    //  KH-A: an opening entry of 1000 dated inside April, sales of 500 and
    //        30 before it, a sale of 70 on its first day and one of 999
    //        after it, a return of 50 and a receipt of 300 in it;
    //  KH-B: in April only: a sale of 80 without salesman, an increase of
    //        20 and a decrease of 5;
    //  KH-C: before April only: a sale of 30, settled 8 with a discount of 2;
    //  KH-D: an opening entry of 100, settled in April 60 with a discount
    //        of 10.
    void enterApril() {
        opening("QC-A", "KH-A", 1000, "2024-04-10");
        sale("S-A1", "201", "2024-03-20", "KH-A", {{"SP-1", 5, 100}});
        sale("S-A2", "201", "2024-03-31", "KH-A", {{"SP-1", 1, 30}});
        sale("S-A3", "202", "2024-04-01", "KH-A", {{"SP-2", 1, 70}});
        sale("S-A4", "201", "2024-05-01", "KH-A", {{"SP-1", 1, 999}});
        sale("R-A", "203", "2024-04-20", "KH-A", {{"SP-1", 1, 50}});
        receipt("K-A", "2024-04-15", "KH-A", {{"S-A1-1", "S-A1", "201", 0, 300}});
        sale("S-B1", "201", "2024-04-05", "KH-B", {{"SP-1", 2, 40, ""}});
        adjustment("J-B1", "301", "2024-04-06", "KH-B", 20);
        adjustment("J-B2", "302", "2024-04-07", "KH-B", 5);
        sale("S-C1", "201", "2024-02-01", "KH-C", {{"SP-1", 3, 10}});
        receipt("K-C", "2024-02-10", "KH-C", {{"S-C1-1", "S-C1", "201", 2, 8}});
        opening("QC-D", "KH-D", 100, "2023-12-31", "ZY-2");
        receipt("K-D", "2024-04-25", "KH-D", {{"QC-D", "QC-QC-D", "002", 10, 60}});
    }

    // The rows of the movements view that `where` selects, in its order,
    // each as its columns joined by "|".
    std::vector<std::string> movements(const std::string& where) {
        DataSet view = rows(
            "SELECT djtypebh, djdate, khdm, djbh, spdm, zydm, qcys, xsje, hkyh, hkje, yszj, ysjs FROM ShouldCollection "
            "WHERE " + where);
        std::vector<std::string> out;
        for (view.first(); !view.eof(); view.next()) {
            std::string row;
            for (int i = 0; i < view.fieldCount(); ++i) row += (i ? "|" : "") + view.field(i).asString();
            out.push_back(row);
        }
        return out;
    }

    Json april(const std::string& more = "") {
        return list(R"({"sdate":"2024-04-01","edate":"2024-04-30")" + more + "}");
    }

    static const std::vector<std::string>& shown() {
        static const std::vector<std::string> columns{"bh",   "khdm", "khmc", "qcys", "xs",     "th",
                                                      "yh",   "hkje", "yszj", "ysjs", "ysye",   "xh",
                                                      "level", "isLeaf", "sortIndex"};
        return columns;
    }
    static std::vector<std::vector<std::string>> table(const Json& reply) {
        std::vector<std::vector<std::string>> out;
        for (const Json& r : records(reply)) {
            out.emplace_back();
            for (const auto& c : shown()) out.back().push_back(r.S(c));
        }
        return out;
    }
};

TEST_F(ReceivablesQueryTest, TheMovementsViewHoldsOneSignedRowPerMovement) {
    enterApril();
    EXPECT_EQ(movements("khdm IN ('KH-A', 'KH-B', 'KH-D') ORDER BY khdm, djtypebh, djbh"), (std::vector<std::string>{
                       // the opening entry dated before any period, whatever its own date
                       "002|1899-12-30|KH-A|QC-QC-A|SP-1|ZY-1|1000|0|0|0|0|0",
                       "201|2024-03-20|KH-A|S-A1|SP-1|ZY-1|0|500|0|0|0|0",
                       "201|2024-03-31|KH-A|S-A2|SP-1|ZY-1|0|30|0|0|0|0",
                       "201|2024-05-01|KH-A|S-A4|SP-1|ZY-1|0|999|0|0|0|0",
                       "202|2024-04-01|KH-A|S-A3|SP-2|ZY-1|0|70|0|0|0|0",
                       "203|2024-04-20|KH-A|R-A|SP-1|ZY-1|0|50|0|0|0|0",  // positive: readers subtract it
                       "501|2024-04-15|KH-A|K-A|SP-1|ZY-1|0|0|0|300|0|0",
                       "201|2024-04-05|KH-B|S-B1|SP-1||0|80|0|0|0|0",
                       "301|2024-04-06|KH-B|J-B1|SP-2|ZY-1|0|0|0|0|20|0",
                       "302|2024-04-07|KH-B|J-B2|SP-2|ZY-1|0|0|0|0|0|5",
                       "002|1899-12-30|KH-D|QC-QC-D|SP-1|ZY-2|100|0|0|0|0|0",
                       // a receipt takes product and salesman from the item it settles
                       "501|2024-04-25|KH-D|K-D|SP-1|ZY-2|0|0|10|60|0|0"}));
    // An adjustment's product and salesman too; an item that is not there
    // leaves both empty.
    receipt("K-B", "2024-04-26", "KH-B", {{"J-B1-1", "J-B1", "301", 0, 15}, {"GONE-1", "GONE", "201", 0, 1}});
    EXPECT_EQ(movements("djbh = 'K-B' ORDER BY hkje"),
              (std::vector<std::string>{"501|2024-04-26|KH-B|K-B|||0|0|0|1|0|0",
                                        "501|2024-04-26|KH-B|K-B|SP-2|ZY-1|0|0|0|15|0|0"}));
    EXPECT_EQ(count("ShouldCollection", "qcys IS NULL OR xsje IS NULL OR hkyh IS NULL OR hkje IS NULL OR "
                                        "yszj IS NULL OR ysjs IS NULL"),
              0);
}

// A refund paid on a sales return out of an account of the chart is a
// negative receipt of the return's customer on the refund's date, as the
// balance sheet raises receivables by it; one without such an account moves
// no money and is no movement.
TEST_F(ReceivablesQueryTest, ARefundPaidOnAReturnIsANegativeReceiptOnItsPaymentDate) {
    enterApril();
    const std::string cash = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    ASSERT_TRUE(exec("UPDATE t03a01 SET a6 = 12, kmdm = ?, sfkdate = '2024-05-02', spdm = 'SP-1', zydm = 'ZY-2' "
                     "WHERE djbh = 'R-A'",
                     {cash}));
    sale("R-B", "203", "2024-04-21", "KH-B", {{"SP-1", 1, 9}});
    ASSERT_TRUE(exec("UPDATE t03a01 SET a6 = 9, kmdm = 'NO-SUCH-ACCOUNT', sfkdate = '2024-04-21' WHERE djbh = 'R-B'"));
    sale("R-D", "203", "2024-04-22", "KH-D", {{"SP-1", 1, 4}});
    ASSERT_TRUE(exec("UPDATE t03a01 SET a6 = 4, kmdm = ? WHERE djbh = 'R-D'", {cash}));

    EXPECT_EQ(movements("djbh IN ('R-A', 'R-B', 'R-D') ORDER BY djbh, djtypebh"), (std::vector<std::string>{"203|2024-04-20|KH-A|R-A|SP-1|ZY-1|0|50|0|0|0|0",
                                             "501|2024-05-02|KH-A|R-A|SP-1|ZY-2|0|0|0|-12|0|0",
                                             "203|2024-04-21|KH-B|R-B|SP-1|ZY-1|0|9|0|0|0|0",
                                             "203|2024-04-22|KH-D|R-D|SP-1|ZY-1|0|4|0|0|0|0",
                                             // without a payment date: the return's own
                                             "501|2024-04-22|KH-D|R-D|||0|0|0|-4|0|0"}));

    // April and May for KH-A: the refund counts in May, raising the balance.
    const auto closing = [&](const std::string& edate) {
        for (const Json& r : records(list(R"({"sdate":"2024-04-01","edate":")" + edate + R"(","khdm":"KH-A"})")))
            if (r.S("khdm") == "KH-A") return r.S("hkje") + "/" + r.S("ysye");
        return std::string("none");
    };
    EXPECT_EQ(closing("2024-04-30"), "300/1250");
    EXPECT_EQ(closing("2024-05-31"), "288/2261");
}

TEST_F(ReceivablesQueryTest, EveryCustomerInTheTreeWithCategoryTotalsAtEveryDepth) {
    enterApril();
    EXPECT_EQ(table(april()),
              (std::vector<std::vector<std::string>>{
                  {"001", "_KH-G", "华北", "1550", "150", "50", "0", "300", "20", "5", "1365", "1", "0", "false", "1"},
                  {"001001", "_KH-GB", "北京区", "1530", "150", "50", "0", "300", "20", "5", "1345", "", "1", "false",
                   "2"},
                  {"001001001", "KH-A", "北京医药", "1530", "70", "50", "0", "300", "0", "0", "1250", "", "2", "true",
                   "3"},
                  {"001001002", "KH-B", "朝阳医药", "0", "80", "0", "0", "0", "20", "5", "95", "", "2", "true", "4"},
                  {"001002", "KH-C", "天津医药", "20", "0", "0", "0", "0", "0", "0", "20", "", "1", "true", "5"},
                  {"002", "KH-D", "上海医药", "100", "0", "0", "10", "60", "0", "0", "30", "2", "0", "true", "6"}}));

    // Ordered by the closing balance: top rows, then each one's members.
    EXPECT_EQ(column(april(R"(,"sortfield":"ysye")"), "bh"),
              (std::vector<std::string>{"002", "001", "001002", "001001", "001001002", "001001001"}));
    EXPECT_EQ(column(april(R"(,"sortfield":"ysye","orderby":"desc")"), "bh"),
              (std::vector<std::string>{"001", "001001", "001001001", "001001002", "001002", "002"}));
}

TEST_F(ReceivablesQueryTest, FiltersChooseTheMovementsAndWhetherCategoriesShow) {
    enterApril();
    struct Case {
        const char* what;
        std::string filter;
        std::map<std::string, std::string> ysyeByKhdm;
    };
    for (const Case& c : std::vector<Case>{
             {"one customer: no category rows", R"(,"khdm":"KH-A")", {{"KH-A", "1250"}}},
             {"a category: its customers and the categories above them",
              R"(,"khdm":"_KH-GB")",
              {{"_KH-G", "1345"}, {"_KH-GB", "1345"}, {"KH-A", "1250"}, {"KH-B", "95"}}},
             {"movements without salesman, in the period and before it",
              R"(,"zydm":"-1")",
              {{"_KH-G", "80"}, {"_KH-GB", "80"}, {"KH-B", "80"}}},
             {"one salesman", R"(,"zydm":"ZY-2")", {{"KH-D", "30"}}},
             {"one product", R"(,"spdm":"SP-2","khdm":"KH-A")", {{"KH-A", "70"}}}}) {
        std::map<std::string, std::string> got;
        for (const Json& r : records(april(c.filter))) got[r.S("khdm")] = r.S("ysye");
        EXPECT_EQ(got, c.ysyeByKhdm) << c.what;
    }
}

TEST_F(ReceivablesQueryTest, ThePeriodsBoundsDecideWhatIsOpeningAndWhatIsMovement) {
    sale("S-1", "201", "2024-03-31", "KH-D", {{"SP-1", 1, 7}});
    sale("S-2", "201", "2024-04-01", "KH-D", {{"SP-1", 1, 11}});
    sale("S-3", "201", "2024-04-30", "KH-D", {{"SP-1", 1, 13}});
    sale("S-4", "201", "2024-05-01", "KH-D", {{"SP-1", 1, 17}});
    struct Case {
        std::string sdate, edate, qcys, xs;
    };
    for (const Case& c : std::vector<Case>{{"2024-04-01", "2024-04-30", "7", "24"},
                                           {"2024-04-02", "2024-04-30", "18", "13"},
                                           {"2024-03-31", "2024-03-31", "0", "7"},
                                           {"2024-03-31", "2024-05-01", "0", "48"},
                                           {"2024-03-15", "2024-04-15", "0", "18"},
                                           {"2024-05-02", "2024-06-30", "48", "0"},
                                           // Months the range cuts, read as their stored totals less
                                           // the days outside the range.
                                           {"2024-04-02", "2024-05-01", "18", "30"},
                                           {"2024-04-01", "2024-04-29", "7", "11"},
                                           {"2024-04-02", "2024-04-29", "18", "0"},
                                           {"2024-03-02", "2024-04-29", "0", "18"},
                                           {"2024-04-15", "2024-04-30", "18", "13"}}) {
        const auto found = records(list(R"({"sdate":")" + c.sdate + R"(","edate":")" + c.edate + R"("})"));
        ASSERT_EQ(found.size(), 1u) << c.sdate;
        EXPECT_EQ(found[0].S("qcys") + " " + found[0].S("xs"), c.qcys + " " + c.xs) << c.sdate << " " << c.edate;
    }
    // A customer whose only movement lies after the range in its last month
    // is not listed, though that month is read as its stored total.
    sale("S-5", "201", "2024-04-30", "KH-E", {{"SP-1", 1, 19}});
    EXPECT_EQ(records(list(R"({"sdate":"2024-04-02","edate":"2024-04-29"})")).size(), 1u);
    EXPECT_EQ(records(list(R"({"sdate":"2024-04-02","edate":"2024-04-30"})")).size(), 2u);
    const auto none = list(R"({"sdate":"2024-01-01","edate":"2024-02-28"})");
    EXPECT_EQ(none.S("MSG"), "没有信息返回");
    EXPECT_EQ(none.S("Records"), "{}");
}

// The stored monthly totals per customer equal the grouping of the
// movements after every kind of write: new, changed, moved and deleted
// sales, receipts, adjustments and openings.
TEST_F(ReceivablesQueryTest, StoredMonthlyTotalsFollowEveryWrite) {
    // Month, customer and sums where the two differ, as text.
    const auto differences = [&] {
        EXPECT_EQ(april().I("ReturnCode"), 0);  // brings the totals up to date
        DataSet found = rows(
            "SELECT m, khdm, total(chg) AS chg, total(xs) AS xs, total(th) AS th, total(yh) AS yh, total(hk) AS hk, "
            "total(zj) AS zj, total(js) AS js, total(n) AS n FROM ("
            " SELECT months AS m, khdm, chg, xs, th, yh, hk, zj, js, n FROM receivable_month_totals"
            " UNION ALL SELECT months, khdm, chg_low, xs_low, th_low, yh_low, hk_low, zj_low, js_low, 0"
            " FROM receivable_month_totals"
            " UNION ALL SELECT substr(djdate, 1, 7), khdm, -(qcys + CASE WHEN djtypebh IN ('201', '202') THEN xsje"
            " ELSE 0 - xsje END - hkyh - hkje + yszj - ysjs), CASE WHEN djtypebh IN ('201', '202') THEN -xsje"
            " ELSE 0 END, CASE WHEN djtypebh = '203' THEN -xsje ELSE 0 END, -hkyh, -hkje, -yszj, -ysjs, -1"
            " FROM ShouldCollection) GROUP BY m, khdm HAVING abs(total(chg)) > 1e-6 OR abs(total(xs)) > 1e-6"
            " OR abs(total(th)) > 1e-6 OR abs(total(yh)) > 1e-6 OR abs(total(hk)) > 1e-6 OR abs(total(zj)) > 1e-6"
            " OR abs(total(js)) > 1e-6 OR total(n) <> 0");
        std::string out;
        for (found.first(); !found.eof(); found.next()) {
            for (int i = 0; i < found.fieldCount(); ++i) out += found.field(i).asString() + " ";
            out += "\n";
        }
        return out;
    };
    enterApril();
    EXPECT_EQ(differences(), "");
    EXPECT_GT(count("receivable_month_totals"), 5);

    struct Write {
        const char* what;
        std::function<void()> write;
    };
    for (const Write& w : std::vector<Write>{
             {"a sale in a new month", [&] { sale("S-N", "201", "2024-07-03", "KH-C", {{"SP-1", 2, 12.5}}); }},
             {"a receipt",
              [&] { receipt("K-N", "2024-07-09", "KH-C", {{"S-N-1", "S-N", "201", 0.5, 10}}); }},
             {"a sales line deleted", [&] { ASSERT_TRUE(exec("DELETE FROM t03a02 WHERE mxguid = 'S-A2-1'")); }},
             {"a sale moved back a month",
              [&] { ASSERT_TRUE(exec("UPDATE t03a01 SET djdate = '2024-02-14' WHERE djbh = 'S-A4'")); }},
             {"a sale moved to another customer",
              [&] { ASSERT_TRUE(exec("UPDATE t03a01 SET khdm = 'KH-C' WHERE djbh = 'S-A3'")); }},
             {"a line's price changed", [&] { ASSERT_TRUE(exec("UPDATE t03a02 SET a2 = 101 WHERE mxguid = 'S-A1-1'")); }},
             {"a receipt moved to another customer",
              [&] { ASSERT_TRUE(exec("UPDATE t03a04 SET khdm = 'KH-B' WHERE djbh = 'K-A'")); }},
             {"an allocation's amount changed",
              [&] { ASSERT_TRUE(exec("UPDATE t03a05 SET a3 = 45 WHERE djbh = 'K-D'")); }},
             {"an adjustment deleted", [&] { ASSERT_TRUE(exec("DELETE FROM t03a07 WHERE djbh = 'J-B2'")); }},
             {"an opening entry changed",
              [&] { ASSERT_TRUE(exec("UPDATE t01a18 SET a4 = 1200 WHERE jldm = 'QC-A'")); }},
             {"a receipt deleted",
              [&] { ASSERT_TRUE(exec("DELETE FROM t03a05 WHERE djbh = 'K-C'") && exec("DELETE FROM t03a04 WHERE djbh = 'K-C'")); }},
             {"a refund paid on a return a month later",
              [&] {
                  sale("R-N", "203", "2024-07-05", "KH-C", {{"SP-1", 1, 8}});
                  ASSERT_TRUE(exec("UPDATE t03a01 SET a6 = 8, sfkdate = '2024-08-02', kmdm = (SELECT kmdm FROM t01a08 "
                                   "WHERE bh = '1001') WHERE djbh = 'R-N'"));
              }},
             {"a refunded return moved to another customer",
              [&] { ASSERT_TRUE(exec("UPDATE t03a01 SET khdm = 'KH-B' WHERE djbh = 'R-N'")); }},
             {"a refund paid on another day", [&] { ASSERT_TRUE(exec("UPDATE t03a01 SET sfkdate = '2024-09-30' WHERE djbh = 'R-N'")); }},
             {"a refund's amount changed", [&] { ASSERT_TRUE(exec("UPDATE t03a01 SET a6 = 3 WHERE djbh = 'R-N'")); }},
             {"a sale dated before the openings' month",
              [&] {
                  sale("S-X", "201", "2024-04-11", "KH-D", {{"SP-2", 1, 3}});
                  ASSERT_TRUE(exec("UPDATE t03a01 SET djdate = '1899-11-30' WHERE djbh = 'S-X'"));
              }}}) {
        w.write();
        EXPECT_EQ(differences(), "") << w.what;
    }
}

// A month rebuilt after a sale writes only the rows the sale changed: the
// other customers' rows of the month, in the monthly totals and in the
// statement's rows per date, are left as they are, and the customer's rows
// take the sale.
TEST_F(ReceivablesQueryTest, AMonthRebuiltAfterASaleWritesOnlyTheRowsItChanged) {
    enterApril();
    const auto refresh = [&] {
        for (AnalysisTotals family : {AnalysisTotals::Receivables, AnalysisTotals::StatementDays})
            ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, family));
    };
    refresh();
    // Every row written from now on, by table and customer.
    ASSERT_TRUE(exec("CREATE TEMP TABLE written (tbl, khdm)"));
    for (const char* table : {"receivable_month_totals", "receivable_statement_days"})
        for (const auto& [event, row] : {std::pair{"INSERT", "NEW"}, {"DELETE", "OLD"}, {"UPDATE", "NEW"}})
            ASSERT_TRUE(exec(std::string("CREATE TEMP TRIGGER ") + table + "_" + event + " AFTER " + event + " ON " +
                             table + " BEGIN INSERT INTO written VALUES ('" + table + "', " + row + ".khdm); END"));
    const auto figures = [&] {
        return value("SELECT xs FROM receivable_month_totals WHERE months = '2024-04' AND khdm = 'KH-B'") + " | " +
               value("SELECT n || ' ' || chg FROM receivable_statement_days WHERE khdm = 'KH-B' AND "
                     "djdate = '2024-04-05'");
    };
    EXPECT_EQ(figures(), "80 | 1 80.0");

    sale("S-B2", "201", "2024-04-05", "KH-B", {{"SP-2", 1, 7}});
    refresh();
    EXPECT_EQ(value("SELECT group_concat(w, ', ') FROM (SELECT DISTINCT tbl || ' ' || khdm AS w FROM written "
                    "ORDER BY 1)"),
              "receivable_month_totals KH-B, receivable_statement_days KH-B");
    EXPECT_EQ(figures(), "87 | 2 87.0");
}

// A change marks only the customers of the rows it moved, as they were and
// as they are: a sale rebuilds its customer's rows, and a sale moved to
// another customer both customers', while a row of a third customer
// spoiled by hand stays as it was (a rebuild of the whole month would put
// it right), in the monthly totals and in the statement's rows per date.
TEST_F(ReceivablesQueryTest, AChangeRebuildsOnlyTheRowsOfTheCustomersItMoved) {
    enterApril();
    const auto refresh = [&] {
        for (AnalysisTotals family : {AnalysisTotals::Receivables, AnalysisTotals::StatementDays})
            ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, family));
    };
    refresh();
    // A customer's April as stored and as the movements view gives it:
    // sales in the month's totals, and the change of each of its days.
    const auto stored = [&](const std::string& customer) {
        return value("SELECT ifnull(total(xs), 0) FROM receivable_month_totals WHERE months = '2024-04' AND khdm = ?",
                     {customer}) +
               " | " +
               value("SELECT ifnull(group_concat(djdate || ' ' || n || ' ' || chg, ', '), '') FROM (SELECT * FROM "
                     "receivable_statement_days WHERE khdm = ? AND djdate LIKE '2024-04%' ORDER BY djdate)",
                     {customer});
    };
    const auto spoil = [&](const std::string& customer) {
        ASSERT_TRUE(exec("UPDATE receivable_month_totals SET xs = xs + 1000 WHERE months = '2024-04' AND khdm = ?",
                         {customer}));
        ASSERT_TRUE(exec("UPDATE receivable_statement_days SET chg = chg + 1000 WHERE djdate LIKE '2024-04%' "
                         "AND khdm = ?",
                         {customer}));
    };
    EXPECT_EQ(stored("KH-A"), "70 | 2024-04-01 1 70.0, 2024-04-15 1 -300.0, 2024-04-20 1 -50.0");
    EXPECT_EQ(stored("KH-B"), "80 | 2024-04-05 1 80.0, 2024-04-06 1 20.0, 2024-04-07 1 -5.0");
    EXPECT_EQ(stored("KH-D"), "0 | 2024-04-25 1 -70.0");
    spoil("KH-D");
    const std::string spoiled = stored("KH-D");
    EXPECT_EQ(spoiled, "1000 | 2024-04-25 1 930.0");

    sale("S-B2", "201", "2024-04-05", "KH-B", {{"SP-2", 1, 7}});
    refresh();
    EXPECT_EQ(stored("KH-B"), "87 | 2024-04-05 2 87.0, 2024-04-06 1 20.0, 2024-04-07 1 -5.0");
    EXPECT_EQ(stored("KH-D"), spoiled);

    spoil("KH-A");
    spoil("KH-B");
    ASSERT_TRUE(exec("UPDATE t03a01 SET khdm = 'KH-B' WHERE djbh = 'S-A3'"));
    refresh();
    EXPECT_EQ(stored("KH-A"), "0 | 2024-04-15 1 -300.0, 2024-04-20 1 -50.0");
    EXPECT_EQ(stored("KH-B"), "157 | 2024-04-01 1 70.0, 2024-04-05 2 87.0, 2024-04-06 1 20.0, 2024-04-07 1 -5.0");
    EXPECT_EQ(stored("KH-D"), spoiled);
}

// A customer's opening is read from the sums of its whole years before the
// range's year and its months of that year, and the range's last month from
// its stored total whole when nothing of it lies after the range. A receipt
// two years back rewrites only its customer's row of that year; the
// figures stay those summed from the movements view, and the stored rows
// those a rebuild from nothing writes.
TEST_F(ReceivablesQueryTest, AnOldChangeRewritesOneYearAndTheOpeningsFollowIt) {
    opening("QC-D", "KH-D", 100, "2021-06-30");
    sale("S-21", "201", "2021-11-03", "KH-A", {{"SP-1", 2, 50}});
    sale("S-22", "201", "2022-03-14", "KH-A", {{"SP-1", 1, 0.1}, {"SP-2", 3, 0.7}});
    sale("S-22B", "201", "2022-08-09", "KH-B", {{"SP-2", 1, 40}});
    sale("S-23", "201", "2023-12-31", "KH-A", {{"SP-1", 1, 12.3}});
    sale("S-24A", "201", "2024-02-10", "KH-A", {{"SP-1", 1, 20}});
    sale("S-24B", "202", "2024-04-18", "KH-B", {{"SP-2", 1, 7}});
    sale("S-24C", "201", "2024-05-10", "KH-A", {{"SP-1", 1, 3}});
    adjustment("J-24", "301", "2024-06-05", "KH-D", 4);
    receipt("K-23", "2023-01-20", "KH-B", {{"S-22B-1", "S-22B", "201", 1, 9}});

    // Each customer's figures as the query gives them, and as summed from
    // the movements view.
    constexpr char kChange[] =
        "(qcys + CASE WHEN djtypebh IN ('201', '202') THEN xsje ELSE 0 - xsje END - hkyh - hkje + yszj - ysjs)";
    const auto figures = [&](const std::string& sdate, const std::string& edate) {
        std::map<std::string, std::vector<std::string>> got, want;
        for (const Json& r : records(list(R"({"sdate":")" + sdate + R"(","edate":")" + edate + R"("})")))
            if (r.S("khdm").rfind('_', 0) != 0)
                for (const char* c : {"qcys", "xs", "hkje", "yh", "yszj", "ysye"}) got[r.S("khdm")].push_back(r.S(c));
        DataSet sums = rows("SELECT khdm, total(CASE WHEN djdate < ?1 THEN c END), "
                            "total(CASE WHEN djdate >= ?1 AND djtypebh IN ('201', '202') THEN xsje END), "
                            "total(CASE WHEN djdate >= ?1 THEN hkje END), total(CASE WHEN djdate >= ?1 THEN hkyh END), "
                            "total(CASE WHEN djdate >= ?1 THEN yszj END), total(c) FROM (SELECT *, " +
                                std::string(kChange) + " AS c FROM ShouldCollection WHERE djdate <= ?2) GROUP BY khdm",
                            {sdate, edate});
        for (sums.first(); !sums.eof(); sums.next())
            for (int i = 1; i < sums.fieldCount(); ++i)
                want[sums.field(0).asString()].push_back(formatNumber15(sums.field(i).asFloat()));
        EXPECT_EQ(got, want) << sdate << " " << edate;
    };
    // Ranges starting in a year after stored years and inside a month;
    // ending where the last month holds more after the range (May), holds
    // nothing after it (June), or at a month's end.
    const std::vector<std::pair<std::string, std::string>> ranges{
        {"2024-04-16", "2024-05-09"}, {"2024-04-16", "2024-06-05"}, {"2023-01-21", "2024-04-17"},
        {"2022-03-15", "2022-12-31"}, {"2024-01-01", "2024-06-30"}};
    for (const auto& [sdate, edate] : ranges) figures(sdate, edate);
    EXPECT_EQ(value("SELECT group_concat(months || ' ' || khdm || ' ' || n, ', ') FROM (SELECT * FROM "
                    "receivable_year_totals ORDER BY khdm, months)"),
              "2021-12 KH-A 1, 2022-12 KH-A 2, 2023-12 KH-A 1, 2024-12 KH-A 2, 2022-12 KH-B 1, 2023-12 KH-B 1, "
              "2024-12 KH-B 1, 1899-12 KH-D 1, 2024-12 KH-D 1");

    // Every row written from now on, by customer and year.
    ASSERT_TRUE(exec("CREATE TEMP TABLE written (w)"));
    for (const auto& [event, row] : {std::pair{"INSERT", "NEW"}, {"DELETE", "OLD"}, {"UPDATE", "NEW"}})
        ASSERT_TRUE(exec(std::string("CREATE TEMP TRIGGER year_") + event + " AFTER " + event +
                         " ON receivable_year_totals BEGIN INSERT INTO written VALUES (" + row + ".khdm || ' ' || " +
                         row + ".months); END"));
    receipt("K-22", "2022-05-02", "KH-A", {{"S-22-2", "S-22", "201", 0.2, 1}});
    for (const auto& [sdate, edate] : ranges) figures(sdate, edate);
    EXPECT_EQ(value("SELECT group_concat(w, ', ') FROM (SELECT DISTINCT w FROM written ORDER BY w)"),
              "KH-A 2022-12");

    // The stored rows are those a rebuild from nothing writes.
    const auto stored = [&] {
        std::string out;
        for (const char* table : {"receivable_year_totals", "receivable_month_totals"}) {
            DataSet all = rows(std::string("SELECT * FROM ") + table + " ORDER BY khdm, months");
            for (all.first(); !all.eof(); all.next()) {
                for (int i = 0; i < all.fieldCount(); ++i) out += all.field(i).asString() + " ";
                out += "\n";
            }
        }
        return out;
    };
    const std::string kept = stored();
    ASSERT_TRUE(exec("DELETE FROM receivable_year_totals"));
    ASSERT_TRUE(exec("DELETE FROM receivable_month_totals"));
    ASSERT_TRUE(exec(testkit::kMarkEveryMonth));
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Receivables));
    EXPECT_EQ(stored(), kept);
}

TEST_F(ReceivablesQueryTest, UnusableRequests) {
    enterApril();
    for (const testkit::Answer& a : std::vector<testkit::Answer>{
             {"not JSON", "GetList", "sdate", 2, "传入数据格式错误"},
             {"no end", "GetList", R"({"sdate":"2024-04-01"})", 0, "没有信息返回"},
             {"end before start", "GetList", R"({"sdate":"2024-04-02","edate":"2024-04-01"})", 0, "没有信息返回"},
             {"no date", "GetList", R"({"sdate":"April","edate":"2024-04-30"})", 2, "传入数据格式错误"},
             {"a sort field that is no column", "GetList",
              R"({"sdate":"2024-04-01","edate":"2024-04-30","sortfield":"khdm; DROP TABLE t01a02"})", 2,
              "传入数据格式错误"}})
        EXPECT_EQ(expectAnswer(a).S("Records"), "{}") << a.what;
    EXPECT_EQ(callText("Add", "{}"), "");
    EXPECT_EQ(callText("Delete", "{}"), "");
}

}  // namespace
