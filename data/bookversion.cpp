/*
 * Works out which layout version a book has and which steps can bring it forward. The steps come
 * from two lists, the delivered files, parsed once, and the test steps put after them; the current
 * version is counted from both, so it is right only while steps are numbered from 2 without a gap.
 * ReadBookVersion compares a book's recorded number with that count and gives either a version to
 * upgrade from or a refusal, writing nothing to the book.
 */
#include "data/bookversion.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

#include "data/booklayout.h"

namespace orvo {

namespace {

// Guards the test steps and the registered code, whose accessors return bare references: hold it
// for as long as one is used. It is not recursive.
std::mutex g_mutex;

std::vector<UpgradeStep>& testSteps() {
    static std::vector<UpgradeStep> steps;
    return steps;
}

// Built on first use, so a registration made during static initialisation finds the map ready.
std::map<std::string, UpgradeCode>& codes() {
    static std::map<std::string, UpgradeCode> registered;
    return registered;
}

// The name a line "-- code: <name>" of a step gives, "" without one.
std::string codeOf(const std::string& sql) {
    static const std::string marker = "-- code:";
    for (std::size_t at = sql.find(marker); at != std::string::npos; at = sql.find(marker, at + 1)) {
        // The marker counts only at the start of a line; after other text it is skipped and the
        // search goes on.
        if (at != 0 && sql[at - 1] != '\n') continue;
        std::size_t from = at + marker.size();
        std::size_t end = sql.find('\n', from);
        std::string name = sql.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // Trimming '\r' too gives a file with CRLF line ends the same name.
        const auto first = name.find_first_not_of(" \t\r");
        const auto last = name.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    }
    return {};
}

const std::vector<UpgradeStep>& deliveredSteps() {
    static const std::vector<UpgradeStep> steps = [] {
        std::vector<UpgradeStep> list;
        for (const auto& file : DeliveredUpgradeFiles())
            list.push_back({StepVersionOfName(file.name), file.name, file.sql, codeOf(file.sql)});
        return list;
    }();
    return steps;
}

}  // namespace

int StepVersionOfName(const std::string& fileName) {
    // Ten is the shortest possible name: four digits, '-', one character and ".sql".
    if (fileName.size() < 10 || fileName[4] != '-' || fileName.substr(fileName.size() - 4) != ".sql") return 0;
    int version = 0;
    for (int i = 0; i < 4; ++i) {
        if (fileName[i] < '0' || fileName[i] > '9') return 0;
        version = version * 10 + (fileName[i] - '0');
    }
    // "0002-stock-totals.sql" gives 2; "0001-x.sql" gives 0, since no step leads to version 1.
    return version >= 2 ? version : 0;
}

std::vector<UpgradeStep> UpgradeSteps() {
    std::vector<UpgradeStep> steps = deliveredSteps();
    std::lock_guard lock(g_mutex);
    steps.insert(steps.end(), testSteps().begin(), testSteps().end());
    return steps;
}

int CurrentBookVersion() {
    std::lock_guard lock(g_mutex);
    return 1 + static_cast<int>(deliveredSteps().size() + testSteps().size());
}

void RegisterUpgradeCode(const std::string& name, UpgradeCode code) {
    std::lock_guard lock(g_mutex);
    codes()[name] = std::move(code);
}

UpgradeCode UpgradeCodeNamed(const std::string& name) {
    std::lock_guard lock(g_mutex);
    auto it = codes().find(name);
    // Returns a copy, so the code runs with the mutex released and may call these functions
    // itself.
    return it == codes().end() ? UpgradeCode{} : it->second;
}

void SetTestUpgradeSteps(std::vector<UpgradeStep> steps) {
    for (auto& step : steps)
        if (step.code.empty()) step.code = codeOf(step.sql);
    std::lock_guard lock(g_mutex);
    testSteps() = std::move(steps);
}

int RecordedBookVersion(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

BookVersion ReadBookVersion(sqlite3* db) {
    BookVersion result;
    result.version = RecordedBookVersion(db);
    if (result.version == -1) {
        result.refusal = std::string("无法读取账簿的数据版本：") + sqlite3_errmsg(db);
        return result;
    }
    const int current = CurrentBookVersion();
    if (result.version > current) {
        result.refusal = "账簿的数据版本为 " + std::to_string(result.version) + "，高于本程序的数据版本 " +
                         std::to_string(current) + "：它由更新版本的程序建立，本程序不能打开";
    } else if (result.version < 0) {
        result.refusal = "账簿的数据版本 " + std::to_string(result.version) + " 无法识别，本程序不能打开";
        // The unusable number is replaced by 0, while a too high one stays in the result beside
        // its refusal.
        result.version = 0;
    } else if (result.version == 0) {
        // Made before versions were recorded: version 1 if its layout is.
        const std::string differences = CompareBookLayout(db, 1);
        // No differences means version 1 in the result only; the book still records 0 until
        // ApplyUpgradeSteps writes a number.
        if (differences.empty())
            result.version = 1;
        else
            result.refusal = "账簿没有记录数据版本，其数据结构也不是本程序的任何版本（" + differences + "），本程序不能打开";
    }
    return result;
}

}  // namespace orvo
