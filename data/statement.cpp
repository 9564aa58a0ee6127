#include "data/statement.h"

#include <cstring>

#include "common/ascii_case.h"
#include "data/jet_functions.h"

namespace orvo {

bool Statement::prepare(sqlite3* db, std::string_view sql, std::string& error, StatementCache* cache) {
    release();
    db_ = db;
    if (cache && cache->lend(db, sql, *this)) return true;
    const std::string text = RewriteJetSql(sql);
    const char* tail = nullptr;
    // A statement kept in the cache lives long: SQLite then takes its memory
    // from the heap rather than from the connection's small lookaside pool.
    const unsigned flags = cache ? SQLITE_PREPARE_PERSISTENT : 0;
    if (sqlite3_prepare_v3(db, text.c_str(), static_cast<int>(text.size()), flags, &stmt_, &tail) != SQLITE_OK) {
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
    if (cache) cache->keep(sql, *this);
    return true;
}

void Statement::release() {
    if (cache_) {
        cache_->giveBack(*this);
    } else {
        sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
    cache_ = nullptr;
    entry_ = nullptr;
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
    return runWhile(error, [&](sqlite3_stmt* s) {
        if (onRow) onRow(s);
        return true;
    });
}

bool Statement::runWhile(std::string& error, const std::function<bool(sqlite3_stmt*)>& onRow) {
    if (!stmt_) {
        error = "语句未准备";
        return false;
    }
    for (;;) {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) return true;
        if (rc == SQLITE_ROW) {
            if (onRow(stmt_)) continue;
            sqlite3_reset(stmt_);
            return true;
        }
        error = sqlite3_errmsg(db_);
        sqlite3_reset(stmt_);
        return false;
    }
}

// ---------------------------------------------------------------- the cache

bool StatementCache::lend(sqlite3* db, std::string_view sql, Statement& to) {
    auto found = index_.find(sql);
    if (found == index_.end()) return false;
    Entries::iterator entry = found->second;
    if (entry->lent) return false;
    if (sqlite3_db_handle(entry->stmt) != db) {
        // Statements of an earlier connection: none of them can serve.
        clear();
        return false;
    }
    entry->lent = true;
    entries_.splice(entries_.begin(), entries_, entry);
    to.stmt_ = entry->stmt;
    to.cache_ = this;
    to.entry_ = &*entry;
    to.generation_ = generation_;
    return true;
}

void StatementCache::keep(std::string_view sql, Statement& to) {
    if (capacity_ == 0 || index_.count(sql)) return;  // the text's statement is lent out: this one is not kept
    entries_.push_front(Entry{std::string(sql), to.stmt_, true});
    index_.emplace(entries_.front().sql, entries_.begin());
    to.cache_ = this;
    to.entry_ = &entries_.front();
    to.generation_ = generation_;
    // Past the capacity, the statements used longest ago that are not lent.
    auto it = entries_.end();
    while (entries_.size() > capacity_ && it != entries_.begin()) {
        --it;
        if (it->lent) continue;
        sqlite3_finalize(it->stmt);
        index_.erase(it->sql);
        it = entries_.erase(it);
    }
}

void StatementCache::giveBack(Statement& from) {
    if (from.generation_ != generation_) {
        // Lent before the cache was cleared: its entry is gone.
        sqlite3_finalize(from.stmt_);
        return;
    }
    auto* entry = static_cast<Entry*>(from.entry_);
    sqlite3_reset(entry->stmt);
    sqlite3_clear_bindings(entry->stmt);
    entry->lent = false;
}

void StatementCache::clear() {
    for (Entry& entry : entries_)
        if (!entry.lent) sqlite3_finalize(entry.stmt);
    index_.clear();
    entries_.clear();
    ++generation_;
}

}  // namespace orvo
