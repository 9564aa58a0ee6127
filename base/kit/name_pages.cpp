#include "base/kit/name_pages.h"

#include <algorithm>
#include <stdexcept>
#include <variant>
#include <vector>

#include "base/module/orvo_const.h"
#include "common/ascii_case.h"

namespace orvo {

namespace {

// The rows one record of the sort index holds in the list.
struct Group {
    std::optional<double> place;  // its sortindex (none: NULL)
    std::string code;
    std::int64_t rows = 0;
};

// A sortindex as a number to compare; false for a text (never placed so).
bool placeOf(const Cell& cell, std::optional<double>& place) {
    if (std::holds_alternative<std::monostate>(cell)) {
        place.reset();
        return true;
    }
    if (const auto* i = std::get_if<std::int64_t>(&cell)) {
        place = static_cast<double>(*i);
        return true;
    }
    if (const auto* d = std::get_if<double>(&cell)) {
        place = *d;
        return true;
    }
    return false;
}

std::string placeholders(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += i == 0 ? "?" : ",?";
    return text;
}

}  // namespace

// The caller (RunPagedList) has checked that the code column, the row key
// and the tie breaker are column names.
std::optional<DataSet> NamePageKeys(TORVO_BaseDataModule& db, const ListQuery& query, const std::string& codeColumn,
                                    const PageRequest& page, std::int64_t total) {
    const auto table = std::find_if(SortIndexTables.begin(), SortIndexTables.end(), [&](const SortIndexTable& s) {
        return SameText(s.keyColumn, codeColumn) && !s.columns->empty();
    });
    if (table == SortIndexTables.end()) return std::nullopt;
    const std::int64_t offset = (page.page - 1) * page.rows;
    if (offset >= total) return std::nullopt;
    const std::int64_t limit = std::min(page.rows, total - offset);
    const std::string tname(table->table), cname = table->columns->front();
    const std::string dir = page.descending ? " DESC" : " ASC";

    // Each record of the table in name order with its rows in the list and
    // the number of entries its code has in the whole sort index (the list
    // joins the index by the code alone).
    SqlParams params = query.params;
    params.emplace_back(tname);
    params.emplace_back(cname);
    DataSet found;
    if (db.ExeSQL(found,
                  "SELECT px.sortindex AS place, px.dm AS code, (SELECT count(*) FROM (" + query.inner +
                      ") info WHERE info." + codeColumn + " = px.dm) AS n, "
                      "(SELECT count(*) FROM t01a22 other WHERE other.dm = px.dm) AS entries "
                      "FROM t01a22 px WHERE px.tname = ? AND px.cname = ? ORDER BY px.sortindex" + dir,
                  params) < 0)
        throw std::runtime_error("list groups failed");
    std::vector<Group> groups;
    std::int64_t placed = 0;
    for (found.first(); !found.eof(); found.next()) {
        const std::int64_t n = found.field("n").asInteger();
        if (n == 0) continue;
        // A code the sort index holds twice gives its rows twice.
        if (found.field("entries").asInteger() != 1) return std::nullopt;
        Group g;
        if (!placeOf(found.field("place").value(), g.place)) return std::nullopt;
        g.code = found.field("code").asString();
        g.rows = n;
        placed += n;
        groups.push_back(std::move(g));
    }
    // Rows naming no record of the table come first (or last), unplaced.
    if (placed != total) return std::nullopt;

    // The records the page reaches, widened to every record sharing the
    // first or last one's place: their rows interleave by the tie breaker.
    std::size_t first = 0, last = 0;
    std::int64_t before = 0, seen = 0;
    bool started = false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!started && seen + groups[i].rows > offset) {
            first = i;
            before = seen;
            started = true;
        }
        seen += groups[i].rows;
        last = i;
        if (seen >= offset + limit) break;
    }
    while (first > 0 && groups[first - 1].place == groups[first].place) before -= groups[--first].rows;
    while (last + 1 < groups.size() && groups[last + 1].place == groups[last].place) ++last;

    SqlParams keyParams = query.params;
    keyParams.emplace_back(tname);
    keyParams.emplace_back(cname);
    for (std::size_t i = first; i <= last; ++i) keyParams.emplace_back(groups[i].code);
    keyParams.emplace_back(limit);
    keyParams.emplace_back(offset - before);
    DataSet keys;
    if (db.ExeSQL(keys,
                  "SELECT info." + query.rowKey + " AS page_key FROM (" + query.inner + ") info JOIN t01a22 px ON info." +
                      codeColumn + " = px.dm WHERE px.tname = ? AND px.cname = ? AND info." + codeColumn + " IN (" +
                      placeholders(last - first + 1) + ") ORDER BY px.sortindex" + dir + ", info." +
                      query.tieBreaker + dir + " LIMIT ? OFFSET ?",
                  keyParams) < 0)
        throw std::runtime_error("list page keys failed");
    return keys;
}

}  // namespace orvo
