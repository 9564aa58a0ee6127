// The refreshes of the stored totals: the ledger's marked days and months
// rebuilt a step at a time, then each family's marked months, groups
// and unit costs, walking the family table.
#include "base/book/month_totals.h"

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

constexpr char kEveryMonth[] = "*";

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
// only what the unit costs move is rebuilt, and only that mark removed.
bool RebuildFamilyMonth(TORVO_BaseDataModule& db, const TotalsFamily& family, const std::string& mark,
                        bool costsOnly = false) {
    db.BeginTrans();
    const bool day = family.marksDays && (IsDay(mark) || IsLinesMark(mark));
    const std::string month = day ? mark.substr(0, 7) : mark;
    bool ok = !IsMonth(month);
    if (!ok) ok = costsOnly ? family.rebuildCosts(db, month) : family.rebuild(db, month, mark);
    // A month's rebuild takes the marks of its days with it; a mark that
    // names no month (an empty date an older book kept) takes only itself.
    const SqlParams marked{std::string(family.name), mark};
    const std::string taken = IsMonth(month) ? "(months = ?2 OR (months > ?2 AND months < ?2 || '~'))" : "months = ?2";
    ok = ok && (costsOnly || db.ExeSQL("DELETE FROM analysis_totals_stale WHERE family = ?1 AND " + taken, marked)) &&
         (!family.carriesCosts() ||
          db.ExeSQL("DELETE FROM cost_stale_products WHERE family = ? AND months = ?", marked)) &&
         (!*family.companionMark || costsOnly ||
          db.ExeSQL("DELETE FROM analysis_totals_stale WHERE family = ? AND months = ?",
                    SqlParams{std::string(family.companionMark), mark})) &&
         (!family.marksGroups() || costsOnly ||
          db.ExeSQL(std::string("DELETE FROM ") + kGroupMarks + " WHERE family = ? AND months = ?", marked));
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
    DataSet costMarks;
    if (ok && family.carriesCosts() && IsMonth(month)) {
        const int found = db.ExeSQL(costMarks, "SELECT 1 FROM cost_stale_products WHERE family = ?1 AND months = ?2 "
                                               "LIMIT 1", marked);
        ok = found >= 0 && (found == 0 || (family.rebuildCosts(db, month) &&
                                           db.ExeSQL("DELETE FROM cost_stale_products WHERE family = ?1 AND "
                                                     "months = ?2", marked)));
    }
    if (ok && !groups.empty() && IsMonth(month))
        ok = groups.size() > kMostGroupsApart ? family.rebuild(db, month, month)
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
    const std::string outside = " NOT IN (SELECT months FROM month_totals_stale)";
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
    return db.ExeSQL("DELETE FROM pl_month_totals WHERE months NOT IN (SELECT months FROM month_totals_stale)") &&
           db.ExeSQL("DELETE FROM bs_month_totals WHERE months NOT IN (SELECT months FROM month_totals_stale)") &&
           db.ExeSQL("DELETE FROM pl_day_totals WHERE substr(djdate, 1, 7) NOT IN (SELECT months FROM month_totals_stale)") &&
           db.ExeSQL("DELETE FROM bs_day_totals WHERE substr(djdate, 1, 7) NOT IN (SELECT months FROM month_totals_stale)") &&
           db.ExeSQL("DELETE FROM sales_cost_quantities "
                     "WHERE substr(djdate, 1, 7) NOT IN (SELECT months FROM month_totals_stale)") &&
           DeleteDays(db, "substr(djdate, 1, 7) NOT IN (SELECT months FROM month_totals_stale)", {}) &&
           db.ExeSQL("DELETE FROM month_totals_stale WHERE months = ?", SqlParams{kEveryMonth});
}

