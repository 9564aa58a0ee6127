/*
 * Turns the members of a save request into checked column values, writes them as rows, and
 * maintains the codes and child counts of the tree-shaped tables. A save runs in two steps:
 * CopyMembers reads the table's columns and fills a RowValues through SetColumn, then InsertRow,
 * InsertRows or UpdateRow builds a statement from it. Column and table names are checked and
 * joined into the SQL text, while values are bound as parameters in the same order. Those three
 * throw when a statement fails, whereas ChangeChildCount and DeleteTreeNode answer an outcome that
 * the caller has to test.
 */
#include "base/kit/basedata.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "base/book/catalogue.h"
#include "base/kit/kit.h"
#include "base/module/classregistry.h"
#include "base/module/orvo_global.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "common/util.h"

namespace orvo {

namespace {

bool listed(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

// Column names go into statements; they come from the schema or from the
// module's own constants, and are checked once more here.
const std::string& identifier(const std::string& name) {
    // The test for an empty name is needed because all_of is true for one.
    const bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!ok) throw std::invalid_argument("not a column name: " + name);
    // This is the caller's own string, not a copy: a result made from a temporary must be copied
    // or used within the same expression, as the callers below do.
    return name;
}

// The table's columns with their declared types, as an empty row set.
DataSet TableShape(TORVO_BaseDataModule& db, const std::string& table) {
    if (!IsCatalogueTable(table)) throw std::invalid_argument("not a table of the book: " + table);
    DataSet shape;
    // LIMIT 0 yields the column definitions without rows, so a result of 0 is the normal case here
    // and only a negative one is a failure.
    if (db.ExeSQL(shape, "SELECT * FROM " + identifier(table) + " LIMIT 0") < 0)
        throw std::runtime_error("cannot read the columns of " + table);
    return shape;
}

// One column of a save from its request text: encrypted when listed,
// converted otherwise; the name column also sets its initials.
void SetColumn(RowValues& values, const RecordLayout& layout, const FieldDef& column, const std::string& text) {
    if (!layout.nameColumn.empty() && !layout.initialsColumn.empty() && SameText(column.name, layout.nameColumn)) {
        // The initials are taken from the plain text, before the name itself may be encrypted.
        // They replace an initials value set earlier in the same copy, and a later member for that
        // column replaces them in turn.
        const std::string initials = GetJP(text);
        values.set(layout.initialsColumn,
                   listed(layout.encrypted, layout.initialsColumn) ? EncryptColumn(initials) : initials);
    }
    // An encrypted column does not pass through ColumnValue, so neither its declared type nor the
    // ledger limits are checked, and a blank text does not become null.
    values.set(column.name, listed(layout.encrypted, column.name) ? SqlValue(EncryptColumn(text))
                                                                  : ColumnValue(column, text));
}

}  // namespace

// ------------------------------------------------------------ rows

RowValues& RowValues::set(std::string column, SqlValue value) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& kv) { return SameText(kv.first, column); });
    if (it != items_.end()) {
        // The entry keeps its position and the spelling of its first set; InsertRows compares both
        // when it groups rows.
        it->second = std::move(value);
    } else {
        items_.emplace_back(std::move(column), std::move(value));
    }
    return *this;
}

bool RowValues::has(std::string_view column) const { return find(column) != nullptr; }

const SqlValue* RowValues::find(std::string_view column) const {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& kv) { return SameText(kv.first, column); });
    // The pointer leads into items_, so it must not be kept across a set() that adds a column: the
    // vector may move its entries.
    return it == items_.end() ? nullptr : &it->second;
}

void RequireMasterKey() {
    // A blank key (nothing but blanks and control characters) encrypts
    // nothing.
    const std::string key = GetMasterKey();
    // An empty key is refused too, as all_of is true for it.
    if (std::all_of(key.begin(), key.end(), [](unsigned char c) { return c <= 0x20; }))
        throw EncryptionFailed("加密失败：没有载入主密钥");
}

std::string EncryptColumn(std::string_view text) {
    RequireMasterKey();
    std::string stored = TORVO_Encoder::AesEncrypt(text);
    // An empty result is a failure only when there was something to encrypt; an empty text may be
    // stored as an empty one.
    if (stored.empty() && !text.empty()) throw EncryptionFailed("加密失败");
    return stored;
}

