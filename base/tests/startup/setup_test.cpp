// Setting a book up: what a new book gets, what a set-up book keeps, and the
// checks of the wizard's fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "book_support.h"
#include "common/appdir.h"
#include "common/encoder.h"

using namespace orvo;
using namespace orvo::startup_test;
namespace fs = std::filesystem;

namespace {

// Checks how a book is set up by running SetUpBook, KeepBookSetUp and ReadBookSetupStatus on a
// test book and reading back what they left. The state is spread over the administrator's row in
// t01a12, the period in t01a30, the settings in t01a11 and a marker file in the program folder,
// and the helpers below read these directly. Tests that need a set-up book call setUpBook first;
// removing the marker afterwards makes the book look as if it came from elsewhere. The last tests
// check the wizard's password and date rules and write nothing to the book.
class SetupTest : public BookTest {
protected:
    // Built anew on each call, so the path follows the program folder when a test moves it.
    fs::path marker() { return ProgramDir() / "initinfo.lock"; }
    // The row with a6 = 0 is the administrator's. The column name is pasted into the SQL, so pass
    // fixed names.
    std::string adminColumn(const std::string& column) {
        return value("SELECT " + column + " FROM t01a12 WHERE a6 = 0");
    }
    // a11 holds the book's key encrypted under the administrator's password, so the password that
    // wrapped it is needed to get the key back.
    std::string bookKey(const std::string& password) {
        return TORVO_Encoder::AesDecryptEX(password, adminColumn("a11"));
    }
    // Every value of every row, for comparing a table before and after.
    std::string rows(const std::string& sql) {
        DataSet q;
        std::string text;
        // A result of zero or less gives an empty text, so a table without rows adds nothing to a
        // comparison.
        if (db().ExeSQL(q, sql) <= 0) return text;
        for (q.first(); !q.eof(); q.next()) {
            // The bar after each value keeps field borders visible: "a", "b" gives "a|b|" while
            // "ab", "" gives "ab||".
            for (int i = 0; i < q.fieldCount(); ++i) text += q.field(i).asString() + "|";
            text += "\n";
        }
        return text;
    }
};

TEST_F(SetupTest, NewBookGetsAdministratorKeyPeriodAndMarker) {
    EXPECT_FALSE(IsBookSetUp());
    EXPECT_FALSE(AdministratorIsSetUp());
    setUpBook("2023-03-15");
    EXPECT_TRUE(IsBookSetUp());
    EXPECT_TRUE(AdministratorIsSetUp());
    EXPECT_TRUE(fs::exists(marker()));

    EXPECT_EQ(adminColumn("a3"), kAdminLogin);
    // The password leaves two traces: its MD5 in a4, and the wrapping of the key in a11.
    EXPECT_EQ(adminColumn("a4"), TORVO_Encoder::MD5(kAdminPassword));
    EXPECT_EQ(adminColumn("zt"), "True");
    // 64 hexadecimal digits in capitals, that is 32 bytes.
    const std::string key = bookKey(kAdminPassword);
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9A-F]{64}"))) << key;
    // Opening goes in two steps: the password unwraps the key from a11, and that key decrypts the
    // name in a2.
    EXPECT_EQ(TORVO_Encoder::AesDecryptEX(key, adminColumn("a2")), kAdminName);
    EXPECT_EQ(MasterKey.get(), "") << "the set-up logs nobody in";

