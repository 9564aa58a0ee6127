// Pure-sales same-period comparison by salesman: terminal sales and the
// distributors' terminal flow lines in the months or quarters of each year of
// a range, per salesman; the lines without one first, "其他销售员", answered "-1"
// by month and with the empty code by quarter.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp080202_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SamePeriodList(db(), json, {.source = RowSource::PureSales, .entity = Entity::Salesman, .other = OtherSalesman::FirstMonths});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp080202", "纯销同期比较按销售员", [] { return std::make_unique<Tp080202_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
