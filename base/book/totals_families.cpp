#include "base/book/totals_families.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/book/profit_totals.h"
#include "base/book/totals_internal.h"

namespace orvo {

using namespace totals_detail;

namespace {

// A stored table's month: its key, or its date's.
constexpr char kByMonth[] = "months";
constexpr char kByDate[] = "substr(djdate, 1, 7)";

// The stored expense rows by what their keys name, as the readers see them
// (expense_rows), and the documents and codes as they key them.
constexpr char kExpenseRows[] =
    "SELECT djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid FROM expense_rows";
constexpr char kExpenseDocuments[] = "SELECT djdate, djbh, djtypebh FROM expense_documents";
constexpr char kExpenseCodes[] = "";

// The stored profit taxes by the codes their keys name.
constexpr char kProfitTaxRows[] =
    "SELECT t.months, t.entity, c.code AS code, t.kind, d.code AS pskhdm, p.code AS spdm, t.je, t.je_low "
    "FROM profit_tax_month_totals t JOIN profit_codes c ON c.id = t.code JOIN profit_codes d ON d.id = t.pskhdm "
    "JOIN profit_codes p ON p.id = t.spdm";
// The stored fixed columns by the codes their keys name.
constexpr char kProfitMonthRows[] =
    "SELECT t.months, t.entity, c.code AS code, t.xssr, t.flsr, t.qtsr, t.xscb, t.jyfy, t.ytfy, t.yysj, t.xssr_low, "
    "t.flsr_low, t.qtsr_low, t.xscb_low, t.jyfy_low, t.ytfy_low, t.yysj_low "
    "FROM profit_month_totals t JOIN profit_codes c ON c.id = t.code";
// The stored rate keys by the distributor and product their keys name.
constexpr char kProfitRateRows[] =
    "SELECT r.months, r.kind, d.code AS khdm, c.code AS spdm, r.k FROM profit_rate_months r "
    "LEFT JOIN profit_codes d ON d.id = r.khdm LEFT JOIN profit_codes c ON c.id = r.spdm";
constexpr char kProfitCodes[] = "";

// The profit analyses' stored tables, each keyed by month.
std::vector<FamilyTable> ProfitTables() {
    std::vector<FamilyTable> tables;
    for (const profit::MonthTable& t : profit::kMonthTables) {
        const std::string_view name(t.table);
        tables.push_back({t.table, kByMonth,
                          name == "profit_month_totals"       ? kProfitMonthRows
                          : name == "profit_tax_month_totals" ? kProfitTaxRows
                          : name == "profit_rate_months"    ? kProfitRateRows
                                                            : nullptr});
    }
    tables.push_back({"profit_codes", kByMonth, kProfitCodes});
    return tables;
}

// What the profit analyses' month is built from: the views of the fixed
// columns, as the form of every row reads them, the vouchers of other
// income and expenses with their allocations, and the documents the
// taxes are read from with the unit costs.
std::vector<const char*> ProfitSources() {
    static const std::vector<std::pair<std::string, std::string>> fixed =
        profit::FixedViews(profit::FormOf(profit::Entity::Salesman));
    std::vector<const char*> sources;
    for (const auto& [view, column] : fixed) sources.push_back(view.c_str());
    for (const char* table : {"t05a06", "t05a07", "t05a01", "t05a02", "t05a03", "t03a01", "t03a02", "t03a08", "t03a09",
                              "t02a01", "t02a02", "t01a29"})
        sources.push_back(table);
    return sources;
}

// The receivables' mark of a row: the month of its date (a date before
// the openings' month marks that month) and its customer, as the movements
// view gives them.
std::string CustomerMonth(const std::string& date, const std::string& customer) {
    return "max(substr(" + date + ", 1, 7), '" + kFirstMonth + "') AS m, 'khdm' AS entity, ifnull(" + customer +
           ", '') AS code";
}

// The customers among the groups a mark names (the receivables' watches
// mark customers alone).
std::vector<std::string> Customers(const std::vector<MarkedGroup>& groups) {
    std::vector<std::string> customers;
    for (const MarkedGroup& group : groups)
        if (group.entity == "khdm") customers.push_back(group.code);
    return customers;
}

// The sales family's marks of a sales line or a delivery line: the month
// of its date and its customer, product and salesman, each a group of
// rows the family keeps; `from` names the line l and its head h.
std::string SalesLineGroups(const std::string& month, const std::string& customer, const std::string& product,
                            const std::string& salesman, const std::string& from) {
    return "SELECT " + month + " AS m, 'khdm' AS entity, " + customer + " AS code" + from + " UNION SELECT " + month +
           ", 'spdm', " + product + from + " UNION SELECT " + month + ", 'zydm', " + salesman + from;
}

// The changes of the rows the sales totals read (the sales lines and the
// distributors' delivery lines under pure_sales_rows), each marking the
// groups of its lines as they were and as they are: a head its lines', a
// line its own. A change of a unit cost marks the products apart.
std::vector<MarkWatch> SalesWatches() {
    const auto watch = [](const char* table, std::vector<const char*> columns, const std::string& marks) {
        return MarkWatch{.table = table, .events = kOnEvery, .columns = std::move(columns), .marks = marks,
                         .markTable = kGroupMarks, .marksGroups = true};
    };
    return {
        watch("t03a01", {"djdate", "djbh", "djtypebh", "khdm"},
              SalesLineGroups("substr(R.djdate, 1, 7)", "R.khdm", "l.spdm", "l.zydm",
                              " FROM t03a02 l WHERE l.djbh = R.djbh")),
        watch("t03a02", {"djbh", "spdm", "zydm", "a1", "a2"},
              SalesLineGroups("substr(h.djdate, 1, 7)", "h.khdm", "R.spdm", "R.zydm",
                              " FROM t03a01 h WHERE h.djbh = R.djbh")),
        // A delivery's cost month is its head's date, its rows' month
        // their own delivery date.
        watch("t03a08", {"djbh", "djtypebh", "djdate", "spdm"},
              SalesLineGroups("substr(l.psdate, 1, 7)", "l.khdm", "R.spdm", "l.zydm",
                              " FROM t03a09 l WHERE l.djbh = R.djbh")),
        watch("t03a09", {"djbh", "psdate", "khdm", "lx", "zydm", "a1", "a2"},
              SalesLineGroups("substr(R.psdate, 1, 7)", "R.khdm", "h.spdm", "R.zydm",
                              " FROM t03a08 h WHERE h.djbh = R.djbh")),
    };
}

// The changes of the rows the movements view (ShouldCollection) reads,
// each marking the month and customer of its movements as they were and as
// they are.
std::vector<MarkWatch> CustomerWatches() {
    const auto watch = [](const char* table, std::vector<const char*> columns, const std::string& marks) {
        return MarkWatch{.table = table, .events = kOnEvery, .columns = std::move(columns), .marks = marks,
                         .markTable = kGroupMarks, .marksGroups = true};
    };
    // The receipts a sale line, a sales return or an opening is taken into
    // (its key is a receipt line's xsmxguid): they read its product and
    // salesman.
    const auto receiptsTaking = [](const char* key) {
        return "SELECT " + CustomerMonth("h.djdate", "h.khdm") +
               " FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = R." + key;
    };
    const std::string ownMonth = "SELECT " + CustomerMonth("R.djdate", "R.khdm");
    return {
        watch("t01a18", {"khdm", "djbh", "spdm", "zydm", "a4", "a5"},
              "SELECT '" + std::string(kFirstMonth) + "' AS m, 'khdm' AS entity, ifnull(R.khdm, '') AS code"),
        watch("t01a18", {"jldm", "spdm", "zydm"}, receiptsTaking("jldm")),
        // A sale's own month, and a return's refund month.
        watch("t03a01", {"djdate", "djbh", "djtypebh", "khdm", "sfkdate", "spdm", "zydm", "a6", "kmdm"},
              ownMonth + " UNION SELECT " + CustomerMonth("coalesce(nullif(R.sfkdate, ''), R.djdate)", "R.khdm")),
        watch("t03a02", {"djbh", "spdm", "zydm", "a1", "a2"},
              "SELECT " + CustomerMonth("h.djdate", "h.khdm") + " FROM t03a01 h WHERE h.djbh = R.djbh"),
        watch("t03a02", {"mxguid", "spdm", "zydm"}, receiptsTaking("mxguid")),
        watch("t03a04", {"djdate", "djbh", "khdm"}, ownMonth),
        watch("t03a05", {"djbh", "xsmxguid", "a2", "a3"},
              "SELECT " + CustomerMonth("h.djdate", "h.khdm") + " FROM t03a04 h WHERE h.djbh = R.djbh"),
        watch("t03a07", {"djdate", "djbh", "djtypebh", "khdm", "spdm", "zydm", "a3"}, ownMonth),
        watch("t03a07", {"mxguid", "spdm", "zydm"}, receiptsTaking("mxguid")),
        // A return's refund counts while its money account exists.
        watch("t01a08", {"kmdm"},
              "SELECT DISTINCT " + CustomerMonth("coalesce(nullif(h.sfkdate, ''), h.djdate)", "h.khdm") +
                  " FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = R.kmdm"),
    };
}

// The box and lot list's mark of a stock document's head (`R`) or of a
// line through its head (`h`): the day of its date, a group of the days
// its rows are kept by.
std::string StockDay(const std::string& head) {
    return "substr(" + head + ".djdate, 1, 7) AS m, 'djdate' AS entity, substr(" + head + ".djdate, 1, 10) AS code";
}

// The changes of the stock documents the box and lot list reads, each
// marking the day of its head as it was and as it is.
std::vector<MarkWatch> BoxLotWatches() {
    std::vector<MarkWatch> watches;
    for (const auto& [head, lines, warehouse] :
         {std::tuple{"t02a01", "t02a02", "ckdm"}, {"t03a01", "t03a02", "ckkhdm"}, {"t03a10", "t03a11", "outckdm"},
          {"t03a12", "t03a13", "ckdm"}}) {
        watches.push_back({.table = head, .events = kOnEvery, .columns = {"djdate", "djbh", "djtypebh", warehouse},
                           .marks = "SELECT " + StockDay("R"), .markTable = kGroupMarks, .marksGroups = true});
        watches.push_back({.table = lines, .events = kOnEvery, .columns = {"djbh", "a1"},
                           .marks = "SELECT DISTINCT " + StockDay("h") + " FROM " + head + " h WHERE h.djbh = R.djbh",
                           .markTable = kGroupMarks, .marksGroups = true});
    }
    return watches;
}

}  // namespace

const std::vector<TotalsFamily>& TotalsFamilies() {
    using Db = TORVO_BaseDataModule;
    using Mark = const StaleMark&;
    using Month = const std::string&;
    using Groups = const std::vector<MarkedGroup>&;
    static const std::vector<TotalsFamily> families = {
        {.id = AnalysisTotals::Receivables,
         .name = "receivables",
         // Each customer's years under their December: the openings.
         .stored = {{"receivable_month_totals", kByMonth}, {"receivable_year_totals", kByMonth}},
         .watches = CustomerWatches(),
         .sources = {"ShouldCollection"},
         .rebuild = [](Db& db, Mark mark) { return RebuildReceivables(db, mark.month, {}); },
         .rebuildGroups = [](Db& db, Month month,
                             Groups groups) { return RebuildReceivables(db, month, Customers(groups)); },
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Sales,
         .name = "sales",
         .stored = {{"sales_month_totals", kByMonth}, {"pure_month_totals", kByMonth},
                    {"uncosted_month_totals", kByMonth}},
         .watches = SalesWatches(),
         .sources = {"t03a01", "t03a02", "pure_sales_rows", "t01a29"},
         .rebuild = [](Db& db, Mark mark) { return RebuildSales(db, mark.month); },
         .rebuildGroups = RebuildSalesGroups,
         .rebuildCosts = RebuildSalesCosts,
         .costed = {"sales_month_totals", "pure_month_totals"},
         .costMovesTurn = 2,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Profit,
         .name = "profit",
         .stored = ProfitTables(),
         .sources = ProfitSources(),
         .rebuild =
             [](Db& db, Mark mark) {
                 return profit::RebuildMonth(db, mark.month, mark.month + "-01", NextMonth(mark.month) + "-01");
             },
         .rebuildCosts =
             [](Db& db, const std::string& month) {
                 return profit::RebuildMonthCosts(db, month, month + "-01", NextMonth(month) + "-01");
             },
         .costed = {"profit_month_totals"},
         // The profit analyses' steady read is the longest of the reports.
         .costMovesTurn = 1,
         .markedByLedger = true,
         .readsPurchases = true,
         // The rate keys of a month (profit_rate_months) are marked apart
         // from its other totals: a period's taxes read them for every
         // month before its end, its totals only for its own months.
         .companionMark = "profitrates",
         // A purchase feeds the rebates, the business expenses and the rate
         // keys alone: the rest of its month is as it was.
         .purchasesMark = "profitpurchases",
         .rebuildPurchases =
             [](Db& db, const std::string& month) {
                 return profit::RebuildMonthPurchases(db, month, month + "-01", NextMonth(month) + "-01");
             }},
        // The tax and salary ledgers keep every day before the openings'
        // month under it: a month before it is rebuilt as the openings'.
        {.id = AnalysisTotals::Tax,
         .name = "tax",
         .stored = {{"tax_month_totals", kByMonth}},
         .sources = {"ReceiptInvoice0414"},
         .rebuild =
             [](Db& db, Mark mark) {
                 return RebuildLedgerMonth(db, std::max(mark.month, std::string(kFirstMonth)), "tax_month_totals",
                                           "kpdwdm", "qcsj", "ReceiptInvoice0414");
             },
         .markedByLedger = true,
         .readsPurchases = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Payroll,
         .name = "payroll",
         .stored = {{"payroll_month_totals", kByMonth}},
         .sources = {"WageSearch0518"},
         .rebuild =
             [](Db& db, Mark mark) {
                 return RebuildLedgerMonth(db, std::max(mark.month, std::string(kFirstMonth)), "payroll_month_totals",
                                           "zydm", "qcje", "WageSearch0518");
             },
         .markedByLedger = true,
         .readsPurchases = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::BoxLots,
         .name = "boxlots",
         .stored = {{"box_lot_day_totals", kByDate}, {"box_lot_month_totals", kByMonth}},
         .watches = BoxLotWatches(),
         .sources = {"BoxLotPurchaseLines", "BoxLotTransferLines", "BoxLotSaleLines", "BoxLotAdjustmentLines"},
         .rebuild = [](Db& db, Mark mark) { return RebuildBoxLots(db, mark.month); },
         .rebuildGroups = RebuildBoxLotDays,
         .readsPurchases = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Expenses,
         .name = "expenses",
         .stored = {{"expense_entries", kByDate, kExpenseRows},
                    {"expense_documents", kByDate, kExpenseDocuments},
                    {"expense_codes", kByMonth, kExpenseCodes},
                    {"expense_code_totals", kByMonth}},
         .ownMarks = {{"expense_lines_stale", kByDate}},
         .sources = {"GetFytj", "accrued_expense_rows", "commission_expense_rows"},
         .rebuild = RebuildExpenseMark,
         .markedByLedger = true,
         .readsPurchases = true,
         .marksDays = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::Purchases,
         .name = "purchases",
         .stored = {{"purchase_month_totals", kByMonth}},
         .watches = {{"t02a01", kOnEvery, {"djdate", "djbh", "djtypebh", "gysdm"}, OwnMonth("djdate")},
                     {"t02a02", kOnEvery, {"djbh", "spdm", "a1", "a2"}, HeadMonths("t02a01", "djbh")}},
         .sources = {"t02a01", "t02a02"},
         .rebuild = [](Db& db, Mark mark) { return RebuildPurchases(db, mark.month); },
         .readsPurchases = true,
         .caughtUpByCostThread = true},
        {.id = AnalysisTotals::StatementDays,
         .name = "statementdays",
         .stored = {{"receivable_statement_days", kByDate}},
         .watches = CustomerWatches(),
         .sources = {"ShouldCollection"},
         .rebuild = [](Db& db, Mark mark) { return RebuildStatementDays(db, mark.month, {}); },
         .rebuildGroups = [](Db& db, Month month,
                             Groups groups) { return RebuildStatementDays(db, month, Customers(groups)); },
         .caughtUpByCostThread = true},
    };
    return families;
}

const TotalsFamily& FamilyOf(AnalysisTotals id) {
    for (const TotalsFamily& family : TotalsFamilies())
        if (family.id == id) return family;
    throw std::logic_error("a family of stored totals without its entry");
}

}  // namespace orvo
