/*
 * Holds the page engine's version text behind a mutex and derives the major number from a copy of
 * it.
 */
#include "base/program/browser_engine.h"

#include <cstdint>
#include <mutex>

#include "common/json.h"

namespace orvo {

namespace {
std::mutex g_engineMutex;
std::string g_engineVersion;
}  // namespace

void SetBrowserEngineVersion(std::string version) {
    std::lock_guard lock(g_engineMutex);
    g_engineVersion = std::move(version);
}

std::string GetIEVersion() {
    std::lock_guard lock(g_engineMutex);
    return g_engineVersion.empty() ? std::string("8.0") : g_engineVersion;
}

int CheckIE() {
    const std::string v = GetIEVersion();
    const auto dot = v.find('.');
    if (dot == std::string::npos) return 6;
    std::int64_t major = 0;
    // Parsed as 64 bits and range-checked first, so the cast below keeps the value: "8.0" gives 8.
    if (!parseInt64Text(v.substr(0, dot), major) || major < INT32_MIN || major > INT32_MAX) return 6;
    return static_cast<int>(major);
}

}  // namespace orvo
