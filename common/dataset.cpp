// In-memory dataset: values, text forms, cursor, editing and sorting.

#include "common/dataset.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "common/ascii_case.h"
#include "common/json.h"

namespace orvo {

namespace {

// currentCell returns a reference, so an empty set needs a null cell that outlives the call; this
// shared one serves for that.
const Cell kNullCell{};

// The cast matters where char is signed: bytes from 0x80 up would be negative there and pass the
// test. An empty text counts as ASCII.
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The result is a view into the caller's text and must not outlive it. A text of blanks alone
// gives an empty view.
std::string_view trim(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts a UTF-8 text to at most maxBytes without splitting a character.
void cutUtf8(std::string& s, std::size_t maxBytes) {
    // Past this test the text is longer than maxBytes, so s[maxBytes] below is a valid byte to
    // look at.
    if (s.size() <= maxBytes) return;
    // With the bytes 61 C3 A9 and maxBytes 2, s[2] is A9, which continues a character; end steps
    // back to 1, where C3 starts one, and only 61 is kept.
    std::size_t end = maxBytes;
    // s[end] is the first byte left out; when it continues a character, that
    // character started before and goes out whole.
    for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80; ++k) --end;
    // A UTF-8 character has at most three continuation bytes, so still standing on one after the
    // steps back means there is no character start to cut at.
    if ((static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) end = maxBytes;  // not UTF-8: plain cut
    s.resize(end);
}

// ---- dates ----

struct DateTimeParts {
    // The zeros stand for midnight, so a reader of a date without a time can leave the last three
    // alone.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// By this rule 2000 and 2024 are leap years and 1900 is not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12, as it indexes the table; both callers test the month before they call this.
int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Reads 1..maxDigits digits at s[pos].
bool readDigits(std::string_view s, std::size_t& pos, int minDigits, int maxDigits, int& out) {
    // The callers ask for nine digits at the most, which keeps v within an int.
    int n = 0;
    int v = 0;
    while (pos < s.size() && n < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        v = v * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    // On failure out is untouched, but pos has already moved past the digits read, so a caller has
    // to give up rather than try another form from there.
    if (n < minDigits) return false;
    out = v;
    return true;
}

// Reads a four-digit year, then month and day of one or two digits, then an optional time:
// "2024/3/5 7:05" gives 2024, 3, 5, 7, 5, 0. On false, p may be partly filled and must not be
// used.
bool parseDateTime(std::string_view text, DateTimeParts& p) {
    text = trim(text);
    std::size_t pos = 0;
    if (!readDigits(text, pos, 4, 4, p.year)) return false;
    if (pos >= text.size()) return false;
    const char sep = text[pos];
    if (sep != '-' && sep != '/' && sep != '.') return false;
    ++pos;
    if (!readDigits(text, pos, 1, 2, p.month)) return false;
    // The second separator has to repeat the first, so "2024-3/5" is refused.
    if (pos >= text.size() || text[pos] != sep) return false;
    ++pos;
    if (!readDigits(text, pos, 1, 2, p.day)) return false;
    if (pos < text.size()) {
        // The text was trimmed, so a blank here has more text after it, which must be an hour and
        // minutes.
        if (text[pos] != ' ' && text[pos] != 'T') return false;
        ++pos;
        if (!readDigits(text, pos, 1, 2, p.hour)) return false;
        if (pos >= text.size() || text[pos] != ':') return false;
        ++pos;
        if (!readDigits(text, pos, 2, 2, p.minute)) return false;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!readDigits(text, pos, 2, 2, p.second)) return false;
            if (pos < text.size() && text[pos] == '.') {  // fractions of a second dropped
                ++pos;
                int ignored = 0;
                if (!readDigits(text, pos, 1, 9, ignored)) return false;
            }
        }
        // Anything left over refuses the whole text, for example a zone letter as in "2024-03-05
        // 10:20:30Z".
        if (pos != text.size()) return false;
    }
    // The month's range is tested ahead of the day because daysInMonth may only be called with a
    // month of 1..12.
    return p.year >= 1 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
           p.day <= daysInMonth(p.year, p.month) && p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

// Written digit by digit: lists format a date per row, and a formatted
// print costs several times this.
std::string formatDateTime(const DateTimeParts& p) {
    // Midnight is written as the date alone, so a date with the time 00:00:00 and one without a
    // time get the same text. isDateTimeForm and the ordering in compareCells rely on this.
    const bool withTime = p.hour != 0 || p.minute != 0 || p.second != 0;
    // The digit writer below has room for exactly four digits of the year, so other years take the
    // slower way.
    if (p.year < 0 || p.year > 9999) {  // no four digits: printed as they come
        char buf[48];
        if (withTime)
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                          p.minute, p.second);
        else
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
        return buf;
    }
    // Writes the last two decimal digits of v, with a leading zero; the positions are fixed by the
    // caller.
    const auto two = [](char* at, int v) {
        at[0] = static_cast<char>('0' + v / 10 % 10);
        at[1] = static_cast<char>('0' + v % 10);
    };
    // Filling with '-' already puts the separators at 4 and 7, so only digits, the blank and the
    // colons are written after this. The length is 10 for the date and 9 more for the time.
    std::string out(withTime ? 19 : 10, '-');
    two(&out[0], p.year / 100);
    two(&out[2], p.year % 100);
    two(&out[5], p.month);
    two(&out[8], p.day);
    if (withTime) {
        out[10] = ' ';
        two(&out[11], p.hour);
        out[13] = ':';
        two(&out[14], p.minute);
        out[16] = ':';
        two(&out[17], p.second);
    }
    return out;
}

// Days since 1970-01-01 of a civil date, and back.
std::int64_t daysFromCivil(int y, int m, int d) {
    // Counts the year from March, so that a leap day falls at its very end. 1970-01-01 thus
    // becomes day 306 of year 1969: era 4, yoe 369, doe 135080, and 4 * 146097 + 135080 - 719468
    // is 0.
    y -= m <= 2;
    // Integer division rounds toward zero; taking 399 off first makes it round down for negative
    // years, so yoe stays within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    // The fraction 153/5 yields the days before a month counted from March: for April the month
    // number is 1 and (153 + 2) / 5 is 31, the length of March.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Undoes daysFromCivil with the same March-based year. Day 0 becomes 719468, so era 4 and doe
// 135080, then yoe 369, doy 306 and mp 10, which is 1 January 1970.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    // Leap days are taken out before dividing by 365. The last day of an era, 146096, would
    // otherwise give year 400; corrected it is 145999 / 365, which is 399.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the March-based year before, so they get one year
    // added back.
    y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// Day 0 of the serial date form is 1899-12-30.
constexpr std::int64_t kSerialEpoch = -25569;  // daysFromCivil(1899, 12, 30)

// The whole part counts days and the fraction is the time from that midnight on, below zero too:
// 45356.25 is 2024-03-05 06:00:00, and -1.25 is 1899-12-28 18:00:00. On false p may already be
// filled.
bool dateFromSerial(double serial, DateTimeParts& p) {
    // This has to come before the casts below, since converting NaN, an infinity or a huge double
    // to an integer is undefined.
    if (!std::isfinite(serial) || serial < -693593.0 || serial > 2958466.0) return false;  // years 1..9999
    double whole = std::floor(serial);
    long long secs = std::llround((serial - whole) * 86400.0);
    // Rounding to seconds can reach a full day: a fraction of 0.999999 gives 86400, which would
    // print as 24:00:00, so it is carried to the next day's midnight.
    if (secs >= 86400) {
        whole += 1;
        secs -= 86400;
    }
    civilFromDays(static_cast<std::int64_t>(whole) + kSerialEpoch, p.year, p.month, p.day);
    // The first test lets the edge through: 2958466 is 10000-01-01, and a time on the last day of
    // 9999 can round up to it.
    if (p.year < 1 || p.year > 9999) return false;
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    return true;
}

// Whether a text is already in the form formatDateTime writes for a date
// of years 1..9999: 'yyyy-mm-dd', or followed by ' hh:mm:ss' when that is
// not midnight. Reading such a text and writing it again gives it back, so
// a value in this form is kept as it is instead of read and written anew.
bool isDateTimeForm(std::string_view s) {
    // The length is settled first, as the tests below read fixed positions without looking at the
    // size again.
    if (s.size() != 10 && s.size() != 19) return false;
    const auto digits = [&](std::size_t at, std::size_t n, int& out) {
        out = 0;
        for (std::size_t k = at; k < at + n; ++k) {
            if (s[k] < '0' || s[k] > '9') return false;
            out = out * 10 + (s[k] - '0');
        }
        return true;
    };
    DateTimeParts p;
    if (!digits(0, 4, p.year) || s[4] != '-' || !digits(5, 2, p.month) || s[7] != '-' || !digits(8, 2, p.day))
        return false;
    if (p.year < 1 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > daysInMonth(p.year, p.month))
        return false;
    if (s.size() == 10) return true;
    if (s[10] != ' ' || !digits(11, 2, p.hour) || s[13] != ':' || !digits(14, 2, p.minute) || s[16] != ':' ||
        !digits(17, 2, p.second))
        return false;
    // A written-out 00:00:00 does not count as the stored form, because formatDateTime would drop
    // it; such a text has to be read and rewritten.
    return p.hour <= 23 && p.minute <= 59 && p.second <= 59 && (p.hour != 0 || p.minute != 0 || p.second != 0);
}

// The reverse of dateFromSerial: 2024-03-05 06:00:00 gives 45356 + 21600 / 86400.0, which is
// 45356.25.
double serialFromDate(const DateTimeParts& p) {
    const double days = static_cast<double>(daysFromCivil(p.year, p.month, p.day) - kSerialEpoch);
    return days + (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
}

// ---- conversions ----

bool parseBooleanText(std::string_view text, bool& out) {
    // Words are tried before numbers, in any ASCII case, which covers the "True" and "False" that
    // textForm writes. A whole number counts as true unless it is zero. out is set only when the
    // text is recognised.
    const std::string t = LowerAscii(trim(text));
    if (t == "true" || t == "t" || t == "yes" || t == "y") {
        out = true;
        return true;
    }
    if (t == "false" || t == "f" || t == "no" || t == "n") {
        out = false;
        return true;
    }
    std::int64_t n = 0;
    if (parseInt64Text(t, n)) {
        out = n != 0;
        return true;
    }
    return false;
}

// Wording for error messages. The return after the switch answers for a value outside the
// enumeration.
const char* typeName(FieldType type) {
    switch (type) {
        case FieldType::String: return "string";
        case FieldType::Integer: return "integer";
        case FieldType::Float: return "floating-point";
        case FieldType::Boolean: return "boolean";
        case FieldType::DateTime: return "date";
    }
    return "unknown";
}

// def.type is the type named in the message, so the Field readers pass a made-up FieldDef with the
// type they were asked for. Because this does not return, those functions can end in it without a
// return value.
[[noreturn]] void conversionError(const FieldDef& def, std::string_view shown) {
    throw DataSetError("'" + std::string(shown) + "' is not a valid " + typeName(def.type) +
                       " value for field '" + def.name + "'");
}

// Whether coerce would give the value back unchanged: null, or a value of
// the field's own kind that needs no cut and no rewrite. Filling a set of
// thousands of rows passes most values through this test alone.
bool isOfFieldType(const Cell& v, const FieldDef& def) {
    // This must stay in step with coerce: a value let through here is stored without conversion,
    // cut or check.
    if (std::holds_alternative<std::monostate>(v)) return true;
    switch (def.type) {
        case FieldType::String: {
            const auto* s = std::get_if<std::string>(&v);
            // The size is a limit in bytes, as in cutUtf8, and 0 means no limit.
            return s && (def.size <= 0 || s->size() <= static_cast<std::size_t>(def.size));
        }
        case FieldType::Integer: return std::holds_alternative<std::int64_t>(v);
        case FieldType::Float: return std::holds_alternative<double>(v);
        case FieldType::Boolean: return std::holds_alternative<bool>(v);
        case FieldType::DateTime: {
            const auto* s = std::get_if<std::string>(&v);
            // A readable date in another form, such as "2024/3/5", fails here, so that coerce
            // rewrites it to the one stored form.
            return s && isDateTimeForm(*s);
        }
    }
    return false;
}

// A value converted to the type of its field; DataSetError when it has no
// value of that type.
Cell coerce(Cell v, const FieldDef& def) {
    // Null belongs to every field type and is stored as it is.
    if (std::holds_alternative<std::monostate>(v)) return v;
    switch (def.type) {
        case FieldType::String: {
            std::string text = std::holds_alternative<std::string>(v) ? std::move(std::get<std::string>(v))
                                                                      : DataSet::textForm(v, def.type);
            // The cut is by bytes but keeps characters whole: with a size of 4, a text of two
            // three-byte characters keeps only the first.
            if (def.size > 0) cutUtf8(text, static_cast<std::size_t>(def.size));
            return text;
        }
        case FieldType::Integer:
            if (auto* d = std::get_if<double>(&v)) {
                // Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2
                // and 3.5 becomes 4.
                const double r = std::nearbyint(*d);
                // The limit is 2^63. A double of exactly that value is one too large for int64
                // while -2^63 still fits, hence >= on one side and < on the other. NaN and the
                // infinities are stopped here as well, before the cast.
                if (!std::isfinite(r) || r >= 9.2233720368547758e18 || r < -9.2233720368547758e18) {
                    conversionError(def, formatNumber15(*d));
                }
                return static_cast<std::int64_t>(r);
            }
            if (auto* b = std::get_if<bool>(&v)) return std::int64_t{*b ? 1 : 0};
            // A text, or a value that is an integer already, goes on to the common end below the
            // switch.
            break;
        case FieldType::Float:
            if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
            if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
            break;
        case FieldType::Boolean:
            if (auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
            // NaN is unequal to zero, so it becomes true.
            if (auto* d = std::get_if<double>(&v)) return *d != 0;
            break;
        case FieldType::DateTime: {
            // Numbers are taken as serial dates, so the integer 45356 is stored as "2024-03-05";
            // one outside the years 1..9999 is an error.
            DateTimeParts p;
            if (auto* i = std::get_if<std::int64_t>(&v)) {
                if (!dateFromSerial(static_cast<double>(*i), p)) conversionError(def, std::to_string(*i));
                return formatDateTime(p);
            }
            if (auto* d = std::get_if<double>(&v)) {
                if (!dateFromSerial(*d, p)) conversionError(def, formatNumber15(*d));
                return formatDateTime(p);
            }
            // A boolean has no date. It has to be refused here, as the end of the function would
            // hand it back unchanged.
            if (std::holds_alternative<bool>(v)) conversionError(def, DataSet::textForm(v, def.type));
            break;
        }
    }
    // Texts for fields other than String arrive here. A blank one becomes null through tryFromText
    // and is not an error.
    if (auto* s = std::get_if<std::string>(&v)) {
        Cell out;
        if (!DataSet::tryFromText(*s, def.type, out)) conversionError(def, *s);
        return out;
    }
    return v;  // already of the field's type
}

// ---- ordering ----

// Null first, then NaN, then numbers by value.
int compareNumbers(double a, double b) {
    // NaN compares false both ways, so without this step it would seem equal to every number, and
    // the sort would lack the consistent order it needs.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Gives -1, 0 or 1. Null comes before every value and equals another null; the typed cases expect
// both cells to hold the kind the field stores, and otherwise drop to the fallback at the end.
int compareCells(const Cell& a, const Cell& b, FieldType type) {
    const bool an = std::holds_alternative<std::monostate>(a);
    const bool bn = std::holds_alternative<std::monostate>(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
        case FieldType::String:
            if (std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b)) {
                return comparePinyin(std::get<std::string>(a), std::get<std::string>(b));
            }
            break;
        case FieldType::Integer:
            if (std::holds_alternative<std::int64_t>(a) && std::holds_alternative<std::int64_t>(b)) {
                const auto x = std::get<std::int64_t>(a), y = std::get<std::int64_t>(b);
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            break;
        case FieldType::Float:
            if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b)) {
                return compareNumbers(std::get<double>(a), std::get<double>(b));
            }
            break;
        case FieldType::Boolean:
            if (std::holds_alternative<bool>(a) && std::holds_alternative<bool>(b)) {
                // false counts as 0 and true as 1, so false comes first.
                return static_cast<int>(std::get<bool>(a)) - static_cast<int>(std::get<bool>(b));
            }
            break;
        case FieldType::DateTime:
            // The stored form 'yyyy-mm-dd[ hh:mm:ss]' orders like the dates.
            if (std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b)) {
                // A midnight date is the beginning of the same date with a time, and the shorter
                // text compares lower, so midnight comes ahead of the later times of its day.
                const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            break;
    }
    // Values of another type than the field's (not produced by the setters):
    // by variant kind, then text.
    if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
    // Two values of one kind are ordered by the bytes of their text here, so an integer 10 in a
    // Float field would come before 9.
    const int c = DataSet::textForm(a, type).compare(DataSet::textForm(b, type));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- collation ----

// ICU collators must not be used from two threads at once: every thread
// works on its own clone of one collator made for Chinese (pinyin order).
const icu::Collator* masterCollator() {
    // A function-local static is built once even when several threads arrive together. If ICU
    // cannot make the collator the pointer stays null, and comparisons go by bytes.
    static const std::unique_ptr<icu::Collator> master = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("zh"), status));
        if (U_FAILURE(status)) c.reset();
        return c;
    }();
    return master.get();
}

// The clone is made at a thread's first call and freed when the thread ends, so the pointer must
// not be handed to another thread. It is null when there is no master.
icu::Collator* threadCollator() {
    thread_local const std::unique_ptr<icu::Collator> local(masterCollator() ? masterCollator()->clone() : nullptr);
    return local.get();
}

}  // namespace

// Texts the collator finds equal are told apart by their bytes, so 0 comes back only for identical
// texts. The byte order also decides when there is no collator or it reports an error.
int comparePinyin(std::string_view a, std::string_view b) {
    if (icu::Collator* coll = threadCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = coll->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                     icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
                                                     status);
        if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
    }
    const int c = a.compare(b);  // UTF-8 byte order is code point order
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string pinyinSortKey(std::string_view text) {
    // The collator's own sort key (its bytes compare as the collator does
    // and end in the one zero byte it holds), then the text's bytes for the
    // texts the collator finds equal. Without a collator the zero byte alone
    // leads, and the bytes decide, as comparePinyin then does.
    std::vector<std::uint8_t> bytes;
    if (icu::Collator* coll = threadCollator()) {
        const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        // 64 bytes is a first try. getSortKey returns the length it needs even when the buffer is
        // too small, so a second call with exactly that room completes the key.
        bytes.resize(64);
        int32_t n = coll->getSortKey(u, bytes.data(), static_cast<int32_t>(bytes.size()));
        if (n > static_cast<int32_t>(bytes.size())) {
            bytes.resize(static_cast<std::size_t>(n));
            n = coll->getSortKey(u, bytes.data(), n);
        }
        bytes.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    }
    // The zero has to stand between key and text: it is lower than the other key bytes, so a key
    // that is the beginning of a longer one sorts first, and text bytes are not weighed against
    // key bytes.
    if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
    bytes.insert(bytes.end(), text.begin(), text.end());
    // In ASCII the digits come before the capital letters, so two hex characters per byte, high
    // half first, keep the order of the bytes. Lower and upper case must not be mixed.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string key;
    key.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        key += kHex[b >> 4];
        key += kHex[b & 0xF];
    }
    return key;
}

namespace {

// A name in the form two names compare equal in (sameFieldName): ASCII
// lower case, or the Unicode case folding of a name that is not ASCII.
std::string foldedFieldName(std::string_view name) {
    // The byName_ lookup is right only while this agrees with sameFieldName. The Kelvin sign, for
    // instance, folds to a plain "k" and so meets the ASCII name "K", which is lowered to the same
    // text.
    if (isAscii(name)) return LowerAscii(name);
    const auto folded =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())))
            .foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    folded.toUTF8String(out);
    return out;
}

