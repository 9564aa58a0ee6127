/*
 * Builds SQL text for derived tables and, in step with it, the list of values for its
 * placeholders. SplitByMonths cuts a period into a run of months and two ends of days, and Parts
 * joins their SELECTs with UNION ALL, so rows that happen to be equal all still count.
 */
#include "base/book/totals_sources.h"

#include <string>
#include <utility>

#include "base/book/months.h"

namespace orvo {

namespace {

// The parts of a period: the totals' months, then the day totals' days at
// each end. Every part carries the same account condition, its parameters
// bound at each place. With `skipEmpty` an end without days is left out.
std::string Parts(const MonthSplit& s, const std::string& totals, const std::string& totalColumns,
                  const std::string& days, const std::string& dayColumns, const std::string& accounts,
                  const SqlParams& accountParams, SqlParams& params, bool skipEmpty,
                  const std::string& dayGroup = "") {
    // The brackets keep an OR inside the condition from escaping the date bounds.
    const std::string cond = accounts.empty() ? "" : " AND (" + accounts + ")";
    auto add = [&](const std::string& a, const std::string& b) {
        params.insert(params.end(), {a, b});
        params.insert(params.end(), accountParams.begin(), accountParams.end());
    };
    // Values are bound by position, so each add has to match the text: two dates first, then the
    // condition's own values.
    add(s.firstMonth, s.lastMonth);
    std::string sql = "(SELECT " + totalColumns + " FROM " + totals + " WHERE months BETWEEN ? AND ?" + cond;
    for (const auto& [first, last] : {std::pair{s.headFirst, s.headLast}, std::pair{s.tailFirst, s.tailLast}}) {
        // An end without days has its first day after its last. Left in, it matches no row, so
        // dropping it changes the text and not the result.
        if (skipEmpty && first > last) continue;
        add(first, last);
        sql += " UNION ALL SELECT " + dayColumns + " FROM " + days + " WHERE djdate >= ? AND djdate <= ?" + cond +
               dayGroup;
    }
    return sql + ")";
}

}  // namespace

std::string PlRowsOver(const std::string& first, const std::string& last, const std::string& accounts,
                       SqlParams& params) {
    if (first.empty() && last.empty()) {
        const std::string cond = accounts.empty() ? "" : " WHERE " + accounts;
        return "(SELECT bh, kmdm, je FROM pl_month_totals" + cond + ")";
    }
    return Parts(SplitByMonths(first, last), "pl_month_totals", "bh, kmdm, je", "pl_day_totals", "bh, kmdm, je",
                 accounts, {}, params, false);
}

std::string GlBsUpTo(const std::string& last, const std::string& accounts, SqlParams& params) {
    // Only the unbounded case is handed on: with a date, this overload keeps ends without days in
    // the text, so the statement takes six dates whatever the period.
    if (last.empty()) return GlBsUpTo(last, accounts, {}, params);
    return Parts(SplitByMonths(kEarliestDay, last), "bs_month_totals",
                 "bh, kmdm, qc, dr, cr, n", "bs_day_totals", "bh, kmdm, qc, dr, cr, n", accounts, {}, params, false);
}

std::string GlBsUpTo(const std::string& last, const std::string& accounts, const SqlParams& accountParams,
                     SqlParams& params) {
    if (last.empty()) {
        const std::string cond = accounts.empty() ? "" : " WHERE " + accounts;
        params.insert(params.end(), accountParams.begin(), accountParams.end());
        return "(SELECT bh, kmdm, qc, dr, cr, n FROM bs_month_totals" + cond + ")";
    }
    return Parts(SplitByMonths(kEarliestDay, last), "bs_month_totals",
                 "bh, kmdm, qc, dr, cr, n", "bs_day_totals", "bh, kmdm, qc, dr, cr, n", accounts, accountParams,
                 params, true);
}

std::string StoredMonthSums(const std::string& table, const std::string& where, const std::string& leading) {
    // Unless empty, leading has to end in a comma, as qc follows it directly; the name v comes
    // from the first SELECT.
    return "SELECT " + leading + "qc AS v FROM " + table + where + " UNION ALL SELECT " + leading + "qc_low FROM " +
           table + where;
}

std::string GlBsMonths(const std::string& first, const std::string& last, const std::string& accounts,
                       const SqlParams& accountParams, SqlParams& params) {
    // The unnamed day expressions take their column names from the month SELECT. A day 2024-03-15
    // falls under 2024-03, and GROUP BY 1 groups on that text.
    return Parts(SplitByMonths(first, last), "bs_month_totals", "months, bh, kmdm, qc, dr, cr, n", "bs_day_totals",
                 "substr(djdate, 1, 7), bh, kmdm, total(qc), total(dr), total(cr), sum(n)", accounts,
                 accountParams, params, true, " GROUP BY 1, bh, kmdm");
}

}  // namespace orvo
