// The data module: one SQLite connection to the database file, SQL
// execution into datasets, nested transactions, the key/value settings table
// t01a11, the failed-login counter, and backup, restore and initialisation of
// the database.
//
// Two instances exist in the program: the window thread's and the cost
// thread's. Each has its own connection (WAL journal, 5 s busy timeout,
// foreign keys on, Jet functions registered) and is used by one thread only;
// an instance has no lock of its own.
//
// The file is opened through the header-block VFS (data/headershim.h): on
// disk its first 16 bytes are titlestr2, so it does not open as a plain
// SQLite database. While a module is connected, its process holds its share
// of the book (data/booklock.h): a restore or an initialisation in another
// process is refused meanwhile, and a module does not connect while one is
// under way (it waits up to the busy timeout).
//
// Failures: the execute form of ExeSQL logs "SQL语句执行失败：" plus the
// statement and the error, and answers false; the query form logs
// "SQL语句执行失败：" plus the statement and "错误信息：" plus the message,
// and answers -1. Neither throws for a failing statement. A statement that
// fails inside a transaction marks the transaction failed: committing its
// outermost level then rolls everything back and answers false, so a save
// never reports success over a lost statement. When the connection is closed
// and cannot be opened again, ExeSQL, BeginTrans and the reading operations
// throw DataModuleError.
//
// Every value from outside reaches SQL as a bound parameter (SqlParams for
// '?' placeholders, SqlNamedParams for ':name'); a text holding more than one
// statement is refused, and so are BEGIN, COMMIT, ROLLBACK, SAVEPOINT and
// RELEASE (transactions go through the operations below). Statements may
// call the Jet functions of data/jet_functions.h, isnull(), left() and
// right() included.
//
// Each connection keeps the statements it has prepared, keyed by their exact
// text (up to 256 texts; past that the one used longest ago is dropped), so
// a text run again, with the same or other bound values, is not prepared
// again. Closing or reopening the connection drops them all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/dataset.h"
#include "data/book_turns.h"
#include "data/bookversion.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvo {

class StatementCache;

// A bound value: null, whole number, floating-point number or text.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
// Values for the '?' placeholders, in order.
using SqlParams = std::vector<SqlValue>;

// The bound value of a dataset cell: a Yes/No value binds as 1 or 0, an
// empty cell as null.
SqlValue sqlValueOf(const Cell& cell);

