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

class PlanWatch {
public:
    explicit PlanWatch(sqlite3* db) : db_(db) { sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &PlanWatch::trace, this); }
    ~PlanWatch() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    PlanWatch(const PlanWatch&) = delete;
    PlanWatch& operator=(const PlanWatch&) = delete;

    std::vector<ReadPlan> plansReading(const std::vector<std::string>& tables) {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);  // the plans' own statements are not recorded
        std::vector<ReadPlan> plans;
        for (const std::string& sql : reads_) {
            bool names = false;
            for (const auto& table : tables) names = names || sql.find(table) != std::string::npos;
            if (!names) continue;
            ReadPlan plan{sql, {}};
            sqlite3_stmt* explain = nullptr;
            if (sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &explain, nullptr) == SQLITE_OK) {
                while (sqlite3_step(explain) == SQLITE_ROW)
                    plan.steps.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(explain, 3)));
            } else {
                plan.steps.emplace_back(std::string("cannot be planned: ") + sqlite3_errmsg(db_));
            }
            sqlite3_finalize(explain);
            plans.push_back(std::move(plan));
        }
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &PlanWatch::trace, this);
        return plans;
    }

private:
    static int trace(unsigned, void* context, void* statement, void* text) {
        const char* sql = static_cast<const char*>(text);
        if (sql && sql[0] == '-' && sql[1] == '-') return 0;  // a trigger's body, run by its statement
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        if (sqlite3_stmt_readonly(stmt)) static_cast<PlanWatch*>(context)->reads_.insert(sqlite3_sql(stmt));
        return 0;
    }

    sqlite3* db_;
    std::set<std::string> reads_;
};

}  // namespace orvo::testkit
