/*
 * Exercises the file-backed registry through real files in a temporary folder. Most tests write
 * through one FileRegistry object and read through a second one on the same path, so an answer has
 * to come from the file and not from memory kept in the writer. A key is opened first, and value
 * calls then work on that current key until another is opened or it is closed. Further tests look
 * at the stored file itself: its text, its inode, its permissions and the files beside it. The
 * last two tests cover the key guard and the helpers that split paths and compare names.
 */
#include "core/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvo::core {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so carriage returns and NUL bytes reach the checks as stored. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gives each test a folder of its own. SetUp only names the registry file and does not create it,
// so a test can also check that nothing was written.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvo-registry-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the buffer must be writable and holds the
        // real folder name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / kRegistryFileName;
    }
    void TearDown() override {
        std::error_code ec;
        // Removing entries needs write and search permission on the folder, so the owner's rights
        // are put back first. Errors go to ec, so clean-up cannot throw.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // A registry object of its own on the same file, as another process has.
    FileRegistry Fresh() const { return FileRegistry(file_); }

    fs::path dir_;
    fs::path file_;
};

// The writer is destroyed at the end of the inner block, before the reader exists, which leaves
// the file as the only way for the values to pass.
TEST_F(RegistryTest, ValuesPersistInTheFileForOtherRegistryObjects) {
    {
        FileRegistry reg(file_);
        ASSERT_TRUE(reg.OpenKey("SYSTEM\\LOADMODULE\\USER", true));
        EXPECT_TRUE(reg.WriteString("Plug_p0101.so", "Module=/opt/orvo/Plug_p0101.so;load=True"));
        EXPECT_TRUE(reg.WriteString("Plug_Khxx.so", "Module=/opt/orvo/Plug_Khxx.so;load=False"));
        ASSERT_TRUE(reg.OpenKey("SYSTEM\\SETTINGS", true));
        EXPECT_TRUE(reg.WriteInteger("Count", -42));
        EXPECT_TRUE(reg.WriteBool("Enabled", true));
        reg.CloseKey();
    }
    ASSERT_TRUE(fs::exists(file_));

    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("SYSTEM\\LOADMODULE\\USER", false));
    // Names come back sorted, not in the order written: Plug_Khxx.so was written second and is
    // listed first.
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Plug_Khxx.so", "Plug_p0101.so"}));
    EXPECT_EQ(reg.ReadString("Plug_p0101.so"), "Module=/opt/orvo/Plug_p0101.so;load=True");
    EXPECT_EQ(reg.ReadString("Plug_Khxx.so"), "Module=/opt/orvo/Plug_Khxx.so;load=False");
    ASSERT_TRUE(reg.OpenKey("SYSTEM", false));
    // Only direct children are listed: USER, which lies below LOADMODULE, does not appear.
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"LOADMODULE", "SETTINGS"}));
    ASSERT_TRUE(reg.OpenKey("SYSTEM\\SETTINGS", false));
    EXPECT_EQ(reg.ReadInteger("Count"), -42);
    EXPECT_TRUE(reg.ReadBool("Enabled"));
}

TEST_F(RegistryTest, AChangeIsSeenByARegistryObjectOpenedEarlier) {
    FileRegistry early = Fresh();
    ASSERT_TRUE(early.OpenKey("A", true));
    FileRegistry late = Fresh();
    ASSERT_TRUE(late.OpenKey("A", false));
    ASSERT_TRUE(late.WriteString("v", "1"));
    // The early object opened the key before "v" existed, so it can answer "1" only by looking at
    // the file again after OpenKey.
    EXPECT_EQ(early.ReadString("v"), "1");
    ASSERT_TRUE(early.WriteString("w", "2"));  // must not drop the other object's "v"
    EXPECT_EQ(late.GetValueNames(), (std::vector<std::string>{"v", "w"}));
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreLetterCaseAndKeepTheFirstSpelling) {
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("SYSTEM\\LoadModule\\USER", true));
    ASSERT_TRUE(reg.WriteString("Plug_Khxx.so", "first"));

    FileRegistry other = Fresh();
    EXPECT_TRUE(other.KeyExists("system\\loadmodule\\user"));
    ASSERT_TRUE(other.OpenKey("system\\LOADMODULE\\user", false));
    EXPECT_TRUE(other.ValueExists("PLUG_KHXX.SO"));
    EXPECT_EQ(other.ReadString("plug_khxx.so"), "first");

    // Writing under another spelling replaces the text of the existing value. The name stays as
    // first stored, so there is still one value, listed as Plug_Khxx.so.
    ASSERT_TRUE(other.WriteString("PLUG_KHXX.SO", "second"));
    EXPECT_EQ(other.GetValueNames(), std::vector<std::string>{"Plug_Khxx.so"});
    EXPECT_EQ(reg.ReadString("Plug_Khxx.so"), "second");

    ASSERT_TRUE(other.OpenKey("SYSTEM", false));
    EXPECT_EQ(other.GetKeyNames(), std::vector<std::string>{"LoadModule"});

    ASSERT_TRUE(other.OpenKey("SYSTEM\\LOADMODULE\\USER", false));
    EXPECT_TRUE(other.DeleteValue("pLuG_kHxX.sO"));
    EXPECT_FALSE(reg.ValueExists("Plug_Khxx.so"));
}