// Values for ':name' placeholders. Names may be given with or without the
// leading ':' ('@name' and '$name' placeholders are given with their sign).
struct SqlNamedParams {
    SqlNamedParams() = default;
    SqlNamedParams(std::initializer_list<std::pair<std::string, SqlValue>> list) : items(list) {}
    SqlNamedParams& set(std::string name, SqlValue value) {
        items.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    std::vector<std::pair<std::string, SqlValue>> items;
};

// How reading a query in sets of rows ended (ExeSQLInSets).
enum class RowSets {
    Done,     // every row handed over
    Stopped,  // the reader asked to stop
    Unfixed,  // the sets cannot give the whole result's fields: read it whole
    Failed,   // the query failed
};

class DataModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A transaction that could not begin because another connection (most
// often of another program on the same book) kept the book's write lock
// past the wait: nothing was written, and the same work may be tried again.
class BookBusyError : public DataModuleError {
public:
    using DataModuleError::DataModuleError;
};

// What the user is told of a save the book was too busy to take.
inline constexpr char kBookBusy[] = "账簿正被其他程序写入，本次未能保存，请稍后再试";

// What opening a connection checks of the book. Version: the book's layout
// version (data/bookversion.h) must be this program's; an older book is
// brought forward first (a dated backup of it is kept in BackUP/, then each
// missing step is applied in a transaction of its own, each logged), and a
// book of a later program or of no known version is not opened. None: the
// file is opened as it is (for bringing a restored file forward).
//
// Before the version is read, a book opened with Version must be readable:
// its length and first bytes must be those of a book (data/bookfile.h),
// and SQLite must read its first page and its whole schema. A book that is
// not, and a book refused for its version, is left as it was: nothing is
// written to it (not even the journal mode) before it passes.
enum class BookCheck { Version, None };

// What bringing an older book forward, or restoring a backup, reports while
// it works, so that a window or a terminal can show it. An upgrade: the
// backup's copy of the book and its compression, each in bytes of the
// book's size, then each upgrade step as it begins, and Finished once it is
// over, brought forward or not. A restore: the backup file's unpacking in
// bytes of the book it holds, its check, the steps that bring an older
// backup forward, the backup of the book it replaces (copy and
// compression), and Finished once it is over, restored or not; while a
// check or a step works, its report comes again every tenth of a second or
// so, so that a window drawn between reports stays drawn.
struct BookProgress {
    enum class Stage { Unpack, Check, Copy, Compress, Step, Compact, Finished };
    enum class Work { Upgrade, Restore };
    Stage stage = Stage::Copy;
    // Unpack, Copy, Compress: bytes done and the book's size. Step: the
    // step's number among those applied (from 1) and how many are applied.
    // Compact: 0 and the free bytes given back to the disk. Check: 0 and 0.
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::string step;  // Step: the step's file name
    Work work = Work::Upgrade;
};
using BookProgressReport = std::function<void(const BookProgress&)>;
// The free space below which an upgraded book is not compacted, whatever
// its share of the file.
inline constexpr std::uint64_t kCompactAtFreeBytes = 64ull << 20;
// One line saying what a report shows, as the window and orvo-call show it.
std::string BookProgressText(const BookProgress& progress);

// Groups of tables an initialisation empties.
enum class TInitMode { imBasic, imProf, imFactory };
using TInitModes = std::set<TInitMode>;

class TORVO_BaseDataModule {
public:
    // The program's database, ProgramDir()/data/erpdb.mdb.
    TORVO_BaseDataModule();
    // Another database file. Either constructor connects at once; a failure
    // is logged and leaves the module unconnected (later calls retry).
    // `progress`, when given, hears how an older book is brought forward.
    explicit TORVO_BaseDataModule(std::filesystem::path databaseFile, BookCheck check = BookCheck::Version,
                                  BookProgressReport progress = {});
    ~TORVO_BaseDataModule();
    TORVO_BaseDataModule(const TORVO_BaseDataModule&) = delete;
    TORVO_BaseDataModule& operator=(const TORVO_BaseDataModule&) = delete;

    static std::filesystem::path DefaultDatabaseFile();
    // Makes the program folder's book, data/erpdb.mdb, from the delivered
    // empty book (DeliveredBookFile) when there is none; an existing book is
    // never touched. False, with the reason in `error`, when it cannot.
    static bool MakeBookIfMissing(const std::filesystem::path& programDir, std::string& error);
    // Removes what a backup, an upgrade or a restore that did not finish
    // left in the program folder: the work files of those routines, by
    // their own names only (the hidden copies in BackUP/ and their partial
    // compressed files, data/tmp.db and its side files, a half-made book),
    // each with a log line. Nothing is removed while another process has
    // the book open, nor a file named after a process that still runs.
    // Answers how many files were removed.
    static int RemoveUnfinishedWork(const std::filesystem::path& programDir);
    const std::filesystem::path& DatabaseFile() const { return file_; }

    // ---- connection ----
    bool Open();  // true when connected (already or now); failures logged
    void Close();  // an open transaction is rolled back (logged)
    bool Connected() const { return db_ != nullptr; }
    bool RefreshConn();  // closes and reopens
    sqlite3* Connection() const { return db_; }  // null while closed
    // Why the last Open() did not connect because the file cannot be read
    // as a book (data/bookfile.h), or because of the book's version or its
    // upgrade, for the user to read ("" otherwise).
    const std::string& BookRefusal() const { return refusal_; }
    // Applies the upgrade steps after `fromVersion` on this connection, each
    // in a transaction of its own (reported to the module's progress as it
    // begins), and records the current version. False,
    // with the message naming the step in `error`, at the first step that
    // fails (the book keeps the steps before it).
    bool ApplyUpgradeSteps(int fromVersion, std::string& error);

    // ---- turns at the write lock (data/book_turns.h) ----
    bool GivesWay() const { return turns_.givesWay; }
    // Whether the connection gave way since this was last asked (cleared
    // by asking): what it was doing was rolled back and is still to do.
    bool TakeGaveWay();
    ConnectionTurns& Turns() { return turns_; }

    // ---- SQL ----
    // Execute form: runs one statement; rows it returns are skipped.
    bool ExeSQL(std::string_view sql);
    bool ExeSQL(std::string_view sql, const SqlParams& params);
    bool ExeSQL(std::string_view sql, const SqlNamedParams& params);
    // Query form: fills qry (fields and rows, cursor on the first row) and
    // answers the row count, 0 for none, -1 on failure. A statement that
    // returns no rows (insert, update, delete) takes effect and then answers
    // -1 with the two failure lines, as callers expect of this form; that
    // alone does not mark the transaction failed.
    int ExeSQL(DataSet& qry, std::string_view sql);
    int ExeSQL(DataSet& qry, std::string_view sql, const SqlParams& params);
    int ExeSQL(DataSet& qry, std::string_view sql, const SqlNamedParams& params);
    // Row-by-row form, for a query that reads more rows than a data set
    // should hold: onRow sees each row as the statement steps to it (the
    // statement is valid only inside the call). False on failure, logged and
    // marked as the execute form does.
    bool ExeSQLRows(std::string_view sql, const SqlParams& params, const std::function<void(sqlite3_stmt*)>& onRow);
    // Query form in sets of rows, for a reader that turns a long result
    // into something else set by set (a list written as reply text) and
    // need not hold all its rows at once: onSet gets a set of at most
    // rowsPerSet rows after each other, each with the fields and values the
    // query form gives the whole result and on its first row, and answers
    // whether to go on. It may change the set (decrypt it where it stands);
    // the rows it leaves in it are filled again for the next set, their
    // texts written into the room they have.
    // That holds when the fields are known from the statement alone: every
    // column declares its type and every value fits it. Otherwise (a column
    // of an expression, or a value the query form would widen its field
    // for) the answer is Unfixed: what the sets gave is to be dropped and
    // the result read whole. Failed is logged and marked as the query form
    // does.
    RowSets ExeSQLInSets(std::string_view sql, const SqlParams& params, std::size_t rowsPerSet,
                         const std::function<bool(DataSet& rows)>& onSet);
    // Rows changed by the last statement that ran, and the last row id inserted.
    int RowsAffected() const;
    std::int64_t LastInsertId() const;

    // ---- transactions ----
    // Levels nest: the outermost is BEGIN IMMEDIATE ... COMMIT, inner levels
    // are savepoints. CommitTrans and RollbackTrans act on the innermost
    // level. A failed statement marks the innermost level; committing an
    // inner level hands its mark to the enclosing level, rolling it back
    // drops the mark with the level's changes. Committing the outermost level
    // of a marked transaction rolls it back and answers false.
    // The new level. Throws DataModuleError when it cannot begin (no
    // connection, or the write lock not had within the busy timeout).
    int BeginTrans();
    // Outermost level: true when committed; false when nothing is open, the
    // transaction is marked (it is rolled back) or the commit fails (rolled
    // back as well). Inner level: true when released.
    bool CommitTrans();
    bool RollbackTrans();  // false: nothing open
    bool InTransaction() const { return level_ > 0; }
    // Ends a transaction SQLite still holds while no level is open: a
    // failed rollback's (say, interrupted while a read of the connection
    // was still open), which would refuse the next one and keep the book
    // locked. Answers whether there was one.
    bool EndLeftoverTransaction();
    int TransactionLevel() const { return level_; }
    bool TransactionFailed() const;  // committing the outermost level would fail
    // Marks the innermost open level failed, as a failed statement does:
    // committing the outermost level then rolls everything back and answers
    // false. For a routine that runs inside its caller's transaction and
    // must fail the caller's save when its own work fails. Nothing open:
    // nothing happens.
    void FailTransaction();
    // Runs `action` once the outermost level has committed. Dropped with the
    // level it was given at when that level is rolled back, or when the
    // transaction fails; run at once when nothing is open.
    void OnCommit(std::function<void()> action);

    // ---- settings and the failed-login counter (t01a11) ----
    std::string GetConfigValue(std::string_view key);  // "" when missing
    bool SetConfigValue(std::string_view key, std::string_view value);  // true when stored
    int InvalidCount();  // 0 without a row, 50 for a value that is no integer
    // i <= 0 resets to 0, otherwise counts one up. Without a row it inserts
    // one holding "0" or "1". False when it could not be stored (not logged).
    bool SetInvalidCount(int i);

    // ---- operations without a caller in the program ----
    // Marks every function of t01a14 unused except the listed ones (one
    // transaction); false for an empty list or a failure ("执行升级脚本错误！").
    bool ApplyUpdate(const std::vector<std::string>& functions);
    // True without an initialisation password row, else MD5(pwd) == stored.
    bool CheckInitDBPwd(std::string_view pwd);
    // Max(field) of table as a whole number (0 for an empty table); names
    // other than [A-Za-z0-9_]+ are refused: -1 and a log line, as is a
    // failing query.
    std::int64_t GetMaxID(std::string_view idField, std::string_view table);
    // Deciphered statement text of t01a32 by id; "" when there is none.
    std::string GetSql(std::string_view sqlId);

    // Write titlestr (SQLite's header) or titlestr2 over the first 16 bytes
    // of the database file. Refused (false) while any connection of this
    // process has the file open; the VFS makes them unnecessary for normal
    // use (UncrypMDB yields a file plain SQLite tools can open).
    bool UncrypMDB();
    bool EncrypMDB();

    // ---- backup, restore, initialisation ----
    // A compressed copy of the database into BackUP/ under the program's
    // folder, named ORVODB_<yyyymmddhnszz>.bak (an existing file is never
    // replaced: the name gets "_1", "_2", ...). Answers the full path, ""
    // on failure. Refused inside a transaction.
    std::string BackUPDB();
    // A compressed copy into the chosen file (the caller asked about
    // overwriting); written aside and renamed into place.
    bool BackUp(const std::filesystem::path& targetPath);
    // Replaces the database with a backup. The backup is decompressed to
    // data/tmp.db as a stream (its head is checked before anything is
    // written; the output stops at the declared length and must fit the
    // disk) and must carry our header block, pass an integrity check and
    // have exactly the layout of the delivered book (data/booklayout.h).
    // Then the book is held exclusively (refused while another process has
    // it open, or another connection of this process: the caller stops the
    // cost thread and closes every other data module first), the book being
    // replaced is kept as a backup in BackUP/, this module's connection is
    // closed, the file swapped in by rename and the connection reopened. Any
    // failure before the swap leaves the database as it was and answers
    // false. The report, when given, tells where the replaced book was kept
    // or why the restore was refused, and the outcome: the line written to
    // the day's log, for the user to read as well (restored, from which
    // file, where the replaced book was kept; or why not, and that the book
    // is unchanged). `progress`, when given, hears each stage as it works
    // (BookProgress, work Restore).
    struct RestoreReport {
        std::filesystem::path keptBook;
        std::string reason;
        std::string outcome;
    };
    bool Restore(const std::filesystem::path& src, RestoreReport* report = nullptr,
                 const BookProgressReport& progress = {});
    // Empties the table groups of the modes in one transaction (business
    // data, then base data, then the system period); true when committed.
    // With imFactory the set-up marker initinfo.lock is removed after the
    // commit. Refused inside an open transaction and while another process
    // has the book open.
    bool InitDB(const TInitModes& modes);
    // Resets the accrual sub-accounts of the chart of accounts.
    bool InitKjkm();

    // "ORVODB_" + local time as yyyymmdd and hour, minute, second and
    // millisecond without leading zeros + ".bak".
    static std::string BackupFileName(std::int64_t unixMillis);

private:
    struct Binder;
    std::filesystem::path file_;
    BookCheck check_ = BookCheck::Version;
    std::string refusal_;
    BookProgressReport progress_;
    sqlite3* db_ = nullptr;
    int level_ = 0;
    ConnectionTurns turns_;
    std::vector<bool> failed_;  // per open level: a statement failed in it
    bool lost_ = false;         // the engine rolled the whole transaction back
    std::vector<std::pair<int, std::function<void()>>> onCommit_;  // level given at, action
    int lastChanges_ = 0;
    // The connection's prepared statements, kept for reuse (data/statement.h);
    // emptied before the connection closes.
    std::unique_ptr<StatementCache> statements_;

    void ensureOpen();
    bool bringForward(BookVersion found);
    void markFailed();
    bool execPlain(const char* sql, std::string* error = nullptr);
    // Whether the statement that just failed was interrupted because this
    // connection gives way (recorded as such): not a fault to log.
    bool gaveWayJustNow();
    bool execForm(std::string_view sql, const Binder& bind,
                  const std::function<void(sqlite3_stmt*)>* onRow = nullptr);
    int queryForm(DataSet& qry, std::string_view sql, const Binder& bind);
    // A query's columns as the statement gives them once it has run.
    struct QueryColumns {
        std::vector<std::string> names;
        std::vector<std::optional<FieldType>> declared;  // nothing for a column of an expression
    };
    // Runs a query, handing each row to onRow while it answers true; false
    // with the error (noRows: the statement returns no result at all).
    bool stepQuery(std::string_view sql, const Binder& bind, const std::function<bool(sqlite3_stmt*)>& onRow,
                   QueryColumns& columns, std::string& error, bool& noRows);
    // Logs a query that failed (and marks the transaction failed) as the
    // query form does.
    void queryFailed(std::string_view sql, const std::string& error, bool noRows);
    // `progress`, when given, hears the bytes copied (and compressed).
    bool copyDatabaseTo(const std::filesystem::path& target, std::string& error,
                        const BookProgressReport& progress = {});
    // A copy of the book into `folder` under the first free backup name of
    // this moment: compressed as a backup file, or, not compressed, the
    // book's own file named ORVODB_<time>.mdb.
    std::filesystem::path backupInto(const std::filesystem::path& folder, std::string& error, bool compressed = true,
                                     const BookProgressReport& progress = {});
    // Whether the book is too large for the backup file's format.
    bool tooLargeToCompress();
    // After an upgrade: gives the book's free pages back to the disk when
    // they are a thirty-second of the file or more (and kCompactAtFreeBytes).
    void compactIfMostlyFree();
};

}  // namespace orvo
