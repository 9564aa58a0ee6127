// The login form driven as an operator uses it: typing, clicking and Enter.
#include "form_support.h"

#include "common/encoder.h"
#include "common/environment.h"
#include "shell/forms/loginform.h"

using namespace orvo;
using namespace orvo::forms;
using namespace orvo::forms_test;

namespace {

// Both the set-up in SetUp and the logins meant to succeed use this one value, so the two cannot
// drift apart.
constexpr const char* kPassword = "Secret#1";

class LoginFormTest : public FormTest {
protected:
    // Every test begins with a book that already has the administrator admin. The check is fatal
    // on purpose: when set-up fails, gtest skips the test body instead of reporting misleading
    // login errors.
    void SetUp() override {
        const auto result = SetUpBook({"张管理", "admin", kPassword, "2024-01-01", ""});
        ASSERT_TRUE(result.ok()) << result.message;
    }

    // Borrowed pointers into one LoginForm, which owns the widgets; they must not be used after
    // that form is destroyed.
    struct Widgets {
        QLineEdit *user, *password, *captcha;
        QLabel *info, *captchaLabel, *captchaImage, *refresh;
        ui::ImageButton* loginButton;
    };
    // The initializers follow the member order of Widgets. Several neighbours share a type, so
    // swapping two of them still compiles and makes a test drive the wrong field.
    Widgets widgets(LoginForm& form) {
        return {child<QLineEdit>(&form, "edtUser"),        child<QLineEdit>(&form, "edtPwd"),
                child<QLineEdit>(&form, "edt_VerifyText"), child<QLabel>(&form, "lblinfo"),
                child<QLabel>(&form, "lbl_veryfy"),        child<QLabel>(&form, "img_Verify"),
                child<QLabel>(&form, "lbl_freshverify"),   child<ui::ImageButton>(&form, "img_LoginBtn")};
    }
    // Answers for the captcha edit and checks that the other three captcha widgets agree with it.
    // isVisible() also depends on the form being shown, so ask while the form is open.
    bool captchaVisible(const Widgets& w) {
        const bool visible = w.captcha->isVisible();
        EXPECT_EQ(w.captchaLabel->isVisible(), visible);
        EXPECT_EQ(w.captchaImage->isVisible(), visible);
        EXPECT_EQ(w.refresh->isVisible(), visible);
        return visible;
    }
    // Types name and password and presses the login button.
    void attempt(const Widgets& w, const QString& name, const QString& password) {
        // type() selects the old text first, so attempt() can be repeated on one form without
        // clearing the fields.
        type(w.user, name);
        type(w.password, password);
        click(w.loginButton);
    }
};

TEST_F(LoginFormTest, WrongPasswordKeepsTheFormOpen) {
    LoginForm form;
    open(form);
    auto w = widgets(form);
    attempt(w, "admin", "wrong");
    EXPECT_EQ(w.info->text(), kLoginWrongPassword);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.loggedIn());
    EXPECT_TRUE(w.password->hasFocus());
    // The rejected password stays selected, so the next key pressed replaces it; the single A
    // typed below relies on that.
    EXPECT_EQ(w.password->selectedText(), "wrong");
    EXPECT_FALSE(captchaVisible(w));
    EXPECT_EQ(USERINFO.Code, "");
    // One failure is counted in the data module, not merely in the form.
    EXPECT_EQ(db().InvalidCount(), 1);

    // Typing clears the message line.
    QTest::keyClick(w.password, Qt::Key_A);
    EXPECT_EQ(w.info->text(), "");
}

TEST_F(LoginFormTest, EmptyFieldsAreAskedFor) {
    LoginForm form;
    open(form);
    auto w = widgets(form);
    // Two spaces count as no name at all.
    attempt(w, "  ", kPassword);
    EXPECT_EQ(w.info->text(), kLoginNoName);
    EXPECT_TRUE(w.user->hasFocus());
    attempt(w, "admin", "");
    EXPECT_EQ(w.info->text(), kLoginNoPassword);
    EXPECT_TRUE(w.password->hasFocus());
    // Neither attempt reached a password check, so incomplete input must not bring the captcha
    // closer.
    EXPECT_EQ(db().InvalidCount(), 0);
}

TEST_F(LoginFormTest, CaptchaAppearsAfterTheFourthFailure) {
    LoginForm form;
    open(form);
    auto w = widgets(form);
    EXPECT_FALSE(form.captchaShown());
    // Failures 1 to 3 leave the captcha hidden; with failure 4 the condition failure > 3 becomes
    // true and it must appear.
    for (int failure = 1; failure <= 4; ++failure) {
        type(w.user, "admin");
        type(w.password, "wrong");
        QTest::keyClick(w.password, Qt::Key_Return);  // Enter logs in as the button does
        EXPECT_EQ(captchaVisible(w), failure > 3) << "after failure " << failure;
    }
    const QString first = form.captchaText();
    ASSERT_EQ(first.size(), 4);
    // isLetter() alone would accept letters of other scripts; the bound of 128 limits the captcha
    // to ASCII, which a user can type on a plain keyboard.
    for (QChar c : first) EXPECT_TRUE(c.isLetter() && c.unicode() < 128) << first.toStdString();
    ASSERT_FALSE(w.captchaImage->pixmap().isNull());
    EXPECT_EQ(w.captchaImage->pixmap().size(), QSize(120, 50));

    // The right password alone no longer does.
    type(w.password, kPassword);
    QTest::keyClick(w.password, Qt::Key_Return);
    EXPECT_EQ(w.info->text(), kLoginNoCaptcha);
    EXPECT_TRUE(w.captcha->hasFocus());

    type(w.captcha, first == "abcd" ? "abce" : "abcd");
    QTest::keyClick(w.captcha, Qt::Key_Return);
    EXPECT_EQ(w.info->text(), kLoginWrongCaptcha);
    EXPECT_FALSE(form.loggedIn());

    // Clicking the image or the line beside it draws another captcha.
    QString before = form.captchaText();
    // A new random text may happen to equal the old one, so up to three clicks are allowed before
    // the test calls it unchanged.
    for (int i = 0; i < 3 && form.captchaText() == before; ++i) click(w.captchaImage);
    EXPECT_NE(form.captchaText(), before);
    before = form.captchaText();
    for (int i = 0; i < 3 && form.captchaText() == before; ++i) click(w.refresh);
    EXPECT_NE(form.captchaText(), before);

    // Letter case does not matter.
    type(w.captcha, form.captchaText().toLower());
    // Name and password are still in their fields from the steps above, so the captcha was the
    // last thing missing.
    QTest::keyClick(w.captcha, Qt::Key_Return);
    EXPECT_TRUE(form.loggedIn()) << w.info->text().toStdString();
    EXPECT_FALSE(form.isVisible());
    // A successful login sets the failure count back to zero.
    EXPECT_EQ(db().InvalidCount(), 0);
}

