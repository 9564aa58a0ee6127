/*
 * Prices products by month from a snapshot of the cost dictionary and sums report rows per group.
 * Both public functions reach a price through the same month lookup. The grouping settles its
 * result columns and checks the fields it needs first, then walks the source in group order,
 * gathering exact sums or last texts, and formats one row per group at the end. The result is
 * written only after that, so a missing field throws before it is touched.
 */
#include "base/book/costs.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "base/book/baseinfo.h"
#include "base/book/monthly_costs.h"
#include "base/book/text_table.h"
#include "base/module/orvo_global.h"
#include "common/exact_sum.h"
#include "common/json.h"

namespace orvo {

using detail::TextTable;
using detail::readTable;
using detail::resultDefs;
using detail::writeTable;
using detail::orderBy;
using detail::numberOf;

namespace {

bool inList(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sameFieldName(n, name); });
}

}  // namespace

namespace {

// GetMonthCBJJ over one snapshot of the cost dictionary.
const std::string& MonthCost(const PublishedCosts* costs, const std::string& spdm, const std::string& month) {
    // Static, so that a reference can be returned when no cost is found. The other references
    // point into the snapshot, which the caller must keep alive while it uses one.
    static const std::string kNone = "0";
    if (!costs) return kNone;
    const auto product = costs->find(spdm);
    if (product == costs->end() || !product->second) return kNone;
    const ProductCosts& months = *product->second;
    if (auto own = months.find(month); own != months.end()) return own->second;
    std::int64_t wanted = 0;
    // Months compare as numbers: with costs for 202401 and 202403, 202402 takes that of 202401,
    // while 202312 falls to the opening cost. A month that is no number goes straight to the
    // opening cost.
    if (parseInt64Text(month, wanted)) {
        const std::string* best = nullptr;
        std::int64_t bestMonth = 0;
        for (const auto& [key, cost] : months) {
            std::int64_t m = 0;
            if (key == kOpeningMonth || !parseInt64Text(key, m) || m >= wanted) continue;
            if (!best || m > bestMonth) {
                best = &cost;
                bestMonth = m;
            }
        }
        if (best) return *best;
    }
    if (auto opening = months.find(kOpeningMonth); opening != months.end()) return opening->second;
    return kNone;
}

}  // namespace

// Returns a copy, since the text found belongs to the snapshot held here. Each call fetches the
// snapshot anew; a loop over rows does better with one snapshot, as GetCBJE has it.
std::string GetMonthCBJJ(const std::string& spdm, const std::string& month) {
    const auto costs = GetSpCbDic();
    return MonthCost(costs.get(), spdm, month);
}

bool GetCBJE(const DataSet& source, DataSet& result, std::string_view groupField,
             const std::vector<std::string>& sumFields) {
    const TextTable src = readTable(source);
    const int fGroup = src.need(groupField);
    const bool costed = inList(sumFields, "cbje");
    int fSpdm = -1, fMonth = -1, fSl = -1;
    if (costed) {
        fSpdm = src.need("spdm");
        fMonth = src.need("month");
        fSl = src.need("sl");
    }
    // The index is dropped: the call is there to throw for a sum field the source lacks.
    for (const auto& f : sumFields)
        if (!sameFieldName(f, "cbje")) src.need(f);

    // Result fields: the source's, cbje moved to the end as a float field.
    std::vector<FieldDef> defs;
    for (const auto& d : src.defs)
        if (!sameFieldName(d.name, "cbje")) defs.push_back(d);
    defs = resultDefs(std::move(defs));
    // A cbje the source holds but the caller does not sum stays as well, with the text of the
    // group's last row.
    if (costed || src.find("cbje") >= 0) defs.push_back({"cbje", FieldType::Float, 0});

    struct Column {
        int source;  // -1: cbje, computed
        bool sum;
    };
    std::vector<Column> columns;
    for (const auto& d : defs) {
        const bool isCbje = sameFieldName(d.name, "cbje");
        // A computed cbje ignores the source's own cbje values. Only these columns use fSpdm,
        // fMonth and fSl, which stay -1 otherwise.
        if (isCbje && costed) columns.push_back({-1, true});
        else columns.push_back({src.find(d.name), inList(sumFields, d.name)});
    }

    struct Group {
        std::vector<std::string> texts;
        std::vector<ExactSum> sums;
    };
    // One snapshot of the costs for every row, each (product, month) cost
    // read once; the rows come ordered by group, so a group is looked up
    // only where the group value changes.
    const auto costs = GetSpCbDic();
    std::unordered_map<std::string, double> unitCosts;
    const auto unitCost = [&](const std::string& spdm, const std::string& month) {
        std::string key = spdm;
        // The separator keeps pairs apart: without it "A" with "1202401" and "A1" with "202401"
        // would share a key.
        key += '\x1f';
        key += month;
        auto it = unitCosts.find(key);
        if (it == unitCosts.end())
            it = unitCosts.emplace(std::move(key), numberOf(MonthCost(costs.get(), spdm, month))).first;
        return it->second;
    };
    std::map<std::string, Group> groups;
    Group* current = nullptr;
    const std::string* currentKey = nullptr;
    for (std::size_t r : orderBy(src, fGroup, false)) {
        const auto& row = src.rows[r];
        if (!currentKey || *currentKey != row[fGroup]) {
            // The pointer stays valid while other groups are added, as std::map does not move its
            // nodes.
            current = &groups[row[fGroup]];
            currentKey = &row[fGroup];
        }
        Group& g = *current;
        if (g.texts.empty()) {
            g.texts.assign(columns.size(), std::string());
            g.sums.assign(columns.size(), ExactSum());
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& col = columns[c];
            if (col.source < 0) {
                // Lines of 3 at 2.5 and 2 at 4 give 7.5 + 8 = 15.5. The cost is that of the row's
                // own month, so one group may mix months.
                g.sums[c].add(numberOf(row[fSl]) * unitCost(row[fSpdm], row[fMonth]));
            } else if (col.sum) {
                g.sums[c].add(numberOf(row[col.source]));
            } else {
                g.texts[c] = row[col.source];
            }
        }
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(groups.size());
    for (auto& [key, g] : groups) {
        std::vector<std::string> row(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c)
            row[c] = columns[c].sum ? formatNumber15(g.sums[c].value()) : std::move(g.texts[c]);
        rows.push_back(std::move(row));
    }
    writeTable(defs, rows, result);
    return true;
}

}  // namespace orvo