// One step of the refresh in its own transaction: the mark of every month
// spread out, one stale month rebuilt whole (the marks of its days and its
// cost mark with it), one stale day rebuilt (`purchasesOnly`: a day only
// purchases marked), or the cost legs of a month marked only for its costs
// rebuilt. False when a statement fails.
bool RefreshStep(TORVO_BaseDataModule& db, const std::string& mark, bool costsOnly, bool purchasesOnly) {
    db.BeginTrans();
    // A day's marks, of every document (its lines mark with it) and of
    // purchases.
    auto clearDay = [&](const std::string& day) {
        return db.ExeSQL("DELETE FROM month_totals_stale WHERE months IN (?1, ?1 || ?2)",
                         SqlParams{day, std::string(1, kLinesMark)}) &&
               db.ExeSQL("DELETE FROM purchase_days_stale WHERE months = ?", SqlParams{day});
    };
    bool ok;
    if (costsOnly)
        ok = (!IsMonth(mark) || RebuildCosts(db, mark)) &&
             db.ExeSQL("DELETE FROM month_costs_stale WHERE months = ?", SqlParams{mark});
    else if (mark == kEveryMonth)
        ok = MarkEveryMonth(db);
    else if (IsDay(mark))
        ok = Rebuild(db, OneDay(mark), !purchasesOnly) && clearDay(mark);
    else if (IsLinesMark(mark))
        ok = Rebuild(db, OneDay(mark.substr(0, 10), true)) && clearDay(mark.substr(0, 10));
    else if (const std::string month = mark.substr(0, 7); IsMonth(month)) {
        // A month, or a day no date has (the rows of its month are read).
        const char* monthAndDays = " WHERE months = ?1 OR (months > ?1 AND months < ?1 || '~')";
        ok = Rebuild(db, MonthDays(month), !purchasesOnly) &&
             db.ExeSQL(std::string("DELETE FROM month_totals_stale") + monthAndDays, SqlParams{month}) &&
             db.ExeSQL(std::string("DELETE FROM purchase_days_stale") + monthAndDays, SqlParams{month}) &&
             db.ExeSQL("DELETE FROM month_costs_stale WHERE months = ?", SqlParams{month});
    } else
        ok = clearDay(mark);
    return EndTransaction(db, ok);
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
    return "(EXISTS (SELECT 1 FROM month_totals_stale WHERE months = '" + std::string(kEveryMonth) +
           "' OR (months >= " + first + " AND months < " + last + " || '~')) OR EXISTS (SELECT 1 FROM "
           "purchase_days_stale WHERE months >= " + first + " AND months < " + last + " || '~'))";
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
    // another process may have rebuilt or marked months meanwhile. '*' sorts
    // before every month and is spread out first; a month sorts before its
    // days, which its rebuild takes; the months marked only for their costs
    // come after every month and day rebuilt.
    // A day marked both by purchases and by other documents is taken as
    // the latter's (purchases 0 sorts first).
    return RebuildEachMark(db,
                           "SELECT months, costs, purchases FROM ("
                           "SELECT months, 0 AS costs, 0 AS purchases FROM month_totals_stale "
                           "UNION ALL SELECT months, 0, 1 FROM purchase_days_stale "
                           "UNION ALL SELECT months, 1, 0 FROM month_costs_stale WHERE ?1) "
                           "ORDER BY costs, months, purchases LIMIT 1",
                           SqlParams{std::int64_t{costLegs ? 1 : 0}}, [&](DataSet& stale) {
                               return RefreshStep(db, stale.field("months").asString(),
                                                  stale.field("costs").asInteger() != 0,
                                                  stale.field("purchases").asInteger() != 0);
                           });
}

