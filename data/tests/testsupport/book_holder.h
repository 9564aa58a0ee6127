// Another process with a book open, for tests of what a restore or an
// initialisation may do while the book is in use elsewhere. The test
// program starts itself again with ORVO_TEST_HOLD_BOOK naming the book;
// started so, it opens the book with a data module before any test runs,
// reports that, saves a row when asked and ends when told to.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/appdir.h"
#include "data/datamodule.h"
#include "data/sqlite_start.h"

extern char** environ;

namespace orvo::testing {

namespace holder_detail {

inline bool readByte(int fd, char& c) {
    while (true) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}
inline void writeByte(int fd, char c) {
    while (::write(fd, &c, 1) < 0 && errno == EINTR) {
    }
}

// The holder's side: runs when the program was started as a holder, as
// the program loads, and so sets SQLite up itself before its book opens.
inline bool RunAsHolder() {
    const char* book = std::getenv("ORVO_TEST_HOLD_BOOK");
    const char* sql = std::getenv("ORVO_TEST_HOLD_SQL");
    if (!book || !sql) return false;
    StartSqlite();
    const std::filesystem::path file(book);
    SetProgramDir(file.parent_path().parent_path());
    {
        TORVO_BaseDataModule db(file);
        writeByte(1, db.Connected() ? 'o' : 'x');
        char c = 0;
        while (readByte(0, c) && c == 's') writeByte(1, db.ExeSQL(sql) ? 'y' : 'n');
    }
    std::_Exit(0);
}

inline const bool kHolderRan = RunAsHolder();

}  // namespace holder_detail

class BookHolder {
public:
    // Starts the process and waits until it has opened the book (or failed
    // to). `saveSql` is the statement it runs for save().
    BookHolder(const std::filesystem::path& book, const std::string& saveSql) {
        int toChild[2], toParent[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(toParent, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, toParent[1], 1);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("ORVO_TEST_HOLD_BOOK=" + book.string());
        env.push_back("ORVO_TEST_HOLD_SQL=" + saveSql);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        char* argv[] = {self.data(), nullptr};
        if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(toParent[1]);
        out_ = toChild[1];
        in_ = toParent[0];
        char c = 0;
        opened_ = pid_ > 0 && holder_detail::readByte(in_, c) && c == 'o';
    }
    ~BookHolder() { end(); }
    BookHolder(const BookHolder&) = delete;
    BookHolder& operator=(const BookHolder&) = delete;

    bool opened() const { return opened_; }
    // Runs the save statement in the other process; whether it succeeded.
    bool save() {
        holder_detail::writeByte(out_, 's');
        char c = 0;
        return holder_detail::readByte(in_, c) && c == 'y';
    }
    // Closes the book in the other process and waits for it to end.
    void end() {
        if (out_ >= 0) ::close(out_);
        out_ = -1;
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
    bool opened_ = false;
};

}  // namespace orvo::testing
