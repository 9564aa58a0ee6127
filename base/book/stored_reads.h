// The one way a reader reaches stored totals: it names what it reads (the
// ledger's day and month totals, a family's months, the profit analyses'
// period), and ReadStoredTotals brings those up to date and then runs the
// reader's statements. The refresh and the read travel together, so no
// reader reads rows left stale by a forgotten refresh, and none refreshes
// what it does not read.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/book/month_totals.h"

namespace orvo {

// What a reader reads of the stored totals.
struct TotalsRead {
    enum class Of { Ledger, Family, ProfitPeriod };
    Of of = Of::Ledger;
    AnalysisTotals family = AnalysisTotals::Receivables;  // for Of::Family
    std::string firstMonth, lastMonth;                    // 'yyyy-mm'
};

// The ledger's day and month totals (RefreshMonthTotals).
TotalsRead LedgerTotals();
// A family's whole months [firstMonth, lastMonth], by default every month
// (RefreshAnalysisTotals).
TotalsRead FamilyTotals(AnalysisTotals family, std::string firstMonth = "", std::string lastMonth = "9999-12");
// The profit analyses' whole months [firstMonth, lastMonth] with the rate
// keys of every month up to lastMonth (RefreshProfitTotals).
TotalsRead ProfitPeriodTotals(std::string firstMonth, std::string lastMonth);

// The tables the ledger's refresh keeps: its day and month totals and the
// sold quantities its cost legs are built from. With every family's stored
// tables (TotalsFamilies) they are every stored total of the book.
const std::vector<std::string>& LedgerStoredTables();
// Every stored total's table: the ledger's, then each family's.
std::vector<std::string> StoredTotalTables();

// Brings up to date what `reads` name, in order. False when a refresh
// fails.
bool BringUpToDate(TORVO_BaseDataModule& db, const std::vector<TotalsRead>& reads);

// The default failure of ReadStoredTotals.
class StoredTotalsFailed : public std::runtime_error {
public:
    StoredTotalsFailed() : std::runtime_error("the monthly totals could not be refreshed") {}
};

// While alive, the thread is reading stored totals through ReadStoredTotals
// (a counter: the check of the tests asks StoredReadOpen on each statement
// run; in the program it costs an increment).
class StoredRead {
public:
    StoredRead();
    ~StoredRead();
    StoredRead(const StoredRead&) = delete;
    StoredRead& operator=(const StoredRead&) = delete;
};
bool StoredReadOpen();

// Brings what `reads` name up to date, then answers what `read` answers.
// When a refresh fails, throws Failure (a reader's own failure, as its
// reply to a failed statement asks) and runs nothing of `read`. An empty
// `reads` runs `read` alone: a reader whose request reads no stored totals
// says so with the same call.
template <class Failure = StoredTotalsFailed, class Read>
decltype(auto) ReadStoredTotals(TORVO_BaseDataModule& db, const std::vector<TotalsRead>& reads, Read&& read) {
    const StoredRead reading;
    if (!BringUpToDate(db, reads)) throw Failure();
    return std::forward<Read>(read)();
}

}  // namespace orvo
