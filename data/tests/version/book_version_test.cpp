// A user's book across versions of the program: a book of the first layout
// version, kept in the repository as a backup, is brought forward by the
// steps of a later version (here a step only the tests add), with a dated
// backup of it kept first; books of a later program or of no known version
// are refused and left untouched; a failed or killed step leaves the book
// at the version it had; a restore of an older backup brings it forward.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/appdir.h"
#include "common/log.h"
#include "common/util.h"
#include "data/booklayout.h"
#include "data/bookversion.h"
#include "data/datamodule.h"
#include "data/headershim.h"
#include "data/tests/testsupport/testdb.h"
#include "data/tests/version/version_book.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// Every row of every table of records (base data, documents, settings:
// t01a01 and the like), by table: what an upgrade must keep. The stored
// totals and their marks are derived from them, and steps may rebuild them.
std::map<std::string, std::string> Rows(sqlite3* db) {
    std::map<std::string, std::string> out;
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "select name from sqlite_master where type='table' and name glob 't[0-9][0-9][a-z][0-9][0-9]'",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const auto& t : tables) {
        std::string& text = out[t];
        sqlite3_prepare_v2(db, ("select * from \"" + t + "\" order by rowid").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* v = sqlite3_column_text(st, c);
                text += v ? reinterpret_cast<const char*>(v) : "<null>";
                text += '|';
            }
            text += '\n';
        }
        sqlite3_finalize(st);
    }
    return out;
}

TEST_F(BookVersions, TheRepositorysFirstVersionBookIsOfTheFirstVersionAndHoldsDocuments) {
    placeFirstVersionBook();
    Raw raw(book());
    EXPECT_EQ(RecordedBookVersion(raw.get()), 1);
    EXPECT_EQ(CompareBookLayout(raw.get(), 1), "");
    EXPECT_NE(raw.value("select count(*) from t01a03"), "0");
    EXPECT_NE(raw.value("select count(*) from t03a02"), "0") << "the fixture holds sales lines";
}

TEST_F(BookVersions, AnOlderBookIsBroughtForwardAfterADatedBackupOfIt) {
    placeFirstVersionBook();
    std::map<std::string, std::string> before;
    {
        Raw raw(book());
        before = Rows(raw.get());
    }
    SetTestUpgradeSteps({productsStep()});
    ASSERT_EQ(CurrentBookVersion(), next_);
    {
        TORVO_BaseDataModule db;
        ASSERT_TRUE(db.Connected()) << db.BookRefusal();
        EXPECT_EQ(RecordedBookVersion(db.Connection()), next_);
        EXPECT_EQ(CompareBookLayout(db.Connection()), "") << "the book has the layout of the new version";
    }
    Raw raw(book());
    EXPECT_NE(raw.value("select count(*) from t01a03"), "0");
    EXPECT_EQ(raw.value("select count(*) from test_step_products"), raw.value("select count(*) from t01a03"));
    EXPECT_EQ(Rows(raw.get()), before) << "every record of the old book is kept";

    // The old book, as it was, is a dated backup in BackUP/.
    const auto backups = Backups(dir());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].filename().string().rfind("ORVODB_", 0), 0u);
    TempDir unpacked;
    ASSERT_TRUE(DecompressFile(backups[0], unpacked.path() / "old.mdb"));
    Raw old(unpacked.path() / "old.mdb");
    EXPECT_EQ(RecordedBookVersion(old.get()), 1);
    EXPECT_EQ(Rows(old.get()), before);

    const std::string log = ReadFile(logfile::GetLogFileName());
    EXPECT_NE(log.find("账簿已升级到数据版本 " + std::to_string(next_)), std::string::npos) << log;
    EXPECT_NE(log.find(backups[0].filename().string()), std::string::npos) << "the log names the backup";

    // Opened again: nothing more to do, no second backup.
    TORVO_BaseDataModule again;
    EXPECT_TRUE(again.Connected());
    EXPECT_EQ(Backups(dir()).size(), 1u);
}

TEST_F(BookVersions, AStepsCodeRunsInsideTheStepOnTheBook) {
    placeFirstVersionBook();
    RegisterUpgradeCode("test-copy-customers", [](TORVO_BaseDataModule& db, std::string& error) {
        if (!db.InTransaction()) error = "not inside the step";
        return error.empty() && db.ExeSQL("insert into test_step_customers select khdm from t01a02");
    });
    SetTestUpgradeSteps({step(0, "create table test_step_customers (khdm text);\n-- code: test-copy-customers\n")});
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.Connected()) << db.BookRefusal();
    DataSet q;
    ASSERT_EQ(db.ExeSQL(q, "select (select count(*) from test_step_customers), (select count(*) from t01a02)"), 1);
    EXPECT_NE(q.field(1).asString(), "0");
    EXPECT_EQ(q.field(0).asString(), q.field(1).asString());
}

