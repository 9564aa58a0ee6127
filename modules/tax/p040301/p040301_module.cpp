// The tax payment (type "803"): an amount of tax paid for one invoicing unit
// out of one money account, one row of t04a15 without lines. The tax
// payment list lists and deletes payments; the tax ledger of a unit counts
// them as tax paid.
//
// The number is made from the payment's date when it is added and never
// changes. An edit rewrites the stored payment of its number; an edit of a
// number that has no payment is refused rather than answered as saved.
// The operator recorded is the one logged in. Payments ask for no cost
// recomputation and run no accrual rules.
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

constexpr char kTaxPayment[] = "803";

// The payment row: the page's fields by their keys, the remark ("bz")
// stored encrypted in a2. No line table: a payment is its head.
const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t04a15",
        .lineTable = "",  // a payment has no lines
        .types = {kTaxPayment},
        .headColumns = {{"kpdwdm", "kpdwdm"}, {"a1", "a1"}, {"kmdm", "kmdm"}, {"a2", "bz"}},
        .encrypted = {"a2"},
    };
    return layout;
}

// The reply of a save; the form reads "id" as text.
Json Saved(std::int64_t id, const std::string& number) {
    Json reply = Reply(0, msg::kSaved);
    reply["id"] = std::to_string(id);
    reply["djbh"] = number;
    return reply;
}

// One payment with its names left to fill; an empty amount reads 0.
constexpr char kPayment[] =
    "SELECT id, djdate, djbh, kpdwdm, '' AS kpdwmc, ifnull(a1, 0) AS a1, kmdm, '' AS kmmc, a2 AS bz, djtypebh, "
    "czydm, '' AS czymc FROM t04a15 WHERE djbh = ? ORDER BY id LIMIT 1";

class Tp040301_db : public TORVO_DbAccess_Custom {
public:
    // A new payment: its number from the date, the page's fields, the
    // logged-in operator.
    std::string Add(const std::string& json) override {
        const ActionFrame frame{
            .required = {"djdate"}, .failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string date = RequiredDate(request, "djdate");
            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kTaxPayment, date);
            RowValues values;
            values.set("djtypebh", kTaxPayment).set("djdate", date).set("czydm", USERINFO.Code);
            const std::int64_t id = save.InsertHead(number, request, values);
            save.Commit();
            return Saved(id, number);
        });
    }

    // Rewrites the payment of "djbh" with the form's fields (a field the
    // form leaves out keeps its value); its number and type stay, the
    // operator becomes the one logged in.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{
            .required = {"djbh"}, .failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string number = request.S("djbh");
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(1, msg::kNotFound);
            const std::string date = RequiredDate(request, "djdate");

            DocumentSave save(db(), Layout());
            RowValues values;
            values.set("djdate", date).set("czydm", USERINFO.Code);
            save.UpdateHead(number, request, values);
            save.Commit();
            return Saved(stored->id, number);
        });
    }

    // One payment for its form, as flat keys with the names of its unit,
    // account and operator and the remark decrypted.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"}, .failure = NoRecordsReply(2, msg::kNoInfo)};
        return RunAction(json, frame, [&](const Json& request) {
            DataSet rows;
            const int found = db().ExeSQL(rows, kPayment, SqlParams{request.S("djbh")});
            if (found < 0) throw std::runtime_error("cannot read the payment");
            if (found == 0) return NoRecordsReply(0, " ");
            NameFiller().decrypted("bz").fill(rows);
            Json reply = Reply(0, "");
            for (const char* key : {"id", "djdate", "kpdwdm", "kpdwmc", "a1", "djtypebh", "kmdm", "kmmc", "czydm",
                                    "czymc", "bz"})
                reply[key] = rows.field(key).asString();
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp040301",
    .title = "税金支付维护",
    .serves = {"Add", "Edit", "GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp040301_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
