// The book the stored totals' walks share: the report book with rows in
// every table the stored totals read, the tables a rebuild of every month
// of every family reads and writes (seen through SQLite's authorizer), and
// the comparison of what the refreshes leave with a rebuild from nothing.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/module/orvo_global.h"
#include "testkit/report_book.h"
#include "testkit/stored_totals.h"

namespace orvo::totalstest {

class StoredTotalsBook : public testkit::ReportBook {
protected:
    StoredTotalsBook() : ReportBook("Tp0512", {}) {}

    void SetUp() override {
        ReportBook::SetUp();
        if (HasFatalFailure()) return;
        moreRows();
        if (HasFatalFailure()) return;
        TORVO_BaseDataModule& db = *ORVO_BaseDB;
        std::set<std::string> writes;
        {
            testkit::BookAccess access(db.Connection());
            ASSERT_TRUE(testkit::MarkEveryMonthOfEveryFamily(db));
            ASSERT_TRUE(testkit::RefreshEveryTotal(db));
            reads_ = access.reads();
            writes = access.writes();
        }
        ASSERT_EQ(testkit::MarksLeft(db), "");
        // The tables the rebuild writes are the stored totals, but the
        // marks and SQLite's own (its scratch tables are made in the
        // temporary database). The sources are the other tables it reads;
        // the authorizer names the views on the way as well.
        for (const std::string& table : writes)
            if (!table.ends_with("_stale") && !table.starts_with("sqlite_")) stored_.push_back(table);
        std::set<std::string> tables;
        DataSet named = rows("SELECT lower(name) FROM sqlite_master WHERE type = 'table'");
        for (named.first(); !named.eof(); named.next()) tables.insert(named.field(0).asString());
        std::erase_if(reads_, [&](const auto& read) { return writes.count(read.first) || !tables.count(read.first); });
        baseline_ = testkit::ReadStoredRows(db, stored_);
    }

