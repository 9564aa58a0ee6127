// Shared set-up of the module tests: a fresh program folder with its own
// registry, the test packages, the journal the journal packages write.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/module.h"
#include "core/module_mgr.h"
#include "core/registry.h"

namespace orvo::core::testing {

namespace fs = std::filesystem;

inline fs::path TestPackage(const std::string& name) {
    return fs::path(ORVO_CORE_TEST_PLUGIN_DIR) / (name + ".so");
}

// True when the package file is loaded in this process.
inline bool IsLoaded(const fs::path& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return false;
    ::dlclose(handle);
    return true;
}

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvo-modules-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        journal_ = dir_ / "journal.txt";
        ::setenv("ORVO_CORE_TEST_JOURNAL", journal_.c_str(), 1);
        ::unsetenv("ORVO_CORE_TEST_FAULT");
        registry_ = OpenProgramRegistry(dir_);
    }
    void TearDown() override {
        ::unsetenv("ORVO_CORE_TEST_JOURNAL");
        ::unsetenv("ORVO_CORE_TEST_FAULT");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The journal lines written so far; clears it.
    std::vector<std::string> TakeJournal() {
        std::vector<std::string> lines;
        std::ifstream in(journal_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        in.close();
        fs::remove(journal_);
        return lines;
    }

    // Writes an entry text as it is, under the given value name.
    void RegisterRaw(const std::string& name, const std::string& text) {
        ASSERT_TRUE(registry_->OpenKey(kModuleLoadKey, true));
        ASSERT_TRUE(registry_->WriteString(name, text));
        registry_->CloseKey();
    }
    void Register(const fs::path& package, bool load = true) {
        RegisterRaw(package.filename().string(), ModuleEntryText(package, load));
    }

    std::vector<std::string> EntryNames() {
        if (!registry_->OpenKey(kModuleLoadKey, false)) return {};
        RegistryKeyGuard close(*registry_);
        return registry_->GetValueNames();
    }
    std::string Entry(const std::string& name) {
        if (!registry_->OpenKey(kModuleLoadKey, false)) return "(no key)";
        RegistryKeyGuard close(*registry_);
        return registry_->TryReadString(name).value_or("(no value)");
    }

    // A manager on this folder whose log lines land in log_.
    std::unique_ptr<TModuleMgr> Manager() {
        auto mgr = std::make_unique<TModuleMgr>(dir_, registry_);
        mgr->SetLogSink([this](LogLevel level, std::string_view message) {
            log_.emplace_back(level, std::string(message));
        });
        return mgr;
    }
    // True when some logged line of at least `level` contains `text`.
    bool Logged(LogLevel level, const std::string& text) const {
        for (const auto& [l, message] : log_)
            if (l >= level && message.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path dir_;
    fs::path journal_;
    std::shared_ptr<FileRegistry> registry_;
    std::vector<std::pair<LogLevel, std::string>> log_;
};

}  // namespace orvo::core::testing
