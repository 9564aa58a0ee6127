// The book the profit analyses' tests share, over the sales book of the
// sales modules' tests (customers KH-G 001 with KH-A 001001 and KH-B
// 001002, KH-C 002; products SP-1..SP-3; salesmen ZY-1 张三, ZY-2 李四), the
// clock at 2024-06-15:
//   - a distributor KH-F 003; accounts 3003001 (an accrual account), 3005
//     办公费 with 3005001 below it, 3006 差旅费 and 4004 利息收入;
//   - sales and returns entered through the sales modules: January KH-A
//     SP-1 10 x 12 invoiced at 0.13 (ZY-1); two distribution sales to KH-F
//     on one day, SP-1 100 x 10 at 0.13 and 1 x 10 at 0.17; February KH-C
//     SP-2 5 x 20 without salesman, a return of KH-A SP-1 2 x 12; March
//     KH-B SP-1 3 x 20 (ZY-2, no cost row that month); April KH-C SP-1 1 x 1;
//   - monthly unit costs SP-1 8 (January, February), SP-2 15 (February);
//   - purchases as the purchase document stores them: SP-1 on 2023-12-01
//     at 0.10 and on 2023-12-20 with two invoiced lines at 0.13 and 0.09;
//     SP-2 on 2024-01-05 without invoice;
//   - a flow document of KH-F for SP-1: a terminal line to KH-C in February
//     30 x 11 (ZY-2), a line passed on (lx 1), a terminal line in April;
//   - a receipt of KH-A in February with a discount of 5 on the January line;
//   - an expense voucher in February: 100 on 3005001 (ZY-1) with 60
//     allocated to KH-A SP-1, 50 on 3006 (ZY-2) allocated to KH-C SP-2;
//   - other income in March: 30 on 4004 from KH-B for SP-3 (ZY-1), 20 on
//     4003 from KH-C without product or salesman (NULL);
//   - a monthly accrual rule of 10% on KH-B's pure sales, posted to 3003001,
//     which the reports' rule run brings up to date.
// The first quarter of 2024 then gives, per customer, drug and salesman,
// the figures the tests list.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/module/orvo_global.h"
#include "modules/sales/sales_testing/sales_book.h"

namespace orvo::profittest {

inline const std::vector<std::string> kPackages = {"Plug_p051401", "Plug_p051402", "Plug_p051403", "Plug_p051404",
                                                   "Plug_p051405", "Plug_p051406", "Plug_p020101", "Plug_p020102"};

inline constexpr char kQuarter[] = R"("sdate":"2024-01-01","edate":"2024-03-31")";

class ProfitBook : public salestest::SalesBook {
protected:
    ProfitBook() : SalesBook("Tp051402", kPackages) {}