    // One period row: the chosen start, a year from today.
    ASSERT_EQ(count("t01a30"), 1);
    EXPECT_EQ(value("SELECT a1 FROM t01a30"), "2023-03-15");
    const std::string today = TodayText();
    const std::string end = value("SELECT a2 FROM t01a30");
    // The end is compared by its parts: characters 0 to 3 are the year, 4 to 6 the month with its
    // dash. If today is 2025-06-10, the end must start with 2026 and go on with "-06"; the day is
    // left unchecked.
    EXPECT_EQ(end.substr(0, 4), std::to_string(std::stoi(today.substr(0, 4)) + 1));
    EXPECT_EQ(end.substr(4, 3), today.substr(4, 3));
    EXPECT_EQ(db().GetConfigValue("from_date"), today) << "today, not the start date";
    EXPECT_TRUE(std::regex_match(db().GetConfigValue("SoftID"),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
}

TEST_F(SetupTest, EveryNewBookGetsItsOwnKey) {
    setUpBook();
    // Must be read before the second book is opened, because from then on the helpers query that
    // one.
    const std::string first = bookKey(kAdminPassword);
    testkit::FreshBook other;  // points the program folder and data module at a second book
    ASSERT_TRUE(SetUpBook({"b", "b", kAdminPassword, "2024-01-01", ""}).ok());
    // Both books use the same administrator password, so a key derived from the password alone
    // would be equal here.
    EXPECT_NE(bookKey(kAdminPassword), first);
    EXPECT_NE(MakeMasterKey(), MakeMasterKey());
}

TEST_F(SetupTest, SetUpBookIsNotRewrittenWithoutTheAdministratorPassword) {
    setUpBook("2024-01-01");
    const std::string softId = db().GetConfigValue("SoftID");
    const std::string key = bookKey(kAdminPassword);
    // With the marker gone the administrator's row still stands, and this is the state in which
    // SetUpBook asks for the current password before it changes anything.
    fs::remove(marker());
    EXPECT_FALSE(IsBookSetUp());
    EXPECT_TRUE(AdministratorIsSetUp());

    // Taken before the refused attempts, so that each of them can be compared with the untouched
    // row.
    const std::string hash = adminColumn("a4"), wrapped = adminColumn("a11");
    struct Case {
        std::string current;
        SetupOutcome outcome;
    };
    for (const auto& c : std::vector<Case>{{"", SetupOutcome::NeedAdminPassword},
                                           {"guess", SetupOutcome::WrongAdminPassword},
                                           {"secret#1", SetupOutcome::WrongAdminPassword}}) {
        // The new name, login, password and date would be accepted by themselves, so the refusal
        // can come only from the current password.
        const auto result = SetUpBook({"intruder", "intruder", "new pw", "2030-01-01", c.current});
        EXPECT_EQ(result.outcome, c.outcome) << c.current;
        EXPECT_FALSE(result.message.empty());
        EXPECT_EQ(adminColumn("a4"), hash);
        EXPECT_EQ(adminColumn("a11"), wrapped);
        EXPECT_EQ(adminColumn("a3"), kAdminLogin);
        EXPECT_EQ(value("SELECT a1 FROM t01a30"), "2024-01-01");
        EXPECT_FALSE(fs::exists(marker()));
    }

    // With it: the new administrator, the same key, the same SoftID.
    const auto result = SetUpBook({"新管理员", "boss", "new pw", "2024-02-01", kAdminPassword});
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(adminColumn("a3"), "boss");
    // The key is wrapped again under the new password, not replaced: a new key could not read what
    // the old one encrypted.
    EXPECT_EQ(bookKey("new pw"), key);
    EXPECT_EQ(TORVO_Encoder::AesDecryptEX(key, adminColumn("a2")), "新管理员");
    EXPECT_EQ(db().GetConfigValue("SoftID"), softId);
    // A second set-up must not leave a second period row beside the first.
    EXPECT_EQ(count("t01a30"), 1);
    EXPECT_TRUE(IsBookSetUp());
}

// A book copied into a new program folder leaves its marker behind: the
// administrator's password takes it in, and only the marker is written.
TEST_F(SetupTest, ABookSetUpElsewhereKeepsItsSetUpOnceTheAdministratorConfirms) {
    setUpBook("2025-01-01");
    // These two values differ from what a set-up writes (today, and an end one year from today),
    // so a set-up run again by mistake would show in the comparison below.
    ASSERT_TRUE(db().SetConfigValue("from_date", "2025-01-01"));
    ASSERT_TRUE(db().ExeSQL("UPDATE t01a30 SET a2 = '2026-12-31 00:00:00'"));
    // The settings are read in id order, so that the text depends on their content and not on the
    // order SQLite happens to return them in.
    const std::string before = rows("SELECT * FROM t01a12") + rows("SELECT * FROM t01a30") +
                               rows("SELECT * FROM t01a11 ORDER BY id");
    fs::remove(marker());
    const BookSetupStatus status = ReadBookSetupStatus();
    EXPECT_EQ(status.state, BookSetupState::SetUpElsewhere);
    EXPECT_EQ(status.adminLogin, kAdminLogin);
    EXPECT_EQ(status.startDate, "2025-01-01");
    EXPECT_FALSE(IsBookSetUp());

    struct Case {
        std::string password;
        SetupOutcome outcome;
        const char* message;
    };
    // An empty password counts as invalid input here, while SetUpBook answers it with
    // NeedAdminPassword.
    for (const auto& c : std::vector<Case>{{"", SetupOutcome::InvalidInput, kSetupNoPassword},
                                           {"guess", SetupOutcome::WrongAdminPassword, kSetupWrongPassword},
                                           {"secret#1", SetupOutcome::WrongAdminPassword, kSetupWrongPassword}}) {
        const SetupResult result = KeepBookSetUp(c.password);
        EXPECT_EQ(result.outcome, c.outcome) << c.password;
        EXPECT_EQ(result.message, c.message) << c.password;
        EXPECT_FALSE(fs::exists(marker())) << c.password;
    }

    const SetupResult kept = KeepBookSetUp(kAdminPassword);
    ASSERT_TRUE(kept.ok()) << kept.message;
    EXPECT_TRUE(fs::exists(marker()));
    EXPECT_TRUE(IsBookSetUp());
    // The three tables must be joined in the same order as in the snapshot, or equal content would
    // compare as different.
    EXPECT_EQ(rows("SELECT * FROM t01a12") + rows("SELECT * FROM t01a30") + rows("SELECT * FROM t01a11 ORDER BY id"),
              before)
        << "the administrator, the period, the start date and the settings stay as they were";
    // With the marker back there is nothing left to confirm, so even the right password gets
    // Failed.
    EXPECT_EQ(KeepBookSetUp(kAdminPassword).outcome, SetupOutcome::Failed) << "a book set up here";
    // Logging in proves that the kept row still works: the password is accepted and the unwrapped
    // key lands in MasterKey.
    const auto login = Login({kAdminLogin, kAdminPassword, "", ""});
    ASSERT_TRUE(login.ok()) << login.message;
    EXPECT_EQ(MasterKey.get(), bookKey(kAdminPassword));
}

// The blocks share one book and run in order, each starting from the state the one before it left.
TEST_F(SetupTest, WhatCountsAsABookSetUpElsewhere) {
    EXPECT_EQ(ReadBookSetupStatus().state, BookSetupState::NotSetUp) << "the delivered book";
    setUpBook();
    EXPECT_EQ(ReadBookSetupStatus().state, BookSetupState::SetUp);

    {
        SCOPED_TRACE("no SoftID: confirming gives the book one");
        // The marker is still there, so a missing SoftID alone is enough to turn SetUp into
        // SetUpElsewhere.
        ASSERT_TRUE(db().ExeSQL("DELETE FROM t01a11 WHERE a2 = 'SoftID'"));
        EXPECT_EQ(ReadBookSetupStatus().state, BookSetupState::SetUpElsewhere);
        ASSERT_TRUE(KeepBookSetUp(kAdminPassword).ok());
        EXPECT_TRUE(std::regex_match(db().GetConfigValue("SoftID"), std::regex("[0-9A-F-]{36}")));
        EXPECT_EQ(ReadBookSetupStatus().state, BookSetupState::SetUp);
    }
    {
        SCOPED_TRACE("a factory initialisation removed the period with the marker: the wizard runs");
        ASSERT_TRUE(db().InitDB({TInitMode::imFactory}));
        EXPECT_FALSE(fs::exists(marker()));
        EXPECT_EQ(ReadBookSetupStatus().state, BookSetupState::NotSetUp);
        // Without a period there is no set-up to keep, so the right password is refused and no
        // marker appears.
        EXPECT_EQ(KeepBookSetUp(kAdminPassword).outcome, SetupOutcome::Failed);
        EXPECT_FALSE(fs::exists(marker()));
    }
    {
        SCOPED_TRACE("an administrator without the book's key");
        // Putting back just the period brings SetUpElsewhere again, which shows that the
        // administrator and the wrapped key outlived the initialisation.
        ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a30 (a1, a2) VALUES ('2024-01-01', '2025-01-01')"));
        EXPECT_EQ(ReadBookSetupStatus().state, BookSetupState::SetUpElsewhere);
        // The period stays, yet without a wrapped key the state falls to NotSetUp: SetUpElsewhere
        // needs both.
        ASSERT_TRUE(db().ExeSQL("UPDATE t01a12 SET a11 = '' WHERE a6 = 0"));
        EXPECT_EQ(ReadBookSetupStatus().state, BookSetupState::NotSetUp);
    }
}

TEST_F(SetupTest, InvalidInputWritesNothing) {
    struct Case {
        BookSetup setup;
        const char* message;
    };
    // Each case spoils one field and keeps the others valid, so the message must name that field.
    // The date must have the exact form and exist: 2024-02-30 is well formed but no such day, and
    // 2024-1-1 lacks the leading zeros.
    const std::vector<Case> cases = {
        {{"a", "", "pw", "2024-01-01", ""}, kSetupNoUserName},
        {{"a", "  ", "pw", "2024-01-01", ""}, kSetupNoUserName},
        {{"a", "admin", "", "2024-01-01", ""}, kSetupNoPassword},
        {{"a", "admin", "   ", "2024-01-01", ""}, kSetupNoPassword},
        {{"a", "admin", "pw", "", ""}, kSetupBadStartDate},
        {{"a", "admin", "pw", "2024-02-30", ""}, kSetupBadStartDate},
        {{"a", "admin", "pw", "2024/01/01", ""}, kSetupBadStartDate},
        {{"a", "admin", "pw", "2024-1-1", ""}, kSetupBadStartDate},
        {{"a", "admin", "pw", "abcd-ef-gh", ""}, kSetupBadStartDate},
    };
    for (const auto& c : cases) {
        const auto result = SetUpBook(c.setup);
        EXPECT_EQ(result.outcome, SetupOutcome::InvalidInput) << c.setup.loginName << " " << c.setup.startDate;
        EXPECT_EQ(result.message, c.message);
    }
    // The loop never resets the book, so this look at the end covers the cases together: no
    // password hash, no period, no SoftID and no marker.
    EXPECT_EQ(adminColumn("a4"), "");
    EXPECT_EQ(count("t01a30"), 0);
    EXPECT_EQ(db().GetConfigValue("SoftID"), "");
    EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(SetupTest, NamesAreStoredAsTypedNeverAsSql) {
    // Pasted into a statement, this text would close the quote and the bracket and start an UPDATE
    // of every password hash.
    const std::string name = "x'); UPDATE t01a12 SET a4 = 'X' WHERE ('1'='1";
    ASSERT_TRUE(SetUpBook({name, name, "pw'--", "2024-01-01", ""}).ok());
    EXPECT_EQ(count("t01a12"), 1);
    EXPECT_EQ(adminColumn("a3"), name);
    EXPECT_EQ(adminColumn("a4"), TORVO_Encoder::MD5("pw'--"));
    // The login has to find the row by the same raw text, quotes included.
    const auto result = Login({name, "pw'--", "", ""});
    EXPECT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(USERINFO.Name, name);
}

TEST_F(SetupTest, SetUpNeedsEveryPart) {
    setUpBook();
    ASSERT_TRUE(IsBookSetUp());
    const std::string softId = db().GetConfigValue("SoftID");
    // A blank SoftID counts as none.
    ASSERT_TRUE(db().SetConfigValue("SoftID", " "));
    EXPECT_FALSE(IsBookSetUp());
    // Restored first, so that the next failure is due to the emptied a11 alone.
    ASSERT_TRUE(db().SetConfigValue("SoftID", softId));
    ASSERT_TRUE(db().ExeSQL("UPDATE t01a12 SET a11 = '' WHERE a6 = 0"));
    EXPECT_FALSE(IsBookSetUp()) << "an administrator without a wrapped key";
    EXPECT_FALSE(AdministratorIsSetUp());
}

TEST_F(SetupTest, WizardFieldChecks) {
    struct Case {
        const char* user;
        const char* password;
        const char* retyped;
        std::string message;
    };
    // An empty message means the fields are accepted. The two passwords are compared exactly, so a
    // different case or a trailing space makes them differ, and two equal blank ones are still
    // refused.
    for (const auto& c : std::vector<Case>{{"admin", "pw", "pw", ""},
                                           {" ", "pw", "pw", kSetupNoUserName},
                                           {"admin", "pw", "pW", kSetupPasswordsDiffer},
                                           {"admin", "pw", "pw ", kSetupPasswordsDiffer},
                                           {"admin", "", "", kSetupNoPassword},
                                           {"admin", "  ", "  ", kSetupNoPassword}})
        EXPECT_EQ(CheckSetupPasswords(c.user, c.password, c.retyped), c.message) << c.user << "/" << c.password;
}

TEST_F(SetupTest, PasswordStrength) {
    struct Case {
        const char* password;
        PasswordStrength strength;
    };
    // The cases fit a minimum of six characters, then a count of the kinds used: one is Low, two
    // Medium, three or more High. "Ab1#x" has four kinds but five characters, so it is Low. Length
    // is counted in characters, not bytes: "密码ab" takes eight bytes in UTF-8 but has four
    // characters, so it is Low too, while "密码密码a1" has six characters of three kinds and is High.
    for (const auto& c : std::vector<Case>{{"abcdef", PasswordStrength::Low},
                                           {"abc123", PasswordStrength::Medium},
                                           {"Abc123", PasswordStrength::High},
                                           {"Ab1#xy", PasswordStrength::High},
                                           {"Ab1#x", PasswordStrength::Low},
                                           {"A1#", PasswordStrength::Low},
                                           {"", PasswordStrength::Low},
                                           {"######", PasswordStrength::Low},
                                           {"密码密码密码", PasswordStrength::Low},
                                           {"密码密码a1", PasswordStrength::High},
                                           {"密码ab", PasswordStrength::Low},
                                           {"ABCDEF", PasswordStrength::Low}})
        EXPECT_EQ(RatePassword(c.password), c.strength) << c.password;
}

TEST_F(SetupTest, DateTexts) {
    // 29 February is accepted for 2024, a leap year, and refused for 2023 below.
    for (const char* good : {"2024-02-29", "1999-12-31", "2024-01-01"}) EXPECT_TRUE(IsDateText(good)) << good;
    // A time after the date is refused, and so are full-width digits, which look like digits but
    // are other characters.
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-01-32", "24-01-01", "2024-01-01 00:00:00",
                            "２０２４-01-01", ""})
        EXPECT_FALSE(IsDateText(bad)) << bad;
    EXPECT_TRUE(IsDateText(TodayText()));
}

}  // namespace
