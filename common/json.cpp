// JSON value model: tolerant reader, reply writer and path access.

#include "common/json.h"
#include "common/reply_string.h"

#include "common/ascii_case.h"
#include "common/unicode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace orvo {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes \uXXXX for one UTF-16 unit at p; returns the place after it.
char* putUnitEscape(char* p, unsigned unit) {
    p[0] = '\\';
    p[1] = 'u';
    p[2] = kHex[(unit >> 12) & 0xF];
    p[3] = kHex[(unit >> 8) & 0xF];
    p[4] = kHex[(unit >> 4) & 0xF];
    p[5] = kHex[unit & 0xF];
    return p + 6;
}

// The two written forms: the reply form (pure ASCII) and the reading form
// used when a non-text member is read as text.
enum class Form { Reply, Reading };

// What the reply form does with each byte: a byte below 0x80 is written as
// is, as a backslash and a letter, or as \u00XX; a byte above 0x7F starts a
// UTF-8 sequence written as one or two \uXXXX.
enum class ReplyByte : unsigned char { Plain, Short, Control, Sequence };

struct ByteForms {
    ReplyByte reply[256] = {};
    char shortForm[256] = {};            // the letter after the backslash (Short)
    unsigned char replyRoom[256] = {};   // see replyStringRoom
    bool reading[256] = {};              // written as is in the reading form
    constexpr ByteForms() {
        for (int c = 0; c < 256; ++c) {
            const bool special = c == '"' || c == '\\' || c == '/';
            reading[c] = c != 0 && !special;
            if (c >= 0x80) {
                reply[c] = ReplyByte::Sequence;
                replyRoom[c] = c <= 0xBF ? 0 : c >= 0xF0 && c <= 0xF4 ? 12 : 6;
                continue;
            }
            // U+007F is neither below U+0020 nor above U+007F: it stays as
            // is (still ASCII, and valid inside a JSON string).
            reply[c] = c >= 0x20 && !special ? ReplyByte::Plain : ReplyByte::Control;
            replyRoom[c] = reply[c] == ReplyByte::Plain ? 1 : 6;
        }
        const char named[][2] = {{'"', '"'}, {'\\', '\\'}, {'/', '/'}, {'\b', 'b'},
                                 {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'}, {'\r', 'r'}};
        for (const auto& [byte, letter] : named) {
            const auto c = static_cast<unsigned char>(byte);
            reply[c] = ReplyByte::Short;
            shortForm[c] = letter;
            replyRoom[c] = 2;
        }
    }
};
constexpr ByteForms kBytes;

// The code point of the UTF-8 sequence at s[i] (a byte above 0x7F), moving
// i past it, as DecodeUtf8 does. A three-byte character whose lead byte
// allows every continuation byte (all of Chinese) is decoded here; anything
// else goes to DecodeUtf8.
inline char32_t decodeSequence(std::string_view s, std::size_t& i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    if (s.size() - i >= 3 && p[0] >= 0xE1 && p[0] <= 0xEF && p[0] != 0xED && (p[1] & 0xC0) == 0x80 &&
        (p[2] & 0xC0) == 0x80) {
        i += 3;
        return (char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | char32_t{p[2] & 0x3Fu};
    }
    return DecodeUtf8(s, i);
}

// The length of the run of bytes from `from` written as they are.
std::size_t plainRun(std::string_view s, std::size_t from, Form form) {
    std::size_t i = from;
    if (form == Form::Reply) {
        while (i < s.size() && kBytes.reply[static_cast<unsigned char>(s[i])] == ReplyByte::Plain) ++i;
    } else {
        while (i < s.size() && kBytes.reading[static_cast<unsigned char>(s[i])]) ++i;
    }
    return i - from;
}

// The reply form of a string. What is written gathers in a small buffer
// appended a piece at a time (an append per escaped character was most of
// the time of a list of Chinese names); long plain runs go out directly.
void writeReplyString(std::string& out, std::string_view s) {
    char buf[512];
    constexpr std::size_t kRoom = sizeof buf;
    constexpr std::size_t kLongestEscape = 12;  // two \uXXXX
    std::size_t n = 0;
    buf[n++] = '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const ReplyByte kind = kBytes.reply[b];
        if (kind == ReplyByte::Plain) {
            const std::size_t run = plainRun(s, i, Form::Reply);
            if (run > kRoom - n) {
                out.append(buf, n);
                n = 0;
                if (run > kRoom / 2) {
                    out.append(s.data() + i, run);
                    i += run;
                    continue;
                }
            }
            std::memcpy(buf + n, s.data() + i, run);
            n += run;
            i += run;
            continue;
        }
        if (kRoom - n < kLongestEscape) {
            out.append(buf, n);
            n = 0;
        }
        if (kind == ReplyByte::Short) {
            buf[n++] = '\\';
            buf[n++] = kBytes.shortForm[b];
            ++i;
        } else if (kind == ReplyByte::Control) {
            n = static_cast<std::size_t>(putUnitEscape(buf + n, b) - buf);
            ++i;
        } else if (const char32_t cp = decodeSequence(s, i); cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            n = static_cast<std::size_t>(putUnitEscape(putUnitEscape(buf + n, 0xD800 + (v >> 10)), 0xDC00 + (v & 0x3FF)) -
                                         buf);
        } else {
            n = static_cast<std::size_t>(putUnitEscape(buf + n, cp) - buf);
        }
    }
    if (n == kRoom) {
        out.append(buf, n);
        n = 0;
    }
    buf[n++] = '"';
    out.append(buf, n);
}

void writeString(std::string& out, std::string_view s, Form form) {
    if (form == Form::Reply) {
        writeReplyString(out, s);
        return;
    }
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t run = plainRun(s, i, Form::Reading);
        out.append(s.data() + i, run);
        i += run;
        if (i == s.size()) break;
        switch (s[i++]) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            default: out += "\\u0000"; break;  // NUL
        }
    }
    out += '"';
}

