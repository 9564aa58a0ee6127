// The other-income document (type "903"): money received into one money
// account for one or more income items, each line optionally tied to a
// partner (a customer), a staff member and a product. One head row in
// t05a06, one row per line in t05a07; the other-income list lists and
// deletes them.
//
// The head's total (a5) and its joined staff, partner and product lists
// (a1, a2, a3) are always those of the stored lines. The creator is the
// logged-in operator and stays with the document.
#include <string>

#include "base/kit/account_tree.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/finance_documents/common/finance_layouts.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using finance::OtherIncomeLayout;

// One document with its lines in entry order; a document without lines
// gives one row with empty line columns.
constexpr char kDocument[] =
    "SELECT b.mxguid, a.djdate, a.kmdm, (SELECT a3 FROM t01a08 WHERE kmdm = a.kmdm) AS kmmc, b.kmdm AS srxmdm, "
    "'' AS srxmmc, b.a1 AS je, b.dwdm, '' AS dwmc, b.zydm, '' AS zymc, b.spdm, '' AS spmc, b.a2 AS zy, a.czydm, "
    "'' AS czymc, a.a4 AS bz, '' AS gl, 2 AS flag, '' AS cz "
    "FROM t05a06 a LEFT JOIN t05a07 b ON b.djbh = a.djbh WHERE a.djbh = ? AND a.djtypebh = '903' ORDER BY b.id";

// The enabled income items a line may use: under the income root, without
// the root, sales income (4001) and the rebate branch (4002).
constexpr char kIncomeItems[] =
    "bh LIKE '4%' AND bh NOT IN ('4', '4001', '4002') AND bh NOT LIKE '4002%' AND zt = 1";

// The saved reply, with the head's id as the page reads it: a text.
Json Saved(const std::string& number, std::int64_t id) {
    Json reply = SavedReply(id, number);
    reply["id"] = std::to_string(id);
    return reply;
}

class Tp050301_db : public TORVO_DbAccess_Custom {
public:
    // A new document: without a date or lines member the page gets no
    // answer; an empty list of lines is a failed save.
    std::string Add(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true},
                         [&](const Json& request) {
            if (request.S("djdate").empty() || !request.has("Records")) return NoReply();
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw Refusal(2, msg::kSaveFailed);
            const std::string date = RequiredDate(request, "djdate");

            DocumentSave save(db(), OtherIncomeLayout());
            const std::string number = save.NewNumber(finance::kOtherIncome, date);
            save.InsertLines(number, *lines);
            RowValues values;
            values.set("djtypebh", finance::kOtherIncome).set("djdate", date).set("czydm", USERINFO.Code);
            const std::int64_t id = save.InsertHead(number, request, values);
            save.KeepTotals(number);
            save.Commit();
            return Saved(number, id);
        });
    }

    // Changes the head's date, account and remark and the flagged lines
    // ("1" new, "2" changed, "3" deleted; any other flag fails the edit).
    std::string Edit(const std::string& json) override {
        return RunAction(json, {.required = {"djbh"}, .failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true},
                         [&](const Json& request) {
            const auto* lines = LinesOf(request);
            if (!lines || lines->empty()) throw MalformedRequest("an edit without lines");
            const std::string number = request.S("djbh");
            RowValues values;
            values.set("djdate", RequiredDate(request, "djdate"));
            const StoredHead stored =
                EditDocument(db(), OtherIncomeLayout(), number, request, *lines, values, Reply(1, msg::kNotFound));
            return Saved(number, stored.id);
        });
    }

    // One document for its form: the lines, each a changed line, with the
    // head's values beside them.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"}, .badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = NoRecordsReply(2, msg::kSaveFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            DataSet rows;
            if (db().ExeSQL(rows, kDocument, SqlParams{request.S("djbh")}) < 0)
                throw std::runtime_error("cannot read the document");
            if (rows.isEmpty()) return NoRecordsReply(0, " ");
            NameFiller()
                .skip("kmmc")
                .column("srxmmc", "srxmdm", {NameSource::AccountFullNames})
                .column("dwmc", "dwdm", {NameSource::Customers})
                .decrypted("bz")
                .fill(rows);
            Json reply = Reply(0, msg::kGot);
            for (const char* key : {"djdate", "kmmc", "kmdm", "czymc", "czydm", "bz"})
                reply[key] = rows.field(key).asString();
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

    // The income items a line may use, as a tree of the leaves and the
    // accounts above them.
    std::string GetComboBoxData(const std::string&) override {
        return RunTextAction("{}", {.failure = NoRecordsReply(2, msg::kNoInfo)}, [&](const Json&) {
            return AccountTreeReply(db(), kIncomeItems, {}, true).value_or(NoRecordsReply(0, " ").dump());
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050301",
    .title = "其他收入管理——其他收款",
    .serves = {"Add", "Edit", "GetList", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp050301_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
