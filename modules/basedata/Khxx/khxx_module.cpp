// The customers package: the customers of the business and the customer
// groups they are filed under, one tree in t01a02. Every sales, receipt,
// flow, invoice and accrual table names a customer by its code khdm; a row
// with children is a group, and list filters that pass "_" + khdm mean the
// whole subtree below it.
//
// Names and descriptive columns are stored encrypted, so a name-ordered list
// goes through the sort index (t01a22), which every Add, Edit and Delete
// keeps up to date for its row.
#include "base/book/catalogue.h"
#include "base/book/combo_tree.h"
#include "base/book/numbering.h"
#include "base/book/sort_index.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/jsonhelper.h"
#include "common/log.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/basedata/Khxx/khxx_checks.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kTable[] = "t01a02";
constexpr char kNoCustomer[] = "指定客户不存在";
constexpr char kListFailed[] = "取得失败";
constexpr char kComboFailed[] = "获取下拉列表项失败";

// The columns a page may set. The module keeps khdm, the child count, the
// pinyin initials (a7, from the name), the operators, the times and a22.
const RecordLayout& Layout() {
    static const RecordLayout layout{
        .table = kTable,
        .writable = {"parent", "bh", "level", "a1", "a2", "a3", "a4", "a5", "a6", "a8", "a9", "a10", "a11", "a12",
                     "a13", "a14", "a15", "a16", "a17", "a18", "a20", "lxdm", "zt"},
        .encrypted = CkhxxArray,
        .nameColumn = "a3",
        .initialsColumn = "a7",
    };
    return layout;
}

// An Edit leaves the row where it is in the tree: moving a row would leave
// its children and the child counts behind.
const std::vector<std::string> kAddSkips = {"id", "khdm"};
const std::vector<std::string> kEditSkips = {"id", "khdm", "parent", "bh", "level"};

// The list columns; the whole tree also shows the child count as "false"
// (has children) or "true". idx is the page's action column (one
// ideographic space).
constexpr char kListColumns[] =
    "a.parent, a.level, a.id, a.khdm, a.bh, a.a1, a.a3, a.lxdm, a.a8, a.a6, a.a7, a.a9, a.a10, a.a11, a.a12, a.a16, "
    "a.a14, a.a15, a.zt, a.a13, b.a3 AS lbmc, '\u3000' AS idx";
constexpr char kListFrom[] = " FROM t01a02 a LEFT JOIN t01a21 b ON a.lxdm = b.lxdm";
constexpr char kLeafColumn[] = "iif(ifnull(a.isLeaf, 0) <> 0, 'false', 'true') AS isLeaf, ";

