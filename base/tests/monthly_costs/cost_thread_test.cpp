// The cost thread on a book whose documents are saved through the
// dispatch: it costs what the saves ask for, keeps what is asked while it
// runs, and survives failures, logging each kind of failure once.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/book/month_totals.h"
#include "base/book/costs.h"
#include "base/program/cost_thread.h"
#include "base/tests/monthly_costs/cost_book.h"
#include "common/json.h"
#include "data/book_turns.h"
#include "data/datamodule.h"
#include "testkit/plan_watch.h"
#include "testkit/stored_totals.h"

using namespace orvo;
using costtest::Stored;

namespace {

using namespace std::chrono_literals;

class CostThreadTest : public costtest::CostBook {
protected:
    void TearDown() override {
        thread_.reset();
        CostBook::TearDown();
    }

    void startThread(CostThread::Options options = {}) {
        options.poll = 5ms;
        if (options.longestPause > 200ms) options.longestPause = 40ms;
        thread_ = std::make_unique<CostThread>(std::move(options));
        thread_->start();
    }

    // Waits until the thread has committed `runs` runs, nothing is pending
    // any more and it is done catching up.
    ::testing::AssertionResult settled(std::uint64_t runs) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (thread_->completedRuns() >= runs && !DjChangeRequest.peek() && !thread_->busy()) {
                // The dictionary is published right after the completion.
                std::this_thread::sleep_for(20ms);
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(2ms);
        }
        return ::testing::AssertionFailure() << thread_->completedRuns() << " runs, request "
                                             << (DjChangeRequest.peek() ? "pending" : "none");
    }

    // The purchase receipt page's save.
    void savePurchase(const std::string& date, const std::string& lines) {
        const Json reply = call("Tp010101", "Add",
                                R"({"djtypebh":"101","djbh":")" + date + R"(","djdate":")" + date +
                                    R"(","gysdm":"GYS-1","zydm":"ZY-1","ckdm":"CK-1","a7":"false","Records":[)" +
                                    lines + "]}");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }

    // The loss page's save.
    void saveLoss(const std::string& date, const std::string& lines) {
        const Json reply = call("Tp030301", "Add",
                                R"({"djtypebh":"701","djdate":")" + date +
                                    R"(","ckdm":"CK-1","zydm":"ZY-1","a4":"盘点","Records":[)" + lines + "]}");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }

    // A terminal sale through the sales page.
    void saveSale(const std::string& date, const std::vector<costtest::Line>& lines) {
        std::string records;
        for (const auto& l : lines) {
            records += records.empty() ? "" : ",";
            records += R"({"flag":"1","spdm":")" + l.spdm + R"(","a1":")" + formatNumber15(l.quantity) +
                       R"(","a2":")" + formatNumber15(l.price) + R"(","a3":"false","xsydm":"ZY-1"})";
        }
        const Json reply = call("Tp020101", "Add",
                                R"({"djdate":")" + date +
                                    R"(","xslx":"201","khdm":"KH-A","zydm":"ZY-1","ckdm":"CK-1","Records":[)" +
                                    records + "]}");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }

    // The March documents: SP-1 bought 10 at 2 and 10 at 4, SP-2 5 at 10;
    // 6 of SP-1 sold in March, 4 lost in April.
    void marchDocuments() {
        savePurchase("2024-03-05", R"({"spdm":"SP-1","a1":"10","a2":"2"},{"spdm":"SP-1","a1":"10","a2":"4"},)"
                                   R"({"spdm":"SP-2","a1":"5","a2":"10"})");
        saveSale("2024-03-20", {{"SP-1", 6, 9}});
        saveLoss("2024-04-10", R"({"spdm":"SP-1","a1":"4","khdm":"KH-A","zydm":"ZY-1"})");
    }

    std::size_t logCount(const std::string& text) {
        const auto lines = book().logLines();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    std::unique_ptr<CostThread> thread_;
};

