// Opening balances: what a business already trading holds when its book is
// started, written as the opening-balance modules' saves leave them. Sized
// from the sales drawn ahead (BookContext::sales), in months of them
// (BookSpec::openingMonths); nothing without sales.
//
// Stock (t01a20, as the stock openings module stores it): one entry per
// product the sales and the stock documents written before (transfers,
// losses, returns to suppliers, rebates) take in the first months, or
// until the receipts are sure to have bought it (as far as a receipt buys
// ahead, PurchasePlan::coverUntil), in the first warehouse, the quantity they take then at the product's usual price
// (its cost). The
// stock account (1003) takes the total, assets and equity follow.
//
// Receivables (t01a18): one entry per customer who buys in the first months,
// half of what it buys then, as a quantity of the product of its first
// sale at that line's price, under that sale's salesman, not taxable. The
// receivables account (1004) takes the total.
//
// Payables (t01a19): what the business still owes for half of its opening
// stock, one entry per supplier of the busiest twenty (as the receipts draw
// them), a product of that supplier's window at its usual price, not
// taxable. The payables account (2001) takes the total.
//
// Cash: half a month of the first months' sales at cost on the cash
// account (1001), assets and equity following as for the stock. No page
// enters it (the chart's opening value); the movement of the fixed accounts
// is that of an opening that raises an asset against equity.
//
// Every entry is numbered from the first day's counter of its type (001,
// 002, 003) and dated that day where it has a date; the fixed accounts move
// as the modules move them (MoveOpeningBalances), so assets = liabilities +
// equity holds. Receipts and supplier payments settle the receivable and
// payable entries like sales and purchases (receipts.cpp,
// purchase_followups.cpp).
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "base/kit/openingbalance.h"
#include "bench/bookgen/context.h"
#include "common/dataset.h"

