// A rebuild's rows written where they differ from the stored ones (matched
// one for one by value), and the scratch tables rebuilds build their rows in.
#pragma once

#include <string>
#include <vector>

#include "data/datamodule.h"

struct sqlite3_stmt;

namespace orvo {

// Appends a column's value to a key that two rows share exactly when
// SQLite's grouping takes the values as equal: texts by their bytes,
// numbers by value (12 and 12.0 alike), NULL apart.
void AppendValueKey(sqlite3_stmt* row, int column, std::string& key);

// Makes the rows of `table` that `where` selects (a condition with
// `whereParams`) the given `rows`, each the values of `columns`, as
// ReplaceRowsBySelect below does. The stored rows are read through the
// index `readBy` when one is named (where SQLite would rather walk the
// primary key past the rows `where` leaves out).
bool ReplaceRows(TORVO_BaseDataModule& db, const std::string& table, const std::vector<std::string>& columns,
                 const std::string& where, const SqlParams& whereParams, const std::vector<SqlParams>& rows,
                 const std::vector<std::string>& primaryKey = {}, const std::string& readBy = {});

// Makes the rows of `table` that `where` selects (a condition with
// `whereParams`) the rows `select` gives, their values in the order of
// `columns`: a stored row equal in every value to a given one stays as it
// is, and only the rows that differ are deleted or inserted. A month's
// totals built again come back mostly unchanged, and rewriting them in
// every index costs far more than comparing them. A table without rowids
// gives the columns of its primary key (`primaryKey`), by which a stored
// row is deleted. False when a statement fails.
bool ReplaceRowsBySelect(TORVO_BaseDataModule& db, const std::string& table, const std::vector<std::string>& columns,
                         const std::string& where, const SqlParams& whereParams, const std::string& select,
                         const SqlParams& selectParams, const std::vector<std::string>& primaryKey = {});

// A scratch table of a totals rebuild in the connection's temporary
// database, made if missing and emptied: `name` with `columns` (a column
// list without types). False when a statement fails.
bool EmptyScratchTable(TORVO_BaseDataModule& db, const std::string& name, const std::string& columns);

}  // namespace orvo
