// Restores of files made to harm the book, a restore while another process
// has the book open, and what a restore keeps of the book it replaces.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <set>
#include <string>

#include "common/appdir.h"
#include "common/util.h"
#include "data/booklayout.h"
#include "data/booklock.h"
#include "data/datamodule.h"
#include "data/headershim.h"
#include "data/tests/testsupport/book_holder.h"
#include "data/tests/testsupport/testdb.h"
#include "data/tests/testsupport/zero_bomb.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using testing::BookHolder;
using testing::ProgramFolder;
using testing::PeakMemoryKb;
using testing::TempDir;
using testing::ZeroBomb;

// The restores of this package's tests expect the tests' own small book.
class TestBookLayout : public ::testing::Environment {
public:
    void SetUp() override { SetExpectedBookSchema(testing::TestSchemaSql()); }
    void TearDown() override { SetExpectedBookSchema({}); }
};
const auto* const kTestBookLayout = ::testing::AddGlobalTestEnvironment(new TestBookLayout);

std::string Rows(TORVO_BaseDataModule& db) {
    DataSet q;
    db.ExeSQL(q, "select a1 from t01a30 order by id");
    std::string out;
    for (q.first(); !q.eof(); q.next()) out += (out.empty() ? "" : ",") + q.field(0).asString();
    return out;
}

// The schema table as stored: what a restore must leave alone.
std::string Schema(TORVO_BaseDataModule& db) {
    DataSet q;
    db.ExeSQL(q, "select type || ' ' || name || ' ' || ifnull(sql, '') from sqlite_master order by name");
    std::string out;
    for (q.first(); !q.eof(); q.next()) out += q.field(0).asString() + "\n";
    return out;
}

std::set<std::string> BackupFiles(const ProgramFolder& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder.Path() / "BackUP", ec)) names.insert(e.path().filename().string());
    return names;
}

// A copy of the book, changed by `sql` run on the copy, as a backup file.
fs::path ChangedBackup(TORVO_BaseDataModule& db, const fs::path& dir, const std::string& sql) {
    const fs::path copy = dir / "changed.mdb", packed = dir / "changed.bak";
    EXPECT_TRUE(db.BackUp(packed));
    EXPECT_TRUE(DecompressFile(packed, copy));
    sqlite3* p = nullptr;
    EXPECT_EQ(OpenShimDatabase(copy, SQLITE_OPEN_READWRITE, &p), SQLITE_OK);
    testing::ExecOrFail(p, sql);
    sqlite3_close(p);
    EXPECT_TRUE(CompressFile(copy, packed));
    return packed;
}

// Files that pass the old checks (our header, an intact database, the
// settings table) but are no book of ours: each is refused and the book
// keeps its rows and its schema; no copy of it is needed, none is made.
struct Hostile {
    const char* name;
    std::string sql;  // run on a copy of the book
    const char* reason;
};

class HostileBackup : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileBackup, IsRefusedAndTheBookStaysAsItWas) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('kept')"));
    const std::string schema = Schema(db);
    TempDir work;
    const fs::path file = ChangedBackup(db, work.path(), GetParam().sql);

    TORVO_BaseDataModule::RestoreReport report;
    EXPECT_FALSE(db.Restore(file, &report));
    EXPECT_NE(report.reason.find(GetParam().reason), std::string::npos) << report.reason;
    EXPECT_TRUE(report.keptBook.empty());
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(Rows(db), "kept");
    EXPECT_EQ(Schema(db), schema);
    EXPECT_TRUE(BackupFiles(folder).empty());
    EXPECT_FALSE(fs::exists(folder.Path() / "data" / "tmp.db"));
    // A new connection (the next login) finds the book as it was.
    TORVO_BaseDataModule next;
    EXPECT_EQ(Rows(next), "kept");
}

