// The ledger's own totals: its day totals rebuilt from the views for a
// day or a whole month, the month's totals summed again from its days, and
// the analysis families it leaves marked.
#include "base/book/totals_internal.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/book/ledger_arms.h"
#include "base/book/totals_families.h"
#include "common/dataset.h"
#include "data/row_values.h"

namespace orvo {

using namespace totals_detail;

namespace {

// The money legs of the days [?1, ?2) (legs), their sums per day, document
// type and account (sums) and what those sums leave out (lows: the legs
// summed with their sum taken off).
constexpr char kMoneyDays[] =
    "legs AS MATERIALIZED (SELECT djdate, djtypebh, bh, kmdm, CASE WHEN net > 0 THEN net ELSE 0.0 END AS inc, "
    "CASE WHEN net < 0 THEN -net ELSE 0.0 END AS dec FROM ("
    " SELECT djdate, djtypebh, bh, kmdm, CASE WHEN djtypebh = '' THEN qc WHEN djtypebh <> '' THEN dr - cr END AS net"
    " FROM gl_bs_legs WHERE djdate >= ?1 AND djdate < ?2"
    " AND (bh LIKE '1001%' OR bh LIKE '1002%' OR bh LIKE '1005%')) WHERE net <> 0), "
    "sums AS MATERIALIZED (SELECT djdate, djtypebh, bh, kmdm, total(inc) AS inc, total(dec) AS dec, count(*) AS n "
    "FROM legs GROUP BY djdate, djtypebh, bh, kmdm), "
    "lows AS (SELECT djdate, djtypebh, bh, kmdm, total(inc) AS inc, total(dec) AS dec FROM ("
    " SELECT djdate, djtypebh, bh, kmdm, inc, dec FROM legs"
    " UNION ALL SELECT djdate, djtypebh, bh, kmdm, -inc, -dec FROM sums) GROUP BY djdate, djtypebh, bh, kmdm)";

// The sums of the accrual rows (rows) per line of the accrual movement
// list (sums) and what those sums leave out (lows).
constexpr char kAccrualSums[] =
    "sums AS MATERIALIZED (SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, total(qcje) AS qc, "
    "total(ytje) AS yt, total(zfje) AS zf FROM rows GROUP BY djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm), "
    "lows AS (SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, total(qc) AS qc, total(yt) AS yt, "
    "total(zf) AS zf FROM ("
    " SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, qcje AS qc, ytje AS yt, zfje AS zf FROM rows"
    " UNION ALL SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, -qc, -yt, -zf FROM sums)"
    " GROUP BY djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm)";

// One month's totals from the views. Undistributed profit's leg is the
// month's income and expense rows summed over again, so it is taken from
// the income and expense totals just built instead of from the rows. The
// money legs are split by the sign of their net amount as the money views
// split them (an opening by its amount, a dated leg by debit less credit; a
// leg without a type is in neither).
// The stored tables keyed by day rather than by month rebuilt with the
// month totals.
const std::vector<const char*> kMonthDayTables = {"money_day_totals", "accrual_day_totals"};

}  // namespace

namespace totals_detail {

// Deletes the rows of each of those tables that `where` (a condition on
// djdate with `params`) selects.
bool DeleteDays(TORVO_BaseDataModule& db, const std::string& where, const SqlParams& params) {
    for (const char* table : kMonthDayTables)
        if (!db.ExeSQL(std::string("DELETE FROM ") + table + " WHERE " + where, params)) return false;
    return true;
}

// The first day a month's rebuild reads. The openings' month also takes
// every earlier day: the openings are dated before it, a kept book may hold
// documents dated before it, and the marks of their changes fall in it.
std::string FirstRebuiltDay(const std::string& month) {
    return month == kFirstMonth ? std::string(kEarliestDay) : month + "-01";
}

}  // namespace totals_detail

namespace {

// The generated documents summed apart: the periodic accrual documents and
// the periodic commission documents.
constexpr char kSummedAccruals[] = "1001";
constexpr char kSummedCommissions[] = "1103";

// The ledger's day totals of the days [?2, ?3) from the views, per day,
// but the legs valued at unit costs (see InsertCostLegs): the cost of
// sales, and the stock legs of the sales lines (a refund's leg is the
// document's own, on whatever account it names).
//
// A period's accrual or commission document has a line for every customer,
// product and salesman of the period, and each of the views would read
// them all again: with `apart`, the periodic accrual documents of the days,
// and the periodic commission documents the wages of the days count, are
// read once, summed per document (see SumGeneratedDocuments), left out of
// the views by their type and number (?4, each "type:number" between
// commas) and taken from the sums through the arms of the views that read
// them (base/book/ledger_arms.h).
std::string WithoutSummedDocuments(bool apart) {
    return apart ? std::string(" AND (djtypebh NOT IN ('") + kSummedAccruals + "', '" + kSummedCommissions +
                       "') OR instr(?4, ',' || djtypebh || ':' || djbh || ',') = 0)"
                 : "";
}

// An arm's rows of the documents of type `type` summed in
// temp.generated_document_sums, one per document: the FROM and WHERE, the
// sums' row under the alias of the arm's heads.
std::string OverSums(const ledger_arms::Arm& arm, const char* type) {
    return " FROM temp.generated_document_sums " + arm.head + (arm.joins.empty() ? "" : " " + arm.joins) + " WHERE " +
           arm.head + ".djtypebh = '" + type + "'" + (arm.where.empty() ? "" : " AND " + arm.where);
}
// A column of such a row: the document's summed amount for a line's.
std::string Summed(const ledger_arms::Arm& arm, std::string_view column) {
    return arm.column(column, arm.head + ".je");
}
// The day, accounts and amounts (`amounts`) of an arm's rows of the summed
// documents of type `type`, with the count of the lines each stands for.
std::string SummedLegs(const ledger_arms::Arm& arm, const char* type, const std::vector<std::string_view>& amounts) {
    std::string sql = "SELECT substr(" + arm.head + ".djdate, 1, 10), " + Summed(arm, "bh") + ", " +
                      Summed(arm, "kmdm");
    for (const std::string_view amount : amounts) sql += ", " + Summed(arm, amount);
    return sql + ", " + arm.head + ".n" + OverSums(arm, type);
}

std::string InsertPlDays(bool apart) {
    using namespace ledger_arms;
    return "INSERT INTO pl_day_totals (djdate, bh, kmdm, je, n) "
           "SELECT d, bh, kmdm, total(je), sum(n) FROM ("
           " SELECT substr(djdate, 1, 10) AS d, bh, kmdm, je, 1 AS n FROM pl_rows"
           " WHERE djdate >= ?2 AND djdate < ?3 AND bh <> '3001'" +
           WithoutSummedDocuments(apart) +
           (apart ? " UNION ALL " + SummedLegs(AccruedExpenses(), kSummedAccruals, {"je"}) + " AND " +
                        Summed(AccruedExpenses(), "bh") + " <> '3001' UNION ALL " +
                        SummedLegs(CommissionWages(), kSummedCommissions, {"je"})
                  : "") +
           ") GROUP BY d, bh, kmdm";
}
std::string InsertBsDays(bool apart) {
    using namespace ledger_arms;
    // The wages payable of the commissions: the commissions' income and
    // expense rows, which the payable takes as it takes every such row of
    // the wage account.
    const Arm& wages = WagesPayable();
    const std::string commissionRows = "SELECT " + CommissionWages().head + ".djdate AS djdate, " +
                                       Summed(CommissionWages(), "bh") + " AS bh, " + Summed(CommissionWages(), "je") +
                                       " AS je, " + CommissionWages().head + ".n AS n" +
                                       OverSums(CommissionWages(), kSummedCommissions);
    return "INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n) "
           "SELECT d, bh, kmdm, total(qc), total(dr), total(cr), sum(n) FROM ("
           " SELECT substr(djdate, 1, 10) AS d, bh, kmdm, qc, dr, cr, 1 AS n FROM gl_bs_legs"
           " WHERE djdate >= ?2 AND djdate < ?3"
           " AND NOT (bh = '1003' AND djtypebh IN ('201', '202', '203') AND mxguid IS NOT djbh)" +
           WithoutSummedDocuments(apart) +
           (apart ? " UNION ALL " + SummedLegs(AccrualsPayable(), kSummedAccruals, {"qc", "dr", "cr"}) +
                        " UNION ALL SELECT substr(" + wages.head + ".djdate, 1, 10), " + wages.column("bh") + ", " +
                        wages.column("kmdm") + ", " + wages.column("qc") + ", " + wages.column("dr") + ", " +
                        wages.column("cr") + ", " + wages.head + ".n FROM (" + commissionRows + ") " + wages.head +
                        " WHERE " + wages.where
                  : "") +
           ") GROUP BY d, bh, kmdm";
}

// The generated documents of the days [?2, ?3) summed once each into
// temp.generated_document_sums, with the columns of their heads the arms
// read: the periodic accrual documents (no source document of their own)
// dated in them, and the periodic commission documents of the salary
// months whose last day is in them, which the wages count on that day,
// those whose lines are none below zero (the wages payable take a line's
// sign). Answers each "type:number" between commas in `numbers`, or ""
// when the day statements are to read them through the views: when there
// are none, or when an accrual document is on the tax or the wage account,
// whose income-statement rows other arms of the balance legs read too.
bool SumGeneratedDocuments(TORVO_BaseDataModule& db, const SqlParams& range, std::string& numbers) {
    using namespace ledger_arms;
    numbers.clear();
    const Documents& accruals = Accruals();
    const Documents& commissions = Commissions();
    const std::string& h = accruals.head;
    const std::string& c = commissions.head;
    DataSet summed;
    if (!EmptyScratchTable(db, "generated_document_sums", "djbh, djdate, djtypebh, kmdm, ytdx, jsrdm, je, n") ||
        !db.ExeSQL("INSERT INTO temp.generated_document_sums (djbh, djdate, djtypebh, kmdm, ytdx, jsrdm, je, n) "
                   "SELECT " + h + ".djbh, " + accruals.date + ", " + h + ".djtypebh, " + h + ".kmdm, " + h +
                       ".ytdx, " + h + ".jsrdm, total(" + accruals.amount + "), count(*) FROM " +
                       accruals.headsAndLines() + " WHERE " + accruals.date + " >= ?2 AND " + accruals.date +
                       " < ?3 AND " + h + ".djtypebh = '" + kSummedAccruals + "' AND ifnull(" + h +
                       ".ywdjbh, '') = '' AND instr(" + h + ".djbh, ',') = 0 GROUP BY " + h + ".djbh",
                   range) ||
        // Each commission document's lines summed on their own through
        // their number's index: grouped with the month's documents, they
        // were sorted whole, and the documents found through an index
        // SQLite built for each statement. A period's document has a line
        // for every customer, product and salesman, so its lines are read
        // once: the sum is NULL for a document with a line below zero, which
        // is left out with one that has no line (their count, from the
        // index alone). The documents are gathered before they are
        // filtered, so that each sum is taken once.
        !db.ExeSQL("WITH docs AS MATERIALIZED (SELECT " + c + ".djbh AS djbh, " + commissions.date + " AS last, " + c +
                       ".djtypebh AS djtypebh, (SELECT CASE WHEN min(" + commissions.amount +
                       ") < 0 THEN NULL ELSE total(" + commissions.amount + ") END FROM " + commissions.lines + " " +
                       commissions.line + " WHERE " + commissions.owned + ") AS je, (SELECT count(*) FROM " +
                       commissions.lines + " " + commissions.line + " WHERE " + commissions.owned + ") AS n FROM " +
                       commissions.heads("t05a21_djdate") + " WHERE " + commissions.date + " >= ?2 AND " +
                       commissions.date + " < ?3 AND " + c + ".djtypebh = '" + kSummedCommissions + "' AND ifnull(" +
                       c + ".ywdjbh, '') = '' AND instr(" + c + ".djbh, ',') = 0) "
                       "INSERT INTO temp.generated_document_sums (djbh, djdate, djtypebh, je, n) "
                       "SELECT djbh, last, djtypebh, je, n FROM docs WHERE n > 0 AND je IS NOT NULL",
                   range) ||
        db.ExeSQL(summed,
                  "SELECT ',' || group_concat(djtypebh || ':' || djbh, ',') || ',' AS numbers, "
                  "EXISTS (SELECT 1" + OverSums(AccruedExpenses(), kSummedAccruals) + " AND " +
                      Summed(AccruedExpenses(), "bh") + " IN ('" + ExpenseOf(TaxesPayable()) + "', '" +
                      ExpenseOf(WagesPayable()) + "')) AS elsewhere FROM temp.generated_document_sums") < 0)
        return false;
    if (!summed.isEmpty() && !summed.field("numbers").isNull() && summed.field("elsewhere").asInteger() == 0)
        numbers = summed.field("numbers").asString();
    return true;
}

// The accrual rows of the days [?2, ?3) (rows) with their sums; the
// periodic accrual documents' rows come from their sums when `apart` (see
// InsertPlDays).
// `only`: a further condition on the rows (" AND ...").
std::string AccrualDays(bool apart, const std::string& only = "") {
    std::string summed;
    if (apart) {
        const ledger_arms::Arm& arm = ledger_arms::AccrualMovements();
        summed = " UNION ALL SELECT " + arm.head + ".djdate";
        for (const char* column : {"djbh", "djtypebh", "djname", "kmdm", "ytdx", "jsrdm", "qcje", "ytje", "zfje"})
            summed += ", " + Summed(arm, column);
        summed += OverSums(arm, kSummedAccruals);
    }
    return std::string(
               "rows AS MATERIALIZED (SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, qcje, ytje, zfje"
               " FROM EstimateExtract0511 WHERE djdate >= ?2 AND djdate < ?3") +
           only + WithoutSummedDocuments(apart) + summed + "), " + kAccrualSums;
}

// The accrual movements' day totals written from the sums and what they
// leave out that `accrualDays` (AccrualDays) gives.
std::string InsertAccrualDays(const std::string& accrualDays) {
    return "WITH " + accrualDays + " INSERT INTO accrual_day_totals "
           "(djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, qc, yt, zf, qc_low, yt_low, zf_low) "
           "SELECT s.djdate, s.djbh, s.djtypebh, s.djname, s.kmdm, s.ytdx, s.jsrdm, s.qc, s.yt, s.zf, "
           "l.qc, l.yt, l.zf FROM sums s JOIN lows l ON l.djdate = s.djdate AND l.djbh IS s.djbh "
           "AND l.djtypebh IS s.djtypebh AND l.djname IS s.djname AND l.kmdm IS s.kmdm "
           "AND l.ytdx IS s.ytdx AND l.jsrdm IS s.jsrdm";
}

// The days of a stretch whose cost legs are valued again when only some
// products' unit costs changed: those the products were sold or returned
// on (temp.cost_days), a condition on the day column `column`.
std::string OnCostDays(bool costDays, const std::string& column = "djdate") {
    return costDays ? " AND " + column + " IN (SELECT djdate FROM temp.cost_days)" : "";
}

// Undistributed profit's leg of each day: the day's income and expense
// totals just built (those valued at unit costs, or the others), summed
// over again (with `costDays`, of the days OnCostDays names alone).
bool InsertProfitLegs(TORVO_BaseDataModule& db, const Days& days, int costs, bool costDays = false) {
    SqlParams params = days.params();
    params.emplace_back(std::int64_t{costs});
    return db.ExeSQL("INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n, costs) "
                     "SELECT djdate, '5002', (SELECT kmdm FROM t01a08 WHERE bh = '5002'), 0.0, "
                     "total(CASE WHEN substr(bh, 1, 1) = '3' THEN je ELSE 0.0 END), "
                     "total(CASE WHEN substr(bh, 1, 1) = '4' THEN je ELSE 0.0 END), sum(n), ?4 "
                     "FROM pl_day_totals WHERE djdate >= ?2 AND djdate < ?3 AND costs = ?4" + OnCostDays(costDays) +
                         " AND substr(bh, 1, 1) IN ('3', '4') GROUP BY djdate",
                     params);
}

// The quantities of the sales lines of the days per day and product, sold
// and returned, from which their cost legs are valued. Lines without a
// product have no unit cost and keep no row.
bool RebuildCostQuantities(TORVO_BaseDataModule& db, const Days& days) {
    return db.ExeSQL("DELETE FROM sales_cost_quantities WHERE djdate >= ?2 AND djdate < ?3", days.params()) &&
           db.ExeSQL("INSERT INTO sales_cost_quantities (djdate, spdm, sold, returned, sold_n, returned_n) "
                     "SELECT substr(h.djdate, 1, 10), l.spdm, "
                     "total(CASE WHEN h.djtypebh <> '203' THEN ifnull(l.a1, 0) ELSE 0.0 END), "
                     "total(CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) ELSE 0.0 END), "
                     "sum(h.djtypebh <> '203'), sum(h.djtypebh = '203') "
                     "FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh WHERE h.djtypebh IN ('201', '202', '203') "
                     "AND h.djdate >= ?2 AND h.djdate < ?3 AND l.spdm IS NOT NULL GROUP BY 1, l.spdm",
                     days.params());
}

// The rows of the days valued at the products' unit costs, stored apart
// (costs = 1) so that a cost run rebuilds only them: the cost of sales, the
// stock the sales take and the returns bring back, and undistributed
// profit's part of them, each product's quantities of a day at its unit
// cost of the day's month (with `costDays`, of the days OnCostDays names
// alone).
bool InsertCostLegs(TORVO_BaseDataModule& db, const Days& days, bool costDays = false) {
    // Each day's quantities at their unit costs, valued once for both the
    // cost of sales and the stock; the month's unit costs apply to its own
    // days only (the days before the openings' month that its rebuild takes
    // have the unit costs of their own months, as the views value them: the
    // cost run writes none before the openings').
    SqlParams params = days.params();
    params.emplace_back(UnitCostMonth(days.month));
    return EmptyScratchTable(db, "cost_legs_of_days", "djdate, sold, returned, n") &&
           db.ExeSQL("WITH " + std::string(kMonthCosts) +
                         " INSERT INTO temp.cost_legs_of_days (djdate, sold, returned, n) "
                         "SELECT q.djdate, total(q.sold * ifnull(c.cb, 0)), total(q.returned * ifnull(c.cb, 0)), "
                         "sum(q.sold_n + q.returned_n) FROM sales_cost_quantities q JOIN month_costs c ON c.spdm = q.spdm "
                     "WHERE q.djdate >= max(?2, ?1 || '-01') AND q.djdate < ?3" +
                         OnCostDays(costDays, "q.djdate") +
                         " GROUP BY q.djdate",
                     params) &&
           db.ExeSQL("INSERT INTO pl_day_totals (djdate, bh, kmdm, je, n, costs) "
                     "SELECT djdate, '3001', (SELECT kmdm FROM t01a08 WHERE bh = '3001'), sold - returned, n, 1 "
                     "FROM temp.cost_legs_of_days") &&
           db.ExeSQL("INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n, costs) "
                     "SELECT djdate, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0, returned, sold, n, 1 "
                     "FROM temp.cost_legs_of_days") &&
           db.ExeSQL("DELETE FROM temp.cost_legs_of_days") && InsertProfitLegs(db, days, 1, costDays);
}

// Deletes the ledger's day totals of the days (only those valued at unit
// costs with `costsOnly`; with `costDays` too, of the days OnCostDays
// names alone).
bool DeleteLedgerDays(TORVO_BaseDataModule& db, const Days& days, bool costsOnly, bool costDays = false) {
    const std::string cond = std::string(" WHERE djdate >= ?2 AND djdate < ?3") + (costsOnly ? " AND costs = 1" : "") +
                             OnCostDays(costDays);
    return db.ExeSQL("DELETE FROM pl_day_totals" + cond, days.params()) &&
           db.ExeSQL("DELETE FROM bs_day_totals" + cond, days.params());
}

// A month's totals summed again from its day totals (only those valued at
// unit costs with `costsOnly`). The openings' month sums the earlier days
// it takes each under its own month, so that a period read from whole
// months finds them where their dates are.
bool SumMonth(TORVO_BaseDataModule& db, const std::string& month, bool costsOnly) {
    const Days days = MonthDays(month);
    const std::string only = costsOnly ? " AND costs = 1" : "";
    const bool first = month == kFirstMonth;
    const std::string months = first ? "months <= ?" : "months = ?";
    const std::string key = first ? "substr(djdate, 1, 7)" : "?1", byMonth = first ? "1, " : "";
    return db.ExeSQL("DELETE FROM pl_month_totals WHERE " + months + only, SqlParams{month}) &&
           db.ExeSQL("DELETE FROM bs_month_totals WHERE " + months + only, SqlParams{month}) &&
           db.ExeSQL("INSERT INTO pl_month_totals (months, bh, kmdm, je, n, costs) "
                     "SELECT " + key + ", bh, kmdm, total(je), sum(n), costs FROM pl_day_totals "
                     "WHERE djdate >= ?2 AND djdate < ?3" + only + " GROUP BY " + byMonth + "bh, kmdm, costs",
                     days.params()) &&
           db.ExeSQL("INSERT INTO bs_month_totals (months, bh, kmdm, qc, dr, cr, n, costs) "
                     "SELECT " + key + ", bh, kmdm, total(qc), total(dr), total(cr), sum(n), costs FROM bs_day_totals "
                     "WHERE djdate >= ?2 AND djdate < ?3" + only + " GROUP BY " + byMonth + "bh, kmdm, costs",
                     days.params());
}

// A rebuilt month is left marked for every analysis family built from the
// ledger rows (the others have marks of their own); a day only purchases
// changed leaves the families that read none of them as they are.
bool MarkAnalysesStale(TORVO_BaseDataModule& db, const Days& days, bool salesSide) {
    // A family marked by day takes the day rebuilt (only the lines of
    // generated documents when nothing else changed): the rest of its
    // month is as it was.
    const std::string day = days.oneDay() ? days.first : "";
    const std::int64_t kind = days.oneDay() && days.linesOnly ? kLinesChanged : kRowsChanged;
    std::string marks;
    SqlParams params{days.month};
    const auto add = [&](const char* family, const std::string& markedDay, std::int64_t markedKind) {
        marks += marks.empty() ? "SELECT ? AS family, ? AS day, ? AS kind" : " UNION ALL SELECT ?, ?, ?";
        params.insert(params.end(), {std::string(family), markedDay, markedKind});
    };
    for (const TotalsFamily& family : TotalsFamilies()) {
        if (!family.markedByLedger || (!salesSide && !family.readsPurchases)) continue;
        if (family.marksDays)
            add(family.name, day, kind);
        else if (!salesSide && family.rebuildPurchases)
            add(family.purchasesMark, "", kRowsChanged);
        else
            add(family.name, "", kRowsChanged);
        if (*family.companionMark) add(family.companionMark, "", kRowsChanged);
    }
    if (marks.empty()) return true;
    // A month marked whole already takes the day.
    return db.ExeSQL("INSERT INTO analysis_totals_stale (family, months, day, kind) SELECT f.family, ?1, f.day, f.kind "
                     "FROM (" + marks + ") f WHERE NOT EXISTS (SELECT 1 FROM analysis_totals_stale s "
                     "WHERE s.family = f.family AND s.months = ?1 AND s.day = '') ON CONFLICT DO NOTHING",
                     params);
}

// Adds to `months` the months before the days' own month whose days the
// ledger's day totals of `days` hold (the openings' month takes them).
bool AddEarlierMonths(TORVO_BaseDataModule& db, const Days& days, std::set<std::string>& months) {
    return db.ExeSQLRows("SELECT DISTINCT substr(djdate, 1, 7) FROM (SELECT djdate FROM pl_day_totals "
                         "WHERE djdate >= ?1 AND djdate < ?2 UNION ALL SELECT djdate FROM bs_day_totals "
                         "WHERE djdate >= ?1 AND djdate < ?2)",
                         SqlParams{days.first, days.month + "-01"}, [&](sqlite3_stmt* row) {
                             const std::string month(ColumnText(row, 0));
                             if (IsMonth(month)) months.insert(month);
                         });
}

// Each month before the days' own month that `months` held or the day
// totals now hold, marked for the analyses as a rebuilt month.
bool MarkEarlierMonths(TORVO_BaseDataModule& db, const Days& days, std::set<std::string>& months, bool salesSide) {
    if (!AddEarlierMonths(db, days, months)) return false;
    for (const std::string& month : months)
        if (!MarkAnalysesStale(db, MonthDays(month), salesSide)) return false;
    return true;
}

}  // namespace

namespace totals_detail {

// The ledger totals of the days rebuilt from the views (a day, or a whole
// month), the month's totals summed again from its days, and the month left
// marked for the analyses (without `salesSide`, only those purchases feed).
// The openings' month takes the days before it too: each month of those
// days, as they were and as they are, is left marked for the analyses as
// well, which keep them under their own months.
bool Rebuild(TORVO_BaseDataModule& db, const Days& days, bool salesSide) {
    // Rows are selected by date range so the views' date indexes serve
    // every arm; the upper bound is the next month's first day (the day
    // followed by '~'), so a date carrying a time still counts in its day.
    const SqlParams range = days.params();
    const SqlParams bounds{days.first, days.next};
    const bool earlierDays = days.first < days.month + "-01";
    std::set<std::string> earlierMonths;
    if (earlierDays && !AddEarlierMonths(db, days, earlierMonths)) return false;
    std::string summed;
    if (!DeleteLedgerDays(db, days, false) ||
        !DeleteDays(db, "djdate >= ? AND djdate < ?", bounds) ||
        !SumGeneratedDocuments(db, range, summed))
        return false;
    const bool apart = !summed.empty();
    SqlParams withSummed = range;
    if (apart) withSummed.emplace_back(summed);
    return db.ExeSQL(InsertPlDays(apart), withSummed) && db.ExeSQL(InsertBsDays(apart), withSummed) &&
           InsertProfitLegs(db, days, 0) && RebuildCostQuantities(db, days) && InsertCostLegs(db, days) &&
           db.ExeSQL(std::string("WITH ") + kMoneyDays + " INSERT INTO money_day_totals "
                     "(djdate, djtypebh, bh, kmdm, inc, dec, inc_low, dec_low, n) "
                     "SELECT s.djdate, s.djtypebh, s.bh, s.kmdm, s.inc, s.dec, l.inc, l.dec, s.n FROM sums s "
                     "JOIN lows l ON l.djdate = s.djdate AND l.djtypebh = s.djtypebh AND l.bh = s.bh "
                     "AND l.kmdm IS s.kmdm",
                     bounds) &&
           db.ExeSQL(InsertAccrualDays(AccrualDays(apart)), withSummed) &&
           SumMonth(db, days.month, false) && MarkAnalysesStale(db, days, salesSide) &&
           (!earlierDays || MarkEarlierMonths(db, days, earlierMonths, salesSide));
}

// A document's rows in a view, as the day's rebuild reads them from the
// views (a document's rows carry its number and type): the day [?2, ?3),
// its number ?4 and its type ?5, compared as the documents' own columns
// compare them, so that each arm of a view reads the document through the
// index of its numbers rather than the day's documents.
constexpr char kOfDocument[] = " AND djbh = ?4 COLLATE NOCASE AND djtypebh = ?5 COLLATE NOCASE";
const std::string kDocumentRows = std::string(" WHERE djdate >= ?2 AND djdate < ?3") + kOfDocument;

bool MoveDayByNewDocuments(TORVO_BaseDataModule& db, const std::string& day) {
    const Days days = OneDay(day);
    const SqlParams range = days.params();
    const auto takeMarks = [&] {
        return db.ExeSQL(std::string("DELETE FROM ") + kNewDocumentMarks + " WHERE months = ?1 AND day = ?2",
                         SqlParams{days.month, day});
    };
    // The marked documents as they are now, sales heads and accrual
    // documents: one removed since gives no row, and left no row in the
    // totals either.
    const std::string marked = std::string(" FROM ") + kNewDocumentMarks + " d JOIN ";
    const std::string ofDay = " h ON h.djbh = d.djbh WHERE d.months = ?1 AND d.day = ?2";
    std::vector<SqlParams> documents;
    if (!EmptyScratchTable(db, "new_documents", "djbh, djtypebh") ||
        !db.ExeSQL("INSERT INTO temp.new_documents (djbh, djtypebh) SELECT h.djbh, h.djtypebh" + marked + "t03a01" +
                       ofDay + " UNION ALL SELECT h.djbh, h.djtypebh" + marked + "t05a12" + ofDay,
                   SqlParams{days.month, day}) ||
        !db.ExeSQL("DELETE FROM temp.new_documents WHERE djbh IS NULL OR djtypebh IS NULL") ||
        !db.ExeSQLRows("SELECT djbh, djtypebh FROM temp.new_documents", {}, [&](sqlite3_stmt* row) {
            SqlParams params = range;
            params.emplace_back(std::string(ColumnText(row, 0)));
            params.emplace_back(std::string(ColumnText(row, 1)));
            documents.push_back(std::move(params));
        }))
        return false;
    // Their rows, per account.
    if (!EmptyScratchTable(db, "new_document_pl_rows", "bh, kmdm, je") ||
        !EmptyScratchTable(db, "new_document_bs_rows", "bh, kmdm, qc, dr, cr"))
        return false;
    for (const SqlParams& document : documents)
        if (!db.ExeSQL("INSERT INTO temp.new_document_pl_rows (bh, kmdm, je) SELECT bh, kmdm, je FROM pl_rows" +
                           kDocumentRows + " AND bh <> '3001'",
                       document) ||
            !db.ExeSQL("INSERT INTO temp.new_document_bs_rows (bh, kmdm, qc, dr, cr) SELECT bh, kmdm, qc, dr, cr "
                       "FROM gl_bs_legs" + kDocumentRows +
                           " AND NOT (bh = '1003' AND djtypebh IN ('201', '202', '203') AND mxguid IS NOT djbh)",
                       document))
            return false;
    if (!EmptyScratchTable(db, "new_document_pl", "bh, kmdm, je, n") ||
        !EmptyScratchTable(db, "new_document_bs", "bh, kmdm, qc, dr, cr, n") ||
        !db.ExeSQL("INSERT INTO temp.new_document_pl (bh, kmdm, je, n) SELECT bh, kmdm, total(je), count(*) "
                   "FROM temp.new_document_pl_rows GROUP BY bh, kmdm") ||
        !db.ExeSQL("INSERT INTO temp.new_document_bs (bh, kmdm, qc, dr, cr, n) SELECT bh, kmdm, total(qc), "
                   "total(dr), total(cr), count(*) FROM temp.new_document_bs_rows GROUP BY bh, kmdm"))
        return false;
    // Undistributed profit's leg is summed again from the day's income and
    // expense totals; its row is told apart from a voucher's leg on that
    // account only while it is the day's one such row. The money legs are
    // kept with what their sums leave out, which a step does not keep.
    // An accrual document's movements are kept per document: one already
    // there was written before the mark (as a book brought forward may
    // hold), and its day is rebuilt whole.
    DataSet apart;
    if (db.ExeSQL(apart,
                  "SELECT EXISTS (SELECT 1 FROM temp.new_document_bs WHERE bh = '5002' OR bh LIKE '1001%' "
                  "OR bh LIKE '1002%' OR bh LIKE '1005%') OR EXISTS (SELECT 1 FROM accrual_day_totals "
                  "WHERE djdate >= ?2 AND djdate < ?3 AND djbh IN (SELECT djbh FROM temp.new_documents)) AS whole, "
                  "(SELECT count(*) FROM bs_day_totals WHERE djdate >= ?2 AND djdate < ?3 AND bh = '5002' "
                  "AND costs = 0) AS profit_rows, EXISTS (SELECT 1 FROM pl_day_totals WHERE djdate >= ?2 "
                  "AND djdate < ?3 AND costs = 0 AND substr(bh, 1, 1) IN ('3', '4')) AS profit_leg",
                  range) < 0)
        return false;
    if (apart.field("whole").asInteger() != 0 ||
        apart.field("profit_rows").asInteger() != apart.field("profit_leg").asInteger())
        return Rebuild(db, days) && takeMarks();
    // Each account's row moved by the documents' sums, or written when the
    // day has none; the quantities the cost legs are valued from likewise;
    // the documents' accrual movements written (they are kept by
    // document). The expense rows of the documents that give any are
    // marked by document for the expense detail, whose day is marked for
    // those marks alone: the mark's own trigger marks the ledger's day for
    // its generated lines, which the documents' rows here already are.
    for (const SqlParams& document : documents)
        if (!db.ExeSQL(InsertAccrualDays(AccrualDays(false, kOfDocument)), document) ||
            !db.ExeSQL("INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) "
                       "SELECT DISTINCT ?2, djbh, '', NULL FROM GetFytj" + kDocumentRows,
                       document))
            return false;
    return db.ExeSQL("DELETE FROM month_totals_stale WHERE months = ?1 AND day = ?2 AND kind = ?4",
                     SqlParams{days.month, day, days.next, std::int64_t{kLinesChanged}}) &&
           db.ExeSQL("DELETE FROM bs_day_totals WHERE djdate >= ?2 AND djdate < ?3 AND bh = '5002' AND costs = 0",
                     range) &&
           db.ExeSQL("UPDATE pl_day_totals SET je = pl_day_totals.je + m.je, n = pl_day_totals.n + m.n "
                     "FROM temp.new_document_pl m WHERE pl_day_totals.djdate >= ?2 AND pl_day_totals.djdate < ?3 "
                     "AND pl_day_totals.costs = 0 AND pl_day_totals.bh IS m.bh AND pl_day_totals.kmdm IS m.kmdm",
                     range) &&
           db.ExeSQL("INSERT INTO pl_day_totals (djdate, bh, kmdm, je, n) SELECT ?2, m.bh, m.kmdm, m.je, m.n "
                     "FROM temp.new_document_pl m WHERE NOT EXISTS (SELECT 1 FROM pl_day_totals t "
                     "WHERE t.djdate >= ?2 AND t.djdate < ?3 AND t.costs = 0 AND t.bh IS m.bh AND t.kmdm IS m.kmdm)",
                     range) &&
           db.ExeSQL("UPDATE bs_day_totals SET qc = bs_day_totals.qc + m.qc, dr = bs_day_totals.dr + m.dr, "
                     "cr = bs_day_totals.cr + m.cr, n = bs_day_totals.n + m.n FROM temp.new_document_bs m "
                     "WHERE bs_day_totals.djdate >= ?2 AND bs_day_totals.djdate < ?3 AND bs_day_totals.costs = 0 "
                     "AND bs_day_totals.bh IS m.bh AND bs_day_totals.kmdm IS m.kmdm",
                     range) &&
           db.ExeSQL("INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n) SELECT ?2, m.bh, m.kmdm, m.qc, "
                     "m.dr, m.cr, m.n FROM temp.new_document_bs m WHERE NOT EXISTS (SELECT 1 FROM bs_day_totals t "
                     "WHERE t.djdate >= ?2 AND t.djdate < ?3 AND t.costs = 0 AND t.bh IS m.bh AND t.kmdm IS m.kmdm)",
                     range) &&
           InsertProfitLegs(db, days, 0) &&
           db.ExeSQL("INSERT INTO sales_cost_quantities (djdate, spdm, sold, returned, sold_n, returned_n) "
                     "SELECT ?2, l.spdm, "
                     "total(CASE WHEN h.djtypebh <> '203' THEN ifnull(l.a1, 0) ELSE 0.0 END), "
                     "total(CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) ELSE 0.0 END), "
                     "sum(h.djtypebh <> '203'), sum(h.djtypebh = '203') "
                     "FROM temp.new_documents d JOIN t03a01 h ON h.djbh = d.djbh JOIN t03a02 l ON l.djbh = h.djbh "
                     "WHERE h.djtypebh IN ('201', '202', '203') AND h.djdate >= ?2 AND h.djdate < ?3 "
                     "AND l.spdm IS NOT NULL GROUP BY l.spdm "
                     "ON CONFLICT (djdate, spdm) DO UPDATE SET sold = sold + excluded.sold, "
                     "returned = returned + excluded.returned, sold_n = sold_n + excluded.sold_n, "
                     "returned_n = returned_n + excluded.returned_n",
                     range) &&
           DeleteLedgerDays(db, days, true) && InsertCostLegs(db, days) && SumMonth(db, days.month, false) &&
           MarkAnalysesStale(db, OneDay(day, true), true) && takeMarks();
}

// A month whose unit costs changed: only its rows valued at unit costs are
// rebuilt, from the stored quantities. Of the analyses only the sales and
// profit totals carry costs, marked by product when the costs were written.
//
// When a few products' costs changed (their marks under kLedgerCostMarks),
// only the days those products were sold or returned on are valued again,
// every product of those days as the month's rebuild values them: a cost
// run from a back-dated document changes one product's cost in each later
// month, which moves a few days of the month's thirty. A month marked
// without its products, or for many, is valued whole.
bool RebuildCosts(TORVO_BaseDataModule& db, const std::string& month) {
    const Days days = MonthDays(month);
    if (month != kFirstMonth) {
        std::int64_t products = 0;
        if (!CountChangedProducts(db, kLedgerCostMarks, month, products)) return false;
        if (products > 0 && FewProducts(products)) {
            SqlParams params = days.params();
            params.emplace_back(std::string(kLedgerCostMarks));
            return EmptyScratchTable(db, "cost_days", "djdate") &&
                   db.ExeSQL("INSERT INTO temp.cost_days (djdate) SELECT DISTINCT djdate FROM sales_cost_quantities "
                             "WHERE djdate >= ?2 AND djdate < ?3 AND spdm IN (SELECT spdm FROM cost_stale_products "
                             "WHERE family = ?4 AND months = ?1)",
                             params) &&
                   DeleteLedgerDays(db, days, true, true) && InsertCostLegs(db, days, true) &&
                   SumMonth(db, month, true);
        }
    }
    return DeleteLedgerDays(db, days, true) && InsertCostLegs(db, days) && SumMonth(db, month, true);
}

}  // namespace totals_detail

}  // namespace orvo
