/*
 * Runs the logger against a program folder of its own for each test and reads the day files back
 * to check their exact text. The fixture points the process-wide program folder at a new temporary
 * directory and notes the time before any record is written. A test then logs, calls ReadLog,
 * which also notes the end time, splits the text with Lines and checks each record through
 * AfterStamp. That order matters: AfterStamp accepts only stamps between the two times, so it
 * fails for any line if the end time is not set yet.
 */
#include "common/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/appdir.h"
#include "common/dataset.h"

namespace fs = std::filesystem;

// An exception type of the global namespace: its declaring scope is empty.
struct GlobalScopeError : std::exception {
    const char* what() const noexcept override { return "global failure"; }
};

namespace logtest {
// With an argument such as std::runtime_error the type's name has a second "::" inside the angle
// brackets, so looking for the last "::" would give a wrong scope.
template <class T>
struct Wrapped : std::runtime_error {
    Wrapped() : std::runtime_error("wrapped failure") {}
};
}  // namespace logtest

namespace {

// Uses local time, as the expected file names and stamps do. The result has to fit 64 bytes with
// its end mark, since strftime leaves the buffer undefined otherwise.
std::string Format(std::time_t t, const char* fmt) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, fmt, &tm);
    return buf;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and counter together keep folders apart between test processes running at
        // once and between tests in one process. A folder left by an earlier process with the same
        // id is removed below.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("orvo_log_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        orvo::SetProgramDir(dir_);
        // Taken last in the setup but before the test body, so no record can carry an earlier
        // stamp.
        before_ = std::time(nullptr);
    }
    void TearDown() override {
        orvo::SetProgramDir({});
        fs::remove_all(dir_);
    }

    fs::path LogDir() const { return dir_ / "Logs"; }

    // Everything written since SetUp, reading the day files of every day the
    // test spanned (a run across midnight writes to two files).
    std::string ReadLog() {
        after_ = std::time(nullptr);
        std::set<std::string> names;
        // Steps through the seconds and lets the set drop repeated names. The names sort by date,
        // so after midnight the older file is still read first.
        for (std::time_t t = before_; t <= after_; ++t) names.insert(Format(t, "%Y-%m-%d.txt"));
        std::string all;
        for (const auto& name : names) {
            // Binary mode keeps CR LF as written. A day without a file adds nothing to the text.
            std::ifstream in(LogDir() / name, std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            all += ss.str();
        }
        return all;
    }

    // The stamps a record written during the test may carry.
    std::set<std::string> PossibleStamps() const {
        std::set<std::string> stamps;
        for (std::time_t t = before_; t <= after_; ++t) stamps.insert(Format(t, "[%H:%M:%S]"));
        return stamps;
    }

    // Splits a log text into records at CR LF; the text must end with CR LF.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t end = text.find("\r\n", pos);
            if (end == std::string::npos) {
                // The rest without an ending is reported and left out of the result, so a cut-off
                // record also shows in the line counts.
                ADD_FAILURE() << "text does not end with CR LF: " << text.substr(pos);
                break;
            }
            lines.push_back(text.substr(pos, end - pos));
            // Steps over both bytes of the line end. Two line ends in a row give an empty line,
            // which the exception records rely on.
            pos = end + 2;
        }
        return lines;
    }

    // Checks the stamp at the start of the line and returns the rest after the
    // two blanks.
    std::string AfterStamp(const std::string& line) const {
        static const std::regex stamp(R"(^\[\d\d:\d\d:\d\d\]  )");
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        // EXPECT does not stop the test, so a short line gets this far, and substr would throw
        // past its end. The stamp takes 10 characters and the two blanks bring it to 12.
        if (line.size() < 12) return {};
        EXPECT_EQ(PossibleStamps().count(line.substr(0, 10)), 1u) << line;
        return line.substr(12);
    }

    fs::path dir_;
    std::time_t before_{};
    std::time_t after_{};
};

