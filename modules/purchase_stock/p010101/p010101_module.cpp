// The purchase receipt (type "101"): goods bought from a supplier and
// received into a warehouse. One head row in t02a01, one row per line in
// t02a02; the purchase returns and the supplier rebates keep their documents
// in the same two tables.
//
// A line is bought with or without an invoice (a3); invoiced lines carry the
// invoicing unit, the invoice quantity and price and the input-tax rate.
// The head's quantity, amount, invoiced amount, invoiced flag and product
// list are always those of its stored lines. Saving a receipt records the
// last prices of each product from the supplier and asks for the monthly
// costs to be recomputed from the document's date.
#include "base/book/catalogue.h"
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

constexpr char kReceipt[] = "101";
constexpr char kAddFailed[] = "添加失败！";
constexpr char kEditFailed[] = "修改失败！";
// Our own wording: a paid amount must name the money account it left.
constexpr char kNoPaymentAccount[] = "请选择付款账户！";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t02a01",
        .lineTable = "t02a02",
        .types = {kReceipt},
        .headColumns = {{"gysdm", "gysdm"}, {"zydm", "zydm"}, {"ckdm", "ckdm"}, {"kmdm", "kmdm"},
                        {"sfkdate", "sfkdate"}, {"a5", "a5"}, {"a9", "a9"}, {"a11", "a11"}},
        .encrypted = {"a9"},
        .lineColumns = {"spdm", "a1", "a2", "a3", "kpdwdm", "a4", "a5", "a6", "a7", "a8"},
        // The columns of the document's own line list, sent back as loaded.
        .lineIgnored = {"id", "djbh", "daipiao", "cz", "kpdwmc", "spmc", "sunmoney", "glsl", "gysdm", "zydm",
                        "ckdm", "djdate", "sfkdate", "czydm", "jiner", "a9", "a11", "kmdm"},
        .lineFlag = "zt",
        .unknownFlagFails = false,  // a line without a flag is left as it is
        .totals = {{"a2", "total(a1)"},
                   {"a4", "total(ifnull(a1, 0) * ifnull(a2, 0))"},
                   {"a8", "total(CASE WHEN a3 THEN ifnull(a4, 0) * ifnull(a5, 0) ELSE 0 END)"},
                   {"a7", "ifnull(max(CASE WHEN a3 THEN 1 ELSE 0 END), 0)"}},
        .codeList = {"a1", "spdm"},
        .lineReferences = {"t01a25", "t02a03"},
        .documentReferences = {"t02a03", "t01a25"},
    };
    return layout;
}

