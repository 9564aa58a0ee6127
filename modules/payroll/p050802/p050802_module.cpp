// Salary items: the columns of the salary table (t05a23). Each item has a
// name, a kind ("0" addition, anything else a deduction), an enabled flag
// (only enabled items are offered for a new salary table) and a show index
// that orders the columns.
//
// An item that holds an amount in some salary table line, and the preset
// commission item whose amounts come from the commission documents, are
// never deleted: their lines would otherwise lose their column.
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/payroll/common/payroll.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

// The next show index: one above the greatest, 1 for the first item.
std::int64_t NextShowIndex(TORVO_BaseDataModule& db) {
    DataSet found;
    if (db.ExeSQL(found, "SELECT ifnull(max(showindex), 0) + 1 AS next FROM t05a23") < 0)
        throw std::runtime_error("cannot read the show indexes");
    found.first();
    return found.field("next").asInteger();
}

bool ItemExists(TORVO_BaseDataModule& db, const std::string& lmguid) {
    DataSet found;
    const int n = db.ExeSQL(found, "SELECT 1 FROM t05a23 WHERE lmguid = ? LIMIT 1", SqlParams{lmguid});
    if (n < 0) throw std::runtime_error("cannot read the salary items");
    return n > 0;
}

class Tp050802_db : public TORVO_DbAccess_Custom {
public:
    // Every item, enabled or not, in column order.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kNoInfo)}, [&](const Json&) {
            DataSet items;
            if (db().ExeSQL(items,
                            "SELECT id, lmguid, lm, lb, zt, flag, showindex, '0' AS sxbz FROM t05a23 "
                            "ORDER BY showindex, id") < 0)
                throw std::runtime_error("cannot read the salary items");
            if (items.isEmpty()) return NoRecordsReply(0, " ");
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(items);
            return reply;
        });
    }

    // A new item, enabled, after the last column.
    std::string Add(const std::string& json) override {
        return RunAction(json, {.required = {"lm", "lb"}}, [&](const Json& request) {
            SaveTransaction tx(db());
            const std::string lmguid = MakeGuid();
            RowValues values;
            values.set("lmguid", lmguid)
                .set("lm", request.S("lm"))
                .set("lb", request.S("lb"))
                .set("zt", std::int64_t{1})
                .set("showindex", NextShowIndex(db()));
            const std::int64_t id = InsertRow(db(), "t05a23", values);
            if (!tx.Commit()) throw std::runtime_error("the new salary item was not stored");
            Json reply = Reply(0, msg::kSaved);
            reply["id"] = id;
            reply["lmguid"] = lmguid;
            return reply;
        });
    }

    // A new name and kind; the salary table reads the kind anew on every call.
    std::string Edit(const std::string& json) override {
        return RunAction(json, {.required = {"lmguid", "lm", "lb"}}, [&](const Json& request) {
            const std::string lmguid = request.S("lmguid");
            if (!ItemExists(db(), lmguid)) throw Refusal(1, msg::kNotFound);
            SaveTransaction tx(db());
            tx.exec("UPDATE t05a23 SET lm = ?, lb = ? WHERE lmguid = ?",
                    SqlParams{request.S("lm"), request.S("lb"), lmguid});
            if (!tx.Commit()) throw std::runtime_error("the salary item was not changed");
            return Reply(0, msg::kSaved);
        });
    }

    std::string Delete(const std::string& json) override {
        return RunAction(json, {.required = {"lmguid"}}, [&](const Json& request) {
            const std::string lmguid = request.S("lmguid");
            if (SameText(lmguid, payroll::kCommissionItem) || payroll::ItemInUse(db(), lmguid))
                throw Refusal(4, msg::kReferenced);
            SaveTransaction tx(db());
            tx.exec("DELETE FROM t05a23 WHERE lmguid = ?", SqlParams{lmguid});
            if (!tx.Commit()) throw std::runtime_error("the salary item was not deleted");
            return Reply(0, msg::kSaved);
        });
    }

    // Enables ("true") or disables ("false") an item; an item that does not
    // exist answers nothing.
    std::string ChangeStat(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, msg::kEditFailed)}, [&](const Json& request) {
            const std::string lmguid = request.S("lmguid");
            if (lmguid.empty() || !ItemExists(db(), lmguid)) return NoReply();
            const std::string zt = request.S("zt");
            if (!SameText(zt, "true") && !SameText(zt, "false"))
                throw std::runtime_error("an enabled flag that is neither true nor false: " + zt);
            SaveTransaction tx(db());
            tx.exec("UPDATE t05a23 SET zt = ? WHERE lmguid = ?",
                    SqlParams{std::int64_t{SameText(zt, "true") ? 1 : 0}, lmguid});
            if (!tx.Commit()) throw std::runtime_error("the enabled flag was not stored");
            return Reply(0, msg::kEdited);
        });
    }

    // "flag" "0" stores a column order, "1" tells whether an item is in use
    // (the bare text "true" when it is not, "false" when it is).
    std::string DoOthers(const std::string& json) override {
        return RunOption(json, "flag",
                         {{.name = "0", .body = [&](const Json& request) { return StoreOrder(request); }},
                          {.name = "1", .textBody = [&](const Json& request) -> std::string {
                               return payroll::ItemInUse(db(), request.S("lmguid")) ? "false" : "true";
                           }}});
    }

private:
    Json StoreOrder(const Json& request) {
        const auto* records = request.find("Records");
        if (!records || !records->isArray() || records->size() == 0) throw BadRequest("no column order");
        SaveTransaction tx(db());
        for (const Json& row : records->items()) {
            std::int64_t order = 0;
            if (!parseInt64Text(row.S("order"), order)) throw std::runtime_error("an order that is no whole number");
            tx.exec("UPDATE t05a23 SET showindex = ? WHERE lmguid = ?", SqlParams{order, row.S("lmguid")});
        }
        if (!tx.Commit()) throw std::runtime_error("the column order was not stored");
        return Reply(0, msg::kSaved);
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050802",
    .title = "工资管理",
    .description = "工资构成设置",
    .serves = {"GetList", "Add", "Edit", "Delete", "ChangeStat", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp050802_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
