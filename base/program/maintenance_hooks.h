// What the maintenance functions of the settings module ask of the program
// around them: how to restart after a restore or an initialisation, and
// which mail server carries a backup mail. The shell installs its restart;
// tests install recorders and a local server.
#pragma once

#include <functional>

#include "common/mail.h"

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

// The server of backup mails; the default settings derive it from the
// sender's address.
void SetBackupMailServer(const MailServerSettings& server);
MailServerSettings BackupMailServer();

}  // namespace orvo
