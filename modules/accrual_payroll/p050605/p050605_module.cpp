// The accrual balance transfer: moves an amount that one accrual rule has
// accrued and not paid (the old rule) to another (the new rule). One row of
// t05a17 per transfer; what a rule owes counts it (view MayCurrency). A
// transfer is added or changed here, loaded for the page, and the rules are
// offered to choose from; nothing deletes a transfer, and the rule modules
// keep a rule that a transfer names.
#include <stdexcept>

#include "base/book/numbering.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "common/jsonhelper.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kType[] = "1003";
constexpr char kListFailed[] = "取得失败";

// The columns a page may write; the number, the type and the operator are
// the module's own.
const RecordLayout& Record() {
    static const RecordLayout record{
        .table = "t05a17",
        .writable = {"djdate", "oldgzguid", "newgzguid", "a1", "a2"},
        .encrypted = {"a2"},
    };
    return record;
}
const std::vector<std::string> kOwnColumns = {"id", "djbh", "djtypebh", "czydm"};

const std::vector<Json>& Elements(const Json& request) {
    const std::vector<Json>* elements = LinesOf(request);
    if (!elements || elements->empty()) throw BadRequest("a transfer without Records");
    for (const Json& element : *elements)
        if (!element.isObject()) throw BadRequest("a transfer that is no object");
    return *elements;
}

// A stored transfer must move a positive amount between two different
// accrual rules that exist, on a date.
void CheckStored(TORVO_BaseDataModule& db, const std::string& djbh) {
    DataSet bad;
    const int n = db.ExeSQL(bad,
                            "SELECT 1 FROM t05a17 t WHERE t.djbh = ? AND (t.djdate IS NULL OR ifnull(t.a1, 0) <= 0 "
                            "OR ifnull(t.oldgzguid, '') = ifnull(t.newgzguid, '') "
                            "OR NOT EXISTS (SELECT 1 FROM t05a10 r WHERE r.gzguid = t.oldgzguid) "
                            "OR NOT EXISTS (SELECT 1 FROM t05a10 r WHERE r.gzguid = t.newgzguid))",
                            SqlParams{djbh});
    if (n < 0) throw std::runtime_error("the transfer cannot be read back");
    if (n > 0) throw BadRequest("a transfer without two different rules or a positive amount");
}

// The transfer with the names of its rules, their handlers and its
// operator; a rule since deleted leaves its columns empty.
constexpr char kTransfer[] =
    "SELECT t.oldgzguid AS oldRoledm, ifnull(o.gzname, '') AS oldgzguid, ifnull(o.jsrdm, '') AS oldjsrdm, "
    "'' AS oldjsrmc, t.newgzguid AS newRoledm, ifnull(n.gzname, '') AS newgzguid, ifnull(n.jsrdm, '') AS newjsrdm, "
    "'' AS newjsrmc, t.a1, t.a2, t.czydm, t.djdate, t.djbh, '' AS czymc "
    "FROM t05a17 t LEFT JOIN t05a10 o ON o.gzguid = t.oldgzguid LEFT JOIN t05a10 n ON n.gzguid = t.newgzguid "
    "WHERE t.djbh = ? ORDER BY t.id";

class Tp050605_db : public TORVO_DbAccess_Custom {
public:
    // One transfer per element, each with a number of its own for the
    // request's date and the logged-in operator.
    std::string Add(const std::string& json) override {
        const ActionFrame frame{
            .required = {"djdate"}, .failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string date = RequiredDate(request, "djdate");
            const std::vector<Json>& elements = Elements(request);
            SaveTransaction tx(db());
            for (const Json& element : elements) {
                RowValues row = CopyMembers(db(), element, Record(), kOwnColumns);
                if (!row.has("djdate")) row.set("djdate", date);
                const std::string djbh = MakeDJBH(kType, date, &db());
                if (djbh.empty()) throw std::runtime_error("no transfer number");
                row.set("djbh", djbh).set("djtypebh", kType).set("czydm", USERINFO.Code);
                InsertRow(db(), "t05a17", row);
                CheckStored(db(), djbh);
            }
            SetDjChange("");
            if (!tx.Commit()) throw std::runtime_error("the transfer did not commit");
            return Reply(0, msg::kAdded);
        });
    }

    // The members sent overwrite the stored transfer's columns; its number,
    // type and operator stay.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{
            .required = {"djbh"}, .failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string djbh = request.S("djbh");
            const std::vector<Json>& elements = Elements(request);
            SaveTransaction tx(db());
            DataSet stored;
            const int n = db().ExeSQL(stored, "SELECT id FROM t05a17 WHERE djbh = ?", SqlParams{djbh});
            if (n < 0) throw std::runtime_error("the transfer cannot be read");
            if (n == 0) throw Refusal(1, msg::kNotFound);
            for (const Json& element : elements)
                UpdateRow(db(), "t05a17", "djbh", djbh, CopyMembers(db(), element, Record(), kOwnColumns));
            CheckStored(db(), djbh);
            SetDjChange("");
            if (!tx.Commit()) throw std::runtime_error("the transfer did not commit");
            return Reply(0, msg::kAdded);
        });
    }

    std::string GetList(const std::string& json) override {
        return RunAction(json, {.required = {"djbh"}, .failure = NoRecordsReply(2, kListFailed)},
                         [&](const Json& request) {
                             DataSet rows;
                             const int n = db().ExeSQL(rows, kTransfer, SqlParams{request.S("djbh")});
                             if (n < 0) throw std::runtime_error("the transfer cannot be read");
                             if (n == 0) return EmptyListReply();
                             NameFiller()
                                 .column("oldjsrmc", "oldjsrdm", {NameSource::Staff})
                                 .column("newjsrmc", "newjsrdm", {NameSource::Staff})
                                 .decrypted("a2")
                                 .fill(rows);
                             Json reply = Reply(0, msg::kGot);
                             reply["Records"] = DataSetToJsonForGrid(rows);
                             return reply;
                         });
    }

    // Every accrual rule, enabled or not, with its handler's name. The page
    // reads the rows whatever the message says.
    std::string GetComboBoxData(const std::string& json) override {
        const ActionFrame frame{.failure = NoRecordsReply(2, kListFailed), .blankIsEmpty = true};
        return RunAction(json, frame, [&](const Json&) {
            DataSet rows;
            const int n = db().ExeSQL(
                rows, "SELECT gzguid, gzname, jsrdm, '' AS oldjsrmc, '' AS yc FROM t05a10 ORDER BY id");
            if (n < 0) throw std::runtime_error("the rules cannot be read");
            if (n == 0) return EmptyListReply();
            NameFiller().column("oldjsrmc", "jsrdm", {NameSource::Staff}).fill(rows);
            Json reply = Reply(0, msg::kNoInfo);
            reply["Records"] = EncodeDataSetToJson(rows);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050605",
    .title = "预提结余转账单",
    .serves = {"Add", "Edit", "GetList", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp050605_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
