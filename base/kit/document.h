// Documents: a head row and its lines, joined by the document number.
//
// A document module states how its documents are stored (DocumentLayout)
// and writes them through DocumentSave, which holds the save's transaction:
//
//   DocumentSave save(db(), Layout());
//   const std::string number = save.NewNumber("101", request.S("djdate"));
//   for (const Json& line : LinesOf(request)) save.InsertLine(number, line);
//   save.InsertHead(number, request, extra);
//   save.KeepTotals(number);
//   save.Commit(date);   // raises the cost request for `date` once committed
//
// What the kit keeps for every module:
//  - request values reach the tables only through the layout's fixed column
//    lists, converted to each column's type (a value the column does not
//    take, or a line member that names no column, is bad input);
//  - every new line gets a fresh key; changes and deletes of lines are
//    scoped to their document, and an empty key is never a key;
//  - the head's totals and its list of line codes are computed from the
//    lines as stored, never taken from the request;
//  - the number is drawn inside the save, so a save that fails gives it back;
//  - the cost request is raised only after a successful commit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo {

// A column of another table that names a document or one of its lines.
struct ReferencingColumn {
    std::string table;
    std::string column;
};

// Rows under each line of a document (the shares an expense line is
// divided into): their own table, naming the document by its number and
// their line by the line's key; sent with each line under `member`.
struct DocumentSubLines {
    std::string table{};               // "" for a document without them
    std::string parent{};              // the column naming the line ("zbmxguid")
    std::string key = "mxguid";        // a row's own key (a GUID)
    std::string member = "Records";    // the member of a line that holds them
    std::vector<std::string> columns{};  // the columns a row writes
    std::vector<std::string> ignored{};  // display members sent back as loaded
    // A row read by a fixed list instead ({"a1", "je"}), as DocumentLayout's
    // lineFields.
    std::vector<ColumnKey> fields{};
};

struct DocumentLayout {
    std::string headTable;             // "t02a01"
    std::string lineTable;             // "t02a02"
    std::string number = "djbh";       // the number, in the head and in each line
    std::string lineKey = "mxguid";    // a line's own key (a GUID)
    // The document types this module keeps in the head table; a number of
    // another type is not this module's document.
    std::vector<std::string> types{};

    // Head columns a save writes, each with the request key it is read from
    // ({"a9", "a9"}). A key the request does not carry leaves its column as
    // it is (NULL on a new head).
    std::vector<ColumnKey> headColumns{};
    // Head columns stored encrypted (a remark).
    std::vector<std::string> encrypted{};

    // The columns a line writes, by their own names.
    std::vector<std::string> lineColumns{};
    // Members a page sends with a line that are not line columns (the
    // display columns of the module's own line list, sent back as loaded):
    // passed over. Any other member that names no column is bad input.
    std::vector<std::string> lineIgnored{};
    // The member of an edited line that says what to do with it:
    // "1" a new line, "2" a changed line, "3" a deleted line.
    std::string lineFlag = "flag";
    // A flag other than those three fails the save; when false the line is
    // left alone.
    bool unknownFlagFails = true;

    // Head columns kept from the stored lines: {column, aggregate over the
    // line table} ({"a2", "total(a1)"}).
    std::vector<std::pair<std::string, std::string>> totals{};
    // A head column listing the distinct codes of a line column in line
    // order, each followed by "\" ({"a1", "spdm"}); empty for none.
    std::pair<std::string, std::string> codeList{};

    // Tables whose rows name a line by its key, or the document by its
    // number: what they name is not deleted.
    std::vector<std::string> lineReferences{};
    std::vector<std::string> documentReferences{};

    // Further head columns listing the codes of a line column, each kept as
    // codeList is ({"a2", "khdm"}, {"a3", "zydm"}).
    std::vector<std::pair<std::string, std::string>> codeLists{};
    // A head column holding the code of the document's first line that has
    // one, "" when no line has ({"spdm", "spdm"}); empty for none.
    std::pair<std::string, std::string> firstCode{};

