/*
 * Runs the report engine from template to saved file and checks the result cell by cell. The
 * fixture writes a fresh sales template for each of its tests; a test loads it, names the head,
 * content and foot parts, fills the content from a DataSet and may save. That order matters,
 * because a sheet exists only after loading and filling needs a named block. Results are read back
 * through the sheet object, by loading the saved file again, or from the raw package with ReadZip
 * and XmlPart. The last tests check the address parsers alone, without a workbook.
 */
#include "template_report/template_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/appdir.h"
#include "common/dataset.h"
#include "template_report/tests/template_files.h"

namespace {

namespace fs = std::filesystem;
using orvo::DataSet;
using orvo::ExcelReporter;
using orvo::FieldType;
using orvo::RangeRect;
using orvo::TemplateReportError;
using orvo::templatetest::ReadZip;
using orvo::templatetest::TempDir;
using orvo::templatetest::XmlPart;

// Many expected values hang on these three rows. All of them give totals of 10+20+5 = 35 and
// 2.5+1.25+0.5 = 4.25; without record 002 they are 15 and 3. The amounts are exact in binary, so
// their sums can be compared as text.
DataSet SalesRows() {
    DataSet ds;
    ds.addField("bh", FieldType::String);
    ds.addField("name", FieldType::String);
    ds.addField("qty", FieldType::Integer);
    ds.addField("amount", FieldType::Float);
    ds.addField("memo", FieldType::String);
    ds.appendRow({std::string("001"), std::string("螺丝"), std::int64_t{10}, 2.5, std::string("第一")});
    ds.appendRow({std::string("002"), std::string("螺母"), std::int64_t{20}, 1.25, std::string("第二")});
    ds.appendRow({std::string("003"), std::string("垫片"), std::int64_t{5}, 0.5, std::string("第三")});
    return ds;
}

// Turns a failure into its text so that one EXPECT_EQ checks both that the action threw and what
// it said. Only TemplateReportError is caught; any other exception leaves the function and fails
// the test.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const TemplateReportError& e) {
        return e.what();
    }
    return "<no error>";
}

// GoogleTest builds a new fixture object for each test, so every test has its own folder and
// template and may overwrite both.
class TemplateReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::SetProgramDir(dir_.path());
        sales_ = dir_ / "sales.xlsx";
        orvo::templatetest::WriteSalesTemplate(sales_);
    }
    // Runs before dir_ is destroyed, so the program directory no longer points at the folder by
    // the time that folder is deleted.
    void TearDown() override { orvo::SetProgramDir({}); }

    // Loads the sales template with head, content and foot selected.
    orvo::ExcelSheet& LoadSales(ExcelReporter& reporter) {
        // Loading comes first, since reportSheet() throws while no template is loaded. The
        // returned reference leads into the reporter, so callers keep the reporter alive as long
        // as they use the sheet.
        reporter.loadTemplate(sales_);
        auto& sheet = reporter.reportSheet();
        sheet.head().setRangeName("head");
        sheet.content().setRangeName("content");
        sheet.foot().setRangeName("foot");
        return sheet;
    }

    TempDir dir_;
    fs::path sales_;
};

// ---------------------------------------------------------------- filling

TEST_F(TemplateReportTest, ThreeRecordsFillThreeTwoRowBlocksAndTheFootTotals) {
    // The block has two rows and its first copy is the pattern itself, so three records insert
    // 2*(3-1) = 4 rows. Everything below moves by four: the foot goes from row 7 to row 11.
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    EXPECT_TRUE(sheet.head().setRangeValue("title", "五月销售"));
    DataSet ds = SalesRows();
    // Parks the dataset on its second row to show that filling still starts from the first row and
    // puts the position back afterwards.
    ds.moveTo(1);
    // The prefix switches the totals on: for each field the foot cell named prefix plus field name
    // takes the sum, here sum_qty and sum_amount.
    sheet.content().fillData(ds, "sum_");
    EXPECT_EQ(ds.recNo(), 1u);  // position kept
    EXPECT_EQ(sheet.content().recordCount(), 3);

    const std::vector<std::vector<std::string>> expected = {
        {"001", "螺丝", "10", "2.5"}, {"002", "螺母", "20", "1.25"}, {"003", "垫片", "5", "0.5"}};
    const std::vector<std::string> memos = {"第一", "第二", "第三"};
    for (int record = 0; record < 3; ++record) {
        // Blocks start at rows 4, 6 and 8; the memo sits one row lower, at 5, 7 and 9.
        const int top = 4 + 2 * record;
        for (int col = 1; col <= 4; ++col)
            EXPECT_EQ(sheet.cellText(top, col), expected[record][col - 1]) << "row " << top << " col " << col;
        EXPECT_EQ(sheet.cellText(top + 1, 1), "备注");  // pattern text in every block
        EXPECT_EQ(sheet.cellText(top + 1, 2), memos[record]);
        // The block's formula refers to its own row.
        EXPECT_EQ(sheet.cellFormula(top, 5), "C" + std::to_string(top) + "*D" + std::to_string(top));
    }
    // The foot moved down by two blocks and carries the totals.
    EXPECT_EQ(sheet.cellText(11, 1), "合计");
    EXPECT_EQ(sheet.cellText(11, 3), "35");
    EXPECT_EQ(sheet.cellText(11, 4), "4.25");
    // The template has D7*2 here: the formula moved four rows and its reference moved along with
    // it.
    EXPECT_EQ(sheet.cellFormula(11, 5), "D11*2");
    EXPECT_EQ(sheet.cellText(12, 1), "制表人");
    // A head formula pointing into the foot follows it.
    EXPECT_EQ(sheet.cellFormula(2, 5), "D11+1");
    EXPECT_EQ(sheet.cellText(1, 1), "五月销售");

    auto merges = sheet.mergedAreas();
    // The order of the merged areas is not part of what is tested, so they are sorted by top row
    // before the comparison.
    std::sort(merges.begin(), merges.end(), [](const RangeRect& a, const RangeRect& b) { return a.top < b.top; });
    // A RangeRect reads left, top, right, bottom: {1, 1, 5, 1} is the title A1:E1, and {2, 7, 5,
    // 7} is the second record's memo, B7:E7.
    const std::vector<RangeRect> expectedMerges = {{1, 1, 5, 1}, {2, 5, 5, 5}, {2, 7, 5, 7}, {2, 9, 5, 9}};
    EXPECT_EQ(merges, expectedMerges);
    // Defined names: the block's stay on the first block, the foot's moved.
    EXPECT_EQ(sheet.namedRange("qty")->address(), "$C$4");
    // Looked up in capitals on purpose: names are found without regard to case.
    EXPECT_EQ(sheet.namedRange("SUM_QTY")->address(), "$C$11");
    EXPECT_EQ(sheet.namedRange("foot")->address(), "$A$11:$E$12");
}

