// Timings of the financial statements on a large generated book, each
// through the dispatch and beside the bare SQLite work on the same file:
//   - the profit-and-loss statement (Tp0513 GetList) for the last calendar
//     year and for the whole book, against its two grouped statements over
//     the income and expense rows;
//   - the balance sheet (Tp0512 GetList) at the book's last date, against
//     its fourteen grouped view statements;
//   - the chart series (Tp0513 GetSingle) month by month over every month
//     of the book and year by year over every year, against their grouped
//     monthly statements.
// The bare side runs no rules, reads no chart and builds no reply.
//
//   build/bench/statements_bench [<book file>] [--benchmark_filter=...]
//
// Without a book file, a book of the generator's default size with every
// kind of document is made first. The run is skipped when the statement
// packages are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "bench/benchkit.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;

namespace {

struct Fixture {
    std::string yearFirst, yearLast, bookFirst, bookLast;
} fx;

using Run = benchkit::CallAndBare;

Run StatementRun(const std::string& first, const std::string& last) {
    Run r{"Tp0513", "GetList", R"({"sdate":")" + first + R"(","edate":")" + last + R"("})", {}};
    for (const char* klass : {"4", "3"})
        r.bare.push_back({std::string("SELECT bh, SUM(je) FROM pl_rows WHERE bh LIKE '") + klass +
                              "%' AND djdate >= ? AND djdate <= ? GROUP BY bh",
                          {first, last}});
    return r;
}

Run SheetRun(const std::string& end) {
    Run r{"Tp0512", "GetList", R"({"edate":")" + end + R"("})", {}};
    for (const char* view : {"Cash_Zcfz", "BankStore_Zcfz", "Depot_Zcfz", "Yszk_Zcfz", "Gdzc_Zcfz", "Zyjk_Zcfz",
                             "CustomerZC_Zcfz", "Yfzk_Zcfz", "Yfytk_Zcfz", "Yjsj_Zcfz", "Yfgz_Zcfz", "CustomerFZ_Zcfz"})
        r.bare.push_back({std::string("SELECT kmdm, SUM(qcje) + SUM(zjje) - SUM(jsje) FROM ") + view +
                              " WHERE djdate <= ? GROUP BY kmdm",
                          {end}});
    for (const char* view : {"Sszb_Zcfz", "Wfplr_Zcfz"})
        r.bare.push_back({std::string("SELECT kmdm, SUM(je) FROM ") + view + " WHERE djdate <= ? GROUP BY kmdm", {end}});
    return r;
}

std::string MonthOf(const std::string& date) { return date.substr(0, 7); }
std::string MonthNumber(const std::string& date) { return date.substr(0, 4) + date.substr(5, 2); }

Run MonthlyRun() {
    const std::string s = MonthOf(fx.bookFirst), e = MonthOf(fx.bookLast);
    Run r{"Tp0513", "GetSingle", R"({"flag":"1","sdate":")" + s + R"(","edate":")" + e + R"("})", {}};
    const std::string months = " sy.months >= " + MonthNumber(fx.bookFirst) + " AND sy.months <= " +
                               MonthNumber(fx.bookLast) + " GROUP BY sy.months";
    // Per month, the amounts booked on accounts of the chart and all of
    // them, of income and of outgo: the income, outgo and net series.
    for (const char* view : {"ProfitLossIncome0513", "ProfitLossOutgo0513"})
        r.bare.push_back({std::string("SELECT sy.months, SUM(CASE WHEN k.bh IS NULL THEN 0 ELSE sy.je END), "
                                      "SUM(sy.je) FROM ") +
                              view + " sy LEFT JOIN t01a08 k ON k.kmdm = sy.kmdm WHERE" + months,
                          {}});
    return r;
}

Run YearlyRun() {
    const std::string sy = fx.bookFirst.substr(0, 4), ey = fx.bookLast.substr(0, 4);
    Run r{"Tp0513", "GetSingle",
          R"({"flag":"2","syear":")" + sy + R"(","eyear":")" + ey + R"(","smonth":"01","emonth":"12"})", {}};
    r.bare.push_back({"SELECT months, SUM(je) FROM (SELECT months, je FROM ProfitLossIncome0513 UNION ALL "
                      "SELECT months, -je FROM ProfitLossOutgo0513) WHERE months >= " +
                          sy + "01 AND months <= " + ey + "12 GROUP BY months",
                      {}});
    return r;
}

// The invariants on the generated book, printed before the timings:
//   - the sheet balances at every month end (assets = liabilities + equity
//     over the balance legs, which the fourteen views partition);
//   - every document's legs balance;
//   - each year's profit in the statement is that year's change of
//     undistributed profit, and each of its rows is the sum of the income
//     and expense rows of its account (its subtree for a top row, an
//     "other" account's sub-account and a child of 3003).
void CheckInvariants() {
    DataSet months;
    ORVO_BaseDB->ExeSQL(months,
                        "SELECT substr(djdate, 1, 7) AS m, "
                        "total(CASE WHEN bh LIKE '1%' THEN qc + dr - cr ELSE 0 END) AS a, "
                        "total(CASE WHEN bh LIKE '1%' THEN 0 ELSE qc + cr - dr END) AS c "
                        "FROM gl_bs GROUP BY substr(djdate, 1, 7) ORDER BY 1");
    double assets = 0, claims = 0, worst = 0;
    int ends = 0;
    for (months.first(); !months.eof(); months.next(), ++ends) {
        assets += months.field("a").asFloat();
        claims += months.field("c").asFloat();
        worst = std::max(worst, std::fabs(assets - claims));
    }
    std::printf("Sheet balances at %d month ends, largest difference %.6f\n", ends, worst);
    std::printf("%s documents whose legs do not balance\n",
                firstValue("SELECT count(*) FROM (SELECT djbh FROM gl_bs WHERE djbh <> '' GROUP BY djbh "
                           "HAVING abs(total(dr) - total(cr)) > 0.005)")
                    .c_str());

    DataSet rows;
    ORVO_BaseDB->ExeSQL(rows, "SELECT substr(djdate, 1, 4) AS y, bh, total(je) AS je FROM pl_rows GROUP BY 1, 2");
    std::map<std::string, std::map<std::string, double>> byYear;  // year -> bh -> amount
    for (rows.first(); !rows.eof(); rows.next())
        byYear[rows.field("y").asString()][rows.field("bh").asString()] = rows.field("je").asFloat();
    DataSet profit;
    ORVO_BaseDB->ExeSQL(profit, "SELECT substr(djdate, 1, 4) AS y, total(je) AS je FROM Wfplr_Zcfz "
                                "WHERE djdate > '1900-01-01' GROUP BY 1");
    std::map<std::string, double> retained;
    for (profit.first(); !profit.eof(); profit.next()) retained[profit.field("y").asString()] = profit.field("je").asFloat();

    for (const auto& [year, amounts] : byYear) {
        const auto reply = Json::parse(
            call("Tp0513", "GetList", R"({"sdate":")" + year + R"(-01-01","edate":")" + year + R"(-12-31"})"));
        if (!reply) continue;
        double top[2] = {0, 0}, worstRow = 0;
        for (int t = 0; t < 2; ++t) {
            const Json* tree = reply->find(t == 0 ? "Records1" : "Records2");
            if (!tree || !tree->isArray()) continue;
            for (std::size_t i = 0; i < tree->size(); ++i) {
                const Json& r = tree->at(i);
                const std::string id = r.S("id"), text = r.S("money");
                const double money = text.empty() ? 0 : std::stod(text);
                const bool subtree = r.S("parent") == "0" || id.rfind("3003", 0) == 0 ||
                                     !(id.rfind("3002", 0) == 0 || id.rfind("4002", 0) == 0);
                double expected = 0;
                for (const auto& [bh, je] : amounts)
                    if (subtree ? bh.rfind(id, 0) == 0 : bh == id) expected += je;
                worstRow = std::max(worstRow, std::fabs(money - expected));
                if (r.S("parent") == "0") top[t] += money;
            }
        }
        std::printf("%s: profit %.2f, change of undistributed profit %.2f; largest statement row difference %.6f\n",
                    year.c_str(), top[0] - top[1], retained[year], worstRow);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "statements_bench";
    bench.packages = {"Plug_p0512", "Plug_p0513"};
    bench.generating = "one of the default size with every kind of document";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.purchaseLines = 50000;
        options.spec.returnLines = 2000;
        options.spec.rebates = 2000;
        options.spec.salesLines = 300000;
        options.spec.salesReturnLines = 6000;
        options.spec.flowLines = 60000;
        options.spec.receipts = 30000;
        options.spec.receivableAdjustments = 3000;
        options.spec.stockAdjustmentLines = 5000;
        options.spec.inputInvoiceLines = 20000;
        options.spec.taxPayments = 60;
        options.spec.expenseVouchers = 20000;
        options.spec.otherIncomes = 5000;
        options.spec.fundTransfers = 2000;
        options.spec.accountingVouchers = 1000;
        options.spec.salaryMonths = 60;
        options.spec.accrualRules = 5;
    };
    bench.prepare = [] {
        const CostRunResult costs = RecalcMonthlyCost(*ORVO_BaseDB, "");
        fx.bookFirst = firstValue("SELECT min(djdate) FROM t03a01");
        fx.bookLast = firstValue("SELECT max(djdate) FROM t03a01");
        const int lastYear = std::stoi(fx.bookLast.substr(0, 4));
        const int year = fx.bookLast.substr(5, 5) == "12-31" ? lastYear : lastYear - 1;
        fx.yearFirst = std::to_string(year) + "-01-01";
        fx.yearLast = std::to_string(year) + "-12-31";
        std::printf("sales %s..%s, monthly costs of %zu products; one year: %s..%s\n", fx.bookFirst.c_str(),
                    fx.bookLast.c_str(), costs.products, fx.yearFirst.c_str(), fx.yearLast.c_str());
        // The first call brings the accrual and commission documents up to
        // date; the timed calls find nothing due.
        call("Tp0513", "GetList", R"({"sdate":"0","edate":"0"})");
        CheckInvariants();
        const std::vector<std::pair<std::string, Run>> runs = {
            {"Statement/year", StatementRun(fx.yearFirst, fx.yearLast)},
            {"Statement/book", StatementRun(fx.bookFirst, fx.bookLast)},
            {"BalanceSheet/last", SheetRun(fx.bookLast)},
            {"Series/months", MonthlyRun()},
            {"Series/years", YearlyRun()},
        };
        for (const auto& [name, run] : runs) benchkit::RegisterCallAndBare(name, run);
    };
    bench.summary = [](const benchkit::SummaryReporter& reporter) {
        reporter.PrintSummary({.nameWidth = 24, .decimals = 1, .bareTitle = "bare statements"});
    };
    return benchkit::RunBench(argc, argv, bench);
}
