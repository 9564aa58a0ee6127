// The purchase trend driven through the dispatch as its page calls it, over
// a small book of receipts across 2014 and 2015 stored as the receipt
// module stores them, with a return and a rebate beside them that must
// never count.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

struct Line {
    std::string spdm;
    std::optional<double> quantity, price;
};

class PurchaseTrendTest : public testkit::ModuleTest {
protected:
    explicit PurchaseTrendTest(std::vector<std::string> packages = {"Plug_p0115"})
        : ModuleTest("Tp0115", std::move(packages)) {}

    void SetUp() override {
        ModuleTest::SetUp();
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"GYS-A", "安康医药"}, {"GYS-B", "博济药业"}, {"GYS-C", "长城制药"}})
            ASSERT_TRUE(insert("t01a01", {{"gysdm", code}, {"a3", enc(name)}, {"zt", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));

        // Supplier A: 100 in November 2014, 150 in December, 80 on the last
        // day of February 2015. A return and a rebate in December.
        document("101", "2014-11-01", "GYS-A", {{"SP-1", 10, 10}});
        document("101", "2014-12-15", "GYS-A", {{"SP-1", 10, 15}});
        document("102", "2014-12-20", "GYS-A", {{"SP-1", 5, 15}});
        document("103", "2014-12-21", "GYS-A", {{"SP-1", 1, 500}});
        document("101", "2015-02-28", "GYS-A", {{"SP-2", 4, 20}});
        // Supplier B: 50 in November, 0 in December (no quantity), 30 in
        // January, 0 in February (no price).
        document("101", "2014-11-30", "GYS-B", {{"SP-1", 5, 10}});
        document("101", "2014-12-01", "GYS-B", {{"SP-2", std::nullopt, 10}});
        document("101", "2015-01-10", "GYS-B", {{"SP-2", 3, 10}});
        document("101", "2015-02-01", "GYS-B", {{"SP-1", 6, std::nullopt}});
        // Supplier C only just outside November to February.
        document("101", "2014-10-31", "GYS-C", {{"SP-1", 15, 10}});
        document("101", "2015-03-01", "GYS-C", {{"SP-1", 20, 10}});
        // A supplier the book does not know.
        document("101", "2015-01-05", "GYS-X", {{"SP-1", 2, 5}});
    }

    // A document stored as its module stores it: the head in t02a01, the
    // lines in t02a02.
    void document(const std::string& type, const std::string& date, const std::string& supplier,
                  const std::vector<Line>& lines) {
        const std::string number = "DJ-" + std::to_string(++documents_);
        ASSERT_TRUE(insert("t02a01", {{"djbh", number}, {"djtypebh", type}, {"djdate", date}, {"gysdm", supplier}}));
        int i = 0;
        for (const Line& line : lines) {
            const auto bound = [](const std::optional<double>& v) { return v ? SqlValue(*v) : SqlValue(); };
            ASSERT_TRUE(insert("t02a02", {{"mxguid", number + "-" + std::to_string(++i)},
                                          {"djbh", number},
                                          {"spdm", line.spdm},
                                          {"a1", bound(line.quantity)},
                                          {"a2", bound(line.price)}}));
        }
    }

    Json trend(const std::string& lxtype, const std::string& sjtype, const std::string& sdate,
               const std::string& edate, const std::string& more = "") {
        return list(R"({"lxtype":")" + lxtype + R"(","sjtype":")" + sjtype + R"(","sdate":")" + sdate +
                    R"(","edate":")" + edate + "\"" + more + "}");
    }

    // The rows of a reply, each checked to carry exactly the expected
    // members: `columns` lists every period column, and each row states the
    // cells it expects filled; the others must be empty.
    static void expectRows(const Json& reply, const std::vector<std::string>& columns,
                           const std::vector<std::map<std::string, std::string>>& expected) {
        const auto rows = records(reply);
        ASSERT_EQ(rows.size(), expected.size()) << reply.dump();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            std::map<std::string, std::string> want = expected[i];
            for (const auto& c : columns) want.emplace(c, "");
            EXPECT_EQ(rows[i].size(), want.size()) << rows[i].dump();
            EXPECT_TRUE(hasMembers(rows[i], want));
        }
    }

private:
    int documents_ = 0;
};

