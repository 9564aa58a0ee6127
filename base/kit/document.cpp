/*
 * Stores documents made of a head row, its lines and optional sub-lines, building each statement
 * from the names in a DocumentLayout and binding request values as parameters. A module first
 * looks up the stored head with FindDocument, or draws a number with NewNumber, then runs the
 * steps of one DocumentSave, which share its connection, layout and transaction. Lines have to be
 * written before KeepTotals, because that step computes head columns from the rows in the line
 * table, and the head row has to exist by then, because it is an UPDATE. Commit comes last.
 * Failures travel as exceptions, so leaving the scope early abandons the whole save.
 */
#include "base/kit/document.h"

#include <algorithm>
#include <stdexcept>

#include "base/book/catalogue.h"
#include "base/book/numbering.h"
#include "base/kit/action.h"
#include "base/module/orvo_global.h"
#include "common/util.h"

namespace orvo {

namespace {

// Table and column names go into statements; they come from the module's
// own layout, never from a request, and are checked once more here.
const std::string& Identifier(const std::string& name) {
    // The empty name needs its own test because all_of is true for an empty range. Ranges are
    // compared by hand rather than with isalnum, so the locale cannot let other letters through.
    const bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!ok) throw std::invalid_argument("not a column name: " + name);
    return name;
}

// " AND djtypebh IN (?,...)" over the layout's types, with their values.
std::string TypeCondition(const DocumentLayout& layout, SqlParams& params) {
    // A layout that lists no types adds no condition, so a number of whatever type matches.
    if (layout.types.empty()) return {};
    std::string in;
    for (const auto& type : layout.types) {
        in += in.empty() ? "?" : ",?";
        // Values are appended behind those already in params, so the returned text has to stand
        // after the placeholders the caller has bound so far. Two types give " AND djtypebh IN
        // (?,?)" and two more values.
        params.emplace_back(type);
    }
    return " AND djtypebh IN (" + in + ")";
}

}  // namespace

const std::vector<Json>* LinesOf(const Json& request) {
    const Json* lines = request.find("Records");
    // The pointer leads into the request itself, so the request must outlive its use. An empty
    // array gives a valid pointer to no lines, which differs from the null for a missing one.
    return lines && lines->isArray() ? &lines->items() : nullptr;
}

const std::vector<Json>& SubLinesOf(const DocumentLayout& layout, const Json& line) {
    // A line that is no object is treated like one without the member, so both end in the same
    // BadRequest.
    const Json* rows = line.isObject() ? line.find(layout.subLines.member) : nullptr;
    if (!rows || !rows->isArray()) throw BadRequest("a line without its " + layout.subLines.member);
    return rows->items();
}

std::optional<std::string> DocumentDate(const std::string& text) {
    Cell cell;
    if (text.empty() || !DataSet::tryFromText(text, FieldType::DateTime, cell)) return std::nullopt;
    const auto* date = std::get_if<std::string>(&cell);
    // The length check guards the cut below: fewer than 10 characters cannot hold yyyy-mm-dd.
    if (!date || date->size() < 10) return std::nullopt;
    // A cell holding "2024-03-05 14:30:00" yields "2024-03-05".
    return date->substr(0, 10);
}

bool IsChartAccount(TORVO_BaseDataModule& db, const std::string& kmdm) {
    // An empty code is answered without a query, so it is never an account even if the table held
    // a blank one.
    if (kmdm.empty()) return false;
    DataSet account;
    // This form of ExeSQL answers a row count, negative on failure; with LIMIT 1 the useful
    // answers are 0 and 1. A failed read must throw, or it would look like an unknown account.
    const int found = db.ExeSQL(account, "SELECT 1 FROM t01a08 WHERE kmdm = ? LIMIT 1", SqlParams{kmdm});
    if (found < 0) throw std::runtime_error("cannot read the chart of accounts");
    return found > 0;
}

std::optional<std::string> LedgerDate(const std::string& text) {
    auto date = DocumentDate(text);
    // IsLedgerDate is asked only about text that already parsed, and sees the date without its
    // time.
    if (date && !IsLedgerDate(*date)) return std::nullopt;
    return date;
}

std::string RequiredDate(const Json& request, std::string_view key) {
    // A missing value is not tested apart: it has to fail the date conversion, and the message
    // then quotes the text that was read.
    const std::string text = request.S(key);
    const auto date = LedgerDate(text);
    if (!date) throw MalformedRequest(std::string(key) + " is no date a ledger holds: " + text);
    return *date;
}

