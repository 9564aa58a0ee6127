// Sales same-period comparison by salesman: the months or quarters of each
// year of a range per salesman, the lines without one last as "-1" "其他销售员",
// optionally with the changes against the year before.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp021702_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SamePeriodList(db(), json, {.source = RowSource::Sales, .entity = Entity::Salesman, .other = OtherSalesman::Last});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021702", "销售同期比较-按销售员", [] { return std::make_unique<Tp021702_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
