// The purchase trend: purchase receipts (type "101") summed per month,
// quarter or year, per supplier (amounts) or per product (quantity, unit
// price and amount), each entity's row followed by a row of ratios that
// give, for every period after the first, the change against the period
// before it. It only reads.
//
// Every row of the answer carries every column as text: by supplier "gysmc",
// one column per period ('yyyy-mm', 'yyyy~q' or 'yyyy'), "xh" and "id"; by
// product "spmc", three columns per period (<period>_sl, _dj, _je), "xh" and
// "id". The n-th entity has its data row at id 2n - 1 (with "xh" n) and its
// ratio row, named "环比→", at id 2n.
#include <optional>
#include <string>
#include <vector>

#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/kit/period_analysis.h"
#include "base/kit/purchase_periods.h"
#include "base/module/module.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";

// A previous 0 gives 1; a negative previous value divides as it is.
constexpr RatioRule kRule{.zeroGivesOne = true, .absoluteBase = false};

class Tp0115_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"lxtype", "sjtype"}, .failure = NoRecordsReply(1, kListFailed)};
        return RunTextAction(json, frame, [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return EmptyListReply().dump();
            const std::string sjtype = request.S("sjtype");
            const PeriodKind kind = sjtype == "2"   ? PeriodKind::Quarter
                                    : sjtype == "3" ? PeriodKind::Year
                                                    : PeriodKind::Month;
            const bool byProduct = request.S("lxtype") == "2";
            const PeriodRange range = ReadPeriodRange(kind, sdate, edate);
            const PeriodSource receipts = PurchaseReceipts(range.firstDay, range.lastDay, request.S("gysdm"),
                                                           request.S("spdm"), byProduct);
            const auto entities = SumByPeriod(db(), receipts, kind, range.periods);
            if (entities.empty()) return EmptyListReply().dump();
            return (byProduct ? ProductRows(range, entities) : SupplierRows(range, entities)).ListReply();
        });
    }

private:
    // Per supplier: the amount of each period.
    static RecordsText SupplierRows(const PeriodRange& range, const std::vector<EntityPeriods>& entities) {
        const NameDicPtr names = NameDictionary(NameSource::Suppliers);
        TrendLayout layout{.nameColumn = "gysmc", .rule = kRule,
                           .nameOf = [&](const std::string& code) { return NameOf(*names, code); }};
        for (const Period& p : range.periods) layout.periodColumns.push_back(PeriodName(range.kind, p));
        return TrendRecords(layout, EntityRows(entities, [](const std::optional<PeriodSums>& sums, auto& cells) {
                                cells.push_back(sums ? PeriodCell::Of(sums->amount) : PeriodCell{});
                            }));
    }

    // Per product: quantity, unit price and amount of each period, each
    // compared with the same measure of the period before. The price is
    // left empty where the quantity is 0.
    static RecordsText ProductRows(const PeriodRange& range, const std::vector<EntityPeriods>& entities) {
        const NameDicPtr names = NameDictionary(NameSource::Products);
        TrendLayout layout{.nameColumn = "spmc", .ratioStride = 3, .rule = kRule,
                           .nameOf = [&](const std::string& code) { return NameOf(*names, code); }};
        for (const Period& p : range.periods)
            for (const char* suffix : {"_sl", "_dj", "_je"})
                layout.periodColumns.push_back(PeriodName(range.kind, p) + suffix);
        return TrendRecords(layout, EntityRows(entities, [](const std::optional<PeriodSums>& sums, auto& cells) {
                                if (!sums) {
                                    cells.insert(cells.end(), 3, PeriodCell{});
                                    return;
                                }
                                const PeriodCell quantity = PeriodCell::Of(sums->quantity);
                                const PeriodCell amount = PeriodCell::Of(sums->amount);
                                cells.push_back(quantity);
                                cells.push_back(*quantity.value != 0 ? PeriodCell::Of(*amount.value / *quantity.value)
                                                                      : PeriodCell{});
                                cells.push_back(amount);
                            }));
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0115",
    .title = "采购趋势分析",
    .description = "采购趋势分析:1：按供应商 ①按月②按季度③按年2：按药品 ①按月②按季度③按年",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp0115_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
