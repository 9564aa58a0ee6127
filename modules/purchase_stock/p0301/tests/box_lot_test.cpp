// The box and lot list driven through the dispatch as its page calls it,
// over a stock opening, purchase receipts, transfers and a loss entered
// through their modules; and the view BoxAndlotNO it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "modules/purchase_stock/stock_testing/stock_book.h"

using namespace orvo;

namespace {

class BoxLotTest : public stocktest::StockBook {
protected:
    BoxLotTest()
        : StockBook("Tp0301", {"Plug_p0301", "Plug_p010101", "Plug_p030201", "Plug_p030301"}) {}

    void SetUp() override {
        StockBook::SetUp();
        seedOpening("QC-1", "CK-B", "SP-1", 10, 2);
        seedOpening("QC-2", "CK-D", "SP-2", 4, 5);
        // Receipts of March into CK-B: SP-1 20, SP-2 6, and in April SP-1 5.
        addReceipt("2024-03-02", R"({"spdm":"SP-1","a1":"20","a2":"3"},{"spdm":"SP-2","a1":"6","a2":"9"})");
        addReceipt("2024-04-02", R"({"spdm":"SP-1","a1":"5","a2":"3"})");
        // A transfer of 7 SP-1 from CK-B to CK-D and one of 2 SP-2 into a
        // customer's stock; a loss of 8 SP-1 in CK-B.
        ASSERT_EQ(call("Tp030201", "Add", transfer("601", "2024-03-10", "CK-B", "CK-D", R"({"spdm":"SP-1","a1":"7"})"))
                      .I("ReturnCode"),
                  0);
        ASSERT_EQ(call("Tp030201", "Add", transfer("602", "2024-03-12", "CK-B", "KH-A", R"({"spdm":"SP-2","a1":"2"})"))
                      .I("ReturnCode"),
                  0);
        ASSERT_EQ(call("Tp030301", "Add",
                       adjustment("2024-03-15", R"({"spdm":"SP-1","a1":"8","a2":"3","khdm":"KH-C"})"))
                      .I("ReturnCode"),
                  0);
        // 3 of the loss and the whole April receipt are linked already.
        keys["loss"] = value("SELECT mxguid FROM t03a13");
        keys["april"] = value("SELECT l.mxguid FROM t02a02 l JOIN t02a01 h USING (djbh) WHERE h.djdate = '2024-04-02'");
        ASSERT_TRUE(insert("t01a25", {{"djbh", "BSD-20240315-001"}, {"mxguid", keys["loss"]}, {"a1", 2.0}}));
        ASSERT_TRUE(insert("t01a25", {{"djbh", "BSD-20240315-001"}, {"mxguid", keys["loss"]}, {"a1", 1.0}}));
        ASSERT_TRUE(insert("t01a25", {{"djbh", "CGD-20240402-001"}, {"mxguid", keys["april"]}, {"a1", 5.0}}));
    }

    void addReceipt(const std::string& date, const std::string& lines) {
        const Json reply = call("Tp010101", "Add",
                                R"({"djbh":")" + date + R"(","djdate":")" + date +
                                    R"(","gysdm":"GYS-1","zydm":"ZY-1","ckdm":"CK-B","Records":[)" + lines + "]}");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }

    Json page(const std::string& filters, int number = 1, int size = 100) {
        return call("GetList", R"({"page":")" + std::to_string(number) + R"(","Rows":")" + std::to_string(size) +
                                   R"(","orderby":"asc")" + filters + "}");
    }

    // "djlx rksl cksl glsl ckdm" of every row of a reply.
    static std::vector<std::string> shown(const Json& reply) {
        std::vector<std::string> out;
        for (const auto& row : records(reply))
            out.push_back(row.S("djlx") + " " + row.S("spdm") + " " + row.S("rksl") + " " + row.S("cksl") + " " +
                          row.S("glsl") + " " + row.S("ckdm"));
        return out;
    }
};

