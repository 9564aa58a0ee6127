// The sales document: drugs sold to a customer, either to the end user
// (terminal sale, type "201") or to a distributor (distribution sale, type
// "202"). One head row in t03a01, one row per line in t03a02; the sales
// returns keep their documents in the same two tables, and the sales list
// lists and deletes both.
//
// A line names a drug, its quantity and unit price and the salesman who
// sold it; an invoiced line (a3) also the invoicing unit, the invoice
// quantity and price and the output-tax rate. The head's quantity, amount,
// invoiced flag and amount, its product list (every line's drug in line
// order, joined by "\") and its product (the first line's) are always those
// of its stored lines. A line is stored whole or the save fails: an
// invoiced line whose invoice quantity or price is left empty is stored
// without them (and counts in no invoiced amount).
//
// Saving a new document records the last prices of each drug for the
// customer, remembers the carrier named for the customer, asks for the
// monthly costs to be recomputed from the document's date and runs the
// per-document accrual and commission rules. After an edit the page asks
// for both itself (DoOthers).
#include <optional>
#include <string>
#include <vector>

#include "base/book/last_prices.h"
#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/sales/sales_lines.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kTerminalSale[] = "201";
constexpr char kDistributionSale[] = "202";
constexpr char kListFailed[] = "取得失败";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t03a01",
        .lineTable = "t03a02",
        .types = {kTerminalSale, kDistributionSale},
        .headColumns = {{"khdm", "khdm"}, {"zydm", "zydm"}, {"ckkhdm", "ckdm"}, {"ysdw", "ysdw"},
                        {"ysdh", "ysdh"}, {"a7", "bz"}},
        .encrypted = {"a7"},
        .lineColumns = {"spdm", "a1", "a2", "a3", "kpdwdm", "a4", "a5", "a6", "zydm"},
        .lineFlag = "flag",
        .unknownFlagFails = true,
        .totals = {{"a2", "total(a1)"},
                   {"a3", "total(ifnull(a1, 0) * ifnull(a2, 0))"},
                   {"a4", "ifnull(max(CASE WHEN a3 THEN 1 ELSE 0 END), 0)"},
                   // The invoiced amount of the lines that give both quantity and price.
                   {"a5", "total(a4 * a5)"},
                   // Every line's drug in line order, repeats kept.
                   {"a1", "ifnull(max((SELECT group_concat(x.spdm, '\\') FROM (SELECT spdm FROM t03a02 "
                          "WHERE djbh = ?1 ORDER BY id) x)), '')"}},
        .firstCode = {"spdm", "spdm"},
        // Receipts settle sales lines; box and lot numbers are linked to them.
        .lineReferencedBy = {{"t03a05", "xsmxguid"}, {"t01a25", "mxguid"}},
        .documentReferencedBy = {{"t03a05", "xsdjbh"}, {"t01a25", "djbh"}},
        .referencedLineFails = true,
    };
    return layout;
}

// The sale's type as the page sends it in "xslx".
std::string SaleType(const Json& request) {
    const std::string type = request.S("xslx");
    if (type != kTerminalSale && type != kDistributionSale) throw MalformedRequest("no sales type: " + type);
    return type;
}

// The head's own "xslx": "0" terminal, "1" distribution.
std::string SaleKind(const std::string& type) { return type == kDistributionSale ? "1" : "0"; }

using sales::DateOf;
using sales::Saved;
using sales::SaveFrame;

const sales::LineKind kLineKind{"sales line", true};

Json StoredLine(const Json& line, const std::string& flag) { return sales::StoredLine(kLineKind, line, flag); }

// The lines of a save, converted before anything is written.
std::vector<Json> StoredLines(const std::vector<Json>& lines, bool edit) {
    std::vector<Json> stored;
    stored.reserve(lines.size());
    for (const Json& line : lines) {
        if (!line.isObject()) throw BadRequest("a sales line is no object");
        stored.push_back(StoredLine(line, edit ? line.S("flag") : "1"));
    }
    return stored;
}

