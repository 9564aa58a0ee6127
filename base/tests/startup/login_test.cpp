// The login check: finding the operator, the password, the failed-login
// count and the captcha, machine bindings, the initialisation password and
// the globals a login fills.
#include <gtest/gtest.h>

#include "base/book/baseinfo.h"
#include "base/module/sysconfig.h"
#include "book_support.h"
#include "common/encoder.h"
#include "common/environment.h"
#include "data/tests/testsupport/testdb.h"

using namespace orvo;
using namespace orvo::startup_test;

namespace {

// Runs Login, MachineAllowed and the captcha helpers against a fresh book that setUpBook gives one
// administrator. Each test drives them through the login helper and reads the outcome from three
// places: the returned LoginResult, the globals USERINFO and MasterKey, and the failed-login count
// kept behind db(). That count carries over from one attempt to the next within a test, so the
// order of attempts matters: a success resets it, and once it reaches four an attempt without a
// captcha stops before the password check. Operators and machine bindings are written straight
// into their tables, so they must match what the login reads there.
class LoginTest : public BookTest {
protected:
    // A failed assertion inside setUpBook returns from that helper only, but googletest then skips
    // the test body, so no test runs on a half-made book.
    void SetUp() override { setUpBook(); }

    // Leaving out the last two arguments stands for an attempt with no captcha shown, which is
    // enough until the fourth failure.
    LoginResult login(const std::string& name, const std::string& password, const std::string& captcha = "",
                      const std::string& answer = "") {
        return Login({name, password, captcha, answer});
    }
    // Relies on a6 = 0 marking the administrator's row; addOperator writes 1 there, so added
    // operators don't change the answer.
    std::string adminCode() { return value("SELECT czydm FROM t01a12 WHERE a6 = 0"); }
    // Another operator holding the book's key, wrapped with its own password.
    void addOperator(const std::string& code, const std::string& loginName, const std::string& password,
                     bool active) {
        // MasterKey is filled by a login, so the administrator has to be in before the key can be
        // wrapped for somebody else. This also resets the failed-login count, so call the helper
        // before a test starts counting failures.
        ASSERT_TRUE(login(kAdminLogin, kAdminPassword).ok());
        const std::string key = MasterKey;
        // The new row must fit what Login reads: a3 is the plain login name, a4 the MD5 of the
        // password, and a11 the book's key encrypted with that same password. With another
        // password in a11 the check against a4 could pass and still not yield the key.
        ASSERT_TRUE(db().ExeSQL(
            "INSERT INTO t01a12 (czydm, a2, a3, a4, a6, a11, zt) VALUES (?, ?, ?, ?, 1, ?, ?)",
            SqlParams{code, TORVO_Encoder::AesEncrypt("操作员" + code), loginName, TORVO_Encoder::MD5(password),
                      TORVO_Encoder::AesEncryptEX(password, key), std::int64_t{active ? 1 : 0}}));
        Logout();
    }
    // The row id joins address and code, so one operator can have several addresses and one
    // address several operators. An empty address for OP-6 gives the id "M-OP-6".
    void bind(const std::string& code, const std::string& mac) {
        ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a35 (mxguid, czydm, a1, a2) VALUES (?, ?, 'PC', ?)",
                                SqlParams{"M-" + mac + code, code, mac}));
    }
};

TEST_F(LoginTest, CorrectLoginFillsTheGlobals) {
    ASSERT_EQ(db().InvalidCount(), 0);
    // Starts from one, so that the zero expected after the login shows a reset and not just the
    // initial value.
    db().SetInvalidCount(1);
    const auto result = login(kAdminLogin, kAdminPassword);
    ASSERT_EQ(result.outcome, LoginOutcome::LoggedIn) << result.message;
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(db().InvalidCount(), 0) << "a success resets the count";

    EXPECT_EQ(USERINFO.Code, adminCode());
    EXPECT_EQ(std::to_string(USERINFO.Id), value("SELECT id FROM t01a12 WHERE a6 = 0"));
    EXPECT_EQ(USERINFO.Name, kAdminName) << "the display name decrypts with the unwrapped key";
    EXPECT_EQ(USERINFO.LogInName, kAdminLogin);
    EXPECT_EQ(USERINFO.Password, TORVO_Encoder::MD5(kAdminPassword));
    EXPECT_EQ(USERINFO.NoEncPassword, kAdminPassword);
    const std::string key = MasterKey;
    EXPECT_EQ(key, TORVO_Encoder::AesDecryptEX(kAdminPassword, value("SELECT a11 FROM t01a12 WHERE a6 = 0")));
    EXPECT_EQ(key.size(), 64u);
    // Asserted, not expected, because the next check dereferences the pointer.
    ASSERT_NE(SysConfig, nullptr);
    EXPECT_EQ(SysConfig->PageCount(), "20") << "the settings were read";
    EXPECT_NE(BaseInfoGet, nullptr);
}

