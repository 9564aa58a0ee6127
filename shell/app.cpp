/*
 * Takes the process from its first call to its exit code. RunProgram makes the settings Qt needs
 * before the QApplication exists, claims the program folder, and then either applies a data
 * upgrade or opens the book, passes the user through the start forms and hands over to
 * TORVOApp::Run for the message loop. The steps share state through globals: the lock descriptor
 * ORVOHandle, the data module ORVO_BaseDB and the installed UI services. Teardown therefore
 * follows a fixed order, and the early exits after the services are installed clean up for
 * themselves.
 */
#include "shell/app.h"

#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <QTranslator>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include "base/module/orvo_global.h"
#include "base/program/browser_engine.h"
#include "base/program/setup.h"
#include "common/appdir.h"
#include "common/ascii_case.h"
#include "common/encoder.h"
#include "common/log.h"
#include "common/ui_services.h"
#include "core/module_mgr.h"
#include "data/datamodule.h"
#include "data/sqlite_start.h"
#include "shell/bridge.h"
#include "shell/forms/updateform.h"
#include "shell/mainwindow.h"

namespace orvo::shell {

namespace fs = std::filesystem;

// ------------------------------------------------------------ single instance

fs::path InstanceLockFile(const fs::path& programDir) { return programDir / "vola.lock"; }

// The error text is written only for Failed; HeldElsewhere leaves it untouched, as that result
// needs no explanation.
InstanceLockResult AcquireInstanceLock(const fs::path& lockFile, std::string* error) {
    // flock treats two opens of one file as rivals even within one process, so a lock still held
    // here would make this call answer HeldElsewhere.
    ReleaseInstanceLock();
    // Close-on-exec matters because the lock lives as long as a copy of the descriptor is open: a
    // program started from here would otherwise keep it after this one ends. A symbolic link in
    // place of the lock file makes the open fail.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (error) *error = lockFile.string() + ": " + std::strerror(errno);
        return InstanceLockResult::Failed;
    }
    // The lock is tried without waiting; only an interruption by a signal repeats the attempt.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // close may change errno, so the reason is saved first.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return InstanceLockResult::HeldElsewhere;
        if (error) *error = lockFile.string() + ": " + std::strerror(err);
        return InstanceLockResult::Failed;
    }
    // The descriptor stays open on purpose, since closing it would give up the lock.
    ORVOHandle = fd;
    return InstanceLockResult::Acquired;
}

void ReleaseInstanceLock() {
    if (ORVOHandle >= 0) ::close(ORVOHandle);
    // Without the reset a second call would close whatever file had since been given the same
    // number.
    ORVOHandle = -1;
}

// ------------------------------------------------------------ start-up steps

bool IsUpgradeCommand(int argc, char** argv) {
    // A start without arguments has argc 1, so argv[1] is read only from argc 2 on.
    if (argc < 2 || !argv[1]) return false;
    return SameText(argv[1], "update");
}

namespace {

// Builds one log record from a Qt message. Category "js" with the text "a", line feed, "b" becomes
// "Qt js：a", CR LF, "b"; the category "default" is left out, which gives "Qt：" and the text.
void QtMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::string text = "Qt";
    if (context.category && std::strcmp(context.category, "default") != 0) {
        text += ' ';
        text += context.category;
    }
    text += "：";
    // The log's lines end with CR LF, a message of several lines too.
    for (const char c : message.trimmed().toStdString()) {
        if (c == '\n') text += '\r';
        text += c;
    }
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        logfile::WriteLog(text);
        break;
    case QtWarningMsg:
        TLog::Warn(text);
        break;
    case QtCriticalMsg:
        TLog::Error(text);
        break;
    case QtFatalMsg:
        TLog::Fatal(text);
        std::cerr << message.toStdString() << std::endl;
        break;
    }
}

}  // namespace

void RouteQtMessagesToLog() { qInstallMessageHandler(&QtMessageToLog); }

