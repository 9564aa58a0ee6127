// The purchase return lines driven through the dispatch as the list page
// calls them, over returns entered through the return module: pages cut
// from one total order, totals over every matching line, and the replies to
// empty and bad requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Compares the list's replies with sums and counts taken by SQL from the same tables, so most
// expected figures follow the fixture data. SetUp enters nine returns and one receipt through
// their own modules, which is why those packages are loaded too. The helper page() sends one
// request over March 2024, all() joins successive pages into the full list, and keysOf() reduces
// rows to comparable order keys. The tests then cover order and paging, filters and null values,
// and finally requests that match nothing or cannot be read.
class ReturnLinesTest : public testkit::ModuleTest {
protected:
    ReturnLinesTest() : ModuleTest("Tp011302", {"Plug_p011302", "Plug_p010102", "Plug_p010101"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // B sorts before A in the sort index; X is unknown to the book.
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-A"}, {"a3", enc("安康医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-B"}, {"a3", enc("博济药业")}, {"zt", 1}}));
        // The index order is the reverse of both the code order and the insert order, so a sort
        // that ignored it would put A first and be noticed.
        ASSERT_TRUE(insert("t01a22", {{"tname", "t01a01"}, {"cname", "a3"}, {"dm", "GYS-B"}, {"sortindex", 1}}));
        ASSERT_TRUE(insert("t01a22", {{"tname", "t01a01"}, {"cname", "a3"}, {"dm", "GYS-A"}, {"sortindex", 2}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-1"}, {"a3", enc("阿莫西林")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-2"}, {"a3", enc("布洛芬")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));

        // Nine returns of five lines, March 1st to 9th, two on the 5th; the
        // last from a supplier the book does not know.
        for (int i = 0; i < 9; ++i) {
            // For i from 0 to 7 this gives the 1st to the 8th, and i = 8 gives the 5th again, so
            // two returns share a date and the number must decide between them.
            const std::string day = "2024-03-0" + std::to_string(i == 8 ? 5 : i + 1);
            // B gets the four even returns, A the four odd ones and X the last, which makes 20, 20
            // and 5 lines.
            const std::string supplier = i == 8 ? "GYS-X" : (i % 2 ? "GYS-A" : "GYS-B");
            std::string lines;
            // Quantities run from 1 to 5, with SP-1 on the odd ones and SP-2 on the even ones. The
            // price is i + 1.5, so the first line of the first return is 1 at 1.5.
            for (int l = 0; l < 5; ++l)
                lines += std::string(l ? "," : "") + R"({"spdm":")" + (l % 2 ? "SP-2" : "SP-1") + R"(","a1":")" +
                         std::to_string(l + 1) + R"(","a2":")" + std::to_string(i + 1) + R"(.5"})";
            const Json reply = call("Tp010102", "Add",
                                    R"({"djdate":")" + day + R"(","ckdm":"CK-1","gysdm":")" + supplier +
                                        R"(","Records":[)" + lines + "]}");
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        }
        // A receipt in the same days is no return.
        const Json reply = call("Tp010101", "Add",
                                R"({"djbh":"2024-03-03","djdate":"2024-03-03","gysdm":"GYS-A","Records":[)"
                                R"({"spdm":"SP-1","a1":"7","a2":"7"}]})");
        // If this receipt were counted, the list would have 46 lines and its amount would be 49
        // too high.
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }

    // The text in more must be empty or start with a comma. It can repeat startDate and endDate to
    // narrow the range, which relies on the later member winning.
    Json page(const std::string& more) {
        return call("GetList", R"({"startDate":"2024-03-01","endDate":"2024-03-31")" + more + "}");
    }
    // Every line of the range in the list's order: page after page of 7.
    std::vector<Json> all(const std::string& order) {
        std::vector<Json> out;
        // Seven pages of 7 hold 49 lines, enough for the 45 in the fixture, with 3 on the last
        // page. More fixture lines than 49 would be cut off here without an error.
        for (int n = 1; n <= 7; ++n)
            for (const auto& row : records(page(R"(,"page":)" + std::to_string(n) + R"(,"Rows":7)" + order)))
                out.push_back(row);
        return out;
    }
    static std::vector<std::string> keysOf(const std::vector<Json>& rows) {
        std::vector<std::string> out;
        // ISO dates sort correctly as text. Lines of one return share a key, so their order among
        // themselves is not checked.
        for (const auto& r : rows) out.push_back(r.S("djdate") + "|" + r.S("djbh"));
        return out;
    }
};