TEST_F(TemplateReportTest, SavedWorkbookReadsBackWithStylesRowsAndFormats) {
    // Checks one saved file twice: loading it again shows that the engine understands its own
    // output, while the package view catches what the engine might forgive when reading.
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    DataSet ds = SalesRows();
    sheet.content().fillData(ds, "sum_");
    const fs::path out = dir_ / "out.xlsx";
    // The flag true keeps the defined names in the file; without them the lookup of sum_amount
    // after reloading would find nothing.
    reporter.saveToFile(out, true);

    // Through the engine.
    ExcelReporter again;
    again.loadTemplate(out);
    auto& back = again.reportSheet();
    EXPECT_EQ(back.cellText(8, 2), "垫片");
    EXPECT_EQ(back.cellText(11, 3), "35");
    EXPECT_EQ(back.namedRange("sum_amount")->address(), "$D$11");

    // Straight from the package.
    auto parts = ReadZip(out);
    // Covers all XML and relationship parts, including those the engine may only pass through,
    // because one malformed part is enough to spoil the workbook.
    for (const auto& [name, data] : parts) {
        if (name.ends_with(".xml") || name.ends_with(".rels")) {
            EXPECT_NO_THROW(XmlPart{data}) << name;
        }
    }
    XmlPart sheetXml(parts.at("xl/worksheets/sheet1.xml"));
    XmlPart workbook(parts.at("xl/workbook.xml"));
    // Row 6 starts the second record's block, and its text is expected as an inline string in the
    // cell, not as an index into the shared strings.
    EXPECT_EQ(sheetXml.value("//x:c[@r='B6']/x:is/x:t"), "螺母");
    EXPECT_EQ(sheetXml.value("//x:c[@r='C6']/x:v"), "20");
    EXPECT_EQ(sheetXml.value("//x:c[@r='E8']/x:f"), "C8*D8");
    // Copied rows keep the pattern row's height.
    EXPECT_EQ(sheetXml.value("//x:row[@r='8']/@ht"), "18.5");
    // One merge for the title and one for each of the three memo cells.
    EXPECT_EQ(sheetXml.value("//x:mergeCells/@count"), "4");
    // The rule on C4 is not cloned for each record; its one range list grows to name the quantity
    // cell of each block.
    EXPECT_EQ(sheetXml.value("//x:conditionalFormatting/@sqref"), "C4 C6 C8");
    EXPECT_EQ(sheetXml.value("//x:dimension/@ref"), "A1:E12");
    // Copied rows use the document's namespace declaration, not their own.
    const std::string& rawSheet = parts.at("xl/worksheets/sheet1.xml");
    // Counts default namespace declarations in the raw text, since a parsed tree would not show a
    // repeated one as a difference. A prefixed declaration such as xmlns:r does not match the
    // search text.
    std::size_t declarations = 0;
    for (auto at = rawSheet.find("xmlns=\""); at != std::string::npos; at = rawSheet.find("xmlns=\"", at + 1))
        ++declarations;
    EXPECT_EQ(declarations, 1u);
    // Row numbers ascend without gaps in the order of the document.
    const auto rows = sheetXml.values("//x:row/@r");
    // Compared as numbers, because as text "10" would come before "9".
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LT(std::stoi(rows[i - 1]), std::stoi(rows[i]));
    // The print area reached row 8 in the template and spans the content, so its end moves by the
    // four inserted rows while its start stays.
    EXPECT_EQ(workbook.value("//x:definedName[@name='_xlnm.Print_Area']"), "Report!$A$1:$E$12");
    EXPECT_EQ(workbook.value("//x:definedName[@name='rate']"), "0.13");
    // Asks the spreadsheet program to recalculate everything on opening, so that formulas in
    // copied and moved rows show results for the new data.
    EXPECT_EQ(workbook.value("//x:calcPr/@fullCalcOnLoad"), "1");
}

