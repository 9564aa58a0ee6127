// Pure-sales same-period comparison by customer: terminal sales and the
// distributors' terminal flow lines in the months or quarters of each year of
// a range, along the customer tree per year.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp0802_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SamePeriodList(db(), json, {.source = RowSource::PureSales, .entity = Entity::Customer});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp0802", "纯销同期比较按客户", [] { return std::make_unique<Tp0802_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
