// The system-settings module driven through the dispatch, as the settings
// page calls it, on a fresh book.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/module/orvo_global.h"
#include "base/module/sysconfig.h"
#include "base/program/maintenance_hooks.h"
#include "common/encoder.h"
#include "common/mail.h"
#include "common/tests/net/test_servers.h"
#include "common/ui_services.h"
#include "common/util.h"
#include "data/booklock.h"
#include "data/bookversion.h"
#include "data/headershim.h"
#include "data/tests/testsupport/book_holder.h"
#include "data/tests/testsupport/zero_bomb.h"
#include "testkit/module_fixture.h"

using namespace orvo;
namespace fs = std::filesystem;

namespace {

// A save dialog answering a fixed path (or cancelling) and a recorded Yes/No.
class FixedUi : public UiServices {
public:
    std::optional<std::string> path;
    bool answer = true;
    int confirmations = 0;
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&, const std::string&) override {
        return path;
    }
    void ShowMessage(const std::string&, const std::string&, Icon) override {}
    bool Confirm(const std::string&, const std::string&) override {
        ++confirmations;
        return answer;
    }
    int updateForms = 0;
    bool ShowUpdateForm() override {
        ++updateForms;
        return true;
    }
};

fs::path TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orvo_xtsz_XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

class SettingsTest : public testkit::ModuleTest {
protected:
    SettingsTest() : ModuleTest("TXtsz", {"Plug_Xtsz"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        keys["LOGIN-PW"] = testkit::kAdminPassword;
        ui = std::make_shared<FixedUi>();
        SetUiServices(ui);
        SetRestartHandler([this] { ++restarts; });
        outside = TempDir();
    }
    void TearDown() override {
        SetRestartHandler({});
        SetDatabaseSwapHandlers({}, {});
        SetRestoreWatch({});
        SetBackupMailServer({});
        SetUiServices(nullptr);
        ModuleTest::TearDown();
        SetTestUpgradeSteps({});
        std::error_code ec;
        fs::remove_all(outside, ec);
    }

    // A row of the settings table t01a11.
    std::optional<std::string> setting(const std::string& group, const std::string& key) {
        auto ds = rows("SELECT a3 FROM t01a11 WHERE a1 = ? AND a2 = ?", {group, key});
        if (ds.isEmpty()) return std::nullopt;
        return ds.field(0).asString();
    }
    void put(const std::string& group, const std::string& key, const std::string& v) {
        if (setting(group, key))
            ASSERT_TRUE(exec("UPDATE t01a11 SET a3 = ? WHERE a1 = ? AND a2 = ?", {v, group, key}));
        else
            ASSERT_TRUE(insert("t01a11", {{"a1", group}, {"a2", key}, {"a3", v}}));
    }

    std::shared_ptr<FixedUi> ui;
    int restarts = 0;
    fs::path outside;
};

TEST_F(SettingsTest, AddAndEditChangeOnlyWhatTheyNameAndKeepOtherGroups) {
    put("9", "SoftID", "SOFT-1234");
    put("0", "money", "2");
    const auto mailBefore = setting("2", "MailUser");
    const auto rowsBefore = count("t01a11");

    auto reply = call("Add", R"({"Records":[{"a1":"0","a2":"money","a3":"4"},{"a1":"0","a2":"NewKey","a3":"x"},
                                            {"a1":"0","a2":"","a3":"skipped"},
                                            {"a1":"2","a2":"MailUser","a3":"plain@qq.com"},
                                            {"a1":"0","a2":"InitDBPassWord","a3":"0"}]})");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "保存成功！");
    EXPECT_EQ(setting("0", "money"), "4");
    EXPECT_EQ(setting("0", "NewKey"), "x");
    EXPECT_EQ(setting("9", "SoftID"), "SOFT-1234");
    EXPECT_EQ(setting("2", "MailUser"), mailBefore);  // the mail account has its own action
    EXPECT_EQ(count("t01a11"), rowsBefore + 1);
    ASSERT_TRUE(SysConfig);
    EXPECT_EQ(SysConfig->MoneyFormatStr(), "4");

    reply = call("Edit", R"({"Records":[{"a2":"money","a3":"3"},{"a2":"NoSuchKey","a3":"1"},{"a2":"SoftID","a3":"gone"}]})");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(setting("0", "money"), "3");
    EXPECT_FALSE(setting("0", "NoSuchKey"));
    EXPECT_EQ(setting("9", "SoftID"), "SOFT-1234");
    EXPECT_EQ(SysConfig->MoneyFormatStr(), "3");

    // Nothing to save, or a request that does not parse.
    EXPECT_EQ(call("Add", R"({"Records":[]})").I("ReturnCode"), 0);
    EXPECT_EQ(call("Edit", R"({})").I("ReturnCode"), 0);
    EXPECT_EQ(count("t01a11"), rowsBefore + 1);
    EXPECT_EQ(call("Add", "{not json").S("MSG"), "传入数据格式错误");
    EXPECT_EQ(call("Edit", "{not json").I("ReturnCode"), 2);
}