// Books this program must not open: each is refused with a message that
// says why, and its file is left byte for byte as it was.
TEST_F(BookVersions, ABookOfALaterProgramOrOfNoKnownVersionIsRefusedAndLeftUntouched) {
    struct Case {
        const char* what;
        std::string sql;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a later version", "pragma user_version=" + std::to_string(next_ + 3), "更新版本的程序"},
        {"no version and a table of its own", "create table foreign_things (a); pragma user_version=0",
         "不是本程序的任何版本"},
        {"no version and a table missing", "drop table t01a35; pragma user_version=0", "不是本程序的任何版本"},
        {"a negative version", "pragma user_version=-7", "无法识别"},
        // Stored without a write-ahead log, the journal mode is in the
        // header: switching it would rewrite header bytes.
        {"a later version stored without a write-ahead log",
         "pragma journal_mode=delete; pragma user_version=" + std::to_string(next_ + 3), "更新版本的程序"},
        {"no version, a table of its own, stored without a write-ahead log",
         "pragma journal_mode=delete; create table foreign_things (a); pragma user_version=0", "不是本程序的任何版本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(book());
        placeFirstVersionBook();
        {
            Raw raw(book());
            raw.exec(c.sql);
        }
        const std::string bytes = ReadFile(book());
        SetTestUpgradeSteps({productsStep()});
        TORVO_BaseDataModule db;
        EXPECT_FALSE(db.Connected());
        EXPECT_NE(db.BookRefusal().find(c.says), std::string::npos) << db.BookRefusal();
        EXPECT_FALSE(db.Open()) << "refused again";
        EXPECT_TRUE(ReadFile(book()) == bytes) << "the file changed";
        EXPECT_FALSE(fs::exists(book().string() + "-wal")) << "no log left beside it";
        EXPECT_TRUE(Backups(dir()).empty());
        SetTestUpgradeSteps({});
    }
}

// A step that fails stops the upgrade there: the steps before it stay
// applied, the book is not opened, the message names the step and where
// the old book was saved.
TEST_F(BookVersions, AFailedStepStopsTheUpgradeAndNamesItself) {
    struct Case {
        const char* what;
        UpgradeStep failing;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a statement that fails", step(1, "create table test_ok (a);\ninsert into no_such_table values (1);\n"),
         "no_such_table"},
        {"code nobody registered", step(1, "create table test_ok (a);\n-- code: test-missing-code\n"),
         "test-missing-code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir() / "BackUP");
        fs::remove(book());
        placeFirstVersionBook();
        SetTestUpgradeSteps({productsStep(), c.failing});
        {
            TORVO_BaseDataModule db;
            EXPECT_FALSE(db.Connected());
            EXPECT_NE(db.BookRefusal().find(c.failing.name), std::string::npos) << db.BookRefusal();
            EXPECT_NE(db.BookRefusal().find(c.says), std::string::npos) << db.BookRefusal();
            ASSERT_EQ(Backups(dir()).size(), 1u);
            EXPECT_NE(db.BookRefusal().find(Backups(dir())[0].filename().string()), std::string::npos);
        }
        Raw raw(book());
        EXPECT_EQ(RecordedBookVersion(raw.get()), next_) << "the step before the failing one stays";
        EXPECT_EQ(raw.value("select count(*) from sqlite_master where name = 'test_ok'"), "0")
            << "nothing of the failing step";
        SetTestUpgradeSteps({});
    }
}

// A program killed in the middle of a step: the next start finds the old
// book whole and brings it forward.
TEST_F(BookVersions, AKillInTheMiddleOfAStepLeavesTheOldBookWhole) {
    placeFirstVersionBook();
    std::map<std::string, std::string> before;
    {
        Raw raw(book());
        before = Rows(raw.get());
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        RegisterUpgradeCode("test-kill", [](TORVO_BaseDataModule&, std::string&) {
            ::raise(SIGKILL);
            return false;
        });
        SetTestUpgradeSteps({step(0, "create table test_half (a);\ninsert into test_half select spdm from t01a03;\n"
                                     "delete from t01a03;\n-- code: test-kill\n")});
        TORVO_BaseDataModule db;
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    {
        // The steps before the killed one stay applied; nothing of it is.
        Raw raw(book());
        EXPECT_EQ(RecordedBookVersion(raw.get()), next_ - 1);
        EXPECT_EQ(raw.value("pragma integrity_check"), "ok");
        EXPECT_EQ(raw.value("select count(*) from sqlite_master where name = 'test_half'"), "0");
        EXPECT_EQ(Rows(raw.get()), before) << "the killed step left nothing";
    }
    SetTestUpgradeSteps({productsStep()});
    TORVO_BaseDataModule db;
    EXPECT_TRUE(db.Connected()) << db.BookRefusal();
    EXPECT_EQ(RecordedBookVersion(db.Connection()), next_);
}

// Documents generated before their sources had links of their own: the
// step that brings the links splits each one's list of sources.
TEST_F(BookVersions, TheGeneratedDocumentsOfAnOlderBookGetTheirLinks) {
    placeFirstVersionBook();
    {
        Raw raw(book());
        raw.exec("insert into t05a12 (djbh, gldjbh) values ('YT-1', 'XS-1,XS-2,xs-3'), ('YT-2', 'XS-2'), "
                 "('YT-3', ''), ('YT-4', NULL)");
        raw.exec("insert into t05a21 (djbh, gldjbh) values ('TC-1', 'SK-1,XS-1')");
    }
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.Connected()) << db.BookRefusal();
    DataSet q;
    ASSERT_GT(db.ExeSQL(q, "select group_concat(gendjbh || ':' || srcdjbh, ' ') from "
                           "(select * from generated_document_sources order by gendjbh, srcdjbh)"),
              0);
    EXPECT_EQ(q.field(0).asString(), "TC-1:SK-1 TC-1:XS-1 YT-1:XS-1 YT-1:XS-2 YT-1:xs-3 YT-2:XS-2");
    ASSERT_TRUE(db.ExeSQL("delete from t05a12 where djbh = 'YT-1'"));
    ASSERT_GT(db.ExeSQL(q, "select count(*) from generated_document_sources where srcdjbh = 'XS-3'"), 0);
    EXPECT_EQ(q.field(0).asString(), "0") << "the links go with their document";
}

// The refunds of sales returns became receipts of the receivable
// movements: an older book's stored receivable totals of their months are
// built again when next read.
TEST_F(BookVersions, TheMonthsOfAnOlderBooksRefundsAreBuiltAgain) {
    placeFirstVersionBook();
    {
        Raw raw(book());
        raw.exec("delete from analysis_totals_stale");
        raw.exec("insert into t03a01 (djbh, djtypebh, djdate, khdm, a6, sfkdate, kmdm) values "
                 "('TH-1', '203', '2023-04-10', 'K', 12.5, '2023-05-02', 'X'), "
                 "('TH-2', '203', '2023-06-10', 'K', 3, '', 'X'), ('TH-3', '203', '2023-07-10', 'K', 0, '', 'X')");
        // The days the inserts marked for the ledger, which a later step
        // marks for the receivables whole, are not the refunds' months.
        raw.exec("delete from month_totals_stale");
    }
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.Connected()) << db.BookRefusal();
    DataSet q;
    ASSERT_GT(db.ExeSQL(q, "select group_concat(months) from (select months from analysis_totals_stale "
                           "where family = 'receivables' and months like '2023-%' order by months)"),
              0);
    EXPECT_EQ(q.field(0).asString(), "2023-05,2023-06") << "the payment date's month, else the return's";
}

