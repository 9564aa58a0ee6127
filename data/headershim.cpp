/*
 * Swaps the first 16 bytes of a main database file on their way between SQLite and the disk.
 * HeaderShimVfs() registers a VFS whose vfsOpen() wraps the unix layer's file in a ShimFile; from
 * then on SQLite's calls reach the shim methods, where reads and writes translate the block and
 * the rest mainly hand the call down. Opens and closes of main files are counted per full path in
 * g_openFiles, under g_openMutex. LayerFile works beneath the shim, so the functions built on it
 * see bytes as stored; it needs the registration to have run, because that sets the pointer
 * realVfs() returns.
 */
#include "data/headershim.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "data/sqlite_start.h"

namespace orvo {

const HeaderBlock titlestr = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                              'o', 'r', 'm', 'a', 't', ' ', '3', 0x00};
// Must keep the length of the standard header, since the two are exchanged byte for byte. Files
// already stored with this block are recognised by it: after a change here shimRead() would show
// their old block as stored, and SQLite would not take them for databases.
const HeaderBlock titlestr2 = {'O', 'R', 'V', 'O', ' ', 'L', 'e', 'd',
                               'g', 'e', 'r', ' ', 'D', 'B', 0x1A, 0x04};

namespace {

constexpr const char* kVfsName = "orvo-header";
// Has to equal the size of HeaderBlock: it bounds the comparisons and the indexes into both
// blocks.
constexpr sqlite3_int64 kBlockSize = 16;

// Main database files open through the shim, by full path.
std::mutex g_openMutex;
// Open count by full path. An entry exists only while its count is above zero; vfsOpen() adds,
// shimClose() takes away.
std::map<std::string, int> g_openFiles;

// Null until registerShim() has filled in pAppData.
sqlite3_vfs* realVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

struct ShimFile {
    // Must stay the first member: SQLite holds a sqlite3_file pointer, and shim() casts that same
    // address back to the whole struct.
    sqlite3_file base;   // our methods
    sqlite3_file* real;  // the underlying file, allocated right after this struct
    const char* name;    // full path of a main database file (valid until close), else null
};

ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return shim(f)->real; }

// ---- io methods ----

int shimClose(sqlite3_file* f) {
    ShimFile* p = shim(f);
    // A null pMethods means the layer has nothing open, so there is nothing to close.
    int rc = p->real->pMethods ? p->real->pMethods->xClose(p->real) : SQLITE_OK;
    if (p->name) {
        std::lock_guard lock(g_openMutex);
        auto it = g_openFiles.find(p->name);
        // With two connections on one file, the first close takes the count from 2 to 1 and keeps
        // the entry; the second reaches 0 and removes it.
        if (it != g_openFiles.end() && --it->second <= 0) g_openFiles.erase(it);
        p->name = nullptr;
    }
    return rc;
}

int shimRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 ofst) {
    sqlite3_file* r = real(f);
    int rc = r->pMethods->xRead(r, buf, amt, ofst);
    if (!shim(f)->name || ofst >= kBlockSize) return rc;
    // A short read still goes on to the check, because the start of the file may have been read in
    // full. Its code is returned unchanged at the end, so SQLite still learns that the file ended
    // early.
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;

    // What is stored in the first 16 bytes decides: only our block is shown
    // as the standard header; anything else is shown as stored.
    unsigned char disk[kBlockSize];
    // A read from offset 0 of at least 16 bytes already holds the whole block. One that starts
    // inside the block or ends before its end cannot tell which header is stored, so the block is
    // read separately.
    if (ofst == 0 && amt >= kBlockSize) {
        std::memcpy(disk, buf, kBlockSize);
    } else if (r->pMethods->xRead(r, disk, kBlockSize, 0) != SQLITE_OK) {
        return rc;
    }
    if (std::memcmp(disk, titlestr2.data(), kBlockSize) != 0) return rc;
    auto* out = static_cast<unsigned char*>(buf);
    // Only the overlap with the block is replaced. For offset 8 and 4 bytes, end is min(16, 12) =
    // 12, and out[0..3] receives titlestr[8..11]. For offset 0 and 4096 bytes, end is 16 and the
    // rest of the page stays as read.
    const sqlite3_int64 end = std::min<sqlite3_int64>(kBlockSize, ofst + amt);
    for (sqlite3_int64 i = ofst; i < end; ++i) out[i - ofst] = titlestr[i];
    return rc;
}

