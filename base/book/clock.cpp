/*
 * Gives the current day as text, from an override when one is set and otherwise from the system's
 * local time. Both functions lock one mutex around the shared override.
 */
#include "base/book/clock.h"

#include <ctime>
#include <mutex>

namespace orvo {

namespace {

std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}

std::string& FixedDay() {
    static std::string day;
    return day;
}

}  // namespace

std::string Today() {
    {
        std::lock_guard<std::mutex> lock(ClockMutex());
        // The return value is copied before the lock is released.
        if (!FixedDay().empty()) return FixedDay();
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

void SetToday(std::string_view day) {
    std::lock_guard<std::mutex> lock(ClockMutex());
    FixedDay() = std::string(day);
}

}  // namespace orvo
