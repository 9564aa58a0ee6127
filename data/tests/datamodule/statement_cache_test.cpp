// The prepared statements the data module keeps per connection: a text run
// again reuses its statement with fresh values and no lock left behind, a
// text that fails keeps nothing, a schema change between two uses shows,
// a nested use of a text gets a statement of its own, and closing the
// connection finalizes everything.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/datamodule.h"
#include "data/headershim.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

using testing::ProgramFolder;

// Statements prepared on the connection with exactly this text.
int Prepared(sqlite3* db, const std::string& sql) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sql == sqlite3_sql(s)) ++n;
    return n;
}

// Statements of the connection that are still running (holding a read lock).
int Running(sqlite3* db) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s)) ++n;
    return n;
}

// The values of a one-column result joined by ",".
std::string Column(const DataSet& q) {
    DataSet copy = q;
    std::string out;
    for (copy.first(); !copy.eof(); copy.next()) out += (out.empty() ? "" : ",") + copy.field(0).asString();
    return out;
}

class StatementCacheTest : public ::testing::Test {
protected:
    ProgramFolder folder_;
    TORVO_BaseDataModule db_;
};

TEST_F(StatementCacheTest, TextRunAgainReusesItsStatementWithTheNewValues) {
    const std::string insert = "insert into t01a30 (a1) values (?)";
    const std::string byId = "select a1 from t01a30 where id = ?";
    const std::string byName = "select id from t01a30 where a1 = :name";
    const std::vector<std::string> values = {"alpha", "beta", "", "gamma", "delta"};
    for (const auto& v : values) ASSERT_TRUE(db_.ExeSQL(insert, SqlParams{v}));
    EXPECT_EQ(Prepared(db_.Connection(), insert), 1);

    // Each id in turn, interleaved with a second text, twice over: every
    // run sees its own value, whatever the previous run bound.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = values.size(); i-- > 0;) {
            const auto id = static_cast<std::int64_t>(i + 1);
            DataSet q;
            ASSERT_EQ(db_.ExeSQL(q, byId, SqlParams{id}), 1);
            EXPECT_EQ(q.field(0).asString(), values[i]);
            ASSERT_EQ(db_.ExeSQL(q, byName, SqlNamedParams{{"name", values[i]}}), 1);
            EXPECT_EQ(q.field(0).asInteger(), id);
        }
    }
    // A call whose values do not fit the text fails as before; the next
    // call with the right values is not disturbed by it.
    DataSet q;
    EXPECT_EQ(db_.ExeSQL(q, byId, SqlParams{}), -1);
    EXPECT_EQ(db_.ExeSQL(q, byName, SqlNamedParams{{"other", "x"}}), -1);
    ASSERT_EQ(db_.ExeSQL(q, byId, SqlParams{std::int64_t{2}}), 1);
    EXPECT_EQ(q.field(0).asString(), values[1]);
    EXPECT_EQ(Prepared(db_.Connection(), byId), 1);
    EXPECT_EQ(Prepared(db_.Connection(), byName), 1);
    // Nor does a kept statement hold on to the values it was last given.
    sqlite3* connection = db_.Connection();
    for (sqlite3_stmt* s = sqlite3_next_stmt(connection, nullptr); s; s = sqlite3_next_stmt(connection, s)) {
        char* expanded = sqlite3_expanded_sql(s);
        ASSERT_NE(expanded, nullptr);
        const std::string text = expanded;
        sqlite3_free(expanded);
        for (const auto& v : values) {
            if (v.empty()) continue;
            EXPECT_EQ(text.find(v), std::string::npos) << text;
        }
    }

    // Nothing kept stays running: another connection's commit is seen by
    // the next run of a kept text.
    EXPECT_EQ(Running(db_.Connection()), 0);
    const std::string count = "select count(*) from t01a30";
    ASSERT_EQ(db_.ExeSQL(q, count), 1);
    const auto before = q.field(0).asInteger();
    {
        TORVO_BaseDataModule other(folder_.DatabaseFile());
        ASSERT_TRUE(other.ExeSQL(insert, SqlParams{std::string("from the other connection")}));
    }
    ASSERT_EQ(db_.ExeSQL(q, count), 1);
    EXPECT_EQ(q.field(0).asInteger(), before + 1);
}

