// A small generated book with tax payments, checked against what the
// payment form's save leaves: type, numbers and the day's counters, units
// and money accounts that exist, amounts, remark and operator; and the tax
// ledger's view counting each payment as tax paid.
#include <gtest/gtest.h>

#include "bench/bookgen/tests/book_fixture.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class TaxPaymentBook : public GeneratedBookTest<TaxPaymentBook> {
public:
    static constexpr const char* kTag = "tax-payments";
    static void Size(BookSpec& spec) {
        spec.years = 1;
        spec.endDate = "2024-06-30";
        spec.products = 20;
        spec.suppliers = 5;
        spec.customers = 10;
        spec.purchaseLines = 20;
        spec.taxPayments = 300;
        spec.seed = 29;
    }
};

TEST_F(TaxPaymentBook, HoldsThePaymentsInTheFormsShape) {
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t04a15", 300},
        {"SELECT count(*) FROM t04a15 WHERE djtypebh IS NOT '803' OR djdate NOT BETWEEN '2024-01-01' AND "
         "'2024-06-30' OR a1 NOT BETWEEN 500 AND 50000 OR a2 IS NULL OR czydm IS NOT "
         "(SELECT czydm FROM t01a12 WHERE a3 = 'admin')",
         0},
        // Units and money accounts of the book; cash and the bank both used.
        {"SELECT count(*) FROM t04a15 p LEFT JOIN t01a07 u ON u.kpdwdm = p.kpdwdm LEFT JOIN t01a08 k "
         "ON k.kmdm = p.kmdm WHERE u.id IS NULL OR k.id IS NULL OR NOT (k.bh = '1001' OR k.parent LIKE '1002%')",
         0},
        {"SELECT count(DISTINCT k.bh = '1001') FROM t04a15 p JOIN t01a08 k ON k.kmdm = p.kmdm", 2},
        // Numbers and the day's counters.
        {"SELECT count(*) FROM t04a15 p JOIN t01a24 t ON t.djtypebh = p.djtypebh "
         "WHERE p.djbh NOT LIKE t.djbhhead || '-' || replace(p.djdate, '-', '') || '-%'",
         0},
        {"SELECT count(*) - count(DISTINCT djbh) FROM t04a15", 0},
        {"SELECT count(*) FROM (SELECT djdate, count(*) AS n FROM t04a15 GROUP BY djdate) d LEFT JOIN t01a23 c "
         "ON c.djtypebh = '803' AND c.bhdate = d.djdate WHERE CAST(c.bhindex AS INTEGER) IS NOT d.n",
         0},
        // Each payment is tax paid in the ledger's view.
        {"SELECT count(*) FROM t04a15 p LEFT JOIN ReceiptInvoice0414 v ON v.djbh = p.djbh "
         "WHERE v.yjsj IS NOT p.a1 OR v.qcsj IS NOT -p.a1 OR v.kpdwdm IS NOT p.kpdwdm OR v.djdate IS NOT p.djdate",
         0},
    };
    for (const auto& [sql, expected] : checks) EXPECT_EQ(Count(sql), expected) << sql;
}

}  // namespace
