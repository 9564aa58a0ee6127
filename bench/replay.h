// The bare side of a page call taken from the call itself: the statements a
// call through the dispatch runs on the program's connection are recorded
// (SQLite's statement trace, their bound values read back from the expanded
// text), then prepared once and run again with the same values, every row
// read to its end. So the bare work is exactly the module's own SQL on the
// same file, whatever helper built it, without a copy of its text here.
// Header-only: shared by the benchmark programs that time many packages.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo::benchkit::replay {

// One statement a call ran: its text, its bound values by parameter index
// and how long it ran then (first step to reset).
struct RecordedStatement {
    std::string sql;
    std::vector<std::pair<int, SqlValue>> values;
    double ms = 0;
};

// What one call ran, in order; statements that change the book and
// transaction control are counted, not kept.
struct Recording {
    std::vector<RecordedStatement> statements;
    int writesLeftOut = 0;
};

namespace detail {

struct Parameter {
    std::size_t begin, end;
    std::string name;  // "?", "?NNN", ":name", "@name" or "$name"
};

// The parameters of a statement's text, outside quotes and comments.
inline std::vector<Parameter> parametersOf(const std::string& sql) {
    std::vector<Parameter> found;
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            std::size_t j = i + 1;
            while (j < sql.size() && !(sql[j] == c && (j + 1 >= sql.size() || sql[j + 1] != c)))
                j += sql[j] == c ? 2 : 1;
            i = j + 1;
        } else if (c == '[') {
            i = sql.find(']', i);
            i = i == std::string::npos ? sql.size() : i + 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            i = sql.find('\n', i);
            i = i == std::string::npos ? sql.size() : i + 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            i = sql.find("*/", i + 2);
            i = i == std::string::npos ? sql.size() : i + 2;
        } else if (c == '?') {
            std::size_t j = i + 1;
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
            found.push_back({i, j, sql.substr(i, j - i)});
            i = j;
        } else if ((c == ':' || c == '@' || c == '$') && i + 1 < sql.size() && word(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < sql.size() && word(sql[j])) ++j;
            found.push_back({i, j, sql.substr(i, j - i)});
            i = j;
        } else {
            ++i;
        }
    }
    return found;
}

// The value SQLite's expanded text shows at `pos` (a quoted text, NULL or a
// number); `pos` moves past it.
inline SqlValue valueAt(const std::string& text, std::size_t& pos) {
    if (text.compare(pos, 4, "NULL") == 0) {
        pos += 4;
        return std::monostate{};
    }
    if (text[pos] == '\'') {
        std::string value;
        std::size_t i = pos + 1;
        for (; i < text.size(); ++i) {
            if (text[i] == '\'') {
                if (i + 1 < text.size() && text[i + 1] == '\'') {
                    value += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            value += text[i];
        }
        pos = i + 1;
        return value;
    }
    std::size_t i = pos;
    bool real = false;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-' ||
                               text[i] == '+' || text[i] == '.' || text[i] == 'e' || text[i] == 'E')) {
        real = real || text[i] == '.' || text[i] == 'e' || text[i] == 'E';
        ++i;
    }
    if (i == pos) throw std::runtime_error("a bound value the replay cannot read: " + text.substr(pos, 40));
    const std::string number = text.substr(pos, i - pos);
    pos = i;
    if (real) return std::strtod(number.c_str(), nullptr);
    return static_cast<std::int64_t>(std::strtoll(number.c_str(), nullptr, 10));
}

// The values of a statement by parameter index, read from its expanded text
// (numbered as SQLite numbers them: "?" takes the next number, "?NNN" its
// own, a name the number of its first use).
inline std::vector<std::pair<int, SqlValue>> valuesOf(const std::string& sql, const std::string& expanded) {
    std::vector<std::pair<int, SqlValue>> values;
    std::map<std::string, int> numbers;
    int last = 0;
    std::size_t from = 0, pos = 0;
    for (const Parameter& p : parametersOf(sql)) {
        const std::string between = sql.substr(from, p.begin - from);
        if (expanded.compare(pos, between.size(), between) != 0)
            throw std::runtime_error("the expanded statement does not follow its text: " + sql.substr(0, 200));
        pos += between.size();
        int number;
        if (p.name == "?") {
            number = ++last;
        } else if (p.name[0] == '?') {
            number = std::atoi(p.name.c_str() + 1);
            last = std::max(last, number);
        } else if (auto seen = numbers.find(p.name); seen != numbers.end()) {
            number = seen->second;
        } else {
            number = numbers[p.name] = ++last;
        }
        SqlValue value = valueAt(expanded, pos);
        if (std::none_of(values.begin(), values.end(), [&](const auto& v) { return v.first == number; }))
            values.emplace_back(number, std::move(value));
        from = p.end;
    }
    return values;
}

struct Tracer {
    Recording recording;
    std::map<sqlite3_stmt*, std::size_t> running;  // statement -> its entry
    std::string error;
};

