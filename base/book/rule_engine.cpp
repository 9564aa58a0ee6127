#include "base/book/rule_engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/book/clock.h"
#include "base/book/connection.h"
#include "base/book/month_totals.h"
#include "base/book/numbering.h"
#include "base/book/payable_account.h"
#include "base/kit/kit.h"
#include "base/module/orvo_global.h"
#include "base/module/sysconfig.h"
#include "common/ascii_case.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "common/log.h"
#include "data/row_values.h"

namespace orvo {

namespace chr = std::chrono;

// ============================================================ dates

namespace {

std::optional<chr::year_month_day> ReadDate(std::string_view text) {
    if (text.size() < 10) return std::nullopt;
    auto digits = [&](std::size_t at, std::size_t n, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) return std::nullopt;
    if (text[4] != text[7] || (text[4] != '-' && text[4] != '/')) return std::nullopt;
    if (text.size() > 10 && text[10] != ' ' && text[10] != 'T') return std::nullopt;
    const chr::year_month_day day{chr::year(y), chr::month(static_cast<unsigned>(m)),
                                  chr::day(static_cast<unsigned>(d))};
    if (!day.ok()) return std::nullopt;
    return day;
}

std::string DateText(const chr::year_month_day& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text;
}

chr::year_month_day LastDayOf(chr::year y, chr::month m) {
    return chr::year_month_day{chr::year_month_day_last{y, chr::month_day_last{m}}};
}

std::string AddDays(std::string_view date, int days) {
    const auto day = ReadDate(date);
    if (!day) return "";
    return DateText(chr::year_month_day{chr::sys_days{*day} + chr::days{days}});
}

// Months added as a calendar does: a day the target month lacks becomes
// its last day.
std::string AddMonths(std::string_view date, int months) {
    const auto day = ReadDate(date);
    if (!day) return "";
    const chr::year_month ym = chr::year_month{day->year(), day->month()} + chr::months{months};
    const chr::year_month_day last = LastDayOf(ym.year(), ym.month());
    return DateText(chr::year_month_day{ym.year(), ym.month(), std::min(day->day(), last.day())});
}

bool IsTiming(std::string_view ytsj) { return ytsj == "0" || ytsj == "1" || ytsj == "2" || ytsj == "3"; }
bool IsPeriodic(std::string_view ytsj) { return ytsj == "1" || ytsj == "2" || ytsj == "3"; }

}  // namespace

std::string GetDateByYTGZ(std::string_view ytsj, std::string_view date) {
    const auto day = ReadDate(date);
    if (!day) return "";
    if (ytsj == "1") return DateText(LastDayOf(day->year(), day->month()));
    if (ytsj == "2") {
        const unsigned quarterEnd = (static_cast<unsigned>(day->month()) - 1) / 3 * 3 + 3;
        return DateText(LastDayOf(day->year(), chr::month(quarterEnd)));
    }
    if (ytsj == "3") return DateText(LastDayOf(day->year(), chr::December));
    return DateText(*day);
}

std::string GetTheEndDateOfGzByNow(std::string_view ytsj) {
    const std::string today = Today();
    const auto day = ReadDate(today);
    if (!day) return today;
    if (ytsj == "1") return AddDays(DateText(chr::year_month_day{day->year(), day->month(), chr::day(1)}), -1);
    if (ytsj == "2") {
        const unsigned month = static_cast<unsigned>(day->month());
        if (month <= 3) return DateText(LastDayOf(day->year() - chr::years(1), chr::December));
        return DateText(LastDayOf(day->year(), chr::month((month - 1) / 3 * 3)));
    }
    if (ytsj == "3") return DateText(LastDayOf(day->year() - chr::years(1), chr::December));
    return DateText(*day);
}

std::string GetTheBeginDateOfYTD(std::string_view periodEnd, std::string_view ytsj) {
    const std::string next = AddDays(periodEnd, 1);
    if (ytsj == "1") return AddMonths(next, -1);
    if (ytsj == "2") return AddMonths(next, -3);
    if (ytsj == "3") return AddMonths(next, -12);
    return Today();
}

std::string GetTheLastDateOfMonth(std::string_view periodKey) {
    auto number = [&](std::size_t at, std::size_t n) -> int {
        if (periodKey.size() < at + n) return -1;
        int out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (periodKey[i] < '0' || periodKey[i] > '9') return -1;
            out = out * 10 + (periodKey[i] - '0');
        }
        return out;
    };
    const int year = number(0, 4);
    const int month = periodKey.size() == 6 ? number(4, 2) : number(5, 2);
    if (year < 0 || month < 1 || month > 12) return "";
    return DateText(LastDayOf(chr::year(year), chr::month(static_cast<unsigned>(month))));
}

// ============================================================ tiers

double CalculateYTE(const std::vector<RuleTier>& tiers, double x, bool progressive) {
    if (tiers.empty()) return 0;
    auto open = [](const RuleTier& t) { return t.upper == -1; };
    const std::size_t n = tiers.size();
    if (progressive) {
        double sum = 0;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const RuleTier& t = tiers[i];
            if (open(t) || x <= t.upper) {
                if (x > t.lower) sum += (x - t.lower) * t.rate;
                return sum;
            }
            sum += (t.upper - t.lower) * t.rate;
        }
        const RuleTier& last = tiers.back();
        sum += ((open(last) || x <= last.upper) ? x - last.lower : last.upper - last.lower) * last.rate;
        return sum;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const RuleTier& t = tiers[i];
        if (t.lower < x && (open(t) || x <= t.upper)) return x * t.rate;
    }
    const RuleTier& last = tiers.back();
    return ((open(last) || x <= last.upper) ? x : last.upper) * last.rate;
}

// ============================================================ the engine's parts

namespace {

// The tables of one kind of rule.
struct RuleSet {
    const char* kind;  // "1" or "2"
    const char* rules;
    const char* tiers;
    const char* heads;
    const char* lines;
    const char* docType;  // of the generated documents
    bool accrual;
};
constexpr RuleSet kAccruals{"1", "t05a10", "t05a11", "t05a12", "t05a13", "1001", true};
constexpr RuleSet kCommissions{"2", "t05a19", "t05a20", "t05a21", "t05a22", "1103", false};

const RuleSet* RuleSetOf(std::string_view type) {
    if (type == "1") return &kAccruals;
    if (type == "2") return &kCommissions;
    return nullptr;
}

// The connection's triggers set aside while it lives (statements prepared
// meanwhile run none; SQLite prepares every statement again as the setting
// changes either way).
class TriggersOff {
public:
    explicit TriggersOff(sqlite3* db) : db_(db) { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr); }
    ~TriggersOff() { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }
    TriggersOff(const TriggersOff&) = delete;
    TriggersOff& operator=(const TriggersOff&) = delete;

private:
    sqlite3* db_;
};

// A failure of the run: a statement that failed (logged by the data
// module), a number or key that could not be made.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A rule whose figures a ledger cannot keep (IsLedgerNumber): an accrual, a
// share of it or its rate per unit of base that comes out not finite or
// too large. The rule is skipped as one the engine cannot apply, and what
// it wrote in the run is rolled back; the other rules still generate.
class RuleOutOfRange : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Rule {
    std::string gzguid, ytsj, ytfs, yttype, khdm, spdm, zydm, sdate, edate, kmdm, jsrdm, ytdx;
    bool progressive = false;
    std::vector<RuleTier> tiers;
    std::string problem;  // why the engine cannot apply the rule; "" when it can

