/*
 * Serves requests of about one book page from equal slots in a single reserved mapping and passes
 * other sizes to SQLite's own allocator. PageMemoryMethods sets up the mapping and slot size once,
 * and the hooks it returns rely on that having happened first. A block's address alone decides who
 * frees, resizes or measures it. The mutex guards the list of returned slots, the untouched mark
 * and the count.
 */
#include "data/page_memory.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

namespace orvo {

namespace {

// Address space reserved for the slots (touched only as slots are first
// taken): some 120,000 pages, several connections' full caches.
constexpr std::size_t kRegionBytes = std::size_t{512} << 20;

sqlite3_mem_methods g_system{};  // SQLite's own allocator
std::mutex g_mutex;
char* g_begin = nullptr;
char* g_end = nullptr;
char* g_untouched = nullptr;  // the region past the last slot handed out
void* g_returned = nullptr;   // slots given back, each holding the next
int g_slotBytes = 0;
std::size_t g_taken = 0;

bool ownSlot(const void* block) {
    // std::less orders pointers into unrelated blocks, which a plain < does not guarantee.
    const std::less<const void*> before;
    return g_begin && !before(block, g_begin) && before(block, g_end);
}

// Pages of another size come from SQLite's own allocator.
bool slotSized(int bytes) { return bytes >= kBookPageBytes && bytes <= g_slotBytes; }

void* takeSlot() {
    std::lock_guard lock(g_mutex);
    void* slot = g_returned;
    if (slot) {
        // The free slot's first bytes hold the link to the next one, so it must be read before the
        // caller overwrites the slot.
        std::memcpy(&g_returned, slot, sizeof g_returned);
    } else {
        if (g_end - g_untouched < g_slotBytes) return nullptr;
        slot = g_untouched;
        g_untouched += g_slotBytes;
    }
    ++g_taken;
    return slot;
}

void giveBack(void* slot) {
    std::lock_guard lock(g_mutex);
    std::memcpy(slot, &g_returned, sizeof g_returned);
    g_returned = slot;
    --g_taken;
}

void* pageMalloc(int bytes) {
    if (slotSized(bytes))
        if (void* slot = takeSlot()) return slot;
    // Also reached by page-sized requests once the region is used up, so size cannot tell where a
    // block came from.
    return g_system.xMalloc(bytes);
}

void pageFree(void* block) {
    if (ownSlot(block)) {
        giveBack(block);
        return;
    }
    g_system.xFree(block);
}

void* pageRealloc(void* block, int bytes) {
    if (!ownSlot(block)) return g_system.xRealloc(block, bytes);
    if (slotSized(bytes)) return block;
    void* moved = g_system.xMalloc(bytes);
    // The old slot stays taken and intact, as a failed realloc requires.
    if (!moved) return nullptr;
    // With 4200-byte slots, shrinking to 1000 copies 1000 bytes and growing to 8192 copies 4200.
    std::memcpy(moved, block, static_cast<std::size_t>(std::min(bytes, g_slotBytes)));
    giveBack(block);
    return moved;
}

int pageSize(void* block) { return ownSlot(block) ? g_slotBytes : g_system.xSize(block); }
int pageRoundup(int bytes) { return slotSized(bytes) ? g_slotBytes : g_system.xRoundup(bytes); }
int pageInit(void*) { return g_system.xInit(g_system.pAppData); }
void pageShutdown(void*) { g_system.xShutdown(g_system.pAppData); }

}  // namespace

const sqlite3_mem_methods* PageMemoryMethods(const sqlite3_mem_methods& system, int pageHeaderBytes) {
    static const sqlite3_mem_methods methods = {pageMalloc, pageFree,   pageRealloc,  pageSize,
                                                pageRoundup, pageInit, pageShutdown, nullptr};
    if (g_begin) return &methods;
    if (!system.xMalloc) return nullptr;
    void* region = ::mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                          -1, 0);
    if (region == MAP_FAILED) return nullptr;
    g_system = system;
    // A header of 100 bytes gives (4096 + 100 + 7) / 8 * 8 = 4200; multiples of 8 keep every slot
    // aligned.
    g_slotBytes = PageSlotBytes(pageHeaderBytes);
    g_begin = g_untouched = static_cast<char*>(region);
    g_end = g_begin + kRegionBytes;
    return &methods;
}

int PageMemorySlotBytes() { return g_slotBytes; }

bool InPageMemory(const void* block) { return ownSlot(block); }

std::size_t PageMemorySlotsTaken() {
    std::lock_guard lock(g_mutex);
    return g_taken;
}

}  // namespace orvo
