// What the receivables query and the customer statement share: the
// movements of customer receivables (the view ShouldCollection), the
// filters a page sets on them and the date range they cover.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "base/book/month_totals.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "common/json.h"

namespace orvo::accounts {

// The change a movement makes to the receivable balance, over the view's
// columns: sales raise it, returns lower it (their xsje is positive),
// discounts and receipts lower it, adjustments raise or lower it. The
// opening amount qcys is non-zero on opening entries only.
inline constexpr const char* kBalanceChange = kReceivableBalanceChange;

// The page's filters on the movements: "khdm" a customer, or "_" + code for
// a category and every customer below it; "spdm" a product; "zydm" a
// salesman, "-1" for movements without one.
inline Filters MovementFilters(const Json& request) {
    Filters f;
    f.customer("khdm", request.S("khdm")).equals("spdm", request.S("spdm")).salesman("zydm", request.S("zydm"));
    return f;
}

// The range the page asks for: nothing when a bound is missing or the range
// is empty (edate before sdate); a bound that is no date is a malformed
// request.
struct DateRange {
    std::string sdate, edate;
};
inline std::optional<DateRange> RangeOf(const Json& request) {
    const std::string from = request.S("sdate"), to = request.S("edate");
    if (from.empty() || to.empty()) return std::nullopt;
    const auto s = DocumentDate(from), e = DocumentDate(to);
    if (!s || !e) throw MalformedRequest("no date range: " + from + " " + to);
    if (*e < *s) return std::nullopt;
    return DateRange{*s, *e};
}

// Whether the stored monthly totals per customer (receivable_month_totals)
// can stand for the movements: they are not kept per product or salesman,
// and the range starts after the openings' month, so that the openings lie
// in the whole months before it.
inline bool TotalsServe(const Json& request, const DateRange& range) {
    return request.S("spdm").empty() && request.S("zydm").empty() && range.sdate >= "1900-02-01";
}

// Whether the movements (under the filter `filter` with its `filterParams`)
// hold nothing in the range's last month after its end: the month's stored
// totals are then the range's days of it (a range that ends today).
inline bool NothingAfter(TORVO_BaseDataModule& db, const DateRange& range, const std::string& filter,
                         const SqlParams& filterParams) {
    SqlParams params{range.edate, NextMonth(range.edate.substr(0, 7)) + "-01"};
    params.insert(params.end(), filterParams.begin(), filterParams.end());
    DataSet found;
    const int n = db.ExeSQL(found, "SELECT 1 FROM ShouldCollection WHERE djdate > ? AND djdate < ?" + filter + " LIMIT 1",
                            params);
    if (n < 0) throw std::runtime_error("cannot read the movements after the range");
    return n == 0;
}

// A derived table (khdm, q, xs, th, yh, hk, zj, js, c): q the change to the
// balance of the movements before the range, the others the columns of the
// range's movements (sales, returns, discounts, receipts, adjustments up and
// down), c counting the movements before and in the range (a customer's
// total c is above zero when it has any). Whole years before the range's
// year come from the stored yearly sums, whole months from the stored
// monthly totals, each stored row adding its sums and what they leave out;
// the days at either end from the view. A month the range cuts is read from
// its stored total less the days outside the range when those are fewer
// than the days inside, or when they hold nothing (`nothingAfter`, for the
// last month: NothingAfter): the days of the first month before the range
// are read for q in any case. `withPeriod` false leaves the range's own
// movements out. `filter` (an AND clause on khdm) and its `filterParams`
// apply to every part; the parameters are appended to `params`. Read it
// through ReadStoredTotals (the receivables' family).
inline std::string MovementSums(const DateRange& range, bool withPeriod, const std::string& filter,
                                const SqlParams& filterParams, SqlParams& params, bool nothingAfter = false) {
    const std::string firstMonth = range.sdate.substr(0, 7), lastMonth = range.edate.substr(0, 7);
    const std::string firstYear = firstMonth.substr(0, 4) + "-01";
    const int firstDay = std::stoi(range.sdate.substr(8, 2)), lastDay = std::stoi(range.edate.substr(8, 2));
    const int daysAfter = nothingAfter ? 0 : DaysIn(lastMonth) - lastDay;
    // Whether the range's first and last months come from their stored
    // totals: the first month's days before the range are read anyway, so
    // it does whenever the range runs past it; the last month when the days
    // after the range are fewer than those in it.
    const bool lastStored =
        withPeriod && daysAfter < (firstMonth == lastMonth ? lastDay - firstDay + 1 : lastDay);
    const bool firstStored = withPeriod && (firstMonth != lastMonth || lastStored);
    const std::string storedFirst = firstStored ? firstMonth : NextMonth(firstMonth);
    const std::string storedLast = withPeriod ? (lastStored ? lastMonth : PreviousMonth(lastMonth)) : "0000-00";
    auto bind = [&](std::initializer_list<std::string> values) {
        params.insert(params.end(), values.begin(), values.end());
        params.insert(params.end(), filterParams.begin(), filterParams.end());
    };
    // The stored years before the range's year (q), each row twice: its
    // sum (k 0) and what the sum leaves out (k 1).
    std::string sql =
        "SELECT khdm, CASE WHEN k THEN chg_low ELSE chg END AS q, 0.0 AS xs, 0.0 AS th, 0.0 AS yh, 0.0 AS hk, "
        "0.0 AS zj, 0.0 AS js, CASE WHEN k THEN 0 ELSE n END AS c "
        "FROM (SELECT * FROM receivable_year_totals WHERE months < ?" + filter + "), "
        "(SELECT 0 AS k UNION ALL SELECT 1)";
    bind({firstYear});
    // The stored months of that year before the range's first month (q),
    // and those of the range (p).
    sql +=
        " UNION ALL SELECT khdm, CASE WHEN p THEN 0.0 WHEN k THEN chg_low ELSE chg END AS q, "
        "CASE WHEN NOT p THEN 0.0 WHEN k THEN xs_low ELSE xs END AS xs, "
        "CASE WHEN NOT p THEN 0.0 WHEN k THEN th_low ELSE th END AS th, "
        "CASE WHEN NOT p THEN 0.0 WHEN k THEN yh_low ELSE yh END AS yh, "
        "CASE WHEN NOT p THEN 0.0 WHEN k THEN hk_low ELSE hk END AS hk, "
        "CASE WHEN NOT p THEN 0.0 WHEN k THEN zj_low ELSE zj END AS zj, "
        "CASE WHEN NOT p THEN 0.0 WHEN k THEN js_low ELSE js END AS js, "
        "CASE WHEN k THEN 0 ELSE n END AS c "
        "FROM (SELECT *, months >= ? AS p FROM receivable_month_totals "
        "WHERE months >= ? AND (months < ? OR months BETWEEN ? AND ?)" +
        filter + "), (SELECT 0 AS k UNION ALL SELECT 1)";
    bind({storedFirst, firstYear, firstMonth, storedFirst, storedLast});
    // The movements of the days `dates` selects ("djdate >= ? AND djdate <
    // ?" and the like, between `from` and `to`): their change to the balance
    // as q when `opening`, their columns added (sign "") or taken off a
    // stored month (sign "0.0 - "), or none (no sign), and each counted as
    // `count` (1, or 0 or -1 for a day a stored month counts).
    auto days = [&](bool opening, const char* sign, const char* count, const char* dates, const std::string& from,
                    const std::string& to) {
        std::string period = "0.0, 0.0, 0.0, 0.0, 0.0, 0.0";
        if (sign) {
            const std::string s = sign;
            period = s + "CASE WHEN djtypebh IN ('201', '202') THEN xsje ELSE 0.0 END, " + s +
                     "CASE WHEN djtypebh = '203' THEN xsje ELSE 0.0 END, " + s + "hkyh, " + s + "hkje, " + s +
                     "yszj, " + s + "ysjs";
        }
        sql += std::string(" UNION ALL SELECT khdm, ") + (opening ? kBalanceChange : "0.0") + ", " + period + ", " +
               count + " FROM ShouldCollection WHERE " + dates + filter;
        bind({from, to});
    };
    // The days of the first month before the range.
    if (firstDay != 1)
        days(true, firstStored ? "0.0 - " : nullptr, firstStored ? "0" : "1", "djdate >= ? AND djdate < ?",
             firstMonth + "-01", range.sdate);
    if (!withPeriod) return "(" + sql + ")";
    if (!firstStored) {
        // The range lies within one month and is read as it is.
        days(false, "", "1", "djdate >= ? AND djdate <= ?", range.sdate, range.edate);
    } else if (!lastStored) {
        days(false, "", "1", "djdate >= ? AND djdate <= ?", lastMonth + "-01", range.edate);
    } else if (daysAfter > 0) {
        // The days of the last month after the range.
        days(false, "0.0 - ", "-1", "djdate > ? AND djdate < ?", range.edate, NextMonth(lastMonth) + "-01");
    }
    return "(" + sql + ")";
}

// The frame of both lists: a request that is no JSON answers "Records" "{}"
// with the bad-input reply, a failure the list's failure reply.
inline ActionFrame ListFrame() {
    return {.badInput = NoRecordsReply(2, msg::kBadInput), .failure = NoRecordsReply(1, "取得失败")};
}

}  // namespace orvo::accounts
