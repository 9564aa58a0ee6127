// The expense voucher list: the vouchers (type "901") of a date range,
// filtered by expense account or paying account, one page at a time with
// the number of vouchers and the sum of their lines; the deletion of a
// whole voucher with its lines and shares; the account trees the voucher
// page picks from; and the length of the sales window ("countmonth") the
// allocation aid divides expenses over.
#include <charconv>
#include <string>

#include "base/book/code_lists.h"
#include "base/kit/account_tree.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/finance_documents/common/finance_layouts.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kSqlFailed[] = "SQL语句执行失败！";

// One row per voucher with the sum of its lines as the head keeps it (empty
// without lines). Until the names are filled, kmmc holds what the list
// orders the paying account by: its parent, then its name, looked up by the
// account's unique code in the select list, so that the count and sum,
// which do not show it, read the vouchers' index alone.
constexpr char kVouchers[] =
    "SELECT h.id, h.djdate, h.djbh, h.a4, h.kmdm, "
    "ifnull((SELECT kj.parent FROM t01a08 kj WHERE kj.kmdm = h.kmdm), '') || char(1) || "
    "ifnull((SELECT kj.a3 FROM t01a08 kj WHERE kj.kmdm = h.kmdm), '') AS kmmc, "
    "h.je FROM t05a01 h";

// Expense accounts: class 3 without its root, the cost of sales (3001),
// accruals (3003), business tax (3004) and the computed expenses 3002002 to
// 3002005.
constexpr char kExpenseAccounts[] =
    "bh LIKE '3%' AND bh NOT IN ('3', '3002002', '3002003', '3002004', '3002005') AND bh NOT LIKE '3001%' "
    "AND bh NOT LIKE '3003%' AND bh NOT LIKE '3004%'";
// Money accounts: cash, and the bank (1002) and staff-loan (1005) branches
// while they have a child (an enabled one, when only enabled accounts are
// asked for: the children are counted under the same condition ?1).
constexpr char kMoneyAccounts[] =
    "(bh = '1001' OR (bh LIKE '1002%' AND (SELECT COUNT(*) FROM t01a08 c WHERE c.parent = '1002' "
    "AND (?1 IS NULL OR c.zt = ?1)) > 0) "
    "OR (bh LIKE '1005%' AND (SELECT COUNT(*) FROM t01a08 c WHERE c.parent = '1005' "
    "AND (?1 IS NULL OR c.zt = ?1)) > 0))";

constexpr char kWindow[] = "SELECT a3 FROM t01a11 WHERE a1 = '1' AND a2 = 'countmonth'";

Json NothingListed(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["je"] = 0;
    reply["total"] = 0;
    return reply;
}

// The months of a sales window as a page sends them: a whole number from 0
// to 1200; nothing for any other text.
std::optional<int> Months(const std::string& text) {
    int months = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), months);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || months < 0 || months > 1200)
        return std::nullopt;
    return months;
}

class Tp0501_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = NothingListed(2, msg::kBadInput),
                                .failure = NothingListed(2, kSqlFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            if (request.S("sdate").empty() || request.S("edate").empty()) return NothingListed(0, msg::kNoInfo);
            const std::string from = RequiredCalendarDate(request, "sdate");
            const std::string to = RequiredCalendarDate(request, "edate");
            PageRequest page = PageRequest::Read(request, "Rows");
            page.descending = !SameText(request.S("orderby"), "asc");

            Filters filters;
            filters.add("h.djtypebh = '901'").dateRange("h.djdate", from, to);
            if (const std::string zcxm = request.S("zcxm"); !zcxm.empty()) {
                const SqlInList accounts = MakeSqlInList(GetSubKmdmStr(zcxm, &db()));
                filters.add("h.djbh IN (SELECT djbh FROM t05a02 WHERE kmdm IN " + accounts.sql + ")", accounts.params);
            }
            filters.equals("h.kmdm", request.S("zhdm"));

            ListQuery query;
            query.inner = kVouchers + filters.where();
            query.params = filters.params();
            query.sortable = {"djdate", "djbh", "kmmc", "je", "id"};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            query.sums = {{"je", "total(info.je)"}};
            query.decrypt = {"a4"};
            query.rowKey = "id";

            PagedResult result = RunPagedList(db(), query, page);
            if (result.rows.isEmpty()) return NothingListed(0, msg::kNoInfo);
            // A paying account no longer in the chart shows an empty name.
            NameFiller().column("kmmc", "kmdm", {NameSource::AccountFullNames}).fill(result.rows);
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["total"] = result.total;
            reply["je"] = result.sums["je"];
            return reply;
        });
    }

    // Deletes a whole voucher: head, lines and shares.
    std::string Delete(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kDeleteFailed)}, [&](const Json& request) {
            DeleteWholeDocument(db(), finance::ExpenseVoucherLayout(), request.S("djbh"), Reply(0, msg::kNoInfo),
                                CostRequest::None);
            return Reply(0, msg::kNoInfo);
        });
    }

    // "flag" "1" the expense accounts, "2" the money accounts, any other
    // every account; "zt" limits them to the enabled (true) or disabled ones.
    std::string GetTreeList(const std::string& json) override {
        const ActionFrame frame{.badInput = NoReply(), .failure = NoRecordsReply(2, kSqlFailed)};
        return RunTextAction(json, frame, [&](const Json& request) {
            // The enabled flag asked for, or null for every account.
            SqlValue zt;
            if (const std::string text = request.S("zt"); !text.empty()) {
                const auto enabled = YesNoValue(text);
                if (!enabled) throw MalformedRequest("zt is no Yes/No value: " + text);
                zt = std::int64_t{*enabled ? 1 : 0};
            }
            const std::string flag = request.S("flag");
            const std::string accounts = flag == "1" ? kExpenseAccounts : flag == "2" ? kMoneyAccounts : "1 = 1";
            const std::string where = "(" + accounts + ") AND (?1 IS NULL OR zt = ?1)";
            const SqlParams params{zt};
            return AccountTreeReply(db(), where, params, true, "a3").value_or(EmptyListReply().dump());
        });
    }

    // The sales window's months.
    std::string GetSingle(const std::string&) override {
        Json failed = Reply(2, kSqlFailed);
        failed["a3"] = "0";
        return RunAction(ActionFrame{.failure = failed}, [&] {
            DataSet window;
            const int found = db().ExeSQL(window, kWindow);
            if (found < 0) throw std::runtime_error("cannot read the sales window");
            Json reply = Reply(0, msg::kNoInfo);
            if (found == 0) {
                reply["a3"] = "0";
                reply["Records"] = "{}";
            } else {
                reply["a3"] = window.field("a3").asString();
            }
            return reply;
        });
    }

    // Sets the sales window's months: a whole number; the setting row must
    // exist in the book.
    std::string Edit(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kEditFailed)}, [&](const Json& request) {
            const auto months = Months(request.S("a3"));
            if (!months) throw MalformedRequest("the sales window is no whole number of months");
            SaveTransaction tx(db());
            tx.exec("UPDATE t01a11 SET a3 = ? WHERE a1 = '1' AND a2 = 'countmonth'", SqlParams{std::to_string(*months)});
            if (db().RowsAffected() == 0) throw std::runtime_error("the book has no sales window setting");
            if (!tx.Commit()) throw std::runtime_error("the sales window was not stored");
            return Reply(0, msg::kNoInfo);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0501",
    .title = "费用支出管理",
    .serves = {"GetList", "Delete", "GetTreeList", "GetSingle", "Edit"},
    .makeDataAccess = [] { return std::make_unique<Tp0501_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
