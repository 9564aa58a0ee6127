/*
 * Runs a package's own registration code, then judges the outcome by the registry and not by the
 * call alone. Installing and uninstalling share one path: load the library, call the named export,
 * close the key, unload the library, then look for the entry under the package's file name.
 * Forgetting an entry touches only the registry. The optional error text is written only on
 * failure, so a caller's old text survives a success.
 */
#include "core/installer.h"

#include <dlfcn.h>

#include <exception>
#include <optional>
#include <system_error>

#include "core/module.h"
#include "core/package_exports.h"

namespace orvo::core {

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// A missing key, a missing value and a text that does not parse all give the same empty result.
std::optional<ModuleEntry> EntryOf(IRegistry& reg, const std::string& entryName) {
    if (!reg.OpenKey(kModuleLoadKey, false)) return std::nullopt;
    RegistryKeyGuard close(reg);
    const auto text = reg.TryReadString(entryName);
    if (!text) return std::nullopt;
    return ParseModuleEntry(*text);
}

// Loads the package and calls one of its registry exports with `reg`.
bool CallExport(IRegistry& reg, const std::filesystem::path& package, const char* symbol,
                std::string* error) {
    // dlopen searches the library folders for a name without a slash; an absolute path makes it
    // open this very file.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(package, ec);
    if (ec) path = package;
    path = path.lexically_normal();
    if (!std::filesystem::is_regular_file(path, ec)) {
        SetError(error, "file not found: " + path.string());
        return false;
    }
    ::dlerror();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        SetError(error, "does not load: " + std::string(why ? why : "unknown loader error"));
        return false;
    }
    bool ok = false;
    if (auto fn = reinterpret_cast<InstallModuleFn>(::dlsym(handle, symbol))) {
        // Exceptions are caught while the library is still loaded, since their type and message
        // can live in its code; the text is copied out before dlclose.
        try {
            fn(&reg);
            ok = true;
        } catch (const std::exception& e) {
            SetError(error, std::string(symbol) + " failed: " + e.what());
        } catch (...) {
            SetError(error, std::string(symbol) + " failed");
        }
    } else {
        SetError(error, std::string("exports no ") + symbol + ": not a package");
    }
    // The export may have returned or thrown with its key still open.
    reg.CloseKey();
    ::dlclose(handle);
    return ok;
}

}  // namespace

bool InstallPackage(IRegistry& reg, const std::filesystem::path& package, std::string* error) {
    if (!CallExport(reg, package, kInstallModuleSymbol, error)) return false;
    const auto entry = EntryOf(reg, package.filename().string());
    if (!entry || !entry->load) {
        SetError(error, "the package wrote no entry that loads it");
        return false;
    }
    return true;
}

bool UninstallPackage(IRegistry& reg, const std::filesystem::path& package, std::string* error) {
    if (!CallExport(reg, package, kUnInstallModuleSymbol, error)) return false;
    // Without the key there can be no entry, so the goal is already met.
    if (!reg.OpenKey(kModuleLoadKey, false)) return true;
    RegistryKeyGuard close(reg);
    if (reg.ValueExists(package.filename().string())) {
        SetError(error, "the package left its entry in place");
        return false;
    }
    return true;
}

bool ForgetPackage(IRegistry& reg, const std::string& entryName) {
    if (!reg.OpenKey(kModuleLoadKey, false)) return false;
    RegistryKeyGuard close(reg);
    return reg.DeleteValue(entryName);
}

}  // namespace orvo::core
