// The book the cost tests share: a supplier, a warehouse, an employee, a
// customer and three products, the book's day and period fixed, and helpers that store
// documents as their modules store them (heads and lines, signed by type)
// and read the stored costs back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/book/clock.h"
#include "base/module/orvo_global.h"
#include "common/dataset.h"
#include "testkit/fresh_book.h"
#include "testkit/module_fixture.h"

namespace orvo::costtest {

struct Line {
    std::string spdm;
    double quantity;
    double price = 0;
};

// A stored cost row: unit cost and closing quantity.
struct Stored {
    double cb = 0, jysl = 0;
    bool operator==(const Stored& o) const { return cb == o.cb && jysl == o.jysl; }
};
using StoredCosts = std::map<std::pair<std::string, std::string>, Stored>;

// The packages the documents are saved through: the purchase receipt, the
// loss and overflow documents and the sales document.
inline std::vector<std::string> CostBookPackages() { return {"Plug_p010101", "Plug_p030301", "Plug_p020101"}; }

class CostBook : public testkit::ModuleTest {
protected:
    CostBook() : ModuleTest("Tp010101", CostBookPackages()) {}

    void SetUp() override {
        ModuleTest::SetUp();
        DjChangeRequest.clear();
        SwapSpCbDic(nullptr);
        SetSystemPeriod({});
        SetToday("2024-04-15");
        // The book's period: from its start to the end of June.
        ASSERT_TRUE(exec("UPDATE t01a30 SET a1 = '2024-01-01', a2 = '2024-06-30'"));
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-1"}, {"a2", "001"}, {"a3", enc("华东医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"a3", enc("张三")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-A"}, {"bh", "001"}, {"parent", "0"}, {"level", 0},
                                      {"a3", enc("北京医药")}, {"zt", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}, {"SP-3", "头孢"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"a14", "1"}, {"zt", 1}}));
    }

    void TearDown() override {
        DjChangeRequest.clear();
        SwapSpCbDic(nullptr);
        SetSystemPeriod({});
        SetToday("");
        ModuleTest::TearDown();
    }

    // ---- documents stored directly, as their modules store them ----

    void opening(const std::string& spdm, double quantity, double price) {
        const std::string key = "QC-" + std::to_string(++documents_);
        ASSERT_TRUE(insert("t01a20", {{"jldm", key}, {"djbh", key}, {"djtypebh", "001"}, {"ckdm", "CK-1"},
                                      {"spdm", spdm}, {"a3", quantity}, {"a4", price}}));
    }

    // Purchases (101), returns (102), goods and cash rebates (103, 104).
    std::string purchase(const std::string& type, const std::string& date, const std::vector<Line>& lines) {
        const std::string djbh = "CG-" + type + "-" + std::to_string(++documents_);
        EXPECT_TRUE(insert("t02a01", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", date}, {"gysdm", "GYS-1"},
                                      {"ckdm", "CK-1"}, {"zydm", "ZY-1"}}));
        for (const auto& l : lines)
            EXPECT_TRUE(insert("t02a02", {{"mxguid", djbh + "-" + std::to_string(++lines_)}, {"djbh", djbh},
                                          {"spdm", l.spdm}, {"a1", l.quantity}, {"a2", l.price}}));
        return djbh;
    }

    // Sales (201, 202) and sales returns (203), heads and lines as the sales
    // document keeps them: quantities positive on every type.
    std::string sale(const std::string& type, const std::string& date, const std::vector<Line>& lines) {
        const std::string djbh = "XS-" + type + "-" + std::to_string(++documents_);
        double quantity = 0, amount = 0;
        std::string products;
        for (const auto& l : lines) {
            quantity += l.quantity;
            amount += l.quantity * l.price;
            products += l.spdm + "\\";
        }
        EXPECT_TRUE(insert("t03a01", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", date}, {"khdm", "KH-A"},
                                      {"zydm", "ZY-1"}, {"czydm", testkit::kAdminCode}, {"ckkhdm", "CK-1"},
                                      {"xslx", type == "202" ? "1" : type == "201" ? "0" : ""},
                                      {"spdm", lines.empty() ? std::string() : lines.front().spdm},
                                      {"a1", products}, {"a2", quantity}, {"a3", amount}, {"a4", 0}}));
        for (const auto& l : lines)
            EXPECT_TRUE(insert("t03a02", {{"mxguid", djbh + "-" + std::to_string(++lines_)}, {"djbh", djbh},
                                          {"spdm", l.spdm}, {"a1", l.quantity}, {"a2", l.price}, {"a3", 0},
                                          {"zydm", "ZY-1"}}));
        return djbh;
    }

    // Losses (701), overflows (702) and gifts (703).
    std::string adjustment(const std::string& type, const std::string& date, const std::vector<Line>& lines) {
        const std::string djbh = "SY-" + type + "-" + std::to_string(++documents_);
        EXPECT_TRUE(insert("t03a12", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", date}, {"ckdm", "CK-1"}}));
        for (const auto& l : lines)
            EXPECT_TRUE(insert("t03a13", {{"mxguid", djbh + "-" + std::to_string(++lines_)}, {"djbh", djbh},
                                          {"spdm", l.spdm}, {"a1", l.quantity}, {"a2", l.price}}));
        return djbh;
    }

    // Transfers (601 between warehouses, 602 into a customer's stock).
    std::string transfer(const std::string& type, const std::string& date, const std::vector<Line>& lines) {
        const std::string djbh = "DB-" + type + "-" + std::to_string(++documents_);
        EXPECT_TRUE(insert("t03a10", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", date}, {"outckdm", "CK-1"},
                                      {"inckkhdm", type == "602" ? "KH-A" : "CK-2"}}));
        for (const auto& l : lines)
            EXPECT_TRUE(insert("t03a11", {{"mxguid", djbh + "-" + std::to_string(++lines_)}, {"djbh", djbh},
                                          {"spdm", l.spdm}, {"a1", l.quantity}}));
        return djbh;
    }

    // ---- the stored costs ----

    StoredCosts storedCosts() {
        DataSet q = rows("SELECT spdm, months, cb, jysl FROM t01a29");
        StoredCosts out;
        for (q.first(); !q.eof(); q.next())
            out[{q.field("spdm").asString(), q.field("months").asString()}] =
                Stored{q.field("cb").asFloat(), q.field("jysl").asFloat()};
        return out;
    }

    Stored stored(const std::string& spdm, const std::string& month) {
        DataSet q = rows("SELECT cb, jysl FROM t01a29 WHERE spdm = ? AND months = ?", {spdm, month});
        EXPECT_EQ(q.recordCount(), 1u) << spdm << " " << month;
        if (q.recordCount() != 1) return {};
        return Stored{q.field("cb").asFloat(), q.field("jysl").asFloat()};
    }

    std::string periodEnd() { return value("SELECT ifnull(a2, '') FROM t01a30 ORDER BY id DESC LIMIT 1"); }

private:
    int documents_ = 0;
    int lines_ = 0;
};

}  // namespace orvo::costtest
