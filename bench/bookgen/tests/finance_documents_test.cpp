// A small generated book with finance documents, checked against what the
// forms' saves leave: types, numbers and the day's counters, heads whose
// totals and joined lists are those of their lines, shares that belong to
// their line and add up to it, transfers between two money accounts and
// balanced accounting vouchers.
#include <gtest/gtest.h>

#include "bench/bookgen/tests/book_fixture.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class FinanceDocumentBook : public GeneratedBookTest<FinanceDocumentBook> {
public:
    static constexpr const char* kTag = "finance-documents";
    static void Size(BookSpec& spec) {
        spec.years = 1;
        spec.endDate = "2024-06-30";
        spec.products = 20;
        spec.suppliers = 5;
        spec.customers = 10;
        spec.employees = 5;
        // Purchases and sales in the benchmarks' proportions to the
        // vouchers: six sales lines to a purchase line, fifteen to a voucher.
        spec.purchaseLines = 500;
        spec.salesLines = 3000;
        spec.expenseVouchers = 200;
        spec.otherIncomes = 100;
        spec.fundTransfers = 50;
        spec.accountingVouchers = 80;
        spec.seed = 30;
    }
};

// A head's list of one line column as the other-income save joins it.
std::string JoinedList(const std::string& column) {
    return "ifnull((SELECT group_concat(ifnull(" + column + ", ''), '\\') FROM (SELECT " + column +
           " FROM t05a07 l WHERE l.djbh = h.djbh AND l.id >= (SELECT min(id) FROM t05a07 f WHERE f.djbh = h.djbh "
           "AND ifnull(f." + column + ", '') <> '') ORDER BY l.id)), '')";
}

TEST_F(FinanceDocumentBook, HoldsTheDocumentsInTheirFormsShape) {
    const std::string admin = "(SELECT czydm FROM t01a12 WHERE a3 = 'admin')";
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t05a01", 200},
        {"SELECT count(*) FROM t05a06", 100},
        {"SELECT count(*) FROM t05a05", 50},
        {"SELECT count(*) FROM t05a08", 80},
        // Types, operators, remarks.
        {"SELECT count(*) FROM t05a01 WHERE djtypebh IS NOT '901' OR czydm IS NOT " + admin + " OR a4 IS NULL", 0},
        {"SELECT count(*) FROM t05a06 WHERE djtypebh IS NOT '903' OR czydm IS NOT " + admin + " OR a4 IS NULL", 0},
        {"SELECT count(*) FROM t05a05 WHERE djtypebh IS NOT '902' OR czydm IS NOT " + admin +
             " OR length(mxguid) <> 36",
         0},
        {"SELECT count(*) FROM t05a08 WHERE djtypebh IS NOT '904' OR czydm IS NOT " + admin, 0},
        // Expense lines and shares belong to their voucher and line; a
        // divided line's shares add up to it; about half are divided.
        {"SELECT count(*) FROM t05a02 l LEFT JOIN t05a01 h ON h.djbh = l.djbh WHERE h.id IS NULL", 0},
        {"SELECT count(*) FROM t05a03 s LEFT JOIN t05a02 l ON l.mxguid = s.zbmxguid AND l.djbh = s.djbh "
         "WHERE l.id IS NULL",
         0},
        {"SELECT count(*) FROM t05a02 l JOIN (SELECT zbmxguid, total(a1) AS fpje FROM t05a03 GROUP BY zbmxguid) s "
         "ON s.zbmxguid = l.mxguid WHERE abs(s.fpje - l.a1) > 0.001",
         0},
        {"SELECT (SELECT count(DISTINCT zbmxguid) FROM t05a03) * 100 / (SELECT count(*) FROM t05a02) BETWEEN 40 AND 60",
         1},
        // Other income: the head's total and joined lists are its lines'.
        {"SELECT count(*) FROM t05a06 h WHERE abs(h.a5 - (SELECT total(a1) FROM t05a07 l WHERE l.djbh = h.djbh)) "
         "> 0.001 OR ifnull(h.a1, '') <> " + JoinedList("zydm") + " OR ifnull(h.a2, '') <> " + JoinedList("dwdm") +
             " OR ifnull(h.a3, '') <> " + JoinedList("spdm"),
         0},
        // Transfers between two money accounts of the book.
        {"SELECT count(*) FROM t05a05 t JOIN t01a08 o ON o.kmdm = t.outkmdm JOIN t01a08 i ON i.kmdm = t.inkmdm "
         "WHERE t.outkmdm <> t.inkmdm AND (o.bh = '1001' OR o.parent = '1002') AND (i.bh = '1001' OR i.parent = '1002')",
         50},
        // Accounting vouchers balance; the head holds the debits.
        {"SELECT count(*) FROM t05a08 h WHERE abs(h.a1 - (SELECT total(a1) FROM t05a09 l WHERE l.djbh = h.djbh)) > "
         "0.001 OR abs(h.a1 - (SELECT total(a2) FROM t05a09 l WHERE l.djbh = h.djbh)) > 0.001",
         0},
        // Numbers and the day's counters of every type.
        {"SELECT count(*) FROM (SELECT djbh, djtypebh, djdate FROM t05a01 UNION ALL SELECT djbh, djtypebh, djdate "
         "FROM t05a05 UNION ALL SELECT djbh, djtypebh, djdate FROM t05a06 UNION ALL SELECT djbh, djtypebh, djdate "
         "FROM t05a08) d JOIN t01a24 t ON t.djtypebh = d.djtypebh "
         "WHERE d.djbh NOT LIKE t.djbhhead || '-' || replace(d.djdate, '-', '') || '-%'",
         0},
        {"SELECT count(*) FROM (SELECT djdate, count(*) AS n FROM t05a01 GROUP BY djdate) d LEFT JOIN t01a23 c "
         "ON c.djtypebh = '901' AND c.bhdate = d.djdate WHERE CAST(c.bhindex AS INTEGER) IS NOT d.n",
         0},
    };
    for (const auto& [sql, expected] : checks) EXPECT_EQ(Count(sql), expected) << sql;
}

// The business the book shows can earn: what the sales take over the
// products' average purchase prices is more than twice the expense
// vouchers of the same period, so a statement over the book is not sunk by
// running costs on the wrong scale.
TEST_F(FinanceDocumentBook, SalesMarginCoversTheRunningCosts) {
    const std::string margin =
        "SELECT CAST(total(l.a1 * (l.a2 - p.price)) AS INTEGER) FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh "
        "JOIN (SELECT pl.spdm, total(pl.a1 * pl.a2) / total(pl.a1) AS price FROM t02a01 ph "
        "JOIN t02a02 pl ON pl.djbh = ph.djbh WHERE ph.djtypebh = '101' GROUP BY pl.spdm) p ON p.spdm = l.spdm "
        "WHERE h.djtypebh IN ('201', '202')";
    const std::int64_t earned = Count(margin);
    const std::int64_t spent = Count("SELECT CAST(total(a1) AS INTEGER) FROM t05a02");
    EXPECT_GT(spent, 0);
    EXPECT_GT(earned, 2 * spent) << "margin " << earned << ", expense vouchers " << spent;
}

}  // namespace
