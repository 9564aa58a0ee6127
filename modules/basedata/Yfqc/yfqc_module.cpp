// The payable opening entries: what the business owed each supplier for
// each product when the book was started, one row of t01a19 per supplier and
// product.
//
// Entries are settled like purchase documents: the supplier payments pay
// them by their number djbh (t02a03.djbh) and the purchase list shows them
// beside the purchases, so a paid entry is not deleted. Every save sets the
// opening balance of the account the page names (the payables account) to
// the total of all entries; the change enters the liabilities less the
// deductible tax, which lowers the taxes payable, and the equity takes the
// opposite. The assets are not touched.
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
        .table = "t01a19",
        .columns = {{"gysdm", "gysdm"}, {"spdm", "spdm"}, {"kpdwdm", "kpdwdm"}, {"a2", "a2"}, {"a4", "a4"},
                    {"a5", "a5"}, {"a6", "a6"}, {"a7", "a7"}, {"a8", "a8"}, {"a9", "a9"}, {"a10", "kpsl"}},
        .required = {"gysdm", "spdm", "a4", "a5"},
        .djtypebh = "003",
        .dateColumn = "a6",
        .amount = "ifnull(a4, 0) * ifnull(a5, 0)",
        .taxed = true,
        .settledIn = "t02a03",
        .settledColumn = "djbh",
        // taxes payable, liabilities, equity, paid-in capital
        .moves = {{"2002", 0, -1}, {"2", 1, -1}, {"5", -1, 1}, {"5001", -1, 1}},
    };
    return rules;
}

// In the list a10 is the amount and kpsl the rate; a11 is the amount not
// yet invoiced. The names are filled from the cache.
constexpr char kListSql[] =
    "SELECT a.id, a.jldm, a.kpdwdm, a.a10 AS kpsl, a.gysdm, a.spdm, ifnull(a.a4, 0) AS a4, ifnull(a.a5, 0) AS a5, "
    "ifnull(a.a4, 0) * ifnull(a.a5, 0) AS a10, a.a2, a.a6, a.a7, a.a8, a.a9, "
    "iif(a.a8 IS NULL OR a.a9 IS NULL, 0.0, a.a8 * a.a9) AS a11, '' AS b1, '' AS c1, '' AS kpdwmc, '' AS cz "
    "FROM t01a19 a";

// The entry with the supplier's name, pinyin initials and short name, the
// product's name, short name and initials and the invoicing unit with its
// rate.
constexpr char kSingleSql[] =
    "SELECT a.id, a.jldm, a.gysdm, a.spdm, ifnull(a.a4, 0) AS a4, ifnull(a.a5, 0) AS a5, "
    "ifnull(a.a4, 0) * ifnull(a.a5, 0) AS a10, a.a2, a.a6, a.a7, a.a8, a.a9, "
    "ifnull(a.a8, 0) * ifnull(a.a9, 0) AS a11, b.a3 AS b1, b.a5 AS b2, b.a4 AS b3, c.a3 AS c1, c.a4 AS c2, "
    "c.a6 AS c4, a.kpdwdm, a.a10 AS kpsl, f.a3 AS kpdwmc "
    "FROM t01a19 a JOIN t01a01 b ON a.gysdm = b.gysdm JOIN t01a03 c ON a.spdm = c.spdm "
    "LEFT JOIN t01a07 f ON a.kpdwdm = f.kpdwdm WHERE a.jldm = ?";

// One page of entries with the quantity, amount and not-invoiced totals,
// filtered by supplier ("gys") and product ("sp").
const OpeningEntryList& List() {
    static const OpeningEntryList list{
        .query =
            {
                .inner = kListSql,
                .params = {},
                .sortable = {"id", "jldm", "kpsl", "gysdm", "spdm", "a2", "a4", "a5", "a6", "a7", "a8", "a9", "a10",
                             "a11"},
                // Names are stored encrypted: they order through the sort index.
                .nameSort = {{"b1", "gysdm"}, {"c1", "spdm"}, {"kpdwdm", "kpdwdm"}, {"kpdwmc", "kpdwdm"}},
                .sums = {{"sl", "ifnull(SUM(info.a5), 0)"},
                         {"wksl", "ifnull(SUM(info.a8), 0)"},
                         {"je", "ifnull(SUM(info.a10), 0)"},
                         {"wkje", "ifnull(SUM(info.a11), 0)"}},
                .rowKey = "id",
            },
        .filters =
            [](const Json& request) {
                Filters filters;
                filters.equals("a.gysdm", request.S("gys")).equals("a.spdm", request.S("sp"));
                return filters;
            },
        .names = NameFiller()
                     .column("b1", "gysdm", {NameSource::Suppliers})
                     .column("c1", "spdm", {NameSource::Products}),
        .wholeSums = {"sl", "wksl"},
    };
    return list;
}

class TYfqc_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override { return entries_.Add(json); }
    std::string Edit(const std::string& json) override { return entries_.Edit(json); }
    std::string Delete(const std::string& json) override { return entries_.Delete(json); }
    std::string GetList(const std::string& json) override { return OpeningEntryPage(*this, json, List()); }
    std::string GetSingle(const std::string& json) override {
        return OpeningEntrySingle(*this, json, kSingleSql, YfqcArray);
    }

    // The opening balance of the payables account.
    std::string DoOthers(const std::string&) override { return OpeningBalanceReply(db(), "2001"); }

    bool UpdateKMQC(const std::string& kmdm, const std::string& je, const std::string& sj) {
        return entries_.UpdateKMQC(kmdm, je, sj);
    }

private:
    OpeningEntries entries_{*this, Rules()};
};

const ModuleFacadeSpec kSpec{
    .className = "TYfqc",
    .title = "应付期初",
    .modelName = "TYfqc",
    .serves = {"Add", "Edit", "Delete", "GetList", "GetSingle", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<TYfqc_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
