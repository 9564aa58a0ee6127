// The set-up wizard driven page by page, the confirmation of a book set up
// elsewhere, and the login they lead to.
#include "form_support.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include <filesystem>

#include "common/appdir.h"
#include "common/encoder.h"
#include "shell/forms/loginform.h"
#include "shell/forms/wizardform.h"

using namespace orvo;
using namespace orvo::forms;
using namespace orvo::forms_test;

namespace {

// There is no common SetUp here: a test decides for itself whether the book is set up before it
// constructs a form, because the forms read that state in their constructors.
class WizardFormTest : public FormTest {
protected:
    QLabel* title(WizardForm& form) { return child<QLabel>(&form, "lbl_Title"); }
    // Accepts the agreement, picks the date and fills the administrator page.
    void fill(WizardForm& form, const QString& user, const QString& password, const QString& retyped,
              QDate start = QDate(2024, 3, 1)) {
        // Expects a form still on page 0. Accept leads to page 1 and img_next to page 2, where the
        // three fields can take focus and keystrokes.
        click(child<QWidget>(&form, "img_Accept"));
        child<QDateEdit>(&form, "dtp_qysj")->setDate(start);
        click(child<QWidget>(&form, "img_next"));
        type(child<QLineEdit>(&form, "edt_username"), user);
        type(child<QLineEdit>(&form, "edt_password"), password);
        type(child<QLineEdit>(&form, "edt_retypepassword"), retyped);
    }
    // Logs in through the login form; "" when logged in, else its message.
    std::string logIn(const QString& user, const QString& password) {
        // The login form lives only for this call, so its message is copied into a std::string
        // before the form goes away.
        LoginForm login;
        open(login);
        type(child<QLineEdit>(&login, "edtUser"), user);
        type(child<QLineEdit>(&login, "edtPwd"), password);
        click(child<QWidget>(&login, "img_LoginBtn"));
        return login.loggedIn() ? std::string() : child<QLabel>(&login, "lblinfo")->text().toStdString();
    }
};

TEST_F(WizardFormTest, PagesMoveForwardAndBack) {
    WizardForm form;
    open(form);
    EXPECT_EQ(form.windowTitle(), "账簿导航");
    EXPECT_EQ(form.currentPage(), 0);
    EXPECT_EQ(title(form)->text(), "许可协议");
    EXPECT_TRUE(child<QPlainTextEdit>(&form, "mmo_License")->isReadOnly());
    click(child<QWidget>(&form, "img_Accept"));
    EXPECT_EQ(form.currentPage(), 1);
    EXPECT_EQ(title(form)->text(), "启用时间");
    EXPECT_EQ(child<QDateEdit>(&form, "dtp_qysj")->date(), QDate::currentDate());
    click(child<QWidget>(&form, "img_next"));
    EXPECT_EQ(form.currentPage(), 2);
    EXPECT_EQ(title(form)->text(), "创建管理员");
    EXPECT_EQ(child<QLineEdit>(&form, "edt_username")->text(), "admin");
    // Plain findChild is used because child() reports a missing widget as a failure, and here the
    // widget has to be missing.
    EXPECT_EQ(form.findChild<QLineEdit*>("edt_currentpassword"), nullptr) << "a new book";
    // The back buttons of pages 2 and 1 need different object names, since the lookup searches the
    // whole form and not just the page in view.
    click(child<QWidget>(&form, "img_prio2"));
    EXPECT_EQ(form.currentPage(), 1);
    click(child<QWidget>(&form, "img_prio"));
    EXPECT_EQ(form.currentPage(), 0);
    EXPECT_EQ(title(form)->text(), "许可协议");

    click(form.closeButton());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.wizardComplete());
    // Table t01a30 receives the start date when set-up succeeds, so no row means that nothing was
    // stored although a date page was passed.
    EXPECT_EQ(value("SELECT count(*) FROM t01a30"), "0");
    EXPECT_EQ(db().GetConfigValue("SoftID"), "") << "an abandoned wizard writes nothing";
}

