// The loss and overflow list driven through the dispatch as the list page
// calls it, over losses and overflows entered through their modules and a
// gift stored as its tables hold it; and the view SYGL it reads.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "common/json.h"
#include "modules/purchase_stock/stock_testing/stock_book.h"

using namespace orvo;

namespace {

// Fixture with fifteen documents for the tests below: five overflows, nine losses and one gift.
// The tests count on these numbers and dates, so a document added here shifts the page cuts, the
// totals and the order they expect.
class LossListTest : public stocktest::StockBook {
protected:
    // A call that names no module goes to Tp0303; the packages of the loss and the overflow are
    // needed because SetUp enters its documents through them.
    LossListTest() : StockBook("Tp0303", {"Plug_p030301", "Plug_p030302", "Plug_p0303"}) {}

    // A failed assertion in here ends SetUp, and gtest then skips the test body, so no test runs
    // over a half-filled book.
    void SetUp() override {
        StockBook::SetUp();
        // 14 documents, one a month from January 2024: every third an
        // overflow, the others losses; SP-1 at 2 on every one, SP-2 at 10
        // on every other one; warehouses CK-B and CK-D in turn.
        for (int i = 0; i < 14; ++i) {
            // The month wraps after twelve: i = 11 gives 2024-12-10 and i = 12 gives 2025-01-10,
            // so two losses or overflows fall outside 2024 and the date filter has something to
            // leave out.
            const std::string date = std::to_string(2024 + i / 12) + "-" + two(i % 12 + 1) + "-10";
            // Customer and employee go on the SP-1 line. A loss builds its head lists from such
            // lines, while an overflow does not take its customer from them.
            const std::string who = i % 2 ? R"(,"khdm":"KH-C","zydm":"ZY-2")" : R"(,"khdm":"KH-A","zydm":"ZY-1")";
            std::string lines = R"({"spdm":"SP-1","a1":")" + std::to_string(i + 1) + R"(","a2":"2")" + who + "}";
            if (i % 2 == 0) lines += R"(,{"spdm":"SP-2","a1":"1","a2":"10","zydm":"ZY-2"})";
            // The remark carries i, so that a listed row can be traced back to the document that
            // was saved; PagesCutOneOrderAndNamesFillTheRows reads it back for i = 0.
            const std::string request = R"({"djdate":")" + date + R"(","ckdm":")" + (i % 2 ? "CK-D" : "CK-B") +
                                        R"(","zydm":"ZY-1","a4":"第)" + std::to_string(i) + R"(次","Records":[)" +
                                        lines + "]}";
            // i = 0, 3, 6, 9 and 12 become overflows, the rest losses. Since the warehouse and the
            // second line follow i % 2 instead, type, warehouse and product select different sets.
            const Json reply = call(i % 3 == 0 ? "Tp030302" : "Tp030301", "Add", request);
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        }
        // A gift of SP-3, stored as the tables hold one.
        ASSERT_TRUE(insert("t03a12", {{"djbh", "ZSD-20240615-001"}, {"djtypebh", "703"}, {"djdate", "2024-06-15"},
                                      {"ckdm", "CK-N"}, {"a1", "SP-3\\"}, {"a2", "KH-B\\"}, {"a3", "ZY-9\\ZY-2\\"}}));
        // Quantity 2 at price 5 makes the gift's amount 10. Later writes address this line by its
        // key GIFT-1.
        ASSERT_TRUE(insert("t03a13", {{"mxguid", "GIFT-1"}, {"djbh", "ZSD-20240615-001"}, {"spdm", "SP-3"},
                                      {"a1", 2.0}, {"a2", 5.0}, {"khdm", "KH-B"}}));
        // The saves above leave a cost request behind; without clearing it the delete test could
        // take their date for that of its own deletes.
        DjChangeRequest.clear();
    }

    // Pads to two digits, 3 to "03", because document dates are compared as text and need months
    // of equal width.
    static std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    // Asks the list for one page. The filters are raw JSON members pasted behind the size, so they
    // must be empty or start with a comma. The default size of 100 keeps the test's whole
    // selection on one page, which lets record counts be compared with totals.
    Json page(const std::string& filters, int number = 1, int size = 100) {
        return call("GetList", R"({"page":)" + std::to_string(number) + R"(,"Rows":)" + std::to_string(size) +
                                   filters + "}");
    }
    // Covers every document of SetUp but ends before 2026, where the filter test enters two
    // documents with totals of their own.
    static constexpr char kAll[] = R"(,"sdate":"2024-01-01","edate":"2025-12-31")";

