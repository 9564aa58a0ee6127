// The customer statement: for a date range, an opening row with the
// receivable before the range, then every movement of the range in date
// order (the lines of one document for one product and salesman on one
// date as one row), each with the balance after it; paged, with the totals
// of the whole range. It reads the receivable movements (ShouldCollection);
// where the stored totals serve, the opening balance and the sums from their
// monthly totals and the page's place from the statement's rows stored per
// customer and date, so that only the dates the page shows are read. It
// writes nothing but those totals.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "data/row_values.h"
#include "modules/customer_accounts/movements.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kNoSalesman[] = "其他销售员";

// The movements of the range (?1 to ?2) under the filter, pasted after them
// with its own parameters: one row per movement, in no order. Columns as
// read by ReadMovements.
std::string MovementsOfTheRange(const std::string& filter) {
    return std::string("SELECT djdate, djbh, djtypebh, khdm, spdm, zydm, xsje, hkyh, hkje, yszj, ysjs "
                       "FROM ShouldCollection WHERE djtypebh IN ") +
           kStatementMovementTypes + " AND djdate >= ?1 AND djdate <= ?2" + filter;
}

// The kind of movement a statement row shows.
const char* KindOf(std::string_view djtypebh) {
    if (djtypebh == "203") return "销售退货";
    if (djtypebh == "501") return "收款";
    if (djtypebh == "301") return "应收增加";
    if (djtypebh == "302") return "应收减少";
    return "销售";
}

// The page's columns in the order of the reply's rows: texts, then the
// amounts, then the balance after the row (ysye).
constexpr const char* kTextColumns[] = {"xh", "djdate", "khdm", "khmc"};
constexpr const char* kAmountColumns[] = {"xsje", "thje", "hkyh", "hkje", "yszj", "ysjs"};
// The reply's sums: each key with the place of its column in kAmountColumns.
constexpr std::pair<const char*, std::size_t> kSums[] = {{"xshj", 0}, {"thhj", 1}, {"hkhj", 3},
                                                         {"yhhj", 2}, {"zjhj", 4}, {"jshj", 5}};

// The statement's rows: the count and sums of them all, and the rows
// first..first + size - 1 (numbered from 0, the opening row 0), each with
// the balance after it. The balance is the compensated running sum of each
// row's change, qcys + xsje + yszj - thje - hkyh - hkje - ysjs, added in
// the statement's order.
struct StatementPage {
    DataSet rows;
    std::int64_t count = 0;
    double sums[std::size(kAmountColumns)] = {};
};

// One movement of the range: the statement's order and grouping keys, then
// its amounts in the order of kAmountColumns.
struct Movement {
    std::string djdate, djbh, ywlx, khdm, spdm, zydm;
    double amounts[std::size(kAmountColumns)];

    auto key() const { return std::tie(djdate, djbh, ywlx, khdm, spdm, zydm); }
};

// The range's movements, and their places in the statement's order: by
// date, document, kind, customer, product and salesman, each compared byte
// by byte as the view's columns are, so that the rows of one group follow
// each other. The places are sorted rather than the wide rows.
struct Movements {
    std::vector<Movement> rows;
    std::vector<std::uint32_t> order;
};

Movements ReadMovements(TORVO_BaseDataModule& db, const std::string& filter, const SqlParams& params) {
    Movements read;
    auto text = [](sqlite3_stmt* st, int column) { return std::string(ColumnText(st, column)); };
    const bool ok = db.ExeSQLRows(MovementsOfTheRange(filter), params, [&](sqlite3_stmt* st) {
        // Columns: 0 djdate, 1 djbh, 2 djtypebh, 3 khdm, 4 spdm, 5 zydm, 6 xsje, 7 hkyh, 8 hkje, 9 yszj, 10 ysjs.
        const bool isReturn = ColumnText(st, 2) == "203";
        const double xsje = sqlite3_column_double(st, 6);
        read.rows.push_back({text(st, 0), text(st, 1), KindOf(ColumnText(st, 2)), text(st, 3), text(st, 4),
                             text(st, 5),
                             {isReturn ? 0.0 : xsje, isReturn ? xsje : 0.0, sqlite3_column_double(st, 7),
                              sqlite3_column_double(st, 8), sqlite3_column_double(st, 9),
                              sqlite3_column_double(st, 10)}});
    });
    if (!ok) throw std::runtime_error("cannot read the statement");
    read.order.resize(read.rows.size());
    for (std::uint32_t i = 0; i < read.order.size(); ++i) read.order[i] = i;
    std::sort(read.order.begin(), read.order.end(),
              [&rows = read.rows](std::uint32_t a, std::uint32_t b) { return rows[a].key() < rows[b].key(); });
    return read;
}

