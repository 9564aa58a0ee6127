// Plain routines every module shares: keys and document numbers, tree and
// user-visible numbers, customer and account subtrees, month lists,
// reference checks before a delete, the sort index of encrypted names, the
// payable sub-account of a rule account and the version of the page engine.
//
// The routines that touch the database work on the window thread's data
// module (ORVO_BaseDB) unless another connection is passed. Every value from
// outside reaches SQL as a bound parameter; table and column names are taken
// only from the book's table catalogue (orvo_const.h) and checked against the
// schema before they are put into a statement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/datamodule.h"

namespace orvo {

// The connection a routine works on: `db` when given, otherwise the window
// thread's shared data module, created and connected when missing.
TORVO_BaseDataModule& UseDataModule(TORVO_BaseDataModule* db);

// ------------------------------------------------------------ keys, numbers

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

// ------------------------------------------------------------ subtrees

// Codes of the customer and of every customer below it in the customer tree
// (every row of t01a02 whose bh begins with its bh), in descending row order.
// Empty for an empty code, a code no customer has, or a failed look-up: an
// unknown customer or category selects nothing. A customer whose bh is empty
// gives its own code alone.
std::vector<std::string> GetSonKhdm(const std::string& khdm, TORVO_BaseDataModule* db = nullptr);
// The same over the chart of accounts (t01a08, kmdm).
std::vector<std::string> GetSubKmdmStr(const std::string& kmdm, TORVO_BaseDataModule* db = nullptr);

// A code list as a bound IN list: "(?,?,?)" and the codes. No codes give
// "(NULL)", which matches no row.
struct SqlInList {
    std::string sql;
    SqlParams params;
};
SqlInList MakeSqlInList(const std::vector<std::string>& codes);

// The text without its first character ("" for ""); a customer-category
// filter value "_<khdm>" gives the category's khdm.
std::string GetKhdmSubStr(std::string_view text);
// True when the text holds "_" (a customer filter naming a category).
bool IsContainUnderline(std::string_view text);

// ------------------------------------------------------------ months

using retArray = std::vector<std::string>;

// Month keys 'yyyyMM' from the start month up to and including the end
// month. The start month is always listed; a start not before the end gives
// it alone. A start month outside 1..12 gives an empty list; an end month
// above 12 counts as December.
retArray GetMonthList(int startYear, int startMonth, int endYear, int endMonth);

// ------------------------------------------------------------ tables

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

// Rebuilds the sort index (t01a22) of one base-data table (one of
// SortIndexTables, orvo_const.h): for each listed column, the rows' positions (from 0) in the pinyin order of the decrypted
// values, keyed by the key column. Runs in a transaction level of its own;
// true when committed. False for an unknown table or column, a failed
// decryption or a failed statement (everything of this call rolled back).
bool UpdataIndexTable(std::string_view table, std::string_view keyColumn, const std::vector<std::string>& columns,
                      TORVO_BaseDataModule* db = nullptr);

// Adds the payable sub-account below "2003" for the account `kmdm` when no
// account names it in glkm yet: "应付" + the account's name, its pinyin
// initials, level 2, enabled, made by the logged-in operator, and counts the
// new child on "2003". Runs inside the caller's transaction. True unless a
// statement failed (a failure also marks the caller's transaction).
bool UpDateKjkmTable(const std::string& kmdm, TORVO_BaseDataModule* db = nullptr);

// ------------------------------------------------------------ page engine

// The version text of the page engine, set by the shell at start (the
// engine's own version); "8.0" until set or when set to "".
void SetBrowserEngineVersion(std::string version);
std::string GetIEVersion();
// The number before the first "." of GetIEVersion(); 6 when that is no
// whole number or the text has no ".".
int CheckIE();

}  // namespace orvo