    // References held under a column name of their own: a receipt's
    // allocation names the sales line it settles in {"t03a05", "xsmxguid"}
    // and the sales document in {"t03a05", "xsdjbh"}. A line named here is
    // not deleted; a document named here, or one of whose lines is named
    // here, is referenced (IsReferenced).
    std::vector<ReferencingColumn> lineReferencedBy{};
    std::vector<ReferencingColumn> documentReferencedBy{};
    // Whether a deleted line ("3") that a reference names fails the whole
    // edit (Refusal 4 "该记录已经被引用!") rather than staying while the rest
    // of the edit is saved.
    bool referencedLineFails = false;

    // Head columns joining a line column's value of every line in line
    // order with "\", from the first line that has one on: an empty value
    // before it leaves no trace, one after it an empty item, a repeated
    // value stands once per line ({"a1", "zydm"}).
    std::vector<std::pair<std::string, std::string>> joinedLists{};

    // Lines whose page sends the columns under keys of their own
    // ({"kmdm", "srxmdm"}, {"a1", "je"}): each listed column takes its key's
    // text, a key the line lacks leaves its column as it is, and no other
    // member is read. When empty, lines are read by lineColumns.
    std::vector<ColumnKey> lineFields{};

    // Flags of an edited line that leave it as stored while its sub-lines
    // are edited ({"", "0"}); the line must be one of the document's.
    std::vector<std::string> keptFlags{};
    DocumentSubLines subLines{};
};

// The lines of a request: its "Records" array. Nothing when it has none or
// the member is no array.
const std::vector<Json>* LinesOf(const Json& request);
// The sub-lines a line carries under the layout's member; a line without
// that array is bad input.
const std::vector<Json>& SubLinesOf(const DocumentLayout& layout, const Json& line);

// The stored head of a document: what the kit reads before an edit or a
// delete.
struct StoredHead {
    std::int64_t id = 0;
    std::string number;
    std::string type;
    std::string date;  // 'yyyy-mm-dd'
};

// The stored head of a number of one of the layout's types; nothing when
// there is none. Throws when the table cannot be read.
std::optional<StoredHead> FindDocument(TORVO_BaseDataModule& db, const DocumentLayout& layout,
                                       const std::string& number);

// One save of a document, in one transaction begun on construction and
// rolled back unless Commit succeeds. Every step throws when it fails, so a
// module's body simply stops there: BadRequest for a value the tables do not
// take, Refusal for an answer of its own, anything else a failure.
class DocumentSave {
public:
    DocumentSave(TORVO_BaseDataModule& db, const DocumentLayout& layout);

    // A new document number of the type for the date ('yyyy-mm-dd', one a
    // ledger holds: LedgerDate); throws when none can be made.
    std::string NewNumber(const std::string& type, const std::string& date);

    // The head of a new document: the layout's head columns from the
    // request, then `values` (number, type, operator, anything the module
    // sets itself), which win over the request.
    std::int64_t InsertHead(const std::string& number, const Json& request, const RowValues& values = {});
    // The head columns the request carries, then `values`, on the stored
    // head of the number.
    void UpdateHead(const std::string& number, const Json& request, const RowValues& values = {});

    // A new line of the document with a fresh key; answers the key.
    std::string InsertLine(const std::string& number, const Json& line);
    // The new lines of a document, each with a fresh key, in order; answers
    // the keys. Every line is read and checked before the first is written.
    std::vector<std::string> InsertLines(const std::string& number, const std::vector<Json>& lines);
    // The line of the document with the line's key, changed to the line's
    // columns; throws when the document has no such line.
    void UpdateLine(const std::string& number, const Json& line);
    // Deletes the line of the document with the key; false (and nothing
    // deleted) when a reference table or referencing column names the line.
    // An empty key or a key of another document deletes nothing.
    bool DeleteLine(const std::string& number, const std::string& key);

    // Runs the flagged lines of an edit in order. `written` is called with
    // each line inserted or changed (the module's own follow-ups, such as
    // last prices). With sub-lines, each line that stays (new, changed or
    // kept) has its sub-lines edited under its key; a deleted line takes
    // its sub-lines with it.
    void ApplyLineEdits(const std::string& number, const std::vector<Json>& lines,
                        const std::function<void(const Json& line)>& written = {});

