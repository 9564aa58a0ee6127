// The products package: the products (drugs) the business buys and sells,
// a flat list in t01a03. Purchase, sales, stock, invoice and accrual lines
// name a product by its code spdm; its lists show the category name (lbmc,
// t01a21) and the unit of measure (dwmc, t01a04). Names and descriptive
// columns are stored encrypted, ordered through the sort index.
#include "base/book/numbering.h"
#include "base/kit/action.h"
#include "base/kit/flatbasedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "core/package_exports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kTable[] = "t01a03";

// Every column of the product, its category and unit names.
constexpr char kListSelect[] =
    "SELECT a.*, b.a3 AS lbmc, c.a2 AS dwmc FROM t01a03 a LEFT JOIN t01a21 b ON a.lxdm = b.lxdm "
    "LEFT JOIN t01a04 c ON a.dwdm = c.dwdm";

const FlatTableRules& Rules() {
    static const FlatTableRules rules{
        // The module keeps spdm, the initials a6 (from the name), the
        // creation time a18, a22 and the operators.
        .layout =
            {
                .table = kTable,
                .writable = {"a1", "a2", "a3", "a4", "a5", "a7", "a8", "a9", "a10", "a11", "a12", "a13", "a14",
                             "a15", "a16", "a17", "a19", "a20", "a21", "a23", "dwdm", "lxdm", "zt"},
                .encrypted = SpArray,
                .nameColumn = "a3",
                .initialsColumn = "a6",
            },
        .codeColumn = "spdm",
        .createdColumn = "a18",
        .clearedOnAdd = "a22",
        .editedColumn = "",  // an Edit records no modifier
        .sortColumns = &SpIndexColArray,
        .changeFlag = &TBaseInfoGet::bSpChange,
        .activeList = &TBaseInfoGet::GetSpInfoList,
        .allList = &TBaseInfoGet::GetAllSpInfoList,
        .references = {{"spdm", SpInfoDelSearchTable}},
        .listSql = std::string(kListSelect) + " ORDER BY a.a2, a.id",
    };
    return rules;
}

class Tspxx_db : public FlatBaseData_db {
public:
    Tspxx_db() : FlatBaseData_db(Rules()) {}

    // One product with its category and unit names, answered as the list.
    std::string GetSingle(const std::string& json) override {
        return RunTextAction(json, ListFrame(), [&](const Json& request) {
            return ListReply(std::string(kListSelect) + " WHERE a.spdm = ?", SqlParams{request.S("spdm")});
        });
    }

    // Whether no product carries the number "BH" yet.
    std::string CheckBH(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, msg::kOperationFailed)}, [&](const Json& request) {
            const std::string bh = request.S("BH");
            Json reply = Reply(0, "");
            reply["BH"] = bh;
            reply["IsValid"] = CheckCustomBH(kTable, "a2", bh, &db());
            return reply;
        });
    }

protected:
    // A sort index that cannot be rebuilt fails the save as any failure.
    Json SortIndexFailed(Save save) const override {
        return save == Save::Add ? Reply(2, msg::kAddFailed) : Reply(1, msg::kEditFailed);
    }
    Json UnknownRow() const override { return Reply(1, "指定商品不存在"); }
    Json DeleteBadInput() const override { return Reply(2, msg::kBadInput); }
    // A list with rows says " ".
    Json ListEnvelope(bool hasRows) const override { return Reply(0, hasRows ? " " : msg::kNoInfo); }
};

const ModuleFacadeSpec kSpec{
    .className = "TSpxx",
    .title = "商品信息",
    .description = "商品信息维护",
    .modelName = "TSpxx",
    .serves = {"Add", "Edit", "Delete", "GetList", "GetSingle", "ChangeStat", "CheckBH", "MakeBH",
               "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tspxx_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec, "Tspxx_db");

}  // namespace
