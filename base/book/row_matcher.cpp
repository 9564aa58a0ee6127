#include "base/book/row_matcher.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/book/totals_internal.h"
#include "common/json.h"
#include "data/row_values.h"

namespace orvo {

using namespace totals_detail;

namespace {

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

}  // namespace

namespace totals_detail {

// The columns [firstColumn, firstColumn + count) of a row as such a key.
void RowValueKey(sqlite3_stmt* row, int firstColumn, int count, std::string& key) {
    key.clear();
    for (int column = firstColumn; column < firstColumn + count; ++column) AppendValueKey(row, column, key);
}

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

}  // namespace totals_detail

namespace {

// Makes the stored rows that `stored` selects (their rowid, then
// `columns`) hold `rows` (each the values of `columns`), as values: a
// stored row equal to a given one in every value stays as it is; only the
// stored rows left over are deleted and the given rows left over inserted
// into `table`. Totals rebuilt from a month's documents come back mostly
// unchanged, and rewriting them costs far more than comparing them.
//
// A table without rowids names its rows by the values of its primary key
// (`primaryKey`): `stored` selects them as a JSON array first, and the rows
// left over are deleted by those values.
bool ReplaceRowsByValue(TORVO_BaseDataModule& db, const std::string& table, const std::vector<std::string>& columns,
                        const std::string& stored, const SqlParams& params, const std::vector<SqlParams>& rows,
                        const std::vector<std::string>& primaryKey = {}) {
    RowsByValue kept;
    // The stored rows' keys by their place, which stands for the rowid.
    std::vector<std::string> keys;
    const int count = static_cast<int>(columns.size());
    if (primaryKey.empty() ? !ReadRowsByValue(db, stored, params, count, kept)
                    : !db.ExeSQLRows(stored, params, [&](sqlite3_stmt* row) {
                          std::string values;
                          totals_detail::RowValueKey(row, 1, count, values);
                          kept[values].push_back(static_cast<std::int64_t>(keys.size()));
                          keys.emplace_back(ColumnText(row, 0));
                      }))
        return false;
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
    if (gone.size() > 0 && primaryKey.empty() &&
        !db.ExeSQL("DELETE FROM " + table + " WHERE rowid IN (SELECT value FROM json_each(?))", SqlParams{gone.dump()}))
        return false;
    if (gone.size() > 0 && !primaryKey.empty()) {
        std::string list, values;
        for (std::size_t i = 0; i < primaryKey.size(); ++i) {
            list += (i ? ", " : "") + primaryKey[i];
            values += (i ? ", " : "") + std::string("json_extract(g.value, '$[") + std::to_string(i) + "]')";
        }
        std::string keysGone = "[";
        for (std::size_t i = 0; i < gone.size(); ++i)
            keysGone += (i ? "," : "") + keys[static_cast<std::size_t>(gone.at(i).asInt())];
        keysGone += "]";
        if (!db.ExeSQL("DELETE FROM " + table + " WHERE (" + list + ") IN (SELECT " + values + " FROM json_each(?) g)",
                       SqlParams{keysGone}))
            return false;
    }
    const std::string insert = InsertRowStatement(table, columns);
    for (const SqlParams* row : added)
        if (!db.ExeSQL(insert, *row)) return false;
    return true;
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
                 const std::string& where, const SqlParams& whereParams, const std::vector<SqlParams>& rows,
                 const std::vector<std::string>& primaryKey, const std::string& readBy) {
    std::string stored = "SELECT ";
    if (primaryKey.empty()) {
        stored += "rowid";
    } else {
        stored += "json_array(";
        for (std::size_t i = 0; i < primaryKey.size(); ++i) stored += (i ? ", " : "") + primaryKey[i];
        stored += ")";
    }
    for (const std::string& column : columns) stored += ", " + column;
    stored += " FROM " + table + (readBy.empty() ? "" : " INDEXED BY " + readBy);
    return ReplaceRowsByValue(db, table, columns, stored + " WHERE " + where, whereParams, rows, primaryKey);
}

bool ReplaceRowsBySelect(TORVO_BaseDataModule& db, const std::string& table, const std::vector<std::string>& columns,
                         const std::string& where, const SqlParams& whereParams, const std::string& select,
                         const SqlParams& selectParams, const std::vector<std::string>& primaryKey) {
    std::vector<SqlParams> rows;
    if (!db.ExeSQLRows(select, selectParams, [&](sqlite3_stmt* row) {
            SqlParams values;
            values.reserve(columns.size());
            for (int i = 0; i < static_cast<int>(columns.size()); ++i) values.push_back(sqlValueOf(ColumnCell(row, i)));
            rows.push_back(std::move(values));
        }))
        return false;
    return ReplaceRows(db, table, columns, where, whereParams, rows, primaryKey);
}

bool EmptyScratchTable(TORVO_BaseDataModule& db, const std::string& name, const std::string& columns) {
    return db.ExeSQL("CREATE TEMP TABLE IF NOT EXISTS " + name + " (" + columns + ")") &&
           db.ExeSQL("DELETE FROM temp." + name);
}

}  // namespace orvo
