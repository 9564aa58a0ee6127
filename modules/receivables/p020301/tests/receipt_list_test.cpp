// The receipt list and the views it reads (HKGL, HKGLSP) on receipts saved
// through the receipt document: the views' rows and sums, the filters with
// the count and sums following them, names, orders and pages, and the
// delete of a receipt that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "modules/receivables/p020301/tests/receivables_book.h"

using namespace orvo;
using namespace orvo::receivablestest;

namespace {

// The set-up saves six receipts through the receipt document, five in 2024 and one in 2025, and
// writes a seventh, SKD-GONE, straight into the tables with an item that does not exist. The tests
// compare the views, the list and the sums stored in the receipt heads against these same amounts.
class ReceiptListTest : public ReceivablesBook {
protected:
    ReceiptListTest() : ReceivablesBook("Tp0203", {"Plug_p0203", "Plug_p020301", "Plug_p020101", "Plug_p020102"}) {}

    void SetUp() override {
        // The base set-up provides the sales, adjustments and openings that the receipts below
        // settle, so it has to run first.
        ReceivablesBook::SetUp();
        // The staff in the sort index: 张三 (ZY-1) before 李四 (ZY-2).
        int position = 0;
        // The position is raised before use, so ZY-1 gets 1 and ZY-2 gets 2. The order by zymc
        // depends on these rows.
        for (const char* code : {"ZY-1", "ZY-2"})
            ASSERT_TRUE(insert("t01a22", {{"tname", "t01a06"}, {"cname", "a3"}, {"dm", code},
                                          {"sortindex", ++position}}));
        // RA receives 10 and 20 and grants a discount of 2 on the first line, so its je is 30 and
        // its yh is 2.
        ra = savedReceipt("2024-03-01", "KH-A", {{s1, "201", s1a, "10", "2", "ZY-1"}, {s2, "202", s2a, "20", "", "ZY-1"}});
        // The salesmen are given with a slash here and are stored with a backslash, as ZY-2\ZY-1.
        // ZY-2 stands first on purpose: the order by zymc looks at the first one.
        rb = savedReceipt("2024-03-02", "KH-A", {{s1, "201", s1b, "5", "", "ZY-2/ZY-1"}});
        rc = savedReceipt("2024-03-03", "KH-B", {{s3, "201", s3a, "10"}});
        // An increase of 15 and a decrease of -5 give a je of 10, the same as RC's, which makes a
        // tie for the order by je.
        rd = savedReceipt("2024-04-01", "KH-A", {{"J1", "301", "J1-L", "15", "", "ZY-2"}, {"J2", "302", "J2-L", "-5"}});
        // Two lines on the same product.
        re = savedReceipt("2024-04-02", "KH-A", {{s1, "201", s1a, "1", "", "ZY-1"}, {"J1", "301", "J1-L", "1"}});
        // This receipt lies outside 2024, so the year's list must leave it out. Tests that need
        // its number find it by its date.
        savedReceipt("2025-01-02", "KH-A", {{"Q1", "002", "Q1-L", "5"}});
        // A receipt whose only item is gone is not listed, nor counted.
        ASSERT_TRUE(insert("t03a04", {{"djbh", "SKD-GONE"}, {"djtypebh", "501"}, {"djdate", "2024-03-15"},
                                      {"khdm", "KH-A"}}));
        // The amount of 100 would stand out in any sum that wrongly counted this receipt.
        ASSERT_TRUE(insert("t03a05", {{"mxguid", "GONE-L"}, {"djbh", "SKD-GONE"}, {"xsdjbh", "X"},
                                      {"djtypebh", "201"}, {"xsmxguid", "NO-SUCH-LINE"}, {"a3", 100.0}}));
    }

