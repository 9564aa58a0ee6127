/*
 * Fills report sheets from a workbook template and writes the result as a package again. LoadBook
 * reads the zip into memory, parses the workbook and its active sheet, and indexes rows, formulas
 * and merged areas in a Book. ExcelSheet edits that tree, and the head, content and foot parts
 * reach its cells through ranges made from defined names. Rows move only in insertRows, which
 * keeps indexes, formulas, ranges and the stored block pattern in step. The content part copies
 * its block when its range name is set, so that must come before filling; each record after the
 * first then inserts one copy.
 */
#include "template_report/template_report.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "common/ascii_case.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "common/log.h"
#include "common/util.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOpenFailed = "打开模板失败";
constexpr const char* kNotLoaded = "未装载模板";
constexpr const char* kSaveFailed = "保存报表失败";
// The inner quotes belong to the value: the name is defined as a string constant. As it holds no
// "$", the ExcelSheet constructor does not take it for a range when a saved workbook is loaded
// again.
constexpr const char* kLostMarkValue = "\"未标记\"";
// Besides bounding memory, 512 MiB per part keeps the size within an int, which ParseXml needs
// when it casts the length for libxml2.
constexpr std::size_t kMaxEntryBytes = 512u << 20;  // per part of the workbook
constexpr std::size_t kMaxBookBytes = 1024u << 20;  // the whole unpacked workbook

// ---------------------------------------------------------------- XML helpers

struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDoc = std::unique_ptr<xmlDoc, DocDeleter>;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Compares the local name and leaves the namespace aside, so a sheet that writes its elements with
// a prefix is read like one that does not. A null node answers false.
bool Is(const xmlNode* n, const char* local) {
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, X(local));
}

// A null parent gives null, so lookups can be chained without checks in between, as in
// Child(Child(root, "bookViews"), "workbookView").
xmlNode* Child(xmlNode* parent, const char* local) {
    if (!parent) return nullptr;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (Is(c, local)) return c;
    return nullptr;
}

// The result is a snapshot of the matching children, so a caller may unlink or free them while
// going through it; saveToBytes removes relationships that way. A null parent gives an empty list.
std::vector<xmlNode*> Children(xmlNode* parent, const char* local) {
    std::vector<xmlNode*> out;
    if (!parent) return out;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (Is(c, local)) out.push_back(c);
    return out;
}

// Tells an absent attribute (nullopt) from an empty one. Only attributes without a namespace are
// seen, which is why LoadBook looks for the sheet's relationship id by walking the properties
// itself.
std::optional<std::string> AttrOpt(const xmlNode* n, const char* name) {
    xmlChar* v = xmlGetNoNsProp(n, X(name));
    if (!v) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

std::string Attr(const xmlNode* n, const char* name) { return AttrOpt(n, name).value_or(""); }

void SetAttr(xmlNode* n, const char* name, const std::string& value) { xmlSetProp(n, X(name), X(value.c_str())); }

// Returns right after the removal, because xmlRemoveProp frees the attribute and the loop would
// otherwise read its next pointer from freed memory.
void RemoveAttr(xmlNode* n, const char* name) {
    for (xmlAttr* a = n->properties; a; a = a->next) {
        if (xmlStrEqual(a->name, X(name)) && !a->ns) {
            xmlRemoveProp(a);
            return;
        }
    }
}

std::string Content(const xmlNode* n) {
    xmlChar* v = xmlNodeGetContent(n);
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// xmlNodeSetContent reads its argument as XML text with entities, so the text is escaped first:
// "A&B" goes in as "A&amp;B" and is stored as "A&B". Unescaped, an ampersand in a formula or a
// cell text would be taken for the start of an entity.
void SetContent(xmlNode* n, const std::string& text) {
    xmlChar* escaped = xmlEncodeSpecialChars(n->doc, X(text.c_str()));
    xmlNodeSetContent(n, escaped);
    xmlFree(escaped);
}

// xmlFreeNode does not unlink, so the node has to leave the tree first. Its descendants are freed
// with it: where it holds formula elements, their entries in Book::formulas must be erased before
// this call.
void RemoveNode(xmlNode* n) {
    xmlUnlinkNode(n);
    xmlFreeNode(n);
}

// Makes an element that belongs to the document but hangs nowhere yet; the caller has to attach
// it. It takes the root's namespace, so it is written with the same prefix, or none, as the
// elements around it.
xmlNode* NewElement(xmlNode* near, const char* local) {
    return xmlNewDocNode(near->doc, near->doc && xmlDocGetRootElement(near->doc) ? xmlDocGetRootElement(near->doc)->ns
                                                                                  : near->ns,
                         X(local), nullptr);
}

// Places node as a child of parent right after the last child named in
// `after` (the elements that precede it in the schema), else first.
void InsertInOrder(xmlNode* parent, xmlNode* node, const std::vector<const char*>& after) {
    // The scan goes through all children instead of stopping at the first hit, so the anchor ends
    // on the last one named: with sheetViews and cols both present, a new sheetData lands after
    // cols.
    xmlNode* anchor = nullptr;
    for (xmlNode* c = parent->children; c; c = c->next)
        for (const char* name : after)
            if (Is(c, name)) anchor = c;
    if (anchor) {
        xmlAddNextSibling(anchor, node);
    } else if (parent->children) {
        xmlAddPrevSibling(parent->children, node);
    } else {
        xmlAddChild(parent, node);
    }
}

// A copied element carries its own declaration of the document's main
// namespace: point it and its descendants at the root's and drop the copy.
void UseNamespace(xmlNode* node, xmlNs* target) {
    // The loop follows siblings as well as children, so the first call needs a node whose next
    // pointer is cleared; AdoptRootNamespace does that.
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (n->ns && n->ns != target && xmlStrEqual(n->ns->href, target->href) &&
            xmlStrEqual(n->ns->prefix, target->prefix))
            n->ns = target;
        UseNamespace(n->children, target);
    }
}

void DropRedundantDeclarations(xmlNode* node, xmlNs* target) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        // Holding the address of the pointer that leads to the current declaration lets the first
        // entry of the list be removed in the same way as a later one.
        xmlNs** link = &n->nsDef;
        while (*link) {
            xmlNs* ns = *link;
            if (xmlStrEqual(ns->href, target->href) && xmlStrEqual(ns->prefix, target->prefix)) {
                *link = ns->next;
                ns->next = nullptr;
                xmlFreeNs(ns);
            } else {
                link = &ns->next;
            }
        }
        DropRedundantDeclarations(n->children, target);
    }
}

// The order matters: elements are pointed at the root's namespace first, and only then are the
// copied declarations freed. The other way round, elements would keep pointers to freed
// namespaces. The sibling link is cut for the duration and put back at the end.
void AdoptRootNamespace(xmlNode* node, xmlNs* rootNs) {
    if (!rootNs) return;
    xmlNode* next = node->next;  // only this node and its descendants
    node->next = nullptr;
    UseNamespace(node, rootNs);
    DropRedundantDeclarations(node, rootNs);
    node->next = next;
}

// The call_once makes the library's set-up happen a single time even when several threads load
// templates at once.
void EnsureXmlParser() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Malformed XML gives a null document without any output from libxml2, so callers have to test the
// result. XML_PARSE_NONET keeps the parser from fetching anything over the network.
XmlDoc ParseXml(const std::string& data, const std::string& name) {
    EnsureXmlParser();
    return XmlDoc(xmlReadMemory(data.data(), static_cast<int>(data.size()), name.c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR));
}

// The buffer belongs to libxml2 and is released with xmlFree once copied. A null buffer means that
// the document could not be written out, and ends the save.
std::string DumpXml(xmlDoc* doc) {
    xmlChar* buf = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &size, "UTF-8");
    if (!buf) throw TemplateReportError(kSaveFailed);
    std::string out(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(size));
    xmlFree(buf);
    return out;
}

// ---------------------------------------------------------------- texts

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Code points of a UTF-8 text.
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0x41 is one byte, 0xC3 starts two, 0xE4 three, 0xF0
        // four.
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // A character cut off at the end of the text is shortened to the bytes that are left, so
        // the loop still ends exactly at the end of the text.
        if (i + len > text.size()) len = text.size() - i;
        out.emplace_back(text.substr(i, len));
        i += len;
    }
    return out;
}

// Display width in character cells: East Asian characters take two.
double TextWidth(std::string_view text) {
    // The result is the width of the widest line, not of the whole text: "ab", a line break and
    // "中文x" give 2 and 2+2+1 = 5, so 5. The last line has no break after it and is compared in the
    // return.
    double best = 0, line = 0;
    for (const auto& ch : Characters(text)) {
        if (ch == "\n") {
            best = std::max(best, line);
            line = 0;
            continue;
        }
        const auto lead = static_cast<unsigned char>(ch[0]);
        // Characters of three or more bytes with a lead of 0xE2 or above count two cells. Two-byte
        // characters, such as accented Latin letters, count one.
        line += (lead >= 0xE2 && ch.size() >= 3) ? 2 : 1;
    }
    return std::max(best, line);
}

// Cell texts escape characters XML cannot carry as _xHHHH_ (and a literal
// "_xHHHH_" by escaping its underscore), the workbook format's convention.
bool IsEscapeAt(std::string_view s, std::size_t i) {
    // The form takes exactly seven characters, as in "_x000A_": underscore, x, four hex digits,
    // underscore. The length test comes first, so the fixed positions after it stay inside the
    // text.
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
    for (std::size_t k = i + 2; k < i + 6; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
    return true;
}

// Tab, line feed and carriage return pass unchanged, while other control characters become
// escapes, such as 0x01 to "_x0001_". A literal "_x0041_" becomes "_x005F_x0041_", which
// UnescapeCellText turns back: the first seven characters give "_" and the rest "x0041_" no longer
// matches.
std::string EscapeCellText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsEscapeAt(text, i)) {
            out += "_x005F";
            out += text[i];
        } else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "_x%04X_", c);
            out += buf;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Each escape gives one 16-bit value, written as one to three UTF-8 bytes: "_x4E2D_" gives E4 B8
// AD, the character 中. After an escape the scan goes on behind its closing underscore, so a
// decoded underscore cannot start another escape.
std::string UnescapeCellText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (IsEscapeAt(text, i)) {
            const unsigned value = static_cast<unsigned>(std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16));
            if (value < 0x80) {
                out += static_cast<char>(value);
            } else if (value < 0x800) {
                out += static_cast<char>(0xC0 | (value >> 6));
                out += static_cast<char>(0x80 | (value & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (value >> 12));
                out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (value & 0x3F));
            }
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// ---------------------------------------------------------------- references

bool ParseCellRef(std::string_view ref, int& column, int& row) {
    // Takes letters followed by digits and nothing else: "AB12" gives column 28 and row 12, while
    // "$A$1", "A" and "A0" are refused. The column may already be overwritten when the answer is
    // false, so the outputs count only on true.
    std::size_t i = 0;
    while (i < ref.size() && IsAsciiLetter(ref[i])) ++i;
    column = ColumnNumber(ref.substr(0, i));
    if (column == 0 || i == ref.size()) return false;
    long value = 0;
    for (std::size_t k = i; k < ref.size(); ++k) {
        if (!IsDigit(ref[k])) return false;
        value = value * 10 + (ref[k] - '0');
        // Tested at each digit, so a long run of digits is refused before the value can overflow.
        if (value > kSheetMaxRows) return false;
    }
    row = static_cast<int>(value);
    return row >= 1;
}

std::string CellRef(int row, int column) { return ColumnLetters(column) + std::to_string(row); }

// A rectangle over the full width is written as rows ("5:7"), one over the full height as columns
// ("A:C"), and a single cell without a colon ("B3"). The whole sheet is both, so neither short
// form applies and its two corner cells are written. With absolute set, each part gets its dollar:
// "$A$5:$F$6".
std::string AreaText(const RangeRect& r, bool absolute) {
    const std::string d = absolute ? "$" : "";
    const bool wholeRows = r.left == 1 && r.right == kSheetMaxColumns;
    const bool wholeColumns = r.top == 1 && r.bottom == kSheetMaxRows;
    if (wholeRows && !wholeColumns)
        return d + std::to_string(r.top) + ":" + d + std::to_string(r.bottom);
    if (wholeColumns && !wholeRows) return d + ColumnLetters(r.left) + ":" + d + ColumnLetters(r.right);
    std::string first = d + ColumnLetters(r.left) + d + std::to_string(r.top);
    if (r.left == r.right && r.top == r.bottom) return first;
    return first + ":" + d + ColumnLetters(r.right) + d + std::to_string(r.bottom);
}