// The legs valued at unit costs are stored apart from the rest of their
// month: an older book's stored ledger totals are split so that they still
// equal the views, but in a month whose costs waited, which is rebuilt
// whole when next read (the refresh is the program's; tests of the totals
// cover it).
TEST_F(BookVersions, AnOlderBooksLedgerTotalsKeepTheirFiguresWithTheCostLegsApart) {
    placeFirstVersionBook();
    {
        Raw raw(book());
        ASSERT_EQ(raw.value("select count(*) from month_totals_stale"), "0") << "the fixture's totals are fresh";
        // Unit costs of every product sold, and the cost accounts' totals
        // of every month as the earlier program stored them after its cost
        // run: one row per month and account, cost legs and others summed.
        raw.exec("insert or replace into t01a29 (spdm, months, cb) select distinct l.spdm, "
                 "substr(h.djdate, 1, 4) || substr(h.djdate, 6, 2), 1.25 + length(l.spdm) * 0.5 "
                 "from t03a01 h join t03a02 l on l.djbh = h.djbh where h.djtypebh in ('201', '202', '203')");
        ASSERT_NE(raw.value("select count(*) from t01a29"), "0");
        raw.exec("delete from pl_month_totals where bh = '3001' and months in (select months from month_costs_stale)");
        raw.exec("delete from bs_month_totals where bh in ('1003', '5002') "
                 "and months in (select months from month_costs_stale)");
        raw.exec("insert into pl_month_totals (months, bh, kmdm, je, n) select substr(djdate, 1, 7), bh, kmdm, "
                 "total(je), count(*) from pl_rows where bh = '3001' "
                 "and substr(djdate, 1, 7) in (select months from month_costs_stale) group by 1, bh, kmdm");
        raw.exec("insert into bs_month_totals (months, bh, kmdm, qc, dr, cr, n) select substr(djdate, 1, 7), bh, "
                 "kmdm, total(qc), total(dr), total(cr), count(*) from gl_bs_legs where bh in ('1003', '5002') "
                 "and substr(djdate, 1, 7) in (select months from month_costs_stale) group by 1, bh, kmdm");
        raw.exec("insert into bs_month_totals (months, bh, kmdm, qc, dr, cr, n) select months, '5002', "
                 "(select kmdm from t01a08 where bh = '5002'), 0.0, "
                 "total(case when substr(bh, 1, 1) = '3' then je else 0.0 end), "
                 "total(case when substr(bh, 1, 1) = '4' then je else 0.0 end), sum(n) from pl_month_totals "
                 "where months in (select months from month_costs_stale) and substr(bh, 1, 1) in ('3', '4') "
                 "group by months");
        raw.exec("delete from month_costs_stale");
        // One month of the kept book waits for its costs: it is rebuilt whole.
        raw.exec("update t01a29 set cb = cb + 1 where rowid = (select min(rowid) from t01a29)");
        ASSERT_EQ(raw.value("select count(*) from month_costs_stale"), "1");
    }
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.Connected()) << db.BookRefusal();
    const auto differences = [&db] {
        DataSet q;
        db.ExeSQL(q, "select count(*) from ("
                     " select m, bh, kmdm from ("
                     "  select months as m, bh, kmdm, je, n from pl_month_totals"
                     "  union all select substr(djdate, 1, 7), bh, kmdm, -je, -1 from pl_rows)"
                     " where m not in (select months from month_totals_stale)"
                     " group by m, bh, kmdm having abs(total(je)) > 1e-6 or total(n) <> 0"
                     " union all select m, bh, kmdm from ("
                     "  select months as m, bh, kmdm, dr, cr, n from bs_month_totals"
                     "  union all select substr(djdate, 1, 7), bh, kmdm, -dr, -cr, -1 from gl_bs)"
                     " where m not in (select months from month_totals_stale)"
                     " group by m, bh, kmdm having abs(total(dr)) > 1e-6 or abs(total(cr)) > 1e-6 or total(n) <> 0)");
        return q.field(0).asString();
    };
    DataSet q;
    ASSERT_GT(db.ExeSQL(q, "select count(*) from month_totals_stale"), 0);
    EXPECT_EQ(q.field(0).asString(), "1") << "the month whose costs waited";
    EXPECT_EQ(differences(), "0");
    ASSERT_GT(db.ExeSQL(q, "select count(distinct bh) from bs_month_totals where costs = 1"), 0);
    EXPECT_EQ(q.field(0).asString(), "2") << "stock and undistributed profit";
    ASSERT_GT(db.ExeSQL(q, "select count(*) from pl_month_totals where bh = '3001' and costs = 0"), 0);
    EXPECT_EQ(q.field(0).asString(), "0");
}

