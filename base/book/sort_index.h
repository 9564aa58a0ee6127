// The sort index (t01a22): the pinyin order of the encrypted names of a
// base-data table, kept so that lists can be ordered by name in SQL.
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

}  // namespace orvo