    bool periodic() const { return IsPeriodic(ytsj); }
    bool onSales() const { return yttype == "0"; }
    bool onQuantity() const { return ytfs == "0"; }
};

// The rules of a set that meet `where` (over the rule table as "a"), each
// with its tiers in ascending lower bound; rules without tiers are left out.
std::vector<Rule> ReadRules(TORVO_BaseDataModule& db, const RuleSet& set, const std::string& where,
                            const SqlParams& params) {
    DataSet rows;
    const std::string sql =
        std::string(
            "SELECT a.gzguid AS gzguid, ifnull(a.ytsj, '') AS ytsj, ifnull(a.ytfs, '') AS ytfs, "
            "ifnull(a.yttype, '') AS yttype, ifnull(a.celj, 0) AS celj, ifnull(a.khdm, '') AS khdm, "
            "ifnull(a.spdm, '') AS spdm, ifnull(a.zydm, '') AS zydm, ifnull(a.sdate, '') AS sdate, "
            "ifnull(a.edate, '') AS edate, ifnull(a.kmdm, '') AS kmdm, ifnull(a.jsrdm, '') AS jsrdm, "
            "ifnull(a.ytdx, '') AS ytdx, b.snum AS snum, b.enum AS upper, b.ytbl AS ytbl FROM ") +
        set.rules + " a JOIN " + set.tiers + " b ON b.gzguid = a.gzguid WHERE " + where +
        " ORDER BY a.id, b.snum, b.id";
    if (db.ExeSQL(rows, sql, params) < 0) throw EngineError("规则读取失败");
    std::vector<Rule> rules;
    for (rows.first(); !rows.eof(); rows.next()) {
        const std::string gzguid = rows.field("gzguid").asString();
        if (rules.empty() || rules.back().gzguid != gzguid) {
            Rule r;
            r.gzguid = gzguid;
            r.ytsj = rows.field("ytsj").asString();
            r.ytfs = rows.field("ytfs").asString();
            r.yttype = rows.field("yttype").asString();
            r.progressive = rows.field("celj").asBoolean();
            r.khdm = rows.field("khdm").asString();
            r.spdm = rows.field("spdm").asString();
            r.zydm = rows.field("zydm").asString();
            const auto sdate = ReadDate(rows.field("sdate").asString());
            const auto edate = ReadDate(rows.field("edate").asString());
            r.sdate = sdate ? DateText(*sdate) : "";
            r.edate = edate ? DateText(*edate) : "";
            r.kmdm = rows.field("kmdm").asString();
            r.jsrdm = rows.field("jsrdm").asString();
            r.ytdx = rows.field("ytdx").asString();
            if (!IsTiming(r.ytsj))
                r.problem = "预提时间无效(" + r.ytsj + ")";
            else if (!sdate || !edate)
                r.problem = "规则的起止日期无效";
            else if (!r.onSales() && r.onQuantity() && !r.periodic())
                r.problem = "收款规则不能按数量逐单计算";
            rules.push_back(std::move(r));
        }
        Rule& r = rules.back();
        if (rows.field("snum").isNull() || rows.field("upper").isNull() || rows.field("ytbl").isNull()) {
            if (r.problem.empty()) r.problem = "规则的档次不完整";
            continue;
        }
        const double lower = rows.field("snum").asFloat(), upper = rows.field("upper").asFloat(),
                     rate = rows.field("ytbl").asFloat();
        // The rule forms refuse such tiers; a rule stored another way is
        // not applied.
        if (!IsLedgerNumber(lower) || !IsLedgerNumber(upper) || !IsLedgerNumber(rate)) {
            if (r.problem.empty()) r.problem = "规则的档次超出范围";
            continue;
        }
        r.tiers.push_back({lower, upper, r.onQuantity() ? rate : rate / 100});
    }
    return rules;
}

void LogSkipped(const Rule& rule, const RuleSet& set, const std::string& problem) {
    TLog::Warn("规则无法执行，已跳过：" + problem + "。Gzguid=" + rule.gzguid + ",strLX=" + set.kind);
}
void LogSkipped(const Rule& rule, const RuleSet& set) { LogSkipped(rule, set, rule.problem); }

// ------------------------------------------------------------ source lines

// Where the source lines of one kind come from: a select of the columns
// djbh, djdate ('yyyy-mm-dd'), khdm, spdm, zydm, sl (the quantity; null
// for receipts) and je (the amount), and the columns its scope and the
// rule filters apply to.
struct SourceShape {
    const char* select;
    const char* date;
    const char* number;
    const char* khdm;
    const char* spdm;
    const char* zydm;
};

// Terminal sales: the lines of sales documents of type "201".
constexpr SourceShape kSales{
    "SELECT a01.djbh AS djbh, substr(a01.djdate, 1, 10) AS djdate, ifnull(a01.khdm, '') AS khdm, "
    "ifnull(a02.spdm, '') AS spdm, ifnull(a02.zydm, '') AS zydm, a02.a1 AS sl, "
    "ifnull(a02.a1, 0) * ifnull(a02.a2, 0) AS je "
    "FROM t03a01 a01 JOIN t03a02 a02 ON a02.djbh = a01.djbh WHERE a01.djtypebh = '201'",
    "a01.djdate",
    "a01.djbh",
    "a01.khdm",
    "a02.spdm",
    "a02.zydm"};

// The terminal deliveries of flow documents: lines of kind "0" with a
// quantity, dated by their delivery date, to the line's customer.
constexpr SourceShape kFlow{
    "SELECT a08.djbh AS djbh, substr(a09.psdate, 1, 10) AS djdate, ifnull(a09.khdm, '') AS khdm, "
    "ifnull(a08.spdm, '') AS spdm, ifnull(a09.zydm, '') AS zydm, a09.a1 AS sl, "
    "ifnull(a09.a1, 0) * ifnull(a09.a2, 0) AS je "
    "FROM t03a08 a08 JOIN t03a09 a09 ON a09.djbh = a08.djbh WHERE a09.lx = '0' AND a09.a1 > 0",
    "a09.psdate",
    "a08.djbh",
    "a09.khdm",
    "a08.spdm",
    "a09.zydm"};

// Receipts: each allocation line with the product of the item it pays (a
// sales line, a receivable adjustment or a receivable opening entry); a
// line split among salesmen gives one row per share (the share's amount
// credited to its salesman), an unsplit line its whole amount received.
// The receipts come first (CROSS JOIN keeps that order): their date or
// number bounds the read, where the planner, left alone, may walk every
// allocation line of the book and look up each line's receipt.
constexpr SourceShape kReceipts{
    "SELECT a04.djbh AS djbh, substr(a04.djdate, 1, 10) AS djdate, ifnull(a04.khdm, '') AS khdm, "
    "ifnull(coalesce(s.spdm, j.spdm, q.spdm), '') AS spdm, "
    "CASE WHEN sh.id IS NULL THEN '' ELSE ifnull(sh.zydm, '') END AS zydm, NULL AS sl, "
    "CASE WHEN sh.id IS NULL THEN a05.a3 ELSE sh.a1 END AS je "
    "FROM t03a04 a04 CROSS JOIN t03a05 a05 ON a05.djbh = a04.djbh "
    "LEFT JOIN t03a02 s ON s.mxguid = a05.xsmxguid "
    "LEFT JOIN t03a07 j ON j.mxguid = a05.xsmxguid "
    "LEFT JOIN t01a18 q ON q.jldm = a05.xsmxguid "
    "LEFT JOIN t03a06 sh ON sh.djbh = a05.djbh AND sh.xsmxguid = a05.xsmxguid "
    "WHERE (s.id IS NOT NULL OR j.id IS NOT NULL OR q.id IS NOT NULL)",
    "a04.djdate",
    "a04.djbh",
    "a04.khdm",
    "coalesce(s.spdm, j.spdm, q.spdm)",
    "sh.zydm"};

