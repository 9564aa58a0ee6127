#include "base/kit/kit.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>

#include "base/book/code_lists.h"
#include "base/kit/name_pages.h"
#include "base/module/classregistry.h"
#include "base/module/dbaccess.h"
#include "base/module/orvo_const.h"
#include "common/encoder.h"
#include "common/exact_sum.h"
#include "common/log.h"

namespace orvo {

Json Reply(int code, std::string_view message) {
    Json reply = Json::object();
    reply["ReturnCode"] = code;
    reply["MSG"] = std::string(message);
    return reply;
}

std::string ReplyText(int code, std::string_view message) { return Reply(code, message).dump(); }

Json NoRecordsReply(int code, std::string_view message) {
    Json reply = Reply(code, message);
    reply["Records"] = "{}";
    return reply;
}

Json EmptyListReply() { return NoRecordsReply(0, msg::kNoInfo); }

bool HasAll(const Json& request, std::initializer_list<std::string_view> keys) {
    return std::all_of(keys.begin(), keys.end(), [&](std::string_view k) { return !request.S(k).empty(); });
}

TextRows::TextRows(const std::vector<std::string>& columns) {
    for (const std::string& column : columns) rows_.addField(column, FieldType::String);
}

void TextRows::add(std::vector<std::string> values) {
    std::vector<Cell> cells;
    cells.reserve(values.size());
    for (std::string& value : values) cells.emplace_back(std::move(value));
    rows_.appendRow(std::move(cells));
}

Json TextRows::GridRows(const TORVO_DbAccess_Custom& owner) { return owner.DataSetToJsonForGrid(rows_); }

bool IsLedgerNumber(double value) { return std::isfinite(value) && std::fabs(value) < kLedgerLimit; }

std::optional<double> LedgerNumber(std::string_view text) {
    double value = 0;
    if (!parseDoubleText(text, value) || !IsLedgerNumber(value)) return std::nullopt;
    return value;
}

double RequiredLedgerNumber(std::string_view text, const std::string& refusal) {
    const auto value = LedgerNumber(text);
    if (!value) throw BadRequest(refusal);
    return *value;
}

bool IsLedgerDate(std::string_view date) {
    const std::string_view day = date.substr(0, 10);
    return day >= kFirstLedgerDate && day <= kLastLedgerDate;
}

std::string ScalarText(const Json* value, const std::string& refusal) {
    if (!value) return {};
    if (value->isObject() || value->isArray()) throw BadRequest(refusal);
    return value->asText();
}

bool IsFlagSet(const Json* value) {
    if (!value) return false;
    switch (value->type()) {
        case Json::Type::Null: return false;
        case Json::Type::Boolean: return value->asBool();
        case Json::Type::Integer:
        case Json::Type::Double: return value->asDouble() != 0;
        case Json::Type::String: return !value->asText().empty();
        default: return true;
    }
}

// ---- filters ----

Filters& Filters::add(std::string condition, SqlParams values) {
    conditions_.push_back(std::move(condition));
    for (auto& v : values) params_.push_back(std::move(v));
    return *this;
}

Filters& Filters::dateRange(std::string_view column, const std::string& from, const std::string& to) {
    if (!from.empty() && from != "0") add(std::string(column) + " >= ?", {from});
    if (!to.empty() && to != "0") add(std::string(column) + " <= ?", {to});
    return *this;
}

Filters& Filters::equals(std::string_view column, const std::string& value) {
    if (!value.empty()) add(std::string(column) + " = ?", {value});
    return *this;
}

Filters& Filters::salesman(std::string_view column, const std::string& value, NoSalesman none) {
    if (value != "-1") return equals(column, value);
    if (none == NoSalesman::Empty) return add(std::string(column) + " = ''");
    // Two comparisons rather than ifnull(), so that an index on the column
    // finds the rows.
    return add("(" + std::string(column) + " = '' OR " + std::string(column) + " IS NULL)");
}

Filters& Filters::customer(std::string_view column, const std::string& value, const CodeResolver& subtree) {
    if (value.empty()) return *this;
    if (value.find('_') == std::string::npos) return equals(column, value);
    const auto codes = subtree ? subtree(value.substr(1)) : std::vector<std::string>{};
    if (codes.empty()) return add("0 = 1");  // an unknown category matches nothing
    std::string in;
    SqlParams values;
    for (const auto& c : codes) {
        in += in.empty() ? "?" : ",?";
        values.emplace_back(c);
    }
    return add(std::string(column) + " IN (" + in + ")", std::move(values));
}

Filters& Filters::customer(std::string_view column, const std::string& value) {
    return customer(column, value, [](const std::string& khdm) { return GetSonKhdm(khdm); });
}

Filters& Filters::contains(std::string_view column, const std::string& value) {
    if (!value.empty()) add("instr(" + std::string(column) + ", ?) > 0", {value});
    return *this;
}

std::string Filters::andClause() const {
    std::string out;
    for (const auto& c : conditions_) out += " AND (" + c + ")";
    return out;
}

std::string Filters::where() const {
    if (conditions_.empty()) return {};
    return " WHERE" + andClause().substr(4);
}

// ---- paged lists ----

namespace {

std::int64_t positiveNumber(const Json& request, std::string_view key) {
    const Json* v = request.find(key);
    if (!v) throw BadRequest(std::string(key) + " missing");
    std::int64_t n = 0;
    if (v->type() == Json::Type::Double) {
        // A page given as a fraction or beyond the whole-number range is no page.
        const double d = v->asDouble();
        if (!(d >= 1 && d <= 1e15) || d != static_cast<double>(static_cast<std::int64_t>(d)))
            throw BadRequest(std::string(key) + " not a whole number");
        n = static_cast<std::int64_t>(d);
    } else if (v->isNumber()) {
        n = v->asInt();
    } else {
        const auto text = v->asText();
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || ptr != text.data() + text.size()) throw BadRequest(std::string(key) + " not a number");
    }
    if (n <= 0) throw BadRequest(std::string(key) + " not positive");
    return n;
}

bool isColumnName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The page's rows by their keys (one column, in list order), put back in
// that order. `query` is the list as given, its arms (if any) not joined.
void readRowsByKeys(TORVO_BaseDataModule& db, const ListQuery& query, DataSet& keys, DataSet& rows) {
    rows.clear();
    if (keys.isEmpty()) return;
    std::map<std::string, std::size_t> position;
    std::string values;
    SqlParams keyParams;
    for (std::size_t r = 0; r < keys.recordCount(); ++r) {
        const Cell& key = keys.cell(static_cast<int>(r), 0);
        position.emplace(DataSet::textForm(key, FieldType::String), r);
        values += values.empty() ? "(?)" : ",(?)";
        if (auto* i = std::get_if<std::int64_t>(&key)) {
            keyParams.emplace_back(*i);
        } else if (auto* d = std::get_if<double>(&key)) {
            keyParams.emplace_back(*d);
        } else {
            keyParams.emplace_back(DataSet::textForm(key, FieldType::String));
        }
    }
    std::string sql;
    SqlParams params;
    if (query.keysLead) {
        // Each select with the keys leading the join: each key finds its row
        // along the key's index, whatever the select's own filters.
        std::vector<ListQuery::Arm> selects = query.arms;
        if (selects.empty()) selects.push_back({query.inner, query.params});
        for (const auto& select : selects) {
            sql += (sql.empty() ? "" : " UNION ALL ") + std::string("SELECT info.* FROM (VALUES ") + values +
                   ") page_keys CROSS JOIN (" + select.select + ") info ON info." + query.rowKey +
                   " = page_keys.column1";
            params.insert(params.end(), keyParams.begin(), keyParams.end());
            params.insert(params.end(), select.params.begin(), select.params.end());
        }
    } else {
        const std::optional<ListQuery> joined =
            query.arms.empty() ? std::nullopt : std::optional<ListQuery>(JoinedArms(query));
        const ListQuery& select = joined ? *joined : query;
        std::string in;
        for (std::size_t r = 0; r < keyParams.size(); ++r) in += in.empty() ? "?" : ",?";
        sql = "SELECT info.* FROM (" + select.inner + ") info WHERE info." + query.rowKey + " IN (" + in + ")";
        params = select.params;
        params.insert(params.end(), keyParams.begin(), keyParams.end());
    }
    DataSet found;
    if (db.ExeSQL(found, sql, params) < 0) throw std::runtime_error("list page failed");
    const int keyColumn = found.fieldIndex(query.rowKey);
    if (keyColumn < 0) throw std::runtime_error("row key not in the list: " + query.rowKey);
    std::vector<std::pair<std::size_t, std::size_t>> order;  // (page position, found row)
    for (std::size_t r = 0; r < found.recordCount(); ++r) {
        auto it = position.find(DataSet::textForm(found.cell(static_cast<int>(r), keyColumn), FieldType::String));
        if (it != position.end()) order.emplace_back(it->second, r);
    }
    std::sort(order.begin(), order.end());
    for (const auto& def : found.fieldDefs()) rows.addField(def.name, def.type, def.size);
    for (const auto& [pos, r] : order) {
        std::vector<Cell> cells;
        cells.reserve(static_cast<std::size_t>(found.fieldCount()));
        for (int c = 0; c < found.fieldCount(); ++c) cells.push_back(found.cell(static_cast<int>(r), c));
        rows.appendRow(std::move(cells));
    }
    rows.first();
}

}  // namespace