TEST_F(LoginTest, NameIsTrimmedAndComparedWithoutCasePasswordIsNot) {
    EXPECT_TRUE(login("  ADMIN \t", kAdminPassword).ok());
    Logout();
    // The success before reset the count, so these two failures bring it to two and the password
    // is still checked without a captcha.
    EXPECT_EQ(login(kAdminLogin, std::string(kAdminPassword) + " ").outcome, LoginOutcome::Refused);
    EXPECT_EQ(login(kAdminLogin, "secret#1").outcome, LoginOutcome::Refused);
}

TEST_F(LoginTest, RefusedAttemptsAreCountedAndLogNobodyIn) {
    // Taken before the attempts, so that the final comparison shows the name carrying a DELETE
    // statement removed no row.
    const int operators = count("t01a12");
    // Every one of these finds nobody, or the wrong password: the name
    // reaches SQL as a value and cannot widen the search.
    const std::vector<std::pair<std::string, std::string>> attempts = {
        {kAdminLogin, "wrong"},
        {"nobody", kAdminPassword},
        {"admin' OR '1'='1", kAdminPassword},
        {"' OR 1=1 --", "x"},
        {"admin'--", kAdminPassword},
        {"x'; DELETE FROM t01a12; --", kAdminPassword},
        {"admin\" OR \"\"=\"", kAdminPassword},
    };
    // Follows the stored count through the seven attempts: 1, 2, 3, 4, then back to zero, then 1,
    // 2, 3. Without the restart the fifth attempt would end in CaptchaRequired instead of Refused.
    int expected = 0;
    for (const auto& [name, password] : attempts) {
        SCOPED_TRACE(name);
        const auto result = login(name, password);
        EXPECT_EQ(result.outcome, LoginOutcome::Refused);
        EXPECT_EQ(result.message, kLoginWrongPassword);
        EXPECT_EQ(result.invalidCount, ++expected);
        EXPECT_EQ(USERINFO.Code, "");
        EXPECT_EQ(MasterKey.get(), "");
        // From the fourth failure on a captcha would be needed: start over.
        if (result.captchaRequired) {
            db().SetInvalidCount(0);
            expected = 0;
        }
    }
    EXPECT_EQ(count("t01a12"), operators);
}

TEST_F(LoginTest, EmptyFieldsAreRefusedBeforeAnythingIsChecked) {
    struct Case {
        std::string name, password;
        LoginOutcome outcome;
        const char* message;
    };
    // The name of two spaces counts as missing because it is trimmed before the test for
    // emptiness.
    for (const auto& c : std::vector<Case>{{"", kAdminPassword, LoginOutcome::MissingName, kLoginNoName},
                                           {"  ", kAdminPassword, LoginOutcome::MissingName, kLoginNoName},
                                           {kAdminLogin, "", LoginOutcome::MissingPassword, kLoginNoPassword}}) {
        const auto result = login(c.name, c.password);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.message, c.message);
    }
    // An attempt with a missing field is not a failed login and leaves the count alone.
    EXPECT_EQ(db().InvalidCount(), 0);
}

