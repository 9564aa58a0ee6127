// What follows the purchases: purchase returns (type 102), later supplier
// payments against the receipts (t02a03, with the head sums a6 and a10) and
// goods and cash rebates (types 103 and 104), each written as its module's
// save leaves it.
//
// Return (as the return module stores it): the number from the day's
// counter; head with supplier, staff member, warehouse and operator, a5 the
// money received back into kmdm on sfkdate (all three NULL when nothing is
// received), a1 the products of the lines in line order joined by "\"
// (repeats kept, no "\" at the end), spdm the first line's product, a2 and a4
// the total quantity and amount, a7 whether a line is invoiced, a8 the total
// of the invoiced lines' invoice amounts, a6 and a10 0, a9 the remark
// encrypted. Lines: an invoiced line holds its invoicing unit, invoice
// quantity a4, price a5, amount a6 and the unit's rate a8; any other line an
// empty invoicing unit and NULL invoice columns; no rebate item.
//
// Payments (as the payments module stores them): for a share of the
// receipts not settled at entry and of the payable openings, one to three
// payments from the cash or a bank account on days after the receipt (none
// after the book's last day), nine in ten debts settled in full by the
// last one, sometimes with a discount (NULL otherwise); the staff member,
// the remark encrypted (AesEncrypt of the empty text when there is none).
// The head's a6 and a10 are then the sums of its stored payments.
//
// Rebates (as the rebate modules store them): one line each. A goods rebate
// (six in ten) brings quantity x price of a product into a warehouse, now and
// then with an invoice (last prices recorded under 103) and a fee paid from
// a money account; its head holds the line's quantity, amount, invoiced
// amount and flag, no product list. A cash rebate holds the rebate amount in
// a4 and, mostly, the amount received into a money account in a5; its line
// names the product and the rebate item. Half the rebate items are the
// target rebate '任务达成'.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

constexpr char kReturn[] = "102";
constexpr char kGoodsRebate[] = "103";
constexpr char kCashRebate[] = "104";

SqlValue money(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

template <typename T>
std::vector<const T*> enabledOf(const std::vector<T>& rows) {
    std::vector<const T*> out;
    for (const auto& r : rows)
        if (r.enabled) out.push_back(&r);
    return out;
}

// A supplier as the receipts draw them (a few get most of the documents)
// and a product of the window that supplier sells.
struct Trade {
    const Partner* supplier;
    std::int64_t windowStart;
};

Trade drawSupplier(Rng& rng, const std::vector<const Partner*>& suppliers, std::int64_t productCount) {
    const double u = rng.real(0, 1);
    const auto at = std::min<std::int64_t>(static_cast<std::int64_t>(u * u * static_cast<double>(suppliers.size())),
                                           static_cast<std::int64_t>(suppliers.size()) - 1);
    return {suppliers[static_cast<std::size_t>(at)],
            SupplierWindowStart(at, static_cast<std::int64_t>(suppliers.size()), productCount)};
}

const Product* drawProduct(Rng& rng, const std::vector<const Product*>& products, const Trade& trade) {
    const auto count = static_cast<std::int64_t>(products.size());
    return products[static_cast<std::size_t>((trade.windowStart + rng.between(0, SupplierWindowSize(count) - 1)) %
                                              count)];
}

std::int64_t drawPrice(Rng& rng, const Product& product) {
    return std::max<std::int64_t>(1, std::llround(static_cast<double>(product.priceCents) * rng.real(0.92, 1.08)));
}

void requireTrade(const BookContext& book, const char* what) {
    if (enabledOf(book.suppliers).empty() || enabledOf(book.products).empty() || book.employees.empty() ||
        book.warehouses.empty() || book.days.empty())
        throw std::runtime_error(std::string(what) + " need suppliers, products, employees, warehouses and days");
}

}  // namespace

