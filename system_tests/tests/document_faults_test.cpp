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

#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/module/dispatch.h"
#include "base/program/cost_thread.h"
#include "data/datamodule.h"
#include "system_tests/tests/whole_book.h"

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

        std::mutex mutex;
        std::vector<std::string> runs;
        CostThread::Options options;
        options.databaseFile = book().dir() / "data" / "erpdb.mdb";
        options.poll = std::chrono::milliseconds(10);
        options.runStarting = [&](const std::string& from) {
            std::lock_guard lock(mutex);
            runs.push_back(from);
        };
        CostThread thread(options);
        thread.start();
        for (int i = 0; i < 500 && thread.completedRuns() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        thread.stop();
        ASSERT_EQ(runs.size(), 1u) << "the request was lost, or run more than once";
        EXPECT_EQ(runs.front(), c.runFrom);
        EXPECT_EQ(ORVO_BaseDB->GetConfigValue(kStoredCostRequestKey), "") << "a request stays after its run";
    }
    EXPECT_EQ(count("t05a17"), 1) << "the transfer was not saved";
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

// Bad values in the fields of a sale and of a purchase: refused, nothing
// stored, no number used.
TEST_F(DocumentFaultsTest, BadDatesNumbersAndCodesInDocumentFieldsAreRefused) {
    struct Case {
        const char* what;
        const char* model;
        std::string request;
    };
    const auto saleLine = [](const std::string& members) {
        return R"({"flag":"1","mxguid":"","spdm":"SP-2","a3":"false","kpdwdm":"","a4":"","a5":"","a6":"","xsydm":"ZY-1",)" +
               members + "}";
    };
    const auto buyLine = [](const std::string& members) {
        return R"({"mxguid":"","a3":"false",)" + members + "}";
    };
    const Case cases[] = {
        {"a sale dated 30 February", "Tp020101", Sale("2024-02-30")},
        {"a sale dated by words", "Tp020101", Sale("next week")},
        {"a sale without a date", "Tp020101", Sale("")},
        {"a sale in month 13", "Tp020101", Sale("2024-13-01")},
        {"a quantity of words", "Tp020101", Sale("2024-03-05", "KH-A", saleLine(R"("a1":"many","a2":"10")"))},
        {"a price of words", "Tp020101", Sale("2024-03-05", "KH-A", saleLine(R"("a1":"4","a2":"cheap")"))},
        {"a quantity beyond any number", "Tp020101", Sale("2024-03-05", "KH-A", saleLine(R"("a1":"1e999","a2":"1")"))},
        {"a quantity given as a list", "Tp020101", Sale("2024-03-05", "KH-A", saleLine(R"("a1":[4],"a2":"1")"))},
        {"a drug code given as an object", "Tp020101",
         Sale("2024-03-05", "KH-A", R"({"flag":"1","spdm":{"x":1},"a1":"4","a2":"10","xsydm":"ZY-1"})")},
        {"a purchase dated 31 April", "Tp010101", Receipt("2024-04-31")},
        {"a purchase dated by words", "Tp010101", Receipt("soon")},
        {"a purchase quantity of words", "Tp010101", Receipt("2024-03-05", buyLine(R"("spdm":"SP-1","a1":"ten","a2":"2.5")"))},
        {"a purchase price of words", "Tp010101", Receipt("2024-03-05", buyLine(R"("spdm":"SP-1","a1":"10","a2":"x")"))},
        {"a purchase drug code given as a list", "Tp010101", Receipt("2024-03-05", buyLine(R"("spdm":["SP-1"],"a1":"10","a2":"2")"))},
        {"a transfer dated 30 February", "Tp030201", Transfer("2024-02-30", R"({"spdm":"SP-1","a1":"10"})")},
        {"a transfer quantity of words", "Tp030201", Transfer("2024-03-05", R"({"spdm":"SP-1","a1":"ten"})")},
        {"a transfer drug code given as an object", "Tp030201", Transfer("2024-03-05", R"({"spdm":{"a":1},"a1":"1"})")},
        {"a voucher dated by words", "Tp050401", Voucher("yesterday", kPostings)},
        {"a voucher amount of words", "Tp050401",
         Voucher("2024-03-05", R"({"kmdm":"<cash>","jfje":"lots"},{"kmdm":"<cash>","dfje":"100"})")},
        {"a voucher account given as a list", "Tp050401",
         Voucher("2024-03-05", R"({"kmdm":["<cash>"],"jfje":"100"},{"kmdm":"<cash>","dfje":"100"})")},
    };
    const std::string before = fingerprint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reply;
        try {
            reply = DoOptions(c.model, "Add", fill(c.request));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the call failed: " << e.what();
            continue;
        }
        const auto parsed = Json::parse(reply);
        ASSERT_TRUE(parsed && parsed->isObject()) << reply;
        EXPECT_NE(parsed->I("ReturnCode"), 0) << reply;
        EXPECT_EQ(fingerprint(), before) << "the refused save stored something";
    }
    // The same documents with sound values save, so the cases above fail
    // for their bad value alone.
    EXPECT_EQ(saved("Tp020101", Sale("2024-03-05")), "ZDXS-20240305-001");
    saved("Tp010101", Receipt("2024-03-05"));
    EXPECT_EQ(value("SELECT djbh FROM t02a01"), "CGD-20240305-001");
    saved("Tp030201", Transfer("2024-03-05", R"({"spdm":"SP-1","a1":"10"})"));
    EXPECT_EQ(value("SELECT djbh FROM t03a10"), "YKD-20240305-001");
    saved("Tp050401", fill(Voucher("2024-03-05", kPostings)));
    EXPECT_EQ(value("SELECT djbh FROM t05a08"), "KJPZ-20240305-001");
}

}  // namespace
