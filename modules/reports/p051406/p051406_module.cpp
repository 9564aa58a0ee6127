// Profit by salesman, detailed mode: one row per salesman by name, the
// amounts without salesman last as "其他职员", one column per profit account,
// profit and share.
#include <memory>
#include <string>

#include "base/kit/profit.h"
#include "base/kit/report_family.h"
#include "core/package_exports.h"
#include "modules/reports/common/profit_rows.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp051406_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return profit::RunProfit(*this, json, profit::Entity::Salesman,
                                 [&](const profit::ProfitTable& table, const Json&) {
                                     return profitrows::SalesmanReply(*this, table, profitrows::Mode::Detailed);
                                 });
    }

    // The grid comes from the chart of accounts; the model name asked for
    // is not used.
    std::string GetTableConfig(const std::string&) override {
        return profit::AccountGridConfig(
            db(), {
                      {.caption = "职员", .name = "zymc"},
                      {.caption = "职员代码", .name = "zydm", .width = 0, .sortable = false, .hidden = true},
                  });
    }
};

const reports::ReportRegistration kRegistration("p051406", [] { return std::make_unique<Tp051406_db>(); });

}  // namespace
