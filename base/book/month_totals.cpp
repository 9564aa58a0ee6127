#include "base/book/month_totals.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/book/profit_totals.h"
#include "base/book/totals_families.h"
#include "common/exact_sum.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/row_values.h"

namespace orvo {

namespace {

constexpr char kEveryMonth[] = "*";
constexpr char kFirstMonth[] = "1900-01";  // the openings' month
// A date's year has four digits: the months run from 0000-01 to 9999-12.
// The month after the last and the one before the first are keys that sort
// after (before) every month, the first day of the one after every date.
constexpr int kLastYear = 9999;
constexpr char kAfterLastMonth[] = "9999-13";
constexpr char kBeforeFirstMonth[] = "0000-00";
// A day before every date.
constexpr char kEarliestDay[] = "0000-01-01";

bool IsMonth(const std::string& m) {
    if (m.size() != 7 || m[4] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6})
        if (m[i] < '0' || m[i] > '9') return false;
    const int month = std::stoi(m.substr(5, 2));
    return month >= 1 && month <= 12;
}

// 'yyyy-mm-dd' of a month that IsMonth takes (the day is not checked
// against the month's length: the rows of such a date are still rebuilt).
bool IsDay(const std::string& d) {
    return d.size() == 10 && IsMonth(d.substr(0, 7)) && d[7] == '-' && d[8] >= '0' && d[8] <= '9' && d[9] >= '0' &&
           d[9] <= '9';
}

// The mark of a day whose change is lines of generated documents alone.
constexpr char kLinesMark = '+';
bool IsLinesMark(const std::string& mark) {
    return mark.size() == 11 && mark.back() == kLinesMark && IsDay(mark.substr(0, 10));
}

int Year(const std::string& m) { return std::stoi(m.substr(0, 4)); }
int MonthOf(const std::string& m) { return std::stoi(m.substr(5, 2)); }

std::string MonthKey(int year, int month) {
    std::string y = std::to_string(year);
    if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
    return y + (month < 10 ? "-0" : "-") + std::to_string(month);
}

}  // namespace

std::string NextMonth(const std::string& m) {
    const int year = Year(m), month = MonthOf(m);
    if (year > kLastYear || (year == kLastYear && month >= 12)) return kAfterLastMonth;
    return month >= 12 ? MonthKey(year + 1, 1) : MonthKey(year, std::max(month, 0) + 1);
}
std::string PreviousMonth(const std::string& m) {
    const int year = Year(m), month = MonthOf(m);
    if (year < 0 || (year == 0 && month <= 1)) return kBeforeFirstMonth;
    return month <= 1 ? MonthKey(year - 1, 12) : MonthKey(year, std::min(month, 13) - 1);
}

int DaysIn(const std::string& m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = Year(m), mo = std::clamp(MonthOf(m), 1, 12);
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return mo == 2 && leap ? 29 : days[mo - 1];
}

std::string LastDay(const std::string& m) { return m + "-" + std::to_string(DaysIn(m)); }

