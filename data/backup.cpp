// Backup, restore and initialisation of the database.

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <regex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "common/appdir.h"
#include "common/log.h"
#include "common/util.h"
#include "data/booklayout.h"
#include "data/booklock.h"
#include "data/bookversion.h"
#include "data/datamodule.h"
#include "data/headershim.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// What a backup copies at each step: reports of its progress come this
// often, and the copy's cost per step stays the same.
constexpr std::int64_t kCopyStepBytes = std::int64_t{8} << 20;

// A name beside `target` that nothing else uses: hidden, with the process id
// and a counter. RemoveUnfinishedWork knows these names: a change here
// changes the patterns there.
fs::path scratchPath(const fs::path& target, const char* tag) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    for (;;) {
        fs::path p = target.parent_path() /
                     ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                      std::to_string(counter++) + tag);
        if (!fs::exists(p, ec)) return p;
    }
}

void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// The side files SQLite keeps beside a database file.
void removeSideFiles(const fs::path& db) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) removeQuietly(db.string() + suffix);
}

// Moves `from` to `to` only when `to` does not exist. False with EEXIST in
// errno when it does.
bool moveNoReplace(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // Hard links unsupported here: check first, then rename.
    std::error_code ec;
    if (fs::exists(to, ec)) {
        errno = EEXIST;
        return false;
    }
    fs::rename(from, to, ec);
    if (ec) errno = ec.value();
    return !ec;
}

// A refusal of a restore file, with the reason the user is told.
class NotABook : public FileCompressionError {
public:
    explicit NotABook(const std::string& reason) : FileCompressionError(reason) {}
};

std::uint32_t bigEndian32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The first bytes of a book, as the decompression of a restore file meets
// them, before it writes anything: our header block over SQLite's header,
// a page size SQLite knows, and a length that is a whole number of pages
// (the number of pages the header records, when it records one).
constexpr std::size_t kBookHeadBytes = 100;
void checkBookHead(std::string_view head, std::uint64_t declared) {
    if (head.size() < kBookHeadBytes || std::memcmp(head.data(), titlestr2.data(), titlestr2.size()) != 0)
        throw NotABook("不是本系统的数据库文件");
    std::uint32_t pageSize = static_cast<std::uint32_t>(static_cast<unsigned char>(head[16])) << 8 |
                             static_cast<unsigned char>(head[17]);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) throw NotABook("不是本系统的数据库文件");
    if (declared % pageSize != 0) throw NotABook("备份文件的长度与其内容不符");
    const std::uint32_t changeCounter = bigEndian32(head, 24), pages = bigEndian32(head, 28),
                        validFor = bigEndian32(head, 92);
    if (pages != 0 && validFor == changeCounter && std::uint64_t{pages} * pageSize != declared)
        throw NotABook("备份文件的长度与其内容不符");
}

// The largest key or key counter a restored book may hold: 2^53. Keys reach
// the pages as numbers, which a page's script holds exactly up to there,
// and a counter at most there leaves more than nine quintillion keys before
// an AUTOINCREMENT table is full (SQLite refuses every insert beyond
// 2^63 - 1).
constexpr std::int64_t kLargestKey = std::int64_t{1} << 53;