// Which source lines a generation reads: the dates from..to (inclusive)
// and, for one saved source document, its number.
struct Scope {
    std::string from, to;
    std::string djbh;
};

// The union of the rule's source selects over the scope, with the rule's
// filters.
std::string SourceUnion(const Rule& rule, const Scope& scope, SqlParams& params) {
    std::vector<const SourceShape*> shapes;
    if (rule.onSales())
        shapes = {&kSales, &kFlow};
    else
        shapes = {&kReceipts};
    const std::string dayAfter = AddDays(scope.to, 1);
    std::string sql;
    for (const SourceShape* shape : shapes) {
        if (!sql.empty()) sql += " UNION ALL ";
        sql += shape->select;
        sql += std::string(" AND ") + shape->date + " >= ? AND " + shape->date + " < ?";
        params.emplace_back(scope.from);
        params.emplace_back(dayAfter);
        if (!scope.djbh.empty()) {
            sql += std::string(" AND ") + shape->number + " = ?";
            params.emplace_back(scope.djbh);
        }
        for (const auto& [column, code] : {std::pair{shape->khdm, &rule.khdm}, std::pair{shape->spdm, &rule.spdm},
                                           std::pair{shape->zydm, &rule.zydm}}) {
            if (code->empty()) continue;
            sql += std::string(" AND ") + column + " = ?";
            params.emplace_back(*code);
        }
    }
    return sql;
}

// The lines of one source document, for matching rules against them.
struct SourceLine {
    std::string djdate, khdm, spdm, zydm;
};

std::vector<SourceLine> ReadSourceLines(TORVO_BaseDataModule& db, const SourceShape& shape, const std::string& djbh) {
    DataSet rows;
    if (db.ExeSQL(rows, std::string(shape.select) + " AND " + shape.number + " = ?", SqlParams{djbh}) < 0)
        throw EngineError("来源单据读取失败");
    std::vector<SourceLine> lines;
    for (rows.first(); !rows.eof(); rows.next())
        lines.push_back({rows.field("djdate").asString(), rows.field("khdm").asString(), rows.field("spdm").asString(),
                         rows.field("zydm").asString()});
    return lines;
}

// The period key of a date column for a timing: "yyyy/MM", "yyyy" followed
// by the quarter's last month, or "yyyy-12".
std::string PeriodKey(const std::string& ytsj, const std::string& column) {
    const std::string year = "substr(" + column + ", 1, 4)";
    const std::string month = "substr(" + column + ", 6, 2)";
    if (ytsj == "1") return year + " || '/' || " + month;
    if (ytsj == "2")
        return year + " || CASE WHEN " + month + " <= '03' THEN '03' WHEN " + month + " <= '06' THEN '06' WHEN " +
               month + " <= '09' THEN '09' ELSE '12' END";
    return year + " || '-12'";
}

// ------------------------------------------------------------ writing

// One generated document before it is written: its date, the base of each
// customer, product and salesman in order, its source documents.
struct Group {
    std::string khdm, spdm, zydm;
    double base = 0;
};
// The key a line's group is matched by: its customer, product and salesman
// as written, appended to `key`.
void AppendGroupKey(std::string& key, std::string_view khdm, std::string_view spdm, std::string_view zydm) {
    key.append(khdm).append(1, '\0').append(spdm).append(1, '\0').append(zydm);
}

// The groups of a batch by their keys.
struct GroupIndex {
    std::string keys;                                         // every group's key, one after the other
    std::vector<std::string_view> keyOf;                      // per group: its key in `keys`
    std::unordered_map<std::string_view, std::size_t> first;  // a key's first group
    std::vector<std::size_t> firstOfKey;                      // per group: its key's first group

    explicit GroupIndex(const std::vector<Group>& groups) {
        std::size_t size = 0;
        for (const Group& g : groups) size += g.khdm.size() + g.spdm.size() + g.zydm.size() + 2;
        // Reserved whole, so that the views into it stay valid.
        keys.reserve(size);
        std::vector<std::size_t> starts;
        starts.reserve(groups.size() + 1);
        for (const Group& g : groups) {
            starts.push_back(keys.size());
            AppendGroupKey(keys, g.khdm, g.spdm, g.zydm);
        }
        starts.push_back(keys.size());
        keyOf.reserve(groups.size());
        first.reserve(groups.size());
        firstOfKey.reserve(groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            keyOf.emplace_back(keys.data() + starts[i], starts[i + 1] - starts[i]);
            firstOfKey.push_back(first.try_emplace(keyOf.back(), i).first->second);
        }
    }

    // A group of the key; `after` is the group found for the line read
    // before, whose follower is tried first: a document's lines are stored
    // in the order of its groups, but for the lines added since.
    std::optional<std::size_t> find(std::string_view key, std::optional<std::size_t> after) const {
        const std::size_t next = after ? *after + 1 : 0;
        if (next < keyOf.size() && keyOf[next] == key) return next;
        const auto found = first.find(key);
        if (found == first.end()) return std::nullopt;
        return found->second;
    }
};

struct Batch {
    std::string date;
    std::vector<Group> groups;
    std::string sources;  // gldjbh
    std::string ywdjbh;   // the source document of a per-document rule
    // Made when a document of the batch is first matched with its stored
    // lines, and kept for the other rules that write the same batch.
    mutable std::shared_ptr<const GroupIndex> index = nullptr;

    const GroupIndex& groupIndex() const {
        if (!index) index = std::make_shared<const GroupIndex>(groups);
        return *index;
    }
};

// The grouped source lines a generation read, by its statement and values:
// the rules of one run that share basis, filters, timing and dates read the
// same lines, and the engine writes none of the source tables. The rules
// share one copy: a period of a busy book has thousands of groups.
using Batches = std::shared_ptr<const std::vector<Batch>>;
using SourceMemo = std::map<std::string, Batches>;

std::optional<std::string> MemoKey(const std::string& sql, const SqlParams& params) {
    std::string key = sql;
    for (const SqlValue& value : params) {
        const auto* text = std::get_if<std::string>(&value);
        if (!text) return std::nullopt;
        key += '\0' + std::to_string(text->size()) + ':' + *text;
    }
    return key;
}

