#include "base/book/month_totals.h"

#include <functional>
#include <set>
#include <string>

#include "base/book/totals_internal.h"
#include "data/row_values.h"

namespace orvo {

using namespace totals_detail;

bool RenumberGeneratedDocument(TORVO_BaseDataModule& db, const std::string& from, const std::string& to,
                               const std::function<bool()>& renumber) {
    const SqlParams numbers{from, to};
    // The days the document's line marks fall on, and whether each had a
    // mark of lines of generated documents before (another document's).
    auto markedDays = [&](std::set<std::string>& days) {
        return db.ExeSQLRows("SELECT DISTINCT djdate FROM expense_lines_stale WHERE djbh IN (?1, ?2)", numbers,
                             [&](sqlite3_stmt* row) { days.emplace(ColumnText(row, 0)); });
    };
    std::set<std::string> pending;
    if (!markedDays(pending)) return false;
    if (!pending.empty()) return renumber();
    std::set<std::string> linesMarked;
    if (!db.ExeSQLRows("SELECT months FROM month_totals_stale WHERE months LIKE '%' || ?", SqlParams{std::string(1, kLinesMark)},
                       [&](sqlite3_stmt* row) { linesMarked.emplace(ColumnText(row, 0)); }))
        return false;
    // The lines' own update triggers mark nothing for a change of their
    // number to the one renumbered_documents holds.
    if (!db.ExeSQL("INSERT INTO renumbered_documents (djbh) VALUES (?)", SqlParams{to})) return false;
    const bool renumbered = renumber();
    if (!db.ExeSQL("DELETE FROM renumbered_documents WHERE djbh = ?", SqlParams{to}) || !renumbered) return false;
    std::set<std::string> days;
    if (!markedDays(days) ||
        !db.ExeSQL("DELETE FROM expense_lines_stale WHERE djbh IN (?1, ?2)", numbers) ||
        !db.ExeSQL("UPDATE expense_rows SET djbh = ?2 WHERE djbh = ?1", numbers) ||
        !db.ExeSQL("UPDATE accrual_day_totals SET djbh = ?2 WHERE djbh = ?1", numbers))
        return false;
    // A day's mark of lines that only the renumbering set goes with its
    // line marks.
    for (const std::string& day : days) {
        const std::string mark = day + kLinesMark;
        if (!linesMarked.count(mark) &&
            !db.ExeSQL("DELETE FROM month_totals_stale WHERE months = ?1 AND NOT EXISTS "
                       "(SELECT 1 FROM expense_lines_stale WHERE djdate = ?2)",
                       SqlParams{mark, day}))
            return false;
    }
    return true;
}

}  // namespace orvo