// An amount paid with the document leaves a money account on a date: the
// account must exist, and the date defaults to the document's.
void CheckPayment(TORVO_BaseDataModule& db, const Json& request, const std::string& documentDate,
                  RowValues& values) {
    const double paid = request.D("a5");
    if (paid == 0) return;
    const std::string kmdm = request.S("kmdm");
    DataSet account;
    if (kmdm.empty() || db.ExeSQL(account, "SELECT 1 FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm}) <= 0)
        throw Refusal(2, kNoPaymentAccount);
    if (request.S("sfkdate").empty()) values.set("sfkdate", documentDate);
}

// The last prices of each product from the supplier, from a line as sent.
void RecordLastPrices(TORVO_BaseDataModule& db, const std::string& gysdm, const Json& line) {
    UpdateSpdjAndKpdjInfo(kReceipt, line.S("spdm"), gysdm, line.S("a2"), line.S("kpdwdm"), line.S("a5"), &db);
}

// The lines of one document with the head's values, for the entry form.
constexpr char kDocumentLines[] =
    "SELECT a.id, a.a8, a.djbh, a.mxguid, a.kpdwdm, a.spdm, a.a1, a.a2, "
    "CASE WHEN a.a3 THEN '是' ELSE '否' END AS daipiao, a.a4, a.a5, "
    "CASE WHEN a.a3 THEN ifnull(a.a4, 0) * ifnull(a.a5, 0) ELSE '' END AS a6, '' AS cz, '2' AS zt, "
    "'' AS kpdwmc, '' AS spmc, a.a1 * a.a2 AS sunmoney, c.a1 AS glsl, d.gysdm, d.zydm, d.ckdm, d.djdate, "
    "d.sfkdate, d.czydm, d.a5 AS jiner, d.a9, d.a11, d.kmdm "
    "FROM t02a02 a LEFT JOIN t01a25 c ON a.mxguid = c.mxguid JOIN t02a01 d ON d.djbh = a.djbh "
    "WHERE a.djbh = ? AND d.djtypebh = '101' ORDER BY a.id";

// The head's values and names the form shows beside the lines.
constexpr char kDocumentHead[] =
    "SELECT gysdm, '' AS gysmc, ckdm, '' AS ckmc, kmdm, '' AS kmmc, zydm, '' AS zymc, czydm, '' AS czymc, "
    "djdate, a9, a5 AS jiner, a11, sfkdate FROM t02a01 WHERE djbh = ? AND djtypebh = '101'";

class Tp010101_db : public TORVO_DbAccess_Custom {
public:
    // A new receipt: number from the date in "djbh", the lines with fresh
    // keys, the head with the logged-in operator and the product the page
    // sends with it, totals from the lines.
    std::string Add(const std::string& json) override {
        // A value the tables do not take (a line member that names no
        // column, a number or date that is none) fails the save.
        return RunAction(json, {.failure = Reply(2, kAddFailed), .badValueIsFailure = true}, [&](const Json& request) {
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw Refusal(2, kAddFailed);
            const auto date = LedgerDate(request.S("djdate"));
            if (!date) throw BadRequest("no document date");
            RowValues values;
            values.set("djtypebh", request.S("djtypebh").empty() ? kReceipt : request.S("djtypebh"));
            values.set("djdate", *date);
            values.set("czydm", USERINFO.Code);
            values.set("a6", 0.0);
            values.set("a10", 0.0);
            CheckPayment(db(), request, *date, values);

            DocumentSave save(db(), Layout());
            // The page sends the date to number the document for in "djbh".
            const std::string number = save.NewNumber(kReceipt, request.S("djbh"));
            const std::string gysdm = request.S("gysdm");
            save.InsertLines(number, *lines);
            for (const Json& line : *lines) RecordLastPrices(db(), gysdm, line);
            values.set("spdm", request.S("spdm"));
            save.InsertHead(number, request, values);
            save.KeepTotals(number);
            save.Commit(*date);
            return Reply(0, msg::kAdded);
        });
    }

    // Changes the flagged lines ("zt": 1 new, 2 changed, 3 deleted) and the
    // head's values; number, date, type and head product stay.
    std::string Edit(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, kEditFailed), .badValueIsFailure = true}, [&](const Json& request) {
            const std::string number = request.S("djbh");
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(1, msg::kNotFound);
            RowValues values;
            CheckPayment(db(), request, stored->date, values);

            DocumentSave save(db(), Layout());
            const std::string gysdm = request.S("gysdm");
            if (const auto* lines = LinesOf(request))
                save.ApplyLineEdits(number, *lines, [&](const Json& line) { RecordLastPrices(db(), gysdm, line); });
            save.UpdateHead(number, request, values);
            save.KeepTotals(number);
            save.Commit(stored->date);
            return Reply(0, msg::kEdited);
        });
    }

    // Deletes one line of a receipt unless a payment or a box/lot link names
    // it; the head's totals follow.
    std::string Delete(const std::string& json) override {
        return RunAction(json, {.required = {"mxguid"}, .failure = Reply(4, msg::kReferenced)},
                         [&](const Json& request) {
            const std::string key = request.S("mxguid");
            DataSet line;
            if (db().ExeSQL(line,
                            "SELECT a.djbh FROM t02a02 a JOIN t02a01 d ON d.djbh = a.djbh "
                            "WHERE a.mxguid = ? AND d.djtypebh = '101'",
                            SqlParams{key}) < 0)
                throw std::runtime_error("cannot read the line");
            if (line.isEmpty()) throw Refusal(1, msg::kDeleteFailed);
            line.first();
            const std::string number = line.field("djbh").asString();
            const auto stored = FindDocument(db(), Layout(), number);
            DocumentSave save(db(), Layout());
            if (!save.DeleteLine(number, key)) throw Refusal(4, msg::kReferenced);
            save.KeepTotals(number);
            save.Commit(stored ? std::optional<std::string>(stored->date) : std::nullopt);
            return Reply(0, msg::kDeleted);
        });
    }

    // One receipt for the entry form: its lines, each marked as a changed
    // line, and the head's values with their names.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = EmptyListReply()}, [&](const Json& request) {
            const std::string number = request.S("djbh");
            DataSet lines;
            if (db().ExeSQL(lines, kDocumentLines, SqlParams{number}) < 0) throw std::runtime_error("lines failed");
            if (lines.isEmpty()) return EmptyListReply();
            NameFiller().decrypted("a9").fill(lines);

            DataSet head;
            if (db().ExeSQL(head, kDocumentHead, SqlParams{number}) <= 0) return EmptyListReply();
            NameFiller().decrypted("a9").fill(head);
            head.first();

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(lines);
            for (const char* key : {"gysdm", "ckdm", "kmdm", "zydm", "gysmc", "ckmc", "kmmc", "zymc", "czydm", "czymc",
                                    "djdate", "a9", "jiner", "a11", "sfkdate"})
                reply[key] = head.field(key).asString();
            return reply;
        });
    }

    // "fb": "1" the deduction rate of an invoicing unit, "2" the last prices
    // of a product from a supplier, "3" asks for the costs to be recomputed.
    std::string DoOthers(const std::string& json) override {
        return RunOption(json, "fb",
                         {{"1", [&](const Json& request) { return DeductionRate(request.S("kpdwdm")); }},
                          {"2",
                           [&](const Json& request) {
                               return RawReply(
                                   GetTheLastSpdjAndKpdjInfo(kReceipt, request.S("spdm"), request.S("gysdm"), &db()));
                           }},
                          {"3", [&](const Json& request) {
                               const std::string date = request.S("djdate");
                               SetDjChange(date);
                               Json reply = Reply(0, msg::kEdited);
                               reply["strDjDate"] = date;
                               return reply;
                           }}},
                         {.failure = Reply(2, msg::kNoInfo)});
    }

    // The next receipt count: one more than the receipts stored.
    std::string MakeBH(const std::string& json) override {
        return RunAction(json.empty() ? "{}" : json, {.failure = Reply(2, msg::kNoInfo)}, [&](const Json&) {
            DataSet count;
            if (db().ExeSQL(count, "SELECT count(*) + 1 AS bh FROM t02a01 WHERE djtypebh = '101'") <= 0)
                throw std::runtime_error("cannot count receipts");
            count.first();
            Json reply = Reply(0, "");
            reply["BH"] = count.field("bh").asInteger();
            return reply;
        });
    }

private:
    Json DeductionRate(const std::string& kpdwdm) {
        DataSet unit;
        if (db().ExeSQL(unit, "SELECT a10 FROM t01a07 WHERE kpdwdm = ?", SqlParams{kpdwdm}) < 0)
            throw std::runtime_error("cannot read the invoicing unit");
        Json reply = Reply(0, msg::kAdded);
        reply["dksl"] = unit.isEmpty() ? std::string() : (unit.first(), unit.field("a10").asString());
        return reply;
    }

    static Json RawReply(const std::string& text) {
        auto parsed = Json::parse(text);
        if (!parsed) throw std::runtime_error("last prices reply is no JSON");
        return *parsed;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp010101",
    .title = "采购单",
    .modelName = "Tp0102",
    .serves = {"Add", "Edit", "Delete", "GetList", "DoOthers", "MakeBH"},
    .makeDataAccess = [] { return std::make_unique<Tp010101_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