// Sets up to this many fields are searched in order.
constexpr std::size_t kNarrowFields = 16;

}  // namespace

bool sameFieldName(std::string_view a, std::string_view b) {
    // The short way needs both names to be ASCII, since a name outside ASCII can equal one within
    // it: full case folding makes "Straße" and "STRASSE" the same.
    if (isAscii(a) && isAscii(b)) {
        return SameText(a, b);
    }
    const auto ua = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
    const auto ub = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
    return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
}

// ------------------------------------------------------------ text forms ----

std::string DataSet::textForm(const Cell& value, FieldType type) {
    // The type matters only for DateTime, where a number is shown as the date it counts to: 45356
    // gives "2024-03-05" there and "45356" for an Integer field. A number outside the date range
    // is shown as a number, and null gives an empty text.
    struct Visitor {
        FieldType type;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t v) const {
            if (type == FieldType::DateTime) {
                DateTimeParts p;
                if (dateFromSerial(static_cast<double>(v), p)) return formatDateTime(p);
            }
            return std::to_string(v);
        }
        std::string operator()(double v) const {
            if (type == FieldType::DateTime) {
                DateTimeParts p;
                if (dateFromSerial(v, p)) return formatDateTime(p);
            }
            return formatNumber15(v);
        }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const {
            // A date text in another form is rewritten; one that cannot be read as a date is
            // returned as it stands.
            if (type == FieldType::DateTime && !isDateTimeForm(v)) {
                DateTimeParts p;
                if (parseDateTime(v, p)) return formatDateTime(p);
            }
            return v;
        }
    };
    return std::visit(Visitor{type}, value);
}

