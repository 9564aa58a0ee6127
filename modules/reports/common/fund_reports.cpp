#include "modules/reports/common/fund_reports.h"

#include <charconv>

#include "base/kit/account_tree.h"
#include "base/kit/analysis.h"
#include "base/kit/document.h"
#include "base/kit/names.h"

namespace orvo::fundreports {

ReportPeriod ReportPeriod::Read(const Json& request) {
    ReportPeriod p;
    const std::string first = request.S("sdate"), last = request.S("edate");
    if (first.empty() || last.empty()) return p;
    if (first == "0" && last == "0") {
        p.form = All;
        return p;
    }
    const auto from = DocumentDate(first);
    if (!from) throw NotADate(first);
    const auto to = DocumentDate(last);
    if (!to) throw NotADate(last);
    p.first = *from;
    p.last = *to;
    p.form = p.last < p.first ? Reversed : Range;
    return p;
}

std::string ReportPeriod::opening(const std::string& column, SqlParams& params) const {
    if (form == All) return column + " <= '" + kOpeningDay + "'";
    params.emplace_back(first);
    return column + " < ?";
}

std::string ReportPeriod::period(const std::string& column, SqlParams& params) const {
    if (form == All) return column + " > '" + kOpeningDay + "'";
    params.emplace_back(first);
    params.emplace_back(last);
    return column + " >= ? AND " + column + " <= ?";
}

namespace {
bool WholeNumber(const std::string& text, std::int64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

std::pair<std::int64_t, std::int64_t> ReadLoosePage(const Json& request, std::int64_t defaultRows) {
    std::int64_t page = 0, rows = 0;
    // Pages beyond a billion rows are no page a list shows.
    if (!WholeNumber(request.S("page"), page) || !WholeNumber(request.S("Rows"), rows) || page < 1 || rows < 1 ||
        page > 1000000000 || rows > 1000000000)
        return {1, defaultRows};
    return {page, rows};
}

WindowPage ReadWindowPage(TORVO_BaseDataModule& db, const WindowQuery& query, std::int64_t offset,
                          std::int64_t limit) {
    WindowPage page;
    std::string sql = "SELECT w.*, ? + sum(" + query.running + ") OVER (ORDER BY " + query.order +
                      " ROWS UNBOUNDED PRECEDING) AS " + query.runningAs + ", count(*) OVER () AS orvo_total";
    for (std::size_t i = 0; i < query.sums.size(); ++i)
        sql += ", total(" + query.sums[i].second + ") OVER () AS orvo_sum" + std::to_string(i);
    sql += " FROM (" + query.inner + ") w ORDER BY " + query.order + " LIMIT ? OFFSET ?";
    SqlParams params;
    params.emplace_back(query.start);
    params.insert(params.end(), query.params.begin(), query.params.end());
    params.emplace_back(limit);
    params.emplace_back(offset);
    DataSet rows;
    if (analysis::Query(db, rows, sql, params) > 0) {
        rows.first();
        page.total = rows.field("orvo_total").asInteger();
        for (std::size_t i = 0; i < query.sums.size(); ++i)
            page.sums[query.sums[i].first] = rows.field("orvo_sum" + std::to_string(i)).asFloat();
        rows.removeField("orvo_total");
        for (std::size_t i = 0; i < query.sums.size(); ++i) rows.removeField("orvo_sum" + std::to_string(i));
        page.rows = std::move(rows);
        page.rows.first();
        return page;
    }
    // A page past the end: the totals of the whole list all the same.
    std::string count = "SELECT count(*) AS orvo_total";
    for (std::size_t i = 0; i < query.sums.size(); ++i)
        count += ", total(" + query.sums[i].second + ") AS orvo_sum" + std::to_string(i);
    DataSet totals;
    analysis::Query(db, totals, count + " FROM (" + query.inner + ") w", query.params);
    totals.first();
    page.total = totals.field("orvo_total").asInteger();
    for (std::size_t i = 0; i < query.sums.size(); ++i)
        page.sums[query.sums[i].first] = totals.field("orvo_sum" + std::to_string(i)).asFloat();
    page.rows = std::move(rows);
    return page;
}

ObjectNames::ObjectNames()
    : customers_(NameDictionary(NameSource::Customers)),
      products_(NameDictionary(NameSource::Products)),
      staff_(NameDictionary(NameSource::Staff)) {}

std::string ObjectNames::operator()(const std::string& object) const {
    std::string name;
    std::size_t start = 0;
    while (start <= object.size()) {
        const std::size_t end = std::min(object.find('|', start), object.size());
        const std::string code = object.substr(start, end - start);
        start = end + 1;
        if (code.empty()) continue;
        if (const auto c = customers_->find(code); c != customers_->end()) {
            name = c->second;
            continue;
        }
        for (const auto* dic : {&products_, &staff_}) {
            const auto it = (*dic)->find(code);
            if (it == (*dic)->end()) continue;
            name += name.empty() ? it->second : "-" + it->second;
            break;
        }
    }
    return name;
}

std::string ObjectNames::staff(const std::string& zydm) const {
    const auto it = staff_->find(zydm);
    return it == staff_->end() ? std::string() : it->second;
}

std::string Amount(double v) { return formatNumber15(v); }

Json ZeroReply(int code, std::string_view message, std::initializer_list<const char*> zeros) {
    Json reply = NoRecordsReply(code, message);
    for (const char* key : zeros) reply[key] = 0;
    return reply;
}

std::string AccrualFilters(const Json& request, const std::string& alias, SqlParams& params) {
    std::string out;
    for (const char* key : {"kmdm", "jsrdm", "ytdx"}) {
        const std::string value = request.S(key);
        if (value.empty()) continue;
        out += " AND " + alias + key + " = ?";
        params.emplace_back(value);
    }
    return out;
}

Json AccountSelector(TORVO_BaseDataModule& db, std::string_view where) {
    const auto tree = AccountTreeReply(db, where, {}, false);
    if (!tree) return NoRecordsReply(0, " ");
    return *Json::parse(*tree);
}

}  // namespace orvo::fundreports
