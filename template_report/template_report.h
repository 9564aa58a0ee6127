// Reports poured into an Excel workbook prepared as a template.
//
// The template's defined names mark the report's head, its repeating content
// block and its foot, and inside them the cells that receive field values.
// Rows of a dataset are poured into the content block, which is copied once
// per record; numeric columns can be summed into the foot.
//
// The engine works on the .xlsx file itself: the template is read into
// memory (zip container, workbook and sheet XML), edited there, and saved as
// a new file that replaces the chosen path in one step. No spreadsheet
// program is involved. The report sheet is the workbook's active sheet.
//
// Inserting rows follows the spreadsheet's rules: everything at or below the
// insertion row moves down (cells, merged areas, defined names and the
// ranges held here, references in this sheet's formulas, hyperlinks,
// conditional formats, validations); an area reaching across the insertion
// row grows. A copied block carries its cell styles, row heights, merged
// areas, conditional formats and validations, and its formulas with their
// relative references moved along. Cached formula results are left as they
// were; the saved workbook asks the spreadsheet program to recalculate on
// opening. Formulas of other sheets are not adjusted.
//
// Row and column numbers are 1-based throughout.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/dataset.h"

namespace orvo {

// Every failure of the engine: a template that cannot be opened, a missing
// name asked for by RangeByName, a save that failed, a sheet name the
// spreadsheet would refuse. The message is the user-facing text.
class TemplateReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kSheetMaxRows = 1048576;
inline constexpr int kSheetMaxColumns = 16384;

// A rectangle of cells: left and right columns, top and bottom rows.
struct RangeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool contains(const RangeRect& other) const {
        return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
    }
    bool contains(int row, int column) const {
        return column >= left && column <= right && row >= top && row <= bottom;
    }
    friend bool operator==(const RangeRect&, const RangeRect&) = default;
};

// Column letters counted in base 26 with A as 1: 1 -> "A", 27 -> "AA".
// "" outside 1..16384.
std::string ColumnLetters(int column);
// "A" -> 1, "xfd" -> 16384; 0 for anything else.
int ColumnNumber(std::string_view letters);

// An A1-style reference, optionally with a sheet name (quoted or not) and
// dollar signs: "$B$3", "Sheet1!$B$3:$D$4", "'My sheet'!B3", whole rows
// "$5:$6" and whole columns "$A:$C". Corners may be given in any order.
// False for anything else (several areas, a cell beyond the sheet, an
// external book); sheet receives the unquoted sheet name ("" when none).
bool GetRangeRect1(std::string_view reference, RangeRect& rect, std::string* sheet = nullptr);
// The same for an absolute R1C1-style reference: "R3C2", "R3C2:R10C27",
// "Sheet1!R5:R6", "C1:C3".
bool GetRangeRect2(std::string_view reference, RangeRect& rect, std::string* sheet = nullptr);

class ExcelSheet;

// A named (or anonymous) rectangle of the report sheet. It follows row
// insertions as the spreadsheet's own range objects do.
class ExcelRange {
public:
    const std::string& name() const { return name_; }
    const RangeRect& rect() const { return rect_; }
    // "$B$3" or "$B$3:$D$4".
    std::string address() const;
    int width() const { return rect_.width(); }    // columns
    int height() const { return rect_.height(); }  // rows
    // True when other lies entirely within this range.
    bool inMe(const ExcelRange& other) const { return rect_.contains(other.rect_); }
    // Text of the top-left cell.
    std::string value() const;
    // Every cell of the range receives the value (a merged range only in its
    // top-left cell). The text form keeps the cell's style.
    void setValue(std::string_view text);
    void setNumber(double value);
    // Merges the range into one cell, keeping the top-left value.
    void merge();
    // Columns as wide as the texts of the range's cells need.
    void fitColumns();
    // Rows lose their fixed heights, so the spreadsheet sizes them.
    void fitRows();
    // Width of the first column in characters, height of the first row in
    // points (the sheet's defaults when not set).
    double columnWidth() const;
    double rowHeight() const;

private:
    friend class ExcelSheet;
    friend class ReportContent;
    ExcelRange(ExcelSheet& sheet, std::string name, RangeRect rect)
        : sheet_(&sheet), name_(std::move(name)), rect_(rect) {}
    ExcelSheet* sheet_;
    std::string name_;
    RangeRect rect_;
};

// Head, content or foot: a part of the sheet selected by a defined name,
// with the named ranges lying inside it.
class ReportPart {
public:
    virtual ~ReportPart() = default;
    ReportPart(const ReportPart&) = delete;
    ReportPart& operator=(const ReportPart&) = delete;