std::int64_t WritePurchaseReturns(BookContext& book) {
    const std::int64_t wanted = book.spec.returnLines;
    if (wanted <= 0) return 0;
    requireTrade(book, "purchase returns");
    const auto suppliers = enabledOf(book.suppliers);
    const auto products = enabledOf(book.products);
    Rng rng = book.rng("purchase returns");

    // Mostly one to three lines, now and then up to eight.
    std::vector<int> sizes;
    for (std::int64_t lines = 0; lines < wanted;) {
        const int n = static_cast<int>(
            std::min<std::int64_t>(rng.chance(0.8) ? rng.between(1, 3) : rng.between(4, 8), wanted - lines));
        sizes.push_back(n);
        lines += n;
    }
    const auto dayOf = SortedDays(rng, book, sizes.size());

    BatchInsert heads(book.db,
                      "INSERT INTO t02a01 (djbh, djtypebh, djdate, gysdm, zydm, ckdm, czydm, kmdm, sfkdate, spdm, a1, "
                      "a2, a4, a5, a6, a7, a8, a9, a10)",
                      19);
    BatchInsert lines(book.db, "INSERT INTO t02a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, a8)", 11);

    for (std::size_t r = 0; r < sizes.size(); ++r) {
        const std::string& day = book.days[dayOf[r]];
        const std::string djbh = book.numbers.next(kReturn, day);
        const Trade trade = drawSupplier(rng, suppliers, static_cast<std::int64_t>(products.size()));
        const InvoicingUnit* unit = book.invoicingUnits.empty() ? nullptr : &rng.pick(book.invoicingUnits);

        std::string productList;
        std::int64_t quantity = 0, amountCents = 0, invoicedCents = 0;
        bool anyInvoiced = false;
        const Product* first = nullptr;
        for (int l = 0; l < sizes[r]; ++l) {
            const Product* product = drawProduct(rng, products, trade);
            if (!first) first = product;
            productList += (l ? "\\" : "") + product->spdm;
            const std::int64_t qty = rng.between(1, 20);
            const std::int64_t priceCents = drawPrice(rng, *product);
            quantity += qty;
            amountCents += qty * priceCents;
            SqlParams line{rng.guid(), djbh, product->spdm, static_cast<double>(qty), money(priceCents)};
            if (unit && rng.chance(0.3)) {
                const std::int64_t invoiceCents = priceCents;
                invoicedCents += qty * invoiceCents;
                anyInvoiced = true;
                line.insert(line.end(), {std::int64_t{1}, unit->kpdwdm, static_cast<double>(qty), money(invoiceCents),
                                         money(qty * invoiceCents), unit->rate});
            } else {
                line.insert(line.end(),
                            {std::int64_t{0}, std::string(), SqlValue{}, SqlValue{}, SqlValue{}, SqlValue{}});
            }
            lines.add(std::move(line));
        }

        // A third of the returns are refunded at once, in full.
        SqlValue kmdm, sfkdate, received;
        if (rng.chance(1.0 / 3.0)) {
            kmdm = DrawMoneyAccount(rng, book);
            sfkdate = day;
            received = money(amountCents);
        }
        const std::string& zydm = rng.pick(book.employees).code;
        const std::string& ckdm = rng.chance(0.7) ? book.warehouses.front().code : rng.pick(book.warehouses).code;
        heads.add({djbh, std::string(kReturn), day, trade.supplier->code, zydm, ckdm, book.operatorCode, kmdm, sfkdate,
                   first->spdm, productList, static_cast<double>(quantity), money(amountCents), received, 0.0,
                   std::int64_t{anyInvoiced ? 1 : 0}, money(invoicedCents), book.encrypt(rng.pick(names::Remarks())),
                   0.0});
    }
    lines.flush();
    heads.flush();
    return heads.rows() + lines.rows();
}

