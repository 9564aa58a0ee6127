// The customer statement: for a date range, an opening row with the
// receivable before the range, then every movement of the range in date
// order (the lines of one document for one product and salesman on one
// date as one row), each with the balance after it; paged, with the totals
// of the whole range. It reads the receivable movements (ShouldCollection),
// the opening balance from their stored monthly totals where they serve,
// and writes nothing but those totals.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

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
    return "SELECT djdate, djbh, djtypebh, khdm, spdm, zydm, xsje, hkyh, hkje, yszj, ysjs FROM ShouldCollection "
           "WHERE djtypebh IN ('201', '202', '203', '501', '301', '302') AND djdate >= ?1 AND djdate <= ?2" +
           filter;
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

// The opening row with the balance before the range, then one row per group
// of the range's movements (one date, document, kind, customer, product and
// salesman), their amounts added. The groups are put in order in memory, so
// that the page's place costs no sort of the wide rows in SQL.
StatementPage ReadStatement(TORVO_BaseDataModule& db, const std::string& filter, const SqlParams& params,
                            double opening, std::int64_t first, std::int64_t size) {
    StatementPage page;
    DataSet& rows = page.rows;
    for (const char* name : kTextColumns) rows.addField(name, FieldType::String);
    rows.addField("qcys", FieldType::Float);
    for (const char* name : {"ywlx", "djbh", "spdm", "spmc", "zydm", "zymc"}) rows.addField(name, FieldType::String);
    for (const char* name : kAmountColumns) rows.addField(name, FieldType::Float);
    rows.addField("ysye", FieldType::Float);

    ExactSum balance, sums[std::size(kAmountColumns)];
    std::int64_t position = 0;
    auto addRow = [&](const Movement& shown, double qcys, const double (&amounts)[std::size(kAmountColumns)]) {
        for (std::size_t i = 0; i < std::size(kAmountColumns); ++i) sums[i].add(amounts[i]);
        const auto& [xsje, thje, hkyh, hkje, yszj, ysjs] = amounts;
        balance.add(qcys + xsje + yszj - thje - hkyh - hkje - ysjs);
        const std::int64_t at = position++;
        if (at < first || at - first >= size) return;
        rows.appendRow({Cell{std::to_string(at - first + 1)}, Cell{shown.djdate}, Cell{shown.khdm},
                        Cell{std::string()}, Cell{qcys}, Cell{shown.ywlx}, Cell{shown.djbh}, Cell{shown.spdm},
                        Cell{std::string()}, Cell{shown.zydm}, Cell{std::string()}, Cell{xsje}, Cell{thje},
                        Cell{hkyh}, Cell{hkje}, Cell{yszj}, Cell{ysjs}, Cell{balance.value()}});
    };
    // The opening row: its date and customer shown empty, salesman "0".
    addRow(Movement{"", "", "期初", "", "", "0", {}}, opening, {});

    const Movements movements = ReadMovements(db, filter, params);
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
        addRow(shown, 0.0, added);
        group = next;
    }
    page.count = position;
    for (std::size_t i = 0; i < std::size(kAmountColumns); ++i) page.sums[i] = sums[i].value();
    return page;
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
            const double opening = Opening(request, *range, filters);
            SqlParams params{range->sdate, range->edate};
            params.insert(params.end(), filters.params().begin(), filters.params().end());
            const std::string filter = filters.andClause();

            // A page past any row the statement could hold reads none.
            const std::int64_t first = page - 1 > INT64_MAX / size ? INT64_MAX : (page - 1) * size;
            StatementPage read = ReadStatement(db(), filter, params, opening, first, size);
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
    // The receivable before the range under the filters: from the stored
    // monthly totals where they serve, else from every earlier movement.
    double Opening(const Json& request, const accounts::DateRange& range, const Filters& filters) {
        SqlParams params;
        std::string sql;
        if (accounts::TotalsServe(request, range)) {
            if (!RefreshAnalysisTotals(db(), AnalysisTotals::Receivables))
                throw std::runtime_error("cannot bring the monthly totals up to date");
            sql = "SELECT total(q) FROM " +
                  accounts::MovementSums(range, false, filters.andClause(), filters.params(), params);
        } else {
            params = {range.sdate};
            params.insert(params.end(), filters.params().begin(), filters.params().end());
            sql = std::string("SELECT total(") + accounts::kBalanceChange +
                  ") FROM ShouldCollection WHERE djdate < ?" + filters.andClause();
        }
        DataSet found;
        if (db().ExeSQL(found, sql, params) != 1) throw std::runtime_error("cannot read the opening balance");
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
