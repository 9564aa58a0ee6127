// The main of every test suite: SQLite set up for the process as the
// program sets it up (data/sqlite_start.h), before any test opens a book.
// A suite with a main of its own calls StartSqlite() there.
#include <gtest/gtest.h>

#include "data/sqlite_start.h"

int main(int argc, char** argv) {
    orvo::StartSqlite();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