class Tkhxx_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), request, Layout(), kAddSkips);
            const std::string khdm = MakeGuid();
            row.set("khdm", khdm)
                .set("zt", std::int64_t{1})
                .set("cjrdm", USERINFO.Code)
                .set("a19", LocalNowText())
                .set("a22", std::int64_t{0});
            const std::int64_t id = InsertRow(db(), kTable, row);
            if (!UpdateParent(request.S("parent"), +1))
                throw std::runtime_error("the parent of the new customer was not counted");
            UpdateSortIndex(khdm);
            if (!tx.Commit()) throw std::runtime_error("the new customer was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bKhChange, {khdm});
            Json reply = Reply(0, msg::kAdded);
            reply["id"] = std::to_string(id);
            reply["khdm"] = khdm;
            reply["bh"] = request.S("bh");
            return reply;
        });
    }

    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string khdm = request.S("khdm");
            if (!Exists(khdm)) throw Refusal(1, kNoCustomer);
            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), request, Layout(), kEditSkips);
            row.set("xgrdm", USERINFO.Code).set("a21", LocalNowText());
            UpdateRow(db(), kTable, "khdm", khdm, row);
            UpdateSortIndex(khdm);
            if (!tx.Commit()) throw std::runtime_error("the change of " + khdm + " was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bKhChange, {khdm});
            DataSet stored;
            db().ExeSQL(stored, "SELECT id, khdm, bh FROM t01a02 WHERE khdm = ?", SqlParams{khdm});
            Json reply = Reply(0, msg::kEdited);
            reply["id"] = stored.isEmpty() ? std::string() : stored.field("id").asString();
            reply["khdm"] = khdm;
            reply["bh"] = stored.isEmpty() ? std::string() : stored.field("bh").asString();
            return reply;
        });
    }

    // A customer is deleted only when no document names it and no row is
    // filed under it; the parent's child count goes down with it, and its
    // sort index entry goes.
    std::string Delete(const std::string& json) override {
        const ActionFrame frame{.badInput = Reply(1, msg::kBadInput), .failure = Reply(1, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string khdm = request.S("khdm");
            const auto referenced = [&] {
                return BaseInfoIsUsed("khdm", khdm, KhxxInfoDelSearchTable, &db()) ||
                       BaseInfoIsUsed("ckkhdm", khdm, KhxxInfoDelSearchTableXS, &db()) ||
                       BaseInfoIsUsed("dwdm", khdm, KhxxInfoDelSearchTableSR, &db());
            };
            const auto lowerParent = [&](const std::string& parent) {
                return UpdateParent(parent, -1) && UpdateIndexRows(kTable, "khdm", KhIndexColArray, {khdm}, &db());
            };
            const TreeDelete outcome = DeleteTreeNode(db(), kTable, "khdm", khdm, referenced, lowerParent);
            if (outcome == TreeDelete::Deleted) FlagBaseInfoChange(&TBaseInfoGet::bKhChange, {khdm});
            return TreeDeleteReply(outcome);
        });
    }

    std::string ChangeStat(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string khdm = request.S("khdm");
            if (!Exists(khdm)) return NoReply();
            const auto zt = YesNoValue(request.S("zt"));
            if (!zt) throw BadRequest("zt is no Yes/No value");
            SaveTransaction tx(db());
            tx.exec("UPDATE t01a02 SET zt = ? WHERE khdm = ?", SqlParams{std::int64_t{*zt}, khdm});
            if (!tx.Commit()) throw std::runtime_error("the state of " + khdm + " was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bKhChange, {khdm});
            return Reply(0, msg::kEdited);
        });
    }

    // The whole tree in code order, or the children of one row ("parent").
    // A request with "page" asks for one page of the list instead, filtered
    // and ordered as the grid asks.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, kListFailed)}, [&](const Json& request) {
            if (request.has("page")) return Page(request);
            const std::string parent = request.S("parent");
            DataSet rows;
            const std::string children = std::string("SELECT ") + kListColumns + kListFrom + " WHERE a.parent = ?";
            const std::string tree = std::string("SELECT ") + kLeafColumn + kListColumns + kListFrom;
            const int n = NamesTreeChildren(parent) ? db().ExeSQL(rows, children + " ORDER BY a.bh", SqlParams{parent})
                                                    : db().ExeSQL(rows, tree + " ORDER BY a.bh");
            if (n < 0) throw std::runtime_error("the customer list cannot be read");
            if (n == 0) return NoRecordsReply(1, msg::kNoInfo);
            DataSet plain;
            if (!TORVO_Encoder::DecryptDataSet(std::move(rows), CkhxxArray, plain)) throw Refusal(2, msg::kDecryptFailed);
            Json reply = Reply(0, msg::kNoInfo);
            reply["Records"] = DataSetToJsonForGrid(plain);
            return reply;
        });
    }

    std::string MakeBH(const std::string& json) override {
        const ActionFrame frame{.badInput = NoReply(), .failure = Reply(1, msg::kOperationFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            // Top-level rows have the parent "0" and codes without a prefix.
            const std::string parent = request.S("ParentBH");
            auto code = TreeTable(db(), kTable).NextChildCode(parent.empty() ? "0" : parent, parent);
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

    // Option lists of the selection boxes, by "comtype": 1 (or none) the
    // active customers arranged by group, 2 every customer with the group
    // header rows, 3 the customers that received a distribution transfer, 4
    // every customer; any other value the tree of rebate-income accounts.
    std::string GetComboBoxData(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(1, kComboFailed), .blankIsEmpty = true};
        return RunTextAction(json, frame, [&](const Json& request) {
            const std::string comtype = request.S("comtype");
            auto& cache = EnsureBaseInfoGet();
            if (comtype.empty() || comtype == "1") return cache.GetKhInfoList(&db());
            if (comtype == "2") return cache.GetKhInfoListLevels(&db());
            if (comtype == "4") return cache.GetAllKhInfoList(&db());
            if (comtype == "3") return TransferCustomers().dump();
            return RebateAccounts();
        });
    }

    // Adds delta to the child count of the parent row. A top-level row (parent
    // "0" or none) has no count to change; a new row under a parent that does
    // not exist is refused, a deleted one under a parent that is gone already
    // has nothing to lower.
    bool UpdateParent(const std::string& parentBh, int delta) {
        const std::string parent = TrimText(parentBh);
        if (parent.empty() || parent == "0") return true;
        switch (TreeTable(db(), kTable).ChangeChildCount(parentBh, delta)) {
            case TreeTable::CountChange::Changed: return true;
            case TreeTable::CountChange::NoSuchRow: return delta < 0;
            case TreeTable::CountChange::Failed: break;
        }
        TLog::Error("Tkhxx_db:上级客户的下级数量更新失败");
        return false;
    }

    bool HasChild(const std::string& bh) { return TreeTable(db(), kTable).HasChildren(bh); }

    // True when no sales head names the customer in ckkhdm; no page action
    // calls it.
    bool JudgeUserInfo(const std::string& strKhdm) { return khxx::NotOnSalesHeads(db(), strKhdm); }

private:
    // False for an empty code. Throws when the table cannot be read.
    bool Exists(const std::string& khdm) {
        if (khdm.empty()) return false;
        DataSet hit;
        const int n = db().ExeSQL(hit, "SELECT id FROM t01a02 WHERE khdm = ?", SqlParams{khdm});
        if (n < 0) throw std::runtime_error("cannot read t01a02");
        return n > 0;
    }

    // A name-ordered list goes through the sort index, so a save that
    // cannot bring the row's entry up to date is refused.
    void UpdateSortIndex(const std::string& khdm) {
        if (!UpdateIndexRows(kTable, "khdm", KhIndexColArray, {khdm}, &db())) throw Refusal(3, msg::kOperationFailed);
    }

    Json Page(const Json& request) {
        const auto page = PageRequest::Read(request);
        Filters filters;
        const std::string parent = request.S("parent");
        if (NamesTreeChildren(parent)) filters.equals("a.parent", parent);
        filters.customer("a.khdm", request.S("khdm"));
        filters.equals("a.lxdm", request.S("lxdm"));
        filters.contains("a.a1", request.S("a1"));
        if (const std::string zt = request.S("zt"); !zt.empty()) {
            const auto enabled = YesNoValue(zt);
            if (!enabled) throw BadRequest("zt is no Yes/No value");
            filters.add("a.zt = ?", {std::int64_t{*enabled}});
        }
        ListQuery query;
        query.inner = std::string("SELECT ") + kLeafColumn + kListColumns + kListFrom + filters.where();
        query.params = filters.params();
        query.sortable = {"bh", "a1", "id", "level", "parent", "lxdm", "zt"};
        query.nameSort = {{"a3", "khdm"}};
        query.ownTable = kTable;  // a name-ordered page walks the customers' sort index
        query.defaultSort = "bh";
        query.decrypt = CkhxxArray;
        query.rowKey = "id";
        PagedResult result;
        try {
            result = RunPagedList(db(), query, page);
        } catch (const DecryptFailed&) {
            throw Refusal(2, msg::kDecryptFailed);
        }
        return PagedReply(*this, result, page);
    }

    Json TransferCustomers() {
        DataSet rows;
        const int n = db().ExeSQL(rows,
                                  "SELECT DISTINCT a.khdm AS dm, a.bh AS bh, a.a3 AS mc, a.a7 AS jp, a.a6 AS jc "
                                  "FROM t01a02 a, t03a10 b WHERE a.zt = 1 AND a.khdm = b.inckkhdm ORDER BY a.bh");
        if (n < 0) throw std::runtime_error("the transfer customers cannot be read");
        if (n == 0) return EmptyListReply();
        DataSet plain;
        if (!TORVO_Encoder::DecryptDataSet(std::move(rows), comKhArray, plain)) throw Refusal(1, msg::kDecryptFailed);
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = EncodeDataSetToJson(plain);
        return reply;
    }

    // The rebate-income accounts (below 4002) as a tree; "" when there are none.
    std::string RebateAccounts() {
        DataSet rows;
        const int n = db().ExeSQL(
            rows,
            "SELECT kmdm, bh, a3 AS mc, parent, level, iif(ifnull(isLeaf, 0) <> 0, 'false', 'true') AS isLeaf "
            "FROM t01a08 WHERE bh LIKE '4002%'");
        if (n < 0) throw std::runtime_error("the rebate-income accounts cannot be read");
        return n == 0 ? std::string() : GetComboTreeListData(rows, "mc");
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tkhxx",
    .title = "客户基本信息",
    .modelName = "Tkhxx",
    .serves = {"Add", "Edit", "Delete", "GetList", "ChangeStat", "MakeBH", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tkhxx_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
