// Stock documents: transfers between warehouses (601) and into a
// customer's stock (602), losses (701) and overflows (702), each written as
// its module's save leaves it.
//
// Transfer (t03a10/t03a11): the number from the day's counter of its type;
// head with the handling employee, the source warehouse (outckdm), the
// destination warehouse or, for a distribution transfer, the customer
// (inckkhdm), the operator who saved it, spdm the first line's product, a1
// the distinct products of the lines in line order, each followed by "\",
// a2 the remark encrypted. Lines: a GUID key, the product and its quantity.
// Seven in ten transfers go between two warehouses (when the book has two),
// the others into an enabled customer's stock.
//
// Loss and overflow (t03a12/t03a13): the number from the day's counter of
// its type; head with the warehouse, the handling employee, the operator,
// a1 the distinct products of the lines in line order, each followed by
// "\", a4 the remark encrypted; a loss's a2 and a3 list the customers and
// the employees its lines name the same way, an overflow's stay NULL (the
// page sends none). Lines: a GUID key, the product, its quantity, its
// valuation price a2 (the product's usual price stands for the month's unit
// cost the page sends), on a loss now and then a customer, and an employee.
// Seven in ten are losses.
#include <algorithm>
#include <stdexcept>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

template <typename T>
std::vector<const T*> enabledOf(const std::vector<T>& rows) {
    std::vector<const T*> out;
    for (const auto& r : rows)
        if (r.enabled) out.push_back(&r);
    return out;
}

// Document sizes adding up to `wanted` lines, mostly one to five lines.
std::vector<int> drawSizes(Rng& rng, std::int64_t wanted, int most) {
    std::vector<int> sizes;
    for (std::int64_t lines = 0; lines < wanted;) {
        const int n = static_cast<int>(std::min<std::int64_t>(rng.between(1, most), wanted - lines));
        sizes.push_back(n);
        lines += n;
    }
    return sizes;
}

// "a\b\" of the distinct codes in first-seen order; empty codes left out.
void listCode(std::string& list, std::vector<std::string>& seen, const std::string& code) {
    if (code.empty() || std::find(seen.begin(), seen.end(), code) != seen.end()) return;
    seen.push_back(code);
    list += code + "\\";
}

std::int64_t WriteTransfers(BookContext& book, const std::vector<const Product*>& products,
                            const std::vector<const Partner*>& customers) {
    Rng rng = book.rng("stock transfers");
    const auto sizes = drawSizes(rng, book.spec.transferLines, 5);
    const auto days = SortedDays(rng, book, sizes.size());
    BatchInsert heads(book.db,
                      "INSERT INTO t03a10 (djbh, djtypebh, djdate, zydm, outckdm, inckkhdm, spdm, a1, czydm, a2)", 10);
    BatchInsert lines(book.db, "INSERT INTO t03a11 (mxguid, djbh, spdm, a1)", 4);
    const bool betweenWarehouses = book.warehouses.size() >= 2;
    for (std::size_t d = 0; d < sizes.size(); ++d) {
        const bool intoCustomer = !betweenWarehouses || (!customers.empty() && rng.chance(0.3));
        if (intoCustomer && customers.empty()) continue;
        const std::string type = intoCustomer ? "602" : "601";
        const std::string& day = book.days[days[d]];
        const std::string djbh = book.numbers.next(type, day);
        const auto from = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(book.warehouses.size()) - 1));
        std::string to;
        if (intoCustomer) {
            to = rng.pick(customers)->code;
        } else {
            auto other = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(book.warehouses.size()) - 2));
            if (other >= from) ++other;
            to = book.warehouses[other].code;
        }
        std::string list;
        std::vector<std::string> seen;
        for (int l = 0; l < sizes[d]; ++l) {
            const Product* product = rng.pick(products);
            listCode(list, seen, product->spdm);
            lines.add({rng.guid(), djbh, product->spdm, static_cast<double>(rng.between(1, 50))});
        }
        heads.add({djbh, type, day, rng.pick(book.employees).code, book.warehouses[from].code, to, seen.front(), list,
                   book.operatorCode, book.encrypt(rng.pick(names::Remarks()))});
    }
    lines.flush();
    heads.flush();
    return heads.rows() + lines.rows();
}

std::int64_t WriteAdjustments(BookContext& book, const std::vector<const Product*>& products,
                              const std::vector<const Partner*>& customers) {
    Rng rng = book.rng("losses and overflows");
    const auto sizes = drawSizes(rng, book.spec.stockAdjustmentLines, 4);
    const auto days = SortedDays(rng, book, sizes.size());
    BatchInsert heads(book.db, "INSERT INTO t03a12 (djbh, djtypebh, djdate, ckdm, zydm, czydm, a1, a2, a3, a4)", 10);
    BatchInsert lines(book.db, "INSERT INTO t03a13 (mxguid, djbh, spdm, a1, a2, khdm, zydm)", 7);
    for (std::size_t d = 0; d < sizes.size(); ++d) {
        const bool loss = rng.chance(0.7);
        const std::string type = loss ? "701" : "702";
        const std::string& day = book.days[days[d]];
        const std::string djbh = book.numbers.next(type, day);
        std::string productList, customerList, staffList;
        std::vector<std::string> seenProducts, seenCustomers, seenStaff;
        for (int l = 0; l < sizes[d]; ++l) {
            const Product* product = rng.pick(products);
            const std::string zydm = rng.pick(book.employees).code;
            SqlValue khdm;
            if (loss && !customers.empty() && rng.chance(0.4)) {
                khdm = rng.pick(customers)->code;
                listCode(customerList, seenCustomers, std::get<std::string>(khdm));
            }
            listCode(productList, seenProducts, product->spdm);
            if (loss) listCode(staffList, seenStaff, zydm);
            lines.add({rng.guid(), djbh, product->spdm, static_cast<double>(rng.between(1, loss ? 10 : 5)),
                       static_cast<double>(product->priceCents) / 100.0, khdm, zydm});
        }
        heads.add({djbh, type, day, rng.pick(book.warehouses).code, rng.pick(book.employees).code,
                   book.operatorCode, productList, loss ? SqlValue{customerList} : SqlValue{},
                   loss ? SqlValue{staffList} : SqlValue{}, book.encrypt(rng.pick(names::Remarks()))});
    }
    lines.flush();
    heads.flush();
    return heads.rows() + lines.rows();
}

}  // namespace

std::int64_t WriteStockDocuments(BookContext& book) {
    if (book.spec.transferLines <= 0 && book.spec.stockAdjustmentLines <= 0) return 0;
    const auto products = enabledOf(book.products);
    const auto customers = enabledOf(book.customers);
    if (products.empty() || book.employees.empty() || book.warehouses.empty() || book.days.empty())
        throw std::runtime_error("stock documents need products, employees, warehouses and days");
    std::int64_t rows = 0;
    if (book.spec.transferLines > 0) rows += WriteTransfers(book, products, customers);
    if (book.spec.stockAdjustmentLines > 0) rows += WriteAdjustments(book, products, customers);
    return rows;
}

}  // namespace orvo::bookgen
