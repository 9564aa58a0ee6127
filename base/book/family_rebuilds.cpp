// The rebuilds of a month of the families kept per customer (receivables,
// the statement's days), per ledger key (taxes, salaries), per day (box and
// lot list) and per supplier and product (purchases).
#include "base/book/totals_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvo {

using namespace totals_detail;

namespace {

// " AND `column` IN (?first, ...)": the rows of `customers`, their codes
// bound from parameter `first` on ("" for every customer). Each arm of
// the movements view takes the condition to its index on the customer and
// date.
std::string AmongCustomers(const std::string& column, const std::vector<std::string>& customers, int first) {
    if (customers.empty()) return "";
    std::string list;
    for (std::size_t i = 0; i < customers.size(); ++i)
        list += (i ? ", ?" : "?") + std::to_string(first + static_cast<int>(i));
    return " AND " + column + " IN (" + list + ")";
}

// `params` with the customers' codes after them.
SqlParams WithCustomers(SqlParams params, const std::vector<std::string>& customers) {
    params.insert(params.end(), customers.begin(), customers.end());
    return params;
}

// The receivable sums of the year of `month` per customer (of every
// customer, or only of `customers`) from its stored months, under the
// year's December: every value of chg and chg_low summed, with what that
// sum leaves out, and the count of movements. The openings' month holds
// every earlier day under the months of their dates: its rebuild writes
// every year up to its own. Only the rows that changed are written.
bool RebuildReceivableYears(TORVO_BaseDataModule& db, const std::string& month,
                            const std::vector<std::string>& customers) {
    const SqlParams years = WithCustomers(
        {month == kFirstMonth ? std::string() : month.substr(0, 4) + "-01", month.substr(0, 4) + "-12"}, customers);
    const std::string rows = "FROM receivable_month_totals WHERE months >= ?1 AND months <= ?2" +
                             AmongCustomers("khdm", customers, 3);
    return ReplaceRowsBySelect(
        db, "receivable_year_totals", {"months", "khdm", "chg", "chg_low", "n"},
        "months >= ?1 AND months <= ?2" + AmongCustomers("khdm", customers, 3), years,
        "WITH parts AS MATERIALIZED (SELECT substr(months, 1, 4) || '-12' AS y, khdm, chg AS x, n " + rows +
            " UNION ALL SELECT substr(months, 1, 4) || '-12', khdm, chg_low, 0 " + rows + "), "
            "sums AS MATERIALIZED (SELECT y, khdm, total(x) AS chg, sum(n) AS n FROM parts GROUP BY y, khdm), "
            "lows AS (SELECT y, khdm, total(x) AS chg FROM ("
            " SELECT y, khdm, x FROM parts UNION ALL SELECT y, khdm, -chg FROM sums) GROUP BY y, khdm) "
            "SELECT s.y, s.khdm, s.chg, l.chg, s.n FROM sums s JOIN lows l ON l.y = s.y AND l.khdm = s.khdm",
        years);
}

}  // namespace