std::string RequiredCalendarDate(const Json& request, std::string_view key) {
    const std::string text = request.S(key);
    const auto date = DocumentDate(text);
    if (!date) throw MalformedRequest(std::string(key) + " is no date: " + text);
    return *date;
}

bool HasLines(TORVO_BaseDataModule& db, const DocumentLayout& layout, const std::string& number) {
    DataSet lines;
    const int n = db.ExeSQL(lines,
                            "SELECT 1 FROM " + Identifier(layout.lineTable) + " WHERE " + Identifier(layout.number) +
                                " = ? LIMIT 1",
                            SqlParams{number});
    // A failed read must not pass for a document without lines, hence the throw before the count
    // is compared.
    if (n < 0) throw std::runtime_error("cannot read the lines of " + number);
    return n > 0;
}

std::optional<StoredHead> FindDocument(TORVO_BaseDataModule& db, const DocumentLayout& layout,
                                       const std::string& number) {
    if (number.empty()) return std::nullopt;
    // The number goes in first because its placeholder comes first in the statement; TypeCondition
    // then appends the types. With two types the text is "djbh = ? AND djtypebh IN (?,?)" and
    // params holds the number, then the types in layout order.
    SqlParams params{number};
    const std::string types = TypeCondition(layout, params);
    DataSet head;
    const int found = db.ExeSQL(head,
                                "SELECT id, djtypebh, djdate FROM " + Identifier(layout.headTable) + " WHERE " +
                                    Identifier(layout.number) + " = ?" + types + " LIMIT 1",
                                params);
    if (found < 0) throw std::runtime_error("cannot read the head of " + number);
    if (found == 0) return std::nullopt;
    head.first();
    StoredHead stored;
    stored.id = head.field("id").asInteger();
    stored.number = number;
    stored.type = head.field("djtypebh").asString();
    // A stored date that cannot be read becomes "" instead of failing the lookup.
    // DeleteWholeDocument hands this value on to Commit, where "" asks for a full cost run.
    stored.date = DocumentDate(head.field("djdate").asString()).value_or("");
    return stored;
}

// The layout is kept by reference, not copied, so it must live at least as long as the save.
DocumentSave::DocumentSave(TORVO_BaseDataModule& db, const DocumentLayout& layout)
    : db_(db), layout_(layout), tx_(db) {}

std::string DocumentSave::NewNumber(const std::string& type, const std::string& date) {
    // The date is reduced to its day before the number is made, so a time sent along has no
    // influence on the number.
    const auto day = LedgerDate(date);
    if (!day) throw BadRequest("no document date a ledger holds: " + date);
    std::string number = MakeDJBH(type, *day, &db_);
    if (number.empty()) throw std::runtime_error("no document number for type " + type);
    return number;
}

namespace {

RecordLayout HeadRecord(const DocumentLayout& layout) {
    RecordLayout record;
    record.table = layout.headTable;
    record.encrypted = layout.encrypted;
    return record;
}

// Copies column by column, so columns that values does not mention stay as they were in the target
// row.
void Merge(RowValues& into, const RowValues& values) {
    for (const auto& [column, value] : values.items()) into.set(column, value);
}

}  // namespace

std::int64_t DocumentSave::InsertHead(const std::string& number, const Json& request, const RowValues& values) {
    RowValues row = CopyMembers(db_, request, HeadRecord(layout_), layout_.headColumns, MissingKey::Untouched);
    Merge(row, values);
    // Set last, so neither the request nor the module's values can put the head under another
    // number than its lines.
    row.set(layout_.number, number);
    return InsertRow(db_, layout_.headTable, row);
}

void DocumentSave::UpdateHead(const std::string& number, const Json& request, const RowValues& values) {
    RowValues row = CopyMembers(db_, request, HeadRecord(layout_), layout_.headColumns, MissingKey::Untouched);
    Merge(row, values);
    // Zero updated rows means a missing head only if there was something to write. A request that
    // carries no head column, with no values from the module, gives an empty row and passes
    // without an error.
    if (UpdateRow(db_, layout_.headTable, layout_.number, number, row) == 0 && !row.empty())
        throw std::runtime_error("no head " + number);
}

