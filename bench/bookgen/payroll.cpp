// Salary tables (1101) and salary payments (1102), written as the salary
// table and payment forms' saves leave them.
//
// Five salary items join the delivered commission item: base pay, an
// allowance and a bonus (additions), social insurance and income tax
// (deductions), enabled, ordered after it. For each of the last
// `salaryMonths` months of the book there is one table, dated on the
// month's last day of the book, with one line per employee and item (the
// commission item 0: the book has no commission documents), the remark
// encrypted and the operator. Each table is paid on the 10th of the next
// month, when the book reaches it: one line per employee, the payable salary
// in full, or 80% of it for about one employee in ten; the head's total is
// the sum of its lines, its money account mostly the cash, or a bank account.
#include <algorithm>
#include <map>
#include <stdexcept>

#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"

namespace orvo::bookgen {

namespace {

constexpr char kSalaryTable[] = "1101";
constexpr char kSalaryPayment[] = "1102";
constexpr char kCommissionItem[] = "c2d8aaed-f7bb-4b3e-90ae-1aff05077215";

struct Item {
    std::string lmguid;
    const char* name;
    const char* kind;  // "0" addition, "1" deduction
};

double Cents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// 'yyyy-MM' of the month after.
std::string NextMonthOf(const std::string& month) {
    int year = std::stoi(month.substr(0, 4));
    int m = std::stoi(month.substr(5, 2)) + 1;
    if (m > 12) {
        m = 1;
        ++year;
    }
    return std::to_string(year) + (m < 10 ? "-0" : "-") + std::to_string(m);
}

}  // namespace

std::int64_t WritePayroll(BookContext& book) {
    if (book.spec.salaryMonths <= 0) return 0;
    if (book.employees.empty() || book.days.empty() || book.cashAccount.empty())
        throw std::runtime_error("salary tables need employees, days and the cash account");
    Rng rng = book.rng("payroll");

    std::vector<Item> items{{rng.guid(), "基本工资", "0"},
                            {rng.guid(), "岗位津贴", "0"},
                            {rng.guid(), "绩效奖金", "0"},
                            {rng.guid(), "社保扣款", "1"},
                            {rng.guid(), "个人所得税", "1"}};
    BatchInsert itemRows(book.db, "INSERT INTO t05a23 (lmguid, lm, lb, zt, showindex)", 5);
    std::int64_t showindex = 1;
    for (const Item& item : items)
        itemRows.add({item.lmguid, std::string(item.name), std::string(item.kind), std::int64_t{1}, ++showindex});
    itemRows.flush();

    // The last day of each month of the book, and its 10th when the book
    // holds it.
    std::map<std::string, std::string> lastDay, tenth;
    for (const std::string& day : book.days) {
        const std::string month = day.substr(0, 7);
        lastDay[month] = day;
        if (day.substr(8) == "10") tenth[month] = day;
    }
    std::vector<std::string> months;
    for (const auto& entry : lastDay) months.push_back(entry.first);
    if (static_cast<std::int64_t>(months.size()) > book.spec.salaryMonths)
        months.erase(months.begin(), months.end() - book.spec.salaryMonths);

    // Each employee's base pay and allowance stay from month to month.
    std::vector<std::pair<std::int64_t, std::int64_t>> fixedPay;
    for (std::size_t e = 0; e < book.employees.size(); ++e)
        fixedPay.emplace_back(rng.between(300000, 1200000), rng.between(20000, 150000));

    BatchInsert heads(book.db, "INSERT INTO t05a24 (djbh, djtypebh, djdate, gzmonth, czydm, a1)", 6);
    BatchInsert lines(book.db, "INSERT INTO t05a25 (mxguid, djbh, zydm, lmguid, a1)", 5);
    BatchInsert payHeads(book.db, "INSERT INTO t05a26 (djbh, djtypebh, djdate, kmdm, a1, czydm, zddate, a2)", 8);
    BatchInsert payLines(book.db, "INSERT INTO t05a27 (djbh, mxguid, zydm, a1)", 4);

    for (std::size_t m = 0; m < months.size(); ++m) {
        const std::string& day = lastDay[months[m]];
        const std::string djbh = book.numbers.next(kSalaryTable, day);
        heads.add({djbh, std::string(kSalaryTable), day, months[m], book.operatorCode,
                   book.encrypt(rng.pick(names::Remarks()))});
        std::vector<std::int64_t> payable;  // cents, per employee
        for (std::size_t e = 0; e < book.employees.size(); ++e) {
            const std::string& zydm = book.employees[e].code;
            const std::int64_t base = fixedPay[e].first;
            const std::int64_t amounts[] = {base, fixedPay[e].second, rng.between(0, 300000), base * 105 / 1000,
                                            rng.between(0, 80000)};
            lines.add({rng.guid(), djbh, zydm, std::string(kCommissionItem), 0.0});
            std::int64_t net = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                lines.add({rng.guid(), djbh, zydm, items[i].lmguid, Cents(amounts[i])});
                net += std::string(items[i].kind) == "0" ? amounts[i] : -amounts[i];
            }
            payable.push_back(net);
        }

        // Paid in the next month, when the book reaches its 10th.
        const auto paidOn = tenth.find(NextMonthOf(months[m]));
        if (paidOn == tenth.end()) continue;
        const std::string payment = book.numbers.next(kSalaryPayment, paidOn->second);
        std::int64_t total = 0;
        for (std::size_t e = 0; e < book.employees.size(); ++e) {
            const std::int64_t paid = rng.chance(0.1) ? payable[e] * 8 / 10 : payable[e];
            payLines.add({payment, rng.guid(), book.employees[e].code, Cents(paid)});
            total += paid;
        }
        payHeads.add({payment, std::string(kSalaryPayment), paidOn->second, DrawMoneyAccount(rng, book), Cents(total),
                      book.operatorCode, paidOn->second + " 10:00:00", book.encrypt(rng.pick(names::Remarks()))});
    }
    heads.flush();
    lines.flush();
    payHeads.flush();
    payLines.flush();
    return itemRows.rows() + heads.rows() + lines.rows() + payHeads.rows() + payLines.rows();
}

}  // namespace orvo::bookgen
