#include "base/kit/name_pages.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// ---- the rows of a list counted by code ----
//
// The aggregate keeps a count per code text as written, and apart the rows
// with no code and those whose code is no text (a number, a blob). Its
// value: for each code text 'T', its length (4 bytes), its bytes and its
// count (8 bytes); then 'N' and the rows with no code, 'O' and the others.
// The values of several selects (a list's arms) read together are their
// counts added. Codes are looked up by the bytes SQLite hands over, copied
// only for a code not yet counted. A list's rows come in runs of one code
// (the lines of one document), so the code counted last is compared first
// and its count taken without a look-up. A second argument gives the number
// of rows a value stands for (stored counts); a value standing for none adds
// nothing.

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct CodeCounts {
    std::unordered_map<std::string, std::int64_t, TextHash, std::equal_to<>> rows;
    std::int64_t none = 0;
    std::int64_t other = 0;
    // The entry counted last (its key and count stay in place as the map
    // grows); none before the first code.
    const std::string* lastCode = nullptr;
    std::int64_t* lastRows = nullptr;
};

void countStep(sqlite3_context* context, int arguments, sqlite3_value** values) {
    auto** state = static_cast<CodeCounts**>(sqlite3_aggregate_context(context, sizeof(CodeCounts*)));
    if (!state) return sqlite3_result_error_nomem(context);
    try {
        if (!*state) *state = new CodeCounts;
        const std::int64_t n = arguments > 1 ? sqlite3_value_int64(values[1]) : 1;
        if (n == 0) return;
        switch (sqlite3_value_type(values[0])) {
            case SQLITE_NULL:
                (*state)->none += n;
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
                const int bytes = sqlite3_value_bytes(values[0]);
                const std::string_view code(text ? text : "", text ? static_cast<std::size_t>(bytes) : 0);
                CodeCounts& counts = **state;
                if (counts.lastCode && *counts.lastCode == code) {
                    *counts.lastRows += n;
                    break;
                }
                auto it = counts.rows.find(code);
                if (it != counts.rows.end())
                    it->second += n;
                else
                    it = counts.rows.emplace(code, n).first;
                counts.lastCode = &it->first;
                counts.lastRows = &it->second;
                break;
            }
            default:
                (*state)->other += n;
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

template <typename T>
void appendBytes(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void countFinal(sqlite3_context* context) {
    auto** state = static_cast<CodeCounts**>(sqlite3_aggregate_context(context, 0));
    CodeCounts* counts = state ? *state : nullptr;
    try {
        std::string out;
        if (counts) {
            for (const auto& [code, n] : counts->rows) {
                out += 'T';
                appendBytes(out, static_cast<std::uint32_t>(code.size()));
                out += code;
                appendBytes(out, n);
            }
        }
        out += 'N';
        appendBytes(out, counts ? counts->none : std::int64_t{0});
        out += 'O';
        appendBytes(out, counts ? counts->other : std::int64_t{0});
        sqlite3_result_blob64(context, out.data(), out.size(), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
    delete counts;
}

template <typename T>
bool readBytes(const std::string& in, std::size_t& at, T& value) {
    if (in.size() - at < sizeof value) return false;
    std::memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

std::optional<CodeCounts> decodeRowsByCode(const std::string& in) {
    CodeCounts counts;
    bool sawNone = false, sawOther = false;
    for (std::size_t at = 0; at < in.size();) {
        const char kind = in[at++];
        std::int64_t n = 0;
        if (kind == 'T') {
            std::uint32_t length = 0;
            if (!readBytes(in, at, length) || in.size() - at < length) return std::nullopt;
            std::string code = in.substr(at, length);
            at += length;
            if (!readBytes(in, at, n)) return std::nullopt;
            counts.rows[std::move(code)] += n;
        } else if (kind == 'N' && readBytes(in, at, n)) {
            counts.none += n;
            sawNone = true;
        } else if (kind == 'O' && readBytes(in, at, n)) {
            counts.other += n;
            sawOther = true;
        } else {
            return std::nullopt;
        }
    }
    if (!sawNone || !sawOther) return std::nullopt;
    return counts;
}

// A code as a comparison without case or trailing blanks sees it.
std::string foldedCode(std::string code) {
    while (!code.empty() && code.back() == ' ') code.pop_back();
    for (auto& c : code)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return code;
}

// A text as a column compares it: as written, or without case (SQLite's
// NOCASE folds the ASCII letters alone). Ordered as std::string orders it
// (bytes as unsigned, a prefix first), this is SQLite's order of the texts.
std::string comparedText(std::string text, bool noCase) {
    if (noCase)
        for (auto& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

bool RegisterRowsByCode(sqlite3* connection) {
    for (const int arguments : {1, 2})
        if (sqlite3_create_function_v2(connection, kRowsByCodeFunction, arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, nullptr, countStep, countFinal, nullptr) != SQLITE_OK)
            return false;
    return true;
}

SortIndexRecords SortIndexRecordsOf(TORVO_BaseDataModule& db, const std::string& tname, const std::string& cname) {
    DataSet found;
    if (db.ExeSQL(found,
                  "SELECT px.sortindex AS place, px.dm AS code, "
                  "(SELECT count(*) FROM t01a22 other WHERE other.dm = px.dm) AS entries, "
                  "(SELECT count(*) FROM t01a22 WHERE dm = '') AS blankEntries "
                  "FROM t01a22 px WHERE px.tname = ? AND px.cname = ? ORDER BY px.sortindex ASC",
                  SqlParams{tname, cname}) < 0)
        throw std::runtime_error("list groups failed");
    SortIndexRecords index;
    index.records.reserve(found.recordCount());
    std::unordered_set<std::string> folded;
    for (found.first(); !found.eof(); found.next()) {
        index.blankEntries = found.field("blankEntries").asInteger();
        SortIndexRecords::Record record{found.field("place").value(), found.field("code").asString(),
                                        found.field("entries").asInteger()};
        if (!folded.insert(foldedCode(record.code)).second) index.codesFoldTogether = true;
        index.records.push_back(std::move(record));
    }
    return index;
}

// The caller (RunPagedList) has checked that the code column, the row key
// and the tie breaker are column names.
std::optional<DataSet> NamePageKeys(TORVO_BaseDataModule& db, const ListQuery& query, const std::string& codeColumn,
                                    const PageRequest& page, std::int64_t total, const std::string& rowsByCode) {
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

    const std::optional<CodeCounts> counted = decodeRowsByCode(rowsByCode);
    if (!counted || counted->other > 0) return std::nullopt;

    // A row's code matches its record as written whatever the column's
    // collation (binary or without case) when no two records' codes differ
    // only in case or trailing blanks.
    const std::shared_ptr<const SortIndexRecords> index = ReadSortIndexRecords(db, tname, cname);
    if (index->codesFoldTogether) return std::nullopt;
    const std::int64_t blankEntries = index->blankEntries;
    std::vector<Group> groups;
    std::int64_t placed = 0;
    const std::size_t records = index->records.size();
    for (std::size_t k = 0; k < records; ++k) {
        const SortIndexRecords::Record& record = index->records[page.descending ? records - 1 - k : k];
        const auto it = counted->rows.find(record.code);
        if (it == counted->rows.end() || it->second == 0) continue;
        // A code the sort index holds twice gives its rows twice.
        if (record.entries != 1) return std::nullopt;
        Group g;
        g.code = record.code;
        if (!placeOf(record.place, g.place)) return std::nullopt;
        g.rows = it->second;
        placed += g.rows;
        groups.push_back(std::move(g));
    }

    // The other rows must all name no record: they come first (or last),
    // without a place, as the list ordered whole puts them.
    const auto blankIt = counted->rows.find(std::string());
    const std::int64_t blank = blankIt == counted->rows.end() ? 0 : blankIt->second, none = counted->none;
    if (placed + blank + none != total || (blank > 0 && blankEntries != 0)) return std::nullopt;
    if (blank + none > 0) {
        Group g;
        g.rows = blank + none;
        g.unnamed = true;
        groups.insert(page.descending ? groups.end() : groups.begin(), std::move(g));
    }
    // The empty code is compared as written: only the empty text equals it
    // without case too, and so a unique index on the codes as written (a
    // code table a view joins the rows to) finds it as one record, whose
    // rows an index led by the code gives in the order's first key.
    const std::string unnamedRows =
        none == 0    ? "info." + codeColumn + " = '' COLLATE BINARY"
        : blank == 0 ? "info." + codeColumn + " IS NULL"
                     : "(info." + codeColumn + " IS NULL OR info." + codeColumn + " = '' COLLATE BINARY)";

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
    // Each row finds its record by the code's index (the unary + keeps the
    // planner off the index by table, which would walk every record of the
    // table for each row). Unless the page takes the rows without a code,
    // the code is said not to be NULL: the codes listed never are, and so a
    // view that joins its rows to a code table by an outer join is read
    // from the codes listed, not through every row of its range.
    const bool withNull = withUnnamed && none > 0;
    if (db.ExeSQL(keys,
                  "SELECT info." + query.rowKey + " AS page_key FROM (" + query.inner + ") info LEFT JOIN t01a22 px ON info." +
                      codeColumn + " = px.dm AND +px.tname = ? AND +px.cname = ? WHERE " +
                      (withNull ? std::string() : "info." + codeColumn + " IS NOT NULL AND ") + "(info." + codeColumn +
                      " IN (" + placeholders(codes) + ")" + (withUnnamed ? " OR " + unnamedRows : std::string()) +
                      ") ORDER BY px.sortindex" + dir + orderAfter(after, dir) + " LIMIT ? OFFSET ?",
                  keyParams) < 0)
        throw std::runtime_error("list page keys failed");
    return keys;
}

// The caller (RunPagedList) has checked that the column, the row key and the
// tie breaker are column names.
std::optional<DataSet> ValuePageKeys(TORVO_BaseDataModule& db, const ListQuery& query,
                                     const ListQuery::CountedColumn& column, const PageRequest& page,
                                     std::int64_t total, const std::string& rowsByValue) {
    const std::int64_t offset = (page.page - 1) * page.rows;
    if (offset >= total) return std::nullopt;
    const std::int64_t limit = std::min(page.rows, total - offset);
    const std::optional<CodeCounts> counted = decodeRowsByCode(rowsByValue);
    if (!counted || counted->other > 0) return std::nullopt;

    // The groups of values equal in the column's order, in that order: one
    // value of each (any stands for its group in a comparison) and its rows.
    std::map<std::string, std::pair<std::string, std::int64_t>> groups;
    std::int64_t counts = counted->none;
    for (const auto& [value, n] : counted->rows) {
        auto& group = groups[comparedText(value, column.noCase)];
        if (group.second == 0) group.first = value;
        group.second += n;
        counts += n;
    }
    if (counts != total) return std::nullopt;
    struct Group {
        const std::string* value;  // none: the rows without a value
        std::int64_t rows;
    };
    std::vector<Group> ordered;
    if (counted->none > 0) ordered.push_back({nullptr, counted->none});
    for (const auto& [key, group] : groups) ordered.push_back({&group.first, group.second});
    // Descending, NULL comes last: the whole order turned.
    if (page.descending) std::reverse(ordered.begin(), ordered.end());

    // The groups the page reaches, and the rows before the first.
    std::size_t first = 0, last = 0;
    std::int64_t before = 0, seen = 0;
    bool started = false;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (!started && seen + ordered[i].rows > offset) {
            first = i;
            before = seen;
            started = true;
        }
        seen += ordered[i].rows;
        last = i;
        if (seen >= offset + limit) break;
    }
    // Their rows are one range of the column, bounded by the lowest and the
    // highest value reached; the rows without a value lie below every value.
    const Group& low = ordered[page.descending ? last : first];
    const Group& high = ordered[page.descending ? first : last];
    const std::string col = "info." + column.column;
    std::string range;
    SqlParams keyParams = query.params;
    if (!high.value) {
        range = col + " IS NULL";
    } else {
        range = low.value ? col + " >= ? AND " + col + " <= ?" : "(" + col + " IS NULL OR " + col + " <= ?)";
        if (low.value) keyParams.emplace_back(*low.value);
        keyParams.emplace_back(*high.value);
    }
    keyParams.emplace_back(limit);
    keyParams.emplace_back(offset - before);
    const std::string dir = page.descending ? " DESC" : " ASC";
    const std::vector<std::string> after = OrderKeysAfter(query, column.column);
    DataSet keys;
    if (db.ExeSQL(keys,
                  "SELECT info." + query.rowKey + " AS page_key FROM (" + query.inner + ") info WHERE " + range +
                      " ORDER BY " + col + dir + orderAfter(after, dir) + " LIMIT ? OFFSET ?",
                  keyParams) < 0)
        throw std::runtime_error("list page keys failed");
    return keys;
}

}  // namespace orvo