namespace {

// Sets a cell to a text, into the text it holds where it holds one: a set
// whose rows are filled again and again keeps its texts' room.
void assignText(Cell& out, std::string_view text) {
    if (auto* held = std::get_if<std::string>(&out))
        held->assign(text.data(), text.size());
    else
        out = std::string(text);
}

}  // namespace

// True means textForm would give this text back unchanged for the type. False means it may be
// rewritten, which can happen for dates alone.
bool DataSet::isOwnTextForm(std::string_view text, FieldType type) {
    return type != FieldType::DateTime || isDateTimeForm(text);
}

// out is written only on success. A blank text becomes null for every type but String, which keeps
// it as a text, so a null String cell written with textForm and read back is an empty text and no
// longer null.
bool DataSet::tryFromText(std::string_view text, FieldType type, Cell& out) {
    if (type == FieldType::String) {
        assignText(out, text);
        return true;
    }
    if (trim(text).empty()) {
        out = Cell{};
        return true;
    }
    switch (type) {
        case FieldType::Integer: {
            std::int64_t v = 0;
            if (!parseInt64Text(text, v)) return false;
            out = v;
            return true;
        }
        case FieldType::Float: {
            double v = 0;
            if (!parseDoubleText(text, v)) return false;
            out = v;
            return true;
        }
        case FieldType::Boolean: {
            bool v = false;
            if (!parseBooleanText(text, v)) return false;
            out = v;
            return true;
        }
        case FieldType::DateTime: {
            // A text already in the stored form skips parsing and reuses the room of the text out
            // holds.
            if (isDateTimeForm(text)) {
                assignText(out, text);
                return true;
            }
            DateTimeParts p;
            if (!parseDateTime(text, p)) return false;
            out = formatDateTime(p);
            return true;
        }
        case FieldType::String: break;
    }
    return false;
}

