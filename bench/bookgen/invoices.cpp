// Invoices: input invoices (801) with their deductions and output invoices
// (802), each written as its module's save leaves it.
//
// Input invoice (t04a01/t04a02): the number from the day's counter; head
// with the invoice number printed on the supplier's invoice (fpbh, unique
// among input invoices), its date fprq (the document's day or up to ten
// days before, within the book), an enabled supplier, an invoicing unit,
// the operator, the flag sfzjgp (eight in ten set), a1 the lines' quantity x
// price, status zt, the remark encrypted. Lines: a GUID key, the product,
// its quantity and unit price. The last prices record the supplier's unit
// price of each product and the unit it invoices (type 801, invoice price
// untouched). About nine in ten invoices older than three weeks are
// deducted: one t04a03 row with a deduction day up to a month later
// (within the book), the unit's deduction rate and rate x amount as the
// deduction page proposes it, and status "1"; the others stay "0".
//
// Output invoice (t04a11/t04a12): the number from the day's counter; head
// with the invoice number (unique among output invoices), the issuing
// unit, the output-tax rate kpsl as the unit holds it (0.13), an enabled
// customer, the flag sffxskp (one in ten set), a1 the lines' quantity x
// price, status "0" (one in ten "1"), the remark encrypted, the operator.
// Lines: a GUID key, the product, its quantity and unit price. The last
// prices record the customer's price of each product as unit and invoice
// price with the unit (type 802), and the customer's own row (empty
// product) the unit last used.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

constexpr char kInputInvoice[] = "801";
constexpr char kOutputInvoice[] = "802";
constexpr double kOutputRate = 0.13;  // a11 of every unit the generator writes

double money(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

template <typename T>
std::vector<const T*> enabledOf(const std::vector<T>& rows) {
    std::vector<const T*> out;
    for (const auto& r : rows)
        if (r.enabled) out.push_back(&r);
    return out;
}

// Invoice sizes adding up to `wanted` lines, one to six lines each.
std::vector<int> drawSizes(Rng& rng, std::int64_t wanted) {
    std::vector<int> sizes;
    for (std::int64_t lines = 0; lines < wanted;) {
        const int n = static_cast<int>(std::min<std::int64_t>(rng.between(1, 6), wanted - lines));
        sizes.push_back(n);
        lines += n;
    }
    return sizes;
}

// Eight-digit invoice numbers, each of a series once: the invoice's count
// scrambled by a multiplier prime to 10^8.
std::string invoiceNumber(std::int64_t count) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lld", static_cast<long long>((count * 7919 + 24601) % 100000000));
    return text;
}

std::int64_t WriteInputInvoices(BookContext& book, const std::vector<const Product*>& products,
                                const std::vector<const Partner*>& suppliers) {
    Rng rng = book.rng("input invoices");
    const auto sizes = drawSizes(rng, book.spec.inputInvoiceLines);
    const auto days = SortedDays(rng, book, sizes.size());
    const auto lastDay = static_cast<std::int64_t>(book.days.size()) - 1;
    BatchInsert heads(book.db,
                      "INSERT INTO t04a01 (djbh, djtypebh, djdate, fpbh, fprq, gysdm, kpdwdm, czydm, sfzjgp, a1, zt, "
                      "a2)",
                      12);
    BatchInsert lines(book.db, "INSERT INTO t04a02 (mxguid, djbh, spdm, a1, a2)", 5);
    BatchInsert deductions(book.db, "INSERT INTO t04a03 (djbh, dkdate, a1, a2)", 4);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto dayIndex = static_cast<std::int64_t>(days[i]);
        const std::string& day = book.days[days[i]];
        const std::string djbh = book.numbers.next(kInputInvoice, day);
        const std::string& fprq = book.days[static_cast<std::size_t>(std::max<std::int64_t>(0, dayIndex - rng.between(0, 10)))];
        const Partner* supplier = rng.pick(suppliers);
        const InvoicingUnit& unit = rng.pick(book.invoicingUnits);
        std::int64_t amountCents = 0;
        for (int l = 0; l < sizes[i]; ++l) {
            const Product* product = rng.pick(products);
            const std::int64_t qty = rng.between(1, 50);
            const std::int64_t priceCents =
                std::max<std::int64_t>(1, std::llround(static_cast<double>(product->priceCents) * rng.real(0.92, 1.08)));
            amountCents += qty * priceCents;
            lines.add({rng.guid(), djbh, product->spdm, static_cast<double>(qty), money(priceCents)});
            book.lastPrices.record(kInputInvoice, product->spdm, supplier->code, money(priceCents), unit.kpdwdm,
                                   std::nullopt);
        }
        const bool deducted = dayIndex + 21 <= lastDay && rng.chance(0.9);
        if (deducted) {
            const std::string& dkdate = book.days[static_cast<std::size_t>(std::min(lastDay, dayIndex + rng.between(0, 30)))];
            deductions.add({djbh, dkdate, unit.rate, unit.rate * money(amountCents)});
        }
        heads.add({djbh, kInputInvoice, day, invoiceNumber(static_cast<std::int64_t>(i) + 1), fprq, supplier->code,
                   unit.kpdwdm, book.operatorCode, std::int64_t{rng.chance(0.8) ? 1 : 0}, money(amountCents),
                   std::string(deducted ? "1" : "0"), book.encrypt(rng.pick(names::Remarks()))});
    }
    lines.flush();
    heads.flush();
    deductions.flush();
    return heads.rows() + lines.rows() + deductions.rows();
}

