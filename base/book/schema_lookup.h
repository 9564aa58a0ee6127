// Internal to base/book: table and column names checked against the book's
// table catalogue (orvo_const.h) and the schema before a routine puts them
// into a statement, and a row-exists probe. Not for modules.
#pragma once

#include <string>
#include <string_view>

#include "data/datamodule.h"

namespace orvo {

namespace detail {

// The table as the catalogue spells it; "" when it is not a table of the book.
std::string catalogueTable(std::string_view table);

// The column as the schema spells it; "" when the table does not exist in
// this book or has no such column. The table must come from the catalogue.
std::string schemaColumn(TORVO_BaseDataModule& db, const std::string& table, std::string_view column);

// True when the query answers at least one row.
bool tableHasRow(TORVO_BaseDataModule& db, const std::string& sql, const SqlParams& params);

}  // namespace detail

}  // namespace orvo
