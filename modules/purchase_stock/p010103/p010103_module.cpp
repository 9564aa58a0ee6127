// Supplier payments: what is paid to a supplier against one purchase
// document or one payable opening entry, both found by their number. Each
// payment line (t02a03) names the money account paid from, the amount paid,
// a discount obtained with it, the day, the staff member and a remark.
//
// The page shows the payments of one document with the amount still
// unpaid; the payment made at once with a purchase (head a5 and a11 beside
// its money account) comes first as a line the page cannot change. The
// unpaid amount is the one the purchase list shows (view CGGL): the
// document's amount less every stored payment and discount, and less what
// was paid and discounted with the document when it names a money account.
//
// A purchase document's head keeps the sums of its payment lines (a6 paid,
// a10 discounts), always summed from the lines as stored after the save.
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/program/setup.h"
#include "common/ascii_case.h"
#include "common/encoder.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

// Our own wording: a payment must name the money account it left.
constexpr char kNoPaymentAccount[] = "请选择付款账户！";

// The payment lines of a purchase document, its head keeping their sums.
const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t02a01",
        .lineTable = "t02a03",
        .types = {"101", "102", "103", "104"},
        .lineColumns = {"kmdm", "a1", "a2", "fkdate", "zydm", "a3"},
        .totals = {{"a6", "total(a2)"}, {"a10", "total(a1)"}},
    };
    return layout;
}

bool IsPayableOpening(TORVO_BaseDataModule& db, const std::string& number) {
    DataSet entry;
    const int found = db.ExeSQL(entry, "SELECT 1 FROM t01a19 WHERE djbh = ? LIMIT 1", SqlParams{number});
    if (found < 0) throw std::runtime_error("cannot read the payable openings");
    return found > 0;
}

// The line GUIDs of "delete": joined by "/", blanks also separate.
std::vector<std::string> DeletedKeys(const std::string& text) {
    std::vector<std::string> keys;
    std::string key;
    for (const char c : text + "/") {
        if (c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!key.empty()) keys.push_back(key);
            key.clear();
        } else {
            key += c;
        }
    }
    return keys;
}

// A payment line of the page as t02a03 stores it: the amount paid is a
// number, the discount a number or nothing, the day a date (the day of entry
// when none is given), the remark encrypted. Money paid names the account it
// left.
Json StoredPayment(TORVO_BaseDataModule& db, const Json& line) {
    if (!line.isObject() || !line.has("a1") || !line.has("a2")) throw BadRequest("a payment without a1 or a2");
    const double paid = RequiredLedgerNumber(line.S("a2"), "a payment whose amount is no number");
    if (const std::string a1 = line.S("a1"); !a1.empty())
        RequiredLedgerNumber(a1, "a payment whose discount is no number");
    const std::string account = ScalarText(line.find("kmdm"), "a payment's account is no code");
    if (paid != 0 && !IsChartAccount(db, account)) throw Refusal(2, kNoPaymentAccount);
    std::string day = TodayText();
    if (const std::string fkdate = line.S("fkdate"); !fkdate.empty()) {
        const auto date = LedgerDate(fkdate);
        if (!date) throw MalformedRequest("a payment date that is no date: " + fkdate);
        day = *date;
    }
    Json row = Json::object();
    row["mxguid"] = line.S("mxguid");
    row["kmdm"] = account;
    row["a1"] = line.S("a1");
    row["a2"] = line.S("a2");
    row["fkdate"] = day;
    row["zydm"] = ScalarText(line.find("zydm"), "a payment's staff member is no code");
    row["a3"] = EncryptColumn(line.S("a3"));  // no key: the save fails, nothing stored blank
    return row;
}

// The payment lines of a number, after the payment made with a purchase
// document (id 0); the document's supplier and date on each line, names
// joined where their rows still exist.
constexpr char kPayments[] =
    "SELECT b.id, b.mxguid, b.djbh, b.kmdm, b.a1, b.a2, b.fkdate, b.zydm, b.a3, doc.djdate, doc.gysdm, "
    "s.a3 AS c1, d.a3 AS d1, e.a3 AS e1, '\u3000' AS cz "
    "FROM t02a03 b "
    "LEFT JOIN (SELECT djbh, djdate, gysdm FROM t02a01 WHERE djbh = ?1 AND djtypebh IN ('101', '102', '103', '104') "
    "           UNION ALL SELECT djbh, a6, gysdm FROM t01a19 WHERE djbh = ?1 LIMIT 1) doc ON doc.djbh = b.djbh "
    "LEFT JOIN t01a01 s ON s.gysdm = doc.gysdm "
    "LEFT JOIN t01a08 d ON d.kmdm = b.kmdm "
    "LEFT JOIN t01a06 e ON e.zydm = b.zydm "
    "WHERE b.djbh = ?1 "
    "UNION ALL "
    "SELECT 0, '', h.djbh, h.kmdm, h.a11, h.a5, h.sfkdate, h.zydm, '', h.djdate, h.gysdm, s.a3, d.a3, e.a3, "
    "'\u3000' "
    "FROM t02a01 h "
    "LEFT JOIN t01a01 s ON s.gysdm = h.gysdm "
    "LEFT JOIN t01a08 d ON d.kmdm = h.kmdm "
    "LEFT JOIN t01a06 e ON e.zydm = h.zydm "
    "WHERE h.djbh = ?1 AND h.djtypebh IN ('101', '102', '103', '104') AND ifnull(h.kmdm, '') <> '' "
    "ORDER BY 1";