    // A signed total over the stored lines: overflows positive.
    double expected(const std::string& of, const std::string& where) {
        // Works from the lines rather than from SYGL, so it checks the list independently.
        // SQLite's total() gives 0.0 where sum() would give NULL, so a selection without lines
        // still yields a number for stod.
        return std::stod(value("SELECT total(CASE WHEN h.djtypebh = '702' THEN " + of + " ELSE -" + of +
                               " END) FROM t03a13 l JOIN t03a12 h ON h.djbh = l.djbh WHERE " + where));
    }
};

// The view holds plain, unsigned figures: the loss shows 2 and 4, not -2 and -4. The sign by type
// is applied only when the list adds up its totals.
TEST_F(LossListTest, TheViewHoldsOneRowPerDocumentWithItsQuantityAndAmount) {
    // A head without lines must still have its row, with zeros, or the list could not show the
    // document for deletion.
    ASSERT_TRUE(insert("t03a12", {{"djbh", "BSD-20240701-009"}, {"djtypebh", "701"}, {"djdate", "2024-07-01"}}));
    DataSet view = rows("SELECT djbh, djtypebh, sl, je, a1 FROM SYGL WHERE djbh IN "
                        "('BYD-20240110-001', 'BSD-20240210-001', 'ZSD-20240615-001', 'BSD-20240701-009') ORDER BY djbh");
    std::vector<std::string> shown;
    for (view.first(); !view.eof(); view.next())
        shown.push_back(view.field("djbh").asString() + " " + view.field("djtypebh").asString() + " " +
                        view.field("sl").asString() + " " + view.field("je").asString() + " " +
                        view.field("a1").asString());
    // The overflow of i = 0 has 1 at 2 and 1 at 10, so quantity 2 and amount 12; the loss of i = 1
    // has 2 at 2, so amount 4.
    EXPECT_EQ(shown, (std::vector<std::string>{"BSD-20240210-001 701 2 4 SP-1\\",
                                               "BSD-20240701-009 701 0 0 ",
                                               "BYD-20240110-001 702 2 12 SP-1\\SP-2\\",
                                               "ZSD-20240615-001 703 2 10 SP-3\\"}));
    // Equal counts show that joining in the sums neither drops a head nor repeats one that has
    // several lines.
    EXPECT_EQ(count("SYGL"), count("t03a12"));
}

TEST_F(LossListTest, FiltersSelectTheDocumentsAndTotalsAreSignedByType) {
    struct Case {
        const char* what;
        std::string filters;
        std::string where;  // the same selection over the tables
    };
    // Each case states its selection twice, as request members and as SQL over the tables. Type
    // 704 is none of the list's three, so the module leaves the type filter out instead of listing
    // nothing.
    const std::vector<Case> cases = {
        {"everything", kAll, "1"},
        {"2024", R"(,"sdate":"2024-01-01","edate":"2024-12-31")", "h.djdate <= '2024-12-31'"},
        {"losses", std::string(kAll) + R"(,"djtypebh":"701")", "h.djtypebh = '701'"},
        {"overflows", std::string(kAll) + R"(,"djtypebh":"702")", "h.djtypebh = '702'"},
        {"gifts", std::string(kAll) + R"(,"djtypebh":"703")", "h.djtypebh = '703'"},
        {"another type lists all three", std::string(kAll) + R"(,"djtypebh":"704")", "1"},
        {"one warehouse", std::string(kAll) + R"(,"ckdm":"CK-D")", "h.ckdm = 'CK-D'"},
        {"a product in the list", std::string(kAll) + R"(,"spdm":"SP-2")", "instr(h.a1, 'SP-2') > 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.filters);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！");
        const auto n = count("t03a12 h", c.where);
        EXPECT_EQ(reply.I("total"), n);
        EXPECT_EQ(static_cast<std::int64_t>(records(reply).size()), n);
        // Both sides pass through formatNumber15, so the texts agree when the numbers do.
        EXPECT_EQ(reply.S("sl"), formatNumber15(expected("l.a1", c.where)));
        EXPECT_EQ(reply.S("je"), formatNumber15(expected("l.a1 * l.a2", c.where)));
    }
    // One overflow of 5 and one loss of 3 total 2.
    ASSERT_EQ(call("Tp030302", "Add", R"({"djdate":"2026-01-05","Records":[{"spdm":"SP-1","a1":"5","a2":"1"}]})")
                  .I("ReturnCode"),
              0);
    ASSERT_EQ(call("Tp030301", "Add", R"({"djdate":"2026-01-06","Records":[{"spdm":"SP-1","a1":"3","a2":"1"}]})")
                  .I("ReturnCode"),
              0);
    const Json reply = page(R"(,"sdate":"2026-01-01","edate":"2026-01-31")");
    // 5 - 3 = 2, and at price 1 the amount is the same; unsigned adding would give 8.
    EXPECT_EQ(reply.S("sl"), "2");
    EXPECT_EQ(reply.S("je"), "2");
}

