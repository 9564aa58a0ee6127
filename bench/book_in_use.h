// The book in use that the timings of reports after a change share: the
// working copy opened and logged in as the program opens it, with the cost
// thread started with the book and watching for requests; the ten reports
// over the twelve months up to today; and the changes a page makes through
// the dispatch (a sale today, a purchase a year back, a sales line edited
// two years back, a full cost run asked for, an account added).
//
// Today is the book's last day (the day of its last sale). With
// ORVO_BENCH_SLOW_MS=<ms> the statements of the program's connection slower
// than that are printed as they run (their first 240 characters, or whole
// with ORVO_BENCH_SLOW_WHOLE set).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/program/cost_thread.h"
#include "bench/benchkit.h"

namespace orvo::bookinuse {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start);
// Seconds since the program started: where the traced statements stand.
double sinceStart();

struct Line {
    std::string spdm;
    std::int64_t quantity = 0;
    std::int64_t priceCents = 0;
};

// What the reports and changes use, read from the book in use once.
struct Fixture {
    std::filesystem::path book;   // the working copy the program opens (data/erpdb.mdb)
    std::filesystem::path inUse;  // the book in use, copied to `book` for a fresh copy
    std::string today, first;     // the reports' period: the twelve months up to today
    std::string yearAgo;          // the back-dated purchase's day
    std::string khdm, gysdm, zydm, ckdm, kmdm, kpdwdm;
    std::vector<Line> saleLines;      // 24 lines: three sales of eight
    std::vector<Line> purchaseLines;  // ten lines
    std::string editedSale;           // the terminal sale of two years back whose line is edited
};
extern Fixture fx;

// The program's cost thread while the book is open.
extern std::unique_ptr<CostThread> costThread;

// The harness's settings for a program on the book in use: the book file
// given (the first argument that is no benchmark option, or
// ORVO_BENCH_BOOK), the packages the reports and changes load, the book made
// when none is given (the generator's default size with sales, flows,
// receipts, finance documents and accrual rules). Before `registerTimings`
// the fixture is read, the book's clock set on its last day, the book given
// (or a copy of the one generated) kept as the book in use and the working
// copy opened with the cost thread; after the run the thread is stopped.
benchkit::Bench BenchOnBookInUse(const std::string& name, int argc, char** argv,
                                 std::function<void()> registerTimings);

void closeBook();
// Opens the working copy as the program does: the connection, the login,
// and the cost thread, whose first pass publishes the period and the costs.
void openBook();
// A fresh copy of the book in use, open.
void freshBook();

// How many times a timing is repeated, each after a fresh change of its
// kind: ORVO_BENCH_REPEATS (the timing table sets it), 3 when unset.
int Repeats();
// The median, the fastest and the slowest of a timing's repeats.
double median(std::vector<double> values);
double fastest(const std::vector<double>& values);
double slowest(const std::vector<double>& values);

// Waits until the cost thread has run every request raised since it had
// completed `runsBefore` runs, and the catching up that follows its runs.
void awaitCostRun(std::uint64_t runsBefore);
// Whether the cost thread has nothing to do: no run or catching up under
// way, and no request pending.
bool threadIdle();
// Waits until threadIdle(); answers the seconds since `from`. Throws after
// `limitSeconds`.
double awaitIdle(Clock::time_point from, double limitSeconds = 1800);

// The changes, each as a page makes it through the dispatch; each returns
// once the page's last call returns and throws when the save fails.
//   - a sale of eight lines dated today (`which` picks one of three sets of
//     lines);
void saveSaleToday(int which);
//   - each of today's sales saved again `copies` times as the sale page
//     saves a new one (its customer, lines and salesmen), so that the day
//     holds copies + 1 times the sales it held; answers the sales saved;
int copyTodaysSales(int copies);
//   - a purchase receipt of ten lines dated a year back;
void savePurchaseYearBack();
//   - the first line of a terminal sale of two years back saved with one
//     more of the product (`up`) or one less, then the page's follow-ups:
//     the document's rules run again and the costs asked for from its date;
void editSalesLineTwoYearsBack(bool up);
//   - the costs asked for from the beginning (a full run);
void askFullCostRun();
//   - an account added below 3002 (as the chart-of-accounts page adds one).
void addAccount();

// Throws with the reply when it is no success.
void mustSucceed(const std::string& what, const std::string& reply);

struct Report {
    std::string name, model, request;
};
// The balance sheet at today, the profit and loss statement, the sales
// statistics by customer, the monthly sales trend by customer, the profit
// analyses by customer, drug and salesman, the expense detail by customer
// name (first page), the receivables query and the statement of the
// customer with the most sales (first page), each over the twelve months up
// to today.
std::vector<Report> Reports();
// The report read through the dispatch; answers the seconds it took.
double timedRead(const Report& report, std::string& reply);

}  // namespace orvo::bookinuse
