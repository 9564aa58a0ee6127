// SQLite's settings for the whole process (its allocator, its page memory,
// its statement journals, its memory count) can only be set before SQLite
// starts, and SQLite starts on its own at the first connection opened. So
// every program that opens a book (the program, its tools, the benchmarks,
// the test suites) calls StartSqlite() first in main(), before anything
// else touches SQLite; the file layer refuses to open a book before it ran.
#pragma once

namespace orvo {

// Where SQLite's page cache takes the memory of its pages from, chosen at
// start-up by the environment variable ORVO_PAGE_MEMORY (so that the two
// can be timed against each other):
//   none    SQLite's allocator, block by block (the default);
//   sqlite  SQLite's own page slots (SQLITE_CONFIG_PAGECACHE), a region
//           reserved at start-up, falling back to the allocator once full.
//           The analyses over a whole book read some 8 % faster from it, but
//           SQLite links every slot as it starts: some 0.2 s and 140 MB more
//           for every process, the program's start and each orvo-call.
enum class PageMemory { Sqlite, None };

// Sets SQLite up for the process and starts it. Ends the process with a
// message when SQLite has already started (some code touched SQLite before
// it: the settings would hold only in part) or when ORVO_PAGE_MEMORY names
// no choice. A later call does nothing.
void StartSqlite();

// Whether StartSqlite() has run.
bool SqliteStarted();

// Ends the process with a message naming `what` when StartSqlite() has not
// run: the file layer's check before it opens a book.
void RequireSqliteStarted(const char* what);

// The choice StartSqlite() made, and its name as ORVO_PAGE_MEMORY spells it.
PageMemory PageMemoryInUse();
const char* PageMemoryName(PageMemory choice);

}  // namespace orvo