// Each document's quantity and amount are kept beside its head: after every
// kind of write to the heads and lines, through the pages or not, each head
// has one kept row holding what its lines add up to (a line found by its
// document number without regard to case, a missing quantity or price
// counting 0 in the amount), no other row is kept, and the list's count and
// signed totals are those of the stored lines.
TEST_F(LossListTest, KeptSumsFollowEveryWrite) {
    // Returns the write instead of running it, so that it happens in its own turn of the loop. The
    // text is captured by value because the parameter is gone by then.
    const auto sqlWrite = [this](const std::string& sql) {
        return [this, sql] { ASSERT_TRUE(exec(sql)); };
    };
    const auto answered = [this](std::string model, std::string action, std::string request) {
        return [this, model, action, request] {
            const Json reply = call(model, action, request);
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        };
    };
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    const std::string lineColumns = "INSERT INTO t03a13 (mxguid, djbh, spdm, a1, a2) VALUES ";
    // The writes run in this order on one database and build on each other: GIFT-2 must be added
    // before it is moved, and the renumbered gift is out of step with its lines until the
    // following write.
    for (const auto& c : std::vector<Case>{
             {"a loss saved through its page",
              answered("Tp030301", "Add", R"({"djdate":"2024-03-20","ckdm":"CK-B","Records":[)"
                                          R"({"spdm":"SP-1","a1":"2.5","a2":"4"},{"spdm":"SP-2","a1":"1","a2":"0.1"}]})")},
             {"a line added to a loss through its page",
              answered("Tp030301", "Edit",
                       R"({"djbh":"BSD-20240320-001","Records":[{"flag":"1","spdm":"SP-2","a1":"3","a2":"0.2"}]})")},
             {"a line added to the gift", sqlWrite(lineColumns + "('GIFT-2', 'ZSD-20240615-001', 'SP-1', 1.5, 3)")},
             {"a line's quantity and price changed",
              sqlWrite("UPDATE t03a13 SET a1 = 4.25, a2 = NULL WHERE mxguid = 'GIFT-1'")},
             {"a line without a quantity", sqlWrite(lineColumns + "('GIFT-3', 'ZSD-20240615-001', 'SP-2', NULL, 6)")},
             {"a line naming its document in other case",
              sqlWrite(lineColumns + "('GIFT-4', 'zsd-20240615-001', 'SP-2', 0.75, 2)")},
             {"a line without a document", sqlWrite(lineColumns + "('LOOSE-1', NULL, 'SP-2', 9, 9)")},
             {"a line moved to another document",
              sqlWrite("UPDATE t03a13 SET djbh = 'BSD-20240210-001' WHERE mxguid = 'GIFT-2'")},
             {"a line removed", sqlWrite("DELETE FROM t03a13 WHERE mxguid = 'GIFT-1'")},
             {"a head renumbered", sqlWrite("UPDATE t03a12 SET djbh = 'ZSD-20240615-002' WHERE djbh = 'ZSD-20240615-001'")},
             {"its lines following it",
              sqlWrite("UPDATE t03a13 SET djbh = 'ZSD-20240615-002' WHERE djbh = 'ZSD-20240615-001'")},
             {"lines stored before their head", sqlWrite(lineColumns + "('LATE-1', 'BYD-20240801-009', 'SP-1', 2, 5), "
                                                                       "('LATE-2', 'BYD-20240801-009', 'SP-2', 1, 0.5)")},
             {"the head after them",
              sqlWrite("INSERT INTO t03a12 (djbh, djtypebh, djdate) VALUES ('BYD-20240801-009', '702', '2024-08-01')")},
             {"a head without lines",
              sqlWrite("INSERT INTO t03a12 (djbh, djtypebh, djdate) VALUES ('BSD-20240701-009', '701', '2024-07-01')")},
             {"a head given another row id", sqlWrite("UPDATE t03a12 SET id = 1000 WHERE djbh = 'BYD-20240801-009'")},
             {"a head removed, its lines left", sqlWrite("DELETE FROM t03a12 WHERE djbh = 'BYD-20240801-009'")},
             {"a document deleted through the list", answered("Tp0303", "Delete", R"({"djbh":"BSD-20240320-001"})")},
         }) {
        c.write();
        // A fatal assertion inside the write leaves only that lambda, so the loop has to stop the
        // test itself.
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        // Both queries become one text ordered by head id, so a missing, stale or surplus kept row
        // shows up as a difference. The left join gives heads without lines their zeros, and nine
        // digits hide rounding noise from adding in another order.
        EXPECT_EQ(value("SELECT group_concat(r, ' | ') FROM (SELECT s.id || ' ' || printf('%.9g', s.sl) || ' ' || "
                        "printf('%.9g', s.je) AS r FROM loss_head_sums s ORDER BY s.id)"),
                  value("SELECT group_concat(r, ' | ') FROM (SELECT h.id || ' ' || printf('%.9g', total(l.a1)) || ' ' "
                        "|| printf('%.9g', total(ifnull(l.a1, 0) * ifnull(l.a2, 0))) AS r FROM t03a12 h "
                        "LEFT JOIN t03a13 l ON l.djbh = h.djbh GROUP BY h.id ORDER BY h.id)"))
            << c.what;
        const Json list = page(kAll);
        EXPECT_EQ(list.I("total"), count("t03a12")) << c.what;
        EXPECT_EQ(list.S("sl"), formatNumber15(expected("l.a1", "1"))) << c.what;
        EXPECT_EQ(list.S("je"), formatNumber15(expected("l.a1 * l.a2", "1"))) << c.what;
    }
    // GIFT-1 was removed and GIFT-2 moved away; GIFT-3 has no quantity, which leaves GIFT-4 with
    // 0.75 at 2, amount 1.5.
    EXPECT_EQ(value("SELECT printf('%g %g', sl, je) FROM SYGL WHERE djbh = 'ZSD-20240615-002'"), "0.75 1.5")
        << "the renumbered gift keeps the line in other case; the line without a quantity adds nothing";
    EXPECT_EQ(value("SELECT printf('%g %g', sl, je) FROM SYGL WHERE djbh = 'BSD-20240701-009'"), "0 0");
}