inline bool isTransactionControl(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::string head;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        head += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return head == "BEGIN" || head == "COMMIT" || head == "END" || head == "ROLLBACK" || head == "SAVEPOINT" ||
           head == "RELEASE";
}

inline int trace(unsigned event, void* context, void* p, void* x) {
    auto* tracer = static_cast<Tracer*>(context);
    auto* statement = static_cast<sqlite3_stmt*>(p);
    if (event == SQLITE_TRACE_STMT) {
        const char* text = static_cast<const char*>(x);
        if (text && text[0] == '-' && text[1] == '-') return 0;  // a trigger's body, run by its statement
        const std::string sql = sqlite3_sql(statement);
        if (isTransactionControl(sql)) return 0;
        if (!sqlite3_stmt_readonly(statement)) {
            ++tracer->recording.writesLeftOut;
            return 0;
        }
        char* expanded = sqlite3_expanded_sql(statement);
        try {
            if (!expanded) throw std::runtime_error("no expanded text for: " + sql.substr(0, 200));
            tracer->recording.statements.push_back({sql, valuesOf(sql, expanded), 0});
            tracer->running[statement] = tracer->recording.statements.size() - 1;
        } catch (const std::exception& e) {
            if (tracer->error.empty()) tracer->error = e.what();
        }
        sqlite3_free(expanded);
    } else if (event == SQLITE_TRACE_PROFILE) {
        if (auto found = tracer->running.find(statement); found != tracer->running.end()) {
            tracer->recording.statements[found->second].ms += *static_cast<sqlite3_int64*>(x) / 1e6;
            tracer->running.erase(found);
        }
    }
    return 0;
}

inline void bind(Statement& st, int number, const SqlValue& value) {
    if (std::holds_alternative<std::monostate>(value))
        st.null(number);
    else if (const auto* i = std::get_if<std::int64_t>(&value))
        st.integer(number, *i);
    else if (const auto* d = std::get_if<double>(&value))
        st.real(number, *d);
    else
        st.text(number, std::get<std::string>(value));
}

}  // namespace detail

// Runs one call through the dispatch with the statements it runs recorded;
// throws when the reply is no success or a statement cannot be recorded.
inline Recording Record(const std::string& model, const std::string& action, const std::string& param,
                        std::string* reply = nullptr) {
    sqlite3* db = ORVO_BaseDB->Connection();
    detail::Tracer tracer;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, detail::trace, &tracer);
    const std::string answer = call(model, action, param);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    if (!succeeded(answer)) throw std::runtime_error(model + " " + action + " " + param + " answered: " +
                                                     answer.substr(0, 300));
    if (!tracer.error.empty()) throw std::runtime_error(model + ": " + tracer.error);
    if (reply) *reply = answer;
    return std::move(tracer.recording);
}

// The timed loop of the recorded statements, each prepared once: every
// iteration binds and reads each one to its end, every value as text. The
// label counts statements and rows (and the writes left out).
inline void TimeRecorded(benchmark::State& state, const Recording& recording) {
    sqlite3* db = ORVO_BaseDB->Connection();
    std::vector<std::unique_ptr<Statement>> prepared;
    try {
        for (const auto& r : recording.statements) prepared.push_back(std::make_unique<Statement>(db, r.sql));
        std::int64_t rows = 0;
        std::size_t bytes = 0;
        for (auto _ : state) {
            rows = 0;
            bytes = 0;
            for (std::size_t i = 0; i < prepared.size(); ++i) {
                for (const auto& [number, value] : recording.statements[i].values)
                    detail::bind(*prepared[i], number, value);
                rows += prepared[i]->readAll(bytes);
            }
        }
        std::string label = std::to_string(prepared.size()) + " statements, " + std::to_string(rows) + " rows";
        if (recording.writesLeftOut) label += ", " + std::to_string(recording.writesLeftOut) + " writes left out";
        state.SetLabel(label);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The recorded statements that took longest when the call ran, each with
// its query plan, for a call that misses its aim.
inline void PrintSlowest(const std::string& what, const Recording& recording, std::size_t count = 3) {
    std::vector<const RecordedStatement*> order;
    for (const auto& r : recording.statements) order.push_back(&r);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->ms > b->ms; });
    double all = 0;
    for (const auto& r : recording.statements) all += r.ms;
    std::printf("\n%s: %zu statements, %.1f ms in SQLite when recorded\n", what.c_str(), order.size(), all);
    sqlite3* db = ORVO_BaseDB->Connection();
    for (std::size_t i = 0; i < order.size() && i < count; ++i) {
        std::printf("  %.1f ms: %s\n", order[i]->ms, order[i]->sql.substr(0, 700).c_str());
        try {
            Statement plan(db, "EXPLAIN QUERY PLAN " + order[i]->sql);
            for (const auto& [number, value] : order[i]->values) detail::bind(plan, number, value);
            while (plan.step())
                std::printf("    plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3)));
            plan.reset();
        } catch (const std::exception& e) {
            std::printf("    no plan: %s\n", e.what());
        }
    }
}

// The whole number a reply carries under the first of `keys` it has (a
// number or a text), 0 when none.
inline std::int64_t ReplyNumber(const std::string& reply, std::initializer_list<const char*> keys) {
    const auto parsed = Json::parse(reply);
    if (!parsed) return 0;
    for (const char* key : keys)
        if (const Json* v = parsed->find(key); v && !v->isNull()) {
            const std::string text = parsed->S(key);
            if (!text.empty()) return std::atoll(text.c_str());
        }
    return 0;
}

// A call timed through the dispatch beside its recorded statements, and the
// aim the summary holds it to.
struct Case {
    std::string what;
    Recording recording;
    double aimMs = 0;
    bool withinThreeTimesBare = false;  // a list page's aim
};

inline std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}

