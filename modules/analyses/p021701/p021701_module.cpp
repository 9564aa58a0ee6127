// Sales same-period comparison by product: the months or quarters of each year
// of a range per product, optionally with the changes against the year before.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp021701_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SamePeriodList(db(), json, {.source = RowSource::Sales, .entity = Entity::Product});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021701", "销售同期比较-按药品", [] { return std::make_unique<Tp021701_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
