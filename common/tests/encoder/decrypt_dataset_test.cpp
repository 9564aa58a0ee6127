#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/appdir.h"
#include "common/dataset.h"
#include "common/encoder.h"

namespace fs = std::filesystem;
using orvo::Cell;
using orvo::DataSet;
using orvo::FieldType;
using orvo::TORVO_Encoder;

namespace {

class DecryptDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("orvo_decrypt_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_);
        orvo::SetProgramDir(dir_);
        orvo::SetMasterKey("key");
    }
    void TearDown() override {
        orvo::SetMasterKey("");
        orvo::SetProgramDir({});
        fs::remove_all(dir_);
    }

    static std::vector<std::string> Names(const DataSet& ds) {
        std::vector<std::string> names;
        for (const auto& d : ds.fieldDefs()) names.push_back(d.name);
        return names;
    }

    // id (integer), a3 (encrypted name, 16 bytes wide as stored), a5 (plain
    // text), a6 (amount), in that order.
    static DataSet Source() {
        DataSet src;
        src.addField("id", FieldType::Integer);
        src.addField("a3", FieldType::String, 16);
        src.addField("a5", FieldType::String, 50);
        src.addField("a6", FieldType::Float);
        // The first name decrypts to 18 bytes of UTF-8 from 16 of Base64.
        src.appendRow({Cell{std::int64_t{3}}, Cell{TORVO_Encoder::AesEncrypt("中文测试客户")},
                       Cell{std::string("first")}, Cell{0.1 + 0.2}});
        src.appendRow({Cell{std::int64_t{1}}, Cell{std::string("FlImCucD")},  // "abc"
                       Cell{std::string("second")}, Cell{}});
        src.appendRow({Cell{std::int64_t{2}}, Cell{}, Cell{std::string("third")}, Cell{2.5}});
        src.appendRow({Cell{std::int64_t{4}}, Cell{std::string("")}, Cell{}, Cell{-7.0}});
        return src;
    }

    fs::path dir_;
};

TEST_F(DecryptDataSetTest, CopiesRowsInOrderWithListedColumnsDecryptedAndIdLast) {
    const DataSet src = Source();
    DataSet dest;
    ASSERT_TRUE(TORVO_Encoder::DecryptDataSet(src, {"A3"}, dest));  // names ignore case

    EXPECT_EQ(Names(dest), (std::vector<std::string>{"a3", "a5", "a6", "id"}));
    EXPECT_EQ(dest.fieldDefs()[3].type, FieldType::Integer);
    EXPECT_EQ(dest.fieldDefs()[2].type, FieldType::Float);
    EXPECT_EQ(dest.state(), DataSet::State::Browse) << "every copied row is posted";
    ASSERT_EQ(dest.recordCount(), 4u);
    EXPECT_EQ(dest.recNo(), 0u);

    struct Row {
        Cell a3;
        Cell a5;
        std::string a6;
        std::int64_t id;
    };
    const Row expected[] = {
        {Cell{std::string("中文测试客户")}, Cell{std::string("first")}, "0.3", 3},
        {Cell{std::string("abc")}, Cell{std::string("second")}, "", 1},
        {Cell{}, Cell{std::string("third")}, "2.5", 2},  // null stays null
        {Cell{}, Cell{std::string("")}, "-7", 4},        // empty text gives null
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(dest.cell(r, 0), expected[r].a3);
        EXPECT_EQ(DataSet::textForm(dest.cell(r, 1), FieldType::String),
                  DataSet::textForm(expected[r].a5, FieldType::String));
        // Values pass through their text form: 0.1 + 0.2 keeps 15 digits.
        EXPECT_EQ(DataSet::textForm(dest.cell(r, 2), FieldType::Float), expected[r].a6);
        EXPECT_EQ(dest.cell(r, 3), Cell{expected[r].id});
    }
}

