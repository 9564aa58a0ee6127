// Start-up decisions that need no window: the single-instance lock, the
// upgrade command, whether the book needs the set-up wizard; and the small
// pieces the window relies on (the F5 filter, save-dialog filters).
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/module/orvo_global.h"
#include "data/datamodule.h"
#include "shell/app.h"
#include "shell/mainwindow.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using namespace orvo::shell;
namespace fs = std::filesystem;

namespace {

// Checks the start-up helpers by calling them directly, with no window and no second process. The
// fixture gives each lock test a fresh book folder and the lock path derived from it;
// AcquireInstanceLock keeps its descriptor in the global ORVOHandle, where -1 means no lock is
// held. The remaining tests are independent of it and feed plain values or hand-made events to one
// function each.
class InstanceLockTest : public ::testing::Test {
protected:
    // ORVOHandle outlives the test object, so a lock left by a test that stopped early would spill
    // into the next one.
    void TearDown() override {
        ReleaseInstanceLock();
        fs::remove_all(book.dir() / "sub");
    }
    testkit::FreshBook book;
    // Initialised from book, so it must stay declared after it.
    fs::path lock = InstanceLockFile(book.dir());
};

TEST_F(InstanceLockTest, OneHolderAtATime) {
    EXPECT_EQ(lock, book.dir() / "vola.lock");
    ASSERT_EQ(AcquireInstanceLock(lock), InstanceLockResult::Acquired);
    ASSERT_GE(ORVOHandle, 0);
    EXPECT_TRUE(fcntl(ORVOHandle, F_GETFD) & FD_CLOEXEC) << "started programs must not inherit the lock";

    // Another open of the file (as another process makes) cannot take it.
    const int other = ::open(lock.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // flock belongs to the open file description, not to the process, so a second open here
    // conflicts just as another program's would.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);

    ReleaseInstanceLock();
    EXPECT_EQ(ORVOHandle, -1);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "released with the descriptor";

    std::string error;
    // The roles are now swapped: the descriptor named other has the lock, and the failed attempt
    // must leave ORVOHandle at -1.
    EXPECT_EQ(AcquireInstanceLock(lock, &error), InstanceLockResult::HeldElsewhere);
    EXPECT_EQ(ORVOHandle, -1);
    ::close(other);
    EXPECT_EQ(AcquireInstanceLock(lock), InstanceLockResult::Acquired);
}

TEST_F(InstanceLockTest, AFileThatCannotBeMadeFails) {
    std::string error;
    // A missing parent folder is reported as Failed, distinct from HeldElsewhere, and the error
    // names the file.
    EXPECT_EQ(AcquireInstanceLock(book.dir() / "sub" / "missing" / "vola.lock", &error), InstanceLockResult::Failed);
    EXPECT_NE(error.find("vola.lock"), std::string::npos);
    EXPECT_EQ(ORVOHandle, -1);
    fs::create_directories(book.dir() / "sub");
    fs::create_symlink(book.dir() / "data" / "erpdb.mdb", book.dir() / "sub" / "vola.lock");
    EXPECT_EQ(AcquireInstanceLock(book.dir() / "sub" / "vola.lock"), InstanceLockResult::Failed)
        << "a link in place of the lock file is not followed";
}

TEST(StartArguments, UpdateInAnyLetterCase) {
    // Builds an argument array as main receives it, ending in a null pointer. The pointers lead
    // into args, which lives until the call returns.
    auto is = [](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return IsUpgradeCommand(static_cast<int>(args.size()), argv.data());
    };
    EXPECT_TRUE(is({"vola", "update", "f.sql"}));
    EXPECT_TRUE(is({"vola", "UPDATE", "f.sql"}));
    EXPECT_TRUE(is({"vola", "Update"}));
    EXPECT_FALSE(is({"vola"}));
    EXPECT_FALSE(is({"vola", "updater", "f.sql"}));
    // The command counts in the first position after the program name only.
    EXPECT_FALSE(is({"vola", "f.sql", "update"}));
}

TEST(ReloadKey, F5IsSwallowedOtherKeysPass) {
    ReloadKeyFilter filter;
    QObject target;
    // Qt sends ShortcutOverride ahead of the key press, so all three event types have to be
    // swallowed.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride}) {
        QKeyEvent f5(type, Qt::Key_F5, Qt::NoModifier);
        EXPECT_TRUE(filter.eventFilter(&target, &f5)) << type;
        QKeyEvent ctrlF5(type, Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(filter.eventFilter(&target, &ctrlF5)) << type;
        QKeyEvent f6(type, Qt::Key_F6, Qt::NoModifier);
        EXPECT_FALSE(filter.eventFilter(&target, &f6)) << type;
        QKeyEvent letter(type, Qt::Key_R, Qt::ControlModifier);
        EXPECT_FALSE(filter.eventFilter(&target, &letter)) << type;
    }
    // An event that is no key event must pass without being read as one.
    QEvent other(QEvent::FocusIn);
    EXPECT_FALSE(filter.eventFilter(&target, &other));
}

TEST(SaveDialogFilter, PairsBecomeQtFilters) {
    EXPECT_EQ(QtFileFilter("Excel文件|*.xlsx").toStdString(), "Excel文件 (*.xlsx)");
    // Text between bars is taken in pairs of caption and patterns: semicolons become spaces and
    // pairs are joined by ";;". A caption without patterns is dropped.
    EXPECT_EQ(QtFileFilter("Excel|*.xls;*.xlsx|All|*.*").toStdString(), "Excel (*.xls *.xlsx);;All (*.*)");
    EXPECT_EQ(QtFileFilter("Backup | *.bak ").toStdString(), "Backup (*.bak)");
    EXPECT_EQ(QtFileFilter("").toStdString(), "");
    EXPECT_EQ(QtFileFilter("Only a caption").toStdString(), "");
    EXPECT_EQ(QtFileFilter("A|*.a|dangling").toStdString(), "A (*.a)");
}

TEST(Screen, NoApplicationMeansNoScreen) { EXPECT_FALSE(HasVisibleScreen()); }

}  // namespace
