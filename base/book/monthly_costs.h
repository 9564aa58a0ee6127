// The monthly weighted-average unit cost of every product, computed from
// the sums of its stock movements month by month. Pure computation: the
// cost thread (base/program/cost_thread.h) reads the movements, calls it and
// writes what it answers into t01a29.
//
// Per product and month the closing (unit cost c, quantity q) follows from
// the closing of the month before and the month's movement sums:
//   - no movements: c and q carry over;
//   - carried stock q below 0: the month's purchases alone set the cost,
//     c := amount / bought when the amount is above 0 and the quantity
//     bought not 0 (otherwise c carries);
//   - otherwise the stock carried at c and the month's purchases average:
//     c := (amount + q x c) / (q + bought) when that value and that quantity
//     are both non-zero (otherwise c carries);
//   - then q := q + in - out, and a negative c counts as its size.
// Goods that come in without a purchase (in beyond bought) and goods that go
// out change the quantity only. A run from the opening starts every product
// at (0, 0) and takes the opening month "190001" first; a run from a changed
// month starts each product at the closing stored for the month before.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace orvo {

// The month key of the stock openings: the openings' month kFirstMonth
// (base/book/months.h) as the unit costs key it.
inline constexpr char kOpeningMonth[] = "190001";

// The sums of one product's stock movements in one month.
struct MonthMovements {
    double in = 0;      // quantity in: purchases (net of purchase returns), openings, returns, overflows
    double out = 0;     // quantity out, positive: sales, losses, gifts
    double bought = 0;  // purchased quantity (net of purchase returns)
    double amount = 0;  // purchase amount, bought quantity x price (net of purchase returns)
};

// A product's closing of a month: unit cost and quantity on hand.
struct CostClosing {
    double cost = 0;
    double quantity = 0;
};

// One month: the closing that follows the carried closing and the month's
// movements (none: nullptr).
CostClosing CostAfterMonth(const CostClosing& carried, const MonthMovements* moves);

// One product's sums of one month (a month key 'yyyyMM').
struct CostMovement {
    std::string spdm;
    std::string month;
    MonthMovements sums;
};

struct MonthlyCostInput {
    // The months to cost, ascending keys 'yyyyMM'.
    std::vector<std::string> months;
    // Every product to cost; products that only the movements or the
    // carried closings name are costed too. Codes compare without regard to
    // letter case.
    std::vector<std::string> products;
    // The closing of the month before the first month, per product; a
    // product without one starts at (0, 0).
    std::map<std::string, CostClosing> carried;
    // Sums per product and month; several entries of one product and month
    // add up.
    std::vector<CostMovement> movements;
};

struct MonthlyCosts {
    std::vector<std::string> months;
    // The products costed, in the order given, then those only a carried
    // closing names, then those only the movements name, in their order.
    std::vector<std::string> products;
    // Closings per product and month: closing[p * months.size() + m].
    std::vector<CostClosing> closing;
    // Movements of a month outside the list, left out of the computation.
    std::size_t outsideMonths = 0;

    const CostClosing& at(std::size_t product, std::size_t month) const {
        return closing[product * months.size() + month];
    }
};

// The closing of every product in every month of the input.
MonthlyCosts ComputeMonthlyCosts(const MonthlyCostInput& input);

}  // namespace orvo
