// Pure-sales trend by salesman: terminal sales and the distributors' terminal
// flow lines of each month, quarter or year per salesman, with the changes
// against the period before. sjtype, sdate and edate are required.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp080102_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SalesTrendList(db(), json, {.source = RowSource::PureSales, .entity = Entity::Salesman, .boundsRequired = true});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp080102", "纯销趋势分析按销售员", [] { return std::make_unique<Tp080102_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
