// The tree rows the profit-and-loss statement and the balance sheet answer:
// id, parent, isleaf, level, txt and money, every value a text.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace orvo::statementrows {

// An amount as the reports write it: up to 15 significant digits, zero as
// "0". Never cut.
inline std::string Number(double v) { return formatNumber15(v); }

// A name cut to 20 bytes as the legacy code page counts them (one per ASCII
// character, two per other character), on a character boundary.
inline std::string NameText(std::string_view utf8, std::size_t width = 20) {
    std::size_t used = 0, i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const std::size_t w = c < 0x80 ? 1 : 2;
        if (used + w > width) break;
        used += w;
        i += len;
    }
    return std::string(utf8.substr(0, std::min(i, utf8.size())));
}

// A text made safe inside a single-quoted script literal: a backslash,
// quote or line break cannot end the literal or change the script.
inline std::string ScriptText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\'': out += "\\'"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '<': out += "\\x3C"; break;  // keeps "</script>" out of a page
            default: out += c;
        }
    }
    return out;
}

struct TreeRow {
    std::string id, parent, isleaf, level, txt, money;

    static TreeRow Top(const std::string& bh, const std::string& name, bool leaf, std::string money) {
        return {bh, "0", leaf ? "true" : "false", "0", NameText(name), std::move(money)};
    }
    static TreeRow Sub(const std::string& bh, const std::string& parent, const std::string& name, std::string money) {
        return {bh, parent, "true", "1", NameText(name), std::move(money)};
    }
};

// The rows in ascending text order of id (a sub-account's code begins with
// its parent's, so it follows its parent), as an array of objects.
inline Json ToJson(std::vector<TreeRow> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const TreeRow& a, const TreeRow& b) { return a.id < b.id; });
    Json out = Json::array();
    for (const auto& r : rows) {
        Json row = Json::object();
        row["id"] = r.id;
        row["parent"] = r.parent;
        row["isleaf"] = r.isleaf;
        row["level"] = r.level;
        row["txt"] = r.txt;
        row["money"] = r.money;
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace orvo::statementrows
