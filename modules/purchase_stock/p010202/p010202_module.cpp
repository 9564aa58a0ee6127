// The cash rebate (type "104"): a rebate a supplier grants in money. The
// head keeps the rebate amount (a4) and the amount received (a5) into the
// money account kmdm on its day; the one line names the product and the
// rebate item (a7). The rebate list shows and deletes it. A cash rebate moves
// no stock: it records no last prices and asks for no cost recomputation.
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

constexpr char kCashRebate[] = "104";
constexpr char kNoSuchLine[] = "指定商品不存在";
// Our own wording: money received must name the account it went into.
constexpr char kNoReceivingAccount[] = "请选择收款账户！";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t02a01",
        .lineTable = "t02a02",
        .types = {kCashRebate},
        .headColumns = {{"gysdm", "gysdm"}, {"zydm", "zydm"}, {"kmdm", "kmdm"}, {"a5", "skje"}, {"a9", "bz"}},
        .encrypted = {"a9"},
        .lineColumns = {"spdm", "a1", "a2", "a3", "kpdwdm", "a5", "a6", "a7", "a8"},
        // The rebate amount travels with the line but belongs to the head.
        .lineIgnored = {"id", "a4", "djbh", "fxje"},
    };
    return layout;
}

const Json& RebateLine(const Json& request) {
    const auto* lines = LinesOf(request);
    if (!lines || lines->empty() || !lines->front().isObject()) throw MalformedRequest("a rebate without its line");
    return lines->front();
}

std::string RebateDate(const Json& request) {
    return RequiredDate(request, "fxdate");
}

// The head values of a save: date, product, rebate amount, and the day of
// the money received, which must name an existing account. `storedDay` is
// the day an edited rebate keeps when the page sends none.
RowValues HeadValues(TORVO_BaseDataModule& db, const Json& request, const Json& line, const std::string& date,
                     const std::string& storedDay = "") {
    RowValues values;
    values.set("djdate", date);
    values.set("spdm", line.S("spdm"));
    double amount = 0, received = 0;
    if (const std::string text = line.S("fxje"); !text.empty())
        amount = RequiredLedgerNumber(text, "the rebate amount is no number");
    values.set("a4", line.S("fxje").empty() ? SqlValue() : SqlValue(amount));
    if (const std::string text = request.S("skje"); !text.empty())
        received = RequiredLedgerNumber(text, "the amount received is no number");
    if (received != 0 && !IsChartAccount(db, request.S("kmdm"))) throw Refusal(2, kNoReceivingAccount);
    if (const std::string day = request.S("skdate"); !day.empty()) {
        const auto receivedOn = LedgerDate(day);
        if (!receivedOn) throw MalformedRequest("a receipt date that is no date: " + day);
        values.set("sfkdate", *receivedOn);
    } else if (received != 0 && storedDay.empty()) {
        values.set("sfkdate", date);
    }
    return values;
}

// The rebate's head with its line; glsl is the quantity of the document
// already given box and lot numbers.
constexpr char kDocument[] =
    "SELECT a.djbh, (SELECT total(c.a1) FROM t01a25 c WHERE c.djbh = a.djbh) AS glsl, a.djtypebh, a.gysdm, "
    "a.djdate AS fxdate, a.ckdm, '' AS jsrmc, a.zydm, a.czydm, a.a4 AS fxje, a.a5 AS skje, '' AS zdrmc, a.kmdm, "
    "a.sfkdate AS skdate, b.a7 AS flxm, b.id, b.mxguid, a.a9 AS bz, b.spdm, '' AS gysmc, '' AS spmc, '' AS zhmc "
    "FROM t02a01 a LEFT JOIN t02a02 b ON a.djbh = b.djbh "
    "WHERE a.djbh = ? AND a.djtypebh = '104' ORDER BY b.id DESC LIMIT 1";

class Tp010202_db : public TORVO_DbAccess_Custom {
public:
    // A new cash rebate: number from its date, the line with a fresh key,
    // the head with the logged-in operator; answers the line's id.
    std::string Add(const std::string& json) override {
        return RunAction(json, SaveFrame({"fxdate"}, Reply(2, msg::kAddFailed)), [&](const Json& request) {
            const Json& line = RebateLine(request);
            const std::string date = RebateDate(request);
            RowValues values = HeadValues(db(), request, line, date);
            values.set("djtypebh", kCashRebate);
            values.set("czydm", USERINFO.Code);
            values.set("a6", 0.0);
            values.set("a10", 0.0);

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kCashRebate, date);
            const std::string key = save.InsertLine(number, line);
            save.InsertHead(number, request, values);
            save.Commit();
            DataSet stored;
            if (db().ExeSQL(stored, "SELECT id FROM t02a02 WHERE mxguid = ?", SqlParams{key}) <= 0)
                throw std::runtime_error("the rebate's line is not stored");
            stored.first();
            Json reply = Reply(0, msg::kAdded);
            reply["id"] = stored.field("id").asInteger();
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
                            "SELECT b.sfkdate FROM t02a02 a JOIN t02a01 b ON b.djbh = a.djbh "
                            "WHERE a.mxguid = ? AND a.djbh = ? AND b.djtypebh = '104'",
                            SqlParams{line.S("mxguid"), number}) < 0)
                throw std::runtime_error("cannot read the rebate");
            if (found.isEmpty()) throw Refusal(1, kNoSuchLine);
            found.first();
            const RowValues values =
                HeadValues(db(), request, line, RebateDate(request), found.field("sfkdate").asString());

            DocumentSave save(db(), Layout());
            save.UpdateLine(number, line);
            save.UpdateHead(number, request, values);
            save.Commit();
            return Reply(0, msg::kEdited);
        });
    }

    // One cash rebate for the entry form, with the names of its codes.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"},
                                .badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = EmptyListReply()};
        return RunAction(json, frame, [&](const Json& request) {
            DataSet rows;
            if (db().ExeSQL(rows, kDocument, SqlParams{request.S("djbh")}) < 0)
                throw std::runtime_error("rebate failed");
            if (rows.isEmpty()) return EmptyListReply();
            NameFiller()
                .column("jsrmc", "zydm", {NameSource::Staff})
                .column("zdrmc", "czydm", {NameSource::Operators})
                .column("zhmc", "kmdm", {NameSource::MoneyAccounts})
                .decrypted("bz")
                .fill(rows);
            rows.first();
            Json reply = Reply(0, " ");
            for (const char* key : {"fxdate", "gysmc", "jsrmc", "skje", "skdate", "zdrmc", "bz"})
                reply[key] = rows.field(key).asString();
            reply["skzh"] = rows.field("zhmc").asString();
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

private:
    static ActionFrame SaveFrame(std::vector<std::string> required, Json failure) {
        // A line member the table cannot take fails the save as such.
        return {.required = std::move(required), .failure = std::move(failure), .badValueIsFailure = true};
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp010202",
    .title = "采购返货管理",
    .modelName = "TP0113",
    .serves = {"Add", "Edit", "GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp010202_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