TEST_F(DecryptDataSetTest, UnlistedColumnsAreCopiedAsStored) {
    const DataSet src = Source();
    DataSet dest;
    ASSERT_TRUE(TORVO_Encoder::DecryptDataSet(src, {"a5", "nosuch"}, dest));
    EXPECT_EQ(dest.cell(1, 0), Cell{std::string("FlImCucD")});
    // a5 is "listed" but holds no cipher text: it decrypts to meaningless text.
    EXPECT_NE(dest.cell(0, 1), Cell{std::string("first")});
    EXPECT_EQ(dest.fieldDefs()[0].size, 16) << "a stored column keeps its width";
}

TEST_F(DecryptDataSetTest, TextIdBecomesAnIntegerColumnAtTheEnd) {
    DataSet src;
    src.addField("ID", FieldType::String, 10);
    src.addField("a2", FieldType::String);
    src.appendRow({Cell{std::string("42")}, Cell{std::string("x")}});
    DataSet dest;
    ASSERT_TRUE(TORVO_Encoder::DecryptDataSet(src, {}, dest));
    EXPECT_EQ(Names(dest), (std::vector<std::string>{"a2", "ID"}));
    EXPECT_EQ(dest.fieldDefs()[1].type, FieldType::Integer);
    EXPECT_EQ(dest.cell(0, 1), Cell{std::int64_t{42}});
}

TEST_F(DecryptDataSetTest, IdThatIsNoNumberFailsTheCopyWithALogLine) {
    DataSet src;
    src.addField("id", FieldType::String);
    src.addField("a3", FieldType::String);
    src.appendRow({Cell{std::string("7")}, Cell{std::string("FlImCucD")}});
    src.appendRow({Cell{std::string("B-12")}, Cell{std::string("FlImCucD")}});
    DataSet dest;
    EXPECT_FALSE(TORVO_Encoder::DecryptDataSet(src, {"a3"}, dest));
    EXPECT_EQ(dest.recordCount(), 1u) << "rows copied before the failure stay";
    EXPECT_EQ(dest.cell(0, 0), Cell{std::string("abc")});

    std::string log;
    for (const auto& e : fs::directory_iterator(dir_ / "Logs")) {
        std::ifstream in(e.path(), std::ios::binary);
        log.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("日志内容：Decrypt DataSet Error:'B-12'"), std::string::npos) << log;
}

// A long list is decrypted in blocks on several threads, and a stored text
// met again is not decrypted again: every cell must still be its own value,
// in its row, whether its text repeats within a column, across columns or
// not at all.
TEST_F(DecryptDataSetTest, LongListWithRepeatedTextsDecryptsEveryCell) {
    const std::vector<std::string> names = {"甲", "乙", "丙丁", "abc", "戊己庚"};
    DataSet src;
    src.addField("id", FieldType::Integer);
    src.addField("a3", FieldType::String);
    src.addField("a4", FieldType::String);
    src.addField("a5", FieldType::String);
    constexpr std::int64_t kRows = 4321;
    std::vector<std::string> stored;  // a text per name
    for (const auto& n : names) stored.push_back(TORVO_Encoder::AesEncrypt(n));
    for (std::int64_t r = 0; r < kRows; ++r) {
        const std::string own = "row " + std::to_string(r);
        src.appendRow({Cell{r}, Cell{stored[static_cast<std::size_t>(r % 5)]},
                       r % 7 == 0 ? Cell{TORVO_Encoder::AesEncrypt(own)} : Cell{stored[static_cast<std::size_t>(r % 3)]},
                       Cell{own}});
    }
    DataSet dest;
    ASSERT_TRUE(TORVO_Encoder::DecryptDataSet(src, {"a3", "a4"}, dest));
    ASSERT_EQ(dest.recordCount(), static_cast<std::size_t>(kRows));
    for (std::int64_t r = 0; r < kRows; ++r) {
        const int row = static_cast<int>(r);
        const std::string own = "row " + std::to_string(r);
        ASSERT_EQ(dest.cell(row, 3), Cell{r});
        ASSERT_EQ(dest.cell(row, 0), Cell{names[static_cast<std::size_t>(r % 5)]}) << r;
        ASSERT_EQ(dest.cell(row, 1), Cell{r % 7 == 0 ? own : names[static_cast<std::size_t>(r % 3)]}) << r;
        ASSERT_EQ(dest.cell(row, 2), Cell{own}) << r;  // not listed: copied as stored
    }
}

