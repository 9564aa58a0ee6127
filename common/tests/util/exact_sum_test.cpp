// The running sum of amounts.
#include "common/exact_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/json.h"

namespace orvo {
namespace {

// Adds lists of doubles through one ExactSum and compares the result with the sum of the amounts
// as written in decimal, or with plain addition where infinities and NaN are involved.
double SumOf(const std::vector<double>& values) {
    ExactSum sum;
    for (double v : values) sum.add(v);
    return sum.value();
}

TEST(ExactSumTest, AddsWithoutResidue) {
    struct Case {
        std::vector<double> values;
        double expected;
    };
    // The comparison is exact: plain addition would give 0.6000000000000001 in the second case and
    // 0 in the fourth.
    const Case cases[] = {
        {{}, 0.0},
        {{0.1, 0.2, 0.3}, 0.6},
        {std::vector<double>(10, 0.1), 1.0},
        {{1e16, 1.0, -1e16}, 1.0},  // the small addend is not lost to the large ones
        {{1.0, 1e16, -1e16}, 1.0},
    };
    for (const auto& c : cases) EXPECT_EQ(SumOf(c.values), c.expected) << ::testing::PrintToString(c.values);
}

TEST(ExactSumTest, AHundredThousandAmountsReadAsTheirDecimalSum) {
    const std::vector<double> amounts(100'000, 19.99);
    EXPECT_EQ(formatNumber15(SumOf(amounts)), "1999000");
    // The same amounts added plainly drift in the tenth digit, so this input does tell the two
    // ways apart.
    double plain = 0;
    for (double a : amounts) plain += a;
    EXPECT_EQ(formatNumber15(plain), "1998999.99999914");
}

TEST(ExactSumTest, InfinitiesAndNaNAsPlainAddition) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SumOf({1.0, inf, 2.0}), inf);
    EXPECT_EQ(SumOf({-inf, 1.0}), -inf);
    // The first two addends pass the largest double, and the later -1e308 does not bring the sum
    // back.
    EXPECT_EQ(SumOf({1e308, 1e308, -1e308}), inf);  // overflows as plain addition does
    EXPECT_TRUE(std::isnan(SumOf({inf, -inf})));
    EXPECT_TRUE(std::isnan(SumOf({1.0, std::nan(""), 2.0})));
}

}  // namespace
}  // namespace orvo
