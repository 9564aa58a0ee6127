#include "base/book/monthly_costs.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "common/ascii_case.h"

namespace orvo {

namespace {

// Quantities are sums of document quantities; a running balance that should
// be nil may be left a rounding residue away from it, which must not decide
// whether the stock counts as negative.
constexpr double kNilQuantity = 1e-9;

double Settled(double quantity) { return std::fabs(quantity) < kNilQuantity ? 0.0 : quantity; }

}  // namespace

CostClosing CostAfterMonth(const CostClosing& carried, const MonthMovements* moves) {
    if (!moves) return carried;
    CostClosing next = carried;
    if (carried.quantity < 0) {
        // Purchases and returns that cancel leave nothing to divide by.
        if (moves->amount > 0 && moves->bought != 0) next.cost = moves->amount / moves->bought;
    } else {
        const double value = moves->amount + carried.quantity * carried.cost;
        const double quantity = Settled(carried.quantity + moves->bought);
        if (value != 0 && quantity != 0) next.cost = value / quantity;
    }
    next.cost = std::fabs(next.cost);
    next.quantity = Settled(carried.quantity + moves->in - moves->out);
    return next;
}

MonthlyCosts ComputeMonthlyCosts(const MonthlyCostInput& input) {
    MonthlyCosts out;
    out.months = input.months;
    const std::size_t monthCount = out.months.size();

    std::unordered_map<std::string, std::size_t> monthIndex;
    monthIndex.reserve(monthCount);
    for (std::size_t m = 0; m < monthCount; ++m) monthIndex.emplace(out.months[m], m);

    // Products by their code without regard to case; the first spelling seen
    // is the one answered.
    std::unordered_map<std::string, std::size_t> productIndex;
    productIndex.reserve(input.products.size());
    auto productOf = [&](const std::string& code) {
        auto [it, added] = productIndex.emplace(LowerAscii(code), out.products.size());
        if (added) out.products.push_back(code);
        return it->second;
    };
    for (const auto& code : input.products) productOf(code);
    // A product with a carried closing goes on, spelled as it was stored.
    for (const auto& [code, closing] : input.carried) productOf(code);

    // The movement sums, laid out like the result; a flag per cell says
    // whether the month has movements at all.
    std::vector<std::size_t> cellOf;
    cellOf.reserve(input.movements.size());
    for (const auto& mv : input.movements) {
        const auto month = monthIndex.find(mv.month);
        if (month == monthIndex.end()) {
            cellOf.push_back(SIZE_MAX);
            ++out.outsideMonths;
            continue;
        }
        cellOf.push_back(productOf(mv.spdm) * monthCount + month->second);
    }
    const std::size_t cells = out.products.size() * monthCount;
    std::vector<MonthMovements> sums(cells);
    std::vector<char> moved(cells, 0);
    for (std::size_t i = 0; i < input.movements.size(); ++i) {
        const std::size_t cell = cellOf[i];
        if (cell == SIZE_MAX) continue;
        const MonthMovements& mv = input.movements[i].sums;
        MonthMovements& sum = sums[cell];
        sum.in += mv.in;
        sum.out += mv.out;
        sum.bought += mv.bought;
        sum.amount += mv.amount;
        moved[cell] = 1;
    }

    std::unordered_map<std::string, CostClosing> carried;
    carried.reserve(input.carried.size());
    for (const auto& [code, closing] : input.carried) carried.emplace(LowerAscii(code), closing);

    out.closing.resize(cells);
    for (std::size_t p = 0; p < out.products.size(); ++p) {
        CostClosing closing;
        if (auto seed = carried.find(LowerAscii(out.products[p])); seed != carried.end()) closing = seed->second;
        for (std::size_t m = 0; m < monthCount; ++m) {
            const std::size_t cell = p * monthCount + m;
            closing = CostAfterMonth(closing, moved[cell] ? &sums[cell] : nullptr);
            out.closing[cell] = closing;
        }
    }
    return out;
}

}  // namespace orvo
