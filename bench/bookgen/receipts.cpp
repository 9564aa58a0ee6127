// Receivable adjustments and receipts, as the book and the receipt save
// leave them.
//
// Adjustment (t03a07, content of the book): one row per adjustment, an
// increase ("301", a1 0) or a decrease ("302", a1 1) of what a customer owes
// on a product, with the number from the day's counter of its type, the
// customer, the salesman, the operator, a GUID key, a quantity a2 (1 to 20)
// and an amount a3 (whole yuan and cents, 10 to 2,000). About one in four
// is a decrease.
//
// Receipt (501): money a customer paid for its open items, the oldest
// first: its receivable openings, the lines of its terminal and
// distribution sales and its increases, each settled by one allocation
// line (t03a05) with the amount received a3 (the whole open amount, one in
// ten only part of it) and now and then a discount a2 (NULL otherwise); the
// line's salesmen a1 is the item's salesman. Each customer pays within
// terms of its own (10 to 45 days): the receipts go to the customers in
// proportion to their items older than that, and each customer's such
// items are split evenly among its receipts in date order, so receipts
// settle most of the sales and what is owed at the end is about the
// customers' terms of sales. One line in five is split into two salesman
// shares (t03a06): the item's salesman and another, the received amount
// divided between them, the shares naming the line by its key (skmxguid).
// The head (t03a04): the number from the day's counter, the day (within the
// customer's terms after the newest item it settles), the customer, the
// money account (the cash account mostly, as money is paid out), the
// staff member, the operator, the remark encrypted, the salesmen of its
// lines joined by "\" (NULL when none) and the moment it was stored. Receipts are written in date order; when the items due are
// fewer than the receipts asked for, one receipt settles each.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"
#include "common/dataset.h"