// Blank and unreadable texts both come back as null; tryFromText is the one that tells them apart.
Cell DataSet::fromText(std::string_view text, FieldType type) {
    Cell out;
    if (!tryFromText(text, type, out)) return Cell{};
    return out;
}

// ----------------------------------------------------------------- Field ----

namespace {
const FieldDef& defAt(const std::vector<FieldDef>& defs, int index) {
    // The negative test comes before the cast, which would turn -1 into a huge index. Some callers
    // use this function for the range check alone and drop the result.
    if (index < 0 || static_cast<std::size_t>(index) >= defs.size()) {
        throw DataSetError("field index " + std::to_string(index) + " out of range");
    }
    return defs[static_cast<std::size_t>(index)];
}
}  // namespace

// A Field holds its set and a column number, not a value, so it follows the cursor and the open
// edit. Columns after a removed one move down by one, so fields should be taken anew after
// removeField.
const std::string& Field::name() const { return defAt(ds_->defs_, index_).name; }
FieldType Field::type() const { return defAt(ds_->defs_, index_).type; }
bool Field::isNull() const { return std::holds_alternative<std::monostate>(value()); }
const Cell& Field::value() const { return ds_->currentCell(index_); }
std::string Field::asString() const { return DataSet::textForm(value(), type()); }