TEST_F(CostThreadTest, SavedDocumentsAreCostedAndTheLookUpsAnswerTheirCosts) {
    marchDocuments();
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-03-05") << "the earliest document's date";
    startThread();
    ASSERT_TRUE(settled(1));

    EXPECT_EQ(GetMonthCBJJ("SP-1", "202403"), "3");
    EXPECT_EQ(GetMonthCBJJ("SP-1", "202404"), "3") << "the loss moves the quantity, not the cost";
    EXPECT_EQ(GetMonthCBJJ("SP-2", "202403"), "10");
    EXPECT_EQ(GetMonthCBJJ("SP-2", "202402"), "0");
    EXPECT_EQ(GetMonthCBJJ("SP-3", "202403"), "0");
    EXPECT_EQ(stored("SP-1", "202403"), (Stored{3, 14}));
    EXPECT_EQ(stored("SP-1", "202407"), (Stored{3, 10}));
    EXPECT_EQ(periodEnd(), "2024-07-31");
    EXPECT_EQ(GetSystemPeriod().last, "2024-07-31") << "published after the run";
    EXPECT_EQ(GetSystemPeriod().first, "2024-01-01");

    // A loss saved now is valued at the cost the thread computed.
    saveLoss("2024-04-11", R"({"spdm":"SP-2","a1":"1","khdm":"KH-A","zydm":"ZY-1"})");
    EXPECT_EQ(value("SELECT a2 FROM t03a13 WHERE spdm = 'SP-2'"), "10");
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(stored("SP-2", "202404"), (Stored{10, 4}));
    EXPECT_EQ(logCount("月平均成本"), 0u);
}

// What the new costs move in the stored totals of the months no document
// marked (May to July, which hold stock) is rebuilt by the run, and the
// documents' months by the catching up after it; the profit analyses' month
// still running (April, the book's day) waits for its readers, which
// rebuild it whole.
TEST_F(CostThreadTest, WhatTheNewCostsMoveInTheTotalsIsRebuiltByTheRun) {
    ASSERT_TRUE(RefreshMonthTotals(*ORVO_BaseDB));
    for (AnalysisTotals family : {AnalysisTotals::Sales, AnalysisTotals::Profit})
        ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, family));
    marchDocuments();
    startThread();
    ASSERT_TRUE(settled(1));
    auto costMarks = [&] {
        return value("SELECT ifnull(group_concat(months), '') FROM (SELECT months FROM month_costs_stale "
                     "UNION SELECT months FROM cost_stale_products ORDER BY 1)");
    };
    EXPECT_EQ(costMarks(), "") << "a month left to be rebuilt whole needs no cost mark";
    EXPECT_EQ(value("SELECT ifnull(group_concat(family || ':' || months, ' '), '') FROM (SELECT family, months "
                    "FROM analysis_totals_stale WHERE family IN ('sales', 'profit') ORDER BY 1, 2)"),
              "profit:2024-04");
    ASSERT_TRUE(RefreshMonthTotals(*ORVO_BaseDB));
    for (AnalysisTotals family : {AnalysisTotals::Sales, AnalysisTotals::Profit})
        ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, family));
    EXPECT_EQ(costMarks(), "");
    EXPECT_EQ(logCount("汇总"), 0u);
}

// A report of the window that wants the book as the run ends cuts the
// catching up short before the cost moves: the thread stays busy while the
// book is wanted and then does all of it, the moves included, so that the
// stored totals end as an uncut catching up leaves them.
TEST_F(CostThreadTest, CatchingUpCutShortByTheWindowIsTakenUpWholeOnceTheBookIsFree) {
    ASSERT_TRUE(RefreshMonthTotals(*ORVO_BaseDB));
    for (AnalysisTotals family : {AnalysisTotals::Sales, AnalysisTotals::Profit})
        ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, family));
    marchDocuments();
    std::promise<void> runEnded, bookWanted;
    std::shared_future<void> wanted = bookWanted.get_future().share();
    CostThread::Options options;
    options.runEnded = [&](const CostRunResult&) {
        runEnded.set_value();
        wanted.wait();
    };
    startThread(options);
    runEnded.get_future().wait();
    {
        const ReaderTurn report(*ORVO_BaseDB);
        bookWanted.set_value();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (thread_->completedRuns() < 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        ASSERT_EQ(thread_->completedRuns(), 1u);
        std::this_thread::sleep_for(30ms);
        EXPECT_TRUE(thread_->busy()) << "the catching up left is still to do";
    }
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(value("SELECT ifnull(group_concat(months), '') FROM (SELECT months FROM month_costs_stale "
                    "UNION SELECT months FROM cost_stale_products ORDER BY 1)"),
              "");
    EXPECT_EQ(value("SELECT ifnull(group_concat(family || ':' || months, ' '), '') FROM (SELECT family, months "
                    "FROM analysis_totals_stale WHERE family IN ('sales', 'profit') ORDER BY 1, 2)"),
              "profit:2024-04");
    EXPECT_EQ(logCount("汇总"), 0u);
}

