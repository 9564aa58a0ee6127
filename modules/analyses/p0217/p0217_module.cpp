// Sales same-period comparison by customer: the months or quarters of each
// year of a range per customer along the customer tree (a summary per parent
// and year), optionally with the changes against the year before.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp0217_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SamePeriodList(db(), json, {.source = RowSource::Sales, .entity = Entity::Customer});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp0217", "销售同期比较-按客户", [] { return std::make_unique<Tp0217_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
