/*
 * Checks that files written through the shim hold titlestr2 at their start on disk while SQLite
 * goes on working with its standard header, and that the orvo-mkdb tool builds such files. The
 * shim tests run SQL on a file in a temporary folder and then look at it from two sides:
 * DiskHeader reads the raw block, and PlainReadResult tells what a connection without the shim
 * makes of it. A file with titlestr2 gives SQLITE_NOTADB there, one with titlestr reads normally.
 * The tool tests start the program through the shell and judge it by its exit status and the files
 * it leaves.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/headershim.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

using testing::ExecOrFail;
using testing::TempDir;

// A failed read is recorded against the test but does not end it; the caller then compares
// whatever h holds, which starts zeroed.
HeaderBlock DiskHeader(const std::filesystem::path& file) {
    HeaderBlock h{};
    EXPECT_TRUE(ReadHeaderBlock(file, h)) << file;
    return h;
}

// Creates the file when it is absent. The caller owns the connection and has to close it, since an
// open one counts in ShimOpenCount and makes WriteHeaderBlock refuse.
sqlite3* OpenShim(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(OpenShimDatabase(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db), SQLITE_OK);
    return db;
}

// Whether a connection without the shim can read the file's schema.
int PlainReadResult(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Opening alone does not read the file; SQLite looks at the header on the first query, so this
    // select is what brings out SQLITE_NOTADB.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    // SQLite can hand out a handle even when the open fails, so it is closed on both paths.
    sqlite3_close_v2(db);
    return rc;
}

// The name is pasted into the SQL, so callers may add a condition to it, as in "keep where v = 1".
// The result is -1 when no row came back, which keeps a failed query apart from an empty table.
long long CountRows(sqlite3* db, const char* table) {
    sqlite3_stmt* st = nullptr;
    std::string sql = std::string("select count(*) from ") + table;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    long long n = -1;
    if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

TEST(HeaderBlocks, DifferFromEachOther) {
    EXPECT_NE(titlestr, titlestr2);
    // The length is given because the header's sixteenth byte is a zero, where a string built from
    // the literal alone would stop at 15.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(titlestr.data()), 16), std::string("SQLite format 3\0", 16));
}

// The on-disk block after every way SQLite writes page 1 back: direct
// writes in rollback mode, rollback of a journal, WAL checkpoints, VACUUM,
// memory-mapped reading, and closing.
struct WritePath {
    const char* name;
    const char* setup;    // run once after creation
    const char* actions;  // run afterwards, before the checks
};

// GoogleTest finds this by its name and the parameter's type, and prints the case's name instead
// of the struct's bytes.
void PrintTo(const WritePath& p, std::ostream* os) { *os << p.name; }

class HeaderOnDisk : public ::testing::TestWithParam<WritePath> {};

TEST_P(HeaderOnDisk, StaysOurBlockAndReadsBackThroughShim) {
    TempDir dir;
    const auto file = dir.path() / "x.mdb";
    sqlite3* db = OpenShim(file);
    // The setup runs before the first table exists, so the table and its rows are already written
    // in the journal mode under test.
    ExecOrFail(db, GetParam().setup);
    ExecOrFail(db, "create table t (id integer primary key, v text)");
    ExecOrFail(db, "insert into t (v) values ('a'), ('b'), ('c')");
    ExecOrFail(db, GetParam().actions);
    EXPECT_EQ(DiskHeader(file), titlestr2) << "while open";

    // A second connection through the shim sees the data.
    sqlite3* other = OpenShim(file);
    // The three rows outlast the actions: a dropped table comes back with the rollback, and the
    // vacuum cases add 'd' and delete id 2, so 3 + 1 - 1 = 3.
    EXPECT_GE(CountRows(other, "t"), 3);
    sqlite3_close(other);

    // sqlite3_close refuses with SQLITE_BUSY while a statement is unfinished, so SQLITE_OK shows
    // the file was really let go before its header is read again.
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
    EXPECT_EQ(DiskHeader(file), titlestr2) << "after close";
    EXPECT_EQ(PlainReadResult(file), SQLITE_NOTADB);

    db = OpenShim(file);
    EXPECT_GE(CountRows(db, "t"), 3);
    ExecOrFail(db, "pragma integrity_check");
    sqlite3_close(db);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. The WAL cases end with or include a checkpoint, because without one the changed
// pages would stay in the log and not reach the main file.
INSTANTIATE_TEST_SUITE_P(
    Paths, HeaderOnDisk,
    ::testing::Values(
        WritePath{"RollbackJournal", "pragma journal_mode=delete", "create table u (x); insert into u values (1)"},
        WritePath{"JournalRollback", "pragma journal_mode=delete",
                  "begin; create table u (x); drop table t; rollback"},
        WritePath{"WalCheckpoint", "pragma journal_mode=wal",
                  "create table u (x); pragma wal_checkpoint(truncate)"},
        WritePath{"WalRollback", "pragma journal_mode=wal",
                  "begin; create table u (x); rollback; pragma wal_checkpoint(full)"},
        WritePath{"WalVacuum", "pragma journal_mode=wal",
                  "insert into t (v) values ('d'); delete from t where id=2; vacuum; pragma wal_checkpoint(truncate)"},
        WritePath{"RollbackVacuum", "pragma journal_mode=delete",
                  "insert into t (v) values ('d'); delete from t where id=2; vacuum"},
        WritePath{"MemoryMapped", "pragma mmap_size=1048576; pragma journal_mode=wal",
                  "create table u (x); pragma wal_checkpoint(truncate); select count(*) from t"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderShim, BackupIntoShimFileCarriesBlockAndPlainCopyDoesNot) {
    TempDir dir;
    const auto src = dir.path() / "src.mdb";
    sqlite3* db = OpenShim(src);
    ExecOrFail(db, "pragma journal_mode=wal; create table t (v); insert into t values (1), (2)");

    for (bool throughShim : {true, false}) {
        const auto dst = dir.path() / (throughShim ? "copy.mdb" : "plain.db");
        sqlite3* out = nullptr;
        if (throughShim) out = OpenShim(dst);
        else ASSERT_EQ(sqlite3_open(dst.c_str(), &out), SQLITE_OK);
        // The destination comes first in this call, the source second.
        sqlite3_backup* b = sqlite3_backup_init(out, "main", db, "main");
        ASSERT_NE(b, nullptr);
        // A page count of -1 copies the whole database in one step, so SQLITE_DONE is expected at
        // once.
        EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
        EXPECT_EQ(sqlite3_backup_finish(b), SQLITE_OK);
        // The copy is closed before its header is read, so that its pages are all in the file.
        ASSERT_EQ(sqlite3_close(out), SQLITE_OK);
        // The source shows SQLite the standard header, so a plain copy gets it.
        EXPECT_EQ(DiskHeader(dst), throughShim ? titlestr2 : titlestr);
        EXPECT_EQ(PlainReadResult(dst), throughShim ? SQLITE_NOTADB : SQLITE_OK);
    }
    sqlite3_close(db);
}

TEST(HeaderShim, PlainFileOpensThroughShimAndTakesBlockOnWrite) {
    TempDir dir;
    const auto file = dir.path() / "plain.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Rollback mode matters here: a later insert then writes to the main file itself and not to a
    // log.
    ExecOrFail(db, "pragma journal_mode=delete; create table t (v); insert into t values (1)");
    sqlite3_close(db);
    ASSERT_EQ(DiskHeader(file), titlestr);

    db = OpenShim(file);
    EXPECT_EQ(CountRows(db, "t"), 1);
    // The row lives on another page, but in rollback mode a write transaction also updates the
    // change counter on page 1, and that write brings the block to disk.
    ExecOrFail(db, "insert into t values (2)");
    sqlite3_close(db);
    EXPECT_EQ(DiskHeader(file), titlestr2);
}

TEST(HeaderShim, OpenCountFollowsConnections) {
    TempDir dir;
    const auto file = dir.path() / "x.mdb";
    // A file without connections counts 0, even before it exists.
    EXPECT_EQ(ShimOpenCount(file), 0);
    sqlite3* a = OpenShim(file);
    ExecOrFail(a, "create table t (v)");
    sqlite3* b = OpenShim(file);
    EXPECT_EQ(ShimOpenCount(file), 2);
    // The count belongs to the file and not to the text of its path, so both connections are found
    // here too.
    EXPECT_EQ(ShimOpenCount(dir.path() / "." / "x.mdb"), 2) << "the same file by another spelling";
    sqlite3_close(a);
    EXPECT_EQ(ShimOpenCount(file), 1);
    sqlite3_close(b);
    EXPECT_EQ(ShimOpenCount(file), 0);
}

TEST(HeaderShim, WriteHeaderBlockRefusedWhileOpenAndSwitchesPlainAccess) {
    TempDir dir;
    const auto file = dir.path() / "x.mdb";
    sqlite3* db = OpenShim(file);
    ExecOrFail(db, "create table t (v)");
    // One open connection is enough for a refusal, and the block on disk must stay as it was.
    EXPECT_FALSE(WriteHeaderBlock(file, titlestr));
    EXPECT_EQ(DiskHeader(file), titlestr2);
    sqlite3_close(db);

    // With the connection closed the switch works both ways. Only the block changes, so the same
    // file turns readable for plain SQLite and then unreadable again.
    ASSERT_TRUE(WriteHeaderBlock(file, titlestr));
    EXPECT_EQ(PlainReadResult(file), SQLITE_OK);
    ASSERT_TRUE(WriteHeaderBlock(file, titlestr2));
    EXPECT_EQ(PlainReadResult(file), SQLITE_NOTADB);

    EXPECT_FALSE(WriteHeaderBlock(dir.path() / "missing.mdb", titlestr2));
    // Ten bytes are fewer than the 16 of the standard header; the file must be refused and keep
    // its content.
    testing::WriteFile(dir.path() / "short", "0123456789");
    EXPECT_FALSE(WriteHeaderBlock(dir.path() / "short", titlestr2));
    EXPECT_EQ(testing::ReadFile(dir.path() / "short"), "0123456789");
}

TEST(HeaderShim, JournalsAndWalKeepTheStandardHeader) {
    TempDir dir;
    const auto file = dir.path() / "x.mdb";
    sqlite3* db = OpenShim(file);
    // Automatic checkpoints are off and the log is read before the close, because the last
    // connection to close would checkpoint the log and remove it.
    ExecOrFail(db, "pragma journal_mode=wal; pragma wal_autocheckpoint=0; create table t (v); insert into t values (1)");
    // Page 1 sits in the WAL as SQLite wrote it; only the main file is translated.
    std::string wal = testing::ReadFile(file.string() + "-wal");
    // The log starts with a 32-byte header, then a 24-byte frame header, then the page itself; 32
    // + 24 + 16 = 72 bytes reach to the end of the page's own header text.
    ASSERT_GT(wal.size(), 32u + 24u + 16u);
    // A frame header begins with its page number, high byte first, so page 1 reads 0 0 0 1.
    ASSERT_EQ(wal.substr(32, 4), std::string("\0\0\0\1", 4)) << "first frame holds page 1";
    EXPECT_EQ(wal.substr(32 + 24, 16), std::string("SQLite format 3\0", 16));
    sqlite3_close(db);
}

// A savepoint's journal past the size kept in memory goes to a temporary
// file in one large write; a table dropped inside the savepoint (whose
// freed pages are all journaled) takes it well past that size. The drop
// and the rollback that reads the journal back both work.
TEST(HeaderShim, LargeStatementJournalSpillsToFile) {
    TempDir dir;
    const auto file = dir.path() / "x.mdb";
    sqlite3* db = OpenShim(file);
    // Each v is 200 times 'x' followed by the row number, so 40000 rows hold over 8,000,000
    // characters, and the index stores them again. The checkpoint moves it all into the main file
    // before the savepoints begin.
    ExecOrFail(db, "pragma journal_mode=wal; create table keep (v); insert into keep values (1);"
                   "create table big (id integer primary key, v text); create index big_v on big (v);"
                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
                   "insert into big select i, printf('%.200c%d', 'x', i) from n;"
                   "pragma wal_checkpoint(truncate)");
    // The order counts, as both cases use the same tables. The first raises v from 1 to 2 and
    // rolls back, leaving v = 1 and big in place; the second raises it again, commits v = 2 and
    // loses big for good.
    struct Case {
        const char* end;
        bool dropped;
        const char* keep;  // the row written in the savepoint before the drop
    } cases[] = {{"rollback to s; release s; commit", false, "keep where v = 1"},
                 {"release s; commit", true, "keep where v = 2"}};
    for (const auto& c : cases) {
        ExecOrFail(db, "begin immediate; savepoint s; update keep set v = v + 1");
        ASSERT_EQ(sqlite3_exec(db, "drop table big", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        ExecOrFail(db, c.end);
        // The index is named big_v, so the condition matches the table alone.
        EXPECT_EQ(CountRows(db, "sqlite_master where name = 'big'"), c.dropped ? 0 : 1) << c.end;
        // Once big is dropped, a count on it could not even be prepared.
        if (!c.dropped) {
            EXPECT_EQ(CountRows(db, "big"), 40000);
        }
        EXPECT_EQ(CountRows(db, c.keep), 1) << c.end;
    }
    ExecOrFail(db, "pragma integrity_check");
    sqlite3_close(db);
    EXPECT_EQ(DiskHeader(file), titlestr2);
}

// ---- the build tool ----

std::string Tool() { return std::string(ORVO_BINARY_DIR) + "/tools/orvo-mkdb"; }

// The arguments reach the shell as they are, so a path among them must not contain spaces. A run
// that did not exit by itself gives -1, which no expected status here matches.
int RunTool(const std::string& args) {
    int status = std::system((Tool() + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MkdbTool, BuildsFromFilesInOrderIntoOurFormat) {
    TempDir dir;
    const auto out = dir.path() / "data" / "erpdb.mdb";
    testing::WriteFile(dir.path() / "1.sql",
                       "create table t01a11 (id integer primary key, a2 text, a3 text);\n"
                       "-- comment\ncreate view v as select isnull(a3) as n, left(a2, 2) as l from t01a11;");
    testing::WriteFile(dir.path() / "2.sql", "insert into t01a11 (a2, a3) values ('SoftID', null); "
                                             "insert into t01a11 (a2, a3) values ('x', 'y');");
    // The output already exists with other content, so the build has to replace it and not open it
    // as a database.
    testing::WriteFile(out.string(), "stale content that must go");
    // The second file inserts into the table the first creates, so the build works only in the
    // order given.
    ASSERT_EQ(RunTool(out.string() + " " + (dir.path() / "1.sql").string() + " " + (dir.path() / "2.sql").string()), 0);
    EXPECT_EQ(DiskHeader(out), titlestr2);
    EXPECT_EQ(PlainReadResult(out), SQLITE_NOTADB);
    sqlite3* db = OpenShim(out);
    // Functions belong to a connection and are not stored in the file, so the view's isnull and
    // left have to be registered before it is queried.
    RegisterJetFunctions(db);
    EXPECT_EQ(CountRows(db, "t01a11"), 2);
    // Only the first row matches: its a3 is null, giving n = 1, and left('SoftID', 2) is 'So'.
    EXPECT_EQ(CountRows(db, "v where n=1 and l='So'"), 1);
    sqlite3_close(db);
}

TEST(MkdbTool, FailsWithoutLeavingAFile) {
    TempDir dir;
    const auto out = dir.path() / "x.mdb";
    testing::WriteFile(dir.path() / "good.sql", "create table a (x);");
    // The first insert succeeds and the second names a table that does not exist, so the failure
    // comes when part of the build is already done.
    testing::WriteFile(dir.path() / "bad.sql", "insert into a values (1); insert into missing values (2);");
    // No row of p has the id 5. SQLite by default leaves foreign keys unchecked, so the failure
    // expected here depends on the tool having them checked.
    testing::WriteFile(dir.path() / "fk.sql",
                       "create table p (id integer primary key); create table c (pid references p(id));"
                       "insert into c values (5);");
    const std::string good = (dir.path() / "good.sql").string();
    struct Case {
        std::string args;
        int atLeast;
    } cases[] = {
        {out.string() + " " + good + " " + (dir.path() / "bad.sql").string(), 1},
        {out.string() + " " + good + " " + (dir.path() / "nosuch.sql").string(), 1},
        {out.string() + " " + (dir.path() / "fk.sql").string(), 1},
        {"", 1},
    };
    for (const auto& c : cases) {
        EXPECT_GE(RunTool(c.args), c.atLeast) << c.args;
        // Checked after each run, so no case starts with a file left by the one before.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
    }
}

// Asking for the usage, or giving an option the tool does not have, makes
// and removes no file: neither one named like the option in the current
// folder nor the output named after it.
TEST(MkdbTool, HelpAndUnknownOptionsTouchNoFile) {
    TempDir dir;
    const auto sql = dir.path() / "a.sql";
    testing::WriteFile(sql, "create table a (x);");
    const auto kept = dir.path() / "kept.mdb";
    testing::WriteFile(kept, "a file the tool must leave alone");
    const auto output = dir.path() / "stdout.txt";
    // The run happens inside the temporary folder, so relative names, and a file wrongly named
    // after an option, would land where the listing below finds them. Each run starts stdout.txt
    // afresh.
    const auto run = [&](const std::string& args) {
        const int status = std::system(("cd '" + dir.path().string() + "' && " + Tool() + " " + args + " >'" +
                                        output.string() + "' 2>/dev/null")
                                           .c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(testing::ReadFile(output).find("usage: orvo-mkdb"), std::string::npos);
    // The unknown or misplaced option stands before, after or between the file names, and
    // --version also appears without its value. Even --help is refused when it is not alone.
    const char* refused[] = {"--frobnicate kept.mdb a.sql", "-x kept.mdb a.sql", "kept.mdb --help",
                             "kept.mdb a.sql --keep", "--version 3 kept.mdb -q", "--version",
                             "--print-layout --help"};
    for (const char* args : refused) {
        EXPECT_EQ(run(args), 2) << args;
        EXPECT_EQ(testing::ReadFile(output), "") << args;
        EXPECT_EQ(testing::ReadFile(kept), "a file the tool must leave alone") << args;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.sql", "kept.mdb", "stdout.txt"}));
}

}  // namespace
}  // namespace orvo
