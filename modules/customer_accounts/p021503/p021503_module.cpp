// The customer statement: for a date range, an opening row with the
// receivable before the range, then every movement of the range in date
// order (the lines of one document for one product and salesman on one
// date as one row), each with the balance after it; paged, with the totals
// of the whole range. It reads the receivable movements (ShouldCollection),
// the opening balance from their stored monthly totals where they serve,
// and writes nothing but those totals.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>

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

constexpr char kOpeningDate[] = "1900-01-01";
constexpr char kNoSalesman[] = "其他销售员";

// The statement's rows in page order: the opening row first (k 0) with the
// opening balance (?1), then the movements of the range (?2 to ?3) one row
// per date, document, kind, product and salesman; the filter, with its own
// parameters, is pasted after the movements. The grouping keys are the
// page's order, so that the rows are sorted once. Columns as read by
// ReadStatement.
std::string Statement(const std::string& filter) {
    return std::string(
               "SELECT djdate, khdm, total(qcys), ywlx, djbh, spdm, zydm, total(xsje), total(thje), total(hkyh), "
               "total(hkje), total(yszj), total(ysjs) "
               "FROM (SELECT 1 AS k, djdate, khdm, CASE djtypebh WHEN '203' THEN '销售退货' WHEN '501' THEN '收款' "
               "WHEN '301' THEN '应收增加' WHEN '302' THEN '应收减少' ELSE '销售' END AS ywlx, djbh, zydm, spdm, "
               "0.0 AS qcys, CASE WHEN djtypebh = '203' THEN 0.0 ELSE xsje END AS xsje, "
               "CASE WHEN djtypebh = '203' THEN xsje ELSE 0.0 END AS thje, hkyh, hkje, yszj, ysjs "
               "FROM ShouldCollection WHERE djtypebh IN ('201', '202', '203', '501', '301', '302') "
               "AND djdate >= ?2 AND djdate <= ?3") +
           filter + " UNION ALL SELECT 0, '" + kOpeningDate +
           "', '', '期初', '', '0', '', ?1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) "
           "GROUP BY k, djdate, djbh, ywlx, khdm, spdm, zydm ORDER BY k, djdate, djbh, ywlx, khdm, spdm, zydm";
}

// The page's columns in the order of the reply's rows: texts, then the
// amounts, then the balance after the row (ysye).
constexpr const char* kTextColumns[] = {"xh", "djdate", "khdm", "khmc"};
constexpr const char* kAmountColumns[] = {"xsje", "thje", "hkyh", "hkje", "yszj", "ysjs"};
// The reply's sums: each key with the place of its column in kAmountColumns.
constexpr std::pair<const char*, std::size_t> kSums[] = {{"xshj", 0}, {"thhj", 1}, {"hkhj", 3},
                                                         {"yhhj", 2}, {"zjhj", 4}, {"jshj", 5}};

// One pass over the statement's rows: the count and sums of them all, and
// the rows first..first + size - 1 (numbered from 0, the opening row 0),
// each with the balance after it (the opening row's date shown empty). The
// balance is the compensated running sum of each row's change, qcys + xsje
// + yszj - thje - hkyh - hkje - ysjs, added in the statement's order.
struct StatementPage {
    DataSet rows;
    std::int64_t count = 0;
    double sums[std::size(kAmountColumns)] = {};
};

StatementPage ReadStatement(TORVO_BaseDataModule& db, const std::string& filter, const SqlParams& params,
                            std::int64_t first, std::int64_t size) {
    StatementPage page;
    DataSet& rows = page.rows;
    for (const char* name : kTextColumns) rows.addField(name, FieldType::String);
    rows.addField("qcys", FieldType::Float);
    for (const char* name : {"ywlx", "djbh", "spdm", "spmc", "zydm", "zymc"}) rows.addField(name, FieldType::String);
    for (const char* name : kAmountColumns) rows.addField(name, FieldType::Float);
    rows.addField("ysye", FieldType::Float);

    ExactSum balance, sums[std::size(kAmountColumns)];
    std::int64_t position = 0;
    auto text = [](sqlite3_stmt* st, int column) { return Cell{std::string(ColumnText(st, column))}; };
    const bool ok = db.ExeSQLRows(Statement(filter), params, [&](sqlite3_stmt* st) {
        // Columns: 0 djdate, 1 khdm, 2 qcys, 3 ywlx, 4 djbh, 5 spdm, 6 zydm, 7.. the amounts.
        const double qcys = sqlite3_column_double(st, 2);
        double amounts[std::size(kAmountColumns)];
        for (std::size_t i = 0; i < std::size(kAmountColumns); ++i) {
            amounts[i] = sqlite3_column_double(st, 7 + static_cast<int>(i));
            sums[i].add(amounts[i]);
        }
        const auto& [xsje, thje, hkyh, hkje, yszj, ysjs] = amounts;
        balance.add(qcys + xsje + yszj - thje - hkyh - hkje - ysjs);
        const std::int64_t at = position++;
        if (at < first || at - first >= size) return;
        Cell djdate = text(st, 0);
        if (std::get<std::string>(djdate) == kOpeningDate) djdate = Cell{std::string()};
        rows.appendRow({Cell{std::to_string(at - first + 1)}, std::move(djdate), text(st, 1), Cell{std::string()},
                        Cell{qcys}, text(st, 3), text(st, 4), text(st, 5), Cell{std::string()}, text(st, 6),
                        Cell{std::string()}, Cell{xsje}, Cell{thje}, Cell{hkyh}, Cell{hkje}, Cell{yszj}, Cell{ysjs},
                        Cell{balance.value()}});
    });
    if (!ok) throw std::runtime_error("cannot read the statement");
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
            SqlParams params{opening, range->sdate, range->edate};
            params.insert(params.end(), filters.params().begin(), filters.params().end());
            const std::string filter = filters.andClause();

            // A page past any row the statement could hold reads none.
            const std::int64_t first = page - 1 > INT64_MAX / size ? INT64_MAX : (page - 1) * size;
            StatementPage read = ReadStatement(db(), filter, params, first, size);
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