// Writes the statement's rows in order into the page: each row's change
// goes into the running balance, and the rows at places first..first +
// size - 1 are kept. A writer may start at a later place with the balance
// before it, when the rows before are known only by their count and sum.
class PageWriter {
public:
    PageWriter(DataSet& rows, std::int64_t first, std::int64_t size) : rows_(rows), first_(first), size_(size) {
        for (const char* name : kTextColumns) rows.addField(name, FieldType::String);
        rows.addField("qcys", FieldType::Float);
        for (const char* name : {"ywlx", "djbh", "spdm", "spmc", "zydm", "zymc"})
            rows.addField(name, FieldType::String);
        for (const char* name : kAmountColumns) rows.addField(name, FieldType::Float);
        rows.addField("ysye", FieldType::Float);
    }

    // The rows before `position` are taken as written, their changes as
    // `balance`.
    void startAt(std::int64_t position, const ExactSum& balance) {
        position_ = position;
        balance_ = balance;
    }

    void add(const Movement& shown, double qcys, const double (&amounts)[std::size(kAmountColumns)]) {
        const auto& [xsje, thje, hkyh, hkje, yszj, ysjs] = amounts;
        balance_.add(qcys + xsje + yszj - thje - hkyh - hkje - ysjs);
        const std::int64_t at = position_++;
        if (at < first_ || at - first_ >= size_) return;
        rows_.appendRow({Cell{std::to_string(at - first_ + 1)}, Cell{shown.djdate}, Cell{shown.khdm},
                         Cell{std::string()}, Cell{qcys}, Cell{shown.ywlx}, Cell{shown.djbh}, Cell{shown.spdm},
                         Cell{std::string()}, Cell{shown.zydm}, Cell{std::string()}, Cell{xsje}, Cell{thje},
                         Cell{hkyh}, Cell{hkje}, Cell{yszj}, Cell{ysjs}, Cell{balance_.value()}});
    }

    // The opening row: its date and customer shown empty, salesman "0".
    void addOpening(double opening) { add(Movement{"", "", "期初", "", "", "0", {}}, opening, {}); }

    // One row per group of the movements (one date, document, kind,
    // customer, product and salesman), their amounts added; `onRow` sees
    // each row's amounts before it is written.
    template <class OnRow>
    void addGroups(const Movements& movements, OnRow&& onRow) {
        const auto& order = movements.order;
        for (std::size_t group = 0; group < order.size();) {
            const Movement& shown = movements.rows[order[group]];
            ExactSum amounts[std::size(kAmountColumns)];
            std::size_t next = group;
            for (; next < order.size() && movements.rows[order[next]].key() == shown.key(); ++next)
                for (std::size_t i = 0; i < std::size(kAmountColumns); ++i)
                    amounts[i].add(movements.rows[order[next]].amounts[i]);
            double added[std::size(kAmountColumns)];
            for (std::size_t i = 0; i < std::size(kAmountColumns); ++i) added[i] = amounts[i].value();
            onRow(added);
            add(shown, 0.0, added);
            group = next;
        }
    }

    std::int64_t position() const { return position_; }

private:
    DataSet& rows_;
    const std::int64_t first_, size_;
    std::int64_t position_ = 0;
    ExactSum balance_;
};

// The opening row with the balance before the range, then every group of
// the range's movements, all read and put in order in memory, so that the
// page's place costs no sort of the wide rows in SQL.
StatementPage ReadStatement(TORVO_BaseDataModule& db, const std::string& filter, const SqlParams& params,
                            double opening, std::int64_t first, std::int64_t size) {
    StatementPage page;
    PageWriter writer(page.rows, first, size);
    writer.addOpening(opening);
    ExactSum sums[std::size(kAmountColumns)];
    writer.addGroups(ReadMovements(db, filter, params), [&](const double (&amounts)[std::size(kAmountColumns)]) {
        for (std::size_t i = 0; i < std::size(kAmountColumns); ++i) sums[i].add(amounts[i]);
    });
    page.count = writer.position();
    for (std::size_t i = 0; i < std::size(kAmountColumns); ++i) page.sums[i] = sums[i].value();
    return page;
}