// Plain byte order would give A, B2, b, c. Without regard to case, "b" is a prefix of "B2" and
// comes before it.
TEST_F(RegistryTest, NamesAreOrderedWithoutRegardToCase) {
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("K", true));
    for (const char* name : {"b", "A", "c", "B2"}) ASSERT_TRUE(reg.WriteString(name, "x"));
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"A", "b", "B2", "c"}));
}

TEST_F(RegistryTest, KeyPaths) {
    struct Case {
        const char* path;
        bool valid;
        const char* sameAs;  // a spelling of the same key, for valid paths
    };
    // Leading backslashes and a trailing one are dropped, while an empty name between two
    // separators makes the path invalid. A single space is a name like another, so the last case
    // is valid.
    const Case cases[] = {
        {"SYSTEM\\LOADMODULE\\USER", true, "system\\loadmodule\\user"},
        {"\\SYSTEM\\LOADMODULE\\USER\\", true, "SYSTEM\\LOADMODULE\\USER"},
        {"\\\\A\\B", true, "a\\b"},
        {"A\\\\B", false, nullptr},
        {"A\\ \\B", true, "a\\ \\b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The cases share one file, so each valid case deletes its key at the end. The second case
        // names the same key as the first and thus has to create it again.
        FileRegistry reg = Fresh();
        EXPECT_EQ(reg.OpenKey(c.path, true), c.valid);
        EXPECT_EQ(reg.HasCurrentKey(), c.valid);
        if (!c.valid) {
            EXPECT_FALSE(reg.LastError().empty());
            continue;
        }
        EXPECT_TRUE(reg.KeyExists(c.sameAs));
        EXPECT_TRUE(reg.DeleteKey(c.sameAs));
        EXPECT_FALSE(reg.KeyExists(c.path));
    }
}

TEST_F(RegistryTest, OpeningAMissingKeyWithoutCreateFailsAndWritesNothing) {
    FileRegistry reg = Fresh();
    EXPECT_FALSE(reg.OpenKey("SYSTEM\\LOADMODULE\\USER", false));
    EXPECT_FALSE(reg.HasCurrentKey());
    // A lookup must not leave even an empty registry file behind.
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(RegistryTest, CreatingAKeyCreatesItsParents) {
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.CreateKey("A\\B\\C"));
    EXPECT_TRUE(reg.KeyExists("A"));
    EXPECT_TRUE(reg.KeyExists("A\\B"));
    EXPECT_FALSE(reg.HasCurrentKey());  // CreateKey does not open
    ASSERT_TRUE(reg.OpenKey("", false));  // the root
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"A"});
}

TEST_F(RegistryTest, DeletingAKeyTakesEverythingBelowItButNotItsNeighbours) {
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("A\\B\\C", true));
    ASSERT_TRUE(reg.WriteString("v", "1"));
    // The path A\BB begins with the text A\B without lying below it. A deletion that compared path
    // text without the separator would take this key too.
    ASSERT_TRUE(reg.OpenKey("A\\BB", true));
    ASSERT_TRUE(reg.WriteString("v", "2"));

    EXPECT_TRUE(reg.DeleteKey("a\\b"));
    EXPECT_FALSE(reg.KeyExists("A\\B"));
    EXPECT_FALSE(reg.KeyExists("A\\B\\C"));
    EXPECT_TRUE(reg.KeyExists("A\\BB"));
    // A\BB was opened last and is still the current key, so deleting its neighbour has not closed
    // it.
    EXPECT_EQ(reg.ReadString("v"), "2");

    EXPECT_FALSE(reg.DeleteKey("A\\B"));  // nothing left to delete
    EXPECT_FALSE(reg.DeleteKey(""));      // the root stays
    EXPECT_TRUE(reg.KeyExists("A"));
}

