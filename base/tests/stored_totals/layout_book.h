// A book's layout in memory, for the tests of the triggers the
// declarations make: version 1's schema and the delivered steps, those up
// to a step or all, with the functions every connection has.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/booklayout.h"
#include "data/bookversion.h"
#include "data/jet_functions.h"

namespace orvo::totalstest {

class LayoutBook {
public:
    // The steps up to `lastStep` (its file name), or all.
    explicit LayoutBook(const std::string& lastStep = {}) {
        sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        RegisterJetFunctions(db_);
        for (const SchemaFile& file : DeliveredSchemaFiles()) run(RewriteJetSql(file.sql));
        for (const UpgradeStep& step : UpgradeSteps()) {
            run(RewriteJetSql(step.sql));
            if (step.name == lastStep) break;
        }
    }
    ~LayoutBook() { sqlite3_close(db_); }
    LayoutBook(const LayoutBook&) = delete;
    LayoutBook& operator=(const LayoutBook&) = delete;

    void run(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            ADD_FAILURE() << (message ? message : "?") << "\n" << sql.substr(0, 300);
            sqlite3_free(message);
        }
    }
    // Runs a statement whose failure (a constraint) is part of the case:
    // both books answer it alike or what they keep shows the difference.
    int tryRun(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << "\n" << sql;
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string>& row = out.emplace_back();
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                row.emplace_back(text ? text : "NULL");
            }
        }
        sqlite3_finalize(st);
        return out;
    }

    // What keeps the book's trigger or view `name` from being the one made
    // (its table `table`, "" for a view, and text `sql`): "" when it is.
    std::string unlikeMade(const std::string& name, const std::string& table, const std::string& sql) {
        const auto found = rows("SELECT tbl_name, sql FROM sqlite_master WHERE name = '" + name + "'");
        if (found.size() != 1) return "the book has no " + name + ": a step must bring\n" + sql;
        if (!table.empty() && found[0][0] != table) return name + " is on " + found[0][0] + ", not on " + table;
        if (NormaliseDefinition(found[0][1]) != NormaliseDefinition(sql))
            return "the book's " + name + " is not the one made:\n" + sql;
        return "";
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace orvo::totalstest
