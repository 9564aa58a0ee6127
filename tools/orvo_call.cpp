// orvo-call --root <program folder> [--login <login name> <password>] <ModelName> <Action> [<Param>]
// orvo-call --root <program folder> [--login <login name> <password>] --param-file <file> <ModelName> <Action>
// orvo-call --root <program folder> --login <login name> <password>
// orvo-call --root <program folder> --setup <administrator name> <login name> <password> <start date>
//           [<current administrator password>]
// orvo-call --help
//
// A page call: loads the plug-ins registered in the program folder, runs one
// DoOptions and prints the reply text. With --param-file the call's Param is
// the content of the file ("-" reads standard input), for requests longer
// than a command line takes. With --login the call runs as the operator
// logged in through the login check the login form uses; --login alone only
// logs in. --setup sets a new account book up as the set-up wizard does (a
// book already set up needs the current administrator password). A program
// folder without a book gets one from the delivered empty book first, as the
// program's start does. Failures print their message on standard error and
// exit non-zero: a book that cannot be read, or that this program does not
// open, is named with its reason. An older book is brought forward first, as
// the program does, its progress on standard error, and so are a restore's
// progress and outcome; what an unfinished backup, upgrade or restore left
// is removed before.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "base/program/login.h"
#include "base/program/maintenance_hooks.h"
#include "base/program/setup.h"
#include "common/appdir.h"
#include "common/log.h"
#include "core/module_mgr.h"
#include "data/datamodule.h"
#include "data/sqlite_start.h"

