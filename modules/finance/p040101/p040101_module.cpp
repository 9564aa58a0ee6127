// The input invoice (type "801"): an invoice a supplier issued to one of
// the business's invoicing units, with its product lines. One head row in
// t04a01, one row per line in t04a02; the input invoice list lists, deletes
// and re-opens them, the deduction marks them deducted.
//
// The invoice number printed on the supplier's invoice (fpbh) is unique
// among input invoices when an invoice is added. The head's amount (a1) is
// always the sum of its stored lines' quantity x price. Every save records
// the unit price of each product from the supplier and the invoicing unit
// in the last prices (type "801"), opens the invoice again (status "0") and
// asks for the monthly costs to be recomputed (without a date of its own).
#include <optional>
#include <string>

#include "base/book/last_prices.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "common/jsonhelper.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kInputInvoice[] = "801";
constexpr char kDuplicateNumber[] = "发票编号不允许重复！";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t04a01",
        .lineTable = "t04a02",
        .types = {kInputInvoice},
        .headColumns = {{"gysdm", "gysdm"}, {"fprq", "fprq"}, {"fpbh", "fpbh"}, {"kpdwdm", "kpdwdm"},
                        {"sfzjgp", "sfzjgp"}, {"a2", "a2"}},
        .encrypted = {"a2"},
        .lineColumns = {"spdm", "a1", "a2"},
        // The columns of the invoice's own line list, sent back as loaded.
        .lineIgnored = {"sl", "je", "spmc", "bz", "czymc", "gysmc", "kpdwmc", "djdate", "fpbh", "gysdm", "fprq",
                        "kpdwdm", "sfzjgp", "czydm"},
        .lineFlag = "flag",
        .unknownFlagFails = false,  // a line with another flag is left as it is
        .totals = {{"a1", "total(ifnull(a1, 0) * ifnull(a2, 0))"}},
    };
    return layout;
}

// The unit price of the product from the supplier, and the invoicing unit
// the supplier invoices, from a line as sent; a line without a product is
// not recorded.
void RecordLastPrice(TORVO_BaseDataModule& db, const std::string& gysdm, const std::string& kpdwdm,
                     const Json& line) {
    UpdateSpdjAndKpdjInfo(kInputInvoice, line.S("spdm"), gysdm, line.S("a2"), kpdwdm, "", &db);
}

// The lines of one invoice, each marked as a changed line; the head's
// values are answered beside them.
constexpr char kInvoiceLines[] =
    "SELECT '' AS djdate, '' AS fpbh, '' AS gysdm, '' AS fprq, '' AS kpdwdm, b.djbh, '' AS a1, '' AS sfzjgp, "
    "'' AS czydm, '' AS bz, '' AS czymc, '' AS gysmc, '' AS kpdwmc, b.spdm, b.a1 AS sl, b.mxguid, b.a2, "
    "b.a2 * b.a1 AS je, '' AS spmc, '2' AS flag FROM t04a02 b WHERE b.djbh = ? ORDER BY b.id";

constexpr char kInvoiceHead[] =
    "SELECT gysdm, '' AS gysmc, kpdwdm, '' AS kpdwmc, czydm, '' AS czymc, djdate, a2 AS bz, a1, fprq, fpbh, "
    "sfzjgp FROM t04a01 WHERE djbh = ? AND djtypebh = '801'";

