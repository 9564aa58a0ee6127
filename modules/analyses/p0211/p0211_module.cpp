// Sales statistics by customer: for a period, what each customer bought
// (terminal and distribution sales, returns negative when asked for), what
// it cost at the products' monthly average unit costs and the margin it
// left, arranged along the customer tree with a total row per top-level
// category and ordered by the page's column.
#include <map>
#include <string>
#include <vector>

#include "base/book/customer_levels.h"
#include "base/book/stored_reads.h"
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
    // A customer's row names the month and product of its last (month,
    // product) group: the largest product code among its lines of its
    // latest month. `costed` holds each customer's code and latest month.
    std::map<std::string, std::string> LastProducts(DataSet& costed, const Json& request, const Period& period) {
        Json months = Json::object();
        for (costed.first(); !costed.eof(); costed.next())
            months.appendMember(costed.field("khdm").asString(), Json(costed.field("month").asString()));
        const Filters lines = SalesFilters(request, period);
        SqlParams params{months.dump()};
        params.insert(params.end(), lines.params().begin(), lines.params().end());
        DataSet found;
        Query(db(), found,
              "SELECT a.khdm, max(b.spdm) AS spdm FROM (SELECT key AS khdm, substr(value, 1, 4) || '-' || "
              "substr(value, 5, 2) || '-01' AS first FROM json_each(?)) j CROSS JOIN t03a01 a ON ifnull(a.khdm, '') = j.khdm "
              "AND a.djdate >= j.first AND a.djdate < date(j.first, '+1 month') JOIN t03a02 b ON b.djbh = a.djbh" +
                  lines.andClause() + " GROUP BY a.khdm",
              params);
        std::map<std::string, std::string> products;
        for (found.first(); !found.eof(); found.next())
            products.emplace(found.field("khdm").asString(), found.field("spdm").asString());
        return products;
    }

public:
    std::string GetList(const std::string& json) override {
        return RunStatistic(*this, json, Failures::Sales, [&](const Json& request, const Period& period, DataSet& out) {
            const std::string sortField = CheckedSortField(request, kColumns, "bh");
            const bool descending = DescendingExactly(request);

            // One row per customer, costed per product and month.
            SqlParams params;
            std::vector<TotalsRead> reads;
            const std::string sql = "SELECT s.code AS khdm, s.month, s.sl, s.je, s.cbje FROM (" +
                                    CostedSumsSql(db(), request, period, StatRows::Sales, "khdm", params, reads) + ") s";
            DataSet costed;
            if (QueryStored(db(), costed, reads, sql, params) == 0) return;
            const std::map<std::string, std::string> lastProducts = LastProducts(costed, request, period);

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
                const auto product = lastProducts.find(khdm);
                perCustomer.appendRow({costed.field("month").asString(), khdm,
                                       product == lastProducts.end() ? std::string() : product->second, sl,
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