TEST_F(SettingsTest, ListShowsGroupZeroWithoutThePasswordHash) {
    put("0", "InitDBPassWord", crypt::MD5str("init-secret"));
    put("0", "money", "2");
    const auto reply = list(R"({"page":"3"})");
    EXPECT_EQ(reply.I("page"), 3);
    const auto names = column(reply, "a2");
    EXPECT_EQ(reply.I("Total"), static_cast<std::int64_t>(names.size()));
    EXPECT_EQ(std::find(names.begin(), names.end(), "InitDBPassWord"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "money"), names.end());
    EXPECT_EQ(reply.dump().find(crypt::MD5str("init-secret")), std::string::npos);
    EXPECT_EQ(call("GetList", "[oops").I("ReturnCode"), 2);

    put("1", "DefaultKey", "dv");
    const auto defaults = call("DoOthers", R"({"option":"2"})");
    ASSERT_EQ(defaults.I("ReturnCode"), 0);
    EXPECT_NE(defaults.dump().find("DefaultKey"), std::string::npos);
}

TEST_F(SettingsTest, SimpleOptionsAndBadRequests) {
    SetSystemPeriod({"2024-01-01", "2024-12-31"});
    auto reply = call("DoOthers", R"({"option":"1"})");
    EXPECT_EQ(reply.S("sDate"), "2024-01-01");
    EXPECT_EQ(reply.S("eDate"), "2024-12-31");
    EXPECT_EQ(call("DoOthers", R"({"option":"12"})").I("ReturnCode"), 0);
    EXPECT_EQ(ui->updateForms, 1);  // the update form was shown
    EXPECT_EQ(callText("DoOthers", R"({"option":"14"})"), "");
    EXPECT_EQ(callText("DoOthers", R"({"option":"15"})"), "");
    EXPECT_EQ(call("DoOthers", R"({"option":""})").S("MSG"), "传入数据格式错误");
    EXPECT_EQ(call("DoOthers", "nope").I("ReturnCode"), 2);
    EXPECT_EQ(callText("Delete", "{}"), "");
}

