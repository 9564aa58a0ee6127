// What the document kinds of the generator share: the book being filled,
// its base data, the random draws, batch inserts, document numbers and last
// prices. Internal to the generator and its document kinds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/bookgen/bookgen.h"
#include "data/datamodule.h"

namespace orvo::bookgen {

// Seeded draws. A stream is named, so that what one part of the book draws
// does not depend on the parts written before it.
class Rng {
public:
    Rng(std::uint64_t seed, std::string_view stream);

    // A whole number in [lo, hi].
    std::int64_t between(std::int64_t lo, std::int64_t hi);
    // A number in [lo, hi).
    double real(double lo, double hi);
    bool chance(double p);
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(items.size()) - 1))];
    }
    // A GUID in the form MakeGuid gives (36 upper-case hexadecimal
    // characters in groups 8-4-4-4-12), drawn from this stream.
    std::string guid();
    std::mt19937_64& engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

// Rows written many to a statement: add() collects the values of one row,
// flush() writes what is left. A failed statement throws.
class BatchInsert {
public:
    // `head`: "INSERT INTO t (c1, c2, ...)"; `columns`: their number.
    BatchInsert(TORVO_BaseDataModule& db, std::string head, int columns);
    ~BatchInsert() = default;
    void add(SqlParams row);
    void flush();
    std::int64_t rows() const { return written_ + pending_; }

private:
    TORVO_BaseDataModule& db_;
    std::string head_;
    int columns_;
    int perStatement_;
    std::string fullSql_;  // the statement of a full batch, made once
    SqlParams params_;
    int pending_ = 0;
    std::int64_t written_ = 0;
};

// Document numbers as MakeDJBH gives them: the type's prefix (t01a24), "-",
// yyyymmdd, "-", the day's counter of the type ("001", ... "999", "1000").
// The counters start from those the book holds; flush() leaves t01a23 as
// the same numbers drawn through MakeDJBH would have left it.
class DocumentNumbers {
public:
    explicit DocumentNumbers(TORVO_BaseDataModule& db);
    // `day` is 'yyyy-mm-dd'. Throws for a type without a prefix.
    std::string next(const std::string& type, const std::string& day);
    std::int64_t flush();

private:
    struct Counter {
        std::int64_t id = 0;  // 0: no row yet
        std::string index;    // the last counter given
        bool changed = false;
    };
    TORVO_BaseDataModule& db_;
    std::map<std::string, std::string> prefixes_;
    std::map<std::pair<std::string, std::string>, Counter> counters_;
};

// The last prices of t01a31 as the saves leave them through
// UpdateSpdjAndKpdjInfo: one row per type, product and partner; a value not
// given leaves the stored one. Rows the book holds are the starting point;
// new rows are written in the order they were first recorded.
class LastPrices {
public:
    explicit LastPrices(TORVO_BaseDataModule& db);
    void record(const std::string& type, const std::string& spdm, const std::string& wldwdm,
                std::optional<double> price, const std::string& kpdwdm, std::optional<double> invoicePrice);
    std::int64_t flush();

private:
    struct Row {
        std::int64_t id = 0;  // 0: a new row
        std::string type, spdm, wldwdm;
        std::optional<double> price;
        std::string kpdwdm;
        std::optional<double> invoicePrice;
        bool changed = false;
    };
    TORVO_BaseDataModule& db_;
    std::vector<Row> rows_;
    std::unordered_map<std::string, std::size_t> index_;
};

struct Product {
    std::string spdm;
    std::int64_t priceCents = 0;  // the usual unit price
    bool enabled = true;
};

struct Partner {
    std::string code;
    bool enabled = true;
};

struct InvoicingUnit {
    std::string kpdwdm;
    double rate = 0;  // a10, the input-tax deduction rate
};

class BookContext {
public:
    BookContext(TORVO_BaseDataModule& db, const BookSpec& spec, std::string operatorCode);

    TORVO_BaseDataModule& db;
    const BookSpec& spec;
    const std::string operatorCode;  // czydm of the documents
    const std::string createdAt;     // 'yyyy-mm-dd hh:mm:ss' of the base-data rows

    // Every day the documents may fall on, 'yyyy-mm-dd', in order.
    std::vector<std::string> days;

    // Base data as written, in id order.
    std::vector<Product> products;
    std::vector<Partner> suppliers;
    std::vector<Partner> customers;  // the customers below the groups
    std::vector<Partner> warehouses;
    std::vector<Partner> employees;
    std::vector<InvoicingUnit> invoicingUnits;
    std::string cashAccount;                // kmdm of 1001
    std::vector<std::string> bankAccounts;  // kmdm of the accounts below 1002

    DocumentNumbers numbers;
    LastPrices lastPrices;

    // The seed's stream of one part of the book.
    Rng rng(std::string_view stream) const { return Rng(spec.seed, stream); }

    // AesEncrypt under the book's key; the same text always gives the same
    // stored text, so repeated texts are encrypted once.
    const std::string& encrypt(const std::string& plain);

private:
    std::unordered_map<std::string, std::string> encrypted_;
};

// The days of `count` documents drawn from the book's days, in order (as
// indexes into book.days), so that numbers count up through each day.
std::vector<std::size_t> SortedDays(Rng& rng, const BookContext& book, std::size_t count);

// The base data of the book, and its sort index (t01a22) as the modules'
// saves leave it.
std::int64_t WriteBaseData(BookContext& book);
std::int64_t WriteSortIndex(BookContext& book);

// Document kinds.
std::int64_t WritePurchaseReceipts(BookContext& book);
// Returns, later payments against the receipts written before, rebates.
std::int64_t WritePurchaseReturns(BookContext& book);
std::int64_t WriteSupplierPayments(BookContext& book);
std::int64_t WriteSupplierRebates(BookContext& book);
// Transfers, losses and overflows.
std::int64_t WriteStockDocuments(BookContext& book);
// Input invoices with their deductions, output invoices.
std::int64_t WriteInvoices(BookContext& book);
// Tax payments.
std::int64_t WriteTaxPayments(BookContext& book);
// Expense vouchers with their shares, other income, fund transfers and
// accounting vouchers.
std::int64_t WriteFinanceDocuments(BookContext& book);
// Salary items, salary tables and salary payments.
std::int64_t WritePayroll(BookContext& book);

// Terminal and distribution sales, and returns of them.
std::int64_t WriteSales(BookContext& book);

// Flow documents with the distributors' opening stock.
std::int64_t WriteFlowDocuments(BookContext& book);

// Receivable adjustments, and receipts against the sales and increases.
std::int64_t WriteReceivables(BookContext& book);

// Accrual and commission rules, accrual payments, balance transfers and
// commission adjustments.
std::int64_t WriteAccruals(BookContext& book);

}  // namespace orvo::bookgen
