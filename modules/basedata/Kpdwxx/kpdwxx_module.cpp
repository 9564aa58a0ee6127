// The invoicing-units package: the taxable entities named on input and
// output invoices, a flat list in t01a07. Each carries its input-tax
// deduction rate a10 and its output-tax rate a11, both plain numbers the
// invoice modules multiply by; every other descriptive column is stored
// encrypted. An Edit records its operator and time.
#include "base/kit/flatbasedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

const FlatTableRules& Rules() {
    static const FlatTableRules rules{
        // The module keeps kpdwdm, the initials a4 (from the name), the
        // times a20 and a22, a23 and the operators.
        .layout =
            {
                .table = "t01a07",
                .writable = {"a1", "a2", "a3", "a5", "a6", "a7", "a8", "a9", "a10", "a11", "a12", "a13", "a14",
                             "a15", "a16", "a17", "a18", "a19", "a21", "zt"},
                .encrypted = CkpdwArray,
                .nameColumn = "a3",
                .initialsColumn = "a4",
            },
        .codeColumn = "kpdwdm",
        .createdColumn = "a20",
        .clearedOnAdd = "a23",
        .editedColumn = "a22",
        .sortColumns = &KpdwIndexColArray,
        .changeFlag = &TBaseInfoGet::bKpdwChange,
        .activeList = &TBaseInfoGet::GetKpdwInfoList,
        .allList = &TBaseInfoGet::GetAllKpdwInfoList,
        .references = {{"kpdwdm", KpdwInfoDelSearchTable}},
        .listSql = "SELECT a.* FROM t01a07 a ORDER BY a.a2, a.id",
    };
    return rules;
}

class Tkpdwxx_db : public FlatBaseData_db {
public:
    Tkpdwxx_db() : FlatBaseData_db(Rules()) {}

protected:
    // An edit answers the invoicing unit's id and code, as Add does.
    Json EditedReply(const std::string& code) override { return WithRowKey(Reply(0, msg::kEdited), code); }
};

const ModuleFacadeSpec kSpec{
    .className = "Tkpdwxx",
    .title = "开票单位信息",
    .modelName = "Tkpdwxx",
    .serves = {"Add", "Edit", "Delete", "GetList", "ChangeStat", "MakeBH", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tkpdwxx_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
