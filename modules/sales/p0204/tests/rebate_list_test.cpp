// The sales rebate list driven through the dispatch as its page calls it,
// over rebate documents stored as the book holds them: pages of documents
// with every line of each, orders, filters and the replies that list
// nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modules/sales/sales_testing/sales_book.h"

using namespace orvo;
using namespace orvo::salestest;

namespace {

// Holds the 25 rebates the tests count on; their expected totals and orders are worked out from
// the index i in SetUp.
class RebateListTest : public SalesBook {
protected:
    RebateListTest() : SalesBook("Tp0204", {"Plug_p0204"}) {}

    // With i from 0 to 24, even numbers give 13 goods rebates and odd ones 12 cash rebates;
    // customer A gets 9, B and C 8 each; SP-3 is named by 7 heads (0, 4, ... 24). A change to
    // these cycles changes the totals the filter test expects.
    void SetUp() override {
        // The base must run first, before anything is inserted.
        SalesBook::SetUp();
        // 25 rebates, one a day from 2 January 2024: goods (103) and cash
        // (104) in turn, customers A, B, C in turn, two lines each but the
        // fifth (none); the head names SP-3 on every fourth, SP-1 else.
        for (int i = 0; i < 25; ++i) {
            // Padded to two digits, so ordering by number as text agrees with the order by date
            // and with the index in numbers.
            const std::string number = "FL-" + two(i);
            numbers.push_back(number);
            const std::string customer = std::vector<std::string>{"KH-A", "KH-B", "KH-C"}[i % 3];
            // The first rebate carries a customer's code as its warehouse, to show that ckmc is
            // looked up among warehouses only and stays empty. The remark is stored encrypted
            // because the list decrypts a7.
            ASSERT_TRUE(insert("t03a01", {{"djbh", number},
                                          {"djtypebh", i % 2 ? "104" : "103"},
                                          {"djdate", "2024-01-" + two(i + 2)},
                                          {"khdm", customer},
                                          {"ckkhdm", i == 0 ? "KH-A" : "CK-1"},
                                          {"spdm", i % 4 == 0 ? "SP-3" : "SP-1"},
                                          {"a3", 100.0 + i},
                                          {"a7", enc("返利" + std::to_string(i))}}));
            // Leaves FL-04 with a head only, the case the LEFT JOIN and the ifnull in kLines
            // answer as one row of zeros.
            if (i == 4) continue;
            // The first line's quantity grows with i, the second is the same for every rebate;
            // both products differ from SP-3, so a row answering SP-3 took it from the head.
            ASSERT_TRUE(insert("t03a02", {{"mxguid", number + "-1"}, {"djbh", number}, {"spdm", "SP-1"},
                                          {"a1", static_cast<double>(i + 1)}, {"a2", 2.0}}));
            ASSERT_TRUE(insert("t03a02", {{"mxguid", number + "-2"}, {"djbh", number}, {"spdm", "SP-2"},
                                          {"a1", 1.0}, {"a2", 3.0}}));
        }
        // A sale in the same tables is no rebate.
        ASSERT_TRUE(insert("t03a01", {{"djbh", "ZDXS-20240105-001"}, {"djtypebh", "201"}, {"djdate", "2024-01-05"},
                                      {"khdm", "KH-A"}, {"spdm", "SP-1"}}));
    }

    static std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    // Page and size are sent as text, which lets a test pass "x" or nothing. What extra holds is
    // spliced in before the closing brace and must begin with a comma.
    Json page(const std::string& extra, const std::string& number = "1", const std::string& size = "10") {
        return call("GetList", R"({"sdate":"2024-01-01","edate":"2024-12-31","page":")" + number + R"(","Rows":")" +
                                   size + R"(")" + extra + "}");
    }

    // The documents of a reply, each once, in the order of their rows.
    static std::vector<std::string> documents(const Json& reply) {
        // Only neighbouring repeats are merged. A document whose rows were torn apart by another's
        // would appear twice and fail the comparison, so this also checks that its lines stay
        // together.
        std::vector<std::string> out;
        for (const auto& d : column(reply, "djbh"))
            if (out.empty() || out.back() != d) out.push_back(d);
        return out;
    }
    // Takes from, leaves out to: slice(0, 10) is FL-00 to FL-09.
    std::vector<std::string> slice(int from, int to) const {
        return {numbers.begin() + from, numbers.begin() + to};
    }

    std::vector<std::string> numbers;
};

