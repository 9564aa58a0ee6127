// Tax payments (803), each written as the payment form's save leaves it:
// one t04a15 row with the number from the day's counter, the day, an
// invoicing unit, the amount paid (whole yuan and cents, 500 to 50,000),
// the money account paid from (cash, or one of the bank accounts), the
// remark encrypted and the operator. The payments fall on random days of
// the book, in date order.
#include <stdexcept>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

constexpr char kTaxPayment[] = "803";

}  // namespace

std::int64_t WriteTaxPayments(BookContext& book) {
    if (book.spec.taxPayments <= 0) return 0;
    if (book.invoicingUnits.empty() || book.days.empty() || book.cashAccount.empty())
        throw std::runtime_error("tax payments need invoicing units, days and the cash account");
    Rng rng = book.rng("tax payments");
    const auto days = SortedDays(rng, book, static_cast<std::size_t>(book.spec.taxPayments));

    std::vector<std::string> accounts{book.cashAccount};
    accounts.insert(accounts.end(), book.bankAccounts.begin(), book.bankAccounts.end());
    BatchInsert payments(book.db, "INSERT INTO t04a15 (djbh, djtypebh, djdate, kpdwdm, a1, kmdm, a2, czydm)", 8);
    for (const std::size_t dayIndex : days) {
        const std::string& day = book.days[dayIndex];
        const std::string djbh = book.numbers.next(kTaxPayment, day);
        const InvoicingUnit& unit = rng.pick(book.invoicingUnits);
        const double amount = static_cast<double>(rng.between(50000, 5000000)) / 100.0;
        payments.add({djbh, kTaxPayment, day, unit.kpdwdm, amount, rng.pick(accounts),
                      book.encrypt(rng.pick(names::Remarks())), book.operatorCode});
    }
    payments.flush();
    return payments.rows();
}

}  // namespace orvo::bookgen
