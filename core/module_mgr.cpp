/*
 * Loads the packages named in the registry and drives their modules from creation to unloading.
 * LoadModules reads the entries, and each library that loads and passes the checks on its class
 * reference gets a module and a place in packages_, which the later calls share. Init and Notify
 * walk that list in load order; final walks it backwards and then empties it. Exceptions from a
 * module's creation, Init, Notify or final are logged under its package's name, and the loop goes
 * on with the next package.
 */
#include "core/module_mgr.h"

#include <dlfcn.h>

#include <exception>
#include <iostream>
#include <system_error>
#include <utility>

#include "core/package_exports.h"

namespace orvo::core {

namespace {

std::string DlError() {
    const char* text = ::dlerror();
    return text ? text : "unknown loader error";
}

void DefaultSink(LogLevel level, std::string_view message) {
    if (level == LogLevel::Info) return;
    std::cerr << "orvo-core: " << (level == LogLevel::Error ? "error: " : "warning: ") << message
              << '\n';
}

}  // namespace

// Follows the program file, not the folder it was started from; the current folder serves only
// when the link cannot be read.
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path();
    return std::filesystem::current_path(ec);
}

TModuleMgr::TModuleMgr() : TModuleMgr(ExecutableFolder()) {}

// The parameter has been moved from, so the registry is opened from the member; this needs
// programDir_ to be declared before registry_.
TModuleMgr::TModuleMgr(std::filesystem::path programDir)
    : programDir_(std::move(programDir)), registry_(OpenProgramRegistry(programDir_)) {}

TModuleMgr::TModuleMgr(std::filesystem::path programDir, std::shared_ptr<IRegistry> registry)
    : programDir_(std::move(programDir)), registry_(std::move(registry)) {}

TModuleMgr::~TModuleMgr() { final(); }

void TModuleMgr::SetLogSink(LogSink sink) { sink_ = std::move(sink); }

void TModuleMgr::Log(LogLevel level, const std::string& message) const {
    if (sink_)
        sink_(level, message);
    else
        DefaultSink(level, message);
}

size_t TModuleMgr::LoadModules() {
    if (!registry_) return 0;
    // Entries are copied out first and the key is closed at the end of the block, so no package
    // code runs while this key is open.
    std::vector<std::pair<std::string, std::string>> entries;
    {
        if (!registry_->OpenKey(kModuleLoadKey, false)) {
            Log(LogLevel::Info, std::string("no packages registered under ") + kModuleLoadKey);
            return 0;
        }
        RegistryKeyGuard close(*registry_);
        for (auto& name : registry_->GetValueNames()) {
            auto text = registry_->TryReadString(name);
            if (text) entries.emplace_back(std::move(name), std::move(*text));
        }
    }
    size_t loaded = 0;
    for (const auto& [name, text] : entries)
        if (LoadPackage(name, text)) ++loaded;
    return loaded;
}

bool TModuleMgr::LoadPackage(const std::string& entryName, const std::string& entryText) {
    const auto entry = ParseModuleEntry(entryText);
    if (!entry) {
        Log(LogLevel::Warning, "registry entry " + entryName + " is not a package entry: " + entryText);
        return false;
    }
    if (!entry->load) {
        Log(LogLevel::Info, "package " + entryName + " is registered not to load");
        return false;
    }
    std::filesystem::path path = entry->path;
    // Relative entries count from programDir_, not the current folder: "lib/../a.so" under
    // /opt/app becomes /opt/app/a.so, the normal form that the duplicate test compares.
    if (path.is_relative()) path = programDir_ / path;
    path = path.lexically_normal();
    for (const auto& p : packages_)
        if (p.path == path) return false;  // loaded already

    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log(LogLevel::Error, "package " + entryName + ": file not found: " + path.string());
        return false;
    }
    ::dlerror();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Log(LogLevel::Error, "package " + entryName + " does not load: " + DlError());
        return false;
    }
    // For a file already loaded, dlopen returns the same handle and counts one more use; dlclose
    // gives back just that use, and the first package stays loaded.
    for (const auto& p : packages_) {
        if (p.handle == handle) {  // the same file under another name
            ::dlclose(handle);
            return false;
        }
    }
    auto fail = [&](const std::string& why) {
        Log(LogLevel::Error, "package " + entryName + " (" + path.string() + "): " + why);
        ::dlclose(handle);
        return false;
    };
    auto getClass = reinterpret_cast<GetModuleClassFn>(::dlsym(handle, kGetModuleClassSymbol));
    if (!getClass) return fail(std::string("exports no ") + kGetModuleClassSymbol);
    const TModuleClass* cls = getClass();
    if (!cls) return fail("has no module class");
    // Checked before the other fields are used, as their layout may differ in another version.
    if (cls->abiVersion != kModuleAbiVersion)
        return fail("built for module interface " + std::to_string(cls->abiVersion) +
                    ", this program has " + std::to_string(kModuleAbiVersion));
    if (!cls->create) return fail("its module class cannot create a module");
    TModule* module = nullptr;
    try {
        module = cls->create();
    } catch (const std::exception& e) {
        return fail(std::string("creating its module failed: ") + e.what());
    } catch (...) {
        return fail("creating its module failed");
    }
    if (!module) return fail("its module class made no module");
    module->packagePath_ = path;

    Package package;
    package.entryName = entryName;
    package.path = path;
    package.moduleClass = cls;
    package.module = module;
    package.handle = handle;
    // From here on the list owns the module and the handle, and final releases both.
    packages_.push_back(std::move(package));
    return true;
}

void TModuleMgr::Init() {
    for (auto& p : packages_) {
        if (p.initialised) continue;
        // Set before the call, so an Init that throws is not tried again and its module still gets
        // final. A later Init call reaches only packages added since.
        p.initialised = true;
        try {
            p.module->Init();
        } catch (const std::exception& e) {
            Log(LogLevel::Error, "package " + p.entryName + ": Init failed: " + e.what());
        } catch (...) {
            Log(LogLevel::Error, "package " + p.entryName + ": Init failed");
        }
    }
}

// Does not look at initialised, so a module can be notified before its Init has run.
void TModuleMgr::Notify(int flags, void* intf) {
    for (auto& p : packages_) {
        try {
            p.module->Notify(flags, intf);
        } catch (const std::exception& e) {
            Log(LogLevel::Error, "package " + p.entryName + ": Notify failed: " + e.what());
        } catch (...) {
            Log(LogLevel::Error, "package " + p.entryName + ": Notify failed");
        }
    }
}

void TModuleMgr::final() {
    // All final calls run before the first module is deleted, so the modules still exist while
    // each one ends. Those whose Init was never called are passed over.
    for (auto it = packages_.rbegin(); it != packages_.rend(); ++it) {
        if (!it->initialised) continue;
        try {
            it->module->final();
        } catch (const std::exception& e) {
            Log(LogLevel::Error, "package " + it->entryName + ": final failed: " + e.what());
        } catch (...) {
            Log(LogLevel::Error, "package " + it->entryName + ": final failed");
        }
    }
    // Modules go before their code does.
    while (!packages_.empty()) {
        // Taken off the list first, so the list holds no deleted module. Once it is empty, a
        // further final, such as the destructor's, does nothing.
        Package p = std::move(packages_.back());
        packages_.pop_back();
        delete p.module;
        if (::dlclose(p.handle) != 0)
            Log(LogLevel::Warning, "package " + p.entryName + " did not unload: " + DlError());
    }
}

}  // namespace orvo::core