namespace orvo::bookgen {

namespace {

constexpr char kIncrease[] = "301";
constexpr char kDecrease[] = "302";
constexpr char kReceipt[] = "501";

double money(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// An item a receipt can settle.
struct Item {
    std::string xsdjbh, type, day, khdm, key, zydm;
    std::int64_t cents = 0;  // the amount receivable
    std::size_t dayIndex = 0;
};

std::int64_t WriteAdjustments(BookContext& book) {
    const std::int64_t count = book.spec.receivableAdjustments;
    if (count <= 0) return 0;
    Rng rng = book.rng("receivable adjustments");
    std::vector<std::size_t> days(static_cast<std::size_t>(count));
    for (auto& d : days) d = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(book.days.size()) - 1));
    std::sort(days.begin(), days.end());
    BatchInsert rows(book.db,
                     "INSERT INTO t03a07 (djbh, djtypebh, djdate, khdm, spdm, zydm, czydm, mxguid, a1, a2, a3)", 11);
    for (const std::size_t dayIndex : days) {
        const std::string& day = book.days[dayIndex];
        const bool decrease = rng.chance(0.25);
        const char* type = decrease ? kDecrease : kIncrease;
        rows.add({book.numbers.next(type, day), type, day, rng.pick(book.customers).code,
                  rng.pick(book.products).spdm, rng.pick(book.employees).code, book.operatorCode, rng.guid(),
                  std::int64_t{decrease ? 1 : 0}, static_cast<double>(rng.between(1, 20)),
                  money(rng.between(1000, 200000))});
    }
    rows.flush();
    return rows.rows();
}

// The items receipts can settle, per customer in date order: the
// receivable openings, sales lines and increases.
std::unordered_map<std::string, std::vector<Item>> ItemsByCustomer(BookContext& book) {
    std::unordered_map<std::string, std::size_t> dayIndex;
    for (std::size_t i = 0; i < book.days.size(); ++i) dayIndex[book.days[i]] = i;
    DataSet rows;
    const int n = book.db.ExeSQL(
        rows,
        "SELECT xsdjbh, type, day, khdm, key, zydm, cents FROM ("
        "SELECT a.djbh AS xsdjbh, a.djtypebh AS type, substr(a.djdate, 1, 10) AS day, a.khdm, b.mxguid AS key, "
        "ifnull(b.zydm, '') AS zydm, CAST(round(ifnull(b.a1, 0) * ifnull(b.a2, 0) * 100) AS INTEGER) AS cents, "
        "a.id AS id, b.id AS line FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh "
        "WHERE a.djtypebh IN ('201', '202') "
        "UNION ALL SELECT djbh, djtypebh, substr(djdate, 1, 10), khdm, mxguid, ifnull(zydm, ''), "
        "CAST(round(a3 * 100) AS INTEGER), id, 0 FROM t03a07 WHERE djtypebh = '301' "
        "UNION ALL SELECT djbh, '002', ?1, khdm, jldm, ifnull(zydm, ''), "
        "CAST(round(ifnull(a4, 0) * ifnull(a5, 0) * 100) AS INTEGER), id, 0 FROM t01a18) "
        "ORDER BY day, type <> '002', id, line",
        SqlParams{book.days.front()});
    if (n < 0) throw std::runtime_error("cannot read the receivable items");
    std::unordered_map<std::string, std::vector<Item>> items;
    for (rows.first(); !rows.eof(); rows.next()) {
        Item item{rows.field("xsdjbh").asString(), rows.field("type").asString(), rows.field("day").asString(),
                  rows.field("khdm").asString(),   rows.field("key").asString(),  rows.field("zydm").asString(),
                  rows.field("cents").asInteger()};
        const auto at = dayIndex.find(item.day);
        if (at == dayIndex.end() || item.cents <= 0) continue;
        item.dayIndex = at->second;
        items[item.khdm].push_back(std::move(item));
    }
    return items;
}

std::int64_t WriteReceiptDocuments(BookContext& book) {
    if (book.spec.receipts <= 0) return 0;
    const auto items = ItemsByCustomer(book);
    std::vector<std::string> customers;
    for (const auto& [khdm, list] : items) customers.push_back(khdm);
    std::sort(customers.begin(), customers.end());
    if (customers.empty()) return 0;

    struct Line {
        const Item* item;
        std::int64_t received, discount;
        std::string share;  // the second salesman of a split line, "" for none
        std::int64_t shareCents = 0;
    };
    struct Receipt {
        std::size_t dayIndex;
        std::string khdm, kmdm, zydm, remark;
        std::vector<Line> lines;
    };
    Rng rng = book.rng("receipts");

    // Each customer pays within its own terms (10 to 45 days): the items
    // older than that are due. The receipts go to the customers in
    // proportion to their due items, each customer's due items split among
    // its receipts in date order.
    const auto lastDay = static_cast<std::int64_t>(book.days.size()) - 1;
    std::vector<std::int64_t> terms(customers.size()), due(customers.size());
    std::int64_t allDue = 0;
    for (std::size_t c = 0; c < customers.size(); ++c) {
        terms[c] = rng.between(10, 45);
        const auto& list = items.at(customers[c]);
        due[c] = std::count_if(list.begin(), list.end(), [&](const Item& i) {
            return static_cast<std::int64_t>(i.dayIndex) <= lastDay - terms[c];
        });
        allDue += due[c];
    }
    if (allDue == 0) return 0;
    const std::int64_t wanted = std::min<std::int64_t>(book.spec.receipts, allDue);
    // Largest remainders: the counts add up to the receipts wanted.
    std::vector<std::int64_t> count(customers.size());
    std::vector<std::pair<double, std::size_t>> remainders;
    std::int64_t given = 0;
    for (std::size_t c = 0; c < customers.size(); ++c) {
        const double exact = static_cast<double>(wanted) * static_cast<double>(due[c]) / static_cast<double>(allDue);
        count[c] = std::min<std::int64_t>(due[c], static_cast<std::int64_t>(exact));
        given += count[c];
        remainders.emplace_back(exact - static_cast<double>(count[c]), c);
    }
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; given < wanted; k = (k + 1) % remainders.size()) {
        const std::size_t c = remainders[k].second;
        if (count[c] < due[c]) ++count[c], ++given;
    }