TEST_F(LossListTest, PagesCutOneOrderAndNamesFillTheRows) {
    // Without a sort field the list keeps its default order; page 2 of 10
    // holds the last five of fifteen.
    std::vector<std::string> seen;
    for (int n = 1; n <= 2; ++n) {
        const Json reply = call("GetList", R"({"page":)" + std::to_string(n) + R"(,"Rows":10)" + kAll + "}");
        EXPECT_EQ(reply.I("total"), 15);
        for (const auto& number : column(reply, "djbh")) seen.push_back(number);
        if (n == 2) {
            EXPECT_EQ(records(reply).size(), 5u);
        }
    }
    ASSERT_EQ(seen.size(), 15u);
    // Fifteen rows with fifteen different numbers mean that no document stands on both pages and
    // none was skipped between them.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 15u);
    EXPECT_EQ(seen.front(), "BYD-20240110-001");

    // A page without a size lists nothing.
    Json reply = call("GetList", R"({"page":1)" + std::string(kAll) + "}");
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    EXPECT_EQ(reply.S("Records"), "{}");
    EXPECT_EQ(reply.I("total"), 0);

    // By the name of the first product: the gift's SP-3 has no sort-index
    // row and comes first ascending; the documents of SP-1 follow.
    reply = page(std::string(kAll) + R"(,"sortfield":"spmc","orderby":"asc")");
    auto names = column(reply, "spmc");
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(names.front(), "头孢");
    // The other fourteen documents share the first code SP-1, so the id breaks the tie and the
    // document of i = 0, which has both products, comes next.
    EXPECT_EQ(names[1], "阿莫西林\\布洛芬");
    reply = page(std::string(kAll) + R"(,"sortfield":"sl","orderby":"desc")", 1, 1);
    // The order is numeric; as text, 8 would come before 14. Two documents reach 14, i = 13 with
    // one line and i = 12 with 13 + 1, so only the quantity is checked, not the number.
    EXPECT_EQ(records(reply).at(0).S("sl"), "14");

    // Names of the lists; a code without a name is left out; the remark
    // and the warehouse.
    reply = page(R"(,"sdate":"2024-06-15","edate":"2024-06-15")");
    ASSERT_EQ(records(reply).size(), 1u);
    // The gift's head lists ZY-9 and ZY-2, and only ZY-2 has a name.
    EXPECT_EQ(records(reply)[0].S("zymc"), "李四");
    EXPECT_EQ(records(reply)[0].S("khmc"), "天津医药");
    EXPECT_EQ(records(reply)[0].S("ckmc"), "南仓");
    reply = page(R"(,"sdate":"2024-01-10","edate":"2024-01-10")");
    const Json row = records(reply).at(0);
    EXPECT_EQ(row.S("a4"), "第0次");
    EXPECT_EQ(row.S("spmc"), "阿莫西林\\布洛芬");
    EXPECT_EQ(row.S("ckmc"), "北仓");
    EXPECT_EQ(row.S("a2"), "") << "an overflow keeps the page's customer text";

    // Three ways to get code 2: text that is no JSON, a sort field outside the query's sortable
    // columns, and a start date that is no date.
    for (const std::string& bad : {std::string("no json"),
                                  std::string(R"({"page":1,"Rows":10)") + kAll + R"(,"sortfield":"a4"})",
                                  std::string(R"({"page":1,"Rows":10,"sdate":"2024-1-1x","edate":"2024-12-31"})")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(call("GetList", bad).I("ReturnCode"), 2);
    }
    // A missing date is no error, unlike a malformed one: the module tests for empty dates first
    // and answers an empty list with code 0.
    reply = call("GetList", R"({"page":1,"Rows":10,"edate":"2024-12-31"})");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
}

TEST_F(LossListTest, DeletesWholeDocumentsNothingLinksTo) {
    // The link carries the loss's document number, which is what blocks the delete.
    ASSERT_TRUE(insert("t01a25", {{"djbh", "BSD-20240210-001"}, {"mxguid", "ANY"}, {"a1", 1.0}}));
    // An unknown number and a number of another kind get the same answer. The dates sent along are
    // there to show that they have no effect.
    const std::vector<testkit::Answer> answers = {
        {"a linked loss", "Delete", R"({"djbh":"BSD-20240210-001","djdate":"2024-02-10"})", 4, "该记录已经被引用!"},
        {"an unknown number", "Delete", R"({"djbh":"BSD-19990101-001"})", 4, "删除失败！"},
        {"a transfer's number", "Delete", R"({"djbh":"YKD-20240101-001"})", 4, "删除失败！"},
        {"the gift", "Delete", R"({"djbh":"ZSD-20240615-001"})", 0, "删除成功！"},
        {"an overflow", "Delete", R"({"djbh":"BYD-20240410-001","djdate":"1999-01-01"})", 0, "删除成功！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(callText("Delete", "no json"), "");
    // Fifteen documents less the gift and one overflow; the three refused deletes removed nothing.
    EXPECT_EQ(count("t03a12"), 13);
    EXPECT_EQ(count("t03a13", "djbh IN ('ZSD-20240615-001', 'BYD-20240410-001')"), 0);
    // The refused loss still has its single SP-1 line, so the refusal left no half-deleted
    // document.
    EXPECT_EQ(count("t03a13", "djbh = 'BSD-20240210-001'"), 1);
    ASSERT_TRUE(DjChangeRequest.peek());
    // This is the stored date of the deleted overflow, not the 1999-01-01 its request sent, and it
    // lies before the gift's 2024-06-15.
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-04-10") << "costs change from the documents' own dates";
}

}  // namespace
