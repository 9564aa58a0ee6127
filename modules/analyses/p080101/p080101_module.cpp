// Pure-sales trend by product: terminal sales and the distributors' terminal
// flow lines of each month, quarter or year per product, with the changes
// against the period before. An empty sjtype means months.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp080101_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SalesTrendList(db(), json, {.source = RowSource::PureSales, .entity = Entity::Product, .kindRequired = false});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp080101", "纯销趋势分析按药品", [] { return std::make_unique<Tp080101_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
