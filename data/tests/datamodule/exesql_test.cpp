/*
 * Checks how the data module runs SQL against a real database file through three routes: an
 * execute form that answers true or false, a query form that fills a DataSet and answers a row
 * count or -1, and a reading in sets that hands rows to a callback. A failed statement shows in
 * the answer and in the program's log, while a module that has no database to work on throws
 * DataModuleError. Later tests open two modules on one file and judge by the size of the
 * write-ahead log which of them copies it back. The last test swaps the file's header block, which
 * the module allows once it is closed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "data/book_turns.h"
#include "data/datamodule.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

using testing::CountOf;
using testing::LogText;
using testing::ProgramFolder;

// Gives each test its own folder and a module connected to the database in it. Tests that name row
// ids, such as "id<>2", rely on the tables being empty at the start.
class ExeSQLTest : public ::testing::Test {
protected:
    // Must stay declared before db_: members are built in order of declaration, and db_ finds its
    // file through the program folder. They are destroyed in reverse, so the connection goes
    // before the folder does.
    ProgramFolder folder_;
    TORVO_BaseDataModule db_;  // the program's database under folder_

    // For queries that give exactly one row with a number in the first field, such as count(*).
    // Any other row count fails the test and answers -1, which no real count can equal.
    int Count(const std::string& sql) {
        DataSet q;
        EXPECT_EQ(db_.ExeSQL(q, sql), 1) << sql;
        return q.recordCount() == 1 ? static_cast<int>(q.field(0).asInteger()) : -1;
    }
};

TEST(DataModuleConnection, OpensTheProgramsDatabaseWithItsSettings) {
    ProgramFolder folder;
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.Connected());
    EXPECT_EQ(db.DatabaseFile(), folder.DatabaseFile());
    DataSet q;
    ASSERT_EQ(db.ExeSQL(q, "pragma journal_mode"), 1);
    EXPECT_EQ(q.field(0).asString(), "wal");
    ASSERT_EQ(db.ExeSQL(q, "pragma foreign_keys"), 1);
    EXPECT_EQ(q.field(0).asInteger(), 1);

    db.Close();
    EXPECT_FALSE(db.Connected());
    // The execute form reconnects a closed module.
    EXPECT_TRUE(db.ExeSQL("insert into t01a30 (a1) values ('x')"));
    EXPECT_TRUE(db.Connected());
    // A refresh must leave the module connected and the row written before it readable, which the
    // next query checks.
    EXPECT_TRUE(db.RefreshConn());
    EXPECT_EQ(db.ExeSQL(q, "select a1 from t01a30"), 1);
}

TEST(DataModuleConnection, MissingOrForeignFileLeavesItUnconnected) {
    testing::TempDir dir;
    SetProgramDir(dir.path());
    // The second case is a file that exists and has content but is no SQLite database, so opening
    // it must fail for another reason than a missing file.
    testing::WriteFile(dir.path() / "text.mdb", std::string(4096, 'x'));
    for (const char* name : {"missing.mdb", "text.mdb"}) {
        TORVO_BaseDataModule db(dir.path() / name);
        EXPECT_FALSE(db.Connected()) << name;
        // Without a connection both forms throw instead of answering false or -1. Those answers
        // are kept for statements that reached a database and failed there, so a caller can tell
        // the two apart.
        EXPECT_THROW(db.ExeSQL("select 1"), DataModuleError) << name;
        DataSet q;
        EXPECT_THROW(db.ExeSQL(q, "select 1"), DataModuleError) << name;
        EXPECT_THROW(db.BeginTrans(), DataModuleError) << name;
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_NE(LogText().find("数据库连接失败"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.mdb")) << "opening never creates a database";
    // The program directory is set for the whole process, so it is cleared for the tests that
    // follow. The checks above are EXPECT and not ASSERT, so a failed one does not return before
    // this step.
    SetProgramDir({});
}

TEST_F(ExeSQLTest, ExecuteFormReportsFailureAndLogsTheStatement) {
    EXPECT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('ok')"));
    EXPECT_EQ(db_.RowsAffected(), 1);
    // The log grows across calls, so the text before the statement is remembered and cut off
    // afterwards. The counts then cover what this one statement added.
    const std::string before = LogText();
    EXPECT_FALSE(db_.ExeSQL("insert into nosuchtable values (1)"));
    const std::string added = LogText().substr(before.size());
    EXPECT_EQ(CountOf(added, "SQL语句执行失败：insert into nosuchtable values (1)"), 1) << added;
    EXPECT_NE(added.find("no such table"), std::string::npos) << added;
}

// The whole text is judged before anything runs: the valid insert at the front of each text must
// not take effect either.
TEST_F(ExeSQLTest, TextWithSecondStatementIsRefusedUnrun) {
    const char* texts[] = {
        "insert into t01a30 (a1) values ('a'); delete from t01a11",
        "insert into t01a30 (a1) values ('a');delete from t01a11;",
        "insert into t01a30 (a1) values ('a'); garbage",
    };
    // This row is the bait for the deletes in the texts: had one run, the count of t01a11 below
    // would be 0 instead of 1.
    ASSERT_TRUE(db_.ExeSQL("insert into t01a11 (a2, a3) values ('k', 'v')"));
    for (const char* sql : texts) {
        EXPECT_FALSE(db_.ExeSQL(sql)) << sql;
        DataSet q;
        EXPECT_EQ(db_.ExeSQL(q, sql), -1) << sql;
    }
    // Each text went through both forms, so a first statement that slipped through would show here
    // as a count above 0.
    EXPECT_EQ(Count("select count(*) from t01a30"), 0);
    EXPECT_EQ(Count("select count(*) from t01a11"), 1);
    // Trailing semicolons, blanks and comments are not a second statement.
    EXPECT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('b');  -- done\n ; /* end */"));
    // Blank text holds no statement at all, and that counts as a failure, not as a success with
    // nothing to do.
    EXPECT_FALSE(db_.ExeSQL("   "));
}

