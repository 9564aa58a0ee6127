#include "base/kit/period_analysis.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "base/book/months.h"
#include "base/kit/action.h"
#include "base/kit/customer_rollup.h"
#include "base/kit/kit.h"
#include "common/ascii_case.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "common/log.h"
#include "data/row_values.h"

namespace orvo {

namespace {

constexpr char kStartBad[] = "开始日期格式错误";
constexpr char kEndBad[] = "结束日期格式错误";

// The parts of a delimited text as the pages' bounds are read: split at the
// delimiter or at a blank or control character, a part in double quotes
// taken whole (a doubled quote inside stands for one), a delimiter at the
// very end giving a last empty part.
std::vector<std::string> SplitDelimited(std::string_view text, char delimiter) {
    const auto at = [&](std::size_t i) -> unsigned char { return i < text.size() ? text[i] : 0; };
    const auto blank = [&](std::size_t i) { return at(i) >= 1 && at(i) <= ' '; };
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (blank(p)) ++p;
    while (at(p) != 0) {
        std::string part;
        if (at(p) == '"') {
            ++p;
            while (at(p) != 0) {
                if (at(p) == '"') {
                    if (at(p + 1) != '"') {
                        ++p;
                        break;
                    }
                    ++p;
                }
                part += text[p++];
            }
        } else {
            const std::size_t start = p;
            while (at(p) > ' ' && at(p) != static_cast<unsigned char>(delimiter)) ++p;
            part.assign(text.substr(start, p - start));
        }
        parts.push_back(std::move(part));
        while (blank(p)) ++p;
        if (at(p) == static_cast<unsigned char>(delimiter)) {
            if (at(p + 1) == 0) parts.emplace_back();
            do ++p;
            while (blank(p));
        }
    }
    return parts;
}

// A whole number from lo to hi, else the bound it stands in is refused
// with that bound's message.
int WholeNumber(const std::string& text, int lo, int hi, const char* message) {
    std::int64_t value = 0;
    if (!parseInt64Text(text, value) || value < lo || value > hi) {
        TLog::Error(message);
        throw Refusal(2, message);
    }
    return static_cast<int>(value);
}

int Year(const std::string& text, const char* message) { return WholeNumber(text, 1, 9999, message); }

// A bound of two parts, "yyyy" and the month or quarter; a bound of fewer
// parts is refused with its own message.
std::vector<std::string> TwoParts(const std::string& bound, char delimiter, const char* message) {
    auto parts = SplitDelimited(bound, delimiter);
    if (parts.size() < 2) {
        TLog::Error(message);
        throw Refusal(2, message);
    }
    return parts;
}

// The first and last month of a quarter text: "2", "3", "4", anything else
// the first quarter.
int QuarterOf(const std::string& text) {
    if (text == "2") return 2;
    if (text == "3") return 3;
    if (text == "4") return 4;
    return 1;
}

std::int64_t PeriodKey(int year, int part) { return static_cast<std::int64_t>(year) * 16 + part; }

}  // namespace

std::string DayText(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

std::string PeriodName(PeriodKind kind, Period period) {
    char text[24];
    switch (kind) {
        case PeriodKind::Month: std::snprintf(text, sizeof text, "%04d-%02d", period.year, period.part); break;
        case PeriodKind::Quarter: std::snprintf(text, sizeof text, "%04d~%d", period.year, period.part); break;
        case PeriodKind::Year: std::snprintf(text, sizeof text, "%04d", period.year); break;
    }
    return text;
}

void RequireShowableRange(PeriodKind kind, std::int64_t periods) {
    const int perYear = kind == PeriodKind::Month ? 12 : kind == PeriodKind::Quarter ? 4 : 1;
    if (periods <= static_cast<std::int64_t>(kLongestRangeYears) * perYear) return;
    TLog::Error(std::string(kRangeTooLong) + "（" + std::to_string(periods) + "个期间）");
    throw Refusal(2, kRangeTooLong);
}

PeriodRange ReadPeriodRange(PeriodKind kind, const std::string& first, const std::string& last) {
    PeriodRange range;
    range.kind = kind;
    if (kind == PeriodKind::Year) {
        const int y1 = Year(first, kStartBad), y2 = Year(last, kEndBad);
        RequireShowableRange(kind, y2 - y1 + 1);
        for (int y = y1; y <= y2; ++y) range.periods.push_back({y, 0});
        range.firstDay = DayText(y1, 1, 1);
        range.lastDay = DayText(y2, 12, 31);
        return range;
    }

    // Months and quarters both walk the months of the range; a quarter
    // stands for its three months.
    int y1 = 0, m1 = 0, y2 = 0, m2 = 0;
    if (kind == PeriodKind::Month) {
        const auto start = TwoParts(first, '-', kStartBad);
        y1 = Year(start[0], kStartBad);
        m1 = WholeNumber(start[1], 1, 12, kStartBad);
        const auto end = TwoParts(last, '-', kEndBad);
        y2 = Year(end[0], kEndBad);
        m2 = WholeNumber(end[1], 1, 12, kEndBad);
    } else {
        const auto start = TwoParts(first, '~', kStartBad);
        y1 = Year(start[0], kStartBad);
        m1 = QuarterOf(start[1]) * 3 - 2;
        const auto end = TwoParts(last, '~', kEndBad);
        y2 = Year(end[0], kEndBad);
        m2 = QuarterOf(end[1]) * 3;
    }
    const int months = (y2 - y1) * 12 + (m2 - m1) + 1;
    RequireShowableRange(kind, kind == PeriodKind::Month ? months : months / 3);
    range.firstDay = DayText(y1, m1, 1);
    range.lastDay = DayText(y2, m2, DaysInMonth(y2, m2));
    for (const std::string& key : GetMonthList(y1, m1, y2, m2)) {
        // 'yyyyMM' keys: the month is the last two characters.
        const int year = std::stoi(key.substr(0, key.size() - 2));
        const int month = std::stoi(key.substr(key.size() - 2));
        const Period period{year, kind == PeriodKind::Month ? month : (month + 2) / 3};
        if (range.periods.empty() || !(range.periods.back() == period)) range.periods.push_back(period);
    }
    return range;
}

YearRange ReadYearRange(const std::string& first, const std::string& last) {
    // Each bound is logged with its text before it is refused.
    const auto year = [](const std::string& text, const char* message, const char* label) {
        std::int64_t value = 0;
        if (!parseInt64Text(text, value) || value < 1 || value > 9999) {
            TLog::Error(message);
            TLog::Error(label + text);
            throw Refusal(2, message);
        }
        return static_cast<int>(value);
    };
    const int start = year(first, kStartBad, "开始日期："), end = year(last, kEndBad, "结束日期：");
    RequireShowableRange(PeriodKind::Year, end - start + 1);
    YearRange range;
    for (int y = start; y <= end; ++y) range.years.push_back(y);
    range.firstDay = DayText(start, 1, 1);
    range.lastDay = DayText(end, 12, 31);
    return range;
}

std::vector<Period> PeriodsOfYears(PeriodKind kind, const std::vector<int>& years) {
    const int parts = kind == PeriodKind::Month ? 12 : kind == PeriodKind::Quarter ? 4 : 0;
    std::vector<Period> periods;
    for (int y : years) {
        if (parts == 0) periods.push_back({y, 0});
        for (int p = 1; p <= parts; ++p) periods.push_back({y, p});
    }
    return periods;
}

std::string PeriodSumsSql(const PeriodSource& source, PeriodKind kind) {
    const std::string month = "CAST(substr(" + source.date + ", 6, 2) AS INTEGER)";
    const std::string head = "SELECT ifnull(" + source.entity + ", '') COLLATE NOCASE AS dm, CAST(substr(" +
                             source.date + ", 1, 4) AS INTEGER) AS y, ";
    if (source.monthly)
        return head + month + " AS p, total(" + source.quantity + ") + total(" + source.quantityLow +
               ") AS sl, total(" + source.amount + ") + total(" + source.amountLow + ") AS je FROM " + source.from +
               " GROUP BY " + source.entity + ", " + source.date + " ORDER BY " + source.entity + ", " + source.date;
    const std::string part = kind == PeriodKind::Month     ? month
                             : kind == PeriodKind::Quarter ? "(" + month + " + 2) / 3"
                                                           : std::string("0");
    return head + part + " AS p, total(" + source.quantity + ") AS sl, total(" + source.amount + ") AS je FROM " +
           source.from + " GROUP BY 1, 2, 3 ORDER BY 1, 2, 3";
}

std::string PeriodRowsSql(const PeriodSource& source) {
    return "SELECT " + source.entity + ", " + source.date + ", " + source.quantity + ", " + source.quantityLow + ", " +
           source.amount + ", " + source.amountLow + " FROM " + source.from + " ORDER BY " + source.entity + ", " +
           source.date;
}

namespace {

// A short text (a month's year or month number) as SQL's CAST(text AS
// INTEGER) reads it: blanks skipped, a sign, the digits up to the first
// other character; 0 without any.
int CastToInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return static_cast<int>(negative ? -value : value);
}

// The sums of one group (a code and a month) of PeriodRowsSql's rows, as
// the grouped statement's total() adds them: each value that is not NULL
// in the order of the rows, through ExactSum.
struct RowGroup {
    bool open = false;
    bool nullCode = false;
    std::string code, month;
    int year = 0, part = 0;
    ExactSum quantity, quantityLow, amount, amountLow;

    // Whether the statement's row belongs to the group: a code equal but
    // for letter case (a null code being no text's), the same month text.
    bool holds(sqlite3_stmt* st) const {
        return open && (sqlite3_column_type(st, 0) == SQLITE_NULL) == nullCode && SameText(ColumnText(st, 0), code) &&
               ColumnText(st, 1) == month;
    }
    // Starts the group of the statement's row, which names it as the
    // grouped statement does: by the code of its first row.
    void start(sqlite3_stmt* st) {
        open = true;
        nullCode = sqlite3_column_type(st, 0) == SQLITE_NULL;
        code = ColumnText(st, 0);
        month = ColumnText(st, 1);
        // The year and month as the grouped statement reads them:
        // CAST(substr(month, 1, 4) AS INTEGER), CAST(substr(month, 6, 2) ...).
        const std::string_view text = month;
        year = CastToInteger(text.substr(0, 4));
        part = CastToInteger(text.size() > 5 ? text.substr(5, 2) : std::string_view());
        quantity = quantityLow = amount = amountLow = ExactSum{};
    }
    void add(sqlite3_stmt* st) {
        const auto value = [st](int column, ExactSum& sum) {
            if (sqlite3_column_type(st, column) != SQLITE_NULL) sum.add(sqlite3_column_double(st, column));
        };
        value(2, quantity);
        value(3, quantityLow);
        value(4, amount);
        value(5, amountLow);
    }
};

}  // namespace

std::vector<EntityPeriods> SumByPeriod(TORVO_BaseDataModule& db, const PeriodSource& source, PeriodKind kind,
                                       const std::vector<Period>& periods) {
    std::unordered_map<std::int64_t, std::size_t> slot;
    for (std::size_t i = 0; i < periods.size(); ++i) slot.emplace(PeriodKey(periods[i].year, periods[i].part), i);

    // The rows are read as the statement steps (tens of thousands of groups
    // by product over years), not gathered into a data set first.
    std::vector<EntityPeriods> entities;
    // One group's sums (a code in a year and month or other period) into
    // its entity's period; a period outside the list is not counted.
    const auto addGroup = [&](std::string_view code, int year, int part, double quantity, double amount) {
        // A monthly source's months added up into the kind's periods.
        if (source.monthly) part = kind == PeriodKind::Month ? part : kind == PeriodKind::Quarter ? (part + 2) / 3 : 0;
        const auto found = slot.find(PeriodKey(year, part));
        if (found == slot.end()) return;
        // Codes equal but for letter case (or a null code and '') are one
        // entity, as the grouping has it.
        if (entities.empty() || !SameText(entities.back().code, code))
            entities.push_back({std::string(code), std::vector<std::optional<PeriodSums>>(periods.size())});
        std::optional<PeriodSums>& sums = entities.back().sums[found->second];
        if (!sums) sums.emplace();
        sums->quantity += quantity;
        sums->amount += amount;
    };
    const auto readGrouped = [&] {
        return db.ExeSQLRows(PeriodSumsSql(source, kind), source.params, [&](sqlite3_stmt* st) {
            addGroup(ColumnText(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                     sqlite3_column_double(st, 3), sqlite3_column_double(st, 4));
        });
    };
    // The rows of a source in its index's order come grouped already: each
    // group is added up as its rows pass.
    const auto readInOrder = [&] {
        RowGroup group;
        const auto close = [&] {
            if (!group.open) return;
            addGroup(group.code, group.year, group.part, group.quantity.value() + group.quantityLow.value(),
                     group.amount.value() + group.amountLow.value());
        };
        const bool ran = db.ExeSQLRows(PeriodRowsSql(source), source.params, [&](sqlite3_stmt* st) {
            if (!group.holds(st)) {
                close();
                group.start(st);
            }
            group.add(st);
        });
        if (ran) close();
        return ran;
    };
    const bool read = ReadStoredTotals(db, source.reads, [&] {
        return source.monthly && source.indexOrder ? readInOrder() : readGrouped();
    });
    if (!read) throw std::runtime_error("the period sums could not be read");
    return entities;
}


PeriodCell PeriodCell::Of(std::optional<double> v) {
    if (!v) return {};
    PeriodCell cell{formatNumber15(*v), 0.0};
    if (!parseDoubleText(cell.text, *cell.value)) cell.value = *v;
    return cell;
}

std::string RatioText(const PeriodCell& prev, const PeriodCell& cur, RatioRule rule) {
    if (!prev.value || !cur.value) return {};
    const double p = *prev.value, c = *cur.value;
    if (p == 0) return rule.zeroGivesOne ? "1" : std::string();
    return formatNumber15((c - p) / (rule.absoluteBase && p < 0 ? -p : p));
}

std::vector<AnalysisRow> EntityRows(const std::vector<EntityPeriods>& entities, const CellsOf& cellsOf) {
    std::vector<AnalysisRow> rows;
    rows.reserve(entities.size());
    for (const EntityPeriods& entity : entities) {
        AnalysisRow row{.code = entity.code};
        for (const auto& sums : entity.sums) cellsOf(sums, row.cells);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<AnalysisRow> YearRows(const std::vector<EntityPeriods>& entities, const std::vector<int>& years,
                                  std::size_t partsPerYear, const CellsOf& cellsOf) {
    std::vector<AnalysisRow> rows;
    rows.reserve(entities.size() * years.size());
    for (const EntityPeriods& entity : entities) {
        for (std::size_t y = 0; y < years.size(); ++y) {
            AnalysisRow row{.code = entity.code, .year = years[y]};
            for (std::size_t p = 0; p < partsPerYear; ++p) cellsOf(entity.sums[y * partsPerYear + p], row.cells);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

namespace {

constexpr char kTrendRatio[] = "环比→";
constexpr char kYearRatio[] = "同比→";

std::string TextAt(const std::vector<std::string>& texts, std::size_t i) {
    return i < texts.size() ? texts[i] : std::string();
}

}  // namespace

RecordsText::RecordsText(const std::vector<std::string>& columns, std::size_t expectedRows)
    : row_(columns.size()), expectedRows_(expectedRows) {
    // The written order of the names: dump an object of them (each holding
    // its column's index) and read it back in the order written.
    Json shape = Json::object();
    shape.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) shape.appendMember(columns[i], static_cast<std::int64_t>(i));
    const auto written = Json::parse(shape.dump());
    if (!written || written->members().size() != columns.size())
        throw std::logic_error("the columns of a list are not distinct");
    for (const auto& [name, index] : written->members()) {
        quotedNames_.push_back(Json(name).dump() + ":");
        order_.push_back(static_cast<std::size_t>(index.asInt()));
    }
    // The rows take the place of the empty list's "[]" in the reply: the
    // text begins with the reply up to the array, the rest is kept apart.
    Json reply = Reply(0, msg::kGot);
    reply["Records"] = Json::array();
    const std::string head = reply.dump();
    static constexpr std::string_view kEmpty = "\"Records\":[]";
    const std::size_t at = head.find(kEmpty) + kEmpty.size() - 1;
    text_.assign(head, 0, at);
    tail_.assign(head, at);
}

void RecordsText::put() {
    const std::size_t before = text_.size();
    if (rows_++ > 0) text_ += ',';
    text_ += '{';
    for (std::size_t k = 0; k < order_.size(); ++k) {
        if (k > 0) text_ += ',';
        text_ += quotedNames_[k];
        const std::string& value = row_[order_[k]];
        // Printable ASCII other than the quote, the backslash and the slash
        // is written as it is; anything else goes through the writer.
        const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
            return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\' && c != '/';
        });
        if (plain) {
            text_ += '"';
            text_ += value;
            text_ += '"';
        } else {
            text_ += Json(value).dump();
        }
    }
    text_ += '}';
    // Sized once from the first row, twice over: the rows of a list carry
    // the same names and differ in their values only, and the room no row
    // reaches is never touched, so it costs no memory.
    if (rows_ == 1 && expectedRows_ > 1)
        text_.reserve(text_.size() + (text_.size() - before + 1) * (expectedRows_ - 1) * 2 + tail_.size());
}

std::string RecordsText::ListReply() && {
    if (rows_ == 0) return EmptyListReply().dump();
    text_ += tail_;
    return std::move(text_);
}

RecordsText TrendRecords(const TrendLayout& layout, const std::vector<AnalysisRow>& rows) {
    std::vector<std::string> columns = {layout.nameColumn};
    columns.insert(columns.end(), layout.textColumns.begin(), layout.textColumns.end());
    columns.insert(columns.end(), layout.periodColumns.begin(), layout.periodColumns.end());
    columns.insert(columns.end(), {"xh", "id"});
    RecordsText records(columns, 2 * rows.size());
    const std::size_t texts = layout.textColumns.size(), periods = layout.periodColumns.size();
    std::int64_t n = 0;
    for (const AnalysisRow& row : rows) {
        ++n;
        std::vector<std::string>& data = records.next();
        data[0] = layout.nameOf ? layout.nameOf(row.code) : std::string();
        for (std::size_t t = 0; t < texts; ++t) data[1 + t] = TextAt(row.texts, t);
        for (std::size_t i = 0; i < periods; ++i)
            data[1 + texts + i] = i < row.cells.size() ? row.cells[i].text : std::string();
        data[1 + texts + periods] = std::to_string(n);
        data[2 + texts + periods] = std::to_string(2 * n - 1);
        records.put();

        std::vector<std::string>& ratios = records.next();
        ratios[0] = kTrendRatio;
        for (std::size_t t = 0; t < texts; ++t) ratios[1 + t].clear();
        for (std::size_t i = 0; i < periods; ++i)
            ratios[1 + texts + i] = i < layout.ratioStride || i >= row.cells.size()
                                        ? std::string()
                                        : RatioText(row.cells[i - layout.ratioStride], row.cells[i], layout.rule);
        ratios[1 + texts + periods].clear();
        ratios[2 + texts + periods] = std::to_string(2 * n);
        records.put();
    }
    return records;
}

RecordsText ComparisonRecords(const ComparisonLayout& layout, const std::vector<AnalysisRow>& rows) {
    const std::size_t texts = layout.textColumns.size(), periods = layout.periodColumns.size();
    std::vector<std::string> columns = {layout.codeColumn, layout.nameColumn, "years"};
    columns.insert(columns.end(), layout.textColumns.begin(), layout.textColumns.end());
    columns.insert(columns.end(), layout.periodColumns.begin(), layout.periodColumns.end());
    columns.insert(columns.end(), {"xh", "pxxh"});
    RecordsText records(columns, layout.compare ? 2 * rows.size() : rows.size());
    const std::size_t xh = 3 + texts + periods, pxxh = xh + 1;
    const int firstYear = layout.years.empty() ? 0 : layout.years.front();
    const PeriodCell none{};
    std::string previousCode;
    std::vector<PeriodCell> previous(periods);  // the entity's cells of the row before
    std::vector<std::string> ratioTexts(periods);
    std::int64_t entityNumber = 0, rowNumber = 0;
    for (const AnalysisRow& row : rows) {
        const bool newEntity =
            row.code != previousCode || (layout.emptyCodeStartsEntity && row.code.empty() && row.year == firstYear);
        std::vector<std::string>& data = records.next();
        data[1].clear();
        data[xh].clear();
        if (newEntity) {
            previousCode = row.code;
            previous.assign(periods, PeriodCell{});
            data[xh] = std::to_string(++entityNumber);
            if (layout.nameOf) data[1] = layout.nameOf(row.code);
        }
        data[0] = layout.shownCode ? layout.shownCode(row.code) : row.code;
        data[2] = std::to_string(row.year);
        for (std::size_t t = 0; t < texts; ++t) data[3 + t].clear();
        const bool ratioRow = layout.compare && !(layout.years.size() > 1 && row.year == firstYear);
        for (std::size_t i = 0; i < periods; ++i) {
            const PeriodCell& cell = i < row.cells.size() ? row.cells[i] : none;
            data[3 + texts + i] = cell.text;
            if (ratioRow) ratioTexts[i] = RatioText(previous[i], cell, layout.rule);
            previous[i] = cell;
        }
        data[pxxh] = std::to_string(++rowNumber);
        records.put();
        if (!ratioRow) continue;
        std::vector<std::string>& ratios = records.next();
        ratios[0].clear();
        ratios[1].clear();
        ratios[2] = kYearRatio;
        for (std::size_t t = 0; t < texts; ++t) ratios[3 + t].clear();
        for (std::size_t i = 0; i < periods; ++i) ratios[3 + texts + i] = std::move(ratioTexts[i]);
        ratios[xh].clear();
        ratios[pxxh] = std::to_string(++rowNumber);
        records.put();
    }
    return records;
}

std::vector<AnalysisRow> RollUpCustomers(TORVO_BaseDataModule& db, std::vector<AnalysisRow> rows,
                                         bool byYear) {
    // The rows as the roll-up reads them: text columns, then one value
    // column per cell.
    std::size_t cells = 0;
    for (const AnalysisRow& row : rows) cells = std::max(cells, row.cells.size());
    std::vector<std::string> textColumns = {"khdm", "khmc", "bh", "parent", "isLeaf"};
    if (byYear) textColumns.push_back("years");
    DataSet source;
    for (const std::string& column : textColumns) source.addField(column, FieldType::String);
    for (std::size_t c = 0; c < cells; ++c) source.addField("c" + std::to_string(c), FieldType::Float);
    for (const AnalysisRow& row : rows) {
        std::vector<Cell> values = {row.code, std::string(), TextAt(row.texts, 0), TextAt(row.texts, 1),
                                    TextAt(row.texts, 2)};
        if (byYear) values.emplace_back(std::to_string(row.year));
        for (std::size_t c = 0; c < cells; ++c) {
            if (c < row.cells.size() && row.cells[c].value)
                values.emplace_back(*row.cells[c].value);
            else
                values.emplace_back(std::monostate{});
        }
        source.appendRow(std::move(values));
    }

    // Each form of a wide grid (a column per period) is let go once the
    // next is made.
    std::vector<AnalysisRow>().swap(rows);
    DataSet target;
    GetHzDataSet(std::move(source), target, textColumns, &db, byYear ? "years" : "");
    // Rows that share a bh (an inner customer's own row under its parent's
    // composite code, and its summary) are ordered by code, each one's
    // years ascending.
    target.sortBy(byYear ? "bh;khdm;years" : "bh;khdm");

    std::vector<AnalysisRow> out;
    out.reserve(target.recordCount());
    for (target.first(); !target.eof(); target.next()) {
        AnalysisRow row{.code = target.field("khdm").asString(),
                        .texts = {target.field("bh").asString(), target.field("parent").asString(),
                                  target.field("isLeaf").asString()}};
        if (byYear) {
            std::int64_t year = 0;
            parseInt64Text(target.field("years").asString(), year);
            row.year = static_cast<int>(year);
        }
        for (std::size_t c = 0; c < cells; ++c) {
            const auto& field = target.field("c" + std::to_string(c));
            row.cells.push_back(field.isNull() ? PeriodCell{} : PeriodCell::Of(field.asFloat()));
        }
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace orvo