    // Rows in the tables the totals read that the report book leaves
    // empty, and a warehouse on its stock documents (the box and lot days
    // count only the lines that name one).
    void moreRows() {
        ASSERT_TRUE(exec("UPDATE t02a01 SET ckdm = 'CK-1'"));
        ASSERT_TRUE(exec("UPDATE t03a01 SET ckkhdm = 'CK-1'"));
        ASSERT_TRUE(exec("UPDATE t03a12 SET ckdm = 'CK-1'"));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "Z1"}, {"bmdm", "BM-1"}}));
        ASSERT_TRUE(insert("t01a18", {{"jldm", "QC-1"}, {"djbh", "QC"}, {"djtypebh", "002"}, {"khdm", "K1"},
                                      {"spdm", "SP-1"}, {"zydm", "Z1"}, {"a4", 5.0}, {"a5", 3.0}}));
        ASSERT_TRUE(insert("t01a25", {{"djbh", "XS-1"}, {"mxguid", "CG-1-1"}, {"a1", 2.0}}));
        ASSERT_TRUE(insert("t01a34", {{"jldm", "QCGZ-1"}, {"zydm", "Z1"}, {"a1", 40.0}}));
        // A distributor's report of its sales to a terminal.
        ASSERT_TRUE(insert("t03a08", {{"djbh", "LX-1"}, {"djtypebh", "401"}, {"djdate", "2024-05-10"},
                                      {"khdm", "K1"}, {"spdm", "SP-1"}}));
        ASSERT_TRUE(insert("t03a09", {{"mxguid", "LX-1-1"}, {"djbh", "LX-1"}, {"psdate", "2024-05-12"},
                                      {"khdm", "K1"}, {"lx", "0"}, {"a1", 4.0}, {"a2", 11.0}, {"zydm", "Z1"}}));
        // A transfer between warehouses.
        ASSERT_TRUE(insert("t03a10", {{"djbh", "DB-1"}, {"djtypebh", "601"}, {"djdate", "2024-06-10"},
                                      {"outckdm", "CK-1"}, {"inckkhdm", "CK-2"}, {"zydm", "Z1"}}));
        ASSERT_TRUE(insert("t03a11", {{"mxguid", "DB-1-1"}, {"djbh", "DB-1"}, {"spdm", "SP-1"}, {"a1", 2.0}}));
        // The input invoice's deduction, dated, and an output invoice.
        ASSERT_TRUE(insert("t04a03", {{"djbh", "FP-1"}, {"dkdate", "2024-04-15"}, {"a1", 0.03}, {"a2", 3.0}}));
        ASSERT_TRUE(insert("t04a11", {{"djbh", "KP-1"}, {"djtypebh", "802"}, {"djdate", "2024-05-20"},
                                      {"fpbh", "0001"}, {"kpdwdm", "KP-1"}, {"kpsl", 0.03}, {"a1", 100.0}}));
        // What the accrual rule and a commission rule owed at the start.
        ASSERT_TRUE(insert("t05a16", {{"gzguid", "GZ-1"}, {"a1", 6.0}}));
        ASSERT_TRUE(insert("t05a19", {{"gzguid", "TC-GZ"}, {"gzname", "TC-GZ"}, {"jsrdm", "Z1"}, {"zt", 0}}));
        ASSERT_TRUE(insert("t05a29", {{"gzguid", "TC-GZ"}, {"a1", 8.0}}));
        // A type-904 voucher that moves money, and codes on the lines the
        // report book leaves without them.
        ASSERT_TRUE(
            insert("t05a08", {{"djbh", "PZ-2"}, {"djtypebh", "904"}, {"djdate", "2024-09-05"}, {"a1", 30.0}}));
        ASSERT_TRUE(insert("t05a09", {{"djbh", "PZ-2"}, {"mxguid", "PZ-2-1"}, {"kmdm", "KM-BANKA"}, {"a1", 30.0}, {"a2", 0.0}}));
        ASSERT_TRUE(insert("t05a09", {{"djbh", "PZ-2"}, {"mxguid", "PZ-2-2"}, {"kmdm", kmdm("5001")}, {"a1", 0.0}, {"a2", 30.0}}));
        ASSERT_TRUE(exec("UPDATE t05a07 SET dwdm = 'K1', spdm = 'SP-1', zydm = 'Z1' WHERE mxguid = 'QT-1-1'"));
        ASSERT_TRUE(exec("UPDATE t05a22 SET spdm = 'SP-1'"));
        ASSERT_TRUE(exec("UPDATE t04a01 SET fpbh = '0100', zydm = 'Z1'"));
    }

    // The stored rows after the statements and the readers' refresh,
    // against those a rebuild from nothing gives then, in a transaction
    // rolled back after: "" when they agree. `moved`: whether the rebuild
    // differs from the book's before the statements; `marked`: the marks
    // the statements left (testkit::MarksLeft).
    std::string refreshedAgainstRebuilt(const std::vector<std::string>& statements, bool* moved = nullptr,
                                        std::string* marked = nullptr) {
        return refreshedInStepsAgainstRebuilt({statements}, moved, marked);
    }

    // The same with the refresh after each step of statements: what one
    // refresh stored is what the next one starts from. `marked`: the
    // marks the last step left; `afterRefresh`: statements run on the
    // stored rows after the last refresh, before they are read.
    std::string refreshedInStepsAgainstRebuilt(const std::vector<std::vector<std::string>>& steps,
                                               bool* moved = nullptr, std::string* marked = nullptr,
                                               const std::vector<std::string>& afterRefresh = {}) {
        TORVO_BaseDataModule& db = *ORVO_BaseDB;
        db.BeginTrans();
        std::string failed;
        for (const std::vector<std::string>& statements : steps) {
            for (const std::string& sql : statements)
                if (failed.empty() && !db.ExeSQL(sql)) failed = "failed: " + sql + "\n";
            if (marked) *marked = testkit::MarksLeft(db);
            if (failed.empty() && !testkit::RefreshEveryTotal(db)) failed = "the refresh failed\n";
            if (const std::string left = testkit::MarksLeft(db); failed.empty() && !left.empty())
                failed = "marks left after the refresh:\n" + left;
        }
        for (const std::string& sql : afterRefresh)
            if (failed.empty() && !db.ExeSQL(sql)) failed = "failed: " + sql + "\n";
        const testkit::StoredRows refreshed = testkit::ReadStoredRows(db, stored_);
        if (failed.empty() && !testkit::RebuildFromNothing(db, stored_)) failed = "the rebuild failed\n";
        const testkit::StoredRows rebuilt = testkit::ReadStoredRows(db, stored_);
        db.RollbackTrans();
        if (moved) *moved = rebuilt != baseline_;
        return failed + testkit::StoredRowsDiffer(refreshed, rebuilt);
    }

    // New values for every row of a column, each changing what it says: a
    // date 40 days on (into another month), and emptied as a tool may empty
    // it; a month one on; any other text (a code, a type, a key) with a
    // letter added; a 0/1 flag flipped; another number 7 up; a column the
    // book leaves empty in every row, '1'.
    std::vector<std::string> changes(const std::string& table, const std::string& c) {
        const std::string day = c + " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'";
        const std::string month = c + " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]'";
        DataSet kinds = rows("SELECT total(typeof(" + c + ") = 'text' AND " + day + "), total(typeof(" + c +
                             ") = 'text' AND " + month + "), total(typeof(" + c + ") = 'text' AND " + c +
                             " <> ''), total(typeof(" + c + ") IN ('integer', 'real')), total(typeof(" + c +
                             ") IN ('integer', 'real') AND " + c + " NOT IN (0, 1)) FROM " + table);
        const auto has = [&](int i) { return kinds.field(i).asFloat() > 0; };
        if (has(0))
            return {"CASE WHEN " + day + " THEN date(substr(" + c + ", 1, 10), '+40 days') || substr(" + c +
                        ", 11) ELSE " + c + " END",
                    "''"};
        if (has(1)) return {"CASE WHEN " + month + " THEN strftime('%Y-%m', " + c + " || '-01', '+1 month') ELSE " + c + " END"};
        if (has(2)) return {"CASE WHEN " + c + " <> '' THEN " + c + " || 'x' ELSE " + c + " END"};
        if (has(3)) return {has(4) ? c + " + 7" : "1 - " + c};
        return {"'1'"};
    }

    // A table's columns, in order, but those `leftOut`; `withRowId`: with
    // its row id when it has one of its own (an INTEGER PRIMARY KEY), which
    // a row written anew leaves to SQLite.
    std::vector<std::string> columnsOf(const std::string& table, bool withRowId,
                                       const std::set<std::string>& leftOut = {}) {
        std::vector<std::string> columns;
        DataSet named = rows("SELECT p.name, p.pk = 1 AND upper(p.type) = 'INTEGER' AND "
                             "(SELECT count(*) FROM pragma_table_info(?1) k WHERE k.pk > 0) = 1 "
                             "FROM pragma_table_info(?1) p ORDER BY p.cid",
                             {table});
        for (named.first(); !named.eof(); named.next())
            if (!leftOut.count(named.field(0).asString()) && (withRowId || named.field(1).asInteger() == 0))
                columns.push_back(named.field(0).asString());
        return columns;
    }
    static std::string listed(const std::vector<std::string>& columns) {
        std::string list;
        for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + column;
        return list;
    }

    // Every row of a table deleted and kept aside (in temp.walked_rows),
    // and written back as it was, with its row id, but the columns
    // `leftOut` (left to their defaults): the steps a walk refreshes
    // between.
    static std::vector<std::string> deletedKeptAside(const std::string& table) {
        return {"CREATE TEMP TABLE walked_rows AS SELECT * FROM " + table, "DELETE FROM " + table};
    }
    std::string writtenBack(const std::string& table, const std::set<std::string>& leftOut = {}) {
        const std::string columns = listed(columnsOf(table, true, leftOut));
        return "INSERT INTO " + table + " (" + columns + ") SELECT " + columns + " FROM temp.walked_rows";
    }

    // Every row of a table copied beside it under new keys, as the program
    // writes a row anew: the columns a unique index holds (a document's
    // number, a code) and a line's key (mxguid: every line written takes a
    // new one, though the generated lines keep theirs without an index)
    // take a new value (a text "-copy" added, a number 1000000 up), the
    // row id a new one.
    std::string copiedBeside(const std::string& table) {
        std::set<std::string> unique = {"mxguid"};
        DataSet keyed = rows("SELECT DISTINCT i.name FROM pragma_index_list(?) l, pragma_index_info(l.name) i "
                             "WHERE l.\"unique\" = 1",
                             {table});
        for (keyed.first(); !keyed.eof(); keyed.next()) unique.insert(keyed.field(0).asString());
        std::string columns, values;
        for (const std::string& column : columnsOf(table, false)) {
            columns += (columns.empty() ? "" : ", ") + column;
            const bool number = value("SELECT upper(type) GLOB '*INT*' OR upper(type) GLOB '*REAL*' "
                                      "FROM pragma_table_info(?) WHERE name = ?",
                                      {table, column}) == "1";
            values += (values.empty() ? "" : ", ") +
                      (!unique.count(column) ? column : number ? column + " + 1000000" : column + " || '-copy'");
        }
        return "INSERT INTO " + table + " (" + columns + ") SELECT " + values + " FROM " + table;
    }

    std::set<std::pair<std::string, std::string>> reads_;  // (table, column) the rebuild reads of the sources
    std::vector<std::string> stored_;                      // the tables it writes, but the marks
    testkit::StoredRows baseline_;                         // their rows, built from the book as written
};

}  // namespace orvo::totalstest