// Records the call (after one call that fills the caches the timed calls
// find filled) and registers "<what>/dispatch" and "<what>/bare".
inline void RegisterRecorded(const std::string& what, const std::string& model, const std::string& action,
                             const std::string& param, double aimMs, const std::string& note = "",
                             bool withinThreeTimesBare = false) {
    call(model, action, param);
    std::string reply;
    Recording recording = Record(model, action, param, &reply);
    Cases().push_back({what, recording, aimMs, withinThreeTimesBare});
    RegisterPair(
        what,
        [model, action, param, note](benchmark::State& state) {
            const std::string last = TimeCalls(state, model, action, param);
            state.SetLabel((note.empty() ? "" : note + ", ") + std::to_string(last.size()) + " bytes");
        },
        [recording](benchmark::State& state) { TimeRecorded(state, recording); });
}

// A paged list: its first, middle and last page of `rows` a page, the
// request's other members given as JSON members ("\"sdate\":...", or "").
// The number of rows is read from the first page's reply.
inline void RegisterListPages(const std::string& what, const std::string& model, const std::string& members,
                              double aimMs = 50, std::int64_t rows = 20, const std::string& rowsKey = "Rows") {
    const auto request = [&](std::int64_t page) {
        return "{" + members + (members.empty() ? "" : ",") + "\"page\":" + std::to_string(page) + ",\"" + rowsKey +
               "\":" + std::to_string(rows) + "}";
    };
    const std::string first = call(model, "GetList", request(1));
    if (!succeeded(first)) throw std::runtime_error(model + " answered: " + first.substr(0, 300));
    const std::int64_t total = ReplyNumber(first, {"total", "Total", "TotalCount"});
    for (std::int64_t which : {0, 1, 2}) {
        const std::int64_t page = PageNumber(which, total, rows);
        RegisterRecorded(what + "/" + PageName(which), model, "GetList", request(page), aimMs,
                         "page " + std::to_string(page) + " of " + std::to_string(total) + " rows", true);
    }
}

// The sizes of the book made when none is given: five years with every kind
// of document these programs load, smaller than the book the table runs on.
inline void SizeEveryKind(bookgen::GenerateOptions& options) {
    auto& spec = options.spec;
    spec.purchaseLines = 50000;
    spec.returnLines = 2000;
    spec.rebates = 2000;
    spec.transferLines = 5000;
    spec.stockAdjustmentLines = 5000;
    spec.inputInvoiceLines = 20000;
    spec.outputInvoiceLines = 20000;
    spec.salesLines = 200000;
    spec.salesReturnLines = 4000;
    spec.flowLines = 40000;
    spec.receipts = 20000;
    spec.receivableAdjustments = 3000;
    spec.taxPayments = 60;
    spec.expenseVouchers = 10000;
    spec.otherIncomes = 3000;
    spec.fundTransfers = 1000;
    spec.accountingVouchers = 1000;
    spec.salaryMonths = 24;
    spec.accrualRules = 5;
}

// The calls whose time through the dispatch missed their aim, each with its
// slowest statements and their plans.
inline void PrintMisses(const SummaryReporter& reporter) {
    reporter.PrintSummary({.nameWidth = 44});
    for (const Case& c : Cases()) {
        const auto dispatch = reporter.times().find(c.what + "/dispatch");
        const auto bare = reporter.times().find(c.what + "/bare");
        if (dispatch == reporter.times().end()) continue;
        const double ms = dispatch->second * 1e3;
        const double ratio = bare != reporter.times().end() && bare->second > 0 ? dispatch->second / bare->second : 0;
        if (ms >= c.aimMs || (c.withinThreeTimesBare && ratio > 3)) {
            std::printf("\nmissed: %s %.1f ms through the dispatch (ratio %.2f)", c.what.c_str(), ms, ratio);
            PrintSlowest(c.what, c.recording);
        }
    }
}

}  // namespace orvo::benchkit::replay
