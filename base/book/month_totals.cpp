#include "base/book/month_totals.h"

#include <string>
#include <utility>
#include <vector>

#include "common/dataset.h"

namespace orvo {

namespace {

constexpr char kEveryMonth[] = "*";
constexpr char kFirstMonth[] = "1900-01";  // the openings' month
constexpr char kLastMonth[] = "9999-12";

bool IsMonth(const std::string& m) {
    if (m.size() != 7 || m[4] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6})
        if (m[i] < '0' || m[i] > '9') return false;
    const int month = std::stoi(m.substr(5, 2));
    return month >= 1 && month <= 12;
}

int Year(const std::string& m) { return std::stoi(m.substr(0, 4)); }
int MonthOf(const std::string& m) { return std::stoi(m.substr(5, 2)); }

std::string MonthKey(int year, int month) {
    std::string y = std::to_string(year);
    if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
    return y + (month < 10 ? "-0" : "-") + std::to_string(month);
}

std::string NextMonth(const std::string& m) {
    return MonthOf(m) == 12 ? MonthKey(Year(m) + 1, 1) : MonthKey(Year(m), MonthOf(m) + 1);
}
std::string PreviousMonth(const std::string& m) {
    return MonthOf(m) == 1 ? MonthKey(Year(m) - 1, 12) : MonthKey(Year(m), MonthOf(m) - 1);
}

int DaysIn(const std::string& m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = Year(m), mo = MonthOf(m);
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return mo == 2 && leap ? 29 : days[mo - 1];
}

std::string LastDay(const std::string& m) { return m + "-" + std::to_string(DaysIn(m)); }

// Runs of consecutive months, each rebuilt with one statement per view.
std::vector<std::pair<std::string, std::string>> Runs(const std::vector<std::string>& months) {
    std::vector<std::pair<std::string, std::string>> runs;
    for (const auto& m : months) {
        if (!runs.empty() && NextMonth(runs.back().second) == m)
            runs.back().second = m;
        else
            runs.emplace_back(m, m);
    }
    return runs;
}

bool Rebuild(TORVO_BaseDataModule& db, const std::string& first, const std::string& last) {
    // Rows are selected by date range so the views' date indexes serve
    // every arm; the upper bound is the next month's first day, so a date
    // carrying a time still counts in its month.
    const std::string after = last == kLastMonth ? "9999-99" : NextMonth(last) + "-01";
    const SqlParams range{first, last, first + "-01", after};
    return db.ExeSQL("DELETE FROM pl_month_totals WHERE months BETWEEN ? AND ?", SqlParams{first, last}) &&
           db.ExeSQL("DELETE FROM bs_month_totals WHERE months BETWEEN ? AND ?", SqlParams{first, last}) &&
           db.ExeSQL("INSERT INTO pl_month_totals (months, bh, kmdm, je, n) "
                     "SELECT substr(djdate, 1, 7) AS m, bh, kmdm, total(je), count(*) FROM pl_rows "
                     "WHERE substr(djdate, 1, 7) BETWEEN ? AND ? AND djdate >= ? AND djdate < ? "
                     "GROUP BY m, bh, kmdm",
                     range) &&
           db.ExeSQL("INSERT INTO bs_month_totals (months, bh, kmdm, qc, dr, cr, n) "
                     "SELECT substr(djdate, 1, 7) AS m, bh, kmdm, total(qc), total(dr), total(cr), count(*) "
                     "FROM gl_bs WHERE substr(djdate, 1, 7) BETWEEN ? AND ? AND djdate >= ? AND djdate < ? "
                     "GROUP BY m, bh, kmdm",
                     range);
}

}  // namespace

