// The data upgrade: statement batches, the function list replaced in one
// transaction, the download removed after a full success, and the honest
// outcome for good, bad and missing files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/program/dataupgrade.h"
#include "book_support.h"
#include "common/appdir.h"
#include "common/json.h"

using namespace orvo;
using namespace orvo::startup_test;
namespace fs = std::filesystem;

namespace {

// Feeds update files to ApplyUpdateFile and checks the reported outcome against what really
// changed. A file goes through fixed stages: it is read and decoded, its shape is checked, the
// batches run line by line, the function list in t01a14 is replaced, and the downloaded files are
// removed if nothing failed. The helpers build the JSON and write it beside the program folder,
// and the tests then look at the tables, the log and the two download files. A failure before the
// batches must leave all of these as they were, while a failed statement does not stop the later
// stages.
class UpgradeTest : public BookTest {
protected:
    void SetUp() override {
        // The program folder one level down, so that the download beside it
        // lies inside this test's book.
        fs::create_directories(book.dir() / "app");
        SetProgramDir(book.dir() / "app");
        // The two files stand for the download. Their content does not matter, only whether they
        // are still there afterwards.
        for (const char* name : {"installer.exe", "xml.tmp"}) std::ofstream(book.dir() / name) << "x";
        // An empty list at the start would make the checks that the old list is kept pass without
        // proving anything.
        functionsBefore = count("t01a14");
        ASSERT_GT(functionsBefore, 0) << "the delivered book lists its functions";
    }

