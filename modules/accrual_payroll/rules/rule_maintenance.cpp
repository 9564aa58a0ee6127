/*
 * Turns the JSON requests of the rule forms and rule lists into reads and writes of the tables a
 * RuleKind names, so one set of functions serves both kinds. Table names go into the SQL text from
 * the RuleKind, while request values travel as bound parameters. A save converts and checks its
 * input first, then writes the rule and its tiers in one SaveTransaction, and runs the engine only
 * after the commit. Errors leave the action lambdas as exceptions, so a failure midway never
 * reaches Commit.
 */
#include "modules/accrual_payroll/rules/rule_maintenance.h"

#include <stdexcept>

#include "base/book/numbering.h"
#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "common/jsonhelper.h"

namespace orvo::rules {

namespace {

constexpr char kSaved[] = "取得成功！";  // what the rule form answers a save
constexpr char kQueryFailed[] = "SQL语句执行失败！";

// The rule columns a save writes, each from its request key: the page
// sends the basis as "slje", the source as "ytfs", the account as "fykmdm".
const std::vector<ColumnKey> kRuleColumns = {
    {"gzname", "gzname"}, {"kmdm", "fykmdm"}, {"jsrdm", "jsrdm"}, {"ytfs", "slje"}, {"celj", "celj"},
    {"ytsj", "ytsj"},     {"yttype", "ytfs"}, {"khdm", "khdm"},   {"spdm", "spdm"}, {"zydm", "zydm"},
    {"sdate", "sdate"},   {"edate", "edate"}, {"a1", "a1"},       {"zt", "zt"}};
// TierValues also takes its mandatory columns from this list, so a column added here becomes
// required in every tier.
const std::vector<ColumnKey> kTierColumns = {{"snum", "start"}, {"enum", "end"}, {"ytbl", "ytbl"}};

// True for a column that is absent as well as for one holding null; an empty string counts as a
// value.
bool IsNull(const SqlValue* v) { return !v || std::holds_alternative<std::monostate>(*v); }

// Only a non-zero integer is true. Null, an absent column or text such as "1" gives false, so the
// flag must already have been converted by CopyMembers.
bool TrueValue(const SqlValue* v) {
    return v && std::holds_alternative<std::int64_t>(*v) && std::get<std::int64_t>(*v) != 0;
}

// The rule's columns from the request, every value converted by its
// column's type: the enabled and progressive flags must read as true or
// false, the dates as dates, the timing as one the engine knows. The
// accrual object is the non-empty ones of customer, product and salesman
// joined by "|".
RowValues RuleValues(TORVO_BaseDataModule& db, const RuleKind& kind, const Json& request) {
    // "a1" is stored encrypted; ListRules names it in its decrypt list, and the two must stay in
    // step.
    RowValues values =
        CopyMembers(db, request, {.table = kind.rules, .encrypted = {"a1"}}, kRuleColumns, MissingKey::Cleared);
    for (const char* column : {"celj", "zt", "sdate", "edate"})
        if (IsNull(values.find(column))) throw BadRequest(std::string("rule without ") + column);
    // The timing is compared as request text, so "01" or an empty string is refused.
    const std::string ytsj = request.S("ytsj");
    if (ytsj != "0" && ytsj != "1" && ytsj != "2" && ytsj != "3") throw BadRequest("unknown timing " + ytsj);
    std::string ytdx;
    // The order of the keys is part of the stored value: customer "C1", no product and salesman
    // "S2" give "C1|S2". ListRules compares its "ytdx" filter with that whole string, so another
    // order would stop matching rows already saved.
    for (const char* key : {"khdm", "spdm", "zydm"}) {
        const std::string code = request.S(key);
        if (code.empty()) continue;
        if (!ytdx.empty()) ytdx += "|";
        ytdx += code;
    }
    values.set("ytdx", ytdx);
    return values;
}

// The tiers of the request's "Records", in order; a tier whose lower
// bound, upper bound or rate is missing or no number is bad input.
std::vector<RowValues> TierValues(TORVO_BaseDataModule& db, const RuleKind& kind, const Json& request) {
    const Json* records = request.find("Records");
    // A missing "Records" is bad input, but an empty array passes: AddRule then stores a rule
    // without tiers, and EditRule leaves the existing tiers alone.
    if (!records || !records->isArray()) throw BadRequest("no tiers array");
    std::vector<RowValues> tiers;
    for (const Json& tier : records->items()) {
        if (!tier.isObject()) throw BadRequest("tier is no object");
        RowValues values = CopyMembers(db, tier, {.table = kind.tiers}, kTierColumns, MissingKey::Cleared);
        for (const auto& column : kTierColumns)
            if (IsNull(values.find(column.column))) throw BadRequest("tier without " + column.key);
        tiers.push_back(std::move(values));
    }
    return tiers;
}

// Must run inside the caller's open transaction, since a throw partway leaves earlier tiers
// inserted. The rows are completed in place: all share the rule's gzguid, and each gets an mxguid
// of its own.
void InsertTiers(TORVO_BaseDataModule& db, const RuleKind& kind, const std::string& gzguid,
                 std::vector<RowValues>& tiers) {
    for (RowValues& tier : tiers) {
        const std::string key = MakeGuid();
        if (key.empty()) throw std::runtime_error("no tier key");
        tier.set("gzguid", gzguid);
        tier.set("mxguid", key);
        InsertRow(db, kind.tiers, tier);
    }
}

// EditRule and SwitchRule ignore the row count of UpdateRow, so this check is what produces their
// "not found" answer. A negative result is a failed query and throws, so that it is not mistaken
// for a missing rule.
bool RuleExists(TORVO_BaseDataModule& db, const RuleKind& kind, const std::string& gzguid) {
    DataSet found;
    const int n = db.ExeSQL(found, "SELECT 1 FROM " + kind.rules + " WHERE gzguid = ?", SqlParams{gzguid});
    if (n < 0) throw std::runtime_error("rule not read");
    return n > 0;
}

// After the commit: an enabled rule is generated again. The engine logs
// its own failure; the saved rule stays.
void RunEnabled(TORVO_BaseDataModule& db, const RuleKind& kind, const std::string& gzguid, bool enabled) {
    // The engine's result is not looked at, so the caller still reports the save as done. For a
    // disabled rule nothing happens here, and documents generated earlier are not removed.
    if (enabled) ExeYTByGZ(gzguid, kind.engineType, &db);
}

// Whether any of the references names the rule.
bool Referenced(TORVO_BaseDataModule& db, const std::vector<RuleReference>& refs, const std::string& gzguid) {
    // Without a reference the SQL below would have no expression to select.
    if (refs.empty()) return false;
    std::string sql = "SELECT ";
    SqlParams params;
    // Each reference adds one EXISTS and one parameter, which keeps placeholders and values equal
    // in number. The two usedBy entries of the commission rules give "EXISTS (...) OR EXISTS
    // (...)" with gzguid bound twice.
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (i) sql += " OR ";
        sql += "EXISTS (SELECT 1 FROM " + refs[i].table + " WHERE " + refs[i].column + " = ?)";
        params.emplace_back(gzguid);
    }
    DataSet found;
    // A SELECT without FROM yields one row, so zero rows is a failure too. Throwing, instead of
    // answering false, keeps DeleteRule from going on when the references could not be read.
    if (db.ExeSQL(found, sql + " AS used", params) <= 0) throw std::runtime_error("references not read");
    found.first();
    return found.field("used").asInteger() != 0;
}

Json FlagReply(int flag, int code, const char* message) {
    Json reply = Reply(code, message);
    reply["flag"] = flag;
    return reply;
}

Json ListReply(int code, const char* message) {
    Json reply = NoRecordsReply(code, message);
    reply["total"] = 0;
    return reply;
}

}  // namespace

