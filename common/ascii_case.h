// Letter case the way names, keys, keywords and codes compare in the
// program: only A-Z and a-z change case, every other byte (UTF-8 sequences
// included) stays as it is, and the locale plays no part.
//
// Header-only, so the database build tool and the plug-in framework use the
// same routines without linking ORVO_Common.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvo {

constexpr char LowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperAscii(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

inline std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

// Equal texts with ASCII letters compared without regard to case.
constexpr bool SameText(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

}  // namespace orvo
