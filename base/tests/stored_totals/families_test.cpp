// The table of stored totals families says what each family's rebuild
// does: the book wipes the months outside its documents from the tables a
// family declares, and the test kit deletes them to rebuild from nothing,
// so a table the rebuild writes and its entry leaves out keeps rows no
// refresh takes back.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/book/totals_families.h"
#include "base/module/orvo_global.h"
#include "common/ascii_case.h"
#include "testkit/report_book.h"
#include "testkit/stored_totals.h"

using namespace orvo;

namespace {

class TotalsFamilies : public testkit::ReportBook {
protected:
    TotalsFamilies() : ReportBook("Tp0512", {}) {}

    // The unit costs deleted, so that the sales' quantities are stored
    // uncosted too: every stored table then holds rows.
    void SetUp() override {
        ReportBook::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(exec("DELETE FROM t01a29"));
    }

    static std::set<std::string> Names(const std::vector<FamilyTable>& tables) {
        std::set<std::string> names;
        for (const FamilyTable& table : tables) names.insert(LowerAscii(table.name));
        return names;
    }
};

// Each family's rebuild of every month, from empty tables, seen by SQLite's
// authorizer: it writes no table but those its entry names (and marks),
// touches every one of them, and reads its sources.
TEST_F(TotalsFamilies, EachRebuildWritesItsStoredTablesAndReadsItsSources) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    ASSERT_TRUE(testkit::MarkEveryMonthOfEveryFamily(db));
    for (const TotalsFamily& family : orvo::TotalsFamilies()) {
        SCOPED_TRACE(family.name);
        const std::set<std::string> stored = Names(family.stored);
        for (const std::string& table : stored) ASSERT_TRUE(exec("DELETE FROM " + table));
        std::set<std::string> written, markWrites, read;
        const auto refreshSeen = [&] {
            testkit::BookAccess access(db.Connection());
            const bool refreshed = RefreshAnalysisTotals(db, family.id);
            for (const std::string& table : access.writes())
                if (!table.starts_with("sqlite_"))
                    (table.find("_stale") != std::string::npos ? markWrites : written).insert(table);
            for (const auto& [table, column] : access.reads()) read.insert(table);
            return refreshed;
        };
        ASSERT_TRUE(refreshSeen());
        // A family marked by day also takes a day whose change is lines of
        // generated documents alone, read line by line: the accrual of
        // 2024-01-31, marked as its save marks it, the ledger's day rebuilt.
        if (family.marksDays) {
            ASSERT_TRUE(exec("INSERT INTO expense_lines_stale (djdate, djbh, mxguid) "
                             "VALUES ('2024-01-31', 'YT-1', '')"));
            ASSERT_TRUE(RefreshMonthTotals(db));
            ASSERT_EQ(count("analysis_totals_stale", "family = ? AND months = '2024-01' AND day = '2024-01-31' AND kind = 1",
                            {std::string(family.name)}),
                      1);
            ASSERT_TRUE(refreshSeen());
        }
        std::set<std::string> undeclared;
        for (const std::string& table : written)
            if (!stored.count(table)) undeclared.insert(table);
        EXPECT_TRUE(undeclared.empty()) << "written, not in the entry: " << ::testing::PrintToString(undeclared);
        for (const std::string& table : stored)
            EXPECT_TRUE(written.count(table) || read.count(table)) << table << " in the entry, never reached";
        for (const std::string& marks : Names(family.ownMarks))
            EXPECT_TRUE(markWrites.count(marks)) << marks << " in the entry, never taken";
        for (const char* source : family.sources)
            EXPECT_TRUE(read.count(LowerAscii(source))) << source << " in the entry, never read";
        for (const char* table : family.costed)
            EXPECT_TRUE(stored.count(LowerAscii(table))) << table << " carries costs, but is not stored";
    }
}