TEST_F(LoginTest, CaptchaFromTheFourthFailureOn) {
    for (int failure = 1; failure <= 4; ++failure) {
        const auto result = login(kAdminLogin, "wrong");
        EXPECT_EQ(result.invalidCount, failure);
        // The fourth wrong password is still checked without a captcha; its result announces that
        // the next attempt needs one.
        EXPECT_EQ(result.captchaRequired, failure > 3) << "after failure " << failure;
    }
    EXPECT_TRUE(LoginCaptchaRequired());

    // Without the captcha even the right password is not checked.
    auto result = login(kAdminLogin, kAdminPassword);
    EXPECT_EQ(result.outcome, LoginOutcome::CaptchaRequired);
    EXPECT_EQ(result.message, kLoginNoCaptcha);
    // An attempt stopped for want of a captcha is not counted, so the count stays at the four real
    // failures.
    EXPECT_EQ(db().InvalidCount(), 4);

    // A blank answer is reported as missing, not wrong. Neither this attempt nor the next one
    // counts, which is why the wrong password further down brings the count to exactly five.
    result = login(kAdminLogin, kAdminPassword, "AbCd", " ");
    EXPECT_EQ(result.outcome, LoginOutcome::MissingCaptcha);
    result = login(kAdminLogin, kAdminPassword, "AbCd", "abce");
    EXPECT_EQ(result.outcome, LoginOutcome::WrongCaptcha);
    EXPECT_EQ(result.message, kLoginWrongCaptcha);
    EXPECT_EQ(USERINFO.Code, "");

    // A right captcha with a wrong password still counts.
    result = login(kAdminLogin, "wrong", "AbCd", "aBcD");
    EXPECT_EQ(result.outcome, LoginOutcome::Refused);
    EXPECT_EQ(result.invalidCount, 5);

    result = login(kAdminLogin, kAdminPassword, "AbCd", " abcd ");
    EXPECT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(db().InvalidCount(), 0);
    EXPECT_FALSE(LoginCaptchaRequired());
}

TEST_F(LoginTest, CaptchaTextAndComparison) {
    // Zero is a valid length and gives an empty text.
    for (int n : {0, 1, 4, 10}) {
        const auto text = MakeCaptchaText(n);
        ASSERT_EQ(text.size(), static_cast<std::size_t>(n));
        for (char c : text) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << text;
    }
    struct Case {
        const char* shown;
        const char* typed;
        bool match;
    };
    // Case and surrounding spaces are ignored, but the length must agree. An empty shown text
    // matches nothing, not even an empty answer, so a captcha that was not made cannot be answered
    // by leaving the field blank.
    for (const auto& c : std::vector<Case>{{"AbCd", "abcd", true}, {"AbCd", " ABCD ", true}, {"AbCd", "abc", false},
                                           {"AbCd", "abcde", false}, {"AbCd", "", false}, {"", "", false}})
        EXPECT_EQ(CaptchaMatches(c.shown, c.typed), c.match) << c.shown << " / " << c.typed;
}

TEST_F(LoginTest, OtherOperatorsUnwrapTheSameKeyAndInactiveOnesAreRefused) {
    addOperator("OP-A", "clerk", "clerk pw", true);
    addOperator("OP-B", "sleeper", "sleeper pw", false);
    ASSERT_TRUE(login(kAdminLogin, kAdminPassword).ok());
    // Copied out of the global, because the logout and the clerk's login below change what
    // MasterKey holds.
    const std::string adminKey = MasterKey;
    Logout();

    ASSERT_TRUE(login("clerk", "clerk pw").ok());
    EXPECT_EQ(USERINFO.Code, "OP-A");
    EXPECT_EQ(USERINFO.Name, "操作员OP-A");
    EXPECT_EQ(MasterKey.get(), adminKey);
    Logout();

    // The password is the right one, so the refusal comes from the zt of 0 alone.
    EXPECT_EQ(login("sleeper", "sleeper pw").outcome, LoginOutcome::Refused);
}

TEST_F(LoginTest, BoundOperatorOnlyOnABoundMachine) {
    const std::string code = adminCode();
    // Expects the machine running the test not to have this address; otherwise the login below
    // would be let in.
    bind(code, "00-00-5E-00-53-01");
    db().SetInvalidCount(1);
    const auto result = login(kAdminLogin, kAdminPassword);
    EXPECT_EQ(result.outcome, LoginOutcome::MachineRefused);
    EXPECT_EQ(result.message, kLoginMachineRefused);
    EXPECT_EQ(db().InvalidCount(), 0) << "the password was right: the count is reset";
    EXPECT_EQ(USERINFO.Code, "") << "a refused operator is not logged in";
    EXPECT_EQ(MasterKey.get(), "");

    const auto here = TEnvironment::GetMacAddress();
    // The refusal above has been checked by now; only the half that needs a real adapter address
    // is skipped.
    if (here.empty()) GTEST_SKIP() << "this machine reports no network adapter";
    // Adds to the first binding and does not replace it: one matching address among several is
    // enough.
    bind(code, here);
    EXPECT_TRUE(login(kAdminLogin, kAdminPassword).ok());
}

