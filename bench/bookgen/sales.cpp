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
// The sales are drawn first (PlanSales), before any document is written:
// the purchases are then bought to cover what they take (purchases.cpp),
// so the stock follows the sales. Later years are busier than earlier
// ones. A line takes mostly one of the customer's usual products. Amounts
// are summed in cents, so a head's totals are exactly its lines'.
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

// Lines of one sale: mostly about eight, now and then anything up to 30.
int drawLineCount(Rng& rng) {
    if (rng.chance(0.85)) return 1 + std::binomial_distribution<int>(19, 7.0 / 19.0)(rng.engine());
    return static_cast<int>(rng.between(1, 30));
}

const std::vector<std::string>& Carriers() {
    static const std::vector<std::string> carriers = {"顺丰速运", "中通快递", "德邦物流", "京东物流", "自提"};
    return carriers;
}

template <typename T>
std::vector<std::size_t> EnabledIndexes(const std::vector<T>& rows) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].enabled) out.push_back(i);
    return out;
}

class SalesWriter {
public:
    explicit SalesWriter(BookContext& book)
        : book_(book),
          plan_(book.sales),
          rng_(book.rng("sales documents")),
          heads_(book.db,
                 "INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm, zydm, czydm, ckkhdm, xslx, spdm, a1, a2, a3, a4, "
                 "a5, a6, sfkdate, kmdm, a7, ysdw, ysdh)",
                 20),
          lines_(book.db, "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, zydm)", 11) {}

    std::int64_t writeSales();
    std::int64_t writeReturns(std::int64_t wanted);
    std::int64_t writeCarriers();
    std::int64_t rows() const { return heads_.rows() + lines_.rows(); }
    void flush() {
        lines_.flush();
        heads_.flush();
    }

private:
    BookContext& book_;
    const SalesPlan& plan_;
    Rng rng_;
    BatchInsert heads_;
    BatchInsert lines_;
    std::unordered_map<std::size_t, std::string> carrierOf_;  // customer -> last carrier
};

std::int64_t SalesWriter::writeSales() {
    const auto& units = book_.invoicingUnits;
    for (const PlannedSale& sale : plan_.sales) {
        const std::string& date = book_.days[sale.day];
        const char* type = sale.distribution ? kDistribution : kTerminal;
        const std::string djbh = book_.numbers.next(type, date);
        const std::string& khdm = book_.customers[sale.customer].code;
        const std::string& zydm = book_.employees[sale.salesman].code;
        const InvoicingUnit* unit = sale.unit < 0 ? nullptr : &units[static_cast<std::size_t>(sale.unit)];

        std::string productList;
        std::int64_t quantity = 0, amountCents = 0, invoicedCents = 0;
        bool anyInvoiced = false;
        for (std::int32_t l = 0; l < sale.lines; ++l) {
            const PlannedLine& planned = plan_.lines[sale.firstLine + static_cast<std::size_t>(l)];
            const Product& product = book_.products[planned.product];
            const std::int64_t qty = planned.quantity, priceCents = planned.priceCents;
            quantity += qty;
            amountCents += qty * priceCents;
            productList += (l ? "\\" : "") + product.spdm;
            const std::string lineSalesman =
                planned.salesman < 0 ? std::string() : book_.employees[static_cast<std::size_t>(planned.salesman)].code;
            SqlParams line{rng_.guid(), djbh, product.spdm, static_cast<double>(qty), money(priceCents),
                           std::int64_t{planned.invoiced ? 1 : 0}};
            if (planned.invoiced) {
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
            carrierOf_[sale.customer] = name;
        }
        heads_.add({djbh, std::string(type), date, khdm, zydm, book_.operatorCode,
                    book_.warehouses[sale.warehouse].code, std::string(sale.distribution ? "1" : "0"),
                    book_.products[plan_.lines[sale.firstLine].product].spdm, productList,
                    static_cast<double>(quantity), money(amountCents), std::int64_t{anyInvoiced ? 1 : 0},
                    money(invoicedCents), SqlValue{}, SqlValue{}, SqlValue{},
                    book_.encrypt(rng_.pick(names::Remarks())), carrier, waybill});
    }
    return static_cast<std::int64_t>(plan_.sales.size());
}

std::int64_t SalesWriter::writeReturns(std::int64_t wanted) {
    const auto& sold = plan_.sales;
    if (wanted <= 0 || sold.empty()) return 0;
    Rng rng = book_.rng("sales returns");
    struct Planned {
        std::size_t day;
        std::size_t sale;
        int lines;
    };
    std::vector<Planned> planned;
    for (std::int64_t n = 0; n < wanted;) {
        const auto sale = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(sold.size()) - 1));
        const int size = static_cast<int>(
            std::min<std::int64_t>({rng.between(1, 3), static_cast<std::int64_t>(sold[sale].lines), wanted - n}));
        const std::size_t day =
            std::min(book_.days.size() - 1, sold[sale].day + static_cast<std::size_t>(rng.between(1, 30)));
        planned.push_back({day, sale, size});
        n += size;
    }
    std::stable_sort(planned.begin(), planned.end(), [](const Planned& a, const Planned& b) { return a.day < b.day; });

    const auto& units = book_.invoicingUnits;
    for (const Planned& r : planned) {
        const PlannedSale& sale = sold[r.sale];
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
            const PlannedLine& line = plan_.lines[sale.firstLine + from + static_cast<std::size_t>(l)];
            const std::string& spdm = book_.products[line.product].spdm;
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
        heads_.add({djbh, std::string(kReturn), date, book_.customers[sale.customer].code, zydm, book_.operatorCode,
                    book_.warehouses[sale.warehouse].code, SqlValue{},
                    book_.products[plan_.lines[sale.firstLine + from].product].spdm, productList,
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
                             SqlParams{book_.customers[customer].code, name}))
            throw std::runtime_error("cannot store the customers' carriers");
    return static_cast<std::int64_t>(carriers.size());
}

}  // namespace

