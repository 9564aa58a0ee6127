// Reading the periods of an analysis request: the bounds as pages write
// them, the days a range covers and the requests that do not read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/kit/action.h"
#include "base/kit/period_analysis.h"

using namespace orvo;

namespace {

std::vector<std::string> Names(const PeriodRange& range) {
    std::vector<std::string> names;
    for (const Period& p : range.periods) names.push_back(PeriodName(range.kind, p));
    return names;
}

TEST(PeriodReading, BoundsGiveTheirPeriodsAndDays) {
    struct Case {
        PeriodKind kind;
        std::string first, last;
        std::vector<std::string> names;
        std::string firstDay, lastDay;
    };
    const std::vector<Case> cases = {
        {PeriodKind::Month, "2014-11", "2015-02", {"2014-11", "2014-12", "2015-01", "2015-02"}, "2014-11-01",
         "2015-02-28"},
        // Leap years: every fourth, not every hundredth, every four hundredth.
        {PeriodKind::Month, "2016-02", "2016-02", {"2016-02"}, "2016-02-01", "2016-02-29"},
        {PeriodKind::Month, "2100-02", "2100-02", {"2100-02"}, "2100-02-01", "2100-02-28"},
        {PeriodKind::Month, "2000-1", "2000-02", {"2000-01", "2000-02"}, "2000-01-01", "2000-02-29"},
        // Blanks separate, quotes hold a part, a day after the month is not read.
        {PeriodKind::Month, " 2015  03 ", "\"2015\"-04-17", {"2015-03", "2015-04"}, "2015-03-01", "2015-04-30"},
        {PeriodKind::Quarter, "2013~4", "2014~1", {"2013~4", "2014~1"}, "2013-10-01", "2014-03-31"},
        {PeriodKind::Quarter, "2015~2", "2015~3", {"2015~2", "2015~3"}, "2015-04-01", "2015-09-30"},
        // Any quarter but 2, 3 and 4 is the first.
        {PeriodKind::Quarter, "2015~5", "2015~x", {"2015~1"}, "2015-01-01", "2015-03-31"},
        {PeriodKind::Year, "2014", "2015", {"2014", "2015"}, "2014-01-01", "2015-12-31"},
        // A last period before the first covers no day.
        {PeriodKind::Year, "2015", "2014", {}, "2015-01-01", "2014-12-31"},
        {PeriodKind::Month, "2015-05", "2015-03", {"2015-05"}, "2015-05-01", "2015-03-31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " .. " + c.last);
        const PeriodRange range = ReadPeriodRange(c.kind, c.first, c.last);
        EXPECT_EQ(Names(range), c.names);
        EXPECT_EQ(range.firstDay, c.firstDay);
        EXPECT_EQ(range.lastDay, c.lastDay);
    }
}

TEST(PeriodReading, BoundsThatDoNotRead) {
    // Every bound that does not read is refused with its own bound's
    // message: too few parts, a month outside 1 to 12, a year no date can
    // carry, a month form sent as a year.
    struct Case {
        PeriodKind kind;
        std::string first, last;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {PeriodKind::Month, "2015", "2015-02", "开始日期格式错误"},
        {PeriodKind::Month, "", "2015-02", "开始日期格式错误"},
        {PeriodKind::Month, "2015-01", "  ", "结束日期格式错误"},
        {PeriodKind::Quarter, "2015-1", "2015~2", "开始日期格式错误"},
        {PeriodKind::Month, "2015-13", "2015-12", "开始日期格式错误"},
        {PeriodKind::Month, "2015-0", "2015-12", "开始日期格式错误"},
        {PeriodKind::Month, "2015-", "2015-12", "开始日期格式错误"},
        {PeriodKind::Month, "-01", "2015-12", "开始日期格式错误"},
        {PeriodKind::Month, "2015-01", "10000-01", "结束日期格式错误"},
        {PeriodKind::Month, "2015-01", "2015-13", "结束日期格式错误"},
        {PeriodKind::Quarter, "y~1", "2015~2", "开始日期格式错误"},
        {PeriodKind::Year, "2015.5", "2016", "开始日期格式错误"},
        {PeriodKind::Year, "0", "2016", "开始日期格式错误"},
        {PeriodKind::Year, "2015", "2016-01", "结束日期格式错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " .. " + c.last);
        try {
            ReadPeriodRange(c.kind, c.first, c.last);
            ADD_FAILURE() << "read";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.reply().S("MSG"), c.refusal);
            EXPECT_EQ(refusal.reply().I("ReturnCode"), 2);
        }
    }
}

TEST(PeriodReading, YearRangesOfComparisons) {
    YearRange range = ReadYearRange("2013", "2015");
    EXPECT_EQ(range.years, (std::vector<int>{2013, 2014, 2015}));
    EXPECT_EQ(range.firstDay, "2013-01-01");
    EXPECT_EQ(range.lastDay, "2015-12-31");
    EXPECT_TRUE(ReadYearRange("2015", "2014").years.empty());

    const auto periods = PeriodsOfYears(PeriodKind::Quarter, {2014, 2015});
    ASSERT_EQ(periods.size(), 8u);
    EXPECT_EQ(periods[4], (Period{2015, 1}));
    EXPECT_EQ(PeriodsOfYears(PeriodKind::Month, {2014}).back(), (Period{2014, 12}));

    for (const auto& [first, last, message] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"2015-01", "2015", "开始日期格式错误"}, {"2015", "x", "结束日期格式错误"}, {"a", "b", "开始日期格式错误"},
             {"0", "2015", "开始日期格式错误"}, {"2015", "10000", "结束日期格式错误"}}) {
        try {
            ReadYearRange(first, last);
            ADD_FAILURE() << first << " " << last;
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.reply().S("MSG"), message);
        }
    }
}

TEST(PeriodReading, RatioRules) {
    // Trends give 1 after a previous 0, same-period comparisons nothing;
    // sales divide by the absolute value of a negative previous figure,
    // purchases by the figure itself.
    const RatioRule salesTrend{.zeroGivesOne = true, .absoluteBase = true};
    const RatioRule purchaseTrend{.zeroGivesOne = true, .absoluteBase = false};
    const RatioRule salesYears{.zeroGivesOne = false, .absoluteBase = true};
    const RatioRule purchaseYears{.zeroGivesOne = false, .absoluteBase = false};
    struct Case {
        std::optional<double> prev, cur;
        RatioRule rule;
        std::string ratio;
    };
    const std::vector<Case> cases = {
        {200, 150, salesTrend, "-0.25"},       {100, 300, salesYears, "2"},
        {-100, -50, salesTrend, "0.5"},        {-100, -50, salesYears, "0.5"},
        {-100, -50, purchaseTrend, "-0.5"},    {-100, -50, purchaseYears, "-0.5"},
        {0, 20, salesTrend, "1"},              {0, -20, purchaseTrend, "1"},
        {0, 20, salesYears, ""},               {0, 20, purchaseYears, ""},
        {std::nullopt, 20, salesTrend, ""},    {20, std::nullopt, salesTrend, ""},
        {3, 4, salesTrend, "0.333333333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(RatioText(PeriodCell::Of(c.prev), PeriodCell::Of(c.cur), c.rule), c.ratio);
    }
}

}  // namespace
