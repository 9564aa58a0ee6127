// The stock ledger of one product driven through the dispatch as its page
// calls it, from the product's opening stock through a purchase receipt
// entered through its module, a return stored as the return module stores
// it, transfers, a loss and an overflow entered through theirs; and the
// view IODepotDetails it reads, sales and sales returns included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/purchase_stock/stock_testing/stock_book.h"

using namespace orvo;

namespace {

class StockLedgerTest : public stocktest::StockBook {
protected:
    StockLedgerTest()
        : StockBook("Tp031201", {"Plug_p031201", "Plug_p010101", "Plug_p030201", "Plug_p030301", "Plug_p030302"}) {}

    void SetUp() override {
        StockBook::SetUp();
        seedCost("SP-1", "190001", 2);
        seedCost("SP-1", "202402", 3);
        seedCost("SP-1", "202403", 3.5);
        seedOpening("QC-1", "CK-B", "SP-1", 10, 2);
        seedOpening("QC-2", "CK-D", "SP-1", 5, 2);
        seedOpening("QC-3", "CK-B", "SP-2", 7, 1);
        // A receipt with two lines of SP-1 at different prices.
        Json reply = call("Tp010101", "Add",
                          R"({"djbh":"2024-02-05","djdate":"2024-02-05","gysdm":"GYS-1","zydm":"ZY-1","ckdm":"CK-B",)"
                          R"("Records":[{"spdm":"SP-1","a1":"20","a2":"3"},{"spdm":"SP-2","a1":"1","a2":"9"},)"
                          R"({"spdm":"SP-1","a1":"5","a2":"4"}]})");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        // A return of 4 at 3, its quantity positive as the return module stores it.
        ASSERT_TRUE(insert("t02a01", {{"djbh", "CGTH-20240220-001"}, {"djtypebh", "102"}, {"djdate", "2024-02-20"},
                                      {"gysdm", "GYS-1"}, {"ckdm", "CK-B"}, {"spdm", "SP-1"}, {"a1", "SP-1"},
                                      {"a2", 4.0}, {"a4", 12.0}}));
        ASSERT_TRUE(insert("t02a02", {{"mxguid", "TH-1"}, {"djbh", "CGTH-20240220-001"}, {"spdm", "SP-1"},
                                      {"a1", 4.0}, {"a2", 3.0}}));
        for (const auto& request : {transfer("601", "2024-03-01", "CK-B", "CK-D", R"({"spdm":"SP-1","a1":"6"})"),
                                    transfer("602", "2024-03-05", "CK-B", "KH-A", R"({"spdm":"SP-1","a1":"2"})")}) {
            reply = call("Tp030201", "Add", request);
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        }
        reply = call("Tp030301", "Add", adjustment("2024-03-10", R"({"spdm":"SP-1","a1":"3","khdm":"KH-C"})"));
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        reply = call("Tp030302", "Add",
                     R"({"djdate":"2024-03-15","ckdm":"CK-D","Records":[{"spdm":"SP-1","a1":"1"}]})");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }

    Json ledger(const std::string& request) { return call("GetList", request); }
    static std::string range(const std::string& from, const std::string& to, const std::string& extra = "") {
        return R"({"spdm":"SP-1","sdate":")" + from + R"(","edate":")" + to + R"(","page":1,"Rows":100)" + extra +
               "}";
    }

    // "name sl dj je place" of every row.
    static std::vector<std::string> shown(const Json& reply) {
        std::vector<std::string> out;
        for (const auto& row : records(reply))
            out.push_back(row.S("djname") + " " + row.S("sl") + " " + row.S("dj") + " " + row.S("je") + " " +
                          row.S("ckmc"));
        return out;
    }

    // The balance after every row: a row shows its quantity positive and
    // its name, and for a distribution transfer its place, tells the way.
    static double runningBalance(const Json& reply) {
        double balance = 0;
        for (const auto& row : records(reply)) {
            const std::string name = row.S("djname"), type = row.S("djtypebh");
            const bool out = name == "移出" || type == "102" || type == "701" || type == "703" ||
                             (type == "602" && row.S("ckdm").rfind("CK-", 0) == 0);
            balance += (out ? -1 : 1) * row.D("sl");
        }
        return balance;
    }

