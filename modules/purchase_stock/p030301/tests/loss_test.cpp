// Stock losses driven through the dispatch as the loss page calls them:
// lines valued at the month's unit cost, the head's lists kept from the
// stored lines, the loader, the cost options, and the saves that must
// leave nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/purchase_stock/stock_testing/stock_book.h"

using namespace orvo;

namespace {

class LossTest : public stocktest::StockBook {
protected:
    LossTest() : StockBook("Tp030301", {"Plug_p030301", "Plug_p030302", "Plug_p0303"}) {}

    void SetUp() override {
        StockBook::SetUp();
        // SP-1 has a cost for March; SP-2 only for January, which later
        // months carry; SP-3 has none.
        seedCost("SP-1", "202403", 2.5);
        seedCost("SP-2", "202401", 4);
        seedCost("SP-2", "190001", 1);
    }

    // SP-1 and SP-2 without a price, SP-3 at the page's price.
    static constexpr char kLines[] =
        R"({"spdm":"SP-1","a1":"4","khdm":"KH-A","zydm":"ZY-1","mxguid":""},)"
        R"({"spdm":"SP-2","a1":"1","khdm":"KH-B","zydm":"ZY-2"},)"
        R"({"Spdm":"SP-3","a1":"2","a2":"7","khdm":"KH-A","zydm":""})";
};

TEST_F(LossTest, ALossIsValuedAtTheMonthsCostAndListsItsLines) {
    Json reply = call("Add", adjustment("2024-03-10", kLines, R"(,"djtypebh":"701")"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    const std::string number = value("SELECT djbh FROM t03a12");
    EXPECT_EQ(number, "BSD-20240310-001");
    DataSet head = rows("SELECT djtypebh, djdate, ckdm, zydm, czydm, a1, a2, a3, a4 FROM t03a12");
    EXPECT_EQ(head.field("djtypebh").asString(), "701");
    EXPECT_EQ(head.field("djdate").asString(), "2024-03-10");
    EXPECT_EQ(head.field("ckdm").asString(), "CK-B");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode) << "the logged-in operator, not the page's";
    EXPECT_EQ(head.field("a1").asString(), "SP-1\\SP-2\\SP-3\\");
    EXPECT_EQ(head.field("a2").asString(), "KH-A\\KH-B\\");
    EXPECT_EQ(head.field("a3").asString(), "ZY-1\\ZY-2\\");
    EXPECT_EQ(dec(head.field("a4").asString()), "盘点");
    // The stored valuation prices: the month's cost, the latest earlier
    // month's, and the page's own.
    EXPECT_EQ(value("SELECT group_concat(printf('%g', a2), '/') FROM (SELECT a2 FROM t03a13 ORDER BY id)"), "2.5/4/7");
    EXPECT_EQ(count("t03a13", "ifnull(mxguid, '') = ''"), 0) << "every line gets a key";
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-03-10");

    // Loaded: each line valued at the product's cost of the document's month
    // as the monthly cost table holds it, also in a process whose cost
    // dictionary was never loaded (SP-2 has no row for March, SP-3 none at
    // all); names of its product, customer and employee, the head's values
    // beside.
    SwapSpCbDic(nullptr);
    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    const auto lines = records(reply);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(column(reply, "dj"), (std::vector<std::string>{"2.5", "0", "0"}));
    EXPECT_EQ(column(reply, "je"), (std::vector<std::string>{"10", "0", "0"}));
    EXPECT_EQ(column(reply, "sl"), (std::vector<std::string>{"4", "1", "2"}));
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"2", "2", "2"}));
    EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬", "头孢"}));
    EXPECT_EQ(column(reply, "khmc"), (std::vector<std::string>{"北京医药", "天津医药", "北京医药"}));
    EXPECT_EQ(column(reply, "mxzymc"), (std::vector<std::string>{"张三", "李四", ""}));
    EXPECT_EQ(lines[0].S("months"), "202403");
    EXPECT_EQ(lines[0].S("a1"), "SP-1\\SP-2\\SP-3\\") << "the head's product list";
    EXPECT_EQ(lines[0].S("ckmc"), "") << "head values are answered beside the lines";
    EXPECT_EQ(reply.S("ckmc"), "北仓");
    EXPECT_EQ(reply.S("zymc"), "张三");
    EXPECT_EQ(reply.S("czymc"), testkit::kAdminName);
    EXPECT_EQ(reply.S("djtypebh"), "701");
    EXPECT_EQ(reply.S("djdate"), "2024-03-10");
    EXPECT_EQ(reply.S("a4"), "盘点");
    EXPECT_EQ(reply.S("khmc"), "北京医药");

    // The list shows it at the stored prices, negative.
    reply = call("Tp0303", "GetList", R"({"page":1,"Rows":10,"sdate":"2024-03-01","edate":"2024-03-31"})");
    EXPECT_EQ(reply.S("sl"), "-7");
    EXPECT_EQ(reply.S("je"), "-28");
}