// The last unit price, and of an invoiced line the invoicing unit and the
// invoice price, of the drug for the customer under the sale's type.
void RecordLastPrices(TORVO_BaseDataModule& db, const std::string& type, const std::string& khdm,
                      const Json& stored) {
    const bool invoiced = stored.S("a3") == "1";
    UpdateSpdjAndKpdjInfo(type, stored.S("spdm"), khdm, stored.S("a2"), invoiced ? stored.S("kpdwdm") : "",
                          invoiced ? stored.S("a5") : "", &db);
}

// The carrier a document names becomes the customer's carrier.
void RememberCarrier(TORVO_BaseDataModule& db, const Json& request) {
    const std::string carrier = request.S("ysdw");
    if (carrier.empty()) return;
    if (!db.ExeSQL("INSERT INTO t03a03 (khdm, ysdw) VALUES (?, ?) "
                   "ON CONFLICT (khdm) DO UPDATE SET ysdw = excluded.ysdw",
                   SqlParams{request.S("khdm"), carrier}))
        throw std::runtime_error("the customer's carrier was not stored");
}


// The lines of one sale with the head's values, for the entry form: the
// line amount je, the invoice amount kpje, each line marked as a changed
// line, the quantity already linked to box and lot numbers and the drug's
// document flag. A head without lines gives one row.
constexpr char kDocumentLines[] =
    "SELECT a.djdate, '' AS khmc, a.khdm, '' AS zymc, a.zydm, a.djtypebh AS xslx, '' AS ckmc, a.ckkhdm AS ckdm, "
    "'' AS spmc, b.spdm, b.a1, b.a2, ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je, "
    "CASE WHEN b.a3 THEN 'true' ELSE 'false' END AS a3, CASE WHEN b.a3 THEN '是' ELSE '否' END AS dp, "
    "'' AS kpdwmc, b.a6, b.kpdwdm, b.a4, b.a5, b.a4 * b.a5 AS kpje, '' AS xsy, b.zydm AS xsydm, a.ysdw, a.ysdh, "
    "'' AS czymc, a.czydm, a.a7 AS bz, '' AS cz, '2' AS flag, b.mxguid, "
    "(SELECT total(c.a1) FROM t01a25 c WHERE c.mxguid = b.mxguid) AS glsl, "
    "ifnull((SELECT p.a14 FROM t01a03 p WHERE p.spdm = b.spdm LIMIT 1), 0) AS djflag "
    "FROM t03a01 a LEFT JOIN t03a02 b ON b.djbh = a.djbh "
    "WHERE a.djbh = ? AND a.djtypebh IN ('201', '202') ORDER BY b.id";

class Tp020101_db : public TORVO_DbAccess_Custom {
public:
    // A new sale: its number from its type and date, the lines with fresh
    // keys, the head with the logged-in operator and the lines' totals.
    std::string Add(const std::string& json) override {
        ActionFrame frame = SaveFrame({"djdate", "khdm"});
        return RunAction(json, frame, [&](const Json& request) {
            const std::string date = DateOf(request.S("djdate"));
            if (!request.has("Records")) throw MalformedRequest("a sale without lines");
            const std::string type = SaleType(request);
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw Refusal(1, msg::kAddFailed);
            const std::vector<Json> stored = StoredLines(*lines, false);
            const std::string khdm = request.S("khdm");

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(type, date);
            save.InsertLines(number, stored);
            for (const Json& line : stored) RecordLastPrices(db(), type, khdm, line);
            RememberCarrier(db(), request);
            RowValues values;
            values.set("djtypebh", type).set("djdate", date).set("czydm", USERINFO.Code).set("xslx", SaleKind(type));
            const std::int64_t id = save.InsertHead(number, request, values);
            save.KeepTotals(number);
            // The rules commit with the document, which stays saved whatever
            // they make of it.
            save.RunContained([&] { return ExeYTByDJ(number, type, false, &db()); });
            save.Commit(date);
            return Saved(id, number);
        });
    }