TEST_F(PurchaseTrendTest, MonthsPerSupplierWithRatioRows) {
    const std::vector<std::string> months = {"gysmc", "xh", "id", "2014-11", "2014-12", "2015-01", "2015-02"};
    // C bought only outside the range; returns and rebates never count; a
    // previous 0 gives 1; an empty cell on either side gives no ratio.
    expectRows(trend("1", "1", "2014-11", "2015-02"), months,
               {
                   {{"gysmc", "安康医药"}, {"xh", "1"}, {"id", "1"}, {"2014-11", "100"}, {"2014-12", "150"},
                    {"2015-02", "80"}},
                   {{"gysmc", "环比→"}, {"id", "2"}, {"2014-12", "0.5"}},
                   {{"gysmc", "博济药业"}, {"xh", "2"}, {"id", "3"}, {"2014-11", "50"}, {"2014-12", "0"},
                    {"2015-01", "30"}, {"2015-02", "0"}},
                   {{"gysmc", "环比→"}, {"id", "4"}, {"2014-12", "-1"}, {"2015-01", "1"}, {"2015-02", "-1"}},
                   {{"gysmc", ""}, {"xh", "3"}, {"id", "5"}, {"2015-01", "10"}},
                   {{"gysmc", "环比→"}, {"id", "6"}},
               });
    const Json reply = trend("1", "1", "2014-11", "2015-02");
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
}

TEST_F(PurchaseTrendTest, QuartersAndYears) {
    // 2014-10-31 and 2015-03-01 fall into the quarters.
    expectRows(trend("1", "2", "2014~4", "2015~1"), {"gysmc", "xh", "id", "2014~4", "2015~1"},
               {
                   {{"gysmc", "安康医药"}, {"xh", "1"}, {"id", "1"}, {"2014~4", "250"}, {"2015~1", "80"}},
                   {{"gysmc", "环比→"}, {"id", "2"}, {"2015~1", "-0.68"}},
                   {{"gysmc", "博济药业"}, {"xh", "2"}, {"id", "3"}, {"2014~4", "50"}, {"2015~1", "30"}},
                   {{"gysmc", "环比→"}, {"id", "4"}, {"2015~1", "-0.4"}},
                   {{"gysmc", "长城制药"}, {"xh", "3"}, {"id", "5"}, {"2014~4", "150"}, {"2015~1", "200"}},
                   {{"gysmc", "环比→"}, {"id", "6"}, {"2015~1", "0.333333333333333"}},
                   {{"gysmc", ""}, {"xh", "4"}, {"id", "7"}, {"2015~1", "10"}},
                   {{"gysmc", "环比→"}, {"id", "8"}},
               });

    // A quarter text other than 2, 3 or 4 is the first quarter: "5" starts
    // the range on 1 January, "x" ends it on 31 March.
    Json reply = trend("1", "2", "2014~5", "2015~x");
    auto rows = records(reply);
    ASSERT_EQ(rows.size(), 8u);
    for (const char* column : {"2014~1", "2014~2", "2014~3", "2014~4", "2015~1"})
        EXPECT_TRUE(rows[0].has(column)) << column;
    EXPECT_FALSE(rows[0].has("2015~2"));
    EXPECT_EQ(rows[4].S("2015~1"), "200");

    // Years: one column a year.
    expectRows(trend("1", "3", "2014", "2015"), {"gysmc", "xh", "id", "2014", "2015"},
               {
                   {{"gysmc", "安康医药"}, {"xh", "1"}, {"id", "1"}, {"2014", "250"}, {"2015", "80"}},
                   {{"gysmc", "环比→"}, {"id", "2"}, {"2015", "-0.68"}},
                   {{"gysmc", "博济药业"}, {"xh", "2"}, {"id", "3"}, {"2014", "50"}, {"2015", "30"}},
                   {{"gysmc", "环比→"}, {"id", "4"}, {"2015", "-0.4"}},
                   {{"gysmc", "长城制药"}, {"xh", "3"}, {"id", "5"}, {"2014", "150"}, {"2015", "200"}},
                   {{"gysmc", "环比→"}, {"id", "6"}, {"2015", "0.333333333333333"}},
                   {{"gysmc", ""}, {"xh", "4"}, {"id", "7"}, {"2015", "10"}},
                   {{"gysmc", "环比→"}, {"id", "8"}},
               });
}