// The batches of a periodic rule's grouped source lines (period, khdm,
// spdm, zydm, x, docs), read as they come: one per period, dated on its
// last day, with the period's source documents.
std::vector<Batch> PeriodBatches(TORVO_BaseDataModule& db, const std::string& sql, const SqlParams& params) {
    std::vector<Batch> batches;
    std::string period;
    std::set<std::string> numbers;
    auto close = [&] {
        if (batches.empty()) return;
        for (const auto& number : numbers) {
            if (!batches.back().sources.empty()) batches.back().sources += ",";
            batches.back().sources += number;
        }
        numbers.clear();
    };
    bool badDate = false;
    const bool read = db.ExeSQLRows(sql, params, [&](sqlite3_stmt* row) {
        if (badDate) return;
        const std::string_view rowPeriod = ColumnText(row, 0);
        if (batches.empty() || rowPeriod != period) {
            close();
            period = rowPeriod;
            batches.push_back({GetTheLastDateOfMonth(period), {}, "", ""});
            if (batches.back().date.empty()) {
                badDate = true;
                return;
            }
        }
        batches.back().groups.push_back({std::string(ColumnText(row, 1)), std::string(ColumnText(row, 2)),
                                         std::string(ColumnText(row, 3)), sqlite3_column_double(row, 4)});
        const std::string_view docs = ColumnText(row, 5);
        for (std::size_t at = 0; at <= docs.size();) {
            const std::size_t comma = std::min(docs.find(',', at), docs.size());
            if (comma > at) numbers.emplace(docs.substr(at, comma - at));
            at = comma + 1;
        }
    });
    if (!read) throw EngineError("来源单据读取失败");
    if (badDate) throw EngineError("来源单据的日期无效");
    close();
    return batches;
}

// The batches of a per-document rule's grouped source lines (djbh, djdate,
// khdm, spdm, zydm, x): one per source document, dated on its first date.
std::vector<Batch> DocumentBatches(TORVO_BaseDataModule& db, const std::string& sql, const SqlParams& params) {
    std::vector<Batch> batches;
    const bool read = db.ExeSQLRows(sql, params, [&](sqlite3_stmt* row) {
        const std::string_view number = ColumnText(row, 0);
        const std::string_view date = ColumnText(row, 1);
        if (batches.empty() || batches.back().ywdjbh != number)
            batches.push_back({std::string(date), {}, std::string(number), std::string(number)});
        Batch& b = batches.back();
        if (date < b.date) b.date = date;
        b.groups.push_back({std::string(ColumnText(row, 2)), std::string(ColumnText(row, 3)),
                            std::string(ColumnText(row, 4)), sqlite3_column_double(row, 5)});
    });
    if (!read) throw EngineError("来源单据读取失败");
    return batches;
}

// One run of the engine over one set of tables.
struct Run {
    TORVO_BaseDataModule& db;
    const RuleSet& set;
    int precision = 2;
    SourceMemo* sources = nullptr;

    void exec(const std::string& sql, const SqlParams& params) {
        if (!db.ExeSQL(sql, params)) throw EngineError("写入生成的单据失败");
    }

    // An amount rounded to the money precision, as its decimal digits
    // round; an amount a ledger cannot keep stops the rule.
    double money(double value) const {
        if (!IsLedgerNumber(value)) throw RuleOutOfRange("生成的金额超出范围");
        // Room for every digit below kLedgerLimit and the decimals.
        char text[48];
        const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
        double rounded = 0;
        if (written.ec != std::errc() || std::from_chars(text, written.ptr, rounded).ec != std::errc())
            throw EngineError("金额舍入失败");
        return rounded == 0 ? 0 : rounded;  // no "-0"
    }

    // Deletes the documents meeting `where` (over the head table) with
    // their lines.
    void deleteDocuments(const std::string& where, const SqlParams& params) {
        exec(std::string("DELETE FROM ") + set.lines + " WHERE djbh IN (SELECT djbh FROM " + set.heads + " WHERE " +
                 where + ")",
             params);
        exec(std::string("DELETE FROM ") + set.heads + " WHERE " + where, params);
    }

    // One line of a generated document: its group, base, rate and amount.
    struct Line {
        const Group* group;
        double base, rate, amount;
    };

    // The batch's accrual shared among its groups by their bases, each share
    // in the money precision, the last group taking what remains; a line
    // only for a share above zero.
    std::vector<Line> shares(const Batch& batch, double total, double accrued) const {
        std::vector<Line> lines;
        ExactSum shared;
        for (std::size_t i = 0; i < batch.groups.size(); ++i) {
            const Group& g = batch.groups[i];
            double amount;
            if (i + 1 == batch.groups.size()) {
                amount = money(accrued - shared.value());
            } else {
                amount = total == 0 ? 0 : money(g.base / total * accrued);
                shared.add(amount);
            }
            if (!(amount > 0)) continue;
            const double rate = g.base == 0 ? 0.0 : amount / g.base;
            if (!IsLedgerNumber(g.base) || !IsLedgerNumber(rate)) throw RuleOutOfRange("生成的金额超出范围");
            lines.push_back({&g, g.base, rate, amount});
        }
        return lines;
    }

    // Inserts the lines under the document's number, by statements of many
    // rows each: a period of a busy rule has a line for every customer,
    // product and salesman.
    template <typename Lines>
    void insertLines(const Rule& rule, const std::string& number, const Lines& lines) {
        SqlParams values;
        for (const Line& line : lines) {
            const std::string key = MakeGuid();
            if (key.empty()) throw EngineError("明细代码生成失败");
            for (SqlValue v : {SqlValue{number}, SqlValue{key}, SqlValue{line.group->khdm},
                               SqlValue{line.group->spdm}, SqlValue{line.group->zydm}, SqlValue{line.base},
                               SqlValue{line.rate}, SqlValue{line.amount}})
                values.push_back(std::move(v));
        }
        insertRows(std::string("INSERT INTO ") + set.lines + " (djbh, mxguid, khdm, spdm, zydm, " +
                       (rule.onQuantity() ? "a1" : "a2") + ", a3, a4) VALUES ",
                   8, values);
    }

    // Runs `insert` (up to "VALUES ") over rows of `width` values each,
    // taken in order from `values`, by statements of many rows each.
    void insertRows(const std::string& insert, std::size_t width, const SqlParams& values) {
        constexpr std::size_t kRowsPerStatement = 200;
        std::string row = "(?";
        for (std::size_t i = 1; i < width; ++i) row += ", ?";
        row += ")";
        for (std::size_t first = 0; first < values.size(); first += kRowsPerStatement * width) {
            const std::size_t end = std::min(values.size(), first + kRowsPerStatement * width);
            std::string sql = insert;
            for (std::size_t i = first; i < end; i += width) sql += (i == first ? "" : ", ") + row;
            exec(sql, SqlParams(values.begin() + first, values.begin() + end));
        }
    }

