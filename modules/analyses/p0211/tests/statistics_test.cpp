// The sales statistics (by customer, drug and salesman) and the pure-sales
// statistics (by customer, product and salesman) driven through the
// dispatch on the shared analyses book: their rows, costs at the monthly
// unit costs (with the gap filled from the month before, a flow line
// costed at its document's month), filters, returns flags, the tree
// arrangement and order, and their answers to requests they cannot serve.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/book/month_totals.h"
#include "base/module/orvo_global.h"
#include "modules/analyses/analyses_testing/analyses_book.h"
#include "testkit/stored_totals.h"

using namespace orvo;
using namespace orvo::analysestest;

namespace {

class StatisticsTest : public AnalysesBook {
protected:
    static std::string quarter(const std::string& more = "") { return std::string("{") + kQuarter + more + "}"; }

    // The stored sales and pure-sales totals and their uncosted quantities,
    // every number to the last digit.
    std::string exactSalesTotals() {
        return value(
            "SELECT group_concat(r, char(10)) FROM (SELECT r FROM ("
            " SELECT 'sales ' || months || ' ' || entity || ' ' || ifnull(djtypebh, '') || ' ' || ifnull(code, '') ||"
            " printf(' %.17g %.17g %.17g %.17g %d %.17g %.17g', sl, je, sl_low, je_low, n, cb, cb_low) AS r"
            " FROM sales_month_totals"
            " UNION ALL SELECT 'pure ' || months || ' ' || entity || ' ' || src || ' ' || ifnull(djtypebh, '') || ' ' ||"
            " ifnull(code, '') || printf(' %.17g %.17g %.17g %.17g %d %.17g %.17g', sl, je, sl_low, je_low, n, cb,"
            " cb_low) FROM pure_month_totals"
            " UNION ALL SELECT 'uncosted ' || totals || ' ' || months || ' ' || entity || ' ' || src || ' ' ||"
            " ifnull(djtypebh, '') || ' ' || ifnull(code, '') || ' ' || ifnull(spdm, '') || ' ' || ifnull(cm, '') ||"
            " printf(' %.17g', sl) FROM uncosted_month_totals) ORDER BY r)");
    }
};

TEST_F(StatisticsTest, SalesStatisticsCountSalesAndReturnsAtMonthlyCosts) {
    // Costs: SP-1 January 6, February none (6 carried), March 7; SP-2
    // January 3 (carried into March); SP-3 none. A customer's row names the
    // month and product of its last (month, product) group.
    const std::vector<Case> cases = {
        {"by customer along the tree: the inner category KH-A carries its own sales and KH-D's; the top "
         "category's total row sums its members",
         "Tp0211", quarter(), "khdm",
         {{"_KH-G", {{"sl", "22"}, {"je", "355"}, {"cbje", "108"}, {"ml", "247"}, {"level", "0"}, {"xh", "1"}}},
          {"KH-A", {{"sl", "7"}, {"je", "135"}, {"cbje", "33"}, {"parent", "001"}, {"khmc", "北京医药"}}},
          {"KH-D", {{"sl", "4"}, {"je", "60"}, {"cbje", "24"}, {"parent", "001001"}, {"level", "2"}}},
          {"KH-B", {{"sl", "15"}, {"je", "220"}, {"cbje", "75"}, {"dj", "14.6666666666667"}, {"month", "202401"},
                    {"spdm", "SP-2"}}},
          {"KH-C", {{"sl", "2"}, {"je", "100"}, {"cbje", "0"}, {"mll", "1"}, {"dj", "50"}, {"xh", "2"},
                    {"month", "202403"}, {"spdm", "SP-3"}}},
          {"KH-F", {{"sl", "100"}, {"je", "1000"}, {"cbje", "600"}, {"szbl", "0.687285223367698"}, {"mll", "0.4"}}}}},
        {"returns cancel: KH-C's quantity sums to 0 while its amount does not, so its price is 0", "Tp0211",
         quarter(R"(,"bhth":"TRUE")"), "khdm",
         {{"_KH-G", {{"sl", "12"}, {"je", "235"}}},
          {"KH-A", {{"sl", "7"}}},
          {"KH-D", {{"sl", "4"}}},
          {"KH-B", {{"sl", "5"}, {"je", "100"}, {"cbje", "5"}, {"month", "202403"}, {"spdm", "SP-1"}}},
          {"KH-C", {{"sl", "0"}, {"je", "20"}, {"dj", "0"}, {"mll", "1"}}},
          {"KH-F", {{"sl", "100"}}}}},
        {"one customer stands alone at the top", "Tp0211", quarter(R"(,"khdm":"KH-B")"), "khdm",
         {{"KH-B", {{"level", "0"}, {"xh", "1"}, {"sl", "15"}, {"szbl", "1"}}}}},
        {"by drug", "Tp021101", quarter(), "spdm",
         {{"SP-1", {{"sl", "114"}, {"je", "1180"}, {"cbje", "684"}, {"jj", "10.3508771929825"}, {"cbjj", "6"},
                    {"spmc", "阿莫西林"}}},
          {"SP-2", {{"sl", "8"}, {"je", "175"}, {"cbje", "24"}, {"cbjj", "3"}, {"ml", "151"}}},
          {"SP-3", {{"sl", "2"}, {"je", "100"}, {"cbje", "0"}, {"jj", "50"}}}}},
        {"by drug with returns: a quantity of 0 gives the amount and the cost as unit values", "Tp021101",
         quarter(R"(,"bhth":"true")"), "spdm",
         {{"SP-1", {{"sl", "104"}, {"je", "1060"}, {"cbje", "614"}}},
          {"SP-2", {{"sl", "8"}}},
          {"SP-3", {{"sl", "0"}, {"je", "20"}, {"jj", "20"}, {"cbjj", "0"}}}}},
        {"by drug of a customer category: KH-A and KH-D", "Tp021101", quarter(R"(,"khdm":"_KH-A")"), "spdm",
         {{"SP-1", {{"sl", "4"}, {"szbl", "0.444444444444444"}}}, {"SP-2", {{"sl", "3"}}}}},
        {"by salesman: the line without a salesman is the row -1", "Tp021102", quarter(), "zydm",
         {{"-1", {{"zymc", "其他销售员"}, {"sl", "4"}, {"je", "60"}, {"cbje", "24"}}},
          {"ZY-1", {{"zymc", "张三"}, {"sl", "113"}, {"je", "1195"}, {"cbje", "669"}}},
          {"ZY-2", {{"zymc", "李四"}, {"sl", "7"}, {"je", "200"}, {"dj", "28.5714285714286"}}}}},
        {"by salesman, only the lines without one", "Tp021102", quarter(R"(,"zydm":"-1")"), "zydm",
         {{"-1", {{"sl", "4"}, {"szbl", "1"}}}}},
        {"by salesman of one product", "Tp021102", quarter(R"(,"spdm":"SP-2")"), "zydm",
         {{"ZY-1", {{"sl", "3"}}}, {"ZY-2", {{"sl", "5"}}}}},
    };
    for (const Case& c : cases) expectRows(report(c.model, c.request), c);
}

TEST_F(StatisticsTest, PureSalesCountTerminalSalesAndTerminalFlowLinesOnly) {
    // Pure sales: 201 and 203 lines, and the flow's terminal line LXM-1
    // (KH-C, 30 x 11, delivered in February, costed in March at 7). The
    // distribution sale to KH-F, the flow line passed on to a distributor
    // and the delivery after the period never count.
    const std::vector<Case> cases = {
        {"by product, in descending code order; SP-3's quantity is 0 so it has no average price", "Tp021401",
         quarter(), "spdm",
         {{"SP-3", {{"sl", "0"}, {"cxje", "20"}, {"cxjj", ""}, {"cbjj", ""}, {"cbje", "0"}, {"mll", "1"}}},
          {"SP-2", {{"sl", "8"}, {"cxje", "175"}, {"cbje", "24"}, {"cbjj", "3"}, {"cxjj", "21.875"}}},
          {"SP-1", {{"sl", "34"}, {"cxje", "390"}, {"cbje", "224"}, {"ml", "166"}, {"spmc", "阿莫西林"},
                    {"szbl", "0.666666666666667"}}}}},
        {"without returns (sfth exactly false)", "Tp021401", quarter(R"(,"sfth":"false")"), "spdm",
         {{"SP-3", {{"sl", "2"}, {"cxje", "100"}}}, {"SP-2", {{"sl", "8"}}}, {"SP-1", {{"sl", "44"}, {"cxje", "510"}}}}},
        {"sfth FALSE still counts returns", "Tp021401", quarter(R"(,"sfth":"FALSE","spdm":"SP-3")"), "spdm",
         {{"SP-3", {{"sl", "0"}}}}},
        {"sales and returns of one customer cancel: no share, rate or prices", "Tp021401",
         quarter(R"(,"khdm":"KH-B","spdm":"SP-1")"), "spdm",
         {{"SP-1", {{"sl", "0"}, {"cxje", "0"}, {"cbje", "-10"}, {"ml", "10"}, {"mll", ""}, {"szbl", ""},
                    {"cxjj", ""}, {"cbjj", ""}}}}},
        {"only the lines without a salesman", "Tp021401", quarter(R"(,"zydm":"-1")"), "spdm",
         {{"SP-1", {{"sl", "4"}, {"cxje", "60"}}}}},
        {"by salesman: named ones first, then the unknown code", "Tp021402", quarter(), "xsydm",
         {{"ZY-2", {{"xsymc", " 李四"}, {"sl", "35"}, {"cxje", "450"}, {"cbje", "225"}}},
          {"ZY-1", {{"xsymc", " 张三"}, {"sl", "3"}, {"cxje", "75"}, {"cbje", "-1"}, {"ml", "76"}}},
          {"-1", {{"xsymc", "其他销售员"}, {"sl", "4"}, {"cxje", "60"}}}}},
        {"by customer along the tree; KH-F bought only by distribution sale", "Tp0214", quarter(), "khdm",
         {{"_KH-G", {{"sl", "12"}, {"cxje", "235"}, {"level", "0"}}},
          {"KH-A", {{"sl", "7"}, {"cxje", "135"}}},
          {"KH-D", {{"sl", "4"}, {"cxje", "60"}, {"khmc", "重庆药房"}}},
          {"KH-B", {{"sl", "5"}, {"cxje", "100"}, {"cbje", "5"}, {"cxjj", "20"}}},
          {"KH-C", {{"sl", "30"}, {"cxje", "350"}, {"cbje", "210"}, {"ml", "140"}, {"month", ""}, {"spdm", ""}}}}},
        {"by customer, ordered by amount descending: members follow their top row", "Tp0214",
         quarter(R"(,"sortfield":"cxje","orderby":"desc")"), "khdm",
         {{"KH-C", {{"sortIndex", "1"}}}, {"_KH-G", {}}, {"KH-A", {}}, {"KH-D", {}}, {"KH-B", {}}}},
        {"by customer, \"DESC\" ascends", "Tp0214", quarter(R"(,"sortfield":"cxje","orderby":"DESC")"), "khdm",
         {{"_KH-G", {}}, {"KH-B", {}}, {"KH-A", {}}, {"KH-D", {}}, {"KH-C", {}}}},
        {"one customer", "Tp0214", quarter(R"(,"khdm":"KH-C")"), "khdm", {{"KH-C", {{"szbl", "1"}}}}},
        {"a flow line is dated by its delivery: February holds it and KH-D's sale; KH-A, without sales of its own, is an added category", "Tp0214",
         R"({"sdate":"2024-02-01","edate":"2024-02-29"})", "khdm",
         {{"_KH-G", {{"sl", "4"}}}, {"_KH-A", {{"sl", "4"}}}, {"KH-D", {}}, {"KH-C", {{"sl", "30"}, {"cbje", "210"}}}}},
    };
    for (const Case& c : cases) expectRows(report(c.model, c.request), c);
}

TEST_F(StatisticsTest, ACostLeftWithoutQuantityHasNoUnitCost) {
    // KH-B's SP-1: 10 sold in January at 6, 10 returned in March, now at 5.
    useCosts({{"SP-1", {{"202401", "6"}, {"202403", "5"}}}, {"SP-2", {{"202401", "3"}}}});
    expectRows(report("Tp021401", quarter(R"(,"khdm":"KH-B","spdm":"SP-1")")),
               {"sales and returns of equal quantity costed in different months", "Tp021401", "", "spdm",
                {{"SP-1", {{"sl", "0"}, {"cbje", "10"}, {"cbjj", ""}, {"ml", "-10"}}}}});
}

// Changed unit costs mark each month of theirs; a report over those
// months rebuilds them in one pass over the changed products' rows. What
// it stores and answers are what the months rebuilt one at a time (as the
// cost thread rebuilds them) give, to the last digit: sales, returns and
// flow lines, a product's costs changed in some months and not others, a
// cost removed and one written where there was none. KH-A's January
// sales of SP-1 are quantities whose compensated sum depends on the order
// they are added in, written in another order than that of their dates:
// the one pass must hand each month its rows in the order the month's own
// rebuild reads them.
TEST_F(StatisticsTest, MonthsOfChangedCostsRebuiltByAReportGiveWhatEachMonthsRebuildGives) {
    ASSERT_TRUE(testkit::InsertOrderSensitiveSales(*ORVO_BaseDB, "2024-01", "KH-A", "SP-1", "ZY-1"));
    const std::vector<std::pair<std::string, std::string>> reports = {
        {"Tp0211", quarter()}, {"Tp021101", quarter(R"(,"bhth":"true")")}, {"Tp0214", quarter()},
        {"Tp021401", quarter(R"(,"sfth":"false")")}};
    const auto replies = [&] {
        std::string out;
        for (const auto& [model, request] : reports) out += model + " " + report(model, request).dump() + "\n";
        return out;
    };
    struct Change {
        const char* what;
        std::vector<std::string> sql;
    };
    const std::vector<Change> changes = {
        {"one product's costs of every month", {"UPDATE t01a29 SET cb = cb * 1.37 + 0.011 WHERE spdm = 'SP-1'"}},
        {"two products in different months, a cost removed and one written anew",
         {"UPDATE t01a29 SET cb = cb / 3 WHERE spdm = 'SP-1' AND months IN ('202401', '202403')",
          "DELETE FROM t01a29 WHERE spdm = 'SP-2' AND months = '202401'",
          "INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-2', '202402', 3.3)"}},
        {"more products' costs in a month than are read by product",
         {"UPDATE t01a29 SET cb = cb + 0.7 WHERE spdm IN ('SP-1', 'SP-2')",
          "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 9) "
          "INSERT INTO t01a29 (spdm, months, cb) SELECT 'SP-X' || i, m, 1 FROM k, "
          "(SELECT '202401' AS m UNION ALL SELECT '202403')"}},
    };
    replies();
    ASSERT_TRUE(testkit::RefreshEveryTotal(*ORVO_BaseDB));
    const std::string sales = "family = 'sales'";
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (const std::string& sql : change.sql) ASSERT_TRUE(exec(sql));
        ASSERT_GE(std::stoi(value("SELECT count(DISTINCT months) FROM cost_stale_products WHERE " + sales)), 2);
        // Month by month, then undone.
        ORVO_BaseDB->BeginTrans();
        ASSERT_TRUE(RefreshCostMoves(*ORVO_BaseDB));
        EXPECT_EQ(count("cost_stale_products", sales), 0);
        const std::string byMonth = exactSalesTotals();
        ORVO_BaseDB->RollbackTrans();
        ASSERT_GT(count("cost_stale_products", sales), 0);

        const std::string read = replies();
        EXPECT_EQ(count("cost_stale_products", sales), 0);
        EXPECT_EQ(exactSalesTotals(), byMonth);
        // Read again from the stored totals alone, the same.
        EXPECT_EQ(replies(), read);
    }
}

