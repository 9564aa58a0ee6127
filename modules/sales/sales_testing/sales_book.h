// The book the tests of the sales modules share: warehouses, a customer
// group of two customers and one customer outside it (the customers in the
// sort index in name order), salesmen, products, an invoicing unit, the cash
// account; and the requests the sales and return pages send.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/book/clock.h"
#include "base/module/orvo_global.h"
#include "common/dataset.h"
#include "testkit/module_fixture.h"

namespace orvo::salestest {

// One line of a sales or return page.
struct PageLine {
    std::string spdm;
    std::string a1, a2;
    bool invoiced = false;
    std::string a4{}, a5{}, a6{};  // invoice quantity, price and rate
    std::string xsydm = "ZY-1";
    std::string flag = "1";
    std::string mxguid{};
};

class SalesBook : public testkit::ModuleTest {
protected:
    using testkit::ModuleTest::ModuleTest;

    void SetUp() override {
        ModuleTest::SetUp();
        DjChangeRequest.clear();
        SetToday("2024-06-15");
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"CK-1", "总仓"}, {"CK-2", "南仓"}})
            ASSERT_TRUE(insert("t01a09", {{"ckdm", code}, {"a3", enc(name)}, {"zt", 1}}));
        // A customer group (001) with two customers, one customer outside
        // it; in the sort index by name: 北京 (A), 上海 (C), 天津 (B).
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-G"}, {"bh", "001"}, {"parent", "0"}, {"level", 0},
                                      {"isLeaf", 2}, {"a3", enc("华北客户")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-A"}, {"bh", "001001"}, {"parent", "001"}, {"level", 1},
                                      {"a3", enc("北京医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-B"}, {"bh", "001002"}, {"parent", "001"}, {"level", 1},
                                      {"a3", enc("天津医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-C"}, {"bh", "002"}, {"parent", "0"}, {"level", 0},
                                      {"a3", enc("上海医药")}, {"zt", 1}}));
        int position = 0;
        for (const char* code : {"KH-A", "KH-C", "KH-B"})
            ASSERT_TRUE(insert("t01a22", {{"tname", "t01a02"}, {"cname", "a3"}, {"dm", code},
                                          {"sortindex", ++position}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"ZY-1", "张三"}, {"ZY-2", "李四"}})
            ASSERT_TRUE(insert("t01a06", {{"zydm", code}, {"a3", enc(name)}, {"zt", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}, {"SP-3", "头孢"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"a14", "1"}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a07", {{"kpdwdm", "KP-1"}, {"a3", enc("华东开票")}, {"a11", 0.13}, {"zt", 1}}));
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    }

    void TearDown() override {
        DjChangeRequest.clear();
        SetToday("");
        ModuleTest::TearDown();
    }

    static std::string quoted(const std::string& text) { return "\"" + text + "\""; }

    static std::string linesJson(const std::vector<PageLine>& lines) {
        std::string out;
        for (const auto& l : lines) {
            out += out.empty() ? "{" : ",{";
            out += R"("flag":)" + quoted(l.flag) + R"(,"mxguid":)" + quoted(l.mxguid) + R"(,"spdm":)" +
                   quoted(l.spdm) + R"(,"a1":)" + quoted(l.a1) + R"(,"a2":)" + quoted(l.a2) + R"(,"a3":)" +
                   quoted(l.invoiced ? "true" : "false") + R"(,"kpdwdm":)" + quoted(l.invoiced ? "KP-1" : "") +
                   R"(,"a4":)" + quoted(l.a4) + R"(,"a5":)" + quoted(l.a5) + R"(,"a6":)" + quoted(l.a6) +
                   R"(,"xsydm":)" + quoted(l.xsydm) + "}";
        }
        return "[" + out + "]";
    }

    // The request of the sales page: type "201" or "202".
    static std::string sale(const std::string& type, const std::string& date, const std::string& khdm,
                            const std::vector<PageLine>& lines, const std::string& extraHead = "") {
        return R"({"djdate":")" + date + R"(","xslx":")" + type + R"(","khdm":")" + khdm +
               R"(","zydm":"ZY-1","ckdm":"CK-1","czydm":"SOMEONE-ELSE","ysdw":"顺丰","ysdh":"SF001","bz":"第一单")" +
               extraHead + R"(,"Records":)" + linesJson(lines) + "}";
    }

    // The request of the return page.
    static std::string salesReturn(const std::string& date, const std::string& khdm,
                                   const std::vector<PageLine>& lines, const std::string& extraHead = "") {
        return R"({"djdate":")" + date + R"(","khdm":")" + khdm + R"(","zydm":"ZY-2","ckdm":"CK-2","bz":"退回")" +
               extraHead + R"(,"Records":)" + linesJson(lines) + "}";
    }

    // The number a save answered; a failed save fails the test.
    std::string saved(const std::string& model, const std::string& request) {
        const Json reply = call(model, "Add", request);
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "保存成功！");
        return reply.S("djbh");
    }

    // The head's totals and product lists as its stored lines give them.
    void expectHeadAgreesWithLines(const std::string& number) {
        SCOPED_TRACE(number);
        DataSet lines = rows(
            "SELECT total(a1) AS q, total(a1 * a2) AS amount, total(a4 * a5) AS inv, ifnull(max(a3), 0) AS invoiced, "
            "ifnull((SELECT group_concat(spdm, '\\') FROM (SELECT spdm FROM t03a02 WHERE djbh = ?1 ORDER BY id)), '') "
            "AS list, ifnull((SELECT spdm FROM t03a02 WHERE djbh = ?1 ORDER BY id LIMIT 1), '') AS first "
            "FROM t03a02 WHERE djbh = ?1",
            {number});
        DataSet head = rows("SELECT a2, a3, a4, a5, a1, spdm FROM t03a01 WHERE djbh = ?", {number});
        ASSERT_EQ(head.recordCount(), 1u);
        EXPECT_DOUBLE_EQ(head.field("a2").asFloat(), lines.field("q").asFloat());
        EXPECT_DOUBLE_EQ(head.field("a3").asFloat(), lines.field("amount").asFloat());
        EXPECT_DOUBLE_EQ(head.field("a5").asFloat(), lines.field("inv").asFloat());
        EXPECT_EQ(head.field("a4").asBoolean(), lines.field("invoiced").asInteger() == 1);
        EXPECT_EQ(head.field("a1").asString(), lines.field("list").asString());
        EXPECT_EQ(head.field("spdm").asString(), lines.field("first").asString());
    }

    // A receipt's allocation of an amount (and a discount) to a sales line,
    // as the receipt stores it.
    void allocate(const std::string& receipt, const std::string& mxguid, double received, double discount = 0) {
        const std::string number = value("SELECT djbh FROM t03a02 WHERE mxguid = ?", {mxguid});
        ASSERT_TRUE(insert("t03a05", {{"mxguid", receipt + "-" + mxguid},
                                      {"djbh", receipt},
                                      {"xsdjbh", number},
                                      {"djtypebh", value("SELECT djtypebh FROM t03a01 WHERE djbh = ?", {number})},
                                      {"xsmxguid", mxguid},
                                      {"a2", discount},
                                      {"a3", received}}));
    }

    std::string pendingCostDate() {
        const auto pending = DjChangeRequest.peek();
        return pending ? pending->fromDate : "<none>";
    }
};

}  // namespace orvo::salestest
