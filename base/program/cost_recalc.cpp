#include "base/program/cost_recalc.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/book/clock.h"
#include "base/book/monthly_costs.h"
#include "base/book/months.h"
#include "base/book/totals_families.h"
#include "base/module/orvo_global.h"
#include "common/ascii_case.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---------------------------------------------------------------- months

// A month as a count of months since year 0, so that months add.
struct Month {
    int index = 0;  // year * 12 + month - 1

    static Month Of(int year, int month) { return Month{year * 12 + month - 1}; }
    int year() const { return index / 12; }
    int month() const { return index % 12 + 1; }
    Month plus(int months) const { return Month{index + months}; }
    std::string key() const {
        char text[48];
        std::snprintf(text, sizeof text, "%04d%02d", year(), month());
        return text;
    }
    // The first and the last day, 'yyyy-mm-dd'.
    std::string firstDay() const {
        char text[48];
        std::snprintf(text, sizeof text, "%04d-%02d-01", year(), month());
        return text;
    }
    std::string lastDay() const {
        static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int y = year(), m = month();
        int days = kDays[m - 1];
        if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) days = 29;
        char text[48];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, days);
        return text;
    }
    friend bool operator<(Month a, Month b) { return a.index < b.index; }
};

bool Digits(std::string_view text, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The month of a date text 'yyyy-mm-dd' (what follows the day is ignored).
std::optional<Month> MonthOfDate(std::string_view text) {
    int y = 0, m = 0, d = 0;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, m) || !Digits(text, 8, 2, d)) return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return Month::Of(y, m);
}

const Month kOpening = Month::Of(1900, 1);
// A date's year has four digits: no month comes after this one.
const Month kLastMonth = Month::Of(9999, 12);

// ---------------------------------------------------------------- statements

// One prepared statement on the run's connection; a failure throws with
// the engine's message and the statement.
class Query {
public:
    Query(sqlite3* db, std::string sql) : db_(db), sql_(std::move(sql)) {
        if (sqlite3_prepare_v2(db_, sql_.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) fail();
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int i, const std::string& text) {
        if (sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail();
        return *this;
    }
    Query& bind(int i, double value) {
        if (sqlite3_bind_double(stmt_, i, value) != SQLITE_OK) fail();
        return *this;
    }
    Query& bind(int i, std::int64_t value) {
        if (sqlite3_bind_int64(stmt_, i, value) != SQLITE_OK) fail();
        return *this;
    }
    // True with a row, false at the end.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail();
        return false;
    }
    void run() {
        while (step()) {
        }
    }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    double real(int col) const { return sqlite3_column_double(stmt_, col); }
    sqlite3_stmt* get() const { return stmt_; }
    int changes() const { return sqlite3_changes(db_); }

private:
    [[noreturn]] void fail() const {
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + "：" + sql_);
    }
    sqlite3* db_;
    std::string sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

void ExecPlain(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error(message + "：" + sql);
    }
}

