// orvo-mkdb [--version <n>] <output file> <sql file>...
// orvo-mkdb --print-layout <book file> [<output file>]
// orvo-mkdb --help
//
// Builds a fresh database file from the repository's SQL files: removes any
// existing output, creates the file through the header-block VFS, applies
// every file in order inside one transaction, records the layout version
// (user_version, data/bookversion.h) when one is given, checks the foreign
// keys and leaves the file in WAL mode. The build uses it for the delivered
// book only, never for a program folder's data/erpdb.mdb. Any failure removes the output and ends with a
// non-zero exit status and a message naming the file and the error.
//
// With --print-layout it writes the layout of an existing book (its
// tables, indexes, views and triggers as its schema table holds them) to
// the output file, or to standard output: each definition with its line
// ends and trailing blanks trimmed and its empty lines left out, ordered by
// kind and then by name, after a line giving the book's layout version.
// The build prints the delivered book's this way, and db/current.sql keeps
// it in the repository, so that every step's change to the layout shows
// in review.
//
// --help prints the usage on standard output; any other argument starting
// with "-" that is not one of the options above is refused with the usage
// and a non-zero exit, before any file is touched.

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "data/headershim.h"
#include "data/jet_functions.h"
#include "data/sqlite_start.h"

namespace fs = std::filesystem;

namespace {

void removeOutput(const fs::path& out) {
    std::error_code ec;
    fs::remove(out, ec);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(out.string() + suffix, ec);
}

bool exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

constexpr char kUsage[] =
    "usage: orvo-mkdb [--version <n>] <output file> <sql file>...\n"
    "       orvo-mkdb --print-layout <book file> [<output file>]\n"
    "       orvo-mkdb --help\n";

int refuseUsage() {
    std::cerr << kUsage;
    return 2;
}

int fail(sqlite3* db, const fs::path& out, const std::string& message) {
    std::cerr << "orvo-mkdb: " << message << "\n";
    if (db) sqlite3_close_v2(db);
    removeOutput(out);
    return 1;
}

// A definition as the layout prints it: tabs as four blanks, no blank at
// a line's end, no empty line.
std::string TrimmedDefinition(const std::string& sql) {
    std::string out, line;
    std::istringstream lines(sql);
    while (std::getline(lines, line)) {
        std::string expanded;
        for (const char c : line) {
            if (c == '\t') expanded += "    ";
            else if (c != '\r') expanded += c;
        }
        const std::size_t end = expanded.find_last_not_of(' ');
        if (end == std::string::npos) continue;
        out += (out.empty() ? "" : "\n") + expanded.substr(0, end + 1);
    }
    return out;
}

// The layout of the book open on `db`, as described at the top.
bool LayoutText(sqlite3* db, std::string& text, std::string& error) {
    sqlite3_stmt* st = nullptr;
    const char* query =
        "SELECT sql FROM main.sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 WHEN 'view' THEN 2 ELSE 3 END, "
        "lower(name), name";
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return false;
    }
    text = "-- The book's layout at version " + std::to_string(sqlite3_column_int(st, 0)) +
           ", as its schema table holds it (orvo-mkdb --print-layout).\n";
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, query, -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        text += "\n" + TrimmedDefinition(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ";\n";
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// orvo-mkdb --print-layout <book file> [<output file>]; the output file is
// written aside and renamed into place.
int PrintLayout(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return refuseUsage();
    sqlite3* db = nullptr;
    std::string text, error;
    if (!fs::exists(args[0]) ||
        orvo::OpenShimDatabase(args[0], SQLITE_OPEN_READONLY, &db) != SQLITE_OK || !LayoutText(db, text, error)) {
        std::cerr << "orvo-mkdb: cannot read the layout of " << args[0] << ": "
                  << (db ? sqlite3_errmsg(db) : "no such file") << " " << error << "\n";
        sqlite3_close_v2(db);
        return 1;
    }
    sqlite3_close_v2(db);
    if (args.size() == 1) {
        std::cout << text;
        return std::cout ? 0 : 1;
    }
    const fs::path out = args[1], aside = args[1] + ".new";
    {
        std::ofstream file(aside, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file) {
            std::cerr << "orvo-mkdb: cannot write " << aside.string() << "\n";
            return 1;
        }
    }
    std::error_code ec;
    fs::rename(aside, out, ec);
    if (ec) {
        std::cerr << "orvo-mkdb: cannot write " << out.string() << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto isOption = [](const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; };
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return std::cout ? 0 : 1;
    }
    orvo::StartSqlite();
    if (!args.empty() && args[0] == "--print-layout") {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (std::any_of(rest.begin(), rest.end(), isOption)) return refuseUsage();
        return PrintLayout(rest);
    }
    // Only the first argument may be an option (--version with its number);
    // anything else like an option is a mistake, not a file to write or read.
    std::size_t first = 0;
    long version = 0;
    if (!args.empty() && args[0] == "--version") {
        if (args.size() < 2) return refuseUsage();
        char* end = nullptr;
        version = std::strtol(args[1].c_str(), &end, 10);
        if (!end || *end || version < 1) {
            std::cerr << "orvo-mkdb: --version takes a whole number from 1\n";
            return 2;
        }
        first = 2;
    }
    if (first >= args.size() || std::any_of(args.begin() + static_cast<std::ptrdiff_t>(first), args.end(), isOption))
        return refuseUsage();
    const fs::path out = args[first];
    removeOutput(out);
    std::error_code ec;
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);

    sqlite3* db = nullptr;
    if (orvo::OpenShimDatabase(out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db) != SQLITE_OK)
        return fail(db, out, "cannot create " + out.string() + ": " + (db ? sqlite3_errmsg(db) : "no VFS"));
    orvo::RegisterJetFunctions(db);

    std::string error;
    if (!exec(db, "BEGIN", error)) return fail(db, out, error);
    for (std::size_t i = first + 1; i < args.size(); ++i) {
        std::ifstream in(args[i], std::ios::binary);
        if (!in) return fail(db, out, "cannot read " + args[i]);
        std::stringstream text;
        text << in.rdbuf();
        if (!exec(db, orvo::RewriteJetSql(text.str()), error))
            return fail(db, out, args[i] + ": " + error);
    }
    // Reference rows are inserted with the keys off; they must agree anyway.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA foreign_key_check", -1, &st, nullptr) != SQLITE_OK)
        return fail(db, out, sqlite3_errmsg(db));
    if (sqlite3_step(st) == SQLITE_ROW) {
        std::string table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string parent = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        sqlite3_finalize(st);
        return fail(db, out, "foreign key violation: a row of " + table + " names a missing row of " + parent);
    }
    sqlite3_finalize(st);
    if (version && !exec(db, "PRAGMA user_version=" + std::to_string(version), error)) return fail(db, out, error);
    if (!exec(db, "COMMIT", error)) return fail(db, out, error);
    if (!exec(db, "PRAGMA journal_mode=WAL", error)) return fail(db, out, error);
    if (sqlite3_close(db) != SQLITE_OK) return fail(nullptr, out, "closing the database failed");

    orvo::HeaderBlock head{};
    if (!orvo::ReadHeaderBlock(out, head) || head != orvo::titlestr2)
        return fail(nullptr, out, "the header block was not written");
    return 0;
}
