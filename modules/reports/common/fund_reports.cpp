/*
 * Turns a report's request into SQL conditions and reads list pages, opening amounts and names for
 * it. A period becomes a condition text whose values are appended to a parameter list, so text and
 * values must be joined in the same order. A page is read either by one windowed statement over
 * the whole list, or from monthly parts that place it in the list, after which only days around it
 * are read and the counts and balances outside them are carried in. The money functions build on
 * stored totals, which the caller refreshes first.
 */
#include "modules/reports/common/fund_reports.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "base/book/month_totals.h"
#include "base/book/months.h"
#include "base/kit/account_tree.h"
#include "base/kit/analysis.h"
#include "base/kit/document.h"
#include "base/kit/names.h"

namespace orvo::fundreports {

ReportPeriod ReportPeriod::Read(const Json& request) {
    ReportPeriod p;
    const std::string first = request.S("sdate"), last = request.S("edate");
    if (first.empty() || last.empty()) return p;
    if (first == "0" && last == "0") {
        p.form = All;
        return p;
    }
    const auto from = DocumentDate(first);
    if (!from) throw NotADate(first);
    const auto to = DocumentDate(last);
    if (!to) throw NotADate(last);
    p.first = *from;
    p.last = *to;
    // Compared as text, which orders 'yyyy-mm-dd' like the calendar. Equal bounds make a Range of
    // one day; '2024-03-01' to '2024-02-28' is Reversed and keeps both bounds.
    p.form = p.last < p.first ? Reversed : Range;
    return p;
}

std::string ReportPeriod::opening(const std::string& column, SqlParams& params) const {
    if (form == All) return column + " <= '" + kOpeningDay + "'";
    params.emplace_back(first);
    return column + " < ?";
}

// For a Range the values go in as first, then last. They are the pair ReadMonthPage replaces with
// its own days, so its inner query has to begin its parameters with them.
std::string ReportPeriod::period(const std::string& column, SqlParams& params) const {
    if (form == All) return column + " > '" + kOpeningDay + "'";
    params.emplace_back(first);
    params.emplace_back(last);
    return column + " >= ? AND " + column + " <= ?";
}

namespace {
// The whole text must be consumed: '12a', ' 5', '+5' and a number too large for 64 bits fail. '-3'
// passes and is left to the caller's range test. `out` counts only on true.
bool WholeNumber(const std::string& text, std::int64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

// Both values fall back together: page '3' with Rows 'abc' gives page 1 of the default size.
// Within the limits their product is at most 10^18, which fits 64 bits.
std::pair<std::int64_t, std::int64_t> ReadLoosePage(const Json& request, std::int64_t defaultRows) {
    std::int64_t page = 0, rows = 0;
    // Pages beyond a billion rows are no page a list shows.
    if (!WholeNumber(request.S("page"), page) || !WholeNumber(request.S("Rows"), rows) || page < 1 || rows < 1 ||
        page > 1000000000 || rows > 1000000000)
        return {1, defaultRows};
    return {page, rows};
}

WindowPage ReadWindowPage(TORVO_BaseDataModule& db, const WindowQuery& query, std::int64_t offset,
                          std::int64_t limit) {
    WindowPage page;
    // Window sums are computed before LIMIT and OFFSET apply, so a balance includes the rows
    // skipped ahead of it: with start 100 and amounts 10, 20, 5, offset 2 and limit 1 read one row
    // with balance 135.
    std::string sql = "SELECT w.*, ? + sum(" + query.running + ") OVER (ORDER BY " + query.order +
                      " ROWS UNBOUNDED PRECEDING) AS " + query.runningAs + ", count(*) OVER () AS orvo_total";
    for (std::size_t i = 0; i < query.sums.size(); ++i)
        sql += ", total(" + query.sums[i].second + ") OVER () AS orvo_sum" + std::to_string(i);
    sql += " FROM (" + query.inner + ") w ORDER BY " + query.order + " LIMIT ? OFFSET ?";
    // Bound as the question marks stand in the text: start, the inner query's values, limit,
    // offset.
    SqlParams params;
    params.emplace_back(query.start);
    params.insert(params.end(), query.params.begin(), query.params.end());
    params.emplace_back(limit);
    params.emplace_back(offset);
    DataSet rows;
    if (analysis::Query(db, rows, sql, params) > 0) {
        rows.first();
        page.total = rows.field("orvo_total").asInteger();
        for (std::size_t i = 0; i < query.sums.size(); ++i)
            page.sums[query.sums[i].first] = rows.field("orvo_sum" + std::to_string(i)).asFloat();
        rows.removeField("orvo_total");
        for (std::size_t i = 0; i < query.sums.size(); ++i) rows.removeField("orvo_sum" + std::to_string(i));
        page.rows = std::move(rows);
        page.rows.first();
        return page;
    }
    // A page past the end: the totals of the whole list all the same.
    std::string count = "SELECT count(*) AS orvo_total";
    for (std::size_t i = 0; i < query.sums.size(); ++i)
        count += ", total(" + query.sums[i].second + ") AS orvo_sum" + std::to_string(i);
    DataSet totals;
    // Start, limit and offset are absent here, so the inner query's own parameters suffice. An
    // aggregate without GROUP BY gives one row even over an empty list, with count and sums 0.
    analysis::Query(db, totals, count + " FROM (" + query.inner + ") w", query.params);
    totals.first();
    page.total = totals.field("orvo_total").asInteger();
    for (std::size_t i = 0; i < query.sums.size(); ++i)
        page.sums[query.sums[i].first] = totals.field("orvo_sum" + std::to_string(i)).asFloat();
    page.rows = std::move(rows);
    return page;
}

namespace {

// Cuts at fixed positions, so the text has to be a full 'yyyy-mm-dd'; a 'yyyy-mm' month needs
// '-01' added first.
std::chrono::sys_days DayOf(const std::string& day) {
    using namespace std::chrono;
    return sys_days{year_month_day{year{std::stoi(day.substr(0, 4))}, month{unsigned(std::stoi(day.substr(5, 2)))},
                                   std::chrono::day{unsigned(std::stoi(day.substr(8, 2)))}}};
}

std::string TextOf(std::chrono::sys_days day) {
    const std::chrono::year_month_day d{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
    return text;
}

}  // namespace

WindowPage ReadMonthPage(TORVO_BaseDataModule& db, const WindowQuery& query, const std::vector<MonthPart>& parts,
                         const std::string& first, const std::string& last, std::int64_t offset,
                         std::int64_t limit) {
    using namespace std::chrono;
    WindowPage page;
    double runningAll = query.start;
    // Each key is set up front, so a period without parts still reports every sum as 0.
    for (std::size_t i = 0; i < query.sums.size(); ++i) page.sums[query.sums[i].first] = 0;
    for (const MonthPart& part : parts) {
        page.total += part.rows;
        runningAll += part.running;
        for (std::size_t i = 0; i < query.sums.size() && i < part.sums.size(); ++i)
            page.sums[query.sums[i].first] += part.sums[i];
    }
    // Past this guard the list has at least one row and the offset lies inside it, which keeps the
    // walks over `parts` below within range.
    if (limit <= 0 || offset < 0 || offset >= page.total) return page;
    const std::int64_t wanted = std::min(limit, page.total - offset);

    // The months holding the page's first and last rows, with the rows and
    // the running sum before the first and after the last.
    std::int64_t rowsBefore = 0, rowsAfter = 0;
    double runningBefore = query.start, runningAfter = 0;
    std::size_t from = 0;
    // With months of 10, 20 and 30 rows, offset 25 and limit 10, the page is places 25 to 34:
    // `from` stops at the second month and `to` stays at the third. Together they hold 50 rows, 25
    // to pass forward or 35 backward.
    while (rowsBefore + parts[from].rows <= offset) {
        rowsBefore += parts[from].rows;
        runningBefore += parts[from].running;
        ++from;
    }
    std::size_t to = parts.size() - 1;
    while (to > from && page.total - rowsAfter - parts[to].rows >= offset + wanted) {
        rowsAfter += parts[to].rows;
        runningAfter += parts[to].running;
        --to;
    }
    // Read from the start of the first month forward, or from the end of the
    // last one backward, whichever reaches the page over fewer rows; the
    // days read at first are those the months' mean rows a day ask for,
    // doubled until they hold the page.
    const sys_days periodFirst = DayOf(first), periodLast = DayOf(last);
    // Clipped to the period, which may begin or end inside a month.
    const sys_days fromFirst = std::max(periodFirst, DayOf(parts[from].month + "-01"));
    const year_month_day toMonth{DayOf(parts[to].month + "-01")};
    const sys_days toLast =
        std::min(periodLast, sys_days{year_month_day_last{toMonth.year(), month_day_last{toMonth.month()}}});
    const std::int64_t monthsRows = page.total - rowsBefore - rowsAfter;
    const std::int64_t forwardRows = offset + wanted - rowsBefore, backwardRows = page.total - rowsAfter - offset;
    const bool forward = forwardRows <= backwardRows;
    const double perDay = double(monthsRows) / double((toLast - fromFirst).count() + 1);
    // For 25 rows to pass where 50 rows lie in 61 days, 1.5 * 25 / (50 / 61) is 45.75, so 46 days
    // are tried first. The added 1 makes the length at least one day.
    std::int64_t length = std::int64_t(1.5 * double(forward ? forwardRows : backwardRows) / perDay) + 1;

    const std::string order = " OVER (ORDER BY " + query.order + ")";
    // A row's place in the list and its balance: counted from the rows
    // before the days read (forward), or from those after them (backward).
    const std::string balance = forward ? "? + " : "? - total(" + query.running + ") OVER () + ";
    const std::string place = forward ? "? + " : "? - count(*) OVER () + ";
    // The page is cut outside the subselect, because balances and places must be computed over all
    // rows of the days read before any are dropped.
    const std::string sql = "SELECT * FROM (SELECT w.*, " + balance + "sum(" + query.running + ") OVER (ORDER BY " +
                            query.order + " ROWS UNBOUNDED PRECEDING) AS " + query.runningAs + ", " + place +
                            "row_number()" + order + " - 1 AS orvo_at FROM (" + query.inner +
                            ") w) WHERE orvo_at >= ? AND orvo_at < ? ORDER BY orvo_at";
    for (;; length *= 2) {
        const sys_days daysFirst = forward ? fromFirst : std::max(periodFirst, toLast - days{length - 1});
        const sys_days daysLast = forward ? std::min(periodLast, fromFirst + days{length - 1}) : toLast;
        SqlParams params;
        if (forward) {
            params.emplace_back(runningBefore);
            params.emplace_back(rowsBefore);
        } else {
            params.emplace_back(runningAll - runningAfter);
            params.emplace_back(page.total - rowsAfter);
        }
        // A fresh copy each round, as the days change while the other inner values stay.
        SqlParams inner = query.params;
        inner[0] = TextOf(daysFirst);
        inner[1] = TextOf(daysLast);
        params.insert(params.end(), inner.begin(), inner.end());
        params.emplace_back(offset);
        params.emplace_back(offset + wanted);
        DataSet rows;
        const int found = analysis::Query(db, rows, sql, params);
        // Ends when the page is full or the days have reached the edge of the period, where a
        // longer span could find nothing more.
        if (found >= wanted || (forward ? daysLast >= periodLast : daysFirst <= periodFirst)) {
            rows.removeField("orvo_at");
            page.rows = std::move(rows);
            page.rows.first();
            return page;
        }
    }
}

std::string DayBefore(const std::string& day) { return TextOf(DayOf(day) - std::chrono::days{1}); }

std::string MoneyDayRows(const ReportPeriod& period, const std::string& accounts, const SqlParams& accountParams,
                         SqlParams& params) {
    // Each stored row is crossed with low 0 and low 1 and so comes out twice: an inc of 100 with
    // an inc_low of 0.25 gives rows of 100 and 0.25, which sum to 100.25. Counting these rows
    // would count each stored one twice.
    std::string sql = "(SELECT a.djdate, a.djtypebh, a.kmdm, a.bh, CASE p.low WHEN 0 THEN a.inc ELSE a.inc_low END "
                      "AS inc, CASE p.low WHEN 0 THEN a.dec ELSE a.dec_low END AS dec FROM money_day_totals a, "
                      "(SELECT 0 AS low UNION ALL SELECT 1) p WHERE " +
                      period.period("a.djdate", params) + " AND (" + accounts + "))";
    params.insert(params.end(), accountParams.begin(), accountParams.end());
    return sql;
}

std::map<std::string, MoneyOpening> MoneyOpenings(TORVO_BaseDataModule& db, const ReportPeriod& period,
                                                  const std::string& accounts, const SqlParams& accountParams) {
    // The last day is inclusive here, so it matches ReportPeriod::opening: up to the opening day
    // itself for All, up to the day before the start for a Range.
    const std::string last = period.form == ReportPeriod::All ? kOpeningDay : DayBefore(period.first);
    SqlParams params;
    const std::string months = GlBsMonths(kOpeningDay, last, accounts, accountParams, params);
    // An opening amount is a row of the views when it is not 0, and so is
    // a leg whose debit and credit differ, as some leg of a month whose
    // debits and credits differ does. Else a month with dated rows names
    // where the first row of the views may be.
    DataSet rows;
    analysis::Query(db, rows,
                    "SELECT kmdm, total(qc) + total(dr) - total(cr) AS je, total(qc) <> 0 OR max(dr <> cr) AS listed, "
                    "min(CASE WHEN months > '" + std::string(kFirstMonth) +
                        "' OR dr <> 0 OR cr <> 0 THEN months END) AS moved FROM " +
                        months + " WHERE n > 0 GROUP BY kmdm",
                    params);
    std::map<std::string, MoneyOpening> out;
    for (rows.first(); !rows.eof(); rows.next()) {
        MoneyOpening& o = out[rows.field("kmdm").asString()];
        o.amount = rows.field("je").asFloat();
        o.listed = rows.field("listed").asInteger() != 0;
        const std::string moved = rows.field("moved").asString();
        if (o.listed || moved.empty()) continue;
        // Only legs that net to 0 would keep the account out: look from its
        // first month with rows on.
        SqlParams exists{rows.field("kmdm").asString(), moved + "-01"};
        // Finds legs that cancel within a month: 100 in and 100 out leave the amount at 0, yet
        // both are rows of the views. The values follow the text: account, first month, the
        // opening's bound if it has one, then the accounts' own.
        std::string sql = "SELECT 1 FROM gl_bs_legs WHERE kmdm = ? AND djdate >= ? AND djdate <> '' AND " +
                          period.opening("djdate", exists) + " AND (" + accounts + ") AND " + kMoneyNet +
                          " <> 0 LIMIT 1";
        exists.insert(exists.end(), accountParams.begin(), accountParams.end());
        DataSet found;
        o.listed = analysis::Query(db, found, sql, exists) > 0;
    }
    return out;
}

ObjectNames::ObjectNames()
    : customers_(NameDictionary(NameSource::Customers)),
      products_(NameDictionary(NameSource::Products)),
      staff_(NameDictionary(NameSource::Staff)) {}

// With C1 a customer named Shop and P1 a product named Soap, 'C1|P1' gives 'Shop-Soap' but 'P1|C1'
// gives 'Shop'. Empty parts are skipped, and a code known as both product and staff member counts
// as the product.
std::string ObjectNames::operator()(const std::string& object) const {
    std::string name;
    std::size_t start = 0;
    while (start <= object.size()) {
        const std::size_t end = std::min(object.find('|', start), object.size());
        const std::string code = object.substr(start, end - start);
        start = end + 1;
        if (code.empty()) continue;
        if (const auto c = customers_->find(code); c != customers_->end()) {
            name = c->second;
            continue;
        }
        for (const auto* dic : {&products_, &staff_}) {
            const auto it = (*dic)->find(code);
            if (it == (*dic)->end()) continue;
            name += name.empty() ? it->second : "-" + it->second;
            break;
        }
    }
    return name;
}

std::string ObjectNames::staff(const std::string& zydm) const {
    const auto it = staff_->find(zydm);
    return it == staff_->end() ? std::string() : it->second;
}

std::string Amount(double v) { return formatNumber15(v); }

Json ZeroReply(int code, std::string_view message, std::initializer_list<const char*> zeros) {
    Json reply = NoRecordsReply(code, message);
    for (const char* key : zeros) reply[key] = 0;
    return reply;
}

// The result begins with AND, so it must follow an existing condition, and the alias has to bring
// its own dot. Without filters it is empty and adds no value.
std::string AccrualFilters(const Json& request, const std::string& alias, SqlParams& params) {
    std::string out;
    for (const char* key : {"kmdm", "jsrdm", "ytdx"}) {
        const std::string value = request.S(key);
        if (value.empty()) continue;
        out += " AND " + alias + key + " = ?";
        params.emplace_back(value);
    }
    return out;
}

// The tree arrives as JSON text and is parsed again, so that both outcomes give the caller a Json.
Json AccountSelector(TORVO_BaseDataModule& db, std::string_view where) {
    const auto tree = AccountTreeReply(db, where, {}, false);
    if (!tree) return NoRecordsReply(0, " ");
    return *Json::parse(*tree);
}

}  // namespace orvo::fundreports
