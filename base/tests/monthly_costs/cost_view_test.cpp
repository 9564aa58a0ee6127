// The view CalculateCbJj: one row per document line that changes a
// product's stock, flagged in or out, with its signed quantity and, on
// purchase-like rows, the purchased quantity and price.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/monthly_costs/cost_book.h"
#include "testkit/plan_watch.h"

using namespace orvo;

namespace {

class CostViewTest : public costtest::CostBook {
protected:
    // The query plan of a statement, a line per step.
    std::string planOf(const std::string& sql) { return testkit::PlanOf(ORVO_BaseDB->Connection(), sql).text(); }
};

TEST_F(CostViewTest, ListsEveryCostMovementWithItsSign) {
    opening("SP-1", 10, 5);
    purchase("101", "2024-02-03", {{"SP-1", 4, 6}, {"SP-2", 2, 3}});
    purchase("102", "2024-02-04", {{"SP-1", 1, 6}});
    purchase("103", "2024-02-05", {{"SP-2", 2, 3}});
    purchase("104", "2024-02-05", {{"SP-2", 0, 0}});
    sale("201", "2024-02-06", {{"SP-1", 3, 9}});
    sale("202", "2024-02-07", {{"SP-2", 1, 9}});
    sale("203", "2024-02-08", {{"SP-1", 1, 9}});
    transfer("601", "2024-02-09", {{"SP-1", 2}});
    transfer("602", "2024-02-09", {{"SP-2", 1}});
    adjustment("701", "2024-02-10", {{"SP-1", 2, 5.5}});
    adjustment("702", "2024-02-11", {{"SP-2", 1, 3}});
    adjustment("703", "2024-02-12", {{"SP-1", 1, 5.5}});

    DataSet view = rows(
        "SELECT djdate || ' ' || djtypebh || ' ' || spdm || ' ' || flag || ' ' || printf('%g %g %g', sl, cgsl, dj) "
        "AS r FROM CalculateCbJj ORDER BY djdate, djtypebh, spdm");
    std::vector<std::string> got;
    for (view.first(); !view.eof(); view.next()) got.push_back(view.field("r").asString());
    EXPECT_EQ(got, (std::vector<std::string>{
                       "1900-01-01 001 SP-1 0 10 10 5",   // opening: bought at its price
                       "2024-02-03 101 SP-1 0 4 4 6",     // purchases
                       "2024-02-03 101 SP-2 0 2 2 3",
                       "2024-02-04 102 SP-1 0 -1 -1 6",   // a return goes back at its price
                       "2024-02-05 103 SP-2 0 2 2 3",     // a goods rebate at its valuation
                       "2024-02-06 201 SP-1 1 -3 0 0",    // sales out
                       "2024-02-07 202 SP-2 1 -1 0 0",
                       "2024-02-08 203 SP-1 0 1 0 0",     // a sales return in, no purchase
                       "2024-02-10 701 SP-1 1 -2 0 0",    // a loss out
                       "2024-02-11 702 SP-2 0 1 0 0",     // an overflow in, no purchase
                       "2024-02-12 703 SP-1 1 -1 0 0",    // a gift out
                   }))
        << "cash rebates and transfers leave each product's stock as it is";
}

TEST_F(CostViewTest, AMissingQuantityOrPriceCountsAsNothing) {
    const std::string djbh = purchase("101", "2024-03-01", {{"SP-1", 4, 6}});
    ASSERT_TRUE(exec("UPDATE t02a02 SET a1 = NULL, a2 = NULL WHERE djbh = ?", {djbh}));
    adjustment("701", "2024-03-02", {{"SP-2", 1, 1}});
    ASSERT_TRUE(exec("UPDATE t03a13 SET a1 = NULL"));
    EXPECT_EQ(value("SELECT group_concat(printf('%g/%g/%g', sl, cgsl, dj), ' ') FROM "
                    "(SELECT * FROM CalculateCbJj ORDER BY djdate)"),
              "0/0/0 0/0/0");
}

TEST_F(CostViewTest, ARunFromAMonthReadsTheHeadsByDate) {
    // The date condition reaches every arm's heads through their date index,
    // so a run from a recent month does not read the whole book.
    const std::string details = planOf("SELECT spdm, total(sl) FROM CalculateCbJj WHERE djdate >= ? GROUP BY spdm");
    for (const char* table : {"t02a01", "t03a01", "t03a12"}) {
        // An index that holds every column the arm reads serves it as well.
        const bool searched = details.find(std::string("SEARCH h USING INDEX ") + table) != std::string::npos ||
                              details.find(std::string("SEARCH h USING COVERING INDEX ") + table) != std::string::npos;
        EXPECT_TRUE(searched) << table << " read whole:\n" << details;
    }
    EXPECT_EQ(details.find("SCAN h"), std::string::npos) << details;
    EXPECT_EQ(details.find("SCAN l"), std::string::npos) << details;
}

TEST_F(CostViewTest, AMonthsUnitCostsAreLookedUpAlongTheMonth) {
    // The lines' look-ups by product and month read the index led by the
    // month, cost included: a month's look-ups then stay on a few pages of
    // it. A seek for a product's latest earlier cost keeps the index led by
    // the product.
    struct Case {
        const char* sql;
        const char* index;
    };
    const Case cases[] = {
        {"SELECT total(je) FROM Profit_PurchaseCost_Out WHERE djdate BETWEEN '2024-03-01' AND '2024-03-14'",
         "COVERING INDEX t01a29_month_closings (months=? AND spdm=?)"},
        {"SELECT total(dr - cr) FROM gl_bs WHERE bh = '1003' AND djdate BETWEEN '2024-03-01' AND '2024-03-14'",
         "COVERING INDEX t01a29_month_closings (months=? AND spdm=?)"},
        {"SELECT max(months) FROM t01a29 WHERE spdm = 'SP-1' AND months < '202403'",
         "INDEX t01a29_sp_month (spdm=? AND months<?)"},
    };
    for (const Case& c : cases) {
        const std::string details = planOf(c.sql);
        EXPECT_NE(details.find(c.index), std::string::npos) << c.sql << "\n" << details;
    }
}

}  // namespace