TEST_F(SettingsTest, BackupRestoredIntoAFreshProgramFolderGivesBackTheData) {
    put("0", "money", "5");
    put("9", "Marker", "kept-by-backup");
    const fs::path file = outside / "book.bak";

    ui->path.reset();  // cancelled dialog
    EXPECT_EQ(call("DoOthers", R"({"option":"3"})").S("MSG"), "数据备份失败");
    // Without a window there is no dialog to choose the file in: the reply
    // stays the same, the log says why.
    SetUiServices(nullptr);
    EXPECT_EQ(call("DoOthers", R"({"option":"3"})").S("MSG"), "数据备份失败");
    SetUiServices(ui);
    std::string log;
    for (const auto& line : book().logLines()) log += line + "\n";
    EXPECT_NE(log.find("数据备份失败：备份文件须在保存对话框中选择，没有选择文件"), std::string::npos) << log;
    EXPECT_NE(log.find("保存对话框“数据备份”没有显示：没有窗口的调用不能选择文件"), std::string::npos) << log;
    ui->path = file.string();
    auto reply = call("DoOthers", R"({"option":"3"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "数据备份成功");
    ASSERT_TRUE(fs::exists(file));
    // An existing file is replaced only when the user agrees.
    ui->answer = false;
    EXPECT_EQ(call("DoOthers", R"({"option":"3"})").I("ReturnCode"), 2);
    EXPECT_EQ(ui->confirmations, 1);

    // A new program folder with the delivered book.
    startFreshBook();
    EXPECT_FALSE(setting("9", "Marker"));

    // The cost thread's connection is let go for the swap and taken up
    // again only when the restore failed.
    auto other = std::make_unique<TORVO_BaseDataModule>();
    ASSERT_TRUE(other->Connected());
    int releases = 0, resumes = 0;
    SetDatabaseSwapHandlers(
        [&] {
            ++releases;
            other->Close();
        },
        [&] {
            ++resumes;
            other->Open();
        });

    // Files that are no backup leave the book as it was.
    const fs::path junk = outside / "junk.bak";
    std::ofstream(junk) << "not a backup";
    EXPECT_EQ(call("DoOthers", R"({"option":"4","filename":")" + junk.string() + "\"}").S("MSG"),
              "数据恢复失败：备份文件已损坏或无法解压");
    EXPECT_EQ(call("DoOthers", R"({"option":"4","filename":""})").I("ReturnCode"), 2);
    EXPECT_EQ(call("DoOthers", R"({"option":"4","filename":")" + (outside / "missing.bak").string() + "\"}")
                  .I("ReturnCode"),
              2);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(resumes, 1);

    put("9", "Marker", "in-the-replaced-book");
    reply = call("DoOthers", R"({"option":"4","filename":")" + file.string() + "\"}");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    // The reply says where the replaced book is kept: a backup in BackUP/.
    const fs::path kept = reply.S("BackupFile");
    EXPECT_EQ(reply.S("MSG"), "数据恢复成功，原有数据已备份到 " + kept.string());
    EXPECT_EQ(kept.parent_path(), book().dir() / "BackUP");
    EXPECT_EQ(kept.filename().string().rfind("ORVODB_", 0), 0u);
    EXPECT_TRUE(fs::is_regular_file(kept));
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(other->Connected());
    SetDatabaseSwapHandlers({}, {});
    EXPECT_EQ(setting("9", "Marker"), "kept-by-backup");
    EXPECT_EQ(setting("0", "money"), "5");

    // Restoring the kept book brings back the book it replaced.
    reply = call("DoOthers", R"({"option":"4","filename":")" + kept.string() + "\"}");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(setting("9", "Marker"), "in-the-replaced-book");
}

// A backup made by an earlier program, of the first layout version (kept in
// the repository), restored through the settings page after a later
// version added a step: it is brought forward before it replaces the book.
TEST_F(SettingsTest, RestoreBringsABackupOfAnEarlierVersionForward) {
    const fs::path earlier = fs::path(ORVO_SOURCE_DIR) / "data/tests/fixtures/book-v1.bak";
    const int next = CurrentBookVersion() + 1;
    char name[64];
    std::snprintf(name, sizeof name, "%04d-test-step.sql", next);
    SetTestUpgradeSteps({{next, name,
                          "create table test_step_customers (khdm text);\n"
                          "insert into test_step_customers select khdm from t01a02;\n",
                          ""}});
    const auto reply = call("DoOthers", R"({"option":"4","filename":")" + earlier.string() + "\"}");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(value("PRAGMA user_version"), std::to_string(next));
    EXPECT_NE(count("t03a02"), 0) << "the backup's sales lines";
    EXPECT_EQ(count("test_step_customers"), count("t01a02")) << "the step ran on the restored book";
}