// SQLite's own tables in a backup whose layout is ours: each key counter
// (sqlite_sequence) names a table of the book, is a whole number at least
// that table's largest key and at most kLargestKey, and each table counting
// its keys so (AUTOINCREMENT) holds no key beyond it; the planner's
// statistics (sqlite_stat1, sqlite_stat4) name only the book's own tables
// and their own indexes. A counter at the end of its range makes every
// later insert into its table fail; statistics of tables the book does not
// have mislead nothing but are no part of a book of ours.
bool checkSqliteTables(sqlite3* db, std::string& error) {
    // The first value of a statement, its one parameter (if any) bound.
    const auto scalar = [&](const std::string& sql, const std::string* parameter, std::int64_t& out) {
        sqlite3_stmt* st = nullptr;
        const bool read =
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            (!parameter || sqlite3_bind_text(st, 1, parameter->data(), static_cast<int>(parameter->size()),
                                             SQLITE_TRANSIENT) == SQLITE_OK) &&
            sqlite3_step(st) == SQLITE_ROW;
        if (read) out = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return read;
    };
    const auto texts = [&](const std::string& sql, std::vector<std::string>& out) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            out.emplace_back(text ? text : "");
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };
    const auto quoted = [](const std::string& name) {
        std::string out = "\"";
        for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        return out + "\"";
    };
    const std::string ownTable =
        "SELECT 1 FROM sqlite_master m WHERE m.type = 'table' AND m.name = %s COLLATE NOCASE "
        "AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
    const auto named = [&](const std::string& what) {
        std::string sql = ownTable;
        return sql.replace(sql.find("%s"), 2, what);
    };

    std::vector<std::string> present;
    if (!texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
               "('sqlite_sequence', 'sqlite_stat1', 'sqlite_stat4')",
               present)) {
        error = "数据库文件已损坏";
        return false;
    }
    const auto has = [&](const char* table) { return std::find(present.begin(), present.end(), table) != present.end(); };

    // The counters: every row names a table of the book once and holds a
    // whole number no larger than kLargestKey.
    const std::string limit = std::to_string(kLargestKey);
    std::vector<std::string> bad;
    if (has("sqlite_sequence") &&
        !texts("SELECT ifnull(s.name, '') FROM sqlite_sequence s WHERE NOT EXISTS (" + named("s.name") +
                   ") OR typeof(s.seq) <> 'integer' OR s.seq < 0 OR s.seq > " + limit +
                   " OR (SELECT count(*) FROM sqlite_sequence t WHERE t.name = s.name COLLATE NOCASE) > 1",
               bad)) {
        error = "数据库文件已损坏";
        return false;
    }
    // Every table counting its keys: its largest key no larger than
    // kLargestKey, and not above its counter.
    std::vector<std::string> counted;
    if (!texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
               "AND sql LIKE '%autoincrement%'",
               counted)) {
        error = "数据库文件已损坏";
        return false;
    }
    for (const std::string& table : counted) {
        if (std::find(bad.begin(), bad.end(), table) != bad.end()) continue;
        std::int64_t largest = 0, counter = 0;
        // The name is one of the book's tables: the layout was compared.
        if (!scalar("SELECT ifnull(max(rowid), 0) FROM " + quoted(table), nullptr, largest)) {
            error = "数据库文件已损坏";
            return false;
        }
        const bool withCounter =
            has("sqlite_sequence") &&
            scalar("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE", &table, counter);
        if (largest > kLargestKey || (withCounter && counter < largest)) bad.push_back(table);
    }
    if (!bad.empty()) {
        error = "备份文件中数据表 " + bad.front() + " 的编号计数器无效，不能恢复";
        return false;
    }

    // The statistics: the book's own tables, and indexes of those tables (a
    // table without rowids is its own index).
    for (const char* stats : {"sqlite_stat1", "sqlite_stat4"}) {
        if (!has(stats)) continue;
        std::vector<std::string> strangers;
        if (!texts(std::string("SELECT ifnull(s.tbl, '') FROM ") + stats + " s WHERE NOT EXISTS (" + named("s.tbl") +
                       ") OR (s.idx IS NOT NULL AND s.idx <> s.tbl COLLATE NOCASE AND NOT EXISTS (SELECT 1 FROM "
                       "sqlite_master i WHERE i.type = 'index' AND i.name = s.idx COLLATE NOCASE "
                       "AND i.tbl_name = s.tbl COLLATE NOCASE)) LIMIT 1",
                   strangers)) {
            error = "数据库文件已损坏";
            return false;
        }
        if (!strangers.empty()) {
            error = "备份文件中的统计信息不属于本系统的数据表（" + strangers.front() + "），不能恢复";
            return false;
        }
    }
    return true;
}

