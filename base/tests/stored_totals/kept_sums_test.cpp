// The sums kept by triggers on a head's or an item's row follow every
// change of the rows they are summed from. Each kept sum is stated with
// what it should hold: what its table's view <table>_due gives of the
// table's columns where the book has such a view, else a select of the
// rule it is kept by, written here once. The rows and columns it is summed
// from are those that select reads, as SQLite's authorizer sees it through
// the views: each such table has every row deleted; deleted, then written
// back; and copied beside itself under new keys; each such column is
// changed in every row; and after each, in a transaction rolled back
// after, the kept rows must be the rows due. A column, an insert or a
// delete no trigger of the sum watches leaves the kept rows behind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/module/orvo_global.h"
#include "base/tests/stored_totals/stored_totals_book.h"
#include "testkit/stored_totals.h"

using namespace orvo;

namespace {

// A sum kept by triggers, named by the table that keeps it, and two
// selects of the same columns: what is kept, and what the rows it is
// summed from give.
struct KeptSum {
    std::string name, kept, due;
};

// The sums kept without a view of what they should hold, each with the
// rule its triggers keep it by. A sum whose table has a view <table>_due
// is compared with the view instead.
const std::vector<KeptSum>& KeptByRule() {
    static const std::vector<KeptSum> sums = {
        // Each purchase head's amounts paid, discounted and unpaid, as the
        // purchase list works them out.
        {"purchase_head_amounts", "SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts",
         "SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_payments"},
        // Each paid document's payments: paid (a2) and discount (a1). A
        // document's row stays, at nothing, when its last payment goes
        // (its readers take no row as nothing): rows of nothing are left
        // out on both sides.
        {"purchase_payment_sums",
         "SELECT djbh, paid, discount FROM purchase_payment_sums WHERE paid <> 0 OR discount <> 0",
         "SELECT djbh, total(a2) AS paid, total(a1) AS discount FROM t02a03 WHERE djbh IS NOT NULL GROUP BY djbh "
         "HAVING paid <> 0 OR discount <> 0"},
        // Each day's commission entries, documents and adjustments, and
        // their net commission (je_low holds what je leaves out of it).
        {"commission_day_totals", "SELECT day, n, je + je_low AS je FROM commission_day_totals",
         "SELECT day, count(*) AS n, total(je) AS je FROM ("
         "SELECT djdate AS day, CASE WHEN ifnull(a1, 0) < 0 THEN 0 - abs(ifnull(a1, 0)) ELSE abs(ifnull(a1, 0)) END "
         "AS je FROM t05a21 WHERE djdate IS NOT NULL "
         "UNION ALL SELECT djdate, ifnull(CASE WHEN tzlx = '0' THEN a1 ELSE 0 - a1 END, 0.0) FROM t05a28 "
         "WHERE djdate IS NOT NULL) GROUP BY day"},
        // Each dated tax deduction's invoicing unit and day.
        {"tax_deduction_units", "SELECT id, kpdwdm, day FROM tax_deduction_units",
         "SELECT d.id AS id, (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = d.djbh) AS kpdwdm, "
         "substr(d.dkdate, 1, 10) AS day FROM t04a03 d WHERE d.dkdate <> ''"},
        // A receipt's discounts and amounts received, and its lines whose
        // item exists, on its head.
        {"t03a04", "SELECT id, yh, je, items FROM t03a04",
         "SELECT h.id AS id, (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = h.djbh) AS yh, "
         "(SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = h.djbh) AS je, "
         "(SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = h.djbh) AS items FROM t03a04 h"},
        // An expense voucher's lines' amounts, on its head.
        {"t05a01", "SELECT id, je FROM t05a01",
         "SELECT h.id AS id, (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = h.djbh) AS je FROM t05a01 h"},
    };
    return sums;
}

class KeptSums : public totalstest::StoredTotalsBook {
protected:
    // A receipt that takes an adjustment and an opening entry as well as
    // a sale's line, so that the items of every kind have something
    // received.
    void SetUp() override {
        StoredTotalsBook::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(insert("t03a05", {{"mxguid", "SK-1-2"}, {"djbh", "SK-1"}, {"xsdjbh", "TZ-1"}, {"djtypebh", "301"},
                                      {"xsmxguid", "TZ-1"}, {"a2", 1.0}, {"a3", 2.0}}));
        ASSERT_TRUE(insert("t03a05", {{"mxguid", "SK-1-3"}, {"djbh", "SK-1"}, {"xsdjbh", "QC"}, {"djtypebh", "002"},
                                      {"xsmxguid", "QC-1"}, {"a2", 0.5}, {"a3", 3.0}}));
    }

    // Every kept sum: those with a view of what they should hold, found in
    // the book, and the others by their rule.
    std::vector<KeptSum> keptSums() {
        std::vector<KeptSum> sums;
        std::set<std::string> viewed;
        DataSet views = rows("SELECT t.name FROM sqlite_master v JOIN sqlite_master t ON t.type = 'table' "
                             "AND t.name || '_due' = v.name WHERE v.type = 'view' ORDER BY t.name");
        for (views.first(); !views.eof(); views.next()) {
            const std::string table = views.field(0).asString();
            const std::string columns = listed(columnsOf(table, true));
            sums.push_back({table, "SELECT " + columns + " FROM " + table, "SELECT " + columns + " FROM " + table + "_due"});
            viewed.insert(table);
        }
        for (const KeptSum& sum : KeptByRule())
            if (!viewed.count(sum.name)) sums.push_back(sum);
        return sums;
    }