// The mark of every month (an upgrade's, a restore's) wipes the months no
// document has from every stored table but those of the families marked
// by months of their own, whose months stay until a write marks them: a
// row a kept book holds there, of documents since moved by a tool, is
// marked by nothing and would stay in the totals. The families marked by
// customer are wiped too: no customer names what the mark moved. The
// tables are those a rebuild from nothing writes, whatever the families
// declare.
TEST_F(TotalsFamilies, EveryMonthMarkedWipesTheMonthsNoDocumentHas) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = testkit::StoredTables(db);
    ASSERT_FALSE(stored.empty());
    std::set<std::string> keptMonths;
    for (const TotalsFamily& family : orvo::TotalsFamilies())
        if (!family.markedByLedger && !family.marksGroups()) keptMonths.merge(Names(family.stored));
    // A row in 1990-05 in each: its month or date there, every other text
    // 'x' and every other number 0.
    std::map<std::string, std::string> monthOf;
    for (const std::string& table : stored) {
        DataSet columns = rows("SELECT name, upper(type) AS type FROM pragma_table_info(?)", {table});
        std::string names, marks;
        SqlParams values;
        for (columns.first(); !columns.eof(); columns.next()) {
            const std::string name = columns.field("name").asString(), type = columns.field("type").asString();
            names += (names.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
            if (name == "months") {
                values.emplace_back(std::string("1990-05"));
                monthOf[table] = "months";
            } else if (name == "djdate") {
                values.emplace_back(std::string("1990-05-03"));
                monthOf[table] = "substr(djdate, 1, 7)";
            } else if (type.find("INT") != std::string::npos || type.find("REAL") != std::string::npos) {
                values.emplace_back(0.0);
            } else {
                values.emplace_back(std::string("x"));
            }
        }
        ASSERT_TRUE(monthOf.count(table)) << table << " has neither a month nor a date";
        ASSERT_TRUE(exec("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", values));
    }
    ASSERT_TRUE(exec(testkit::kMarkEveryMonth));
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    for (const auto& [table, month] : monthOf)
        EXPECT_EQ(count(table, month + " = '1990-05'"), keptMonths.count(table) ? 1 : 0) << table;
    EXPECT_EQ(testkit::MarksLeft(db), "");
}

