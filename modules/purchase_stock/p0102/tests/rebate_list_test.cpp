// The rebate list driven through the dispatch as the list page calls it,
// over goods and cash rebates entered through their modules: one row per
// rebate, filters and totals agreeing with the stored documents, pages that
// cut one order, and the deletes it refuses.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

class RebateListTest : public testkit::ModuleTest {
protected:
    RebateListTest() : ModuleTest("Tp0102", {"Plug_p0102", "Plug_p010201", "Plug_p010202"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        DjChangeRequest.clear();
        // Suppliers A and B in the sort index; C has no sort-index row.
        int position = 0;
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"GYS-A", "安康医药"}, {"GYS-B", "博济药业"}, {"GYS-C", "长城制药"}}) {
            ASSERT_TRUE(insert("t01a01", {{"gysdm", code}, {"a3", enc(name)}, {"zt", 1}}));
            if (code != "GYS-C") {
                ASSERT_TRUE(insert("t01a22", {{"tname", "t01a01"}, {"cname", "a3"}, {"dm", code},
                                              {"sortindex", ++position}}));
            }
        }
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");

        // Six goods rebates, January to June, suppliers B and A in turn.
        for (int i = 0; i < 6; ++i) {
            const Json reply = call(
                "Tp010201", "Add",
                fill(R"({"fhdate":"2024-0)" + std::to_string(i + 1) + R"(-10","gysdm":")" + (i % 2 ? "GYS-A" : "GYS-B") +
                     R"(","ckdm":"CK-1","kmdm":"<cash>","fkje":"1","bz":"货)" + std::to_string(i) +
                     R"(","Records":[{"spdm":")" + (i % 3 ? "SP-1" : "SP-2") + R"(","a1":")" +
                     std::to_string(i + 1) + R"(","a2":"2","a7":"任务达成"}]})"));
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        }
        // Four cash rebates of 100 to 400, the last two from C.
        for (int i = 0; i < 4; ++i) {
            const Json reply = call(
                "Tp010202", "Add",
                fill(R"({"fxdate":"2024-0)" + std::to_string(i + 2) + R"(-20","gysdm":")" + (i >= 2 ? "GYS-C" : "GYS-A") +
                     R"(","kmdm":"<cash>","skje":"50","bz":"现)" + std::to_string(i) +
                     R"(","Records":[{"spdm":"SP-1","a7":"现金返利","fxje":")" + std::to_string(100 * (i + 1)) +
                     R"("}]})"));
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        }
        // The March goods rebate got box and lot numbers twice.
        keys["linked"] = value("SELECT djbh FROM t02a01 WHERE djtypebh = '103' AND djdate = '2024-03-10'");
        for (double quantity : {1.0, 2.0})
            ASSERT_TRUE(insert("t01a25", {{"djbh", keys["linked"]}, {"mxguid", "BOX"}, {"a1", quantity}}));
        // A receipt in the same months is no rebate.
        ASSERT_TRUE(insert("t02a01", {{"djbh", "CGD-20240310-001"}, {"djtypebh", "101"}, {"djdate", "2024-03-10"},
                                      {"gysdm", "GYS-A"}, {"spdm", "SP-1"}, {"a2", 9.0}, {"a4", 90.0}}));
        DjChangeRequest.clear();
    }
    void TearDown() override {
        DjChangeRequest.clear();
        ModuleTest::TearDown();
    }

    Json page(const std::string& more, const std::string& number = "1", const std::string& size = "50") {
        return call("GetList", R"({"page":")" + number + R"(","Rows":")" + size + R"(")" + more + "}");
    }
    static constexpr char kYear[] = R"(,"sdate":"2024-01-01","edate":"2024-12-31")";
};

