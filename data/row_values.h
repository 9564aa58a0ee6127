// The values of the row a statement stands on, read as the data module's
// query form reads them: for callers of ExeSQLRows, which see the statement
// itself row by row.
#pragma once

#include <string_view>
#include <vector>

#include "common/dataset.h"

struct sqlite3_stmt;

namespace orvo {

// A column's value: NULL, a whole number, a floating-point number, or the
// bytes of a text or blob.
Cell ColumnCell(sqlite3_stmt* stmt, int column);
// The same into a cell, a text into the text the cell holds (keeping its
// room), and every column of the row so into the row's cells.
void AssignColumnCell(Cell& cell, sqlite3_stmt* stmt, int column);
void FillColumnCells(std::vector<Cell>& row, sqlite3_stmt* stmt);
// A column's text (empty for NULL), valid until the statement steps on.
std::string_view ColumnText(sqlite3_stmt* stmt, int column);

}  // namespace orvo
