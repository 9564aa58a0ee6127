/*
 * Turns a package path and a load flag into the registry's entry text and back, and writes or
 * deletes that entry under the package's file name. Writing and parsing share the two marker
 * strings, so a change to either also affects entries already stored. The base class's hooks are
 * empty, so a module overrides just those it needs.
 */
#include "core/module.h"

#include "common/ascii_case.h"
#include "core/registry.h"

namespace orvo::core {

TModule::TModule() = default;
TModule::~TModule() = default;

void TModule::Init() {}
void TModule::final() {}
void TModule::Notify(int /*flags*/, void* /*intf*/) {}

void TModule::RegisterModule(IRegistry* /*reg*/) {}
void TModule::UnRegisterModule(IRegistry* /*reg*/) {}

namespace {

constexpr std::string_view kModulePrefix = "Module=";
constexpr std::string_view kLoadSeparator = ";load=";

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string ModuleEntryText(const std::filesystem::path& packagePath, bool load) {
    std::string text(kModulePrefix);
    text += packagePath.string();
    text += kLoadSeparator;
    text += load ? "True" : "False";
    return text;
}

std::optional<ModuleEntry> ParseModuleEntry(std::string_view text) {
    const std::string lower = LowerAscii(text);
    if (lower.compare(0, kModulePrefix.size(), LowerAscii(kModulePrefix)) != 0) return std::nullopt;
    // Searching from the end keeps a marker inside the path: "Module=/a;load=b.so;load=True"
    // yields the path "/a;load=b.so".
    const size_t sep = lower.rfind(LowerAscii(kLoadSeparator));
    if (sep == std::string::npos || sep < kModulePrefix.size()) return std::nullopt;
    const std::string_view path = text.substr(kModulePrefix.size(), sep - kModulePrefix.size());
    // "Module=;load=True" has its separator at 7, right after the prefix, and is turned down here.
    if (path.empty()) return std::nullopt;
    ModuleEntry entry;
    entry.path = std::filesystem::path(std::string(path));
    // Any other word, or none, still makes an entry, one with load false.
    entry.load = SameText(Trimmed(text.substr(sep + kLoadSeparator.size())), "True");
    return entry;
}

bool WriteModuleEntry(IRegistry* reg, const std::filesystem::path& packagePath) {
    if (!reg || packagePath.empty() || !packagePath.has_filename()) return false;
    if (!reg->OpenKey(kModuleLoadKey, true)) return false;
    RegistryKeyGuard close(*reg);
    // The name has no folder, so packages of the same file name in two folders share one entry.
    return reg->WriteString(packagePath.filename().string(), ModuleEntryText(packagePath, true));
}

bool DeleteModuleEntry(IRegistry* reg, const std::filesystem::path& packagePath) {
    if (!reg || !packagePath.has_filename()) return false;
    if (!reg->OpenKey(kModuleLoadKey, false)) return false;
    RegistryKeyGuard close(*reg);
    return reg->DeleteValue(packagePath.filename().string());
}

}  // namespace orvo::core
