// A book of five years of trade, backed up through the settings page and
// restored into a fresh program folder: nothing is lost (every table holds
// the same rows, the statements answer the same), and a restore killed
// midway leaves the book it was to replace as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "base/program/maintenance_hooks.h"
#include "bench/bookgen/bookgen.h"
#include "common/ui_services.h"
#include "data/datamodule.h"
#include "system_tests/tests/whole_book.h"

using namespace orvo;
using namespace orvo::wholetest;
namespace fs = std::filesystem;

namespace {

// The save dialog of the backup, answering one path.
class ChosenFile : public UiServices {
public:
    explicit ChosenFile(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&, const std::string&) override {
        return path_;
    }
    void ShowMessage(const std::string&, const std::string&, Icon) override {}
    bool Confirm(const std::string&, const std::string&) override { return true; }

private:
    std::string path_;
};

// Five years of a small business, 2020 to 2024: a few thousand sales lines
// and some of every other kind of document.
bookgen::BookSpec FiveYears() {
    bookgen::BookSpec spec;
    spec.years = 5;
    spec.endDate = "2024-12-31";
    spec.products = 120;
    spec.suppliers = 20;
    spec.customers = 120;
    spec.warehouses = 2;
    spec.employees = 8;
    spec.invoicingUnits = 2;
    spec.purchaseLines = 1500;
    spec.returnLines = 60;
    spec.paidLaterShare = 0.3;
    spec.rebates = 20;
    spec.transferLines = 100;
    spec.stockAdjustmentLines = 60;
    spec.inputInvoiceLines = 200;
    spec.outputInvoiceLines = 200;
    spec.salesLines = 3000;
    spec.salesReturnLines = 100;
    spec.taxPayments = 20;
    spec.salaryMonths = 6;
    spec.flowLines = 60;
    spec.receivableAdjustments = 40;
    spec.receipts = 200;
    spec.accrualRules = 2;
    spec.expenseVouchers = 60;
    spec.otherIncomes = 20;
    spec.fundTransfers = 20;
    spec.accountingVouchers = 40;
    return spec;
}

class FiveYearRestoreTest : public testkit::ModuleTest {
protected:
    FiveYearRestoreTest() : ModuleTest("TXtsz", ProgramPackages()) {}

    void SetUp() override {
        ModuleTest::SetUp();
        SetToday("2024-12-31");
        SetRestartHandler([this] { ++restarts; });
        std::string pattern = (fs::temp_directory_path() / "orvo_restore_XXXXXX").string();
        outside = ::mkdtemp(pattern.data());
    }
    void TearDown() override {
        SetRestartHandler({});
        SetUiServices(nullptr);
        SetToday("");
        ModuleTest::TearDown();
        std::error_code ec;
        fs::remove_all(outside, ec);
    }

    // What the pages show of the five years: the profit and loss statement
    // of the five years, and month by month, and the balance sheet in the
    // middle and at the end.
    std::map<std::string, std::string> statements() {
        std::map<std::string, std::string> replies;
        for (const auto& [model, action, request] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"Tp0513", "GetList", R"({"sdate":"2020-01-01","edate":"2024-12-31"})"},
                 {"Tp0513", "GetSingle", R"({"flag":"1","sdate":"2020-01","edate":"2024-12"})"},
                 {"Tp0512", "GetList", R"({"edate":"2024-12-31"})"},
                 {"Tp0512", "GetList", R"({"edate":"2022-06-30"})"}}) {
            const std::string reply = callText(model, action, request);
            EXPECT_EQ(Json::parse(reply).value_or(Json()).I("ReturnCode"), 0) << model << " " << request << ": "
                                                                              << reply;
            replies[model + " " + action + " " + request] = reply;
        }
        return replies;
    }

    Json restore(const fs::path& file) {
        return call("TXtsz", "DoOthers", R"({"option":"4","filename":")" + file.string() + "\"}");
    }

    bool intact() {
        DataSet check;
        return ORVO_BaseDB->ExeSQL(check, "PRAGMA integrity_check") == 1 && check.field(0).asString() == "ok";
    }

    int restarts = 0;
    fs::path outside;
};

