// A small book generated once for a suite of tests into a temporary program
// folder, with the administrator logged in for every test. A suite derives
// from GeneratedBookTest<itself> and gives its name (kTag, in the folder's
// name) and its sizes (Size).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "bench/bookgen/bookgen.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "data/datamodule.h"

namespace orvo::bookgen {

template <typename Book>
class GeneratedBookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("orvo-bookgen-") + Book::kTag + "-" + std::to_string(rd()) + std::to_string(rd()));
        GenerateOptions options;
        Book::Size(options.spec);
        options.deliveredDb = orvo::DeliveredBookFile(ORVO_PROGRAM_DIR);
        options.programDir = dir_;
        options.out = dir_ / "data" / "erpdb.mdb";
        GenerateBook(options);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void SetUp() override {
        SetProgramDir(dir_);
        ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
        LoginRequest login;
        login.loginName = "admin";
        login.password = "admin";
        const auto result = Login(login);
        ASSERT_TRUE(result.ok()) << result.message;
    }
    void TearDown() override {
        Logout();
        FreeGlobals();
        SetProgramDir({});
    }

    // The first value of a count; -1 when the query gives no row.
    static std::int64_t Count(const std::string& sql) {
        DataSet q;
        EXPECT_GE(ORVO_BaseDB->ExeSQL(q, sql), 0) << sql;
        q.first();
        return q.isEmpty() ? -1 : q.field(0).asInteger();
    }

    static inline std::filesystem::path dir_;
};

}  // namespace orvo::bookgen
