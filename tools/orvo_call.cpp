// orvo-call --root <program folder> <ModelName> <Action> [<Param>]
//
// Loads the plug-ins registered in the program folder, runs one DoOptions
// and prints the reply text. A failed call prints its message on standard
// error and exits non-zero.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/dispatch.h"
#include "base/orvo_global.h"
#include "common/appdir.h"
#include "common/log.h"
#include "core/module_mgr.h"
#include "data/datamodule.h"

namespace {

int usage() {
    std::cerr << "usage: orvo-call --root <program folder> <ModelName> <Action> [<Param>]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string root;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--root" && i + 1 < args.size()) {
            root = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return usage();
        } else {
            positional.push_back(args[i]);
        }
    }
    if (root.empty() || positional.size() < 2 || positional.size() > 3) return usage();

    orvo::SetProgramDir(root);
    int status = 0;
    {
        orvo::core::TModuleMgr modules(orvo::ProgramDir());
        modules.SetLogSink([](orvo::core::LogLevel, std::string_view text) {
            orvo::TLog::Error(text);
        });
        modules.LoadModules();
        modules.Init();
        orvo::ORVO_BaseDB = std::make_unique<orvo::TORVO_BaseDataModule>();
        try {
            const auto reply = orvo::DoOptions(positional[0], positional[1], positional.size() > 2 ? positional[2] : "");
            std::cout << reply << std::endl;
        } catch (const std::exception& e) {
            std::cerr << e.what() << std::endl;
            status = 1;
        }
        orvo::FreeGlobals();
        modules.final();
    }
    return status;
}
