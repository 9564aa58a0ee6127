// orvo-install: registers packages in a program folder's registry.
//
//   orvo-install [--root DIR] PACKAGE...              install (the default)
//   orvo-install [--root DIR] --uninstall PACKAGE...  uninstall
//   orvo-install [--root DIR] --forget NAME...        drop entries by name, loading nothing
//   orvo-install [--root DIR] --list                  print the entries
//
// DIR is the program folder holding orvo.registry; by default the folder of
// this tool (which the build places in the program folder). Exit status 0
// when every package was handled, 1 when one failed, 2 on a usage error.
#include <iostream>
#include <string>
#include <vector>

#include "core/installer.h"
#include "core/module.h"
#include "core/module_mgr.h"
#include "core/registry.h"

namespace {

int Usage(const char* message) {
    if (message) std::cerr << "orvo-install: " << message << '\n';
    std::cerr << "usage: orvo-install [--root DIR] [--uninstall] PACKAGE...\n"
                 "       orvo-install [--root DIR] --forget NAME...\n"
                 "       orvo-install [--root DIR] --list\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    enum class Action { Install, Uninstall, Forget, List };
    Action action = Action::Install;
    bool actionGiven = false;
    std::filesystem::path root = orvo::core::ExecutableFolder();
    std::vector<std::string> operands;

    auto setAction = [&](Action a) {
        if (actionGiven && action != a) return false;
        action = a;
        actionGiven = true;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--root") {
            if (++i >= argc) return Usage("--root needs a folder");
            root = argv[i];
        } else if (arg == "--uninstall") {
            if (!setAction(Action::Uninstall)) return Usage("choose one action");
        } else if (arg == "--forget") {
            if (!setAction(Action::Forget)) return Usage("choose one action");
        } else if (arg == "--list") {
            if (!setAction(Action::List)) return Usage("choose one action");
        } else if (arg == "--help" || arg == "-h") {
            Usage(nullptr);
            return 0;
        } else if (arg == "--") {
            for (++i; i < argc; ++i) operands.emplace_back(argv[i]);
        } else if (arg.rfind("--", 0) == 0) {
            return Usage(("unknown option " + arg).c_str());
        } else {
            operands.push_back(arg);
        }
    }
    if (action == Action::List ? !operands.empty() : operands.empty())
        return Usage(action == Action::List ? "--list takes no operands" : "nothing to do");

    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        std::cerr << "orvo-install: no such program folder: " << root.string() << '\n';
        return 1;
    }
    auto registry = orvo::core::OpenProgramRegistry(root);

    if (action == Action::List) {
        if (registry->OpenKey(orvo::core::kModuleLoadKey, false)) {
            orvo::core::RegistryKeyGuard close(*registry);
            for (const auto& name : registry->GetValueNames())
                std::cout << name << '=' << registry->ReadString(name) << '\n';
        }
        return 0;
    }

    int status = 0;
    for (const auto& operand : operands) {
        std::string error;
        bool ok = false;
        switch (action) {
            case Action::Install: ok = orvo::core::InstallPackage(*registry, operand, &error); break;
            case Action::Uninstall: ok = orvo::core::UninstallPackage(*registry, operand, &error); break;
            case Action::Forget:
                ok = orvo::core::ForgetPackage(*registry, operand);
                if (!ok) error = "no such entry";
                break;
            case Action::List: break;
        }
        if (!ok) {
            if (error.empty()) error = registry->LastError();
            std::cerr << "orvo-install: " << operand << ": " << error << '\n';
            status = 1;
        }
    }
    return status;
}
