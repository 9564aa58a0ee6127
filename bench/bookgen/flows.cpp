// Flow documents (401): what distributor customers report having passed on
// of one product, heads in t03a08, lines in t03a09, the distributors'
// opening stock in t01a27, the last flow prices in t01a31 and the day's
// number counters, as the flow document's save leaves them.
//
// Head: the number from the day's counter; the reporting distributor (one
// of a fixed fifth of the enabled customers), the product, the operator who
// keyed it and the remark encrypted. Line: a GUID key; the delivery date,
// up to 30 days before the document's date and not before the book's first
// day; the downstream customer (another enabled customer); lx "0" to a
// terminal (mostly) or "1" to a further distributor; quantity a1 (whole,
// 1 to 60), unit price a2 (cents, the product's usual price with a
// margin); the salesman of the delivery. One to ten lines a document.
//
// Opening stock: the first document of a distributor and product states
// it, the later ones send it again unchanged, so t01a27 holds one row per
// pair with that first value. Each line's price is the last flow price of
// the product for its downstream customer. The book has no accrual or
// commission rules, so the rule engine derives nothing from the documents.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

constexpr char kFlow[] = "401";

}  // namespace

std::int64_t WriteFlowDocuments(BookContext& book) {
    if (book.spec.flowLines <= 0) return 0;
    std::vector<const Product*> products;
    for (const auto& p : book.products)
        if (p.enabled) products.push_back(&p);
    std::vector<const Partner*> customers;
    for (const auto& c : book.customers)
        if (c.enabled) customers.push_back(&c);
    if (products.empty() || customers.size() < 2 || book.employees.empty() || book.days.empty())
        throw std::runtime_error("flow documents need products, two customers, employees and days");
    std::vector<const Partner*> distributors;
    for (std::size_t i = 0; i < customers.size(); i += 5) distributors.push_back(customers[i]);

    Rng rng = book.rng("flow documents");
    // The documents' days, in date order, one to ten lines each.
    std::vector<std::pair<std::size_t, int>> documents;
    for (std::int64_t left = book.spec.flowLines; left > 0;) {
        const int lines = static_cast<int>(std::min<std::int64_t>(left, rng.between(1, 10)));
        documents.emplace_back(static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(book.days.size()) - 1)),
                               lines);
        left -= lines;
    }
    std::sort(documents.begin(), documents.end());

    BatchInsert heads(book.db, "INSERT INTO t03a08 (djbh, djtypebh, djdate, khdm, spdm, czydm, a1)", 7);
    BatchInsert lines(book.db, "INSERT INTO t03a09 (mxguid, djbh, psdate, khdm, lx, a1, a2, zydm)", 8);
    std::map<std::pair<std::string, std::string>, double> openings;
    for (const auto& [dayIndex, count] : documents) {
        const std::string& day = book.days[dayIndex];
        const std::string djbh = book.numbers.next(kFlow, day);
        const Partner& distributor = *rng.pick(distributors);
        const Product& product = *rng.pick(products);
        for (int n = 0; n < count; ++n) {
            const auto back = static_cast<std::size_t>(rng.between(0, std::min<std::int64_t>(30, dayIndex)));
            auto pick = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(customers.size()) - 1));
            if (customers[pick] == &distributor) pick = (pick + 1) % customers.size();
            const Partner* to = customers[pick];
            const double price =
                static_cast<double>(std::max<std::int64_t>(
                    1, std::llround(static_cast<double>(product.priceCents) * rng.real(1.1, 1.35)))) /
                100.0;
            const std::string& zydm = rng.pick(book.employees).code;
            lines.add({rng.guid(), djbh, book.days[dayIndex - back], to->code, rng.chance(0.8) ? "0" : "1",
                       static_cast<double>(rng.between(1, 60)), price, zydm});
            book.lastPrices.record(kFlow, product.spdm, to->code, price, "", std::nullopt);
        }
        openings.emplace(std::make_pair(distributor.code, product.spdm), static_cast<double>(rng.between(0, 500)));
        heads.add({djbh, kFlow, day, distributor.code, product.spdm, book.operatorCode,
                   book.encrypt(rng.pick(names::Remarks()))});
    }
    lines.flush();
    heads.flush();
    BatchInsert stock(book.db, "INSERT INTO t01a27 (khdm, spdm, a1)", 3);
    for (const auto& [pair, quantity] : openings) stock.add({pair.first, pair.second, quantity});
    stock.flush();
    return heads.rows() + lines.rows() + stock.rows();
}

}  // namespace orvo::bookgen
