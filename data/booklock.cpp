#include "data/booklock.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvo {

namespace fs = std::filesystem;

namespace {

// This process's lock of one book: the lock file's descriptor, how many of
// the process's connections (and exclusive holders) count on it, and whether
// it is held exclusively now.
struct Held {
    int fd = -1;
    int holders = 0;
    bool exclusive = false;
};

std::mutex g_mutex;

std::map<std::string, Held>& heldBooks() {
    static auto* books = new std::map<std::string, Held>;  // never destroyed: used until the process ends
    return *books;
}

// A child made by fork() shares its parent's open file descriptions, and
// with them the parent's locks; it drops its copies so that it takes a lock
// of its own when it opens the book.
void beforeFork() { g_mutex.lock(); }
void afterForkInParent() { g_mutex.unlock(); }
void afterForkInChild() {
    for (auto& entry : heldBooks())
        if (entry.second.fd >= 0) ::close(entry.second.fd);
    heldBooks().clear();
    g_mutex.unlock();
}

void registerForkHandlers() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(beforeFork, afterForkInParent, afterForkInChild); });
}

std::string lockFileOf(const fs::path& book) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(book, ec), ec);
    if (ec) full = book;
    return full.string() + ".lock";
}

// A whole-file open-file-description lock: F_RDLCK, F_WRLCK or F_UNLCK.
// Changing a held lock is atomic: a refused change keeps the lock held.
int setLock(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    int rc;
    do rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    while (rc != 0 && errno == EINTR);
    return rc;
}

bool heldByOther(int err) { return err == EAGAIN || err == EACCES; }

int openLockFile(const std::string& file) { return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); }

void release(std::map<std::string, Held>::iterator it) {
    if (--it->second.holders > 0) return;
    ::close(it->second.fd);  // gives the lock up
    heldBooks().erase(it);
}

}  // namespace

bool HoldBookShared(const fs::path& book, std::chrono::milliseconds wait, std::string& error) {
    registerForkHandlers();
    const std::string file = lockFileOf(book);
    {
        std::lock_guard lock(g_mutex);
        auto it = heldBooks().find(file);
        if (it != heldBooks().end()) {
            ++it->second.holders;
            return true;
        }
    }
    const int fd = openLockFile(file);
    if (fd < 0) {
        error = "无法打开锁文件 " + file + "：" + std::strerror(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (setLock(fd, F_RDLCK) != 0) {
        const int err = errno;
        if (!heldByOther(err) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            error = heldByOther(err) ? "数据库正在恢复或初始化，暂时不能打开" : "无法锁定 " + file + "：" + std::strerror(err);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard lock(g_mutex);
    auto [it, inserted] = heldBooks().try_emplace(file);
    if (!inserted) {
        // Another thread of this process took the book meanwhile: its lock
        // serves both.
        ::close(fd);
    } else {
        it->second.fd = fd;
    }
    ++it->second.holders;
    return true;
}

void ReleaseBookShared(const fs::path& book) {
    std::lock_guard lock(g_mutex);
    auto it = heldBooks().find(lockFileOf(book));
    if (it != heldBooks().end()) release(it);
}

ExclusiveBook::ExclusiveBook(const fs::path& book) : key_(lockFileOf(book)) {
    registerForkHandlers();
    std::lock_guard lock(g_mutex);
    auto it = heldBooks().find(key_);
    if (it == heldBooks().end()) {
        const int fd = openLockFile(key_);
        if (fd < 0) {
            error_ = "无法打开锁文件 " + key_ + "：" + std::strerror(errno);
            return;
        }
        it = heldBooks().emplace(key_, Held{fd, 0, false}).first;
    }
    ++it->second.holders;
    held_ = true;
    if (it->second.exclusive) {
        error_ = "数据库正在恢复或初始化";
        return;
    }
    if (setLock(it->second.fd, F_WRLCK) != 0) {
        error_ = heldByOther(errno) ? kBookInUse : std::string("无法锁定数据库：") + std::strerror(errno);
        return;
    }
    it->second.exclusive = true;
    ok_ = true;
}

ExclusiveBook::~ExclusiveBook() {
    if (!held_) return;
    std::lock_guard lock(g_mutex);
    auto it = heldBooks().find(key_);
    if (it == heldBooks().end()) return;  // dropped by a fork
    if (ok_) {
        it->second.exclusive = false;
        // Back to the share this process's connections hold.
        if (it->second.holders > 1) setLock(it->second.fd, F_RDLCK);
    }
    release(it);
}

}  // namespace orvo
