// The book's calendar day: what the routines that depend on "today" (the
// rule engine's due periods) read. It is the local date unless a test has
// set a day of its own.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// Today as 'yyyy-mm-dd'.
std::string Today();

// Makes Today() answer `day` ('yyyy-mm-dd') until it is set again; "" goes
// back to the local date. For tests that need a fixed day.
void SetToday(std::string_view day);

}  // namespace orvo
