// Profit by salesman, simple mode: one row per salesman by name, the amounts
// without salesman last as "其他职员", with income, expense, profit and share.
#include <memory>
#include <string>

#include "base/kit/profit.h"
#include "base/kit/report_family.h"
#include "core/package_exports.h"
#include "modules/reports/common/profit_rows.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp051405_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return profit::RunProfit(*this, json, profit::Entity::Salesman,
                                 [&](const profit::ProfitTable& table, const Json&) {
                                     return profitrows::SalesmanReply(*this, table, profitrows::Mode::Simple);
                                 });
    }
};

const reports::ReportRegistration kRegistration("p051405", [] { return std::make_unique<Tp051405_db>(); });

}  // namespace
