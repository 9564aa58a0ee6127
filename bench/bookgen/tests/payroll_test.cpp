// A small generated book with salary tables and payments, checked against
// what the salary table and payment forms' saves leave: one line per
// employee and item, numbers and the day's counters, payment totals equal
// to their lines; and the payroll views counting them.
#include <gtest/gtest.h>

#include "bench/bookgen/tests/book_fixture.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class PayrollBook : public GeneratedBookTest<PayrollBook> {
public:
    static constexpr const char* kTag = "payroll";
    static void Size(BookSpec& spec) {
        spec.years = 1;
        spec.endDate = "2024-06-30";
        spec.products = 20;
        spec.suppliers = 5;
        spec.customers = 10;
        spec.purchaseLines = 20;
        spec.employees = 12;
        spec.salaryMonths = 4;
        spec.seed = 31;
    }
};

TEST_F(PayrollBook, HoldsTablesAndPaymentsInTheFormsShape) {
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t05a23", 6},
        // March to June, on each month's last day; paid on the 10th of the
        // next month, June not yet.
        {"SELECT count(*) FROM t05a24 WHERE djtypebh = '1101' AND gzmonth BETWEEN '2024-03' AND '2024-06' AND "
         "djdate = date(gzmonth || '-01', '+1 month', '-1 day') AND a1 IS NOT NULL AND czydm = "
         "(SELECT czydm FROM t01a12 WHERE a3 = 'admin')",
         4},
        {"SELECT count(*) FROM t05a25", 4 * 12 * 6},
        {"SELECT count(*) FROM t05a25 l LEFT JOIN t05a23 i ON i.lmguid = l.lmguid LEFT JOIN t01a06 e "
         "ON e.zydm = l.zydm WHERE i.id IS NULL OR e.id IS NULL",
         0},
        {"SELECT count(*) FROM t05a26 WHERE djtypebh = '1102' AND substr(djdate, 9) = '10'", 3},
        {"SELECT count(*) FROM t05a27", 3 * 12},
        {"SELECT count(*) FROM t05a26 h WHERE abs(h.a1 - (SELECT total(a1) FROM t05a27 l WHERE l.djbh = h.djbh)) "
         "> 0.001",
         0},
        // Numbers and the day's counters.
        {"SELECT count(*) FROM (SELECT djbh, djtypebh, djdate FROM t05a24 UNION ALL "
         "SELECT djbh, djtypebh, djdate FROM t05a26) d JOIN t01a24 t ON t.djtypebh = d.djtypebh "
         "WHERE d.djbh NOT LIKE t.djbhhead || '-' || replace(d.djdate, '-', '') || '-001'",
         0},
        {"SELECT count(*) FROM t01a23 WHERE djtypebh IN ('1101', '1102') AND bhindex = '001'", 7},
        // What each table made payable less what was paid stays payable:
        // the June tables and the 20% left of partial payments.
        {"SELECT count(*) FROM (SELECT zydm, total(je) AS owed FROM yfgzcx GROUP BY zydm) o "
         "JOIN (SELECT zydm, total(gzje) AS june FROM gzgc WHERE gzmonth = '2024-06' GROUP BY zydm) j "
         "ON j.zydm = o.zydm WHERE o.owed < j.june - 0.001",
         0},
        {"SELECT count(*) FROM WageSearch0518", 4 * 12 + 3 * 12},
    };
    for (const auto& [sql, expected] : checks) EXPECT_EQ(Count(sql), expected) << sql;
}

}  // namespace
