/*
 * Checks how the data module reads and writes settings rows in t01a11, together with the smaller
 * lookups and updates that sit beside them. A call is made on the module and its effect is then
 * read back, either through the module or by plain SQL, so that answers and stored rows are pinned
 * separately. The counter tests are lists of steps that run in order on one row. Failures are
 * provoked with triggers, malformed names and absent rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoder.h"
#include "data/datamodule.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

using testing::ProgramFolder;

class Settings : public ::testing::Test {
protected:
    // Declared before db_, so the folder is set up before the module is constructed and outlives
    // it.
    ProgramFolder folder_;
    TORVO_BaseDataModule db_;

    // a1 and a3 of every row with the key, "null" for null.
    std::vector<std::string> Rows(const std::string& key) {
        DataSet q;
        db_.ExeSQL(q, "select a1, a3 from t01a11 where a2=? order by id", {key});
        std::vector<std::string> out;
        for (q.first(); !q.eof(); q.next())
            out.push_back((q.field(0).isNull() ? std::string("null") : q.field(0).asString()) + "|" +
                          q.field(1).asString());
        return out;
    }
};

TEST_F(Settings, ConfigValuesReadAndWrite) {
    EXPECT_EQ(db_.GetConfigValue("SoftID"), "");
    // A new key gets a row without a group.
    EXPECT_TRUE(db_.SetConfigValue("SoftID", "A-1"));
    EXPECT_EQ(Rows("SoftID"), std::vector<std::string>{"null|A-1"});
    EXPECT_EQ(db_.GetConfigValue("SoftID"), "A-1");
    // An existing key is updated in place, whatever the letter case.
    ASSERT_TRUE(db_.ExeSQL("insert into t01a11 (a1, a2, a3) values ('0', 'money', '2')"));
    EXPECT_TRUE(db_.SetConfigValue("MONEY", "4"));
    // One row with its a1 still 0 shows that only a3 changed, from 2 to 4.
    EXPECT_EQ(Rows("money"), std::vector<std::string>{"0|4"});
    EXPECT_EQ(db_.GetConfigValue("Money"), "4");
    // Keys and values reach SQL as values, never as SQL.
    const std::string nasty = "x' or a2 like '%";
    // Spliced into the statement, this key would close the literal and its like '%' would match
    // other keys too, so SoftID is read again below to show that it kept A-1.
    EXPECT_TRUE(db_.SetConfigValue(nasty, "it's"));
    EXPECT_EQ(db_.GetConfigValue(nasty), "it's");
    EXPECT_EQ(db_.GetConfigValue("SoftID"), "A-1");
    EXPECT_EQ(Rows(nasty), std::vector<std::string>{"null|it's"});
}

TEST_F(Settings, ConfigValueReadsTheFirstRowOfAKey) {
    // The keys differ only in case and count as one key; the row inserted first wins.
    ASSERT_TRUE(db_.ExeSQL("insert into t01a11 (a1, a2, a3) values ('0', 'k', 'first'), ('2', 'K', 'second')"));
    EXPECT_EQ(db_.GetConfigValue("k"), "first");
    // A null a3 reads as an empty string, so a caller cannot tell it from a missing key.
    ASSERT_TRUE(db_.ExeSQL("insert into t01a11 (a2, a3) values ('nullvalue', null)"));
    EXPECT_EQ(db_.GetConfigValue("nullvalue"), "");
}

TEST_F(Settings, SetConfigValueAnswersFalseWhenItCannotStore) {
    // The trigger stops inserts only, which is enough because a new key needs one.
    ASSERT_TRUE(db_.ExeSQL("create trigger no_settings before insert on t01a11 begin select raise(abort, 'no'); end"));
    EXPECT_FALSE(db_.SetConfigValue("new", "v"));
    EXPECT_EQ(db_.GetConfigValue("new"), "");
}

// The failed-login counter: each row a step and what the counter reads after it.
struct CounterStep {
    const char* action;  // "set:<i>", "store:<a3>" (writes a3 directly), "none" (just read)
    int reads;
    const char* stored;  // a3 afterwards, "-" when there is no row
};

// Runs the steps in order on one module, so an expectation depends on the steps before it. A
// failed ASSERT leaves this function only, not the calling test.
void RunCounter(TORVO_BaseDataModule& db, const std::vector<CounterStep>& steps) {
    for (const auto& s : steps) {
        const std::string a = s.action;
        if (a.rfind("set:", 0) == 0) {
            EXPECT_TRUE(db.SetInvalidCount(std::stoi(a.substr(4)))) << a;
        } else if (a.rfind("store:", 0) == 0) {
            ASSERT_TRUE(db.ExeSQL("update t01a11 set a3=? where a2='InValidCount'", {a.substr(6)}));
        }
        // The count is read before the row is fetched, which also shows that reading repairs
        // nothing: abc reads as 50 and stays abc.
        EXPECT_EQ(db.InvalidCount(), s.reads) << a;
        DataSet q;
        int n = db.ExeSQL(q, "select a1, a3 from t01a11 where a2='InValidCount'");
        EXPECT_LE(n, 1) << "never more than one counter row";
        EXPECT_EQ(n == 1 ? q.field("a3").asString() : std::string("-"), s.stored) << a;
        if (n == 1) {
            EXPECT_EQ(q.field("a1").asString(), "0");
        }
    }
}

TEST_F(Settings, FailedLoginCounter) {
    // A positive argument adds one whatever its size, so set:5 without a row gives 1; zero or a
    // negative one stores 0. Text that is empty or no number reads as 50, yet set:1 after abc
    // stores 2, not 51. A leading space is accepted, and 2147483647 stays put instead of
    // overflowing.
    RunCounter(db_, {
                        {"none", 0, "-"},
                        {"set:5", 1, "1"},
                        {"set:1", 2, "2"},
                        {"set:0", 0, "0"},
                        {"set:1", 1, "1"},
                        {"store:abc", 50, "abc"},
                        {"set:1", 2, "2"},
                        {"store: 7", 7, " 7"},
                        {"store:", 50, ""},
                        {"set:-3", 0, "0"},
                        {"store:2147483647", 2147483647, "2147483647"},
                        {"set:1", 2147483647, "2147483647"},
                    });
}

TEST_F(Settings, ResettingWithoutCounterRowStoresZero) {
    RunCounter(db_, {{"set:0", 0, "0"}, {"set:1", 1, "1"}});
}

TEST_F(Settings, CounterKeyMatchesWithoutRegardToCase) {
    ASSERT_TRUE(db_.ExeSQL("insert into t01a11 (a1, a2, a3) values ('0', 'invalidcount', '3')"));
    EXPECT_EQ(db_.InvalidCount(), 3);
    // Going from 3 to 4 proves that the lowercase row was found; a fresh counter row would have
    // started at 1.
    EXPECT_TRUE(db_.SetInvalidCount(1));
    EXPECT_EQ(db_.InvalidCount(), 4);
}

TEST_F(Settings, InitialisationPasswordCheck) {
    // Without a stored password there is nothing to compare with, so the check lets any input
    // pass.
    EXPECT_TRUE(db_.CheckInitDBPwd("anything")) << "no password row";
    // The settings module writes the key as 'InitDBPassWord'.
    ASSERT_TRUE(db_.ExeSQL("insert into t01a11 (a1, a2, a3) values ('0', 'InitDBPassWord', ?)",
                           {TORVO_Encoder::MD5("secret")}));
    EXPECT_TRUE(db_.CheckInitDBPwd("secret"));
    EXPECT_FALSE(db_.CheckInitDBPwd("Secret"));
    EXPECT_FALSE(db_.CheckInitDBPwd(""));
}

TEST_F(Settings, MaxIdChecksItsNames) {
    EXPECT_EQ(db_.GetMaxID("id", "t01a30"), 0) << "empty table";
    ASSERT_TRUE(db_.ExeSQL("insert into t01a30 (id, a1) values (5, 'x'), (9, 'y')"));
    EXPECT_EQ(db_.GetMaxID("id", "t01a30"), 9);
    EXPECT_EQ(db_.GetMaxID("ID", "T01A30"), 9);
    // Table and column names cannot be bound as SQL parameters, so GetMaxID has to refuse whatever
    // is not a plain name. Even the qualified a.id is turned down.
    const std::pair<const char*, const char*> refused[] = {
        {"id", "t01a30; drop table t01a11"}, {"id) from t01a11 --", "t01a30"}, {"", "t01a30"},
        {"id", ""},                          {"id", "t01a30 where 1=1"},       {"a.id", "t01a30"},
    };
    for (const auto& [field, table] : refused) EXPECT_EQ(db_.GetMaxID(field, table), -1) << field << " / " << table;
    // A well-formed name of an absent table also answers -1, which keeps failure distinct from the
    // 0 of an empty table.
    EXPECT_EQ(db_.GetMaxID("id", "nosuchtable"), -1);
    DataSet q;
    EXPECT_EQ(db_.ExeSQL(q, "select * from t01a11"), 0) << "t01a11 is still there";
}

TEST_F(Settings, StoredStatementIsDeciphered) {
    // Set before the text is encrypted, so that SQLEncrypt and GetSql work under the same key.
    SetMasterKey("book-key");
    ASSERT_TRUE(db_.ExeSQL("insert into t01a32 (id, a1) values (3, ?)", {TORVO_Encoder::SQLEncrypt("select 1")}));
    EXPECT_EQ(db_.GetSql("3"), "select 1");
    EXPECT_EQ(db_.GetSql("4"), "");
    // As part of the statement this id would match row 3; as a bound value it matches nothing.
    EXPECT_EQ(db_.GetSql("3' or '1'='1"), "");
    SetMasterKey("");
}

TEST_F(Settings, ApplyUpdateMarksTheListedFunctions) {
    ASSERT_TRUE(db_.ExeSQL("insert into t01a14 (a2, a8) values ('p0101', 1), ('p0102', 0), ('it''s', 0)"));
    EXPECT_FALSE(db_.ApplyUpdate({}));
    // Listed functions end with a8 false and the others with true, so p0102 flips although it is
    // not named. P0101 matches p0101 despite its case.
    EXPECT_TRUE(db_.ApplyUpdate({"P0101", "it's"}));
    DataSet q;
    ASSERT_EQ(db_.ExeSQL(q, "select a2, a8 from t01a14 order by id"), 3);
    std::string flags;
    for (; !q.eof(); q.next()) flags += q.field("a2").asString() + "=" + q.field("a8").asString() + ";";
    EXPECT_EQ(flags, "p0101=False;p0102=True;it's=False;");
}

TEST_F(Settings, ApplyUpdateFailureChangesNothing) {
    ASSERT_TRUE(db_.ExeSQL("insert into t01a14 (a2, a8) values ('p0101', 0)"));
    // Only updates that set a8 to 0 are refused. The step that sets it to 1 goes through first, so
    // without a rollback p0101 would be left True.
    ASSERT_TRUE(db_.ExeSQL("create trigger no_unmark before update of a8 on t01a14 when new.a8=0 "
                           "begin select raise(abort, 'no'); end"));
    // The log may already hold text, so only what is appended after this point is searched.
    const std::string before = testing::LogText();
    EXPECT_FALSE(db_.ApplyUpdate({"p0101"}));
    EXPECT_NE(testing::LogText().substr(before.size()).find("执行升级脚本错误！"), std::string::npos);
    DataSet q;
    ASSERT_EQ(db_.ExeSQL(q, "select a8 from t01a14"), 1);
    EXPECT_EQ(q.field(0).asString(), "False") << "the first update was rolled back with the second";
}

}  // namespace
}  // namespace orvo
