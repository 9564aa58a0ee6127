// Accrual and commission rules with what is entered against them, written
// as the rule forms, the accrual payment, the balance transfer and the
// commission adjustment leave them. The generated accrual and commission
// documents are not written here: the rule engine makes them from the sales
// when a list first asks (or a benchmark runs it).
//
// Three expense accounts are added below accrued expenses (3003) as the
// chart-of-accounts module adds them. `accrualRules` accrual rules and as
// many commission rules follow, valid for the book's last year (January 1
// of the year of the last day to its December 31), on the amount of the
// sales at a flat 0.1% to 0.5% (the rule form encrypts the remark a1), so
// that a dozen rules of each kind accrue a few percent of the sales: every
// other rule per sales document, the others monthly; every third rule is
// limited to one salesman. An accrual rule's handler is one of the first
// three employees; a commission rule's is the salesman it is limited to, or
// an employee drawn. Then, for every month of that year the book has
// passed: one accrual payment per handler on the 10th of the month after,
// one line per rule of the handler (100 to 2,000, whole yuan and cents),
// the head's total the sum of its lines, paid from cash or a bank; one
// balance transfer per quarter between two rules; and one commission
// adjustment per commission handler (raising or lowering by 50 to 500).
#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <tuple>

#include "base/book/numbering.h"
#include "common/util.h"
#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

constexpr char kPayment[] = "1002";
constexpr char kTransfer[] = "1003";
constexpr char kAdjustment[] = "1104";

double Cents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

std::string Day(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

struct Rule {
    std::string gzguid, jsrdm, kmdm;
};

// The accounts below 3003, as the chart-of-accounts module adds them.
std::vector<std::string> WriteExpenseAccounts(BookContext& book, Rng& rng) {
    auto& db = book.db;
    std::vector<std::string> accounts;
    for (const char* name : {"运费", "促销费", "会议费"}) {
        const std::string kmdm = rng.guid();
        const std::string bh = MakeTreeBH("t01a08", "3003", &db);
        if (!db.ExeSQL("INSERT INTO t01a08 (kmdm, bh, parent, level, isLeaf, a3, a4, a6, a10, a13, a16, a17, zt, "
                       "cjrdm) VALUES (?, ?, '3003', 2, 0, ?, ?, 1, ?, 0, 0, 1, 1, ?)",
                       SqlParams{kmdm, bh, std::string(name), GetJP(name), book.createdAt, book.operatorCode}) ||
            !db.ExeSQL("UPDATE t01a08 SET isLeaf = ifnull(isLeaf, 0) + 1 WHERE bh = '3003'"))
            throw std::runtime_error("expense account not stored");
        accounts.push_back(kmdm);
    }
    return accounts;
}

}  // namespace

