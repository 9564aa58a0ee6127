// Profit by drug, detailed mode: one row per drug in code order, one column
// per profit account, profit and its share of the period's total profit.
#include <memory>
#include <string>

#include "base/kit/profit.h"
#include "base/kit/report_family.h"
#include "core/package_exports.h"
#include "modules/reports/common/profit_rows.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp051404_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return profit::RunProfit(*this, json, profit::Entity::Drug, [&](const profit::ProfitTable& table, const Json&) {
            return profitrows::DrugReply(*this, table, profitrows::Mode::Detailed);
        });
    }

    // The grid comes from the chart of accounts; the model name asked for
    // is not used.
    std::string GetTableConfig(const std::string&) override {
        return profit::AccountGridConfig(
            db(), {
                      {.caption = "药品", .name = "spmc"},
                      {.caption = "药品代码", .name = "spdm", .width = 0, .sortable = false, .hidden = true},
                  });
    }
};

const reports::ReportRegistration kRegistration("p051404", [] { return std::make_unique<Tp051404_db>(); });

}  // namespace
