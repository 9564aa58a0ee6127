// A reader's span of months of changed unit costs: the changed products'
// sales lines and terminal flow lines read once for every month of the
// span, which the families' cost rebuilds of those months take their rows
// from (totals_internal.h).
#include <string>
#include <string_view>
#include <utility>

#include "base/book/pure_sales.h"
#include "base/book/row_matcher.h"
#include "base/book/totals_internal.h"

namespace orvo::totals_detail {

namespace {

// The span open on this thread's connection (one at a time), and whether
// its rows were read.
thread_local TORVO_BaseDataModule* spanDb = nullptr;
thread_local std::string spanFamily, spanFirst, spanLast;
thread_local bool spanFilled = false;

// The products the family marked in the span, once each, in the order of
// the marks' key, so that a month's rows come in the order its own marks
// give them.
constexpr char kSpanProducts[] =
    "(SELECT spdm FROM cost_stale_products WHERE family = ?1 AND months BETWEEN ?2 AND ?3 GROUP BY spdm "
    "ORDER BY spdm)";

}  // namespace

CostSpan::CostSpan(TORVO_BaseDataModule& db, std::string family, std::string firstMonth, std::string lastMonth) {
    spanDb = &db;
    spanFamily = std::move(family);
    spanFirst = std::move(firstMonth);
    spanLast = std::move(lastMonth);
    spanFilled = false;
}

CostSpan::~CostSpan() {
    // The rows go with the span (they may be many); a failure leaves them
    // to the next span, which empties the table first.
    if (spanFilled) spanDb->ExeSQL("DELETE FROM temp.cost_span");
    spanDb = nullptr;
    spanFilled = false;
}

bool CostSpan::Covers(const TORVO_BaseDataModule& db, const std::string& family, const std::string& month) {
    return spanDb == &db && family == spanFamily && IsMonth(month) && month >= spanFirst && month <= spanLast;
}

bool CostSpan::Fill(TORVO_BaseDataModule& db) {
    if (spanFilled) return true;
    // The sales lines and the terminal flow lines of the marked products,
    // each with the date the month's rebuild bounds it by (d) and whether
    // it is a pure sale, the sales lines first, each arm as the month's
    // rows of a few changed products read it, by product; a sales line
    // with its head's key in the index the month's rows of many products
    // are read along (t03a01_list, then the head's and the line's rowids).
    // The sales lines are those of every sales type, which the sales
    // totals count; the pure sales' own condition marks theirs.
    const SqlParams params{spanFamily, spanFirst, spanLast, spanFirst + "-01", NextMonth(spanLast) + "-01"};
    spanFilled = EmptyScratchTable(db, "cost_span",
                                   "arm, d, src, t, kh, sp COLLATE NOCASE, zy, sl, je, cm, pure, kt COLLATE NOCASE, "
                                   "kd, kk COLLATE NOCASE, kb COLLATE NOCASE, k2, k3, k4, k5, k6, kr, lr");
    for (const pure_sales::Arm& arm : pure_sales::Arms()) {
        const bool sales = &arm == &pure_sales::SalesArm();
        const std::string date = arm.column("djdate");
        spanFilled = spanFilled &&
                     db.ExeSQL(std::string("INSERT INTO temp.cost_span (arm, d, src, t, kh, sp, zy, sl, je, cm, pure") +
                                   (sales ? ", kt, kd, kk, kb, k2, k3, k4, k5, k6, kr, lr" : "") + ") SELECT " +
                                   arm.column("src") + ", " + date + ", " +
                                   PureRowColumns([&](std::string_view name) { return arm.column(name); }) + ", (" +
                                   arm.rows + ")" +
                                   (sales ? ", h.djtypebh, h.djdate, h.khdm, h.djbh, h.a2, h.a3, h.a4, h.a5, h.a6, "
                                            "h.rowid, l.rowid"
                                          : "") +
                                   " FROM " + kSpanProducts + " p CROSS JOIN " + arm.byProduct("p.spdm") + " WHERE " +
                                   (sales ? "h.djtypebh IN ('201', '202', '203')" : arm.rows) + " AND " + date +
                                   " >= ?4 AND " + date + " < ?5",
                               params);
    }
    return spanFilled;
}

std::string CostSpan::RowsOf(const std::string& columns, const std::string& which, const std::string& products,
                             bool fewProducts) {
    // The month [?2, ?3) of the changed products of its marks, in the
    // order the month's own read gives them: a few products' rows by
    // product, as filled; many products' sales lines along the heads'
    // index, their flow lines after them by product (as the flow lines of
    // many products are read too).
    return "SELECT " + columns + " FROM temp.cost_span WHERE " + which + " AND d >= ?2 AND d < ?3 AND sp " +
           products +
           (fewProducts ? " ORDER BY rowid"
                        : " ORDER BY arm = 'lx', kt, kd, kk, kb, k2, k3, k4, k5, k6, kr, lr, rowid");
}

}  // namespace orvo::totals_detail
