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
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/module/dispatch.h"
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
    return R"({"djtypebh":"101","djdate":")" + date +
           R"(","gysdm":"GYS-1","zydm":"ZY-1","ckdm":"CK-1","a7":"false","a9":"","a11":"5","Records":[)" +
           (line1.empty() ? std::string(R"({"mxguid":"","spdm":"SP-1","a1":"10","a2":"2.5","a3":"false"})") : line1) +
           R"(,{"spdm":"SP-2","a1":"4","a2":"10","a3":"true","kpdwdm":"KP-1","a4":"4","a5":"11","a6":"44","a8":"0.13"}]})";
}

// ------------------------------------------------------------ other processes

// Runs `work` in a child process on a connection of its own to the book and
// answers its wait status. The child ends with _exit(0) when `work` answers
// true, 1 otherwise; a kill ends it sooner.
template <class Work>
int InChild(Work&& work) {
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
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return status;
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

class DocumentFaultsTest : public WholeBook {
protected:
    std::string saved(const std::string& model, const std::string& request, const std::string& numberKey = "djbh") {
        const Json reply = call(model, "Add", request);
        EXPECT_EQ(reply.I("ReturnCode"), 0) << model << ": " << reply.dump();
        return reply.S(numberKey);
    }
};

TEST_F(DocumentFaultsTest, ASaleKilledInTheMiddleLeavesNothingAndItsNumberUnused) {
    const KillPoint points[] = {
        {"as the day's counter moves", "t01a23", 1},
        {"at the first line", "t03a02", 1},
        {"between two lines", "t03a02", 2},
        {"at the head, the lines written", "t03a01", 1},
        {"at the last prices kept for the customer", "t01a31", 1},
    };
    const std::string before = fingerprint();
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.what);
        const int status = KilledSave(point, "Tp020101", Sale("2024-03-05"));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed: " << status;
        EXPECT_EQ(fingerprint(), before) << "the killed save left rows behind";
    }
    // The next save takes the day's first number, whole.
    const std::string number = saved("Tp020101", Sale("2024-03-05"));
    EXPECT_EQ(number, "ZDXS-20240305-001");
    EXPECT_EQ(count("t03a02", "djbh = ?", {number}), 3);
}

TEST_F(DocumentFaultsTest, APurchaseKilledInTheMiddleLeavesNothingAndItsNumberUnused) {
    const KillPoint points[] = {
        {"as the day's counter moves", "t01a23", 1},
        {"at the first line", "t02a02", 1},
        {"at the head", "t02a01", 1},
    };
    const std::string before = fingerprint();
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.what);
        const int status = KilledSave(point, "Tp010101", Receipt("2024-03-05"));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed: " << status;
        EXPECT_EQ(fingerprint(), before) << "the killed save left rows behind";
    }
    saved("Tp010101", Receipt("2024-03-05"));
    EXPECT_EQ(value("SELECT djbh FROM t02a01"), "CGD-20240305-001");
    EXPECT_EQ(count("t02a02"), 2);
}

TEST_F(DocumentFaultsTest, SalesOfOneDayFromTwoProcessesAtOnceGetDistinctNumbersAndStayWhole) {
    constexpr int kEach = 8;
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            (void)ORVO_BaseDB.release();
            ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
            int ok = 0;
            for (int i = 0; i < kEach; ++i) {
                try {
                    const auto reply = Json::parse(DoOptions("Tp020101", "Add", Sale("2024-03-05")));
                    ok += reply && reply->I("ReturnCode") == 0;
                } catch (...) {
                }
            }
            std::_Exit(ok == kEach ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the child failed: " << status;
    }
    DataSet heads = rows("SELECT djbh FROM t03a01 ORDER BY djbh");
    std::set<std::string> numbers;
    for (heads.first(); !heads.eof(); heads.next()) numbers.insert(heads.field("djbh").asString());
    EXPECT_EQ(heads.recordCount(), 2u * kEach);
    EXPECT_EQ(numbers.size(), 2u * kEach) << "two saves took one number";
    EXPECT_EQ(*numbers.rbegin(), "ZDXS-20240305-0" + std::to_string(2 * kEach)) << "numbers skipped";
    EXPECT_EQ(count("t03a02"), 3 * 2 * kEach);
    EXPECT_EQ(count("t03a01", "djbh NOT IN (SELECT djbh FROM t03a02)"), 0);
    EXPECT_DOUBLE_EQ(std::stod(value("SELECT total(a3) FROM t03a01")), 2 * kEach * 71.0);
}

// Texts that are no document: every document save must refuse them with a
// reply envelope and leave the book as it was.
TEST_F(DocumentFaultsTest, EveryDocumentSaveRefusesRequestsThatAreNoDocument) {
    const char* models[] = {"Tp010101", "Tp010102", "Tp010103", "Tp010201", "Tp010202", "Tp030201", "Tp030301",
                            "Tp030302", "Tp020101", "Tp020102", "Tp020301", "Tp020302", "Tp020501", "Tp040101",
                            "Tp040102", "Tp040202", "Tp040301", "Tp050301", "Tp050201", "Tp050101", "Tp050401",
                            "Tp050601", "Tp050604", "Tp050605", "Tp050701", "Tp050901", "Tp050904", "Tp051002",
                            "Tp050801", "Tp050802", "Tp050803"};
    const char* bad[] = {"",           "not json", "{", "[]", "[{}]", "42", "\"text\"", "null", "true",
                         "{\"Records\":5}", "{\"Records\":[1,2]}", "{\"Records\":{\"a\":1}}",
                         "{\"djdate\":[],\"Records\":[]}"};
    const std::string before = fingerprint();
    for (const char* model : models) {
        for (const char* action : {"Add", "Edit"}) {
            for (const char* request : bad) {
                SCOPED_TRACE(std::string(model) + "." + action + "(" + request + ")");
                std::string reply;
                try {
                    reply = DoOptions(model, action, request);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "the call failed: " << e.what();
                    continue;
                }
                const auto parsed = Json::parse(reply);
                ASSERT_TRUE(parsed && parsed->isObject()) << "no reply envelope: \"" << reply << "\"";
                EXPECT_NE(parsed->I("ReturnCode"), 0) << reply;
            }
        }
        ASSERT_EQ(fingerprint(), before) << model << " stored something of a request that is no document";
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
    };
    const std::string before = fingerprint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reply;
        try {
            reply = DoOptions(c.model, "Add", c.request);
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
}

}  // namespace
