// The warehouses package: the stock locations, a flat list in t01a09.
// Purchase heads, stock openings and loss and overflow documents name a
// warehouse by ckdm; sales heads keep it in ckkhdm and transfers name their
// source in outckdm and their destination in inckkhdm. Only the name and its
// initials are stored encrypted; an Edit records its operator and time.
#include "base/kit/flatbasedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "core/package_exports.h"
#include "modules/basedata/Ckxx/ckxx_checks.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

const FlatTableRules& Rules() {
    static const FlatTableRules rules{
        // The module keeps ckdm, the initials a4 (from the name), the times
        // a7 and a9, a10 and the operators.
        .layout =
            {
                .table = "t01a09",
                .writable = {"a1", "a2", "a3", "a5", "a6", "a8", "zt"},
                .encrypted = CkArray,
                .nameColumn = "a3",
                .initialsColumn = "a4",
            },
        .codeColumn = "ckdm",
        .createdColumn = "a7",
        .clearedOnAdd = "a10",
        .editedColumn = "a9",
        .sortColumns = &CkIndexColArray,
        .changeFlag = &TBaseInfoGet::bCkChange,
        .activeList = &TBaseInfoGet::GetCkInfoList,
        .allList = &TBaseInfoGet::GetAllCkInfoList,
        .references = {{"ckdm", CkInfoDelSearchTable},
                       {"ckkhdm", CkInfoDelSearchTableXS},
                       {"inckkhdm", CkInfoDelSearchTableYRK},
                       {"outckdm", CkInfoDelSearchTableYCK}},
        .listSql = "SELECT * FROM t01a09 ORDER BY a2, id",
    };
    return rules;
}

class Tckxx_db : public FlatBaseData_db {
public:
    Tckxx_db() : FlatBaseData_db(Rules()) {}

    // True when no sales head or transfer names the warehouse; no page
    // action calls it.
    bool JudgeUserInfo(const std::string& strCkdm) { return ckxx::NotOnSalesOrTransfers(db(), strCkdm); }

protected:
    // An edit of an unknown warehouse answers nothing.
    Json UnknownRow() const override { return NoReply(); }
    // An empty warehouse list answers 4, not 0.
    Json ListEnvelope(bool hasRows) const override { return Reply(hasRows ? 0 : 4, msg::kNoInfo); }
};

const ModuleFacadeSpec kSpec{
    .className = "TCkxx",
    .title = "仓库信息",
    .modelName = "TCkxx",
    .serves = {"Add", "Edit", "Delete", "GetList", "ChangeStat", "MakeBH", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tckxx_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