TEST_F(ExeSQLTest, TransactionStatementsAreLeftToTheOperations) {
    // The keyword has to be recognised in either case and behind leading blanks and comments.
    // Savepoints are refused along with begin, commit and rollback, because the module counts
    // transaction levels itself and a statement run behind its back would make that count wrong.
    const char* texts[] = {"begin", "BEGIN IMMEDIATE", " -- first\n commit", "/* x */ rollback",
                           "savepoint s1", "release s1", "end"};
    for (const char* sql : texts) {
        EXPECT_FALSE(db_.ExeSQL(sql)) << sql;
        DataSet q;
        EXPECT_EQ(db_.ExeSQL(q, sql), -1) << sql;
        EXPECT_FALSE(db_.InTransaction()) << sql;
    }
    db_.BeginTrans();
    ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('a')"));
    // A refused statement inside a transaction has two effects: the level stays at 1, so the
    // caller still has to end the transaction, and the transaction is marked as failed.
    // CommitTrans then answers false and the insert made before it is undone, which leaves a count
    // of 0.
    EXPECT_FALSE(db_.ExeSQL("commit"));
    EXPECT_EQ(db_.TransactionLevel(), 1);
    EXPECT_FALSE(db_.CommitTrans()) << "the refused statement failed the transaction";
    EXPECT_EQ(Count("select count(*) from t01a30"), 0);
}

TEST_F(ExeSQLTest, BoundValuesAreStoredVerbatim) {
    // Holds a quote, a closing bracket, a second statement, a comment mark, a backslash and
    // Chinese text. Pasted into the SQL it would end the statement early; bound as a value it must
    // come back byte for byte.
    const std::string nasty = "O'Brien'); delete from t01a11; --\"\\ 药品";
    ASSERT_TRUE(db_.ExeSQL("insert into t01a11 (a1, a2, a3) values (?, ?, ?)",
                           SqlParams{std::int64_t{7}, nasty, 2.5}));
    // Named values are accepted with or without the leading colon, as "g" and ":k" show.
    // std::monostate stands for null.
    ASSERT_TRUE(db_.ExeSQL("insert into t01a11 (a1, a2, a3) values (:g, :k, :v)",
                           SqlNamedParams{{"g", std::monostate{}}, {":k", "named"}, {"v", nasty}}));
    DataSet q;
    // Two rows match, one by its key and one by its value. Ordering by id puts the row of the
    // positional insert first, so the checks before q.next() belong to that one.
    ASSERT_EQ(db_.ExeSQL(q, "select a1, a2, a3 from t01a11 where a2=? or a3=? order by id", {nasty, nasty}), 2);
    EXPECT_EQ(q.field("a1").asString(), "7");
    EXPECT_EQ(q.field("a2").asString(), nasty);
    EXPECT_EQ(q.field("a3").asString(), "2.5");
    q.next();
    EXPECT_TRUE(q.field("a1").isNull());
    EXPECT_EQ(q.field("a3").asString(), nasty);
    ASSERT_EQ(db_.ExeSQL(q, "select a2 from t01a11 where a3=:v", SqlNamedParams{{"v", nasty}}), 1);
    EXPECT_EQ(q.field(0).asString(), "named");
}

