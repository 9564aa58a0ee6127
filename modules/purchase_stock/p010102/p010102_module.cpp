// The purchase return (type "102"): goods sent back from a warehouse to the
// supplier they were bought from. Stored like the receipt: one head row in
// t02a01, one row per line in t02a02; the purchase list shows returns
// beside the receipts and deletes them.
//
// The page sends the invoice columns of a line under keys of its own (tpsl,
// tpdj, tpje, fpsl) and flags its lines "0" new, "1" changed, "2" deleted.
// Only a line whose a3 is "true" keeps an invoice; any other line is stored
// without invoicing unit and invoice columns, whatever the page sends.
//
// The head's quantity, amount, invoiced amount and flag, its product list
// (the codes of the lines in line order, joined by "\") and its product (the
// first line's) are always those of its stored lines. A save whose line
// cannot be stored stores nothing. A new return asks for the monthly costs
// to be recomputed from its date; after an edit the page asks for it itself.
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "common/ascii_case.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kReturn[] = "102";
// Our own wording: money received for a return must name the account it
// went into.
constexpr char kNoReceivingAccount[] = "请选择收款账户！";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t02a01",
        .lineTable = "t02a02",
        .types = {kReturn},
        .headColumns = {{"ckdm", "ckdm"}, {"gysdm", "gysdm"}, {"zydm", "zydm"}, {"kmdm", "kmdm"},
                        {"a5", "a5"}, {"sfkdate", "sfkdate"}, {"a9", "a9"}},
        .encrypted = {"a9"},
        .lineColumns = {"spdm", "a1", "a2", "a3", "kpdwdm", "a4", "a5", "a6", "a8"},
        .lineFlag = "flag",
        .unknownFlagFails = false,
        .totals = {{"a2", "total(a1)"},
                   {"a4", "total(ifnull(a1, 0) * ifnull(a2, 0))"},
                   {"a8", "total(CASE WHEN a3 THEN ifnull(a6, 0) ELSE 0 END)"},
                   {"a7", "ifnull(max(CASE WHEN a3 THEN 1 ELSE 0 END), 0)"},
                   // Every line's product in line order, repeats kept.
                   {"a1", "ifnull(max((SELECT group_concat(x.spdm, '\\') FROM (SELECT spdm FROM t02a02 "
                          "WHERE djbh = ?1 ORDER BY id) x)), '')"}},
        // Box and lot numbers name the lines they were given for.
        .lineReferences = {"t01a25"},
        .firstCode = {"spdm", "spdm"},
    };
    return layout;
}

// A number a line must carry (a quantity, a price, an invoice amount): a
// line the table cannot take fails the save.
std::string RequiredNumber(const Json& line, const char* key) {
    const std::string text = line.S(key);
    RequiredLedgerNumber(text, std::string("a return line's ") + key + " is no number");
    return text;
}

// A line of the page as the line table stores it, with the kit's flag
// ("1" new, "2" changed, "3" deleted).
Json StoredLine(const Json& line, const char* flag) {
    Json row = Json::object();
    row["flag"] = flag;
    row["mxguid"] = line.S("mxguid");
    if (std::string_view(flag) == "3") return row;
    const bool invoiced = SameText(line.S("a3"), "true");
    row["spdm"] = ScalarText(line.find("spdm"), "a return line's drug is no code");
    row["a1"] = RequiredNumber(line, "a1");
    row["a2"] = RequiredNumber(line, "a2");
    row["a3"] = invoiced ? "1" : "0";
    row["kpdwdm"] = invoiced ? ScalarText(line.find("kpdwdm"), "a return line's invoicing unit is no code") : "";
    row["a4"] = invoiced ? line.S("tpsl") : "";
    row["a5"] = invoiced ? line.S("tpdj") : "";
    row["a6"] = invoiced ? RequiredNumber(line, "tpje") : "";
    row["a8"] = invoiced ? line.S("fpsl") : "";
    return row;
}

// The return's date as the head keeps it.
std::string ReturnDate(const Json& request) {
    return RequiredDate(request, "djdate");
}

// The head values of a save: the date, and the day of the money received
// with the return, which must name an existing account.
RowValues HeadValues(TORVO_BaseDataModule& db, const Json& request, const std::string& date) {
    RowValues values;
    values.set("djdate", date);
    double received = 0;
    if (const std::string text = request.S("a5"); !text.empty())
        received = RequiredLedgerNumber(text, "the amount received is no number");
    if (received != 0) {
        if (!IsChartAccount(db, request.S("kmdm"))) throw Refusal(2, kNoReceivingAccount);
        if (request.S("sfkdate").empty()) values.set("sfkdate", date);
    }
    return values;
}