    // The stock of SP-1 as the documents hold it, in one warehouse or all.
    double stockOnHand(const std::string& ckdm = "") {
        const std::string opening = ckdm.empty() ? "1" : "ckdm = '" + ckdm + "'";
        const std::string in = ckdm.empty() ? "1" : "h.ckdm = '" + ckdm + "'";
        const std::string transfers =
            ckdm.empty() ? "0"
                         : "(SELECT total(l.a1) FROM t03a11 l JOIN t03a10 h USING (djbh) WHERE l.spdm = 'SP-1' AND "
                           "h.inckkhdm = '" + ckdm + "') - (SELECT total(l.a1) FROM t03a11 l JOIN t03a10 h USING "
                           "(djbh) WHERE l.spdm = 'SP-1' AND h.outckdm = '" + ckdm + "')";
        return std::stod(value(
            "SELECT (SELECT total(a3) FROM t01a20 WHERE spdm = 'SP-1' AND " + opening + ")"
            " + (SELECT total(CASE h.djtypebh WHEN '102' THEN -l.a1 ELSE l.a1 END) FROM t02a02 l JOIN t02a01 h "
            "USING (djbh) WHERE l.spdm = 'SP-1' AND " + in + ")"
            " + (SELECT total(CASE h.djtypebh WHEN '702' THEN l.a1 ELSE -l.a1 END) FROM t03a13 l JOIN t03a12 h "
            "USING (djbh) WHERE l.spdm = 'SP-1' AND " + in + ") + " + transfers));
    }
};

TEST_F(StockLedgerTest, TheViewSignsEveryMovementByItsKind) {
    // A goods rebate, a cash rebate (no stock), a gift and a transfer in a
    // month without its own cost, stored as their tables hold them.
    ASSERT_TRUE(insert("t02a01", {{"djbh", "CGFH-20240301-001"}, {"djtypebh", "103"}, {"djdate", "2024-03-01"},
                                  {"gysdm", "GYS-1"}, {"ckdm", "CK-B"}}));
    ASSERT_TRUE(insert("t02a02", {{"mxguid", "FH-1"}, {"djbh", "CGFH-20240301-001"}, {"spdm", "SP-1"},
                                  {"a1", 2.0}, {"a2", 1.5}}));
    ASSERT_TRUE(insert("t02a01", {{"djbh", "CGFX-20240301-001"}, {"djtypebh", "104"}, {"djdate", "2024-03-01"},
                                  {"gysdm", "GYS-1"}, {"a4", 50.0}}));
    ASSERT_TRUE(insert("t02a02", {{"mxguid", "FX-1"}, {"djbh", "CGFX-20240301-001"}, {"spdm", "SP-1"}, {"a1", 1.0}}));
    ASSERT_TRUE(insert("t03a12", {{"djbh", "ZSD-20240320-001"}, {"djtypebh", "703"}, {"djdate", "2024-03-20"},
                                  {"ckdm", "CK-N"}}));
    ASSERT_TRUE(insert("t03a13", {{"mxguid", "ZS-1"}, {"djbh", "ZSD-20240320-001"}, {"spdm", "SP-1"},
                                  {"a1", 1.0}, {"a2", 5.0}, {"khdm", "KH-B"}}));
    ASSERT_EQ(call("Tp030201", "Add", transfer("601", "2024-05-02", "CK-D", "CK-N", R"({"spdm":"SP-1"})"))
                  .I("ReturnCode"),
              0);
    // Sales and a return as the sales modules store them: a terminal sale
    // out of a warehouse, a distribution sale out of the stock a customer
    // holds, a return into a warehouse; and a customer rebate kept in the
    // sales tables, which moves no stock.
    struct Sale {
        const char *djbh, *type, *date, *khdm, *ckkhdm;
        double quantity, price;
    };
    for (const Sale& s : {Sale{"ZDXS-20240401-001", "201", "2024-04-01", "KH-C", "CK-B", 2, 9},
                          Sale{"PSXS-20240402-001", "202", "2024-04-02", "KH-B", "KH-A", 1, 9.5},
                          Sale{"XSTH-20240403-001", "203", "2024-04-03", "KH-C", "CK-D", 1, 9},
                          Sale{"XSFL-20240404-001", "103", "2024-04-04", "KH-C", "CK-D", 1, 9}}) {
        ASSERT_TRUE(insert("t03a01", {{"djbh", s.djbh}, {"djtypebh", s.type}, {"djdate", s.date}, {"khdm", s.khdm},
                                      {"ckkhdm", s.ckkhdm}, {"spdm", "SP-1"}, {"a1", "SP-1"}, {"a2", s.quantity},
                                      {"a3", s.quantity * s.price}}));
        ASSERT_TRUE(insert("t03a02", {{"mxguid", std::string(s.djbh) + "-1"}, {"djbh", s.djbh}, {"spdm", "SP-1"},
                                      {"a1", s.quantity}, {"a2", s.price}, {"a3", 0}, {"zydm", "ZY-1"}}));
    }

    DataSet view = rows("SELECT djdate, djtypebh, wldwdm, ckkhdm, sl, dj, ykyr FROM IODepotDetails "
                        "WHERE spdm = 'SP-1' ORDER BY djdate, djtypebh, ykyr, mxid");
    std::vector<std::string> movements;
    for (view.first(); !view.eof(); view.next()) {
        std::string line;
        for (const char* field : {"djdate", "djtypebh", "wldwdm", "ckkhdm", "sl", "dj", "ykyr"})
            line += (line.empty() ? "" : " ") + view.field(field).asString();
        movements.push_back(line);
    }
    EXPECT_EQ(movements, (std::vector<std::string>{
                             "1900-01-01 001  CK-B 10 2 0",
                             "1900-01-01 001  CK-D 5 2 0",
                             "2024-02-05 101 GYS-1 CK-B 20 3 0",
                             "2024-02-05 101 GYS-1 CK-B 5 4 0",
                             "2024-02-20 102 GYS-1 CK-B -4 3 0",
                             "2024-03-01 103 GYS-1 CK-B 2 1.5 0",
                             "2024-03-01 601  CK-B -6 3.5 0",
                             "2024-03-01 601  CK-D 6 3.5 1",
                             "2024-03-05 602 KH-A CK-B -2 3.5 0",
                             "2024-03-05 602 KH-A KH-A 2 3.5 1",
                             "2024-03-10 701 KH-C CK-B -3 3.5 0",
                             "2024-03-15 702  CK-D 1 3.5 0",
                             "2024-03-20 703 KH-B CK-N -1 5 0",
                             "2024-04-01 201 KH-C CK-B -2 9 0",
                             "2024-04-02 202 KH-B KH-A -1 9.5 0",
                             "2024-04-03 203 KH-C CK-D 1 9 0",
                             // no quantity counts 0; no cost of May: March's
                             "2024-05-02 601  CK-D 0 3.5 0",
                             "2024-05-02 601  CK-N 0 3.5 1",
                         }));
    EXPECT_EQ(value("SELECT min(djdate) || '/' || max(djdate) FROM IODepotDetails WHERE djdate > '1900-01-01'"),
              "2024-02-05/2024-05-02");
}

TEST_F(StockLedgerTest, TheLedgerRunsFromTheOpeningStockThroughEveryDocument) {
    const Json reply = ledger(range("2024-01-01", "2024-12-31"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    EXPECT_EQ(shown(reply), (std::vector<std::string>{
                                "期初 15 2 30 ",
                                // two lines of one product: 20 x 3 + 5 x 4
                                "采购单 25 3.2 80 北仓",
                                "采购退货单 4 3 12 北仓",
                                "移入 6 3.5 21 东仓",
                                "移出 6 3.5 21 北仓",
                                "配送移库单 2 3.5 7 北仓",
                                "配送移库单 2 3.5 7 北京医药",
                                "报损单 3 3.5 10.5 北仓",
                                "报溢单 1 3.5 3.5 东仓",
                            }));
    const auto rows = records(reply);
    EXPECT_EQ(rows[0].S("djdate"), "");
    EXPECT_EQ(rows[1].S("djdate"), "2024-02-05");
    EXPECT_EQ(rows[1].S("wldwmc"), "华东医药");
    EXPECT_EQ(rows[5].S("wldwmc"), "北京医药");
    EXPECT_EQ(rows[7].S("wldwmc"), "上海医药");
    EXPECT_EQ(reply.I("total"), 9);
    EXPECT_DOUBLE_EQ(reply.D("sl"), 34);
    EXPECT_DOUBLE_EQ(reply.D("je"), 91);
    EXPECT_DOUBLE_EQ(runningBalance(reply), reply.D("sl"));
    EXPECT_DOUBLE_EQ(reply.D("sl"), stockOnHand());
}

TEST_F(StockLedgerTest, OneWarehouseAndALaterStartMoveTheOpeningRow) {
    // The source warehouse sees the transfers leave it.
    Json reply = ledger(range("2024-01-01", "2024-12-31", R"(,"ckdm":"CK-B")"));
    EXPECT_EQ(shown(reply), (std::vector<std::string>{"期初 10 2 20 ", "采购单 25 3.2 80 北仓",
                                                      "采购退货单 4 3 12 北仓", "移出 6 3.5 21 北仓",
                                                      "配送移库单 2 3.5 7 北仓", "报损单 3 3.5 10.5 北仓"}));
    EXPECT_DOUBLE_EQ(reply.D("sl"), 20);
    EXPECT_DOUBLE_EQ(reply.D("sl"), stockOnHand("CK-B"));
    EXPECT_DOUBLE_EQ(runningBalance(reply), reply.D("sl"));
    reply = ledger(range("2024-01-01", "2024-12-31", R"(,"ckdm":"CK-D")"));
    EXPECT_DOUBLE_EQ(reply.D("sl"), stockOnHand("CK-D"));

    // From 2 March: everything before is the opening, valued at the cost of
    // the month before the start (March's, as the start's eve is 1 March).
    reply = ledger(range("2024-03-02", "2024-12-31"));
    EXPECT_EQ(shown(reply).front(), "期初 36 3.5 126 ");
    EXPECT_EQ(reply.I("total"), 5);
    EXPECT_DOUBLE_EQ(reply.D("sl"), 34);
    // A range without movements answers the opening row alone.
    reply = ledger(range("2025-01-01", "2025-01-31"));
    EXPECT_EQ(shown(reply), (std::vector<std::string>{"期初 34 3.5 119 "}));
}

TEST_F(StockLedgerTest, PagesCarryTheTotalsOfTheWholeRange) {
    std::vector<std::string> paged;
    for (int n = 1; n <= 3; ++n) {
        const Json reply = ledger(R"({"spdm":"SP-1","sdate":"2024-01-01","edate":"2024-12-31","page":)" +
                                  std::to_string(n) + R"(,"Rows":4})");
        EXPECT_EQ(reply.I("total"), 9);
        EXPECT_DOUBLE_EQ(reply.D("sl"), 34);
        EXPECT_DOUBLE_EQ(reply.D("je"), 91);
        for (const auto& row : shown(reply)) paged.push_back(row);
    }
    EXPECT_EQ(paged, shown(ledger(range("2024-01-01", "2024-12-31"))));

    // Without a page size: no rows, the true totals.
    Json reply = ledger(R"({"spdm":"SP-1","sdate":"2024-01-01","edate":"2024-12-31"})");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_TRUE(records(reply).empty());
    EXPECT_DOUBLE_EQ(reply.D("sl"), 34);

    const std::vector<testkit::Answer> answers = {
        {"an end before the start", "GetList", range("2024-02-01", "2024-01-01"), 0, "没有信息返回"},
        {"no start", "GetList", range("", "2024-01-01"), 0, "没有信息返回"},
        {"a date that is no date", "GetList", range("2024-02-30", "2024-03-01"), 2, "传入数据格式错误"},
        {"no JSON", "GetList", "no json", 2, "传入数据格式错误"},
    };
    for (const auto& row : answers) {
        reply = expectAnswer(row);
        EXPECT_EQ(reply.D("sl"), 0) << row.what;
        EXPECT_EQ(reply.S("Records"), "{}") << row.what;
    }
    EXPECT_EQ(callText("Add", "{}"), "");
}

TEST_F(StockLedgerTest, GridsListTheirColumnsInOrder) {
    struct Case {
        const char* model;
        std::vector<std::string> first;  // the first columns of the grid
    };
    for (const auto& c : std::vector<Case>{{"Tp031201", {"djdate", "djname", "djbh", "wldwmc"}},
                                           {"Tp030201", {"mxguid", "spdm", "spmc", "a1"}},
                                           {"Tp030301", {"mxguid", "spdm", "spmc", "sl", "dj", "je"}},
                                           {"Tp030302", {"mxguid", "spdm", "spmc", "sl"}}}) {
        SCOPED_TRACE(c.model);
        const Json config = call(c.model, "GetTableConfig", "");
        const Json* columns = config.find("colModel");
        ASSERT_TRUE(columns && columns->isArray()) << config.dump();
        ASSERT_GE(columns->size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(columns->at(i).S("name"), c.first[i]);
    }
}

}  // namespace