TEST_F(RebateListTest, OneRowPerRebateAndTotalsFollowTheFilters) {
    struct Case {
        const char* what;
        std::string filters;
        std::string where;  // the same rebates over the heads
    };
    const std::vector<Case> cases = {
        {"the year", kYear, "1 = 1"},
        {"the first quarter", R"(,"sdate":"2024-01-01","edate":"2024-03-31")", "h.djdate <= '2024-03-31'"},
        {"one supplier", std::string(kYear) + R"(,"gysdm":"GYS-A")", "h.gysdm = 'GYS-A'"},
        {"one product", std::string(kYear) + R"(,"spdm":"SP-2")", "h.spdm = 'SP-2'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.filters);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const std::string rebates = "FROM t02a01 h LEFT JOIN t02a02 l ON l.djbh = h.djbh "
                                    "WHERE h.djtypebh IN ('103', '104') AND " + c.where;
        const auto n = std::stoll(value("SELECT count(*) " + rebates));
        ASSERT_GT(n, 0);
        EXPECT_EQ(reply.I("total"), n);
        EXPECT_EQ(static_cast<std::int64_t>(records(reply).size()), n);
        EXPECT_DOUBLE_EQ(reply.D("FhslHj"), std::stod(value("SELECT total(h.a2) " + rebates)));
        EXPECT_DOUBLE_EQ(reply.D("FhjeHj"), std::stod(value("SELECT total(l.a1 * l.a2) " + rebates)));
        EXPECT_DOUBLE_EQ(reply.D("FxjeHj"),
                         std::stod(value("SELECT total(CASE WHEN h.djtypebh = '104' THEN h.a4 END) " + rebates)));
    }

    // The rebate with two box and lot links is one row, its linked quantity
    // their sum; names, accounts and remarks filled.
    const Json reply = page(std::string(kYear) + R"(,"sortfield":"djdate")");
    EXPECT_EQ(reply.S("MSG"), "");
    EXPECT_EQ(reply.I("Rows"), 50);
    EXPECT_EQ(reply.I("page"), 1);
    std::vector<Json> linked;
    for (const auto& row : records(reply))
        if (row.S("djbh") == keys["linked"]) linked.push_back(row);
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0].S("glsl"), "3");
    EXPECT_EQ(linked[0].S("fhje"), "6");
    EXPECT_EQ(linked[0].S("gysmc"), "博济药业");
    EXPECT_EQ(linked[0].S("ypmc"), "阿莫西林");
    EXPECT_EQ(linked[0].S("ckmc"), "总仓");
    EXPECT_EQ(linked[0].S("fkzh"), value("SELECT a3 FROM t01a08 WHERE bh = '1001'"));
    EXPECT_EQ(linked[0].S("bz"), "货2");
    EXPECT_EQ(linked[0].S("a7"), "任务达成");
}

TEST_F(RebateListTest, PagesCutOneOrder) {
    // By supplier name through the sort index: C (no index row) first, then
    // A, then B; descending the other way round.
    Json reply = page(std::string(kYear) + R"(,"sortfield":"gysmc","orderby":"asc")");
    auto names = column(reply, "gysmc");
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "长城制药");
    EXPECT_EQ(names[2], "安康医药");
    EXPECT_EQ(names.back(), "博济药业");
    reply = page(std::string(kYear) + R"(,"sortfield":"gysmc","orderby":"desc")");
    EXPECT_EQ(column(reply, "gysmc").front(), "博济药业");

    // The account column sorts by the account's code.
    reply = page(std::string(kYear) + R"(,"sortfield":"fkzh")");
    EXPECT_EQ(reply.I("total"), 10);

    // Pages of 3 in the default order (date): every rebate once.
    std::vector<std::string> seen;
    for (int n = 1; n <= 4; ++n) {
        reply = page(kYear, std::to_string(n), "3");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        for (const auto& number : column(reply, "djbh")) seen.push_back(number);
    }
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 10u);
    std::vector<std::string> dates;
    for (const auto& number : seen) dates.push_back(value("SELECT djdate FROM t02a01 WHERE djbh = ?", {number}));
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));

    // A page number below 1 is the first page of 20, and so is one that is
    // no number, whose reply answers the size 0; a page beyond the data and
    // an empty range answer the empty reply.
    reply = page(kYear, "0", "5");
    EXPECT_EQ(reply.I("page"), 0) << "the request's page";
    EXPECT_EQ(reply.I("Rows"), 20);
    EXPECT_EQ(records(reply).size(), 10u);
    for (const auto& [number, size] : {std::pair<std::string, std::string>{"x", "5"}, {"1", "ten"}}) {
        SCOPED_TRACE(number + "/" + size);
        reply = page(kYear, number, size);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.I("Rows"), 0);
        EXPECT_EQ(records(reply).size(), 10u);
    }
    for (const auto& more : {std::string(R"(,"sdate":"2030-01-01","edate":"2030-12-31")"), std::string(kYear)}) {
        reply = page(more, more == kYear ? "9" : "1", "3");
        EXPECT_EQ(reply.S("MSG"), " ");
        EXPECT_EQ(reply.S("Records"), "{}");
        EXPECT_EQ(reply.I("total"), 0);
        EXPECT_EQ(reply.I("rows"), 0);
    }
}

