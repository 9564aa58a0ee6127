// The categories package: the categories products (t01a03.lxdm) and
// customers (t01a02.lxdm) are filed under, in t01a21. Every category
// belongs to one kind, the number a5 the page passes, and carries a number
// a2 within its kind; its name is stored encrypted. Categories delivered
// with the book (a6 False) are fixed: they are neither changed nor deleted.
// Categories have no sort index and no cache list.
#include <cstdint>
#include <optional>

#include "base/book/catalogue.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "common/encoder.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/basedata/Flsz/flsz_numbers.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kTable[] = "t01a21";
constexpr char kNoCategory[] = "指定的类别不存在！";
constexpr char kFixedNotChanged[] = "该类别不允许修改！";
constexpr char kFixedNotDeleted[] = "该类别不允许删除！";
constexpr char kListFailed[] = "取得失败";

// The page writes the number, the name, the kind and the hidden flag (Add
// clears it); the code and the changeable flag a6 are the module's: Add
// marks its categories changeable, and no request makes a category fixed
// or a fixed one changeable.
const RecordLayout& Layout() {
    static const RecordLayout layout{
        .table = kTable,
        .writable = {"a2", "a3", "a4", "a5"},
        .encrypted = LbArray,
    };
    return layout;
}
const std::vector<std::string> kSkips = {"id", "lxdm"};

// The kind of a request: "a5" as a whole number; nothing when it is
// missing, empty or no number.
std::optional<std::int64_t> ParseKind(const Json& request) {
    std::int64_t kind = 0;
    if (!parseInt64Text(TrimText(request.S("a5")), kind)) return std::nullopt;
    return kind;
}

// The kind a list or a number is drawn for; a request without one is
// unusable.
std::int64_t KindOf(const Json& request) {
    if (const auto kind = ParseKind(request)) return *kind;
    throw BadRequest("a5 names no kind");
}

// The kind of a save. A save's frame answers an unusable value as a failed
// save (its columns refuse it), so a save without a kind is refused as bad
// input here.
std::int64_t KindOfSave(const Json& request) {
    if (const auto kind = ParseKind(request)) return *kind;
    throw Refusal(2, msg::kBadInput);
}