TEST_F(LoginTest, MachineBindingRules) {
    const std::vector<NetworkAdapter> adapters = {{"eth0", "52-54-00-12-34-56"}, {"wlan0", "AA-BB-CC-00-11-22"}};
    struct Case {
        std::vector<std::string> bound;
        std::vector<NetworkAdapter> adapters;
        bool allowed;
    };
    // The adapters are passed in, so no case depends on the hardware of the test machine. An
    // operator without bindings is allowed even with no adapter, while a bound one is then
    // refused. Letter case is ignored but separators are not: the colon form of a present address
    // does not match.
    const std::vector<Case> cases = {
        {{}, adapters, true},                                  // not bound
        {{}, {}, true},
        {{"52-54-00-12-34-56"}, adapters, true},
        {{"aa-bb-cc-00-11-22"}, adapters, true},               // any adapter, any case
        {{"11-11-11-11-11-11", "AA-BB-CC-00-11-22"}, adapters, true},
        {{"11-11-11-11-11-11"}, adapters, false},
        {{""}, adapters, false},                               // an empty binding matches nothing
        {{"52-54-00-12-34-56"}, {}, false},
        {{"52:54:00:12:34:56"}, adapters, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case gets its own operator code, so bindings left by earlier cases cannot affect
        // it.
        const std::string code = "OP-" + std::to_string(i);
        for (const auto& mac : cases[i].bound) bind(code, mac);
        EXPECT_EQ(MachineAllowed(code, cases[i].adapters, db()), cases[i].allowed) << "case " << i;
    }
}

TEST_F(LoginTest, InitialisationPasswordEmptiesTheBookAndFailsTheLogin) {
    // The business tables the later areas add; until then the book lacks
    // them and the initialisation could not commit.
    for (const auto& table : orvo::testing::ProfTables())
        ASSERT_TRUE(db().ExeSQL("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, a1 TEXT)"));
    for (const auto& table : orvo::testing::PlainBasicTables())
        ASSERT_TRUE(db().ExeSQL("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, a1 TEXT)"));
    const std::string wipe = "wipe it all";
    ASSERT_TRUE(db().SetConfigValue("InitDBPassWord", TORVO_Encoder::MD5(wipe)));
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a02 (khdm, bh, parent, zt) VALUES ('K1', '001', '0', 1)"));
    // Has to come before the attempts below, since it logs the administrator in. The added
    // operator also serves to show that the initialisation removes other operators.
    addOperator("OP-A", "clerk", "clerk pw", true);

    // Switched off, or typed by another operator: an ordinary wrong password.
    EXPECT_EQ(login(kAdminLogin, wipe).outcome, LoginOutcome::Refused);
    ASSERT_TRUE(db().SetConfigValue("IsUsedInitDBPassWord", "TRUE"));
    // The same password typed by the clerk must leave the sample row in t01a02, which the next
    // check counts.
    EXPECT_FALSE(login("clerk", wipe).databaseInitialised);
    EXPECT_EQ(count("t01a02"), 1);

    // The third failure since the last success, so still below the captcha limit. The caller sees
    // the ordinary wrong-password outcome and message; databaseInitialised alone tells that the
    // book was emptied.
    const auto result = login(kAdminLogin, wipe);
    EXPECT_EQ(result.outcome, LoginOutcome::Refused);
    EXPECT_EQ(result.message, kLoginWrongPassword);
    EXPECT_TRUE(result.databaseInitialised);
    EXPECT_EQ(count("t01a02"), 0);
    EXPECT_EQ(value("SELECT count(*) FROM t01a12 WHERE czydm = 'OP-A'"), "0");
    EXPECT_EQ(USERINFO.Code, "");

    // The administrator stays and logs in as before.
    db().SetInvalidCount(0);
    EXPECT_TRUE(login(kAdminLogin, kAdminPassword).ok());
}

TEST_F(LoginTest, UnsetBookHasNoOperatorToLogIn) {
    // The delivered administrator row has no password hash yet.
    ASSERT_TRUE(db().ExeSQL("UPDATE t01a12 SET a4 = NULL, a11 = NULL"));
    EXPECT_EQ(login(kAdminLogin, kAdminPassword).outcome, LoginOutcome::Refused);
    // An empty password is turned away as missing before it could be compared with the absent
    // hash.
    EXPECT_EQ(login(kAdminLogin, "").outcome, LoginOutcome::MissingPassword);
}

}  // namespace
