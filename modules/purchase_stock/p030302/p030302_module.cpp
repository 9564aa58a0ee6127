// The stock overflow (type "702"): goods found in a warehouse beyond its
// stock, each line valued at its price. The head lists the products of its
// lines; its customer and staff texts are the page's. The shared document
// module is in adjustment/stock_adjustment.h.
#include "base/module/module.h"
#include "core/package_exports.h"
#include "modules/purchase_stock/adjustment/stock_adjustment.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using stock_adjustment::AdjustmentDb;
using stock_adjustment::AdjustmentKind;

const AdjustmentKind& Overflow() {
    static const AdjustmentKind kind{
        .type = "702",
        .partnersFromLines = false,
        .editChangesDate = true,
        .linePartnerNames = false,
        .typeOnLines = true,
        .replyTypeAndCustomer = false,
        .loaderBadInput = Reply(1, msg::kBadInput),
        .notFound = EmptyListReply(),
    };
    return kind;
}

const ModuleFacadeSpec kSpec{
    .className = "Tp030302",
    .title = "报溢单维护",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<AdjustmentDb>(Overflow()); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
