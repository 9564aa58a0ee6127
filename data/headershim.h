// The stored database file carries a 16-byte block of our own in place of
// SQLite's file header, so that the file does not open as a plain SQLite
// database. A thin VFS over the default unix VFS hides the exchange from
// SQLite: reads of the main database file show the standard header where the
// block is stored, and writes of the standard header store the block. Only
// the main database file is translated; rollback journals, WAL and shared
// memory files pass through untouched (their copies of page 1 keep the
// standard header, and every way back into the main file - checkpoint,
// rollback, backup - goes through the translating write).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

struct sqlite3;

namespace orvo {

using HeaderBlock = std::array<unsigned char, 16>;

// SQLite's standard header: "SQLite format 3" and a zero byte.
extern const HeaderBlock titlestr;
// Our own block, stored over the standard header on disk.
extern const HeaderBlock titlestr2;

// Name of the translating VFS; registers it on first use (not as default).
// Every open of a book's file passes here: it ends the process when
// StartSqlite() has not set SQLite up yet (data/sqlite_start.h).
const char* HeaderShimVfs();

// Opens a connection through the translating VFS (sqlite3_open_v2 flags).
// Returns the SQLite result code; *db is set even on failure (close it).
int OpenShimDatabase(const std::filesystem::path& file, int flags, sqlite3** db);

// Number of connections in this process that hold the file open as their
// main database through the translating VFS.
int ShimOpenCount(const std::filesystem::path& file);

// Files of the book are opened outside a connection only through SQLite's
// own unix file layer, never with a descriptor of our own. SQLite's locks
// on a file are POSIX locks, which belong to the process: closing any
// descriptor of the file drops every one of them, so a plain open and
// close beside a connection leaves that connection believing it holds a
// lock nobody holds, and another process may then checkpoint and remove
// the write-ahead log under it. The file layer knows the process's every
// connection to a file and keeps a descriptor open until the last lock on
// the file is given up.

// A file's length and its first `count` bytes as stored (our block where it
// is stored; fewer bytes when the file is shorter). False when the file
// cannot be opened or read.
bool ReadStoredStart(const std::filesystem::path& file, std::size_t count, std::vector<unsigned char>& bytes,
                     std::uint64_t& size);

// The first 16 bytes of a file; false when it is shorter or unreadable.
bool ReadHeaderBlock(const std::filesystem::path& file, HeaderBlock& out);

// Writes a block over the first 16 bytes of an existing file of at least 16
// bytes, holding the file exclusively as SQLite's writers do meanwhile.
// Refused (false) while a connection of this process has the file open,
// or while any process holds a lock on it (a connection of another
// process, in the middle of its work or keeping a write-ahead log).
bool WriteHeaderBlock(const std::filesystem::path& file, const HeaderBlock& block);

}  // namespace orvo
