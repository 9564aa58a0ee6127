#include "base/kit/flatbasedata.h"

#include <stdexcept>

#include "base/book/catalogue.h"
#include "base/book/numbering.h"
#include "base/book/sort_index.h"
#include "base/kit/kit.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/log.h"

namespace orvo {

namespace {

constexpr char kListFailed[] = "取得失败";

// A list reply that carries no rows: "Records" is the text "{}".
std::string NoRecords(int code, std::string_view message) {
    Json reply = Reply(code, message);
    reply["Records"] = "{}";
    return reply.dump();
}

}  // namespace

std::string FixedReply::text() const { return ReplyText(code, message); }

bool FlatBaseData_db::CodeExists(const std::string& code) {
    if (code.empty()) return false;
    DataSet hit;
    const int n = db().ExeSQL(
        hit, "SELECT id FROM " + rules_.layout.table + " WHERE " + rules_.codeColumn + " = ? LIMIT 1", SqlParams{code});
    if (n < 0) throw std::runtime_error("cannot read " + rules_.layout.table);
    return n > 0;
}

std::string FlatBaseData_db::Add(const std::string& json) {
    auto request = EncodeJson(json);
    if (!request) return ReplyText(2, msg::kBadInput);
    const FlatTableRules& r = rules_;
    try {
        SaveTransaction tx(db());
        RowValues row = CopyMembers(db(), *request, r.layout, {"id", r.codeColumn});
        const std::string code = MakeGuid();
        row.set(r.codeColumn, code)
            .set("zt", std::int64_t{1})
            .set("cjrdm", USERINFO.Code)
            .set(r.createdColumn, LocalNowText())
            .set(r.clearedOnAdd, std::int64_t{0});
        const std::int64_t id = InsertRow(db(), r.layout.table, row);
        if (!UpdataIndexTable(r.layout.table, r.codeColumn, *r.sortColumns, &db())) {
            tx.Rollback();
            return r.addIndexFailed.text();
        }
        if (!tx.Commit()) return ReplyText(2, msg::kAddFailed);
        FlagBaseInfoChange(r.changeFlag);
        Json reply = Reply(0, msg::kAdded);
        reply["id"] = std::to_string(id);
        reply[r.codeColumn] = code;
        return reply.dump();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return ReplyText(2, msg::kAddFailed);
    }
}

std::string FlatBaseData_db::Edit(const std::string& json) {
    auto request = EncodeJson(json);
    if (!request) return ReplyText(2, msg::kBadInput);
    const FlatTableRules& r = rules_;
    const std::string code = request->S(r.codeColumn);
    try {
        if (!CodeExists(code)) return r.editNoSuchRow ? r.editNoSuchRow->text() : std::string();
        SaveTransaction tx(db());
        RowValues row = CopyMembers(db(), *request, r.layout, {"id", r.codeColumn});
        if (!r.editedColumn.empty()) row.set("xgrdm", USERINFO.Code).set(r.editedColumn, LocalNowText());
        UpdateRow(db(), r.layout.table, r.codeColumn, code, row);
        if (!UpdataIndexTable(r.layout.table, r.codeColumn, *r.sortColumns, &db())) {
            tx.Rollback();
            return r.editIndexFailed.text();
        }
        if (!tx.Commit()) return ReplyText(1, msg::kEditFailed);
        FlagBaseInfoChange(r.changeFlag);
        Json reply = Reply(0, msg::kEdited);
        if (r.editRepliesKey) {
            DataSet stored;
            db().ExeSQL(stored, "SELECT id FROM " + r.layout.table + " WHERE " + r.codeColumn + " = ?",
                        SqlParams{code});
            reply["id"] = stored.isEmpty() ? std::string() : stored.field("id").asString();
            reply[r.codeColumn] = code;
        }
        return reply.dump();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return ReplyText(1, msg::kEditFailed);
    }
}

std::string FlatBaseData_db::Delete(const std::string& json) {
    auto request = EncodeJson(json);
    const FlatTableRules& r = rules_;
    if (!request) return r.deleteBadInput ? r.deleteBadInput->text() : std::string();
    const std::string code = request->S(r.codeColumn);
    try {
        if (!CodeExists(code)) return ReplyText(1, msg::kDeleteFailed);
        for (const auto& check : r.references)
            if (BaseInfoIsUsed(check.column, code, check.tables, &db())) return ReplyText(4, msg::kReferenced);
        SaveTransaction tx(db());
        tx.exec("DELETE FROM " + r.layout.table + " WHERE " + r.codeColumn + " = ?", SqlParams{code});
        if (!tx.Commit()) return ReplyText(1, msg::kDeleteFailed);
        FlagBaseInfoChange(r.changeFlag);
        return ReplyText(0, msg::kDeleted);
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return ReplyText(1, msg::kDeleteFailed);
    }
}

std::string FlatBaseData_db::GetList(const std::string& json) {
    if (!EncodeJson(json)) {
        TLog::Error(msg::kBadInput);
        return NoRecords(2, msg::kBadInput);
    }
    return ListReply(rules_.listSql);
}

std::string FlatBaseData_db::ListReply(const std::string& sql, const SqlParams& params) {
    DataSet rows;
    const int n = db().ExeSQL(rows, sql, params);
    if (n < 0) return NoRecords(1, kListFailed);
    if (n == 0) return NoRecords(rules_.listEmptyCode, msg::kNoInfo);
    DataSet plain;
    if (!TORVO_Encoder::DecryptDataSet(rows, rules_.layout.encrypted, plain))
        return NoRecords(2, msg::kDecryptFailed);
    Json reply = Reply(0, rules_.listMessage);
    reply["Records"] = DataSetToJsonForGrid(plain);
    return reply.dump();
}

std::string FlatBaseData_db::ChangeStat(const std::string& json) {
    auto request = EncodeJson(json);
    if (!request) return ReplyText(2, msg::kBadInput);
    const std::string code = request->S(rules_.codeColumn);
    try {
        if (!CodeExists(code)) return {};
        const auto zt = YesNoValue(request->S("zt"));
        if (!zt) return ReplyText(1, msg::kEditFailed);
        SaveTransaction tx(db());
        tx.exec("UPDATE " + rules_.layout.table + " SET zt = ? WHERE " + rules_.codeColumn + " = ?",
                SqlParams{std::int64_t{*zt}, code});
        if (!tx.Commit()) return ReplyText(1, msg::kEditFailed);
        FlagBaseInfoChange(rules_.changeFlag);
        return ReplyText(0, msg::kEdited);
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return ReplyText(1, msg::kEditFailed);
    }
}

std::string FlatBaseData_db::MakeBH(const std::string&) {
    Json reply = Reply(0, "");
    reply["BH"] = MakeCustomBH(rules_.layout.table, "a2", &db());
    return reply.dump();
}

std::string FlatBaseData_db::GetComboBoxData(const std::string& json) {
    auto& cache = EnsureBaseInfoGet();
    if (TrimText(json).empty()) return (cache.*rules_.activeList)(&db());
    auto request = EncodeJson(json);
    if (!request) return ReplyText(2, msg::kBadInput);
    const std::string comtype = request->S("comtype");
    if (comtype.empty() || comtype == "1") return (cache.*rules_.activeList)(&db());
    if (comtype == "4") return (cache.*rules_.allList)(&db());
    return {};
}

}  // namespace orvo
