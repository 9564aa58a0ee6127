// Helpers of the start-up tests: a fresh book in a temporary program folder,
// set up or not, and single values read from it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "base/program/setup.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

namespace orvo::startup_test {

inline constexpr const char* kAdminName = "张管理";
inline constexpr const char* kAdminLogin = "admin";
inline constexpr const char* kAdminPassword = "Secret#1";

class BookTest : public ::testing::Test {
protected:
    void TearDown() override { Logout(); }

    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }

    void setUpBook(const std::string& startDate = "2024-01-01") {
        const auto result = SetUpBook({kAdminName, kAdminLogin, kAdminPassword, startDate, ""});
        ASSERT_TRUE(result.ok()) << result.message;
    }

    // The first column of every row.
    std::vector<std::string> column(const std::string& sql, const SqlParams& params = {}) {
        DataSet q;
        std::vector<std::string> out;
        if (db().ExeSQL(q, sql, params) <= 0) return out;
        for (q.first(); !q.eof(); q.next()) out.push_back(q.field(0).asString());
        return out;
    }
    std::string value(const std::string& sql, const SqlParams& params = {}) {
        auto values = column(sql, params);
        return values.empty() ? std::string() : values.front();
    }
    int count(const std::string& table) { return std::stoi(value("SELECT count(*) FROM " + table)); }

    testkit::FreshBook book;
};

}  // namespace orvo::startup_test
