// The program's main routine and the application object.
//
// Start-up, in this order: the page scheme is registered and the Qt
// application created (message boxes need it); one instance per program
// folder (an exclusive lock on <program folder>/vola.lock, held for the life
// of the process; a second start says "程序已经执行过了！" and ends); the
// browser engine's version checked; the program folder made the current
// directory; `update <file>` applies a data upgrade and ends; the book made
// from the delivered one when there is none, and what an unfinished backup,
// upgrade or restore left removed; the shared data module ORVO_BaseDB (an
// older book brought forward, its progress shown; a book that cannot be
// read, or is refused, named and the program ended); the set-up wizard when
// the book is not set up, or, for a book set up elsewhere (initinfo.lock
// missing or the setting SoftID empty, see base/program/setup.h), the
// confirmation with the administrator's password instead; the login; the main
// window; every registered module package loaded and initialised; the
// message loop.
//
// Shut-down, in this order: the main window is destroyed (it stops the cost
// thread); the shared globals are freed (FreeGlobals); the application
// object finalises and unloads the packages; the master key is emptied.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/ui_services.h"
#include "data/datamodule.h"

class QApplication;

namespace orvo {
class TORVO_BaseDataModule;
namespace core {
class TModuleMgr;
}
}  // namespace orvo

namespace orvo::shell {

class MainWindow;

// The forms the start-up shows before the main window; each answers whether
// it completed. bookProgress, when given, shows how an older book is
// brought forward while the shared data module opens it.
struct StartForms {
    std::function<bool()> setupWizard;
    std::function<bool()> login;
    std::function<bool(const std::string& file)> dataUpgrade;
    BookProgressReport bookProgress;
    std::function<bool()> keepSetUp;  // a book set up elsewhere
};

// Called with the main window once it exists, before the message loop.
struct StartHooks {
    std::function<void(MainWindow&)> mainWindowCreated;
};

// Runs the program; answers the process exit code (0 after a normal end, 1
// when the start was refused or an upgrade failed).
int RunProgram(int& argc, char** argv, const StartForms& forms, const StartHooks& hooks = {});

// ------------------------------------------------------------ single instance

enum class InstanceLockResult { Acquired, HeldElsewhere, Failed };
// Takes the exclusive lock on `lockFile` (created when missing) and keeps
// its descriptor in ORVOHandle; HeldElsewhere when another open of the file
// holds it. A descriptor already held is released first.
InstanceLockResult AcquireInstanceLock(const std::filesystem::path& lockFile, std::string* error = nullptr);
// Closes ORVOHandle, which ends the lock (before a restart starts the new
// instance).
void ReleaseInstanceLock();
std::filesystem::path InstanceLockFile(const std::filesystem::path& programDir);

// ------------------------------------------------------------ start-up steps

// True when the first argument, in any letter case, is "update".
bool IsUpgradeCommand(int argc, char** argv);

// False when there is no screen a user could see (the offscreen and minimal
// platforms): messages then go to standard error and the log only.
bool HasVisibleScreen();

// Qt's own messages, the browser engine's start-up report among them, go to
// the daily log instead of the terminal: warnings, errors and fatal errors
// at their level, information and debugging records as they come (a fatal
// error also to standard error, as the process ends with it).
void RouteQtMessagesToLog();

// The native forms speak Chinese whatever the machine's locale: Chinese is
// the default locale (month and day names of the calendars) and Qt's own
// Chinese translations (qtbase_zh_CN, from the distribution's package) name
// the standard buttons of the message boxes and dialogs. False, with a log
// record, when the translations cannot be loaded.
bool UseChineseLanguage(QApplication& app);

// A start-up message (caption "提示", information icon; a refusal of the
// book: caption "错误", error icon); always also written to standard error.
void ShowStartMessage(const QString& text, UiServices::Icon icon = UiServices::Icon::Information);

// A save-dialog filter "caption|*.ext|caption|*.ext2" in Qt's form
// "caption (*.ext);;caption (*.ext2)".
QString QtFileFilter(const std::string& filter);

// Installs the window-backed message boxes and save dialog for the shared
// code (only on a visible screen; otherwise the headless ones stay).
void InstallWindowUiServices();

// ------------------------------------------------------------ application object

// Owns the module manager: Run loads and initialises every registered module
// package, then runs the message loop; destruction finalises and unloads
// them.
class TORVOApp {
public:
    explicit TORVOApp(const std::filesystem::path& programDir);
    ~TORVOApp();
    TORVOApp(const TORVOApp&) = delete;
    TORVOApp& operator=(const TORVOApp&) = delete;

    int Run(QApplication& app);
    core::TModuleMgr& ModuleMgr() { return *moduleMgr_; }

private:
    bool loadModulesFromRegistry_ = true;
    std::unique_ptr<core::TModuleMgr> moduleMgr_;
};

}  // namespace orvo::shell
