#include "data/bookfile.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "data/bookversion.h"
#include "data/headershim.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// SQLite's database header: the first 100 bytes of page 1.
constexpr std::size_t kHeaderBytes = 100;

std::uint32_t bigEndian(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
    return value;
}

// Whether a file beside the book holds pages the open may bring back.
bool holdsPages(const fs::path& book, const char* suffix) {
    std::error_code ec;
    const auto size = fs::file_size(book.string() + suffix, ec);
    return !ec && size > 0;
}

}  // namespace

std::string UnreadableBookReason(const fs::path& file) {
    // Read through SQLite's file layer: the process may have the book open
    // (the cost thread's connection opens beside the window's), and a
    // descriptor of our own closed here would drop the locks those
    // connections hold on it.
    std::vector<unsigned char> head;
    std::uint64_t size = 0;
    if (!ReadStoredStart(file, kHeaderBytes, head, size)) return {};  // not there or not readable: the open says so
    const std::size_t got = head.size();
    if (size == 0) return "文件是空的（0 字节），其中没有账簿";
    if (got < kHeaderBytes)
        return "不是数据库文件（file is not a database）：只有 " + std::to_string(size) + " 字节，容不下数据库的文件头";
    if (std::memcmp(head.data(), titlestr2.data(), titlestr2.size()) != 0 &&
        std::memcmp(head.data(), titlestr.data(), titlestr.size()) != 0)
        return "不是数据库文件（file is not a database）：文件头既不是本系统的，也不是 SQLite 的";
    std::uint32_t pageSize = bigEndian(&head[16], 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return "不是数据库文件（file is not a database）：文件头中的页大小 " + std::to_string(pageSize) + " 无效";
    if (holdsPages(file, "-wal") || holdsPages(file, "-journal")) return {};
    // The page count in the header counts only when the header says it is
    // current (its change counter matches the one it was valid for).
    const std::uint32_t pages = bigEndian(&head[28], 4);
    const bool countValid = pages != 0 && bigEndian(&head[24], 4) == bigEndian(&head[92], 4);
    const std::uint64_t expected = std::uint64_t{pages} * pageSize;
    if (countValid && expected > size)
        return "文件不完整，已被截断：按文件头应有 " + std::to_string(expected) + " 字节，只有 " + std::to_string(size) +
               " 字节";
    if (size % pageSize != 0)
        return "文件不完整，已被截断：长度 " + std::to_string(size) + " 字节不是整页（每页 " +
               std::to_string(pageSize) + " 字节）";
    return {};
}

std::string UnreadableBookReason(int sqliteCode, const std::string& message) {
    switch (sqliteCode & 0xff) {
        case SQLITE_NOTADB:
            return "不是数据库文件（" + message + "）";
        case SQLITE_CORRUPT:
            return "数据库文件已损坏（" + message + "）";
        default:
            return {};
    }
}

fs::path NewestBackup(const fs::path& folder) {
    fs::path newest;
    fs::file_time_type newestTime{};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const bool backupName = name.rfind("ORVODB_", 0) == 0 && name.size() > 11 &&
                                (name.ends_with(".bak") || name.ends_with(".mdb"));
        std::error_code entryError;
        if (!backupName || !entry.is_regular_file(entryError)) continue;
        const auto written = entry.last_write_time(entryError);
        if (entryError) continue;
        if (newest.empty() || written > newestTime || (written == newestTime && entry.path() > newest)) {
            newest = entry.path();
            newestTime = written;
        }
    }
    return newest;
}

namespace {

// The way back to a book through a backup, the book that is not opened kept.
std::string MoveAsideAndRestore(const std::string& whichBackup) {
    return "把这个账簿文件移到别处保存（不要删除），重新启动程序，设置账簿并登录后，在“系统设置”页面的数据恢复中选择" +
           whichBackup + "。";
}

}  // namespace

std::string UnreadableBookMessage(const fs::path& file, const std::string& reason, const fs::path& programDir) {
    std::string text = "账簿无法读取：" + file.string() + "\n原因：" + reason + "\n";
    const fs::path folder = programDir / "BackUP";
    const fs::path backup = NewestBackup(folder);
    if (backup.empty()) {
        text += "备份文件夹 " + folder.string() + " 中没有备份。\n";
    } else {
        std::error_code ec;
        const auto written = fs::last_write_time(backup, ec);
        const std::time_t seconds =
            std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
        std::tm local{};
        localtime_r(&seconds, &local);
        char when[32] = "";
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
        text += "最新的备份：" + backup.string() + "（" + when + "）\n";
    }
    text += "恢复方法：" + MoveAsideAndRestore("备份文件") + "\n程序现在结束。";
    return text;
}

std::string RefusedVersionAdvice(int foundVersion) {
    const int current = CurrentBookVersion();
    if (foundVersion <= current)
        return "恢复方法：" + MoveAsideAndRestore("备份文件") + "\n程序现在结束。";
    return "可以任选其一：\n1. 用数据版本为 " + std::to_string(foundVersion) + " 或更高的程序打开这个账簿；\n2. " +
           MoveAsideAndRestore("一个数据版本不高于 " + std::to_string(current) + " 的备份文件") + "\n程序现在结束。";
}

}  // namespace orvo
