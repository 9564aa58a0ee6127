// The goods rebate (type "103"): goods a supplier grants as a rebate,
// received into a warehouse, valued at quantity x price, with an optional
// invoice and an amount paid with it (the invoicing fee). A rebate is a
// one-line purchase document in t02a01/t02a02: of the lines a page sends
// only the first is the rebate's. The rebate list shows and deletes it.
//
// The head's quantity, amount, invoiced amount and invoice flag are those of
// the stored line. A rebate bought with an invoice records the last prices
// of the product from the supplier; a new rebate asks for the monthly costs
// to be recomputed from its date (after an edit the page asks for it).
#include "base/book/last_prices.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kGoodsRebate[] = "103";
constexpr char kNoSuchLine[] = "指定商品不存在";
// Our own wording: an amount paid must name the money account it left.
constexpr char kNoPaymentAccount[] = "请选择付款账户！";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t02a01",
        .lineTable = "t02a02",
        .types = {kGoodsRebate},
        .headColumns = {{"gysdm", "gysdm"}, {"zydm", "zydm"}, {"ckdm", "ckdm"}, {"kmdm", "kmdm"},
                        {"a5", "fkje"}, {"a9", "bz"}},
        .encrypted = {"a9"},
        .lineColumns = {"spdm", "a1", "a2", "a3", "kpdwdm", "a4", "a5", "a6", "a7", "a8"},
        // The head's amounts sent with the line: the head takes them from
        // the stored line instead.
        .lineIgnored = {"id", "djbh", "kpje", "fhje"},
        .totals = {{"a2", "total(a1)"},
                   {"a4", "total(ifnull(a1, 0) * ifnull(a2, 0))"},
                   {"a8", "total(CASE WHEN a3 THEN ifnull(a4, 0) * ifnull(a5, 0) ELSE 0 END)"},
                   {"a7", "ifnull(max(CASE WHEN a3 THEN 1 ELSE 0 END), 0)"}},
    };
    return layout;
}

// The rebate's line: the first of the request's lines.
const Json& RebateLine(const Json& request) {
    const auto* lines = LinesOf(request);
    if (!lines || lines->empty() || !lines->front().isObject()) throw MalformedRequest("a rebate without its line");
    return lines->front();
}

std::string RebateDate(const Json& request) {
    return RequiredDate(request, "fhdate");
}

// The head values of a save: date, product, and the day of the amount paid
// with the rebate, which must name an existing account.
RowValues HeadValues(TORVO_BaseDataModule& db, const Json& request, const Json& line, const std::string& date) {
    RowValues values;
    values.set("djdate", date);
    values.set("spdm", line.S("spdm"));
    double paid = 0;
    if (const std::string text = request.S("fkje"); !text.empty())
        paid = RequiredLedgerNumber(text, "the amount paid is no number");
    if (paid != 0 && !IsChartAccount(db, request.S("kmdm"))) throw Refusal(2, kNoPaymentAccount);
    if (const std::string day = request.S("fkdate"); !day.empty()) {
        const auto paidOn = LedgerDate(day);
        if (!paidOn) throw MalformedRequest("a payment date that is no date: " + day);
        values.set("sfkdate", *paidOn);
    } else {
        values.set("sfkdate", paid != 0 ? SqlValue(date) : SqlValue());
    }
    return values;
}

// An invoiced rebate keeps the product's last prices from the supplier.
void RecordLastPrices(TORVO_BaseDataModule& db, const Json& request, const Json& line) {
    if (!line.B("a3")) return;
    if (!UpdateSpdjAndKpdjInfo(kGoodsRebate, line.S("spdm"), request.S("gysdm"), line.S("a2"), line.S("kpdwdm"),
                               line.S("a5"), &db))
        throw std::runtime_error("last prices not recorded");
}

// The rebate's line with the head's values; glsl is the quantity of the
// document already given box and lot numbers.
constexpr char kDocument[] =
    "SELECT a.id, a.mxguid, a.spdm, a.a1, a.a2, a.a3, a.kpdwdm, a.a4, a.a5, a.a6, a.a8, a.a7, '' AS kpdwmc, "
    "a.a1 * a.a2 AS fhje, a.a4 * a.a5 AS kpje, b.ckdm, b.gysdm, b.a9 AS bz, b.zydm, b.czydm, b.kmdm, "
    "'' AS zdrmc, '' AS ypmc, '' AS gysmc, '' AS zhmc, '' AS ckmc, "
    "(SELECT total(g.a1) FROM t01a25 g WHERE g.djbh = a.djbh) AS glsl, '' AS jsrmc, b.a5 AS fkje, "
    "b.djdate AS fhdate, b.sfkdate AS fkdate "
    "FROM t02a02 a JOIN t02a01 b ON a.djbh = b.djbh "
    "WHERE a.djbh = ? AND b.djtypebh = '103' ORDER BY a.id";

