// Every stored total of a book brought up to date as its readers do, and
// rebuilt from nothing, with their rows read for comparison: what a write
// left marked and the readers rebuilt must be what a rebuild of every month
// of every family gives. Also what the rebuild reads and writes of the
// book, as SQLite's authorizer sees the statements it prepares.
//
// Works on a data module's connection (ORVO_BaseDB in a module's tests).
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/book/month_totals.h"
#include "base/book/totals_families.h"
#include "common/ascii_case.h"
#include "data/datamodule.h"

namespace orvo::testkit {

// The ledger's totals and every family's brought up to date by the refresh
// calls their readers make, the profit analyses' rate keys of every month
// with them.
inline bool RefreshEveryTotal(TORVO_BaseDataModule& db) {
    if (!RefreshMonthTotals(db)) return false;
    for (const TotalsFamily& family : TotalsFamilies())
        if (!RefreshAnalysisTotals(db, family.id)) return false;
    return RefreshProfitTotals(db, "", "9999-12");
}

// Sales of a product to a customer on four days of a month ('yyyy-mm')
// whose quantities cancel beside small ones, so that their compensated sum
// depends on the order they are added in, written in another order than
// that of their dates: a rebuild that takes the month's rows in another
// order than the month's own read gives stores other last digits.
inline bool InsertOrderSensitiveSales(TORVO_BaseDataModule& db, const std::string& month, const std::string& customer,
                                      const std::string& product, const std::string& salesman) {
    const double big = 1016111482241.7401;
    const std::vector<std::pair<const char*, double>> sales = {
        {"-11", big}, {"-13", -big}, {"-12", 0.31258224084432007}, {"-14", 5.603126417008636e-07}};
    for (std::size_t i = 0; i < sales.size(); ++i) {
        const std::string number = "XS-O" + std::to_string(i);
        if (!db.ExeSQL("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES (?, '201', ?, ?)",
                       SqlParams{number, month + sales[i].first, customer}) ||
            !db.ExeSQL("INSERT INTO t03a02 (djbh, mxguid, spdm, zydm, a1, a2) VALUES (?, ?, ?, ?, ?, 1.0)",
                       SqlParams{number, number + "-1", product, salesman, sales[i].second}))
            return false;
    }
    return true;
}

// The tables of marks: what waits for a rebuild.
inline std::vector<std::string> MarkTables(TORVO_BaseDataModule& db) {
    std::vector<std::string> tables;
    db.ExeSQLRows("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%\\_stale' ESCAPE '\\' "
                  "ORDER BY name",
                  {}, [&](sqlite3_stmt* row) { tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))); });
    return tables;
}

// The marks left, as "table: row" lines ("" for none). A mark's day is
// left out when it marks the month whole, and its kind when the rows of
// its month or day changed.
inline std::string MarksLeft(TORVO_BaseDataModule& db) {
    std::string out;
    for (const std::string& table : MarkTables(db))
        db.ExeSQLRows("SELECT * FROM " + table, {}, [&](sqlite3_stmt* row) {
            out += table + ":";
            for (int i = 0; i < sqlite3_column_count(row); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, i));
                const std::string_view column = sqlite3_column_name(row, i);
                if ((column == "day" && text && !*text) || (column == "kind" && sqlite3_column_int(row, i) == 0))
                    continue;
                out += std::string(" '") + (text ? text : "NULL") + "'";
            }
            out += "\n";
        });
    return out;
}

// A mark of month_totals_stale or analysis_totals_stale as a test reads it:
// its month, its day, or its day followed by " lines" (only lines of
// generated documents changed), or "every month".
inline constexpr char kMarkNamed[] =
    "CASE WHEN kind = 2 THEN 'every month' WHEN day = '' THEN months "
    "WHEN kind = 1 THEN day || ' lines' ELSE day END";

// The ledger's mark of every month.
inline const std::string kMarkEveryMonth =
    "INSERT OR IGNORE INTO month_totals_stale (months, kind) VALUES ('', " + std::to_string(kEveryMonthChanged) + ")";

// Every month marked for a rebuild: the ledger's (whose rebuild marks each
// month for the families built from its rows) and, for the families marked
// by triggers of their own, the months the ledger marks.
inline bool MarkEveryMonthOfEveryFamily(TORVO_BaseDataModule& db) {
    if (!db.ExeSQL(kMarkEveryMonth) || !RefreshMonthTotals(db)) return false;
    // A family the ledger marks by month has every month marked now: the
    // others take its marks.
    std::string marked;
    for (const TotalsFamily& family : TotalsFamilies())
        if (marked.empty() && family.markedByLedger && !family.marksDays) marked = family.name;
    for (const TotalsFamily& family : TotalsFamilies())
        if (!family.markedByLedger &&
            !db.ExeSQL("INSERT OR IGNORE INTO analysis_totals_stale (family, months) SELECT ?, months "
                       "FROM analysis_totals_stale WHERE family = ?",
                       SqlParams{std::string(family.name), marked}))
            return false;
    return true;
}