// The length of the reply form of s, summed byte by byte: exact for valid
// UTF-8 (a lead byte counts its whole \uXXXX form, a continuation byte
// nothing), short by a few bytes for malformed sequences, whose bytes each
// become \ufffd. Decoding each character to count it took longer than
// writing it.
std::size_t replyStringRoom(std::string_view s) {
    std::size_t n = 2;  // the quotes
    for (const char c : s) n += kBytes.replyRoom[static_cast<unsigned char>(c)];
    return n;
}

void appendInteger(std::string& out, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// formatNumber15 of a finite value, appended.
void appendNumber15(std::string& out, double value) {
    if (value == 0) {  // also turns -0 into 0
        out += '0';
        return;
    }
    char buf[64];
    // std::to_chars never looks at the process locale: '.' always.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    out.append(buf, r.ptr);
}

void writeDouble(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no form for NaN or infinities
        return;
    }
    appendNumber15(out, v);
}

}  // namespace

// ---------------------------------------------------------------- writer ----

namespace {

// Members by descending name hash; equal hashes by ascending UTF-16 code
// units of the names. `nameAt(i)` gives the i-th of n names.
template <typename NameAt>
std::vector<std::uint32_t> writtenOrder(std::size_t n, NameAt nameAt) {
    struct Key {
        std::uint32_t hash;
        std::u16string units;
        std::uint32_t index;
    };
    std::vector<Key> keys;
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        keys.push_back({Json::nameHash(nameAt(i)), Utf8ToUtf16(nameAt(i)), static_cast<std::uint32_t>(i)});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.hash != b.hash) return a.hash > b.hash;
        return a.units < b.units;
    });
    std::vector<std::uint32_t> out;
    out.reserve(keys.size());
    for (const auto& k : keys) out.push_back(k.index);
    return out;
}

}  // namespace

class JsonWriter {
public:
    explicit JsonWriter(Form form) : form_(form) {}

