// SQLite's locks on the book are POSIX locks, which belong to the process:
// closing any descriptor of the file drops all of them. While a connection
// holds the book, nothing the program does beside it (a second connection
// opened with its checks, the header reads of a backup, the check of an
// unreadable book, a refused header switch) may let another process take
// the book exclusively.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "data/bookfile.h"
#include "data/datamodule.h"
#include "data/headershim.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using testing::ProgramFolder;

// Another process that tries, when asked, what a connection of its own
// does before it checkpoints and removes the write-ahead log as the last
// user of the book: an exclusive lock on the database file's shared range,
// and on the shared memory's "someone is here" byte. It is made before the
// test opens anything and uses nothing but system calls.
class LockProbe {
public:
    explicit LockProbe(const fs::path& book) {
        int ask[2], answer[2];
        if (::pipe(ask) != 0 || ::pipe(answer) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ask[1]);
            ::close(answer[0]);
            serve(book, ask[0], answer[1]);
        }
        ::close(ask[0]);
        ::close(answer[1]);
        ask_ = ask[1];
        answer_ = answer[0];
    }
    ~LockProbe() {
        if (pid_ <= 0) return;
        ::close(ask_);
        ::close(answer_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;

    // "book" or "shared memory" when the probe took that lock (and gave it
    // back at once), "" when both were refused.
    std::string takes() {
        char c = 'p';
        if (pid_ <= 0 || ::write(ask_, &c, 1) != 1 || ::read(answer_, &c, 1) != 1) return "no probe";
        return c == 'b' ? "book" : c == 's' ? "shared memory" : "";
    }

private:
    // SQLite's lock bytes: the shared range of the database file, and the
    // byte of the shared-memory file each connection holds shared.
    static constexpr off_t kSharedFirst = 0x40000002, kSharedSize = 510, kShmPresent = 128;

    static bool exclusive(int fd, off_t start, off_t length) {
        if (fd < 0) return false;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        if (::fcntl(fd, F_SETLK, &lock) != 0) return false;
        lock.l_type = F_UNLCK;
        ::fcntl(fd, F_SETLK, &lock);
        return true;
    }

    [[noreturn]] static void serve(const fs::path& book, int ask, int answer) {
        const int file = ::open(book.c_str(), O_RDWR);
        int shm = -1;
        char c = 0;
        while (::read(ask, &c, 1) == 1) {
            if (shm < 0) shm = ::open((book.string() + "-shm").c_str(), O_RDWR);
            c = exclusive(file, kSharedFirst, kSharedSize) ? 'b' : exclusive(shm, kShmPresent, 1) ? 's' : 'n';
            if (::write(answer, &c, 1) != 1) break;
        }
        std::_Exit(0);
    }

    pid_t pid_ = -1;
    int ask_ = -1, answer_ = -1;
};

TEST(BookLocks, NothingBesideTheConnectionsLetsAnotherProcessTakeTheBook) {
    ProgramFolder folder;
    const fs::path book = folder.DatabaseFile();
    LockProbe probe(book);
    ASSERT_EQ(probe.takes(), "book") << "the probe cannot lock a book nobody holds";

    TORVO_BaseDataModule window;
    ASSERT_TRUE(window.Connected());
    EXPECT_EQ(probe.takes(), "") << "with the window's connection open";
    {
        // The cost thread's connection opens as the window's does, with
        // the book's checks.
        TORVO_BaseDataModule costThread;
        ASSERT_TRUE(costThread.Connected());
        EXPECT_EQ(probe.takes(), "") << "once the cost thread's connection opened";
        DataSet rows;
        EXPECT_GE(costThread.ExeSQL(rows, "select count(*) from t01a30"), 0);
        EXPECT_EQ(probe.takes(), "") << "after the cost thread's read";
    }
    EXPECT_EQ(probe.takes(), "") << "once the cost thread's connection closed";

    HeaderBlock head{};
    EXPECT_TRUE(ReadHeaderBlock(book, head));
    EXPECT_EQ(head, titlestr2);
    EXPECT_EQ(probe.takes(), "") << "after the header was read";
    EXPECT_EQ(UnreadableBookReason(book), "");
    EXPECT_EQ(probe.takes(), "") << "after the check of an unreadable book";
    EXPECT_FALSE(WriteHeaderBlock(book, titlestr)) << "the header switched while the book is open";
    EXPECT_EQ(probe.takes(), "") << "after a refused header switch";
    EXPECT_FALSE(window.BackUPDB().empty());
    EXPECT_EQ(probe.takes(), "") << "after a backup";
    ASSERT_TRUE(window.ExeSQL("insert into t01a30 (a1) values ('kept')"));
    EXPECT_EQ(probe.takes(), "") << "after a save";

    window.Close();
    EXPECT_EQ(probe.takes(), "book") << "the book is free once its last connection closed";
}

// The header switch holds the book as a writer does: it is refused while
// another process has the book open, even with no connection of this
// process, and leaves the file as it was.
TEST(BookLocks, TheHeaderSwitchIsRefusedWhileAnotherProcessHoldsTheBook) {
    ProgramFolder folder;
    const fs::path book = folder.DatabaseFile();
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        sqlite3* db = nullptr;
        char c = OpenShimDatabase(book, SQLITE_OPEN_READWRITE, &db) == SQLITE_OK &&
                         sqlite3_exec(db, "pragma journal_mode=wal; select count(*) from t01a30", nullptr, nullptr,
                                      nullptr) == SQLITE_OK
                     ? 'o'
                     : 'x';
        if (::write(ready[1], &c, 1) == 1) (void)::read(done[0], &c, 1);
        sqlite3_close(db);
        std::_Exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'o');
    EXPECT_FALSE(WriteHeaderBlock(book, titlestr));
    HeaderBlock head{};
    EXPECT_TRUE(ReadHeaderBlock(book, head));
    EXPECT_EQ(head, titlestr2);
    ::close(done[1]);
    int status = 0;
    ::waitpid(other, &status, 0);
    ::close(ready[0]);
    EXPECT_TRUE(WriteHeaderBlock(book, titlestr)) << "once the other process is gone";
    EXPECT_TRUE(ReadHeaderBlock(book, head));
    EXPECT_EQ(head, titlestr);
}

}  // namespace
}  // namespace orvo