// Whether a line of today's log holds `text`.
bool Logged(const testkit::FreshBook& book, const std::string& text) {
    const auto lines = book.logLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// A restore reports what it does as it works, as the program's window and
// orvo-call show it: the backup file's unpacking in bytes up to the book it
// holds, its check, each step that brings the older backup forward, the
// backup of the book it replaces in bytes up to that book's size, then that
// it is over. Its outcome, told before the restart, is the day's log line
// naming the file and where the replaced book was kept.
TEST_F(SettingsTest, ARestoreReportsEachStageAndLogsItsOutcome) {
    const fs::path earlier = fs::path(ORVO_SOURCE_DIR) / "data/tests/fixtures/book-v1.bak";
    const int next = CurrentBookVersion() + 1;
    char name[64];
    std::snprintf(name, sizeof name, "%04d-test-step.sql", next);
    SetTestUpgradeSteps({{next, name, "create table test_step (a);\n", ""}});
    std::uint64_t declared = 0;
    {
        std::ifstream in(earlier, std::ios::binary);
        unsigned char length[4] = {};
        in.read(reinterpret_cast<char*>(length), 4);
        for (int i = 3; i >= 0; --i) declared = declared << 8 | length[i];
    }
    const std::uint64_t bookBytes =
        std::stoull(value("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"));

    using Stage = BookProgress::Stage;
    std::vector<BookProgress> heard;
    std::vector<std::pair<std::string, bool>> told;
    SetRestoreWatch({[&](const BookProgress& p) {
                         // Told again while a check or a step works: heard once.
                         if (!heard.empty() && BookProgressText(heard.back()) == BookProgressText(p)) return;
                         heard.push_back(p);
                     },
                     [&](const std::string& outcome, bool restored) {
                         told.emplace_back(outcome, restored);
                         EXPECT_EQ(restarts, 0) << "told before the restart";
                     }});
    const auto reply = call("DoOthers", R"({"option":"4","filename":")" + earlier.string() + "\"}");
    SetRestoreWatch({});
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(restarts, 1);

    std::vector<Stage> order;
    std::vector<std::string> steps;
    std::uint64_t lastDone = 0;
    for (const BookProgress& p : heard) {
        EXPECT_EQ(p.work, BookProgress::Work::Restore) << BookProgressText(p);
        if (order.empty() || order.back() != p.stage) {
            order.push_back(p.stage);
            lastDone = 0;
        }
        if (p.stage == Stage::Unpack || p.stage == Stage::Copy || p.stage == Stage::Compress) {
            EXPECT_EQ(p.total, p.stage == Stage::Unpack ? declared : bookBytes) << BookProgressText(p);
            EXPECT_GE(p.done, lastDone) << "bytes only go up";
            lastDone = p.done;
        } else if (p.stage == Stage::Step) {
            steps.push_back(p.step);
            EXPECT_EQ(p.done, steps.size());
        }
    }
    EXPECT_EQ(order, (std::vector<Stage>{Stage::Unpack, Stage::Check, Stage::Step, Stage::Copy, Stage::Compress,
                                         Stage::Finished}));
    const auto lastOf = [&](Stage stage) {
        BookProgress last;
        for (const BookProgress& p : heard)
            if (p.stage == stage) last = p;
        return last;
    };
    for (Stage stage : {Stage::Unpack, Stage::Copy, Stage::Compress})
        EXPECT_EQ(lastOf(stage).done, lastOf(stage).total) << "to the whole: " << BookProgressText(lastOf(stage));
    std::vector<std::string> expected;
    for (const UpgradeStep& s : UpgradeSteps())
        if (s.version > 1) expected.push_back(s.name);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(BookProgressText(heard.front()).rfind("解压备份文件：已解压 ", 0), 0u);
    EXPECT_EQ(BookProgressText(lastOf(Stage::Copy)).rfind("恢复前备份当前账簿：已复制 ", 0), 0u);
    EXPECT_EQ(BookProgressText(heard.back()), "数据恢复结束");

    const fs::path kept = reply.S("BackupFile");
    const std::string outcome =
        "数据恢复成功：账簿已由备份文件 " + earlier.string() + " 恢复，原有账簿已备份为 " + kept.string();
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{outcome, true}}));
    EXPECT_TRUE(Logged(book(), outcome)) << outcome;
    EXPECT_EQ(reply.S("MSG"), "数据恢复成功，原有数据已备份到 " + kept.string()) << "the page's reply as it was";
}

