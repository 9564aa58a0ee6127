// The chart-of-accounts package: the account subjects in t01a08, a tree
// whose top levels and fixed sub-accounts come with the delivered book.
// Documents of every area name an account by its code kmdm and reports pick
// accounts by code prefixes, so the module refuses what would disturb
// postings: no sub-account below an account that is used or carries an
// opening value, no deletion of a used account. Names are stored in plain
// text; the chart has no sort index.
#include "base/book/catalogue.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kTable[] = "t01a08";
constexpr char kParentUsed[] = "指定科目被引用";
constexpr char kHasOpeningValue[] = "已录入期初值！";
constexpr char kListFailed[] = "取得失败";

// The columns a page may set. The module keeps kmdm, the child count, the
// initials a4 (from the name), its flags a6, a13 and a17, the opening value
// a16 (the opening-balance modules write it), the operators, the times and
// glkm (kept by the accrual rules).
const RecordLayout& Layout() {
    static const RecordLayout layout{
        .table = kTable,
        .writable = {"parent", "bh", "level", "a1", "a2", "a3", "a5", "a7", "a8", "a9", "a11", "a14", "a15", "zt"},
        .encrypted = {},
        .nameColumn = "a3",
        .initialsColumn = "a4",
    };
    return layout;
}

// An Edit leaves the account where it is in the chart.
const std::vector<std::string> kAddSkips = {"id", "kmdm"};
const std::vector<std::string> kEditSkips = {"id", "kmdm", "parent", "bh", "level"};

constexpr char kListSql[] =
    "SELECT id, kmdm, bh, a3, zt, a4, a6, a7, iif(ifnull(isLeaf, 0) <> 0, 'false', 'true') AS isLeaf, parent, a10, "
    "xgrdm, a12, a13, cjrdm, level, a16, a17 FROM t01a08";

