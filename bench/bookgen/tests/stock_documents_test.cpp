// A small generated book with transfers, losses and overflows, checked
// against the rules their modules keep: heads list their stored lines'
// products (and a loss its lines' customers and staff) each once in line
// order, a transfer goes to another warehouse or into a customer's stock,
// every line has its key, and numbers and counters are MakeDJBH's.
#include <gtest/gtest.h>

#include <filesystem>

#include "bench/bookgen/tests/book_fixture.h"
#include "common/dataset.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

class StockDocumentsBook : public GeneratedBookTest<StockDocumentsBook> {
public:
    static constexpr const char* kTag = "stock";
    static void Size(BookSpec& spec) {
        spec.years = 1;
        spec.endDate = "2024-06-30";
        spec.products = 60;
        spec.suppliers = 10;
        spec.customers = 30;
        spec.purchaseLines = 100;
        spec.transferLines = 400;
        spec.stockAdjustmentLines = 300;
        spec.seed = 17;
    }

protected:
    // The distinct codes of a line column in line order, each followed by
    // "\", as the document kit keeps a head's code list.
    static std::string CodeList(const std::string& lines, const std::string& column) {
        return "ifnull((SELECT group_concat(" + column + " || '\\', '') FROM (SELECT " + column + " FROM " + lines +
               " x WHERE x.djbh = h.djbh AND ifnull(" + column + ", '') <> '' GROUP BY " + column +
               " ORDER BY min(x.id))), '')";
    }
};

TEST_F(StockDocumentsBook, HoldsEachKindInItsModulesShape) {
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t03a11", 400},
        {"SELECT count(*) FROM t03a13", 300},
        {"SELECT count(DISTINCT djtypebh) FROM t03a10", 2},
        {"SELECT count(DISTINCT djtypebh) FROM t03a12", 2},
        // Heads from their lines.
        {"SELECT count(*) FROM t03a10 h WHERE h.a1 IS NOT " + CodeList("t03a11", "spdm") +
             " OR h.spdm IS NOT (SELECT spdm FROM t03a11 WHERE djbh = h.djbh ORDER BY id LIMIT 1)",
         0},
        {"SELECT count(*) FROM t03a12 h WHERE h.a1 IS NOT " + CodeList("t03a13", "spdm"), 0},
        {"SELECT count(*) FROM t03a12 h WHERE h.djtypebh = '701' AND (h.a2 IS NOT " + CodeList("t03a13", "khdm") +
             " OR h.a3 IS NOT " + CodeList("t03a13", "zydm") + ")",
         0},
        {"SELECT count(*) FROM t03a12 WHERE djtypebh = '702' AND (a2 IS NOT NULL OR a3 IS NOT NULL)", 0},
        {"SELECT count(*) > 0 FROM t03a12 WHERE djtypebh = '701' AND a2 <> ''", 1},
        // A transfer between warehouses goes to another warehouse, one into
        // a customer's stock to a customer.
        {"SELECT count(*) FROM t03a10 h LEFT JOIN t01a09 s ON s.ckdm = h.outckdm "
         "LEFT JOIN t01a09 w ON w.ckdm = h.inckkhdm LEFT JOIN t01a02 k ON k.khdm = h.inckkhdm "
         "WHERE s.id IS NULL OR CASE h.djtypebh WHEN '601' THEN w.id IS NULL OR h.inckkhdm = h.outckdm "
         "ELSE k.id IS NULL END",
         0},
        // Valued lines, keys, operators and remarks.
        {"SELECT count(*) FROM t03a13 WHERE NOT a1 > 0 OR NOT a2 > 0 OR zydm IS NULL", 0},
        {"SELECT count(*) FROM (SELECT mxguid FROM t03a11 UNION ALL SELECT mxguid FROM t03a13) "
         "WHERE mxguid IS NULL OR length(mxguid) <> 36",
         0},
        {"SELECT count(*) FROM (SELECT czydm, a2 AS bz FROM t03a10 UNION ALL SELECT czydm, a4 FROM t03a12) "
         "WHERE czydm IS NULL OR bz IS NULL",
         0},
        // Numbers and the day's counters.
        {"SELECT count(*) FROM (SELECT djbh, djtypebh, djdate FROM t03a10 UNION ALL "
         "SELECT djbh, djtypebh, djdate FROM t03a12) h JOIN t01a24 t ON t.djtypebh = h.djtypebh "
         "WHERE h.djbh NOT LIKE t.djbhhead || '-' || replace(h.djdate, '-', '') || '-%'",
         0},
        {"SELECT count(*) FROM (SELECT djtypebh, djdate, count(*) AS n FROM (SELECT djtypebh, djdate FROM t03a10 "
         "UNION ALL SELECT djtypebh, djdate FROM t03a12) GROUP BY djtypebh, djdate) d LEFT JOIN t01a23 c "
         "ON c.djtypebh = d.djtypebh AND c.bhdate = d.djdate WHERE CAST(c.bhindex AS INTEGER) IS NOT d.n",
         0},
        // In the stock movements a transfer moves nothing in all.
        {"SELECT count(*) FROM (SELECT djbh FROM IODepotDetails WHERE djtypebh IN ('601', '602') GROUP BY djbh "
         "HAVING total(sl) <> 0)",
         0},
    };
    for (const auto& [sql, expected] : checks) EXPECT_EQ(Count(sql), expected) << sql;
}

}  // namespace
