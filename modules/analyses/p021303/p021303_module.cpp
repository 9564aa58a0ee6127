// The receipts detail list: one row per receipt of a period (with its
// customer, money account and remark) and the sums of its discounts and
// amounts received, the receipts of the receipt detail view getXssK (from
// their heads' stored sums unless a product or salesman filters their
// lines); one page at a time in the page's order, with the number of all
// matching receipts and the sums of their discounts (yhje) and amounts
// received (ssje). Names come from the base-data cache and the remark is
// decrypted, on the page only.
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

// Columns a page may order by: the receipt rows' and the customer's name.
const std::vector<std::string> kSortable = {"djdate", "djbh", "khdm", "khmc", "a2", "a3", "kmdm"};

const std::vector<std::string> kSums = {"yhje", "ssje"};
// The keys of every reply: the page size, the page asked for, the count and
// sums.
const std::vector<std::string> kKeys = {"Rows", "page", "total", "yhje", "ssje"};

// page and Rows as whole numbers, read together: when either is missing or
// no whole number, the first page of 20 rows.
PageRequest ReadGuardedPage(const Json& request) {
    PageRequest read;
    std::int64_t page = 0, rows = 0;
    if (!parseInt64Text(request.S("page"), page) || !parseInt64Text(request.S("Rows"), rows)) return read;
    if (page < 1 || rows < 1) throw MalformedRequest("page or Rows below 1");
    read.page = page;
    read.rows = rows;
    return read;
}

// The request's page as a number, 0 when it is none.
double PageAsNumber(const Json& request) {
    double page = 0;
    return parseDoubleText(request.S("page"), page) ? page : 0;
}

class Tp021303_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, DetailFrame(kKeys), [&](const Json& request) -> Json {
            const auto period = ReadPeriod(request);
            if (!period) return NothingListed(EmptyListReply(), kKeys);
            PageRequest page = ReadGuardedPage(request);
            page.sortField = CheckedSortField(request, kSortable, "djdate");
            page.descending = DescendingExactly(request);

            const std::string spdm = request.S("spdm"), zydm = request.S("zydm");
            ListQuery query{
                .inner = {},
                .params = {},
                .sortable = kSortable,
                .nameSort = {{"khmc", "khdm"}},
                .defaultSort = "djdate",
                .tieBreaker = "djbh",
                .sums = {{"yhje", "total(info.a2)"}, {"ssje", "total(info.a3)"}},
            };
            if (spdm.empty() && zydm.empty()) {
                // The receipts the detail view holds, from their heads,
                // which keep the sums of their lines: the count, the sums
                // and the rows of each day or customer are read from the
                // receipts' date index alone, and a page ordered by date,
                // number, customer or name is placed by them, reading only
                // the receipts it reaches. A receipt without lines is not in
                // the view; such a receipt is among the few none of whose
                // lines names an existing item.
                Filters receipts;
                receipts.add("r.djdate IS NOT NULL")
                    .add("r.djdate >= ?", {period->first})
                    .add("r.djdate <= ?", {period->last});
                receipts.customer("r.khdm", request.S("khdm"));
                receipts.add("r.id NOT IN (SELECT u.id FROM t03a04 u WHERE u.items = 0 AND u.djdate >= ? AND "
                             "u.djdate <= ? AND NOT EXISTS (SELECT 1 FROM getXssK g WHERE g.djbh = u.djbh))",
                             {period->first, period->last});
                query.inner = "SELECT r.djdate, r.djbh, r.khdm, '' AS khmc, r.yh AS a2, r.je AS a3, r.kmdm, "
                              "'' AS kmmc, r.a1 AS a1 FROM t03a04 r" +
                              receipts.where();
                query.params = receipts.params();
                query.rowKey = "djbh";  // a receipt's number names it once
                query.countsByName = true;
                query.countsByValue = {{"djdate"}, {"djbh", true}, {"khdm", true}};
            } else {
                // A product or a salesman is the settled item's: the
                // receipts' lines in the detail view, one row per receipt
                // (its number is unique; customer, account and remark are its
                // head's). Grouped by date and number alone: with more head
                // columns SQLite would walk every receipt in a customer
                // index's order to spare a sort.
                Filters receipts;
                receipts.add("djdate IS NOT NULL").add("djdate >= ?", {period->first}).add("djdate <= ?", {period->last});
                receipts.customer("khdm", request.S("khdm"));
                if (!spdm.empty()) receipts.add("instr(lower(spdm), lower(?)) > 0", {spdm});
                AddEntityFilters(receipts, request, {.salesman = "zydm"});
                query.inner = "SELECT djdate, djbh, khdm, '' AS khmc, total(hkyh) AS a2, total(hkzje) AS a3, kmdm, "
                              "'' AS kmmc, bz AS a1 FROM getXssK" +
                              receipts.where() + " GROUP BY djdate, djbh";
                query.params = receipts.params();
            }
            PagedResult result = RunDetailPage(db(), query, page, NameFiller().decrypted("a1"));
            if (result.total == 0) return NothingListed(EmptyListReply(), kKeys);
            Json reply = DetailPageReply(*this, result, kSums);
            reply["Rows"] = page.rows;
            reply["page"] = PageAsNumber(request);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021303", "销售回款统计—明细", [] { return std::make_unique<Tp021303_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
