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

}  // namespace
