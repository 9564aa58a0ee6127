// The sort index (t01a22): the pinyin order of the encrypted names of a
// base-data table, kept so that lists can be ordered by name in SQL.
//
// Each entry holds a row's code (dm), a value whose order is the order of
// the row's decrypted name (sortindex), and the name's collation key
// (sortkey, pinyinSortKey): names in pinyin order, equal names in the order
// of the rows' ids. A rebuild numbers the entries 0, 1, 2, ...; a save then
// updates only the entries of the rows it changed. It keeps the numbers
// whole and without gaps as long as that moves no more than about a hundred
// other entries (on a short list always); on a long list a new place is a
// value between the neighbours' (a fraction; where two neighbours leave no
// room, the few entries around them are spread out), so the order stays
// right without renumbering the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/datamodule.h"

namespace orvo {

// Rebuilds the sort index (t01a22) of one base-data table (one of
// SortIndexTables, orvo_const.h): for each listed column, the rows' positions (from 0) in the pinyin order of the decrypted
// values, keyed by the key column. Runs in a transaction level of its own;
// true when committed. False for an unknown table or column, a failed
// decryption or a failed statement (everything of this call rolled back).
bool UpdataIndexTable(std::string_view table, std::string_view keyColumn, const std::vector<std::string>& columns,
                      TORVO_BaseDataModule* db = nullptr);

// Brings the sort index of one table up to date for the rows of the given
// codes, after a save changed them (in the caller's open transaction): a new
// row gets its entries, a row whose name changed moves to its new place, a
// row that is gone loses its entries; the other entries keep their order.
// When the table's index is not whole (entries without a collation key, or
// entries and rows that do not match in number), the whole index is rebuilt
// instead, as UpdataIndexTable does. Runs in a transaction level of its own;
// true when committed, false as UpdataIndexTable.
bool UpdateIndexRows(std::string_view table, std::string_view keyColumn, const std::vector<std::string>& columns,
                     const std::vector<std::string>& codes, TORVO_BaseDataModule* db = nullptr);

}  // namespace orvo
