#include "bench/book_in_use.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/book/clock.h"
#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "bench/benchkit.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo::bookinuse {

namespace fs = std::filesystem;
using benchkit::call;
using benchkit::firstValue;
using benchkit::succeeded;

Fixture fx;
std::unique_ptr<CostThread> costThread;

namespace {

const Clock::time_point programStart = Clock::now();

std::string money(std::int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100.0);
    return text;
}

// Copies a book file and writes it out: a save timed later must not wait
// for the kernel to write out the copy.
void copyBook(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ec;
        fs::remove(to.string() + suffix, ec);
    }
    const int file = ::open(to.c_str(), O_RDONLY);
    const bool written = file >= 0 && ::fsync(file) == 0;
    if (file >= 0) ::close(file);
    if (!written) throw std::runtime_error("cannot write out " + to.string());
}

// With ORVO_BENCH_SLOW_MS set, every statement of the program's connection
// and of the cost thread's that takes longer than that many milliseconds is
// printed with its time and whose it is, and each cost run's start and end:
// where a read, and the thread after a change, spend their time.
int TraceSlowStatement(unsigned kind, void*, void* statement, void* nanoseconds) {
    static const double limit = [] {
        const char* env = std::getenv("ORVO_BENCH_SLOW_MS");
        return env && *env ? std::atof(env) : -1.0;
    }();
    // SQLite times a statement to the millisecond: each is timed here from
    // its start, so that a threshold below a millisecond shows the many
    // short statements between the slow ones.
    thread_local std::map<void*, std::chrono::steady_clock::time_point> started;
    if (kind == SQLITE_TRACE_STMT) {
        started.try_emplace(statement, std::chrono::steady_clock::now());
        return 0;
    }
    double ms = static_cast<double>(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
    if (auto at = started.find(statement); at != started.end()) {
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - at->second).count();
        started.erase(at);
    }
    if (limit >= 0 && ms > limit) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static const bool whole = std::getenv("ORVO_BENCH_SLOW_WHOLE") != nullptr;
        std::fprintf(stderr, "  slow %8.3f ms at %9.1f ms %s %.*s\n", ms, sinceStart() * 1e3,
                     sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement)) == ORVO_BaseDB->Connection() ? "window"
                                                                                                          : "thread",
                     whole ? 1 << 30 : 240, sql ? sql : "");
        sqlite3_free(sql);
    }
    return 0;
}

// The cost thread's statements traced as TraceSlowStatement says.
void TraceThreadConnection() {
    sqlite3_trace_v2(ORVO_BaseDB_Thread->Connection(), SQLITE_TRACE_PROFILE | SQLITE_TRACE_STMT, TraceSlowStatement,
                     nullptr);
}

std::string saleRequest(std::size_t first) {
    Json records = Json::array();
    for (std::size_t i = first; i < first + 8; ++i) {
        const Line& l = fx.saleLines[i];
        const bool invoiced = i % 3 == 0;
        Json line = Json::object();
        line["spdm"] = l.spdm;
        line["a1"] = std::to_string(l.quantity);
        line["a2"] = money(l.priceCents);
        line["a3"] = invoiced ? "true" : "false";
        line["kpdwdm"] = invoiced ? fx.kpdwdm : "";
        line["a4"] = invoiced ? std::to_string(l.quantity) : "";
        line["a5"] = invoiced ? money(l.priceCents) : "";
        line["a6"] = invoiced ? "0.13" : "";
        line["xsydm"] = fx.zydm;
        records.push_back(std::move(line));
    }
    Json request = Json::object();
    request["djdate"] = fx.today;
    request["xslx"] = "201";
    request["khdm"] = fx.khdm;
    request["zydm"] = fx.zydm;
    request["ckdm"] = fx.ckdm;
    request["bz"] = "基准测试";
    request["Records"] = std::move(records);
    return request.dump();
}

