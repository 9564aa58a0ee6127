#include "base/kit/period_analysis.h"

#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "base/book/months.h"
#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "common/ascii_case.h"
#include "common/json.h"
#include "common/log.h"

namespace orvo {

namespace {

constexpr char kStartBad[] = "开始日期格式错误";
constexpr char kEndBad[] = "结束日期格式错误";

// The parts of a delimited text as the pages' bounds are read: split at the
// delimiter or at a blank or control character, a part in double quotes
// taken whole (a doubled quote inside stands for one), a delimiter at the
// very end giving a last empty part.
std::vector<std::string> SplitDelimited(std::string_view text, char delimiter) {
    const auto at = [&](std::size_t i) -> unsigned char { return i < text.size() ? text[i] : 0; };
    const auto blank = [&](std::size_t i) { return at(i) >= 1 && at(i) <= ' '; };
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (blank(p)) ++p;
    while (at(p) != 0) {
        std::string part;
        if (at(p) == '"') {
            ++p;
            while (at(p) != 0) {
                if (at(p) == '"') {
                    if (at(p + 1) != '"') {
                        ++p;
                        break;
                    }
                    ++p;
                }
                part += text[p++];
            }
        } else {
            const std::size_t start = p;
            while (at(p) > ' ' && at(p) != static_cast<unsigned char>(delimiter)) ++p;
            part.assign(text.substr(start, p - start));
        }
        parts.push_back(std::move(part));
        while (blank(p)) ++p;
        if (at(p) == static_cast<unsigned char>(delimiter)) {
            if (at(p + 1) == 0) parts.emplace_back();
            do ++p;
            while (blank(p));
        }
    }
    return parts;
}

// A whole number from lo to hi, else the request is unusable.
int WholeNumber(const std::string& text, int lo, int hi, const char* what) {
    std::int64_t value = 0;
    if (!parseInt64Text(text, value) || value < lo || value > hi)
        throw MalformedRequest(std::string(what) + " that does not read: " + text);
    return static_cast<int>(value);
}

int Year(const std::string& text) { return WholeNumber(text, 1, 9999, "a year"); }

// A bound of two parts, "yyyy" and the month or quarter; a bound of fewer
// parts is refused with its own message.
std::vector<std::string> TwoParts(const std::string& bound, char delimiter, const char* message) {
    auto parts = SplitDelimited(bound, delimiter);
    if (parts.size() < 2) {
        TLog::Error(message);
        throw Refusal(2, message);
    }
    return parts;
}

// The first and last month of a quarter text: "2", "3", "4", anything else
// the first quarter.
int QuarterOf(const std::string& text) {
    if (text == "2") return 2;
    if (text == "3") return 3;
    if (text == "4") return 4;
    return 1;
}

std::int64_t PeriodKey(int year, int part) { return static_cast<std::int64_t>(year) * 16 + part; }

}  // namespace

std::string DayText(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

std::string PeriodName(PeriodKind kind, Period period) {
    char text[24];
    switch (kind) {
        case PeriodKind::Month: std::snprintf(text, sizeof text, "%04d-%02d", period.year, period.part); break;
        case PeriodKind::Quarter: std::snprintf(text, sizeof text, "%04d~%d", period.year, period.part); break;
        case PeriodKind::Year: std::snprintf(text, sizeof text, "%04d", period.year); break;
    }
    return text;
}

PeriodRange ReadPeriodRange(PeriodKind kind, const std::string& first, const std::string& last) {
    PeriodRange range;
    range.kind = kind;
    if (kind == PeriodKind::Year) {
        const int y1 = Year(first), y2 = Year(last);
        for (int y = y1; y <= y2; ++y) range.periods.push_back({y, 0});
        range.firstDay = DayText(y1, 1, 1);
        range.lastDay = DayText(y2, 12, 31);
        return range;
    }

    // Months and quarters both walk the months of the range; a quarter
    // stands for its three months.
    int y1 = 0, m1 = 0, y2 = 0, m2 = 0;
    if (kind == PeriodKind::Month) {
        const auto start = TwoParts(first, '-', kStartBad);
        y1 = Year(start[0]);
        m1 = WholeNumber(start[1], 1, 12, "a month");
        const auto end = TwoParts(last, '-', kEndBad);
        y2 = Year(end[0]);
        m2 = WholeNumber(end[1], 1, 12, "a month");
    } else {
        const auto start = TwoParts(first, '~', kStartBad);
        y1 = Year(start[0]);
        m1 = QuarterOf(start[1]) * 3 - 2;
        const auto end = TwoParts(last, '~', kEndBad);
        y2 = Year(end[0]);
        m2 = QuarterOf(end[1]) * 3;
    }
    range.firstDay = DayText(y1, m1, 1);
    range.lastDay = DayText(y2, m2, DaysInMonth(y2, m2));
    for (const std::string& key : GetMonthList(y1, m1, y2, m2)) {
        // 'yyyyMM' keys: the month is the last two characters.
        const int year = std::stoi(key.substr(0, key.size() - 2));
        const int month = std::stoi(key.substr(key.size() - 2));
        const Period period{year, kind == PeriodKind::Month ? month : (month + 2) / 3};
        if (range.periods.empty() || !(range.periods.back() == period)) range.periods.push_back(period);
    }
    return range;
}

YearRange ReadYearRange(const std::string& first, const std::string& last) {
    std::int64_t y1 = 0, y2 = 0;
    if (!parseInt64Text(first, y1)) {
        TLog::Error(kStartBad);
        TLog::Error("开始日期：" + first);
        throw Refusal(2, kStartBad);
    }
    if (!parseInt64Text(last, y2)) {
        TLog::Error(kEndBad);
        TLog::Error("结束日期：" + last);
        throw Refusal(2, kEndBad);
    }
    YearRange range;
    const int start = Year(first), end = Year(last);
    for (int y = start; y <= end; ++y) range.years.push_back(y);
    range.firstDay = DayText(start, 1, 1);
    range.lastDay = DayText(end, 12, 31);
    return range;
}

std::vector<Period> PeriodsOfYears(PeriodKind kind, const std::vector<int>& years) {
    const int parts = kind == PeriodKind::Month ? 12 : kind == PeriodKind::Quarter ? 4 : 0;
    std::vector<Period> periods;
    for (int y : years) {
        if (parts == 0) periods.push_back({y, 0});
        for (int p = 1; p <= parts; ++p) periods.push_back({y, p});
    }
    return periods;
}

std::string PeriodSumsSql(const PeriodSource& source, PeriodKind kind) {
    const std::string month = "CAST(substr(" + source.date + ", 6, 2) AS INTEGER)";
    const std::string part = kind == PeriodKind::Month     ? month
                             : kind == PeriodKind::Quarter ? "(" + month + " + 2) / 3"
                                                           : std::string("0");
    return "SELECT ifnull(" + source.entity + ", '') COLLATE NOCASE AS dm, CAST(substr(" + source.date +
           ", 1, 4) AS INTEGER) AS y, " + part + " AS p, total(" + source.quantity + ") AS sl, total(" +
           source.amount + ") AS je FROM " + source.from + " GROUP BY 1, 2, 3 ORDER BY 1, 2, 3";
}

std::vector<EntityPeriods> SumByPeriod(TORVO_BaseDataModule& db, const PeriodSource& source, PeriodKind kind,
                                       const std::vector<Period>& periods) {
    std::unordered_map<std::int64_t, std::size_t> slot;
    for (std::size_t i = 0; i < periods.size(); ++i) slot.emplace(PeriodKey(periods[i].year, periods[i].part), i);

    DataSet rows;
    if (db.ExeSQL(rows, PeriodSumsSql(source, kind), source.params) < 0)
        throw std::runtime_error("the period sums could not be read");

    std::vector<EntityPeriods> entities;
    for (std::size_t r = 0; r < rows.recordCount(); ++r) {
        const int row = static_cast<int>(r);
        const std::string code = DataSet::textForm(rows.cell(row, 0), rows.fieldDefs()[0].type);
        const auto number = [&](int column) {
            const Cell& c = rows.cell(row, column);
            if (const auto* d = std::get_if<double>(&c)) return *d;
            if (const auto* i = std::get_if<std::int64_t>(&c)) return static_cast<double>(*i);
            return 0.0;
        };
        const auto found = slot.find(PeriodKey(static_cast<int>(number(1)), static_cast<int>(number(2))));
        if (found == slot.end()) continue;
        // Codes equal but for letter case are one entity, as the grouping has it.
        if (entities.empty() || !SameText(entities.back().code, code))
            entities.push_back({code, std::vector<std::optional<PeriodSums>>(periods.size())});
        entities.back().sums[found->second] = PeriodSums{number(3), number(4)};
    }
    return entities;
}

}  // namespace orvo
