/*
 * Keeps the program's maintenance hooks in namespace-level slots guarded by one mutex. Setters
 * replace a slot under the lock and readers copy it out under the same lock. Handlers run on the
 * copy after the lock is released, so a handler may install or read hooks itself without
 * deadlocking. An empty swap slot does nothing, while an empty restart slot is logged and reported
 * as false.
 */
#include "base/program/maintenance_hooks.h"

#include <mutex>
#include <utility>

#include "common/log.h"

namespace orvo {

namespace {
std::mutex hooksMutex;
std::function<void()> restartHandler;
MailServerSettings backupMailServer;
std::function<void()> releaseHandler;
std::function<void()> resumeHandler;
RestoreWatch restoreWatch;

// Takes the slot by reference because a by-value parameter would be copied at the call site,
// before the mutex is held.
void Run(const std::function<void()>& slot) {
    std::function<void()> handler;
    {
        std::lock_guard lock(hooksMutex);
        handler = slot;
    }
    if (handler) handler();
}
}  // namespace

void SetRestartHandler(std::function<void()> handler) {
    std::lock_guard lock(hooksMutex);
    restartHandler = std::move(handler);
}

bool RequestRestart() {
    std::function<void()> handler;
    {
        std::lock_guard lock(hooksMutex);
        handler = restartHandler;
    }
    if (!handler) {
        TLog::Error("没有可用的重新启动处理程序");
        return false;
    }
    handler();
    return true;
}

void SetDatabaseSwapHandlers(std::function<void()> release, std::function<void()> resume) {
    std::lock_guard lock(hooksMutex);
    releaseHandler = std::move(release);
    resumeHandler = std::move(resume);
}

void ReleaseDatabaseForSwap() { Run(releaseHandler); }
void ResumeAfterFailedSwap() { Run(resumeHandler); }

void SetRestoreWatch(RestoreWatch watch) {
    std::lock_guard lock(hooksMutex);
    restoreWatch = std::move(watch);
}

RestoreWatch CurrentRestoreWatch() {
    std::lock_guard lock(hooksMutex);
    return restoreWatch;
}

void SetBackupMailServer(const MailServerSettings& server) {
    std::lock_guard lock(hooksMutex);
    backupMailServer = server;
}

MailServerSettings BackupMailServer() {
    std::lock_guard lock(hooksMutex);
    return backupMailServer;
}

}  // namespace orvo
