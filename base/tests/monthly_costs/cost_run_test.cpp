// One recomputation of the monthly costs on a book, on a connection of its
// own as the cost thread has it: a run from the opening, a run from a
// changed month that must agree with it, and runs that fail and must leave
// the stored costs as they were.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/book/costs.h"
#include "base/program/cost_recalc.h"
#include "base/tests/monthly_costs/cost_book.h"
#include "data/datamodule.h"

using namespace orvo;
using costtest::Stored;

namespace {

class CostRunTest : public costtest::CostBook {
protected:
    void SetUp() override {
        CostBook::SetUp();
        own_ = std::make_unique<TORVO_BaseDataModule>(book().dir() / "data" / "erpdb.mdb");
        ASSERT_TRUE(own_->Connected());
    }
    void TearDown() override {
        own_.reset();
        CostBook::TearDown();
    }

    CostRunResult run(const std::string& fromDate) { return RecalcMonthlyCost(*own_, fromDate); }

    // Stock bought before the book's start (2024-01-01): an opening, a
    // purchase in 2022, a sale in 2023, and a purchase in the book's year.
    void earlierYears() {
        opening("SP-1", 10, 5);
        purchase("101", "2022-05-10", {{"SP-1", 10, 7}});
        sale("201", "2023-08-01", {{"SP-1", 15, 9}});
        purchase("101", "2024-02-03", {{"SP-1", 5, 8}});
    }