// The unix file writes at most 128 KB - 1 bytes per call and takes a call
// that wrote nothing for a full disk. SQLite's pages stay below that, but a
// statement journal held in memory writes its whole buffer in one call when
// it outgrows the spill limit: such writes go down in pieces.
constexpr int kWritePiece = 64 * 1024;

int shimWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 ofst);

// Splits a long write and sends each piece back through shimWrite(), so the piece at offset 0
// still gets its header translated. 150000 bytes go down as 65536, 65536 and 18928. The first
// failure stops the loop and its code is returned; earlier pieces are then already written.
int writeInPieces(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 ofst) {
    const auto* in = static_cast<const unsigned char*>(buf);
    int rc = SQLITE_OK;
    for (int done = 0; done < amt && rc == SQLITE_OK; done += kWritePiece)
        rc = shimWrite(f, in + done, std::min(kWritePiece, amt - done), ofst + done);
    return rc;
}

int shimWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 ofst) {
    // Pieces are at most kWritePiece long, so the call back from writeInPieces() does not come
    // this way again and the recursion ends.
    if (amt > kWritePiece) return writeInPieces(f, buf, amt, ofst);
    sqlite3_file* r = real(f);
    if (!shim(f)->name || ofst >= kBlockSize) return r->pMethods->xWrite(r, buf, amt, ofst);

    const auto* in = static_cast<const unsigned char*>(buf);
    const sqlite3_int64 end = std::min<sqlite3_int64>(kBlockSize, ofst + amt);
    bool standard = true;
    // Compares just the part of the header this write covers; bytes from offset 16 on play no
    // role.
    for (sqlite3_int64 i = ofst; i < end; ++i) {
        if (in[i - ofst] != titlestr[i]) {
            standard = false;
            break;
        }
    }
    // Anything other than the standard header is stored as given. A file that holds the standard
    // header on disk is readable too, and takes on our block with the next write of its first
    // page.
    if (!standard) return r->pMethods->xWrite(r, buf, amt, ofst);
    // The buffer belongs to SQLite and may be its cached page, which must keep the standard
    // header, so the exchange is made in a copy.
    std::vector<unsigned char> copy(in, in + amt);
    for (sqlite3_int64 i = ofst; i < end; ++i) copy[i - ofst] = titlestr2[i];
    return r->pMethods->xWrite(r, copy.data(), amt, ofst);
}

