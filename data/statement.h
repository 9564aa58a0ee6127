// A prepared statement of exactly one SQL statement, for the data module and
// its backup routines (not part of the package's interface), and the cache
// of prepared statements the data module keeps per connection.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvo {

class StatementCache;

class Statement {
public:
    Statement() = default;
    ~Statement() { release(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares the text (Jet function calls renamed, see jet_functions.h).
    // Refuses an empty text and a text that holds a second statement.
    // With a cache, a statement of the same text that the cache holds and
    // nobody is using is taken instead, and the statement goes back to the
    // cache when this object is done with it; a text that fails to prepare
    // leaves nothing in the cache.
    bool prepare(sqlite3* db, std::string_view sql, std::string& error, StatementCache* cache = nullptr);
    // Steps to the end, handing every row to onRow; false with the engine's
    // message on failure.
    bool runToEnd(std::string& error, const std::function<void(sqlite3_stmt*)>& onRow = {});
    // The same, stopping (and resetting the statement) at the first row
    // onRow answers false for; true when it stopped or reached the end.
    bool runWhile(std::string& error, const std::function<bool(sqlite3_stmt*)>& onRow);
    sqlite3_stmt* get() const { return stmt_; }
    // Whether the statement begins, ends or marks a transaction (BEGIN,
    // COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE).
    bool controlsTransaction() const;

private:
    friend class StatementCache;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    // Set while the statement is lent by a cache: the cache, its entry and
    // the cache's generation when it was lent.
    StatementCache* cache_ = nullptr;
    void* entry_ = nullptr;
    std::uint64_t generation_ = 0;

    // Finalizes the statement, or gives it back to its cache.
    void release();
};

// The prepared statements of one connection, kept for reuse and keyed by
// the exact text given. Preparing a text costs far more than running most
// of the statements a save or a list page runs, and a save runs the same
// few texts for each of its lines.
//
// A cached statement is lent to one Statement at a time: a text asked for
// again while its statement is lent (a nested call, a SQL function running
// a statement of its own) gets a statement prepared for that use alone. A
// statement given back is reset and its bindings cleared, so it holds no
// read lock and no caller's values. Past the capacity, the statement used
// longest ago that is not lent is finalized. SQLite prepares a cached
// statement again by itself when the schema has changed since.
//
// clear() must run before the connection closes: it finalizes every cached
// statement; one lent at that moment is finalized when given back.
class StatementCache {
public:
    explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    void clear();
    std::size_t size() const { return entries_.size(); }

private:
    friend class Statement;
    struct Entry {
        std::string sql;
        sqlite3_stmt* stmt = nullptr;
        bool lent = false;
    };
    using Entries = std::list<Entry>;  // most recently used first

    std::size_t capacity_;
    Entries entries_;
    std::unordered_map<std::string_view, Entries::iterator> index_;  // keys view Entry::sql
    std::uint64_t generation_ = 0;

    // Lends the cached statement of the text when it is free.
    bool lend(sqlite3* db, std::string_view sql, Statement& to);
    // Keeps a statement just prepared for the text, lent to `to`; not kept
    // when the text's cached statement is lent out.
    void keep(std::string_view sql, Statement& to);
    void giveBack(Statement& from);
};

}  // namespace orvo