// A read transaction: every read of the run sees the book as it was at the
// first of them, and no write lock is taken.
class ReadSnapshot {
public:
    explicit ReadSnapshot(sqlite3* db) : db_(db) { ExecPlain(db_, "BEGIN DEFERRED"); }
    ~ReadSnapshot() {
        if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // A COMMIT that fails leaves the transaction to the destructor's
    // ROLLBACK rather than open on the connection.
    void end() {
        ExecPlain(db_, "COMMIT");
        db_ = nullptr;
    }

private:
    sqlite3* db_;
};

// ---------------------------------------------------------------- the run's reads

// The movements one by one: grouping them here by product and month costs a
// fraction of a grouped query's sort over a million lines.
constexpr char kMovementsSql[] = "SELECT spdm, djdate, flag, sl, cgsl, dj FROM CalculateCbJj WHERE djdate >= ?1";
// One product's, along the product index of each kind of line.
constexpr char kProductMovementsSql[] =
    "SELECT spdm, djdate, flag, sl, cgsl, dj FROM CalculateCbJj WHERE spdm = ?2 AND djdate >= ?1";

// More products marked than this are read with every other product's
// movements in one pass: one product's movements read along the index cost
// some times what they cost in the pass.
constexpr std::size_t kMostProductsReadAlone = 500;

// The marks of changed movements (kCostMovementMarks) a run takes: those
// up to `last`, the last when it read them.
struct MovementMarks {
    std::int64_t last = 0;  // none: 0
    // The products marked, each once (letter case aside), as first spelled.
    std::vector<std::string> products;
    // The earliest month marked (a month a date names).
    std::optional<Month> earliest;
};

struct RunReads {
    std::string periodFirst, periodLast;
    std::optional<Month> changed;  // nothing: a full run
    MovementMarks marks;
    // A run from a changed month of the marked products alone.
    bool markedOnly = false;
    MonthlyCostInput input;
    // The months of the first and the last stock movement of the book, the
    // openings aside.
    std::optional<Month> firstMoved, lastMoved;
    std::size_t lines = 0;
};

// The first and the last date of the book's stock movements (the view
// IODepotDetails after 1900-01-01: every line of a purchase, transfer,
// sale, loss, overflow or gift document, transfers included), each kind
// found along its heads' date index from either end: a document's date is a
// movement's when it has a line.
std::string DepotDateRangeSql() {
    struct Kind {
        const char* heads;
        const char* lines;
        const char* types;  // "" for every type
    };
    static constexpr Kind kKinds[] = {{"t02a01", "t02a02", "'101', '102', '103'"},
                                      {"t03a10", "t03a11", ""},
                                      {"t03a01", "t03a02", "'201', '202', '203'"},
                                      {"t03a12", "t03a13", "'701', '702', '703'"}};
    std::string arms;
    for (const Kind& k : kKinds) {
        const std::string found = std::string("SELECT h.djdate FROM ") + k.heads +
                                  " h WHERE h.djdate > '1900-01-01'" +
                                  (*k.types ? std::string(" AND +h.djtypebh IN (") + k.types + ")" : std::string()) +
                                  " AND EXISTS (SELECT 1 FROM " + k.lines + " l WHERE l.djbh = h.djbh) ORDER BY h.djdate";
        if (!arms.empty()) arms += " UNION ALL ";
        arms += "SELECT (" + found + " LIMIT 1) AS f, (" + found + " DESC LIMIT 1) AS l";
    }
    return "SELECT min(f), max(l) FROM (" + arms + ")";
}

void ReadDepotDateRange(sqlite3* db, RunReads& r) {
    Query range(db, DepotDateRangeSql());
    if (!range.step()) return;
    r.firstMoved = MonthOfDate(range.text(0));
    r.lastMoved = MonthOfDate(range.text(1));
}

void ReadPeriod(sqlite3* db, std::string& first, std::string& last) {
    Query q(db, "SELECT a1, a2 FROM t01a30 ORDER BY id LIMIT 1");
    if (q.step()) {
        first = q.text(0);
        last = q.text(1);
    }
}

// One product's sums of one month, added exactly.
struct MonthSums {
    ExactSum in, out, bought, amount;
};

// The sums of one product, month by month in the order first met.
using ProductSums = std::vector<std::pair<int, MonthSums>>;

MonthSums& SumsOf(ProductSums& product, int month) {
    // A document's lines and the documents of one kind come month after
    // month: the month sought is most often the last one met.
    for (auto it = product.rbegin(); it != product.rend(); ++it)
        if (it->first == month) return it->second;
    return product.emplace_back(month, MonthSums{}).second;
}

// The movements' sums by product and month, as the lines are read.
class MovementSums {
public:
    MovementSums() = default;
    // The sums of these products alone (letter case aside).
    explicit MovementSums(const std::vector<std::string>& only) {
        for (const std::string& code : only) only_.insert(LowerAscii(code));
    }

    // Adds the lines of a movements query (kMovementsSql's columns).
    void add(Query& moves, RunReads& r) {
        while (moves.step()) {
            ++r.lines;
            addLine(moves);
        }
    }

