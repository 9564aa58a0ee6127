// The tolerant reader: accepted forms, rejected texts and robustness.

#include <gtest/gtest.h>

#include <random>
#include <ostream>
#include <string>

#include "common/json.h"

namespace orvo {
namespace {

TEST(Reader, StrictTextRoundTrips) {
    const std::string text =
        R"({"MSG":"\u4e2d\/x","ReturnCode":0,"Records":[{"b":[true,false,null,-2,1.5,{}],"a":"1"},[]]})";
    const auto v = Json::parse(text);
    ASSERT_TRUE(v);
    // An exact match works because the literal already has its members in the writer's order and
    // its escapes in the writer's form. Reordering names in it would break the test.
    EXPECT_EQ(v->dump(), text);
    EXPECT_EQ(v->S("MSG"), "\xE4\xB8\xAD/x");
    EXPECT_EQ(v->I("ReturnCode"), 0);
    ASSERT_EQ(v->find("Records")->size(), 2u);
    // The fraction makes 1.5 a Double, while -2 next to it stays an Integer.
    EXPECT_EQ(v->find("Records")->at(0).find("b")->at(4).type(), Json::Type::Double);
    EXPECT_EQ(v->find("Records")->at(0).find("b")->at(3).type(), Json::Type::Integer);
}

struct AcceptCase {
    const char* label;
    std::string text;
    std::string written;  // dump() of the parsed value
};

void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.label; }

class ReaderAccepts : public testing::TestWithParam<AcceptCase> {};

TEST_P(ReaderAccepts, Parses) {
    const auto v = Json::parse(GetParam().text);
    ASSERT_TRUE(v) << GetParam().text;
    EXPECT_EQ(v->dump(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReaderAccepts,
    testing::Values(
        AcceptCase{"single_quotes", R"({'a':'it"s'})", R"({"a":"it\"s"})"},
        AcceptCase{"escaped_single_quote", R"(['a\'b'])", R"(["a'b"])"},
        AcceptCase{"bare_names", "{djbh:'x', page : 2}", R"({"page":2,"djbh":"x"})"},
        AcceptCase{"bare_chinese_name", "{\xE5\x90\x8D:1}", R"({"\u540d":1})"},
        AcceptCase{"trailing_commas", "{\"a\":[1,2,],}", R"({"a":[1,2]})"},
        AcceptCase{"comments", "/* head */ {\"a\" // line\n:1 # hash\n}", R"({"a":1})"},
        AcceptCase{"blanks_everywhere", " \r\n\t[ 1 , 2 ]\n", "[1,2]"},
        AcceptCase{"byte_order_mark", "\xEF\xBB\xBF[1]", "[1]"},
        AcceptCase{"nul_padding", std::string("[1]\0\0", 5), "[1]"},
        AcceptCase{"literals_any_case", "[TRUE,False,NULL]", "[true,false,null]"},
        AcceptCase{"scalar_document", "\"x\"", "\"x\""},
        AcceptCase{"surrogate_pair", R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
        AcceptCase{"upper_hex_escape", R"(["\u4E2D"])", R"(["\u4e2d"])"},
        AcceptCase{"lone_high_surrogate", R"(["\ud83dx"])", R"(["\ufffdx"])"},
        AcceptCase{"lone_low_surrogate", R"(["\ude00"])", R"(["\ufffd"])"},
        AcceptCase{"high_then_non_low", R"(["\ud83d\u0041"])", R"(["\ufffdA"])"},
        AcceptCase{"escaped_nul", R"(["a\u0000b"])", R"(["a\u0000b"])"},
        AcceptCase{"unknown_escape_is_the_char", R"(["\q"])", R"(["q"])"},
        AcceptCase{"escaped_non_ascii_char", "[\"\\\xE4\xB8\xAD\"]", R"(["\u4e2d"])"},
        AcceptCase{"raw_control_in_string", "[\"a\tb\"]", R"(["a\tb"])"},
        AcceptCase{"repeated_name_last_wins", R"({"a":1,"b":2,"a":3})", R"({"b":2,"a":3})"},
        AcceptCase{"plus_sign", "[+5,+1.5]", "[5,1.5]"},
        AcceptCase{"exponent", "[1E3,2e-2,-0.5]", "[1000,0.02,-0.5]"},
        AcceptCase{"int64_limits", "[9223372036854775807,-9223372036854775808]",
                   "[9223372036854775807,-9223372036854775808]"},
        AcceptCase{"beyond_int64_is_double", "[9223372036854775808]", "[9.22337203685478e+18]"},
        AcceptCase{"empty_containers", "[{},[],\"\"]", R"([{},[],""])"}),
    [](const testing::TestParamInfo<AcceptCase>& i) { return std::string(i.param.label); });

// Malformed UTF-8 is read as U+FFFD, so names that differ only in such
// bytes are one name once read.
TEST(Reader, MalformedUtf8ReadsAsReplacementCharacter) {
    // Three members are written but two remain: a\xFF and a\xFE both read as a followed by U+FFFD,
    // so the later value 2 replaces 'x...'.
    const auto v = Json::parse("{\"a\xFF\":'x\xE4\xB8', b\xFE:1, \"a\xFE\":2}");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 2u);
    EXPECT_EQ(v->I("a\xEF\xBF\xBD"), 2);
    EXPECT_EQ(v->I("b\xEF\xBF\xBD"), 1);
    const auto s = Json::parse("['x\xE4\xB8']");
    ASSERT_TRUE(s);
    // A sequence cut short is one ill-formed subsequence: one replacement.
    EXPECT_EQ(s->at(0).asText(), "x\xEF\xBF\xBD");
}

TEST(Reader, ManyMembersWithRepeatsStayLinearAndCorrect) {
    std::string text = "{";
    // Each of the 5000 names occurs four times and the last value wins: k0 is last written at i =
    // 15000, k4999 at i = 19999. The comma left before the closing brace is one of the accepted
    // forms.
    for (int i = 0; i < 20000; ++i) text += "\"k" + std::to_string(i % 5000) + "\":" + std::to_string(i) + ",";
    text += "}";
    const auto v = Json::parse(text);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 5000u);
    EXPECT_EQ(v->I("k0"), 15000);
    EXPECT_EQ(v->I("k4999"), 19999);
}

class ReaderRejects : public testing::TestWithParam<std::string> {};

TEST_P(ReaderRejects, GivesNothing) { EXPECT_FALSE(Json::parse(GetParam())) << GetParam(); }

// One trailing comma is fine after an item, but "[,]" and "[1,,2]" lack an item before a comma. An
// unclosed comment spoils even a complete value. 1e999 overflows a double and is refused rather
// than read as infinity. NUL bytes may pad the end, but not with an x after them.
INSTANTIATE_TEST_SUITE_P(Table, ReaderRejects,
                         testing::Values("", "   ", "// only a comment", "{", "[1,2", "{\"a\"}", "{\"a\":}",
                                         "{\"a\" 1}", "[,]", "{,}", "[1,,2]", "\"abc", "'abc",
                                         R"("\u12G4")", R"("\u12")", "\"\\", "tru", "nul", "nan", "Infinity",
                                         "1 2", "{} x", "[1]]", "/* open", "[1 /* open", "-", "+", ".", "1e",
                                         "1e+", "--1", "1e999", "[1;2]", "{a b:1}", "{:1}", "undefined",
                                         std::string("[1]\0x", 5)));

TEST(Reader, NestingIsBoundedAt512) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(Json::parse(nested(512)));
    EXPECT_FALSE(Json::parse(nested(513)));
    // Never closed, so it cannot parse anyway; what matters is that the reader returns instead of
    // using up the call stack.
    EXPECT_FALSE(Json::parse(std::string(100000, '[')));
    std::string objects;
    // Objects count toward the same limit. This text is otherwise well formed, so its depth of 600
    // is the sole reason to refuse it.
    for (int i = 0; i < 600; ++i) objects += "{\"a\":";
    objects += "1" + std::string(600, '}');
    EXPECT_FALSE(Json::parse(objects));
}

// Whatever parses has a stable text form: writing it, reading that back and
// writing again gives the same text (both writers).
TEST(Reader, RandomTextsParseOrFailAndRoundTrip) {
    // Whole tokens parse far more often than random bytes would. Some join up: a backslash, u,
    // d83d, a backslash and ude00 form a full surrogate pair. The NUL needs the count constructor,
    // as a literal would give an empty string.
    static const std::string pieces[] = {"{", "}", "[", "]", ",", ":", "\"", "'", "\\", "u", "d83d", "ude00",
                                         "a", "1", "-", ".", "e", "9", "true", "null", " ", "/*", "*/", "//",
                                         "\n", "#", "\xE4\xB8\xAD", "\xFF", std::string(1, '\0'), "\x7f", "/"};
    // The fixed seed and plain % make the texts repeat on every platform; the standard
    // distributions may differ between libraries.
    std::mt19937 rng(20240305);
    int parsed = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const int len = static_cast<int>(rng() % 24);
        for (int k = 0; k < len; ++k) text += pieces[rng() % std::size(pieces)];
        const auto v = Json::parse(text);
        if (!v) continue;
        ++parsed;
        const std::string written = v->dump();
        // The written form may differ from the random input, but from here on it must no longer
        // change.
        const auto again = Json::parse(written);
        ASSERT_TRUE(again) << written;
        EXPECT_EQ(again->dump(), written) << text;
        // Scalars are left out because a string read as text loses its quotes: "1" would come back
        // as the number 1.
        if (v->isObject() || v->isArray()) {
            const auto fromReading = Json::parse(v->asText());
            ASSERT_TRUE(fromReading) << v->asText();
            EXPECT_EQ(fromReading->dump(), written) << text;
        }
    }
    // Guards against a reader that refuses nearly everything, which would pass the loop without
    // checking much.
    EXPECT_GT(parsed, 100);
}

}  // namespace
}  // namespace orvo