TEST_F(WizardFormTest, StrengthIsShownAsTheUserTypes) {
    WizardForm form;
    open(form);
    // The empty passwords only bring the form to the administrator page; the cases below do the
    // typing.
    fill(form, "admin", "", "");
    auto* password = child<QLineEdit>(&form, "edt_password");
    auto* word = child<QLabel>(&form, "lbl_qd");
    struct Case {
        const char* typed;
        const char* word;
        int lit;
    };
    // The pairs isolate one rule each. abcdef, abc123 and Abc123 have the same length but one, two
    // and three kinds of characters. Ab1#x has four kinds yet rates lowest with five characters,
    // while a sixth lifts it to the top.
    for (const auto& c : std::vector<Case>{{"abcdef", "低", 1},
                                           {"abc123", "中", 2},
                                           {"Abc123", "高", 3},
                                           {"Ab1#x", "低", 1},
                                           {"Ab1#xy", "高", 3}}) {
        type(password, QString::fromUtf8(c.typed));
        EXPECT_EQ(word->text().toStdString(), c.word) << c.typed;
        // Bars are named from 1 but counted from 0. With lit = 2, img1 and img2 must report true
        // and img3 false.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(child<QLabel>(&form, QStringLiteral("img%1").arg(i + 1).toUtf8().constData())
                          ->property("lit")
                          .toBool(),
                      i < c.lit)
                << c.typed << " bar " << i;
    }
}

TEST_F(WizardFormTest, WizardMakesANewBookThatTheLoginOpens) {
    WizardForm form;
    open(form);
    // The two passwords differ in the last character alone, so the refusal can only come from
    // comparing them.
    fill(form, "boss", "Abc123!x", "Abc123!y");
    click(child<QWidget>(&form, "img_Complete"));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, kSetupPasswordsDiffer);
    EXPECT_EQ(ui->messages[0].caption, "错误");
    EXPECT_EQ(ui->messages[0].icon, UiServices::Icon::Error);
    EXPECT_TRUE(form.isVisible());
    // ifnull turns a NULL column into an empty string, so an untouched administrator row compares
    // equal to "".
    EXPECT_EQ(value("SELECT ifnull(a4, '') FROM t01a12 WHERE a6 = 0"), "") << "nothing written";

    // The refused form keeps its other fields, so correcting the retyped password is all that is
    // needed.
    type(child<QLineEdit>(&form, "edt_retypepassword"), "Abc123!x");
    click(child<QWidget>(&form, "img_Complete"));
    ASSERT_TRUE(form.wizardComplete()) << (ui->messages.empty() ? "" : ui->messages.back().text);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(IsBookSetUp());
    // This is the default date of fill(), stored as year-month-day text.
    EXPECT_EQ(value("SELECT a1 FROM t01a30"), "2024-03-01");

    ASSERT_EQ(logIn("boss", "Abc123!x"), "");
    // The wizard asks for one name and uses it both as the display name and as the login name.
    EXPECT_EQ(USERINFO.Name, "boss");
    EXPECT_EQ(USERINFO.LogInName, "boss");
}

