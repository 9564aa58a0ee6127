// Figures that different reports give of the same sales must agree, for
// the same period and filters, on the analyses book:
//   - the statistics by drug, by salesman and by customer (its top-level
//     rows: a category's row stands for its members, and a category below
//     the top carries its members' figures too);
//   - the sales detail list less the returns detail list and the
//     statistics by drug with returns;
//   - the pure-sales detail list's sums and the pure-sales statistics;
//   - the receipts detail list's sums and the receipts of the period.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/analyses/analyses_testing/analyses_book.h"

using namespace orvo;
using namespace orvo::analysestest;

namespace {

class CrossReportTest : public AnalysesBook {
protected:
    std::vector<Json> topRows(const Json& reply) {
        std::vector<Json> out;
        for (const Json& r : records(reply))
            if (r.S("level") == "0") out.push_back(r);
        return out;
    }
};

const std::vector<std::string> kFilters = {
    "", R"(,"khdm":"_KH-G")", R"(,"khdm":"KH-C")", R"(,"spdm":"SP-1")", R"(,"zydm":"ZY-2")", R"(,"zydm":"-1")"};
// Whole months, and days cut inside a month at both ends around a whole
// one (the statistics by drug read whole months from their stored totals).
const std::vector<std::string> kPeriods = {kQuarter, R"("sdate":"2024-02-01","edate":"2024-12-31")",
                                           R"("sdate":"2024-01-15","edate":"2024-03-10")"};

TEST_F(CrossReportTest, SalesStatisticsAgreeAcrossEntities) {
    for (const auto& period : kPeriods)
        for (const auto& returns : {std::string(), std::string(R"(,"bhth":"true")")})
            for (const auto& filter : kFilters) {
                const std::string request = "{" + period + returns + filter + "}";
                SCOPED_TRACE(request);
                const auto byDrug = records(list("Tp021101", request));
                const auto bySalesman = records(list("Tp021102", request));
                const auto byCustomer = topRows(list("Tp0211", request));
                ASSERT_FALSE(byDrug.empty());
                for (const char* column : {"sl", "je", "cbje"}) {
                    EXPECT_NEAR(sum(bySalesman, column), sum(byDrug, column), 1e-9) << column;
                    EXPECT_NEAR(sum(byCustomer, column), sum(byDrug, column), 1e-9) << column;
                }
            }
}

TEST_F(CrossReportTest, SalesLinesLessReturnLinesAreTheNetSales) {
    // The detail lists take no salesman filter for returns: no zydm here.
    for (const auto& period : kPeriods)
        for (const std::string filter : {"", R"(,"khdm":"_KH-G")", R"(,"khdm":"KH-C")", R"(,"spdm":"SP-1")"}) {
            const std::string request = "{" + period + filter + "}";
            SCOPED_TRACE(request);
            const Json sales = list("Tp021103", request), returns = list("Tp021202", request);
            const auto net = records(list("Tp021101", "{" + period + filter + R"(,"bhth":"true"})"));
            for (const char* column : {"sl", "je"})
                EXPECT_NEAR(sales.D(column) - returns.D(column), sum(net, column), 1e-9) << column;
        }
}

TEST_F(CrossReportTest, PureSalesDetailSumsAreThoseOfTheStatistics) {
    for (const auto& period : kPeriods)
        for (const auto& returns : {std::string(), std::string(R"(,"sfth":"false")")})
            for (const auto& filter : kFilters) {
                const std::string request = "{" + period + returns + filter + "}";
                SCOPED_TRACE(request);
                const Json detail =
                    list("Tp021403", "{" + period + returns + filter + R"(,"page":1,"Rows":2,"sortfield":"djdate"})");
                const auto byProduct = records(list("Tp021401", request));
                const auto bySalesman = records(list("Tp021402", request));
                EXPECT_NEAR(detail.D("sl"), sum(byProduct, "sl"), 1e-9);
                EXPECT_NEAR(detail.D("cxje"), sum(byProduct, "cxje"), 1e-9);
                EXPECT_NEAR(detail.D("sl"), sum(bySalesman, "sl"), 1e-9);
                EXPECT_NEAR(detail.D("cxje"), sum(bySalesman, "cxje"), 1e-9);
            }
}

TEST_F(CrossReportTest, ReceiptSumsAreThoseOfTheReceiptsOfThePeriod) {
    for (const auto& [first, last] : std::vector<std::pair<std::string, std::string>>{
             {"2024-01-01", "2024-03-31"}, {"2024-03-01", "2024-12-31"}, {"2024-02-01", "2024-02-01"}}) {
        SCOPED_TRACE(first + " " + last);
        const Json reply = list("Tp021303", R"({"sdate":")" + first + R"(","edate":")" + last + R"("})");
        DataSet receipts =
            rows("SELECT total(je) AS je, total(yh) AS yh FROM HKGL WHERE djdate >= ? AND djdate <= ?", {first, last});
        EXPECT_NEAR(reply.D("ssje"), receipts.field("je").asFloat(), 1e-9);
        EXPECT_NEAR(reply.D("yhje"), receipts.field("yh").asFloat(), 1e-9);
    }
}

}  // namespace