std::int64_t PlanSales(BookContext& book) {
    SalesPlan& plan = book.sales;
    plan = SalesPlan{};
    const std::int64_t wanted = book.spec.salesLines;
    if (wanted <= 0) return 0;
    const auto products = EnabledIndexes(book.products);
    const auto customers = EnabledIndexes(book.customers);
    if (customers.empty() || products.empty() || book.employees.empty() || book.warehouses.empty() ||
        book.days.empty())
        throw std::runtime_error("sales need customers, products, employees, warehouses and days");
    Rng rng = book.rng("sales");

    // The sales' sizes, then their days in order, later days drawn more often.
    std::vector<int> sizes;
    for (std::int64_t n = 0; n < wanted;) {
        const int size = static_cast<int>(std::min<std::int64_t>(drawLineCount(rng), wanted - n));
        sizes.push_back(size);
        n += size;
    }
    const auto dayOf = GrowingDays(rng, book, sizes.size());

    const auto productCount = static_cast<std::int64_t>(products.size());
    const std::int64_t window = std::min<std::int64_t>(productCount, std::max<std::int64_t>(30, productCount / 100));
    const auto employees = static_cast<std::int64_t>(book.employees.size());
    const auto& units = book.invoicingUnits;
    plan.demand = ProductDays(book.products.size());
    plan.sales.reserve(sizes.size());
    plan.lines.reserve(static_cast<std::size_t>(wanted));
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        PlannedSale sale;
        sale.day = static_cast<std::uint32_t>(dayOf[s]);
        sale.distribution = rng.chance(0.3);
        // A few customers get most of the sales.
        const double u = rng.real(0, 1);
        const auto customer =
            std::min(customers.size() - 1, static_cast<std::size_t>(u * u * static_cast<double>(customers.size())));
        sale.customer = static_cast<std::uint32_t>(customers[customer]);
        sale.salesman = static_cast<std::uint32_t>(rng.between(0, employees - 1));
        sale.warehouse = rng.chance(0.7) ? 0u
                                         : static_cast<std::uint32_t>(rng.between(
                                               0, static_cast<std::int64_t>(book.warehouses.size()) - 1));
        // Two in five sales come without invoice, a third wholly invoiced,
        // the rest in part.
        const double mode = rng.real(0, 1);
        const double invoicedShare = mode < 0.4 ? 0.0 : mode < 0.73 ? 1.0 : 0.5;
        if (!units.empty()) sale.unit = static_cast<std::int32_t>(rng.between(0, std::ssize(units) - 1));
        sale.firstLine = plan.lines.size();
        sale.lines = sizes[s];

        // Mostly one of the customer's usual products.
        const std::int64_t start = (static_cast<std::int64_t>(customer) * 7919) % productCount;
        for (int l = 0; l < sizes[s]; ++l) {
            PlannedLine line;
            line.product = static_cast<std::uint32_t>(products[static_cast<std::size_t>(
                rng.chance(0.6) ? (start + rng.between(0, window - 1)) % productCount
                                : rng.between(0, productCount - 1))]);
            line.quantity = static_cast<std::int32_t>(rng.chance(0.6) ? rng.between(1, 10) : rng.between(1, 40));
            line.priceCents = std::max<std::int64_t>(
                1, std::llround(static_cast<double>(book.products[line.product].priceCents) * rng.real(1.1, 1.35)));
            line.invoiced = sale.unit >= 0 && invoicedShare > 0 && rng.chance(invoicedShare);
            // The line's salesman: mostly the head's, now and then another or none.
            const double who = rng.real(0, 1);
            line.salesman = who < 0.9    ? static_cast<std::int32_t>(sale.salesman)
                            : who < 0.97 ? static_cast<std::int32_t>(rng.between(0, employees - 1))
                                         : -1;
            plan.demand.add(line.product, sale.day, line.quantity);
            plan.lines.push_back(line);
        }
        plan.sales.push_back(sale);
    }
    plan.demand.finish();
    return static_cast<std::int64_t>(plan.lines.size());
}

std::int64_t WriteSales(BookContext& book) {
    if (book.spec.salesLines <= 0) return 0;
    if (book.sales.sales.empty()) throw std::logic_error("the sales were not drawn before they are written");
    SalesWriter writer(book);
    writer.writeSales();
    writer.writeReturns(book.spec.salesReturnLines);
    writer.flush();
    return writer.rows() + writer.writeCarriers();
}

}  // namespace orvo::bookgen
