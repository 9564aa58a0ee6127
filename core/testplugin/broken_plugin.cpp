// A package for the tests that misbehaves on request: the environment
// variable ORVO_CORE_TEST_FAULT chooses how.
//   no-class  GetModuleClass answers none
//   abi       its module class claims another module interface
//   create    creating its module throws
//   null      creating its module answers none
//   init      Init throws
//   final     final throws
//   silent    InstallModule and UnInstallModule change nothing
//   off       InstallModule writes an entry that does not load
// Its exports are written by hand, as a package that does not use the
// package macros would.
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/package_exports.h"

namespace {

bool FaultIs(const char* fault) {
    const char* value = std::getenv("ORVO_CORE_TEST_FAULT");
    return value && std::string(value) == fault;
}

void Journal(const std::string& event) {
    const char* file = std::getenv("ORVO_CORE_TEST_JOURNAL");
    if (!file || !*file) return;
    std::ofstream(file, std::ios::app) << TEST_PLUGIN_NAME << ' ' << event << '\n';
}

class BrokenModule : public orvo::core::TModule {
public:
    ~BrokenModule() override { Journal("destroy"); }
    void Init() override {
        Journal("init");
        if (FaultIs("init")) throw std::runtime_error("init refused");
    }
    void final() override {
        Journal("final");
        if (FaultIs("final")) throw std::runtime_error("final refused");
    }
};

orvo::core::TModule* CreateModule() {
    if (FaultIs("create")) throw std::runtime_error("create refused");
    if (FaultIs("null")) return nullptr;
    Journal("create");
    return new BrokenModule();
}

void Register(orvo::core::IRegistry* reg) {
    if (FaultIs("silent")) return;
    const auto path = orvo::core::ThisPackagePath();
    if (FaultIs("off")) {
        if (!reg || !reg->OpenKey(orvo::core::kModuleLoadKey, true)) return;
        reg->WriteString(path.filename().string(), orvo::core::ModuleEntryText(path, false));
        reg->CloseKey();
        return;
    }
    orvo::core::WriteModuleEntry(reg, path);
}

void UnRegister(orvo::core::IRegistry* reg) {
    if (FaultIs("silent")) return;
    orvo::core::DeleteModuleEntry(reg, orvo::core::ThisPackagePath());
}

const orvo::core::TModuleClass kClass{orvo::core::kModuleAbiVersion, "BrokenModule", &CreateModule,
                                      &Register, &UnRegister};
const orvo::core::TModuleClass kOtherAbiClass{orvo::core::kModuleAbiVersion + 1, "BrokenModule",
                                              &CreateModule, &Register, &UnRegister};

}  // namespace

ORVO_PACKAGE_EXPORT const orvo::core::TModuleClass* GetModuleClass() {
    if (FaultIs("no-class")) return nullptr;
    if (FaultIs("abi")) return &kOtherAbiClass;
    return &kClass;
}

ORVO_PACKAGE_EXPORT void InstallModule(orvo::core::IRegistry* reg) { Register(reg); }

ORVO_PACKAGE_EXPORT void UnInstallModule(orvo::core::IRegistry* reg) { UnRegister(reg); }