// Texts once decrypted are kept for later lists; what is kept must never
// answer for another key, a blank one included, nor survive the key that
// read it. The same stored texts are listed under a run of keys, each list
// long enough to be decrypted on several threads.
TEST_F(DecryptDataSetTest, EveryListIsReadUnderTheKeyOfItsTime) {
    const std::vector<std::string> names = {"阿莫西林胶囊", "abc", "复方甘草片"};
    std::vector<std::string> stored;  // under "key", the fixture's
    for (const auto& n : names) stored.push_back(TORVO_Encoder::AesEncrypt(n));
    DataSet src;
    src.addField("id", FieldType::Integer);
    src.addField("a3", FieldType::String);
    constexpr std::int64_t kRows = 3000;
    for (std::int64_t r = 0; r < kRows; ++r) {
        // Distinct texts enough for several threads, and the three names.
        const std::string own = TORVO_Encoder::AesEncryptEX("key", "row " + std::to_string(r));
        src.appendRow({Cell{r}, Cell{r % 2 ? stored[static_cast<std::size_t>(r % 3)] : own}});
    }
    const auto expected = [&](const std::string& key, std::int64_t r) {
        if (key.find_first_not_of(' ') == std::string::npos) return std::string();
        const std::string text = r % 2 ? stored[static_cast<std::size_t>(r % 3)]
                                       : TORVO_Encoder::AesEncryptEX("key", "row " + std::to_string(r));
        return orvo::crypt::AesDecrypt(key, text);
    };
    for (const std::string key : {"key", "key", "other", " ", "key", "other"}) {
        SCOPED_TRACE("key '" + key + "'");
        orvo::SetMasterKey(key);
        DataSet dest;
        ASSERT_TRUE(TORVO_Encoder::DecryptDataSet(src, {"a3"}, dest));
        ASSERT_EQ(dest.recordCount(), static_cast<std::size_t>(kRows));
        for (std::int64_t r = 0; r < kRows; ++r)
            ASSERT_EQ(DataSet::textForm(dest.cell(static_cast<int>(r), 0), FieldType::String), expected(key, r)) << r;
        if (key == "key") {
            EXPECT_EQ(dest.cell(1, 0), Cell{names[1]});
        }
    }
}

TEST_F(DecryptDataSetTest, EmptySourceGivesEmptyTableWithColumns) {
    DataSet src;
    src.addField("id", FieldType::Integer);
    src.addField("a3", FieldType::String);
    src.addField("a5", FieldType::String);
    DataSet dest;
    ASSERT_TRUE(TORVO_Encoder::DecryptDataSet(src, {"a3"}, dest));
    EXPECT_EQ(Names(dest), (std::vector<std::string>{"a3", "a5", "id"}));
    EXPECT_EQ(dest.recordCount(), 0u);
    EXPECT_TRUE(dest.eof());
}

TEST_F(DecryptDataSetTest, DestinationIsReplacedAndSourceLeftAlone) {
    const DataSet src = Source();
    DataSet dest;
    dest.addField("old", FieldType::String);
    dest.appendRow({Cell{std::string("stale")}});
    ASSERT_TRUE(TORVO_Encoder::DecryptDataSet(&src, {"a3"}, dest));
    EXPECT_EQ(Names(dest), (std::vector<std::string>{"a3", "a5", "a6", "id"}));
    EXPECT_EQ(dest.recordCount(), 4u);
    EXPECT_EQ(Names(src), (std::vector<std::string>{"id", "a3", "a5", "a6"}));
    EXPECT_EQ(src.cell(1, 1), Cell{std::string("FlImCucD")});
}

