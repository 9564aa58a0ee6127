// The suppliers package: the suppliers the business buys from, a flat list
// in t01a01. Purchase documents, payable openings and input invoices name
// a supplier by gysdm. Name, short name and descriptive columns are stored
// encrypted; an Edit records its operator and time.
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
        // The module keeps gysdm, the initials a5 (from the name), the times
        // a18 and a20, a21 and the operators.
        .layout =
            {
                .table = "t01a01",
                .writable = {"a1", "a2", "a3", "a4", "a6", "a7", "a8", "a9", "a10", "a11", "a12", "a13", "a14",
                             "a15", "a16", "a17", "a19", "zt"},
                .encrypted = CgysArray,
                .nameColumn = "a3",
                .initialsColumn = "a5",
            },
        .codeColumn = "gysdm",
        .createdColumn = "a18",
        .clearedOnAdd = "a21",
        .editedColumn = "a20",
        .sortColumns = &GysIndexColArray,
        .changeFlag = &TBaseInfoGet::bGysChange,
        .activeList = &TBaseInfoGet::GetGysInfoList,
        .allList = &TBaseInfoGet::GetAllGysInfoList,
        .references = {{"gysdm", GysInfoDelSearchTable}},
        .listSql = "SELECT * FROM t01a01 ORDER BY a2, id",
    };
    return rules;
}

class Tgysxx_db : public FlatBaseData_db {
public:
    Tgysxx_db() : FlatBaseData_db(Rules()) {}

protected:
    // An edit answers the supplier's id and code, as Add does.
    Json EditedReply(const std::string& code) override { return WithRowKey(Reply(0, msg::kEdited), code); }
};

const ModuleFacadeSpec kSpec{
    .className = "Tgysxx",
    .title = "供应商信息",
    .modelName = "Tgysxx",
    .serves = {"Add", "Edit", "Delete", "GetList", "ChangeStat", "MakeBH", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tgysxx_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