    // Binary mode keeps line ends and byte order marks exactly as given. The stream is closed at
    // the end of its statement, so the file is complete on return. A second call with the same
    // name overwrites the first file, so apply one before writing the next.
    fs::path write(const std::string& bytes, const std::string& name = "update.json") {
        const fs::path file = book.dir() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    fs::path writeJson(const Json& root) { return write(root.dump()); }

    static Json functions(std::initializer_list<Json> rows) {
        Json list = Json::array();
        for (const auto& row : rows) list.push_back(row);
        return list;
    }
    // No id is given, so the table numbers the rows in the order they are inserted, and the checks
    // read them back in that order.
    static Json row(const std::string& name, const std::string& key, int flag) {
        Json r = Json::object();
        r.set("a1", name);
        r.set("a2", key);
        r.set("a8", flag);
        return r;
    }
    // Each text is one batch and may hold several statements, one to a line.
    static Json upgrade(std::initializer_list<std::string> batches, Json list) {
        Json root = Json::object();
        Json sqls = Json::array();
        for (const auto& b : batches) sqls.push_back(b);
        root.set("sqls", sqls);
        root.set("functions", std::move(list));
        return root;
    }
    // This and downloadGone are not opposites: if only one of the two files is removed, both are
    // false, so a half-done removal fails whichever a test expects.
    bool downloadLeft() { return fs::exists(book.dir() / "installer.exe") && fs::exists(book.dir() / "xml.tmp"); }
    bool downloadGone() { return !fs::exists(book.dir() / "installer.exe") && !fs::exists(book.dir() / "xml.tmp"); }
    // Joins the keys in id order, so that content, order and number of rows are compared at once:
    // two rows give "K01;K02;".
    std::string functionKeys() {
        std::string keys;
        for (const auto& k : column("SELECT a2 FROM t01a14 ORDER BY id")) keys += k + ";";
        return keys;
    }

    int functionsBefore = 0;
};

TEST_F(UpgradeTest, GoodFileRunsTheBatchesAndReplacesTheFunctionList) {
    // Four statements count here, two in each batch. Both kinds of line end are accepted, blank
    // lines and the stray "ab" are skipped without counting as failures, and a closing semicolon
    // is allowed.
    const auto file = writeJson(upgrade(
        {"CREATE TABLE t99 (id INTEGER, a TEXT)\r\nINSERT INTO t99 VALUES (1, 'one')\r\n\r\nab\n   \n",
         "INSERT INTO t99 VALUES (2, 'two')\nUPDATE t99 SET a = 'ONE' WHERE id = 1;"},
        functions({row("采购入库", "K01", 0), row("销售出库", "K02", 1)})));
    std::vector<std::pair<int, int>> steps;
    const auto result = ApplyUpdateFile(file, [&](int done, int total) { steps.emplace_back(done, total); });
    ASSERT_EQ(result.outcome, UpgradeOutcome::Applied);
    EXPECT_EQ(result.closingMessage(), kUpgradeDone);
    EXPECT_EQ(result.fileMessage(), "");
    EXPECT_EQ(result.failedStatements, 0);

    EXPECT_EQ(column("SELECT a FROM t99 ORDER BY id"), (std::vector<std::string>{"ONE", "two"}));
    EXPECT_EQ(functionKeys(), "K01;K02;");
    EXPECT_EQ(column("SELECT a1 FROM t01a14 ORDER BY id"), (std::vector<std::string>{"采购入库", "销售出库"}));
    EXPECT_EQ(column("SELECT a8 FROM t01a14 ORDER BY id"), (std::vector<std::string>{"0", "1"}));
    // Progress is first reported as 0 of 4, before any statement is done, then once after each
    // statement. Replacing the function list is not a step of its own.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_TRUE(downloadGone());
}

TEST_F(UpgradeTest, FailedStatementRunsTheRestButReportsFailure) {
    const auto file = writeJson(upgrade({"CREATE TABLE t98 (a TEXT)\nINSERT INTO nowhere VALUES (1)\n"
                                         "INSERT INTO t98 VALUES ('after')"},
                                        functions({row("F", "K09", 0)})));
    // The progress callback may be left out.
    const auto result = ApplyUpdateFile(file);
    EXPECT_EQ(result.outcome, UpgradeOutcome::Failed);
    EXPECT_EQ(result.closingMessage(), kUpgradeFailed);
    EXPECT_EQ(result.failedStatements, 1);
    // The third statement ran although the second failed, so one failure does not stop the batch.
    EXPECT_EQ(column("SELECT a FROM t98"), std::vector<std::string>{"after"});
    // The list is replaced even so; the failed statement still decides the outcome and keeps the
    // download.
    EXPECT_TRUE(result.functionsReplaced);
    EXPECT_EQ(functionKeys(), "K09;");
    EXPECT_TRUE(downloadLeft()) << "a failed upgrade can be run again";
    bool logged = false;
    // The log must name the failed statement by its text, so that it can be found later.
    for (const auto& line : book.logLines()) logged = logged || line.find("INSERT INTO nowhere") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(UpgradeTest, StatementsAreSplitByLinesOnly) {
    // Two statements on one line are one statement text, refused whole.
    const auto file = writeJson(upgrade({"CREATE TABLE t97 (a TEXT)",
                                         "INSERT INTO t97 VALUES ('a'); INSERT INTO t97 VALUES ('b')",
                                         "INSERT INTO t97 VALUES ('c');\nINSERT INTO t97 VALUES ('d');"},
                                        functions({row("F", "K1", 0)})));
    const auto result = ApplyUpdateFile(file);
    EXPECT_EQ(result.failedStatements, 1);
    // Neither 'a' nor 'b' is there: the line with two statements counts as one failure and has no
    // partial effect. The last batch has a line for each statement, so 'c' and 'd' arrive.
    EXPECT_EQ(column("SELECT a FROM t97 ORDER BY a"), (std::vector<std::string>{"c", "d"}));
}

TEST_F(UpgradeTest, FunctionRowsThatCannotBeWrittenKeepTheOldList) {
    const std::string before = functionKeys();
    Json unknownColumn = row("F2", "K2", 0);
    unknownColumn.set("nosuch", "x");
    Json injectedColumn = Json::object();
    injectedColumn.set("a1) VALUES ('x'); DROP TABLE t01a12; --", "v");
    Json badId = row("F3", "K3", 0);
    badId.set("id", "not a number");
    // The rows fail for different reasons: a column the table lacks, a column name carrying SQL,
    // and a text that does not fit the id.
    for (const Json& bad : {unknownColumn, injectedColumn, badId}) {
        // There are no batches, so the failure can come only from the rows. The good row stands
        // before the bad one, so its insert, and the removal of the old list, must be undone
        // again.
        const auto file = writeJson(upgrade({}, functions({row("F1", "K1", 0), bad})));
        const auto result = ApplyUpdateFile(file);
        EXPECT_EQ(result.outcome, UpgradeOutcome::Failed) << bad.dump();
        EXPECT_FALSE(result.functionsReplaced);
        EXPECT_EQ(functionKeys(), before);
        EXPECT_TRUE(downloadLeft());
    }
    // The DROP TABLE hidden in the column name must not have run.
    EXPECT_GT(count("t01a12"), 0);
}

TEST_F(UpgradeTest, ValuesAndColumnNamesReachTheTableAsData) {
    Json r = Json::object();
    r.set("A1", "x'); DELETE FROM t01a12; --");  // column names compare without case
    r.set("a2", "K1");
    r.set("a3", Json());                          // null
    r.set("a4", 12.5);
    Json empty = Json::object();                  // a row of defaults
    ASSERT_TRUE(ApplyUpdateFile(writeJson(upgrade({}, functions({r, empty})))).ok());
    // The row without any values is inserted too, so the checks below pick the other one by its
    // key.
    EXPECT_EQ(count("t01a14"), 2);
    EXPECT_EQ(value("SELECT a1 FROM t01a14 WHERE a2 = 'K1'"), "x'); DELETE FROM t01a12; --");
    // ifnull gives a NULL a text of its own, so that it cannot be taken for an empty one.
    EXPECT_EQ(value("SELECT ifnull(a3, 'null') FROM t01a14 WHERE a2 = 'K1'"), "null");
    EXPECT_EQ(value("SELECT a4 FROM t01a14 WHERE a2 = 'K1'"), "12.5");
    EXPECT_GT(count("t01a12"), 0);
}

TEST_F(UpgradeTest, EmptyBatchListStillReplacesTheFunctions) {
    Json root = Json::object();
    // An empty list and a missing "sqls" are treated alike. The functions, in contrast, are
    // required, as the next test shows.
    root.set("sqls", Json::array());
    root.set("functions", functions({row("F", "K7", 0)}));
    ASSERT_TRUE(ApplyUpdateFile(writeJson(root)).ok());
    EXPECT_EQ(functionKeys(), "K7;");

    Json noBatches = Json::object();  // "sqls" may be left out altogether
    noBatches.set("functions", functions({row("F", "K8", 0)}));
    ASSERT_TRUE(ApplyUpdateFile(writeJson(noBatches)).ok());
    EXPECT_EQ(functionKeys(), "K8;");
}

TEST_F(UpgradeTest, MissingUnreadableAndMisshapenFilesChangeNothing) {
    const std::string before = functionKeys();
    struct Case {
        std::string name;
        std::optional<std::string> bytes;  // nothing: no file
        UpgradeOutcome outcome;
        std::string fileMessage;
    };
    // The first cases fail while the file is found, decoded or parsed, and have a file message.
    // The others are valid JSON of the wrong shape, so they end as Failed without one. Each of
    // those carries a CREATE TABLE for t96, whose absence proves that the shape is checked before
    // the first batch runs. The raw strings use the delimiter j because their text contains a
    // bracket followed by a quote, which would end a plain raw string.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, UpgradeOutcome::FileMissing, kUpgradeFileMissing},
        {"not json", "sqls: [", UpgradeOutcome::FileUnreadable, kUpgradeFileUnreadable},
        {"empty", "", UpgradeOutcome::FileUnreadable, kUpgradeFileUnreadable},
        {"array", "[1, 2]", UpgradeOutcome::FileUnreadable, kUpgradeFileUnreadable},
        {"bad utf-16", "\xFF\xFE{", UpgradeOutcome::FileUnreadable, kUpgradeFileUnreadable},
        {"no functions", R"j({"sqls": ["CREATE TABLE t96 (a TEXT)"]})j", UpgradeOutcome::Failed, ""},
        {"empty functions", R"j({"sqls": ["CREATE TABLE t96 (a TEXT)"], "functions": []})j", UpgradeOutcome::Failed,
         ""},
        {"sqls not a list", R"j({"sqls": "CREATE TABLE t96 (a TEXT)", "functions": [{"a2": "K"}]})j",
         UpgradeOutcome::Failed, ""},
        {"batch not a text", R"j({"sqls": [["CREATE TABLE t96 (a TEXT)"]], "functions": [{"a2": "K"}]})j",
         UpgradeOutcome::Failed, ""},
        {"row not an object", R"j({"sqls": ["CREATE TABLE t96 (a TEXT)"], "functions": ["K"]})j",
         UpgradeOutcome::Failed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without bytes gets a path that is never written.
        const fs::path file = c.bytes ? write(*c.bytes) : book.dir() / "no such file.json";
        const auto result = ApplyUpdateFile(file);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.fileMessage(), c.fileMessage);
        EXPECT_EQ(result.closingMessage(), kUpgradeFailed);
        EXPECT_EQ(functionKeys(), before);
        EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name = 't96'"), "0") << "nothing ran";
        EXPECT_TRUE(downloadLeft());
    }
    // A folder in place of the file cannot be read.
    fs::create_directories(book.dir() / "folder.json");
    // The path exists, so the outcome is FileUnreadable and not FileMissing.
    EXPECT_EQ(ApplyUpdateFile(book.dir() / "folder.json").outcome, UpgradeOutcome::FileUnreadable);
}

TEST_F(UpgradeTest, EncodingsNamedByTheByteOrderMarkOrGuessed) {
    const std::string name = "采购";  // U+91C7 U+8D2D
    struct Case {
        const char* label;
        std::string bytes;
    };
    // Encodes ASCII text as UTF-16 behind its byte order mark, with '@' standing for the two
    // Chinese characters.
    auto utf16 = [](const std::string& ascii1, bool big) {
        std::string out = big ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
        auto unit = [&](char16_t u) {
            // For 0x91C7 the low byte is C7 and the high byte 91: big-endian writes 91 C7,
            // little-endian C7 91.
            const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            out += big ? hi : lo;
            out += big ? lo : hi;
        };
        for (char c : ascii1) {
            if (c == '@') {
                unit(0x91C7);
                unit(0x8D2D);
            } else {
                unit(static_cast<unsigned char>(c));
            }
        }
        return out;
    };
    const std::string pattern = R"({"functions": [{"a1": "@", "a2": "K"}]})";
    std::string utf8 = pattern;
    utf8.replace(utf8.find('@'), 1, name);
    std::string gb = pattern;
    gb.replace(gb.find('@'), 1, "\xB2\xC9\xB9\xBA");  // the two characters in GB18030
    // The GB18030 case has no mark and can be told apart only by its bytes: B2 cannot begin a
    // character in UTF-8, so decoding it as UTF-8 fails.
    const std::vector<Case> cases = {{"utf-8", utf8},
                                     {"utf-8 with mark", "\xEF\xBB\xBF" + utf8},
                                     {"utf-16 le", utf16(pattern, false)},
                                     {"utf-16 be", utf16(pattern, true)},
                                     {"gb18030", gb}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The first success already removes the download, so the later cases also show that an
        // upgrade succeeds without those files.
        ASSERT_TRUE(ApplyUpdateFile(write(c.bytes)).ok());
        // Each run replaces the whole list with its single row, so no condition is needed to find
        // it.
        EXPECT_EQ(value("SELECT a1 FROM t01a14"), name);
    }
}

}  // namespace
