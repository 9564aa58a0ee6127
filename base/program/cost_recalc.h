// One recomputation of the monthly average unit costs (t01a29) on the cost
// thread's own connection, and the two loads the thread publishes from:
// the system period (t01a30) and the cost dictionary (SpCbDic).
//
// A run reads, in one read transaction (a snapshot of the book, taking no
// write lock): the system period, the closings stored for the month before
// the changed one, the products, the movements of the view CalculateCbJj
// from the changed month on (all of them in a full run), summed per product
// and month, and the first and last date of the book's stock movements
// (IODepotDetails, transfers included). It computes the costs with
// ComputeMonthlyCosts (base/book/monthly_costs.h) and writes, in one write
// transaction, one row per product and month (an upsert on the table's
// unique key) and the system period's end.
//
//   - Changed month M (from a date 'yyyy-mm-dd'): every product starts at the
//     closing of its latest stored month before M (the opening row "190001"
//     counts); the months M .. E are written. When nothing is stored before
//     M there is nothing to start from, and the run is a full run.
//   - Full run (""): every product starts at nothing and takes the openings
//     (month "190001"), then every month from S, the first of January of
//     the current year or the system period's start when that is later, to
//     E; from the first movement instead when that is earlier than S, so
//     movements of every earlier year count. Stored rows of months outside
//     that list are removed: they belong to documents that no longer exist,
//     and a later run could start from them.
//   - E: three months after the book's last movement (without one, after
//     today or, when later, the changed month, the month before S in a full
//     run), or the system period's end when that is later, in both kinds of
//     run; never before M, never after 9999-12 (no date falls later). The
//     system period's end is moved to the last day of E's month when it
//     ends earlier.
//   - A movement dated before the openings' month (a kept book may hold
//     one) counts in it, as the openings do.
//
//   - The marks of changed movements (cost_run_marks: the product and
//     month of each line a save wrote, changed or removed, as it was and as
//     it is) are all taken by the run that read them, in its write
//     transaction; a run from a changed month reaches back to the earliest
//     month marked. Where every product has its cell of E (no new product,
//     E not moved on), a run from a changed month reads, computes and
//     writes only the products marked: a product's costs follow from its
//     own movements alone, and every other product's cells are those an
//     earlier run stored. Without a mark (a change that marks none), or
//     with very many products marked, it costs every product.
//
// A run from a changed month stores exactly what a full run stores for the
// same book: both follow one rule per month (ComputeMonthlyCosts) and reach
// the same last month.
//
// A read that fails aborts the run before anything is written; a write that
// fails rolls the whole run back. Either way the result says why, and the
// stored costs are as before.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

class TORVO_BaseDataModule;

// One row of t01a29 as stored: its product and month as written there, and
// its unit cost (nothing for NULL).
struct StoredUnitCost {
    std::string spdm, months;
    std::optional<double> cost;
};

struct CostRunResult {
    enum class Stage { Read, Compute, Write, Done };
    Stage stage = Stage::Read;  // Done: the costs were committed
    bool done() const { return stage == Stage::Done; }
    std::string failure;  // what failed, when not done

    bool fullRun = false;
    // A run from a changed month of only the products whose movements
    // changed (marked), which every other product's stored costs equal.
    bool markedOnly = false;
    std::string firstMonth, lastMonth;  // the months written ("190001" first in a full run)
    std::size_t products = 0;
    std::size_t movementLines = 0;  // movement lines read
    std::size_t movementRows = 0;   // their sums per product and month
    std::size_t rowsWritten = 0;   // rows inserted or changed
    // A run from a changed month: the rows it inserted or changed, as
    // stored, which the published dictionary takes in place of a reload.
    // A full run, which also removes rows, keeps none.
    std::vector<StoredUnitCost> changedCosts;
    double readSeconds = 0, computeSeconds = 0, writeSeconds = 0;
};

// Recomputes the monthly costs from the month of `fromDate` ('yyyy-mm-dd',
// a time after it ignored), or from the opening when it is "" or no date.
CostRunResult RecalcMonthlyCost(TORVO_BaseDataModule& db, const std::string& fromDate);

// Publishes the system period (SetSystemPeriod) from the row of t01a30 with
// the smallest id: its start a1 and end a2, each only when set. False when
// there is no row or it cannot be read.
bool LoadSystemPeriod(TORVO_BaseDataModule& db);

// Reads t01a29 whole into a new cost dictionary and swaps it in
// (PublishCosts). False, leaving the published dictionary as it was, when
// the table cannot be read.
bool LoadCostDictionary(TORVO_BaseDataModule& db);

// Brings the published cost dictionary up to the rows a run from a changed
// month inserted or changed (CostRunResult::changedCosts): a copy takes
// them and is swapped in, so that a reader keeps the snapshot it holds; it
// shares the months of every product without a change. The dictionary then
// holds what LoadCostDictionary would read.
void PublishChangedCosts(const std::vector<StoredUnitCost>& changed);

}  // namespace orvo