// SQLite itself treats a parameter that was never bound as null and would run the insert. The
// module has to compare the values with the statement's parameters first: too few, too many, a
// wrong name and no names at all each fail, and no row is stored.
TEST_F(ExeSQLTest, ParameterMismatchFails) {
    DataSet q;
    EXPECT_FALSE(db_.ExeSQL("insert into t01a30 (a1) values (?)", SqlParams{}));
    EXPECT_FALSE(db_.ExeSQL("insert into t01a30 (a1) values (?)", SqlParams{"a", "b"}));
    EXPECT_FALSE(db_.ExeSQL("insert into t01a30 (a1) values (:x)", SqlNamedParams{{"y", "a"}}));
    EXPECT_FALSE(db_.ExeSQL("insert into t01a30 (a1) values (:x)", SqlNamedParams{}));
    EXPECT_EQ(db_.ExeSQL(q, "select ? , ?", SqlParams{"a"}), -1);
    EXPECT_EQ(Count("select count(*) from t01a30"), 0);
}

TEST_F(ExeSQLTest, QueryFormCountsRowsAndStandsOnTheFirst) {
    ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('a'), ('b'), ('c')"));
    DataSet q;
    // The descending order makes 'c' the first row, so the check below shows that the DataSet
    // stands on the first row of the result and not on the first one inserted. The alias keeps its
    // capital letter.
    ASSERT_EQ(db_.ExeSQL(q, "select a1 as Name from t01a30 order by a1 desc"), 3);
    EXPECT_EQ(q.fieldDefs()[0].name, "Name");
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.field("Name").asString(), "c");
    // A second query replaces fields and rows.
    ASSERT_EQ(db_.ExeSQL(q, "select id, a1 from t01a30 where a1='b'"), 1);
    EXPECT_EQ(q.fieldCount(), 2);
}

// An answer of 0 is a success, unlike -1. Callers can still read the field definitions, though
// there is no row to stand on.
TEST_F(ExeSQLTest, QueryFormWithoutRowsAnswersZeroAndLogsNothing) {
    const std::string before = LogText();
    DataSet q;
    EXPECT_EQ(db_.ExeSQL(q, "select id, a2 from t01a11 where a2='none'"), 0);
    EXPECT_EQ(q.fieldCount(), 2) << "fields exist on an empty result";
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(LogText(), before);
}

TEST_F(ExeSQLTest, QueryFormWithUpdateTakesEffectAndAnswersMinusOne) {
    ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('a'), ('b')"));
    const std::string before = LogText();
    DataSet q;
    const std::string sql = "update t01a30 set a1='z'";
    // Here -1 does not mean that nothing happened: the update ran and both rows changed, but it
    // gave no rows to return. A caller that repeats the statement after -1 would run it twice.
    EXPECT_EQ(db_.ExeSQL(q, sql), -1);
    EXPECT_EQ(Count("select count(*) from t01a30 where a1='z'"), 2) << "ran once and took effect";
    const std::string added = LogText().substr(before.size());
    EXPECT_EQ(CountOf(added, "SQL语句执行失败：" + sql), 1) << added;
    EXPECT_EQ(CountOf(added, "错误信息："), 1) << added;
}

