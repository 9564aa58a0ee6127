// The book the tests of the receivables query and the customer statement
// share: a customer tree three levels deep, salesmen and products, and the
// receivable movements written as the document modules store them.
//
//   001        KH-G  华北 (category)
//   001001     KH-GB 北京区 (category)
//   001001001  KH-A  北京医药
//   001001002  KH-B  朝阳医药
//   001002     KH-C  天津医药
//   002        KH-D  上海医药
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "testkit/module_fixture.h"

namespace orvo::accountstest {

struct SaleLine {
    std::string spdm;
    double qty, price;
    std::string zydm = "ZY-1";
};

// One allocation of a receipt: the item it settles (a sales line key, an
// adjustment line key or an opening entry's jldm) and its document.
struct Settles {
    std::string item, document, type;
    double discount, received;
};

class AccountsBook : public testkit::ModuleTest {
protected:
    using testkit::ModuleTest::ModuleTest;

    void SetUp() override {
        ModuleTest::SetUp();
        for (const auto& [khdm, bh, parent, level, category, name] :
             std::vector<std::tuple<std::string, std::string, std::string, int, bool, std::string>>{
                 {"KH-G", "001", "0", 0, true, "华北"},
                 {"KH-GB", "001001", "001", 1, true, "北京区"},
                 {"KH-A", "001001001", "001001", 2, false, "北京医药"},
                 {"KH-B", "001001002", "001001", 2, false, "朝阳医药"},
                 {"KH-C", "001002", "001", 1, false, "天津医药"},
                 {"KH-D", "002", "0", 0, false, "上海医药"}})
            ASSERT_TRUE(insert("t01a02", {{"khdm", khdm}, {"bh", bh}, {"parent", parent}, {"level", level},
                                          {"isLeaf", category ? 2 : 0}, {"a3", enc(name)}, {"zt", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"ZY-1", "张三"}, {"ZY-2", "李四"}})
            ASSERT_TRUE(insert("t01a06", {{"zydm", code}, {"a3", enc(name)}, {"zt", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));
    }

    // A receivable opening entry of `amount` (price x quantity 1).
    void opening(const std::string& jldm, const std::string& khdm, double amount, const std::string& date,
                 const std::string& zydm = "ZY-1", const std::string& spdm = "SP-1") {
        ASSERT_TRUE(insert("t01a18", {{"jldm", jldm}, {"djbh", "QC-" + jldm}, {"djtypebh", "002"}, {"khdm", khdm},
                                      {"spdm", spdm}, {"zydm", zydm}, {"a4", amount}, {"a5", 1}, {"a6", date}}));
    }

    // A sale ("201", "202") or return ("203"); line keys djbh-1, djbh-2, ...
    void sale(const std::string& djbh, const std::string& type, const std::string& date, const std::string& khdm,
              const std::vector<SaleLine>& lines) {
        ASSERT_TRUE(insert("t03a01", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", date}, {"khdm", khdm},
                                      {"xslx", type == "202" ? "1" : "0"}}));
        int n = 0;
        for (const auto& l : lines) {
            SqlNamedParams line{{"mxguid", djbh + "-" + std::to_string(++n)}, {"djbh", djbh}, {"spdm", l.spdm},
                                {"a1", l.qty}, {"a2", l.price}};
            if (!l.zydm.empty()) line.set("zydm", l.zydm);
            ASSERT_TRUE(insert("t03a02", line));
        }
    }

    void receipt(const std::string& djbh, const std::string& date, const std::string& khdm,
                 const std::vector<Settles>& allocations) {
        ASSERT_TRUE(insert("t03a04", {{"djbh", djbh}, {"djtypebh", "501"}, {"djdate", date}, {"khdm", khdm}}));
        int n = 0;
        for (const auto& a : allocations)
            ASSERT_TRUE(insert("t03a05", {{"mxguid", djbh + "-" + std::to_string(++n)}, {"djbh", djbh},
                                          {"xsdjbh", a.document}, {"djtypebh", a.type}, {"xsmxguid", a.item},
                                          {"a2", a.discount}, {"a3", a.received}}));
    }

    // A receivable increase ("301") or decrease ("302") of one line.
    void adjustment(const std::string& djbh, const std::string& type, const std::string& date,
                    const std::string& khdm, double amount, const std::string& zydm = "ZY-1") {
        ASSERT_TRUE(insert("t03a07", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", date}, {"khdm", khdm},
                                      {"spdm", "SP-2"}, {"zydm", zydm}, {"mxguid", djbh + "-1"},
                                      {"a1", type == "302" ? 1 : 0}, {"a3", amount}}));
    }
};

}  // namespace orvo::accountstest
