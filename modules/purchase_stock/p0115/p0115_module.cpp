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
#include "base/module/module.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";
constexpr char kRatioName[] = "环比→";

// The receipt lines of the range: a supplier filter applies to the heads, a
// product filter to the lines; a missing quantity or price counts as 0.
PeriodSource Receipts(const PeriodRange& range, const std::string& gysdm, const std::string& spdm, bool byProduct) {
    Filters filters;
    filters.add("a.djtypebh = '101'")
        .dateRange("a.djdate", range.firstDay, range.lastDay)
        .equals("a.gysdm", gysdm)
        .equals("b.spdm", spdm);
    return {.from = "t02a01 a JOIN t02a02 b ON b.djbh = a.djbh" + filters.where(),
            .params = filters.params(),
            .entity = byProduct ? "b.spdm" : "a.gysdm",
            .date = "a.djdate",
            .quantity = "ifnull(b.a1, 0)",
            .amount = "ifnull(b.a1, 0) * ifnull(b.a2, 0)"};
}

// A cell of a data row: the text it shows and its number; empty where the
// period has no purchase (or a price has no quantity to divide by).
struct PeriodCell {
    std::string text;
    std::optional<double> value;

    // A sum as the statement gives it.
    static PeriodCell Of(double v) { return {formatNumber15(v), v}; }
    // A number as the row shows it: the number its text reads back as, so
    // that a ratio is the one of the figures on the page.
    static PeriodCell Shown(double v) {
        PeriodCell cell{formatNumber15(v), v};
        parseDoubleText(cell.text, *cell.value);
        return cell;
    }
};

// The change of a cell against the same cell of the period before, as
// text: both must hold a value; a previous 0 gives 1.
std::string RatioText(const PeriodCell& prev, const PeriodCell& cur) {
    if (!prev.value || !cur.value) return {};
    if (*prev.value == 0) return "1";
    return formatNumber15((*cur.value - *prev.value) / *prev.value);
}

class Tp0115_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"lxtype", "sjtype"}, .failure = NoRecordsReply(1, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return EmptyListReply();
            const std::string sjtype = request.S("sjtype");
            const PeriodKind kind = sjtype == "2"   ? PeriodKind::Quarter
                                    : sjtype == "3" ? PeriodKind::Year
                                                    : PeriodKind::Month;
            const bool byProduct = request.S("lxtype") == "2";
            const PeriodRange range = ReadPeriodRange(kind, sdate, edate);
            const auto entities = SumByPeriod(
                db(), Receipts(range, request.S("gysdm"), request.S("spdm"), byProduct), kind, range.periods);
            if (entities.empty()) return EmptyListReply();

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = byProduct ? ProductRows(range, entities) : SupplierRows(range, entities);
            return reply;
        });
    }

private:
    // Per supplier: the amount of each period.
    static Json SupplierRows(const PeriodRange& range, const std::vector<EntityPeriods>& entities) {
        const NameDicPtr names = NameDictionary(NameSource::Suppliers);
        std::vector<std::string> columns;
        for (const Period& p : range.periods) columns.push_back(PeriodName(range.kind, p));

        Json records = Json::array();
        std::int64_t n = 0;
        for (const EntityPeriods& entity : entities) {
            ++n;
            std::vector<PeriodCell> cells;
            for (const auto& sums : entity.sums) cells.push_back(sums ? PeriodCell::Of(sums->amount) : PeriodCell{});

            // The names of a row are distinct: members are appended unsearched.
            Json data = Json::object(), ratios = Json::object();
            data.reserve(cells.size() + 3);
            ratios.reserve(cells.size() + 3);
            data.appendMember("gysmc", NameOf(*names, entity.code));
            ratios.appendMember("gysmc", kRatioName);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                data.appendMember(columns[i], cells[i].text);
                ratios.appendMember(columns[i], i == 0 ? std::string() : RatioText(cells[i - 1], cells[i]));
            }
            Number(data, ratios, n);
            records.push_back(std::move(data));
            records.push_back(std::move(ratios));
        }
        return records;
    }

    // Per product: quantity, unit price and amount of each period. The
    // cells hold the sums as their texts show them; the price is left empty
    // where the quantity is 0.
    static Json ProductRows(const PeriodRange& range, const std::vector<EntityPeriods>& entities) {
        const NameDicPtr names = NameDictionary(NameSource::Products);
        static constexpr const char* kSuffixes[] = {"_sl", "_dj", "_je"};
        std::vector<std::string> columns;  // three per period, in that order
        for (const Period& p : range.periods)
            for (const char* suffix : kSuffixes) columns.push_back(PeriodName(range.kind, p) + suffix);

        Json records = Json::array();
        std::int64_t n = 0;
        for (const EntityPeriods& entity : entities) {
            ++n;
            std::vector<PeriodCell> cells;
            for (const auto& sums : entity.sums) {
                if (!sums) {
                    cells.insert(cells.end(), 3, PeriodCell{});
                    continue;
                }
                cells.push_back(PeriodCell::Shown(sums->quantity));
                cells.push_back(sums->quantity != 0 ? PeriodCell::Shown(sums->amount / sums->quantity) : PeriodCell{});
                cells.push_back(PeriodCell::Shown(sums->amount));
            }

            // The names of a row are distinct: members are appended unsearched.
            Json data = Json::object(), ratios = Json::object();
            data.reserve(cells.size() + 3);
            ratios.reserve(cells.size() + 3);
            data.appendMember("spmc", NameOf(*names, entity.code));
            ratios.appendMember("spmc", kRatioName);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                data.appendMember(columns[i], cells[i].text);
                // The same measure of the period before: three columns back.
                ratios.appendMember(columns[i], i < 3 ? std::string() : RatioText(cells[i - 3], cells[i]));
            }
            Number(data, ratios, n);
            records.push_back(std::move(data));
            records.push_back(std::move(ratios));
        }
        return records;
    }

    // The n-th pair: the data row numbered n at id 2n - 1, its ratio row
    // unnumbered at id 2n.
    static void Number(Json& data, Json& ratios, std::int64_t n) {
        data.appendMember("xh", std::to_string(n));
        data.appendMember("id", std::to_string(2 * n - 1));
        ratios.appendMember("xh", "");
        ratios.appendMember("id", std::to_string(2 * n));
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