bool UseChineseLanguage(QApplication& app) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Set before the translations are tried, so dates and numbers follow the Chinese locale even
    // when this function answers false.
    QLocale::setDefault(chinese);
    // Installing a translator does not pass its ownership to Qt. The application as parent keeps
    // it alive for as long as it is in use, and the failure branch deletes it itself.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        TLog::Warn("无法载入 Qt 的中文翻译 qtbase_zh_CN.qm：" + folder.toStdString());
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool HasVisibleScreen() {
    // A plain QCoreApplication, or none, cannot show widgets and has no platform name worth asking
    // for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void ShowStartMessage(const QString& text, UiServices::Icon icon) {
    // Written before the box opens, because the box blocks until the user closes it.
    std::cerr << text.toStdString() << std::endl;
    if (!HasVisibleScreen()) return;
    // Only Error gets the error box; Warning and Question appear as information too.
    if (icon == UiServices::Icon::Error)
        QMessageBox::critical(nullptr, QStringLiteral("错误"), text);
    else
        QMessageBox::information(nullptr, QStringLiteral("提示"), text);
}

// Reads the filter in pairs: "Excel|*.xls;*.xlsx|All|*.*" splits into four items and gives "Excel
// (*.xls *.xlsx);;All (*.*)". A last caption without a pattern is dropped by the loop's bound, and
// a pair with a blank pattern is skipped.
QString QtFileFilter(const std::string& filter) {
    const QStringList items = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        QString patterns = items[i + 1].trimmed();
        patterns.replace(';', ' ');
        if (patterns.isEmpty()) continue;
        // Both values go into one arg call, so a "%2" inside a caption is not taken for the second
        // placeholder.
        filters << QStringLiteral("%1 (%2)").arg(items[i].trimmed(), patterns.simplified());
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

// Message boxes and the save dialog over the active window. Calls from any
// thread but the window thread get the headless answers.
class WindowUiServices : public UiServices {
public:
    std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& proposedName) override {
        // Qt widgets may be used only on the thread of the application object, so the question
        // goes to the headless services instead.
        if (!onWindowThread()) return headless_.ChooseSaveFile(title, filter, proposedName);
        const QString path =
            QFileDialog::getSaveFileName(QApplication::activeWindow(), QString::fromStdString(title),
                                         QString::fromStdString(proposedName), QtFileFilter(filter));
        // A cancelled dialog returns an empty path, which callers see as no value.
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    }

    void ShowMessage(const std::string& text, const std::string& caption, Icon icon) override {
        if (!onWindowThread()) return headless_.ShowMessage(text, caption, icon);
        QMessageBox box(ToQt(icon), QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }

    bool Confirm(const std::string& text, const std::string& caption) override {
        if (!onWindowThread()) return headless_.Confirm(text, caption);
        // No is the default button, so pressing Enter at once or closing the box answers false.
        return QMessageBox::question(QApplication::activeWindow(), QString::fromStdString(caption),
                                     QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }

    // True says that the form was shown and closed again, not what the user did in it.
    bool ShowUpdateForm() override {
        if (!onWindowThread()) return false;
        forms::UpdateForm form(QApplication::activeWindow());
        form.exec();
        return true;
    }

private:
    static bool onWindowThread() {
        // Without an application object there is no window thread, so every caller counts as being
        // off it.
        return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    static QMessageBox::Icon ToQt(Icon icon) {
        switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        }
        return QMessageBox::NoIcon;
    }
    HeadlessUiServices headless_;
};

}  // namespace

void InstallWindowUiServices() {
    if (HasVisibleScreen()) SetUiServices(std::make_shared<WindowUiServices>());
}

// ------------------------------------------------------------ application object

TORVOApp::TORVOApp(const fs::path& programDir) : moduleMgr_(std::make_unique<core::TModuleMgr>(programDir)) {
    // The module manager does not know the daily log; this sink passes its records on at the
    // matching level.
    moduleMgr_->SetLogSink([](core::LogLevel level, std::string_view message) {
        switch (level) {
        case core::LogLevel::Info:
            TLog::Info(message);
            break;
        case core::LogLevel::Warning:
            TLog::Warn(message);
            break;
        case core::LogLevel::Error:
            TLog::Error(message);
            break;
        }
    });
}

// The packages are finalised while the manager is still whole; the member itself is destroyed only
// after this body.
TORVOApp::~TORVOApp() { moduleMgr_->final(); }

int TORVOApp::Run(QApplication& app) {
    if (loadModulesFromRegistry_) {
        moduleMgr_->LoadModules();
        moduleMgr_->Init();
    }
    // Takes back the setting RunProgram made for the start forms: from here on closing the last
    // window ends exec.
    app.setQuitOnLastWindowClosed(true);
    return app.exec();
}

// ------------------------------------------------------------ main routine

int RunProgram(int& argc, char** argv, const StartForms& forms, const StartHooks& hooks) {
    StartSqlite();
    // Installed before the QApplication is created, so that messages from its construction reach
    // the log as well.
    RouteQtMessagesToLog();
    // Qt WebEngine accepts custom schemes only before the application object exists; the same
    // holds for the shared OpenGL contexts set next.
    RegisterPageScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vola"));
    UseChineseLanguage(app);
    // The forms before the main window close without ending the program.
    app.setQuitOnLastWindowClosed(false);

    const fs::path programDir = ProgramDir();
    std::string error;
    // Both refusals return without releasing anything. A lock that cannot be taken at all also
    // stops the start, so no instance runs without one.
    switch (AcquireInstanceLock(InstanceLockFile(programDir), &error)) {
    case InstanceLockResult::Acquired:
        break;
    case InstanceLockResult::HeldElsewhere:
        ShowStartMessage(QStringLiteral("程序已经执行过了！"));
        return 1;
    case InstanceLockResult::Failed:
        ShowStartMessage(QStringLiteral("无法建立单实例锁文件：") + QString::fromStdString(error), UiServices::Icon::Error);
        return 1;
    }

    SetBrowserEngineVersion(qWebEngineChromiumVersion());
    if (CheckIE() <= 6) {
        ShowStartMessage(QStringLiteral("您的IE版本过低，请先升级为IE 7.0以上版本！"));
        return 1;
    }

    std::error_code ec;
    fs::current_path(programDir, ec);
    // A failure is only logged and the start goes on, with relative paths still resolved against
    // the old directory.
    if (ec) TLog::Error("无法进入程序目录：" + programDir.string() + "：" + ec.message());

    InstallWindowUiServices();

    if (IsUpgradeCommand(argc, argv)) {
        // A missing file argument is passed on as an empty name. This branch ends before the book
        // is created or opened below.
        const bool applied = forms.dataUpgrade(argc > 2 && argv[2] ? argv[2] : "");
        ORVO_BaseDB.reset();
        SetUiServices(nullptr);
        return applied ? 0 : 1;
    }

    // A new program folder gets its book from the delivered empty one.
    if (!TORVO_BaseDataModule::MakeBookIfMissing(programDir, error)) TLog::Error(error);
    // Has to run before the data module opens the book a few lines further down.
    TORVO_BaseDataModule::RemoveUnfinishedWork(programDir);

    int exitCode = 0;
    {
        // The inner block bounds the life of this object: it is destroyed after FreeGlobals, yet
        // before the master key is emptied and while the QApplication still exists.
        TORVOApp orvoApp(programDir);
        ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>(TORVO_BaseDataModule::DefaultDatabaseFile(),
                                                             BookCheck::Version, forms.bookProgress);
        // A book that cannot be read, that this program cannot open, or
        // could not bring forward, is left as it is; the user is told why.
        if (!ORVO_BaseDB->Connected() && !ORVO_BaseDB->BookRefusal().empty()) {
            ShowStartMessage(QString::fromStdString(ORVO_BaseDB->BookRefusal()), UiServices::Icon::Error);
            // The return below also leaves the block, so the destructor of orvoApp still finalises
            // the packages.
            ORVO_BaseDB.reset();
            FreeGlobals();
            SetUiServices(nullptr);
            return 1;
        }
        bool ready = true;
        switch (ReadBookSetupStatus().state) {
        case BookSetupState::SetUp:
            break;
        case BookSetupState::SetUpElsewhere:
            ready = forms.keepSetUp();
            break;
        case BookSetupState::NotSetUp:
            ready = forms.setupWizard();
            break;
        }
        // Login is not asked for when the set-up or its confirmation was not completed. A user who
        // gives up in either form ends the program with exit code 0.
        if (ready && forms.login()) {
            auto window = std::make_unique<MainWindow>(programDir);
            // The hook sees the window before it is shown for the first time.
            if (hooks.mainWindowCreated) hooks.mainWindowCreated(*window);
            window->show();
            exitCode = orvoApp.Run(app);
            // Destroying the window stops the cost thread, which uses the
            // globals freed next.
            window.reset();
        }
        FreeGlobals();
    }  // the packages are finalised and unloaded here
    SetMasterKey("");
    // The window-backed services are dropped while the QApplication, declared at the top of the
    // function, is still alive.
    SetUiServices(nullptr);
    return exitCode;
}

}  // namespace orvo::shell
