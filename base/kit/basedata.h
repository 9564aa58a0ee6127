// What the base-data modules share beyond the list kit: the copy of a
// request's members into a row of the module's table, the upkeep of the
// tree-shaped tables (next child code, child counts, the children check
// before a delete) and the change flags of the base-data cache.
//
// A module keeps its own rules: which columns a page may write, which it
// sets itself, what a missing parent means and what each failure answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/book/baseinfo.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo {

// ------------------------------------------------------------ rows

// How the members of a save request become the columns of a module's table.
struct RecordLayout {
    std::string table;                  // the module's table, e.g. "t01a02"
    // The columns a request may set: the module's fixed list. A member naming
    // another column of the table (a key, a child count, an operator, a time
    // the module keeps itself) is passed over.
    std::vector<std::string> writable{};
    std::vector<std::string> encrypted{};  // stored with AesEncrypt
    // A name column and the column of its pinyin initials (GetJP of the
    // plain name), derived on every save that carries the name; the
    // initials are encrypted when their column is listed in `encrypted`.
    std::string nameColumn{};
    std::string initialsColumn{};
};

// The column values of one insert or update, in the order first set;
// setting a column again replaces its value.
class RowValues {
public:
    RowValues& set(std::string column, SqlValue value);
    bool has(std::string_view column) const;
    // The value set for a column; nothing when it is not set.
    const SqlValue* find(std::string_view column) const;
    const std::vector<std::pair<std::string, SqlValue>>& items() const { return items_; }
    bool empty() const { return items_.empty(); }

private:
    std::vector<std::pair<std::string, SqlValue>> items_;
};

// The one conversion of a request text into the value a column stores,
// by the column's declared type (DataSet::tryFromText):
//  - a text column takes the text as it is, "" included;
//  - for a number, Yes/No or date column an empty or blank text is null;
//  - a Yes/No column reads true/false, 1/0, yes/no, T/F (any case) and
//    stores 1 or 0; a date column reads 'yyyy-mm-dd' (also '/' or '.',
//    with a time or without) and stores the date in its stored form;
//  - a text the type does not take (a word in a number column) throws
//    BadRequest, naming the column; so does a number a ledger does not
//    keep in a number column (IsLedgerNumber: not finite, or 1e13 or more
//    in magnitude), and a date a ledger does not hold in a date column
//    (IsLedgerDate).
// Save requests, opening entries and document lines all convert here.
SqlValue ColumnValue(const FieldDef& column, std::string_view text);

// The stored text of a protected column: AesEncrypt of the text under the
// process's master key. Throws EncryptionFailed when it cannot be made (no
// key loaded, or no cipher text for a text that is not empty), so a save
// fails rather than storing an empty text in place of the value. Every
// encrypted column of a save goes through it.
class EncryptionFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
std::string EncryptColumn(std::string_view text);
// Throws EncryptionFailed unless a master key is loaded; for a save that
// encrypts with the key in another way (an operator's wrapped copy of it).
void RequireMasterKey();

// The copy of a save request into column values, with two ways to say
// which members are read. Either way a value is converted by ColumnValue,
// or stored encrypted (AesEncrypt of the text) when its column is listed
// in layout.encrypted; a value for layout.nameColumn also sets the
// initials column (GetJP of the plain name, encrypted when listed). Column
// names put into SQL are the schema's own spelling. Both throw
// std::invalid_argument for a table outside the book's catalogue and
// BadRequest for a value the column's type does not take.
//
// The member walk, for a record page that sends the columns it changed:
// each member of the request is visited in the request's order, names
// compared without regard to case.
//  - a name listed in `skip`, or a column of the table that is not
//    writable, is passed over;
//  - a writable column takes the member's value as text;
//  - a name that is no column of the table throws BadRequest.
RowValues CopyMembers(TORVO_BaseDataModule& db, const Json& request, const RecordLayout& layout,
                      const std::vector<std::string>& skip = {});

// A column a save reads from a request key of its own: {"a10", "kpsl"}.
struct ColumnKey {
    std::string column;
    std::string key;
};

// What a listed column takes when the request lacks its key.
enum class MissingKey {
    Untouched,  // the column is not set: an edit keeps what is stored
    Cleared,    // as for an empty text: null, or "" in a text column
};

