/*
 * Asks the dynamic linker which loaded object holds an address and returns that object's path.
 */
#include <dlfcn.h>

#include <system_error>

#include "core/package_exports.h"

namespace orvo::core {

std::filesystem::path PackagePathOf(const void* address) {
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    std::filesystem::path path(info.dli_fname);
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    // If absolute() fails, the loader's spelling stands.
    return (ec ? path : absolute).lexically_normal();
}

}  // namespace orvo::core