// The log the window's saves and the thread's work grew while the thread
// worked is copied back in the thread's first quiet pass after the work, so
// that the window's next commit starts the log over instead of growing it.
TEST_F(CostThreadTest, TheLogGrownDuringTheWorkIsCopiedBackOnceTheThreadIsQuiet) {
    marchDocuments();
    const std::filesystem::path log = value("SELECT file FROM pragma_database_list WHERE name = 'main'") + "-wal";
    const auto page = static_cast<std::uintmax_t>(std::stoll(value("PRAGMA page_size")));
    ASSERT_TRUE(exec("CREATE TABLE filler (b)"));
    std::promise<void> runStarted, filled;
    std::shared_future<void> logFilled = filled.get_future().share();
    std::atomic<int> runs{0};
    CostThread::Options options;
    options.runStarting = [&](const std::string&) {
        if (runs++ != 0) return;
        runStarted.set_value();
        logFilled.wait();
    };
    startThread(options);
    runStarted.get_future().wait();
    // A save of the window while the thread works: more pages than a
    // checkpoint waits for, left to the thread.
    const bool written = exec("INSERT INTO filler VALUES (randomblob(?))",
                              {std::to_string(kCheckpointFrames * 12 / 10 * page)});
    filled.set_value();
    ASSERT_TRUE(written);
    ASSERT_TRUE(settled(1));
    EXPECT_GE(std::filesystem::file_size(log) / page, static_cast<std::uintmax_t>(kCheckpointFrames));
    // Quiet passes come every poll (5 ms here).
    std::this_thread::sleep_for(200ms);
    const std::uintmax_t copiedBack = std::filesystem::file_size(log);
    ASSERT_TRUE(exec("INSERT INTO filler VALUES (randomblob(?))", {std::to_string(page)}));
    EXPECT_EQ(std::filesystem::file_size(log), copiedBack) << "the log was not copied back after the work";
}

TEST_F(CostThreadTest, ADocumentSavedDuringARunIsCostedByTheNextRun) {
    marchDocuments();
    std::promise<void> runStarted, documentSaved;
    std::shared_future<void> saved = documentSaved.get_future().share();
    std::atomic<int> runs{0};
    CostThread::Options options;
    options.runStarting = [&](const std::string&) {
        if (runs++ != 0) return;
        runStarted.set_value();
        saved.wait();
    };
    startThread(options);
    runStarted.get_future().wait();
    // A caller waiting for the thread sees it busy until the run and what
    // follows it are done.
    EXPECT_TRUE(thread_->busy());
    // While the thread runs from March: a purchase dated in February.
    savePurchase("2024-02-10", R"({"spdm":"SP-1","a1":"10","a2":"1"})");
    documentSaved.set_value();
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(runs.load(), 2);
    EXPECT_FALSE(thread_->busy());

    EXPECT_EQ(stored("SP-1", "202402"), (Stored{1, 10}));
    EXPECT_EQ(GetMonthCBJJ("SP-1", "202403"), "2.33333333333333") << "the February stock averages into March: 70 / 30";
    EXPECT_EQ(stored("SP-1", "202404").jysl, 20);
}

