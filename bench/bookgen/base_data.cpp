// The base data of a generated book, written with the columns the base-data
// modules' Add leaves: a GUID code, the user-visible number, the name and
// the columns listed as protected encrypted, the pinyin initials derived from
// the name (GetJP, encrypted like the name), enabled, the creating operator
// and time, and the Yes/No column the Add clears.
#include <cmath>
#include <set>
#include <stdexcept>

#include "base/book/numbering.h"
#include "base/book/sort_index.h"
#include "base/module/orvo_const.h"
#include "bench/bookgen/context.h"
#include "bench/bookgen/names.h"
#include "common/dataset.h"
#include "common/util.h"

namespace orvo::bookgen {

namespace {

// An SqlValue carrying the integer 1 or 0, so the Yes/No columns are bound as whole numbers and
// not as a C++ bool.
SqlValue yesNo(bool v) { return std::int64_t{v ? 1 : 0}; }

// Whether the n-th row (from 1) of a list stays enabled.
bool enabledAt(const BookSpec& spec, int n) { return spec.disabledEvery <= 0 || n % spec.disabledEvery != 0; }

// Rows go to the table and the same products to book.products in one pass, so the vector's order
// is that of the numbers in a2. Every draw comes from the generator shared by the writers of this
// file; one draw more or less here shifts all that is drawn after it.
std::int64_t writeProducts(BookContext& book, Rng& rng) {
    DataSet units;
    // Zero rows and a failed query both end here: with no unit, the index range 0 to common - 1
    // below would be empty.
    if (book.db.ExeSQL(units, "SELECT dwdm FROM t01a04 ORDER BY id") <= 0)
        throw std::runtime_error("the book holds no units of measure");
    std::vector<std::string> unitCodes;
    for (units.first(); !units.eof(); units.next()) unitCodes.push_back(units.field("dwdm").asString());
    // Most drugs come in the first few units (boxes, bottles, ...).
    const auto common = static_cast<std::int64_t>(std::min<std::size_t>(6, unitCodes.size()));

    BatchInsert rows(book.db, "INSERT INTO t01a03 (spdm, a2, a3, a4, a6, a8, a9, dwdm, zt, cjrdm, a18, a22)", 12);
    for (int p = 1; p <= book.spec.products; ++p) {
        const auto drug = names::Drug(rng);
        // The value is drawn evenly on a logarithmic scale between 100 and 50,000, so 100 to 1,000
        // is as likely as 1,000 to 10,000 and small values dominate; the middle of the range is
        // about 2,236. The braces evaluate left to right, which keeps the GUID drawn before the
        // value.
        Product product{rng.guid(), std::llround(std::exp(rng.real(std::log(100.0), std::log(50000.0)))),
                        enabledAt(book.spec, p)};
        // Nine in ten draw among the first units; the rest draw from the whole list, which still
        // contains those. With four units in the book, common is 4 and both branches cover the
        // same codes.
        const std::string& unit = rng.chance(0.9) ? unitCodes[static_cast<std::size_t>(rng.between(0, common - 1))]
                                                  : rng.pick(unitCodes);
        // The initials are taken from the plain name and encrypted afterwards; GetJP on the
        // encrypted text would have no name to work from.
        rows.add({product.spdm, std::to_string(p), book.encrypt(drug.name), book.encrypt(drug.shortName),
                  book.encrypt(GetJP(drug.name)), book.encrypt(drug.strength), book.encrypt(drug.maker), unit,
                  yesNo(product.enabled), book.operatorCode, book.createdAt, yesNo(false)});
        // Disabled products are kept as well, with their flag. The move comes last because the row
        // above still reads the product.
        book.products.push_back(std::move(product));
    }
    rows.flush();
    return rows.rows();
}

std::int64_t writeSuppliers(BookContext& book, Rng& rng) {
    BatchInsert rows(book.db, "INSERT INTO t01a01 (gysdm, a2, a3, a4, a5, zt, cjrdm, a18, a21)", 9);
    for (int s = 1; s <= book.spec.suppliers; ++s) {
        const auto name = names::Supplier(rng);
        // With disabledEvery at 10, suppliers 10, 20, 30 and so on are disabled; at 0 or below
        // none is.
        Partner supplier{rng.guid(), enabledAt(book.spec, s)};
        rows.add({supplier.code, std::to_string(s), book.encrypt(name.name), book.encrypt(name.shortName),
                  book.encrypt(GetJP(name.name)), yesNo(supplier.enabled), book.operatorCode, book.createdAt,
                  yesNo(false)});
        book.suppliers.push_back(std::move(supplier));
    }
    rows.flush();
    return rows.rows();
}

// One tree: groups at the top (bh "001", parent "0", level 0), the customers
// below them (bh the group's bh and three digits, level 1); isLeaf counts a
// row's children. a1 numbers the rows in tree order.
std::int64_t writeCustomers(BookContext& book, Rng& rng) {
    // The configured number counts groups and customers together, so book.customers ends up
    // shorter than it by the number of groups.
    const int total = book.spec.customers;
    if (total <= 0) return 0;
    // One group for each full 200 rows, and at least one. This keeps a group below 400 children,
    // so the three digits of a child's number suffice.
    const int groups = std::max(1, total / 200);
    const int members = total - groups;
    BatchInsert rows(book.db,
                     "INSERT INTO t01a02 (khdm, bh, parent, level, isLeaf, a1, a3, a6, a7, zt, cjrdm, a19, a22)", 13);
    int number = 0;
    for (int g = 0; g < groups; ++g) {
        // The first groups take the remainder, one each: 401 rows make 2 groups and 399 members,
        // split 200 and 199.
        const int children = members / groups + (g < members % groups ? 1 : 0);
        char bh[16];
        std::snprintf(bh, sizeof bh, "%03d", g + 1);
        const auto group = names::CustomerGroup(g);
        // The child count is known beforehand, so isLeaf is written at once instead of being
        // raised per child. The group's own code is not kept: book.customers holds only the rows
        // below the groups.
        rows.add({rng.guid(), std::string(bh), std::string("0"), std::int64_t{0}, std::int64_t{children},
                  std::to_string(++number), book.encrypt(group.name), book.encrypt(group.shortName),
                  book.encrypt(GetJP(group.name)), yesNo(true), book.operatorCode, book.createdAt, yesNo(false)});
        for (int m = 1; m <= children; ++m) {
            char child[16];
            std::snprintf(child, sizeof child, "%03d", m);
            const auto name = names::Customer(rng);
            // The count m restarts in each group, so the disabled customers are spread by position
            // in the group, not by the running number in a1.
            Partner customer{rng.guid(), enabledAt(book.spec, m)};
            // Child 15 of group "002" gets bh "002015" and parent "002".
            rows.add({customer.code, std::string(bh) + child, std::string(bh), std::int64_t{1}, std::int64_t{0},
                      std::to_string(++number), book.encrypt(name.name), book.encrypt(name.shortName),
                      book.encrypt(GetJP(name.name)), yesNo(customer.enabled), book.operatorCode, book.createdAt,
                      yesNo(false)});
            book.customers.push_back(std::move(customer));
        }
    }
    rows.flush();
    return rows.rows();
}

// Warehouses stay enabled whatever disabledEvery says. The name is looked up by the index from 0,
// while the visible number starts at 1.
std::int64_t writeWarehouses(BookContext& book, Rng& rng) {
    BatchInsert rows(book.db, "INSERT INTO t01a09 (ckdm, a2, a3, a4, zt, cjrdm, a7, a10)", 8);
    for (int w = 0; w < book.spec.warehouses; ++w) {
        const std::string name = names::Warehouse(w);
        Partner warehouse{rng.guid(), true};
        rows.add({warehouse.code, std::to_string(w + 1), book.encrypt(name), book.encrypt(GetJP(name)), yesNo(true),
                  book.operatorCode, book.createdAt, yesNo(false)});
        book.warehouses.push_back(std::move(warehouse));
    }
    rows.flush();
    return rows.rows();
}

// Employees are all enabled too, so disabledEvery never thins out the staff that WriteAccruals
// draws its handlers from.
std::int64_t writeEmployees(BookContext& book, Rng& rng) {
    BatchInsert rows(book.db, "INSERT INTO t01a06 (zydm, a2, a3, a5, zt, cjrdm, a18, a21)", 8);
    for (int e = 1; e <= book.spec.employees; ++e) {
        const std::string name = names::Employee(rng);
        Partner employee{rng.guid(), true};
        rows.add({employee.code, std::to_string(e), book.encrypt(name), book.encrypt(GetJP(name)), yesNo(true),
                  book.operatorCode, book.createdAt, yesNo(false)});
        book.employees.push_back(std::move(employee));
    }
    rows.flush();
    return rows.rows();
}

std::int64_t writeInvoicingUnits(BookContext& book, Rng& rng) {
    // Deduction rates as fractions, the most common first.
    static const double kRates[] = {0.13, 0.03, 0.01, 0.06, 0.09};
    BatchInsert rows(book.db, "INSERT INTO t01a07 (kpdwdm, a2, a3, a4, a5, a10, a11, zt, cjrdm, a20, a23)", 11);
    for (int u = 0; u < book.spec.invoicingUnits; ++u) {
        const auto name = names::InvoicingUnit(rng);
        // The rates repeat in order: the sixth unit has index 5, 5 % 5 = 0, and gets 0.13 again.
        InvoicingUnit unit{rng.guid(), kRates[u % std::size(kRates)]};
        rows.add({unit.kpdwdm, std::to_string(u + 1), book.encrypt(name.name), book.encrypt(GetJP(name.name)),
                  book.encrypt(name.shortName), unit.rate, 0.13, yesNo(true), book.operatorCode, book.createdAt,
                  yesNo(false)});
        book.invoicingUnits.push_back(std::move(unit));
    }
    rows.flush();
    return rows.rows();
}

// The money accounts: the delivered cash account 1001 and bank accounts
// added below 1002 as the chart-of-accounts module adds them (plain names,
// initials in a4, made by the user, the parent's child count raised).
std::int64_t writeMoneyAccounts(BookContext& book, Rng& rng) {
    auto& db = book.db;
    DataSet found;
    if (db.ExeSQL(found, "SELECT kmdm FROM t01a08 WHERE bh = '1001'") <= 0)
        throw std::runtime_error("the book has no cash account 1001");
    // WriteAccruals refuses to run while this code is empty, so the base data has to be written
    // before the accruals.
    book.cashAccount = found.field("kmdm").asString();
    DataSet parent;
    if (db.ExeSQL(parent, "SELECT level FROM t01a08 WHERE bh = '1002'") <= 0)
        throw std::runtime_error("the book has no bank account 1002");
    // Bank accounts sit one level below their parent, whatever level the book gives 1002.
    const std::int64_t level = parent.field("level").asInteger() + 1;
    for (int b = 0; b < book.spec.bankAccounts; ++b) {
        const std::string name = names::Bank(b);
        const std::string kmdm = rng.guid();
        // Asked anew for each account, with the previous one already inserted through the same
        // connection; these rows are therefore not collected in a BatchInsert.
        const std::string bh = MakeTreeBH("t01a08", "1002", &db);
        // The parent's count is raised only once the insert has succeeded, and either failure
        // throws before the code reaches book.bankAccounts.
        if (!db.ExeSQL("INSERT INTO t01a08 (kmdm, bh, parent, level, isLeaf, a3, a4, a6, a10, a13, a16, a17, zt, "
                       "cjrdm) VALUES (?, ?, '1002', ?, 0, ?, ?, 1, ?, 0, 0, 1, 1, ?)",
                       SqlParams{kmdm, bh, level, name, GetJP(name), book.createdAt, book.operatorCode}) ||
            !db.ExeSQL("UPDATE t01a08 SET isLeaf = ifnull(isLeaf, 0) + 1 WHERE bh = '1002'"))
            throw std::runtime_error("bank account not stored");
        book.bankAccounts.push_back(kmdm);
    }
    // Counts the inserted accounts only; the updates of 1002 and the existing cash account are
    // left out.
    return book.spec.bankAccounts;
}

}  // namespace

// One generator runs through all the writers, so their order is part of what determines the
// generated data: swapping two calls changes the rows of both and of those after them.
std::int64_t WriteBaseData(BookContext& book) {
    Rng rng = book.rng("base data");
    std::int64_t rows = 0;
    rows += writeProducts(book, rng);
    rows += writeSuppliers(book, rng);
    rows += writeCustomers(book, rng);
    rows += writeWarehouses(book, rng);
    rows += writeEmployees(book, rng);
    rows += writeInvoicingUnits(book, rng);
    rows += writeMoneyAccounts(book, rng);
    return rows;
}

// Needs the rows of WriteBaseData in their tables first, since the index is built from what the
// tables hold.
std::int64_t WriteSortIndex(BookContext& book) {
    // The tables written above that keep a sort index, rebuilt by the same
    // routine the modules' saves call.
    static const std::set<std::string_view> kWritten = {"t01a01", "t01a02", "t01a03", "t01a06", "t01a07", "t01a09"};
    for (const auto& s : SortIndexTables) {
        if (!kWritten.count(s.table)) continue;
        if (!UpdataIndexTable(s.table, s.keyColumn, *s.columns, &book.db))
            throw std::runtime_error("the sort index of " + std::string(s.table) + " could not be built");
    }
    DataSet count;
    // The whole of t01a22 is counted, including entries for tables not rebuilt here. A failed
    // count gives 0 instead of throwing, unlike a failed rebuild.
    if (book.db.ExeSQL(count, "SELECT count(*) AS n FROM t01a22") <= 0) return 0;
    return count.field("n").asInteger();
}

}  // namespace orvo::bookgen
