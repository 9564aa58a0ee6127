// The book the tests of the sales analyses share, over the sales book of
// the sales modules' tests (customers KH-G 001 with KH-A 001001 and KH-B
// 001002, KH-C 002; products SP-1..SP-3; salesmen ZY-1 张三, ZY-2 李四):
//   - a third level: KH-D 001001001 below KH-A, which has sales of its own,
//     and a distributor KH-F 003;
//   - sales and returns entered through the sales modules, January to
//     March 2024, one line without a salesman, one distribution sale, a
//     product (SP-3) whose quantities cancel while its amount does not;
//   - a distributor's flow document dated March whose terminal line is
//     delivered in February, a line passed on to another distributor, and
//     a line delivered after the period, stored as the flow document
//     stores them (t03a08, t03a09);
//   - receipts with a discount, and one settling an adjustment, an opening
//     entry and a vanished item, stored as the receipt stores them (t03a04,
//     t03a05);
//   - monthly unit costs with a gap (SP-1: January 6, March 7; SP-2:
//     January 3; SP-3 none).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/module/orvo_global.h"
#include "modules/sales/sales_testing/sales_book.h"

namespace orvo::analysestest {

inline const std::vector<std::string> kPackages = {
    "Plug_p0211",   "Plug_p021101", "Plug_p021102", "Plug_p021103", "Plug_p021202", "Plug_p021303",
    "Plug_p0214",   "Plug_p021401", "Plug_p021402", "Plug_p021403", "Plug_p020101", "Plug_p020102"};

// The first quarter of 2024, written as a page may send it.
inline constexpr char kQuarter[] = R"("sdate":"2024-1-1","edate":"2024-03-31")";

class AnalysesBook : public salestest::SalesBook {
protected:
    AnalysesBook() : SalesBook("Tp0211", kPackages) {}

    void SetUp() override {
        SalesBook::SetUp();
        ASSERT_TRUE(exec("UPDATE t01a02 SET isLeaf = 1 WHERE khdm = 'KH-A'"));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-D"}, {"bh", "001001001"}, {"parent", "001001"}, {"level", 2},
                                      {"a3", enc("重庆药房")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-F"}, {"bh", "003"}, {"parent", "0"}, {"level", 0},
                                      {"a3", enc("广州分销")}, {"zt", 1}}));
        // Name order: 北京 (A), 上海 (C), 天津 (B) from the sales book, then D, F.
        ASSERT_TRUE(insert("t01a22", {{"tname", "t01a02"}, {"cname", "a3"}, {"dm", "KH-D"}, {"sortindex", 4}}));
        ASSERT_TRUE(insert("t01a22", {{"tname", "t01a02"}, {"cname", "a3"}, {"dm", "KH-F"}, {"sortindex", 5}}));
        EnsureBaseInfoGet().bKhChange = true;

        using salestest::PageLine;
        s1 = saved("Tp020101", sale("201", "2024-01-10", "KH-B",
                                    {{.spdm = "SP-1", .a1 = "10", .a2 = "12"},
                                     {.spdm = "SP-2", .a1 = "5", .a2 = "20", .xsydm = "ZY-2"}},
                                    R"(,"bz":"一月销售")"));
        s2 = saved("Tp020101", sale("202", "2024-02-15", "KH-F", {{.spdm = "SP-1", .a1 = "100", .a2 = "10"}}));
        s3 = saved("Tp020101", sale("201", "2024-02-20", "KH-D", {{.spdm = "SP-1", .a1 = "4", .a2 = "15", .xsydm = ""}}));
        s4 = saved("Tp020101", sale("201", "2024-03-05", "KH-A", {{.spdm = "SP-2", .a1 = "3", .a2 = "25"}}));
        s5 = saved("Tp020101",
                   sale("201", "2024-03-10", "KH-C",
                        {{.spdm = "SP-3", .a1 = "2", .a2 = "50", .invoiced = true, .a4 = "2", .a5 = "55", .a6 = "0.13",
                          .xsydm = "ZY-2"}}));
        r1 = saved("Tp020102", salesReturn("2024-03-12", "KH-B", {{.spdm = "SP-1", .a1 = "10", .a2 = "12"}}));
        r2 = saved("Tp020102",
                   salesReturn("2024-03-20", "KH-C", {{.spdm = "SP-3", .a1 = "2", .a2 = "40", .xsydm = "ZY-2"}}));
        saved("Tp020101", sale("201", "2024-04-02", "KH-B", {{.spdm = "SP-1", .a1 = "1", .a2 = "1"}}));

        // The flow document of the distributor KH-F: dated March, its
        // terminal line delivered in February (costed in March).
        ASSERT_TRUE(insert("t03a08", {{"djbh", "LX-1"}, {"djtypebh", "401"}, {"djdate", "2024-03-01"},
                                      {"khdm", "KH-F"}, {"spdm", "SP-1"}, {"a1", enc("三月流向")}}));
        const std::vector<std::vector<std::string>> flowLines = {
            {"LXM-1", "2024-02-03", "KH-C", "0", "30", "11", "ZY-2"},
            {"LXM-2", "2024-02-04", "KH-B", "1", "50", "10", "ZY-1"},
            {"LXM-3", "2024-04-10", "KH-C", "0", "7", "11", "ZY-2"}};
        for (const auto& l : flowLines)
            ASSERT_TRUE(insert("t03a09", {{"mxguid", l[0]}, {"djbh", "LX-1"}, {"psdate", l[1]}, {"khdm", l[2]},
                                          {"lx", l[3]}, {"a1", std::stod(l[4])}, {"a2", std::stod(l[5])},
                                          {"zydm", l[6]}}));