// A restore that fails says why, and that the book is unchanged, in the
// day's log and to the user; the book stays byte for byte as it was. A
// backup of a later program names the version it needs and what to choose
// instead.
TEST_F(SettingsTest, AFailedRestoreLogsWhyAndLeavesTheBookByteForByte) {
    const int later = CurrentBookVersion() + 1;
    const fs::path file = outside / "later.bak", plain = outside / "later.mdb";
    ASSERT_TRUE(ORVO_BaseDB->BackUp(file));
    ASSERT_TRUE(DecompressFile(file, plain));
    {
        sqlite3* p = nullptr;
        ASSERT_EQ(OpenShimDatabase(plain, SQLITE_OPEN_READWRITE, &p), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(p, ("PRAGMA user_version=" + std::to_string(later)).c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(p);
    }
    ASSERT_TRUE(CompressFile(plain, file));

    // The book's bytes as stored, read through SQLite's file layer while no
    // connection of this process has it open (its log copied back).
    const fs::path bookFile = book().dir() / "data" / "erpdb.mdb";
    const auto bookBytes = [&] {
        ORVO_BaseDB->Close();
        EXPECT_EQ(ShimOpenCount(bookFile), 0) << "the book is still open here";
        std::vector<unsigned char> bytes;
        std::uint64_t size = 0;
        EXPECT_TRUE(ReadStoredStart(bookFile, fs::file_size(bookFile), bytes, size));
        EXPECT_EQ(bytes.size(), size) << "the book read in part";
        EXPECT_TRUE(ORVO_BaseDB->Open());
        return bytes;
    };
    const std::vector<unsigned char> before = bookBytes();

    std::vector<BookProgress::Stage> stages;
    std::vector<std::pair<std::string, bool>> told;
    SetRestoreWatch({[&](const BookProgress& p) {
                         if (stages.empty() || stages.back() != p.stage) stages.push_back(p.stage);
                     },
                     [&](const std::string& outcome, bool restored) { told.emplace_back(outcome, restored); }});
    const auto reply = call("DoOthers", R"({"option":"4","filename":")" + file.string() + "\"}");
    SetRestoreWatch({});
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(restarts, 0);
    const std::string reason = reply.S("MSG").substr(std::string("数据恢复失败：").size());
    EXPECT_EQ(reply.S("MSG"), "数据恢复失败：" + reason);
    for (const std::string& says :
         {"账簿的数据版本为 " + std::to_string(later), "请选择数据版本不高于 " + std::to_string(later - 1) + " 的备份文件",
          "或用数据版本为 " + std::to_string(later) + " 或更高的程序恢复它"})
        EXPECT_NE(reason.find(says), std::string::npos) << reason;
    const std::string outcome = "数据恢复失败：" + reason + "；账簿 " + bookFile.string() + " 没有改动";
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{outcome, false}}));
    EXPECT_TRUE(Logged(book(), outcome)) << outcome;
    using Stage = BookProgress::Stage;
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::Unpack, Stage::Check, Stage::Finished})) << "no copy of the book";
    EXPECT_FALSE(fs::exists(book().dir() / "BackUP"));
    EXPECT_TRUE(bookBytes() == before) << "the book changed";
}

// The book's schema as stored, to show a refused restore left it alone.
std::string SchemaOf(TORVO_BaseDataModule& db) {
    DataSet q;
    db.ExeSQL(q, "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master ORDER BY name");
    std::string out;
    for (q.first(); !q.eof(); q.next()) out += q.field(0).asString() + "\n";
    return out;
}

