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
    const bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!ok) throw std::invalid_argument("not a column name: " + name);
    return name;
}

// " AND djtypebh IN (?,...)" over the layout's types, with their values.
std::string TypeCondition(const DocumentLayout& layout, SqlParams& params) {
    if (layout.types.empty()) return {};
    std::string in;
    for (const auto& type : layout.types) {
        in += in.empty() ? "?" : ",?";
        params.emplace_back(type);
    }
    return " AND djtypebh IN (" + in + ")";
}

}  // namespace

const std::vector<Json>* LinesOf(const Json& request) {
    const Json* lines = request.find("Records");
    return lines && lines->isArray() ? &lines->items() : nullptr;
}

std::optional<std::string> DocumentDate(const std::string& text) {
    Cell cell;
    if (text.empty() || !DataSet::tryFromText(text, FieldType::DateTime, cell)) return std::nullopt;
    const auto* date = std::get_if<std::string>(&cell);
    if (!date || date->size() < 10) return std::nullopt;
    return date->substr(0, 10);
}

bool IsChartAccount(TORVO_BaseDataModule& db, const std::string& kmdm) {
    if (kmdm.empty()) return false;
    DataSet account;
    const int found = db.ExeSQL(account, "SELECT 1 FROM t01a08 WHERE kmdm = ? LIMIT 1", SqlParams{kmdm});
    if (found < 0) throw std::runtime_error("cannot read the chart of accounts");
    return found > 0;
}

std::string RequiredDate(const Json& request, std::string_view key) {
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
    if (n < 0) throw std::runtime_error("cannot read the lines of " + number);
    return n > 0;
}

std::optional<StoredHead> FindDocument(TORVO_BaseDataModule& db, const DocumentLayout& layout,
                                       const std::string& number) {
    if (number.empty()) return std::nullopt;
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
    stored.date = DocumentDate(head.field("djdate").asString()).value_or("");
    return stored;
}

DocumentSave::DocumentSave(TORVO_BaseDataModule& db, const DocumentLayout& layout)
    : db_(db), layout_(layout), tx_(db) {}

std::string DocumentSave::NewNumber(const std::string& type, const std::string& date) {
    const auto day = DocumentDate(date);
    if (!day) throw BadRequest("no document date: " + date);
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

void Merge(RowValues& into, const RowValues& values) {
    for (const auto& [column, value] : values.items()) into.set(column, value);
}

}  // namespace

std::int64_t DocumentSave::InsertHead(const std::string& number, const Json& request, const RowValues& values) {
    RowValues row = CopyMembers(db_, request, HeadRecord(layout_), layout_.headColumns, MissingKey::Untouched);
    Merge(row, values);
    row.set(layout_.number, number);
    return InsertRow(db_, layout_.headTable, row);
}

void DocumentSave::UpdateHead(const std::string& number, const Json& request, const RowValues& values) {
    RowValues row = CopyMembers(db_, request, HeadRecord(layout_), layout_.headColumns, MissingKey::Untouched);
    Merge(row, values);
    if (UpdateRow(db_, layout_.headTable, layout_.number, number, row) == 0 && !row.empty())
        throw std::runtime_error("no head " + number);
}

RowValues DocumentSave::lineValues(const Json& line) const {
    if (!line.isObject()) throw BadRequest("a line is no object");
    RecordLayout record;
    record.table = layout_.lineTable;
    record.writable = layout_.lineColumns;
    std::vector<std::string> skip = layout_.lineIgnored;
    skip.push_back(layout_.lineFlag);
    skip.push_back(layout_.lineKey);
    return CopyMembers(db_, line, record, skip);
}

std::string DocumentSave::InsertLine(const std::string& number, const Json& line) {
    RowValues row = lineValues(line);
    const std::string key = MakeGuid();
    if (key.empty()) throw std::runtime_error("no line key");
    row.set(layout_.lineKey, key);
    row.set(layout_.number, number);
    InsertRow(db_, layout_.lineTable, row);
    return key;
}

void DocumentSave::UpdateLine(const std::string& number, const Json& line) {
    const std::string key = line.S(layout_.lineKey);
    if (key.empty()) throw BadRequest("a changed line without its key");
    RowValues row = lineValues(line);
    std::string assignments;
    SqlParams params;
    for (const auto& [column, value] : row.items()) {
        assignments += (assignments.empty() ? "" : ", ") + Identifier(column) + " = ?";
        params.push_back(value);
    }
    // A line with nothing to change must still be one of this document's.
    if (assignments.empty()) assignments = Identifier(layout_.lineKey) + " = " + Identifier(layout_.lineKey);
    params.emplace_back(key);
    params.emplace_back(number);
    if (!db_.ExeSQL("UPDATE " + Identifier(layout_.lineTable) + " SET " + assignments + " WHERE " +
                        Identifier(layout_.lineKey) + " = ? AND " + Identifier(layout_.number) + " = ?",
                    params))
        throw std::runtime_error("line update failed");
    if (db_.RowsAffected() == 0) throw std::runtime_error("no line " + key + " on document " + number);
}

