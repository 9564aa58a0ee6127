/*
 * Decides whether a database has exactly the schema objects it should have, and words the
 * differences for the user. A connection's schema table is read into a map keyed by lower-case
 * name, with each definition reduced to a canonical text, so that two layouts compare by plain
 * string equality. The expected side goes through the same reader: the embedded schema and upgrade
 * texts are run in a database in memory, and the result is kept for later calls. One mutex covers
 * both the replaceable schema text and that store. Failures on either side give a message rather
 * than agreement.
 */
#include "data/booklayout.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>

#include "common/ascii_case.h"
#include "data/bookversion.h"
#include "data/jet_functions.h"

namespace orvo {

namespace {

// The name keeps its spelling for messages; the table is lower-cased by readLayout, so that letter
// case alone never counts as a difference.
struct SchemaObject {
    std::string type, name, table, definition;  // definition normalised
};
using Layout = std::map<std::string, SchemaObject>;  // by lower-case name

const char* kindName(const std::string& type) {
    if (type == "table") return "数据表";
    if (type == "index") return "索引";
    if (type == "view") return "视图";
    if (type == "trigger") return "触发器";
    return "对象";
}

// SQLite's own tables a book may hold, with the only definitions SQLite
// gives them.
const std::map<std::string, std::string>& ownTables() {
    // Written as NormaliseDefinition puts them out (lower case, no blank after a comma), since
    // they are compared with its result directly.
    static const std::map<std::string, std::string> tables = {
        {"sqlite_sequence", "create table sqlite_sequence(name,seq)"},
        {"sqlite_stat1", "create table sqlite_stat1(tbl,idx,stat)"},
        {"sqlite_stat4", "create table sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"},
    };
    return tables;
}

bool startsWithSqlite(const std::string& lowerName) { return lowerName.rfind("sqlite_", 0) == 0; }

// The layout of a connection's main database; nothing when the schema
// cannot be read.
std::optional<Layout> readLayout(sqlite3* db, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_master", -1, &st, nullptr) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return std::nullopt;
    }
    Layout layout;
    int rc;
    auto text = [&](int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return p ? std::string(p) : std::string();
    };
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        SchemaObject o{text(0), text(1), LowerAscii(text(2)), NormaliseDefinition(text(3))};
        const bool noDefinition = sqlite3_column_type(st, 3) == SQLITE_NULL;
        const std::string key = LowerAscii(o.name);
        // Indexes SQLite makes for a table's constraints follow from the
        // table's definition, which is compared.
        if (noDefinition && o.type == "index" && key.rfind("sqlite_autoindex_", 0) == 0) continue;
        // A real definition begins with "create", so this mark cannot equal one.
        if (noDefinition) o.definition = "(none)";
        // Two names that differ only in case share a key. The later one replaces the earlier, but
        // its marked definition no longer matches, so the clash is reported instead of hidden.
        if (layout.count(key)) o.definition += " (repeated)";
        layout[key] = std::move(o);
    }
    sqlite3_finalize(st);
    // A read that stops early yields no layout at all; a partial one would show the unread objects
    // as missing.
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return std::nullopt;
    }
    return layout;
}

std::string g_expectedSchema;  // "" for the delivered book's
// Guards g_expectedSchema and the layouts expectedLayout has built; that function does not lock,
// so its caller must hold this while using the reference it returns.
std::mutex g_mutex;

// The expected layout of a version, built once per schema and version in a
// database in memory.
const Layout& expectedLayout(int version) {
    static std::map<std::pair<std::string, int>, Layout> built;
    // A schema set by SetExpectedBookSchema is the same for every version, so all versions share
    // the entry under 1. With the text part of the key, changing the schema never finds a layout
    // built from another one.
    const auto key = std::make_pair(g_expectedSchema, g_expectedSchema.empty() ? version : 1);
    if (auto it = built.find(key); it != built.end()) return it->second;
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    RegisterJetFunctions(db);
    std::vector<std::string> texts;
    if (g_expectedSchema.empty()) {
        for (const auto& f : DeliveredSchemaFiles()) texts.push_back(RewriteJetSql(f.sql));
        for (const auto& step : UpgradeSteps())
            if (step.version <= version) texts.push_back(RewriteJetSql(step.sql));
    } else {
        texts.push_back(RewriteJetSql(g_expectedSchema));
    }
    std::string error;
    for (const auto& sql : texts) {
        char* msg = nullptr;
        // After the first failure the remaining texts are skipped, which keeps the first message.
        if (error.empty() && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            error = msg ? msg : "?";
            sqlite3_free(msg);
        }
    }
    auto layout = readLayout(db, error);
    sqlite3_close(db);
    // A schema of ours that does not build is a fault of the build; with
    // no expected layout, every file is refused.
    return built[key] = layout && error.empty() ? std::move(*layout) : Layout{};
}

}  // namespace