namespace totals_detail {

// One month's receivable totals per customer from the movements view, with
// what the sums leave out (lows): of every customer, or only of
// `customers`, whose rows alone are read and replaced, and then the sums of
// their year. The openings' month also takes every earlier day: the
// openings are dated before it, and a movement dated before it marks it.
// Only the customers whose row changed are written: a sale changes one
// customer's row of a month that has one for each.
bool RebuildReceivables(TORVO_BaseDataModule& db, const std::string& month,
                        const std::vector<std::string>& customers) {
    const bool first = month == kFirstMonth;
    const SqlParams days = WithCustomers({FirstRebuiltDay(month), NextMonth(month) + "-01"}, customers);
    return ReplaceRowsBySelect(
               db, "receivable_month_totals",
               {"months", "khdm", "chg", "xs", "th", "yh", "hk", "zj", "js", "chg_low", "xs_low", "th_low", "yh_low",
                "hk_low", "zj_low", "js_low", "n"},
               std::string("months ") + (first ? "<= ?1" : "= ?1") + AmongCustomers("khdm", customers, 2),
               WithCustomers({month}, customers),
               "WITH rows AS MATERIALIZED (SELECT substr(djdate, 1, 7) AS months, khdm, "
               + std::string(kReceivableBalanceChange) + " AS chg, "
               "CASE WHEN djtypebh IN ('201', '202') THEN xsje ELSE 0.0 END AS xs, "
               "CASE WHEN djtypebh = '203' THEN xsje ELSE 0.0 END AS th, hkyh AS yh, hkje AS hk, yszj AS zj, "
               "ysjs AS js FROM ShouldCollection WHERE djdate >= ?1 AND djdate < ?2" +
               AmongCustomers("khdm", customers, 3) + "), "
               "sums AS MATERIALIZED (SELECT months, khdm, total(chg) AS chg, total(xs) AS xs, total(th) AS th, "
               "total(yh) AS yh, total(hk) AS hk, total(zj) AS zj, total(js) AS js, count(*) AS n FROM rows "
               "GROUP BY months, khdm), "
               "lows AS (SELECT months, khdm, total(chg) AS chg, total(xs) AS xs, total(th) AS th, total(yh) AS yh, "
               "total(hk) AS hk, total(zj) AS zj, total(js) AS js FROM ("
               " SELECT months, khdm, chg, xs, th, yh, hk, zj, js FROM rows"
               " UNION ALL SELECT months, khdm, -chg, -xs, -th, -yh, -hk, -zj, -js FROM sums) GROUP BY months, khdm) "
               "SELECT s.months, s.khdm, s.chg, s.xs, s.th, s.yh, s.hk, s.zj, s.js, l.chg, l.xs, l.th, l.yh, l.hk, "
               "l.zj, l.js, s.n FROM sums s JOIN lows l ON l.months = s.months AND l.khdm = s.khdm",
               days) &&
           RebuildReceivableYears(db, month, customers);
}

// One month of the customer statement's rows per customer and date: how
// many rows the statement shows for them (their movements grouped by
// document, kind, product and salesman, compared as the statement compares
// them: as texts, sales of both types as one kind) and their change to the
// balance, with what its sum leaves out (low). The openings are no
// statement row; the openings' month takes every earlier day. Only the
// rows that changed are written (the table is ordered by customer, so a
// month's rows lie on pages all over it, and a sale changes one of them):
// the month is built aside, the stored rows it no longer has deleted and
// the others inserted or updated where they differ. With `customers`, only
// their rows are read and replaced.
bool RebuildStatementDays(TORVO_BaseDataModule& db, const std::string& month,
                          const std::vector<std::string>& customers) {
    const SqlParams days = WithCustomers({FirstRebuiltDay(month), NextMonth(month) + "-01"}, customers);
    const std::string ofCustomers = AmongCustomers("khdm", customers, 3);
    return EmptyScratchTable(db, "statement_days_month", "khdm, djdate, n, chg, chg_low") &&
           db.ExeSQL(
               "WITH rows AS MATERIALIZED (SELECT khdm, djdate, ifnull(CAST(djbh AS TEXT), '') AS djbh, "
               "CASE WHEN djtypebh IN ('203', '501', '301', '302') THEN CAST(djtypebh AS TEXT) ELSE '201' END AS kind, "
               "ifnull(CAST(spdm AS TEXT), '') AS spdm, ifnull(CAST(zydm AS TEXT), '') AS zydm, "
               + std::string(kReceivableBalanceChange) + " AS chg FROM ShouldCollection WHERE djtypebh IN " +
               kStatementMovementTypes + " AND djdate >= ?1 AND djdate < ?2" + ofCustomers + "), "
               "sums AS MATERIALIZED (SELECT khdm, djdate, total(chg) AS chg FROM rows GROUP BY khdm, djdate), "
               "lows AS (SELECT khdm, djdate, total(chg) AS chg FROM ("
               " SELECT khdm, djdate, chg FROM rows UNION ALL SELECT khdm, djdate, -chg FROM sums)"
               " GROUP BY khdm, djdate), "
               "counts AS (SELECT khdm, djdate, count(*) AS n FROM "
               "(SELECT DISTINCT khdm, djdate, djbh, kind, spdm, zydm FROM rows) GROUP BY khdm, djdate) "
               "INSERT INTO temp.statement_days_month (khdm, djdate, n, chg, chg_low) "
               "SELECT s.khdm, s.djdate, c.n, s.chg, l.chg FROM sums s "
               "JOIN lows l ON l.khdm = s.khdm AND l.djdate = s.djdate "
               "JOIN counts c ON c.khdm = s.khdm AND c.djdate = s.djdate",
               days) &&
           db.ExeSQL("DELETE FROM receivable_statement_days WHERE djdate >= ?1 AND djdate < ?2" + ofCustomers +
                         " AND (khdm, djdate) NOT IN (SELECT khdm, djdate FROM temp.statement_days_month)",
                     days) &&
           db.ExeSQL("INSERT INTO receivable_statement_days (khdm, djdate, n, chg, chg_low) "
                     "SELECT khdm, djdate, n, chg, chg_low FROM temp.statement_days_month WHERE true "
                     "ON CONFLICT (khdm, djdate) DO UPDATE SET n = excluded.n, chg = excluded.chg, "
                     "chg_low = excluded.chg_low WHERE n IS NOT excluded.n OR chg IS NOT excluded.chg "
                     "OR chg_low IS NOT excluded.chg_low");
}

// One month's totals of a ledger's movements per key (the tax movements per
// invoicing unit, the salary ledger's per employee): `table` (months, key,
// qc, qc_low, n) rebuilt from the column `amount` of the view `rows`, with
// what the sums leave out (lows). The openings' month also takes every
// earlier day, under its own month.
bool RebuildLedgerMonth(TORVO_BaseDataModule& db, const std::string& month, const std::string& table,
                        const std::string& key, const std::string& amount, const std::string& rows) {
    const bool first = month == kFirstMonth;
    return db.ExeSQL("DELETE FROM " + table + " WHERE months " + (first ? "<= ?" : "= ?"), SqlParams{month}) &&
           db.ExeSQL("WITH rows AS MATERIALIZED (SELECT ?1 AS months, " + key + " AS k, " + amount + " AS v FROM " +
                         rows + " WHERE " + (first ? "" : "djdate >= ?2 AND ") + "djdate < ?3), "
                         "sums AS MATERIALIZED (SELECT months, k, total(v) AS qc, count(*) AS n FROM rows "
                         "GROUP BY months, k), "
                         "lows AS (SELECT months, k, total(v) AS qc FROM ("
                         " SELECT months, k, v FROM rows"
                         " UNION ALL SELECT months, k, -qc FROM sums) GROUP BY months, k) "
                         "INSERT INTO " + table + " (months, " + key + ", qc, qc_low, n) "
                         "SELECT s.months, s.k, s.qc, l.qc, s.n FROM sums s "
                         "JOIN lows l ON l.months = s.months AND l.k IS s.k",
                     SqlParams{month, month + "-01", NextMonth(month) + "-01"});
}

}  // namespace totals_detail