// Passes a restore's reports on, marked as the restore's, and says Finished
// once the restore is over, however it ends. While a Pulse lives, SQLite's
// progress handler of its connection repeats the last report every tenth
// of a second or so: a check or an upgrade step of a large backup works for
// minutes between two reports, and a window drawn between reports would
// freeze meanwhile.
class RestoreProgress {
public:
    explicit RestoreProgress(const BookProgressReport& to) : to_(to) {}
    ~RestoreProgress() { report({BookProgress::Stage::Finished, 0, 0, {}}); }
    RestoreProgress(const RestoreProgress&) = delete;
    RestoreProgress& operator=(const RestoreProgress&) = delete;

    void report(BookProgress progress) {
        if (!to_) return;
        progress.work = BookProgress::Work::Restore;
        last_ = progress;
        lastAt_ = std::chrono::steady_clock::now();
        to_(progress);
    }
    // For the routines that report on their own (the copy of the book, the
    // upgrade steps); empty when nobody listens.
    BookProgressReport forward() {
        if (!to_) return {};
        return [this](const BookProgress& progress) { report(progress); };
    }

    class Pulse {
    public:
        Pulse(RestoreProgress& progress, sqlite3* db) : db_(progress.to_ ? db : nullptr) {
            // Some thousands of the engine's instructions between looks at
            // the clock: a fraction of a millisecond.
            if (db_) sqlite3_progress_handler(db_, 20000, &RestoreProgress::repeat, &progress);
        }
        ~Pulse() {
            if (db_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        }
        Pulse(const Pulse&) = delete;
        Pulse& operator=(const Pulse&) = delete;

    private:
        sqlite3* db_;
    };

private:
    static int repeat(void* self) {
        auto* progress = static_cast<RestoreProgress*>(self);
        if (std::chrono::steady_clock::now() - progress->lastAt_ >= std::chrono::milliseconds(100))
            progress->report(progress->last_);
        return 0;  // never interrupts the statement
    }

    const BookProgressReport& to_;
    BookProgress last_;
    std::chrono::steady_clock::time_point lastAt_;
};

// Checks a decompressed backup: our header block, a layout version this
// program knows, the layout of that version, and an intact database. The
// file is opened in defensive mode, without trusting its schema and without
// our SQL functions, and its layout is compared before anything else reads
// it, so the integrity check meets only our own definitions and nothing of
// the file's own runs. Answers the file's version (0 when refused).
int checkDatabaseFile(const fs::path& file, std::string& error, RestoreProgress& progress) {
    HeaderBlock head{};
    if (!ReadHeaderBlock(file, head) || head != titlestr2) {
        error = "不是本系统的数据库文件";
        return 0;
    }
    sqlite3* db = nullptr;
    int rc = OpenShimDatabase(file, SQLITE_OPEN_READWRITE, &db);
    bool ok = rc == SQLITE_OK;
    if (!ok) error = "不是本系统的数据库文件（" + std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + "）";
    BookVersion version;
    progress.report({BookProgress::Stage::Check, 0, 0, {}});
    std::optional<RestoreProgress::Pulse> pulse;
    if (ok) pulse.emplace(progress, db);
    if (ok) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_busy_timeout(db, 5000);
        version = ReadBookVersion(db);
        if (!version.refusal.empty()) {
            ok = false;
            error = "备份文件不能恢复：" + version.refusal;
            const int current = CurrentBookVersion();
            if (version.version > current)
                error += "；请选择数据版本不高于 " + std::to_string(current) + " 的备份文件，或用数据版本为 " +
                         std::to_string(version.version) + " 或更高的程序恢复它";
        }
    }
    if (ok) {
        const std::string differences = CompareBookLayout(db, version.version);
        if (!differences.empty()) {
            ok = false;
            error = "备份文件的数据结构与本程序不符（" + differences + "），不能恢复";
        }
    }
    if (ok) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
             sqlite3_step(st) == SQLITE_ROW &&
             std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0 &&
             sqlite3_step(st) == SQLITE_DONE;
        if (!ok) error = "数据库文件已损坏";
        sqlite3_finalize(st);
    }
    if (ok) ok = checkSqliteTables(db, error);
    pulse.reset();
    sqlite3_close_v2(db);
    return ok ? version.version : 0;
}

