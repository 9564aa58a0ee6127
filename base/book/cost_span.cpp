// A reader's span of months of changed unit costs: the changed products'
// sales lines and terminal flow lines read once for every month of the
// span, which the families' cost rebuilds of those months take their rows
// from (totals_internal.h).
#include <string>
#include <utility>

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
    // each with the date the month's rebuild bounds it by (d), the sales
    // lines first, each arm as the month's rows of a few changed products
    // read it, by product; a sales line with its head's key in the index
    // the month's rows of many products are read along (t03a01_list, then
    // the head's and the line's rowids).
    const SqlParams params{spanFamily, spanFirst, spanLast, spanFirst + "-01", NextMonth(spanLast) + "-01"};
    spanFilled = EmptyScratchTable(db, "cost_span",
                                   "arm, d, src, t, kh, sp COLLATE NOCASE, zy, sl, je, cm, kt COLLATE NOCASE, kd, "
                                   "kk COLLATE NOCASE, kb COLLATE NOCASE, k2, k3, k4, k5, k6, kr, lr") &&
                 db.ExeSQL(std::string("INSERT INTO temp.cost_span (arm, d, src, t, kh, sp, zy, sl, je, cm, "
                                       "kt, kd, kk, kb, k2, k3, k4, k5, k6, kr, lr) "
                                       "SELECT 'xs', a.djdate, 'xs', a.djtypebh, a.khdm, b.spdm, b.zydm, "
                                       "ifnull(b.a1, 0), ifnull(b.a1, 0) * ifnull(b.a2, 0), strftime('%Y%m', a.djdate), "
                                       "a.djtypebh, a.djdate, a.khdm, a.djbh, a.a2, a.a3, a.a4, a.a5, a.a6, a.rowid, "
                                       "b.rowid FROM ") + kSpanProducts +
                               " p CROSS JOIN t03a02 b ON b.spdm = p.spdm CROSS JOIN t03a01 a ON a.djbh = b.djbh "
                               "WHERE a.djtypebh IN ('201', '202', '203') AND a.djdate >= ?4 AND a.djdate < ?5",
                           params) &&
                 db.ExeSQL(std::string("INSERT INTO temp.cost_span (arm, d, src, t, kh, sp, zy, sl, je, cm) "
                                       "SELECT 'lx', l.psdate, 'lx', h.djtypebh, l.khdm, h.spdm, l.zydm, "
                                       "ifnull(l.a1, 0), ifnull(l.a1, 0) * ifnull(l.a2, 0), strftime('%Y%m', h.djdate) "
                                       "FROM ") + kSpanProducts +
                               " p CROSS JOIN t03a08 h ON h.spdm = p.spdm CROSS JOIN t03a09 l ON l.djbh = h.djbh "
                               "WHERE l.lx = '0' AND l.psdate >= ?4 AND l.psdate < ?5",
                           params);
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
