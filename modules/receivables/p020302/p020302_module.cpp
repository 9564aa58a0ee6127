// The allocation of one receipt line to salesmen: the shares (t03a06) of an
// allocation line (t03a05), each crediting a salesman with part of the
// line's received amount and discount. The page lists the shares that name
// a salesman, stores one share, edits the shares of a line in one go and
// deletes one share; an edit also writes the line's salesmen list, and the
// receipt's own list follows its lines. The commission derived from the
// receipt follows the new shares when the receipt's rules are run again
// (the receipt document's DoOthers), not here.
//
// A share belongs to its receipt and item: whatever a request says, a share
// written here keeps the receipt number and item key of its line, and a
// share of another receipt is never changed or replaced.
#include <optional>
#include <string>

#include "base/book/numbering.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/receivables/receipts.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using receipts::Exec;

constexpr char kListFailed[] = "取得失败";

// The columns of a share a request may set.
const RecordLayout& ShareRecord() {
    static const RecordLayout layout{.table = "t03a06",
                                     .writable = {"djbh", "mxguid", "xsmxguid", "zydm", "a1", "a2", "skmxguid"}};
    return layout;
}

// The allocation line a share belongs to.
struct AllocationLine {
    std::string mxguid, djbh, xsmxguid;
};

// The line of the receipt with that item, or the line with that key.
std::optional<AllocationLine> FindLine(TORVO_BaseDataModule& db, const std::string& where, const SqlParams& params) {
    DataSet line;
    const int n = db.ExeSQL(line, "SELECT mxguid, djbh, xsmxguid FROM t03a05 WHERE " + where + " LIMIT 1", params);
    if (n < 0) throw std::runtime_error("cannot read the receipt's lines");
    if (n == 0) return std::nullopt;
    return AllocationLine{line.field("mxguid").asString(), line.field("djbh").asString(),
                          line.field("xsmxguid").asString()};
}

// The share's columns from the request, tied to its line.
RowValues ShareValues(TORVO_BaseDataModule& db, const Json& share, const AllocationLine& line,
                      const std::vector<std::string>& skip) {
    RowValues values = CopyMembers(db, share, ShareRecord(), skip);
    values.set("djbh", line.djbh).set("xsmxguid", line.xsmxguid).set("skmxguid", line.mxguid);
    return values;
}

class Tp020302_db : public TORVO_DbAccess_Custom {
public:
    // The shares of one receipt's item that name a salesman.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Reply(1, msg::kBadInput), .failure = NoRecordsReply(1, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            DataSet shares;
            const int n = db().ExeSQL(shares,
                                      "SELECT zydm, '' AS zymc, '\u3000' AS cz, a1, a2, mxguid FROM t03a06 "
                                      "WHERE xsmxguid = ? AND ifnull(zydm, '') <> '' AND djbh = ? ORDER BY id",
                                      SqlParams{request.S("xsmxguid"), request.S("djbh")});
            if (n < 0) throw std::runtime_error("cannot read the shares");
            if (n == 0) return EmptyListReply();
            FillNames(shares);
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(shares);
            return reply;
        });
    }

    // Stores one share of a receipt line, replacing the receipt's share
    // with the same key. Every member must name a column of the shares.
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh", "mxguid", "xsmxguid"}, .failure = Reply(2, msg::kAddFailed),
                                .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string key = request.S("mxguid");
            const auto line = FindLine(db(), "djbh = ? AND xsmxguid = ?",
                                       SqlParams{request.S("djbh"), request.S("xsmxguid")});
            if (!line) throw BadRequest("no such receipt line");
            RowValues values = ShareValues(db(), request, *line, {});
            SaveTransaction tx(db());
            DataSet stored;
            const int n = db().ExeSQL(stored, "SELECT djbh FROM t03a06 WHERE mxguid = ?", SqlParams{key});
            if (n < 0) throw std::runtime_error("cannot read the shares");
            if (n > 0 && !SameText(stored.field("djbh").asString(), line->djbh))
                throw BadRequest("the share belongs to another receipt");
            tx.exec("DELETE FROM t03a06 WHERE mxguid = ? AND djbh = ?", {key, line->djbh});
            InsertRow(db(), "t03a06", values);
            if (!tx.Commit()) throw std::runtime_error("the share was not stored");
            return Reply(0, msg::kAdded);
        });
    }

    // The shares of one allocation line ("skmxguid") by their "zt": "1" a
    // new share, "2" a changed one, "3" a deleted one; then the line's
    // salesmen list "zypinjie". Answers the deletion's reply when a share
    // was deleted, otherwise nothing.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const auto line = FindLine(db(), "mxguid = ?", SqlParams{request.S("skmxguid")});
            if (!line || request.S("skmxguid").empty()) throw BadRequest("no such receipt line");
            const Json* records = request.find("Records");
            if (!records || !records->isArray()) throw BadRequest("no shares");
            Json reply = NoReply();
            SaveTransaction tx(db());
            for (const Json& share : records->items()) {
                if (!share.isObject()) throw BadRequest("a share is no object");
                const std::string flag = share.S("zt");
                if (flag == "1") {
                    RowValues values = ShareValues(db(), share, *line, {"zt", "mxguid"});
                    const std::string key = MakeGuid();
                    if (key.empty()) throw std::runtime_error("no share key");
                    values.set("mxguid", key);
                    InsertRow(db(), "t03a06", values);
                } else if (flag == "2") {
                    const RowValues values = ShareValues(db(), share, *line, {"zt", "mxguid"});
                    std::string assignments;
                    SqlParams params;
                    for (const auto& [column, value] : values.items()) {
                        assignments += (assignments.empty() ? "" : ", ") + column + " = ?";
                        params.push_back(value);
                    }
                    params.emplace_back(share.S("mxguid"));
                    params.emplace_back(line->djbh);
                    Exec(db(), "UPDATE t03a06 SET " + assignments + " WHERE mxguid = ? AND djbh = ?", params);
                    if (db().RowsAffected() == 0) throw std::runtime_error("no such share on the receipt");
                } else if (flag == "3") {
                    tx.exec("DELETE FROM t03a06 WHERE mxguid = ? AND djbh = ?", {share.S("mxguid"), line->djbh});
                    reply = Reply(0, msg::kDeleted);
                }
            }
            tx.exec("UPDATE t03a05 SET a1 = ? WHERE mxguid = ? AND djbh = ?",
                    {request.S("zypinjie"), line->mxguid, line->djbh});
            receipts::KeepReceiptSalesmen(db(), line->djbh);
            if (!tx.Commit()) throw std::runtime_error("the shares were not stored");
            return reply;
        });
    }

    std::string Delete(const std::string& json) override {
        const ActionFrame frame{.required = {"mxguid"}, .badInput = NoReply(), .logBadInput = false,
                                .failure = Reply(4, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            if (!db().ExeSQL("DELETE FROM t03a06 WHERE mxguid = ?", SqlParams{request.S("mxguid")}))
                throw std::runtime_error("the share was not deleted");
            return Reply(0, msg::kDeleted);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp020302",
    .title = "回款分配",
    .serves = {"GetList", "Add", "Edit", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp020302_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
