// JSON value model shared by every request and reply of the system.
//
// Values are plain C++ values (copying a Json copies the tree). Texts are
// UTF-8 in memory. The writer produces the one text form every reply uses:
// compact, pure ASCII ("\"", "\\", "\/", \b \t \n \f \r, and \uXXXX in
// lower-case hex for each UTF-16 unit of every other character below U+0020
// or above U+007F; U+007F itself is written as is; malformed UTF-8 as
// \ufffd), object members ordered by the descending 32-bit name hash,
// numbers locale-independent with up to 15 significant digits, NaN and
// infinities as null.
//
// Reading follows the tolerant conventions callers rely on: a missing member
// reads as "" or 0, member names are dotted paths ("a.b" is member b of
// member a), and a non-text member read as text gives its JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvo {

class Json {
public:
    enum class Type { Null, Boolean, Integer, Double, String, Array, Object };
    using Member = std::pair<std::string, Json>;

    Json() = default;  // null
    Json(std::nullptr_t) {}
    Json(bool v) : type_(Type::Boolean), int_(v ? 1 : 0) {}
    Json(int v) : type_(Type::Integer), int_(v) {}
    Json(unsigned v) : type_(Type::Integer), int_(v) {}
    Json(long v) : type_(Type::Integer), int_(v) {}
    Json(long long v) : type_(Type::Integer), int_(v) {}
    // Unsigned 64-bit values (std::size_t among them); above INT64_MAX they
    // are kept as a double.
    Json(unsigned long v);
    Json(unsigned long long v);
    Json(double v) : type_(Type::Double), double_(v) {}
    Json(const char* v) : type_(Type::String), text_(v ? v : "") {}
    Json(std::string v) : type_(Type::String), text_(std::move(v)) {}
    Json(std::string_view v) : type_(Type::String), text_(v) {}

    static Json object();
    static Json array();
    // Non-strict parse (single quotes, unquoted names, trailing commas,
    // comments //, /* */ and #, literals in any case tolerated). Returns
    // nothing when the text does not parse, when anything but blanks,
    // comments or NUL padding follows the value, or when arrays and objects
    // nest deeper than 512 levels. Never throws. A repeated member name keeps
    // the last value. Malformed UTF-8 in strings and names reads as U+FFFD,
    // so parsed texts are always valid UTF-8. Numbers without fraction or
    // exponent that fit 64 bits are integers, other numbers doubles.
    static std::optional<Json> parse(std::string_view text);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isObject() const { return type_ == Type::Object; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Double; }

    // ---- dotted-path access (objects) ----
    // The value at the path, or nullptr when any step is missing.
    const Json* find(std::string_view path) const;
    Json* find(std::string_view path);
    bool has(std::string_view path) const { return find(path) != nullptr; }
    // Read conventions: missing -> "" / 0 / 0.0 / false.
    std::string S(std::string_view path) const;
    std::int64_t I(std::string_view path) const;
    double D(std::string_view path) const;
    bool B(std::string_view path) const;
    // Sets (creating intermediate objects) or replaces in place. A step of
    // the path that holds something other than an object is replaced by an
    // object. The path "" names the member "".
    Json& set(std::string_view path, Json value);
    bool remove(std::string_view path);

    // ---- direct member access (no path splitting) ----
    // Creates the member (null) when missing; turns a null (or any other
    // non-object) into an object.
    Json& operator[](std::string_view name);
    const std::vector<Member>& members() const { return members_; }
    // Appends a member without looking for one of the same name (an object
    // keeps only the first of two equal names for reading): for a writer
    // that knows its names are distinct, such as a row of a dataset. Turns
    // a null (or any other non-object) into an object.
    Json& appendMember(std::string name, Json value);
    // Room for that many array items or object members.
    void reserve(std::size_t n);

    // ---- arrays ----
    std::size_t size() const;  // array items, object members, else 0
    const Json& at(std::size_t i) const { return items_.at(i); }
    Json& at(std::size_t i) { return items_.at(i); }
    Json& push_back(Json value);  // turns a null (or other non-array) into an array
    const std::vector<Json>& items() const { return items_; }

    // ---- scalar reads of this value ----
    // Text of this value: a string as is, numbers in their written form,
    // true/false, null as "", arrays and objects as JSON text written with
    // only '"', '/', '\\' and U+0000 escaped.
    std::string asText() const;
    std::int64_t asInt() const;  // strings: their decimal digits, else 0; doubles truncated
    double asDouble() const;     // strings: their decimal number, else 0
    // Strings: false when empty, "0", "false", "no", "f" or "n" (any case),
    // else true; containers: true when not empty.
    bool asBool() const;

    // The reply text form (compact, ASCII-only, hash-ordered members).
    std::string dump() const;

    // The 32-bit name hash that orders members in written text.
    static std::uint32_t nameHash(std::string_view utf8Name);

    // Deep equality; object members compare regardless of order, integers
    // and doubles by value.
    friend bool operator==(const Json& a, const Json& b);

private:
    Type type_ = Type::Null;
    std::int64_t int_ = 0;
    double double_ = 0.0;
    std::string text_;
    std::vector<Json> items_;
    std::vector<Member> members_;

    const Json* member(std::string_view name) const;
    Json* member(std::string_view name);
    friend class JsonWriter;
    friend class JsonReader;
};

// Writes a number the way replies carry it: the general form with up to 15
// significant digits ("%.15g"), so integral values below 10^15 come out in
// plain decimal without a decimal point (3.0 -> "3"), larger or tiny ones
// with an exponent ("1e+20", "1e-05"); '.' as decimal separator whatever the
// locale; -0 as "0". NaN and infinities give "NAN", "INF" and "-INF" (the
// JSON writer puts null instead, so replies stay valid JSON).
std::string formatNumber15(double value);

// Appends a text in the reply form, quoted, as dump() writes a string value.
void AppendReplyString(std::string& out, std::string_view text);

// The order dump() writes an object's members in: the indexes into `names`
// (distinct member names) in written order.
std::vector<std::size_t> ReplyMemberOrder(const std::vector<std::string>& names);

// Locale-independent readers of a decimal text (surrounding blanks and a
// leading '+' allowed). False, leaving out untouched, when the text is not
// entirely such a number or does not fit.
bool parseInt64Text(std::string_view text, std::int64_t& out);
bool parseDoubleText(std::string_view text, double& out);

}  // namespace orvo
