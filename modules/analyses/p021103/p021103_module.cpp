// The sales detail list: one row per line of the terminal and distribution
// sales of a period (sales returns too when bhth asks for them), one page
// at a time in the page's order, with the number of all matching lines and
// the sums of their quantities, amounts and invoiced amounts. Names come
// from the base-data cache and the remark is decrypted, on the page only.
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

// Columns a page may order by: the reply's (the encrypted remark aside).
const std::vector<std::string> kSortable = {"djdate", "djbh", "khdm", "khmc", "mxguid", "spdm", "spmc",
                                            "sl",     "dj",   "je",   "ysykfpje", "xslx"};

const std::vector<std::string> kSums = {"sl", "je", "ysykfpje"};
// The keys of every reply: the page, the rows on it, the count and sums.
const std::vector<std::string> kKeys = {"page", "Rows", "total", "sl", "je", "ysykfpje"};

class Tp021103_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, DetailFrame(kKeys, false), [&](const Json& request) -> Json {
            const auto period = ReadPeriod(request);
            if (!period) return NothingListed(EmptyListReply(), kKeys);
            PageRequest page = ReadDetailPage(request, true);
            page.sortField = CheckedSortField(request, kSortable, "djdate", {"undefined"});
            page.descending = DescendingExactly(request);

            const Filters lines = SalesFilters(request, *period);
            // The type's name is looked up by its unique code in the select
            // list, so that the count and the order of the keys, which do
            // not show it, skip the look-up.
            ListQuery query;
            query.inner = "SELECT a.djdate, a.djbh, a.khdm, '' AS khmc, b.mxguid, b.spdm, '' AS spmc, b.a1 AS sl, "
                          "b.a2 AS dj, b.a1 * b.a2 AS je, CASE WHEN b.a3 = 0 THEN 0.0 ELSE b.a4 * b.a5 END AS ysykfpje, "
                          "a.a7 AS bz, (SELECT c.djname FROM t01a24 c WHERE c.djtypebh = a.djtypebh) COLLATE NOCASE "
                          "AS xslx FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh" +
                          lines.where();
            query.params = lines.params();
            query.sortable = kSortable;
            query.sums = {{"sl", "total(info.sl)"}, {"je", "total(info.je)"}, {"ysykfpje", "total(info.ysykfpje)"}};
            return SalesLinesPage(*this, query, page, NameFiller().decrypted("bz"), kKeys, kSums);
        });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021103", "销售明细查询", [] { return std::make_unique<Tp021103_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
