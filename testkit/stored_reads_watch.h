// Reads of the stored totals made outside ReadStoredTotals. A reader that
// reads a stored table without the call would read what its last refresh
// left, however stale: while a StoredReadsWatch lives, every statement its
// connection runs (SQLite's statement trace, so a statement kept prepared
// is seen on each run) that only reads and names a stored total's table
// while no ReadStoredTotals is open on the thread is recorded. Writes are
// left alone: the upkeep of the stored rows (a renumbered document's rows)
// writes them outside any reader. ModuleTest watches every call it makes
// through the dispatch.
#pragma once

#include <sqlite3.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "base/book/stored_reads.h"

namespace orvo::testkit {

// Whether `sql` names `table` as a word of its own (not inside a longer
// name), letter case ignored.
inline bool NamesTable(std::string_view sql, std::string_view table) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t at = 0; at + table.size() <= sql.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; same && i < table.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(sql[at + i])) == table[i];
        if (same && (at == 0 || !word(sql[at - 1])) &&
            (at + table.size() == sql.size() || !word(sql[at + table.size()])))
            return true;
    }
    return false;
}

class StoredReadsWatch {
public:
    explicit StoredReadsWatch(sqlite3* db) : db_(db), tables_(StoredTotalTables()) {
        addViewsOverStoredTables();
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StoredReadsWatch::trace, this);
    }
    ~StoredReadsWatch() {
        if (db_) sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    }
    StoredReadsWatch(const StoredReadsWatch&) = delete;
    StoredReadsWatch& operator=(const StoredReadsWatch&) = delete;

    // The statements that read a stored table outside the call, in the
    // order they ran.
    const std::vector<std::string>& strays() const { return strays_; }
    // The connection was closed while watched: there is no trace to take
    // away.
    void connectionClosed() { db_ = nullptr; }

private:
    // A view over a stored table (expense_rows over the keyed expense rows)
    // reads it: a statement naming the view is watched as one naming the
    // table.
    void addViewsOverStoredTables() {
        sqlite3_stmt* views = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name, sql FROM sqlite_master WHERE type = 'view'", -1, &views, nullptr) !=
            SQLITE_OK)
            return;
        std::vector<std::string> found;
        while (sqlite3_step(views) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(views, 0));
            const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(views, 1));
            if (!name || !sql) continue;
            for (const std::string& table : tables_)
                if (NamesTable(sql, table)) {
                    std::string lower(name);
                    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    found.push_back(std::move(lower));
                    break;
                }
        }
        sqlite3_finalize(views);
        tables_.insert(tables_.end(), found.begin(), found.end());
    }

    static int trace(unsigned, void* self, void* statement, void* text) {
        auto& watch = *static_cast<StoredReadsWatch*>(self);
        const std::string_view sql = static_cast<const char*>(text);
        // A trigger's statements are traced as "-- <trigger>".
        if (StoredReadOpen() || sql.starts_with("--") ||
            !sqlite3_stmt_readonly(static_cast<sqlite3_stmt*>(statement)))
            return 0;
        for (const std::string& table : watch.tables_)
            if (NamesTable(sql, table)) {
                watch.strays_.emplace_back(sql);
                break;
            }
        return 0;
    }

    sqlite3* db_;
    std::vector<std::string> tables_;
    std::vector<std::string> strays_;
};

}  // namespace orvo::testkit