class Tp010201_db : public TORVO_DbAccess_Custom {
public:
    // A new goods rebate: number from its date, the line with a fresh key,
    // the head with the logged-in operator; answers the head's id.
    std::string Add(const std::string& json) override {
        return RunAction(json, SaveFrame({"fhdate"}, Reply(2, msg::kAddFailed)), [&](const Json& request) {
            const Json& line = RebateLine(request);
            const std::string date = RebateDate(request);
            RowValues values = HeadValues(db(), request, line, date);
            values.set("djtypebh", kGoodsRebate);
            values.set("czydm", USERINFO.Code);
            values.set("a6", 0.0);
            values.set("a10", 0.0);

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kGoodsRebate, date);
            save.InsertLine(number, line);
            const std::int64_t id = save.InsertHead(number, request, values);
            save.KeepTotals(number);
            RecordLastPrices(db(), request, line);
            save.Commit(date);
            Json reply = Reply(0, msg::kAdded);
            reply["id"] = id;
            return reply;
        });
    }

    // Rewrites the rebate's line (found by its key within the document the
    // line names) and its head; the operator who keyed it stays.
    std::string Edit(const std::string& json) override {
        return RunAction(json, SaveFrame({}, Reply(1, msg::kEditFailed)), [&](const Json& request) {
            const Json& line = RebateLine(request);
            const std::string number = line.S("djbh");
            if (line.S("mxguid").empty() || number.empty()) throw MalformedRequest("a rebate line without its keys");
            DataSet found;
            if (db().ExeSQL(found,
                            "SELECT b.id FROM t02a02 a JOIN t02a01 b ON b.djbh = a.djbh "
                            "WHERE a.mxguid = ? AND a.djbh = ? AND b.djtypebh = '103'",
                            SqlParams{line.S("mxguid"), number}) < 0)
                throw std::runtime_error("cannot read the rebate");
            if (found.isEmpty()) throw Refusal(1, kNoSuchLine);
            const std::string date = RebateDate(request);
            const RowValues values = HeadValues(db(), request, line, date);

            DocumentSave save(db(), Layout());
            save.UpdateLine(number, line);
            save.UpdateHead(number, request, values);
            save.KeepTotals(number);
            RecordLastPrices(db(), request, line);
            save.Commit();
            found.first();
            Json reply = Reply(0, msg::kEdited);
            reply["id"] = found.field("id").asInteger();
            return reply;
        });
    }

    // One rebate for the entry form. Beside the rows the reply carries the
    // head's codes under the name keys the form fills its pickers from, and
    // the rebate item under "bz".
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"},
                                .badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = EmptyListReply()};
        return RunAction(json, frame, [&](const Json& request) {
            DataSet rows;
            if (db().ExeSQL(rows, kDocument, SqlParams{request.S("djbh")}) < 0)
                throw std::runtime_error("rebate failed");
            if (rows.isEmpty()) return EmptyListReply();
            rows.first();
            Json reply = Reply(0, " ");
            reply["fhdate"] = rows.field("fhdate").asString();
            reply["gysmc"] = rows.field("gysdm").asString();
            reply["jsrmc"] = rows.field("zydm").asString();
            reply["ckmc"] = rows.field("ckdm").asString();
            reply["zhmc"] = rows.field("kmdm").asString();
            reply["fkje"] = rows.field("fkje").asString();
            reply["fkdate"] = rows.field("fkdate").asString();
            reply["zdrmc"] = rows.field("czydm").asString();
            reply["bz"] = rows.field("a7").asString();
            NameFiller()
                .column("ypmc", "spdm", {NameSource::Products})
                .column("jsrmc", "zydm", {NameSource::Staff})
                .column("zdrmc", "czydm", {NameSource::Operators})
                .column("zhmc", "kmdm", {NameSource::MoneyAccounts})
                .decrypted("bz")
                .fill(rows);
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

    // "flag" asks for the monthly costs to be recomputed from "djdate" (and
    // answers nothing); otherwise the last prices of a product from a
    // supplier.
    std::string DoOthers(const std::string& json) override {
        return RunTextAction(json, {}, [&](const Json& request) {
            if (request.B("flag")) {
                if (const auto date = DocumentDate(request.S("djdate"))) SetDjChange(*date);
                return std::string();
            }
            if (request.S("spdm").empty() || request.S("gysdm").empty())
                throw MalformedRequest("last prices without product or supplier");
            return GetTheLastSpdjAndKpdjInfo(kGoodsRebate, request.S("spdm"), request.S("gysdm"), &db());
        });
    }

private:
    static ActionFrame SaveFrame(std::vector<std::string> required, Json failure) {
        // A line member the table cannot take fails the save as such.
        return {.required = std::move(required), .failure = std::move(failure), .badValueIsFailure = true};
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp010201",
    .title = "采购反货单",
    .modelName = "TP0112",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp010201_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
