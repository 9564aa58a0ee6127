// orvo-call making a book and logging in on a fresh program folder, as a
// test or a developer would from the shell.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>

#include "common/appdir.h"
#include "common/json.h"
#include "common/log.h"
#include "core/installer.h"
#include "core/registry.h"
#include "common/util.h"
#include "data/bookversion.h"
#include "data/datamodule.h"

// POSIX leaves it to the program to declare this variable. posix_spawn takes it so that orvo-call
// runs with the environment of the test.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// What one run of orvo-call left behind. A status of -1 means that it could not be started or did
// not exit by itself, so it is never mistaken for the exit codes 0, 1 and 2 the tests expect.
struct CallResult {
    int status = -1;
    std::string out, err;
};

// Reads in binary so that books can be compared byte for byte. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a program folder of its own, holding a delivered book that is not set up yet.
// The calls within a test share nothing but this folder: what one call writes there, the next one
// finds, so their order matters.
class OrvoCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // The random name keeps tests that run at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("orvo-call-" + std::to_string(rd()) + std::to_string(rd()));
        // copy_file does not create parent folders, so data has to exist before the book is copied
        // into it.
        fs::create_directories(dir / "data");
        fs::copy_file(orvo::DeliveredBookFile(ORVO_PROGRAM_DIR), dir / "data" / "erpdb.mdb");
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed removal here instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // `input`, when given, is the file standard input reads.
    CallResult call(std::vector<std::string> args, const fs::path& input = {}) {
        // The program's path goes first because it serves both as the file to start and as
        // argv[0]. For example, {"--login", "admin", "x"} becomes the program, --root, the test's
        // folder, --login, admin, x.
        args.insert(args.begin(), {ORVO_CALL_EXE, "--root", dir.string()});
        // These pointers lead into the strings of args, so args must not change from here until
        // the child has been started. The list ends with the null pointer posix_spawn needs to
        // find its end.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        // The child writes to files rather than pipes: a pipe nobody reads while this process
        // waits would fill up and block a child with much to say. O_TRUNC clears what an earlier
        // call in the same test wrote.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Without an input file the child inherits the standard input of the test.
        if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        pid_t pid = 0;
        CallResult run;
        // posix_spawn returns 0 on success and an error number otherwise. It takes argv[0] as a
        // path and does not search PATH.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // The exit code has a meaning only when the child exited normally; one ended by a
            // signal is reported as -1.
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = slurp(out);
        run.err = slurp(err);
        return run;
    }

    fs::path dir;
};

