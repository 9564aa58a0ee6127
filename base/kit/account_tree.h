// Account selectors: the accounts of the chart (t01a08) that one page may
// pick, as the tree reply of a selector.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/datamodule.h"

namespace orvo {

// The rows of t01a08 that `where` selects (a condition over the table's own
// columns with '?' placeholders), ordered by bh, as the tree reply whose
// node text is the account's own name. With leavesOnly, only the leaves and
// the accounts with a leaf below them are kept. Nothing when no row is
// selected (or none is kept); throws when the chart cannot be read.
std::optional<std::string> AccountTreeReply(TORVO_BaseDataModule& db, std::string_view where, const SqlParams& params,
                                            bool leavesOnly, std::string_view textField = "mc");

}  // namespace orvo