TEST_F(BoxLotTest, TheViewHoldsEachStockLineOnceWithItsLinkedQuantity) {
    DataSet view = rows("SELECT djtypebh, spdm, sl, ckkhdm, glxl FROM BoxAndlotNO ORDER BY djdate, djtypebh, spdm");
    std::vector<std::string> lines;
    for (view.first(); !view.eof(); view.next())
        lines.push_back(view.field("djtypebh").asString() + " " + view.field("spdm").asString() + " " +
                        view.field("sl").asString() + " " + view.field("ckkhdm").asString() + " " +
                        view.field("glxl").asString());
    EXPECT_EQ(lines, (std::vector<std::string>{"001 SP-1 10 CK-B 0", "001 SP-2 4 CK-D 0", "101 SP-1 20 CK-B 0",
                                               "101 SP-2 6 CK-B 0", "601 SP-1 -7 CK-B 0", "602 SP-2 -2 CK-B 0",
                                               "701 SP-1 -8 CK-B 3", "101 SP-1 5 CK-B 5"}));
}

TEST_F(BoxLotTest, LinesShowWhatIsStillToLink) {
    // March, ordered by date: the openings first whatever the range, then
    // the lines that move a warehouse's stock.
    Json reply = page(R"(,"sdate":"2024-03-01","edate":"2024-03-31","sortfield":"djdate")");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    const std::vector<std::string> march = {"001 SP-1 10 -1 10 CK-B", "001 SP-2 4 -1 4 CK-D",
                                            "101 SP-1 20 -1 20 CK-B", "101 SP-2 6 -1 6 CK-B",
                                            "601 SP-1 -1 7 7 CK-B",   "602 SP-2 -1 2 2 CK-B",
                                            "701 SP-1 -1 8 5 CK-B"};
    auto got = shown(reply);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, march);
    EXPECT_EQ(column(reply, "djdate").front(), "") << "openings show no date";
    EXPECT_EQ(reply.S("total"), "7");
    EXPECT_EQ(reply.S("zrksl"), "40");
    EXPECT_EQ(reply.S("zcksl"), "17");
    const Json loss = records(reply).back();
    EXPECT_EQ(loss.S("djbh"), "BSD-20240315-001");
    EXPECT_EQ(loss.S("lxmc"), "报损单");
    EXPECT_EQ(loss.S("wldwmc"), "上海医药");
    EXPECT_EQ(loss.S("spmc"), "阿莫西林");
    EXPECT_EQ(loss.S("ckmc"), "北仓");
    EXPECT_EQ(loss.S("zbmxguid"), keys["loss"]);
    EXPECT_EQ(records(reply).at(2).S("wldwmc"), "华东医药");

    struct Case {
        const char* what;
        std::string filters;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"one product", R"(,"spdm":"SP-2")", {"001 SP-2 4 -1 4 CK-D", "101 SP-2 6 -1 6 CK-B", "602 SP-2 -1 2 2 CK-B"}},
        {"one type", R"(,"djlx":"701")", {"701 SP-1 -1 8 5 CK-B"}},
        {"one warehouse", R"(,"ckdm":"CK-D")", {"001 SP-2 4 -1 4 CK-D"}},
        {"one partner", R"(,"wldwdm":"KH-C")", {"701 SP-1 -1 8 5 CK-B"}},
        {"a customer group", R"(,"wldwdm":"_KH-G")", {"602 SP-2 -1 2 2 CK-B"}},
        {"only what is left to link", R"(,"isShowAll":"TRUE","spdm":"SP-1","edate":"2024-04-30")",
         {"001 SP-1 10 -1 10 CK-B", "101 SP-1 20 -1 20 CK-B", "601 SP-1 -1 7 7 CK-B", "701 SP-1 -1 8 5 CK-B"}},
        {"every line", R"(,"isShowAll":"false","spdm":"SP-1","edate":"2024-04-30")",
         {"001 SP-1 10 -1 10 CK-B", "101 SP-1 20 -1 20 CK-B", "101 SP-1 5 -1 0 CK-B", "601 SP-1 -1 7 7 CK-B",
          "701 SP-1 -1 8 5 CK-B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string filters = c.filters;
        if (filters.find("edate") == std::string::npos) filters += R"(,"edate":"2024-03-31")";
        reply = page(R"(,"sdate":"2024-03-01","sortfield":"djdate")" + filters);
        got = shown(reply);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.rows);
        EXPECT_EQ(reply.S("total"), std::to_string(c.rows.size()));
    }
}