// The sheet name as a reference prefix writes it.
std::string QuotedSheet(const std::string& name) {
    // Quotes are needed for a name that starts with a digit, holds other characters or reads as a
    // cell: A1 becomes 'A1' and It's becomes 'It''s'. Bytes from 0x80 up count as plain, so a
    // Chinese name stays unquoted.
    bool plain = !name.empty() && !IsDigit(name[0]);
    for (const char c : name)
        if (!(IsAsciiLetter(c) || IsDigit(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80)) plain = false;
    int col = 0, row = 0;
    if (ParseCellRef(name, col, row)) plain = false;
    if (plain) return name;
    std::string out = "'";
    for (const char c : name) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// Splits "Sheet!ref" or "'She''et'!ref"; false for an external book.
bool SplitSheet(std::string_view reference, std::string& sheet, std::string_view& rest) {
    // Without a prefix the sheet comes back empty, the rest is the whole reference and the answer
    // is still true; callers that need a sheet name have to test it for emptiness.
    sheet.clear();
    rest = reference;
    if (reference.empty()) return false;
    if (reference[0] == '[') return false;
    if (reference[0] == '\'') {
        std::size_t i = 1;
        for (; i < reference.size(); ++i) {
            if (reference[i] == '\'') {
                if (i + 1 < reference.size() && reference[i + 1] == '\'') {
                    sheet += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            sheet += reference[i];
        }
        // An opening quote without a closing one leaves i at the end of the text, so this test
        // refuses it as well as a closing quote that no "!" follows.
        if (i + 1 >= reference.size() || reference[i + 1] != '!') return false;
        rest = reference.substr(i + 2);
        return sheet.find('[') == std::string::npos;
    }
    const auto bang = reference.rfind('!');
    if (bang != std::string_view::npos) {
        sheet = std::string(reference.substr(0, bang));
        rest = reference.substr(bang + 1);
        if (sheet.find('[') != std::string::npos) return false;
    }
    return true;
}

// One corner of an A1 reference: column, row, either may be absent.
bool ParseA1Corner(std::string_view s, int& column, int& row) {
    // Zero stands for a missing part: "$C$7" gives 3 and 7, "C" gives 3 and 0, "$7" gives 0 and 7.
    // Since zero has that meaning, a written row 0 is refused.
    column = 0;
    row = 0;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    const std::size_t letters = i;
    while (i < s.size() && IsAsciiLetter(s[i])) ++i;
    if (i > letters) {
        column = ColumnNumber(s.substr(letters, i - letters));
        if (column == 0) return false;
    }
    if (i < s.size() && s[i] == '$') {
        // The first dollar has already been skipped, so a dollar here with no letters before it is
        // a doubled one, as in "$$7".
        if (i == letters) return false;
        ++i;
    }
    const std::size_t digits = i;
    long value = 0;
    while (i < s.size() && IsDigit(s[i])) {
        value = value * 10 + (s[i] - '0');
        if (value > kSheetMaxRows) return false;
        ++i;
    }
    if (i != s.size()) return false;
    if (i > digits) {
        if (value < 1) return false;
        row = static_cast<int>(value);
    }
    return column > 0 || row > 0;
}

// Only absolute forms are read: "R3C2" gives row 3 and column 2, "R3" a row alone, "C2" a column
// alone. A relative "R[1]" fails because number() wants a digit straight after the letter.
bool ParseR1C1Corner(std::string_view s, int& column, int& row) {
    column = 0;
    row = 0;
    std::size_t i = 0;
    auto number = [&](int limit, int& out) {
        long v = 0;
        const std::size_t start = i;
        while (i < s.size() && IsDigit(s[i])) {
            v = v * 10 + (s[i] - '0');
            if (v > limit) return false;
            ++i;
        }
        if (i == start || v < 1) return false;
        out = static_cast<int>(v);
        return true;
    };
    if (i < s.size() && (s[i] == 'R' || s[i] == 'r')) {
        ++i;
        if (!number(kSheetMaxRows, row)) return false;
    }
    if (i < s.size() && (s[i] == 'C' || s[i] == 'c')) {
        ++i;
        if (!number(kSheetMaxColumns, column)) return false;
    }
    return i == s.size() && (row > 0 || column > 0);
}

// Shared by the A1 and the R1C1 reader, which differ only in the corner parser passed in. The
// rectangle and the sheet name are written only on success, so a caller's values survive a
// failure. Lists with commas are refused, as one rectangle cannot hold them.
template <class CornerParser>
bool ParseArea(std::string_view reference, RangeRect& rect, std::string* sheetOut, CornerParser corner) {
    std::string sheet;
    std::string_view rest;
    if (!SplitSheet(reference, sheet, rest)) return false;
    if (rest.empty() || rest.find(',') != std::string_view::npos) return false;
    const auto colon = rest.find(':');
    int c1, r1, c2, r2;
    if (!corner(rest.substr(0, colon), c1, r1)) return false;
    if (colon == std::string_view::npos) {
        // A part alone needs a colon to be an area: "C:C" is a column, a lone "C" or "5" is
        // refused.
        if (c1 == 0 || r1 == 0) return false;
        c2 = c1;
        r2 = r1;
    } else if (!corner(rest.substr(colon + 1), c2, r2)) {
        return false;
    }
    // Both corners must leave out the same part: "A:C" and "5:7" pass, "A1:C" does not. The
    // missing part is then widened to the whole sheet, so "A:C" covers row 1 to the last row.
    const bool rows1 = c1 == 0, rows2 = c2 == 0, cols1 = r1 == 0, cols2 = r2 == 0;
    if (rows1 != rows2 || cols1 != cols2) return false;
    if (rows1) {
        c1 = 1;
        c2 = kSheetMaxColumns;
    }
    if (cols1) {
        r1 = 1;
        r2 = kSheetMaxRows;
    }
    // The corners may come in any order: "C7:A2" gives left 1, top 2, right 3, bottom 7.
    rect = RangeRect{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
    if (sheetOut) *sheetOut = sheet;
    return true;
}

// ---------------------------------------------------------------- formulas

// How references of a formula change.
struct RefChange {
    // None moves nothing; MeasureFormula runs it only to learn the highest row a formula refers
    // to.
    enum class Kind { None, InsertRows, Copy, RenameSheet } kind = Kind::None;
    int at = 0, count = 0;  // InsertRows: rows at or below `at` move down by count
    int dRow = 0, dCol = 0;  // Copy: relative parts move by these
    std::string sheet;       // the report sheet's name
    std::string newSheet;    // RenameSheet
    bool unqualifiedIsOurs = true;  // false for defined names
};

// Shifts row or column numbers of one corner; false when it leaves the sheet.
bool ApplyToCorner(const RefChange& ch, bool ours, bool colAbs, int& col, bool rowAbs, int& row) {
    if (ch.kind == RefChange::Kind::InsertRows) {
        // An insertion moves absolute references as well as relative ones, since the cells
        // themselves move: at 5 with a count of 2, $A$7 becomes $A$9 and A4 stays. Results past
        // the end are held at the sheet's last row.
        if (ours && row > 0 && row >= ch.at) row = std::min(row + ch.count, kSheetMaxRows);
        return true;
    }
    if (ch.kind == RefChange::Kind::Copy) {
        // Copying shifts relative parts whichever sheet they name, as `ours` plays no role here.
        // With dRow 3, A5 becomes A8 and A$5 stays.
        if (row > 0 && !rowAbs) row += ch.dRow;
        if (col > 0 && !colAbs) col += ch.dCol;
        return !(row != 0 && (row < 1 || row > kSheetMaxRows)) && !(col != 0 && (col < 1 || col > kSheetMaxColumns));
    }
    return true;
}

// The dollar and the dot count as name characters, so "$A$1" or a dotted name arrives as one
// token. Bytes from 0x80 up keep the characters of a Chinese name together.
bool IsNameChar(unsigned char c) {
    return IsAsciiLetter(static_cast<char>(c)) || IsDigit(static_cast<char>(c)) || c == '_' || c == '.' ||
           c == '$' || c == '\\' || c >= 0x80;
}

// Rewrites the references of a formula (text without "=") for a row
// insertion, a copy to another place, or a renamed sheet. String literals,
// function names, defined names, numbers and error values stay as written.
// maxRow receives the highest row the result refers to on the report sheet
// (0 when none), which tells whether a later insertion can touch it.
std::string RewriteFormula(std::string_view f, const RefChange& ch, int* maxRow = nullptr) {
    // The formula is read once from left to right, and each branch below copies or rewrites one
    // token and moves i past it. Three small states carry what one token means for the next: the
    // sheet it belongs to, whether that holds across a colon, and whether half of a row or column
    // range is open.
    if (maxRow) *maxRow = 0;
    std::string out;
    out.reserve(f.size() + 8);
    enum class Ctx { None, Ours, Other };
    Ctx ctx = Ctx::None;     // sheet prefix of the next reference
    bool ctxSpan = false;     // the prefix still applies after ':'
    bool pendingRange = false;  // the previous token was a row or column part before ':'
    const std::size_t n = f.size();
    std::size_t i = 0;
    // A reference without a prefix belongs to the sheet the formula stands on. That is the report
    // sheet for cell formulas, but a defined name has no such sheet, so there it counts as
    // foreign.
    auto isOurs = [&](Ctx c) { return c == Ctx::Ours || (c == Ctx::None && ch.unqualifiedIsOurs); };
    // Writes the prefix together with its "!", so the callers skip both in the input. A rename
    // replaces only the prefix that matches the old name; others are copied as they were written,
    // quotes included.
    auto sheetPrefix = [&](const std::string& name, bool quoted, std::string_view raw) {
        const bool ours = SameText(name, ch.sheet);
        if (ch.kind == RefChange::Kind::RenameSheet && ours) {
            out += QuotedSheet(ch.newSheet);
        } else {
            out.append(raw);
        }
        (void)quoted;
        out += '!';
        ctx = ours ? Ctx::Ours : Ctx::Other;
        ctxSpan = true;
    };
    while (i < n) {
        const char c = f[i];
        // A doubled quote inside a literal does not end it: in "a""1" the text runs on to the last
        // quote. Without this, a text such as "A5" would be shifted like a reference. An unclosed
        // literal is copied to the end.
        if (c == '"') {
            std::size_t j = i + 1;
            while (j < n) {
                if (f[j] == '"') {
                    if (j + 1 < n && f[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.append(f.substr(i, std::min(j + 1, n) - i));
            i = std::min(j + 1, n);
            ctx = Ctx::None;
            continue;
        }
        if (c == '[') {  // external book or structured reference: not ours
            const auto close = f.find(']', i);
            const std::size_t end = close == std::string_view::npos ? n : close + 1;
            out.append(f.substr(i, end - i));
            i = end;
            ctx = Ctx::Other;
            ctxSpan = true;
            continue;
        }
        if (c == '#') {  // error value such as #REF! or #N/A
            std::size_t j = i + 1;
            while (j < n && (IsAsciiLetter(f[j]) || IsDigit(f[j]) || f[j] == '/' || f[j] == '_')) ++j;
            if (j < n && (f[j] == '!' || f[j] == '?')) ++j;
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == '\'') {
            std::string name;
            std::size_t j = i + 1;
            for (; j < n; ++j) {
                if (f[j] == '\'') {
                    if (j + 1 < n && f[j + 1] == '\'') {
                        name += '\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                name += f[j];
            }
            if (j + 1 < n && f[j + 1] == '!') {
                const bool otherBook = ctx == Ctx::Other && ctxSpan && !out.empty() && out.back() == ']';
                sheetPrefix(name, true, f.substr(i, j + 1 - i));
                if (otherBook) ctx = Ctx::Other;
                i = j + 2;
                continue;
            }
            out.append(f.substr(i, std::min(j + 1, n) - i));
            i = std::min(j + 1, n);
            continue;
        }
        if (IsNameChar(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < n && IsNameChar(static_cast<unsigned char>(f[j]))) ++j;
            const std::string_view token = f.substr(i, j - i);
            const char next = j < n ? f[j] : '\0';
            if (next == '!') {
                // In "[1]Report!A5" the bracket has just been written, so the output ends in "]"
                // and the sheet belongs to another book. The context goes back to Other even when
                // the name equals the report sheet's, so a row insertion leaves A5 alone.
                const bool otherBook = ctx == Ctx::Other && ctxSpan && !out.empty() && out.back() == ']';
                sheetPrefix(std::string(token), false, token);
                if (otherBook) ctx = Ctx::Other;
                i = j + 1;
                continue;
            }
            // The bracket decides before the token is examined as a cell: LOG10 in "LOG10(A1)" has
            // the shape of a column and a row, but is a function.
            if (next == '(') {
                out.append(token);
                i = j;
                ctx = Ctx::None;
                continue;
            }
            // A cell, or a row or column part of "5:7" / "A:C".
            bool colAbs = false, rowAbs = false;
            // The token is taken apart as an optional dollar, letters, an optional dollar and
            // digits. Anything left over, as in "Rate.1" or "A1B", makes it a name that is copied
            // unchanged.
            std::size_t k = 0;
            if (k < token.size() && token[k] == '$') {
                colAbs = true;
                ++k;
            }
            const std::size_t letters = k;
            while (k < token.size() && IsAsciiLetter(token[k])) ++k;
            const std::size_t letterCount = k - letters;
            if (k < token.size() && token[k] == '$') {
                rowAbs = true;
                ++k;
            }
            const std::size_t digits = k;
            while (k < token.size() && IsDigit(token[k])) ++k;
            const std::size_t digitCount = k - digits;
            const bool wholeToken = k == token.size();
            int col = letterCount >= 1 && letterCount <= 3 ? ColumnNumber(token.substr(letters, letterCount)) : 0;
            long rowValue = 0;
            // The loop stops once the value passes the last row, so a long number cannot overflow;
            // row then stays 0 and the token is not a cell.
            for (std::size_t d = digits; d < digits + digitCount && rowValue <= kSheetMaxRows; ++d)
                rowValue = rowValue * 10 + (token[d] - '0');
            int row = (digitCount > 0 && rowValue <= kSheetMaxRows) ? static_cast<int>(rowValue) : 0;
            // A bare number or a bare word is a reference only beside a colon: 5 in "5:7" is a
            // row, in "A1*5" a number; A in "A:C" is a column, alone a name. This looks past the
            // colon and one dollar for a partner of the same sort.
            auto nextIsPart = [&](bool wantDigits) {
                if (next != ':') return false;
                std::size_t m = j + 1;
                if (m < n && f[m] == '$') ++m;
                return m < n && (wantDigits ? IsDigit(f[m]) : IsAsciiLetter(f[m]));
            };
            enum class Shape { None, Cell, RowPart, ColPart } shape = Shape::None;
            if (wholeToken && letterCount > 0 && digitCount > 0 && col > 0 && row > 0 && !(rowAbs && letterCount == 0)) {
                shape = Shape::Cell;
            } else if (wholeToken && letterCount == 0 && digitCount > 0 && row > 0 && !rowAbs &&
                       (pendingRange || nextIsPart(true))) {
                shape = Shape::RowPart;
                rowAbs = colAbs;  // "$5": the dollar belongs to the row
                colAbs = false;
            } else if (wholeToken && digitCount == 0 && col > 0 && !rowAbs && (pendingRange || nextIsPart(false))) {
                shape = Shape::ColPart;
            }
            if (shape == Shape::None) {
                out.append(token);
                i = j;
                ctx = Ctx::None;
                pendingRange = false;
                continue;
            }
            if (shape == Shape::ColPart) row = 0;
            if (shape == Shape::RowPart) col = 0;
            const bool ours = isOurs(ctx);
            // A corner for which this answers false is replaced by #REF! in the output, and the
            // rest of the formula is still rewritten.
            if (!ApplyToCorner(ch, ours, colAbs, col, rowAbs, row)) {
                out += "#REF!";
            } else {
                if (maxRow && ours) *maxRow = std::max(*maxRow, row);
                if (col > 0) out += (colAbs ? "$" : "") + ColumnLetters(col);
                if (row > 0) out += (rowAbs ? "$" : "") + std::to_string(row);
            }
            // Set after the first half of "5:7" so that the 7 is recognised although no colon
            // follows it, and cleared again by that second half.
            pendingRange = (shape == Shape::RowPart || shape == Shape::ColPart) && !pendingRange && next == ':';
            // A prefix covers both ends of a range: in "Data!A1:B5" the colon after A1 keeps the
            // context, so B5 counts as a cell of Data too. After B5 no colon follows and the
            // context is dropped.
            if (!(ctxSpan && next == ':')) ctx = Ctx::None;
            ctxSpan = next == ':' && ctxSpan;
            i = j;
            continue;
        }
        out += c;
        // An operator, comma, space or bracket ends the reach of a prefix: in "Data!A1+B2" the B2
        // is without a sheet again.
        if (c != ':') {
            ctx = Ctx::None;
            ctxSpan = false;
            pendingRange = false;
        }
        ++i;
    }
    return out;
}

// A row insertion's effect on an area (the spreadsheet's rule): an area
// starting at or below the row moves, one reaching across it grows.
void InsertIntoRect(RangeRect& r, int at, int count) {
    // With an insertion at row 5 of 2 rows, rows 5 to 6 become 7 to 8, rows 3 to 6 become 3 to 8,
    // and rows 1 to 4 stay. Ends pushed past the sheet are held at its last row.
    if (r.top >= at) {
        r.top = std::min(r.top + count, kSheetMaxRows);
        r.bottom = std::min(r.bottom + count, kSheetMaxRows);
    } else if (r.bottom >= at) {
        r.bottom = std::min(r.bottom + count, kSheetMaxRows);
    }
}

// "A1:B2 D4" lists of areas.
std::vector<RangeRect> ParseSqref(const std::string& text) {
    // Repeated spaces are skipped, and an item that is not an A1 area is left out of the result,
    // so an empty list means that nothing could be read.
    std::vector<RangeRect> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        RangeRect r;
        if (j > i && GetRangeRect1(std::string_view(text).substr(i, j - i), r)) out.push_back(r);
        i = j;
    }
    return out;
}

std::string SqrefText(const std::vector<RangeRect>& areas) {
    std::string out;
    for (const auto& r : areas) {
        if (!out.empty()) out += ' ';
        out += AreaText(r, false);
    }
    return out;
}

// Guards the names that saveToBytes adds for lost marks. Besides the characters and the length, a
// name that reads as a reference is refused, such as "AB12", "R1C1" or a bare "R".
bool IsValidDefinedName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    const auto first = static_cast<unsigned char>(name[0]);
    if (!(IsAsciiLetter(name[0]) || name[0] == '_' || name[0] == '\\' || first >= 0x80)) return false;
    for (const char c : name)
        if (!(IsNameChar(static_cast<unsigned char>(c)) && c != '$')) return false;
    int col = 0, row = 0;
    if (ParseCellRef(name, col, row)) return false;
    // R1C1 forms: R, C, R12, C3, R1C1.
    std::size_t i = 0;
    if (i < name.size() && (name[i] == 'R' || name[i] == 'r')) {
        ++i;
        while (i < name.size() && IsDigit(name[i])) ++i;
    }
    if (i < name.size() && (name[i] == 'C' || name[i] == 'c')) {
        ++i;
        while (i < name.size() && IsDigit(name[i])) ++i;
    }
    // When the optional R, digits, C and digits have used up the whole name, it is an R1C1
    // reference. "Rate" stops after its R, at index 1 of 4, and is valid.
    return !(i == name.size());
}

std::string NumberText(double value) {
    // Negative zero compares equal to 0 as well, so it is written without a sign.
    if (value == 0) return "0";
    return formatNumber15(value);
}

// A value for a cell.
struct CellValue {
    // An empty text becomes Empty, so writing it clears the cell instead of storing an empty
    // string. A number that is not finite becomes text, as a numeric cell cannot hold it.
    enum class Kind { Empty, Text, Number } kind = Kind::Empty;
    std::string text;
    double number = 0;
    static CellValue Text(std::string_view t) {
        CellValue v;
        v.kind = t.empty() ? Kind::Empty : Kind::Text;
        v.text = std::string(t);
        return v;
    }
    static CellValue Number(double n) {
        CellValue v;
        if (!std::isfinite(n)) return Text(formatNumber15(n));
        v.kind = Kind::Number;
        v.number = n;
        return v;
    }
};

bool IsNumericField(FieldType t) { return t == FieldType::Integer || t == FieldType::Float; }

// A null field gives Empty and so blanks the template's text in the cell. Integer and Float fields
// become numbers that formulas can use; other types go in as their text.
CellValue FieldValue(DataSet& ds, int index) {
    Field f = ds.field(index);
    if (f.isNull()) return CellValue{};
    if (f.type() == FieldType::Integer) return CellValue::Number(static_cast<double>(f.asInteger()));
    if (f.type() == FieldType::Float) return CellValue::Number(f.asFloat());
    return CellValue::Text(f.asString());
}

// ---------------------------------------------------------------- files

std::string ParentDir(const std::string& path) {
    // Keeps the closing slash so that a target can be appended directly: "xl/workbook.xml" gives
    // "xl/", a name without a folder gives "".
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Resolves a relationship target against the folder of its source part.
std::string ResolveTarget(const std::string& baseDir, const std::string& target) {
    // A target with a leading slash counts from the package root, others from baseDir: "xl/" with
    // "../docProps/a.xml" gives "docProps/a.xml". The result has no leading slash, as the zip
    // entries are looked up by such names. A ".." at the top is ignored.
    std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : baseDir + target;
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= joined.size()) {
        std::size_t j = joined.find('/', i);
        if (j == std::string::npos) j = joined.size();
        const std::string part = joined.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

// ==================================================================== public helpers

std::string ColumnLetters(int column) {
    // Letters have no zero digit, hence the column - 1: 28 gives remainder 1, B, then (28 - 1) /
    // 26 = 1 gives A, so "AB". A column outside the sheet gives an empty text.
    if (column < 1 || column > kSheetMaxColumns) return {};
    std::string out;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        out.insert(out.begin(), static_cast<char>('A' + rem));
        column = (column - 1) / 26;
    }
    return out;
}

// The reverse of ColumnLetters, in either case: "ab" is 1 * 26 + 2 = 28. Zero means no valid
// column, which the reference parsers rely on. The limit of three letters also keeps the value
// small.
int ColumnNumber(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return 0;
    int value = 0;
    for (const char ch : letters) {
        if (!IsAsciiLetter(ch)) return 0;
        value = value * 26 + (UpperAscii(ch) - 'A' + 1);
    }
    return value <= kSheetMaxColumns ? value : 0;
}

bool GetRangeRect1(std::string_view reference, RangeRect& rect, std::string* sheet) {
    return ParseArea(reference, rect, sheet, ParseA1Corner);
}

bool GetRangeRect2(std::string_view reference, RangeRect& rect, std::string* sheet) {
    return ParseArea(reference, rect, sheet, ParseR1C1Corner);
}

// ==================================================================== the workbook

namespace {
// Declared ahead because Book, defined next, measures its formulas through it.
int RewriteFormulaNode(xmlNode* f, const RefChange& ch);

// The highest row of the report sheet a formula element refers to.
int MeasureFormula(xmlNode* f, const std::string& sheetName) {
    // The change keeps its kind None, so no reference moves and only the highest row is worked
    // out. References without a prefix count, as the formulas stand on this sheet.
    RefChange none;
    none.sheet = sheetName;
    return RewriteFormulaNode(f, none);
}
}  // namespace

// The loaded package: the bytes of all parts and the parsed trees of those that are edited. The
// node pointers in sheetEntry, sheetData, rows and formulas are borrowed from these trees, so
// whoever frees a node has to drop its entries here first.
struct ExcelSheet::Book {
    // One part of the zip, in the order it was read. Parts that are not edited are written back
    // from these bytes unchanged.
    struct Entry {
        std::string name;
        std::string data;
    };
    std::vector<Entry> entries;
    std::string workbookPath;
    std::string workbookRelsPath;
    std::string sheetPath;
    std::string calcChainPath;  // "" when the workbook has none
    XmlDoc workbook;
    XmlDoc rels;
    XmlDoc sheet;
    xmlNode* sheetEntry = nullptr;  // <sheet> of the report sheet in the workbook
    // Position among the workbook's sheets, counted from 0 as localSheetId counts them; the
    // constructor compares the two to find names local to this sheet.
    int sheetIndex = 0;
    // Only read after loading: new texts are written as inline strings, so the shared table and
    // the indexes into it stay as they were.
    std::vector<std::string> sharedStrings;
    xmlNode* sheetData = nullptr;
    // Holds just the rows present in the XML, by row number. The ascending order of the map is
    // also their order under sheetData.
    std::map<int, xmlNode*> rows;
    // <f> elements of the sheet and of the pattern, each with the highest row
    // of the report sheet it refers to.
    std::map<xmlNode*, int> formulas;
    // Kept here instead of in the tree: LoadBook removes the mergeCells element, and saveToBytes
    // builds a new one from this list.
    std::vector<RangeRect> merges;
    // The defined names of the workbook, in document order, each with the
    // range that stands for it (nullptr when it is not a rectangle here).
    std::vector<ExcelRange*> definedNameRanges;
    // The content block's pattern: copies of its rows (nullptr for a row the
    // sheet does not hold) and its merged areas.
    std::vector<xmlNode*> pattern;
    std::vector<RangeRect> patternMerges;
    // The sheet row the first pattern row stands for. Insertions above it move it along, so that
    // the distance to a copy's place stays right.
    int patternTop = 0;

    // The pattern rows hang on no tree, so freeing the sheet's document would not free them. The
    // destructor's body runs before the members are destroyed, so the document they belong to
    // still exists at this point.
    ~Book() { dropPattern(); }

    void dropPattern() {
        for (xmlNode* row : pattern) {
            if (!row) continue;
            forgetFormulas(row);
            xmlFreeNode(row);
        }
        pattern.clear();
        patternMerges.clear();
    }
    // Looks below the node, not at the node itself, and records with each formula its highest row
    // so that insertRows can pass over formulas an insertion cannot reach.
    void collectFormulas(xmlNode* node) {
        for (xmlNode* c = node->children; c; c = c->next) {
            if (Is(c, "f")) formulas[c] = MeasureFormula(c, Attr(sheetEntry, "name"));
            else if (c->type == XML_ELEMENT_NODE) collectFormulas(c);
        }
    }
    // Has to run before the node is freed; an entry left behind would make the next insertion or
    // rename rewrite a freed element.
    void forgetFormulas(xmlNode* node) {
        for (xmlNode* c = node->children; c; c = c->next) {
            if (Is(c, "f")) formulas.erase(c);
            else if (c->type == XML_ELEMENT_NODE) forgetFormulas(c);
        }
    }
    const std::string* entry(const std::string& name) const {
        for (const auto& e : entries)
            if (e.name == name) return &e.data;
        return nullptr;
    }
    xmlNode* sheetRoot() const { return xmlDocGetRootElement(sheet.get()); }
    xmlNode* workbookRoot() const { return xmlDocGetRootElement(workbook.get()); }
};

namespace {

using Book = ExcelSheet::Book;

xmlNode* FindRow(Book& b, int row) {
    auto it = b.rows.find(row);
    return it == b.rows.end() ? nullptr : it->second;
}

// A new row goes in front of the next higher one, which keeps sheetData in ascending order;
// LoadBook refuses a sheet whose rows are out of order.
xmlNode* EnsureRow(Book& b, int row) {
    if (xmlNode* r = FindRow(b, row)) return r;
    xmlNode* node = NewElement(b.sheetData, "row");
    SetAttr(node, "r", std::to_string(row));
    auto next = b.rows.upper_bound(row);
    if (next != b.rows.end()) xmlAddPrevSibling(next->second, node);
    else xmlAddChild(b.sheetData, node);
    b.rows[row] = node;
    return node;
}

// Answers 0 when the cell's reference cannot be read; real columns start at 1.
int CellColumn(const xmlNode* c) {
    int col = 0, row = 0;
    return ParseCellRef(Attr(c, "r"), col, row) ? col : 0;
}

xmlNode* FindCell(Book& b, int row, int column) {
    xmlNode* r = FindRow(b, row);
    if (!r) return nullptr;
    for (xmlNode* c = r->children; c; c = c->next)
        if (Is(c, "c") && CellColumn(c) == column) return c;
    return nullptr;
}

// Cells of a row stand in column order, so the search ends at the first one further right and the
// new cell goes in front of it: between A and D, column 3 is placed before D.
xmlNode* EnsureCell(Book& b, int row, int column) {
    xmlNode* r = EnsureRow(b, row);
    xmlNode* before = nullptr;
    for (xmlNode* c = r->children; c; c = c->next) {
        if (!Is(c, "c")) continue;
        const int col = CellColumn(c);
        if (col == column) return c;
        if (col > column) {
            before = c;
            break;
        }
    }
    xmlNode* cell = NewElement(r, "c");
    SetAttr(cell, "r", CellRef(row, column));
    if (before) xmlAddPrevSibling(before, cell);
    else xmlAddChild(r, cell);
    return cell;
}

// The cell element and its style stay, so a cleared cell keeps its format. The next pointer is
// read before a child is freed, and a formula leaves the index first. Dropping the type matters
// too: a number written into a cell still marked as text would be misread.
void ClearCellValue(Book& b, xmlNode* cell) {
    for (xmlNode* c = cell->children; c;) {
        xmlNode* next = c->next;
        if (Is(c, "f") || Is(c, "v") || Is(c, "is")) {
            if (Is(c, "f")) b.formulas.erase(c);
            RemoveNode(c);
        }
        c = next;
    }
    RemoveAttr(cell, "t");
}

// The old content, including a formula, goes first. Text is stored inline, which leaves the shared
// string table untouched; an Empty value stops after the clearing and leaves a blank, formatted
// cell.
void WriteCell(Book& b, xmlNode* cell, const CellValue& value) {
    ClearCellValue(b, cell);
    if (value.kind == CellValue::Kind::Number) {
        xmlNode* v = NewElement(cell, "v");
        SetContent(v, NumberText(value.number));
        xmlAddChild(cell, v);
    } else if (value.kind == CellValue::Kind::Text) {
        SetAttr(cell, "t", "inlineStr");
        xmlNode* is = NewElement(cell, "is");
        xmlNode* t = NewElement(cell, "t");
        SetContent(t, EscapeCellText(value.text));
        // Without xml:space="preserve", blanks at the start or end of the text could be lost when
        // the sheet is read again.
        xmlSetNsProp(t, xmlSearchNs(cell->doc, t, X("xml")), X("space"), X("preserve"));
        xmlAddChild(is, t);
        xmlAddChild(cell, is);
    }
}

// The plain text of a string item (<si> or <is>): its <t>, or its runs'.
std::string RichText(xmlNode* item) {
    // Only direct texts and those of <r> runs are joined, so phonetic runs (<rPh>) do not end up
    // in the value; the formatting of the runs is dropped.
    std::string out;
    for (xmlNode* c = item->children; c; c = c->next) {
        if (Is(c, "t")) out += Content(c);
        else if (Is(c, "r"))
            for (xmlNode* t = c->children; t; t = t->next)
                if (Is(t, "t")) out += Content(t);
    }
    return UnescapeCellText(out);
}

// The type attribute decides how <v> is read: "s" is an index into the shared strings, "b" gives
// TRUE or FALSE, "str" is a formula's text result, and the rest is returned as stored. For a
// formula cell this is the cached result. A missing cell or a bad index gives an empty text.
std::string CellText(const Book& b, xmlNode* cell) {
    if (!cell) return {};
    const std::string type = Attr(cell, "t");
    if (type == "inlineStr") {
        xmlNode* is = Child(cell, "is");
        return is ? RichText(is) : std::string();
    }
    xmlNode* v = Child(cell, "v");
    const std::string raw = v ? Content(v) : std::string();
    if (type == "s") {
        char* end = nullptr;
        const long index = std::strtol(raw.c_str(), &end, 10);
        if (end && *end == '\0' && index >= 0 && static_cast<std::size_t>(index) < b.sharedStrings.size())
            return b.sharedStrings[static_cast<std::size_t>(index)];
        return {};
    }
    if (type == "b") return raw == "1" ? "TRUE" : (raw.empty() ? "" : "FALSE");
    if (type == "str") return UnescapeCellText(raw);
    return raw;
}

// Sets the row number of a row element and of its cells.
void Renumber(xmlNode* rowNode, int row) {
    // Changes the numbers written in the XML only; the caller has to enter the row under its new
    // number in Book::rows.
    SetAttr(rowNode, "r", std::to_string(row));
    for (xmlNode* c = rowNode->children; c; c = c->next) {
        if (!Is(c, "c")) continue;
        const int col = CellColumn(c);
        if (col > 0) SetAttr(c, "r", CellRef(row, col));
    }
}

// Rewrites a formula element; answers the highest row of the report sheet
// it then refers to.
int RewriteFormulaNode(xmlNode* f, const RefChange& ch) {
    int maxRow = 0;
    const std::string text = Content(f);
    if (!text.empty()) {
        std::string changed = RewriteFormula(text, ch, &maxRow);
        if (changed != text) SetContent(f, changed);
    }
    if (auto ref = AttrOpt(f, "ref")) {  // array formula area
        RangeRect r;
        if (GetRangeRect1(*ref, r)) {
            if (ch.kind == RefChange::Kind::InsertRows) {
                InsertIntoRect(r, ch.at, ch.count);
            } else if (ch.kind == RefChange::Kind::Copy) {
                r.top += ch.dRow;
                r.bottom += ch.dRow;
                r.left += ch.dCol;
                r.right += ch.dCol;
            }
            if (r.top >= 1 && r.left >= 1 && ch.kind != RefChange::Kind::None) SetAttr(f, "ref", AreaText(r, false));
            // The area of an array formula counts as well, so an insertion that cuts through that
            // area reaches the formula even if its text refers only to rows above.
            maxRow = std::max(maxRow, r.bottom);
        }
    }
    return maxRow;
}

// Formula-bearing elements outside cells: conditional formats and
// validations keep theirs in <formula>, <formula1>, <formula2>.
void RewriteRuleFormulas(xmlNode* node, const RefChange& ch) {
    // Descends through the other elements, so it can be given one rule or, for a rename, the whole
    // sheet. The <f> elements of cells have another name and are not touched here; they go through
    // Book::formulas.
    for (xmlNode* c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (Is(c, "formula") || Is(c, "formula1") || Is(c, "formula2")) {
            const std::string text = Content(c);
            if (!text.empty()) SetContent(c, RewriteFormula(text, ch));
        } else {
            RewriteRuleFormulas(c, ch);
        }
    }
}

// Expands shared formulas into plain ones, so that rows can move and be
// copied independently.
void UnshareFormulas(Book& b) {
    struct Master {
        std::string text;
        int row, col;
    };
    // All masters are collected before any formula is rewritten, so the cells that only carry the
    // group's si can be resolved from the map.
    std::map<std::string, Master> masters;
    std::vector<std::pair<xmlNode*, xmlNode*>> shared;  // (cell, f)
    for (auto& [rowNumber, rowNode] : b.rows) {
        for (xmlNode* c = rowNode->children; c; c = c->next) {
            if (!Is(c, "c")) continue;
            xmlNode* f = Child(c, "f");
            if (!f || Attr(f, "t") != "shared") continue;
            shared.emplace_back(c, f);
            const std::string text = Content(f);
            // The master is the cell that carries both the text and the area of the group; the
            // other cells refer to it by si.
            if (!text.empty() && AttrOpt(f, "ref")) masters[Attr(f, "si")] = Master{text, rowNumber, CellColumn(c)};
        }
    }
    for (auto& [cell, f] : shared) {
        const std::string si = Attr(f, "si");
        auto it = masters.find(si);
        int col = 0, row = 0;
        ParseCellRef(Attr(cell, "r"), col, row);
        if (it == masters.end()) {  // no master: keep the cached value only
            b.formulas.erase(f);
            RemoveNode(f);
            continue;
        }
        // The master keeps its text. Another cell gets it as if copied there: with "A2*B2" in C2,
        // the cell C5 has dRow 3 and dCol 0 and receives "A5*B5".
        if (!(it->second.row == row && it->second.col == col)) {
            RefChange copy;
            copy.kind = RefChange::Kind::Copy;
            copy.dRow = row - it->second.row;
            copy.dCol = col - it->second.col;
            SetContent(f, RewriteFormula(it->second.text, copy));
        }
        RemoveAttr(f, "t");
        RemoveAttr(f, "si");
        RemoveAttr(f, "ref");
    }
}

// Builds the Book in dependent steps: all parts into memory, then the workbook and its
// relationships, then the active sheet and the shared strings, then the row and formula indexes. A
// package that lacks a needed part or has rows or cells out of order raises kOpenFailed.
std::unique_ptr<Book> LoadBook(const fs::path& file) {
    auto book = std::make_unique<Book>();
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!zip) throw TemplateReportError(kOpenFailed);
    // Closes the archive on each way out, the throws included. Discarding suits an archive that
    // was opened only for reading.
    struct ZipCloser {
        zip_t* z;
        ~ZipCloser() { zip_discard(z); }
    } closer{zip};
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    std::size_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            throw TemplateReportError(kOpenFailed);
        // The sizes stated in the archive are tested before any memory is reserved. The running
        // total grows inside the condition, so it covers each entry that has passed its own limit.
        if (st.size > kMaxEntryBytes || (total += st.size) > kMaxBookBytes) throw TemplateReportError(kOpenFailed);
        std::string data(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (!f) throw TemplateReportError(kOpenFailed);
        const zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        // A read error gives -1 and a damaged entry fewer bytes than stated; both refuse the
        // template.
        if (got != static_cast<zip_int64_t>(data.size())) throw TemplateReportError(kOpenFailed);
        book->entries.push_back({st.name, std::move(data)});
    }

    // The workbook part, from the package relationships.
    book->workbookPath = "xl/workbook.xml";
    if (const std::string* rootRels = book->entry("_rels/.rels")) {
        XmlDoc doc = ParseXml(*rootRels, "_rels/.rels");
        // Relationship types are matched by their ending, since the address in front of it differs
        // between the two variants of the workbook format.
        for (xmlNode* r : Children(doc ? xmlDocGetRootElement(doc.get()) : nullptr, "Relationship"))
            if (EndsWith(Attr(r, "Type"), "/officeDocument")) book->workbookPath = ResolveTarget("", Attr(r, "Target"));
    }
    const std::string* workbookXml = book->entry(book->workbookPath);
    if (!workbookXml) throw TemplateReportError(kOpenFailed);
    book->workbook = ParseXml(*workbookXml, book->workbookPath);
    if (!book->workbook || !book->workbookRoot()) throw TemplateReportError(kOpenFailed);
    const std::string baseDir = ParentDir(book->workbookPath);
    // The relationships of a part lie beside it in _rels: "xl/workbook.xml" has
    // "xl/_rels/workbook.xml.rels".
    book->workbookRelsPath = baseDir + "_rels/" + book->workbookPath.substr(baseDir.size()) + ".rels";
    const std::string* relsXml = book->entry(book->workbookRelsPath);
    if (!relsXml) throw TemplateReportError(kOpenFailed);
    book->rels = ParseXml(*relsXml, book->workbookRelsPath);
    if (!book->rels) throw TemplateReportError(kOpenFailed);
    std::map<std::string, std::pair<std::string, std::string>> relations;  // id -> (type, part)
    std::string sharedStringsPath;
    for (xmlNode* r : Children(xmlDocGetRootElement(book->rels.get()), "Relationship")) {
        const std::string type = Attr(r, "Type");
        // An external target is not a part of the package, so it is kept as an empty path instead
        // of being resolved.
        const std::string target = Attr(r, "TargetMode") == "External" ? "" : ResolveTarget(baseDir, Attr(r, "Target"));
        relations[Attr(r, "Id")] = {type, target};
        if (EndsWith(type, "/sharedStrings")) sharedStringsPath = target;
        if (EndsWith(type, "/calcChain")) book->calcChainPath = target;
    }

    // The active sheet.
    xmlNode* root = book->workbookRoot();
    const auto sheets = Children(Child(root, "sheets"), "sheet");
    if (sheets.empty()) throw TemplateReportError(kOpenFailed);
    int active = 0;
    if (xmlNode* view = Child(Child(root, "bookViews"), "workbookView")) {
        const std::string tab = Attr(view, "activeTab");
        // Fewer than six digits keep std::stoi within range. A missing or unreadable tab, or one
        // beyond the last sheet, falls back to the first sheet.
        if (!tab.empty() && std::all_of(tab.begin(), tab.end(), IsDigit) && tab.size() < 6) active = std::stoi(tab);
    }
    if (active < 0 || active >= static_cast<int>(sheets.size())) active = 0;
    book->sheetIndex = active;
    book->sheetEntry = sheets[static_cast<std::size_t>(active)];
    // The relationship id sits in an attribute with a namespace (r:id), which Attr does not see;
    // asking for a namespace also keeps an unqualified "id" out.
    xmlChar* rid = nullptr;
    for (xmlAttr* a = book->sheetEntry->properties; a; a = a->next)
        if (xmlStrEqual(a->name, X("id")) && a->ns) rid = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
    if (!rid) throw TemplateReportError(kOpenFailed);
    const std::string relId(reinterpret_cast<const char*>(rid));
    xmlFree(rid);
    auto rel = relations.find(relId);
    // An active tab that is not a worksheet, such as a chart sheet, has another relationship type
    // and is refused.
    if (rel == relations.end() || !EndsWith(rel->second.first, "/worksheet")) throw TemplateReportError(kOpenFailed);
    book->sheetPath = rel->second.second;
    const std::string* sheetXml = book->entry(book->sheetPath);
    if (!sheetXml) throw TemplateReportError(kOpenFailed);
    book->sheet = ParseXml(*sheetXml, book->sheetPath);
    if (!book->sheet || !book->sheetRoot()) throw TemplateReportError(kOpenFailed);

    if (!sharedStringsPath.empty()) {
        if (const std::string* sst = book->entry(sharedStringsPath)) {
            XmlDoc doc = ParseXml(*sst, sharedStringsPath);
            if (!doc) throw TemplateReportError(kOpenFailed);
            for (xmlNode* si : Children(xmlDocGetRootElement(doc.get()), "si")) book->sharedStrings.push_back(RichText(si));
        }
    }

    // Rows and cells, with their numbers made explicit.
    xmlNode* sheetRoot = book->sheetRoot();
    book->sheetData = Child(sheetRoot, "sheetData");
    if (!book->sheetData) {
        book->sheetData = NewElement(sheetRoot, "sheetData");
        InsertInOrder(sheetRoot, book->sheetData, {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols"});
    }
    int lastRow = 0;
    for (xmlNode* r : Children(book->sheetData, "row")) {
        const std::string rText = Attr(r, "r");
        // The r attribute is optional: a row without one follows the row before it, so after row 3
        // it is row 4. The number is then written into the element, because Renumber and the
        // lookups work with explicit numbers.
        int number = lastRow + 1;
        if (!rText.empty()) {
            char* end = nullptr;
            const long v = std::strtol(rText.c_str(), &end, 10);
            if (!end || *end || v < 1 || v > kSheetMaxRows) throw TemplateReportError(kOpenFailed);
            number = static_cast<int>(v);
        }
        if (number <= lastRow) throw TemplateReportError(kOpenFailed);  // rows out of order
        lastRow = number;
        SetAttr(r, "r", std::to_string(number));
        int lastCol = 0;
        for (xmlNode* c = r->children; c; c = c->next) {
            if (!Is(c, "c")) continue;
            // Cells are treated like rows: without a reference the cell stands right of the one
            // before it. A written reference has to name this row and a column further right,
            // which EnsureCell later relies on.
            int col = lastCol + 1, row = number;
            const std::string ref = Attr(c, "r");
            if (!ref.empty() && (!ParseCellRef(ref, col, row) || row != number || col <= lastCol))
                throw TemplateReportError(kOpenFailed);
            lastCol = col;
            SetAttr(c, "r", CellRef(number, col));
        }
        book->rows[number] = r;
    }
    // Comes before the formulas are collected, because it changes their texts and removes those
    // without a master; the highest rows must be measured on the final texts.
    UnshareFormulas(*book);
    book->collectFormulas(book->sheetData);

    if (xmlNode* merges = Child(sheetRoot, "mergeCells")) {
        for (xmlNode* m : Children(merges, "mergeCell")) {
            RangeRect r;
            if (GetRangeRect1(Attr(m, "ref"), r)) book->merges.push_back(r);
        }
        // Taken out of the tree so that the list in Book is the only record of merged areas;
        // otherwise saving would write a second mergeCells element.
        RemoveNode(merges);
    }
    return book;
}

// Readers pass create = false and may get null, so asking for a width or a hidden flag leaves the
// sheet's XML unchanged.
xmlNode* ColumnsElement(Book& b, bool create) {
    xmlNode* root = b.sheetRoot();
    xmlNode* cols = Child(root, "cols");
    if (!cols && create) {
        cols = NewElement(root, "cols");
        InsertInOrder(root, cols, {"sheetPr", "dimension", "sheetViews", "sheetFormatPr"});
    }
    return cols;
}

// The <col> element describing exactly one column, splitting a span.
xmlNode* ColumnNode(Book& b, int column) {
    // One <col> may describe many columns, and changing it would change them all. Asking for
    // column 4 of a span 2 to 6 leaves three elements, 2 to 3, 4 and 5 to 6, each with the span's
    // width and style. A column without an element gets one of width 8.43, in column order.
    xmlNode* cols = ColumnsElement(b, true);
    for (xmlNode* c = cols->children; c; c = c->next) {
        if (!Is(c, "col")) continue;
        const int min = std::atoi(Attr(c, "min").c_str());
        const int max = std::atoi(Attr(c, "max").c_str());
        if (column < min || column > max) continue;
        if (min == max) return c;
        if (min < column) {
            xmlNode* before = xmlCopyNode(c, 1);
            SetAttr(before, "max", std::to_string(column - 1));
            xmlAddPrevSibling(c, before);
        }
        if (max > column) {
            xmlNode* after = xmlCopyNode(c, 1);
            SetAttr(after, "min", std::to_string(column + 1));
            xmlAddNextSibling(c, after);
        }
        SetAttr(c, "min", std::to_string(column));
        SetAttr(c, "max", std::to_string(column));
        return c;
    }
    xmlNode* node = NewElement(cols, "col");
    SetAttr(node, "min", std::to_string(column));
    SetAttr(node, "max", std::to_string(column));
    SetAttr(node, "width", "8.43");
    xmlNode* before = nullptr;
    for (xmlNode* c = cols->children; c; c = c->next)
        if (Is(c, "col") && std::atoi(Attr(c, "min").c_str()) > column) {
            before = c;
            break;
        }
    if (before) xmlAddPrevSibling(before, node);
    else xmlAddChild(cols, node);
    return node;
}

// Finds the element that covers the column without splitting it, so the answer may describe a
// whole span and is for reading only.
const xmlNode* ColumnSpec(Book& b, int column) {
    xmlNode* cols = ColumnsElement(b, false);
    if (!cols) return nullptr;
    for (xmlNode* c = cols->children; c; c = c->next) {
        if (!Is(c, "col")) continue;
        if (column >= std::atoi(Attr(c, "min").c_str()) && column <= std::atoi(Attr(c, "max").c_str())) return c;
    }
    return nullptr;
}

// Hyperlinks, conditional formats, validations, filters and page breaks
// follow a row insertion.
void InsertIntoSheetParts(Book& b, const RefChange& ch) {
    xmlNode* root = b.sheetRoot();
    auto shiftAttr = [&](xmlNode* n, const char* attr) {
        auto text = AttrOpt(n, attr);
        if (!text) return;
        auto areas = ParseSqref(*text);
        for (auto& r : areas) InsertIntoRect(r, ch.at, ch.count);
        // If no area could be read, the attribute stays as written instead of being emptied.
        if (!areas.empty()) SetAttr(n, attr, SqrefText(areas));
    };
    for (xmlNode* h : Children(Child(root, "hyperlinks"), "hyperlink")) shiftAttr(h, "ref");
    for (xmlNode* cf : Children(root, "conditionalFormatting")) {
        shiftAttr(cf, "sqref");
        RewriteRuleFormulas(cf, ch);
    }
    for (xmlNode* dv : Children(Child(root, "dataValidations"), "dataValidation")) {
        shiftAttr(dv, "sqref");
        RewriteRuleFormulas(dv, ch);
    }
    if (xmlNode* filter = Child(root, "autoFilter")) shiftAttr(filter, "ref");
    for (xmlNode* brk : Children(Child(root, "rowBreaks"), "brk")) {
        // For breaks the id is a row number: with an insertion of 2 rows at 5, a break at 5 goes
        // to 7 and one at 4 stays.
        const int id = std::atoi(Attr(brk, "id").c_str());
        if (id >= ch.at) SetAttr(brk, "id", std::to_string(id + ch.count));
    }
}

// A copied block takes along the conditional formats and validations of
// the rows it copies.
void CopySheetParts(Book& b, int top, int rows, int dRow) {
    xmlNode* root = b.sheetRoot();
    // The copied areas are added to the list of the same rule instead of repeating the rule: for
    // pattern rows 5 and 6 with dRow 4, "B5:B6" becomes "B5:B6 B9:B10". An area that reaches
    // beyond the block is not extended.
    auto extend = [&](xmlNode* n) {
        auto text = AttrOpt(n, "sqref");
        if (!text) return;
        auto areas = ParseSqref(*text);
        const std::size_t original = areas.size();
        for (std::size_t i = 0; i < original; ++i) {
            // Taken by value, because push_back may move the list's storage while the area is
            // still in use. The bound `original` keeps the areas just added from being copied
            // again.
            const RangeRect r = areas[i];
            if (r.top >= top && r.bottom < top + rows)
                areas.push_back(RangeRect{r.left, r.top + dRow, r.right, r.bottom + dRow});
        }
        if (areas.size() != original) SetAttr(n, "sqref", SqrefText(areas));
    };
    for (xmlNode* cf : Children(root, "conditionalFormatting")) extend(cf);
    for (xmlNode* dv : Children(Child(root, "dataValidations"), "dataValidation")) extend(dv);
}

}  // namespace

// ==================================================================== ExcelSheet

ExcelSheet::ExcelSheet(std::unique_ptr<Book> book) : book_(std::move(book)) {
    head_.reset(new ReportHead(*this));
    content_.reset(new ReportContent(*this));
    foot_.reset(new ReportFoot(*this));
    const std::string ours = sheetName();
    xmlNode* definedNames = Child(book_->workbookRoot(), "definedNames");
    // A name becomes a range only if its definition is one area with dollars on this sheet, such
    // as Report!$A$5:$F$6, and the name is valid for the whole workbook or local to this sheet.
    // Other names get nullptr in definedNameRanges, so that its positions match the elements when
    // the names are written back.
    for (xmlNode* dn : Children(definedNames, "definedName")) {
        ExcelRange* range = nullptr;
        const std::string text = Content(dn);
        const auto scope = AttrOpt(dn, "localSheetId");
        RangeRect rect;
        std::string sheet;
        if (text.find('$') != std::string::npos && GetRangeRect1(text, rect, &sheet) && !sheet.empty() &&
            SameText(sheet, ours) && (!scope || *scope == std::to_string(book_->sheetIndex))) {
            range = newRange(Attr(dn, "name"), rect);
            names_.push_back(range);
        }
        book_->definedNameRanges.push_back(range);
    }
}

ExcelSheet::~ExcelSheet() = default;

// The sheet owns its ranges through unique_ptr, so the pointers handed out stay valid when the
// list grows. Being in ranges_ is also what makes insertRows move a range.
ExcelRange* ExcelSheet::newRange(std::string name, RangeRect rect) {
    ranges_.push_back(std::unique_ptr<ExcelRange>(new ExcelRange(*this, std::move(name), rect)));
    return ranges_.back().get();
}

// Each call adds a new range without a name to the list, which later insertions then move along
// with the others.
ExcelRange& ExcelSheet::rangeAt(const RangeRect& rect) { return *newRange("", rect); }

ExcelRange* ExcelSheet::namedRange(std::string_view name) const {
    for (ExcelRange* r : names_)
        if (sameFieldName(r->name(), name)) return r;
    return nullptr;
}

std::string ExcelSheet::sheetName() const { return Attr(book_->sheetEntry, "name"); }

// All tests come before the first change, so a refused name leaves the workbook as it was. If the
// name is already the current one, nothing is rewritten.
void ExcelSheet::setSheetName(const std::string& requested) {
    auto chars = Characters(requested);
    std::string name;
    // Counted in characters, not bytes: a name longer than 30 is cut to 30 and gets "~", which
    // makes 31, the longest sheet name the format allows.
    if (chars.size() > 30) {
        for (std::size_t i = 0; i < 30; ++i) name += chars[i];
        name += "~";
    } else {
        name = requested;
    }
    const bool badChar = name.find_first_of("[]:*?/\\") != std::string::npos;
    if (name.empty() || badChar || name.front() == '\'' || name.back() == '\'')
        throw TemplateReportError("工作表名称无效：" + requested);
    for (xmlNode* s : Children(Child(book_->workbookRoot(), "sheets"), "sheet"))
        if (s != book_->sheetEntry && sameFieldName(Attr(s, "name"), name))
            throw TemplateReportError("工作表名称重复：" + name);
    const std::string old = sheetName();
    if (old == name) return;
    RefChange ch;
    ch.kind = RefChange::Kind::RenameSheet;
    ch.sheet = old;
    ch.newSheet = name;
    // The index also holds the formulas of the stored pattern, so blocks inserted after a rename
    // carry the new name.
    for (auto& [f, maxRow] : book_->formulas) maxRow = RewriteFormulaNode(f, ch);
    RewriteRuleFormulas(book_->sheetRoot(), ch);
    const auto defined = Children(Child(book_->workbookRoot(), "definedNames"), "definedName");
    ch.unqualifiedIsOurs = false;
    // Names that have a range are passed over: saveToBytes writes their definition anew from the
    // range and the sheet name of that moment.
    for (std::size_t i = 0; i < defined.size(); ++i)
        if (i >= book_->definedNameRanges.size() || !book_->definedNameRanges[i])
            SetContent(defined[i], RewriteFormula(Content(defined[i]), ch));
    // Set last, because the rewriting above looks for the old name.
    SetAttr(book_->sheetEntry, "name", name);
}

namespace {

// The rectangle of the cells a sheet holds; nothing for an empty sheet.
std::optional<RangeRect> UsedRect(const Book& b) {
    // The map gives rows in ascending order and a row its cells from left to right, so the first
    // row with a cell is the top, the last one the bottom, and the first cell the leftmost. Rows
    // without cells do not count, while blank cells that only carry a format do.
    std::optional<RangeRect> used;
    for (const auto& [row, node] : b.rows) {
        int first = 0, last = 0;
        for (xmlNode* c = node->children; c; c = c->next) {
            if (!Is(c, "c")) continue;
            const int col = CellColumn(c);
            if (first == 0) first = col;
            last = std::max(last, col);
        }
        if (first == 0) continue;
        if (!used) {
            used = RangeRect{first, row, last, row};
        } else {
            used->left = std::min(used->left, first);
            used->right = std::max(used->right, last);
            used->bottom = row;
        }
    }
    return used;
}

}  // namespace

// An empty sheet is treated as the single cell A1, so start and count are 1 for rows and columns
// alike.
int ExcelSheet::startRow() const { return UsedRect(*book_).value_or(RangeRect{1, 1, 1, 1}).top; }
int ExcelSheet::startColumn() const { return UsedRect(*book_).value_or(RangeRect{1, 1, 1, 1}).left; }
int ExcelSheet::rowCount() const { return UsedRect(*book_).value_or(RangeRect{1, 1, 1, 1}).height(); }
int ExcelSheet::columnCount() const { return UsedRect(*book_).value_or(RangeRect{1, 1, 1, 1}).width(); }

// The number counts from 1 within the used range, not from the top of the sheet: with the range
// starting at row 3, n = 2 is row 4. The first row and numbers outside the range are ignored.
void ExcelSheet::setRowHidden(int n, bool hidden) {
    if (n <= 1 || n > rowCount()) return;
    xmlNode* row = EnsureRow(*book_, startRow() + n - 1);
    if (hidden) SetAttr(row, "hidden", "1");
    else RemoveAttr(row, "hidden");
}

// Counted like setRowHidden, from the first used column. ColumnNode splits a span first, so the
// neighbours keep their state.
void ExcelSheet::setColumnHidden(int n, bool hidden) {
    if (n <= 1 || n > columnCount()) return;
    xmlNode* col = ColumnNode(*book_, startColumn() + n - 1);
    if (hidden) SetAttr(col, "hidden", "1");
    else RemoveAttr(col, "hidden");
}

void ExcelSheet::restoreAllHidden() {
    const RangeRect used = UsedRect(*book_).value_or(RangeRect{1, 1, 1, 1});
    for (auto& [row, node] : book_->rows)
        if (row >= used.top && row <= used.bottom) RemoveAttr(node, "hidden");
    if (xmlNode* cols = ColumnsElement(*book_, false))
        for (xmlNode* c : Children(cols, "col")) {
            const int min = std::atoi(Attr(c, "min").c_str());
            const int max = std::atoi(Attr(c, "max").c_str());
            // Only the part of a span inside the used range is shown again: with columns 1 to 5 in
            // use, a hidden span 4 to 9 gives up 4 and 5 while 6 to 9 stay hidden. The limits are
            // read beforehand, since ColumnNode changes the element.
            if (max >= used.left && min <= used.right && AttrOpt(c, "hidden")) {
                for (int col = std::max(min, used.left); col <= std::min(max, used.right); ++col)
                    RemoveAttr(ColumnNode(*book_, col), "hidden");
            }
        }
}

// Takes the row number of the sheet, unlike setRowHidden, which counts within the used range. A
// row that is absent from the XML is not hidden.
bool ExcelSheet::rowHidden(int row) const {
    xmlNode* node = FindRow(*book_, row);
    if (!node) return false;
    const std::string v = Attr(node, "hidden");
    return v == "1" || v == "true";
}

bool ExcelSheet::columnHidden(int column) const {
    const xmlNode* spec = ColumnSpec(*book_, column);
    if (!spec) return false;
    const std::string v = Attr(spec, "hidden");
    return v == "1" || v == "true";
}

std::string ExcelSheet::cellText(int row, int column) const { return CellText(*book_, FindCell(*book_, row, column)); }

std::string ExcelSheet::cellFormula(int row, int column) const {
    xmlNode* cell = FindCell(*book_, row, column);
    xmlNode* f = cell ? Child(cell, "f") : nullptr;
    return f ? Content(f) : std::string();
}

// Creates the row and the cell when they are missing, so writing can enlarge the used range;
// clearCell below only touches a cell that exists.
void ExcelSheet::setCellText(int row, int column, std::string_view text) {
    WriteCell(*book_, EnsureCell(*book_, row, column), CellValue::Text(text));
}

void ExcelSheet::setCellNumber(int row, int column, double value) {
    WriteCell(*book_, EnsureCell(*book_, row, column), CellValue::Number(value));
}

void ExcelSheet::clearCell(int row, int column) {
    if (xmlNode* cell = FindCell(*book_, row, column)) ClearCellValue(*book_, cell);
}

std::vector<RangeRect> ExcelSheet::mergedAreas() const { return book_->merges; }

namespace {

// Edges are inclusive, so areas that share a single cell overlap and areas that merely lie side by
// side do not.
bool Overlaps(const RangeRect& a, const RangeRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void ExcelSheet::merge(const RangeRect& requested) {
    RangeRect area = requested;
    if (area.width() <= 1 && area.height() <= 1) return;
    // Merged areas the new one touches become part of it.
    bool grown = true;
    // Repeated until nothing changes, because growing can touch a further area: A1:B1 meets B1:B3
    // and becomes A1:B3, which now meets A3:A4 and becomes A1:B4. This keeps merged areas from
    // overlapping.
    while (grown) {
        grown = false;
        for (const auto& m : book_->merges) {
            if (Overlaps(m, area) && !area.contains(m)) {
                area = RangeRect{std::min(area.left, m.left), std::min(area.top, m.top), std::max(area.right, m.right),
                                 std::max(area.bottom, m.bottom)};
                grown = true;
            }
        }
    }
    std::erase_if(book_->merges, [&](const RangeRect& m) { return area.contains(m); });
    // A merged area shows only its top-left cell, so the values and formulas of the others are
    // removed while their formats stay.
    for (auto it = book_->rows.lower_bound(area.top); it != book_->rows.end() && it->first <= area.bottom; ++it)
        for (xmlNode* c = it->second->children; c; c = c->next) {
            if (!Is(c, "c")) continue;
            const int col = CellColumn(c);
            if (col >= area.left && col <= area.right && !(it->first == area.top && col == area.left))
                ClearCellValue(*book_, c);
        }
    book_->merges.push_back(area);
}

// Every position that depends on row numbers has to move here together: rows, formulas, merged
// areas, ranges, rules, names, the pattern and the content's start. A new structure that stores
// row numbers needs its shift in this method too.
void ExcelSheet::insertRows(int at, int count) {
    if (at < 1 || count <= 0) return;
    Book& b = *book_;
    // The rows to move leave the index before any comes back, as new numbers may equal old ones:
    // with 2 rows inserted at 5, row 5 becomes 7 while the old 7 is still waiting. In the tree
    // their order does not change, so no node has to be relinked.
    std::vector<std::pair<int, xmlNode*>> moving(b.rows.lower_bound(at), b.rows.end());
    b.rows.erase(b.rows.lower_bound(at), b.rows.end());
    for (auto& [row, node] : moving) {
        const int target = row + count;
        if (target > kSheetMaxRows) {  // pushed off the sheet
            b.forgetFormulas(node);
            RemoveNode(node);
            continue;
        }
        Renumber(node, target);
        b.rows[target] = node;
    }
    RefChange ch;
    ch.kind = RefChange::Kind::InsertRows;
    ch.at = at;
    ch.count = count;
    ch.sheet = sheetName();
    for (auto& [f, maxRow] : b.formulas)
        if (maxRow >= at) maxRow = RewriteFormulaNode(f, ch);
    for (auto& m : b.merges) InsertIntoRect(m, at, count);
    // Covers the named ranges, the parts' own copies of them and ranges asked for by address, as
    // all of them are in ranges_.
    for (auto& r : ranges_) InsertIntoRect(r->rect_, at, count);
    InsertIntoSheetParts(b, ch);
    const auto defined = Children(Child(b.workbookRoot(), "definedNames"), "definedName");
    ch.unqualifiedIsOurs = false;
    for (std::size_t i = 0; i < defined.size(); ++i)
        if (i >= b.definedNameRanges.size() || !b.definedNameRanges[i])
            SetContent(defined[i], RewriteFormula(Content(defined[i]), ch));
    // The pattern belongs to no place in the sheet, so its merged areas and its top row are
    // shifted separately; its formulas were already handled through the index.
    if (!b.pattern.empty() && b.patternTop >= at) {
        b.patternTop += count;
        for (auto& m : b.patternMerges) InsertIntoRect(m, at, count);
    }
    if (content_->startRow_ >= at) content_->startRow_ += count;
}

void ExcelSheet::takeBlockPattern(int top, int rows) {
    Book& b = *book_;
    // The previous pattern is freed here, and its formulas leave the index with it.
    b.dropPattern();
    b.patternTop = top;
    for (int i = 0; i < rows; ++i) {
        xmlNode* row = FindRow(b, top + i);
        // The copy is taken while the block still holds the template's own content, so that later
        // blocks do not start with the first record's values. Its formulas join the index, so that
        // insertions and renames keep them up to date.
        xmlNode* copy = row ? xmlDocCopyNode(row, b.sheet.get(), 1) : nullptr;
        if (copy) b.collectFormulas(copy);
        b.pattern.push_back(copy);
    }
    for (const auto& m : b.merges)
        if (m.top >= top && m.bottom < top + rows) b.patternMerges.push_back(m);
}

void ExcelSheet::insertBlockCopy(int at) {
    Book& b = *book_;
    const int rows = static_cast<int>(b.pattern.size());
    if (rows == 0) return;
    insertRows(at, rows);
    // Worked out after the insertion, which may have moved patternTop. With the pattern at row 5
    // and a copy at 7, dRow is 2 and "A5*B5" becomes "A7*B7" in the copy.
    const int dRow = at - b.patternTop;
    RefChange copy;
    copy.kind = RefChange::Kind::Copy;
    copy.dRow = dRow;
    copy.sheet = sheetName();
    for (int i = 0; i < rows; ++i) {
        xmlNode* source = b.pattern[static_cast<std::size_t>(i)];
        const int target = at + i;
        if (!source || target > kSheetMaxRows) continue;
        xmlNode* node = xmlDocCopyNode(source, b.sheet.get(), 1);
        AdoptRootNamespace(node, b.sheetRoot()->ns);
        Renumber(node, target);
        auto next = b.rows.upper_bound(target);
        if (next != b.rows.end()) xmlAddPrevSibling(next->second, node);
        else xmlAddChild(b.sheetData, node);
        b.rows[target] = node;
        // The index is emptied for a moment so that it holds only the new row's formulas; the
        // shift by dRow must not reach the others. The earlier entries are merged back afterwards.
        std::map<xmlNode*, int> before;
        before.swap(b.formulas);
        b.collectFormulas(node);
        for (auto& [f, maxRow] : b.formulas) maxRow = RewriteFormulaNode(f, copy);
        b.formulas.merge(before);
    }
    for (const auto& m : b.patternMerges) {
        const RangeRect moved{m.left, m.top + dRow, m.right, m.bottom + dRow};
        if (moved.bottom <= kSheetMaxRows) b.merges.push_back(moved);
    }
    CopySheetParts(b, b.patternTop, rows, dRow);
}

// Looks at the column's own width first, then at the sheet's default, then at the base width plus
// 0.43, and last at 8.43, which a base of 8 would give as well.
double ExcelSheet::columnWidth(int column) const {
    if (const xmlNode* spec = ColumnSpec(*book_, column)) {
        if (auto w = AttrOpt(spec, "width")) return std::atof(w->c_str());
    }
    if (xmlNode* format = Child(book_->sheetRoot(), "sheetFormatPr")) {
        if (auto w = AttrOpt(format, "defaultColWidth")) return std::atof(w->c_str());
        if (auto base = AttrOpt(format, "baseColWidth")) return std::atof(base->c_str()) + 0.43;
    }
    return 8.43;
}

// The row's own height comes first, then the sheet's default, then 15 points.
double ExcelSheet::rowHeight(int row) const {
    if (xmlNode* node = FindRow(*book_, row)) {
        if (auto h = AttrOpt(node, "ht")) return std::atof(h->c_str());
    }
    if (xmlNode* format = Child(book_->sheetRoot(), "sheetFormatPr")) {
        if (auto h = AttrOpt(format, "defaultRowHeight")) return std::atof(h->c_str());
    }
    return 15.0;
}

void ExcelSheet::fitColumns(const RangeRect& requested) {
    const auto used = UsedRect(*book_);
    if (!used) return;
    // Cut down to the used range, so a caller can pass the whole sheet and no elements are made
    // for unused columns.
    const RangeRect rect{std::max(requested.left, used->left), std::max(requested.top, used->top),
                         std::min(requested.right, used->right), std::min(requested.bottom, used->bottom)};
    if (rect.left > rect.right || rect.top > rect.bottom) return;
    std::map<int, double> widths;
    for (auto it = book_->rows.lower_bound(rect.top); it != book_->rows.end() && it->first <= rect.bottom; ++it) {
        for (xmlNode* c = it->second->children; c; c = c->next) {
            if (!Is(c, "c")) continue;
            const int col = CellColumn(c);
            if (col < rect.left || col > rect.right) continue;
            bool spansColumns = false;  // a merged cell over several columns does not size one
            for (const auto& m : book_->merges)
                if (m.contains(it->first, col) && m.width() > 1) spansColumns = true;
            if (spansColumns) continue;
            const double w = TextWidth(CellText(*book_, c));
            if (w > 0) widths[col] = std::max(widths[col], w);
        }
    }
    for (const auto& [col, w] : widths) {
        xmlNode* node = ColumnNode(*book_, col);
        char buf[32];
        // Two cells of margin are added and the width is limited to 255, the widest a column may
        // be: a longest text of 中文 measures 4 and gives "6.00".
        std::snprintf(buf, sizeof buf, "%.2f", std::min(w + 2.0, 255.0));
        SetAttr(node, "width", buf);
        SetAttr(node, "customWidth", "1");
        SetAttr(node, "bestFit", "1");
    }
}

// Without a stored height, the program that opens the workbook works out the row's height from its
// content.
void ExcelSheet::fitRows(const RangeRect& rect) {
    for (auto it = book_->rows.lower_bound(rect.top); it != book_->rows.end() && it->first <= rect.bottom; ++it) {
        RemoveAttr(it->second, "ht");
        RemoveAttr(it->second, "customHeight");
    }
}

// Marks are listed in the order head, content, foot, and a name missing in several parts appears
// once, compared as sameFieldName compares.
std::vector<std::string> ExcelSheet::allLostMarks() const {
    std::vector<std::string> out;
    for (const ReportPart* part : {static_cast<const ReportPart*>(head_.get()),
                                   static_cast<const ReportPart*>(content_.get()),
                                   static_cast<const ReportPart*>(foot_.get())})
        for (const auto& mark : part->lostMarks())
            if (std::none_of(out.begin(), out.end(), [&](const std::string& m) { return sameFieldName(m, mark); }))
                out.push_back(mark);
    return out;
}

// Works on copies of the two trees, so the loaded sheet can be filled further or saved again
// afterwards. With keepMarks the result can serve as a template once more; without it, all defined
// names are left out.
std::string ExcelSheet::saveToBytes(bool keepMarks) {
    Book& b = *book_;
    // The workbook part, on a copy so that the loaded workbook is unchanged.
    XmlDoc workbook(xmlCopyDoc(b.workbook.get(), 1));
    XmlDoc sheet(xmlCopyDoc(b.sheet.get(), 1));
    if (!workbook || !sheet) throw TemplateReportError(kSaveFailed);
    xmlNode* wbRoot = xmlDocGetRootElement(workbook.get());
    xmlNode* definedNames = Child(wbRoot, "definedNames");
    if (!keepMarks) {
        if (definedNames) RemoveNode(definedNames);
    } else {
        const std::string prefix = QuotedSheet(sheetName()) + "!";
        const auto defined = Children(definedNames, "definedName");
        // The copy has the same names in the same order as the loaded workbook, so position i
        // belongs to range i. The area is written with dollars, such as Report!$A$5:$F$6, which is
        // the form the constructor accepts on loading.
        for (std::size_t i = 0; i < defined.size() && i < b.definedNameRanges.size(); ++i)
            if (ExcelRange* r = b.definedNameRanges[i]) SetContent(defined[i], prefix + AreaText(r->rect(), true));
        for (const auto& mark : allLostMarks()) {
            if (!IsValidDefinedName(mark)) {
                TLog::Warn("报表标记名称无效，未写入：" + mark);
                continue;
            }
            bool present = false;
            // The list is read again for each mark, so names added in earlier rounds are seen as
            // well.
            for (xmlNode* dn : Children(definedNames, "definedName"))
                if (sameFieldName(Attr(dn, "name"), mark)) present = true;
            if (present) continue;
            if (!definedNames) {
                definedNames = NewElement(wbRoot, "definedNames");
                InsertInOrder(wbRoot, definedNames,
                              {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
                               "functionGroups", "externalReferences"});
            }
            xmlNode* dn = NewElement(definedNames, "definedName");
            SetAttr(dn, "name", mark);
            SetContent(dn, kLostMarkValue);
            xmlAddChild(definedNames, dn);
        }
    }
    // Formula results are stale after moving rows: recalculate on opening.
    xmlNode* calc = Child(wbRoot, "calcPr");
    if (!calc) {
        calc = NewElement(wbRoot, "calcPr");
        InsertInOrder(wbRoot, calc,
                      {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
                       "functionGroups", "externalReferences", "definedNames"});
    }
    SetAttr(calc, "fullCalcOnLoad", "1");

    // The sheet: its used range and merged areas.
    xmlNode* shRoot = xmlDocGetRootElement(sheet.get());
    // Taken from the Book, whose row index points into the loaded tree; the copy has the same
    // cells.
    const auto used = UsedRect(b);
    if (xmlNode* dimension = Child(shRoot, "dimension")) SetAttr(dimension, "ref", used ? AreaText(*used, false) : "A1");
    if (!b.merges.empty()) {
        xmlNode* merges = NewElement(shRoot, "mergeCells");
        SetAttr(merges, "count", std::to_string(b.merges.size()));
        for (const auto& m : b.merges) {
            xmlNode* node = NewElement(shRoot, "mergeCell");
            SetAttr(node, "ref", AreaText(m, false));
            xmlAddChild(merges, node);
        }
        // The format fixes the order of a worksheet's elements, so the new element is placed
        // behind those that must come before it.
        InsertInOrder(shRoot, merges,
                      {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
                       "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
                       "dataConsolidate", "customSheetViews"});
    }

    // New texts by part name. The map has to live until zip_close has run, because libzip is given
    // pointers into these strings and not copies.
    std::map<std::string, std::string> replaced;
    replaced[b.workbookPath] = DumpXml(workbook.get());
    replaced[b.sheetPath] = DumpXml(sheet.get());
    if (!b.calcChainPath.empty()) {  // the calculation chain no longer matches: drop it
        // The part is also named by a relationship and by an entry in the content types. Both go
        // with it, or the package would refer to a part it does not contain.
        XmlDoc rels(xmlCopyDoc(b.rels.get(), 1));
        for (xmlNode* r : Children(xmlDocGetRootElement(rels.get()), "Relationship"))
            if (EndsWith(Attr(r, "Type"), "/calcChain")) RemoveNode(r);
        replaced[b.workbookRelsPath] = DumpXml(rels.get());
        if (const std::string* types = b.entry("[Content_Types].xml")) {
            XmlDoc doc = ParseXml(*types, "[Content_Types].xml");
            if (doc) {
                for (xmlNode* o : Children(xmlDocGetRootElement(doc.get()), "Override"))
                    if (Attr(o, "PartName") == "/" + b.calcChainPath) RemoveNode(o);
                replaced["[Content_Types].xml"] = DumpXml(doc.get());
            }
        }
    }

    // The package, built in memory.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw TemplateReportError(kSaveFailed);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_source_free(buffer);
        throw TemplateReportError(kSaveFailed);
    }
    // zip_close gives up its reference to the source. This extra one keeps the finished bytes
    // readable afterwards and is released by the last zip_source_free.
    zip_source_keep(buffer);
    auto fail = [&] {
        zip_discard(zip);
        zip_source_free(buffer);
        throw TemplateReportError(kSaveFailed);
    };
    for (const auto& e : b.entries) {
        if (!b.calcChainPath.empty() && e.name == b.calcChainPath) continue;
        auto it = replaced.find(e.name);
        const std::string& data = it != replaced.end() ? it->second : e.data;
        // The 0 tells libzip not to free the data. It reads the bytes only in zip_close, so
        // `replaced` and the entries must not change before then.
        zip_source_t* src = zip_source_buffer(zip, data.data(), data.size(), 0);
        if (!src) fail();
        if (zip_file_add(zip, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // Once an entry is added the archive owns its source; if adding fails, it is still
            // ours to free.
            zip_source_free(src);
            fail();
        }
    }
    if (zip_close(zip) != 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded here.
        zip_discard(zip);
        zip_source_free(buffer);
        throw TemplateReportError(kSaveFailed);
    }
    std::string bytes;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            // A short read empties the result, which then ends in the same error as an archive
            // without content.
            if (zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size)) != size) bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (bytes.empty()) throw TemplateReportError(kSaveFailed);
    return bytes;
}

// ==================================================================== ExcelRange

std::string ExcelRange::address() const { return AreaText(rect_, true); }

// A range of several cells answers with its top-left cell, the one that shows the value when the
// range is merged.
std::string ExcelRange::value() const { return sheet_->cellText(rect_.top, rect_.left); }

namespace {

// The cells a value goes to: the top-left one of a merged range, else each
// cell of the range (within the used range for whole rows or columns).
std::vector<std::pair<int, int>> TargetCells(const ExcelSheet& sheet, const RangeRect& rect) {
    for (const auto& m : sheet.mergedAreas())
        if (m.contains(rect) && m.top == rect.top && m.left == rect.left) return {{rect.top, rect.left}};
    RangeRect area = rect;
    // A range over whole rows or columns is cut to the used part: "A:C" in a sheet used down to
    // row 20 gives rows 1 to 20. The maximum keeps at least one row and one column. The list is
    // complete before the first cell is written, so writing does not extend it.
    if (rect.right == kSheetMaxColumns || rect.bottom == kSheetMaxRows) {
        const int lastRow = sheet.startRow() + sheet.rowCount() - 1;
        const int lastCol = sheet.startColumn() + sheet.columnCount() - 1;
        area.right = std::max(area.left, std::min(area.right, lastCol));
        area.bottom = std::max(area.top, std::min(area.bottom, lastRow));
    }
    std::vector<std::pair<int, int>> cells;
    for (int r = area.top; r <= area.bottom; ++r)
        for (int c = area.left; c <= area.right; ++c) cells.emplace_back(r, c);
    return cells;
}

}  // namespace

void ExcelRange::setValue(std::string_view text) {
    for (const auto& [r, c] : TargetCells(*sheet_, rect_)) sheet_->setCellText(r, c, text);
}

void ExcelRange::setNumber(double value) {
    for (const auto& [r, c] : TargetCells(*sheet_, rect_)) sheet_->setCellNumber(r, c, value);
}

void ExcelRange::merge() { sheet_->merge(rect_); }
void ExcelRange::fitColumns() { sheet_->fitColumns(rect_); }
void ExcelRange::fitRows() { sheet_->fitRows(rect_); }
double ExcelRange::columnWidth() const { return sheet_->columnWidth(rect_.left); }
double ExcelRange::rowHeight() const { return sheet_->rowHeight(rect_.top); }

// ==================================================================== parts

void ReportPart::addLostMark(const std::string& name) {
    // Names are compared with sameFieldName, so a field missing in each of many records is noted
    // once.
    if (std::none_of(lostMarks_.begin(), lostMarks_.end(), [&](const std::string& m) { return sameFieldName(m, name); }))
        lostMarks_.push_back(name);
}

void ReportPart::setRangeName(const std::string& name) {
    // Setting the current name again changes nothing, so ranges already moved down by filling keep
    // their place.
    if (!rangeName_.empty() && name == rangeName_) return;
    const std::string old = rangeName_;
    std::erase_if(lostMarks_, [&](const std::string& m) { return sameFieldName(m, old); });
    rangeName_ = name;
    range_ = nullptr;
    children_.clear();
    ExcelRange* named = sheet_.namedRange(name);
    if (!named) {
        if (saveLostMark) addLostMark(name);
        return;
    }
    // The part gets its own copies of the named range and of the marks inside it. ReportContent
    // moves its copies from block to block, while the originals in names() stay on the first block
    // and are the ones written back on saving.
    range_ = sheet_.newRange(named->name(), named->rect());
    for (ExcelRange* other : sheet_.names())
        if (other != named && named->inMe(*other)) children_.push_back(sheet_.newRange(other->name(), other->rect()));
}

// Looks only among the marks inside this part's range, so a mark elsewhere on the sheet counts as
// missing. With saveLostMark set, a miss is also noted; that includes lookups made before a range
// name is set.
ExcelRange* ReportPart::findRange(const std::string& name) {
    for (ExcelRange* r : children_)
        if (sameFieldName(r->name(), name)) return r;
    if (saveLostMark) addLostMark(name);
    return nullptr;
}

// For callers that cannot go on without the mark; setRangeValue and setRangeNumber answer false
// instead.
ExcelRange& ReportPart::rangeByName(const std::string& name) {
    ExcelRange* r = findRange(name);
    if (!r) throw TemplateReportError("模板中不存在名称为“" + name + "”的区域");
    return *r;
}

bool ReportPart::setRangeValue(const std::string& name, std::string_view text) {
    ExcelRange* r = findRange(name);
    if (!r) return false;
    r->setValue(text);
    return true;
}

bool ReportPart::setRangeNumber(const std::string& name, double value) {
    ExcelRange* r = findRange(name);
    if (!r) return false;
    r->setNumber(value);
    return true;
}

namespace {

void WriteValue(ExcelRange& r, const CellValue& value) {
    switch (value.kind) {
        case CellValue::Kind::Number: r.setNumber(value.number); break;
        case CellValue::Kind::Text: r.setValue(value.text); break;
        // The empty text ends as a cleared cell, so a null field removes the mark's sample text
        // from the template instead of leaving it.
        case CellValue::Kind::Empty: r.setValue(""); break;
    }
}

// Merges r with the cell at the offset and writes the value into the merged
// area's top-left cell.
void MergeAndWrite(ExcelSheet& sheet, ExcelRange& r, const CellValue& value, int columnOffset, int rowOffset) {
    const RangeRect rect = r.rect();
    // The offsets may be negative and are held within the sheet. From B7 with a row offset of -2
    // the area is B5:B7, and the value goes to B5.
    const int row = std::clamp(rect.top + rowOffset, 1, kSheetMaxRows);
    const int col = std::clamp(rect.left + columnOffset, 1, kSheetMaxColumns);
    const RangeRect area{std::min(rect.left, col), std::min(rect.top, row), std::max(rect.right, col),
                         std::max(rect.bottom, row)};
    sheet.merge(area);
    // merge may have widened the area by others it touched, and the value must go to the top-left
    // cell of the result. Without any merge, as with offsets of 0 on one cell, the area itself is
    // the target.
    RangeRect target = area;
    for (const auto& m : sheet.mergedAreas())
        if (m.contains(area)) target = m;
    switch (value.kind) {
        case CellValue::Kind::Number: sheet.setCellNumber(target.top, target.left, value.number); break;
        case CellValue::Kind::Text: sheet.setCellText(target.top, target.left, value.text); break;
        case CellValue::Kind::Empty: sheet.clearCell(target.top, target.left); break;
    }
}

}  // namespace

bool ReportPart::mergeAndSetRangeValue(const std::string& name, std::string_view text, int columnOffset,
                                       int rowOffset) {
    ExcelRange* r = findRange(name);
    if (!r) return false;
    MergeAndWrite(sheet_, *r, CellValue::Text(text), columnOffset, rowOffset);
    return true;
}

void ReportContent::setRangeName(const std::string& name) {
    // Compared before the base call, which overwrites rangeName_. For an unchanged name the record
    // count and the pattern stay; resetting them would make the next append write over the first
    // block.
    const bool same = !rangeName_.empty() && name == rangeName_;
    ReportPart::setRangeName(name);
    if (same) return;
    recordCount_ = 0;
    startRow_ = range_ ? range_->rect().top : 0;
    recordRowCount_ = range_ ? range_->rect().height() : 0;
    // The pattern is taken at this moment, so the name has to be set before any value is written
    // into the block. Without a range the height is 0 and append throws.
    if (range_) sheet_.takeBlockPattern(startRow_, recordRowCount_);
}

void ReportContent::append() {
    if (!range_) throw TemplateReportError("模板中不存在名称为“" + rangeName_ + "”的区域");
    if (recordCount_ > 0) {
        // The first record uses the template's own block, so only later ones insert. For a block
        // of 2 rows at row 5, the second record goes to 7 and the third to 9. The capacity test
        // comes before the insertion, so a refused record leaves the sheet unchanged.
        const int at = startRow_ + recordCount_ * recordRowCount_;
        if (at + recordRowCount_ - 1 > kSheetMaxRows) throw TemplateReportError("报表行数超出工作表容量");
        sheet_.insertBlockCopy(at);
        // The new block goes in below the marks, so insertRows does not move them. Stepping them
        // down here makes findRange lead to the block just added.
        for (ExcelRange* child : children_) {
            child->rect_.top += recordRowCount_;
            child->rect_.bottom += recordRowCount_;
        }
    }
    ++recordCount_;
}

namespace {

struct PositionKeeper {
    DataSet& ds;
    std::size_t saved;
    explicit PositionKeeper(DataSet& d) : ds(d), saved(d.recNo()) {}
    // Restores the caller's record on each way out. Exceptions are swallowed because one leaving a
    // destructor would end the program. A position past the last record, as in an empty set, is
    // not restored.
    ~PositionKeeper() {
        try {
            if (saved < ds.recordCount()) ds.moveTo(saved);
        } catch (...) {
        }
    }
};

}  // namespace

// Appends a block for each record that onFillData lets through and writes the fields whose names
// are marks in it. With a prefix it also sums the numeric fields for the foot, whose range name
// has to be set by then.
void ReportContent::fillData(DataSet& ds, const std::string& totalPrefix) {
    PositionKeeper keep(ds);
    const int fields = ds.fieldCount();
    const bool totals = !totalPrefix.empty();
    std::vector<ExactSum> sums(static_cast<std::size_t>(fields));
    for (ds.first(); !ds.eof(); ds.next()) {
        if (onFillData && !onFillData(ds)) continue;
        append();
        for (int i = 0; i < fields; ++i) {
            const auto& def = ds.fieldDefs()[static_cast<std::size_t>(i)];
            // Added before onFillField is asked, so a field the callback writes itself still
            // counts in the total. Records refused by onFillData do not, and null values are
            // passed over.
            if (totals && IsNumericField(def.type) && !ds.field(i).isNull())
                sums[static_cast<std::size_t>(i)].add(ds.field(i).asFloat());
            if (onFillField && !onFillField(ds, i)) continue;
            if (ExcelRange* r = findRange(def.name)) WriteValue(*r, FieldValue(ds, i));
        }
    }
    if (!totals) return;
    for (int i = 0; i < fields; ++i) {
        const auto& def = ds.fieldDefs()[static_cast<std::size_t>(i)];
        // The total goes to the mark named prefix plus field: with the prefix "sum_", the field
        // "je" is written to "sum_je" in the foot. Totals are written even when there was no
        // record, as 0 if the empty sum is 0.
        if (IsNumericField(def.type)) sheet_.foot().setRangeNumber(totalPrefix + def.name, sums[static_cast<std::size_t>(i)].value());
    }
}

void ReportContent::fillDataEx(DataSet& master, const std::string& namePrefix, const ReportDetail* detail) {
    PositionKeeper keep(master);
    fillDataExAt(master, namePrefix, detail);
}

// For each master record the detail rows are filled first, by recursion, and each lowest-level row
// appends a block. Only then is the number of blocks known over which the master's values have to
// be merged. The detail source must leave ds on its record, since the master's fields are read
// afterwards.
void ReportContent::fillDataExAt(DataSet& ds, const std::string& namePrefix, const ReportDetail* detail) {
    const int fields = ds.fieldCount();
    for (ds.first(); !ds.eof(); ds.next()) {
        if (onFillData && !onFillData(ds)) continue;
        const int before = recordCount_;
        DataSet* rows = detail && detail->rows ? detail->rows(ds) : nullptr;
        if (rows && rows->recordCount() > 0) {
            PositionKeeper keepDetail(*rows);
            fillDataExAt(*rows, detail->name, detail->nested);
        }
        if (recordCount_ == before) append();  // no detail rows (or all of them skipped): one block
        const int added = recordCount_ - before;
        for (int i = 0; i < fields; ++i) {
            if (onFillField && !onFillField(ds, i)) continue;
            const auto& def = ds.fieldDefs()[static_cast<std::size_t>(i)];
            ExcelRange* r = findRange(namePrefix + def.name);
            if (!r) continue;
            // The marks stand on the last block by now, so the merge reaches upwards: three blocks
            // of one row from row 5 leave the mark on row 7, the offset is -(3 - 1) * 1 = -2, and
            // rows 5 to 7 are merged with the value in row 5.
            if (added > 1) MergeAndWrite(sheet_, *r, FieldValue(ds, i), 0, -(added - 1) * recordRowCount_);
            else WriteValue(*r, FieldValue(ds, i));
        }
    }
}

// ==================================================================== ExcelReporter

ExcelReporter::ExcelReporter() = default;
ExcelReporter::~ExcelReporter() = default;

void ExcelReporter::loadTemplate(const fs::path& file) {
    // The old sheet goes first, so after a failed load nothing is loaded and reportSheet throws.
    // Ranges and parts taken from the earlier sheet end with it.
    sheet_.reset();
    templatePath_.clear();
    std::unique_ptr<ExcelSheet::Book> book;
    try {
        book = LoadBook(file);
    } catch (const TemplateReportError&) {
        throw;
    } catch (const std::exception& e) {
        TLog::Error(std::string("读取报表模板失败：") + e.what());
        // Errors from the standard library, such as a lack of memory, are logged with their cause
        // and reach the caller as the same error as an unreadable template.
        throw TemplateReportError(kOpenFailed);
    }
    sheet_.reset(new ExcelSheet(std::move(book)));
    templatePath_ = file;
}

ExcelSheet& ExcelReporter::reportSheet() {
    if (!sheet_) throw TemplateReportError(kNotLoaded);
    return *sheet_;
}

void ExcelReporter::saveToFile(const fs::path& file, bool keepMarks) {
    ExcelSheet& sheet = reportSheet();
    if (sheet.autoFit) {
        // The full sheet is passed and fitColumns cuts it to the used range. Fitting changes the
        // loaded sheet, not just the saved copy. Without the sheet's setting, each part decides
        // for its own range.
        sheet.fitColumns(RangeRect{1, 1, kSheetMaxColumns, kSheetMaxRows});
    } else {
        for (ReportPart* part : {static_cast<ReportPart*>(&sheet.head()), static_cast<ReportPart*>(&sheet.content()),
                                 static_cast<ReportPart*>(&sheet.foot())})
            if (part->autoFit && part->range()) sheet.fitColumns(part->range()->rect());
    }
    try {
        WriteFileAtomically(file, sheet.saveToBytes(keepMarks));
    } catch (const std::system_error&) {
        throw TemplateReportError(kSaveFailed);
    }
}

void ExcelReporter::closeWorkBook(bool saveChanges) {
    // Saves over the template itself and keeps the marks, so it can be loaded again. If saving
    // throws, the sheet stays loaded, as the reset comes after it.
    if (sheet_ && saveChanges) saveToFile(templatePath_, true);
    sheet_.reset();
    templatePath_.clear();
}

}  // namespace orvo