int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int shimLock(sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); }
int shimUnlock(sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); }
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** pp) {
    sqlite3_file* r = real(f);
    // The shim reports version 3 whatever the layer offers, so the layer's version is checked on
    // each call before a newer method is touched: an older method table may not even contain the
    // field.
    if (r->pMethods->iVersion < 2 || !r->pMethods->xShmMap) return SQLITE_IOERR_SHMMAP;
    return r->pMethods->xShmMap(r, region, size, extend, pp);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* r = real(f);
    if (r->pMethods->iVersion < 2 || !r->pMethods->xShmLock) return SQLITE_IOERR_SHMLOCK;
    return r->pMethods->xShmLock(r, offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    if (r->pMethods->iVersion >= 2 && r->pMethods->xShmBarrier) r->pMethods->xShmBarrier(r);
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* r = real(f);
    if (r->pMethods->iVersion < 2 || !r->pMethods->xShmUnmap) return SQLITE_OK;
    return r->pMethods->xShmUnmap(r, deleteFlag);
}
// Memory-mapped pages bypass xRead: page 1 of the main file is never handed
// out mapped, so its header always passes the translation.
int shimFetch(sqlite3_file* f, sqlite3_int64 ofst, int amt, void** pp) {
    sqlite3_file* r = real(f);
    // A null page with SQLITE_OK is not an error: SQLite then falls back to xRead, and so to
    // shimRead().
    if ((shim(f)->name && ofst < kBlockSize) || r->pMethods->iVersion < 3 || !r->pMethods->xFetch) {
        *pp = nullptr;
        return SQLITE_OK;
    }
    return r->pMethods->xFetch(r, ofst, amt, pp);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 ofst, void* p) {
    sqlite3_file* r = real(f);
    if (r->pMethods->iVersion < 3 || !r->pMethods->xUnfetch) return SQLITE_OK;
    return r->pMethods->xUnfetch(r, ofst, p);
}

// The order is fixed by sqlite3_io_methods. Version 3 tells SQLite that the shared memory and the
// fetch methods are present.
const sqlite3_io_methods kShimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

// ---- vfs methods ----

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    ShimFile* p = shim(f);
    p->base.pMethods = nullptr;
    // SQLite allocates szOsFile bytes for each file, which registerShim() sets to the size of
    // ShimFile plus the layer's own size; the layer's file takes the second part.
    p->real = reinterpret_cast<sqlite3_file*>(p + 1);
    p->name = nullptr;
    // Zeroed so that a null pMethods after a failed xOpen reliably means that nothing was opened.
    std::memset(p->real, 0, realVfs(vfs)->szOsFile);
    int rc = realVfs(vfs)->xOpen(realVfs(vfs), name, p->real, flags, outFlags);
    if (rc != SQLITE_OK || !p->real->pMethods) {
        // Our own pMethods is still null here, so SQLite will not call shimClose() for this file;
        // what the layer opened has to be closed now.
        if (p->real->pMethods) p->real->pMethods->xClose(p->real);
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    // Journals, write-ahead logs and temporary files keep a null name, which is what switches
    // translation and counting off for them.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        p->name = name;
        std::lock_guard lock(g_openMutex);
        ++g_openFiles[name];
    }
    // Set last, once the open has succeeded: from here on SQLite calls shimClose(), which undoes
    // the count.
    p->base.pMethods = &kShimMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs* v, const char* name, int syncDir) {
    return realVfs(v)->xDelete(realVfs(v), name, syncDir);
}
int vfsAccess(sqlite3_vfs* v, const char* name, int flags, int* out) {
    return realVfs(v)->xAccess(realVfs(v), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* v, const char* name, int n, char* out) {
    return realVfs(v)->xFullPathname(realVfs(v), name, n, out);
}
void* vfsDlOpen(sqlite3_vfs* v, const char* name) { return realVfs(v)->xDlOpen(realVfs(v), name); }
void vfsDlError(sqlite3_vfs* v, int n, char* msg) { realVfs(v)->xDlError(realVfs(v), n, msg); }
void (*vfsDlSym(sqlite3_vfs* v, void* h, const char* sym))(void) {
    return realVfs(v)->xDlSym(realVfs(v), h, sym);
}
void vfsDlClose(sqlite3_vfs* v, void* h) { realVfs(v)->xDlClose(realVfs(v), h); }
int vfsRandomness(sqlite3_vfs* v, int n, char* out) {
    return realVfs(v)->xRandomness(realVfs(v), n, out);
}
int vfsSleep(sqlite3_vfs* v, int us) { return realVfs(v)->xSleep(realVfs(v), us); }
int vfsCurrentTime(sqlite3_vfs* v, double* t) { return realVfs(v)->xCurrentTime(realVfs(v), t); }
int vfsGetLastError(sqlite3_vfs* v, int n, char* msg) {
    return realVfs(v)->xGetLastError ? realVfs(v)->xGetLastError(realVfs(v), n, msg) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* t) {
    sqlite3_vfs* r = realVfs(v);
    if (r->iVersion >= 2 && r->xCurrentTimeInt64) return r->xCurrentTimeInt64(r, t);
    // The older method gives days as a fraction, the newer one milliseconds, and a day has
    // 86400000 of them. Day 2440587.5, the Unix epoch, becomes 210866760000000.
    double d = 0;
    int rc = r->xCurrentTime(r, &d);
    *t = static_cast<sqlite3_int64>(d * 86400000.0);
    return rc;
}
int vfsSetSystemCall(sqlite3_vfs* v, const char* name, sqlite3_syscall_ptr p) {
    // System call overrides exist from version 3 on; an older layer is reported as not knowing the
    // name.
    sqlite3_vfs* r = realVfs(v);
    return r->iVersion >= 3 && r->xSetSystemCall ? r->xSetSystemCall(r, name, p) : SQLITE_NOTFOUND;
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs* v, const char* name) {
    sqlite3_vfs* r = realVfs(v);
    return r->iVersion >= 3 && r->xGetSystemCall ? r->xGetSystemCall(r, name) : nullptr;
}
const char* vfsNextSystemCall(sqlite3_vfs* v, const char* name) {
    sqlite3_vfs* r = realVfs(v);
    return r->iVersion >= 3 && r->xNextSystemCall ? r->xNextSystemCall(r, name) : nullptr;
}

// Static because SQLite links this very struct into its list of VFSes and keeps using it after
// registration.
sqlite3_vfs g_shimVfs;
std::once_flag g_registerOnce;
bool g_registered = false;

void registerShim() {
    sqlite3_vfs* base = sqlite3_vfs_find("unix");
    // Without a VFS named "unix" the default one is wrapped; with none at all g_registered stays
    // false.
    if (!base) base = sqlite3_vfs_find(nullptr);
    if (!base) return;
    sqlite3_vfs& v = g_shimVfs;
    v.iVersion = 3;
    v.szOsFile = static_cast<int>(sizeof(ShimFile)) + base->szOsFile;
    v.mxPathname = base->mxPathname;
    v.pNext = nullptr;
    v.zName = kVfsName;
    v.pAppData = base;
    v.xOpen = vfsOpen;
    v.xDelete = vfsDelete;
    v.xAccess = vfsAccess;
    v.xFullPathname = vfsFullPathname;
    v.xDlOpen = vfsDlOpen;
    v.xDlError = vfsDlError;
    v.xDlSym = vfsDlSym;
    v.xDlClose = vfsDlClose;
    v.xRandomness = vfsRandomness;
    v.xSleep = vfsSleep;
    v.xCurrentTime = vfsCurrentTime;
    v.xGetLastError = vfsGetLastError;
    v.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    v.xSetSystemCall = vfsSetSystemCall;
    v.xGetSystemCall = vfsGetSystemCall;
    v.xNextSystemCall = vfsNextSystemCall;
    // The 0 keeps the shim from becoming the default, so connections that do not name it are
    // unaffected.
    g_registered = sqlite3_vfs_register(&v, 0) == SQLITE_OK;
}

// The full path SQLite uses for the file (the key of g_openFiles).
std::string fullPathOf(const std::filesystem::path& file) {
    // Asks the same layer that vfsFullPathname() forwards to, so that the key agrees with the name
    // vfsOpen() counted. The shim must be registered before this runs.
    sqlite3_vfs* base = realVfs(&g_shimVfs);
    std::string out(static_cast<std::size_t>(base->mxPathname) + 1, '\0');
    if (base->xFullPathname(base, file.c_str(), base->mxPathname + 1, out.data()) != SQLITE_OK)
        return std::filesystem::absolute(file).lexically_normal().string();
    // The layer writes a zero-terminated path into the larger buffer; without the cut the trailing
    // zeros would be part of the key and no lookup would match.
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace

const char* HeaderShimVfs() {
    RequireSqliteStarted("A book's file was opened");
    // Runs once per process, also when several threads arrive together. A failed registration is
    // not tried again, and later calls return null as well.
    std::call_once(g_registerOnce, registerShim);
    return g_registered ? kVfsName : nullptr;
}

int OpenShimDatabase(const std::filesystem::path& file, int flags, sqlite3** db) {
    *db = nullptr;
    const char* vfs = HeaderShimVfs();
    // *db is null in this case, which sqlite3_close() accepts.
    if (!vfs) return SQLITE_ERROR;
    return sqlite3_open_v2(file.c_str(), db, flags, vfs);
}

int ShimOpenCount(const std::filesystem::path& file) {
    // Called for its effect too: fullPathOf() needs the layer that registration sets.
    if (!HeaderShimVfs()) return 0;
    const std::string key = fullPathOf(file);
    std::lock_guard lock(g_openMutex);
    auto it = g_openFiles.find(key);
    return it == g_openFiles.end() ? 0 : it->second;
}

namespace {

// A file opened through the unix file layer beneath the shim, as a main
// database file (so that the layer finds the process's other connections
// to it), for a read or a write outside any connection. Its close leaves
// the descriptor to the layer, which keeps it while a lock on the file is
// held.
class LayerFile {
public:
    // Does not throw on a failed open but leaves methods_ null. Callers must check open() first,
    // since the other methods use methods_ unchecked.
    LayerFile(const std::filesystem::path& file, int flags) {
        if (!HeaderShimVfs()) return;
        vfs_ = realVfs(&g_shimVfs);
        // The layer takes a name as SQLite hands it a database's: followed
        // by its (empty) parameters.
        name_ = sqlite3_create_filename(fullPathOf(file).c_str(), "", "", 0, nullptr);
        handle_ = static_cast<sqlite3_file*>(sqlite3_malloc(vfs_->szOsFile));
        if (!name_ || !handle_) return;
        std::memset(handle_, 0, static_cast<std::size_t>(vfs_->szOsFile));
        int out = 0;
        if (vfs_->xOpen(vfs_, name_, handle_, flags | SQLITE_OPEN_MAIN_DB, &out) == SQLITE_OK &&
            handle_->pMethods)
            methods_ = handle_->pMethods;
    }
    ~LayerFile() {
        if (handle_ && handle_->pMethods) {
            // Also gives back a shared lock left over when lockExclusive() got only halfway.
            if (locked_) handle_->pMethods->xUnlock(handle_, SQLITE_LOCK_NONE);
            handle_->pMethods->xClose(handle_);
        }
        // Freed only after xClose, because the layer may use the handle and the name until then.
        // Both calls accept null, which covers a constructor that stopped early.
        sqlite3_free(handle_);
        sqlite3_free_filename(name_);
    }
    LayerFile(const LayerFile&) = delete;
    LayerFile& operator=(const LayerFile&) = delete;

    bool open() const { return methods_ != nullptr; }
    bool size(std::uint64_t& out) {
        sqlite3_int64 bytes = 0;
        if (methods_->xFileSize(handle_, &bytes) != SQLITE_OK || bytes < 0) return false;
        out = static_cast<std::uint64_t>(bytes);
        return true;
    }
    // Reads what there is of `count` bytes from the start (the layer fills
    // past the end with zeros and says the read was short).
    bool readStart(unsigned char* out, std::size_t count) {
        const int rc = methods_->xRead(handle_, out, static_cast<int>(count), 0);
        return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
    }
    // The file held as a writer holds it: no reader or writer of any
    // process (nor of this one) has it meanwhile.
    bool lockExclusive() {
        // SQLite's locking goes up in steps: from no lock only a shared one may be requested, and
        // exclusive comes after it. locked_ is set in between so the destructor releases the lock
        // even if the second step fails.
        if (methods_->xLock(handle_, SQLITE_LOCK_SHARED) != SQLITE_OK) return false;
        locked_ = true;
        return methods_->xLock(handle_, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK;
    }
    bool writeStart(const unsigned char* in, std::size_t count) {
        // True only after the sync has succeeded as well, not merely the write.
        return methods_->xWrite(handle_, in, static_cast<int>(count), 0) == SQLITE_OK &&
               methods_->xSync(handle_, SQLITE_SYNC_NORMAL) == SQLITE_OK;
    }

private:
    sqlite3_vfs* vfs_ = nullptr;
    sqlite3_filename name_ = nullptr;
    sqlite3_file* handle_ = nullptr;
    const sqlite3_io_methods* methods_ = nullptr;
    bool locked_ = false;
};

}  // namespace

bool ReadStoredStart(const std::filesystem::path& file, std::size_t count, std::vector<unsigned char>& bytes,
                     std::uint64_t& size) {
    LayerFile stored(file, SQLITE_OPEN_READONLY);
    if (!stored.open() || !stored.size(size)) return false;
    // Asks for no more than the file has: with count 16, a file of 10 bytes gives 10 bytes. An
    // empty file gives an empty vector and true, without a read.
    bytes.assign(static_cast<std::size_t>(std::min<std::uint64_t>(count, size)), 0);
    return bytes.empty() || stored.readStart(bytes.data(), bytes.size());
}

bool ReadHeaderBlock(const std::filesystem::path& file, HeaderBlock& out) {
    std::vector<unsigned char> bytes;
    std::uint64_t size = 0;
    // Here a short file is a failure, unlike in ReadStoredStart(); out is left untouched.
    if (!ReadStoredStart(file, out.size(), bytes, size) || bytes.size() != out.size()) return false;
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return true;
}

bool WriteHeaderBlock(const std::filesystem::path& file, const HeaderBlock& block) {
    // An idle connection that uses a rollback journal holds no lock, so lockExclusive() alone
    // would not notice it; the count does for this process.
    if (ShimOpenCount(file) > 0) return false;
    LayerFile stored(file, SQLITE_OPEN_READWRITE);
    std::uint64_t size = 0;
    // Each step runs only if the one before succeeded, so nothing is written without the exclusive
    // lock. The block goes down untranslated, and the lock ends when stored is destroyed.
    return stored.open() && stored.size(size) && size >= block.size() && stored.lockExclusive() &&
           stored.writeStart(block.data(), block.size());
}

}  // namespace orvo
