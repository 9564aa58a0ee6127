/*
 * Drives the module manager with real shared libraries through their whole life: registered,
 * loaded, initialised, notified, finalised and unloaded. Registry entries decide what is loaded
 * and in which order. The test packages append each call they receive to a journal file, and
 * TakeJournal returns those lines and empties it, so each check sees only what happened since the
 * last one. Problems are looked for in log_, and IsLoaded tells whether a library is still in the
 * process.
 */
#include "core/module_mgr.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/installer.h"
#include "core/package_exports.h"
#include "module_test_support.h"

namespace orvo::core::testing {
namespace {

using Lines = std::vector<std::string>;

class ModuleMgrTest : public ProgramFolderTest {};

// Loads the package and calls one of its exports directly, as the
// framework's installer does.
void CallExport(const fs::path& package, const char* symbol, IRegistry* reg) {
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a call. RTLD_LOCAL
    // keeps this package's symbols out of the lookup of packages loaded later.
    void* handle = ::dlopen(package.c_str(), RTLD_NOW | RTLD_LOCAL);
    // An ASSERT leaves only this helper, not the test that called it, which carries on and is
    // reported as failed.
    ASSERT_NE(handle, nullptr) << ::dlerror();
    // Both exports take a registry and return nothing, so the one function type serves for
    // UnInstallModule too.
    auto fn = reinterpret_cast<InstallModuleFn>(::dlsym(handle, symbol));
    ASSERT_NE(fn, nullptr) << symbol;
    fn(reg);
    ::dlclose(handle);
}

TEST_F(ModuleMgrTest, InstallModuleWritesTheExactEntryAndUnInstallModuleRemovesIt) {
    for (const char* name : {"Plug_CoreTest", "Plug_CoreUser"}) {
        SCOPED_TRACE(name);
        const fs::path package = TestPackage(name);
        const std::string file = package.filename().string();

        CallExport(package, kInstallModuleSymbol, registry_.get());
        EXPECT_EQ(EntryNames(), Lines{file});
        // The text is spelled out here, so a mistake in ModuleEntryText could not hide by
        // appearing on both sides.
        EXPECT_EQ(Entry(file), "Module=" + package.string() + ";load=True");
        EXPECT_FALSE(registry_->HasCurrentKey());

        CallExport(package, kUnInstallModuleSymbol, registry_.get());
        EXPECT_TRUE(EntryNames().empty());
        // Only the value goes; the key stays even after its last entry.
        EXPECT_TRUE(registry_->KeyExists(kModuleLoadKey));
        EXPECT_FALSE(registry_->HasCurrentKey());
    }
}

TEST_F(ModuleMgrTest, TheExportsIgnoreAMissingRegistry) {
    CallExport(TestPackage("Plug_CoreUser"), kInstallModuleSymbol, nullptr);
    CallExport(TestPackage("Plug_CoreUser"), kUnInstallModuleSymbol, nullptr);
    EXPECT_FALSE(fs::exists(registry_->FilePath()));
}

TEST_F(ModuleMgrTest, EachPackageWritesItsOwnEntryEvenWithAnotherPackageLoadedGlobally) {
    // With Plug_CoreTest's symbols in the global scope, a package whose
    // registration code had external linkage would run Plug_CoreTest's copy
    // and write Plug_CoreTest's entry instead of its own.
    void* global = ::dlopen(TestPackage("Plug_CoreTest").c_str(), RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(global, nullptr) << ::dlerror();
    // CallExport opens the package with RTLD_LOCAL, but the loader still searches the global scope
    // first, so a shared symbol would bind to Plug_CoreTest's copy.
    CallExport(TestPackage("Plug_CoreTwin"), kInstallModuleSymbol, registry_.get());
    CallExport(TestPackage("Plug_CoreUser"), kInstallModuleSymbol, registry_.get());
    ::dlclose(global);

    // Plug_CoreTest was only opened, never asked to install, so an entry of its name would mean
    // the wrong copy ran.
    EXPECT_EQ(EntryNames(), (Lines{"Plug_CoreTwin.so", "Plug_CoreUser.so"}));
    EXPECT_EQ(Entry("Plug_CoreTwin.so"), ModuleEntryText(TestPackage("Plug_CoreTwin"), true));
    EXPECT_EQ(Entry("Plug_CoreUser.so"), ModuleEntryText(TestPackage("Plug_CoreUser"), true));
}

TEST_F(ModuleMgrTest, TheWholeRoadFromInstallToUninstall) {
    const fs::path test = TestPackage("Plug_CoreTest");
    const fs::path twin = TestPackage("Plug_CoreTwin");
    ASSERT_TRUE(InstallPackage(*registry_, test));
    ASSERT_TRUE(InstallPackage(*registry_, twin));
    EXPECT_FALSE(IsLoaded(test));  // installing leaves nothing loaded
    // Drops whatever was journalled so far, so that the lines below come from the manager alone.
    TakeJournal();

    {
        auto mgr = Manager();
        EXPECT_EQ(mgr->LoadModules(), 2u);
        ASSERT_EQ(mgr->Packages().size(), 2u);
        // Packages are kept in the order of their entry names: Plug_CoreTest before Plug_CoreTwin.
        EXPECT_EQ(mgr->Packages()[0].entryName, "Plug_CoreTest.so");
        EXPECT_EQ(mgr->Packages()[0].path, test);
        EXPECT_EQ(mgr->Packages()[0].module->PackagePath(), test);
        EXPECT_STREQ(mgr->Packages()[0].moduleClass->className, "JournalModule");
        EXPECT_EQ(mgr->Packages()[1].path, twin);
        EXPECT_TRUE(IsLoaded(test));
        EXPECT_TRUE(IsLoaded(twin));
        // LoadModules only creates the modules; Init is a separate step, so that all of them exist
        // before the first is initialised.
        EXPECT_EQ(TakeJournal(), (Lines{"Plug_CoreTest create", "Plug_CoreTwin create"}));

        mgr->Init();
        EXPECT_EQ(TakeJournal(), (Lines{"Plug_CoreTest init", "Plug_CoreTwin init"}));

        // The pointer travels as void*, and JournalModule casts it back to std::string, so the
        // payload must be exactly that type. With flags 3 the journal line becomes "notify 3
        // hello".
        std::string payload = "hello";
        mgr->Notify(3, &payload);
        EXPECT_EQ(TakeJournal(), (Lines{"Plug_CoreTest notify 3 hello", "Plug_CoreTwin notify 3 hello"}));

        mgr->final();
        // The order is reversed, and in two passes: every module gets final before the first is
        // destroyed, so a module can still reach the others while it finalises.
        EXPECT_EQ(TakeJournal(), (Lines{"Plug_CoreTwin final", "Plug_CoreTest final",
                                        "Plug_CoreTwin destroy", "Plug_CoreTest destroy"}));
        EXPECT_TRUE(mgr->Packages().empty());
        // Unloading has to come after destruction, because the module's destructor is code inside
        // the library.
        EXPECT_FALSE(IsLoaded(test));
        EXPECT_FALSE(IsLoaded(twin));
    }
    EXPECT_TRUE(TakeJournal().empty());  // the destructor had nothing left to do
    EXPECT_TRUE(log_.empty());

    ASSERT_TRUE(UninstallPackage(*registry_, test));
    ASSERT_TRUE(UninstallPackage(*registry_, twin));
    EXPECT_TRUE(EntryNames().empty());
    // A new manager finds the key empty and loads nothing.
    EXPECT_EQ(Manager()->LoadModules(), 0u);
}

TEST_F(ModuleMgrTest, TheDestructorFinalisesWhatIsStillLoaded) {
    Register(TestPackage("Plug_CoreTest"));
    {
        auto mgr = Manager();
        ASSERT_EQ(mgr->LoadModules(), 1u);
        mgr->Init();
        // Takes the create and init lines away, leaving only what the destructor causes.
        TakeJournal();
    }
    EXPECT_EQ(TakeJournal(), (Lines{"Plug_CoreTest final", "Plug_CoreTest destroy"}));
    EXPECT_FALSE(IsLoaded(TestPackage("Plug_CoreTest")));
}

TEST_F(ModuleMgrTest, AModuleNeverInitialisedIsDestroyedWithoutFinal) {
    Register(TestPackage("Plug_CoreTest"));
    auto mgr = Manager();
    ASSERT_EQ(mgr->LoadModules(), 1u);
    TakeJournal();
    // final is the counterpart of Init, so a module that was only created goes straight to its
    // destructor.
    mgr->final();
    EXPECT_EQ(TakeJournal(), Lines{"Plug_CoreTest destroy"});
}

TEST_F(ModuleMgrTest, LoadingAndInitialisingTwiceDoesEachPackageOnce) {
    Register(TestPackage("Plug_CoreTest"));
    auto mgr = Manager();
    EXPECT_EQ(mgr->LoadModules(), 1u);
    mgr->Init();
    // Registered while the manager already holds Plug_CoreTest. The next LoadModules must add the
    // new package without creating the first one again, and the next Init must skip the module
    // already initialised.
    Register(TestPackage("Plug_CoreTwin"));
    EXPECT_EQ(mgr->LoadModules(), 1u);  // only the newcomer
    mgr->Init();
    EXPECT_EQ(TakeJournal(), (Lines{"Plug_CoreTest create", "Plug_CoreTest init",
                                    "Plug_CoreTwin create", "Plug_CoreTwin init"}));
    mgr->final();
    // The second call finds no packages left, so the journal below shows each final and destroy
    // once.
    mgr->final();
    EXPECT_EQ(TakeJournal(), (Lines{"Plug_CoreTwin final", "Plug_CoreTest final",
                                    "Plug_CoreTwin destroy", "Plug_CoreTest destroy"}));
    // Empty again, the manager loads afresh.
    EXPECT_EQ(mgr->LoadModules(), 2u);
}

TEST_F(ModuleMgrTest, TheLoadFlagDecides) {
    struct Case {
        const char* flag;
        bool loads;
    };
    // Only "true" loads, in any case and with blanks around it. Everything else, including "1",
    // "yes" and nothing, leaves the package off.
    const Case cases[] = {{"True", true},   {"true", true},   {"TRUE", true},  {" True ", true},
                          {"False", false}, {"false", false}, {"", false},     {"1", false},
                          {"yes", false}};
    const fs::path test = TestPackage("Plug_CoreTest");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("load=") + c.flag);
        RegisterRaw("Plug_CoreTest.so", "Module=" + test.string() + ";load=" + c.flag);
        Register(TestPackage("Plug_CoreTwin"));
        // The manager goes at the end of each turn and unloads its packages, so IsLoaded does not
        // see the previous case.
        auto mgr = Manager();
        EXPECT_EQ(mgr->LoadModules(), c.loads ? 2u : 1u);
        ASSERT_FALSE(mgr->Packages().empty());
        // Plug_CoreTwin sorts last, so it is at the back whether it is the second package or the
        // only one.
        EXPECT_EQ(mgr->Packages().back().entryName, "Plug_CoreTwin.so");
        EXPECT_EQ(IsLoaded(test), c.loads);
        // A package that is turned off is a choice and not a problem, so no warning names it.
        EXPECT_FALSE(Logged(LogLevel::Warning, "Plug_CoreTest"));
    }
}

TEST_F(ModuleMgrTest, AnEntryThatCannotBeLoadedIsLoggedAndSkippedWhileTheOthersLoad) {
    const fs::path textFile = dir_ / "Plug_Text.so";
    std::ofstream(textFile) << "not a shared library\n";
    struct Case {
        const char* what;
        std::string entryName;
        std::string entryText;
        LogLevel level;
        const char* logged;
    };
    // A proper entry whose package cannot be used is logged as an error, a text that is no entry
    // as a warning. Plug_AGone sorts before the good packages and Plug_ZGone after them, so a
    // failure is met at either end of the list. A folder counts as a missing file although the
    // path exists.
    const Case cases[] = {
        {"missing file, named before", "Plug_AGone.so", "Module=/nonexistent/Plug_AGone.so;load=True",
         LogLevel::Error, "file not found"},
        {"missing file, named after", "Plug_ZGone.so", "Module=" + (dir_ / "Plug_ZGone.so").string() + ";load=True",
         LogLevel::Error, "file not found"},
        {"not a library", "Plug_Text.so", ModuleEntryText(textFile, true), LogLevel::Error, "does not load"},
        {"a library without the exports", "libORVO_Core.so", ModuleEntryText(ORVO_CORE_LIBRARY, true),
         LogLevel::Error, "exports no GetModuleClass"},
        {"a folder", "Plug_Dir.so", ModuleEntryText(dir_, true), LogLevel::Error, "file not found"},
        {"not an entry", "Plug_Junk.so", "/opt/orvo/Plug_Junk.so", LogLevel::Warning, "not a package entry"},
        {"no path", "Plug_Empty.so", "Module=;load=True", LogLevel::Warning, "not a package entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        registry_->DeleteKey("SYSTEM");  // only this case's entries
        // Messages of the previous case could otherwise satisfy the checks below.
        log_.clear();
        RegisterRaw(c.entryName, c.entryText);
        Register(TestPackage("Plug_CoreTest"));
        Register(TestPackage("Plug_CoreTwin"));
        auto mgr = Manager();
        EXPECT_EQ(mgr->LoadModules(), 2u);
        mgr->Init();
        ASSERT_EQ(mgr->Packages().size(), 2u);
        EXPECT_EQ(mgr->Packages()[0].entryName, "Plug_CoreTest.so");
        EXPECT_EQ(mgr->Packages()[1].entryName, "Plug_CoreTwin.so");
        EXPECT_TRUE(Logged(c.level, c.entryName)) << "entry name in the log";
        EXPECT_TRUE(Logged(c.level, c.logged)) << "reason in the log";
        mgr->final();
        EXPECT_EQ(TakeJournal().size(), 8u);  // create, init, final, destroy for both
    }
}

TEST_F(ModuleMgrTest, AMisbehavingPackageNeverStopsTheOthers) {
    struct Case {
        const char* fault;
        bool loads;                // the broken package stays loaded
        const char* logged;
        Lines brokenJournal;       // what the broken package itself journals
    };
    // The first four faults strike before CreateModule journals anything, so their lists are
    // empty. "module interface 2" is kModuleAbiVersion + 1, the number kOtherAbiClass claims, and
    // has to change along with that constant. A module whose Init threw stays loaded and still
    // gets final.
    const Case cases[] = {
        {"no-class", false, "has no module class", {}},
        {"abi", false, "module interface 2", {}},
        {"create", false, "creating its module failed: create refused", {}},
        {"null", false, "made no module", {}},
        {"init", true, "Init failed: init refused",
         {"Plug_CoreBroken create", "Plug_CoreBroken init", "Plug_CoreBroken final", "Plug_CoreBroken destroy"}},
        {"final", true, "final failed: final refused",
         {"Plug_CoreBroken create", "Plug_CoreBroken init", "Plug_CoreBroken final", "Plug_CoreBroken destroy"}},
    };
    // Plug_CoreBroken sorts before Plug_CoreTest, so loading and Init meet the fault first and
    // must still reach the good package. When final throws, both modules must still be destroyed.
    const fs::path broken = TestPackage("Plug_CoreBroken");
    ASSERT_TRUE(InstallPackage(*registry_, broken));
    Register(TestPackage("Plug_CoreTest"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ::setenv("ORVO_CORE_TEST_FAULT", c.fault, 1);
        log_.clear();
        TakeJournal();
        auto mgr = Manager();
        EXPECT_EQ(mgr->LoadModules(), c.loads ? 2u : 1u);
        EXPECT_EQ(IsLoaded(broken), c.loads);
        mgr->Init();
        mgr->final();
        // Even a package whose Init or final threw is unloaded in the end.
        EXPECT_FALSE(IsLoaded(broken));
        EXPECT_TRUE(Logged(LogLevel::Error, "Plug_CoreBroken.so"));
        EXPECT_TRUE(Logged(LogLevel::Error, c.logged));

        Lines brokenLines, testLines;
        // Each line begins with its package's name, so it can be sorted by prefix; rfind with
        // position 0 matches only at the start.
        for (const auto& line : TakeJournal())
            (line.rfind("Plug_CoreBroken", 0) == 0 ? brokenLines : testLines).push_back(line);
        EXPECT_EQ(brokenLines, c.brokenJournal);
        EXPECT_EQ(testLines, (Lines{"Plug_CoreTest create", "Plug_CoreTest init", "Plug_CoreTest final",
                                    "Plug_CoreTest destroy"}));
    }
}

TEST_F(ModuleMgrTest, ARelativePathIsTakenFromTheProgramFolder) {
    // The library is copied so that the bare file name in the entry names something in the program
    // folder.
    fs::copy_file(TestPackage("Plug_CoreTest"), dir_ / "Plug_CoreTest.so");
    RegisterRaw("Plug_CoreTest.so", "Module=Plug_CoreTest.so;load=True");
    // If the two folders were the same, the test could not tell which one the path was taken from.
    ASSERT_NE(fs::current_path(), dir_);
    auto mgr = Manager();
    ASSERT_EQ(mgr->LoadModules(), 1u);
    EXPECT_EQ(mgr->Packages()[0].path, dir_ / "Plug_CoreTest.so");
}

TEST_F(ModuleMgrTest, OneFileUnderSeveralEntriesLoadsOnce) {
    const fs::path test = TestPackage("Plug_CoreTest");
    fs::create_symlink(test, dir_ / "Plug_Link.so");
    Register(test);
    RegisterRaw("Alias.so", ModuleEntryText(test, true));
    // The link has a different path but leads to the same file, so comparing path texts alone
    // would not recognise the duplicate.
    RegisterRaw("Plug_Link.so", ModuleEntryText(dir_ / "Plug_Link.so", true));
    auto mgr = Manager();
    EXPECT_EQ(mgr->LoadModules(), 1u);
    mgr->Init();
    mgr->final();
    EXPECT_EQ(TakeJournal(), (Lines{"Plug_CoreTest create", "Plug_CoreTest init", "Plug_CoreTest final",
                                    "Plug_CoreTest destroy"}));
    // The loader counts how often a library is opened, so a handle kept for one of the skipped
    // entries would hold it in the process.
    EXPECT_FALSE(IsLoaded(test));
}

TEST_F(ModuleMgrTest, NothingRegisteredLoadsNothing) {
    auto mgr = Manager();
    // A missing key counts as no packages, and Init and final on the empty manager do nothing.
    EXPECT_EQ(mgr->LoadModules(), 0u);
    mgr->Init();
    mgr->final();
    EXPECT_FALSE(Logged(LogLevel::Warning, ""));
    EXPECT_FALSE(fs::exists(registry_->FilePath()));  // loading only reads
}

TEST_F(ModuleMgrTest, TheManagerLeavesNoKeyOfItsRegistryOpen) {
    Register(TestPackage("Plug_CoreTest"));
    auto mgr = Manager();
    mgr->LoadModules();
    // A key left open would still be current for the next user of the same registry.
    EXPECT_FALSE(registry_->HasCurrentKey());
}

TEST(ModuleMgrDefaultsTest, TheDefaultManagerUsesTheRegistryBesideTheProgram) {
    // The expected folder has its symbolic links resolved, since the build folder may be reached
    // through one while ExecutableFolder gives the real path.
    const fs::path exeDir = fs::canonical(fs::path(ORVO_BINARY_DIR) / "tests");
    EXPECT_EQ(ExecutableFolder(), exeDir);
    TModuleMgr mgr;
    EXPECT_EQ(mgr.ProgramDir(), exeDir);
    // Registry() gives only the interface. Casting a pointer yields null for another type, which
    // the ASSERT can report, where casting a reference would throw.
    auto* file = dynamic_cast<FileRegistry*>(&mgr.Registry());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->FilePath(), exeDir / "orvo.registry");
    // A folder passed in is taken as it stands, in place of the program's own.
    EXPECT_EQ(TModuleMgr(fs::path("/opt/orvo")).ProgramDir(), fs::path("/opt/orvo"));
}

TEST(PackagePathTest, NamesTheSharedObjectHoldingAnAddress) {
    // The function lives in the core library, so its address must lead to that library and not to
    // the test program. A null address lies in no shared object and gives an empty path.
    EXPECT_EQ(PackagePathOf(reinterpret_cast<const void*>(&ParseModuleEntry)), fs::path(ORVO_CORE_LIBRARY));
    EXPECT_TRUE(PackagePathOf(nullptr).empty());
}

}  // namespace
}  // namespace orvo::core::testing
