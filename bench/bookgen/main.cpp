// orvo-bookgen --out <file> [--years 5] [--products 5000] [--suppliers 2000]
//              [--customers 2000] [--purchase-lines 200000] [--seed N]
//              [--end yyyy-mm-dd] [--delivered <erpdb.mdb>] [--force]
//              [--return-lines N] [--paid-later PERCENT] [--rebates N]
//              [--transfer-lines N] [--adjustment-lines N]
//              [--input-invoice-lines N] [--output-invoice-lines N]
//              [--sales-lines N] [--sales-return-lines N]
//              [--tax-payments N] [--flow-lines N]
//              [--expense-vouchers N] [--other-incomes N]
//              [--fund-transfers N] [--accounting-vouchers N]
//              [--employees N] [--salary-months N]
//              [--receivable-adjustments N] [--receipts N]
//              [--accrual-rules N] [--opening-months N]
//
// Writes a large account book for benchmarks: a copy of the delivered
// database, set up with the administrator "admin" (password "admin") and
// filled with base data and documents, left as a book in use is (its
// monthly costs computed, its periodic rules run, its totals built). When the file lies in a
// folder named "data" (<program folder>/data/erpdb.mdb), the set-up marker
// initinfo.lock goes into the program folder above it, so the program opens
// the book as set up; `orvo-call --root <program folder> --login admin admin`
// logs in either way.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/appdir.h"
#include "bench/bookgen/bookgen.h"
#include "data/sqlite_start.h"

namespace {

namespace fs = std::filesystem;

int usage() {
    std::cerr << "usage: orvo-bookgen --out <file> [--years 5] [--products 5000] [--suppliers 2000]\n"
                 "                    [--customers 2000] [--purchase-lines 200000] [--seed N]\n"
                 "                    [--end yyyy-mm-dd] [--delivered <erpdb.mdb>] [--force]\n"
                 "                    [--return-lines N] [--paid-later PERCENT] [--rebates N]\n"
                 "                    [--transfer-lines N] [--adjustment-lines N]\n"
                 "                    [--input-invoice-lines N] [--output-invoice-lines N]\n"
                 "                    [--sales-lines N] [--sales-return-lines N]\n"
                 "                    [--tax-payments N] [--flow-lines N]\n"
                 "                    [--expense-vouchers N] [--other-incomes N]\n"
                 "                    [--fund-transfers N] [--accounting-vouchers N]\n"
                 "                    [--employees N] [--salary-months N]\n"
                 "                    [--receivable-adjustments N] [--receipts N]\n"
                 "                    [--accrual-rules N] [--opening-months N]\n";
    return 2;
}

bool readNumber(const std::string& text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    orvo::StartSqlite();
    using namespace orvo::bookgen;
    GenerateOptions options;
    options.deliveredDb = orvo::DeliveredBookFile(ORVO_PROGRAM_DIR);
    BookSpec& spec = options.spec;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--force") {
            options.overwrite = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        long long n = 0;
        const bool number = readNumber(value, n);
        if (arg == "--out") options.out = value;
        else if (arg == "--delivered") options.deliveredDb = value;
        else if (arg == "--end") spec.endDate = value;
        else if (!number) return usage();
        else if (arg == "--years") spec.years = static_cast<int>(n);
        else if (arg == "--products") spec.products = static_cast<int>(n);
        else if (arg == "--suppliers") spec.suppliers = static_cast<int>(n);
        else if (arg == "--customers") spec.customers = static_cast<int>(n);
        else if (arg == "--purchase-lines") spec.purchaseLines = n;
        else if (arg == "--seed") spec.seed = static_cast<std::uint64_t>(n);
        else if (arg == "--return-lines") spec.returnLines = n;
        else if (arg == "--paid-later") spec.paidLaterShare = static_cast<double>(n) / 100.0;
        else if (arg == "--rebates") spec.rebates = n;
        else if (arg == "--transfer-lines") spec.transferLines = n;
        else if (arg == "--adjustment-lines") spec.stockAdjustmentLines = n;
        else if (arg == "--input-invoice-lines") spec.inputInvoiceLines = n;
        else if (arg == "--output-invoice-lines") spec.outputInvoiceLines = n;
        else if (arg == "--sales-lines") spec.salesLines = n;
        else if (arg == "--sales-return-lines") spec.salesReturnLines = n;
        else if (arg == "--tax-payments") spec.taxPayments = n;
        else if (arg == "--expense-vouchers") spec.expenseVouchers = n;
        else if (arg == "--other-incomes") spec.otherIncomes = n;
        else if (arg == "--fund-transfers") spec.fundTransfers = n;
        else if (arg == "--accounting-vouchers") spec.accountingVouchers = n;
        else if (arg == "--employees") spec.employees = static_cast<int>(n);
        else if (arg == "--salary-months") spec.salaryMonths = static_cast<int>(n);
        else if (arg == "--flow-lines") spec.flowLines = n;
        else if (arg == "--receivable-adjustments") spec.receivableAdjustments = n;
        else if (arg == "--receipts") spec.receipts = n;
        else if (arg == "--accrual-rules") spec.accrualRules = static_cast<int>(n);
        else if (arg == "--opening-months") spec.openingMonths = static_cast<int>(n);
        else return usage();
    }
    if (options.out.empty()) return usage();
    options.out = fs::absolute(options.out);
    if (options.out.parent_path().filename() == "data") options.programDir = options.out.parent_path().parent_path();

    try {
        const auto summary = GenerateBook(options);
        for (const auto& step : summary.fill.steps)
            std::printf("%-20s %10lld rows %8.2f s\n", step.name.c_str(), static_cast<long long>(step.rows),
                        step.seconds);
        std::printf("%-20s %19s %8.2f s\n", "set-up and login", "", summary.setupSeconds);
        std::printf("%-20s %19s %8.2f s\n", "total", "", summary.seconds);
        std::cout << "book: " << options.out.string() << " (login admin / admin)\n";
        if (options.programDir.empty())
            std::cout << "to open it in the program, copy it to <program folder>/data/erpdb.mdb and create an "
                         "empty <program folder>/initinfo.lock\n";
    } catch (const std::exception& e) {
        std::cerr << "orvo-bookgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
