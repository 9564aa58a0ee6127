#include "common/appdir.h"

#include <mutex>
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
    g_override = dir.empty() ? dir : std::filesystem::absolute(dir);
}

}  // namespace orvo

namespace orvo {

std::filesystem::path DeliveredBookFile(const std::filesystem::path& programDir) {
    return programDir / "delivered" / "erpdb.mdb";
}

std::filesystem::path DeliveredBookFile() { return DeliveredBookFile(ProgramDir()); }

}  // namespace orvo
