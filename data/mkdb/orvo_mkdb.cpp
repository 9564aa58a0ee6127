// orvo-mkdb [--version <n>] <output file> <sql file>...
//
// Builds a fresh database file from the repository's SQL files: removes any
// existing output, creates the file through the header-block VFS, applies
// every file in order inside one transaction, records the layout version
// (user_version, data/bookversion.h) when one is given, checks the foreign
// keys and leaves the file in WAL mode. The build uses it for the delivered
// book only, never for a program folder's data/erpdb.mdb. Any failure removes the output and ends with a
// non-zero exit status and a message naming the file and the error.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "data/headershim.h"
#include "data/jet_functions.h"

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

int fail(sqlite3* db, const fs::path& out, const std::string& message) {
    std::cerr << "orvo-mkdb: " << message << "\n";
    if (db) sqlite3_close_v2(db);
    removeOutput(out);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    long version = 0;
    if (argc > 2 && std::string(argv[1]) == "--version") {
        char* end = nullptr;
        version = std::strtol(argv[2], &end, 10);
        if (!end || *end || version < 1) {
            std::cerr << "orvo-mkdb: --version takes a whole number from 1\n";
            return 2;
        }
        first = 3;
    }
    if (argc < first + 1) {
        std::cerr << "usage: orvo-mkdb [--version <n>] <output file> <sql file>...\n";
        return 2;
    }
    const fs::path out = argv[first];
    removeOutput(out);
    std::error_code ec;
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);

    sqlite3* db = nullptr;
    if (orvo::OpenShimDatabase(out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db) != SQLITE_OK)
        return fail(db, out, "cannot create " + out.string() + ": " + (db ? sqlite3_errmsg(db) : "no VFS"));
    orvo::RegisterJetFunctions(db);

    std::string error;
    if (!exec(db, "BEGIN", error)) return fail(db, out, error);
    for (int i = first + 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) return fail(db, out, std::string("cannot read ") + argv[i]);
        std::stringstream text;
        text << in.rdbuf();
        if (!exec(db, orvo::RewriteJetSql(text.str()), error))
            return fail(db, out, std::string(argv[i]) + ": " + error);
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
