// Starting, restarting and ending programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/appdir.h"
#include "common/ascii_case.h"
#include "common/util.h"
#include "test_files.h"

// Starts real shells and small scripts to check exit codes, argument passing, restarting and the
// refusal to end other programs. The fixture points the program folder at a temporary one, so
// scripts, results and logs land there. Programs started by RunFile and RestartApp run on by
// themselves, so their scripts write a .part file and rename it, and the tests poll for the final
// name before reading. Ending the own process is checked in a death-test child.
extern char** environ;

namespace orvo {
namespace {
namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Waits for a file that a started program renames into place when done.
bool WaitForFile(const fs::path& path) {
    // 1000 polls 10 ms apart allow about ten seconds. Existence is enough to go on, since the
    // rename shows the file only once it is fully written.
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A final newline adds no entry, but an empty line in the middle counts: "a\n\nb\n" gives "a", "",
// "b". An empty argument therefore keeps its place.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The #! line and the execute bit let the script be started directly by its path.
void WriteScript(const fs::path& path, const std::string& body) {
    WriteFile(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramDir(dir_.path()); }  // log lines land in the temporary folder
    // Runs before dir_ is destroyed, so the setting is replaced while the folder still exists.
    void TearDown() override { SetProgramDir({}); }
    TempDir dir_;
};

TEST_F(ProcessTest, ExecAndWaitReturnsTheExitCode) {
    struct Case {
        std::vector<std::string> argv;
        int expected;
    };
    // A shell ended by a signal counts as 128 plus its number, 143 for SIGTERM; a program that
    // can't start, an empty name and an empty argv give -1. After -c and its script, sh takes the
    // next word as $0, so the word under test is $1.
    const Case cases[] = {
        {{"sh", "-c", "exit 0"}, 0},
        {{"sh", "-c", "exit 3"}, 3},
        {{"sh", "-c", "exit 255"}, 255},
        {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
        {{"/bin/sh", "-c", "exit 7"}, 7},
        // the argument arrives as one word, unparsed
        {{"sh", "-c", "[ \"$1\" = 'a b;$(exit 9)' ] && exit 5", "sh", "a b;$(exit 9)"}, 5},
        {{"orvo-no-such-program"}, -1},
        {{"/nonexistent/program"}, -1},
        {{""}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        // back() on an empty vector is undefined, hence the separate label.
        EXPECT_EQ(ExecAndWait(c.argv), c.expected) << (c.argv.empty() ? "(no argv)" : c.argv.back());
    }
}

TEST_F(ProcessTest, RunFilePassesArgumentsVerbatimWithoutAShell) {
    const fs::path probe = dir_ / "probe.sh";
    // The first argument names the result file and is shifted away, so the count covers only the
    // tested ones. Fields 1 and 6 of /proc stat are pid and session; splitting at spaces works
    // because the script's name has none.
    WriteScript(probe,
                "out=\"$1\"; shift\n"
                "{\n"
                "  echo \"$#\"\n"
                "  for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                "  if [ -e /proc/$$/fd/200 ]; then echo inherited; else echo closed; fi\n"
                "  cut -d' ' -f1,6 /proc/$$/stat\n"
                "} > \"$out.part\"\n"
                "mv \"$out.part\" \"$out\"\n");
    // A descriptor without close-on-exec, like a lock file, must stay here.
    const int held = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(held, 0);
    // dup2 leaves close-on-exec off on the copy, and the script looks for exactly this number.
    ASSERT_EQ(::dup2(held, 200), 200);
    ::close(held);

    const std::string pwned = (dir_ / "pwned").string();
    // The first four would create the pwned file if a shell parsed them. The others would lose
    // quotes, expand, vanish or lose their spaces.
    const std::vector<std::string> args{
        "a; touch " + pwned, "$(touch " + pwned + ")", "`touch " + pwned + "`", "x | y && z > " + pwned,
        "'single' \"double\" \\back", "*", "", "  spaced  ",
    };
    std::vector<std::string> argv{(dir_ / "result").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(RunFile(probe, argv));
    ASSERT_TRUE(WaitForFile(dir_ / "result"));
    ::close(200);

    const auto lines = Lines(ReadFile(dir_ / "result"));
    // The three extra lines are the count, the descriptor state and the ids: 8 arguments give 11
    // lines. Stopping here on a mismatch keeps the indexes below in range.
    ASSERT_EQ(lines.size(), args.size() + 3);
    EXPECT_EQ(lines[0], std::to_string(args.size()));
    for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(lines[i + 1], args[i]);
    EXPECT_EQ(lines[args.size() + 1], "closed");
    // The started program leads its own session (pid equals session id).
    std::istringstream ids(lines[args.size() + 2]);
    std::string pid, session;
    ids >> pid >> session;
    EXPECT_EQ(pid, session);
    EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(ProcessTest, RunFileReportsAProgramThatCannotStart) {
    // The file exists and is executable, so only the exec itself can fail, and that failure has to
    // reach the caller.
    const fs::path broken = dir_ / "broken.sh";
    WriteFile(broken, "#!/nonexistent/interpreter\n");
    fs::permissions(broken, fs::perms::owner_all);
    EXPECT_FALSE(RunFile(broken));
    EXPECT_FALSE(RunFile(fs::path()));
}

TEST_F(ProcessTest, RestartAppReleasesTheLockStartsAgainAndAsksToQuit) {
    const fs::path lock = dir_ / "instance.lock";
    const fs::path result = dir_ / "restarted";
    // Records the argument count and whether the lock file exists at the moment the script runs.
    WriteScript(dir_ / "program",
                "{ echo \"$#\"; if [ -e '" + lock.string() + "' ]; then echo locked; else echo free; fi; } > '" +
                    result.string() + ".part'\nmv '" + result.string() + ".part' '" + result.string() + "'\n");
    WriteFile(lock, "");

    std::vector<std::string> calls;
    const bool started = RestartApp(
        [&] {
            // The lock goes away only in this callback, so the script can report "free" only if
            // release ran before it looked.
            calls.push_back("release");
            fs::remove(lock);
        },
        [&] { calls.push_back("quit"); }, dir_ / "program");
    EXPECT_TRUE(started);
    EXPECT_EQ(calls, (std::vector<std::string>{"release", "quit"}));
    ASSERT_TRUE(WaitForFile(result));
    // Started without arguments, after the lock was released.
    EXPECT_EQ(Lines(ReadFile(result)), (std::vector<std::string>{"0", "free"}));
}

TEST_F(ProcessTest, RestartAppAsksToQuitEvenWhenTheStartFails) {
    std::vector<std::string> calls;
    EXPECT_FALSE(RestartApp([&] { calls.push_back("release"); }, [&] { calls.push_back("quit"); },
                            dir_ / "missing-program"));
    // A failed start still runs both callbacks, in the same order.
    EXPECT_EQ(calls, (std::vector<std::string>{"release", "quit"}));
}

TEST_F(ProcessTest, KillProcessLeavesOtherProgramsAlone) {
    pid_t pid = -1;
    char sleepName[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleepName, seconds, nullptr};
    ASSERT_EQ(posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ), 0);

    EXPECT_FALSE(killProcess("sleep"));
    EXPECT_FALSE(killProcess("SLEEP"));
    EXPECT_FALSE(killProcess(""));
    // Leaves time for a wrongly sent signal to take effect before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    // With WNOHANG, 0 means the child is still running; an ended one would return its pid.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the other program was ended";

    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // The refusal is logged.
    bool logged = false;
    // Iterating a missing folder would throw; this way the test fails at the expectation below.
    if (fs::exists(dir_ / "Logs")) {
        for (const auto& entry : fs::directory_iterator(dir_ / "Logs")) {
            if (ReadFile(entry.path()).find("sleep") != std::string::npos) logged = true;
        }
    }
    EXPECT_TRUE(logged);
}

// Without a fixture: the ended child runs no destructors, so it must own nothing
// that needs cleaning up.
TEST(KillProcessDeathTest, EndsTheOwnProcessByNameOrPath) {
    // The threadsafe style runs the test binary anew for the child instead of continuing from a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path own = fs::read_symlink("/proc/self/exe");
    for (const std::string& name :
         {own.filename().string(), UpperAscii(own.filename().string()), UpperAscii(own.string())}) {
        // The empty pattern accepts any error output; a killProcess that returned would fail the
        // test.
        EXPECT_EXIT(killProcess(name), ::testing::ExitedWithCode(0), "") << name;
    }
}

}  // namespace
}  // namespace orvo
