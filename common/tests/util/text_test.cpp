// Code counter, pinyin initials, letter case, text helpers and capital-numeral
// amounts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "common/util.h"

namespace orvo {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(StrIncTest, CountsUpWithCarry) {
    const TextCase cases[] = {
        {"", "1"},          {"0", "1"},       {"9", "10"},        {"19", "20"},   {"001", "002"},
        {"009", "010"},     {"0999", "1000"}, {"999", "1000"},    {"A9", "10"},   {"A0", "A1"},
        {"AB", "A1"},       {"X99", "100"},   {"2024-009", "2024-010"},
        // A trailing Chinese character is replaced whole, not byte by byte.
        {"单号", "单1"},    {"号9", "10"},
    };
    for (const auto& c : cases) EXPECT_EQ(StrInc(c.input), c.expected) << "input: " << c.input;
}

TEST(GetJPTest, InitialsOfLevelOneCharacters) {
    const TextCase cases[] = {
        {"阿莫西林", "AMXL"},
        {"ab1阿林", "ab1AL"},
        {"阿a林1", "AaL1"},
        {"Ab-1 ", "Ab-1 "},
        {"", ""},
        // first and last characters of neighbouring letter ranges
        {"啊澳芭怖擦", "AABBC"},
        {"哦欧沤啪", "NOOP"},
        {"唾挖孕匝座", "TWYZZ"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetJP(c.input), c.expected) << "input: " << c.input;
}

// Characters outside the table add nothing and leave the initials of their
// neighbours intact, whatever their GB18030 length.
TEST(GetJPTest, OtherCharactersAddNothingAndGarbleNothing) {
    const TextCase cases[] = {
        {"阿亍林", "AL"},        // GB2312 level two (D8A1)
        {"亍", ""},
        {"阿，林", "AL"},        // full-width comma, a GB2312 symbol
        {"阿€林", "AL"},         // symbol zone A2
        {"阿丂林", "AL"},        // GBK with lead byte below A1 (8140)
        {"阿們林", "AL"},        // GBK traditional character (8283)
        {"阿瞼林", "AL"},        // GBK with trail byte below A1 (B280)
        {"阿㐀林", "AL"},        // four-byte GB18030 (8139EE39)
        {"阿😀林", "AL"},        // four-byte GB18030 outside the BMP
        {"a㐀b😀c", "abc"},
        {std::string("\xff\xfe阿") + "\xe9" + "林", "AL"},  // malformed UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(GetJP(c.input), c.expected) << "input: " << c.input;
}

TEST(AsciiCaseTest, OnlyAsciiLettersChangeCase) {
    struct Case {
        std::string text, lower, upper;
    };
    const Case cases[] = {
        {"Plug_KHXX.so", "plug_khxx.so", "PLUG_KHXX.SO"},
        {"aZ@[`{09", "az@[`{09", "AZ@[`{09"},  // the neighbours of the letter ranges stay
        {"Éé阿Ab", "Éé阿ab", "Éé阿AB"},          // UTF-8 bytes stay, whatever the locale
        {std::string("\xC9\xE9x", 3), std::string("\xC9\xE9x", 3), std::string("\xC9\xE9X", 3)},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LowerAscii(c.text), c.lower) << c.text;
        EXPECT_EQ(UpperAscii(c.text), c.upper) << c.text;
    }
}

TEST(AsciiCaseTest, SameTextFoldsAsciiLettersOnly) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"Plug_KHXX.so", "plug_khxx.SO", true},
        {"Plug_Khxx.so", "Plug_Khxx.so ", false},
        {"É", "é", false},  // only ASCII letters fold
        {"@", "`", false},  // one apart from 'A' and 'a' in the table, no letters
        {"[", "{", false},
        {"", "", true},
        {"a", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameText(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST(StrInArrayTest, FoldsAsciiCaseOnly) {
    const std::vector<std::string> names{"mc", "Name", "ÄB", "名称"};
    struct Case {
        std::string text;
        bool expected;
    };
    const Case cases[] = {
        {"MC", true}, {"mc", true}, {"NAME", true}, {"名称", true},
        {"äb", false},  // non-ASCII letters are not folded
        {"ÄB", true},  {"m", false}, {"mcx", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(StrInArray(c.text, names), c.expected) << "text: " << c.text;
    EXPECT_FALSE(StrInArray("mc", {}));
    EXPECT_TRUE(StrInArray("", {""}));
}

TEST(StrReplaceTest, ReplacesEveryOccurrence) {
    struct Case {
        std::string text, oldText, newText;
        bool caseSensitive;
        std::string expected;
    };
    const Case cases[] = {
        {"{AB}-{CD}", "{", "", false, "AB}-CD}"},
        {"{AB}-{CD}", "}", "", false, "{AB-{CD"},
        {"aXbxc", "x", "-", false, "a-b-c"},
        {"aXbxc", "x", "-", true, "aXb-c"},
        {"aaa", "a", "aa", false, "aaaaaa"},  // inserted text is not searched again
        {"aaaa", "aa", "b", false, "bb"},
        {"abc", "", "x", false, "abc"},
        {"", "a", "b", false, ""},
        {"名称NAME名称", "名称", "N", false, "NNAMEN"},
        {"ÄäÄ", "ä", "a", false, "ÄaÄ"},  // only ASCII letters fold
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrReplace(c.text, c.oldText, c.newText, c.caseSensitive), c.expected)
            << c.text << " / " << c.oldText << " / " << c.caseSensitive;
    }
}

TEST(SubStrTest, CountsCodePointsFromOne) {
    struct Case {
        std::string text;
        int index, count;
        std::string expected;
    };
    const Case cases[] = {
        {"ABCDEFGH", 1, 8, "ABCDEFGH"}, {"ABCDEFGH", 3, 2, "CD"},   {"ABCDEFGH", 7, 5, "GH"},
        {"ABCDEFGH", 9, 1, ""},         {"ABCDEFGH", 0, 2, "AB"},   {"ABCDEFGH", -3, 2, "AB"},
        {"ABCDEFGH", 2, 0, ""},         {"ABCDEFGH", 2, -1, ""},    {"", 1, 3, ""},
        {"阿莫西林", 2, 2, "莫西"},      {"a阿😀b", 2, 2, "阿😀"},    {"a😀b", 3, 1, "b"},
        {"a\xff" "b", 2, 1, "\xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubStr(c.text, c.index, c.count), c.expected) << c.text << " " << c.index << " " << c.count;
    }
}

TEST(ToBigRMBTest, WritesCapitalNumerals) {
    struct Case {
        double amount;
        std::string expected;
    };
    const Case cases[] = {
        {1005.30, "壹仟零伍元叁角整"},
        {0.05, "伍分"},
        {0.5, "伍角整"},
        {100.00, "壹佰元整"},
        {10.01, "壹拾元零壹分"},
        {10000, "壹万元整"},
        {100000, "壹拾万元整"},
        {1000000, "壹佰万元整"},
        {100000000, "壹亿元整"},
        {100000001, "壹亿零壹元整"},
        {100010000, "壹亿零壹万元整"},
        {1000100, "壹佰万零壹佰元整"},
        {1000000000000, "壹万亿元整"},
        {101000, "壹拾万零壹仟元整"},
        {1010101010, "壹拾亿零壹仟零壹拾万零壹仟零壹拾元整"},
        {20000000.2, "贰仟万元贰角整"},
        {123.45, "壹佰贰拾叁元肆角伍分"},
        {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {2.675, "贰元陆角捌分"},  // rounds half away from zero as typed
        {0.004, "零元整"},
        {0, "零元整"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToBigRMB(c.amount), c.expected) << std::fixed << c.amount;
}

TEST(ToBigRMBTest, RefusesAmountsItCannotWrite) {
    const double cases[] = {-0.01, -100, 1e13, 9999999999999.996, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    for (const double amount : cases) EXPECT_THROW(ToBigRMB(amount), std::invalid_argument) << amount;
}

}  // namespace
}  // namespace orvo
