// Profit by customer, simple mode: per customer along the customer tree,
// income, expense, profit and its share of the period's total profit.
#include <memory>
#include <string>

#include "base/kit/profit.h"
#include "base/kit/report_family.h"
#include "core/package_exports.h"
#include "modules/reports/common/profit_rows.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp051401_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return profit::RunProfit(*this, json, profit::Entity::Customer,
                                 [&](const profit::ProfitTable& table, const Json& request) {
                                     return profitrows::CustomerReply(*this, table, request, profitrows::Mode::Simple);
                                 });
    }
};

const reports::ReportRegistration kRegistration("p051401", [] { return std::make_unique<Tp051401_db>(); });

}  // namespace
