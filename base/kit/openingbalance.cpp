#include "base/kit/openingbalance.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/book/catalogue.h"
#include "base/book/numbering.h"
#include "base/kit/basedata.h"
#include "base/module/classregistry.h"
#include "base/module/dbaccess.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/log.h"

namespace orvo {

namespace {

constexpr char kListFailed[] = "取得失败";

SqlValue sqlValueOf(const Cell& cell) {
    if (auto* i = std::get_if<std::int64_t>(&cell)) return *i;
    if (auto* d = std::get_if<double>(&cell)) return *d;
    if (auto* b = std::get_if<bool>(&cell)) return std::int64_t{*b ? 1 : 0};
    if (auto* s = std::get_if<std::string>(&cell)) return *s;
    return std::monostate{};
}

// Amounts move as their text form carries them (15 significant digits), so
// 2 × 10 × 0.17 books 3.4 and not 3.4000000000000004.
double significant(double value) {
    double out = value;
    return parseDoubleText(formatNumber15(value), out) ? out : value;
}

}  // namespace

// ------------------------------------------------------------ balances

bool MoveOpeningBalances(TORVO_BaseDataModule& db, const std::string& kmdm, double total, double tax,
                         const std::vector<FixedAccountMove>& moves) {
    if (kmdm.empty() || !std::isfinite(total) || !std::isfinite(tax)) return false;
    DataSet account;
    if (db.ExeSQL(account, "SELECT bh, parent, a16 FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm}) <= 0) return false;
    const std::string bh = account.field("bh").asString();
    if (TrimText(account.field("parent").asString()) == "0") return false;
    if (std::any_of(moves.begin(), moves.end(), [&](const FixedAccountMove& m) { return SameText(m.bh, bh); }))
        return false;

    const double change = total - account.field("a16").asFloat();
    if (!db.ExeSQL("UPDATE t01a08 SET a16 = ? WHERE kmdm = ?", SqlParams{total, kmdm})) return false;
    for (const auto& move : moves) {
        const double amount = significant(move.perChange * change + move.perTax * tax);
        if (!db.ExeSQL("UPDATE t01a08 SET a16 = ifnull(a16, 0) + ? WHERE bh = ?", SqlParams{amount, move.bh}))
            return false;
        if (db.RowsAffected() == 0) return false;
    }
    return true;
}

double EntryTax(DataSet& entry) {
    if (!entry.field("a7").asBoolean()) return 0.0;
    return entry.field("a8").asFloat() * entry.field("a9").asFloat() * entry.field("a10").asFloat();
}

// ------------------------------------------------------------ saves

RowValues OpeningEntries::readColumns(const Json& request) {
    if (!IsCatalogueTable(rules_.table)) throw std::invalid_argument("not a table of the book: " + rules_.table);
    DataSet shape;
    if (owner_.db().ExeSQL(shape, "SELECT * FROM " + rules_.table + " LIMIT 0") < 0)
        throw std::runtime_error("cannot read the columns of " + rules_.table);
    RowValues values;
    for (const auto& [column, key] : rules_.columns) {
        const int index = shape.fieldIndex(column);
        if (index < 0) throw std::runtime_error("no column " + column + " in " + rules_.table);
        const FieldDef& def = shape.fieldDefs()[static_cast<std::size_t>(index)];
        Cell cell;
        if (!DataSet::tryFromText(request.S(key), def.type, cell))
            throw BadRequest("value not taken by " + rules_.table + "." + def.name);
        values.set(def.name, sqlValueOf(cell));
    }
    return values;
}

bool OpeningEntries::readEntry(const std::string& jldm, DataSet& entry) {
    const int n = owner_.db().ExeSQL(entry, "SELECT * FROM " + rules_.table + " WHERE jldm = ?", SqlParams{jldm});
    if (n < 0) throw std::runtime_error("cannot read the entries of " + rules_.table);
    return n > 0;
}

// The rest of every save, inside its transaction: the total of the table
// becomes the named account's balance, the fixed accounts follow, and the
// whole save commits. A total that cannot be read fails the save: writing
// 0 in its place would wipe the account's balance.
bool OpeningEntries::finish(SaveTransaction& tx, const std::string& kmdm, double tax) {
    auto& db = owner_.db();
    DataSet sum;
    if (db.ExeSQL(sum, "SELECT ifnull(SUM(" + rules_.amount + "), 0) AS je FROM " + rules_.table) <= 0) {
        TLog::Error(owner_.FOwnerClass + "：期初合计读取失败");
        return false;
    }
    const double total = significant(sum.field("je").asFloat());
    if (!MoveOpeningBalances(db, kmdm, total, significant(tax), rules_.moves)) {
        TLog::Error(owner_.FOwnerClass + "：期初科目余额更新失败");
        return false;
    }
    if (!tx.Commit()) return false;
    if (rules_.raisesCostRequest) SetDjChange("");
    return true;
}

std::string OpeningEntries::Add(const std::string& json) {
    auto request = owner_.EncodeJson(json);
    if (!request || request->S("kmdm").empty() ||
        std::any_of(rules_.required.begin(), rules_.required.end(),
                    [&](const std::string& key) { return request->S(key).empty(); }))
        return ReplyText(2, msg::kBadInput);
    auto& db = owner_.db();
    try {
        RowValues row = readColumns(*request);
        std::string date;
        if (!rules_.djtypebh.empty()) {
            date = rules_.dateKey.empty() ? std::string() : request->S(rules_.dateKey);
            Cell day;
            if (date.empty()) {
                date = LocalNowText().substr(0, 10);
            } else if (DataSet::tryFromText(date, FieldType::DateTime, day) &&
                       std::holds_alternative<std::string>(day)) {
                date = std::get<std::string>(day);
            } else {
                throw BadRequest("no date: " + rules_.dateKey);
            }
        }

        SaveTransaction tx(db);
        const std::string jldm = MakeGuid();
        row.set("jldm", jldm);
        if (!rules_.djtypebh.empty()) {
            const std::string djbh = MakeDJBH(rules_.djtypebh, date, &db);
            if (djbh.empty()) throw std::runtime_error("no entry number could be made");
            row.set("djbh", djbh).set("djtypebh", rules_.djtypebh);
        }
        const std::int64_t id = InsertRow(db, rules_.table, row);
        DataSet entry;
        if (!readEntry(jldm, entry)) throw std::runtime_error("the new entry cannot be read back");
        if (!finish(tx, request->S("kmdm"), rules_.taxed ? EntryTax(entry) : 0.0))
            return ReplyText(2, msg::kAddFailed);
        Json reply = Reply(0, msg::kAdded);
        reply["id"] = std::to_string(id);
        reply["jldm"] = jldm;
        return reply.dump();
    } catch (const std::exception& e) {
        TLog::Error(owner_.FOwnerClass + "：" + e.what());
        return ReplyText(2, msg::kAddFailed);
    }
}

std::string OpeningEntries::Edit(const std::string& json) {
    auto request = owner_.EncodeJson(json);
    if (!request || request->S("kmdm").empty() || request->S("jldm").empty() ||
        std::any_of(rules_.required.begin(), rules_.required.end(),
                    [&](const std::string& key) { return request->S(key).empty(); }))
        return ReplyText(2, msg::kBadInput);
    const std::string jldm = request->S("jldm");
    auto& db = owner_.db();
    try {
        RowValues row = readColumns(*request);
        SaveTransaction tx(db);
        DataSet stored;
        if (!readEntry(jldm, stored)) {
            tx.Rollback();
            return ReplyText(1, msg::kNotFound);
        }
        const std::string id = stored.field("id").asString();
        const double oldTax = rules_.taxed ? EntryTax(stored) : 0.0;
        UpdateRow(db, rules_.table, "jldm", jldm, row);
        DataSet changed;
        if (!readEntry(jldm, changed)) throw std::runtime_error("the changed entry cannot be read back");
        const double newTax = rules_.taxed ? EntryTax(changed) : 0.0;
        if (!finish(tx, request->S("kmdm"), newTax - oldTax)) return ReplyText(2, msg::kEditFailed);
        Json reply = Reply(0, msg::kEdited);
        reply["id"] = id;
        return reply.dump();
    } catch (const std::exception& e) {
        TLog::Error(owner_.FOwnerClass + "：" + e.what());
        return ReplyText(2, msg::kEditFailed);
    }
}

std::string OpeningEntries::Delete(const std::string& json) {
    auto request = owner_.EncodeJson(json);
    if (!request || !HasAll(*request, {"kmdm", "jldm"})) return ReplyText(2, msg::kBadInput);
    const std::string jldm = request->S("jldm");
    auto& db = owner_.db();
    try {
        SaveTransaction tx(db);
        DataSet stored;
        if (!readEntry(jldm, stored)) {
            tx.Rollback();
            return ReplyText(1, msg::kNotFound);
        }
        if (!rules_.settledIn.empty()) {
            const std::string djbh = stored.field("djbh").asString();
            if (!djbh.empty() && BaseInfoIsUsed(rules_.settledColumn, djbh, {rules_.settledIn}, &db)) {
                tx.Rollback();
                return ReplyText(4, msg::kReferenced);
            }
        }
        const double tax = rules_.taxed ? -EntryTax(stored) : 0.0;
        tx.exec("DELETE FROM " + rules_.table + " WHERE jldm = ?", SqlParams{jldm});
        if (!finish(tx, request->S("kmdm"), tax)) return ReplyText(2, msg::kDeleteFailed);
        return ReplyText(0, msg::kDeleted);
    } catch (const std::exception& e) {
        TLog::Error(owner_.FOwnerClass + "：" + e.what());
        return ReplyText(2, msg::kDeleteFailed);
    }
}

bool OpeningEntries::UpdateKMQC(const std::string& kmdm, const std::string& total, const std::string& tax) {
    double t = 0.0, s = 0.0;
    if (kmdm.empty() || total.empty() || !parseDoubleText(total, t)) return false;
    if (!tax.empty() && !parseDoubleText(tax, s)) return false;
    return MoveOpeningBalances(owner_.db(), kmdm, t, s, rules_.moves);
}

// ------------------------------------------------------------ lists

std::string OpeningEntryPage(const TORVO_DbAccess_Custom& owner, const std::optional<Json>& request,
                             const ListQuery& query, const NameFiller& names,
                             const std::vector<std::string>& wholeSums) {
    auto zeros = [&](int code, std::string_view message) {
        Json reply = Reply(code, message);
        reply["Records"] = "{}";
        reply["page"] = 0;
        reply["total"] = 0;
        for (const auto& sum : query.sums) reply[sum.first] = 0;
        return reply.dump();
    };
    if (!request || !HasAll(*request, {"page", "Rows"})) {
        TLog::Error(msg::kBadInput);
        return zeros(2, msg::kBadInput);
    }
    try {
        // Page 0 is the first page; the reply echoes what was asked.
        Json asked = *request;
        std::int64_t number = -1;
        const bool pageZero = parseInt64Text(request->S("page"), number) && number == 0;
        if (pageZero) asked["page"] = 1;
        const auto page = PageRequest::Read(asked);
        auto result = RunPagedList(owner.db(), query, page);
        if (result.rows.isEmpty()) return zeros(0, msg::kNoInfo);
        names.fill(result.rows);
        Json reply = Reply(0, msg::kGot);
        reply["page"] = pageZero ? std::int64_t{0} : page.page;
        reply["total"] = result.total;
        for (const auto& [key, value] : result.sums) {
            const bool whole = std::find(wholeSums.begin(), wholeSums.end(), key) != wholeSums.end();
            if (whole) {
                reply[key] = static_cast<std::int64_t>(std::llround(value));
            } else {
                reply[key] = value;
            }
        }
        reply["Records"] = owner.DataSetToJsonForGrid(result.rows);
        return reply.dump();
    } catch (const BadRequest&) {
        return zeros(2, msg::kBadInput);
    } catch (const DecryptFailed&) {
        return zeros(1, msg::kDecryptFailed);
    } catch (const std::exception& e) {
        TLog::Error(owner.FOwnerClass + "：" + e.what());
        return zeros(1, kListFailed);
    }
}

Json OpeningEntryRecord(const TORVO_DbAccess_Custom& owner, const std::string& sql, const std::string& jldm,
                        const std::vector<std::string>& decrypt) {
    DataSet rows;
    const int n = owner.db().ExeSQL(rows, sql, SqlParams{jldm});
    if (n < 0) return Reply(1, kListFailed);
    if (n == 0) return Reply(1, msg::kNotFound);
    DataSet plain;
    if (!TORVO_Encoder::DecryptDataSet(rows, decrypt, plain)) return Reply(1, msg::kDecryptFailed);
    Json reply = Reply(0, msg::kGot);
    reply["Records"] = owner.DataSetToJsonForGrid(plain);
    return reply;
}

std::string OpeningBalanceReply(TORVO_BaseDataModule& db, const std::string& bh) {
    DataSet row;
    const int n = db.ExeSQL(row, "SELECT a16 AS je FROM t01a08 WHERE bh = ?", SqlParams{bh});
    if (n < 0) return ReplyText(1, kListFailed);
    Json reply = Reply(0, msg::kGot);
    reply["je"] = n > 0 ? row.field("je").asFloat() : 0.0;
    return reply.dump();
}

}  // namespace orvo
