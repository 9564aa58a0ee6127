#include "data/sqlite_start.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/headershim.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

using testing::TempDir;

// Every way the file layer opens a book's file, before StartSqlite() ran.
TEST(SqliteStart, ABookOpenedBeforeTheStartEndsTheProcess) {
    // Nothing is made there: the process ends before the file is touched.
    const auto book = std::filesystem::temp_directory_path() / "orvo-book-opened-too-early.db";
    const std::vector<std::pair<const char*, std::function<void()>>> opens = {
        {"a connection",
         [&] {
             sqlite3* db = nullptr;
             OpenShimDatabase(book, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
         }},
        {"the stored header",
         [&] {
             HeaderBlock block{};
             ReadHeaderBlock(book, block);
         }},
        {"the count of open connections", [&] { ShimOpenCount(book); }},
    };
    for (const auto& [what, open] : opens)
        EXPECT_DEATH(open(), "A book's file was opened before StartSqlite\\(\\) set SQLite up") << what;
}

TEST(SqliteStart, AStartAfterSqliteStartedEndsTheProcess) {
    EXPECT_DEATH(
        {
            sqlite3* db = nullptr;
            sqlite3_open(":memory:", &db);
            StartSqlite();
        },
        "SQLite started before StartSqlite\\(\\) set it up: sqlite3_config\\(SQLITE_CONFIG_MEMSTATUS\\)");
}

TEST(SqliteStart, APageMemoryOfNoChoiceEndsTheProcess) {
    EXPECT_DEATH(
        {
            setenv("ORVO_PAGE_MEMORY", "fast", 1);
            StartSqlite();
        },
        "ORVO_PAGE_MEMORY=fast names no page memory: sqlite or none");
}

// A book of some 750 pages, written and then read whole through a cache
// that holds it; while the reader holds its pages, the slots of each kind
// in use. Answers the problems found on standard error (the process's exit
// status: 0 none).
int PagesGoWhereChosen(const char* chosen, PageMemory expected) {
    if (*chosen)
        setenv("ORVO_PAGE_MEMORY", chosen, 1);
    else
        unsetenv("ORVO_PAGE_MEMORY");
    StartSqlite();
    StartSqlite();  // a second call leaves the first one's settings
    int problems = 0;
    const auto expect = [&](bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "%s\n", what.c_str());
            ++problems;
        }
    };
    expect(SqliteStarted(), "not started");
    expect(PageMemoryInUse() == expected,
           std::string("page memory ") + PageMemoryName(PageMemoryInUse()) + ", not " + PageMemoryName(expected));

    TempDir dir;
    const auto file = dir.path() / "book.db";
    sqlite3* db = nullptr;
    OpenShimDatabase(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
    expect(sqlite3_exec(db,
                        "PRAGMA page_size=4096; CREATE TABLE t (a); "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        "INSERT INTO t SELECT randomblob(1000) FROM n",
                        nullptr, nullptr, nullptr) == SQLITE_OK,
           std::string("the book cannot be written: ") + sqlite3_errmsg(db));
    sqlite3_close(db);

    sqlite3* reader = nullptr;
    OpenShimDatabase(file, SQLITE_OPEN_READONLY, &reader);
    expect(sqlite3_exec(reader, "PRAGMA cache_size=-16384; SELECT total(length(a)) FROM t", nullptr, nullptr,
                        nullptr) == SQLITE_OK,
           "the book cannot be read");
    sqlite3_int64 sqliteSlots = 0, highest = 0, counted = 0;
    sqlite3_status64(SQLITE_STATUS_PAGECACHE_USED, &sqliteSlots, &highest, 0);
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &counted, &highest, 0);
    sqlite3_close(reader);

    const auto pages = [](sqlite3_int64 slots, bool used) { return used ? slots >= 700 : slots == 0; };
    expect(pages(sqliteSlots, expected == PageMemory::Sqlite), "SQLite's slots in use: " + std::to_string(sqliteSlots));
    // SQLite's count of its memory is off whatever the choice.
    expect(counted == 0, "memory counted: " + std::to_string(counted));
    return problems;
}

TEST(SqliteStart, EachPageMemoryServesTheBooksPages) {
    const struct {
        const char* chosen;
        PageMemory expected;
    } cases[] = {
        {"", PageMemory::None},
        {"sqlite", PageMemory::Sqlite},
        {"none", PageMemory::None},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(std::exit(PagesGoWhereChosen(c.chosen, c.expected)), ::testing::ExitedWithCode(0), "")
            << "ORVO_PAGE_MEMORY=" << c.chosen;
}

}  // namespace
}  // namespace orvo