std::string purchaseRequest() {
    Json records = Json::array();
    std::int64_t total = 0;
    for (const Line& l : fx.purchaseLines) {
        Json line = Json::object();
        line["spdm"] = l.spdm;
        line["a1"] = std::to_string(l.quantity);
        line["a2"] = money(l.priceCents);
        line["a3"] = "0";
        records.push_back(std::move(line));
        total += l.quantity * l.priceCents;
    }
    Json request = Json::object();
    request["djbh"] = fx.yearAgo;
    request["djtypebh"] = "101";
    request["djdate"] = fx.yearAgo;
    request["gysdm"] = fx.gysdm;
    request["zydm"] = fx.zydm;
    request["ckdm"] = fx.ckdm;
    request["kmdm"] = fx.kmdm;
    request["sfkdate"] = fx.yearAgo;
    request["a5"] = money(total);
    request["a9"] = "基准测试";
    request["a11"] = "0";
    request["Records"] = std::move(records);
    return request.dump();
}

// A quantity as the page's grid sends it: whole numbers without decimals.
std::string quantityText(double quantity) {
    if (quantity == std::floor(quantity)) return std::to_string(static_cast<std::int64_t>(quantity));
    char text[32];
    std::snprintf(text, sizeof text, "%g", quantity);
    return text;
}