// Every stored total rebuilt from nothing: the rows of the stored tables
// deleted, every month marked and the refresh run.
inline bool RebuildFromNothing(TORVO_BaseDataModule& db, const std::vector<std::string>& stored) {
    for (const std::string& table : stored)
        if (!db.ExeSQL("DELETE FROM " + table)) return false;
    return MarkEveryMonthOfEveryFamily(db) && RefreshEveryTotal(db);
}

// A series of unit cost changes applied three ways, each undone after: the
// cost thread's catching up after every change, a report's refresh once
// after all of them, and every stored total rebuilt from nothing. `dump`
// reads the figures compared after each; a refresh that fails, or marks of
// the family left, show in that way's text. Which rebuild comes first
// depends on the moment a report is opened; the figures must not.
struct CostSeriesFigures {
    std::string byThread, byReport, fromNothing;
};

inline CostSeriesFigures ApplyCostSeriesThreeWays(TORVO_BaseDataModule& db, const std::vector<std::string>& series,
                                                  const std::string& family, const std::function<std::string()>& dump,
                                                  const std::function<bool()>& reportRefresh,
                                                  const std::vector<std::string>& stored) {
    const auto run = [&](const std::function<bool()>& afterEach, const std::function<bool()>& afterAll) {
        db.BeginTrans();
        std::string failed;
        for (const std::string& sql : series)
            if (!db.ExeSQL(sql) || !afterEach()) failed += "failed after: " + sql + "\n";
        if (!afterAll()) failed += "the refresh failed\n";
        std::string marks;
        db.ExeSQLRows("SELECT count(*) FROM cost_stale_products WHERE family = ?", SqlParams{family},
                      [&](sqlite3_stmt* row) { marks = std::to_string(sqlite3_column_int64(row, 0)); });
        const std::string out = failed + "marks left: " + marks + "\n" + dump();
        db.RollbackTrans();
        return out;
    };
    const auto nothing = [] { return true; };
    return {run([&] { return RefreshCostMoves(db); }, nothing), run(nothing, reportRefresh),
            run(nothing, [&] { return RebuildFromNothing(db, stored); })};
}

// What statements prepared on a connection read and write of the book (its
// main database): SQLite's authorizer sees every table and column a
// statement reaches, through the views it reads and the triggers it fires.
// Setting the authorizer expires the statements prepared before, so each is
// prepared again, and seen, when it next runs.
class BookAccess {
public:
    explicit BookAccess(sqlite3* db) : db_(db) { sqlite3_set_authorizer(db_, &record, this); }
    ~BookAccess() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
    BookAccess(const BookAccess&) = delete;
    BookAccess& operator=(const BookAccess&) = delete;

    // (table, column), in lower case.
    const std::set<std::pair<std::string, std::string>>& reads() const { return reads_; }
    // Tables inserted into, updated or deleted from, in lower case.
    const std::set<std::string>& writes() const { return writes_; }

private:
    static int record(void* self, int action, const char* table, const char* column, const char* database,
                      const char*) {
        auto& access = *static_cast<BookAccess*>(self);
        if (!database || std::string_view(database) != "main" || !table) return SQLITE_OK;
        if (action == SQLITE_READ && column && *column) access.reads_.emplace(LowerAscii(table), LowerAscii(column));
        if (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE)
            access.writes_.insert(LowerAscii(table));
        return SQLITE_OK;
    }

    sqlite3* db_;
    std::set<std::pair<std::string, std::string>> reads_;
    std::set<std::string> writes_;
};

// The rows of stored tables, by table, each row as text, sorted. A real is
// written to six decimals: the remainders the sums keep (the *_low
// columns) depend on the order the rows were added in, not on which rows.
using StoredRows = std::map<std::string, std::vector<std::string>>;

// A table is read by the select its family gives for it (a table holding
// keys it assigns itself, by what they name), else whole; the row keys a
// view shows for the table it stands for are left out, as a table's whole
// rows leave them out.
inline std::string StoredRowsSelect(const std::string& table) {
    for (const TotalsFamily& family : TotalsFamilies())
        for (const FamilyTable& stored : family.stored)
            if (stored.rows && table == stored.name) return stored.rows;
    return "SELECT * FROM " + table;
}