class Tkjkm_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string parent = request.S("parent");
            // The parent must be free to take sub-accounts; a parent that
            // does not exist is refused below, when its count cannot change.
            DataSet found;
            if (db().ExeSQL(found, "SELECT kmdm FROM t01a08 WHERE bh = ? LIMIT 1", SqlParams{parent}) < 0)
                throw std::runtime_error("cannot read t01a08");
            if (!found.isEmpty()) {
                const std::string parentKmdm = found.field("kmdm").asString();
                if (!parentKmdm.empty() && IsUsed(parentKmdm)) throw Refusal(4, kParentUsed);
                if (!parentKmdm.empty() && !JudgeUserInfo(parentKmdm, "1")) throw Refusal(1, kHasOpeningValue);
            }

            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), request, Layout(), kAddSkips);
            row.set("kmdm", MakeGuid())
                .set("zt", std::int64_t{1})
                .set("cjrdm", USERINFO.Code)
                .set("a10", LocalNowText())
                .set("a13", std::int64_t{0})
                .set("a6", std::int64_t{1})
                .set("a17", std::int64_t{1})
                .set("a16", std::int64_t{0});
            const std::int64_t id = InsertRow(db(), kTable, row);
            if (!UpdateParent(parent, +1)) throw std::runtime_error("the parent of the new account was not counted");
            if (!tx.Commit()) throw std::runtime_error("the new account was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bKjkmChange);

            DataSet stored;
            if (db().ExeSQL(stored,
                            "SELECT id, zt, kmdm, bh, a3, a6, a16, a17, parent, level, isLeaf FROM t01a08 WHERE id = ?",
                            SqlParams{id}) <= 0)
                throw std::runtime_error("the new account cannot be read back");
            Json reply = Reply(0, msg::kAdded);
            for (const char* column : {"id", "zt", "kmdm", "bh", "a3", "a6", "a16", "a17", "parent", "level", "isLeaf"})
                reply[column] = stored.field(column).asString();
            return reply;
        });
    }

    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string kmdm = request.S("kmdm");
            if (!Exists(kmdm)) throw Refusal(1, msg::kNotFound);
            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), request, Layout(), kEditSkips);
            row.set("xgrdm", USERINFO.Code).set("a12", LocalNowText());
            UpdateRow(db(), kTable, "kmdm", kmdm, row);
            if (!tx.Commit()) throw std::runtime_error("the change of " + kmdm + " was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bKjkmChange);
            DataSet stored;
            db().ExeSQL(stored, "SELECT id, a3 FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm});
            Json reply = Reply(0, msg::kEdited);
            reply["id"] = stored.isEmpty() ? std::string() : stored.field("id").asString();
            reply["a3"] = stored.isEmpty() ? std::string() : stored.field("a3").asString();
            return reply;
        });
    }

    // An account is deleted only when no sub-account is filed under it,
    // nothing posts to it and it carries no opening value. The parent whose
    // count goes down is the one the stored account names.
    std::string Delete(const std::string& json) override {
        const ActionFrame frame{.badInput = NoReply(), .failure = Reply(1, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string kmdm = request.S("kmdm");
            // Asked before anything is deleted: an opening value has a reply of
            // its own.
            const auto referenced = [&] {
                if (IsUsed(kmdm)) return true;
                if (!JudgeUserInfo(kmdm, "1")) throw Refusal(1, kHasOpeningValue);
                return false;
            };
            const auto lowerParent = [&](const std::string& parent) { return UpdateParent(parent, -1); };
            const TreeDelete outcome = DeleteTreeNode(db(), kTable, "kmdm", kmdm, referenced, lowerParent);
            if (outcome == TreeDelete::Deleted) FlagBaseInfoChange(&TBaseInfoGet::bKjkmChange);
            return TreeDeleteReply(outcome);
        });
    }

    std::string ChangeStat(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string kmdm = request.S("kmdm");
            if (!Exists(kmdm)) return NoReply();
            const auto zt = YesNoValue(request.S("zt"));
            if (!zt) throw BadRequest("zt is no Yes/No value");
            SaveTransaction tx(db());
            tx.exec("UPDATE t01a08 SET zt = ? WHERE kmdm = ?", SqlParams{std::int64_t{*zt}, kmdm});
            if (!tx.Commit()) throw std::runtime_error("the state of " + kmdm + " was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bKjkmChange);
            return Reply(0, msg::kEdited);
        });
    }

    // The whole chart in code order, or the sub-accounts of one account.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput), .failure = Reply(1, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string parent = request.S("parent");
            DataSet rows;
            const int n =
                NamesTreeChildren(parent)
                    ? db().ExeSQL(rows, std::string(kListSql) + " WHERE parent = ? ORDER BY bh", SqlParams{parent})
                    : db().ExeSQL(rows, std::string(kListSql) + " ORDER BY bh");
            if (n < 0) throw std::runtime_error("the chart cannot be read");
            if (n == 0) return EmptyListReply();
            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

    // The next child code below "ParentBH", taken as it stands.
    std::string MakeBH(const std::string& json) override {
        const ActionFrame frame{.badInput = NoReply(), .failure = Reply(1, msg::kOperationFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string parent = request.S("ParentBH");
            auto code = TreeTable(db(), kTable).NextChildCode(parent, parent);
            Json reply = code ? Reply(0, "") : Reply(1, msg::kCodeExhausted);
            reply["BH"] = code ? *code : std::string();
            return reply;
        });
    }

    // Whether another account under the same parent already has the name
    // "kmmc": the bare text "true" or "false"; "" without a code or a name
    // (the page asks while the name is still empty).
    std::string DoOthers(const std::string& json) override {
        const ActionFrame frame{
            .required = {"bh", "kmmc"}, .badInput = NoReply(), .logBadInput = false, .failure = NoReply()};
        return RunTextAction(json, frame, [&](const Json& request) {
            const std::string bh = request.S("bh"), name = request.S("kmmc");
            const std::string parent = bh.size() > 3 ? bh.substr(0, bh.size() - 3) : std::string();
            DataSet siblings;
            if (db().ExeSQL(siblings, "SELECT a3 FROM t01a08 WHERE parent = ? AND bh <> ?", SqlParams{parent, bh}) < 0)
                throw std::runtime_error("cannot read t01a08");
            for (siblings.first(); !siblings.eof(); siblings.next())
                if (siblings.field("a3").asString() == name) return std::string("true");
            return std::string("false");
        });
    }

    // The money accounts of the selection boxes: "1" (or none) the active
    // ones, "4" all of them; "" for any other.
    std::string GetComboBoxData(const std::string& json) override {
        return RunTextAction(json, {.failure = NoReply(), .blankIsEmpty = true}, [&](const Json& request) {
            const std::string comtype = request.S("comtype");
            if (comtype.empty() || comtype == "1") return EnsureBaseInfoGet().GetKjkmInfoList(&db());
            if (comtype == "4") return EnsureBaseInfoGet().GetAllKjkmInfoList(&db());
            return std::string();
        });
    }

    // Adds delta to the child count of the parent account, inside the
    // caller's transaction. The top level ("0") takes no new accounts and
    // loses none; one deleted under a parent that is gone has nothing to
    // lower.
    bool UpdateParent(const std::string& parentBh, int delta) {
        const std::string parent = TrimText(parentBh);
        if (parent.empty() || parent == "0") return false;
        switch (TreeTable(db(), kTable).ChangeChildCount(parentBh, delta)) {
            case TreeTable::CountChange::Changed: return true;
            case TreeTable::CountChange::NoSuchRow: return delta < 0;
            case TreeTable::CountChange::Failed: break;
        }
        return false;
    }

    // True when the probe finds nothing: "0" no fund transfer names the
    // account; "1" the account is not a leaf with a positive opening value.
    bool JudgeUserInfo(const std::string& kmdm, const std::string& flag) {
        if (flag == "0")
            return !BaseInfoIsUsed("outkmdm", kmdm, {std::string(TBL_ZJZZB)}, &db()) &&
                   !BaseInfoIsUsed("inkmdm", kmdm, {std::string(TBL_ZJZZB)}, &db());
        DataSet hit;
        const int n =
            db().ExeSQL(hit, "SELECT id FROM t01a08 WHERE kmdm = ? AND (a16 > 0 AND ifnull(isLeaf, 0) = 0)",
                        SqlParams{kmdm});
        if (n < 0) throw std::runtime_error("cannot read the opening value of an account");
        return n == 0;
    }

    bool HasChild(const std::string& bh) { return TreeTable(db(), kTable).HasChildren(bh); }

private:
    // Named by a document of any area, or by a fund transfer.
    bool IsUsed(const std::string& kmdm) {
        return BaseInfoIsUsed("kmdm", kmdm, KjInfoDelSearchTable, &db()) || !JudgeUserInfo(kmdm, "0");
    }

    // False for an empty code. Throws when the chart cannot be read.
    bool Exists(const std::string& kmdm) {
        if (kmdm.empty()) return false;
        DataSet hit;
        const int n = db().ExeSQL(hit, "SELECT id FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm});
        if (n < 0) throw std::runtime_error("cannot read t01a08");
        return n > 0;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tkjkm",
    .title = "会计科目",
    .modelName = "Tkjkm",
    .serves = {"Add", "Edit", "Delete", "GetList", "ChangeStat", "MakeBH", "DoOthers", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tkjkm_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