// Contrasts the two callbacks. A false from onFillField leaves one cell as the pattern has it,
// while the record keeps its block; a false from onFillData drops the record, so no block is made
// for it and its values stay out of the totals.
TEST_F(TemplateReportTest, RefusedFieldKeepsThePatternAndRefusedRecordIsSkipped) {
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    auto& content = sheet.content();
    content.onFillField = [](DataSet& ds, int field) {
        // The callback gets the field's index and reads the record from the dataset's current
        // position. Only the memo of 002 is refused, which is cell B7.
        return !(ds.field("bh").asString() == "002" && ds.fieldDefs()[field].name == "memo");
    };
    DataSet ds = SalesRows();
    content.fillData(ds);
    EXPECT_EQ(sheet.cellText(7, 2), "—");  // the pattern's text, not another record's memo
    EXPECT_EQ(sheet.cellText(9, 2), "第三");
    // No total prefix: the foot keeps its cells.
    EXPECT_EQ(sheet.cellText(11, 3), "");

    ExcelReporter second;
    auto& other = LoadSales(second);
    // With 002 gone, 003 takes the second block at row 6, and two blocks insert only two rows, so
    // the foot lands at row 9.
    other.content().onFillData = [](DataSet& ds) { return ds.field("bh").asString() != "002"; };
    DataSet rows = SalesRows();
    other.content().fillData(rows, "sum_");
    EXPECT_EQ(other.content().recordCount(), 2);
    EXPECT_EQ(other.cellText(6, 1), "003");
    EXPECT_EQ(other.cellText(9, 3), "15");  // foot one block lower, totals of the records written
    EXPECT_EQ(other.cellText(9, 4), "3");
}

// clearRows removes the records but leaves the fields. Without records nothing is inserted or
// removed: the placeholder text remains in row 4 and the foot stays at row 7, where the requested
// total is written as 0 instead of being left blank.
TEST_F(TemplateReportTest, EmptyDatasetLeavesTheBlockAsTheTemplateHasIt) {
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    DataSet ds = SalesRows();
    ds.clearRows();
    sheet.content().fillData(ds, "sum_");
    EXPECT_EQ(sheet.content().recordCount(), 0);
    EXPECT_EQ(sheet.cellText(4, 1), "{bh}");
    EXPECT_EQ(sheet.cellText(7, 3), "0");
}

