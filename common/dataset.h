// In-memory dataset: typed fields, rows, a cursor, edit states and sorting.
//
// It is what a query returns (the data module fills it from a statement),
// what the decrypting copy and the export request produce, and what the grid
// and JSON writers read. Every value has a text form, the one replies carry:
// whole numbers in decimal, other numbers with up to 15 significant digits,
// Yes/No as True/False, dates 'yyyy-mm-dd' followed by the time when it is
// not midnight, null as "".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace orvo {

enum class FieldType {
    String,    // text (optionally limited to `size` bytes)
    Integer,   // 64-bit whole number
    Float,     // double (also currency columns)
    Boolean,   // Yes/No
    DateTime,  // stored as text 'yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss'
               // (midnight kept as the date alone); a number set to it is a
               // day count from 1899-12-30 with the time as fraction
};

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;  // String only: maximum length in bytes, 0 = unlimited
};

// One stored value. monostate is null.
using Cell = std::variant<std::monostate, std::int64_t, double, bool, std::string>;

class DataSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataSet;

// A field of the current row, as a light handle (valid while the dataset lives
// and its structure is unchanged).
class Field {
public:
    Field(DataSet& ds, int index) : ds_(&ds), index_(index) {}

    const std::string& name() const;
    FieldType type() const;
    int index() const { return index_; }

    bool isNull() const;
    const Cell& value() const;
    std::string asString() const;  // the text form
    std::int64_t asInteger() const;
    double asFloat() const;
    bool asBoolean() const;

    // Writes need the dataset in insert or edit state.
    void setValue(Cell v);
    void setString(std::string_view v);  // converted to the field's type
    void setInteger(std::int64_t v) { setValue(Cell{v}); }
    void setFloat(double v) { setValue(Cell{v}); }
    void setBoolean(bool v) { setValue(Cell{v}); }
    void clear() { setValue(Cell{}); }

private:
    DataSet* ds_;
    int index_;
};

class DataSet {
public:
    enum class State { Browse, Insert, Edit };

    DataSet() = default;

    // ---- structure ----
    void addField(std::string name, FieldType type, int size = 0);
    const std::vector<FieldDef>& fieldDefs() const { return defs_; }
    int fieldCount() const { return static_cast<int>(defs_.size()); }
    int fieldIndex(std::string_view name) const;  // case-insensitive, -1 when missing
    bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }
    void removeField(std::string_view name);  // drops the column from every row
    void clear();                              // fields and rows
    void clearRows();
    // The rows, moved out (a pending row committed first as a move would);
    // the set keeps its fields and has no rows left. For a reader that
    // turns a set into another and need not copy what it keeps.
    std::vector<std::vector<Cell>> takeRows();

    // ---- cursor ----
    std::size_t recordCount() const { return rows_.size(); }
    bool isEmpty() const { return rows_.empty(); }
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // 0-based position of the current row; equals recordCount() on an empty set.
    std::size_t recNo() const { return cursor_; }
    void moveTo(std::size_t row);

    // ---- fields of the current row ----
    Field field(std::string_view name);  // throws DataSetError when missing
    Field field(int index);
    Field fieldByName(std::string_view name) { return field(name); }
    const Cell& cell(int row, int column) const;

    // ---- editing ----
    // Writing needs insert or edit state (DataSetError otherwise). Values are
    // converted to the field's type; a text longer than a String field's
    // size is cut to it on a UTF-8 character boundary; a value that cannot
    // be converted (say "abc" for an Integer field) raises DataSetError
    // rather than turning into null. Moving in the dataset, sorting or
    // starting another insert commits a changed pending row first (and drops
    // an unchanged one), as post() and cancel() would.
    State state() const { return state_; }
    bool modified() const { return modified_; }
    void append();          // new row at the end, insert state
    void insert();          // new row before the current one, insert state
    void edit();            // edit state on the current row (insert on an empty set)
    void post();            // commits the pending insert or edit
    void cancel();          // drops the pending insert or edit
    void deleteRecord();    // removes the current row (cancels a pending insert)
    // Appends one complete row in one step (values in field order).
    void appendRow(std::vector<Cell> values);

    // ---- ordering ----
    // Sorts the rows by one or two fields, e.g. "a3", "a3;bh", "a3 desc;bh".
    // Texts compare by Chinese pinyin order (then by code points); numbers
    // and dates by value; nulls first (last when descending). The sort is
    // stable; any number of fields may be given; an unknown field raises
    // DataSetError. The cursor moves to the first row.
    void sortBy(std::string_view spec);

    // Text form of a value of the given type (the form replies carry).
    static std::string textForm(const Cell& value, FieldType type);
    // Converts a text to a value of the given type ("" gives null for
    // non-text types; an unreadable number gives null). Booleans read
    // True/False, T/F, Yes/No, Y/N and whole numbers (any case); dates read
    // 'yyyy-mm-dd' (also '/' or '.' between the parts, one-digit month and
    // day) optionally followed by ' ' or 'T' and 'hh:mm[:ss[.fff]]'.
    static Cell fromText(std::string_view text, FieldType type);
    // The same, telling whether the text converted (a String always does).
    static bool tryFromText(std::string_view text, FieldType type, Cell& out);
    // Whether a stored text is its own text form for the type: always but
    // for a date not written as textForm writes dates.
    static bool isOwnTextForm(std::string_view text, FieldType type);

private:
    friend class Field;
    void indexField(int index);
    void reindexFields();

    std::vector<FieldDef> defs_;
    // The fields by their folded names, once a set is wide (a pivot with a
    // column per period): looking names up one by one would make filling
    // such a set grow with the square of its columns. Narrow sets are
    // searched in order.
    std::unordered_map<std::string, int> byName_;
    std::vector<std::vector<Cell>> rows_;
    std::size_t cursor_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Browse;
    std::vector<Cell> pending_;  // the row being inserted or edited
    std::size_t pendingAt_ = 0;  // insert position or edited row
    std::size_t savedCursor_ = 0;  // where a cancelled insert returns to
    bool modified_ = false;        // a value of the pending row was set

    const Cell& currentCell(int index) const;
    void setCurrentCell(int index, Cell v);
    void updateFlags();
    // Moving, sorting and appending first commit a pending row that was
    // changed and drop one that was not.
    void checkBrowseMode();
    void requireBrowse(const char* what) const;
};

// Compares two names without regard to case (Unicode case folding), the way
// field names are matched.
bool sameFieldName(std::string_view a, std::string_view b);

// Compares two UTF-8 texts in Chinese pinyin order (ICU's Chinese collation),
// falling back to code point order for ties. Returns <0, 0 or >0.
int comparePinyin(std::string_view a, std::string_view b);

// A key of the text in upper-case hexadecimal whose byte order is the order
// of comparePinyin: a before b exactly when comparePinyin(a, b) < 0, equal
// keys for equal texts. Kept beside a name, it orders rows by name in SQL
// (with or without regard to case alike) without decrypting or collating
// the other names.
std::string pinyinSortKey(std::string_view text);

}  // namespace orvo
