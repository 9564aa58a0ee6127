// Stock overflows driven through the dispatch as the overflow page calls
// them: what the overflow does unlike the loss (its type, the page's
// customer and staff texts, an edit that moves the date, its loader).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/purchase_stock/stock_testing/stock_book.h"

using namespace orvo;

namespace {

class OverflowTest : public stocktest::StockBook {
protected:
    OverflowTest() : StockBook("Tp030302", {"Plug_p030302", "Plug_p030301", "Plug_p0303"}) {}

    void SetUp() override {
        StockBook::SetUp();
        seedCost("SP-1", "202403", 2.5);
        seedCost("SP-1", "202405", 3);
    }

    static constexpr char kLines[] = R"({"spdm":"SP-1","a1":"6","khdm":"KH-A"},{"spdm":"SP-2","a1":"1","a2":"8"})";
    static constexpr char kHead[] = R"(,"a2":"KH-B\\","a3":"ZY-2\\")";
};

TEST_F(OverflowTest, AnOverflowIsValuedAtTheMonthsCostAndKeepsThePagesTexts) {
    Json reply = call("Add", adjustment("2024-03-20", kLines, kHead));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    const std::string number = value("SELECT djbh FROM t03a12");
    EXPECT_EQ(number, "BYD-20240320-001");
    DataSet head = rows("SELECT djtypebh, a1, a2, a3, czydm FROM t03a12");
    EXPECT_EQ(head.field("djtypebh").asString(), "702");
    EXPECT_EQ(head.field("a1").asString(), "SP-1\\SP-2\\");
    EXPECT_EQ(head.field("a2").asString(), "KH-B\\") << "the page's text, not the lines' customers";
    EXPECT_EQ(head.field("a3").asString(), "ZY-2\\");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_EQ(value("SELECT group_concat(printf('%g', a2), '/') FROM (SELECT a2 FROM t03a13 ORDER BY id)"), "2.5/8");
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-03-20");

    // Loaded: the rows carry the type and the product's name only.
    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(column(reply, "djtypebh"), (std::vector<std::string>{"702", "702"}));
    EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬"}));
    EXPECT_EQ(column(reply, "khmc"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(column(reply, "je"), (std::vector<std::string>{"15", "0"}));
    EXPECT_EQ(reply.S("ckmc"), "北仓");
    EXPECT_EQ(reply.S("a4"), "盘点");
    EXPECT_FALSE(reply.has("djtypebh"));
    EXPECT_FALSE(reply.has("khmc"));

    // An edit moves the document to its new date (costs change from the
    // earlier one), sets the customer text and keeps the staff text; a
    // new line is valued at the new month's cost.
    DjChangeRequest.clear();
    reply = call("Edit", R"({"djbh":")" + number +
                             R"(","djdate":"2024-05-02","ckdm":"CK-B","a2":"KH-C\\","a3":"ZY-1\\","Records":[)"
                             R"({"flag":"1","spdm":"SP-1","a1":"1"}]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    head = rows("SELECT djdate, a2, a3 FROM t03a12");
    EXPECT_EQ(head.field("djdate").asString(), "2024-05-02");
    EXPECT_EQ(head.field("a2").asString(), "KH-C\\");
    EXPECT_EQ(head.field("a3").asString(), "ZY-2\\");
    EXPECT_EQ(value("SELECT printf('%g', a2) FROM t03a13 ORDER BY id DESC"), "3");
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-03-20");
}

TEST_F(OverflowTest, RefusalsAndTheLoadersAnswers) {
    ASSERT_EQ(call("Add", adjustment("2024-03-20", kLines, kHead)).I("ReturnCode"), 0);
    const std::string number = value("SELECT djbh FROM t03a12");
    const std::string edit = R"({"djbh":")" + number + R"(","djdate":"","Records":[{"flag":"1","spdm":"SP-2","a1":"1"}]})";
    const std::vector<testkit::Answer> answers = {
        {"a loss sent to the overflow", "Add", adjustment("2024-03-20", kLines, R"(,"djtypebh":"701")"), 1, "修改失败！"},
        // The sound answer where the page would store an empty date.
        {"an edit without its date", "Edit", edit, 2, "传入数据格式错误"},
        {"a number without a document", "GetList", R"({"djbh":"BYD-19990101-001"})", 0, "没有信息返回"},
        {"no JSON", "GetList", "not json", 1, "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t03a12"), 1);
    EXPECT_EQ(count("t03a13"), 2);
    EXPECT_EQ(value("SELECT djdate FROM t03a12"), "2024-03-20");
    EXPECT_EQ(call("GetList", R"({"djbh":"BYD-19990101-001"})").S("Records"), "{}");
}

}  // namespace
