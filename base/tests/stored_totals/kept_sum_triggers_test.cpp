// The views and triggers made from the kept sums' declarations: the book
// holds exactly them, and they keep what the hand-written triggers they
// replaced kept, with each view giving the rows kept, for every change of
// every column of every table they watch and every row written and
// removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/book/kept_sums.h"
#include "base/tests/stored_totals/layout_book.h"
#include "common/ascii_case.h"
#include "data/bookversion.h"

using namespace orvo;
using totalstest::LayoutBook;

namespace {

// The step that replaced the hand-written triggers of the kept sums by the
// made ones.
constexpr const char* kKeptSumsStep = "0059-kept-sums-from-one-declaration.sql";

std::string Listed(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

TEST(KeptSumTriggers, TheBookHoldsTheViewsAndTriggersTheDeclarationsMakeAndNoOthersKeepTheSums) {
    LayoutBook book;
    const std::vector<MadeView> views = KeptSumViews();
    const std::vector<MadeTrigger> triggers = KeptSumTriggers();
    ASSERT_EQ(views.size(), KeptSums().size());
    ASSERT_FALSE(triggers.empty());
    for (const MadeView& view : views) EXPECT_EQ(book.unlikeMade(view.name, "", view.sql), "");
    std::set<std::string> made;
    for (const MadeTrigger& trigger : triggers) {
        made.insert(trigger.name);
        EXPECT_EQ(book.unlikeMade(trigger.name, trigger.table, trigger.sql), "");
    }
    // No other trigger writes what a sum keeps.
    std::vector<std::string> writes;
    for (const KeptSum& sum : KeptSums()) {
        const std::string table = LowerAscii(sum.table);
        if (sum.keeping != SumKeeping::kOnTheRow) {
            writes.push_back("into " + table);
            writes.push_back("delete from " + table);
        }
        writes.push_back("update " + table);
    }
    for (const auto& row : book.rows("SELECT name, lower(sql) FROM sqlite_master WHERE type = 'trigger'")) {
        if (made.count(row[0])) continue;
        for (const std::string& write : writes) EXPECT_EQ(row[1].find(write), std::string::npos) << row[0];
    }
}

// Each declaration names columns its tables have: a kept table's are its
// key and sums, each table it watches has the columns it watches, and each
// table's rows give every column of the key and sums.
TEST(KeptSumTriggers, EveryDeclarationNamesTheColumnsItsTablesHave) {
    LayoutBook book;
    const auto columnsOf = [&](const std::string& table) {
        std::set<std::string> columns;
        for (const auto& row : book.rows("SELECT lower(name) FROM pragma_table_info('" + table + "')"))
            columns.insert(row[0]);
        return columns;
    };
    for (const KeptSum& sum : KeptSums()) {
        SCOPED_TRACE(sum.table);
        const std::set<std::string> kept = columnsOf(sum.table);
        std::set<std::string> declared;
        for (const char* column : sum.key) declared.insert(column);
        for (const char* column : sum.sums) declared.insert(column);
        if (sum.keeping == SumKeeping::kOnTheRow) {
            for (const std::string& column : declared) EXPECT_TRUE(kept.count(column)) << column;
        } else {
            EXPECT_EQ(kept, declared);
        }
        // A running sum's rows give their key and share (named as the sum).
        std::set<std::string> given(sum.key.begin(), sum.key.end());
        if (sum.keeping == SumKeeping::kRunning) given.insert(sum.sums[1]);
        else given.insert(sum.sums.begin(), sum.sums.end());
        for (const SumRows& rows : sum.rows) {
            const std::set<std::string> has = columnsOf(rows.table);
            for (const char* column : rows.watched) EXPECT_TRUE(has.count(column)) << rows.table << "." << column;
            std::set<std::string> gives;
            for (const SumColumn& column : rows.columns) gives.insert(column.name);
            for (const std::string& column : given) EXPECT_TRUE(gives.count(column)) << rows.table << ": " << column;
        }
        for (const SumSource& source : sum.sources) {
            const std::set<std::string> has = columnsOf(source.table);
            for (const char* column : source.watched) EXPECT_TRUE(has.count(column)) << source.table << "." << column;
        }
    }
}

// A document of every kind a sum is kept for or summed from, its lines,
// allocations and payments naming each other, with amounts.
const std::vector<std::string> kDocuments = {
    "INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS1', '201', '2024-03-05', 'K1'), "
    "('XS2', '203', '2024-03-06', 'K1')",
    "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2) VALUES ('L1', 'XS1', 'P1', 2, 5), ('L2', 'XS1', 'P2', 1, 3.25), "
    "('L3', 'XS2', 'P1', 4, 1.5)",
    "INSERT INTO t03a07 (mxguid, djbh, djtypebh, djdate, khdm, a3) VALUES ('J1', 'TZ1', '205', '2024-03-07', 'K1', 9)",
    "INSERT INTO t01a18 (jldm, djbh, djtypebh, khdm, a4, a5) VALUES ('Q1', 'QC', '002', 'K1', 3, 4)",
    "INSERT INTO t03a04 (djbh, djtypebh, djdate, khdm) VALUES ('SK1', '301', '2024-03-10', 'K1')",
    "INSERT INTO t03a05 (mxguid, djbh, xsdjbh, djtypebh, xsmxguid, a2, a3) VALUES "
    "('A1', 'SK1', 'XS1', '201', 'L1', 1.5, 10), ('A2', 'SK1', 'XS1', '201', 'L2', 0.25, 3), "
    "('A3', 'SK1', 'TZ1', '205', 'J1', 0, 4), ('A4', 'SK1', 'QC', '002', 'Q1', 0.5, 2), "
    "('A5', 'SK2', 'XS2', '203', 'L3', 0.1, 0.2)",
    "INSERT INTO t03a12 (djbh, djtypebh, djdate) VALUES ('SY1', '701', '2024-03-11')",
    "INSERT INTO t03a13 (mxguid, djbh, spdm, a1, a2) VALUES ('S1', 'SY1', 'P1', 3, 2.5), ('S2', 'SY1', 'P2', 1, 4)",
    "INSERT INTO t02a01 (djbh, djtypebh, djdate, kmdm, a4, a5, a11) VALUES ('CG1', '101', '2024-03-01', 'KM1', 100, "
    "10, 1), ('CG2', '101', '2024-03-02', '', 50, 7, 2)",
    "INSERT INTO t02a03 (mxguid, djbh, a1, a2, fkdate) VALUES ('P1', 'CG1', 1, 20, '2024-03-03'), "
    "('P2', 'CG1', 0, 30, '2024-03-04'), ('P3', 'CG2', 0.5, 5, '2024-03-05')",
    "INSERT INTO t04a01 (djbh, djtypebh, djdate, kpdwdm) VALUES ('FP1', '801', '2024-03-02', 'U1')",
    "INSERT INTO t04a03 (djbh, dkdate, a1, a2) VALUES ('FP1', '2024-03-05 10:00:00', 0.13, 3), ('FP1', '', 0.13, 1)",
    "INSERT INTO t05a01 (djbh, djtypebh, djdate, kmdm) VALUES ('FY1', '901', '2024-03-08', 'KM1')",
    "INSERT INTO t05a02 (mxguid, djbh, kmdm, a1) VALUES ('F1', 'FY1', 'KM2', 7), ('F2', 'FY1', 'KM3', 8.5)",
    "INSERT INTO t05a21 (djbh, djtypebh, djdate, a1) VALUES ('TC1', '1103', '2024-03-31', 5), "
    "('TC2', '1103', '2024-03-31', -2.5)",
    "INSERT INTO t05a28 (djbh, djtypebh, djdate, tzlx, a1) VALUES ('TT1', '1104', '2024-03-31', '0', 3), "
    "('TT2', '1104', '2024-04-01', '1', 1.25)",
};

// What a book keeps, sum by sum, and what its views give: the rows as
// text, sorted (in lower case with `caseless`). A running sum is compared
// by its count and the sum it holds (its split between sum and remainder
// follows the order of the changes); the replaced triggers kept a paid
// document's payment sums at nothing after its last payment went, which
// the made ones remove.
std::string KeptRows(LayoutBook& book, const KeptSum& sum, const std::string& from, bool caseless = false) {
    std::vector<std::string> columns(sum.key.begin(), sum.key.end());
    if (sum.keeping == SumKeeping::kRunning) {
        columns.push_back(sum.sums[0]);
        columns.push_back(std::string("printf('%.9g', ") + sum.sums[1] + " + " + sum.sums[2] + ")");
    } else {
        columns.insert(columns.end(), sum.sums.begin(), sum.sums.end());
    }
    std::string select = "SELECT " + Listed(columns) + " FROM " + from;
    if (std::string(sum.table) == "purchase_payment_sums") select += " WHERE djbh IN (SELECT djbh FROM t02a03)";
    std::string out;
    std::vector<std::string> lines;
    for (const auto& row : book.rows(select)) {
        std::string line;
        for (const std::string& value : row) line += value + " ";
        lines.push_back(caseless ? LowerAscii(line) : line);
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The replaced book's view of what a sum should hold, where it had one.
std::string ReplacedView(const KeptSum& sum) {
    if (std::string(sum.table) == "purchase_head_amounts") return "purchase_head_payments";
    for (const char* table : {"sales_head_sums", "receivable_item_sums", "loss_head_sums"})
        if (std::string(sum.table) == table) return sum.view();
    return "";
}

// The changes a column is given: a number 7 up (a row id 1000 up), a flag
// flipped, a date 40 days on and emptied, a text with a letter added and
// in lower case; and no value.
std::vector<std::string> ChangesOf(const std::string& column, const std::string& type, bool rowId) {
    const std::string c = column;
    if (rowId) return {c + " + 1000"};
    std::vector<std::string> changes;
    if (type == "REAL" || type == "INTEGER") changes = {"ifnull(" + c + ", 0) + 7"};
    else if (type == "BOOLEAN") changes = {"1 - ifnull(" + c + ", 0)"};
    else if (type == "DATETIME") changes = {"date(ifnull(" + c + ", '2024-03-01'), '+40 days')", "''"};
    else changes = {"ifnull(" + c + ", '') || 'x'", "lower(" + c + ")"};
    changes.push_back("NULL");
    return changes;
}

TEST(KeptSumTriggers, EveryChangeKeepsWhatTheReplacedTriggersKeptAndWhatTheViewsGive) {
    const std::vector<UpgradeStep> steps = UpgradeSteps();
    std::string before;
    for (const UpgradeStep& step : steps) {
        if (step.name == kKeptSumsStep) break;
        before = step.name;
    }
    ASSERT_NE(before, "");
    LayoutBook replaced(before), made(kKeptSumsStep);
    for (const std::string& sql : kDocuments) {
        replaced.run(sql);
        made.run(sql);
    }
    int cases = 0;
    std::vector<std::string> unmoved;
    // A change on both books, kept alike; each sum's view gives what it
    // keeps (but a sum whose own rows the change writes: what it feeds
    // follows), and the replaced book's view, where it had one, the same.
    // `moved`: whether what the made book keeps differs from before.
    const auto both = [&](const std::vector<std::string>& statements, const std::string& what, bool* moved,
                          const std::string& written = "") {
        SCOPED_TRACE(what);
        replaced.run("SAVEPOINT a_change");
        made.run("SAVEPOINT a_change");
        std::string keptBefore;
        for (const KeptSum& sum : KeptSums()) keptBefore += KeptRows(made, sum, sum.table);
        for (const std::string& sql : statements) EXPECT_EQ(replaced.tryRun(sql), made.tryRun(sql)) << sql;
        std::string keptAfter;
        for (const KeptSum& sum : KeptSums()) {
            SCOPED_TRACE(sum.table);
            const std::string kept = KeptRows(made, sum, sum.table);
            keptAfter += kept;
            EXPECT_EQ(kept, KeptRows(replaced, sum, sum.table)) << "kept unlike the replaced triggers";
            // A kept key keeps the letter case it was first written in (the
            // key compares without it) where the view gives the rows' own.
            if (sum.keeping == SumKeeping::kOnTheRow || written != sum.table) {
                EXPECT_EQ(KeptRows(made, sum, sum.table, true), KeptRows(made, sum, sum.view(), true))
                    << "kept unlike its view";
            }
            if (const std::string view = ReplacedView(sum); !view.empty()) {
                EXPECT_EQ(KeptRows(made, sum, sum.view()), KeptRows(replaced, sum, view)) << "a view unlike " << view;
            }
        }
        if (moved) *moved = *moved || keptAfter != keptBefore;
        replaced.run("ROLLBACK TO a_change; RELEASE a_change");
        made.run("ROLLBACK TO a_change; RELEASE a_change");
        ++cases;
    };
    both({}, "as written", nullptr);

    std::set<std::string> watched;
    for (const MadeTrigger& trigger : KeptSumTriggers()) watched.insert(trigger.table);
    for (const std::string& table : watched) {
        SCOPED_TRACE(table);
        ASSERT_FALSE(made.rows("SELECT 1 FROM " + table).empty()) << "no rows to change";
        // Every column of the table changed in every row, but the sums
        // kept on it, which only their triggers write.
        std::set<std::string> keptOnIt;
        for (const KeptSum& sum : KeptSums())
            if (sum.keeping == SumKeeping::kOnTheRow && table == sum.table) keptOnIt.insert(sum.sums.begin(), sum.sums.end());
        std::vector<std::string> columns;
        std::set<std::string> unique;
        for (const auto& column : made.rows("SELECT name, upper(type), pk FROM pragma_table_info('" + table + "')")) {
            columns.push_back(column[0]);
            if (keptOnIt.count(column[0])) continue;
            bool moved = false;
            for (const std::string& change : ChangesOf(column[0], column[1], column[2] == "1" && column[1] == "INTEGER"))
                both({"UPDATE " + table + " SET " + column[0] + " = " + change}, column[0] + " = " + change, &moved,
                     table);
            if (!moved) unmoved.push_back(table + "." + column[0]);
        }
        for (const auto& key : made.rows("SELECT DISTINCT i.name FROM pragma_index_list('" + table +
                                         "') l, pragma_index_info(l.name) i WHERE l.\"unique\" = 1 OR l.origin = 'pk'"))
            unique.insert(key[0]);
        // Each row removed; every row removed and written back; every row
        // copied beside itself under new keys.
        bool moved = false;
        // A row named by its primary key (a table without row ids has no
        // other): each column's term, put together.
        std::vector<std::string> terms;
        for (const auto& column : made.rows("SELECT name FROM pragma_table_info('" + table + "') WHERE pk > 0 ORDER BY pk"))
            terms.push_back("'" + column[0] + " = ' || quote(" + column[0] + ")");
        std::string rowNamed = terms.front();
        for (std::size_t i = 1; i < terms.size(); ++i) rowNamed += " || ' AND ' || " + terms[i];
        for (const auto& row : made.rows("SELECT " + rowNamed + " FROM " + table))
            both({"DELETE FROM " + table + " WHERE " + row[0]}, row[0] + " deleted", &moved, table);
        both({"CREATE TEMP TABLE aside AS SELECT * FROM " + table, "DELETE FROM " + table,
              "INSERT INTO " + table + " SELECT * FROM temp.aside", "DROP TABLE temp.aside"},
             "deleted and written back", &moved, table);
        std::vector<std::string> values;
        std::vector<std::string> named;
        for (const std::string& column : columns) {
            if (made.rows("SELECT 1 FROM pragma_table_info('" + table + "') WHERE name = '" + column +
                          "' AND pk = 1 AND upper(type) = 'INTEGER'").size() == 1)
                continue;
            named.push_back(column);
            values.push_back(unique.count(column) ? column + " || '-copy'" : column);
        }
        both({"INSERT INTO " + table + " (" + Listed(named) + ") SELECT " + Listed(values) + " FROM " + table},
             "copied beside", &moved, table);
        if (!moved) unmoved.push_back(table + " rows");
    }
    EXPECT_GT(cases, 200);
    ::testing::Test::RecordProperty("unmoved", Listed(unmoved));
}

}  // namespace
