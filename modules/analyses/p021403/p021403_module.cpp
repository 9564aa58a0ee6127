// The pure-sales detail list: one row per pure-sales line of a period (a
// terminal sale or return by its date, a distributor's terminal flow line
// by its delivery date), with quantities and amounts as stored, one page at
// a time in the page's order, and the number of all matching lines and the
// sums of their quantities and amounts, returns counted negative. Names
// come from the base-data cache and the remark is decrypted, on the page
// only; the codes themselves are not shown.
#include <string>
#include <vector>

#include "base/book/pure_sales.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/names.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

constexpr char kReturn[] = "销售退货";

// Columns a page may order by: the pure-sales row's and the two names.
const std::vector<std::string> kSortable = {"djdate", "djbh", "khdm", "khmc", "xslx",  "spdm",
                                            "spmc",   "sl",   "dj",   "cxje", "mxguid"};

const std::vector<std::string> kSums = {"sl", "cxje"};
// The keys of every reply: the count and sums, no paging keys.
const std::vector<std::string> kKeys = {"total", "sl", "cxje"};

class Tp021403_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, DetailFrame(kKeys), [&](const Json& request) -> Json {
            const auto period = ReadPeriod(request);
            if (!period) return NothingListed(NoRecordsReply(0, msg::kGot), kKeys);
            PageRequest page = ReadDetailPage(request, false);
            page.sortField = CheckedSortField(request, kSortable, "djdate");
            const std::string orderby = request.S("orderby");
            if (!orderby.empty() && orderby != "asc" && orderby != "desc")
                throw BadRequest("orderby is neither asc nor desc: " + orderby);
            page.descending = orderby == "desc";

            // The rows counted arm by arm; a page ordered by a date, a
            // number, a code or a name is placed by the rows of each value,
            // counted with the count and sums, and reads only the rows it
            // reaches.
            const std::string kind = "CASE WHEN " + pure_sales::IsReturn("p") + " THEN '" + std::string(kReturn) +
                                     "' ELSE '终端销售' END";
            ListQuery query;
            query.arms = PureSalesArms(request, *period, ReturnsBySfth(request),
                                       "p.djdate, p.djbh, p.khdm, '' AS khmc, " + kind +
                                           " AS xslx, p.spdm, '' AS spmc, p.a1 AS sl, p.a2 AS dj, "
                                           "p.a1 * p.a2 AS cxje, p.bz, p.mxguid");
            query.sortable = kSortable;
            query.nameSort = {{"khmc", "khdm"}, {"spmc", "spdm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "mxguid";
            query.sums = {
                {"sl", "total(CASE WHEN info.xslx = '" + std::string(kReturn) + "' THEN -info.sl ELSE info.sl END)"},
                {"cxje", "total(CASE WHEN info.xslx = '" + std::string(kReturn) + "' THEN -info.cxje ELSE info.cxje END)"}};
            query.rowKey = "mxguid";
            query.keysLead = true;  // a line by its key in either arm, then its head
            query.countsByName = true;
            query.countsByValue = {{"djdate"}, {"djbh", true}, {"khdm", true}, {"spdm", true}, {"mxguid", true}};
            PagedResult result = RunDetailPage(db(), query, page, NameFiller().decrypted("bz"));
            if (result.total == 0) return NothingListed(NoRecordsReply(0, msg::kGot), kKeys);
            EditEachRow(result.rows, [](DataSet& r) {
                r.field("khdm").setString("");
                r.field("spdm").setString("");
            });
            return DetailPageReply(*this, result, kSums);
        });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021403", "纯销统计—明细", [] { return std::make_unique<Tp021403_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