namespace {

// The columns of a line (or sub-line) of `table` from its members: by the
// fixed list of fields when there is one, else every member naming one of
// `columns`, the members in `skip` passed over.
RowValues RowOf(TORVO_BaseDataModule& db, const Json& row, const std::string& table,
                const std::vector<ColumnKey>& fields, const std::vector<std::string>& columns,
                const std::vector<std::string>& skip) {
    if (!row.isObject()) throw BadRequest("a line of " + table + " is no object");
    RecordLayout record;
    record.table = table;
    // With a fixed field list, columns and skip are not consulted at all.
    if (!fields.empty()) return CopyMembers(db, row, record, fields, MissingKey::Untouched);
    record.writable = columns;
    return CopyMembers(db, row, record, skip);
}

// UPDATE of the row of `table` whose columns hold the values of `where`
// (its key and what scopes it), setting `values`; a row with nothing to
// set is still looked for. Answers whether a row was found; throws when the
// statement fails.
bool UpdateScoped(TORVO_BaseDataModule& db, const std::string& table, const RowValues& values,
                  const std::vector<std::pair<std::string, std::string>>& where) {
    // Assignments and condition are built side by side, but their values share one list: the SET
    // values must all be pushed before the WHERE values to match the order of the placeholders.
    std::string assignments, condition;
    SqlParams params;
    for (const auto& [column, value] : values.items()) {
        assignments += (assignments.empty() ? "" : ", ") + Identifier(column) + " = ?";
        params.push_back(value);
    }
    for (const auto& [column, value] : where) {
        condition += (condition.empty() ? "" : " AND ") + Identifier(column) + " = ?";
        params.emplace_back(value);
    }
    // With nothing to change, the first key column is set to itself, as in "SET mxguid = mxguid
    // WHERE mxguid = ? AND djbh = ?", so the statement stays valid and still tells whether the row
    // exists. This needs at least one entry in where; without one, front() is undefined and the
    // condition empty.
    if (assignments.empty()) assignments = Identifier(where.front().first) + " = " + where.front().first;
    if (!db.ExeSQL("UPDATE " + Identifier(table) + " SET " + assignments + " WHERE " + condition, params))
        throw std::runtime_error("update of " + table + " failed");
    // Has to be read directly after the UPDATE, before another statement on this connection
    // changes the count.
    return db.RowsAffected() > 0;
}

}  // namespace

// The flag, the key and the sub-line array steer the edit and are not data of the line, so they
// are passed over here; otherwise they would be treated as column names. Callers set the key and
// the document number themselves, or use them to find the row.
RowValues DocumentSave::lineValues(const Json& line) const {
    std::vector<std::string> skip = layout_.lineIgnored;
    skip.push_back(layout_.lineFlag);
    skip.push_back(layout_.lineKey);
    if (!layout_.subLines.table.empty()) skip.push_back(layout_.subLines.member);
    return RowOf(db_, line, layout_.lineTable, layout_.lineFields, layout_.lineColumns, skip);
}

namespace {

// The columns of a sub-line from its members, as a line's are read.
RowValues SubLineValues(TORVO_BaseDataModule& db, const DocumentLayout& layout, const Json& row) {
    const DocumentSubLines& sub = layout.subLines;
    std::vector<std::string> skip = sub.ignored;
    // Sub-lines share the flag member name of the lines. Key, parent and number are passed over as
    // well, so a sub-line cannot move itself to another line or document through its own members.
    skip.push_back(layout.lineFlag);
    skip.push_back(sub.key);
    skip.push_back(sub.parent);
    skip.push_back(layout.number);
    return RowOf(db, row, sub.table, sub.fields, sub.columns, skip);
}

bool IsKeptFlag(const DocumentLayout& layout, const std::string& flag) {
    return std::find(layout.keptFlags.begin(), layout.keptFlags.end(), flag) != layout.keptFlags.end();
}

}  // namespace

std::string DocumentSave::InsertSubLine(const std::string& number, const std::string& lineKey, const Json& row) {
    const DocumentSubLines& sub = layout_.subLines;
    // Without this check a sub-line could be stored under an empty parent, where no edit or delete
    // by line key would reach it.
    if (lineKey.empty()) throw std::invalid_argument("a sub-line without its line");
    RowValues values = SubLineValues(db_, layout_, row);
    const std::string key = MakeGuid();
    if (key.empty()) throw std::runtime_error("no sub-line key");
    // Key, number and parent are set after the request's values, so what the caller determined
    // stands.
    values.set(sub.key, key);
    values.set(layout_.number, number);
    values.set(sub.parent, lineKey);
    InsertRow(db_, sub.table, values);
    return key;
}

