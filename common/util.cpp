// Text helpers, amounts in capital numerals and memory trimming.
#include "common/util.h"

#include "common/ascii_case.h"
#include "common/unicode.h"

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo {
namespace {

// Pieces are cut with Utf8SequenceLength, so joined again they give the same bytes, malformed ones
// included. They are views into text and must not outlive its buffer.
std::vector<std::string_view> SplitCharacters(std::string_view text) {
    std::vector<std::string_view> chars;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = Utf8SequenceLength(text, pos);
        chars.push_back(text.substr(pos, len));
        pos += len;
    }
    return chars;
}

bool IsDigit(std::string_view ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }

}  // namespace

// Works from the right and stops at the first character that is not "9". Traced on "A99": both
// nines become "0", then "A" counts as 0 and becomes "1", giving "100".
std::string StrInc(std::string_view text) {
    const auto source = SplitCharacters(text);
    std::vector<std::string> chars(source.begin(), source.end());
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        if (*it == "9") {
            *it = "0";
            continue;
        }
        const int value = IsDigit(*it) ? (*it)[0] - '0' : 0;
        *it = std::string(1, static_cast<char>('0' + value + 1));
        break;
    }
    // Only an empty text or one of nothing but nines is all zeros here; any other has just gained
    // a digit of 1 to 9. So "99", now "00", gets its extra "1".
    bool allZero = true;
    for (const auto& ch : chars) {
        if (IsDigit(ch) && ch != "0") {
            allZero = false;
            break;
        }
    }
    std::string result = allZero ? "1" : "";
    for (const auto& ch : chars) result += ch;
    return result;
}

bool StrInArray(std::string_view text, const std::vector<std::string>& items) {
    for (const auto& item : items) {
        if (SameText(item, text)) return true;
    }
    return false;
}

std::string StrReplace(std::string_view text, std::string_view oldText, std::string_view newText,
                       bool caseSensitive) {
    // An empty search text would be found at the same position for ever, and the loop below would
    // never end.
    if (oldText.empty()) return std::string(text);
    // ASCII folding keeps every byte in place, so positions found in the
    // folded copies are positions in the original text.
    const std::string foldedText = caseSensitive ? std::string() : LowerAscii(text);
    const std::string foldedOld = caseSensitive ? std::string() : LowerAscii(oldText);
    // Both views may point into the folded strings, which have to live until the search is over.
    const std::string_view haystack = caseSensitive ? text : std::string_view(foldedText);
    const std::string_view needle = caseSensitive ? oldText : std::string_view(foldedOld);

    std::string result;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = haystack.find(needle, from);
        if (at == std::string_view::npos) break;
        result.append(text.substr(from, at - from));
        result.append(newText);
        from = at + needle.size();
    }
    result.append(text.substr(from));
    return result;
}

std::string SubStr(std::string_view text, int index, int count) {
    if (count <= 0) return {};
    if (index < 1) index = 1;
    std::size_t pos = 0;
    // Walks index - 1 characters to the starting byte. For "a零b" with index 2 and count 2 it skips
    // 1 byte, then takes 3 + 1 bytes, "零b". Past the end, pos stays at text.size() and the result
    // is empty.
    for (int skipped = 1; skipped < index && pos < text.size(); ++skipped) pos += Utf8SequenceLength(text, pos);
    const std::size_t start = pos;
    for (int taken = 0; taken < count && pos < text.size(); ++taken) pos += Utf8SequenceLength(text, pos);
    return std::string(text.substr(start, pos - start));
}

std::string ToBigRMB(double amount) {
    // NaN fails every comparison, so the range tests alone would let it through.
    if (!std::isfinite(amount) || amount < 0) {
        throw std::invalid_argument("ToBigRMB: the amount must be a finite number of 0 or more");
    }
    // Tested before the multiplication by 10000, whose result then stays within 64 bits.
    if (amount >= 1e13) throw std::invalid_argument("ToBigRMB: the amount has more than 13 integer digits");
    // Round to four decimals first (the precision of a currency value), then
    // to cents half away from zero, so 2.675 reads 2.68 as typed.
    const std::int64_t tenThousandths = std::llround(amount * 10000.0);
    // For 2.675 the first rounding gives 26750, and (26750 + 50) / 100 is 268 cents.
    const std::int64_t cents = (tenThousandths + 50) / 100;
    const std::int64_t yuan = cents / 100;
    // Rounding can lift an amount just under the limit to 10^13. That has 14 digits against the 13
    // units of kUnits, and the subtraction for first would wrap around.
    if (yuan >= 10000000000000LL) {
        throw std::invalid_argument("ToBigRMB: the amount has more than 13 integer digits");
    }
    const int tenths = static_cast<int>(cents / 10 % 10);
    const int hundredths = static_cast<int>(cents % 10);

    static const char32_t kNumerals[] = U"零壹贰叁肆伍陆柒捌玖";
    static const std::u32string_view kUnits = U"万仟佰拾亿仟佰拾万仟佰拾元";
    const char32_t kZero = kNumerals[0];

    std::u32string words;
    const std::string digits = std::to_string(yuan);
    if (yuan != 0) {
        const std::size_t first = kUnits.size() - digits.size();
        for (std::size_t i = 0; i < digits.size(); ++i) {
            const char32_t numeral = kNumerals[digits[i] - '0'];
            const char32_t unit = kUnits[first + i];
            // A run of zeros keeps a single 零: a trailing 零 gives way to
            // the one this digit writes.
            if (numeral == kZero && !words.empty() && words.back() == kZero) words.pop_back();
            // 亿 and 万 close a group of digits and are written even when their own digit is 0. The
            // 零 after them marks a possible gap: 100005 keeps it as 壹拾万零伍元, while in 100000 the
            // last zero takes it back, leaving 壹拾万元.
            if (numeral == kZero && (unit == U'亿' || unit == U'万')) {
                words += unit;
                words += kZero;
            } else if (numeral == kZero && unit == U'元') {
                words += unit;
            } else if (numeral == kZero) {
                words += kZero;
            } else {
                words += numeral;
                words += unit;
            }
        }
        auto replaceAll = [&words](std::u32string_view from, std::u32string_view to) {
            for (std::size_t at = words.find(from); at != std::u32string::npos; at = words.find(from, at + to.size())) {
                words.replace(at, from.size(), to);
            }
        };
        // A group of zeros below 亿 still wrote its 万: 100000000 stands as 壹亿万元 here and becomes
        // 壹亿元.
        replaceAll(U"亿万", U"亿");
        replaceAll(U"零零", U"零");
        replaceAll(U"零元", U"元");
    }
    if (tenths != 0) {
        words += kNumerals[tenths];
        words += U'角';
    }
    if (hundredths != 0) {
        // A missing 角 is marked by 零 only after whole yuan: 1.05 gives 壹元零伍分, 0.05 just 伍分.
        if (yuan != 0 && tenths == 0) words += kZero;
        words += kNumerals[hundredths];
        words += U'分';
    } else {
        if (cents == 0) words += U"零元";  // zero reads 零元整, not a bare 整
        words += U'整';
    }

    std::string out;
    for (const char32_t c : words) AppendUtf8(out, c);
    return out;
}

void ClearMemory() { malloc_trim(0); }

}  // namespace orvo
