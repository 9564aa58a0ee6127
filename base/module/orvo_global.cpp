/*
 * Holds the process-wide objects and the state shared between threads: the request to recompute
 * costs, the system period and the published costs. SetDjChange writes a request into the book and
 * hands the in-memory raise to OnCommit; a run then takes it with begin and ends it with complete.
 * Only after that can ClearStoredCostRequest erase the book's copy, because it leaves the copy
 * alone while a request is pending. Costs are published as whole read-only snapshots, so a reader
 * keeps the one it fetched while a newer one replaces it.
 */
#include "base/module/orvo_global.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "base/book/baseinfo.h"
#include "base/module/authority.h"
#include "base/module/sysconfig.h"
#include "common/log.h"
#include "data/datamodule.h"

namespace orvo {

TOptUserInfo USERINFO;
std::unique_ptr<TAuthority> USER_PERMISSIONS;
std::unique_ptr<TSysConfig> SysConfig;
std::unique_ptr<TBaseInfoGet> BaseInfoGet;
std::unique_ptr<TORVO_BaseDataModule> ORVO_BaseDB;
std::unique_ptr<TORVO_BaseDataModule> ORVO_BaseDB_Thread;
int ORVOHandle = -1;
CostRecomputeRequest DjChangeRequest;

// Call with mutex_ held. Dates compare as text, which follows the calendar when the year comes
// first and the parts are zero-padded. Pending from the 10th, a document of the 3rd moves it to
// the 3rd; an empty date then makes it a full run, which no later date narrows.
void CostRecomputeRequest::merge(bool& pending, std::string& date, const std::string& docDate) {
    if (!pending) {
        pending = true;
        date = docDate;
        return;
    }
    // The earliest date wins; an empty date (a full run) wins over any date.
    if (date.empty()) return;
    if (docDate.empty() || docDate < date) date = docDate;
}

void CostRecomputeRequest::raise(const std::string& docDate) {
    {
        std::lock_guard lock(mutex_);
        merge(pending_, date_, docDate);
        // The run may already be past this change, so it is also noted apart for complete to keep.
        if (running_) merge(raisedDuringRun_, dateDuringRun_, docDate);
        ++generation_;
    }
    raised_.notify_all();
}

// Take this before looking for work: a raise between the look and awaitRaise then changes a
// counter, and the wait returns at once.
CostRecomputeRequest::Seen CostRecomputeRequest::seen() const {
    std::lock_guard lock(mutex_);
    return {generation_, interrupts_};
}

void CostRecomputeRequest::awaitRaise(const Seen& since, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    raised_.wait_for(lock, timeout,
                     [&] { return generation_ != since.generation || interrupts_ != since.interrupts; });
}

void CostRecomputeRequest::interrupt() {
    {
        std::lock_guard lock(mutex_);
        ++interrupts_;
    }
    raised_.notify_all();
}

std::optional<CostRecomputeRequest::Pending> CostRecomputeRequest::peek() const {
    std::lock_guard lock(mutex_);
    if (!pending_) return std::nullopt;
    return Pending{date_, generation_};
}

std::optional<CostRecomputeRequest::Pending> CostRecomputeRequest::begin() {
    std::lock_guard lock(mutex_);
    if (!pending_) return std::nullopt;
    // The request stays pending during the run, so a run that never reaches complete does not lose
    // it. Runs must not overlap, as begin wipes the during-run record.
    running_ = true;
    raisedDuringRun_ = false;
    dateDuringRun_.clear();
    return Pending{date_, generation_};
}

void CostRecomputeRequest::complete(const Pending& consumed) {
    std::lock_guard lock(mutex_);
    running_ = false;
    // Say generation 5, from the 10th, was taken and a document of the 20th arrived meanwhile: the
    // generation is now 6, and only the 20th stays pending.
    if (generation_ == consumed.generation) {
        pending_ = false;
        date_.clear();
    } else if (raisedDuringRun_) {
        // Only what arrived during the run is still owed.
        pending_ = true;
        date_ = dateDuringRun_;
    }
    raisedDuringRun_ = false;
    dateDuringRun_.clear();
}

void CostRecomputeRequest::clear() {
    std::lock_guard lock(mutex_);
    pending_ = false;
    running_ = false;
    raisedDuringRun_ = false;
    date_.clear();
    dateDuringRun_.clear();
}

namespace {

// The book's copy merged with `docDate` as the request in memory merges:
// a full run wins over any date, the earliest date otherwise.
bool StoreCostRequest(TORVO_BaseDataModule& db, const std::string& docDate) {
    // An empty stored value means no request, so a full run needs a marker of its own.
    const std::string date = docDate.empty() ? std::string(kStoredFullRun) : docDate.substr(0, 10);
    std::string stored;
    try {
        stored = db.GetConfigValue(kStoredCostRequestKey);
    } catch (const DataModuleError&) {
        return false;  // no connection to the book
    }
    const std::string counted = db.GetConfigValue(kStoredCostRequestCountKey);
    long long count = 0;
    std::from_chars(counted.data(), counted.data() + counted.size(), count);
    // The count rises even when the stored date already covers this one, so ClearStoredCostRequest
    // can tell that a request came in during the run.
    if (!db.SetConfigValue(kStoredCostRequestCountKey, std::to_string(count + 1))) return false;
    if (stored == kStoredFullRun) return true;
    if (!stored.empty() && date != kStoredFullRun && stored <= date) return true;
    return db.SetConfigValue(kStoredCostRequestKey, date);
}

}  // namespace

void SetDjChange(TORVO_BaseDataModule& db, const std::string& docDate) {
    if (!StoreCostRequest(db, docDate)) {
        // Inside a transaction the change must not be saved without its request, so both fail
        // together.
        if (db.InTransaction()) {
            db.FailTransaction();
            throw std::runtime_error("the cost request could not be kept");
        }
        TLog::Error("成本重算请求未能记入账套，仅在本次运行中有效");
    }
    db.OnCommit([docDate] { DjChangeRequest.raise(docDate); });
}

void SetDjChange(const std::string& docDate) {
    if (ORVO_BaseDB) {
        SetDjChange(*ORVO_BaseDB, docDate);
    } else {
        DjChangeRequest.raise(docDate);
    }
}

std::optional<std::string> StoredCostRequestDate(TORVO_BaseDataModule& db) {
    const std::string stored = db.GetConfigValue(kStoredCostRequestKey);
    if (stored.empty()) return std::nullopt;
    // Empty text means a full run here, while nullopt means no request; callers must keep the two
    // apart.
    if (stored == kStoredFullRun) return std::string();
    return stored;
}

std::string EarlierCostRunDate(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return {};
    return std::min(a, b);
}

void ResumeStoredCostRequest(TORVO_BaseDataModule& db) {
    if (const auto stored = StoredCostRequestDate(db)) DjChangeRequest.raise(*stored);
}

std::string StoredCostRequestMark(TORVO_BaseDataModule& db) {
    return db.GetConfigValue(kStoredCostRequestCountKey);
}

bool ClearStoredCostRequest(TORVO_BaseDataModule& db, const std::string& markAtRunStart) {
    try {
        db.BeginTrans();
    } catch (const DataModuleError&) {
        return false;
    }
    // A mark of 7 at the start against 8 now means a newer request, so the copy stays and the
    // result is still true.
    if (DjChangeRequest.peek() || db.GetConfigValue(kStoredCostRequestKey).empty() ||
        db.GetConfigValue(kStoredCostRequestCountKey) != markAtRunStart) {
        db.RollbackTrans();
        return true;
    }
    if (!db.SetConfigValue(kStoredCostRequestKey, "")) {
        db.RollbackTrans();
        return false;
    }
    return db.CommitTrans();
}

namespace {
std::mutex g_periodMutex;
SystemPeriod g_period;
std::mutex g_costMutex;
// Starts empty, not null, and PublishCosts replaces null with an empty dictionary, so readers
// always get an object.
std::shared_ptr<const PublishedCosts> g_costs = std::make_shared<PublishedCosts>();
}  // namespace

void SetSystemPeriod(SystemPeriod p) {
    std::lock_guard lock(g_periodMutex);
    g_period = std::move(p);
}

SystemPeriod GetSystemPeriod() {
    std::lock_guard lock(g_periodMutex);
    return g_period;
}

std::shared_ptr<const PublishedCosts> GetSpCbDic() {
    std::lock_guard lock(g_costMutex);
    return g_costs;
}

void PublishCosts(std::shared_ptr<const PublishedCosts> rebuilt) {
    if (!rebuilt) rebuilt = std::make_shared<PublishedCosts>();
    {
        std::lock_guard lock(g_costMutex);
        g_costs.swap(rebuilt);
    }
    // The dictionary replaced, when no reader holds it, is freed here:
    // outside the lock, which readers wait on.
}

void SwapSpCbDic(std::shared_ptr<const CostDictionary> rebuilt) {
    auto costs = std::make_shared<PublishedCosts>();
    if (rebuilt)
        for (const auto& [spdm, months] : *rebuilt) costs->emplace(spdm, std::make_shared<const ProductCosts>(months));
    PublishCosts(std::move(costs));
}

// The helpers go before the database modules. Afterwards SetDjChange with only a date raises the
// request in memory alone.
void FreeGlobals() {
    SysConfig.reset();
    BaseInfoGet.reset();
    USER_PERMISSIONS.reset();
    ORVO_BaseDB.reset();
    ORVO_BaseDB_Thread.reset();
    SwapSpCbDic(nullptr);
    USERINFO = TOptUserInfo{};
}

}  // namespace orvo
