/*
 * Keeps the opening entries of a table and the account balances that follow from them in step.
 * Add, Edit and Delete share one path: check the request, open a transaction, change one row, then
 * let finish re-sum the table, set the named account through MoveOpeningBalances and commit. The
 * balance is written as a fresh total, while the fixed accounts move by the difference and by the
 * change in tax, which is why a save works out its tax from the stored row. Separate functions
 * answer reads: a page of entries, one entry, or one account's opening balance.
 */
#include "base/kit/openingbalance.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "base/book/catalogue.h"
#include "base/book/numbering.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/module/classregistry.h"
#include "base/module/dbaccess.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"

namespace orvo {

namespace {

constexpr char kListFailed[] = "取得失败";

// The keys a save needs: "kmdm", those of `more`, then the table's own.
std::vector<std::string> RequiredKeys(const OpeningEntryRules& rules, std::initializer_list<const char*> more) {
    std::vector<std::string> keys = {"kmdm"};
    keys.insert(keys.end(), more.begin(), more.end());
    keys.insert(keys.end(), rules.required.begin(), rules.required.end());
    return keys;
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
    // The checks come before the first write, but a fixed account's move can still fail after it.
    // The function opens no transaction, so undoing the earlier writes is up to the caller's.
    if (kmdm.empty() || !std::isfinite(total) || !std::isfinite(tax)) return false;
    DataSet account;
    if (db.ExeSQL(account, "SELECT bh, parent, a16 FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm}) <= 0) return false;
    const std::string bh = account.field("bh").asString();
    if (TrimText(account.field("parent").asString()) == "0") return false;
    // A fixed account that is also the named one would have its move added on top of the total
    // just set.
    if (std::any_of(moves.begin(), moves.end(), [&](const FixedAccountMove& m) { return SameText(m.bh, bh); }))
        return false;

    // Must be taken before the update overwrites a16. With 100 stored, a total of 130, a tax of 5
    // and both factors 1, the change is 30 and the fixed account moves by 35.
    const double change = total - account.field("a16").asFloat();
    if (!db.ExeSQL("UPDATE t01a08 SET a16 = ? WHERE kmdm = ?", SqlParams{total, kmdm})) return false;
    for (const auto& move : moves) {
        const double amount = significant(move.perChange * change + move.perTax * tax);
        // NULL plus a number is NULL in SQL, so without ifnull an account with no balance yet
        // would swallow the move.
        if (!db.ExeSQL("UPDATE t01a08 SET a16 = ifnull(a16, 0) + ? WHERE bh = ?", SqlParams{amount, move.bh}))
            return false;
        // An update that matches no row still succeeds, so the row count is what shows a missing
        // bh.
        if (db.RowsAffected() == 0) return false;
    }
    return true;
}

double EntryTax(DataSet& entry) {
    // a7 switches the tax on; when it is off, the entry adds nothing whatever a8 to a10 hold. When
    // on, 2, 10 and 0.17 give about 3.4, rounded later by finish.
    if (!entry.field("a7").asBoolean()) return 0.0;
    return entry.field("a8").asFloat() * entry.field("a9").asFloat() * entry.field("a10").asFloat();
}

// ------------------------------------------------------------ saves

RowValues OpeningEntries::readColumns(const Json& request) {
    return CopyMembers(owner_.db(), request, RecordLayout{.table = rules_.table}, rules_.columns, MissingKey::Cleared);
}

bool OpeningEntries::readEntry(const std::string& jldm, DataSet& entry) {
    const int n = owner_.db().ExeSQL(entry, "SELECT * FROM " + rules_.table + " WHERE jldm = ?", SqlParams{jldm});
    // A failed read throws, so callers can take false to mean the entry does not exist.
    if (n < 0) throw std::runtime_error("cannot read the entries of " + rules_.table);
    return n > 0;
}

// The rest of every save, inside its transaction: the total of the table
// becomes the named account's balance, the fixed accounts follow, and the
// whole save commits. A total that cannot be read fails the save: writing
// 0 in its place would wipe the account's balance.
void OpeningEntries::finish(SaveTransaction& tx, const std::string& kmdm, double tax) {
    auto& db = owner_.db();
    DataSet sum;
    // The sum runs over the whole table after the row change, on the same connection, so it
    // includes that change. An empty table sums to NULL; ifnull makes it 0, so deleting the last
    // entry is no failure.
    if (db.ExeSQL(sum, "SELECT ifnull(SUM(" + rules_.amount + "), 0) AS je FROM " + rules_.table) <= 0)
        throw std::runtime_error(owner_.FOwnerClass + "：期初合计读取失败");
    double total = sum.field("je").asFloat();
    // An account can be fed by more than one table. If this table sums to 300 and a shared total
    // is 200, the account gets 500; leaving the 200 out would erase it from the balance.
    for (const auto& shared : rules_.sharedWith) {
        if (!SameText(shared.kmdm, kmdm)) continue;
        DataSet other;
        if (db.ExeSQL(other, shared.totalSql) <= 0)
            throw std::runtime_error(owner_.FOwnerClass + "：期初合计读取失败");
        total += other.field(0).asFloat();
    }
    total = significant(total);
    if (!MoveOpeningBalances(db, kmdm, total, significant(tax), rules_.moves))
        throw std::runtime_error(owner_.FOwnerClass + "：期初科目余额更新失败");
    if (rules_.raisesCostRequest) SetDjChange(db, "");
    if (!tx.Commit()) throw std::runtime_error(owner_.FOwnerClass + "：期初保存失败");
}

std::string OpeningEntries::Add(const std::string& json) {
    const ActionFrame frame{
        .required = RequiredKeys(rules_, {}), .failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
    return RunAction(json, frame, [&](const Json& request) {
        auto& db = owner_.db();
        RowValues row = readColumns(request);
        SaveTransaction tx(db);
        const std::string jldm = MakeGuid();
        row.set("jldm", jldm);
        if (!rules_.djtypebh.empty()) {
            // The entry's own date numbers it when that column holds text; a missing, NULL or
            // differently typed date falls back to the first ten characters of the current local
            // time.
            const SqlValue* day = rules_.dateColumn.empty() ? nullptr : row.find(rules_.dateColumn);
            const std::string date = day && std::holds_alternative<std::string>(*day) ? std::get<std::string>(*day)
                                                                                       : LocalNowText().substr(0, 10);
            const std::string djbh = MakeDJBH(rules_.djtypebh, date, &db);
            if (djbh.empty()) throw std::runtime_error("no entry number could be made");
            row.set("djbh", djbh).set("djtypebh", rules_.djtypebh);
        }
        const std::int64_t id = InsertRow(db, rules_.table, row);
        DataSet entry;
        // Read back so that the tax comes from the values as stored, not as sent.
        if (!readEntry(jldm, entry)) throw std::runtime_error("the new entry cannot be read back");
        finish(tx, request.S("kmdm"), rules_.taxed ? EntryTax(entry) : 0.0);
        Json reply = Reply(0, msg::kAdded);
        reply["id"] = std::to_string(id);
        reply["jldm"] = jldm;
        return reply;
    });
}

std::string OpeningEntries::Edit(const std::string& json) {
    const ActionFrame frame{
        .required = RequiredKeys(rules_, {"jldm"}), .failure = Reply(2, msg::kEditFailed), .badValueIsFailure = true};
    return RunAction(json, frame, [&](const Json& request) {
        const std::string jldm = request.S("jldm");
        auto& db = owner_.db();
        RowValues row = readColumns(request);
        SaveTransaction tx(db);
        DataSet stored;
        if (!readEntry(jldm, stored)) throw Refusal(1, msg::kNotFound);
        const std::string id = stored.field("id").asString();
        const double oldTax = rules_.taxed ? EntryTax(stored) : 0.0;
        UpdateRow(db, rules_.table, "jldm", jldm, row);
        DataSet changed;
        if (!readEntry(jldm, changed)) throw std::runtime_error("the changed entry cannot be read back");
        const double newTax = rules_.taxed ? EntryTax(changed) : 0.0;
        // The fixed accounts already carry the old tax, so they get the difference: 3.4 before and
        // 5.1 after moves 1.7.
        finish(tx, request.S("kmdm"), newTax - oldTax);
        Json reply = Reply(0, msg::kEdited);
        reply["id"] = id;
        return reply;
    });
}

std::string OpeningEntries::Delete(const std::string& json) {
    const ActionFrame frame{.required = {"kmdm", "jldm"}, .failure = Reply(2, msg::kDeleteFailed)};
    return RunAction(json, frame, [&](const Json& request) {
        const std::string jldm = request.S("jldm");
        auto& db = owner_.db();
        SaveTransaction tx(db);
        DataSet stored;
        if (!readEntry(jldm, stored)) throw Refusal(1, msg::kNotFound);
        // An entry whose number is in use in the settledIn table is refused with code 4. Entries
        // without a number skip the check.
        if (!rules_.settledIn.empty()) {
            const std::string djbh = stored.field("djbh").asString();
            if (!djbh.empty() && BaseInfoIsUsed(rules_.settledColumn, djbh, {rules_.settledIn}, &db))
                throw Refusal(4, msg::kReferenced);
        }
        // Negative to take back what the entry booked, and worked out while stored still describes
        // it: a tax of 3.4 passes -3.4.
        const double tax = rules_.taxed ? -EntryTax(stored) : 0.0;
        tx.exec("DELETE FROM " + rules_.table + " WHERE jldm = ?", SqlParams{jldm});
        finish(tx, request.S("kmdm"), tax);
        return Reply(0, msg::kDeleted);
    });
}

bool OpeningEntries::UpdateKMQC(const std::string& kmdm, const std::string& total, const std::string& tax) {
    // An empty tax counts as 0, but a tax or total that does not read as a number returns false
    // before anything is written.
    const auto t = LedgerNumber(total), s = tax.empty() ? std::optional<double>(0.0) : LedgerNumber(tax);
    if (kmdm.empty() || !t || !s) return false;
    return MoveOpeningBalances(owner_.db(), kmdm, *t, *s, rules_.moves);
}

// ------------------------------------------------------------ lists

std::string OpeningEntryPage(const TORVO_DbAccess_Custom& owner, const std::string& json,
                             const OpeningEntryList& list) {
    // Error and empty replies carry the same page, total and sum keys as a full one, all 0.
    const auto zeros = [&](int code, std::string_view message) {
        Json reply = NoRecordsReply(code, message);
        reply["page"] = 0;
        reply["total"] = 0;
        for (const auto& sum : list.query.sums) reply[sum.first] = 0;
        return reply;
    };
    const ActionFrame frame{
        .required = {"page", "Rows"}, .badInput = zeros(2, msg::kBadInput), .failure = zeros(1, kListFailed)};
    return RunAction(json, frame, [&](const Json& request) {
        ListQuery query = list.query;
        if (list.filters) {
            const Filters filters = list.filters(request);
            // Parameters bind by position, so the filter's values follow the query's own, just as
            // its text follows the inner part.
            query.inner += filters.where();
            query.params.insert(query.params.end(), filters.params().begin(), filters.params().end());
        }
        // Page 0 is the first page; the reply echoes what was asked.
        Json asked = request;
        std::int64_t number = -1;
        // A request for page 0 reads page 1 but is answered as page 0; an unreadable page stays as
        // sent for PageRequest to handle.
        const bool pageZero = parseInt64Text(request.S("page"), number) && number == 0;
        if (pageZero) asked["page"] = 1;
        const auto page = PageRequest::Read(asked);
        PagedResult result;
        try {
            result = RunPagedList(owner.db(), query, page);
        } catch (const DecryptFailed&) {
            throw Refusal(zeros(1, msg::kDecryptFailed));
        }
        if (result.rows.isEmpty()) return zeros(0, msg::kNoInfo);
        // Names go in before the rows become JSON. No connection is passed, so the cache is
        // created here if it does not exist yet.
        list.names.fill(result.rows);
        Json reply = Reply(0, msg::kGot);
        reply["page"] = pageZero ? std::int64_t{0} : page.page;
        reply["total"] = result.total;
        for (const auto& [key, value] : result.sums) {
            // Sums listed in wholeSums are sent as integers, with halves rounded away from zero:
            // 2.5 becomes 3.
            const bool whole = std::find(list.wholeSums.begin(), list.wholeSums.end(), key) != list.wholeSums.end();
            if (whole) {
                reply[key] = static_cast<std::int64_t>(std::llround(value));
            } else {
                reply[key] = value;
            }
        }
        reply["Records"] = owner.DataSetToJsonForGrid(result.rows);
        return reply;
    });
}

Json OpeningEntryRecord(const TORVO_DbAccess_Custom& owner, const std::string& sql, const std::string& jldm,
                        const std::vector<std::string>& decrypt) {
    DataSet rows;
    const int n = owner.db().ExeSQL(rows, sql, SqlParams{jldm});
    if (n < 0) throw std::runtime_error("the entry " + jldm + " cannot be read");
    if (n == 0) return Reply(1, msg::kNotFound);
    DataSet plain;
    // rows is moved from here, so the reply is built from plain.
    if (!TORVO_Encoder::DecryptDataSet(std::move(rows), decrypt, plain)) return Reply(1, msg::kDecryptFailed);
    Json reply = Reply(0, msg::kGot);
    reply["Records"] = owner.DataSetToJsonForGrid(plain);
    return reply;
}

std::string OpeningEntrySingle(const TORVO_DbAccess_Custom& owner, const std::string& json, const std::string& sql,
                               const std::vector<std::string>& decrypt) {
    return RunAction(json, {.required = {"jldm"}, .failure = Reply(1, kListFailed)},
                     [&](const Json& request) { return OpeningEntryRecord(owner, sql, request.S("jldm"), decrypt); });
}

std::string OpeningBalanceReply(TORVO_BaseDataModule& db, const std::string& bh) {
    return RunAction({.failure = Reply(1, kListFailed)}, [&] {
        DataSet row;
        const int n = db.ExeSQL(row, "SELECT a16 AS je FROM t01a08 WHERE bh = ?", SqlParams{bh});
        if (n < 0) throw std::runtime_error("the opening balance of " + bh + " cannot be read");
        Json reply = Reply(0, msg::kGot);
        // An account that does not exist answers 0 with the success code; a failed read throws
        // instead, so it cannot pass for a zero balance.
        reply["je"] = n > 0 ? row.field("je").asFloat() : 0.0;
        return reply;
    });
}

}  // namespace orvo
