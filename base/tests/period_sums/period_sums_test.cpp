// The sums per entity and period of a monthly source read along its index
// (its rows added up in the program) against the same source grouped by
// the statement: every entity, its code as written, and every sum the same
// to the bit, whatever the codes' letter case, null codes, values that
// cancel and the kind of period.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/kit/period_analysis.h"
#include "base/module/orvo_global.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

// Stored monthly rows as the stored totals keep them: per entity, code and
// month, with an index led by the entity, code and month.
constexpr char kTable[] =
    "CREATE TEMP TABLE month_rows (months TEXT NOT NULL, entity TEXT NOT NULL, djtypebh TEXT COLLATE NOCASE, "
    "code TEXT COLLATE NOCASE, sl REAL, je REAL NOT NULL, sl_low REAL NOT NULL, je_low REAL NOT NULL)";
constexpr char kIndex[] =
    "CREATE INDEX temp.month_rows_code ON month_rows (entity, code, months, djtypebh, sl, je, sl_low, je_low)";

class PeriodSums : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL(kTable));
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL(kIndex));
    }

    void insert(const std::string& months, const std::string& djtypebh, const std::optional<std::string>& code,
                std::optional<double> sl, double je, double slLow, double jeLow) {
        // Each value made in its place (a moved temporary value trips a
        // false warning of GCC 12 about the alternatives it does not hold).
        SqlParams params{months, djtypebh};
        if (code)
            params.emplace_back(std::in_place_type<std::string>, *code);
        else
            params.emplace_back();
        if (sl)
            params.emplace_back(*sl);
        else
            params.emplace_back();
        for (const double value : {je, slLow, jeLow}) params.emplace_back(value);
        ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO month_rows VALUES (?, 'spdm', ?, ?, ?, ?, ?, ?)", params));
    }

    // The rows of the entity in [first, last], the returns (203) counted
    // negative or left out.
    static PeriodSource Source(bool returns, const std::string& first, const std::string& last) {
        const auto signedBy = [&](const std::string& column) {
            return returns ? "(CASE WHEN t.djtypebh = '203' THEN -t." + column + " ELSE t." + column + " END)"
                           : "t." + column;
        };
        return {.from = std::string("month_rows t WHERE (t.entity = 'spdm') AND (") +
                        (returns ? "t.djtypebh IN ('201','202','203')" : "t.djtypebh IN ('201','202')") +
                        ") AND (+t.months >= ?) AND (+t.months <= ?)",
                .params = {first, last},
                .entity = "t.code",
                .date = "t.months",
                .quantity = signedBy("sl"),
                .amount = signedBy("je"),
                .monthly = true,
                .quantityLow = signedBy("sl_low"),
                .amountLow = signedBy("je_low")};
    }

    FreshBook book;
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameSums(const std::vector<EntityPeriods>& inOrder, const std::vector<EntityPeriods>& grouped) {
    ASSERT_EQ(inOrder.size(), grouped.size());
    for (std::size_t e = 0; e < grouped.size(); ++e) {
        SCOPED_TRACE("entity " + grouped[e].code);
        EXPECT_EQ(inOrder[e].code, grouped[e].code);
        ASSERT_EQ(inOrder[e].sums.size(), grouped[e].sums.size());
        for (std::size_t p = 0; p < grouped[e].sums.size(); ++p) {
            const auto &a = inOrder[e].sums[p], &b = grouped[e].sums[p];
            ASSERT_EQ(a.has_value(), b.has_value()) << "period " << p;
            if (!b) continue;
            EXPECT_TRUE(SameBits(a->quantity, b->quantity)) << "period " << p << ": " << a->quantity << " against "
                                                             << b->quantity;
            EXPECT_TRUE(SameBits(a->amount, b->amount)) << "period " << p << ": " << a->amount << " against "
                                                         << b->amount;
        }
    }
}

