// The sales returns detail list: one row per line of the sales returns of a
// period, one page at a time in the page's order, with the number of all
// matching lines and the sums of their quantities and amounts (as stored,
// positive). Names come from the base-data cache, on the page only.
#include <string>
#include <vector>

#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/names.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

// Columns a page may order by: the reply's.
const std::vector<std::string> kSortable = {"djdate", "djbh", "khdm", "khmc", "spdm",
                                            "spmc",   "mxguid", "sl", "dj",   "je"};

const std::vector<std::string> kSums = {"sl", "je"};
// The keys of every reply: the page, the rows on it, the count and sums.
const std::vector<std::string> kKeys = {"page", "Rows", "total", "sl", "je"};

class Tp021202_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, DetailFrame(kKeys), [&](const Json& request) -> Json {
            const auto period = ReadPeriod(request);
            if (!period) return NothingListed(EmptyListReply(), kKeys);
            PageRequest page = ReadDetailPage(request, true);
            page.sortField = CheckedSortField(request, kSortable, "djdate", {"undefined"});
            page.descending = DescendingExactly(request);

            Filters lines;
            lines.add("a.djtypebh = '203'").add("a.djdate >= ?", {period->first}).add("a.djdate <= ?", {period->last});
            AddEntityFilters(lines, request, {.customer = "a.khdm", .product = "b.spdm"});
            ListQuery query;
            query.inner = "SELECT a.djdate, a.djbh, a.khdm, '' AS khmc, b.spdm, '' AS spmc, b.mxguid, b.a1 AS sl, "
                          "b.a2 AS dj, b.a1 * b.a2 AS je FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh" +
                          lines.where();
            query.params = lines.params();
            query.sortable = kSortable;
            query.sums = {{"sl", "total(info.sl)"}, {"je", "total(info.je)"}};
            return SalesLinesPage(*this, query, page, NameFiller(), kKeys, kSums);
        });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021202", "销售退货统计明细", [] { return std::make_unique<Tp021202_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