std::string DropAllButSettings() {
    std::string sql = "delete from t01a11;";
    for (const char* t : {"t01a12", "t01a13", "t01a14", "t01a08", "t01a30", "t01a32", "t_types"})
        sql += std::string("drop table ") + t + ";";
    for (const auto& t : testing::ProfTables()) sql += "drop table " + t + ";";
    for (const auto& t : testing::PlainBasicTables()) sql += "drop table " + t + ";";
    return sql;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileBackup,
    ::testing::Values(
        Hostile{"OnlyAnEmptySettingsTable", DropAllButSettings(), "缺少数据表 t01a01"},
        Hostile{"ATriggerThatDeletesCustomers",
                "create trigger wipe after update on t01a11 begin delete from t01a02; end;", "多出触发器 wipe"},
        Hostile{"AnExtraTable", "create table t99 (a text)", "多出数据表 t99"},
        Hostile{"AColumnAdded", "alter table t01a30 add column a2 text", "数据表 t01a30 的定义不同"},
        Hostile{"AnIndexAdded", "create index ix_kept on t01a30 (a1)", "多出索引 ix_kept"},
        Hostile{"AViewAdded", "create view v_kept as select a1 from t01a30", "多出视图 v_kept"},
        Hostile{"ATableRedefined", "drop table t01a32; create table t01a32 (id integer primary key, a1 blob)",
                "数据表 t01a32 的定义不同"},
        // SQLite's own tables: key counters that stop every later insert
        // or name no table of the book, statistics of what the book lacks.
        Hostile{"ACounterAtTheEndOfItsRange",
                "update sqlite_sequence set seq = 9223372036854775807 where name = 't01a30'",
                "数据表 t01a30 的编号计数器无效"},
        Hostile{"ACounterBeyondWhatAPageCounts",
                "update sqlite_sequence set seq = 9007199254740993 where name = 't01a30'",
                "数据表 t01a30 的编号计数器无效"},
        Hostile{"ACounterBelowItsTablesLargestKey",
                "insert into t01a30 (id, a1) values (50, 'x'); update sqlite_sequence set seq = 3 where name = 't01a30'",
                "数据表 t01a30 的编号计数器无效"},
        Hostile{"ACounterThatIsNoNumber", "update sqlite_sequence set seq = 'many' where name = 't01a30'",
                "数据表 t01a30 的编号计数器无效"},
        Hostile{"ACounterOfNoTableOfTheBook", "insert into sqlite_sequence values ('t99', 1)",
                "数据表 t99 的编号计数器无效"},
        Hostile{"ATableCountedTwice", "insert into sqlite_sequence values ('T01A30', 10)",
                "的编号计数器无效"},
        Hostile{"AKeyAtTheEndOfItsRangeWithoutACounter",
                "insert into t01a30 (id, a1) values (9223372036854775807, 'x'); "
                "delete from sqlite_sequence where name = 't01a30'",
                "数据表 t01a30 的编号计数器无效"},
        Hostile{"StatisticsOfNoTableOfTheBook", "analyze; insert into sqlite_stat1 values ('t99', null, '10')",
                "统计信息不属于本系统的数据表（t99）"},
        Hostile{"StatisticsOfAnIndexOfNoTableOfTheBook",
                "analyze; insert into sqlite_stat1 values ('t01a30', 't99_index', '1 1')",
                "统计信息不属于本系统的数据表（t01a30）"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RestoreBomb, ADeclaredLengthOfZerosIsRefusedAtOnceWithFlatMemory) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('kept')"));
    TempDir work;
    const fs::path bomb = work.path() / "bomb.bak";
    testing::WriteFile(bomb, ZeroBomb());
    ASSERT_LT(fs::file_size(bomb), 3u << 20);

    const long before = PeakMemoryKb();
    const auto start = std::chrono::steady_clock::now();
    TORVO_BaseDataModule::RestoreReport report;
    EXPECT_FALSE(db.Restore(bomb, &report));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_LT(PeakMemoryKb() - before, 64 * 1024) << "kilobytes of memory taken";
    EXPECT_EQ(report.reason, "不是本系统的数据库文件");
    EXPECT_EQ(Rows(db), "kept");
    EXPECT_FALSE(fs::exists(folder.Path() / "data" / "tmp.db"));
}

// The book's own statistics and counters raised above its keys are part of
// a sound book: it restores, and the next key follows the counter.
TEST(RestoreKeeps, TheBooksOwnStatisticsAndCounters) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('a')"));
    TempDir work;
    const fs::path file = ChangedBackup(db, work.path(),
                                        "update sqlite_sequence set seq = 9007199254740000 where name = 't01a30'; "
                                        "insert into t01a32 (a1) values ('x'); analyze;");
    TORVO_BaseDataModule::RestoreReport report;
    ASSERT_TRUE(db.Restore(file, &report)) << report.reason;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('b')"));
    DataSet ids;
    ASSERT_EQ(db.ExeSQL(ids, "select id from t01a30 where a1 = 'b'"), 1);
    EXPECT_EQ(ids.field("id").asInteger(), 9007199254740001);
}