std::int64_t WriteSupplierPayments(BookContext& book) {
    const double share = book.spec.paidLaterShare;
    if (share <= 0 || book.days.empty() || book.employees.empty()) return 0;
    Rng rng = book.rng("supplier payments");

    // The receipts as stored and what is left to pay on each, then the
    // payable openings, owed from the book's first day.
    DataSet owed;
    if (book.db.ExeSQL(owed,
                       "SELECT djbh, djdate, amount, settled FROM ("
                       "SELECT 0 AS kind, id, djbh, djdate, round(ifnull(a4, 0) * 100) AS amount, "
                       "CASE WHEN ifnull(kmdm, '') <> '' THEN round((ifnull(a5, 0) + ifnull(a11, 0)) * 100) "
                       "ELSE 0 END AS settled FROM t02a01 WHERE djtypebh = '101' "
                       "UNION ALL SELECT 1, id, djbh, ?, round(ifnull(a4, 0) * ifnull(a5, 0) * 100), 0 FROM t01a19) "
                       "ORDER BY kind, id",
                       SqlParams{book.days.front()}) < 0)
        throw std::runtime_error("cannot read the receipts");

    BatchInsert payments(book.db, "INSERT INTO t02a03 (mxguid, djbh, kmdm, a1, a2, fkdate, zydm, a3)", 8);
    for (owed.first(); !owed.eof(); owed.next()) {
        const std::int64_t open = owed.field("amount").asInteger() - owed.field("settled").asInteger();
        if (open <= 0 || !rng.chance(share)) continue;
        const std::string djbh = owed.field("djbh").asString();
        auto dayIndex = DayIndex(book, owed.field("djdate").asString());

        // One to three payments; nine in ten debts are settled in full. A
        // payment that would fall after the book's last day is not made
        // yet: what it would pay is still owed.
        const int count = static_cast<int>(rng.between(1, 3));
        const bool settle = rng.chance(0.9);
        std::int64_t left = open;
        for (int p = 0; p < count && left > 0; ++p) {
            dayIndex += static_cast<std::size_t>(rng.between(1, 45));
            if (dayIndex >= book.days.size()) break;
            const bool last = p == count - 1;
            std::int64_t paid = 0, discount = 0;
            if (last && settle) {
                if (rng.chance(0.3) && left % 1000 < left) discount = left % 1000;
                paid = left - discount;
            } else {
                paid = std::max<std::int64_t>(1, std::llround(static_cast<double>(left) * rng.real(0.2, 0.6)));
            }
            left -= paid + discount;
            payments.add({rng.guid(), djbh, DrawMoneyAccount(rng, book), discount ? money(discount) : SqlValue{},
                          money(paid), book.days[dayIndex], rng.pick(book.employees).code,
                          book.encrypt(rng.pick(names::Remarks()))});
        }
    }
    payments.flush();
    // The heads keep the sums of their stored payments.
    if (!book.db.ExeSQL("UPDATE t02a01 SET a6 = (SELECT total(p.a2) FROM t02a03 p WHERE p.djbh = t02a01.djbh), "
                        "a10 = (SELECT total(p.a1) FROM t02a03 p WHERE p.djbh = t02a01.djbh) "
                        "WHERE djbh IN (SELECT djbh FROM t02a03)"))
        throw std::runtime_error("cannot keep the heads' payment sums");
    return payments.rows();
}

