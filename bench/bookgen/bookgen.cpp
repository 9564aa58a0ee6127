/*
 * Checks the sizes asked for, fills an open book with base data and documents, and can first make
 * that book from a copy of the delivered database. GenerateBook works on process-wide state: the
 * program folder, ORVO_BaseDB and the login. It sets these in that order, calls FillBook and then
 * puts them back, whether the fill succeeded or not. FillBook writes the rows inside one
 * transaction, with a BookContext carrying shared state from step to step. After the commit it
 * runs the costs, the rules and the totals over the stored documents, so their order matters as
 * much as that of the document kinds.
 */
#include "bench/bookgen/bookgen.h"

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>

#include "base/book/clock.h"
#include "base/book/month_totals.h"
#include "base/book/rule_engine.h"
#include "base/book/totals_families.h"
#include "base/kit/basedata.h"
#include "base/module/orvo_global.h"
#include "base/program/cost_recalc.h"
#include "base/program/login.h"
#include "base/program/setup.h"
#include "bench/bookgen/context.h"
#include "common/appdir.h"
#include "common/encoder.h"
#include "data/datamodule.h"

namespace orvo::bookgen {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock does not follow changes of the system time, so a duration cannot come out
// negative.
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// SQLite keeps its journals beside the database under these suffixes, and one left over from an
// older file could be applied to a new copy of the same name. The empty suffix is the database
// itself. Errors go into ec and are ignored, so a missing file is no failure and the call can run
// while an exception is being handled.
void removeDatabase(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + suffix, ec);
}

// Every entity's change flag, so that a cache made before the fill reads
// the new rows.
void flagEveryEntity() {
    for (auto flag : {&TBaseInfoGet::bCkChange, &TBaseInfoGet::bSpChange, &TBaseInfoGet::bGysChange,
                      &TBaseInfoGet::bZyChange, &TBaseInfoGet::bKpdwChange, &TBaseInfoGet::bKhChange,
                      &TBaseInfoGet::bKjkmChange})
        FlagBaseInfoChange(flag);
}

}  // namespace

