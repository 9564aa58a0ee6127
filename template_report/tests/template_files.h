// Templates for the report tests, and a reader that looks into a saved
// workbook without going through the engine.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <stdlib.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo::templatetest {

class TempDir {
public:
    // mkdtemp overwrites the six X characters in place with a unique suffix and creates the
    // folder, so the pattern has to be a writable string of our own and not a literal.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo_template_XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    // The error_code overload takes a failed removal quietly, so cleaning up after a test does not
    // throw a filesystem error out of a destructor.
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // One object owns one folder: a copy would delete the tree while the other object still uses
    // it. Declaring the copy operations also leaves the class without moves.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    // Lists the folder itself without descending, subfolders included. The iterator gives no fixed
    // order, so the names are sorted and a test can compare the whole list with a literal.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// The sales report template (sheet "Report"):
//   1  title (A1, merged A1:E1)                       | head  A1:E2
//   2  "打印日期" printdate (B2), E2 =D7+1
//   3  captions
//   4  bh name qty amount  E4 =C4*D4                   | content A4:E5
//   5  "备注" memo (B5, "—", merged B5:E5)
//   6  (empty)
//   7  "合计" sum_qty sum_amount  E7 =D7*2              | foot  A7:E8
//   8  "制表人" maker (B8)
// qty (C4) has a conditional format; the print area is A1:E8.
inline void WriteSalesTemplate(const std::filesystem::path& file) {
    // libxlsxwriter counts rows and columns from zero while the table above, the formulas and the
    // defined names count from one: row 3, column 4 here is cell E4. Both notations describe the
    // same cells and have to be changed together.
    lxw_workbook* wb = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Report");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    worksheet_merge_range(ws, 0, 0, 0, 4, "标题", bold);
    worksheet_write_string(ws, 1, 0, "打印日期", nullptr);
    // This head formula points into the foot, so it stays right only if filling the content also
    // rewrites references from outside the block. With three records D7 becomes D11.
    worksheet_write_formula(ws, 1, 4, "=D7+1", nullptr);
    const char* captions[] = {"编号", "名称", "数量", "金额", "小计"};
    for (int i = 0; i < 5; ++i) worksheet_write_string(ws, 2, static_cast<lxw_col_t>(i), captions[i], bold);
    // Only the first row of the two-row block gets a height of its own, which lets a test see
    // whether copied rows take the height of the pattern row they came from.
    worksheet_set_row(ws, 3, 18.5, nullptr);
    worksheet_write_string(ws, 3, 0, "{bh}", nullptr);
    worksheet_write_formula(ws, 3, 4, "=C4*D4", nullptr);
    worksheet_write_string(ws, 4, 0, "备注", nullptr);
    // The merge lies inside the content block, so it has to be repeated for every record: B5:E5,
    // then B7:E7, B9:E9 and so on.
    worksheet_merge_range(ws, 4, 1, 4, 4, "—", nullptr);
    worksheet_write_string(ws, 6, 0, "合计", bold);
    worksheet_write_formula(ws, 6, 4, "=D7*2", nullptr);
    worksheet_write_string(ws, 7, 0, "制表人", nullptr);
    lxw_format* red = workbook_add_format(wb);
    format_set_font_color(red, LXW_COLOR_RED);
    // Value-initialised so that the options not set below are zero or null when the library reads
    // the struct.
    lxw_conditional_format cf{};
    cf.type = LXW_CONDITIONAL_TYPE_CELL;
    cf.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
    cf.value = 100;
    cf.format = red;
    worksheet_conditional_format_cell(ws, 3, 2, &cf);
    worksheet_print_area(ws, 0, 0, 7, 4);
    // The names tie cells to data. Inside the block they equal the dataset's field names; in the
    // foot they are a prefix plus the field name, so "sum_" and "qty" meet in sum_qty. The name
    // rate holds a plain number instead of a cell, so moving rows must leave it alone.
    const std::pair<const char*, const char*> names[] = {
        {"head", "=Report!$A$1:$E$2"},       {"title", "=Report!$A$1"},        {"printdate", "=Report!$B$2"},
        {"content", "=Report!$A$4:$E$5"},    {"bh", "=Report!$A$4"},           {"name", "=Report!$B$4"},
        {"qty", "=Report!$C$4"},             {"amount", "=Report!$D$4"},       {"memo", "=Report!$B$5"},
        {"foot", "=Report!$A$7:$E$8"},       {"sum_qty", "=Report!$C$7"},      {"sum_amount", "=Report!$D$7"},
        {"maker", "=Report!$B$8"},           {"rate", "=0.13"},
    };
    for (const auto& [name, ref] : names) workbook_define_name(wb, name, ref);
    // workbook_close is what writes the file, and it also frees the workbook with its sheets and
    // formats, so it comes last and none of those pointers may be used after it.
    if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("template not written");
}

// The order template (sheet "Orders"): one-row block A3:D3 with the master
// cells m_no (A3), m_customer (B3) and the detail cells d_item (C3),
// d_qty (D3); a closing line in row 5.
inline void WriteOrderTemplate(const std::filesystem::path& file) {
    // The block is a single row and row 4 below it is empty, so the closing line moves down by the
    // number of rows written minus one: five rows put it in row 9. The prefixes m_ and d_ separate
    // master cells from detail cells.
    lxw_workbook* wb = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Orders");
    worksheet_write_string(ws, 0, 0, "订单明细", nullptr);
    worksheet_write_string(ws, 2, 0, "", nullptr);
    worksheet_write_string(ws, 4, 0, "完", nullptr);
    workbook_define_name(wb, "block", "=Orders!$A$3:$D$3");
    workbook_define_name(wb, "m_no", "=Orders!$A$3");
    workbook_define_name(wb, "m_customer", "=Orders!$B$3");
    workbook_define_name(wb, "d_item", "=Orders!$C$3");
    workbook_define_name(wb, "d_qty", "=Orders!$D$3");
    if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("template not written");
}

// A workbook written part by part.
inline void WriteZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& parts) {
    // ZIP_TRUNCATE drops what an existing file held, so the archive contains just the given parts,
    // in the order of the vector.
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("zip");
    for (const auto& [name, data] : parts) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only when the
        // archive is closed, so the strings must live until zip_close; they do, because the loop
        // binds references to the elements of parts.
        zip_source_t* src = zip_source_buffer(zip, data.data(), data.size(), 0);
        zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    }
    if (zip_close(zip) != 0) throw std::runtime_error("zip close");
}

