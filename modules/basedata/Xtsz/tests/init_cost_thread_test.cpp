// An initialisation lets go of the book first, as a restore does: the cost
// thread stops before the documents are emptied (so that no run of it writes
// their costs back afterwards) and is taken up again when the
// initialisation fails.
#include <gtest/gtest.h>

#include "base/program/maintenance_hooks.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

class InitialisationTest : public testkit::ModuleTest {
protected:
    InitialisationTest() : ModuleTest("TXtsz", {"Plug_Xtsz"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        keys["LOGIN-PW"] = testkit::kAdminPassword;
        SetRestartHandler([this] { ++restarts; });
        SetDatabaseSwapHandlers(
            [this] {
                ++releases;
                documentsAtRelease = count("t02a01");
            },
            [this] { ++resumes; });
        ASSERT_TRUE(insert("t02a01", {{"djbh", "CGD-20240305-001"}, {"djtypebh", "101"}, {"djdate", "2024-03-05"}}));
    }
    void TearDown() override {
        SetRestartHandler({});
        SetDatabaseSwapHandlers({}, {});
        ModuleTest::TearDown();
    }

    int restarts = 0, releases = 0, resumes = 0;
    std::int64_t documentsAtRelease = -1;
};

TEST_F(InitialisationTest, StopsTheCostThreadBeforeEmptyingAndResumesItWhenItFails) {
    // Refused before anything starts: nothing to let go of.
    EXPECT_EQ(call("DoOthers", R"({"option":"5","pwd":"wrong","param":"1"})").I("ReturnCode"), 2);
    EXPECT_EQ(call("DoOthers", R"({"option":"5","pwd":"<LOGIN-PW>","param":"9"})").I("ReturnCode"), 2);
    EXPECT_EQ(releases, 0);

    // A statement of the initialisation fails: the book stays, the thread
    // is taken up again.
    ASSERT_TRUE(exec("CREATE TRIGGER refuse BEFORE DELETE ON t02a01 BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    Json reply = call("DoOthers", R"({"option":"5","pwd":"<LOGIN-PW>","param":"1"})");
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(reply.S("MSG"), "初始化失败");
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(count("t02a01"), 1);

    ASSERT_TRUE(exec("DROP TRIGGER refuse"));
    reply = call("DoOthers", R"({"option":"5","pwd":"<LOGIN-PW>","param":"1"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(documentsAtRelease, 1) << "let go of before the documents were emptied";
    EXPECT_EQ(resumes, 1) << "the program restarts instead";
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(count("t02a01"), 0);
}

}  // namespace
