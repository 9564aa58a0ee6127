/*
 * Gives a SQLite connection the functions that Jet SQL calls, and rewrites statement text so that
 * calls whose names are SQLite keywords still parse. RegisterJetFunctions has to run on a
 * connection before rewritten SQL is prepared there, because RewriteJetSql emits jet_ names that
 * it registers. Arguments are turned by valueText, numberOf or dateOf into a string, a double or a
 * JDate, worked on in that form, and handed back through the sqlite3_result calls. Dates leave as
 * text that parseDateText reads again, so date calls can be nested. The scalar functions keep no
 * state between calls, while the sums share one SumState per aggregate between their step, inverse
 * and result callbacks.
 */
#include "data/jet_functions.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "common/exact_sum.h"

namespace orvo {
namespace {

namespace chr = std::chrono;

// ---------------------------------------------------------------- texts

std::string_view trimBlanks(std::string_view s) {
    // The result is a view into the caller's bytes, so the text behind it has to outlive it.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Byte offsets of the characters of a UTF-8 text, plus the end offset.
std::vector<std::size_t> charStarts(std::string_view s) {
    // The vector holds one entry more than there are characters, so callers take size() - 1 as the
    // count and can use starts[count] as the end. For "1月", one byte followed by three, it is {0,
    // 1, 4}: two characters.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Continuation bytes have the bit form 10xxxxxx; whatever else comes begins a character.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
    }
    out.push_back(s.size());
    return out;
}

// The general text form of a number: whole values without a decimal part,
// others with up to 15 significant digits.
std::string numberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to 0 as well, so it comes out as "0" and not "-0".
    if (v == 0) return "0";
    char buf[64];
    // From 1e15 up a whole value goes to the %.15G branch instead and gets an exponent: 1e15
    // becomes "1E+15".
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.15G", v);
    std::string s = buf;
    // "1.5E+020"-style exponents as Jet writes them: "1.5E+20".
    auto e = s.find('E');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string ex = s.substr(e + 1);
        char sign = '+';
        // The sign is set aside while leading zeros go from the exponent, then put back: 0.00001
        // prints as "1E-05" and ends as "1E-5". The loop keeps one digit at least.
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
            sign = ex[0];
            ex.erase(0, 1);
        }
        while (ex.size() > 1 && ex[0] == '0') ex.erase(0, 1);
        s = mant + "E" + sign + ex;
    }
    return s;
}

// Text form of any value as Jet would convert it to text.
std::string valueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return numberText(sqlite3_value_double(v));
        case SQLITE_NULL:
            return {};
        default: {
            // The pointer is fetched before the byte count, the order SQLite asks for, since
            // fetching it may convert the value. SQLite gives a null pointer for a zero-length
            // blob, which becomes an empty text here.
            const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
            int n = sqlite3_value_bytes(v);
            return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
        }
    }
}

// A text read as a number the way Jet's conversions read it: blanks around,
// an optional sign, digits with optional thousands separators, an optional
// decimal part and exponent.
std::optional<double> parseNumber(std::string_view text) {
    std::string_view s = trimBlanks(text);
    if (s.empty()) return std::nullopt;
    std::string clean;
    std::size_t i = 0;
    // clean collects a form that strtod understands: sign, digits and point are kept, separators
    // dropped, and an exponent mark of d or D written as e. "1,234.5" becomes "1234.5" and "1.5D3"
    // becomes "1.5e3".
    if (s[i] == '+' || s[i] == '-') clean += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            clean += c;
            digits = true;
        } else if (c == ',' && !point && digits) {
            // Separators are accepted wherever they follow a digit and precede the point, with no
            // check on groups of three, so "1,2,3" reads as 123.
            continue;
        } else if (c == '.' && !point) {
            clean += c;
            point = true;
        } else {
            break;
        }
    }
    // At least one digit is needed on either side of the point, so "-" and "." are refused while
    // "5." and ".5" pass.
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string ex = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
        bool exDigits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            ex += s[j++];
            exDigits = true;
        }
        // An exponent mark with no digits makes the whole text unreadable here, whereas fnVal
        // drops the mark and keeps the number before it.
        if (!exDigits) return std::nullopt;
        clean += ex;
        i = j;
    }
    // Leftover characters mean the text is no number: "12abc" gives nothing instead of 12.
    if (i != s.size()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(clean.c_str(), &end);
    // A number too large for a double comes back from strtod as infinity and counts as unreadable.
    if (!end || *end != '\0' || std::isinf(v)) return std::nullopt;
    return v;
}

// A value as a number; nothing for null or a text that is no number.
std::optional<double> numberOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            // Integers beyond 2^53 may lose their lowest digits in this conversion.
            return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_NULL:
            return std::nullopt;
        default:
            return parseNumber(valueText(v));
    }
}

// ---------------------------------------------------------------- dates

struct JDate {
    // The default date is 1899-12-30, the day with serial 0.
    int y = 1899, m = 12, d = 30;
    int hh = 0, mi = 0, ss = 0;
    // Tells that a time of day came with the value. dateText needs both this flag and a nonzero
    // time before it prints one.
    bool hasTime = false;
};

// The fields must form a real calendar date. The conversion itself does not check; validDate does
// that for parsed text.
chr::sys_days daysOf(const JDate& t) {
    return chr::sys_days(chr::year(t.y) / chr::month(static_cast<unsigned>(t.m)) /
                         chr::day(static_cast<unsigned>(t.d)));
}

// Seconds since 1970-01-01 00:00:00 with no time zone applied, negative for earlier dates.
// fromSeconds is the way back.
long long secondsOf(const JDate& t) {
    return static_cast<long long>(daysOf(t).time_since_epoch().count()) * 86400LL + t.hh * 3600LL +
           t.mi * 60LL + t.ss;
}

// Splits a second count into a day and a time of day from 0 to 86399. The flag passed in can only
// add hasTime; a nonzero time sets it regardless.
JDate fromSeconds(long long secs, bool hasTime) {
    // Division has to round down, not toward zero, for moments before 1970. With secs = -1 the day
    // is -1 and the rest 86399, which is 23:59:59 on 1969-12-31.
    long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    long long rest = secs - days * 86400;
    chr::year_month_day ymd{chr::sys_days(chr::days(days))};
    JDate t;
    t.y = static_cast<int>(ymd.year());
    t.m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hh = static_cast<int>(rest / 3600);
    t.mi = static_cast<int>(rest % 3600 / 60);
    t.ss = static_cast<int>(rest % 60);
    t.hasTime = hasTime || rest != 0;
    return t;
}

const chr::sys_days kSerialZero = chr::sys_days(chr::year(1899) / chr::December / chr::day(30));

