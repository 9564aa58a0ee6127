// Sales trend by customer: the sales of each month, quarter or year per
// customer along the customer tree, each row followed by its changes against
// the period before.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp0216_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SalesTrendList(db(), json, {.source = RowSource::Sales, .entity = Entity::Customer});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp0216", "销售趋势分析", [] { return std::make_unique<Tp0216_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
