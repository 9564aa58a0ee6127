// Timings of the analyses and reports no other benchmark loads, on a large
// generated book, over the last whole year and over the whole book, each
// through the dispatch beside the statements that call ran, recorded and
// run again bare on the same file (bench/replay.h):
//   - the sales statistics by salesman (Tp021102) and the pure-sales
//     statistics by drug and by salesman (Tp021401, Tp021402);
//   - the monthly sales trends by drug and by salesman (Tp021601, Tp021602)
//     and the pure-sales trends (Tp0801, Tp080101, Tp080102);
//   - the same-period comparisons of sales by customer, drug and salesman
//     (Tp0217, Tp021701, Tp021702) and of pure sales by drug and salesman
//     (Tp080201, Tp080202), by month with the ratio rows;
//   - the simple profit reports by customer, drug and salesman (Tp051401,
//     Tp051403, Tp051405).
// A summary of both times and their ratio follows, and for each call over
// its aim (under 1 s) its slowest statements with their query plans.
//
//   build/bench/more_analyses_bench [<book file>] [--benchmark_filter=...]
//
// The book is a file made by orvo-bookgen (administrator admin / admin); it
// is copied, and the copy's monthly unit costs, accrual documents and stored
// monthly totals are brought up to date before the timing. Without one, a
// smaller book with every kind of document is made first
// (replay::SizeEveryKind). The run is skipped when a package it loads is not
// built.
#include "base/book/month_totals.h"
#include "base/program/cost_recalc.h"
#include "bench/replay.h"

using namespace orvo;
using benchkit::firstValue;

namespace {

namespace replay = benchkit::replay;

void RegisterAnalyses() {
    const std::string bookFirst = firstValue("SELECT min(djdate) FROM t03a01");
    const std::string bookLast = firstValue("SELECT max(djdate) FROM t03a01");
    // The last whole year of the book.
    const int lastYear = std::stoi(bookLast.substr(0, 4));
    const std::string year = std::to_string(bookLast.substr(5, 5) == "12-31" ? lastYear : lastYear - 1);
    const std::string firstYear = bookFirst.substr(0, 4);
    std::printf("book %s..%s, one year: %s\n", bookFirst.c_str(), bookLast.c_str(), year.c_str());

    const auto dates = [](const std::string& first, const std::string& last) {
        return R"({"sdate":")" + first + R"(","edate":")" + last + R"("})";
    };
    const auto months = [](const std::string& first, const std::string& last) {
        return R"({"sjtype":"1","sdate":")" + first + R"(","edate":")" + last + R"("})";
    };
    const auto years = [](const std::string& first, const std::string& last) {
        return R"({"sjtype":"1","sdate":")" + first + R"(","edate":")" + last + R"(","compare":"true"})";
    };
    struct Span {
        const char* name;
        std::string dayFirst, dayLast, monthFirst, monthLast, yearFirst, yearLast;
    };
    const Span spans[] = {
        {"one year", year + "-01-01", year + "-12-31", year + "-01", year + "-12", year, year},
        {"whole book", bookFirst, bookLast, bookFirst.substr(0, 7), bookLast.substr(0, 7), firstYear,
         std::to_string(lastYear)},
    };
    const auto timed = [](const std::string& what, const std::string& model, const std::string& request) {
        try {
            replay::RegisterRecorded(what, model, "GetList", request, 1000, request);
        } catch (const std::exception& e) {
            std::printf("%s: not timed: %s\n", what.c_str(), e.what());
        }
    };
    for (const Span& s : spans) {
        const std::string span = s.name;
        for (const char* model : {"Tp021102", "Tp021401", "Tp021402", "Tp051401", "Tp051403", "Tp051405"})
            timed(std::string(model) + "/" + span, model, dates(s.dayFirst, s.dayLast));
        for (const char* model : {"Tp021601", "Tp021602", "Tp0801", "Tp080101", "Tp080102"})
            timed(std::string(model) + "/" + span, model, months(s.monthFirst, s.monthLast));
        for (const char* model : {"Tp0217", "Tp021701", "Tp021702", "Tp080201", "Tp080202"})
            timed(std::string(model) + "/" + span, model, years(s.yearFirst, s.yearLast));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "more_analyses_bench";
    bench.packages = {"Plug_p021102", "Plug_p021401", "Plug_p021402", "Plug_p021601", "Plug_p021602",
                      "Plug_p0801",   "Plug_p080101", "Plug_p080102", "Plug_p0217",   "Plug_p021701",
                      "Plug_p021702", "Plug_p080201", "Plug_p080202", "Plug_p051401", "Plug_p051403",
                      "Plug_p051405"};
    bench.generating = "a smaller one with every kind of document";
    bench.sizeBook = benchkit::replay::SizeEveryKind;
    bench.prepare = [] {
        // The analyses cost at the monthly unit costs the cost thread keeps.
        const CostRunResult costs = RecalcMonthlyCost(*ORVO_BaseDB, "");
        if (!LoadCostDictionary(*ORVO_BaseDB)) throw std::runtime_error("the monthly costs cannot be read");
        // The first profit call brings the accrual and commission documents up
        // to date; the timed calls find nothing due. Then the stored monthly
        // totals are rebuilt, as the program keeps them.
        benchkit::call("Tp051401", "GetList", R"({"sdate":"0","edate":"0"})");
        for (const auto family : {AnalysisTotals::Receivables, AnalysisTotals::Sales, AnalysisTotals::Profit})
            if (!RefreshAnalysisTotals(*ORVO_BaseDB, family))
                std::printf("the monthly totals could not be rebuilt: the reports read them as the book holds them\n");
        std::printf("monthly costs of %zu products\n", costs.products);
        RegisterAnalyses();
    };
    bench.summary = replay::PrintMisses;
    return benchkit::RunBench(argc, argv, bench);
}
