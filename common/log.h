// Daily text log beside the program: Logs/YYYY-MM-DD.txt.
//
// Only Warn, Error, ErrorEx and Fatal write; Debug and Info are silent by
// design (callers use them freely). Logging never throws into its caller: a
// failed write goes to standard error instead. Safe to call from any thread:
// one lock serialises the records. Files are UTF-8 without a byte-order mark,
// lines end with CR LF.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace orvo {

class TLog {
public:
    TLog() = delete;
    static void Debug(std::string_view msg);
    static void Info(std::string_view msg);
    static void Warn(std::string_view msg);
    static void Error(std::string_view msg);
    static void Fatal(std::string_view msg);
    // The message of the exception, then its unit, type name and stack trace.
    static void ErrorEx(const std::exception& err);
};

namespace logfile {
// Full path of today's log file; creates the Logs folder when missing.
std::string GetLogFileName();
// Appends one stamped record ("[HH:MM:SS]  " + text + CR LF).
void WriteToFile(std::string_view text);
void WriteLog(std::string_view text);
// WriteToFile of the text formatted from a printf-style pattern and its
// arguments; a pattern the arguments do not fit writes the pattern itself.
void WriteLogFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace logfile

}  // namespace orvo