TEST_F(StatementCacheTest, FailingTextKeepsNothing) {
    struct Case {
        const char* sql;
        bool runsLater;  // succeeds once the missing table exists
    };
    const Case cases[] = {
        {"select a1 from t_later", true},
        {"insert into t_later (a1) values ('x')", true},
        {"select a1 form t01a30", false},
        {"insert into t01a30 (a1) values ('two'); delete from t01a11", false},
        {"insert into t01a30 (a1) values ('three');;select 1", false},
        {"   ", false},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sql);
            EXPECT_FALSE(db_.ExeSQL(c.sql));
            DataSet q;
            EXPECT_EQ(db_.ExeSQL(q, c.sql), -1);
        }
    }
    DataSet q;
    ASSERT_EQ(db_.ExeSQL(q, "select count(*) from t01a30"), 1);
    EXPECT_EQ(q.field(0).asInteger(), 0) << "a refused text never ran, not even its first statement";

    ASSERT_TRUE(db_.ExeSQL("create table t_later (id integer primary key, a1 text)"));
    for (const auto& c : cases) {
        if (!c.runsLater) continue;
        SCOPED_TRACE(c.sql);
        EXPECT_TRUE(db_.ExeSQL(c.sql));
    }
    ASSERT_EQ(db_.ExeSQL(q, "select a1 from t_later"), 1);
    EXPECT_EQ(q.field(0).asString(), "x");
}

TEST_F(StatementCacheTest, SchemaChangeBetweenTwoUsesShows) {
    const std::string all = "select * from t01a30 where id = ?";
    ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values ('first')"));
    DataSet q;
    ASSERT_EQ(db_.ExeSQL(q, all, SqlParams{std::int64_t{1}}), 1);
    EXPECT_EQ(q.fieldCount(), 2);

    // A column added on this connection.
    ASSERT_TRUE(db_.ExeSQL("alter table t01a30 add column a2 integer default 7"));
    ASSERT_EQ(db_.ExeSQL(q, all, SqlParams{std::int64_t{1}}), 1);
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.field("a2").asInteger(), 7);
    EXPECT_EQ(q.field("a1").asString(), "first");

    // Another column added by another connection; then the table dropped
    // there and made again with other columns.
    {
        TORVO_BaseDataModule other(folder_.DatabaseFile());
        ASSERT_TRUE(other.ExeSQL("alter table t01a30 add column a3 text default 'third'"));
    }
    ASSERT_EQ(db_.ExeSQL(q, all, SqlParams{std::int64_t{1}}), 1);
    ASSERT_EQ(q.fieldCount(), 4);
    EXPECT_EQ(q.field("a3").asString(), "third");
    {
        TORVO_BaseDataModule other(folder_.DatabaseFile());
        ASSERT_TRUE(other.ExeSQL("drop table t01a30"));
    }
    EXPECT_EQ(db_.ExeSQL(q, all, SqlParams{std::int64_t{1}}), -1);
    ASSERT_TRUE(db_.ExeSQL("create table t01a30 (id integer primary key, b text, c real)"));
    ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (id, b, c) values (1, 'again', 2.5)"));
    ASSERT_EQ(db_.ExeSQL(q, all, SqlParams{std::int64_t{1}}), 1);
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.field("b").asString(), "again");
    EXPECT_EQ(q.field("c").asFloat(), 2.5);
}

// nested(x): at the outermost level runs `kNestedSql` (which calls nested()
// itself) through the data module and answers "x:" and the values it got;
// inside that, answers x.
const char* const kNestedSql = "select nested(id) from t01a30 order by id";
int nestedDepth = 0;

void Nested(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::string x = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (nestedDepth > 0) {
        sqlite3_result_text(ctx, x.c_str(), -1, SQLITE_TRANSIENT);
        return;
    }
    auto* db = static_cast<TORVO_BaseDataModule*>(sqlite3_user_data(ctx));
    ++nestedDepth;
    DataSet inner;
    const int rows = db->ExeSQL(inner, kNestedSql);
    --nestedDepth;
    const std::string out = x + ":" + (rows < 0 ? "failed" : Column(inner));
    sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
}

