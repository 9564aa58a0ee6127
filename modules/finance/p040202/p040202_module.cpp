// The output invoice (type "802"): an invoice one of the business's
// invoicing units issued to a customer, with its product lines and the
// output-tax rate applied. One head row in t04a11, one row per line in
// t04a12; the output invoice list lists, deletes and sets the status of
// them.
//
// The invoice number (fpbh) is unique among output invoices. A line is
// stored only with a quantity ("sl") and a price ("dj") that read as
// numbers; one that does not fails the save. The head's amount (a1) is
// always the sum of its stored lines' quantity x price. Each save records,
// for the customer, the price of each product sent with it (type "802")
// and, in the customer's own row (empty product), the invoicing unit last
// used. Output invoices ask for no cost recomputation.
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

constexpr char kOutputInvoice[] = "802";
constexpr char kDuplicateNumber[] = "发票编号已存在";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t04a11",
        .lineTable = "t04a12",
        .types = {kOutputInvoice},
        .headColumns = {{"fpbh", "fpbh"}, {"kpdwdm", "kpdwdm"}, {"khdm", "khdm"}, {"sffxskp", "sffxskp"},
                        {"a2", "a2"}},
        .encrypted = {"a2"},
        .lineColumns = {"spdm", "a1", "a2"},
        .lineFlag = "flag",
        .totals = {{"a1", "total(ifnull(a1, 0) * ifnull(a2, 0))"}},
    };
    return layout;
}

// A line of the page ({"spdm", "sl", "dj", "mxguid"}) as t04a12 stores it;
// a quantity or price that does not read as a number fails the save.
Json StoredLine(const Json& line) {
    if (!line.isObject()) throw BadRequest("a line is no object");
    for (const char* key : {"sl", "dj"})
        RequiredLedgerNumber(line.S(key), std::string("a line whose ") + key + " is no number: " + line.S(key));
    Json row = Json::object();
    row["mxguid"] = line.S("mxguid");
    row["spdm"] = ScalarText(line.find("spdm"), "a line's drug is no code");
    row["a1"] = line.S("sl");
    row["a2"] = line.S("dj");
    return row;
}

// The output-tax rate as the head stores it: a number, or 0 when the page
// sends none or no number.
double RateOf(const Json& request) {
    double rate = 0;
    if (!parseDoubleText(request.S("kpsl"), rate)) return 0.0;
    if (!IsLedgerNumber(rate)) throw BadRequest("an output-tax rate beyond what a ledger keeps");
    return rate;
}

// The head's date: required, and a date.
std::string DateOf(const Json& request) {
    return RequiredDate(request, "djdate");
}

// The lines of a save: an array that is not empty.
const std::vector<Json>& LinesRequired(const Json& request) {
    const auto* lines = LinesOf(request);
    if (!lines || lines->empty()) throw Refusal(1, msg::kBadInput);
    return *lines;
}

Json Saved(std::int64_t id, const std::string& number) {
    Json reply = Reply(0, msg::kSaved);
    reply["id"] = std::to_string(id);
    reply["djbh"] = number;
    return reply;
}

// The invoice with its lines (one row without line values when it has
// none), each marked as a changed line.
constexpr char kInvoice[] =
    "SELECT b.mxguid, a.djdate, a.kpdwdm, '' AS kpdwmc, a.kpsl, a.khdm, '' AS khmc, a.fpbh, a.a1, a.sffxskp, "
    "b.spdm, '' AS spmc, ifnull(b.a1, 0) AS sl, ifnull(b.a2, 0) AS dj, ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je, "
    "'' AS cz, a.czydm, '' AS czymc, a.a2, '2' AS flag FROM t04a11 a LEFT JOIN t04a12 b ON b.djbh = a.djbh "
    "WHERE a.djbh = ? AND a.djtypebh = '802' ORDER BY b.id";