    Json page(const std::string& filters, int number = 1, int size = 100) {
        // Unlike the sort and page members, the dates are not added here: filters must bring them,
        // and must begin with a comma.
        return call("GetList", R"({"page":)" + std::to_string(number) + R"(,"Rows":)" + std::to_string(size) +
                                   filters + "}");
    }
    static constexpr char kYear[] = R"(,"sdate":"2024-01-01","edate":"2024-12-31")";

    std::string ra, rb, rc, rd, re;
};

TEST_F(ReceiptListTest, TheViewsHoldOneRowPerReceiptAndPerReceiptAndProduct) {
    DataSet receipts = rows("SELECT djbh, ifnull(a2, 'null') AS a2, yh, je FROM HKGL ORDER BY djbh");
    // The view holds all seven heads, SKD-GONE and the receipt of 2025 included. Leaving out a
    // receipt whose items are gone is done by the list, not by this view.
    ASSERT_EQ(receipts.recordCount(), 7u);
    struct Row {
        std::string djbh, a2;
        double yh, je;
    };
    // The sums come from the lines set up above: RD is 15 - 5 = 10 and RE is 1 + 1 = 2. RC has no
    // salesman, and its a2 reads NULL.
    const std::vector<Row> expected = {{ra, "ZY-1", 2, 30}, {rb, "ZY-2\\ZY-1", 0, 5}, {rc, "null", 0, 10},
                                       {rd, "ZY-2", 0, 10}, {re, "ZY-1", 0, 2}};
    for (const auto& row : expected) {
        SCOPED_TRACE(row.djbh);
        DataSet r = rows("SELECT ifnull(a2, 'null') AS a2, yh, je, khdm, kmdm, djdate, id FROM HKGL WHERE djbh = ?",
                         {row.djbh});
        ASSERT_EQ(r.recordCount(), 1u);
        EXPECT_EQ(r.field("a2").asString(), row.a2);
        EXPECT_DOUBLE_EQ(r.field("yh").asFloat(), row.yh);
        EXPECT_DOUBLE_EQ(r.field("je").asFloat(), row.je);
        EXPECT_EQ(r.field("kmdm").asString(), keys["cash"]);
        // The view's id is the id of the receipt's head in t03a04.
        EXPECT_EQ(r.field("id").asString(), value("SELECT id FROM t03a04 WHERE djbh = ?", {row.djbh}));
    }
    // A receipt without lines sums to 0; an empty salesmen list reads NULL.
    ASSERT_TRUE(insert("t03a04", {{"djbh", "SKD-EMPTY"}, {"djtypebh", "501"}, {"djdate", "2024-05-01"}, {"a2", ""}}));
    DataSet empty = rows("SELECT ifnull(a2, 'null') AS a2, yh, je FROM HKGL WHERE djbh = 'SKD-EMPTY'");
    EXPECT_EQ(empty.field("a2").asString(), "null");
    EXPECT_EQ(empty.field("yh").asFloat(), 0);
    EXPECT_EQ(empty.field("je").asFloat(), 0);

    // Products: of sales lines, adjustments and openings; each once per
    // receipt; none for an item that is gone.
    auto products = [&](const std::string& receipt) {
        std::vector<std::string> out;
        DataSet p = rows("SELECT spdm FROM HKGLSP WHERE djbh = ? ORDER BY spdm", {receipt});
        for (p.first(); !p.eof(); p.next()) out.push_back(p.field("spdm").asString());
        return out;
    };
    EXPECT_EQ(products(ra), (std::vector<std::string>{"SP-1", "SP-3"}));
    EXPECT_EQ(products(rd), (std::vector<std::string>{"SP-1", "SP-2"}));
    // RE's two lines, a sale and an adjustment, are both on SP-1, which must appear once.
    EXPECT_EQ(products(re), (std::vector<std::string>{"SP-1"}));
    EXPECT_EQ(products(value("SELECT djbh FROM t03a04 WHERE djdate LIKE '2025%'")), (std::vector<std::string>{"SP-2"}));
    EXPECT_TRUE(products("SKD-GONE").empty());
}

TEST_F(ReceiptListTest, FiltersSelectTheReceiptsAndTheCountAndSumsFollowThem) {
    struct Case {
        const char* what;
        std::string filters;
        std::vector<std::string> receipts;  // by date
        double yh, je;
    };
    const std::string year = kYear;
    // The sums add whole receipts, even under a product filter. SP-1 finds RA, RC, RD and RE,
    // giving 30 + 10 + 10 + 2 = 52, which includes the 20 that RA received on SP-3. March gives 30
    // + 5 + 10 = 45, without the 100 of SKD-GONE. The salesman value -1 asks for receipts without
    // any.
    const std::vector<Case> cases = {
        {"the year", year, {ra, rb, rc, rd, re}, 2, 57},
        {"one month", R"(,"sdate":"2024-03-01","edate":"2024-03-31")", {ra, rb, rc}, 2, 45},
        {"a customer", year + R"(,"khdm":"KH-A")", {ra, rb, rd, re}, 2, 47},
        {"a customer category", year + R"(,"khdm":"_KH-G")", {ra, rb, rc, rd, re}, 2, 57},
        // A salesman anywhere in the receipt's list, compared whole.
        {"a salesman", year + R"(,"zydm":"ZY-1")", {ra, rb, re}, 2, 37},
        {"another salesman", year + R"(,"zydm":"ZY-2")", {rb, rd}, 0, 15},
        {"part of a salesman's code", year + R"(,"zydm":"ZY-")", {}, 0, 0},
        {"no salesman", year + R"(,"zydm":"-1")", {rc}, 0, 10},
        // A receipt with two lines on the product is listed once.
        {"a product", year + R"(,"spdm":"SP-1")", {ra, rc, rd, re}, 2, 52},
        {"a product and a customer", year + R"(,"spdm":"SP-1","khdm":"KH-B")", {rc}, 0, 10},
        {"a product nobody received on", year + R"(,"spdm":"SP-9")", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.filters + R"(,"sortfield":"djdate")");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(column(reply, "djbh"), c.receipts);
        // An empty list is still code 0; only the message tells it apart from a filled one.
        EXPECT_EQ(reply.S("MSG"), c.receipts.empty() ? "没有信息返回" : "取得成功！");
        EXPECT_EQ(reply.I("total"), static_cast<std::int64_t>(c.receipts.size()));
        EXPECT_NEAR(reply.D("yh"), c.yh, 1e-9);
        EXPECT_NEAR(reply.D("je"), c.je, 1e-9);
        if (!c.receipts.empty()) {
            // The text is compared as well as the value, because a sum of doubles could be close
            // enough yet print with stray digits.
            EXPECT_EQ(reply.S("je"), formatNumber15(c.je)) << "the sum as its text";
        }
        EXPECT_FALSE(reply.has("page"));
    }
}

TEST_F(ReceiptListTest, RowsCarryTheirNamesAndPagesCutOneOrder) {
    Json reply = page(std::string(kYear) + R"(,"sortfield":"djdate")");
    const auto all = records(reply);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_TRUE(hasMembers(all[0], {{"djbh", ra}, {"khmc", "北京医药"}, {"a2", "ZY-1"}, {"zymc", "张三"}, {"yh", "2"},
                                    {"je", "30"}, {"khdm", "KH-A"}}));
    EXPECT_FALSE(all[0].S("kmmc").empty());
    // The names follow the order of the codes in a2, so ZY-2 comes first.
    EXPECT_TRUE(hasMembers(all[1], {{"zymc", "李四\\张三"}}));
    // A receipt without salesman shows an empty a2, but zymc still carries a label.
    EXPECT_TRUE(hasMembers(all[2], {{"djbh", rc}, {"a2", ""}, {"zymc", "其他销售员"}, {"khmc", "天津医药"}}));

    struct Case {
        std::string sort;
        std::vector<std::string> receipts;
    };
    // Equal receipts fall back to their date, in the direction asked for: RD of April comes before
    // RC of March when je descends, both having 10. All five use the same account, so kmmc leaves
    // them purely in date order.
    const std::vector<Case> orders = {
        // Customers by their sort position: 北京 (KH-A) before 天津 (KH-B).
        {R"(,"sortfield":"khmc")", {ra, rb, rd, re, rc}},
        {R"(,"sortfield":"khmc","orderby":"desc")", {rc, re, rd, rb, ra}},
        // By the first salesman: none, 张三, 李四.
        {R"(,"sortfield":"zymc")", {rc, ra, re, rb, rd}},
        {R"(,"sortfield":"je","orderby":"desc")", {ra, rd, rc, rb, re}},
        {R"(,"sortfield":"kmmc")", {ra, rb, rc, rd, re}},
        // No sort field: by date.
        {R"(,"orderby":"desc")", {re, rd, rc, rb, ra}},
    };
    for (const auto& c : orders) EXPECT_EQ(column(page(kYear + c.sort), "djbh"), c.receipts) << c.sort;

    // Pages of two by je descending: together the list once.
    std::vector<std::string> seen;
    // RD and RC tie at 10 on either side of the first page break: the pages are RA and RD, RC and
    // RB, then RE. Without a fixed order among equals, one could appear twice and the other not at
    // all.
    for (int n = 1; n <= 3; ++n) {
        reply = page(std::string(kYear) + R"(,"sortfield":"je","orderby":"desc")", n, 2);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.I("total"), 5);
        // The sum covers the whole filtered list, so each page reports 57.
        EXPECT_NEAR(reply.D("je"), 57, 1e-9);
        for (const auto& d : column(reply, "djbh")) seen.push_back(d);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{ra, rd, rc, rb, re}));
}

