// The book's table catalogue from the caller's side: whether a name is a
// table of the book, and whether any of some tables still refers to a value
// (checked before a base-data row is deleted).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/datamodule.h"

namespace orvo {

// True when the name is a table of the book's catalogue (named or
// uncatalogued), compared without regard to case.
bool IsCatalogueTable(std::string_view table);

// True when some listed table has a row holding the value in the column;
// the tables are searched in list order and the first hit ends the search.
// A table that is not in the catalogue, does not exist yet in this book or
// has no such column is passed over (it cannot refer to the value), so the
// look-up never fails a surrounding transaction.
bool BaseInfoIsUsed(std::string_view column, std::string_view value, const std::vector<std::string>& tables,
                    TORVO_BaseDataModule* db = nullptr);

}  // namespace orvo
