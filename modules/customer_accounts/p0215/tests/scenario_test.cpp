// One pass across the modules: sales saved through the sales document, an
// open item read and settled through the receipt, then the sales list, the
// open items, the receivables query and the customer statement agree on
// every customer's closing balance.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "modules/customer_accounts/accounts_testing/accounts_book.h"

using namespace orvo;
using namespace orvo::accountstest;

namespace {

class AcrossModulesTest : public AccountsBook {
protected:
    AcrossModulesTest()
        : AccountsBook("Tp0215", {"Plug_p0215", "Plug_p021503", "Plug_p020101", "Plug_p0201", "Plug_p020301"}) {}

    void SetUp() override {
        AccountsBook::SetUp();
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    }

    std::string sale(const std::string& type, const std::string& date, const std::string& khdm,
                     const std::vector<std::pair<std::string, std::string>>& quantityAndPrice) {
        Json request = Json::object();
        request["djdate"] = date;
        request["xslx"] = type;
        request["khdm"] = khdm;
        request["zydm"] = "ZY-1";
        request["ckdm"] = "CK-1";
        Json lines = Json::array();
        for (const auto& [qty, price] : quantityAndPrice) {
            Json line = Json::object();
            line["flag"] = "1";
            line["spdm"] = "SP-1";
            line["a1"] = qty;
            line["a2"] = price;
            line["a3"] = "false";
            line["xsydm"] = "ZY-1";
            lines.push_back(line);
        }
        request["Records"] = lines;
        const Json reply = call("Tp020101", "Add", request.dump());
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return reply.S("djbh");
    }

    // The customer's open items: item key -> open amount.
    std::map<std::string, double> openItems(const std::string& khdm) {
        const Json reply = call("Tp020301", "GetList", R"({"cztype":"1","khdm":")" + khdm + R"("})");
        std::map<std::string, double> open;
        for (const Json& row : records(reply)) open[row.S("xsmxguid")] = row.D("wsk");
        return open;
    }
};

TEST_F(AcrossModulesTest, SalesListOpenItemsQueryAndStatementAgreeOnEveryBalance) {
    const std::string a1 = sale("201", "2024-03-05", "KH-A", {{"10", "2.5"}, {"4", "10"}});
    sale("202", "2024-03-06", "KH-B", {{"3", "33.3"}});
    sale("201", "2024-04-02", "KH-D", {{"1", "19.99"}, {"2", "0.01"}});

    // The receipt settles KH-A's first line in full (20 and a discount of
    // 5) and 10 of its second.
    const auto items = openItems("KH-A");
    ASSERT_EQ(items.size(), 2u);
    DataSet lines = rows("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {a1});
    const std::string first = lines.field("mxguid").asString();
    lines.next();
    const std::string second = lines.field("mxguid").asString();
    EXPECT_EQ(items.at(first), 25);
    Json receipt = Json::object();
    receipt["djdate"] = "2024-04-10";
    receipt["khdm"] = "KH-A";
    receipt["kmdm"] = keys["cash"];
    receipt["zydm"] = "ZY-1";
    receipt["czydm"] = "SOMEONE-ELSE";  // the page sends one; the logged-in operator is recorded
    Json allocations = Json::array();
    for (const auto& [item, received, discount] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{first, "20", "5"}, {second, "10", ""}}) {
        Json line = Json::object();
        line["xsdjbh"] = a1;
        line["xsdjtypebh"] = "201";
        line["xsmxguid"] = item;
        line["bcsk"] = received;
        line["bcyh"] = discount;
        line["glxsy"] = "ZY-1";
        line["records"] = Json::array();
        allocations.push_back(line);
    }
    receipt["Records"] = allocations;
    const Json saved = call("Tp020301", "Add", receipt.dump());
    ASSERT_EQ(saved.I("ReturnCode"), 0) << saved.dump();

    const std::map<std::string, double> expected{{"KH-A", 30}, {"KH-B", 99.9}, {"KH-D", 20.01}};
    // The sales list: what is open of each customer's documents.
    std::map<std::string, double> salesList;
    const Json listed = call("Tp0201", "GetList", R"({"page":"1","Rows":"100","sdate":"2024-01-01","edate":"2024-12-31"})");
    for (const Json& row : records(listed)) salesList[row.S("khdm")] += row.D("wsk");
    // The open items.
    std::map<std::string, double> open;
    for (const auto& [khdm, balance] : expected)
        for (const auto& [item, amount] : openItems(khdm)) open[khdm] += amount;
    // The receivables query: the customers' rows.
    std::map<std::string, double> query;
    for (const Json& row : records(list(R"({"sdate":"2024-01-01","edate":"2024-12-31"})")))
        if (row.S("khdm").rfind('_', 0) != 0) query[row.S("khdm")] = row.D("ysye");
    // The statement: the balance after its last row.
    std::map<std::string, double> statement;
    for (const auto& [khdm, balance] : expected) {
        const auto rows = records(call("Tp021503", "GetList",
                                       R"({"sdate":"2024-01-01","edate":"2024-12-31","page":"1","Rows":"50","khdm":")" +
                                           khdm + R"("})"));
        ASSERT_FALSE(rows.empty()) << khdm;
        statement[khdm] = rows.back().D("ysye");
    }

    for (const auto* got : {&salesList, &open, &query, &statement}) {
        ASSERT_EQ(got->size(), expected.size());
        for (const auto& [khdm, balance] : expected) EXPECT_NEAR(got->at(khdm), balance, 1e-9) << khdm;
    }
    // The category rows hold their members' sums: KH-A and KH-B.
    const auto top = records(list(R"({"sdate":"2024-01-01","edate":"2024-12-31"})")).front();
    EXPECT_EQ(top.S("khdm"), "_KH-G");
    EXPECT_NEAR(top.D("ysye"), 129.9, 1e-9);
}

}  // namespace
