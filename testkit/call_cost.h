// What one call costs: the time it takes and how far the process's memory
// rises above what it held when the call began, at the call's peak. A test
// of a request a page can make as wide as it likes (a period range over
// every year a date can carry) checks that it is refused quickly and
// without building what it asked for.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace orvo::testkit {

struct CallCost {
    double seconds = 0;
    double peakMegabytes = 0;  // peak resident memory during the call, above the memory before it
};

namespace detail {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in kilobytes.
inline long StatusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return 0;
}

}  // namespace detail

inline CallCost CostOf(const std::function<void()>& call) {
    const long before = detail::StatusKilobytes("VmRSS:");
    // The peak is the process's whole life's: set it back to what the
    // process holds now, so that it tells this call's peak.
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const auto start = std::chrono::steady_clock::now();
    call();
    CallCost cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.peakMegabytes = static_cast<double>(detail::StatusKilobytes("VmHWM:") - before) / 1024.0;
    return cost;
}

}  // namespace orvo::testkit
