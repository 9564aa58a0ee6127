// The tax payment list: the tax payments (t04a15) of a date range,
// optionally of one invoicing unit, one page at a time with the number of
// payments and their paid sum over the whole range, and the deletion of a
// payment. Nothing else refers to a tax payment, so a deletion needs no
// reference check.
#include <cmath>
#include <cstdint>
#include <string>

#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";

// One row per payment; the names are filled once the page is read, an
// empty amount reads 0.
constexpr char kPayments[] =
    "SELECT id, djdate, djbh, kpdwdm, '' AS kpdwmc, ifnull(a1, 0) AS a1, kmdm, '' AS kmmc, a2 AS bz, djtypebh, "
    "czydm, '' AS czymc FROM t04a15";

// The answer when the range is not given.
Json NoRange() {
    Json reply = EmptyListReply();
    reply["total"] = 0;
    reply["zfjes"] = 0;
    return reply;
}

// The answer when the range holds no payment.
Json NothingListed() {
    Json reply = EmptyListReply();
    reply["page"] = 0;
    reply["rows"] = 0;
    reply["total"] = 0;
    return reply;
}

class Tp0403_db : public TORVO_DbAccess_Custom {
public:
    // The page of payments. "sortfield" "kpdwmc" orders by the units' names
    // (through the sort index), "kmmc" by the account's code; an empty one
    // by date.
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.failure = NoRecordsReply(2, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            if (request.S("sdate").empty() || request.S("edate").empty()) return NoRange();
            PageRequest page = PageRequest::Read(request, "Rows");
            if (page.sortField == "kmmc") page.sortField = "kmdm";
            const auto from = DocumentDate(request.S("sdate")), to = DocumentDate(request.S("edate"));
            if (!from || !to) throw MalformedRequest("a date range that is no dates");

            Filters filters;
            filters.dateRange("djdate", *from, *to).equals("kpdwdm", request.S("kpdwdm"));
            ListQuery query;
            query.inner = kPayments + filters.where();
            query.params = filters.params();
            query.sortable = {"djdate", "djbh", "kpdwdm", "a1", "kmdm", "djtypebh", "czydm"};
            query.nameSort = {{"kpdwmc", "kpdwdm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            query.sums = {{"zfjes", "total(info.a1)"}};
            query.rowKey = "id";

            PagedResult result = RunPagedList(db(), query, page);
            if (result.total == 0) return NothingListed();
            NameFiller().decrypted("bz").fill(result.rows);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["page"] = page.page;
            reply["Rows"] = page.rows;
            reply["total"] = result.total;
            // A whole number, a half going to the even one.
            reply["zfjes"] = static_cast<std::int64_t>(std::nearbyint(result.sums["zfjes"]));
            return reply;
        });
    }

    // Deletes the payment of "djbh"; a number without a payment is answered
    // the same way.
    std::string Delete(const std::string& json) override {
        if (USERINFO.Code.empty()) return ReplyText(2, msg::kLoginFirst);
        const ActionFrame frame{.required = {"djbh"}, .logBadInput = false, .failure = Reply(2, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            SaveTransaction tx(db());
            tx.exec("DELETE FROM t04a15 WHERE djbh = ?", SqlParams{request.S("djbh")});
            if (!tx.Commit()) throw std::runtime_error("the deletion did not commit");
            return Reply(0, msg::kDeleted);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0403",
    .title = "税金支付管理",
    .serves = {"GetList", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0403_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
