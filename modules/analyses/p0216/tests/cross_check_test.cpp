// The trends checked against the statistics on the same range and filters:
// a customer's, product's or salesman's periods summed give its row of the
// sales statistics (amount, or quantity with flag "2") and, with returns,
// of the pure-sales statistics. Two differences are by design and are
// checked as such: the customer roll-up covers two levels (an inner
// customer's members sum into its own summary row, not into the top one),
// and the trends count flow documents of type 401 only (the statistics
// also the hand-stored head of type 402: 9 x 10 of SP-2 to KH-C by ZY-1).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "modules/analyses/analyses_testing/trend_book.h"

using namespace orvo;
using namespace orvo::trendtest;

namespace {

class CrossCheckTest : public TrendBook {
protected:
    // Each data row of a 2023 monthly trend by its name, summed over its
    // twelve months.
    std::map<std::string, double> trendSums(const std::string& model, const std::string& nameColumn,
                                            const std::string& more) {
        const Json reply = report(model, R"({"sjtype":"1","sdate":"2023-01","edate":"2023-12")" + more + "}");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << model << reply.dump();
        std::map<std::string, double> sums;
        for (const Json& r : records(reply)) {
            if (r.S("xh").empty()) continue;  // a ratio row
            double total = 0;
            for (int m = 1; m <= 12; ++m) total += r.D(m < 10 ? "2023-0" + std::to_string(m) : "2023-" + std::to_string(m));
            sums[r.S(nameColumn)] = total;
        }
        return sums;
    }
    // A statistic of 2023 by its key column.
    std::map<std::string, Json> statistic(const std::string& model, const std::string& key, const std::string& more) {
        const Json reply = report(model, R"({"sdate":"2023-01-01","edate":"2023-12-31")" + more + "}");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << model << reply.dump();
        std::map<std::string, Json> out;
        for (const Json& r : records(reply)) out[r.S(key)] = r;
        return out;
    }
};

struct Check {
    const char* what;
    std::string trend, nameColumn, statistic, key, amount;
    std::string more;                            // the request's filters and flags (both reports)
    std::map<std::string, std::string> codes;    // trend row name -> statistic key
    std::map<std::string, double> byDesign{};    // statistic key -> amount the trend lacks by design
    double quantityByDesign = 0;                 // the same in quantity, for every key of byDesign
};

TEST_F(CrossCheckTest, TrendRowsEqualTheStatistics) {
    const std::map<std::string, std::string> leaves = {
        {"华北客户-天津医药", "KH-B"}, {"上海医药", "KH-C"}, {"北京医药-重庆药房", "KH-D"}, {"北京医药-成都药房", "KH-E"}};
    const std::map<std::string, std::string> products = {{"阿莫西林", "SP-1"}, {"布洛芬", "SP-2"}, {"头孢", "SP-3"}};
    const std::map<std::string, std::string> salesmen = {{"张三", "ZY-1"}, {"李四", "ZY-2"}, {"其他销售员", "-1"}};
    const std::vector<Check> checks = {
        {"sales by customer", "Tp0216", "khmc", "Tp0211", "khdm", "je", "", leaves},
        {"sales by customer with returns", "Tp0216", "khmc", "Tp0211", "khdm", "je", R"(,"bhth":"true")", leaves},
        {"sales of a category", "Tp0216", "khmc", "Tp0211", "khdm", "je", R"(,"khdm":"_KH-A")",
         {{"北京医药-重庆药房", "KH-D"}, {"北京医药-成都药房", "KH-E"}}},
        {"sales by product with returns", "Tp021601", "spmc", "Tp021101", "spdm", "je", R"(,"bhth":"true")",
         products},
        {"sales by salesman", "Tp021602", "zymc", "Tp021102", "zydm", "je", "", salesmen},
        {"pure sales by customer", "Tp0801", "khmc", "Tp0214", "khdm", "cxje", R"(,"bhth":"true")", leaves,
         {{"KH-C", 90}}, 9},
        {"pure sales by product", "Tp080101", "spmc", "Tp021401", "spdm", "cxje", R"(,"bhth":"true")", products,
         {{"SP-2", 90}}, 9},
        {"pure sales by salesman", "Tp080102", "zymc", "Tp021402", "xsydm", "cxje", R"(,"bhth":"true")", salesmen,
         {{"ZY-1", 90}}, 9},
        {"pure sales of one product by salesman", "Tp080102", "zymc", "Tp021402", "xsydm", "cxje",
         R"(,"bhth":"true","spdm":"SP-1")", {{"张三", "ZY-1"}, {"李四", "ZY-2"}, {"其他销售员", "-1"}}},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        const auto amounts = trendSums(c.trend, c.nameColumn, c.more);
        const auto quantities = trendSums(c.trend, c.nameColumn, c.more + R"(,"flag":"2")");
        const auto stats = statistic(c.statistic, c.key, c.more);
        for (const auto& [name, code] : c.codes) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(amounts.count(name) && stats.count(code));
            const auto design = c.byDesign.find(code);
            const double lacks = design == c.byDesign.end() ? 0 : design->second;
            const double lacksQuantity = design == c.byDesign.end() ? 0 : c.quantityByDesign;
            EXPECT_NEAR(amounts.at(name), stats.at(code).D(c.amount) - lacks, 1e-9);
            EXPECT_NEAR(quantities.at(name), stats.at(code).D("sl") - lacksQuantity, 1e-9);
        }
    }

