// The book the accrual and commission module tests work on: named staff,
// customers, products and departments, chart accounts for the rules, rules
// of either kind and the sales the rule engine reads. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/book/clock.h"
#include "base/kit/basedata.h"
#include "testkit/module_fixture.h"

namespace orvo::accruals::testing {

class AccrualTest : public testkit::ModuleTest {
protected:
    using ModuleTest::ModuleTest;

    void SetUp() override {
        ModuleTest::SetUp();
        SetToday("2024-06-15");
        int position = 0;
        ASSERT_TRUE(insert("t01a05", {{"bmdm", "BM-1"}, {"bh", "001"}, {"parent", "0"}, {"a3", enc("销售部")}}));
        // JSR-C has no department.
        for (const auto& [table, column, code, name, bmdm] :
             std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>>{
                 {"t01a06", "zydm", "JSR-B", "李四", "BM-1"},
                 {"t01a06", "zydm", "JSR-A", "张三", "BM-1"},
                 {"t01a06", "zydm", "JSR-C", "王五", ""},
                 {"t01a03", "spdm", "SP-1", "阿莫西林", ""},
                 {"t01a02", "khdm", "KH-1", "甲客户", ""},
                 {"t01a02", "khdm", "KH-2", "乙客户", ""}}) {
            SqlNamedParams row{{column, code}, {"a3", enc(name)}, {"zt", 1}};
            if (table == "t01a06") row.set("bmdm", bmdm);
            ASSERT_TRUE(insert(table, row));
            ASSERT_TRUE(insert("t01a22", {{"tname", table}, {"cname", "a3"}, {"dm", code}, {"sortindex", ++position}}));
        }
        for (auto flag : {&TBaseInfoGet::bSpChange, &TBaseInfoGet::bZyChange, &TBaseInfoGet::bKhChange,
                          &TBaseInfoGet::bBmChange})
            FlagBaseInfoChange(flag);
        // Two expense accounts below accrued expenses, in reverse order of
        // their sort index.
        ASSERT_TRUE(insert("t01a08", {{"kmdm", "KM-A"}, {"bh", "3003001"}, {"parent", "3003"}, {"level", 2},
                                      {"a3", "运费"}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a08", {{"kmdm", "KM-B"}, {"bh", "3003002"}, {"parent", "3003"}, {"level", 2},
                                      {"a3", "促销费"}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a22", {{"tname", "t01a08"}, {"cname", "a3"}, {"dm", "KM-B"}, {"sortindex", 1}}));
        ASSERT_TRUE(insert("t01a22", {{"tname", "t01a08"}, {"cname", "a3"}, {"dm", "KM-A"}, {"sortindex", 2}}));
    }
    void TearDown() override {
        SetToday("");
        ModuleTest::TearDown();
    }

    // A rule of the table (t05a10 accruals, t05a19 commissions) under the
    // key `gzguid`, disabled unless `enabled`: monthly, on the amount of
    // sales, 10% flat from 2024-01-01 to 2024-12-31.
    void addRule(const std::string& table, const std::string& gzguid, const std::string& kmdm,
                 const std::string& jsrdm, const std::string& ytdx, bool enabled = false) {
        ASSERT_TRUE(insert(table, {{"gzguid", gzguid}, {"gzname", "规则" + gzguid}, {"kmdm", kmdm},
                                   {"jsrdm", jsrdm}, {"ytfs", "1"}, {"celj", 0}, {"ytsj", "1"},
                                   {"yttype", "0"}, {"khdm", ""}, {"spdm", ""}, {"zydm", ""},
                                   {"ytdx", ytdx}, {"sdate", "2024-01-01"}, {"edate", "2024-12-31"},
                                   {"zt", enabled ? 1 : 0}}));
        const std::string tiers = table == "t05a10" ? "t05a11" : "t05a20";
        ASSERT_TRUE(insert(tiers, {{"gzguid", gzguid}, {"mxguid", gzguid + "-T"}, {"snum", 0.0}, {"enum", -1.0},
                                   {"ytbl", 10.0}}));
        keys[gzguid] = gzguid;
    }

    // A terminal sale of SP-1 to the customer, sold by JSR-A.
    void sale(const std::string& djbh, const std::string& date, double amount, const std::string& khdm = "KH-1") {
        ASSERT_TRUE(insert("t03a01", {{"djbh", djbh}, {"djtypebh", "201"}, {"djdate", date}, {"khdm", khdm},
                                      {"xslx", "0"}, {"a3", amount}}));
        ASSERT_TRUE(insert("t03a02", {{"mxguid", djbh + "-1"}, {"djbh", djbh}, {"spdm", "SP-1"}, {"a1", 1.0},
                                      {"a2", amount}, {"zydm", "JSR-A"}}));
    }

    // A generated document of the head table (t05a12 accruals, t05a21
    // commissions) with one line per customer given.
    void generated(const std::string& heads, const std::string& djbh, const std::string& gzguid,
                   const std::string& date, double amount, const std::string& jsrdm, const std::string& kmdm,
                   const std::string& ytdx, const std::vector<std::string>& customers = {"KH-1"}) {
        ASSERT_TRUE(insert(heads, {{"djbh", djbh}, {"djtypebh", heads == "t05a12" ? "1001" : "1103"},
                                   {"djdate", date}, {"jsrdm", jsrdm}, {"kmdm", kmdm}, {"ytdx", ytdx},
                                   {"gzguid", gzguid}, {"a1", amount}}));
        const std::string lines = heads == "t05a12" ? "t05a13" : "t05a22";
        int n = 0;
        for (const auto& khdm : customers)
            ASSERT_TRUE(insert(lines, {{"djbh", djbh}, {"mxguid", djbh + "-" + std::to_string(++n)},
                                       {"khdm", khdm}, {"a4", amount / customers.size()}}));
    }
};

}  // namespace orvo::accruals::testing