TEST_F(RebateListTest, BadAndEmptyRequests) {
    Json reply = page(R"(,"sdate":"","edate":"2024-12-31")");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    EXPECT_EQ(reply.S("Records"), "{}");
    EXPECT_EQ(reply.D("FxjeHj"), 0);
    EXPECT_TRUE(reply.has("page") && reply.has("rows"));
    for (const auto& bad : {std::string("not json"), std::string(R"({"sdate":"2024-01-01","edate":"2024-13-01"})"),
                            std::string(R"({"sdate":"2024-01-01","edate":"2024-12-31","sortfield":"bz;drop"})")}) {
        SCOPED_TRACE(bad);
        reply = call("GetList", bad);
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        EXPECT_EQ(reply.S("MSG"), "传入数据格式错误");
        EXPECT_EQ(reply.S("Records"), "{}");
    }
}

TEST_F(RebateListTest, DeletesOnlyRebatesNothingRefersTo) {
    const std::string cash = value("SELECT djbh FROM t02a01 WHERE djtypebh = '104' ORDER BY id");
    const std::string paid = value("SELECT djbh FROM t02a01 WHERE djtypebh = '103' AND djdate = '2024-01-10'");
    ASSERT_TRUE(insert("t02a03", {{"mxguid", "FK-1"}, {"djbh", paid}, {"a2", 1.0}}));
    const std::vector<testkit::Answer> answers = {
        {"a rebate with box and lot numbers", "Delete", R"({"djbh":")" + keys["linked"] + R"("})", 4,
         "单据已被关联，请先删除相关单据"},
        {"a rebate paid against", "Delete", R"({"djbh":")" + paid + R"("})", 4, "单据已被关联，请先删除相关单据"},
        {"a receipt", "Delete", R"({"djbh":"CGD-20240310-001","djtypebh":"103"})", 1, "删除失败！"},
        {"no number", "Delete", R"({"djbh":""})", 2, "传入数据格式错误"},
        {"a cash rebate", "Delete", R"({"djbh":")" + cash + R"(","djtypebh":"104","djdate":"2024-02-20"})", 0,
         "删除成功！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(callText("Delete", "not json"), "");
    EXPECT_EQ(count("t02a01", "djbh IN (?, ?, 'CGD-20240310-001')", {keys["linked"], paid}), 3);
    EXPECT_EQ(count("t02a02", "djbh IN (?, ?)", {keys["linked"], paid}), 2);
    EXPECT_EQ(count("t02a01", "djbh = ?", {cash}) + count("t02a02", "djbh = ?", {cash}), 0);
    EXPECT_FALSE(DjChangeRequest.peek()) << "a cash rebate moves no stock";
    for (const char* action : {"Add", "Edit", "GetSingle", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "");
}

}  // namespace