TEST_F(BookVersions, ABookMadeBeforeVersionsWereRecordedIsTheFirstVersion) {
    placeFirstVersionBook();
    {
        Raw raw(book());
        raw.exec("pragma user_version=0");
    }
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.Connected()) << db.BookRefusal();
    EXPECT_EQ(RecordedBookVersion(db.Connection()), CurrentBookVersion());
}

// A restore takes a backup of any earlier version and brings it forward
// before it replaces the book; a backup of a later program is refused.
TEST_F(BookVersions, ARestoredOlderBackupIsBroughtForwardAndANewerOneRefused) {
    SetTestUpgradeSteps({productsStep()});
    fs::create_directories(dir() / "delivered");
    fs::copy_file(DeliveredBookFile(ORVO_PROGRAM_DIR), DeliveredBookFile(dir()));
    std::string error;
    ASSERT_TRUE(TORVO_BaseDataModule::MakeBookIfMissing(dir(), error)) << error;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.Connected()) << db.BookRefusal();
    ASSERT_TRUE(db.ExeSQL("insert into t01a11 (a1, a2, a3) values ('marker', 'marker', 'kept')"));
    const std::string newer = (dir() / "newer.bak").string();
    {
        // A backup made by a later program: the fixture, marked so.
        TempDir work;
        ASSERT_TRUE(DecompressFile(FirstVersionBackup(), work.path() / "b.mdb"));
        {
            Raw raw(work.path() / "b.mdb");
            raw.exec("pragma user_version=" + std::to_string(next_ + 1));
        }
        ASSERT_TRUE(CompressFile(work.path() / "b.mdb", newer));
    }
    TORVO_BaseDataModule::RestoreReport report;
    EXPECT_FALSE(db.Restore(newer, &report));
    EXPECT_NE(report.reason.find("更新版本的程序"), std::string::npos) << report.reason;
    EXPECT_EQ(db.GetConfigValue("marker"), "kept") << "the book is unchanged";

    ASSERT_TRUE(db.Restore(FirstVersionBackup(), &report)) << report.reason;
    EXPECT_EQ(RecordedBookVersion(db.Connection()), next_);
    EXPECT_EQ(CompareBookLayout(db.Connection()), "");
    DataSet q;
    ASSERT_EQ(db.ExeSQL(q, "select (select count(*) from test_step_products) = (select count(*) from t01a03), "
                           "(select count(*) from t03a02) > 0"),
              1);
    EXPECT_EQ(q.field(0).asString(), "1");
    EXPECT_EQ(q.field(1).asString(), "1") << "the backup's documents are the book's now";
    EXPECT_EQ(db.GetConfigValue("marker"), "");
    EXPECT_FALSE(fs::exists(dir() / "data" / "tmp.db"));
    EXPECT_FALSE(fs::exists(dir() / "data" / "tmp.db.lock"));
}

