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
// Amounts are summed in cents, so a head's totals are exactly its lines'.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

constexpr char kType[] = "101";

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

std::int64_t WritePurchaseReceipts(BookContext& book) {
    const std::int64_t wanted = book.spec.purchaseLines;
    if (wanted <= 0) return 0;
    const auto suppliers = enabledOf(book.suppliers);
    const auto products = enabledOf(book.products);
    if (suppliers.empty() || products.empty() || book.employees.empty() || book.warehouses.empty() ||
        book.days.empty())
        throw std::runtime_error("purchase receipts need suppliers, products, employees, warehouses and days");

    Rng rng = book.rng("purchase receipts");

    // The receipts' sizes, then their days in order: numbers count up
    // through each day as the receipts are keyed.
    std::vector<int> sizes;
    for (std::int64_t lines = 0; lines < wanted;) {
        const int n = static_cast<int>(std::min<std::int64_t>(drawLineCount(rng), wanted - lines));
        sizes.push_back(n);
        lines += n;
    }
    std::vector<std::size_t> dayOf(sizes.size());
    for (auto& d : dayOf) d = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(book.days.size()) - 1));
    std::sort(dayOf.begin(), dayOf.end());

    // Each supplier sells a window of the products.
    const auto productCount = static_cast<std::int64_t>(products.size());
    const std::int64_t window = std::min<std::int64_t>(productCount, std::max<std::int64_t>(20, productCount / 100));

    BatchInsert heads(book.db,
                      "INSERT INTO t02a01 (djbh, djtypebh, djdate, gysdm, zydm, ckdm, czydm, kmdm, sfkdate, spdm, a1, "
                      "a2, a4, a5, a6, a7, a8, a9, a10, a11)",
                      20);
    BatchInsert lines(book.db,
                      "INSERT INTO t02a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, a7, a8)", 12);

    for (std::size_t r = 0; r < sizes.size(); ++r) {
        const std::string& day = book.days[dayOf[r]];
        const std::string djbh = book.numbers.next(kType, day);

        // A few suppliers get most of the receipts.
        const double u = rng.real(0, 1);
        const auto supplierAt = static_cast<std::int64_t>(u * u * static_cast<double>(suppliers.size()));
        const std::string& gysdm = suppliers[static_cast<std::size_t>(supplierAt)]->code;
        const std::int64_t windowStart = (supplierAt * 7919) % productCount;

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
            const Product* product = nullptr;
            if (!chosen.empty() && rng.chance(0.03)) {
                product = rng.pick(chosen);  // the same product on a second line
            } else {
                for (int attempt = 0; attempt < 4; ++attempt) {
                    product = products[static_cast<std::size_t>((windowStart + rng.between(0, window - 1)) %
                                                                productCount)];
                    if (std::find(chosen.begin(), chosen.end(), product) == chosen.end()) break;
                }
            }
            if (std::find(chosen.begin(), chosen.end(), product) == chosen.end())
                productList += product->spdm + "\\";
            chosen.push_back(product);

            const std::int64_t qty = rng.chance(0.5) ? 10 * rng.between(1, 20) : rng.between(1, 100);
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
