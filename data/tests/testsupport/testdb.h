// Helpers shared by the data package's tests: a temporary program folder and
// a fresh database holding the tables the data module touches.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/appdir.h"
#include "common/log.h"
#include "data/bookversion.h"
#include "data/headershim.h"
#include "data/jet_functions.h"

namespace orvo::testing {

namespace fs = std::filesystem;

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "orvo-data-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The business tables an initialisation empties, and the base tables.
inline const std::vector<std::string>& ProfTables() {
    static const std::vector<std::string> t = {
        "t01a18", "t01a19", "t01a20", "t01a23", "t01a25", "t01a26", "t01a27", "t01a29", "t01a31", "t01a34",
        "t01a35", "t02a01", "t02a02", "t02a03", "t03a01", "t03a02", "t03a03", "t03a04", "t03a05", "t03a06",
        "t03a07", "t03a08", "t03a09", "t03a10", "t03a11", "t03a12", "t03a13", "t04a01", "t04a02", "t04a03",
        "t04a04", "t04a11", "t04a12", "t04a13", "t04a14", "t04a15", "t04a16", "t05a01", "t05a02", "t05a03",
        "t05a05", "t05a06", "t05a07", "t05a08", "t05a09", "t05a10", "t05a11", "t05a12", "t05a13", "t05a14",
        "t05a15", "t05a16", "t05a17", "t05a18", "t05a19", "t05a20", "t05a21", "t05a22", "t05a24", "t05a25",
        "t05a26", "t05a27", "t05a28", "t05a29"};
    return t;
}
inline const std::vector<std::string>& PlainBasicTables() {  // without t01a12 and t01a13
    static const std::vector<std::string> t = {"t01a01", "t01a02", "t01a03", "t01a04", "t01a05",
                                               "t01a06", "t01a07", "t01a09", "t01a10", "t01a21", "t01a22"};
    return t;
}

// The schema of the tests: the settings, operators, rights, functions,
// chart of accounts, period and stored-statement tables with their columns,
// every other table of the initialisation with one text column, and a
// table of typed columns.
inline std::string TestSchemaSql() {
    std::string sql = R"SQL(
create table t01a11 (id integer primary key autoincrement, a1 text, a2 text collate nocase, a3 text);
create table t01a12 (id integer primary key autoincrement, czydm text collate nocase, a2 text, a6 bit not null default 0);
create table t01a13 (id integer primary key autoincrement, czydm text collate nocase, mkdm text);
create table t01a14 (id integer primary key autoincrement, a2 text collate nocase, a8 bit default 0);
create table t01a08 (id integer primary key autoincrement, bh text, parent text, a16 currency, glkm text, isleaf bit);
create table t01a30 (id integer primary key autoincrement, a1 text);
create table t01a32 (id integer primary key autoincrement, a1 text);
create table t_types (id integer primary key autoincrement, i integer, l long, r real, c currency, n numeric,
                      b bit, yn yesno, bo boolean, d datetime, s varchar(50), m memo, t text);
)SQL";
    for (const auto& t : ProfTables()) sql += "create table " + t + " (id integer primary key autoincrement, a1 text);\n";
    for (const auto& t : PlainBasicTables())
        sql += "create table " + t + " (id integer primary key autoincrement, a1 text);\n";
    return sql;
}

inline void ExecOrFail(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    ASSERT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << "\n" << sql;
    sqlite3_free(msg);
}

// Creates a database file through the header-block VFS with the test schema
// plus `extraSql`, in WAL mode as the program keeps it, recorded as a book
// of this program's layout version (it is not brought forward).
inline void MakeDatabase(const fs::path& file, const std::string& extraSql = {}) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(OpenShimDatabase(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db), SQLITE_OK);
    RegisterJetFunctions(db);
    ExecOrFail(db, "begin;" + TestSchemaSql() + RewriteJetSql(extraSql) +
                       "pragma user_version=" + std::to_string(CurrentBookVersion()) +
                       "; commit; pragma journal_mode=wal;");
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

// A program folder in a temporary directory with data/erpdb.mdb; the
// process's program folder points at it for the life of the object.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& extraSql = {}) {
        SetProgramDir(dir_.path());
        MakeDatabase(DatabaseFile(), extraSql);
    }
    ~ProgramFolder() { SetProgramDir({}); }
    fs::path Path() const { return dir_.path(); }
    fs::path DatabaseFile() const { return dir_.path() / "data" / "erpdb.mdb"; }

private:
    TempDir dir_;
};

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Today's log text under the current program folder.
inline std::string LogText() { return ReadFile(logfile::GetLogFileName()); }

// Counts the occurrences of a text.
inline int CountOf(const std::string& hay, const std::string& needle) {
    int n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + needle.size())) ++n;
    return n;
}

}  // namespace orvo::testing
