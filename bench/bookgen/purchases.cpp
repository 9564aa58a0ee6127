// Purchase receipts (type 101): heads in t02a01, lines in t02a02, the last
// purchase prices in t01a31 and the day's number counters, as the receipt's
// save leaves them.
//
// Head: the number from the day's counter; the supplier, buyer, warehouse
// and the operator who keyed it; spdm the first line's product; a1 the
// distinct products of the lines in line order, each followed by "\"; a2 the
// total quantity, a4 the total amount, a7 whether a line is invoiced, a8 the
// invoiced amount (invoice quantity x invoice price); a5 the amount paid with
// the receipt, with its money account kmdm and date sfkdate (both NULL when
// nothing is paid); a11 a discount, only on receipts paid in full (the
// purchase list counts a discount at entry only beside a money account);
// a6 and a10 (later payments) 0; a9 the remark, encrypted (AesEncrypt of
// the empty text when there is none).
//
// Line: a GUID key; quantity a1 (whole), unit price a2 (cents); a3 whether
// it came with an invoice; an invoiced line holds the invoicing unit, the
// invoice quantity a4 (the quantity), invoice price a5, amount a6 = a4 x a5
// and the unit's deduction rate a8; the invoice columns of other lines and
// the rebate item a7 stay NULL.
//
// Last prices: every line records its unit price under (101, product,
// supplier); an invoiced line also its invoicing unit and invoice price, an
// uninvoiced one (the page sends them empty) leaves those as they were.
//
// What is bought: in a book with sales (drawn before, BookContext::sales),
// a receipt buys the products of its supplier's window that the sales will
// lack, the most days of sales short first, each as much as it lacks (in
// tens beyond 20): enough for the sales up to a few of its next chances
// (the later receipts whose supplier sells it: as many as a window holds
// products per line of a receipt) and 15 days more, counting the
// openings, the stock documents written before and the receipts before
// it. The receipts fall on the days as the sales do, later years busier.
// The stock then follows the sales: it runs short only where a product's
// suppliers come rarely, and holds about its sales until its next
// purchases. A line that finds nothing lacking buys a few items of a
// product of the window. In a book without sales the products and
// quantities are drawn.
//
// Amounts are summed in cents, so a head's totals are exactly its lines'.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

constexpr char kType[] = "101";
// Days of sales a receipt buys beyond the product's next chances.
constexpr std::size_t kSafetyDays = 20;

SqlValue money(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

template <typename T>
std::vector<const T*> enabledOf(const std::vector<T>& rows) {
    std::vector<const T*> out;
    for (const auto& r : rows)
        if (r.enabled) out.push_back(&r);
    return out;
}

// Lines of one receipt: mostly about ten, now and then anything up to 30.
int drawLineCount(Rng& rng) {
    if (rng.chance(0.85)) return 1 + std::binomial_distribution<int>(29, 9.0 / 29.0)(rng.engine());
    return static_cast<int>(rng.between(1, 30));
}

}  // namespace

std::int64_t PlanPurchases(BookContext& book) {
    PurchasePlan& plan = book.purchases;
    plan = PurchasePlan{};
    const std::int64_t wanted = book.spec.purchaseLines;
    const auto suppliers = static_cast<std::int64_t>(enabledOf(book.suppliers).size());
    const auto products = enabledOf(book.products);
    if (wanted <= 0 || suppliers == 0 || products.empty() || book.days.empty()) return 0;
    Rng rng = book.rng("purchase receipts");

    // The receipts' sizes, then their days in order: numbers count up
    // through each day as the receipts are keyed. With sales they come as
    // often as the sales do, later years busier; without, on any day.
    for (std::int64_t lines = 0; lines < wanted;) {
        const int n = static_cast<int>(std::min<std::int64_t>(drawLineCount(rng), wanted - lines));
        plan.sizes.push_back(n);
        lines += n;
    }
    if (!book.sales.demand.empty()) {
        plan.days = GrowingDays(rng, book, plan.sizes.size());
    } else {
        plan.days = SortedDays(rng, book, plan.sizes.size());
    }
    // A few suppliers get most of the receipts.
    plan.suppliers.resize(plan.sizes.size());
    for (auto& s : plan.suppliers) {
        const double u = rng.real(0, 1);
        s = std::min(static_cast<std::int64_t>(u * u * static_cast<double>(suppliers)), suppliers - 1);
    }
    // Each product's chances: the receipts whose supplier sells it.
    const auto productCount = static_cast<std::int64_t>(products.size());
    plan.chances.resize(book.products.size());
    for (std::size_t r = 0; r < plan.sizes.size(); ++r) {
        const std::int64_t start = SupplierWindowStart(plan.suppliers[r], suppliers, productCount);
        for (std::int64_t k = 0; k < SupplierWindowSize(productCount); ++k) {
            const Product* p = products[static_cast<std::size_t>((start + k) % productCount)];
            plan.chances[static_cast<std::size_t>(p - book.products.data())].push_back(static_cast<std::uint32_t>(r));
        }
    }
    plan.chancesAhead = static_cast<std::size_t>(
        1 + SupplierWindowSize(productCount) * static_cast<std::int64_t>(plan.sizes.size()) / wanted);
    return static_cast<std::int64_t>(plan.sizes.size());
}