// Jet day serial: whole days since 1899-12-30, the fraction the time of day.
JDate fromSerial(double serial) {
    // floor keeps the fraction between 0 and 1 for negative serials too: -0.25 is day -1 plus
    // 0.75, so 1899-12-29 18:00. Serial 1.5 gives 1899-12-31 12:00.
    double whole = std::floor(serial);
    // A fraction just below 1 can round to 86400 seconds. Adding it to the day count before the
    // split in fromSeconds carries it into the next day instead of giving hour 24.
    long long secs = std::llround((serial - whole) * 86400.0);
    long long base = static_cast<long long>(kSerialZero.time_since_epoch().count()) +
                     static_cast<long long>(whole);
    return fromSeconds(base * 86400LL + secs, secs != 0);
}

// Years run from 1 to 9999, and ok() settles the length of the month, so 2023-02-29 is refused and
// 2024-02-29 passes.
bool validDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    return chr::year_month_day(chr::year(y) / chr::month(static_cast<unsigned>(m)) /
                               chr::day(static_cast<unsigned>(d)))
        .ok();
}

// Reads up to maxDigits digits at i, moving i past them. On failure i and out have already
// changed, so callers have to give up instead of trying another form from the same place. The
// callers ask for four digits at most, which keeps v far from overflow.
bool readInt(std::string_view s, std::size_t& i, int minDigits, int maxDigits, int& out) {
    int n = 0, v = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    out = v;
    return n >= minDigits;
}

// 'yyyy-mm-dd', 'yyyy/m/d', 'yyyy.mm.dd', each with an optional time
// ' hh:mm[:ss[.fff]]' (or 'T' between).
std::optional<JDate> parseDateText(std::string_view text) {
    std::string_view s = trimBlanks(text);
    std::size_t i = 0;
    JDate t;
    // Exactly four digits are taken for the year. In "20245-01-01" the fifth digit is left over
    // and fails the separator test that follows.
    if (!readInt(s, i, 4, 4, t.y)) return std::nullopt;
    if (i >= s.size() || (s[i] != '-' && s[i] != '/' && s[i] != '.')) return std::nullopt;
    // The second separator has to match the first, so "2024-01/05" is refused.
    char sep = s[i++];
    if (!readInt(s, i, 1, 2, t.m)) return std::nullopt;
    if (i >= s.size() || s[i] != sep) return std::nullopt;
    ++i;
    if (!readInt(s, i, 1, 2, t.d)) return std::nullopt;
    if (!validDate(t.y, t.m, t.d)) return std::nullopt;
    if (i == s.size()) return t;
    // After the first blank or T, a whole run of them is skipped, but a time must then follow.
    // Trailing blanks cannot get here because trimBlanks has removed them.
    if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
    while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
    if (!readInt(s, i, 1, 2, t.hh)) return std::nullopt;
    if (i >= s.size() || s[i] != ':') return std::nullopt;
    ++i;
    if (!readInt(s, i, 1, 2, t.mi)) return std::nullopt;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readInt(s, i, 1, 2, t.ss)) return std::nullopt;
        // Fractions of a second are skipped without rounding, and a point with no digits after it
        // is accepted.
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        }
    }
    // The range checks are needed because readInt lets two-digit values up to 99 through.
    if (i != s.size() || t.hh > 23 || t.mi > 59 || t.ss > 59) return std::nullopt;
    t.hasTime = true;
    return t;
}

// A value as a date: a date text, a numeric text or a number (day serial).
std::optional<JDate> dateOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return fromSerial(sqlite3_value_double(v));
        case SQLITE_NULL:
            return std::nullopt;
        default: {
            std::string text = valueText(v);
            // The date form is tried before the number form. "2024" lacks a separator, fails as a
            // date, and is then taken as day serial 2024, which is 1905-07-16.
            if (auto t = parseDateText(text)) return t;
            if (auto n = parseNumber(text)) return fromSerial(*n);
            return std::nullopt;
        }
    }
}

// Midnight is written as a bare date even when hasTime is set, so adding 24 hours to "2024-01-05"
// gives "2024-01-06". Both forms are ones parseDateText reads.
std::string dateText(const JDate& t) {
    char buf[40];
    if (t.hasTime && (t.hh || t.mi || t.ss))
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.y, t.m, t.d, t.hh, t.mi, t.ss);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.y, t.m, t.d);
    return buf;
}

// c_encoding counts from Sunday as 0, hence the added 1; Saturday is 7. Name tables are indexed
// with this value minus 1.
int weekdayOf(const JDate& t) {  // 1 = Sunday
    return static_cast<int>(chr::weekday(daysOf(t)).c_encoding()) + 1;
}

// 1 January is day 1; 2024-03-01 gives 60 days of distance plus 1, so 61.
int dayOfYear(const JDate& t) {
    JDate jan1{t.y, 1, 1};
    return static_cast<int>((daysOf(t) - daysOf(jan1)).count()) + 1;
}

// Week 1 is the one holding 1 January, and a new week starts on Sunday. If 1 January is a
// Saturday, weekdayOf gives 7 and 2 January already comes out as (1 + 6) / 7 + 1 = 2.
int weekOfYear(const JDate& t) {
    JDate jan1{t.y, 1, 1};
    return (dayOfYear(t) - 1 + weekdayOf(jan1) - 1) / 7 + 1;
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Bad };

// Codes compare without regard to case or surrounding blanks. "m" means month and "n" minute. A
// NULL turns into an empty text and so ends as Bad, which callers must report as an error.
Interval intervalOf(sqlite3_value* v) {
    std::string s = LowerAscii(trimBlanks(valueText(v)));
    if (s == "yyyy") return Interval::Year;
    if (s == "q") return Interval::Quarter;
    if (s == "m") return Interval::Month;
    if (s == "y") return Interval::DayOfYear;
    if (s == "d") return Interval::Day;
    if (s == "w") return Interval::Weekday;
    if (s == "ww") return Interval::Week;
    if (s == "h") return Interval::Hour;
    if (s == "n") return Interval::Minute;
    if (s == "s") return Interval::Second;
    return Interval::Bad;
}

// Works on a copy of the date, so the time of day and hasTime carry over unchanged.
JDate addMonths(JDate t, long long months) {
    // Months are counted from zero so that division splits year and month cleanly. For 2024-01-31
    // plus 1 month the total is 24289, giving year 2024, remainder 1, month 2, and the day is then
    // cut to 29.
    long long total = static_cast<long long>(t.y) * 12 + (t.m - 1) + months;
    t.y = static_cast<int>(total / 12);
    t.m = static_cast<int>(total % 12) + 1;
    // The day is clamped to the end of the month, as Jet does.
    auto last = chr::year_month_day_last(chr::year(t.y) / chr::month(static_cast<unsigned>(t.m)) /
                                         chr::last);
    t.d = std::min(t.d, static_cast<int>(static_cast<unsigned>(last.day())));
    return t;
}

// ---------------------------------------------------------------- format