bool RefreshMonthTotals(TORVO_BaseDataModule& db) {
    DataSet stale;
    if (db.ExeSQL(stale, "SELECT months FROM month_totals_stale LIMIT 1") == 0) return true;
    db.BeginTrans();
    // Read again inside the transaction: another process may have rebuilt
    // the months meanwhile.
    const int count = db.ExeSQL(stale, "SELECT months FROM month_totals_stale ORDER BY months");
    bool ok = count >= 0;
    std::vector<std::string> months;
    bool every = false;
    for (stale.first(); ok && !stale.eof(); stale.next()) {
        const std::string m = stale.field("months").asString();
        if (m == kEveryMonth) every = true;
        if (IsMonth(m)) months.push_back(m);  // a mark of a missing or unreadable date names no month
    }
    if (ok && every) {
        ok = db.ExeSQL("DELETE FROM pl_month_totals") && db.ExeSQL("DELETE FROM bs_month_totals") &&
             Rebuild(db, kFirstMonth, kLastMonth);
    } else {
        for (const auto& [first, last] : Runs(months)) ok = ok && Rebuild(db, first, last);
    }
    ok = ok && db.ExeSQL("DELETE FROM month_totals_stale");
    if (!ok) {
        db.RollbackTrans();
        return false;
    }
    return db.CommitTrans();
}

// An empty range of days. The bounds are dates, not "9" and "0": the date
// columns have numeric affinity, so a bare number would be compared as one.
constexpr char kNoDayAfter[] = "9999-12-31";
constexpr char kNoDayBefore[] = "0000-01-01";

MonthSplit SplitByMonths(const std::string& first, const std::string& last) {
    MonthSplit s;
    const std::string fm = first.substr(0, 7), lm = last.substr(0, 7);
    // Whole months start at the first month when the period starts on its
    // first day, else at the next; likewise they end at the last month
    // when the period ends on its last day.
    s.firstMonth = first.substr(8, 2) == "01" ? fm : NextMonth(fm);
    s.lastMonth = last.substr(0, 10) == LastDay(lm) ? lm : PreviousMonth(lm);
    if (s.firstMonth > s.lastMonth) {
        // No whole month: the days are read from the rows.
        s.headFirst = first;
        s.headLast = last;
        s.tailFirst = kNoDayAfter;
        s.tailLast = kNoDayBefore;
        return s;
    }
    s.headFirst = first;
    s.headLast = s.firstMonth == fm ? kNoDayBefore : LastDay(fm);
    s.tailFirst = s.lastMonth == lm ? kNoDayAfter : lm + "-01";
    s.tailLast = last;
    return s;
}

namespace {

// The parts of a period: the totals' months, then the view's days at each
// end. Every part carries the same fixed account condition.
std::string Parts(const MonthSplit& s, const std::string& totals, const std::string& totalColumns,
                  const std::string& view, const std::string& viewColumns, const std::string& accounts,
                  SqlParams& params) {
    const std::string cond = accounts.empty() ? "" : " AND (" + accounts + ")";
    params.insert(params.end(), {s.firstMonth, s.lastMonth, s.headFirst, s.headLast, s.tailFirst, s.tailLast});
    return "(SELECT " + totalColumns + " FROM " + totals + " WHERE months BETWEEN ? AND ?" + cond +
           " UNION ALL SELECT " + viewColumns + " FROM " + view + " WHERE djdate >= ? AND djdate <= ?" + cond +
           " UNION ALL SELECT " + viewColumns + " FROM " + view + " WHERE djdate >= ? AND djdate <= ?" + cond + ")";
}

}  // namespace

std::string PlRowsOver(const std::string& first, const std::string& last, const std::string& accounts,
                       SqlParams& params) {
    if (first.empty() && last.empty()) {
        const std::string cond = accounts.empty() ? "" : " WHERE " + accounts;
        return "(SELECT bh, kmdm, je FROM pl_month_totals" + cond + ")";
    }
    return Parts(SplitByMonths(first, last), "pl_month_totals", "bh, kmdm, je", "pl_rows", "bh, kmdm, je",
                 accounts, params);
}

std::string GlBsUpTo(const std::string& last, const std::string& accounts, SqlParams& params) {
    if (last.empty()) {
        const std::string cond = accounts.empty() ? "" : " WHERE " + accounts;
        return "(SELECT bh, kmdm, qc, dr, cr FROM bs_month_totals" + cond + ")";
    }
    return Parts(SplitByMonths(std::string(kFirstMonth) + "-01", last), "bs_month_totals", "bh, kmdm, qc, dr, cr",
                 "gl_bs", "bh, kmdm, qc, dr, cr", accounts, params);
}

}  // namespace orvo
