// Periods of a date, the last complete period before today, period keys and
// the tier formula.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/book/clock.h"
#include "base/book/rule_engine.h"

using namespace orvo;

namespace {

// Checks the rule engine's free functions against tables of inputs and expected results: period
// ends and starts, month keys, the last complete period, tiered amounts and filter matching. The
// functions take their input as arguments, except the last complete period, which also depends on
// the date given to SetToday. That date outlives a test, so the guard clears it in its destructor,
// which runs even when a test leaves early. Each table row carries a label or its inputs into the
// failure message.
struct ClockReset {
    ~ClockReset() { SetToday(""); }
};

// The timing code picks the period: "1" ends at the month's last day, "2" at the quarter's, "3" at
// the year's, and "0" keeps the date itself. Text that is no date gives an empty string.
TEST(RulePeriods, PeriodEndsStartsAndKeys) {
    struct Case {
        std::string ytsj, date, end;
    };
    for (const auto& c : std::vector<Case>{
             {"1", "2024-02-10", "2024-02-29"},  // leap February
             {"1", "2023-02-10", "2023-02-28"},
             {"1", "2024-12-31", "2024-12-31"},
             {"2", "2024-01-01", "2024-03-31"},
             {"2", "2024-05-20", "2024-06-30"},
             {"2", "2024-09-30", "2024-09-30"},
             {"2", "2024-11-02", "2024-12-31"},
             {"3", "2024-07-04", "2024-12-31"},
             {"0", "2024-07-04", "2024-07-04"},
             {"1", "not a date", ""},
         })
        EXPECT_EQ(GetDateByYTGZ(c.ytsj, c.date), c.end) << c.ytsj << " " << c.date;

    // The period's end comes first here and the timing second, the reverse of GetDateByYTGZ. One
    // end can close two periods: 2024-03-31 begins on 2024-03-01 by month but on 2024-01-01 by
    // quarter.
    struct Begin {
        std::string end, ytsj, begin;
    };
    for (const auto& c : std::vector<Begin>{{"2024-02-29", "1", "2024-02-01"},
                                            {"2024-03-31", "1", "2024-03-01"},
                                            {"2024-06-30", "2", "2024-04-01"},
                                            {"2024-03-31", "2", "2024-01-01"},
                                            {"2024-12-31", "3", "2024-01-01"}})
        EXPECT_EQ(GetTheBeginDateOfYTD(c.end, c.ytsj), c.begin) << c.end << " " << c.ytsj;

    for (const auto& [key, last] : std::vector<std::pair<std::string, std::string>>{
             {"2024/02", "2024-02-29"}, {"202406", "2024-06-30"}, {"2023-12", "2023-12-31"}, {"2024/13", ""}})
        EXPECT_EQ(GetTheLastDateOfMonth(key), last) << key;
}

TEST(RulePeriods, LastCompletePeriodBeforeToday) {
    ClockReset reset;
    struct Case {
        std::string today, ytsj, end;
    };
    // The period holding today does not count as complete, even on its last day: 2011-12-31 by
    // quarter still gives 2011-09-30. Timing "0" gives today.
    for (const auto& c : std::vector<Case>{
             {"2011-11-15", "1", "2011-10-31"},
             {"2024-03-01", "1", "2024-02-29"},
             {"2024-01-10", "1", "2023-12-31"},
             {"2011-05-20", "2", "2011-03-31"},  // a quarterly rule called in May
             {"2011-02-20", "2", "2010-12-31"},
             {"2011-12-31", "2", "2011-09-30"},
             {"2011-08-01", "3", "2010-12-31"},
             {"2011-08-01", "0", "2011-08-01"},
         }) {
        SetToday(c.today);
        EXPECT_EQ(GetTheEndDateOfGzByNow(c.ytsj), c.end) << c.today << " " << c.ytsj;
    }
}

TEST(RuleTiers, ProgressiveAndFlatTiers) {
    // An upper bound of -1 leaves the tier open. For 15000, progressive adds 10000 * 0.01 and 5000
    // * 0.02 to 200, while flat takes 15000 * 0.02 = 300.
    const std::vector<RuleTier> open = {{0, 10000, 0.01}, {10000, -1, 0.02}};
    // With a closed last tier, 25000 counts as 20000: flat gives 20000 * 0.02 = 400, progressive
    // 100 + 200 = 300.
    const std::vector<RuleTier> capped = {{0, 10000, 0.01}, {10000, 20000, 0.02}};
    struct Case {
        const char* what;
        std::vector<RuleTier> tiers;
        double x;
        bool progressive;
        double expected;
    };
    for (const auto& c : std::vector<Case>{
             {"progressive over both tiers", open, 15000, true, 200},
             {"flat: the second tier on the whole base", open, 15000, false, 300},
             {"flat inside the first tier", open, 8000, false, 80},
             {"progressive inside the first tier", open, 8000, true, 80},
             {"flat above the last bound caps at it", capped, 25000, false, 400},
             {"progressive above the last bound caps at it", capped, 25000, true, 300},
             {"flat below the first tier takes the last rate", {{100, 200, 0.1}, {200, -1, 0.5}}, 50, false, 25},
             {"progressive below the first tier accrues nothing", {{100, 200, 0.1}, {200, -1, 0.5}}, 50, true, 0},
             {"an open bound on an earlier tier ends the tiers", {{0, -1, 0.1}, {500, -1, 0.5}}, 1000, true, 100},
             {"no tiers", {}, 1000, true, 0},
             {"nothing to accrue on", open, 0, false, 0},
         })
        EXPECT_DOUBLE_EQ(CalculateYTE(c.tiers, c.x, c.progressive), c.expected) << c.what;
}

// The line's customer, product and salesman codes come first, then the three filters in the same
// order. An empty filter accepts any code, and letter case is ignored.
TEST(RuleFilters, EachFilterNamesTheLinesCode) {
    EXPECT_TRUE(IsKhSpZyMatched("KH-1", "SP-1", "ZY-1", "", "", ""));
    EXPECT_TRUE(IsKhSpZyMatched("KH-1", "SP-1", "ZY-1", "kh-1", "", "ZY-1"));
    // A code inside a longer one is another code.
    EXPECT_FALSE(IsKhSpZyMatched("KH-10", "SP-1", "ZY-1", "KH-1", "", ""));
    EXPECT_FALSE(IsKhSpZyMatched("KH-1", "SP-1", "ZY-2", "", "", "ZY-1"));
    // A filter is compared with its own position only, so ZY-1 as a product filter fails although
    // it is the line's salesman.
    EXPECT_FALSE(IsKhSpZyMatched("KH-1", "SP-1", "ZY-1", "", "ZY-1", ""));
}

}  // namespace
