// The families of stored totals the analyses read, each declared once
// here: what marks it stale (its watches, from which the book's mark
// triggers are made: base/book/mark_triggers.h), what it stores, what it is
// built from and how a month of it is rebuilt. The refreshes (month_totals.h), the cost
// thread, the book generator and the tests walk this table; a new family
// is one entry and its rebuild.
#pragma once

#include <string>
#include <vector>

#include "base/book/month_totals.h"

namespace orvo {

// A table a family keeps, and the SQL that gives a row's month 'yyyy-mm'
// (its months key, or the month of its date). A table whose rows hold keys
// it assigns as it writes them (into another of the family's tables) gives
// its rows by `rows`, a select of them by what the keys name, as a rebuild
// from nothing writes them again ("" for a table of keys alone, whose rows
// are those the other tables name); nullptr for a table read as it is.
struct FamilyTable {
    const char* name;
    const char* monthOf;
    const char* rows = nullptr;
};

// What a change of a watched table marks stale: for the events it names,
// the marks `marks` selects (a column m, the month 'yyyy-mm', one row a
// mark; the changed row is written R) go into `markTable`. A ledger's mark
// of a day gives the day as well (a column day, 'yyyy-mm-dd'), the mark of
// every month its kind (a column kind, kEveryMonthChanged). An update marks
// the row's marks before and after it when one of `columns` changed (no
// columns: any update).
enum MarkEvent : unsigned { kOnInsert = 1, kOnUpdate = 2, kOnDelete = 4, kOnEvery = 7 };
struct MarkWatch {
    const char* table;
    unsigned events;
    std::vector<const char*> columns;
    std::string marks;
    // A family's watches mark its months (analysis_totals_stale, under the
    // family's name); the ledger's mark days in its own tables. The
    // expense rows' marks of generated lines (expense_lines_stale) are a
    // day, a document and a line: their SELECT gives m, djbh and mxguid.
    // The unit costs' marks (cost_stale_products) are a month and a
    // product with its cost before the change: m, spdm and old_cb, where
    // B.x is a value of the row before the change (NULL for the row after
    // it).
    const char* markTable = "analysis_totals_stale";
    // A line update that only renames the line to the number held in
    // renumbered_documents (while the program renames a generated document
    // whose stored rows it renames itself) marks nothing.
    bool renumberingMarksNothing = false;
    // A family's watch that marks the rows of some groups in a month
    // (kGroupMarks) rather than the whole month: its SELECT gives each
    // group's entity and code as well (columns entity and code).
    bool marksGroups = false;
};

// The marks of a month's rows of some groups (family, months, entity,
// code): the rows a family keeps under one code of an entity ('khdm' a
// customer, 'spdm' a product, 'zydm' a salesman). A family rebuilt by
// group (rebuildGroups) takes them. A mark whose code is NULL marks the
// month whole, and one of no month is dropped, where it is written.
inline constexpr char kGroupMarks[] = "analysis_groups_stale";

// A group a mark names: an entity and one of its codes.
struct MarkedGroup {
    std::string entity, code;
};

// The marks of a row: the day or month of its own date column, or those of
// its document head (`head`, found by the row's `key`).
std::string OwnDay(const char* column);
std::string OwnMonth(const char* column);
std::string HeadDays(const char* head, const char* key);
std::string HeadMonths(const char* head, const char* key);

// What a mark of the stored totals names: a month 'yyyy-mm', a day of it
// ('yyyy-mm-dd'; "" for the month whole), and whether only lines of
// generated documents changed that day.
struct StaleMark {
    std::string month, day;
    bool linesOnly = false;
};

// What a ledger's mark says changed (month_totals_stale.kind; a family's
// marks, analysis_totals_stale.kind, take the first two).
inline constexpr int kRowsChanged = 0;        // the rows of its month or day
inline constexpr int kLinesChanged = 1;       // only lines of generated documents, on its day
inline constexpr int kEveryMonthChanged = 2;  // every month: it names none

struct TotalsFamily {
    AnalysisTotals id;
    // Its key in the marks: analysis_totals_stale (family, months, day,
    // kind) holds its stale months (and days of them, for a family marked
    // by day), cost_stale_products the products whose unit costs moved in
    // a month.
    const char* name;
    // The tables its rebuild writes.
    std::vector<FamilyTable> stored;
    // Marks of its own kept beside its months' (by day), which its rebuild
    // takes.
    std::vector<FamilyTable> ownMarks = {};
    // The changes that mark its months, for a family not marked by the
    // ledger's rebuild (see markedByLedger).
    std::vector<MarkWatch> watches = {};
    // The views and tables its rebuild reads the rows from.
    std::vector<const char*> sources;
    // Rebuilds the month of `mark` from the sources (for a family marked
    // by day, the day it names, or the month whole). False when a
    // statement fails.
    bool (*rebuild)(TORVO_BaseDataModule& db, const StaleMark& mark);
    // For a family whose watches mark groups (kGroupMarks; null for the
    // others): rebuilds only the rows of `groups` in a month, reading only
    // their source rows.
    bool (*rebuildGroups)(TORVO_BaseDataModule& db, const std::string& month,
                          const std::vector<MarkedGroup>& groups) = nullptr;
    // For a family whose totals carry unit costs (null for the others):
    // rebuilds only what the changed unit costs of some products
    // (cost_stale_products) move in a month, and the stored tables whose
    // rows hold those costs (by entity and months).
    bool (*rebuildCosts)(TORVO_BaseDataModule& db, const std::string& month) = nullptr;
    std::vector<const char*> costed = {};
    // For a family whose totals carry unit costs: when the cost thread
    // brings its months' cost moves up to date after a run, lowest first
    // (families of one turn in the table's order; the ledger's cost legs
    // after every family). A report opened meanwhile rebuilds what it reads
    // that is still marked, so the families whose readers have the least
    // time to spare take the first turns.
    int costMovesTurn = 0;
    // Whether the ledger's rebuild of a month or day marks the family's
    // month (else triggers of its own mark it), and whether the family
    // reads purchases: a day only purchases changed leaves the others as
    // they are.
    bool markedByLedger = false;
    bool readsPurchases = false;
    // Whether a ledger's rebuild of one day marks that day only (the rest
    // of the month is as it was).
    bool marksDays = false;
    // Whether the cost thread brings every month of it up to date after
    // the saves (the profit analyses' month still running is left to its
    // readers: RefreshProfitTotals up to the month before).
    bool caughtUpByCostThread = false;
    // A mark of another name the ledger sets with the family's month and
    // the family's rebuild of the month takes ("" for none): the profit
    // analyses' rate keys, which a period reads for every earlier month.
    const char* companionMark = "";
    // For a family only part of whose month purchases feed (null for the
    // others): the mark of another name the ledger sets for a month only
    // purchases changed, instead of the family's own, and the rebuild of
    // that part of a month. A month rebuilt whole takes that mark too.
    const char* purchasesMark = "";
    bool (*rebuildPurchases)(TORVO_BaseDataModule& db, const std::string& month) = nullptr;

