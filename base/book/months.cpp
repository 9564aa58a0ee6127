#include "base/book/months.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace orvo {

namespace {

// A date's year has four digits: the months run from 0000-01 to 9999-12.
// The month after the last and the one before the first are keys that sort
// after (before) every month, the first day of the one after every date.
constexpr int kLastYear = 9999;
constexpr char kAfterLastMonth[] = "9999-13";
constexpr char kBeforeFirstMonth[] = "0000-00";

int Year(const std::string& m) { return std::stoi(m.substr(0, 4)); }
int MonthOf(const std::string& m) { return std::stoi(m.substr(5, 2)); }

std::string MonthKey(int year, int month) {
    std::string y = std::to_string(year);
    if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
    return y + (month < 10 ? "-0" : "-") + std::to_string(month);
}

}  // namespace

bool IsMonth(const std::string& m) {
    if (m.size() != 7 || m[4] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6})
        if (m[i] < '0' || m[i] > '9') return false;
    const int month = std::stoi(m.substr(5, 2));
    return month >= 1 && month <= 12;
}

bool IsDay(const std::string& d) {
    return d.size() == 10 && IsMonth(d.substr(0, 7)) && d[7] == '-' && d[8] >= '0' && d[8] <= '9' && d[9] >= '0' &&
           d[9] <= '9';
}

std::string NextMonth(const std::string& m) {
    const int year = Year(m), month = MonthOf(m);
    if (year > kLastYear || (year == kLastYear && month >= 12)) return kAfterLastMonth;
    return month >= 12 ? MonthKey(year + 1, 1) : MonthKey(year, std::max(month, 0) + 1);
}
std::string PreviousMonth(const std::string& m) {
    const int year = Year(m), month = MonthOf(m);
    if (year < 0 || (year == 0 && month <= 1)) return kBeforeFirstMonth;
    return month <= 1 ? MonthKey(year - 1, 12) : MonthKey(year, std::min(month, 13) - 1);
}

int DaysIn(const std::string& m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = Year(m), mo = std::clamp(MonthOf(m), 1, 12);
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return mo == 2 && leap ? 29 : days[mo - 1];
}

std::string LastDay(const std::string& m) { return m + "-" + std::to_string(DaysIn(m)); }

std::string UnitCostMonth(const std::string& month) { return month.substr(0, 4) + month.substr(5, 2); }

// An empty range of days: bounds that sort after and before every date.
// They are texts, not "9" and "0": the date columns have numeric affinity,
// so a bare number would be compared as one.
constexpr const char* kNoDayAfter = kAfterLastMonth;
constexpr const char* kNoDayBefore = kBeforeFirstMonth;

MonthSplit SplitByMonths(const std::string& first, const std::string& last) {
    MonthSplit s;
    const std::string fm = first.substr(0, 7), lm = last.substr(0, 7);
    // Whole months start at the first month when the period starts on its
    // first day, else at the next; likewise they end at the last month
    // when the period ends on its last day.
    s.firstMonth = first.substr(8, 2) == "01" ? fm : NextMonth(fm);
    s.lastMonth = last.substr(0, 10) == LastDay(lm) ? lm : PreviousMonth(lm);
    if (s.firstMonth > s.lastMonth) {
        // No whole month: the days are read from the rows.
        s.headFirst = first;
        s.headLast = last;
        s.tailFirst = kNoDayAfter;
        s.tailLast = kNoDayBefore;
        return s;
    }
    s.headFirst = first;
    s.headLast = s.firstMonth == fm ? kNoDayBefore : LastDay(fm);
    s.tailFirst = s.lastMonth == lm ? kNoDayAfter : lm + "-01";
    s.tailLast = last;
    return s;
}

retArray GetMonthList(int startYear, int startMonth, int endYear, int endMonth) {
    retArray months;
    if (startMonth < 1 || startMonth > 12) return months;
    endMonth = std::min(endMonth, 12);
    // A bound on absurd ranges: ten thousand years of months.
    constexpr std::size_t kLimit = 120000;
    int y = startYear, m = startMonth;
    while (months.size() < kLimit) {
        months.push_back(std::to_string(y) + (m < 10 ? "0" : "") + std::to_string(m));
        // No date falls after December 9999.
        if ((y >= endYear && m >= endMonth) || (y >= 9999 && m >= 12)) break;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return months;
}

}  // namespace orvo