TEST_F(BoxLotTest, PagesCutOneOrder) {
    // Every line and opening, pages of 3 in date order and back: the pages
    // together are the list once, and without a direction it runs backwards.
    std::vector<std::string> forward;
    for (int n = 1; n <= 3; ++n) {
        const Json reply = page(R"(,"sdate":"2024-01-01","edate":"2024-12-31","sortfield":"djdate")", n, 3);
        EXPECT_EQ(reply.S("total"), "8");
        for (const auto& key : column(reply, "zbmxguid")) forward.push_back(key);
    }
    ASSERT_EQ(forward.size(), 8u);
    EXPECT_EQ(std::set<std::string>(forward.begin(), forward.end()).size(), 8u);
    Json reply = call("GetList", R"({"page":1,"Rows":8,"sdate":"2024-01-01","edate":"2024-12-31","sortfield":"djdate"})");
    std::vector<std::string> backward = column(reply, "zbmxguid");
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
    // Without a sort field: the default order; by product name, a line whose
    // product has no sort-index row still shows, first ascending.
    reply = call("GetList", R"({"page":1,"Rows":100,"sdate":"2024-01-01","edate":"2024-12-31"})");
    EXPECT_EQ(records(reply).size(), 8u);
    seedOpening("QC-3", "CK-N", "SP-3", 1, 1);
    reply = page(R"(,"sdate":"2024-01-01","edate":"2024-12-31","sortfield":"spmc")");
    EXPECT_EQ(column(reply, "spmc").front(), "头孢");
    EXPECT_EQ(column(reply, "spmc").back(), "布洛芬");
    EXPECT_EQ(records(reply).size(), 9u);
}

