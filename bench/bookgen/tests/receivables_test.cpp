// A small generated book with receivable adjustments and receipts, checked
// against what the book and the receipt save leave: adjustments with their
// direction and counters; receipts whose lines settle existing items of the
// receipt's customer no earlier than they arose and never beyond what they
// owe, shares that add up to their line, heads listing their lines'
// salesmen; and the receipt views agreeing with the lines.
#include <gtest/gtest.h>

#include "bench/bookgen/tests/book_fixture.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class ReceivablesBook : public GeneratedBookTest<ReceivablesBook> {
public:
    static constexpr const char* kTag = "receivables";
    static void Size(BookSpec& spec) {
        spec.years = 1;
        spec.endDate = "2024-06-30";
        spec.products = 30;
        spec.suppliers = 5;
        spec.customers = 12;
        spec.purchaseLines = 300;
        spec.salesLines = 600;
        spec.receivableAdjustments = 80;
        spec.receipts = 150;
        spec.seed = 25;
    }
};

// The items a receipt line can name, with their customer, day and amount.
constexpr char kItems[] =
    "(SELECT a.djbh AS xsdjbh, b.mxguid AS xsmxguid, a.khdm, a.djdate AS day, "
    "ifnull(b.a1, 0) * ifnull(b.a2, 0) AS amount FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh "
    "WHERE a.djtypebh IN ('201', '202') "
    "UNION ALL SELECT djbh, mxguid, khdm, djdate, a3 FROM t03a07 WHERE djtypebh = '301')";

TEST_F(ReceivablesBook, HoldsAdjustmentsAndReceiptsInTheSavesShape) {
    const std::string items = kItems;
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t03a07", 80},
        {"SELECT count(*) FROM t03a04", 150},
        {"SELECT count(*) FROM t03a07 WHERE a1 IS NOT (djtypebh = '302') OR djtypebh NOT IN ('301', '302') "
         "OR a3 <= 0 OR mxguid IS NULL OR czydm IS NOT (SELECT czydm FROM t01a12 WHERE a3 = 'admin')",
         0},
        // Numbers and the day's counters, of adjustments and receipts alike.
        {"SELECT count(*) FROM (SELECT djbh, djtypebh, djdate FROM t03a07 UNION ALL "
         "SELECT djbh, djtypebh, djdate FROM t03a04) p JOIN t01a24 t ON t.djtypebh = p.djtypebh "
         "WHERE p.djbh NOT LIKE t.djbhhead || '-' || replace(p.djdate, '-', '') || '-%'",
         0},
        {"SELECT count(*) - count(DISTINCT djbh) FROM t03a04", 0},
        {"SELECT count(*) FROM (SELECT djdate, count(*) AS n FROM t03a04 GROUP BY djdate) d LEFT JOIN t01a23 c "
         "ON c.djtypebh = '501' AND c.bhdate = d.djdate WHERE CAST(c.bhindex AS INTEGER) IS NOT d.n",
         0},
        // Every line settles an item of the receipt's customer that arose
        // before the receipt, each item at most once, never beyond its amount.
        {"SELECT count(*) FROM t03a05 l JOIN t03a04 h ON h.djbh = l.djbh LEFT JOIN " + items +
             " i ON i.xsdjbh = l.xsdjbh AND i.xsmxguid = l.xsmxguid "
             "WHERE i.xsdjbh IS NULL OR i.khdm IS NOT h.khdm OR i.day > h.djdate OR l.a3 <= 0",
         0},
        {"SELECT count(*) - count(DISTINCT xsmxguid) FROM t03a05", 0},
        {"SELECT count(*) FROM (SELECT l.xsmxguid, total(l.a3) + total(l.a2) AS paid FROM t03a05 l GROUP BY "
         "l.xsmxguid) p JOIN " + items + " i ON i.xsmxguid = p.xsmxguid WHERE p.paid > i.amount + 0.005",
         0},
        // Shares add up to their line and name it; a head lists its lines'
        // salesmen.
        {"SELECT count(*) FROM t03a05 l JOIN (SELECT skmxguid, djbh, xsmxguid, total(a1) AS s FROM t03a06 "
         "GROUP BY skmxguid) s ON s.skmxguid = l.mxguid "
         "WHERE abs(s.s - l.a3) > 0.005 OR s.djbh IS NOT l.djbh OR s.xsmxguid IS NOT l.xsmxguid",
         0},
        {"SELECT count(*) FROM t03a06 s LEFT JOIN t03a05 l ON l.mxguid = s.skmxguid WHERE l.id IS NULL", 0},
        {"SELECT count(*) FROM t03a05 l JOIN t03a04 h ON h.djbh = l.djbh WHERE ifnull(l.a1, '') <> '' "
         "AND instr('\\' || ifnull(h.a2, '') || '\\', '\\' || l.a1 || '\\') = 0",
         0},
        {"SELECT count(*) FROM t03a04 h WHERE h.a2 IS NOT NULL AND NOT EXISTS "
         "(SELECT 1 FROM t03a05 l WHERE l.djbh = h.djbh AND l.a1 <> '')",
         0},
        {"SELECT count(*) FROM t03a04 WHERE a2 = ''", 0},
        // The views agree with the lines; every receipt has products.
        {"SELECT count(*) FROM HKGL v WHERE abs(v.je - (SELECT total(a3) FROM t03a05 WHERE djbh = v.djbh)) > 0.005",
         0},
        {"SELECT count(*) FROM t03a04 h WHERE h.djbh NOT IN (SELECT djbh FROM HKGLSP)", 0},
    };
    for (const auto& [sql, expected] : checks) EXPECT_EQ(Count(sql), expected) << sql;
    // Some lines carry a discount, some are split, some receipts pay part.
    EXPECT_GT(Count("SELECT count(*) FROM t03a05 WHERE a2 > 0"), 0);
    EXPECT_GT(Count("SELECT count(*) FROM t03a06"), 0);
    EXPECT_GT(Count("SELECT count(*) FROM t03a05 WHERE xsmxguid IN (SELECT mxguid FROM t03a07)"), 0);
}

}  // namespace
