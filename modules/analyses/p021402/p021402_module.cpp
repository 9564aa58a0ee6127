// Pure-sales statistics by salesman: for a period, per salesman, the goods
// that reached terminal buyers (terminal sales, returns negative unless
// sfth is "false", and the terminal lines of the distributors' flow
// documents by delivery date), their cost at the products' monthly average
// unit costs, margin, margin rate, share and average price. A code the
// staff list does not know (the empty one included) is a row of its own,
// "-1" "其他销售员", after the named salesmen.
#include <string>

#include "base/book/stored_reads.h"
#include "base/kit/analysis.h"
#include "base/kit/names.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp021402_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunStatistic(
            *this, json, Failures::PureSales, [&](const Json& request, const Period& period, DataSet& out) {
                SqlParams params;
                std::vector<TotalsRead> reads;
                const std::string sql =
                    "SELECT s.code AS xsydm, '' AS xsymc, '' AS spdm, s.month, s.sl, 0.0 AS cxjj, s.je AS cxje, "
                    "0.0 AS szbl, 0.0 AS ml, 0.0 AS mll, s.cbje FROM (" +
                    CostedSumsSql(db(), request, period, StatRows::Pure, "zydm", params, reads) + ") s";
                if (QueryStored(db(), out, reads, sql, params) == 0) return;

                const double total = SumOf(out, "cxje");
                const NameDicPtr names = NameDictionary(NameSource::Staff);
                EditEachRow(out, [&](DataSet& r) {
                    const double sl = r.field("sl").asFloat(), cxje = r.field("cxje").asFloat(),
                                 cbje = r.field("cbje").asFloat();
                    const std::string code = r.field("xsydm").asString();
                    if (const auto name = names->find(code); !code.empty() && name != names->end()) {
                        // The blank puts the named salesmen first.
                        r.field("xsymc").setString(" " + name->second);
                    } else {
                        r.field("xsymc").setString(kOtherSalesman);
                        r.field("xsydm").setString("-1");
                    }
                    r.field("spdm").setString("");
                    r.field("month").setString("");
                    r.field("ml").setFloat(cxje - cbje);
                    SetOptional(r, "cxjj", PureUnitPrice(cxje, sl));
                    SetOptional(r, "szbl", PureShare(cxje, total));
                    SetOptional(r, "mll", PureMarginRate(cxje - cbje, cxje));
                });
                out.sortBy("xsymc");
            });
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021402", "纯销统计-按销售员", [] { return std::make_unique<Tp021402_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