// Brings a checked backup of an earlier version forward to this program's,
// before it replaces the book.
bool bringBackupForward(const fs::path& file, int version, std::string& error, RestoreProgress& progress) {
    if (version == CurrentBookVersion()) {
        sqlite3* db = nullptr;
        bool recorded = OpenShimDatabase(file, SQLITE_OPEN_READWRITE, &db) == SQLITE_OK &&
                        RecordedBookVersion(db) == version;
        sqlite3_close_v2(db);
        if (recorded) return true;
    }
    TORVO_BaseDataModule forward(file, BookCheck::None, progress.forward());
    if (!forward.Connected()) {
        error = "备份文件无法打开以升级";
        return false;
    }
    {
        RestoreProgress::Pulse pulse(progress, forward.Connection());
        if (!forward.ApplyUpgradeSteps(version, error)) return false;
    }
    forward.Close();
    TLog::Warn("备份文件已从数据版本 " + std::to_string(version) + " 升级到 " + std::to_string(CurrentBookVersion()));
    return true;
}

// Initialisation groups. Business data first, then base data.
const char* const kProfTables[] = {
    "T01a18", "T01a19", "T01a20", "T01a23", "T01a25", "T01a26", "T01a27", "T01a29", "T01a31", "t01a34",
    "t01a35", "t02a01", "t02a02", "t02a03", "t03a01", "t03a02", "t03a03", "t03a04", "t03a05", "t03a06",
    "t03a07", "t03a08", "t03a09", "t03a10", "t03a11", "t03a12", "t03a13", "t04a01", "t04a02", "t04a03",
    "t04a04", "t04a11", "t04a12", "t04a13", "t04a14", "t04a15", "t04a16", "t05a01", "t05a02", "t05a03",
    "t05a05", "t05a06", "t05a07", "t05a08", "t05a09", "t05a10", "t05a11", "t05a12", "t05a13", "t05a14",
    "t05a15", "t05a16", "t05a17", "t05a18", "t05a19", "t05a20", "t05a21", "t05a22", "t05a24", "t05a25",
    "t05a26", "t05a27", "t05a28", "t05a29",
};
const char* const kBasicTables[] = {
    "t01a01", "t01a02", "t01a03", "t01a04", "t01a05", "t01a06", "t01a07",
    "t01a09", "t01a10", "t01a12", "t01a13", "t01a21", "T01a22",
};

}  // namespace

bool TORVO_BaseDataModule::MakeBookIfMissing(const fs::path& programDir, std::string& error) {
    const fs::path book = BookFile(programDir);
    std::error_code ec;
    if (fs::exists(book, ec)) return true;
    const fs::path delivered = DeliveredBookFile(programDir);
    if (!fs::is_regular_file(delivered, ec)) {
        error = "找不到交付的空账簿 " + delivered.string();
        return false;
    }
    fs::create_directories(book.parent_path(), ec);
    // Copied aside and moved into place only when still missing, so a book
    // made meanwhile by another start is kept.
    const fs::path copy = scratchPath(book, ".new");
    fs::copy_file(delivered, copy, ec);
    if (ec) {
        error = "无法复制交付的空账簿：" + ec.message();
        removeQuietly(copy);
        return false;
    }
    const bool moved = moveNoReplace(copy, book);
    const int why = errno;
    removeQuietly(copy);
    if (!moved && why != EEXIST) {
        error = std::string("无法建立账簿：") + std::strerror(why);
        return false;
    }
    if (moved) {
        SyncFolder(book.parent_path());
        TLog::Warn("账簿 " + book.string() + " 已由交付的空账簿建立");
    }
    return true;
}

