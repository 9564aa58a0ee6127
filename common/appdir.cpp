/*
 * Finds the program's folder, names the delivered and the working book below it, and recognises
 * paths that lead to a book. The folder is an override guarded by one mutex or, while that is
 * empty, the running executable's folder, with the current directory as the last resort.
 */
#include "common/appdir.h"

#include <mutex>
#include <string>
#include <system_error>

namespace orvo {
namespace {
std::mutex g_dirMutex;
std::filesystem::path g_override;
}  // namespace

std::filesystem::path ProgramDir() {
    {
        std::lock_guard lock(g_dirMutex);
        if (!g_override.empty()) return g_override;
    }
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

void SetProgramDir(const std::filesystem::path& dir) {
    std::lock_guard lock(g_dirMutex);
    // An empty path removes the override. A relative one is fixed against the current directory
    // now, so a later change of directory cannot move it.
    g_override = dir.empty() ? dir : std::filesystem::absolute(dir);
}

}  // namespace orvo

namespace orvo {

std::filesystem::path DeliveredBookFile(const std::filesystem::path& programDir) {
    return programDir / "delivered" / "erpdb.mdb";
}

std::filesystem::path DeliveredBookFile() { return DeliveredBookFile(ProgramDir()); }

std::filesystem::path BookFile(const std::filesystem::path& programDir) { return programDir / "data" / "erpdb.mdb"; }

bool IsBookOrBeside(const std::filesystem::path& path, const std::filesystem::path& book) {
    namespace fs = std::filesystem;
    if (path.empty() || book.empty()) return false;
    std::error_code ec;
    const auto resolved = [](const fs::path& p) {
        std::error_code error;
        fs::path full = fs::weakly_canonical(fs::absolute(p, error), error);
        return error ? fs::absolute(p, error).lexically_normal() : full;
    };
    const fs::path target = resolved(path);
    const std::string stored = resolved(book).string();
    // The suffixes are added to the resolved book, so a linked book is matched beside its real
    // file.
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"}) {
        const fs::path beside = stored + suffix;
        // Comparing file identity also catches hard links; a missing file gives an error in ec and
        // counts as no match.
        if (target == beside || fs::equivalent(target, beside, ec)) return true;
    }
    return false;
}

}  // namespace orvo