// Declares both sheets and the calculation chain. A saved workbook that drops the chain must lose
// its Override here too, or the list would name a part that is not in the package.
inline const char* kContentTypesWithCalcChain =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>)";

// A hand-made workbook: two sheets with the second one active, a shared
// formula, rows and cells without numbers, inline strings, a calculation
// chain, a sheet-scoped name and a formula name.
inline std::vector<std::pair<std::string, std::string>> HandMadeWorkbook() {
    // The order of the parts counts: a test takes element 4, the sheet "Other", by index.
    // activeTab and localSheetId count from zero, so 1 means "My Data". In sheet2 the rows and
    // cells without r take their place from their order, which makes the first two rows 1 and 2;
    // row 3 is absent. C4 has only the shared index 0, so its formula is A2+B2 moved down two
    // rows, A4+B4. One sheet target is relative and the other starts at the package root.
    return {
        {"[Content_Types].xml", kContentTypesWithCalcChain},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView activeTab="1"/></bookViews><sheets><sheet name="Other" sheetId="1" r:id="rId1"/><sheet name="My Data" sheetId="2" r:id="rId2"/></sheets><definedNames><definedName name="block" localSheetId="1">'My Data'!$A$2:$C$2</definedName><definedName name="v">'My Data'!$B$2</definedName><definedName name="w">'My Data'!$A$2</definedName><definedName name="block" localSheetId="0">Other!$A$1:$A$9</definedName><definedName name="later">OFFSET('My Data'!$A$4,0,0)</definedName></definedNames><calcPr calcId="0"/></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>other</t></is></c></row></sheetData></worksheet>)"},
        {"xl/worksheets/sheet2.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:C4"/><sheetData><row><c t="inlineStr"><is><t>head</t></is></c></row><row><c><v>1</v></c><c><v>2</v></c><c><f t="shared" ref="C2:C4" si="0">A2+B2</f><v>3</v></c></row><row r="4"><c r="C4"><f t="shared" si="0"/><v>0</v></c><c r="D4"><f>SUM(C2:C4)&amp;"C9"</f></c></row></sheetData><hyperlinks><hyperlink ref="A4" display="x"/></hyperlinks></worksheet>)"},
        {"xl/calcChain.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="C2" i="2"/></calcChain>)"},
    };
}

// ---------------------------------------------------------------- reading back

inline std::map<std::string, std::string> ReadZip(const std::filesystem::path& file) {
    // Unpacks the whole archive into memory, keyed by part name, so that tests can compare parts
    // or entire packages with plain equality.
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!zip) throw std::runtime_error("not a zip: " + file.string());
    std::map<std::string, std::string> parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
        // st.size is the uncompressed size, so the buffer fits the whole part; an empty part skips
        // the read below and is stored as an empty string.
        std::string data(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (!data.empty()) zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        // The name belongs to the archive and ends with zip_discard, so it is copied into the map
        // key first.
        parts[st.name] = data;
    }
    // Closes the archive without writing anything back, which suits a reader.
    zip_discard(zip);
    return parts;
}

// XPath answers over one part; "x" is the spreadsheet namespace.
class XmlPart {
public:
    // Parsing doubles as the check for well-formed XML: a part that libxml2 cannot parse throws
    // here, and one test relies on that for every XML part of a saved file. XML_PARSE_NONET keeps
    // the parser off the network.
    explicit XmlPart(const std::string& xml) {
        doc_ = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "part.xml", nullptr, XML_PARSE_NONET);
        if (!doc_) throw std::runtime_error("not well-formed XML");
    }
    ~XmlPart() { xmlFreeDoc(doc_); }
    // The object owns the parsed tree, and a copy would free it a second time.
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // Returns the text of each matching node: the value for an attribute, the joined text of all
    // descendants for an element. A bad expression, or one that yields a number or string such as
    // count(), gives an empty list just like no match.
    std::vector<std::string> values(const std::string& xpath) const {
        std::vector<std::string> out;
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc_);
        // XPath 1.0 ignores a document's default namespace, so an unprefixed element name would
        // match nothing in these parts. The prefixes p and t serve the relationship and content
        // type parts; attributes such as @r need none.
        xmlXPathRegisterNs(ctx, BAD_CAST "x", BAD_CAST "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
        xmlXPathRegisterNs(ctx, BAD_CAST "p",
                           BAD_CAST "http://schemas.openxmlformats.org/package/2006/relationships");
        xmlXPathRegisterNs(ctx, BAD_CAST "t",
                           BAD_CAST "http://schemas.openxmlformats.org/package/2006/content-types");
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx);
        if (result && result->nodesetval)
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                // xmlNodeGetContent hands over a newly allocated string, which is copied and then
                // released with xmlFree.
                xmlChar* v = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
                out.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
                xmlFree(v);
            }
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(ctx);
        return out;
    }
    std::string value(const std::string& xpath) const {
        auto v = values(xpath);
        return v.empty() ? std::string("<none>") : v.front();
    }

private:
    xmlDocPtr doc_ = nullptr;
};

}  // namespace orvo::templatetest
