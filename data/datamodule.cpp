#include "data/datamodule.h"

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <system_error>

#include "common/appdir.h"
#include "common/ascii_case.h"
#include "common/encoder.h"
#include "common/log.h"
#include "common/util.h"
#include "data/bookfile.h"
#include "data/booklock.h"
#include "data/bookversion.h"
#include "data/headershim.h"
#include "data/jet_functions.h"
#include "data/row_values.h"
#include "data/statement.h"

namespace orvo {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Prepared statements kept per connection: more than the distinct texts of
// the largest save and the lists a page shows, at a few kilobytes each.
constexpr std::size_t kCachedStatements = 256;

// The field type of a declared column type.
std::optional<FieldType> typeOfDeclared(const char* decl) {
    if (!decl || !*decl) return std::nullopt;
    std::string d = UpperAscii(decl);
    std::string base;
    for (char c : d) {
        if (c == '(' || c == ' ') break;
        base += c;
    }
    static const char* const kBool[] = {"BIT", "BOOLEAN", "BOOL", "YESNO", "LOGICAL"};
    static const char* const kDate[] = {"DATE", "DATETIME", "TIME", "TIMESTAMP"};
    static const char* const kFloat[] = {"REAL", "DOUBLE", "FLOAT", "CURRENCY", "MONEY",
                                         "NUMERIC", "DECIMAL", "SINGLE", "NUMBER"};
    static const char* const kInt[] = {"INTEGER", "INT", "LONG", "COUNTER", "AUTOINCREMENT",
                                       "BIGINT", "SMALLINT", "TINYINT", "BYTE", "SHORT"};
    for (const char* k : kBool)
        if (base == k) return FieldType::Boolean;
    for (const char* k : kDate)
        if (base == k) return FieldType::DateTime;
    for (const char* k : kFloat)
        if (base == k) return FieldType::Float;
    for (const char* k : kInt)
        if (base == k) return FieldType::Integer;
    if (d.find("INT") != std::string::npos) return FieldType::Integer;
    return FieldType::String;
}

// Whether a value read from the engine can be held by a field of the type;
// `converted` is room for the conversion tried.
bool fits(const Cell& v, FieldType type, Cell& converted) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    switch (type) {
        case FieldType::String:
            return true;
        case FieldType::Integer:
            if (std::holds_alternative<std::int64_t>(v)) return true;
            if (auto* d = std::get_if<double>(&v))
                return std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) < 9.2e18;
            return DataSet::tryFromText(std::get<std::string>(v), type, converted);
        case FieldType::Float:
        case FieldType::Boolean:
            if (!std::holds_alternative<std::string>(v)) return true;
            return DataSet::tryFromText(std::get<std::string>(v), type, converted);
        case FieldType::DateTime:
            if (!std::holds_alternative<std::string>(v)) return true;
            return DataSet::tryFromText(std::get<std::string>(v), type, converted);
    }
    return false;
}

// The next wider type when a value does not fit: whole numbers widen to
// floating-point, everything else to text, so no stored value is lost.
FieldType widen(FieldType type) {
    return type == FieldType::Integer ? FieldType::Float : FieldType::String;
}


// Transactions go through BeginTrans, CommitTrans and RollbackTrans only, so
// the module's levels always match the connection's.
bool refuseControl(const Statement& st, std::string& error) {
    if (!st.controlsTransaction()) return true;
    error = "事务须由 BeginTrans、CommitTrans、RollbackTrans 控制";
    return false;
}

bool bindValue(sqlite3_stmt* stmt, int index, const SqlValue& v) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(v)) {
        rc = sqlite3_bind_null(stmt, index);
    } else if (auto* i = std::get_if<std::int64_t>(&v)) {
        rc = sqlite3_bind_int64(stmt, index, *i);
    } else if (auto* d = std::get_if<double>(&v)) {
        rc = sqlite3_bind_double(stmt, index, *d);
    } else {
        const std::string& s = std::get<std::string>(v);
        rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    return rc == SQLITE_OK;
}

}  // namespace

SqlValue sqlValueOf(const Cell& cell) {
    if (auto* i = std::get_if<std::int64_t>(&cell)) return *i;
    if (auto* d = std::get_if<double>(&cell)) return *d;
    if (auto* s = std::get_if<std::string>(&cell)) return *s;
    if (auto* b = std::get_if<bool>(&cell)) return std::int64_t{*b ? 1 : 0};
    return std::monostate{};
}

// Binds the caller's values to a prepared statement; every placeholder must
// get a value and every value a placeholder.
struct TORVO_BaseDataModule::Binder {
    const SqlParams* positional = nullptr;
    const SqlNamedParams* named = nullptr;

    bool operator()(sqlite3_stmt* stmt, std::string& error) const {
        const int count = sqlite3_bind_parameter_count(stmt);
        if (named) {
            std::set<int> bound;
            for (const auto& [name, value] : named->items) {
                std::string key = name;
                if (key.empty() || (key[0] != ':' && key[0] != '@' && key[0] != '$')) key.insert(0, ":");
                int index = sqlite3_bind_parameter_index(stmt, key.c_str());
                if (index == 0) {
                    error = "参数 " + key + " 不在语句中";
                    return false;
                }
                if (!bindValue(stmt, index, value)) {
                    error = "参数 " + key + " 绑定失败";
                    return false;
                }
                bound.insert(index);
            }
            if (static_cast<int>(bound.size()) != count) {
                error = "语句有 " + std::to_string(count) + " 个参数，给出 " + std::to_string(bound.size()) + " 个";
                return false;
            }
            return true;
        }
        const std::size_t given = positional ? positional->size() : 0;
        if (static_cast<std::size_t>(count) != given) {
            error = "语句有 " + std::to_string(count) + " 个参数，给出 " + std::to_string(given) + " 个";
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (sqlite3_bind_parameter_name(stmt, i + 1) && sqlite3_bind_parameter_name(stmt, i + 1)[0] != '?') {
                error = "命名参数须以名称绑定";
                return false;
            }
            if (!bindValue(stmt, i + 1, (*positional)[static_cast<std::size_t>(i)])) {
                error = "参数 " + std::to_string(i + 1) + " 绑定失败";
                return false;
            }
        }
        return true;
    }
};

