// Large account books for benchmarks: a copy of the delivered database, set
// up and filled with base data and documents stored exactly as the modules
// store them (encrypted names, pinyin initials, sort index, document numbers
// and their counters, last prices).
//
// The same seed gives the same book: names, numbers, codes, dates, amounts
// and document numbers. Only what the set-up itself draws (the book's key,
// the installation identifier) and the creation times differ between runs.
//
// Documents come from a list of document kinds (DocumentKinds()); each kind
// is one function that writes its documents into the book being filled.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {
class TORVO_BaseDataModule;
}

namespace orvo::bookgen {

struct BookSpec {
    // Documents fall on the days of `years` calendar years ending with the
    // year of `endDate` ('yyyy-mm-dd', "" = today), up to that day.
    int years = 5;
    std::string endDate;

    int products = 5000;
    int suppliers = 2000;
    // Rows of the customer tree, groups included: one group per about 200
    // rows, the customers spread evenly below the groups.
    int customers = 2000;
    int warehouses = 4;
    int employees = 40;
    int invoicingUnits = 4;
    int bankAccounts = 2;  // below 1002, beside the cash account 1001
    // Every n-th product, supplier and customer below a group is disabled
    // (0: none). Documents name enabled rows only.
    int disabledEvery = 20;

    // Opening balances of a business already trading, none unless asked
    // for (and none without sales): stock for about that many months of
    // the first sales, receivables of half of them, payables of half the
    // opening stock and cash (openings.cpp).
    int openingMonths = 0;

    // Purchase receipts: lines in all (about ten per receipt). With sales,
    // they buy what the sales will take (purchases.cpp).
    std::int64_t purchaseLines = 200000;
    // What follows the purchases, none unless asked for: purchase returns
    // (lines in all, about two per return), later supplier payments (the
    // share of the receipts and payable openings not settled at entry that
    // get them, 0 to 1) and goods and cash rebates (documents in all).
    std::int64_t returnLines = 0;
    double paidLaterShare = 0;
    std::int64_t rebates = 0;
    // Stock documents, none unless asked for: transfers between warehouses
    // and into customers' stock, and losses and overflows (lines in all,
    // one to five per document).
    std::int64_t transferLines = 0;
    std::int64_t stockAdjustmentLines = 0;
    // Invoices, none unless asked for: input invoices (lines in all, one to
    // six per invoice; most of those older than three weeks deducted) and
    // output invoices (lines in all).
    std::int64_t inputInvoiceLines = 0;
    std::int64_t outputInvoiceLines = 0;

    // Sales, none unless asked for: terminal and distribution sales (lines
    // in all, about eight per document), and returns of them (lines in
    // all, one to three per return).
    std::int64_t salesLines = 0;
    std::int64_t salesReturnLines = 0;

    // Tax payments (documents in all), none unless asked for.
    std::int64_t taxPayments = 0;

    // Salary tables, none unless asked for: one for each of the last n
    // months of the book, for every employee, each paid on the 10th of the
    // month after when the book reaches it.
    int salaryMonths = 0;

    // Flow documents that distributors report (lines in all, one to ten per
    // document), none unless asked for.
    std::int64_t flowLines = 0;

    // Receivables, none unless asked for: receivable adjustments (rows in
    // all) and receipts (documents in all) settling the customers' sales
    // lines, increases and openings older than each customer's terms, the
    // items split among the receipts (receipts.cpp).
    std::int64_t receivableAdjustments = 0;
    std::int64_t receipts = 0;

    // Accrual rules and as many commission rules over the book's last year,
    // with accrual payments, balance transfers and commission adjustments
    // against them, none unless asked for.
    int accrualRules = 0;

    // Finance documents, none unless asked for: expense vouchers (one to
    // four lines, about half of them divided among customers and products),
    // other-income documents, fund transfers and accounting vouchers
    // (documents in all of each kind).
    std::int64_t expenseVouchers = 0;
    std::int64_t otherIncomes = 0;
    std::int64_t fundTransfers = 0;
    std::int64_t accountingVouchers = 0;

    std::uint64_t seed = 20240601;
};

// Throws std::invalid_argument when a size cannot make a book.
void CheckSpec(const BookSpec& spec);

// What a fill wrote and how long each step took.
struct FillSummary {
    struct Step {
        std::string name;
        std::int64_t rows = 0;  // rows written by the step
        double seconds = 0;
    };
    std::vector<Step> steps;
    double seconds = 0;
};

class BookContext;

// A kind of document the generator writes: one function that adds its
// documents to the book being filled (inside the fill's transaction) and
// answers the number of rows it wrote.
struct DocumentKind {
    std::string name;
    std::function<std::int64_t(BookContext&)> write;
};
// The kinds, in the order they are written.
const std::vector<DocumentKind>& DocumentKinds();

// Fills the open book in one transaction: base data with its sort index,
// the sales drawn ahead, then every document kind. Then leaves the book as
// a book in use is, each step in transactions of its own: the monthly
// costs of a full recomputation (RecalcMonthlyCost, no cost request left
// stored) and published, the periodic accrual and commission rules run up
// to the book's last day (ExeAllYTGZ, the book's clock set to that day
// while they run), and every family of stored totals built. The book's key
// must be the process-wide key (MasterKey) and `operatorCode` the operator
// who keys the documents (czydm), logged in. Tells the base-data cache,
// when there is one, that every entity changed. Throws std::runtime_error
// on a failure (the fill rolled back; a later step's failure leaves the
// filled book).
FillSummary FillBook(TORVO_BaseDataModule& db, const BookSpec& spec, const std::string& operatorCode);

struct GenerateOptions {
    BookSpec spec;
    std::filesystem::path deliveredDb;  // the delivered database to start from
    std::filesystem::path out;          // the book's database file
    // The program folder the set-up writes its marker (initinfo.lock) into,
    // normally the folder above data/erpdb.mdb; empty: a temporary folder,
    // removed afterwards.
    std::filesystem::path programDir;
    bool overwrite = false;  // replace an existing file
    std::string loginName = "admin";
    std::string password = "admin";
};

struct GenerateSummary {
    FillSummary fill;
    double setupSeconds = 0;
    double seconds = 0;  // all of it, the copy and the close included
};

// Copies the delivered database to `out`, sets the book up with the
// administrator's login name and password (SetUpBook, start date the first
// day of the first year), logs in as the administrator and fills the book.
// Works through the process-wide program folder, data module and login:
// none may be open when it is called (std::logic_error otherwise); it leaves
// them closed and the program folder as it was. Throws std::runtime_error on
// a failure (the file is then removed).
GenerateSummary GenerateBook(const GenerateOptions& options);

}  // namespace orvo::bookgen