DataSet ReversedRows(const DataSet& found) {
    DataSet turned;
    for (const auto& def : found.fieldDefs()) turned.addField(def.name, def.type, def.size);
    for (std::size_t r = found.recordCount(); r-- > 0;) {
        std::vector<Cell> cells;
        for (int c = 0; c < found.fieldCount(); ++c) cells.push_back(found.cell(static_cast<int>(r), c));
        turned.appendRow(std::move(cells));
    }
    turned.first();
    return turned;
}

namespace {

// Where a page lies in a list of `total` rows: a page in the back half is
// read from the end, in the order turned (every key's direction flipped),
// and its rows turned back, so that the last page costs what the first
// does. The order ends in a key that names one row (or rows alike in every
// column), so the turned order is exactly the forward one read backward:
// SQLite puts NULLs first ascending and last descending, with the same
// collation either way. A page past the end is read forward.
struct PageWindow {
    std::int64_t limit = 0, offset = 0;
    bool backward = false;
};
PageWindow windowOf(const PageRequest& page, std::int64_t total) {
    const std::int64_t offset = (page.page - 1) * page.rows;
    if (offset >= total) return {page.rows, offset, false};
    const std::int64_t limit = std::min(page.rows, total - offset);
    const std::int64_t fromEnd = total - offset - limit;  // rows after the page
    if (fromEnd < offset) return {limit, fromEnd, true};
    return {limit, offset, false};
}

// The keys of the page in list order, then the page's rows by their keys,
// put back in that order.
void readPageByKeys(TORVO_BaseDataModule& db, const ListQuery& query, const std::string& fromAndOrder,
                    const SqlParams& pageParams, bool backward, DataSet& rows) {
    if (!isColumnName(query.rowKey)) throw std::invalid_argument("row key is no column: " + query.rowKey);
    DataSet keys;
    if (db.ExeSQL(keys, "SELECT info." + query.rowKey + " AS page_key" + fromAndOrder + " LIMIT ? OFFSET ?",
                  pageParams) < 0)
        throw std::runtime_error("list page keys failed");
    if (backward) keys = ReversedRows(keys);
    readRowsByKeys(db, query, keys, rows);
}

// What a connection last found about the sort indexes (whether each holds
// every row of its table, and each one's records in name order), kept while
// nothing was written: no row changed
// on the connection (its count of changed rows) and no other connection
// committed (the database's data version). It lives as long as the
// connection: SQLite frees it with the function it is the data of.
struct IndexMemo {
    sqlite3_int64 changes = -1;
    std::int64_t version = -1;
    std::map<std::string, bool> whole;
    std::map<std::string, std::shared_ptr<const SortIndexRecords>> records;
};
std::mutex memosMutex;
std::map<sqlite3*, IndexMemo*> memos;

// Called by SQLite when the connection closes (or at once when the memo
// could not be attached to it).
void forgetMemo(void* memo) {
    std::lock_guard lock(memosMutex);
    std::erase_if(memos, [&](const auto& kv) { return kv.second == memo; });
    delete static_cast<IndexMemo*>(memo);
}

IndexMemo* memoOf(sqlite3* connection) {
    {
        std::lock_guard lock(memosMutex);
        if (auto it = memos.find(connection); it != memos.end()) return it->second;
    }
    auto* memo = new IndexMemo;
    {
        std::lock_guard lock(memosMutex);
        memos[connection] = memo;
    }
    const auto none = [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); };
    if (sqlite3_create_function_v2(connection, "orvo_index_memo", 0, SQLITE_UTF8, memo, none, nullptr, nullptr,
                                   forgetMemo) != SQLITE_OK)
        return nullptr;  // forgotten already
    // The list functions are made known with the memo, once per connection.
    if (!RegisterRowsByCode(connection)) return nullptr;
    return memo;
}

