// Starting, restarting and ending programs. Programs are started with
// posix_spawn and an argv array, never through a shell, so no argument is
// ever parsed as shell syntax.
#include "common/util.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/ascii_case.h"
#include "common/log.h"

extern char** environ;

namespace orvo {
namespace fs = std::filesystem;

namespace {

class SpawnSetup {
public:
    explicit SpawnSetup(bool newSession) {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
        // The child starts with default signal handling and nothing blocked,
        // whatever this process has set up for itself.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
        if (newSession) flags |= POSIX_SPAWN_SETSID;
#else
        (void)newSession;
#endif
        posix_spawnattr_setflags(&attr_, flags);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Descriptors such as the single-instance lock stay with this process.
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
#endif
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    const posix_spawnattr_t* attr() const { return &attr_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

// Starts program with argv; searchPath looks a bare name up in PATH. Returns
// the child's id, or -1 with the error in err.
pid_t Spawn(const std::string& program, const std::vector<std::string>& argv, bool searchPath, bool newSession,
            int& err) {
    std::vector<std::string> copies(argv);
    std::vector<char*> args;
    args.reserve(copies.size() + 1);
    for (auto& arg : copies) args.push_back(arg.data());
    args.push_back(nullptr);

    SpawnSetup setup(newSession);
    pid_t pid = -1;
    err = searchPath ? posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(), args.data(), environ)
                     : posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), args.data(), environ);
    return err == 0 ? pid : -1;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// A started program runs on its own; a background thread collects its exit
// status so it does not linger as a zombie while this program runs.
void ReapInBackground(pid_t pid) {
    try {
        std::thread([pid] { WaitForExit(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is collected when this process ends.
    }
}

bool StartDetached(const std::string& program, const std::vector<std::string>& argv, bool searchPath) {
    int err = 0;
    const pid_t pid = Spawn(program, argv, searchPath, true, err);
    if (pid < 0) {
        TLog::Error("启动程序失败：" + program + "：" + std::generic_category().message(err));
        return false;
    }
    ReapInBackground(pid);
    return true;
}

// The running program's file as it is named on disk now. When an update has
// replaced the file, the kernel marks the old one "(deleted)"; the name then
// leads to the new version.
fs::path CurrentExecutable() {
    std::error_code ec;
    std::string path = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) return {};
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

}  // namespace

bool RunFile(const fs::path& file, const std::vector<std::string>& arguments) {
    if (file.empty()) return false;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0) {
        std::vector<std::string> argv{file.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return StartDetached(file.string(), argv, false);
    }
    if (!arguments.empty()) TLog::Warn("打开文件时忽略参数（文件不是可执行程序）：" + file.string());
    // A name starting with "-" must not read as an option of xdg-open.
    std::string target = file.string();
    if (target.starts_with('-')) target = "./" + target;
    return StartDetached("xdg-open", {"xdg-open", target}, true);
}

bool RestartApp(const std::function<void()>& releaseInstanceLock, const std::function<void()>& requestQuit,
                const fs::path& executable) {
    const fs::path program = executable.empty() ? CurrentExecutable() : executable;
    if (releaseInstanceLock) releaseInstanceLock();
    bool started = false;
    if (program.empty()) {
        TLog::Error("重新启动程序失败：找不到本程序的文件");
    } else {
        started = StartDetached(program.string(), {program.string()}, false);
    }
    if (requestQuit) requestQuit();
    return started;
}

bool killProcess(const std::string& name) {
    const fs::path own = CurrentExecutable();
    if (!name.empty() && !own.empty() &&
        (SameText(name, own.filename().string()) || SameText(name, own.string()))) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    TLog::Warn("只结束本程序自身的进程，未结束其他进程：" + name);
    return false;
}

int ExecAndWait(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return -1;
    int err = 0;
    const pid_t pid = Spawn(argv.front(), argv, true, false, err);
    if (pid < 0) return -1;
    return WaitForExit(pid);
}

}  // namespace orvo