TEST(RestoreKeeps, TheReplacedBookUnderBackupWithADatedName) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('a')"));
    const std::string backup = db.BackUPDB();
    ASSERT_FALSE(backup.empty());
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('b')"));

    TORVO_BaseDataModule::RestoreReport report;
    ASSERT_TRUE(db.Restore(backup, &report)) << report.reason;
    EXPECT_EQ(Rows(db), "a");
    ASSERT_FALSE(report.keptBook.empty());
    EXPECT_EQ(report.keptBook.parent_path(), folder.Path() / "BackUP");
    EXPECT_EQ(report.keptBook.filename().string().rfind("ORVODB_", 0), 0u);
    EXPECT_EQ(report.keptBook.extension(), ".bak");
    EXPECT_EQ(BackupFiles(folder), (std::set<std::string>{fs::path(backup).filename().string(),
                                                           report.keptBook.filename().string()}));

    // The kept book is a backup like any other: restoring it undoes the restore.
    TORVO_BaseDataModule::RestoreReport undo;
    ASSERT_TRUE(db.Restore(report.keptBook, &undo)) << undo.reason;
    EXPECT_EQ(Rows(db), "a,b");
}

// A book of several compression blocks: the backup, compressed on every
// core, holds exactly the bytes of SQLite's own copy of the book, and
// restores to the same rows.
TEST(BackupOnEveryCore, RestoresTheBookByteForByte) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    db.BeginTrans();
    for (int i = 0; i < 80000; ++i)
        db.ExeSQL("insert into t01a11 (a1, a2, a3) values ('9', ?, ?)",
                  SqlParams{"key-" + std::to_string(i), "value " + std::to_string(i * 7919 % 100003) + " 北京医药"});
    ASSERT_TRUE(db.CommitTrans());
    TempDir work;
    sqlite3* copy = nullptr;
    ASSERT_EQ(OpenShimDatabase(work.path() / "copy.mdb", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &copy), SQLITE_OK);
    sqlite3_backup* b = sqlite3_backup_init(copy, "main", db.Connection(), "main");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
    sqlite3_backup_finish(b);
    sqlite3_close(copy);

    const std::string backup = db.BackUPDB();
    ASSERT_FALSE(backup.empty());
    ASSERT_TRUE(DecompressFile(backup, work.path() / "restored.mdb"));
    const std::string expected = testing::ReadFile(work.path() / "copy.mdb");
    EXPECT_GT(expected.size(), 3u << 20) << "several compression blocks";
    EXPECT_TRUE(testing::ReadFile(work.path() / "restored.mdb") == expected) << "not the bytes of the book";

    ASSERT_TRUE(db.ExeSQL("delete from t01a11"));
    ASSERT_TRUE(db.Restore(backup));
    DataSet q;
    ASSERT_EQ(db.ExeSQL(q, "select count(*), max(a3) from t01a11 where a1 = '9'"), 1);
    EXPECT_EQ(q.field(0).asInteger(), 80000);
}

