// Sales trend by salesman: the sales of each month, quarter or year per
// salesman (the lines without one last, as "其他销售员"), each row followed by its
// changes against the period before.
#include "base/kit/analysis.h"
#include "base/kit/sales_periods.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::analysis;

class Tp021602_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return SalesTrendList(db(), json, {.source = RowSource::Sales, .entity = Entity::Salesman});
    }
};

const ModuleFacadeSpec kSpec = Family("Tp021602", "销售趋势分析-按销售员", [] { return std::make_unique<Tp021602_db>(); });
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