    std::unique_ptr<TORVO_BaseDataModule> own_;
};

TEST_F(CostRunTest, AFullRunCountsEveryYearFromTheOpening) {
    earlierYears();
    const CostRunResult r = run("");
    ASSERT_TRUE(r.done()) << r.failure;
    EXPECT_TRUE(r.fullRun);
    EXPECT_EQ(r.firstMonth, "190001");
    EXPECT_EQ(r.lastMonth, "202406") << "the period ends later than three months after the last movement";

    struct Row {
        const char* month;
        double cb, jysl;
    };
    for (const Row& e : {Row{"190001", 5, 10}, Row{"202205", 6, 20}, Row{"202307", 6, 20}, Row{"202308", 6, 5},
                         Row{"202401", 6, 5}, Row{"202402", 7, 10}, Row{"202406", 7, 10}}) {
        EXPECT_EQ(stored("SP-1", e.month), (Stored{e.cb, e.jysl})) << e.month;
    }
    // One row per product and month: the opening and May 2022 to June 2024.
    EXPECT_EQ(count("t01a29"), 3 * (1 + 26));
    EXPECT_EQ(count("t01a29", "spdm = 'SP-3' AND cb = 0 AND jysl = 0"), 27) << "a product without movements";
    EXPECT_EQ(count("t01a29", "months = '202204'"), 0);
    EXPECT_EQ(periodEnd(), "2024-06-30") << "never moved back";

    ASSERT_TRUE(LoadCostDictionary(*own_));
    EXPECT_EQ(GetMonthCBJJ("SP-1", "202403"), "7");
    EXPECT_EQ(GetMonthCBJJ("SP-1", "202206"), "6");
    EXPECT_EQ(GetMonthCBJJ("SP-1", "201001"), "5") << "before every month: the opening";
    EXPECT_EQ(GetMonthCBJJ("SP-1", "203001"), "7") << "after every month: the latest";
}

TEST_F(CostRunTest, AChangedOpeningIsCostedFromTheOpeningAndStaleMonthsGo) {
    earlierYears();
    ASSERT_TRUE(run("").done());
    // The opening's price changes and the 2022 purchase is deleted: the
    // stored closings all predate the change, so only a full run is right.
    ASSERT_TRUE(exec("UPDATE t01a20 SET a4 = 9"));
    ASSERT_TRUE(exec("DELETE FROM t02a02 WHERE djbh IN (SELECT djbh FROM t02a01 WHERE djdate = '2022-05-10')"));
    ASSERT_TRUE(exec("DELETE FROM t02a01 WHERE djdate = '2022-05-10'"));
    const CostRunResult r = run("");
    ASSERT_TRUE(r.done()) << r.failure;
    EXPECT_EQ(stored("SP-1", "190001"), (Stored{9, 10}));
    EXPECT_EQ(stored("SP-1", "202308"), (Stored{9, -5}));
    EXPECT_EQ(stored("SP-1", "202402"), (Stored{8, 0})) << "the purchase price alone while the stock is negative";
    EXPECT_EQ(count("t01a29", "months > '190001' AND months < '202308'"), 0)
        << "months before the first movement are no longer stored";
}

TEST_F(CostRunTest, ARunFromABackDatedDocumentGivesWhatAFullRunGives) {
    earlierYears();
    sale("202", "2024-03-02", {{"SP-1", 3, 9}});
    ASSERT_TRUE(run("").done());
    const costtest::StoredCosts before = storedCosts();

    // Entered today, dated in March 2023: a purchase of SP-2, a sale, a
    // sales return, a loss, an overflow and a transfer.
    purchase("101", "2023-03-01", {{"SP-2", 4, 2.5}});
    sale("201", "2023-05-01", {{"SP-1", 2, 9}, {"SP-2", 1, 4}});
    sale("203", "2023-06-01", {{"SP-2", 1, 4}});
    adjustment("701", "2023-07-01", {{"SP-2", 1, 2.5}});
    adjustment("702", "2023-09-01", {{"SP-1", 1, 6}});
    transfer("601", "2023-09-02", {{"SP-1", 2}});
    const CostRunResult changed = run("2023-03-01");
    ASSERT_TRUE(changed.done()) << changed.failure;
    EXPECT_FALSE(changed.fullRun);
    EXPECT_EQ(changed.firstMonth, "202303");
    const costtest::StoredCosts afterChanged = storedCosts();

    for (const auto& [key, was] : before) {
        if (key.second < "202303") {
            EXPECT_EQ(afterChanged.at(key), was) << key.first << " " << key.second;
        }
    }
    EXPECT_EQ(stored("SP-2", "202303"), (Stored{2.5, 4}));
    EXPECT_EQ(stored("SP-2", "202307"), (Stored{2.5, 3}));
    EXPECT_EQ(stored("SP-1", "202308"), (Stored{6, 3}));

    ASSERT_TRUE(run("").done());
    EXPECT_EQ(storedCosts(), afterChanged) << "a full run on the same book stores the same costs";
}

// A back-dated change costed from its month for the products whose
// movements it changed, and those alone, stores and publishes what a full
// run gives: a product's costs follow from its own movements. A change of
// a head reaches its lines' products, a line moved or renamed the products
// and months it leaves and joins; the products' movements are read by
// product two years back, with the month's in the last month. A last month
// moved on, or a product not yet costed, asks for every product.
TEST_F(CostRunTest, ARunOfTheMarkedProductsGivesWhatAFullRunGives) {
    earlierYears();
    purchase("101", "2023-02-10", {{"SP-2", 10, 3}, {"SP-3", 6, 4}});
    const std::string saleMay = sale("201", "2023-05-15", {{"SP-2", 4, 8}, {"SP-3", 2, 9}});
    const std::string purchaseAugust = purchase("101", "2023-08-20", {{"SP-2", 5, 5}});
    const std::string lossSeptember = adjustment("701", "2023-09-01", {{"SP-3", 1, 4}});
    const std::string saleOctober = sale("201", "2023-10-03", {{"SP-2", 1, 8}});
    ASSERT_TRUE(run("").done());
    ASSERT_EQ(count("cost_run_marks"), 0) << "a full run takes every mark";

    struct Case {
        const char* what;
        std::function<void()> change;
        std::string from;
        bool markedOnly;
        std::size_t products;
    };
    const Case cases[] = {
        {"a sale of one product two years back", [&] { sale("201", "2023-04-10", {{"SP-1", 2, 9}}); },
         "2023-04-10", true, 1},
        {"a sale of the last month's", [&] { sale("201", "2024-03-12", {{"SP-1", 1, 9}}); }, "2024-03-12", true,
         1},
        {"a purchase of two products", [&] { purchase("101", "2023-06-05", {{"SP-1", 3, 8}, {"SP-2", 2, 3}}); },
         "2023-06-05", true, 2},
        {"a sales line moved to a document of a later month",
         [&] {
             EXPECT_TRUE(exec("UPDATE t03a02 SET djbh = ? WHERE djbh = ? AND spdm = 'SP-3'", {saleOctober, saleMay}));
         },
         "2023-05-15", true, 1},
        {"a purchase line given another product",
         [&] { EXPECT_TRUE(exec("UPDATE t02a02 SET spdm = 'SP-1' WHERE djbh = ?", {purchaseAugust})); },
         "2023-08-20", true, 2},
        {"a purchase moved to an earlier month",
         [&] { EXPECT_TRUE(exec("UPDATE t02a01 SET djdate = '2023-03-01' WHERE djbh = ?", {purchaseAugust})); },
         "2023-03-01", true, 1},
        {"a loss's quantity changed",
         [&] { EXPECT_TRUE(exec("UPDATE t03a13 SET a1 = 3 WHERE djbh = ?", {lossSeptember})); }, "2023-09-01",
         true, 1},
        {"a sale deleted, its head before its lines",
         [&] {
             EXPECT_TRUE(exec("DELETE FROM t03a01 WHERE djbh = ?", {saleOctober}));
             EXPECT_TRUE(exec("DELETE FROM t03a02 WHERE djbh = ?", {saleOctober}));
         },
         "2023-10-03", true, 2},
        {"a purchase that moves the last month on: every product",
         [&] { purchase("101", "2024-05-20", {{"SP-2", 1, 3}}); }, "2024-05-20", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadCostDictionary(*own_));
        c.change();
        const CostRunResult changed = run(c.from);
        ASSERT_TRUE(changed.done()) << changed.failure;
        EXPECT_FALSE(changed.fullRun);
        EXPECT_EQ(changed.markedOnly, c.markedOnly);
        EXPECT_EQ(changed.products, c.products);
        EXPECT_EQ(count("cost_run_marks"), 0) << "the run takes the marks it costed";
        const costtest::StoredCosts afterChanged = storedCosts();
        PublishChangedCosts(changed.changedCosts);
        CostDictionary published;
        for (const auto& [spdm, months] : *GetSpCbDic()) published[spdm] = *months;

        ASSERT_TRUE(run("").done());
        EXPECT_EQ(storedCosts(), afterChanged) << "a full run on the same book stores the same costs";
        ASSERT_TRUE(LoadCostDictionary(*own_));
        CostDictionary reloaded;
        for (const auto& [spdm, months] : *GetSpCbDic()) reloaded[spdm] = *months;
        EXPECT_EQ(published, reloaded);
    }

    // A product not yet costed asks for every product, the new one among
    // them.
    ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-4"}, {"a3", enc("维生素")}, {"a14", "1"}, {"zt", 1}}));
    purchase("101", "2023-07-01", {{"SP-1", 1, 5}});
    const CostRunResult changed = run("2023-07-01");
    ASSERT_TRUE(changed.done()) << changed.failure;
    EXPECT_FALSE(changed.markedOnly);
    EXPECT_EQ(changed.products, 4u);
    EXPECT_EQ(stored("SP-4", "202307"), (Stored{0, 0}));
}

// A run writes only the cells whose figures changed, judged against what
// is stored: a cell another hand left without a number (an emptied cost, a
// text) is no figure the run agrees with, and is written again.
TEST_F(CostRunTest, ARunWritesTheCellsThatDifferFromTheStoredFigures) {
    earlierYears();
    ASSERT_TRUE(run("").done());
    const costtest::StoredCosts costed = storedCosts();
    ASSERT_TRUE(exec("UPDATE t01a29 SET cb = NULL WHERE spdm = 'SP-3' AND months = '202403'"));
    ASSERT_TRUE(exec("UPDATE t01a29 SET jysl = '' WHERE spdm = 'SP-3' AND months = '202404'"));
    ASSERT_TRUE(exec("UPDATE t01a29 SET cb = 6.5 WHERE spdm = 'SP-1' AND months = '202405'"));
    const CostRunResult r = run("2024-03-01");
    ASSERT_TRUE(r.done()) << r.failure;
    EXPECT_EQ(r.rowsWritten, 3u) << "the three cells changed by hand, and no other";
    EXPECT_EQ(storedCosts(), costed);
}

TEST_F(CostRunTest, AFullRunCoversTheMonthsFromTheStartOfTheYear) {
    struct Case {
        const char* what;
        std::string today, periodStart;
        bool purchase;
        std::string first, last;  // the first and last month written after the opening
    };
    // The period ends in June 2024; a purchase, if any, in March 2024.
    const Case cases[] = {
        {"a book started this year: from its start", "2024-04-15", "2024-01-01", true, "202401", "202406"},
        {"a book of earlier years: from the first movement before this year", "2025-03-10", "2024-01-01", true,
         "202403", "202406"},
        {"no movement: from the start to three months after the month before it", "2024-04-15", "2024-09-01", false,
         "202409", "202411"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(exec("DELETE FROM t01a29"));
        ASSERT_TRUE(exec("DELETE FROM t02a02"));
        ASSERT_TRUE(exec("DELETE FROM t02a01"));
        ASSERT_TRUE(exec("UPDATE t01a30 SET a1 = ?, a2 = '2024-06-30'", {c.periodStart}));
        SetToday(c.today);
        if (c.purchase) purchase("101", "2024-03-05", {{"SP-1", 10, 7}});
        const CostRunResult r = run("");
        ASSERT_TRUE(r.done()) << r.failure;
        EXPECT_EQ(r.lastMonth, c.last);
        EXPECT_EQ(value("SELECT min(months) FROM t01a29 WHERE months > '190001'"), c.first);
        EXPECT_EQ(value("SELECT max(months) FROM t01a29"), c.last);
    }
}

TEST_F(CostRunTest, TheLastMonthFollowsTheBooksLastStockMovementTransfersIncluded) {
    earlierYears();
    transfer("601", "2024-08-20", {{"SP-1", 2}});
    const CostRunResult full = run("");
    ASSERT_TRUE(full.done()) << full.failure;
    EXPECT_EQ(full.lastMonth, "202411") << "three months after the transfer, later than the period's end";
    const CostRunResult changed = run("2024-02-03");
    ASSERT_TRUE(changed.done()) << changed.failure;
    EXPECT_EQ(changed.lastMonth, "202411") << "the book's last movement, not the last one read";
}

TEST_F(CostRunTest, ARunAfterTheLastDocumentWentGivesWhatAFullRunGives) {
    earlierYears();
    const std::string late = purchase("101", "2024-09-10", {{"SP-2", 4, 3}});
    ASSERT_TRUE(run("").done());
    ASSERT_EQ(periodEnd(), "2024-12-31");
    // The September purchase is deleted months later; its date asks for a
    // run, and a full run on the same book must store the same.
    ASSERT_TRUE(exec("DELETE FROM t02a02 WHERE djbh = ?", {late}));
    ASSERT_TRUE(exec("DELETE FROM t02a01 WHERE djbh = ?", {late}));
    SetToday("2025-03-01");
    ASSERT_TRUE(exec("CREATE TABLE saved_costs AS SELECT * FROM t01a29"));
    const CostRunResult changed = run("2024-09-10");
    ASSERT_TRUE(changed.done()) << changed.failure;
    EXPECT_FALSE(changed.fullRun);
    const costtest::StoredCosts afterChanged = storedCosts();
    const std::string endAfterChanged = periodEnd();

    ASSERT_TRUE(exec("DELETE FROM t01a29"));
    ASSERT_TRUE(exec("INSERT INTO t01a29 SELECT * FROM saved_costs"));
    ASSERT_TRUE(exec("UPDATE t01a30 SET a2 = '2024-12-31'"));
    ASSERT_TRUE(run("").done());
    EXPECT_EQ(storedCosts(), afterChanged);
    EXPECT_EQ(periodEnd(), endAfterChanged);
    EXPECT_EQ(endAfterChanged, "2024-12-31") << "nothing moves past the period's end";
}

TEST_F(CostRunTest, ARunFromADateWithNothingStoredBeforeItRunsFromTheOpening) {
    earlierYears();
    for (const char* date : {"2024-02-03", "not a date", "1900-01-01"}) {
        SCOPED_TRACE(date);
        ASSERT_TRUE(exec("DELETE FROM t01a29"));
        const CostRunResult r = run(date);
        ASSERT_TRUE(r.done()) << r.failure;
        EXPECT_TRUE(r.fullRun);
        EXPECT_EQ(stored("SP-1", "202402"), (Stored{7, 10}));
    }
}

TEST_F(CostRunTest, AFailingReadWritesNothing) {
    earlierYears();
    ASSERT_TRUE(run("").done());
    const costtest::StoredCosts before = storedCosts();
    const std::string end = periodEnd();

    purchase("101", "2024-06-01", {{"SP-1", 10, 100}});
    ASSERT_TRUE(exec("DROP VIEW CalculateCbJj"));
    const CostRunResult r = run("2024-06-01");
    EXPECT_FALSE(r.done());
    EXPECT_EQ(r.stage, CostRunResult::Stage::Read);
    EXPECT_NE(r.failure.find("CalculateCbJj"), std::string::npos) << r.failure;
    EXPECT_EQ(storedCosts(), before) << "not a month computed as if it had no movements";
    EXPECT_EQ(periodEnd(), end);
}

TEST_F(CostRunTest, AFailingWriteRollsTheWholeRunBack) {
    earlierYears();
    ASSERT_TRUE(run("").done());
    const costtest::StoredCosts before = storedCosts();
    const std::string end = periodEnd();

    purchase("101", "2024-02-20", {{"SP-1", 10, 100}});
    purchase("101", "2024-08-01", {{"SP-2", 1, 1}});
    ASSERT_TRUE(exec("CREATE TRIGGER refuse BEFORE UPDATE ON t01a29 WHEN NEW.months = '202404' "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const CostRunResult r = run("2024-02-20");
    EXPECT_FALSE(r.done());
    EXPECT_EQ(r.stage, CostRunResult::Stage::Write);
    EXPECT_NE(r.failure.find("disk full"), std::string::npos) << r.failure;
    EXPECT_EQ(storedCosts(), before) << "the months written before the failure are rolled back too";
    EXPECT_EQ(periodEnd(), end);
    EXPECT_FALSE(own_->InTransaction());

    ASSERT_TRUE(exec("DROP TRIGGER refuse"));
    const CostRunResult again = run("2024-02-20");
    ASSERT_TRUE(again.done()) << again.failure;
    EXPECT_EQ(stored("SP-1", "202402"), (Stored{(70.0 + 1000) / 20, 20}));
    EXPECT_EQ(periodEnd(), "2024-11-30");
}

}  // namespace