// A set handed over gives the copy a set only read gives, on one thread or
// several, up to a failure; it is left with its fields and no rows.
TEST_F(DecryptDataSetTest, TakenSourceOrTheSetItselfGivesTheSameCopy) {
    const auto sameCopy = [](const DataSet& a, const DataSet& b) {
        ASSERT_EQ(Names(a), Names(b));
        ASSERT_EQ(a.recordCount(), b.recordCount());
        for (std::size_t c = 0; c < a.fieldDefs().size(); ++c) {
            EXPECT_EQ(a.fieldDefs()[c].type, b.fieldDefs()[c].type) << c;
            EXPECT_EQ(a.fieldDefs()[c].size, b.fieldDefs()[c].size) << c;
        }
        for (int r = 0; r < static_cast<int>(a.recordCount()); ++r)
            for (int c = 0; c < a.fieldCount(); ++c) ASSERT_EQ(a.cell(r, c), b.cell(r, c)) << r << "," << c;
    };
    // Every kind of field, dates and sized texts among them, over enough
    // rows to be decrypted in blocks; a text id that is no number fails the
    // copy of the last rows.
    const auto wide = [](std::int64_t rows, bool failing) {
        DataSet src;
        src.addField("a3", FieldType::String);
        src.addField("id", FieldType::String, 12);
        src.addField("a5", FieldType::String, 6);
        src.addField("a18", FieldType::DateTime);
        src.addField("je", FieldType::Float);
        src.addField("sl", FieldType::Integer);
        src.addField("zt", FieldType::Boolean);
        const std::string name = TORVO_Encoder::AesEncrypt("阿莫西林胶囊");
        for (std::int64_t r = 0; r < rows; ++r)
            src.appendRow({r % 3 == 0 ? Cell{} : Cell{r % 2 ? name : TORVO_Encoder::AesEncrypt(std::to_string(r))},
                           Cell{failing && r == rows - 3 ? std::string("X") : std::to_string(r)},
                           Cell{std::string("plain") + std::to_string(r % 10)},
                           r % 4 == 0 ? Cell{} : Cell{std::string(r % 2 ? "2024-03-05 13:04:05" : "2024-03-05")},
                           Cell{r / 3.0}, Cell{r * 7}, Cell{r % 2 == 0}});
        return src;
    };
    struct Case {
        const char* label;
        DataSet src;
        std::vector<std::string> names;
        bool copies;
    };
    Case cases[] = {{"few", Source(), {"a3"}, true},
                    {"blocks", wide(2345, false), {"a3"}, true},
                    {"failing", wide(2345, true), {"a3"}, false},
                    {"nothing_decrypted", wide(50, false), {}, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        DataSet read;
        const bool readCopies = TORVO_Encoder::DecryptDataSet(c.src, c.names, read);
        EXPECT_EQ(readCopies, c.copies);
        DataSet taken;
        DataSet src = c.src;
        EXPECT_EQ(TORVO_Encoder::DecryptDataSet(std::move(src), c.names, taken), c.copies);
        sameCopy(read, taken);
        EXPECT_EQ(Names(src), Names(c.src));
        EXPECT_TRUE(src.isEmpty());
        // Where the set stands: the set becomes the same copy.
        DataSet inPlace = c.src;
        EXPECT_EQ(TORVO_Encoder::DecryptDataSetInPlace(inPlace, c.names), c.copies);
        sameCopy(read, inPlace);
    }
}

TEST_F(DecryptDataSetTest, NoSourceAnswersFalse) {
    DataSet dest;
    EXPECT_FALSE(TORVO_Encoder::DecryptDataSet(nullptr, {"a3"}, dest));
}

TEST_F(DecryptDataSetTest, BlankMasterKeyGivesEmptyTextsForListedColumns) {
    orvo::SetMasterKey("  ");
    const DataSet src = Source();
    DataSet dest;
    ASSERT_TRUE(TORVO_Encoder::DecryptDataSet(src, {"a3"}, dest));
    EXPECT_EQ(DataSet::textForm(dest.cell(1, 0), FieldType::String), "");
    EXPECT_EQ(dest.cell(1, 1), Cell{std::string("second")});
}

}  // namespace