TEST_F(RegistryTest, ValueOperationsNeedAnOpenKey) {
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("A", true));
    ASSERT_TRUE(reg.WriteString("v", "1"));
    reg.CloseKey();
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_FALSE(reg.WriteString("v", "2"));
    // TryReadString tells a missing value from an empty one; ReadString gives an empty string for
    // both.
    EXPECT_FALSE(reg.TryReadString("v").has_value());
    EXPECT_EQ(reg.ReadString("v"), "");
    EXPECT_FALSE(reg.DeleteValue("v"));
    EXPECT_TRUE(reg.GetValueNames().empty());
    // Reopening shows that the refused write and the refused deletion left the stored "1" alone.
    ASSERT_TRUE(reg.OpenKey("A", false));
    EXPECT_EQ(reg.ReadString("v"), "1");
}

TEST_F(RegistryTest, DeleteValueAnswersWhetherAValueWasDeleted) {
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("A", true));
    ASSERT_TRUE(reg.WriteString("v", "1"));
    EXPECT_TRUE(reg.DeleteValue("v"));
    EXPECT_FALSE(reg.DeleteValue("v"));
    EXPECT_FALSE(reg.ValueExists("v"));
    EXPECT_TRUE(reg.KeyExists("A"));  // the key outlives its last value
}

TEST_F(RegistryTest, WritingIntoAKeyDeletedMeanwhileRecreatesIt) {
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("A\\B", true));
    // This deletes the parent through another object while reg still has A\B as its current key.
    // Reads then find nothing, and the next write has to restore both A and B.
    ASSERT_TRUE(Fresh().DeleteKey("A"));
    EXPECT_FALSE(reg.ValueExists("v"));
    ASSERT_TRUE(reg.WriteString("v", "1"));
    EXPECT_TRUE(Fresh().KeyExists("A\\B"));
    EXPECT_EQ(reg.ReadString("v"), "1");
}

TEST_F(RegistryTest, AwkwardNamesAndTextsComeBackUnchanged) {
    // The entries collide with the file's own syntax: the equals sign, header brackets, comment
    // marks, line ends and the percent escape. A name stored as a bare %41 would be read back as
    // "A", so the percent sign needs escaping itself. The NUL text is built with an explicit
    // length, because a plain literal would end at the NUL.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"a=b", "x=y=z"},
        {"[section]", "[not a section]"},
        {";comment", ";not a comment"},
        {"#hash", "#"},
        {"%41", "100% %41 %zz %"},
        {"line\nbreak", "one\ntwo\r\nthree"},
        {"tab\tname", "\ttext\t"},
        {"  spaced  ", "  spaced  "},
        {"", "the unnamed value"},
        {"中文名", "商品信息"},
        {"back\\slash", "..\\orvo\\Plug_x.so"},
        {"nul", std::string("a\0b", 3)},
        {"empty", ""},
    };
    {
        FileRegistry reg = Fresh();
        // The key name contains the bracket that closes a header line, so it tests escaping in
        // headers as the values do in value lines.
        ASSERT_TRUE(reg.OpenKey("K\\名]字", true));
        for (const auto& [name, text] : values) ASSERT_TRUE(reg.WriteString(name, text)) << name;
    }
    const std::string content = ReadFile(file_);
    // Tabs, carriage returns and NULs must be stored escaped. Line feeds are not checked here,
    // since they end the file's own lines.
    EXPECT_EQ(content.find('\t'), std::string::npos);
    EXPECT_EQ(content.find('\r'), std::string::npos);
    EXPECT_EQ(content.find('\0'), std::string::npos);

    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("K", false));
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"名]字"});
    ASSERT_TRUE(reg.OpenKey("K\\名]字", false));
    // The count catches names that fell together or lines read as extra values; the loop below
    // would notice only missing or changed ones.
    EXPECT_EQ(reg.GetValueNames().size(), values.size());
    for (const auto& [name, text] : values) {
        SCOPED_TRACE(name);
        const auto read = reg.TryReadString(name);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, text);
    }
}