TEST_F(LossTest, AnEditKeepsTheDateAndRebuildsTheListsFromTheStoredLines) {
    ASSERT_EQ(call("Add", adjustment("2024-03-10", kLines)).I("ReturnCode"), 0);
    const std::string number = value("SELECT djbh FROM t03a12");
    const Json loaded = call("GetList", R"({"djbh":")" + number + R"("})");
    const auto lines = records(loaded);
    DjChangeRequest.clear();

    // The first line changed (another customer), the second deleted, a new
    // one without a price; the page sends the lines' own columns.
    const std::string request =
        R"({"djbh":")" + number + R"(","djdate":"2024-05-01","ckdm":"CK-D","zydm":"ZY-2","a4":"复盘","Records":[)"
        R"({"flag":"2","mxguid":")" + lines[0].S("mxguid") + R"(","spdm":"SP-1","a1":"5","a2":"2.5","khdm":"KH-C"},)"
        R"({"flag":"3","mxguid":")" + lines[1].S("mxguid") + R"("},)"
        R"({"flag":"9","mxguid":")" + lines[2].S("mxguid") + R"(","a1":"100"},)"
        R"({"flag":"1","spdm":"SP-2","a1":"3","zydm":"ZY-1"}]})";
    Json reply = call("Edit", request);
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    DataSet head = rows("SELECT djdate, ckdm, zydm, a1, a2, a3, a4 FROM t03a12");
    EXPECT_EQ(head.field("djdate").asString(), "2024-03-10") << "a loss keeps its date";
    EXPECT_EQ(head.field("ckdm").asString(), "CK-D");
    EXPECT_EQ(head.field("a1").asString(), "SP-1\\SP-3\\SP-2\\");
    EXPECT_EQ(head.field("a2").asString(), "KH-C\\KH-A\\");
    EXPECT_EQ(head.field("a3").asString(), "ZY-1\\");
    EXPECT_EQ(dec(head.field("a4").asString()), "复盘");
    EXPECT_EQ(value("SELECT group_concat(spdm || ':' || printf('%g', a1) || '@' || printf('%g', a2), ' ') FROM (SELECT * FROM t03a13 ORDER BY id)"),
              "SP-1:5@2.5 SP-3:2@7 SP-2:3@4")
        << "a line with another flag is left alone; the new one valued at March's cost";
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-03-10") << "costs change from the document's own date";
}

