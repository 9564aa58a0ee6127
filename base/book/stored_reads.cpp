/*
 * Turns a reader's description of the stored totals it needs into the refreshes that bring them up
 * to date. The builders only fill in a TotalsRead; no refresh runs until BringUpToDate walks the
 * list. Separately, a per-thread count tells whether a stored read is in progress.
 */
#include "base/book/stored_reads.h"

#include "base/book/totals_families.h"

namespace orvo {

namespace {

// A count rather than a flag, so reads can nest: with two open it is 2, and after the inner one
// ends it is 1, still open.
thread_local int openReads = 0;

}  // namespace

TotalsRead LedgerTotals() { return {}; }

TotalsRead FamilyTotals(AnalysisTotals family, std::string firstMonth, std::string lastMonth) {
    return {TotalsRead::Of::Family, family, std::move(firstMonth), std::move(lastMonth)};
}

TotalsRead ProfitPeriodTotals(std::string firstMonth, std::string lastMonth) {
    return {TotalsRead::Of::ProfitPeriod, AnalysisTotals::Profit, std::move(firstMonth), std::move(lastMonth)};
}

const std::vector<std::string>& LedgerStoredTables() {
    static const std::vector<std::string> tables = {"pl_day_totals",    "pl_month_totals",    "bs_day_totals",
                                                    "bs_month_totals",  "money_day_totals",   "accrual_day_totals",
                                                    "sales_cost_quantities"};
    return tables;
}

std::vector<std::string> StoredTotalTables() {
    // A copy, so the family tables appended below stay out of the shared static list.
    std::vector<std::string> tables = LedgerStoredTables();
    for (const TotalsFamily& family : TotalsFamilies())
        for (const FamilyTable& table : family.stored) tables.emplace_back(table.name);
    return tables;
}

bool BringUpToDate(TORVO_BaseDataModule& db, const std::vector<TotalsRead>& reads) {
    for (const TotalsRead& read : reads) {
        // Stays false for a kind no case handles, which then counts as a failure.
        bool done = false;
        switch (read.of) {
            case TotalsRead::Of::Ledger: done = RefreshMonthTotals(db); break;
            case TotalsRead::Of::Family:
                done = RefreshAnalysisTotals(db, read.family, read.firstMonth, read.lastMonth);
                break;
            case TotalsRead::Of::ProfitPeriod: done = RefreshProfitTotals(db, read.firstMonth, read.lastMonth); break;
        }
        // Later reads are not refreshed; refreshes already done are not undone here.
        if (!done) return false;
    }
    return true;
}

StoredRead::StoredRead() { ++openReads; }
StoredRead::~StoredRead() { --openReads; }
bool StoredReadOpen() { return openReads > 0; }

}  // namespace orvo