    // Makes the lines of a document generated before what they are now:
    // a line whose group, base, rate and amount come back the same is left
    // as it is, a changed one updated, a new one inserted and one whose
    // group is gone deleted. A sale moves a few groups of a period that has
    // a line for every customer, product and salesman, and rewriting them
    // all would rewrite the ledger's day of the period's end with them.
    void reconcileLines(const Rule& rule, const std::string& number, const Batch& batch,
                        const std::vector<Line>& lines) {
        const char* base = rule.onQuantity() ? "a1" : "a2";
        const char* other = rule.onQuantity() ? "a2" : "a1";
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        // A stored line is kept by the first line of its group's key; any
        // other line of that key is new, and any other stored line of it
        // goes.
        const GroupIndex& index = batch.groupIndex();
        std::vector<std::size_t> lineOfKey(batch.groups.size(), kNone);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::size_t& line = lineOfKey[index.firstOfKey[static_cast<std::size_t>(lines[i].group - batch.groups.data())]];
            if (line == kNone) line = i;
        }
        // The stored lines matched as they are read: a period's document
        // has thousands, of which a sale moves a few.
        std::vector<bool> kept(lines.size(), false);
        std::vector<std::pair<std::size_t, std::int64_t>> changed;
        std::vector<std::int64_t> gone;
        std::string key;
        std::optional<std::size_t> group;
        const auto isNull = [](sqlite3_stmt* row, int column) { return sqlite3_column_type(row, column) == SQLITE_NULL; };
        // A line to change or delete is found again by its row id, the
        // table's own key, rather than through an index of its line key.
        if (!db.ExeSQLRows(std::string("SELECT id, khdm, spdm, zydm, ") + base + " AS base, " + other +
                               " AS other, a3, a4 FROM " + set.lines + " WHERE djbh = ?",
                           SqlParams{number}, [&](sqlite3_stmt* row) {
                               key.clear();
                               AppendGroupKey(key, ColumnText(row, 1), ColumnText(row, 2), ColumnText(row, 3));
                               group = index.find(key, group);
                               const std::size_t at = group ? lineOfKey[index.firstOfKey[*group]] : kNone;
                               if (at == kNone || kept[at]) {
                                   gone.push_back(sqlite3_column_int64(row, 0));
                                   return;
                               }
                               kept[at] = true;
                               // Left as it is when its figures are the ones
                               // this basis writes.
                               const Line& line = lines[at];
                               const bool same = !isNull(row, 4) && isNull(row, 5) && !isNull(row, 6) &&
                                                 !isNull(row, 7) && sqlite3_column_double(row, 4) == line.base &&
                                                 sqlite3_column_double(row, 6) == line.rate &&
                                                 sqlite3_column_double(row, 7) == line.amount;
                               if (!same) changed.emplace_back(at, sqlite3_column_int64(row, 0));
                           }))
            throw EngineError("生成的单据读取失败");
        std::sort(changed.begin(), changed.end());
        const std::string update = std::string("UPDATE ") + set.lines + " SET " + base + " = ?, " + other +
                                   " = NULL, a3 = ?, a4 = ? WHERE id = ?";
        for (const auto& [at, id] : changed)
            exec(update, SqlParams{lines[at].base, lines[at].rate, lines[at].amount, id});
        if (!gone.empty()) {
            Json ids = Json::array();
            for (const std::int64_t id : gone) ids.push_back(Json(id));
            exec(std::string("DELETE FROM ") + set.lines + " WHERE id IN (SELECT value FROM json_each(?))",
                 SqlParams{ids.dump()});
        }
        std::vector<Line> added;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!kept[i]) added.push_back(lines[i]);
        insertLines(rule, number, added);
    }

    // Writes the batch as one document when the rule accrues above zero on
    // its total; the head's total is its stored lines. `kept`, when given,
    // is the document this rule generated before for the same period: it is
    // made what the batch generates. Either way the document takes a new
    // number of its day, as one generated anew does. Answers whether a
    // document was written.
    bool write(const Rule& rule, const Batch& batch, const std::string* kept = nullptr) {
        ExactSum sum;
        for (const Group& g : batch.groups) sum.add(g.base);
        const double total = sum.value();
        const double accrued = money(CalculateYTE(rule.tiers, total, rule.progressive));
        if (!(accrued > 0)) return false;
        const std::vector<Line> lines = shares(batch, total, accrued);

        // One row per source document, which a saved source document's
        // look-up finds by its number (gldjbh keeps the list as text).
        Json sources = Json::array();
        for (std::size_t at = 0; at < batch.sources.size();) {
            const std::size_t comma = std::min(batch.sources.find(',', at), batch.sources.size());
            if (comma > at) sources.push_back(Json(batch.sources.substr(at, comma - at)));
            at = comma + 1;
        }

        const std::string number = MakeDJBH(set.docType, batch.date, &db);
        if (number.empty()) throw EngineError("单据编号生成失败");
        if (kept) {
            // The period's document is generated again under its new
            // number; the lines that come back the same stay as they are.
            const SqlParams renamed{*kept, number};
            const bool renumbered = RenumberGeneratedDocument(db, *kept, number, batch.date, [&] {
                if (!db.ExeSQL(std::string("UPDATE ") + set.heads + " SET djbh = ?2 WHERE djbh = ?1", renamed))
                    return false;
                // The lines' update trigger marks nothing for a rename to
                // the number renumbered_documents holds, but set off for
                // each of a period's thousands of lines it took a quarter
                // of the rename: the lines are renamed without triggers.
                const TriggersOff off(db.Connection());
                return db.ExeSQL(std::string("UPDATE ") + set.lines + " SET djbh = ?2 WHERE djbh = ?1", renamed);
            });
            if (!renumbered) throw EngineError("写入生成的单据失败");
            exec("UPDATE generated_document_sources SET gendjbh = ?2 WHERE gendjbh = ?1", renamed);
            reconcileLines(rule, number, batch, lines);
            // The rule's own columns are written only when they changed, so
            // that an unchanged head sets off none of their triggers.
            exec(std::string("UPDATE ") + set.heads +
                     " SET djtypebh = ?2, ywlx = ?3, jsrdm = ?4, kmdm = ?5, ytdx = ?6 WHERE djbh = ?1 AND NOT "
                     "(djtypebh IS ?2 AND ywlx IS ?3 AND jsrdm IS ?4 AND kmdm IS ?5 AND ytdx IS ?6)",
                     SqlParams{number, std::string(set.docType), rule.yttype, rule.jsrdm, rule.kmdm, rule.ytdx});
            exec(std::string("UPDATE ") + set.heads + " SET a1 = (SELECT total(a4) FROM " + set.lines +
                     " WHERE djbh = ?1), gldjbh = ?2 WHERE djbh = ?1",
                 SqlParams{number, batch.sources});
            exec("DELETE FROM generated_document_sources WHERE gendjbh = ?1 AND srcdjbh COLLATE BINARY NOT IN "
                 "(SELECT value FROM json_each(?2))",
                 SqlParams{number, sources.dump()});
            exec("INSERT INTO generated_document_sources (gendjbh, srcdjbh) SELECT ?1, value FROM json_each(?2) "
                 "WHERE value NOT IN (SELECT srcdjbh COLLATE BINARY FROM generated_document_sources "
                 "WHERE gendjbh = ?1)",
                 SqlParams{number, sources.dump()});
            return true;
        }

        insertLines(rule, number, lines);

        SqlParams head{number, std::string(set.docType), batch.date, rule.yttype, rule.jsrdm, rule.kmdm, rule.ytdx};
        std::string columns = "djbh, djtypebh, djdate, ywlx, jsrdm, kmdm, ytdx, ";
        if (!batch.ywdjbh.empty()) {
            columns += "ywdjbh, ";
            head.emplace_back(batch.ywdjbh);
        }
        columns += "gzguid, ytsj, a1, gldjbh";
        head.emplace_back(rule.gzguid);
        head.emplace_back(batch.date);
        head.emplace_back(number);
        head.emplace_back(batch.sources);
        std::string values;
        // Every value but the last two (the number the total is read for, the
        // source list) fills the columns before a1.
        for (std::size_t i = 0; i + 2 < head.size(); ++i) values += "?, ";
        exec(std::string("INSERT INTO ") + set.heads + " (" + columns + ") VALUES (" + values +
                 "(SELECT total(a4) FROM " + set.lines + " WHERE djbh = ?), ?)",
             head);
        insertSources(number, sources);
        return true;
    }

    // One link row per source, in the list's order: a per-document rule
    // links one source, and the rows bound as values cost a quarter of
    // reading them back out of a JSON list.
    void insertSources(const std::string& number, const Json& sources) {
        SqlParams values;
        for (const Json& source : sources.items()) {
            values.emplace_back(number);
            values.emplace_back(source.asText());
        }
        insertRows("INSERT INTO generated_document_sources (gendjbh, srcdjbh) VALUES ", 2, values);
    }

    // Generates the rule's documents from the source lines of the scope:
    // per period for a periodic rule, per source document otherwise. A
    // document of `kept` (its number by its date) dated as a batch is made
    // what the batch generates, and leaves `kept`. Answers how many
    // documents were written.
    int generate(const Rule& rule, const Scope& scope, std::map<std::string, std::string>* kept = nullptr) {
        SqlParams params;
        // The source lines are read on their own before they are grouped:
        // left to plan the two together, SQLite may walk a whole table in
        // the grouping's order (the receipts by number) to spare a sort.
        const std::string source = "WITH src AS MATERIALIZED (" + SourceUnion(rule, scope, params) + ") ";
        const std::string base = rule.onSales() && rule.onQuantity() ? "sl" : "je";
        const std::string sql =
            rule.periodic()
                ? source + "SELECT " + PeriodKey(rule.ytsj, "djdate") + " AS period, khdm, spdm, zydm, total(" + base +
                      ") AS x, group_concat(DISTINCT djbh) AS docs FROM src GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4"
                : source + "SELECT djbh, min(djdate) AS djdate, khdm, spdm, zydm, total(" + base +
                      ") AS x FROM src GROUP BY djbh, khdm, spdm, zydm ORDER BY djbh, khdm, spdm, zydm";
        Batches batches;
        const auto key = sources ? MemoKey(sql, params) : std::nullopt;
        if (const auto read = key ? sources->find(*key) : SourceMemo::iterator{}; key && read != sources->end()) {
            batches = read->second;
        } else {
            batches = std::make_shared<const std::vector<Batch>>(rule.periodic() ? PeriodBatches(db, sql, params)
                                                                                 : DocumentBatches(db, sql, params));
            // What a few months hold is kept for the other rules that read
            // the same lines; a first run over years is not.
            constexpr std::size_t kMostGroupsKept = 200000;
            std::size_t groups = 0;
            for (const Batch& batch : *batches) groups += batch.groups.size();
            if (key && groups <= kMostGroupsKept) sources->emplace(*key, batches);
        }
        int written = 0;
        for (const Batch& batch : *batches) {
            const auto keep = kept ? kept->find(batch.date) : std::map<std::string, std::string>::iterator{};
            const bool keeping = kept && keep != kept->end();
            if (!write(rule, batch, keeping ? &keep->second : nullptr)) continue;
            ++written;
            if (keeping) kept->erase(keep);
        }
        if (written > 0 && set.accrual && !UpDateKjkmTable(rule.kmdm, &db)) throw EngineError("应付预提科目生成失败");
        return written;
    }

    // Generates a periodic rule over a window: the window's periods are
    // generated whole (within the rule's validity) and replace the rule's
    // documents of those periods; their marks are cleared. A period that
    // had a document keeps it under a new number, with the lines that come
    // back the same; a document of a period that generates nothing, or a
    // second one of a period, is deleted. A per-document rule generates the documents
    // of the window's source documents.
    void window(const Rule& rule, const std::string& sdate, const std::string& edate) {
        if (!rule.periodic()) {
            const std::string from = std::max(sdate, rule.sdate), to = std::min(edate, rule.edate);
            if (from <= to) generate(rule, {from, to, ""});
            return;
        }
        const std::string firstEnd = GetDateByYTGZ(rule.ytsj, sdate);
        const std::string lastEnd = GetDateByYTGZ(rule.ytsj, edate);
        if (firstEnd.empty() || lastEnd.empty()) throw EngineError("时间范围无效");
        DataSet documents;
        if (db.ExeSQL(documents,
                      std::string("SELECT djbh, substr(djdate, 1, 10) AS d FROM ") + set.heads +
                          " WHERE gzguid = ? AND djdate >= ? AND djdate <= ? ORDER BY djdate, djbh",
                      SqlParams{rule.gzguid, firstEnd, lastEnd}) < 0)
            throw EngineError("生成的单据读取失败");
        std::map<std::string, std::string> kept;
        std::vector<std::string> unwanted;
        for (documents.first(); !documents.eof(); documents.next())
            if (!kept.emplace(documents.field("d").asString(), documents.field("djbh").asString()).second)
                unwanted.push_back(documents.field("djbh").asString());
        const std::string from = std::max(rule.sdate, GetTheBeginDateOfYTD(firstEnd, rule.ytsj));
        const std::string to = std::min(edate, rule.edate);
        if (from <= to) generate(rule, {from, to, ""}, &kept);
        for (const auto& [date, number] : kept) unwanted.push_back(number);
        for (const auto& number : unwanted) deleteDocuments("djbh = ?", SqlParams{number});
        exec("DELETE FROM t05a18 WHERE gzguid = ? AND datetype >= ? AND datetype <= ?",
             SqlParams{rule.gzguid, firstEnd, lastEnd});
    }
};