TEST_F(ExeSQLTest, QueryFormRunsTheStatementOnce) {
    // An insert with a returning clause yields rows: run twice it would add two.
    DataSet q;
    EXPECT_EQ(db_.ExeSQL(q, "insert into t01a30 (a1) values ('once') returning id"), 1);
    EXPECT_EQ(Count("select count(*) from t01a30"), 1);
}

TEST_F(ExeSQLTest, QueryFormFailureAnswersMinusOneWithTwoLines) {
    const std::string before = LogText();
    DataSet q;
    EXPECT_EQ(db_.ExeSQL(q, "select nosuchcolumn from t01a11"), -1);
    const std::string added = LogText().substr(before.size());
    EXPECT_EQ(CountOf(added, "SQL语句执行失败：select nosuchcolumn from t01a11"), 1);
    EXPECT_EQ(CountOf(added, "错误信息：no such column: nosuchcolumn"), 1) << added;
    EXPECT_EQ(q.fieldCount(), 0);
}

// One column or expression of t_types with the field type and the text form expected for it.
struct TypeCase {
    const char* column;  // of t_types, or an expression
    FieldType type;
    const char* text;  // text form of the value
};

TEST_F(ExeSQLTest, FieldTypesFollowDeclaredTypesAndValues) {
    ASSERT_TRUE(db_.ExeSQL(
        "insert into t_types (i, l, r, c, n, b, yn, bo, d, s, m, t) values "
        "(42, 7, 2.5, 12.3, 5, 1, 0, 1, '2024-03-05', 'abc', 'memo', '007')"));
    // A plain column follows its declared type, not the value in it: n holds 5 and is still Float,
    // and t keeps '007' with its zeros. An expression has no declared type, so its value decides:
    // i + 1 gives the Integer 43, and r * 2 gives 5.0, a Float whose text is "5". A null
    // expression falls back to String with empty text.
    const TypeCase cases[] = {
        {"i", FieldType::Integer, "42"},
        {"l", FieldType::Integer, "7"},
        {"r", FieldType::Float, "2.5"},
        {"c", FieldType::Float, "12.3"},
        {"n", FieldType::Float, "5"},
        {"b", FieldType::Boolean, "True"},
        {"yn", FieldType::Boolean, "False"},
        {"bo", FieldType::Boolean, "True"},
        {"d", FieldType::DateTime, "2024-03-05"},
        {"s", FieldType::String, "abc"},
        {"m", FieldType::String, "memo"},
        {"t", FieldType::String, "007"},
        {"i + 1", FieldType::Integer, "43"},
        {"r * 2", FieldType::Float, "5"},
        {"s || 'x'", FieldType::String, "abcx"},
        {"null", FieldType::String, ""},
        {"count(*)", FieldType::Integer, "1"},
        {"isnull(s)", FieldType::Integer, "0"},
        {"format(d, 'yyyymm')", FieldType::String, "202403"},
    };
    for (const auto& c : cases) {
        DataSet q;
        ASSERT_EQ(db_.ExeSQL(q, std::string("select ") + c.column + " from t_types"), 1) << c.column;
        EXPECT_EQ(q.fieldDefs()[0].type, c.type) << c.column;
        EXPECT_EQ(q.field(0).asString(), c.text) << c.column;
    }
}

TEST_F(ExeSQLTest, ValueTheColumnTypeCannotHoldWidensTheField) {
    // The first row fits the declared types. The second has a text in each column that its type
    // cannot hold, and the third leaves b and d null.
    ASSERT_TRUE(db_.ExeSQL("insert into t_types (i, b, d) values (1, 0, '2024-01-01')"));
    ASSERT_TRUE(db_.ExeSQL("insert into t_types (i, b, d) values ('abc', 'maybe', 'someday')"));
    ASSERT_TRUE(db_.ExeSQL("insert into t_types (i) values (2.5)"));
    DataSet q;
    ASSERT_EQ(db_.ExeSQL(q, "select i, b, d from t_types order by id"), 3);
    // The type belongs to the whole field, so one value that does not fit turns the column into
    // String for the rows that did fit as well.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(q.fieldDefs()[static_cast<std::size_t>(c)].type, FieldType::String);
    q.next();
    EXPECT_EQ(q.field("i").asString(), "abc");
    EXPECT_EQ(q.field("d").asString(), "someday");
    // Leaving out row 2 removes 'abc', and the rest of the column is 1 and 2.5. Float can hold
    // both, so the field widens only that far and not to String.
    ASSERT_EQ(db_.ExeSQL(q, "select i from t_types where id<>2 order by id"), 2);
    EXPECT_EQ(q.fieldDefs()[0].type, FieldType::Float);
    q.last();
    EXPECT_EQ(q.field(0).asString(), "2.5");
}

