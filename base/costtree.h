// Report helpers shared by the sales, finance and report modules: monthly
// unit costs from the cost dictionary, customer report rows arranged along
// the customer tree with category totals, account trees for the pages'
// tree selectors, and the last prices per document type, product and
// trading partner.
//
// Result datasets take their fields from the source dataset, a field named
// id always becoming an integer field. Sources are only read.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/dataset.h"
#include "common/json.h"

namespace orvo {

class TORVO_BaseDataModule;

// ------------------------------------------------------------ costs

// The unit cost of a product for a month ('yyyyMM') as text: the month's
// own cost; else that of the latest earlier month; else the opening cost
// (month "190001"); else "0". "0" for a product the cost dictionary lacks.
std::string GetMonthCBJJ(const std::string& spdm, const std::string& month);

// Groups the source rows by the group field into `result` (emptied first):
// the source's fields, with a field cbje moved to the end as a float field.
// A sum field other than cbje holds the group's sum; cbje, when named among
// the sum fields, the sum of sl x GetMonthCBJJ(spdm, month) over the group's
// rows; every other field the text of the group's last row. Rows come in
// group-value order. Throws DataSetError when the source lacks the group
// field, a sum field, or (for cbje) spdm, month or sl.
bool GetCBJE(const DataSet& source, DataSet& result, std::string_view groupField,
             const std::vector<std::string>& sumFields);

// ------------------------------------------------------------ customer levels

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
// members. With addParents, categories that rows point to but that the
// source lacks are added (named from the customer dictionary). Rows all on
// one level become top-level rows; top-level rows are numbered in xh from 1
// in bh order. The result is ordered by bh. Throws DataSetError when a
// needed field is missing.
bool GetDataSetByKhLevels(const DataSet& source, DataSet& result, const std::vector<std::string>& sumFields,
                          bool addParents, TORVO_BaseDataModule* db = nullptr);

// Orders the source by the sort field ("bh" when empty; descending only for
// the order "desc") and writes each top-level row (level "0") followed by
// its members (rows whose parent is its bh) in that order, numbered in an
// added integer field sortIndex. Members of no top-level row are left out.
// Throws DataSetError for a sort field the source lacks.
bool GetSortDataSet(const DataSet& source, DataSet& result, std::string_view sortField, std::string_view order);

// ------------------------------------------------------------ trees

// The rows of a tree that are leaves (isleaf "true") or have a leaf below
// them, in source order (after ordering by bh when orderByBh, which keeps
// every ancestor of a leaf). True when done (result untouched for an empty
// source), false on failure.
bool GetActiveItem(const DataSet& source, DataSet& result, bool orderByBh = true);

// The nodes of a tree selector, {"id": kmdm, "text": the text field, "bh",
// "children": [...] only when there are any}, rooted at the rows of the
// smallest level, children in row order. Throws when a needed field is
// missing or a level is no whole number.
Json ComboTreeNodes(const DataSet& rows, std::string_view textField, bool orderByBh = true);
// The reply of a tree selector: {"Records": nodes, "ReturnCode": 0, "MSG":
// "取得成功！"}; no row: "Records" "{}", 0, "没有信息返回"; failure:
// "Records" "{}", 1, "取得失败".
std::string GetComboTreeListData(const DataSet& rows, std::string_view textField, bool orderByBh = true);

// ------------------------------------------------------------ last prices

// Records the last unit price (a1), invoicing unit and invoice price (a2)
// of a document type, product and trading partner in t01a31; an empty value
// leaves the stored one. Runs inside the caller's transaction. False for an
// empty key, a price that is no number or a failed statement.
bool UpdateSpdjAndKpdjInfo(const std::string& djtypebh, const std::string& spdm, const std::string& wldwdm,
                           const std::string& a1, const std::string& kpdwdm, const std::string& a2,
                           TORVO_BaseDataModule* db = nullptr);

// The reply of the last prices: {"Records": [{id, djtypebh, spdm, wldwdm,
// a1, kpdwdm, a2}], 0, "取得成功！"}, kpdwdm emptied when that invoicing
// unit is not active (id is ""); no row: "Records" "{}", 0, "没有信息返回";
// an empty key: "Records" "{}", 1, "没有信息返回".
std::string GetTheLastSpdjAndKpdjInfo(const std::string& djtypebh, const std::string& spdm,
                                      const std::string& wldwdm, TORVO_BaseDataModule* db = nullptr);

}  // namespace orvo