    std::vector<Receipt> receipts;
    for (std::size_t c = 0; c < customers.size(); ++c) {
        const auto& list = items.at(customers[c]);
        for (std::int64_t r = 0; r < count[c]; ++r) {
            Receipt receipt{0, customers[c], DrawMoneyAccount(rng, book), rng.pick(book.employees).code,
                            rng.pick(names::Remarks()), {}};
            const auto from = static_cast<std::size_t>(due[c] * r / count[c]);
            const auto to = static_cast<std::size_t>(due[c] * (r + 1) / count[c]);
            for (std::size_t i = from; i < to; ++i) {
                const Item& item = list[i];
                Line line{&item, item.cents, 0, "", 0};
                if (rng.chance(0.1)) line.received = item.cents * rng.between(50, 95) / 100;
                if (rng.chance(0.1)) {
                    line.discount = std::max<std::int64_t>(1, line.received / 100);
                    line.received -= line.discount;
                }
                if (!item.zydm.empty() && rng.chance(0.2)) {
                    line.share = rng.pick(book.employees).code;
                    line.shareCents = line.received * rng.between(20, 80) / 100;
                }
                receipt.dayIndex = std::max(receipt.dayIndex, item.dayIndex);
                receipt.lines.push_back(std::move(line));
            }
            receipt.dayIndex += static_cast<std::size_t>(rng.between(0, terms[c]));
            receipts.push_back(std::move(receipt));
        }
    }
    std::stable_sort(receipts.begin(), receipts.end(),
                     [](const Receipt& a, const Receipt& b) { return a.dayIndex < b.dayIndex; });

    BatchInsert heads(book.db, "INSERT INTO t03a04 (djbh, djtypebh, djdate, khdm, kmdm, zydm, czydm, a1, a2, zddate)",
                      10);
    BatchInsert lines(book.db, "INSERT INTO t03a05 (mxguid, djbh, xsdjbh, djtypebh, xsmxguid, a1, a2, a3)", 8);
    BatchInsert shares(book.db, "INSERT INTO t03a06 (djbh, mxguid, xsmxguid, zydm, a1, a2, skmxguid)", 7);
    for (const Receipt& receipt : receipts) {
        const std::string& day = book.days[receipt.dayIndex];
        const std::string djbh = book.numbers.next(kReceipt, day);
        std::vector<std::string> salesmen;
        for (const Line& line : receipt.lines) {
            const Item& item = *line.item;
            const std::string key = rng.guid();
            lines.add({key, djbh, item.xsdjbh, item.type, item.key, item.zydm,
                       line.discount > 0 ? SqlValue{money(line.discount)} : SqlValue{}, money(line.received)});
            if (!item.zydm.empty() && std::find(salesmen.begin(), salesmen.end(), item.zydm) == salesmen.end())
                salesmen.push_back(item.zydm);
            if (line.share.empty()) continue;
            shares.add({djbh, rng.guid(), item.key, item.zydm, money(line.received - line.shareCents), SqlValue{},
                        key});
            shares.add({djbh, rng.guid(), item.key, line.share, money(line.shareCents), SqlValue{}, key});
        }
        std::string list;
        for (const auto& code : salesmen) list += (list.empty() ? "" : "\\") + code;
        heads.add({djbh, kReceipt, day, receipt.khdm, receipt.kmdm, receipt.zydm, book.operatorCode,
                   book.encrypt(receipt.remark), list.empty() ? SqlValue{} : SqlValue{list}, day + " 17:30:00"});
    }
    heads.flush();
    lines.flush();
    shares.flush();
    return heads.rows() + lines.rows() + shares.rows();
}

}  // namespace

std::int64_t WriteReceivables(BookContext& book) {
    if (book.spec.receivableAdjustments <= 0 && book.spec.receipts <= 0) return 0;
    if (book.customers.empty() || book.employees.empty() || book.products.empty() || book.days.empty() ||
        book.cashAccount.empty())
        throw std::runtime_error("receivables need customers, staff, products, days and the cash account");
    const std::int64_t adjustments = WriteAdjustments(book);
    return adjustments + WriteReceiptDocuments(book);
}

}  // namespace orvo::bookgen
