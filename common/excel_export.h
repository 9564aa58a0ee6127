// List export to an Excel workbook: one bold caption row with borders, then
// the rows in request order, every cell the field's text, centred, with
// thin borders. The user picks the file through the save dialog.
#pragma once

#include <string>
#include <vector>

#include "common/dataset.h"
#include "common/json.h"

namespace orvo {

// Rows per sheet below the caption row; a list of more is not exported.
inline constexpr std::size_t kMaxExportRows = 65535;

// True when the rows were exported (JsonToExcel answered more than 0).
bool ExportToExcel(const Json& request);
// Exports the request's rows; `fileName` (or the request's "filename")
// proposes the name in the save dialog.
int JsonToExcel(const Json& request, const std::string& fileName);
// The number of data rows written; 0 for an empty dataset or nothing to
// write, and (logged, before the dialog) for rows a sheet cannot hold whole:
// more columns than a sheet has, more rows than kMaxExportRows; -1 when
// saving failed or a cell could not be written. A cancelled dialog saves
// nothing but still answers the row count. Cells carry their texts without
// the characters XML does not take (control characters other than tab, line
// feed and carriage return, U+FFFE, U+FFFF: dropped); bytes that are no
// UTF-8 become U+FFFD.
int DataSetToExcel(DataSet& ds, const std::string& fileName, const std::vector<std::string>& captions);

}  // namespace orvo