TEST_F(LogTest, LevelRecordsCarryStampLevelNameAndMessage) {
    struct Case {
        std::function<void(std::string_view)> call;
        const char* level;
    };
    const std::vector<Case> cases = {
        {orvo::TLog::Warn, "Warn"},
        {orvo::TLog::Error, "Error"},
        {orvo::TLog::Fatal, "Fatal"},
    };
    // The percent sign, braces and quotes have to arrive unchanged: the level calls take a
    // message, not a pattern.
    const std::string message = "库存不足 100% {a:'b'}";
    for (const auto& c : cases) c.call(message);

    const std::string text = ReadLog();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '[') << "the file starts with the first record, no byte-order mark";
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(AfterStamp(lines[i]),
                  std::string("日志级别：") + cases[i].level + " 日志内容：" + message);
}

TEST_F(LogTest, FirstRecordCreatesFolderAndFileLaterRecordsAppend) {
    ASSERT_FALSE(fs::exists(LogDir()));
    orvo::TLog::Error("first");
    ASSERT_TRUE(fs::is_directory(LogDir()));
    const std::string once = ReadLog();
    ASSERT_EQ(Lines(once).size(), 1u);

    orvo::TLog::Error("second");
    const std::string twice = ReadLog();
    // Compares the old text byte for byte at the start of the new one, so a logger that rewrites
    // the file would fail.
    EXPECT_EQ(twice.substr(0, once.size()), once) << "earlier records stay as they were";
    const auto lines = Lines(twice);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(AfterStamp(lines[1]), "日志级别：Error 日志内容：second");
}

TEST_F(LogTest, DebugAndInfoWriteNothingAndCreateNoFolder) {
    orvo::TLog::Debug("select * from t01a01");
    orvo::TLog::Info("call took 3 ms");
    // The two levels must stop before the folder is made, not just before the write.
    EXPECT_FALSE(fs::exists(LogDir()));
}

TEST_F(LogTest, EmptyMessageEndsRightAfterTheContentLabel) {
    orvo::TLog::Error("");
    const auto lines = Lines(ReadLog());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AfterStamp(lines[0]), "日志级别：Error 日志内容：");
}

TEST_F(LogTest, MessageWithLineBreaksSpansLinesWithOneStamp) {
    // The break is copied as it is, so a line in the file is not always a record; only lines with
    // a stamp start one.
    orvo::TLog::Error("first line\r\nsecond line");
    const auto lines = Lines(ReadLog());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(AfterStamp(lines[0]), "日志级别：Error 日志内容：first line");
    EXPECT_EQ(lines[1], "second line");
}

TEST_F(LogTest, ErrorExWritesMessageScopeTypeEmptyTraceAndEmptyLine) {
    struct Case {
        std::function<void()> raise;
        const char* message;
        const char* scope;
        const char* type;
    };
    const std::vector<Case> cases = {
        {[] { throw std::runtime_error("boom"); }, "boom", "std", "std::runtime_error"},
        {[] { throw orvo::DataSetError("no field x"); }, "no field x", "orvo",
         "orvo::DataSetError"},
        {[] { throw GlobalScopeError(); }, "global failure", "", "GlobalScopeError"},
        // The scope is cut before the template arguments, not inside them.
        {[] { throw logtest::Wrapped<std::runtime_error>(); }, "wrapped failure", "logtest",
         "logtest::Wrapped<std::runtime_error>"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            // The exception arrives as a reference to std::exception, so the type and scope in the
            // record must come from the object's runtime type.
            orvo::TLog::ErrorEx(e);
        }
    }
    const auto lines = Lines(ReadLog());
    // Each record takes five lines: message, scope, type, trace label and an empty line. Four
    // cases give 20 lines, and case 2 starts at index 10.
    ASSERT_EQ(lines.size(), 5 * cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        const std::string* rec = &lines[5 * i];
        EXPECT_EQ(AfterStamp(rec[0]), std::string("日志级别：Error 日志内容：") + c.message);
        EXPECT_EQ(rec[1], std::string("单元文件：") + c.scope);
        EXPECT_EQ(rec[2], std::string("错误类型：") + c.type);
        EXPECT_EQ(rec[3], "StackTrace：");
        EXPECT_EQ(rec[4], "");
    }
}

