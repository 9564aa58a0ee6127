/*
 * Covers the registry entry of a package, "Module=<path>;load=True" or "load=False", first as
 * plain text and then as a value in the registry. ModuleEntryText and ParseModuleEntry are checked
 * against fixed strings and against each other. WriteModuleEntry and DeleteModuleEntry are then
 * run on the fixture's registry, where an entry is named after the package's file name. They must
 * close the key they open, whether or not they succeed.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/module.h"
#include "module_test_support.h"

namespace orvo::core::testing {
namespace {

TEST(ModuleEntryTest, TheEntryText) {
    EXPECT_EQ(ModuleEntryText("/opt/orvo/Plug_Khxx.so", true), "Module=/opt/orvo/Plug_Khxx.so;load=True");
    EXPECT_EQ(ModuleEntryText("/opt/orvo/Plug_Khxx.so", false), "Module=/opt/orvo/Plug_Khxx.so;load=False");
}

TEST(ModuleEntryTest, ReadingEntries) {
    struct Case {
        const char* text;
        bool valid;
        const char* path;
        bool load;
    };
    // The path ends at the last ";load=", so "/opt/a;load=b/Plug_x.so" survives whole. Keywords
    // match in either case. A flag other than true still gives a valid entry, only one that does
    // not load; a missing flag part, an empty path or a wrong prefix gives no entry at all.
    const Case cases[] = {
        {"Module=/opt/orvo/Plug_Khxx.so;load=True", true, "/opt/orvo/Plug_Khxx.so", true},
        {"Module=/opt/orvo/Plug_Khxx.so;load=False", true, "/opt/orvo/Plug_Khxx.so", false},
        {"module=/opt/orvo/Plug_Khxx.so;LOAD=true", true, "/opt/orvo/Plug_Khxx.so", true},
        {"Module=/opt/a;load=b/Plug_x.so;load=True", true, "/opt/a;load=b/Plug_x.so", true},
        {"Module=/opt/a;b/Plug_x.so;load=True", true, "/opt/a;b/Plug_x.so", true},
        {"Module=Plug_x.so;load=maybe", true, "Plug_x.so", false},
        {"Module=Plug_x.so;load=", true, "Plug_x.so", false},
        {"Module=/opt/orvo/Plug_Khxx.so", false, "", false},
        {"Module=;load=True", false, "", false},
        {"/opt/orvo/Plug_Khxx.so;load=True", false, "", false},
        {"", false, "", false},
        {"Modul=/x;load=True", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto entry = ParseModuleEntry(c.text);
        // Has to be an ASSERT: going on after a mismatch could dereference an empty result.
        ASSERT_EQ(entry.has_value(), c.valid);
        if (!entry) continue;
        EXPECT_EQ(entry->path, fs::path(c.path));
        EXPECT_EQ(entry->load, c.load);
    }
}

TEST(ModuleEntryTest, AWrittenEntryReadsBack) {
    for (bool load : {true, false}) {
        // A blank, a semicolon and a letter outside ASCII must all come back unchanged, though the
        // text has no escaping.
        const fs::path path = "/srv/a b;c/Plug_中.so";
        const auto entry = ParseModuleEntry(ModuleEntryText(path, load));
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->path, path);
        EXPECT_EQ(entry->load, load);
    }
}

// A suite name of its own, because GoogleTest does not allow TEST and TEST_F in the same suite.
class ModuleEntryRegistryTest : public ProgramFolderTest {};

TEST_F(ModuleEntryRegistryTest, WritingAndDeletingAnEntry) {
    const fs::path package = "/opt/orvo/Plug_Khxx.so";
    EXPECT_TRUE(WriteModuleEntry(registry_.get(), package));
    EXPECT_FALSE(registry_->HasCurrentKey());
    EXPECT_EQ(EntryNames(), std::vector<std::string>{"Plug_Khxx.so"});
    EXPECT_EQ(Entry("Plug_Khxx.so"), "Module=/opt/orvo/Plug_Khxx.so;load=True");

    // Writing again replaces the entry, also when it had been turned off.
    RegisterRaw("Plug_Khxx.so", ModuleEntryText(package, false));
    // WriteModuleEntry always writes load=True, so installing again turns a disabled package back
    // on.
    EXPECT_TRUE(WriteModuleEntry(registry_.get(), package));
    EXPECT_EQ(Entry("Plug_Khxx.so"), "Module=/opt/orvo/Plug_Khxx.so;load=True");

    // Deleting goes by the file name: an entry of the same file elsewhere goes too.
    EXPECT_TRUE(DeleteModuleEntry(registry_.get(), "/elsewhere/plug_khxx.so"));
    // The deleted name was given in lower case, so the match ignores case as well as the folder.
    EXPECT_TRUE(EntryNames().empty());
    EXPECT_FALSE(registry_->HasCurrentKey());
}

TEST_F(ModuleEntryRegistryTest, NothingToDeleteStillClosesTheKey) {
    // With the key present, the deletion gets as far as opening it and fails only on the missing
    // value, which is the path where a key could be left open.
    ASSERT_TRUE(registry_->CreateKey(kModuleLoadKey));
    EXPECT_FALSE(DeleteModuleEntry(registry_.get(), "/opt/orvo/Plug_Khxx.so"));
    EXPECT_FALSE(registry_->HasCurrentKey());
}

TEST_F(ModuleEntryRegistryTest, DeletingNeverCreatesTheKey) {
    // Without the key there is nothing to open, and opening for deletion must not create it or the
    // registry file.
    EXPECT_FALSE(DeleteModuleEntry(registry_.get(), "/opt/orvo/Plug_Khxx.so"));
    EXPECT_FALSE(registry_->KeyExists(kModuleLoadKey));
    EXPECT_FALSE(fs::exists(registry_->FilePath()));
}

TEST_F(ModuleEntryRegistryTest, NoRegistryOrNoPathWritesNothing) {
    EXPECT_FALSE(WriteModuleEntry(nullptr, "/opt/orvo/Plug_Khxx.so"));
    EXPECT_FALSE(DeleteModuleEntry(nullptr, "/opt/orvo/Plug_Khxx.so"));
    EXPECT_FALSE(WriteModuleEntry(registry_.get(), ""));
    // A path ending in a slash has an empty file name, so there is no name to store the entry
    // under.
    EXPECT_FALSE(WriteModuleEntry(registry_.get(), "/opt/orvo/"));
    EXPECT_FALSE(fs::exists(registry_->FilePath()));
}

}  // namespace
}  // namespace orvo::core::testing
