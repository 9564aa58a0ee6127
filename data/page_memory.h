#pragma once

#include <cstddef>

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
// Installs the allocator; it must run before SQLite starts (the file layer
// calls it as it loads). Answers whether SQLite takes it; when not (SQLite
// already started, or no region), SQLite keeps its own allocator.
bool InstallPageMemory();

// For the tests: the slots' size, whether a block is one of them, and how
// many slots are taken now.
int PageMemorySlotBytes();
bool InPageMemory(const void* block);
std::size_t PageMemorySlotsTaken();

}  // namespace orvo
