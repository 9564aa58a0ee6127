#include "data/book_turns.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/datamodule.h"

namespace orvo {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kBusyTimeout{5000};
// A connection that waited for the lock outside a transaction's begin (an
// autocommit write) keeps the book wanted this long after its last round.
constexpr std::chrono::milliseconds kWantedAfterWait{100};

std::mutex registryMutex;
std::vector<TORVO_BaseDataModule*> givingWay;  // guarded by registryMutex
std::vector<TORVO_BaseDataModule*> backgroundWriters;  // guarded by registryMutex
std::atomic<int> wanting{0};
// The log's pages at the last commit of any connection of the process.
std::atomic<int> walFrames{0};
std::atomic<Clock::rep> lastWait{0};

void InterruptGivingWay(const TORVO_BaseDataModule* except) {
    std::lock_guard lock(registryMutex);
    for (TORVO_BaseDataModule* module : givingWay)
        if (module != except && module->Connection()) sqlite3_interrupt(module->Connection());
}

void Register(TORVO_BaseDataModule* module, bool on) {
    std::lock_guard lock(registryMutex);
    std::erase(givingWay, module);
    if (on) givingWay.push_back(module);
}

// A background connection is listed while it is open.
void ListBackground(TORVO_BaseDataModule* module, bool open) {
    std::lock_guard lock(registryMutex);
    std::erase(backgroundWriters, module);
    if (open) backgroundWriters.push_back(module);
}

// A background connection's commits are not each written through.
void ListOpenBackground(TORVO_BaseDataModule* module, sqlite3* db) {
    ListBackground(module, true);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

bool BackgroundWriterOpen() {
    std::lock_guard lock(registryMutex);
    return !backgroundWriters.empty();
}

// SQLite's own checkpoint after a commit, but that a connection leaves it
// to the background one while that is open, and the background one to its
// idle moments while it holds its checkpoints.
int CommittedToLog(void* arg, sqlite3* db, const char* name, int frames) {
    auto* module = static_cast<TORVO_BaseDataModule*>(arg);
    walFrames.store(frames);
    if (frames < kCheckpointFrames) return SQLITE_OK;
    // A log kWindowCheckpointFrames long means the background connection
    // has not committed for a while (a run failing, or a long read), or has
    // been at work for long: the commit copies it back after all, so that
    // the log does not grow without end.
    const bool leftToBackground = !module->Turns().background && BackgroundWriterOpen();
    if ((leftToBackground || module->Turns().holdsCheckpoints) && frames < kWindowCheckpointFrames)
        return SQLITE_OK;
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

// SQLite's own busy timeout waits in these steps (milliseconds).
constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

int BusyWait(void* arg, int count) {
    auto* module = static_cast<TORVO_BaseDataModule*>(arg);
    ConnectionTurns& turns = module->Turns();
    const Clock::time_point now = Clock::now();
    if (count == 0) turns.busySince = now;
    if (turns.givesWay) {
        if (BookWanted()) {
            turns.gaveWay = true;
            return 0;
        }
    } else {
        lastWait.store(now.time_since_epoch().count());
        InterruptGivingWay(module);
    }
    const Clock::duration limit = turns.patient > 0 ? Clock::duration(kReaderPatience) : Clock::duration(kBusyTimeout);
    const Clock::duration waited = now - turns.busySince;
    if (waited >= limit) return 0;
    const int step = count < static_cast<int>(std::size(kDelays)) ? kDelays[count] : kDelays[std::size(kDelays) - 1];
    std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(step), limit - waited));
    return 1;
}

}  // namespace

bool BookWanted() {
    if (wanting.load() > 0) return true;
    const Clock::rep last = lastWait.load();
    return last != 0 && Clock::now().time_since_epoch() - Clock::duration(last) < kWantedAfterWait;
}

void SetBackgroundWriter(TORVO_BaseDataModule& db) {
    db.Turns().background = true;
    if (db.Connection()) ListOpenBackground(&db, db.Connection());
}

void CheckpointIfDue(TORVO_BaseDataModule& db) {
    if (!db.Turns().background || !db.Connection() || walFrames.load() < kCheckpointFrames) return;
    if (sqlite3_wal_checkpoint_v2(db.Connection(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
        walFrames.store(0);
}

HoldingCheckpoints::HoldingCheckpoints(TORVO_BaseDataModule& db) : db_(db), was_(db.Turns().holdsCheckpoints) {
    db_.Turns().holdsCheckpoints = true;
}

HoldingCheckpoints::~HoldingCheckpoints() { db_.Turns().holdsCheckpoints = was_; }

GivingWay::GivingWay(TORVO_BaseDataModule& db) : db_(db), was_(db.Turns().givesWay) {
    db_.Turns().givesWay = true;
    Register(&db_, true);
}

GivingWay::~GivingWay() {
    db_.Turns().givesWay = was_;
    Register(&db_, was_);
}

namespace {

// A connection's synchronous setting (0 off .. 3 extra); -1 when it cannot
// be read.
int SynchronousOf(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int level = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA synchronous", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        level = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return level;
}

}  // namespace

ReaderTurn::ReaderTurn(TORVO_BaseDataModule& db) : db_(db.Turns().givesWay ? nullptr : &db) {
    if (!db_) return;
    ++db_->Turns().patient;
    ++wanting;
    // The setting cannot change inside a transaction; a caller's
    // transaction commits as the caller's connection commits.
    sqlite3* const connection = db_->Connection();
    if (db_->Turns().patient != 1 || !connection || !sqlite3_get_autocommit(connection)) return;
    const int level = SynchronousOf(connection);
    if (level > 1 && sqlite3_exec(connection, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK)
        synchronousBefore_ = level;
}

ReaderTurn::~ReaderTurn() {
    if (!db_) return;
    --db_->Turns().patient;
    --wanting;
    sqlite3* const connection = db_->Connection();
    if (synchronousBefore_ > 1 && connection)
        sqlite3_exec(connection, ("PRAGMA synchronous=" + std::to_string(synchronousBefore_)).c_str(), nullptr,
                     nullptr, nullptr);
}

namespace turns {

void InstallBusyWait(sqlite3* db, TORVO_BaseDataModule* module) {
    sqlite3_busy_handler(db, BusyWait, module);
    sqlite3_wal_hook(db, CommittedToLog, module);
    // A connection opened again while it gives way is interruptible again.
    if (module->Turns().givesWay) Register(module, true);
    if (module->Turns().background) ListOpenBackground(module, db);
}

void Forget(TORVO_BaseDataModule* module) {
    Register(module, false);
    ListBackground(module, false);
}

Wanting::Wanting(bool active) : active_(active) {
    if (active_) ++wanting;
}

Wanting::~Wanting() {
    if (active_) --wanting;
}

}  // namespace turns

}  // namespace orvo
