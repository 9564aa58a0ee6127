// Sales statistics by salesman: for a period, per salesman of the sales
// lines, the quantity and amount sold (terminal and distribution sales,
// returns negative when asked for), the cost at the products' monthly
// average unit costs, the margin, its rate, the share of the amount and the
// average price. Lines without a salesman form the row "-1", "其他销售员".
#include <string>

#include "base/book/stored_reads.h"
#include "base/kit/analysis.h"
#include "base/kit/names.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp021102_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunStatistic(*this, json, Failures::Sales, [&](const Json& request, const Period& period, DataSet& out) {
            // The empty salesman is "-1"; a null one stays a row of its own.
            SqlParams params;
            std::vector<TotalsRead> reads;
            const std::string sql =
                "SELECT 0.0 AS szbl, 0.0 AS ml, 0.0 AS mll, CASE WHEN s.code = '' THEN '-1' ELSE s.code END AS zydm, "
                "'' AS zymc, s.sl, 0.0 AS dj, s.je, s.cbje FROM (" +
                CostedSumsSql(db(), request, period, StatRows::Sales, "zydm", params, reads) + ") s";
            if (QueryStored(db(), out, reads, sql, params) == 0) return;

            const double total = SumOf(out, "je");
            const NameDicPtr names = NameDictionary(NameSource::Staff);
            EditEachRow(out, [&](DataSet& r) {
                const double sl = r.field("sl").asFloat(), je = r.field("je").asFloat(),
                             cbje = r.field("cbje").asFloat();
                const std::string zydm = r.field("zydm").asString();
                r.field("zymc").setString(zydm == "-1" ? std::string(kOtherSalesman) : NameOf(*names, zydm));
                r.field("szbl").setFloat(SalesShare(je, total));
                r.field("ml").setFloat(je - cbje);
                r.field("mll").setFloat(SalesMarginRate(je, cbje));
                r.field("dj").setFloat(SalesUnitPrice(je, sl));
            });
        });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021102", "销售统计--按销售员", [] { return std::make_unique<Tp021102_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
