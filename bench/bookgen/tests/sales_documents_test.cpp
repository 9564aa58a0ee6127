// A small generated book with sales and sales returns, checked against the
// rules the sales and return saves keep: heads carry their stored lines'
// totals and product lists, the kind follows the type, money refunded names
// an account and a day, returns follow a sale of their customer, last
// prices and carriers are those of the last sale, numbers and counters are
// MakeDJBH's, and the sales follow the stock.
#include <gtest/gtest.h>

#include <filesystem>

#include "bench/bookgen/tests/book_fixture.h"
#include "common/dataset.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class SalesBook : public GeneratedBookTest<SalesBook> {
public:
    static constexpr const char* kTag = "sales";
    static void Size(BookSpec& spec) {
        spec.years = 2;
        spec.endDate = "2024-06-30";
        spec.products = 60;
        spec.suppliers = 10;
        spec.customers = 30;
        spec.purchaseLines = 800;
        spec.returnLines = 50;
        spec.transferLines = 100;
        spec.salesLines = 1500;
        spec.salesReturnLines = 120;
        spec.seed = 23;
    }
};

constexpr char kLinesOf[] = "FROM t03a02 l WHERE l.djbh = h.djbh";

TEST_F(SalesBook, HoldsSalesAndReturnsInTheirModulesShape) {
    const std::string lines = kLinesOf;
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t03a02 l JOIN t03a01 h USING (djbh) WHERE h.djtypebh IN ('201', '202')", 1500},
        {"SELECT count(*) FROM t03a02 l JOIN t03a01 h USING (djbh) WHERE h.djtypebh = '203'", 120},
        {"SELECT count(DISTINCT djtypebh) FROM t03a01", 3},
        {"SELECT count(*) FROM t03a01 h WHERE NOT EXISTS (SELECT 1 " + lines + ")", 0},
        // Heads from their lines: totals, invoiced flag and amount, every
        // line's product in line order, the first line's product.
        {"SELECT count(*) FROM t03a01 h WHERE abs(h.a2 - (SELECT total(l.a1) " + lines + ")) > 1e-9 "
         "OR abs(h.a3 - (SELECT total(l.a1 * l.a2) " + lines + ")) > 1e-6 "
         "OR abs(h.a5 - (SELECT total(l.a4 * l.a5) " + lines + ")) > 1e-6 "
         "OR h.a4 IS NOT (SELECT max(l.a3) " + lines + ") "
         "OR h.a1 IS NOT (SELECT group_concat(spdm, '\\') FROM (SELECT spdm FROM t03a02 x WHERE x.djbh = h.djbh "
         "ORDER BY x.id)) "
         "OR h.spdm IS NOT (SELECT spdm FROM t03a02 x WHERE x.djbh = h.djbh ORDER BY x.id LIMIT 1)",
         0},
        {"SELECT count(*) > 0 FROM t03a01 WHERE a1 LIKE '%\\%'", 1},
        {"SELECT count(*) FROM t03a01 WHERE xslx IS NOT CASE djtypebh WHEN '201' THEN '0' WHEN '202' THEN '1' END", 0},
        // Lines: invoiced ones complete, the others without invoice columns.
        {"SELECT count(*) FROM t03a02 WHERE CASE WHEN a3 THEN kpdwdm = '' OR a4 IS NULL OR a5 IS NULL OR a6 IS NULL "
         "ELSE kpdwdm <> '' OR a4 IS NOT NULL OR a5 IS NOT NULL OR a6 IS NOT NULL END",
         0},
        {"SELECT count(*) > 0 FROM t03a02 WHERE a3", 1},
        {"SELECT count(*) > 0 FROM t03a02 WHERE zydm = ''", 1},
        {"SELECT count(*) FROM t03a02 WHERE NOT a1 > 0 OR NOT a2 > 0 OR length(mxguid) <> 36", 0},
        {"SELECT count(*) FROM t03a01 WHERE czydm IS NULL OR a7 IS NULL OR ckkhdm NOT IN (SELECT ckdm FROM t01a09)", 0},
        // A sale names no refund; a return's refund names its account and
        // day, or none of them.
        {"SELECT count(*) FROM t03a01 WHERE djtypebh <> '203' AND (a6 IS NOT NULL OR kmdm IS NOT NULL "
         "OR sfkdate IS NOT NULL)",
         0},
        {"SELECT count(*) FROM t03a01 WHERE djtypebh = '203' AND ((a6 IS NULL) <> (kmdm IS NULL) OR "
         "(a6 IS NULL) <> (sfkdate IS NULL) OR kmdm NOT IN (SELECT kmdm FROM t01a08))",
         0},
        {"SELECT count(*) > 0 FROM t03a01 WHERE djtypebh = '203' AND a6 > 0", 1},
        // A return gives back what its customer bought before from the same
        // warehouse, at the price paid.
        {"SELECT count(*) FROM t03a02 r JOIN t03a01 rh ON rh.djbh = r.djbh WHERE rh.djtypebh = '203' AND NOT EXISTS "
         "(SELECT 1 FROM t03a02 s JOIN t03a01 sh ON sh.djbh = s.djbh WHERE sh.djtypebh IN ('201', '202') "
         "AND sh.khdm = rh.khdm AND sh.ckkhdm = rh.ckkhdm AND s.spdm = r.spdm AND s.a2 = r.a2 "
         "AND sh.djdate <= rh.djdate)",
         0},
        // Carriers: one a customer, that of the customer's last sale naming one.
        {"SELECT count(*) FROM t03a01 WHERE (ysdw IS NULL) <> (ysdh IS NULL) "
         "OR (djtypebh = '203' AND ysdw IS NOT NULL)",
         0},
        {"SELECT count(*) FROM t03a03 c WHERE c.ysdw IS NOT (SELECT ysdw FROM t03a01 h WHERE h.khdm = c.khdm "
         "AND h.ysdw IS NOT NULL ORDER BY h.id DESC LIMIT 1)",
         0},
        {"SELECT (SELECT count(*) FROM t03a03) = (SELECT count(DISTINCT khdm) FROM t03a01 WHERE ysdw IS NOT NULL)", 1},
        // Last prices: one row per type, product and customer sold, with
        // the price of the last line.
        {"SELECT count(*) FROM (SELECT DISTINCT h.djtypebh, l.spdm, h.khdm FROM t03a02 l JOIN t03a01 h USING (djbh) "
         "WHERE h.djtypebh IN ('201', '202')) s LEFT JOIN t01a31 p ON p.djtypebh = s.djtypebh AND p.spdm = s.spdm "
         "AND p.wldwdm = s.khdm WHERE p.id IS NULL OR p.a1 IS NOT (SELECT l.a2 FROM t03a02 l JOIN t03a01 h "
         "USING (djbh) WHERE h.djtypebh = s.djtypebh AND l.spdm = s.spdm AND h.khdm = s.khdm ORDER BY l.id DESC "
         "LIMIT 1)",
         0},
        // Numbers and the day's counters.
        {"SELECT count(*) FROM t03a01 h JOIN t01a24 t ON t.djtypebh = h.djtypebh "
         "WHERE h.djbh NOT LIKE t.djbhhead || '-' || replace(h.djdate, '-', '') || '-%'",
         0},
        {"SELECT count(*) FROM (SELECT djtypebh, djdate, count(*) AS n FROM t03a01 GROUP BY djtypebh, djdate) d "
         "LEFT JOIN t01a23 c ON c.djtypebh = d.djtypebh AND c.bhdate = d.djdate "
         "WHERE CAST(c.bhindex AS INTEGER) IS NOT d.n",
         0},
        // Later years are busier.
        {"SELECT (SELECT count(*) FROM t03a01 WHERE djdate >= '2023-07-01') > "
         "(SELECT count(*) FROM t03a01 WHERE djdate < '2023-07-01')",
         1},
        // The stock movements count every sales and return line.
        {"SELECT count(*) FROM IODepotDetails WHERE djtypebh IN ('201', '202', '203')", 1620},
    };
    for (const auto& [sql, expected] : checks) EXPECT_EQ(Count(sql), expected) << sql;
}

TEST_F(SalesBook, SalesFollowTheStock) {
    // Products sold beyond what came into the warehouses by the end: a few
    // at most, where no product at hand was found.
    const std::int64_t oversold = Count(
        "SELECT count(*) FROM (SELECT spdm, total(sl) AS held FROM IODepotDetails WHERE ykyr = 0 "
        "AND djtypebh NOT IN ('601', '203') GROUP BY spdm) WHERE held < 0");
    const std::int64_t sold = Count("SELECT count(DISTINCT spdm) FROM t03a02");
    EXPECT_GT(sold, 20);
    EXPECT_LE(oversold * 20, sold) << oversold << " of " << sold << " products oversold";
}

}  // namespace