    // The length of the reply form of v (exact for valid UTF-8, see
    // replyStringRoom). A long reply is written into room of this size taken
    // at once: grown step by step, each step copies what was written into
    // fresh memory, which took most of a long list's time.
    static std::size_t replyRoom(const Json& v) {
        switch (v.type_) {
            case Json::Type::Null: return 4;
            case Json::Type::Boolean: return v.int_ ? 4 : 5;
            case Json::Type::Integer: {
                char buf[24];
                return static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v.int_).ptr - buf);
            }
            case Json::Type::Double: {
                std::string number;
                writeDouble(number, v.double_);
                return number.size();
            }
            case Json::Type::String: return replyStringRoom(v.text_);
            case Json::Type::Array: {
                std::size_t n = 2 + (v.items_.empty() ? 0 : v.items_.size() - 1);
                for (const Json& item : v.items_) n += replyRoom(item);
                return n;
            }
            case Json::Type::Object: {
                std::size_t n = 2 + (v.members_.empty() ? 0 : v.members_.size() - 1);
                for (const auto& [name, value] : v.members_) n += replyStringRoom(name) + 1 + replyRoom(value);
                return n;
            }
        }
        return 0;
    }

    void write(std::string& out, const Json& v) {
        switch (v.type_) {
            case Json::Type::Null: out += "null"; break;
            case Json::Type::Boolean: out += v.int_ ? "true" : "false"; break;
            case Json::Type::Integer: appendInteger(out, v.int_); break;
            case Json::Type::Double: writeDouble(out, v.double_); break;
            case Json::Type::String: writeString(out, v.text_, form_); break;
            case Json::Type::Array: {
                out += '[';
                bool firstItem = true;
                for (const Json& item : v.items()) {
                    if (!firstItem) out += ',';
                    firstItem = false;
                    write(out, item);
                }
                out += ']';
                break;
            }
            case Json::Type::Object: writeObject(out, v.members()); break;
        }
    }

private:
    // The written order of one set of member names and the names as written
    // (with their colon), kept for the objects of the same names that
    // follow: the rows of a list share their names, so the names are hashed,
    // sorted and escaped once per list, not once per row.
    struct Shape {
        std::vector<std::string> names;  // in the members' order
        std::vector<std::uint32_t> order;
        std::vector<std::string> written;  // "name": at each written place
        int users = 0;  // objects being written with it: an entry in use is not replaced
    };
    static constexpr std::size_t kShapes = 8;

    Form form_;
    // Room for kShapes made with the first object, so that the entries
    // never move while objects are written with them.
    std::vector<Shape> shapes_;
    std::size_t nextShape_ = 0;  // the entry replaced next once all are used
    std::size_t lastHit_ = 0;    // the entry that matched last: tried first

    void writeObject(std::string& out, const std::vector<Json::Member>& members) {
        out += '{';
        if (members.size() == 1) {
            writeString(out, members[0].first, form_);
            out += ':';
            write(out, members[0].second);
        } else if (members.size() > 1) {
            std::optional<Shape> own;  // when every entry is in use by the objects around
            Shape& shape = shapeOf(members, own);
            ++shape.users;
            for (std::size_t k = 0; k < shape.order.size(); ++k) {
                if (k > 0) out += ',';
                out += shape.written[k];
                write(out, members[shape.order[k]].second);
            }
            --shape.users;
        }
        out += '}';
    }

    static bool sameNames(const Shape& shape, const std::vector<Json::Member>& members) {
        if (shape.names.size() != members.size()) return false;
        for (std::size_t i = 0; i < members.size(); ++i)
            if (shape.names[i] != members[i].first) return false;
        return true;
    }

    Shape& shapeOf(const std::vector<Json::Member>& members, std::optional<Shape>& own) {
        if (lastHit_ < shapes_.size() && sameNames(shapes_[lastHit_], members)) return shapes_[lastHit_];
        for (std::size_t k = 0; k < shapes_.size(); ++k) {
            if (sameNames(shapes_[k], members)) {
                lastHit_ = k;
                return shapes_[k];
            }
        }
        // A new shape takes a free entry, else the next one not in use by an
        // enclosing object; with none, it serves this object only.
        Shape* slot = nullptr;
        if (shapes_.size() < kShapes) {
            if (shapes_.empty()) shapes_.reserve(kShapes);
            lastHit_ = shapes_.size();
            slot = &shapes_.emplace_back();
        } else {
            for (std::size_t tries = 0; tries < kShapes && !slot; ++tries) {
                const std::size_t k = nextShape_;
                nextShape_ = (nextShape_ + 1) % kShapes;
                if (shapes_[k].users == 0) {
                    slot = &shapes_[k];
                    lastHit_ = k;
                }
            }
        }
        if (!slot) slot = &own.emplace();
        fill(*slot, members);
        return *slot;
    }

    void fill(Shape& shape, const std::vector<Json::Member>& members) const {
        shape.names.clear();
        shape.names.reserve(members.size());
        for (const auto& m : members) shape.names.push_back(m.first);
        shape.order = ordered(members);
        shape.written.clear();
        shape.written.reserve(members.size());
        for (const std::uint32_t k : shape.order) {
            std::string name;
            writeString(name, members[k].first, form_);
            name += ':';
            shape.written.push_back(std::move(name));
        }
    }

    static std::vector<std::uint32_t> ordered(const std::vector<Json::Member>& members) {
        return writtenOrder(members.size(), [&](std::size_t i) -> const std::string& { return members[i].first; });
    }
};

