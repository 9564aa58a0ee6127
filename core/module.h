// The module contract between the framework and its packages.
//
// Every package carries one registration unit whose module class derives
// from TModule. The framework reaches that class through the package's
// exported GetModuleClass (see core/package_exports.h), which hands back a
// TModuleClass: the class's "virtual constructor" and its two class
// procedures, which write and delete the package's registry entry.
//
// The registry entry: under kModuleLoadKey one text value per package, named
// by the package's file name without folder, reading
// "Module=<full path of the package file>;load=<True|False>".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvo::core {

class IRegistry;

// Key under which every installed package has its entry.
inline constexpr char kModuleLoadKey[] = "SYSTEM\\LOADMODULE\\USER";

// Raised whenever TModule or TModuleClass changes shape; a package built
// against another shape is refused by the module manager instead of crashing.
inline constexpr unsigned kModuleAbiVersion = 1;

// Base class of every package's module. The manager creates one per loaded
// package, calls Init once all packages are loaded, final before unloading,
// and then destroys it. The default behaviours do nothing.
class TModule {
public:
    TModule();
    virtual ~TModule();
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    virtual void Init();
    virtual void final();
    // A notification broadcast by the manager to every module; `intf` is an
    // optional object whose meaning the flags define.
    virtual void Notify(int flags, void* intf);

    // Class procedures. A module class hides these with its own; the
    // package's TModuleClass points at the hiding ones.
    static void RegisterModule(IRegistry* reg);
    static void UnRegisterModule(IRegistry* reg);

    // The package file this module came from (set by the module manager).
    const std::filesystem::path& PackagePath() const { return packagePath_; }

private:
    friend class TModuleMgr;
    std::filesystem::path packagePath_;
};

// What a package's GetModuleClass hands to the framework: a class reference.
struct TModuleClass {
    unsigned abiVersion;                  // kModuleAbiVersion of the package's build
    const char* className;                // for messages, e.g. "TUserModule"
    TModule* (*create)();                 // a new instance, owned by the caller
    void (*registerModule)(IRegistry*);   // the class's RegisterModule
    void (*unRegisterModule)(IRegistry*); // the class's UnRegisterModule
};

// ---- the registry entry -----------------------------------------------------

struct ModuleEntry {
    std::filesystem::path path;
    bool load = false;
};

// "Module=<path>;load=True" (or False).
std::string ModuleEntryText(const std::filesystem::path& packagePath, bool load);

// Reads an entry text. "Module=" and ";load=" are matched without regard to
// case; the path runs up to the last ";load=", so a path holding ";" reads
// back whole; only "True" (any case) loads. Nothing when the text is not an
// entry or names no path.
std::optional<ModuleEntry> ParseModuleEntry(std::string_view text);

// Writes the entry of the package file `packagePath` (an absolute path):
// opens kModuleLoadKey, creating it, writes the value named after the file
// with load=True, closes the key. False, with the registry unchanged, when
// `reg` is none, the path is empty or the key cannot be opened.
bool WriteModuleEntry(IRegistry* reg, const std::filesystem::path& packagePath);

// Deletes that entry: opens kModuleLoadKey without creating it and deletes
// the value named after the file. The key is closed again in every case.
// True when a value was deleted.
bool DeleteModuleEntry(IRegistry* reg, const std::filesystem::path& packagePath);

}  // namespace orvo::core