// The document paid (a purchase document, else a payable opening entry)
// with its supplier and the amount still unpaid.
constexpr char kDocument[] =
    "SELECT 0 AS opening, h.gysdm, s.a3 AS gysmc, h.djdate, "
    "ifnull(h.a4, 0) - p.paid - p.discount - "
    "CASE WHEN ifnull(h.kmdm, '') <> '' THEN ifnull(h.a5, 0) + ifnull(h.a11, 0) ELSE 0 END AS wfje "
    "FROM t02a01 h "
    "JOIN (SELECT total(a2) AS paid, total(a1) AS discount FROM t02a03 WHERE djbh = ?1) p "
    "LEFT JOIN t01a01 s ON s.gysdm = h.gysdm "
    "WHERE h.djbh = ?1 AND h.djtypebh IN ('101', '102', '103', '104') "
    "UNION ALL "
    "SELECT 1, o.gysdm, s.a3, o.a6, ifnull(o.a4, 0) * ifnull(o.a5, 0) - p.paid - p.discount "
    "FROM t01a19 o "
    "JOIN (SELECT total(a2) AS paid, total(a1) AS discount FROM t02a03 WHERE djbh = ?1) p "
    "LEFT JOIN t01a01 s ON s.gysdm = o.gysdm "
    "WHERE o.djbh = ?1 "
    "ORDER BY 1 LIMIT 1";

class Tp010103_db : public TORVO_DbAccess_Custom {
public:
    // Saves the payment lines of one document: first the lines listed in
    // "delete", then each line the page may change (new without a key,
    // changed with it); a purchase document's head sums follow the stored
    // lines.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh", "gysdm"},
                                .failure = Reply(2, msg::kSaveFailed),
                                .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const auto* lines = LinesOf(request);
            if (!lines) throw MalformedRequest("payments without Records");
            const std::vector<std::string> deleted = DeletedKeys(request.S("delete"));
            if (lines->empty() && deleted.empty()) return Reply(0, msg::kSaved);

            const std::string number = request.S("djbh");
            const bool purchase = FindDocument(db(), Layout(), number).has_value();
            if (!purchase && !IsPayableOpening(db(), number)) throw Refusal(1, msg::kNotFound);

            DocumentSave save(db(), Layout());
            for (const auto& key : deleted) save.DeleteLine(number, key);
            for (const Json& line : *lines) {
                if (SameText(line.S("editable"), "false")) continue;  // the payment made with the document
                const Json row = StoredPayment(db(), line);
                if (row.S("mxguid").empty()) {
                    save.InsertLine(number, row);
                } else {
                    save.UpdateLine(number, row);
                }
            }
            if (purchase) save.KeepTotals(number);
            save.Commit();
            return Reply(0, msg::kSaved);
        });
    }

    // The payments of one document with the amount still unpaid.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"}, .failure = Reply(2, msg::kNoInfo)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string number = request.S("djbh");
            DataSet found;
            if (db().ExeSQL(found, kDocument, SqlParams{number}) < 0) throw std::runtime_error("document failed");
            if (found.isEmpty()) return EmptyListReply();
            DataSet document;
            if (!TORVO_Encoder::DecryptDataSet(found, {"gysmc"}, document)) throw Refusal(1, msg::kDecryptFailed);

            DataSet stored;
            if (db().ExeSQL(stored, kPayments, SqlParams{number}) < 0) throw std::runtime_error("payments failed");
            DataSet plain;
            if (!TORVO_Encoder::DecryptDataSet(stored, {"c1", "e1", "a3"}, plain))
                throw Refusal(1, msg::kDecryptFailed);
            // Only the payment lines may be changed on the page.
            plain.addField("editable", FieldType::Boolean);
            plain.addField("zt", FieldType::Integer);
            for (plain.first(); !plain.eof(); plain.next()) {
                plain.edit();
                plain.field("editable").setBoolean(plain.field("id").asInteger() != 0);
                plain.post();
            }
            plain.first();

            document.first();
            Json reply = Reply(0, msg::kGot);
            reply["Total"] = static_cast<std::int64_t>(plain.recordCount());
            reply["djbh"] = number;
            reply["gysdm"] = document.field("gysdm").asString();
            reply["gysmc"] = document.field("gysmc").asString();
            reply["djdate"] = document.field("djdate").asString();
            reply["wfje"] = formatNumber15(document.field("wfje").asFloat());
            reply["Records"] = DataSetToJsonForGrid(plain);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp010103",
    .title = "付款单模块",
    .modelName = "Tp010103",
    .serves = {"Edit", "GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp010103_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