    // The inner customer KH-A: its own row (under KH-G) and its members'
    // summary make its statistics row; the top summary and KH-A's make the
    // category's total row.
    for (const std::string& more : {std::string(), std::string(R"(,"bhth":"true")")}) {
        SCOPED_TRACE(more);
        const auto trend = trendSums("Tp0216", "khmc", more);
        const auto stats = statistic("Tp0211", "khdm", more);
        EXPECT_NEAR(trend.at("华北客户-北京医药") + trend.at("北京医药"), stats.at("KH-A").D("je"), 1e-9);
        EXPECT_NEAR(trend.at("华北客户") + trend.at("北京医药"), stats.at("_KH-G").D("je"), 1e-9);
    }
}

// The trends, the same-period comparisons and the statistics read whole
// months from the stored monthly totals (the statistics their costs too).
// Their replies are the same, to the byte, as the replies read from the
// lines themselves (the stored tables swapped for views that give every
// line as a row of its own with nothing left out, so the same statements
// sum the lines one by one), on the book as saved and after each write
// that moves lines between the totals' keys or changes their costs; and
// the trends still equal the statistics read from the lines. Sales of
// fractions of a unit make sums whose order of adding shows (three lines
// of 0.1, 0.2 and 0.7 in June 2023).
TEST_F(CrossCheckTest, StoredSalesTotalsAnswerAsTheLines) {
    using salestest::PageLine;
    const auto line = [](const char* spdm, const char* a1, const char* a2, const char* zydm) {
        return PageLine{.spdm = spdm, .a1 = a1, .a2 = a2, .xsydm = zydm};
    };
    saved("Tp020101", sale("201", "2023-06-10", "KH-E",
                           {line("SP-2", "1", "0.1", "ZY-1"), line("SP-2", "1", "0.2", "ZY-1"),
                            line("SP-2", "1", "0.7", "ZY-1")}));
    saved("Tp020101", sale("201", "2023-07-03", "KH-B", {line("SP-2", "3", "0.1", "ZY-1"), line("SP-3", "7", "1.1", "")}));
    saved("Tp020101", sale("202", "2023-07-17", "KH-B", {line("SP-2", "1", "0.7", "ZY-1")}));
    saved("Tp020101", sale("201", "2023-08-31", "KH-C", {line("SP-1", "3", "33.33", "ZY-2")}));
    saved("Tp020102", salesReturn("2023-09-01", "KH-B", {line("SP-2", "1", "0.3", "ZY-1")}));
    // Monthly unit costs with gaps, so that some months take an earlier
    // month's cost, and the flow line delivered in February is costed in
    // March.
    for (const auto& [spdm, month, cost] : {std::tuple{"SP-1", "202212", 4.0}, std::tuple{"SP-1", "202303", 5.5},
                                            std::tuple{"SP-2", "202302", 2.25}, std::tuple{"SP-2", "202306", 0.5},
                                            std::tuple{"SP-3", "202304", 20.0}})
        ASSERT_TRUE(insert("t01a29", {{"spdm", spdm}, {"months", month}, {"cb", cost}}));

    // Every request by months, quarters and years, with and without
    // returns, in quantities, with the filters each path takes.
    std::vector<std::pair<std::string, std::string>> requests;
    for (const char* model : {"Tp0216", "Tp021601", "Tp021602", "Tp0801", "Tp080101", "Tp080102"})
        for (const char* periods : {R"("sjtype":"1","sdate":"2022-12","edate":"2024-06")",
                                    R"("sjtype":"2","sdate":"2022~4","edate":"2024~2")",
                                    R"("sjtype":"3","sdate":"2022","edate":"2024")"})
            for (const char* more : {"", R"(,"bhth":"true")", R"(,"flag":"2","bhth":"TRUE")", R"(,"khdm":"_KH-G")",
                                     R"(,"spdm":"SP-2")", R"(,"zydm":"-1","bhth":"true")"})
                requests.emplace_back(model, std::string("{") + periods + more + "}");
    for (const char* model : {"Tp0217", "Tp021701", "Tp021702", "Tp0802", "Tp080201", "Tp080202"})
        for (const char* kind : {R"("sjtype":"1")", R"("sjtype":"2")"})
            for (const char* more : {R"(,"compare":"true")", R"(,"compare":"true","bhth":"true","flag":"2")",
                                     R"(,"khdm":"_KH-A","bhth":"true")", R"(,"zydm":"ZY-1")"})
                requests.emplace_back(model, std::string("{") + kind + R"(,"sdate":"2022","edate":"2024")" + more + "}");
    // The statistics: whole months, days cut at either end and days inside
    // one month, with the filters on their own entity and on another.
    const std::vector<std::pair<const char*, std::vector<const char*>>> statistics = {
        {"Tp0211", {"", R"(,"bhth":"true")", R"(,"khdm":"_KH-G","bhth":"true")", R"(,"spdm":"SP-2")"}},
        {"Tp021101", {"", R"(,"bhth":"true")", R"(,"spdm":"SP-2","bhth":"true")", R"(,"zydm":"ZY-1")"}},
        {"Tp021102", {"", R"(,"bhth":"true")", R"(,"zydm":"-1")", R"(,"khdm":"KH-B","bhth":"true")"}},
        {"Tp0214", {"", R"(,"sfth":"false")", R"(,"khdm":"KH-B")", R"(,"spdm":"SP-2")"}},
        {"Tp021401", {"", R"(,"sfth":"false")", R"(,"spdm":"SP-2")", R"(,"zydm":"ZY-1")"}},
        {"Tp021402", {"", R"(,"zydm":"ZY-1")", R"(,"khdm":"KH-B")"}},
    };
    for (const auto& [model, filters] : statistics)
        for (const char* days : {R"("sdate":"2023-01-01","edate":"2023-12-31")", R"("sdate":"2022-12-20","edate":"2024-05-10")",
                                 R"("sdate":"2023-02-28","edate":"2023-07-03")", R"("sdate":"2023-07-02","edate":"2023-07-30")"})
            for (const char* more : filters) requests.emplace_back(model, std::string("{") + days + more + "}");

    const auto replies = [&] {
        std::vector<std::string> texts;
        for (const auto& [model, request] : requests) texts.push_back(callText(model, "GetList", request));
        return texts;
    };
    // The replies with the stored totals swapped for the lines, each a row.
    const auto linesReplies = [&] {
        const char* entities = "(SELECT 'khdm' AS name UNION ALL SELECT 'spdm' UNION ALL SELECT 'zydm') e";
        const auto codeOf = [](const std::string& kh, const std::string& sp, const std::string& zy) {
            return "(CASE e.name WHEN 'khdm' THEN " + kh + " WHEN 'spdm' THEN " + sp + " ELSE " + zy +
                   " END) COLLATE NOCASE";
        };
        // A line's cost at its product's own cost of the month it is stored
        // under; the lines without one are the uncosted quantities.
        const auto own = [](const std::string& spdm, const std::string& month) {
            return "(SELECT c.cb FROM t01a29 c WHERE c.spdm = " + spdm + " AND c.months = " + month + ")";
        };
        const std::string salesOwn = own("b.spdm", "strftime('%Y%m', a.djdate)");
        const std::string pureOwn = "CASE WHEN p.month = strftime('%Y%m', p.djdate) THEN " + own("p.spdm", "p.month") + " END";
        const std::string pureCosted = "(p.month = strftime('%Y%m', p.djdate) AND EXISTS " +
                                       own("p.spdm", "p.month") + ")";
        for (const char* table : {"sales_month_totals", "pure_month_totals", "uncosted_month_totals"})
            EXPECT_TRUE(exec(std::string("ALTER TABLE ") + table + " RENAME TO kept_" + table));
        EXPECT_TRUE(exec(
            "CREATE VIEW sales_month_totals AS SELECT substr(a.djdate, 1, 7) AS months, e.name AS entity, "
            "a.djtypebh AS djtypebh, " + codeOf("a.khdm", "b.spdm", "b.zydm") + " AS code, ifnull(b.a1, 0) AS sl, "
            "ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je, 0.0 AS sl_low, 0.0 AS je_low, 1 AS n, "
            "ifnull(b.a1, 0) * ifnull(" + salesOwn + ", 0) AS cb, 0.0 AS cb_low "
            "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh JOIN " + entities + " WHERE a.djtypebh IN ('201', '202', '203')"));
        EXPECT_TRUE(exec(
            "CREATE VIEW pure_month_totals AS SELECT substr(p.djdate, 1, 7) AS months, e.name AS entity, p.src AS src, "
            "p.djtypebh AS djtypebh, " + codeOf("p.khdm", "p.spdm", "p.zydm") + " AS code, ifnull(p.a1, 0) AS sl, "
            "ifnull(p.a1, 0) * ifnull(p.a2, 0) AS je, 0.0 AS sl_low, 0.0 AS je_low, 1 AS n, "
            "ifnull(p.a1, 0) * ifnull(" + pureOwn + ", 0) AS cb, 0.0 AS cb_low FROM pure_sales_rows p JOIN " + entities));
        EXPECT_TRUE(exec(
            "CREATE VIEW uncosted_month_totals AS SELECT 'sales' AS totals, substr(a.djdate, 1, 7) AS months, "
            "e.name AS entity, 'xs' AS src, a.djtypebh AS djtypebh, " + codeOf("a.khdm", "b.spdm", "b.zydm") +
            " AS code, b.spdm AS spdm, strftime('%Y%m', a.djdate) AS cm, ifnull(b.a1, 0) AS sl "
            "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh JOIN " + entities +
            " WHERE a.djtypebh IN ('201', '202', '203') AND NOT EXISTS " + salesOwn +
            " UNION ALL SELECT 'pure', substr(p.djdate, 1, 7), e.name, p.src, p.djtypebh, " +
            codeOf("p.khdm", "p.spdm", "p.zydm") + ", p.spdm, p.month, ifnull(p.a1, 0) FROM pure_sales_rows p JOIN " +
            entities + " WHERE NOT " + pureCosted));
        auto texts = replies();
        for (const char* table : {"sales_month_totals", "pure_month_totals", "uncosted_month_totals"}) {
            EXPECT_TRUE(exec(std::string("DROP VIEW ") + table));
            EXPECT_TRUE(exec(std::string("ALTER TABLE kept_") + table + " RENAME TO " + table));
        }
        return texts;
    };
    const auto djbhOn = [&](const std::string& date) {
        return value("SELECT djbh FROM t03a01 WHERE djdate = ?", {date});
    };
    const std::vector<testkit::SqlWrite> writes = {
        {"nothing written yet", "SELECT 1", {}},
        {"a document's customer", "UPDATE t03a01 SET khdm = 'KH-E' WHERE djbh = ?", {djbhOn("2023-05-10")}},
        {"a line's product", "UPDATE t03a02 SET spdm = 'SP-3' WHERE djbh = ?", {djbhOn("2023-03-15")}},
        {"a line's salesman", "UPDATE t03a02 SET zydm = 'ZY-2' WHERE djbh = ?", {djbhOn("2023-01-05")}},
        {"a line's quantity", "UPDATE t03a02 SET a1 = 7 WHERE djbh = ?", {djbhOn("2023-02-28")}},
        {"a line deleted", "DELETE FROM t03a02 WHERE djbh = ?", {djbhOn("2023-04-10")}},
        {"a document back-dated into another year", "UPDATE t03a01 SET djdate = '2022-11-30' WHERE djbh = ?",
         {djbhOn("2024-05-10")}},
        {"a sale turned into a return", "UPDATE t03a01 SET djtypebh = '203' WHERE djbh = ?",
         {djbhOn("2023-05-05")}},
        {"a flow line delivered a month later", "UPDATE t03a09 SET psdate = '2023-04-02' WHERE psdate = '2023-03-10'",
         {}},
        {"a flow line's customer", "UPDATE t03a09 SET khdm = 'KH-E' WHERE psdate = '2023-02-20'", {}},
        {"a flow document's type", "UPDATE t03a08 SET djtypebh = '402' WHERE djdate = '2023-03-31' AND spdm = 'SP-1'",
         {}},
        {"a flow line deleted", "DELETE FROM t03a09 WHERE mxguid = 'LX-402-1'", {}},
        {"a flow document's date, and so the month its lines are costed in",
         "UPDATE t03a08 SET djdate = '2023-02-27' WHERE djdate = '2023-03-31' AND spdm = 'SP-1'", {}},
        {"a month's unit cost", "UPDATE t01a29 SET cb = 6.5 WHERE spdm = 'SP-1' AND months = '202303'", {}},
        {"a unit cost later months fall back on", "UPDATE t01a29 SET cb = 4.75 WHERE spdm = 'SP-1' AND months = '202212'",
         {}},
        {"a unit cost for a month that had none", "INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-2', '202307', 0.75)",
         {}},
        {"a month's unit cost removed", "DELETE FROM t01a29 WHERE spdm = 'SP-3' AND months = '202304'", {}},
        // The totals move from the cost they were built with: the first
        // change's, not the second's.
        {"a unit cost changed twice before it is read",
         "INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-1', '202303', 9), ('SP-1', '202303', 2.25) "
         "ON CONFLICT (spdm, months) DO UPDATE SET cb = excluded.cb",
         {}},
        {"a unit cost moved to another month", "UPDATE t01a29 SET months = '202305' WHERE spdm = 'SP-1' AND months = '202303'",
         {}},
    };
    const std::map<std::string, std::string> products = {{"阿莫西林", "SP-1"}, {"布洛芬", "SP-2"}, {"头孢", "SP-3"}};
    const std::map<std::string, std::string> salesmen = {{"张三", "ZY-1"}, {"李四", "ZY-2"}};
    for (const testkit::SqlWrite& w : writes) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(exec(w.sql, w.params));
        // The trend refreshes the stale months before it reads them.
        for (const std::string& more : {std::string(), std::string(R"(,"bhth":"true")")}) {
            // Each trend by product and by salesman against the statistic by
            // the same entity.
            for (const auto& [trendModel, nameColumn, statModel, codeColumn, names] :
                 {std::tuple{"Tp021601", "spmc", "Tp021101", "spdm", &products},
                  std::tuple{"Tp021602", "zymc", "Tp021102", "zydm", &salesmen}}) {
                const auto byName = trendSums(trendModel, nameColumn, more);
                const auto stats = statistic(statModel, codeColumn, more);
                for (const auto& [name, code] : *names) {
                    const double trend = byName.count(name) ? byName.at(name) : 0.0;
                    const double stat = stats.count(code) ? stats.at(code).D("je") : 0.0;
                    EXPECT_NEAR(trend, stat, 1e-9) << name << more;
                }
            }
            const auto byCustomer = trendSums("Tp0216", "khmc", more);
            const auto customerStats = statistic("Tp0211", "khdm", more);
            EXPECT_NEAR(byCustomer.count("北京医药-成都药房") ? byCustomer.at("北京医药-成都药房") : 0.0,
                        customerStats.at("KH-E").D("je"), 1e-9)
                << more;
        }
        // The replies above refreshed the sales totals' stale months and
        // groups (the openings' month, which holds no sale, no reply reads).
        const auto stored = replies();
        ASSERT_EQ(count("analysis_totals_stale", "family = 'sales' AND months <> '1900-01'") +
                      count("analysis_groups_stale", "family = 'sales'"),
                  0);
        ASSERT_GT(count("sales_month_totals"), 0);
        const auto lines = linesReplies();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_NE(stored[i].find(R"("Records":[{)"), std::string::npos) << requests[i].first << " "
                                                                              << requests[i].second << stored[i];
            EXPECT_EQ(stored[i], lines[i]) << requests[i].first << " " << requests[i].second;
        }
    }
    // The three small lines of KH-E in June 2023 make 1.
    const Json june = list("Tp0216", R"({"sjtype":"1","sdate":"2023-06","edate":"2023-06"})");
    bool seen = false;
    for (const Json& r : records(june))
        if (r.S("khmc") == "北京医药-成都药房") {
            EXPECT_EQ(r.S("2023-06"), "1");
            seen = true;
        }
    EXPECT_TRUE(seen) << june.dump();
}

}  // namespace