TEST_F(StatementCacheTest, NestedUseOfATextGetsAStatementOfItsOwn) {
    for (const char* v : {"a", "b", "c"}) ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (a1) values (?)", SqlParams{v}));
    ASSERT_EQ(sqlite3_create_function(db_.Connection(), "nested", 1, SQLITE_UTF8, &db_, Nested, nullptr, nullptr),
              SQLITE_OK);
    DataSet ids;
    ASSERT_EQ(db_.ExeSQL(ids, "select id from t01a30 order by id"), 3);
    const std::string all = Column(ids);
    std::string expected;
    for (ids.first(); !ids.eof(); ids.next())
        expected += (expected.empty() ? "" : ",") + ids.field(0).asString() + ":" + all;

    // The first run prepares the text; the second takes it from the cache.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        DataSet q;
        ASSERT_EQ(db_.ExeSQL(q, kNestedSql), 3);
        EXPECT_EQ(Column(q), expected);
        EXPECT_EQ(Prepared(db_.Connection(), kNestedSql), 1) << "the nested use's statement is not kept";
        EXPECT_EQ(Running(db_.Connection()), 0);
    }
}

TEST_F(StatementCacheTest, KeepsABoundedNumberUsedLastFirst) {
    const std::string kept = "select count(*) from t01a30 where a1 = ?";
    DataSet q;
    std::vector<std::string> texts;
    for (int i = 0; i < 600; ++i) {
        texts.push_back("select " + std::to_string(i) + " as n");
        ASSERT_EQ(db_.ExeSQL(q, texts.back()), 1);
        EXPECT_EQ(q.field(0).asInteger(), i);
        if (i % 50 == 0) {
            ASSERT_EQ(db_.ExeSQL(q, kept, SqlParams{std::to_string(i)}), 1);
        }
    }
    int statements = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_.Connection(), nullptr); s; s = sqlite3_next_stmt(db_.Connection(), s))
        ++statements;
    EXPECT_LE(statements, 256);
    EXPECT_GE(statements, 200);
    EXPECT_EQ(Prepared(db_.Connection(), kept), 1) << "a text used all along stays";
    EXPECT_EQ(Prepared(db_.Connection(), texts.back()), 1);
    EXPECT_EQ(Prepared(db_.Connection(), texts.front()), 0);
    // One dropped long ago runs as well as ever.
    ASSERT_EQ(db_.ExeSQL(q, texts.front()), 1);
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

TEST_F(StatementCacheTest, ClosingAndReopeningFinalizeEveryStatement) {
    const std::string insert = "insert into t01a30 (a1) values (?)";
    const std::string read = "select a1 from t01a30 order by id";
    auto runSome = [&](const std::string& value) {
        ASSERT_TRUE(db_.ExeSQL(insert, SqlParams{value}));
        DataSet q;
        ASSERT_GE(db_.ExeSQL(q, read), 1);
        EXPECT_EQ(db_.GetConfigValue("cached-key"), "");
        ASSERT_EQ(Prepared(db_.Connection(), insert), 1);
    };
    // The book's file is let go at the close, and the reopened connection
    // is the only one holding it: no statement of the connection before
    // keeps that one alive.
    runSome("one");
    db_.Close();
    EXPECT_EQ(ShimOpenCount(folder_.DatabaseFile()), 0);
    runSome("two");  // reconnects
    ASSERT_TRUE(db_.RefreshConn());
    EXPECT_EQ(ShimOpenCount(folder_.DatabaseFile()), 1);
    runSome("three");
    DataSet q;
    ASSERT_EQ(db_.ExeSQL(q, read), 3);
    EXPECT_EQ(Column(q), "one,two,three");
    db_.Close();
    EXPECT_EQ(ShimOpenCount(folder_.DatabaseFile()), 0);
}

}  // namespace
}  // namespace orvo