std::uint32_t Json::nameHash(std::string_view utf8Name) {
    std::uint32_t h = 0;
    for (char16_t unit : Utf8ToUtf16(utf8Name)) {
        h = h * 129u + static_cast<std::uint32_t>(unit) + 0x9E370001u;
    }
    return h;
}

std::string Json::dump() const {
    JsonWriter writer(Form::Reply);
    std::string out;
    out.reserve(JsonWriter::replyRoom(*this));
    writer.write(out, *this);
    return out;
}

void AppendReplyString(std::string& out, std::string_view text) { writeReplyString(out, text); }

char* PutReplyString(char* p, std::string_view s) {
    *p++ = '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const ReplyByte kind = kBytes.reply[b];
        if (kind == ReplyByte::Plain) {
            const std::size_t run = plainRun(s, i, Form::Reply);
            std::memcpy(p, s.data() + i, run);
            p += run;
            i += run;
        } else if (kind == ReplyByte::Short) {
            *p++ = '\\';
            *p++ = kBytes.shortForm[b];
            ++i;
        } else if (kind == ReplyByte::Control) {
            p = putUnitEscape(p, b);
            ++i;
        } else if (const char32_t cp = decodeSequence(s, i); cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            p = putUnitEscape(putUnitEscape(p, 0xD800 + (v >> 10)), 0xDC00 + (v & 0x3FF));
        } else {
            p = putUnitEscape(p, cp);
        }
    }
    *p++ = '"';
    return p;
}

std::vector<std::size_t> ReplyMemberOrder(const std::vector<std::string>& names) {
    const auto order = writtenOrder(names.size(), [&](std::size_t i) -> const std::string& { return names[i]; });
    return {order.begin(), order.end()};
}

std::string formatNumber15(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    std::string out;
    appendNumber15(out, value);
    return out;
}

// ---------------------------------------------------------------- reader ----

class JsonReader {
public:
    static constexpr int kMaxDepth = 512;

    explicit JsonReader(std::string_view text) : s_(text) {}

