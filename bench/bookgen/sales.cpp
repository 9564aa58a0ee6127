// Sales and sales returns: terminal sales (201) and distribution sales
// (202) with their returns (203), heads in t03a01, lines in t03a02, the
// last sales prices in t01a31, the carrier last named for each customer in
// t03a03 and the day's number counters, as the sales and return saves
// leave them.
//
// Sale head: the number from the day's counter of its type; the customer,
// the salesman, the warehouse the goods leave (ckkhdm) and the operator who
// keyed it; xslx "0" terminal, "1" distribution; spdm the first line's
// product; a1 every line's product in line order joined by "\" (repeats
// kept, no "\" at the end); a2 the total quantity, a3 the total amount, a4
// whether a line is invoiced, a5 the invoiced amount (invoice quantity x
// invoice price); a6, sfkdate and kmdm NULL; a7 the remark encrypted; ysdw
// and ysdh the carrier and waybill on the documents that name one, NULL
// otherwise.
//
// Sale line: a GUID key; quantity a1 (whole), unit price a2 (cents, the
// product's usual price with a margin); a3 whether it is invoiced; an
// invoiced line holds the invoicing unit, the invoice quantity a4 (the
// quantity), invoice price a5 and the output-tax rate a6 (0.13); the others
// an empty invoicing unit and NULL invoice columns; zydm the line's
// salesman (mostly the head's, now and then another or none).
//
// Return: a return of one to three lines of an earlier sale, to the same
// customer and warehouse, one to thirty days after it: the head as a
// sale's without type kind, carrier and waybill; a6 the refund with its
// money account kmdm and day sfkdate on the returns refunded at once (all
// three NULL otherwise). Return lines as sale lines.
//
// Sales follow the stock roughly: the documents are written day by day and
// a line takes a product the warehouses hold on that day (receipts,
// returns to suppliers, rebates, stock openings, losses and overflows and
// the distribution transfers that left, as IODepotDetails gives them),
// selling no more than is held; when no product at hand is found after a
// few tries the line sells anyway. Later years are busier than earlier
// ones. Amounts are summed in cents, so a head's totals are exactly its
// lines'.
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

constexpr char kTerminal[] = "201";
constexpr char kDistribution[] = "202";
constexpr char kReturn[] = "203";
constexpr double kOutputRate = 0.13;

