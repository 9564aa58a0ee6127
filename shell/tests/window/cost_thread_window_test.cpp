// The main window keeps the monthly cost thread: started with the window,
// let go of the book around a restore (and taken up again when the restore
// does not go through), and stopped when the window goes, after costing
// what was still asked for.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "base/book/clock.h"
#include "base/book/costs.h"
#include "base/module/orvo_global.h"
#include "base/program/maintenance_hooks.h"
#include "data/datamodule.h"
#include "shell/mainwindow.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using namespace std::chrono_literals;

namespace {

class MainWindowCostThread : public ::testing::Test {
protected:
    void SetUp() override {
        DjChangeRequest.clear();
        SwapSpCbDic(nullptr);
        SetToday("2024-04-15");
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t01a03 (spdm, zt) VALUES ('SP-1', 1)"));
    }
    void TearDown() override {
        DjChangeRequest.clear();
        SwapSpCbDic(nullptr);
        SetToday("");
    }

    // A purchase of SP-1 stored as the receipt stores it, and its request.
    void purchase(const std::string& djbh, const std::string& date, double quantity, double price) {
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t02a01 (djbh, djtypebh, djdate) VALUES (?, '101', ?)",
                                        SqlParams{djbh, date}));
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t02a02 (mxguid, djbh, spdm, a1, a2) VALUES (?, ?, 'SP-1', ?, ?)",
                                        SqlParams{djbh + "-1", djbh, quantity, price}));
        SetDjChange(date);
    }

    // Runs the window's events until the condition holds or time runs out.
    static bool within(std::chrono::milliseconds limit, const std::function<bool()>& holds) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            if (holds()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return holds();
    }

    testkit::FreshBook book;
};

TEST_F(MainWindowCostThread, RunsWithTheWindowAndLetsGoOfTheBookAroundARestore) {
    auto window = std::make_unique<shell::MainWindow>(book.dir());
    purchase("CG-1", "2024-03-05", 10, 2);
    EXPECT_TRUE(within(10s, [] { return GetMonthCBJJ("SP-1", "202403") == "2"; })) << "costed by the window's thread";

    // A restore asks for the book: the thread stops and closes its connection.
    ReleaseDatabaseForSwap();
    EXPECT_EQ(ORVO_BaseDB_Thread, nullptr);
    purchase("CG-2", "2024-03-06", 10, 4);
    EXPECT_FALSE(within(300ms, [] { return GetMonthCBJJ("SP-1", "202403") != "2"; }))
        << "nothing runs while the book is let go";

    // The restore did not go through: the thread takes up what was asked.
    ResumeAfterFailedSwap();
    EXPECT_TRUE(within(10s, [] { return GetMonthCBJJ("SP-1", "202403") == "3"; }));

    // Saved just before the window closes: costed before the thread ends.
    purchase("CG-3", "2024-04-01", 20, 6);
    window.reset();
    EXPECT_FALSE(DjChangeRequest.peek());
    EXPECT_EQ(ORVO_BaseDB_Thread, nullptr);
    DataSet cost;
    ASSERT_EQ(ORVO_BaseDB->ExeSQL(cost, "SELECT cb FROM t01a29 WHERE spdm = 'SP-1' AND months = '202404'"), 1);
    EXPECT_DOUBLE_EQ(cost.field("cb").asFloat(), (60.0 + 120) / 40);

    // With the window gone, a restore finds nothing to stop.
    ReleaseDatabaseForSwap();
    ResumeAfterFailedSwap();
    EXPECT_EQ(ORVO_BaseDB_Thread, nullptr);
}

}  // namespace
