// The chart-of-accounts package: the account subjects in t01a08, a tree
// whose top levels and fixed sub-accounts come with the delivered book.
// Documents of every area name an account by its code kmdm and reports pick
// accounts by code prefixes, so the module refuses what would disturb
// postings: no sub-account below an account that is used or carries an
// opening value, no deletion of a used account. Names are stored in plain
// text; the chart has no sort index.
#include "base/book/catalogue.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/log.h"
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
        auto request = EncodeJson(json);
        if (!request) return ReplyText(2, msg::kBadInput);
        const std::string parent = request->S("parent");
        try {
            // The parent must be free to take sub-accounts; a parent that
            // does not exist is refused below, when its count cannot change.
            DataSet found;
            if (db().ExeSQL(found, "SELECT kmdm FROM t01a08 WHERE bh = ? LIMIT 1", SqlParams{parent}) < 0)
                return ReplyText(2, msg::kAddFailed);
            if (!found.isEmpty()) {
                const std::string parentKmdm = found.field("kmdm").asString();
                if (!parentKmdm.empty() && IsUsed(parentKmdm)) return ReplyText(4, kParentUsed);
                if (!parentKmdm.empty() && !JudgeUserInfo(parentKmdm, "1")) return ReplyText(1, kHasOpeningValue);
            }

            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), *request, Layout(), kAddSkips);
            row.set("kmdm", MakeGuid())
                .set("zt", std::int64_t{1})
                .set("cjrdm", USERINFO.Code)
                .set("a10", LocalNowText())
                .set("a13", std::int64_t{0})
                .set("a6", std::int64_t{1})
                .set("a17", std::int64_t{1})
                .set("a16", std::int64_t{0});
            const std::int64_t id = InsertRow(db(), kTable, row);
            if (!UpdateParent(parent, +1)) {
                tx.Rollback();
                return ReplyText(2, msg::kAddFailed);
            }
            if (!tx.Commit()) return ReplyText(2, msg::kAddFailed);
            FlagBaseInfoChange(&TBaseInfoGet::bKjkmChange);

            DataSet stored;
            if (db().ExeSQL(stored,
                            "SELECT id, zt, kmdm, bh, a3, a6, a16, a17, parent, level, isLeaf FROM t01a08 WHERE id = ?",
                            SqlParams{id}) <= 0)
                throw std::runtime_error("the new account cannot be read back");
            Json reply = Reply(0, msg::kAdded);
            for (const char* column : {"id", "zt", "kmdm", "bh", "a3", "a6", "a16", "a17", "parent", "level", "isLeaf"})
                reply[column] = stored.field(column).asString();
            return reply.dump();
        } catch (const std::exception& e) {
            TLog::Error(std::string("Tkjkm_db:") + e.what());
            return ReplyText(2, msg::kAddFailed);
        }
    }

    std::string Edit(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return ReplyText(2, msg::kBadInput);
        const std::string kmdm = request->S("kmdm");
        try {
            DataSet stored;
            if (kmdm.empty() || db().ExeSQL(stored, "SELECT id FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm}) <= 0)
                return ReplyText(1, msg::kNotFound);
            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), *request, Layout(), kEditSkips);
            row.set("xgrdm", USERINFO.Code).set("a12", LocalNowText());
            UpdateRow(db(), kTable, "kmdm", kmdm, row);
            if (!tx.Commit()) return ReplyText(1, msg::kEditFailed);
            FlagBaseInfoChange(&TBaseInfoGet::bKjkmChange);
            db().ExeSQL(stored, "SELECT id, a3 FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm});
            Json reply = Reply(0, msg::kEdited);
            reply["id"] = stored.isEmpty() ? std::string() : stored.field("id").asString();
            reply["a3"] = stored.isEmpty() ? std::string() : stored.field("a3").asString();
            return reply.dump();
        } catch (const std::exception& e) {
            TLog::Error(std::string("Tkjkm_db:") + e.what());
            return ReplyText(1, msg::kEditFailed);
        }
    }

    // An account is deleted only when nothing posts to it, it carries no
    // opening value and no sub-account is filed under it. The parent whose
    // count goes down is the one the stored account names.
    std::string Delete(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return {};
        const std::string kmdm = request->S("kmdm");
        try {
            DataSet stored;
            if (kmdm.empty() ||
                db().ExeSQL(stored, "SELECT bh, parent FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm}) <= 0)
                return ReplyText(1, msg::kDeleteFailed);
            if (IsUsed(kmdm)) return ReplyText(4, msg::kReferenced);
            if (!JudgeUserInfo(kmdm, "1")) return ReplyText(1, kHasOpeningValue);
            if (HasChild(stored.field("bh").asString())) return ReplyText(1, msg::kHasChildren);
            SaveTransaction tx(db());
            tx.exec("DELETE FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm});
            if (!UpdateParent(stored.field("parent").asString(), -1)) {
                tx.Rollback();
                return ReplyText(1, msg::kDeleteFailed);
            }
            if (!tx.Commit()) return ReplyText(1, msg::kDeleteFailed);
            FlagBaseInfoChange(&TBaseInfoGet::bKjkmChange);
            return ReplyText(0, msg::kDeleted);
        } catch (const std::exception& e) {
            TLog::Error(std::string("Tkjkm_db:") + e.what());
            return ReplyText(1, msg::kDeleteFailed);
        }
    }

    std::string ChangeStat(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return ReplyText(2, msg::kBadInput);
        const std::string kmdm = request->S("kmdm");
        try {
            DataSet stored;
            if (kmdm.empty() || db().ExeSQL(stored, "SELECT id FROM t01a08 WHERE kmdm = ?", SqlParams{kmdm}) <= 0)
                return {};
            const auto zt = YesNoValue(request->S("zt"));
            if (!zt) return ReplyText(1, msg::kEditFailed);
            SaveTransaction tx(db());
            tx.exec("UPDATE t01a08 SET zt = ? WHERE kmdm = ?", SqlParams{std::int64_t{*zt}, kmdm});
            if (!tx.Commit()) return ReplyText(1, msg::kEditFailed);
            FlagBaseInfoChange(&TBaseInfoGet::bKjkmChange);
            return ReplyText(0, msg::kEdited);
        } catch (const std::exception& e) {
            TLog::Error(std::string("Tkjkm_db:") + e.what());
            return ReplyText(1, msg::kEditFailed);
        }
    }

    // The whole chart in code order, or the sub-accounts of one account.
    std::string GetList(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) {
            TLog::Error(msg::kBadInput);
            Json reply = Reply(2, msg::kBadInput);
            reply["Records"] = "{}";
            return reply.dump();
        }
        const std::string parent = request->S("parent");
        DataSet rows;
        const int n = NamesTreeChildren(parent)
                          ? db().ExeSQL(rows, std::string(kListSql) + " WHERE parent = ? ORDER BY bh", SqlParams{parent})
                          : db().ExeSQL(rows, std::string(kListSql) + " ORDER BY bh");
        if (n < 0) return ReplyText(1, kListFailed);
        if (n == 0) return EmptyListReply().dump();
        Json reply = Reply(0, "");
        reply["Records"] = DataSetToJsonForGrid(rows);
        return reply.dump();
    }

    // The next child code below "ParentBH", taken as it stands.
    std::string MakeBH(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return {};
        const std::string parent = request->S("ParentBH");
        try {
            auto code = TreeTable(db(), kTable).NextChildCode(parent, parent);
            Json reply = code ? Reply(0, "") : Reply(1, msg::kCodeExhausted);
            reply["BH"] = code ? *code : std::string();
            return reply.dump();
        } catch (const std::exception& e) {
            TLog::Error(std::string("Tkjkm_db:") + e.what());
            return ReplyText(1, msg::kOperationFailed);
        }
    }

    // Whether another account under the same parent already has the name
    // "kmmc": the bare text "true" or "false".
    std::string DoOthers(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return {};
        const std::string bh = request->S("bh"), name = request->S("kmmc");
        if (bh.empty() || name.empty()) return {};
        const std::string parent = bh.size() > 3 ? bh.substr(0, bh.size() - 3) : std::string();
        DataSet siblings;
        if (db().ExeSQL(siblings, "SELECT a3 FROM t01a08 WHERE parent = ? AND bh <> ?", SqlParams{parent, bh}) < 0)
            return {};
        for (siblings.first(); !siblings.eof(); siblings.next())
            if (siblings.field("a3").asString() == name) return "true";
        return "false";
    }

    // The money accounts of the selection boxes: "1" (or none) the active
    // ones, "4" all of them.
    std::string GetComboBoxData(const std::string& json) override {
        if (json.empty()) return EnsureBaseInfoGet().GetKjkmInfoList(&db());
        auto request = EncodeJson(json);
        if (!request) return ReplyText(2, msg::kBadInput);
        const std::string comtype = request->S("comtype");
        if (comtype.empty() || comtype == "1") return EnsureBaseInfoGet().GetKjkmInfoList(&db());
        if (comtype == "4") return EnsureBaseInfoGet().GetAllKjkmInfoList(&db());
        return {};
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
