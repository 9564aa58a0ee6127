// A small generated book with input and output invoices, checked against
// the rules their modules keep: a head's amount is its stored lines'
// quantity x price, invoice numbers are unique in each kind, a deducted
// input invoice has exactly one deduction of its unit's rate and the
// proposed amount, the last prices are those the saves record, and numbers
// and counters are MakeDJBH's.
#include <gtest/gtest.h>

#include <filesystem>

#include "bench/bookgen/tests/book_fixture.h"
#include "common/dataset.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class InvoiceBook : public GeneratedBookTest<InvoiceBook> {
public:
    static constexpr const char* kTag = "invoices";
    static void Size(BookSpec& spec) {
        spec.years = 1;
        spec.endDate = "2024-06-30";
        spec.products = 60;
        spec.suppliers = 10;
        spec.customers = 30;
        spec.purchaseLines = 100;
        spec.inputInvoiceLines = 500;
        spec.outputInvoiceLines = 400;
        spec.seed = 23;
    }
};

TEST_F(InvoiceBook, HoldsEachKindInItsModulesShape) {
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t04a02", 500},
        {"SELECT count(*) FROM t04a12", 400},
        {"SELECT count(*) FROM t04a01 WHERE djtypebh IS NOT '801'", 0},
        {"SELECT count(*) FROM t04a11 WHERE djtypebh IS NOT '802'", 0},
        // Heads from their lines; every head has lines.
        {"SELECT count(*) FROM t04a01 h WHERE abs(h.a1 - (SELECT total(a1 * a2) FROM t04a02 WHERE djbh = h.djbh)) "
         "> 1e-6 OR NOT EXISTS (SELECT 1 FROM t04a02 WHERE djbh = h.djbh)",
         0},
        {"SELECT count(*) FROM t04a11 h WHERE abs(h.a1 - (SELECT total(a1 * a2) FROM t04a12 WHERE djbh = h.djbh)) "
         "> 1e-6 OR NOT EXISTS (SELECT 1 FROM t04a12 WHERE djbh = h.djbh)",
         0},
        // Unique invoice numbers in each kind; names the tables hold.
        {"SELECT count(*) - count(DISTINCT fpbh) FROM t04a01", 0},
        {"SELECT count(*) - count(DISTINCT fpbh) FROM t04a11", 0},
        {"SELECT count(*) FROM t04a01 h LEFT JOIN t01a01 s ON s.gysdm = h.gysdm LEFT JOIN t01a07 u "
         "ON u.kpdwdm = h.kpdwdm WHERE s.id IS NULL OR u.id IS NULL OR h.fprq > h.djdate OR h.czydm IS NULL "
         "OR h.a2 IS NULL",
         0},
        {"SELECT count(*) FROM t04a11 h LEFT JOIN t01a02 k ON k.khdm = h.khdm LEFT JOIN t01a07 u "
         "ON u.kpdwdm = h.kpdwdm WHERE k.id IS NULL OR u.id IS NULL OR h.kpsl IS NOT u.a11 OR h.zt NOT IN ('0', '1') "
         "OR h.czydm IS NULL",
         0},
        // Deductions: one per deducted invoice, none for an open one, with
        // the unit's rate and the amount the page proposes.
        {"SELECT count(*) > 0 FROM t04a01 WHERE zt = '1'", 1},
        {"SELECT count(*) > 0 FROM t04a01 WHERE zt = '0'", 1},
        {"SELECT count(*) FROM t04a01 h WHERE (SELECT count(*) FROM t04a03 d WHERE d.djbh = h.djbh) "
         "IS NOT (CASE h.zt WHEN '1' THEN 1 ELSE 0 END)",
         0},
        {"SELECT count(*) FROM t04a03 d JOIN t04a01 h ON h.djbh = d.djbh JOIN t01a07 u ON u.kpdwdm = h.kpdwdm "
         "WHERE d.a1 IS NOT u.a10 OR d.a2 IS NOT u.a10 * h.a1 OR d.dkdate < h.djdate",
         0},
        // Keys.
        {"SELECT count(*) FROM (SELECT mxguid FROM t04a02 UNION ALL SELECT mxguid FROM t04a12) "
         "WHERE mxguid IS NULL OR length(mxguid) <> 36",
         0},
        // Last prices: the supplier's price of each product and the unit of
        // its latest input invoice; the customer's row names a unit.
        {"SELECT count(*) FROM t04a02 l JOIN t04a01 h ON h.djbh = l.djbh "
         "LEFT JOIN t01a31 p ON p.djtypebh = '801' AND p.spdm = l.spdm AND p.wldwdm = h.gysdm WHERE p.id IS NULL",
         0},
        {"SELECT count(*) FROM (SELECT h.gysdm, l.spdm, l.a2, h.kpdwdm, row_number() OVER (PARTITION BY h.gysdm, "
         "l.spdm ORDER BY h.djdate DESC, h.djbh DESC, l.id DESC) AS n FROM t04a02 l JOIN t04a01 h "
         "ON h.djbh = l.djbh) last JOIN t01a31 p ON p.djtypebh = '801' AND p.spdm = last.spdm "
         "AND p.wldwdm = last.gysdm WHERE last.n = 1 AND (p.a1 IS NOT last.a2 OR p.kpdwdm IS NOT last.kpdwdm)",
         0},
        {"SELECT count(*) FROM (SELECT DISTINCT khdm FROM t04a11) c LEFT JOIN t01a31 p ON p.djtypebh = '802' "
         "AND p.spdm = '' AND p.wldwdm = c.khdm WHERE p.kpdwdm IS NULL",
         0},
        {"SELECT count(*) FROM t01a31 WHERE djtypebh = '802' AND spdm <> '' AND a1 IS NOT a2", 0},
        // Numbers and the day's counters.
        {"SELECT count(*) FROM (SELECT djbh, djtypebh, djdate FROM t04a01 UNION ALL "
         "SELECT djbh, djtypebh, djdate FROM t04a11) h JOIN t01a24 t ON t.djtypebh = h.djtypebh "
         "WHERE h.djbh NOT LIKE t.djbhhead || '-' || replace(h.djdate, '-', '') || '-%'",
         0},
        {"SELECT count(*) FROM (SELECT djtypebh, djdate, count(*) AS n FROM (SELECT djtypebh, djdate FROM t04a01 "
         "UNION ALL SELECT djtypebh, djdate FROM t04a11) GROUP BY djtypebh, djdate) d LEFT JOIN t01a23 c "
         "ON c.djtypebh = d.djtypebh AND c.bhdate = d.djdate WHERE CAST(c.bhindex AS INTEGER) IS NOT d.n",
         0},
    };
    for (const auto& [sql, expected] : checks) EXPECT_EQ(Count(sql), expected) << sql;
}

}  // namespace
