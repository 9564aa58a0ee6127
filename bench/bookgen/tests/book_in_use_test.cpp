// A small generated book of a trading business, checked for the state a
// book in use is in and for a business that hangs together: its monthly
// costs are what a full recomputation gives and no cost request is left
// stored; no stored totals wait for a rebuild; the periodic rules have run
// up to its last day; the openings balance the chart; the stock follows the
// sales; receipts, supplier payments and tax payments settle most of what
// the documents leave owed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/book/clock.h"
#include "base/book/month_totals.h"
#include "base/book/rule_engine.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "bench/bookgen/tests/book_fixture.h"
#include "common/dataset.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class BookInUse : public GeneratedBookTest<BookInUse> {
public:
    static constexpr const char* kTag = "in-use";
    static void Size(BookSpec& spec) {
        spec.years = 2;
        spec.endDate = "2024-06-30";
        spec.products = 80;
        spec.suppliers = 16;
        spec.customers = 40;
        spec.employees = 8;
        spec.openingMonths = 2;
        spec.purchaseLines = 1500;
        spec.returnLines = 60;
        spec.paidLaterShare = 0.95;
        spec.rebates = 40;
        spec.transferLines = 150;
        spec.stockAdjustmentLines = 120;
        spec.inputInvoiceLines = 200;
        spec.taxPayments = 60;
        spec.salesLines = 4000;
        spec.salesReturnLines = 80;
        spec.receipts = 500;
        spec.receivableAdjustments = 40;
        spec.expenseVouchers = 100;
        spec.salaryMonths = 3;
        spec.accrualRules = 4;
        spec.seed = 41;
    }

    static double Number(const std::string& sql, const SqlParams& params = {}) {
        DataSet q;
        EXPECT_GE(ORVO_BaseDB->ExeSQL(q, sql, params), 0) << sql;
        q.first();
        return q.isEmpty() ? 0 : q.field(0).asFloat();
    }

    static std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        DataSet q;
        EXPECT_GE(ORVO_BaseDB->ExeSQL(q, sql), 0) << sql;
        for (q.first(); !q.eof(); q.next()) {
            std::string row;
            for (int f = 0; f < q.fieldCount(); ++f) row += q.field(f).asString() + "|";
            rows.push_back(row);
        }
        return rows;
    }
};

// What each product's stock (all warehouses) is after each day it moves.
constexpr char kRunningStock[] =
    "SELECT spdm, djdate, sum(sl) OVER (PARTITION BY spdm ORDER BY djdate ROWS UNBOUNDED PRECEDING) AS held "
    "FROM (SELECT spdm, djdate, total(sl) AS sl FROM IODepotDetails WHERE ykyr = 0 AND djtypebh <> '601' "
    "GROUP BY spdm, djdate)";

// Each product's sales (201, 202 less returns) in the book's last year, a month's worth.
constexpr char kMonthlySales[] =
    "SELECT l.spdm, total(CASE WHEN h.djtypebh = '203' THEN -l.a1 ELSE l.a1 END) / 12.0 AS monthly "
    "FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh WHERE h.djdate > '2023-06-30' GROUP BY l.spdm";

TEST_F(BookInUse, ItsCostsAreThoseOfAFullRecomputation) {
    EXPECT_FALSE(StoredCostRequestDate(*ORVO_BaseDB).has_value()) << "a cost request is left stored";
    // Every product sold has a unit cost for the month of its sale.
    EXPECT_EQ(Count("SELECT count(*) FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh WHERE NOT EXISTS (SELECT 1 "
                    "FROM t01a29 c WHERE c.spdm = l.spdm AND c.months = substr(h.djdate, 1, 4) || "
                    "substr(h.djdate, 6, 2) AND c.cb > 0)"),
              0);
    const auto stored = Rows("SELECT * FROM t01a29 ORDER BY spdm, months");
    ASSERT_GT(stored.size(), 100u);
    const CostRunResult again = RecalcMonthlyCost(*ORVO_BaseDB, "");
    ASSERT_TRUE(again.done()) << again.failure;
    EXPECT_EQ(again.rowsWritten, 0u);
    EXPECT_EQ(Rows("SELECT * FROM t01a29 ORDER BY spdm, months"), stored);
}

TEST_F(BookInUse, NoStoredTotalsWaitForARebuild) {
    for (const char* table : {"month_totals_stale", "month_costs_stale", "analysis_totals_stale"})
        EXPECT_EQ(Count(std::string("SELECT count(*) FROM ") + table), 0) << table;
    for (const char* table : {"pl_month_totals", "bs_month_totals", "sales_month_totals", "profit_month_totals",
                              "receivable_month_totals", "tax_month_totals", "expense_rows"})
        EXPECT_GT(Count(std::string("SELECT count(*) FROM ") + table), 0) << table;
}

TEST_F(BookInUse, ThePeriodicRulesRanUpToTheLastDay) {
    const std::string generated = "SELECT (SELECT count(*) FROM t05a12) + (SELECT count(*) FROM t05a21)";
    // The monthly rules' months of 2024, June, still running, from its
    // documents so far, as the saves of June's sales left it marked.
    EXPECT_GT(Count("SELECT count(*) FROM t05a12 WHERE djdate BETWEEN '2024-01-31' AND '2024-05-31'"), 0);
    EXPECT_GT(Count("SELECT count(*) FROM t05a12 WHERE djdate = '2024-06-30'"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM t05a12 WHERE djdate > '2024-06-30'"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM t05a18 WHERE flag <> 0"), 0) << "marks were left";
    const std::int64_t before = Count(generated);
    SetToday("2024-06-30");
    const bool ran = ExeAllYTGZ("1") && ExeAllYTGZ("2");
    SetToday("");
    ASSERT_TRUE(ran);
    EXPECT_EQ(Count(generated), before) << "periods were left due";
}