    void moveInto(MonthlyCostInput& input) {
        for (std::size_t p = 0; p < codes_.size(); ++p) {
            for (auto& [index, s] : sums_[p]) {
                const Month m{index};
                input.movements.push_back(CostMovement{
                    codes_[p], m.key(), {s.in.value(), s.out.value(), s.bought.value(), s.amount.value()}});
            }
        }
    }

private:
    // Each product's sums found through its code once per line, and a
    // line's month taken from the date before it when the date is the same
    // (the lines of one document share it): a run two years back reads a
    // million lines.
    void addLine(Query& moves) {
        const auto* code = reinterpret_cast<const char*>(sqlite3_column_text(moves.get(), 0));
        const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(moves.get(), 1));
        if (!code || !*code || !date) return;
        if (lastDate_ != date) {
            lastDate_.assign(date);
            lastMonth_ = MonthOfDate(lastDate_);
            // A movement dated before the openings' month belongs to it.
            if (lastMonth_ && *lastMonth_ < kOpening) lastMonth_ = kOpening;
        }
        if (!lastMonth_) return;
        spdm_.assign(code);
        const auto [slot, added] = productSlots_.try_emplace(spdm_, codes_.size());
        if (added) {
            if (!only_.empty() && !only_.count(LowerAscii(spdm_))) {
                slot->second = kLeftOut;
            } else {
                codes_.push_back(spdm_);
                sums_.emplace_back();
            }
        }
        if (slot->second == kLeftOut) return;
        MonthSums& s = SumsOf(sums_[slot->second], lastMonth_->index);
        const auto* flag = reinterpret_cast<const char*>(sqlite3_column_text(moves.get(), 2));
        const double sl = moves.real(3);
        if (flag && flag[0] == '1' && flag[1] == '\0') {
            s.out.add(0 - sl);
        } else {
            const double cgsl = moves.real(4);
            s.in.add(sl);
            s.bought.add(cgsl);
            s.amount.add(cgsl * moves.real(5));
        }
    }

    static constexpr std::size_t kLeftOut = SIZE_MAX;
    std::unordered_set<std::string> only_;
    std::unordered_map<std::string, std::size_t> productSlots_;
    std::vector<std::string> codes_;
    std::vector<ProductSums> sums_;
    std::string spdm_, lastDate_;
    std::optional<Month> lastMonth_;
};

// Whether the marked products' movements are read product by product
// rather than with every product's from the changed month, the others
// left out: a product's line of any month is found through its head, some
// thirty times what a line read in date order costs (on the five-year book
// a much-sold product's 1,300 lines took 30 to 75 ms, the month's 29,000
// movements in date order 30 ms: its heads lie all over the file), and a
// document holds some eight lines. So by product when the heads from the
// month on reach the products' lines * 30 / 8 + 1. A sale's products have
// lines in every month of the book, and counting them all cost more than
// the month's read: the heads are counted first (up to a bound), and the
// lines only up to what tips the scale (they tip it at 8 / 30 of the
// heads, rounded up).
// Past the bound the heads are counted only up to what the lines ask.
bool ReadByProduct(sqlite3* db, const RunReads& r) {
    constexpr std::int64_t kProductLineCost = 30, kLinesPerDocument = 8, kMostHeadsFirst = 20000;
    Json products = Json::array();
    for (const std::string& code : r.marks.products) products.push_back(Json(code));
    const auto headsFrom = [&](std::int64_t most) -> std::int64_t {
        Query heads(db,
                    "SELECT count(*) FROM (SELECT 1 FROM t02a01 WHERE djdate >= ?1 UNION ALL SELECT 1 FROM t03a01"
                    " WHERE djdate >= ?1 UNION ALL SELECT 1 FROM t03a12 WHERE djdate >= ?1 LIMIT ?2)");
        heads.bind(1, r.changed->firstDay()).bind(2, most);
        return heads.step() ? sqlite3_column_int64(heads.get(), 0) : -1;
    };
    const std::int64_t heads = headsFrom(kMostHeadsFirst);
    if (heads < 0) return false;
    if (heads < kMostHeadsFirst) {
        const std::int64_t tipping = (heads * kLinesPerDocument + kProductLineCost - 1) / kProductLineCost;
        Query lines(db,
                    "SELECT count(*) FROM (SELECT 1 FROM json_each(?1) j CROSS JOIN t02a02 l ON l.spdm = j.value "
                    "UNION ALL SELECT 1 FROM json_each(?1) j CROSS JOIN t03a02 l ON l.spdm = j.value "
                    "UNION ALL SELECT 1 FROM json_each(?1) j CROSS JOIN t03a13 l ON l.spdm = j.value LIMIT ?2)");
        lines.bind(1, products.dump()).bind(2, tipping);
        return lines.step() && sqlite3_column_int64(lines.get(), 0) < tipping;
    }
    Query lines(db,
                "SELECT total((SELECT count(*) FROM t02a02 WHERE spdm = j.value) + (SELECT count(*) FROM t03a02 WHERE "
                "spdm = j.value) + (SELECT count(*) FROM t03a13 WHERE spdm = j.value)) FROM json_each(?1) j");
    lines.bind(1, products.dump());
    const std::int64_t productLines = lines.step() ? static_cast<std::int64_t>(lines.real(0)) : 0;
    const std::int64_t enough = productLines * kProductLineCost / kLinesPerDocument + 1;
    return enough <= heads || headsFrom(enough) >= enough;
}

