#include "base/book/mark_triggers.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

#include "base/book/totals_families.h"

namespace orvo {

std::string OwnDay(const char* column) { return std::string("SELECT substr(R.") + column + ", 1, 10) AS m"; }
std::string OwnMonth(const char* column) { return std::string("SELECT substr(R.") + column + ", 1, 7) AS m"; }
std::string HeadDays(const char* head, const char* key) {
    return std::string("SELECT substr(h.djdate, 1, 10) AS m FROM ") + head + " h WHERE h." + key + " = R." + key;
}
std::string HeadMonths(const char* head, const char* key) {
    return std::string("SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM ") + head + " h WHERE h." + key + " = R." +
           key;
}

const std::vector<MarkWatch>& LedgerWatches() {
    // A purchase receipt marks the days of its date and its payment date,
    // its lines their head's day, a payment its own.
    static const std::vector<const char*> receiptColumns = {"djdate", "sfkdate", "djbh", "djtypebh", "spdm",
                                                            "zydm",   "a4",      "a5",   "a11",      "kmdm"};
    static const std::vector<MarkWatch> watches = {
        {"t02a01", kOnEvery, receiptColumns, OwnDay("djdate"), "purchase_days_stale"},
        {"t02a01", kOnEvery, receiptColumns, OwnDay("sfkdate"), "purchase_days_stale"},
        // The expense rows of a receipt's goods are read on its payments'
        // days.
        {"t02a01", kOnEvery, {"djbh", "spdm"},
         "SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = R.djbh", "month_totals_stale"},
        {"t02a02", kOnEvery, {"djbh", "a1", "a2", "a3", "a4", "a5", "a7", "a8"}, HeadDays("t02a01", "djbh"),
         "purchase_days_stale"},
        // The profit taxes read a receipt line's product.
        {"t02a02", kOnUpdate, {"spdm"}, HeadDays("t02a01", "djbh"), "month_totals_stale"},
        {"t02a03", kOnEvery, {"fkdate", "djbh", "mxguid", "zydm", "a1", "a2", "kmdm"}, OwnDay("fkdate"),
         "purchase_days_stale"},
        // A stock adjustment marks its day, its lines their head's.
        {"t03a12", kOnEvery, {"djdate", "djbh", "djtypebh"}, OwnDay("djdate"), "month_totals_stale"},
        {"t03a13", kOnEvery, {"djbh", "mxguid", "khdm", "spdm", "zydm", "a1", "a2"}, HeadDays("t03a12", "djbh"),
         "month_totals_stale"},
    };
    return watches;
}

namespace {

const char* EventName(MarkEvent event) {
    return event == kOnInsert ? "insert" : event == kOnUpdate ? "update" : "delete";
}

// The marks' SELECT with the row R written as `row` (NEW or OLD).
std::string OfRow(const std::string& marks, std::string_view row) {
    std::string out;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const bool wordBefore =
            i > 0 && (std::isalnum(static_cast<unsigned char>(marks[i - 1])) || marks[i - 1] == '_' || marks[i - 1] == '.');
        if (!wordBefore && marks.compare(i, 2, "R.") == 0) {
            out += row;
            out += '.';
            ++i;
        } else {
            out += marks[i];
        }
    }
    return out;
}

struct Owned {
    const MarkWatch* watch;
    const char* family;  // the family whose months it marks; null for the ledger's
};

// The statement that writes a watch's marks of the row (NEW or OLD), or, on
// an update, of the row before and after it when one of the watch's
// columns changed.
std::string Statement(const Owned& owned, MarkEvent event) {
    const MarkWatch& w = *owned.watch;
    std::string sql = std::string("    INSERT INTO ") + w.markTable;
    sql += owned.family ? std::string(" (family, months) SELECT '") + owned.family + "', m" : " (months) SELECT m";
    if (event == kOnUpdate)
        sql += " FROM (\n        " + OfRow(w.marks, "OLD") + "\n        UNION " + OfRow(w.marks, "NEW") + ")";
    else
        sql += " FROM (" + OfRow(w.marks, event == kOnInsert ? "NEW" : "OLD") + ")";
    sql += "\n    WHERE m IS NOT NULL";
    if (event == kOnUpdate) {
        // Compared as stored, so that a change of letter case in a column
        // compared without it still marks.
        for (std::size_t i = 0; i < w.columns.size(); ++i)
            sql += std::string(i ? "\n        OR " : " AND (") + "NEW." + w.columns[i] + " IS NOT OLD." + w.columns[i] +
                   " COLLATE BINARY";
        sql += ")";
    }
    return sql + " ON CONFLICT DO NOTHING;\n";
}

}  // namespace

std::vector<MarkTrigger> MarkTriggers() {
    std::map<std::string, std::vector<Owned>> byTable;
    for (const MarkWatch& watch : LedgerWatches()) byTable[watch.table].push_back({&watch, nullptr});
    for (const TotalsFamily& family : TotalsFamilies())
        for (const MarkWatch& watch : family.watches) byTable[watch.table].push_back({&watch, family.name});

    std::vector<MarkTrigger> triggers;
    for (const auto& [table, watches] : byTable) {
        for (const MarkEvent event : {kOnInsert, kOnUpdate, kOnDelete}) {
            std::string body;
            std::vector<std::string> columns;
            for (const Owned& owned : watches) {
                if (!(owned.watch->events & event)) continue;
                body += Statement(owned, event);
                if (event != kOnUpdate) continue;
                for (const char* column : owned.watch->columns)
                    if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
            }
            if (body.empty()) continue;
            const std::string name = "marks_" + table + "_" + EventName(event);
            std::string head = "CREATE TRIGGER " + name + " AFTER ";
            if (event == kOnUpdate) {
                head += "UPDATE OF ";
                for (std::size_t i = 0; i < columns.size(); ++i) head += (i ? ", " : "") + columns[i];
            } else {
                head += event == kOnInsert ? "INSERT" : "DELETE";
            }
            triggers.push_back({name, table, head + " ON " + table + " BEGIN\n" + body + "END"});
        }
    }
    return triggers;
}

}  // namespace orvo
