// What opening a book does on the book's bad days: a file that cannot be
// read as a book is named with its reason and the newest backup and left as
// it was; the work files of a backup killed before an upgrade are removed
// at the next start, and only they; bringing a book forward reports the
// backup's bytes and each step as it goes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/appdir.h"
#include "common/log.h"
#include "common/util.h"
#include "data/bookversion.h"
#include "data/datamodule.h"
#include "data/tests/testsupport/testdb.h"
#include "data/tests/version/version_book.h"

namespace orvo {
namespace {

using testing::LogText;
using testing::ReadFile;
using testing::WriteFile;

// A file in BackUP/ written at the given age.
fs::path PlaceBackup(const fs::path& programDir, const std::string& name, std::chrono::hours age) {
    fs::create_directories(programDir / "BackUP");
    const fs::path file = programDir / "BackUP" / name;
    WriteFile(file, "backup " + name);
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
    return file;
}

std::string RandomBytes(std::size_t size) {
    std::mt19937 random(75);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// The names of the files in a folder.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class BookOpening : public BookVersions {};

// Each damaged book is refused before SQLite writes anything: the message
// names the file, the reason and the newest backup, the file keeps every
// byte, and a second open says the same.
TEST_F(BookOpening, ABookThatCannotBeReadIsNamedWithItsReasonAndTheNewestBackup) {
    placeFirstVersionBook();
    const std::string whole = ReadFile(book());
    const std::size_t pageSize = 4096;
    ASSERT_EQ(whole.size() % pageSize, 0u);
    // Page 1's b-tree header follows the database header: a page type no
    // page has makes the schema unreadable.
    std::string badSchema = whole;
    badSchema[100] = '\x07';
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"truncated after half its pages", whole.substr(0, whole.size() / pageSize / 2 * pageSize), "已被截断"},
        {"truncated inside its last page", whole.substr(0, whole.size() - 1000), "已被截断"},
        {"random bytes", RandomBytes(64 * 1024), "不是数据库文件"},
        {"an empty file", "", "文件是空的"},
        {"a damaged first page", badSchema, "数据库文件已损坏"},
    };
    const fs::path older = PlaceBackup(dir(), "ORVODB_2025010193000.bak", std::chrono::hours(48));
    const fs::path newest = PlaceBackup(dir(), "ORVODB_202501028000.bak", std::chrono::hours(24));
    PlaceBackup(dir(), "notes.txt", std::chrono::hours(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(book(), c.bytes);
        TORVO_BaseDataModule db;
        EXPECT_FALSE(db.Connected());
        const std::string said = db.BookRefusal();
        EXPECT_NE(said.find("账簿无法读取：" + book().string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("最新的备份：" + newest.string()), std::string::npos) << said;
        EXPECT_EQ(said.find(older.string()), std::string::npos) << said;
        EXPECT_NE(said.find("系统设置"), std::string::npos) << "how to restore it: " << said;
        EXPECT_FALSE(db.Open());
        EXPECT_EQ(db.BookRefusal(), said);
        EXPECT_TRUE(ReadFile(book()) == c.bytes) << "the file changed";
        EXPECT_FALSE(fs::exists(book().string() + "-wal"));
        EXPECT_NE(LogText().find(c.says), std::string::npos) << "and the log says why";
    }
    {
        SCOPED_TRACE("no backup at all");
        fs::remove_all(dir() / "BackUP");
        WriteFile(book(), "");
        TORVO_BaseDataModule db;
        EXPECT_NE(db.BookRefusal().find("中没有备份"), std::string::npos) << db.BookRefusal();
        EXPECT_EQ(fs::file_size(book()), 0u) << "an empty file stays empty";
    }
}

// The child's backup before an upgrade killed while it compressed the
// copy: its hidden copy and partial compressed file stay in BackUP/, the
// book as it was. The next start removes them, with a log line each, and
// nothing else; the book then opens brought forward.
TEST_F(BookOpening, WhatAKilledBackupBeforeAnUpgradeLeftIsRemovedAtTheNextStart) {
    placeFirstVersionBook();
    const std::string before = ReadFile(book());
    const pid_t pid = ::fork();
    if (pid == 0) {
        SetTestUpgradeSteps({productsStep()});
        TORVO_BaseDataModule db(book(), BookCheck::Version, [](const BookProgress& progress) {
            if (progress.stage == BookProgress::Stage::Compress) ::raise(SIGKILL);
        });
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(ReadFile(book()) == before) << "the book changed";

    const std::string child = std::to_string(pid);
    const std::regex copy(R"(\.ORVODB_[0-9]+\.bak\.)" + child + R"(\.[0-9]+\.db)");
    const std::regex partial(R"(\.ORVODB_[0-9]+\.bak\.)" + child + R"(\.[0-9]+\.z\.[0-9a-f]{16}\.tmp)");
    const auto count = [&](const std::regex& pattern) {
        const auto names = Names(dir() / "BackUP");
        return std::count_if(names.begin(), names.end(), [&](const std::string& n) { return std::regex_match(n, pattern); });
    };
    ASSERT_EQ(count(copy), 1) << ::testing::PrintToString(Names(dir() / "BackUP"));
    ASSERT_EQ(count(partial), 1) << ::testing::PrintToString(Names(dir() / "BackUP"));

    // Beside them: the user's files, a backup, names the program does not
    // make, and work files of processes that still run.
    const std::string alive = std::to_string(::getpid());
    const std::vector<fs::path> kept = {
        PlaceBackup(dir(), "ORVODB_2025010193000.bak", std::chrono::hours(1)),
        PlaceBackup(dir(), "notes.txt", std::chrono::hours(1)),
        PlaceBackup(dir(), ".ORVODB_mine.bak", std::chrono::hours(1)),
        PlaceBackup(dir(), ".ORVODB_2025.bak." + alive + ".0.db", std::chrono::hours(1)),
        PlaceBackup(dir(), "ORVODB_2025.bak." + child + ".0.db", std::chrono::hours(1)),
    };
    WriteFile(dir() / "data" / "tmp.db.notes", "mine");
    WriteFile(dir() / "data" / (".erpdb.mdb." + alive + ".0.new"), "in the making");
    // A restore that did not finish: its work file and what opening it left.
    WriteFile(dir() / "data" / "tmp.db", "restored");
    WriteFile(dir() / "data" / "tmp.db.lock", "");
    WriteFile(dir() / "data" / "tmp.db.0123456789abcdef.tmp", "half restored");
    const std::string logBefore = LogText();

    EXPECT_EQ(TORVO_BaseDataModule::RemoveUnfinishedWork(dir()), 5);
    EXPECT_EQ(count(copy), 0);
    EXPECT_EQ(count(partial), 0);
    for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
    for (const char* name : {"tmp.db.notes", "erpdb.mdb"}) EXPECT_TRUE(fs::exists(dir() / "data" / name)) << name;
    EXPECT_TRUE(fs::exists(dir() / "data" / (".erpdb.mdb." + alive + ".0.new")));
    for (const char* name : {"tmp.db", "tmp.db.lock", "tmp.db.0123456789abcdef.tmp"})
        EXPECT_FALSE(fs::exists(dir() / "data" / name)) << name;
    const std::string log = LogText().substr(logBefore.size());
    EXPECT_EQ(testing::CountOf(log, "已删除未完成的备份、升级或恢复留下的临时文件"), 5) << log;
    EXPECT_NE(log.find((dir() / "data" / "tmp.db").string()), std::string::npos) << log;

    SetTestUpgradeSteps({productsStep()});
    TORVO_BaseDataModule db;
    ASSERT_TRUE(db.Connected()) << db.BookRefusal();
    EXPECT_EQ(RecordedBookVersion(db.Connection()), next_);
    const auto backups = Backups(dir());
    EXPECT_EQ(std::count_if(backups.begin(), backups.end(),
                            [](const fs::path& p) { return p.filename().string().rfind("ORVODB_", 0) == 0 &&
                                                           p.extension() == ".bak"; }),
              2)
        << "the old one and the one made before this upgrade";
}

// While another process has the book open, its work files may be in use:
// nothing is removed.
TEST_F(BookOpening, NothingIsRemovedWhileAnotherProcessHasTheBookOpen) {
    placeFirstVersionBook();
    fs::create_directories(dir() / "BackUP");
    WriteFile(dir() / "data" / "tmp.db", "being restored");
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        TORVO_BaseDataModule db;
        const char c = db.Connected() ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        char end = 0;
        (void)!::read(done[0], &end, 1);
        std::_Exit(0);
    }
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    EXPECT_EQ(opened, '1');
    EXPECT_EQ(TORVO_BaseDataModule::RemoveUnfinishedWork(dir()), 0);
    EXPECT_TRUE(fs::exists(dir() / "data" / "tmp.db"));
    (void)!::write(done[1], "x", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(TORVO_BaseDataModule::RemoveUnfinishedWork(dir()), 1) << "once the book is free";
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// Bringing a book forward reports the backup's copy and compression in
// bytes up to the book's size, then every step after the book's version by
// name and in order, then that it is over; a failed step ends the reports
// too. A book at this program's version reports nothing.
TEST_F(BookOpening, TheProgressHearsTheBackupsBytesAndEveryStepInOrder) {
    placeFirstVersionBook();
    SetTestUpgradeSteps({productsStep(), step(1, "create table test_second (a);\n")});
    std::vector<BookProgress> heard;
    const auto record = [&heard](const BookProgress& p) { heard.push_back(p); };
    std::uint64_t bookBytes = 0;
    {
        Raw raw(book());
        bookBytes = std::stoull(raw.value("select page_count * page_size from pragma_page_count(), pragma_page_size()"));
    }
    {
        TORVO_BaseDataModule db(book(), BookCheck::Version, record);
        ASSERT_TRUE(db.Connected()) << db.BookRefusal();
    }
    using Stage = BookProgress::Stage;
    std::vector<std::string> steps;
    std::vector<Stage> order;
    std::uint64_t lastDone = 0;
    for (const BookProgress& p : heard) {
        if (order.empty() || order.back() != p.stage) {
            order.push_back(p.stage);
            lastDone = 0;
        }
        if (p.stage == Stage::Copy || p.stage == Stage::Compress) {
            EXPECT_EQ(p.total, bookBytes);
            EXPECT_GE(p.done, lastDone) << "bytes only go up";
            lastDone = p.done;
        } else if (p.stage == Stage::Step) {
            steps.push_back(p.step);
            EXPECT_EQ(p.done, steps.size());
        }
    }
    EXPECT_EQ(order, (std::vector<Stage>{Stage::Copy, Stage::Compress, Stage::Step, Stage::Finished}));
    std::vector<std::string> expected;
    for (const UpgradeStep& s : UpgradeSteps())
        if (s.version > 1) expected.push_back(s.name);
    EXPECT_EQ(steps, expected);
    for (const BookProgress& p : heard) {
        if (p.stage == Stage::Step) {
            EXPECT_EQ(p.total, expected.size());
        }
    }
    const auto lastOf = [&](Stage stage) {
        BookProgress last;
        for (const BookProgress& p : heard)
            if (p.stage == stage) last = p;
        return last;
    };
    EXPECT_EQ(lastOf(Stage::Copy).done, bookBytes);
    EXPECT_EQ(lastOf(Stage::Compress).done, bookBytes);
    EXPECT_EQ(BookProgressText(lastOf(Stage::Step)),
              "升级账簿：第 " + std::to_string(expected.size()) + "/" + std::to_string(expected.size()) + " 步 " +
                  expected.back());

    heard.clear();
    {
        TORVO_BaseDataModule again(book(), BookCheck::Version, record);
        EXPECT_TRUE(again.Connected());
    }
    EXPECT_TRUE(heard.empty()) << "nothing to bring forward";

    heard.clear();
    SetTestUpgradeSteps({productsStep(), step(1, "create table test_second (a);\n"),
                         step(2, "insert into no_such_table values (1);\n")});
    {
        TORVO_BaseDataModule failing(book(), BookCheck::Version, record);
        EXPECT_FALSE(failing.Connected());
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().stage, Stage::Finished);
    EXPECT_EQ(lastOf(Stage::Step).step, step(2, "").name);
}

// Steps that drop a large table leave its pages free in the file: once
// the steps are done and they make a thirty-second of it or more, the book is
// compacted (the progress says how much it gives back), keeps its rows, and
// its log is emptied. A book with little free space is left as it is (the
// progress test above hears no compaction).
TEST_F(BookOpening, AnUpgradeThatLeavesMostOfTheFileFreeGivesItBack) {
    placeFirstVersionBook();
    std::string products;
    {
        Raw raw(book());
        products = raw.value("select count(*) || '/' || total(length(spdm)) from t01a03");
    }
    SetTestUpgradeSteps({step(0,
                              "create table test_filler (b blob);\n"
                              "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                              "insert into test_filler select randomblob(4000) from n;\n"),
                         step(1, "drop table test_filler;\n")});
    std::vector<BookProgress> heard;
    const auto record = [&heard](const BookProgress& p) { heard.push_back(p); };
    {
        TORVO_BaseDataModule db(book(), BookCheck::Version, record);
        ASSERT_TRUE(db.Connected()) << db.BookRefusal();
    }
    using Stage = BookProgress::Stage;
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2].stage, Stage::Compact);
    EXPECT_EQ(heard.back().stage, Stage::Finished);
    const std::uint64_t freed = heard[heard.size() - 2].total;
    EXPECT_GE(freed, kCompactAtFreeBytes);
    EXPECT_EQ(BookProgressText(heard[heard.size() - 2]).rfind("整理升级后的账簿：收回 ", 0), 0u);

    Raw raw(book());
    EXPECT_EQ(raw.value("select freelist_count from pragma_freelist_count()"), "0");
    EXPECT_LT(fs::file_size(book()), freed) << "the file shrank by what was free";
    EXPECT_EQ(raw.value("select count(*) || '/' || total(length(spdm)) from t01a03"), products);
    EXPECT_EQ(raw.value("select count(*) from sqlite_master where name = 'test_filler'"), "0");
    std::error_code ec;
    const auto log = fs::file_size(fs::path(book().string() + "-wal"), ec);
    EXPECT_TRUE(ec || log == 0) << "the log was left at " << log << " bytes";
}

}  // namespace
}  // namespace orvo
