// The sums a list reply carries, over a large book: a hundred thousand
// entries of 19.99 add up to exactly 1999000 on the page.
#include <gtest/gtest.h>

#include <string>

#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

class ReceivableOpeningSumsTest : public testkit::ModuleTest {
protected:
    ReceivableOpeningSumsTest() : ModuleTest("TYsqc", {"Plug_Ysqc"}) {}
};

TEST_F(ReceivableOpeningSumsTest, AHundredThousandAmountsSumExactly) {
    // One statement makes every entry: price 19.99, quantity 1.
    ASSERT_TRUE(exec("INSERT INTO t01a18 (jldm, djbh, djtypebh, khdm, spdm, a4, a5, a6) "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                     "SELECT 'J-' || i, 'YSQC-' || i, '002', 'KH-A', 'SP-1', 19.99, 1, '2024-01-05' FROM n"));
    ASSERT_EQ(count("t01a18"), 100000);

    const std::string text = callText("GetList", R"({"page":1,"Rows":10})");
    const auto reply = Json::parse(text);
    ASSERT_TRUE(reply) << text.substr(0, 300);
    ASSERT_EQ(reply->I("ReturnCode"), 0) << reply->S("MSG");
    EXPECT_EQ(reply->I("total"), 100000);
    EXPECT_EQ(reply->I("sl"), 100000);
    // As the page reads it; plain addition would answer 1998999.99999914.
    const auto at = text.find(R"("je":)");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at + 5, text.find_first_of(",}", at) - at - 5), "1999000");
    EXPECT_EQ(reply->D("je"), 1999000.0);
}

}  // namespace
