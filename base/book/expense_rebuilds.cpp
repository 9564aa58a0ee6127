// The expenses family: the stored expense rows and the counts and sums per
// code, rebuilt by month, by day or by the marked lines of a day.
#include "base/book/totals_internal.h"

#include <sqlite3.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/book/totals_families.h"
#include "common/json.h"
#include "data/row_values.h"

namespace orvo {

using namespace totals_detail;

namespace {

// The columns of a stored expense row, as GetFytj gives them.
constexpr const char* kExpenseColumnNames[] = {"djdate", "djtypebh", "djbh", "kmdm", "khdm",
                                               "spdm",   "zydm",     "je",   "mxguid"};

// The columns as a list, each after `prefix` and before `suffix`.
std::string ExpenseColumns(const std::string& prefix = "", const std::string& suffix = "") {
    std::string list;
    for (const char* column : kExpenseColumnNames) list += (list.empty() ? "" : ", ") + prefix + column + suffix;
    return list;
}

// A stored or generated expense row as such a key.
void ExpenseRowKey(sqlite3_stmt* row, int firstColumn, std::string& key) {
    RowValueKey(row, firstColumn, static_cast<int>(std::size(kExpenseColumnNames)), key);
}

// The codes the detail orders by name, each the column of its entity in
// expense_code_totals.
constexpr const char* kExpenseCodeColumns[] = {"khdm", "spdm", "zydm"};

// The month's (?1) count and sums of each code of `column` whose rows
// changed, made again from its stored count and sums and the changes
// temp.expense_code_moves holds (a row gone counts -1 and its amount
// negated, a row come +1): a busy month has a hundred thousand rows, and
// summing again every row of each code a rebuild touched costs far more
// than the few rows a save moves. The sum is taken as a rebuild takes it
// from the rows, with what it leaves out beside it, so that the two read
// the same. A code matches its totals' row as written, NULL included.
std::string MovedExpenseCodeTotals(const std::string& column) {
    const std::string entity = "'" + column + "'";
    const std::string stored = " FROM (SELECT DISTINCT code FROM temp.expense_code_moves WHERE entity = " + entity +
                               ") t JOIN expense_code_totals x ON x.entity = " + entity +
                               " AND x.months = ?1 AND x.code IS t.code";
    return "WITH e AS MATERIALIZED (SELECT code, n, je FROM temp.expense_code_moves WHERE entity = " + entity +
           " UNION ALL SELECT x.code, x.n, x.je" + stored + " UNION ALL SELECT x.code, 0, x.je_low" + stored +
           "), s AS MATERIALIZED (SELECT code, sum(n) AS n, total(je) AS je FROM e GROUP BY code), "
           "l AS (SELECT code, total(je) AS je FROM (SELECT code, je FROM e UNION ALL SELECT code, -je FROM s) "
           "GROUP BY code) INSERT INTO temp.expense_code_sums (entity, code, n, je, je_low) SELECT " + entity +
           ", s.code, s.n, s.je, l.je FROM s JOIN l ON l.code IS s.code";
}

// The keys of a row's document (its number, day and type, each as written)
// in expense_documents, of its codes in expense_codes.
std::string DocumentKeyOf(const std::string& row) {
    return "(SELECT min(d.id) FROM expense_documents d WHERE d.djbh IS " + row + ".djbh AND d.djdate IS " + row +
           ".djdate AND d.djbh IS " + row + ".djbh COLLATE BINARY AND d.djdate IS " + row +
           ".djdate COLLATE BINARY AND d.djtypebh IS " + row + ".djtypebh COLLATE BINARY)";
}
std::string CodeKeyOf(const std::string& code) {
    return "(SELECT c.id FROM expense_codes c WHERE c.code = " + code + " COLLATE BINARY)";
}

// The stored rows of the listed row keys (?1, a JSON array) deleted, and
// with them each document no row names any more.
bool DeleteExpenseRows(TORVO_BaseDataModule& db, const SqlParams& rowids) {
    return EmptyScratchTable(db, "expense_documents_left", "id INTEGER PRIMARY KEY") &&
           db.ExeSQL("INSERT OR IGNORE INTO temp.expense_documents_left (id) SELECT doc FROM expense_entries "
                     "WHERE rowid IN (SELECT value FROM json_each(?1))",
                     rowids) &&
           db.ExeSQL("DELETE FROM expense_entries WHERE rowid IN (SELECT value FROM json_each(?1))", rowids) &&
           db.ExeSQL("DELETE FROM expense_documents WHERE id IN (SELECT l.id FROM temp.expense_documents_left l "
                     "WHERE NOT EXISTS (SELECT 1 FROM expense_entries e WHERE e.doc = l.id))");
}

// The stored rows of the listed row keys (?1, a JSON array) that differ
// from a row kept aside in temp.expense_rows_month in their amount alone
// take that row's amount in place, and the pair leaves both lists
// (`rowids` keeps the rest): a regenerated period moves the amounts of
// hundreds of lines, and deleting and writing each row again touches every
// index of the rows, none of which holds the amount.
bool ChangeAmountsInPlace(TORVO_BaseDataModule& db, Json& rowids) {
    std::string others;
    for (const char* column : kExpenseColumnNames)
        if (std::string_view(column) != "je") others += (others.empty() ? "" : ", ") + std::string(column);
    const int count = static_cast<int>(std::size(kExpenseColumnNames)) - 1;
    RowsByValue left;
    if (!ReadRowsByValue(db, "SELECT rowid, " + others + " FROM expense_rows WHERE rowid IN "
                         "(SELECT value FROM json_each(?1))",
                         SqlParams{rowids.dump()}, count, left))
        return false;
    Json pairs = Json::array();
    std::string key;
    if (!db.ExeSQLRows("SELECT rowid, " + others + " FROM temp.expense_rows_month", {}, [&](sqlite3_stmt* row) {
            RowValueKey(row, 1, count, key);
            const auto partner = left.find(key);
            if (partner == left.end() || partner->second.empty()) return;
            Json pair = Json::array();
            pair.push_back(Json(partner->second.back()));
            pair.push_back(Json(static_cast<std::int64_t>(sqlite3_column_int64(row, 0))));
            pairs.push_back(std::move(pair));
            partner->second.pop_back();
        }))
        return false;
    if (pairs.size() == 0) return true;
    const SqlParams paired{pairs.dump()};
    rowids = LeftOverRowids(left);
    return db.ExeSQL("UPDATE expense_entries SET je = m.je FROM (SELECT json_extract(value, '$[0]') AS stored, "
                     "json_extract(value, '$[1]') AS aside FROM json_each(?1)) c CROSS JOIN "
                     "temp.expense_rows_month m ON m.rowid = c.aside WHERE expense_entries.rowid = c.stored",
                     paired) &&
           db.ExeSQL("DELETE FROM temp.expense_rows_month WHERE rowid IN "
                     "(SELECT json_extract(value, '$[1]') FROM json_each(?1))",
                     paired);
}

// The rows kept aside in temp.expense_rows_month written as stored rows:
// their codes and documents not yet known first, then the rows by their
// keys.
bool WriteExpenseRows(TORVO_BaseDataModule& db) {
    std::string codes, keys;
    for (const char* column : {"kmdm", "khdm", "spdm", "zydm"}) {
        codes += std::string(codes.empty() ? "" : " UNION ALL ") + "SELECT " + column +
                 " AS code FROM temp.expense_rows_month";
        keys += ", " + CodeKeyOf(std::string("m.") + column);
    }
    return db.ExeSQL("INSERT INTO expense_codes (code) SELECT DISTINCT code COLLATE BINARY FROM (" + codes +
                     ") WHERE code IS NOT NULL ON CONFLICT DO NOTHING") &&
           db.ExeSQL("INSERT INTO expense_documents (djdate, djbh, djtypebh) SELECT DISTINCT djdate COLLATE BINARY, "
                     "djbh COLLATE BINARY, djtypebh COLLATE BINARY FROM temp.expense_rows_month m WHERE " +
                     DocumentKeyOf("m") + " IS NULL") &&
           db.ExeSQL("INSERT INTO expense_entries (djdate, doc, kmdm, khdm, spdm, zydm, je, mxguid) SELECT m.djdate, " +
                     DocumentKeyOf("m") + keys + ", m.je, m.mxguid FROM temp.expense_rows_month m");
}

// Stored expense rows of `month` made what GetFytj gives again: `stored`
// selects them (rowid, then the columns) and `given` the rows they are to
// be (the columns), both with `params` (a month, a day, or some lines of a
// day). Most of the rows come back unchanged when they are rebuilt (a
// day's periodic documents are generated again whole), and rewriting a
// busy month's rows in every index costs far more than comparing them: the
// rows are matched one for one by their values, and only the stored rows
// left over are deleted and the given rows left over written. The month's
// count and sums of each code those rows name are moved by them; the stored
// counts agree with the stored rows, since every other write of a stored
// row (through expense_rows) moves them as well.
bool RebuildExpenses(TORVO_BaseDataModule& db, const std::string& month, const std::string& stored,
                     const std::string& given, const SqlParams& params) {
    const auto emptyScratch = [&] {
        return EmptyScratchTable(db, "expense_rows_month", ExpenseColumns()) &&
               EmptyScratchTable(db, "expense_code_moves", "entity, code, n, je") &&
               EmptyScratchTable(db, "expense_code_sums", "entity, code, n, je, je_low, UNIQUE (entity, code)");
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
    const SqlParams changed{gone.dump()}, ofMonth{month};
    // What each row that goes and comes moves in its codes' count and sum,
    // each code as written: the rows that go are read before they are.
    for (const char* column : kExpenseCodeColumns) {
        const std::string entity = std::string("'") + column + "'";
        if (!db.ExeSQL("INSERT INTO temp.expense_code_moves (entity, code, n, je) SELECT " + entity + ", r." +
                           column + " COLLATE BINARY, -1, -r.je FROM expense_rows r WHERE r.rowid IN "
                           "(SELECT value FROM json_each(?1)) AND " + ListedExpenseRows("r") +
                           " UNION ALL SELECT " + entity + ", m." + column + ", 1, m.je FROM temp.expense_rows_month m "
                           "WHERE " + ListedExpenseRows("m"),
                       changed) ||
            !db.ExeSQL(MovedExpenseCodeTotals(column), ofMonth))
            return false;
    }
    Json deleted = gone;
    if (!ChangeAmountsInPlace(db, deleted) || !DeleteExpenseRows(db, SqlParams{deleted.dump()}) ||
        !WriteExpenseRows(db))
        return false;
    // The moved codes' rows of the month replaced by their new count and
    // sums, each found by its key (the few moved codes first: planned
    // freely, SQLite reads every code of the book against them); a code no
    // row names any more keeps none.
    if (!db.ExeSQL("DELETE FROM expense_code_totals WHERE rowid IN (SELECT x.rowid FROM temp.expense_code_sums t "
                   "CROSS JOIN expense_code_totals x ON x.entity = t.entity AND x.months = ?1 AND x.code IS t.code)",
                   ofMonth) ||
        !db.ExeSQL("INSERT INTO expense_code_totals (months, entity, code, n, je, je_low) SELECT ?, entity, code, n, "
                   "je, je_low FROM temp.expense_code_sums WHERE n <> 0",
                   ofMonth))
        return false;
    return emptyScratch();
}

}  // namespace

namespace totals_detail {

// The expense rows of a mark of the family: a month or a day rebuilt whole
// (taking the marks of its lines), or the marked lines and documents of a
// day (expense_lines_stale): their stored rows and the rows they give now,
// read by line or by document.
bool RebuildExpenseMark(TORVO_BaseDataModule& db, const StaleMark& mark) {
    const std::string& month = mark.month;
    const std::string columns = ExpenseColumns(), stored = "SELECT rowid, " + columns + " FROM expense_rows ";
    if (mark.linesOnly) {
        const std::string& day = mark.day;
        // The stored rows (expense_rows) of each marked line, by its key as
        // written, unless its whole document is marked; then those of each
        // marked document. The stored rows' index holds the end of a line's
        // key beside its document, which the key as written implies.
        const auto wholeDocuments = [](const std::string& select, const std::string& from) {
            return " UNION ALL " + select + " FROM expense_lines_stale s CROSS JOIN " + from +
                   " r ON r.djbh = s.djbh WHERE s.djdate = ?3 AND s.mxguid = '' AND r.djdate >= ?1 AND r.djdate < ?2";
        };
        const std::string rowColumns = ExpenseColumns("r.");
        // A mark of a line (s) counts unless its whole document is marked.
        const std::string notWholeDocument =
            "NOT EXISTS (SELECT 1 FROM expense_lines_stale d WHERE d.djdate = ?3 AND d.djbh = s.djbh AND d.mxguid = '')";
        const std::string storedRows =
            "SELECT r.rowid, " + rowColumns +
            " FROM expense_lines_stale s CROSS JOIN expense_rows r ON r.djbh = s.djbh AND r.mxguid = s.mxguid AND "
            "r.mxguid = s.mxguid COLLATE BINARY AND substr(r.mxguid, -4) = substr(s.mxguid, -4) "
            "WHERE s.djdate = ?3 AND s.mxguid <> '' AND r.djdate >= ?1 AND r.djdate < ?2 AND " + notWholeDocument +
            wholeDocuments("SELECT r.rowid, " + rowColumns, "expense_rows");
        // The rows the accrual and commission lines (`from`) give now: each
        // marked line read by the row id its mark carries, and kept while
        // it still has the document and the key, as written, it was marked
        // with (a line gone gives none); then the lines of each marked
        // document.
        const auto givenRows = [&](const std::string& from) {
            const std::string select = "SELECT " + rowColumns;
            return select + " FROM expense_lines_stale s CROSS JOIN " + from +
                   " r ON r.line = s.line WHERE s.djdate = ?3 AND s.mxguid <> '' AND " + notWholeDocument +
                   " AND r.djbh = s.djbh AND r.mxguid = s.mxguid COLLATE BINARY AND r.djdate >= ?1 "
                   "AND r.djdate < ?2" +
                   wholeDocuments(select, from);
        };
        return RebuildExpenses(db, month, storedRows,
                               givenRows("accrued_expense_rows") + " UNION ALL " + givenRows("commission_expense_rows"),
                               SqlParams{day, day + "~", day}) &&
               db.ExeSQL("DELETE FROM expense_lines_stale WHERE djdate = ?", SqlParams{day});
    }
    const bool day = !mark.day.empty();
    const SqlParams range{day ? mark.day : month + "-01", day ? mark.day + "~" : NextMonth(month) + "-01"};
    return RebuildExpenses(db, month, stored + "WHERE djdate >= ?1 AND djdate < ?2",
                           "SELECT " + columns + " FROM GetFytj WHERE djdate >= ?1 AND djdate < ?2", range) &&
           db.ExeSQL("DELETE FROM expense_lines_stale WHERE djdate >= ?1 AND djdate < ?2", range);
}

}  // namespace totals_detail

std::string ListedExpenseRows(const std::string& alias) {
    return alias + ".je <> 0 AND " + alias + ".djbh <> '' AND ifnull(" + alias + ".djdate, '') <> ''";
}

}  // namespace orvo