void DocumentSave::ApplySubLineEdits(const std::string& number, const std::string& lineKey,
                                     const std::vector<Json>& rows) {
    const DocumentSubLines& sub = layout_.subLines;
    // Identifier throws on an empty name, even when rows is empty, so this may only be called for
    // a layout that has a sub-line table. ApplyLineEdits tests that first.
    const std::string table = Identifier(sub.table), key = Identifier(sub.key), parent = Identifier(sub.parent),
                      joins = Identifier(layout_.number);
    for (const Json& row : rows) {
        // A row that is no object reads as the flag "", so it is passed over when the layout keeps
        // "" and not otherwise.
        const std::string flag = row.isObject() ? row.S(layout_.lineFlag) : std::string();
        if (flag == "1") {
            InsertSubLine(number, lineKey, row);
            continue;
        }
        if (IsKeptFlag(layout_, flag)) continue;
        const std::string rowKey = row.S(sub.key);
        if (flag == "2") {
            if (rowKey.empty()) throw BadRequest("a changed sub-line without its key");
            // All three columns must match. A key that belongs to another line or document finds
            // no row and fails the save instead of changing that row.
            if (!UpdateScoped(db_, sub.table, SubLineValues(db_, layout_, row),
                              {{sub.key, rowKey}, {layout_.number, number}, {sub.parent, lineKey}}))
                throw std::runtime_error("no sub-line " + rowKey + " on line " + lineKey);
        } else if (flag == "3") {
            // A row that was never stored has no key, so deleting it is no error; a change without
            // a key is, as above.
            if (rowKey.empty()) continue;
            // Only a failed statement throws. A key that matches nothing on this line deletes
            // nothing and the edit goes on.
            if (!db_.ExeSQL("DELETE FROM " + table + " WHERE " + key + " = ? AND " + joins + " = ? AND " + parent +
                                " = ?",
                            SqlParams{rowKey, number, lineKey}))
                throw std::runtime_error("sub-line delete failed");
        } else {
            throw std::runtime_error("unknown sub-line flag " + flag);
        }
    }
}

std::string DocumentSave::InsertLine(const std::string& number, const Json& line) {
    RowValues row = lineValues(line);
    const std::string key = MakeGuid();
    if (key.empty()) throw std::runtime_error("no line key");
    // Key and number go in after the line's own values, so they hold whatever the request sent.
    row.set(layout_.lineKey, key);
    row.set(layout_.number, number);
    InsertRow(db_, layout_.lineTable, row);
    return key;
}

std::vector<std::string> DocumentSave::InsertLines(const std::string& number, const std::vector<Json>& lines) {
    std::vector<std::string> keys;
    std::vector<RowValues> rows;
    // The two lists grow in step: keys[i] is the key of lines[i], which lets a caller attach
    // sub-lines to the right line afterwards.
    keys.reserve(lines.size());
    rows.reserve(lines.size());
    for (const Json& line : lines) {
        RowValues row = lineValues(line);
        std::string key = MakeGuid();
        if (key.empty()) throw std::runtime_error("no line key");
        row.set(layout_.lineKey, key);
        row.set(layout_.number, number);
        rows.push_back(std::move(row));
        keys.push_back(std::move(key));
    }
    // Written by a single call once the loop is through, so a bad third line throws before the
    // first two are inserted.
    InsertRows(db_, layout_.lineTable, rows);
    return keys;
}

void DocumentSave::UpdateLine(const std::string& number, const Json& line) {
    // The key comes from the request and is only a claim; the document number in the condition
    // below is what ties it to this document.
    const std::string key = line.S(layout_.lineKey);
    if (key.empty()) throw BadRequest("a changed line without its key");
    // A line with nothing to change must still be one of this document's.
    if (!UpdateScoped(db_, layout_.lineTable, lineValues(line), {{layout_.lineKey, key}, {layout_.number, number}}))
        throw std::runtime_error("no line " + key + " on document " + number);
}

