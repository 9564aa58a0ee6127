// The book the tests of the stock modules share: warehouses, customers
// (a group of two and one outside it), suppliers, staff and products, the
// warehouses and products in the sort index, the monthly unit costs as the
// cost computation stores them, and the requests the stock pages send.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/module/orvo_global.h"
#include "common/dataset.h"
#include "testkit/module_fixture.h"

namespace orvo::stocktest {

class StockBook : public testkit::ModuleTest {
protected:
    using testkit::ModuleTest::ModuleTest;

    void SetUp() override {
        ModuleTest::SetUp();
        DjChangeRequest.clear();
        SwapSpCbDic(nullptr);
        // Warehouses and products in name order in the sort index, except
        // the last warehouse and product, which have no sort-index row.
        int position = 0;
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"CK-B", "北仓"}, {"CK-D", "东仓"}, {"CK-N", "南仓"}}) {
            ASSERT_TRUE(insert("t01a09", {{"ckdm", code}, {"a3", enc(name)}, {"zt", 1}}));
            if (code != "CK-N") {
                ASSERT_TRUE(insert("t01a22", {{"tname", "t01a09"}, {"cname", "a3"}, {"dm", code},
                                              {"sortindex", ++position}}));
            }
        }
        position = 0;
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}, {"SP-3", "头孢"}}) {
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));
            if (code != "SP-3") {
                ASSERT_TRUE(insert("t01a22", {{"tname", "t01a03"}, {"cname", "a3"}, {"dm", code},
                                              {"sortindex", ++position}}));
            }
        }
        // A customer group (001) with two customers, one customer outside it.
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-G"}, {"bh", "001"}, {"parent", "0"}, {"level", 0},
                                      {"isLeaf", 2}, {"a3", enc("华北客户")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-A"}, {"bh", "001001"}, {"parent", "001"}, {"level", 1},
                                      {"a3", enc("北京医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-B"}, {"bh", "001002"}, {"parent", "001"}, {"level", 1},
                                      {"a3", enc("天津医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-C"}, {"bh", "002"}, {"parent", "0"}, {"level", 0},
                                      {"a3", enc("上海医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-1"}, {"a2", "001"}, {"a3", enc("华东医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"a3", enc("张三")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-2"}, {"a3", enc("李四")}, {"zt", 1}}));
    }

    void TearDown() override {
        DjChangeRequest.clear();
        SwapSpCbDic(nullptr);
        ModuleTest::TearDown();
    }

    // The unit cost of a product for a month ('yyyymm', "190001" the
    // opening) as the cost computation stores it, and the cost dictionary
    // read again from the stored costs, as the computation does after a run.
    void seedCost(const std::string& spdm, const std::string& month, double cost) {
        ASSERT_TRUE(insert("t01a29", {{"spdm", spdm}, {"months", month}, {"cb", cost}, {"jysl", 0.0}}));
        DataSet stored = rows("SELECT spdm, months, cb FROM t01a29");
        auto costs = std::make_shared<CostDictionary>();
        for (stored.first(); !stored.eof(); stored.next())
            (*costs)[stored.field("spdm").asString()][stored.field("months").asString()] =
                stored.field("cb").asString();
        SwapSpCbDic(costs);
    }

    // A stock opening entry as the stock-opening module stores it.
    void seedOpening(const std::string& jldm, const std::string& ckdm, const std::string& spdm, double quantity,
                     double price) {
        ASSERT_TRUE(insert("t01a20", {{"jldm", jldm}, {"djbh", "KCQC-20240101-" + jldm}, {"djtypebh", "001"},
                                      {"ckdm", ckdm}, {"spdm", spdm}, {"a3", quantity}, {"a4", price}}));
    }

    // A transfer request; `lines` is the JSON text of the line objects.
    static std::string transfer(const std::string& type, const std::string& date, const std::string& from,
                                const std::string& to, const std::string& lines, const std::string& extra = "") {
        return R"({"yklxdm":")" + type + R"(","djdate":")" + date + R"(","zydm":"ZY-1","outckdm":")" + from +
               R"(","inckkhdm":")" + to + R"(","bz":"调拨")" + extra + R"(,"Records":[)" + lines + "]}";
    }

    // A loss or overflow request.
    static std::string adjustment(const std::string& date, const std::string& lines, const std::string& extra = "") {
        return R"({"djdate":")" + date + R"(","ckdm":"CK-B","zydm":"ZY-1","czydm":"SOMEONE-ELSE","a4":"盘点")" +
               extra + R"(,"Records":[)" + lines + "]}";
    }

    // The number of the only document of a head table of the type.
    std::string numberOf(const std::string& table, const std::string& type, const std::string& date) {
        return value("SELECT djbh FROM " + table + " WHERE djtypebh = ? AND djdate = ? ORDER BY id DESC",
                     {type, date});
    }
};

}  // namespace orvo::stocktest