std::string AddRule(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json) {
    return RunAction(json, {.required = {"sdate", "edate"}}, [&](const Json& request) {
        TORVO_BaseDataModule& db = owner.db();
        RowValues values = RuleValues(db, kind, request);
        std::vector<RowValues> tiers = TierValues(db, kind, request);
        const std::string gzguid = MakeGuid();
        if (gzguid.empty()) throw std::runtime_error("no rule key");
        // The key is not among kRuleColumns and is set only here, so an edit cannot change it.
        values.set("gzguid", gzguid);

        SaveTransaction tx(db);
        InsertTiers(db, kind, gzguid, tiers);
        InsertRow(db, kind.rules, values);
        if (!tx.Commit()) throw std::runtime_error("rule not committed");
        // Runs after the commit so that a failure in the engine cannot undo the saved rule.
        RunEnabled(db, kind, gzguid, TrueValue(values.find("zt")));
        return Reply(0, kSaved);
    });
}

std::string EditRule(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json) {
    return RunAction(json, {.required = {"gzguid", "sdate", "edate"}}, [&](const Json& request) {
        TORVO_BaseDataModule& db = owner.db();
        const std::string gzguid = request.S("gzguid");
        RowValues values = RuleValues(db, kind, request);
        std::vector<RowValues> tiers = TierValues(db, kind, request);
        if (!RuleExists(db, kind, gzguid)) throw Refusal(1, msg::kNotFound);

        SaveTransaction tx(db);
        // Tiers are replaced as a set, never merged: a rule with three tiers that is sent two ends
        // with those two, under new mxguid keys.
        if (!tiers.empty()) {
            tx.exec("DELETE FROM " + kind.tiers + " WHERE gzguid = ?", {gzguid});
            InsertTiers(db, kind, gzguid, tiers);
        }
        UpdateRow(db, kind.rules, "gzguid", gzguid, values);
        if (!tx.Commit()) throw std::runtime_error("rule not committed");
        RunEnabled(db, kind, gzguid, TrueValue(values.find("zt")));
        return Reply(0, kSaved);
    });
}

