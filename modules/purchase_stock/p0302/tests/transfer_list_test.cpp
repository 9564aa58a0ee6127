// The transfer list driven through the dispatch as the list page calls it,
// over transfers entered through the transfer module.
#include <gtest/gtest.h>

#include <cmath>

#include <set>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/purchase_stock/stock_testing/stock_book.h"

using namespace orvo;

namespace {

// Checks the list and delete actions of Tp0302 against a year of known transfers. SetUp writes the
// transfers with Tp030201's Add, inserts one head without lines and clears the shared
// DjChangeRequest, so every test starts from 25 heads and no pending cost request. The list tests
// send a request through call and compare the reply either with SQL over t03a10 and t03a11 or with
// figures worked out from the SetUp loop. Changing that loop therefore shifts the expected counts,
// sums, numbers and dates in the tests below.
class TransferListTest : public stocktest::StockBook {
protected:
    TransferListTest() : StockBook("Tp0302", {"Plug_p030201", "Plug_p0302"}) {}

    void SetUp() override {
        StockBook::SetUp();
        // 24 transfers, two a month in 2024: between warehouses out of CK-B,
        // CK-D and CK-N in turn, every fourth one into a customer instead
        // (KH-A, KH-B, KH-C in turn); every third one also moves SP-3.
        for (int i = 0; i < 24; ++i) {
            // i / 2 gives the month and the parity of i the day: i = 3 is 2024-02-20, i = 22 is
            // 2024-12-05. No two transfers share a date, so a one-day range picks out a single
            // one.
            const std::string date = "2024-" + two(i / 2 + 1) + "-" + two(i % 2 ? 20 : 5);
            const char* from = i % 3 == 0 ? "CK-B" : (i % 3 == 1 ? "CK-D" : "CK-N");
            const bool intoCustomer = i % 4 == 3;
            // i = 3, 7 and 11 go to KH-A, KH-B and KH-C, and 15, 19 and 23 repeat them. The other
            // transfers go to CK-B, or to CK-D when they leave CK-B, so source and destination
            // always differ.
            const std::string to = intoCustomer ? std::vector<std::string>{"KH-A", "KH-B", "KH-C"}[(i / 4) % 3]
                                                : (from == std::string("CK-B") ? "CK-D" : "CK-B");
            // A transfer's quantities add up to i + 1.5, plus 2 when SP-3 is moved; the halves
            // make the rounding of yksl visible.
            std::string lines = R"({"spdm":"SP-1","a1":")" + std::to_string(i + 1) + R"("},{"spdm":"SP-2","a1":"0.5"})";
            if (i % 3 == 0) lines += R"(,{"spdm":"SP-3","a1":"2"})";
            const Json reply = call("Tp030201", "Add", transfer(intoCustomer ? "602" : "601", date, from, to, lines,
                                                                R"(,"bz":"备注)" + std::to_string(i) + "\""));
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        }
        // A head whose lines were all deleted.
        ASSERT_TRUE(insert("t03a10", {{"djbh", "YKD-20240615-001"}, {"djtypebh", "601"}, {"djdate", "2024-06-15"},
                                      {"outckdm", "CK-D"}, {"inckkhdm", "CK-N"}, {"a1", ""}, {"spdm", ""}}));
        // The distribution transfers above asked for a cost run when they were saved; without this
        // clear the delete test could find a request that its own delete did not make.
        DjChangeRequest.clear();
    }

    static std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    // The filters are pasted in behind the Rows member, so they have to start with a comma. The
    // default size of 100 holds all 25 transfers on one page.
    Json page(const std::string& filters, int number = 1, int size = 100) {
        return call("GetList", R"({"page":)" + std::to_string(number) + R"(,"Rows":)" + std::to_string(size) +
                                   filters + "}");
    }
    static constexpr char kYear[] = R"(,"sdate":"2024-01-01","edate":"2024-12-31")";
};