// The statement from the stored totals, for a range they serve: the
// opening balance and the range's sums from the monthly totals, the count
// of rows and each date's change to the balance from the rows per customer
// and date, and only the movements of the dates the page reaches read and
// grouped.
StatementPage PlaceStatement(TORVO_BaseDataModule& db, const accounts::DateRange& range, const Filters& filters,
                             std::int64_t first, std::int64_t size) {
    // The monthly totals are read up to the range's end, the rows per date
    // within the range.
    const std::string firstMonth = range.sdate.substr(0, 7), lastMonth = range.edate.substr(0, 7);
    const std::vector<TotalsRead> reads = {FamilyTotals(AnalysisTotals::Receivables, "", lastMonth),
                                           FamilyTotals(AnalysisTotals::StatementDays, firstMonth, lastMonth)};
    return ReadStoredTotals(db, reads, [&] {
        const std::string filter = filters.andClause();
        StatementPage page;

        SqlParams sumParams;
        DataSet totals;
        if (db.ExeSQL(totals,
                      "SELECT total(q), total(xs), total(th), total(yh), total(hk), total(zj), total(js) FROM " +
                          accounts::MovementSums(range, true, filter, filters.params(), sumParams),
                      sumParams) != 1)
            throw std::runtime_error("cannot read the statement's totals");
        const double opening = totals.field(0).asFloat();
        for (std::size_t i = 0; i < std::size(kAmountColumns); ++i) page.sums[i] = totals.field(int(i) + 1).asFloat();

        // Each date's rows and change, in the statement's order.
        struct Day {
            std::string djdate;
            std::int64_t rows;
            double change, changeLow;
        };
        std::vector<Day> days;
        SqlParams dayParams{range.sdate, range.edate};
        dayParams.insert(dayParams.end(), filters.params().begin(), filters.params().end());
        if (!db.ExeSQLRows("SELECT djdate, sum(n), total(chg), total(chg_low) FROM receivable_statement_days "
                           "WHERE djdate >= ?1 AND djdate <= ?2" + filter + " GROUP BY djdate ORDER BY djdate",
                           dayParams, [&](sqlite3_stmt* st) {
                               days.push_back({std::string(ColumnText(st, 0)), sqlite3_column_int64(st, 1),
                                               sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)});
                           }))
            throw std::runtime_error("cannot read the statement's days");

        PageWriter writer(page.rows, first, size);
        writer.addOpening(opening);
        ExactSum balance;
        balance.add(opening);
        std::int64_t position = 1;
        std::size_t day = 0;
        // The dates wholly before the page count and add up without reading.
        for (; day < days.size() && position + days[day].rows <= first; ++day) {
            position += days[day].rows;
            balance.add(days[day].change);
            balance.add(days[day].changeLow);
        }
        page.count = position;
        for (std::size_t d = day; d < days.size(); ++d) page.count += days[d].rows;
        if (day == days.size() || position >= first + size) return page;
        // The dates from there to the one that holds the page's last row.
        std::size_t last = day;
        for (std::int64_t end = position + days[day].rows; last + 1 < days.size() && end < first + size;)
            end += days[++last].rows;
        SqlParams params{days[day].djdate, days[last].djdate};
        params.insert(params.end(), filters.params().begin(), filters.params().end());
        writer.startAt(position, balance);
        writer.addGroups(ReadMovements(db, filter, params), [](const double (&)[std::size(kAmountColumns)]) {});
        return page;
    });
}

// Page and size as the page sends them; texts that are no positive whole
// numbers read as the first page of 20 rows.
void ReadPage(const Json& request, std::int64_t& page, std::int64_t& rows) {
    if (!parseInt64Text(request.S("page"), page) || !parseInt64Text(request.S("Rows"), rows) || page < 1 ||
        rows < 1) {
        page = 1;
        rows = 20;
    }
}

class Tp021503_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, accounts::ListFrame(), [&](const Json& request) {
            const auto range = accounts::RangeOf(request);
            if (!range) {
                Json none = EmptyListReply();
                for (const char* key : {"Rows", "page", "total", "xshj", "thhj", "hkhj"}) none[key] = 0;
                return none;
            }
            std::int64_t page = 1, size = 20;
            ReadPage(request, page, size);
            const Filters filters = accounts::MovementFilters(request);
            // A page past any row the statement could hold reads none.
            const std::int64_t first = page - 1 > INT64_MAX / size ? INT64_MAX : (page - 1) * size;
            StatementPage read;
            if (accounts::TotalsServe(request, *range)) {
                read = PlaceStatement(db(), *range, filters, first, size);
            } else {
                const double opening = Opening(*range, filters);
                SqlParams params{range->sdate, range->edate};
                params.insert(params.end(), filters.params().begin(), filters.params().end());
                read = ReadStatement(db(), filters.andClause(), params, opening, first, size);
            }
            DataSet& rows = read.rows;
            NameFiller().fill(rows);
            for (rows.first(); !rows.eof(); rows.next()) {
                if (!rows.field("zydm").asString().empty()) continue;
                rows.edit();
                rows.field("zydm").setString("-1");
                rows.field("zymc").setString(kNoSalesman);
                rows.post();
            }

            Json reply = Reply(0, " ");
            reply["Records"] = rows.isEmpty() ? Json("{}") : DataSetToJsonForGrid(rows);
            reply["Rows"] = size;
            reply["page"] = page;
            reply["total"] = read.count;
            for (const auto& [key, column] : kSums) reply[key] = read.sums[column];
            return reply;
        });
    }

private:
    // The receivable before the range under the filters, from every
    // earlier movement (the stored totals do not serve the range).
    double Opening(const accounts::DateRange& range, const Filters& filters) {
        SqlParams params{range.sdate};
        params.insert(params.end(), filters.params().begin(), filters.params().end());
        DataSet found;
        if (db().ExeSQL(found,
                        std::string("SELECT total(") + accounts::kBalanceChange +
                            ") FROM ShouldCollection WHERE djdate < ?" + filters.andClause(),
                        params) != 1)
            throw std::runtime_error("cannot read the opening balance");
        return found.field(0).asFloat();
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp021503",
    .title = "应收往来——往来对账单",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp021503_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