// The lines of one return with the head's values, for the entry form.
// glsl is the quantity of the line already given box and lot numbers.
constexpr char kDocumentLines[] =
    "SELECT a.djbh, a.djdate, a.gysdm, a.ckdm, a.zydm, a.kmdm, a.a5, a.sfkdate, a.czydm, a.a9, b.id, b.mxguid, "
    "b.spdm, b.a1 AS b1, b.a2 AS b2, ifnull(b.a1, 0) * ifnull(b.a2, 0) AS b3, b.a3, b.kpdwdm, '' AS kpdwmc, "
    "b.a4 AS tpsl, b.a5 AS tpdj, b.a6 AS tpje, b.a8 AS fpsl, '' AS gysmc, '' AS zymc, '' AS ckmc, '' AS spmc, "
    "'' AS zhmc, '' AS czymc, '\u3000' AS cz, "
    "(SELECT total(x.a1) FROM t01a25 x WHERE x.mxguid = b.mxguid) AS glsl, 1 AS flag "
    "FROM t02a01 a JOIN t02a02 b ON b.djbh = a.djbh "
    "WHERE a.djbh = ? AND a.djtypebh = '102' ORDER BY b.id";

class Tp010102_db : public TORVO_DbAccess_Custom {
public:
    // A new return: number from its date, the lines with fresh keys, the
    // head with the logged-in operator; answers the head's id and number.
    std::string Add(const std::string& json) override {
        return RunAction(json, SaveFrame({"djdate", "ckdm", "gysdm"}), [&](const Json& request) {
            const std::string date = ReturnDate(request);
            if (!request.has("Records")) throw MalformedRequest("a return without lines");
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw Refusal(2, msg::kSaveFailed);
            RowValues values = HeadValues(db(), request, date);
            values.set("djtypebh", kReturn);
            values.set("czydm", USERINFO.Code);
            values.set("a6", 0.0);
            values.set("a10", 0.0);

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kReturn, date);
            for (const Json& line : *lines) save.InsertLine(number, StoredLine(line, "1"));
            const std::int64_t id = save.InsertHead(number, request, values);
            save.KeepTotals(number);
            save.Commit(date);
            return Saved(id, number);
        });
    }

    // Changes the flagged lines and the head's values; number and type stay.
    // A line that box and lot numbers name cannot be deleted: the edit is
    // refused as a whole.
    std::string Edit(const std::string& json) override {
        return RunAction(json, SaveFrame({"djbh", "djdate", "ckdm", "gysdm"}), [&](const Json& request) {
            if (!request.has("Records")) throw MalformedRequest("an edit without lines");
            const std::string number = request.S("djbh");
            RowValues values = HeadValues(db(), request, ReturnDate(request));
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(1, msg::kNotFound);

            DocumentSave save(db(), Layout());
            if (const auto* lines = LinesOf(request)) {
                for (const Json& line : *lines) {
                    const std::string flag = line.S("flag");
                    if (flag == "0") {
                        save.InsertLine(number, StoredLine(line, "1"));
                    } else if (flag == "1") {
                        save.UpdateLine(number, StoredLine(line, "2"));
                    } else if (flag == "2") {
                        if (!save.DeleteLine(number, line.S("mxguid"))) throw Refusal(4, msg::kReferenced);
                    }
                }
            }
            save.UpdateHead(number, request, values);
            save.KeepTotals(number);
            save.Commit();
            return Saved(stored->id, number);
        });
    }

    // One return for the entry form: its lines, each marked as a changed
    // line, and the head's values with their names.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.required = {"djbh"}, .failure = EmptyListReply()}, [&](const Json& request) {
            const std::string number = request.S("djbh");
            DataSet lines;
            if (db().ExeSQL(lines, kDocumentLines, SqlParams{number}) < 0) throw std::runtime_error("lines failed");
            if (lines.isEmpty()) return EmptyListReply();
            NameFiller().column("zhmc", "kmdm", {NameSource::MoneyAccounts}).decrypted("a9").fill(lines);
            lines.first();

            Json reply = Reply(0, msg::kGot);
            for (const char* key : {"gysdm", "gysmc", "sfkdate", "a9", "zydm", "zymc", "ckdm", "ckmc", "kmdm", "zhmc",
                                    "czydm", "czymc", "djdate", "a5"})
                reply[key] = lines.field(key).asString();
            reply["djbh"] = number;
            reply["Total"] = static_cast<std::int64_t>(lines.recordCount());
            reply["Records"] = DataSetToJsonForGrid(lines);
            return reply;
        });
    }

    // Asks for the monthly costs to be recomputed from the date; answers
    // nothing, whatever the request.
    std::string DoOthers(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .logBadInput = false, .failure = NoReply()},
                         [&](const Json& request) {
            if (const auto date = DocumentDate(request.S("djdate"))) SetDjChange(*date);
            return NoReply();
        });
    }

private:
    static ActionFrame SaveFrame(std::vector<std::string> required) {
        // A line value the table cannot take fails the save as such.
        return {.required = std::move(required), .failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
    }

    static Json Saved(std::int64_t id, const std::string& number) {
        Json reply = Reply(0, msg::kSaved);
        reply["id"] = std::to_string(id);
        reply["djbh"] = number;
        return reply;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp010102",
    .title = "采购退货模块",
    .modelName = "Tp010102",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp010102_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