TEST_F(ReturnLinesTest, PagesComeFromOneOrderWithTotalsOverEveryLine) {
    // Two full pages of 20 leave 5 of the 45 lines. The reply's Rows is the number of lines on the
    // page, not the size asked for.
    Json reply = page(R"(,"page":3,"Rows":20)");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    EXPECT_EQ(records(reply).size(), 5u);
    EXPECT_EQ(reply.I("Rows"), 5);
    EXPECT_EQ(reply.I("page"), 3);
    EXPECT_EQ(reply.I("total"), 45);
    // Numbers starting with CGTH are the returns; the receipt was stored under 2024-03-03 and
    // stays out of the sum.
    EXPECT_DOUBLE_EQ(reply.D("sl"), std::stod(value("SELECT total(a1) FROM t02a02 WHERE djbh LIKE 'CGTH%'")));
    EXPECT_DOUBLE_EQ(reply.D("je"), std::stod(value("SELECT total(a1 * a2) FROM t02a02 WHERE djbh LIKE 'CGTH%'")));

    // A page past the end is still a success with full totals and an empty array, unlike a range
    // that matches nothing, which answers with the text {}.
    reply = page(R"(,"page":4,"Rows":20)");
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    EXPECT_EQ(reply.dump().find(R"("Records":[])") != std::string::npos, true) << reply.dump();
    EXPECT_EQ(reply.I("Rows"), 0);
    EXPECT_EQ(reply.I("total"), 45);

    reply = page("");
    EXPECT_EQ(records(reply).size(), 20u) << "no page and no size: the first 20";
    const Json first = records(reply).front();
    EXPECT_EQ(first.S("spmc"), "阿莫西林");
    EXPECT_EQ(first.S("gysmc"), "博济药业");
    EXPECT_EQ(first.S("je"), "1.5");
    // The query needs id to break ties between lines of one return, and the module removes it
    // before replying.
    EXPECT_FALSE(first.has("id"));

    // Date then number, ascending unless "desc" exactly; the pages together
    // hold every line once.
    const auto ascending = all("");
    ASSERT_EQ(ascending.size(), 45u);
    auto keys = keysOf(ascending);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Date and number both turn round with desc, so the reversed keys must equal the ascending
    // ones exactly.
    auto descending = keysOf(all(R"(,"orderby":"desc")"));
    ASSERT_EQ(descending.size(), 45u);
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, keys);
    EXPECT_EQ(keysOf(all(R"(,"orderby":"DESC")")), keys);
    // A sort field of undefined falls back to the default order, while other unknown text is
    // refused, as the bad requests below show.
    EXPECT_EQ(keysOf(all(R"(,"sortfield":"undefined")")), keys);

    // By supplier name through the sort index: the unknown supplier (no
    // index row, no name) first, then B, then A.
    const auto bySupplier = all(R"(,"sortfield":"gysmc")");
    ASSERT_EQ(bySupplier.size(), 45u);
    // Only neighbouring repeats are merged, so a supplier whose lines were split up would appear
    // twice and fail the comparison.
    std::vector<std::string> suppliers;
    for (const auto& row : bySupplier)
        if (suppliers.empty() || suppliers.back() != row.S("gysdm")) suppliers.push_back(row.S("gysdm"));
    EXPECT_EQ(suppliers, (std::vector<std::string>{"GYS-X", "GYS-B", "GYS-A"}));
    EXPECT_EQ(bySupplier.front().S("gysmc"), "");
}

