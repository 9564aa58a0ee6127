// Month keys ('yyyyMM') over a range of months.
#pragma once

#include <string>
#include <vector>

namespace orvo {

using retArray = std::vector<std::string>;

// Month keys 'yyyyMM' from the start month up to and including the end
// month. The start month is always listed; a start not before the end gives
// it alone. A start month outside 1..12 gives an empty list; an end month
// above 12 counts as December. The list ends at December 9999 at the
// latest, the last month a date can carry.
retArray GetMonthList(int startYear, int startMonth, int endYear, int endMonth);

}  // namespace orvo