    void SetUp() override {
        SalesBook::SetUp();
        ASSERT_TRUE(insert(
            "t01a02",
            {{"khdm", "KH-F"}, {"bh", "003"}, {"parent", "0"}, {"level", 0}, {"a3", enc("广州分销")}, {"zt", 1}}));
        EnsureBaseInfoGet().bKhChange = true;
        const std::vector<std::vector<std::string>> accounts = {
            {"KM-YT", "3003001", "3003", "2", "预提销售费", "YTXSF"},
            {"KM-BGF", "3005", "3", "1", "办公费", "BGF"},
            {"KM-BGF1", "3005001", "3005", "2", "文具", "WJ"},
            {"KM-CLF", "3006", "3", "1", "差旅费", "CLF"},
            {"KM-LX", "4004", "4", "1", "利息收入", "LXSR"}};
        for (const auto& a : accounts) ASSERT_TRUE(account(a));

        using salestest::PageLine;
        saved("Tp020101",
              sale("201", "2024-01-10", "KH-A",
                   {{.spdm = "SP-1", .a1 = "10", .a2 = "12", .invoiced = true, .a4 = "10", .a5 = "12", .a6 = "0.13"}}));
        saved(
            "Tp020101",
            sale("202", "2024-01-20", "KH-F",
                 {{.spdm = "SP-1", .a1 = "100", .a2 = "10", .invoiced = true, .a4 = "100", .a5 = "10", .a6 = "0.13"}}));
        saved("Tp020101",
              sale("202", "2024-01-20", "KH-F",
                   {{.spdm = "SP-1", .a1 = "1", .a2 = "10", .invoiced = true, .a4 = "1", .a5 = "10", .a6 = "0.17"}}));
        saved("Tp020101", sale("201", "2024-02-05", "KH-C", {{.spdm = "SP-2", .a1 = "5", .a2 = "20", .xsydm = ""}}));
        saved("Tp020102", salesReturn("2024-02-25", "KH-A", {{.spdm = "SP-1", .a1 = "2", .a2 = "12"}}));
        saved("Tp020101",
              sale("201", "2024-03-20", "KH-B", {{.spdm = "SP-1", .a1 = "3", .a2 = "20", .xsydm = "ZY-2"}}));
        saved("Tp020101", sale("201", "2024-04-02", "KH-C", {{.spdm = "SP-1", .a1 = "1", .a2 = "1"}}));

        for (const auto& [spdm, month, cb] : std::vector<std::tuple<std::string, std::string, double>>{
                 {"SP-1", "202401", 8}, {"SP-1", "202402", 8}, {"SP-2", "202402", 15}})
            ASSERT_TRUE(insert("t01a29", {{"spdm", spdm}, {"months", month}, {"cb", cb}}));

        purchase("CG-1", "2023-12-01", "SP-1", {{"1", "0.10"}});
        purchase("CG-2", "2023-12-20", "SP-1", {{"1", "0.13"}, {"1", "0.09"}});
        purchase("CG-3", "2024-01-05", "SP-2", {{"0", "0.13"}});

        ASSERT_TRUE(insert(
            "t03a08",
            {{"djbh", "LX-1"}, {"djtypebh", "401"}, {"djdate", "2024-03-01"}, {"khdm", "KH-F"}, {"spdm", "SP-1"}}));
        flowLine("LXM-1", "2024-02-03", "KH-C", "0", 30, 11, "ZY-2");
        flowLine("LXM-2", "2024-02-04", "KH-B", "1", 50, 10, "ZY-1");
        flowLine("LXM-3", "2024-04-10", "KH-C", "0", 7, 11, "ZY-2");

        ASSERT_TRUE(insert("t03a04", {{"djbh", "SK-1"},
                                      {"djtypebh", "501"},
                                      {"djdate", "2024-02-01"},
                                      {"khdm", "KH-A"},
                                      {"kmdm", keys["cash"]}}));
        allocate("SK-1",
                 value("SELECT l.mxguid FROM t03a02 l JOIN t03a01 h ON h.djbh = l.djbh "
                       "WHERE h.djdate = '2024-01-10'"),
                 100, 5);

        voucher("FY-1", "2024-02-10", {{"FYM-1", "KM-BGF1", 100, "ZY-1"}, {"FYM-2", "KM-CLF", 50, "ZY-2"}});
        allocation("FY-1", "FYM-1", "KH-A", "SP-1", 60);
        allocation("FY-1", "FYM-2", "KH-C", "SP-2", 50);

        ASSERT_TRUE(insert("t05a06",
                           {{"djbh", "QT-1"}, {"djtypebh", "903"}, {"djdate", "2024-03-01"}, {"kmdm", keys["cash"]}}));
        income("QT-1", "QTM-1", "KM-LX", 30, "KH-B", "SP-3", "ZY-1");
        ASSERT_TRUE(insert("t05a07", {{"mxguid", "QTM-2"},
                                      {"djbh", "QT-1"},
                                      {"kmdm", kmdm("4003")},
                                      {"a1", 20.0},
                                      {"dwdm", "KH-C"},
                                      {"spdm", ""}}));

        ASSERT_TRUE(insert("t05a10", {{"gzguid", "GZ-1"},
                                      {"gzname", "KH-B 销售预提"},
                                      {"kmdm", "KM-YT"},
                                      {"jsrdm", "ZY-2"},
                                      {"ytfs", "1"},
                                      {"celj", 0},
                                      {"ytsj", "1"},
                                      {"yttype", "0"},
                                      {"khdm", "KH-B"},
                                      {"spdm", ""},
                                      {"zydm", ""},
                                      {"ytdx", "KH-B"},
                                      {"sdate", "2024-01-01"},
                                      {"edate", "2030-12-31"},
                                      {"a1", ""},
                                      {"zt", 1}}));
        ASSERT_TRUE(insert("t05a11",
                           {{"gzguid", "GZ-1"}, {"mxguid", "GZ-1-T1"}, {"snum", 0.0}, {"enum", -1.0}, {"ytbl", 10.0}}));
    }