// ---------------------------------------------------------------- lifecycle

namespace {

// SQLite allocates and frees a page cache of some 100 KB for every scratch
// table a statement opens. With the C library's default the freed memory at
// the heap's top goes back to the system each time and comes back page by
// page on the next statement: a save of many lines spent a third of its time
// in those calls. The process keeps up to 64 MB of freed heap instead.
// Blocks of up to 32 MB come from that heap too: by default each block from
// 128 KB up (a long list's reply text, its rows, its JSON tree) is mapped
// afresh and given back when freed, and every call of the list took the
// page faults of all of it again, most of the time of writing its reply.
void KeepFreedHeap() {
    static const bool kept = [] {
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TOP_PAD, 4 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        return true;
    }();
    (void)kept;
}

}  // namespace

TORVO_BaseDataModule::TORVO_BaseDataModule() : TORVO_BaseDataModule(DefaultDatabaseFile()) {}

TORVO_BaseDataModule::TORVO_BaseDataModule(std::filesystem::path databaseFile, BookCheck check,
                                           BookProgressReport progress)
    : file_(std::move(databaseFile)),
      check_(check),
      progress_(std::move(progress)),
      statements_(std::make_unique<StatementCache>(kCachedStatements)) {
    KeepFreedHeap();
    Open();
}

TORVO_BaseDataModule::~TORVO_BaseDataModule() { Close(); }

std::filesystem::path TORVO_BaseDataModule::DefaultDatabaseFile() {
    return BookFile(ProgramDir());
}

bool TORVO_BaseDataModule::Open() {
    if (db_) return true;
    refusal_.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec)) {
        TLog::Error("数据库连接失败：找不到数据库文件 " + file_.string());
        return false;
    }
    std::string lockError;
    if (!HoldBookShared(file_, std::chrono::milliseconds(kBusyTimeoutMs), lockError)) {
        TLog::Error("数据库连接失败：" + file_.string() + " " + lockError);
        return false;
    }
    sqlite3* db = nullptr;
    auto fail = [&](const std::string& what) {
        TLog::Error("数据库连接失败：" + file_.string() + " " + what);
        if (db) {
            // Nothing is written to a book that was not opened, not even the
            // pages of a write-ahead log it came with (an empty log goes as
            // the close removes it).
            std::error_code walError;
            const auto walBytes = std::filesystem::file_size(file_.string() + "-wal", walError);
            if (!walError && walBytes > 0) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close_v2(db);
        }
        ReleaseBookShared(file_);
        return false;
    };
    auto refuse = [&](const std::string& why) {
        refusal_ = why;
        return fail(why);
    };
    auto unreadable = [&](const std::string& reason) {
        return refuse(UnreadableBookMessage(file_, reason, ProgramDir()));
    };
    if (check_ == BookCheck::Version) {
        const std::string reason = UnreadableBookReason(file_);
        if (!reason.empty()) return unreadable(reason);
    }
    // A connection belongs to one thread at a time (the window's, or the
    // cost thread's own), so it is opened without a mutex of its own: in the
    // serialized mode every column read of every row took and released it,
    // some 15 % of a report that reads a few hundred thousand stored rows.
    int rc = OpenShimDatabase(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &db);
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    turns::InstallBusyWait(db, this);
    if (RegisterJetFunctions(db) != SQLITE_OK) return fail(sqlite3_errmsg(db));
    // Reading the schema proves the file is a database whose first page and
    // schema SQLite can read; then its version, before anything is written.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        const std::string reason = UnreadableBookReason(sqlite3_extended_errcode(db), message);
        if (check_ == BookCheck::Version && !reason.empty()) return unreadable(reason);
        return fail(message);
    }
    BookVersion found;
    if (check_ == BookCheck::Version) {
        found = ReadBookVersion(db);
        // Said with what the user can do instead.
        if (!found.refusal.empty()) return refuse(found.refusal + "\n" + RefusedVersionAdvice(found.version));
    }
    // Then the journal and the foreign keys; then a page cache of up to
    // 64 MB (taken as it fills), so that the lists and analyses of a book of
    // some years find the indexes they walk in memory rather than reading
    // them again from the file at every call; and as much for the scratch
    // tables a statement builds (its materialized parts, groupings and
    // sorts), which past the default 2 MB were written out to a temporary
    // file and read back: a month's rebuild of the sales totals groups some
    // 100,000 rows.
    const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", "PRAGMA cache_size=-65536",
                           "PRAGMA temp.cache_size=-65536"};
    for (const char* sql : setup) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            std::string m = msg ? msg : sqlite3_errmsg(db);
            sqlite3_free(msg);
            return fail(m);
        }
    }
    db_ = db;
    level_ = 0;
    failed_.clear();
    lost_ = false;
    if (check_ == BookCheck::Version && !bringForward(found)) {
        const std::string refusal = refusal_;
        Close();
        refusal_ = refusal;
        TLog::Error("数据库连接失败：" + file_.string() + " " + refusal);
        return false;
    }
    return true;
}