TEST_F(RebateListTest, APageHoldsTheLinesOfItsDocumentsOnly) {
    Json reply = page(R"(,"sortfield":"djdate")");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "");
    EXPECT_EQ(reply.I("total"), 25) << "documents, not lines";
    EXPECT_EQ(reply.I("page"), 1);
    EXPECT_EQ(reply.I("Rows"), 10);
    EXPECT_EQ(documents(reply), slice(0, 10));
    // Nine documents with two rows and FL-04 with one: 19.
    EXPECT_EQ(records(reply).size(), 19u) << "two lines a document, one row for the one without";
    const auto rows = records(reply);
    // The product is the head's SP-3 although the line is SP-1, and fhje is 1 * 2 from the line
    // while fxje is the head's 100.
    EXPECT_TRUE(hasMembers(rows[0], {{"djbh", "FL-00"}, {"khmc", "北京医药"}, {"spdm", "SP-3"}, {"spmc", "头孢"},
                                     {"fhsl", "1"}, {"fhdj", "2"}, {"fhje", "2"}, {"fxje", "100"}, {"fkzh", ""},
                                     {"ckkhdm", "KH-A"}, {"ckmc", ""}, {"bz", "返利0"}}));
    EXPECT_TRUE(hasMembers(rows[1], {{"djbh", "FL-00"}, {"fhsl", "1"}, {"fhdj", "3"}, {"ckmc", ""}}));
    EXPECT_TRUE(hasMembers(rows[2], {{"djbh", "FL-01"}, {"ckmc", "总仓"}, {"khmc", "天津医药"}}));
    // Row 8 because FL-00 to FL-03 fill rows 0 to 7.
    EXPECT_TRUE(hasMembers(rows[8], {{"djbh", "FL-04"}, {"fhsl", "0"}, {"fhdj", "0"}, {"fhje", "0"}}));

    reply = page(R"(,"sortfield":"djdate")", "3");
    // 25 documents at 10 a page leave five for the third, FL-20 to FL-24.
    EXPECT_EQ(documents(reply), slice(20, 25));
    reply = page(R"(,"sortfield":"djdate","orderby":"desc")", "3");
    EXPECT_EQ(documents(reply), (std::vector<std::string>{"FL-04", "FL-03", "FL-02", "FL-01", "FL-00"}));
    EXPECT_EQ(column(reply, "djbh").back(), "FL-00");

    // Together the pages are every document once.
    std::vector<std::string> seen;
    // Collected across separate calls, so a document repeated or skipped at a page border breaks
    // the equality with numbers.
    for (const char* n : {"1", "2", "3"})
        for (const auto& d : documents(page(R"(,"sortfield":"djbh")", n))) seen.push_back(d);
    EXPECT_EQ(seen, numbers);
    // Past the last page the query finds no documents and GetList gives the reply without records.
    EXPECT_EQ(page(R"(,"sortfield":"djbh")", "4").S("Records"), "{}");
}

TEST_F(RebateListTest, OrderedByANameThePagesFollowTheSortIndex) {
    // Customers in the sort index: 北京 (A: 0, 3, ...), 上海 (C: 2, 5, ...), 天津 (B: 1, 4, ...).
    std::vector<std::string> byName;
    // Within one customer the rebates stand by rising id, the tie breaker. Nine of A, eight of C
    // and eight of B follow each other, so the second page runs FL-05 to FL-23 in steps of three
    // and then FL-01, FL-04 and FL-07.
    for (int c : {0, 2, 1})
        for (int i = c; i < 25; i += 3) byName.push_back(numbers[static_cast<std::size_t>(i)]);
    Json reply = page(R"(,"sortfield":"khmc")", "2");
    EXPECT_EQ(documents(reply), std::vector<std::string>(byName.begin() + 10, byName.begin() + 20));
    reply = page(R"(,"sortfield":"khmc","orderby":"desc")", "1");
    // Descending turns the ties round too: the page starts at FL-22, the last of B, and ends with
    // FL-23 and FL-20 of C.
    EXPECT_EQ(documents(reply), std::vector<std::string>(byName.rbegin(), byName.rbegin() + 10));

    // By the head's product: SP-1 (position 1) before SP-3 (no entry... last).
    reply = page(R"(,"sortfield":"spmc")", "1", "30");
    // A page of 30 has room for all 25, so sorting by the product's name may lose none.
    EXPECT_EQ(documents(reply).size(), 25u);
}