namespace {

// True when one of the referencing columns holds the value.
bool NamedBy(TORVO_BaseDataModule& db, const std::vector<ReferencingColumn>& columns, const std::string& value) {
    // Stops at the first column that holds the value. An empty list answers false without a query.
    for (const auto& [table, column] : columns) {
        DataSet found;
        const int n = db.ExeSQL(found,
                                "SELECT 1 FROM " + Identifier(table) + " WHERE " + Identifier(column) + " = ? LIMIT 1",
                                SqlParams{value});
        if (n < 0) throw std::runtime_error("cannot read the references in " + table);
        if (n > 0) return true;
    }
    return false;
}

}  // namespace

bool DocumentSave::DeleteLine(const std::string& number, const std::string& key) {
    // True here means "no reference in the way", not "a row was deleted". False is reserved for a
    // referenced line, which ApplyLineEdits may turn into a refusal.
    if (key.empty()) return true;
    // Both reference checks come before the first DELETE, so a false answer leaves line and
    // sub-lines untouched.
    if (BaseInfoIsUsed(layout_.lineKey, key, layout_.lineReferences, &db_)) return false;
    if (NamedBy(db_, layout_.lineReferencedBy, key)) return false;
    // Sub-lines go first, while their line still exists. The number is part of the condition, so a
    // key taken from another document leaves that document's sub-lines alone.
    if (const DocumentSubLines& sub = layout_.subLines; !sub.table.empty() &&
        !db_.ExeSQL("DELETE FROM " + Identifier(sub.table) + " WHERE " + Identifier(sub.parent) + " = ? AND " +
                        Identifier(layout_.number) + " = ?",
                    SqlParams{key, number}))
        throw std::runtime_error("sub-line delete failed");
    if (!db_.ExeSQL("DELETE FROM " + Identifier(layout_.lineTable) + " WHERE " + Identifier(layout_.lineKey) +
                        " = ? AND " + Identifier(layout_.number) + " = ?",
                    SqlParams{key, number}))
        throw std::runtime_error("line delete failed");
    return true;
}

void DocumentSave::ApplyLineEdits(const std::string& number, const std::vector<Json>& lines,
                                  const std::function<void(const Json& line)>& written) {
    // Decides whether lines must carry a sub-line array: with a sub-line table, each inserted,
    // changed or kept line without that array fails in SubLinesOf.
    const bool withSubLines = !layout_.subLines.table.empty();
    for (const Json& line : lines) {
        const std::string flag = line.S(layout_.lineFlag);
        // The insert and change branches fill this for the shared steps at the end of the loop;
        // the other branches leave through continue or a throw.
        std::string key;
        if (flag == "1") {
            key = InsertLine(number, line);
        } else if (flag == "2") {
            UpdateLine(number, line);
            key = line.S(layout_.lineKey);
        } else if (flag == "3") {
            // A referenced line stays, or fails the edit when the layout says so.
            if (!DeleteLine(number, line.S(layout_.lineKey)) && layout_.referencedLineFails)
                throw Refusal(4, msg::kReferenced);
            continue;
        } else if (IsKeptFlag(layout_, flag)) {
            // Without sub-lines a kept line needs no work, and its key is not even checked.
            if (!withSubLines) continue;
            // The line stays as stored; it must be this document's line.
            key = line.S(layout_.lineKey);
            // The lookup ties the key to this document before sub-lines are written. InsertSubLine
            // does not check the parent, so new rows could otherwise hang on a line that is not
            // there.
            DataSet stored;
            const int n = db_.ExeSQL(stored,
                                     "SELECT 1 FROM " + Identifier(layout_.lineTable) + " WHERE " +
                                         Identifier(layout_.lineKey) + " = ? AND " + Identifier(layout_.number) +
                                         " = ? LIMIT 1",
                                     SqlParams{key, number});
            if (n < 0) throw std::runtime_error("cannot read the lines of " + number);
            if (key.empty() || n == 0) throw std::runtime_error("no line " + key + " on document " + number);
            ApplySubLineEdits(number, key, SubLinesOf(layout_, line));
            // Skips the callback as well: a kept line was neither inserted nor changed.
            continue;
        } else {
            if (layout_.unknownFlagFails) throw std::runtime_error("unknown line flag " + flag);
            continue;
        }
        // Runs once the line is stored and its key known, and ahead of the callback, which can
        // therefore rely on the line and its sub-lines being in the tables.
        if (withSubLines) ApplySubLineEdits(number, key, SubLinesOf(layout_, line));
        if (written) written(line);
    }
}

