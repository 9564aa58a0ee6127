// The expense detail: the expense amounts booked in a period, one row per
// amount with its document, account, customer, product and staff member,
// filtered and sorted as the page asks, one page at a time with the count
// and the sum of the whole list; and the tree of expense accounts for the
// page's account selector.
#include <memory>

#include "base/book/month_totals.h"
#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/name_pages.h"
#include "base/kit/names.h"
#include "base/kit/report_family.h"
#include "core/package_exports.h"
#include "modules/reports/common/fund_reports.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using namespace orvo::fundreports;

Json Empty(int code, std::string_view message) {
    return ZeroReply(code, message, {"page", "rows", "total", "hjje"});
}

// The count, the sum and the rows of each code of `column` ("" when none is
// counted) of the listed rows of a period: its whole months from the
// stored counts of each code (their sums with what they leave out), the
// days at either end from the rows.
ListQuery::StoredCount StoredCount(const ReportPeriod& period, const std::string& column) {
    const std::string code = column.empty() ? "khdm" : column;
    std::string firstMonth = "0000-00", lastMonth = "9999-99";
    std::vector<std::pair<std::string, std::string>> days;
    if (period.form == ReportPeriod::Range) {
        const MonthSplit split = SplitByMonths(period.first, period.last);
        firstMonth = split.firstMonth;
        lastMonth = split.lastMonth;
        days = {{split.headFirst, split.headLast}, {split.tailFirst, split.tailLast}};
    }
    ListQuery::StoredCount out;
    std::string rows;
    if (firstMonth <= lastMonth) {
        rows = "SELECT code, n, je FROM expense_code_totals WHERE entity = ? AND months BETWEEN ? AND ? "
               "UNION ALL SELECT code, 0, je_low FROM expense_code_totals WHERE entity = ? AND months BETWEEN ? AND ?";
        out.params = {code, firstMonth, lastMonth, code, firstMonth, lastMonth};
    }
    for (const auto& [from, to] : days) {
        if (from > to) continue;
        // Named as the statement reads them: a day arm may come first.
        rows += std::string(rows.empty() ? "" : " UNION ALL ") + "SELECT tjb." + code +
                " AS code, 1 AS n, tjb.je AS je FROM expense_rows tjb WHERE " + ListedExpenseRows("tjb") +
                " AND tjb.djdate >= ? AND tjb.djdate <= ?";
        out.params.insert(out.params.end(), {from, to});
    }
    if (rows.empty()) rows = "SELECT NULL AS code, 0 AS n, 0.0 AS je";
    out.sql = "SELECT ifnull(sum(n), 0) AS total, total(je) AS hjje" +
              (column.empty() ? std::string() : std::string(", ") + kRowsByCodeFunction + "(code, n) AS " +
                                                    kRowsByCodeFunction) +
              " FROM (" + rows + ")";
    return out;
}

class Tp051504_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Empty(2, msg::kBadInput),
                                .failure = Empty(2, analysis::kSqlFailed),
                                .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) -> Json {
            const ReportPeriod period = ReportPeriod::Read(request);
            if (period.form != ReportPeriod::All && period.form != ReportPeriod::Range)
                return Empty(0, msg::kNoInfo);
            Filters filters;
            filters.add(ListedExpenseRows("tjb"));
            // A customer category ("_" and its code) selects the customers
            // below it; a code of no category selects none.
            filters.customer("tjb.khdm", request.S("khdm"));
            filters.equals("tjb.spdm", request.S("spdm"));
            filters.salesman("tjb.zydm", request.S("zydm"));
            filters.equals("tjb.kmdm", request.S("kmdm"));
            if (period.form == ReportPeriod::Range) filters.dateRange("tjb.djdate", period.first, period.last);

            // The rows from the stored copy of the expense rows.
            ListQuery query;
            // The type's and the account's names are looked up by their
            // unique codes in the select list, so the count and the order
            // of the keys, which do not show them, skip the lookups.
            query.inner = "SELECT tjb.djdate, tjb.djtypebh, CASE WHEN tjb.djtypebh = '0' THEN '付款优惠' "
                          "ELSE (SELECT lxb.djname FROM t01a24 lxb WHERE lxb.djtypebh = tjb.djtypebh) END AS djname, "
                          "tjb.djbh, tjb.kmdm, (SELECT c.a3 FROM t01a08 c WHERE c.kmdm = tjb.kmdm) COLLATE NOCASE "
                          "AS kmmc, tjb.khdm, '' AS khmc, tjb.spdm, '' AS spmc, tjb.zydm, '' AS zymc, tjb.je AS fyfse, "
                          "tjb.mxguid, tjb.rowid AS rid FROM expense_rows tjb" +
                          filters.where();
            query.params = filters.params();
            query.sortable = {"djdate", "djtypebh", "djname", "djbh", "kmdm", "kmmc", "khdm", "spdm", "zydm", "fyfse"};
            query.nameSort = {{"khmc", "khdm"}, {"spmc", "spdm"}, {"zymc", "zydm"}};
            query.defaultSort = "djdate";
            // A busy day's rows keep one place: the date, the document, its
            // line and the rest of the row end the order, then the stored
            // row. The page is ordered over the row keys alone, then its rows
            // read; a page by a name is placed by counting each record's rows
            // (the stored rows have an index led by each code).
            query.thenBy = {"djdate", "djbh", "mxguid", "kmdm", "khdm", "spdm", "zydm", "fyfse"};
            query.tieBreaker = "rid";
            query.rowKey = "rid";
            query.countsByName = true;
            query.sums = {{"hjje", "total(info.fyfse)"}};
            // Without a filter but the period, the count and sum come from
            // the stored counts of each code.
            if (request.S("khdm").empty() && request.S("spdm").empty() && request.S("zydm").empty() &&
                request.S("kmdm").empty()) {
                query.storedCount = [period](const std::string& column) -> std::optional<ListQuery::StoredCount> {
                    if (!column.empty() && column != "khdm" && column != "spdm" && column != "zydm")
                        return std::nullopt;
                    return StoredCount(period, column);
                };
            }

            PageRequest page;
            std::tie(page.page, page.rows) = ReadLoosePage(request);
            page.sortField = request.S("sortfield");
            page.descending = request.S("orderby") == "desc";
            PagedResult result = ReadStoredTotals<analysis::StatementFailed>(
                db(), {FamilyTotals(AnalysisTotals::Expenses)}, [&] { return RunPagedList(db(), query, page); });
            if (result.rows.isEmpty()) return Empty(0, " ");
            result.rows.removeField("mxguid");
            result.rows.removeField("rid");
            NameFiller().column("kmmc", "kmdm", {NameSource::AccountFullNames}).fill(result.rows);

            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["Rows"] = page.rows;
            reply["page"] = page.page;
            reply["total"] = result.total;
            reply["hjje"] = result.sums["hjje"];
            return reply;
        });
    }

    // Every expense account but the class itself, the cost of sales and the
    // taxes.
    std::string DoOthers(const std::string&) override {
        return RunAction(ActionFrame{.failure = NoRecordsReply(2, analysis::kSqlFailed)}, [&]() -> Json {
            return AccountSelector(db(), "bh LIKE '3%' AND bh <> '3' AND bh <> '3001' AND bh <> '3004'");
        });
    }
};

const reports::ReportRegistration kRegistration("p051504", [] { return std::make_unique<Tp051504_db>(); });

}  // namespace