class Tp040202_db : public TORVO_DbAccess_Custom {
public:
    // A new invoice: refused when another output invoice has its number;
    // otherwise its number from the date, the lines with fresh keys, the
    // head with the logged-in operator and status "0", its amount from the
    // lines.
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            if (request.S("djdate").empty() || !request.has("Records")) return NoReply();
            if (DoTest(request.S("fpbh"), "")) throw Refusal(1, kDuplicateNumber);
            const std::string date = DateOf(request);
            const auto& lines = LinesRequired(request);

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kOutputInvoice, date);
            const std::string khdm = request.S("khdm"), kpdwdm = request.S("kpdwdm");
            for (const Json& line : lines) {
                RecordLinePrice(khdm, kpdwdm, line);
                save.InsertLine(number, StoredLine(line));
            }
            RowValues values;
            values.set("djtypebh", kOutputInvoice)
                .set("djdate", date)
                .set("kpsl", RateOf(request))
                .set("zt", "0")
                .set("czydm", USERINFO.Code);
            const std::int64_t id = save.InsertHead(number, request, values);
            save.KeepTotals(number);
            UpdatekpdwAnddjInfo(kOutputInvoice, "", khdm, "", kpdwdm, "");
            save.Commit();
            return Saved(id, number);
        });
    }

    // Changes the head's values and the flagged lines ("flag": 1 new,
    // 2 changed, 3 deleted; any other flag fails the whole edit). The
    // number, type, status and operator stay.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{
            .required = {"djbh"}, .failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            if (!request.has("Records")) throw MalformedRequest("an edit without Records");
            const std::string number = request.S("djbh");
            if (DoTest(request.S("fpbh"), number)) throw Refusal(2, kDuplicateNumber);
            const auto& lines = LinesRequired(request);
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(1, msg::kNotFound);
            const std::string date = DateOf(request);

            DocumentSave save(db(), Layout());
            const std::string khdm = request.S("khdm"), kpdwdm = request.S("kpdwdm");
            for (const Json& line : lines) {
                // Every line sent records its price, a removed one too.
                RecordLinePrice(khdm, kpdwdm, line);
                const std::string flag = line.S("flag");
                if (flag == "1") {
                    save.InsertLine(number, StoredLine(line));
                } else if (flag == "2") {
                    save.UpdateLine(number, StoredLine(line));
                } else if (flag == "3") {
                    save.DeleteLine(number, line.S("mxguid"));
                } else {
                    throw std::runtime_error("unknown line flag " + flag);
                }
            }
            RowValues values;
            values.set("djdate", date).set("kpsl", RateOf(request));
            save.UpdateHead(number, request, values);
            save.KeepTotals(number);
            UpdatekpdwAnddjInfo(kOutputInvoice, "", khdm, "", kpdwdm, "");
            save.Commit();
            return Saved(stored->id, number);
        });
    }

    // One invoice for the entry form: its lines with their amounts and
    // names, and the head's values (those of the last row).
    std::string GetList(const std::string& json) override {
        const Json badInput = NoRecordsReply(2, msg::kBadInput);
        return RunAction(json, {.required = {"djbh"}, .badInput = badInput, .failure = NoRecordsReply(2, msg::kNoInfo)},
                         [&](const Json& request) {
            DataSet rows;
            const int found = db().ExeSQL(rows, kInvoice, SqlParams{request.S("djbh")});
            if (found < 0) throw std::runtime_error("cannot read the invoice");
            if (found == 0) return NoRecordsReply(0, " ");
            NameFiller().decrypted("a2").fill(rows);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(rows);
            rows.last();
            for (const char* key : {"djdate", "kpdwmc", "kpdwdm", "kpsl", "khmc", "khdm", "fpbh", "a1", "sffxskp",
                                    "czymc", "czydm"})
                reply[key] = rows.field(key).asString();
            reply["bz"] = rows.field("a2").asString();
            return reply;
        });
    }

    // "flag": "1" reads the output-tax rate of a unit, or stores "kpsl" as
    // its rate; "2" the active invoicing unit last used for a customer;
    // "3" the last prices of a product for a customer.
    std::string DoOthers(const std::string& json) override {
        return RunOption(json, "flag",
                         {{"1", [&](const Json& request) { return OutputRate(request.S("kpdwdm"), request.S("kpsl")); }},
                          {"2", [&](const Json& request) { return LastUnit(request.S("khdm")); }},
                          {"3",
                           [&](const Json& request) {
                               auto reply = Json::parse(GetTheLastSpdjAndKpdjInfo(kOutputInvoice, request.S("spdm"),
                                                                                 request.S("khdm"), &db()));
                               if (!reply) throw std::runtime_error("last prices reply is no JSON");
                               return *reply;
                           }}},
                         {.badInput = NoReply(), .failure = Reply(2, msg::kSaveFailed)});
    }

    // True when another output invoice than `djbh` (any, when it is empty)
    // has the invoice number.
    bool DoTest(const std::string& fpbh, const std::string& djbh) {
        DataSet same;
        const int found = db().ExeSQL(same, "SELECT 1 FROM t04a11 WHERE fpbh = ? AND djbh IS NOT ? LIMIT 1",
                                      SqlParams{fpbh, djbh.empty() ? SqlValue{} : SqlValue{djbh}});
        if (found < 0) throw std::runtime_error("cannot read the invoice numbers");
        return found > 0;
    }

    // Records the last prices of a document type, product and trading
    // partner (t01a31); unlike the shared routine it takes empty keys, which
    // the customer's own row (empty product) needs. An empty value leaves
    // the stored one; a price that is no number records nothing. Runs in
    // the caller's transaction.
    bool UpdatekpdwAnddjInfo(const std::string& djtypebh, const std::string& spdm, const std::string& wldwdm,
                             const std::string& dj, const std::string& kpdwdm, const std::string& kpdj) {
        double price = 0, invoicePrice = 0;
        if ((!dj.empty() && !parseDoubleText(dj, price)) || (!kpdj.empty() && !parseDoubleText(kpdj, invoicePrice)))
            return false;
        if (!db().ExeSQL("INSERT OR IGNORE INTO t01a31 (djtypebh, spdm, wldwdm) VALUES (?, ?, ?)",
                         SqlParams{djtypebh, spdm, wldwdm}))
            throw std::runtime_error("last prices not stored");
        RowValues values;
        if (!dj.empty()) values.set("a1", price);
        if (!kpdwdm.empty()) values.set("kpdwdm", kpdwdm);
        if (!kpdj.empty()) values.set("a2", invoicePrice);
        if (values.empty()) return true;
        std::string assignments;
        SqlParams params;
        for (const auto& [column, value] : values.items()) {
            assignments += (assignments.empty() ? "" : ", ") + column + " = ?";
            params.push_back(value);
        }
        params.insert(params.end(), {djtypebh, spdm, wldwdm});
        if (!db().ExeSQL("UPDATE t01a31 SET " + assignments + " WHERE djtypebh = ? AND spdm = ? AND wldwdm = ?",
                         params))
            throw std::runtime_error("last prices not stored");
        return true;
    }