// Unit costs changed again before what the last change moved is rebuilt:
// the stored costs (and what their sums leave out) are those a rebuild of
// the months from nothing gives, to the last digit, whether the cost
// thread rebuilt the months after each change or a report rebuilt them
// once after all of them. Which of the two comes first depends on the
// moment a report is opened; the figures must not.
TEST_F(StatisticsTest, StoredCostsDoNotDependOnHowCostChangesWereSplitBetweenRebuilds) {
    const std::vector<std::vector<std::string>> series = {
        {"UPDATE t01a29 SET cb = cb * 1.37 + 0.011 WHERE spdm = 'SP-1'",
         "UPDATE t01a29 SET cb = cb / 3 + 0.07 WHERE spdm IN ('SP-1', 'SP-2')",
         "UPDATE t01a29 SET cb = cb * 0.91 + 0.003 WHERE months = '202401'"},
        {"UPDATE t01a29 SET cb = cb + 0.1 WHERE spdm = 'SP-2'",
         "DELETE FROM t01a29 WHERE spdm = 'SP-2' AND months = '202401'",
         "INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-2', '202401', 2.9)",
         "UPDATE t01a29 SET cb = cb * 1.07 WHERE spdm IN ('SP-1', 'SP-2')"},
    };
    const std::vector<std::string> stored = {"sales_month_totals", "pure_month_totals", "uncosted_month_totals"};
    ASSERT_TRUE(testkit::RefreshEveryTotal(*ORVO_BaseDB));
    for (std::size_t s = 0; s < series.size(); ++s) {
        SCOPED_TRACE("series " + std::to_string(s));
        const testkit::CostSeriesFigures figures = testkit::ApplyCostSeriesThreeWays(
            *ORVO_BaseDB, series[s], "sales", [this] { return exactSalesTotals(); },
            [] { return RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Sales, "2024-01", "2024-03"); }, stored);
        EXPECT_TRUE(figures.fromNothing.starts_with("marks left: 0\n")) << figures.fromNothing.substr(0, 200);
        EXPECT_EQ(figures.byThread, figures.fromNothing);
        EXPECT_EQ(figures.byReport, figures.fromNothing);
    }
}