TEST_F(BoxLotTest, EveryOrderPagesTheWholeListOnce) {
    // Sales of their own table beside the openings, receipts, transfers and
    // the loss: a sale and a return on a day the receipts share, and a sale
    // from a customer's stock, which moves no warehouse and is not listed.
    const std::vector<std::vector<std::string>> sales = {{"XS-1", "201", "2024-03-02", "KH-A", "CK-B", "SP-2", "3"},
                                                         {"XS-2", "203", "2024-03-02", "KH-C", "CK-D", "SP-1", "1"},
                                                         {"XS-3", "202", "2024-03-20", "KH-B", "KH-A", "SP-1", "4"}};
    for (const auto& s : sales) {
        ASSERT_TRUE(insert("t03a01", {{"djbh", s[0]}, {"djtypebh", s[1]}, {"djdate", s[2]}, {"khdm", s[3]},
                                      {"ckkhdm", s[4]}}));
        ASSERT_TRUE(insert("t03a02", {{"mxguid", "G-" + s[0]}, {"djbh", s[0]}, {"spdm", s[5]}, {"a1", s[6]}}));
    }
    const std::string range = R"(,"sdate":"2024-01-01","edate":"2024-12-31")";
    const Json all = page(range);
    EXPECT_EQ(all.S("total"), "10");
    EXPECT_EQ(all.S("zrksl"), "46");
    EXPECT_EQ(all.S("zcksl"), "20");
    const auto types = column(all, "djlx");
    EXPECT_EQ(std::count(types.begin(), types.end(), "201"), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), "203"), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), "202"), 0);

    // Each order both ways: the whole list in one page runs in that order,
    // ties by mxkey, and pages of 3 (the later ones read from the end) put
    // together are that page.
    const std::set<std::string> numbers = {"rksl", "cksl", "glsl"};
    const std::set<std::string> names = {"spmc", "ckmc", "wldwmc"};
    auto lower = [](std::string text) {
        for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (const char* field : {"djbh", "djlx", "lxmc", "zbmxguid", "djdate", "wldwdm", "spdm", "rksl", "cksl", "glsl",
                              "ckdm", "spmc", "ckmc", "wldwmc"}) {
        for (const char* direction : {"asc", "desc"}) {
            SCOPED_TRACE(std::string(field) + " " + direction);
            const std::string order = R"(,"sortfield":")" + std::string(field) + R"(","orderby":")" + direction + "\"";
            auto listed = [&](int number, int size) {
                return call("GetList", R"({"page":")" + std::to_string(number) + R"(","Rows":")" +
                                           std::to_string(size) + "\"" + range + order + "}");
            };
            const std::vector<Json> whole = records(listed(1, 100));
            ASSERT_EQ(whole.size(), 10u);
            const bool descending = std::string(direction) == "desc";
            for (std::size_t i = 1; i < whole.size() && !names.contains(field); ++i) {
                const Json &a = whole[i - 1], &b = whole[i];
                int cmp = 0;
                if (numbers.contains(field)) {
                    const double x = std::stod(a.S(field)), y = std::stod(b.S(field));
                    cmp = x < y ? -1 : x > y ? 1 : 0;
                } else {
                    cmp = lower(a.S(field)).compare(lower(b.S(field)));
                }
                if (cmp == 0) cmp = a.S("mxkey").compare(b.S("mxkey"));
                EXPECT_TRUE(descending ? cmp > 0 : cmp < 0) << a.dump() << " then " << b.dump();
            }
            std::vector<std::string> paged;
            for (int number = 1; number <= 4; ++number) {
                const Json reply = listed(number, 3);
                EXPECT_EQ(reply.S("total"), "10");
                for (const auto& row : records(reply)) paged.push_back(row.dump());
            }
            std::vector<std::string> once;
            for (const auto& row : whole) once.push_back(row.dump());
            EXPECT_EQ(paged, once);
        }
    }

    // A range from the openings' date lists the openings twice (once as
    // openings, once as lines of the range): pages still put together the
    // whole list, each copy once.
    const auto openings = [](const std::vector<Json>& rows) {
        return std::count_if(rows.begin(), rows.end(), [](const Json& row) { return row.S("djlx") == "001"; });
    };
    const std::string fromOpenings = R"(,"sdate":"1900-01-01","edate":"2024-12-31","sortfield":"djdate")";
    const std::vector<Json> whole = records(page(fromOpenings, 1, 100));
    ASSERT_GT(openings(records(all)), 0);
    EXPECT_EQ(openings(whole), 2 * openings(records(all)));
    std::vector<std::string> once, paged;
    for (const auto& row : whole) once.push_back(row.dump());
    for (int number = 1; (number - 1) * 3 < static_cast<int>(whole.size()); ++number)
        for (const auto& row : records(page(fromOpenings, number, 3))) paged.push_back(row.dump());
    EXPECT_EQ(paged, once);
}