// Restore files that are no usable book of ours. Each is refused with the
// reason; the book keeps its rows and its schema, the program does not
// restart and the next login still works.
TEST_F(SettingsTest, RestoreRefusesFilesThatAreNoBookOfOurs) {
    ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-1"}, {"bh", "001"}, {"a3", enc("华东医药")}}));
    put("9", "Marker", "kept");
    const std::string schema = SchemaOf(*ORVO_BaseDB);
    const auto customers = count("t01a02");
    const auto settings = count("t01a11");
    const fs::path bookFile = book().dir() / "data" / "erpdb.mdb";

    // A copy of the book, changed by `sql`, compressed as a backup.
    auto changedCopy = [&](const std::string& name, const std::string& sql) {
        const fs::path packed = outside / (name + ".bak"), plain = outside / (name + ".mdb");
        EXPECT_TRUE(ORVO_BaseDB->BackUp(packed));
        EXPECT_TRUE(DecompressFile(packed, plain));
        TORVO_BaseDataModule copy(plain);
        EXPECT_TRUE(copy.ExeSQL(sql)) << sql;
        copy.Close();
        EXPECT_TRUE(CompressFile(plain, packed));
        return packed;
    };
    // Our header and an intact database holding only an empty settings
    // table, as the book defines it.
    const fs::path onlySettings = [&] {
        const fs::path plain = outside / "settings-only.mdb", packed = outside / "settings-only.bak";
        const std::string definition = value("SELECT sql FROM sqlite_master WHERE name = 't01a11'");
        sqlite3* p = nullptr;
        EXPECT_EQ(OpenShimDatabase(plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &p), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(p, definition.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(p);
        EXPECT_TRUE(CompressFile(plain, packed));
        return packed;
    }();
    const fs::path trigger = changedCopy(
        "trigger", "CREATE TRIGGER wipe AFTER UPDATE ON t01a11 BEGIN DELETE FROM t01a02; END");
    const fs::path bomb = outside / "bomb.bak";
    std::ofstream(bomb, std::ios::binary) << orvo::testing::ZeroBomb();

    struct Case {
        const char* what;
        fs::path file;
        std::string reason;
    };
    for (const auto& c : std::vector<Case>{
             {"only an empty settings table", onlySettings, "缺少数据表 "},
             {"a trigger that deletes every customer", trigger, "多出触发器 wipe"},
             {"2^31-1 declared bytes of zeros", bomb, "不是本系统的数据库文件"}}) {
        SCOPED_TRACE(c.what);
        const long memory = orvo::testing::PeakMemoryKb();
        const auto start = std::chrono::steady_clock::now();
        const auto reply = call("DoOthers", R"({"option":"4","filename":")" + c.file.string() + "\"}");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_LT(orvo::testing::PeakMemoryKb() - memory, 64 * 1024) << "kilobytes taken";
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        EXPECT_EQ(reply.S("MSG").rfind("数据恢复失败：", 0), 0u) << reply.S("MSG");
        EXPECT_NE(reply.S("MSG").find(c.reason), std::string::npos) << reply.S("MSG");
        EXPECT_EQ(restarts, 0);
        EXPECT_EQ(SchemaOf(*ORVO_BaseDB), schema);
        EXPECT_EQ(count("t01a02"), customers);
        EXPECT_EQ(count("t01a11"), settings);
        EXPECT_EQ(setting("9", "Marker"), "kept");
        EXPECT_TRUE(fs::is_regular_file(bookFile));
        EXPECT_FALSE(fs::exists(book().dir() / "data" / "tmp.db"));
        // A setting saved after it (the update the trigger waited for).
        ASSERT_EQ(call("Edit", R"({"Records":[{"a2":"money","a3":"2"}]})").I("ReturnCode"), 0);
        EXPECT_EQ(count("t01a02"), customers);
    }
    // The next login finds the book as it was.
    EXPECT_TRUE(logIn(testkit::kAdminLogin, testkit::kAdminPassword));
}

// A restore while another program has the book open would lose that
// program's saves: it is refused, and the other program's save stays.
TEST_F(SettingsTest, RestoreIsRefusedWhileAnotherProgramHasTheBookOpen) {
    const fs::path file = outside / "book.bak";
    ASSERT_TRUE(ORVO_BaseDB->BackUp(file));
    const auto before = count("t01a11");
    {
        orvo::testing::BookHolder other(book().dir() / "data" / "erpdb.mdb",
                                  "INSERT INTO t01a11 (a1, a2, a3) VALUES ('9', 'OtherProgram', 'saved')");
        ASSERT_TRUE(other.opened());
        const auto reply = call("DoOthers", R"({"option":"4","filename":")" + file.string() + "\"}");
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        EXPECT_EQ(reply.S("MSG"), std::string("数据恢复失败：") + kBookInUse);
        EXPECT_EQ(restarts, 0);
        ASSERT_TRUE(other.save());
    }
    EXPECT_EQ(setting("9", "OtherProgram"), "saved");
    EXPECT_EQ(count("t01a11"), before + 1);
    EXPECT_FALSE(fs::exists(book().dir() / "BackUP")) << "no copy made for a refused restore";
}