TEST_F(RegistryTest, AHandWrittenFileIsReadAndItsNoiseIgnored) {
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the registry reads it. The lines mix both kinds of line ending.
    std::ofstream(file_, std::ios::binary)
        << "; written by hand\r\n"
           "stray=before any key\r\n"
           "# another comment\r\n"
           "[SYSTEM\\LOADMODULE\\USER]\r\n"
           "Plug_Khxx.so=Module=/opt/orvo/Plug_Khxx.so;load=True\r\n"
           "a line without an equals sign\r\n"
           "\r\n"
           "[broken header\r\n"
           "lost=value under a broken header\r\n"
           "[bad\\\\path]\r\n"
           "lost2=value under an invalid path\r\n"
           "[Other]\n"
           "x=%E4%B8%AD%\n";
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("", false));
    // Neither the header without a closing bracket nor the one with an empty inner name creates a
    // key.
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Other", "SYSTEM"}));
    // The line before the first header belongs to no key and must not land in the root.
    EXPECT_TRUE(reg.GetValueNames().empty());
    ASSERT_TRUE(reg.OpenKey("SYSTEM\\LOADMODULE\\USER", false));
    // A bad header still ends the key before it: "lost" and "lost2" are dropped, not added to
    // USER.
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"Plug_Khxx.so"});
    EXPECT_EQ(reg.ReadString("Plug_Khxx.so"), "Module=/opt/orvo/Plug_Khxx.so;load=True");
    ASSERT_TRUE(reg.OpenKey("Other", false));
    // The three escapes are the UTF-8 bytes of one character. The last percent sign has no hex
    // digits after it and is kept as it is.
    EXPECT_EQ(reg.ReadString("x"), "中%");
}

TEST_F(RegistryTest, IntegerAndBooleanReads) {
    struct Case {
        const char* stored;
        long long asInteger;  // with fallback 7
        int asBool;           // with fallback false / true: -1 means "the fallback"
    };
    // An integer must fill the whole text and fit: "12abc", " 5" and the twenty-digit number all
    // give the fallback 7. A boolean is 0, 1, or true or false in any letter case, so 12 and -3
    // give the fallback.
    const Case cases[] = {
        {"12", 12, -1},   {"-3", -3, -1},      {"0", 0, 0},          {"1", 1, 1},
        {"True", 7, 1},   {"TRUE", 7, 1},      {"false", 7, 0},      {"12abc", 7, -1},
        {"", 7, -1},      {" 5", 7, -1},       {"99999999999999999999", 7, -1},
    };
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("K", true));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(reg.WriteString("v", c.stored));
        EXPECT_EQ(reg.ReadInteger("v", 7), c.asInteger);
        // Both fallbacks are tried because one cannot tell a stored false from an unreadable text:
        // with fallback false, "0" and "12" both read as false, and only fallback true separates
        // them.
        EXPECT_EQ(reg.ReadBool("v", false), c.asBool == -1 ? false : c.asBool == 1);
        EXPECT_EQ(reg.ReadBool("v", true), c.asBool == -1 ? true : c.asBool == 1);
    }
    EXPECT_EQ(reg.ReadInteger("missing", 9), 9);
    EXPECT_TRUE(reg.ReadBool("missing", true));
    ASSERT_TRUE(reg.WriteBool("b", false));
    EXPECT_EQ(reg.ReadString("b"), "False");
}

TEST_F(RegistryTest, ARewriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("K", true));
    ASSERT_TRUE(reg.WriteString("v", "old"));
    const std::string before = ReadFile(file_);
    ::chmod(file_.c_str(), 0640);

    // A reader that opened the file before the change keeps a complete old file.
    const int reader = ::open(file_.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    struct stat oldStat {};
    ASSERT_EQ(::fstat(reader, &oldStat), 0);

    // The new text is far longer than the old one, so a rewrite in place would show through the
    // descriptor still open on the old file.
    ASSERT_TRUE(reg.WriteString("v", std::string(100000, 'n')));

    // One byte more than the old content is asked for, so a file that had grown would give a
    // longer result and fail the comparison.
    std::string seen(before.size() + 1, '\0');
    const ssize_t n = ::pread(reader, seen.data(), seen.size(), 0);
    ::close(reader);
    ASSERT_GE(n, 0);
    seen.resize(static_cast<size_t>(n));
    EXPECT_EQ(seen, before);

    struct stat newStat {};
    ASSERT_EQ(::stat(file_.c_str(), &newStat), 0);
    // The open descriptor keeps the old inode in use, so its number cannot be given to the new
    // file and the comparison holds.
    EXPECT_NE(newStat.st_ino, oldStat.st_ino);
    EXPECT_EQ(newStat.st_mode & 0777, 0640u);  // the file keeps its permissions

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order. The lock file is expected to remain; a leftover
    // temporary file would be a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"orvo.registry", "orvo.registry.lock"}));
}