// A list without a product, partner or what-is-left filter is counted from
// the lines' stored days and months, and its pages by date placed by them
// (ranges within a month, over two months, and holding months whole). Its
// replies are those read with the stored days and months swapped for views
// that give each line as a row of its own, on the book as saved and after
// each write that
// moves lines between days, types and warehouses, or in and out of the
// list, whoever makes it; quantities of fractions of a unit make sums whose
// order of adding shows.
TEST_F(BoxLotTest, StoredDaysAnswerAsTheLines) {
    addReceipt("2024-03-20", R"({"spdm":"SP-2","a1":"0.1","a2":"1"},{"spdm":"SP-2","a1":"0.2","a2":"1"},)"
                             R"({"spdm":"SP-1","a1":"0.7","a2":"1"})");
    const std::vector<std::vector<std::string>> sales = {{"XS-1", "201", "2024-03-02", "CK-B", "SP-2", "3"},
                                                         {"XS-2", "203", "2024-03-20", "CK-D", "SP-1", "1.5"},
                                                         {"XS-3", "202", "2024-04-11", "CK-B", "SP-1", "4"}};
    for (const auto& s : sales) {
        ASSERT_TRUE(insert("t03a01", {{"djbh", s[0]}, {"djtypebh", s[1]}, {"djdate", s[2]}, {"khdm", "KH-A"},
                                      {"ckkhdm", s[3]}}));
        ASSERT_TRUE(insert("t03a02", {{"mxguid", "G-" + s[0]}, {"djbh", s[0]}, {"spdm", s[4]}, {"a1", s[5]}}));
    }

    // The three small lines of the receipt receive 1 in all.
    const Json receipts = page(R"(,"sdate":"2024-03-20","edate":"2024-03-20","djlx":"101")");
    EXPECT_EQ(receipts.S("total"), "3");
    EXPECT_EQ(receipts.S("zrksl"), "1");

    std::vector<std::string> requests;
    for (const char* range : {R"("sdate":"2024-01-01","edate":"2024-12-31")", R"("sdate":"2024-03-02","edate":"2024-03-20")",
                              R"("sdate":"2024-03-11","edate":"2024-04-30")", R"("sdate":"2024-02-10","edate":"2024-04-05")"})
        for (const char* filter : {"", R"(,"djlx":"101")", R"(,"ckdm":"ck-b")", R"(,"djlx":"202","ckdm":"CK-B")"})
            for (const char* pageAndOrder : {R"("page":"1","sortfield":"djdate","orderby":"asc")",
                                             R"("page":"3","sortfield":"djdate","orderby":"asc")",
                                             R"("page":"2","sortfield":"djdate")"})
                requests.push_back(std::string("{") + pageAndOrder + R"(,"Rows":"2",)" + range + filter + "}");
    const auto replies = [&] {
        std::vector<std::string> texts;
        for (const auto& request : requests) texts.push_back(callText("GetList", request));
        return texts;
    };
    // The stored days and months both swapped for views of the lines, a row
    // a line (the months' rows named by their days' first seven characters).
    const auto linesReplies = [&] {
        EXPECT_TRUE(exec("ALTER TABLE box_lot_day_totals RENAME TO kept_box_lot_day_totals"));
        EXPECT_TRUE(exec("ALTER TABLE box_lot_month_totals RENAME TO kept_box_lot_month_totals"));
        std::string lines;
        for (const char* part : {"BoxLotPurchaseLines", "BoxLotTransferLines", "BoxLotSaleLines", "BoxLotAdjustmentLines"})
            lines += std::string(lines.empty() ? "" : " UNION ALL ") +
                     "SELECT djdate, djtypebh, ckkhdm, 1 AS n, CASE WHEN sl > 0 THEN sl ELSE 0.0 END AS rk, "
                     "CASE WHEN sl < 0 THEN 0 - sl ELSE 0.0 END AS ck, 0.0 AS rk_low, 0.0 AS ck_low FROM " + part;
        EXPECT_TRUE(exec("CREATE VIEW box_lot_day_totals AS " + lines));
        EXPECT_TRUE(exec("CREATE VIEW box_lot_month_totals AS SELECT substr(djdate, 1, 7) AS months, djtypebh, "
                         "ckkhdm, n, rk, ck, rk_low, ck_low FROM box_lot_day_totals"));
        auto texts = replies();
        EXPECT_TRUE(exec("DROP VIEW box_lot_month_totals"));
        EXPECT_TRUE(exec("DROP VIEW box_lot_day_totals"));
        EXPECT_TRUE(exec("ALTER TABLE kept_box_lot_day_totals RENAME TO box_lot_day_totals"));
        EXPECT_TRUE(exec("ALTER TABLE kept_box_lot_month_totals RENAME TO box_lot_month_totals"));
        return texts;
    };
    const std::string receipt = value("SELECT djbh FROM t02a01 WHERE djdate = '2024-03-20'");
    const std::string transfer = value("SELECT djbh FROM t03a10 WHERE djtypebh = '601'");
    struct Write {
        const char* what;
        std::string sql;
    };
    const std::vector<Write> writes = {
        {"nothing written yet", "SELECT 1"},
        {"a receipt's date", "UPDATE t02a01 SET djdate = '2024-04-30' WHERE djbh = '" + receipt + "'"},
        {"a receipt turned into a return", "UPDATE t02a01 SET djtypebh = '102' WHERE djbh = '" + receipt + "'"},
        {"a receipt's warehouse", "UPDATE t02a01 SET ckdm = 'CK-D' WHERE djbh = '" + receipt + "'"},
        {"a line's quantity", "UPDATE t02a02 SET a1 = 0.3 WHERE a1 = 0.2"},
        {"a line moved to another head", "UPDATE t03a02 SET djbh = 'XS-1' WHERE djbh = 'XS-3'"},
        {"a sale's number, leaving its lines without a head", "UPDATE t03a01 SET djbh = 'XS-9' WHERE djbh = 'XS-2'"},
        {"a transfer's source warehouse and date",
         "UPDATE t03a10 SET outckdm = 'CK-D', djdate = '2024-03-11' WHERE djbh = '" + transfer + "'"},
        {"a loss's type", "UPDATE t03a12 SET djtypebh = '702'"},
        {"a loss's line deleted", "DELETE FROM t03a13"},
        {"a transfer deleted", "DELETE FROM t03a10 WHERE djbh = '" + transfer + "'"},
        {"a warehouse removed", "DELETE FROM t01a09 WHERE ckdm = 'CK-D'"},
        {"a document type removed", "DELETE FROM t01a24 WHERE djtypebh = '202'"},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(exec(w.sql));
        const auto stored = replies();
        ASSERT_EQ(value("SELECT count(*) FROM analysis_totals_stale WHERE family = 'boxlots'"), "0");
        ASSERT_EQ(value("SELECT count(*) > 0 FROM box_lot_day_totals"), "1");
        const auto lines = linesReplies();
        for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(stored[i], lines[i]) << requests[i];
    }
}

