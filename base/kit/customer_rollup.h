// The customer-tree roll-up of the analyses by customer: flat rows, one per
// customer with data (khdm, bh, parent, isLeaf and value columns), reshaped
// for display. A customer below the top is listed with the composite code
// "<parent's khdm>_<its khdm>", and a parent that two or more rows feed
// gets a summary row with their sums: the rows that name it as parent and,
// for a top-level customer, its own row (which is then not listed apart).
// The roll-up covers two levels: a grandchild feeds its own parent's
// summary, not the top one's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/dataset.h"

namespace orvo {

class TORVO_BaseDataModule;

// bh -> khdm over every customer (t01a02, active or not; the first row of
// a bh wins). Cleared when the customers cannot be read or there are none.
void GetAllKhdmAndBh(std::map<std::string, std::string>& dic, TORVO_BaseDataModule* db = nullptr);

// Fills `target` (emptied first) from `source`: the source's fields with
// khdm moved to the end as a text field of 100 characters; every source
// field not named in textColumns (letter case ignored) is a value column
// whose values are summed (null counts 0). Per source row, walked from the
// last to the first in bh order:
//   - a row with a parent is listed with its composite code and fed to its
//     parent's summary;
//   - a top-level row without members (isLeaf "true") is listed as it is;
//   - a top-level row with members is merged into its own summary when a
//     row below it fed one, otherwise listed as it is.
// Then one summary row per parent fed twice or more: khdm and bh of the
// parent, the sums (a sum of exactly 0 empty), the own row's text columns
// when it had one (a "0" written empty, so parent is empty), other columns
// empty. Rows come in no particular order (callers order them by bh).
// True when done. Throws DataSetError when a parent is no customer's bh or
// a value column holds text that is no number.
// With a `keyColumn` (a text column, e.g. the year of a same-period row)
// every summary is kept per parent and that column's value: a row feeds
// its parent's summary of its own key, and a summary row carries the key.
// The source is taken by value: a caller done with it moves it in, so that
// a wide one (a column per period) is not held twice.
bool GetHzDataSet(DataSet source, DataSet& target, const std::vector<std::string>& textColumns,
                  TORVO_BaseDataModule* db = nullptr, const std::string& keyColumn = {});

}  // namespace orvo
