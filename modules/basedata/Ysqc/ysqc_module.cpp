// The receivable opening entries: what each customer owed for each product
// when the book was started, one row of t01a18 per customer and product.
//
// Entries are open items like sales lines: receipts allocate against an
// entry by its number djbh (t03a05.xsdjbh) and its key jldm, so a settled
// entry is not deleted. Every save sets the opening balance of the account
// the page names (the receivables account) to the total of all entries; the
// change enters the assets, its tax part the taxes payable and the
// liabilities, the rest the equity.
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/kit/openingbalance.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

const OpeningEntryRules& Rules() {
    static const OpeningEntryRules rules{
        .table = "t01a18",
        .columns = {{"khdm", "khdm"}, {"spdm", "spdm"}, {"zydm", "zydm"}, {"kpdwdm", "kpdwdm"}, {"a2", "a2"},
                    {"a4", "a4"}, {"a5", "a5"}, {"a6", "a6"}, {"a7", "a7"}, {"a8", "a8"}, {"a9", "a9"},
                    {"a10", "kpsl"}},
        .required = {"khdm", "spdm", "a4", "a5"},
        .djtypebh = "002",
        .dateColumn = "a6",
        .amount = "ifnull(a4, 0) * ifnull(a5, 0)",
        .taxed = true,
        .settledIn = "t03a05",
        .settledColumn = "xsdjbh",
        // taxes payable, assets, liabilities, equity, paid-in capital
        .moves = {{"2002", 0, 1}, {"1", 1, 0}, {"2", 0, 1}, {"5", 1, -1}, {"5001", 1, -1}},
    };
    return rules;
}

// In the list a10 is the amount and kpsl the rate; a11 is the amount not
// yet invoiced. The names are filled from the cache.
constexpr char kListSql[] =
    "SELECT a.id, a.jldm, a.kpdwdm, a.a10 AS kpsl, a.khdm, a.spdm, ifnull(a.a4, 0) AS a4, ifnull(a.a5, 0) AS a5, "
    "ifnull(a.a4, 0) * ifnull(a.a5, 0) AS a10, a.a2, a.a6, a.a7, a.a8, a.a9, "
    "iif(a.a8 IS NULL OR a.a9 IS NULL, 0.0, a.a8 * a.a9) AS a11, '' AS b1, '' AS c1, '' AS d1, a.zydm, "
    "'' AS kpdwmc, '' AS cz FROM t01a18 a";

// The entry with the customer's name, pinyin initials and short name, the
// product's name, short name and initials, the salesman's name and the
// invoicing unit with its rate. The salesman is optional, so an entry
// without one is found as well.
constexpr char kSingleSql[] =
    "SELECT a.id, a.jldm, a.khdm, a.spdm, ifnull(a.a4, 0) AS a4, ifnull(a.a5, 0) AS a5, "
    "ifnull(a.a4, 0) * ifnull(a.a5, 0) AS a10, a.a2, a.a6, a.a7, a.a8, a.a9, "
    "ifnull(a.a8, 0) * ifnull(a.a9, 0) AS a11, b.a3 AS b1, b.a7 AS b2, b.a6 AS b3, c.a3 AS c1, c.a4 AS c2, "
    "c.a6 AS c4, d.a3 AS d1, a.zydm AS d2, a.kpdwdm, a.a10 AS kpsl, f.a3 AS kpdwmc "
    "FROM t01a18 a JOIN t01a02 b ON a.khdm = b.khdm JOIN t01a03 c ON a.spdm = c.spdm "
    "LEFT JOIN t01a06 d ON a.zydm = d.zydm LEFT JOIN t01a07 f ON a.kpdwdm = f.kpdwdm WHERE a.jldm = ?";

// One page of entries with the quantity, amount and not-invoiced totals,
// filtered by customer ("kh", "_" + code for a customer group), product
// ("sp") and salesman ("zy").
const OpeningEntryList& List() {
    static const OpeningEntryList list{
        .query =
            {
                .inner = kListSql,
                .params = {},
                .sortable = {"id", "jldm", "kpsl", "khdm", "spdm", "zydm", "a2", "a4", "a5", "a6", "a7", "a8", "a9",
                             "a10", "a11"},
                // Names are stored encrypted: they order through the sort index.
                .nameSort = {{"b1", "khdm"}, {"c1", "spdm"}, {"d1", "zydm"}, {"kpdwdm", "kpdwdm"},
                             {"kpdwmc", "kpdwdm"}},
                .sums = {{"sl", "ifnull(SUM(info.a5), 0)"},
                         {"wksl", "ifnull(SUM(info.a8), 0)"},
                         {"je", "ifnull(SUM(info.a10), 0)"},
                         {"wkje", "ifnull(SUM(info.a11), 0)"}},
                .rowKey = "id",
            },
        .filters =
            [](const Json& request) {
                Filters filters;
                filters.customer("a.khdm", request.S("kh"))
                    .equals("a.spdm", request.S("sp"))
                    .equals("a.zydm", request.S("zy"));
                return filters;
            },
        .names = NameFiller()
                     .column("b1", "khdm", {NameSource::Customers})
                     .column("c1", "spdm", {NameSource::Products})
                     .column("d1", "zydm", {NameSource::Staff}),
        .wholeSums = {"sl", "wksl"},
    };
    return list;
}

class TYsqc_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override { return entries_.Add(json); }
    std::string Edit(const std::string& json) override { return entries_.Edit(json); }
    std::string Delete(const std::string& json) override { return entries_.Delete(json); }
    std::string GetList(const std::string& json) override { return OpeningEntryPage(*this, json, List()); }
    std::string GetSingle(const std::string& json) override {
        return OpeningEntrySingle(*this, json, kSingleSql, YsqcArray);
    }

    // The opening balance of the receivables account.
    std::string DoOthers(const std::string&) override { return OpeningBalanceReply(db(), "1004"); }

    bool UpdateKMQC(const std::string& kmdm, const std::string& je, const std::string& sj) {
        return entries_.UpdateKMQC(kmdm, je, sj);
    }

private:
    OpeningEntries entries_{*this, Rules()};
};

const ModuleFacadeSpec kSpec{
    .className = "TYsqc",
    .title = "应收期初",
    .modelName = "TYsqc",
    .serves = {"Add", "Edit", "Delete", "GetList", "GetSingle", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<TYsqc_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