// The places of a money setting's text: 2 when it is not a number, at most 10.
int PrecisionOf(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value < 0) return 2;
    return static_cast<int>(std::min(value, 10L));
}

int MoneyPrecision() { return PrecisionOf(SysConfig ? SysConfig->MoneyFormatStr() : "2"); }

// The engine's own transaction level: rolled back unless committed.
class EngineTransaction {
public:
    explicit EngineTransaction(TORVO_BaseDataModule& db) : db_(db) {
        db_.BeginTrans();
        open_ = true;
    }
    ~EngineTransaction() {
        if (open_) db_.RollbackTrans();
    }
    EngineTransaction(const EngineTransaction&) = delete;
    EngineTransaction& operator=(const EngineTransaction&) = delete;

    void Commit() {
        open_ = false;
        if (!db_.CommitTrans()) throw EngineError("提交事务失败");
    }

private:
    TORVO_BaseDataModule& db_;
    bool open_ = false;
};

// A failed run: the log line, and the caller's transaction (when the run
// was part of one) marked failed. Answers false.
bool Failed(TORVO_BaseDataModule& db, const std::string& line) {
    // Work that gave way to another connection is not at fault: it stays
    // due for whoever comes next.
    if (db.GivesWay() && db.Turns().gaveWay)
        TLog::Debug(line);
    else
        TLog::Error(line);
    if (db.InTransaction()) db.FailTransaction();
    return false;
}

void Mark(Run& run, const std::string& gzguid, const std::string& periodEnd) {
    if (!UpdateYTDExeState(gzguid, periodEnd, true, &run.db)) throw EngineError("标记重新生成的期间失败");
}

}  // namespace

// ============================================================ run records

