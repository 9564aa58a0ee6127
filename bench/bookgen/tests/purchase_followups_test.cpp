// A small generated book with returns, later payments and rebates, checked
// against the rules their modules keep: heads carry their lines' totals in
// each module's form, the payment sums of a head are its stored payments and
// never exceed what was open, money moved names an account and a day, and
// numbers and counters are MakeDJBH's.
#include <gtest/gtest.h>

#include <filesystem>

#include "bench/bookgen/tests/book_fixture.h"
#include "common/dataset.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class FollowUpBook : public GeneratedBookTest<FollowUpBook> {
public:
    static constexpr const char* kTag = "followups";
    static void Size(BookSpec& spec) {
        spec.years = 1;
        spec.endDate = "2024-06-30";
        spec.products = 60;
        spec.suppliers = 20;
        spec.customers = 20;
        spec.purchaseLines = 600;
        spec.returnLines = 200;
        spec.paidLaterShare = 0.7;
        spec.rebates = 80;
        spec.seed = 11;
    }
};

TEST_F(FollowUpBook, HoldsEachKindInItsShape) {
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t02a02 l JOIN t02a01 h ON h.djbh = l.djbh WHERE h.djtypebh = '102'", 200},
        {"SELECT count(*) FROM t02a01 WHERE djtypebh IN ('103', '104')", 80},
        {"SELECT count(*) > 0 FROM t02a01 WHERE djtypebh = '103'", 1},
        {"SELECT count(*) > 0 FROM t02a01 WHERE djtypebh = '104'", 1},
        {"SELECT count(*) > 0 FROM t02a03", 1},
        // One line per rebate, at least one per return.
        {"SELECT count(*) FROM t02a01 h WHERE djtypebh IN ('103', '104') "
         "AND (SELECT count(*) FROM t02a02 l WHERE l.djbh = h.djbh) <> 1",
         0},
        {"SELECT count(*) FROM t02a01 h WHERE djtypebh = '102' AND NOT EXISTS "
         "(SELECT 1 FROM t02a02 l WHERE l.djbh = h.djbh)",
         0},
        // Keys and numbers.
        {"SELECT count(*) - count(DISTINCT djbh) FROM t02a01", 0},
        {"SELECT count(*) FROM t02a02 WHERE mxguid IS NULL OR length(mxguid) <> 36", 0},
        {"SELECT count(*) FROM t02a03 WHERE mxguid IS NULL OR length(mxguid) <> 36", 0},
        {"SELECT count(*) FROM t02a01 h JOIN t01a24 t ON t.djtypebh = h.djtypebh "
         "WHERE h.djbh NOT LIKE t.djbhhead || '-' || replace(h.djdate, '-', '') || '-%'",
         0},
        {"SELECT count(*) FROM (SELECT h.djtypebh, h.djdate, count(*) AS n FROM t02a01 h GROUP BY h.djtypebh, "
         "h.djdate) d LEFT JOIN t01a23 c ON c.djtypebh = d.djtypebh AND c.bhdate = d.djdate "
         "WHERE CAST(c.bhindex AS INTEGER) IS NOT d.n",
         0},
    };
    for (const auto& [sql, expected] : checks) EXPECT_EQ(Count(sql), expected) << sql;
}

