// Sales statistics by drug: for a period, per product, the quantity and
// amount sold (terminal and distribution sales, returns negative when asked
// for), the cost at the product's monthly average unit costs, the margin,
// its rate, the share of the amount and the average selling price and unit
// cost.
#include <string>

#include "base/book/stored_reads.h"
#include "base/kit/analysis.h"
#include "base/kit/names.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp021101_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunStatistic(*this, json, Failures::Sales, [&](const Json& request, const Period& period, DataSet& out) {
            SqlParams params;
            std::vector<TotalsRead> reads;
            const std::string sql = "SELECT 0.0 AS szbl, 0.0 AS ml, 0.0 AS mll, s.month, s.code AS spdm, '' AS spmc, "
                                    "s.sl, s.je, s.cbje FROM (" +
                                    CostedSumsSql(db(), request, period, StatRows::Sales, "spdm", params, reads) + ") s";
            if (QueryStored(db(), out, reads, sql, params) == 0) return;
            out.addField("jj", FieldType::Float);
            out.addField("cbjj", FieldType::Float);
            const double total = SumOf(out, "je");
            const NameDicPtr names = NameDictionary(NameSource::Products);
            EditEachRow(out, [&](DataSet& r) {
                const double sl = r.field("sl").asFloat(), je = r.field("je").asFloat(),
                             cbje = r.field("cbje").asFloat();
                r.field("spmc").setString(NameOf(*names, r.field("spdm").asString()));
                r.field("szbl").setFloat(SalesShare(je, total));
                r.field("ml").setFloat(je - cbje);
                r.field("mll").setFloat(SalesMarginRate(je, cbje));
                r.field("jj").setFloat(OrItself(je, sl));
                r.field("cbjj").setFloat(OrItself(cbje, sl));
            });
        });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021101", "销售统计--按药品", [] { return std::make_unique<Tp021101_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