// The moves of changed unit costs reach each stored row by its code, and
// the stored codes compare regardless of ASCII letter case: a customer or
// salesman written in another case than the month's first line of theirs,
// and a line without a salesman, move the rows they were summed into, as
// the month's rebuild sums them.
TEST_F(StatisticsTest, StoredCostsMoveUnderCodesWrittenInAnotherCase) {
    using salestest::PageLine;
    struct Sale {
        const char* date;
        const char* customer;
        const char* salesman;
    };
    const std::vector<Sale> sales = {
        {"2024-01-20", "kh-b", "zy-2"}, {"2024-01-25", "Kh-B", ""}, {"2024-03-08", "kh-a", "Zy-2"}};
    for (const Sale& s : sales)
        saved("Tp020101", sale("201", s.date, s.customer,
                               {{.spdm = "SP-1", .a1 = "3", .a2 = "11", .xsydm = s.salesman},
                                {.spdm = "SP-2", .a1 = "2", .a2 = "21", .xsydm = s.salesman}}));
    ASSERT_TRUE(testkit::RefreshEveryTotal(*ORVO_BaseDB));
    // One row of the month for the customer's three spellings.
    ASSERT_EQ(value("SELECT count(*) || ' ' || sum(n) FROM sales_month_totals WHERE months = '2024-01' "
                    "AND entity = 'khdm' AND upper(code) = 'KH-B' AND djtypebh = '201'"),
              "1 6");
    const std::vector<std::string> series = {"UPDATE t01a29 SET cb = cb * 1.37 + 0.011 WHERE spdm = 'SP-1'",
                                             "UPDATE t01a29 SET cb = cb / 3 + 0.07 WHERE spdm IN ('SP-1', 'SP-2')"};
    const testkit::CostSeriesFigures figures = testkit::ApplyCostSeriesThreeWays(
        *ORVO_BaseDB, series, "sales", [this] { return exactSalesTotals(); },
        [] { return RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Sales, "2024-01", "2024-03"); },
        {"sales_month_totals", "pure_month_totals", "uncosted_month_totals"});
    EXPECT_TRUE(figures.fromNothing.starts_with("marks left: 0\n")) << figures.fromNothing.substr(0, 200);
    EXPECT_EQ(figures.byThread, figures.fromNothing);
    EXPECT_EQ(figures.byReport, figures.fromNothing);
}