namespace {

// The lines of the box and lot list in the days [?1, ?2) (lines), with
// what each receives (rk) and issues (ck), their sums per day, type and
// warehouse (sums) and what those sums leave out (lows).
constexpr char kBoxLotDays[] =
    "lines AS MATERIALIZED (SELECT djdate, djtypebh, ckkhdm, CASE WHEN sl > 0 THEN sl ELSE 0.0 END AS rk, "
    "CASE WHEN sl < 0 THEN 0 - sl ELSE 0.0 END AS ck FROM ("
    " SELECT djdate, djtypebh COLLATE NOCASE AS djtypebh, ckkhdm COLLATE NOCASE AS ckkhdm, sl"
    " FROM BoxLotPurchaseLines WHERE djdate >= ?1 AND djdate < ?2"
    " UNION ALL SELECT djdate, djtypebh, ckkhdm, sl FROM BoxLotTransferLines WHERE djdate >= ?1 AND djdate < ?2"
    " UNION ALL SELECT djdate, djtypebh, ckkhdm, sl FROM BoxLotSaleLines WHERE djdate >= ?1 AND djdate < ?2"
    " UNION ALL SELECT djdate, djtypebh, ckkhdm, sl FROM BoxLotAdjustmentLines WHERE djdate >= ?1 AND djdate < ?2)"
    " WHERE djtypebh IS NOT NULL AND ckkhdm IS NOT NULL), "
    "sums AS MATERIALIZED (SELECT djdate, djtypebh, ckkhdm, total(rk) AS rk, total(ck) AS ck, count(*) AS n "
    "FROM lines GROUP BY djdate, djtypebh, ckkhdm), "
    "lows AS (SELECT djdate, djtypebh, ckkhdm, total(rk) AS rk, total(ck) AS ck FROM ("
    " SELECT djdate, djtypebh, ckkhdm, rk, ck FROM lines"
    " UNION ALL SELECT djdate, djtypebh, ckkhdm, -rk, -ck FROM sums) GROUP BY djdate, djtypebh, ckkhdm)";

// The rows of the month ?1 ('yyyy-mm') of box_lot_month_totals added from
// its stored days (those whose text starts with the month), with what the
// month's sums leave out of the days' sums and remainders (lows).
constexpr char kBoxLotMonth[] =
    "days AS MATERIALIZED (SELECT djtypebh, ckkhdm, n, rk, ck, rk_low, ck_low FROM box_lot_day_totals"
    " WHERE djdate >= ?1 AND djdate < ?1 || '~'), "
    "sums AS MATERIALIZED (SELECT djtypebh, ckkhdm, sum(n) AS n, total(rk) AS rk, total(ck) AS ck "
    "FROM days GROUP BY djtypebh, ckkhdm), "
    "lows AS (SELECT djtypebh, ckkhdm, total(rk) AS rk, total(ck) AS ck FROM ("
    " SELECT djtypebh, ckkhdm, rk, ck FROM days"
    " UNION ALL SELECT djtypebh, ckkhdm, rk_low, ck_low FROM days"
    " UNION ALL SELECT djtypebh, ckkhdm, -rk, -ck FROM sums) GROUP BY djtypebh, ckkhdm)";

// The box and lot list's rows of the days [?1, ?2) rebuilt from the views.
bool RebuildBoxLotDayRows(TORVO_BaseDataModule& db, const SqlParams& days) {
    return db.ExeSQL("DELETE FROM box_lot_day_totals WHERE djdate >= ? AND djdate < ?", days) &&
           db.ExeSQL(std::string("WITH ") + kBoxLotDays +
                         " INSERT INTO box_lot_day_totals (djdate, djtypebh, ckkhdm, n, rk, ck, rk_low, ck_low) "
                         "SELECT s.djdate, s.djtypebh, s.ckkhdm, s.n, s.rk, s.ck, l.rk, l.ck FROM sums s "
                         "JOIN lows l ON l.djdate = s.djdate AND l.djtypebh = s.djtypebh AND l.ckkhdm = s.ckkhdm",
                     days);
}

// The rows of a month ('yyyy-mm') of box_lot_month_totals rebuilt from its
// stored days, once its days are.
bool RebuildBoxLotMonthRow(TORVO_BaseDataModule& db, const std::string& inMonth) {
    const SqlParams month{inMonth};
    return db.ExeSQL("DELETE FROM box_lot_month_totals WHERE months = ?", month) &&
           db.ExeSQL(std::string("WITH ") + kBoxLotMonth +
                         " INSERT INTO box_lot_month_totals (months, djtypebh, ckkhdm, n, rk, ck, rk_low, ck_low) "
                         "SELECT ?1, s.djtypebh, s.ckkhdm, s.n, s.rk, s.ck, l.rk, l.ck FROM sums s "
                         "JOIN lows l ON l.djtypebh = s.djtypebh AND l.ckkhdm = s.ckkhdm",
                     month);
}

}  // namespace