    bool carriesCosts() const { return rebuildCosts != nullptr; }
    bool marksGroups() const { return rebuildGroups != nullptr; }
};

// The changes that mark the ledger's own totals stale: its days and months
// (month_totals_stale), its purchase days (purchase_days_stale), the
// months of its cost legs (month_costs_stale) and the sales documents
// written anew (kNewDocumentMarks).
const std::vector<MarkWatch>& LedgerWatches();

// The ledger's marks of a sales document (t03a01), or of an accrual
// document its rules wrote for it (t05a12 naming its source), written
// since its day's totals were last built (months, day, djbh: its SELECT
// gives m, day and djbh): that day's totals are moved by the document's
// own rows rather than rebuilt, as they hold none of its rows yet. While a
// sale's mark stands, a change of the sale or its lines marks no day of
// its own date (its rows are read as they are then); a change of its date
// or number marks the day it moves to in the same way. An accrual
// document's changes mark its lines as they always do.
inline constexpr char kNewDocumentMarks[] = "ledger_documents_stale";

// The change of a unit cost, which marks for every family whose totals
// carry costs (carriesCosts), and for the ledger's cost legs under
// kLedgerCostMarks, the product's month in cost_stale_products, with the
// cost before the change.
const MarkWatch& UnitCostWatch();
// The name the ledger's cost legs mark their changed products under in
// cost_stale_products, beside the month in month_costs_stale: the legs of
// the days those products were sold on are valued again, not the month's.
inline constexpr char kLedgerCostMarks[] = "ledger";

// The changes of the stock movements the unit costs are computed from (the
// openings, the purchase, sales and stock adjustment documents and their
// lines), which mark each changed line's product and month, as it was and
// as it is, in kCostMovementMarks (m, spdm): a cost run from a changed
// month recomputes only the products marked (base/program/cost_recalc.h).
inline constexpr char kCostMovementMarks[] = "cost_run_marks";
const std::vector<MarkWatch>& CostMovementWatches();

// Every family, in the order the refreshes take them.
const std::vector<TotalsFamily>& TotalsFamilies();
const TotalsFamily& FamilyOf(AnalysisTotals id);

}  // namespace orvo
