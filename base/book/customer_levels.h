// Customer report rows arranged along the customer tree: the tree's nodes,
// the number of levels a report holds, and category totals above their
// members.
//
// Result datasets take their fields from the source dataset, a field named
// id always becoming an integer field. Sources are only read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/dataset.h"

namespace orvo {

class TORVO_BaseDataModule;

// Customer tree nodes by bh: bh, khdm, parent, level, isLeaf ("true" for a
// customer without members, "false" for a category).
using KhTree = std::map<std::string, std::map<std::string, std::string>>;
void GetAllKhInfoLevels(KhTree& tree, TORVO_BaseDataModule* db = nullptr);

// 1 + the number of rows whose level differs from the first row's; counts
// gets, per top-level bh, 1 + the rows directly below it (from the rows'
// parent; a top-level row counts itself).
int GetKhLevels(const DataSet& rows, std::map<std::string, int>& counts);

// Arranges customer report rows (khdm, khmc, bh, parent, level, isLeaf and
// the figures) along the customer tree into `result`: a top-level category
// with rows below it becomes a total row (khdm "_" + its code, the sums of
// the named figures, values "NaN" left out) followed by its own figures as a
// pseudo-child (bh + "0") when it has figures of its own, and by its
// members. A category below the top carries the sums of the rows below it
// with its own figures (khdm "_" + its code when it was added), so deeper
// customers count in every category above them. With addParents, the
// categories above the rows that the source lacks are added (named from the
// customer dictionary), up to the top. Rows all on one level become
// top-level rows; top-level rows are numbered in xh from 1 in bh order.
// The result is ordered by bh. Throws DataSetError when a needed field is
// missing.
bool GetDataSetByKhLevels(const DataSet& source, DataSet& result, const std::vector<std::string>& sumFields,
                          bool addParents, TORVO_BaseDataModule* db = nullptr);

}  // namespace orvo
