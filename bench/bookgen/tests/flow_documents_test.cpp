// A small generated book with flow documents, checked against what the flow
// document's save leaves: heads and lines, numbers and the day's counters,
// delivery dates, kinds, the distributors' opening stock and the last flow
// prices.
#include <gtest/gtest.h>

#include "bench/bookgen/tests/book_fixture.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class FlowBook : public GeneratedBookTest<FlowBook> {
public:
    static constexpr const char* kTag = "flows";
    static void Size(BookSpec& spec) {
        spec.years = 1;
        spec.endDate = "2024-06-30";
        spec.products = 20;
        spec.suppliers = 5;
        spec.customers = 30;
        spec.purchaseLines = 20;
        spec.flowLines = 600;
        spec.seed = 26;
    }
};

TEST_F(FlowBook, HoldsTheDocumentsInTheSavesShape) {
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t03a09", 600},
        {"SELECT count(*) FROM t03a09 l LEFT JOIN t03a08 h ON h.djbh = l.djbh WHERE h.id IS NULL", 0},
        {"SELECT count(*) FROM t03a08 h WHERE NOT EXISTS (SELECT 1 FROM t03a09 l WHERE l.djbh = h.djbh)", 0},
        {"SELECT count(*) - count(DISTINCT mxguid) FROM t03a09", 0},
        // Heads: type, date, an enabled distributor and product, the operator, a remark.
        {"SELECT count(*) FROM t03a08 h LEFT JOIN t01a02 k ON k.khdm = h.khdm LEFT JOIN t01a03 p ON p.spdm = h.spdm "
         "WHERE h.djtypebh IS NOT '401' OR h.djdate NOT BETWEEN '2024-01-01' AND '2024-06-30' OR NOT k.zt OR "
         "NOT p.zt OR h.a1 IS NULL OR h.czydm IS NOT (SELECT czydm FROM t01a12 WHERE a3 = 'admin')",
         0},
        // Lines: delivered up to 30 days before the document, not before the
        // book's first day, to another customer, kind "0" or "1" (both used).
        {"SELECT count(*) FROM t03a09 l JOIN t03a08 h ON h.djbh = l.djbh WHERE l.psdate > h.djdate OR "
         "julianday(h.djdate) - julianday(l.psdate) > 30 OR l.psdate < '2024-01-01' OR l.khdm = h.khdm OR "
         "l.lx NOT IN ('0', '1') OR l.a1 NOT BETWEEN 1 AND 60 OR l.a2 <= 0 OR l.zydm IS NULL",
         0},
        {"SELECT count(DISTINCT lx) FROM t03a09", 2},
        // Numbers and the day's counters.
        {"SELECT count(*) FROM t03a08 WHERE djbh NOT LIKE 'LXD-' || replace(djdate, '-', '') || '-%'", 0},
        {"SELECT count(*) FROM (SELECT djdate, count(*) AS n FROM t03a08 GROUP BY djdate) d LEFT JOIN t01a23 c "
         "ON c.djtypebh = '401' AND c.bhdate = d.djdate WHERE CAST(c.bhindex AS INTEGER) IS NOT d.n",
         0},
        // One opening stock per distributor and product reported.
        {"SELECT count(*) FROM t01a27", -2},
        {"SELECT count(*) FROM t01a27 o WHERE NOT EXISTS (SELECT 1 FROM t03a08 h WHERE h.khdm = o.khdm AND "
         "h.spdm = o.spdm) OR o.a1 NOT BETWEEN 0 AND 500",
         0},
        // The last flow price of a product for a customer is its latest line's.
        {"SELECT count(*) FROM (SELECT h.spdm, l.khdm FROM t03a09 l JOIN t03a08 h ON h.djbh = l.djbh "
         "GROUP BY h.spdm, l.khdm)",
         -1},
        {"SELECT count(*) FROM t01a31 p WHERE p.djtypebh = '401' AND p.a1 IS NOT (SELECT l.a2 FROM t03a09 l "
         "JOIN t03a08 h ON h.djbh = l.djbh WHERE h.spdm = p.spdm AND l.khdm = p.wldwdm ORDER BY l.id DESC LIMIT 1)",
         0},
    };
    const std::int64_t pairs = Count("SELECT count(*) FROM (SELECT DISTINCT khdm, spdm FROM t03a08)");
    const std::int64_t priced = Count(
        "SELECT count(*) FROM (SELECT DISTINCT h.spdm, l.khdm FROM t03a09 l JOIN t03a08 h ON h.djbh = l.djbh)");
    for (const auto& [sql, expected] : checks) {
        const std::int64_t want = expected == -2 ? pairs : expected == -1 ? priced : expected;
        EXPECT_EQ(Count(sql), want) << sql;
    }
    EXPECT_EQ(Count("SELECT count(*) FROM t01a31 WHERE djtypebh = '401'"), priced);
}

}  // namespace
