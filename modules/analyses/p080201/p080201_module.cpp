// Pure-sales same-period comparison by product: terminal sales and the
// distributors' terminal flow lines in the months or quarters of each year of
// a range, per product.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp080201_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SamePeriodList(db(), json, {.source = RowSource::PureSales, .entity = Entity::Product});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp080201", "纯销同期比较按药品", [] { return std::make_unique<Tp080201_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
