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
// Receipt (501): money a customer paid for one to six of its open items,
// the oldest first: the lines of its terminal and distribution sales and
// its increases, each settled by one allocation line (t03a05) with the
// amount received a3 (the whole open amount, now and then part of it) and
// now and then a discount a2 (NULL otherwise); the line's salesmen a1 is
// the item's salesman. One line in five is split into two salesman shares
// (t03a06): the item's salesman and another, the received amount divided
// between them, the shares naming the line by its key (skmxguid). The head
// (t03a04): the number from the day's counter, the day (up to twenty days
// after the newest item it settles), the customer, the money account (cash
// or a bank account), the staff member, the operator, the remark encrypted,
// the salesmen of its lines joined by "\" (NULL when none) and the moment
// it was stored. Receipts are written in date order; a customer whose items
// are all settled gets no further receipt.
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

// The items receipts can settle, per customer in date order: sales lines
// and increases.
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
        "CAST(round(a3 * 100) AS INTEGER), id, 0 FROM t03a07 WHERE djtypebh = '301') "
        "ORDER BY day, id, line",
        SqlParams{});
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
    auto items = ItemsByCustomer(book);
    // Customers drawn in proportion to their items.
    std::vector<std::string> draws;
    for (const auto& [khdm, list] : items)
        for (std::size_t i = 0; i < list.size(); ++i) draws.push_back(khdm);
    std::sort(draws.begin(), draws.end());
    if (draws.empty()) return 0;
    std::unordered_map<std::string, std::size_t> next;  // the customer's first unsettled item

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
    std::vector<std::string> accounts{book.cashAccount};
    accounts.insert(accounts.end(), book.bankAccounts.begin(), book.bankAccounts.end());
    std::vector<Receipt> receipts;
    std::int64_t misses = 0;
    while (static_cast<std::int64_t>(receipts.size()) < book.spec.receipts && misses < 1000) {
        const std::string& khdm = rng.pick(draws);
        const auto& list = items[khdm];
        std::size_t& from = next[khdm];
        if (from >= list.size()) {
            ++misses;
            continue;
        }
        Receipt receipt{0, khdm, rng.pick(accounts), rng.pick(book.employees).code, rng.pick(names::Remarks()), {}};
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(rng.between(1, 6)), list.size() - from);
        for (std::size_t i = 0; i < take; ++i) {
            const Item& item = list[from++];
            Line line{&item, item.cents, 0, "", 0};
            if (rng.chance(0.15)) line.received = item.cents * rng.between(50, 95) / 100;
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
        receipt.dayIndex = std::min(receipt.dayIndex + static_cast<std::size_t>(rng.between(0, 20)),
                                    book.days.size() - 1);
        receipts.push_back(std::move(receipt));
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