SqlValue ColumnValue(const FieldDef& column, std::string_view text) {
    Cell cell;
    if (!DataSet::tryFromText(text, column.type, cell)) throw BadRequest("value not taken by column " + column.name);
    // A text column also holds a std::string, so the column type has to be tested as well. A null
    // cell matches neither this check nor the number check and goes through as null.
    if (const auto* date = std::get_if<std::string>(&cell);
        date && column.type == FieldType::DateTime && !IsLedgerDate(*date))
        throw BadRequest("a date beyond what column " + column.name + " keeps");
    // A number column holds an amount, a rate, a quantity or a price.
    if (const auto* number = std::get_if<double>(&cell); number && !IsLedgerNumber(*number))
        throw BadRequest("a number beyond what column " + column.name + " keeps");
    return sqlValueOf(cell);
}

RowValues CopyMembers(TORVO_BaseDataModule& db, const Json& request, const RecordLayout& layout,
                      const std::vector<std::string>& skip) {
    DataSet shape = TableShape(db, layout.table);
    RowValues values;
    for (const auto& [name, value] : request.members()) {
        // Skipped names are passed over before the column lookup, so a request may carry members
        // that are no columns as long as `skip` lists them; any other unknown name ends the copy.
        if (listed(skip, name)) continue;
        const int index = shape.fieldIndex(name);
        if (index < 0) throw BadRequest("no column " + name + " in " + layout.table);
        // The lookup comes first, so a misspelt member is reported while a real but protected
        // column is passed over silently.
        if (!listed(layout.writable, name)) continue;
        SetColumn(values, layout, shape.fieldDefs()[static_cast<std::size_t>(index)],
                  ScalarText(&value, "value not taken by column " + name));
    }
    return values;
}

RowValues CopyMembers(TORVO_BaseDataModule& db, const Json& request, const RecordLayout& layout,
                      const std::vector<ColumnKey>& columns, MissingKey missing) {
    DataSet shape = TableShape(db, layout.table);
    RowValues values;
    for (const auto& [column, key] : columns) {
        const int index = shape.fieldIndex(column);
        // Checked before the request is looked at, so a wrong column list shows on the first call,
        // whatever keys the request holds.
        if (index < 0) throw std::invalid_argument("no column " + column + " in " + layout.table);
        if (missing == MissingKey::Untouched && !request.has(key)) continue;
        // With Cleared, a missing key for the name column also passes through SetColumn, so the
        // initials are derived anew along with the name.
        SetColumn(values, layout, shape.fieldDefs()[static_cast<std::size_t>(index)],
                  ScalarText(request.find(key), "value not taken by column " + column));
    }
    return values;
}

std::int64_t InsertRow(TORVO_BaseDataModule& db, std::string_view table, const RowValues& values) {
    const std::string t = identifier(std::string(table));
    std::string columns, marks;
    SqlParams params;
    // Names, marks and parameters grow together in one loop, so the n-th mark always binds the
    // value of the n-th column.
    for (const auto& [column, value] : values.items()) {
        columns += (columns.empty() ? "" : ", ") + identifier(column);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(value);
    }
    // Without columns the usual form would have empty parentheses, which is not valid SQL; DEFAULT
    // VALUES still makes a row.
    const std::string sql = columns.empty() ? "INSERT INTO " + t + " DEFAULT VALUES"
                                            : "INSERT INTO " + t + " (" + columns + ") VALUES (" + marks + ")";
    if (!db.ExeSQL(sql, params)) throw std::runtime_error("insert into " + t + " failed");
    // Read directly after the insert, because another insert on the same connection would change
    // it.
    return db.LastInsertId();
}

