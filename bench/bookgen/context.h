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

// Quantities of each product by day, for what the book's business takes
// out of stock and brings in: add() collects them, finish() sums each
// product's days in order, upTo() answers the sum up to and including a day.
class ProductDays {
public:
    ProductDays() = default;
    explicit ProductDays(std::size_t products) : days_(products) {}
    void add(std::size_t product, std::size_t day, std::int64_t quantity);
    void finish();
    std::int64_t upTo(std::size_t product, std::size_t day) const;
    std::int64_t total(std::size_t product) const;
    bool empty() const { return empty_; }
    // After finish(): the product's days in order with the sum up to each.
    const std::vector<std::pair<std::uint32_t, std::int64_t>>& days(std::size_t product) const;

private:
    // Per product: (day, quantity) as added, then (day, sum up to that day).
    std::vector<std::vector<std::pair<std::uint32_t, std::int64_t>>> days_;
    bool empty_ = true;
};

// The sales the book will hold, drawn before any document is written
// (PlanSales): the purchases are bought to cover them, the openings are
// sized from them and the sales writer writes them. Indexes name rows of
// the book's base data (BookContext::products, customers, employees,
// warehouses, invoicingUnits) and days.
struct PlannedLine {
    std::uint32_t product = 0;
    std::int32_t quantity = 0;
    std::int64_t priceCents = 0;
    bool invoiced = false;
    std::int32_t salesman = -1;  // -1: the line names none
};
struct PlannedSale {
    std::uint32_t day = 0;
    bool distribution = false;
    std::uint32_t customer = 0;
    std::uint32_t salesman = 0;
    std::uint32_t warehouse = 0;
    std::int32_t unit = -1;  // -1: the book has no invoicing unit
    std::size_t firstLine = 0;
    std::int32_t lines = 0;
};
struct SalesPlan {
    std::vector<PlannedSale> sales;  // in date order
    std::vector<PlannedLine> lines;
    ProductDays demand;  // the quantities the sales take, per product and day
};

// The purchase receipts' sizes, days and suppliers, drawn ahead
// (PlanPurchases) so that the openings know when each product is first
// bought and a receipt how soon its products are bought again.
struct PurchasePlan {
    std::vector<int> sizes;               // lines of each receipt
    std::vector<std::size_t> days;        // its day, in order
    std::vector<std::int64_t> suppliers;  // its supplier, an index into the enabled suppliers
    // Per product (index into BookContext::products): the receipts, in
    // order, whose supplier sells it (its window holds it).
    std::vector<std::vector<std::uint32_t>> chances;
    // A window holds more products than a receipt has lines, so a product
    // is not bought at every chance: what is bought covers the sales up to
    // the chance this many chances later, and some days more.
    std::size_t chancesAhead = 1;
    // The day (index into the days) up to which what is bought for the
    // product at the receipt `receipt` covers the sales: at the openings
    // when it is none. The last day when its chances run out before.
    static constexpr std::size_t kOpenings = static_cast<std::size_t>(-1);
    std::size_t coverUntil(std::size_t product, std::size_t receipt, std::size_t lastDay) const;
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

    // The sales and the purchase receipts drawn ahead of the documents
    // (empty without them).
    SalesPlan sales;
    PurchasePlan purchases;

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
// The same, later days drawn more often (the business grows): the density
// rises linearly from the first day to the last, as the sales are drawn.
std::vector<std::size_t> GrowingDays(Rng& rng, const BookContext& book, std::size_t count);

// A money account for money paid or received: the cash account mostly (six
// in ten), otherwise one of the bank accounts.
const std::string& DrawMoneyAccount(Rng& rng, const BookContext& book);

// The index of a day 'yyyy-mm-dd' among book.days: the first day for one
// before the book, days.size() for one after it.
std::size_t DayIndex(const BookContext& book, const std::string& day);

// The first product (index into the enabled products) of the window of
// products the supplier at `supplier` of `suppliers` sells: the windows are
// spread evenly over the products, so that every product is sold by some
// supplier when the windows together are at least as many as the products.
std::int64_t SupplierWindowStart(std::int64_t supplier, std::int64_t suppliers, std::int64_t products);
// The products of one window: 1% of them, at least 20 (all when fewer).
std::int64_t SupplierWindowSize(std::int64_t products);

// What the book's stock documents written so far bring into the
// warehouses and take out of them (IODepotDetails: openings, purchases,
// returns and rebates, transfers into customers' stock, losses and
// overflows, sales), per product (index into book.products) and day
// (openings and anything before the book on its first day).
ProductDays StockMovements(BookContext& book);

// Draws the sales into book.sales (nothing without sales); answers the
// lines drawn.
std::int64_t PlanSales(BookContext& book);
// Draws the purchase receipts' sizes, days and suppliers into
// book.purchases, after the sales; answers the receipts drawn.
std::int64_t PlanPurchases(BookContext& book);

// The base data of the book, and its sort index (t01a22) as the modules'
// saves leave it.
std::int64_t WriteBaseData(BookContext& book);
std::int64_t WriteSortIndex(BookContext& book);

// Document kinds.
// Opening balances of stock, receivables, payables and cash.
std::int64_t WriteOpenings(BookContext& book);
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