void readFixture() {
    fx.today = firstValue("SELECT max(djdate) FROM t03a01 WHERE djtypebh IN ('201', '202')");
    fx.first = firstValue("SELECT date('" + fx.today + "', '-1 year', '+1 day')");
    fx.yearAgo = firstValue("SELECT date('" + fx.today + "', '-1 year')");
    fx.khdm = firstValue("SELECT khdm FROM t03a01 WHERE djtypebh IN ('201', '202') GROUP BY khdm "
                         "ORDER BY count(*) DESC, khdm LIMIT 1");
    fx.gysdm = firstValue("SELECT gysdm FROM t01a01 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.zydm = firstValue("SELECT zydm FROM t01a06 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.ckdm = firstValue("SELECT ckdm FROM t01a09 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.kmdm = firstValue("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    fx.kpdwdm = firstValue("SELECT kpdwdm FROM t01a07 WHERE zt = 1 ORDER BY id LIMIT 1");
    fx.editedSale = firstValue("SELECT djbh FROM t03a01 WHERE djtypebh = '201' AND djdate <= date('" + fx.today +
                               "', '-2 years') ORDER BY djdate DESC, djbh DESC LIMIT 1");
    // Products the business sells, at the prices it sells and buys them at
    // in the last year.
    DataSet products;
    if (ORVO_BaseDB->ExeSQL(products,
                            "SELECT l.spdm, CAST(round(avg(l.a2) * 100) AS INTEGER) AS sold, "
                            "(SELECT CAST(round(avg(p.a2) * 100) AS INTEGER) FROM t02a02 p WHERE p.spdm = l.spdm) "
                            "AS bought FROM t03a02 l JOIN t03a01 h ON h.djbh = l.djbh "
                            "WHERE h.djdate >= ? AND h.djtypebh IN ('201', '202') GROUP BY l.spdm "
                            "ORDER BY count(*) DESC, l.spdm LIMIT 34",
                            SqlParams{fx.first}) < 34)
        throw std::runtime_error("the book sells fewer than 34 products in its last year");
    int i = 0;
    for (products.first(); !products.eof(); products.next(), ++i) {
        const std::string spdm = products.field("spdm").asString();
        if (i < 24) fx.saleLines.push_back({spdm, 1 + i % 10, products.field("sold").asInteger()});
        else fx.purchaseLines.push_back({spdm, 50, std::max<std::int64_t>(1, products.field("bought").asInteger())});
    }
}

}  // namespace

int Repeats() {
    const char* text = std::getenv("ORVO_BENCH_REPEATS");
    const int repeats = text && *text ? std::atoi(text) : 3;
    if (repeats < 1) throw std::runtime_error(std::string("ORVO_BENCH_REPEATS=") + text + ": a whole number from 1");
    return repeats;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

double slowest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double sinceStart() { return since(programStart); }

benchkit::Bench BenchOnBookInUse(const std::string& name, int argc, char** argv,
                                 std::function<void()> registerTimings) {
    for (int i = 1; i < argc && fx.inUse.empty(); ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0) fx.inUse = fs::absolute(argv[i]);
    if (const char* env = std::getenv("ORVO_BENCH_BOOK"); fx.inUse.empty() && env && *env)
        fx.inUse = fs::absolute(env);
    benchkit::Bench bench;
    bench.name = name;
    bench.packages = {"Plug_p0512",   "Plug_p0513",   "Plug_p0211",   "Plug_p0216", "Plug_p051402",
                      "Plug_p051404", "Plug_p051406", "Plug_p051504", "Plug_p0215", "Plug_p021503",
                      "Plug_p020101", "Plug_p010101", "Plug_Kjkm"};
    bench.generating = "one of the default size with sales, flows, receipts, finance documents and accrual rules";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.openingMonths = 2;
        options.spec.purchaseLines = 100000;
        options.spec.paidLaterShare = 0.95;
        options.spec.salesLines = 300000;
        options.spec.salesReturnLines = 6000;
        options.spec.flowLines = 60000;
        options.spec.receipts = 30000;
        options.spec.receivableAdjustments = 3000;
        options.spec.inputInvoiceLines = 20000;
        options.spec.taxPayments = 600;
        options.spec.expenseVouchers = 20000;
        options.spec.otherIncomes = 5000;
        options.spec.salaryMonths = 60;
        options.spec.accrualRules = 5;
    };
    bench.prepare = [registerTimings = std::move(registerTimings)] {
        readFixture();
        // The book's clock stands on its last day: the rules are due as on
        // that day, and today's sales are dated on it.
        SetToday(fx.today);
        // The book given is read, never changed. The program's copy of it,
        // as opened (brought forward and compacted as an upgrade leaves it),
        // is copied aside: the book in use each fresh copy starts from, so
        // that no change's copy pays the upgrade again.
        fx.book = ProgramDir() / "data" / "erpdb.mdb";
        if (fx.inUse.empty()) {
            // The compaction leaves the rewritten pages in the log: they are
            // copied back first, so that the file alone is the whole book.
            DataSet checkpoint;
            if (ORVO_BaseDB->ExeSQL(checkpoint, "PRAGMA wal_checkpoint(TRUNCATE)") < 0 ||
                checkpoint.field("busy").asInteger() != 0)
                throw std::runtime_error("the book in use's log could not be copied back");
            closeBook();
            fx.inUse = ProgramDir() / "book-in-use.mdb";
            copyBook(fx.book, fx.inUse);
        }
        closeBook();
        openBook();
        std::printf("book in use: today %s, reports over %s..%s, purchase dated %s, sale edited %s\n",
                    fx.today.c_str(), fx.first.c_str(), fx.today.c_str(), fx.yearAgo.c_str(), fx.editedSale.c_str());
        registerTimings();
    };
    bench.summary = [](const benchkit::SummaryReporter&) {};
    bench.finish = [] {
        if (costThread) costThread->stop();
        costThread.reset();
        SetToday("");
    };
    return bench;
}

void closeBook() {
    if (costThread) costThread->stop();
    costThread.reset();
    Logout();
    FreeGlobals();
}

void openBook() {
    ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
    if (const char* env = std::getenv("ORVO_BENCH_SLOW_MS"); env && *env)
        sqlite3_trace_v2(ORVO_BaseDB->Connection(), SQLITE_TRACE_PROFILE | SQLITE_TRACE_STMT, TraceSlowStatement, nullptr);
    LoginRequest login;
    login.loginName = "admin";
    login.password = "admin";
    if (const auto result = Login(login); !result.ok())
        throw std::runtime_error("login as admin/admin failed: " + result.message);
    benchkit::DropUpgradeBackups(ProgramDir());
    DjChangeRequest.clear();
    CostThread::Options options;
    if (const char* env = std::getenv("ORVO_BENCH_SLOW_MS"); env && *env) {
        // Called on the thread, its connection open.
        options.runStarting = [](const std::string& from) {
            TraceThreadConnection();
            std::fprintf(stderr, "  cost run from '%s' at %9.1f ms\n", from.c_str(), sinceStart() * 1e3);
        };
        options.runEnded = [](const CostRunResult& r) {
            std::fprintf(stderr, "  cost run ended at %9.1f ms: read %.3f s, compute %.3f s, write %.3f s, %zu rows\n",
                         sinceStart() * 1e3, r.readSeconds, r.computeSeconds, r.writeSeconds, r.rowsWritten);
        };
    }
    costThread = std::make_unique<CostThread>(std::move(options));
    costThread->start();
    // The published dictionary is never null; the first pass has loaded
    // when it holds the unit costs, so that no change's time includes it.
    const auto start = Clock::now();
    while (GetSpCbDic()->empty()) {
        if (since(start) > 120) throw std::runtime_error("the cost thread published no costs");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Traced from here rather than from its first cost run: what the thread
    // does before the run (the periodic rules, the ledger's days) counts too.
    if (const char* env = std::getenv("ORVO_BENCH_SLOW_MS"); env && *env && ORVO_BaseDB_Thread)
        TraceThreadConnection();
}

void freshBook() {
    closeBook();
    copyBook(fx.inUse, fx.book);
    openBook();
}

// A run completes its request before it catches up the rules and the
// stored totals, and is counted after them, so the request alone would end
// the wait during a second run's catching up.
void awaitCostRun(std::uint64_t runsBefore) {
    const auto start = Clock::now();
    while (costThread->completedRuns() == runsBefore || DjChangeRequest.peek() || costThread->busy()) {
        if (since(start) > 1800) throw std::runtime_error("the cost thread did not finish its run");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool threadIdle() { return !costThread->busy() && !DjChangeRequest.peek(); }

double awaitIdle(Clock::time_point from, double limitSeconds) {
    while (!threadIdle()) {
        if (since(from) > limitSeconds) throw std::runtime_error("the cost thread did not come to rest");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return since(from);
}

void mustSucceed(const std::string& what, const std::string& reply) {
    if (!succeeded(reply)) throw std::runtime_error(what + " answered: " + reply.substr(0, 300));
}

void saveSaleToday(int which) {
    mustSucceed("the sale", call("Tp020101", "Add", saleRequest(8 * static_cast<std::size_t>(which % 3))));
}

int copyTodaysSales(int copies) {
    // The numbers first: the copies are dated today as well.
    std::vector<std::string> numbers;
    DataSet sales;
    if (ORVO_BaseDB->ExeSQL(sales,
                            "SELECT djbh FROM t03a01 WHERE djdate >= ?1 AND djdate < ?1 || '~' "
                            "AND djtypebh IN ('201', '202') ORDER BY id",
                            SqlParams{fx.today}) < 0)
        throw std::runtime_error("today's sales cannot be read");
    for (sales.first(); !sales.eof(); sales.next()) numbers.push_back(sales.field("djbh").asString());
    int saved = 0;
    for (const std::string& number : numbers) {
        Json find = Json::object();
        find["djbh"] = number;
        const std::string loaded = call("Tp020101", "GetList", find.dump());
        mustSucceed("the sale's form", loaded);
        const Json sale = Json::parse(loaded).value_or(Json());
        const Json* lines = sale.find("Records");
        if (!lines || lines->size() == 0) continue;  // a head without lines: the page saves none
        Json records = Json::array();
        for (std::size_t i = 0; i < lines->size(); ++i) {
            Json line = Json::object();
            for (const char* key : {"spdm", "a1", "a2", "a3", "kpdwdm", "a4", "a5", "a6", "xsydm"})
                line[key] = lines->at(i).S(key);
            records.push_back(std::move(line));
        }
        Json request = Json::object();
        for (const char* key : {"djdate", "xslx", "khdm", "zydm", "ckdm", "ysdw", "ysdh", "bz"})
            request[key] = sale.S(key);
        request["Records"] = std::move(records);
        const std::string copy = request.dump();
        for (int i = 0; i < copies; ++i, ++saved) mustSucceed("the copy of sale " + number, call("Tp020101", "Add", copy));
    }
    return saved;
}

void savePurchaseYearBack() { mustSucceed("the purchase", call("Tp010101", "Add", purchaseRequest())); }

void editSalesLineTwoYearsBack(bool up) {
    // The page loads the sale, changes the line in its grid and sends every
    // line back, each marked as changed.
    Json find = Json::object();
    find["djbh"] = fx.editedSale;
    const std::string loaded = call("Tp020101", "GetList", find.dump());
    mustSucceed("the sale's form", loaded);
    const Json sale = Json::parse(loaded).value_or(Json());
    const Json* lines = sale.find("Records");
    if (!lines || lines->size() == 0) throw std::runtime_error("the sale " + fx.editedSale + " has no lines");
    Json records = Json::array();
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const Json& stored = lines->at(i);
        Json line = Json::object();
        line["flag"] = "2";
        for (const char* key : {"mxguid", "spdm", "a1", "a2", "a3", "kpdwdm", "a4", "a5", "a6", "xsydm"})
            line[key] = stored.S(key);
        if (i == 0) line["a1"] = quantityText(stored.D("a1") + (up ? 1 : -1));
        records.push_back(std::move(line));
    }
    Json request = Json::object();
    request["djbh"] = fx.editedSale;
    for (const char* key : {"djdate", "xslx", "khdm", "zydm", "ckdm", "ysdw", "ysdh", "bz"}) request[key] = sale.S(key);
    request["Records"] = std::move(records);
    mustSucceed("the sale's edit", call("Tp020101", "Edit", request.dump()));
    // An edit sets off nothing itself: the page runs the document's rules
    // again and asks for the costs from its date.
    Json rules = Json::object();
    rules["djchange"] = true;
    rules["djbh"] = fx.editedSale;
    rules["xslx"] = sale.S("xslx");
    call("Tp020101", "DoOthers", rules.dump());
    Json costs = Json::object();
    costs["flag"] = "1";
    costs["djdate"] = sale.S("djdate");
    call("Tp020101", "DoOthers", costs.dump());
}

void askFullCostRun() {
    Json costs = Json::object();
    costs["flag"] = "1";
    costs["djdate"] = "";
    call("Tp020101", "DoOthers", costs.dump());
}

void addAccount() {
    static int added = 0;
    const Json code = Json::parse(call("Tkjkm", "MakeBH", R"({"ParentBH":"3002"})")).value_or(Json());
    if (code.S("BH").empty()) throw std::runtime_error("no code for a new account below 3002");
    Json request = Json::object();
    request["parent"] = "3002";
    request["bh"] = code.S("BH");
    request["level"] = 2;
    request["a3"] = "基准测试费用" + std::to_string(++added);
    mustSucceed("the new account", call("Tkjkm", "Add", request.dump()));
}

std::vector<Report> Reports() {
    const std::string period = R"("sdate":")" + fx.first + R"(","edate":")" + fx.today + "\"";
    return {
        {"BalanceSheet", "Tp0512", R"({"edate":")" + fx.today + "\"}"},
        {"ProfitAndLoss", "Tp0513", "{" + period + "}"},
        {"SalesStatistics", "Tp0211", "{" + period + "}"},
        {"SalesTrend", "Tp0216",
         R"({"sjtype":"1","sdate":")" + fx.first.substr(0, 7) + R"(","edate":")" + fx.today.substr(0, 7) + "\"}"},
        {"ProfitByCustomer", "Tp051402", "{" + period + "}"},
        {"ProfitByDrug", "Tp051404", "{" + period + "}"},
        {"ProfitBySalesman", "Tp051406", "{" + period + "}"},
        {"ExpenseDetail", "Tp051504", "{" + period + R"(,"sortfield":"khmc","page":"1","Rows":"20"})"},
        {"Receivables", "Tp0215", "{" + period + "}"},
        {"Statement", "Tp021503", "{" + period + R"(,"khdm":")" + fx.khdm + R"(","page":"1","Rows":"20"})"},
    };
}

double timedRead(const Report& report, std::string& reply) {
    const auto start = Clock::now();
    reply = call(report.model, "GetList", report.request);
    return since(start);
}

}  // namespace orvo::bookinuse
