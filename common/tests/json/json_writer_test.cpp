// The reply text form: escaping, member order and numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "common/json.h"

namespace orvo {
namespace {

// Pins down the exact text dump() writes: pure ASCII string escapes, member order by name hash,
// and numbers with at most 15 significant digits. Labelled tables feed parameterised tests, while
// larger values are compared with text put together separately, either from pieces whose form is
// known or by a plain writer that sorts each object afresh. nameHash and formatNumber15 are also
// checked directly. The locale test changes process-wide state, so it restores the locale before
// its assertions can end the test early.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

struct EscapeCase {
    const char* label;
    // Raw bytes, which need not be valid UTF-8. Rows with a NUL pass a length, and literals such
    // as "a\xFF" "b" are split because the hex escape would otherwise take in the b.
    std::string in;
    std::string written;  // the string literal as dump() writes it
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.label; }

class WriterEscaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(WriterEscaping, StringValueAndMemberName) {
    const auto& c = GetParam();
    EXPECT_EQ(Json(c.in).dump(), c.written);
    Json obj = Json::object();
    // Names go through the same escaping as values. operator[] takes the name whole, where set
    // would split it at a dot.
    obj[c.in] = 1;
    EXPECT_EQ(obj.dump(), "{" + c.written + ":1}");
}

// A sequence that starts well but is cut short becomes one U+FFFD, as with E4 B8. Where the second
// byte already cannot follow the first, each byte is replaced: C0 AF gives two, ED A0 80 three,
// and F4 90 80 80 four, because after F4 the second byte may not exceed 8F. Characters above
// U+FFFF become a pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D give d83d and
// lower ten bits 0x200 give de00.
INSTANTIATE_TEST_SUITE_P(
    Table, WriterEscaping,
    testing::Values(
        EscapeCase{"plain", "abc XYZ 09~", R"("abc XYZ 09~")"},
        EscapeCase{"quote", "a\"b", R"("a\"b")"},
        EscapeCase{"backslash", "a\\b", R"("a\\b")"},
        EscapeCase{"solidus", "1/2", R"("1\/2")"},
        EscapeCase{"named_controls", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
        EscapeCase{"other_controls", std::string("\x01\x1f\x0b", 3), R"("\u0001\u001f\u000b")"},
        EscapeCase{"nul", std::string("a\0b", 3), R"("a\u0000b")"},
        // U+007F is not above U+007F: written as is.
        EscapeCase{"del_kept", "a\x7f" "b", "\"a\x7f" "b\""},
        EscapeCase{"latin1", "\xC3\xA9", R"("\u00e9")"},
        EscapeCase{"first_above_del", "\xC2\x80", R"("\u0080")"},
        EscapeCase{"chinese_lower_hex", "\xE4\xB8\xAD", R"("\u4e2d")"},
        EscapeCase{"hex_letters_lower", "\xEF\xBF\xBF", R"("\uffff")"},
        EscapeCase{"astral_surrogates", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        EscapeCase{"invalid_byte", "a\xFF" "b", R"("a\ufffdb")"},
        EscapeCase{"truncated_sequence", "\xE4\xB8", R"("\ufffd")"},
        EscapeCase{"overlong_solidus", "\xC0\xAF", R"("\ufffd\ufffd")"},
        EscapeCase{"encoded_surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
        EscapeCase{"empty", "", R"("")"},
        EscapeCase{"stray_continuation", "a\x80\xBF" "b", R"("a\ufffd\ufffdb")"},
        EscapeCase{"overlong_three_byte", "\xE0\x80\x80", R"("\ufffd\ufffd\ufffd")"},
        EscapeCase{"truncated_before_ascii", "\xE4\xB8" "a", R"("\ufffda")"},
        EscapeCase{"truncated_four_byte_at_end", "a\xF0\x9F\x98", R"("a\ufffd")"},
        EscapeCase{"above_last_code_point", "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        EscapeCase{"last_code_point", "\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},
        EscapeCase{"long_plain_run", std::string(3000, 'x') + "/", "\"" + std::string(3000, 'x') + R"(\/")"},
        EscapeCase{"long_chinese_run", repeated("\xE4\xB8\xAD", 700), "\"" + repeated(R"(\u4e2d)", 700) + "\""}),
    [](const testing::TestParamInfo<EscapeCase>& i) { return std::string(i.param.label); });

// Texts of thousands of characters mixing every escape class, in an order
// that puts each form at every place of the writer's pieces; a text is the
// pieces' forms one after another.
TEST(WriterEscapingLongTexts, MixedClassesWrittenPieceByPiece) {
    struct Piece {
        std::string in, written;
    };
    // Joining the forms is correct only while no piece affects its neighbour. \xFF qualifies, as
    // no following byte can make it valid.
    const std::vector<Piece> pieces = {
        {"a", "a"},           {"plain run ", "plain run "}, {"\xE4\xB8\xAD", R"(\u4e2d)"},
        {"\"", R"(\")"},      {"\\", R"(\\)"},             {"/", R"(\/)"},
        {"\n", R"(\n)"},       {"\x1f", R"(\u001f)"},       {"\xC3\xA9", R"(\u00e9)"},
        {"\xF0\x9F\x98\x80", R"(\ud83d\ude00)"},           {"\xFF", R"(\ufffd)"},
        {"\x7f", "\x7f"}};
    for (const std::size_t length : {1u, 2u, 7u, 100u, 3000u}) {
        std::string in, written = "\"";
        // Starting from the length gives each text its own fixed sequence of pieces.
        std::size_t k = length;
        for (std::size_t i = 0; i < length; ++i) {
            // With 12 pieces and length 2, the first index is (2*7+0+3) % 12 = 5, the solidus, and
            // the next is (5*7+1+3) % 12 = 3, the quote.
            k = (k * 7 + i + 3) % pieces.size();
            in += pieces[k].in;
            written += pieces[k].written;
        }
        written += '"';
        EXPECT_EQ(Json(in).dump(), written) << length << " pieces";
        // The same text three times within one dump shows whether anything left over from one
        // string spills into the next.
        Json rows = Json::array();
        for (int r = 0; r < 3; ++r) {
            Json row = Json::object();
            row["n"] = in;
            rows.push_back(row);
        }
        EXPECT_EQ(rows.dump(), "[{\"n\":" + written + "},{\"n\":" + written + "},{\"n\":" + written + "}]");
    }
}

TEST(WriterText, IsCompactAndPureAscii) {
    Json reply = Json::object();
    reply["ReturnCode"] = 0;
    // Added after ReturnCode yet written before it, because the name hash decides the order.
    reply["MSG"] = "\xE6\xB2\xA1\xE6\x9C\x89\xE4\xBF\xA1\xE6\x81\xAF";  // 没有信息
    Json rows = Json::array();
    rows.push_back(Json::object());
    rows.push_back(Json::array());
    rows.push_back(Json());
    rows.push_back(true);
    rows.push_back(false);
    reply["Records"] = rows;
    const std::string text = reply.dump();
    EXPECT_EQ(text, R"({"MSG":"\u6ca1\u6709\u4fe1\u606f","ReturnCode":0,"Records":[{},[],null,true,false]})");
    // Without the cast, a byte of 0x80 or more would be negative where char is signed and would
    // pass the comparison.
    for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(WriterText, SingleChineseCharacterMessage) {
    Json reply = Json::object();
    reply["MSG"] = "\xE4\xB8\xAD";
    EXPECT_EQ(reply.dump(), R"({"MSG":"\u4e2d"})");
}

// ---- member order ----

TEST(NameHash, KnownValues) {
    // Member order follows from these values, so a change to the hash reorders the text of
    // existing objects. The hash runs over UTF-16 units, not UTF-8 bytes: both names of one unit
    // give 0x9E370001 plus that unit, 0x61 for "a" and 0x4E2D for the Chinese character.
    EXPECT_EQ(Json::nameHash(""), 0u);
    EXPECT_EQ(Json::nameHash("a"), 0x9E370062u);
    EXPECT_EQ(Json::nameHash("\xE4\xB8\xAD"), 0x9E374E2Eu);      // one UTF-16 unit
    EXPECT_EQ(Json::nameHash("\xF0\x9F\x98\x80"), 0x585BD53Fu);  // two UTF-16 units
    EXPECT_EQ(Json::nameHash("ReturnCode"), 0x87B9D305u);
}

struct OrderCase {
    const char* label;
    std::vector<std::string> inserted;
    std::string written;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.label; }

class MemberOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(MemberOrder, DoesNotDependOnInsertion) {
    // A copy, since the parameter is const and the loop rearranges the names.
    auto names = GetParam().inserted;
    // next_permutation stops once it wraps round to sorted order, so starting anywhere else would
    // skip some orders. The five-name row runs through 120 of them.
    std::sort(names.begin(), names.end());
    do {
        Json obj = Json::object();
        for (const auto& n : names) obj[n] = 1;
        EXPECT_EQ(obj.dump(), GetParam().written);
    } while (std::next_permutation(names.begin(), names.end()));
}

// Names are expected by descending hash. On equal hashes the first differing unit decides: "a" is
// below "b", so the name with U+00C2 comes first.
INSTANTIATE_TEST_SUITE_P(
    Table, MemberOrder,
    testing::Values(OrderCase{"reply", {"ReturnCode", "MSG", "Records"}, R"({"MSG":1,"ReturnCode":1,"Records":1})"},
                    OrderCase{"base_data_row",
                              {"dm", "newbh", "mc", "jp", "jc"},
                              R"({"newbh":1,"mc":1,"jp":1,"jc":1,"dm":1})"},
                    // "bA" and "a" U+00C2 share one hash: ascending code units.
                    OrderCase{"equal_hashes", {"bA", "a\xC3\x82"}, R"({"a\u00c2":1,"bA":1})"}),
    [](const testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.label); });

TEST(MemberOrder, NestedObjectsAreOrderedToo) {
    Json obj = Json::object();
    obj.set("x.ReturnCode", 1);
    obj.set("x.MSG", "m");
    EXPECT_EQ(obj.dump(), R"({"x":{"MSG":"m","ReturnCode":1}})");
}

// Objects of many different member sets, nested deeper than any set of
// remembered orders and repeated between the nested ones: every object is
// written in its own order, as a writer that sorts each object alone
// writes it (ASCII names, so code units compare as bytes).
std::string sortedEachTime(const Json& v) {
    // Scalars have no member order, so the writer under test can supply their text without
    // weakening the comparison.
    if (!v.isObject() && !v.isArray()) return v.dump();
    std::string out;
    if (v.isArray()) {
        // An empty out marks the first item. This holds because the text of an item is at least
        // two characters or one digit, never empty.
        for (const Json& item : v.items()) out += (out.empty() ? "" : ",") + sortedEachTime(item);
        return "[" + out + "]";
    }
    // Pointers let the members be sorted without copying whole subtrees or touching the const
    // value.
    std::vector<const Json::Member*> members;
    for (const auto& m : v.members()) members.push_back(&m);
    std::sort(members.begin(), members.end(), [](const Json::Member* a, const Json::Member* b) {
        // Higher hash first, then the smaller name: the same rule the tables above expect of
        // dump().
        const auto ha = Json::nameHash(a->first), hb = Json::nameHash(b->first);
        return ha != hb ? ha > hb : a->first < b->first;
    });
    // The name goes through dump() as a string, which adds its quotes and escapes.
    for (const auto* m : members) out += (out.empty() ? "" : ",") + Json(m->first).dump() + ":" + sortedEachTime(m->second);
    return "{" + out + "}";
}

TEST(MemberOrder, ManyMemberSetsNestedAndRepeated) {
    // A chain of 20 objects, each with its own names around the next one,
    // in a list whose items alternate between the chain and flat rows of
    // a few recurring name sets.
    Json chain;
    // The chain grows outward: each pass wraps the previous object, so level 0 ends up innermost
    // and level 19 is the root.
    for (int level = 0; level < 20; ++level) {
        Json outer = Json::object();
        outer["k" + std::to_string(level)] = level;
        outer["z" + std::to_string(level * 7)] = "v";
        if (level % 3 == 0) outer["common"] = "c";
        // Level 0 has nothing to wrap yet and gets no next member. Level 1 holds the first object
        // under next1, and the names repeat every four levels.
        if (!chain.isNull()) outer["next" + std::to_string(level % 4)] = chain;
        chain = outer;
    }
    Json list = Json::array();
    for (int i = 0; i < 30; ++i) {
        // Items 0, 5, 10 and so on up to 25 are the chain, six in all; the other 24 are flat rows.
        if (i % 5 == 0) {
            list.push_back(chain);
            continue;
        }
        Json row = Json::object();
        row["id"] = i;
        // Rows share three name sets, while the inner objects below use eleven, b0 to b10, so sets
        // return at different intervals.
        row["name" + std::to_string(i % 3)] = "n";
        row["sub"] = Json::object();
        row["sub"]["b" + std::to_string(i % 11)] = 1;
        row["sub"]["a"] = 2;
        list.push_back(row);
    }
    EXPECT_EQ(list.dump(), sortedEachTime(list));
    // Written again on its own after the list, so that the result cannot depend on which objects
    // were written before it.
    EXPECT_EQ(chain.dump(), sortedEachTime(chain));
}

// ---- numbers ----

struct NumberCase {
    const char* label;
    Json value;
    std::string written;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.label; }

class NumberForm : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberForm, Written) { EXPECT_EQ(GetParam().value.dump(), GetParam().written); }

// Rounding to 15 digits hides binary noise: 0.1 + 0.2 is stored as about 0.30000000000000004 and
// comes out as 0.3. A 15-digit integral double stays plain, while a 16-digit one is rounded and
// takes an exponent. Among small values, 0.0001 is still plain and 0.00001 becomes 1e-05. An
// unsigned value above the int64 maximum is written as a double and loses its last digits. JSON
// has no form for NaN or infinity, hence null.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberForm,
    testing::Values(NumberCase{"int_zero", Json(0), "0"}, NumberCase{"int_negative", Json(-42), "-42"},
                    NumberCase{"int64_min", Json(std::numeric_limits<long long>::min()), "-9223372036854775808"},
                    NumberCase{"size_t", Json(std::size_t{4000000000}), "4000000000"},
                    NumberCase{"uint64_above_int64", Json(18446744073709551615ull), "1.84467440737096e+19"},
                    NumberCase{"integral_double", Json(3.0), "3"},
                    NumberCase{"negative_zero", Json(-0.0), "0"},
                    NumberCase{"tenth", Json(0.1), "0.1"},
                    NumberCase{"binary_noise_hidden", Json(0.1 + 0.2), "0.3"},
                    NumberCase{"fifteen_digits", Json(1.0 / 3), "0.333333333333333"},
                    NumberCase{"amount", Json(-1234.5), "-1234.5"},
                    NumberCase{"largest_plain", Json(123456789012345.0), "123456789012345"},
                    NumberCase{"rounded_to_15", Json(1234567890123456.0), "1.23456789012346e+15"},
                    NumberCase{"big", Json(1e20), "1e+20"},
                    NumberCase{"small_plain", Json(0.0001), "0.0001"},
                    NumberCase{"small_exponent", Json(0.00001), "1e-05"},
                    NumberCase{"nan_is_null", Json(std::nan("")), "null"},
                    NumberCase{"infinity_is_null", Json(std::numeric_limits<double>::infinity()), "null"},
                    NumberCase{"minus_infinity_is_null", Json(-std::numeric_limits<double>::infinity()),
                               "null"}),
    [](const testing::TestParamInfo<NumberCase>& i) { return std::string(i.param.label); });

// formatNumber15 spells these values out, whereas dump() gives null for them, so its result cannot
// be put into JSON without checking for finite values first.
TEST(NumberForm, NonFiniteTextForms) {
    EXPECT_EQ(formatNumber15(std::nan("")), "NAN");
    EXPECT_EQ(formatNumber15(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(formatNumber15(-std::numeric_limits<double>::infinity()), "-INF");
}

// Switches the process to a locale whose decimal separator is a comma.
// When none is installed, one is compiled into a scratch folder (glibc
// reads LOCPATH on every setlocale call). Returns the name, or nullptr.
const char* useCommaLocale() {
    static const char* const kNames[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    for (const char* name : kNames) {
        // A failed setlocale leaves the current locale alone, so trying names is harmless. The
        // first success leaves the process switched, and the caller has to switch it back.
        if (std::setlocale(LC_ALL, name)) return name;
    }
    const std::string dir = testing::TempDir() + "orvo_locales";
    // The quotes keep a folder name with blanks in one piece, and the redirection silences
    // localedef.
    const std::string cmd = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                            "/de_DE.UTF-8' >/dev/null 2>&1";
    // If the folder or the locale cannot be made, or localedef is not installed, the caller gets
    // nullptr and skips its test.
    if (std::system(cmd.c_str()) != 0) return nullptr;
    // Set just for the one setlocale call and removed after it, so later lookups use the system's
    // locales again. The locale already loaded stays in effect.
    setenv("LOCPATH", dir.c_str(), 1);
    const char* chosen = std::setlocale(LC_ALL, "de_DE.UTF-8") ? "de_DE.UTF-8" : nullptr;
    unsetenv("LOCPATH");
    return chosen;
}

// A process locale with a decimal comma must change nothing.
TEST(NumberForm, IgnoresProcessLocale) {
    // Kept as a string because a later setlocale call may overwrite the text the returned pointer
    // refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* chosen = useCommaLocale();
    // No switch has succeeded at this point, so leaving here needs no restoring.
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma available";
    // Noted while the new locale is active; once it is restored, localeconv would report the old
    // separator.
    const bool comma = std::string(std::localeconv()->decimal_point) == ",";
    Json obj = Json::object();
    obj["n"] = 1234.5;
    const std::string written = obj.dump();
    const auto parsed = Json::parse(R"({"x":2.25,"s":"0.5"})");
    double fromText = 0;
    // Calls the text conversion directly while the comma is active. Taking "7.75" by the locale's
    // rules would stop at the dot and give 7.
    const bool read = parseDoubleText("7.75", fromText);
    // Restored before the first assertion, since a failing ASSERT returns at once and would leave
    // the comma locale in force for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
    // Confirms that the chosen locale really uses a comma; without that the checks below would
    // prove nothing.
    ASSERT_TRUE(comma) << chosen;
    EXPECT_EQ(written, R"({"n":1234.5})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->D("x"), 2.25);
    EXPECT_EQ(parsed->D("s"), 0.5);
    EXPECT_TRUE(read);
    EXPECT_EQ(fromText, 7.75);
}

}  // namespace
}  // namespace orvo
