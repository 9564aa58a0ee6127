// The input-tax deduction: for one invoicing unit the page lists the open
// input invoices, proposes for each the deductible tax (the unit's
// deduction rate x the invoice amount) and saves the chosen deductions. A
// deduction (t04a03: the invoice, the day, the rate applied and the tax
// deducted) marks its invoice deducted (status "1"); an invoice is deducted
// once. The input invoice list cancels a deduction. The module also reads
// and stores the unit's deduction rate (t01a07.a10).
#include <string>

#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";
// Our own wording: an invoice is deducted once.
constexpr char kAlreadyDeducted[] = "该发票已经抵扣！";

// The columns a deduction is written to from the page's members.
RecordLayout Deduction(std::vector<std::string> writable) {
    RecordLayout layout;
    layout.table = "t04a03";
    layout.writable = std::move(writable);
    return layout;
}

// The open invoices of a unit, by invoice date.
constexpr char kOpenInvoices[] =
    "SELECT b.fpbh, b.fprq, b.gysdm, b.djbh, b.kpdwdm, '' AS kpdwmc, 'false' AS cz, '否' AS zt, '' AS gysmc, b.a1 "
    "FROM t04a01 b WHERE b.zt = '0' AND b.kpdwdm = ? ORDER BY b.fprq, b.id";

// The deduction of one invoice.
constexpr char kDeductionOf[] =
    "SELECT a.dkdate, 'true' AS cz, a.a1 AS dksl, a.a2 AS je, a.djbh, '是' AS zt, b.gysdm, '' AS gysmc, b.fprq, "
    "b.fpbh, b.kpdwdm, b.a1, '' AS kpdwmc FROM t04a03 a JOIN t04a01 b ON b.djbh = a.djbh WHERE a.djbh = ? "
    "ORDER BY a.id";

// The deduction proposed for one invoice of a unit: the unit's rate and the
// rate x the invoice amount, unrounded.
constexpr char kProposal[] =
    "SELECT '是' AS zt, b.gysdm, b.fprq, b.djbh, b.fpbh, b.kpdwdm, b.a1, c.a10 AS dksl, c.a10 * b.a1 AS je, "
    "'' AS kpdwmc, 'true' AS cz, '' AS gysmc FROM t04a01 b LEFT JOIN t01a07 c ON c.kpdwdm = b.kpdwdm "
    "WHERE b.kpdwdm = ? AND b.djbh = ?";