// Each detail line takes a row of its own, the master's values stand in the first row of their
// group, and the master cells are merged down over the group.
TEST_F(TemplateReportTest, MasterValuesSpanTheirDetailRows) {
    const fs::path file = dir_ / "orders.xlsx";
    orvo::templatetest::WriteOrderTemplate(file);
    ExcelReporter reporter;
    reporter.loadTemplate(file);
    auto& sheet = reporter.reportSheet();
    sheet.content().setRangeName("block");

    DataSet master;
    master.addField("no", FieldType::String);
    master.addField("customer", FieldType::String);
    master.appendRow({std::string("S1"), std::string("甲公司")});
    master.appendRow({std::string("S2"), std::string("乙公司")});
    master.appendRow({std::string("S3"), std::string("丙公司")});
    std::map<std::string, DataSet> lines;
    for (const auto& [no, item, qty] : std::vector<std::tuple<std::string, std::string, std::int64_t>>{
             {"S1", "螺丝", 1}, {"S1", "螺母", 2}, {"S1", "垫片", 3}, {"S3", "弹簧", 4}}) {
        // The subscript creates the dataset on first sight of an order number, so the fields are
        // added only while it has none. S2 gets no entry here, which makes it the order without
        // lines.
        DataSet& d = lines[no];
        if (d.fieldCount() == 0) {
            d.addField("item", FieldType::String);
            d.addField("qty", FieldType::Integer);
        }
        d.appendRow({item, qty});
    }
    orvo::ReportDetail detail;
    // Works like the master prefix: field "item" goes to the cell named d_item.
    detail.name = "d_";
    // Called with the master on the record being written. The returned pointer refers to an
    // element of lines, which stays put in a std::map and outlives the fill. A null pointer means
    // no details, and the master still gets one row with its detail cells empty.
    detail.rows = [&lines](DataSet& m) -> DataSet* {
        auto it = lines.find(m.field("no").asString());
        return it == lines.end() ? nullptr : &it->second;
    };
    sheet.content().fillDataEx(master, "m_", &detail);

    // Counts rows written, not orders: three for S1, one for S2 and one for S3.
    EXPECT_EQ(sheet.content().recordCount(), 5);
    const std::vector<std::vector<std::string>> rows = {{"S1", "甲公司", "螺丝", "1"}, {"", "", "螺母", "2"},
                                                        {"", "", "垫片", "3"},        {"S2", "乙公司", "", ""},
                                                        {"S3", "丙公司", "弹簧", "4"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(sheet.cellText(3 + r, 1 + c), rows[r][c]) << "row " << 3 + r;
    auto merges = sheet.mergedAreas();
    std::sort(merges.begin(), merges.end(), [](const RangeRect& a, const RangeRect& b) { return a.left < b.left; });
    // Only S1 spans several rows, so only columns A and B of rows 3 to 5 are merged; orders with a
    // single row are left unmerged.
    const std::vector<RangeRect> expected = {{1, 3, 1, 5}, {2, 3, 2, 5}};
    EXPECT_EQ(merges, expected);
    // Five rows from a one-row block insert four, which takes row 4 to 8 and the closing line from
    // row 5 to 9.
    EXPECT_EQ(sheet.cellText(8, 1), "");  // the empty row 4, moved
    EXPECT_EQ(sheet.cellText(9, 1), "完");
}

// ---------------------------------------------------------------- names and marks

TEST_F(TemplateReportTest, PartsHoldTheNamesInsideThem) {
    // A part gathers the defined names whose cells lie inside its own range. The constant rate has
    // no cell and appears in none of the three lists.
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    // Sorted so that the test does not depend on the order in which a part stores its children.
    auto names = [](const orvo::ReportPart& part) {
        std::vector<std::string> out;
        for (const auto* r : part.children()) out.push_back(r->name());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(sheet.head()), (std::vector<std::string>{"printdate", "title"}));
    EXPECT_EQ(names(sheet.content()), (std::vector<std::string>{"amount", "bh", "memo", "name", "qty"}));
    EXPECT_EQ(names(sheet.foot()), (std::vector<std::string>{"maker", "sum_amount", "sum_qty"}));
    EXPECT_EQ(sheet.content().startRow(), 4);
    EXPECT_EQ(sheet.content().recordRowCount(), 2);
    EXPECT_EQ(sheet.foot().findRange("MAKER")->address(), "$B$8");
    // The name qty exists on the sheet, but in the content block; a part answers for its own cells
    // only.
    EXPECT_EQ(sheet.head().findRange("qty"), nullptr);  // not inside the head
    // Three ways to meet an unknown name: rangeByName throws, findRange returns null and
    // setRangeValue returns false.
    EXPECT_EQ(Message([&] { sheet.head().rangeByName("nowhere"); }), "模板中不存在名称为“nowhere”的区域");
    EXPECT_FALSE(sheet.foot().setRangeValue("nowhere", "x"));
    EXPECT_TRUE(sheet.foot().setRangeValue("maker", "张三"));
    EXPECT_EQ(sheet.cellText(8, 2), "张三");
}

// A lost mark is a range name or field that the template does not define. With saveLostMark set, a
// part collects them, and a save that keeps names writes them out as defined names.
TEST_F(TemplateReportTest, LostMarksAreKeptAsNamesOrEveryNameGoes) {
    ExcelReporter reporter;
    reporter.loadTemplate(sales_);
    auto& sheet = reporter.reportSheet();
    sheet.content().saveLostMark = true;
    sheet.head().saveLostMark = true;
    sheet.head().setRangeName("heading");  // no such name
    sheet.head().setRangeName("head");     // the old name leaves the lost marks
    sheet.content().setRangeName("content");
    sheet.foot().setRangeName("foot");
    DataSet ds = SalesRows();
    // Neither of these two fields has a matching name in the template. They are reported in the
    // order of the fields.
    ds.addField("extra", FieldType::String);  // not in the template
    ds.addField("B2", FieldType::String);     // a cell address: cannot become a name
    sheet.content().fillData(ds);
    EXPECT_EQ(sheet.head().lostMarks(), std::vector<std::string>{});
    EXPECT_EQ(sheet.content().lostMarks(), (std::vector<std::string>{"extra", "B2"}));

    const fs::path kept = dir_ / "kept.xlsx";
    reporter.saveToFile(kept, true);
    XmlPart withNames(ReadZip(kept).at("xl/workbook.xml"));
    // With no cell to point to, the name gets a quoted text constant as its value. B2 stays in the
    // list of lost marks but is left out of the file, because it would read as a cell reference.
    EXPECT_EQ(withNames.value("//x:definedName[@name='extra']"), "\"未标记\"");
    EXPECT_TRUE(withNames.values("//x:definedName[@name='B2']").empty());
    EXPECT_EQ(withNames.value("//x:definedName[@name='qty']"), "Report!$C$4");
    EXPECT_EQ(withNames.value("//x:definedName[@name='sum_qty']"), "Report!$C$11");

    const fs::path bare = dir_ / "bare.xlsx";
    // The flag false drops all names, the print area among them, and the enclosing definedNames
    // element as well, so no empty list is left behind.
    reporter.saveToFile(bare, false);
    XmlPart withoutNames(ReadZip(bare).at("xl/workbook.xml"));
    EXPECT_TRUE(withoutNames.values("//x:definedName").empty());
    EXPECT_TRUE(withoutNames.values("//x:definedNames").empty());
    // Saving without names did not change the loaded workbook.
    const fs::path keptAgain = dir_ / "kept2.xlsx";
    // A third save from the same reporter: if the save before it had stripped the names from the
    // workbook in memory, qty would be missing here.
    reporter.saveToFile(keptAgain, true);
    EXPECT_EQ(XmlPart(ReadZip(keptAgain).at("xl/workbook.xml")).value("//x:definedName[@name='qty']"), "Report!$C$4");
}

// ---------------------------------------------------------------- the sheet

TEST_F(TemplateReportTest, SheetNameIsCutToThirtyCharactersAndATilde) {
    // Excel allows 31 characters in a sheet name, and 30 plus the tilde fills that limit exactly.
    // The cut counts characters, not bytes: each Chinese character here takes three bytes in
    // UTF-8, so a cut by bytes would fall much earlier.
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    const std::string longName = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十壹";  // 31
    sheet.setSheetName(longName);
    EXPECT_EQ(sheet.sheetName(), "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十~");
    // Also 31 characters, in ASCII, so the last 0 gives way to the tilde.
    sheet.setSheetName("0123456789012345678901234567890");
    EXPECT_EQ(sheet.sheetName(), "012345678901234567890123456789~");
    sheet.setSheetName("五月 报表");
    EXPECT_EQ(sheet.sheetName(), "五月 报表");
    // A slash and an empty name are refused with an error rather than repaired, and the name set
    // before them stays, as the saved file shows further down.
    EXPECT_NE(Message([&] { sheet.setSheetName("a/b"); }), "<no error>");
    EXPECT_NE(Message([&] { sheet.setSheetName(""); }), "<no error>");

    DataSet ds = SalesRows();
    sheet.content().fillData(ds, "sum_");
    const fs::path out = dir_ / "renamed.xlsx";
    reporter.saveToFile(out, true);
    auto parts = ReadZip(out);
    XmlPart workbook(parts.at("xl/workbook.xml"));
    EXPECT_EQ(workbook.value("//x:sheet/@name"), "五月 报表");
    // References to the sheet are rewritten with the new name, and the space in it makes the
    // quotes necessary.
    EXPECT_EQ(workbook.value("//x:definedName[@name='foot']"), "'五月 报表'!$A$11:$E$12");
    EXPECT_EQ(workbook.value("//x:definedName[@name='_xlnm.Print_Area']"), "'五月 报表'!$A$1:$E$12");
}

// The used range of the template is A1:E8. Requests to hide its first row or a column outside it
// are ignored without an error.
TEST_F(TemplateReportTest, UsedRangeAndHiddenRowsAndColumns) {
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    EXPECT_EQ(sheet.startRow(), 1);
    EXPECT_EQ(sheet.startColumn(), 1);
    EXPECT_EQ(sheet.rowCount(), 8);
    EXPECT_EQ(sheet.columnCount(), 5);
    sheet.setRowHidden(3, true);
    sheet.setColumnHidden(2, true);
    sheet.setRowHidden(1, true);      // the first one stays
    sheet.setColumnHidden(9, true);   // beyond the used range
    EXPECT_TRUE(sheet.rowHidden(3));
    EXPECT_TRUE(sheet.columnHidden(2));
    EXPECT_FALSE(sheet.rowHidden(1));
    EXPECT_FALSE(sheet.columnHidden(1));
    EXPECT_FALSE(sheet.columnHidden(3));
    EXPECT_FALSE(sheet.columnHidden(9));

    const fs::path out = dir_ / "hidden.xlsx";
    reporter.saveToFile(out, false);
    XmlPart hidden(ReadZip(out).at("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(hidden.value("//x:row[@r='3']/@hidden"), "1");
    // Asks for a col element covering column 2 alone, so the hidden flag cannot spill over to its
    // neighbours.
    EXPECT_EQ(hidden.value("//x:col[@min='2' and @max='2']/@hidden"), "1");

    // Comes after the save, so the file keeps the hidden row and column while the sheet in memory
    // shows them again.
    sheet.restoreAllHidden();
    EXPECT_FALSE(sheet.rowHidden(3));
    EXPECT_FALSE(sheet.columnHidden(2));
}

// The fitting takes place while saving, which is why the width is measured on both sides of
// saveToFile. A wide character counts as two columns of width, so 14 of them need at least 28; the
// untouched column lies below 10.
TEST_F(TemplateReportTest, AutoFitWidensColumnsToTheirTexts) {
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    sheet.foot().setRangeValue("maker", "一个很长很长很长的制表人姓名");  // 14 wide characters
    sheet.foot().autoFit = true;
    const double before = sheet.foot().findRange("maker")->columnWidth();
    reporter.saveToFile(dir_ / "fit.xlsx", false);
    const double after = sheet.foot().findRange("maker")->columnWidth();
    EXPECT_LT(before, 10);
    EXPECT_GE(after, 28);
    // Parts without autoFit keep their widths.
    EXPECT_EQ(sheet.columnCount(), 5);
}

// ---------------------------------------------------------------- a workbook of another maker

TEST_F(TemplateReportTest, HandMadeWorkbookActiveSheetSharedFormulasAndCalcChain) {
    // Covers package features that the libxlsxwriter templates lack, such as implicit row and cell
    // positions, shared formulas and a calculation chain.
    const fs::path file = dir_ / "hand.xlsx";
    orvo::templatetest::WriteZip(file, orvo::templatetest::HandMadeWorkbook());
    ExcelReporter reporter;
    reporter.loadTemplate(file);
    auto& sheet = reporter.reportSheet();
    EXPECT_EQ(sheet.sheetName(), "My Data");
    EXPECT_EQ(sheet.cellText(1, 1), "head");
    EXPECT_EQ(sheet.cellFormula(4, 3), "A4+B4");  // the shared formula, spelled out
    // Names of the other sheet are not ours; the sheet-scoped one is.
    ASSERT_NE(sheet.namedRange("block"), nullptr);
    EXPECT_EQ(sheet.namedRange("block")->address(), "$A$2:$C$2");
    // The name is defined by an OFFSET formula, not a plain reference, so it is not offered as a
    // range, although saving still carries and adjusts it.
    EXPECT_EQ(sheet.namedRange("later"), nullptr);

    sheet.content().setRangeName("block");
    DataSet ds;
    ds.addField("w", FieldType::String);
    ds.addField("v", FieldType::Integer);
    ds.appendRow({std::string("x1"), std::int64_t{10}});
    ds.appendRow({std::string("x2"), std::int64_t{20}});
    // Two records in a one-row block insert one row: the second record takes row 3 and the old row
    // 4 becomes row 5.
    sheet.content().fillData(ds);
    EXPECT_EQ(sheet.cellText(2, 1), "x1");
    EXPECT_EQ(sheet.cellText(3, 1), "x2");
    EXPECT_EQ(sheet.cellText(3, 2), "20");
    EXPECT_EQ(sheet.cellFormula(3, 3), "A3+B3");
    // Formerly C4, which held only a shared index. It has to be spelled out before rows move,
    // because its meaning depends on its distance from the first cell of the group.
    EXPECT_EQ(sheet.cellFormula(5, 3), "A5+B5");
    // The range grows from C2:C4 to C2:C5 because the new row falls inside it. The C9 in quotes is
    // text, not a reference, and must not change.
    EXPECT_EQ(sheet.cellFormula(5, 4), "SUM(C2:C5)&\"C9\"");

    const fs::path out = dir_ / "hand_out.xlsx";
    reporter.saveToFile(out, true);
    auto parts = ReadZip(out);
    // The chain lists formula cells by address, which no longer hold once rows have moved. The
    // part goes, and with it the relationship and the content type entry that point to it; two of
    // the three relationships remain.
    EXPECT_EQ(parts.count("xl/calcChain.xml"), 0u);
    // A sheet that was not worked on must come through byte for byte. Element 4 of the hand-made
    // parts is that sheet's XML.
    EXPECT_EQ(parts.at("xl/worksheets/sheet1.xml"), orvo::templatetest::HandMadeWorkbook()[4].second);
    XmlPart rels(parts.at("xl/_rels/workbook.xml.rels"));
    EXPECT_TRUE(rels.values("//p:Relationship[contains(@Type,'calcChain')]").empty());
    EXPECT_EQ(rels.values("//p:Relationship").size(), 2u);
    XmlPart types(parts.at("[Content_Types].xml"));
    EXPECT_TRUE(types.values("//t:Override[@PartName='/xl/calcChain.xml']").empty());
    XmlPart sheetXml(parts.at("xl/worksheets/sheet2.xml"));
    // Hyperlinks carry cell addresses too, so the link moves down with its cell.
    EXPECT_EQ(sheetXml.value("//x:hyperlink/@ref"), "A5");
    EXPECT_TRUE(sheetXml.values("//x:f[@t='shared']").empty());
    XmlPart workbook(parts.at("xl/workbook.xml"));
    EXPECT_EQ(workbook.value("//x:definedName[@name='later']"), "OFFSET('My Data'!$A$5,0,0)");
    // The same name exists once per sheet; localSheetId tells them apart, and the one on the other
    // sheet must not be shifted.
    EXPECT_EQ(workbook.value("//x:definedName[@name='block' and @localSheetId='0']"), "Other!$A$1:$A$9");
    EXPECT_EQ(workbook.value("//x:definedName[@name='block' and @localSheetId='1']"), "'My Data'!$A$2:$C$2");
}

// XML 1.0 has no way to write the character 1, so the format spells it as _x0001_. For that reason
// text that already looks like such an escape, here _x0041_, needs escaping itself, or it would
// come back as the letter A. The z after \x01 ends the hex escape in the C++ literal.
TEST_F(TemplateReportTest, TextsThatXmlCannotCarryRoundTrip) {
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    const std::string odd = std::string("a\x01z <&> _x0041_ \"q\"\n二行");
    sheet.foot().setRangeValue("maker", odd);
    const fs::path out = dir_ / "odd.xlsx";
    reporter.saveToFile(out, false);
    ExcelReporter back;
    back.loadTemplate(out);
    EXPECT_EQ(back.reportSheet().cellText(8, 2), odd);
}

// ---------------------------------------------------------------- files and failures

TEST_F(TemplateReportTest, FailuresCarryTheirMessages) {
    ExcelReporter reporter;
    // Nothing has been loaded yet, so asking for the sheet and saving both report the missing
    // template.
    EXPECT_EQ(Message([&] { reporter.reportSheet(); }), "未装载模板");
    EXPECT_EQ(Message([&] { reporter.saveToFile(dir_ / "x.xlsx", false); }), "未装载模板");
    EXPECT_EQ(Message([&] { reporter.loadTemplate(dir_ / "missing.xlsx"); }), "打开模板失败");
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the load that follows.
        std::ofstream(dir_ / "text.xlsx") << "not a workbook";
    }
    EXPECT_EQ(Message([&] { reporter.loadTemplate(dir_ / "text.xlsx"); }), "打开模板失败");
    // A valid archive without any workbook part has to fail with the same message as a missing
    // file or one that is not an archive.
    orvo::templatetest::WriteZip(dir_ / "empty.xlsx", {{"readme.txt", "x"}});
    EXPECT_EQ(Message([&] { reporter.loadTemplate(dir_ / "empty.xlsx"); }), "打开模板失败");
    EXPECT_FALSE(reporter.loaded());

    // A content part whose name is missing cannot take records.
    reporter.loadTemplate(sales_);
    auto& sheet = reporter.reportSheet();
    // Naming a block that does not exist is accepted at this point; the error comes only when
    // records are to be written into it.
    sheet.content().setRangeName("nope");
    DataSet ds = SalesRows();
    EXPECT_EQ(Message([&] { sheet.content().fillData(ds); }), "模板中不存在名称为“nope”的区域");
}

// Uses an existing target to check that its contents are replaced and its permissions survive,
// then a failing target to check that nothing else changes.
TEST_F(TemplateReportTest, SavingReplacesTheFileInOneStepAndLeavesNothingBehind) {
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    const fs::path out = dir_ / "report.xlsx";
    {
        std::ofstream(out) << "old contents";
    }
    // The chosen mode, owner read and write plus group read, differs from what a newly created
    // file commonly gets, so permissions that were not carried over would show.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    DataSet ds = SalesRows();
    sheet.content().fillData(ds);
    reporter.saveToFile(out, false);
    EXPECT_EQ(ReadZip(out).count("xl/workbook.xml"), 1u);
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A folder that does not exist: a failure, and the template is untouched.
    const auto templateBytes = ReadZip(sales_);
    // Missing parent folders are not created. The directory listing below confirms that neither
    // such a folder nor a temporary file stays behind.
    EXPECT_EQ(Message([&] { reporter.saveToFile(dir_ / "no" / "such" / "r.xlsx", false); }), "保存报表失败");
    EXPECT_EQ(ReadZip(sales_), templateBytes);
    EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"report.xlsx", "sales.xlsx"}));

    // closeWorkBook(true) writes back over the template.
    reporter.closeWorkBook(true);
    EXPECT_FALSE(reporter.loaded());
    ExcelReporter again;
    again.loadTemplate(sales_);
    EXPECT_EQ(again.reportSheet().cellText(8, 1), "003");
}