// A customer's mark is kept where it is written only when it names a
// month; one that names no customer marks its month whole instead, so
// that a change whose customer is unknown still rebuilds what it moved.
TEST_F(TotalsFamilies, ACustomerMarkNamesAMonthAndACustomerOrMarksTheMonthWhole) {
    ASSERT_TRUE(exec(std::string("DELETE FROM ") + kGroupMarks));
    ASSERT_TRUE(exec("DELETE FROM analysis_totals_stale"));
    struct Case {
        const char* what;
        SqlValue month, customer;
        const char* kept;   // the customer marks left, "month customer"
        const char* whole;  // the whole-month marks left
    };
    for (const Case& c : std::vector<Case>{
             {"a month and a customer", std::string("2024-03"), std::string("K1"), "2024-03 K1", ""},
             {"the empty customer (a row without one)", std::string("2024-03"), std::string(""), "2024-03 ", ""},
             {"no customer", std::string("2024-03"), SqlValue{}, "", "2024-03"},
             {"no month", SqlValue{}, std::string("K1"), "", ""},
             {"no month and no customer", SqlValue{}, SqlValue{}, "", ""},
             {"a day", std::string("2024-03-05"), std::string("K1"), "", ""},
             {"a month that is none", std::string("2024-13"), std::string("K1"), "", ""},
             {"the mark of every month", std::string("*"), std::string("K1"), "", ""}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(exec(std::string("INSERT INTO ") + kGroupMarks +
                             " (family, months, entity, code) VALUES (?, ?, 'khdm', ?)",
                         {std::string("receivables"), c.month, c.customer}));
        EXPECT_EQ(value(std::string("SELECT ifnull(group_concat(months || ' ' || code, ','), '') FROM ") +
                        kGroupMarks + " WHERE family = 'receivables'"),
                  c.kept);
        EXPECT_EQ(value("SELECT ifnull(group_concat(months, ','), '') FROM analysis_totals_stale "
                        "WHERE family = 'receivables'"),
                  c.whole);
        ASSERT_TRUE(exec(std::string("DELETE FROM ") + kGroupMarks));
        ASSERT_TRUE(exec("DELETE FROM analysis_totals_stale"));
    }
}

// A mark is kept as written when its month, day and kind agree; one of a
// day that is none, or of lines with no day, marks its month whole; one of
// no month is dropped, but that the ledger takes an emptied date (before
// every month) as the openings' month.
TEST_F(TotalsFamilies, AMarkIsKeptAsWrittenOrTakenAsItsMonth) {
    struct Case {
        const char* what;
        SqlValue month, day, kind;
        const char* ledger;     // month_totals_stale after the write
        const char* family;     // analysis_totals_stale
        const char* purchases;  // purchase_days_stale (no kind)
    };
    const SqlValue none;
    const auto text = [](const char* t) { return SqlValue{std::string(t)}; };
    const auto number = [](std::int64_t n) { return SqlValue{n}; };
    for (const Case& c : std::vector<Case>{
             {"a month", text("2024-03"), text(""), number(0), "2024-03", "2024-03", "2024-03"},
             {"a day", text("2024-03"), text("2024-03-05"), number(0), "2024-03-05", "2024-03-05", "2024-03-05"},
             {"a day of generated lines", text("2024-03"), text("2024-03-05"), number(1), "2024-03-05 lines",
              "2024-03-05 lines", "2024-03-05"},
             {"every month", text(""), text(""), number(2), "every month", "", ""},
             {"an emptied date", text(""), text(""), number(0), "1900-01", "", ""},
             {"a date before every month", text("0000-00"), text("0000-00-00"), number(0), "1900-01", "", ""},
             {"a day cut short", text("2024-03"), text("2024-03-5"), number(0), "2024-03", "2024-03", "2024-03"},
             {"a day of another month", text("2024-03"), text("2024-04-05"), number(0), "2024-03", "2024-03",
              "2024-03"},
             {"lines of no day", text("2024-03"), text(""), number(1), "2024-03", "2024-03", "2024-03"},
             {"a month that is none", text("2024-13"), text(""), number(0), "", "", ""},
             {"every month naming a month", text("2024-03"), text(""), number(2), "", "2024-03", "2024-03"},
             {"no month", none, text(""), number(0), "", "", ""}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(exec("DELETE FROM month_totals_stale"));
        ASSERT_TRUE(exec("DELETE FROM analysis_totals_stale"));
        ASSERT_TRUE(exec("DELETE FROM purchase_days_stale"));
        ASSERT_TRUE(exec("INSERT INTO month_totals_stale (months, day, kind) VALUES (?, ?, ?)", {c.month, c.day, c.kind}));
        ASSERT_TRUE(exec("INSERT INTO analysis_totals_stale (family, months, day, kind) VALUES ('expenses', ?, ?, ?)",
                         {c.month, c.day, c.kind}));
        ASSERT_TRUE(exec("INSERT INTO purchase_days_stale (months, day) VALUES (?, ?)", {c.month, c.day}));
        const auto marks = [&](const std::string& named, const char* table) {
            return value("SELECT ifnull(group_concat(" + named + ", ','), '') FROM " + table);
        };
        EXPECT_EQ(marks(testkit::kMarkNamed, "month_totals_stale"), c.ledger);
        EXPECT_EQ(marks(testkit::kMarkNamed, "analysis_totals_stale"), c.family);
        EXPECT_EQ(marks("iif(day = '', months, day)", "purchase_days_stale"), c.purchases);
    }
    ASSERT_TRUE(exec("DELETE FROM month_totals_stale"));
    ASSERT_TRUE(exec("DELETE FROM analysis_totals_stale"));
    ASSERT_TRUE(exec("DELETE FROM purchase_days_stale"));
}

}  // namespace
