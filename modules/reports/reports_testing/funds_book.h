// The book the fund, ledger, accrual and expense reports' tests share, over
// the accrual book (staff JSR-A 张三 and JSR-B 李四, customers KH-1 甲客户 and
// KH-2 乙客户, product SP-1 阿莫西林, accrual accounts KM-A 3003001 运费 and
// KM-B 3003002 促销费, the clock at 2024-06-15), its documents stored as
// the document modules store them:
//   - bank accounts BK-1 1002001 工行 and BK-2 1002002 建行, a staff loan
//     ZJ-1 1005001, the accrual payables PY-A 2003001 and PY-B 2003002 of
//     the two accrual accounts, an office-expense account KM-O 3005;
//   - openings: cash 1000, BK-1 5000, PY-B 40 (the opening of rule R2),
//     paid-in capital 5960;
//   - rule R1 (KM-A, handled by JSR-A, object KH-1|SP-1), enabled, monthly,
//     10% of the sales, which the reports' rule run generates; rule R2
//     (KM-B, JSR-B, object SP-1), disabled, with its opening of 40 and an
//     accrual of 70 on 2024-02-29;
//   - sales: XSD-1 to KH-1 on 2024-01-10 for 1000; XSD-2 to KH-2 on
//     2024-02-05 for 200, invoiced at 13%;
//   - a receipt of KH-1 into BK-1 on 2024-02-10: 600 with a discount of 10;
//   - an expense voucher paid in cash on 2024-02-15: 100 on KM-O (JSR-B);
//   - transfers: BK-1 to cash 200 on 2024-03-01, cash to ZJ-1 150 on
//     2024-03-02;
//   - an accounting voucher on 2024-03-05: fixed assets 300 against
//     paid-in capital;
//   - an accrual payment in cash on 2024-03-20: 60 on R1; a balance
//     transfer of 20 from R2 to R1 on 2024-04-01;
//   - a tax payment from BK-1 on 2024-04-10: 30;
//   - a supplier payment from BK-2 on 2024-04-15: 95 paid, 5 discount.
#pragma once

#include <string>
#include <vector>

#include "modules/accrual_payroll/accruals/accrual_testing.h"

namespace orvo::fundstest {

inline constexpr char kCash[] = "95d1fe1b-bf54-4fcf-8e2c-b86f2042645e";
inline constexpr char kBank[] = "84E8C02C-6386-4DF3-A6F6-F38E81600984";
inline constexpr char kTaxes[] = "2bb72cfa-b47e-4491-bc31-27ce48ddfae6";
inline constexpr char kFixedAssets[] = "ab58848d-3bb9-4252-a1a8-241356f7240b";
inline constexpr char kCapital[] = "1858d807-490f-4800-8e45-744a5df9306c";

// The statement (p0513) is there for the figures that must agree with it.
inline const std::vector<std::string> kPackages = {"Plug_p0511",  "Plug_p051101", "Plug_p051102", "Plug_p0516",
                                                   "Plug_p051601", "Plug_p0517",   "Plug_p051504", "Plug_p0513"};

class FundsBook : public accruals::testing::AccrualTest {
protected:
    explicit FundsBook(std::string model = "Tp0516") : AccrualTest(std::move(model), kPackages) {}