TEST_F(LogTest, WriterAppendsPlainStampedRecords) {
    orvo::logfile::WriteToFile("plain text");
    orvo::logfile::WriteLog("through WriteLog");
    const auto lines = Lines(ReadLog());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(AfterStamp(lines[0]), "plain text");
    EXPECT_EQ(AfterStamp(lines[1]), "through WriteLog");
}

TEST_F(LogTest, FormattedRecordsFillThePattern) {
    orvo::logfile::WriteLogFmt("%s: %d rows, %.2f, %05d", "客户", 12, 3.14159, 42);
    // Far longer than a usual line buffer: the record must come out whole, 5009 characters after
    // the stamp.
    const std::string long_(5000, 'x');
    orvo::logfile::WriteLogFmt("long %s end", long_.c_str());
    // Even without arguments the text is a pattern, so a literal percent sign has to be doubled.
    orvo::logfile::WriteLogFmt("100%% done");
    const auto lines = Lines(ReadLog());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(AfterStamp(lines[0]), "客户: 12 rows, 3.14, 00042");
    EXPECT_EQ(AfterStamp(lines[1]), "long " + long_ + " end");
    EXPECT_EQ(AfterStamp(lines[2]), "100% done");
}

TEST_F(LogTest, LogFileNameIsTodayUnderLogsAndCreatesOnlyTheFolder) {
    const std::string name = orvo::logfile::GetLogFileName();
    // Set by hand because this test doesn't call ReadLog. If midnight falls between the two times,
    // either day's name is accepted.
    after_ = std::time(nullptr);
    std::set<std::string> expected;
    for (std::time_t t = before_; t <= after_; ++t)
        expected.insert((LogDir() / Format(t, "%Y-%m-%d.txt")).string());
    EXPECT_EQ(expected.count(name), 1u) << name;
    EXPECT_TRUE(fs::is_directory(LogDir()));
    EXPECT_FALSE(fs::exists(name));
}

TEST_F(LogTest, FailedWriteGoesToStandardErrorInsteadOfThrowing) {
    // A plain file where the folder should be: the folder cannot be made.
    std::ofstream(LogDir()) << "in the way";
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(orvo::TLog::Error("record that cannot be filed"));
    EXPECT_NO_THROW(orvo::TLog::ErrorEx(std::runtime_error("also lost")));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("日志内容：record that cannot be filed"), std::string::npos) << err;
    EXPECT_NE(err.find("日志内容：also lost"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file(LogDir()));
}

TEST_F(LogTest, RecordsFromManyThreadsStayWhole) {
    // Eight threads of 250 records give 2000 lines. The 200 letters make each record long enough
    // for mixed writes to show.
    constexpr int kThreads = 8;
    constexpr int kRecords = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i)
                orvo::TLog::Error("thread " + std::to_string(t) + " record " + std::to_string(i) +
                                  " " + std::string(200, 'x'));
        });
    // All threads must be done before the file is read, or records still on their way would be
    // missed.
    for (auto& th : threads) th.join();

    const auto lines = Lines(ReadLog());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kRecords));
    std::set<std::string> seen;
    for (const auto& line : lines) seen.insert(AfterStamp(line));
    // With exactly 2000 lines in the file and all 2000 different texts found, no record is lost,
    // doubled or mixed with another.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kRecords; ++i)
            EXPECT_EQ(seen.count("日志级别：Error 日志内容：thread " + std::to_string(t) +
                                 " record " + std::to_string(i) + " " + std::string(200, 'x')),
                      1u);
}

}  // namespace