    // Changes the flagged lines ("flag": 1 new, 2 changed, 3 deleted; any
    // other flag fails the whole edit, and so does deleting a line that a
    // receipt settles or that box and lot numbers are linked to) and the
    // head's values; the number, type and operator stay.
    std::string Edit(const std::string& json) override {
        return RunAction(json, SaveFrame({"djbh", "khdm"}), [&](const Json& request) {
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw MalformedRequest("an edit without lines");
            const std::string number = request.S("djbh");
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(1, msg::kNotFound);
            RowValues values;
            if (const std::string text = request.S("djdate"); !text.empty()) values.set("djdate", DateOf(text));
            values.set("xslx", SaleKind(stored->type));
            const std::vector<Json> edits = StoredLines(*lines, true);
            const std::string khdm = request.S("khdm");

            DocumentSave save(db(), Layout());
            save.ApplyLineEdits(number, edits,
                                [&](const Json& line) { RecordLastPrices(db(), stored->type, khdm, line); });
            sales::RequireLines(db(), Layout(), number);
            RememberCarrier(db(), request);
            save.UpdateHead(number, request, values);
            save.KeepTotals(number);
            save.Commit();
            return Saved(stored->id, number);
        });
    }

    // One sale for the entry form: its lines and the head's values with
    // their names.
    std::string GetList(const std::string& json) override {
        return RunAction(json,
                         {.required = {"djbh"}, .badInput = NoRecordsReply(2, msg::kBadInput),
                          .failure = NoRecordsReply(1, kListFailed)},
                         [&](const Json& request) {
            DataSet lines;
            const int found = db().ExeSQL(lines, kDocumentLines, SqlParams{request.S("djbh")});
            if (found < 0) throw std::runtime_error("cannot read the sale");
            if (found == 0) return NoRecordsReply(0, " ");
            NameFiller()
                .column("ckmc", "ckdm", {NameSource::Warehouses, NameSource::Customers})
                .decrypted("bz")
                .fill(lines);

            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(lines);
            lines.first();
            for (const char* key : {"djdate", "khmc", "khdm", "ckmc", "ckdm", "zymc", "zydm", "xslx", "ysdw", "ysdh",
                                    "czymc", "czydm", "bz"})
                reply[key] = lines.field(key).asString();
            return reply;
        });
    }

    // The page's helpers, by the first case that applies:
    //  - "djchange" set with "djbh": the document's rules run again (after
    //    an edit); answers nothing;
    //  - "flag" "1": the costs are recomputed from "djdate"; answers nothing;
    //  - "flag" "2": "1" when a receipt settles the line "mxguid", else "0";
    //  - "spdm" given, or "flag" other than "0": the last prices of the
    //    drug for the customer under the type "xslx" (nothing without both);
    //  - otherwise: the carrier last named for the customer "khdm".
    std::string DoOthers(const std::string& json) override {
        return RunTextAction(json, {.badInput = NoReply(), .failure = NoReply()}, [&](const Json& request) {
            const std::string number = request.S("djbh");
            if (IsFlagSet(request.find("djchange")) && !number.empty()) {
                // The rules follow the stored document's own type.
                if (const auto stored = FindDocument(db(), Layout(), number)) ExeYTByDJ(number, stored->type, false);
                return std::string();
            }
            const std::string flag = request.S("flag");
            if (flag == "1") {
                const std::string text = request.S("djdate");
                SetDjChange(text.empty() ? std::string() : RequiredCalendarDate(request, "djdate"));
                return std::string();
            }
            if (flag == "2") {
                DataSet settled;
                const int n = db().ExeSQL(settled, "SELECT 1 FROM t03a05 WHERE xsmxguid = ? LIMIT 1",
                                          SqlParams{request.S("mxguid")});
                if (n < 0) throw std::runtime_error("cannot read the receipts");
                return std::string(n > 0 ? "1" : "0");
            }
            const std::string spdm = request.S("spdm");
            if (!spdm.empty() || flag != "0") {
                const std::string type = request.S("xslx");
                if (spdm.empty() || type.empty()) return std::string();
                return GetTheLastSpdjAndKpdjInfo(type, spdm, request.S("khdm"), &db());
            }
            DataSet carrier;
            const int n = db().ExeSQL(carrier, "SELECT ysdw FROM t03a03 WHERE khdm = ? LIMIT 1",
                                      SqlParams{request.S("khdm")});
            if (n < 0) throw std::runtime_error("cannot read the carrier");
            return n > 0 ? carrier.field("ysdw").asString() : std::string();
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp020101",
    .title = "销售单维护",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp020101_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