// The connection's memo, emptied when something was written since it was
// filled; none when the connection has none.
IndexMemo* currentMemo(TORVO_BaseDataModule& db) {
    IndexMemo* memo = db.Connection() ? memoOf(db.Connection()) : nullptr;
    if (!memo) return nullptr;
    DataSet version;
    if (db.ExeSQL(version, "PRAGMA data_version") <= 0) throw std::runtime_error("data version cannot be read");
    const std::int64_t v = version.field(0).asInteger();
    const sqlite3_int64 changes = sqlite3_total_changes64(db.Connection());
    if (memo->changes != changes || memo->version != v) {
        memo->whole.clear();
        memo->records.clear();
        memo->changes = changes;
        memo->version = v;
    }
    return memo;
}

// Whether every row of a table has its sort index entry, counted once for
// as long as nothing is written.
bool indexHoldsEveryRow(TORVO_BaseDataModule& db, const std::string& table, const std::string& column) {
    IndexMemo* memo = currentMemo(db);
    if (memo) {
        if (auto it = memo->whole.find(table + "." + column); it != memo->whole.end()) return it->second;
    }
    DataSet whole;
    if (db.ExeSQL(whole,
                  "SELECT (SELECT count(*) FROM t01a22 WHERE tname = ? AND cname = ?) = (SELECT count(*) FROM " +
                      table + ") AS whole",
                  SqlParams{table, column}) <= 0)
        throw std::runtime_error("list sort index cannot be read");
    const bool holds = whole.field("whole").asInteger() == 1;
    if (memo) memo->whole[table + "." + column] = holds;
    return holds;
}

