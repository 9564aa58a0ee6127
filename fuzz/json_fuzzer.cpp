// Fuzzes the request reader: the tolerant parse, the reply writer and the
// export-request conversion. A request text that parses must write as pure
// ASCII, read back to the same value and write the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/dataset.h"
#include "common/json.h"
#include "common/jsonhelper.h"

namespace {

using orvo::Json;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "json fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

bool holdsDouble(const Json& v) {
    if (v.type() == Json::Type::Double) return true;
    for (const auto& item : v.items())
        if (holdsDouble(item)) return true;
    for (const auto& [name, value] : v.members())
        if (holdsDouble(value)) return true;
    return false;
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        std::uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Reads every node through the scalar readers (which must not trip the
// sanitizers on any value) and checks that parsed texts are valid UTF-8.
void walk(const Json& v, int depth) {
    (void)v.asInt();
    (void)v.asDouble();
    (void)v.asBool();
    if (depth < 8) (void)v.asText();  // containers write their whole subtree
    if (v.isString() && !validUtf8(v.asText())) fail("a parsed text is not valid UTF-8", v.dump());
    for (const auto& item : v.items()) walk(item, depth + 1);
    for (const auto& [name, value] : v.members()) {
        if (!validUtf8(name)) fail("a parsed member name is not valid UTF-8", v.dump());
        walk(value, depth + 1);
    }
}

// Path reads and writes with names taken from the value itself.
void paths(Json v) {
    if (!v.isObject()) return;
    std::vector<std::string> names;
    for (const auto& [name, value] : v.members()) names.push_back(name);
    for (const auto& name : names) {
        (void)v.S(name);
        (void)v.I(name);
        (void)v.D(name);
        (void)v.B(name);
        if (name.find('.') == std::string::npos && !v.has(name)) fail("a member is not found by its own name", name);
    }
    for (const auto& name : names) {
        const std::string path = name + "." + name;
        v.set(path, Json(name));
        if (v.S(path) != name) fail("a value set at a path does not read back", path);
        v.remove(path);
        if (v.has(path)) fail("a removed path is still found", path);
    }
    (void)v.dump();
}

// An export request becomes a dataset of text fields; its rows encode back
// as one object per record, every value a text of at most 255 bytes.
void exportRequest(const Json& request) {
    orvo::DataSet ds;
    const int rows = orvo::EncodeJsonToDataset(request, ds);
    if (rows == 0) return;
    const Json* records = request.find("Records");
    if (!records || static_cast<int>(records->size()) != rows) fail("export rows differ from the records", request.dump());
    const Json encoded = orvo::EncodeDataSetToJson(ds);
    if (!encoded.isArray() || static_cast<int>(encoded.size()) != rows) fail("encoded rows differ", encoded.dump());
    ds.first();
    for (std::size_t row = 0; row < ds.recordCount(); ++row, ds.next())
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const std::string text = ds.field(f).asString();
            if (text.size() > static_cast<std::size_t>(orvo::kExportFieldSize))
                fail("an export value is longer than its field", text);
            if (!validUtf8(text)) fail("an export value was cut inside a character", text);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = Json::parse(text);
    const auto decoded = orvo::DecodeJsonToObj(text);
    if (parsed.has_value() != decoded.has_value()) fail("DecodeJsonToObj and Json::parse disagree");
    if (!parsed) return 0;

    const std::string first = parsed->dump();
    for (const char c : first)
        if (static_cast<unsigned char>(c) >= 0x80) fail("the reply text is not pure ASCII", first);
    if (decoded->dump() != first) fail("DecodeJsonToObj and Json::parse read different values", first);

    const auto reread = Json::parse(first);
    if (!reread) fail("the written text does not parse", first);
    const std::string second = reread->dump();
    if (second != first) fail("writing is not stable across a read", first + "\n" + second);
    if (!holdsDouble(*parsed) && !(*reread == *parsed)) fail("the written text reads back as another value", first);

    walk(*parsed, 0);
    paths(*parsed);
    exportRequest(*parsed);
    return 0;
}