std::int64_t WriteOutputInvoices(BookContext& book, const std::vector<const Product*>& products,
                                 const std::vector<const Partner*>& customers) {
    Rng rng = book.rng("output invoices");
    const auto sizes = drawSizes(rng, book.spec.outputInvoiceLines);
    const auto days = SortedDays(rng, book, sizes.size());
    BatchInsert heads(book.db,
                      "INSERT INTO t04a11 (djbh, djtypebh, djdate, fpbh, kpdwdm, kpsl, khdm, sffxskp, a1, zt, a2, "
                      "czydm)",
                      12);
    BatchInsert lines(book.db, "INSERT INTO t04a12 (mxguid, djbh, spdm, a1, a2)", 5);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string& day = book.days[days[i]];
        const std::string djbh = book.numbers.next(kOutputInvoice, day);
        const Partner* customer = rng.pick(customers);
        const InvoicingUnit& unit = rng.pick(book.invoicingUnits);
        std::int64_t amountCents = 0;
        for (int l = 0; l < sizes[i]; ++l) {
            const Product* product = rng.pick(products);
            const std::int64_t qty = rng.between(1, 50);
            const std::int64_t priceCents =
                std::max<std::int64_t>(1, std::llround(static_cast<double>(product->priceCents) * rng.real(1.05, 1.3)));
            amountCents += qty * priceCents;
            book.lastPrices.record(kOutputInvoice, product->spdm, customer->code, money(priceCents), unit.kpdwdm,
                                   money(priceCents));
            lines.add({rng.guid(), djbh, product->spdm, static_cast<double>(qty), money(priceCents)});
        }
        book.lastPrices.record(kOutputInvoice, "", customer->code, std::nullopt, unit.kpdwdm, std::nullopt);
        heads.add({djbh, kOutputInvoice, day, invoiceNumber(static_cast<std::int64_t>(i) + 1), unit.kpdwdm,
                   kOutputRate, customer->code, std::int64_t{rng.chance(0.1) ? 1 : 0}, money(amountCents),
                   std::string(rng.chance(0.1) ? "1" : "0"), book.encrypt(rng.pick(names::Remarks())), book.operatorCode});
    }
    lines.flush();
    heads.flush();
    return heads.rows() + lines.rows();
}

}  // namespace

std::int64_t WriteInvoices(BookContext& book) {
    if (book.spec.inputInvoiceLines <= 0 && book.spec.outputInvoiceLines <= 0) return 0;
    const auto products = enabledOf(book.products);
    if (products.empty() || book.invoicingUnits.empty() || book.days.empty())
        throw std::runtime_error("invoices need products, invoicing units and days");
    std::int64_t rows = 0;
    if (book.spec.inputInvoiceLines > 0) {
        const auto suppliers = enabledOf(book.suppliers);
        if (suppliers.empty()) throw std::runtime_error("input invoices need suppliers");
        rows += WriteInputInvoices(book, products, suppliers);
    }
    if (book.spec.outputInvoiceLines > 0) {
        const auto customers = enabledOf(book.customers);
        if (customers.empty()) throw std::runtime_error("output invoices need customers");
        rows += WriteOutputInvoices(book, products, customers);
    }
    return rows;
}

}  // namespace orvo::bookgen