// The sort index of the list's own table, when a name sort over its code
// can walk it: every row of the table has its entry.
struct OwnIndex {
    std::string table, column;
};
std::optional<OwnIndex> ownIndexFor(TORVO_BaseDataModule& db, const ListQuery& query, const std::string& codeColumn) {
    if (query.ownTable.empty()) return std::nullopt;
    if (!isColumnName(codeColumn)) throw std::invalid_argument("code column is no column: " + codeColumn);
    for (const auto& s : SortIndexTables) {
        if (!SameText(s.table, query.ownTable) || !SameText(s.keyColumn, codeColumn) || s.columns->empty()) continue;
        OwnIndex index{std::string(s.table), s.columns->front()};
        if (!indexHoldsEveryRow(db, index.table, index.column)) return std::nullopt;
        return index;
    }
    return std::nullopt;
}

// A name-ordered page of a list over a table's own rows, read along the
// table's sort index from the nearer end of the list: the first pages walk
// it forward, the last ones backward, and no page sorts the list.
void readOwnPage(TORVO_BaseDataModule& db, const ListQuery& query, const PageRequest& page, const OwnIndex& index,
                 const std::string& codeColumn, std::int64_t total, DataSet& rows) {
    if ((page.page - 1) * page.rows >= total) {
        DataSet none;
        if (db.ExeSQL(none, "SELECT info.* FROM (" + query.inner + ") info LIMIT 0", query.params) < 0)
            throw std::runtime_error("list page failed");
        rows = std::move(none);
        return;
    }
    const auto [limit, start, backward] = windowOf(page, total);
    const std::string dir = page.descending != backward ? " DESC" : " ASC";
    // One row per entry, and no two entries of a table share a value: the
    // index's order is total, no further key is needed (and none makes
    // SQLite sort the rows of each entry).
    const std::string order = " ORDER BY px.sortindex" + dir;
    // CROSS JOIN: the index is the outer loop, each entry finds its row.
    const std::string from = " FROM t01a22 px CROSS JOIN (" + query.inner + ") info ON info." + codeColumn +
                             " = px.dm WHERE px.tname = ? AND px.cname = ?";
    SqlParams params = query.params;
    params.emplace_back(index.table);
    params.emplace_back(index.column);
    params.emplace_back(limit);
    params.emplace_back(start);
    const std::string select = query.rowKey.empty() ? "SELECT info.*" : "SELECT info." + query.rowKey + " AS page_key";
    DataSet found;
    if (db.ExeSQL(found, select + from + order + " LIMIT ? OFFSET ?", params) < 0)
        throw std::runtime_error("list page failed");
    if (backward) found = ReversedRows(found);  // read from the end: the rows came last first
    if (query.rowKey.empty()) {
        rows = std::move(found);
        rows.first();
    } else {
        readRowsByKeys(db, query, found, rows);
    }
}

// The days of a list counted per day (ListQuery::DayCounts), in date order,
// as day_text (the day as its text, bound back as it was stored), total and
// each sum's part and remainder; the list's count and sums added from them.
DataSet readDayCounts(TORVO_BaseDataModule& db, const ListQuery::DayCounts& days, PagedResult& result) {
    if (!isColumnName(days.column)) throw std::invalid_argument("day column is no column: " + days.column);
    std::string sql = "SELECT CAST(day AS TEXT) AS day_text, sum(total) AS total";
    for (const auto& key : days.sums) {
        if (!isColumnName(key)) throw std::invalid_argument("day sum is no column: " + key);
        sql += ", total(" + key + ") AS " + key + ", total(" + key + "_low) AS " + key + "_low";
    }
    if (!days.monthDays.empty()) sql += ", max(whole) AS whole";
    DataSet found;
    if (db.ExeSQL(found, sql + " FROM (" + days.select + ") GROUP BY day ORDER BY day", days.params) < 0)
        throw std::runtime_error("list day counts failed");
    std::vector<ExactSum> sums(days.sums.size()), lows(days.sums.size());
    result.total = 0;
    for (found.first(); !found.eof(); found.next()) {
        result.total += found.field("total").asInteger();
        for (std::size_t i = 0; i < days.sums.size(); ++i) {
            sums[i].add(found.field(days.sums[i]).asFloat());
            lows[i].add(found.field(days.sums[i] + "_low").asFloat());
        }
    }
    for (std::size_t i = 0; i < days.sums.size(); ++i) result.sums[days.sums[i]] = sums[i].value() + lows[i].value();
    return found;
}

