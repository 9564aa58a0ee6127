// Finance documents, each written as its form's save leaves it:
//  - expense vouchers (901): head t05a01 (paying account cash mostly or a bank,
//    encrypted remark, operator), one to four expense lines t05a02 (10 to
//    1,000 yuan each) on the leaf expense accounts the voucher page offers,
//    each booked to a staff member or to none, and about half of the lines divided among one to
//    five customer-and-product pairs in t05a03 (the shares add up to the
//    line's amount, cent by cent);
//  - other income (903): head t05a06 with the lines' staff, partner and
//    product codes joined in line order and the total of the lines, one to
//    three lines t05a07 on the enabled leaf income items;
//  - fund transfers (902): one t05a05 row between two different money
//    accounts;
//  - accounting vouchers (904): two to four postings t05a09 on the accounts
//    the voucher page offers, debits equal to credits, the head t05a08 with
//    the total of the debits and a plain remark.
// Each kind falls on random days of the book, in date order, numbered from
// the day's counter of its type.
#include <algorithm>
#include <stdexcept>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"
#include "common/dataset.h"

namespace orvo::bookgen {

namespace {

// The kmdm of the chart's accounts that a condition selects, in code order.
std::vector<std::string> Accounts(BookContext& book, const std::string& where) {
    DataSet rows;
    if (book.db.ExeSQL(rows, "SELECT kmdm FROM t01a08 WHERE " + where + " ORDER BY bh") < 0)
        throw std::runtime_error("cannot read the chart of accounts");
    std::vector<std::string> codes;
    for (rows.first(); !rows.eof(); rows.next()) codes.push_back(rows.field("kmdm").asString());
    return codes;
}

// `count` days of the book, in order.
std::vector<std::string> Days(BookContext& book, Rng& rng, std::int64_t count) {
    std::vector<std::size_t> picked(static_cast<std::size_t>(count));
    for (auto& d : picked) d = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(book.days.size()) - 1));
    std::sort(picked.begin(), picked.end());
    std::vector<std::string> days;
    days.reserve(picked.size());
    for (std::size_t d : picked) days.push_back(book.days[d]);
    return days;
}

double Yuan(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// A head's joined list: each line's value in line order, joined by "\" from
// the first line that has one.
void Join(std::string& list, bool& started, const std::string& value) {
    if (!started && value.empty()) return;
    list += started ? "\\" + value : value;
    started = true;
}

std::vector<std::string> MoneyAccounts(const BookContext& book) {
    std::vector<std::string> accounts{book.cashAccount};
    accounts.insert(accounts.end(), book.bankAccounts.begin(), book.bankAccounts.end());
    return accounts;
}

std::int64_t WriteExpenseVouchers(BookContext& book) {
    const auto expenses = Accounts(book,
                                   "bh LIKE '3%' AND bh NOT IN ('3', '3002002', '3002003', '3002004', '3002005') "
                                   "AND bh NOT LIKE '3001%' AND bh NOT LIKE '3003%' AND bh NOT LIKE '3004%' "
                                   "AND ifnull(isLeaf, 0) = 0 AND zt = 1");
    if (expenses.empty()) throw std::runtime_error("expense vouchers need an expense account");
    Rng rng = book.rng("expense vouchers");
    BatchInsert heads(book.db, "INSERT INTO t05a01 (djbh, djtypebh, djdate, kmdm, czydm, a4)", 6);
    BatchInsert lines(book.db, "INSERT INTO t05a02 (mxguid, djbh, kmdm, a1, zydm)", 5);
    BatchInsert shares(book.db, "INSERT INTO t05a03 (mxguid, djbh, zbmxguid, khdm, spdm, a1)", 6);
    for (const std::string& day : Days(book, rng, book.spec.expenseVouchers)) {
        const std::string djbh = book.numbers.next("901", day);
        heads.add({djbh, "901", day, DrawMoneyAccount(rng, book), book.operatorCode, book.encrypt(rng.pick(names::Remarks()))});
        for (std::int64_t n = rng.between(1, 4); n > 0; --n) {
            const std::string line = rng.guid();
            // Everyday running costs, 10 to 1,000 yuan a line: at the
            // benchmarks' proportions (about fifteen sales lines to a voucher)
            // the vouchers then take a few percent of the sales, well within
            // the margin the sales earn over their purchase prices.
            const std::int64_t cents = rng.between(1000, 100000);
            const std::string zydm = rng.chance(0.8) ? rng.pick(book.employees).code : std::string();
            lines.add({line, djbh, rng.pick(expenses), Yuan(cents), zydm});
            if (!rng.chance(0.5)) continue;
            const std::int64_t parts = rng.between(1, 5);
            std::int64_t left = cents;
            for (std::int64_t p = parts; p > 0; --p) {
                const std::int64_t part = p == 1 ? left : left / p;
                left -= part;
                shares.add({rng.guid(), djbh, line, rng.pick(book.customers).code, rng.pick(book.products).spdm,
                            Yuan(part)});
            }
        }
    }
    heads.flush();
    lines.flush();
    shares.flush();
    return heads.rows() + lines.rows() + shares.rows();
}

std::int64_t WriteOtherIncome(BookContext& book) {
    const auto items = Accounts(book,
                                "bh LIKE '4%' AND bh NOT IN ('4', '4001', '4002') AND bh NOT LIKE '4002%' "
                                "AND ifnull(isLeaf, 0) = 0 AND zt = 1");
    if (items.empty()) throw std::runtime_error("other income needs an income item");
    Rng rng = book.rng("other income");
    BatchInsert heads(book.db, "INSERT INTO t05a06 (djbh, djtypebh, djdate, kmdm, a1, a2, a3, a4, a5, czydm)", 10);
    BatchInsert lines(book.db, "INSERT INTO t05a07 (mxguid, djbh, kmdm, a1, dwdm, zydm, spdm)", 7);
    for (const std::string& day : Days(book, rng, book.spec.otherIncomes)) {
        const std::string djbh = book.numbers.next("903", day);
        std::string staff, partners, products;
        bool staffStarted = false, partnersStarted = false, productsStarted = false;
        std::int64_t total = 0;
        for (std::int64_t n = rng.between(1, 3); n > 0; --n) {
            const std::int64_t cents = rng.between(100, 500000);
            total += cents;
            const std::string zydm = rng.chance(0.5) ? rng.pick(book.employees).code : std::string();
            const std::string dwdm = rng.chance(0.7) ? rng.pick(book.customers).code : std::string();
            const std::string spdm = rng.chance(0.3) ? rng.pick(book.products).spdm : std::string();
            lines.add({rng.guid(), djbh, rng.pick(items), Yuan(cents), dwdm, zydm, spdm});
            Join(staff, staffStarted, zydm);
            Join(partners, partnersStarted, dwdm);
            Join(products, productsStarted, spdm);
        }
        heads.add({djbh, "903", day, DrawMoneyAccount(rng, book), staff, partners, products,
                   book.encrypt(rng.pick(names::Remarks())), Yuan(total), book.operatorCode});
    }
    heads.flush();
    lines.flush();
    return heads.rows() + lines.rows();
}

std::int64_t WriteFundTransfers(BookContext& book) {
    const auto money = MoneyAccounts(book);
    if (money.size() < 2) throw std::runtime_error("fund transfers need two money accounts");
    Rng rng = book.rng("fund transfers");
    BatchInsert rows(book.db, "INSERT INTO t05a05 (djbh, djtypebh, djdate, outkmdm, inkmdm, a1, a2, czydm, mxguid)",
                     9);
    for (const std::string& day : Days(book, rng, book.spec.fundTransfers)) {
        const std::size_t out = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(money.size()) - 1));
        std::size_t in = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(money.size()) - 2));
        if (in >= out) ++in;
        rows.add({book.numbers.next("902", day), "902", day, money[out], money[in], Yuan(rng.between(10000, 10000000)),
                  book.encrypt(rng.pick(names::Remarks())), book.operatorCode, rng.guid()});
    }
    rows.flush();
    return rows.rows();
}

