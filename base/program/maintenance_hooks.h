// What the maintenance functions of the settings module ask of the program
// around them: how to restart after a restore or an initialisation, what a
// restore shows while it runs and once it is over, and which mail server
// carries a backup mail. The shell installs its restart and its restore
// windows; tests install recorders and a local server.
#pragma once

#include <functional>
#include <string>

#include "common/mail.h"
#include "data/datamodule.h"

namespace orvo {

// Called after the database was replaced or emptied; the program ends its
// run and starts again (the shell passes RestartApp with its instance lock
// and quit request). An empty function removes the handler.
void SetRestartHandler(std::function<void()> handler);
// Runs the handler; false (and a log line) when none is installed.
bool RequestRestart();

// Around a restore: `release` stops whatever else holds the database open
// (the cost thread and its connection), `resume` starts it again when the
// restore failed and the program goes on. Empty functions remove them.
void SetDatabaseSwapHandlers(std::function<void()> release, std::function<void()> resume);
void ReleaseDatabaseForSwap();
void ResumeAfterFailedSwap();

// What a restore tells while it runs and once it is over: `progress` hears
// each stage (data/datamodule.h, work Restore) on the thread that restores,
// `outcome` the line the user reads before the program restarts, or goes
// on when it failed, and whether the book was restored. The shell shows a
// progress window and a message box; orvo-call writes them to standard
// error. Empty functions remove them.
struct RestoreWatch {
    BookProgressReport progress;
    std::function<void(const std::string& outcome, bool restored)> outcome;
};
void SetRestoreWatch(RestoreWatch watch);
RestoreWatch CurrentRestoreWatch();

// The server of backup mails; the default settings derive it from the
// sender's address.
void SetBackupMailServer(const MailServerSettings& server);
MailServerSettings BackupMailServer();

}  // namespace orvo
