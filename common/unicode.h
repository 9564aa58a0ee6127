// UTF-8 and UTF-16 conversions shared by the JSON writer, the encoder and
// the text helpers. Malformed UTF-8 is replaced, never passed on: each
// maximal ill-formed subsequence becomes one U+FFFD (the Unicode standard's
// recommended practice), and an unpaired surrogate in UTF-16 becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvo {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the character starting at s[i] and advances i past it (past the
// ill-formed prefix, at least one byte, when it is malformed).
char32_t DecodeUtf8(std::string_view s, std::size_t& i);
// Bytes of the character starting at s[pos] as DecodeUtf8 consumes them.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t pos);
void AppendUtf8(std::string& out, char32_t cp);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view units);

}  // namespace orvo