TEST_F(PurchaseTrendTest, ProductsWithQuantityPriceAndAmount) {
    const std::vector<std::string> columns = {"spmc",    "xh",      "id",      "2014_sl", "2014_dj",
                                              "2014_je", "2015_sl", "2015_dj", "2015_je"};
    // SP-1: 40 for 450 in 2014, 28 for 210 in 2015. SP-2: a quantity of 0
    // in 2014 leaves the price empty, so its ratio is empty too, while the
    // quantity and amount after a 0 give 1.
    expectRows(trend("2", "3", "2014", "2015"), columns,
               {
                   {{"spmc", "阿莫西林"}, {"xh", "1"}, {"id", "1"}, {"2014_sl", "40"}, {"2014_dj", "11.25"},
                    {"2014_je", "450"}, {"2015_sl", "28"}, {"2015_dj", "7.5"}, {"2015_je", "210"}},
                   {{"spmc", "环比→"}, {"id", "2"}, {"2015_sl", "-0.3"}, {"2015_dj", "-0.333333333333333"},
                    {"2015_je", "-0.533333333333333"}},
                   {{"spmc", "布洛芬"}, {"xh", "2"}, {"id", "3"}, {"2014_sl", "0"}, {"2014_je", "0"},
                    {"2015_sl", "7"}, {"2015_dj", "15.7142857142857"}, {"2015_je", "110"}},
                   {{"spmc", "环比→"}, {"id", "4"}, {"2015_sl", "1"}, {"2015_je", "1"}},
               });

    // A supplier filter counts only that supplier's receipts in the product
    // table: B bought SP-1 for 50 and then for nothing.
    expectRows(trend("2", "3", "2014", "2015", R"(,"gysdm":"GYS-B")"), columns,
               {
                   {{"spmc", "阿莫西林"}, {"xh", "1"}, {"id", "1"}, {"2014_sl", "5"}, {"2014_dj", "10"},
                    {"2014_je", "50"}, {"2015_sl", "6"}, {"2015_dj", "0"}, {"2015_je", "0"}},
                   {{"spmc", "环比→"}, {"id", "2"}, {"2015_sl", "0.2"}, {"2015_dj", "-1"}, {"2015_je", "-1"}},
                   {{"spmc", "布洛芬"}, {"xh", "2"}, {"id", "3"}, {"2014_sl", "0"}, {"2014_je", "0"},
                    {"2015_sl", "3"}, {"2015_dj", "10"}, {"2015_je", "30"}},
                   {{"spmc", "环比→"}, {"id", "4"}, {"2015_sl", "1"}, {"2015_je", "1"}},
               });

    // A product filter counts only that product's lines in the supplier table.
    expectRows(trend("1", "1", "2014-11", "2015-02", R"(,"spdm":"SP-2")"),
               {"gysmc", "xh", "id", "2014-11", "2014-12", "2015-01", "2015-02"},
               {
                   {{"gysmc", "安康医药"}, {"xh", "1"}, {"id", "1"}, {"2015-02", "80"}},
                   {{"gysmc", "环比→"}, {"id", "2"}},
                   {{"gysmc", "博济药业"}, {"xh", "2"}, {"id", "3"}, {"2014-12", "0"}, {"2015-01", "30"}},
                   {{"gysmc", "环比→"}, {"id", "4"}, {"2015-01", "1"}},
               });
}