// The fixed list, for a form that sends its fields under keys of its own
// (opening entries, document lines): each listed column, in list order,
// takes the text of its key; layout.writable is not consulted, the list is
// what the save writes, and request keys not listed are not read. A key
// that is present converts as its text (an empty text clears the column);
// a missing key is handled as `missing` says. A listed column that is no
// column of the table is the module's fault: std::invalid_argument.
RowValues CopyMembers(TORVO_BaseDataModule& db, const Json& request, const RecordLayout& layout,
                      const std::vector<ColumnKey>& columns, MissingKey missing);

// INSERT of one row; answers its id. Throws when the statement fails (the
// failure also marks the open transaction).
std::int64_t InsertRow(TORVO_BaseDataModule& db, std::string_view table, const RowValues& values);
// INSERT of many rows, the rows that name the same columns one after the
// other by statements of many rows each. Throws when a statement fails.
void InsertRows(TORVO_BaseDataModule& db, std::string_view table, const std::vector<RowValues>& rows);
// UPDATE of the rows whose key column holds the key; answers the number of
// rows changed. Nothing to set changes nothing. Throws when the statement
// fails.
int UpdateRow(TORVO_BaseDataModule& db, std::string_view table, std::string_view keyColumn,
              const std::string& key, const RowValues& values);

// The local time as 'yyyy-mm-dd hh:mm:ss', the form date-time columns hold.
std::string LocalNowText();

// ------------------------------------------------------------ trees

// The tree-shaped base-data tables: t01a02 customers, t01a05 departments and
// t01a08 the chart of accounts. A row's place is its path code bh; parent
// holds the parent's bh ("0" at the top) and isLeaf counts the children.
class TreeTable {
public:
    // Throws std::invalid_argument for any other table.
    TreeTable(TORVO_BaseDataModule& db, std::string_view table);

    // The next child code: the children are the rows whose parent is
    // `parent`; with none the suffix is "001", otherwise the last child's
    // code (in code order) without its first prefix.size() characters,
    // counted up (StrInc). The answer is prefix + suffix; nothing when the
    // last suffix is "999", the largest a level holds. Throws when the table
    // cannot be read.
    std::optional<std::string> NextChildCode(const std::string& parent, const std::string& prefix);

    // True when any row names bh as its parent; false for an empty bh.
    // Throws when the table cannot be read.
    bool HasChildren(const std::string& bh);

    // Adds delta to the child count of the row whose code is bh (never below
    // 0). Runs in the caller's transaction.
    enum class CountChange { Changed, NoSuchRow, Failed };
    CountChange ChangeChildCount(const std::string& bh, int delta);

private:
    TORVO_BaseDataModule& db_;
    std::string table_;
};

// Deletes the tree row whose `codeColumn` (a module constant, a plain
// column name) holds `code`, together with the change of its parent's child
// count, in one transaction. A row with children or one that
// `isReferenced` reports as used is left alone; `lowerParent` is given the
// stored parent's code (never the request's). Throws when the table cannot
// be read.
enum class TreeDelete { Deleted, NoSuchRow, HasChildren, Referenced, Failed };
TreeDelete DeleteTreeNode(TORVO_BaseDataModule& db, std::string_view table, std::string_view codeColumn,
                          const std::string& code, const std::function<bool()>& isReferenced,
                          const std::function<bool(const std::string& parent)>& lowerParent);
// The reply to a tree-node delete: 0 "删除成功！"; 1 for a row with children;
// 4 for a referenced row; 1 "删除失败！" for a row that is not there or a
// delete that failed.
Json TreeDeleteReply(TreeDelete outcome);

// The text without leading and trailing blanks and control characters.
std::string TrimText(std::string_view text);

// A Yes/No value as a request gives it (true/false, 1/0, yes/no, T/F, any
// case); nothing for an empty text or any other.
std::optional<bool> YesNoValue(std::string_view text);

// A tree list's "parent" read as a whole number: true for a number other
// than 0 (a digit code such as 001002), whose children the list shows;
// false, for the whole tree, when it is missing, empty, zero or no number.
bool NamesTreeChildren(std::string_view parent);

// ------------------------------------------------------------ cache

// Tells the base-data cache that an entity's rows changed (bKhChange, ...),
// so its next list or dictionary is read again. Nothing to tell before the
// cache exists: it reads everything when it is made.
void FlagBaseInfoChange(std::atomic<bool> TBaseInfoGet::*flag);
// The same for the rows of these codes only (added, changed or deleted by a
// save): the cache reads those rows again, not every row.
void FlagBaseInfoChange(std::atomic<bool> TBaseInfoGet::*flag, const std::vector<std::string>& codes);

}  // namespace orvo