TEST_F(TransferListTest, FiltersSelectTheTransfersAndTheTotalFollowsThem) {
    struct Case {
        const char* what;
        std::string filters;
        std::string where;  // the same selection over the tables
    };
    // Each case pairs a request with an SQL condition that must select the same heads. _KH-G
    // covers KH-A and KH-B but not KH-C, so the group case finds 4 transfers (i = 3, 7, 15 and 19)
    // out of the 6 that go to customers.
    const std::vector<Case> cases = {
        {"the year", kYear, "djdate BETWEEN '2024-01-01' AND '2024-12-31'"},
        {"the first quarter", R"(,"sdate":"2024-01-01","edate":"2024-03-31")",
         "djdate BETWEEN '2024-01-01' AND '2024-03-31'"},
        {"one day, both ends included", R"(,"sdate":"2024-02-05","edate":"2024-02-05")", "djdate = '2024-02-05'"},
        {"distribution transfers", std::string(kYear) + R"(,"yklxdm":"602")", "djtypebh = '602'"},
        {"one source", std::string(kYear) + R"(,"outckdm":"CK-D")", "outckdm = 'CK-D'"},
        {"one destination", std::string(kYear) + R"(,"inckkhdm":"KH-C")", "inckkhdm = 'KH-C'"},
        {"a customer group", std::string(kYear) + R"(,"inckkhdm":"_KH-G")", "inckkhdm IN ('KH-A', 'KH-B')"},
        {"a product anywhere in the list", std::string(kYear) + R"(,"spdm":"SP-3")", "instr(a1, 'SP-3') > 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.filters);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const auto n = count("t03a10", c.where);
        // A condition that matches no row would prove nothing about its filter.
        ASSERT_GT(n, 0);
        EXPECT_EQ(reply.I("total"), n);
        EXPECT_EQ(static_cast<std::int64_t>(records(reply).size()), n);
        // All lines of the selected transfers count, not just those of the filtered product: with
        // SP-3 the sum still includes SP-1 and SP-2. nearbyint is used here as in the module, so
        // both sides round a half alike.
        EXPECT_EQ(reply.I("yksl"), std::nearbyint(std::stod(value("SELECT total(a1) FROM t03a11 WHERE djbh IN "
                                                                  "(SELECT djbh FROM t03a10 WHERE " + c.where + ")"))));
    }
    // The quantity is answered as a whole number, a half going to the even
    // one: 3.5 (1 + 0.5 + 2) is 4, 2.5 (2 + 0.5) is 2.
    for (const auto& [day, whole] : {std::pair<std::string, std::int64_t>{"2024-01-05", 4}, {"2024-01-20", 2}}) {
        SCOPED_TRACE(day);
        const Json reply = page(R"(,"sdate":")" + day + R"(","edate":")" + day + R"(")");
        // The type is checked beside the value because the module casts the rounded double to
        // std::int64_t before it goes into the reply.
        EXPECT_EQ(reply.find("yksl")->type(), Json::Type::Integer) << reply.dump();
        EXPECT_EQ(reply.I("yksl"), whole);
    }
    // The head without lines is listed with quantity 0.
    const Json reply = page(R"(,"sdate":"2024-06-15","edate":"2024-06-15")");
    // The loop uses the 5th and the 20th, so 15 June holds just the head inserted by hand.
    ASSERT_EQ(records(reply).size(), 1u);
    // SQLite's total() gives 0 for a head without lines, where sum() would give null.
    EXPECT_EQ(records(reply)[0].S("a1"), "0");
    EXPECT_EQ(records(reply)[0].S("yklxmc"), "移库");
}

TEST_F(TransferListTest, PagesCutOneOrderAndNamesFillTheRows) {
    // Without a sort field the list keeps its default order (entry order)
    // and the pages together are the whole list once.
    std::vector<std::string> seen;
    // 25 rows in pages of 10 come as 10, 10, 5 and none. The fourth page still reports total 25
    // and a quantity, because both belong to the whole selection and not to the page.
    for (int n = 1; n <= 4; ++n) {
        const Json reply = call("GetList", R"({"page":)" + std::to_string(n) + R"(,"Rows":10)" + kYear + "}");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.I("total"), 25);
        EXPECT_EQ(reply.I("Rows"), 10);
        for (const auto& number : column(reply, "djbh")) seen.push_back(number);
        if (n == 3) {
            EXPECT_EQ(records(reply).size(), 5u);
        }
        if (n == 4) {
            EXPECT_TRUE(records(reply).empty()) << "a page beyond the last one";
            EXPECT_GT(reply.D("yksl"), 0);
        }
    }
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen.front(), "YKD-20240105-001");
    // 25 entries with 25 distinct numbers show that no row was repeated or skipped between pages.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 25u);

    // A page that is no number gives the first page of 20 rows; a page or
    // size below 1 selects nothing.
    Json reply = call("GetList", R"({"page":"abc","Rows":10)" + std::string(kYear) + "}");
    // Rows is a valid 10 here, but ReadPage takes page and size as a pair, so one bad value
    // replaces both.
    EXPECT_EQ(records(reply).size(), 20u);
    EXPECT_EQ(reply.I("page"), 1);
    EXPECT_EQ(reply.I("Rows"), 20);
    // These return before any query runs, with the same reply as a search without a hit.
    for (const auto& [number, size] : {std::pair<int, int>{0, 10}, {1, 0}, {-1, 10}}) {
        reply = page(kYear, number, size);
        EXPECT_EQ(reply.I("ReturnCode"), 0) << number << "/" << size;
        EXPECT_EQ(reply.S("MSG"), " ") << number << "/" << size;
        EXPECT_EQ(reply.S("Records"), "{}") << number << "/" << size;
        EXPECT_EQ(reply.I("total"), 0) << number << "/" << size;
    }

    // By source warehouse name through the sort index: 北仓 (CK-B) before
    // 东仓 (CK-D); 南仓 has no sort-index row and still shows, first
    // ascending.
    reply = page(std::string(kYear) + R"(,"sortfield":"outckmc","orderby":"asc")");
    auto names = column(reply, "outckmc");
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names.front(), "南仓");
    EXPECT_EQ(names.back(), "东仓");
    reply = page(std::string(kYear) + R"(,"sortfield":"outckmc","orderby":"desc")");
    EXPECT_EQ(column(reply, "outckmc").front(), "东仓");
    // Two transfers reach 24.5: i = 21 with 22 + 0.5 + 2 and i = 23 with 24 + 0.5, so the check
    // holds whichever comes first. The sort has to be numeric, since as text 9.5 would rank above
    // 24.5.
    reply = page(std::string(kYear) + R"(,"sortfield":"a1","orderby":"desc")", 1, 1);
    EXPECT_EQ(records(reply).at(0).S("a1"), "24.5");

    // Names, the product list and the remark.
    reply = page(R"(,"sdate":"2024-02-20","edate":"2024-02-20")");
    // This is i = 3, a distribution transfer from CK-B to KH-A with 4 + 0.5 + 2 = 6.5.
    ASSERT_EQ(records(reply).size(), 1u);
    const Json row = records(reply)[0];
    EXPECT_EQ(row.S("yklxmc"), "配送移库");
    EXPECT_EQ(row.S("outckmc"), "北仓");
    EXPECT_EQ(row.S("inckkhmc"), "北京医药");
    // The stored code list has a backslash after each code, while the names that replace it in
    // spmc have backslashes only between them.
    EXPECT_EQ(row.S("spdms"), "SP-1\\SP-2\\SP-3\\");
    EXPECT_EQ(row.S("spmc"), "阿莫西林\\布洛芬\\头孢");
    EXPECT_EQ(row.S("bz"), "备注3");
    EXPECT_EQ(row.S("a1"), "6.5");
}