TEST_F(LoginFormTest, CountAboveThreeAsksForTheCaptchaFromTheStart) {
    // Each call with 1 adds one failure, giving a count of 4 before the form exists; a call with 0
    // clears the count.
    for (int i = 0; i < 4; ++i) db().SetInvalidCount(1);
    LoginForm form;
    open(form);
    auto w = widgets(form);
    EXPECT_TRUE(captchaVisible(w));
    // The captcha goes in first because attempt() ends by pressing the login button.
    type(w.captcha, form.captchaText());
    attempt(w, "admin", kPassword);
    EXPECT_TRUE(form.loggedIn());
}

TEST_F(LoginFormTest, BoundMachineIsRefused) {
    const std::string code = value("SELECT czydm FROM t01a12 WHERE a6 = 0");
    // Ties the administrator to an adapter address other than this machine's. From then on the
    // right password is not enough.
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a35 (mxguid, czydm, a1, a2) VALUES ('M1', ?, 'ELSEWHERE', ?)",
                            SqlParams{code, std::string("00-00-5E-00-53-FF")}));
    LoginForm form;
    open(form);
    auto w = widgets(form);
    attempt(w, "admin", kPassword);
    EXPECT_EQ(w.info->text(), kLoginMachineRefused);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.loggedIn());
    EXPECT_EQ(USERINFO.Code, "");

    // The refusal is already verified at this point; only the second half needs a real address, so
    // the test is skipped from here without one.
    const auto here = TEnvironment::GetMacAddress();
    if (here.empty()) GTEST_SKIP() << "this machine reports no network adapter";
    // The first row stays in place: one matching row among several is enough to be let in.
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a35 (mxguid, czydm, a1, a2) VALUES ('M2', ?, 'HERE', ?)",
                            SqlParams{code, here}));
    // The refused form kept name and password, so pressing the button repeats the same attempt.
    click(w.loginButton);
    EXPECT_TRUE(form.loggedIn());
}

TEST_F(LoginFormTest, CorrectLoginFillsTheGlobalsAndCloses) {
    LoginForm form;
    open(form);
    auto w = widgets(form);
    // Surrounding spaces and letter case of the name are ignored; the globals below must hold the
    // stored admin, not what was typed.
    attempt(w, " Admin ", kPassword);
    ASSERT_TRUE(form.loggedIn()) << w.info->text().toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(USERINFO.Name, "张管理");
    EXPECT_EQ(USERINFO.LogInName, "admin");
    EXPECT_EQ(USERINFO.Code, value("SELECT czydm FROM t01a12 WHERE a6 = 0"));
    // Column a11 holds the book key encrypted under the administrator's password, so decrypting it
    // here gives the value that login must have put in MasterKey.
    EXPECT_EQ(MasterKey.get(), TORVO_Encoder::AesDecryptEX(kPassword, value("SELECT a11 FROM t01a12 WHERE a6 = 0")));
    EXPECT_NE(SysConfig, nullptr);
    EXPECT_NE(BaseInfoGet, nullptr);
}

TEST_F(LoginFormTest, LoginNameCarryingSqlFindsNobody) {
    LoginForm form;
    open(form);
    auto w = widgets(form);
    // Quotes and comment marks must be treated as part of the name, giving the same answer as a
    // wrong password.
    for (const char* name : {"admin' OR '1'='1", "' OR 1=1 --", "admin'--", "x' UNION SELECT * FROM t01a12 --"}) {
        attempt(w, name, kPassword);
        EXPECT_EQ(w.info->text(), kLoginWrongPassword) << name;
        EXPECT_FALSE(form.loggedIn());
        // Clearing the count keeps the captcha out of the loop; after four counted failures a
        // further name would be answered with the captcha message instead.
        db().SetInvalidCount(0);
    }
    EXPECT_EQ(USERINFO.Code, "");
}

TEST_F(LoginFormTest, CancelAndCloseLeaveWithoutLogin) {
    for (const char* button : {"img_CancelBtn", "img_Close"}) {
        // Each button closes its form, so each gets a new one.
        LoginForm form;
        open(form);
        click(child<QWidget>(&form, button));
        EXPECT_FALSE(form.isVisible()) << button;
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_FALSE(form.loggedIn());
    }
}

}  // namespace