    // The tables and columns of the book a select reads, through the views
    // it reads (which are left out).
    std::set<std::pair<std::string, std::string>> readsOf(const std::string& select) {
        TORVO_BaseDataModule& db = *ORVO_BaseDB;
        std::set<std::pair<std::string, std::string>> reads;
        {
            testkit::BookAccess access(db.Connection());
            testkit::SelectedRows(db, select);
            reads = access.reads();
        }
        std::erase_if(reads, [&](const auto& read) {
            return value("SELECT type FROM sqlite_master WHERE name = ?", {read.first}) != "table";
        });
        return reads;
    }

    // The kept rows against those due after the statements, in a
    // transaction rolled back after: "" when they agree. `moved`: whether
    // the rows due differ from those before the statements.
    std::string keptAgainstDue(const KeptSum& sum, const std::vector<std::string>& statements, bool* moved = nullptr) {
        TORVO_BaseDataModule& db = *ORVO_BaseDB;
        const std::vector<std::string> before = testkit::SelectedRows(db, sum.due);
        db.BeginTrans();
        std::string failed;
        for (const std::string& sql : statements)
            if (failed.empty() && !db.ExeSQL(sql)) failed = "failed: " + sql + "\n";
        const testkit::StoredRows kept{{sum.name, testkit::SelectedRows(db, sum.kept)}};
        const testkit::StoredRows due{{sum.name, testkit::SelectedRows(db, sum.due)}};
        db.RollbackTrans();
        if (moved) *moved = due.at(sum.name) != before;
        return failed + testkit::StoredRowsDiffer(kept, due, 30, "kept", "due");
    }
};

TEST_F(KeptSums, EveryKeptSumFollowsEveryRowAndColumnItIsSummedFrom) {
    const std::vector<KeptSum> sums = keptSums();
    std::set<std::string> named;
    for (const KeptSum& sum : sums) named.insert(sum.name);
    for (const char* table : {"sales_head_sums", "receivable_item_sums", "loss_head_sums"})
        EXPECT_TRUE(named.count(table)) << "no view of what " << table << " should hold";
    std::vector<std::string> unmoved;
    for (const KeptSum& sum : sums) {
        SCOPED_TRACE(sum.name);
        EXPECT_EQ(keptAgainstDue(sum, {}), "") << "as the book was written";
        EXPECT_FALSE(testkit::SelectedRows(*ORVO_BaseDB, sum.kept).empty()) << "the book keeps none of it";
        const std::set<std::pair<std::string, std::string>> reads = readsOf(sum.due);
        // A sum kept on the rows it is summed from (a head's line totals):
        // the columns only the kept rows are read from are the sum itself,
        // which a row written back leaves to the triggers.
        std::set<std::string> tables;
        for (const auto& [table, column] : reads) tables.insert(table);
        ASSERT_FALSE(tables.empty()) << "the authorizer saw no reads";
        std::set<std::pair<std::string, std::string>> keptAlone;
        for (const auto& read : readsOf(sum.kept))
            if (!reads.count(read)) keptAlone.insert(read);
        for (const std::string& table : tables) {
            SCOPED_TRACE(table);
            EXPECT_GT(count(table), 0) << "the book has no rows in it";
            std::set<std::string> leftOut;
            for (const auto& [keptTable, column] : keptAlone)
                if (keptTable == table) leftOut.insert(column);
            std::vector<std::string> writtenAgain = deletedKeptAside(table);
            writtenAgain.push_back(writtenBack(table, leftOut));
            bool moved = false, movedByCopy = false;
            EXPECT_EQ(keptAgainstDue(sum, {"DELETE FROM " + table}, &moved), "") << "its rows deleted";
            EXPECT_EQ(keptAgainstDue(sum, writtenAgain), "") << "its rows deleted, then written back";
            EXPECT_EQ(keptAgainstDue(sum, {copiedBeside(table)}, &movedByCopy), "") << "its rows copied beside";
            if (!moved) unmoved.push_back(sum.name + ": " + table);
            if (!movedByCopy) unmoved.push_back(sum.name + ": " + table + " (copied)");
        }
        for (const auto& [table, column] : reads) {
            SCOPED_TRACE(table + "." + column);
            // The changes the stored totals' walk makes, and the value taken
            // away where the column may be left without one.
            std::vector<std::string> values = changes(table, column);
            if (value("SELECT \"notnull\" = 0 AND pk = 0 FROM pragma_table_info(?) WHERE name = ?", {table, column}) == "1")
                values.push_back("NULL");
            bool moved = false;
            for (const std::string& changed : values) {
                bool movedNow = false;
                EXPECT_EQ(keptAgainstDue(sum, {"UPDATE " + table + " SET " + column + " = " + changed}, &movedNow), "")
                    << "changed to " << changed;
                moved = moved || movedNow;
            }
            if (!moved) unmoved.push_back(sum.name + ": " + table + "." + column);
        }
    }
    std::string list;
    for (const std::string& name : unmoved) list += (list.empty() ? "" : ", ") + name;
    RecordProperty("unmoved", list);
}

}  // namespace