TEST_F(TransferListTest, EmptyAndBadRequests) {
    // An empty date is answered as a search without result, not as malformed input, because
    // GetList tests for it before it checks the format.
    Json reply = page(R"(,"sdate":"","edate":"2024-12-31")");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    EXPECT_EQ(reply.S("Records"), "{}");
    EXPECT_TRUE(reply.has("rows"));
    EXPECT_TRUE(reply.has("fpjehj"));
    reply = page(R"(,"sdate":"2030-01-01","edate":"2030-12-31")");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), " ");
    EXPECT_EQ(reply.I("total"), 0);
    // bz is a column of the list but is missing from both the sortable and the name-sorted fields,
    // so sorting by it is refused just like the made-up field. The last request fails on month 13.
    for (const std::string& bad :
         {std::string("no json"), std::string(R"({"page":1,"Rows":10)") + kYear + R"(,"sortfield":"a1;drop"})",
          std::string(R"({"page":1,"Rows":10)") + kYear + R"(,"sortfield":"bz"})",
          std::string(R"({"page":1,"Rows":10,"sdate":"2024-13-01","edate":"2024-12-31"})")}) {
        SCOPED_TRACE(bad);
        reply = call("GetList", bad);
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        EXPECT_EQ(reply.S("MSG"), "传入数据格式错误");
    }
}

TEST_F(TransferListTest, DeletesWholeTransfersNothingLinksTo) {
    const std::string linked = value("SELECT djbh FROM t03a10 ORDER BY id");
    // The link carries the document's number and a key that belongs to no line, so the refusal
    // rests on the number alone.
    ASSERT_TRUE(insert("t01a25", {{"djbh", linked}, {"mxguid", "ANY"}, {"a1", 1.0}}));
    // The head without lines has the highest id, so the subquery is needed to skip it. The last
    // 601 with lines is then i = 22, as i = 23 is a distribution transfer.
    const std::string free =
        value("SELECT djbh FROM t03a10 WHERE djtypebh = '601' AND djbh IN (SELECT djbh FROM t03a11) ORDER BY id DESC");
    ASSERT_EQ(value("SELECT djdate FROM t03a10 WHERE djbh = ?", {free}), "2024-12-05");
    // The rows run in order against the same data, and the one delete that succeeds comes last.
    const std::vector<testkit::Answer> answers = {
        {"a linked transfer", "Delete", R"({"djbh":")" + linked + R"("})", 4, "该记录已经被引用!"},
        {"no number", "Delete", R"({"djbh":""})", 2, "传入数据格式错误"},
        {"an unknown number", "Delete", R"({"djbh":"YKD-19990101-001"})", 1, "删除失败！"},
        {"a purchase number", "Delete", R"({"djbh":"CGD-20240101-001"})", 1, "删除失败！"},
        {"a free transfer", "Delete", R"({"djbh":")" + free + R"("})", 0, "删除成功！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t03a10", "djbh = ?", {linked}), 1);
    EXPECT_EQ(count("t03a10", "djbh = ?", {free}), 0);
    EXPECT_EQ(count("t03a11", "djbh = ?", {free}), 0);
    EXPECT_EQ(count("t03a10"), 24);
    // A transfer between warehouses asks for the costs as well.
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-12-05");
}

}  // namespace
