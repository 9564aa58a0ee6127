/*
 * Checks what initialising a book empties and what it must leave alone. The first fixture fills a
 * book of the test schema, takes a snapshot of its tables as text, runs InitDB or InitKjkm and
 * compares a second snapshot with the expected one, so a table changed by mistake shows up as well
 * as one left full. The second fixture repeats the business initialisation on a copy of the
 * delivered book. Refused or failed runs must leave the snapshot, the initinfo.lock marker and the
 * transaction state as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/appdir.h"
#include "data/datamodule.h"
#include "data/headershim.h"
#include "data/jet_functions.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using testing::PlainBasicTables;
using testing::ProfTables;
using testing::ProgramFolder;

// Rows of every table of the test schema, and the chart of accounts as text.
using Snapshot = std::map<std::string, std::string>;

// Joins the fields of a row with "|" and the rows with ";", so an account without a glkm reads
// "1001|1|0||True". The query's success is not asserted, because snapshots are also taken while a
// table is missing.
std::string Column(TORVO_BaseDataModule& db, const std::string& sql) {
    DataSet q;
    db.ExeSQL(q, sql);
    std::string out;
    for (q.first(); !q.eof(); q.next()) {
        std::string row;
        for (int c = 0; c < q.fieldCount(); ++c) row += (c ? "|" : "") + q.field(c).asString();
        out += (out.empty() ? "" : ";") + row;
    }
    return out;
}

// For the tables of the two groups a count is enough. Where some rows stay and others go, or
// fields are reset, the contents are read, in id order so that two snapshots compare equal.
Snapshot Take(TORVO_BaseDataModule& db) {
    Snapshot s;
    for (const auto& t : ProfTables()) s[t] = Column(db, "select count(*) from " + t);
    for (const auto& t : PlainBasicTables()) s[t] = Column(db, "select count(*) from " + t);
    s["t01a12"] = Column(db, "select czydm from t01a12 order by id");
    s["t01a13"] = Column(db, "select czydm || ':' || mkdm from t01a13 order by id");
    s["t01a08"] = Column(db, "select bh, parent, a16, glkm, isleaf from t01a08 order by id");
    s["t01a30"] = Column(db, "select count(*) from t01a30");
    s["t01a11"] = Column(db, "select a2 from t01a11 order by id");
    return s;
}

// What remains of the three accounts SetUp inserts: 2003001 is gone, a16 (5 and 7 before) is 0,
// glkm is empty, and 2003 has lost its leaf mark along with its child. 2003 comes first because it
// was inserted first.
const char* const kAccountsAfterReset = "2003|2|0||False;1001|1|0||True";

// The members are built in this order and destroyed in reverse: the folder must exist before db_
// opens the book in it, and db_ must close before the folder goes.
class InitDBTest : public ::testing::Test {
protected:
    // Every table of both groups gets a row, so a count of 0 afterwards can only come from
    // emptying.
    void SetUp() override {
        for (const auto& t : ProfTables()) ASSERT_TRUE(db_.ExeSQL("insert into " + t + " (a1) values ('p')"));
        for (const auto& t : PlainBasicTables()) ASSERT_TRUE(db_.ExeSQL("insert into " + t + " (a1) values ('b')"));
        // An a6 of 0 marks the administrators here: ADMIN and admin2.
        ASSERT_TRUE(db_.ExeSQL("insert into t01a12 (czydm, a6) values ('ADMIN', 0), ('U1', 1), ('admin2', 0), ('U2', 1)"));
        // 'admin' is spelt in lower case on purpose: its right must be kept along with those of
        // ADMIN, while admin2, also an administrator, loses its own.
        ASSERT_TRUE(db_.ExeSQL("insert into t01a13 (czydm, mkdm) values ('ADMIN', 'm1'), ('U1', 'm1'), "
                               "('admin', 'm2'), ('admin2', 'm1'), ('U2', 'm3')"));
        ASSERT_TRUE(db_.ExeSQL("insert into t01a08 (bh, parent, a16, glkm, isleaf) values "
                               "('2003', '2', 5, 'g', 1), ('2003001', '2003', 3, 'x', 1), ('1001', '1', 7, 'h', 1)"));
        ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('2024-01')"));
        ASSERT_TRUE(db_.ExeSQL("insert into t01a11 (a1, a2, a3) values ('0', 'SoftID', 'S')"));
        testing::WriteFile(Lock(), "");
        // Taken last, so that it covers all the rows above.
        before_ = Take(db_);
    }
    fs::path Lock() const { return folder_.Path() / "initinfo.lock"; }

    ProgramFolder folder_;
    TORVO_BaseDataModule db_;
    Snapshot before_;
};

struct ModeCase {
    const char* name;
    TInitModes modes;
    bool prof, basic, factory;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of ModeCase; failures
// then show the name instead of raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class InitModes : public InitDBTest, public ::testing::WithParamInterface<ModeCase> {};

// Starts from the snapshot before the call and changes only the entries the modes should touch, so
// the final comparison also covers everything that must stay. With BasicOnly the five rights
// shrink to ADMIN:m1 and admin:m2, while the business tables keep their counts.
TEST_P(InitModes, EmptyTheirGroupsOnly) {
    const ModeCase& c = GetParam();
    ASSERT_TRUE(db_.InitDB(c.modes));
    Snapshot after = Take(db_);
    Snapshot expected = before_;
    if (c.prof)
        for (const auto& t : ProfTables()) expected[t] = "0";
    if (c.basic) {
        for (const auto& t : PlainBasicTables()) expected[t] = "0";
        expected["t01a12"] = "ADMIN;admin2";          // administrators stay
        expected["t01a13"] = "ADMIN:m1;admin:m2";     // with the first one's rights
    }
    // Either group resets the chart of accounts; the factory mode alone does not.
    if (c.prof || c.basic) expected["t01a08"] = kAccountsAfterReset;
    if (c.factory) expected["t01a30"] = "0";
    EXPECT_EQ(after, expected);
    // Only the factory mode removes the marker.
    EXPECT_EQ(fs::exists(Lock()), !c.factory);
    EXPECT_FALSE(db_.InTransaction());
}

// The three flags repeat the mode set for the expectations and must be kept in step with it. The
// empty set is a valid call that succeeds and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, InitModes,
    ::testing::Values(ModeCase{"FactoryOnly", {TInitMode::imFactory}, false, false, true},
                      ModeCase{"ProfOnly", {TInitMode::imProf}, true, false, false},
                      ModeCase{"BasicOnly", {TInitMode::imBasic}, false, true, false},
                      ModeCase{"BasicAndProf", {TInitMode::imBasic, TInitMode::imProf}, true, true, false},
                      ModeCase{"All", {TInitMode::imBasic, TInitMode::imProf, TInitMode::imFactory}, true, true,
                               true},
                      ModeCase{"Nothing", {}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With a6 at 1 in every row there is no administrator to keep, so both the users and their rights
// are emptied.
TEST_F(InitDBTest, WithoutAdministratorEveryRightGoes) {
    ASSERT_TRUE(db_.ExeSQL("update t01a12 set a6=1"));
    ASSERT_TRUE(db_.InitDB({TInitMode::imBasic}));
    Snapshot after = Take(db_);
    EXPECT_EQ(after["t01a12"], "");
    EXPECT_EQ(after["t01a13"], "");
}

TEST_F(InitDBTest, FailureMidwayLeavesEverythingAsItWas) {
    // The last table of the business group is missing, a base table refuses
    // deletes: either failure must undo everything done before it.
    const char* breakers[] = {
        "drop table t05a29",
        "create trigger keep before delete on t01a21 begin select raise(abort, 'kept'); end",
        "drop table t01a30",
    };
    // Each round breaks one thing, expects the failure and repairs it for the next. The trigger
    // runs once per deleted row, so it only stops a delete on a table that holds one.
    for (const char* breaker : breakers) {
        SCOPED_TRACE(breaker);
        ASSERT_TRUE(db_.ExeSQL(breaker));
        // Taken anew after each breaker: a dropped table changes the snapshot by itself, and one
        // recreated in an earlier round comes back without its row.
        Snapshot base = Take(db_);
        EXPECT_FALSE(db_.InitDB({TInitMode::imBasic, TInitMode::imProf, TInitMode::imFactory}));
        EXPECT_EQ(Take(db_), base);
        EXPECT_TRUE(fs::exists(Lock())) << "the marker stays when nothing was initialised";
        EXPECT_FALSE(db_.InTransaction());
        ASSERT_TRUE(db_.RefreshConn());
        // Picks the repair that matches the breaker by its text, so a new breaker needs its own
        // branch; otherwise it falls through to recreating t01a30.
        ASSERT_TRUE(db_.ExeSQL(std::string(breaker).find("drop table t05a29") == 0
                                   ? "create table t05a29 (id integer primary key autoincrement, a1 text)"
                               : std::string(breaker).find("trigger") != std::string::npos
                                   ? "drop trigger keep"
                                   : "create table t01a30 (id integer primary key autoincrement, a1 text)"));
    }
}

// Uses the mode that would remove the marker, so a refusal that came too late would show in the
// file as well as in the rows.
TEST_F(InitDBTest, RefusedInsideTransaction) {
    db_.BeginTrans();
    EXPECT_FALSE(db_.InitDB({TInitMode::imFactory}));
    db_.RollbackTrans();
    EXPECT_EQ(Take(db_), before_);
    EXPECT_TRUE(fs::exists(Lock()));
}

TEST_F(InitDBTest, InitKjkmOnItsOwn) {
    ASSERT_TRUE(db_.InitKjkm());
    EXPECT_EQ(Take(db_)["t01a08"], kAccountsAfterReset);
    EXPECT_FALSE(db_.InTransaction());
}

// ------------------------------------------------------------ the delivered book

// The book as the build delivers it.
void MakeDeliveredBook(const fs::path& file) {
    // copy_file does not create the parent folder. Working on a copy keeps the delivered file
    // itself unchanged by the tests.
    fs::create_directories(file.parent_path());
    fs::copy_file(DeliveredBookFile(ORVO_PROGRAM_DIR), file);
}

class DeliveredBookInit : public ::testing::Test {
protected:
    // The module is built here and not as a plain member, because its constructor opens the book
    // and needs the program folder set and the file in place first.
    void SetUp() override {
        SetProgramDir(dir_.path());
        ASSERT_NO_FATAL_FAILURE(MakeDeliveredBook(dir_.path() / "data" / "erpdb.mdb"));
        db_ = std::make_unique<TORVO_BaseDataModule>();
        ASSERT_TRUE(db_->Connected());
    }
    void TearDown() override {
        // Closes the book before the program folder is reset and before dir_ is destroyed.
        db_.reset();
        SetProgramDir({});
    }
    std::string Value(const std::string& sql) { return Column(*db_, sql); }

    testing::TempDir dir_;
    std::unique_ptr<TORVO_BaseDataModule> db_;
};

// The list in ProfTables is what the other tests rely on; this ties it to the delivered schema,
// where a renamed or missing table would show by name.
TEST_F(DeliveredBookInit, HoldsEveryTableTheBusinessInitialisationEmpties) {
    for (const auto& t : ProfTables())
        EXPECT_EQ(Value("select count(*) from sqlite_master where type = 'table' and name = '" + t + "'"), "1") << t;
}

// Documents, lines, payments, adjustments and commission openings go; the
// base data and the delivered salary item stay, and the chart loses its
// accrual sub-accounts.
TEST_F(DeliveredBookInit, BusinessInitialisationEmptiesTheDocuments) {
    ASSERT_TRUE(db_->ExeSQL("insert into t02a01 (djbh, djtypebh, djdate, a4) values ('CGD-20240301-001', '101', "
                            "'2024-03-01', 100)"));
    ASSERT_TRUE(db_->ExeSQL("insert into t02a02 (mxguid, djbh, a1, a2) values ('L1', 'CGD-20240301-001', 1, 100)"));
    ASSERT_TRUE(db_->ExeSQL("insert into t02a03 (mxguid, djbh, a2) values ('P1', 'CGD-20240301-001', 40)"));
    ASSERT_TRUE(db_->ExeSQL("insert into t03a07 (djbh, mxguid, a3) values ('YSZJ-20240301-001', 'A1', 5)"));
    ASSERT_TRUE(db_->ExeSQL("insert into t05a29 (gzguid, a1) values ('R1', 30)"));
    // A sub-account under 2003, which is then marked as a leaf, so that both the removal of the
    // child and the reset of the mark to 0 can be seen below.
    ASSERT_TRUE(db_->ExeSQL("insert into t01a08 (kmdm, bh, parent, level, glkm) "
                            "values ('SUB', '2003001', '2003', 2, 'EXPENSE')"));
    ASSERT_TRUE(db_->ExeSQL("update t01a08 set isLeaf = 1 where bh = '2003'"));
    const std::string baseRows = Value("select count(*) from t01a24") + "|" + Value("select count(*) from t01a12");
    const std::string salaryItems = Value("select lmguid from t05a23 order by id");
    // Column would join several rows with ";", so equality with one id also shows that there is
    // exactly one salary item before the call.
    ASSERT_EQ(salaryItems, "c2d8aaed-f7bb-4b3e-90ae-1aff05077215");

    ASSERT_TRUE(db_->InitDB({TInitMode::imProf}));

    for (const auto& t : ProfTables()) EXPECT_EQ(Value("select count(*) from " + t), "0") << t;
    EXPECT_EQ(Value("select count(*) from t01a24") + "|" + Value("select count(*) from t01a12"), baseRows);
    EXPECT_EQ(Value("select lmguid from t05a23 order by id"), salaryItems);
    EXPECT_EQ(Value("select count(*) from t01a08 where parent = '2003'"), "0");
    EXPECT_EQ(Value("select isLeaf from t01a08 where bh = '2003'"), "0");
    EXPECT_FALSE(db_->InTransaction());
}

}  // namespace
}  // namespace orvo