TEST_F(WizardFormTest, SetUpBookNeedsTheCurrentAdministratorPassword) {
    ASSERT_TRUE(SetUpBook({"boss", "boss", "first pw", "2024-01-01", ""}).ok());
    // The encrypted key is remembered to prove that refusals change nothing, and the decrypted key
    // to prove that a change of password keeps it.
    const std::string wrapped = value("SELECT a11 FROM t01a12 WHERE a6 = 0");
    const std::string key = TORVO_Encoder::AesDecryptEX("first pw", wrapped);

    WizardForm form;
    open(form);
    fill(form, "thief", "new pw", "new pw");
    // The field is there from the start because the book was set up before the form was
    // constructed.
    auto* current = child<QLineEdit>(&form, "edt_currentpassword");
    ASSERT_NE(current, nullptr);
    // Empty and wrong input are refused with different messages, checked after the loop in the
    // order they were raised. Both must leave the key and the login name alone.
    for (const char* typed : {"", "guess"}) {
        type(current, typed);
        click(child<QWidget>(&form, "img_Complete"));
        EXPECT_FALSE(form.wizardComplete());
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(value("SELECT a11 FROM t01a12 WHERE a6 = 0"), wrapped);
        EXPECT_EQ(value("SELECT a3 FROM t01a12 WHERE a6 = 0"), "boss");
    }
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].text, kSetupNeedAdminPassword);
    EXPECT_EQ(ui->messages[1].text, kSetupWrongAdminPassword);

    type(current, "first pw");
    click(child<QWidget>(&form, "img_Complete"));
    ASSERT_TRUE(form.wizardComplete());
    EXPECT_EQ(value("SELECT a3 FROM t01a12 WHERE a6 = 0"), "thief");
    // a11 has been encrypted again under the new password, yet it must decrypt to the same key, or
    // data encrypted with that key would be lost.
    EXPECT_EQ(TORVO_Encoder::AesDecryptEX("new pw", value("SELECT a11 FROM t01a12 WHERE a6 = 0")), key)
        << "the book keeps its key";
}

// A book copied in from another program folder: its administrator's
// password takes it in, and the login follows on the book as it was.
TEST_F(WizardFormTest, ABookSetUpElsewhereIsConfirmedWithTheAdministratorPassword) {
    ASSERT_TRUE(SetUpBook({"boss", "boss", "first pw", "2025-01-01", ""}).ok());
    // Without this file in the program folder, a book that is set up counts as coming from
    // elsewhere.
    std::filesystem::remove(ProgramDir() / "initinfo.lock");
    // Three columns joined into one string let a single comparison show that the administrator row
    // is unchanged. In SQL a NULL in any of them would make the whole string NULL.
    const std::string admin = value("SELECT a3 || a4 || a11 FROM t01a12 WHERE a6 = 0");

    KeepSetUpForm form;
    open(form);
    EXPECT_EQ(form.windowTitle(), "账簿导航");
    EXPECT_EQ(child<QLabel>(&form, "lbl_Admin")->text(), "boss");
    EXPECT_EQ(child<QLabel>(&form, "lbl_StartDate")->text(), "2025-01-01");
    auto* password = child<QLineEdit>(&form, "edt_password");
    type(password, "guess");
    click(child<QWidget>(&form, "img_Confirm"));
    EXPECT_FALSE(form.confirmed());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, kSetupWrongPassword);
    EXPECT_EQ(ui->messages[0].caption, "错误");
    // A wrong password must not leave the file behind, as that would record a confirmation nobody
    // gave.
    EXPECT_FALSE(std::filesystem::exists(ProgramDir() / "initinfo.lock"));

    type(password, "first pw");
    // Enter in the password field confirms just as the button does.
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(form.confirmed());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(IsBookSetUp());
    EXPECT_EQ(value("SELECT a3 || a4 || a11 FROM t01a12 WHERE a6 = 0"), admin);
    EXPECT_EQ(value("SELECT a1 FROM t01a30"), "2025-01-01");

    // The old credentials still work, so confirming took the book over without altering it.
    EXPECT_EQ(logIn("boss", "first pw"), "");
}

TEST_F(WizardFormTest, ClosingTheConfirmationLeavesTheBookAsItWas) {
    ASSERT_TRUE(SetUpBook({"boss", "boss", "first pw", "2025-01-01", ""}).ok());
    std::filesystem::remove(ProgramDir() / "initinfo.lock");
    KeepSetUpForm form;
    open(form);
    // Closing must not count as confirming, so the file removed above has to stay absent.
    click(form.closeButton());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.confirmed());
    EXPECT_FALSE(std::filesystem::exists(ProgramDir() / "initinfo.lock"));
}

}  // namespace
