// Pure-sales trend by customer: terminal sales and the distributors' terminal
// flow lines of each month, quarter or year per customer along the customer
// tree, with the changes against the period before. An empty sjtype means
// months.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp0801_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SalesTrendList(db(), json, {.source = RowSource::PureSales, .entity = Entity::Customer, .kindRequired = false});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp0801", "纯销趋势分析", [] { return std::make_unique<Tp0801_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
