// The document saves under faults: a save killed in the middle (after its
// number is drawn, between its head and its lines, before its commit),
// saves of one day from two processes at once, requests that are no
// document at all, and documents whose dates, numbers or codes are bad.
// A refused or killed save leaves the book exactly as it was, its number
// included; saves that commit are whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/module/dispatch.h"
#include "base/program/cost_thread.h"
#include "data/datamodule.h"
#include "system_tests/tests/whole_book.h"
#include "testkit/program_run.h"
#include "testkit/stored_totals.h"

using namespace orvo;
using namespace orvo::wholetest;

namespace {

// The sales page's request: three lines, the second invoiced.
std::string Sale(const std::string& date, const std::string& khdm = "KH-A", const std::string& line2 = "") {
    return R"({"djdate":")" + date + R"(","xslx":"201","khdm":")" + khdm +
           R"(","zydm":"ZY-1","ckdm":"CK-1","ysdw":"","ysdh":"","bz":"","Records":[)"
           R"({"flag":"1","mxguid":"","spdm":"SP-1","a1":"10","a2":"2.5","a3":"false","kpdwdm":"","a4":"","a5":"","a6":"","xsydm":"ZY-1"},)" +
           (line2.empty()
                ? std::string(R"({"flag":"1","mxguid":"","spdm":"SP-2","a1":"4","a2":"10","a3":"true","kpdwdm":"KP-1","a4":"4","a5":"11","a6":"0.13","xsydm":"ZY-1"})")
                : line2) +
           R"(,{"flag":"1","mxguid":"","spdm":"SP-1","a1":"2","a2":"3","a3":"false","kpdwdm":"","a4":"","a5":"","a6":"","xsydm":"ZY-2"}]})";
}

// The purchase page's request.
std::string Receipt(const std::string& date, const std::string& line1 = "") {
    // The page sends the date to number the document for in "djbh".
    return R"({"djbh":")" + date + R"(","djtypebh":"101","djdate":")" + date +
           R"(","gysdm":"GYS-1","zydm":"ZY-1","ckdm":"CK-1","a7":"false","a9":"","a11":"5","Records":[)" +
           (line1.empty() ? std::string(R"({"mxguid":"","spdm":"SP-1","a1":"10","a2":"2.5","a3":"false"})") : line1) +
           R"(,{"spdm":"SP-2","a1":"4","a2":"10","a3":"true","kpdwdm":"KP-1","a4":"4","a5":"11","a6":"44","a8":"0.13"}]})";
}

// A stock transfer between the two warehouses, with the given lines.
std::string Transfer(const std::string& date, const std::string& lines) {
    return R"({"yklxdm":"601","djdate":")" + date +
           R"(","zydm":"ZY-1","outckdm":"CK-1","inckkhdm":"CK-2","bz":"","Records":[)" + lines + "]}";
}

// Two postings that balance, both on the cash account.
constexpr char kPostings[] = R"({"kmdm":"<cash>","jfje":"100"},{"kmdm":"<cash>","dfje":"100"})";

// An accounting voucher with the given postings.
std::string Voucher(const std::string& date, const std::string& lines) {
    return R"({"djdate":")" + date + R"(","bz":"","Records":[)" + lines + "]}";
}

// ------------------------------------------------------------ other processes

// Starts `work` in a child process on a connection of its own to the book.
// The child ends with _exit(0) when `work` answers true, 1 otherwise; a
// kill ends it sooner.
template <class Work>
pid_t StartChild(Work&& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The parent's connection stays the parent's: never used, never
        // closed here.
        (void)ORVO_BaseDB.release();
        ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
        bool ok = false;
        try {
            ok = ORVO_BaseDB->Connected() && work();
        } catch (...) {
        }
        std::_Exit(ok ? 0 : 1);
    }
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return status;
}

// Runs `work` in a child process (as StartChild) and answers its wait status.
template <class Work>
int InChild(Work&& work) {
    return WaitFor(StartChild(std::forward<Work>(work)));
}

// Where a killed save dies: at the nth row written to a table.
struct KillPoint {
    const char* what;
    const char* table;
    int nth;
};
KillPoint g_kill;
int g_seen = 0;

void KillAtRow(void*, int, const char*, const char* table, sqlite3_int64) {
    if (std::strcmp(table, g_kill.table) == 0 && ++g_seen == g_kill.nth) ::raise(SIGKILL);
}

// A save of the model in a child that is killed at the kill point.
int KilledSave(const KillPoint& point, const std::string& model, const std::string& request) {
    return InChild([&] {
        g_kill = point;
        g_seen = 0;
        sqlite3_update_hook(ORVO_BaseDB->Connection(), &KillAtRow, nullptr);
        DoOptions(model, "Add", request);
        return true;
    });
}

// A document save as a page sends it, where it is stored, and the numbers
// of the day it is saved for ("ZDXS-20240305-" then "001", "002", ...).
struct Document {
    const char* model;
    std::string request;
    const char* head;
    const char* lines;
    int linesEach;
    const char* prefix;
};

