// The stock loss (type "701"): goods written off a warehouse, each line
// valued at its price and naming the customer and the employee it
// concerns. The head lists the products, customers and employees of its
// lines. The shared document module is in adjustment/stock_adjustment.h.
#include "base/module/module.h"
#include "core/package_exports.h"
#include "modules/purchase_stock/adjustment/stock_adjustment.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using stock_adjustment::AdjustmentDb;
using stock_adjustment::AdjustmentKind;

const AdjustmentKind& Loss() {
    static const AdjustmentKind kind{
        .type = "701",
        .partnersFromLines = true,
        .editChangesDate = false,
        .linePartnerNames = true,
        .typeOnLines = false,
        .replyTypeAndCustomer = true,
        .loaderBadInput = Reply(2, msg::kBadInput),
        .notFound = NoRecordsReply(1, "123"),
    };
    return kind;
}

const ModuleFacadeSpec kSpec{
    .className = "Tp030301",
    .title = "报损单维护",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<AdjustmentDb>(Loss()); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
