// The program with stand-in start-up forms, for the end-to-end tests only
// (built into the tests' folder, never into the program folder). It runs the
// same main routine as vola; the login form is replaced by an operator set
// directly, the wizard and the upgrade by forms that report what they were
// asked. What happens is printed on standard output, one line per event:
//   FORM wizard | FORM login | FORM upgrade <file>
//   PROGRESS <text of a report>   while an older book is brought forward,
//            which the program's progress window shows as well
//   FORM keep <message of the confirmation, "" when it was accepted>
//            (a book set up elsewhere: the confirmation is given the
//            password in ORVO_TESTHOST_ADMIN_PASSWORD, and is cancelled
//            without one)
//   LANGUAGE <the OK button of a message box>|<the month shown by the
//            wizard's date picker in January>   with the wizard's form
//   WINDOW <text of the operator label>
//   LOADED <ok>
//   NOTICE <text shown in place of a missing start page>
//   CONSOLE <level> <message>
//   RESULT <JSON of window.testResult>   once the page's title reads "DONE"
//   LARGEST <largest encoded request the bridge carried>
//   EXIT rc=<code> db=<0|1> user=<operator code> key=<0|1>
// The window closes when standard input reads "quit" or ends, or after
// ORVO_TESTHOST_SECONDS (default 90) seconds.
#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QToolButton>
#include <QTimer>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "base/module/orvo_global.h"
#include "base/program/setup.h"
#include "common/encoder.h"
#include "data/datamodule.h"
#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/forms/forms.h"
#include "shell/mainwindow.h"

namespace {

using namespace orvo;
using namespace orvo::shell;

void Say(const std::string& line) { std::cout << line << std::endl; }

// What the native forms show in the language the program set up: the OK
// button of a message box, and the month name of a date picker's calendar
// as the set-up wizard's date picker shows it.
void SayLanguage() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("x"), QMessageBox::Ok);
    QDateEdit picker(QDate(2024, 1, 15));
    picker.setCalendarPopup(true);
    auto* month = picker.calendarWidget()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    Say("LANGUAGE " + box.button(QMessageBox::Ok)->text().toStdString() + "|" +
        (month ? month->text().toStdString() : std::string("?")));
}

void WatchWindow(MainWindow& window) {
    if (auto* label = window.findChild<QLabel*>(QStringLiteral("lbl_CurrentUser")))
        Say("WINDOW " + label->text().toStdString());
    // Queued after the window's own opening of the start page.
    QTimer::singleShot(0, &window, [&window] {
        auto* notice = window.findChild<QLabel*>(QStringLiteral("lbl_MissingStartPage"));
        if (notice && notice->isVisibleTo(&window))
            Say("NOTICE " + notice->text().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString());
    });
    BridgePage* page = window.page();
    QObject::connect(page, &QWebEnginePage::loadFinished, &window, [](bool ok) { Say(std::string("LOADED ") + (ok ? "1" : "0")); });
    QObject::connect(page, &BridgePage::consoleMessage, &window, [](int level, const QString& message, int line, const QString&) {
        Say("CONSOLE " + std::to_string(level) + " " + message.toStdString() + " @" + std::to_string(line));
    });
    QObject::connect(page, &QWebEnginePage::titleChanged, &window, [&window, page](const QString& title) {
        if (title != QLatin1String("DONE")) return;
        page->runJavaScript(QStringLiteral("JSON.stringify(window.testResult)"), [&window](const QVariant& result) {
            Say("RESULT " + result.toString().toStdString());
            Say("LARGEST " + std::to_string(window.schemeHandler()->largestRequest()));
        });
    });

    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || std::string(buffer, static_cast<std::size_t>(n)).find("quit") != std::string::npos) {
            input->setEnabled(false);
            window.close();
        }
    });
    const char* seconds = std::getenv("ORVO_TESTHOST_SECONDS");
    QTimer::singleShot((seconds ? std::atoi(seconds) : 90) * 1000, &window, &QWidget::close);
}

}  // namespace

int main(int argc, char** argv) {
    StartForms forms;
    forms.setupWizard = [] {
        Say("FORM wizard");
        SayLanguage();
        return false;
    };
    forms.login = [] {
        Say("FORM login");
        USERINFO = TOptUserInfo{};
        USERINFO.Id = 1;
        USERINFO.Code = "E2E-OPERATOR";
        USERINFO.Name = "测试员";
        USERINFO.LogInName = "e2e";
        SetMasterKey("e2e-master-key");
        return true;
    };
    forms.keepSetUp = [] {
        const char* password = std::getenv("ORVO_TESTHOST_ADMIN_PASSWORD");
        if (!password) {
            Say("FORM keep cancelled");
            return false;
        }
        const SetupResult result = KeepBookSetUp(password);
        Say("FORM keep " + result.message);
        return result.ok();
    };
    forms.dataUpgrade = [](const std::string& file) {
        Say("FORM upgrade " + file);
        return !file.empty();
    };
    forms.bookProgress = [](const BookProgress& progress) {
        Say("PROGRESS " + BookProgressText(progress));
        forms::ShowBookProgress(progress);
    };
    StartHooks hooks;
    hooks.mainWindowCreated = WatchWindow;
    const int rc = RunProgram(argc, argv, forms, hooks);
    Say("EXIT rc=" + std::to_string(rc) + " db=" + (ORVO_BaseDB ? "1" : "0") + " user=" + USERINFO.Code +
        " key=" + (GetMasterKey().empty() ? "0" : "1"));
    return rc;
}
