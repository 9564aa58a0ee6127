// The program's folder: every relative path of the system (Logs/, data/,
// BackUP/, html/, img/) hangs below it.
#pragma once

#include <filesystem>

namespace orvo {

// The folder of the running executable unless overridden.
std::filesystem::path ProgramDir();
// Points the program folder elsewhere (tests, the command-line driver).
void SetProgramDir(const std::filesystem::path& dir);

// The empty book a program folder is delivered with, <folder>/delivered/
// erpdb.mdb: the template of the user's book, data/erpdb.mdb.
std::filesystem::path DeliveredBookFile(const std::filesystem::path& programDir);
std::filesystem::path DeliveredBookFile();

// The book of a program folder, <folder>/data/erpdb.mdb.
std::filesystem::path BookFile(const std::filesystem::path& programDir);

// Whether `path` names the book `book`, by any spelling or link, or a file
// kept beside it while it is in use: SQLite's write-ahead log, shared
// memory and rollback journal, and the lock file of the processes that have
// it open. Such a file is no backup to restore, and no place to write a
// backup or an export to: writing it destroys the book, and even opening
// and closing it drops the locks SQLite holds on it.
bool IsBookOrBeside(const std::filesystem::path& path, const std::filesystem::path& book);

}  // namespace orvo