TEST_F(ExeSQLTest, RepeatedColumnNamesStayReachable) {
    ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('x')"));
    DataSet q;
    // Both tables supply an id. The second gets the suffix "_1", since a lookup by name could
    // otherwise reach only one of them.
    ASSERT_EQ(db_.ExeSQL(q, "select a.id, b.id, a.a1 as A1 from t01a30 a join t01a30 b on a.id=b.id"), 1);
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.fieldDefs()[0].name, "id");
    EXPECT_EQ(q.fieldDefs()[1].name, "id_1");
    EXPECT_EQ(q.fieldDefs()[2].name, "A1");
}

// Read in sets, a query gives what the query form gives (fields, values,
// the repeated name's suffix), set after set; where only the whole result
// can type a field, the sets stop and say so.
TEST_F(ExeSQLTest, QueryInSetsGivesTheQueryFormsRowsSetBySet) {
    // Gives ids 1 to 5 with i from 0 to 4. The row with k = 3 has a null date, so one set in the
    // middle holds a field without a value.
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(db_.ExeSQL("insert into t_types (i, r, b, d, s) values (?, ?, ?, ?, ?)",
                               SqlParams{std::int64_t{k}, 0.5 + k, std::int64_t{k % 2},
                                         k == 3 ? SqlValue{} : SqlValue{"2024-03-0" + std::to_string(k + 1) + " 08:30:00"},
                                         "名" + std::to_string(k)}));
    ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('x')"));
    // t01a30 has the single id 1, so the join matches only a.id = 4 and the last two fields are
    // null in the rows before it. Read one row at a time, their types must come from the
    // declarations, because the first sets have no value to go by.
    const std::string declared = "select a.id, a.i, a.r, a.b, a.d, a.s, b.id, b.a1 from t_types a "
                                 "left join t01a30 b on b.id = a.id - 3 order by a.id";
    // Collects what the callback was given, so that a reading in sets can be compared with one
    // whole result.
    struct Read {
        RowSets outcome;
        std::vector<std::size_t> sizes;
        DataSet rows;  // every set's rows after each other
    };
    // The default of 99 is more sets than any query here gives, so such a reading runs to its end.
    const auto readInSets = [&](const std::string& sql, std::size_t perSet, std::size_t stopAfter = 99) {
        Read read;
        read.outcome = db_.ExeSQLInSets(sql, {}, perSet, [&](DataSet& set) {
            EXPECT_EQ(set.recNo(), 0u) << "on its first row, as the query form leaves its result";
            // The fields are taken from the first set and the rows of later sets are appended
            // under them.
            if (read.rows.fieldCount() == 0)
                for (const FieldDef& f : set.fieldDefs()) read.rows.addField(f.name, f.type, f.size);
            for (std::size_t r = 0; r < set.recordCount(); ++r) {
                std::vector<Cell> row;
                for (int c = 0; c < set.fieldCount(); ++c) row.push_back(set.cell(static_cast<int>(r), c));
                read.rows.appendRow(std::move(row));
            }
            read.sizes.push_back(set.recordCount());
            // Answering false ends the reading. With stopAfter at 1 the first set is already
            // counted, 1 < 1 is false, and no second set is asked for.
            return read.sizes.size() < stopAfter;
        });
        return read;
    };

    DataSet whole;
    ASSERT_EQ(db_.ExeSQL(whole, declared), 5);
    // The sizes cover a single row, a last set that is not full, a set that fits the result
    // exactly and one larger than the result.
    for (const std::size_t perSet : {1u, 2u, 5u, 64u}) {
        const Read read = readInSets(declared, perSet);
        ASSERT_EQ(read.outcome, RowSets::Done) << perSet;
        // Five rows rounded up to whole sets: 2 per set gives (5 + 1) / 2 = 3, and 64 per set
        // gives 68 / 64 = 1.
        EXPECT_EQ(read.sizes.size(), (5 + perSet - 1) / perSet) << perSet;
        ASSERT_EQ(read.rows.fieldCount(), whole.fieldCount());
        for (int c = 0; c < whole.fieldCount(); ++c) {
            const FieldDef& expected = whole.fieldDefs()[static_cast<std::size_t>(c)];
            EXPECT_EQ(read.rows.fieldDefs()[static_cast<std::size_t>(c)].name, expected.name);
            EXPECT_EQ(read.rows.fieldDefs()[static_cast<std::size_t>(c)].type, expected.type) << expected.name;
            for (int r = 0; r < 5; ++r)
                EXPECT_EQ(read.rows.cell(r, c), whole.cell(r, c)) << expected.name << " row " << r;
        }
    }
    EXPECT_EQ(whole.fieldDefs()[6].name, "id_1");

    const Read stopped = readInSets(declared, 2, 1);
    EXPECT_EQ(stopped.outcome, RowSets::Stopped);
    EXPECT_EQ(stopped.sizes, std::vector<std::size_t>{2});
    // An empty result never reaches the callback and still ends as Done, so a caller that needs
    // the field definitions cannot count on getting them from a set.
    const Read none = readInSets(declared + " limit 0", 2);
    EXPECT_EQ(none.outcome, RowSets::Done);
    EXPECT_TRUE(none.sizes.empty());

    // An expression column takes its type from the values; a value its
    // column's type cannot hold widens the field over the whole result.
    EXPECT_EQ(readInSets("select id, i + 1 from t_types", 2).outcome, RowSets::Unfixed);
    ASSERT_TRUE(db_.ExeSQL("insert into t_types (i) values ('abc')"));
    EXPECT_EQ(readInSets("select i from t_types order by id", 2).outcome, RowSets::Unfixed);

    const std::string before = LogText();
    EXPECT_EQ(readInSets("select nosuchcolumn from t_types", 2).outcome, RowSets::Failed);
    // A statement without a record set is a failure here too, logged with its own message instead
    // of one from SQLite.
    EXPECT_EQ(readInSets("update t_types set s = 'u' where id = 1", 2).outcome, RowSets::Failed);
    const std::string added = LogText().substr(before.size());
    EXPECT_EQ(CountOf(added, "错误信息：no such column: nosuchcolumn"), 1) << added;
    EXPECT_EQ(CountOf(added, "错误信息：语句没有返回记录集"), 1) << added;
}