// Null and blank texts read as 0, and fractions are rounded rather than cut. A date gives its
// serial number, rounded too: 2024-03-05 18:00:00 is 45356.75 and reads as 45357.
std::int64_t Field::asInteger() const {
    const Cell& v = value();
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (std::holds_alternative<std::monostate>(v)) return 0;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    const FieldDef& def = defAt(ds_->defs_, index_);
    double d = 0;
    if (auto* f = std::get_if<double>(&v)) {
        d = *f;
    } else if (type() == FieldType::DateTime) {
        d = asFloat();
    } else {
        // The other kinds have been dealt with above, so the cell holds a text here and the get
        // cannot throw.
        const auto& s = std::get<std::string>(v);
        if (trim(s).empty()) return 0;
        std::int64_t n = 0;
        if (parseInt64Text(s, n)) return n;
        conversionError({def.name, FieldType::Integer, 0}, s);
    }
    const double r = std::nearbyint(d);
    // The same range test as in coerce, needed before the cast for the same reason.
    if (!std::isfinite(r) || r >= 9.2233720368547758e18 || r < -9.2233720368547758e18) {
        conversionError({def.name, FieldType::Integer, 0}, formatNumber15(d));
    }
    return static_cast<std::int64_t>(r);
}

double Field::asFloat() const {
    const Cell& v = value();
    if (auto* f = std::get_if<double>(&v)) return *f;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    if (std::holds_alternative<std::monostate>(v)) return 0.0;
    const auto& s = std::get<std::string>(v);
    // A DateTime cell holds a text, which is turned into its serial number; if it does not read as
    // a date it is tried as a plain number below.
    if (type() == FieldType::DateTime) {
        DateTimeParts p;
        if (parseDateTime(s, p)) return serialFromDate(p);
    }
    if (trim(s).empty()) return 0.0;
    double d = 0;
    if (parseDoubleText(s, d)) return d;
    conversionError({name(), FieldType::Float, 0}, s);
}