// Decimal digits of |v| rounded half away from zero at `decimals` places,
// working on the 15-significant-digit decimal form (so 1.005 rounds to 1.01
// as it reads). Returns {integer digits, fraction digits}.
std::pair<std::string, std::string> fixedDigits(double v, int decimals) {
    v = std::fabs(v);
    std::string intPart = "0", frac(static_cast<std::size_t>(decimals), '0');
    // Zero has no leading digit to scale from, and NaN and infinity print no digits to parse, so
    // these leave with "0" and a zero-filled fraction.
    if (v == 0 || std::isnan(v) || std::isinf(v)) return {intPart, frac};
    char buf[64];
    // Printing 15 significant digits first removes binary noise. 1.005 is stored slightly below
    // that value but prints as 1.00500000000000e+00, so the digit deciding the rounding is a 5.
    std::snprintf(buf, sizeof buf, "%.14e", v);  // d.dddddddddddddde+XX
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    // p stands on the 'e', and atoi reads the signed exponent behind it.
    int exp10 = std::atoi(p + 1);
    // digits represent 0.d1d2... * 10^(exp10 + 1)
    int pointPos = exp10 + 1;  // number of digits before the decimal point
    std::string all;           // integer digits followed by fraction digits
    int intCount;
    if (pointPos <= 0) {
        // A value below 1 gets its missing zeros, then one integer digit. For 0.05 the exponent is
        // -2 and pointPos -1, so the digits become "0" + "0" + "5...", read as 0.05.
        all = std::string(static_cast<std::size_t>(-pointPos), '0') + digits;
        all.insert(0, "0");
        intCount = 1;
    } else if (pointPos >= static_cast<int>(digits.size())) {
        // Numbers with more integer places than the 15 known digits are filled up with zeros.
        all = digits + std::string(static_cast<std::size_t>(pointPos) - digits.size(), '0');
        intCount = pointPos;
    } else {
        all = digits;
        intCount = pointPos;
    }
    // keep counts the integer digits plus the wanted decimals. Digits past it matter only through
    // the first one dropped, which decides the rounding.
    std::size_t keep = static_cast<std::size_t>(intCount + decimals);
    if (all.size() < keep) all += std::string(keep - all.size(), '0');
    bool roundUp = all.size() > keep && all[keep] >= '5';
    all.resize(keep);
    if (roundUp) {
        // The carry runs leftwards through nines, and works across the decimal point because all
        // holds no point.
        int i = static_cast<int>(keep) - 1;
        for (; i >= 0; --i) {
            if (all[static_cast<std::size_t>(i)] == '9') {
                all[static_cast<std::size_t>(i)] = '0';
            } else {
                ++all[static_cast<std::size_t>(i)];
                break;
            }
        }
        // The carry ran off the front, so there is one more integer digit: 9.995 at two places
        // goes from "999" to "000", then "1000", split as "10" and "00".
        if (i < 0) {
            all.insert(0, "1");
            ++intCount;
        }
    }
    intPart = all.substr(0, static_cast<std::size_t>(intCount));
    frac = all.substr(static_cast<std::size_t>(intCount));
    while (intPart.size() > 1 && intPart[0] == '0') intPart.erase(0, 1);
    return {intPart, frac};
}

// Splits a pattern on a separator outside quotes and escapes.
std::vector<std::string> splitSections(std::string_view pattern) {
    // There is at least one section, even for an empty pattern, so formatNumber may use
    // sections[0] unchecked. Quotes and backslashes stay in the sections, since
    // formatNumberSection interprets them itself.
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '"') {
            std::size_t j = pattern.find('"', i + 1);
            // An unclosed quote takes the rest of the pattern into the current section, separators
            // included.
            if (j == std::string_view::npos) j = pattern.size() - 1;
            out.back() += pattern.substr(i, j - i + 1);
            i = j;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            out.back() += pattern.substr(i, 2);
            ++i;
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Which kind of pattern: digit placeholders make it numeric, date letters a
// date pattern; quoted and escaped characters do not count.
struct PatternKind {
    bool numeric = false;
    bool date = false;
};

PatternKind kindOf(std::string_view pattern) {
    PatternKind k;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = LowerAscii(pattern[i]);
        if (c == '"') {
            std::size_t j = pattern.find('"', i + 1);
            if (j == std::string_view::npos) break;
            i = j;
        } else if (c == '\\') {
            ++i;
        } else if (c == '0' || c == '#') {
            k.numeric = true;
        } else if (std::strchr("ymdhnsqw", c)) {
            k.date = true;
        }
    }
    // Digit placeholders win over date letters, so a pattern holding both is handled as numeric.
    if (k.numeric) k.date = false;
    return k;
}

// Formats a value that is already without its sign; the caller says through minus whether one
// belongs in front. The section is cut into prefix, run of placeholders and suffix, and the minus
// goes before the prefix.
std::string formatNumberSection(double v, std::string_view section, bool minus) {
    // Units of the section; quoted and escaped characters are literals.
    struct Unit {
        // Marking literals keeps a quoted or escaped '0', '#', '.' or '%' from being taken for a
        // format sign.
        char c;
        bool literal;
    };
    std::vector<Unit> units;
    for (std::size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '"') {
            std::size_t j = section.find('"', i + 1);
            if (j == std::string_view::npos) j = section.size();
            for (std::size_t k = i + 1; k < j; ++k) units.push_back({section[k], true});
            i = j;
        } else if (c == '\\' && i + 1 < section.size()) {
            units.push_back({section[++i], true});
        } else {
            units.push_back({c, false});
        }
    }
    auto placeholder = [&](std::size_t k) {
        return !units[k].literal && (units[k].c == '0' || units[k].c == '#');
    };
    // first equal to units.size() stands for no placeholder found.
    std::size_t first = units.size(), last = 0;
    bool percent = false;
    for (std::size_t k = 0; k < units.size(); ++k) {
        if (placeholder(k)) {
            if (first == units.size()) first = k;
            last = k;
        }
        if (!units[k].literal && units[k].c == '%') percent = true;
    }
    std::string prefix, suffix;
    // Without placeholders the value itself does not show; the section's characters are the
    // result, after a minus where asked for.
    if (first == units.size()) {
        for (const Unit& u : units) prefix += u.c;
        return (minus ? "-" : "") + prefix;
    }
    // A point directly before the first placeholder belongs to the number. In ".00" this moves
    // first back onto the point, so both zeros count as decimals and not as integer digits.
    if (first > 0 && !units[first - 1].literal && units[first - 1].c == '.') --first;
    for (std::size_t k = 0; k < first; ++k) prefix += units[k].c;
    for (std::size_t k = last + 1; k < units.size(); ++k) suffix += units[k].c;

    // The run of placeholders: '0' a digit always shown, '#' a digit shown
    // when significant, ',' between integer digits groups thousands.
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool grouping = false, seenPoint = false, seenDigit = false;
    for (std::size_t k = first; k <= last; ++k) {
        if (units[k].literal) continue;
        char c = units[k].c;
        if (c == '.') {
            seenPoint = true;
        } else if (c == ',') {
            // A comma groups only after a digit placeholder and before the point.
            if (seenDigit && !seenPoint) grouping = true;
        } else if (c == '0' || c == '#') {
            if (seenPoint) {
                ++maxFrac;
                if (c == '0') ++minFrac;
            } else if (c == '0') {
                ++minInt;
            }
            seenDigit = true;
        }
    }
    // Scaling comes before rounding so that the decimals refer to the percentage: 0.125 under
    // "0.00%" becomes 12.5 and prints as "12.50%". The sign itself sits in the prefix or suffix.
    if (percent) v *= 100.0;
    // The value is rounded to the most decimals the section allows, then trailing zeros are
    // dropped down to the number of '0' placeholders. 1.5 under "0.0##" gives "500", cut to "5".
    auto [intDigits, frac] = fixedDigits(v, maxFrac);
    while (static_cast<int>(frac.size()) > minFrac && frac.back() == '0') frac.pop_back();
    // A lone zero before the point shows only if a '0' asks for it: 0.5 under "#.##" gives ".5".
    // With "000" the padding below turns 7 into "007".
    if (intDigits == "0" && minInt == 0) intDigits.clear();
    while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, "0");
    if (grouping && intDigits.size() > 3) {
        std::string grouped;
        const std::size_t n = intDigits.size();
        for (std::size_t k = 0; k < n; ++k) {
            grouped += intDigits[k];
            // rest is the number of digits still to come; a comma goes where that is a multiple of
            // three and not zero.
            std::size_t rest = n - 1 - k;
            if (rest > 0 && rest % 3 == 0) grouped += ',';
        }
        intDigits = grouped;
    }
    std::string number = intDigits;
    if (seenPoint) number += "." + frac;  // Jet keeps the point even when no decimal is shown
    return (minus ? "-" : "") + prefix + number + suffix;
}

