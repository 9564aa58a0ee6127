// The running sum every total of amounts goes through. Amounts are doubles,
// and plain addition loses a little with each step: 100,000 entries of 19.99
// add up to 1998999.99999914. ExactSum carries the rounding error of each
// addition aside (Kahan-Babuska, Neumaier's variant) and adds it back at the
// end, so the error no longer grows with the number of entries: shown to 15
// significant digits, the result reads as the sum of the decimal amounts.
//
// Header-only: the SQL functions sum and total of every connection use it,
// and so does the database build tool, which links SQLite only.
#pragma once

#include <cmath>
#include <utility>

namespace orvo {

class ExactSum {
public:
    void add(double x) noexcept {
        const double t = sum_ + x;
        // The error of t is recovered from whichever operand is larger.
        if (std::fabs(sum_) >= std::fabs(x)) compensation_ += (sum_ - t) + x;
        else compensation_ += (x - t) + sum_;
        sum_ = t;
    }

    // An infinity or NaN among the addends gives what plain addition gives.
    double value() const noexcept { return std::isfinite(sum_) ? sum_ + compensation_ : sum_; }

private:
    double sum_ = 0.0;
    double compensation_ = 0.0;
};

// A stored sum and what it left out (its remainder) summed again with more
// terms (`addTerms` adds them to the ExactSum it is given): the new sum and
// what that leaves out, so that a sum moved by steps stays the one a single
// pass over all its terms gives.
template <typename AddTerms>
std::pair<double, double> SumAgainWith(double sum, double low, const AddTerms& addTerms) {
    ExactSum total, left;
    for (ExactSum* s : {&total, &left}) {
        s->add(sum);
        s->add(low);
        addTerms(*s);
    }
    const double value = total.value();
    left.add(-value);
    return {value, left.value()};
}

}  // namespace orvo
