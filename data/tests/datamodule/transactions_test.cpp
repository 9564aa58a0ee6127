/*
 * Pins down how nested transaction levels of the data module map onto the single transaction
 * SQLite holds. Most cases are short scripts: a parameterized test plays the steps, keeps its own
 * count of open levels and compares it with the module after each step, then checks the rows left
 * behind. A failed statement marks the level it ran in, and that mark decides whether a later
 * commit may succeed. The remaining tests cover what a script cannot express, namely log messages,
 * closing in mid-transaction and a second connection.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>
#include <string>

#include "data/datamodule.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

using testing::ProgramFolder;

// A script of transaction steps and the rows of t01a30 it leaves:
//   B     BeginTrans                 I:x  insert x (succeeds)
//   C+/-  CommitTrans answers true/false     J:x  insert x (refused)
//   R+/-  RollbackTrans answers true/false   F    failing execute-form statement
//   Q     failing query-form statement       U    update through the query form (-1, not a failure)
//   X     a conflict that makes the engine roll the whole transaction back
struct Script {
    // Becomes part of the gtest test name, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    const char* steps;
    const char* rows;  // values of t01a30 in id order, joined by ","
};

// gtest finds this by argument-dependent lookup and shows the steps when a script fails, instead
// of the raw bytes of the struct.
void PrintTo(const Script& s, std::ostream* os) { *os << s.name << ": " << s.steps; }

class Transactions : public ::testing::TestWithParam<Script> {
protected:
    ProgramFolder folder_;
    TORVO_BaseDataModule db_;

    std::string Rows() {
        DataSet q;
        db_.ExeSQL(q, "select a1 from t01a30 order by id");
        std::string out;
        for (q.first(); !q.eof(); q.next()) out += (out.empty() ? "" : ",") + q.field(0).asString();
        return out;
    }
};

TEST_P(Transactions, Script) {
    std::istringstream steps(GetParam().steps);
    std::string op;
    // The expected depth, tracked independently of the module; BeginTrans must answer the new
    // depth, 1 for the outermost level.
    int level = 0;
    while (steps >> op) {
        SCOPED_TRACE(op);
        if (op == "B") {
            EXPECT_EQ(db_.BeginTrans(), ++level);
        } else if (op == "C+" || op == "C-") {
            EXPECT_EQ(db_.CommitTrans(), op == "C+");
            // A commit or rollback that answers false still closes its level; with nothing open
            // the depth stays 0.
            if (level > 0) --level;
        } else if (op == "R+" || op == "R-") {
            EXPECT_EQ(db_.RollbackTrans(), op == "R+");
            if (level > 0) --level;
        } else if (op.rfind("I:", 0) == 0 || op.rfind("J:", 0) == 0) {
            EXPECT_EQ(db_.ExeSQL("insert into t01a30 (a1) values (?)", SqlParams{op.substr(2)}), op[0] == 'I');
        } else if (op == "F") {
            EXPECT_FALSE(db_.ExeSQL("insert into t01a30 (nosuchcolumn) values (1)"));
            // Outside a transaction there is nothing to spoil, so a failure there leaves no mark.
            EXPECT_EQ(db_.TransactionFailed(), level > 0);
        } else if (op == "Q") {
            DataSet q;
            EXPECT_EQ(db_.ExeSQL(q, "select nosuchcolumn from t01a30"), -1);
            EXPECT_EQ(db_.TransactionFailed(), level > 0);
        } else if (op == "U") {
            DataSet q;
            // The -1 only says that there is no result set: the update ran, and a later C+ still
            // succeeds.
            EXPECT_EQ(db_.ExeSQL(q, "update t01a30 set a1=a1"), -1);
        } else if (op == "X") {
            // Reusing the smallest id violates the primary key, and "or rollback" makes SQLite end
            // the whole transaction rather than just the statement. The table needs a row
            // beforehand: with none, min(id) is null and nothing collides.
            EXPECT_FALSE(db_.ExeSQL("insert or rollback into t01a30 (id, a1) values ((select min(id) from t01a30), 'dup')"));
            EXPECT_EQ(db_.TransactionFailed(), level > 0);
        } else {
            FAIL() << "unknown step " << op;
        }
        EXPECT_EQ(db_.TransactionLevel(), level);
        EXPECT_EQ(db_.InTransaction(), level > 0);
    }
    EXPECT_EQ(Rows(), GetParam().rows);
    // The mark must not outlive the outermost level, or it would spoil the next transaction.
    EXPECT_FALSE(db_.TransactionFailed());
}

// In "B I:a B F I:b C+ C-" the inner commit answers true but hands its failure to the outer level,
// whose commit then fails and leaves no rows. With R+ in place of C+ the failure is undone along
// with b, so the outer commit keeps a. After X, SQLite is back in autocommit mode, so J:b must be
// refused: otherwise b would be stored on its own, outside any transaction. The module's levels
// stay open until the script closes them.
INSTANTIATE_TEST_SUITE_P(
    Levels, Transactions,
    ::testing::Values(
        Script{"NestedCommits", "B I:a B I:b C+ C+", "a,b"},
        Script{"InnerRollback", "B I:a B I:b R+ C+", "a"},
        Script{"OuterRollbackUndoesCommittedInner", "B I:a B I:b C+ R+", ""},
        Script{"InnerLevelFirst", "B B I:a R+ I:b C+", "b"},
        Script{"ThreeLevels", "B I:a B I:b B I:c C+ R+ C+", "a"},
        Script{"FailureFailsOutermostCommit", "B I:a F I:b C-", ""},
        Script{"FailureBeforeInnerLevelSurvivesItsRollback", "B I:a F B I:b R+ C-", ""},
        Script{"FailureInsideRolledBackInnerLevelIsCleared", "B I:a B F I:b R+ C+", "a"},
        Script{"FailureInsideCommittedInnerLevelPropagates", "B I:a B F I:b C+ C-", ""},
        Script{"FailureAtThirdLevelRolledBack", "B I:a B I:b B F R+ C+ C+", "a,b"},
        Script{"FailureCommittedToSecondThenRolledBack", "B I:a B I:b B F C+ R+ C+", "a"},
        Script{"FailedQueryFormStatement", "B I:a Q C-", ""},
        Script{"UpdateThroughQueryFormIsNoFailure", "B I:a U C+", "a"},
        Script{"NothingOpen", "C- R-", ""},
        Script{"AfterFailedCommitStatementsRunAgain", "B F C- I:c", "c"},
        Script{"FailureOutsideTransactionMarksNothing", "F B I:a C+", "a"},
        Script{"EngineRollbackStopsFurtherStatements", "B I:a X J:b C- B I:c C+", "c"},
        Script{"EngineRollbackInsideInnerLevel", "B I:a B X J:b C+ B R+ C- I:d", "d"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransactionsLog, CommitWithoutTransactionIsLogged) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    const std::string before = testing::LogText();
    EXPECT_FALSE(db.CommitTrans());
    EXPECT_NE(testing::LogText().substr(before.size()).find("没有打开的事务"), std::string::npos);
}

TEST(TransactionsLog, ClosingInsideTransactionRollsBack) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    db.BeginTrans();
    db.BeginTrans();
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('x')"));
    // Two levels are open here, and a single Close ends both.
    db.Close();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_NE(testing::LogText().find("事务未关闭"), std::string::npos);
    DataSet q;
    // The query reconnects by itself, and finding no rows shows that x was not committed by the
    // close.
    EXPECT_EQ(db.ExeSQL(q, "select * from t01a30"), 0);
    EXPECT_FALSE(db.CommitTrans());
}

TEST(TransactionsLog, OtherConnectionSeesNothingBeforeTheOutermostCommit) {
    ProgramFolder folder;
    TORVO_BaseDataModule db, other;
    db.BeginTrans();
    db.BeginTrans();
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('x')"));
    // The inner commit answers true, but the row stays invisible to the other connection until
    // level 1 commits too.
    ASSERT_TRUE(db.CommitTrans());
    DataSet q;
    EXPECT_EQ(other.ExeSQL(q, "select * from t01a30"), 0);
    ASSERT_TRUE(db.CommitTrans());
    EXPECT_EQ(other.ExeSQL(q, "select * from t01a30"), 1);
}

// A transaction SQLite still holds with no level open (a rollback that
// failed) neither keeps another connection out for good nor refuses the
// connection's next transaction: it is rolled back, and said so.
TEST(TransactionsLog, ALeftoverTransactionIsEndedBeforeTheNextOne) {
    ProgramFolder folder;
    TORVO_BaseDataModule db, other;
    // Going straight to SQLite bypasses BeginTrans, so the module's level stays 0 while the engine
    // holds a transaction. IMMEDIATE takes the write lock at once.
    ASSERT_EQ(sqlite3_exec(db.Connection(), "BEGIN IMMEDIATE; INSERT INTO t01a30 (a1) VALUES ('left')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_FALSE(db.InTransaction());
    // Waits only 20 milliseconds for the lock, so the expected refusal comes quickly.
    sqlite3_busy_timeout(other.Connection(), 20);
    EXPECT_FALSE(other.ExeSQL("insert into t01a30 (a1) values ('other')")) << "held by the leftover";

    const std::string before = testing::LogText();
    // SQLite rejects a BEGIN inside an open transaction, so the leftover has to be rolled back
    // first.
    EXPECT_NO_THROW(db.BeginTrans());
    EXPECT_NE(testing::LogText().substr(before.size()).find("未结束的事务"), std::string::npos);
    ASSERT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('next')"));
    ASSERT_TRUE(db.CommitTrans());
    DataSet q;
    // One row remains: left went with the rollback, and other was never stored.
    EXPECT_EQ(other.ExeSQL(q, "select a1 from t01a30 order by a1"), 1);
    EXPECT_EQ(q.field("a1").asString(), "next");
}

}  // namespace
}  // namespace orvo
