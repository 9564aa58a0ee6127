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
    std::vector<std::string> writable;
    std::vector<std::string> encrypted;  // stored with AesEncrypt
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
    const std::vector<std::pair<std::string, SqlValue>>& items() const { return items_; }
    bool empty() const { return items_.empty(); }

private:
    std::vector<std::pair<std::string, SqlValue>> items_;
};

// The member copy of a save. Each member of the request is visited in the
// request's order, names compared without regard to case:
//  - a name listed in `skip`, or a column of the table that is not writable,
//    is passed over;
//  - a writable column takes the member's value as text, converted to the
//    column's declared type (a Yes/No column reads true/false, 1/0, ...),
//    encrypted when listed; the name column also sets its initials;
//  - a name that is no column of the table throws BadRequest, and so does a
//    value the column's type does not take (a text in a number column).
// Column names put into SQL are the schema's own spelling. Throws
// std::invalid_argument for a table outside the book's catalogue.
RowValues CopyMembers(TORVO_BaseDataModule& db, const Json& request, const RecordLayout& layout,
                      const std::vector<std::string>& skip = {});

// INSERT of one row; answers its id. Throws when the statement fails (the
// failure also marks the open transaction).
std::int64_t InsertRow(TORVO_BaseDataModule& db, std::string_view table, const RowValues& values);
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

}  // namespace orvo
