// Reading and writing members: paths, missing members, conversions.

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <ostream>
#include <string>
#include <utility>

#include "common/json.h"

namespace orvo {
namespace {

// Exercises reading and writing Json members through dotted paths and direct indexing, along with
// the conversions behind the typed readers S, I, D and B. The early tests build or parse a value,
// change it with set, remove, push_back or operator[], and judge the outcome by dump(), size() or
// a typed read. Two tables then drive parameterised tests: an integer row is stored as member v
// and read with I, while a text row is spliced into an object as JSON text and read with S. The
// tests share no state, so a row can be changed alone.
TEST(PathAccess, MissingMembersReadAsEmptyOrZero) {
    const auto v = Json::parse(R"({"a":{"b":"x"},"s":"text"})");
    ASSERT_TRUE(v);
    // "a.b.c" and "s.x" step into a string, which has no members. "a." asks for a member with an
    // empty name inside a, and "" for one at the root, not for the root itself.
    for (const char* path : {"nope", "a.nope", "a.b.c", "s.x", "", "a."}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(v->has(path));
        EXPECT_EQ(v->S(path), "");
        EXPECT_EQ(v->I(path), 0);
        EXPECT_EQ(v->D(path), 0.0);
        EXPECT_FALSE(v->B(path));
    }
    // A null or scalar root has no members either, so path reads on it give the same defaults
    // instead of failing.
    EXPECT_EQ(Json().S("a"), "");
    EXPECT_EQ(Json(5).I("a"), 0);
}

TEST(PathAccess, DottedPathsReachNestedMembers) {
    Json obj = Json::object();
    // Neither a nor b exists yet; set creates the objects on the way down.
    obj.set("a.b.c", 7);
    EXPECT_EQ(obj.dump(), R"({"a":{"b":{"c":7}}})");
    EXPECT_EQ(obj.I("a.b.c"), 7);
    // A container read as text gives its compact JSON, not an empty string.
    EXPECT_EQ(obj.S("a.b"), R"({"c":7})");
    ASSERT_NE(obj.find("a.b"), nullptr);
    EXPECT_TRUE(obj.find("a.b")->isObject());
    // Direct access does not split names.
    obj["x.y"] = 1;
    // find splits the path and looks for y inside x, so the member stored under the whole name
    // "x.y" stays out of its reach. members() shows it, at the back because it was added last.
    EXPECT_EQ(obj.find("x.y"), nullptr);
    EXPECT_EQ(obj.members().back().first, "x.y");
}

TEST(PathAccess, SetReplacesInPlace) {
    Json obj = Json::object();
    obj.set("first", 1);
    obj.set("second", 2);
    obj.set("third", 3);
    // Replacing a value keeps the member's position, even when the type changes from integer to
    // string.
    obj.set("second", "two");
    ASSERT_EQ(obj.size(), 3u);
    EXPECT_EQ(obj.members()[1].first, "second");
    EXPECT_EQ(obj.S("second"), "two");
    obj["third"] = 33;
    EXPECT_EQ(obj.size(), 3u);
    EXPECT_EQ(obj.I("third"), 33);
}

TEST(PathAccess, SetThroughNonObjectReplacesIt) {
    Json obj = Json::object();
    obj.set("a", "text");
    // The string in a cannot hold b, so an object takes its place and "text" is lost. The scalar
    // root below is replaced the same way.
    obj.set("a.b", 1);
    EXPECT_EQ(obj.dump(), R"({"a":{"b":1}})");
    Json scalar(5);
    scalar.set("k", true);
    EXPECT_EQ(scalar.dump(), R"({"k":true})");
}

TEST(PathAccess, EmptyNamesAreMembersToo) {
    Json obj = Json::object();
    obj.set("", 1);
    // The path splits into "a" and "", so 2 lands in a nested object under an empty name, apart
    // from the root's own empty name.
    obj.set("a.", 2);
    EXPECT_EQ(obj.I(""), 1);
    EXPECT_EQ(obj.I("a."), 2);
    EXPECT_EQ(obj.find("a")->members().front().first, "");
}

TEST(PathAccess, Remove) {
    auto v = Json::parse(R"({"a":{"b":1,"c":2},"d":3})");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->remove("a.b"));
    EXPECT_FALSE(v->remove("a.b"));
    EXPECT_TRUE(v->remove("d"));
    // A missing parent gives false and is not created on the way: the dump below has no x.
    EXPECT_FALSE(v->remove("x.y"));
    EXPECT_EQ(v->dump(), R"({"a":{"c":2}})");
}

TEST(Containers, IndexAndPushBackConvertValues) {
    Json j;
    // Indexing turns a null value into an object, just as push_back below turns one into an array.
    j["a"] = 1;
    EXPECT_TRUE(j.isObject());
    Json arr;
    arr.push_back(1);
    arr.push_back("x");
    EXPECT_TRUE(arr.isArray());
    EXPECT_EQ(arr.size(), 2u);
    EXPECT_EQ(arr.at(1).asText(), "x");
    EXPECT_THROW(arr.at(2), std::out_of_range);
    // size() counts items or members, so a string gives 0 rather than its length.
    EXPECT_EQ(Json("s").size(), 0u);
}

TEST(Containers, CopiesAreIndependent) {
    const auto parsed = Json::parse(R"({"a":[1,{"x":"y"}],"b":{"c":"d"}})");
    ASSERT_TRUE(parsed);
    const Json original = *parsed;
    Json copy = original;
    copy.set("b.c", "changed");
    // These writes reach through references into nested containers, so a copy that shared its
    // inner storage would change the original too.
    copy["a"].at(1)["x"] = "z";
    copy["a"].push_back(3);
    EXPECT_EQ(original, *parsed);
    EXPECT_EQ(copy.S("b.c"), "changed");
    EXPECT_EQ(copy.find("a")->size(), 3u);
    Json assigned = Json(5);
    assigned = copy;
    EXPECT_EQ(assigned, copy);
    assigned = original;
    EXPECT_EQ(assigned, original);
}

// A value given one of its own items or members (copied or moved) becomes
// that item, whatever it held before.
TEST(Containers, ValueTakesOneOfItsOwnParts) {
    const auto parsed = Json::parse(R"({"a":{"b":[1,{"c":"d"}]},"e":2})");
    ASSERT_TRUE(parsed);
    // Copied out before any case runs, so the expected values do not depend on the value being
    // overwritten.
    const Json inner = *parsed->find("a.b");
    struct Case {
        const char* label;
        void (*assign)(Json&);
        Json expected;
    };
    const Case cases[] = {
        {"copy member", [](Json& j) { j = *j.find("a"); }, *parsed->find("a")},
        {"move member", [](Json& j) { j = std::move(*j.find("a")); }, *parsed->find("a")},
        {"copy item", [](Json& j) { j = j.find("a.b")->at(1); }, inner.at(1)},
        {"move item", [](Json& j) { j = std::move(j.find("a.b")->at(1)); }, inner.at(1)},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh copy, because the assignment destroys the tree that holds its
        // own source. The source must outlive the old content for this to work.
        Json j = *parsed;
        c.assign(j);
        EXPECT_EQ(j, c.expected) << c.label;
        EXPECT_EQ(j.dump(), c.expected.dump()) << c.label;
    }
}

struct IntCase {
    // Doubles as the generated test name, so it must be unique in its table and made of letters,
    // digits and underscores.
    const char* label;
    Json value;
    std::int64_t expected;
};

// GoogleTest finds this by argument type and prints the label instead of the raw bytes of the row.
void PrintTo(const IntCase& c, std::ostream* os) { *os << c.label; }

class ReadAsInteger : public testing::TestWithParam<IntCase> {};

TEST_P(ReadAsInteger, Converts) {
    Json obj = Json::object();
    obj["v"] = GetParam().value;
    EXPECT_EQ(obj.I("v"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadAsInteger,
    testing::Values(IntCase{"digits", Json("123"), 123}, IntCase{"negative", Json("-7"), -7},
                    IntCase{"plus", Json("+8"), 8}, IntCase{"blanks", Json(" 42 "), 42},
                    IntCase{"empty", Json(""), 0}, IntCase{"letters", Json("abc"), 0},
                    IntCase{"trailing_letters", Json("12abc"), 0}, IntCase{"fraction_text", Json("1.5"), 0},
                    IntCase{"double_sign", Json("+-3"), 0},
                    IntCase{"too_big_text", Json("99999999999999999999"), 0},
                    IntCase{"integer", Json(9), 9}, IntCase{"double_truncates", Json(-2.9), -2},
                    IntCase{"double_saturates", Json(1e30), std::numeric_limits<std::int64_t>::max()},
                    IntCase{"boolean", Json(true), 1}, IntCase{"null", Json(), 0},
                    IntCase{"object", Json::object(), 0}),
    [](const testing::TestParamInfo<IntCase>& i) { return std::string(i.param.label); });

struct TextCase {
    const char* label;
    std::string json;  // the value, as JSON text
    std::string text;  // what reading it as text gives
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class ReadAsText : public testing::TestWithParam<TextCase> {};

TEST_P(ReadAsText, Converts) {
    // The row is pasted in unquoted, so a string row has to bring its own JSON quotes.
    const auto v = Json::parse("{\"v\":" + GetParam().json + "}");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->S("v"), GetParam().text);
}

// Numbers are written anew from the parsed value, so 2.50 becomes 2.5. Inside containers the line
// feed and the non-ASCII characters stay raw, unlike in dump(), while members still follow the
// hash order.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadAsText,
    testing::Values(
        TextCase{"string_unchanged", R"("a\/b\"\u4e2d")", "a/b\"\xE4\xB8\xAD"},
        TextCase{"integer", "-12", "-12"}, TextCase{"double", "2.50", "2.5"},
        TextCase{"true", "true", "true"}, TextCase{"null", "null", ""},
        // Containers: compact JSON, only " / \ and U+0000 escaped.
        TextCase{"object_minimal_escaping", R"({"k":"\u4e2d\/\"\\\n\u0000\u00e9"})",
                 std::string("{\"k\":\"\xE4\xB8\xAD\\/\\\"\\\\\n\\u0000\xC3\xA9\"}")},
        TextCase{"object_hash_order", R"({"ReturnCode":0,"MSG":"m"})", R"({"MSG":"m","ReturnCode":0})"},
        TextCase{"array", R"([1, "x", null, {}])", R"([1,"x",null,{}])"}),
    [](const testing::TestParamInfo<TextCase>& i) { return std::string(i.param.label); });