TEST_F(SettingsTest, InitialisationChecksThePasswordAndTheModes) {
    const auto before = count("t01a11");
    EXPECT_EQ(call("DoOthers", R"({"option":"5","pwd":"wrong","param":"0"})").S("MSG"), "登录密码输入错误");
    auto reply = call("DoOthers", R"({"option":"5","pwd":"<LOGIN-PW>","param":"9"})");
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(reply.S("MSG"), "初始化失败");
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(count("t01a11"), before);

    reply = call("DoOthers", R"({"option":"5","pwd":"<LOGIN-PW>"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "初始化完毕,请重新启动本程序");
    EXPECT_EQ(restarts, 1);
}

TEST_F(SettingsTest, MailAccountIsStoredEncryptedAndCleared) {
    if (!setting("2", "MailUser")) GTEST_SKIP() << "the delivered book has no mail account rows";
    auto reply = call("DoOthers", R"({"option":"7","MailUser":"u@qq.com","MailPassWord":"","MailAddress":"u@qq.com"})");
    EXPECT_EQ(reply.I("ReturnCode"), 1);
    EXPECT_EQ(reply.S("MSG"), "保存失败！");

    reply = call("DoOthers", R"({"option":"7","MailUser":"u@qq.com","MailPassWord":"pw-9","MailAddress":"u@qq.com"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    const auto stored = setting("2", "MailPassWord");
    ASSERT_TRUE(stored);
    EXPECT_NE(*stored, "pw-9");
    EXPECT_EQ(dec(*stored), "pw-9");
    EXPECT_EQ(dec(ORVO_BaseDB->GetConfigValue("MailUser")), "u@qq.com");
    EXPECT_EQ(setting("0", "IsBindMail"), "true");
    // Never shown to a page.
    EXPECT_EQ(callText("GetList", R"({"page":1})").find(*stored), std::string::npos);

    EXPECT_EQ(call("DoOthers", R"({"option":"8"})").I("ReturnCode"), 0);
    EXPECT_EQ(setting("2", "MailPassWord"), "");
    EXPECT_EQ(setting("2", "MailUser"), "");
    EXPECT_EQ(setting("0", "IsBindMail"), "false");
}

TEST_F(SettingsTest, InitialisationPasswordAndSafetySwitches) {
    put("0", "InitDBPassWord", "");
    EXPECT_EQ(call("DoOthers", R"({"option":"9","LoginPasswd":"bad","InitDBPassWord":"bad"})").S("MSG"),
              "登录密码不正确！");
    EXPECT_EQ(call("DoOthers", R"({"option":"9","LoginPasswd":"<LOGIN-PW>","InitDBPassWord":"<LOGIN-PW>"})").S("MSG"),
              "数据初始化密码不能与登录密码相同！");
    EXPECT_EQ(setting("0", "InitDBPassWord"), "");
    auto reply = call("DoOthers", R"({"option":"9","LoginPasswd":"<LOGIN-PW>","InitDBPassWord":"init-7"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(setting("0", "InitDBPassWord"), crypt::MD5str("init-7"));
    EXPECT_TRUE(ORVO_BaseDB->CheckInitDBPwd("init-7"));

    put("0", "IsUsedErrorTimeToDestoryDB", "false");
    put("0", "ErrorTimeToDestoryDB", "");
    put("0", "IsUsedInitDBPassWord", "false");
    reply = call("DoOthers",
                 R"({"option":"10","IsUsedErrorTimeToDestoryDB":"TRUE","ErrorTimeToDestoryDB":"5","IsUsedInitDBPassWord":"True"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(setting("0", "IsUsedErrorTimeToDestoryDB"), "true");
    EXPECT_EQ(setting("0", "ErrorTimeToDestoryDB"), "5");
    EXPECT_EQ(setting("0", "IsUsedInitDBPassWord"), "true");

    // An empty count leaves both rows as they are.
    call("DoOthers", R"({"option":"10","IsUsedErrorTimeToDestoryDB":"no","ErrorTimeToDestoryDB":""})");
    EXPECT_EQ(setting("0", "IsUsedErrorTimeToDestoryDB"), "true");
    EXPECT_EQ(setting("0", "ErrorTimeToDestoryDB"), "5");
    // A count that is no number is refused.
    reply = call("DoOthers", R"({"option":"10","IsUsedErrorTimeToDestoryDB":"true","ErrorTimeToDestoryDB":"5 OR 1"})");
    EXPECT_EQ(reply.I("ReturnCode"), 1);
    EXPECT_EQ(setting("0", "ErrorTimeToDestoryDB"), "5");

    call("DoOthers", R"({"option":"10","IsUsedErrorTimeToDestoryDB":"no","ErrorTimeToDestoryDB":"3","IsUsedInitDBPassWord":"x"})");
    EXPECT_EQ(setting("0", "IsUsedErrorTimeToDestoryDB"), "false");
    EXPECT_EQ(setting("0", "ErrorTimeToDestoryDB"), "");
    EXPECT_EQ(setting("0", "IsUsedInitDBPassWord"), "false");
}

TEST_F(SettingsTest, MailBackupReachesTheLocalTlsServer) {
    if (!setting("2", "MailUser")) GTEST_SKIP() << "the delivered book has no mail account rows";
    // Without an account: the backup file is written, no mail goes out.
    call("DoOthers", R"({"option":"8"})");
    auto reply = call("DoOthers", R"({"option":"6"})");
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(reply.S("MSG"), "请设置完整的备份邮箱信息");
    ASSERT_TRUE(fs::exists(book().dir() / "BackUP"));
    EXPECT_FALSE(fs::is_empty(book().dir() / "BackUP"));

    nettest::TestCertificate cert("IP:127.0.0.1,DNS:localhost", outside / "server.pem");
    nettest::TinySmtpServer server(nettest::SmtpMode::Implicit, cert, "backup@qq.com", "mail-pw", 1);
    MailServerSettings local;
    local.host = "127.0.0.1";
    local.port = server.port();
    local.caFile = (outside / "server.pem").string();
    local.connectTimeoutMs = 5000;
    local.stallTimeoutSeconds = 5;
    SetBackupMailServer(local);

    ASSERT_EQ(call("DoOthers",
                   R"({"option":"7","MailUser":"backup@qq.com","MailPassWord":"mail-pw","MailAddress":"backup@qq.com"})")
                  .I("ReturnCode"),
              0);
    reply = call("DoOthers", R"({"option":"6"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "备份邮件正在后台发送，您现在可以继续进行其他业务");
    ASSERT_TRUE(WaitForMailJobs(std::chrono::seconds(20)));
    // The client can finish before the server has recorded the session.
    ASSERT_TRUE(server.waitConnections(1));
    const auto sessions = server.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].tlsAtAuth);
    EXPECT_EQ(sessions[0].user, "backup@qq.com");
    EXPECT_EQ(sessions[0].password, "mail-pw");
    EXPECT_TRUE(sessions[0].delivered);
    EXPECT_NE(sessions[0].data.find("ORVODB_"), std::string::npos);
    // The password never reaches the log.
    for (const auto& line : book().logLines()) EXPECT_EQ(line.find("mail-pw"), std::string::npos);
}

}  // namespace