std::int64_t WriteAccruals(BookContext& book) {
    const int count = book.spec.accrualRules;
    if (count <= 0) return 0;
    if (book.employees.empty() || book.days.empty() || book.cashAccount.empty())
        throw std::runtime_error("accrual rules need employees, days and the cash account");
    Rng rng = book.rng("accruals");
    const std::string& lastDay = book.days.back();
    const int year = std::stoi(lastDay.substr(0, 4));
    const std::vector<std::string> accounts = WriteExpenseAccounts(book, rng);
    std::vector<std::string> staff;
    for (const auto& e : book.employees)
        if (e.enabled) staff.push_back(e.code);

    // The rules and their one tier each.
    std::vector<Rule> accrualRules, commissionRules;
    std::int64_t rows = 0;
    for (const auto& [table, tiers, rules, prefix] :
         {std::tuple{"t05a10", "t05a11", &accrualRules, "预提规则"},
          std::tuple{"t05a19", "t05a20", &commissionRules, "提成规则"}}) {
        BatchInsert heads(book.db,
                          std::string("INSERT INTO ") + table +
                              " (gzguid, gzname, kmdm, jsrdm, ytfs, celj, ytsj, yttype, khdm, spdm, zydm, ytdx, sdate, "
                              "edate, a1, zt)",
                          16);
        BatchInsert tierRows(book.db, std::string("INSERT INTO ") + tiers + " (gzguid, mxguid, snum, enum, ytbl)", 5);
        const bool accrual = rules == &accrualRules;
        for (int i = 0; i < count; ++i) {
            const std::string salesman = i % 3 == 1 ? rng.pick(staff) : "";
            Rule rule{rng.guid(),
                      accrual ? staff[static_cast<std::size_t>(i) % std::min<std::size_t>(3, staff.size())]
                              : (salesman.empty() ? rng.pick(staff) : salesman),
                      accrual ? accounts[static_cast<std::size_t>(i) % accounts.size()] : ""};
            heads.add({rule.gzguid, std::string(prefix) + std::to_string(i + 1), rule.kmdm, rule.jsrdm, "1",
                       std::int64_t{0}, i % 2 == 0 ? "0" : "1", "0", "", "", salesman, salesman,
                       Day(year, 1, 1), Day(year, 12, 31), book.encrypt(rng.pick(names::Remarks())),
                       std::int64_t{1}});
            tierRows.add({rule.gzguid, rng.guid(), 0.0, -1.0, static_cast<double>(rng.between(1, 5)) / 10.0});
            rules->push_back(rule);
        }
        heads.flush();
        tierRows.flush();
        rows += heads.rows() + tierRows.rows();
    }

    std::map<std::string, std::vector<const Rule*>> byHandler;
    for (const Rule& r : accrualRules) byHandler[r.jsrdm].push_back(&r);
    std::vector<std::string> commissionHandlers;
    for (const Rule& r : commissionRules)
        if (std::find(commissionHandlers.begin(), commissionHandlers.end(), r.jsrdm) == commissionHandlers.end())
            commissionHandlers.push_back(r.jsrdm);

    BatchInsert payments(book.db, "INSERT INTO t05a14 (djbh, djtypebh, djdate, kmdm, zydm, fykm, a1, a2, czydm)", 9);
    BatchInsert lines(book.db, "INSERT INTO t05a15 (mxguid, djbh, gzguid, a1)", 4);
    BatchInsert transfers(book.db,
                          "INSERT INTO t05a17 (djbh, djtypebh, djdate, oldgzguid, newgzguid, a1, a2, czydm)", 8);
    BatchInsert adjustments(book.db,
                            "INSERT INTO t05a28 (djbh, djtypebh, djdate, zydm, tzlx, a1, a2, czydm)", 8);
    for (int month = 1; month <= 12; ++month) {
        const std::string paid = month == 12 ? Day(year + 1, 1, 10) : Day(year, month + 1, 10);
        if (paid > lastDay) break;
        for (const auto& [handler, rules] : byHandler) {
            const std::string djbh = book.numbers.next(kPayment, paid);
            double total = 0;
            for (const Rule* r : rules) {
                const double amount = Cents(rng.between(10000, 200000));
                total += amount;
                lines.add({rng.guid(), djbh, r->gzguid, amount});
            }
            payments.add({djbh, kPayment, paid, DrawMoneyAccount(rng, book), handler, "", total,
                          book.encrypt(rng.pick(names::Remarks())), book.operatorCode});
        }
        if (month % 3 == 0 && accrualRules.size() >= 2) {
            const std::size_t from = static_cast<std::size_t>(rng.between(0, std::ssize(accrualRules) - 1));
            const std::size_t to = (from + 1) % accrualRules.size();
            transfers.add({book.numbers.next(kTransfer, paid), kTransfer, paid, accrualRules[from].gzguid,
                           accrualRules[to].gzguid, Cents(rng.between(5000, 50000)),
                           book.encrypt(rng.pick(names::Remarks())), book.operatorCode});
        }
        for (const std::string& handler : commissionHandlers)
            adjustments.add({book.numbers.next(kAdjustment, paid), kAdjustment, paid, handler,
                             rng.chance(0.5) ? "0" : "1", Cents(rng.between(5000, 50000)),
                             book.encrypt(rng.pick(names::Remarks())), book.operatorCode});
    }
    payments.flush();
    lines.flush();
    transfers.flush();
    adjustments.flush();
    return rows + payments.rows() + lines.rows() + transfers.rows() + adjustments.rows();
}

}  // namespace orvo::bookgen
