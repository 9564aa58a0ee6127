// The departments package: the departments of the business as a tree in
// t01a05. Employees name their department by its code bmdm. Department
// names and their pinyin initials are stored encrypted; every Add, Edit and
// Delete keeps the sort index (t01a22) up to date for its row.
#include "base/book/catalogue.h"
#include "base/book/numbering.h"
#include "base/book/sort_index.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/log.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kTable[] = "t01a05";
constexpr char kNoDepartment[] = "指定部门不存在";
constexpr char kParentNotUpdated[] = "更新上级部门失败";
constexpr char kListFailed[] = "取得失败";

// The columns a page may set. The module keeps bmdm, the child count, the
// pinyin initials a5 (from the name) and a6.
const RecordLayout& Layout() {
    static const RecordLayout layout{
        .table = kTable,
        .writable = {"parent", "bh", "level", "a1", "a2", "a3", "a4"},
        .encrypted = {"a3", "a5"},
        .nameColumn = "a3",
        .initialsColumn = "a5",
    };
    return layout;
}

// An Edit leaves the department where it is in the tree.
const std::vector<std::string> kAddSkips = {"id", "bmdm"};
const std::vector<std::string> kEditSkips = {"id", "bmdm", "parent", "bh", "level"};

// The list shows the name and its initials decrypted.
const std::vector<std::string> kListDecrypted = {"a3", "a5"};

class Tbmxx_db : public TORVO_DbAccess_Custom {
public:
    // "parent" is required: "0" for a top-level department, otherwise the
    // code of an existing one, whose child count goes up.
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), request, Layout(), kAddSkips);
            const std::string bmdm = MakeGuid();
            row.set("bmdm", bmdm).set("a6", std::int64_t{0});
            const std::int64_t id = InsertRow(db(), kTable, row);
            if (request.S("parent") != "0" && !UpdateParent(request.S("parent"), +1))
                throw Refusal(1, kParentNotUpdated);
            UpdateSortIndex(bmdm);
            if (!tx.Commit()) throw std::runtime_error("the new department was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bBmChange, {bmdm});
            Json reply = Reply(0, msg::kAdded);
            reply["id"] = std::to_string(id);
            reply["bmdm"] = bmdm;
            return reply;
        });
    }

    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string bmdm = request.S("bmdm");
            const std::string id = StoredId(bmdm);
            if (id.empty()) throw Refusal(1, kNoDepartment);
            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), request, Layout(), kEditSkips);
            row.set("a6", std::int64_t{0});
            UpdateRow(db(), kTable, "bmdm", bmdm, row);
            UpdateSortIndex(bmdm);
            if (!tx.Commit()) throw std::runtime_error("the change of " + bmdm + " was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bBmChange, {bmdm});
            Json reply = Reply(0, msg::kEdited);
            reply["id"] = id;
            reply["bmdm"] = bmdm;
            return reply;
        });
    }

    // A department is deleted only when no employee names it and no
    // department is filed under it.
    std::string Delete(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, msg::kDeleteFailed)}, [&](const Json& request) {
            const std::string bmdm = request.S("bmdm");
            const auto referenced = [&] { return BaseInfoIsUsed("bmdm", bmdm, BmInfoDelSearchTable, &db()); };
            const auto lowerParent = [&](const std::string& parent) {
                return UpdateParent(parent, -1) && UpdateIndexRows(kTable, "bmdm", BmIndexColArray, {bmdm}, &db());
            };
            const TreeDelete outcome = DeleteTreeNode(db(), kTable, "bmdm", bmdm, referenced, lowerParent);
            if (outcome == TreeDelete::Deleted) FlagBaseInfoChange(&TBaseInfoGet::bBmChange, {bmdm});
            return TreeDeleteReply(outcome);
        });
    }

    // Every department in code order.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, kListFailed)}, [&](const Json&) {
            DataSet rows;
            const int n = db().ExeSQL(rows,
                                      "SELECT id, bmdm, bh, a1, a3, a5, parent, level, "
                                      "iif(ifnull(isLeaf, 0) > 0, 'false', 'true') AS isLeaf, '\u3000' AS idx "
                                      "FROM t01a05 ORDER BY bh");
            if (n < 0) throw std::runtime_error("the department list cannot be read");
            if (n == 0) return EmptyListReply();
            DataSet plain;
            if (!TORVO_Encoder::DecryptDataSet(std::move(rows), kListDecrypted, plain)) throw Refusal(2, msg::kDecryptFailed);
            Json reply = Reply(0, msg::kNoInfo);
            reply["Records"] = DataSetToJsonForGrid(plain);
            return reply;
        });
    }

    // The next child code below "ParentBH"; an empty one means the top level,
    // whose codes carry the prefix "0" (0001, 0002, ...).
    std::string MakeBH(const std::string& json) override {
        const ActionFrame frame{.badInput = NoReply(), .failure = Reply(1, msg::kOperationFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string asked = request.S("ParentBH");
            const std::string parent = TrimText(asked).empty() ? std::string("0") : asked;
            auto code = TreeTable(db(), kTable).NextChildCode(parent, parent);
            if (!code) {
                Json reply = Reply(1, msg::kCodeExhausted);
                reply["BH"] = "";
                return reply;
            }
            Json reply = Reply(0, "");
            reply["BH"] = *code;
            reply["a1"] = MakeCustomBH(kTable, "a1", &db());
            return reply;
        });
    }

    // The request is not read: every call answers the cache's list.
    std::string GetComboBoxData(const std::string&) override { return EnsureBaseInfoGet().GetBmInfoList(&db()); }

    // Adds delta to the child count of the parent department, inside the
    // caller's transaction. A department always has a parent: "0" at the top
    // (no count to change), otherwise an existing department; one deleted
    // under a parent that is gone has nothing to lower.
    bool UpdateParent(const std::string& parentBh, int delta) {
        const std::string parent = TrimText(parentBh);
        if (parent.empty()) return false;
        if (parent == "0") return true;
        switch (TreeTable(db(), kTable).ChangeChildCount(parentBh, delta)) {
            case TreeTable::CountChange::Changed: return true;
            case TreeTable::CountChange::NoSuchRow: return delta < 0;
            case TreeTable::CountChange::Failed: break;
        }
        TLog::Error("Tbmxx_db:上级部门的下级数量更新失败");
        return false;
    }

    bool HasChild(const std::string& bh) { return TreeTable(db(), kTable).HasChildren(bh); }

private:
    // The id of the department, "" when there is none (or no code). Throws
    // when the table cannot be read.
    std::string StoredId(const std::string& bmdm) {
        if (bmdm.empty()) return {};
        DataSet stored;
        const int n = db().ExeSQL(stored, "SELECT id FROM t01a05 WHERE bmdm = ?", SqlParams{bmdm});
        if (n < 0) throw std::runtime_error("cannot read t01a05");
        return n == 0 ? std::string() : stored.field("id").asString();
    }

    // The department names are ordered through the sort index, so a save
    // that cannot bring the row's entry up to date is refused.
    void UpdateSortIndex(const std::string& bmdm) {
        if (!UpdateIndexRows(kTable, "bmdm", BmIndexColArray, {bmdm}, &db())) throw Refusal(3, msg::kOperationFailed);
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tbmxx",
    .title = "部门信息",
    .description = "部门信息维护",
    .modelName = "Tbmxx",
    .serves = {"Add", "Edit", "Delete", "GetList", "MakeBH", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tbmxx_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
