#include "base/book/months.h"

#include <algorithm>
#include <cstddef>

namespace orvo {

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