    void SetUp() override {
        AccrualTest::SetUp();
        ASSERT_TRUE(exec("UPDATE t01a08 SET isLeaf = 2 WHERE bh IN ('1002', '2003', '3003')"));
        ASSERT_TRUE(exec("UPDATE t01a08 SET isLeaf = 1 WHERE bh = '1005'"));
        ASSERT_TRUE(exec("UPDATE t01a08 SET isLeaf = 5 WHERE bh = '3'"));
        struct Account {
            const char *kmdm, *bh, *parent, *name, *glkm;
            int level;
        };
        for (const Account& a : {Account{"BK-1", "1002001", "1002", "工行", "", 2},
                                 Account{"BK-2", "1002002", "1002", "建行", "", 2},
                                 Account{"ZJ-1", "1005001", "1005", "借款-张三", "", 2},
                                 Account{"PY-A", "2003001", "2003", "应付运费", "KM-A", 2},
                                 Account{"PY-B", "2003002", "2003", "应付促销费", "KM-B", 2},
                                 Account{"KM-O", "3005", "3", "办公费", "", 1}})
            ASSERT_TRUE(insert("t01a08", {{"kmdm", a.kmdm}, {"bh", a.bh}, {"parent", a.parent}, {"level", a.level},
                                          {"isLeaf", 0}, {"a3", a.name}, {"glkm", a.glkm}, {"a16", 0.0}, {"zt", 1}}));
        for (const auto& [bh, a16] : std::vector<std::pair<std::string, double>>{
                 {"1001", 1000}, {"1002001", 5000}, {"2003002", 40}, {"5001", 5960}})
            ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = ? WHERE bh = ?", {a16, bh}));

        addRule("t05a10", "R1", "KM-A", "JSR-A", "KH-1|SP-1", true);
        addRule("t05a10", "R2", "KM-B", "JSR-B", "SP-1");
        ASSERT_TRUE(insert("t05a16", {{"gzguid", "R2"}, {"a1", 40.0}}));
        generated("t05a12", "D2", "R2", "2024-02-29", 70, "JSR-B", "KM-B", "SP-1");

        sale("XSD-1", "2024-01-10", 1000);
        ASSERT_TRUE(insert("t03a01", {{"djbh", "XSD-2"}, {"djtypebh", "201"}, {"djdate", "2024-02-05"},
                                      {"khdm", "KH-2"}, {"xslx", "0"}, {"a3", 200.0}, {"a4", 1}}));
        ASSERT_TRUE(insert("t03a02", {{"mxguid", "XSD-2-1"}, {"djbh", "XSD-2"}, {"spdm", "SP-1"}, {"a1", 1.0},
                                      {"a2", 200.0}, {"a4", 1.0}, {"a5", 200.0}, {"a6", 0.13}, {"zydm", "JSR-A"}}));

        ASSERT_TRUE(insert("t03a04", {{"djbh", "SKD-1"}, {"djtypebh", "501"}, {"djdate", "2024-02-10"},
                                      {"khdm", "KH-1"}, {"kmdm", "BK-1"}, {"zydm", "JSR-A"}, {"a1", 600.0}}));
        ASSERT_TRUE(insert("t03a05", {{"mxguid", "SKD-1-1"}, {"djbh", "SKD-1"}, {"xsdjbh", "XSD-1"},
                                      {"djtypebh", "201"}, {"xsmxguid", "XSD-1-1"}, {"a2", 10.0}, {"a3", 600.0}}));
        ASSERT_TRUE(insert("t05a01", {{"djbh", "FYZC-1"}, {"djtypebh", "901"}, {"djdate", "2024-02-15"},
                                      {"kmdm", kCash}, {"a4", 100.0}}));
        ASSERT_TRUE(insert("t05a02",
                           {{"mxguid", "FYZC-1-1"}, {"djbh", "FYZC-1"}, {"kmdm", "KM-O"}, {"a1", 100.0}, {"zydm", "JSR-B"}}));
        ASSERT_TRUE(insert("t05a05", {{"djbh", "ZJZZ-1"}, {"djtypebh", "902"}, {"djdate", "2024-03-01"},
                                      {"outkmdm", "BK-1"}, {"inkmdm", kCash}, {"a1", 200.0}}));
        ASSERT_TRUE(insert("t05a05", {{"djbh", "ZJZZ-2"}, {"djtypebh", "902"}, {"djdate", "2024-03-02"},
                                      {"outkmdm", kCash}, {"inkmdm", "ZJ-1"}, {"a1", 150.0}}));
        ASSERT_TRUE(insert("t05a08", {{"djbh", "KJPZ-1"}, {"djtypebh", "904"}, {"djdate", "2024-03-05"}, {"a1", 300.0}}));
        ASSERT_TRUE(insert("t05a09", {{"djbh", "KJPZ-1"}, {"mxguid", "KJPZ-1-1"}, {"kmdm", kFixedAssets}, {"a1", 300.0},
                                      {"a2", 0.0}}));
        ASSERT_TRUE(insert("t05a09", {{"djbh", "KJPZ-1"}, {"mxguid", "KJPZ-1-2"}, {"kmdm", kCapital}, {"a1", 0.0},
                                      {"a2", 300.0}}));
        ASSERT_TRUE(insert("t05a14", {{"djbh", "YTZF-1"}, {"djtypebh", "1002"}, {"djdate", "2024-03-20"},
                                      {"kmdm", kCash}, {"zydm", "JSR-A"}, {"a1", 60.0}}));
        ASSERT_TRUE(insert("t05a15", {{"mxguid", "YTZF-1-1"}, {"djbh", "YTZF-1"}, {"gzguid", "R1"}, {"a1", 60.0}}));
        ASSERT_TRUE(insert("t05a17", {{"djbh", "YTJZ-1"}, {"djtypebh", "1003"}, {"djdate", "2024-04-01"},
                                      {"oldgzguid", "R2"}, {"newgzguid", "R1"}, {"a1", 20.0}}));
        ASSERT_TRUE(insert("t04a15", {{"djbh", "SJZF-1"}, {"djtypebh", "803"}, {"djdate", "2024-04-10"},
                                      {"a1", 30.0}, {"kmdm", "BK-1"}}));
        ASSERT_TRUE(insert("t02a03", {{"mxguid", "FK-1"}, {"djbh", "CGD-1"}, {"kmdm", "BK-2"}, {"a1", 5.0},
                                      {"a2", 95.0}, {"fkdate", "2024-04-15"}, {"zydm", "JSR-B"}}));
        FlagBaseInfoChange(&TBaseInfoGet::bKjkmChange);
    }

    // bal_V(E): the balance of a balance-sheet view up to a day.
    double balance(const std::string& view, const std::string& day) {
        const bool equity = view == "Sszb_Zcfz" || view == "Wfplr_Zcfz";
        return std::stod(value("SELECT total(" + std::string(equity ? "je" : "qcje + zjje - jsje") + ") FROM " +
                                   view + " WHERE djdate <= ?",
                               {day}));
    }
    double number(const std::string& sql, const SqlParams& params = {}) { return std::stod(value(sql, params)); }
};

}  // namespace orvo::fundstest
