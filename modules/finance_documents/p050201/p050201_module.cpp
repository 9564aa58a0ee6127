// The fund transfer (type "902"): an amount moved from one money account to
// another, one t05a05 row per transfer. The module keeps no balance: the
// fund reports derive balances from the rows. There is no deletion.
//
// A page writes a transfer's date, accounts, amount and remark; the number,
// type, row key and operator are the module's own: every new row gets a
// number (a save that cannot make one fails), its type, a fresh key and
// the logged-in operator, and an edit changes none of them.
#include <string>

#include "base/kit/account_tree.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "base/book/numbering.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kTransfer[] = "902";

const DocumentLayout& Layout() {
    // A transfer is a head alone: it has no line table.
    static const DocumentLayout layout{.headTable = "t05a05", .lineTable = "", .types = {kTransfer}};
    return layout;
}

// The columns a page writes; the other columns of t05a05 named in a row
// are passed over, a name that is no column fails the save.
RecordLayout Written() {
    return RecordLayout{.table = "t05a05", .writable = {"djdate", "outkmdm", "inkmdm", "a1", "a2"},
                        .encrypted = {"a2"}};
}

// The rows of a save request: a non-empty "Records" array.
const std::vector<Json>& RowsOf(const Json& request) {
    const auto* rows = LinesOf(request);
    if (!rows || rows->empty()) throw std::runtime_error("a transfer save without rows");
    return *rows;
}

// One transfer by number; the account names are filled from the chart,
// empty for an account that is no longer there.
constexpr char kTransferRow[] =
    "SELECT a.djdate, a.a2, a.czydm, '' AS czymc, a.djbh, a.inkmdm AS lrzhdm, a.outkmdm AS lczhdm, a.a1, a.mxguid, "
    "'' AS lrzhmc, '' AS lczhmc FROM t05a05 a WHERE a.djbh = ? AND a.djtypebh = '902' ORDER BY a.id";

// Cash (1001), the banks below 1002 and the staff loans below 1005, and
// 1002 and 1005 themselves when they have children; enabled ones only.
constexpr char kMoneyAccounts[] =
    "(bh = '1001' OR (bh LIKE '1002%' AND bh <> '1002') OR (bh LIKE '1005%' AND bh <> '1005') "
    "OR (bh IN ('1002', '1005') AND ifnull(isLeaf, 0) <> 0)) AND zt = 1";

class Tp050201_db : public TORVO_DbAccess_Custom {
public:
    // One new transfer per row of "Records", each dated by its own
    // "djdate" or the request's.
    std::string Add(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true},
                         [&](const Json& request) {
            const auto& rows = RowsOf(request);
            DocumentSave save(db(), Layout());
            for (const Json& row : rows) {
                if (!row.isObject()) throw BadRequest("a transfer row is no object");
                RowValues values = CopyMembers(db(), row, Written());
                const std::string date = RequiredDate(row.has("djdate") ? row : request, "djdate");
                const std::string key = MakeGuid();
                if (key.empty()) throw std::runtime_error("no row key");
                values.set("djdate", date)
                    .set("djbh", save.NewNumber(kTransfer, date))
                    .set("djtypebh", kTransfer)
                    .set("mxguid", key)
                    .set("czydm", USERINFO.Code);
                InsertRow(db(), "t05a05", values);
            }
            save.Commit(std::string());  // the costs are recomputed in full
            return Reply(0, msg::kAdded);
        });
    }

    // Rewrites the transfer of the number with each row in turn: later
    // rows win where they name the same column.
    std::string Edit(const std::string& json) override {
        return RunAction(json, {.required = {"djbh"}, .failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true},
                         [&](const Json& request) {
            const std::string number = request.S("djbh");
            const auto& rows = RowsOf(request);
            if (!FindDocument(db(), Layout(), number)) throw Refusal(1, msg::kNotFound);
            DocumentSave save(db(), Layout());
            for (const Json& row : rows) {
                if (!row.isObject()) throw BadRequest("a transfer row is no object");
                UpdateRow(db(), "t05a05", "djbh", number, CopyMembers(db(), row, Written()));
            }
            save.Commit();
            return Reply(0, msg::kAdded);
        });
    }

    std::string GetList(const std::string& json) override {
        return RunAction(json, {.badInput = Reply(1, msg::kBadInput), .failure = NoRecordsReply(1, "取得失败")},
                         [&](const Json& request) {
            DataSet rows;
            if (db().ExeSQL(rows, kTransferRow, SqlParams{request.S("djbh")}) < 0)
                throw std::runtime_error("cannot read the transfer");
            if (rows.isEmpty()) return EmptyListReply();
            NameFiller()
                .column("lrzhmc", "lrzhdm", {NameSource::AccountFullNames})
                .column("lczhmc", "lczhdm", {NameSource::AccountFullNames})
                .decrypted("a2")
                .fill(rows);
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

    // The money accounts either side of a transfer may name.
    std::string GetComboBoxData(const std::string&) override {
        return RunTextAction("{}", {.failure = NoRecordsReply(2, msg::kNoInfo)}, [&](const Json&) {
            return AccountTreeReply(db(), kMoneyAccounts, {}, true, "lrzhmc").value_or(EmptyListReply().dump());
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050201",
    .title = "资金转账",
    .serves = {"Add", "Edit", "GetList", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp050201_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