namespace totals_detail {

// One month of the box and lot list's days rebuilt from the views.
bool RebuildBoxLots(TORVO_BaseDataModule& db, const std::string& month) {
    return RebuildBoxLotDayRows(db, {month + "-01", NextMonth(month) + "-01"}) && RebuildBoxLotMonthRow(db, month);
}

// Only the marked days of a month (groups of entity 'djdate'): each day's
// rows, every time of it, read through the documents' date indexes, then
// the month's rows once from its days. A day is taken within the days its
// month's rebuild takes.
bool RebuildBoxLotDays(TORVO_BaseDataModule& db, const std::string& month, const std::vector<MarkedGroup>& days) {
    bool rebuilt = false;
    for (const MarkedGroup& day : days) {
        const std::string first = std::max(day.code, month + "-01");
        const std::string next = std::min(day.code + "~", NextMonth(month) + "-01");
        if (day.entity != "djdate" || first >= next) continue;
        if (!RebuildBoxLotDayRows(db, {first, next})) return false;
        rebuilt = true;
    }
    return !rebuilt || RebuildBoxLotMonthRow(db, month);
}

// One month of the purchase receipts' lines per supplier and per product,
// with what the sums leave out (lows).
bool RebuildPurchases(TORVO_BaseDataModule& db, const std::string& month) {
    return db.ExeSQL("DELETE FROM purchase_month_totals WHERE months = ?", SqlParams{month}) &&
           db.ExeSQL("WITH rows AS MATERIALIZED (SELECT a.gysdm AS gys, b.spdm AS sp, ifnull(b.a1, 0) AS sl, "
                     "ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je FROM t02a01 a JOIN t02a02 b ON b.djbh = a.djbh "
                     "WHERE a.djtypebh = '101' AND a.djdate >= ?2 AND a.djdate < ?3), "
                     "keyed AS MATERIALIZED (SELECT 'gysdm' AS entity, gys AS code, sl, je FROM rows"
                     " UNION ALL SELECT 'spdm', sp, sl, je FROM rows), "
                     "sums AS MATERIALIZED (SELECT entity, code, total(sl) AS sl, total(je) AS je, count(*) AS n "
                     "FROM keyed GROUP BY entity, code), "
                     "lows AS (SELECT entity, code, total(sl) AS sl, total(je) AS je FROM ("
                     " SELECT entity, code, sl, je FROM keyed UNION ALL SELECT entity, code, -sl, -je FROM sums)"
                     " GROUP BY entity, code) "
                     "INSERT INTO purchase_month_totals (months, entity, code, sl, je, sl_low, je_low, n) "
                     "SELECT ?1, s.entity, s.code, s.sl, s.je, l.sl, l.je, s.n FROM sums s "
                     "JOIN lows l ON l.entity = s.entity AND l.code IS s.code",
                     SqlParams{month, month + "-01", NextMonth(month) + "-01"});
}

}  // namespace totals_detail

}  // namespace orvo