TEST_F(ExeSQLTest, JetFunctionsReachTheStatements) {
    // The null row takes the first branch and gives "-"; 'abc' takes the second, where Left cuts
    // it to "ab".
    ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values (null), ('abc')"));
    DataSet q;
    ASSERT_EQ(db_.ExeSQL(q, "select iif(IsNull(a1), '-', Left(a1, 2)) as v from t01a30 order by id"), 2);
    EXPECT_EQ(q.field("v").asString(), "-");
    q.next();
    EXPECT_EQ(q.field("v").asString(), "ab");
}

TEST(DataModuleSideBySide, TwoInstancesShareTheFileUnderWal) {
    ProgramFolder folder;
    TORVO_BaseDataModule window;
    // Each thread works through its own module. The main thread uses this one too, but only before
    // the thread starts and after it has been joined.
    TORVO_BaseDataModule worker;  // the cost thread's own connection
    ASSERT_TRUE(window.Connected() && worker.Connected());

    window.BeginTrans();
    ASSERT_TRUE(window.ExeSQL("insert into t01a30 (a1) values ('pending')"));
    // The reader is not blocked and does not see uncommitted rows.
    DataSet q;
    EXPECT_EQ(worker.ExeSQL(q, "select * from t01a30"), 0);

    // A writer on the other connection waits for the commit (busy timeout)
    // instead of failing.
    bool workerOk = false;
    std::thread t([&] { workerOk = worker.ExeSQL("insert into t01a30 (a1) values ('worker')"); });
    // Gives the thread time to reach the write lock that the window still holds. Without the pause
    // the commit could come first and the test would pass without any waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(window.CommitTrans());
    // The join has to come before workerOk is read, as nothing else orders the thread's write to
    // it.
    t.join();
    EXPECT_TRUE(workerOk);
    EXPECT_EQ(window.ExeSQL(q, "select * from t01a30"), 2);
    EXPECT_EQ(worker.ExeSQL(q, "select * from t01a30"), 2);
}

