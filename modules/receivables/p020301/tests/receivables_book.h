// The book the receivables tests share: the sales book's customers, staff,
// products and cash account, and customer 北京医药 (KH-A) owing on every
// kind of item:
//   S1  terminal sale 2024-01-10: SP-1 10 x 2 by ZY-1, SP-2 5 x 4 by ZY-2
//   S2  distribution sale 2024-02-10: SP-3 2 x 30 by ZY-1
//   R1  sales return 2024-03-01 of SP-1 (not an item)
//   J1  adjustment "301" 2024-02-20: +15 on SP-1 (2 pieces)
//   J2  adjustment "302" 2024-02-21: -5 on SP-2
//   Q1  receivable opening 2023-12-31: SP-2 3 x 10
// and 天津医药 (KH-B) one sale S3 2024-01-15 of SP-1 1 x 10.
// Receipts are written through the receipt document as its page sends them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/json.h"
#include "modules/sales/sales_testing/sales_book.h"

namespace orvo::receivablestest {

// A salesman share of a receipt line.
struct PageShare {
    std::string zydm;
    std::string a1;
    std::string a2{};
    std::string mxguid{};
};

// An allocation line of the receipt page.
struct PageAllocation {
    std::string xsdjbh, xsdjtypebh, xsmxguid;
    std::string bcsk;
    std::string bcyh{};
    std::string glxsy{};
    std::vector<PageShare> records{};
    std::string mxguid{};
    std::string del{};
    std::string flag{};
};

class ReceivablesBook : public salestest::SalesBook {
protected:
    using SalesBook::SalesBook;