    ::testing::AssertionResult account(const std::vector<std::string>& a) {
        return insert("t01a08", {{"kmdm", a[0]},
                                 {"bh", a[1]},
                                 {"parent", a[2]},
                                 {"level", std::stoi(a[3])},
                                 {"isLeaf", 0},
                                 {"a3", a[4]},
                                 {"a4", a[5]},
                                 {"zt", 1}});
    }

    std::string kmdm(const std::string& bh) { return value("SELECT kmdm FROM t01a08 WHERE bh = ?", {bh}); }

    // A purchase (101) of one product, one line per {invoiced, rate}.
    void purchase(const std::string& djbh, const std::string& date, const std::string& spdm,
                  const std::vector<std::pair<std::string, std::string>>& lines) {
        ASSERT_TRUE(insert("t02a01", {{"djbh", djbh},
                                      {"djtypebh", "101"},
                                      {"djdate", date},
                                      {"gysdm", "GYS-1"},
                                      {"zydm", "ZY-1"},
                                      {"spdm", spdm}}));
        int n = 0;
        for (const auto& [invoiced, rate] : lines)
            ASSERT_TRUE(insert("t02a02", {{"mxguid", djbh + "-" + std::to_string(++n)},
                                          {"djbh", djbh},
                                          {"spdm", spdm},
                                          {"a1", 10.0},
                                          {"a2", 5.0},
                                          {"a3", std::stoi(invoiced)},
                                          {"a4", 10.0},
                                          {"a5", 5.0},
                                          {"a8", std::stod(rate)}}));
    }

    void flowLine(const std::string& mxguid, const std::string& psdate, const std::string& khdm, const std::string& lx,
                  double qty, double price, const std::string& zydm, const std::string& djbh = "LX-1") {
        ASSERT_TRUE(insert("t03a09", {{"mxguid", mxguid},
                                      {"djbh", djbh},
                                      {"psdate", psdate},
                                      {"khdm", khdm},
                                      {"lx", lx},
                                      {"a1", qty},
                                      {"a2", price},
                                      {"zydm", zydm}}));
    }

    struct VoucherLine {
        std::string mxguid, kmdm;
        double amount;
        std::string zydm;
    };
    void voucher(const std::string& djbh, const std::string& date, const std::vector<VoucherLine>& lines) {
        ASSERT_TRUE(insert("t05a01", {{"djbh", djbh}, {"djtypebh", "901"}, {"djdate", date}, {"kmdm", keys["cash"]}}));
        for (const auto& l : lines)
            ASSERT_TRUE(
                insert("t05a02",
                       {{"mxguid", l.mxguid}, {"djbh", djbh}, {"kmdm", l.kmdm}, {"a1", l.amount}, {"zydm", l.zydm}}));
    }
    void allocation(const std::string& djbh, const std::string& line, const std::string& khdm, const std::string& spdm,
                    double amount) {
        ASSERT_TRUE(insert("t05a03", {{"mxguid", line + "-" + khdm + spdm},
                                      {"djbh", djbh},
                                      {"zbmxguid", line},
                                      {"khdm", khdm},
                                      {"spdm", spdm},
                                      {"a1", amount}}));
    }
    void income(const std::string& djbh, const std::string& mxguid, const std::string& kmdm, double amount,
                const std::string& dwdm, const std::string& spdm, const std::string& zydm) {
        ASSERT_TRUE(insert("t05a07", {{"mxguid", mxguid},
                                      {"djbh", djbh},
                                      {"kmdm", kmdm},
                                      {"a1", amount},
                                      {"dwdm", dwdm},
                                      {"spdm", spdm},
                                      {"zydm", zydm}}));
    }

    // The reply rows of a report by their code field: field -> value.
    static std::map<std::string, std::map<std::string, std::string>> byCode(const Json& reply,
                                                                            const std::string& codeField) {
        std::map<std::string, std::map<std::string, std::string>> out;
        for (const Json& r : records(reply)) {
            auto& row = out[r.S(codeField)];
            for (const auto& m : r.members()) row[m.first] = m.second.asText();
        }
        return out;
    }
};

}  // namespace orvo::profittest
