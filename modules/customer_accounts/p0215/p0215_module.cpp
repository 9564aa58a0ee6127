// The receivables query: for a date range, one row per customer with its
// receivable at the start of the range (qcys), its sales, returns,
// discounts, receipts and adjustments in the range and its balance at the
// end (ysye), laid out along the customer tree with category totals. It
// reads the receivable movements (ShouldCollection), whole years and months
// of them from their stored totals, and writes nothing but those totals.
//
// A customer is listed when, within the page's filters, it has a movement
// before the range (the opening entries always are) or a movement in it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/book/customer_levels.h"
#include "base/book/stored_reads.h"
#include "base/book/tree_rows.h"
#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/exact_sum.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/customer_accounts/movements.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

// The figures of a row, summed into the category rows.
const std::vector<std::string> kFigures{"qcys", "xs", "th", "yh", "hkje", "yszj", "ysjs", "ysye"};
// Below any amount a document holds.
constexpr double kNoAmount = 1e-7;
// The columns a page may order the tree by.
const std::vector<std::string> kSortable{"xh",   "khdm", "khmc", "qcys", "xs",   "th",     "yh", "hkje",
                                         "yszj", "ysjs", "ysye", "bh",   "parent", "level"};

// The columns of a customer's row around its sums `m` (khdm, qcys, xs, th,
// yh, hkje, yszj, ysjs); a customer missing from the tree shows as a
// top-level row.
std::string CustomerRows(const std::string& sums) {
    return "SELECT '' AS xh, m.khdm, '' AS khmc, m.qcys, m.xs, m.th, m.yh, m.hkje, m.yszj, m.ysjs, "
           "CAST(0 AS REAL) AS ysye, ifnull(b.parent, '0') AS parent, CAST(ifnull(b.level, 0) AS TEXT) AS level, "
           "CASE WHEN b.isLeaf THEN 'false' ELSE 'true' END AS isLeaf, ifnull(b.bh, '') AS bh "
           "FROM (" + sums + ") m LEFT JOIN t01a02 b ON b.khdm = m.khdm";
}

// Per customer from the movements themselves: the opening balance from
// every movement before the range (?1), the period's movements up to the
// range's end (?2); the filter's parameters follow.
std::string FromMovements(const std::string& filter) {
    const std::string sdate = "?1";
    const std::string inPeriod = "(djdate >= " + sdate + " AND djtypebh <> '002')";
    return CustomerRows(
        "SELECT khdm, "
        "total(CASE WHEN djdate < " + sdate + " THEN " + accounts::kBalanceChange + " ELSE 0 END) AS qcys, "
        "total(CASE WHEN " + inPeriod + " AND djtypebh IN ('201', '202') THEN xsje ELSE 0 END) AS xs, "
        "total(CASE WHEN " + inPeriod + " AND djtypebh = '203' THEN xsje ELSE 0 END) AS th, "
        "total(CASE WHEN " + inPeriod + " THEN hkyh ELSE 0 END) AS yh, "
        "total(CASE WHEN " + inPeriod + " THEN hkje ELSE 0 END) AS hkje, "
        "total(CASE WHEN " + inPeriod + " THEN yszj ELSE 0 END) AS yszj, "
        "total(CASE WHEN " + inPeriod + " THEN ysjs ELSE 0 END) AS ysjs "
        "FROM ShouldCollection WHERE djdate <= ?2" + filter + " GROUP BY khdm "
        "HAVING max(djdate < " + sdate + " OR " + inPeriod + ") = 1");
}

// The same per customer from the stored yearly and monthly totals and the
// days at either end of the range.
std::string FromTotals(TORVO_BaseDataModule& db, const accounts::DateRange& range, const Filters& filters,
                       SqlParams& params) {
    const bool nothingAfter = accounts::NothingAfter(db, range, filters.andClause(), filters.params());
    return CustomerRows("SELECT khdm, total(q) AS qcys, total(xs) AS xs, total(th) AS th, total(yh) AS yh, "
                        "total(hk) AS hkje, total(zj) AS yszj, total(js) AS ysjs FROM " +
                        accounts::MovementSums(range, true, filters.andClause(), filters.params(), params,
                                               nothingAfter) +
                        " GROUP BY khdm HAVING total(c) > 0");
}

class Tp0215_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, accounts::ListFrame(), [&](const Json& request) {
            const std::string sortField = request.S("sortfield");
            if (!sortField.empty() && std::find(kSortable.begin(), kSortable.end(), sortField) == kSortable.end())
                throw BadRequest("no column to order by: " + sortField);
            const auto range = accounts::RangeOf(request);
            if (!range) return EmptyListReply();
            const Filters filters = accounts::MovementFilters(request);

            SqlParams params;
            std::string sql;
            std::vector<TotalsRead> reads;
            if (accounts::TotalsServe(request, *range)) {
                reads.push_back(FamilyTotals(AnalysisTotals::Receivables));
                sql = FromTotals(db(), *range, filters, params);
            } else {
                params = {range->sdate, range->edate};
                params.insert(params.end(), filters.params().begin(), filters.params().end());
                sql = FromMovements(filters.andClause());
            }
            DataSet rows;
            const int found = ReadStoredTotals(db(), reads, [&] { return db().ExeSQL(rows, sql, params); });
            if (found < 0) throw std::runtime_error("cannot read the receivables");
            if (found == 0) return EmptyListReply();

            const NameDicPtr names = NameDictionary(NameSource::Customers);
            for (rows.first(); !rows.eof(); rows.next()) {
                rows.edit();
                // A figure taken as a stored month less its days outside
                // the range keeps what the sums lose in their last bits:
                // one that close to zero is zero.
                for (const char* figure : {"xs", "th", "yh", "hkje", "yszj", "ysjs"})
                    if (std::fabs(rows.field(figure).asFloat()) < kNoAmount) rows.field(figure).setFloat(0.0);
                ExactSum balance;
                balance.add(rows.field("qcys").asFloat());
                balance.add(rows.field("xs").asFloat());
                balance.add(-rows.field("th").asFloat());
                balance.add(-rows.field("yh").asFloat());
                balance.add(-rows.field("hkje").asFloat());
                balance.add(rows.field("yszj").asFloat());
                balance.add(-rows.field("ysjs").asFloat());
                rows.field("khmc").setString(NameOf(*names, rows.field("khdm").asString()));
                rows.field("ysye").setFloat(balance.value());
                rows.post();
            }

            // Categories are shown above their customers unless the page
            // asks for one customer.
            const std::string khdm = request.S("khdm");
            const bool withCategories = khdm.empty() || khdm.find('_') != std::string::npos;
            DataSet tree, ordered;
            GetDataSetByKhLevels(rows, tree, kFigures, withCategories);
            GetSortDataSet(tree, ordered, sortField, request.S("orderby"));

            Json reply = Reply(0, " ");
            reply["Records"] = DataSetToJsonForGrid(ordered);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0215",
    .title = "应收查询",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp0215_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
