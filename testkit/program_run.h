// Another program run to its end, as a user or a shell script starts it: a
// process of its own (never a fork of the test, which would carry the
// test's open connections and their lock state into it).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace orvo::testkit {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it was killed or could not start
    std::string out;  // what it wrote to standard output
};

// Runs `argv` (argv[0] the program's path) with standard output to `out`
// and standard error to `err` (files the caller names, so that runs at the
// same time do not share them) and waits for it.
inline ProgramRun RunProgram(std::vector<std::string> argv, const std::filesystem::path& out,
                             const std::filesystem::path& err) {
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(out, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

}  // namespace orvo::testkit
