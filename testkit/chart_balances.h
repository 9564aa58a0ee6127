// The opening balances (a16) of the chart of accounts, for the tests of the
// modules that move them. Reads the window thread's data module of a fresh
// book.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "base/module/orvo_global.h"
#include "data/datamodule.h"

namespace orvo::testkit {

// a16 of every account, by its code bh.
inline std::map<std::string, double> OpeningBalances() {
    std::map<std::string, double> out;
    DataSet rows;
    if (ORVO_BaseDB->ExeSQL(rows, "SELECT bh, ifnull(a16, 0) AS a16 FROM t01a08") < 0) {
        ADD_FAILURE() << "the chart of accounts cannot be read";
        return out;
    }
    for (rows.first(); !rows.eof(); rows.next()) out[rows.field("bh").asString()] = rows.field("a16").asFloat();
    return out;
}

// Whether the opening balances add up: each of assets (1), liabilities (2)
// and equity (5) holds the sum of its direct sub-accounts, and assets =
// liabilities + equity.
inline ::testing::AssertionResult ChartBalances() {
    DataSet rows;
    if (ORVO_BaseDB->ExeSQL(rows, "SELECT bh, parent, ifnull(a16, 0) AS a16 FROM t01a08") < 0)
        return ::testing::AssertionFailure() << "the chart of accounts cannot be read";
    std::map<std::string, double> own, children;
    for (rows.first(); !rows.eof(); rows.next()) {
        own[rows.field("bh").asString()] = rows.field("a16").asFloat();
        children[rows.field("parent").asString()] += rows.field("a16").asFloat();
    }
    constexpr double kCent = 1e-6;
    for (const char* top : {"1", "2", "5"})
        if (std::fabs(own[top] - children[top]) > kCent)
            return ::testing::AssertionFailure()
                   << "account " << top << " holds " << own[top] << ", its sub-accounts " << children[top];
    if (std::fabs(own["1"] - own["2"] - own["5"]) > kCent)
        return ::testing::AssertionFailure()
               << "assets " << own["1"] << " <> liabilities " << own["2"] << " + equity " << own["5"];
    return ::testing::AssertionSuccess();
}

}  // namespace orvo::testkit