// A new program folder gets its book from the delivered one; an existing
// book is never replaced.
TEST_F(BookVersions, TheBookIsMadeFromTheDeliveredOneOnlyWhenThereIsNone) {
    fs::create_directories(dir() / "delivered");
    fs::copy_file(DeliveredBookFile(ORVO_PROGRAM_DIR), DeliveredBookFile(dir()));
    std::string error;
    ASSERT_TRUE(TORVO_BaseDataModule::MakeBookIfMissing(dir(), error)) << error;
    EXPECT_EQ(ReadFile(book()), ReadFile(DeliveredBookFile(dir())));
    testing::WriteFile(book(), "the user's book");
    ASSERT_TRUE(TORVO_BaseDataModule::MakeBookIfMissing(dir(), error)) << error;
    EXPECT_EQ(ReadFile(book()), "the user's book");
    fs::remove(book());
    fs::remove(DeliveredBookFile(dir()));
    EXPECT_FALSE(TORVO_BaseDataModule::MakeBookIfMissing(dir(), error));
    EXPECT_FALSE(fs::exists(book()));
}

TEST(BookVersionNames, StepFilesAreNumberedFromTwo) {
    EXPECT_EQ(StepVersionOfName("0002-stock-totals.sql"), 2);
    EXPECT_EQ(StepVersionOfName("0013-x.sql"), 13);
    EXPECT_EQ(StepVersionOfName("0001-first.sql"), 0);
    EXPECT_EQ(StepVersionOfName("2-x.sql"), 0);
    EXPECT_EQ(StepVersionOfName("00a2-x.sql"), 0);
    EXPECT_EQ(StepVersionOfName("0002-x.txt"), 0);
}

TEST(DeliveredBook, RecordsTheCurrentVersionAndItsLayout) {
    SetExpectedBookSchema({});
    Raw raw(DeliveredBookFile(ORVO_PROGRAM_DIR));
    EXPECT_EQ(RecordedBookVersion(raw.get()), CurrentBookVersion());
    EXPECT_EQ(CompareBookLayout(raw.get()), "");
}

}  // namespace
}  // namespace orvo
