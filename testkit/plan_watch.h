// The query plans of what a piece of code reads. A PlanWatch records the
// statements its connection runs while it lives (SQLite's statement trace);
// plansReading() then answers the plan of each distinct read whose text
// names one of the given tables. A test runs code as a page or a save does
// and checks that no read of a large table walks it whole or seeks its rows
// through an index that does not bound them: SQLite plans without
// statistics, by the schema alone, so a plan on a fresh book is the plan on
// a busy one.
#pragma once

#include <sqlite3.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace orvo::testkit {

struct ReadPlan {
    std::string sql;
    std::vector<std::string> steps;  // the plan's lines, as EXPLAIN QUERY PLAN words them

    // The steps that walk a whole table or index: every SCAN but those of a
    // subquery's or a WITH table's rows and of a constant row.
    std::vector<std::string> walks() const {
        std::set<std::string> ownRows;
        for (const auto& step : steps)
            for (const char* word : {"CO-ROUTINE ", "MATERIALIZE "})
                if (step.rfind(word, 0) == 0) ownRows.insert(step.substr(std::string(word).size()));
        std::vector<std::string> found;
        for (const auto& step : steps) {
            if (step.rfind("SCAN ", 0) != 0) continue;
            const std::string what = step.substr(5, step.find(' ', 5) == std::string::npos ? std::string::npos
                                                                                            : step.find(' ', 5) - 5);
            if (ownRows.count(what) || what.rfind("(subquery", 0) == 0 || step == "SCAN CONSTANT ROW") continue;
            found.push_back(step);
        }
        return found;
    }

    std::string text() const {
        std::string all = sql + "\n";
        for (const auto& step : steps) all += "  " + step + "\n";
        return all;
    }
};

// The plan of one statement on a connection (its parameters unbound, which
// plans as a value the statement does not know).
inline ReadPlan PlanOf(sqlite3* db, const std::string& sql) {
    ReadPlan plan{sql, {}};
    sqlite3_stmt* explain = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &explain, nullptr) == SQLITE_OK) {
        while (sqlite3_step(explain) == SQLITE_ROW)
            plan.steps.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(explain, 3)));
    } else {
        plan.steps.emplace_back(std::string("cannot be planned: ") + sqlite3_errmsg(db));
    }
    sqlite3_finalize(explain);
    return plan;
}

class PlanWatch {
public:
    // Reads only, or every statement (the writes' own reads: an UPDATE's or
    // DELETE's rows, an INSERT's SELECT) and the triggers they set off.
    enum class Record { Reads, Everything };

    explicit PlanWatch(sqlite3* db, Record record = Record::Reads) : db_(db), everything_(record == Record::Everything) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &PlanWatch::trace, this);
        ++Live();
    }
    ~PlanWatch() {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
        --Live();
    }
    // How many PlanWatches live: a module call then leaves the statement
    // trace to them (ModuleTest's watch of stored reads uses it too).
    static int& Live() {
        static int live = 0;
        return live;
    }
    PlanWatch(const PlanWatch&) = delete;
    PlanWatch& operator=(const PlanWatch&) = delete;

    std::vector<ReadPlan> plansReading(const std::vector<std::string>& tables) {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);  // the plans' own statements are not recorded
        std::vector<ReadPlan> plans;
        for (const std::string& sql : statements_) {
            bool names = false;
            for (const auto& table : tables) names = names || sql.find(table) != std::string::npos;
            if (names) plans.push_back(planOf(sql));
        }
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &PlanWatch::trace, this);
        return plans;
    }

    // The plan of every statement recorded and of every statement in the
    // body of every trigger they set off (its NEW and OLD values taken as
    // parameters, which plan as a value the statement does not know).
    std::vector<ReadPlan> allPlans() {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
        std::vector<ReadPlan> plans;
        for (const std::string& sql : statements_) plans.push_back(planOf(sql));
        for (const std::string& trigger : triggers_)
            for (const std::string& sql : triggerStatements(trigger)) plans.push_back(planOf(sql));
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &PlanWatch::trace, this);
        return plans;
    }

    const std::set<std::string>& triggers() const { return triggers_; }

private:
    ReadPlan planOf(const std::string& sql) { return PlanOf(db_, sql); }

    // The statements between a trigger's BEGIN and END, NEW.x and OLD.x
    // made parameters and RAISE(...), which only a trigger may run, NULL.
    std::vector<std::string> triggerStatements(const std::string& name) {
        std::string sql;
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", -1, &read,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(read, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(read) == SQLITE_ROW) sql = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
        }
        sqlite3_finalize(read);
        const std::size_t begin = sql.find(" BEGIN");
        const std::size_t end = sql.rfind("END");
        if (begin == std::string::npos || end == std::string::npos || end < begin) return {"-- no body: " + name};
        const std::string body = sql.substr(begin + 6, end - begin - 6);
        std::vector<std::string> statements;
        std::string current;
        bool quoted = false;
        for (std::size_t i = 0; i < body.size(); ++i) {
            const char c = body[i];
            if (c == '\'') quoted = !quoted;
            if (!quoted && (body.compare(i, 4, "NEW.") == 0 || body.compare(i, 4, "OLD.") == 0) &&
                (i == 0 || !(std::isalnum(static_cast<unsigned char>(body[i - 1])) || body[i - 1] == '_'))) {
                i += 4;
                while (i < body.size() && (std::isalnum(static_cast<unsigned char>(body[i])) || body[i] == '_')) ++i;
                --i;
                current += "?";
            } else if (!quoted && body.compare(i, 6, "RAISE(") == 0 &&
                       (i == 0 || !(std::isalnum(static_cast<unsigned char>(body[i - 1])) || body[i - 1] == '_'))) {
                bool inText = false;
                for (i += 6; i < body.size() && (inText || body[i] != ')'); ++i)
                    if (body[i] == '\'') inText = !inText;
                current += "NULL";
            } else if (!quoted && c == ';') {
                if (current.find_first_not_of(" \n\t") != std::string::npos) statements.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        if (current.find_first_not_of(" \n\t") != std::string::npos) statements.push_back(current);
        return statements;
    }

    static int trace(unsigned, void* context, void* statement, void* text) {
        auto* self = static_cast<PlanWatch*>(context);
        const char* sql = static_cast<const char*>(text);
        if (sql && sql[0] == '-' && sql[1] == '-') {  // a trigger's body, run by its statement
            const std::string comment(sql);
            const std::string prefix = "-- TRIGGER ";
            if (self->everything_ && comment.rfind(prefix, 0) == 0) self->triggers_.insert(comment.substr(prefix.size()));
            return 0;
        }
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        if (self->everything_ || sqlite3_stmt_readonly(stmt)) self->statements_.insert(sqlite3_sql(stmt));
        return 0;
    }

    sqlite3* db_;
    bool everything_;
    std::set<std::string> statements_;  // the reads, or every statement when everything_ is set
    std::set<std::string> triggers_;
};

}  // namespace orvo::testkit