void ReadMovements(sqlite3* db, RunReads& r) {
    const std::string from = r.changed ? r.changed->firstDay() : std::string();
    MovementSums sums = r.markedOnly ? MovementSums(r.marks.products) : MovementSums();
    if (r.markedOnly && ReadByProduct(db, r)) {
        Query moves(db, kProductMovementsSql);
        for (const std::string& spdm : r.marks.products) {
            moves.bind(1, from).bind(2, spdm);
            sums.add(moves, r);
            moves.reset();
        }
    } else {
        Query moves(db, kMovementsSql);
        moves.bind(1, from);
        sums.add(moves, r);
    }
    sums.moveInto(r.input);
}

// The marks of changed movements, up to the last one now.
MovementMarks ReadMovementMarks(sqlite3* db) {
    MovementMarks marks;
    Query marked(db, std::string("SELECT id, months, spdm FROM ") + kCostMovementMarks);
    std::unordered_set<std::string> seen;
    while (marked.step()) {
        marks.last = std::max<std::int64_t>(marks.last, sqlite3_column_int64(marked.get(), 0));
        // A month no date names is a line's the run leaves out.
        const auto month = MonthOfDate(marked.text(1) + "-01");
        if (month && (!marks.earliest || *month < *marks.earliest)) marks.earliest = month;
        std::string code = marked.text(2);
        if (code.empty() || !seen.insert(LowerAscii(code)).second) continue;
        marks.products.push_back(std::move(code));
    }
    return marks;
}

// Whether any product has a closing stored before the changed month: a run
// from it starts from those.
bool AnyClosingBefore(sqlite3* db, const Month& changed) {
    Query q(db, "SELECT 1 FROM t01a29 WHERE months < ?1 AND ifnull(spdm, '') <> '' LIMIT 1");
    q.bind(1, changed.key());
    return q.step();
}

// Whether every product has its cell of the run's last month: then every
// month up to it was costed by an earlier run, and a product whose
// movements did not change keeps what that run stored. A new product, or a
// last month moved on, asks for every product.
bool EveryProductCostedTo(sqlite3* db, const Month& last) {
    // The products costed in the month, along the index led by the month,
    // and then every product sought among them.
    std::unordered_set<std::string> costed;
    Query cells(db, "SELECT spdm FROM t01a29 WHERE months = ?1");
    cells.bind(1, last.key());
    while (cells.step()) costed.insert(LowerAscii(cells.text(0)));
    Query products(db, "SELECT spdm FROM t01a03 WHERE ifnull(spdm, '') <> ''");
    while (products.step())
        if (!costed.count(LowerAscii(products.text(0)))) return false;
    return true;
}

