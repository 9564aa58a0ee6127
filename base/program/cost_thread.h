// The monthly cost thread: keeps t01a29 and the cost dictionary (SpCbDic)
// up to date with the stock documents. It watches the cost request
// (DjChangeRequest, raised through SetDjChange by saves once they commit and
// by the pages' recost actions; the book keeps a copy of it) and runs
// RecalcMonthlyCost (base/program/cost_recalc.h) from the earliest month
// asked for, on its own connection (ORVO_BaseDB_Thread), so that its work
// never holds the window thread's connection.
//
// Its first pass publishes the system period and the cost dictionary; then
// it looks for a request every poll interval, in memory and in the book's
// copy (which also holds the requests of saves made by other processes),
// and at once when a save of this process raises one (but while failures
// in a row make it pause). A
// run takes the request as it stands when the run begins and runs from the
// earlier of its date and the book's stored date; requests raised while it
// runs stay pending for the next run. Before a run the thread generates
// the periodic rules' due periods and rebuilds the ledger's marked days,
// which a report opened meanwhile waits on first and which do not depend
// on the costs. After a committed run the thread
// completes the request, clears the book's copy unless a request was stored
// since the run began, publishes the rebuilt dictionary whole and the
// system period, and rebuilds what the changed unit costs move in the
// stored totals (RefreshCostMoves), generates the periodic accrual and
// commission rules' periods that are due (CatchUpPeriodicRules) and
// rebuilds the stored totals the saves marked (but the profit analyses'
// month still running), so that no report finds them to do. That catching
// up gives way to every other connection of the program
// (data/book_turns.h): a report or a save of the window interrupts it and
// never waits on it, and what is left is taken up again once the book is
// no longer wanted.
//
// A run that fails (a read or a write of the book, or anything thrown while
// computing) leaves the stored costs and the request as they were and is
// tried again after a pause that doubles with every failure in a row, up to
// a limit; the first failure of a row of failures, and a failure whose
// reason changes, are logged. The thread keeps watching whatever fails.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/program/cost_recalc.h"
#include "data/book_turns.h"

namespace orvo {

class TORVO_BaseDataModule;

class CostThread {
public:
    struct Options {
        // The book; empty: the program's database (data/erpdb.mdb).
        std::filesystem::path databaseFile;
        std::chrono::milliseconds poll{100};
        // The longest pause after failures in a row.
        std::chrono::milliseconds longestPause{30000};
        // Called on the thread as a run begins, with the date it runs from
        // ("" for a full run), and as it ends, with its result. For tests
        // and timings; they must not block.
        std::function<void(const std::string& fromDate)> runStarting;
        std::function<void(const CostRunResult& result)> runEnded;
    };

    CostThread();
    explicit CostThread(Options options);
    // Stops the thread (see stop()).
    ~CostThread();
    CostThread(const CostThread&) = delete;
    CostThread& operator=(const CostThread&) = delete;

    // Opens the thread's connection (ORVO_BaseDB_Thread, when there is none)
    // and starts the thread; nothing when it runs already.
    void start();
    // Asks the thread to end and waits for it. A run under way finishes
    // first, and a request still pending gets one last attempt, so that a
    // document saved just before is costed. Then the thread's connection is
    // closed (ORVO_BaseDB_Thread released), so that the book can be replaced.
    void stop();
    bool running() const;

    // Runs that committed, since the thread was made; counted once the
    // dictionary that follows the run is published and what the new costs
    // move in the stored totals is rebuilt. The rules and the totals the
    // saves marked are caught up after that.
    std::uint64_t completedRuns() const;
    // Whether a run, or the catching up that follows it, is under way or
    // left to do: set before the run takes the request, cleared once the
    // catching up is done, including the rest of one the window cut short
    // that waits for the book to be free. For tests and timings that wait
    // for the thread to be done with what was asked.
    bool busy() const;

private:
    void loop();
    TORVO_BaseDataModule& connection();
    // Publishes the system period and the cost dictionary; false when the
    // costs cannot be read.
    bool loadPublished();
    // One run over the pending request; true when it committed.
    bool runPending();
    // The catching up that follows a run (`afterRun`: counting the run once
    // what its unit costs move is rebuilt), or the rest of one the window
    // cut short, the cost moves it left included.
    void catchUp(bool afterRun);
    // One stage of it; whether to go on to the next: false when the stage
    // gave way or the thread is to stop or run again. A failure is logged
    // with `failure`, its marks left to the reports.
    bool catchUpStage(const char* failure, const std::function<bool()>& stage);
    // Whether the catching up goes on: not stopping, no request pending,
    // the book not wanted by another connection of the program.
    bool goOn() const;
    // The periodic rules' due periods generated, giving way; false when
    // the catching up should stop here (see catchUpStage).
    bool catchUpRules();
    // What reports wait on first, before a run: the rules' periods, then
    // the ledger's marked days, giving way.
    void catchUpBeforeRun();
    // The ledger's days and the analyses' months marked stale, but the
    // profit analyses' sources, while `goOn` says so; false when a rebuild
    // failed.
    bool refreshStoredTotals(const std::function<bool()>& goOn);
    void failed(const std::string& what);
    void succeeded();
    std::chrono::milliseconds pause() const;

    Options options_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::uint64_t completed_ = 0;
    bool busy_ = false;
    // Sets busy_ for its life, and holds the connection's checkpoints: the
    // log is copied back in the idle pass after the work (CheckpointIfDue).
    struct BusyWhile {
        explicit BusyWhile(CostThread& thread);
        ~BusyWhile();
        CostThread& thread_;
        HoldingCheckpoints held_;
    };
    // Written by the thread: catching up is left to do (cut short).
    std::atomic<bool> catchUpLeft_ = false;
    // Owned by the thread: whether the dictionary reflects the stored costs.
    bool loaded_ = false;
    // Failures in a row and the last reason logged.
    int failures_ = 0;
    std::string lastFailure_;
};

}  // namespace orvo