// Sections are positive, negative and zero, in that order. A missing or empty one falls back to
// the first.
std::string formatNumber(double v, std::string_view pattern) {
    std::vector<std::string> sections = splitSections(pattern);
    // The negative section gets the value without its sign and no minus is added, so the section
    // supplies its own mark: -3 under "0.00;(0.00)" gives "(3.00)". Through the first section the
    // same value would give "-3.00".
    if (v < 0 && sections.size() >= 2 && !sections[1].empty())
        return formatNumberSection(-v, sections[1], false);
    if (v == 0 && sections.size() >= 3 && !sections[2].empty())
        return formatNumberSection(v, sections[2], false);
    return formatNumberSection(std::fabs(v), sections[0], v < 0);
}

// Month and day names as Jet writes them under the Chinese (PRC) locale the
// book's users work in: "mmm" 1月, "mmmm" 一月, "ddd" 周日, "dddd" 星期日.
constexpr const char* kMonthAbbrev[12] = {"1月", "2月", "3月", "4月",  "5月",  "6月",
                                          "7月", "8月", "9月", "10月", "11月", "12月"};
constexpr const char* kMonthNames[12] = {"一月", "二月", "三月", "四月",   "五月",   "六月",
                                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
// Both day tables start with Sunday to match weekdayOf.
constexpr const char* kDayAbbrev[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
constexpr const char* kDayNames[7] = {"星期日", "星期一", "星期二", "星期三",
                                      "星期四", "星期五", "星期六"};

constexpr char kShortDatePattern[] = "yyyy-mm-dd";
// The quotes are part of the pattern and mark the characters between the fields as literals.
constexpr char kLongDatePattern[] = "yyyy\"年\"m\"月\"d\"日\"";

// Works in three passes: cut the pattern into tokens, decide which month tokens mean minutes, then
// write them out. The second pass needs the neighbouring tokens, which is why output waits for the
// complete list.
std::string formatDate(const JDate& t, std::string_view pattern) {
    struct Token {
        char letter;  // 0 for a literal
        int count;
        std::string text;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        char lc = LowerAscii(c);
        if (c == '"') {
            std::size_t j = pattern.find('"', i + 1);
            if (j == std::string_view::npos) j = pattern.size();
            tokens.push_back({0, 0, std::string(pattern.substr(i + 1, j - i - 1))});
            i = j;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            tokens.push_back({0, 0, std::string(1, pattern[++i])});
        } else if (std::strchr("ymdhnsqw", lc) && lc != 0) {
            // strchr also finds its own terminator, so the condition above tests lc against 0
            // separately. The run of equal letters, in either case, becomes one token whose length
            // picks the form.
            std::size_t j = i;
            while (j < pattern.size() && LowerAscii(pattern[j]) == lc) ++j;
            tokens.push_back({lc, static_cast<int>(j - i), {}});
            i = j - 1;
        } else {
            tokens.push_back({0, 0, std::string(1, c)});
        }
    }
    // 'm' next to hours or before seconds means minutes.
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        // Runs of three or more m stay month names wherever they stand.
        if (tokens[k].letter != 'm' || tokens[k].count > 2) continue;
        bool minutes = false;
        // Looks at the nearest field before, passing over literals such as ':'. In "hh:mm" that is
        // 'h', so mm means minutes; in "yyyy-mm" it is 'y'. If this finds no hour, the next field
        // is checked for seconds, as in "mm:ss".
        for (std::size_t b = k; b-- > 0;) {
            if (tokens[b].letter == 0) continue;
            minutes = tokens[b].letter == 'h';
            break;
        }
        for (std::size_t a = k + 1; !minutes && a < tokens.size(); ++a) {
            if (tokens[a].letter == 0) continue;
            minutes = tokens[a].letter == 's';
            break;
        }
        if (minutes) tokens[k].letter = 'n';
    }
    auto num = [](int v, int width) {
        char buf[16];
        std::snprintf(buf, sizeof buf, width == 2 ? "%02d" : (width == 4 ? "%04d" : "%d"), v);
        return std::string(buf);
    };
    std::string out;
    for (const Token& tk : tokens) {
        int two = tk.count >= 2 ? 2 : 1;
        switch (tk.letter) {
            case 0: out += tk.text; break;
            case 'y':
                if (tk.count >= 3) out += num(t.y, 4);
                else if (tk.count == 2) out += num(t.y % 100, 2);
                else out += num(dayOfYear(t), 1);
                break;
            case 'm':
                if (tk.count >= 4) out += kMonthNames[t.m - 1];
                else if (tk.count == 3) out += kMonthAbbrev[t.m - 1];
                else out += num(t.m, two);
                break;
            // Runs of five or more call this function again with a fixed pattern whose own d runs
            // are one or two long, so the recursion ends after one level.
            case 'd':
                // d, dd: the day; ddd, dddd: the weekday's name; ddddd: the
                // short date; dddddd: the long date.
                if (tk.count >= 6) out += formatDate(t, kLongDatePattern);
                else if (tk.count == 5) out += formatDate(t, kShortDatePattern);
                else if (tk.count == 4) out += kDayNames[weekdayOf(t) - 1];
                else if (tk.count == 3) out += kDayAbbrev[weekdayOf(t) - 1];
                else out += num(t.d, two);
                break;
            case 'h': out += num(t.hh, two); break;
            case 'n': out += num(t.mi, two); break;
            case 's': out += num(t.ss, two); break;
            case 'q': out += num((t.m - 1) / 3 + 1, 1); break;
            // A single w gives the weekday number, 1 for Sunday; two or more give the week of the
            // year.
            case 'w': out += num(tk.count >= 2 ? weekOfYear(t) : weekdayOf(t), 1); break;
            default: break;
        }
    }
    return out;
}

// ---------------------------------------------------------------- results

void resultText(sqlite3_context* ctx, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because callers pass
    // strings that end with the call.
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// ---------------------------------------------------------------- functions

void fnIsNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

// A value that is not NULL goes back as it is, keeping its type; the replacement is handed on the
// same way.
void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1) sqlite3_result_value(ctx, argv[1]);
    else sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// Whole-number conversions round half to even, as Jet's CLng and CInt do.
void wholeNumber(sqlite3_context* ctx, sqlite3_value* v, double lo, double hi) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Integers are checked and returned without going through numberOf, as they need no rounding.
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        sqlite3_int64 i = sqlite3_value_int64(v);
        if (static_cast<double>(i) < lo || static_cast<double>(i) > hi)
            return sqlite3_result_error(ctx, "overflow", -1);
        return sqlite3_result_int64(ctx, i);
    }
    auto n = numberOf(v);
    if (!n) return sqlite3_result_error(ctx, "type mismatch", -1);
    // Under the default rounding mode nearbyint sends ties to the even neighbour: 2.5 becomes 2
    // and 3.5 becomes 4. The range is tested after rounding, so 32767.4 fits a 16-bit result and
    // 32767.5 overflows.
    double r = std::nearbyint(*n);
    if (r < lo || r > hi) return sqlite3_result_error(ctx, "overflow", -1);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
}

