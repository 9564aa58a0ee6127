// The monthly cost computation on small tables of movements, without a
// book or a thread: the rule of each month, and runs over several months
// that must agree however they are started.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/book/monthly_costs.h"

using namespace orvo;

namespace {

// One month of one product. A closing is written as cost, then quantity; the movements as quantity
// in, quantity out, quantity purchased and purchase amount. When moved is false the movements are
// not passed at all.
struct MonthCase {
    const char* what;
    CostClosing carried;
    bool moved;
    MonthMovements moves;
    CostClosing expected;
};

TEST(CostOfAMonth, FollowsTheCarriedStockAndTheMonthsMovements) {
    // The first case gives (5 * 10 + 70) / (10 + 10) = 6. The divisor is the carried plus the
    // purchased quantity, not all that came in: 3 units returned without an amount leave the cost
    // at 5 instead of diluting it. With a carried quantity below zero the carried value is left
    // out, so 80 / 10 = 8. The last case gives (50 - 80) / 2 = -15, kept as 15.
    const MonthCase cases[] = {
        {"carried stock and purchases average", {5, 10}, true, {10, 0, 10, 70}, {6, 20}},
        {"a month without movements repeats the month before", {5, 10}, false, {}, {5, 10}},
        {"sales change the quantity, not the cost", {5, 10}, true, {0, 4, 0, 0}, {5, 6}},
        {"selling more than is held goes negative", {5, 10}, true, {0, 12, 0, 0}, {5, -2}},
        {"below nothing the purchase price alone sets the cost", {5, -2}, true, {10, 0, 10, 80}, {8, 8}},
        {"below nothing without a purchase the cost carries", {5, -2}, true, {3, 1, 0, 0}, {5, 0}},
        {"below nothing, returns beyond purchases: the amount per unit returned", {5, -2}, true, {-5, 0, -5, 40},
         {8, -7}},
        {"below nothing, purchases and returns that cancel: the cost carries", {5, -2}, true, {0, 0, 0, 20}, {5, -2}},
        {"a return in without amount keeps the carried cost", {5, 10}, true, {3, 0, 0, 0}, {5, 13}},
        {"an overflow into an empty stock keeps the carried cost", {5, 0}, true, {3, 0, 0, 0}, {5, 3}},
        {"from nothing the purchase sets the cost", {0, 0}, true, {4, 0, 4, 10}, {2.5, 4}},
        {"no value and no quantity: the cost carries", {5, 0}, true, {0, 2, 0, 0}, {5, -2}},
        {"bought at no price into an empty stock: the cost carries", {5, 0}, true, {4, 0, 4, 0}, {5, 4}},
        {"purchases and returns that cancel: the cost carries", {5, 0}, true, {0, 0, 0, 0}, {5, 0}},
        {"a return to the supplier at the purchase price keeps the cost", {5, 10}, true, {-4, 0, -4, -20}, {5, 6}},
        {"a purchase and a return in one month average what stays", {5, 10}, true, {6, 0, 6, 40}, {5.625, 16}},
        {"a negative cost counts as its size", {5, 10}, true, {-8, 0, -8, -80}, {15, 2}},
    };
    for (const auto& c : cases) {
        // A null pointer means no movements in the month, which is a different input from
        // movements that are all zero; the table covers both.
        const CostClosing got = CostAfterMonth(c.carried, c.moved ? &c.moves : nullptr);
        EXPECT_DOUBLE_EQ(got.cost, c.expected.cost) << c.what;
        EXPECT_DOUBLE_EQ(got.quantity, c.expected.quantity) << c.what;
    }
}

TEST(CostOfAMonth, ARoundingResidueOfNothingIsNothing) {
    // 0.1 + 0.2 - 0.3 leaves 5.5e-17 behind; the stock is empty, not
    // negative, so the next purchase averages with nothing.
    const MonthMovements in{0.1, 0, 0.1, 0.1}, more{0.2, 0.3, 0.2, 0.2};
    // The first month starts from an empty closing and leaves 0.1; the second adds 0.2 and takes
    // off 0.3, which in doubles does not come to zero by itself.
    CostClosing c = CostAfterMonth({}, &in);
    c = CostAfterMonth(c, &more);
    EXPECT_EQ(c.quantity, 0.0);
    const MonthMovements out{0, 0.3, 0, 0};
    // The same residue from the other side: 0.1 + 0.2 is slightly more than 0.3, so selling 0.3
    // would leave a trace of stock.
    c = CostAfterMonth({1, 0.1 + 0.2}, &out);
    EXPECT_EQ(c.quantity, 0.0);
}

CostMovement Move(const std::string& spdm, const std::string& month, MonthMovements sums) {
    return {spdm, month, sums};
}

// The months are in ascending order and equally long, so comparing them as text compares them in
// time, as RunFrom does. The opening 190001 sorts before every real month.
const std::vector<std::string> kMonths = {"190001", "202311", "202312", "202401", "202402",
                                          "202403", "202404", "202405", "202406"};

// A book of three products over eight months and the opening: purchases at
// changing prices, sales beyond the stock, returns both ways, a product
// that only movements name.
std::vector<CostMovement> Movements() {
    // SP-3 has no entry at all, and the fourth product appears in two spellings that must be added
    // up as one.
    return {
        Move("SP-1", "190001", {10, 0, 10, 50}),
        Move("SP-1", "202311", {10, 0, 10, 70}),
        Move("SP-1", "202312", {0, 25, 0, 0}),
        Move("SP-1", "202402", {20, 0, 20, 180}),
        Move("SP-1", "202402", {0, 3, 0, 0}),  // a second entry of the same month adds up
        Move("SP-1", "202404", {2, 1, 0, 0}),
        Move("SP-1", "202405", {-5, 0, -5, -45}),
        Move("SP-2", "202312", {8, 0, 8, 16}),
        Move("SP-2", "202403", {0, 8, 0, 0}),
        Move("SP-2", "202404", {0, 0, 0, 0}),
        Move("SP-2", "202405", {4, 0, 4, 12}),
        Move("sp-4", "202401", {3, 0, 3, 3}),
        Move("SP-4", "202403", {0, 1, 0, 0}),
    };
}

// Runs over all months with no carried closings, so every product starts from nothing. The product
// list leaves out the fourth code on purpose, so it can come in through its movements.
MonthlyCosts FullRun(std::vector<CostMovement> movements) {
    MonthlyCostInput input;
    input.months = kMonths;
    input.products = {"SP-1", "SP-2", "SP-3"};
    input.movements = std::move(movements);
    return ComputeMonthlyCosts(input);
}

// Gives the position of a month in the result. An unknown month fails the test but returns 0, so
// the caller goes on with the first month instead of reading past the end.
std::size_t MonthAt(const MonthlyCosts& costs, const std::string& month) {
    for (std::size_t m = 0; m < costs.months.size(); ++m)
        if (costs.months[m] == month) return m;
    ADD_FAILURE() << "no month " << month;
    return 0;
}

TEST(MonthlyCosts, EveryProductGetsEveryMonthFromTheOpening) {
    const MonthlyCosts costs = FullRun(Movements());
    ASSERT_EQ(costs.products, (std::vector<std::string>{"SP-1", "SP-2", "SP-3", "sp-4"}))
        << "codes compare without regard to case; a product only movements name is costed too";
    // One closing for every product and month, 4 * 9 = 36, including those without movements.
    // Fatal, because the checks below read by position.
    ASSERT_EQ(costs.closing.size(), 4 * kMonths.size());

    struct Expected {
        std::size_t product;
        const char* month;
        double cost, quantity;
    };
    // The first number is the position in the product list checked above. For SP-1, 202402 starts
    // at -5, so the purchase alone sets the cost: 180 / 20 = 9, and the quantity is -5 + 20 - 3 =
    // 12. In 202405 the return gives (9 * 13 - 45) / 8 = 9.
    const Expected expected[] = {
        {0, "190001", 5, 10},     {0, "202311", 6, 20},    {0, "202312", 6, -5},
        {0, "202401", 6, -5},     {0, "202402", 9, 12},    {0, "202403", 9, 12},
        {0, "202404", 9, 13},     {0, "202405", 9, 8},     {0, "202406", 9, 8},
        {1, "190001", 0, 0},      {1, "202312", 2, 8},     {1, "202403", 2, 0},
        {1, "202404", 2, 0},      {1, "202405", 3, 4},     {2, "202406", 0, 0},
        {3, "202401", 1, 3},      {3, "202403", 1, 2},     {3, "202406", 1, 2},
    };
    for (const auto& e : expected) {
        const CostClosing& c = costs.at(e.product, MonthAt(costs, e.month));
        EXPECT_DOUBLE_EQ(c.cost, e.cost) << costs.products[e.product] << " " << e.month;
        EXPECT_DOUBLE_EQ(c.quantity, e.quantity) << costs.products[e.product] << " " << e.month;
    }
}

TEST(MonthlyCosts, MovementsOutsideTheMonthsAreCountedApart) {
    std::vector<CostMovement> movements = Movements();
    // One movement lies after the last month and one has no month. Both are counted but must not
    // reach a closing, so SP-1 still ends at 8 and not at 108 or more.
    movements.push_back(Move("SP-1", "202501", {100, 0, 100, 100}));
    movements.push_back(Move("SP-1", "", {100, 0, 100, 100}));
    const MonthlyCosts costs = FullRun(movements);
    EXPECT_EQ(costs.outsideMonths, 2u);
    EXPECT_DOUBLE_EQ(costs.at(0, MonthAt(costs, "202406")).quantity, 8);
}

// A run from a changed month, started from the full run's closings of the
// month before, as the stored rows would give them.
MonthlyCosts RunFrom(const MonthlyCosts& before, const std::string& month, const std::vector<CostMovement>& all) {
    MonthlyCostInput input;
    // The month must not be the first one of the full run, because the closing before it is read
    // at first - 1.
    const std::size_t first = MonthAt(before, month);
    input.months.assign(before.months.begin() + static_cast<std::ptrdiff_t>(first), before.months.end());
    // The fourth product is again not listed. Starting from 202406, where nothing moves, it can
    // enter the result through its carried closing alone.
    input.products = {"SP-1", "SP-2", "SP-3"};
    for (std::size_t p = 0; p < before.products.size(); ++p)
        input.carried[before.products[p]] = before.at(p, first - 1);
    // Earlier movements are already contained in the carried closings and would count twice.
    for (const auto& mv : all)
        if (mv.month >= month) input.movements.push_back(mv);
    return ComputeMonthlyCosts(input);
}

TEST(MonthlyCosts, ARunFromAChangedMonthGivesWhatAFullRunGives) {
    const MonthlyCosts full = FullRun(Movements());
    // The starts include the first month after the opening, a month in which SP-1 is carried below
    // zero, and a last month without movements.
    for (const char* month : {"202311", "202312", "202401", "202403", "202406"}) {
        SCOPED_TRACE(month);
        const MonthlyCosts part = RunFrom(full, month, Movements());
        ASSERT_EQ(part.products, full.products);
        // The partial run numbers its months from its own start, so its month m is month m +
        // offset of the full run.
        const std::size_t offset = MonthAt(full, month);
        for (std::size_t p = 0; p < full.products.size(); ++p)
            for (std::size_t m = 0; m < part.months.size(); ++m) {
                // Compared exactly: both runs do the same steps from the same doubles, so even a
                // difference in the last digit would show that they took different paths.
                EXPECT_EQ(part.at(p, m).cost, full.at(p, m + offset).cost) << full.products[p] << " " << part.months[m];
                EXPECT_EQ(part.at(p, m).quantity, full.at(p, m + offset).quantity)
                    << full.products[p] << " " << part.months[m];
            }
    }
}

TEST(MonthlyCosts, ABackDatedDocumentChangesOnlyItsProductFromItsMonthOn) {
    const MonthlyCosts before = FullRun(Movements());
    std::vector<CostMovement> withDocument = Movements();
    withDocument.push_back(Move("SP-2", "202401", {6, 0, 6, 30}));  // entered late, dated January
    const MonthlyCosts after = FullRun(withDocument);
    // Starts from closings computed without the late document. That holds because the document is
    // dated January and the closings taken over are those of December.
    const MonthlyCosts fromJanuary = RunFrom(before, "202401", withDocument);

    const std::size_t january = MonthAt(before, "202401");
    for (std::size_t p = 0; p < before.products.size(); ++p) {
        for (std::size_t m = 0; m < before.months.size(); ++m) {
            // Other products, and SP-2 before January, must keep their exact values.
            const bool changes = before.products[p] == "SP-2" && m >= january;
            const CostClosing &was = before.at(p, m), &is = after.at(p, m);
            if (!changes) {
                EXPECT_EQ(was.cost, is.cost) << before.products[p] << " " << before.months[m];
                EXPECT_EQ(was.quantity, is.quantity) << before.products[p] << " " << before.months[m];
            }
            // The partial run begins in January, so its index is shifted by that many months.
            if (m >= january) {
                EXPECT_EQ(fromJanuary.at(p, m - january).cost, is.cost) << before.products[p] << " " << before.months[m];
                EXPECT_EQ(fromJanuary.at(p, m - january).quantity, is.quantity);
            }
        }
    }
    // SP-2: 8 at 2 carried, 6 bought for 30: (16 + 30) / 14.
    EXPECT_DOUBLE_EQ(after.at(1, january).cost, 46.0 / 14);
    EXPECT_DOUBLE_EQ(after.at(1, january).quantity, 14);
    // The 8 sold in March come off the 14, where the run without the document ended at 0.
    EXPECT_DOUBLE_EQ(after.at(1, MonthAt(after, "202403")).quantity, 6);
}

}  // namespace
