// The reply rows of the profit analyses: customers along the customer tree,
// drugs by code, salesmen by name with the amounts without salesman last.
#include "modules/reports/reports_testing/profit_book.h"

using namespace orvo;
using namespace orvo::profittest;

namespace {

class ProfitRows : public ProfitBook {
protected:
    Json quarter(const std::string& model, const std::string& extra = "") {
        const Json reply = call(model, "GetList", "{" + extra + kQuarter + "}");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！");
        return reply;
    }
    static double shareSum(const Json& reply, const std::function<bool(const Json&)>& counted) {
        double sum = 0;
        for (const Json& r : records(reply))
            if (counted(r)) sum += r.D("szbl");
        return sum;
    }
};

TEST_F(ProfitRows, CustomersFollowTheTreeWithCategoryTotals) {
    const Json reply = quarter("Tp051402", R"("sortfield":"lrje","orderby":"desc",)");
    // Top rows by falling profit, each category total followed by its
    // members by falling profit.
    EXPECT_EQ(column(reply, "khdm"), (std::vector<std::string>{"KH-F", "_KH-G", "KH-B", "KH-A", "KH-C"}));
    EXPECT_EQ(column(reply, "sortIndex"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    const auto rows = byCode(reply, "khdm");
    EXPECT_EQ(rows.at("_KH-G").at("khmc"), "华北客户");
    EXPECT_EQ(rows.at("KH-F").at("khmc"), "广州分销");
    EXPECT_NEAR(std::stod(rows.at("_KH-G").at("lrje")), 84 - 40.28, 1e-9);
    EXPECT_NEAR(std::stod(rows.at("_KH-G").at("xssr")), 60 + 96, 1e-9);
    EXPECT_NEAR(std::stod(rows.at("_KH-G").at("szbl")),
                std::stod(rows.at("KH-A").at("szbl")) + std::stod(rows.at("KH-B").at("szbl")), 1e-12);
    EXPECT_NEAR(shareSum(reply, [](const Json& r) { return r.S("isLeaf") == "true"; }), 1, 1e-12);

    // The same order by code when no sort field is given, in the simple mode.
    const Json simple = quarter("Tp051401");
    EXPECT_EQ(column(simple, "khdm"), (std::vector<std::string>{"_KH-G", "KH-A", "KH-B", "KH-C", "KH-F"}));
    const auto simpleRows = byCode(simple, "khdm");
    EXPECT_NEAR(std::stod(simpleRows.at("KH-C").at("srje")), 120, 1e-9);
    EXPECT_NEAR(std::stod(simpleRows.at("KH-C").at("zcje")), 149.9, 1e-9);
    EXPECT_EQ(simpleRows.at("KH-C").count("xssr"), 0u);
    // A sort field that is no column of the report is bad input.
    const Json bad = call("Tp051401", "GetList", std::string(R"({"sortfield":"khdm;DROP",)") + kQuarter + "}");
    EXPECT_EQ(bad.I("ReturnCode"), 2);
    // Without any customer there is no tree to place the rows in.
    ASSERT_TRUE(exec("DELETE FROM t01a02"));
    const Json noTree = call("Tp051402", "GetList", std::string("{") + kQuarter + "}");
    EXPECT_EQ(noTree.I("ReturnCode"), 0);
    EXPECT_EQ(noTree.S("MSG"), "没有信息返回");
}

TEST_F(ProfitRows, ACategoryWithOwnAmountsIsItsOwnMember) {
    income("QT-1", "QTM-G", "KM-LX", 10, "KH-G", "SP-3", "ZY-1");
    const Json reply = quarter("Tp051402", R"("khdm":"_KH-G",)");
    const auto rows = byCode(reply, "khdm");
    ASSERT_TRUE(rows.count("KH-G")) << reply.dump();
    EXPECT_NEAR(std::stod(rows.at("KH-G").at("lxsr")), 10, 1e-9);
    EXPECT_NEAR(std::stod(rows.at("_KH-G").at("lrje")), 10 + 84 - 40.28, 1e-9);
    EXPECT_EQ(rows.count("KH-C"), 0u);
    EXPECT_EQ(column(reply, "khdm").front(), "_KH-G");
}

TEST_F(ProfitRows, ACodeWithoutCustomerIsAnsweredAfterTheTree) {
    // A terminal flow line without its customer: its taxes form the entity
    // with the empty code, which counts in the total the shares are of.
    flowLine("LXM-9", "2024-02-10", "", "0", 10, 10, "ZY-2");
    const Json reply = quarter("Tp051402");
    const auto codes = column(reply, "khdm");
    ASSERT_EQ(codes.back(), "");
    const Json last = records(reply).back();
    EXPECT_EQ(last.S("level"), "0");
    EXPECT_EQ(last.S("sortIndex"), std::to_string(codes.size()));
    EXPECT_NEAR(last.D("yysj"), 10 * 10 * 0.17 - 10 * 8 * 0.13, 1e-9);
    EXPECT_NEAR(last.D("lrje"), -(10 * 10 * 0.17 - 10 * 8 * 0.13), 1e-9);
    EXPECT_NEAR(shareSum(reply, [](const Json& r) { return r.S("isLeaf") == "true"; }), 1, 1e-12);
}

TEST_F(ProfitRows, DrugsByCodeWithTheirNames) {
    income("QT-1", "QTM-X", "KM-LX", 5, "KH-B", "SP-X", "ZY-1");
    const Json reply = quarter("Tp051403");
    EXPECT_EQ(column(reply, "spdm"), (std::vector<std::string>{"SP-1", "SP-2", "SP-3", "SP-X"}));
    EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬", "头孢", ""}));
    const auto rows = byCode(reply, "spdm");
    EXPECT_NEAR(std::stod(rows.at("SP-1").at("srje")), 1166, 1e-9);
    EXPECT_NEAR(std::stod(rows.at("SP-1").at("zcje")), 975.18, 1e-9);
    EXPECT_NEAR(std::stod(rows.at("SP-X").at("lrje")), 5, 1e-9);
    EXPECT_NEAR(shareSum(reply, [](const Json&) { return true; }), 1, 1e-12);
    // A period without any amount.
    const Json none = call("Tp051404", "GetList", R"({"sdate":"2020-01-01","edate":"2020-12-31"})");
    EXPECT_EQ(none.I("ReturnCode"), 0);
    EXPECT_EQ(none.S("MSG"), "没有信息返回");
}

TEST_F(ProfitRows, SalesmenByNameOtherStaffLast) {
    // ZY-3: every amount 0; ZY-4: income that cancels out; neither has a name.
    income("QT-1", "QTM-3", "KM-LX", 0, "KH-B", "SP-3", "ZY-3");
    income("QT-1", "QTM-4", "KM-LX", 100, "KH-B", "SP-3", "ZY-4");
    ASSERT_TRUE(insert("t05a07", {{"mxguid", "QTM-5"},
                                  {"djbh", "QT-1"},
                                  {"kmdm", kmdm("4003")},
                                  {"a1", -100.0},
                                  {"dwdm", "KH-B"},
                                  {"spdm", "SP-3"},
                                  {"zydm", "ZY-4"}}));
    const Json detailed = quarter("Tp051406");
    EXPECT_EQ(column(detailed, "zydm"), (std::vector<std::string>{"ZY-4", "ZY-2", "ZY-1", ""}));
    EXPECT_EQ(column(detailed, "zymc"), (std::vector<std::string>{"", "李四", "张三", "其他职员"}));
    EXPECT_EQ(column(detailed, "xh"), (std::vector<std::string>{"1", "1", "1", "2"}));
    const auto rows = byCode(detailed, "zydm");
    EXPECT_EQ(rows.at("ZY-4").at("lrje"), "0");
    EXPECT_NEAR(std::stod(rows.at("ZY-1").at("bgf")), 100, 1e-9);  // 60 allocated and 40 left of one line
    EXPECT_NEAR(shareSum(detailed, [](const Json&) { return true; }), 1, 1e-12);

    const Json simple = quarter("Tp051405");
    EXPECT_EQ(column(simple, "zydm"), (std::vector<std::string>{"ZY-2", "ZY-1", ""}));
    EXPECT_NEAR(std::stod(byCode(simple, "zydm").at("").at("srje")), 120, 1e-9);

    // A total profit of 0 gives every share 0.
    const Json zero = quarter("Tp051406", R"("zydm":"ZY-4",)");
    ASSERT_EQ(records(zero).size(), 1u);
    EXPECT_EQ(records(zero)[0].S("szbl"), "0");
    // Rows to answer, none kept: an empty list.
    const Json dropped = quarter("Tp051405", R"("zydm":"ZY-4",)");
    EXPECT_TRUE(records(dropped).empty());
    EXPECT_TRUE(dropped.find("Records")->isArray());
}

}  // namespace