namespace {

// True when one of the referencing columns holds the value.
bool NamedBy(TORVO_BaseDataModule& db, const std::vector<ReferencingColumn>& columns, const std::string& value) {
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
    if (key.empty()) return true;
    if (BaseInfoIsUsed(layout_.lineKey, key, layout_.lineReferences, &db_)) return false;
    if (NamedBy(db_, layout_.lineReferencedBy, key)) return false;
    if (!db_.ExeSQL("DELETE FROM " + Identifier(layout_.lineTable) + " WHERE " + Identifier(layout_.lineKey) +
                        " = ? AND " + Identifier(layout_.number) + " = ?",
                    SqlParams{key, number}))
        throw std::runtime_error("line delete failed");
    return true;
}

void DocumentSave::ApplyLineEdits(const std::string& number, const std::vector<Json>& lines,
                                  const std::function<void(const Json& line)>& written) {
    for (const Json& line : lines) {
        const std::string flag = line.S(layout_.lineFlag);
        if (flag == "1") {
            InsertLine(number, line);
        } else if (flag == "2") {
            UpdateLine(number, line);
        } else if (flag == "3") {
            // A referenced line stays, or fails the edit when the layout says so.
            if (!DeleteLine(number, line.S(layout_.lineKey)) && layout_.referencedLineFails)
                throw Refusal(4, msg::kReferenced);
            continue;
        } else {
            if (layout_.unknownFlagFails) throw std::runtime_error("unknown line flag " + flag);
            continue;
        }
        if (written) written(line);
    }
}

void DocumentSave::KeepTotals(const std::string& number) {
    const std::string lines = Identifier(layout_.lineTable);
    const std::string joins = Identifier(layout_.number);
    std::string assignments;
    for (const auto& [column, aggregate] : layout_.totals)
        assignments += (assignments.empty() ? "" : ", ") + Identifier(column) + " = (SELECT " + aggregate +
                       " FROM " + lines + " WHERE " + joins + " = ?1)";
    const auto keepCodeList = [&](const std::string& column, const std::string& codes) {
        // Each code once, in the order of its first line.
        const std::string code = Identifier(codes);
        assignments += (assignments.empty() ? "" : ", ") + Identifier(column) + " = ifnull((SELECT group_concat(" +
                       code + " || '\\', '') FROM (SELECT " + code + " FROM " + lines + " WHERE " + joins +
                       " = ?1 AND ifnull(" + code + ", '') <> '' GROUP BY " + code + " ORDER BY min(id))), '')";
    };
    if (const auto& [column, codes] = layout_.codeList; !column.empty()) keepCodeList(column, codes);
    for (const auto& [column, codes] : layout_.codeLists) keepCodeList(column, codes);
    if (const auto& [column, codes] = layout_.firstCode; !column.empty()) {
        const std::string code = Identifier(codes);
        assignments += (assignments.empty() ? "" : ", ") + Identifier(column) + " = ifnull((SELECT " + code +
                       " FROM " + lines + " WHERE " + joins + " = ?1 AND ifnull(" + code +
                       ", '') <> '' ORDER BY id LIMIT 1), '')";
    }
    if (assignments.empty()) return;
    if (!db_.ExeSQL("UPDATE " + Identifier(layout_.headTable) + " SET " + assignments + " WHERE " + joins + " = ?1",
                    SqlParams{number}))
        throw std::runtime_error("head totals failed");
}

bool DocumentSave::IsReferenced(const std::string& number) {
    if (BaseInfoIsUsed(layout_.number, number, layout_.documentReferences, &db_)) return true;
    if (NamedBy(db_, layout_.documentReferencedBy, number)) return true;
    for (const auto& [table, column] : layout_.lineReferencedBy) {
        DataSet found;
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

void DocumentSave::DeleteDocument(const std::string& number) {
    const std::string joins = Identifier(layout_.number);
    if (!db_.ExeSQL("DELETE FROM " + Identifier(layout_.lineTable) + " WHERE " + joins + " = ?", SqlParams{number}) ||
        !db_.ExeSQL("DELETE FROM " + Identifier(layout_.headTable) + " WHERE " + joins + " = ?", SqlParams{number}))
        throw std::runtime_error("document delete failed");
}

void DocumentSave::Commit(const std::optional<std::string>& costDate) {
    if (!tx_.Commit()) throw std::runtime_error("the save did not commit");
    if (costDate) SetDjChange(*costDate);
}

StoredHead DeleteWholeDocument(TORVO_BaseDataModule& db, const DocumentLayout& layout, const std::string& number,
                               const Json& notFound, CostRequest costRequest, const Json& referenced) {
    const auto stored = FindDocument(db, layout, number);
    if (!stored) throw Refusal(notFound);
    DocumentSave save(db, layout);
    if (save.IsReferenced(number)) throw Refusal(referenced);
    save.DeleteDocument(number);
    save.Commit(costRequest == CostRequest::FromDocumentDate ? std::optional<std::string>(stored->date)
                                                             : std::nullopt);
    return *stored;
}

}  // namespace orvo
