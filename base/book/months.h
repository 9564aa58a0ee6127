// Month and day keys and their arithmetic. Each kind of key has one format:
//   a month of the stored totals and their marks: 'yyyy-mm';
//   a day: 'yyyy-mm-dd';
//   a month of the monthly unit costs (t01a29.months): 'yyyymm'.
#pragma once

#include <string>
#include <vector>

namespace orvo {

// A day before every date.
inline constexpr char kEarliestDay[] = "0000-01-01";
// The month of the openings (they are dated on its first day), the first
// month of the stored totals and their marks: a mark of an earlier date
// falls in it.
inline constexpr char kFirstMonth[] = "1900-01";

// Whether `m` is a month 'yyyy-mm' (its month 01 to 12).
bool IsMonth(const std::string& m);
// 'yyyy-mm-dd' of a month that IsMonth takes (the day is not checked
// against the month's length: the rows of such a date are still rebuilt).
bool IsDay(const std::string& d);

// Months 'yyyy-mm': the next, the previous, the number of days and the
// last day ('yyyy-mm-dd'). A date's year has four digits, so months run
// from 0000-01 to 9999-12: the month after 9999-12 is "9999-13", which
// sorts after every month and whose first day sorts after every date, and
// the month before 0000-01 is "0000-00", so that a loop over months ends
// and a month's days [its first, the next month's first) are never empty.
std::string NextMonth(const std::string& month);
std::string PreviousMonth(const std::string& month);
int DaysIn(const std::string& month);
std::string LastDay(const std::string& month);

// A period of days cut at month edges: the days before its first whole
// month, its whole months and the days after its last whole month. A part
// that is empty has its first bound after its last.
struct MonthSplit {
    std::string headFirst, headLast;    // 'yyyy-mm-dd'
    std::string firstMonth, lastMonth;  // 'yyyy-mm'
    std::string tailFirst, tailLast;    // 'yyyy-mm-dd'
};

// The split of [first, last], two dates 'yyyy-mm-dd'.
MonthSplit SplitByMonths(const std::string& first, const std::string& last);

// The key of a month 'yyyy-mm' in the monthly unit costs (t01a29.months,
// 'yyyymm').
std::string UnitCostMonth(const std::string& month);

using retArray = std::vector<std::string>;

// Month keys 'yyyymm' from the start month up to and including the end
// month. The start month is always listed; a start not before the end gives
// it alone. A start month outside 1..12 gives an empty list; an end month
// above 12 counts as December. The list ends at December 9999 at the
// latest, the last month a date can carry.
retArray GetMonthList(int startYear, int startMonth, int endYear, int endMonth);

}  // namespace orvo
