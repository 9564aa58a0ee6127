#include "base/book/month_totals.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "base/book/totals_families.h"
#include "base/book/totals_internal.h"
#include "data/row_values.h"

namespace orvo {

using namespace totals_detail;

bool RenumberGeneratedDocument(TORVO_BaseDataModule& db, const std::string& from, const std::string& to,
                               const std::string& day, const std::function<bool()>& renumber) {
    const SqlParams numbers{from, to};
    // The marks of the document's lines still waiting from earlier writes
    // (under either number): they go over to the new number as they are,
    // so that only those lines are taken again, not the whole document.
    std::string pending;
    std::set<std::string> days;
    if (!db.ExeSQLRows("SELECT djdate, json_array(djdate, mxguid, line) FROM expense_lines_stale WHERE djbh IN (?1, ?2)",
                       numbers, [&](sqlite3_stmt* row) {
                           days.emplace(ColumnText(row, 0));
                           pending += (pending.empty() ? "" : ",") + std::string(ColumnText(row, 1));
                       }))
        return false;
    // The days whose generated lines alone were marked before.
    std::set<std::string> linesMarked;
    if (!db.ExeSQLRows("SELECT day FROM month_totals_stale WHERE kind = ?", SqlParams{std::int64_t{kLinesChanged}},
                       [&](sqlite3_stmt* row) { linesMarked.emplace(ColumnText(row, 0)); }))
        return false;
    // The lines' own update triggers mark nothing for a change of their
    // number to the one renumbered_documents holds.
    if (!db.ExeSQL("INSERT INTO renumbered_documents (djbh) VALUES (?)", SqlParams{to})) return false;
    const bool renumbered = renumber();
    if (!db.ExeSQL("DELETE FROM renumbered_documents WHERE djbh = ?", SqlParams{to}) || !renumbered) return false;
    if (!db.ExeSQLRows("SELECT DISTINCT djdate FROM expense_lines_stale WHERE djbh IN (?1, ?2)", numbers,
                       [&](sqlite3_stmt* row) { days.emplace(ColumnText(row, 0)); }) ||
        !db.ExeSQL("DELETE FROM expense_lines_stale WHERE djbh IN (?1, ?2)", numbers) ||
        // The stored expense rows name the document by its key: the
        // document's one row takes the new number.
        !db.ExeSQL("UPDATE expense_documents SET djbh = ?2 WHERE djbh = ?1", numbers) ||
        // The ledger's rows of the document lie on its day: found by the
        // day's index rather than by reading every day's rows.
        !db.ExeSQL("UPDATE accrual_day_totals SET djbh = ?2 WHERE djdate >= ?3 AND djdate < ?3 || '~' AND djbh = ?1",
                   SqlParams{from, to, day}))
        return false;
    if (!pending.empty() &&
        !db.ExeSQL("INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT "
                   "json_extract(value, '$[0]'), ?2, json_extract(value, '$[1]'), json_extract(value, '$[2]') "
                   "FROM json_each(?1)",
                   SqlParams{"[" + pending + "]", to}))
        return false;
    // A day's mark of lines that only the renumbering set goes with its
    // line marks. The ledger has taken a day whose lines stay marked
    // without it already: the renumbering moves none of its figures.
    for (const std::string& marked : days) {
        if (!linesMarked.count(marked) &&
            !db.ExeSQL("DELETE FROM month_totals_stale WHERE months = substr(?1, 1, 7) AND day = ?1 AND kind = ?3 "
                       "AND NOT EXISTS (SELECT 1 FROM expense_lines_stale WHERE djdate = ?1 AND djbh <> ?2)",
                       SqlParams{marked, to, std::int64_t{kLinesChanged}}))
            return false;
    }
    return true;
}

}  // namespace orvo
