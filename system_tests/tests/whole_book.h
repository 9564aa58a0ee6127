// The book the whole-program tests share: every package the program folder
// holds, loaded into one fresh book with the administrator logged in, and a
// few rows of base data the documents name (warehouses, customers,
// salesmen, products, a supplier, an invoicing unit, the cash account).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/book/clock.h"
#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

namespace orvo::wholetest {

// The packages of the program folder, by name ("Plug_p020101").
inline std::vector<std::string> ProgramPackages() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ORVO_PROGRAM_DIR)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("Plug_", 0) == 0 && entry.path().extension() == ".so") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline bool PackageBuilt(const std::string& package) {
    return std::filesystem::exists(std::filesystem::path(ORVO_PROGRAM_DIR) / ("Plug_" + package + ".so"));
}

// Every table of the open book by name, with its row count and a hash of
// its rows in rowid order, keys included ("<rows>/<hash>"): two books whose
// tables give the same texts hold the same rows.
inline std::map<std::string, std::string> TableFingerprints() {
    sqlite3* db = ORVO_BaseDB->Connection();
    std::vector<std::string> names;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 't%' ORDER BY name", -1,
                       &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    std::map<std::string, std::string> tables;
    for (const auto& name : names) {
        const std::string sql = "SELECT rowid, * FROM \"" + name + "\" ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            tables[name] = "unreadable";
            continue;
        }
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
        const auto mix = [&hash](const void* data, int bytes) {
            for (int i = 0; i < bytes; ++i) hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
        };
        std::int64_t count = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++count;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const int type = sqlite3_column_type(statement, c);
                mix(&type, sizeof type);
                const void* data = type == SQLITE_BLOB ? sqlite3_column_blob(statement, c)
                                                       : static_cast<const void*>(sqlite3_column_text(statement, c));
                mix(data, sqlite3_column_bytes(statement, c));
            }
        }
        sqlite3_finalize(statement);
        tables[name] = std::to_string(count) + "/" + std::to_string(hash);
    }
    return tables;
}

class WholeBook : public testkit::ModuleTest {
protected:
    WholeBook() : ModuleTest("", ProgramPackages()) {}

    void SetUp() override {
        ModuleTest::SetUp();
        DjChangeRequest.clear();
        SetToday("2024-06-15");
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{{"CK-1", "总仓"}, {"CK-2", "南仓"}})
            ASSERT_TRUE(insert("t01a09", {{"ckdm", code}, {"a3", enc(name)}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-A"}, {"bh", "001"}, {"parent", "0"}, {"level", 0},
                                      {"a3", enc("北京医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a22", {{"tname", "t01a02"}, {"cname", "a3"}, {"dm", "KH-A"}, {"sortindex", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{{"ZY-1", "张三"}, {"ZY-2", "李四"}})
            ASSERT_TRUE(insert("t01a06", {{"zydm", code}, {"a3", enc(name)}, {"zt", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{{"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"a14", "1"}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-1"}, {"a3", enc("华药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a07", {{"kpdwdm", "KP-1"}, {"a3", enc("华东开票")}, {"a11", 0.13}, {"zt", 1}}));
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    }

    void TearDown() override {
        DjChangeRequest.clear();
        SetToday("");
        ModuleTest::TearDown();
    }

    // Every row of every table of the book, as one text: what a refused or
    // killed save must leave exactly as it was, document numbers' counters
    // included.
    std::string fingerprint() {
        std::string all;
        for (const auto& [table, rows] : TableFingerprints()) all += table + ":" + rows + ";";
        return all;
    }
};

}  // namespace orvo::wholetest