std::string RuleInUse(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json) {
    return RunAction(json, {.badInput = FlagReply(-1, 2, msg::kBadInput), .failure = FlagReply(-1, 2, kQueryFailed)},
                     [&](const Json& request) {
                         // usedBy is wider than keepsFromDelete. An accrual rule named only in
                         // t05a12 answers 4 here, yet DeleteRule removes it together with those
                         // documents.
                         const bool used = Referenced(owner.db(), kind.usedBy, request.S("gzguid"));
                         return FlagReply(used ? 4 : 3, 0, msg::kNoInfo);
                     });
}

std::string ListRules(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json) {
    return RunAction(
        json, {.badInput = ListReply(2, msg::kBadInput), .failure = ListReply(2, kQueryFailed)},
        [&](const Json& request) {
            const PageRequest page = PageRequest::Read(request, "Rows");
            Filters filters;
            if (kind.withAccount) filters.equals("gz.kmdm", request.S("kmdm"));
            // "zydm" filters by the handler, not by the rule's salesman.
            filters.equals("gz.jsrdm", request.S("zydm"));
            // Matches the whole joined object, so "C1" does not find a rule stored as "C1|S2".
            if (kind.withAccount) filters.equals("gz.ytdx", request.S("ytdx"));

            // The aliases reverse the mapping of kRuleColumns: column yttype leaves as "ytfs" and
            // column ytfs as "slje", so the list speaks the same keys as the form.
            ListQuery query;
            // The object sorts by its first code that is not empty; the
            // names are filled once the page is read.
            query.inner = "SELECT gz.id, gz.gzguid, gz.gzname, gz.yttype AS ytfs, gz.ytfs AS slje, '' AS dx, '' AS " +
                          kind.emptyColumn +
                          ", gz.jsrdm, '' AS jsrmc, gz.ytsj, gz.sdate, gz.edate, gz.zt, gz.a1, gz.khdm, '' AS khmc, "
                          "gz.spdm, '' AS spmc, gz.zydm, '' AS zymc, gz.celj, "
                          "coalesce(nullif(gz.khdm, ''), nullif(gz.spdm, ''), nullif(gz.zydm, '')) AS dxdm" +
                          std::string(kind.withAccount ? ", gz.kmdm AS fykmdm, ifnull(kjkm.a3, '') AS fykmmc" : "") +
                          " FROM " + kind.rules + " gz" +
                          (kind.withAccount ? " LEFT JOIN t01a08 kjkm ON kjkm.kmdm = gz.kmdm" : "") + filters.where();
            query.params = filters.params();
            query.sortable = {"gzguid", "gzname", "ytfs", "slje", "jsrdm", "ytsj", "sdate",
                              "edate",  "zt",     "khdm", "spdm", "zydm",  "celj"};
            // These two columns are selected only for kinds with an account, so they can be sorted
            // by only then.
            if (kind.withAccount) {
                query.sortable.push_back("fykmdm");
                query.sortable.push_back("fykmmc");
            }
            query.nameSort = {{"dx", "dxdm"}, {"jsrmc", "jsrdm"}};
            query.decrypt = {"a1"};

            PagedResult result = RunPagedList(owner.db(), query, page);
            if (result.total == 0) return ListReply(0, msg::kNoInfo);
            DataSet& rows = result.rows;
            // Served only for sorting and is dropped before the rows become the reply.
            rows.removeField("dxdm");
            // The query returns the name columns as '', so the loop below, which joins them into
            // "dx", has to come after this fill.
            NameFiller().column("jsrmc", "jsrdm", {NameSource::Staff}).fill(rows);
            for (rows.first(); !rows.eof(); rows.next()) {
                // Names "A", none and "B" give "A-B"; the stored codes use "|" instead.
                std::string dx;
                for (const char* name : {"khmc", "spmc", "zymc"}) {
                    const std::string text = rows.field(name).asString();
                    if (text.empty()) continue;
                    if (!dx.empty()) dx += "-";
                    dx += text;
                }
                rows.edit();
                rows.field("dx").setString(dx);
                rows.post();
            }
            // A page past the end has no rows although the total is above 0; the reply then
            // carries no records from here but still the real total.
            Json reply = rows.isEmpty() ? EmptyListReply() : Reply(0, msg::kGot);
            if (!rows.isEmpty()) reply["Records"] = owner.DataSetToJsonForGrid(rows);
            reply["total"] = result.total;
            return reply;
        });
}