TEST(ScalarReads, DoublesAndBooleans) {
    const auto v = Json::parse(R"({"d":"2.5","e":"1e3","bad":"1,5","n":3,
        "t":"True","f":"false","z":"0","y":"yes","one":1,"zero":0.0})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->D("d"), 2.5);
    EXPECT_EQ(v->D("e"), 1000.0);
    // "1,5" is refused as a whole; it does not read as 1.
    EXPECT_EQ(v->D("bad"), 0.0);
    EXPECT_EQ(v->D("n"), 3.0);
    EXPECT_TRUE(v->B("t"));
    EXPECT_FALSE(v->B("f"));
    EXPECT_FALSE(v->B("z"));
    EXPECT_TRUE(v->B("y"));
    EXPECT_TRUE(v->B("one"));
    EXPECT_FALSE(v->B("zero"));
}

// Numbers compare by value across types, so 2.0 equals 2, but the text "1" does not equal the
// number 1, nor null an empty object.
TEST(Equality, DeepAndOrderFree) {
    const auto a = Json::parse(R"({"a":[1,{"x":"y"}],"b":2.0})");
    const auto b = Json::parse(R"({"b":2,"a":[1,{"x":"y"}]})");
    const auto c = Json::parse(R"({"b":2,"a":[1,{"x":"z"}]})");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(*a, *b);
    EXPECT_FALSE(*a == *c);
    EXPECT_FALSE(Json("1") == Json(1));
    EXPECT_FALSE(Json() == Json::object());
}

}  // namespace
}  // namespace orvo
