// Sales statistics by customer: for a period, what each customer bought
// (terminal and distribution sales, returns negative when asked for), what
// it cost at the products' monthly average unit costs and the margin it
// left, arranged along the customer tree with a total row per top-level
// category and ordered by the page's column.
#include <string>
#include <vector>

#include "base/book/costs.h"
#include "base/book/customer_levels.h"
#include "base/book/tree_rows.h"
#include "base/kit/analysis.h"
#include "base/kit/names.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

// The reply's columns, the ones a page may order by.
const std::vector<std::string> kColumns = {"month", "khdm", "spdm", "sl",  "dj",    "je",     "xh",     "khmc",
                                           "szbl",  "ml",   "mll",  "bh",  "parent", "level", "isLeaf", "cbje"};

class Tp0211_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunStatistic(*this, json, Failures::Sales, [&](const Json& request, const Period& period, DataSet& out) {
            const std::string sortField = CheckedSortField(request, kColumns, "bh");
            const bool descending = DescendingExactly(request);

            // One row per customer, month and product, costed per customer.
            const Filters lines = SalesFilters(request, period);
            const std::string sql =
                "SELECT a.khdm, strftime('%Y%m', a.djdate) AS month, b.spdm, total(" + std::string(kSalesQuantity) +
                ") AS sl, total(" + kSalesAmount + ") AS je, 0.0 AS cbje "
                "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh" + lines.where() +
                " GROUP BY a.khdm, month, b.spdm";
            DataSet grouped;
            if (Query(db(), grouped, sql, lines.params()) == 0) return;
            DataSet costed;
            GetCBJE(grouped, costed, "khdm", {"je", "cbje", "sl"});

            // The customers' rows with their places in the tree; a customer
            // missing from the tree drops out.
            const CustomerPlaces places(db());
            const NameDicPtr names = NameDictionary(NameSource::Customers);
            DataSet perCustomer;
            for (const auto& column : kColumns)
                perCustomer.addField(column, column == "sl" || column == "dj" || column == "je" || column == "szbl" ||
                                                     column == "ml" || column == "mll" || column == "cbje"
                                                 ? FieldType::Float
                                                 : FieldType::String);
            for (costed.first(); !costed.eof(); costed.next()) {
                const std::string khdm = costed.field("khdm").asString();
                const TreePlace* place = places.find(khdm);
                if (!place) continue;
                const double sl = costed.field("sl").asFloat(), je = costed.field("je").asFloat(),
                             cbje = costed.field("cbje").asFloat();
                perCustomer.appendRow({costed.field("month").asString(), khdm, costed.field("spdm").asString(), sl,
                                       0.0, je, std::string(), NameOf(*names, khdm), 0.0, je - cbje, 0.0, place->bh,
                                       place->parent, place->level, std::string(place->hasMembers ? "false" : "true"),
                                       cbje});
            }
            if (perCustomer.isEmpty()) return;
            const double total = SumOf(perCustomer, "je");
            EditEachRow(perCustomer, [&](DataSet& r) { r.field("szbl").setFloat(SalesShare(r.field("je").asFloat(), total)); });

            // A single customer stands alone; otherwise the categories above
            // the customers are added with their totals.
            const std::string khdm = request.S("khdm");
            const bool oneCustomer = !khdm.empty() && khdm.find('_') == std::string::npos;
            DataSet arranged;
            GetDataSetByKhLevels(perCustomer, arranged, {"je", "cbje", "ml", "szbl", "sl"}, !oneCustomer);
            EditEachRow(arranged, [&](DataSet& r) {
                const double je = r.field("je").asFloat(), cbje = r.field("cbje").asFloat();
                r.field("mll").setFloat(SalesMarginRate(je, cbje));
                r.field("dj").setFloat(SalesUnitPrice(je, r.field("sl").asFloat()));
            });
            GetSortDataSet(arranged, out, sortField, descending ? "desc" : "asc");
        });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp0211", "销售统计模块", [] { return std::make_unique<Tp0211_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
