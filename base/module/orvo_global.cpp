#include "base/module/orvo_global.h"

#include "base/book/baseinfo.h"
#include "base/module/authority.h"
#include "base/module/sysconfig.h"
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
    std::lock_guard lock(mutex_);
    merge(pending_, date_, docDate);
    if (running_) merge(raisedDuringRun_, dateDuringRun_, docDate);
    ++generation_;
}

std::optional<CostRecomputeRequest::Pending> CostRecomputeRequest::peek() const {
    std::lock_guard lock(mutex_);
    if (!pending_) return std::nullopt;
    return Pending{date_, generation_};
}

std::optional<CostRecomputeRequest::Pending> CostRecomputeRequest::begin() {
    std::lock_guard lock(mutex_);
    if (!pending_) return std::nullopt;
    running_ = true;
    raisedDuringRun_ = false;
    dateDuringRun_.clear();
    return Pending{date_, generation_};
}

void CostRecomputeRequest::complete(const Pending& consumed) {
    std::lock_guard lock(mutex_);
    running_ = false;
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

void SetDjChange(const std::string& docDate) { DjChangeRequest.raise(docDate); }

bool StoreCostRequest(TORVO_BaseDataModule& db, const std::string& docDate) {
    const std::string date = docDate.substr(0, 10);
    const std::string stored = db.GetConfigValue(kStoredCostRequestKey);
    if (!stored.empty() && stored <= date) return true;
    return db.SetConfigValue(kStoredCostRequestKey, date);
}

void ResumeStoredCostRequest(TORVO_BaseDataModule& db) {
    const std::string stored = db.GetConfigValue(kStoredCostRequestKey);
    if (!stored.empty()) DjChangeRequest.raise(stored);
}

bool ClearStoredCostRequest(TORVO_BaseDataModule& db) {
    if (db.GetConfigValue(kStoredCostRequestKey).empty()) return true;
    return db.SetConfigValue(kStoredCostRequestKey, "");
}

namespace {
std::mutex g_periodMutex;
SystemPeriod g_period;
std::mutex g_costMutex;
std::shared_ptr<const CostDictionary> g_costs = std::make_shared<CostDictionary>();
}  // namespace

void SetSystemPeriod(SystemPeriod p) {
    std::lock_guard lock(g_periodMutex);
    g_period = std::move(p);
}

SystemPeriod GetSystemPeriod() {
    std::lock_guard lock(g_periodMutex);
    return g_period;
}

std::shared_ptr<const CostDictionary> GetSpCbDic() {
    std::lock_guard lock(g_costMutex);
    return g_costs;
}

void SwapSpCbDic(std::shared_ptr<const CostDictionary> rebuilt) {
    if (!rebuilt) rebuilt = std::make_shared<CostDictionary>();
    std::lock_guard lock(g_costMutex);
    g_costs = std::move(rebuilt);
}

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