void fnClng(sqlite3_context* ctx, int, sqlite3_value** argv) {
    wholeNumber(ctx, argv[0], -2147483648.0, 2147483647.0);
}

void fnCint(sqlite3_context* ctx, int, sqlite3_value** argv) {
    wholeNumber(ctx, argv[0], -32768.0, 32767.0);
}

// Texts have to be numbers from end to end here: "12abc" is a type mismatch, while fnVal answers
// 12.
void fnCdbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    auto n = numberOf(argv[0]);
    if (!n) return sqlite3_result_error(ctx, "type mismatch", -1);
    sqlite3_result_double(ctx, *n);
}

void fnCstr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0]));
}

// Val: the leading number of a text, blanks anywhere ignored; 0 when none.
void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_error(ctx, "invalid use of null", -1);
    auto type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    std::string s;
    // Taking the blanks out first joins digits they separated, so "12 34 abc" reads as 1234.
    for (char c : valueText(argv[0]))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    std::size_t i = 0;
    std::string clean;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
    bool point = false;
    // Reading stops at the first character that cannot continue the number, including a comma, so
    // "1,234" gives 1.
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == '.' && !point))) {
        if (s[i] == '.') point = true;
        clean += s[i++];
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        std::string ex = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
        // The exponent counts only if digits follow it; otherwise the number before it stands, and
        // "1.5e" gives 1.5.
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ex += s[j++];
            clean += ex;
        }
    }
    double v = clean.empty() ? 0.0 : std::strtod(clean.c_str(), nullptr);
    // A value too large for a double, such as the text "1e999", is answered with 0.
    if (std::isinf(v) || std::isnan(v)) v = 0.0;
    sqlite3_result_double(ctx, v);
}

// Texts count as numeric exactly when parseNumber reads them, the same test fnCdbl relies on. NULL
// and blobs give 0.
void fnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int type = sqlite3_value_type(argv[0]);
    bool yes = type == SQLITE_INTEGER || type == SQLITE_FLOAT ||
               ((type == SQLITE_TEXT) && parseNumber(valueText(argv[0])).has_value());
    sqlite3_result_int(ctx, yes ? 1 : 0);
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Numbers are measured in their text form, so 12.5 has length 4.
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(charStarts(valueText(argv[0])).size() - 1));
}

// Takes a character count argument (Jet refuses negative counts).
bool countArg(sqlite3_context* ctx, sqlite3_value* v, long long& out) {
    // A NULL has no number and ends as a type mismatch, so callers that want NULL to give NULL
    // test for it first. On false the error is already set and the caller must simply return.
    auto n = numberOf(v);
    if (!n) {
        sqlite3_result_error(ctx, "type mismatch", -1);
        return false;
    }
    // Fractional counts round half to even, so 2.5 asks for 2 characters. The range test follows
    // the rounding, which lets -0.4 pass as 0.
    double r = std::nearbyint(*n);
    if (r < 0 || r > 2147483647.0) {
        sqlite3_result_error(ctx, "invalid procedure call or argument", -1);
        return false;
    }
    out = static_cast<long long>(r);
    return true;
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    long long n;
    if (!countArg(ctx, argv[1], n)) return;
    std::string s = valueText(argv[0]);
    auto starts = charStarts(s);
    std::size_t chars = starts.size() - 1;
    // A count past the end is cut to the whole text, where starts[take] is the byte size.
    std::size_t take = std::min<std::size_t>(chars, static_cast<std::size_t>(n));
    resultText(ctx, s.substr(0, starts[take]));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    long long n;
    if (!countArg(ctx, argv[1], n)) return;
    std::string s = valueText(argv[0]);
    auto starts = charStarts(s);
    std::size_t chars = starts.size() - 1;
    std::size_t take = std::min<std::size_t>(chars, static_cast<std::size_t>(n));
    // With take 0 the offset is the end of the text, which substr accepts and answers with an
    // empty string.
    resultText(ctx, s.substr(starts[chars - take]));
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // -1 stands for no length given. It cannot be mistaken for an argument, since countArg refuses
    // negative numbers.
    long long start, len = -1;
    if (!countArg(ctx, argv[1], start)) return;
    if (start < 1) return sqlite3_result_error(ctx, "invalid procedure call or argument", -1);
    if (argc > 2) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        if (!countArg(ctx, argv[2], len)) return;
    }
    std::string s = valueText(argv[0]);
    auto starts = charStarts(s);
    std::size_t chars = starts.size() - 1;
    std::size_t from = static_cast<std::size_t>(start - 1);
    if (from >= chars) return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    // Positions are turned into byte offsets only at the end. For "abcde" with start 2 and length
    // 3, from is 1 and to is 4, which gives "bcd".
    std::size_t to = len < 0 ? chars : std::min<std::size_t>(chars, from + static_cast<std::size_t>(len));
    resultText(ctx, s.substr(starts[from], starts[to] - starts[from]));
}

