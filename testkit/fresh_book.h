// A fresh account book for a test: a temporary program folder holding a copy
// of the delivered database, with the shared data module open on it and the
// chosen plug-ins registered and loaded. Calls go through the dispatch, as a
// page's calls do.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/json.h"

namespace orvo::core {
class TModuleMgr;
}

namespace orvo::testkit {

class FreshBook {
public:
    FreshBook();
    ~FreshBook();
    FreshBook(const FreshBook&) = delete;
    FreshBook& operator=(const FreshBook&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // Registers packages (paths, or names of test-only packages such as
    // "Plug_FrameTest", or of the program's own, such as "Plug_Khxx") in
    // this folder's registry and loads every registered package.
    void loadPlugins(const std::vector<std::string>& packages);

    // Acts as the logged-in operator with this code and master key.
    void actAs(const std::string& operatorCode, const std::string& masterKey = "test-master-key");

    std::string callText(const std::string& model, const std::string& action, const std::string& param);
    // The reply parsed; a reply that is not JSON fails the test.
    Json call(const std::string& model, const std::string& action, const Json& param);

    // Lines of today's log in this folder.
    std::vector<std::string> logLines() const;

private:
    std::filesystem::path dir_;
    std::unique_ptr<core::TModuleMgr> modules_;
};

// Path of a built package: test-only packages first, then the program's.
std::filesystem::path PackagePath(const std::string& name);

}  // namespace orvo::testkit