// Blanks and comments only set a flag, and the next token decides whether a blank is written.
// "CREATE TABLE  T ( a INT )" becomes "create table t(a int)": a blank stays between "a" and
// "int", but none beside a bracket.
std::string NormaliseDefinition(const std::string& sql) {
    // Bytes from 0x80 up belong to UTF-8 letters, so names in Chinese count as words and keep the
    // blank between them.
    auto isWord = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; };
    std::string out;
    bool gap = false;  // blanks or a comment since the last token
    const std::size_t n = sql.size();
    for (std::size_t i = 0; i < n;) {
        const char c = sql[i];
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            gap = true;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            // A comment left open runs to the end of the text.
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            gap = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            gap = true;
            ++i;
            continue;
        }
        // One blank where two words meet, none elsewhere.
        if (gap && !out.empty() && isWord(static_cast<unsigned char>(out.back())) && isWord(static_cast<unsigned char>(c)))
            out += ' ';
        gap = false;
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // Quoted texts and names are kept as written.
            const char close = c == '[' ? ']' : c;
            out += c;
            ++i;
            // The whole quoted part is consumed here, so "--" or capitals inside it are not taken
            // for a comment or folded. In 'it''s' the doubled quote is copied as a pair and the
            // text goes on to the last quote; a bracketed name ends at its first "]".
            while (i < n) {
                out += sql[i];
                if (sql[i] == close) {
                    if (close != ']' && i + 1 < n && sql[i + 1] == close) {  // a doubled quote
                        out += sql[++i];
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        ++i;
    }
    return out;
}

void SetExpectedBookSchema(std::string schemaSql) {
    std::lock_guard lock(g_mutex);
    g_expectedSchema = std::move(schemaSql);
}

std::string CompareBookLayout(sqlite3* db) { return CompareBookLayout(db, CurrentBookVersion()); }

std::string CompareBookLayout(sqlite3* db, int version) {
    std::string error;
    const auto found = readLayout(db, error);
    if (!found) return "无法读取数据结构：" + error;
    std::lock_guard lock(g_mutex);
    const Layout& expected = expectedLayout(version);
    if (expected.empty()) return "本程序的数据结构无法建立";

    // Tables first: a missing or extra table says most about the file.
    std::vector<std::pair<int, std::string>> ranked;
    auto differ = [&](const std::string& type, std::string text) {
        const int rank = type == "table" ? 0 : type == "trigger" ? 1 : type == "view" ? 2 : 3;
        ranked.emplace_back(rank, std::move(text));
    };
    for (const auto& [key, o] : *found) {
        // Names SQLite reserves are judged against ownTables alone; any other object under such a
        // name is reported as extra.
        if (startsWithSqlite(key)) {
            auto own = ownTables().find(key);
            if (o.type != "table" || own == ownTables().end() || o.definition != own->second)
                differ(o.type, std::string("多出") + kindName(o.type) + " " + o.name);
            continue;
        }
        auto it = expected.find(key);
        if (it == expected.end()) {
            differ(o.type, std::string("多出") + kindName(o.type) + " " + o.name);
        } else if (it->second.type != o.type || it->second.table != o.table ||
                   it->second.definition != o.definition) {
            differ(it->second.type, std::string(kindName(it->second.type)) + " " + it->second.name + " 的定义不同");
        }
    }
    for (const auto& [key, o] : expected) {
        // SQLite's own tables may be absent from a sound book, so they are never reported as
        // missing.
        if (startsWithSqlite(key) || found->count(key)) continue;
        differ(o.type, std::string("缺少") + kindName(o.type) + " " + o.name);
    }
    // Stable, so within one kind the extra and changed objects stay in name order, ahead of the
    // missing ones.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> differences;
    for (auto& [rank, text] : ranked) differences.push_back(std::move(text));
    if (differences.empty()) return {};
    std::string message;
    // With seven differences, five are named and the message ends with the total, 7.
    const std::size_t shown = std::min<std::size_t>(differences.size(), 5);
    for (std::size_t i = 0; i < shown; ++i) message += (i ? "；" : "") + differences[i];
    if (differences.size() > shown) message += "；等共 " + std::to_string(differences.size()) + " 处不同";
    return message;
}

}  // namespace orvo