TEST_F(PeriodSums, ReadAlongTheIndexTheyEqualTheGroupedStatement) {
    // Chosen rows: one product under three spellings in one month (its
    // first row names it), a null code beside '' in the same month (two
    // groups of one entity: their sums are not those of their rows taken
    // as one group), values that cancel within a month and a quantity that
    // is NULL.
    insert("2023-01", "201", "ab", 1e16, 3.0, 0.0, 1e-12);
    insert("2023-01", "202", "AB", 1.0, -1e16, 0.0, 0.0);
    insert("2023-01", "203", "aB", -1e16, 1e16, 1e-9, -2e-12);
    insert("2023-02", "201", "AB", 0.1, 0.2, 0.0, 0.0);
    insert("2023-02", "202", "ab", 0.2, 0.1, 0.0, 0.0);
    insert("2023-01", "201", std::nullopt, 1e16, 50.0, 0.0, 0.0);
    insert("2023-01", "201", "", 1.0, 70.0, 0.0, 0.0);
    insert("2023-01", "202", "", -1e16, 70.0, 0.0, 0.0);
    insert("2023-03", "202", "", std::nullopt, 1.5, 0.0, 0.0);
    // Many more drawn at random: codes in mixed case, months in and out of
    // the range asked for, amounts of any size and sign.
    std::mt19937 draw(20231);
    const std::vector<std::string> codes = {"p1", "P1", "p2", "Q-7", "q-7", "zz", "ZZ",
                                            "m\xc3\xa4", "M\xc3\xa4", "m\xc3\x84"};
    const std::vector<std::string> types = {"201", "202", "203"};
    std::uniform_int_distribution<int> year(2021, 2025), month(1, 12), exponent(-3, 12), pick(0, 1000);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const auto value = [&] { return unit(draw) * std::pow(10.0, exponent(draw)); };
    ORVO_BaseDB->BeginTrans();
    for (int i = 0; i < 3000; ++i) {
        char months[8];
        std::snprintf(months, sizeof months, "%04d-%02d", year(draw), month(draw));
        const int which = pick(draw);
        const std::optional<std::string> code =
            which < 20 ? std::nullopt : std::optional<std::string>(codes[which % codes.size()]);
        insert(months, types[which % types.size()], code, value(), value(), value() * 1e-16, value() * 1e-16);
    }
    ASSERT_TRUE(ORVO_BaseDB->CommitTrans());

    struct Case {
        const char* what;
        PeriodKind kind;
        const char *first, *last;  // the periods asked for
        bool returns;
    };
    for (const Case& c : std::vector<Case>{
             {"months of two years", PeriodKind::Month, "2023-01", "2024-12", false},
             {"months with returns", PeriodKind::Month, "2022-06", "2025-03", true},
             {"quarters", PeriodKind::Quarter, "2022~2", "2024~3", true},
             {"years", PeriodKind::Year, "2021", "2025", false},
         }) {
        SCOPED_TRACE(c.what);
        const PeriodRange range = ReadPeriodRange(c.kind, c.first, c.last);
        PeriodSource source = Source(c.returns, range.firstDay.substr(0, 7), range.lastDay.substr(0, 7));
        const auto grouped = SumByPeriod(*ORVO_BaseDB, source, c.kind, range.periods);
        source.indexOrder = true;
        const auto inOrder = SumByPeriod(*ORVO_BaseDB, source, c.kind, range.periods);
        ASSERT_GT(grouped.size(), 4u);
        ExpectSameSums(inOrder, grouped);
    }

    // The chosen rows alone: the product is named as its first row writes
    // it, and the null code and '' are one entity.
    const PeriodRange january = ReadPeriodRange(PeriodKind::Month, "2023-01", "2023-01");
    PeriodSource source = Source(true, "2023-01", "2023-01");
    source.from += " AND (t.code IN ('ab', '') OR t.code IS NULL)";
    const auto grouped = SumByPeriod(*ORVO_BaseDB, source, PeriodKind::Month, january.periods);
    source.indexOrder = true;
    const auto inOrder = SumByPeriod(*ORVO_BaseDB, source, PeriodKind::Month, january.periods);
    ASSERT_EQ(inOrder.size(), 2u);
    EXPECT_EQ(inOrder[0].code, "");
    EXPECT_EQ(inOrder[1].code, "ab");
    ExpectSameSums(inOrder, grouped);
}

}  // namespace
