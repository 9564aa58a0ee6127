// Profit by customer, detailed mode: per customer along the customer tree,
// one column per profit account, profit and its share of the period's total
// profit.
#include <memory>
#include <string>

#include "base/kit/profit.h"
#include "base/kit/report_family.h"
#include "core/package_exports.h"
#include "modules/reports/common/profit_rows.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp051402_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return profit::RunProfit(
            *this, json, profit::Entity::Customer, [&](const profit::ProfitTable& table, const Json& request) {
                return profitrows::CustomerReply(*this, table, request, profitrows::Mode::Detailed);
            });
    }

    // The grid comes from the chart of accounts; the model name asked for
    // is not used.
    std::string GetTableConfig(const std::string&) override {
        return profit::AccountGridConfig(
            db(), {
                      {.caption = "序号", .name = "xh", .width = 40, .hidden = true},
                      {.caption = "客户", .name = "khmc"},
                      {.caption = "客户代码", .name = "khdm", .width = 0, .sortable = false, .hidden = true},
                      {.caption = "", .name = "level", .width = 0, .sortable = false, .hidden = true},
                      {.caption = "", .name = "bh", .width = 0, .sortable = false, .hidden = true, .key = true},
                      {.caption = "", .name = "parent", .width = 0, .sortable = false, .hidden = true},
                      {.caption = "", .name = "isLeaf", .width = 0, .sortable = false, .hidden = true},
                  });
    }
};

const reports::ReportRegistration kRegistration("p051402", [] { return std::make_unique<Tp051402_db>(); });

}  // namespace
