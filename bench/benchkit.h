// The harness the benchmarks on a generated book share: the book copied or
// generated into a temporary program folder, the administrator logged in,
// the plug-in packages registered and loaded, prepared statements for the
// bare SQLite side, and the summary of each call through the dispatch
// beside the bare work that does the same.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bookgen/bookgen.h"

namespace orvo::benchkit {

// The first value of the first row; throws when the book has no row.
std::string firstValue(const std::string& sql);

// Runs SQL on a connection; throws with SQLite's message and the SQL.
void exec(sqlite3* db, const std::string& sql);

// A call through the dispatch; a call it refuses answers its message.
std::string call(const std::string& model, const std::string& action, const std::string& param);

// Whether a reply is JSON with ReturnCode 0.
bool succeeded(const std::string& reply);

// The timed loop of one call through the dispatch: the call once untimed,
// then once per iteration; a last reply that is no success marks the
// benchmark failed with it. Answers the last reply (for the label).
std::string TimeCalls(benchmark::State& state, const std::string& model, const std::string& action,
                      const std::string& param);

// A bare statement with the text values bound to its parameters in order.
struct BareStatement {
    std::string sql;
    std::vector<std::string> params;
};

// The timed loop of bare statements, prepared once: each iteration binds and
// reads every statement to its end. The label counts statements and rows.
void TimeBareStatements(benchmark::State& state, const std::vector<BareStatement>& statements);

// One call through the dispatch beside its bare statements.
struct CallAndBare {
    std::string model, action, param;
    std::vector<BareStatement> bare;
};

// Registers "<what>/dispatch" (the call, labelled with its reply's size)
// and "<what>/bare" (TimeBareStatements) for a CallAndBare.
void RegisterCallAndBare(const std::string& what, const CallAndBare& run);

// Prepared once on the program's connection, reset for every use.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& text(int i, const std::string& v);
    Statement& real(int i, double v);
    Statement& integer(int i, std::int64_t v);
    Statement& null(int i);
    // One step; true when it gave a row (read through get()).
    bool step();
    // Every row to its end, then reset.
    void run();
    void reset();
    // Every row to its end, each value read as text and its bytes added to
    // bytes, then reset; answers the rows.
    std::int64_t readAll(std::size_t& bytes);
    sqlite3_stmt* get() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
};

// The bare recording of a document line's last prices (t01a31), as the
// book's routine records them: the row of the type, product and partner
// looked up, then changed or added; the invoicing unit and invoice price
// only for an invoiced line.
class LastPrices {
public:
    explicit LastPrices(sqlite3* db);
    void record(const std::string& type, const std::string& spdm, const std::string& partner, double price);
    void record(const std::string& type, const std::string& spdm, const std::string& partner, double price,
                const std::string& kpdwdm, double invoicePrice);

private:
    Statement find_, price_, invoiced_, newPrice_, newInvoiced_;
};

// The bare keeping of a save's cost request in the book (t01a11), as a save
// keeps it: the stored date and count read, the count up by one, the date
// lowered to the document's ("" a full run).
class CostRequest {
public:
    explicit CostRequest(sqlite3* db);
    void keep(const std::string& date);

private:
    // The row id and value of a key: {0, ""} without a row.
    std::pair<std::int64_t, std::string> read(const std::string& key);
    void write(const std::pair<std::int64_t, std::string>& row, const std::string& key, const std::string& value);
    Statement read_, update_, insert_;
};

// The bare placing of a page ordered by a name through the sort index, as
// the list kit places it: `groups` (its parameters bound) gives each record
// of the sort index in name order with its place and code as its first two
// columns and its rows in the list as its third. The answer holds the codes
// of the records the page of `limit` rows from row `offset` reaches, widened
// to every record sharing the first or the last one's place, and the rows
// of the list before them.
struct NamePageWindow {
    std::vector<std::string> codes;
    std::int64_t before = 0;
};
NamePageWindow PlaceNamePage(Statement& groups, std::int64_t offset, std::int64_t limit);
// The row ids of a name-ordered page as "id,id,...": `keysSql` selects the
// ids with "{codes}" where the window's codes go, its first two parameters
// the period and its last two LIMIT and OFFSET.
std::string NamePageIds(sqlite3* db, const std::string& keysSql, const std::string& first,
                        const std::string& last, const NamePageWindow& window, std::int64_t offset,
                        std::int64_t limit);

// How the summary table is laid out.
struct SummaryStyle {
    int nameWidth = 28;
    int decimals = 3;
    const char* bareTitle = "bare SQLite";
};

// The console output of the benchmarks (colours only on a terminal),
// keeping each benchmark's time per iteration in seconds for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    const std::map<std::string, double>& times() const { return times_; }
    // "<what>/dispatch" beside "<what>/bare" with their ratio.
    void PrintSummary(const SummaryStyle& style = {}) const;

private:
    std::map<std::string, double> times_;
};

// Registers "<what>/dispatch" and "<what>/bare", timed in milliseconds.
void RegisterPair(const std::string& what, std::function<void(benchmark::State&)> dispatch,
                  std::function<void(benchmark::State&)> bare);

// "first", "middle" or "last" for a page argument 0, 1 or 2.
const char* PageName(std::int64_t which);
// The number of that page (from 1) of a list of `rows` rows, `perPage` a
// page; a list without rows has its first page.
std::int64_t PageNumber(std::int64_t which, std::int64_t rows, std::int64_t perPage);

// The page number of a page argument (0 first, 1 middle, 2 last) in a
// list of `rows` rows shown `perPage` a page.
std::int64_t PageOf(std::int64_t which, std::int64_t rows, std::int64_t perPage);

// Times one GetList call of a module through the dispatch; a reply that is
// not a success stops the benchmark with the reply. The label is `what` and
// the size of the reply.
void TimeList(benchmark::State& state, const std::string& model, const std::string& request,
              const std::string& what);

// Registers "<what>/<first|middle|last>/dispatch" and ".../bare" for the
// page arguments 0, 1 and 2, timed in milliseconds: a paged list through the
// dispatch beside the bare work that reads every row of it.
void RegisterPagePairs(const std::string& what, std::function<void(benchmark::State&, std::int64_t which)> dispatch,
                       std::function<void(benchmark::State&)> bare);

// One benchmark program on a book.
struct Bench {
    std::string name;                   // the program's name, in its messages
    std::vector<std::string> packages;  // plug-ins registered and loaded; none, no module manager
    std::string generating = "one of the default size";  // what a book made without one given holds
    std::function<void(bookgen::GenerateOptions&)> sizeBook;  // the generator's sizes for that book
    // After login and loading: reads what the timed calls use and registers
    // the benchmarks.
    std::function<void()> prepare;
    // The summary after the run; without one, PrintSummary() as it is.
    std::function<void(const SummaryReporter&)> summary;
    // After the run, before the program's globals are freed.
    std::function<void()> finish;
};

// The program: <name> [<book file>] [benchmark options], or the book in
// ORVO_BENCH_BOOK. The book is copied into a temporary program folder, so
// nothing changes it; without one, a book is generated there. Skipped
// (status 0) when a package is not built. Answers the exit status.
// Removes the backup the program made of a bench's copy of a book before
// bringing it forward (under the program folder's BackUP/): the copy is
// scratch, and a run then needs room for one copy of a large book, not two.
void DropUpgradeBackups(const std::filesystem::path& programDir);

int RunBench(int argc, char** argv, const Bench& bench);

}  // namespace orvo::benchkit