// A run from a changed month: each product starts at the closing of its
// latest stored month before the changed one.
void ReadCarried(sqlite3* db, const Month& changed, RunReads& r) {
    // The closings of the month before, all of them one stretch of the
    // index led by the month; any later month before the changed one (a
    // month key the book wrote otherwise) counts too, the latest winning.
    std::map<std::string, std::string> seedMonths;
    Query before(db, "SELECT spdm, months, cb, jysl FROM t01a29 WHERE months >= ?1 AND months < ?2");
    before.bind(1, changed.plus(-1).key()).bind(2, changed.key());
    while (before.step()) {
        std::string code = before.text(0);
        if (code.empty()) continue;
        std::string month = before.text(1);
        auto [seen, added] = seedMonths.try_emplace(code, month);
        if (!added && !(seen->second < month)) continue;
        seen->second = std::move(month);
        r.input.carried[std::move(code)] = CostClosing{before.real(2), before.real(3)};
    }
    // A product whose rows stop earlier (a kept book's, or a run that
    // reached fewer months) is found walking the products of the index
    // led by the product, a seek each and no row of the table, and starts
    // at its latest month before the changed one.
    Query products(db,
                   "WITH RECURSIVE d(spdm) AS (SELECT min(spdm) FROM t01a29 UNION ALL"
                   " SELECT (SELECT min(n.spdm) FROM t01a29 n WHERE n.spdm > d.spdm) FROM d WHERE d.spdm IS NOT NULL)"
                   " SELECT spdm FROM d WHERE ifnull(spdm, '') <> ''");
    Query latest(db,
                 "SELECT cb, jysl FROM t01a29 WHERE spdm = ?1 AND months < ?2 ORDER BY months DESC LIMIT 1");
    const std::string changedKey = changed.key();
    while (products.step()) {
        std::string code = products.text(0);
        if (r.input.carried.count(code)) continue;
        latest.bind(1, code).bind(2, changedKey);
        if (latest.step()) r.input.carried[std::move(code)] = CostClosing{latest.real(0), latest.real(1)};
        latest.reset();
    }
}

// ---------------------------------------------------------------- the run's months

struct RunMonths {
    Month first, last;  // first: the changed month, or the first month after the opening
};

RunMonths MonthsOf(const RunReads& r) {
    const Month today = MonthOfDate(Today()).value_or(Month::Of(2000, 1));
    // The start of a full run: the first of January of the current year, or
    // the system period's start when that is later.
    Month start = Month::Of(today.year(), 1);
    if (const auto periodStart = MonthOfDate(r.periodFirst); periodStart && start < *periodStart)
        start = *periodStart;
    RunMonths span{};
    if (r.changed) {
        span.first = *r.changed;
    } else {
        // Movements of earlier years count too.
        span.first = r.firstMoved && *r.firstMoved < start ? *r.firstMoved : start;
    }
    // Three months after the last movement; without one, after today or,
    // when later, the changed month (the month before the start in a full
    // run). The period's end when that is later, in both kinds of run, so
    // that a full run reaches every month a run from a changed date writes.
    Month base = today;
    if (r.lastMoved) {
        base = *r.lastMoved;
    } else {
        const Month other = r.changed ? *r.changed : start.plus(-1);
        if (today < other) base = other;
    }
    span.last = base.plus(3);
    if (const auto end = MonthOfDate(r.periodLast); end && span.last < *end) span.last = *end;
    if (span.last < span.first) span.last = span.first;
    // Three months after a movement dated in the last months a date can
    // carry are no months at all.
    if (kLastMonth < span.last) span.last = kLastMonth;
    return span;
}

// ---------------------------------------------------------------- the run's reads, together

// The marked products' closings of their latest stored month before the
// changed one.
void ReadCarriedOfMarked(sqlite3* db, const Month& changed, RunReads& r) {
    Query latest(db,
                 "SELECT cb, jysl FROM t01a29 WHERE spdm = ?1 AND months < ?2 ORDER BY months DESC LIMIT 1");
    const std::string changedKey = changed.key();
    for (const std::string& code : r.marks.products) {
        latest.bind(1, code).bind(2, changedKey);
        if (latest.step()) r.input.carried[code] = CostClosing{latest.real(0), latest.real(1)};
        latest.reset();
    }
}