namespace {

// The usage on standard error, for a command line that is refused; on
// standard output for --help.
int usage(std::ostream& out = std::cerr, int status = 2) {
    out << "usage: orvo-call --root <program folder> [--login <login name> <password>] <ModelName> <Action> "
           "[<Param>]\n"
           "       orvo-call --root <program folder> [--login <login name> <password>] --param-file <file> "
           "<ModelName> <Action>\n"
           "       orvo-call --root <program folder> --login <login name> <password>\n"
           "       orvo-call --root <program folder> --setup <administrator name> <login name> <password> "
           "<start date> [<current administrator password>]\n"
           "       orvo-call --help\n";
    return status;
}

// The content of a file, or of standard input for "-"; nothing when it
// cannot be read.
std::optional<std::string> readParam(const std::string& file) {
    if (file == "-") {
        std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        if (std::cin.bad()) return std::nullopt;
        return text;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

// How an older book is brought forward, or a backup restored, on standard
// error: the bytes at every tenth of the whole and at its end, each other
// report once (one repeated while a check or a step works is not written
// again).
void reportProgress(const orvo::BookProgress& progress) {
    using Stage = orvo::BookProgress::Stage;
    static Stage lastStage = Stage::Finished;
    static std::uint64_t lastTenth = 0;
    static std::string lastText;
    const std::string text = orvo::BookProgressText(progress);
    const bool bytes = progress.stage == Stage::Unpack || progress.stage == Stage::Copy ||
                       progress.stage == Stage::Compress;
    const std::uint64_t tenth = bytes && progress.total > 0 ? progress.done * 10 / progress.total : 0;
    const bool shown = bytes ? progress.stage != lastStage || tenth != lastTenth : text != lastText;
    lastStage = progress.stage;
    lastTenth = tenth;
    lastText = text;
    if (shown) std::cerr << text << std::endl;
}

int setUp(const std::vector<std::string>& values, const std::vector<std::string>& rest) {
    orvo::BookSetup setup;
    setup.adminName = values[0];
    setup.loginName = values[1];
    setup.password = values[2];
    setup.startDate = values[3];
    if (!rest.empty()) setup.currentAdminPassword = rest[0];
    const auto result = orvo::SetUpBook(setup);
    if (!result.ok()) {
        std::cerr << result.message << std::endl;
        return 1;
    }
    std::cout << "账簿设置完成" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    orvo::StartSqlite();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string root;
    std::optional<std::string> paramFile;
    std::vector<std::string> login, setup, positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            return usage(std::cout, 0);
        } else if (args[i] == "--root" && i + 1 < args.size()) {
            root = args[++i];
        } else if (args[i] == "--param-file" && i + 1 < args.size() && !paramFile) {
            paramFile = args[++i];
        } else if (args[i] == "--login" && i + 2 < args.size() && login.empty()) {
            login = {args[i + 1], args[i + 2]};
            i += 2;
        } else if (args[i] == "--setup" && i + 4 < args.size() && setup.empty()) {
            setup = {args[i + 1], args[i + 2], args[i + 3], args[i + 4]};
            i += 4;
        } else if (args[i].rfind("--", 0) == 0) {
            return usage();
        } else {
            positional.push_back(args[i]);
        }
    }
    if (root.empty()) return usage();
    // A Param from a file takes the place of the one on the command line.
    if (paramFile && (!setup.empty() || positional.size() != 2)) return usage();
    if (!setup.empty()) {
        if (!login.empty() || positional.size() > 1) return usage();
    } else if (login.empty() ? (positional.size() < 2 || positional.size() > 3)
                             : (positional.size() == 1 || positional.size() > 3)) {
        return usage();
    }

    if (paramFile) {
        auto text = readParam(*paramFile);
        if (!text) {
            std::cerr << "cannot read the Param from " << *paramFile << std::endl;
            return 1;
        }
        positional.push_back(std::move(*text));
    }

    orvo::SetProgramDir(root);
    orvo::TORVO_BaseDataModule::RemoveUnfinishedWork(orvo::ProgramDir());
    // A new program folder gets its book from the delivered empty one, as
    // the program's start does.
    if (std::string error; !orvo::TORVO_BaseDataModule::MakeBookIfMissing(orvo::ProgramDir(), error)) {
        std::cerr << error << std::endl;
        return 1;
    }
    orvo::ORVO_BaseDB = std::make_unique<orvo::TORVO_BaseDataModule>(
        orvo::TORVO_BaseDataModule::DefaultDatabaseFile(), orvo::BookCheck::Version, reportProgress);
    if (!orvo::ORVO_BaseDB->Connected() && !orvo::ORVO_BaseDB->BookRefusal().empty()) {
        std::cerr << orvo::ORVO_BaseDB->BookRefusal() << std::endl;
        orvo::FreeGlobals();
        return 1;
    }
    if (!setup.empty()) {
        const int status = setUp(setup, positional);
        orvo::FreeGlobals();
        return status;
    }
    if (!login.empty()) {
        orvo::LoginRequest request;
        request.loginName = login[0];
        request.password = login[1];
        const auto result = orvo::Login(request);
        if (!result.ok()) {
            std::cerr << result.message;
            if (result.outcome == orvo::LoginOutcome::CaptchaRequired)
                std::cerr << "（登录失败次数过多，需在登录窗口输入验证码）";
            std::cerr << std::endl;
            orvo::FreeGlobals();
            return 1;
        }
        if (positional.empty()) {
            std::cout << "登录成功：" << orvo::USERINFO.Name << std::endl;
            orvo::FreeGlobals();
            return 0;
        }
    }

    // A restore or an initialisation asks the program to start again; this
    // process ends after its one call, and the next call opens the book as
    // it was left.
    orvo::SetRestartHandler([] {});
    // A restore's progress and outcome go to standard error, as an
    // upgrade's do.
    orvo::SetRestoreWatch({reportProgress, [](const std::string& outcome, bool) { std::cerr << outcome << std::endl; }});

    int status = 0;
    {
        orvo::core::TModuleMgr modules(orvo::ProgramDir());
        modules.SetLogSink([](orvo::core::LogLevel, std::string_view text) {
            orvo::TLog::Error(text);
        });
        modules.LoadModules();
        modules.Init();
        // The period and the monthly costs, as the program's cost thread
        // publishes them when it starts, so cost-valued replies are the
        // program's.
        orvo::LoadSystemPeriod(*orvo::ORVO_BaseDB);
        orvo::LoadCostDictionary(*orvo::ORVO_BaseDB);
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
