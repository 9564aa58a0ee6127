// What a sale's save reads and writes on a book of any size: every statement
// of an Add, an Edit, the rules the page then asks for and the list's
// Delete, and every statement of the triggers they set off, seeks the rows
// it needs; none walks a table that grows with the book. SQLite plans
// without statistics, by the schema alone, so the plans on this small book
// are the plans on a busy one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/sales/sales_testing/sales_book.h"
#include "testkit/plan_watch.h"

using namespace orvo;
using namespace orvo::salestest;

namespace {

// Tables that stay the size of the business's set-up whatever its years of
// documents: settings, number prefixes, the rules and their tiers. A walk
// of any other table grows with the book.
const std::set<std::string> kSetUpTables = {"t01a11", "t01a13", "t01a24", "t05a10", "t05a11", "t05a19", "t05a20"};

// Whether a walk of the plan ("SCAN t ...", t a table or its alias in the
// statement) reads a set-up table, or no table at all: the rows of a VALUES
// list, a JSON array, or none (the column names of "SELECT * ... LIMIT 0").
bool WalksNothingThatGrows(const testkit::ReadPlan& plan, const std::string& step) {
    if (step.find("CONSTANT ROWS") != std::string::npos || step.rfind("SCAN json_each ", 0) == 0) return true;
    if (plan.sql.size() >= 8 && plan.sql.compare(plan.sql.size() - 8, 8, " LIMIT 0") == 0) return true;
    const std::size_t space = step.find(' ', 5);
    const std::string name = step.substr(5, space == std::string::npos ? std::string::npos : space - 5);
    for (const std::string& table : kSetUpTables)
        if (name == table || plan.sql.find(" " + table + " " + name + " ") != std::string::npos) return true;
    return false;
}

class SalePlans : public SalesBook {
protected:
    SalePlans() : SalesBook("Tp020101", {"Plug_p020101", "Plug_p0201"}) {}

    void addRules() {
        for (const char* timing : {"0", "1"}) {
            const std::string accrual = std::string("GZ-YT-") + timing, commission = std::string("GZ-TC-") + timing;
            ASSERT_TRUE(insert("t05a10", {{"gzguid", accrual}, {"kmdm", "KM-YT"}, {"jsrdm", "ZY-1"}, {"ytfs", "1"},
                                          {"celj", 0}, {"ytsj", timing}, {"yttype", "0"}, {"sdate", "2024-01-01"},
                                          {"edate", "2030-12-31"}, {"zt", 1}}));
            ASSERT_TRUE(insert("t05a11", {{"gzguid", accrual}, {"mxguid", accrual + "-T1"}, {"snum", 0.0},
                                          {"enum", -1.0}, {"ytbl", 10.0}}));
            ASSERT_TRUE(insert("t05a19", {{"gzguid", commission}, {"kmdm", "KM-TC"}, {"jsrdm", "ZY-1"},
                                          {"ytfs", "1"}, {"celj", 0}, {"ytsj", timing}, {"yttype", "0"},
                                          {"sdate", "2024-01-01"}, {"edate", "2030-12-31"}, {"zt", 1}}));
            ASSERT_TRUE(insert("t05a20", {{"gzguid", commission}, {"mxguid", commission + "-T1"}, {"snum", 0.0},
                                          {"enum", -1.0}, {"ytbl", 5.0}}));
        }
    }
};

TEST_F(SalePlans, NoStatementOfASaveWalksATableThatGrowsWithTheBook) {
    addRules();
    const std::vector<PageLine> lines = {{.spdm = "SP-1", .a1 = "10", .a2 = "2.5"},
                                         {.spdm = "SP-2", .a1 = "4", .a2 = "10", .invoiced = true, .a4 = "4",
                                          .a5 = "11", .a6 = "0.13"}};
    for (const char* date : {"2024-03-04", "2024-03-05"}) saved("Tp020101", sale("201", date, "KH-A", lines));

    testkit::PlanWatch watch(ORVO_BaseDB->Connection(), testkit::PlanWatch::Record::Everything);
    const std::string number = saved("Tp020101", sale("201", "2024-03-05", "KH-A", lines));
    const std::string key = value("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {number});
    const Json edited = call("Edit", R"({"djbh":")" + number + R"(","djdate":"2024-03-06","xslx":"201","khdm":"KH-A",)"
                                     R"("zydm":"ZY-1","ckdm":"CK-1","ysdw":"","ysdh":"","bz":"","Records":[)"
                                     R"({"flag":"2","mxguid":")" + key + R"(","spdm":"SP-1","a1":"12","a2":"2.5",)"
                                     R"("a3":"false","xsydm":"ZY-1"},{"flag":"1","mxguid":"","spdm":"SP-2","a1":"1",)"
                                     R"("a2":"9","a3":"false","xsydm":"ZY-1"}]})");
    ASSERT_EQ(edited.I("ReturnCode"), 0) << edited.dump();
    EXPECT_EQ(callText("DoOthers", R"({"djchange":true,"djbh":")" + number + R"(","xslx":"201"})"), "");
    const std::string generated = value("SELECT count(*) FROM generated_document_sources WHERE srcdjbh = ?", {number});
    ASSERT_EQ(call("Tp0201", "Delete", R"({"djbh":")" + number + R"("})").I("ReturnCode"), 0);

    EXPECT_GE(watch.triggers().size(), 10u) << "the writes set off the totals' triggers";
    const auto plans = watch.allPlans();
    EXPECT_GE(plans.size(), 40u);
    for (const auto& plan : plans) {
        for (const auto& step : plan.steps) EXPECT_EQ(step.rfind("cannot be planned", 0), std::string::npos) << plan.text();
        for (const auto& walk : plan.walks()) EXPECT_TRUE(WalksNothingThatGrows(plan, walk)) << plan.text();
    }
    EXPECT_EQ(generated, "2") << "the per-document accrual and commission rules generated their documents";
}

}  // namespace