// InStr([start,] text, sought): 1-based character position, 0 when absent;
// letters compare without regard to case.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    long long start = 1;
    int a = 0;
    if (argc == 3) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_error(ctx, "invalid use of null", -1);
        if (!countArg(ctx, argv[0], start)) return;
        if (start < 1) return sqlite3_result_error(ctx, "invalid procedure call or argument", -1);
        // The optional start comes first, so the two texts move up by one argument.
        a = 1;
    }
    if (sqlite3_value_type(argv[a]) == SQLITE_NULL || sqlite3_value_type(argv[a + 1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string hay = LowerAscii(valueText(argv[a]));
    std::string needle = LowerAscii(valueText(argv[a + 1]));
    // The offsets come from the same lowered text that find searches, so the byte position it
    // returns can be matched against them.
    auto starts = charStarts(hay);
    std::size_t chars = starts.size() - 1;
    // A start past the end gives 0. This is tested before the empty search text, so searching an
    // empty text gives 0 even for an empty needle.
    if (static_cast<std::size_t>(start) > chars) return sqlite3_result_int64(ctx, 0);
    if (needle.empty()) return sqlite3_result_int64(ctx, start);
    std::size_t pos = hay.find(needle, starts[static_cast<std::size_t>(start - 1)]);
    if (pos == std::string::npos) return sqlite3_result_int64(ctx, 0);
    // Turns the byte position back into a character position: "L" in "Hello" is found at byte 2,
    // idx stops at 2 and the answer is 3.
    std::size_t idx = 0;
    while (idx < chars && starts[idx] < pos) ++idx;
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(idx + 1));
}

void fnUcase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, UpperAscii(valueText(argv[0])));
}

void fnLcase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, LowerAscii(valueText(argv[0])));
}

// Like countArg, sets the error itself and returns false. dateOf finds no date in a NULL, so
// callers that want NULL back have to check beforehand.
bool dateArg(sqlite3_context* ctx, sqlite3_value* v, JDate& out) {
    auto t = dateOf(v);
    if (!t) {
        sqlite3_result_error(ctx, "type mismatch", -1);
        return false;
    }
    out = *t;
    return true;
}

// Shared by DatePart and by Year, Month and Day, so they agree on NULL, on unreadable dates and on
// numbers taken as day serials.
void datePart(sqlite3_context* ctx, Interval iv, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return sqlite3_result_null(ctx);
    JDate t;
    if (!dateArg(ctx, v, t)) return;
    int r = 0;
    switch (iv) {
        case Interval::Year: r = t.y; break;
        case Interval::Quarter: r = (t.m - 1) / 3 + 1; break;
        case Interval::Month: r = t.m; break;
        case Interval::DayOfYear: r = dayOfYear(t); break;
        case Interval::Day: r = t.d; break;
        case Interval::Weekday: r = weekdayOf(t); break;
        case Interval::Week: r = weekOfYear(t); break;
        case Interval::Hour: r = t.hh; break;
        case Interval::Minute: r = t.mi; break;
        case Interval::Second: r = t.ss; break;
        case Interval::Bad: return sqlite3_result_error(ctx, "invalid interval", -1);
    }
    sqlite3_result_int(ctx, r);
}

void fnYear(sqlite3_context* ctx, int, sqlite3_value** argv) { datePart(ctx, Interval::Year, argv[0]); }
void fnMonth(sqlite3_context* ctx, int, sqlite3_value** argv) { datePart(ctx, Interval::Month, argv[0]); }
void fnDay(sqlite3_context* ctx, int, sqlite3_value** argv) { datePart(ctx, Interval::Day, argv[0]); }

void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Interval iv = intervalOf(argv[0]);
    if (iv == Interval::Bad) return sqlite3_result_error(ctx, "invalid interval", -1);
    datePart(ctx, iv, argv[1]);
}

// Division rounding down for a positive b: -1 by 3600 gives -1, not 0. Days and seconds before
// 1970 are negative and need this to fall into the right unit.
long long floorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Most intervals count boundaries crossed and not elapsed time: from 2023-12-31 to 2024-01-01 the
// year, quarter and month differences are all 1. The result is negative when the second date is
// earlier.
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Interval iv = intervalOf(argv[0]);
    if (iv == Interval::Bad) return sqlite3_result_error(ctx, "invalid interval", -1);
    // The interval is left out of the NULL test because a NULL there has already been refused as
    // Bad.
    if (anyNull(2, argv + 1)) return sqlite3_result_null(ctx);
    JDate a, b;
    if (!dateArg(ctx, argv[1], a) || !dateArg(ctx, argv[2], b)) return;
    long long da = daysOf(a).time_since_epoch().count();
    long long db = daysOf(b).time_since_epoch().count();
    long long r = 0;
    switch (iv) {
        case Interval::Year: r = b.y - a.y; break;
        case Interval::Quarter: r = (b.y * 4LL + (b.m - 1) / 3) - (a.y * 4LL + (a.m - 1) / 3); break;
        case Interval::Month: r = (b.y * 12LL + b.m) - (a.y * 12LL + a.m); break;
        case Interval::DayOfYear:
        case Interval::Day: r = db - da; break;
        // Unlike Week, this counts full spans of seven days between the dates, dropping the
        // remainder toward zero.
        case Interval::Weekday: r = (db - da) / 7; break;
        case Interval::Week:  // Sundays crossed
            // Each date is moved back to its Sunday before dividing. Saturday 2024-01-06 is day
            // 19728 and goes to 19722, week 2817; Sunday 2024-01-07 stays at 19729, week 2818, so
            // one day apart counts as 1.
            r = floorDiv(db - (weekdayOf(b) - 1), 7) - floorDiv(da - (weekdayOf(a) - 1), 7);
            break;
        // Both ends are brought to whole hours first, so 09:59 to 10:00 counts as 1.
        case Interval::Hour: r = floorDiv(secondsOf(b), 3600) - floorDiv(secondsOf(a), 3600); break;
        case Interval::Minute: r = floorDiv(secondsOf(b), 60) - floorDiv(secondsOf(a), 60); break;
        case Interval::Second: r = secondsOf(b) - secondsOf(a); break;
        case Interval::Bad: break;
    }
    sqlite3_result_int64(ctx, r);
}