void InsertRows(TORVO_BaseDataModule& db, std::string_view table, const std::vector<RowValues>& rows) {
    // Each statement in a transaction keeps its own journal of the pages it
    // changes, so that it can be undone alone: a statement per row made a
    // document's lines cost several times their own writes. The rows go in
    // by statements of 64, 32, ... 1 rows, so that a table keeps few texts
    // in the connection's cache of prepared statements whatever the counts
    // of its documents' lines.
    constexpr std::size_t kRowsPerStatement = 64;
    const std::string t = identifier(std::string(table));
    const auto sameColumns = [](const RowValues& a, const RowValues& b) {
        // Values are bound by position under the first row's column list, so order and exact
        // spelling must agree. Rows with the same columns set in another order merely start a new
        // statement.
        if (a.items().size() != b.items().size()) return false;
        for (std::size_t i = 0; i < a.items().size(); ++i)
            if (a.items()[i].first != b.items()[i].first) return false;
        return true;
    };
    for (std::size_t first = 0; first < rows.size();) {
        const RowValues& shape = rows[first];
        // A row without values has no column list to share, so it goes in alone by the DEFAULT
        // VALUES form.
        if (shape.empty()) {
            InsertRow(db, table, shape);
            ++first;
            continue;
        }
        // The group takes up to 64 matching rows and is then cut to a power of two: n & (n - 1) is
        // 0 only when a single bit is set. For 100 like rows the statements hold 64, 32 and 4
        // rows: the remaining 36 shrink to 32, which leaves 4. One row always remains, so the loop
        // advances.
        std::size_t end = first + 1;
        while (end < rows.size() && end - first < kRowsPerStatement && sameColumns(shape, rows[end])) ++end;
        while ((end - first) & (end - first - 1)) --end;  // a power of two
        std::string columns, marks;
        for (const auto& item : shape.items()) {
            columns += (columns.empty() ? "" : ", ") + identifier(item.first);
            marks += marks.empty() ? "?" : ", ?";
        }
        std::string sql = "INSERT INTO " + t + " (" + columns + ") VALUES ";
        SqlParams params;
        for (std::size_t i = first; i < end; ++i) {
            sql += (i == first ? "(" : ", (") + marks + ")";
            for (const auto& item : rows[i].items()) params.push_back(item.second);
        }
        // No transaction is opened here, so rows of earlier groups are undone only if the caller
        // rolls back its own.
        if (!db.ExeSQL(sql, params)) throw std::runtime_error("insert into " + t + " failed");
        first = end;
    }
}

int UpdateRow(TORVO_BaseDataModule& db, std::string_view table, std::string_view keyColumn, const std::string& key,
              const RowValues& values) {
    // The caller cannot tell this 0 from a key that matched no row.
    if (values.empty()) return 0;
    std::string assignments;
    SqlParams params;
    for (const auto& [column, value] : values.items()) {
        assignments += (assignments.empty() ? "" : ", ") + identifier(column) + " = ?";
        params.push_back(value);
    }
    // The key goes in last because its mark stands after those of the assignments.
    params.emplace_back(key);
    const std::string t = identifier(std::string(table));
    if (!db.ExeSQL("UPDATE " + t + " SET " + assignments + " WHERE " + identifier(std::string(keyColumn)) + " = ?",
                   params))
        throw std::runtime_error("update of " + t + " failed");
    return db.RowsAffected();
}

std::string LocalNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the local struct, so threads do not share a static buffer as with
    // localtime.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// ------------------------------------------------------------ trees

TreeTable::TreeTable(TORVO_BaseDataModule& db, std::string_view table) : db_(db) {
    static const std::vector<std::string> trees = {"t01a02", "t01a05", "t01a08"};
    auto known = std::find_if(trees.begin(), trees.end(), [&](const std::string& t) { return SameText(t, table); });
    if (known == trees.end()) throw std::invalid_argument("not a tree table: " + std::string(table));
    // The list's own spelling is kept, not the caller's, which is why the methods can join table_
    // into SQL without a further check.
    table_ = *known;
}

std::optional<std::string> TreeTable::NextChildCode(const std::string& parent, const std::string& prefix) {
    DataSet last;
    // Text order finds the highest code because the suffixes of one level have the same width.
    // Nothing is reserved: a second call before the new row is inserted answers the same code.
    const int n =
        db_.ExeSQL(last, "SELECT bh FROM " + table_ + " WHERE parent = ? ORDER BY bh DESC LIMIT 1", SqlParams{parent});
    if (n < 0) throw std::runtime_error("cannot read the children of " + parent + " in " + table_);
    if (n == 0) return prefix + "001";
    const std::string bh = last.field("bh").asString();
    // With prefix "001" and last child "001007" the suffix is "007", which StrInc counts up before
    // the prefix is put back.
    const std::string suffix = bh.size() > prefix.size() ? bh.substr(prefix.size()) : std::string();
    // Stopping here keeps the width at three digits; a "1000" would sort below "999" as text and
    // the next search would miss it.
    if (suffix == "999") return std::nullopt;
    return prefix + StrInc(suffix);
}

bool TreeTable::HasChildren(const std::string& bh) {
    // Otherwise rows stored with an empty parent would count as children of an empty code.
    if (bh.empty()) return false;
    DataSet hit;
    const int n = db_.ExeSQL(hit, "SELECT 1 FROM " + table_ + " WHERE parent = ? LIMIT 1", SqlParams{bh});
    if (n < 0) throw std::runtime_error("cannot read the children of " + bh + " in " + table_);
    return n > 0;
}

