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

}  // namespace orvo