std::string SwitchRule(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json) {
    return RunAction(json, {.required = {"gzguid", "zt"}}, [&](const Json& request) {
        TORVO_BaseDataModule& db = owner.db();
        const std::string gzguid = request.S("gzguid");
        // Only "zt" is copied, so the rule's other columns keep their values.
        const RowValues values = CopyMembers(db, request, {.table = kind.rules}, {{"zt", "zt"}}, MissingKey::Cleared);
        if (!RuleExists(db, kind, gzguid)) throw Refusal(1, msg::kNotFound);
        SaveTransaction tx(db);
        UpdateRow(db, kind.rules, "gzguid", gzguid, values);
        if (!tx.Commit()) throw std::runtime_error("switch not committed");
        RunEnabled(db, kind, gzguid, TrueValue(values.find("zt")));
        return Reply(0, kSaved);
    });
}

std::string DeleteRule(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json) {
    return RunAction(json, {.required = {"gzguid"}, .failure = Reply(2, msg::kDeleteFailed)}, [&](const Json& request) {
        TORVO_BaseDataModule& db = owner.db();
        const std::string gzguid = request.S("gzguid");
        SaveTransaction tx(db);
        // Checked before the first delete, so a refused rule loses nothing.
        if (Referenced(db, kind.keepsFromDelete, gzguid)) throw Refusal(3, msg::kReferenced);
        tx.exec("DELETE FROM " + kind.rules + " WHERE gzguid = ?", {gzguid});
        tx.exec("DELETE FROM " + kind.tiers + " WHERE gzguid = ?", {gzguid});
        // The lines are found through their heads and must go first; with the heads already
        // deleted the subquery would be empty and the lines would stay behind.
        tx.exec("DELETE FROM " + kind.lines + " WHERE djbh IN (SELECT djbh FROM " + kind.heads + " WHERE gzguid = ?)",
                {gzguid});
        tx.exec("DELETE FROM " + kind.heads + " WHERE gzguid = ?", {gzguid});
        if (!tx.Commit()) throw std::runtime_error("delete not committed");
        return Reply(0, msg::kDeleted);
    });
}

}  // namespace orvo::rules