TEST_F(FiveYearRestoreTest, AFiveYearBookRestoredIntoAFreshFolderKeepsEveryRowAndReport) {
    bookgen::FillBook(*ORVO_BaseDB, FiveYears(), testkit::kAdminCode);
    ASSERT_GE(count("t03a02"), 3000) << "the book holds fewer sales lines than asked for";
    ASSERT_GT(count("t03a01", "djdate < '2021-01-01'"), 0) << "the book does not reach back five years";
    // The profit and loss statement runs the due accrual and commission
    // rules first, which write their documents: the rows are taken after.
    const auto shown = statements();
    // Two balance sheets of a book that trades differ.
    ASSERT_NE(shown.at(R"(Tp0512 GetList {"edate":"2022-06-30"})"), shown.at(R"(Tp0512 GetList {"edate":"2024-12-31"})"));
    const auto tables = TableFingerprints();

    const fs::path backup = outside / "five-years.bak";
    SetUiServices(std::make_shared<ChosenFile>(backup.string()));
    const Json backedUp = call("TXtsz", "DoOthers", R"({"option":"3"})");
    ASSERT_EQ(backedUp.I("ReturnCode"), 0) << backedUp.dump();

    startFreshBook();
    SetToday("2024-12-31");
    ASSERT_TRUE(insert("t01a11", {{"a1", "9"}, {"a2", "Marker"}, {"a3", "the fresh book"}}));
    const Json restored = restore(backup);
    ASSERT_EQ(restored.I("ReturnCode"), 0) << restored.dump();
    EXPECT_EQ(restarts, 1) << "the program is not restarted on the restored book";
    // The program starts again on the restored book: its operators log in.
    ASSERT_TRUE(logIn(testkit::kAdminLogin, testkit::kAdminPassword));

    EXPECT_TRUE(intact());
    const auto restoredTables = TableFingerprints();
    for (const auto& [table, rows] : tables)
        EXPECT_EQ(restoredTables.count(table) ? restoredTables.at(table) : "missing", rows) << table;
    EXPECT_EQ(restoredTables.size(), tables.size());
    EXPECT_EQ(count("t01a11", "a2 = 'Marker'"), 0);
    const auto shownAgain = statements();
    for (const auto& [asked, reply] : shown) EXPECT_EQ(shownAgain.at(asked), reply) << asked;
    EXPECT_EQ(TableFingerprints(), tables) << "the statements changed the restored book";
}

// A restore killed while it unpacks the backup, and one killed while it
// keeps a copy of the book it replaces: each leaves that book whole and as
// it was, and a restore after them goes through.
TEST_F(FiveYearRestoreTest, ARestoreKilledMidwayLeavesTheOldBookAsItWas) {
    bookgen::FillBook(*ORVO_BaseDB, FiveYears(), testkit::kAdminCode);
    const auto generated = TableFingerprints();
    const fs::path backup = outside / "five-years.bak";
    SetUiServices(std::make_shared<ChosenFile>(backup.string()));
    ASSERT_EQ(call("TXtsz", "DoOthers", R"({"option":"3"})").I("ReturnCode"), 0);

    startFreshBook();
    ASSERT_TRUE(insert("t01a11", {{"a1", "9"}, {"a2", "Marker"}, {"a3", "the book to keep"}}));
    const auto old = TableFingerprints();
    const fs::path data = book().dir() / "data";
    const fs::path kept = book().dir() / "BackUP";

    struct KillPoint {
        const char* what;
        bool (*reached)(const fs::path& data, const fs::path& kept);
    };
    const KillPoint points[] = {
        {"while the backup is unpacked",
         [](const fs::path& data, const fs::path&) {
             std::error_code ec;
             return fs::file_size(data / "tmp.db", ec) > 0 && !ec;
         }},
        {"while the replaced book is kept",
         [](const fs::path&, const fs::path& kept) {
             std::error_code ec;
             return fs::exists(kept, ec) && !fs::is_empty(kept, ec);
         }},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.what);
        // The restore runs in a program of its own; this one lets the book go
        // while it runs, as a second program would not hold it either.
        ORVO_BaseDB->Close();
        const pid_t pid = ::fork();
        if (pid == 0) {
            (void)ORVO_BaseDB.release();
            ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
            const std::string request = R"({"option":"4","filename":")" + backup.string() + "\"}";
            DoOptions("TXtsz", "DoOthers", request);
            std::_Exit(0);
        }
        ASSERT_GT(pid, 0);
        bool killed = false;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (point.reached(data, kept)) {
                ::kill(pid, SIGKILL);
                killed = true;
                break;
            }
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
        }
        if (killed) ::waitpid(pid, &status, 0);
        ASSERT_TRUE(ORVO_BaseDB->Open());
        ASSERT_TRUE(killed && WIFSIGNALED(status)) << "the restore ended before the kill point: " << status;
        EXPECT_TRUE(intact());
        const auto now = TableFingerprints();
        // A kill after the new book went in leaves the new book, whole; any
        // other leaves the old one.
        if (now != old) {
            EXPECT_EQ(now, generated) << "the book is neither the old one nor the restored one";
            FAIL() << "the kill came after the swap; the old book was not left to check";
        }
        std::error_code ec;
        fs::remove_all(kept, ec);
    }
    const Json restored = restore(backup);
    ASSERT_EQ(restored.I("ReturnCode"), 0) << restored.dump();
    ASSERT_TRUE(logIn(testkit::kAdminLogin, testkit::kAdminPassword));
    EXPECT_EQ(TableFingerprints(), generated);
}

}  // namespace