TEST_F(FollowUpBook, ReturnHeadsAreTheirLinesAsTheReturnModuleKeepsThem) {
    const std::vector<std::string> checks = {
        // Quantity, amount, invoiced amount (the lines' invoice amounts) and
        // flag; products in line order with repeats, no "\" at the end; the
        // first line's product.
        "SELECT count(*) FROM t02a01 h WHERE h.djtypebh = '102' AND ("
        "abs(h.a2 - (SELECT total(a1) FROM t02a02 WHERE djbh = h.djbh)) > 1e-9 OR "
        "abs(h.a4 - (SELECT total(a1 * a2) FROM t02a02 WHERE djbh = h.djbh)) > 1e-6 OR "
        "abs(h.a8 - (SELECT total(CASE WHEN a3 THEN a6 ELSE 0 END) FROM t02a02 WHERE djbh = h.djbh)) > 1e-6 OR "
        "h.a7 <> (SELECT max(a3) FROM t02a02 WHERE djbh = h.djbh) OR "
        "h.a1 IS NOT (SELECT group_concat(spdm, '\\') FROM (SELECT spdm FROM t02a02 WHERE djbh = h.djbh ORDER BY id)) "
        "OR h.spdm IS NOT (SELECT spdm FROM t02a02 WHERE djbh = h.djbh ORDER BY id LIMIT 1))",
        // A line without invoice keeps an empty invoicing unit and no
        // invoice columns; an invoiced one all of them.
        "SELECT count(*) FROM t02a02 l JOIN t02a01 h ON h.djbh = l.djbh WHERE h.djtypebh = '102' AND "
        "CASE WHEN l.a3 THEN l.kpdwdm = '' OR l.a4 IS NULL OR l.a5 IS NULL OR l.a6 IS NULL OR l.a8 IS NULL "
        "ELSE l.kpdwdm IS NOT '' OR l.a4 IS NOT NULL OR l.a6 IS NOT NULL OR l.a8 IS NOT NULL END",
        // Goods rebates: the head's amounts are its line's.
        "SELECT count(*) FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh WHERE h.djtypebh = '103' AND ("
        "h.a2 <> l.a1 OR abs(h.a4 - l.a1 * l.a2) > 1e-6 OR h.a7 <> l.a3 OR h.spdm <> l.spdm OR "
        "abs(h.a8 - CASE WHEN l.a3 THEN l.a4 * l.a5 ELSE 0 END) > 1e-6 OR h.a1 IS NOT NULL)",
        // Cash rebates: a rebate amount, the product and item on the line.
        "SELECT count(*) FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh WHERE h.djtypebh = '104' AND ("
        "NOT h.a4 > 0 OR h.spdm <> l.spdm OR l.a7 IS NULL OR l.a1 IS NOT NULL OR h.ckdm IS NOT NULL)",
        // Money moved with a document names an account of the chart and a day.
        "SELECT count(*) FROM t02a01 h LEFT JOIN t01a08 k ON k.kmdm = h.kmdm "
        "WHERE h.djtypebh IN ('102', '103', '104') AND ifnull(h.a5, 0) <> 0 AND (k.kmdm IS NULL OR h.sfkdate IS NULL)",
        "SELECT count(*) FROM t02a01 WHERE djtypebh IN ('102', '103', '104') AND (a6 <> 0 OR a10 <> 0)",
    };
    for (const auto& sql : checks) EXPECT_EQ(Count(sql), 0) << sql;
}

TEST_F(FollowUpBook, PaymentsAreTheHeadsSumsAndNeverExceedWhatWasOpen) {
    const std::vector<std::string> checks = {
        "SELECT count(*) FROM t02a01 h WHERE h.djtypebh = '101' AND ("
        "abs(h.a6 - (SELECT total(a2) FROM t02a03 WHERE djbh = h.djbh)) > 1e-6 OR "
        "abs(h.a10 - (SELECT total(a1) FROM t02a03 WHERE djbh = h.djbh)) > 1e-6)",
        // The purchase list's unpaid amount never goes below nothing.
        "SELECT count(*) FROM CGGL WHERE djtypebh = '101' AND nopay < -0.005",
        // Payments go to receipts, from an account of the chart, on a day
        // after the receipt, by a staff member.
        "SELECT count(*) FROM t02a03 p LEFT JOIN t02a01 h ON h.djbh = p.djbh AND h.djtypebh = '101' "
        "LEFT JOIN t01a08 k ON k.kmdm = p.kmdm LEFT JOIN t01a06 e ON e.zydm = p.zydm "
        "WHERE h.id IS NULL OR k.kmdm IS NULL OR e.zydm IS NULL OR p.fkdate IS NULL OR p.fkdate <= h.djdate "
        "OR NOT p.a2 > 0 OR p.a3 IS NULL",
    };
    for (const auto& sql : checks) EXPECT_EQ(Count(sql), 0) << sql;
    EXPECT_GT(Count("SELECT count(*) FROM CGGL WHERE djtypebh = '101' AND yifukuan > 0 AND abs(nopay) < 0.005 "
                    "AND youhui > 0"),
              0)
        << "some receipts settled with a discount";
}

}  // namespace