TEST_F(RebateListTest, FiltersSelectTheDocuments) {
    struct Case {
        const char* what;
        std::string extra;
        std::int64_t total;
    };
    // The sale's type gives 0 although a sale lies in the range, since the type asked for is added
    // to the fixed condition on 103 and 104 and does not replace it. A and SP-3 meet where i is a
    // multiple of 12: 0, 12 and 24.
    const std::vector<Case> cases = {
        {"goods rebates", R"(,"djtypebh":"103")", 13},
        {"cash rebates, quoted", R"(,"djtypebh":"'104'")", 12},
        {"a sale's type", R"(,"djtypebh":"201")", 0},
        {"one customer", R"(,"khdm":"KH-C")", 8},
        {"the head's product", R"(,"spdm":"SP-3")", 7},
        {"a customer and a product", R"(,"khdm":"KH-A","spdm":"SP-3")", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Size 30 keeps every match on one page, so the rows can be counted against total.
        const Json reply = page(c.extra + R"(,"sortfield":"djdate")", "1", "30");
        EXPECT_EQ(reply.I("total"), c.total) << reply.dump();
        EXPECT_EQ(static_cast<std::int64_t>(documents(reply).size()), c.total);
    }
    // Both ends of the range count, and without a sort field djdate is the default.
    Json reply = call("GetList", R"({"sdate":"2024-01-10","edate":"2024-01-12","page":"1","Rows":"10"})");
    EXPECT_EQ(documents(reply), (std::vector<std::string>{"FL-08", "FL-09", "FL-10"})) << "by date without sort field";
}

TEST_F(RebateListTest, PagesAskedWronglyAndListsOfNothing) {
    // A page or size below 1, or no number, is the first page of 20; the
    // reply echoes the page as a number and answers the size 0 for one that
    // is no number.
    struct Asked {
        std::string number, size;
        std::int64_t page, rows;
    };
    // The answered values can differ from the page served: "2" with size "0" echoes page 2 yet
    // lists the first 20. A page that is no number gives 0 for the size as well, even beside a
    // valid "10".
    for (const Asked& asked : {Asked{"0", "10", 0, 20}, Asked{"2", "0", 2, 20}, Asked{"x", "10", 0, 0},
                               Asked{"1", "ten", 1, 0}, Asked{"", "", 0, 0}}) {
        SCOPED_TRACE(asked.number + "/" + asked.size);
        const Json reply = page(R"(,"sortfield":"djdate")", asked.number, asked.size);
        EXPECT_EQ(reply.I("page"), asked.page);
        EXPECT_EQ(reply.I("Rows"), asked.rows);
        EXPECT_EQ(documents(reply), slice(0, 20));
    }
    // The sort field is matched against the sortable columns, so text that is none of them is
    // refused as bad input and never reaches the query.
    const std::vector<testkit::Answer> answers = {
        {"no dates", "GetList", R"({"page":"1","Rows":"10"})", 2, "传入数据格式错误"},
        {"no JSON", "GetList", "{", 2, "传入数据格式错误"},
        {"a sort field that is no column", "GetList",
         R"({"sdate":"2024-01-01","edate":"2024-12-31","sortfield":"id desc; --"})", 2, "传入数据格式错误"},
        {"nothing in the range", "GetList", R"({"sdate":"2023-01-01","edate":"2023-12-31","sortfield":"djdate"})", 0,
         " "},
    };
    for (const auto& row : answers) expectAnswer(row);

    const Json config = call("GetTableConfig", "");
    const Json* columns = config.find("colModel");
    ASSERT_TRUE(columns && columns->isArray()) << config.dump();
    EXPECT_EQ(columns->size(), 15u);
    // Actions the module does not list in serves answer an empty text.
    for (const char* action : {"Add", "Edit", "Delete", "GetSingle", "GetTreeList"})
        EXPECT_EQ(callText(action, "{}"), "") << action;

    // The heads can still be read, so the failure arises in the second query, for the lines, and
    // must answer the list's own message. It comes last because no list with documents works after
    // it.
    ASSERT_TRUE(exec("ALTER TABLE t03a02 RENAME TO t03a02_away"));
    const Json reply = page(R"(,"sortfield":"djdate")");
    EXPECT_EQ(reply.I("ReturnCode"), 1) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得失败");
}

}  // namespace