TEST_F(StatisticsTest, RequestsTheStatisticsCannotServe) {
    struct Ask {
        const char* what;
        std::string request;
        int code;
        std::string message;
    };
    const std::vector<Ask> asks = {
        {"no end date", R"({"sdate":"2024-01-01"})", 0, "没有信息返回"},
        {"a period without sales", R"({"sdate":"2023-01-01","edate":"2023-12-31"})", 0, "没有信息返回"},
        {"a date that is no calendar date", R"({"sdate":"2024-02-30","edate":"2024-03-31"})", 2, "传入数据格式错误"},
        {"a date that is no date at all", R"({"sdate":"2024-01-01","edate":"x' OR '1'='1"})", 2, "传入数据格式错误"},
        {"no JSON", "{sdate", 2, "传入数据格式错误"},
    };
    for (const char* model : {"Tp0211", "Tp021101", "Tp021102", "Tp0214", "Tp021401", "Tp021402"}) {
        const bool pure = std::string(model).rfind("Tp0214", 0) == 0;
        for (const Ask& a : asks) {
            SCOPED_TRACE(std::string(model) + ": " + a.what);
            const Json reply = call(model, "GetList", a.request);
            EXPECT_EQ(reply.I("ReturnCode"), a.code);
            EXPECT_EQ(reply.S("MSG"), a.message);
            // The sales statistics answer bad input without "Records".
            EXPECT_EQ(reply.has("Records"), pure || a.code == 0);
            if (reply.has("Records")) {
                EXPECT_EQ(reply.S("Records"), "{}");
            }
        }
    }
    // Only the statistics by customer read a sort field: the reply's columns.
    for (const char* model : {"Tp0211", "Tp0214"}) {
        SCOPED_TRACE(model);
        EXPECT_EQ(call(model, "GetList", quarter(R"(,"sortfield":"a3")")).S("MSG"), "传入数据格式错误");
        EXPECT_EQ(call(model, "GetList", quarter(R"(,"sortfield":"bh desc; --")")).I("ReturnCode"), 2);
        EXPECT_EQ(call(model, "GetList", quarter(R"(,"sortfield":"khmc")")).I("ReturnCode"), 0);
    }
}

}  // namespace
