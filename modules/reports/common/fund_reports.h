// What the fund, ledger, accrual and expense reports share: the period a
// request names, the page it asks for, one page of a list with a running
// balance carried from its first row, and the names of accrual objects.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/kit/kit.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo::fundreports {

inline constexpr char kOpeningDay[] = "1900-01-01";
inline constexpr char kOpeningName[] = "期初";

// A bound of the period that is no date (one of the two "0" and the other a
// date among them): a malformed request, whose message names the value.
class NotADate : public MalformedRequest {
public:
    explicit NotADate(const std::string& text) : MalformedRequest("'" + text + "' is not a valid date") {}
};

// The period of sdate and edate: both "0" for everything (the opening items
// open it), two dates for that range (everything before the first opens
// it); a key missing or empty is Missing, an end before the start Reversed.
struct ReportPeriod {
    enum Form { Missing, Reversed, All, Range } form = Missing;
    std::string first, last;  // 'yyyy-mm-dd' for a Range

    // Throws NotADate for a bound that is neither "0" (with the other "0")
    // nor a date.
    static ReportPeriod Read(const Json& request);

    // "<col> <= '1900-01-01'" or "<col> < ?" (the opening part) and
    // "<col> > '1900-01-01'" or "<col> >= ? AND <col> <= ?" (the period),
    // their values appended to `params`. Only for All and Range.
    std::string opening(const std::string& column, SqlParams& params) const;
    std::string period(const std::string& column, SqlParams& params) const;
};

// page and Rows as decimal texts; when either is missing or no whole number
// (or below 1) both take their defaults.
std::pair<std::int64_t, std::int64_t> ReadLoosePage(const Json& request, std::int64_t defaultRows = 20);

// One page of an ordered list. `inner` selects the rows; `order` is a total
// order over its columns; the running column is `start` plus the sum of
// `running` over every row from the first up to the row, so a later page
// carries the balance of the earlier ones. `sums` are totals over the whole
// list (key, expression), `total` its row count. Every sum is the
// connection's compensated sum. Throws StatementFailed when a statement
// fails.
struct WindowPage {
    DataSet rows;
    std::int64_t total = 0;
    std::map<std::string, double> sums;
};
struct WindowQuery {
    std::string inner;
    SqlParams params;
    std::string order;                                    // "a, b, c" over inner's columns
    std::string running;                                  // expression over inner's columns
    std::string runningAs;                                // its column on the page
    double start = 0;
    std::vector<std::pair<std::string, std::string>> sums;
};
WindowPage ReadWindowPage(TORVO_BaseDataModule& db, const WindowQuery& query, std::int64_t offset,
                          std::int64_t limit);

// One month of a list ordered by date first: its row count, the sum of the
// running expression over its rows and its sums in the order of the query's
// sums, as the stored monthly totals give them.
struct MonthPart {
    std::string month;  // 'yyyy-mm'
    std::int64_t rows = 0;
    double running = 0;
    std::vector<double> sums;
};

// The page ReadWindowPage reads over a period [first, last], reading only
// days that hold it: the parts (in month order, empty months left out) give
// the counts, running sums and sums, so the page is read from the first day
// of the month holding its first row forward, or from the last day of the
// month holding its last row backward, whichever passes fewer rows, its
// places and balances carried from the rows before (or after) the days
// read. query.inner selects the rows of the days [?, ?], its first two
// parameters; query.order starts with the date.
WindowPage ReadMonthPage(TORVO_BaseDataModule& db, const WindowQuery& query, const std::vector<MonthPart>& parts,
                         const std::string& first, const std::string& last, std::int64_t offset,
                         std::int64_t limit);

// The day before a date 'yyyy-mm-dd'.
std::string DayBefore(const std::string& day);

// The opening of a money account as the money views (IncreaseCurrency less
// ReduceCurrency) net it before a period: the amount from the stored
// totals, and whether either view has a row of it there (a leg that nets
// to 0 is in neither). `accounts` is a condition on gl_bs's bh whose
// parameters are `accountParams`. Refresh the totals first.
struct MoneyOpening {
    double amount = 0;
    bool listed = false;
};
std::map<std::string, MoneyOpening> MoneyOpenings(TORVO_BaseDataModule& db, const ReportPeriod& period,
                                                  const std::string& accounts, const SqlParams& accountParams);

// The stored money in and out of a period's days (money_day_totals, split
// by sign as the money views split the legs), as the rows of a FROM
// clause: djdate, djtypebh, kmdm, bh, inc, dec. Each stored sum comes with
// a row of the part it leaves out, so sums over the rows are those of the
// legs. `accounts` as for MoneyOpenings; the period's parameters, then the
// accounts', are appended to `params`. Refresh the totals first.
std::string MoneyDayRows(const ReportPeriod& period, const std::string& accounts, const SqlParams& accountParams,
                         SqlParams& params);

// The money moved per leg of gl_bs, as the money views read it: into the
// account when positive, out of it when negative.
inline constexpr char kMoneyNet[] = "CASE WHEN djtypebh = '' THEN qc ELSE dr - cr END";

// The name of an accrual object ("|"-joined codes of a customer, a product,
// a staff member): a customer's name replaces what was built so far, a
// product's or staff member's name is appended after "-"; a code found in
// no dictionary adds nothing.
class ObjectNames {
public:
    ObjectNames();
    std::string operator()(const std::string& object) const;
    std::string staff(const std::string& zydm) const;

private:
    NameDicPtr customers_, products_, staff_;
};

// An amount as the reports write it (up to 15 significant digits).
std::string Amount(double v);

// A reply without rows ("Records" "{}") whose listed keys are 0.
Json ZeroReply(int code, std::string_view message, std::initializer_list<const char*> zeros);

// " AND <alias>kmdm = ?" and likewise jsrdm and ytdx, for each of the
// request's accrual filters that is given, its value appended to `params`.
std::string AccrualFilters(const Json& request, const std::string& alias, SqlParams& params);

// The tree of the chart accounts `where` selects, as a selector answers
// it; no account: "Records" "{}", 0, " ".
Json AccountSelector(TORVO_BaseDataModule& db, std::string_view where);

}  // namespace orvo::fundreports