TEST_F(OrvoCallTest, SetupThenLogin) {
    // Nobody can log in to a book that is not set up.
    auto run = call({"--login", "admin", "Secret#1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("*密码错误请重新输入"), std::string::npos) << run.err;

    run = call({"--setup", "张管理", "admin", "Secret#1", "2024-01-01"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Set-up leaves this file in the program folder. Other tests take its absence as proof that no
    // set-up was completed.
    EXPECT_TRUE(fs::exists(dir / "initinfo.lock"));

    run = call({"--login", "admin", "Secret#1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("登录成功：张管理"), std::string::npos) << run.out;

    // The second and third names contain quotes and SQL. They have to be compared as plain text,
    // so even the right password next to the second one gets the same refusal as a wrong password.
    for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
             {"admin", "wrong"}, {"admin' OR '1'='1", "Secret#1"}, {"' OR 1=1 --", "x"}}) {
        run = call({"--login", name, password});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find("*密码错误请重新输入"), std::string::npos) << run.err;
    }
}

// A program folder as installed: the delivered empty book, no book yet.
TEST_F(OrvoCallTest, ANewProgramFolderGetsItsBookFromTheDeliveredOne) {
    // Takes away the book SetUp copied, together with its folder, so the first call finds neither
    // a book nor a delivered one.
    fs::remove_all(dir / "data");
    auto run = call({"--setup", "张管理", "admin", "Secret#1", "2024-01-01"});
    EXPECT_EQ(run.status, 1) << "nothing to make the book from";
    EXPECT_NE(run.err.find("找不到交付的空账簿 " + orvo::DeliveredBookFile(dir).string()), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir / "data" / "erpdb.mdb"));

    fs::create_directories(orvo::DeliveredBookFile(dir).parent_path());
    fs::copy_file(orvo::DeliveredBookFile(ORVO_PROGRAM_DIR), orvo::DeliveredBookFile(dir));
    // Kept from before the set-up, to compare with the delivered book once a book has been made
    // from it.
    const std::string delivered = slurp(orvo::DeliveredBookFile(dir));
    run = call({"--setup", "张管理", "admin", "Secret#1", "2024-01-01"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "data" / "erpdb.mdb"));
    EXPECT_TRUE(fs::exists(dir / "initinfo.lock"));
    EXPECT_EQ(slurp(orvo::DeliveredBookFile(dir)), delivered) << "the delivered book is a template only";
    run = call({"--login", "admin", "Secret#1"});
    EXPECT_EQ(run.status, 0) << run.err;
}

// A restore asks the program to start again; orvo-call ends after its call.
// Its progress and outcome are on standard error, as an upgrade's are; the
// day's log holds the outcome and no error.
TEST_F(OrvoCallTest, ARestoreThroughTheSettingsPageShowsItsProgressAndLogsNoError) {
    std::string error;
    ASSERT_TRUE(orvo::core::InstallPackage(*orvo::core::OpenProgramRegistry(dir), SETTINGS_PACKAGE, &error)) << error;
    ASSERT_EQ(call({"--setup", "a", "admin", "Secret#1", "2024-01-01"}).status, 0);
    // The child learns its folder from --root. This process makes the backup and asks for the log
    // file's name itself, so it has to be told the folder too.
    orvo::SetProgramDir(dir);
    std::string backup;
    {
        orvo::TORVO_BaseDataModule book(dir / "data" / "erpdb.mdb");
        backup = book.BackUPDB();
        ASSERT_FALSE(backup.empty());
        // Written after the backup, so the restored book must not have it: reading it back as an
        // empty value below shows that the backup's content took the book's place.
        ASSERT_TRUE(book.SetConfigValue("WrittenAfterTheBackup", "1"));
    }
    orvo::Json request = orvo::Json::object();
    request["option"] = "4";
    request["filename"] = backup;
    const auto run = call({"--login", "admin", "Secret#1", "TXtsz", "DoOthers", request.dump()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto reply = orvo::Json::parse(run.out);
    ASSERT_TRUE(reply) << run.out;
    EXPECT_EQ(reply->I("ReturnCode"), 0) << run.out;
    {
        orvo::TORVO_BaseDataModule book(dir / "data" / "erpdb.mdb");
        EXPECT_EQ(book.GetConfigValue("WrittenAfterTheBackup"), "") << "the book is the backup's";
    }
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    // The outcome names two files: the backup that was asked for, and the one the restore made of
    // the book it replaced, whose name comes from the reply.
    const std::string outcome = "数据恢复成功：账簿已由备份文件 " + backup + " 恢复，原有账簿已备份为 " +
                                reply->S("BackupFile");
    // How the progress lines begin, in the order they must appear. The counts that follow some of
    // them vary, so only the beginnings are compared.
    const std::vector<std::string> begins = {"解压备份文件：已解压 ", "检查备份文件", "恢复前备份当前账簿：已复制 ",
                                             "恢复前备份当前账簿：已压缩 ", "数据恢复结束", outcome};
    // Repeated lines of one stage count once: three copying lines in a row add a single entry. A
    // stage that came back after another would be added again and fail the comparison, while lines
    // with none of these beginnings are passed over.
    std::vector<std::string> stages;
    for (const std::string& line : lines)
        for (const std::string& begin : begins)
            if (line.rfind(begin, 0) == 0 && (stages.empty() || stages.back() != begin)) stages.push_back(begin);
    EXPECT_EQ(stages, begins) << run.err;
    EXPECT_EQ(lines.back(), outcome) << run.err;
    bool logged = false;
    std::ifstream log(orvo::logfile::GetLogFileName());
    // Goes through the whole log: no line may be of level Error, and at least one must carry the
    // outcome.
    for (std::string line; std::getline(log, line);) {
        EXPECT_EQ(line.find("日志级别：Error"), std::string::npos) << line;
        logged = logged || line.find(outcome) != std::string::npos;
    }
    EXPECT_TRUE(logged) << outcome;
}

// Setting up again takes the current administrator's password as a further argument. Leaving it
// out or guessing wrong fails with 1, and the old login still works afterwards. With the right one
// the new administrator replaces the old, whose login is then refused.
TEST_F(OrvoCallTest, SetUpBookNeedsTheAdministratorPassword) {
    ASSERT_EQ(call({"--setup", "a", "admin", "Secret#1", "2024-01-01"}).status, 0);
    auto run = call({"--setup", "b", "boss", "other", "2024-01-01"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("当前管理员密码"), std::string::npos) << run.err;
    run = call({"--setup", "b", "boss", "other", "2024-01-01", "guess"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(call({"--login", "admin", "Secret#1"}).status, 0);

    ASSERT_EQ(call({"--setup", "b", "boss", "other", "2024-01-01", "Secret#1"}).status, 0);
    EXPECT_EQ(call({"--login", "boss", "other"}).status, 0);
    EXPECT_EQ(call({"--login", "admin", "Secret#1"}).status, 1);
}

TEST_F(OrvoCallTest, TheParamComesFromAFileOrStandardInputWhenTooLongForTheCommandLine) {
    std::string error;
    ASSERT_TRUE(orvo::core::InstallPackage(*orvo::core::OpenProgramRegistry(dir), FRAME_TEST_PACKAGE, &error))
        << error;
    // Four megabytes: more than one argument, or a whole command line, may hold.
    std::string text;
    while (text.size() < (4u << 20)) text += "长请求-" + std::to_string(text.size()) + ";";
    orvo::Json request = orvo::Json::object();
    request["text"] = text;
    const fs::path file = dir / "request.json";
    std::ofstream(file, std::ios::binary) << request.dump();

    // The option may stand before the model or between model and action, and "-" stands for
    // standard input. The empty path in the first row leaves standard input alone.
    for (const auto& [how, args, input] : std::vector<std::tuple<std::string, std::vector<std::string>, fs::path>>{
             {"file", {"--param-file", file.string(), "TFrameTest", "DoOthers"}, {}},
             {"standard input", {"TFrameTest", "--param-file", "-", "DoOthers"}, file}}) {
        const auto run = call(args, input);
        ASSERT_EQ(run.status, 0) << how << ": " << run.err;
        const auto reply = orvo::Json::parse(run.out);
        ASSERT_TRUE(reply) << how << ": " << run.out.substr(0, 200);
        EXPECT_EQ(reply->I("ReturnCode"), 0) << how;
        // Compared inside EXPECT_TRUE so that a failure does not print both four-megabyte texts.
        EXPECT_TRUE(reply->S("echo") == text) << how << ": the request did not arrive whole";
    }
    // A parameter file that cannot be read is a failure of the run, status 1, not a malformed
    // command line, which gives 2.
    const auto run = call({"--param-file", (dir / "missing.json").string(), "TFrameTest", "DoOthers"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing.json"), std::string::npos) << run.err;
}

// A cost look-up answers the unit cost the book holds, as in the program
// once its cost thread has published the costs.
TEST_F(OrvoCallTest, CostLookUpsAnswerTheBooksMonthlyCosts) {
    std::string error;
    ASSERT_TRUE(orvo::core::InstallPackage(*orvo::core::OpenProgramRegistry(dir), ADJUSTMENT_PACKAGE, &error))
        << error;
    ASSERT_EQ(call({"--setup", "a", "admin", "Secret#1", "2024-01-01"}).status, 0);
    {
        orvo::TORVO_BaseDataModule book(dir / "data" / "erpdb.mdb");
        // The cost is recorded for 202402 while the call below asks for 202403, so the answer has
        // to come from the month before the one asked for.
        ASSERT_TRUE(book.ExeSQL("INSERT INTO t01a29 (spdm, months, cb, jysl) VALUES ('SP-9', '202402', 12.5, 3)"));
    }
    const auto run = call({"--login", "admin", "Secret#1", "Tp030301", "DoOthers",
                           R"({"fb":"1","spdm":"SP-9","months":"202403"})"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The output is the bare number and a line end, not an object with a ReturnCode.
    EXPECT_EQ(run.out, "12.5\n");
}

// A book of a later program is not opened: orvo-call says why and fails.
TEST_F(OrvoCallTest, ABookOfALaterProgramIsRefused) {
    {
        orvo::TORVO_BaseDataModule book(dir / "data" / "erpdb.mdb");
        ASSERT_TRUE(book.Connected());
        // SQLite keeps user_version in the database file itself, so the child finds it on opening.
        // The test relies on 9999 being above the program's own book version.
        ASSERT_EQ(sqlite3_exec(book.Connection(), "PRAGMA user_version=9999", nullptr, nullptr, nullptr), 0);
    }
    const auto run = call({"--setup", "a", "admin", "Secret#1", "2024-01-01"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("更新版本的程序"), std::string::npos) << run.err;
    // And what to do instead: the program of its version, or a backup of this one.
    EXPECT_NE(run.err.find("用数据版本为 9999 或更高的程序打开这个账簿"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("选择一个数据版本不高于 " + std::to_string(orvo::CurrentBookVersion()) + " 的备份文件"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir / "initinfo.lock"));
}

// A book that cannot be read: orvo-call names it with its reason, runs
// neither the login nor the set-up, fails, and leaves the file as it was.
TEST_F(OrvoCallTest, ABookThatCannotBeReadIsNamedAndNothingRuns) {
    const fs::path book = dir / "data" / "erpdb.mdb";
    std::string bytes(32 * 1024, '\0');
    // The fixed seed gives the same bytes on every run. They do not begin with the header SQLite
    // expects, hence the "not a database" reason checked below.
    std::mt19937 random(75);
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(book, std::ios::binary | std::ios::trunc) << bytes;
    for (const auto& args : std::vector<std::vector<std::string>>{{"--login", "admin", "Secret#1"},
                                                                  {"--setup", "a", "admin", "Secret#1", "2024-01-01"}}) {
        const auto run = call(args);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_NE(run.err.find("账簿无法读取：" + book.string()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("不是数据库文件"), std::string::npos) << run.err;
        // Neither the login's refusal nor the set-up's failure message may appear, which shows
        // that the call stopped at the book.
        EXPECT_EQ(run.err.find("*密码错误请重新输入"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("账簿设置失败"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(slurp(book) == bytes) << "the book changed";
    EXPECT_FALSE(fs::exists(dir / "initinfo.lock"));
}

// A book of the first layout version is brought forward as the program
// does, each stage on standard error: the backup's bytes, then every step
// by name in order.
TEST_F(OrvoCallTest, AnOlderBookIsBroughtForwardWithEachStepOnStandardError) {
    // Unpacks the old book over the one SetUp copied.
    ASSERT_TRUE(orvo::DecompressFile(fs::path(ORVO_SOURCE_DIR) / "data/tests/fixtures/book-v1.bak",
                                     dir / "data" / "erpdb.mdb"));
    // Any call that opens the book will do. The checks look at the upgrade's messages and the
    // resulting version, not at whether this login succeeds.
    const auto run = call({"--login", "admin", "admin"});
    std::vector<std::string> lines, steps, expected;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("升级前备份账簿：已复制", 0), 0u) << run.err;
    // A step's name is the last word of its line, so the text after the last space is taken.
    for (const std::string& line : lines)
        if (line.rfind("升级账簿：", 0) == 0) steps.push_back(line.substr(line.rfind(' ') + 1));
    // The book is already at version 1, so only the steps above it are expected, in the order of
    // the program's own list. A step added there later is covered without changing this test.
    for (const orvo::UpgradeStep& step : orvo::UpgradeSteps())
        if (step.version > 1) expected.push_back(step.name);
    EXPECT_EQ(steps, expected) << run.err;
    EXPECT_NE(run.err.find("账簿升级结束"), std::string::npos) << run.err;
    orvo::TORVO_BaseDataModule book(dir / "data" / "erpdb.mdb");
    ASSERT_TRUE(book.Connected()) << book.BookRefusal();
    EXPECT_EQ(orvo::RecordedBookVersion(book.Connection()), orvo::CurrentBookVersion());
}

// Status 2 is for command lines that cannot be understood: too few or too many values, a model
// without an action, --setup together with --login, a parameter file given twice, with an inline
// parameter or with --setup, and an unknown option.
TEST_F(OrvoCallTest, MalformedCommandLines) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--setup", "a", "admin", "pw"},
             {"--login", "admin"},
             {"--setup", "a", "admin", "pw", "2024-01-01", "x", "y"},
             {"--login", "admin", "pw", "OnlyModel"},
             {"--setup", "a", "admin", "pw", "2024-01-01", "--login", "admin", "pw"},
             {"--param-file", "x.json", "Model", "Action", "{}"},
             {"--param-file", "x.json", "Model"},
             {"--param-file", "x.json", "--setup", "a", "admin", "pw", "2024-01-01"},
             {"--param-file", "a.json", "--param-file", "b.json", "Model", "Action"},
             {"--unknown"}}) {
        EXPECT_EQ(call(args).status, 2) << ::testing::PrintToString(args);
    }
    // The number of arguments is right here, but there is no month 13. That is refused with status
    // 1, and no set-up is recorded.
    const auto run = call({"--setup", "a", "admin", "pw", "2024-13-01"});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(dir / "initinfo.lock"));
    // Asking for the usage is no mistake: it goes to standard output.
    const auto help = call({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: orvo-call", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
}

}  // namespace
