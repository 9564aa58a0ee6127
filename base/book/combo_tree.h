// Account trees for the pages' tree selectors (combo trees): the nodes and
// the reply a selector reads.
#pragma once

#include <string>
#include <string_view>

#include "common/dataset.h"
#include "common/json.h"

namespace orvo {

// The nodes of a tree selector, {"id": kmdm, "text": the text field, "bh",
// "children": [...] only when there are any}, rooted at the rows of the
// smallest level, children in row order. Throws when a needed field is
// missing or a level is no whole number.
Json ComboTreeNodes(const DataSet& rows, std::string_view textField, bool orderByBh = true);
// The reply of a tree selector: {"Records": nodes, "ReturnCode": 0, "MSG":
// "取得成功！"}; no row: "Records" "{}", 0, "没有信息返回"; failure:
// "Records" "{}", 1, "取得失败".
std::string GetComboTreeListData(const DataSet& rows, std::string_view textField, bool orderByBh = true);

}  // namespace orvo