// While the cost thread's connection is open, the window's commits leave
// the write-ahead log to it: a save never pays for copying back the pages
// the background work wrote. Its own commits copy the log back, and are not
// each written through to the disk; the window's are.
TEST(DataModuleSideBySide, TheBackgroundConnectionAloneCopiesTheLogBack) {
    // Sized so that one commit stays below the checkpoint limit and two pass it. If the limit were
    // 1000 frames, each commit would write about 600: the second brings the log to 1200 and gets
    // it copied back, and the third starts it over, so the file stays well below the 1800 of three
    // commits.
    constexpr int kPagesPerCommit = kCheckpointFrames * 6 / 10;
    const auto logPagesAfterThreeCommits = [](bool withBackground) -> std::uintmax_t {
        ProgramFolder folder;
        TORVO_BaseDataModule window;
        TORVO_BaseDataModule worker;
        // The second connection is open in both runs and only its role differs, so a difference in
        // the log's size comes from the role and not from the number of connections.
        if (withBackground) SetBackgroundWriter(worker);
        DataSet q;
        EXPECT_EQ(window.ExeSQL(q, "PRAGMA synchronous"), 1);
        EXPECT_EQ(q.field(0).asInteger(), 2) << "the window's commits are written through";
        EXPECT_EQ(worker.ExeSQL(q, "PRAGMA synchronous"), 1);
        // In SQLite, 2 is FULL, which syncs the log at each commit, and 1 is NORMAL, which in WAL
        // mode leaves the syncing to the checkpoints.
        EXPECT_EQ(q.field(0).asInteger(), withBackground ? 1 : 2);
        EXPECT_EQ(window.ExeSQL(q, "PRAGMA page_size"), 1);
        const auto page = static_cast<std::uintmax_t>(q.field(0).asInteger());
        EXPECT_TRUE(window.ExeSQL("create table filler (b)"));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(window.ExeSQL("insert into filler values (randomblob(?))",
                                      SqlParams{std::to_string(kPagesPerCommit * page)}));
        // The size has to be taken while the modules are open: SQLite copies back and removes the
        // log when the last connection closes.
        const std::filesystem::path log = folder.DatabaseFile().string() + "-wal";
        // Log frames carry small headers, and a blob needs a few bytes in each page for links, so
        // this comes out slightly above the pages of the blobs. The comparisons below leave room
        // for that.
        const std::uintmax_t pages = std::filesystem::file_size(log) / page;
        if (withBackground) {
            // The background's next commit copies the log back, so the
            // window's next commit starts it over instead of growing it.
            EXPECT_TRUE(worker.ExeSQL("insert into filler values (1)"));
            // A checkpoint of this kind does not shorten the file; later commits write over it
            // from the start. An unchanged size after a further commit is therefore the sign that
            // the log was copied back.
            const std::uintmax_t copiedBack = std::filesystem::file_size(log);
            EXPECT_TRUE(window.ExeSQL("insert into filler values (randomblob(?))",
                                      SqlParams{std::to_string(kPagesPerCommit * page)}));
            EXPECT_EQ(std::filesystem::file_size(log), copiedBack);
            // While the background connection does not commit, the window
            // copies a log of kWindowCheckpointFrames back itself.
            for (int i = 0; i < 2 * kWindowCheckpointFrames / kPagesPerCommit; ++i)
                EXPECT_TRUE(window.ExeSQL("insert into filler values (randomblob(?))",
                                          SqlParams{std::to_string(kPagesPerCommit * page)}));
            // The loop writes about twice kWindowCheckpointFrames, so a log that was never copied
            // back would exceed this bound. One commit is allowed on top, because the limit is
            // checked after a commit has been written.
            EXPECT_LT(std::filesystem::file_size(log) / page,
                      static_cast<std::uintmax_t>(kWindowCheckpointFrames + kPagesPerCommit));
        }
        return pages;
    };
    EXPECT_LT(logPagesAfterThreeCommits(false), 3u * kPagesPerCommit);
    // With a background connection the window's three commits are all still in the log, for
    // instance 3 * 600 = 1800 frames at a limit of 1000.
    EXPECT_GE(logPagesAfterThreeCommits(true), 3u * kPagesPerCommit);
}

