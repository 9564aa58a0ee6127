// The fixture of the payroll tests: a fresh book with two departments, four
// employees (ZY-4 inactive), two salary items beside the preset commission
// item, and helpers that store salary tables, payments, commissions and
// opening entries as the modules and the rule engine store them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/kit/basedata.h"
#include "modules/payroll/common/payroll.h"
#include "testkit/module_fixture.h"

namespace orvo::payroll::testing {

inline constexpr char kBase[] = "ITEM-BASE";  // 基本工资, an addition
inline constexpr char kFine[] = "ITEM-FINE";  // 扣款, a deduction
inline constexpr char kCommission[] = "c2d8aaed-f7bb-4b3e-90ae-1aff05077215";

class PayrollTest : public testkit::ModuleTest {
protected:
    using ModuleTest::ModuleTest;

    void SetUp() override {
        ModuleTest::SetUp();
        for (const auto& [bmdm, bh, name] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"BM-1", "001", "销售部"}, {"BM-2", "002", "财务部"}})
            ASSERT_TRUE(insert("t01a05", {{"bmdm", bmdm}, {"bh", bh}, {"parent", "0"}, {"a3", enc(name)}}));
        for (const auto& [zydm, bmdm, name, active] :
             std::vector<std::tuple<std::string, std::string, std::string, int>>{{"ZY-1", "BM-1", "张三", 1},
                                                                                 {"ZY-2", "BM-1", "李四", 1},
                                                                                 {"ZY-3", "BM-2", "王五", 1},
                                                                                 {"ZY-4", "BM-2", "赵六", 0}})
            ASSERT_TRUE(insert("t01a06", {{"zydm", zydm}, {"bmdm", bmdm}, {"a3", enc(name)}, {"zt", active}}));
        FlagBaseInfoChange(&TBaseInfoGet::bZyChange);
        FlagBaseInfoChange(&TBaseInfoGet::bBmChange);
        ASSERT_TRUE(
            insert("t05a23", {{"lmguid", kBase}, {"lm", "基本工资"}, {"lb", "0"}, {"zt", 1}, {"showindex", 2}}));
        ASSERT_TRUE(insert("t05a23", {{"lmguid", kFine}, {"lm", "扣款"}, {"lb", "1"}, {"zt", 1}, {"showindex", 3}}));
    }

    struct Amount {
        std::string zydm, lmguid;
        double a1;
    };
    // A salary table as the salary table module stores it.
    void storeTable(const std::string& djbh, const std::string& djdate, const std::string& gzmonth,
                    const std::vector<Amount>& amounts) {
        ASSERT_TRUE(insert("t05a24", {{"djbh", djbh},
                                      {"djtypebh", "1101"},
                                      {"djdate", djdate},
                                      {"gzmonth", gzmonth},
                                      {"czydm", testkit::kAdminCode},
                                      {"a1", enc("")}}));
        for (const auto& a : amounts)
            ASSERT_TRUE(insert("t05a25", {{"mxguid", djbh + a.zydm + a.lmguid},
                                          {"djbh", djbh},
                                          {"zydm", a.zydm},
                                          {"lmguid", a.lmguid},
                                          {"a1", a.a1}}));
    }

    struct Paid {
        std::string zydm;
        double a1;
    };
    // A salary payment as the payment module stores it.
    void storePayment(const std::string& djbh, const std::string& djdate, const std::vector<Paid>& lines) {
        double total = 0;
        for (const auto& l : lines) {
            ASSERT_TRUE(insert(
                "t05a27",
                {{"djbh", djbh}, {"mxguid", djbh + l.zydm + std::to_string(total)}, {"zydm", l.zydm}, {"a1", l.a1}}));
            total += l.a1;
        }
        ASSERT_TRUE(insert("t05a26", {{"djbh", djbh},
                                      {"djtypebh", "1102"},
                                      {"djdate", djdate},
                                      {"kmdm", "KM-CASH"},
                                      {"a1", total},
                                      {"czydm", testkit::kAdminCode}}));
    }

    // A commission document as the rule engine stores it, with one line of
    // the whole amount, and a commission adjustment.
    void storeCommission(const std::string& djbh, const std::string& djdate, const std::string& jsrdm, double a1) {
        ASSERT_TRUE(insert("t05a21", {{"djbh", djbh},
                                      {"djtypebh", "1103"},
                                      {"djdate", djdate},
                                      {"jsrdm", jsrdm},
                                      {"ytsj", djdate},
                                      {"a1", a1}}));
        ASSERT_TRUE(insert("t05a22", {{"djbh", djbh}, {"mxguid", djbh + "-1"}, {"a4", a1}}));
    }
    void storeAdjustment(const std::string& djbh, const std::string& djdate, const std::string& zydm,
                         const std::string& tzlx, double a1) {
        ASSERT_TRUE(insert("t05a28", {{"djbh", djbh},
                                      {"djtypebh", "1104"},
                                      {"djdate", djdate},
                                      {"zydm", zydm},
                                      {"tzlx", tzlx},
                                      {"a1", a1},
                                      {"czydm", testkit::kAdminCode}}));
    }
    void storeOpening(const std::string& zydm, double a1) {
        ASSERT_TRUE(insert("t01a34", {{"jldm", "QC-" + zydm}, {"zydm", zydm}, {"a1", a1}}));
    }
    // A commission opening: what a disabled rule of the handler jsrdm owed
    // when the book was started.
    void storeCommissionOpening(const std::string& jsrdm, double a1) {
        const std::string rule = "GZ-" + jsrdm;
        ASSERT_TRUE(insert("t05a19", {{"gzguid", rule}, {"gzname", rule}, {"jsrdm", jsrdm}, {"zt", 0}}));
        ASSERT_TRUE(insert("t05a29", {{"gzguid", rule}, {"a1", a1}}));
    }

    // The record of an employee in a list reply.
    static Json rowOf(const Json& reply, const std::string& zydm) {
        for (const Json& row : records(reply))
            if (row.S("zydm") == zydm) return row;
        ADD_FAILURE() << "no row of " << zydm << " in " << reply.dump();
        return Json::object();
    }
};

}  // namespace orvo::payroll::testing