RunReads ReadRun(sqlite3* db, const std::optional<Month>& changed) {
    RunReads r;
    r.changed = changed;
    ReadPeriod(db, r.periodFirst, r.periodLast);
    ReadDepotDateRange(db, r);

    // The run takes every mark, and reaches back to the earliest month
    // marked (the openings' month: a full run).
    r.marks = ReadMovementMarks(db);
    if (r.changed && r.marks.earliest && *r.marks.earliest < *r.changed) r.changed = r.marks.earliest;
    if (r.changed && !(kOpening < *r.changed)) r.changed.reset();
    // With nothing stored before the changed month there is nothing to
    // start from: the run is a full run.
    if (r.changed && !AnyClosingBefore(db, *r.changed)) r.changed.reset();
    // A product's costs follow from its own movements alone: where every
    // product was costed to the run's last month, those whose movements
    // changed are all that changes. Without a mark (a change that marks
    // none) every product is costed.
    r.markedOnly = r.changed && !r.marks.products.empty() && r.marks.products.size() <= kMostProductsReadAlone &&
                   EveryProductCostedTo(db, MonthsOf(r).last);

    if (r.markedOnly) {
        ReadCarriedOfMarked(db, *r.changed, r);
        r.input.products = r.marks.products;
    } else {
        if (r.changed) ReadCarried(db, *r.changed, r);
        Query products(db, "SELECT spdm FROM t01a03 WHERE ifnull(spdm, '') <> '' ORDER BY id");
        while (products.step()) r.input.products.push_back(products.text(0));
    }

    ReadMovements(db, r);
    return r;
}

// ---------------------------------------------------------------- the run's writes

// The run's cells as the book holds them, by product and month, for those
// whose cost and quantity are both numbers: a cell computed with the same
// figures is not written again. A run after one sale changes some hundred
// of the 20,000 cells of its months, and the write lock it holds (which the
// window's saves and reports wait for) is then held for those alone.
using StoredCells = std::unordered_map<std::string, CostClosing>;

std::string CellKey(const std::string& spdm, const std::string& months) {
    std::string key;
    key.reserve(spdm.size() + months.size() + 1);
    key.append(spdm).push_back('\x1f');
    key.append(months);
    return key;
}

StoredCells ReadStoredCells(sqlite3* conn, const std::string& firstMonth, const std::string& lastMonth,
                            bool fullRun, const std::vector<std::string>* onlyProducts) {
    StoredCells cells;
    if (onlyProducts) {
        Query stored(conn,
                     "SELECT spdm, months, cb, jysl FROM t01a29 WHERE spdm = ?1 AND months >= ?2 AND months <= ?3"
                     " AND typeof(cb) IN ('integer', 'real') AND typeof(jysl) IN ('integer', 'real')");
        for (const std::string& code : *onlyProducts) {
            stored.bind(1, code).bind(2, firstMonth).bind(3, lastMonth);
            while (stored.step())
                cells.emplace(CellKey(stored.text(0), stored.text(1)), CostClosing{stored.real(2), stored.real(3)});
            stored.reset();
        }
        return cells;
    }
    // A run from a changed month reads its months along the index led by
    // the month, which holds the cells whole; a full run's months are the
    // whole table, read along it.
    const std::string months = fullRun ? "+months" : "months";
    Query stored(conn, "SELECT spdm, months, cb, jysl FROM t01a29 WHERE " + months + " >= ?1 AND " + months +
                           " <= ?2 AND typeof(cb) IN ('integer', 'real') AND typeof(jysl) IN ('integer', 'real')");
    stored.bind(1, firstMonth).bind(2, lastMonth);
    while (stored.step())
        cells.emplace(CellKey(stored.text(0), stored.text(1)), CostClosing{stored.real(2), stored.real(3)});
    return cells;
}

bool StoredAlike(const StoredCells& cells, const std::string& spdm, const std::string& months, const CostClosing& c) {
    const auto found = cells.find(CellKey(spdm, months));
    return found != cells.end() && found->second.cost == c.cost && found->second.quantity == c.quantity;
}