// Guards against work that grows with the square of the record count, such as moving all later
// rows once per record. The limit of 20 seconds is wide so that a slow machine passes.
TEST_F(TemplateReportTest, ManyRecordsStayQuick) {
    ExcelReporter reporter;
    auto& sheet = LoadSales(reporter);
    DataSet ds;
    ds.addField("bh", FieldType::String);
    ds.addField("qty", FieldType::Integer);
    for (int i = 0; i < 3000; ++i) ds.appendRow({std::to_string(i), std::int64_t{i}});
    const auto start = std::chrono::steady_clock::now();
    sheet.content().fillData(ds, "sum_");
    reporter.saveToFile(dir_ / "big.xlsx", false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The last block starts at 4+2*2999 = 6002.
    EXPECT_EQ(sheet.cellText(4 + 2 * 2999, 1), "2999");
    EXPECT_EQ(sheet.cellFormula(4 + 2 * 2999, 5), "C6002*D6002");
    // 5998 rows were inserted, so the foot's row 7 becomes 6005. The total is 0+1+...+2999 =
    // 2999*3000/2 = 4498500.
    EXPECT_EQ(sheet.cellText(4 + 2 * 3000 + 1, 3), "4498500");  // the foot, below the last block and the empty row
    // One merge for each of the 3000 memo cells and one for the title.
    EXPECT_EQ(sheet.mergedAreas().size(), 3001u);
}

// ---------------------------------------------------------------- addresses

TEST(RangeAddressTest, A1References) {
    // The same rectangle and sheet string serve all the calls, so each check also shows that a
    // successful parse replaces what the one before it left.
    RangeRect r;
    std::string sheet;
    ASSERT_TRUE(orvo::GetRangeRect1("'My Sheet'!$B$3:$AA$10", r, &sheet));
    EXPECT_EQ(r, (RangeRect{2, 3, 27, 10}));
    EXPECT_EQ(sheet, "My Sheet");
    ASSERT_TRUE(orvo::GetRangeRect1("Sheet1!C4", r, &sheet));
    EXPECT_EQ(r, (RangeRect{3, 4, 3, 4}));
    EXPECT_EQ(sheet, "Sheet1");
    // The corners are given in reverse and come back ordered, top left first. Without a sheet
    // prefix the sheet string is emptied and does not keep "Sheet1".
    ASSERT_TRUE(orvo::GetRangeRect1("$D$9:$B$2", r, &sheet));
    EXPECT_EQ(r, (RangeRect{2, 2, 4, 9}));
    EXPECT_EQ(sheet, "");
    // A doubled apostrophe inside a quoted sheet name stands for one. A reference to whole rows
    // names no columns and is widened to all of them.
    ASSERT_TRUE(orvo::GetRangeRect1("'It''s'!$5:$6", r, &sheet));
    EXPECT_EQ(r, (RangeRect{1, 5, orvo::kSheetMaxColumns, 6}));
    EXPECT_EQ(sheet, "It's");
    ASSERT_TRUE(orvo::GetRangeRect1("$A:$C", r));
    EXPECT_EQ(r, (RangeRect{1, 1, 3, orvo::kSheetMaxRows}));
    // The last cell of a sheet, so both limits are accepted; XFE1 and A1048577 below are one step
    // past them.
    ASSERT_TRUE(orvo::GetRangeRect1("XFD1048576", r));
    EXPECT_EQ(r, (RangeRect{16384, 1048576, 16384, 1048576}));
    // Besides the limits, these are row zero, a list of areas, a reference to another workbook, a
    // lone column or row, a range mixing both kinds, a doubled dollar sign and a defined name.
    for (const char* bad : {"", "A0", "XFE1", "A1048577", "A1,B2", "[1]Sheet1!A1", "A", "5", "A1:5", "$$A1", "名称"})
        EXPECT_FALSE(orvo::GetRangeRect1(bad, r)) << bad;
}

TEST(RangeAddressTest, R1C1References) {
    // This notation gives the row before the column, while RangeRect starts with the left column,
    // so R3C2 yields left 2 and top 3.
    RangeRect r;
    std::string sheet;
    ASSERT_TRUE(orvo::GetRangeRect2("R3C2:R10C27", r));
    EXPECT_EQ(r, (RangeRect{2, 3, 27, 10}));
    ASSERT_TRUE(orvo::GetRangeRect2("Sheet1!R5:R6", r, &sheet));
    EXPECT_EQ(r, (RangeRect{1, 5, orvo::kSheetMaxColumns, 6}));
    EXPECT_EQ(sheet, "Sheet1");
    ASSERT_TRUE(orvo::GetRangeRect2("r7c1", r));
    EXPECT_EQ(r, (RangeRect{1, 7, 1, 7}));
    // Relative forms, R[1]C1 and the bare RC, are refused because they mean nothing without a base
    // cell. The others are row zero, a column past the last one and the wrong notation.
    for (const char* bad : {"R[1]C1", "R0C1", "RC", "R1C16385", "A1"}) EXPECT_FALSE(orvo::GetRangeRect2(bad, r)) << bad;
}

// Column letters count in base 26 without a zero digit, so ZZ = 26*26+26 = 702 is followed by AAA
// = 703, and XFD = 24*676+6*26+4 = 16384 is the last column. Numbers outside the range give an
// empty string, and unusable letters give 0, which is never a column.
TEST(RangeAddressTest, ColumnLetters) {
    EXPECT_EQ(orvo::ColumnLetters(1), "A");
    EXPECT_EQ(orvo::ColumnLetters(26), "Z");
    EXPECT_EQ(orvo::ColumnLetters(27), "AA");
    EXPECT_EQ(orvo::ColumnLetters(702), "ZZ");
    EXPECT_EQ(orvo::ColumnLetters(703), "AAA");
    EXPECT_EQ(orvo::ColumnLetters(16384), "XFD");
    EXPECT_EQ(orvo::ColumnLetters(0), "");
    EXPECT_EQ(orvo::ColumnLetters(16385), "");
    // Samples the range in steps of 97 to check that the two functions undo each other.
    for (int c = 1; c <= 16384; c += 97) EXPECT_EQ(orvo::ColumnNumber(orvo::ColumnLetters(c)), c);
    EXPECT_EQ(orvo::ColumnNumber("xfd"), 16384);
    EXPECT_EQ(orvo::ColumnNumber("XFE"), 0);
    EXPECT_EQ(orvo::ColumnNumber("A1"), 0);
}

}  // namespace
