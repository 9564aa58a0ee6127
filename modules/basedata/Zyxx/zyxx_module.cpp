// The employees package: the staff of the business (salesmen, handlers,
// payees), a flat list in t01a06. Documents name an employee by zydm as
// salesman or handler, accrual and commission rules by jsrdm, salary
// openings and payroll by zydm. The list shows the department name (bmmc,
// t01a05) and the years of service (gl) from the start date a7; employees
// marked a21 stay out of the list but keep their place in the selection
// lists while enabled.
#include "base/kit/action.h"
#include "base/kit/flatbasedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "common/jsonhelper.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

const FlatTableRules& Rules() {
    static const FlatTableRules rules{
        // The module keeps zydm, the initials a5 (from the name), the
        // creation time a18 and the operators; a21 is the page's, cleared
        // by Add.
        .layout =
            {
                .table = "t01a06",
                .writable = {"a1", "a2", "a3", "a4", "a6", "a7", "a8", "a9", "a10", "a11", "a12", "a13", "a14",
                             "a15", "a16", "a17", "a19", "a20", "a21", "bmdm", "zt"},
                .encrypted = ZyArray,
                .nameColumn = "a3",
                .initialsColumn = "a5",
            },
        .codeColumn = "zydm",
        .createdColumn = "a18",
        .clearedOnAdd = "a21",
        .editedColumn = "",  // an Edit records no modifier
        .sortColumns = &ZyIndexColArray,
        .changeFlag = &TBaseInfoGet::bZyChange,
        .activeList = &TBaseInfoGet::GetZyInfoList,
        .allList = &TBaseInfoGet::GetAllZyInfoList,
        // Named by documents, as handler of accrual and commission rules
        // and their documents, or by a salary opening.
        .references = {{"zydm", ZyInfoDelSearchTable},
                       {"jsrdm", JsrdmInfoDelSearchTable},
                       {"zydm", {std::string(TBL_GZQC)}}},
        // Numbers in text order (10 before 9); gl is this year less the
        // year of the start date, 0 without one.
        .listSql = "SELECT a.*, b.a3 AS bmmc, YEAR(now()) - YEAR(ifnull(a.a7, now())) AS gl "
                   "FROM t01a06 a LEFT JOIN t01a05 b ON a.bmdm = b.bmdm "
                   "WHERE ifnull(a.a21, 0) = 0 ORDER BY a.a2, a.id",
    };
    return rules;
}

class Tzyxx_db : public FlatBaseData_db {
public:
    Tzyxx_db() : FlatBaseData_db(Rules()) {}

    // One employee with the department name, as stored: a bare array of
    // rows whose protected columns stay encrypted; "" when none.
    std::string GetSingle(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .failure = NoReply()}, [&](const Json& request) {
            DataSet rows;
            if (db().ExeSQL(rows,
                            "SELECT a.*, b.a3 AS bmmc FROM t01a06 a LEFT JOIN t01a05 b ON a.bmdm = b.bmdm "
                            "WHERE a.zydm = ?",
                            SqlParams{request.S("zydm")}) <= 0)
                return NoReply();
            return EncodeDataSetToJson(rows);
        });
    }

protected:
    // A sort index that cannot be rebuilt answers 1 for either save.
    Json SortIndexFailed(Save save) const override {
        return Reply(1, save == Save::Add ? msg::kAddFailed : msg::kEditFailed);
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tzyxx",
    .title = "职员信息设置",
    .modelName = "Tzyxx",
    .serves = {"Add", "Edit", "Delete", "GetList", "GetSingle", "ChangeStat", "MakeBH", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tzyxx_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