namespace {

// The work files of the routines above, by folder of the program folder. A
// backup copies the book to a hidden name beside the backup it makes
// (scratchPath of ORVODB_<time>.bak or .mdb: ".db" the copy, with SQLite's
// side files, ".z" its compressed form, which CompressFile writes through a
// "<16 hex digits>.tmp" file of its own); a restore decompresses into
// data/tmp.db (again through a ".tmp" file) and opens it there; a new book
// is copied to a hidden ".new" name first. The first group of a pattern,
// when it has one, is the id of the process that made the file.
struct WorkFiles {
    const char* folder;
    std::regex name;
};
const std::vector<WorkFiles>& workFiles() {
    static const std::vector<WorkFiles> patterns = {
        {"BackUP", std::regex(R"(\.ORVODB_[0-9]+\.(?:bak|mdb)\.([0-9]+)\.[0-9]+\.(?:db(?:-wal|-shm|-journal)?|z(?:\.[0-9a-f]{16}\.tmp)?))")},
        {"data", std::regex(R"(tmp\.db(?:-wal|-shm|-journal|\.lock|\.[0-9a-f]{16}\.tmp)?)")},
        {"data", std::regex(R"(\.tmp\.db\.([0-9]+)\.[0-9]+\.db(?:-wal|-shm|-journal|\.lock|\.[0-9a-f]{16}\.tmp)?)")},
        {"data", std::regex(R"(\.erpdb\.mdb\.([0-9]+)\.[0-9]+\.new)")},
    };
    return patterns;
}

// Whether a process of this id runs (as far as this process can see); an
// id too long for one is not taken for a finished process.
bool processRuns(const std::string& id) {
    if (id.size() > 9) return true;
    const long pid = std::stol(id);
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

int TORVO_BaseDataModule::RemoveUnfinishedWork(const fs::path& programDir) {
    // A process that has the book open may be making a backup or restoring
    // one right now: its files are not unfinished.
    ExclusiveBook alone(BookFile(programDir));
    if (!alone.ok()) return 0;
    int removed = 0;
    std::set<std::string> folders;
    for (const WorkFiles& pattern : workFiles()) folders.insert(pattern.folder);
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(programDir / folder, ec)) {
            std::error_code entryError;
            if (!entry.is_regular_file(entryError) || entry.is_symlink(entryError)) continue;
            const std::string name = entry.path().filename().string();
            std::smatch match;
            const auto matches = [&](const WorkFiles& pattern) {
                return folder == pattern.folder && std::regex_match(name, match, pattern.name);
            };
            if (std::none_of(workFiles().begin(), workFiles().end(), matches)) continue;
            if (match.size() > 1 && processRuns(match[1].str())) continue;
            const auto size = entry.file_size(entryError);
            if (!fs::remove(entry.path(), entryError)) continue;
            ++removed;
            TLog::Warn("已删除未完成的备份、升级或恢复留下的临时文件 " + entry.path().string() + "（" +
                       std::to_string(size) + " 字节）");
        }
    }
    return removed;
}

std::string TORVO_BaseDataModule::BackupFileName(std::int64_t unixMillis) {
    std::time_t secs = static_cast<std::time_t>(unixMillis / 1000);
    int millis = static_cast<int>(unixMillis % 1000);
    std::tm t{};
    localtime_r(&secs, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "ORVODB_%04d%02d%02d%d%d%d%d.bak", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millis);
    return buf;
}