// Writes the run's costs; a run from a changed month keeps the rows it
// inserted or changed in `changed`, as the upsert stored them.
std::size_t WriteRun(TORVO_BaseDataModule& db, const MonthlyCosts& costs, const StoredCells& stored,
                     const RunMonths& span, bool fullRun, const MovementMarks& marks,
                     std::vector<StoredUnitCost>& changed) {
    sqlite3* conn = db.Connection();
    std::size_t written = 0;
    changed.clear();
    db.BeginTrans();
    try {
        if (fullRun) {
            // Months the movements no longer reach: rows of documents that
            // are gone, which a later run could otherwise start from.
            Query stale(conn,
                        "DELETE FROM t01a29 WHERE months <> ?1 AND (months < ?2 OR months > ?3 OR months IS NULL)");
            stale.bind(1, std::string(kOpeningMonth)).bind(2, span.first.key()).bind(3, span.last.key()).run();
        }
        Query upsert(conn,
                     "INSERT INTO t01a29 (spdm, months, cb, jysl) VALUES (?1, ?2, ?3, ?4)"
                     " ON CONFLICT (spdm, months) DO UPDATE SET cb = excluded.cb, jysl = excluded.jysl"
                     " WHERE t01a29.cb IS NOT excluded.cb OR t01a29.jysl IS NOT excluded.jysl"
                     " RETURNING spdm, months, cb");
        for (std::size_t p = 0; p < costs.products.size(); ++p) {
            for (std::size_t m = 0; m < costs.months.size(); ++m) {
                const CostClosing& c = costs.at(p, m);
                if (StoredAlike(stored, costs.products[p], costs.months[m], c)) continue;
                upsert.bind(1, costs.products[p]).bind(2, costs.months[m]).bind(3, c.cost).bind(4, c.quantity);
                while (upsert.step()) {
                    ++written;
                    if (!fullRun)
                        changed.push_back({upsert.text(0), upsert.text(1),
                                           upsert.isNull(2) ? std::nullopt : std::optional<double>(upsert.real(2))});
                }
                upsert.reset();
            }
        }

        // The marks the run read are taken with its costs; those of later
        // saves stay for the next run.
        if (marks.last > 0)
            Query(conn, std::string("DELETE FROM ") + kCostMovementMarks + " WHERE id <= ?1").bind(1, marks.last).run();

        // The system period reaches the last month written; it is never
        // moved back.
        const std::string end = span.last.lastDay();
        Query any(conn, "SELECT 1 FROM t01a30 LIMIT 1");
        if (!any.step()) {
            Query(conn, "INSERT INTO t01a30 (a2) VALUES (?1)").bind(1, end).run();
        } else {
            Query(conn,
                  "UPDATE t01a30 SET a2 = ?1 WHERE id = (SELECT max(id) FROM t01a30)"
                  " AND (ifnull(a2, '') = '' OR substr(a2, 1, 10) < ?1)")
                .bind(1, end)
                .run();
        }
    } catch (...) {
        db.RollbackTrans();
        throw;
    }
    if (!db.CommitTrans()) throw std::runtime_error("月平均成本未能写入数据库");
    return written;
}

}  // namespace