namespace orvo::bookgen {

namespace {

double Money(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

std::string AccountOf(BookContext& book, const char* bh) {
    DataSet found;
    if (book.db.ExeSQL(found, "SELECT kmdm FROM t01a08 WHERE bh = ?", SqlParams{std::string(bh)}) <= 0)
        throw std::runtime_error(std::string("the book has no account ") + bh);
    return found.field("kmdm").asString();
}

void Move(BookContext& book, const char* bh, std::int64_t cents, const std::vector<FixedAccountMove>& moves) {
    if (!MoveOpeningBalances(book.db, AccountOf(book, bh), Money(cents), 0.0, moves))
        throw std::runtime_error(std::string("the opening balance of ") + bh + " could not be moved");
}

// The fixed accounts an opening moves, as the modules move them.
const std::vector<FixedAccountMove> kAssetMoves = {{"1", 1, 0}, {"5", 1, 0}, {"5001", 1, 0}};
const std::vector<FixedAccountMove> kReceivableMoves = {
    {"2002", 0, 1}, {"1", 1, 0}, {"2", 0, 1}, {"5", 1, -1}, {"5001", 1, -1}};
const std::vector<FixedAccountMove> kPayableMoves = {{"2002", 0, -1}, {"2", 1, -1}, {"5", -1, 1}, {"5001", -1, 1}};

}  // namespace

std::int64_t WriteOpenings(BookContext& book) {
    const int months = book.spec.openingMonths;
    const SalesPlan& plan = book.sales;
    if (months <= 0 || plan.sales.empty()) return 0;
    if (book.warehouses.empty() || book.days.empty())
        throw std::runtime_error("opening balances need warehouses and days");
    Rng rng = book.rng("openings");
    const std::string& firstDay = book.days.front();
    const std::size_t horizon = std::min(book.days.size() - 1, static_cast<std::size_t>(months) * 30);
    std::int64_t rows = 0;

    // Stock: what the first months' sales and the stock documents written
    // before take.
    std::int64_t stockCents = 0;
    {
        const ProductDays moved = StockMovements(book);
        BatchInsert entries(book.db, "INSERT INTO t01a20 (jldm, djbh, djtypebh, ckdm, spdm, a3, a4)", 7);
        for (std::size_t p = 0; p < book.products.size(); ++p) {
            const std::size_t until =
                std::max(horizon, book.purchases.coverUntil(p, PurchasePlan::kOpenings, book.days.size() - 1));
            // The most the sales and documents take beyond what the
            // documents bring, on any day up to then.
            std::int64_t quantity = 0;
            for (const ProductDays* changes : {&plan.demand, &moved})
                for (const auto& [day, sum] : changes->days(p)) {
                    if (day > until) break;
                    quantity = std::max(quantity, plan.demand.upTo(p, day) - moved.upTo(p, day));
                }
            if (quantity <= 0) continue;
            const Product& product = book.products[p];
            stockCents += quantity * product.priceCents;
            entries.add({rng.guid(), book.numbers.next("001", firstDay), std::string("001"),
                         book.warehouses.front().code, product.spdm, static_cast<double>(quantity),
                         Money(product.priceCents)});
        }
        entries.flush();
        rows += entries.rows();
        Move(book, "1003", stockCents, kAssetMoves);
    }

    // Receivables: half of what each customer buys in the first months.
    {
        struct Owed {
            std::int64_t cents = 0;
            const PlannedSale* first = nullptr;
        };
        std::map<std::uint32_t, Owed> owed;  // by customer, in the order of the customers
        for (const PlannedSale& sale : plan.sales) {
            if (sale.day > horizon) break;
            Owed& o = owed[sale.customer];
            if (!o.first) o.first = &sale;
            for (std::int32_t l = 0; l < sale.lines; ++l) {
                const PlannedLine& line = plan.lines[sale.firstLine + static_cast<std::size_t>(l)];
                o.cents += line.quantity * line.priceCents;
            }
        }
        BatchInsert entries(book.db,
                            "INSERT INTO t01a18 (jldm, djbh, djtypebh, khdm, spdm, zydm, a4, a5, a6, a7)", 10);
        std::int64_t total = 0;
        for (const auto& [customer, o] : owed) {
            const PlannedLine& line = plan.lines[o.first->firstLine];
            const std::int64_t quantity = std::max<std::int64_t>(1, std::llround(static_cast<double>(o.cents) / 2.0 /
                                                                                 static_cast<double>(line.priceCents)));
            total += quantity * line.priceCents;
            entries.add({rng.guid(), book.numbers.next("002", firstDay), std::string("002"),
                         book.customers[customer].code, book.products[line.product].spdm,
                         book.employees[o.first->salesman].code, Money(line.priceCents), static_cast<double>(quantity),
                         firstDay, std::int64_t{0}});
        }
        entries.flush();
        rows += entries.rows();
        Move(book, "1004", total, kReceivableMoves);
    }

    // Payables: half of the opening stock, owed to the busiest suppliers.
    std::vector<std::size_t> suppliers;
    for (std::size_t s = 0; s < book.suppliers.size(); ++s)
        if (book.suppliers[s].enabled) suppliers.push_back(s);
    std::vector<std::size_t> products;
    for (std::size_t p = 0; p < book.products.size(); ++p)
        if (book.products[p].enabled) products.push_back(p);
    if (!suppliers.empty() && !products.empty()) {
        const auto productCount = static_cast<std::int64_t>(products.size());
        const std::size_t creditors = std::min<std::size_t>(20, suppliers.size());
        BatchInsert entries(book.db, "INSERT INTO t01a19 (jldm, djbh, djtypebh, gysdm, spdm, a4, a5, a6, a7)", 9);
        std::int64_t total = 0;
        for (std::size_t c = 0; c < creditors; ++c) {
            const std::int64_t start =
                SupplierWindowStart(static_cast<std::int64_t>(c), static_cast<std::int64_t>(suppliers.size()),
                                    productCount);
            const Product& product = book.products[products[static_cast<std::size_t>(
                (start + rng.between(0, SupplierWindowSize(productCount) - 1)) % productCount)]];
            const std::int64_t quantity = std::max<std::int64_t>(
                1, std::llround(static_cast<double>(stockCents) / 2.0 / static_cast<double>(creditors) /
                                static_cast<double>(product.priceCents)));
            total += quantity * product.priceCents;
            entries.add({rng.guid(), book.numbers.next("003", firstDay), std::string("003"),
                         book.suppliers[suppliers[c]].code, product.spdm, Money(product.priceCents),
                         static_cast<double>(quantity), firstDay, std::int64_t{0}});
        }
        entries.flush();
        rows += entries.rows();
        Move(book, "2001", total, kPayableMoves);
    }

    // Cash: half a month of the first months' sales at cost.
    Move(book, "1001", stockCents / months / 2, kAssetMoves);
    return rows;
}

}  // namespace orvo::bookgen