// The mark of every month, when the ledger has it, spread out (which marks
// the months of the families marked by group whole).
bool SpreadEveryMonthMark(TORVO_BaseDataModule& db) {
    DataSet marked;
    const int found =
        db.ExeSQL(marked, "SELECT 1 FROM month_totals_stale WHERE months = ?", SqlParams{std::string(kEveryMonth)});
    if (found < 0) return false;
    return found == 0 || RefreshStep(db, kEveryMonth, false, false);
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

}  // namespace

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
    // The months rebuilt whole first (which takes their cost and group
    // marks too), then the months where only some products' unit costs
    // changed, then those where only some groups' rows did.
    enum MarkKind : std::int64_t { kWholeMonth, kCosts, kGroups };
    const std::string costMarks = totals.carriesCosts()
                                      ? " UNION ALL SELECT months, 1 FROM cost_stale_products WHERE family = ?1"
                                      : "";
    const std::string groupMarks =
        totals.marksGroups() ? std::string(" UNION ALL SELECT months, 2 FROM ") + kGroupMarks + " WHERE family = ?1"
                             : "";
    return RebuildEachMark(db,
                           "SELECT months, kind FROM (SELECT months, 0 AS kind FROM analysis_totals_stale "
                           "WHERE family = ?1" + costMarks + groupMarks +
                           ") WHERE substr(months, 1, 7) >= ?2 AND substr(months, 1, 7) <= ?3 "
                           "ORDER BY kind, months LIMIT 1",
                           SqlParams{std::string(totals.name), firstMonth, lastMonth}, [&](DataSet& stale) {
                               const std::string month = stale.field("months").asString();
                               const std::int64_t kind = stale.field("kind").asInteger();
                               if (kind == kGroups) return RebuildFamilyGroups(db, totals, month);
                               return RebuildFamilyMonth(db, totals, month, kind == kCosts);
                           });
}

bool StoredMonthCurrent(TORVO_BaseDataModule& db, AnalysisTotals family, const std::string& month) {
    const TotalsFamily& totals = FamilyOf(family);
    std::string marked = "EXISTS (SELECT 1 FROM analysis_totals_stale WHERE family = ?1 AND months >= ?2 "
                         "AND months < ?2 || '~')";
    if (totals.carriesCosts())
        marked += " OR EXISTS (SELECT 1 FROM cost_stale_products WHERE family = ?1 AND months = ?2)";
    if (totals.marksGroups())
        marked += std::string(" OR EXISTS (SELECT 1 FROM ") + kGroupMarks + " WHERE family = ?1 AND months = ?2)";
    if (totals.markedByLedger) marked += " OR " + LedgerMarkedIn("?2", "?2");
    DataSet current;
    return db.ExeSQL(current, "SELECT 1 WHERE NOT (" + marked + ")", SqlParams{std::string(totals.name), month}) == 1;
}

bool RefreshCostMoves(TORVO_BaseDataModule& db, const std::function<bool()>& goOn) {
    // A month with a day or document of the ledger still marked is left to
    // the readers: the ledger's rebuild of those days comes first, and it
    // marks the month whole for the families.
    const std::string noLedgerMark = " AND NOT " + LedgerMarkedIn("c.months", "c.months");
    if (!DropIdleCostMarks(db, kIdleLedgerCostMarks)) return false;
    for (const TotalsFamily& family : TotalsFamilies())
        if (family.carriesCosts() && !DropIdleCostMarks(db, family)) return false;
    // The ledger's months marked for their unit costs and nothing else.
    if (!RebuildEachMark(
            db, "SELECT months FROM month_costs_stale c WHERE 1" + noLedgerMark + " ORDER BY months LIMIT 1", {},
            [&](DataSet& stale) { return RefreshStep(db, stale.field("months").asString(), true, false); }, goOn))
        return false;
    // The families' months whose products' unit costs changed, but those
    // marked to be rebuilt whole, which takes their cost marks with it.
    for (const TotalsFamily& family : TotalsFamilies())
        if (family.carriesCosts() &&
            !RebuildEachMark(
                db,
                "SELECT months FROM cost_stale_products c WHERE family = ?1 AND NOT EXISTS (SELECT 1 FROM "
                "analysis_totals_stale s WHERE s.family = ?1 AND s.months = c.months)" + noLedgerMark +
                    " ORDER BY months LIMIT 1",
                SqlParams{std::string(family.name)},
                [&](DataSet& stale) { return RebuildFamilyMonth(db, family, stale.field("months").asString(), true); },
                goOn))
            return false;
    return true;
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
