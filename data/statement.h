// A prepared statement of exactly one SQL statement, for the data module and
// its backup routines (not part of the package's interface).
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>

namespace orvo {

class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares the text (Jet function calls renamed, see jet_functions.h).
    // Refuses an empty text and a text that holds a second statement.
    bool prepare(sqlite3* db, std::string_view sql, std::string& error);
    // Steps to the end, handing every row to onRow; false with the engine's
    // message on failure.
    bool runToEnd(std::string& error, const std::function<void(sqlite3_stmt*)>& onRow = {});
    sqlite3_stmt* get() const { return stmt_; }
    // Whether the statement begins, ends or marks a transaction (BEGIN,
    // COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE).
    bool controlsTransaction() const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace orvo
