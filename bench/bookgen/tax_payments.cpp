// Tax payments (803), each written as the payment form's save leaves it:
// one t04a15 row with the number from the day's counter, the day, an
// invoicing unit, the amount paid, the money account paid from (cash
// mostly, or one of the bank accounts), the remark encrypted and the operator. The
// payments fall on random days of the book, in date order.
//
// They pay the taxes the book owes (the tax legs of the statement, pl_rows
// under 3004: output tax of invoiced sales less input tax of invoiced
// purchases and deducted input invoices), a month's after it ends: the
// payments of a month share evenly what the months before it left unpaid,
// so taxes payable stay about a month's taxes. A payment that finds
// nothing owed pays a hundredth of an average month's tax ahead, or, in a
// book that owes no tax at all (one without sales), a drawn amount, 500 to
// 50,000 yuan.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "common/dataset.h"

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

    // What each month's documents owe, in cents.
    std::map<std::string, std::int64_t> owedIn;
    DataSet owed;
    if (book.db.ExeSQL(owed, "SELECT substr(djdate, 1, 7) AS month, total(je) AS je FROM pl_rows WHERE bh = '3004' "
                             "GROUP BY month") < 0)
        throw std::runtime_error("cannot read the taxes owed");
    std::int64_t owedInAll = 0;
    for (owed.first(); !owed.eof(); owed.next()) {
        const std::int64_t cents = std::llround(owed.field("je").asFloat() * 100.0);
        owedIn[owed.field("month").asString()] = cents;
        owedInAll += cents;
    }
    // What a payment pays when nothing is owed yet in a book that owes tax:
    // a hundredth of a month's tax, paid ahead.
    const std::int64_t ahead =
        owedInAll > 0 ? std::max<std::int64_t>(100, owedInAll / static_cast<std::int64_t>(owedIn.size()) / 100) : 0;

    BatchInsert payments(book.db, "INSERT INTO t04a15 (djbh, djtypebh, djdate, kpdwdm, a1, kmdm, a2, czydm)", 8);
    std::int64_t unpaid = 0;     // what the months before the current one left unpaid
    auto nextMonth = owedIn.begin();  // the first month not yet counted in unpaid
    for (std::size_t p = 0; p < days.size();) {
        const std::string month = book.days[days[p]].substr(0, 7);
        for (; nextMonth != owedIn.end() && nextMonth->first < month; ++nextMonth) unpaid += nextMonth->second;
        std::size_t end = p;
        while (end < days.size() && book.days[days[end]].substr(0, 7) == month) ++end;
        const std::int64_t share = unpaid > 0 ? unpaid / static_cast<std::int64_t>(end - p) : 0;
        for (; p < end; ++p) {
            const std::string& day = book.days[days[p]];
            const std::string djbh = book.numbers.next(kTaxPayment, day);
            const InvoicingUnit& unit = rng.pick(book.invoicingUnits);
            const std::int64_t cents = share > 0 ? share : ahead > 0 ? ahead : rng.between(50000, 5000000);
            unpaid -= cents;
            payments.add({djbh, kTaxPayment, day, unit.kpdwdm, static_cast<double>(cents) / 100.0, DrawMoneyAccount(rng, book),
                          book.encrypt(rng.pick(names::Remarks())), book.operatorCode});
        }
    }
    payments.flush();
    return payments.rows();
}

}  // namespace orvo::bookgen