// The program's cost thread on the test's book, keeping the date each of its
// runs started from.
class RecordedCostThread {
public:
    RecordedCostThread(const std::filesystem::path& book, std::chrono::milliseconds poll)
        : thread_([&] {
              CostThread::Options options;
              options.databaseFile = book;
              options.poll = poll;
              options.runStarting = [this](const std::string& from) {
                  std::lock_guard lock(mutex_);
                  runs_.push_back(from);
              };
              return options;
          }()) {
        thread_.start();
    }
    CostThread& thread() { return thread_; }
    std::vector<std::string> runs() {
        std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> runs_;
    CostThread thread_;
};

class DocumentFaultsTest : public WholeBook {
protected:
    std::string saved(const std::string& model, const std::string& request, const std::string& numberKey = "djbh") {
        const Json reply = call(model, "Add", request);
        EXPECT_EQ(reply.I("ReturnCode"), 0) << model << ": " << reply.dump();
        return reply.S(numberKey);
    }
};

// Documents of four kinds, each killed as its day's counter moves, at its
// first and its second line, and at its head: every kill leaves the book as
// it was, and the next save takes the day's first number, whole.
TEST_F(DocumentFaultsTest, ADocumentKilledInTheMiddleLeavesNothingAndItsNumberUnused) {
    const Document documents[] = {
        {"Tp020101", Sale("2024-03-05"), "t03a01", "t03a02", 3, "ZDXS-20240305-"},
        {"Tp010101", Receipt("2024-03-05"), "t02a01", "t02a02", 2, "CGD-20240305-"},
        {"Tp030201", Transfer("2024-03-05", R"({"spdm":"SP-1","a1":"10"},{"spdm":"SP-2","a1":"4"})"), "t03a10",
         "t03a11", 2, "YKD-20240305-"},
        {"Tp050401", fill(Voucher("2024-03-05", kPostings)), "t05a08", "t05a09", 2, "KJPZ-20240305-"},
    };
    for (const Document& document : documents) {
        SCOPED_TRACE(document.model);
        const KillPoint points[] = {
            {"as the day's counter moves", "t01a23", 1},
            {"at the first line", document.lines, 1},
            {"between two lines", document.lines, 2},
            {"at the head", document.head, 1},
        };
        const std::string before = fingerprint();
        for (const KillPoint& point : points) {
            SCOPED_TRACE(point.what);
            const int status = KilledSave(point, document.model, document.request);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed: " << status;
            EXPECT_EQ(fingerprint(), before) << "the killed save left rows behind";
        }
        const Json reply = call(document.model, "Add", document.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const std::string first = std::string(document.prefix) + "001";
        EXPECT_EQ(value("SELECT djbh FROM " + std::string(document.head) + " ORDER BY id DESC LIMIT 1"), first);
        EXPECT_EQ(count(document.lines, "djbh = ?", {first}), document.linesEach);
    }
}

// A purchase dated back whose program is killed right after the save, before
// any cost run: the program started next on the book runs the costs from
// the purchase's month.
TEST_F(DocumentFaultsTest, TheCostRequestOfASaveKilledBeforeItsCostRunIsRunAtTheNextStart) {
    const int status = InChild([&] {
        const auto reply = Json::parse(DoOptions("Tp010101", "Add", Receipt("2024-03-05")));
        if (reply && reply->I("ReturnCode") == 0) ::raise(SIGKILL);
        return false;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save did not succeed: " << status;
    ASSERT_EQ(count("t02a01"), 1);
    ASSERT_EQ(count("t01a29", "months = '202403'"), 0);
    DjChangeRequest.clear();  // the next program starts with nothing in memory

    CostThread::Options options;
    options.databaseFile = book().dir() / "data" / "erpdb.mdb";
    options.poll = std::chrono::milliseconds(10);
    CostThread thread(options);
    thread.start();
    for (int i = 0; i < 500 && thread.completedRuns() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    thread.stop();
    EXPECT_GE(thread.completedRuns(), 1u) << "the killed save's cost request was lost";
    EXPECT_EQ(count("t01a29", "spdm = 'SP-1' AND months = '202403'"), 1);
    EXPECT_EQ(ORVO_BaseDB->GetConfigValue(kStoredCostRequestKey), "") << "a request stays after its run";
}

// Cost requests that come from no document save: an accrual transfer (a
// full run) and the pages' recost actions (from their date). The program is
// killed right after each; the next program's cost thread runs what was
// asked and then forgets it.
TEST_F(DocumentFaultsTest, ACostRequestFromNoDocumentSaveIsRunAtTheNextStart) {
    ASSERT_TRUE(insert("t05a10", {{"gzguid", "R1"}, {"gzname", "甲"}}));
    ASSERT_TRUE(insert("t05a10", {{"gzguid", "R2"}, {"gzname", "乙"}}));
    struct Case {
        const char* what;
        const char* model;
        const char* action;
        const char* request;
        const char* runFrom;  // "" for a full run
    };
    const Case cases[] = {
        {"an accrual transfer", "Tp050605", "Add",
         R"({"djdate":"2024-06-20","Records":[{"oldgzguid":"R1","newgzguid":"R2","a1":"30"}]})", ""},
        {"the purchase page's recost", "Tp010101", "DoOthers", R"({"fb":"3","djdate":"2024-04-02"})", "2024-04-02"},
        {"the sales page's recost", "Tp020101", "DoOthers", R"({"flag":"1","djdate":"2024-05-07 09:30:00"})",
         "2024-05-07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = InChild([&] {
            DoOptions(c.model, c.action, c.request);
            ::raise(SIGKILL);
            return false;
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        DjChangeRequest.clear();  // the next program starts with nothing in memory

        RecordedCostThread recorded(book().dir() / "data" / "erpdb.mdb", std::chrono::milliseconds(10));
        CostThread& thread = recorded.thread();
        for (int i = 0; i < 500 && thread.completedRuns() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        thread.stop();
        const auto runs = recorded.runs();
        ASSERT_EQ(runs.size(), 1u) << "the request was lost, or run more than once";
        EXPECT_EQ(runs.front(), c.runFrom);
        EXPECT_EQ(ORVO_BaseDB->GetConfigValue(kStoredCostRequestKey), "") << "a request stays after its run";
    }
    EXPECT_EQ(count("t05a17"), 1) << "the transfer was not saved";
}

// A purchase saved by another process (orvo-call) while the program runs
// asks for costs from its date only through the book: the program's cost
// thread runs from it even when a later document of its own is saved before
// the thread looks, and clears the book's request only after that run. The
// unit costs of July to December are then the monthly averages: June's 10
// at 10, July's 10 at 20 bought on top, (10 * 10 + 10 * 20) / 20 = 15,
// carried while nothing else moves.
TEST_F(DocumentFaultsTest, APurchaseSavedByAnotherProcessWhileTheProgramRunsIsCostedFromItsDate) {
    ASSERT_EQ(call("Tp010101", "Add", Receipt("2023-06-05", R"({"spdm":"SP-1","a1":"10","a2":"10","a3":"false"})"))
                  .I("ReturnCode"),
              0);
    // The other process is started now and saves when told to.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = StartChild([&] {
        ::close(go[1]);
        char c = 0;
        if (::read(go[0], &c, 1) != 1) return false;
        const auto reply = Json::parse(
            DoOptions("Tp010101", "Add", Receipt("2023-07-10", R"({"spdm":"SP-1","a1":"10","a2":"20","a3":"false"})")));
        return reply && reply->I("ReturnCode") == 0;
    });
    ::close(go[0]);

    RecordedCostThread recorded(book().dir() / "data" / "erpdb.mdb", std::chrono::milliseconds(300));
    CostThread& thread = recorded.thread();
    const auto settled = [&](std::uint64_t completed) {
        for (int i = 0; i < 2000; ++i) {
            if (thread.completedRuns() >= completed && !DjChangeRequest.peek() &&
                ORVO_BaseDB->GetConfigValue(kStoredCostRequestKey).empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ASSERT_TRUE(settled(1)) << "June's purchase was not costed";

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    ASSERT_EQ(WaitFor(other), 0) << "the other process's save failed";
    EXPECT_EQ(ORVO_BaseDB->GetConfigValue(kStoredCostRequestKey), "2023-07-10") << "stored by the other process";
    // A document of December saved here, before the thread's next look.
    ASSERT_EQ(call("Tp010101", "Add", Receipt("2023-12-05", R"({"spdm":"SP-2","a1":"1","a2":"10","a3":"false"})"))
                  .I("ReturnCode"),
              0);
    ASSERT_TRUE(settled(2));
    thread.stop();
    const auto runs = recorded.runs();
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(*std::min_element(runs.begin() + 1, runs.end()), "2023-07-10")
        << "a run after the other process's save started at its date";
    const auto costOf = [&](const std::string& month) {
        DataSet q = rows("SELECT cb, jysl FROM t01a29 WHERE spdm = 'SP-1' AND months = ?", {month});
        EXPECT_EQ(q.recordCount(), 1u) << month;
        return q.recordCount() == 1 ? std::make_pair(q.field("cb").asFloat(), q.field("jysl").asFloat())
                                    : std::make_pair(-1.0, -1.0);
    };
    for (const char* month : {"202307", "202308", "202309", "202310", "202311", "202312"})
        EXPECT_EQ(costOf(month), std::make_pair(15.0, 20.0)) << month;
    EXPECT_EQ(costOf("202306"), std::make_pair(10.0, 10.0));
}

// Two processes saving documents of one day at once, a sale after a sale
// in one, and in the other sales too, or purchases: every save succeeds,
// each kind's numbers run from the day's first without a gap or a repeat,
// and every document is whole.
TEST_F(DocumentFaultsTest, DocumentsOfOneDayFromTwoProcessesAtOnceGetDistinctNumbersAndStayWhole) {
    constexpr int kEach = 8;
    const Document sale{"Tp020101", Sale("2024-03-05"), "t03a01", "t03a02", 3, "ZDXS-20240305-"};
    const Document purchase{"Tp010101", Receipt("2024-03-05"), "t02a01", "t02a02", 2, "CGD-20240305-"};
    for (const Document& other : {sale, purchase}) {
        SCOPED_TRACE(std::string("sales beside ") + other.model);
        SetUp();  // a fresh book for each pair
        std::vector<pid_t> children;
        for (const Document* kind : {&sale, &other}) {
            children.push_back(StartChild([kind] {
                for (int i = 0; i < kEach; ++i) {
                    const auto reply = Json::parse(DoOptions(kind->model, "Add", kind->request));
                    if (!reply || reply->I("ReturnCode") != 0) return false;
                }
                return true;
            }));
        }
        for (const pid_t pid : children) {
            const int status = WaitFor(pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of a child failed: " << status;
        }
        const bool sameKind = std::string(other.model) == sale.model;
        std::vector<std::pair<const Document*, int>> checks = {{&sale, sameKind ? 2 * kEach : kEach}};
        if (!sameKind) checks.push_back({&other, kEach});
        for (const auto& [kind, saves] : checks) {
            std::vector<std::string> expected, stored;
            for (int n = 1; n <= saves; ++n)
                expected.push_back(kind->prefix + std::string(n < 10 ? "00" : "0") + std::to_string(n));
            DataSet heads = rows("SELECT djbh FROM " + std::string(kind->head) + " ORDER BY djbh");
            for (heads.first(); !heads.eof(); heads.next()) stored.push_back(heads.field("djbh").asString());
            EXPECT_EQ(stored, expected) << "numbers repeated or skipped";
            EXPECT_EQ(count(kind->lines), kind->linesEach * saves);
            EXPECT_EQ(count(kind->head, "djbh NOT IN (SELECT djbh FROM " + std::string(kind->lines) + ")"), 0);
        }
    }
}

// ------------------------------------------------------------ the book shared

// orvo-call on the test's program folder as the administrator, one call
// each: its exit status and its reply. `scratch` names the files of its
// output (each run at the same time its own).
testkit::ProgramRun OrvoCall(const std::filesystem::path& root, const std::filesystem::path& scratch,
                             const std::string& model, const std::string& action, const std::string& param) {
    return testkit::RunProgram({std::string(ORVO_PROGRAM_DIR) + "/orvo-call", "--root", root.string(), "--login",
                                testkit::kAdminLogin, testkit::kAdminPassword, model, action, param},
                               scratch.string() + ".out", scratch.string() + ".err");
}

// A day of the two years before the book's today, drawn at random.
std::string DayOfTheLastTwoYears(std::mt19937& random) {
    const int day = std::uniform_int_distribution<int>(0, 2 * 365 - 1)(random);
    char text[16];
    std::tm at{};
    at.tm_year = 2022 - 1900;
    at.tm_mon = 5;
    at.tm_mday = 16 + day;
    std::mktime(&at);
    std::strftime(text, sizeof text, "%Y-%m-%d", &at);
    return text;
}

// The program saves documents dated over two years, its cost thread
// running on its own connection beside the window's, while other processes
// of the program use the book at the same time: reports read (and bring
// the stored totals up to date) in a loop of short processes, a second
// program saves sales, and a restore is tried and refused. Every save
// that answered success is in the book afterwards, as another process
// finds it once every connection closed; the book is whole, and its
// stored totals are what a rebuild from nothing gives.
TEST_F(DocumentFaultsTest, SavesAnsweredSuccessStayWhileOtherProcessesUseTheBook) {
    using namespace std::chrono_literals;
    constexpr int kRounds = 3, kSavesEach = 10, kReaders = 3;
    const std::filesystem::path root = book().dir(), bookFile = root / "data" / "erpdb.mdb";
    const std::string backup = ORVO_BaseDB->BackUPDB();
    ASSERT_FALSE(backup.empty());
    const std::vector<std::pair<std::string, std::string>> reports = {
        {"Tp0512", R"({"edate":"2024-06-30"})"},
        {"Tp0513", R"({"sdate":"2022-06-01","edate":"2024-06-30"})"},
        {"Tp051401", R"({"sdate":"2022-06-01","edate":"2024-06-30"})"},
        {"Tp051406", R"({"sdate":"2023-01-01","edate":"2024-06-30"})"},
        {"Tp0516", R"({"sdate":"2022-06-01","edate":"2024-06-30"})"},
        {"Tp0201", R"({"page":"1","Rows":"100","sdate":"2022-06-01","edate":"2024-06-30"})"},
    };
    std::mt19937 random(97);
    std::mutex answeredMutex;
    std::vector<std::pair<std::string, std::string>> answered;  // head table, number
    const auto keep = [&](const char* head, const std::string& number) {
        std::lock_guard lock(answeredMutex);
        answered.emplace_back(head, number);
    };
    std::atomic<int> reads{0}, failedReads{0}, otherSaves{0};
    std::string failures;
    const auto failure = [&](const std::string& what) {
        std::lock_guard lock(answeredMutex);
        if (failures.size() < 4000) failures += what + "\n";
    };

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::atomic<bool> stop{false};
        CostThread::Options options;
        options.databaseFile = bookFile;
        options.poll = 20ms;
        CostThread thread(options);
        thread.start();

        std::vector<std::thread> others;
        for (int reader = 0; reader < kReaders; ++reader)
            others.emplace_back([&, reader] {
                for (int n = 0; !stop; ++n) {
                    const auto& [model, param] = reports[(reader + n) % reports.size()];
                    const auto run = OrvoCall(root, root / ("reader" + std::to_string(reader)), model, "GetList", param);
                    ++reads;
                    const auto reply = Json::parse(run.out);
                    if (run.status != 0 || !reply || reply->I("ReturnCode") != 0) {
                        ++failedReads;
                        failure(model + ": " + std::to_string(run.status) + " " + run.out.substr(0, 200));
                    }
                }
            });
        others.emplace_back([&, round] {
            std::mt19937 own(round + 1000);
            for (int n = 0; !stop && n < kSavesEach; ++n) {
                const auto run = OrvoCall(root, root / "writer", "Tp020101", "Add", Sale(DayOfTheLastTwoYears(own)));
                const auto reply = Json::parse(run.out);
                if (reply && reply->I("ReturnCode") == 0) {
                    keep("t03a01", reply->S("djbh"));
                    ++otherSaves;
                }
            }
            // A restore is tried while the book is open here: refused, it
            // leaves the book to the processes that have it.
            const auto run = OrvoCall(root, root / "restorer", "TXtsz", "DoOthers",
                                      [&] {
                                          Json request = Json::object();
                                          request["option"] = "4";
                                          request["filename"] = backup;
                                          return request.dump();
                                      }());
            const auto reply = Json::parse(run.out);
            if (!reply || reply->I("ReturnCode") == 0) failure("a restore went through: " + run.out);
        });

        for (int n = 0; n < kSavesEach; ++n) {
            const std::string date = DayOfTheLastTwoYears(random);
            const int kind = n % 3;
            const char* model = kind == 0 ? "Tp020101" : kind == 1 ? "Tp010101" : "Tp050401";
            const char* head = kind == 0 ? "t03a01" : kind == 1 ? "t02a01" : "t05a08";
            const std::string request = kind == 0 ? Sale(date) : kind == 1 ? Receipt(date) : fill(Voucher(date, kPostings));
            const Json reply = call(model, "Add", request);
            if (reply.I("ReturnCode") == 0) {
                // A purchase's and a voucher's reply carry no number: the
                // newest of their kind is this save's (the other program
                // saves sales only).
                const std::string number = reply.S("djbh");
                keep(head, number.empty() ? value(std::string("SELECT djbh FROM ") + head + " ORDER BY id DESC LIMIT 1")
                                          : number);
            } else {
                ADD_FAILURE() << model << " " << date << ": " << reply.dump();
            }
            // As a user works: the next save once the thread is done.
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while ((thread.busy() || DjChangeRequest.peek()) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
        }
        stop = true;
        for (std::thread& other : others) other.join();
        thread.stop();
    }
    EXPECT_EQ(failures, "");
    EXPECT_GT(reads.load(), kRounds * kReaders) << "the readers hardly ran";
    EXPECT_GT(otherSaves.load(), 0) << "the second program saved nothing";
    RecordProperty("reports", reads.load());
    RecordProperty("failed_reports", failedReads.load());
    RecordProperty("saves", static_cast<int>(answered.size()));

    // Every connection closed; then the book as any process opens it next.
    ORVO_BaseDB->Close();
    {
        testkit::ProgramRun check = testkit::RunProgram(
            {std::string(ORVO_PROGRAM_DIR) + "/orvo-call", "--root", root.string(), "--login", testkit::kAdminLogin,
             testkit::kAdminPassword},
            root / "check.out", root / "check.err");
        EXPECT_EQ(check.status, 0) << check.out;
    }
    ASSERT_TRUE(ORVO_BaseDB->Open());
    EXPECT_EQ(value("PRAGMA integrity_check"), "ok");
    std::vector<std::string> missing;
    for (const auto& [head, number] : answered)
        if (count(head, "djbh = ?", {number}) != 1) missing.push_back(std::string(head) + " " + number);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << answered.size()
                                 << " saves that answered success are not in the book: "
                                 << ::testing::PrintToString(missing);
    const std::vector<std::string> stored = testkit::StoredTables(*ORVO_BaseDB);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(testkit::RefreshedUnlikeRebuilt(*ORVO_BaseDB, stored), "");
}

// Texts that are no document, sent to every document save: none fails the
// call and none stores anything. A text that is no JSON object is refused
// (an envelope with a ReturnCode other than 0, or the empty text its page
// takes for "nothing done"); an object without usable lines may also be
// answered as a save with nothing to save, as some openings screens do.
TEST_F(DocumentFaultsTest, EveryDocumentSaveRefusesRequestsThatAreNoDocument) {
    struct Save {
        const char* model;
        std::vector<const char*> actions;
    };
    const std::vector<const char*> addEdit = {"Add", "Edit"};
    const Save saves[] = {{"Tp010101", addEdit}, {"Tp010102", addEdit}, {"Tp010103", {"Edit"}},
                          {"Tp010201", addEdit}, {"Tp010202", addEdit}, {"Tp030201", addEdit},
                          {"Tp030301", addEdit}, {"Tp030302", addEdit}, {"Tp020101", addEdit},
                          {"Tp020102", addEdit}, {"Tp020301", addEdit}, {"Tp020302", addEdit},
                          {"Tp020501", addEdit}, {"Tp040101", addEdit}, {"Tp040102", addEdit},
                          {"Tp040202", addEdit}, {"Tp040301", addEdit}, {"Tp050301", addEdit},
                          {"Tp050201", addEdit}, {"Tp050101", addEdit}, {"Tp050401", addEdit},
                          {"Tp050601", addEdit}, {"Tp050604", addEdit}, {"Tp050605", addEdit},
                          {"Tp050701", addEdit}, {"Tp050901", addEdit}, {"Tp050904", {"Add"}},
                          {"Tp051002", addEdit}, {"Tp050801", addEdit}, {"Tp050802", addEdit},
                          {"Tp050803", addEdit}};
    struct Bad {
        const char* text;
        bool object;
    };
    const Bad bad[] = {{"", false},     {"not json", false}, {"{", false},    {"[]", false},   {"[{}]", false},
                       {"42", false},   {"\"text\"", false}, {"null", false}, {"true", false},
                       {"{\"Records\":5}", true}, {"{\"Records\":[1,2]}", true}, {"{\"Records\":{\"a\":1}}", true},
                       {"{\"djdate\":[],\"Records\":[]}", true}};
    const std::string before = fingerprint();
    for (const Save& save : saves) {
        for (const char* action : save.actions) {
            for (const Bad& request : bad) {
                SCOPED_TRACE(std::string(save.model) + "." + action + "(" + request.text + ")");
                std::string reply;
                try {
                    reply = DoOptions(save.model, action, request.text);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "the call failed: " << e.what();
                    continue;
                }
                if (reply.empty()) continue;
                const auto parsed = Json::parse(reply);
                ASSERT_TRUE(parsed && parsed->isObject()) << "no reply envelope: \"" << reply << "\"";
                EXPECT_TRUE(parsed->has("ReturnCode")) << reply;
                if (!request.object) {
                    EXPECT_NE(parsed->I("ReturnCode"), 0) << reply;
                }
            }
        }
        ASSERT_EQ(fingerprint(), before) << save.model << " stored something of a request that is no document";
    }
}

// ------------------------------------------------------------ bad field values

// The member a path names in a request: member names and line indexes
// apart by "/" ("Records/0/a1").
Json& MemberAt(Json& request, const std::string& path) {
    Json* at = &request;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t to = std::min(path.find('/', from), path.size());
        const std::string step = path.substr(from, to - from);
        at = at->isArray() ? &at->at(std::stoul(step)) : &(*at)[step];
        from = to + 1;
    }
    return *at;
}

// The number that follows a document number: its last run of digits one
// higher, as wide ("KJPZ-20240305-001" -> "KJPZ-20240305-002").
std::string NextNumber(const std::string& number) {
    std::size_t digits = number.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(number[digits - 1]))) --digits;
    if (digits == number.size()) return number + "?";
    std::string next = std::to_string(std::stoll(number.substr(digits)) + 1);
    if (next.size() < number.size() - digits) next.insert(0, number.size() - digits - next.size(), '0');
    return number.substr(0, digits) + next;
}

// A document save and the fields of its request that a bad value is put
// into: dates, numbers (quantities, prices, amounts) and codes; of the
// codes, those the save looks up among the book's rows (an unknown one is
// refused) and those it keeps as given (an unknown one is stored as sent).
struct FieldSave {
    const char* model;
    const char* action;
    std::string request;  // a sound request, placeholders of keys in it
    const char* heads;    // the table of its numbered heads; "" for a save without a number
    std::vector<const char*> dates, numbers, codes, checkedCodes;
    // Codes it stores as given whether the book holds them or not.
    std::vector<const char*> storedCodes = {};
    const char* unique = "";  // a member no two saves may share (an invoice's own number)
};

// The bad values each kind of field is given.
struct BadValue {
    const char* what;
    Json (*value)(const Json& sound);
};
const BadValue kBadDates[] = {
    {"a date that is not in the calendar", [](const Json&) { return Json("2025-02-30"); }},
    {"words for a date", [](const Json&) { return Json("next week"); }},
    {"a thirteenth month", [](const Json&) { return Json("2024-13-01"); }},
    {"a date before the openings' day", [](const Json&) { return Json("1899-12-31"); }},
    {"a date in the last year a date can carry", [](const Json&) { return Json("9999-12-31"); }},
};
const BadValue kBadNumbers[] = {
    {"words for a number", [](const Json&) { return Json("many"); }},
    {"a number beyond any double", [](const Json&) { return Json("1e400"); }},
    {"a number literal beyond any double", [](const Json&) { return Json::parse("1e400").value_or(Json("1e400")); }},
    {"four hundred digits", [](const Json&) { return Json(std::string(400, '9')); }},
    {"an amount whose sums overflow", [](const Json&) { return Json("1e308"); }},
    {"an amount whose cents a double cannot hold", [](const Json&) { return Json("-1e13"); }},
};
const BadValue kBadCodes[] = {
    {"a code given as a list",
     [](const Json& sound) {
         Json list = Json::array();
         list.push_back(sound);
         return list;
     }},
    {"a code given as an object",
     [](const Json& sound) {
         Json object = Json::object();
         object["code"] = sound;
         return object;
     }},
};
const BadValue kUnknownCode = {"a code the book does not hold", [](const Json&) { return Json("NO-SUCH-CODE"); }};

class DocumentFieldsTest : public DocumentFaultsTest {
protected:
    void SetUp() override {
        DocumentFaultsTest::SetUp();
        // Accounts the finance documents and the rules name: a bank, an
        // income item, an expense account.
        for (const auto& [kmdm, bh, parent] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"BANK-1", "1002001", "1002"}, {"INC-RENT", "4003001", "4003"}, {"EXP-OFFICE", "3003001", "3003"}})
            ASSERT_TRUE(insert("t01a08", {{"kmdm", kmdm}, {"bh", bh}, {"parent", parent}, {"level", 2},
                                          {"isLeaf", 0}, {"a3", kmdm}, {"zt", 1}}));
        // Two accrual rules (the first owing an opening balance) and a
        // commission rule, each with one tier, and a salary item.
        for (const auto& [heads, tiers, gzguid] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"t05a10", "t05a11", "R1"}, {"t05a10", "t05a11", "R2"}, {"t05a19", "t05a20", "C1"}}) {
            ASSERT_TRUE(insert(heads, {{"gzguid", gzguid}, {"gzname", gzguid}, {"kmdm", "EXP-OFFICE"},
                                       {"jsrdm", "ZY-1"}, {"ytfs", "1"}, {"celj", 0}, {"ytsj", "1"}, {"yttype", "0"},
                                       {"khdm", ""}, {"spdm", ""}, {"zydm", ""}, {"ytdx", ""},
                                       {"sdate", "2024-01-01"}, {"edate", "2024-12-31"}, {"zt", 1}}));
            ASSERT_TRUE(insert(tiers, {{"gzguid", gzguid}, {"mxguid", gzguid + "-T"}, {"snum", 0.0},
                                       {"enum", -1.0}, {"ytbl", 10.0}}));
        }
        ASSERT_TRUE(insert("t05a16", {{"gzguid", "R1"}, {"a1", 500.0}}));
        ASSERT_TRUE(insert("t05a23", {{"lmguid", "ITEM-BASE"}, {"lm", "基本工资"}, {"lb", "0"}, {"zt", 1},
                                      {"showindex", 1}}));
        // The documents other documents name: a sale a receipt takes money
        // for, a purchase paid later, an input invoice deducted.
        keys["SALE"] = saved("Tp020101", Sale("2024-03-01"));
        keys["SALE-LINE"] = value("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id LIMIT 1", {keys["SALE"]});
        saved("Tp010101", Receipt("2024-03-01"));
        keys["PURCHASE"] = value("SELECT djbh FROM t02a01 ORDER BY id DESC LIMIT 1");
        saved("Tp040101", R"({"djdate":"2024-03-01","fpbh":"FP-0","fprq":"2024-03-01","gysdm":"GYS-1","kpdwdm":"KP-1",)"
                          R"("sfzjgp":"true","a2":"","Records":[{"spdm":"SP-1","a1":"10","a2":"2.5"}]})");
        keys["INVOICE"] = value("SELECT djbh FROM t04a01 ORDER BY id DESC LIMIT 1");
    }

    // How many values of the book's tables meet a condition on the
    // statement's current row and column.
    template <typename Condition>
    std::int64_t cellsWhere(Condition condition) {
        std::int64_t cells = 0;
        DataSet tables = rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 't%'");
        for (tables.first(); !tables.eof(); tables.next()) {
            const std::string table = tables.field("name").asString();
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(ORVO_BaseDB->Connection(), ("SELECT * FROM \"" + table + "\"").c_str(), -1,
                                   &statement, nullptr) != SQLITE_OK)
                continue;
            while (sqlite3_step(statement) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    if (condition(statement, c)) ++cells;
            sqlite3_finalize(statement);
        }
        return cells;
    }

    // How many values of the book's tables are exactly this text.
    std::int64_t cellsHolding(const std::string& text) {
        return cellsWhere([&](sqlite3_stmt* statement, int c) {
            return sqlite3_column_type(statement, c) == SQLITE_TEXT &&
                   text == reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        });
    }

    // How many numbers of the book's tables are infinite or not a number.
    std::int64_t nonFiniteCells() {
        return cellsWhere([](sqlite3_stmt* statement, int c) {
            return sqlite3_column_type(statement, c) == SQLITE_FLOAT &&
                   !std::isfinite(sqlite3_column_double(statement, c));
        });
    }

    // The number of the newest head of a save.
    std::string newestNumber(const FieldSave& save) {
        return value(std::string("SELECT djbh FROM ") + save.heads + " ORDER BY rowid DESC LIMIT 1");
    }
};

// Every document save, given a bad date, a bad number or a bad code in each
// field of its request: each is refused, stores nothing and uses no number
// (the next sound save takes the number after the last one). A code the
// book does not hold is refused where the save looks codes up, and stored
// as sent where it keeps them as given. The lines an edit adds get the same
// bad values.
TEST_F(DocumentFieldsTest, EveryDocumentSaveRefusesBadDatesNumbersAndCodes) {
    const std::string sale = R"({"flag":"1","mxguid":"","spdm":"SP-1","a1":"3","a2":"10","a3":"false","kpdwdm":"",)"
                             R"("a4":"","a5":"","a6":"","xsydm":"ZY-1"})";
    const FieldSave saves[] = {
        {"Tp020101", "Add", Sale("2024-03-05"), "t03a01", {"djdate"},
         {"Records/0/a1", "Records/0/a2", "Records/1/a4", "Records/1/a5", "Records/1/a6"},
         {"khdm", "zydm", "ckdm", "Records/0/spdm", "Records/0/xsydm", "Records/1/kpdwdm"}, {}, {"khdm", "Records/0/spdm"}},
        {"Tp020102", "Add",
         R"({"djdate":"2024-03-05","khdm":"KH-A","zydm":"ZY-2","ckdm":"CK-2","bz":"","fkje":"5","kmdm":"<cash>",)"
         R"("fkdate":"","Records":[)" + sale + "]}",
         "t03a01", {"djdate"}, {"fkje", "Records/0/a1", "Records/0/a2"},
         {"khdm", "zydm", "ckdm", "kmdm", "Records/0/spdm"}, {"kmdm"}, {"khdm", "Records/0/spdm"}},
        {"Tp010101", "Add", Receipt("2024-03-05"), "t02a01", {"djdate", "djbh"},
         {"a11", "Records/0/a1", "Records/0/a2", "Records/1/a4", "Records/1/a5", "Records/1/a6"},
         {"gysdm", "zydm", "ckdm", "Records/0/spdm", "Records/1/kpdwdm"}, {}, {"gysdm", "Records/0/spdm"}},
        {"Tp010102", "Add",
         R"({"djdate":"2024-03-05","ckdm":"CK-1","gysdm":"GYS-1","zydm":"ZY-1","kmdm":"<cash>","a5":"5","a9":"",)"
         R"("Records":[{"spdm":"SP-1","a1":"3","a2":"2.5","a3":"false"}]})",
         "t02a01", {"djdate"}, {"a5", "Records/0/a1", "Records/0/a2"},
         {"gysdm", "ckdm", "zydm", "kmdm", "Records/0/spdm"}, {"kmdm"}, {"gysdm", "Records/0/spdm"}},
        {"Tp010103", "Edit",
         R"({"djbh":"<PURCHASE>","gysdm":"GYS-1","delete":"","Records":[{"mxguid":"","kmdm":"<cash>","a1":"1",)"
         R"("a2":"10","fkdate":"2024-03-20","zydm":"ZY-1","a3":"","editable":"true"}]})",
         "", {"Records/0/fkdate"}, {"Records/0/a1", "Records/0/a2"}, {"Records/0/kmdm", "Records/0/zydm"},
         {"Records/0/kmdm"}},
        {"Tp010201", "Add",
         R"({"fhdate":"2024-03-05","gysdm":"GYS-1","zydm":"ZY-1","ckdm":"CK-1","kmdm":"<cash>","fkje":"1.5",)"
         R"("fkdate":"","bz":"","Records":[{"spdm":"SP-1","a1":"5","a2":"3","a3":"false"}]})",
         "t02a01", {"fhdate"}, {"fkje", "Records/0/a1", "Records/0/a2"},
         {"gysdm", "ckdm", "kmdm", "Records/0/spdm"}, {"kmdm"}, {"gysdm", "Records/0/spdm"}},
        {"Tp010202", "Add",
         R"({"fxdate":"2024-03-05","gysdm":"GYS-1","zydm":"ZY-1","kmdm":"<cash>","skje":"150","skdate":"","bz":"",)"
         R"("Records":[{"spdm":"SP-1","a7":"","fxje":"200"}]})",
         "t02a01", {"fxdate"}, {"skje", "Records/0/fxje"}, {"gysdm", "kmdm", "Records/0/spdm"}, {"kmdm"}, {"gysdm", "Records/0/spdm"}},
        {"Tp030201", "Add", Transfer("2024-03-05", R"({"spdm":"SP-1","a1":"10"},{"spdm":"SP-2","a1":"4"})"), "t03a10",
         {"djdate"}, {"Records/0/a1"}, {"outckdm", "inckkhdm", "zydm", "Records/0/spdm"}, {}, {"outckdm", "inckkhdm", "Records/0/spdm"}},
        {"Tp030301", "Add",
         R"({"djdate":"2024-03-05","ckdm":"CK-1","zydm":"ZY-1","a4":"","Records":[{"spdm":"SP-1","a1":"4",)"
         R"("khdm":"KH-A","zydm":"ZY-1"}]})",
         "t03a12", {"djdate"}, {"Records/0/a1"}, {"ckdm", "zydm", "Records/0/spdm", "Records/0/khdm"}, {}, {"ckdm", "Records/0/spdm"}},
        {"Tp030302", "Add",
         R"({"djdate":"2024-03-05","ckdm":"CK-1","zydm":"ZY-1","a4":"","Records":[{"spdm":"SP-1","a1":"4","a2":"8",)"
         R"("khdm":"KH-A"}]})",
         "t03a12", {"djdate"}, {"Records/0/a1", "Records/0/a2"}, {"ckdm", "Records/0/spdm", "Records/0/khdm"}, {}, {"ckdm", "Records/0/spdm"}},
        {"Tp020301", "Add",
         R"({"djdate":"2024-03-05","khdm":"KH-A","kmdm":"<cash>","zydm":"ZY-1","czydm":"X","bz":"","Records":[{"xsdjbh":"<SALE>",)"
         R"("xsdjtypebh":"201","xsmxguid":"<SALE-LINE>","bcsk":"5","bcyh":"1","glxsy":"ZY-1","records":[]}]})",
         "t03a04", {"djdate"}, {"Records/0/bcsk", "Records/0/bcyh"},
         {"khdm", "kmdm", "zydm", "Records/0/xsmxguid"}, {"Records/0/xsmxguid"}, {"khdm", "kmdm"}},
        {"Tp020501", "Add",
         R"({"djbh":"","djdate":"2024-03-05","khdm":"KH-A","spdm":"SP-1","jzqc":"","bz":"","Records":[{"flag":"1",)"
         R"("mxguid":"","psdate":"2024-03-01","dm":"KH-A","lxdm":"0","a1":"1","a2":"10","zydm":"ZY-1"}]})",
         "t03a08", {"djdate", "Records/0/psdate"}, {"jzqc", "Records/0/a1", "Records/0/a2"},
         {"khdm", "spdm", "Records/0/dm", "Records/0/zydm"}, {}, {"khdm", "spdm"}},
        {"Tp040101", "Add",
         R"({"djdate":"2024-03-05","fpbh":"FP-1","fprq":"2024-03-05","gysdm":"GYS-1","kpdwdm":"KP-1","sfzjgp":"true",)"
         R"("a2":"","Records":[{"spdm":"SP-1","a1":"10","a2":"2.5"}]})",
         "t04a01", {"djdate", "fprq"}, {"Records/0/a1", "Records/0/a2"}, {"gysdm", "kpdwdm", "Records/0/spdm"},
         {"gysdm", "kpdwdm", "Records/0/spdm"}, {}, "fpbh"},
        {"Tp040102", "Add", R"({"Records":[{"djbh":"<INVOICE>","dkdate":"2024-03-31","a1":"0.13","a2":"5"}]})", "",
         {"Records/0/dkdate"}, {"Records/0/a1", "Records/0/a2"}, {"Records/0/djbh"}, {"Records/0/djbh"}},
        {"Tp040202", "Add",
         R"({"djdate":"2024-03-05","fpbh":"XF-1","khdm":"KH-A","kpdwdm":"KP-1","kpsl":"0.13","sffxskp":"false",)"
         R"("a2":"","Records":[{"spdm":"SP-1","sl":"10","dj":"2.5"}]})",
         "t04a11", {"djdate"}, {"kpsl", "Records/0/sl", "Records/0/dj"}, {"khdm", "kpdwdm", "Records/0/spdm"},
         {"khdm", "kpdwdm", "Records/0/spdm"}, {}, "fpbh"},
        {"Tp040301", "Add", R"({"djdate":"2024-03-05","kpdwdm":"KP-1","a1":"5","kmdm":"<cash>","bz":""})", "t04a15",
         {"djdate"}, {"a1"}, {"kpdwdm", "kmdm"}, {}, {"kpdwdm", "kmdm"}},
        {"Tp050301", "Add",
         R"({"djdate":"2024-03-05","kmdm":"BANK-1","bz":"","Records":[{"srxmdm":"INC-RENT","je":"100","dwdm":"KH-A",)"
         R"("zydm":"ZY-1","spdm":"SP-1"}]})",
         "t05a06", {"djdate"}, {"Records/0/je"}, {"kmdm", "Records/0/srxmdm", "Records/0/dwdm", "Records/0/spdm"}, {}, {"kmdm", "Records/0/srxmdm"}},
        {"Tp050201", "Add",
         R"({"djdate":"2024-03-05","Records":[{"outkmdm":"<cash>","inkmdm":"BANK-1","a1":"5000","a2":""}]})",
         "t05a05", {"djdate"}, {"Records/0/a1"}, {"Records/0/outkmdm", "Records/0/inkmdm"}, {}, {"Records/0/outkmdm", "Records/0/inkmdm"}},
        {"Tp050101", "Add",
         R"({"djdate":"2024-03-05","zhdm":"<cash>","bz":"","Records":[{"kmdm":"EXP-OFFICE","je":"100","zydm":"ZY-1",)"
         R"("Records":[{"khdm":"KH-A","spdm":"SP-1","je":"30"}]}]})",
         "t05a01", {"djdate"}, {"Records/0/je", "Records/0/Records/0/je"},
         {"zhdm", "Records/0/kmdm", "Records/0/zydm", "Records/0/Records/0/khdm"}, {}, {"zhdm", "Records/0/kmdm"}},
        {"Tp050401", "Add", Voucher("2024-03-05", kPostings), "t05a08", {"djdate"},
         {"Records/0/jfje", "Records/1/dfje"}, {"Records/0/kmdm"}, {}, {"Records/0/kmdm"}},
        {"Tp050601", "Add",
         R"({"gzname":"销售提成","fykmdm":"EXP-OFFICE","jsrdm":"ZY-1","slje":"1","celj":"false","ytsj":"1","ytfs":"0",)"
         R"("khdm":"","spdm":"SP-1","zydm":"ZY-1","sdate":"2024-01-01","edate":"2024-12-31","a1":"","zt":"false",)"
         R"("Records":[{"start":"0","end":"-1","ytbl":"1"}]})",
         "", {"sdate", "edate"}, {"Records/0/start", "Records/0/end", "Records/0/ytbl"},
         {"fykmdm", "jsrdm", "spdm"}, {}},
        {"Tp050901", "Add",
         R"({"gzname":"回款提成","fykmdm":"EXP-OFFICE","jsrdm":"ZY-1","slje":"1","celj":"false","ytsj":"0","ytfs":"1",)"
         R"("khdm":"","spdm":"","zydm":"ZY-1","sdate":"2024-01-01","edate":"2024-12-31","a1":"","zt":"false",)"
         R"("Records":[{"start":"0","end":"-1","ytbl":"4"}]})",
         "", {"sdate", "edate"}, {"Records/0/start", "Records/0/end", "Records/0/ytbl"}, {"fykmdm", "jsrdm"}, {}},
        {"Tp050604", "Add", R"({"Records":[{"gzguid":"R2","je":"100"}]})", "", {}, {"Records/0/je"},
         {"Records/0/gzguid"}, {"Records/0/gzguid"}},
        {"Tp050904", "Add", R"({"Records":[{"gzguid":"C1","je":"5"}]})", "", {}, {"Records/0/je"},
         {"Records/0/gzguid"}, {"Records/0/gzguid"}},
        {"Tp050605", "Add", R"({"djdate":"2024-03-05","Records":[{"oldgzguid":"R1","newgzguid":"R2","a1":"30"}]})",
         "t05a17", {"djdate"}, {"Records/0/a1"}, {"Records/0/oldgzguid", "Records/0/newgzguid"},
         {"Records/0/oldgzguid", "Records/0/newgzguid"}},
        {"Tp050701", "Add",
         R"({"djdate":"2024-03-05","kmdm":"<cash>","zydm":"ZY-1","fykmdm":"","bz":"","Records":[{"gzguid":"R1",)"
         R"("bczfje":"60"}]})",
         "t05a14", {"djdate"}, {"Records/0/bczfje"}, {"kmdm", "zydm", "Records/0/gzguid"}, {"Records/0/gzguid"}, {"kmdm"}},
        {"Tp051002", "Add", R"({"djdate":"2024-03-05","zydm":"ZY-1","tzlx":"1","a1":"30","a2":""})", "t05a28",
         {"djdate"}, {"a1"}, {"zydm"}, {"zydm"}},
        {"Tp050801", "Add",
         R"({"djdate":"2024-03-31","gzmonth":"2024-03","bz":"","Records":[{"zydm":"ZY-1","ITEM-BASE":"3000"}]})",
         "t05a24", {"djdate"}, {"Records/0/ITEM-BASE"}, {"Records/0/zydm"}, {}, {"Records/0/zydm"}},
        {"Tp050803", "Add", R"({"djdate":"2024-03-05","kmdm":"<cash>","bz":"","Records":[{"zydm":"ZY-1","sfgz":"100"}]})",
         "t05a26", {"djdate"}, {"Records/0/sfgz"}, {"kmdm", "Records/0/zydm"}, {}, {"kmdm", "Records/0/zydm"}},
    };
    // The saves whose Edit takes their Add request with the number of a
    // stored document, its lines marked new.
    const std::set<std::string> editedAlike = {"Tp020101", "Tp020102", "Tp010101", "Tp030201", "Tp030301",
                                               "Tp030302", "Tp020301", "Tp020501", "Tp040101", "Tp040202",
                                               "Tp040301", "Tp050301", "Tp050101", "Tp050401", "Tp051002",
                                               "Tp050801"};
    for (const FieldSave& save : saves) {
        SCOPED_TRACE(std::string(save.model) + "." + save.action);
        const auto sound = Json::parse(fill(save.request));
        ASSERT_TRUE(sound && sound->isObject()) << save.request;
        // A numbered save is made once before the bad ones, to know the
        // number the next should take.
        std::string firstNumber;
        if (*save.heads) {
            const Json first = call(save.model, save.action, sound->dump());
            if (first.I("ReturnCode") != 0) {
                ADD_FAILURE() << "the sound request is refused: " << first.dump();
                continue;
            }
            firstNumber = newestNumber(save);
        }
        std::string before = fingerprint();
        bool changed = false;

        std::vector<std::pair<const char*, const BadValue*>> cases;
        for (const char* field : save.dates)
            for (const BadValue& bad : kBadDates) cases.emplace_back(field, &bad);
        for (const char* field : save.numbers)
            for (const BadValue& bad : kBadNumbers) cases.emplace_back(field, &bad);
        for (const char* field : save.codes)
            for (const BadValue& bad : kBadCodes) cases.emplace_back(field, &bad);
        for (const char* field : save.checkedCodes) cases.emplace_back(field, &kUnknownCode);
        for (const auto& [field, bad] : cases) {
            SCOPED_TRACE(std::string(bad->what) + " in " + field);
            Json request = *sound;
            Json& member = MemberAt(request, field);
            member = bad->value(member);
            std::string reply;
            try {
                reply = DoOptions(save.model, save.action, request.dump());
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the call failed: " << e.what();
                continue;
            }
            const auto parsed = Json::parse(reply);
            EXPECT_TRUE(parsed && parsed->isObject() && parsed->I("ReturnCode") != 0) << "not refused: " << reply;
            const std::string after = fingerprint();
            if (after != before) {
                ADD_FAILURE() << "the refused save changed the book: " << reply;
                before = after;
                changed = true;
            }
        }
        // A code the book does not hold, where the save keeps codes as given:
        // saved under the next number, with the code stored as it was sent.
        std::string lastNumber = firstNumber;
        for (const char* field : save.storedCodes) {
            SCOPED_TRACE(std::string(kUnknownCode.what) + " in " + field);
            Json request = *sound;
            Json& member = MemberAt(request, field);
            member = kUnknownCode.value(member);
            if (*save.unique) MemberAt(request, save.unique) = sound->S(save.unique) + "-" + field;
            const std::int64_t held = cellsHolding(member.asText());
            const Json reply = call(save.model, save.action, request.dump());
            EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
            EXPECT_GT(cellsHolding(member.asText()), held) << "the code is not stored as it was sent";
            if (*save.heads && !changed) {
                lastNumber = NextNumber(lastNumber);
                EXPECT_EQ(newestNumber(save), lastNumber);
            }
        }
        // The same bad values in the lines an edit of the first document
        // adds, where the save takes its Add request as an edit: refused with
        // the book as it was, or saved without the value as sent (a value
        // the save reads as nothing or zero).
        if (editedAlike.count(save.model)) {
            Json edit = *sound;
            edit["djbh"] = firstNumber;
            Json* lines = edit.find("Records");
            if (lines && lines->isArray())
                for (std::size_t i = 0; i < lines->size(); ++i)
                    lines->at(i)[std::string(save.model) == "Tp010101" ? "zt" : "flag"] = "1";
            if (*save.unique) edit[save.unique] = sound->S(save.unique) + "-edit";
            const Json edited = call(save.model, "Edit", edit.dump());
            EXPECT_EQ(edited.I("ReturnCode"), 0) << "the sound edit is refused: " << edited.dump();
            for (const auto& [field, bad] : cases) {
                if (bad == &kUnknownCode || std::string_view(field).rfind("Records/", 0) != 0) continue;
                SCOPED_TRACE(std::string("an edit with ") + bad->what + " in " + field);
                Json request = edit;
                Json& member = MemberAt(request, field);
                member = bad->value(member);
                const std::string sent = member.asText();
                const std::int64_t held = cellsHolding(sent) + nonFiniteCells();
                const std::string unchanged = fingerprint();
                const Json reply = call(save.model, "Edit", request.dump());
                if (reply.I("ReturnCode") != 0)
                    EXPECT_EQ(fingerprint(), unchanged) << "the refused edit changed the book: " << reply.dump();
                else
                    EXPECT_EQ(cellsHolding(sent) + nonFiniteCells(), held) << "the edit stored the value as sent";
            }
        }
        // The sound request saves after them, so each refusal above was for
        // its bad value alone.
        Json again = *sound;
        if (*save.unique) MemberAt(again, save.unique) = sound->S(save.unique) + "-2";
        const Json next = call(save.model, save.action, again.dump());
        if (next.I("ReturnCode") != 0) {
            ADD_FAILURE() << "the sound request is refused: " << next.dump();
            continue;
        }
        if (*save.heads && !changed) {
            EXPECT_EQ(newestNumber(save), NextNumber(lastNumber)) << "a refused save used a number";
        }
    }
}

}  // namespace