// The book at this program's version: an older one is brought forward
// here, held alone, after a dated backup of it. `found` is what its
// recorded version said when it was opened.
bool TORVO_BaseDataModule::bringForward(BookVersion found) {
    const int current = CurrentBookVersion();
    if (found.version == current) {
        if (RecordedBookVersion(db_) == current) return true;
        // A book from before versions were recorded, of the first version:
        // it records its version now.
        std::string error;
        if (ApplyUpgradeSteps(current, error)) return true;
        refusal_ = error;
        return false;
    }
    const std::string need = "账簿需要从数据版本 " + std::to_string(found.version) + " 升级到 " + std::to_string(current);
    ExclusiveBook exclusive(file_);
    if (!exclusive.ok()) {
        refusal_ = need + "，但" + exclusive.error();
        return false;
    }
    if (ShimOpenCount(file_) > 1) {
        refusal_ = need + "，但本程序的其他连接仍打开着它";
        return false;
    }
    // Another process may have brought it forward before the book was ours.
    found = ReadBookVersion(db_);
    if (!found.refusal.empty()) {
        refusal_ = found.refusal + "\n" + RefusedVersionAdvice(found.version);
        return false;
    }
    if (found.version == current) return true;
    // Whoever shows the progress hears when it is over, however it ends.
    struct FinishedReport {
        const BookProgressReport& progress;
        ~FinishedReport() {
            if (progress) progress(BookProgress{BookProgress::Stage::Finished, 0, 0, {}});
        }
    } finished{progress_};
    std::string error;
    // A book too large for the backup file's format is kept as a copy of
    // its own file, which replaces data/erpdb.mdb as it is.
    const std::filesystem::path kept =
        backupInto(ProgramDir() / "BackUP", error, !tooLargeToCompress(), progress_);
    if (kept.empty()) {
        refusal_ = need + "，但升级前无法备份账簿：" + error;
        return false;
    }
    TLog::Warn(need + "；升级前的账簿已备份为 " + kept.string());
    if (!ApplyUpgradeSteps(found.version, error)) {
        refusal_ = error + "；升级前的账簿保存在 " + kept.string();
        return false;
    }
    compactIfMostlyFree();
    return true;
}