class Tp040101_db : public TORVO_DbAccess_Custom {
public:
    // A new invoice: refused when another input invoice has its number;
    // otherwise its number from the date, the lines with fresh keys, the
    // head with the logged-in operator, open, its amount from the lines.
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string fpbh = request.S("fpbh");
            DataSet same;
            const int found = db().ExeSQL(same, "SELECT 1 FROM t04a01 WHERE fpbh = ? LIMIT 1", SqlParams{fpbh});
            if (found < 0) throw std::runtime_error("cannot read the invoice numbers");
            if (found > 0) throw Refusal(2, kDuplicateNumber);
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw std::runtime_error("an invoice without lines");
            const auto date = LedgerDate(request.S("djdate"));
            if (!date) throw BadRequest("no document date");

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kInputInvoice, *date);
            const std::string gysdm = request.S("gysdm"), kpdwdm = request.S("kpdwdm");
            for (const Json& line : *lines) {
                save.InsertLine(number, line);
                RecordLastPrice(db(), gysdm, kpdwdm, line);
            }
            RowValues values;
            values.set("djtypebh", kInputInvoice).set("djdate", *date).set("czydm", USERINFO.Code).set("zt", "0");
            save.InsertHead(number, request, values);
            save.KeepTotals(number);
            save.Commit("");
            return Reply(0, msg::kAdded);
        });
    }

    // Changes the head's values and the flagged lines ("flag": 1 new,
    // 2 changed, 3 deleted; other lines are left alone). The number, date,
    // type and operator stay; the invoice is open again.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string number = request.S("djbh");
            if (!FindDocument(db(), Layout(), number)) throw Refusal(1, msg::kNotFound);

            DocumentSave save(db(), Layout());
            RowValues values;
            values.set("zt", "0");
            save.UpdateHead(number, request, values);
            DataSet head;
            if (db().ExeSQL(head, "SELECT gysdm, kpdwdm FROM t04a01 WHERE djbh = ?", SqlParams{number}) <= 0)
                throw std::runtime_error("cannot read the invoice " + number);
            const std::string gysdm = head.field("gysdm").asString(), kpdwdm = head.field("kpdwdm").asString();
            if (const auto* lines = LinesOf(request))
                save.ApplyLineEdits(number, *lines,
                                    [&](const Json& line) { RecordLastPrice(db(), gysdm, kpdwdm, line); });
            save.KeepTotals(number);
            save.Commit("");
            return Reply(0, msg::kEdited);
        });
    }

    // One invoice for the entry form: its lines, each marked as a changed
    // line with its amount, and the head's values with their names. An
    // invoice without lines is not read.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kNoInfo)}, [&](const Json& request) {
            const std::string number = request.S("djbh");
            DataSet lines;
            if (db().ExeSQL(lines, kInvoiceLines, SqlParams{number}) < 0) throw std::runtime_error("lines failed");
            if (lines.isEmpty()) return EmptyListReply();
            NameFiller().fill(lines);

            DataSet head;
            if (db().ExeSQL(head, kInvoiceHead, SqlParams{number}) < 0) throw std::runtime_error("head failed");
            NameFiller().decrypted("bz").fill(head);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(lines);
            for (const char* key : {"gysdm", "gysmc", "kpdwdm", "kpdwmc", "czydm", "czymc", "djdate", "bz", "a1",
                                    "fprq", "fpbh", "sfzjgp"})
                reply[key] = head.isEmpty() ? std::string() : head.field(key).asString();
            return reply;
        });
    }

    // The invoice numbers of every input invoice, in entry order.
    std::string GetComboBoxData(const std::string&) override {
        return RunAction(ActionFrame{.failure = Reply(2, msg::kNoInfo)}, [&] {
            DataSet numbers;
            const int found = db().ExeSQL(numbers, "SELECT fpbh FROM t04a01 ORDER BY id");
            if (found < 0) throw std::runtime_error("cannot read the invoice numbers");
            if (found == 0) return EmptyListReply();
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = EncodeDataSetToJson(numbers);
            return reply;
        });
    }

    // "fb": "1" the active invoicing unit last used with a supplier, "2" the
    // last unit price of a product from a supplier.
    std::string DoOthers(const std::string& json) override {
        return RunOption(json, "fb",
                         {{"1", [&](const Json& request) { return GetKpDw(request.S("gysdm")); }},
                          {"2", [&](const Json& request) { return GetKpDj(request.S("gysdm"), request.S("spdm")); }}},
                         {.failure = Reply(2, msg::kNoInfo)});
    }

private:
    Json GetKpDw(const std::string& gysdm) {
        DataSet unit;
        const int found = db().ExeSQL(unit,
                                      "SELECT a.kpdwdm FROM t01a31 a JOIN t01a07 b ON b.kpdwdm = a.kpdwdm "
                                      "WHERE a.wldwdm = ? AND a.kpdwdm IS NOT NULL AND b.zt = 1 ORDER BY a.id LIMIT 1",
                                      SqlParams{gysdm});
        if (found < 0) throw std::runtime_error("cannot read the last invoicing unit");
        const std::string kpdwdm = found > 0 ? unit.field("kpdwdm").asString() : std::string();
        Json reply = Reply(0, msg::kAdded);
        reply["kpdwdm"] = kpdwdm;
        reply["kpdwmc"] = NameOf(*NameDictionary(NameSource::InvoicingUnits), kpdwdm);
        return reply;
    }

    Json GetKpDj(const std::string& gysdm, const std::string& spdm) {
        DataSet price;
        const int found = db().ExeSQL(price, "SELECT a1 FROM t01a31 WHERE wldwdm = ? AND spdm = ? ORDER BY id LIMIT 1",
                                      SqlParams{gysdm, spdm});
        if (found < 0) throw std::runtime_error("cannot read the last price");
        Json reply = Reply(0, msg::kAdded);
        reply["a1"] = found > 0 ? price.field("a1").asString() : std::string();
        return reply;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp040101",
    .title = "进项发票维护",
    .serves = {"Add", "Edit", "GetList", "GetComboBoxData", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp040101_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
