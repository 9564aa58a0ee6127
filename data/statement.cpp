#include "data/statement.h"

#include <cstring>

#include "common/ascii_case.h"
#include "data/jet_functions.h"

namespace orvo {

bool Statement::prepare(sqlite3* db, std::string_view sql, std::string& error) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    db_ = db;
    const std::string text = RewriteJetSql(sql);
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &stmt_, &tail) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return false;
    }
    if (!stmt_) {
        error = "空的SQL语句";
        return false;
    }
    // Whatever follows the first statement must be blanks, comments or
    // semicolons; anything else is a second statement and is refused unrun.
    const char* end = text.c_str() + text.size();
    while (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* nextTail = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &nextTail);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) {
            error = "一次只能执行一条SQL语句";
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            return false;
        }
        if (nextTail == tail) break;
        tail = nextTail;
    }
    return true;
}

bool Statement::controlsTransaction() const {
    const char* p = stmt_ ? sqlite3_sql(stmt_) : nullptr;
    if (!p) return false;
    // Skip blanks and comments before the first word.
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* e = std::strstr(p + 2, "*/");
            p = e ? e + 2 : p + std::strlen(p);
        } else {
            break;
        }
    }
    std::string word;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) word += UpperAscii(*p++);
    return word == "BEGIN" || word == "COMMIT" || word == "END" || word == "ROLLBACK" || word == "SAVEPOINT" ||
           word == "RELEASE";
}

bool Statement::runToEnd(std::string& error, const std::function<void(sqlite3_stmt*)>& onRow) {
    if (!stmt_) {
        error = "语句未准备";
        return false;
    }
    for (;;) {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) return true;
        if (rc == SQLITE_ROW) {
            if (onRow) onRow(stmt_);
            continue;
        }
        error = sqlite3_errmsg(db_);
        sqlite3_reset(stmt_);
        return false;
    }
}

}  // namespace orvo