TEST_F(PurchaseTrendTest, BoundsThatDoNotReadAndRangesWithoutPurchases) {
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "GetList", "no json", 2, "传入数据格式错误"},
        {"no lxtype", "GetList", R"({"sjtype":"1","sdate":"2014-11","edate":"2015-02"})", 2, "传入数据格式错误"},
        {"empty sjtype", "GetList", R"({"lxtype":"1","sjtype":"","sdate":"2014-11","edate":"2015-02"})", 2,
         "传入数据格式错误"},
        {"no start", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"","edate":"2015-02"})", 0, "没有信息返回"},
        {"a year as start month", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2015","edate":"2015-02"})", 2,
         "开始日期格式错误"},
        {"a year as end month", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2014-11","edate":"2015"})", 2,
         "结束日期格式错误"},
        {"a year as start quarter", "GetList", R"({"lxtype":"2","sjtype":"2","sdate":"2015","edate":"2015~2"})", 2,
         "开始日期格式错误"},
        {"month 13", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2014-13","edate":"2015-02"})", 2,
         "开始日期格式错误"},
        {"a year of letters", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"20x4-11","edate":"2015-02"})", 2,
         "开始日期格式错误"},
        {"no month after the dash", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2014-","edate":"2015-02"})",
         2, "开始日期格式错误"},
        {"a year that is no number", "GetList", R"({"lxtype":"1","sjtype":"3","sdate":"2014","edate":"now"})", 2,
         "结束日期格式错误"},
        {"a year no date can carry", "GetList", R"({"lxtype":"1","sjtype":"3","sdate":"0","edate":"2015"})", 2,
         "开始日期格式错误"},
        {"no purchases", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2030-01","edate":"2030-12"})", 0,
         "没有信息返回"},
        {"start after end", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2015-02","edate":"2014-11"})", 0,
         "没有信息返回"},
        {"years the wrong way round", "GetList", R"({"lxtype":"2","sjtype":"3","sdate":"2015","edate":"2014"})", 0,
         "没有信息返回"},
        {"every month a date can carry", "GetList", R"({"lxtype":"1","sjtype":"1","sdate":"0001-01","edate":"9999-12"})",
         2, "查询期间超出范围，最多100年"},
        {"a hundred years of quarters and one more", "GetList",
         R"({"lxtype":"2","sjtype":"2","sdate":"1915~4","edate":"2015~4"})", 2, "查询期间超出范围，最多100年"},
        {"a hundred and one years", "GetList", R"({"lxtype":"1","sjtype":"3","sdate":"1915","edate":"2015"})", 2,
         "查询期间超出范围，最多100年"},
    };
    for (const auto& answer : answers) {
        const Json reply = expectAnswer(answer);
        if (answer.code == 0) {
            EXPECT_EQ(reply.S("Records"), "{}") << answer.what;
        }
    }

    // Bounds written with blanks or quotes, or with a day, still read.
    for (const auto& [sdate, edate] : std::vector<std::pair<std::string, std::string>>{
             {"2014 11", "2015-02"}, {R"(\"2014\"-11)", "2015-02-17"}, {" 2014 - 11 ", "2015-2"}}) {
        SCOPED_TRACE(sdate + " " + edate);
        const auto rows = records(trend("1", "1", sdate, edate));
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0].S("2014-11"), "100");
        EXPECT_EQ(rows[0].S("2015-02"), "80");
    }
}

TEST_F(PurchaseTrendTest, AFailingQueryIsAFailureNotAnEmptyList) {
    ASSERT_TRUE(exec("DROP TABLE t02a02"));
    const Json reply = call("GetList", R"({"lxtype":"1","sjtype":"1","sdate":"2014-11","edate":"2015-02"})");
    EXPECT_EQ(reply.I("ReturnCode"), 1);
    EXPECT_EQ(reply.S("MSG"), "取得失败");
    EXPECT_EQ(reply.S("Records"), "{}");
}