// Steps that rebuild or drop large tables leave their pages free in the
// file, which then keeps its old size for good (and every backup copies
// it). While the book is held alone after an upgrade, a VACUUM gives them
// back once they are a thirty-second of the file or more: a step that
// rewrites a book's largest tables in less room frees a few hundred
// megabytes of four gigabytes (6 %), having written part of the new rows
// past the end of the file, which would otherwise end the upgrade larger
// than it began. The VACUUM of such a book takes a minute or two. It is
// all or nothing: a failure (a full disk, a kill) leaves the upgraded book
// as it was, which is only noted.
void TORVO_BaseDataModule::compactIfMostlyFree() {
    constexpr std::int64_t kCompactAtFreeShare = 32;  // one part in so many of the file
    sqlite3_stmt* st = nullptr;
    std::int64_t freePages = 0, pages = 0, pageSize = 0;
    if (sqlite3_prepare_v2(db_,
                           "SELECT freelist_count, page_count, page_size FROM pragma_freelist_count(), "
                           "pragma_page_count(), pragma_page_size()",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        freePages = sqlite3_column_int64(st, 0);
        pages = sqlite3_column_int64(st, 1);
        pageSize = sqlite3_column_int64(st, 2);
    }
    sqlite3_finalize(st);
    const auto freeBytes = static_cast<std::uint64_t>(freePages * pageSize);
    if (freePages * kCompactAtFreeShare < pages || freeBytes < kCompactAtFreeBytes) return;
    if (progress_) progress_(BookProgress{BookProgress::Stage::Compact, 0, freeBytes, {}});
    std::string why;
    // The log holds every page the VACUUM rewrote: it is copied back and
    // emptied at once rather than left at the book's size.
    if (!execPlain("VACUUM", &why) || !execPlain("PRAGMA wal_checkpoint(TRUNCATE)", &why))
        TLog::Warn("升级后的账簿未能整理：" + why);
}

namespace {

std::string megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

std::string BookProgressText(const BookProgress& progress) {
    const bool restore = progress.work == BookProgress::Work::Restore;
    // A restore backs up the book it replaces; an upgrade, the book it
    // brings forward.
    const std::string backup = restore ? "恢复前备份当前账簿" : "升级前备份账簿";
    switch (progress.stage) {
        case BookProgress::Stage::Unpack:
            return "解压备份文件：已解压 " + megabytes(progress.done) + " / " + megabytes(progress.total);
        case BookProgress::Stage::Check:
            return "检查备份文件的数据结构和完整性";
        case BookProgress::Stage::Copy:
            return backup + "：已复制 " + megabytes(progress.done) + " / " + megabytes(progress.total);
        case BookProgress::Stage::Compress:
            return backup + "：已压缩 " + megabytes(progress.done) + " / " + megabytes(progress.total);
        case BookProgress::Stage::Step:
            return std::string(restore ? "升级备份文件" : "升级账簿") + "：第 " + std::to_string(progress.done) + "/" +
                   std::to_string(progress.total) + " 步 " + progress.step;
        case BookProgress::Stage::Compact:
            return "整理升级后的账簿：收回 " + megabytes(progress.total) + " 空闲空间";
        case BookProgress::Stage::Finished:
            return restore ? "数据恢复结束" : "账簿升级结束";
    }
    return {};
}

bool TORVO_BaseDataModule::tooLargeToCompress() {
    sqlite3_stmt* st = nullptr;
    std::int64_t bytes = 0;
    if (sqlite3_prepare_v2(db_, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        bytes = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return bytes > static_cast<std::int64_t>(kLargestCompressedFile);
}

bool TORVO_BaseDataModule::ApplyUpgradeSteps(int fromVersion, std::string& error) {
    if (!db_ && !Open()) {
        error = "数据库未连接";
        return false;
    }
    const std::vector<UpgradeStep> steps = UpgradeSteps();
    const auto toApply = static_cast<std::uint64_t>(
        std::count_if(steps.begin(), steps.end(), [&](const UpgradeStep& step) { return step.version > fromVersion; }));
    std::uint64_t begun = 0;
    for (const UpgradeStep& step : steps) {
        if (step.version <= fromVersion) continue;
        if (progress_) progress_(BookProgress{BookProgress::Stage::Step, ++begun, toApply, step.name});
        try {
            BeginTrans();
        } catch (const DataModuleError& e) {
            error = "账簿升级失败：步骤 " + step.name + " 无法开始事务：" + e.what();
            return false;
        }
        std::string why;
        bool ok = execPlain(RewriteJetSql(step.sql).c_str(), &why);
        if (ok && !step.code.empty()) {
            const UpgradeCode code = UpgradeCodeNamed(step.code);
            try {
                ok = code ? code(*this, why) : (why = "本程序没有步骤代码 " + step.code, false);
            } catch (const std::exception& e) {
                ok = false;
                why = e.what();
            }
        }
        if (ok && TransactionFailed()) {
            ok = false;
            why = "步骤中有语句执行失败（见日志）";
        }
        if (ok) ok = execPlain(("PRAGMA user_version=" + std::to_string(step.version)).c_str(), &why);
        if (!ok || !CommitTrans()) {
            if (InTransaction()) RollbackTrans();
            error = "账簿升级失败：步骤 " + step.name + "：" + (why.empty() ? "提交失败" : why);
            TLog::Error(error);
            return false;
        }
        TLog::Warn("账簿已升级到数据版本 " + std::to_string(step.version) + "（" + step.name + "）");
    }
    // A book that said 0 and needed no step records its version now.
    const int current = CurrentBookVersion();
    if (RecordedBookVersion(db_) != current &&
        !execPlain(("PRAGMA user_version=" + std::to_string(current)).c_str(), &error)) {
        error = "账簿升级失败：无法记录数据版本：" + error;
        TLog::Error(error);
        return false;
    }
    return true;
}

void TORVO_BaseDataModule::Close() {
    if (!db_) return;
    turns::Forget(this);
    if (level_ > 0) TLog::Warn("-------------事务未关闭------------ 关闭连接，未提交的修改已回滚");
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Every kept statement finalized first, so the file is really closed.
    statements_->clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    ReleaseBookShared(file_);
    level_ = 0;
    failed_.clear();
    lost_ = false;
    onCommit_.clear();
}

bool TORVO_BaseDataModule::RefreshConn() {
    Close();
    return Open();
}

void TORVO_BaseDataModule::ensureOpen() {
    if (db_) return;
    if (!Open()) throw DataModuleError("数据库连接失败：" + file_.string());
}

bool TORVO_BaseDataModule::TakeGaveWay() { return std::exchange(turns_.gaveWay, false); }

bool TORVO_BaseDataModule::gaveWayJustNow() {
    if (!turns_.givesWay || !db_) return false;
    // Interrupted; or, having given way already, the lock not waited for
    // or the transaction the interruption rolled back.
    const int code = sqlite3_errcode(db_) & 0xff;
    if (code != SQLITE_INTERRUPT && !(turns_.gaveWay && (code == SQLITE_BUSY || lost_))) return false;
    turns_.gaveWay = true;
    return true;
}

bool TORVO_BaseDataModule::execPlain(const char* sql, std::string* error) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errmsg(db_);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

int TORVO_BaseDataModule::RowsAffected() const { return lastChanges_; }

std::int64_t TORVO_BaseDataModule::LastInsertId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

// ---------------------------------------------------------------- transactions

void TORVO_BaseDataModule::markFailed() {
    if (level_ == 0) return;
    failed_.back() = true;
    // Some failures (I/O, full disk, OR ROLLBACK conflicts) make the engine
    // roll the whole transaction back; what follows must not autocommit.
    if (db_ && sqlite3_get_autocommit(db_)) lost_ = true;
}

void TORVO_BaseDataModule::FailTransaction() {
    if (level_ > 0) failed_.back() = true;
}

bool TORVO_BaseDataModule::TransactionFailed() const {
    if (level_ == 0) return false;
    return lost_ || std::find(failed_.begin(), failed_.end(), true) != failed_.end();
}

bool TORVO_BaseDataModule::EndLeftoverTransaction() {
    if (level_ > 0 || !db_ || sqlite3_get_autocommit(db_)) return false;
    std::string error;
    if (!execPlain("ROLLBACK", &error)) TLog::Error("回滚事务失败：" + error);
    TLog::Warn("连接上留有未结束的事务，已回滚");
    return true;
}

int TORVO_BaseDataModule::BeginTrans() {
    ensureOpen();
    EndLeftoverTransaction();
    if (level_ > 0 && lost_) {
        // Nothing to nest into any more: keep the levels paired, the
        // outermost commit reports the failure.
        failed_.push_back(true);
        return ++level_;
    }
    std::string error;
    const std::string sql =
        level_ == 0 ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT orvo_level_" + std::to_string(level_ + 1);
    // Taking the write lock: work of this process that gives way lets go
    // of it meanwhile.
    const turns::Wanting wanting(level_ == 0 && !turns_.givesWay);
    if (!execPlain(sql.c_str(), &error)) {
        if (gaveWayJustNow()) {
            TLog::Debug("后台工作让出数据库：" + error);
            throw DataModuleError("开始事务失败：" + error);
        }
        TLog::Error("开始事务失败：" + error);
        if ((sqlite3_errcode(db_) & 0xff) == SQLITE_BUSY) throw BookBusyError("开始事务失败：" + error);
        throw DataModuleError("开始事务失败：" + error);
    }
    failed_.push_back(false);
    return ++level_;
}

bool TORVO_BaseDataModule::CommitTrans() {
    if (level_ == 0 || !db_) {
        TLog::Error("提交事务失败：没有打开的事务");
        return false;
    }
    const bool failedHere = failed_.back();
    if (level_ > 1) {
        bool ok = true;
        std::string error;
        if (!lost_) ok = execPlain(("RELEASE orvo_level_" + std::to_string(level_)).c_str(), &error);
        if (!ok) TLog::Error("提交事务失败：" + error);
        failed_.pop_back();
        // What the released level asked for now belongs to the enclosing one.
        for (auto& entry : onCommit_)
            if (entry.first == level_) entry.first = level_ - 1;
        --level_;
        if (failedHere || !ok) failed_.back() = true;
        return ok;
    }
    const bool failed = failedHere || lost_;
    level_ = 0;
    failed_.clear();
    lost_ = false;
    auto actions = std::move(onCommit_);
    onCommit_.clear();
    if (failed) {
        if (!sqlite3_get_autocommit(db_)) execPlain("ROLLBACK");
        TLog::Error("提交事务失败：事务中有语句执行失败，全部修改已回滚");
        return false;
    }
    std::string error;
    if (!execPlain("COMMIT", &error)) {
        if (!sqlite3_get_autocommit(db_)) execPlain("ROLLBACK");
        TLog::Error("提交事务失败：" + error + "，全部修改已回滚");
        return false;
    }
    for (auto& entry : actions) entry.second();
    return true;
}

void TORVO_BaseDataModule::OnCommit(std::function<void()> action) {
    if (level_ == 0) {
        action();
        return;
    }
    onCommit_.emplace_back(level_, std::move(action));
}

bool TORVO_BaseDataModule::RollbackTrans() {
    if (level_ == 0 || !db_) {
        TLog::Error("回滚事务失败：没有打开的事务");
        return false;
    }
    std::erase_if(onCommit_, [this](const auto& entry) { return entry.first >= level_; });
    if (level_ > 1) {
        if (!lost_) {
            const std::string name = "orvo_level_" + std::to_string(level_);
            std::string error;
            if (!execPlain(("ROLLBACK TO " + name).c_str(), &error) ||
                !execPlain(("RELEASE " + name).c_str(), &error)) {
                TLog::Error("回滚事务失败：" + error);
                failed_.pop_back();
                --level_;
                failed_.back() = true;
                return false;
            }
        }
        failed_.pop_back();
        --level_;
        return true;
    }
    if (!sqlite3_get_autocommit(db_)) execPlain("ROLLBACK");
    level_ = 0;
    failed_.clear();
    lost_ = false;
    return true;
}

// ---------------------------------------------------------------- ExeSQL

bool TORVO_BaseDataModule::execForm(std::string_view sql, const Binder& bind,
                                    const std::function<void(sqlite3_stmt*)>* onRow) {
    ensureOpen();
    std::string error;
    bool ok = false;
    if (level_ > 0 && lost_) {
        error = "事务已被数据库回滚，语句未执行";
    } else {
        Statement st;
        if (st.prepare(db_, sql, error, statements_.get()) && refuseControl(st, error) && bind(st.get(), error)) {
            ok = onRow ? st.runToEnd(error, *onRow) : st.runToEnd(error);
            lastChanges_ = sqlite3_changes(db_);
        }
    }
    if (!ok) {
        if (gaveWayJustNow()) {
            TLog::Debug("后台工作让出数据库，语句中断：" + std::string(sql));
        } else {
            TLog::Error("SQL语句执行失败：" + std::string(sql));
            TLog::ErrorEx(DataModuleError(error));
        }
        markFailed();
    }
    return ok;
}

namespace {

// The fields of a query's result. Repeated names (a join selecting two id
// columns) get a suffix, so every field stays reachable by name.
void AddResultFields(DataSet& qry, const std::vector<std::string>& names, const std::vector<FieldType>& types) {
    for (std::size_t c = 0; c < names.size(); ++c) {
        std::string name = names[c];
        for (int k = 1; qry.hasField(name); ++k) name = names[c] + "_" + std::to_string(k);
        qry.addField(name, types[c]);
    }
}

}  // namespace

bool TORVO_BaseDataModule::stepQuery(std::string_view sql, const Binder& bind,
                                     const std::function<bool(sqlite3_stmt*)>& onRow, QueryColumns& columns,
                                     std::string& error, bool& noRows) {
    ensureOpen();
    noRows = false;
    if (level_ > 0 && lost_) {
        error = "事务已被数据库回滚，语句未执行";
        return false;
    }
    Statement st;
    if (!st.prepare(db_, sql, error, statements_.get()) || !refuseControl(st, error) || !bind(st.get(), error))
        return false;
    // The columns are read once the statement has run: a kept statement
    // whose tables changed since it was prepared is prepared again by its
    // first step, and may then have other columns ("select *" over a table
    // given a column).
    const bool ok = st.runWhile(error, onRow);
    lastChanges_ = sqlite3_changes(db_);
    if (!ok) return false;
    const int count = sqlite3_column_count(st.get());
    if (count == 0) {
        noRows = true;
        error = "语句没有返回记录集";
        return false;
    }
    for (int c = 0; c < count; ++c) {
        const char* name = sqlite3_column_name(st.get(), c);
        columns.names.emplace_back(name ? name : "");
        columns.declared.push_back(typeOfDeclared(sqlite3_column_decltype(st.get(), c)));
    }
    return true;
}

void TORVO_BaseDataModule::queryFailed(std::string_view sql, const std::string& error, bool noRows) {
    if (gaveWayJustNow()) {
        TLog::Debug("后台工作让出数据库，语句中断：" + std::string(sql));
    } else {
        TLog::Error("SQL语句执行失败：" + std::string(sql));
        TLog::Error("错误信息：" + error);
    }
    if (!noRows) markFailed();
}

int TORVO_BaseDataModule::queryForm(DataSet& qry, std::string_view sql, const Binder& bind) {
    qry.clear();
    std::string error;
    bool noRows = false;
    QueryColumns columns;
    std::vector<std::vector<Cell>> rows;
    const bool ok = stepQuery(
        sql, bind,
        [&](sqlite3_stmt* s) {
            FillColumnCells(rows.emplace_back(), s);
            return true;
        },
        columns, error, noRows);
    if (ok) {
        try {
            // Declared type first; an expression column takes the storage
            // class of its first value. A value the type cannot hold widens
            // the field rather than being lost: in one walk over the rows,
            // each column's type widens until the row's value fits it.
            const std::vector<std::string>& names = columns.names;
            std::vector<FieldType> types(names.size(), FieldType::String);
            std::vector<std::size_t> narrow;  // the columns not of text
            for (std::size_t c = 0; c < names.size(); ++c) {
                if (columns.declared[c]) {
                    types[c] = *columns.declared[c];
                } else {
                    for (const auto& row : rows) {
                        const Cell& v = row[c];
                        if (std::holds_alternative<std::monostate>(v)) continue;
                        if (std::holds_alternative<std::int64_t>(v)) types[c] = FieldType::Integer;
                        else if (std::holds_alternative<double>(v)) types[c] = FieldType::Float;
                        break;
                    }
                }
                if (types[c] != FieldType::String) narrow.push_back(c);
            }
            Cell converted;
            if (!narrow.empty())
                for (const auto& row : rows)
                    for (const std::size_t c : narrow)
                        while (types[c] != FieldType::String && !fits(row[c], types[c], converted))
                            types[c] = widen(types[c]);
            AddResultFields(qry, names, types);
            for (auto& row : rows) qry.appendRow(std::move(row));
            qry.first();
            return static_cast<int>(qry.recordCount());
        } catch (const std::exception& e) {
            error = e.what();
            qry.clear();
        }
    }
    queryFailed(sql, error, noRows);
    return -1;
}

RowSets TORVO_BaseDataModule::ExeSQLInSets(std::string_view sql, const SqlParams& params, std::size_t rowsPerSet,
                                          const std::function<bool(DataSet& rows)>& onSet) {
    // The result's fields, as each set gets them, once the first row is read.
    std::vector<FieldDef> fields;
    std::vector<std::size_t> narrow;  // the columns not of text
    // The rows of the set being read: those a set handed over left in it
    // are filled again, their texts written into the room they have, so
    // that reading set after set allocates next to nothing.
    std::vector<std::vector<Cell>> rows;
    std::size_t filled = 0;
    Cell converted;
    DataSet set;
    bool unfixed = false, stopped = false;
    const auto handOver = [&] {
        set.clear();
        for (const FieldDef& f : fields) set.addField(f.name, f.type, f.size);
        try {
            for (std::size_t r = 0; r < filled; ++r) set.appendRow(std::move(rows[r]));
        } catch (const DataSetError&) {
            unfixed = true;  // the query form reports it
            return false;
        }
        // As the query form leaves its result: on its first row.
        set.first();
        stopped = !onSet(set);
        rows = set.takeRows();
        filled = 0;
        // Put the cells back in the query's column order where the reader
        // only reordered the fields (decrypting moves the id to the end):
        // a column's next value then goes into the cell its last one held.
        const std::vector<FieldDef>& left = set.fieldDefs();
        if (left.size() == fields.size()) {
            std::vector<std::size_t> from(fields.size());  // the column each field of the set holds
            std::vector<bool> taken(fields.size(), false);
            bool reordered = true;
            for (std::size_t f = 0; f < left.size() && reordered; ++f) {
                std::size_t c = 0;
                while (c < fields.size() && (taken[c] || fields[c].name != left[f].name)) ++c;
                reordered = c < fields.size();
                if (reordered) {
                    from[f] = c;
                    taken[c] = true;
                }
            }
            if (reordered) {
                // Cells are swapped, never copied: their texts keep their room.
                std::vector<Cell> put(fields.size());
                for (auto& row : rows) {
                    if (row.size() != fields.size()) continue;
                    for (std::size_t f = 0; f < row.size(); ++f) put[from[f]].swap(row[f]);
                    row.swap(put);
                }
            }
        }
        return !stopped;
    };
    std::string error;
    bool noRows = false;
    QueryColumns columns;
    const bool ok = stepQuery(
        sql, Binder{&params, nullptr},
        [&](sqlite3_stmt* s) {
            if (fields.empty()) {
                // The fields the whole result gets when every column
                // declares its type and every value fits it.
                std::vector<std::string> names;
                std::vector<FieldType> types;
                for (int c = 0; c < sqlite3_column_count(s); ++c) {
                    const auto declared = typeOfDeclared(sqlite3_column_decltype(s, c));
                    if (!declared) {
                        unfixed = true;
                        return false;
                    }
                    const char* name = sqlite3_column_name(s, c);
                    names.emplace_back(name ? name : "");
                    types.push_back(*declared);
                    if (*declared != FieldType::String) narrow.push_back(types.size() - 1);
                }
                AddResultFields(set, names, types);
                fields = set.fieldDefs();
            }
            if (filled == rows.size()) rows.emplace_back();
            std::vector<Cell>& row = rows[filled++];
            FillColumnCells(row, s);
            for (const std::size_t c : narrow) {
                if (!fits(row[c], fields[c].type, converted)) {
                    unfixed = true;
                    return false;
                }
            }
            return filled < rowsPerSet || handOver();
        },
        columns, error, noRows);
    if (ok && !unfixed && !stopped && filled > 0) handOver();
    if (!ok) {
        queryFailed(sql, error, noRows);
        return RowSets::Failed;
    }
    if (unfixed) return RowSets::Unfixed;
    return stopped ? RowSets::Stopped : RowSets::Done;
}

bool TORVO_BaseDataModule::ExeSQL(std::string_view sql) { return execForm(sql, Binder{}); }

bool TORVO_BaseDataModule::ExeSQL(std::string_view sql, const SqlParams& params) {
    return execForm(sql, Binder{&params, nullptr});
}

bool TORVO_BaseDataModule::ExeSQL(std::string_view sql, const SqlNamedParams& params) {
    return execForm(sql, Binder{nullptr, &params});
}

int TORVO_BaseDataModule::ExeSQL(DataSet& qry, std::string_view sql) { return queryForm(qry, sql, Binder{}); }

int TORVO_BaseDataModule::ExeSQL(DataSet& qry, std::string_view sql, const SqlParams& params) {
    return queryForm(qry, sql, Binder{&params, nullptr});
}

int TORVO_BaseDataModule::ExeSQL(DataSet& qry, std::string_view sql, const SqlNamedParams& params) {
    return queryForm(qry, sql, Binder{nullptr, &params});
}

bool TORVO_BaseDataModule::ExeSQLRows(std::string_view sql, const SqlParams& params,
                                      const std::function<void(sqlite3_stmt*)>& onRow) {
    return execForm(sql, Binder{&params, nullptr}, &onRow);
}

// ---------------------------------------------------------------- settings

namespace {

// Reads the first row of a one-statement query without logging; nothing when
// there is no row or the query fails.
std::optional<std::vector<Cell>> firstRow(sqlite3* db, StatementCache* cache, std::string_view sql,
                                          const SqlParams& params, bool* failed = nullptr) {
    Statement st;
    std::string error;
    std::optional<std::vector<Cell>> out;
    bool ok = st.prepare(db, sql, error, cache);
    for (std::size_t i = 0; ok && i < params.size(); ++i) ok = bindValue(st.get(), static_cast<int>(i + 1), params[i]);
    if (ok) {
        ok = st.runToEnd(error, [&](sqlite3_stmt* s) {
            if (out) return;
            std::vector<Cell> row;
            FillColumnCells(row, s);
            out = std::move(row);
        });
    }
    if (failed) *failed = !ok;
    return ok ? out : std::nullopt;
}

std::string textOf(const Cell& v) { return DataSet::textForm(v, FieldType::String); }

// A setting read as a 32-bit integer the way the counter is stored: decimal
// digits with an optional sign and leading blanks.
std::optional<int> integerOf(const Cell& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        if (*i < INT_MIN || *i > INT_MAX) return std::nullopt;
        return static_cast<int>(*i);
    }
    if (!std::holds_alternative<std::string>(v)) return std::nullopt;
    std::string_view s = std::get<std::string>(v);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 10) return std::nullopt;
    long long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

bool isIdentifier(std::string_view s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

std::string TORVO_BaseDataModule::GetConfigValue(std::string_view key) {
    ensureOpen();
    auto row = firstRow(db_, statements_.get(), "select a3 from t01a11 where a2=? order by id", {std::string(key)});
    return row ? textOf((*row)[0]) : std::string();
}

bool TORVO_BaseDataModule::SetConfigValue(std::string_view key, std::string_view value) {
    if (!db_ && !Open()) return false;
    bool failed = false;
    auto row = firstRow(db_, statements_.get(), "select id from t01a11 where a2=? order by id", {std::string(key)},
                        &failed);
    if (failed) return false;
    Statement st;
    std::string error;
    bool ok;
    if (row) {
        ok = st.prepare(db_, "update t01a11 set a3=? where id=?", error, statements_.get()) &&
             bindValue(st.get(), 1, std::string(value)) && bindValue(st.get(), 2, sqlValueOf((*row)[0]));
    } else {
        ok = st.prepare(db_, "insert into t01a11 (a2, a3) values (?, ?)", error, statements_.get()) &&
             bindValue(st.get(), 1, std::string(key)) && bindValue(st.get(), 2, std::string(value));
    }
    return ok && st.runToEnd(error);
}

int TORVO_BaseDataModule::InvalidCount() {
    ensureOpen();
    auto row = firstRow(db_, statements_.get(), "select a1,a2,a3 from t01a11 where a2='InValidCount' order by id", {});
    if (!row) return 0;
    return integerOf((*row)[2]).value_or(50);
}

bool TORVO_BaseDataModule::SetInvalidCount(int i) {
    if (!db_ && !Open()) return false;
    bool failed = false;
    auto row = firstRow(db_, statements_.get(), "select id,a3 from t01a11 where a2='InValidCount' order by id", {},
                        &failed);
    if (failed) return false;
    Statement st;
    std::string error;
    bool ok;
    if (!row) {
        ok = st.prepare(db_, "insert into t01a11 (a1, a2, a3) values ('0', 'InValidCount', ?)", error,
                        statements_.get()) &&
             bindValue(st.get(), 1, std::string(i > 0 ? "1" : "0"));
    } else {
        std::string value = "0";
        if (i > 0) {
            int current = integerOf((*row)[1]).value_or(1);
            value = std::to_string(current == INT_MAX ? current : current + 1);
        }
        ok = st.prepare(db_, "update t01a11 set a3=? where id=?", error, statements_.get()) &&
             bindValue(st.get(), 1, value) && bindValue(st.get(), 2, sqlValueOf((*row)[0]));
    }
    return ok && st.runToEnd(error);
}

// ---------------------------------------------------------------- others

bool TORVO_BaseDataModule::ApplyUpdate(const std::vector<std::string>& functions) {
    if (functions.empty()) return false;
    try {
        BeginTrans();
    } catch (const std::exception&) {
        TLog::Error("执行升级脚本错误！");
        return false;
    }
    SqlParams names(functions.begin(), functions.end());
    std::string in = "?";
    for (std::size_t i = 1; i < functions.size(); ++i) in += ",?";
    bool ok = ExeSQL("update t01a14 set a8=1");
    ok = ExeSQL("update t01a14 set a8=0 where a2 in (" + in + ")", names) && ok;
    ok = CommitTrans() && ok;
    if (!ok) TLog::Error("执行升级脚本错误！");
    return ok;
}

bool TORVO_BaseDataModule::CheckInitDBPwd(std::string_view pwd) {
    ensureOpen();
    // The key column compares without regard to case, so this finds the row
    // the settings module writes as 'InitDBPassWord'.
    auto row = firstRow(db_, statements_.get(), "select a3 from t01a11 where a2='InitDBPassword' order by id", {});
    if (!row) return true;
    return TORVO_Encoder::MD5(pwd) == textOf((*row)[0]);
}

std::int64_t TORVO_BaseDataModule::GetMaxID(std::string_view idField, std::string_view table) {
    if (!isIdentifier(idField) || !isIdentifier(table)) {
        TLog::Error("GetMaxID: 非法的字段名或表名");
        return -1;
    }
    ensureOpen();
    bool failed = false;
    auto row = firstRow(db_, statements_.get(), "select Max(" + std::string(idField) + ") from " + std::string(table),
                        {}, &failed);
    if (failed) {
        TLog::Error("SQL语句执行失败：select Max(" + std::string(idField) + ") from " + std::string(table));
        return -1;
    }
    if (!row) return 1;
    const Cell& v = (*row)[0];
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::nearbyint(*d));
    if (auto* s = std::get_if<std::string>(&v)) return integerOf(*s).value_or(0);
    return 0;  // null: an empty table
}

std::string TORVO_BaseDataModule::GetSql(std::string_view sqlId) {
    ensureOpen();
    auto row =
        firstRow(db_, statements_.get(), "select id,a1 from t01a32 where id=? order by id", {std::string(sqlId)});
    if (!row) return {};
    return TORVO_Encoder::SQLDecrypt(textOf((*row)[1]));
}

bool TORVO_BaseDataModule::UncrypMDB() { return WriteHeaderBlock(file_, titlestr); }

bool TORVO_BaseDataModule::EncrypMDB() { return WriteHeaderBlock(file_, titlestr2); }

void AssignColumnCell(Cell& cell, sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            cell = static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
            return;
        case SQLITE_FLOAT:
            cell = sqlite3_column_double(stmt, column);
            return;
        case SQLITE_NULL:
            cell = Cell{};
            return;
        default: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            const auto n = p ? static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)) : 0;
            if (auto* held = std::get_if<std::string>(&cell))
                held->assign(p ? p : "", n);
            else
                cell = std::string(p ? p : "", n);
        }
    }
}

Cell ColumnCell(sqlite3_stmt* stmt, int column) {
    Cell cell;
    AssignColumnCell(cell, stmt, column);
    return cell;
}

void FillColumnCells(std::vector<Cell>& row, sqlite3_stmt* stmt) {
    const int columns = sqlite3_column_count(stmt);
    row.resize(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) AssignColumnCell(row[static_cast<std::size_t>(c)], stmt, c);
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string_view();
}

}  // namespace orvo
