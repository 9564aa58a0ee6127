// The refreshes of the stored totals: the ledger's marked days and months
// rebuilt a step at a time, then each family's marked months, groups
// and unit costs, walking the family table.
#include "base/book/month_totals.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/book/profit_totals.h"
#include "base/book/totals_families.h"
#include "base/book/totals_internal.h"
#include "common/dataset.h"
#include "data/row_values.h"

namespace orvo {

using namespace totals_detail;

namespace {

// The kind a day's mark of new sales documents is read as beside the
// ledger's other marks: after those of the day (kRowsChanged,
// kLinesChanged), whose rebuild takes it.
constexpr std::int64_t kNewDocumentsMark = 3;

// The ledger's mark of every month (it names none).
const std::string kEveryMonthMark = "months = '' AND day = '' AND kind = " + std::to_string(kEveryMonthChanged);

// Ends a transaction of the caller's: commits it when `ok`, else rolls it
// back. True when it committed.
bool EndTransaction(TORVO_BaseDataModule& db, bool ok) {
    if (!ok) {
        db.RollbackTrans();
        return false;
    }
    return db.CommitTrans();
}

// One month of one family's totals rebuilt and its mark removed (a mark of
// its costs alone with it), in a transaction of its own; with `costsOnly`
// only what the unit costs move is rebuilt, and only that mark removed. A
// family marked by day rebuilds a day it marks alone; the others take a
// day's mark as their month's.
bool RebuildFamilyMonth(TORVO_BaseDataModule& db, const TotalsFamily& family, StaleMark mark,
                        bool costsOnly = false) {
    db.BeginTrans();
    if (!family.marksDays) mark = {mark.month, "", false};
    bool ok = costsOnly ? family.rebuildCosts(db, mark.month) : family.rebuild(db, mark);
    const SqlParams marked{std::string(family.name), mark.month};
    if (mark.day.empty()) {
        // A month's rebuild takes the marks of its days, its costs, its
        // companion's and its groups' with it.
        ok = ok && (costsOnly || db.ExeSQL("DELETE FROM analysis_totals_stale WHERE family = ? AND months = ?", marked)) &&
             (!family.carriesCosts() ||
              db.ExeSQL("DELETE FROM cost_stale_products WHERE family = ? AND months = ?", marked)) &&
             (!*family.companionMark || costsOnly ||
              db.ExeSQL("DELETE FROM analysis_totals_stale WHERE family = ? AND months = ? AND day = ''",
                        SqlParams{std::string(family.companionMark), mark.month})) &&
             (!family.rebuildPurchases || costsOnly ||
              db.ExeSQL("DELETE FROM analysis_totals_stale WHERE family = ? AND months = ?",
                        SqlParams{std::string(family.purchasesMark), mark.month})) &&
             (!family.marksGroups() || costsOnly ||
              db.ExeSQL(std::string("DELETE FROM ") + kGroupMarks + " WHERE family = ? AND months = ?", marked));
    } else {
        // A day rebuilt whole takes the mark of its lines too.
        ok = ok && db.ExeSQL("DELETE FROM analysis_totals_stale WHERE family = ? AND months = ? AND day = ? "
                             "AND kind IN (?, ?)",
                             SqlParams{std::string(family.name), mark.month, mark.day,
                                       std::int64_t{kLinesChanged},
                                       std::int64_t{mark.linesOnly ? kLinesChanged : kRowsChanged}});
    }
    return EndTransaction(db, ok);
}

// What the changed unit costs of a family carrying costs move in a month
// rebuilt and their marks taken, before a rebuild of part of the month
// that values its rows at the costs of now (a cost mark left for later
// would add the change to them again).
bool TakeCostMarks(TORVO_BaseDataModule& db, const TotalsFamily& family, const std::string& month) {
    if (!family.carriesCosts() || !IsMonth(month)) return true;
    const SqlParams marked{std::string(family.name), month};
    DataSet costMarks;
    const int found =
        db.ExeSQL(costMarks, "SELECT 1 FROM cost_stale_products WHERE family = ?1 AND months = ?2 LIMIT 1", marked);
    return found >= 0 && (found == 0 || (family.rebuildCosts(db, month) &&
                                         db.ExeSQL("DELETE FROM cost_stale_products WHERE family = ?1 AND months = ?2",
                                                   marked)));
}

// What purchases feed of a family's month rebuilt (rebuildPurchases) and
// its purchases' mark taken, with its companion's, which that rebuild takes
// too, in a transaction of its own; the month's unit cost marks first (a
// rebuild that falls back on whole columns values them at the costs of
// now).
bool RebuildFamilyPurchases(TORVO_BaseDataModule& db, const TotalsFamily& family, const std::string& month) {
    db.BeginTrans();
    const bool ok =
        TakeCostMarks(db, family, month) && (!IsMonth(month) || family.rebuildPurchases(db, month)) &&
        db.ExeSQL("DELETE FROM analysis_totals_stale WHERE family = ? AND months = ?",
                  SqlParams{std::string(family.purchasesMark), month}) &&
        (!*family.companionMark ||
         db.ExeSQL("DELETE FROM analysis_totals_stale WHERE family = ? AND months = ? AND day = ''",
                   SqlParams{std::string(family.companionMark), month}));
    return EndTransaction(db, ok);
}

// Past this many groups marked in a month, the month is rebuilt whole:
// one read of the month costs less than a read of each group's rows.
constexpr std::size_t kMostGroupsApart = 64;

// The rows of the groups marked in a month of a family marked by group
// rebuilt and their marks taken, in a transaction of its own. The month's
// unit cost marks are taken first: the groups are rebuilt at the costs of
// now, which a cost mark left for later would add to them again.
bool RebuildFamilyGroups(TORVO_BaseDataModule& db, const TotalsFamily& family, const std::string& month) {
    db.BeginTrans();
    const SqlParams marked{std::string(family.name), month};
    std::vector<MarkedGroup> groups;
    bool ok = db.ExeSQLRows(std::string("SELECT entity, code FROM ") + kGroupMarks +
                                " WHERE family = ?1 AND months = ?2",
                            marked, [&](sqlite3_stmt* row) {
                                groups.push_back({std::string(ColumnText(row, 0)), std::string(ColumnText(row, 1))});
                            });
    ok = ok && TakeCostMarks(db, family, month);
    if (ok && !groups.empty() && IsMonth(month))
        ok = groups.size() > kMostGroupsApart ? family.rebuild(db, {month, "", false})
                                              : family.rebuildGroups(db, month, groups);
    ok = ok && db.ExeSQL(std::string("DELETE FROM ") + kGroupMarks + " WHERE family = ?1 AND months = ?2", marked);
    return EndTransaction(db, ok);
}

// The dates of the documents the ledger's views read, each an expression
// its table has an index on, so that the first date on or after a bound is
// one seek.
struct DatedColumn {
    const char* table;
    const char* date;
};
// The stock transfers feed no ledger view but the box and lot days, whose
// rows of a month without a date here would be deleted.
constexpr DatedColumn kDatedColumns[] = {
    {"t03a01", "djdate"}, {"t02a01", "djdate"}, {"t02a01", "coalesce(nullif(sfkdate, ''), djdate)"},
    {"t02a03", "fkdate"}, {"t03a04", "djdate"}, {"t03a09", "psdate"},  {"t03a07", "djdate"},
    {"t03a10", "djdate"}, {"t03a12", "djdate"}, {"t04a01", "djdate"},  {"t04a15", "djdate"},
    {"t04a11", "djdate"}, {"t04a03", "dkdate"}, {"t05a01", "djdate"},  {"t05a05", "djdate"}, {"t05a06", "djdate"},
    {"t05a08", "djdate"}, {"t05a12", "djdate"}, {"t05a14", "djdate"},  {"t05a17", "djdate"},
    {"t05a21", "djdate"}, {"t05a24", "gzmonth"}, {"t05a26", "djdate"}, {"t05a28", "djdate"}};

// Adds to `months` every month a document's date falls in. The dates are
// walked from month to month that holds one, a seek per table each, so a
// book whose dates lie centuries apart costs no more than its months; the
// refunds' payment dates (a sales return's sfkdate), which no index holds,
// are read once.
bool AddMonthsOfDocuments(TORVO_BaseDataModule& db, std::set<std::string>& months) {
    std::string next = "SELECT min(d) FROM (";
    for (const DatedColumn& c : kDatedColumns)
        next += std::string(&c == kDatedColumns ? "" : " UNION ALL ") + "SELECT min(" + c.date + ") AS d FROM " +
                c.table + " WHERE " + c.date + " >= ?1";
    next += ")";
    // A month's key followed by a character above every one a date holds
    // sorts after the month's dates and before the next month.
    std::string bound = kEarliestDay;
    for (;;) {
        DataSet first;
        const int found = db.ExeSQL(first, next, SqlParams{bound});
        if (found < 0) return false;
        if (found == 0 || first.field(0).isNull()) break;
        const std::string date = first.field(0).asString();
        const std::string month = date.substr(0, 7);
        if (IsMonth(month)) months.insert(month);
        const std::string after = month + "\x7f";
        if (after <= bound) break;  // no text sorts on: every date was seen
        bound = after;
    }
    return db.ExeSQLRows("SELECT DISTINCT substr(sfkdate, 1, 7) FROM t03a01 WHERE djtypebh = '203' "
                         "AND sfkdate >= ?",
                         SqlParams{std::string(kEarliestDay)}, [&](sqlite3_stmt* row) {
                             const std::string month(ColumnText(row, 0));
                             if (IsMonth(month)) months.insert(month);
                         });
}

// Replaces the mark of every month by one mark per month that can hold a
// row: the openings' month and every month a document's date falls in.
bool MarkEveryMonth(TORVO_BaseDataModule& db) {
    std::set<std::string> months{kFirstMonth};
    if (!AddMonthsOfDocuments(db, months)) return false;
    for (const std::string& month : months)
        if (!db.ExeSQL("INSERT OR IGNORE INTO month_totals_stale (months) VALUES (?)", SqlParams{month})) return false;
    // Totals of the other months hold no row any more: the ledger's, and
    // those of every family the ledger's rebuild marks or that is marked by
    // group. No group names what moved: the latter have each month marked
    // whole.
    const std::string outside = " NOT IN (SELECT months FROM month_totals_stale WHERE day = '')";
    for (const TotalsFamily& family : TotalsFamilies()) {
        if (!family.markedByLedger && !family.marksGroups()) continue;
        for (const auto* tables : {&family.stored, &family.ownMarks})
            for (const FamilyTable& table : *tables)
                if (!db.ExeSQL(std::string("DELETE FROM ") + table.name + " WHERE " + table.monthOf + outside))
                    return false;
        if (family.marksGroups())
            for (const std::string& month : months)
                if (!db.ExeSQL("INSERT INTO analysis_totals_stale (family, months) VALUES (?, ?) "
                               "ON CONFLICT DO NOTHING",
                               SqlParams{std::string(family.name), month}))
                    return false;
    }
    return db.ExeSQL("DELETE FROM pl_month_totals WHERE months" + outside) &&
           db.ExeSQL("DELETE FROM bs_month_totals WHERE months" + outside) &&
           db.ExeSQL("DELETE FROM pl_day_totals WHERE substr(djdate, 1, 7)" + outside) &&
           db.ExeSQL("DELETE FROM bs_day_totals WHERE substr(djdate, 1, 7)" + outside) &&
           db.ExeSQL("DELETE FROM sales_cost_quantities WHERE substr(djdate, 1, 7)" + outside) &&
           DeleteDays(db, "substr(djdate, 1, 7)" + outside, {}) &&
           db.ExeSQL(std::string("DELETE FROM ") + kNewDocumentMarks) &&
           db.ExeSQL("DELETE FROM month_totals_stale WHERE " + kEveryMonthMark);
}

// The ledger's cost marks of a month: the month's, and its products'.
bool DeleteLedgerCostMarks(TORVO_BaseDataModule& db, const std::string& month) {
    return db.ExeSQL("DELETE FROM month_costs_stale WHERE months = ?", SqlParams{month}) &&
           db.ExeSQL("DELETE FROM cost_stale_products WHERE family = ? AND months = ?",
                     SqlParams{std::string(kLedgerCostMarks), month});
}

// Whether sales documents are marked as new in the month `params` names
// (and on its day, when a second parameter names one): a rebuild of that
// stretch takes their marks and is no rebuild of purchases alone.
bool NewDocumentsMarked(TORVO_BaseDataModule& db, const SqlParams& params, bool& marked) {
    DataSet found;
    const int rows = db.ExeSQL(found,
                               std::string("SELECT 1 FROM ") + kNewDocumentMarks + " WHERE months = ?" +
                                   (params.size() > 1 ? " AND day = ?" : "") + " LIMIT 1",
                               params);
    marked = rows > 0;
    return rows >= 0;
}

// One step of the refresh in its own transaction: the mark of every month
// spread out, one stale month rebuilt whole (the marks of its days, of its
// new documents and its cost mark with it), one stale day rebuilt
// (`purchasesOnly`: a day only purchases marked; or only lines of
// generated documents, as the mark says), a day moved by its new sales
// documents (`newDocuments`), or the cost legs of a month marked only for
// its costs rebuilt. False when a statement fails.
bool RefreshStep(TORVO_BaseDataModule& db, const StaleMark& mark, bool everyMonth, bool costsOnly,
                 bool purchasesOnly, bool newDocuments = false) {
    db.BeginTrans();
    bool ok, salesMarked = false;
    const std::string takeNewDocuments = std::string("DELETE FROM ") + kNewDocumentMarks + " WHERE months = ?";
    if (costsOnly) {
        ok = (!IsMonth(mark.month) || RebuildCosts(db, mark.month)) && DeleteLedgerCostMarks(db, mark.month);
    } else if (everyMonth) {
        ok = MarkEveryMonth(db);
    } else if (newDocuments) {
        // Another mark of the day written since the marks were read comes
        // first: the next read of the marks finds it.
        DataSet marked;
        const SqlParams day{mark.month, mark.day};
        const int found = db.ExeSQL(marked,
                                    "SELECT 1 FROM month_totals_stale WHERE months = ?1 AND day IN ('', ?2) "
                                    "UNION ALL SELECT 1 FROM purchase_days_stale WHERE months = ?1 AND day IN ('', ?2)",
                                    day);
        ok = found == 0 ? MoveDayByNewDocuments(db, mark.day) : found > 0;
    } else if (!mark.day.empty()) {
        // The day's marks, of every document (its lines mark with it), of
        // its new sales documents and of purchases.
        const SqlParams day{mark.month, mark.day};
        ok = NewDocumentsMarked(db, day, salesMarked) &&
             Rebuild(db, OneDay(mark.day, mark.linesOnly), !purchasesOnly || salesMarked) &&
             db.ExeSQL("DELETE FROM month_totals_stale WHERE months = ? AND day = ?", day) &&
             db.ExeSQL(takeNewDocuments + " AND day = ?", day) &&
             db.ExeSQL("DELETE FROM purchase_days_stale WHERE months = ? AND day = ?", day);
    } else {
        const SqlParams month{mark.month};
        ok = NewDocumentsMarked(db, month, salesMarked) &&
             Rebuild(db, MonthDays(mark.month), !purchasesOnly || salesMarked) &&
             db.ExeSQL("DELETE FROM month_totals_stale WHERE months = ?", month) &&
             db.ExeSQL(takeNewDocuments, month) &&
             db.ExeSQL("DELETE FROM purchase_days_stale WHERE months = ?", month) &&
             DeleteLedgerCostMarks(db, mark.month);
    }
    return EndTransaction(db, ok);
}

// The mark a row of the marks gives (its months, day and kind).
StaleMark MarkOf(DataSet& row) {
    return {row.field("months").asString(), row.field("day").asString(),
            row.field("kind").asInteger() == kLinesChanged};
}

// Runs `rebuild` on each mark `query` finds (its first row, with `params`:
// the query gives one mark, LIMIT 1) until it finds none or `goOn` says
// stop; the marks are read again after each, as another connection may
// have taken or set some meanwhile. False when a statement fails.
bool RebuildEachMark(TORVO_BaseDataModule& db, const std::string& query, const SqlParams& params,
                     const std::function<bool(DataSet& mark)>& rebuild,
                     const std::function<bool()>& goOn = [] { return true; }) {
    for (;;) {
        DataSet mark;
        const int found = db.ExeSQL(mark, query, params);
        if (found < 0) return false;
        // Work that gives way begins no step while the book is wanted.
        if (found == 0 || !goOn() || (db.GivesWay() && BookWanted())) return true;
        if (!rebuild(mark)) return false;
    }
}

// Whether the ledger has a mark in the months [first, last] (SQL
// expressions giving 'yyyy-mm'), or the mark of every month: a condition
// read along the marks' keys.
std::string LedgerMarkedIn(const std::string& first, const std::string& last) {
    return "(EXISTS (SELECT 1 FROM month_totals_stale WHERE (" + kEveryMonthMark + ") OR months BETWEEN " + first +
           " AND " + last + ") OR EXISTS (SELECT 1 FROM purchase_days_stale WHERE months BETWEEN " + first + " AND " +
           last + ") OR EXISTS (SELECT 1 FROM " + kNewDocumentMarks + " WHERE months BETWEEN " + first + " AND " +
           last + "))";
}

// The cost marks of the months where nothing is valued at unit costs: of
// the ledger (month_costs_stale), the months without a sales line's
// quantity or a cost leg; of a family carrying costs, the months its totals
// hold no row of. A cost run writes the unit costs of every month up to
// three months after the last stock movement, so a kept book with a
// movement dated far ahead has its run rewrite the costs of every month in
// between; their marks move nothing and are dropped at once rather than
// rebuilt a month at a time. A mark whose month holds nothing yet is not
// lost: the rebuild that brings its first row values it at the costs of
// then.
constexpr char kIdleLedgerCostMarks[] =
    "month_costs_stale WHERE NOT EXISTS (SELECT 1 FROM sales_cost_quantities q WHERE q.djdate >= months "
    "AND q.djdate < months || '~') AND NOT EXISTS (SELECT 1 FROM pl_day_totals d WHERE d.djdate >= months "
    "AND d.djdate < months || '~' AND d.costs = 1) AND NOT EXISTS (SELECT 1 FROM bs_day_totals d "
    "WHERE d.djdate >= months AND d.djdate < months || '~' AND d.costs = 1)";

// Drops the idle cost marks `marks` (a table and condition, with `params`)
// selects (the write lock is taken only when there are some). False when a
// statement fails.
bool DropIdleCostMarks(TORVO_BaseDataModule& db, const std::string& marks, const SqlParams& params = {}) {
    DataSet idle;
    const int found = db.ExeSQL(idle, "SELECT 1 FROM " + marks + " LIMIT 1", params);
    if (found < 0) return false;
    return found == 0 || db.ExeSQL("DELETE FROM " + marks, params);
}

// Those of a family carrying costs: the months none of its costed tables
// holds a row of (every entity named, so that the index led by the entity
// finds them).
bool DropIdleCostMarks(TORVO_BaseDataModule& db, const TotalsFamily& family) {
    std::string marks = "cost_stale_products WHERE family = ?";
    for (const char* table : family.costed)
        marks += std::string(" AND NOT EXISTS (SELECT 1 FROM ") + table +
                 " t WHERE t.entity IN ('khdm', 'spdm', 'zydm') AND t.months = cost_stale_products.months)";
    return DropIdleCostMarks(db, marks, SqlParams{std::string(family.name)});
}

// The refresh of the ledger's totals; without `costLegs` the months marked
// only for their unit costs stay marked: their rebuild writes no row an
// analysis family reads and marks no family, so a family's reader leaves
// it to the ledger's readers.
bool RefreshLedger(TORVO_BaseDataModule& db, bool costLegs) {
    if (costLegs && !DropIdleCostMarks(db, kIdleLedgerCostMarks)) return false;
    // Month by month, each in a short transaction of its own, so that a
    // refresh after a back-dated change over many months never holds the
    // book's write lock for long; the marks are read again each time, as
    // another process may have rebuilt or marked months meanwhile. The mark
    // of every month (no month of its own) sorts first and is spread out
    // first; a month sorts before its days, which its rebuild takes, and a
    // day's documents before its generated lines alone; the months marked
    // only for their unit costs come after every month and day rebuilt.
    // A day marked both by purchases and by other documents is taken as
    // the latter's (purchases 0 sorts first). A day's new sales documents
    // come after every other mark of the day, whose rebuild takes them.
    return RebuildEachMark(db,
                           "SELECT months, day, kind, costs, purchases FROM ("
                           "SELECT months, day, kind, 0 AS costs, 0 AS purchases FROM month_totals_stale "
                           "UNION ALL SELECT months, day, 0, 0, 1 FROM purchase_days_stale "
                           "UNION ALL SELECT months, day, ?2, 0, 0 FROM " + std::string(kNewDocumentMarks) +
                           " UNION ALL SELECT months, '', 0, 1, 0 FROM month_costs_stale WHERE ?1) "
                           "ORDER BY costs, months, day, kind, purchases LIMIT 1",
                           SqlParams{std::int64_t{costLegs ? 1 : 0}, std::int64_t{kNewDocumentsMark}},
                           [&](DataSet& stale) {
                               const std::int64_t kind = stale.field("kind").asInteger();
                               return RefreshStep(db, MarkOf(stale), kind == kEveryMonthChanged,
                                                  stale.field("costs").asInteger() != 0,
                                                  stale.field("purchases").asInteger() != 0,
                                                  kind == kNewDocumentsMark);
                           });
}

// The mark of every month, when the ledger has it, spread out (which marks
// the months of the families marked by group whole).
bool SpreadEveryMonthMark(TORVO_BaseDataModule& db) {
    DataSet marked;
    const int found = db.ExeSQL(marked, "SELECT 1 FROM month_totals_stale WHERE " + kEveryMonthMark);
    if (found < 0) return false;
    return found == 0 || RefreshStep(db, {}, true, false, false);
}

// The ledger's refresh for a reader of a family's months [firstMonth,
// lastMonth]: a mark of the ledger spreads to the families' totals of its
// own month alone, so the refresh is left to other readers while no mark
// falls in those months (or every month is marked). A sale today then
// costs a report over the months before it nothing.
bool RefreshLedgerFor(TORVO_BaseDataModule& db, const std::string& firstMonth, const std::string& lastMonth) {
    DataSet marked;
    const int found = db.ExeSQL(marked, "SELECT 1 WHERE " + LedgerMarkedIn("?1", "?2"), SqlParams{firstMonth, lastMonth});
    if (found < 0) return false;
    return found == 0 || RefreshLedger(db, false);
}

// Past this many products whose unit costs changed in a reader's months,
// their rows are read month by month: one read of many products' rows,
// which lie all over the lines, costs more than the months' own reads.
constexpr std::int64_t kMostProductsInSpan = 64;

// The months [first, last] whose totals a reader of [firstMonth,
// lastMonth] rebuilds for changed unit costs from one read of the changed
// products' rows (CostSpan), or both empty: a reader (not work that gives
// way, which keeps its transactions to a month) of a family whose cost
// rebuilds read their rows from a span (the sales and the profit
// analyses), with two months or more so marked, of few products. False
// when a statement fails.
bool CostSpanOf(TORVO_BaseDataModule& db, const TotalsFamily& family, const std::string& firstMonth,
                const std::string& lastMonth, std::string& first, std::string& last) {
    first.clear();
    last.clear();
    if ((family.id != AnalysisTotals::Sales && family.id != AnalysisTotals::Profit) || db.GivesWay()) return true;
    DataSet marked;
    if (db.ExeSQL(marked,
                  "SELECT min(months) AS first, max(months) AS last, count(DISTINCT months) AS months, "
                  "count(DISTINCT spdm) AS products FROM cost_stale_products WHERE family = ?1 "
                  "AND months BETWEEN ?2 AND ?3",
                  SqlParams{std::string(family.name), firstMonth, lastMonth}) < 0)
        return false;
    if (marked.field("months").asInteger() < 2 || marked.field("products").asInteger() > kMostProductsInSpan)
        return true;
    first = marked.field("first").asString();
    last = marked.field("last").asString();
    return true;
}

}  // namespace

bool totals_detail::CountChangedProducts(TORVO_BaseDataModule& db, const std::string& family, const std::string& month,
                                         std::int64_t& count) {
    DataSet changed;
    if (db.ExeSQL(changed, "SELECT count(*) FROM cost_stale_products WHERE family = ? AND months = ?",
                  SqlParams{family, month}) < 0)
        return false;
    count = changed.field(0).asInteger();
    return true;
}

bool RefreshMonthTotals(TORVO_BaseDataModule& db) {
    const ReaderTurn turn(db);
    return RefreshLedger(db, true);
}

bool RefreshAnalysisTotals(TORVO_BaseDataModule& db, AnalysisTotals family) {
    return RefreshAnalysisTotals(db, family, "", "9999-12");
}

bool RefreshAnalysisTotals(TORVO_BaseDataModule& db, AnalysisTotals family, const std::string& firstMonth,
                           const std::string& lastMonth) {
    const ReaderTurn turn(db);
    const TotalsFamily& totals = FamilyOf(family);
    // A family marked by triggers of its own is not marked by the rebuild
    // of the months above; one marked by group takes the mark of every
    // month from the ledger's refresh, which spreads it.
    if (totals.markedByLedger && !RefreshLedgerFor(db, firstMonth, lastMonth)) return false;
    if (totals.marksGroups() && !SpreadEveryMonthMark(db)) return false;
    if (totals.carriesCosts() && !DropIdleCostMarks(db, totals)) return false;
    // The months rebuilt whole first (which takes their cost, group and
    // purchases' marks too), then the months where only some products' unit
    // costs changed, then those where only some groups' rows did, then
    // those only purchases changed.
    enum MarkSource : std::int64_t { kWholeMonth, kCosts, kGroups, kPurchases };
    const std::string costMarks = totals.carriesCosts()
                                      ? " UNION ALL SELECT months, '', 0, 1 FROM cost_stale_products WHERE family = ?1 "
                                        "AND months BETWEEN ?2 AND ?3"
                                      : "";
    const std::string groupMarks = totals.marksGroups()
                                       ? std::string(" UNION ALL SELECT months, '', 0, 2 FROM ") + kGroupMarks +
                                             " WHERE family = ?1 AND months BETWEEN ?2 AND ?3"
                                       : "";
    const std::string purchasesMarks = totals.rebuildPurchases
                                           ? " UNION ALL SELECT months, '', 0, 3 FROM analysis_totals_stale "
                                             "WHERE family = ?4 AND months BETWEEN ?2 AND ?3"
                                           : "";
    SqlParams marksOf{std::string(totals.name), firstMonth, lastMonth};
    if (totals.rebuildPurchases) marksOf.emplace_back(std::string(totals.purchasesMark));
    const auto rebuildMarked = [&] {
        return RebuildEachMark(db,
                               "SELECT months, day, kind, source FROM (SELECT months, day, kind, 0 AS source "
                               "FROM analysis_totals_stale WHERE family = ?1 AND months BETWEEN ?2 AND ?3" +
                                   costMarks + groupMarks + purchasesMarks +
                                   ") ORDER BY source, months, day, kind LIMIT 1",
                               marksOf,
                               [&](DataSet& stale) {
                                   const std::int64_t source = stale.field("source").asInteger();
                                   if (source == kGroups)
                                       return RebuildFamilyGroups(db, totals, stale.field("months").asString());
                                   if (source == kPurchases)
                                       return RebuildFamilyPurchases(db, totals, stale.field("months").asString());
                                   return RebuildFamilyMonth(db, totals, MarkOf(stale), source == kCosts);
                               });
    };
    std::string spanFirst, spanLast;
    if (!CostSpanOf(db, totals, firstMonth, lastMonth, spanFirst, spanLast)) return false;
    if (spanFirst.empty()) return rebuildMarked();
    // One transaction for every month, so that the changed products' rows
    // read once stay those of the documents while each month takes them.
    db.BeginTrans();
    bool ok;
    {
        const CostSpan span(db, totals.name, spanFirst, spanLast);
        ok = rebuildMarked();
    }
    return EndTransaction(db, ok);
}

bool StoredMonthCurrent(TORVO_BaseDataModule& db, AnalysisTotals family, const std::string& month) {
    const TotalsFamily& totals = FamilyOf(family);
    std::string marked = "EXISTS (SELECT 1 FROM analysis_totals_stale WHERE family = ?1 AND months = ?2)";
    if (totals.carriesCosts())
        marked += " OR EXISTS (SELECT 1 FROM cost_stale_products WHERE family = ?1 AND months = ?2)";
    if (totals.marksGroups())
        marked += std::string(" OR EXISTS (SELECT 1 FROM ") + kGroupMarks + " WHERE family = ?1 AND months = ?2)";
    if (totals.rebuildPurchases)
        marked += " OR EXISTS (SELECT 1 FROM analysis_totals_stale WHERE family = ?3 AND months = ?2)";
    if (totals.markedByLedger) marked += " OR " + LedgerMarkedIn("?2", "?2");
    DataSet current;
    SqlParams params{std::string(totals.name), month};
    if (totals.rebuildPurchases) params.emplace_back(std::string(totals.purchasesMark));
    return db.ExeSQL(current, "SELECT 1 WHERE NOT (" + marked + ")", params) == 1;
}

bool RefreshCostMoves(TORVO_BaseDataModule& db, const std::function<bool()>& goOn) {
    // A month with a day or document of the ledger still marked is left to
    // the readers: the ledger's rebuild of those days comes first, and it
    // marks the month whole for the families.
    const std::string noLedgerMark = " AND NOT " + LedgerMarkedIn("c.months", "c.months");
    // The products' marks of an idle month go with the month's.
    if (!DropIdleCostMarks(db, std::string("cost_stale_products WHERE family = ? AND months IN (SELECT months FROM ") +
                                   kIdleLedgerCostMarks + ")",
                           SqlParams{std::string(kLedgerCostMarks)}) ||
        !DropIdleCostMarks(db, kIdleLedgerCostMarks))
        return false;
    for (const TotalsFamily& family : TotalsFamilies())
        if (family.carriesCosts() && !DropIdleCostMarks(db, family)) return false;
    // The families' months whose products' unit costs changed come first
    // (but those marked to be rebuilt whole, which takes their cost marks
    // with it), in the turns the families declare, the ledger's cost legs
    // last: the ledger's readers take a few milliseconds besides. Within a
    // family the latest month comes first: most periods read end in the
    // latest months, and a back-dated change's own month is often a
    // period's first, partly read from the documents.
    std::vector<const TotalsFamily*> costed;
    for (const TotalsFamily& family : TotalsFamilies())
        if (family.carriesCosts()) costed.push_back(&family);
    std::stable_sort(costed.begin(), costed.end(), [](const TotalsFamily* a, const TotalsFamily* b) {
        return a->costMovesTurn < b->costMovesTurn;
    });
    for (const TotalsFamily* family : costed)
        if (!RebuildEachMark(
                db,
                "SELECT months FROM cost_stale_products c WHERE family = ?1 AND NOT EXISTS (SELECT 1 FROM "
                "analysis_totals_stale s WHERE s.family = ?1 AND s.months = c.months AND s.day = '')" + noLedgerMark +
                    " ORDER BY months DESC LIMIT 1",
                SqlParams{std::string(family->name)},
                [&](DataSet& stale) {
                    return RebuildFamilyMonth(db, *family, {stale.field("months").asString(), "", false}, true);
                },
                goOn))
            return false;
    // The ledger's months marked for their unit costs and nothing else.
    return RebuildEachMark(
        db, "SELECT months FROM month_costs_stale c WHERE 1" + noLedgerMark + " ORDER BY months LIMIT 1", {},
        [&](DataSet& stale) { return RefreshStep(db, {stale.field("months").asString(), "", false}, false, true, false); },
        goOn);
}

bool RefreshProfitTotals(TORVO_BaseDataModule& db, const std::string& firstMonth, const std::string& lastMonth) {
    const ReaderTurn turn(db);
    // The rate keys are read for every month up to the last.
    if (!RefreshLedgerFor(db, "", lastMonth) ||
        !RefreshAnalysisTotals(db, AnalysisTotals::Profit, firstMonth, lastMonth))
        return false;
    // The months rebuilt whole took their rate keys' marks; the months
    // before the period have their rate keys rebuilt alone.
    const std::string rates = FamilyOf(AnalysisTotals::Profit).companionMark;
    return RebuildEachMark(db,
                           "SELECT months FROM analysis_totals_stale WHERE family = ? AND months <= ? "
                           "ORDER BY months LIMIT 1",
                           SqlParams{rates, lastMonth}, [&](DataSet& stale) {
                               const std::string month = stale.field("months").asString();
                               db.BeginTrans();
                               return EndTransaction(
                                   db, (!IsMonth(month) || profit::RebuildMonthRates(db, month, month + "-01",
                                                                                     NextMonth(month) + "-01")) &&
                                           db.ExeSQL("DELETE FROM analysis_totals_stale WHERE family = ? AND months = ?",
                                                     SqlParams{rates, month}));
                           });
}

}  // namespace orvo