// Null and blank texts read as false, and numbers as true unless they are zero. Other texts must
// be ones parseBooleanText knows, or this throws.
bool Field::asBoolean() const {
    const Cell& v = value();
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
    if (auto* f = std::get_if<double>(&v)) return *f != 0;
    if (std::holds_alternative<std::monostate>(v)) return false;
    const auto& s = std::get<std::string>(v);
    if (trim(s).empty()) return false;
    bool b = false;
    if (parseBooleanText(s, b)) return b;
    conversionError({name(), FieldType::Boolean, 0}, s);
}

void Field::setValue(Cell v) { ds_->setCurrentCell(index_, std::move(v)); }

void Field::setString(std::string_view v) { setValue(Cell{std::string(v)}); }

// --------------------------------------------------------------- DataSet ----

void DataSet::requireBrowse(const char* what) const {
    // Guards changes to the columns: pending_ has one cell per field, and adding or removing a
    // field during an edit would leave it with the wrong number of cells.
    if (state_ != State::Browse) {
        throw DataSetError(std::string(what) + ": dataset is in insert or edit state");
    }
}

// Called before the cursor moves or rows change. An open row is stored if a field was set and
// dropped otherwise, so append followed directly by next leaves no empty row behind.
void DataSet::checkBrowseMode() {
    if (state_ == State::Browse) return;
    if (modified_) {
        post();
    } else {
        cancel();
    }
}

// Restores the rule that cursor_ is a valid row, or 0 with both flags set when there are none.
// With rows left it does not touch the flags, so the callers set those themselves.
void DataSet::updateFlags() {
    if (rows_.empty()) {
        cursor_ = 0;
        bof_ = eof_ = true;
    } else if (cursor_ >= rows_.size()) {
        cursor_ = rows_.size() - 1;
    }
}

void DataSet::addField(std::string name, FieldType type, int size) {
    requireBrowse("addField");
    // A negative size is stored as 0, which means no limit.
    defs_.push_back(FieldDef{std::move(name), type, size < 0 ? 0 : size});
    // Existing rows get a null in the new column, which keeps one cell per definition in every
    // row.
    for (auto& row : rows_) row.emplace_back();
    // Up to 16 fields byName_ stays empty and names are searched in order. The 17th field brings
    // all of them into the map, and later ones are added singly.
    if (defs_.size() == kNarrowFields + 1)
        reindexFields();
    else if (defs_.size() > kNarrowFields + 1)
        indexField(static_cast<int>(defs_.size()) - 1);
}

// The first of several fields of one name is the one found.
void DataSet::indexField(int index) {
    // emplace leaves an existing entry alone, so the fields must be entered in ascending order for
    // the lowest index to win, as it does in the search in order.
    byName_.emplace(foldedFieldName(defs_[static_cast<std::size_t>(index)].name), index);
}

// A full rebuild is needed after a removal because the indexes of the later fields have shifted.
void DataSet::reindexFields() {
    byName_.clear();
    if (defs_.size() <= kNarrowFields) return;
    for (std::size_t i = 0; i < defs_.size(); ++i) indexField(static_cast<int>(i));
}

