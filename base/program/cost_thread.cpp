#include "base/program/cost_thread.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/book/clock.h"
#include "base/book/month_totals.h"
#include "base/book/rule_engine.h"
#include "base/book/totals_families.h"
#include "base/module/orvo_global.h"
#include "common/log.h"
#include "data/book_turns.h"
#include "data/datamodule.h"

namespace orvo {

namespace {

const char* StageText(CostRunResult::Stage stage) {
    switch (stage) {
    case CostRunResult::Stage::Read:
        return "读取单据失败，本次未写入：";
    case CostRunResult::Stage::Compute:
        return "计算出错，本次未写入：";
    case CostRunResult::Stage::Write:
        return "写入失败，已回滚：";
    case CostRunResult::Stage::Done:
        break;
    }
    return "";
}

// What the log says when a stage of the catching up fails; its marks stay
// for the reports.
constexpr char kRulesFailed[] = "预提和提成规则未能执行，报表读取时执行";
constexpr char kTotalsFailed[] = "单据已保存，但汇总未能更新，报表读取时重建";

}  // namespace

CostThread::CostThread() : CostThread(Options{}) {}

CostThread::CostThread(Options options) : options_(std::move(options)) {}

CostThread::~CostThread() { stop(); }

void CostThread::start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;
    stopping_ = false;
    loaded_ = false;
    thread_ = std::thread([this] { loop(); });
}

void CostThread::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    DjChangeRequest.interrupt();
    thread_.join();
    // The connection goes with the thread, so that nothing of this process
    // holds the book while it is replaced.
    ORVO_BaseDB_Thread.reset();
}

bool CostThread::running() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable();
}

std::uint64_t CostThread::completedRuns() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

namespace {
// How often catching up cut short looks whether the book is free again.
constexpr std::chrono::milliseconds kCatchUpRetry{10};
}  // namespace

std::chrono::milliseconds CostThread::pause() const {
    if (failures_ == 0) return options_.poll;
    auto wait = options_.poll;
    for (int i = 0; i < failures_ && wait < options_.longestPause; ++i) wait *= 2;
    return std::min(wait, options_.longestPause);
}

void CostThread::failed(const std::string& what) {
    ++failures_;
    if (failures_ == 1 || what != lastFailure_) TLog::Error("月平均成本计算失败，稍后重试：" + what);
    lastFailure_ = what;
}

void CostThread::succeeded() {
    failures_ = 0;
    lastFailure_.clear();
}

TORVO_BaseDataModule& CostThread::connection() {
    if (!ORVO_BaseDB_Thread) {
        ORVO_BaseDB_Thread = options_.databaseFile.empty()
                                 ? std::make_unique<TORVO_BaseDataModule>()
                                 : std::make_unique<TORVO_BaseDataModule>(options_.databaseFile);
        SetBackgroundWriter(*ORVO_BaseDB_Thread);
    }
    return *ORVO_BaseDB_Thread;
}

bool CostThread::loadPublished() {
    TORVO_BaseDataModule& db = connection();
    // A request a stopped program left in the book is run now.
    ResumeStoredCostRequest(db);
    // A book without a period row still has costs to publish.
    LoadSystemPeriod(db);
    if (!LoadCostDictionary(db)) {
        failed("无法读取月平均成本表 t01a29");
        return false;
    }
    loaded_ = true;
    return true;
}

CostThread::BusyWhile::BusyWhile(CostThread& thread) : thread_(thread), held_(thread.connection()) {
    std::lock_guard lock(thread_.mutex_);
    thread_.busy_ = true;
}

CostThread::BusyWhile::~BusyWhile() {
    std::lock_guard lock(thread_.mutex_);
    thread_.busy_ = false;
}

bool CostThread::busy() const {
    std::lock_guard lock(mutex_);
    return busy_ || catchUpLeft_;
}

