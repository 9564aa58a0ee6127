// The accrual payment: pays out, from one money account, what the accrual
// rules of one handler have accrued. A head in t05a14 (type "1002") and one
// line per rule paid in t05a15. The page asks which rules of the handler
// still owe something on the payment day (DoOthers), stores the amounts paid
// (Add), loads a payment (GetList) and changes it (Edit); the payment list
// deletes it. What a rule owes is read from the view MayCurrency after the
// rule engine has brought the generated accrual documents up to date.
//
// The head's total is the sum of its stored lines; a line amount of 0 or
// less is never stored, and a payment always keeps at least one line.
#include <stdexcept>

#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"
#include "modules/accrual_payroll/accruals/accrual_common.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::accruals;

constexpr char kType[] = "1002";
constexpr char kListFailed[] = "取得失败";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t05a14",
        .lineTable = "t05a15",
        .types = {kType},
        .headColumns = {{"djdate", "djdate"}, {"kmdm", "kmdm"}, {"zydm", "zydm"}, {"fykm", "fykmdm"}, {"a2", "bz"}},
        .encrypted = {"a2"},
        .lineColumns = {"gzguid", "a1"},
        .totals = {{"a1", "total(a1)"}},
    };
    return layout;
}

// An amount paid as the request holds it; no number is bad input.
double Amount(const Json& element) {
    return RequiredLedgerNumber(element.S("bczfje"), "an amount paid that is no number");
}

Json LineOf(const char* keyColumn, const std::string& key, double amount) {
    Json line = Json::object();
    line[keyColumn] = key;
    line["a1"] = amount;
    return line;
}

// What each rule owes on a day (?1): one row per rule that has a row of
// the view dated on or before it.
constexpr char kOwed[] =
    "SELECT gzguid, round(total(je), 8) AS zje FROM MayCurrency WHERE djdate <= ?1 GROUP BY gzguid";

Json DocumentReply(std::int64_t id, const std::string& djbh) {
    Json reply = Reply(0, msg::kSaved);
    reply["id"] = id;
    reply["djbh"] = djbh;
    return reply;
}

class Tp050701_db : public TORVO_DbAccess_Custom {
public:
    // The rules of the handler "zydm" that owe something on "djdate",
    // narrowed to the account "fykmdm" when it is given.
    std::string DoOthers(const std::string& json) override {
        const ActionFrame frame{.required = {"zydm", "djdate"},
                                .badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = NoRecordsReply(2, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string date = RequiredCalendarDate(request, "djdate");
            ExeAllYTGZ("1", &db());
            Filters filters;
            filters.equals("r.jsrdm", request.S("zydm"));
            filters.equals("r.kmdm", request.S("fykmdm"));
            const std::string sql =
                "SELECT r.gzguid, r.kmdm, '' AS kmmc, r.kmdm AS fykm, r.kmdm AS fykmdm, r.ytdx, '' AS ytdxmc, "
                "r.jsrdm, s.zje AS kzfje, s.zje AS kzfjeyc, k.a3 AS fykmmc FROM t05a10 r JOIN (" +
                std::string(kOwed) + ") s ON s.gzguid = r.gzguid LEFT JOIN t01a08 k ON k.kmdm = r.kmdm" +
                filters.where() + " AND s.zje > 0 ORDER BY r.id";
            SqlParams params{date};
            params.insert(params.end(), filters.params().begin(), filters.params().end());
            DataSet rows;
            const int n = db().ExeSQL(rows, sql, params);
            if (n < 0) throw std::runtime_error("the payable rules cannot be read");
            if (n == 0) return NoRecordsReply(0, " ");
            NameFiller().column("kmmc", "kmdm", {NameSource::AccountFullNames}).fill(rows);
            FillObjectNames(rows);
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

    // A new payment of the lines with an amount above 0, each paying an
    // accrual rule; a request without such a line stores nothing and draws
    // no number.
    std::string Add(const std::string& json) override {
        return RunAction(json, {.required = {"djdate"}}, [&](const Json& request) {
            const std::string date = RequiredDate(request, "djdate");
            const std::vector<Json>* elements = LinesOf(request);
            if (!elements) throw BadRequest("a payment without Records");
            std::vector<Json> lines;
            for (const Json& element : *elements) {
                if (!element.isObject()) throw BadRequest("a line that is no object");
                const double amount = Amount(element);
                if (amount <= 0) continue;
                const std::string gzguid = element.S("gzguid");
                if (gzguid.empty() || QueryNumber(db(), "SELECT count(*) FROM t05a10 WHERE gzguid = ?", {gzguid}) == 0)
                    throw BadRequest("a line paying no accrual rule");
                lines.push_back(LineOf("gzguid", gzguid, amount));
            }
            if (lines.empty()) throw Refusal(2, msg::kSaveFailed);

            DocumentSave save(db(), Layout());
            const std::string djbh = save.NewNumber(kType, date);
            save.InsertLines(djbh, lines);
            RowValues own;
            own.set("djdate", date).set("djtypebh", kType).set("czydm", USERINFO.Code);
            const std::int64_t id = save.InsertHead(djbh, request, own);
            save.KeepTotals(djbh);
            save.Commit();
            return DocumentReply(id, djbh);
        });
    }

    // Changes the head and the amounts of the payment's own lines: an
    // amount above 0 changes its line, any other deletes it. A line of
    // another payment, or none, fails the edit; so does an edit that would
    // leave the payment without lines.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh", "djdate"}, .failure = Reply(2, msg::kEditFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string djbh = request.S("djbh");
            const std::string date = RequiredDate(request, "djdate");
            const std::vector<Json>* elements = LinesOf(request);
            if (!elements || elements->empty()) throw Refusal(2, msg::kEditFailed);
            for (const Json& element : *elements) {
                if (!element.isObject()) throw BadRequest("a line that is no object");
                Amount(element);
            }
            const auto stored = FindDocument(db(), Layout(), djbh);
            if (!stored) throw Refusal(1, msg::kNotFound);

            DocumentSave save(db(), Layout());
            for (const Json& element : *elements) {
                const double amount = Amount(element);
                const std::string mxguid = element.S("mxguid");
                if (amount > 0)
                    save.UpdateLine(djbh, LineOf("mxguid", mxguid, amount));
                else
                    save.DeleteLine(djbh, mxguid);
            }
            if (!HasLines(db(), Layout(), djbh)) throw Refusal(2, msg::kEditFailed);
            RowValues own;
            own.set("djdate", date);
            save.UpdateHead(djbh, request, own);
            save.KeepTotals(djbh);
            save.Commit();
            return DocumentReply(stored->id, djbh);
        });
    }

