// Pure-sales statistics by customer: for a period, per customer, the goods
// that reached terminal buyers (terminal sales, returns negative unless
// sfth is "false", and the terminal lines of the distributors' flow
// documents by delivery date), their cost at the products' monthly average
// unit costs (a flow line at its flow document's month), margin, margin
// rate, share and average price, arranged along the customer tree with the
// categories' totals and ordered by the page's column.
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
const std::vector<std::string> kColumns = {"khdm", "khmc", "spdm", "month", "sl",     "cxjj",  "cxje",  "szbl",
                                           "cbje", "ml",   "mll",  "bh",    "parent", "level", "isLeaf"};

class Tp0214_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunStatistic(
            *this, json, Failures::PureSales, [&](const Json& request, const Period& period, DataSet& out) {
                const std::string sortField = CheckedSortField(request, kColumns, "bh");
                const bool descending = DescendingExactly(request);

                // One row per customer, costed per product and month.
                SqlParams params;
                std::vector<TotalsRead> reads;
                const std::string sql = "SELECT s.code AS khdm, s.sl, s.je AS cxje, s.cbje FROM (" +
                                        CostedSumsSql(db(), request, period, StatRows::Pure, "khdm", params, reads) + ") s";
                DataSet costed;
                if (QueryStored(db(), costed, reads, sql, params) == 0) return;

                // The customers' rows with their places in the tree (empty
                // for a customer the tree lacks).
                const CustomerPlaces places(db());
                const NameDicPtr names = NameDictionary(NameSource::Customers);
                DataSet perCustomer;
                for (const auto& column : kColumns)
                    perCustomer.addField(column, column == "sl" || column == "cxjj" || column == "cxje" ||
                                                         column == "szbl" || column == "cbje" || column == "ml" ||
                                                         column == "mll"
                                                     ? FieldType::Float
                                                     : FieldType::String);
                for (costed.first(); !costed.eof(); costed.next()) {
                    const std::string khdm = costed.field("khdm").asString();
                    const TreePlace none{};
                    const TreePlace* place = places.find(khdm);
                    if (!place) place = &none;
                    const double cxje = costed.field("cxje").asFloat(), cbje = costed.field("cbje").asFloat();
                    perCustomer.appendRow({khdm, NameOf(*names, khdm), std::string(), std::string(),
                                           costed.field("sl").asFloat(), 0.0, cxje, 0.0, cbje, cxje - cbje, 0.0,
                                           place->bh, place->parent, place->level,
                                           std::string(place->hasMembers ? "false" : "true")});
                }
                const double total = SumOf(perCustomer, "cxje");

                const std::string khdm = request.S("khdm");
                const bool oneCustomer = !khdm.empty() && khdm.find('_') == std::string::npos;
                DataSet arranged;
                GetDataSetByKhLevels(perCustomer, arranged, {"sl", "cxje", "cbje", "ml"}, !oneCustomer);
                EditEachRow(arranged, [&](DataSet& r) {
                    const double sl = r.field("sl").asFloat(), cxje = r.field("cxje").asFloat();
                    SetOptional(r, "cxjj", PureUnitPrice(cxje, sl));
                    SetOptional(r, "szbl", PureShare(cxje, total));
                    SetOptional(r, "mll", PureMarginRate(r.field("ml").asFloat(), cxje));
                    r.field("xh").clear();
                });
                GetSortDataSet(arranged, out, sortField, descending ? "desc" : "asc");
            });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp0214", "纯销统计-按客户", [] { return std::make_unique<Tp0214_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
