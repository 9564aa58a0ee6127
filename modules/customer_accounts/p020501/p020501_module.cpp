// The flow document (type "401"): what a distributor customer reports
// having passed on of one product, one line per delivery, either to a
// terminal ("0") or to a further distributor ("1"). Head t03a08, lines
// t03a09. The terminal lines count as pure sales, and the per-document
// accrual and commission rules read them.
//
// The module also keeps the distributor's opening stock of the product
// (t01a27, one row per distributor and product) and answers the stock the
// distributor has left: opening stock plus what reached it (distribution
// transfers "602", distribution sales from a warehouse, flow lines "1" of
// other distributors naming it) less everything it reported passing on.
//
// Saving a new document records each line's price as the last price of the
// product for the downstream customer and runs the rule engine inside the
// save's transaction: the derived documents are stored with the flow
// document or not at all. After an edit the page asks for the rules itself
// (DoOthers with the number). Flow documents are never deleted.
#include <optional>
#include <string>
#include <vector>

#include "base/book/last_prices.h"
#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "common/util.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kFlow[] = "401";
constexpr char kListFailed[] = "取得失败";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t03a08",
        .lineTable = "t03a09",
        .types = {kFlow},
        .headColumns = {{"khdm", "khdm"}, {"spdm", "spdm"}, {"a1", "bz"}},
        .encrypted = {"a1"},
        .lineColumns = {"psdate", "khdm", "lx", "a1", "a2", "zydm"},
        .lineFlag = "flag",
        .unknownFlagFails = true,
    };
    return layout;
}

