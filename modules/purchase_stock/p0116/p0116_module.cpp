// The purchase same-period comparison: purchase receipts (type "101") of a
// range of years summed per month or quarter, per supplier (amounts) or per
// product (quantity and amount), one row per entity and year, every year of
// the range listed also where nothing was bought. Asked for the comparison,
// each year after the first is followed by a row of ratios that give, for
// every month or quarter, the change against the same one of the year
// before. It only reads.
//
// Every row of the answer carries every column as text: the code ("gysdm"
// or "spdm") and the name ("gysmc" or "spmc"), the periods ('1' to '12' or
// '1' to '4'; by product '<n>_sl' and '<n>_je'), "years", "xh" (the
// entity's number, on its first row only) and "pxxh" (every row numbered in
// order, ratio rows too). A ratio row has "years" "同比→" and nothing but
// its ratios and "pxxh".
#include <string>
#include <vector>

#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/kit/period_analysis.h"
#include "base/kit/purchase_periods.h"
#include "base/module/module.h"
#include "common/json.h"
#include "common/ascii_case.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";

// No ratio against a previous 0; a negative previous value divides as it is.
constexpr RatioRule kRule{.zeroGivesOne = false, .absoluteBase = false};

class Tp0116_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"lxtype", "sjtype"}, .failure = NoRecordsReply(1, kListFailed)};
        return RunTextAction(json, frame, [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return EmptyListReply().dump();
            const PeriodKind kind = request.S("sjtype") == "2" ? PeriodKind::Quarter : PeriodKind::Month;
            const bool byProduct = request.S("lxtype") == "2";
            const bool compare = SameText(request.S("compare"), "true");
            const YearRange range = ReadYearRange(sdate, edate);
            const PeriodSource receipts = PurchaseReceipts(range.firstDay, range.lastDay, request.S("gysdm"),
                                                           request.S("spdm"), byProduct);
            const auto entities = SumByPeriod(db(), receipts, kind, PeriodsOfYears(kind, range.years));
            if (entities.empty()) return EmptyListReply().dump();
            return Rows(kind, range.years, entities, byProduct, compare).ListReply();
        });
    }

private:
    static RecordsText Rows(PeriodKind kind, const std::vector<int>& years, const std::vector<EntityPeriods>& entities,
                     bool byProduct, bool compare) {
        const NameDicPtr names = NameDictionary(byProduct ? NameSource::Products : NameSource::Suppliers);
        const int parts = kind == PeriodKind::Quarter ? 4 : 12;
        ComparisonLayout layout{.codeColumn = byProduct ? "spdm" : "gysdm",
                                .nameColumn = byProduct ? "spmc" : "gysmc",
                                .years = years,
                                .compare = compare,
                                .rule = kRule,
                                .nameOf = [&](const std::string& code) { return NameOf(*names, code); }};
        for (int i = 1; i <= parts; ++i) {
            if (byProduct) {
                layout.periodColumns.push_back(std::to_string(i) + "_sl");
                layout.periodColumns.push_back(std::to_string(i) + "_je");
            } else {
                layout.periodColumns.push_back(std::to_string(i));
            }
        }
        const auto cellsOf = [byProduct](const std::optional<PeriodSums>& sums, std::vector<PeriodCell>& cells) {
            if (byProduct) cells.push_back(sums ? PeriodCell::Of(sums->quantity) : PeriodCell{});
            cells.push_back(sums ? PeriodCell::Of(sums->amount) : PeriodCell{});
        };
        return ComparisonRecords(layout, YearRows(entities, years, static_cast<std::size_t>(parts), cellsOf));
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0116",
    .title = "采购同期比较",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp0116_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
