#include "base/kit/kit.h"

#include <algorithm>
#include <charconv>

#include "base/book/code_lists.h"
#include "base/module/classregistry.h"
#include "base/module/dbaccess.h"
#include "common/encoder.h"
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

Filters& Filters::salesman(std::string_view column, const std::string& value) {
    if (value == "-1") return add("ifnull(" + std::string(column) + ",'') = ''");
    return equals(column, value);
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

// The keys of the page in list order, then the page's rows by their keys,
// put back in that order.
void readPageByKeys(TORVO_BaseDataModule& db, const ListQuery& query, const std::string& fromAndOrder,
                    const SqlParams& pageParams, DataSet& rows) {
    if (!isColumnName(query.rowKey)) throw std::invalid_argument("row key is no column: " + query.rowKey);
    DataSet keys;
    if (db.ExeSQL(keys, "SELECT info." + query.rowKey + " AS page_key" + fromAndOrder + " LIMIT ? OFFSET ?",
                  pageParams) < 0)
        throw std::runtime_error("list page keys failed");
    rows.clear();
    if (keys.isEmpty()) return;
    std::map<std::string, std::size_t> position;
    std::string in;
    SqlParams params = query.params;
    for (std::size_t r = 0; r < keys.recordCount(); ++r) {
        const Cell& key = keys.cell(static_cast<int>(r), 0);
        position.emplace(DataSet::textForm(key, FieldType::String), r);
        in += in.empty() ? "?" : ",?";
        if (auto* i = std::get_if<std::int64_t>(&key)) {
            params.emplace_back(*i);
        } else if (auto* d = std::get_if<double>(&key)) {
            params.emplace_back(*d);
        } else {
            params.emplace_back(DataSet::textForm(key, FieldType::String));
        }
    }
    DataSet found;
    if (db.ExeSQL(found, "SELECT info.* FROM (" + query.inner + ") info WHERE info." + query.rowKey + " IN (" + in + ")",
                  params) < 0)
        throw std::runtime_error("list page failed");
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

PagedResult RunPagedList(TORVO_BaseDataModule& db, const ListQuery& query, const PageRequest& page) {
    const std::string dir = page.descending ? " DESC" : " ASC";
    std::string from = " FROM (" + query.inner + ") info";
    std::string order;
    const std::string sortField = page.sortField.empty() ? query.defaultSort : page.sortField;

    auto nameIt = std::find_if(query.nameSort.begin(), query.nameSort.end(),
                               [&](const auto& kv) { return SameText(kv.first, sortField); });
    if (nameIt != query.nameSort.end()) {
        from += " LEFT JOIN t01a22 px ON info." + nameIt->second + " = px.dm";
        order = " ORDER BY px.sortindex" + dir;
    } else {
        // Only the list's own columns may order it: the field name from the
        // request never reaches the SQL unchecked.
        auto col = std::find_if(query.sortable.begin(), query.sortable.end(),
                                [&](const std::string& c) { return SameText(c, sortField); });
        const bool known = col != query.sortable.end() || SameText(sortField, query.defaultSort) ||
                           SameText(sortField, query.tieBreaker);
        if (!known || !isColumnName(sortField)) throw BadRequest("sort field not allowed: " + sortField);
        order = " ORDER BY info." + (col != query.sortable.end() ? *col : sortField) + dir;
    }
    for (const auto& key : query.thenBy) {
        if (!isColumnName(key)) throw std::invalid_argument("sort key is no column: " + key);
        if (!SameText(sortField, key) && !SameText(key, query.tieBreaker)) order += ", info." + key + dir;
    }
    if (!SameText(sortField, query.tieBreaker)) order += ", info." + query.tieBreaker + dir;

    PagedResult result;
    std::string countSql = "SELECT COUNT(*) AS total";
    for (const auto& [key, expr] : query.sums) countSql += ", " + expr + " AS \"" + key + "\"";
    DataSet counts;
    if (db.ExeSQL(counts, countSql + " FROM (" + query.inner + ") info", query.params) < 0)
        throw std::runtime_error("list count failed");
    counts.first();
    result.total = counts.field("total").asInteger();
    for (const auto& [key, expr] : query.sums) result.sums[key] = counts.field(key).asFloat();

    SqlParams params = query.params;
    params.emplace_back(page.rows);
    params.emplace_back((page.page - 1) * page.rows);
    if (query.rowKey.empty()) {
        if (db.ExeSQL(result.rows, "SELECT info.*" + from + order + " LIMIT ? OFFSET ?", params) < 0)
            throw std::runtime_error("list page failed");
    } else {
        readPageByKeys(db, query, from + order, params, result.rows);
    }
    if (!query.decrypt.empty()) {
        DataSet plain;
        if (!TORVO_Encoder::DecryptDataSet(result.rows, query.decrypt, plain))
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