// Stops at the first rule broken and throws its text. GenerateBook calls this before it touches a
// file, and FillBook calls it again because it can be called on its own.
void CheckSpec(const BookSpec& spec) {
    auto require = [](bool ok, const char* what) {
        if (!ok) throw std::invalid_argument(what);
    };
    // At least one year keeps the book's list of days from being empty, and the day draws rely on
    // that.
    require(spec.years >= 1 && spec.years <= 50, "years: 1 to 50");
    require(spec.openingMonths >= 0 && spec.openingMonths <= 12, "opening months: 0 to 12");
    require(spec.endDate.empty() || IsDateText(spec.endDate), "end date: 'yyyy-mm-dd'");
    require(spec.products >= 0 && spec.suppliers >= 0 && spec.warehouses >= 0 && spec.employees >= 0 &&
                spec.invoicingUnits >= 0 && spec.bankAccounts >= 0 && spec.purchaseLines >= 0,
            "sizes cannot be negative");
    // Three digits per level: at most 999 groups of at most 999 customers.
    require(spec.customers >= 0 && spec.customers <= 199000, "customers: 0 to 199000");
    require(spec.bankAccounts <= 999, "bank accounts: at most 999");
    // With 1, every row would be disabled and the documents, which name enabled rows only, would
    // have nothing to name.
    require(spec.disabledEvery == 0 || spec.disabledEvery >= 2, "disabled-every: 0 (none) or at least 2");
    // The first product and supplier are never disabled (disabledEvery >= 2).
    require(spec.returnLines >= 0 && spec.rebates >= 0, "returns and rebates cannot be negative");
    require(spec.transferLines >= 0 && spec.stockAdjustmentLines >= 0, "stock documents cannot be negative");
    if (spec.transferLines > 0 || spec.stockAdjustmentLines > 0)
        require(spec.products >= 1 && spec.employees >= 1 && spec.warehouses >= 1,
                "stock documents need products, employees and warehouses");
    // A NaN fails both comparisons and is rejected with the values out of range.
    require(spec.paidLaterShare >= 0 && spec.paidLaterShare <= 1, "paid-later share: 0 to 1");
    require(spec.salesLines >= 0 && spec.salesReturnLines >= 0, "sales cannot be negative");
    require(spec.salesReturnLines == 0 || spec.salesLines > 0, "sales returns need sales");
    // Two customers are the minimum here and below because the count includes the groups of the
    // tree: one row for a group and one for a customer under it.
    if (spec.salesLines > 0)
        require(spec.customers >= 2 && spec.products >= 1 && spec.employees >= 1 && spec.warehouses >= 1,
                "sales need customers, products, employees and warehouses");
    require(spec.inputInvoiceLines >= 0 && spec.outputInvoiceLines >= 0, "invoices cannot be negative");
    require(spec.taxPayments >= 0, "tax payments cannot be negative");
    require(spec.expenseVouchers >= 0 && spec.otherIncomes >= 0 && spec.fundTransfers >= 0 &&
                spec.accountingVouchers >= 0,
            "finance documents cannot be negative");
    if (spec.expenseVouchers > 0) require(spec.customers >= 2 && spec.products >= 1 && spec.employees >= 1,
                                          "expense vouchers need customers, products and employees");
    if (spec.otherIncomes > 0) require(spec.customers >= 2 && spec.products >= 1 && spec.employees >= 1,
                                       "other income needs customers, products and employees");
    // Without a bank account the cash account would be the only one to move money from and to.
    if (spec.fundTransfers > 0) require(spec.bankAccounts >= 1, "fund transfers need a bank account");
    require(spec.salaryMonths >= 0, "salary months cannot be negative");
    if (spec.salaryMonths > 0) require(spec.employees >= 1, "salary tables need employees");
    require(spec.flowLines >= 0, "flow documents cannot be negative");
    if (spec.flowLines > 0)
        require(spec.customers >= 2 && spec.products >= 1 && spec.employees >= 1,
                "flow documents need customers, products and employees");
    if (spec.taxPayments > 0) require(spec.invoicingUnits >= 1, "tax payments need invoicing units");
    require(spec.receivableAdjustments >= 0 && spec.receipts >= 0, "receivables cannot be negative");
    require(spec.accrualRules >= 0, "accrual rules cannot be negative");
    if (spec.accrualRules > 0) require(spec.employees >= 1, "accrual rules need employees");
    if (spec.receivableAdjustments > 0 || spec.receipts > 0)
        require(spec.customers >= 2 && spec.products >= 1 && spec.employees >= 1,
                "receivables need customers, products and employees");
    if (spec.inputInvoiceLines > 0)
        require(spec.suppliers >= 1 && spec.products >= 1 && spec.invoicingUnits >= 1,
                "input invoices need suppliers, products and invoicing units");
    if (spec.outputInvoiceLines > 0)
        require(spec.customers >= 2 && spec.products >= 1 && spec.invoicingUnits >= 1,
                "output invoices need customers, products and invoicing units");
    if (spec.returnLines > 0 || spec.rebates > 0)
        require(spec.suppliers >= 1 && spec.products >= 1 && spec.employees >= 1 && spec.warehouses >= 1,
                "returns and rebates need suppliers, products, employees and warehouses");
    if (spec.purchaseLines > 0)
        require(spec.suppliers >= 1 && spec.products >= 1 && spec.employees >= 1 && spec.warehouses >= 1,
                "purchase receipts need suppliers, products, employees and warehouses");
}

// The list is built at the first call and lives until the program ends, so the reference stays
// valid. FillBook runs the entries from first to last and uses each name as the step's name in the
// summary, so a new kind has to be placed by what it reads and by what reads it.
const std::vector<DocumentKind>& DocumentKinds() {
    // Every stock document but the sales and receipts comes before the
    // openings, which cover what they and the first sales take, and before
    // the receipts, which buy what the sales drawn ahead will lack beyond
    // them; what settles a document comes after it; the tax payments after
    // every document that owes tax.
    static const std::vector<DocumentKind> kinds = {
        {"stock documents", WriteStockDocuments},
        {"purchase returns", WritePurchaseReturns},
        {"supplier rebates", WriteSupplierRebates},
        {"openings", WriteOpenings},
        {"purchase receipts", WritePurchaseReceipts},
        {"supplier payments", WriteSupplierPayments},
        {"invoices", WriteInvoices},
        {"finance documents", WriteFinanceDocuments},
        {"payroll", WritePayroll},
        {"sales", WriteSales},
        {"flow documents", WriteFlowDocuments},
        {"receivables", WriteReceivables},
        {"tax payments", WriteTaxPayments},
        {"accruals", WriteAccruals},
    };
    return kinds;
}