// Calendar steps go through addMonths, which can shorten the day, while fixed spans go through
// seconds. The answer is text from dateText, whatever type the date came in.
void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Interval iv = intervalOf(argv[0]);
    if (iv == Interval::Bad) return sqlite3_result_error(ctx, "invalid interval", -1);
    if (anyNull(2, argv + 1)) return sqlite3_result_null(ctx);
    auto n = numberOf(argv[1]);
    if (!n) return sqlite3_result_error(ctx, "type mismatch", -1);
    // A fractional count is rounded half to even before use: 1.5 months adds 2, and 0.5 adds none.
    long long k = static_cast<long long>(std::nearbyint(*n));
    JDate t;
    if (!dateArg(ctx, argv[2], t)) return;
    switch (iv) {
        case Interval::Year: t = addMonths(t, k * 12); break;
        case Interval::Quarter: t = addMonths(t, k * 3); break;
        case Interval::Month: t = addMonths(t, k); break;
        case Interval::DayOfYear:
        case Interval::Day:
        case Interval::Weekday: t = fromSeconds(secondsOf(t) + k * 86400LL, t.hasTime); break;
        case Interval::Week: t = fromSeconds(secondsOf(t) + k * 7LL * 86400LL, t.hasTime); break;
        // Passing true for hasTime does not force a time into the result, as dateText still leaves
        // out midnight.
        case Interval::Hour: t = fromSeconds(secondsOf(t) + k * 3600LL, true); break;
        case Interval::Minute: t = fromSeconds(secondsOf(t) + k * 60LL, true); break;
        case Interval::Second: t = fromSeconds(secondsOf(t) + k, true); break;
        case Interval::Bad: break;
    }
    // The lower bound is stricter than the one in validDate, so a date in year 50 can be read but
    // not returned from here.
    if (t.y < 100 || t.y > 9999) return sqlite3_result_error(ctx, "overflow", -1);
    resultText(ctx, dateText(t));
}

JDate localNow() {
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    JDate t;
    t.y = tmv.tm_year + 1900;
    t.m = tmv.tm_mon + 1;
    t.d = tmv.tm_mday;
    t.hh = tmv.tm_hour;
    t.mi = tmv.tm_min;
    t.ss = tmv.tm_sec;
    t.hasTime = true;
    return t;
}

// The time is written out in full here because dateText would drop it at exactly midnight.
void fnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    JDate t = localNow();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.y, t.m, t.d, t.hh, t.mi, t.ss);
    resultText(ctx, buf);
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**) {
    JDate t = localNow();
    // The clock fields stay filled in; clearing the flag is what makes dateText write the date
    // alone.
    t.hasTime = false;
    resultText(ctx, dateText(t));
}

// An empty result means the name is not a named format and the caller keeps its pattern.
std::string namedFormat(std::string_view name) {
    std::string n = LowerAscii(trimBlanks(name));
    if (n == "short date") return kShortDatePattern;
    if (n == "long date") return kLongDatePattern;
    if (n == "long time") return "hh:nn:ss";
    if (n == "short time") return "hh:nn";
    if (n == "fixed") return "0.00";
    if (n == "standard") return "#,##0.00";
    if (n == "percent") return "0.00%";
    return {};
}

// Names that need special handling are settled first, then other names are replaced by patterns,
// and the pattern's kind picks date or number formatting. A value that cannot be read as the
// needed kind comes back as its plain text, not as an error.
void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string pattern = argc > 1 ? valueText(argv[1]) : std::string();
    std::string lname = LowerAscii(trimBlanks(pattern));
    if (pattern.empty() || lname == "general number") return resultText(ctx, valueText(v));
    if (lname == "general date") {
        auto t = dateOf(v);
        return resultText(ctx, t ? dateText(*t) : valueText(v));
    }
    if (lname == "yes/no" || lname == "true/false" || lname == "on/off") {
        auto n = numberOf(v);
        if (!n) return resultText(ctx, valueText(v));
        bool on = *n != 0;
        if (lname == "yes/no") return resultText(ctx, on ? "Yes" : "No");
        if (lname == "true/false") return resultText(ctx, on ? "True" : "False");
        return resultText(ctx, on ? "On" : "Off");
    }
    // This has to come before kindOf, which would otherwise read the letters of a name such as
    // "short date" as date fields.
    if (std::string named = namedFormat(pattern); !named.empty()) pattern = named;

    PatternKind kind = kindOf(pattern);
    if (kind.date) {
        std::optional<JDate> t;
        // A number under a date pattern is a day serial: 1.5 with "hh:nn" gives "12:00".
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) t = fromSerial(sqlite3_value_double(v));
        else t = dateOf(v);
        if (!t) return resultText(ctx, valueText(v));
        return resultText(ctx, formatDate(*t, pattern));
    }
    // Patterns with neither placeholders nor date letters end up here too, and formatNumberSection
    // then writes their characters without the digits.
    auto n = numberOf(v);
    if (!n) return resultText(ctx, valueText(v));
    resultText(ctx, formatNumber(*n, pattern));
}

struct FunctionDef {
    const char* name;
    int nArg;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

// A function with an optional argument has a row for each count, since SQLite picks by name and
// number of arguments. The clock functions are not deterministic, so SQLite must not treat
// repeated calls as constant. The date row covers the call without arguments; SQLite's own date
// still answers calls that have some.
const FunctionDef kFunctions[] = {
    {"isnull", 1, fnIsNull, true},     {"nz", 1, fnNz, true},
    {"nz", 2, fnNz, true},             {"format", 1, fnFormat, true},
    {"format", 2, fnFormat, true},     {"clng", 1, fnClng, true},
    {"cint", 1, fnCint, true},         {"cdbl", 1, fnCdbl, true},
    {"cstr", 1, fnCstr, true},         {"val", 1, fnVal, true},
    {"isnumeric", 1, fnIsNumeric, true}, {"len", 1, fnLen, true},
    {"left", 2, fnLeft, true},         {"right", 2, fnRight, true},
    {"mid", 2, fnMid, true},           {"mid", 3, fnMid, true},
    {"instr", 2, fnInstr, true},       {"instr", 3, fnInstr, true},
    {"ucase", 1, fnUcase, true},       {"lcase", 1, fnLcase, true},
    {"year", 1, fnYear, true},         {"month", 1, fnMonth, true},
    {"day", 1, fnDay, true},           {"datepart", 2, fnDatePart, true},
    {"datediff", 3, fnDateDiff, true}, {"dateadd", 3, fnDateAdd, true},
    {"now", 0, fnNow, false},          {"date", 0, fnDate, false},
};

// ---------------------------------------------------------------- sums

// sum and total as SQLite defines them, with the real part added up by
// ExactSum. Values are taken as SQLite takes them (a text that reads as a
// number counts as that number, any other text or blob as its numeric
// prefix or 0.0); the sum stays an exact integer while every value is one,
// and an integer sum that overflows is an error. The aggregate context
// starts zeroed, which is an empty sum.
struct SumState {
    // SQLite hands out this struct as zeroed memory and runs no constructor or destructor on it. A
    // new member must therefore be valid when all its bytes are zero and must own nothing that
    // needs freeing.
    ExactSum real;             // every value, as a double
    sqlite3_int64 integer;     // the exact sum while every value is an integer
    sqlite3_int64 count;       // values that are not NULL
    bool approximate;          // a non-integer value came, or the integer sum overflowed
    bool overflow;
};

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* p = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    // The numeric type is asked for so that a text like "12" counts as an integer and keeps the
    // sum exact. p is null if the state could not be allocated.
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (!p || type == SQLITE_NULL) return;
    ++p->count;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        // Integers go into the real sum as well, because total reads it from this same step and
        // sum falls back on it once a non-integer value arrives.
        p->real.add(static_cast<double>(v));
        // After the first non-integer or overflow the integer sum is no longer kept up, and
        // sumResult does not return it from then on.
        if (!p->approximate && __builtin_add_overflow(p->integer, v, &p->integer))
            p->approximate = p->overflow = true;
    } else {
        p->real.add(sqlite3_value_double(argv[0]));
        p->approximate = true;
    }
}