TEST_F(BookInUse, OpeningsBalanceTheChart) {
    const struct {
        const char* bh;
        const char* entries;
    } cases[] = {
        {"1003", "SELECT total(a3 * a4) FROM t01a20"},
        {"1004", "SELECT total(a4 * a5) FROM t01a18"},
        {"2001", "SELECT total(a4 * a5) FROM t01a19"},
    };
    for (const auto& c : cases) {
        EXPECT_GT(Number(c.entries), 0) << c.bh;
        EXPECT_NEAR(Number("SELECT a16 FROM t01a08 WHERE bh = ?", {std::string(c.bh)}), Number(c.entries), 0.005)
            << c.bh;
    }
    EXPECT_GT(Number("SELECT a16 FROM t01a08 WHERE bh = '1001'"), 0);
    EXPECT_NEAR(Number("SELECT a16 FROM t01a08 WHERE bh = '1'"),
                Number("SELECT total(a16) FROM t01a08 WHERE bh IN ('2', '5')"), 0.005);
    // Receipts and payments settle the opening debts too.
    EXPECT_GT(Count("SELECT count(*) FROM t03a05 WHERE djtypebh = '002'"), 0);
    EXPECT_GT(Count("SELECT count(*) FROM t02a03 WHERE djbh IN (SELECT djbh FROM t01a19)"), 0);
}

TEST_F(BookInUse, TheStockFollowsTheSales) {
    // What is bought and what is sold balance for the book and per product.
    const double bought = Number("SELECT total(l.a1) FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh "
                                 "WHERE h.djtypebh = '101'");
    const double sold = Number("SELECT total(CASE WHEN h.djtypebh = '203' THEN -l.a1 ELSE l.a1 END) FROM t03a01 h "
                               "JOIN t03a02 l ON l.djbh = h.djbh");
    EXPECT_GT(bought, 0.85 * sold);
    EXPECT_LT(bought, 1.2 * sold);
    // A product's stock never falls below two months of its sales, nor
    // ends above three months of them (and a few items).
    const std::string monthly = kMonthlySales, running = kRunningStock;
    EXPECT_EQ(Count("SELECT count(*) FROM (SELECT spdm, min(held) AS low FROM (" + running +
                    ") GROUP BY spdm) s JOIN (" + monthly + ") m USING (spdm) WHERE s.low < -2 * m.monthly"),
              0);
    EXPECT_EQ(Count("SELECT count(*) FROM (SELECT spdm, total(sl) AS held FROM IODepotDetails WHERE ykyr = 0 "
                    "AND djtypebh <> '601' GROUP BY spdm) s JOIN (" + monthly + ") m USING (spdm) "
                    "WHERE s.held > 3 * m.monthly + 10"),
              0);
    // Most products are in stock on most days they are sold.
    EXPECT_LT(Count("SELECT count(*) FROM (" + running + ") WHERE held < 0") * 20,
              Count("SELECT count(*) FROM (" + running + ")"));
}

TEST_F(BookInUse, ReceiptsAndPaymentsSettleMostOfWhatIsOwed) {
    // Receivables left at the end: about the customers' terms of sales.
    const double sales = Number("SELECT total(CASE WHEN h.djtypebh = '203' THEN -l.a1 * l.a2 ELSE l.a1 * l.a2 END) "
                                "FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh");
    const double lastMonths = Number("SELECT total(l.a1 * l.a2) FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh "
                                     "WHERE h.djtypebh IN ('201', '202') AND h.djdate > '2024-04-30'");
    const double received = Number("SELECT total(ifnull(a3, 0) + ifnull(a2, 0)) FROM t03a05");
    EXPECT_GT(received, 0.9 * sales);
    const double receivable = Number(std::string("SELECT total(") + kReceivableBalanceChange +
                                     ") FROM ShouldCollection");
    EXPECT_GT(receivable, 0);
    EXPECT_LT(receivable, 1.5 * lastMonths);

    // Payables: most purchases paid, at entry or later.
    const double purchases = Number("SELECT total(a4) FROM t02a01 WHERE djtypebh = '101'");
    const double paid = Number("SELECT (SELECT total(ifnull(a5, 0) + ifnull(a11, 0)) FROM t02a01 WHERE "
                               "djtypebh = '101') + (SELECT total(ifnull(a2, 0) + ifnull(a1, 0)) FROM t02a03)");
    EXPECT_GT(paid, 0.85 * purchases);

    // Taxes: what the documents owe less what was paid, no more than two
    // months of the busiest month's taxes either way.
    const double owed = Number("SELECT total(je) FROM pl_rows WHERE bh = '3004'");
    const double busiest = Number("SELECT max(je) FROM (SELECT total(je) AS je FROM pl_rows WHERE bh = '3004' "
                                  "GROUP BY substr(djdate, 1, 7))");
    const double taxPaid = Number("SELECT total(a1) FROM t04a15");
    EXPECT_GT(owed, 0);
    EXPECT_LT(std::abs(owed - taxPaid), 2 * busiest);
}

}  // namespace
