#include "base/kit/name_pages.h"

#include <algorithm>
#include <stdexcept>
#include <variant>
#include <vector>

#include "base/module/orvo_const.h"
#include "common/ascii_case.h"

namespace orvo {

namespace {

// The rows one record of the sort index holds in the list, or the rows
// naming no record (an empty or no code), which have no place.
struct Group {
    std::optional<double> place;  // its sortindex (none: NULL)
    std::string code;
    std::int64_t rows = 0;
    bool unnamed = false;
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

// ", info.a DESC, info.b DESC" for the keys after the name.
std::string orderAfter(const std::vector<std::string>& keys, const std::string& dir) {
    std::string order;
    for (const auto& key : keys) order += ", info." + key + dir;
    return order;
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
    const std::vector<std::string> after =
        OrderKeysAfter(query, page.sortField.empty() ? query.defaultSort : page.sortField);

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

    // The other rows must all name no record: they come first (or last),
    // without a place, as the list ordered whole puts them.
    std::int64_t blank = 0, none = 0;
    if (placed != total) {
        SqlParams unnamedParams = query.params;
        unnamedParams.insert(unnamedParams.end(), query.params.begin(), query.params.end());
        DataSet unnamed;
        if (db.ExeSQL(unnamed,
                      "SELECT (SELECT count(*) FROM (" + query.inner + ") info WHERE info." + codeColumn +
                          " = '') AS blank, (SELECT count(*) FROM (" + query.inner + ") info WHERE info." +
                          codeColumn + " IS NULL) AS none, (SELECT count(*) FROM t01a22 WHERE dm = '') AS entries",
                      unnamedParams) < 0)
            throw std::runtime_error("list groups failed");
        unnamed.first();
        blank = unnamed.field("blank").asInteger();
        none = unnamed.field("none").asInteger();
        if (placed + blank + none != total || (blank > 0 && unnamed.field("entries").asInteger() != 0))
            return std::nullopt;
        Group g;
        g.rows = blank + none;
        g.unnamed = true;
        groups.insert(page.descending ? groups.end() : groups.begin(), std::move(g));
    }
    const std::string unnamedRows = none == 0    ? "info." + codeColumn + " = ''"
                                    : blank == 0 ? "info." + codeColumn + " IS NULL"
                                                 : "(info." + codeColumn + " IS NULL OR info." + codeColumn + " = '')";

    // The records the page reaches, widened to every record sharing the
    // first or last one's place: their rows interleave by the further keys.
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

    DataSet keys;
    if (first == last && groups[first].unnamed) {
        // A page among the rows naming no record alone: ordered by the
        // further keys, read from the nearer end of those rows.
        const std::int64_t within = offset - before, rows = groups[first].rows;
        const bool backward = rows - within - limit < within;
        SqlParams keyParams = query.params;
        keyParams.emplace_back(limit);
        keyParams.emplace_back(backward ? rows - within - limit : within);
        if (db.ExeSQL(keys,
                      "SELECT info." + query.rowKey + " AS page_key FROM (" + query.inner + ") info WHERE " +
                          unnamedRows + " ORDER BY " +
                          orderAfter(after, page.descending != backward ? " DESC" : " ASC").substr(2) +
                          " LIMIT ? OFFSET ?",
                      keyParams) < 0)
            throw std::runtime_error("list page keys failed");
        if (backward) keys = ReversedRows(keys);
        return keys;
    }

    SqlParams keyParams = query.params;
    keyParams.emplace_back(tname);
    keyParams.emplace_back(cname);
    std::size_t codes = 0;
    bool withUnnamed = false;
    for (std::size_t i = first; i <= last; ++i) {
        if (groups[i].unnamed) {
            withUnnamed = true;
        } else {
            keyParams.emplace_back(groups[i].code);
            ++codes;
        }
    }
    keyParams.emplace_back(limit);
    keyParams.emplace_back(offset - before);
    if (db.ExeSQL(keys,
                  "SELECT info." + query.rowKey + " AS page_key FROM (" + query.inner + ") info LEFT JOIN t01a22 px ON info." +
                      codeColumn + " = px.dm AND px.tname = ? AND px.cname = ? WHERE (info." + codeColumn + " IN (" +
                      placeholders(codes) + ")" + (withUnnamed ? " OR " + unnamedRows : std::string()) +
                      ") ORDER BY px.sortindex" + dir + orderAfter(after, dir) + " LIMIT ? OFFSET ?",
                  keyParams) < 0)
        throw std::runtime_error("list page keys failed");
    return keys;
}

}  // namespace orvo
