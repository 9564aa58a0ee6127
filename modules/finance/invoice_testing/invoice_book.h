// The book the tests of the invoice modules share: suppliers, customers (a
// group of two and one outside it), invoicing units with their deduction
// and output-tax rates (one of them disabled) and products, the suppliers,
// customers and units in the sort index, and the requests the invoice pages
// send.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

namespace orvo::invoicetest {

class InvoiceBook : public testkit::ModuleTest {
protected:
    using testkit::ModuleTest::ModuleTest;

    void SetUp() override {
        ModuleTest::SetUp();
        DjChangeRequest.clear();
        // Names in sort-index order: 华东医药 before 华南医药 before 北方医药
        // (the last has no sort-index row).
        int position = 0;
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"GYS-E", "华东医药"}, {"GYS-S", "华南医药"}, {"GYS-N", "北方医药"}}) {
            ASSERT_TRUE(insert("t01a01", {{"gysdm", code}, {"a3", enc(name)}, {"zt", 1}}));
            if (code != "GYS-N") {
                ASSERT_TRUE(insert("t01a22", {{"tname", "t01a01"}, {"cname", "a3"}, {"dm", code},
                                              {"sortindex", ++position}}));
            }
        }
        position = 0;
        for (const auto& [code, name, rate, active] : std::vector<std::tuple<std::string, std::string, double, int>>{
                 {"KP-A", "甲开票单位", 0.13, 1}, {"KP-B", "乙开票单位", 0.17, 1}, {"KP-X", "停用开票单位", 0.06, 0}}) {
            ASSERT_TRUE(insert("t01a07",
                               {{"kpdwdm", code}, {"a3", enc(name)}, {"a10", rate}, {"a11", rate + 0.01}, {"zt", active}}));
            ASSERT_TRUE(insert("t01a22", {{"tname", "t01a07"}, {"cname", "a3"}, {"dm", code},
                                          {"sortindex", ++position}}));
        }
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}, {"SP-3", "头孢"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));
        // A customer group (001) with two customers, one customer outside it.
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-G"}, {"bh", "001"}, {"parent", "0"}, {"level", 0},
                                      {"isLeaf", 2}, {"a3", enc("华北客户")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-A"}, {"bh", "001001"}, {"parent", "001"}, {"level", 1},
                                      {"a3", enc("北京医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-B"}, {"bh", "001002"}, {"parent", "001"}, {"level", 1},
                                      {"a3", enc("天津医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-C"}, {"bh", "002"}, {"parent", "0"}, {"level", 0},
                                      {"a3", enc("上海医药")}, {"zt", 1}}));
        position = 0;
        for (const char* code : {"KH-C", "KH-A", "KH-B"})  // 上海, 北京, 天津
            ASSERT_TRUE(insert("t01a22", {{"tname", "t01a02"}, {"cname", "a3"}, {"dm", code},
                                          {"sortindex", ++position}}));
    }

    void TearDown() override {
        DjChangeRequest.clear();
        ModuleTest::TearDown();
    }

    // The request of the input invoice form: head and lines.
    static std::string inputInvoice(const std::string& date, const std::string& fpbh, const std::string& gysdm,
                                    const std::string& kpdwdm, const std::string& lines,
                                    const std::string& extraHead = "") {
        return R"({"djdate":")" + date + R"(","fpbh":")" + fpbh + R"(","fprq":")" + date + R"(","gysdm":")" + gysdm +
               R"(","kpdwdm":")" + kpdwdm + R"(","czydm":"SOMEONE-ELSE","sfzjgp":"true","a1":"999","a2":"进项备注")" +
               extraHead + R"(,"Records":[)" + lines + "]}";
    }

    // The request of the output invoice form: head and lines.
    static std::string outputInvoice(const std::string& date, const std::string& fpbh, const std::string& khdm,
                                     const std::string& kpdwdm, const std::string& lines,
                                     const std::string& extraHead = "") {
        return R"({"djdate":")" + date + R"(","fpbh":")" + fpbh + R"(","khdm":")" + khdm + R"(","kpdwdm":")" +
               kpdwdm + R"(","kpsl":"0.17","sffxskp":"false","a1":"999","czydm":"SOMEONE-ELSE","a2":"销项备注")" +
               extraHead + R"(,"Records":[)" + lines + "]}";
    }

    static std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
};

}  // namespace orvo::invoicetest
