// The sales return (type "203"): drugs a customer sends back into a
// warehouse, with the amount refunded to the customer, the day of the
// refund and the money account it was paid from. Stored like the sales
// document: one head row in t03a01, one row per line in t03a02; the sales
// list shows returns beside the sales (counted negative in its sums) and
// deletes them.
//
// A return records no last prices and no carrier, and runs no per-document
// rules. The head's quantity, amount, invoiced flag and amount, product
// list and product are always those of its stored lines; a line is stored
// whole or the save fails. A refund names the money account it left (the
// day defaults to the return's). A new return asks for the monthly costs to
// be recomputed from its date; after an edit the page asks for it itself.
#include <optional>
#include <string>
#include <vector>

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

constexpr char kReturn[] = "203";
constexpr char kListFailed[] = "取得失败";
// Our own wording: a refund must name the money account it was paid from.
constexpr char kNoRefundAccount[] = "请选择付款账户！";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t03a01",
        .lineTable = "t03a02",
        .types = {kReturn},
        .headColumns = {{"khdm", "khdm"}, {"zydm", "zydm"}, {"ckkhdm", "ckdm"}, {"kmdm", "kmdm"},
                        {"a6", "fkje"}, {"sfkdate", "fkdate"}, {"a7", "bz"}},
        .encrypted = {"a7"},
        .lineColumns = {"spdm", "a1", "a2", "a3", "kpdwdm", "a4", "a5", "a6", "zydm"},
        .lineFlag = "flag",
        .unknownFlagFails = true,
        .totals = {{"a2", "total(a1)"},
                   {"a3", "total(ifnull(a1, 0) * ifnull(a2, 0))"},
                   {"a4", "ifnull(max(CASE WHEN a3 THEN 1 ELSE 0 END), 0)"},
                   {"a5", "total(a4 * a5)"},
                   {"a1", "ifnull(max((SELECT group_concat(x.spdm, '\\') FROM (SELECT spdm FROM t03a02 "
                          "WHERE djbh = ?1 ORDER BY id) x)), '')"}},
        .firstCode = {"spdm", "spdm"},
        .lineReferencedBy = {{"t03a05", "xsmxguid"}, {"t01a25", "mxguid"}},
        .documentReferencedBy = {{"t03a05", "xsdjbh"}, {"t01a25", "djbh"}},
        .referencedLineFails = true,
    };
    return layout;
}

using sales::DateOf;
using sales::Saved;
using sales::SaveFrame;

const sales::LineKind kLineKind{"return line", false};

Json StoredLine(const Json& line, const std::string& flag) { return sales::StoredLine(kLineKind, line, flag); }

// The head values a save sets itself: the date, and for a refund its day,
// after the refund was checked to name an account of the chart.
RowValues HeadValues(TORVO_BaseDataModule& db, const Json& request, const std::string& date) {
    RowValues values;
    values.set("djdate", date);
    double refund = 0;
    if (const std::string text = request.S("fkje"); !text.empty())
        refund = RequiredLedgerNumber(text, "the refund is no number");
    if (refund != 0) {
        if (!IsChartAccount(db, request.S("kmdm"))) throw Refusal(2, kNoRefundAccount);
        if (request.S("fkdate").empty()) values.set("sfkdate", date);
    }
    return values;
}

// The lines of one return with the head's values: the line amount thje,
// the invoice amount tpje, the refund, each line marked as a changed line
// and the quantity already linked to box and lot numbers.
constexpr char kDocumentLines[] =
    "SELECT a.mxguid, a.kpdwdm, a.a6, '' AS kpdwmc, b.djbh, b.djdate, '' AS khmc, b.khdm, '' AS zymc, b.zydm, "
    "'' AS ckmc, b.ckkhdm AS ckdm, '' AS spmc, a.spdm, a.a1, a.a2, ifnull(a.a1, 0) * ifnull(a.a2, 0) AS thje, a.a3, "
    "a.a4, a.a5, a.a4 * a.a5 AS tpje, '' AS xsy, a.zydm AS xsydm, '' AS kmmc, b.kmdm, b.a6 AS fkje, "
    "b.sfkdate AS fkdate, '' AS czymc, b.czydm, b.a7 AS bz, '' AS cz, '2' AS flag, "
    "(SELECT total(c.a1) FROM t01a25 c WHERE c.mxguid = a.mxguid) AS glsl "
    "FROM t03a02 a JOIN t03a01 b ON b.djbh = a.djbh "
    "WHERE a.djbh = ? AND b.djtypebh = '203' ORDER BY a.id";

