// The stock transfer: products moved out of one warehouse, either into
// another warehouse (type "601") or into the stock of a customer who
// distributes them (type "602"). One head row in t03a10, one row per line
// in t03a11; the transfer list lists and deletes whole transfers.
//
// The head's product list (a1) and first product (spdm) are always those of
// its stored lines. A new distribution transfer asks for the monthly costs
// to be recomputed from its date; a transfer between warehouses moves no
// cost, and a changed transfer asks for it only when the page calls DoOthers.
#include <optional>
#include <string>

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

constexpr char kBetweenWarehouses[] = "601";
constexpr char kIntoCustomer[] = "602";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t03a10",
        .lineTable = "t03a11",
        .types = {kBetweenWarehouses, kIntoCustomer},
        .headColumns = {{"zydm", "zydm"}, {"outckdm", "outckdm"}, {"inckkhdm", "inckkhdm"}, {"a2", "bz"}},
        .encrypted = {"a2"},
        .lineColumns = {"spdm", "a1"},
        // The columns of the document's own line list, sent back as loaded.
        .lineIgnored = {"djdate", "yklxmc", "yklxdm", "zymc", "zydm", "outckmc", "outckdm", "inckkhmc", "inckkhdm",
                        "spmc", "czymc", "czydm", "bz", "cz", "glsl"},
        .lineFlag = "flag",
        .unknownFlagFails = true,
        .codeList = {"a1", "spdm"},
        .lineReferences = {"t01a25"},
        .documentReferences = {"t01a25"},
        .firstCode = {"spdm", "spdm"},
    };
    return layout;
}

// The transfer's type as the page sends it in "yklxdm"; a type that is no
// transfer is refused.
std::string TransferType(const Json& request) {
    const std::string type = request.S("yklxdm");
    if (type != kBetweenWarehouses && type != kIntoCustomer) throw MalformedRequest("no transfer type: " + type);
    return type;
}

std::string DateOf(const Json& request) {
    return RequiredDate(request, "djdate");
}

const std::vector<Json>& LinesRequired(const Json& request) {
    const auto* lines = LinesOf(request);
    if (!lines || lines->empty()) throw MalformedRequest("a transfer without lines");
    return *lines;
}

Json Saved(std::int64_t id, const std::string& number) {
    Json reply = Reply(0, msg::kSaved);
    reply["id"] = std::to_string(id);
    reply["djbh"] = number;
    return reply;
}

// The lines of one transfer, each marked as a changed line, with the
// quantity already linked to box and lot numbers (empty when none).
constexpr char kDocumentLines[] =
    "SELECT a.djdate, t.djname AS yklxmc, a.djtypebh AS yklxdm, '' AS zymc, a.zydm, '' AS outckmc, a.outckdm, "
    "'' AS inckkhmc, a.inckkhdm, '' AS spmc, '2' AS flag, b.spdm, b.a1, '' AS czymc, a.czydm, a.a2 AS bz, "
    "'' AS cz, b.mxguid, (SELECT sum(c.a1) FROM t01a25 c WHERE c.mxguid = b.mxguid) AS glsl "
    "FROM t03a11 b JOIN t03a10 a ON a.djbh = b.djbh LEFT JOIN t01a24 t ON t.djtypebh = a.djtypebh "
    "WHERE a.djbh = ? AND a.djtypebh IN ('601', '602') ORDER BY b.id";

// The head's values and names the form shows beside the lines.
constexpr char kDocumentHead[] =
    "SELECT a.djdate, t.djname AS yklxmc, a.djtypebh AS yklxdm, '' AS zymc, a.zydm, '' AS outckmc, a.outckdm, "
    "'' AS inckkhmc, a.inckkhdm, '' AS czymc, a.czydm, a.a2 AS bz "
    "FROM t03a10 a LEFT JOIN t01a24 t ON t.djtypebh = a.djtypebh "
    "WHERE a.djbh = ? AND a.djtypebh IN ('601', '602')";

// Names of a transfer: the destination is a warehouse, or a customer for a
// distribution transfer.
NameFiller TransferNames() {
    NameFiller names;
    names.column("outckmc", "outckdm", {NameSource::Warehouses})
        .column("inckkhmc", "inckkhdm", {NameSource::Warehouses, NameSource::Customers})
        .decrypted("bz");
    return names;
}

