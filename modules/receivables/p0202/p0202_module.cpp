// The receivable adjustments: increases ("301") and decreases ("302") of
// what a customer owes, one row per adjustment line in t03a07, which come
// with the book (no page writes them). The list pages them over a date
// range, filtered by customer (a customer category takes every customer
// below it), product and type; an adjustment that no receipt has settled
// can be deleted, all its lines at once.
#include <string>

#include "base/book/catalogue.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";
// The refusal of a delete that a receipt has settled (it begins with a
// blank, as the page shows it).
constexpr char kSettled[] = " 该账户已付款，不允许删除";

Json NothingListed(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["total"] = 0;
    return reply;
}

class Tp0202_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Reply(2, msg::kBadInput), .failure = NothingListed(1, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return NothingListed(0, msg::kNoInfo);
            if (!DocumentDate(sdate) || !DocumentDate(edate)) throw MalformedRequest("no date range");
            PageRequest page = PageRequest::Read(request, "Rows");

            Filters filters;
            filters.dateRange("a.djdate", sdate, edate)
                .customer("a.khdm", request.S("khdm"))
                .equals("a.spdm", request.S("spdm"));
            if (const std::string type = request.S("djtypebh"); !type.empty())
                filters.equals("a.djtypebh", type);
            else
                filters.add("a.djtypebh IN ('301', '302')");

            ListQuery query;
            query.inner = "SELECT a.id, a.a1, a.djdate, a.czydm, a.djbh, a.djtypebh, "
                          "CASE WHEN a.a1 THEN '应收款减少' ELSE '应收款增加' END AS tzlx, a.khdm, a.a3, a.zydm, "
                          "a.spdm, a.a4, '' AS spmc, '' AS khmc, '' AS czymc, '' AS zymc FROM t03a07 a" +
                          filters.where();
            query.params = filters.params();
            query.sortable = {"a1", "djdate", "czydm", "djbh", "djtypebh", "khdm", "a3", "zydm", "spdm", "a4"};
            query.nameSort = {{"khmc", "khdm"}, {"zymc", "zydm"}, {"spmc", "spdm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            // The type's name orders as the direction it names.
            if (page.sortField == "tzlx") page.sortField = "a1";

            PagedResult result = RunPagedList(db(), query, page);
            if (result.rows.isEmpty()) {
                Json reply = NothingListed(0, msg::kNoInfo);
                reply["total"] = result.total;
                return reply;
            }
            FillNames(result.rows);
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["total"] = result.total;
            return reply;
        });
    }

    // Deletes every line of the adjustment, unless a receipt settles it.
    std::string Delete(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"}, .failure = Reply(4, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string number = request.S("djbh");
            DataSet found;
            const int n = db().ExeSQL(found, "SELECT 1 FROM t03a07 WHERE djbh = ? LIMIT 1", SqlParams{number});
            if (n < 0) throw std::runtime_error("cannot read the adjustments");
            if (n == 0) throw Refusal(4, msg::kNotFound);
            if (BaseInfoIsUsed("xsdjbh", number, {"t03a05"}, &db())) throw Refusal(4, kSettled);
            SaveTransaction tx(db());
            tx.exec("DELETE FROM t03a07 WHERE djbh = ?", {number});
            if (!tx.Commit()) throw std::runtime_error("the adjustment was not deleted");
            return Reply(0, msg::kDeleted);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0202",
    .title = "应收款调整",
    .serves = {"GetList", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0202_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