    // One payment with its lines and, per line, what the rule owed on the
    // payment day before this payment.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"},
                                .badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = NoRecordsReply(2, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string djbh = request.S("djbh");
            ExeAllYTGZ("1", &db());
            const std::string sql =
                "SELECT ifnull(r.gzguid, '') AS gzguid, ifnull(l.mxguid, '') AS mxguid, h.djdate, h.djbh, h.kmdm, "
                "'' AS kmmc, h.zydm, '' AS zymc, ifnull(r.kmdm, '') AS fykm, h.fykm AS fykmdm, fk.a3 AS fykmdmmc, "
                "ifnull(r.ytdx, '') AS ytdx, '' AS ytdxmc, ifnull(r.jsrdm, '') AS jsrdm, s.zje AS kzfje, "
                "s.zje AS kzfjeyc, l.a1 AS bczfje, l.a1 AS bczfjeyc, h.czydm, '' AS czymc, h.a2 AS bz, "
                "rk.a3 AS fykmmc "
                "FROM t05a14 h LEFT JOIN t05a15 l ON l.djbh = h.djbh LEFT JOIN t05a10 r ON r.gzguid = l.gzguid "
                "LEFT JOIN (SELECT gzguid, round(total(je), 8) AS zje FROM MayCurrency WHERE djdate <= "
                "(SELECT djdate FROM t05a14 WHERE djbh = ?1) AND djbh <> ?1 "
                "AND gzguid IN (SELECT gzguid FROM t05a15 WHERE djbh = ?1) GROUP BY gzguid) s ON s.gzguid = r.gzguid "
                "LEFT JOIN t01a08 fk ON fk.kmdm = h.fykm LEFT JOIN t01a08 rk ON rk.kmdm = r.kmdm "
                "WHERE h.djbh = ?1 ORDER BY l.id";
            DataSet rows;
            const int n = db().ExeSQL(rows, sql, SqlParams{djbh});
            if (n < 0) throw std::runtime_error("the payment cannot be read");
            if (n == 0) return NoRecordsReply(0, " ");
            NameFiller().decrypted("bz").fill(rows);
            FillObjectNames(rows);
            Json reply = Reply(0, msg::kGot);
            for (const char* key :
                 {"djdate", "kmmc", "kmdm", "zymc", "zydm", "fykmdmmc", "fykmdm", "czymc", "czydm", "bz"})
                reply[key] = rows.field(key).asString();
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050701",
    .title = "预提费用支付单维护",
    .description = "预提支付管理",
    .serves = {"DoOthers", "Add", "Edit", "GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp050701_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
