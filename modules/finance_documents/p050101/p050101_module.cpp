// The expense voucher (type "901"): money paid out of one money account for
// one or more expense accounts, each expense line optionally divided among
// customer-and-product pairs. Head t05a01, lines t05a02, and the shares of
// each line in t05a03 (naming the voucher and their line). The voucher list
// lists and deletes vouchers; the allocation aid proposes shares.
//
// Nothing ties a line's shares to its amount: they may add up to less or
// more. A voucher may have no lines. Lines and shares are written only
// under a voucher that exists, and only the voucher's own lines and shares
// are changed or deleted.
#include <string>

#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/finance_documents/common/finance_layouts.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using finance::ExpenseVoucherLayout;

// The success text of the voucher page's saves.
constexpr char kDone[] = "取得成功！";

constexpr char kHead[] =
    "SELECT djdate, kmdm AS zhdm, '' AS zhmc, czydm, '' AS czymc, a4 AS bz FROM t05a01 "
    "WHERE djbh = ? AND djtypebh = '901'";

// The voucher's lines in entry order, each with the sum of its shares
// (empty for a line without any); a voucher without lines gives one row
// with empty line columns.
constexpr char kLines[] =
    "SELECT '' AS zhmc, l.mxguid, l.kmdm, l.a1 AS je, l.zydm, '' AS kmmc, '' AS zymc, '' AS fyfp, '' AS sffp, "
    "'' AS cz, '2' AS flag, f.fpje "
    "FROM t05a01 h LEFT JOIN t05a02 l ON l.djbh = h.djbh "
    "LEFT JOIN (SELECT zbmxguid, sum(a1) AS fpje FROM t05a03 WHERE djbh = ?1 GROUP BY zbmxguid) f "
    "ON f.zbmxguid = l.mxguid WHERE h.djbh = ?1 AND h.djtypebh = '901' ORDER BY l.id";

class Tp050101_db : public TORVO_DbAccess_Custom {
public:
    // A new voucher: its number from the date, each line with its shares
    // (every line carries its list of shares, which may be empty), the head
    // with the logged-in operator.
    std::string Add(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true},
                         [&](const Json& request) {
            const auto* lines = LinesOf(request);
            if (!lines) throw BadRequest("a voucher without its lines member");
            const std::string date = RequiredDate(request, "djdate");
            DocumentSave save(db(), ExpenseVoucherLayout());
            const std::string number = save.NewNumber(finance::kExpenseVoucher, date);
            for (const Json& line : *lines) {
                const auto& shares = SubLinesOf(ExpenseVoucherLayout(), line);
                const std::string key = save.InsertLine(number, line);
                for (const Json& share : shares) save.InsertSubLine(number, key, share);
            }
            RowValues values;
            values.set("djtypebh", finance::kExpenseVoucher).set("djdate", date).set("czydm", USERINFO.Code);
            save.InsertHead(number, request, values);
            save.Commit();
            return Reply(0, kDone);
        });
    }

    // Lines by their flag ("1" new, "2" changed, "3" deleted with its
    // shares, "0" or none unchanged) and under each line that stays its
    // shares by theirs; any other flag fails the edit. The head takes the
    // date, paying account and remark; its number stays.
    std::string Edit(const std::string& json) override {
        return RunAction(json, {.required = {"djbh"}, .failure = Reply(2, msg::kSaveFailed),
                                .badValueIsFailure = true},
                         [&](const Json& request) {
            const auto* lines = LinesOf(request);
            if (!lines) throw BadRequest("an edit without its lines member");
            RowValues values;
            values.set("djdate", RequiredDate(request, "djdate"));
            EditDocument(db(), ExpenseVoucherLayout(), request.S("djbh"), request, *lines, values,
                         Reply(1, msg::kNotFound));
            return Reply(0, kDone);
        });
    }

    // One voucher for its page: the head's values with their names, the
    // lines each marked as a changed line.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = NoRecordsReply(2, "SQL语句执行失败！")}, [&](const Json& request) {
            const std::string number = request.S("djbh");
            DataSet head;
            if (db().ExeSQL(head, kHead, SqlParams{number}) < 0) throw std::runtime_error("cannot read the voucher");
            Json reply;
            if (head.isEmpty()) {
                reply = EmptyListReply();
                for (const char* key : {"djdate", "zhmc", "zhdm", "czymc", "czydm", "bz"}) reply[key] = "";
                return reply;
            }
            DataSet lines;
            if (db().ExeSQL(lines, kLines, SqlParams{number}) < 0) throw std::runtime_error("cannot read the lines");
            NameFiller().column("kmmc", "kmdm", {NameSource::AccountFullNames}).fill(lines);
            // A paying account no longer in the chart shows an empty name.
            NameFiller().column("zhmc", "zhdm", {NameSource::AccountFullNames}).decrypted("bz").fill(head);

            reply = Reply(0, msg::kGot);
            for (const char* key : {"djdate", "zhmc", "zhdm", "bz"}) reply[key] = head.field(key).asString();
            // The operator only while the book knows them.
            const std::string czymc = head.field("czymc").asString();
            reply["czymc"] = czymc;
            reply["czydm"] = czymc.empty() ? std::string() : head.field("czydm").asString();
            reply["Records"] = DataSetToJsonForGrid(lines);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050101",
    .title = "费用支出单",
    .serves = {"Add", "Edit", "GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp050101_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