FillSummary FillBook(TORVO_BaseDataModule& db, const BookSpec& spec, const std::string& operatorCode) {
    CheckSpec(spec);
    // Names are encrypted with the process-wide key, so a blank key stops the fill before a
    // transaction is opened.
    if (TrimText(GetMasterKey()).empty()) throw std::logic_error("the book's key is not set (log in first)");
    FillSummary summary;
    const auto start = Clock::now();
    // The entry is added only after run has returned, so a step that throws leaves none. Steps
    // appear in the summary in the order they ran.
    auto step = [&](const std::string& name, auto&& run) {
        const auto t = Clock::now();
        const std::int64_t rows = run();
        summary.steps.push_back({name, rows, since(t)});
    };

    // The level marks this fill's own transaction. A writer may throw with a nested transaction
    // still open, so the handler below rolls back until the level has dropped under this one, and
    // transactions the caller opened earlier stay open.
    const int level = db.BeginTrans();
    std::string lastDay;
    try {
        // Built inside the try block because its constructor already reads the counters and last
        // prices and may throw.
        BookContext book(db, spec, operatorCode);
        // The context ends with this block, but the accrual rules need the last day after the
        // commit, so it is copied out.
        lastDay = book.days.empty() ? std::string() : book.days.back();
        step("base data", [&] { return WriteBaseData(book); });
        step("sort index", [&] { return WriteSortIndex(book); });
        // The sales are drawn before the receipts, which are planned to buy what those sales take.
        // Both plans must exist before the document kinds run, since openings and receipts depend
        // on them.
        step("sales drawn", [&] { return PlanSales(book); });
        step("receipts drawn", [&] { return PlanPurchases(book); });
        for (const auto& kind : DocumentKinds()) step(kind.name, [&] { return kind.write(book); });
        // Numbers and last prices collect in memory while the documents are written. They are
        // stored once here, inside the same transaction, so a rollback takes the documents and
        // their counters back together.
        step("number counters", [&] { return book.numbers.flush(); });
        step("last prices", [&] { return book.lastPrices.flush(); });
    } catch (...) {
        while (db.TransactionLevel() >= level) db.RollbackTrans();
        throw;
    }
    const auto commit = Clock::now();
    if (!db.CommitTrans()) throw std::runtime_error("the book could not be stored (commit failed)");
    summary.steps.push_back({"commit", 0, since(commit)});

    // The book in use: its monthly costs computed as the cost thread
    // computes them after the documents were saved, the stored request that
    // a save leaves cleared by that run, and the costs published.
    step("monthly costs", [&] {
        // The mark is read before the recomputation and handed to the clear after it, so the clear
        // refers to the request as it stood when the run began.
        const std::string mark = StoredCostRequestMark(db);
        const CostRunResult costs = RecalcMonthlyCost(db, "");
        if (!costs.done()) throw std::runtime_error("the monthly costs could not be computed: " + costs.failure);
        if (!ClearStoredCostRequest(db, mark)) throw std::runtime_error("the stored cost request was not cleared");
        // Runs only after the costs were computed and the request cleared, so what gets published
        // comes from a finished run.
        if (!LoadSystemPeriod(db) || !LoadCostDictionary(db))
            throw std::runtime_error("the monthly costs could not be published");
        return static_cast<std::int64_t>(costs.rowsWritten);
    });
    // The periodic rules run up to the book's last day, as a report run on
    // that day runs them first. The periods still running were marked by
    // the saves of their documents (each save marks the periods of the
    // rules its lines match), so a second run generates them from the
    // documents so far; a rule that matches none of them generates nothing.
    step("accrual rules", [&] {
        const auto documents = [&] {
            DataSet n;
            // The step reports its rows as the growth of these two tables together, counted before
            // the first run and after the second.
            db.ExeSQL(n, "SELECT (SELECT count(*) FROM t05a12) + (SELECT count(*) FROM t05a21)");
            return n.isEmpty() ? std::int64_t{0} : n.field(0).asInteger();
        };
        const std::int64_t before = documents();
        const std::string clock = Today();
        const bool fixed = clock != TodayText();  // a day set by the caller, kept afterwards
        // The rules go by the process's clock, which must stand on the book's last day while they
        // run. A book ending in an earlier year would otherwise be run up to today.
        SetToday(lastDay);
        // From here failures are kept in ran instead of thrown, so that the clock is set back
        // before the exception leaves. Each later part is skipped once ran is false.
        bool ran = ExeAllYTGZ("1", &db) && ExeAllYTGZ("2", &db);
        for (const char* rules : {"t05a10", "t05a19"}) {
            DataSet running;
            // Picks the rules in force on the last day, both ends of their range included. The
            // numbered mark ?1 is used twice but bound once.
            ran = ran && db.ExeSQL(running,
                                   std::string("SELECT gzguid, ytsj FROM ") + rules +
                                       " WHERE zt <> 0 AND ytsj IN ('1', '2', '3') AND sdate <= ?1 AND edate >= ?1",
                                   SqlParams{lastDay}) >= 0;
            // Marks the period that holds the last day, worked out from the rule's ytsj, as one to
            // generate again. The loop ends at the first update that fails.
            for (running.first(); ran && !running.eof(); running.next())
                ran = UpdateYTDExeState(running.field("gzguid").asString(),
                                        GetDateByYTGZ(running.field("ytsj").asString(), lastDay), true, &db);
        }
        ran = ran && ExeAllYTGZ("1", &db) && ExeAllYTGZ("2", &db);
        // A day the caller had set comes back as it was; otherwise the empty text ends the setting
        // made above.
        SetToday(fixed ? clock : "");
        if (!ran) throw std::runtime_error("the accrual and commission rules could not be run");
        return documents() - before;
    });
    // The reports' monthly totals, every family as its first report would
    // build them, so that timings on the book measure a book in use.
    step("monthly totals", [&] {
        // The general monthly totals are built first, then each analysis family by its id. Neither
        // call reports a row count, so the step answers 0.
        if (!RefreshMonthTotals(db)) throw std::runtime_error("the monthly totals could not be built");
        for (const TotalsFamily& family : TotalsFamilies())
            if (!RefreshAnalysisTotals(db, family.id)) throw std::runtime_error("the monthly totals could not be built");
        return std::int64_t{0};
    });
    summary.seconds = since(start);
    flagEveryEntity();
    return summary;
}

