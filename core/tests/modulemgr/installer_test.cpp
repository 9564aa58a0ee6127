/*
 * Exercises package installation by two routes: the library calls InstallPackage, UninstallPackage
 * and ForgetPackage, and the command-line tool run as a child process. Both are judged mainly by
 * the entries they leave in the registry, which the tests read back with Entry and EntryNames. The
 * tool gets the fixture's folder through --root, so its writes land where the fixture looks. Where
 * a package has to misbehave, ORVO_CORE_TEST_FAULT selects how, and Plug_CoreBroken reads that
 * variable afresh at each check.
 */
#include "core/installer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "module_test_support.h"

namespace orvo::core::testing {
namespace {

using Lines = std::vector<std::string>;

class InstallerTest : public ProgramFolderTest {
protected:
    struct Run {
        // The exit code, or -1 when the shell could not be started or did not exit normally.
        int status;
        std::string output;  // standard output and error together
    };
    // Runs the installer tool with the arguments (already quoted for the shell).
    Run Tool(const std::string& args) {
        // popen hands over standard output only, so 2>&1 is what brings the error messages into
        // the same string.
        const std::string command = std::string("'") + ORVO_INSTALL_TOOL + "' " + args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        Run run{-1, ""};
        if (!pipe) return run;
        // fread returns 0 at the end of the output, which ends the loop. Reading to the end before
        // pclose keeps the tool from blocking on a full pipe.
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
        // pclose waits for the child and returns a wait status, not the exit code, so it has to be
        // taken apart with the W macros.
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    // The trailing blank lets callers append further arguments directly.
    std::string Root() const { return "--root '" + dir_.string() + "' "; }
    static std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }
};

TEST_F(InstallerTest, InstallAndUninstallThroughTheLibrary) {
    const fs::path test = TestPackage("Plug_CoreTest");
    std::string error;
    ASSERT_TRUE(InstallPackage(*registry_, test, &error)) << error;
    EXPECT_EQ(Entry("Plug_CoreTest.so"), ModuleEntryText(test, true));
    EXPECT_FALSE(registry_->HasCurrentKey());
    // Installing has to load the package to call its export; this checks that it was unloaded
    // again.
    EXPECT_FALSE(IsLoaded(test));
    ASSERT_TRUE(UninstallPackage(*registry_, test, &error)) << error;
    EXPECT_TRUE(EntryNames().empty());
    // Uninstalling what is not installed is no failure: the package is not registered.
    EXPECT_TRUE(UninstallPackage(*registry_, test, &error)) << error;
}

TEST_F(InstallerTest, APathRelativeToTheCurrentFolderIsRegisteredInFull) {
    // The current folder belongs to the whole process. It is restored before the ASSERT, which
    // would otherwise leave the test early and strand later tests in the plugin folder.
    const fs::path saved = fs::current_path();
    fs::current_path(ORVO_CORE_TEST_PLUGIN_DIR);
    std::string error;
    const bool ok = InstallPackage(*registry_, "Plug_CoreUser.so", &error);
    fs::current_path(saved);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(Entry("Plug_CoreUser.so"), ModuleEntryText(TestPackage("Plug_CoreUser"), true));
}

TEST_F(InstallerTest, WhatCannotBeInstalled) {
    const fs::path textFile = dir_ / "Plug_Text.so";
    std::ofstream(textFile) << "not a shared library\n";
    struct Case {
        const char* what;
        fs::path package;
        const char* error;
    };
    // The cases fail at successive stages: no file, a file the loader refuses, and a real shared
    // library that lacks the export.
    const Case cases[] = {
        {"missing file", dir_ / "Plug_Gone.so", "file not found"},
        {"not a library", textFile, "does not load"},
        {"not a package", ORVO_CORE_LIBRARY, "exports no InstallModule"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(InstallPackage(*registry_, c.package, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A bad package fails to uninstall too, unlike a good one that merely is not registered.
        EXPECT_FALSE(UninstallPackage(*registry_, c.package, &error));
        EXPECT_TRUE(EntryNames().empty());
    }
}

TEST_F(InstallerTest, APackageThatDoesNotRegisterItselfFailsToInstall) {
    const fs::path broken = TestPackage("Plug_CoreBroken");
    struct Case {
        const char* fault;
        const char* entry;  // what is left under the package's name
    };
    // "silent" writes nothing, while "off" leaves an entry that is turned off. The %s stands for
    // the package path, known only at run time.
    const Case cases[] = {{"silent", "(no value)"}, {"off", "Module=%s;load=False"}};
    // The silent package returns before it touches the registry, so it would not create this key
    // itself.
    ASSERT_TRUE(registry_->CreateKey(kModuleLoadKey));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ::setenv("ORVO_CORE_TEST_FAULT", c.fault, 1);
        std::string error;
        // InstallModule returns nothing, so success can only be judged by the entry found
        // afterwards.
        EXPECT_FALSE(InstallPackage(*registry_, broken, &error));
        EXPECT_EQ(error, "the package wrote no entry that loads it");
        std::string expected = c.entry;
        if (const auto at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, broken.string());
        EXPECT_EQ(Entry("Plug_CoreBroken.so"), expected);
        // Clears the "off" entry away so that no later case inherits it. The result is ignored
        // because "silent" leaves nothing to forget.
        ForgetPackage(*registry_, "Plug_CoreBroken.so");
    }
}

TEST_F(InstallerTest, APackageThatLeavesItsEntryFailsToUninstall) {
    const fs::path broken = TestPackage("Plug_CoreBroken");
    std::string error;
    // Installed before the fault is set, since under "silent" the installation itself would
    // already fail.
    ASSERT_TRUE(InstallPackage(*registry_, broken, &error)) << error;
    ::setenv("ORVO_CORE_TEST_FAULT", "silent", 1);
    EXPECT_FALSE(UninstallPackage(*registry_, broken, &error));
    EXPECT_EQ(error, "the package left its entry in place");
    EXPECT_FALSE(registry_->HasCurrentKey());
}

TEST_F(InstallerTest, ForgettingAnEntryLoadsNothing) {
    RegisterRaw("Plug_Gone.so", "Module=/nonexistent/Plug_Gone.so;load=True");
    // The file does not exist, so this can only succeed without loading it. The lower-case
    // spelling shows that entry names match regardless of case.
    EXPECT_TRUE(ForgetPackage(*registry_, "plug_gone.so"));
    EXPECT_FALSE(ForgetPackage(*registry_, "Plug_Gone.so"));
    EXPECT_TRUE(EntryNames().empty());
}

TEST_F(InstallerTest, TheToolInstallsListsAndUninstalls) {
    const fs::path test = TestPackage("Plug_CoreTest");
    const fs::path user = TestPackage("Plug_CoreUser");

    Run run = Tool(Root() + Quoted(test) + " " + Quoted(user));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(EntryNames(), (Lines{"Plug_CoreTest.so", "Plug_CoreUser.so"}));
    EXPECT_EQ(Entry("Plug_CoreUser.so"), ModuleEntryText(user, true));

    run = Tool(Root() + "--list");
    EXPECT_EQ(run.status, 0);
    // The comparison is exact: one name=text line per entry, sorted by name, and no stray message,
    // since the output includes standard error.
    EXPECT_EQ(run.output, "Plug_CoreTest.so=" + ModuleEntryText(test, true) + "\n" +
                              "Plug_CoreUser.so=" + ModuleEntryText(user, true) + "\n");

    run = Tool(Root() + "--uninstall " + Quoted(test));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(EntryNames(), Lines{"Plug_CoreUser.so"});

    // --forget takes the entry's name, where --uninstall takes the path of the package.
    run = Tool(Root() + "--forget Plug_CoreUser.so");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(EntryNames().empty());
}

TEST_F(InstallerTest, TheToolGoesOnPastAFailingPackageAndReportsIt) {
    const fs::path gone = dir_ / "Plug_Gone.so";
    // The failing package comes first, so the second is installed only if the tool carries on.
    const Run run = Tool(Root() + Quoted(gone) + " " + Quoted(TestPackage("Plug_CoreTest")));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Plug_Gone.so: file not found"), std::string::npos) << run.output;
    EXPECT_EQ(EntryNames(), Lines{"Plug_CoreTest.so"});
}

TEST_F(InstallerTest, TheToolRefusesWrongUsage) {
    struct Case {
        std::string args;
        int status;
    };
    // Status 2 means the arguments make no sense, 1 that a well-formed command failed, here
    // because the root folder is missing.
    const Case cases[] = {
        {Root(), 2},                                              // nothing to do
        {Root() + "--list extra", 2},
        {Root() + "--uninstall --forget x", 2},
        {Root() + "--bogus x", 2},
        {"--root", 2},
        {"--root '" + (dir_ / "missing").string() + "' x.so", 1},
        {"--help", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Run run = Tool(c.args);
        EXPECT_EQ(run.status, c.status) << run.output;
    }
    EXPECT_FALSE(fs::exists(registry_->FilePath()));
}

}  // namespace
}  // namespace orvo::core::testing