TEST_F(ReturnLinesTest, FiltersAndMissingValues) {
    // A line stored without quantity or price counts as 0.
    const std::string number = value("SELECT djbh FROM t02a01 WHERE djtypebh = '102' ORDER BY id");
    // Written straight to the table so that a1 and a2 stay null. It joins the first return, which
    // belongs to GYS-B.
    ASSERT_TRUE(insert("t02a02", {{"mxguid", "BARE"}, {"djbh", number}, {"spdm", "SP-2"}}));
    // The member more narrows the request and where states the same condition in SQL, with h for
    // the head and l for the line.
    struct Case {
        const char* what;
        std::string more;
        std::string where;
    };
    // The cases match 20, 19, 12 and 15 lines. Only the product case includes the bare line: two
    // SP-2 lines in each of nine returns, plus one.
    const std::vector<Case> cases = {
        {"one supplier", R"(,"gysdm":"GYS-A")", "h.gysdm = 'GYS-A'"},
        {"one product", R"(,"spdm":"SP-2")", "l.spdm = 'SP-2'"},
        {"both", R"(,"gysdm":"GYS-B","spdm":"SP-1")", "h.gysdm = 'GYS-B' AND l.spdm = 'SP-1'"},
        {"a few days", R"(,"startDate":"2024-03-04","endDate":"2024-03-05")",
         "h.djdate BETWEEN '2024-03-04' AND '2024-03-05'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A size of 100 is above every case's count, so one page holds all matches and can be
        // compared with total.
        const Json reply = page(R"(,"Rows":100)" + c.more);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const std::string lines =
            " FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh WHERE h.djtypebh = '102' AND " + c.where;
        EXPECT_EQ(reply.I("total"), std::stoll(value("SELECT count(*)" + lines)));
        EXPECT_EQ(static_cast<std::int64_t>(records(reply).size()), reply.I("total"));
        // SQL total() skips the null product of the bare line, which agrees with the module
        // counting it as 0.
        EXPECT_DOUBLE_EQ(reply.D("je"), std::stod(value("SELECT total(l.a1 * l.a2)" + lines)));
    }
    // Every other quantity is at least 1, so the bare line must come first.
    const auto rows = records(page(R"(,"Rows":100,"sortfield":"sl")"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().S("sl") + "|" + rows.front().S("dj") + "|" + rows.front().S("je"), "0|0|0");
}

TEST_F(ReturnLinesTest, EmptyAndBadRequests) {
    // A missing end date is answered as an empty result, not as bad input. The expected text is
    // parsed and dumped again so that both sides are written by the same code.
    EXPECT_EQ(callText("GetList", R"({"startDate":"2024-03-01"})"),
              Json::parse(R"({"MSG":"没有信息返回","Records":"{}","ReturnCode":0,"je":0,"page":0,"rows":0,)"
                          R"("sl":0,"total":0})")
                  ->dump());
    Json reply = call("GetList", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})");
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    EXPECT_EQ(reply.I("total"), 0);
    // In turn: text that is no JSON, a page that is no number, an end date that is no date, and a
    // sort field outside the module's list.
    for (const auto& bad : {std::string("not json"), std::string(R"({"startDate":"2024-03-01","endDate":"2024-03-31","page":"x"})"),
                            std::string(R"({"startDate":"2024-03-01","endDate":"March"})"),
                            std::string(R"({"startDate":"2024-03-01","endDate":"2024-03-31","sortfield":"je desc;"})")}) {
        SCOPED_TRACE(bad);
        reply = call("GetList", bad);
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        EXPECT_EQ(reply.S("MSG"), "传入数据格式错误");
        EXPECT_EQ(reply.S("Records"), "{}");
        EXPECT_TRUE(reply.has("rows") && reply.has("sl"));
    }
    // The module serves GetList alone; the dispatch answers other actions with empty text.
    for (const char* action : {"Add", "Edit", "Delete", "GetSingle", "MakeBH"}) EXPECT_EQ(callText(action, "{}"), "");
}

}  // namespace
