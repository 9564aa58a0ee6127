// The book shared between processes. Every process that has the book open
// holds a shared lock on the file <book>.lock beside it; a restore or an
// initialisation holds it exclusively. So a restore is refused while another
// process has the book open, and no process opens the book while a restore
// or an initialisation is under way.
//
// The locks are open-file-description locks on the lock file (they never
// touch the book itself, whose POSIX locks belong to SQLite). A process
// holds one lock per book however many connections it has; its own
// connections never block each other. A child made by fork() does not share
// its parent's lock: it takes its own when it opens the book.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace orvo {

// Takes this process's share of the book; counted, so the last release gives
// it up. While another process holds the book exclusively it waits up to
// `wait`. False, with the reason in `error`, when it cannot be had.
bool HoldBookShared(const std::filesystem::path& book, std::chrono::milliseconds wait, std::string& error);
void ReleaseBookShared(const std::filesystem::path& book);

// The book held exclusively for the life of the object. ok() is false when
// another process holds the book (or the lock file cannot be used); error()
// then says why. This process's own connections keep their share.
class ExclusiveBook {
public:
    explicit ExclusiveBook(const std::filesystem::path& book);
    ~ExclusiveBook();
    ExclusiveBook(const ExclusiveBook&) = delete;
    ExclusiveBook& operator=(const ExclusiveBook&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    std::string key_;
    bool held_ = false;  // counted as one of the process's holders
    bool ok_ = false;
    std::string error_;
};

// The message of a book that another process holds.
inline constexpr char kBookInUse[] = "数据库正被其他程序使用，请先关闭其他程序";

}  // namespace orvo