// Collects all derived head columns into one UPDATE. Each subquery refers to the number as ?1, so
// it is bound once however many columns there are.
void DocumentSave::KeepTotals(const std::string& number) {
    const std::string lines = Identifier(layout_.lineTable);
    const std::string joins = Identifier(layout_.number);
    std::string assignments;
    // The aggregate goes into the statement as written, because an expression like total(a1) would
    // not pass Identifier. It must therefore come from the layout and never from request text.
    for (const auto& [column, aggregate] : layout_.totals)
        assignments += (assignments.empty() ? "" : ", ") + Identifier(column) + " = (SELECT " + aggregate +
                       " FROM " + lines + " WHERE " + joins + " = ?1)";
    // Lines with the codes B, A, B and an empty one give "B\A\": grouping drops the repeat,
    // min(id) puts B first, and each code carries its own backslash because the separator is
    // empty. With no codes group_concat is NULL, which ifnull turns into "".
    const auto keepCodeList = [&](const std::string& column, const std::string& codes) {
        // Each code once, in the order of its first line.
        const std::string code = Identifier(codes);
        assignments += (assignments.empty() ? "" : ", ") + Identifier(column) + " = ifnull((SELECT group_concat(" +
                       code + " || '\\', '') FROM (SELECT " + code + " FROM " + lines + " WHERE " + joins +
                       " = ?1 AND ifnull(" + code + ", '') <> '' GROUP BY " + code + " ORDER BY min(id))), '')";
    };
    if (const auto& [column, codes] = layout_.codeList; !column.empty()) keepCodeList(column, codes);
    for (const auto& [column, codes] : layout_.codeLists) keepCodeList(column, codes);
    for (const auto& [column, codes] : layout_.joinedLists) {
        // Every line's value from the first line that has one, in line order.
        const std::string code = Identifier(codes);
        // The values "", A, "", A give A, an empty item and A, so "A\\A" with two backslashes in
        // the middle. Rows before the first filled one fall away through the min(id) bound. If no
        // line has a value, that bound is NULL, no row passes the comparison, and the outer ifnull
        // stores "".
        assignments += (assignments.empty() ? "" : ", ") + Identifier(column) +
                       " = ifnull((SELECT group_concat(ifnull(" + code + ", ''), '\\') FROM (SELECT " + code +
                       " FROM " + lines + " WHERE " + joins + " = ?1 AND id >= (SELECT min(id) FROM " + lines +
                       " WHERE " + joins + " = ?1 AND ifnull(" + code + ", '') <> '') ORDER BY id)), '')";
    }
    // With the codes "", B, A this stores B, the filled code with the lowest id.
    if (const auto& [column, codes] = layout_.firstCode; !column.empty()) {
        const std::string code = Identifier(codes);
        assignments += (assignments.empty() ? "" : ", ") + Identifier(column) + " = ifnull((SELECT " + code +
                       " FROM " + lines + " WHERE " + joins + " = ?1 AND ifnull(" + code +
                       ", '') <> '' ORDER BY id LIMIT 1), '')";
    }
    // A layout without derived columns ends here, since an UPDATE with an empty SET list is no
    // valid statement.
    if (assignments.empty()) return;
    if (!db_.ExeSQL("UPDATE " + Identifier(layout_.headTable) + " SET " + assignments + " WHERE " + joins + " = ?1",
                    SqlParams{number}))
        throw std::runtime_error("head totals failed");
}

bool DocumentSave::IsReferenced(const std::string& number) {
    // Cheapest scope first: the number itself is looked up in the reference tables and columns,
    // and only then are the document's lines followed.
    if (BaseInfoIsUsed(layout_.number, number, layout_.documentReferences, &db_)) return true;
    if (NamedBy(db_, layout_.documentReferencedBy, number)) return true;
    // Follows the lines through lineReferencedBy only; the tables in lineReferences are consulted
    // by DeleteLine for a single line.
    for (const auto& [table, column] : layout_.lineReferencedBy) {
        DataSet found;
        // One query per referencing column covers all lines of the document: EXISTS matches the
        // stored line keys, so they need not be fetched first.
        const int n = db_.ExeSQL(found,
                                 "SELECT 1 FROM " + Identifier(layout_.lineTable) + " l WHERE l." +
                                     Identifier(layout_.number) + " = ? AND EXISTS (SELECT 1 FROM " +
                                     Identifier(table) + " r WHERE r." + Identifier(column) + " = l." +
                                     Identifier(layout_.lineKey) + ") LIMIT 1",
                                 SqlParams{number});
        if (n < 0) throw std::runtime_error("cannot read the references in " + table);
        if (n > 0) return true;
    }
    return false;
}

