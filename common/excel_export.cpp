#include "common/excel_export.h"

#include <xlsxwriter.h>

#include <algorithm>

#include "common/jsonhelper.h"
#include "common/log.h"
#include "common/ui_services.h"

namespace orvo {

namespace {

// Column width in characters for a caption: CJK characters take two.
double captionWidth(const std::string& text) {
    double width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        width += len >= 3 ? 2 : 1;
        i += len;
    }
    return std::max(width + 2, 8.0);
}

bool writeWorkbook(DataSet& ds, const std::vector<std::string>& captions, const std::string& path,
                   std::size_t rows) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (!workbook) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* head = workbook_add_format(workbook);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    lxw_format* cell = workbook_add_format(workbook);
    format_set_border(cell, LXW_BORDER_THIN);
    format_set_align(cell, LXW_ALIGN_CENTER);

    const int fields = ds.fieldCount();
    for (int i = 0; i < fields; ++i) {
        const std::string caption = i < static_cast<int>(captions.size()) ? captions[i] : ds.fieldDefs()[i].name;
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i), caption.c_str(), head);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), captionWidth(caption),
                             nullptr);
    }
    std::size_t row = 0;
    for (ds.first(); !ds.eof() && row < rows; ds.next(), ++row) {
        for (int i = 0; i < fields; ++i) {
            const auto text = ds.field(i).asString();
            worksheet_write_string(sheet, static_cast<lxw_row_t>(row + 1), static_cast<lxw_col_t>(i), text.c_str(),
                                   cell);
        }
    }
    worksheet_set_selection(sheet, 0, 0, 0, 0);
    return workbook_close(workbook) == LXW_NO_ERROR;
}

}  // namespace

int DataSetToExcel(DataSet& ds, const std::string& fileName, const std::vector<std::string>& captions) {
    const std::size_t rows = std::min(ds.recordCount(), kMaxExportRows);
    if (ds.recordCount() > kMaxExportRows)
        TLog::Warn("导出行数超过" + std::to_string(kMaxExportRows) + "行，其余行未导出");
    auto chosen = Ui().ChooseSaveFile("请选择导出位置", "Excel工作簿(*.xlsx)|*.xlsx", fileName);
    if (rows == 0) return 0;
    if (!chosen) return static_cast<int>(rows);
    if (!writeWorkbook(ds, captions, *chosen, rows)) {
        Ui().ShowMessage("文件导出错误，请确认您可以对选中文件进行读写！", "错误", UiServices::Icon::Error);
        return -1;
    }
    return static_cast<int>(rows);
}

int JsonToExcel(const Json& request, const std::string& fileName) {
    std::vector<std::string> captions;
    if (const auto* names = request.find("Names"))
        for (const auto& n : names->items()) captions.push_back(n.asText());
    DataSet table;
    EncodeJsonToDataset(request, table);
    if (table.fieldCount() == 0) return 0;  // no usable field list
    return DataSetToExcel(table, fileName.empty() ? request.S("filename") : fileName, captions);
}

bool ExportToExcel(const Json& request) { return JsonToExcel(request, "") > 0; }

}  // namespace orvo