class Tp020102_db : public TORVO_DbAccess_Custom {
public:
    // A new return: number from its date, the lines (those not flagged
    // "3") with fresh keys, the head with the logged-in operator.
    std::string Add(const std::string& json) override {
        return RunAction(json, SaveFrame({"djdate", "khdm"}), [&](const Json& request) {
            const std::string date = DateOf(request.S("djdate"));
            if (!request.has("Records")) throw MalformedRequest("a return without lines");
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw Refusal(1, msg::kAddFailed);
            std::vector<Json> stored;
            for (const Json& line : *lines) {
                if (!line.isObject()) throw BadRequest("a return line is no object");
                if (line.S("flag") != "3") stored.push_back(StoredLine(line, "1"));
            }
            if (stored.empty()) throw Refusal(1, msg::kAddFailed);
            RowValues values = HeadValues(db(), request, date);
            values.set("djtypebh", kReturn).set("czydm", USERINFO.Code);

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kReturn, date);
            save.InsertLines(number, stored);
            const std::int64_t id = save.InsertHead(number, request, values);
            save.KeepTotals(number);
            save.Commit(date);
            return Saved(id, number);
        });
    }

    // Changes the flagged lines ("flag": 1 new, 2 changed, 3 deleted; any
    // other flag, or deleting a line that is referred to, fails the whole
    // edit) and the head's values; the number and operator stay.
    std::string Edit(const std::string& json) override {
        return RunAction(json, SaveFrame({"djbh", "djdate", "khdm"}), [&](const Json& request) {
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw MalformedRequest("an edit without lines");
            const std::string date = DateOf(request.S("djdate"));
            const std::string number = request.S("djbh");
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(1, msg::kNotFound);
            std::vector<Json> edits;
            for (const Json& line : *lines) {
                if (!line.isObject()) throw BadRequest("a return line is no object");
                edits.push_back(StoredLine(line, line.S("flag")));
            }
            const RowValues values = HeadValues(db(), request, date);

            DocumentSave save(db(), Layout());
            save.ApplyLineEdits(number, edits);
            sales::RequireLines(db(), Layout(), number);
            save.UpdateHead(number, request, values);
            save.KeepTotals(number);
            save.Commit();
            return Saved(stored->id, number);
        });
    }

    // One return for the entry form: its lines with the head's values and
    // names.
    std::string GetList(const std::string& json) override {
        return RunAction(json,
                         {.required = {"djbh"}, .badInput = NoRecordsReply(2, msg::kBadInput),
                          .failure = NoRecordsReply(1, kListFailed)},
                         [&](const Json& request) {
            DataSet lines;
            const int found = db().ExeSQL(lines, kDocumentLines, SqlParams{request.S("djbh")});
            if (found < 0) throw std::runtime_error("cannot read the return");
            if (found == 0) return NoRecordsReply(0, " ");
            NameFiller().decrypted("bz").fill(lines);

            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(lines);
            lines.first();
            for (const char* key : {"djdate", "khmc", "khdm", "zymc", "zydm", "ckmc", "ckdm", "kmmc", "kmdm", "fkje",
                                    "fkdate", "czymc", "czydm", "bz"})
                reply[key] = lines.field(key).asString();
            return reply;
        });
    }

    // Asks for the monthly costs to be recomputed from "djdate" when "flag"
    // is set; answers nothing, whatever the request.
    std::string DoOthers(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .failure = NoReply()}, [&](const Json& request) {
            if (IsFlagSet(request.find("flag"))) {
                const std::string text = request.S("djdate");
                SetDjChange(text.empty() ? std::string() : RequiredCalendarDate(request, "djdate"));
            }
            return NoReply();
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp020102",
    .title = "销售退货单据",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp020102_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
