// Rows of a tree (bh, parent, level) rearranged for a page: top-level rows
// each followed by their members, or only the branches that lead to leaves.
//
// Result datasets take their fields from the source dataset, a field named
// id always becoming an integer field. Sources are only read.
#pragma once

#include <string_view>

#include "common/dataset.h"

namespace orvo {

// Orders the source by the sort field ("bh" when empty; descending only for
// the order "desc") and writes each top-level row (level "0") followed by
// its members (rows whose parent is its bh) in that order, each member
// followed by its own members however deep the tree goes, numbered in an
// added integer field sortIndex. A row below the top whose parent is not
// among the rows heads a branch of its own among the top rows: no row is
// left out.
// Throws DataSetError for a sort field the source lacks.
bool GetSortDataSet(const DataSet& source, DataSet& result, std::string_view sortField, std::string_view order);

// The rows of a tree that are leaves (isleaf "true") or have a leaf below
// them, in source order (after ordering by bh when orderByBh, which keeps
// every ancestor of a leaf). True when done (result untouched for an empty
// source), false on failure.
bool GetActiveItem(const DataSet& source, DataSet& result, bool orderByBh = true);

}  // namespace orvo