std::int64_t WriteSupplierRebates(BookContext& book) {
    const std::int64_t wanted = book.spec.rebates;
    if (wanted <= 0) return 0;
    requireTrade(book, "rebates");
    const auto suppliers = enabledOf(book.suppliers);
    const auto products = enabledOf(book.products);
    Rng rng = book.rng("supplier rebates");

    std::vector<bool> goods(static_cast<std::size_t>(wanted));
    for (std::size_t i = 0; i < goods.size(); ++i) goods[i] = rng.chance(0.6);
    const auto dayOf = SortedDays(rng, book, goods.size());

    BatchInsert heads(book.db,
                      "INSERT INTO t02a01 (djbh, djtypebh, djdate, gysdm, zydm, ckdm, czydm, kmdm, sfkdate, spdm, "
                      "a2, a4, a5, a6, a7, a8, a9, a10)",
                      18);
    BatchInsert lines(book.db, "INSERT INTO t02a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, a7, a8)", 12);

    for (std::size_t r = 0; r < goods.size(); ++r) {
        const std::string& day = book.days[dayOf[r]];
        const std::string type = goods[r] ? kGoodsRebate : kCashRebate;
        const std::string djbh = book.numbers.next(type, day);
        const Trade trade = drawSupplier(rng, suppliers, static_cast<std::int64_t>(products.size()));
        const Product* product = drawProduct(rng, products, trade);
        const std::string item = rng.chance(0.5) ? "任务达成" : "促销返利";
        const std::string& zydm = rng.pick(book.employees).code;
        const SqlValue remark = book.encrypt(rng.pick(names::Remarks()));

        if (goods[r]) {
            const std::int64_t qty = rng.between(1, 50);
            const std::int64_t priceCents = drawPrice(rng, *product);
            const InvoicingUnit* unit =
                !book.invoicingUnits.empty() && rng.chance(0.3) ? &rng.pick(book.invoicingUnits) : nullptr;
            std::int64_t invoicedCents = 0;
            SqlParams line{rng.guid(), djbh, product->spdm, static_cast<double>(qty), money(priceCents)};
            if (unit) {
                const std::int64_t invoiceCents = std::llround(static_cast<double>(priceCents) * 1.03);
                invoicedCents = qty * invoiceCents;
                line.insert(line.end(), {std::int64_t{1}, unit->kpdwdm, static_cast<double>(qty), money(invoiceCents),
                                         money(invoicedCents), item, unit->rate});
                book.lastPrices.record(kGoodsRebate, product->spdm, trade.supplier->code,
                                       static_cast<double>(priceCents) / 100.0, unit->kpdwdm,
                                       static_cast<double>(invoiceCents) / 100.0);
            } else {
                line.insert(line.end(), {std::int64_t{0}, SqlValue{}, SqlValue{}, SqlValue{}, SqlValue{}, item,
                                         SqlValue{}});
            }
            lines.add(std::move(line));
            // A fee paid with a third of them.
            SqlValue kmdm, sfkdate, fee;
            if (rng.chance(1.0 / 3.0)) {
                kmdm = DrawMoneyAccount(rng, book);
                sfkdate = day;
                fee = money(rng.between(100, 5000));
            }
            const std::string& ckdm = book.warehouses.front().code;
            heads.add({djbh, type, day, trade.supplier->code, zydm, ckdm, book.operatorCode, kmdm, sfkdate,
                       product->spdm, static_cast<double>(qty), money(qty * priceCents), fee, 0.0,
                       std::int64_t{unit ? 1 : 0}, money(invoicedCents), remark, 0.0});
        } else {
            lines.add({rng.guid(), djbh, product->spdm, SqlValue{}, SqlValue{}, std::int64_t{0}, SqlValue{},
                       SqlValue{}, SqlValue{}, SqlValue{}, item, SqlValue{}});
            const std::int64_t rebateCents = 100 * rng.between(100, 5000);
            // Most cash rebates are received at once, in full.
            SqlValue kmdm, sfkdate, received;
            if (rng.chance(0.8)) {
                kmdm = DrawMoneyAccount(rng, book);
                sfkdate = day;
                received = money(rebateCents);
            }
            heads.add({djbh, type, day, trade.supplier->code, zydm, SqlValue{}, book.operatorCode, kmdm, sfkdate,
                       product->spdm, SqlValue{}, money(rebateCents), received, 0.0, std::int64_t{0}, SqlValue{},
                       remark, 0.0});
        }
    }
    lines.flush();
    heads.flush();
    return heads.rows() + lines.rows();
}

}  // namespace orvo::bookgen
