// The accounting voucher list: the vouchers (type "904") of a date range,
// optionally those with a posting on an account or any account below it,
// one page at a time with their number and the sum of their debit totals;
// the deletion of a whole voucher; the account tree of the list's filter.
#include <string>

#include "base/book/code_lists.h"
#include "base/kit/account_tree.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/finance_documents/common/finance_layouts.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kVouchers[] = "SELECT a.id, a.djdate, a.djbh, a.a1, a.a2 AS bz FROM t05a08 a";

// The accounts of classes 1, 2 and 5 the filter offers: enabled or not,
// with the sub-accounts of 2001 to 2003, every node kept.
constexpr char kFilterAccounts[] =
    "((bh LIKE '1%' OR bh LIKE '2%' OR bh LIKE '5%') AND bh NOT LIKE '1005%' "
    "AND bh NOT IN ('1004', '1003', '1005', '5002', '2001', '2002', '2003', '2004', '2', '1002')) "
    "OR (bh = '2' AND isLeaf > 4) OR (bh = '1002' AND isLeaf > 0)";

Json NothingListed(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["total"] = 0;
    reply["zje"] = "";
    return reply;
}

class Tp0504_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"sdate", "edate", "page", "Rows"},
                                .badInput = NothingListed(1, msg::kBadInput),
                                .failure = NothingListed(2, "SQL语句执行失败！")};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string from = RequiredCalendarDate(request, "sdate");
            const std::string to = RequiredCalendarDate(request, "edate");
            PageRequest page = PageRequest::Read(request, "Rows");
            // Newest first unless the page asks for a direction.
            const std::string direction = request.S("orderby");
            page.descending = direction.empty() || SameText(direction, "desc");

            Filters filters;
            filters.add("a.djtypebh = '904'").dateRange("a.djdate", from, to);
            if (const std::string kmdm = request.S("kmdm"); !kmdm.empty()) {
                const SqlInList accounts = MakeSqlInList(GetSubKmdmStr(kmdm, &db()));
                filters.add("a.djbh IN (SELECT djbh FROM t05a09 WHERE kmdm IN " + accounts.sql + ")", accounts.params);
            }
            ListQuery query;
            query.inner = kVouchers + filters.where();
            query.params = filters.params();
            query.sortable = {"djdate", "djbh", "a1", "bz", "id"};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            query.sums = {{"zje", "total(info.a1)"}};
            query.rowKey = "id";

            PagedResult result = RunPagedList(db(), query, page);
            if (result.rows.isEmpty()) return NothingListed(1, msg::kNoInfo);
            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["total"] = result.total;
            reply["zje"] = result.sums["zje"];
            return reply;
        });
    }

    // Deletes a whole voucher, head and postings; a number without a
    // voucher is answered the same way.
    std::string Delete(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"}, .badInput = NoRecordsReply(2, msg::kDeleteFailed),
                                .failure = NoRecordsReply(2, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            DeleteWholeDocument(db(), finance::AccountingVoucherLayout(), request.S("djbh"),
                                NoRecordsReply(0, msg::kDeleted), CostRequest::None);
            return NoRecordsReply(0, msg::kDeleted);
        });
    }

    std::string GetComboBoxData(const std::string&) override {
        return RunTextAction("{}", {.failure = NoRecordsReply(2, "")}, [&](const Json&) {
            return AccountTreeReply(db(), kFilterAccounts, {}, false, "kmmc").value_or(std::string());
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0504",
    .title = "会计凭证",
    .description = "",
    .serves = {"GetList", "Delete", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp0504_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