// A consistent copy of the database through the online backup API. The copy
// is written through the header-block VFS, so it carries our block as the
// stored file does.
bool TORVO_BaseDataModule::copyDatabaseTo(const fs::path& target, std::string& error,
                                          const BookProgressReport& progress) {
    if (!db_ && !Open()) {
        error = "数据库未连接";
        return false;
    }
    if (InTransaction()) {
        error = "事务未结束，不能备份";
        return false;
    }
    sqlite3* out = nullptr;
    int rc = OpenShimDatabase(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &out);
    if (rc != SQLITE_OK) {
        error = out ? sqlite3_errmsg(out) : sqlite3_errstr(rc);
        sqlite3_close_v2(out);
        return false;
    }
    sqlite3_backup* b = sqlite3_backup_init(out, "main", db_, "main");
    if (!b) {
        error = sqlite3_errmsg(out);
        sqlite3_close_v2(out);
        return false;
    }
    // Copied some megabytes a step, so that the bytes done can be reported;
    // a step the book's writers keep waiting gives up after 30 s. The steps
    // read one snapshot of the book, held by a read transaction on this
    // connection: a write of another connection between two steps would
    // otherwise start the copy over.
    if (execPlain("BEGIN")) execPlain("SELECT count(*) FROM sqlite_master");
    std::int64_t pageSize = 4096;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            pageSize = std::max<std::int64_t>(512, sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    const int pagesPerStep = static_cast<int>(std::max<std::int64_t>(1, kCopyStepBytes / pageSize));
    auto report = [&] {
        if (!progress) return;
        const auto pages = static_cast<std::uint64_t>(sqlite3_backup_pagecount(b));
        const auto left = static_cast<std::uint64_t>(sqlite3_backup_remaining(b));
        const auto bytes = static_cast<std::uint64_t>(pageSize);
        progress(BookProgress{BookProgress::Stage::Copy, (pages - std::min(pages, left)) * bytes, pages * bytes, {}});
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        rc = sqlite3_backup_step(b, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } else if (rc == SQLITE_OK || rc == SQLITE_DONE) {
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            report();
        }
    } while ((rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
             std::chrono::steady_clock::now() < deadline);
    sqlite3_backup_finish(b);
    if (!sqlite3_get_autocommit(db_)) execPlain("COMMIT");
    if (rc != SQLITE_DONE) {
        error = std::string("备份失败：") + sqlite3_errstr(rc);
        sqlite3_close_v2(out);
        return false;
    }
    rc = sqlite3_errcode(out);
    if (rc != SQLITE_OK) error = sqlite3_errmsg(out);
    if (sqlite3_close(out) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        error = "备份文件关闭失败";
    }
    if (rc != SQLITE_OK) return false;
    HeaderBlock head{};
    if (!ReadHeaderBlock(target, head) || head != titlestr2) {
        error = "备份文件头写入失败";
        return false;
    }
    return true;
}

// A compressed copy of the book into `folder` under the first free backup
// name of this moment; its path, or "" with the reason in `error`.
fs::path TORVO_BaseDataModule::backupInto(const fs::path& folder, std::string& error, bool compressed,
                                          const BookProgressReport& progress) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "无法创建目录 " + folder.string() + " " + ec.message();
        return {};
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    std::string name = BackupFileName(now);
    if (!compressed) name = name.substr(0, name.size() - 4) + ".mdb";
    const fs::path copy = scratchPath(folder / name, ".db");
    const fs::path packed = scratchPath(folder / name, ".z");
    fs::path result;
    try {
        if (copyDatabaseTo(copy, error, progress)) {
            if (compressed)
                CompressFile(copy, packed, 0, [&](std::uint64_t done, std::uint64_t total) {
                    if (progress) progress(BookProgress{BookProgress::Stage::Compress, done, total, {}});
                });
            else
                fs::rename(copy, packed);
            // Never replace an existing backup: the first free name wins.
            const std::string stem = name.substr(0, name.size() - 4), suffix = name.substr(name.size() - 4);
            for (int k = 0; k < 10000 && result.empty(); ++k) {
                fs::path candidate = folder / (k == 0 ? name : stem + "_" + std::to_string(k) + suffix);
                if (moveNoReplace(packed, candidate)) {
                    result = candidate;
                } else if (errno != EEXIST) {
                    error = std::strerror(errno);
                    break;
                }
            }
            if (result.empty() && error.empty()) error = "没有可用的备份文件名";
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    removeQuietly(copy);
    removeSideFiles(copy);
    removeQuietly(packed);
    if (!result.empty()) SyncFolder(folder);
    return result;
}

std::string TORVO_BaseDataModule::BackUPDB() {
    std::string error;
    const fs::path result = backupInto(ProgramDir() / "BackUP", error);
    if (result.empty()) TLog::Error("数据备份失败：" + error);
    return result.string();
}

bool TORVO_BaseDataModule::BackUp(const fs::path& targetPath) {
    if (targetPath.empty() || !targetPath.has_filename()) {
        TLog::Error("数据备份失败：没有指定备份文件");
        return false;
    }
    const fs::path target = fs::absolute(targetPath);
    if (IsBookOrBeside(target, file_)) {
        TLog::Error("数据备份失败：备份文件不能是账簿文件本身或其旁边的文件 " + target.string());
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(target.parent_path(), ec)) {
        TLog::Error("数据备份失败：目录不存在 " + target.parent_path().string());
        return false;
    }
    const fs::path copy = scratchPath(target, ".db");
    const fs::path packed = scratchPath(target, ".z");
    std::string error;
    bool ok = false;
    try {
        if (copyDatabaseTo(copy, error)) {
            CompressFile(copy, packed);
            fs::rename(packed, target);  // replaces an existing file the caller chose to overwrite
            SyncFolder(target.parent_path());
            ok = true;
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    removeQuietly(copy);
    removeSideFiles(copy);
    removeQuietly(packed);
    if (!ok) TLog::Error("数据备份失败：" + error);
    return ok;
}

bool TORVO_BaseDataModule::Restore(const fs::path& src, RestoreReport* report, const BookProgressReport& progress) {
    RestoreReport own;
    RestoreReport& r = report ? *report : own;
    r = {};
    RestoreProgress stages(progress);
    // The outcome is logged whether the restore went through or not.
    auto refuse = [&](const std::string& why) {
        r.reason = why;
        r.outcome = "数据恢复失败：" + why + "；账簿 " + file_.string() + " 没有改动";
        TLog::Error(r.outcome);
        return false;
    };
    std::error_code ec;
    if (src.empty()) return refuse("没有选择备份文件");
    if (!fs::is_regular_file(src, ec)) return refuse("找不到备份文件 " + src.string());
    // Not even read: a descriptor of the book closed here drops the locks
    // of its connections.
    if (IsBookOrBeside(src, file_)) return refuse("所选文件是正在使用的账簿本身，不是备份文件：" + src.string());
    if (InTransaction()) return refuse("事务未结束");
    fs::path work = file_.parent_path() / "tmp.db";
    if (fs::equivalent(src, work, ec)) work = scratchPath(work, ".db");  // restoring the work file itself
    auto cleanWork = [&] {
        removeQuietly(work);
        removeSideFiles(work);
        removeQuietly(work.string() + ".lock");
    };
    cleanWork();
    // Streamed to the work file: the head is looked at before anything is
    // written, and the output never passes the declared length (nor what
    // the disk can hold).
    try {
        DecompressFile(src, work, DecompressChecks{kBookHeadBytes, checkBookHead},
                       [&](std::uint64_t done, std::uint64_t total) {
                           stages.report({BookProgress::Stage::Unpack, done, total, {}});
                       });
    } catch (const NotABook& e) {
        cleanWork();
        return refuse(e.what());
    } catch (const std::exception& e) {
        cleanWork();
        TLog::Error(std::string("数据恢复：备份文件无法解压 ") + e.what());
        return refuse("备份文件已损坏或无法解压");
    }
    std::string error;
    const int version = checkDatabaseFile(work, error, stages);
    if (version == 0) {
        cleanWork();
        return refuse(error);
    }
    // A backup of an earlier version is brought forward before it replaces
    // anything.
    if (!bringBackupForward(work, version, error, stages)) {
        cleanWork();
        return refuse("备份文件无法升级到本程序的数据版本：" + error);
    }
    removeSideFiles(work);
    removeQuietly(work.string() + ".lock");

    // No other process may have the book open (its saves would go to the
    // replaced file), nor open it until the new one is in place.
    ExclusiveBook exclusive(file_);
    if (!exclusive.ok()) {
        cleanWork();
        return refuse(exclusive.error());
    }
    // Nor may another connection of this process: the caller closes the
    // cost thread's module and any other first.
    const int ownConnection = db_ ? 1 : 0;
    if (ShimOpenCount(file_) > ownConnection) {
        cleanWork();
        return refuse("数据库仍被其他连接打开");
    }
    // The book being replaced is kept under BackUP/: as a backup file, or,
    // too large for that format, as a copy of its own file.
    const fs::path kept =
        backupInto(ProgramDir() / "BackUP", error, !(db_ && tooLargeToCompress()), stages.forward());
    if (kept.empty()) {
        cleanWork();
        return refuse("无法保存原有数据：" + error);
    }
    const bool wasOpen = db_ != nullptr;
    if (db_) {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        Close();
    }
    auto abort = [&](const std::string& why) {
        cleanWork();
        if (wasOpen) Open();
        return refuse(why);
    };
    if (ShimOpenCount(file_) > 0) return abort("数据库仍被其他连接打开");
    // A write-ahead log that survived the close holds changes not yet in the
    // file: the file cannot be replaced without losing them from view.
    const fs::path wal = file_.string() + "-wal";
    if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0) return abort("数据库日志未能写回");
    removeSideFiles(file_);
    fs::rename(work, file_, ec);
    if (ec) return abort("替换数据库文件失败 " + ec.message());
    SyncFolder(file_.parent_path());
    r.keptBook = kept;
    if (!Open()) {
        // The book is the restored file now; the one it replaced is kept.
        r.reason = "数据恢复后无法打开数据库，原有数据保存在 " + kept.string();
        r.outcome = "数据恢复失败：" + r.reason;
        TLog::Error(r.outcome);
        return false;
    }
    r.outcome = "数据恢复成功：账簿已由备份文件 " + src.string() + " 恢复，原有账簿已备份为 " + kept.string();
    TLog::Warn(r.outcome);
    return true;
}

bool TORVO_BaseDataModule::InitKjkm() {
    try {
        BeginTrans();
    } catch (const std::exception&) {
        return false;
    }
    ExeSQL("delete from t01a08 where parent='2003'");
    ExeSQL("update t01a08 set a16=:a16,glkm=:glkm", SqlNamedParams{{"a16", std::int64_t{0}}, {"glkm", std::string()}});
    ExeSQL("update t01a08 set isleaf=0 where bh='2003'");
    return CommitTrans();
}

bool TORVO_BaseDataModule::InitDB(const TInitModes& modes) {
    if (modes.empty()) return true;
    if (InTransaction()) {
        TLog::Error("数据初始化失败：事务未结束");
        return false;
    }
    // Not while another process has the book open.
    ExclusiveBook exclusive(file_);
    if (!exclusive.ok()) {
        TLog::Error("数据初始化失败：" + exclusive.error());
        return false;
    }
    try {
        BeginTrans();
    } catch (const std::exception&) {
        TLog::Error("数据初始化失败：无法开始事务");
        return false;
    }
    if (modes.count(TInitMode::imProf)) {
        for (const char* table : kProfTables) ExeSQL(std::string("delete from ") + table);
        InitKjkm();
    }
    if (modes.count(TInitMode::imBasic)) {
        for (const char* table : kBasicTables) {
            const std::string t = table;
            if (t == "t01a12") {
                // The administrator rows (a6 false) stay.
                ExeSQL("delete from t01a12 where a6<>0");
            } else if (t == "t01a13") {
                // So do the rights of the first administrator.
                DataSet first;
                int n = ExeSQL(first, "select czydm from t01a12 where a6=0 order by id limit 1");
                if (n > 0)
                    ExeSQL("delete from t01a13 where czydm<>?", SqlParams{first.field(0).asString()});
                else if (n == 0)
                    ExeSQL("delete from t01a13");
            } else {
                ExeSQL("delete from " + t);
            }
        }
        InitKjkm();
    }
    if (modes.count(TInitMode::imFactory)) ExeSQL("delete from t01a30");
    if (!CommitTrans()) {
        TLog::Error("数据初始化失败：全部修改已回滚");
        return false;
    }
    if (modes.count(TInitMode::imFactory)) {
        std::error_code ec;
        fs::remove(ProgramDir() / "initinfo.lock", ec);
        if (ec) {
            TLog::Error("数据已初始化，但无法删除 initinfo.lock：" + ec.message());
            return false;
        }
    }
    return true;
}

}  // namespace orvo