    // Selects the part by defined name: a name equal to the current one is
    // ignored; the old name leaves the lost marks; when the name exists,
    // every other named range lying entirely inside it becomes a child of
    // the part; when it does not and saveLostMark is set, it is recorded as
    // a lost mark.
    virtual void setRangeName(const std::string& name);
    const std::string& rangeName() const { return rangeName_; }
    // The part's own range; nullptr when its name was not found.
    ExcelRange* range() const { return range_; }
    const std::vector<ExcelRange*>& children() const { return children_; }

    // The child of that name (names compare without regard to case);
    // nullptr when missing, which is recorded as a lost mark when
    // saveLostMark is set.
    ExcelRange* findRange(const std::string& name);
    // Like findRange, but a missing name raises
    // "模板中不存在名称为“<name>”的区域".
    ExcelRange& rangeByName(const std::string& name);
    // Sets the child's value; false when it is missing.
    bool setRangeValue(const std::string& name, std::string_view text);
    bool setRangeNumber(const std::string& name, double value);
    // Merges the child with the cell at the given offset from its top-left
    // cell and writes the text into the merged area; false when missing.
    bool mergeAndSetRangeValue(const std::string& name, std::string_view text, int columnOffset, int rowOffset);

    // Names asked for but missing (while saveLostMark was set).
    const std::vector<std::string>& lostMarks() const { return lostMarks_; }
    bool saveLostMark = false;
    bool autoFit = false;

protected:
    explicit ReportPart(ExcelSheet& sheet) : sheet_(sheet) {}
    void addLostMark(const std::string& name);
    ExcelSheet& sheet_;
    std::string rangeName_;
    ExcelRange* range_ = nullptr;
    std::vector<ExcelRange*> children_;
    std::vector<std::string> lostMarks_;

private:
    friend class ExcelSheet;
};

class ReportHead : public ReportPart {
    friend class ExcelSheet;
    using ReportPart::ReportPart;
};

class ReportFoot : public ReportPart {
    friend class ExcelSheet;
    using ReportPart::ReportPart;
};

// A nested detail of a master dataset, for ReportContent::fillDataEx.
struct ReportDetail {
    // The detail's name: prefix of the names of its cells.
    std::string name;
    // The detail rows of the master's current record; nullptr or an empty
    // dataset when it has none.
    std::function<DataSet*(DataSet& master)> rows;
    // The detail's own detail, if any.
    const ReportDetail* nested = nullptr;
};

// The repeating block. Its rows, as they stand in the template when the
// block is selected, are the pattern every further record copies.
class ReportContent : public ReportPart {
public:
    void setRangeName(const std::string& name) override;

    // Asked before a record is written; false skips it.
    std::function<bool(DataSet& ds)> onFillData;
    // Asked before a field is written; false leaves its cell as the pattern
    // has it.
    std::function<bool(DataSet& ds, int fieldIndex)> onFillField;

    // Pours every record into its own block and writes each field into the
    // child named like the field (Integer and Float fields as numbers,
    // others as their text, null as an empty cell). With a total prefix P,
    // each Integer or Float field is summed over the records written and the
    // total goes into the foot's range named P followed by the field name.
    // The dataset's position is kept.
    void fillData(DataSet& ds, const std::string& totalPrefix = "");
    // A master dataset with one detail: for each master record its detail
    // rows are poured first (their cells named detail.name followed by the
    // field name; a record without detail rows takes one block), then each
    // master field is written into the range named namePrefix followed by
    // the field name, merged upwards over all blocks of that record.
    void fillDataEx(DataSet& master, const std::string& namePrefix, const ReportDetail* detail);
    // Opens the next record block: from the second record on, a copy of the
    // pattern is inserted right below the blocks already filled and the
    // children move down into it.
    void append();

    int recordCount() const { return recordCount_; }  // blocks opened
    int startRow() const { return startRow_; }
    int recordRowCount() const { return recordRowCount_; }

private:
    friend class ExcelSheet;
    using ReportPart::ReportPart;
    void fillDataExAt(DataSet& ds, const std::string& namePrefix, const ReportDetail* detail);
    int recordCount_ = 0;
    int startRow_ = 0;
    int recordRowCount_ = 0;
};

// The report sheet of a loaded template.
class ExcelSheet {
public:
    ~ExcelSheet();
    ExcelSheet(const ExcelSheet&) = delete;
    ExcelSheet& operator=(const ExcelSheet&) = delete;