bool CostThread::runPending() {
    const BusyWhile busy(*this);
    const auto pending = DjChangeRequest.begin();
    if (!pending) return false;
    // Read before the documents are: a request stored after this is kept.
    const std::string mark = StoredCostRequestMark(connection());
    // The run covers the book's stored date as well, which may be earlier
    // than anything raised here (a save of another process).
    std::string from = pending->fromDate;
    if (const auto stored = StoredCostRequestDate(connection())) from = EarlierCostRunDate(from, *stored);
    // What a report opened in the next moments waits on comes before the
    // run: the periods of the periodic rules the saves marked, and the
    // ledger's days they and the rules marked. Neither depends on the unit
    // costs (a cost the run changes marks its month's cost legs, rebuilt
    // after it).
    catchUpBeforeRun();
    if (options_.runStarting) options_.runStarting(from);
    const CostRunResult result = RecalcMonthlyCost(connection(), from);
    if (options_.runEnded) options_.runEnded(result);
    if (!result.done()) {
        failed(StageText(result.stage) + result.failure);
        return false;
    }
    DjChangeRequest.complete(*pending);
    // Nothing left to cost: the book's copy of the request goes too (kept
    // while anything is pending, it only costs one more run at the next
    // start).
    bool cleared = true;
    if (!DjChangeRequest.peek()) cleared = ClearStoredCostRequest(connection(), mark);
    // The costs are committed; the dictionary follows them: after a full
    // run, which may also have removed rows, reloaded whole (a failed load
    // is tried again by the next pass); after a run from a changed month,
    // the rows it changed taken into a copy, as reloading every product's
    // every month would cost more than the run.
    if (result.fullRun) {
        loaded_ = false;
        loadPublished();
    } else {
        LoadSystemPeriod(connection());
        PublishChangedCosts(result.changedCosts);
    }
    catchUpLeft_ = true;
    catchUp(true);
    // A stored request that could not be cleared is run again, after a
    // pause that grows while the clearing keeps failing.
    if (!cleared) {
        failed("成本已重算，但账套中的重算请求未能清除");
        return false;
    }
    return true;
}

bool CostThread::goOn() const {
    std::lock_guard lock(mutex_);
    return !stopping_ && !DjChangeRequest.peek() && !BookWanted();
}

bool CostThread::catchUpStage(const char* failure, const std::function<bool()>& stage) {
    TORVO_BaseDataModule& db = connection();
    bool ok;
    try {
        ok = stage();
    } catch (const DataModuleError&) {
        // The write lock not waited for, as the window wanted the book.
        if (!db.Turns().gaveWay) throw;
        ok = false;
    }
    if (db.TakeGaveWay()) return false;
    // What failed stays marked for the reports; the next stage goes on.
    if (!ok) TLog::Error(failure);
    return goOn();
}

void CostThread::catchUp(bool afterRun) {
    TORVO_BaseDataModule& db = connection();
    // Every other connection of the program comes first: the window's
    // report or save interrupts this work and does what it needs itself;
    // the rest is taken up again once the book is no longer wanted.
    const GivingWay givingWay(db);
    db.TakeGaveWay();
    const auto goOnHere = [this] { return goOn(); };
    // What the new unit costs move in the stored totals is rebuilt here,
    // not by the next report, a month at a time.
    // Those cut short come first again when the rest is taken up: they are
    // the months the profit analyses' readers would otherwise rebuild.
    const bool costsDone = catchUpStage("成本已重算，但按成本的汇总未能更新，报表读取时重建",
                                        [&] { return RefreshCostMoves(db, goOnHere); });
    if (afterRun) {
        std::lock_guard lock(mutex_);
        ++completed_;
    }
    if (!costsDone) return;
    // The saves that asked for the run marked the periods of the periodic
    // accrual and commission rules they fall in: those are generated again
    // here rather than by the next report, which would wait on them.
    if (!catchUpRules()) return;
    // Then what the saves and the rules marked in the stored totals: the
    // ledger's days and the analyses' months, so that the next report reads
    // them as they stand. The profit analyses' month still running is left
    // to its readers: a period that reaches it reads its days from the
    // documents, and that month rebuilt after every save would cost more
    // than any read of it.
    if (!catchUpStage(kTotalsFailed, [&] { return refreshStoredTotals(goOnHere); }))
        return;
    catchUpLeft_ = false;
}