// The day of the month `month` (a month counted whole, see
// ListQuery::DayCounts) a page reading `start` rows into the month starts
// on, the month's days walked in the reading order; `start` is left as the
// rows of that day to skip. Should the days count fewer rows than the month
// did, the page starts at the month's edge, `start` as it was.
std::string dayInMonth(TORVO_BaseDataModule& db, const ListQuery::DayCounts& counts, const std::string& month,
                       bool descending, std::int64_t& start) {
    SqlParams params{month, month + "~"};
    params.insert(params.end(), counts.monthParams.begin(), counts.monthParams.end());
    DataSet days;
    if (db.ExeSQL(days,
                  "SELECT CAST(day AS TEXT) AS day_text, sum(total) AS total FROM (" + counts.monthDays +
                      ") GROUP BY day ORDER BY day",
                  params) < 0)
        throw std::runtime_error("list month days failed");
    std::int64_t left = start;
    const std::size_t count = days.recordCount();
    for (std::size_t k = 0; k < count; ++k) {
        days.moveTo(descending ? count - 1 - k : k);
        const std::int64_t onDay = days.field("total").asInteger();
        if (onDay > left) {
            start = left;
            return days.field("day_text").asString();
        }
        left -= onDay;
    }
    return descending ? month + "~" : month;
}

// A page of a list of arms ordered by its columns: the keys of the page
// merged from the arms, each read in the list's order and only as far as the
// page (from the nearer end of the list: the last pages read backward), then
// the page's rows by their keys from the arms. The order ends in a key that
// names one row, so the backward order is the forward one turned.
void readMergedPage(TORVO_BaseDataModule& db, const ListQuery& query, const std::vector<std::string>& columns,
                    const PageRequest& page, std::int64_t total, DataSet* days, DataSet& rows) {
    if (!isColumnName(query.rowKey)) throw std::invalid_argument("row key is no column: " + query.rowKey);
    if ((page.page - 1) * page.rows >= total) {
        rows.clear();
        return;
    }
    auto [limit, start, backward] = windowOf(page, total);
    const bool descending = page.descending != backward;
    const std::string dir = descending ? " DESC" : " ASC";
    // A page ordered by the date of a list counted per day starts reading
    // at its first day: the days before it in the reading order are skipped
    // by their counts.
    std::string fromDay, pageDay;
    SqlParams dayParams;
    if (days && start > 0 && columns.front() == query.dayCounts->column) {
        const std::size_t count = days->recordCount();
        for (std::size_t k = 0; k < count; ++k) {
            days->moveTo(descending ? count - 1 - k : k);
            const std::int64_t onDay = days->field("total").asInteger();
            if (onDay > start) {
                fromDay = " WHERE info." + query.dayCounts->column + (descending ? " <= ?" : " >= ?");
                std::string day = days->field("day_text").asString();
                if (!query.dayCounts->monthDays.empty() && days->field("whole").asInteger() != 0)
                    day = dayInMonth(db, *query.dayCounts, day, descending, start);
                pageDay = day;
                dayParams.push_back(std::move(day));
                break;
            }
            start -= onDay;
        }
    }
    // Arms the list bounds by the page's day themselves take the place of
    // the bound around them, which SQLite would only filter by.
    std::vector<ListQuery::Arm> fromDayArms;
    if (!fromDay.empty() && query.dayCounts->armsFromDay) {
        fromDayArms = query.dayCounts->armsFromDay(pageDay, descending);
        fromDay.clear();
        dayParams.clear();
    }
    std::string keys, order;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        keys += ", info." + columns[i] + " AS sort_" + std::to_string(i);
        order += (i == 0 ? " ORDER BY sort_" : ", sort_") + std::to_string(i) + dir;
    }
    std::string sql;
    SqlParams params;
    for (const auto& arm : fromDayArms.empty() ? query.arms : fromDayArms) {
        sql += (sql.empty() ? "SELECT info." : " UNION ALL SELECT info.") + query.rowKey + " AS page_key" + keys +
               " FROM (" + arm.select + ") info" + fromDay;
        for (const auto& p : arm.params) params.push_back(p);
        for (const auto& p : dayParams) params.push_back(p);
    }
    params.emplace_back(limit);
    params.emplace_back(start);
    DataSet found;
    if (db.ExeSQL(found, sql + order + " LIMIT ? OFFSET ?", params) < 0)
        throw std::runtime_error("list page keys failed");
    if (backward) found = ReversedRows(found);
    readRowsByKeys(db, query, found, rows);
}

}  // namespace

std::shared_ptr<const SortIndexRecords> ReadSortIndexRecords(TORVO_BaseDataModule& db, const std::string& tname,
                                                             const std::string& cname) {
    IndexMemo* memo = currentMemo(db);
    const std::string key = tname + "." + cname;
    if (memo) {
        if (auto it = memo->records.find(key); it != memo->records.end()) return it->second;
    }
    auto read = std::make_shared<const SortIndexRecords>(SortIndexRecordsOf(db, tname, cname));
    if (memo) memo->records[key] = read;
    return read;
}