SqlValue money(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

template <typename T>
std::vector<const T*> enabledOf(const std::vector<T>& rows) {
    std::vector<const T*> out;
    for (const auto& r : rows)
        if (r.enabled) out.push_back(&r);
    return out;
}

// Lines of one sale: mostly about eight, now and then anything up to 30.
int drawLineCount(Rng& rng) {
    if (rng.chance(0.85)) return 1 + std::binomial_distribution<int>(19, 7.0 / 19.0)(rng.engine());
    return static_cast<int>(rng.between(1, 30));
}

const std::vector<std::string>& Carriers() {
    static const std::vector<std::string> carriers = {"顺丰速运", "中通快递", "德邦物流", "京东物流", "自提"};
    return carriers;
}

// What a sale sold, kept for the returns that follow it.
struct SoldLine {
    std::uint32_t product;
    std::int32_t quantity;
    std::int64_t priceCents;
};
struct Sold {
    std::size_t day;
    std::size_t customer;
    std::size_t warehouse;
    std::size_t salesman;
    std::size_t firstLine;
    int lines;
};

// Each product's stock change per day, from the stock movements already in
// the book (warehouses only: a distribution transfer counts as leaving).
std::vector<std::vector<std::pair<std::uint32_t, double>>> StockChanges(
    BookContext& book, const std::vector<const Product*>& products) {
    std::unordered_map<std::string, std::uint32_t> index;
    for (std::uint32_t p = 0; p < products.size(); ++p) index.emplace(products[p]->spdm, p);
    std::vector<std::vector<std::pair<std::uint32_t, double>>> changes(book.days.size() + 1);
    DataSet moves;
    if (book.db.ExeSQL(moves,
                       "SELECT djdate, spdm, total(sl) AS sl FROM IODepotDetails "
                       "WHERE ykyr = 0 AND djtypebh <> '601' GROUP BY djdate, spdm") < 0)
        throw std::runtime_error("cannot read the stock movements");
    for (moves.first(); !moves.eof(); moves.next()) {
        const auto product = index.find(moves.field("spdm").asString());
        if (product == index.end()) continue;
        // Openings and anything before the first day count from the start.
        const auto at = std::lower_bound(book.days.begin(), book.days.end(), moves.field("djdate").asString());
        changes[static_cast<std::size_t>(at - book.days.begin())].emplace_back(product->second,
                                                                              moves.field("sl").asFloat());
    }
    return changes;
}

class SalesWriter {
public:
    explicit SalesWriter(BookContext& book)
        : book_(book),
          products_(enabledOf(book.products)),
          customers_(enabledOf(book.customers)),
          rng_(book.rng("sales")),
          heads_(book.db,
                 "INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm, zydm, czydm, ckkhdm, xslx, spdm, a1, a2, a3, a4, "
                 "a5, a6, sfkdate, kmdm, a7, ysdw, ysdh)",
                 20),
          lines_(book.db, "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, zydm)", 11) {}

    std::int64_t writeSales(std::int64_t wanted);
    std::int64_t writeReturns(std::int64_t wanted);
    std::int64_t writeCarriers();
    std::int64_t rows() const { return heads_.rows() + lines_.rows(); }
    void flush() {
        lines_.flush();
        heads_.flush();
    }

private:
    // A product for a line of the customer's sale on the day: mostly one of
    // the customer's usual products, one the warehouses hold if any is found.
    std::uint32_t drawProduct(std::size_t customer) {
        const auto count = static_cast<std::int64_t>(products_.size());
        const std::int64_t window = std::min<std::int64_t>(count, std::max<std::int64_t>(30, count / 100));
        const std::int64_t start = (static_cast<std::int64_t>(customer) * 7919) % count;
        std::uint32_t product = 0;
        for (int attempt = 0; attempt < 8; ++attempt) {
            product = static_cast<std::uint32_t>(rng_.chance(0.6) ? (start + rng_.between(0, window - 1)) % count
                                                                   : rng_.between(0, count - 1));
            if (stock_[product] >= 1) break;
        }
        return product;
    }

    BookContext& book_;
    std::vector<const Product*> products_;
    std::vector<const Partner*> customers_;
    Rng rng_;
    BatchInsert heads_;
    BatchInsert lines_;
    std::vector<double> stock_;
    std::vector<Sold> sold_;
    std::vector<SoldLine> soldLines_;
    std::unordered_map<std::size_t, std::string> carrierOf_;  // customer -> last carrier
};

std::int64_t SalesWriter::writeSales(std::int64_t wanted) {
    if (wanted <= 0) return 0;
    // The sales' sizes, then their days in order, later days drawn more often.
    std::vector<int> sizes;
    for (std::int64_t n = 0; n < wanted;) {
        const int size = static_cast<int>(std::min<std::int64_t>(drawLineCount(rng_), wanted - n));
        sizes.push_back(size);
        n += size;
    }
    const auto dayCount = static_cast<double>(book_.days.size());
    std::vector<std::size_t> dayOf(sizes.size());
    for (auto& d : dayOf)
        d = std::min(book_.days.size() - 1, static_cast<std::size_t>(std::sqrt(rng_.real(0, 1)) * dayCount));
    std::sort(dayOf.begin(), dayOf.end());

    stock_.assign(products_.size(), 0);
    const auto changes = StockChanges(book_, products_);
    std::size_t appliedUpTo = 0;  // days whose stock changes are in stock_
    const auto& units = book_.invoicingUnits;

    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const std::size_t day = dayOf[s];
        for (; appliedUpTo <= day; ++appliedUpTo)
            for (const auto& [product, quantity] : changes[appliedUpTo]) stock_[product] += quantity;
        const std::string& date = book_.days[day];
        const bool distribution = rng_.chance(0.3);
        const char* type = distribution ? kDistribution : kTerminal;
        const std::string djbh = book_.numbers.next(type, date);

        // A few customers get most of the sales.
        const double u = rng_.real(0, 1);
        const auto customer = std::min(customers_.size() - 1,
                                       static_cast<std::size_t>(u * u * static_cast<double>(customers_.size())));
        const std::string& khdm = customers_[customer]->code;
        const auto salesman = static_cast<std::size_t>(
            rng_.between(0, static_cast<std::int64_t>(book_.employees.size()) - 1));
        const std::string& zydm = book_.employees[salesman].code;
        const auto warehouse = rng_.chance(0.7) ? std::size_t{0}
                                                : static_cast<std::size_t>(rng_.between(
                                                      0, static_cast<std::int64_t>(book_.warehouses.size()) - 1));

        // Two in five sales come without invoice, a third wholly invoiced,
        // the rest in part.
        const double mode = rng_.real(0, 1);
        const double invoicedShare = mode < 0.4 ? 0.0 : mode < 0.73 ? 1.0 : 0.5;
        const InvoicingUnit* unit = units.empty() ? nullptr : &rng_.pick(units);

        sold_.push_back({day, customer, warehouse, salesman, soldLines_.size(), sizes[s]});
        std::string productList;
        std::int64_t quantity = 0, amountCents = 0, invoicedCents = 0;
        bool anyInvoiced = false;
        for (int l = 0; l < sizes[s]; ++l) {
            const std::uint32_t p = drawProduct(customer);
            const Product& product = *products_[p];
            std::int64_t qty = rng_.chance(0.6) ? rng_.between(1, 10) : rng_.between(1, 40);
            if (stock_[p] >= 1) qty = std::min<std::int64_t>(qty, static_cast<std::int64_t>(stock_[p]));
            stock_[p] -= static_cast<double>(qty);
            const std::int64_t priceCents =
                std::max<std::int64_t>(1, std::llround(static_cast<double>(product.priceCents) * rng_.real(1.1, 1.35)));
            const bool invoiced = unit && invoicedShare > 0 && rng_.chance(invoicedShare);
            quantity += qty;
            amountCents += qty * priceCents;
            productList += (l ? "\\" : "") + product.spdm;
            soldLines_.push_back({p, static_cast<std::int32_t>(qty), priceCents});

            // The line's salesman: mostly the head's, now and then another or none.
            const double who = rng_.real(0, 1);
            const std::string lineSalesman =
                who < 0.9 ? zydm : who < 0.97 ? rng_.pick(book_.employees).code : std::string();
            SqlParams line{rng_.guid(), djbh, product.spdm, static_cast<double>(qty), money(priceCents),
                           std::int64_t{invoiced ? 1 : 0}};
            if (invoiced) {
                invoicedCents += qty * priceCents;
                anyInvoiced = true;
                line.insert(line.end(), {unit->kpdwdm, static_cast<double>(qty), money(priceCents), kOutputRate});
                book_.lastPrices.record(type, product.spdm, khdm, static_cast<double>(priceCents) / 100.0,
                                        unit->kpdwdm, static_cast<double>(priceCents) / 100.0);
            } else {
                line.insert(line.end(), {std::string(), SqlValue{}, SqlValue{}, SqlValue{}});
                book_.lastPrices.record(type, product.spdm, khdm, static_cast<double>(priceCents) / 100.0, {},
                                        std::nullopt);
            }
            line.emplace_back(lineSalesman);
            lines_.add(std::move(line));
        }

        SqlValue carrier, waybill;
        if (rng_.chance(0.4)) {
            const std::string& name = rng_.pick(Carriers());
            carrier = name;
            waybill = "YD" + std::to_string(rng_.between(100000000, 999999999));
            carrierOf_[customer] = name;
        }
        heads_.add({djbh, std::string(type), date, khdm, zydm, book_.operatorCode,
                    book_.warehouses[warehouse].code, std::string(distribution ? "1" : "0"),
                    products_[soldLines_[sold_.back().firstLine].product]->spdm, productList,
                    static_cast<double>(quantity), money(amountCents), std::int64_t{anyInvoiced ? 1 : 0},
                    money(invoicedCents), SqlValue{}, SqlValue{}, SqlValue{},
                    book_.encrypt(rng_.pick(names::Remarks())), carrier, waybill});
    }
    return static_cast<std::int64_t>(sold_.size());
}

