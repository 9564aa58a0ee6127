/*
 * Runs the add, edit, delete, list and state requests of one base-data table, whose names and SQL
 * come from the FlatTableRules given to it. Each public action wraps its work in a frame; the
 * steps below throw, a Refusal with its own reply and other errors ending in the frame's failure
 * reply. A save opens a SaveTransaction, writes the row, brings the sort index up to date,
 * commits, and only then flags the base-data cache. The rules are held by reference, so they must
 * outlive the object.
 */
#include "base/kit/flatbasedata.h"

#include <stdexcept>

#include "base/book/catalogue.h"
#include "base/book/numbering.h"
#include "base/book/sort_index.h"
#include "base/kit/kit.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"

namespace orvo {

namespace {

constexpr char kListFailed[] = "取得失败";

}  // namespace

// ------------------------------------------------------------ actions

std::string FlatBaseData_db::Add(const std::string& json) {
    // AddRow has committed before WithRowKey starts, so the id is looked up on the stored row.
    return RunAction(json, {.failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true},
                     [&](const Json& request) { return WithRowKey(Reply(0, msg::kAdded), AddRow(request)); });
}

std::string FlatBaseData_db::Edit(const std::string& json) {
    return RunAction(json, {.failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true},
                     [&](const Json& request) {
                         EditRow(request);
                         return EditedReply(request.S(rules_.codeColumn));
                     });
}

std::string FlatBaseData_db::Delete(const std::string& json) {
    // The virtual hook is called for every request, before the text is parsed, not just for bad
    // ones.
    return RunAction(json, {.badInput = DeleteBadInput(), .failure = Reply(1, msg::kDeleteFailed)},
                     [&](const Json& request) {
                         DeleteRow(request.S(rules_.codeColumn));
                         return Reply(0, msg::kDeleted);
                     });
}

std::string FlatBaseData_db::GetList(const std::string& json) {
    // RowCount covers the whole table, while listSql may select fewer rows; the number serves only
    // to size the reply.
    return RunTextAction(json, ListFrame(), [&](const Json&) { return ListReply(rules_.listSql, {}, RowCount()); });
}

std::string FlatBaseData_db::ChangeStat(const std::string& json) {
    return RunAction(json, {.failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true},
                     [&](const Json& request) {
                         const std::string code = request.S(rules_.codeColumn);
                         // Tested before zt is read, so an unknown code with an unusable zt still
                         // gets the empty reply and not the failure.
                         if (!CodeExists(code)) return NoReply();
                         const auto zt = YesNoValue(request.S("zt"));
                         if (!zt) throw BadRequest("zt is no Yes/No value");
                         SaveTransaction tx(db());
                         tx.exec("UPDATE " + rules_.layout.table + " SET zt = ? WHERE " + rules_.codeColumn + " = ?",
                                 SqlParams{std::int64_t{*zt}, code});
                         if (!tx.Commit()) throw std::runtime_error("the state of " + code + " was not saved");
                         // Flagged after the commit, so a save that was rolled back never
                         // announces a change. The sort index is left alone because zt is not part
                         // of the name.
                         FlagBaseInfoChange(rules_.changeFlag, {code});
                         return Reply(0, msg::kEdited);
                     });
}

std::string FlatBaseData_db::MakeBH(const std::string&) {
    return RunAction({.failure = Reply(1, msg::kOperationFailed)}, [&] {
        Json reply = Reply(0, "");
        reply["BH"] = MakeCustomBH(rules_.layout.table, "a2", &db());
        return reply;
    });
}

std::string FlatBaseData_db::GetComboBoxData(const std::string& json) {
    return RunTextAction(json, {.blankIsEmpty = true}, [&](const Json& request) {
        auto& cache = EnsureBaseInfoGet();
        const std::string comtype = request.S("comtype");
        // The list is a pointer to a member of the cache class and is null by default, so a
        // table's rules must set it, and allList too, before this action is used.
        if (comtype.empty() || comtype == "1") return (cache.*rules_.activeList)(&db());
        if (comtype == "4") return (cache.*rules_.allList)(&db());
        return std::string();
    });
}

// ------------------------------------------------------------ steps

bool FlatBaseData_db::CodeExists(const std::string& code) {
    if (code.empty()) return false;
    DataSet hit;
    const int n = db().ExeSQL(
        hit, "SELECT id FROM " + rules_.layout.table + " WHERE " + rules_.codeColumn + " = ? LIMIT 1", SqlParams{code});
    // A negative count means the statement failed; without this check a read error would pass for
    // an unknown code.
    if (n < 0) throw std::runtime_error("cannot read " + rules_.layout.table);
    return n > 0;
}

void FlatBaseData_db::UpdateSortIndex(Save save, const std::string& code) {
    // Uses the same connection as the open save, so the index step sees the row before it is
    // committed.
    if (!UpdateIndexRows(rules_.layout.table, rules_.codeColumn, *rules_.sortColumns, {code}, &db()))
        throw Refusal(SortIndexFailed(save));
}

std::string FlatBaseData_db::AddRow(const Json& request) {
    const FlatTableRules& r = rules_;
    SaveTransaction tx(db());
    RowValues row = CopyMembers(db(), request, r.layout, {"id", r.codeColumn});
    const std::string code = MakeGuid();
    // These values come from the server, not the request: a fresh GUID, zt 1, the logged-in
    // operator and the current time.
    row.set(r.codeColumn, code)
        .set("zt", std::int64_t{1})
        .set("cjrdm", USERINFO.Code)
        .set(r.createdColumn, LocalNowText())
        .set(r.clearedOnAdd, std::int64_t{0});
    InsertRow(db(), r.layout.table, row);
    // Must follow the insert, since the index entry is made from the row with this code.
    UpdateSortIndex(Save::Add, code);
    if (!tx.Commit()) throw std::runtime_error("the new row of " + r.layout.table + " was not saved");
    FlagBaseInfoChange(r.changeFlag, {code});
    return code;
}

void FlatBaseData_db::EditRow(const Json& request) {
    const FlatTableRules& r = rules_;
    const std::string code = request.S(r.codeColumn);
    // An SQL UPDATE that matches no row is not an error, so without this test an unknown code
    // would be answered as a successful edit.
    if (!CodeExists(code)) throw Refusal(UnknownRow());
    SaveTransaction tx(db());
    RowValues row = CopyMembers(db(), request, r.layout, {"id", r.codeColumn});
    if (!r.editedColumn.empty()) row.set("xgrdm", USERINFO.Code).set(r.editedColumn, LocalNowText());
    UpdateRow(db(), r.layout.table, r.codeColumn, code, row);
    UpdateSortIndex(Save::Edit, code);
    if (!tx.Commit()) throw std::runtime_error("the change of " + code + " was not saved");
    FlagBaseInfoChange(r.changeFlag, {code});
}

void FlatBaseData_db::DeleteRow(const std::string& code) {
    const FlatTableRules& r = rules_;
    if (!CodeExists(code)) throw Refusal(1, msg::kDeleteFailed);
    // With two checks and a hit in the first, the second is never queried. All of them run before
    // the transaction opens, so a refusal has nothing to roll back.
    for (const auto& check : r.references)
        if (BaseInfoIsUsed(check.column, code, check.tables, &db())) throw Refusal(4, msg::kReferenced);
    SaveTransaction tx(db());
    tx.exec("DELETE FROM " + r.layout.table + " WHERE " + r.codeColumn + " = ?", SqlParams{code});
    // Called directly and not through UpdateSortIndex, so a failure here becomes the delete's own
    // failure reply, code 1, and not the SortIndexFailed reply, code 3.
    if (!UpdateIndexRows(r.layout.table, r.codeColumn, *r.sortColumns, {code}, &db()))
        throw std::runtime_error("the sort index of " + r.layout.table + " was not updated");
    if (!tx.Commit()) throw std::runtime_error("the delete of " + code + " was not saved");
    FlagBaseInfoChange(r.changeFlag, {code});
}

Json FlatBaseData_db::WithRowKey(Json reply, const std::string& code) {
    DataSet stored;
    db().ExeSQL(stored, "SELECT id FROM " + rules_.layout.table + " WHERE " + rules_.codeColumn + " = ?",
                SqlParams{code});
    // The row is already committed here, so when no record comes back the id is left empty and the
    // add still counts as done.
    reply["id"] = stored.isEmpty() ? std::string() : stored.field("id").asString();
    reply[rules_.codeColumn] = code;
    return reply;
}

std::string FlatBaseData_db::ListReply(const std::string& sql, const SqlParams& params, std::size_t expectedRows) {
    std::optional<std::string> text;
    try {
        // The envelope is chosen before any row is read; a result without rows comes back as no
        // text and gets its own envelope below. The statement may run twice, once in sets and once
        // whole, when the rows cannot be written straight into the text.
        text = QueryGridText(*this, ListEnvelope(true), sql, params, rules_.layout.encrypted, expectedRows);
    } catch (const DecryptFailed&) {
        throw Refusal(NoRecordsReply(2, msg::kDecryptFailed));
    } catch (const std::runtime_error&) {
        throw std::runtime_error("the list of " + rules_.layout.table + " cannot be read");
    }
    // The move is explicit because *text is not moved by a plain return, and the list text can be
    // large.
    if (text) return std::move(*text);
    Json empty = ListEnvelope(false);
    empty["Records"] = "{}";
    return empty.dump();
}

std::size_t FlatBaseData_db::RowCount() {
    DataSet count;
    // A failed count gives 0 and no error, as the list's own statement decides whether the request
    // fails.
    if (db().ExeSQL(count, "SELECT count(*) AS n FROM " + rules_.layout.table) <= 0) return 0;
    return static_cast<std::size_t>(count.field("n").asInteger());
}

ActionFrame FlatBaseData_db::ListFrame() {
    // Both replies carry Records, so a page finds that member in an error reply as well.
    return {.badInput = NoRecordsReply(2, msg::kBadInput), .failure = NoRecordsReply(1, kListFailed)};
}

// ------------------------------------------------------------ hooks

Json FlatBaseData_db::SortIndexFailed(Save) const { return Reply(3, msg::kOperationFailed); }

Json FlatBaseData_db::UnknownRow() const { return Reply(1, msg::kNotFound); }

// Called after EditRow has committed, so an override that reads the row by this code finds the
// saved values.
Json FlatBaseData_db::EditedReply(const std::string&) { return Reply(0, msg::kEdited); }

Json FlatBaseData_db::DeleteBadInput() const { return NoReply(); }

Json FlatBaseData_db::ListEnvelope(bool) const { return Reply(0, msg::kNoInfo); }

}  // namespace orvo