// A run from a back-dated document publishes only the rows it changed, and
// the dictionary then is what a reload of the whole table reads: the
// changed months of a product, a product costed for the first time, the
// months a later last movement adds, and the rows left as they were.
TEST_F(CostThreadTest, ABackDatedRunPublishesWhatAReloadReads) {
    marchDocuments();
    std::mutex m;
    std::vector<bool> fullRuns;
    CostThread::Options options;
    options.runEnded = [&](const CostRunResult& r) {
        std::lock_guard lock(m);
        fullRuns.push_back(r.fullRun);
    };
    startThread(options);
    ASSERT_TRUE(settled(1));
    const auto before = GetSpCbDic();

    saveLoss("2024-09-03", R"({"spdm":"SP-2","a1":"1","khdm":"KH-A","zydm":"ZY-1"})");
    savePurchase("2024-02-10", R"({"spdm":"SP-1","a1":"10","a2":"1"},{"spdm":"SP-3","a1":"4","a2":"2.5"})");
    ASSERT_TRUE(settled(2));
    {
        // The two saves may reach the thread as one run or two.
        std::lock_guard lock(m);
        ASSERT_GE(fullRuns.size(), 2u);
        EXPECT_TRUE(fullRuns.front());
        EXPECT_EQ(std::count(fullRuns.begin(), fullRuns.end(), true), 1) << "later runs start at a changed month";
    }
    const auto contents = [](const PublishedCosts& costs) {
        CostDictionary out;
        for (const auto& [spdm, months] : costs) out[spdm] = *months;
        return out;
    };
    const CostDictionary published = contents(*GetSpCbDic());
    EXPECT_EQ(before->at("SP-1")->at("202403"), "3") << "the snapshot a reader held stays as it was";
    EXPECT_EQ(published.at("SP-1").at("202403"), "2.33333333333333");
    EXPECT_EQ(published.at("SP-3").at("202402"), "2.5");
    EXPECT_EQ(published.at("SP-2").at("202412"), "10");

    ASSERT_TRUE(LoadCostDictionary(*ORVO_BaseDB));
    EXPECT_EQ(published, contents(*GetSpCbDic()));
}

// A save asks for one run, and a run from its month reads the stored costs
// (the closings before the month and the cells of the months it writes)
// along an index of t01a29, never the whole table: after a sale today the
// table holds every product's every month.
TEST_F(CostThreadTest, OneSaveIsCostedByOneRunThatSeeksTheStoredCosts) {
    marchDocuments();
    std::mutex m;
    std::vector<std::string> fromDates;
    std::vector<testkit::ReadPlan> plans;
    std::unique_ptr<testkit::PlanWatch> watch;
    CostThread::Options options;
    // Called on the thread, its connection open.
    options.runStarting = [&](const std::string& from) {
        std::lock_guard lock(m);
        fromDates.push_back(from);
        watch = std::make_unique<testkit::PlanWatch>(ORVO_BaseDB_Thread->Connection());
    };
    options.runEnded = [&](const CostRunResult&) {
        std::lock_guard lock(m);
        for (auto& plan : watch->plansReading({"t01a29"})) plans.push_back(std::move(plan));
        watch.reset();
    };
    startThread(options);
    ASSERT_TRUE(settled(1));
    {
        std::lock_guard lock(m);
        plans.clear();
    }

    saveSale("2024-04-12", {{"SP-2", 1, 20}});
    ASSERT_TRUE(settled(2));
    // Long enough for the thread to look for requests many times over.
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(m);
    EXPECT_EQ(fromDates, (std::vector<std::string>{"2024-03-05", "2024-04-12"}));
    EXPECT_EQ(stored("SP-2", "202404"), (Stored{10, 4}));
    ASSERT_FALSE(plans.empty());
    for (const auto& plan : plans) EXPECT_TRUE(plan.walks().empty()) << plan.text();
}

// A back-dated purchase of one product is costed for that product alone, a
// full run then finds every cell as that run stored it, and what the new
// costs move in the stored totals, brought up to date as the readers do,
// is what a rebuild from nothing gives.
TEST_F(CostThreadTest, ABackDatedPurchaseIsCostedForItsProductAloneAndTheTotalsFollow) {
    marchDocuments();
    std::mutex m;
    std::vector<CostRunResult> runs;
    CostThread::Options options;
    options.runEnded = [&](const CostRunResult& r) {
        std::lock_guard lock(m);
        runs.push_back(r);
    };
    startThread(options);
    ASSERT_TRUE(settled(1));
    const std::vector<std::string> tables = testkit::StoredTables(*ORVO_BaseDB);
    ASSERT_FALSE(tables.empty());

    savePurchase("2024-03-10", R"({"spdm":"SP-1","a1":"10","a2":"8"})");
    ASSERT_TRUE(settled(2));
    thread_.reset();
    {
        std::lock_guard lock(m);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_TRUE(runs.back().markedOnly);
        EXPECT_EQ(runs.back().products, 1u);
        EXPECT_GT(runs.back().rowsWritten, 0u);
    }
    EXPECT_EQ(stored("SP-1", "202403"), (Stored{(20.0 + 40 + 80) / 30, 24}));
    const CostRunResult full = RecalcMonthlyCost(*ORVO_BaseDB, "");
    ASSERT_TRUE(full.done()) << full.failure;
    EXPECT_EQ(full.rowsWritten, 0u) << "a full run finds every cell as the run of the marked product stored it";

    ASSERT_TRUE(testkit::RefreshEveryTotal(*ORVO_BaseDB));
    const testkit::StoredRows refreshed = testkit::ReadStoredRows(*ORVO_BaseDB, tables);
    ASSERT_TRUE(testkit::RebuildFromNothing(*ORVO_BaseDB, tables));
    EXPECT_EQ(testkit::StoredRowsDiffer(refreshed, testkit::ReadStoredRows(*ORVO_BaseDB, tables)), "");
}