TEST_F(LossTest, ASaveThatCannotBeStoredLeavesNothing) {
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
        {"no date", "Add", adjustment("", kLines), 1, "修改失败！"},
        {"a date that is no date", "Add", adjustment("2024-02-30", kLines), 1, "修改失败！"},
        {"no lines", "Add", R"({"djdate":"2024-03-10","ckdm":"CK-B"})", 1, "修改失败！"},
        {"lines that are no array", "Add", R"({"djdate":"2024-03-10","Records":{"spdm":"SP-1"}})", 1, "修改失败！"},
        {"a line member that names no column", "Add",
         adjustment("2024-03-10", R"({"spdm":"SP-1","a1":"1"},{"spdm":"SP-2","a1":"1","bogus":"x"})"), 1, "修改失败！"},
        {"a quantity that is no number", "Add", adjustment("2024-03-10", R"({"spdm":"SP-1","a1":"many"})"), 1,
         "修改失败！"},
        {"another document type", "Add", adjustment("2024-03-10", kLines, R"(,"djtypebh":"702")"), 1, "修改失败！"},
        {"a number without a document", "Edit", R"({"djbh":"BSD-20240310-009","Records":[]})", 1, "修改失败！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t03a12"), 0);
    EXPECT_EQ(count("t03a13"), 0);
    EXPECT_FALSE(DjChangeRequest.peek());

    // A loss without lines is a document of its own, with empty lists.
    ASSERT_EQ(call("Add", adjustment("2024-03-10", "")).I("ReturnCode"), 0);
    EXPECT_EQ(value("SELECT djbh FROM t03a12"), "BSD-20240310-001") << "the refused saves used no number";
    EXPECT_EQ(value("SELECT a1 || a2 || a3 FROM t03a12"), "");

    // An edit that fails half way leaves the document as it was.
    const std::string number = value("SELECT djbh FROM t03a12");
    ASSERT_EQ(call("Edit", R"({"djbh":")" + number + R"(","Records":[{"flag":"1","spdm":"SP-1","a1":"1"}]})")
                  .I("ReturnCode"),
              0);
    const std::string line = value("SELECT mxguid FROM t03a13");
    const Json reply = call("Edit", R"({"djbh":")" + number + R"(","ckdm":"CK-N","Records":[)"
                                    R"({"flag":"2","mxguid":")" + line + R"(","a1":"50"},)"
                                    R"({"flag":"2","mxguid":"NO-SUCH-LINE","a1":"1"}]})");
    EXPECT_EQ(reply.I("ReturnCode"), 1) << reply.dump();
    EXPECT_EQ(value("SELECT a1 FROM t03a13"), "1");
    EXPECT_EQ(value("SELECT ckdm FROM t03a12"), "CK-B");
}

TEST_F(LossTest, LoaderAndCostOptions) {
    ASSERT_EQ(call("Add", adjustment("2024-03-10", kLines)).I("ReturnCode"), 0);
    ASSERT_EQ(call("Tp030302", "Add", adjustment("2024-03-11", kLines)).I("ReturnCode"), 0);
    const std::vector<testkit::Answer> answers = {
        {"a number without a document", "GetList", R"({"djbh":"BSD-19990101-001"})", 1, "123"},
        {"an overflow's number", "GetList", R"({"djbh":"BYD-20240311-001"})", 1, "123"},
        {"no JSON", "GetList", "not json", 2, "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(call("GetList", R"({"djbh":"BSD-19990101-001"})").S("Records"), "{}") << "an empty list of lines";

    // "fb" "1" answers the cost as plain text, "2" asks for a cost run.
    EXPECT_EQ(callText("DoOthers", R"({"fb":"1","spdm":"SP-1","months":"202403"})"), "2.5");
    EXPECT_EQ(callText("DoOthers", R"({"fb":"1","spdm":"SP-2","months":"202406"})"), "4");
    EXPECT_EQ(callText("DoOthers", R"({"fb":"1","spdm":"SP-3","months":"202403"})"), "0");
    DjChangeRequest.clear();
    Json reply = call("DoOthers", R"({"fb":"2","djdate":"2024-02-01"})");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("strDjDate"), "2024-02-01");
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-02-01");
    EXPECT_EQ(callText("DoOthers", R"({"fb":"3"})"), "");
    EXPECT_EQ(callText("DoOthers", "not json"), "");
    for (const char* action : {"Delete", "GetSingle", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
