// A sale written anew moves its day's ledger totals by its own rows: what
// the refresh leaves is what a rebuild from nothing gives, on a day that
// already holds many documents, whatever happens to the sale before the
// refresh; and the refresh's work does not grow with the documents the
// day holds, as a rebuild of the day's does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/book/month_totals.h"
#include "base/module/orvo_global.h"
#include "base/tests/stored_totals/stored_totals_book.h"

using namespace orvo;
using namespace orvo::totalstest;

namespace {

// The report book's distribution sale of 2024-01-20, whose day the tests
// fill with copies of it.
constexpr char kSale[] = "XS-2";
constexpr char kDay[] = "2024-01-20";

class NewDocuments : public StoredTotalsBook {
protected:
    // The statements that write `count` copies of the sale (each head and
    // its line, numbered "<number>-<suffix><n>"), the lines first when
    // `linesFirst` (as the sale page saves), dated `date`.
    std::vector<std::string> copies(int count, const std::string& suffix, bool linesFirst = false,
                                    const std::string& date = kDay) {
        const std::string series = "(WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
                                   std::to_string(count) + ") SELECT n FROM k) k";
        const std::string number = "x.djbh || '-" + suffix + "' || k.n";
        std::string headColumns, headValues, lineColumns, lineValues;
        for (const std::string& column : columnsOf("t03a01", false)) {
            headColumns += (headColumns.empty() ? "" : ", ") + column;
            headValues += (headValues.empty() ? "" : ", ") +
                          (column == "djbh" ? number : column == "djdate" ? "'" + date + "'" : "x." + column);
        }
        for (const std::string& column : columnsOf("t03a02", false)) {
            lineColumns += (lineColumns.empty() ? "" : ", ") + column;
            lineValues += (lineValues.empty() ? "" : ", ") +
                          (column == "djbh"     ? number
                           : column == "mxguid" ? "x.mxguid || '-" + suffix + "' || k.n"
                                                : "x." + column);
        }
        const std::string heads = "INSERT INTO t03a01 (" + headColumns + ") SELECT " + headValues +
                                  " FROM t03a01 x, " + series + " WHERE x.djbh = '" + kSale + "'";
        const std::string lines = "INSERT INTO t03a02 (" + lineColumns + ") SELECT " + lineValues +
                                  " FROM t03a02 x, " + series + " WHERE x.djbh = '" + kSale + "'";
        if (linesFirst) return {lines, heads};
        return {heads, lines};
    }

    static std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The statements SQLite's virtual machine runs for the ledger's refresh
    // after one sale written anew on the sale's day, which holds `held`
    // copies of the sale already (their totals built); with `dayMarked` the
    // day is marked whole besides, as a change of another of its documents
    // marks it. Rolled back after.
    std::int64_t refreshSteps(int held, bool dayMarked) {
        TORVO_BaseDataModule& db = *ORVO_BaseDB;
        db.BeginTrans();
        for (const std::string& sql : copies(held, "held")) EXPECT_TRUE(exec(sql));
        EXPECT_TRUE(RefreshMonthTotals(db));
        for (const std::string& sql : copies(1, "new")) EXPECT_TRUE(exec(sql));
        if (dayMarked) {
            EXPECT_TRUE(exec("INSERT INTO month_totals_stale (months, day) VALUES (?, ?)",
                             {std::string(kDay).substr(0, 7), std::string(kDay)}));
        }
        // Each statement's count from its last run on, the cached ones' too.
        for (sqlite3_stmt* statement = sqlite3_next_stmt(db.Connection(), nullptr); statement;
             statement = sqlite3_next_stmt(db.Connection(), statement))
            sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 1);
        std::int64_t steps = 0;
        sqlite3_trace_v2(
            db.Connection(), SQLITE_TRACE_PROFILE,
            [](unsigned, void* total, void* statement, void*) {
                *static_cast<std::int64_t*>(total) +=
                    sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
                return 0;
            },
            &steps);
        EXPECT_TRUE(RefreshMonthTotals(db));
        sqlite3_trace_v2(db.Connection(), 0, nullptr, nullptr);
        const std::string left = testkit::MarksLeft(db);
        EXPECT_EQ(left.find("month_totals_stale"), std::string::npos) << left;
        EXPECT_EQ(left.find("ledger_documents_stale"), std::string::npos) << left;
        db.RollbackTrans();
        return steps;
    }
};