// Gives -1 for an unknown name. Both ways of searching have to find the same field, or adding a
// 17th field would change what a name means.
int DataSet::fieldIndex(std::string_view name) const {
    if (defs_.size() > kNarrowFields) {
        const auto found = byName_.find(foldedFieldName(name));
        return found == byName_.end() ? -1 : found->second;
    }
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        if (sameFieldName(defs_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

void DataSet::removeField(std::string_view name) {
    requireBrowse("removeField");
    const int index = fieldIndex(name);
    if (index < 0) throw DataSetError("field '" + std::string(name) + "' not found");
    // The definition and the cell at the same position leave every row together; the name map is
    // wrong from here until reindexFields has run.
    defs_.erase(defs_.begin() + index);
    for (auto& row : rows_) row.erase(row.begin() + index);
    reindexFields();
}

// An open edit is dropped without being stored, since clearRows also resets the editing state.
void DataSet::clear() {
    clearRows();
    defs_.clear();
    byName_.clear();
}

std::vector<std::vector<Cell>> DataSet::takeRows() {
    // This comes first so that a changed row still being edited is stored and goes along with the
    // others.
    checkBrowseMode();
    std::vector<std::vector<Cell>> rows = std::move(rows_);
    // The vector moved from has no promised contents, so it is emptied and the cursor and flags
    // are reset. The fields stay.
    clearRows();
    return rows;
}

void DataSet::clearRows() {
    rows_.clear();
    pending_.clear();
    state_ = State::Browse;
    modified_ = false;
    // With the rows gone updateFlags puts the cursor at 0 and raises both flags.
    pendingAt_ = savedCursor_ = 0;
    updateFlags();
}

void DataSet::first() {
    checkBrowseMode();
    cursor_ = 0;
    bof_ = true;
    // With at least one row eof_ is off, even when that row is also the last; next has to be
    // called on it to raise the flag.
    eof_ = rows_.empty();
}

void DataSet::last() {
    checkBrowseMode();
    cursor_ = rows_.empty() ? 0 : rows_.size() - 1;
    // Unlike arriving at the last row through next, last raises eof_ at once.
    eof_ = true;
    bof_ = rows_.empty();
}

void DataSet::next() {
    checkBrowseMode();
    if (rows_.empty()) {
        updateFlags();
        return;
    }
    // With two rows, first gives row 0, next gives row 1, and another next raises eof_ while the
    // cursor stays on row 1. A loop that tests eof_ after each step thus sees both rows once.
    if (cursor_ + 1 < rows_.size()) {
        ++cursor_;
        eof_ = false;
    } else {
        eof_ = true;
    }
    bof_ = false;
}

void DataSet::prior() {
    checkBrowseMode();
    if (rows_.empty()) {
        updateFlags();
        return;
    }
    // The mirror of next: at row 0 the cursor stays and bof_ is raised, so a loop backwards ends
    // after that row was seen.
    if (cursor_ > 0) {
        --cursor_;
        bof_ = false;
    } else {
        bof_ = true;
    }
    eof_ = false;
}

void DataSet::moveTo(std::size_t row) {
    // Ending the edit before the range test matters: with three rows and a changed appended row
    // still open, row 3 exists only once that row has been stored.
    checkBrowseMode();
    if (row >= rows_.size()) {
        throw DataSetError("row " + std::to_string(row) + " out of range (" + std::to_string(rows_.size()) +
                           " rows)");
    }
    cursor_ = row;
    bof_ = eof_ = false;
}

Field DataSet::field(std::string_view name) {
    const int index = fieldIndex(name);
    if (index < 0) throw DataSetError("field '" + std::string(name) + "' not found");
    return Field(*this, index);
}

Field DataSet::field(int index) {
    // Checks the index now, so that a bad one fails here rather than at the first use of the
    // Field.
    defAt(defs_, index);
    return Field(*this, index);
}

// Reads the stored rows only; values of a row still being edited show up here after post.
const Cell& DataSet::cell(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        throw DataSetError("row " + std::to_string(row) + " out of range");
    }
    defAt(defs_, column);
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

const Cell& DataSet::currentCell(int index) const {
    defAt(defs_, index);
    // During an insert the new row is not in rows_ and cursor_ can be one past the end, so the
    // pending row has to be asked first.
    if (state_ != State::Browse) return pending_[static_cast<std::size_t>(index)];
    if (rows_.empty()) return kNullCell;  // no current row: every field reads null
    return rows_[cursor_][static_cast<std::size_t>(index)];
}

void DataSet::setCurrentCell(int index, Cell v) {
    const FieldDef& def = defAt(defs_, index);
    if (state_ == State::Browse) {
        throw DataSetError("cannot set field '" + def.name + "': dataset not in edit or insert mode");
    }
    // A failed conversion throws before the assignment, which leaves the pending cell and
    // modified_ as they were.
    pending_[static_cast<std::size_t>(index)] = isOfFieldType(v, def) ? std::move(v) : coerce(std::move(v), def);
    modified_ = true;
}

void DataSet::append() {
    checkBrowseMode();
    // Kept for cancel, which goes back to this row; the new row has no place in rows_ until post.
    savedCursor_ = cursor_;
    pending_.assign(defs_.size(), Cell{});
    pendingAt_ = rows_.size();
    cursor_ = pendingAt_;
    state_ = State::Insert;
    modified_ = false;
    bof_ = eof_ = false;
}

void DataSet::insert() {
    checkBrowseMode();
    savedCursor_ = cursor_;
    pending_.assign(defs_.size(), Cell{});
    // The new row will go in front of the current one, which moves down by one when the row is
    // posted.
    pendingAt_ = rows_.empty() ? 0 : cursor_;
    cursor_ = pendingAt_;
    state_ = State::Insert;
    modified_ = false;
    bof_ = eof_ = false;
}

void DataSet::edit() {
    // With an edit or insert already open this does nothing, so values set so far are kept.
    if (state_ != State::Browse) return;
    if (rows_.empty()) {
        insert();
        return;
    }
    // Work goes on in a copy, so cancel merely has to drop it and the stored row stays untouched
    // until post.
    pending_ = rows_[cursor_];
    pendingAt_ = cursor_;
    state_ = State::Edit;
    modified_ = false;
}

void DataSet::post() {
    switch (state_) {
        case State::Browse: throw DataSetError("post: dataset not in edit or insert mode");
        case State::Insert:
            // pendingAt_ may equal the number of rows, which puts the row at the end, as append
            // wants. Rows from this position on move down by one.
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(pendingAt_), std::move(pending_));
            break;
        case State::Edit: rows_[pendingAt_] = std::move(pending_); break;
    }
    pending_.clear();
    cursor_ = pendingAt_;
    state_ = State::Browse;
    modified_ = false;
    bof_ = eof_ = false;
}

void DataSet::cancel() {
    if (state_ == State::Browse) return;
    // An insert goes back to the row that was current before it; an edit stays on its own row.
    cursor_ = state_ == State::Insert ? savedCursor_ : pendingAt_;
    pending_.clear();
    state_ = State::Browse;
    modified_ = false;
    bof_ = eof_ = rows_.empty();
    updateFlags();
}

// During an insert only the unsaved row is dropped and no stored row is deleted. During an edit
// the changes are dropped and then the stored row goes too.
void DataSet::deleteRecord() {
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (rows_.empty()) throw DataSetError("delete: dataset is empty");
    // The following row moves up under the cursor. After deleting the last of three rows cursor_
    // is 2 with two rows left, and updateFlags sets it to 1.
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    bof_ = eof_ = rows_.empty();
    updateFlags();
}

void DataSet::appendRow(std::vector<Cell> values) {
    checkBrowseMode();
    if (values.size() != defs_.size()) {
        throw DataSetError("appendRow: " + std::to_string(values.size()) + " values for " +
                           std::to_string(defs_.size()) + " fields");
    }
    // All values are converted before the row is added, so one that cannot be converted throws and
    // leaves the rows as they were.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!isOfFieldType(values[i], defs_[i])) values[i] = coerce(std::move(values[i]), defs_[i]);
    rows_.push_back(std::move(values));
    cursor_ = rows_.size() - 1;
    bof_ = eof_ = false;
}

// spec lists fields separated by ';', the most important first, each with an optional asc or desc,
// as in "Title desc; Year". Names are resolved before any row moves, so an unknown one throws with
// the order intact.
void DataSet::sortBy(std::string_view spec) {
    checkBrowseMode();
    struct Key {
        int index;
        bool descending;
    };
    std::vector<Key> keys;
    std::size_t start = 0;
    // start may equal the size, where substr gives an empty part; the last part sets start to one
    // past the size, which ends the loop. Empty parts, as after a closing ';', are skipped.
    while (start <= spec.size()) {
        auto end = spec.find(';', start);
        if (end == std::string_view::npos) end = spec.size();
        std::string_view part = trim(spec.substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        bool descending = false;
        const auto blank = part.find_last_of(" \t");
        if (blank != std::string_view::npos) {
            const std::string word = LowerAscii(part.substr(blank + 1));
            // The last word is cut off only when it is asc or desc, so a field name with a blank,
            // such as "unit price", is looked up whole.
            if (word == "desc" || word == "asc") {
                descending = word == "desc";
                part = trim(part.substr(0, blank));
            }
        }
        const int index = fieldIndex(part);
        if (index < 0) throw DataSetError("sortBy: field '" + std::string(part) + "' not found");
        keys.push_back({index, descending});
    }
    // A stable sort keeps rows with equal keys in their present order, so a spec without any keys
    // changes nothing.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const std::vector<Cell>& a, const std::vector<Cell>& b) {
        for (const Key& k : keys) {
            const auto i = static_cast<std::size_t>(k.index);
            const int c = compareCells(a[i], b[i], defs_[i].type);
            // Equal values move on to the next key, and both tests are strict, as the sort
            // requires. Descending turns the whole order round, so nulls come last there.
            if (c != 0) return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    // The old row number now stands for some other row, so the cursor goes back to the start.
    first();
}

}  // namespace orvo
