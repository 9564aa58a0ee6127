#include "common/log.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <typeinfo>

#include "common/appdir.h"

namespace orvo {
namespace {

// One lock for every writer of the log: records from several threads never
// interleave inside one line, and the folder check and the append happen as
// one step.
std::mutex g_logMutex;

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

std::filesystem::path LogFolder() { return ProgramDir() / "Logs"; }

std::string DateName(const std::tm& tm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d.txt", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    return buf;
}

std::string TimeStamp(const std::tm& tm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d]", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// The record could not reach the file: it goes to standard error instead, with
// the reason, so that it is not lost silently.
void ReportFailure(std::string_view why, std::string_view record) noexcept {
    std::fprintf(stderr, "orvo log: %.*s\n%.*s", static_cast<int>(why.size()), why.data(),
                 static_cast<int>(record.size()), record.data());
    std::fflush(stderr);
}

// Appends one record to the file of the day given by tm. Caller holds the lock.
void AppendRecord(const std::tm& tm, std::string_view text) {
    std::string record = TimeStamp(tm);
    record += "  ";
    record.append(text);
    record += "\r\n";

    std::error_code ec;
    const std::filesystem::path folder = LogFolder();
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        ReportFailure("cannot create " + folder.string() + ": " + ec.message(), record);
        return;
    }
    const std::filesystem::path file = folder / DateName(tm);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) {
        ReportFailure("cannot open " + file.string() + ": " + std::strerror(errno), record);
        return;
    }
    const bool written = std::fwrite(record.data(), 1, record.size(), f) == record.size();
    const int writeErr = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        ReportFailure("cannot write " + file.string() + ": " +
                          std::strerror(written ? errno : writeErr),
                      record);
}

std::string LevelText(std::string_view level, std::string_view msg) {
    std::string s = "日志级别：";
    s.append(level);
    s += " 日志内容：";
    s.append(msg);
    return s;
}

void WriteLevel(std::string_view level, std::string_view msg) noexcept {
    try {
        logfile::WriteToFile(LevelText(level, msg));
    } catch (...) {
        // Building the text failed (out of memory); nothing more can be done.
        ReportFailure("cannot build a record", msg);
    }
}

std::string Demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !out) return name;
    std::string s = out;
    std::free(out);
    return s;
}

// The scope that declares a type, taken from its qualified name:
// "orvo::DataSetError" -> "orvo", "std::ios_base::failure" -> "std::ios_base",
// a type of the global namespace -> "". Template arguments and the
// "(anonymous namespace)" marker are not split.
std::string DeclaringScope(std::string_view qualified) {
    int depth = 0;
    std::size_t lastSep = std::string_view::npos;
    for (std::size_t i = 0; i < qualified.size(); ++i) {
        const char c = qualified[i];
        if (c == '<' || c == '(' || c == '[') {
            ++depth;
        } else if (c == '>' || c == ')' || c == ']') {
            if (depth > 0) --depth;
        } else if (depth == 0 && c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') {
            lastSep = i;
            ++i;
        }
    }
    if (lastSep == std::string_view::npos) return {};
    return std::string(qualified.substr(0, lastSep));
}

}  // namespace

namespace logfile {

std::string GetLogFileName() {
    try {
        std::lock_guard lock(g_logMutex);
        const std::filesystem::path folder = LogFolder();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        return (folder / DateName(LocalNow())).string();
    } catch (...) {
        return {};
    }
}

void WriteToFile(std::string_view text) {
    try {
        std::lock_guard lock(g_logMutex);
        // One clock reading names the file and stamps the record, so a record
        // written just after midnight goes to the new day's file.
        AppendRecord(LocalNow(), text);
    } catch (const std::exception& e) {
        ReportFailure(e.what(), text);
    } catch (...) {
        ReportFailure("unknown failure", text);
    }
}

void WriteLog(std::string_view text) { WriteToFile(text); }

void WriteLogFmt(const char* format, ...) {
    if (!format) return;
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (n < 0) {
        text = format;
    } else {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    WriteToFile(text);
}

}  // namespace logfile

void TLog::Debug(std::string_view) {}
void TLog::Info(std::string_view) {}
void TLog::Warn(std::string_view msg) { WriteLevel("Warn", msg); }
void TLog::Error(std::string_view msg) { WriteLevel("Error", msg); }
void TLog::Fatal(std::string_view msg) { WriteLevel("Fatal", msg); }

void TLog::ErrorEx(const std::exception& err) {
    try {
        const std::string type = Demangle(typeid(err).name());
        std::string text = LevelText("Error", err.what());
        text += "\r\n单元文件：";
        text += DeclaringScope(type);
        text += "\r\n错误类型：";
        text += type;
        // No stack trace is captured for exceptions.
        text += "\r\nStackTrace：\r\n";
        logfile::WriteToFile(text);
    } catch (...) {
        ReportFailure("cannot build a record", err.what());
    }
}

}  // namespace orvo
