#include "common/excel_export.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "common/appdir.h"
#include "common/jsonhelper.h"
#include "common/log.h"
#include "common/unicode.h"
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

// The text of a cell as the sheet's XML can carry it: the characters XML
// does not take (the control characters other than tab, line feed and
// carriage return, and U+FFFE and U+FFFF) are dropped, and bytes that are
// no UTF-8 (an unpaired surrogate among them) become U+FFFD.
std::string cellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = DecodeUtf8(text, i);
        if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF) continue;
        AppendUtf8(out, c);
    }
    return out;
}

std::string captionOf(DataSet& ds, const std::vector<std::string>& captions, int i) {
    return cellText(i < static_cast<int>(captions.size()) ? captions[static_cast<std::size_t>(i)]
                                                          : ds.fieldDefs()[static_cast<std::size_t>(i)].name);
}

// Why the rows cannot be written whole on one sheet: more columns than a
// sheet has, or more rows than an export writes; "" when they can. (A cell
// takes every text: the export request's texts are cut to 255 bytes.)
std::string unwritable(const DataSet& ds) {
    if (ds.fieldCount() > LXW_COL_MAX)
        return "列数" + std::to_string(ds.fieldCount()) + "超过工作表的" + std::to_string(LXW_COL_MAX) + "列";
    if (ds.recordCount() > kMaxExportRows)
        return "行数" + std::to_string(ds.recordCount()) + "超过" + std::to_string(kMaxExportRows) + "行";
    return {};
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

    // Every cell is written or the workbook is not kept.
    bool whole = true;
    const int fields = ds.fieldCount();
    for (int i = 0; i < fields; ++i) {
        const std::string caption = captionOf(ds, captions, i);
        whole = whole && worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i), caption.c_str(), head) ==
                             LXW_NO_ERROR;
        worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), captionWidth(caption),
                             nullptr);
    }
    std::size_t row = 0;
    for (ds.first(); !ds.eof() && row < rows; ds.next(), ++row) {
        for (int i = 0; i < fields; ++i) {
            const std::string text = cellText(ds.field(i).asString());
            whole = whole && worksheet_write_string(sheet, static_cast<lxw_row_t>(row + 1), static_cast<lxw_col_t>(i),
                                                    text.c_str(), cell) == LXW_NO_ERROR;
        }
    }
    worksheet_set_selection(sheet, 0, 0, 0, 0);
    const bool saved = workbook_close(workbook) == LXW_NO_ERROR;
    if (saved && !whole) std::filesystem::remove(path);
    return saved && whole;
}

}  // namespace

int DataSetToExcel(DataSet& ds, const std::string& fileName, const std::vector<std::string>& captions) {
    // Rows a sheet cannot take whole are refused before anything is asked
    // or written: a workbook missing some of them would pass for the list.
    if (const std::string why = unwritable(ds); !why.empty()) {
        TLog::Error("数据导出失败：" + why);
        return 0;
    }
    const std::size_t rows = ds.recordCount();
    auto chosen = Ui().ChooseSaveFile("请选择导出位置", "Excel工作簿(*.xlsx)|*.xlsx", fileName);
    if (rows == 0) return 0;
    if (!chosen) return static_cast<int>(rows);
    if (IsBookOrBeside(*chosen, BookFile(ProgramDir()))) {
        Ui().ShowMessage("不能导出到账簿文件 " + *chosen + "，请选择其他文件！", "错误", UiServices::Icon::Error);
        return -1;
    }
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