namespace {

// The first day a month's rebuild reads. The openings' month also takes
// every earlier day: the openings are dated before it, a kept book may hold
// documents dated before it, and the marks of their changes fall in it.
std::string FirstRebuiltDay(const std::string& month) {
    return month == kFirstMonth ? std::string(kEarliestDay) : month + "-01";
}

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

// Deletes the rows of each of those tables that `where` (a condition on
// djdate with `params`) selects.
bool DeleteDays(TORVO_BaseDataModule& db, const std::string& where, const SqlParams& params) {
    for (const char* table : kMonthDayTables)
        if (!db.ExeSQL(std::string("DELETE FROM ") + table + " WHERE " + where, params)) return false;
    return true;
}

// The columns of a stored expense row, as GetFytj gives them.
constexpr const char* kExpenseColumnNames[] = {"djdate", "djtypebh", "djbh", "kmdm", "khdm",
                                               "spdm",   "zydm",     "je",   "mxguid"};

// The columns as a list, each after `prefix` and before `suffix`.
std::string ExpenseColumns(const std::string& prefix = "", const std::string& suffix = "") {
    std::string list;
    for (const char* column : kExpenseColumnNames) list += (list.empty() ? "" : ", ") + prefix + column + suffix;
    return list;
}

// A value as a part of a row's key that two rows share exactly when
// SQLite's grouping takes their values as equal: texts by their bytes,
// numbers by value (12 and 12.0 alike), NULL apart.
void AppendNumberKey(double value, std::string& key) {
    if (value == 0) value = 0;  // -0.0 groups with 0.0
    key += 'R';
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void AppendTextKey(char tag, std::string_view text, std::string& key) {
    const auto length = static_cast<std::uint32_t>(text.size());
    key += tag;
    key.append(reinterpret_cast<const char*>(&length), sizeof length);
    key.append(text);
}

// The columns [firstColumn, firstColumn + count) of a row as such a key.
void RowValueKey(sqlite3_stmt* row, int firstColumn, int count, std::string& key) {
    key.clear();
    for (int column = firstColumn; column < firstColumn + count; ++column) AppendValueKey(row, column, key);
}

// Values to be written as such a key.
void RowValueKey(const SqlParams& values, std::string& key) {
    key.clear();
    for (const SqlValue& value : values) {
        if (std::holds_alternative<std::monostate>(value)) key += 'N';
        else if (const auto* whole = std::get_if<std::int64_t>(&value)) AppendNumberKey(static_cast<double>(*whole), key);
        else if (const auto* real = std::get_if<double>(&value)) AppendNumberKey(*real, key);
        else AppendTextKey('T', std::get<std::string>(value), key);
    }
}

// Stored rows by their values (the key above), each value's rowids.
using RowsByValue = std::unordered_map<std::string, std::vector<std::int64_t>>;

// The rows `stored` selects (their rowid, then `count` columns) by value.
bool ReadRowsByValue(TORVO_BaseDataModule& db, const std::string& stored, const SqlParams& params, int count,
                     RowsByValue& kept) {
    std::string key;
    return db.ExeSQLRows(stored, params, [&](sqlite3_stmt* row) {
        RowValueKey(row, 1, count, key);
        kept[key].push_back(sqlite3_column_int64(row, 0));
    });
}

// The rowids no given row took, as a JSON array for json_each.
Json LeftOverRowids(const RowsByValue& kept) {
    Json gone = Json::array();
    for (const auto& [values, rowids] : kept)
        for (const std::int64_t rowid : rowids) gone.push_back(Json(rowid));
    return gone;
}

// An insert of one row of `columns` into `table`.
std::string InsertRowStatement(const std::string& table, const std::vector<std::string>& columns) {
    std::string list, marks;
    for (const std::string& column : columns) {
        list += (list.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
    }
    return "INSERT INTO " + table + " (" + list + ") VALUES (" + marks + ")";
}

// Makes the stored rows that `stored` selects (their rowid, then
// `columns`) hold `rows` (each the values of `columns`), as values: a
// stored row equal to a given one in every value stays as it is; only the
// stored rows left over are deleted and the given rows left over inserted
// into `table`. Totals rebuilt from a month's documents come back mostly
// unchanged, and rewriting them costs far more than comparing them.
bool ReplaceRowsByValue(TORVO_BaseDataModule& db, const std::string& table, const std::vector<std::string>& columns,
                        const std::string& stored, const SqlParams& params, const std::vector<SqlParams>& rows) {
    RowsByValue kept;
    if (!ReadRowsByValue(db, stored, params, static_cast<int>(columns.size()), kept)) return false;
    std::string key;
    std::vector<const SqlParams*> added;
    for (const SqlParams& row : rows) {
        RowValueKey(row, key);
        const auto equal = kept.find(key);
        if (equal == kept.end() || equal->second.empty())
            added.push_back(&row);
        else
            equal->second.pop_back();
    }
    const Json gone = LeftOverRowids(kept);
    if (gone.size() > 0 &&
        !db.ExeSQL("DELETE FROM " + table + " WHERE rowid IN (SELECT value FROM json_each(?))", SqlParams{gone.dump()}))
        return false;
    const std::string insert = InsertRowStatement(table, columns);
    for (const SqlParams* row : added)
        if (!db.ExeSQL(insert, *row)) return false;
    return true;
}

// A stored or generated expense row as such a key.
void ExpenseRowKey(sqlite3_stmt* row, int firstColumn, std::string& key) {
    RowValueKey(row, firstColumn, static_cast<int>(std::size(kExpenseColumnNames)), key);
}

// The codes the detail orders by name, each the column of its entity in
// expense_code_totals.
constexpr const char* kExpenseCodeColumns[] = {"khdm", "spdm", "zydm"};

// The month's (?3, its days [?1, ?2)) count and sums of the listed rows of
// each code of `column` that temp.expense_codes_touched holds, as the rows
// give them again: a code matches its rows as written (the stored rows
// compare without case), NULL the rows without one.
std::string ExpenseCodeTotals(const std::string& column) {
    const std::string listed = ListedExpenseRows("r");
    const std::string rows = " FROM expense_rows r WHERE r.djdate >= ?1 AND r.djdate < ?2 AND " + listed;
    return "WITH t AS (SELECT code FROM temp.expense_codes_touched WHERE entity = '" + column +
           "'), e AS MATERIALIZED (SELECT r." + column + " COLLATE BINARY AS code, r.je FROM t JOIN expense_rows r ON r." +
           column + " = t.code AND r." + column + " = t.code COLLATE BINARY WHERE r.djdate >= ?1 AND r.djdate < ?2 AND " +
           listed + " UNION ALL SELECT NULL, r.je" + rows + " AND r." + column +
           " IS NULL AND EXISTS (SELECT 1 FROM t WHERE code IS NULL)), "
           "s AS MATERIALIZED (SELECT code, count(*) AS n, total(je) AS je FROM e GROUP BY code), "
           "l AS (SELECT code, total(je) AS je FROM (SELECT code, je FROM e UNION ALL SELECT code, -je FROM s) "
           "GROUP BY code) INSERT INTO expense_code_totals (months, entity, code, n, je, je_low) SELECT ?3, '" +
           column + "', s.code, s.n, s.je, l.je FROM s JOIN l ON l.code IS s.code";
}

// Stored expense rows of `month` made what GetFytj gives again: `stored`
// selects them (rowid, then the columns) and `given` the rows they are to
// be (the columns), both with `params` (a month, a day, or some lines of a
// day). Most of the rows come back unchanged when they are rebuilt (a
// day's periodic documents are generated again whole), and rewriting a
// busy month's rows in every index costs far more than comparing them: the
// rows are matched one for one by their values, and only the stored rows
// left over are deleted and the given rows left over written. The month's
// count and sums of each code those rows name are then taken again from
// its rows.
bool RebuildExpenses(TORVO_BaseDataModule& db, const std::string& month, const std::string& stored,
                     const std::string& given, const SqlParams& params) {
    const SqlParams days{month + "-01", NextMonth(month) + "-01", month};
    const auto emptyScratch = [&] {
        return EmptyScratchTable(db, "expense_rows_month", ExpenseColumns()) &&
               EmptyScratchTable(db, "expense_codes_touched", "entity, code");
    };
    if (!emptyScratch()) return false;
    // The stored rows by their values, then each given row takes one of its
    // equals while any is left; a row without one is kept aside in the
    // scratch table to be written.
    RowsByValue kept;
    if (!ReadRowsByValue(db, stored, params, static_cast<int>(std::size(kExpenseColumnNames)), kept)) return false;
    std::string key;
    const std::string keepAside = InsertRowStatement(
        "temp.expense_rows_month", std::vector<std::string>(std::begin(kExpenseColumnNames), std::end(kExpenseColumnNames)));
    bool keptAside = true;
    std::size_t addedRows = 0;
    if (!db.ExeSQLRows(given, params,
                       [&](sqlite3_stmt* row) {
                           ExpenseRowKey(row, 0, key);
                           const auto equal = kept.find(key);
                           if (equal != kept.end() && !equal->second.empty()) {
                               equal->second.pop_back();
                               return;
                           }
                           SqlParams values;
                           for (int i = 0; i < static_cast<int>(std::size(kExpenseColumnNames)); ++i)
                               values.push_back(sqlValueOf(ColumnCell(row, i)));
                           keptAside = keptAside && db.ExeSQL(keepAside, values);
                           ++addedRows;
                       }) ||
        !keptAside)
        return false;
    const Json gone = LeftOverRowids(kept);
    if (gone.size() == 0 && addedRows == 0) return emptyScratch();
    const SqlParams changed{gone.dump()};
    // The codes of the rows that go and come, each as written.
    for (const char* column : kExpenseCodeColumns) {
        const std::string code = std::string(column) + " COLLATE BINARY";
        if (!db.ExeSQL("INSERT INTO temp.expense_codes_touched (entity, code) SELECT DISTINCT '" +
                           std::string(column) + "', code FROM (SELECT " + code +
                           " AS code FROM expense_rows WHERE rowid IN (SELECT value FROM json_each(?1)) "
                           "UNION ALL SELECT " + code + " FROM temp.expense_rows_month)",
                       changed))
            return false;
    }
    if (!db.ExeSQL("DELETE FROM expense_rows WHERE rowid IN (SELECT value FROM json_each(?))", changed) ||
        !db.ExeSQL("INSERT INTO expense_rows (" + ExpenseColumns() + ") SELECT " + ExpenseColumns() +
                   " FROM temp.expense_rows_month"))
        return false;
    for (const char* column : kExpenseCodeColumns) {
        const std::string entity = std::string("'") + column + "'";
        if (!db.ExeSQL("DELETE FROM expense_code_totals WHERE entity = " + entity +
                           " AND months = ?3 AND EXISTS (SELECT 1 FROM temp.expense_codes_touched t WHERE t.entity = " +
                           entity + " AND t.code IS expense_code_totals.code)",
                       days) ||
            !db.ExeSQL(ExpenseCodeTotals(column), days))
            return false;
    }
    return emptyScratch();
}

// The expense rows of a mark of the family: a month or a day rebuilt whole
// (taking the marks of its lines), or the marked lines and documents of a
// day (expense_lines_stale): their stored rows and the rows they give now,
// read by line or by document.
bool RebuildExpenseMark(TORVO_BaseDataModule& db, const std::string& mark) {
    const std::string month = mark.substr(0, 7);
    const std::string columns = ExpenseColumns(), stored = "SELECT rowid, " + columns + " FROM expense_rows ";
    if (IsLinesMark(mark)) {
        const std::string day = mark.substr(0, 10);
        // The rows of `from` (expense_rows or a view of the lines' rows) of
        // each marked line, by its key as written, unless its whole document
        // is marked; then those of each marked document.
        const auto marked = [&](const std::string& select, const std::string& from) {
            return select + " FROM expense_lines_stale s CROSS JOIN " + from +
                   " r ON r.djbh = s.djbh AND r.mxguid = s.mxguid AND r.mxguid = s.mxguid COLLATE BINARY "
                   "WHERE s.djdate = ?3 AND s.mxguid <> '' AND r.djdate >= ?1 AND r.djdate < ?2 AND NOT EXISTS "
                   "(SELECT 1 FROM expense_lines_stale d WHERE d.djdate = ?3 AND d.djbh = s.djbh AND d.mxguid = '') "
                   "UNION ALL " + select + " FROM expense_lines_stale s CROSS JOIN " + from +
                   " r ON r.djbh = s.djbh WHERE s.djdate = ?3 AND s.mxguid = '' AND r.djdate >= ?1 AND r.djdate < ?2";
        };
        const std::string rowColumns = ExpenseColumns("r.");
        return RebuildExpenses(db, month, marked("SELECT r.rowid, " + rowColumns, "expense_rows"),
                               marked("SELECT " + rowColumns, "accrued_expense_rows") + " UNION ALL " +
                                   marked("SELECT " + rowColumns, "commission_expense_rows"),
                               SqlParams{day, day + "~", day}) &&
               db.ExeSQL("DELETE FROM expense_lines_stale WHERE djdate = ?", SqlParams{day});
    }
    const bool day = IsDay(mark);
    const SqlParams range{day ? mark : month + "-01", day ? mark + "~" : NextMonth(month) + "-01"};
    return RebuildExpenses(db, month, stored + "WHERE djdate >= ?1 AND djdate < ?2",
                           "SELECT " + columns + " FROM GetFytj WHERE djdate >= ?1 AND djdate < ?2", range) &&
           db.ExeSQL("DELETE FROM expense_lines_stale WHERE djdate >= ?1 AND djdate < ?2", range);
}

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

// One month's receivable totals per customer from the movements view, with
// what the sums leave out (lows): of every customer, or only of
// `customers`, whose rows alone are read and replaced. The openings' month
// also takes every earlier day: the openings are dated before it, and a
// movement dated before it marks it. Only the customers whose row changed
// are written: a sale changes one customer's row of a month that has one
// for each.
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
               days);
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

// One month of the box and lot list's days rebuilt from the views.
bool RebuildBoxLots(TORVO_BaseDataModule& db, const std::string& month) {
    const SqlParams days{month + "-01", NextMonth(month) + "-01"};
    return db.ExeSQL("DELETE FROM box_lot_day_totals WHERE djdate >= ? AND djdate < ?", days) &&
           db.ExeSQL(std::string("WITH ") + kBoxLotDays +
                         " INSERT INTO box_lot_day_totals (djdate, djtypebh, ckkhdm, n, rk, ck, rk_low, ck_low) "
                         "SELECT s.djdate, s.djtypebh, s.ckkhdm, s.n, s.rk, s.ck, l.rk, l.ck FROM sums s "
                         "JOIN lows l ON l.djdate = s.djdate AND l.djtypebh = s.djtypebh AND l.ckkhdm = s.ckkhdm",
                     days);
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

// The sales lines of the month [?2, ?3) and the pure-sales rows, as (src,
// t, kh, sp, zy, sl, je, cm), cm the month 'yyyyMM' whose unit cost applies
// (?4 the month's own).
struct SalesTotals {
    const char* table;
    const char* kind;  // its name in uncosted_month_totals
    const char* rows;
};
const SalesTotals kSalesTotals[] = {
    {"sales_month_totals", "sales",
     "SELECT 'xs' AS src, a.djtypebh AS t, a.khdm AS kh, b.spdm AS sp, b.zydm AS zy, "
     "ifnull(b.a1, 0) AS sl, ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je, ?4 AS cm "
     "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh "
     "WHERE a.djtypebh IN ('201', '202', '203') AND a.djdate >= ?2 AND a.djdate < ?3"},
    {"pure_month_totals", "pure",
     "SELECT src, djtypebh AS t, khdm AS kh, spdm AS sp, zydm AS zy, ifnull(a1, 0) AS sl, "
     "ifnull(a1, 0) * ifnull(a2, 0) AS je, month AS cm FROM pure_sales_rows WHERE djdate >= ?2 AND djdate < ?3"},
};

// The rows of each entity ('khdm' the customer, 'spdm' the product, 'zydm'
// the salesman), over `rows`.
constexpr char kSalesKeyed[] =
    "keyed AS MATERIALIZED (SELECT 'khdm' AS entity, src, t, kh AS code, sp, cm, sl, je FROM rows"
    " UNION ALL SELECT 'spdm', src, t, sp, sp, cm, sl, je FROM rows"
    " UNION ALL SELECT 'zydm', src, t, zy, sp, cm, sl, je FROM rows)";
// The month's own unit costs (?4), read once by month: a scratch index of
// them by product answers the many look-ups of a month's rows several
// times faster than the whole cost table by product and month.
constexpr char kMonthCosts[] = "month_costs AS MATERIALIZED (SELECT spdm, cb FROM t01a29 WHERE months = ?4)";
// The month's rows of a sales totals table whose product has no cost row of
// the month they are stored under, into uncosted_month_totals (the rows of
// the month there first deleted). `rows` is the statement of the month's
// rows; `products`, when given, a condition on spdm (sp in the rows) that
// narrows both to some products.
bool RebuildUncosted(TORVO_BaseDataModule& db, const SalesTotals& totals, const std::string& rows,
                     const SqlParams& params, const std::string& products = "") {
    // The table's name is ?5; values after it are the caller's.
    SqlParams withKind = params;
    if (withKind.size() < 5) withKind.resize(5);
    withKind[4] = std::string(totals.kind);
    return db.ExeSQL("DELETE FROM uncosted_month_totals WHERE totals = ?5 AND entity IN ('khdm', 'spdm', 'zydm') "
                     "AND months = ?1" + (products.empty() ? "" : " AND spdm " + products),
                     withKind) &&
           db.ExeSQL("INSERT INTO uncosted_month_totals "
                     "(totals, months, entity, src, djtypebh, code, spdm, cm, sl) "
                     "WITH " + std::string(kMonthCosts) + ", rows AS MATERIALIZED (SELECT * FROM (" + rows +
                         ") r WHERE (r.cm IS NOT ?4 OR NOT EXISTS "
                         "(SELECT 1 FROM month_costs c WHERE c.spdm = r.sp))" +
                         (products.empty() ? "" : " AND r.sp " + products) + "), " + kSalesKeyed +
                         " SELECT ?5, ?1, entity, src, t, code, sp, cm, total(sl) FROM keyed "
                         "GROUP BY entity, src, t, code, sp, cm",
                     withKind);
}

// The month ?1 with its days [?2, ?3) and its unit costs' month ?4.
SqlParams SalesMonth(const std::string& month) {
    return {month, month + "-01", NextMonth(month) + "-01", UnitCostMonth(month)};
}

// A column of a row as a part of a group's key, as AppendValueKey gives
// it, but a NOCASE column's text with its ASCII letters folded, as SQLite's
// NOCASE compares them.
void AppendGroupKey(sqlite3_stmt* row, int column, bool noCase, std::string& key) {
    const std::size_t start = key.size();
    AppendValueKey(row, column, key);
    if (!noCase || sqlite3_column_type(row, column) != SQLITE_TEXT) return;
    // The tag and the length come before the text.
    for (std::size_t i = start + 1 + sizeof(std::uint32_t); i < key.size(); ++i)
        if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
}

// One month's sales totals (or pure-sales totals) per customer, product
// and salesman, grouped as the codes compare (without case), with what the
// sums leave out (lows), and their cost: each (code, product, cost month)
// group's quantity at the product's own unit cost of the month, the groups
// of another cost month or without a cost row kept apart in
// uncosted_month_totals. The month's lines are read once and grouped here:
// grouping them in SQL sorted them five times over. Only the stored rows
// that changed are written.
bool RebuildSalesTotals(TORVO_BaseDataModule& db, const SalesTotals& totals, const std::string& month) {
    const SqlParams params = SalesMonth(month);
    const std::string costMonth = UnitCostMonth(month);
    const bool pure = std::string(totals.kind) == "pure";

    // The month's unit costs by product, as the products compare.
    std::unordered_map<std::string, std::optional<double>> costs;
    std::string key;
    if (!db.ExeSQLRows("SELECT spdm, cb FROM t01a29 WHERE months = ?", SqlParams{costMonth}, [&](sqlite3_stmt* row) {
            key.clear();
            AppendGroupKey(row, 0, true, key);
            costs[key] = sqlite3_column_type(row, 1) == SQLITE_NULL
                             ? std::nullopt
                             : std::optional<double>(sqlite3_column_double(row, 1));
        }))
        return false;

    struct Group {
        SqlValue entity, src, t, code;  // as the group's last row gives them
        ExactSum sl, je;
        std::int64_t n = 0;
        std::vector<std::uint32_t> costGroups;
    };
    struct CostGroup {
        SqlValue t, code, sp, cm;
        ExactSum sl;
        bool costed = false;  // the month's own cost month, and a cost row
        double unitCost = 0;
    };
    struct Keyed {
        std::uint32_t group;
        double sl, je;
    };
    std::vector<Group> groups;
    std::vector<CostGroup> costGroups;
    std::vector<Keyed> keyed;
    std::unordered_map<std::string, std::uint32_t> groupIds, costGroupIds;
    std::string productKey;
    static const char* const kEntities[] = {"khdm", "spdm", "zydm"};
    // The rows are (src, t, kh, sp, zy, sl, je, cm); the pure-sales rows
    // take their cost month from their own documents, not from ?4.
    const SqlParams rowParams(params.begin(), params.begin() + (pure ? 3 : 4));
    if (!db.ExeSQLRows(totals.rows, rowParams, [&](sqlite3_stmt* row) {
            const double sl = sqlite3_column_double(row, 5), je = sqlite3_column_double(row, 6);
            productKey.clear();
            AppendGroupKey(row, 3, true, productKey);
            for (int e = 0; e < 3; ++e) {
                key.assign(1, static_cast<char>('0' + e));
                AppendGroupKey(row, 0, false, key);
                AppendGroupKey(row, 1, true, key);
                AppendGroupKey(row, 2 + e, true, key);
                auto [group, newGroup] = groupIds.try_emplace(key, static_cast<std::uint32_t>(groups.size()));
                if (newGroup) groups.emplace_back();
                Group& g = groups[group->second];
                g.entity = std::string(kEntities[e]);
                g.src = sqlValueOf(ColumnCell(row, 0));
                g.t = sqlValueOf(ColumnCell(row, 1));
                g.code = sqlValueOf(ColumnCell(row, 2 + e));
                g.sl.add(sl);
                g.je.add(je);
                ++g.n;
                keyed.push_back({group->second, sl, je});

                key += productKey;
                AppendGroupKey(row, 7, false, key);
                auto [cost, newCost] = costGroupIds.try_emplace(key, static_cast<std::uint32_t>(costGroups.size()));
                if (newCost) {
                    costGroups.emplace_back();
                    g.costGroups.push_back(cost->second);
                    CostGroup& c = costGroups.back();
                    const auto unit = costs.find(productKey);
                    const bool ownMonth = sqlite3_column_type(row, 7) != SQLITE_NULL && ColumnText(row, 7) == costMonth;
                    c.costed = ownMonth && sqlite3_column_type(row, 3) != SQLITE_NULL && unit != costs.end();
                    c.unitCost = c.costed ? unit->second.value_or(0.0) : 0.0;
                }
                CostGroup& c = costGroups[cost->second];
                c.t = sqlValueOf(ColumnCell(row, 1));
                c.code = sqlValueOf(ColumnCell(row, 2 + e));
                c.sp = sqlValueOf(ColumnCell(row, 3));
                c.cm = sqlValueOf(ColumnCell(row, 7));
                c.sl.add(sl);
            }
        }))
        return false;

    // What each group's sums leave out: its rows with its sum taken off.
    std::vector<ExactSum> slLows(groups.size()), jeLows(groups.size());
    for (const Keyed& k : keyed) {
        slLows[k.group].add(k.sl);
        jeLows[k.group].add(k.je);
    }
    std::vector<SqlParams> rows, uncosted;
    rows.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        const double sl = g.sl.value(), je = g.je.value();
        slLows[i].add(-sl);
        jeLows[i].add(-je);
        ExactSum cost, costLow;
        for (const std::uint32_t id : g.costGroups) {
            const CostGroup& c = costGroups[id];
            const double quantity = c.sl.value();
            cost.add(quantity * c.unitCost);
            costLow.add(quantity * c.unitCost);
            if (!c.costed)
                uncosted.push_back({std::string(totals.kind), month, g.entity, g.src, c.t, c.code, c.sp, c.cm, quantity});
        }
        costLow.add(-cost.value());
        SqlParams out{month, g.entity};
        if (pure) out.push_back(g.src);
        out.insert(out.end(), {g.t, g.code, sl, je, slLows[i].value(), jeLows[i].value(), g.n, cost.value(),
                               costLow.value()});
        rows.push_back(std::move(out));
    }

    std::vector<std::string> columns{"months", "entity"};
    if (pure) columns.push_back("src");
    columns.insert(columns.end(), {"djtypebh", "code", "sl", "je", "sl_low", "je_low", "n", "cb", "cb_low"});
    // Every entity named, so the month's rows are found through the index
    // led by the entity.
    return ReplaceRows(db, totals.table, columns, "entity IN ('khdm', 'spdm', 'zydm') AND months = ?",
                       SqlParams{month}, rows) &&
           ReplaceRows(db, "uncosted_month_totals",
                       {"totals", "months", "entity", "src", "djtypebh", "code", "spdm", "cm", "sl"},
                       "totals = ? AND entity IN ('khdm', 'spdm', 'zydm') AND months = ?",
                       SqlParams{std::string(totals.kind), month}, uncosted);
}

bool RebuildSales(TORVO_BaseDataModule& db, const std::string& month) {
    for (const SalesTotals& totals : kSalesTotals)
        if (!RebuildSalesTotals(db, totals, month)) return false;
    return true;
}

// Only what the unit costs of some products (cost_stale_products) move in a
// month's sales and pure-sales totals: each code's cost moves by its rows'
// quantities of those products times the change of their unit cost, from
// the cost the totals were built with (kept with the mark) to the one of
// now, and the quantities of those products left uncosted are written
// again. Only the month's rows of those products are read.
bool RebuildSalesCosts(TORVO_BaseDataModule& db, const std::string& month) {
    // ?5 is the table's name in uncosted_month_totals, ?6 the family's.
    SqlParams params = SalesMonth(month);
    params.emplace_back(std::string());
    params.emplace_back(FamilyOf(AnalysisTotals::Sales).name);
    const std::string products = "IN (SELECT spdm FROM cost_stale_products WHERE family = ?6 AND months = ?1)";
    for (const SalesTotals& totals : kSalesTotals) {
        const bool pure = std::string(totals.kind) == "pure";
        // The rows of the changed products, read once for both writes.
        if (!EmptyScratchTable(db, "cost_moved_rows", "src, t, kh, sp, zy, sl, je, cm") ||
            !db.ExeSQL("INSERT INTO temp.cost_moved_rows (src, t, kh, sp, zy, sl, je, cm) SELECT * FROM (" +
                           std::string(totals.rows) + ") r WHERE r.sp " + products,
                       params) ||
            !RebuildUncosted(db, totals, "SELECT * FROM temp.cost_moved_rows", params, products))
            return false;
        // Only the rows costed at the month's own unit costs carry a cost.
        const std::string moved =
            "moved AS MATERIALIZED (SELECT r.src, r.t, r.kh, r.sp, r.zy, "
            "r.sl * (ifnull(c.cb, 0) - ifnull(p.old_cb, 0)) AS d FROM temp.cost_moved_rows r "
            "JOIN cost_stale_products p ON p.family = ?6 AND p.months = ?1 AND p.spdm = r.sp "
            "LEFT JOIN t01a29 c ON c.spdm = r.sp AND c.months = ?4 WHERE r.cm IS ?4), "
            "deltas AS MATERIALIZED (SELECT entity, src, t, code, total(d) AS d FROM ("
            "SELECT 'khdm' AS entity, src, t, kh AS code, d FROM moved"
            " UNION ALL SELECT 'spdm', src, t, sp, d FROM moved"
            " UNION ALL SELECT 'zydm', src, t, zy, d FROM moved) GROUP BY entity, src, t, code)";
        if (!db.ExeSQL("WITH " + moved + " UPDATE " + totals.table +
                           " AS s SET cb = s.cb + c.d FROM deltas c "
                           "WHERE s.entity IN ('khdm', 'spdm', 'zydm') AND s.months = ?1 AND s.entity = c.entity AND " +
                           (pure ? "s.src = c.src" : "c.src = 'xs'") +
                           " AND s.code IS c.code AND s.djtypebh IS c.t AND s.code IS c.code COLLATE BINARY "
                           "AND s.djtypebh IS c.t COLLATE BINARY",
                       params) ||
            !db.ExeSQL("DELETE FROM temp.cost_moved_rows"))
            return false;
    }
    return true;
}

// A stored table's month: its key, or its date's.
constexpr char kByMonth[] = "months";
constexpr char kByDate[] = "substr(djdate, 1, 7)";

// The profit analyses' stored tables, each keyed by month.
std::vector<FamilyTable> ProfitTables() {
    std::vector<FamilyTable> tables;
    for (const profit::MonthTable& t : profit::kMonthTables) tables.push_back({t.table, kByMonth});
    return tables;
}

// What the profit analyses' month is built from: the views of the fixed
// columns, as the form of every row reads them, the vouchers of other
// income and expenses with their allocations, and the documents the
// taxes are read from with the unit costs.
std::vector<const char*> ProfitSources() {
    static const std::vector<std::pair<std::string, std::string>> fixed =
        profit::FixedViews(profit::FormOf(profit::Entity::Salesman));
    std::vector<const char*> sources;
    for (const auto& [view, column] : fixed) sources.push_back(view.c_str());
    for (const char* table : {"t05a06", "t05a07", "t05a01", "t05a02", "t05a03", "t03a01", "t03a02", "t03a08", "t03a09",
                              "t02a01", "t02a02", "t01a29"})
        sources.push_back(table);
    return sources;
}

// The receivables' mark of a row: the month of its date (a date before
// the openings' month marks that month) and its customer, as the movements
// view gives them.
std::string CustomerMonth(const std::string& date, const std::string& customer) {
    return "max(substr(" + date + ", 1, 7), '" + kFirstMonth + "') AS m, ifnull(" + customer + ", '') AS khdm";
}

// The changes of the rows the movements view (ShouldCollection) reads,
// each marking the month and customer of its movements as they were and as
// they are.
std::vector<MarkWatch> CustomerWatches() {
    const auto watch = [](const char* table, std::vector<const char*> columns, const std::string& marks) {
        return MarkWatch{.table = table, .events = kOnEvery, .columns = std::move(columns), .marks = marks,
                         .markTable = kCustomerMarks, .group = "khdm"};
    };
    // The receipts a sale line, a sales return or an opening is taken into
    // (its key is a receipt line's xsmxguid): they read its product and
    // salesman.
    const auto receiptsTaking = [](const char* key) {
        return "SELECT " + CustomerMonth("h.djdate", "h.khdm") +
               " FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = R." + key;
    };
    const std::string ownMonth = "SELECT " + CustomerMonth("R.djdate", "R.khdm");
    return {
        watch("t01a18", {"khdm", "djbh", "spdm", "zydm", "a4", "a5"},
              "SELECT '" + std::string(kFirstMonth) + "' AS m, ifnull(R.khdm, '') AS khdm"),
        watch("t01a18", {"jldm", "spdm", "zydm"}, receiptsTaking("jldm")),
        // A sale's own month, and a return's refund month.
        watch("t03a01", {"djdate", "djbh", "djtypebh", "khdm", "sfkdate", "spdm", "zydm", "a6", "kmdm"},
              ownMonth + " UNION SELECT " + CustomerMonth("coalesce(nullif(R.sfkdate, ''), R.djdate)", "R.khdm")),
        watch("t03a02", {"djbh", "spdm", "zydm", "a1", "a2"},
              "SELECT " + CustomerMonth("h.djdate", "h.khdm") + " FROM t03a01 h WHERE h.djbh = R.djbh"),
        watch("t03a02", {"mxguid", "spdm", "zydm"}, receiptsTaking("mxguid")),
        watch("t03a04", {"djdate", "djbh", "khdm"}, ownMonth),
        watch("t03a05", {"djbh", "xsmxguid", "a2", "a3"},
              "SELECT " + CustomerMonth("h.djdate", "h.khdm") + " FROM t03a04 h WHERE h.djbh = R.djbh"),
        watch("t03a07", {"djdate", "djbh", "djtypebh", "khdm", "spdm", "zydm", "a3"}, ownMonth),
        watch("t03a07", {"mxguid", "spdm", "zydm"}, receiptsTaking("mxguid")),
        // A return's refund counts while its money account exists.
        watch("t01a08", {"kmdm"},
              "SELECT DISTINCT " + CustomerMonth("coalesce(nullif(h.sfkdate, ''), h.djdate)", "h.khdm") +
                  " FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = R.kmdm"),
    };
}

}  // namespace

const std::vector<TotalsFamily>& TotalsFamilies() {
    using Db = TORVO_BaseDataModule;
    using Month = const std::string&;
    static const std::vector<TotalsFamily> families = {
        {.id = AnalysisTotals::Receivables,
         .name = "receivables",
         .stored = {{"receivable_month_totals", kByMonth}},
         .watches = CustomerWatches(),
         .sources = {"ShouldCollection"},
         .rebuild = [](Db& db, Month month, Month) { return RebuildReceivables(db, month, {}); },
         .rebuildCustomers = RebuildReceivables,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Sales,
         .name = "sales",
         .stored = {{"sales_month_totals", kByMonth}, {"pure_month_totals", kByMonth},
                    {"uncosted_month_totals", kByMonth}},
         .sources = {"t03a01", "t03a02", "pure_sales_rows", "t01a29"},
         .rebuild = [](Db& db, Month month, Month) { return RebuildSales(db, month); },
         .rebuildCosts = RebuildSalesCosts,
         .costed = {"sales_month_totals", "pure_month_totals"},
         .markedByLedger = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Profit,
         .name = "profit",
         .stored = ProfitTables(),
         .sources = ProfitSources(),
         .rebuild = [](Db& db, Month month,
                       Month) { return profit::RebuildMonth(db, month, month + "-01", NextMonth(month) + "-01"); },
         .rebuildCosts =
             [](Db& db, Month month) {
                 return profit::RebuildMonthCosts(db, month, month + "-01", NextMonth(month) + "-01");
             },
         .costed = {"profit_month_totals"},
         .markedByLedger = true,
         .readsPurchases = true,
         // The rate keys of a month (profit_rate_months) are marked apart
         // from its other totals: a period's taxes read them for every
         // month before its end, its totals only for its own months.
         .companionMark = "profitrates"},
        // The tax and salary ledgers keep every day before the openings'
        // month under it: a month before it is rebuilt as the openings'.
        {.id = AnalysisTotals::Tax,
         .name = "tax",
         .stored = {{"tax_month_totals", kByMonth}},
         .sources = {"ReceiptInvoice0414"},
         .rebuild =
             [](Db& db, Month month, Month) {
                 return RebuildLedgerMonth(db, std::max(month, std::string(kFirstMonth)), "tax_month_totals",
                                           "kpdwdm", "qcsj", "ReceiptInvoice0414");
             },
         .markedByLedger = true,
         .readsPurchases = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Payroll,
         .name = "payroll",
         .stored = {{"payroll_month_totals", kByMonth}},
         .sources = {"WageSearch0518"},
         .rebuild =
             [](Db& db, Month month, Month) {
                 return RebuildLedgerMonth(db, std::max(month, std::string(kFirstMonth)), "payroll_month_totals",
                                           "zydm", "qcje", "WageSearch0518");
             },
         .markedByLedger = true,
         .readsPurchases = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::BoxLots,
         .name = "boxlots",
         .stored = {{"box_lot_day_totals", kByDate}},
         .watches = {{"t02a01", kOnEvery, {"djdate", "djbh", "djtypebh", "ckdm"}, OwnMonth("djdate")},
                     {"t02a02", kOnEvery, {"djbh", "a1"}, HeadMonths("t02a01", "djbh")},
                     {"t03a01", kOnEvery, {"djdate", "djbh", "djtypebh", "ckkhdm"}, OwnMonth("djdate")},
                     {"t03a02", kOnEvery, {"djbh", "a1"}, HeadMonths("t03a01", "djbh")},
                     {"t03a10", kOnEvery, {"djdate", "djbh", "djtypebh", "outckdm"}, OwnMonth("djdate")},
                     {"t03a11", kOnEvery, {"djbh", "a1"}, HeadMonths("t03a10", "djbh")},
                     {"t03a12", kOnEvery, {"djdate", "djbh", "djtypebh", "ckdm"}, OwnMonth("djdate")},
                     {"t03a13", kOnEvery, {"djbh", "a1"}, HeadMonths("t03a12", "djbh")}},
         .sources = {"BoxLotPurchaseLines", "BoxLotTransferLines", "BoxLotSaleLines", "BoxLotAdjustmentLines"},
         .rebuild = [](Db& db, Month month, Month) { return RebuildBoxLots(db, month); },
         .readsPurchases = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Expenses,
         .name = "expenses",
         .stored = {{"expense_rows", kByDate}, {"expense_code_totals", kByMonth}},
         .ownMarks = {{"expense_lines_stale", kByDate}},
         .sources = {"GetFytj", "accrued_expense_rows", "commission_expense_rows"},
         .rebuild = [](Db& db, Month, Month mark) { return RebuildExpenseMark(db, mark); },
         .markedByLedger = true,
         .readsPurchases = true,
         .marksDays = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Purchases,
         .name = "purchases",
         .stored = {{"purchase_month_totals", kByMonth}},
         .watches = {{"t02a01", kOnEvery, {"djdate", "djbh", "djtypebh", "gysdm"}, OwnMonth("djdate")},
                     {"t02a02", kOnEvery, {"djbh", "spdm", "a1", "a2"}, HeadMonths("t02a01", "djbh")}},
         .sources = {"t02a01", "t02a02"},
         .rebuild = [](Db& db, Month month, Month) { return RebuildPurchases(db, month); },
         .readsPurchases = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::StatementDays,
         .name = "statementdays",
         .stored = {{"receivable_statement_days", kByDate}},
         .watches = CustomerWatches(),
         .sources = {"ShouldCollection"},
         .rebuild = [](Db& db, Month month, Month) { return RebuildStatementDays(db, month, {}); },
         .rebuildCustomers = RebuildStatementDays,
         .caughtUpByCostThread = true},
    };
    return families;
}

const TotalsFamily& FamilyOf(AnalysisTotals id) {
    for (const TotalsFamily& family : TotalsFamilies())
        if (family.id == id) return family;
    throw std::logic_error("a family of stored totals without its entry");
}

namespace {

// A stretch of days the ledger totals are rebuilt for: a whole month, or
// one day (every time of it). ?1 is the month, [?2, ?3) the days.
struct Days {
    std::string month, first, next;
    // A day whose change is lines of generated documents alone: the
    // expense rows take again only those lines (expense_lines_stale).
    bool linesOnly = false;
    SqlParams params() const { return {month, first, next}; }
    bool oneDay() const { return !next.empty() && next.back() == '~'; }
};
Days MonthDays(const std::string& month) { return {month, FirstRebuiltDay(month), NextMonth(month) + "-01"}; }
Days OneDay(const std::string& day, bool linesOnly = false) { return {day.substr(0, 7), day, day + "~", linesOnly}; }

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
// commas) and taken from the sums through the joins of the views' arms
// that read them.
std::string WithoutSummedDocuments(bool apart) {
    return apart ? " AND (djtypebh NOT IN ('1001', '1103') OR instr(?4, ',' || djtypebh || ':' || djbh || ',') = 0)"
                 : "";
}
std::string InsertPlDays(bool apart) {
    return "INSERT INTO pl_day_totals (djdate, bh, kmdm, je, n) "
           "SELECT d, bh, kmdm, total(je), sum(n) FROM ("
           " SELECT substr(djdate, 1, 10) AS d, bh, kmdm, je, 1 AS n FROM pl_rows"
           " WHERE djdate >= ?2 AND djdate < ?3 AND bh <> '3001'" +
           WithoutSummedDocuments(apart) +
           (apart ? " UNION ALL SELECT substr(s.djdate, 1, 10), k.bh, s.kmdm, s.je, s.n"
                    " FROM temp.generated_document_sums s JOIN t01a08 k ON k.kmdm = s.kmdm"
                    " WHERE s.djtypebh = '1001' AND k.bh <> '3001'"
                    " UNION ALL SELECT s.djdate, '3002005', (SELECT kmdm FROM t01a08 WHERE bh = '3002005'), s.je, s.n"
                    " FROM temp.generated_document_sums s WHERE s.djtypebh = '1103'"
                  : "") +
           ") GROUP BY d, bh, kmdm";
}
std::string InsertBsDays(bool apart) {
    return "INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n) "
           "SELECT d, bh, kmdm, total(qc), total(dr), total(cr), sum(n) FROM ("
           " SELECT substr(djdate, 1, 10) AS d, bh, kmdm, qc, dr, cr, 1 AS n FROM gl_bs_legs"
           " WHERE djdate >= ?2 AND djdate < ?3"
           " AND NOT (bh = '1003' AND djtypebh IN ('201', '202', '203') AND mxguid IS NOT djbh)" +
           WithoutSummedDocuments(apart) +
           (apart ? " UNION ALL SELECT substr(s.djdate, 1, 10), p.bh, p.kmdm, 0.0, 0.0, s.je, s.n"
                    " FROM temp.generated_document_sums s JOIN t01a08 k ON k.kmdm = s.kmdm"
                    " JOIN acct_accrual_payable p ON p.rule_kmdm = s.kmdm"
                    " WHERE s.djtypebh = '1001' AND substr(k.bh, 1, 1) = '3'"
                    " UNION ALL SELECT s.djdate, '2004', (SELECT kmdm FROM t01a08 WHERE bh = '2004'), 0.0, 0.0,"
                    " s.je, s.n FROM temp.generated_document_sums s WHERE s.djtypebh = '1103'"
                  : "") +
           ") GROUP BY d, bh, kmdm";
}

// The generated documents of the days [?2, ?3) summed once each into
// temp.generated_document_sums: the periodic accrual documents (type
// '1001', no source document of their own) dated in them, and the periodic
// commission documents (type '1103') of the salary months whose last day is
// in them, which the wages count on that day, those whose lines are none
// below zero (the wages payable take a line's sign). Answers each
// "type:number" between commas in `numbers`, or "" when the day statements
// are to read them through the views: when there are none, or when an
// accrual document is on the tax or the wage account, whose
// income-statement rows other arms of the balance legs read too.
bool SumGeneratedDocuments(TORVO_BaseDataModule& db, const SqlParams& range, std::string& numbers) {
    numbers.clear();
    DataSet summed;
    if (!EmptyScratchTable(db, "generated_document_sums", "djbh, djdate, djtypebh, kmdm, ytdx, jsrdm, je, n") ||
        !db.ExeSQL("INSERT INTO temp.generated_document_sums (djbh, djdate, djtypebh, kmdm, ytdx, jsrdm, je, n) "
                   "SELECT h.djbh, h.djdate, h.djtypebh, h.kmdm, ifnull(h.ytdx, ''), ifnull(h.jsrdm, ''), "
                   "total(l.a4), count(*) FROM t05a12 h JOIN t05a13 l ON l.djbh = h.djbh "
                   "WHERE h.djdate >= ?2 AND h.djdate < ?3 AND h.djtypebh = '1001' AND ifnull(h.ywdjbh, '') = '' "
                   "AND instr(h.djbh, ',') = 0 GROUP BY h.djbh",
                   range) ||
        !db.ExeSQL("INSERT INTO temp.generated_document_sums (djbh, djdate, djtypebh, je, n) "
                   "SELECT c.djbh, m.last, c.djtypebh, total(cl.a4), count(*) FROM "
                   "(SELECT gzmonth || '-01' AS first, date(gzmonth || '-01', '+1 month', '-1 day') AS last "
                   " FROM (SELECT DISTINCT gzmonth FROM t05a24)) m "
                   "JOIN t05a21 c ON c.djdate >= m.first AND c.djdate <= m.last "
                   "JOIN t05a22 cl ON cl.djbh = c.djbh "
                   "WHERE m.last >= ?2 AND m.last < ?3 AND c.djtypebh = '1103' AND ifnull(c.ywdjbh, '') = '' "
                   "AND instr(c.djbh, ',') = 0 GROUP BY c.djbh HAVING min(ifnull(cl.a4, 0)) >= 0",
                   range) ||
        db.ExeSQL(summed,
                  "SELECT ',' || group_concat(djtypebh || ':' || djbh, ',') || ',' AS numbers, "
                  "EXISTS (SELECT 1 FROM temp.generated_document_sums s JOIN t01a08 k ON k.kmdm = s.kmdm "
                  "WHERE s.djtypebh = '1001' AND k.bh IN ('3004', '3002005')) AS elsewhere "
                  "FROM temp.generated_document_sums") < 0)
        return false;
    if (!summed.isEmpty() && !summed.field("numbers").isNull() && summed.field("elsewhere").asInteger() == 0)
        numbers = summed.field("numbers").asString();
    return true;
}

// The accrual rows of the days [?2, ?3) (rows) with their sums; the
// periodic accrual documents' rows come from their sums when `apart` (see
// InsertPlDays).
std::string AccrualDays(bool apart) {
    return std::string(
               "rows AS MATERIALIZED (SELECT djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, qcje, ytje, zfje"
               " FROM EstimateExtract0511 WHERE djdate >= ?2 AND djdate < ?3") +
           WithoutSummedDocuments(apart) +
           (apart ? " UNION ALL SELECT s.djdate, s.djbh, s.djtypebh,"
                    " (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = s.djtypebh), s.kmdm, s.ytdx, s.jsrdm,"
                    " s.je, s.je, 0.0 FROM temp.generated_document_sums s WHERE s.djtypebh = '1001'"
                  : "") +
           "), " + kAccrualSums;
}

// Undistributed profit's leg of each day: the day's income and expense
// totals just built (those valued at unit costs, or the others), summed
// over again.
bool InsertProfitLegs(TORVO_BaseDataModule& db, const Days& days, int costs) {
    SqlParams params = days.params();
    params.emplace_back(std::int64_t{costs});
    return db.ExeSQL("INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n, costs) "
                     "SELECT djdate, '5002', (SELECT kmdm FROM t01a08 WHERE bh = '5002'), 0.0, "
                     "total(CASE WHEN substr(bh, 1, 1) = '3' THEN je ELSE 0.0 END), "
                     "total(CASE WHEN substr(bh, 1, 1) = '4' THEN je ELSE 0.0 END), sum(n), ?4 "
                     "FROM pl_day_totals WHERE djdate >= ?2 AND djdate < ?3 AND costs = ?4 "
                     "AND substr(bh, 1, 1) IN ('3', '4') GROUP BY djdate",
                     params);
}

// The quantities of the sales lines of the days per day and product, sold
// and returned, from which their cost legs are valued.
bool RebuildCostQuantities(TORVO_BaseDataModule& db, const Days& days) {
    return db.ExeSQL("DELETE FROM sales_cost_quantities WHERE djdate >= ?2 AND djdate < ?3", days.params()) &&
           db.ExeSQL("INSERT INTO sales_cost_quantities (djdate, spdm, sold, returned, sold_n, returned_n) "
                     "SELECT substr(h.djdate, 1, 10), l.spdm, "
                     "total(CASE WHEN h.djtypebh <> '203' THEN ifnull(l.a1, 0) ELSE 0.0 END), "
                     "total(CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) ELSE 0.0 END), "
                     "sum(h.djtypebh <> '203'), sum(h.djtypebh = '203') "
                     "FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh WHERE h.djtypebh IN ('201', '202', '203') "
                     "AND h.djdate >= ?2 AND h.djdate < ?3 GROUP BY 1, l.spdm",
                     days.params());
}

// The rows of the days valued at the products' unit costs, stored apart
// (costs = 1) so that a cost run rebuilds only them: the cost of sales, the
// stock the sales take and the returns bring back, and undistributed
// profit's part of them, each product's quantities of a day at its unit
// cost of the day's month.
bool InsertCostLegs(TORVO_BaseDataModule& db, const Days& days) {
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
                     "WHERE q.djdate >= max(?2, ?1 || '-01') AND q.djdate < ?3 GROUP BY q.djdate",
                     params) &&
           db.ExeSQL("INSERT INTO pl_day_totals (djdate, bh, kmdm, je, n, costs) "
                     "SELECT djdate, '3001', (SELECT kmdm FROM t01a08 WHERE bh = '3001'), sold - returned, n, 1 "
                     "FROM temp.cost_legs_of_days") &&
           db.ExeSQL("INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n, costs) "
                     "SELECT djdate, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0, returned, sold, n, 1 "
                     "FROM temp.cost_legs_of_days") &&
           db.ExeSQL("DELETE FROM temp.cost_legs_of_days") && InsertProfitLegs(db, days, 1);
}

// Deletes the ledger's day totals of the days (only those valued at unit
// costs with `costsOnly`).
bool DeleteLedgerDays(TORVO_BaseDataModule& db, const Days& days, bool costsOnly) {
    const std::string cond = std::string(" WHERE djdate >= ?2 AND djdate < ?3") + (costsOnly ? " AND costs = 1" : "");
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
    const std::string day = days.oneDay() ? (days.linesOnly ? days.first + kLinesMark : days.first) : days.month;
    std::string marks;
    SqlParams params;
    const auto add = [&](const char* family, const std::string& mark) {
        marks += marks.empty() ? "SELECT ? AS family, ? AS mark" : " UNION ALL SELECT ?, ?";
        params.insert(params.end(), {std::string(family), mark});
    };
    for (const TotalsFamily& family : TotalsFamilies()) {
        if (!family.markedByLedger || (!salesSide && !family.readsPurchases)) continue;
        add(family.name, family.marksDays ? day : days.month);
        if (*family.companionMark) add(family.companionMark, days.month);
    }
    if (marks.empty()) return true;
    params.emplace_back(days.month);
    return db.ExeSQL("INSERT INTO analysis_totals_stale (family, months) SELECT f.family, f.mark FROM (" + marks +
                         ") f WHERE NOT EXISTS (SELECT 1 FROM analysis_totals_stale s "
                         "WHERE s.family = f.family AND s.months IN (?, f.mark))",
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

// The ledger totals of the days rebuilt from the views (a day, or a whole
// month), the month's totals summed again from its days, and the month left
// marked for the analyses (without `salesSide`, only those purchases feed).
// The openings' month takes the days before it too: each month of those
// days, as they were and as they are, is left marked for the analyses as
// well, which keep them under their own months.
bool Rebuild(TORVO_BaseDataModule& db, const Days& days, bool salesSide = true) {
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
           db.ExeSQL("WITH " + AccrualDays(apart) + " INSERT INTO accrual_day_totals "
                     "(djdate, djbh, djtypebh, djname, kmdm, ytdx, jsrdm, qc, yt, zf, qc_low, yt_low, zf_low) "
                     "SELECT s.djdate, s.djbh, s.djtypebh, s.djname, s.kmdm, s.ytdx, s.jsrdm, s.qc, s.yt, s.zf, "
                     "l.qc, l.yt, l.zf FROM sums s JOIN lows l ON l.djdate = s.djdate AND l.djbh IS s.djbh "
                     "AND l.djtypebh IS s.djtypebh AND l.djname IS s.djname AND l.kmdm IS s.kmdm "
                     "AND l.ytdx IS s.ytdx AND l.jsrdm IS s.jsrdm",
                     withSummed) &&
           SumMonth(db, days.month, false) && MarkAnalysesStale(db, days, salesSide) &&
           (!earlierDays || MarkEarlierMonths(db, days, earlierMonths, salesSide));
}

// A month whose unit costs changed: only its rows valued at unit costs are
// rebuilt, from the stored quantities. Of the analyses only the sales and
// profit totals carry costs, marked by product when the costs were written.
bool RebuildCosts(TORVO_BaseDataModule& db, const std::string& month) {
    const Days days = MonthDays(month);
    return DeleteLedgerDays(db, days, true) && InsertCostLegs(db, days) && SumMonth(db, month, true);
}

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
         (!family.marksCustomers() || costsOnly ||
          db.ExeSQL(std::string("DELETE FROM ") + kCustomerMarks + " WHERE family = ? AND months = ?", marked));
    return EndTransaction(db, ok);
}

// Past this many customers marked in a month, the month is rebuilt whole:
// one read of the month costs less than a read of each customer's rows.
constexpr std::size_t kMostCustomersApart = 64;

// The rows of the customers marked in a month of a family marked by
// customer rebuilt and their marks taken, in a transaction of its own.
bool RebuildFamilyCustomers(TORVO_BaseDataModule& db, const TotalsFamily& family, const std::string& month) {
    db.BeginTrans();
    const SqlParams marked{std::string(family.name), month};
    std::vector<std::string> customers;
    bool ok = db.ExeSQLRows(std::string("SELECT khdm FROM ") + kCustomerMarks + " WHERE family = ?1 AND months = ?2",
                            marked, [&](sqlite3_stmt* row) { customers.emplace_back(ColumnText(row, 0)); });
    if (ok && !customers.empty() && IsMonth(month))
        ok = customers.size() > kMostCustomersApart ? family.rebuild(db, month, month)
                                                    : family.rebuildCustomers(db, month, customers);
    ok = ok && db.ExeSQL(std::string("DELETE FROM ") + kCustomerMarks + " WHERE family = ?1 AND months = ?2", marked);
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
    // customer. No customer names what moved: the latter have each month
    // marked whole.
    const std::string outside = " NOT IN (SELECT months FROM month_totals_stale)";
    for (const TotalsFamily& family : TotalsFamilies()) {
        if (!family.markedByLedger && !family.marksCustomers()) continue;
        for (const auto* tables : {&family.stored, &family.ownMarks})
            for (const FamilyTable& table : *tables)
                if (!db.ExeSQL(std::string("DELETE FROM ") + table.name + " WHERE " + table.monthOf + outside))
                    return false;
        if (family.marksCustomers())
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

}  // namespace

void AppendValueKey(sqlite3_stmt* row, int column, std::string& key) {
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_NULL: key += 'N'; break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: AppendNumberKey(sqlite3_column_double(row, column), key); break;
        default:
            AppendTextKey(sqlite3_column_type(row, column) == SQLITE_TEXT ? 'T' : 'B', ColumnText(row, column), key);
    }
}

bool ReplaceRows(TORVO_BaseDataModule& db, const std::string& table, const std::vector<std::string>& columns,
                 const std::string& where, const SqlParams& whereParams, const std::vector<SqlParams>& rows) {
    std::string stored = "SELECT rowid";
    for (const std::string& column : columns) stored += ", " + column;
    return ReplaceRowsByValue(db, table, columns, stored + " FROM " + table + " WHERE " + where, whereParams, rows);
}

bool ReplaceRowsBySelect(TORVO_BaseDataModule& db, const std::string& table, const std::vector<std::string>& columns,
                         const std::string& where, const SqlParams& whereParams, const std::string& select,
                         const SqlParams& selectParams) {
    std::vector<SqlParams> rows;
    if (!db.ExeSQLRows(select, selectParams, [&](sqlite3_stmt* row) {
            SqlParams values;
            values.reserve(columns.size());
            for (int i = 0; i < static_cast<int>(columns.size()); ++i) values.push_back(sqlValueOf(ColumnCell(row, i)));
            rows.push_back(std::move(values));
        }))
        return false;
    return ReplaceRows(db, table, columns, where, whereParams, rows);
}

std::string UnitCostMonth(const std::string& month) { return month.substr(0, 4) + month.substr(5, 2); }

bool EmptyScratchTable(TORVO_BaseDataModule& db, const std::string& name, const std::string& columns) {
    return db.ExeSQL("CREATE TEMP TABLE IF NOT EXISTS " + name + " (" + columns + ")") &&
           db.ExeSQL("DELETE FROM temp." + name);
}

namespace {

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
// the months of the families marked by customer whole).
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
    // of the months above; one marked by customer takes the mark of every
    // month from the ledger's refresh, which spreads it.
    if (totals.markedByLedger && !RefreshLedgerFor(db, firstMonth, lastMonth)) return false;
    if (totals.marksCustomers() && !SpreadEveryMonthMark(db)) return false;
    if (totals.carriesCosts() && !DropIdleCostMarks(db, totals)) return false;
    // The months rebuilt whole first (which takes their cost and customer
    // marks too), then the months where only some products' unit costs
    // changed, then those where only some customers' rows did.
    enum MarkKind : std::int64_t { kWholeMonth, kCosts, kCustomers };
    const std::string costMarks = totals.carriesCosts()
                                      ? " UNION ALL SELECT months, 1 FROM cost_stale_products WHERE family = ?1"
                                      : "";
    const std::string customerMarks =
        totals.marksCustomers() ? std::string(" UNION ALL SELECT months, 2 FROM ") + kCustomerMarks + " WHERE family = ?1"
                                : "";
    return RebuildEachMark(db,
                           "SELECT months, kind FROM (SELECT months, 0 AS kind FROM analysis_totals_stale "
                           "WHERE family = ?1" + costMarks + customerMarks +
                           ") WHERE substr(months, 1, 7) >= ?2 AND substr(months, 1, 7) <= ?3 "
                           "ORDER BY kind, months LIMIT 1",
                           SqlParams{std::string(totals.name), firstMonth, lastMonth}, [&](DataSet& stale) {
                               const std::string month = stale.field("months").asString();
                               const std::int64_t kind = stale.field("kind").asInteger();
                               if (kind == kCustomers) return RebuildFamilyCustomers(db, totals, month);
                               return RebuildFamilyMonth(db, totals, month, kind == kCosts);
                           });
}

bool RenumberGeneratedDocument(TORVO_BaseDataModule& db, const std::string& from, const std::string& to,
                               const std::function<bool()>& renumber) {
    const SqlParams numbers{from, to};
    // The days the document's line marks fall on, and whether each had a
    // mark of lines of generated documents before (another document's).
    auto markedDays = [&](std::set<std::string>& days) {
        return db.ExeSQLRows("SELECT DISTINCT djdate FROM expense_lines_stale WHERE djbh IN (?1, ?2)", numbers,
                             [&](sqlite3_stmt* row) { days.emplace(ColumnText(row, 0)); });
    };
    std::set<std::string> pending;
    if (!markedDays(pending)) return false;
    if (!pending.empty()) return renumber();
    std::set<std::string> linesMarked;
    if (!db.ExeSQLRows("SELECT months FROM month_totals_stale WHERE months LIKE '%' || ?", SqlParams{std::string(1, kLinesMark)},
                       [&](sqlite3_stmt* row) { linesMarked.emplace(ColumnText(row, 0)); }))
        return false;
    // The lines' own update triggers mark nothing for a change of their
    // number to the one renumbered_documents holds.
    if (!db.ExeSQL("INSERT INTO renumbered_documents (djbh) VALUES (?)", SqlParams{to})) return false;
    const bool renumbered = renumber();
    if (!db.ExeSQL("DELETE FROM renumbered_documents WHERE djbh = ?", SqlParams{to}) || !renumbered) return false;
    std::set<std::string> days;
    if (!markedDays(days) ||
        !db.ExeSQL("DELETE FROM expense_lines_stale WHERE djbh IN (?1, ?2)", numbers) ||
        !db.ExeSQL("UPDATE expense_rows SET djbh = ?2 WHERE djbh = ?1", numbers) ||
        !db.ExeSQL("UPDATE accrual_day_totals SET djbh = ?2 WHERE djbh = ?1", numbers))
        return false;
    // A day's mark of lines that only the renumbering set goes with its
    // line marks.
    for (const std::string& day : days) {
        const std::string mark = day + kLinesMark;
        if (!linesMarked.count(mark) &&
            !db.ExeSQL("DELETE FROM month_totals_stale WHERE months = ?1 AND NOT EXISTS "
                       "(SELECT 1 FROM expense_lines_stale WHERE djdate = ?2)",
                       SqlParams{mark, day}))
            return false;
    }
    return true;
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

// An empty range of days: bounds that sort after and before every date.
// They are texts, not "9" and "0": the date columns have numeric affinity,
// so a bare number would be compared as one.
constexpr const char* kNoDayAfter = kAfterLastMonth;
constexpr const char* kNoDayBefore = kBeforeFirstMonth;

std::string ListedExpenseRows(const std::string& alias) {
    return alias + ".je <> 0 AND " + alias + ".djbh <> '' AND ifnull(" + alias + ".djdate, '') <> ''";
}

MonthSplit SplitByMonths(const std::string& first, const std::string& last) {
    MonthSplit s;
    const std::string fm = first.substr(0, 7), lm = last.substr(0, 7);
    // Whole months start at the first month when the period starts on its
    // first day, else at the next; likewise they end at the last month
    // when the period ends on its last day.
    s.firstMonth = first.substr(8, 2) == "01" ? fm : NextMonth(fm);
    s.lastMonth = last.substr(0, 10) == LastDay(lm) ? lm : PreviousMonth(lm);
    if (s.firstMonth > s.lastMonth) {
        // No whole month: the days are read from the rows.
        s.headFirst = first;
        s.headLast = last;
        s.tailFirst = kNoDayAfter;
        s.tailLast = kNoDayBefore;
        return s;
    }
    s.headFirst = first;
    s.headLast = s.firstMonth == fm ? kNoDayBefore : LastDay(fm);
    s.tailFirst = s.lastMonth == lm ? kNoDayAfter : lm + "-01";
    s.tailLast = last;
    return s;
}

namespace {

// The parts of a period: the totals' months, then the day totals' days at
// each end. Every part carries the same account condition, its parameters
// bound at each place. With `skipEmpty` an end without days is left out.
std::string Parts(const MonthSplit& s, const std::string& totals, const std::string& totalColumns,
                  const std::string& days, const std::string& dayColumns, const std::string& accounts,
                  const SqlParams& accountParams, SqlParams& params, bool skipEmpty,
                  const std::string& dayGroup = "") {
    const std::string cond = accounts.empty() ? "" : " AND (" + accounts + ")";
    auto add = [&](const std::string& a, const std::string& b) {
        params.insert(params.end(), {a, b});
        params.insert(params.end(), accountParams.begin(), accountParams.end());
    };
    add(s.firstMonth, s.lastMonth);
    std::string sql = "(SELECT " + totalColumns + " FROM " + totals + " WHERE months BETWEEN ? AND ?" + cond;
    for (const auto& [first, last] : {std::pair{s.headFirst, s.headLast}, std::pair{s.tailFirst, s.tailLast}}) {
        if (skipEmpty && first > last) continue;
        add(first, last);
        sql += " UNION ALL SELECT " + dayColumns + " FROM " + days + " WHERE djdate >= ? AND djdate <= ?" + cond +
               dayGroup;
    }
    return sql + ")";
}

}  // namespace

std::string PlRowsOver(const std::string& first, const std::string& last, const std::string& accounts,
                       SqlParams& params) {
    if (first.empty() && last.empty()) {
        const std::string cond = accounts.empty() ? "" : " WHERE " + accounts;
        return "(SELECT bh, kmdm, je FROM pl_month_totals" + cond + ")";
    }
    return Parts(SplitByMonths(first, last), "pl_month_totals", "bh, kmdm, je", "pl_day_totals", "bh, kmdm, je",
                 accounts, {}, params, false);
}

std::string GlBsUpTo(const std::string& last, const std::string& accounts, SqlParams& params) {
    if (last.empty()) return GlBsUpTo(last, accounts, {}, params);
    return Parts(SplitByMonths(kEarliestDay, last), "bs_month_totals",
                 "bh, kmdm, qc, dr, cr, n", "bs_day_totals", "bh, kmdm, qc, dr, cr, n", accounts, {}, params, false);
}

std::string GlBsUpTo(const std::string& last, const std::string& accounts, const SqlParams& accountParams,
                     SqlParams& params) {
    if (last.empty()) {
        const std::string cond = accounts.empty() ? "" : " WHERE " + accounts;
        params.insert(params.end(), accountParams.begin(), accountParams.end());
        return "(SELECT bh, kmdm, qc, dr, cr, n FROM bs_month_totals" + cond + ")";
    }
    return Parts(SplitByMonths(kEarliestDay, last), "bs_month_totals",
                 "bh, kmdm, qc, dr, cr, n", "bs_day_totals", "bh, kmdm, qc, dr, cr, n", accounts, accountParams,
                 params, true);
}

std::string StoredMonthSums(const std::string& table, const std::string& where, const std::string& leading) {
    return "SELECT " + leading + "qc AS v FROM " + table + where + " UNION ALL SELECT " + leading + "qc_low FROM " +
           table + where;
}

std::string GlBsMonths(const std::string& first, const std::string& last, const std::string& accounts,
                       const SqlParams& accountParams, SqlParams& params) {
    return Parts(SplitByMonths(first, last), "bs_month_totals", "months, bh, kmdm, qc, dr, cr, n", "bs_day_totals",
                 "substr(djdate, 1, 7), bh, kmdm, total(qc), total(dr), total(cr), sum(n)", accounts,
                 accountParams, params, true, " GROUP BY 1, bh, kmdm");
}

}  // namespace orvo