    ReportHead& head() { return *head_; }
    ReportContent& content() { return *content_; }
    ReportFoot& foot() { return *foot_; }
    // Fit every column of the used range on saving.
    bool autoFit = false;

    // Names the sheet; a name longer than 30 characters is cut to 30 and
    // followed by "~". Raises for an empty name or one holding []:*?/\.
    void setSheetName(const std::string& name);
    std::string sheetName() const;

    // The used range: the rectangle of the cells the sheet holds.
    int startRow() const;
    int startColumn() const;
    int rowCount() const;
    int columnCount() const;
    // Hide or show the n-th row (column) of the used range, counted from 1;
    // the first one and numbers outside the used range are left alone.
    void setRowHidden(int n, bool hidden);
    void setColumnHidden(int n, bool hidden);
    // Shows every row and column of the used range.
    void restoreAllHidden();
    bool rowHidden(int row) const;
    bool columnHidden(int column) const;

    // The workbook's defined names that resolve to a rectangle of this
    // sheet, as they stand now (they follow row insertions).
    const std::vector<ExcelRange*>& names() const { return names_; }
    ExcelRange* namedRange(std::string_view name) const;

    // Cell access. cellText answers the value as the sheet shows it
    // unformatted: texts, numbers in their stored form, TRUE/FALSE.
    std::string cellText(int row, int column) const;
    std::string cellFormula(int row, int column) const;  // without "="; "" when none
    void setCellText(int row, int column, std::string_view text);
    void setCellNumber(int row, int column, double value);
    void clearCell(int row, int column);  // value and formula go, style stays
    // Merged areas as they stand.
    std::vector<RangeRect> mergedAreas() const;
    void merge(const RangeRect& area);
    // A rectangle held here that follows row insertions like a named one.
    ExcelRange& rangeAt(const RangeRect& rect);

    // Inserts count empty rows before row `at`.
    void insertRows(int at, int count);

    // The workbook's parts (opaque outside the engine).
    struct Book;

private:
    friend class ExcelReporter;
    friend class ExcelRange;
    friend class ReportPart;
    friend class ReportContent;
    explicit ExcelSheet(std::unique_ptr<Book> book);
    ExcelRange* newRange(std::string name, RangeRect rect);
    // The pattern of the content block: copies of its rows as they are now.
    void takeBlockPattern(int top, int rows);
    // Inserts a copy of the pattern before row `at`.
    void insertBlockCopy(int at);
    void fitColumns(const RangeRect& rect);
    void fitRows(const RangeRect& rect);
    double columnWidth(int column) const;
    double rowHeight(int row) const;
    std::vector<std::string> allLostMarks() const;
    // The workbook as it is to be saved.
    std::string saveToBytes(bool keepMarks);

    std::unique_ptr<Book> book_;
    std::vector<std::unique_ptr<ExcelRange>> ranges_;  // every range held, named or not
    std::vector<ExcelRange*> names_;
    std::unique_ptr<ReportHead> head_;
    std::unique_ptr<ReportContent> content_;
    std::unique_ptr<ReportFoot> foot_;
};

// The engine: loads a template, hands out its report sheet, saves it.
class ExcelReporter {
public:
    ExcelReporter();
    ~ExcelReporter();  // drops the workbook without saving
    ExcelReporter(const ExcelReporter&) = delete;
    ExcelReporter& operator=(const ExcelReporter&) = delete;

    // Drops the current workbook without saving and opens the template (an
    // .xlsx workbook). Raises "打开模板失败" when it cannot be read or has
    // no worksheet. The template file itself is never written.
    void loadTemplate(const std::filesystem::path& file);
    bool loaded() const { return sheet_ != nullptr; }
    // Raises "未装载模板" when no template is loaded.
    ExcelSheet& reportSheet();

    // Fits columns (the whole used range when the sheet's autoFit is set,
    // else each part whose autoFit is set). With keepMarks the defined names
    // stay, at their current places, and every lost mark of head, content
    // and foot is added as a name whose value is the text "未标记" (a mark
    // that cannot be a defined name, such as "A1", is left out); without,
    // every defined name of the workbook is removed. The workbook then
    // replaces the file in one step (written beside it, then renamed over
    // it); a failure raises "保存报表失败" and leaves an existing file as it
    // was. The loaded workbook stays open.
    void saveToFile(const std::filesystem::path& file, bool keepMarks);
    // Closes the workbook; with saveChanges it is first saved over the
    // template it came from, keeping its names.
    void closeWorkBook(bool saveChanges);

private:
    std::filesystem::path templatePath_;
    std::unique_ptr<ExcelSheet> sheet_;
};

}  // namespace orvo
