#include "data/statement.h"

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
