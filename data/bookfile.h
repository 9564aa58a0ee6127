// A book file that cannot be read as a book: how an open tells, and what the
// user is told.
//
// Before SQLite reads a book, its length and its first 100 bytes are looked
// at: that costs one read whatever the size of the book. SQLite then reads
// the first page and the whole schema (data/datamodule.h). A full
// integrity check reads every page, minutes for a book of some years, so no
// open runs one: damage further in shows when its pages are read.
#pragma once

#include <filesystem>
#include <string>

namespace orvo {

// Why `file` cannot be a book, judged from its length and its first 100
// bytes without opening it as a database; "" when nothing is wrong with
// them. Refused: an empty file (no book at all); a file that begins with
// neither our header block nor SQLite's header, or is too short to hold
// one (not a database); a page size SQLite does not know; a file shorter
// than its header says, or ending inside a page (truncated). The length is
// not judged while a write-ahead log or a rollback journal beside the file
// holds pages the open brings back.
std::string UnreadableBookReason(const std::filesystem::path& file);

// The reason given for a book SQLite could not read: its result code
// (SQLITE_NOTADB or SQLITE_CORRUPT, extended or not) and message. "" for
// any other failure, which is not the file's fault.
std::string UnreadableBookReason(int sqliteCode, const std::string& message);

// The newest backup in `folder`: of its files named ORVODB_*.bak or
// ORVODB_*.mdb, the one written last; empty when there is none.
std::filesystem::path NewestBackup(const std::filesystem::path& folder);

// What the user can do about a book this program does not open for the
// layout version it records (`foundVersion`; 0 or less when it records none
// this program knows), said after the refusal: a book of a later program
// opens with a program of that version or later; or, the book moved aside,
// a backup of this program's version (or an earlier one, which is brought
// forward) restores in its place through the settings page.
std::string RefusedVersionAdvice(int foundVersion);

// What the user is told about a book that cannot be read: the file, the
// reason, the newest backup in the program folder's BackUP/ (or that there
// is none) and how to restore one through the settings page.
std::string UnreadableBookMessage(const std::filesystem::path& file, const std::string& reason,
                                  const std::filesystem::path& programDir);

}  // namespace orvo