private:
    // The price of a line sent for the customer: its unit and invoice price.
    void RecordLinePrice(const std::string& khdm, const std::string& kpdwdm, const Json& line) {
        const std::string dj = line.S("dj");
        UpdatekpdwAnddjInfo(kOutputInvoice, line.S("spdm"), khdm, dj, kpdwdm, dj);
    }

    // Reads the output-tax rate of a unit, or stores a rate that reads as a
    // number into a unit that exists. These replies carry "RecordCode".
    Json OutputRate(const std::string& kpdwdm, const std::string& kpsl) {
        Json reply = Json::object();
        if (kpsl.empty()) {
            DataSet unit;
            const int found = db().ExeSQL(unit, "SELECT a11 AS kpsl FROM t01a07 WHERE kpdwdm = ?", SqlParams{kpdwdm});
            if (found < 0) throw std::runtime_error("cannot read the output-tax rate");
            reply["kpsl"] = found > 0 ? unit.field("kpsl").asString() : std::string();
            reply["RecordCode"] = 0;
            return reply;
        }
        double rate = 0;
        if (!parseDoubleText(kpsl, rate)) throw std::runtime_error("an output-tax rate that is no number: " + kpsl);
        if (!IsLedgerNumber(rate)) throw BadRequest("an output-tax rate beyond what a ledger keeps: " + kpsl);
        SaveTransaction tx(db());
        tx.exec("UPDATE t01a07 SET a11 = ? WHERE kpdwdm = ?", SqlParams{rate, kpdwdm});
        if (db().RowsAffected() == 0) throw Refusal(1, msg::kNotFound);
        if (!tx.Commit()) throw std::runtime_error("the output-tax rate did not commit");
        reply["RecordCode"] = 0;
        return reply;
    }

    Json LastUnit(const std::string& khdm) {
        DataSet units;
        const int found = db().ExeSQL(units,
                                      "SELECT a.kpdwdm, b.a11 AS kpsl FROM t01a31 a JOIN t01a07 b ON b.kpdwdm = a.kpdwdm "
                                      "WHERE a.djtypebh = '802' AND a.spdm = '' AND a.wldwdm = ? AND b.zt <> 0 "
                                      "ORDER BY a.id",
                                      SqlParams{khdm});
        if (found < 0) throw std::runtime_error("cannot read the last invoicing unit");
        if (found == 0) return EmptyListReply();
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = EncodeDataSetToJson(units);
        return reply;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp040202",
    .title = "销项发票管理——销项发票维护",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp040202_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