bool UpdateGzLastExeDate(const std::string& gzguid, const std::string& date, std::string_view mode,
                         TORVO_BaseDataModule* dbp) {
    auto& db = UseDataModule(dbp);
    const std::string key = gzguid + "_last";
    DataSet last;
    const int n = db.ExeSQL(last,
                            "SELECT id, substr(ifnull(datetype, ''), 1, 10) AS d FROM t05a18 WHERE gzguid = ? "
                            "ORDER BY id LIMIT 1",
                            SqlParams{key});
    if (n < 0) return false;
    if (n == 0) return db.ExeSQL("INSERT INTO t05a18 (gzguid, datetype, flag) VALUES (?, ?, 0)", SqlParams{key, date});
    last.first();
    if (mode == "1" && !(date > last.field("d").asString())) return true;
    return db.ExeSQL("UPDATE t05a18 SET datetype = ? WHERE id = ?", SqlParams{date, last.field("id").asInteger()});
}

bool UpdateYTDExeState(const std::string& gzguid, const std::string& periodEnd, bool mark, TORVO_BaseDataModule* dbp) {
    auto& db = UseDataModule(dbp);
    if (!mark) return db.ExeSQL("DELETE FROM t05a18 WHERE gzguid = ? AND datetype = ?", SqlParams{gzguid, periodEnd});
    if (!db.ExeSQL("UPDATE t05a18 SET flag = 1 WHERE gzguid = ? AND datetype = ?", SqlParams{gzguid, periodEnd}))
        return false;
    if (db.RowsAffected() > 0) return true;
    return db.ExeSQL("INSERT INTO t05a18 (gzguid, datetype, flag) VALUES (?, ?, 1)", SqlParams{gzguid, periodEnd});
}

bool DeleteYTDByGzAndDate(const std::string& gzguid, const std::string& firstDate, const std::string& lastDate,
                          const std::string& type, TORVO_BaseDataModule* dbp) {
    const RuleSet* set = RuleSetOf(type);
    if (!set) return false;
    Run run{UseDataModule(dbp), *set};
    try {
        run.deleteDocuments("gzguid = ? AND djdate >= ? AND djdate <= ?", SqlParams{gzguid, firstDate, lastDate});
        return true;
    } catch (const EngineError&) {
        return false;
    }
}

bool IsKhSpZyMatched(std::string_view khdm, std::string_view spdm, std::string_view zydm, std::string_view ruleKhdm,
                     std::string_view ruleSpdm, std::string_view ruleZydm) {
    return (ruleKhdm.empty() || SameText(ruleKhdm, khdm)) && (ruleSpdm.empty() || SameText(ruleSpdm, spdm)) &&
           (ruleZydm.empty() || SameText(ruleZydm, zydm));
}

std::vector<RuleWindow> GetYTTimeZone(const std::string& gzguid, const std::string& ytsj, const std::string& sdate,
                                      const std::string& edate, TORVO_BaseDataModule* dbp) {
    auto& db = UseDataModule(dbp);
    std::vector<RuleWindow> windows;
    const std::string byNow = GetTheEndDateOfGzByNow(ytsj);
    DataSet last;
    if (db.ExeSQL(last,
                  "SELECT count(*) AS n, max(substr(ifnull(datetype, ''), 1, 10)) AS d FROM t05a18 WHERE gzguid = ?",
                  SqlParams{gzguid + "_last"}) < 0)
        throw EngineError("运行记录读取失败");
    last.first();
    if (last.field("n").asInteger() == 0) {
        if (sdate < byNow) windows.push_back({"last", sdate, std::min(edate, byNow)});
        return windows;
    }
    const std::string lastRun = last.field("d").asString();
    if (!lastRun.empty() && lastRun < byNow) {
        const std::string next = AddDays(lastRun, 1);
        if (!next.empty() && edate >= next) windows.push_back({"last", next, std::min(edate, byNow)});
    }
    DataSet marks;
    if (db.ExeSQL(marks,
                  "SELECT DISTINCT substr(datetype, 1, 10) AS d FROM t05a18 WHERE gzguid = ? AND flag <> 0 "
                  "ORDER BY 1",
                  SqlParams{gzguid}) < 0)
        throw EngineError("运行记录读取失败");
    for (marks.first(); !marks.eof(); marks.next()) {
        const std::string end = marks.field("d").asString();
        if (ReadDate(end)) windows.push_back({end, GetTheBeginDateOfYTD(end, ytsj), end});
    }
    return windows;
}

// ============================================================ entry points

namespace {

using DueRules = std::vector<std::pair<Rule, std::vector<RuleWindow>>>;

// The enabled periodic rules of `set` with a period due, each with its
// windows; a rule the engine cannot apply is left out (logged when asked).
// With `readsUpTo`, a period marked for generating again that ends after
// that day is left out: its document is dated on its last day, so a reader
// of the days up to then reads nothing of it (the periods after the last
// run are kept whole, as they may hold earlier periods' documents).
DueRules ReadDueRules(TORVO_BaseDataModule& db, const RuleSet& set, bool logSkipped, const std::string& readsUpTo) {
    DueRules due;
    for (Rule& rule : ReadRules(db, set, "a.zt <> 0 AND ifnull(a.ytsj, '') <> '0'", {})) {
        if (!rule.problem.empty()) {
            if (logSkipped) LogSkipped(rule, set);
            continue;
        }
        auto windows = GetYTTimeZone(rule.gzguid, rule.ytsj, rule.sdate, rule.edate, &db);
        if (!readsUpTo.empty())
            std::erase_if(windows, [&](const RuleWindow& w) { return w.key != "last" && w.edate > readsUpTo; });
        if (!windows.empty()) due.emplace_back(std::move(rule), std::move(windows));
    }
    return due;
}

// ExeAllYTGZ's run on `db`, its amounts rounded to `precision` places.
// The source lines read are kept in `sources`, which a run of the other
// kind right after it may share: both read the same sales of a period.
bool RunDueRules(TORVO_BaseDataModule& db, const std::string& type, int precision, SourceMemo& sources,
                 const std::string& readsUpTo = {}) {
    const RuleSet* set = RuleSetOf(type);
    if (!set) return Failed(db, "执行所有规则时失败：规则类型无效(" + type + ")");
    TLog::Debug("执行所有规则。类型：" + type + " 【1:预提，2:工作提成】");
    // A reader generating what is due before it reads: the background's
    // catching up gives way, another program's write is waited out.
    const ReaderTurn turn(db);
    try {
        if (ReadDueRules(db, *set, true, readsUpTo).empty()) return true;

        EngineTransaction tx(db);
        // Another connection (the cost thread's catch-up, or a report of
        // this one's) may have run them while this one waited for the
        // book: what is due is read again under the write lock, so that a
        // period is not generated twice over.
        const DueRules due = ReadDueRules(db, *set, false, readsUpTo);
        Run run{db, *set, precision, &sources};
        for (const auto& [rule, windows] : due) {
            // Each rule in a level of its own: one whose figures run out of
            // range leaves no trace of this run, and the others go on.
            EngineTransaction ruleTx(db);
            try {
                for (const RuleWindow& w : windows) {
                    run.window(rule, w.sdate, w.edate);
                    if (!UpdateGzLastExeDate(rule.gzguid, GetDateByYTGZ(rule.ytsj, w.edate), "1", &db))
                        throw EngineError("运行记录写入失败");
                }
            } catch (const RuleOutOfRange& e) {
                LogSkipped(rule, *set, e.what());
                continue;
            }
            ruleTx.Commit();
        }
        tx.Commit();
        TLog::Debug("成功执行所有规则!");
        return true;
    } catch (const std::exception& e) {
        return Failed(db, std::string("执行所有规则时失败：") + e.what());
    }
}

}  // namespace