class Tp040102_db : public TORVO_DbAccess_Custom {
public:
    // Records each deduction of "Records" and marks its invoice deducted;
    // an invoice that is not there or is deducted already fails the whole
    // save.
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const auto* deductions = LinesOf(request);
            if (!deductions || deductions->empty()) throw std::runtime_error("no deduction to record");
            const RecordLayout layout = Deduction({"djbh", "dkdate", "a1", "a2"});
            SaveTransaction tx(db());
            for (const Json& element : *deductions) {
                if (!element.isObject()) throw BadRequest("a deduction is no object");
                const RowValues row = CopyMembers(db(), element, layout);
                const SqlValue* key = row.find("djbh");
                const std::string number =
                    key && std::holds_alternative<std::string>(*key) ? std::get<std::string>(*key) : std::string();
                UpdateZBZt(number);
                InsertRow(db(), "t04a03", row);
            }
            if (!tx.Commit()) throw std::runtime_error("the deductions did not commit");
            return Reply(0, msg::kAdded);
        });
    }

    // Changes the day, rate or amount of one invoice's deduction; the
    // invoice it belongs to stays.
    std::string Edit(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kEditFailed)}, [&](const Json& request) {
            DataSet stored;
            const int found = db().ExeSQL(stored, "SELECT id FROM t04a03 WHERE djbh = ? ORDER BY id LIMIT 1",
                                          SqlParams{request.S("djbh")});
            if (found < 0) throw std::runtime_error("cannot read the deduction");
            if (found == 0) return EmptyListReply();
            const RowValues row = CopyMembers(db(), request, Deduction({"dkdate", "a1", "a2"}));
            UpdateRow(db(), "t04a03", "id", stored.field("id").asString(), row);
            return Reply(0, msg::kGot);
        });
    }

    // "fb": "1" the open invoices of a unit, "2" the deduction of one
    // invoice, anything else the deduction proposed for one invoice of a
    // unit.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = NoRecordsReply(1, kListFailed)}, [&](const Json& request) {
            const std::string fb = request.S("fb");
            DataSet rows;
            int found = 0;
            if (fb == "1") {
                found = db().ExeSQL(rows, kOpenInvoices, SqlParams{request.S("kpdwdm")});
            } else if (fb == "2") {
                found = db().ExeSQL(rows, kDeductionOf, SqlParams{request.S("djbh")});
            } else {
                found = db().ExeSQL(rows, kProposal, SqlParams{request.S("kpdwdm"), request.S("djbh")});
            }
            if (found < 0) throw std::runtime_error("the invoices could not be read");
            if (found == 0) return EmptyListReply();
            NameFiller().fill(rows);
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

    // "bz": "1" reads the deduction rate of a unit; any other value stores
    // "dksl" as its rate. A request without "bz" changes nothing.
    std::string DoOthers(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kEditFailed)}, [&](const Json& request) {
            const std::string bz = request.S("bz");
            if (bz == "1") return GetKpSl(request.S("kpdwdm"));
            if (bz.empty()) return NoReply();
            return UpdateKpSl(request.S("kpdwdm"), request.S("dksl"));
        });
    }

private:
    // Marks the invoice deducted; throws a refusal when there is no such
    // invoice or it is deducted already (its status, or a deduction on
    // record).
    void UpdateZBZt(const std::string& number) {
        DataSet invoice;
        const int found = db().ExeSQL(invoice,
                                      "SELECT zt, EXISTS (SELECT 1 FROM t04a03 d WHERE d.djbh = a.djbh) AS deducted "
                                      "FROM t04a01 a WHERE a.djbh = ? AND a.djtypebh = '801'",
                                      SqlParams{number});
        if (found < 0) throw std::runtime_error("cannot read the invoice " + number);
        if (found == 0 || number.empty()) throw Refusal(1, msg::kNotFound);
        if (invoice.field("zt").asString() == "1" || invoice.field("deducted").asInteger() != 0)
            throw Refusal(2, kAlreadyDeducted);
        if (!db().ExeSQL("UPDATE t04a01 SET zt = '1' WHERE djbh = ?", SqlParams{number}))
            throw std::runtime_error("the invoice's status was not set");
    }

    Json GetKpSl(const std::string& kpdwdm) {
        DataSet unit;
        const int found = db().ExeSQL(unit, "SELECT a10 FROM t01a07 WHERE kpdwdm = ?", SqlParams{kpdwdm});
        if (found < 0) throw Refusal(2, msg::kNoInfo);
        Json reply = Reply(0, msg::kAdded);
        reply["dksl"] = found > 0 ? unit.field("a10").asString() : std::string();
        return reply;
    }

    // Stores a rate that reads as a number into a unit that exists.
    Json UpdateKpSl(const std::string& kpdwdm, const std::string& dksl) {
        const auto rate = LedgerNumber(dksl);
        if (!rate) throw MalformedRequest("a deduction rate that is no number: " + dksl);
        if (!db().ExeSQL("UPDATE t01a07 SET a10 = ? WHERE kpdwdm = ?", SqlParams{*rate, kpdwdm}))
            throw std::runtime_error("the deduction rate was not stored");
        if (db().RowsAffected() == 0) throw Refusal(1, msg::kNotFound);
        return Reply(0, msg::kEdited);
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp040102",
    .title = "进项发票抵扣",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp040102_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
