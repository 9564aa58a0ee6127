// The module manager: loads every package listed in the framework's
// registry, creates each package's module, initialises and finalises them.
//
// Used from one thread (the program's main thread); not synchronised.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/module.h"
#include "core/registry.h"

namespace orvo::core {

enum class LogLevel { Info, Warning, Error };
using LogSink = std::function<void(LogLevel, std::string_view)>;

// Folder of the running executable (from /proc/self/exe); the current
// folder when that cannot be read.
std::filesystem::path ExecutableFolder();

class TModuleMgr {
public:
    struct Package {
        std::string entryName;               // the registry value's name
        std::filesystem::path path;          // the file that was loaded
        const TModuleClass* moduleClass = nullptr;
        TModule* module = nullptr;           // owned by the manager
        bool initialised = false;            // Init has been called
        void* handle = nullptr;              // the dlopen handle
    };

    // The registry beside the running executable.
    TModuleMgr();
    // The registry <programDir>/orvo.registry.
    explicit TModuleMgr(std::filesystem::path programDir);
    // Any registry; relative package paths are taken from `programDir`.
    TModuleMgr(std::filesystem::path programDir, std::shared_ptr<IRegistry> registry);
    // Finalises and unloads whatever is still loaded.
    ~TModuleMgr();
    TModuleMgr(const TModuleMgr&) = delete;
    TModuleMgr& operator=(const TModuleMgr&) = delete;

    // Where failures go: by default warnings and errors to standard error.
    // An empty sink restores the default.
    void SetLogSink(LogSink sink);

    // Reads every value under kModuleLoadKey and loads each package whose
    // entry says load=True (dlopen with RTLD_NOW | RTLD_LOCAL), asks it for
    // its module class (GetModuleClass) and creates its module. Entries are
    // taken in value-name order. A relative path is taken from the program
    // folder. A package already loaded is not loaded again. An entry that
    // cannot be read, a missing file, a file that does not load, lacks
    // GetModuleClass, answers no class, was built for another module shape
    // or whose module cannot be created is logged and skipped; the others
    // load regardless. Returns how many packages this call loaded.
    size_t LoadModules();

    // Calls Init of every loaded module not yet initialised, in load order.
    // A module whose Init throws is logged; the others still run.
    void Init();

    // Passes a notification to every loaded module, in load order.
    void Notify(int flags, void* intf);

    // Calls final of every initialised module in reverse load order, then
    // destroys every module and unloads every package (dlclose), again in
    // reverse order. A module whose final throws is logged. Afterwards the
    // manager is empty and may load again.
    void final();

    const std::vector<Package>& Packages() const { return packages_; }
    IRegistry& Registry() { return *registry_; }
    const std::filesystem::path& ProgramDir() const { return programDir_; }

private:
    void Log(LogLevel level, const std::string& message) const;
    bool LoadPackage(const std::string& entryName, const std::string& entryText);

    std::filesystem::path programDir_;
    std::shared_ptr<IRegistry> registry_;
    LogSink sink_;
    std::vector<Package> packages_;
};

}  // namespace orvo::core