    void SetUp() override {
        SalesBook::SetUp();
        using salestest::PageLine;
        s1 = saved("Tp020101", sale("201", "2024-01-10", "KH-A",
                                    {{.spdm = "SP-1", .a1 = "10", .a2 = "2"},
                                     {.spdm = "SP-2", .a1 = "5", .a2 = "4", .xsydm = "ZY-2"}}));
        s2 = saved("Tp020101", sale("202", "2024-02-10", "KH-A", {{.spdm = "SP-3", .a1 = "2", .a2 = "30"}}));
        s3 = saved("Tp020101", sale("201", "2024-01-15", "KH-B", {{.spdm = "SP-1", .a1 = "1", .a2 = "10"}}));
        r1 = saved("Tp020102", salesReturn("2024-03-01", "KH-A", {{.spdm = "SP-1", .a1 = "1", .a2 = "2"}}));
        ASSERT_FALSE(s1.empty() || s2.empty() || s3.empty() || r1.empty());
        const DataSet lines = rows("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {s1});
        DataSet s1Lines = lines;
        s1Lines.first();
        s1a = s1Lines.field("mxguid").asString();
        s1Lines.next();
        s1b = s1Lines.field("mxguid").asString();
        s2a = value("SELECT mxguid FROM t03a02 WHERE djbh = ?", {s2});
        s3a = value("SELECT mxguid FROM t03a02 WHERE djbh = ?", {s3});
        ASSERT_TRUE(insert("t03a07", {{"djbh", "J1"}, {"djtypebh", "301"}, {"djdate", "2024-02-20"}, {"khdm", "KH-A"},
                                      {"spdm", "SP-1"}, {"zydm", "ZY-1"}, {"czydm", "OP"}, {"mxguid", "J1-L"},
                                      {"a1", 0}, {"a2", 2.0}, {"a3", 15.0}, {"a4", "调增"}}));
        ASSERT_TRUE(insert("t03a07", {{"djbh", "J2"}, {"djtypebh", "302"}, {"djdate", "2024-02-21"}, {"khdm", "KH-A"},
                                      {"spdm", "SP-2"}, {"zydm", "ZY-2"}, {"czydm", "OP"}, {"mxguid", "J2-L"},
                                      {"a1", 1}, {"a3", 5.0}}));
        ASSERT_TRUE(insert("t01a18", {{"jldm", "Q1-L"}, {"djbh", "Q1"}, {"djtypebh", "002"}, {"khdm", "KH-A"},
                                      {"spdm", "SP-2"}, {"zydm", "ZY-2"}, {"a4", 10.0}, {"a5", 3.0},
                                      {"a6", "2023-12-31"}}));
    }

    static Json allocationJson(const PageAllocation& line) {
        Json j = Json::object();
        if (!line.mxguid.empty()) j["mxguid"] = line.mxguid;
        j["xsdjbh"] = line.xsdjbh;
        j["xsdjtypebh"] = line.xsdjtypebh;
        j["xsmxguid"] = line.xsmxguid;
        j["bcsk"] = line.bcsk;
        j["bcyh"] = line.bcyh;
        j["glxsy"] = line.glxsy;
        if (!line.del.empty()) j["del"] = line.del;
        if (!line.flag.empty()) j["flag"] = line.flag;
        Json shares = Json::array();
        for (const auto& s : line.records) {
            Json share = Json::object();
            if (!s.mxguid.empty()) share["mxguid"] = s.mxguid;
            share["xsmxguid"] = line.xsmxguid;
            share["zydm"] = s.zydm;
            share["a1"] = s.a1;
            share["a2"] = s.a2;
            shares.push_back(share);
        }
        j["records"] = shares;
        return j;
    }

    // The request of the receipt page for a new receipt.
    std::string receipt(const std::string& date, const std::string& khdm,
                        const std::vector<PageAllocation>& lines, const std::string& bz = "收到货款") const {
        Json j = Json::object();
        j["djdate"] = date;
        j["khdm"] = khdm;
        j["kmdm"] = keys.at("cash");
        j["zydm"] = "ZY-1";
        j["czydm"] = "SOMEONE-ELSE";
        j["bz"] = bz;
        Json records = Json::array();
        for (const auto& l : lines) records.push_back(allocationJson(l));
        j["Records"] = records;
        return j.dump();
    }

    // The request of the receipt page saving a stored receipt.
    std::string receiptEdit(const std::string& djbh, const std::string& khdm, const std::vector<PageAllocation>& lines,
                            const std::string& deleted = "", const std::string& bz = "收到货款",
                            const std::string& kmdm = "") const {
        Json j = Json::object();
        j["djbh"] = djbh;
        j["khdm"] = khdm;
        j["kmdm"] = kmdm.empty() ? keys.at("cash") : kmdm;
        j["zydm"] = "ZY-2";
        j["czydm"] = "SOMEONE-ELSE";
        j["bz"] = bz;
        j["delete"] = deleted;
        Json records = Json::array();
        for (const auto& l : lines) records.push_back(allocationJson(l));
        j["Records"] = records;
        return j.dump();
    }

    // Saves a new receipt; a failed save fails the test.
    std::string savedReceipt(const std::string& date, const std::string& khdm,
                             const std::vector<PageAllocation>& lines) {
        const Json reply = call("Tp020301", "Add", receipt(date, khdm, lines));
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return reply.S("djbh");
    }

    // The key of the receipt's line that settles the item.
    std::string lineKey(const std::string& receipt, const std::string& item) {
        return value("SELECT mxguid FROM t03a05 WHERE djbh = ? AND xsmxguid = ?", {receipt, item});
    }

    // The open items of a customer: item key -> amount still open.
    std::map<std::string, double> openItems(const std::string& khdm) {
        const Json reply = call("Tp020301", "GetList", R"({"cztype":"1","khdm":")" + khdm + R"("})");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        std::map<std::string, double> open;
        for (const Json& row : records(reply)) open[row.S("xsmxguid")] = row.D("wsk");
        return open;
    }

    // The received, discount and open amounts the sales list shows for a
    // sales document.
    struct Settled {
        double ysk, yh, wsk;
        bool operator==(const Settled&) const = default;
    };
    Settled salesListRow(const std::string& number) {
        const Json reply = call("Tp0201", "GetList",
                                R"({"page":"1","Rows":"100","sdate":"2024-01-01","edate":"2024-12-31"})");
        for (const Json& row : records(reply))
            if (row.S("djbh") == number) return {row.D("ysk"), row.D("yh"), row.D("wsk")};
        ADD_FAILURE() << number << " not in the sales list: " << reply.dump();
        return {};
    }

    std::string s1, s2, s3, r1;
    std::string s1a, s1b, s2a, s3a;
};

}  // namespace orvo::receivablestest