std::int64_t SalesWriter::writeReturns(std::int64_t wanted) {
    if (wanted <= 0 || sold_.empty()) return 0;
    Rng rng = book_.rng("sales returns");
    struct Planned {
        std::size_t day;
        std::size_t sale;
        int lines;
    };
    std::vector<Planned> planned;
    for (std::int64_t n = 0; n < wanted;) {
        const auto sale = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(sold_.size()) - 1));
        const int size = static_cast<int>(
            std::min<std::int64_t>({rng.between(1, 3), static_cast<std::int64_t>(sold_[sale].lines), wanted - n}));
        const std::size_t day =
            std::min(book_.days.size() - 1, sold_[sale].day + static_cast<std::size_t>(rng.between(1, 30)));
        planned.push_back({day, sale, size});
        n += size;
    }
    std::stable_sort(planned.begin(), planned.end(), [](const Planned& a, const Planned& b) { return a.day < b.day; });

    const auto& units = book_.invoicingUnits;
    for (const Planned& r : planned) {
        const Sold& sale = sold_[r.sale];
        const std::string& date = book_.days[r.day];
        const std::string djbh = book_.numbers.next(kReturn, date);
        const std::string& zydm = book_.employees[sale.salesman].code;
        const InvoicingUnit* unit = units.empty() ? nullptr : &rng.pick(units);
        // The returned lines: consecutive lines of the sale.
        const auto from = static_cast<std::size_t>(rng.between(0, sale.lines - r.lines));
        std::string productList;
        std::int64_t quantity = 0, amountCents = 0, invoicedCents = 0;
        bool anyInvoiced = false;
        for (int l = 0; l < r.lines; ++l) {
            const SoldLine& line = soldLines_[sale.firstLine + from + static_cast<std::size_t>(l)];
            const std::string& spdm = products_[line.product]->spdm;
            const std::int64_t qty = rng.between(1, std::max(1, line.quantity));
            const bool invoiced = unit && rng.chance(0.2);
            quantity += qty;
            amountCents += qty * line.priceCents;
            productList += (l ? "\\" : "") + spdm;
            SqlParams row{rng.guid(), djbh, spdm, static_cast<double>(qty), money(line.priceCents),
                          std::int64_t{invoiced ? 1 : 0}};
            if (invoiced) {
                invoicedCents += qty * line.priceCents;
                anyInvoiced = true;
                row.insert(row.end(), {unit->kpdwdm, static_cast<double>(qty), money(line.priceCents), kOutputRate});
            } else {
                row.insert(row.end(), {std::string(), SqlValue{}, SqlValue{}, SqlValue{}});
            }
            row.emplace_back(zydm);
            lines_.add(std::move(row));
        }
        // Half the returns are refunded at once, in full.
        SqlValue refund, refundDay, kmdm;
        if (rng.chance(0.5)) {
            refund = money(amountCents);
            refundDay = date;
            kmdm = !book_.bankAccounts.empty() && rng.chance(0.3) ? rng.pick(book_.bankAccounts) : book_.cashAccount;
        }
        heads_.add({djbh, std::string(kReturn), date, customers_[sale.customer]->code, zydm, book_.operatorCode,
                    book_.warehouses[sale.warehouse].code, SqlValue{},
                    products_[soldLines_[sale.firstLine + from].product]->spdm, productList,
                    static_cast<double>(quantity), money(amountCents), std::int64_t{anyInvoiced ? 1 : 0},
                    money(invoicedCents), refund, refundDay, kmdm, book_.encrypt(rng.pick(names::Remarks())),
                    SqlValue{}, SqlValue{}});
    }
    return static_cast<std::int64_t>(planned.size());
}

