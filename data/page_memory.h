#pragma once

#include <cstddef>

struct sqlite3_mem_methods;

namespace orvo {

// SQLite's page cache holds each page of a book in a block of its own (the
// page and SQLite's header for it), takes one for every page it reads or
// writes, and gives them all back whenever the cache is cleared: a
// connection's cache is cleared each time another connection commits, so
// the cost thread refills thousands of them after every save. Blocks of
// that size (a page, up to the header) are taken from a region reserved
// once, kept on a list of equal slots as they come back, and never handed
// back to the system; every other request goes to SQLite's own allocator.
// Taken from the C library instead, those blocks cost the cost thread's
// first run after a sale today a tenth to a quarter of its time.
//
// The allocator to give SQLite (SQLITE_CONFIG_MALLOC, which StartSqlite()
// sets when ORVO_PAGE_MEMORY chooses it): `system` is SQLite's own
// allocator (SQLITE_CONFIG_GETMALLOC), which takes every other request, and
// `pageHeaderBytes` the header SQLite keeps beside each page
// (SQLITE_CONFIG_PCACHE_HDRSZ). Null when the region cannot be reserved.
const sqlite3_mem_methods* PageMemoryMethods(const sqlite3_mem_methods& system, int pageHeaderBytes);

// The page size of every book (the delivered one and those made from it),
// and a page with SQLite's header beside it, as a slot holds it.
inline constexpr int kBookPageBytes = 4096;
constexpr int PageSlotBytes(int pageHeaderBytes) { return (kBookPageBytes + pageHeaderBytes + 7) / 8 * 8; }

// For the tests: the slots' size, whether a block is one of them, and how
// many slots are taken now.
int PageMemorySlotBytes();
bool InPageMemory(const void* block);
std::size_t PageMemorySlotsTaken();

}  // namespace orvo