// A save's frame: a value the tables cannot take fails the save.
ActionFrame SaveFrame(std::vector<std::string> required) {
    return {.required = std::move(required), .failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
}

std::string NumberOf(const Json& line, const char* key) {
    const std::string text = line.S(key);
    RequiredLedgerNumber(text, std::string("a flow line's ") + key + " is no number");
    return text;
}

// A line of the page as t03a09 stores it: delivery date, downstream
// customer ("dm"), kind ("lxdm", "0" terminal or "1" distributor),
// quantity, price and salesman. A deleted line needs only its key.
Json StoredLine(const Json& line, const std::string& flag) {
    if (!line.isObject()) throw BadRequest("a flow line is no object");
    Json stored = Json::object();
    stored["flag"] = flag;
    stored["mxguid"] = line.S("mxguid");
    if (flag != "1" && flag != "2") return stored;
    const auto date = LedgerDate(line.S("psdate"));
    if (!date) throw BadRequest("a flow line without its delivery date");
    const std::string kind = line.S("lxdm");
    if (kind != "0" && kind != "1") throw BadRequest("a flow line's kind is neither terminal nor distributor");
    stored["psdate"] = *date;
    stored["khdm"] = ScalarText(line.find("dm"), "a flow line's customer is no code");
    stored["lx"] = kind;
    stored["a1"] = NumberOf(line, "a1");
    stored["a2"] = NumberOf(line, "a2");
    stored["zydm"] = ScalarText(line.find("zydm"), "a flow line's salesman is no code");
    return stored;
}

std::vector<Json> StoredLines(const std::vector<Json>& lines, bool edit) {
    std::vector<Json> stored;
    stored.reserve(lines.size());
    for (const Json& line : lines) stored.push_back(StoredLine(line, edit && line.isObject() ? line.S("flag") : "1"));
    return stored;
}

// The line's price becomes the last price of the product for the
// downstream customer.
void RecordLastPrice(TORVO_BaseDataModule& db, const std::string& spdm, const Json& stored) {
    UpdateSpdjAndKpdjInfo(kFlow, spdm, stored.S("khdm"), stored.S("a2"), "", "", &db);
}

// The distributor's opening stock of the product, as the page states it.
// An empty value leaves the stored opening stock as it is (and so does a
// request that names no distributor or product).
void KeepOpeningStock(TORVO_BaseDataModule& db, const Json& request) {
    const std::string text = request.S("jzqc");
    if (text.empty()) return;
    const double quantity = RequiredLedgerNumber(text, "the opening stock is no number");
    if (request.S("khdm").empty() || request.S("spdm").empty()) return;
    if (!db.ExeSQL("INSERT INTO t01a27 (khdm, spdm, a1) VALUES (?, ?, ?) "
                   "ON CONFLICT (khdm, spdm) DO UPDATE SET a1 = excluded.a1",
                   SqlParams{request.S("khdm"), request.S("spdm"), quantity}))
        throw std::runtime_error("the opening stock was not stored");
}

// One document for the entry form: a row per line with the head's values,
// each line marked as a stored line for a later edit; a head without lines
// gives one row with empty line columns.
constexpr char kDocumentLines[] =
    "SELECT b.id, b.mxguid, a.djdate, '' AS spmc, a.spdm, '' AS khmc, a.khdm, b.psdate, '' AS kh, b.khdm AS dm, "
    "b.lx AS lxdm, CASE WHEN b.id IS NULL THEN NULL WHEN b.lx = '0' THEN '终端' ELSE '配送' END AS lxmc, "
    "b.a1, b.a2, b.a1 * b.a2 AS je, '' AS zymc, b.zydm, '' AS czymc, a.czydm, a.a1 AS bz, '2' AS flag, '' AS cz "
    "FROM t03a08 a LEFT JOIN t03a09 b ON b.djbh = a.djbh WHERE a.djbh = ? AND a.djtypebh = '401' ORDER BY b.id";

// The stock balance of distributor ?1 in product ?2.
constexpr char kBalance[] =
    "SELECT "
    // deliveries into the distributor: distribution transfers ...
    "(SELECT total(l.a1) FROM t03a11 l JOIN t03a10 h ON h.djbh = l.djbh "
    " WHERE h.djtypebh = '602' AND h.inckkhdm = ?1 AND l.spdm = ?2) "
    // ... and other distributors' flow lines that name it
    "+ (SELECT total(l.a1) FROM t03a09 l JOIN t03a08 h ON h.djbh = l.djbh "
    " WHERE l.lx = '1' AND l.khdm = ?1 AND h.spdm = ?2) AS psyk, "
    // distribution sales to it from a warehouse
    "(SELECT total(l.a1) FROM t03a02 l JOIN t03a01 h ON h.djbh = l.djbh "
    " WHERE h.khdm = ?1 AND h.xslx = '1' AND l.spdm = ?2 AND h.ckkhdm IN (SELECT ckdm FROM t01a09)) AS psxs, "
    // everything it reported passing on
    "(SELECT total(l.a1) FROM t03a09 l JOIN t03a08 h ON h.djbh = l.djbh WHERE h.khdm = ?1 AND h.spdm = ?2) AS lxsl, "
    "(SELECT total(a1) FROM t01a27 WHERE khdm = ?1 AND spdm = ?2) AS jzqc";

Json StockBalance(TORVO_BaseDataModule& db, const Json& request) {
    DataSet q;
    if (db.ExeSQL(q, kBalance, SqlParams{request.S("khdm"), request.S("spdm")}) != 1)
        throw std::runtime_error("cannot read the distributor's stock");
    const double opening = q.field("jzqc").asFloat();
    const double left = opening + q.field("psyk").asFloat() + q.field("psxs").asFloat() - q.field("lxsl").asFloat();
    Json reply = Json::object();
    reply["jzqc"] = formatNumber15(opening);
    reply["sykc"] = formatNumber15(left);
    return reply;
}

class Tp020501_db : public TORVO_DbAccess_Custom {
public:
    // A new flow document: its lines with fresh keys, the opening stock,
    // the head with the logged-in operator, and the documents its rules
    // derive, all in one transaction.
    std::string Add(const std::string& json) override {
        return RunAction(json, SaveFrame({"djdate"}), [&](const Json& request) {
            const std::string date = RequiredDate(request, "djdate");
            if (!request.has("Records")) throw MalformedRequest("a flow document without lines");
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw Refusal(2, msg::kSaveFailed);
            const std::vector<Json> stored = StoredLines(*lines, false);
            const std::string spdm = request.S("spdm");

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kFlow, date);
            for (const Json& line : stored) {
                RecordLastPrice(db(), spdm, line);
                save.InsertLine(number, line);
            }
            KeepOpeningStock(db(), request);
            RowValues values;
            values.set("djtypebh", kFlow).set("djdate", date).set("czydm", USERINFO.Code);
            const std::int64_t id = save.InsertHead(number, request, values);
            if (!ExeYTByDJ(number, kFlow, false, &db())) throw std::runtime_error("the rules of " + number + " failed");
            save.Commit();
            return SavedReply(id, number);
        });
    }

    // Changes the flagged lines ("1" new, "2" changed, "3" deleted; any
    // other flag fails the whole edit), the opening stock and the head's
    // date, distributor, product and remark; number and operator stay.
    std::string Edit(const std::string& json) override {
        return RunAction(json, SaveFrame({"djbh", "djdate"}), [&](const Json& request) {
            const std::string date = RequiredDate(request, "djdate");
            if (!request.has("Records")) throw MalformedRequest("an edit without lines");
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw Refusal(1, msg::kEditFailed);
            const std::string number = request.S("djbh");
            const auto head = FindDocument(db(), Layout(), number);
            if (!head) throw Refusal(1, msg::kNotFound);
            const std::vector<Json> edits = StoredLines(*lines, true);
            const std::string spdm = request.S("spdm");

            DocumentSave save(db(), Layout());
            save.ApplyLineEdits(number, edits, [&](const Json& line) { RecordLastPrice(db(), spdm, line); });
            KeepOpeningStock(db(), request);
            RowValues values;
            values.set("djdate", date);
            save.UpdateHead(number, request, values);
            save.Commit();
            return SavedReply(head->id, number);
        });
    }

    // One flow document for the entry form, with the names of its codes.
    std::string GetList(const std::string& json) override {
        return RunAction(json,
                         {.required = {"djbh"}, .badInput = NoRecordsReply(2, msg::kBadInput),
                          .failure = NoRecordsReply(1, kListFailed)},
                         [&](const Json& request) {
            DataSet lines;
            const int found = db().ExeSQL(lines, kDocumentLines, SqlParams{request.S("djbh")});
            if (found < 0) throw std::runtime_error("cannot read the flow document");
            if (found == 0) return NoRecordsReply(0, " ");
            NameFiller().column("kh", "dm", {NameSource::Customers}).decrypted("bz").fill(lines);

            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(lines);
            lines.first();
            for (const char* key : {"djdate", "spmc", "spdm", "khdm", "khmc", "czymc", "czydm", "bz"})
                reply[key] = lines.field(key).asString();
            return reply;
        });
    }

    // The page's helpers, by the first case that applies:
    //  - "djbh": the document's rules run again (after an edit); answers
    //    nothing;
    //  - "flag" "0": the distributor "khdm"'s opening stock "jzqc" and
    //    remaining stock "sykc" of product "spdm" ({"jzqc":"","sykc":""}
    //    when they cannot be read);
    //  - "flag" "1": the last prices of product "spdm" for customer "khdm".
    std::string DoOthers(const std::string& json) override {
        return RunTextAction(json, {.badInput = NoReply(), .failure = NoReply()}, [&](const Json& request) {
            if (const std::string number = request.S("djbh"); !number.empty()) {
                if (FindDocument(db(), Layout(), number)) ExeYTByDJ(number, kFlow, false, &db());
                return std::string();
            }
            const std::string flag = request.S("flag");
            if (flag == "0") {
                try {
                    return StockBalance(db(), request).dump();
                } catch (const std::exception&) {
                    Json none = Json::object();
                    none["jzqc"] = "";
                    none["sykc"] = "";
                    return none.dump();
                }
            }
            if (flag == "1") return GetTheLastSpdjAndKpdjInfo(kFlow, request.S("spdm"), request.S("khdm"), &db());
            return std::string();
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp020501",
    .title = "销售—流向管理—流向单",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp020501_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
