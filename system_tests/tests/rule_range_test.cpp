// Rules whose rates no ledger can sum, on a book written through the
// pages: the rule forms refuse them and store nothing, and a rule that a
// book holds all the same (stored before the forms checked, or written
// another way) is left out by the rule engine, so the reports that run the
// rules first still answer, with finite figures only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system_tests/tests/dispatch_book.h"

using namespace orvo;
using namespace orvo::wholetest;

namespace {

class RuleRangeTest : public DispatchBook {};

TEST_F(RuleRangeTest, RatesNoLedgerCanSumAreRefusedAndTheReportsStillAnswer) {
    ASSERT_NO_FATAL_FAILURE(write(2024u));
    ASSERT_FALSE(HasFailure()) << "the book was not written whole";
    const std::string before = fingerprint();
    for (const char* model : {"Tp050601", "Tp050901"}) {
        for (const char* rate : {"1e308", "1e13", "-1e13"}) {
            SCOPED_TRACE(std::string(model) + " " + rate);
            const Json reply =
                call(model, "Add",
                     fill(R"({"gzname":"失控","fykmdm":"<accrued>","jsrdm":"ZY-1","slje":"1","celj":"false",)"
                          R"("ytsj":"1","ytfs":"0","khdm":"","spdm":"","zydm":"","sdate":"2023-01-01",)"
                          R"("edate":"2030-12-31","a1":"","zt":"true","Records":[{"start":"0","end":"-1","ytbl":")" +
                          std::string(rate) + "\"}]}"));
            EXPECT_EQ(reply.I("ReturnCode"), 2);
            EXPECT_EQ(reply.S("MSG"), "传入数据格式错误");
        }
    }
    EXPECT_EQ(fingerprint(), before) << "a refused rule changed the book";

    // The same rules held by the book: a monthly accrual rule and a
    // commission rule on every sale.
    for (const auto& [rules, tiers] : {std::pair{"t05a10", "t05a11"}, std::pair{"t05a19", "t05a20"}}) {
        ASSERT_TRUE(insert(rules, {{"gzguid", std::string("HUGE-") + rules}, {"gzname", "失控"},
                                   {"kmdm", keys["accrued"]}, {"jsrdm", "ZY-1"}, {"ytfs", "1"}, {"celj", 0},
                                   {"ytsj", "1"}, {"yttype", "0"}, {"khdm", ""}, {"spdm", ""}, {"zydm", ""},
                                   {"ytdx", ""}, {"sdate", "2023-01-01"}, {"edate", "2030-12-31"}, {"zt", 1}}));
        ASSERT_TRUE(insert(tiers, {{"gzguid", std::string("HUGE-") + rules}, {"mxguid", std::string("T-") + tiers},
                                   {"snum", 0.0}, {"enum", -1.0}, {"ytbl", 1e308}}));
    }
    const std::string year = R"("sdate":"2023-01-01","edate":"2024-12-31")";
    const std::vector<std::pair<const char*, std::string>> reports = {
        {"Tp0511", "{" + year + "}"},   {"Tp051101", "{" + year + "}"},
        {"Tp051102", "{" + year + R"(,"page":"1","Rows":"20"})"},
        {"Tp0512", R"({"edate":"2024-12-31"})"}, {"Tp0513", "{" + year + "}"},
        {"Tp051401", "{" + year + "}"}, {"Tp051402", "{" + year + "}"}, {"Tp051403", "{" + year + "}"},
        {"Tp051404", "{" + year + "}"}, {"Tp051405", "{" + year + "}"}, {"Tp051406", "{" + year + "}"},
        {"Tp0509", "{" + year + R"(,"page":"1","Rows":"20"})"}};
    for (const auto& [model, request] : reports) {
        SCOPED_TRACE(model);
        const std::string reply = callText(model, "GetList", request);
        const auto parsed = Json::parse(reply);
        ASSERT_TRUE(parsed && parsed->isObject()) << reply.substr(0, 300);
        EXPECT_EQ(parsed->I("ReturnCode"), 0) << parsed->S("MSG");
        EXPECT_EQ(reply.find("INF"), std::string::npos) << reply.substr(0, 300);
        EXPECT_EQ(reply.find("NAN"), std::string::npos) << reply.substr(0, 300);
    }
    EXPECT_EQ(count("t05a12", "gzguid = 'HUGE-t05a10'"), 0);
    EXPECT_EQ(count("t05a21", "gzguid = 'HUGE-t05a19'"), 0);
    EXPECT_GT(count("t05a12"), 0) << "the book's own rules still generate";
}

}  // namespace
