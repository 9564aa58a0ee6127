// Product costs for the reports: the monthly unit cost from the cost
// dictionary and cost amounts summed per group of rows.
//
// Result datasets take their fields from the source dataset, a field named
// id always becoming an integer field. Sources are only read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/dataset.h"

namespace orvo {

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

}  // namespace orvo