        // Receipts: RC-1 settles KH-B's sale with a discount of 20, RC-2
        // KH-D's, RC-3 falls after the period.
        receipt("RC-1", "2024-03-15", "KH-B", "三月回款");
        allocate("RC-1", line(s1, "SP-1"), 100);
        allocate("RC-1", line(s1, "SP-2"), 80, 20);
        receipt("RC-2", "2024-02-01", "KH-D", "二月回款");
        allocate("RC-2", line(s3, "SP-1"), 60);
        receipt("RC-3", "2024-04-05", "KH-B", "");
        allocate("RC-3", line(s1, "SP-2"), 1);
        // RC-4 (May) settles a receivable adjustment, an opening entry and
        // an item that is no longer there.
        ASSERT_TRUE(insert("t03a07", {{"djbh", "TZ-1"}, {"djtypebh", "301"}, {"djdate", "2024-04-20"}, {"khdm", "KH-C"},
                                      {"spdm", "SP-2"}, {"zydm", "ZY-1"}, {"mxguid", "TZM-1"}, {"a1", 0}, {"a3", 9}}));
        ASSERT_TRUE(insert("t01a18", {{"jldm", "QC-1"}, {"djbh", "QC-1"}, {"djtypebh", "002"}, {"khdm", "KH-C"},
                                      {"spdm", "SP-3"}, {"zydm", ""}, {"a4", 4}, {"a5", 1}}));
        receipt("RC-4", "2024-05-01", "KH-C", "");
        const std::vector<std::vector<std::string>> items = {
            {"TZM-1", "TZ-1", "301", "9"}, {"QC-1", "QC-1", "002", "4"}, {"GONE", "XS-GONE", "201", "2"}};
        for (const auto& i : items)
            ASSERT_TRUE(insert("t03a05", {{"mxguid", "RC-4-" + i[0]}, {"djbh", "RC-4"}, {"xsdjbh", i[1]},
                                          {"djtypebh", i[2]}, {"xsmxguid", i[0]}, {"a3", std::stod(i[3])}}));

        useCosts({{"SP-1", {{"202401", "6"}, {"202403", "7"}}}, {"SP-2", {{"202401", "3"}}}});
        DjChangeRequest.clear();
    }

    // The monthly unit costs as the cost thread leaves them: the table and
    // the dictionary read from it.
    void useCosts(const CostDictionary& costs) {
        ASSERT_TRUE(exec("DELETE FROM t01a29"));
        for (const auto& [spdm, months] : costs)
            for (const auto& [month, cost] : months)
                ASSERT_TRUE(insert("t01a29", {{"spdm", spdm}, {"months", month}, {"cb", std::stod(cost)}}));
        SwapSpCbDic(std::make_shared<const CostDictionary>(costs));
    }

    void TearDown() override {
        SwapSpCbDic(nullptr);
        SalesBook::TearDown();
    }

    void receipt(const std::string& number, const std::string& date, const std::string& khdm,
                 const std::string& remark) {
        ASSERT_TRUE(insert("t03a04", {{"djbh", number}, {"djtypebh", "501"}, {"djdate", date}, {"khdm", khdm},
                                      {"kmdm", keys["cash"]}, {"zydm", "ZY-1"}, {"czydm", testkit::kAdminCode},
                                      {"a1", remark.empty() ? std::string() : enc(remark)}, {"zddate", date}}));
    }

    // The key of a document's line of a product.
    std::string line(const std::string& number, const std::string& spdm) {
        return value("SELECT mxguid FROM t03a02 WHERE djbh = ? AND spdm = ?", {number, spdm});
    }

    // GetList of a module; the reply.
    Json report(const std::string& model, const std::string& request) { return call(model, "GetList", request); }

    // Records by a key column: key -> record.
    static std::map<std::string, Json> byKey(const Json& reply, const std::string& key) {
        std::map<std::string, Json> out;
        for (const Json& r : records(reply)) out[r.S(key)] = r;
        return out;
    }

    // The sum of a column over the records (texts read as numbers).
    static double sum(const std::vector<Json>& rows, const std::string& column) {
        double total = 0;
        for (const Json& r : rows) total += r.D(column);
        return total;
    }

    // One expected row: the key column's value and the members it shows.
    struct Row {
        std::string key;
        std::map<std::string, std::string> members;
    };
    // A request of a report and every row of its reply, in reply order.
    struct Case {
        const char* what;
        std::string model, request, key;
        std::vector<Row> rows;
    };
    void expectRows(const Json& reply, const Case& c) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const std::vector<Json> got = records(reply);
        std::vector<std::string> keys, want;
        for (const Json& r : got) keys.push_back(r.S(c.key));
        for (const Row& r : c.rows) want.push_back(r.key);
        ASSERT_EQ(keys, want);
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(c.rows[i].key);
            EXPECT_TRUE(hasMembers(got[i], c.rows[i].members));
        }
    }

    std::string s1, s2, s3, s4, s5, r1, r2;
};

}  // namespace orvo::analysestest