CostRunResult RecalcMonthlyCost(TORVO_BaseDataModule& db, const std::string& fromDate) {
    CostRunResult result;
    const std::optional<Month> requested = MonthOfDate(fromDate);
    try {
        if (db.InTransaction()) throw std::runtime_error("成本计算的连接上还有未结束的事务");
        if (!db.Open() || !db.Connection()) throw std::runtime_error("成本计算无法连接数据库");
        sqlite3* conn = db.Connection();

        // A date in the opening month, or no date at all, asks for a run
        // from the opening.
        std::optional<Month> changed = requested;
        if (changed && !(kOpening < *changed)) changed.reset();

        auto started = Clock::now();
        ReadSnapshot snapshot(conn);
        RunReads reads = ReadRun(conn, changed);
        // The cells the run may write, as stored, read with the movements
        // so that the write lock is not held for them: only a cost run
        // writes the unit costs.
        const RunMonths span = MonthsOf(reads);
        const StoredCells stored =
            ReadStoredCells(conn, reads.changed ? span.first.key() : std::string(kOpeningMonth), span.last.key(),
                            !reads.changed, reads.markedOnly ? &reads.marks.products : nullptr);
        snapshot.end();
        result.readSeconds = SecondsSince(started);
        result.fullRun = !reads.changed;
        result.markedOnly = reads.markedOnly;
        result.movementRows = reads.input.movements.size();
        result.movementLines = reads.lines;

        result.stage = CostRunResult::Stage::Compute;
        started = Clock::now();
        if (result.fullRun) {
            reads.input.months.push_back(kOpeningMonth);
            for (auto& key : GetMonthList(span.first.year(), span.first.month(), span.last.year(), span.last.month()))
                reads.input.months.push_back(std::move(key));
        } else {
            reads.input.months = GetMonthList(span.first.year(), span.first.month(), span.last.year(),
                                              span.last.month());
        }
        const MonthlyCosts costs = ComputeMonthlyCosts(reads.input);
        result.computeSeconds = SecondsSince(started);
        result.products = costs.products.size();
        result.firstMonth = costs.months.empty() ? std::string() : costs.months.front();
        result.lastMonth = costs.months.empty() ? std::string() : costs.months.back();

        result.stage = CostRunResult::Stage::Write;
        started = Clock::now();
        result.rowsWritten = WriteRun(db, costs, stored, span, result.fullRun, reads.marks, result.changedCosts);
        result.writeSeconds = SecondsSince(started);
        result.stage = CostRunResult::Stage::Done;
    } catch (const std::exception& e) {
        result.failure = e.what();
    } catch (...) {
        result.failure = "未知错误";
    }
    return result;
}

bool LoadSystemPeriod(TORVO_BaseDataModule& db) {
    try {
        if (!db.Open() || !db.Connection()) return false;
        Query q(db.Connection(), "SELECT a1, a2 FROM t01a30 ORDER BY id LIMIT 1");
        if (!q.step()) return false;
        SystemPeriod period = GetSystemPeriod();
        if (!q.text(0).empty()) period.first = q.text(0);
        if (!q.text(1).empty()) period.last = q.text(1);
        SetSystemPeriod(std::move(period));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// A stored unit cost as the dictionary holds it: NULL as "0".
std::string CostText(const std::optional<double>& cost) { return cost ? formatNumber15(*cost) : std::string("0"); }

}  // namespace

bool LoadCostDictionary(TORVO_BaseDataModule& db) {
    try {
        if (!db.Open() || !db.Connection()) return false;
        CostDictionary costs;
        Query q(db.Connection(), "SELECT spdm, months, cb FROM t01a29 WHERE ifnull(spdm, '') <> ''");
        CostDictionary::iterator product = costs.end();
        while (q.step()) {
            std::string code = q.text(0);
            if (product == costs.end() || code != product->first) product = costs.try_emplace(std::move(code)).first;
            product->second[q.text(1)] = CostText(q.isNull(2) ? std::nullopt : std::optional<double>(q.real(2)));
        }
        auto published = std::make_shared<PublishedCosts>();
        for (auto& [spdm, months] : costs)
            published->emplace(spdm, std::make_shared<const ProductCosts>(std::move(months)));
        PublishCosts(std::move(published));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void PublishChangedCosts(const std::vector<StoredUnitCost>& changed) {
    if (changed.empty()) return;
    // The changed products' months, copied from the published ones and
    // changed; every other product's months are shared with them.
    std::map<std::string, ProductCosts> products;
    const auto published = GetSpCbDic();
    for (const StoredUnitCost& row : changed) {
        if (row.spdm.empty()) continue;
        auto [product, added] = products.try_emplace(row.spdm);
        if (added)
            if (const auto old = published->find(row.spdm); old != published->end() && old->second)
                product->second = *old->second;
        product->second[row.months] = CostText(row.cost);
    }
    auto costs = std::make_shared<PublishedCosts>(*published);
    for (auto& [spdm, months] : products) (*costs)[spdm] = std::make_shared<const ProductCosts>(std::move(months));
    PublishCosts(std::move(costs));
}

}  // namespace orvo
