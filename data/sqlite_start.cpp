#include "data/sqlite_start.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace orvo {

namespace {

std::atomic<bool> g_started{false};
PageMemory g_pageMemory = PageMemory::None;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "orvo: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

// One setting; SQLite refuses every setting once it has started.
void configure(const char* name, int rc) {
    if (rc == SQLITE_OK) return;
    fail(std::string("SQLite started before StartSqlite() set it up: sqlite3_config(") + name + ") answered " +
         std::to_string(rc) + " (" + sqlite3_errstr(rc) + "); StartSqlite() must run first in main(), before "
         "anything opens a connection");
}

PageMemory chosenPageMemory() {
    const char* text = std::getenv("ORVO_PAGE_MEMORY");
    if (!text || !*text) return PageMemory::None;
    for (const PageMemory choice : {PageMemory::Sqlite, PageMemory::None})
        if (std::strcmp(text, PageMemoryName(choice)) == 0) return choice;
    fail(std::string("ORVO_PAGE_MEMORY=") + text + " names no page memory: sqlite or none");
}

// SQLite's own slots (a book's page and its header each): as many as the
// main caches of the window's and the cost thread's connections hold (64 MB
// each). SQLite writes a link into every slot as it starts, so the whole
// region is resident from then on.
constexpr int kSqliteSlots = 2 * 16384;

// The page size of every book (the delivered one and those made from it),
// and a page with SQLite's header beside it, as a slot holds it.
constexpr int kBookPageBytes = 4096;
constexpr int pageSlotBytes(int pageHeaderBytes) { return (kBookPageBytes + pageHeaderBytes + 7) / 8 * 8; }

int pageHeaderBytes() {
    int bytes = 0;
    configure("SQLITE_CONFIG_PCACHE_HDRSZ", sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &bytes));
    return bytes;
}

// Answers the choice in force: a region that cannot be reserved leaves
// SQLite's allocator.
PageMemory setUpPageMemory(PageMemory choice) {
    switch (choice) {
    case PageMemory::Sqlite: {
        const int slotBytes = pageSlotBytes(pageHeaderBytes());
        const std::size_t bytes = static_cast<std::size_t>(slotBytes) * kSqliteSlots;
        void* region = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED) return PageMemory::None;
        configure("SQLITE_CONFIG_PAGECACHE", sqlite3_config(SQLITE_CONFIG_PAGECACHE, region, slotBytes, kSqliteSlots));
        return choice;
    }
    case PageMemory::None:
        break;
    }
    return PageMemory::None;
}

void start() {
    // A report's statements take and free memory for every group they sum
    // and every record they sort; SQLite's count of the memory in use,
    // which nothing here reads, takes a lock shared by the whole process at
    // each.
    configure("SQLITE_CONFIG_MEMSTATUS", sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0));
    // A statement journal (what a savepoint needs to roll back) is kept in
    // memory up to this size and only then written to a temporary file: a
    // save's accrual and commission rules each run in a savepoint whose
    // journal reaches some 0.5 to 1 MB, and the default 64 KB opened, wrote
    // and removed a temporary file for each. SQLite takes the whole limit as
    // one block as the journal starts, so the limit stays a few MB.
    configure("SQLITE_CONFIG_STMTJRNL_SPILL", sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 4 * 1024 * 1024));
    g_pageMemory = setUpPageMemory(chosenPageMemory());
    if (const int rc = sqlite3_initialize(); rc != SQLITE_OK)
        fail(std::string("SQLite does not start: ") + sqlite3_errstr(rc));
    g_started = true;
}

}  // namespace

void StartSqlite() {
    static std::once_flag once;
    std::call_once(once, start);
}

bool SqliteStarted() { return g_started; }

void RequireSqliteStarted(const char* what) {
    if (!g_started)
        fail(std::string(what) + " before StartSqlite() set SQLite up: StartSqlite() must run first in main()");
}

PageMemory PageMemoryInUse() { return g_pageMemory; }

const char* PageMemoryName(PageMemory choice) {
    switch (choice) {
    case PageMemory::Sqlite:
        return "sqlite";
    case PageMemory::None:
        break;
    }
    return "none";
}

}  // namespace orvo
