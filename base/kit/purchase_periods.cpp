#include "base/kit/purchase_periods.h"


#include "base/book/stored_reads.h"
#include "base/kit/kit.h"

namespace orvo {

PeriodSource PurchaseReceipts(const std::string& firstDay, const std::string& lastDay, const std::string& gysdm,
                              const std::string& spdm, bool byProduct) {
    if ((byProduct ? gysdm : spdm).empty()) {
        // The months bound the rows but lead no index: the rows are read in
        // the order of the index led by the entity and code.
        Filters filters;
        filters.add("t.entity = ?", {std::string(byProduct ? "spdm" : "gysdm")})
            .add("+t.months >= ?", {firstDay.substr(0, 7)})
            .add("+t.months <= ?", {lastDay.substr(0, 7)})
            .equals("t.code", byProduct ? spdm : gysdm);
        return {.from = "purchase_month_totals t" + filters.where(),
                .params = filters.params(),
                .entity = "t.code",
                .date = "t.months",
                .quantity = "t.sl",
                .amount = "t.je",
                .monthly = true,
                .quantityLow = "t.sl_low",
                .amountLow = "t.je_low",
                // Every code of the entity is read along the index as
                // the rows stand; one code is picked out by the grouping.
                .indexOrder = (byProduct ? spdm : gysdm).empty(),
                .reads = {FamilyTotals(AnalysisTotals::Purchases)}};
    }
    // A supplier filter applies to the heads, a product filter to the lines.
    Filters filters;
    filters.add("a.djtypebh = '101'")
        .dateRange("a.djdate", firstDay, lastDay)
        .equals("a.gysdm", gysdm)
        .equals("b.spdm", spdm);
    return {.from = "t02a01 a JOIN t02a02 b ON b.djbh = a.djbh" + filters.where(),
            .params = filters.params(),
            .entity = byProduct ? "b.spdm" : "a.gysdm",
            .date = "a.djdate",
            .quantity = "ifnull(b.a1, 0)",
            .amount = "ifnull(b.a1, 0) * ifnull(b.a2, 0)"};
}

}  // namespace orvo