PageRequest PageRequest::Read(const Json& request, std::string_view rowsKey) {
    PageRequest p;
    p.page = positiveNumber(request, "page");
    p.rows = positiveNumber(request, rowsKey);
    std::int64_t offset = 0;
    if (__builtin_mul_overflow(p.page - 1, p.rows, &offset)) throw BadRequest("page out of range");
    p.sortField = request.S("sortfield");
    if (p.sortField == "undefined") p.sortField.clear();
    p.descending = request.S("orderby") == "desc";
    return p;
}

PageRequest PageRequest::ReadOptional(const Json& request, std::string_view rowsKey, std::int64_t defaultRows) {
    // A whole number, or nothing when the key is missing or empty.
    auto read = [&](std::string_view key) -> std::optional<std::int64_t> {
        const Json* v = request.find(key);
        if (!v || v->isNull()) return std::nullopt;
        if (v->isString() && v->asText().find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
        std::int64_t n = 0;
        if (v->type() == Json::Type::Double) {
            const double d = v->asDouble();
            if (!(d >= -1e15 && d <= 1e15) || d != static_cast<double>(static_cast<std::int64_t>(d)))
                throw MalformedRequest(std::string(key) + " not a whole number");
            n = static_cast<std::int64_t>(d);
        } else if (v->isNumber()) {
            n = v->asInt();
        } else if (!parseInt64Text(v->asText(), n)) {
            throw MalformedRequest(std::string(key) + " not a number");
        }
        return n;
    };
    PageRequest p;
    const auto pageNumber = read("page");
    const auto size = read(rowsKey);
    p.page = pageNumber.value_or(1);
    p.rows = size.value_or(defaultRows);
    if (p.page < 1 || p.rows < 1) {
        p.page = 1;
        p.rows = defaultRows;
    }
    std::int64_t offset = 0;
    if (__builtin_mul_overflow(p.page - 1, p.rows, &offset)) throw MalformedRequest("page out of range");
    p.sortField = request.S("sortfield");
    if (p.sortField == "undefined") p.sortField.clear();
    p.descending = request.S("orderby") == "desc";
    return p;
}

std::optional<std::int64_t> WholeNumberText(const Json& request, std::string_view key) {
    const Json* v = request.find(key);
    std::int64_t n = 0;
    if (!v || !parseInt64Text(v->asText(), n)) return std::nullopt;
    return n;
}

TextPaging TextPaging::Read(const Json& request, std::string_view rowsKey, std::int64_t defaultRows) {
    TextPaging paging;
    const auto page = WholeNumberText(request, "page");
    const auto rows = WholeNumberText(request, rowsKey);
    paging.answeredPage = request.I("page");
    if (page && rows && *page >= 1 && *rows >= 1) {
        paging.page.page = *page;
        paging.page.rows = *rows;
        std::int64_t offset = 0;
        if (__builtin_mul_overflow(*page - 1, *rows, &offset)) throw MalformedRequest("page out of range");
    } else {
        paging.page.page = 1;
        paging.page.rows = defaultRows;
    }
    paging.answeredRows = page && rows ? paging.page.rows : 0;
    paging.page.sortField = request.S("sortfield");
    if (paging.page.sortField == "undefined") paging.page.sortField.clear();
    paging.page.descending = request.S("orderby") == "desc";
    return paging;
}

ListQuery JoinedArms(const ListQuery& query) {
    ListQuery joined = query;
    joined.inner.clear();
    joined.params.clear();
    joined.arms.clear();
    for (const auto& arm : query.arms) {
        joined.inner += (joined.inner.empty() ? "" : " UNION ALL ") + arm.select;
        for (const auto& p : arm.params) joined.params.push_back(p);
    }
    return joined;
}

std::vector<std::string> OrderKeysAfter(const ListQuery& query, std::string_view sortField) {
    std::vector<std::string> keys;
    for (const auto& key : query.thenBy) {
        if (!isColumnName(key)) throw std::invalid_argument("sort key is no column: " + key);
        if (!SameText(sortField, key) && !SameText(key, query.tieBreaker)) keys.push_back(key);
    }
    if (!SameText(sortField, query.tieBreaker)) keys.push_back(query.tieBreaker);
    return keys;
}

PagedResult RunPagedList(TORVO_BaseDataModule& db, const ListQuery& listQuery, const PageRequest& page) {
    // A list of arms is, but for its count and its pages ordered by columns,
    // read as its arms joined.
    const std::optional<ListQuery> joined =
        listQuery.arms.empty() ? std::nullopt : std::optional<ListQuery>(JoinedArms(listQuery));
    const ListQuery& query = joined ? *joined : listQuery;

    std::string from = " FROM (" + query.inner + ") info";
    std::vector<std::string> orderTerms;    // the order's keys, each in the page's direction
    std::vector<std::string> orderColumns;  // the order's columns, when it is by columns alone
    const std::string sortField = page.sortField.empty() ? query.defaultSort : page.sortField;

    auto nameIt = std::find_if(query.nameSort.begin(), query.nameSort.end(),
                               [&](const auto& kv) { return SameText(kv.first, sortField); });
    std::optional<OwnIndex> ownIndex;
    if (nameIt != query.nameSort.end()) {
        ownIndex = ownIndexFor(db, query, nameIt->second);
        from += " LEFT JOIN t01a22 px ON info." + nameIt->second + " = px.dm";
        orderTerms.push_back("px.sortindex");
    } else {
        // Only the list's own columns may order it: the field name from the
        // request never reaches the SQL unchecked.
        auto col = std::find_if(query.sortable.begin(), query.sortable.end(),
                                [&](const std::string& c) { return SameText(c, sortField); });
        const bool known = col != query.sortable.end() || SameText(sortField, query.defaultSort) ||
                           SameText(sortField, query.tieBreaker);
        if (!known || !isColumnName(sortField)) throw BadRequest("sort field not allowed: " + sortField);
        orderColumns.push_back(col != query.sortable.end() ? *col : sortField);
        orderTerms.push_back("info." + orderColumns.back());
    }
    for (const auto& key : OrderKeysAfter(query, sortField)) {
        orderTerms.push_back("info." + key);
        orderColumns.push_back(key);
    }
    auto orderBy = [&](bool descending) {
        std::string order;
        for (const auto& term : orderTerms)
            order += (order.empty() ? " ORDER BY " : ", ") + term + (descending ? " DESC" : " ASC");
        return order;
    };

    // A name-ordered page of a list that counts by name is placed along the
    // sort index when it can be, its rows of each code counted with the
    // list's count and sums, else ordered as any list; a page ordered by a
    // column counted by value is placed by that column's values, counted the
    // same way. (A list counted per day is counted from its days instead.)
    const bool countable = !ownIndex && !listQuery.dayCounts && isColumnName(query.rowKey) &&
                           isColumnName(query.tieBreaker);
    bool placedByName =
        countable && nameIt != query.nameSort.end() && query.countsByName && isColumnName(nameIt->second);
    const ListQuery::CountedColumn* placedByValue = nullptr;
    if (countable && nameIt == query.nameSort.end()) {
        const auto counted = std::find_if(query.countsByValue.begin(), query.countsByValue.end(),
                                          [&](const auto& c) { return SameText(c.column, orderColumns.front()); });
        if (counted != query.countsByValue.end() && isColumnName(counted->column)) placedByValue = &*counted;
    }
    // The counting aggregate is made known to the connection with its memo.
    if ((placedByName || placedByValue) && !(db.Connection() && memoOf(db.Connection()))) {
        placedByName = false;
        placedByValue = nullptr;
    }
    const std::string countedColumn = placedByName    ? nameIt->second
                                      : placedByValue ? placedByValue->column
                                                      : std::string();

    // The count, the sums and the rows of each code of a select.
    const auto countOf = [&](const std::string& inner) {
        std::string sql = "SELECT COUNT(*) AS total";
        for (const auto& [key, expr] : query.sums) sql += ", " + expr + " AS \"" + key + "\"";
        if (!countedColumn.empty())
            sql += std::string(", ") + kRowsByCodeFunction + "(info." + countedColumn + ") AS " + kRowsByCodeFunction;
        return sql + " FROM (" + inner + ") info";
    };
    PagedResult result;
    std::string rowsByCode;
    std::optional<DataSet> days;
    if (joined && listQuery.dayCounts) {
        days = readDayCounts(db, *listQuery.dayCounts, result);
    } else if (auto stored = !joined && query.storedCount ? query.storedCount(countedColumn) : std::nullopt;
               joined || stored) {
        // Each arm counted and summed alone (a view over one table is then
        // read without the other), or the stored counts' rows, then added
        // in their order; their rows of each code together.
        std::string sql;
        SqlParams params;
        if (stored) {
            sql = stored->sql;
            params = stored->params;
        }
        for (const auto& arm : listQuery.arms) {
            sql += (sql.empty() ? "" : " UNION ALL ") + countOf(arm.select);
            params.insert(params.end(), arm.params.begin(), arm.params.end());
        }
        DataSet counts;
        if (db.ExeSQL(counts, sql, params) < 0) throw std::runtime_error("list count failed");
        std::vector<ExactSum> sums(query.sums.size());
        for (counts.first(); !counts.eof(); counts.next()) {
            result.total += counts.field("total").asInteger();
            for (std::size_t i = 0; i < query.sums.size(); ++i)
                sums[i].add(counts.field(query.sums[i].first).asFloat());
            if (!countedColumn.empty()) rowsByCode += counts.field(kRowsByCodeFunction).asString();
        }
        for (std::size_t i = 0; i < query.sums.size(); ++i) result.sums[query.sums[i].first] = sums[i].value();
    } else {
        DataSet counts;
        if (db.ExeSQL(counts, countOf(query.inner), query.params) < 0) throw std::runtime_error("list count failed");
        counts.first();
        result.total = counts.field("total").asInteger();
        for (const auto& [key, expr] : query.sums) result.sums[key] = counts.field(key).asFloat();
        if (!countedColumn.empty()) rowsByCode = counts.field(kRowsByCodeFunction).asString();
    }

    std::optional<DataSet> placedKeys;
    if (placedByName)
        placedKeys = NamePageKeys(db, query, nameIt->second, page, result.total, rowsByCode);
    else if (placedByValue)
        placedKeys = ValuePageKeys(db, query, *placedByValue, page, result.total, rowsByCode);
    if (ownIndex) {
        readOwnPage(db, query, page, *ownIndex, nameIt->second, result.total, result.rows);
    } else if (placedKeys) {
        readRowsByKeys(db, listQuery, *placedKeys, result.rows);
    } else if (joined && nameIt == query.nameSort.end()) {
        readMergedPage(db, listQuery, orderColumns, page, result.total, days ? &*days : nullptr, result.rows);
    } else {
        const PageWindow window = windowOf(page, result.total);
        const std::string order = orderBy(page.descending != window.backward);
        SqlParams params = query.params;
        params.emplace_back(window.limit);
        params.emplace_back(window.offset);
        if (query.rowKey.empty()) {
            if (db.ExeSQL(result.rows, "SELECT info.*" + from + order + " LIMIT ? OFFSET ?", params) < 0)
                throw std::runtime_error("list page failed");
            if (window.backward) result.rows = ReversedRows(result.rows);
        } else {
            readPageByKeys(db, listQuery, from + order, params, window.backward, result.rows);
        }
    }
    if (!query.decrypt.empty()) {
        DataSet plain;
        if (!TORVO_Encoder::DecryptDataSet(std::move(result.rows), query.decrypt, plain))
            throw DecryptFailed("list page not decrypted");
        result.rows = std::move(plain);
    }
    return result;
}

Json PagedReply(const TORVO_DbAccess_Custom& owner, PagedResult& result, const PageRequest& page,
                std::string_view rowsKey, std::string_view totalKey) {
    Json reply;
    if (result.rows.isEmpty()) {
        reply = EmptyListReply();
    } else {
        reply = Reply(0, msg::kGot);
        reply["Records"] = owner.DataSetToJsonForGrid(result.rows);
    }
    reply["page"] = result.rows.isEmpty() && result.total == 0 ? 0 : page.page;
    reply[rowsKey] = result.rows.isEmpty() && result.total == 0 ? 0 : page.rows;
    reply[totalKey] = result.total;
    for (const auto& [key, value] : result.sums) reply[key] = value;
    return reply;
}

std::optional<std::string> QueryGridText(const TORVO_DbAccess_Custom& owner, Json envelope, std::string_view sql,
                                         const SqlParams& params, const std::vector<std::string>& encrypted,
                                         std::size_t expectedRows) {
    // Rows a set: enough that each set's distinct texts are decrypted on
    // several cores, few enough that a set's cells take a few megabytes,
    // used again by the next set.
    constexpr std::size_t kRowsPerSet = 1024;
    std::optional<RowsReplyWriter> writer;
    bool decrypted = true;
    const RowSets read = owner.db().ExeSQLInSets(sql, params, kRowsPerSet, [&](DataSet& rows) {
        decrypted = TORVO_Encoder::DecryptDataSetInPlace(rows, encrypted);
        if (!decrypted) return false;
        if (!writer) {
            writer.emplace(owner.GridReplyWriter(envelope, rows.fieldDefs()));
            writer->expectRows(expectedRows);
        }
        if (!writer->writesStraight()) return false;
        writer->append(rows);
        return true;
    });
    if (read == RowSets::Failed) throw std::runtime_error("list failed");
    if (!decrypted) throw DecryptFailed("list not decrypted");
    if (read == RowSets::Done) {
        if (!writer) return std::nullopt;
        return writer->finish();
    }
    // Rows whose fields only the whole result gives, or that are not
    // written straight into the text: read whole.
    DataSet rows;
    const int n = owner.db().ExeSQL(rows, sql, params);
    if (n < 0) throw std::runtime_error("list failed");
    if (n == 0) return std::nullopt;
    if (!TORVO_Encoder::DecryptDataSetInPlace(rows, encrypted)) throw DecryptFailed("list not decrypted");
    return owner.GridReplyText(std::move(envelope), rows);
}

// ---- saves ----

SaveTransaction::SaveTransaction(TORVO_BaseDataModule& db) : db_(db) {
    db_.BeginTrans();
    open_ = true;
}

SaveTransaction::~SaveTransaction() {
    if (open_) db_.RollbackTrans();
}

void SaveTransaction::exec(std::string_view sql, const SqlParams& params) {
    if (!db_.ExeSQL(sql, params)) throw std::runtime_error("statement failed");
}

bool SaveTransaction::Commit() {
    if (!open_) return false;
    open_ = false;
    return db_.CommitTrans();
}

void SaveTransaction::Rollback() {
    if (!open_) return;
    open_ = false;
    db_.RollbackTrans();
}

}  // namespace orvo
