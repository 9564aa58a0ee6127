// A small generated book with accrual and commission rules, checked against
// what the forms' saves leave and what the rule engine and the lists read.
#include <gtest/gtest.h>

#include "base/book/rule_engine.h"
#include "bench/bookgen/tests/book_fixture.h"

using namespace orvo;
using namespace orvo::bookgen;

namespace {

// The book is generated once for the suite and its folder is removed only after the last test, so
// what one test writes stays for the next. The first test therefore leaves out t05a12 and t05a21,
// which the second one fills.
class AccrualBook : public GeneratedBookTest<AccrualBook> {
public:
    static constexpr const char* kTag = "accruals";
    static void Size(BookSpec& spec) {
        spec.years = 1;
        // With one year the days run from 2024-01-01 to here, so five payment days, the 10th of
        // February to June, fall inside; the 5 * 3 payments expected below depend on it.
        spec.endDate = "2024-06-30";
        spec.products = 20;
        spec.suppliers = 5;
        spec.customers = 10;
        spec.employees = 6;
        spec.purchaseLines = 20;
        spec.salesLines = 400;
        // Sets the size of both rule tables: the test below expects six rows in t05a10 and six in
        // t05a19.
        spec.accrualRules = 6;
        spec.seed = 32;
    }
};

TEST_F(AccrualBook, HoldsRulesAndWhatIsEnteredAgainstThem) {
    // A query expecting 0 counts offending rows. IS NOT treats NULL as a difference, where <>
    // would let the row slip through. Each rule's gzguid must be found once in t05a11 and t05a20
    // together. For the counters, CAST turns a stored 003 into 3 before it is compared with the
    // day's number of documents.
    const std::vector<std::pair<std::string, std::int64_t>> checks = {
        {"SELECT count(*) FROM t05a10", 6},
        {"SELECT count(*) FROM t05a19", 6},
        {"SELECT count(*) FROM t05a10 r LEFT JOIN t01a08 k ON k.kmdm = r.kmdm WHERE k.parent IS NOT '3003'", 0},
        {"SELECT count(*) FROM (SELECT gzguid FROM t05a10 UNION ALL SELECT gzguid FROM t05a19) r "
         "WHERE (SELECT count(*) FROM t05a11 t WHERE t.gzguid = r.gzguid) + "
         "(SELECT count(*) FROM t05a20 t WHERE t.gzguid = r.gzguid) <> 1",
         0},
        // Payments on the 10th of February to June, one per handler and month.
        {"SELECT count(*) FROM t05a14", 5 * 3},
        {"SELECT count(*) FROM t05a14 h WHERE h.a1 IS NOT (SELECT total(a1) FROM t05a15 l WHERE l.djbh = h.djbh) "
         "OR substr(h.djdate, 9) <> '10' OR h.djtypebh <> '1002' OR h.a2 IS NULL",
         0},
        {"SELECT count(*) FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh JOIN t05a10 r ON r.gzguid = l.gzguid "
         "WHERE r.jsrdm IS NOT h.zydm OR l.a1 <= 0",
         0},
        {"SELECT count(*) FROM t05a17 WHERE oldgzguid = newgzguid OR a1 <= 0", 0},
        {"SELECT count(*) FROM t05a17", 1},
        {"SELECT count(*) FROM t05a28 WHERE djbh NOT LIKE 'TCTZD-%' OR tzlx NOT IN ('0', '1')", 0},
        // Numbers and the day's counters of the three types.
        {"SELECT count(*) FROM (SELECT djbh, djtypebh, djdate FROM t05a14 UNION ALL "
         "SELECT djbh, djtypebh, djdate FROM t05a17 UNION ALL SELECT djbh, djtypebh, djdate FROM t05a28) d "
         "JOIN t01a24 t ON t.djtypebh = d.djtypebh "
         "WHERE d.djbh NOT LIKE t.djbhhead || '-' || replace(d.djdate, '-', '') || '-%'",
         0},
        {"SELECT count(*) FROM (SELECT djtypebh, djdate, count(*) AS n FROM (SELECT djtypebh, djdate FROM t05a14 "
         "UNION ALL SELECT djtypebh, djdate FROM t05a28) GROUP BY djtypebh, djdate) d LEFT JOIN t01a23 c "
         "ON c.djtypebh = d.djtypebh AND c.bhdate = d.djdate WHERE CAST(c.bhindex AS INTEGER) IS NOT d.n",
         0},
    };
    for (const auto& [sql, expected] : checks) EXPECT_EQ(Count(sql), expected) << sql;
}

// The engine generates from the rules as the forms left them.
TEST_F(AccrualBook, TheEngineGeneratesFromTheRules) {
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_TRUE(ExeAllYTGZ("2"));
    DataSet rules;
    // Needs at least one rule with ytsj 0, otherwise the loop below would pass without running
    // anything.
    ASSERT_GT(ORVO_BaseDB->ExeSQL(rules, "SELECT gzguid FROM t05a10 WHERE ytsj = '0'"), 0);
    for (rules.first(); !rules.eof(); rules.next()) ASSERT_TRUE(ExeYTByGZ(rules.field(0).asString(), "1"));
    EXPECT_GT(Count("SELECT count(*) FROM t05a12 WHERE ytsj IS NOT NULL"), 0);
    EXPECT_GT(Count("SELECT count(*) FROM t05a21"), 0);
    // MayCurrency must show one row per payment line, and TCGL one per generated row in t05a21
    // plus one per entry in t05a28, so no row is lost or doubled on the way into the lists.
    EXPECT_EQ(Count("SELECT count(*) FROM MayCurrency WHERE djtypebh = '1002'"), Count("SELECT count(*) FROM t05a15"));
    EXPECT_EQ(Count("SELECT count(*) FROM TCGL"), Count("SELECT count(*) FROM t05a21") + Count("SELECT count(*) FROM t05a28"));
}

}  // namespace