// A row leaving the frame of a window.
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* p = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (!p || type == SQLITE_NULL) return;
    --p->count;
    // Once approximate is set it stays set, even if the value that caused it leaves the frame, so
    // integers leaving later need to be taken off the real sum alone. The amount removed is the
    // same rounded double that sumStep added.
    if (type == SQLITE_INTEGER && !p->approximate) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        p->real.add(-static_cast<double>(v));
        // Wraps as SQLite's own sum does rather than overflowing.
        const auto rest = static_cast<sqlite3_uint64>(p->integer) - static_cast<sqlite3_uint64>(v);
        p->integer = static_cast<sqlite3_int64>(rest);
    } else {
        p->real.add(-sqlite3_value_double(argv[0]));
    }
}

// NULL over no values; an integer while every value was one.
void sumResult(sqlite3_context* ctx) {
    // Size 0 asks for existing state without allocating, so the pointer is null when no row was
    // stepped. This function also answers for window frames while rows still come and go, so it
    // must leave the state as it is.
    const auto* p = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!p || p->count == 0) return sqlite3_result_null(ctx);
    if (p->overflow) return sqlite3_result_error(ctx, "integer overflow", -1);
    if (p->approximate) return sqlite3_result_double(ctx, p->real.value());
    sqlite3_result_int64(ctx, p->integer);
}

// Always a real: 0.0 over no values, and no overflow.
void totalResult(sqlite3_context* ctx) {
    const auto* p = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_double(ctx, p ? p->real.value() : 0.0);
}

// What total leaves out: the values added up with the total taken off
// again, where the sum carried beyond the double the total answers (a real,
// 0.0 over no values). Beside total in one grouping, it gives a group's sum
// and remainder without grouping the rows a second time with their sums.
void totalLowResult(sqlite3_context* ctx) {
    const auto* p = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!p) return sqlite3_result_double(ctx, 0.0);
    // The total is taken off a second ExactSum because the state may still be needed for the next
    // window row. With the rows 1e16 and 1.0, neighbouring doubles are 2 apart, so total cannot
    // hold the sum and the missing 1 or -1 shows up here.
    ExactSum low = p->real;
    low.add(-p->real.value());
    sqlite3_result_double(ctx, low.value());
}

// Bytes from 0x80 up count as part of a word, so a UTF-8 name that ends in "left" is read whole
// and not mistaken for the function.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || (static_cast<unsigned char>(c) >= 0x80);
}

}  // namespace

// Returns SQLITE_OK or the first error code. Functions registered before a failure stay on the
// connection.
int RegisterJetFunctions(sqlite3* db) {
    for (const FunctionDef& f : kFunctions) {
        int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Both the plain name and the jet_ form lead to the same code; RewriteJetSql depends on
        // the second for names SQLite's parser reserves.
        for (std::string name : {std::string(f.name), std::string("jet_") + f.name}) {
            int rc = sqlite3_create_function_v2(db, name.c_str(), f.nArg, flags, nullptr, f.fn, nullptr,
                                                nullptr, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
    }
    // These replace SQLite's own sum and total on the connection; the
    // inverse step keeps them usable as window functions.
    const int sumFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
    struct Sum {
        const char* name;
        void (*result)(sqlite3_context*);
    };
    for (const Sum& f : {Sum{"sum", sumResult}, Sum{"total", totalResult}, Sum{"total_low", totalLowResult}}) {
        // The result callback is passed twice, for the end of a group and for the current value of
        // a window frame. All three names share one step and one inverse and differ only in how
        // they read SumState.
        int rc = sqlite3_create_window_function(db, f.name, 1, sumFlags, nullptr, sumStep, f.result, f.result,
                                                sumInverse, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// Puts jet_ before isnull, left and right where they are called as functions, and copies the rest
// unchanged. In "SELECT Left(a, 2) FROM t LEFT JOIN u" only the first becomes jet_Left, because
// the second has no parenthesis after it. The original spelling is kept, as SQLite compares
// function names without regard to case.
std::string RewriteJetSql(std::string_view sql) {
    // SQLite's grammar uses these words itself, ISNULL as an operator and the others in joins.
    static const char* const kReserved[] = {"isnull", "left", "right"};
    std::string lower = LowerAscii(sql);
    bool any = false;
    // A quick search of the raw text: if none of the words occurs even inside another word or a
    // literal, the statement goes back without being scanned.
    for (const char* w : kReserved) any = any || lower.find(w) != std::string::npos;
    if (!any) return std::string(sql);

    std::string out;
    out.reserve(sql.size() + 16);
    std::size_t i = 0, n = sql.size();
    // Copies from i up to end and moves i there, so each branch using it continues behind what it
    // copied.
    auto copyUntil = [&](std::size_t end) {
        out.append(sql.substr(i, end - i));
        i = end;
    };
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            // Literals and quoted names are copied whole so that words inside them stay untouched.
            // A doubled quote, as in 'it''s', is taken as two literals side by side, which copies
            // the same text. An unclosed one takes the rest of the statement.
            std::size_t j = sql.find(c, i + 1);
            copyUntil(j == std::string_view::npos ? n : j + 1);
        } else if (c == '[') {
            std::size_t j = sql.find(']', i + 1);
            copyUntil(j == std::string_view::npos ? n : j + 1);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            std::size_t j = sql.find('\n', i);
            copyUntil(j == std::string_view::npos ? n : j + 1);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            std::size_t j = sql.find("*/", i + 2);
            copyUntil(j == std::string_view::npos ? n : j + 2);
        } else if (isWordChar(c)) {
            // Words are taken to their full length before comparing, so "leftmost(" and "my_left("
            // do not match.
            std::size_t j = i;
            while (j < n && isWordChar(sql[j])) ++j;
            std::string word = LowerAscii(sql.substr(i, j - i));
            // A name after a point belongs to a table or schema, as in t.left, and gets no prefix.
            // This looks at sql[i - 1], so it must run before copyUntil moves i.
            bool qualified = i > 0 && sql[i - 1] == '.';
            // Blanks between name and parenthesis are looked past but not consumed; the main loop
            // copies them afterwards.
            std::size_t k = j;
            while (k < n && (sql[k] == ' ' || sql[k] == '\t' || sql[k] == '\r' || sql[k] == '\n')) ++k;
            bool call = k < n && sql[k] == '(';
            bool reserved = false;
            for (const char* w : kReserved) reserved = reserved || word == w;
            if (reserved && call && !qualified) out += "jet_";
            copyUntil(j);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace orvo