    bool document(Json& out) {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // byte order mark
        if (!skipBlank()) return false;
        if (!value(out, 0)) return false;
        // Trailing blanks, comments and NUL padding are tolerated; anything
        // else after the value means the text is not one JSON value.
        while (true) {
            if (!skipBlank()) return false;
            if (pos_ < s_.size() && s_[pos_] == '\0') {
                ++pos_;
                continue;
            }
            break;
        }
        return pos_ == s_.size();
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;

    bool atEnd() const { return pos_ >= s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }

    // Skips white space and comments (//, /* */ and #). False only for an
    // unterminated block comment.
    bool skipBlank() {
        while (!atEnd()) {
            const char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (c == '#' || (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/')) {
                const auto nl = s_.find('\n', pos_);
                pos_ = nl == std::string_view::npos ? s_.size() : nl + 1;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
                const auto end = s_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) return false;
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool value(Json& out, int depth) {
        if (depth > kMaxDepth || atEnd()) return false;
        const char c = s_[pos_];
        if (c == '{') return object(out, depth + 1);
        if (c == '[') return array(out, depth + 1);
        if (c == '"' || c == '\'') {
            std::string text;
            if (!quoted(text)) return false;
            out = Json(std::move(text));
            return true;
        }
        if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) return number(out);
        return literal(out);
    }

    bool object(Json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++pos_;  // '{'
        out = Json::object();
        // Index of names, built only for large objects so that a text with
        // many members stays linear.
        std::unordered_map<std::string, std::size_t> index;
        while (true) {
            if (!skipBlank() || atEnd()) return false;
            if (peek() == '}') {  // empty object or trailing comma
                ++pos_;
                return true;
            }
            std::string name;
            if (peek() == '"' || peek() == '\'') {
                if (!quoted(name)) return false;
            } else if (!bareName(name)) {
                return false;
            }
            if (!skipBlank() || peek() != ':') return false;
            ++pos_;
            if (!skipBlank()) return false;
            Json item;
            if (!value(item, depth)) return false;
            // A repeated name replaces the earlier value in place.
            auto& members = out.members_;
            if (members.size() < 16) {
                auto it = std::find_if(members.begin(), members.end(),
                                       [&](const Json::Member& m) { return m.first == name; });
                if (it != members.end()) {
                    it->second = std::move(item);
                } else {
                    members.emplace_back(std::move(name), std::move(item));
                }
            } else {
                if (index.empty()) {
                    for (std::size_t k = 0; k < members.size(); ++k) index.emplace(members[k].first, k);
                }
                auto [it, fresh] = index.emplace(name, members.size());
                if (fresh) {
                    members.emplace_back(std::move(name), std::move(item));
                } else {
                    members[it->second].second = std::move(item);
                }
            }
            if (!skipBlank()) return false;
            if (peek() == ',') {
                ++pos_;
            } else if (peek() == '}') {
                ++pos_;
                return true;
            } else {
                return false;
            }
        }
    }

    bool array(Json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++pos_;  // '['
        out = Json::array();
        while (true) {
            if (!skipBlank() || atEnd()) return false;
            if (peek() == ']') {  // empty array or trailing comma
                ++pos_;
                return true;
            }
            Json item;
            if (!value(item, depth)) return false;
            out.items_.push_back(std::move(item));
            if (!skipBlank()) return false;
            if (peek() == ',') {
                ++pos_;
            } else if (peek() == ']') {
                ++pos_;
                return true;
            } else {
                return false;
            }
        }
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u" at pos_; -1 when they are not there.
    int hex4() {
        if (pos_ + 4 > s_.size()) return -1;
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hexValue(s_[pos_ + k]);
            if (h < 0) return -1;
            v = v * 16 + h;
        }
        pos_ += 4;
        return v;
    }

    // A string in double or single quotes; escapes resolved to UTF-8.
    bool quoted(std::string& out) {
        const char quote = s_[pos_++];
        while (true) {
            if (atEnd()) return false;
            const char c = s_[pos_];
            if (static_cast<unsigned char>(c) >= 0x80) {
                // Malformed UTF-8 becomes U+FFFD here, so what is read is
                // valid UTF-8 and writing it and reading back gives it again.
                AppendUtf8(out, DecodeUtf8(s_, pos_));
                continue;
            }
            ++pos_;
            if (c == quote) return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd()) return false;
            // A backslash before a non-ASCII character stands for the character.
            if (static_cast<unsigned char>(s_[pos_]) >= 0x80) continue;
            const char e = s_[pos_++];
            switch (e) {
                case 'b': out += '\b'; break;
                case 't': out += '\t'; break;
                case 'n': out += '\n'; break;
                case 'f': out += '\f'; break;
                case 'r': out += '\r'; break;
                case 'u': {
                    const int unit = hex4();
                    if (unit < 0) return false;
                    char32_t cp = static_cast<char32_t>(unit);
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        // A high surrogate pairs with a directly following
                        // \u low surrogate; alone it is U+FFFD.
                        const std::size_t save = pos_;
                        int low = -1;
                        if (pos_ + 1 < s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
                            pos_ += 2;
                            low = hex4();
                        }
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                 (static_cast<char32_t>(low) - 0xDC00);
                        } else {
                            pos_ = save;
                            cp = kReplacementChar;
                        }
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        cp = kReplacementChar;
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default: out += e;  // \" \' \\ \/ and any other escaped char as itself
            }
        }
    }

    static bool isDelimiter(char c) {
        switch (c) {
            case ' ': case '\t': case '\n': case '\r': case '\f': case '\v':
            case ':': case ',': case '{': case '}': case '[': case ']':
            case '"': case '\'': case '/': case '#': case '\0':
                return true;
            default:
                return false;
        }
    }

    // An unquoted member name: everything up to a delimiter.
    bool bareName(std::string& out) {
        const std::size_t start = pos_;
        while (!atEnd() && !isDelimiter(s_[pos_])) ++pos_;
        if (pos_ == start) return false;
        const std::string_view raw = s_.substr(start, pos_ - start);
        for (std::size_t i = 0; i < raw.size();) AppendUtf8(out, DecodeUtf8(raw, i));
        return true;
    }

    bool number(Json& out) {
        const std::size_t start = pos_;
        if (peek() == '-' || peek() == '+') ++pos_;
        std::size_t digits = 0;
        while (!atEnd() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_, ++digits;
        bool integral = true;
        if (peek() == '.') {
            integral = false;
            ++pos_;
            while (!atEnd() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_, ++digits;
        }
        if (digits == 0) return false;
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++pos_;
            if (peek() == '-' || peek() == '+') ++pos_;
            std::size_t expDigits = 0;
            while (!atEnd() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_, ++expDigits;
            if (expDigits == 0) return false;
        }
        std::string_view text = s_.substr(start, pos_ - start);
        if (text.front() == '+') text.remove_prefix(1);  // from_chars takes no '+'
        const char* first = text.data();
        const char* last = text.data() + text.size();
        if (integral) {
            std::int64_t v = 0;
            const auto r = std::from_chars(first, last, v);
            if (r.ec == std::errc() && r.ptr == last) {
                out = Json(static_cast<long long>(v));
                return true;
            }
            // Too large for 64 bits: read as a floating-point number.
        }
        double d = 0;
        const auto r = std::from_chars(first, last, d);
        if (r.ec != std::errc() || r.ptr != last || !std::isfinite(d)) return false;
        out = Json(d);
        return true;
    }

    bool literal(Json& out) {
        const std::size_t start = pos_;
        while (!atEnd() && ((s_[pos_] >= 'a' && s_[pos_] <= 'z') || (s_[pos_] >= 'A' && s_[pos_] <= 'Z'))) ++pos_;
        const std::string word = LowerAscii(s_.substr(start, pos_ - start));
        if (word == "true") {
            out = Json(true);
        } else if (word == "false") {
            out = Json(false);
        } else if (word == "null") {
            out = Json();
        } else {
            return false;
        }
        return true;
    }
};

std::optional<Json> Json::parse(std::string_view text) {
    try {
        Json out;
        if (!JsonReader(text).document(out)) return std::nullopt;
        return out;
    } catch (...) {  // out of memory on a huge text
        return std::nullopt;
    }
}

// ---------------------------------------------------------- construction ----

Json::Json(unsigned long v) {
    if (v <= static_cast<unsigned long>(std::numeric_limits<std::int64_t>::max())) {
        type_ = Type::Integer;
        int_ = static_cast<std::int64_t>(v);
    } else {
        type_ = Type::Double;
        double_ = static_cast<double>(v);
    }
}

Json::Json(unsigned long long v) {
    if (v <= static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) {
        type_ = Type::Integer;
        int_ = static_cast<std::int64_t>(v);
    } else {
        type_ = Type::Double;
        double_ = static_cast<double>(v);
    }
}

Json Json::object() {
    Json j;
    j.type_ = Type::Object;
    return j;
}

Json Json::array() {
    Json j;
    j.type_ = Type::Array;
    return j;
}

// ---------------------------------------------------------------- access ----

const Json* Json::member(std::string_view name) const {
    for (const auto& m : members_) {
        if (m.first == name) return &m.second;
    }
    return nullptr;
}

Json* Json::member(std::string_view name) {
    for (auto& m : members_) {
        if (m.first == name) return &m.second;
    }
    return nullptr;
}

const Json* Json::find(std::string_view path) const {
    const Json* cur = this;
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        const auto name = path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
        if (!cur->isObject()) return nullptr;
        cur = cur->member(name);
        if (!cur || dot == std::string_view::npos) return cur;
        start = dot + 1;
    }
}

Json* Json::find(std::string_view path) {
    return const_cast<Json*>(static_cast<const Json*>(this)->find(path));
}

std::string Json::S(std::string_view path) const {
    const Json* v = find(path);
    return v ? v->asText() : std::string();
}

std::int64_t Json::I(std::string_view path) const {
    const Json* v = find(path);
    return v ? v->asInt() : 0;
}

double Json::D(std::string_view path) const {
    const Json* v = find(path);
    return v ? v->asDouble() : 0.0;
}

bool Json::B(std::string_view path) const {
    const Json* v = find(path);
    return v ? v->asBool() : false;
}

Json& Json::set(std::string_view path, Json value) {
    Json* cur = this;
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        const auto name = path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
        // Steps that are not objects become objects so the value has a place.
        if (!cur->isObject()) *cur = Json::object();
        Json* next = cur->member(name);
        if (!next) {
            cur->members_.emplace_back(std::string(name), Json());
            next = &cur->members_.back().second;
        }
        if (dot == std::string_view::npos) {
            *next = std::move(value);
            return *next;
        }
        cur = next;
        start = dot + 1;
    }
}

bool Json::remove(std::string_view path) {
    Json* parent = this;
    std::string_view name = path;
    const auto dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        parent = find(path.substr(0, dot));
        name = path.substr(dot + 1);
    }
    if (!parent || !parent->isObject()) return false;
    auto& members = parent->members_;
    auto it = std::find_if(members.begin(), members.end(),
                           [&](const Member& m) { return m.first == name; });
    if (it == members.end()) return false;
    members.erase(it);
    return true;
}

Json& Json::operator[](std::string_view name) {
    if (!isObject()) *this = Json::object();
    if (Json* m = member(name)) return *m;
    members_.emplace_back(std::string(name), Json());
    return members_.back().second;
}

Json& Json::appendMember(std::string name, Json value) {
    if (!isObject()) *this = Json::object();
    members_.emplace_back(std::move(name), std::move(value));
    return members_.back().second;
}

void Json::reserve(std::size_t n) {
    if (type_ == Type::Array) items_.reserve(n);
    if (type_ == Type::Object) members_.reserve(n);
}

std::size_t Json::size() const {
    if (type_ == Type::Array) return items_.size();
    if (type_ == Type::Object) return members_.size();
    return 0;
}

Json& Json::push_back(Json value) {
    if (!isArray()) *this = Json::array();
    items_.push_back(std::move(value));
    return items_.back();
}

// --------------------------------------------------------- scalar reads ----

namespace {

std::string_view trimBlanks(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

namespace {

// Blanks trimmed and one leading '+' dropped; empty when what is left could
// not start a number (nothing, or a second sign after the '+').
std::string_view numberBody(std::string_view text) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return {};
    }
    return text;
}

}  // namespace

bool parseInt64Text(std::string_view text, std::int64_t& out) {
    text = numberBody(text);
    if (text.empty()) return false;
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

bool parseDoubleText(std::string_view text, double& out) {
    text = numberBody(text);
    if (text.empty()) return false;
    // Only plain decimal forms: no hexadecimal, infinities or NaN.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    }
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string Json::asText() const {
    switch (type_) {
        case Type::Null: return {};
        case Type::String: return text_;
        case Type::Boolean: return int_ ? "true" : "false";
        case Type::Integer: return std::to_string(int_);
        case Type::Double: return std::isfinite(double_) ? formatNumber15(double_) : "null";
        case Type::Array:
        case Type::Object: {
            std::string out;
            JsonWriter(Form::Reading).write(out, *this);
            return out;
        }
    }
    return {};
}

std::int64_t Json::asInt() const {
    switch (type_) {
        case Type::Boolean:
        case Type::Integer: return int_;
        case Type::Double: {
            // Truncated toward zero; out-of-range values saturate.
            if (std::isnan(double_)) return 0;
            if (double_ >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
            if (double_ <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(double_);
        }
        case Type::String: {
            std::int64_t v = 0;
            return parseInt64Text(text_, v) ? v : 0;
        }
        default: return 0;
    }
}

double Json::asDouble() const {
    switch (type_) {
        case Type::Boolean:
        case Type::Integer: return static_cast<double>(int_);
        case Type::Double: return double_;
        case Type::String: {
            double v = 0;
            return parseDoubleText(text_, v) ? v : 0.0;
        }
        default: return 0.0;
    }
}

bool Json::asBool() const {
    switch (type_) {
        case Type::Boolean:
        case Type::Integer: return int_ != 0;
        case Type::Double: return double_ != 0;
        case Type::String: {
            const std::string t = LowerAscii(trimBlanks(text_));
            return !(t.empty() || t == "0" || t == "false" || t == "no" || t == "f" || t == "n");
        }
        case Type::Array:
        case Type::Object: return size() != 0;
        default: return false;
    }
}

bool operator==(const Json& a, const Json& b) {
    if (a.isNumber() && b.isNumber()) {
        if (a.type_ == Json::Type::Integer && b.type_ == Json::Type::Integer) return a.int_ == b.int_;
        return a.asDouble() == b.asDouble();
    }
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case Json::Type::Null: return true;
        case Json::Type::Boolean: return a.int_ == b.int_;
        case Json::Type::String: return a.text_ == b.text_;
        case Json::Type::Array: return a.items_ == b.items_;
        case Json::Type::Object: {
            // Members compare as a set: the order written is the hash order
            // anyway, not the order of insertion.
            if (a.members_.size() != b.members_.size()) return false;
            for (const auto& m : a.members_) {
                const Json* other = b.member(m.first);
                if (!other || !(m.second == *other)) return false;
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace orvo
