// A package for the tests: its module writes every call it receives as one
// line "<package> <event>" to the file named by ORVO_CORE_TEST_JOURNAL, so
// a test can see the calls even after the package has been unloaded.
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/package_exports.h"

namespace {

void Journal(const std::string& event) {
    const char* file = std::getenv("ORVO_CORE_TEST_JOURNAL");
    if (!file || !*file) return;
    std::ofstream(file, std::ios::app) << TEST_PLUGIN_NAME << ' ' << event << '\n';
}

class JournalModule : public orvo::core::TModule {
public:
    JournalModule() { Journal("create"); }
    ~JournalModule() override { Journal("destroy"); }
    void Init() override {
        TModule::Init();
        Journal("init");
    }
    void final() override {
        Journal("final");
        TModule::final();
    }
    void Notify(int flags, void* intf) override {
        std::string event = "notify ";
        event += static_cast<char>('0' + flags % 10);
        if (intf) event += " " + *static_cast<const std::string*>(intf);
        Journal(event);
    }
    static void RegisterModule(orvo::core::IRegistry* reg) {
        orvo::core::WriteModuleEntry(reg, orvo::core::ThisPackagePath());
    }
    static void UnRegisterModule(orvo::core::IRegistry* reg) {
        orvo::core::DeleteModuleEntry(reg, orvo::core::ThisPackagePath());
    }
};

}  // namespace

ORVO_MODULE_PACKAGE(JournalModule)
