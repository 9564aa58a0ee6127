#include "data/page_memory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <thread>
#include <vector>

#include "data/headershim.h"
#include "data/sqlite_start.h"
#include "data/tests/testsupport/testdb.h"

namespace orvo {
namespace {

using testing::TempDir;

// The suite's main started SQLite with the page memory (the default
// choice); every case below relies on that.
class PageMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (PageMemoryInUse() != PageMemory::Own)
            GTEST_SKIP() << "ORVO_PAGE_MEMORY chose " << PageMemoryName(PageMemoryInUse());
        ASSERT_NE(HeaderShimVfs(), nullptr);
        ASSERT_GT(PageMemorySlotBytes(), 4096);
    }
};

TEST_F(PageMemoryTest, PageSizedBlocksComeFromTheSlotsAndComeBackToThem) {
    const int slot = PageMemorySlotBytes();
    void* page = sqlite3_malloc(slot);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(InPageMemory(page));
    EXPECT_EQ(sqlite3_msize(page), static_cast<sqlite3_uint64>(slot));
    std::memset(page, 0x5a, static_cast<std::size_t>(slot));
    sqlite3_free(page);
    // A slot given back is the next one taken.
    void* again = sqlite3_malloc(4096);
    EXPECT_EQ(again, page);
    sqlite3_free(again);

    // Every other size is SQLite's own allocator's.
    for (const int bytes : {1, 100, 4095, slot + 1, 65536}) {
        void* other = sqlite3_malloc(bytes);
        ASSERT_NE(other, nullptr) << bytes;
        EXPECT_FALSE(InPageMemory(other)) << bytes;
        EXPECT_GE(sqlite3_msize(other), static_cast<sqlite3_uint64>(bytes)) << bytes;
        std::memset(other, 1, static_cast<std::size_t>(bytes));
        sqlite3_free(other);
    }
}

TEST_F(PageMemoryTest, AResizedBlockKeepsItsBytes) {
    const int slot = PageMemorySlotBytes();
    auto* page = static_cast<unsigned char*>(sqlite3_malloc(slot));
    ASSERT_TRUE(InPageMemory(page));
    for (int i = 0; i < slot; ++i) page[i] = static_cast<unsigned char>(i * 7);

    // Within the slot's sizes the block stays where it is.
    EXPECT_EQ(sqlite3_realloc(page, 4100), page);

    // Out of them it moves to SQLite's allocator with its bytes, and the
    // slot is free again.
    auto* grown = static_cast<unsigned char*>(sqlite3_realloc(page, 3 * slot));
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(InPageMemory(grown));
    for (int i = 0; i < slot; ++i) ASSERT_EQ(grown[i], static_cast<unsigned char>(i * 7)) << i;
    void* reused = sqlite3_malloc(slot);
    EXPECT_EQ(reused, page);
    sqlite3_free(reused);

    // A block of SQLite's allocator resized to a page stays with it.
    auto* back = static_cast<unsigned char*>(sqlite3_realloc(grown, slot));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(InPageMemory(back));
    for (int i = 0; i < slot; ++i) ASSERT_EQ(back[i], static_cast<unsigned char>(i * 7)) << i;
    sqlite3_free(back);
}

// The window's and the cost thread's connections take and give back pages
// at once: no slot is handed to two of them.
TEST_F(PageMemoryTest, ThreadsNeverShareASlot) {
    const int slot = PageMemorySlotBytes();
    constexpr int kThreads = 4, kRounds = 20000, kHeld = 64;
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<unsigned char*> held;
            const auto mark = [&](int round) { return static_cast<unsigned char>(t * 61 + round); };
            std::vector<int> rounds;
            for (int round = 0; round < kRounds; ++round) {
                auto* page = static_cast<unsigned char*>(sqlite3_malloc(slot));
                if (!page) continue;
                std::memset(page, mark(round), static_cast<std::size_t>(slot));
                held.push_back(page);
                rounds.push_back(round);
                if (static_cast<int>(held.size()) == kHeld || round + 1 == kRounds) {
                    for (std::size_t i = 0; i < held.size(); ++i) {
                        const unsigned char want = mark(rounds[i]);
                        if (held[i][0] != want || held[i][slot / 2] != want || held[i][slot - 1] != want)
                            ++damaged[static_cast<std::size_t>(t)];
                        sqlite3_free(held[i]);
                    }
                    held.clear();
                    rounds.clear();
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(damaged[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

// What the slots are for: a book's pages in SQLite's cache, taken as they
// are read and given back as the cache is let go.
TEST_F(PageMemoryTest, ABooksCachedPagesTakeSlots) {
    TempDir dir;
    const auto file = dir.path() / "book.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(OpenShimDatabase(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA page_size=4096; CREATE TABLE t (a); "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO t SELECT randomblob(1000) FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    const std::size_t before = PageMemorySlotsTaken();
    sqlite3* reader = nullptr;
    ASSERT_EQ(OpenShimDatabase(file, SQLITE_OPEN_READONLY, &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "PRAGMA cache_size=-16384; SELECT total(length(a)) FROM t", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // Some 750 pages of 1,000-byte rows, all held in the cache.
    EXPECT_GE(PageMemorySlotsTaken(), before + 700);
    sqlite3_close(reader);
    EXPECT_LE(PageMemorySlotsTaken(), before + 10);
}

}  // namespace
}  // namespace orvo