// The checks up to the start of the timer change nothing on disk or in the process, so a refused
// call leaves an existing output file as it was.
GenerateSummary GenerateBook(const GenerateOptions& options) {
    CheckSpec(options.spec);
    if (ORVO_BaseDB) throw std::logic_error("a book is already open in this process");
    if (options.out.empty()) throw std::invalid_argument("no output file");
    if (!fs::exists(options.deliveredDb))
        throw std::runtime_error("delivered database not found: " + options.deliveredDb.string());
    if (fs::exists(options.out) && !options.overwrite)
        throw std::runtime_error(options.out.string() + " exists (overwrite it with --force)");

    const auto start = Clock::now();
    GenerateSummary summary;
    // Remembered before anything is changed, since cleanUp has to restore it on both ways out.
    const fs::path previousDir = ProgramDir();
    fs::path programDir = options.programDir;
    bool temporaryDir = false;
    if (programDir.empty()) {
        // Two random numbers in the name keep generators running at the same time out of each
        // other's folders.
        std::random_device rd;
        programDir = fs::temp_directory_path() / ("orvo-bookgen-" + std::to_string(rd()) + std::to_string(rd()));
        temporaryDir = true;
    }
    // Order matters: the login ends while the globals still exist, freeing them closes the
    // database, and only then is the folder given back and deleted. A folder named by the caller
    // is kept. The removal reports into ec, so it cannot replace the exception being handled.
    auto cleanUp = [&] {
        Logout();
        FreeGlobals();
        SetProgramDir(previousDir);
        if (temporaryDir) {
            std::error_code ec;
            fs::remove_all(programDir, ec);
        }
    };

    try {
        // Done even when overwriting, because the copy below replaces only the main file and not
        // the journals beside it.
        removeDatabase(options.out);
        // An output given as a bare file name has no parent folder to create.
        if (options.out.has_parent_path()) fs::create_directories(options.out.parent_path());
        fs::create_directories(programDir);
        fs::copy_file(options.deliveredDb, options.out, fs::copy_options::overwrite_existing);

        // Must come before the set-up, which writes its marker into the program folder.
        SetProgramDir(programDir);
        ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>(options.out);
        // A failed opening shows in Connected(), so it has to be asked for here.
        if (!ORVO_BaseDB->Connected()) throw std::runtime_error("cannot open " + options.out.string());

        // The book starts on the first day the documents may fall on.
        const auto setupStart = Clock::now();
        const std::string endDate = options.spec.endDate.empty() ? TodayText() : options.spec.endDate;
        BookSetup setup;
        setup.adminName = "系统管理员";
        setup.loginName = options.loginName;
        setup.password = options.password;
        // BookContext works out the same first day for its list of days, and the two must agree.
        // For an end date of 2024-03-15 and 5 years, 2024 - 5 + 1 gives 2020-01-01.
        setup.startDate = std::to_string(std::stoi(endDate.substr(0, 4)) - options.spec.years + 1) + "-01-01";
        const auto done = SetUpBook(setup);
        if (!done.ok()) throw std::runtime_error("set-up failed: " + done.message);
        // The login uses the account the set-up has just created. FillBook depends on it for the
        // key and for the operator code in USERINFO.
        LoginRequest login;
        login.loginName = options.loginName;
        login.password = options.password;
        const auto result = Login(login);
        if (!result.ok()) throw std::runtime_error("login failed: " + result.message);
        summary.setupSeconds = since(setupStart);

        summary.fill = FillBook(*ORVO_BaseDB, options.spec, USERINFO.Code);
    } catch (...) {
        // The connection is closed before the files are removed, because an open database may hold
        // its file and could still write journals.
        cleanUp();
        removeDatabase(options.out);
        throw;
    }
    // Closing the last connection writes the journal back into the file.
    cleanUp();
    // Taken after cleanUp, so the time includes writing the journal back.
    summary.seconds = since(start);
    return summary;
}

}  // namespace orvo::bookgen