TEST_F(PurchaseTrendTest, GridConfigurationAndActionsNotServed) {
    const Json config = call("GetTableConfig", R"("")");
    ASSERT_TRUE(config.find("colModel") && config.find("colModel")->isArray());
    EXPECT_EQ(config.find("colModel")->size(), 4u);
    for (const char* action : {"Add", "Edit", "Delete", "GetSingle", "GetTreeList", "MakeBH", "CheckBH"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

// The trend and the same-period comparison read whole months from the
// stored monthly totals when they filter by nothing but their own entity.
// Their replies are the same, to the byte, as the replies read from the
// lines themselves (the stored table swapped for a view that gives every
// line as a row of its own with nothing left out, so the same statements
// sum the lines one by one), on the book as saved and after each write
// that moves lines between the totals' keys or changes their sums. Lines
// of fractions make sums whose order of adding shows.
class PurchaseTotalsTest : public PurchaseTrendTest {
protected:
    PurchaseTotalsTest() : PurchaseTrendTest({"Plug_p0115", "Plug_p0116"}) {}
};

TEST_F(PurchaseTotalsTest, StoredTotalsAnswerAsTheLines) {
    document("101", "2015-01-20", "GYS-C", {{"SP-2", 1, 0.1}, {"SP-2", 1, 0.2}, {"SP-2", 1, 0.7}});
    document("101", "2015-01-21", "gys-c", {{"sp-2", 0.3, 3}});
    document("101", "2014-12-31", "", {{"", 2, 2}});

    // The three small lines of C in January 2015 make 1, and the receipt of
    // a code written in other letters adds 0.9 to the same supplier.
    const auto rows = records(trend("1", "1", "2015-01", "2015-01"));
    bool seen = false;
    for (const Json& r : rows)
        if (r.S("gysmc") == "长城制药") {
            EXPECT_EQ(r.S("2015-01"), "1.9");
            seen = true;
        }
    EXPECT_TRUE(seen);

    std::vector<std::pair<std::string, std::string>> requests;
    for (const char* periods : {R"("sjtype":"1","sdate":"2014-10","edate":"2015-03")",
                                R"("sjtype":"2","sdate":"2014~3","edate":"2015~2")",
                                R"("sjtype":"3","sdate":"2014","edate":"2015")"})
        for (const char* more : {R"("lxtype":"1")", R"("lxtype":"2")", R"("lxtype":"1","gysdm":"GYS-A")",
                                 R"("lxtype":"2","spdm":"sp-2")"})
            requests.emplace_back("Tp0115", std::string("{") + periods + "," + more + "}");
    for (const char* kind : {R"("sjtype":"1")", R"("sjtype":"2")"})
        for (const char* more : {R"("lxtype":"1","compare":"true")", R"("lxtype":"2","compare":"true")",
                                 R"("lxtype":"2","spdm":"SP-1")"})
            requests.emplace_back("Tp0116", std::string("{") + kind + R"(,"sdate":"2014","edate":"2015",)" + more + "}");

    const auto replies = [&] {
        std::vector<std::string> texts;
        for (const auto& [model, request] : requests) texts.push_back(callText(model, "GetList", request));
        return texts;
    };
    const auto linesReplies = [&] {
        EXPECT_TRUE(exec("ALTER TABLE purchase_month_totals RENAME TO kept_purchase_month_totals"));
        EXPECT_TRUE(exec("CREATE VIEW purchase_month_totals AS SELECT substr(a.djdate, 1, 7) AS months, "
                         "e.name AS entity, (CASE e.name WHEN 'gysdm' THEN a.gysdm ELSE b.spdm END) COLLATE NOCASE "
                         "AS code, ifnull(b.a1, 0) AS sl, ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je, 0.0 AS sl_low, "
                         "0.0 AS je_low, 1 AS n FROM t02a01 a JOIN t02a02 b ON b.djbh = a.djbh "
                         "JOIN (SELECT 'gysdm' AS name UNION ALL SELECT 'spdm') e WHERE a.djtypebh = '101'"));
        auto texts = replies();
        EXPECT_TRUE(exec("DROP VIEW purchase_month_totals"));
        EXPECT_TRUE(exec("ALTER TABLE kept_purchase_month_totals RENAME TO purchase_month_totals"));
        return texts;
    };
    const auto djbhOn = [&](const std::string& date) {
        return value("SELECT djbh FROM t02a01 WHERE djdate = ?", {date});
    };
    const std::vector<testkit::SqlWrite> writes = {
        {"nothing written yet", "SELECT 1", {}},
        {"a receipt's supplier", "UPDATE t02a01 SET gysdm = 'GYS-C' WHERE djbh = ?", {djbhOn("2014-11-30")}},
        {"a line's product", "UPDATE t02a02 SET spdm = 'SP-2' WHERE djbh = ?", {djbhOn("2014-12-15")}},
        {"a line's quantity", "UPDATE t02a02 SET a1 = 7 WHERE djbh = ?", {djbhOn("2015-01-10")}},
        {"a line's price", "UPDATE t02a02 SET a2 = 0.3 WHERE djbh = ?", {djbhOn("2015-02-28")}},
        {"a line moved to another receipt", "UPDATE t02a02 SET djbh = ? WHERE djbh = ?",
         {djbhOn("2014-11-01"), djbhOn("2015-02-01")}},
        {"a line deleted", "DELETE FROM t02a02 WHERE djbh = ?", {djbhOn("2015-01-05")}},
        {"a receipt back-dated into another year", "UPDATE t02a01 SET djdate = '2014-10-02' WHERE djbh = ?",
         {djbhOn("2015-03-01")}},
        {"a receipt turned into a return", "UPDATE t02a01 SET djtypebh = '102' WHERE djbh = ?",
         {djbhOn("2014-12-01")}},
        {"a return turned into a receipt", "UPDATE t02a01 SET djtypebh = '101' WHERE djbh = ?",
         {djbhOn("2014-12-20")}},
        {"a receipt deleted", "DELETE FROM t02a01 WHERE djbh = ?", {djbhOn("2015-01-21")}},
    };
    for (const testkit::SqlWrite& w : writes) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(exec(w.sql, w.params));
        // The first reply refreshes the stale months.
        const auto stored = replies();
        ASSERT_EQ(count("analysis_totals_stale", "family = 'purchases'"), 0);
        ASSERT_GT(count("purchase_month_totals"), 0);
        const auto lines = linesReplies();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_NE(stored[i].find(R"("Records":[{)"), std::string::npos)
                << requests[i].first << " " << requests[i].second << stored[i];
            EXPECT_EQ(stored[i], lines[i]) << requests[i].first << " " << requests[i].second;
        }
    }
}

}  // namespace