std::int64_t SalesWriter::writeCarriers() {
    std::vector<std::pair<std::size_t, std::string>> carriers(carrierOf_.begin(), carrierOf_.end());
    std::sort(carriers.begin(), carriers.end());
    for (const auto& [customer, name] : carriers)
        if (!book_.db.ExeSQL("INSERT INTO t03a03 (khdm, ysdw) VALUES (?, ?) "
                             "ON CONFLICT (khdm) DO UPDATE SET ysdw = excluded.ysdw",
                             SqlParams{customers_[customer]->code, name}))
            throw std::runtime_error("cannot store the customers' carriers");
    return static_cast<std::int64_t>(carriers.size());
}

}  // namespace

std::int64_t WriteSales(BookContext& book) {
    if (book.spec.salesLines <= 0) return 0;
    if (enabledOf(book.customers).empty() || enabledOf(book.products).empty() || book.employees.empty() ||
        book.warehouses.empty() || book.days.empty())
        throw std::runtime_error("sales need customers, products, employees, warehouses and days");
    SalesWriter writer(book);
    writer.writeSales(book.spec.salesLines);
    writer.writeReturns(book.spec.salesReturnLines);
    writer.flush();
    return writer.rows() + writer.writeCarriers();
}

}  // namespace orvo::bookgen