// The rows a select gives, each as text ("column=value" apart, a number
// to six decimals), sorted; a column named rowid is left out.
inline std::vector<std::string> SelectedRows(TORVO_BaseDataModule& db, const std::string& select) {
    std::vector<std::string> rows;
    db.ExeSQLRows(select, {}, [&](sqlite3_stmt* row) {
        std::string text;
        for (int i = 0; i < sqlite3_column_count(row); ++i) {
            if (std::string_view(sqlite3_column_name(row, i)) == "rowid") continue;
            text += text.empty() ? "" : " ";
            text += sqlite3_column_name(row, i);
            text += "=";
            switch (sqlite3_column_type(row, i)) {
                case SQLITE_NULL: text += "NULL"; break;
                case SQLITE_INTEGER:
                case SQLITE_FLOAT: {
                    char number[64];
                    std::snprintf(number, sizeof number, "%.6f", sqlite3_column_double(row, i) + 0.0);
                    text += std::string_view(number) == "-0.000000" ? "0.000000" : number;
                    break;
                }
                default: text += std::string("'") + reinterpret_cast<const char*>(sqlite3_column_text(row, i)) + "'";
            }
        }
        rows.push_back(std::move(text));
    });
    std::sort(rows.begin(), rows.end());
    return rows;
}

inline StoredRows ReadStoredRows(TORVO_BaseDataModule& db, const std::vector<std::string>& tables) {
    StoredRows out;
    for (const std::string& table : tables) {
        const std::string select = StoredRowsSelect(table);
        out[table] = select.empty() ? std::vector<std::string>{} : SelectedRows(db, select);
    }
    return out;
}

// The rows one side has and the other has not, as lines naming the side
// ("" when the two agree); at most `shown` lines. The sides are named
// `left` and `right`: what the refreshes left and what a rebuild gives.
inline std::string StoredRowsDiffer(const StoredRows& refreshed, const StoredRows& fromNothing,
                                    std::size_t shown = 30, const std::string& left = "refreshed",
                                    const std::string& right = "rebuilt") {
    std::vector<std::string> lines;
    for (const auto& [table, rows] : fromNothing) {
        static const std::vector<std::string> none;
        const auto found = refreshed.find(table);
        const std::vector<std::string>& kept = found == refreshed.end() ? none : found->second;
        std::vector<std::string> onlyKept, onlyRebuilt;
        std::set_difference(kept.begin(), kept.end(), rows.begin(), rows.end(), std::back_inserter(onlyKept));
        std::set_difference(rows.begin(), rows.end(), kept.begin(), kept.end(), std::back_inserter(onlyRebuilt));
        for (const std::string& row : onlyKept) lines.push_back(table + " " + left + ", not " + right + ": " + row);
        for (const std::string& row : onlyRebuilt) lines.push_back(table + " " + right + ", not " + left + ": " + row);
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) out += lines[i] + "\n";
    if (lines.size() > shown) out += "... " + std::to_string(lines.size() - shown) + " more\n";
    return out;
}

// Of the tables a rebuild wrote, the stored totals: all but the marks
// (every name holding "_stale", cost_stale_products among them) and
// SQLite's own (its scratch tables are made in the temporary database).
inline std::vector<std::string> StoredAmong(const std::set<std::string>& written) {
    std::vector<std::string> stored;
    for (const std::string& table : written)
        if (table.find("_stale") == std::string::npos && !table.starts_with("sqlite_")) stored.push_back(table);
    return stored;
}

// The stored tables: what a rebuild of every month of every family writes
// but the marks. Rebuilds every stored total; none when the rebuild fails.
inline std::vector<std::string> StoredTables(TORVO_BaseDataModule& db) {
    BookAccess access(db.Connection());
    if (!MarkEveryMonthOfEveryFamily(db) || !RefreshEveryTotal(db)) return {};
    return StoredAmong(access.writes());
}

// What the stored totals brought up to date leave that a rebuild from
// nothing does not give, and the other way round ("" when they agree).
// `stored`: the stored tables (StoredTables). The rebuild stays.
inline std::string RefreshedUnlikeRebuilt(TORVO_BaseDataModule& db, const std::vector<std::string>& stored) {
    if (!RefreshEveryTotal(db)) return "the refresh failed";
    const StoredRows refreshed = ReadStoredRows(db, stored);
    if (!RebuildFromNothing(db, stored)) return "the rebuild failed";
    return StoredRowsDiffer(refreshed, ReadStoredRows(db, stored));
}

}  // namespace orvo::testkit