TEST_F(BoxLotTest, BadRequestsAndTheTypeList) {
    const std::vector<testkit::Answer> answers = {
        {"no page", "GetList", R"({"Rows":"10","sdate":"2024-01-01","edate":"2024-12-31"})", 0, "传入数据格式错误"},
        {"no dates", "GetList", R"({"page":"1","Rows":"10","sdate":""})", 0, "传入数据格式错误"},
        {"a page that is no number", "GetList", R"({"page":"x","Rows":"10","sdate":"2024-01-01","edate":"2024-12-31"})",
         0, "传入数据格式错误"},
        {"a sort field that is no column", "GetList",
         R"({"page":"1","Rows":"10","sdate":"2024-01-01","edate":"2024-12-31","sortfield":"sl) --"})", 0,
         "传入数据格式错误"},
        {"no JSON", "GetList", "no json", 0, "传入数据格式错误"},
        {"nothing in the range but openings of another product", "GetList",
         R"({"page":"1","Rows":"10","sdate":"2030-01-01","edate":"2030-12-31","spdm":"SP-3"})", 0, "没有信息返回"},
    };
    for (const auto& row : answers) {
        const Json reply = expectAnswer(row);
        EXPECT_EQ(reply.S("total"), "0") << row.what;
        EXPECT_EQ(reply.S("Records"), "{}") << row.what;
    }

    const Json reply = call("DoOthers", "");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    const auto types = column(reply, "dm");
    EXPECT_EQ(types, (std::vector<std::string>{"001", "101", "102", "103", "201", "202", "203", "601", "602", "701",
                                               "702", "703"}));
    EXPECT_EQ(records(reply).at(0).S("mc"), "库存期初");
}

}  // namespace
