// The fixture of the tests of a book across versions: a program folder in
// a temporary folder, the repository's book of the first layout version,
// the tests' own upgrade steps after the delivered ones, and access to the
// book's file as it is.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/appdir.h"
#include "common/util.h"
#include "data/booklayout.h"
#include "data/bookversion.h"
#include "data/headershim.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {

namespace fs = std::filesystem;
using testing::TempDir;

// A book of layout version 1 with base data and documents, as a backup file.
// It was written once by the benchmark generator (orvo-bookgen with a year of
// small sizes) on the version 1 delivered book; it stays as it is, standing
// for the books users keep from that version.
inline fs::path FirstVersionBackup() { return fs::path(ORVO_SOURCE_DIR) / "data/tests/fixtures/book-v1.bak"; }

// A book file opened as it is, closed with the object.
class Raw {
public:
    explicit Raw(const fs::path& file) { OpenShimDatabase(file, SQLITE_OPEN_READWRITE, &db_); }
    ~Raw() { sqlite3_close_v2(db_); }
    sqlite3* get() const { return db_; }
    std::string value(const std::string& sql) const {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    }
    void exec(const std::string& sql) const { testing::ExecOrFail(db_, sql); }

private:
    sqlite3* db_ = nullptr;
};

inline std::vector<fs::path> Backups(const fs::path& programDir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(programDir / "BackUP", ec)) files.push_back(e.path());
    return files;
}

class BookVersions : public ::testing::Test {
protected:
    void SetUp() override {
        SetExpectedBookSchema({});
        SetProgramDir(dir_.path());
        fs::create_directories(dir_.path() / "data");
        next_ = CurrentBookVersion() + 1;
    }
    void TearDown() override {
        SetTestUpgradeSteps({});
        SetProgramDir({});
    }

    fs::path book() const { return dir_.path() / "data" / "erpdb.mdb"; }
    fs::path dir() const { return dir_.path(); }

    // The first-version book as the program folder's book.
    void placeFirstVersionBook() { ASSERT_TRUE(DecompressFile(FirstVersionBackup(), book())); }

    // A step after the delivered ones, numbered on from them.
    UpgradeStep step(int offset, const std::string& sql, const std::string& code = {}) const {
        char name[64];
        std::snprintf(name, sizeof name, "%04d-test-step.sql", next_ + offset);
        return {next_ + offset, name, sql, code};
    }

    // The tests' step: a new table filled from the products, an index.
    UpgradeStep productsStep() const {
        return step(0,
                    "create table test_step_products (spdm text, a3 text);\n"
                    "insert into test_step_products select spdm, a3 from t01a03;\n"
                    "create index t01a03_test_step on t01a03 (a3);\n");
    }

    TempDir dir_;
    int next_ = 0;
};

}  // namespace orvo
