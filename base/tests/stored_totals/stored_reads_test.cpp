// Readers reach the stored totals through ReadStoredTotals alone: it brings
// what they name up to date before their statements run, and the tests'
// watch (every module call ModuleTest makes runs under it) finds a
// statement that reads a stored table outside it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/book/stored_reads.h"
#include "base/module/orvo_global.h"
#include "testkit/report_book.h"
#include "testkit/stored_reads_watch.h"
#include "testkit/stored_totals.h"

using namespace orvo;

namespace {

class StoredReads : public testkit::ReportBook {
protected:
    StoredReads() : ReportBook("Tp0512", {}) {}

    int marks(const std::string& family, const std::string& month) {
        return count("analysis_totals_stale", "family = ? AND substr(months, 1, 7) = ?", {family, month});
    }
};

// The stored tables the watch and the readers know are every table a
// rebuild of every stored total writes: a table left out would be read
// unwatched.
TEST_F(StoredReads, TheStoredTablesAreThoseTheRebuildsWrite) {
    const std::vector<std::string> written = testkit::StoredTables(*ORVO_BaseDB);
    ASSERT_FALSE(written.empty());
    const std::vector<std::string> named = StoredTotalTables();
    EXPECT_EQ(std::set<std::string>(named.begin(), named.end()),
              std::set<std::string>(written.begin(), written.end()));
}

// The call brings up to date what the reader names, before its statements
// and only that: the months outside a range stay marked, a family not
// named keeps its marks, and no reads at all refresh nothing.
TEST_F(StoredReads, TheCallBringsUpToDateWhatTheReaderNamesBeforeItReads) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    ASSERT_TRUE(testkit::MarkEveryMonthOfEveryFamily(db));
    for (const char* family : {"sales", "profit"})
        for (const char* month : {"2024-01", "2024-02", "2024-03"}) ASSERT_GT(marks(family, month), 0) << family << month;
    ASSERT_GT(count("analysis_totals_stale", "family = 'payroll'"), 0);

    int read = 0;
    EXPECT_EQ(ReadStoredTotals(db, {}, [&] { return ++read; }), 1);
    EXPECT_GT(marks("sales", "2024-01"), 0) << "no reads refresh nothing";

    const int seen = ReadStoredTotals(db, {FamilyTotals(AnalysisTotals::Sales, "2024-01", "2024-01")}, [&] {
        EXPECT_TRUE(StoredReadOpen());
        return marks("sales", "2024-01");
    });
    EXPECT_EQ(seen, 0) << "the reader ran before its months were rebuilt";
    EXPECT_FALSE(StoredReadOpen());
    EXPECT_GT(marks("sales", "2024-02"), 0);
    EXPECT_GT(count("analysis_totals_stale", "family = 'payroll'"), 0);

    ReadStoredTotals(db, {FamilyTotals(AnalysisTotals::Payroll), ProfitPeriodTotals("2024-02", "2024-02")}, [] {
        return 0;
    });
    EXPECT_EQ(count("analysis_totals_stale", "family = 'payroll'"), 0);
    EXPECT_EQ(marks("profit", "2024-02"), 0);
    EXPECT_GT(marks("profit", "2024-03"), 0);
    EXPECT_EQ(count("analysis_totals_stale", "family = 'profitrates' AND months <= '2024-02'"), 0);

    ReadStoredTotals(db, {LedgerTotals()}, [] { return 0; });
    EXPECT_EQ(count("month_totals_stale"), 0);
}

// A refresh that fails throws the reader's failure and runs none of its
// statements.
TEST_F(StoredReads, AFailedRefreshThrowsTheReadersFailureAndReadsNothing) {
    struct ReaderFailure {};
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    ASSERT_TRUE(testkit::MarkEveryMonthOfEveryFamily(db));
    // The sales' rebuild reads the pure sales rows.
    ASSERT_TRUE(exec("DROP VIEW pure_sales_rows"));
    bool read = false;
    EXPECT_THROW(ReadStoredTotals<ReaderFailure>(db, {FamilyTotals(AnalysisTotals::Sales)}, [&] { return read = true; }),
                 ReaderFailure);
    EXPECT_THROW(ReadStoredTotals(db, {FamilyTotals(AnalysisTotals::Sales)}, [&] { return read = true; }),
                 StoredTotalsFailed);
    EXPECT_FALSE(read);
    EXPECT_FALSE(StoredReadOpen());
}

// The watch records a read of a stored table outside the call, on every
// run of the statement (one prepared inside the call and kept is seen
// again outside it), and nothing else.
TEST_F(StoredReads, TheWatchFindsAStoredTableReadOutsideTheCall) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::string read = "SELECT count(*) FROM pl_month_totals WHERE months >= ?";
    struct Case {
        const char* what;
        std::string sql;
        bool inCall;
        bool stray;
    };
    const std::vector<Case> cases = {
        {"a stored table read outside the call", read, false, true},
        {"the same inside it", read, true, false},
        {"again outside, the statement kept prepared", read, false, true},
        {"a stored table of a family, letter case aside", "SELECT count(*) FROM Sales_Month_Totals WHERE ? <> ''",
         false, true},
        {"a document table", "SELECT count(*) FROM t03a02 WHERE djbh <> ?", false, false},
        {"a mark table", "SELECT count(*) FROM month_totals_stale WHERE months <> ?", false, false},
        {"a longer name holding a stored table's", "SELECT ? AS expense_rows_seen", false, false},
        {"a write of the stored rows", "UPDATE expense_rows SET djbh = djbh WHERE djbh = ?", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::StoredReadsWatch watch(db.Connection());
        const auto run = [&] { return db.ExeSQL(c.sql, SqlParams{std::string("2024-01")}); };
        EXPECT_TRUE(c.inCall ? ReadStoredTotals(db, {}, run) : run());
        EXPECT_EQ(watch.strays(), c.stray ? std::vector<std::string>{c.sql} : std::vector<std::string>{});
    }
}

}  // namespace
