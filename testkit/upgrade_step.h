// Runs one delivered upgrade step on a book whose tables a test has put
// back as a kept book holds them, so that the step's conversion is tested
// on its own.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "data/bookversion.h"

namespace orvo::testkit {

// Runs the one step whose text holds `marker` (for example the table it
// creates); fails when no step or more than one holds it, or the step fails.
inline ::testing::AssertionResult RunUpgradeStepHolding(sqlite3* db, const std::string& marker) {
    int found = 0;
    for (const UpgradeStep& step : UpgradeSteps()) {
        if (step.sql.find(marker) == std::string::npos) continue;
        ++found;
        char* error = nullptr;
        if (sqlite3_exec(db, step.sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ::testing::AssertionResult failed = ::testing::AssertionFailure() << step.name << ": "
                                                                              << (error ? error : "");
            sqlite3_free(error);
            return failed;
        }
    }
    if (found != 1) return ::testing::AssertionFailure() << found << " steps hold \"" << marker << "\"";
    return ::testing::AssertionSuccess();
}

}  // namespace orvo::testkit