// While the background connection holds its checkpoints (the cost thread
// at work after a save), its commits leave the log to grow; the idle pass
// after the work copies it back, and the next commit starts the log over.
TEST(DataModuleSideBySide, HeldCheckpointsWaitForTheIdlePass) {
    constexpr int kPagesPerCommit = kCheckpointFrames * 6 / 10;
    ProgramFolder folder;
    TORVO_BaseDataModule window;
    TORVO_BaseDataModule worker;
    SetBackgroundWriter(worker);
    DataSet q;
    ASSERT_EQ(worker.ExeSQL(q, "PRAGMA page_size"), 1);
    const auto page = static_cast<std::uintmax_t>(q.field(0).asInteger());
    ASSERT_TRUE(worker.ExeSQL("create table filler (b)"));
    const std::filesystem::path log = folder.DatabaseFile().string() + "-wal";
    const auto fill = [&](TORVO_BaseDataModule& db) {
        return db.ExeSQL("insert into filler values (randomblob(?))",
                         SqlParams{std::to_string(kPagesPerCommit * page)});
    };
    {
        // The hold lasts as long as this object, so the block around it marks the time at work.
        // CheckpointIfDue is called after the block, when the hold has ended.
        const HoldingCheckpoints held(worker);
        // Three commits of 0.6 of the limit reach 1.8 times it, so without the hold the worker's
        // second commit would already have copied the log back.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(fill(worker));
        EXPECT_GE(std::filesystem::file_size(log) / page, 3u * kPagesPerCommit)
            << "a commit copied the log back while held";
        // The window's commit leaves it to the background as well.
        ASSERT_TRUE(fill(window));
        EXPECT_GE(std::filesystem::file_size(log) / page, 4u * kPagesPerCommit);
    }
    CheckpointIfDue(worker);
    // Taken after the idle pass and before the next commit: the window's commit must reuse the
    // space already in the file instead of adding to it.
    const std::uintmax_t copiedBack = std::filesystem::file_size(log);
    ASSERT_TRUE(fill(window));
    EXPECT_EQ(std::filesystem::file_size(log), copiedBack) << "the log was not copied back after the work";
    EXPECT_EQ(window.ExeSQL(q, "select count(*) from filler"), 1);
    // Three rows from the worker and two from the window: copying the log back and starting it
    // over lost none of them.
    EXPECT_EQ(q.field(0).asInteger(), 5);
}

TEST_F(ExeSQLTest, HeaderFileOperationsAreRefusedWhileConnected) {
    // Both operations rewrite the header of the file itself, so they are refused while a
    // connection is using it. The block read next must still be titlestr2, which shows that the
    // refused calls changed nothing.
    EXPECT_FALSE(db_.UncrypMDB());
    EXPECT_FALSE(db_.EncrypMDB());
    HeaderBlock head{};
    ASSERT_TRUE(ReadHeaderBlock(folder_.DatabaseFile(), head));
    EXPECT_EQ(head, titlestr2);
    db_.Close();
    // Once closed, the header can be changed to titlestr and later back to titlestr2. In between
    // the module opens the file and stores a row, so the change of header does not stop the book
    // from being used.
    EXPECT_TRUE(db_.UncrypMDB());
    ASSERT_TRUE(ReadHeaderBlock(folder_.DatabaseFile(), head));
    EXPECT_EQ(head, titlestr);
    EXPECT_TRUE(db_.Open()) << "the VFS reads a standard header as well";
    EXPECT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('x')"));
    db_.Close();
    EXPECT_TRUE(db_.EncrypMDB());
    ASSERT_TRUE(ReadHeaderBlock(folder_.DatabaseFile(), head));
    EXPECT_EQ(head, titlestr2);
}

}  // namespace
}  // namespace orvo