std::int64_t WriteAccountingVouchers(BookContext& book) {
    const auto accounts = Accounts(book,
                                   "(bh LIKE '1%' OR bh LIKE '2%' OR bh LIKE '5%') AND bh NOT LIKE '1005%' "
                                   "AND bh NOT IN ('1004', '1003', '1005', '5002', '2001', '2002', '2003', '2004', "
                                   "'2', '1002') AND bh NOT LIKE '2003%' AND bh NOT LIKE '2001%' "
                                   "AND bh NOT LIKE '2002%' AND ifnull(isLeaf, 0) = 0 AND zt = 1");
    if (accounts.empty()) throw std::runtime_error("accounting vouchers need a posting account");
    Rng rng = book.rng("accounting vouchers");
    BatchInsert heads(book.db, "INSERT INTO t05a08 (djbh, djtypebh, djdate, a1, czydm, a2)", 6);
    BatchInsert lines(book.db, "INSERT INTO t05a09 (djbh, mxguid, kmdm, a1, a2)", 5);
    for (const std::string& day : Days(book, rng, book.spec.accountingVouchers)) {
        const std::string djbh = book.numbers.next("904", day);
        // One debit against one to three credits that add up to it.
        const std::int64_t cents = rng.between(1000, 5000000);
        lines.add({djbh, rng.guid(), rng.pick(accounts), Yuan(cents), 0.0});
        const std::int64_t credits = rng.between(1, 3);
        std::int64_t left = cents;
        for (std::int64_t c = credits; c > 0; --c) {
            const std::int64_t part = c == 1 ? left : left / c;
            left -= part;
            lines.add({djbh, rng.guid(), rng.pick(accounts), 0.0, Yuan(part)});
        }
        heads.add({djbh, "904", day, Yuan(cents), book.operatorCode, rng.pick(names::Remarks())});
    }
    heads.flush();
    lines.flush();
    return heads.rows() + lines.rows();
}

}  // namespace

std::int64_t WriteFinanceDocuments(BookContext& book) {
    const BookSpec& spec = book.spec;
    if (spec.expenseVouchers <= 0 && spec.otherIncomes <= 0 && spec.fundTransfers <= 0 &&
        spec.accountingVouchers <= 0)
        return 0;
    if (book.days.empty() || book.cashAccount.empty()) throw std::runtime_error("finance documents need days and cash");
    std::int64_t rows = 0;
    if (spec.expenseVouchers > 0) rows += WriteExpenseVouchers(book);
    if (spec.otherIncomes > 0) rows += WriteOtherIncome(book);
    if (spec.fundTransfers > 0) rows += WriteFundTransfers(book);
    if (spec.accountingVouchers > 0) rows += WriteAccountingVouchers(book);
    return rows;
}

}  // namespace orvo::bookgen
