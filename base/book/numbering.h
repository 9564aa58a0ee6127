// Keys and numbers: GUIDs, document numbers, tree codes (bh) and the
// user-visible numbers of flat base-data tables.
//
// The routines work on the window thread's data module (ORVO_BaseDB) unless
// another connection is passed. Every value from outside reaches SQL as a
// bound parameter; table and column names are taken only from the book's
// table catalogue (orvo_const.h) and checked against the schema before they
// are put into a statement.
#pragma once

#include <string>
#include <string_view>

#include "data/datamodule.h"

namespace orvo {

// A new GUID: 36 upper-case hexadecimal characters in groups 8-4-4-4-12
// joined by "-", without braces.
std::string MakeGuid();

// The next document number of a type for a day: the type's prefix
// (t01a24.djbhhead), "-", the date as yyyymmdd, "-", the day's counter of the
// type ("001", "002", ... "999", "1000"). `date` is 'yyyy-mm-dd', optionally
// followed by a time. The counter in t01a23 is updated in a transaction level
// of its own: called before the save's transaction, a number once drawn stays
// used; called inside it, the counter goes back with the save when the save
// rolls back. Answers "" when no number can be made (empty or unknown type,
// a date that is no date, a counter that cannot be stored); callers treat ""
// as a failed save.
std::string MakeDJBH(std::string_view djtypebh, std::string_view date, TORVO_BaseDataModule* db = nullptr);

// The next child bh under `parent` in the chart of accounts: the parent's bh
// followed by "001" for the first child, otherwise by the largest existing
// suffix counted up ("009" -> "010", "999" -> "1000", "1000" -> "1001"). The
// answer is never a bh the table already holds. Throws when the table cannot
// be read.
std::string MakeBH(std::string_view parent, TORVO_BaseDataModule* db = nullptr);
// The same over another tree table: t01a02 (customers), t01a05
// (departments) or t01a08 (accounts); any other table throws
// std::invalid_argument.
std::string MakeTreeBH(std::string_view table, std::string_view parent, TORVO_BaseDataModule* db = nullptr);

// The next user-visible number of a flat base-data table: the largest
// numeric value of the column ("0099" reads 99), in its shortest decimal
// text, counted up by one ("100"); "1" when no value is numeric; "" when the
// table or column is unknown or cannot be read.
std::string MakeCustomBH(std::string_view table, std::string_view column, TORVO_BaseDataModule* db = nullptr);

// True when the value is empty or no row of the table holds it in the
// column (compared without regard to case, as the column does). False for
// an unknown table or column.
bool CheckCustomBH(std::string_view table, std::string_view column, std::string_view value,
                   TORVO_BaseDataModule* db = nullptr);

}  // namespace orvo
