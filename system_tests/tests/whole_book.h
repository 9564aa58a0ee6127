// The book the whole-program tests share: every package the program folder
// holds, loaded into one fresh book with the administrator logged in, and a
// few rows of base data the documents name (warehouses, customers,
// salesmen, products, a supplier, an invoicing unit, the cash account).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
    // killed save must leave exactly as it was (document numbers' counters
    // included).
    std::string fingerprint() {
        std::string all;
        DataSet tables = rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 't%' ORDER BY name");
        std::vector<std::string> names;
        for (tables.first(); !tables.eof(); tables.next()) names.push_back(tables.field("name").asString());
        for (const auto& name : names) {
            all += name + ":" + value("SELECT count(*) || '/' || ifnull(max(rowid), 0) FROM \"" + name + "\"") + ";";
        }
        return all;
    }
};

}  // namespace orvo::wholetest