TEST_F(RegistryTest, AnUnchangedWriteLeavesTheFileAlone) {
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("K", true));
    ASSERT_TRUE(reg.WriteString("v", "same"));
    struct stat before {};
    ASSERT_EQ(::stat(file_.c_str(), &before), 0);
    // Other spellings of the same key and value with the same text count as no change, even with
    // creation allowed.
    ASSERT_TRUE(reg.OpenKey("k", true));
    ASSERT_TRUE(reg.WriteString("V", "same"));
    struct stat after {};
    ASSERT_EQ(::stat(file_.c_str(), &after), 0);
    // A rewrite puts a new file in place of the old one, so the inode number shows whether one
    // took place.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverOverwritten) {
    // A directory cannot be read as a file even by root, whom permission bits would not stop.
    fs::create_directory(file_);  // the registry's name taken by something unreadable
    FileRegistry reg = Fresh();
    // The open must fail here: taking an unreadable file for an empty registry would lead to
    // replacing it.
    EXPECT_FALSE(reg.OpenKey("K", true));
    EXPECT_FALSE(reg.LastError().empty());
    EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(RegistryTest, AMissingFolderMakesWritesFail) {
    // The registry creates its file but not the folder meant to hold it.
    FileRegistry reg(dir_ / "no such folder" / kRegistryFileName);
    EXPECT_FALSE(reg.OpenKey("K", true));
    EXPECT_FALSE(reg.LastError().empty());
    EXPECT_FALSE(reg.KeyExists("K"));
}

TEST_F(RegistryTest, ConcurrentWritersInSeveralProcessesLoseNothing) {
    constexpr int kProcesses = 6;
    constexpr int kValuesEach = 25;
    // The key exists before the forks, so each child can open it without creating it.
    ASSERT_TRUE(Fresh().CreateKey("K"));
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child builds its own object after the fork, so no registry object is shared
            // between processes.
            FileRegistry reg(file_);
            // A test failure recorded in a child would not reach the parent, so the result is
            // gathered in ok and handed over as the exit status.
            bool ok = reg.OpenKey("K", false);
            for (int v = 0; ok && v < kValuesEach; ++v)
                ok = reg.WriteString("p" + std::to_string(p) + "v" + std::to_string(v), "x");
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit status means something only when the child ended normally, so that is tested
        // first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    FileRegistry reg = Fresh();
    ASSERT_TRUE(reg.OpenKey("K", false));
    // The names run from p0v0 to p5v24 without repeats, 6 * 25 = 150. A writer that saved over
    // another's change from an outdated copy would leave fewer.
    EXPECT_EQ(reg.GetValueNames().size(), static_cast<size_t>(kProcesses * kValuesEach));
}

TEST(RegistryKeyGuardTest, ClosesTheKeyUnlessReleased) {
    std::string pattern = (fs::temp_directory_path() / "orvo-guard-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    auto reg = OpenProgramRegistry(dir);
    EXPECT_EQ(reg->FilePath(), dir / "orvo.registry");
    ASSERT_TRUE(reg->OpenKey("A", true));
    { RegistryKeyGuard guard(*reg); }
    // The guard was destroyed at the end of its block and closed the key.
    EXPECT_FALSE(reg->HasCurrentKey());
    ASSERT_TRUE(reg->OpenKey("A", true));
    {
        RegistryKeyGuard guard(*reg);
        guard.Release();
    }
    // After Release the guard's destructor leaves the key open, still at the same path.
    EXPECT_TRUE(reg->HasCurrentKey());
    EXPECT_EQ(reg->CurrentPath(), "A");
    fs::remove_all(dir);
}

TEST(RegistryNamesTest, SplitAndCompare) {
    EXPECT_EQ(SplitKeyPath("\\A\\b\\"), (std::vector<std::string>{"A", "b"}));
    // An empty path is valid and has no names, which is the root. It differs from the answer
    // without a value that an invalid path gets.
    EXPECT_EQ(SplitKeyPath(""), std::vector<std::string>{});
    EXPECT_EQ(SplitKeyPath("\\"), std::vector<std::string>{});
    EXPECT_FALSE(SplitKeyPath("A\\\\B").has_value());
    EXPECT_TRUE(NameLess("a", "B"));
    EXPECT_FALSE(NameLess("B", "a"));
    // A prefix comes first whatever its case; by bytes, "ABC" would precede "ab".
    EXPECT_TRUE(NameLess("ab", "ABC"));
    // Names that differ only in case are equal, so neither is less than the other.
    EXPECT_FALSE(NameLess("ABC", "abc"));
}

}  // namespace
}  // namespace orvo::core
