// List export to an Excel workbook: one bold caption row with borders, then
// the rows in request order, every cell the field's text, centred, with
// thin borders. The user picks the file through the save dialog.
#pragma once

#include <string>
#include <vector>

#include "common/dataset.h"
#include "common/json.h"

namespace orvo {

// Rows per sheet below the caption row.
inline constexpr std::size_t kMaxExportRows = 65535;

// True when the rows were exported (JsonToExcel answered more than 0).
bool ExportToExcel(const Json& request);
// Exports the request's rows; `fileName` (or the request's "filename")
// proposes the name in the save dialog.
int JsonToExcel(const Json& request, const std::string& fileName);
// The number of data rows written; 0 for an empty dataset or nothing to
// write; -1 when saving failed. A cancelled dialog saves nothing but still
// answers the row count.
int DataSetToExcel(DataSet& ds, const std::string& fileName, const std::vector<std::string>& captions);

}  // namespace orvo
