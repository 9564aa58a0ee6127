/*
 * Gives a test its own book on disk and points the process-wide state at it. The constructor
 * copies the delivered database into a randomly named temporary folder, then sets the program
 * folder and opens the data module. loadPlugins then installs, loads and initialises the packages,
 * and actAs sets the operator directly, without a login. Because the whole process shares this
 * state, only one book may be alive at a time.
 */
#include "testkit/fresh_book.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "base/module/authority.h"
#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "common/appdir.h"
#include "common/encoder.h"
#include "common/log.h"
#include "core/installer.h"
#include "core/module_mgr.h"
#include "core/registry.h"
#include "data/datamodule.h"

namespace orvo::testkit {

namespace fs = std::filesystem;

std::filesystem::path PackagePath(const std::string& name) {
    // Both "x" and "x.so" look for x.so. Joining a folder with an absolute path yields that path
    // alone, so a full path to an existing package comes back unchanged.
    const auto file = name.size() > 3 && name.substr(name.size() - 3) == ".so" ? name : name + ".so";
    for (const fs::path& dir : {fs::path(ORVO_TEST_PLUGIN_DIR), fs::path(ORVO_PROGRAM_DIR)})
        if (fs::exists(dir / file)) return dir / file;
    return fs::path(name);
}

FreshBook::FreshBook() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("orvo-book-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_ / "data");
    const fs::path delivered = orvo::DeliveredBookFile(ORVO_PROGRAM_DIR);
    if (!fs::exists(delivered)) throw std::runtime_error("delivered database not built: " + delivered.string());
    fs::copy_file(delivered, dir_ / "data" / "erpdb.mdb");
    SetProgramDir(dir_);
    // The data module is given no path, so the copied database and the program folder must be in
    // place before it is made.
    ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
}

FreshBook::~FreshBook() {
    FreeGlobals();
    if (modules_) modules_->final();
    modules_.reset();
    SetMasterKey("");
    SetProgramDir({});
    // Removal errors go into ec, since an exception must not leave a destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void FreshBook::loadPlugins(const std::vector<std::string>& packages) {
    auto registry = core::OpenProgramRegistry(dir_);
    for (const auto& p : packages) {
        std::string error;
        if (!core::InstallPackage(*registry, PackagePath(p), &error))
            throw std::runtime_error("cannot install " + p + ": " + error);
    }
    modules_ = std::make_unique<core::TModuleMgr>(dir_, registry);
    modules_->LoadModules();
    modules_->Init();
}

void FreshBook::actAs(const std::string& operatorCode, const std::string& masterKey) {
    // Replacing the whole record keeps no field of the previous operator, and the permissions held
    // for that operator are dropped with it.
    USERINFO = TOptUserInfo{};
    USERINFO.Code = operatorCode;
    USER_PERMISSIONS.reset();
    SetMasterKey(masterKey);
}

std::string FreshBook::callText(const std::string& model, const std::string& action, const std::string& param) {
    return DoOptions(model, action, param);
}

Json FreshBook::call(const std::string& model, const std::string& action, const Json& param) {
    const auto text = callText(model, action, param.dump());
    auto parsed = Json::parse(text);
    if (!parsed) ADD_FAILURE() << model << "." << action << " answered no JSON: " << text;
    return parsed ? *parsed : Json();
}

std::vector<std::string> FreshBook::logLines() const {
    std::vector<std::string> lines;
    std::ifstream in(logfile::GetLogFileName());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace orvo::testkit