class Tp030201_db : public TORVO_DbAccess_Custom {
public:
    // A new transfer: its number from its type and date, the lines with
    // fresh keys, the head with the logged-in operator.
    std::string Add(const std::string& json) override {
        return RunAction(json, {}, [&](const Json& request) {
            const std::string date = DateOf(request);
            const std::string type = TransferType(request);
            const auto& lines = LinesRequired(request);

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(type, date);
            save.InsertLines(number, lines);
            RowValues values;
            values.set("djtypebh", type).set("djdate", date).set("czydm", USERINFO.Code);
            const std::int64_t id = save.InsertHead(number, request, values);
            save.KeepTotals(number);
            save.Commit(type == kIntoCustomer ? std::optional<std::string>(date) : std::nullopt);
            return Saved(id, number);
        });
    }

    // Changes the flagged lines ("flag": 1 new, 2 changed, 3 deleted; any
    // other flag fails the whole edit) and rewrites the head; the number and
    // the operator who first saved it stay.
    std::string Edit(const std::string& json) override {
        return RunAction(json, {}, [&](const Json& request) {
            const std::string date = DateOf(request);
            const auto& lines = LinesRequired(request);
            const std::string number = request.S("djbh");
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(2, msg::kSaveFailed);
            const std::string type = request.S("yklxdm").empty() ? stored->type : TransferType(request);

            DocumentSave save(db(), Layout());
            save.ApplyLineEdits(number, lines);
            RowValues values;
            values.set("djtypebh", type).set("djdate", date);
            save.UpdateHead(number, request, values);
            save.KeepTotals(number);
            save.Commit();
            return Saved(stored->id, number);
        });
    }

    // One transfer for the entry form: its lines and the head's values with
    // their names; "spdm", "spmc" and "a1" are those of the last line.
    std::string GetList(const std::string& json) override {
        const Json badInput = NoRecordsReply(2, msg::kBadInput);
        return RunAction(json, {.required = {"djbh"}, .badInput = badInput, .failure = badInput},
                         [&](const Json& request) {
            const std::string number = request.S("djbh");
            DataSet head;
            const int found = db().ExeSQL(head, kDocumentHead, SqlParams{number});
            if (found < 0) throw std::runtime_error("cannot read the transfer");
            if (found == 0) return NoRecordsReply(0, " ");
            DataSet lines;
            if (db().ExeSQL(lines, kDocumentLines, SqlParams{number}) < 0)
                throw std::runtime_error("cannot read the transfer's lines");
            const NameFiller names = TransferNames();
            names.fill(head);
            names.fill(lines);

            Json reply = Reply(0, "");
            reply["Records"] = lines.isEmpty() ? Json("{}") : DataSetToJsonForGrid(lines);
            head.first();
            for (const char* key : {"djdate", "yklxmc", "yklxdm", "zymc", "zydm", "outckmc", "outckdm", "inckkhmc",
                                    "inckkhdm", "czymc", "czydm", "bz"})
                reply[key] = head.field(key).asString();
            std::string spdm, spmc;
            double quantity = 0;
            if (!lines.isEmpty()) {
                lines.last();
                spdm = lines.field("spdm").asString();
                spmc = lines.field("spmc").asString();
                quantity = lines.field("a1").asFloat();
            }
            reply["spdm"] = spdm;
            reply["spmc"] = spmc;
            reply["a1"] = quantity;
            return reply;
        });
    }

    // Asks for the costs to be recomputed from "djdate" when "flag" is set
    // and the transfer is a distribution transfer; answers nothing.
    std::string DoOthers(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .failure = NoReply()}, [&](const Json& request) {
            if (IsFlagSet(request.find("flag")) && request.S("yklxdm") == kIntoCustomer) {
                const std::string text = request.S("djdate");
                const auto date = DocumentDate(text);
                if (!text.empty() && !date) throw MalformedRequest("no document date");
                SetDjChange(date.value_or(""));
            }
            return NoReply();
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp030201",
    .title = "移库单维护",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp030201_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