TEST_F(CostThreadTest, AnExceptionWhileComputingIsLoggedAndTheThreadGoesOn) {
    marchDocuments();
    std::atomic<int> runs{0};
    CostThread::Options options;
    options.runStarting = [&](const std::string&) {
        if (runs++ == 0) throw std::runtime_error("out of memory");
    };
    startThread(options);
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(GetMonthCBJJ("SP-1", "202403"), "3");
    EXPECT_EQ(logCount("out of memory"), 1u);
}

TEST_F(CostThreadTest, AFailingReadIsLoggedOnceAndRetriedUntilTheBookReadsAgain) {
    marchDocuments();
    ASSERT_TRUE(exec("DROP VIEW CalculateCbJj"));
    std::atomic<int> failures{0};
    CostThread::Options options;
    options.runEnded = [&](const CostRunResult& r) {
        if (!r.done()) ++failures;
    };
    startThread(options);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (failures < 4 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
    ASSERT_GE(failures.load(), 4);
    EXPECT_EQ(count("t01a29"), 0) << "nothing written for a book that cannot be read";
    EXPECT_TRUE(DjChangeRequest.peek()) << "the request stays for the next attempt";
    EXPECT_EQ(logCount("读取单据失败"), 1u);

    // The view is back: the next attempt costs the documents.
    std::ifstream file(std::string(ORVO_SOURCE_DIR) + "/db/schema/views_cost.sql");
    const std::string views((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(sqlite3_exec(ORVO_BaseDB->Connection(), views.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(GetMonthCBJJ("SP-1", "202403"), "3");
}

TEST_F(CostThreadTest, AFailingWriteIsRetriedWithGrowingPauses) {
    marchDocuments();
    ASSERT_TRUE(exec("CREATE TRIGGER refuse BEFORE INSERT ON t01a29 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    std::vector<std::chrono::steady_clock::time_point> attempts;
    std::mutex m;
    CostThread::Options options;
    options.longestPause = 40ms;
    options.runEnded = [&](const CostRunResult& r) {
        if (r.done()) return;
        std::lock_guard lock(m);
        attempts.push_back(std::chrono::steady_clock::now());
    };
    startThread(options);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        {
            std::lock_guard lock(m);
            if (attempts.size() >= 5 || std::chrono::steady_clock::now() > deadline) break;
        }
        std::this_thread::sleep_for(2ms);
    }
    {
        std::lock_guard lock(m);
        ASSERT_GE(attempts.size(), 5u);
        EXPECT_GE(attempts[4] - attempts[3], 35ms) << "the pause grows to its limit";
    }
    EXPECT_EQ(count("t01a29"), 0);
    EXPECT_EQ(logCount("写入失败"), 1u);
    ASSERT_TRUE(exec("DROP TRIGGER refuse"));
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(GetMonthCBJJ("SP-2", "202403"), "10");
}

TEST_F(CostThreadTest, StoppingCostsWhatIsStillPendingAndReleasesTheBook) {
    startThread();
    ASSERT_TRUE(settled(0));
    // Saved just before the window closes.
    marchDocuments();
    thread_->stop();
    EXPECT_FALSE(thread_->running());
    EXPECT_FALSE(DjChangeRequest.peek());
    EXPECT_EQ(stored("SP-1", "202403"), (Stored{3, 14}));
    EXPECT_EQ(ORVO_BaseDB_Thread, nullptr) << "no connection of the thread holds the book";

    // Started again (a restore that did not go through): it goes on.
    const std::uint64_t runs = thread_->completedRuns();
    thread_->start();
    savePurchase("2024-04-20", R"({"spdm":"SP-2","a1":"5","a2":"20"})");
    ASSERT_TRUE(settled(runs + 1));
    EXPECT_EQ(GetMonthCBJJ("SP-2", "202404"), "15");
}

// A save starts the thread at once, without waiting for its next look at
// the request, and a stop ends its wait at once.
TEST_F(CostThreadTest, ASaveWakesTheThreadAndAStopEndsItsWait) {
    CostThread::Options options;
    options.poll = 60s;
    thread_ = std::make_unique<CostThread>(std::move(options));
    thread_->start();
    // The first pass publishes the costs, then the thread waits.
    std::this_thread::sleep_for(300ms);
    marchDocuments();
    ASSERT_TRUE(settled(1)) << "the saves did not wake the thread";
    EXPECT_EQ(stored("SP-1", "202403"), (Stored{3, 14}));
    const auto stopping = std::chrono::steady_clock::now();
    thread_->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 10s);
    EXPECT_FALSE(thread_->running());
}

}  // namespace

namespace {

// The cost request's copy in the book, as a sequence of requests leaves it
// (each raised outside any transaction), and what the memory then holds.
TEST_F(CostThreadTest, TheBooksCopyOfTheRequestKeepsAFullRunOrTheEarliestDate) {
    struct Case {
        const char* what;
        std::vector<std::string> dates;
        const char* stored;
        const char* pending;
    };
    const Case cases[] = {
        {"one date", {"2024-05-07 10:00:00"}, "2024-05-07", "2024-05-07 10:00:00"},
        {"the earliest date wins", {"2024-05-07", "2024-03-01", "2024-04-01"}, "2024-03-01", "2024-03-01"},
        {"a full run wins over dates", {"2024-05-07", "", "2024-01-01"}, "full", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DjChangeRequest.clear();
        ASSERT_TRUE(ORVO_BaseDB->SetConfigValue(kStoredCostRequestKey, ""));
        for (const auto& date : c.dates) SetDjChange(date);
        EXPECT_EQ(ORVO_BaseDB->GetConfigValue(kStoredCostRequestKey), c.stored);
        ASSERT_TRUE(DjChangeRequest.peek());
        EXPECT_EQ(DjChangeRequest.peek()->fromDate, c.pending);
    }
}

// Raised inside a save's transaction the request follows the save: a
// rolled-back save, one whose statement failed (its commit rolls back) and
// a rolled-back inner level leave none, in the book or in memory; a
// committed save leaves both.
TEST_F(CostThreadTest, ARequestRaisedInASaveLastsOnlyIfTheSaveCommits) {
    enum class End { RolledBack, StatementFailed, Committed };
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    for (const End end : {End::RolledBack, End::StatementFailed, End::Committed}) {
        SCOPED_TRACE(static_cast<int>(end));
        DjChangeRequest.clear();
        ASSERT_TRUE(db.SetConfigValue(kStoredCostRequestKey, ""));
        db.BeginTrans();
        db.BeginTrans();
        SetDjChange("2024-02-02");
        db.RollbackTrans();  // the inner level takes its request along
        SetDjChange("2024-04-04");
        EXPECT_FALSE(DjChangeRequest.peek()) << "raised before the commit";
        if (end == End::RolledBack) {
            ASSERT_TRUE(db.RollbackTrans());
        } else {
            if (end == End::StatementFailed) {
                EXPECT_FALSE(db.ExeSQL("INSERT INTO no_such_table VALUES (1)"));
            }
            EXPECT_EQ(db.CommitTrans(), end == End::Committed);
        }
        const bool kept = end == End::Committed;
        EXPECT_EQ(db.GetConfigValue(kStoredCostRequestKey), kept ? "2024-04-04" : "");
        EXPECT_EQ(DjChangeRequest.peek() ? DjChangeRequest.peek()->fromDate : "none", kept ? "2024-04-04" : "none");
    }
}

}  // namespace