// Each receipt's head keeps its lines' sums and the number of its lines
// whose item exists, whoever writes the lines, the head or the items: after
// every step the stored values are what the lines add up to (the items
// counted through ReceiptLineProducts), and the list shows a receipt only
// while one of its items exists.
TEST_F(ReceiptListTest, EachHeadKeepsWhatItsLinesAddUpToWhoeverWritesThem) {
    auto disagreeing = [&] {
        std::vector<std::string> out;
        // IS NOT also reports a stored NULL, which <> would pass over. total() gives 0 for a
        // receipt without lines, where sum() would give NULL. The sums are compared exactly, so a
        // rounding drift in a stored value is reported too. Counting distinct line keys counts a
        // line once even if the view repeats it.
        DataSet r = rows(
            "SELECT h.djbh, h.yh, h.je, h.items, "
            "(SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = h.djbh) AS yh_lines, "
            "(SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = h.djbh) AS je_lines, "
            "(SELECT count(DISTINCT p.mxguid) FROM ReceiptLineProducts p WHERE p.djbh = h.djbh) AS items_lines "
            "FROM t03a04 h WHERE h.yh IS NOT yh_lines OR h.je IS NOT je_lines OR h.items IS NOT items_lines");
        for (r.first(); !r.eof(); r.next())
            out.push_back(r.field("djbh").asString() + " stores " + r.field("yh").asString() + "/" +
                          r.field("je").asString() + "/" + r.field("items").asString() + ", its lines give " +
                          r.field("yh_lines").asString() + "/" + r.field("je_lines").asString() + "/" +
                          r.field("items_lines").asString());
        return out;
    };
    auto listed = [&](const std::string& receipt) {
        // The wide dates keep the period from hiding a receipt, so whether it is listed depends on
        // its items. The default page of 100 holds them all.
        const auto shown = column(page(R"(,"sdate":"2000-01-01","edate":"2030-12-31")"), "djbh");
        return std::find(shown.begin(), shown.end(), receipt) != shown.end();
    };
    // A failed ASSERT leaves only this lambda, not the test, which is why the loop below checks
    // for a fatal failure after each write.
    auto run = [&](const std::string& sql, const SqlParams& params = {}) { ASSERT_TRUE(exec(sql, params)) << sql; };

    std::string rf;
    const std::string q1 = value("SELECT djbh FROM t03a04 WHERE djdate LIKE '2025%'");
    struct Step {
        const char* what;
        std::function<void()> write;
        std::string receipt{};  // when set, whether the list shows it after the step
        bool listed = true;
    };
    // The steps share one book and build on each other, so their order matters. For example, the
    // renumbered receipt is hidden because its lines still carry the old number, and it returns
    // once the number does. Moving s1b to another document hides SKD-LATE, because an item is
    // found by document number and line key together.
    const std::vector<Step> steps = {
        {"the receipts as saved", [] {}, "SKD-GONE", false},
        {"a new receipt",
         [&] { rf = savedReceipt("2024-06-01", "KH-A", {{s1, "201", s1b, "3", "1"}}); }},
        {"an edit that changes a line, removes one and adds one",
         [&] {
             // RA's first line goes from 10 and 2 to 12 and 0.5, an opening line of 3 is added,
             // and the line of 20 is removed by the key in the last argument. The head must then
             // hold 12 + 3 = 15 and 0.5.
             const Json reply = call(
                 "Tp020301", "Edit",
                 receiptEdit(ra, "KH-A",
                             {{.xsdjbh = s1, .xsdjtypebh = "201", .xsmxguid = s1a, .bcsk = "12", .bcyh = "0.5",
                               .mxguid = lineKey(ra, s1a)},
                              {"Q1", "002", "Q1-L", "3"}},
                             lineKey(ra, s2a)));
             ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
         }},
        {"a line's amounts written by another writer",
         [&] { run("UPDATE t03a05 SET a2 = 0.1, a3 = 0.2 WHERE mxguid = ?", {lineKey(rb, s1b)}); }},
        {"a line moved to another receipt",
         [&] { run("UPDATE t03a05 SET djbh = ? WHERE mxguid = ?", {rf, lineKey(re, "J1-L")}); }},
        {"a receipt renumbered", [&] { run("UPDATE t03a04 SET djbh = 'SKD-RENUMBERED' WHERE djbh = ?", {rd}); },
         "SKD-RENUMBERED", false},
        {"the receipt's number back", [&] { run("UPDATE t03a04 SET djbh = ? WHERE djbh = 'SKD-RENUMBERED'", {rd}); },
         rd, true},
        {"lines stored before their head",
         [&] {
             // No head exists yet to take these amounts, so the head inserted next has to pick up
             // 0.5, 4.0 and one item from the lines already stored.
             ASSERT_TRUE(insert("t03a05", {{"mxguid", "LATE-L"}, {"djbh", "SKD-LATE"}, {"xsdjbh", s1},
                                           {"djtypebh", "201"}, {"xsmxguid", s1b}, {"a2", 0.5}, {"a3", 4.0}}));
             ASSERT_TRUE(insert("t03a04", {{"djbh", "SKD-LATE"}, {"djtypebh", "501"}, {"djdate", "2024-07-01"},
                                           {"khdm", "KH-A"}}));
         },
         "SKD-LATE", true},
        {"the sales line a receipt settles deleted", [&] { run("DELETE FROM t03a02 WHERE mxguid = ?", {s3a}); }, rc,
         false},
        {"the sales line stored again",
         [&] { run("INSERT INTO t03a02 (djbh, mxguid, spdm, a1, a2) VALUES (?, ?, 'SP-1', 1, 10)", {s3, s3a}); }, rc,
         true},
        {"a sales line moved to another document",
         [&] { run("UPDATE t03a02 SET djbh = ? WHERE mxguid = ?", {s2, s1b}); }, "SKD-LATE", false},
        {"an adjustment's key changed", [&] { run("UPDATE t03a07 SET mxguid = 'J2-MOVED' WHERE mxguid = 'J2-L'"); }},
        {"an adjustment deleted", [&] { run("DELETE FROM t03a07 WHERE mxguid = 'J1-L'"); }, rf, false},
        {"an opening entry moved to another number",
         [&] { run("UPDATE t01a18 SET djbh = 'Q1-OTHER' WHERE jldm = 'Q1-L'"); }, q1, false},
        {"the opening entry back", [&] { run("UPDATE t01a18 SET djbh = 'Q1' WHERE jldm = 'Q1-L'"); }, q1, true},
        {"the opening entry deleted", [&] { run("DELETE FROM t01a18 WHERE jldm = 'Q1-L'"); }, q1, false},
        {"a receipt deleted through the list",
         [&] {
             // The dispatch target is named here because this test also calls the receipt
             // document, Tp020301.
             const Json reply = call("Tp0203", "Delete", R"({"djbh":")" + rb + R"("})");
             ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
         },
         rb, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        // Later steps rely on the rows of this one, so going on after a failed write would only
        // report errors that follow from it.
        if (HasFatalFailure()) return;
        // The comparison covers every head, not just the one written to, because one change to an
        // item can touch several receipts: RA and the receipt of 2025 both settle Q1-L.
        EXPECT_EQ(disagreeing(), std::vector<std::string>{});
        if (!step.receipt.empty()) {
            EXPECT_EQ(listed(step.receipt), step.listed) << step.receipt;
        }
    }
    // The steps reached every kind of value: sums with cents, a receipt
    // whose lines are all gone, one with lines but no item.
    EXPECT_EQ(value("SELECT printf('%.2f', yh) || '/' || printf('%.2f', je) FROM t03a04 WHERE djbh = ?", {ra}),
              "0.50/15.00");
    EXPECT_EQ(value("SELECT items FROM t03a04 WHERE djbh = 'SKD-GONE'"), "0");
    // The line is still stored, so je stays 5 while items falls to 0. SQLite prints the whole
    // number as 0 and the real as 5.0.
    EXPECT_EQ(value("SELECT items || '/' || je FROM t03a04 WHERE djbh = ?", {q1}), "0/5.0");
}

TEST_F(ReceiptListTest, RequestsThatListOrDeleteNothing) {
    // The missing receipt is asked for with a well-formed number, so the answer is that it does
    // not exist, not a format error.
    const std::vector<testkit::Answer> answers = {
        {"no dates", "GetList", R"({"page":1,"Rows":20})", 0, "没有信息返回"},
        {"no JSON", "GetList", "list", 2, "传入数据格式错误"},
        {"a sort field that is no column", "GetList",
         R"({"page":1,"Rows":20,"sdate":"2024-01-01","edate":"2024-12-31","sortfield":"je;DELETE FROM t03a04"})", 2,
         "传入数据格式错误"},
        {"a date that is no date", "GetList", R"({"page":1,"Rows":20,"sdate":"2024-01-01","edate":"later"})", 2,
         "传入数据格式错误"},
        {"a receipt that is not there", "Delete", R"({"djbh":"SKD-19990101-001"})", 4, "指定的记录不存在！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    // Delete answers an empty text both for unreadable input and for a request without a number.
    EXPECT_EQ(callText("Delete", "receipt"), "");
    EXPECT_EQ(callText("Delete", "{}"), "");
    for (const char* action : {"Add", "Edit", "GetSingle", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "");
    // The seven heads of the set-up are all still there, so none of the requests above removed a
    // receipt.
    EXPECT_EQ(count("t03a04"), 7);

    // A list whose query fails answers failure, not "no data".
    ASSERT_TRUE(exec("DROP VIEW HKGL"));
    // This comes last in the test, because without the view no later list could succeed.
    const Json reply = page(kYear);
    EXPECT_EQ(reply.I("ReturnCode"), 1) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得失败");
}

}  // namespace
