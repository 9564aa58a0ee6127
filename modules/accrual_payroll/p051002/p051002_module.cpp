// The commission adjustment: raises (kind "0") or lowers (kind "1") the
// commission of one staff member by an amount entered by hand, outside the
// commission rules. One row of t05a28 per adjustment (type "1104", numbers
// beginning "TCTZD"); the commission list shows and deletes them.
#include <stdexcept>

#include "base/book/numbering.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kType[] = "1104";

const std::vector<ColumnKey> kColumns = {
    {"djdate", "djdate"}, {"zydm", "zydm"}, {"tzlx", "tzlx"}, {"a1", "a1"}, {"a2", "a2"}};

// The adjustment's columns from the request, checked: a staff member of
// the book, a kind of "0" or "1", an amount above 0 and a date. The
// operator is the one logged in.
RowValues Values(TORVO_BaseDataModule& db, const Json& request) {
    const std::string tzlx = request.S("tzlx");
    if (tzlx != "0" && tzlx != "1") throw BadRequest("an adjustment of no known kind: " + tzlx);
    const auto amount = LedgerNumber(request.S("a1"));
    if (!amount || *amount <= 0) throw BadRequest("an adjustment amount that is no number above 0");
    DataSet staff;
    const int n = db.ExeSQL(staff, "SELECT 1 FROM t01a06 WHERE zydm = ?", SqlParams{request.S("zydm")});
    if (n < 0) throw std::runtime_error("the staff cannot be read");
    if (n == 0) throw BadRequest("an adjustment of no staff member");
    RowValues values =
        CopyMembers(db, request, {.table = "t05a28", .encrypted = {"a2"}}, kColumns, MissingKey::Cleared);
    const SqlValue* date = values.find("djdate");
    if (!date || !std::holds_alternative<std::string>(*date)) throw BadRequest("an adjustment without a date");
    values.set("djtypebh", kType).set("czydm", USERINFO.Code);
    return values;
}

const ActionFrame kAddFrame{.required = {"djdate", "zydm", "tzlx", "a1"},
                           .failure = Reply(2, msg::kAddFailed),
                           .badValueIsFailure = true};
const ActionFrame kEditFrame{.required = {"djbh", "djdate", "zydm", "tzlx", "a1"},
                            .failure = Reply(2, msg::kAddFailed),
                            .badValueIsFailure = true};

class Tp051002_db : public TORVO_DbAccess_Custom {
public:
    // A new adjustment; its number is drawn inside the save, so a save that
    // fails leaves the day's counter as it was.
    std::string Add(const std::string& json) override {
        return RunAction(json, kAddFrame, [&](const Json& request) {
            RowValues values = Values(db(), request);
            SaveTransaction tx(db());
            const std::string djbh = MakeDJBH(kType, std::get<std::string>(*values.find("djdate")), &db());
            if (djbh.empty()) throw std::runtime_error("no adjustment number");
            values.set("djbh", djbh);
            InsertRow(db(), "t05a28", values);
            if (!tx.Commit()) throw std::runtime_error("the adjustment did not commit");
            return Reply(0, msg::kAdded);
        });
    }

    // Changes the adjustment "djbh"; its number stays. A number without an
    // adjustment is refused.
    std::string Edit(const std::string& json) override {
        return RunAction(json, kEditFrame, [&](const Json& request) {
            const RowValues values = Values(db(), request);
            SaveTransaction tx(db());
            if (UpdateRow(db(), "t05a28", "djbh", request.S("djbh"), values) == 0) throw Refusal(1, msg::kNotFound);
            if (!tx.Commit()) throw std::runtime_error("the adjustment did not commit");
            return Reply(0, msg::kAdded);
        });
    }

    // One adjustment with the names of its staff member, department and
    // operator and its remark decrypted.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Reply(1, msg::kBadInput), .failure = NoRecordsReply(2, "取得失败")};
        return RunAction(json, frame, [&](const Json& request) {
            DataSet rows;
            const int n = db().ExeSQL(rows,
                                      "SELECT a.djdate, a.zydm, a.tzlx, a.a1, a.czydm, a.a2, b.bmdm, '' AS bmmc, "
                                      "'' AS zymc, '' AS czymc FROM t05a28 a LEFT JOIN t01a06 b ON a.zydm = b.zydm "
                                      "WHERE a.djbh = ?",
                                      SqlParams{request.S("djbh")});
            if (n < 0) throw std::runtime_error("the adjustment cannot be read");
            if (n == 0) return EmptyListReply();
            NameFiller().decrypted("a2").fill(rows);
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp051002",
    .title = "提成调整单",
    .serves = {"Add", "Edit", "GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp051002_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