std::size_t PurchasePlan::coverUntil(std::size_t product, std::size_t receipt, std::size_t lastDay) const {
    if (product >= chances.size()) return lastDay;
    const auto& mine = chances[product];
    const auto next = receipt == kOpenings
                          ? mine.begin()
                          : std::upper_bound(mine.begin(), mine.end(), static_cast<std::uint32_t>(receipt));
    if (static_cast<std::size_t>(mine.end() - next) < chancesAhead) return lastDay;
    return std::min(lastDay, days[next[static_cast<std::ptrdiff_t>(chancesAhead) - 1]] + kSafetyDays);
}

std::int64_t WritePurchaseReceipts(BookContext& book) {
    const std::int64_t wanted = book.spec.purchaseLines;
    if (wanted <= 0) return 0;
    const auto suppliers = enabledOf(book.suppliers);
    const auto products = enabledOf(book.products);
    const PurchasePlan& plan = book.purchases;
    if (suppliers.empty() || products.empty() || book.employees.empty() || book.warehouses.empty() ||
        book.days.empty())
        throw std::runtime_error("purchase receipts need suppliers, products, employees, warehouses and days");
    if (plan.sizes.empty()) throw std::logic_error("the purchase receipts were not drawn before they are written");
    Rng rng = book.rng("purchase receipt lines");
    const auto& sizes = plan.sizes;
    const auto& dayOf = plan.days;
    const auto productCount = static_cast<std::int64_t>(products.size());
    const std::int64_t window = SupplierWindowSize(productCount);
    const auto windowStart = [&](std::size_t receipt) {
        return SupplierWindowStart(plan.suppliers[receipt], static_cast<std::int64_t>(suppliers.size()),
                                   productCount);
    };

    // With sales: what each product will lack by a day (what the sales take
    // up to it, less what the stock documents and openings bring by then
    // and what the receipts before bought) and what the sales take of it a
    // day.
    const SalesPlan& sales = book.sales;
    const bool toSales = !sales.demand.empty();
    const ProductDays held = toSales ? StockMovements(book) : ProductDays{};
    std::vector<std::int64_t> bought(book.products.size(), 0);
    const auto indexOf = [&](const Product* p) { return static_cast<std::size_t>(p - book.products.data()); };
    std::vector<double> dailySales(book.products.size(), 0);
    for (std::size_t i = 0; toSales && i < book.products.size(); ++i)
        dailySales[i] = static_cast<double>(sales.demand.total(i)) / static_cast<double>(book.days.size());
    const std::size_t lastDay = book.days.size() - 1;

    BatchInsert heads(book.db,
                      "INSERT INTO t02a01 (djbh, djtypebh, djdate, gysdm, zydm, ckdm, czydm, kmdm, sfkdate, spdm, a1, "
                      "a2, a4, a5, a6, a7, a8, a9, a10, a11)",
                      20);
    BatchInsert lines(book.db,
                      "INSERT INTO t02a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, a7, a8)", 12);

    for (std::size_t r = 0; r < sizes.size(); ++r) {
        const std::string& day = book.days[dayOf[r]];
        const std::string djbh = book.numbers.next(kType, day);
        const std::string& gysdm = suppliers[static_cast<std::size_t>(plan.suppliers[r])]->code;
        const std::int64_t start = windowStart(r);
        const auto inWindow = [&](std::int64_t k) {
            return products[static_cast<std::size_t>((start + k) % productCount)];
        };

        // What the window's products lack, the most days of sales short
        // first.
        struct Lack {
            double days;
            const Product* product;
            std::int64_t quantity;
        };
        std::vector<Lack> lacks;
        if (toSales) {
            for (std::int64_t k = 0; k < window; ++k) {
                const auto at = static_cast<std::size_t>((start + k) % productCount);
                const Product* p = products[at];
                const std::size_t i = indexOf(p), until = plan.coverUntil(i, r, lastDay);
                const std::int64_t lack = sales.demand.upTo(i, until) - held.upTo(i, until) - bought[i];
                if (lack > 0 && dailySales[i] > 0)
                    lacks.push_back({static_cast<double>(lack) / dailySales[i], p, lack});
            }
            std::stable_sort(lacks.begin(), lacks.end(), [](const Lack& x, const Lack& y) { return x.days > y.days; });
        }
        std::size_t nextLack = 0;

        // Half the receipts come without invoice, a fifth wholly invoiced,
        // the rest in part: about a third of the lines are invoiced.
        const double mode = rng.real(0, 1);
        const double invoicedShare = mode < 0.5 ? 0.0 : mode < 0.7 ? 1.0 : 0.45;
        const InvoicingUnit* unit = book.invoicingUnits.empty() ? nullptr : &rng.pick(book.invoicingUnits);
        const bool invoiceMarkup = rng.chance(0.3);

        std::vector<const Product*> chosen;
        std::string productList;
        std::int64_t quantity = 0, amountCents = 0, invoicedCents = 0;
        bool anyInvoiced = false;
        for (int l = 0; l < sizes[r]; ++l) {
            const auto isChosen = [&](const Product* p) {
                return std::find(chosen.begin(), chosen.end(), p) != chosen.end();
            };
            const Product* product = nullptr;
            std::int64_t qty = 0;
            if (!chosen.empty() && rng.chance(0.03)) {
                product = rng.pick(chosen);  // the same product on a second line
            } else if (nextLack < lacks.size()) {
                // Bought in tens, beyond a few.
                product = lacks[nextLack].product;
                const std::int64_t lack = lacks[nextLack++].quantity;
                qty = lack <= 20 ? lack : (lack + 9) / 10 * 10;
            }
            if (!product) {
                for (int attempt = 0; attempt < 4; ++attempt) {
                    product = inWindow(rng.between(0, window - 1));
                    if (!isChosen(product)) break;
                }
            }
            if (std::find(chosen.begin(), chosen.end(), product) == chosen.end())
                productList += product->spdm + "\\";
            chosen.push_back(product);

            // Lines that cover no sales: a few items when the book has sales.
            if (qty == 0)
                qty = toSales ? rng.between(1, 5) : rng.chance(0.5) ? 10 * rng.between(1, 20) : rng.between(1, 100);
            bought[indexOf(product)] += qty;
            const double drift = rng.real(0.92, 1.08);
            const std::int64_t priceCents =
                std::max<std::int64_t>(1, std::llround(static_cast<double>(product->priceCents) * drift));
            const bool invoiced = unit && invoicedShare > 0 && rng.chance(invoicedShare);
            quantity += qty;
            amountCents += qty * priceCents;

            SqlParams line{rng.guid(), djbh, product->spdm, static_cast<double>(qty), money(priceCents),
                           std::int64_t{invoiced ? 1 : 0}};
            if (invoiced) {
                const std::int64_t invoiceCents =
                    invoiceMarkup ? std::llround(static_cast<double>(priceCents) * 1.03) : priceCents;
                invoicedCents += qty * invoiceCents;
                anyInvoiced = true;
                line.insert(line.end(), {unit->kpdwdm, static_cast<double>(qty), money(invoiceCents),
                                         money(qty * invoiceCents), SqlValue{}, unit->rate});
                book.lastPrices.record(kType, product->spdm, gysdm, static_cast<double>(priceCents) / 100.0,
                                       unit->kpdwdm, static_cast<double>(invoiceCents) / 100.0);
            } else {
                line.insert(line.end(), {SqlValue{}, SqlValue{}, SqlValue{}, SqlValue{}, SqlValue{}, SqlValue{}});
                book.lastPrices.record(kType, product->spdm, gysdm, static_cast<double>(priceCents) / 100.0, {},
                                       std::nullopt);
            }
            lines.add(std::move(line));
        }

        // Half the receipts pay at once, most of those in full (a discount
        // rounding the amount down to ten yuan on some), the others in part.
        std::int64_t paidCents = 0, discountCents = 0;
        SqlValue kmdm, sfkdate;
        if (rng.chance(0.5)) {
            const bool bank = !book.bankAccounts.empty() && rng.chance(0.4);
            kmdm = bank ? rng.pick(book.bankAccounts) : book.cashAccount;
            sfkdate = day;
            if (rng.chance(0.6)) {
                if (rng.chance(0.4) && amountCents % 1000 < amountCents) discountCents = amountCents % 1000;
                paidCents = amountCents - discountCents;
            } else {
                const double share = rng.real(0.2, 0.8);
                paidCents = std::max<std::int64_t>(1, std::llround(static_cast<double>(amountCents) * share));
            }
        }

        const std::string& zydm = rng.pick(book.employees).code;
        // Most goods go into the first warehouse.
        const std::string& ckdm = rng.chance(0.7) ? book.warehouses.front().code : rng.pick(book.warehouses).code;
        const std::string& remark = rng.pick(names::Remarks());
        heads.add({djbh, std::string(kType), day, gysdm, zydm, ckdm, book.operatorCode, kmdm, sfkdate,
                   chosen.front()->spdm, productList, static_cast<double>(quantity), money(amountCents),
                   money(paidCents), 0.0, std::int64_t{anyInvoiced ? 1 : 0}, money(invoicedCents),
                   book.encrypt(remark), 0.0, money(discountCents)});
    }
    lines.flush();
    heads.flush();
    return heads.rows() + lines.rows();
}

}  // namespace orvo::bookgen
