// One run of the cost thread over a request raised as a save raises it:
// for tests of what the thread does after its run.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "base/module/orvo_global.h"
#include "base/program/cost_thread.h"

namespace orvo::testkit {

// Raises the cost request from `date`, starts the thread on the program's
// book, waits (20 s at most) until a run is counted and the thread is done
// catching up, and stops it; the request, the published costs and the
// system period are cleared after it. Answers the runs counted.
inline std::uint64_t RunCostThreadOnce(const std::string& date) {
    using namespace std::chrono_literals;
    DjChangeRequest.clear();
    SetDjChange(date);
    CostThread::Options options;
    options.poll = 5ms;
    CostThread thread(options);
    thread.start();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((thread.completedRuns() == 0 || thread.busy()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    thread.stop();
    DjChangeRequest.clear();
    SwapSpCbDic(nullptr);
    SetSystemPeriod({});
    return thread.completedRuns();
}

}  // namespace orvo::testkit
