// Process-wide state: the logged-in operator, rights, settings, the shared
// data modules, the cost-recompute request, the system period and the cost
// dictionary. State that the window thread and the cost thread share is
// guarded or swapped in whole.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace orvo {

class TAuthority;
class TBaseInfoGet;
class TSysConfig;
class TORVO_BaseDataModule;

// The logged-in operator.
struct TOptUserInfo {
    int Id = 0;
    std::string Code;          // czydm (a GUID text)
    std::string Name;          // display name, decrypted
    std::string LogInName;
    std::string Password;      // stored hash
    std::string NoEncPassword; // as typed at login; never logged or sent
};

extern TOptUserInfo USERINFO;
extern std::unique_ptr<TAuthority> USER_PERMISSIONS;
extern std::unique_ptr<TSysConfig> SysConfig;
// The base-data cache (baseinfo.h), created after the login.
extern std::unique_ptr<TBaseInfoGet> BaseInfoGet;
extern std::unique_ptr<TORVO_BaseDataModule> ORVO_BaseDB;
extern std::unique_ptr<TORVO_BaseDataModule> ORVO_BaseDB_Thread;
// Descriptor of the single-instance lock file (-1 when none).
extern int ORVOHandle;

// The request to recompute monthly costs, raised by document saves and
// consumed by the cost thread. It keeps the earliest pending date; an empty
// date (a full run) wins over any date.
class CostRecomputeRequest {
public:
    struct Pending {
        std::string fromDate;  // 'yyyy-mm-dd', or "" for a full run
        unsigned long generation = 0;
    };
    // A save of a document dated `docDate` ('yyyy-mm-dd'); "" asks for a
    // full run (saves that change costs without a date of their own).
    void raise(const std::string& docDate);
    // What is pending, without consuming it (nothing when no request).
    std::optional<Pending> peek() const;
    // Marks the start of a run over what peek() answered: requests raised
    // from now on are kept apart so that complete() does not lose them.
    std::optional<Pending> begin();
    // Ends a run that succeeded: clears what it covered; requests raised
    // during the run stay pending.
    void complete(const Pending& consumed);
    void clear();

    // What a waiter has seen: the raises, and the wake-ups interrupt() asked
    // for.
    struct Seen {
        unsigned long generation = 0;
        unsigned long interrupts = 0;
    };
    Seen seen() const;
    // Waits until a request is raised or interrupt() is called after
    // `since` was seen, or `timeout` passes: the cost thread starts on a
    // save at once rather than at its next look.
    void awaitRaise(const Seen& since, std::chrono::milliseconds timeout) const;
    // Ends every wait of awaitRaise under way.
    void interrupt();

private:
    static void merge(bool& pending, std::string& date, const std::string& docDate);
    mutable std::mutex mutex_;
    bool pending_ = false;
    std::string date_;
    bool running_ = false;
    unsigned long generation_ = 0;
    bool raisedDuringRun_ = false;
    std::string dateDuringRun_;
    unsigned long interrupts_ = 0;
    mutable std::condition_variable raised_;
};
extern CostRecomputeRequest DjChangeRequest;

// Asks for the monthly costs to be recomputed from `docDate` ('yyyy-mm-dd';
// "" for a full run). The one way every caller raises the request: it is
// kept in the book as well (setting kStoredCostRequestKey), so that a
// program stopped before the cost run does not lose it. Inside an open
// transaction of the connection the book's copy is written in that
// transaction and the request raised as it commits: a rolled-back save
// leaves no request, a committed one always has it. When the book's copy
// cannot be written the open transaction is failed and std::runtime_error
// thrown (the save must not commit without it); with nothing open the
// request stays for this run of the program only, and that is logged.
// The first form uses the window's connection (ORVO_BaseDB), memory only
// when there is none.
void SetDjChange(const std::string& docDate);
void SetDjChange(TORVO_BaseDataModule& db, const std::string& docDate);

// The book's copy of the request: the earliest date not yet costed, or
// kStoredFullRun, and a count every stored request moves on.
// ResumeStoredCostRequest raises what a book holds, as the cost thread
// starts. A run reads StoredCostRequestMark before it reads the documents;
// ClearStoredCostRequest forgets the book's copy afterwards only when,
// under the book's write lock, nothing is pending in memory and no request
// was stored since that mark (a save that committed during the run keeps
// its request even before it raised it in memory).
inline constexpr char kStoredCostRequestKey[] = "CostRecomputeFrom";
inline constexpr char kStoredCostRequestCountKey[] = "CostRecomputeCount";
inline constexpr char kStoredFullRun[] = "full";
void ResumeStoredCostRequest(TORVO_BaseDataModule& db);
// The book's copy as a date to run from: nothing when none is stored, ""
// for a full run. A request stored by another process (a save through
// orvo-call) is known to this one only from here.
std::optional<std::string> StoredCostRequestDate(TORVO_BaseDataModule& db);
// The earlier of two dates to run from; "" (a full run) is the earliest.
std::string EarlierCostRunDate(const std::string& a, const std::string& b);
std::string StoredCostRequestMark(TORVO_BaseDataModule& db);
bool ClearStoredCostRequest(TORVO_BaseDataModule& db, const std::string& markAtRunStart);

// System period from the period table, set by the cost thread.
struct SystemPeriod {
    std::string first;  // 'yyyy-mm-dd'
    std::string last;
};
void SetSystemPeriod(SystemPeriod p);
SystemPeriod GetSystemPeriod();

// Month ('yyyyMM', '190001' for the opening) -> unit cost text, of one product.
using ProductCosts = std::map<std::string, std::string>;
// Product code -> its months' unit costs.
using CostDictionary = std::map<std::string, ProductCosts>;
// The dictionary as readers see it: each product's months immutable and
// shared, so that a dictionary rebuilt after a run shares the months of
// every product the run did not change.
using PublishedCosts = std::map<std::string, std::shared_ptr<const ProductCosts>>;
// Readers take a snapshot; the cost thread swaps a rebuilt dictionary in.
std::shared_ptr<const PublishedCosts> GetSpCbDic();
void PublishCosts(std::shared_ptr<const PublishedCosts> rebuilt);
// Publishes a dictionary built whole (PublishCosts of its products).
void SwapSpCbDic(std::shared_ptr<const CostDictionary> rebuilt);

// Frees the shared globals in the shut-down order.
void FreeGlobals();

}  // namespace orvo