bool CostThread::catchUpRules() {
    TORVO_BaseDataModule& db = connection();
    const GivingWay givingWay(db);
    db.TakeGaveWay();
    return catchUpStage(kRulesFailed, [&] { return CatchUpPeriodicRules(db); });
}

void CostThread::catchUpBeforeRun() {
    TORVO_BaseDataModule& db = connection();
    const GivingWay givingWay(db);
    db.TakeGaveWay();
    // The request the run takes is pending until it ends, so the stages
    // do not ask goOn; each stops at once while the book is wanted.
    catchUpStage(kRulesFailed, [&] { return CatchUpPeriodicRules(db); });
    if (BookWanted()) return;
    catchUpStage(kTotalsFailed, [&] { return RefreshMonthTotals(db); });
}

bool CostThread::refreshStoredTotals(const std::function<bool()>& goOn) {
    TORVO_BaseDataModule& db = connection();
    if (!RefreshMonthTotals(db)) return false;
    for (const TotalsFamily& family : TotalsFamilies()) {
        if (!family.caughtUpByCostThread) continue;
        if (!goOn()) return true;
        if (!RefreshAnalysisTotals(db, family.id)) return false;
    }
    if (!goOn()) return true;
    // The profit analyses' months and rate keys before this month: what a
    // back-dated document or a cost run marked there.
    return RefreshProfitTotals(db, "", PreviousMonth(Today().substr(0, 7)));
}

void CostThread::loop() {
    for (;;) {
        // Seen before the turn: a save while it works ends the wait after
        // it at once.
        const CostRecomputeRequest::Seen seen = DjChangeRequest.seen();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        try {
            // Nothing of this thread is open between two turns: what SQLite
            // still holds is a failed rollback's, and must not keep the
            // window's saves out of the book while the thread waits.
            connection().EndLeftoverTransaction();
            if (!loaded_) {
                if (loadPublished()) succeeded();
            } else {
                // A request another process stored in the book is raised
                // here as well, so that its save gets costed while this
                // program runs.
                if (!DjChangeRequest.peek()) ResumeStoredCostRequest(connection());
                bool worked = false;
                if (DjChangeRequest.peek()) {
                    worked = true;
                    if (runPending()) succeeded();
                } else if (catchUpLeft_ && !BookWanted()) {
                    // The catching up the window cut short, taken up again.
                    worked = true;
                    const BusyWhile busy(*this);
                    catchUp(false);
                }
                // The log the window's commits and the thread's own work
                // grew is copied back into the book (it held its
                // checkpoints) in the first pass with nothing to do after
                // that work: a save made as the work ends is taken up at
                // once rather than after the copy, and the pages each save
                // writes again (a regenerated period's lines) are copied
                // back once for the saves in a row.
                if (!worked && !DjChangeRequest.peek()) CheckpointIfDue(connection());
            }
        } catch (const std::exception& e) {
            failed(e.what());
        } catch (...) {
            failed("未知错误");
        }
        // A save wakes the thread at once; after failures it waits out its
        // pause whatever is saved meanwhile.
        if (failures_ == 0) {
            // Catching up the window cut short is taken up as soon as the
            // book is free again, not after a whole poll interval.
            DjChangeRequest.awaitRaise(seen, catchUpLeft_ ? std::min(pause(), kCatchUpRetry) : pause());
        } else {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, pause(), [this] { return stopping_; });
        }
    }
    // A document saved just before the end is costed before the thread
    // lets go of the book.
    try {
        if (DjChangeRequest.peek()) runPending();
    } catch (const std::exception& e) {
        failed(e.what());
    } catch (...) {
        failed("未知错误");
    }
}

}  // namespace orvo
