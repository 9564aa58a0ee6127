// The stored totals follow every column their rebuild reads. The rebuild of
// every month of every family is run once under SQLite's authorizer, which
// reports each table and column its statements read, through the views.
// Each such column is then changed in every row of a small book that has
// rows in each of those tables, the totals are brought up to date by the
// refresh calls their readers make, and what that leaves must be what a
// rebuild of every month of every family gives: a column no trigger
// watches leaves a month unmarked, and the comparison shows the rows it
// left behind. Keys, remarks and the like need no exception: a change of
// them moves no total (the test records them as "unmoved").
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/book/mark_triggers.h"
#include "base/module/orvo_global.h"
#include "base/tests/stored_totals/stored_totals_book.h"
#include "common/ascii_case.h"
#include "testkit/plan_watch.h"
#include "testkit/stored_totals.h"

using namespace orvo;
using totalstest::StoredTotalsBook;

namespace {

// The cases run in shards, each a test of its own, so that ctest runs them
// side by side.
constexpr int kShards = 4;

class WatchedColumns : public StoredTotalsBook, public ::testing::WithParamInterface<int> {};

TEST_P(WatchedColumns, EveryColumnTheRebuildReadsMarksWhatItMoves) {
    const std::vector<std::pair<std::string, std::string>> columns(reads_.begin(), reads_.end());
    ASSERT_GT(columns.size(), 100u) << "the authorizer saw too few reads";
    // A table without rows would prove nothing of its columns.
    std::set<std::string> empty;
    for (const auto& [table, column] : columns)
        if (count(table) == 0) empty.insert(table);
    EXPECT_TRUE(empty.empty()) << "the book has no rows in " << ::testing::PrintToString(empty);
    std::vector<std::string> unmoved;
    for (std::size_t i = GetParam(); i < columns.size(); i += kShards) {
        const auto& [table, column] = columns[i];
        SCOPED_TRACE(table + "." + column);
        bool moved = false;
        for (const std::string& value : changes(table, column)) {
            bool movedNow = false;
            EXPECT_EQ(refreshedAgainstRebuilt({"UPDATE " + table + " SET " + column + " = " + value}, &movedNow), "")
                << "changed to " << value;
            moved = moved || movedNow;
        }
        if (!moved) unmoved.push_back(table + "." + column);
    }
    std::string list;
    for (const std::string& name : unmoved) list += " " + name;
    RecordProperty("unmoved", list);
}

INSTANTIATE_TEST_SUITE_P(Shards, WatchedColumns, ::testing::Range(0, kShards));

// The stored totals follow every row their rebuild reads coming and going.
// Each table the rebuild reads or a mark trigger watches for the stored
// totals has every row deleted; deleted, then written back as it was; and
// copied beside itself under new keys: each step refreshed as the readers
// refresh, what that leaves must be what a rebuild from nothing gives, and
// a table whose insert or delete no trigger watches leaves behind the rows
// it moved. A row written back finds the rows that name it waiting, as a
// document's save writes its lines before its head; a copy under a new
// number has no lines, but moves what its own columns carry.
//
// The accounts and the document types are written before anything names
// them (an account's code is new, the types come with the book) and are
// not deleted while a document names them: their insert marks what a new
// row moves (an account's opening) and not what a row named before it was
// written would, which would be every month on every new account. They
// are copied, not written back.
const std::set<std::string> kWrittenBeforeNamed = {"t01a08", "t01a24"};

class WatchedEvents : public StoredTotalsBook, public ::testing::WithParamInterface<int> {};

TEST_P(WatchedEvents, EveryTableTheRebuildReadsMarksTheRowsItGainsAndLoses) {
    std::set<std::string> tables;
    for (const auto& [table, column] : reads_) tables.insert(table);
    for (const MarkTrigger& trigger : MarkTriggers())
        if (trigger.sql.find("_stale") != std::string::npos) tables.insert(LowerAscii(trigger.table));
    const std::vector<std::string> walked(tables.begin(), tables.end());
    std::vector<std::string> unmoved;
    for (std::size_t i = GetParam(); i < walked.size(); i += kShards) {
        const std::string& table = walked[i];
        SCOPED_TRACE(table);
        EXPECT_GT(count(table), 0) << "the book has no rows in it";
        bool moved = false, movedByCopy = false;
        EXPECT_EQ(refreshedAgainstRebuilt({"DELETE FROM " + table}, &moved), "") << "its rows deleted";
        if (!kWrittenBeforeNamed.count(table)) {
            EXPECT_EQ(refreshedInStepsAgainstRebuilt({deletedKeptAside(table), {writtenBack(table)}}), "")
                << "its rows deleted, then written back";
        }
        EXPECT_EQ(refreshedAgainstRebuilt({copiedBeside(table)}, &movedByCopy), "") << "its rows copied beside";
        if (!moved) unmoved.push_back(table);
        if (!movedByCopy) unmoved.push_back(table + " (copied)");
    }
    std::string list;
    for (const std::string& name : unmoved) list += " " + name;
    RecordProperty("unmoved", list);
}

INSTANTIATE_TEST_SUITE_P(Shards, WatchedEvents, ::testing::Range(0, kShards));

// The comparison shows a column no trigger watches: with a document head's
// update trigger made again without its paying account (as a step that
// dropped it would leave it), a payment moved to another account by a
// write of the head alone leaves the totals behind, on every such head.
TEST_F(StoredTotalsBook, APayingAccountNoTriggerWatchesShowsInTheComparison) {
    for (const char* head : {"t03a04", "t04a15", "t05a01", "t05a06", "t05a14", "t05a26"}) {
        SCOPED_TRACE(head);
        const std::string trigger = "marks_" + std::string(head) + "_update";
        const std::string watching = value("SELECT sql FROM sqlite_master WHERE name = ?", {trigger});
        const std::string unwatching = std::regex_replace(watching, std::regex(",\\s*kmdm\\b"), "");
        ASSERT_NE(unwatching, watching) << "the trigger watches no paying account";
        bool moved = false;
        EXPECT_NE(refreshedAgainstRebuilt({"DROP TRIGGER " + trigger, unwatching,
                                           "UPDATE " + std::string(head) + " SET kmdm = " + changes(head, "kmdm").front()},
                                          &moved),
                  "");
        EXPECT_TRUE(moved);
    }
}

// A date a tool empties names no month: the document's old day is marked
// and rebuilt, the empty date writes no mark of its own (the ledger's is
// the openings' month's, which takes every earlier date), and another
// document's change waiting to be rebuilt is rebuilt as well.
TEST_F(StoredTotalsBook, AnEmptiedDateMarksItsOldDayAndNoOther) {
    std::string marked;
    bool moved = false;
    EXPECT_EQ(refreshedAgainstRebuilt({"UPDATE t03a02 SET a1 = a1 + 5 WHERE djbh = 'XS-2'",
                                       "UPDATE t03a12 SET djdate = '' WHERE djbh = 'SY-1'"},
                                      &moved, &marked),
              "");
    EXPECT_TRUE(moved);
    EXPECT_NE(marked.find("'2023-08-01'"), std::string::npos) << marked;
    EXPECT_NE(marked.find("month_totals_stale: '1900-01'"), std::string::npos) << marked;
    EXPECT_EQ(marked.find("''"), std::string::npos) << marked;
}

// A mark of no month, or of a day that is none, cannot stand in a mark
// table even written past the triggers that take such a mark as its month
// or drop it: the table itself refuses it. (An older book's marks of no
// month were taken as those triggers take them when it was brought
// forward.)
TEST_F(StoredTotalsBook, AMarkOfNoMonthIsRefusedPastItsTrigger) {
    sqlite3* raw = ORVO_BaseDB->Connection();
    ASSERT_EQ(sqlite3_exec(raw, "SAVEPOINT past_the_triggers", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char* table : {"month_totals_stale", "analysis_totals_stale", "purchase_days_stale"})
        ASSERT_EQ(sqlite3_exec(raw, (std::string("DROP TRIGGER ") + table + "_no_month").c_str(), nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    for (const char* mark : {
             "INSERT INTO month_totals_stale (months) VALUES ('')",
             "INSERT INTO month_totals_stale (months) VALUES ('2024-13')",
             "INSERT INTO month_totals_stale (months, day) VALUES ('2024-03', '2024-3-5')",
             "INSERT INTO month_totals_stale (months, day) VALUES ('2024-03', '2024-04-05')",
             "INSERT INTO month_totals_stale (months, kind) VALUES ('2024-03', 1)",
             "INSERT INTO month_totals_stale (months, kind) VALUES ('2024-03', 2)",
             "INSERT INTO month_totals_stale (months, day, kind) VALUES ('2024-03', '2024-03-05', 3)",
             "INSERT INTO purchase_days_stale (months, day) VALUES ('2024-03', '2024-04-01')",
             "INSERT INTO purchase_days_stale (months) VALUES ('*')",
             "INSERT INTO analysis_totals_stale (family, months) VALUES ('boxlots', '')",
             "INSERT INTO analysis_totals_stale (family, months, kind) VALUES ('expenses', '2024-03', 1)",
             "INSERT INTO analysis_totals_stale (family, months, day, kind) "
             "VALUES ('expenses', '', '', 2)"}) {
        EXPECT_NE(sqlite3_exec(raw, mark, nullptr, nullptr, nullptr), SQLITE_OK) << mark;
        EXPECT_EQ(sqlite3_extended_errcode(raw), SQLITE_CONSTRAINT_CHECK) << mark;
    }
    EXPECT_EQ(testkit::MarksLeft(*ORVO_BaseDB), "");
    ASSERT_EQ(sqlite3_exec(raw, "ROLLBACK TO past_the_triggers; RELEASE past_the_triggers", nullptr, nullptr, nullptr),
              SQLITE_OK);
}

// A change of the rows the sales totals read marks the groups of its lines
// (the customer, product and salesman each as they were and as they are),
// and one of the stock documents the day of the box and lot list's rows;
// never their month whole. The rows of those groups rebuilt are what a
// rebuild from nothing gives, and a group left unmarked keeps its old
// rows: the rebuild of a month's marked groups rewrites nothing else.
TEST_F(StoredTotalsBook, AChangeMarksTheGroupsOfItsLinesAndTheirRowsFollow) {
    const std::string sale = "INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm, zydm, ckkhdm) "
                             "VALUES ('XS-G', '201', '2024-01-25', 'K2', 'Z2', 'CK-1')";
    const auto line = [](const char* mxguid, const char* product) {
        return std::string("INSERT INTO t03a02 (mxguid, djbh, spdm, zydm, a1, a2) VALUES ('") + mxguid +
               "', 'XS-G', '" + product + "', 'Z2', 3, 4.5)";
    };
    struct Case {
        const char* what;
        std::vector<std::string> statements;
        // The marks of the sales family and of the box and lot list, each
        // "month entity code" or a whole "month".
        const char* sales;
        const char* boxLots;
        bool followed;  // the stored rows refreshed are those rebuilt from nothing
    };
    for (const Case& c : std::vector<Case>{
             {"a sale of two lines", {sale, line("XS-G-1", "SP-1"), line("XS-G-2", "SP-2")},
              "2024-01 khdm K2, 2024-01 spdm SP-1, 2024-01 spdm SP-2, 2024-01 zydm Z2", "2024-01 djdate 2024-01-25",
              true},
             {"a sale's customer changed", {"UPDATE t03a01 SET khdm = 'K2' WHERE djbh = 'XS-2'"},
              "2024-01 khdm K1, 2024-01 khdm K2, 2024-01 spdm SP-1, 2024-01 zydm Z1", "", true},
             {"a sale's customer changed, the old customer's mark lost",
              {"UPDATE t03a01 SET khdm = 'K2' WHERE djbh = 'XS-2'",
               "DELETE FROM analysis_groups_stale WHERE entity = 'khdm' AND code = 'K1'"},
              "2024-01 khdm K2, 2024-01 spdm SP-1, 2024-01 zydm Z1", "", false},
             {"a line moved to a sale of another month", {"UPDATE t03a02 SET djbh = 'XS-1' WHERE djbh = 'XS-2'"},
              "2023-03 khdm K1, 2023-03 spdm SP-1, 2023-03 zydm Z1, 2024-01 khdm K1, 2024-01 spdm SP-1, "
              "2024-01 zydm Z1",
              "2023-03 djdate 2023-03-10, 2024-01 djdate 2024-01-20", true},
             {"a delivery's product changed", {"UPDATE t03a08 SET spdm = 'SP-2' WHERE djbh = 'LX-1'"},
              "2024-05 khdm K1, 2024-05 spdm SP-1, 2024-05 spdm SP-2, 2024-05 zydm Z1", "", true},
             {"a line without a product", {sale, "UPDATE t03a02 SET spdm = NULL WHERE djbh = 'XS-2'"}, "2024-01",
              "2024-01 djdate 2024-01-25", true},
             {"a sale's warehouse changed", {"UPDATE t03a01 SET ckkhdm = 'CK-2' WHERE djbh = 'XS-2'"}, "",
              "2024-01 djdate 2024-01-20", true},
             {"a sale's warehouse changed, its day's mark lost",
              {"UPDATE t03a01 SET ckkhdm = 'CK-2' WHERE djbh = 'XS-2'",
               "DELETE FROM analysis_groups_stale WHERE family = 'boxlots'"},
              "", "", false},
         }) {
        SCOPED_TRACE(c.what);
        std::string marked;
        const std::string differences = refreshedAgainstRebuilt(c.statements, nullptr, &marked);
        EXPECT_EQ(differences.empty(), c.followed) << differences;
        // A family's marks among those the statements left: its whole
        // months if any, else its groups.
        const auto marksOf = [&](const std::string& family) {
            std::vector<std::string> groups, months;
            const std::regex group("analysis_groups_stale: '" + family + "' '(.*)' '(.*)' '(.*)'");
            const std::regex month("analysis_totals_stale: '" + family + "' '([^']*)'.*");
            for (std::size_t at = 0, end; (end = marked.find('\n', at)) != std::string::npos; at = end + 1) {
                const std::string mark = marked.substr(at, end - at);
                std::smatch m;
                if (std::regex_match(mark, m, group)) groups.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
                if (std::regex_match(mark, m, month)) months.push_back(m[1].str());
            }
            std::sort(groups.begin(), groups.end());
            std::string marks;
            for (const std::string& mark : months.empty() ? groups : months)
                marks += (marks.empty() ? "" : ", ") + mark;
            return marks;
        };
        EXPECT_EQ(marksOf("sales"), c.sales);
        EXPECT_EQ(marksOf("boxlots"), c.boxLots);
    }
}

// A change of some products' unit costs in a month moves the stored rows of
// those products alone: the month's rows after the refresh are what a
// rebuild from nothing gives, and the rows of a product whose cost stayed
// (and of a customer, by what its other products' costs move) keep what
// they held before, as a marker added to them before the change shows
// when it is taken off after: a refresh that wrote them again from the
// month's lines would have lost it.
TEST_F(StoredTotalsBook, AUnitCostChangeMovesTheRowsOfItsProductsAlone) {
    const auto sale = [](const std::string& djbh, const std::string& type, const std::string& date,
                         const std::string& customer, const std::string& salesman,
                         const std::vector<std::pair<std::string, double>>& lines) {
        std::vector<std::string> out{"INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm, zydm) VALUES ('" + djbh +
                                     "', '" + type + "', '" + date + "', '" + customer + "', '" + salesman + "')"};
        int n = 0;
        for (const auto& [product, qty] : lines)
            out.push_back("INSERT INTO t03a02 (mxguid, djbh, spdm, zydm, a1, a2) VALUES ('" + djbh + "-" +
                          std::to_string(++n) + "', '" + djbh + "', '" + product + "', '" + salesman + "', " +
                          std::to_string(qty) + ", 11.5)");
        return out;
    };
    // A month of six costed products and one without a cost: two
    // customers buy SP-A, SP-E comes back on a return, SP-F is sold on a
    // distributor's terminal line, SP-C's and K2's rows carry the marker.
    std::vector<std::string> month;
    for (const auto& lines : {sale("XS-M1", "201", "2024-03-05", "K1", "Z1",
                                   {{"SP-A", 2}, {"SP-B", 3}, {"SP-C", 1}, {"SP-N", 2}, {"SP-E", 4}}),
                              sale("XS-M2", "202", "2024-03-12", "K2", "Z2", {{"SP-A", 4}, {"SP-C", 2}, {"SP-D", 1}}),
                              sale("XS-M3", "201", "2024-03-14", "K2", "Z1", {{"SP-B", 5}, {"SP-C", 3}}),
                              sale("XS-M4", "203", "2024-03-20", "K1", "Z1", {{"SP-E", 1}})})
        month.insert(month.end(), lines.begin(), lines.end());
    month.push_back("INSERT INTO t03a08 (djbh, djtypebh, djdate, khdm, spdm) VALUES ('LX-M', '401', '2024-03-02', "
                    "'K2', 'SP-F')");
    month.push_back("INSERT INTO t03a09 (mxguid, djbh, psdate, khdm, lx, a1, a2, zydm) VALUES ('LX-M-1', 'LX-M', "
                    "'2024-03-15', 'K1', '0', 3, 14, 'Z1')");
    for (const auto& [product, cb] : std::vector<std::pair<std::string, double>>{
             {"SP-A", 6}, {"SP-B", 7}, {"SP-C", 5}, {"SP-D", 15}, {"SP-E", 8}, {"SP-F", 9}})
        month.push_back("INSERT INTO t01a29 (spdm, months, cb) VALUES ('" + product + "', '202403', " +
                        std::to_string(cb) + ")");
    // The marker on the rows the changes must leave as they are, and
    // taken off after the refresh.
    const auto marker = [](const char* sign) {
        const std::string rows = " WHERE months = '2024-03' AND ((entity = 'spdm' AND code = 'SP-C') OR "
                                 "(entity = 'khdm' AND code = 'K2'))";
        const std::string by = std::string(sign) + " 1000";
        return std::vector<std::string>{
            "UPDATE sales_month_totals SET cb = cb " + by + rows, "UPDATE pure_month_totals SET cb = cb " + by + rows,
            "UPDATE profit_month_totals SET xscb = xscb " + by + rows,
            "UPDATE profit_tax_month_totals SET je = je " + by +
                " WHERE months = '2024-03' AND kind = 'p' AND spdm = (SELECT id FROM profit_codes WHERE code = 'SP-C')"};
    };
    const auto cost = [](const std::string& product, const std::string& change) {
        return "UPDATE t01a29 SET cb = cb " + change + " WHERE months = '202403' AND spdm = '" + product + "'";
    };
    struct Case {
        const char* what;
        std::vector<std::string> changes;
    };
    for (const Case& c : std::vector<Case>{
             {"two products changed among six", {cost("SP-B", "+ 1.5"), cost("SP-D", "- 2")}},
             {"a product sold to two customers", {cost("SP-A", "+ 3")}},
             {"a product on a return line", {cost("SP-E", "+ 2.5")}},
             {"a product on a distributor's terminal line", {cost("SP-F", "* 2")}},
             {"a change that cancels out", {cost("SP-B", "+ 2"), cost("SP-B", "- 2")}},
             {"a product's unit cost taken away", {"DELETE FROM t01a29 WHERE months = '202403' AND spdm = 'SP-A'"}},
             {"a product costed for the first time",
              {"INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-N', '202403', 4)"}},
         }) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> changed = marker("+");
        changed.insert(changed.end(), c.changes.begin(), c.changes.end());
        std::string marked;
        EXPECT_EQ(refreshedInStepsAgainstRebuilt({month, changed}, nullptr, &marked, marker("-")), "");
        // Only the unit costs' marks (the products' are not among the
        // marks listed): the month's stored rows were moved by the cost
        // update, not rebuilt.
        std::string others;
        for (std::size_t at = 0, end; (end = marked.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string mark = marked.substr(at, end - at);
            if (!mark.starts_with("cost_stale_products:") && !mark.starts_with("month_costs_stale:"))
                others += mark + "\n";
        }
        EXPECT_EQ(others, "");
        EXPECT_NE(marked.find("month_costs_stale: '2024-03'"), std::string::npos) << marked;
    }
}

}  // namespace

// The expense detail's count and sum per code of a month are moved by the
// stored expense rows a refresh deletes and writes, not summed again: after
// edits that move rows between codes (one differing only in case, a code
// emptied), take the last row of a code, add a code, leave a row out of
// the listed ones, renumber a document, and after refreshes one upon
// another, they are what a rebuild from nothing gives.
TEST_F(StoredTotalsBook, TheExpenseCountsPerCodeFollowTheRowsThatMove) {
    const auto codes = [&] {
        return value("SELECT group_concat(k, ', ') FROM (SELECT entity || ' ' || code || ' ' || n AS k "
                     "FROM expense_code_totals WHERE months = '2024-01' ORDER BY 1)");
    };
    const std::string before = codes();
    ASSERT_NE(before.find("khdm K1 1"), std::string::npos) << before;
    const auto line = [](const std::string& set) { return "UPDATE t05a13 SET " + set + " WHERE mxguid = 'YT-1-1'"; };
    const auto added = [](const std::string& mxguid, const std::string& codes, double amount) {
        return "INSERT INTO t05a13 (djbh, mxguid, khdm, spdm, zydm, a2, a4) VALUES ('YT-1', '" + mxguid + "', " +
               codes + ", 1, " + std::to_string(amount) + ")";
    };
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> steps;  // each refreshed after
    };
    for (const Case& c : std::vector<Case>{
             {"a line moved to another customer", {{line("khdm = 'K2'")}}},
             {"a line moved to codes differing only in case", {{line("khdm = 'k1', spdm = 'sp-1'")}}},
             {"a line's codes emptied", {{line("khdm = NULL, spdm = NULL, zydm = NULL")}}},
             {"the last line of its codes deleted", {{"DELETE FROM t05a13 WHERE mxguid = 'YT-1-1'"}}},
             {"a line's amount made 0", {{line("a4 = 0")}}},
             {"a line of new codes added", {{added("YT-1-3", "'K9', 'SP-9', 'Z9'", 0.1)}}},
             {"a document renumbered",
              {{"UPDATE t05a12 SET djbh = 'YT-9' WHERE djbh = 'YT-1'",
                "UPDATE t05a13 SET djbh = 'YT-9' WHERE djbh = 'YT-1'"}}},
             {"a line moved away and back, refreshed between",
              {{line("khdm = 'K2', a4 = 12.1")}, {line("khdm = 'K1', a4 = 0.7")}, {line("a4 = 12.3")}}},
             {"lines added and deleted, refreshed between",
              {{added("YT-1-3", "'K1', 'SP-1', 'Z1'", 0.1)},
               {added("YT-1-4", "'K1', 'SP-1', 'Z2'", 0.2)},
               {"DELETE FROM t05a13 WHERE mxguid IN ('YT-1-1', 'YT-1-3')"}}},
         }) {
        SCOPED_TRACE(c.what);
        bool moved = false;
        EXPECT_EQ(refreshedInStepsAgainstRebuilt(c.steps, &moved), "");
        EXPECT_TRUE(moved);
        EXPECT_EQ(codes(), before) << "the edits were not rolled back";
    }
}

// The stored expense rows written, changed and deleted through
// expense_rows (as a tool or a repair writes them) move the expense
// detail's counts and sums per month and code with them, so that the
// refresh, which moves the counts by the rows it replaces, starts from
// counts that agree with the rows: after each edit the counts are those a
// sum over the stored rows gives, each code as written, and no code keeps
// a row once no listed row names it.
TEST_F(StoredTotalsBook, TheExpenseCountsPerCodeFollowTheRowsWrittenThroughTheView) {
    std::string listed;
    for (const char* column : {"khdm", "spdm", "zydm"})
        listed += std::string(" UNION ALL SELECT substr(djdate, 1, 7), '") + column + "', " + column +
                  " COLLATE BINARY, -1, -je FROM expense_rows WHERE je <> 0 AND djbh <> '' AND ifnull(djdate, '') <> ''";
    // Each month, entity and code whose stored count or sum is not its
    // rows', and each stored count of no row.
    const std::string differing =
        "SELECT ifnull(group_concat(k, '; '), '') FROM (SELECT m || ' ' || e || ' ' || ifnull(c, 'NULL') || ' n ' || "
        "total(n) || ' je ' || total(je) AS k FROM (SELECT months AS m, entity AS e, code AS c, n, je "
        "FROM expense_code_totals UNION ALL SELECT months, entity, code, 0, je_low FROM expense_code_totals" +
        listed +
        ") GROUP BY m, e, c COLLATE BINARY HAVING total(n) <> 0 OR abs(total(je)) > 1e-9 "
        "UNION ALL SELECT months || ' ' || entity || ' ' || ifnull(code, 'NULL') || ' kept at ' || n "
        "FROM expense_code_totals WHERE n <= 0)";
    ASSERT_EQ(value(differing), "");
    const std::string first = value("SELECT min(rowid) FROM expense_rows WHERE je <> 0 AND djbh <> ''");
    ASSERT_FALSE(first.empty());
    const std::string row = "rowid = " + first;
    const auto insert = [](const std::string& values) {
        return "INSERT INTO expense_rows (djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid) VALUES (" +
               values + ")";
    };
    struct Case {
        const char* what;
        std::vector<std::string> statements;
    };
    for (const Case& c : std::vector<Case>{
             {"a row's amount changed", {"UPDATE expense_rows SET je = je + 10.25 WHERE " + row}},
             {"a row's codes changed in case alone",
              {"UPDATE expense_rows SET khdm = lower(khdm), spdm = lower(spdm), zydm = lower(zydm) WHERE " + row}},
             {"a row's codes emptied", {"UPDATE expense_rows SET khdm = NULL, spdm = NULL, zydm = NULL WHERE " + row}},
             {"a row moved to another month", {"UPDATE expense_rows SET djdate = '2023-11-30' WHERE " + row}},
             {"a row left out of the listed ones and taken in again",
              {"UPDATE expense_rows SET je = 0 WHERE " + row, "UPDATE expense_rows SET djbh = '' WHERE je <> 0 AND " + row,
               "UPDATE expense_rows SET je = 3.5 WHERE " + row}},
             {"every row changed at once", {"UPDATE expense_rows SET je = je * 3 + 0.1"}},
             {"a row deleted", {"DELETE FROM expense_rows WHERE " + row}},
             {"every row of a month deleted",
              {"DELETE FROM expense_rows WHERE djdate >= '2024-01-01' AND djdate < '2024-02-01'"}},
             {"rows of new codes written, one only in case apart",
              {insert("'2024-01-05', '901', 'FY-N', 'KM-N', 'K-NEW', 'SP-NEW', 'Z-NEW', 0.3, 'FY-N-1'"),
               insert("'2024-01-06', '901', 'FY-N', 'KM-N', 'k-new', NULL, 'Z-NEW', 0.4, 'FY-N-2'"),
               insert("'2024-01-07', '901', 'FY-N', 'KM-N', 'K-NEW', 'SP-NEW', 'Z-NEW', 0, 'FY-N-3'")}},
             {"every row deleted", {"DELETE FROM expense_rows"}},
         }) {
        SCOPED_TRACE(c.what);
        const std::string counts = "SELECT group_concat(k, '; ') FROM (SELECT months || ' ' || entity || ' ' || "
                                   "ifnull(code, 'NULL') || ' ' || n || ' ' || je AS k FROM expense_code_totals "
                                   "ORDER BY 1)";
        const std::string before = value(counts);
        TORVO_BaseDataModule& db = *ORVO_BaseDB;
        db.BeginTrans();
        for (const std::string& sql : c.statements) EXPECT_TRUE(db.ExeSQL(sql)) << sql;
        const std::string after = value(counts);
        EXPECT_EQ(value(differing), "");
        db.RollbackTrans();
        EXPECT_NE(after, before) << "the edit moved no count";
    }
    // A stored row left wrong through the view before its line changes:
    // the refresh moves the counts by the row it replaces, and they are
    // what a rebuild from nothing gives.
    EXPECT_EQ(refreshedInStepsAgainstRebuilt(
                  {{"UPDATE expense_rows SET je = 999 WHERE mxguid = 'YT-1-1'",
                    "UPDATE t05a13 SET a4 = 12.1 WHERE mxguid = 'YT-1-1'"}}),
              "");
}

// The counts of a month are found by their code, not read whole, both when
// the refresh moves them and when a write through expense_rows does: every
// plan of the refresh's statements and of the view's triggers that names
// expense_code_totals walks none of its rows (a busy book keeps hundreds of
// thousands of them). SQLite plans by the schema alone, so this book's
// plans are a busy one's.
TEST_F(StoredTotalsBook, TheExpenseCountsAreMovedByTheirKeys) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::string first = value("SELECT min(rowid) FROM expense_rows WHERE je <> 0 AND djbh <> ''");
    ASSERT_FALSE(first.empty());
    db.BeginTrans();
    std::vector<testkit::ReadPlan> plans;
    {
        testkit::PlanWatch watch(db.Connection(), testkit::PlanWatch::Record::Everything);
        EXPECT_TRUE(db.ExeSQL("UPDATE t05a13 SET a4 = a4 + 1, khdm = 'K2' WHERE mxguid = 'YT-1-1'"));
        EXPECT_TRUE(testkit::RefreshEveryTotal(db));
        EXPECT_TRUE(db.ExeSQL("UPDATE expense_rows SET je = je + 1 WHERE rowid = " + first));
        EXPECT_TRUE(db.ExeSQL("DELETE FROM expense_rows WHERE rowid = " + first));
        EXPECT_TRUE(db.ExeSQL("INSERT INTO expense_rows (djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid) "
                              "VALUES ('2024-01-05', '901', 'FY-N', 'KM-N', 'K1', 'SP-1', 'Z1', 0.3, 'FY-N-1')"));
        plans = watch.allPlans();
    }
    db.RollbackTrans();
    // The names the counts go by in a statement: the table's own, and each
    // alias it is given.
    const std::regex aliased(R"(expense_code_totals\s+(?:AS\s+)?([A-Za-z_]\w*))", std::regex::icase);
    std::size_t naming = 0;
    for (const testkit::ReadPlan& plan : plans) {
        if (plan.sql.find("expense_code_totals") == std::string::npos) continue;
        ++naming;
        std::set<std::string> names{"expense_code_totals"};
        for (std::sregex_iterator at(plan.sql.begin(), plan.sql.end(), aliased), end; at != end; ++at) {
            std::string alias = (*at)[1];
            std::string word = alias;
            std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
            if (!std::set<std::string>{"WHERE", "SET", "ON", "JOIN", "CROSS", "LEFT", "GROUP", "ORDER", "UNION"}.count(word))
                names.insert(alias);
        }
        for (const std::string& walk : plan.walks()) {
            const std::string what = walk.substr(5, walk.find(' ', 5) == std::string::npos ? std::string::npos
                                                                                            : walk.find(' ', 5) - 5);
            EXPECT_EQ(names.count(what), 0u) << plan.text();
        }
    }
    EXPECT_GE(naming, 6u) << "the refresh and the view's triggers move the counts";
}