TEST(BookInUse, AnotherProcessWithTheBookOpenBlocksRestoreAndInitialisation) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('a')"));
    const std::string backup = db.BackUPDB();
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('b')"));
    const std::string schema = Schema(db);
    {
        BookHolder other(folder.DatabaseFile(), "insert into t01a30 (a1) values ('other')");
        ASSERT_TRUE(other.opened());
        TORVO_BaseDataModule::RestoreReport report;
        EXPECT_FALSE(db.Restore(backup, &report));
        EXPECT_EQ(report.reason, kBookInUse);
        EXPECT_FALSE(db.InitDB({TInitMode::imProf}));
        EXPECT_TRUE(db.Connected());
        EXPECT_EQ(Schema(db), schema);
        // The other process's save lands in the book and stays there.
        EXPECT_TRUE(other.save());
        EXPECT_EQ(Rows(db), "a,b,other");
        EXPECT_EQ(BackupFiles(folder).size(), 1u) << "no copy made for a refused restore";
    }
    // Once the other process has let the book go, both go through.
    ASSERT_TRUE(db.Restore(backup));
    EXPECT_EQ(Rows(db), "a");
}

TEST(BookInUse, NoProcessOpensTheBookWhileItIsHeldExclusively) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    {
        ExclusiveBook exclusive(folder.DatabaseFile());
        ASSERT_TRUE(exclusive.ok()) << exclusive.error();
        // This process's own connections are not kept out ...
        TORVO_BaseDataModule own;
        EXPECT_TRUE(own.Connected());
        // ... another process's are, until the lock is let go.
        BookHolder other(folder.DatabaseFile(), "select 1");
        EXPECT_FALSE(other.opened());
    }
    BookHolder other(folder.DatabaseFile(), "select 1");
    EXPECT_TRUE(other.opened());
}

TEST(BookLayout, DefinitionsCompareWithoutCaseBlanksAndComments) {
    EXPECT_EQ(NormaliseDefinition("CREATE TABLE  t (\n  a TEXT, -- the name\n  b /* kind */ INTEGER )"),
              NormaliseDefinition("create table t(a text,b integer)"));
    EXPECT_NE(NormaliseDefinition("create table t (a text default 'X')"),
              NormaliseDefinition("create table t (a text default 'x')"))
        << "quoted texts keep their case";
    EXPECT_NE(NormaliseDefinition("create table t (a text)"), NormaliseDefinition("create table t (a blob)"));
    EXPECT_NE(NormaliseDefinition("create table t (ab text)"), NormaliseDefinition("create table t (a b text)"));
    EXPECT_EQ(NormaliseDefinition("create view v as select 'it''s -- no comment' as x"),
              "create view v as select'it''s -- no comment'as x");
}

TEST(BookLayout, TheDeliveredBookHasTheEmbeddedLayout) {
    SetExpectedBookSchema({});
    TempDir dir;
    fs::copy_file(orvo::DeliveredBookFile(ORVO_PROGRAM_DIR), dir.path() / "delivered.mdb");
    sqlite3* db = nullptr;
    ASSERT_EQ(OpenShimDatabase(dir.path() / "delivered.mdb", SQLITE_OPEN_READWRITE, &db), SQLITE_OK);
    EXPECT_EQ(CompareBookLayout(db), "");
    sqlite3_close(db);
    // The tests' own small book is not the delivered one.
    testing::MakeDatabase(dir.path() / "small.mdb");
    ASSERT_EQ(OpenShimDatabase(dir.path() / "small.mdb", SQLITE_OPEN_READWRITE, &db), SQLITE_OK);
    EXPECT_NE(CompareBookLayout(db), "");
    sqlite3_close(db);
    SetExpectedBookSchema(testing::TestSchemaSql());
}

}  // namespace
}  // namespace orvo