    // A new sub-line of the line `lineKey` with a fresh key; answers the key.
    std::string InsertSubLine(const std::string& number, const std::string& lineKey, const Json& row);
    // Runs the flagged sub-lines of one line in order ("1" new, "2" changed,
    // "3" deleted, a kept flag left alone; any other flag fails). Changes
    // and deletes are scoped to the document and the line.
    void ApplySubLineEdits(const std::string& number, const std::string& lineKey, const std::vector<Json>& rows);

    // Sets the head's totals and code list from its stored lines.
    void KeepTotals(const std::string& number);

    // True when a reference table names the document's number, or a
    // referencing column names the number or one of its lines.
    bool IsReferenced(const std::string& number);
    // Deletes the head and every line of the document.
    void DeleteDocument(const std::string& number);

    // Runs a follow-up of the save (the rules a new document sets off) in a
    // level of its own inside the save's transaction: what it writes is
    // committed with the document, and when it answers false (or a statement
    // of it failed) what it wrote is rolled back while the document is still
    // saved; what it throws fails the save. One commit instead of a second
    // transaction after the save's.
    void RunContained(const std::function<bool()>& step);

    // Commits the save; throws when the commit fails (everything is rolled
    // back). With a date, the cost recomputation is asked for from that
    // date ("" a full run): kept in the book with the save, raised in
    // memory once the commit succeeded (SetDjChange).
    void Commit(const std::optional<std::string>& costDate = std::nullopt);

    TORVO_BaseDataModule& db() const { return db_; }

private:
    RowValues lineValues(const Json& line) const;

    TORVO_BaseDataModule& db_;
    const DocumentLayout& layout_;
    SaveTransaction tx_;
};

// The whole-document delete of a list: the stored head of one of the
// layout's types (else `notFound` is the answer), refused with `referenced`
// while a reference table names the number, then head and lines deleted in
// one transaction. `costRequest` says whether the commit asks for the costs
// to be recomputed from the document's date. Answers the stored head, for a
// module's follow-ups after the commit.
enum class CostRequest { None, FromDocumentDate };
StoredHead DeleteWholeDocument(TORVO_BaseDataModule& db, const DocumentLayout& layout, const std::string& number,
                               const Json& notFound, CostRequest costRequest,
                               const Json& referenced = Reply(4, msg::kReferenced));

// The edit of a stored document of one of the layout's types (else
// `notFound` is the answer): the flagged lines in order, then the head's
// columns from the request with `values`, the totals kept from the stored
// lines, all in one transaction. Answers the stored head as it was found.
StoredHead EditDocument(TORVO_BaseDataModule& db, const DocumentLayout& layout, const std::string& number,
                        const Json& request, const std::vector<Json>& lines, const RowValues& values,
                        const Json& notFound);

// A date as the tables keep it: 'yyyy-mm-dd' (a time that follows is
// dropped); nothing when the text is no date. The bounds of the periods
// lists and reports read take any such date, so that a kept book's
// documents dated where no save puts them still list.
std::optional<std::string> DocumentDate(const std::string& text);
// The same for a date a save stores (a document's, an opening's, a
// rule's): nothing also for a date a ledger cannot hold (IsLedgerDate).
// Every save reads its dates here or through the conversion of a column's
// value (ColumnValue).
std::optional<std::string> LedgerDate(const std::string& text);
// The date a save's request must carry under `key`, as LedgerDate reads
// it; a missing value or one it does not take is a malformed request.
std::string RequiredDate(const Json& request, std::string_view key);
// The same for a date a save does not store, as DocumentDate reads it: the
// bound of a period a list reads, the date a cost run is asked from.
std::string RequiredCalendarDate(const Json& request, std::string_view key);
// True when the document has at least one stored line (a head without
// lines is shown by no list and could not be deleted).
bool HasLines(TORVO_BaseDataModule& db, const DocumentLayout& layout, const std::string& number);

// The reply of a saved document: ReturnCode 0, "保存成功！", the head's "id"
// and its number "djbh".
Json SavedReply(std::int64_t id, const std::string& number);

// Money that moves with a document (an amount paid or received with it, a
// payment against it) names the account it leaves or enters: true when
// `kmdm` is an account of the chart (t01a08). Throws when the chart cannot
// be read.
bool IsChartAccount(TORVO_BaseDataModule& db, const std::string& kmdm);

}  // namespace orvo
