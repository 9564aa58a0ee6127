/*
 * Runs backup and restore against real files and judges them by the rows of t01a30. A test puts
 * rows in through a data module, writes a backup with BackUPDB or BackUp, and then either unpacks
 * that file and opens it as a database of its own or restores it and reads the rows through the
 * same module. Calls that must be refused are checked twice: by their answer, and by the book
 * still being open with its old rows. The ProgramFolder is declared before the module in these
 * tests, since the module opens the folder's book and must be destroyed first.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "common/util.h"
#include "data/datamodule.h"
#include "data/headershim.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using testing::ProgramFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The error_code form yields no entries for a folder that cannot be opened instead of throwing, so
// a BackUP folder that was never created counts as empty. The order of the paths is unspecified;
// callers count them or sort them into a set.
std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
    return out;
}

// Rows of t01a30 joined by ",".
std::string Rows(TORVO_BaseDataModule& db) {
    // Ordering by id gives the rows in the order they were inserted, so a test can compare against
    // a fixed text such as "a,b".
    DataSet q;
    db.ExeSQL(q, "select a1 from t01a30 order by id");
    std::string out;
    for (q.first(); !q.eof(); q.next()) out += (out.empty() ? "" : ",") + q.field(0).asString();
    return out;
}

// Decompresses a backup and reads t01a30 of the copy.
std::string RowsOfBackup(const fs::path& backup) {
    // Destroyed last, after the module below has let go of the copy inside it.
    TempDir dir;
    const fs::path plain = dir.path() / "copy.mdb";
    // EXPECT rather than ASSERT here and below: GoogleTest's ASSERT macros return without a value,
    // which a function returning a string does not allow.
    EXPECT_TRUE(DecompressFile(backup, plain));
    HeaderBlock head{};
    EXPECT_TRUE(ReadHeaderBlock(plain, head));
    EXPECT_EQ(head, titlestr2) << "the backup holds the file as stored";
    TORVO_BaseDataModule copy(plain);
    EXPECT_TRUE(copy.Connected());
    return Rows(copy);
}

// The date is padded, the clock parts and milliseconds are not: 2024-03-05 07:08:09.045 gives
// 20240305, then 7, 8, 9 and 45, so 2024030578945. The name uses local time, so the test fixes the
// zone to UTC for its duration.
TEST(BackupName, FormatsLocalTimeWithoutLeadingZerosForTheClock) {
    const char* oldTz = getenv("TZ");
    // Copied because setenv may invalidate the text getenv returned; from here on oldTz only tells
    // whether TZ was set at all.
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        int y, mo, d, h, mi, s, ms;
        const char* name;
    } cases[] = {
        {2024, 3, 5, 7, 8, 9, 45, "ORVODB_2024030578945.bak"},
        {2024, 12, 31, 23, 59, 59, 999, "ORVODB_20241231235959999.bak"},
        {2024, 1, 1, 0, 0, 0, 0, "ORVODB_202401010000.bak"},
    };
    for (const auto& c : cases) {
        std::tm t{};
        t.tm_year = c.y - 1900;
        t.tm_mon = c.mo - 1;
        t.tm_mday = c.d;
        t.tm_hour = c.h;
        t.tm_min = c.mi;
        t.tm_sec = c.s;
        // timegm reads the fields as UTC, matching the zone set above. The seconds are widened
        // before the multiplication.
        const std::int64_t ms = static_cast<std::int64_t>(timegm(&t)) * 1000 + c.ms;
        EXPECT_EQ(TORVO_BaseDataModule::BackupFileName(ms), c.name);
    }
    // A variable that was not set is removed again, not left empty. The checks above are EXPECTs,
    // so a failing case still gets here and later tests keep their zone.
    if (oldTz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(Backup, BackUPDBWritesACompressedCopyIntoBackupFolder) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('a'), ('b')"));
    const std::string path = db.BackUPDB();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), folder.Path() / "BackUP");
    // rfind with position 0 only matches at the start, so this tests for the prefix.
    EXPECT_EQ(fs::path(path).filename().string().rfind("ORVODB_", 0), 0u);
    EXPECT_EQ(fs::path(path).extension(), ".bak");
    EXPECT_EQ(FilesIn(folder.Path() / "BackUP").size(), 1u) << "no work files left";
    EXPECT_EQ(RowsOfBackup(path), "a,b");
}

TEST(Backup, BackUPDBNeverReplacesAnExistingFile) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('a')"));
    const fs::path dir = folder.Path() / "BackUP";
    fs::create_directories(dir);
    // Occupy every name of the next seconds.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    std::set<std::string> taken;
    // Both backups below must be named within these 4000 ms to meet an occupied name. Names are
    // collected in a set because unpadded parts can coincide: 1 s 23 ms and 12 s 3 ms both end in
    // 123.
    for (std::int64_t ms = now; ms < now + 4000; ++ms) {
        const std::string name = TORVO_BaseDataModule::BackupFileName(ms);
        if (taken.insert(name).second) WriteFile(dir / name, "keep " + name);
    }
    const std::string first = db.BackUPDB();
    const std::string second = db.BackUPDB();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const auto& p : {first, second}) {
        EXPECT_EQ(taken.count(fs::path(p).filename().string()), 0u) << p;
        // The suffix _1 on both shows that each call found its plain name taken and its first
        // alternative free, so the two started from different milliseconds.
        EXPECT_NE(p.find("_1.bak"), std::string::npos) << p;
        EXPECT_EQ(RowsOfBackup(p), "a");
    }
    // Each placeholder contains its own name, so a backup written over it would show here.
    for (const auto& name : taken) EXPECT_EQ(ReadFile(dir / name), "keep " + name);
}

TEST(Backup, BackUpWritesTheChosenFile) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('a')"));
    const fs::path target = folder.Path() / "chosen.bak";
    ASSERT_TRUE(db.BackUp(target));
    EXPECT_EQ(RowsOfBackup(target), "a");
    // The caller confirmed overwriting: the file is replaced.
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('b')"));
    ASSERT_TRUE(db.BackUp(target));
    EXPECT_EQ(RowsOfBackup(target), "a,b");
    // A missing target folder is refused, not created, and so is an empty path.
    EXPECT_FALSE(db.BackUp(folder.Path() / "no" / "such" / "dir.bak"));
    EXPECT_FALSE(db.BackUp({}));
    // Only the chosen file and the program's folders remain.
    std::set<std::string> names;
    for (const auto& p : FilesIn(folder.Path())) names.insert(p.filename().string());
    // The set has no BackUP folder, because BackUp writes straight to the chosen place, and no
    // leftovers of the two failed calls.
    EXPECT_EQ(names, (std::set<std::string>{"chosen.bak", "data", "Logs"}));
}

// BackUPDB reports a refusal as an empty path, the other two as false. The transaction stays open
// across all three calls and is ended by the test.
TEST(Backup, RefusedInsideTransaction) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    db.BeginTrans();
    EXPECT_EQ(db.BackUPDB(), "");
    EXPECT_FALSE(db.BackUp(folder.Path() / "x.bak"));
    EXPECT_FALSE(db.Restore(folder.Path() / "x.bak"));
    db.RollbackTrans();
}

TEST(Restore, RoundTripBringsTheDataBack) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('a'), ('b')"));
    const std::string backup = db.BackUPDB();
    ASSERT_FALSE(backup.empty());
    ASSERT_TRUE(db.ExeSQL("delete from t01a30 where a1='a'"));
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('c')"));
    ASSERT_EQ(Rows(db), "b,c");

    ASSERT_TRUE(db.Restore(backup));
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(Rows(db), "a,b");
    // A write after the restore shows that the reopened connection is usable for more than
    // reading; the row is looked for again at the end.
    EXPECT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('d')"));
    EXPECT_FALSE(fs::exists(folder.Path() / "data" / "tmp.db"));
    // Closed first, so that the header is read from a file this module no longer holds open.
    db.Close();
    HeaderBlock head{};
    ASSERT_TRUE(ReadHeaderBlock(folder.DatabaseFile(), head));
    EXPECT_EQ(head, titlestr2);
    // A fresh module sees the restored data.
    TORVO_BaseDataModule again;
    // The d was inserted after the restore, so finding it shows that the write reached the book on
    // disk.
    EXPECT_EQ(Rows(again), "a,b,d");
}

// The source lies at data/tmp.db, the very path the other restore tests expect to be gone
// afterwards. Restoring must not destroy its own source before reading it; b, added after the
// backup, has to disappear.
TEST(Restore, FromTheWorkFileItself) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('a')"));
    const fs::path work = folder.Path() / "data" / "tmp.db";
    ASSERT_TRUE(db.BackUp(work));
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('b')"));
    ASSERT_TRUE(db.Restore(work));
    EXPECT_EQ(Rows(db), "a");
}

TEST(Restore, RefusedWhileAnotherConnectionIsOpen) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('a')"));
    const std::string backup = db.BackUPDB();
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('b')"));
    {
        // A second module on the same book. While it lives the restore is refused, and both
        // connections must go on reading the current rows.
        TORVO_BaseDataModule costThread;
        ASSERT_TRUE(costThread.Connected());
        EXPECT_FALSE(db.Restore(backup));
        EXPECT_TRUE(db.Connected());
        EXPECT_EQ(Rows(db), "a,b");
        EXPECT_EQ(Rows(costThread), "a,b");
    }
    // The same call succeeds once the block has closed the other module, so the open connection
    // was the reason for the refusal.
    EXPECT_TRUE(db.Restore(backup));
    EXPECT_EQ(Rows(db), "a");
}

// The book itself and the files beside it, under any spelling, are neither
// a backup to restore nor a place to write one: each is refused and the
// book stays whole, open and as it was.
TEST(Backup, TheBookAndItsSideFilesAreRefusedAsBackupAndRestoreFiles) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('kept')"));
    const fs::path book = folder.DatabaseFile();
    const auto bytes = fs::file_size(book);
    // The second path is the book again with a "." in the middle, which a plain comparison of path
    // texts would miss.
    for (const fs::path& chosen : {book, folder.Path() / "data" / "." / "erpdb.mdb", fs::path(book.string() + "-wal"),
                                   fs::path(book.string() + "-shm"), fs::path(book.string() + "-journal"),
                                   fs::path(book.string() + ".lock")}) {
        SCOPED_TRACE(chosen.string());
        EXPECT_FALSE(db.BackUp(chosen));
        TORVO_BaseDataModule::RestoreReport report;
        EXPECT_FALSE(db.Restore(chosen, &report));
        EXPECT_FALSE(report.reason.empty());
        EXPECT_TRUE(db.Connected());
    }
    EXPECT_FALSE(fs::exists(book.string() + "-journal"));
    EXPECT_EQ(fs::file_size(book), bytes);
    EXPECT_EQ(Rows(db), "kept");
    // The book must still take writes, and the integrity check then runs over the file including
    // this new row.
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('later')"));
    DataSet check;
    ASSERT_EQ(db.ExeSQL(check, "pragma integrity_check"), 1);
    EXPECT_EQ(check.field(0).asString(), "ok");
    EXPECT_TRUE(FilesIn(folder.Path() / "BackUP").empty()) << "a refused restore kept a copy of the book";
}

// Files that are no backup of ours; each restore must change nothing.
class BadBackup : public ::testing::TestWithParam<const char*> {};

// Each kind is broken in a different way, so that together they reach different checks of the
// restore. Whatever the kind, the checks at the end are the same: refused, still connected, old
// row present, writable, no work file left and the book intact.
TEST_P(BadBackup, ChangesNothing) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('kept')"));
    TempDir work;
    const fs::path src = work.path() / "src.bak";
    const std::string kind = GetParam();
    if (kind == "missing") {
        // nothing written
    } else if (kind == "not-zlib") {
        // The explicit length keeps the three zero bytes, at the first of which a plain C string
        // would end.
        WriteFile(src, std::string("\x10\x00\x00\x00", 4) + "this is no zlib stream");
    } else if (kind == "compressed-text") {
        // Compresses properly, but what comes out is no database.
        WriteFile(work.path() / "plain", std::string(8192, 'x'));
        CompressFile(work.path() / "plain", src);
    } else if (kind == "plain-sqlite") {
        // Has the full test schema but is made with plain sqlite3_open instead of
        // OpenShimDatabase.
        sqlite3* p = nullptr;
        ASSERT_EQ(sqlite3_open((work.path() / "plain.db").c_str(), &p), SQLITE_OK);
        testing::ExecOrFail(p, testing::TestSchemaSql());
        sqlite3_close(p);
        CompressFile(work.path() / "plain.db", src);
    } else if (kind == "without-settings-table") {
        // Made through the shim like a book and holding t01a30, but lacking t01a11.
        sqlite3* p = nullptr;
        ASSERT_EQ(OpenShimDatabase(work.path() / "other.mdb", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &p),
                  SQLITE_OK);
        testing::ExecOrFail(p, "create table t01a30 (id integer primary key, a1 text)");
        sqlite3_close(p);
        CompressFile(work.path() / "other.mdb", src);
    } else if (kind == "corrupt") {
        // A real backup with a damaged page in the middle.
        const fs::path good = work.path() / "good.bak";
        {
            // The filler is a book of its own, so db's rows are not involved. Its 200 rows of over
            // 200 bytes come to more than 40,000 bytes, which spreads t01a11 over many pages.
            testing::MakeDatabase(work.path() / "filler.mdb");
            TORVO_BaseDataModule filler(work.path() / "filler.mdb");
            ASSERT_TRUE(filler.Connected());
            for (int i = 0; i < 200; ++i)
                ASSERT_TRUE(filler.ExeSQL("insert into t01a11 (a2, a3) values (?, ?)",
                                          {"key" + std::to_string(i), std::string(200, 'v')}));
            ASSERT_TRUE(filler.BackUp(good));
        }
        DecompressFile(good, work.path() / "good.mdb");
        // Damage the root page of the settings table.
        sqlite3* p = nullptr;
        ASSERT_EQ(OpenShimDatabase(work.path() / "good.mdb", SQLITE_OPEN_READWRITE, &p), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // SQLite decides where a table's root page lies, so its number is looked up instead of
        // assumed.
        ASSERT_EQ(sqlite3_prepare_v2(p, "select rootpage from sqlite_master where name='t01a11'", -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const std::size_t page = static_cast<std::size_t>(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(p);
        std::string bytes = ReadFile(work.path() / "good.mdb");
        // SQLite numbers pages from 1, so with pages of 4096 bytes page 3 starts at byte 8192.
        const std::size_t at = (page - 1) * 4096;
        ASSERT_GT(bytes.size(), at + 4096);
        // The first bytes of such a page hold its b-tree header, so these 600 bytes make the table
        // unreadable while the rest of the file stays as it was.
        for (std::size_t i = at; i < at + 600; ++i) bytes[i] = static_cast<char>(0xA5);
        WriteFile(work.path() / "bad.mdb", bytes);
        // Compressed anew after the damage, so the stream itself unpacks without error and only
        // the database inside is bad.
        CompressFile(work.path() / "bad.mdb", src);
    }
    EXPECT_FALSE(db.Restore(src)) << kind;
    EXPECT_TRUE(db.Connected()) << kind;
    EXPECT_EQ(Rows(db), "kept") << kind;
    EXPECT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('after')")) << kind;
    EXPECT_FALSE(fs::exists(folder.Path() / "data" / "tmp.db")) << kind;
    DataSet q;
    EXPECT_EQ(db.ExeSQL(q, "pragma integrity_check"), 1);
    EXPECT_EQ(q.field(0).asString(), "ok");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadBackup,
                         ::testing::Values("missing", "not-zlib", "compressed-text", "plain-sqlite",
                                           "without-settings-table", "corrupt"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "not-zlib" becomes "not_zlib".
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
}  // namespace orvo
