// Pure-sales statistics by product: for a period, per product, the goods
// that reached terminal buyers (terminal sales, returns negative unless
// sfth is "false", and the terminal lines of the distributors' flow
// documents by delivery date), their cost at the product's monthly average
// unit costs, unit cost, margin, margin rate, share and average price; in
// descending order of the product code.
#include <string>

#include "base/book/stored_reads.h"
#include "base/kit/analysis.h"
#include "base/kit/names.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp021401_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunStatistic(
            *this, json, Failures::PureSales, [&](const Json& request, const Period& period, DataSet& out) {
                SqlParams params;
                std::vector<TotalsRead> reads;
                const std::string sql =
                    "SELECT s.code AS spdm, '' AS spmc, s.month, s.sl, 0.0 AS cxjj, s.je AS cxje, 0.0 AS szbl, "
                    "0.0 AS cbjj, 0.0 AS ml, 0.0 AS mll, s.cbje FROM (" +
                    CostedSumsSql(db(), request, period, StatRows::Pure, "spdm", params, reads) + ") s";
                if (QueryStored(db(), out, reads, sql, params) == 0) return;

                const double total = SumOf(out, "cxje");
                const NameDicPtr names = NameDictionary(NameSource::Products);
                EditEachRow(out, [&](DataSet& r) {
                    const double sl = r.field("sl").asFloat(), cxje = r.field("cxje").asFloat(),
                                 cbje = r.field("cbje").asFloat();
                    r.field("spmc").setString(NameOf(*names, r.field("spdm").asString()));
                    r.field("month").setString("");
                    r.field("ml").setFloat(cxje - cbje);
                    SetOptional(r, "cxjj", PureUnitPrice(cxje, sl));
                    SetOptional(r, "szbl", PureShare(cxje, total));
                    SetOptional(r, "cbjj", PureUnitCost(cbje, sl));
                    SetOptional(r, "mll", PureMarginRate(cxje - cbje, cxje));
                });
                out.sortBy("spdm desc");
            });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021401", "纯销统计-按药品", [] { return std::make_unique<Tp021401_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