// On a day of forty copies of a sale, built, one sale more (or several
// changes of one) is refreshed to exactly what a rebuild from nothing
// gives. A sale written anew marks its document, not its day, and so does
// an accrual document its rules write for it; what the sale becomes before
// the refresh (its lines written first or after, its date moved, a line
// changed, the sale removed) is read as it then stands; a refund on a
// money account moves legs the step keeps apart, and the day is rebuilt
// whole.
TEST_F(NewDocuments, ADayMovedByItsNewSalesIsTheDayRebuilt) {
    struct Case {
        const char* name;
        std::vector<std::string> after;  // besides the sale written anew
        bool dayMarked;                  // whether the changes mark the day whole
    };
    const std::string copy = std::string("'") + kSale + "-new1'";
    const std::vector<Case> cases = {
        {"the head written first", {}, false},
        {"its lines written first", {}, false},
        {"its date moved to another month and a line changed",
         {"UPDATE t03a01 SET djdate = '2024-02-07' WHERE djbh = " + copy,
          "UPDATE t03a02 SET a1 = a1 + 3 WHERE djbh = " + copy},
         false},
        {"its number changed", {"UPDATE t03a01 SET djbh = djbh || 'x' WHERE djbh = " + copy,
                                "UPDATE t03a02 SET djbh = djbh || 'x' WHERE djbh = " + copy}, true},
        {"removed", {"DELETE FROM t03a02 WHERE djbh = " + copy, "DELETE FROM t03a01 WHERE djbh = " + copy}, false},
        // Lines first, as the rules write it, on an accrual account whose
        // rows reach the expense detail and the accrual movements.
        {"with an accrual document its rules write for it",
         {"INSERT INTO t05a13 (djbh, mxguid, khdm, spdm, zydm, a2, a4) SELECT 'YT-new', 'YT-new-1', khdm, spdm, "
          "zydm, a2, a4 FROM t05a13 WHERE djbh = 'YT-1'",
          "INSERT INTO t05a12 (djbh, djtypebh, djdate, ytsj, jsrdm, kmdm, ytdx, gzguid, a1, ywdjbh) SELECT 'YT-new', "
          "djtypebh, '" + std::string(kDay) + "', ytsj, jsrdm, kmdm, ytdx, gzguid, a1, " + copy +
              " FROM t05a12 WHERE djbh = 'YT-1'"},
         false},
        {"a refund paid from a money account",
         {"UPDATE t03a01 SET djtypebh = '203', a6 = 4, kmdm = (SELECT kmdm FROM t01a08 WHERE bh = '1001') "
          "WHERE djbh = " + copy},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> sale =
            joined(copies(1, "new", std::string(c.name) == "its lines written first"), c.after);
        std::string marked;
        bool moved = false;
        EXPECT_EQ(refreshedInStepsAgainstRebuilt({copies(40, "held"), sale}, &moved, &marked), "");
        EXPECT_EQ(marked.find("month_totals_stale: '2024-01' '" + std::string(kDay) + "'") != std::string::npos,
                  c.dayMarked)
            << marked;
        if (std::string(c.name) != "removed") {
            EXPECT_TRUE(moved);
            EXPECT_NE(marked.find("ledger_documents_stale"), std::string::npos) << marked;
        }
    }
}

// The ledger's refresh after one sale written anew does about the same
// work on a day of two hundred documents as on a day of one: it reads the
// sale's own rows. A rebuild of the day reads every document of it, and
// its work grows many times more with them.
TEST_F(NewDocuments, TheRefreshAfterANewSaleDoesNotGrowWithItsDay) {
    const std::int64_t quiet = refreshSteps(0, false), busy = refreshSteps(200, false);
    const std::int64_t quietWhole = refreshSteps(0, true), busyWhole = refreshSteps(200, true);
    RecordProperty("steps", std::to_string(quiet) + " / " + std::to_string(busy) + ", day rebuilt " +
                                std::to_string(quietWhole) + " / " + std::to_string(busyWhole));
    ASSERT_GT(busyWhole - quietWhole, 0);
    EXPECT_LT(busy - quiet, (busyWhole - quietWhole) / 10)
        << "new sale: " << quiet << " -> " << busy << " steps; day rebuilt: " << quietWhole << " -> " << busyWhole;
}

}  // namespace