// Does not look for references itself; the caller has to ask IsReferenced beforehand, as
// DeleteWholeDocument does.
void DocumentSave::DeleteDocument(const std::string& number) {
    const std::string joins = Identifier(layout_.number);
    if (const DocumentSubLines& sub = layout_.subLines;
        !sub.table.empty() &&
        !db_.ExeSQL("DELETE FROM " + Identifier(sub.table) + " WHERE " + joins + " = ?", SqlParams{number}))
        throw std::runtime_error("document delete failed");
    // The head goes last, and a failure of the first statement keeps the second from running.
    // Deleting no rows counts as success.
    if (!db_.ExeSQL("DELETE FROM " + Identifier(layout_.lineTable) + " WHERE " + joins + " = ?", SqlParams{number}) ||
        !db_.ExeSQL("DELETE FROM " + Identifier(layout_.headTable) + " WHERE " + joins + " = ?", SqlParams{number}))
        throw std::runtime_error("document delete failed");
}

void DocumentSave::RunContained(const std::function<bool()>& step) {
    // Every step of the save throws on a failure, so the save's own level is
    // not marked here; a mark once the follow-up ran is the follow-up's.
    const bool failedBefore = db_.TransactionFailed();
    db_.BeginTrans();
    bool done = false;
    try {
        done = step();
    } catch (...) {
        // The inner level must be closed before the exception moves on, so that the save's own
        // rollback finds its transaction on top.
        db_.RollbackTrans();
        throw;
    }
    // A step that answers true is still undone if one of its statements failed unnoticed.
    // Returning without a throw leaves the save's earlier writes in place for Commit.
    if (!done || (!failedBefore && db_.TransactionFailed())) {
        db_.RollbackTrans();
        return;
    }
    if (!db_.CommitTrans()) throw std::runtime_error("the save's follow-up was not kept");
}

void DocumentSave::Commit(const std::optional<std::string>& costDate) {
    // Raised inside the save's transaction: kept in the book with the
    // document, so that it outlives a program stopped before the cost run.
    if (costDate) SetDjChange(db_, *costDate);
    if (!tx_.Commit()) throw std::runtime_error("the save did not commit");
}

Json SavedReply(std::int64_t id, const std::string& number) {
    Json reply = Reply(0, msg::kSaved);
    reply["id"] = id;
    reply["djbh"] = number;
    return reply;
}

StoredHead EditDocument(TORVO_BaseDataModule& db, const DocumentLayout& layout, const std::string& number,
                        const Json& request, const std::vector<Json>& lines, const RowValues& values,
                        const Json& notFound) {
    // Read before the save changes anything, so the answer holds the old type and date even if the
    // request alters them.
    const auto stored = FindDocument(db, layout, number);
    if (!stored) throw Refusal(notFound);
    DocumentSave save(db, layout);
    // Lines come first and KeepTotals after UpdateHead, so a total that the request or values also
    // carry ends up as computed from the stored lines.
    save.ApplyLineEdits(number, lines);
    save.UpdateHead(number, request, values);
    save.KeepTotals(number);
    // No date is passed, so an edit through here asks for no cost run; a module that needs one has
    // to request it itself.
    save.Commit();
    return *stored;
}

StoredHead DeleteWholeDocument(TORVO_BaseDataModule& db, const DocumentLayout& layout, const std::string& number,
                               const Json& notFound, CostRequest costRequest, const Json& referenced) {
    const auto stored = FindDocument(db, layout, number);
    if (!stored) throw Refusal(notFound);
    DocumentSave save(db, layout);
    // Asked inside the save's transaction and before the delete. The refusal leaves by exception,
    // so nothing is committed.
    if (save.IsReferenced(number)) throw Refusal(referenced);
    save.DeleteDocument(number);
    // The date is taken from the head read earlier, since the row is gone by now.
    save.Commit(costRequest == CostRequest::FromDocumentDate ? std::optional<std::string>(stored->date)
                                                             : std::nullopt);
    return *stored;
}

}  // namespace orvo
