// The purchase return lines: every line of every purchase return (type
// "102") in a date range, optionally of one supplier or product, with
// supplier, product, quantity, price and amount, one page at a time, with
// the count and the quantity and amount totals of all matching lines. A
// missing quantity or price counts as 0. It only reads.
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

// The return lines; id (the line's) only keeps the order total.
constexpr char kLines[] =
    "SELECT b.id, a.djdate, a.djbh, a.gysdm, b.spdm, ifnull(b.a1, 0) AS sl, ifnull(b.a2, 0) AS dj, "
    "ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je, '' AS gysmc, '' AS spmc "
    "FROM t02a01 a JOIN t02a02 b ON b.djbh = a.djbh";

// The reply of a list that selected nothing or was asked wrongly.
Json EmptyReturnLines(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    for (const char* key : {"je", "page", "rows", "sl", "total"}) reply[key] = 0;
    return reply;
}

class Tp011302_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = EmptyReturnLines(2, msg::kBadInput),
                                .failure = EmptyReturnLines(0, msg::kNoInfo)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string startDate = request.S("startDate"), endDate = request.S("endDate");
            if (startDate.empty() || endDate.empty()) return EmptyReturnLines(0, msg::kNoInfo);
            const auto from = DocumentDate(startDate), to = DocumentDate(endDate);
            if (!from || !to) throw MalformedRequest("a date range that is no dates");
            const PageRequest page = PageRequest::ReadOptional(request, "Rows");

            Filters filters;
            filters.add("a.djtypebh = '102'")
                .dateRange("a.djdate", *from, *to)
                .equals("a.gysdm", request.S("gysdm"))
                .equals("b.spdm", request.S("spdm"));

            ListQuery query;
            query.inner = kLines + filters.where();
            query.params = filters.params();
            query.sortable = {"djdate", "djbh", "gysdm", "spdm", "sl", "dj", "je"};
            query.nameSort = {{"gysmc", "gysdm"}, {"spmc", "spdm"}};
            query.defaultSort = "djdate";
            query.thenBy = {"djbh"};
            query.tieBreaker = "id";
            query.sums = {{"sl", "total(info.sl)"}, {"je", "total(info.je)"}};

            PagedResult result = RunPagedList(db(), query, page);
            if (result.total == 0) return EmptyReturnLines(0, msg::kNoInfo);
            FillNames(result.rows);
            if (result.rows.hasField("id")) result.rows.removeField("id");

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["page"] = page.page;
            reply["Rows"] = static_cast<std::int64_t>(result.rows.recordCount());
            reply["total"] = result.total;
            reply["sl"] = result.sums["sl"];
            reply["je"] = result.sums["je"];
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp011302",
    .title = "采购退货明细",
    .modelName = "Tp011302",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp011302_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
