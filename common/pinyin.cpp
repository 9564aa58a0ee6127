// Pinyin initials from GB2312 zone-and-position codes.
//
// GB2312 level one orders its characters by reading, so the first letter of
// a character's pinyin follows from its code = 100 * zone + position, where
// zone and position are the two GB bytes minus 0xA0. The text is converted to
// GB18030 and walked one whole character at a time: one byte for ASCII, two
// bytes, or four bytes (second byte '0'..'9'), so a character outside
// GB2312 is skipped whole and never garbles the characters after it.
#include "common/util.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>

namespace orvo {
namespace {

struct LetterRange {
    int first;
    int last;
    char letter;
};

// I, U and V begin no pinyin reading.
constexpr LetterRange kLetterRanges[] = {
    {1601, 1636, 'A'}, {1637, 1832, 'B'}, {1833, 2077, 'C'}, {2078, 2273, 'D'},
    {2274, 2301, 'E'}, {2302, 2432, 'F'}, {2433, 2593, 'G'}, {2594, 2786, 'H'},
    {2787, 3105, 'J'}, {3106, 3211, 'K'}, {3212, 3471, 'L'}, {3472, 3634, 'M'},
    {3635, 3722, 'N'}, {3723, 3729, 'O'}, {3730, 3857, 'P'}, {3858, 4026, 'Q'},
    {4027, 4085, 'R'}, {4086, 4389, 'S'}, {4390, 4557, 'T'}, {4558, 4683, 'W'},
    {4684, 4924, 'X'}, {4925, 5248, 'Y'}, {5249, 5589, 'Z'},
};

char LetterOfCode(int code) {
    for (const auto& range : kLetterRanges) {
        if (code >= range.first && code <= range.last) return range.letter;
    }
    return 0;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// The text in GB18030; malformed UTF-8 becomes U+FFFD, which GB18030 writes
// as a four-byte character. "" when ICU cannot convert at all.
std::string ToGb18030(std::string_view text) {
    if (text.empty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t utf16Length = 0;
    u_strFromUTF8WithSub(nullptr, 0, &utf16Length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD,
                         nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::u16string utf16(static_cast<std::size_t>(utf16Length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16.data(), utf16Length, nullptr, text.data(), static_cast<int32_t>(text.size()),
                         0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};

    status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("gb18030", &status));
    if (U_FAILURE(status)) return {};
    // GB18030 needs at most four bytes per UTF-16 unit.
    std::string bytes(utf16.size() * 4 + 1, '\0');
    const int32_t written = ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                                            utf16.data(), static_cast<int32_t>(utf16.size()), &status);
    if (U_FAILURE(status)) return {};
    bytes.resize(static_cast<std::size_t>(written));
    return bytes;
}

}  // namespace

std::string GetJP(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 4)) return {};
    const std::string gb = ToGb18030(text);
    std::string initials;
    std::size_t i = 0;
    while (i < gb.size()) {
        const auto b1 = static_cast<unsigned char>(gb[i]);
        if (b1 < 0x80) {  // ASCII stays as it stands
            initials += static_cast<char>(b1);
            ++i;
            continue;
        }
        if (b1 == 0x80 || b1 == 0xFF || i + 1 >= gb.size()) {  // no character starts here
            ++i;
            continue;
        }
        const auto b2 = static_cast<unsigned char>(gb[i + 1]);
        if (b2 >= 0x30 && b2 <= 0x39) {  // four-byte character: never in GB2312
            i += 4;
            continue;
        }
        i += 2;
        // Only a pair with both bytes above 0xA0 has a zone and a position;
        // the GBK extension pairs outside that range add nothing.
        if (b1 > 0xA0 && b2 > 0xA0) {
            if (const char letter = LetterOfCode(100 * (b1 - 0xA0) + (b2 - 0xA0))) initials += letter;
        }
    }
    return initials;
}

}  // namespace orvo