bool ExeAllYTGZ(const std::string& type, TORVO_BaseDataModule* dbp) {
    SourceMemo sources;
    return RunDueRules(UseDataModule(dbp), type, MoneyPrecision(), sources);
}

namespace {

// Both kinds' due rules, accruals first, sharing the period's source lines.
bool RunBothKinds(TORVO_BaseDataModule& db, int precision, const std::string& readsUpTo = {}) {
    SourceMemo sources;
    const bool accruals = RunDueRules(db, "1", precision, sources, readsUpTo);
    return RunDueRules(db, "2", precision, sources, readsUpTo) && accruals;
}

}  // namespace

bool ExeAllYTGZBothKinds(TORVO_BaseDataModule* dbp) { return RunBothKinds(UseDataModule(dbp), MoneyPrecision()); }

bool ExeAllYTGZBothKindsUpTo(TORVO_BaseDataModule& db, const std::string& readsUpTo) {
    return RunBothKinds(db, MoneyPrecision(), readsUpTo.substr(0, 10));
}

bool CatchUpPeriodicRules(TORVO_BaseDataModule& db) {
    // The settings loaded from this connection: the window thread's copy
    // is not this thread's to read.
    return RunBothKinds(db, PrecisionOf(TSysConfig(db).MoneyFormatStr()));
}

bool ExeYTByGZ(const std::string& gzguid, const std::string& type, TORVO_BaseDataModule* dbp) {
    auto& db = UseDataModule(dbp);
    const std::string tail = "。Gzguid=" + gzguid + ",strLX=" + type;
    const RuleSet* set = RuleSetOf(type);
    if (!set) return Failed(db, "预提规则执行失败:规则类型无效" + tail);
    TLog::Debug("开始执行规则。Gzguid=" + gzguid + ",strLX=" + type);
    try {
        const auto rules = ReadRules(db, *set, "a.gzguid = ?", SqlParams{gzguid});
        if (rules.empty()) return true;
        const Rule& rule = rules.front();
        if (!rule.problem.empty()) return Failed(db, "预提规则执行失败:" + rule.problem + tail);

        EngineTransaction tx(db);
        Run run{db, *set, MoneyPrecision()};
        run.deleteDocuments("gzguid = ?", SqlParams{rule.gzguid});
        run.exec("DELETE FROM t05a18 WHERE gzguid = ?", SqlParams{rule.gzguid});
        const std::string end = GetTheEndDateOfGzByNow(rule.ytsj);
        if (rule.sdate <= end) run.window(rule, rule.sdate, std::min(rule.edate, end));
        if (!UpdateGzLastExeDate(rule.gzguid, end, "2", &db)) throw EngineError("运行记录写入失败");
        tx.Commit();
        TLog::Debug("预提规则执行成功。Gzguid=" + gzguid + ",strLX=" + type);
        return true;
    } catch (const std::exception& e) {
        return Failed(db, std::string("预提规则执行失败:") + e.what() + tail);
    }
}

bool ExeYTByDJ(const std::string& djbh, const std::string& djtypebh, bool isDeleted, TORVO_BaseDataModule* dbp) {
    const SourceShape* shape = djtypebh == "201"   ? &kSales
                               : djtypebh == "401" ? &kFlow
                               : djtypebh == "501" ? &kReceipts
                                                   : nullptr;
    if (!shape || djbh.empty()) return true;
    auto& db = UseDataModule(dbp);
    TLog::Debug("根据单据执行预提或提成。djbh=" + djbh + ",djtypebh=" + djtypebh +
                (isDeleted ? ",isDeleted=true" : ",isDeleted=false"));
    const bool onSales = djtypebh != "501";
    int pass = 0;
    try {
        EngineTransaction tx(db);
        std::vector<SourceLine> lines;
        if (!isDeleted) lines = ReadSourceLines(db, *shape, djbh);
        SourceMemo sources;
        for (const RuleSet* set : {&kAccruals, &kCommissions}) {
            TLog::Debug("根据单据执行预提或提成。状态:" + std::to_string(pass));
            Run run{db, *set, MoneyPrecision(), &sources};

            // The documents generated from this source document: its number
            // is a per-document document's own source, or one of a periodic
            // document's sources (found through their links, by number
            // without regard to case).
            const std::string generatedSql =
                std::string(
                    "SELECT a.djbh AS djbh, substr(a.djdate, 1, 10) AS djdate, a.gzguid AS gzguid, "
                    "ifnull(b.ytsj, '') AS ytsj FROM ") +
                set->heads + " a JOIN " + set->rules + " b ON b.gzguid = a.gzguid WHERE a.ywdjbh = ? UNION " +
                "SELECT a.djbh, substr(a.djdate, 1, 10), a.gzguid, ifnull(b.ytsj, '') FROM "
                "generated_document_sources g JOIN " + set->heads + " a ON a.djbh = g.gendjbh JOIN " + set->rules +
                " b ON b.gzguid = a.gzguid WHERE g.srcdjbh = ? AND a.ywdjbh IS NULL";
            DataSet generated;
            if (db.ExeSQL(generated, generatedSql, SqlParams{djbh, djbh}) < 0)
                throw EngineError("生成的单据读取失败");
            for (generated.first(); !generated.eof(); generated.next()) {
                const std::string gzguid = generated.field("gzguid").asString();
                if (IsPeriodic(generated.field("ytsj").asString()))
                    Mark(run, gzguid, generated.field("djdate").asString());
                else
                    run.deleteDocuments("djbh = ?", SqlParams{generated.field("djbh").asString()});
            }

            if (!lines.empty()) {
                const auto rules = ReadRules(
                    db, *set, onSales ? "a.zt <> 0 AND a.yttype = '0'" : "a.zt <> 0 AND ifnull(a.yttype, '') <> '0'",
                    {});
                for (const Rule& rule : rules) {
                    std::set<std::string> periods;
                    bool matched = false;
                    for (const SourceLine& line : lines) {
                        if (line.djdate < rule.sdate || line.djdate > rule.edate) continue;
                        if (!IsKhSpZyMatched(line.khdm, line.spdm, line.zydm, rule.khdm, rule.spdm, rule.zydm))
                            continue;
                        matched = true;
                        periods.insert(GetDateByYTGZ(rule.ytsj, line.djdate));
                    }
                    if (!matched) continue;
                    if (!rule.problem.empty()) {
                        LogSkipped(rule, *set);
                        continue;
                    }
                    if (rule.periodic()) {
                        for (const auto& end : periods) Mark(run, rule.gzguid, end);
                        continue;
                    }
                    // A rule whose figures run out of range is skipped
                    // without failing the document's save.
                    EngineTransaction ruleTx(db);
                    try {
                        run.generate(rule, {rule.sdate, rule.edate, djbh});
                    } catch (const RuleOutOfRange& e) {
                        LogSkipped(rule, *set, e.what());
                        continue;
                    }
                    ruleTx.Commit();
                }
            }
            ++pass;
        }
        tx.Commit();
        return true;
    } catch (const std::exception& e) {
        return Failed(
            db, "根据单据执行预提或提成失败。状态:" + std::to_string(std::min(pass, 1)) + "。错误信息：" + e.what());
    }
}

}  // namespace orvo