class TFlsz_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.required = {"a3"}, .failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            KindOfSave(request);  // every category belongs to a kind
            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), request, Layout(), kSkips);
            const std::string lxdm = MakeGuid();
            row.set("lxdm", lxdm).set("a4", std::int64_t{0}).set("a6", std::int64_t{1});
            const std::int64_t id = InsertRow(db(), kTable, row);
            if (!tx.Commit()) throw std::runtime_error("the new category was not saved");
            Json reply = Reply(0, msg::kAdded);
            reply["id"] = std::to_string(id);
            reply["lxdm"] = lxdm;
            return reply;
        });
    }

    // A changeable category of the kind "a5"; whether it stays changeable
    // is not the page's to say.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.required = {"lxdm"}, .failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::int64_t kind = KindOfSave(request);
            const std::string lxdm = request.S("lxdm");
            DataSet stored;
            const int n = db().ExeSQL(stored, "SELECT a6 FROM t01a21 WHERE lxdm = ? AND a5 = ?", SqlParams{lxdm, kind});
            if (n < 0) throw std::runtime_error("cannot read t01a21");
            if (n == 0) throw Refusal(1, kNoCategory);
            if (!stored.field("a6").asBoolean()) throw Refusal(1, kFixedNotChanged);
            SaveTransaction tx(db());
            UpdateRow(db(), kTable, "lxdm", lxdm, CopyMembers(db(), request, Layout(), kSkips));
            if (!tx.Commit()) throw std::runtime_error("the change of " + lxdm + " was not saved");
            return Reply(0, msg::kEdited);
        });
    }

    // A category is deleted when nothing is filed under it and it is
    // changeable; a fixed one that is in use answers that it is in use.
    std::string Delete(const std::string& json) override {
        const ActionFrame frame{.required = {"lxdm"}, .failure = Reply(1, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string lxdm = request.S("lxdm");
            if (BaseInfoIsUsed("lxdm", lxdm, LbInfoDelSearchTable, &db())) throw Refusal(4, msg::kReferenced);
            DataSet stored;
            const int n = db().ExeSQL(stored, "SELECT a6 FROM t01a21 WHERE lxdm = ?", SqlParams{lxdm});
            if (n < 0) throw std::runtime_error("cannot read t01a21");
            if (n == 0) throw Refusal(1, kNoCategory);
            if (!stored.field("a6").asBoolean()) throw Refusal(1, kFixedNotDeleted);
            SaveTransaction tx(db());
            tx.exec("DELETE FROM t01a21 WHERE lxdm = ?", SqlParams{lxdm});
            if (!tx.Commit()) throw std::runtime_error("the delete of " + lxdm + " was not saved");
            return Reply(0, msg::kDeleted);
        });
    }

    // The visible categories of the kind "a5", every one of them: "page"
    // is echoed, "Total" counts the rows. cz is the page's action column.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = NoRecordsReply(1, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            DataSet rows;
            const int n = db().ExeSQL(rows,
                                      "SELECT a.*, '\u3000' AS cz FROM t01a21 a "
                                      "WHERE a.a5 = ? AND ifnull(a.a4, 0) = 0 ORDER BY a.id",
                                      SqlParams{KindOf(request)});
            if (n < 0) throw std::runtime_error("the category list cannot be read");
            if (n == 0) return EmptyListReply();
            DataSet plain = Decrypted(rows);
            Json reply = Reply(0, msg::kGot);
            reply["page"] = request.I("page");
            reply["Total"] = n;
            reply["Records"] = DataSetToJsonForGrid(plain);
            return reply;
        });
    }

    std::string GetSingle(const std::string& json) override {
        const ActionFrame frame{
            .required = {"lxdm"}, .badInput = NoRecordsReply(2, msg::kBadInput), .failure = Reply(1, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            DataSet rows;
            const int n = db().ExeSQL(rows, "SELECT * FROM t01a21 WHERE lxdm = ?", SqlParams{request.S("lxdm")});
            if (n < 0) throw std::runtime_error("cannot read t01a21");
            if (n == 0) return Reply(1, msg::kNotFound);
            DataSet plain = Decrypted(rows);
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(plain);
            return reply;
        });
    }

    // The next number within the kind: the largest whole number among its
    // a2 plus one (numeric order: after 2, 10 and 9 comes 11), 1 for a kind
    // without one. The reply names it "a2".
    std::string MakeBH(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, msg::kOperationFailed)}, [&](const Json& request) {
            DataSet rows;
            if (db().ExeSQL(rows, "SELECT a2 FROM t01a21 WHERE a5 = ?", SqlParams{KindOf(request)}) < 0)
                throw std::runtime_error("cannot read t01a21");
            std::optional<std::int64_t> largest;
            for (rows.first(); !rows.eof(); rows.next()) {
                std::int64_t number = 0;
                if (parseInt64Text(TrimText(rows.field("a2").asString()), number) && (!largest || number > *largest))
                    largest = number;
            }
            Json reply = Reply(0, "");
            reply["a2"] = std::to_string(largest ? *largest + 1 : 1);
            return reply;
        });
    }

    // The next number of a kind in the three-digit style ("001" for an
    // empty kind or one without categories); no page action calls it.
    std::string MkBH(const std::string& strBZW) { return flsz::NextThreeDigitNumber(db(), strBZW); }
    // Whether the number is still free within the kind; no page action
    // calls it.
    bool ChBH(const std::string& strBH, const std::string& strBZW) {
        return flsz::NumberIsFree(db(), strBH, strBZW);
    }

private:
    // The rows with their names decrypted.
    static DataSet Decrypted(DataSet& rows) {
        DataSet plain;
        if (!TORVO_Encoder::DecryptDataSet(rows, LbArray, plain)) throw Refusal(1, msg::kDecryptFailed);
        return plain;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "TFlsz",
    .title = "分类设置",
    .description = "分类设置(药品,客户)",
    .modelName = "TFlsz",
    .serves = {"Add", "Edit", "Delete", "GetList", "GetSingle", "MakeBH"},
    .makeDataAccess = [] { return std::make_unique<TFlsz_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