TreeTable::CountChange TreeTable::ChangeChildCount(const std::string& bh, int delta) {
    // A null count is taken as 0 and the result is held at 0 or above: null with +1 gives 1, and 0
    // with -1 stays 0.
    if (!db_.ExeSQL("UPDATE " + table_ + " SET isLeaf = MAX(ifnull(isLeaf, 0) + ?, 0) WHERE bh = ?",
                    SqlParams{std::int64_t{delta}, bh}))
        return CountChange::Failed;
    return db_.RowsAffected() > 0 ? CountChange::Changed : CountChange::NoSuchRow;
}

std::string TrimText(std::string_view text) {
    // The cast matters where char is signed: the bytes of a UTF-8 character above 0x7F would be
    // negative and be trimmed as blanks.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::optional<bool> YesNoValue(std::string_view text) {
    Cell value;
    if (!DataSet::tryFromText(text, FieldType::Boolean, value)) return std::nullopt;
    // A blank text converts to a null cell, which holds no bool and so falls through to no value.
    if (auto* b = std::get_if<bool>(&value)) return *b;
    return std::nullopt;
}

bool NamesTreeChildren(std::string_view parent) {
    // One sign is dropped and the digits are scanned rather than converted, so a long path code
    // cannot overflow. "001002" and "-5" give true; "000", "+" and "12a" give false.
    if (!parent.empty() && (parent.front() == '+' || parent.front() == '-')) parent.remove_prefix(1);
    if (parent.empty()) return false;
    bool nonZero = false;
    for (char c : parent) {
        if (c < '0' || c > '9') return false;
        nonZero = nonZero || c != '0';
    }
    return nonZero;
}

// ------------------------------------------------------------ cache

void FlagBaseInfoChange(std::atomic<bool> TBaseInfoGet::*flag) {
    if (BaseInfoGet) BaseInfoGet->NoteAllChanged(flag);
}

void FlagBaseInfoChange(std::atomic<bool> TBaseInfoGet::*flag, const std::vector<std::string>& codes) {
    if (BaseInfoGet) BaseInfoGet->NoteRowsChanged(flag, codes);
}

TreeDelete DeleteTreeNode(TORVO_BaseDataModule& db, std::string_view table, std::string_view codeColumn,
                          const std::string& code, const std::function<bool()>& isReferenced,
                          const std::function<bool(const std::string& parent)>& lowerParent) {
    // This runs before any SQL is built, as `table` is joined into the statements below as it
    // stands.
    TreeTable tree(db, table);  // refuses any table but the trees
    const bool plainColumn = !codeColumn.empty() && std::all_of(codeColumn.begin(), codeColumn.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plainColumn) throw std::invalid_argument("not a column name: " + std::string(codeColumn));
    const std::string where = " WHERE " + std::string(codeColumn) + " = ?";
    DataSet stored;
    if (code.empty() ||
        db.ExeSQL(stored, "SELECT bh, parent FROM " + std::string(table) + where, SqlParams{code}) <= 0)
        return TreeDelete::NoSuchRow;
    const std::string parent = stored.field("parent").asString();
    // Both refusals are decided before the transaction opens, so they leave nothing to undo.
    // isReferenced may be an empty function, which means no such check; lowerParent has to be set.
    if (tree.HasChildren(stored.field("bh").asString())) return TreeDelete::HasChildren;
    if (isReferenced && isReferenced()) return TreeDelete::Referenced;
    SaveTransaction tx(db);
    tx.exec("DELETE FROM " + std::string(table) + where, SqlParams{code});
    // Runs inside the transaction, after the row is gone, so the delete and the count stand or
    // fall together. It is called for a top-level row too, and must answer true there or the
    // delete is undone.
    if (!lowerParent(parent)) {
        tx.Rollback();
        return TreeDelete::Failed;
    }
    return tx.Commit() ? TreeDelete::Deleted : TreeDelete::Failed;
}

Json TreeDeleteReply(TreeDelete outcome) {
    // The last two outcomes leave the switch for the shared failure reply. Code 1 also stands for
    // a row with children, so only the message tells these apart.
    switch (outcome) {
        case TreeDelete::Deleted: return Reply(0, msg::kDeleted);
        case TreeDelete::HasChildren: return Reply(1, msg::kHasChildren);
        case TreeDelete::Referenced: return Reply(4, msg::kReferenced);
        case TreeDelete::NoSuchRow:
        case TreeDelete::Failed: break;
    }
    return Reply(1, msg::kDeleteFailed);
}

}  // namespace orvo
