// The profit computation through the dispatch: each source under its
// column, the period and filters, and the failure replies.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "base/book/month_totals.h"
#include "base/program/cost_recalc.h"
#include "modules/reports/reports_testing/profit_book.h"
#include "testkit/plan_watch.h"
#include "testkit/stored_totals.h"
#include "testkit/upgrade_step.h"

using namespace orvo;
using namespace orvo::profittest;

namespace {

using Figures = std::map<std::string, double>;

class ProfitComputation : public ProfitBook {
protected:
    // The numeric fields of each row of a reply, by the row's code field.
    std::map<std::string, Figures> figures(const std::string& model, const std::string& request,
                                           const std::string& codeField) {
        const Json reply = call(model, "GetList", request);
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        std::map<std::string, Figures> out;
        for (const auto& [code, row] : byCode(reply, codeField))
            for (const auto& [field, text] : row) {
                double v;
                if (parseDoubleText(text, v)) out[code][field] = v;
            }
        return out;
    }

    // Every named figure of every expected row, the others 0 among the
    // account columns.
    static void expectFigures(const std::map<std::string, Figures>& got, const std::map<std::string, Figures>& want,
                              const std::vector<std::string>& columns) {
        for (const auto& [code, expected] : want) {
            SCOPED_TRACE("row " + code);
            ASSERT_TRUE(got.count(code));
            for (const auto& column : columns) {
                const auto it = expected.find(column);
                EXPECT_NEAR(got.at(code).at(column), it == expected.end() ? 0 : it->second, 1e-9) << column;
            }
        }
    }
};

const std::vector<std::string> kColumns = {"xssr", "flsr", "qtsr", "lxsr", "xscb", "jyfy",
                                           "ytfy", "yysj", "bgf",  "clf",  "lrje"};

TEST_F(ProfitComputation, EachSourceFillsItsColumnPerCustomer) {
    ASSERT_EQ(count("t05a12"), 0);
    const auto got = figures("Tp051402", std::string("{") + kQuarter + "}", "khdm");
    // KH-A: sale 120 less return 24; cost 80 less 16; tax: output 15.6 of the
    // invoiced sale, input -10.4 on the sale and +2.08 on the return (at the
    // latest purchase's higher rate 0.13); the receipt discount 5; the
    // voucher's 60 allocated on 3005001 under 3005.
    // KH-B: the March sale has no cost row (no cost, no input tax); income
    // 30 by partner; the accrual rule's March period, fallen due, 6.
    // KH-C: the flow line's output tax 30 x 11 x 0.17 (the higher of the
    // distributor's two rates that day, counted once) less its input tax
    // 30 x 8 x 0.13; a sale without rate for its product (no invoiced
    // purchase); other income 20; the voucher's second line 50 on 3006.
    const std::map<std::string, Figures> want = {
        {"KH-A", {{"xssr", 96}, {"xscb", 64}, {"yysj", 7.28}, {"jyfy", 5}, {"bgf", 60}, {"lrje", -40.28}}},
        {"KH-B", {{"xssr", 60}, {"lxsr", 30}, {"ytfy", 6}, {"lrje", 84}}},
        {"KH-C", {{"xssr", 100}, {"qtsr", 20}, {"xscb", 75}, {"yysj", 24.9}, {"clf", 50}, {"lrje", -29.9}}},
        {"KH-F", {{"xssr", 1010}, {"xscb", 808}, {"lrje", 202}}},
    };
    expectFigures(got, want, kColumns);
    for (const auto& [code, row] : want) EXPECT_NEAR(got.at(code).at("szbl"), row.at("lrje") / 215.82, 1e-12);
    // The rule run generated the due accrual documents itself.
    EXPECT_GT(count("t05a12"), 0);
}

TEST_F(ProfitComputation, DrugsAndSalesmenSplitTheSameSources) {
    // Drugs: the flow line's taxes go to the flow head's product; the
    // voucher's allocations to their products; income by its line's product.
    expectFigures(
        figures("Tp051404", std::string("{") + kQuarter + "}", "spdm"),
        {{"SP-1",
          {{"xssr", 1166}, {"xscb", 872}, {"yysj", 32.18}, {"jyfy", 5}, {"bgf", 60}, {"ytfy", 6}, {"lrje", 190.82}}},
         {"SP-2", {{"xssr", 100}, {"xscb", 75}, {"clf", 50}, {"lrje", -25}}},
         {"SP-3", {{"lxsr", 30}, {"lrje", 30}}}},
        kColumns);
    // Salesmen: a voucher line carries its whole amount (60 allocated and
    // 40 left); amounts without salesman, NULL or empty, are one row.
    expectFigures(
        figures("Tp051406", std::string("{") + kQuarter + "}", "zydm"),
        {{"ZY-1",
          {{"xssr", 1106}, {"xscb", 872}, {"yysj", 7.28}, {"jyfy", 5}, {"lxsr", 30}, {"bgf", 100}, {"lrje", 151.72}}},
         {"ZY-2", {{"xssr", 60}, {"ytfy", 6}, {"yysj", 24.9}, {"clf", 50}, {"lrje", -20.9}}},
         {"", {{"xssr", 100}, {"qtsr", 20}, {"xscb", 75}, {"lrje", 45}}}},
        kColumns);
}

TEST_F(ProfitComputation, PeriodAndFilters) {
    struct Case {
        const char* what;
        std::string request;
        std::map<std::string, double> profit;  // khdm -> lrje of every customer row
    };
    const std::vector<Case> cases = {
        {"\"0\" as the start reads every date: April's sale and flow line count",
         R"({"sdate":"0","edate":"2024-03-31"})",
         {{"KH-A", -40.28}, {"KH-B", 84}, {"KH-C", -29.9 + 1 - 7 * 11 * 0.17}, {"KH-F", 202}}},
        {"\"0\" as the end too",
         R"({"sdate":"2024-02-01","edate":"0"})",
         {{"KH-A", -40.28}, {"KH-B", 84}, {"KH-C", -29.9 + 1 - 7 * 11 * 0.17}, {"KH-F", 202}}},
        {"February",
         R"({"sdate":"2024-02-01","edate":"2024-02-29"})",
         {{"KH-A", -24 - (-16 + 2.08 + 5 + 60)}, {"KH-C", 100 - 149.9}}},
        {"one customer", std::string(R"({"khdm":"KH-A",)") + kQuarter + "}", {{"KH-A", -40.28}}},
        {"a category: its subtree",
         std::string(R"({"khdm":"_KH-G",)") + kQuarter + "}",
         {{"KH-A", -40.28}, {"KH-B", 84}}},
        {"an unknown category selects nobody", std::string(R"({"khdm":"_KH-NONE",)") + kQuarter + "}", {}},
        {"one drug", std::string(R"({"spdm":"SP-2",)") + kQuarter + "}", {{"KH-C", -25}}},
        {"one salesman", std::string(R"({"zydm":"ZY-2",)") + kQuarter + "}", {{"KH-B", 54}, {"KH-C", -74.9}}},
        {"\"-1\": amounts without salesman, NULL or empty",
         std::string(R"({"zydm":"-1",)") + kQuarter + "}",
         {{"KH-C", 45}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = call("Tp051401", "GetList", c.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！");
        std::map<std::string, double> got;
        for (const Json& r : records(reply))
            if (r.S("khdm").find('_') == std::string::npos && r.S("isLeaf") == "true") got[r.S("khdm")] = r.D("lrje");
        ASSERT_EQ(got.size(), c.profit.size());
        for (const auto& [code, lrje] : c.profit) EXPECT_NEAR(got[code], lrje, 1e-9) << code;
    }
}

TEST_F(ProfitComputation, SalesmanFilterMinusOneAgreesWithTheOtherStaffRow) {
    // The "其他职员" row without the filter equals the only row with "-1".
    const auto all = figures("Tp051406", std::string("{") + kQuarter + "}", "zydm");
    const auto none = figures("Tp051406", std::string(R"({"zydm":"-1",)") + kQuarter + "}", "zydm");
    ASSERT_EQ(none.size(), 1u);
    for (const auto& column : kColumns) EXPECT_NEAR(none.at("").at(column), all.at("").at(column), 1e-9) << column;
}

// An unfiltered report reads the whole months of its period from the
// stored monthly totals; one filtered to a single entity reads every source
// over the period. After each write, each entity's figures must be the same
// text in both replies over periods cut at month edges, inside a month and
// across a year's end.
class StoredProfitTotals : public ProfitComputation {
protected:
    // Puts the stored rate keys back as books before the keys by code kept
    // them: the distributor and product as texts, in the table and in both
    // its indexes.
    void keepRateKeysAsTexts() {
        for (const std::string& sql :
             {std::string("CREATE TEMP TABLE kept_rates AS SELECT r.months, r.kind, d.code AS khdm, c.code AS spdm, "
                          "r.k FROM profit_rate_months r LEFT JOIN profit_codes d ON d.id = r.khdm "
                          "LEFT JOIN profit_codes c ON c.id = r.spdm"),
              std::string("DROP TABLE profit_rate_months"),
              std::string("CREATE TABLE profit_rate_months (months TEXT NOT NULL, kind TEXT NOT NULL, khdm TEXT, "
                          "spdm TEXT, k TEXT)"),
              std::string("INSERT INTO profit_rate_months SELECT * FROM temp.kept_rates"),
              std::string("DROP TABLE temp.kept_rates"),
              std::string("CREATE INDEX profit_rate_months_months ON profit_rate_months (kind, months, khdm, spdm, k)"),
              std::string("CREATE INDEX profit_rate_months_keys ON profit_rate_months (kind, khdm, spdm, months, k)")})
            ASSERT_TRUE(exec(sql)) << sql;
    }

    // The replies of four stored-total models over a quarter, whole months
    // with days at both ends, `partOfMonth` and every date: what a change of
    // the stored layout must leave byte for byte the same.
    std::vector<std::string> repliesOverPeriods(const char* partOfMonth) {
        std::vector<std::string> out;
        for (const char* model : {"Tp051401", "Tp051402", "Tp051404", "Tp051406"})
            for (const char* period : {"\"sdate\":\"2024-01-01\",\"edate\":\"2024-03-31\"",
                                       "\"sdate\":\"2023-12-15\",\"edate\":\"2024-04-10\"", partOfMonth,
                                       "\"sdate\":\"0\",\"edate\":\"0\""})
                out.push_back(call(model, "GetList", std::string("{") + period + "}").dump());
        return out;
    }

    std::map<std::string, std::map<std::string, std::string>> texts(const std::string& model,
                                                                    const std::string& request,
                                                                    const std::string& codeField) {
        const Json reply = call(model, "GetList", request);
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return byCode(reply, codeField);
    }

    using Period = std::pair<const char*, const char*>;
    // Whole months, days within one month, and days at both ends across a
    // year's end.
    static std::vector<Period> periodsOfEveryKind() {
        return {{"2024-01-01", "2024-03-31"}, {"2024-02-03", "2024-02-20"}, {"2023-12-15", "2024-04-10"}};
    }

    void expectStoredAgreesWithSources(const std::vector<Period>& periods = periodsOfEveryKind()) {
        struct Report {
            const char* model;
            const char* field;
            std::set<std::string> codes;  // asked for whether or not the unfiltered reply has them
        };
        const std::vector<Report> reports = {{"Tp051402", "khdm", {"KH-A", "KH-B", "KH-C", "KH-F"}},
                                             {"Tp051404", "spdm", {"SP-1", "SP-2", "SP-3"}},
                                             {"Tp051406", "zydm", {"ZY-1", "ZY-2", ""}}};
        for (const auto& [first, last] : periods) {
            const std::string dates = std::string(R"("sdate":")") + first + R"(","edate":")" + last + "\"";
            for (const auto& r : reports) {
                SCOPED_TRACE(std::string(r.model) + " " + first + ".." + last);
                const auto all = texts(r.model, "{" + dates + "}", r.field);
                std::set<std::string> codes = r.codes;
                for (const auto& [code, row] : all)
                    if (code.find('_') == std::string::npos && (!code.empty() || r.field == std::string("zydm")))
                        codes.insert(code);
                for (const auto& code : codes) {
                    const std::string filter = code.empty() ? "-1" : code;
                    const auto one = texts(
                        r.model, "{\"" + std::string(r.field) + "\":\"" + filter + "\"," + dates + "}", r.field);
                    ASSERT_EQ(all.count(code), one.count(code)) << "row " << code;
                    if (!one.count(code)) continue;
                    for (const auto& column : kColumns) {
                        const auto a = all.at(code).find(column), o = one.at(code).find(column);
                        ASSERT_EQ(a == all.at(code).end(), o == one.at(code).end()) << code << " " << column;
                        if (a != all.at(code).end()) {
                            EXPECT_EQ(a->second, o->second) << code << " " << column;
                        }
                    }
                }
            }
        }
    }

    std::string saleOf(const std::string& date) {
        return value("SELECT djbh FROM t03a01 WHERE djdate = ? ORDER BY djbh LIMIT 1", {date});
    }
};

TEST_F(StoredProfitTotals, FollowEveryWrite) {
    expectStoredAgreesWithSources();
    ASSERT_GT(count("profit_month_totals"), 0);
    ASSERT_GT(count("profit_tax_month_totals"), 0);

    struct Write {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Write> writes = {
        {"a sale's customer",
         [&] { ASSERT_TRUE(exec("UPDATE t03a01 SET khdm = 'KH-B' WHERE djbh = ?", {saleOf("2024-01-10")})); }},
        {"a sale line's drug",
         [&] { ASSERT_TRUE(exec("UPDATE t03a02 SET spdm = 'SP-2' WHERE djbh = ?", {saleOf("2024-03-20")})); }},
        {"a sale line's salesman",
         [&] { ASSERT_TRUE(exec("UPDATE t03a02 SET zydm = 'ZY-1' WHERE djbh = ?", {saleOf("2024-02-05")})); }},
        // By customer and drug its output tax is kept under no code; its
        // income and cost are left out.
        {"an invoiced sale without a customer",
         [&] {
             ASSERT_TRUE(exec("UPDATE t03a02 SET a4 = 5, a5 = 20, a6 = 0.13 WHERE djbh = ?", {saleOf("2024-02-05")}));
             ASSERT_TRUE(exec("UPDATE t03a01 SET khdm = NULL, a4 = 1 WHERE djbh = ?", {saleOf("2024-02-05")}));
         }},
        {"a distribution line no longer invoiced (the distributor's rate)",
         [&] { ASSERT_TRUE(exec("UPDATE t03a02 SET a3 = 0 WHERE a6 = 0.17")); }},
        // The February flow line is taxed at the distributor's key of the
        // latest month before the period's last, not at January's.
        {"a later distribution sale at another rate",
         [&] {
             saved("Tp020101", sale("202", "2024-02-10", "KH-F",
                                    {{.spdm = "SP-1", .a1 = "5", .a2 = "10", .invoiced = true, .a4 = "5", .a5 = "10",
                                      .a6 = "0.06"}}));
         }},
        {"a flow line's customer and its head's product",
         [&] {
             ASSERT_TRUE(exec("UPDATE t03a09 SET khdm = 'KH-A', zydm = 'ZY-1' WHERE mxguid = 'LXM-1'"));
             ASSERT_TRUE(exec("UPDATE t03a08 SET spdm = 'SP-2' WHERE djbh = 'LX-1'"));
         }},
        {"a purchase line's product (the latest purchase rate)",
         [&] { ASSERT_TRUE(exec("UPDATE t02a02 SET spdm = 'SP-2' WHERE mxguid = 'CG-2-1'")); }},
        {"a cost run", [&] { RecalcMonthlyCost(*ORVO_BaseDB, ""); }},
        // Unit costs move only the cost columns, which are rebuilt apart.
        {"a month's unit costs", [&] { ASSERT_TRUE(exec("UPDATE t01a29 SET cb = cb + 1.25 WHERE months = '202402'")); }},
        {"a month's unit costs removed", [&] { ASSERT_TRUE(exec("DELETE FROM t01a29 WHERE months = '202403'")); }},
        {"a unit cost for a month that had none",
         [&] { ASSERT_TRUE(exec("INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-2', '202403', 2.5)")); }},
        // The totals move from the cost they were built with: the first
        // change's, not the second's.
        {"a unit cost changed twice before it is read",
         [&] {
             ASSERT_TRUE(exec("UPDATE t01a29 SET cb = cb + 3 WHERE months = '202401'"));
             ASSERT_TRUE(exec("UPDATE t01a29 SET cb = cb - 1.5 WHERE months = '202401'"));
         }},
        {"a unit cost moved to another month",
         [&] { ASSERT_TRUE(exec("UPDATE t01a29 SET months = '202403' WHERE spdm = 'SP-1' AND months = '202402'")); }},
        {"an expense voucher",
         [&] {
             voucher("FY-2", "2024-03-05", {{"FYM-3", "KM-CLF", 40, "ZY-1"}});
             allocation("FY-2", "FYM-3", "KH-B", "SP-1", 25);
         }},
        {"other income's partner", [&] { ASSERT_TRUE(exec("UPDATE t05a07 SET dwdm = 'KH-A' WHERE mxguid = 'QTM-1'")); }},
        {"deletions of a sale line and a flow line",
         [&] {
             ASSERT_TRUE(exec("DELETE FROM t03a02 WHERE djbh = ?", {saleOf("2024-02-25")}));
             ASSERT_TRUE(exec("DELETE FROM t03a09 WHERE mxguid = 'LXM-3'"));
         }},
        {"a sale moved back into the previous year",
         [&] { ASSERT_TRUE(exec("UPDATE t03a01 SET djdate = '2023-12-28' WHERE djbh = ?", {saleOf("2024-03-20")})); }},
        // Taxes at no rate: neither stored nor read.
        {"a flow head without its distributor",
         [&] { ASSERT_TRUE(exec("UPDATE t03a08 SET khdm = NULL WHERE djbh = 'LX-1'")); }},
        {"a flow head without its product", [&] { ASSERT_TRUE(exec("UPDATE t03a08 SET spdm = NULL WHERE djbh = 'LX-1'")); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        w.run();
        expectStoredAgreesWithSources();
    }
}

// A flow line's output tax is taxed at its distributor's latest key for the
// head's product: the stored months' keys are read by the rows'
// distributors, each with every product of theirs. Each case adds flows or
// distribution sales; the report over whole months and days must still be
// the one every source gives over the period.
TEST_F(StoredProfitTotals, FlowLinesAreTaxedAtTheirOwnDistributorsKeyOfTheirProduct) {
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    auto distributionSale = [&](const char* date, const char* customer, const char* product, const char* rate) {
        saved("Tp020101", sale("202", date, customer,
                               {{.spdm = product, .a1 = "4", .a2 = "10", .invoiced = true, .a4 = "4", .a5 = "10",
                                 .a6 = rate}}));
    };
    auto flowHead = [&](const char* djbh, const char* distributor, const char* product) {
        ASSERT_TRUE(insert("t03a08", {{"djbh", djbh},
                                      {"djtypebh", "401"},
                                      {"djdate", "2024-02-01"},
                                      {"khdm", distributor},
                                      {"spdm", product}}));
    };
    const std::vector<Case> cases = {
        // A key of the distributor for another product taxes none of the
        // flow's lines.
        {"the distributor keyed for another product at another rate",
         [&] { distributionSale("2024-02-12", "KH-F", "SP-2", "0.06"); }},
        // Without a key of its own the second distributor's lines are left
        // out, whatever the first one's keys for the same product.
        {"a second distributor of the same product without a key",
         [&] {
             flowHead("LX-2", "KH-C", "SP-1");
             flowLine("LXM-21", "2024-02-06", "KH-A", "0", 12, 9, "ZY-1", "LX-2");
         }},
        // Keyed in two months, the later key taxes.
        {"the second distributor keyed in January and again in February",
         [&] {
             distributionSale("2024-01-08", "KH-C", "SP-1", "0.09");
             distributionSale("2024-02-20", "KH-C", "SP-1", "0.05");
         }},
        // A third distributor with lines in two months and keys for two
        // products, one of them the head's.
        {"a third distributor keyed for two products",
         [&] {
             distributionSale("2024-01-15", "KH-B", "SP-3", "0.11");
             distributionSale("2024-01-16", "KH-B", "SP-2", "0.03");
             flowHead("LX-4", "KH-B", "SP-2");
             flowLine("LXM-41", "2024-01-25", "KH-A", "0", 3, 14, "ZY-1", "LX-4");
             flowLine("LXM-42", "2024-03-05", "KH-C", "0", 2, 14, "ZY-2", "LX-4");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        expectStoredAgreesWithSources();
    }
    // The flows of more than one distributor had a key for their product.
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Profit));
    EXPECT_EQ(value("SELECT count(DISTINCT r.khdm) FROM profit_rate_months r "
                    "JOIN profit_codes d ON d.id = r.khdm JOIN profit_codes c ON c.id = r.spdm "
                    "JOIN t03a08 h ON h.khdm = d.code AND h.spdm = c.code WHERE r.kind = 's'"),
              "3");
}

// However a period falls on the months, an unfiltered report (stored whole
// months and the days at either end from the documents) gives each entity
// the figures of one filtered to it (every source over the period): a part
// month at the start alone, at the end alone, both in one month, and a year
// back from the book's clock.
TEST_F(StoredProfitTotals, PartMonthsAtEitherEndAgreeWithTheSources) {
    expectStoredAgreesWithSources({{"2024-01-20", "2024-03-31"},
                                   {"2024-01-01", "2024-03-04"},
                                   {"2024-02-01", "2024-02-29"},
                                   {"2023-06-16", "2024-06-15"}});
}

// The days at either end of a period are read from the documents through
// the dates' indexes: no statement that reads them walks a table of
// documents or their lines, nor builds an index of its own, which on a
// book of years costs the whole table for a fortnight's rows. The salary
// tables (one a month, their wages dated on its last day, which no index
// holds) are walked, their lines sought by table.
TEST_F(StoredProfitTotals, PartMonthsAreReadThroughTheirDates) {
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Profit));
    testkit::PlanWatch watch(ORVO_BaseDB->Connection());
    for (const char* model : {"Tp051402", "Tp051404", "Tp051406"})
        ASSERT_EQ(call(model, "GetList", R"({"sdate":"2023-12-15","edate":"2024-04-10"})").I("ReturnCode"), 0)
            << model;
    // The fixed columns' views, the accounts' vouchers and other income,
    // and the taxes' flow and sales lines.
    const auto plans = watch.plansReading({"Profit_", "t05a03", "t05a07", "t03a09"});
    ASSERT_GE(plans.size(), 7u);
    for (const auto& plan : plans) {
        const auto walks = plan.walks();
        for (std::size_t i = 0; i < plan.steps.size(); ++i) {
            const std::string& step = plan.steps[i];
            EXPECT_EQ(step.find("AUTOMATIC"), std::string::npos) << plan.text();
            if (std::find(walks.begin(), walks.end(), step) == walks.end()) continue;
            // The salary tables by their month, or their heads (h) with
            // each one's lines (w) sought by table.
            const bool salaryTables =
                step.rfind("SCAN t05a24 ", 0) == 0 ||
                (step == "SCAN h" && i + 1 < plan.steps.size() &&
                 plan.steps[i + 1].rfind("SEARCH w USING INDEX t05a25_djbh ", 0) == 0);
            EXPECT_TRUE(salaryTables) << step << "\n" << plan.text();
        }
    }
}

TEST_F(StoredProfitTotals, WholeMonthsAreReadFromTheTotals) {
    const std::string quarter = std::string("{") + kQuarter + "}";
    const double before = figures("Tp051404", quarter, "spdm").at("SP-1").at("xssr");
    // A stored total changed behind the triggers' back shows in a report
    // over whole months, until the month is rebuilt.
    ASSERT_TRUE(exec("UPDATE profit_month_totals SET xssr = xssr + 1000 WHERE entity = 'spdm' AND code = "
                     "(SELECT id FROM profit_codes WHERE code = 'SP-1') AND months = '2024-01'"));
    EXPECT_NEAR(figures("Tp051404", quarter, "spdm").at("SP-1").at("xssr"), before + 1000, 1e-9);
    ASSERT_TRUE(exec("INSERT INTO month_totals_stale (months) VALUES ('2024-01')"));
    EXPECT_NEAR(figures("Tp051404", quarter, "spdm").at("SP-1").at("xssr"), before, 1e-9);
}

// Each analysis reads its entity's stored taxes of one rate kind over the
// period's whole months, and a rebuild a month's taxes, through the primary
// key that bounds them: a read that missed it would walk the taxes of every
// entity, kind and month. The table keeps its rows in that key's order, so
// that the analyses take them whole from it; sought one by one in a table
// beside an index, a whole book's taxes were a million seeks.
TEST_F(StoredProfitTotals, StoredTaxesAreFoundByEntityKindAndMonths) {
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Profit));
    testkit::PlanWatch watch(ORVO_BaseDB->Connection());
    for (const char* model : {"Tp051402", "Tp051404", "Tp051406"})
        ASSERT_EQ(call(model, "GetList", std::string("{") + kQuarter + "}").I("ReturnCode"), 0) << model;
    const auto plans = watch.plansReading({"profit_tax_month_totals"});
    ASSERT_FALSE(plans.empty());
    int reads = 0;
    for (const auto& plan : plans) {
        bool bounded = false, byIndex = false;
        for (const auto& step : plan.steps) {
            bounded = bounded || step.find("profit_tax_month_totals USING PRIMARY KEY (entity=? AND kind=? AND months") !=
                                     std::string::npos;
            byIndex = byIndex || step.find("profit_tax_month_totals USING INDEX") != std::string::npos ||
                      step.find("profit_tax_month_totals USING COVERING INDEX") != std::string::npos;
        }
        EXPECT_TRUE(bounded) << plan.text();
        // The analyses' reads, not the rebuild's inserts.
        if (plan.sql.find("SELECT code, pskhdm, spdm, je, je_low FROM profit_tax_month_totals") != std::string::npos) {
            ++reads;
            EXPECT_FALSE(byIndex) << plan.text();
        }
        for (const auto& walk : plan.walks())
            EXPECT_EQ(walk.find("profit_tax_month_totals"), std::string::npos) << plan.text();
    }
    EXPECT_GT(reads, 0);
}

// A kept book's stored profit totals, as the book kept them before (the
// taxes a row of texts each, the monthly sums beside an index holding them
// whole), are brought forward by the upgrade step: every reply of the
// analyses is the same byte for byte (over whole months, days at either
// end, and every date), codes that differ only in case stay apart, and the
// rows are what a rebuild from nothing writes.
TEST_F(StoredProfitTotals, AKeptBooksProfitTotalsReadTheSameOnceCompacted) {
    // A flow line and a sale of a customer whose code differs only in case.
    flowLine("LXM-4", "2024-02-05", "kh-c", "0", 3, 11, "ZY-2");
    ASSERT_TRUE(exec("UPDATE t03a01 SET khdm = 'kh-c' WHERE djbh = ?", {saleOf("2024-02-05")}));
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Profit));
    const auto replies = [&] { return repliesOverPeriods("\"sdate\":\"2024-02-01\",\"edate\":\"2024-02-29\""); };
    const std::string taxRows = "SELECT group_concat(r, char(10)) FROM (SELECT months || ' ' || entity || ' ' || "
                                "code || ' ' || kind || ' ' || pskhdm || ' ' || spdm || ' ' || je || ' ' || je_low "
                                "AS r FROM kept_taxes ORDER BY entity, kind, months, code, pskhdm, spdm)";
    const std::string keptTaxes =
        "CREATE TEMP TABLE kept_taxes AS SELECT t.months, t.entity, c.code AS code, t.kind, d.code AS pskhdm, "
        "p.code AS spdm, t.je, t.je_low FROM profit_tax_month_totals t JOIN profit_codes c ON c.id = t.code "
        "JOIN profit_codes d ON d.id = t.pskhdm JOIN profit_codes p ON p.id = t.spdm";
    const std::vector<std::string> keyed = replies();
    ASSERT_TRUE(exec(keptTaxes));
    const std::string keyedRows = value(taxRows);
    ASSERT_NE(keyedRows.find(" khdm kh-c "), std::string::npos);
    ASSERT_NE(keyedRows.find(" khdm KH-C "), std::string::npos);

    // The monthly sums by their codes' texts, kept aside before the codes go.
    std::string sumColumns, sumTypes;
    for (const std::string part : {"", "_low"})
        for (const char* column : {"xssr", "flsr", "qtsr", "xscb", "jyfy", "ytfy", "yysj"}) {
            sumColumns += std::string(", ") + column + part;
            sumTypes += std::string(", ") + column + part + " REAL NOT NULL";
        }
    ASSERT_TRUE(exec("CREATE TEMP TABLE kept_sums AS SELECT t.months, t.entity, c.code AS code" + sumColumns +
                     " FROM profit_month_totals t JOIN profit_codes c ON c.id = t.code"));
    // The taxes as the book kept them before, and the rate keys and the
    // monthly sums too, which later steps key by code.
    ASSERT_NO_FATAL_FAILURE(keepRateKeysAsTexts());
    for (const char* drop : {"DROP TABLE profit_tax_month_totals", "DROP TABLE profit_codes"}) ASSERT_TRUE(exec(drop));
    ASSERT_TRUE(exec("CREATE TABLE profit_tax_month_totals (months TEXT NOT NULL, entity TEXT NOT NULL, code TEXT NOT "
                     "NULL, kind TEXT NOT NULL, pskhdm TEXT NOT NULL, spdm TEXT NOT NULL, je REAL NOT NULL, je_low "
                     "REAL NOT NULL, PRIMARY KEY (entity, kind, months, code, pskhdm, spdm)) WITHOUT ROWID"));
    ASSERT_TRUE(exec("INSERT INTO profit_tax_month_totals SELECT * FROM temp.kept_taxes"));
    ASSERT_TRUE(exec("DROP TABLE temp.kept_taxes"));
    for (const std::string& sql :
         {std::string("DROP TABLE profit_month_totals"),
          "CREATE TABLE profit_month_totals (months TEXT NOT NULL, entity TEXT NOT NULL, code TEXT NOT NULL" +
              sumTypes + ")",
          "INSERT INTO profit_month_totals (months, entity, code" + sumColumns + ") SELECT months, entity, code" +
              sumColumns + " FROM temp.kept_sums",
          std::string("DROP TABLE temp.kept_sums"),
          std::string("CREATE INDEX profit_month_totals_months ON profit_month_totals (entity, months)"),
          "CREATE INDEX profit_month_totals_code ON profit_month_totals (entity, code, months" + sumColumns + ")",
          // The sales quantities as that book kept them: rows by rowid,
          // found by day and product through an index.
          std::string("CREATE TEMP TABLE kept_quantities AS SELECT * FROM sales_cost_quantities"),
          std::string("DROP TABLE sales_cost_quantities"),
          std::string("CREATE TABLE sales_cost_quantities (djdate TEXT NOT NULL, spdm TEXT COLLATE NOCASE, sold REAL "
                      "NOT NULL, returned REAL NOT NULL, sold_n INTEGER NOT NULL, returned_n INTEGER NOT NULL)"),
          std::string("INSERT INTO sales_cost_quantities SELECT * FROM temp.kept_quantities"),
          std::string("DROP TABLE temp.kept_quantities"),
          std::string("CREATE INDEX sales_cost_quantities_djdate ON sales_cost_quantities (djdate, spdm)")})
        ASSERT_TRUE(exec(sql)) << sql;
    // The step that keys them, then the ones that key the rate keys and
    // the monthly sums.
    ASSERT_TRUE(testkit::RunUpgradeStepHolding(ORVO_BaseDB->Connection(), "CREATE TABLE profit_codes"));
    ASSERT_TRUE(testkit::RunUpgradeStepHolding(ORVO_BaseDB->Connection(), "profit_rate_months_by_text"));
    ASSERT_TRUE(testkit::RunUpgradeStepHolding(ORVO_BaseDB->Connection(), "profit_month_totals_by_text"));
    // The monthly sums' codes that differ only in case keep keys of their own.
    EXPECT_EQ(value("SELECT count(DISTINCT t.code) || ' ' || count(DISTINCT c.code) FROM profit_month_totals t "
                    "JOIN profit_codes c ON c.id = t.code WHERE t.entity = 'khdm' AND lower(c.code) = 'kh-c'"),
              "2 2");

    ASSERT_TRUE(exec(keptTaxes));
    EXPECT_EQ(value(taxRows), keyedRows);
    ASSERT_TRUE(exec("DROP TABLE temp.kept_taxes"));
    const std::vector<std::string> converted = replies();
    ASSERT_EQ(converted.size(), keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) EXPECT_EQ(converted[i], keyed[i]) << "reply " << i;

    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = {"profit_tax_month_totals", "profit_codes", "profit_month_totals"};
    const testkit::StoredRows kept = testkit::ReadStoredRows(db, stored);
    ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
    EXPECT_EQ(testkit::StoredRowsDiffer(kept, testkit::ReadStoredRows(db, stored)), "");
}

// A kept book's stored rate keys, as the book kept them before (the
// distributor and product as texts, in the table and in both its indexes),
// are brought forward by the upgrade step: the rows name the same texts by
// their keys, every reply of the analyses is the same byte for byte (whole
// months, days at either end, a single month, every date), the keys are
// read along their indexes without walking the table, codes that differ
// only in case stay apart, and the rows are what a rebuild from nothing
// writes.
TEST_F(StoredProfitTotals, AKeptBooksRateKeysReadTheSameOnceKeyedByCode) {
    // A purchase of a product whose code differs from SP-1 only in case.
    purchase("CG-9", "2024-01-10", "sp-1", {{"1", "0.05"}});
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Profit));
    const auto replies = [&] { return repliesOverPeriods("\"sdate\":\"2024-02-03\",\"edate\":\"2024-02-20\""); };
    const std::string rateRows =
        "SELECT group_concat(r, char(10)) FROM (SELECT months || ' ' || kind || ' ' || ifnull(khdm, '-') || ' ' || "
        "ifnull(spdm, '-') || ' ' || ifnull(k, '-') AS r FROM kept_rates ORDER BY 1)";
    const std::string keptRates =
        "CREATE TEMP TABLE kept_rates AS SELECT r.months, r.kind, d.code AS khdm, c.code AS spdm, r.k "
        "FROM profit_rate_months r LEFT JOIN profit_codes d ON d.id = r.khdm LEFT JOIN profit_codes c ON c.id = r.spdm";
    const std::vector<std::string> keyed = replies();
    ASSERT_TRUE(exec(keptRates));
    const std::string keyedRows = value(rateRows);
    // Both kinds are there: a distributor's keys and a product's own.
    ASSERT_NE(keyedRows.find(" s KH-F "), std::string::npos) << keyedRows;
    ASSERT_NE(keyedRows.find(" p  SP-1 "), std::string::npos) << keyedRows;
    ASSERT_NE(keyedRows.find(" p  sp-1 "), std::string::npos) << keyedRows;

    // The keys as the book kept them before.
    ASSERT_TRUE(exec("DROP TABLE temp.kept_rates"));
    ASSERT_NO_FATAL_FAILURE(keepRateKeysAsTexts());
    // The step that keys them.
    ASSERT_TRUE(testkit::RunUpgradeStepHolding(ORVO_BaseDB->Connection(), "profit_rate_months_by_text"));

    EXPECT_EQ(value("SELECT count(*) FROM profit_rate_months WHERE typeof(khdm) <> 'integer' "
                    "OR typeof(spdm) <> 'integer'"),
              "0");
    ASSERT_TRUE(exec(keptRates));
    EXPECT_EQ(value(rateRows), keyedRows);
    ASSERT_TRUE(exec("DROP TABLE temp.kept_rates"));
    testkit::PlanWatch watch(ORVO_BaseDB->Connection());
    const std::vector<std::string> converted = replies();
    ASSERT_EQ(converted.size(), keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) EXPECT_EQ(converted[i], keyed[i]) << "reply " << i;
    const auto plans = watch.plansReading({"profit_rate_months"});
    EXPECT_FALSE(plans.empty());
    for (const auto& plan : plans)
        for (const auto& walk : plan.walks())
            EXPECT_EQ(walk.find("profit_rate_months"), std::string::npos) << plan.text();

    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = {"profit_rate_months", "profit_codes"};
    const testkit::StoredRows kept = testkit::ReadStoredRows(db, stored);
    ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
    EXPECT_EQ(testkit::StoredRowsDiffer(kept, testkit::ReadStoredRows(db, stored)), "");
}

// A change to a month before the period costs the period's report that
// month's rate keys alone (the taxes take a product's latest rate from any
// earlier month); the month's other totals wait for a reader of theirs.
TEST_F(StoredProfitTotals, AMonthBeforeThePeriodHasOnlyItsRateKeysRebuilt) {
    const std::string quarter = std::string("{") + kQuarter + "}";
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Profit));
    const auto before = texts("Tp051404", quarter, "spdm");
    // The marks of the purchase's month.
    auto marks = [&] {
        return value("SELECT ifnull(group_concat(family || ' ' || months, ', '), '') FROM (SELECT family, months "
                     "FROM analysis_totals_stale WHERE family LIKE 'profit%' AND months = '2023-12' ORDER BY 1, 2)");
    };
    ASSERT_EQ(marks(), "");
    // SP-1's latest purchase before the quarter: its rate taxes the
    // quarter's sales of SP-1.
    ASSERT_TRUE(exec("UPDATE t02a02 SET a8 = 0.05 WHERE djbh = 'CG-2'"));
    const auto read = texts("Tp051404", quarter, "spdm");
    EXPECT_NE(read, before);
    EXPECT_EQ(marks(), "profitpurchases 2023-12");
    ASSERT_TRUE(RefreshAnalysisTotals(*ORVO_BaseDB, AnalysisTotals::Profit));
    EXPECT_EQ(marks(), "");
    EXPECT_EQ(texts("Tp051404", quarter, "spdm"), read);
}

// A month only purchase documents changed is marked apart from the
// month's other totals, and only what purchases feed is rebuilt (the
// rebates, the business expenses and the rate keys): after each change
// every stored row is what a rebuild from nothing writes. The cases reach
// a stored row that moves, a code met for the first time, and a row whose
// purchases went, with other columns left (it stays) or without (it goes).
TEST_F(StoredProfitTotals, APurchaseRebuildsWhatPurchasesFeedAsARebuildFromNothingDoes) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = {"profit_month_totals", "profit_account_month_totals",
                                             "profit_tax_month_totals", "profit_rate_months", "profit_codes"};
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    // A goods rebate (103) with its invoicing fee, of a product and a
    // salesman no other document names, and its line.
    const auto rebate = [&](const char* djbh, const char* type, const char* date, double fee, double cash) {
        ASSERT_TRUE(insert("t02a01", {{"djbh", djbh}, {"djtypebh", type}, {"djdate", date}, {"gysdm", "GYS-1"},
                                      {"zydm", "ZY-9"}, {"spdm", "SP-9"}, {"a4", cash}, {"a5", fee}}));
        ASSERT_TRUE(insert("t02a02", {{"mxguid", std::string(djbh) + "-1"}, {"djbh", djbh}, {"spdm", "SP-9"},
                                      {"a1", 4.0}, {"a2", 2.5}, {"a7", "任务达成"}}));
    };
    struct Change {
        const char* what;
        std::function<void()> run;
        const char* marked;       // the months marked for what purchases feed
        const char* whole = "";  // those marked whole
    };
    const std::vector<Change> changes = {
        {"a purchase's discount (its salesman's and product's rows move)",
         [&] { ASSERT_TRUE(exec("UPDATE t02a01 SET a11 = 3.5 WHERE djbh = 'CG-3'")); }, "2024-01"},
        {"a goods rebate and a cash rebate of new codes",
         [&] {
             rebate("FL-1", "103", "2024-02-14", 2.0, 0.0);
             rebate("FL-2", "104", "2024-02-16", 0.0, 30.0);
         },
         "2024-02"},
        {"a supplier payment's discount",
         [&] {
             ASSERT_TRUE(insert("t02a03", {{"djbh", "CG-3"}, {"mxguid", "FK-1"}, {"fkdate", "2024-03-08"},
                                           {"zydm", "ZY-2"}, {"a1", 1.25}}));
         },
         "2024-03"},
        // Its payment's expense row, read on the payment's day, names the
        // purchase's product: that month is the ledger's sales side.
        {"the discounted purchase's salesman and product changed",
         [&] { ASSERT_TRUE(exec("UPDATE t02a01 SET zydm = 'ZY-2', spdm = 'SP-3' WHERE djbh = 'CG-3'")); },
         "2024-01", "2024-03"},
        {"the rebates removed: their codes have no row left",
         [&] {
             ASSERT_TRUE(exec("DELETE FROM t02a02 WHERE djbh IN ('FL-1', 'FL-2')"));
             ASSERT_TRUE(exec("DELETE FROM t02a01 WHERE djbh IN ('FL-1', 'FL-2')"));
         },
         "2024-02"},
        {"a purchase moved into another month",
         [&] { ASSERT_TRUE(exec("UPDATE t02a01 SET djdate = '2024-02-11' WHERE djbh = 'CG-3'")); }, "2024-01, 2024-02"},
    };
    const auto marks = [&](const char* family) {
        return value("SELECT ifnull(group_concat(months, ', '), '') FROM (SELECT DISTINCT months "
                     "FROM analysis_totals_stale WHERE family = ? ORDER BY 1)",
                     {std::string(family)});
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.run();
        ASSERT_TRUE(RefreshMonthTotals(db));
        EXPECT_EQ(marks("profit"), c.whole);
        EXPECT_EQ(marks("profitpurchases"), c.marked);
        ASSERT_TRUE(testkit::RefreshEveryTotal(db));
        EXPECT_EQ(testkit::MarksLeft(db), "");
        const testkit::StoredRows refreshed = testkit::ReadStoredRows(db, stored);
        db.BeginTrans();
        ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
        const std::string differ = testkit::StoredRowsDiffer(refreshed, testkit::ReadStoredRows(db, stored));
        db.RollbackTrans();
        EXPECT_EQ(differ, "");
    }
    expectStoredAgreesWithSources();
}

// What changed unit costs move in a month's stored profit and sales totals
// is summed from the sales lines of the products they changed: a few
// products' lines are read by product, many products' among the month's
// sales. Either way the stored rows are those a rebuild from nothing
// writes.
TEST_F(StoredProfitTotals, ChangedUnitCostsMoveTheTotalsWhetherReadByProductOrByMonth) {
    // Forty products sold in March (one returned), each with a unit cost.
    ASSERT_TRUE(exec("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS-M', '201', '2024-03-12', 'KH-A'), "
                     "('TH-M', '203', '2024-03-14', 'KH-C')"));
    for (int i = 1; i <= 40; ++i) {
        char spdm[16];
        std::snprintf(spdm, sizeof spdm, "SP-M%02d", i);
        ASSERT_TRUE(exec("INSERT INTO t03a02 (djbh, mxguid, spdm, zydm, a1, a2) VALUES ('XS-M', ?, ?, ?, ?, 7.5)",
                         {std::string("XS-M-") + spdm, std::string(spdm), std::string(i % 2 ? "ZY-1" : "ZY-2"),
                          std::int64_t{i + 2}}));
        ASSERT_TRUE(exec("INSERT INTO t01a29 (spdm, months, cb) VALUES (?, '202403', ?)",
                         {std::string(spdm), 1.0 + i / 8.0}));
    }
    ASSERT_TRUE(exec("INSERT INTO t03a02 (djbh, mxguid, spdm, zydm, a1, a2) VALUES "
                     "('TH-M', 'TH-M-1', 'SP-M01', 'ZY-2', 1, 7.5)"));
    // A product sold in February too: only its March lines move.
    ASSERT_TRUE(exec("INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm) VALUES ('XS-F', '201', '2024-02-12', 'KH-B')"));
    ASSERT_TRUE(exec("INSERT INTO t03a02 (djbh, mxguid, spdm, zydm, a1, a2) VALUES "
                     "('XS-F', 'XS-F-1', 'SP-M02', 'ZY-1', 6, 7.5)"));
    ASSERT_TRUE(exec("INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-M02', '202402', 2.0)"));
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    const std::vector<std::string> stored = {"profit_tax_month_totals", "profit_codes", "profit_month_totals",
                                             "sales_month_totals", "pure_month_totals", "uncosted_month_totals"};

    struct Case {
        const char* what;
        const char* products;  // whose March costs change
        std::int64_t changed;
        bool byProduct;
    };
    const Case cases[] = {
        {"one product, sold and returned", "spdm = 'SP-M01'", 1, true},
        {"three products", "spdm IN ('SP-M02', 'SP-M17', 'SP-M40')", 3, true},
        {"every product", "spdm LIKE 'SP-M%'", 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cost = "SELECT xscb FROM profit_month_totals WHERE entity = 'spdm' AND months = '2024-03' "
                                 "AND code = (SELECT id FROM profit_codes WHERE code = (SELECT min(spdm) FROM t01a29 "
                                 "WHERE months = '202403' AND " + std::string(c.products) + "))";
        const double before = std::stod(value(cost));
        ASSERT_TRUE(exec(std::string("UPDATE t01a29 SET cb = cb + 0.75 WHERE months = '202403' AND ") + c.products));
        ASSERT_EQ(count("cost_stale_products", "family = 'profit' AND months = '2024-03'"), c.changed);
        ASSERT_EQ(count("cost_stale_products", "family = 'sales' AND months = '2024-03'"), c.changed);
        {
            testkit::PlanWatch watch(db.Connection(), testkit::PlanWatch::Record::Everything);
            ASSERT_TRUE(RefreshCostMoves(db));
            // The profit totals' and the sales totals' lines of the changed
            // products (the pure sales totals' too, when they are read by
            // product).
            int moved = 0;
            for (const auto& plan : watch.plansReading({"cost_stale_products"})) {
                if (plan.sql.find("ifnull(l.a1, 0), c.cb, p.old_cb") == std::string::npos &&
                    (plan.sql.find("INSERT INTO temp.cost_moved_rows") == std::string::npos ||
                     plan.sql.find("t03a01 ") == std::string::npos))
                    continue;
                ++moved;
                bool byProduct = false;
                for (const auto& step : plan.steps)
                    byProduct = byProduct || step.find("t03a02_spdm") != std::string::npos;
                EXPECT_EQ(byProduct, c.byProduct) << plan.text();
                EXPECT_TRUE(plan.walks().empty()) << plan.text();
            }
            EXPECT_EQ(moved, c.byProduct ? 3 : 2);
        }
        EXPECT_EQ(count("cost_stale_products"), 0);
        EXPECT_NE(std::stod(value(cost)), before) << "the cost of sales moved";
        const testkit::StoredRows kept = testkit::ReadStoredRows(db, stored);
        ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
        EXPECT_EQ(testkit::StoredRowsDiffer(kept, testkit::ReadStoredRows(db, stored)), "");
    }
}

// Changed unit costs mark each month of theirs; a report over those
// months rebuilds them in one pass over the changed products' lines. What
// it stores and answers are what the months rebuilt one at a time (as the
// cost thread rebuilds them) give, to the last digit: sales, returns and
// flow lines, a product's costs changed in some months and not others, a
// cost removed and one written where there was none, and months of more
// products than are read by product. KH-A's February sales of SP-1 are
// quantities whose costs' compensated sum depends on the order they are
// added in, written in another order than that of their dates: the one
// pass must hand each month its lines in the order the month's own
// rebuild reads them.
TEST_F(StoredProfitTotals, MonthsOfChangedCostsRebuiltByAReportGiveWhatEachMonthsRebuildGives) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    ASSERT_TRUE(testkit::InsertOrderSensitiveSales(*ORVO_BaseDB, "2024-02", "KH-A", "SP-1", "ZY-1"));
    const std::string quarter = std::string("{") + kQuarter + "}";
    const auto replies = [&] {
        std::string out;
        for (const char* model : {"Tp051402", "Tp051404", "Tp051406"})
            out += std::string(model) + " " + call(model, "GetList", quarter).dump() + "\n";
        return out;
    };
    // The stored costs of sales and taxes, every number to the last digit.
    const auto exactTotals = [&] {
        return value(
            "SELECT group_concat(r, char(10)) FROM (SELECT r FROM ("
            " SELECT 'month ' || m.months || ' ' || m.entity || ' ' || mc.code ||"
            " printf(' %.17g %.17g', m.xscb, m.xscb_low) AS r FROM profit_month_totals m"
            " JOIN profit_codes mc ON mc.id = m.code"
            " UNION ALL SELECT 'tax ' || t.months || ' ' || t.entity || ' ' || c.code || ' ' || t.kind || ' ' ||"
            " d.code || ' ' || p.code || printf(' %.17g %.17g', t.je, t.je_low) FROM profit_tax_month_totals t"
            " JOIN profit_codes c ON c.id = t.code JOIN profit_codes d ON d.id = t.pskhdm"
            " JOIN profit_codes p ON p.id = t.spdm) ORDER BY r)");
    };
    struct Change {
        const char* what;
        std::vector<std::string> sql;
    };
    const std::vector<Change> changes = {
        {"one product's costs of every month", {"UPDATE t01a29 SET cb = cb * 1.37 + 0.011 WHERE spdm = 'SP-1'"}},
        {"two products in different months, a cost removed and one written anew",
         {"UPDATE t01a29 SET cb = cb / 3 WHERE spdm = 'SP-1' AND months IN ('202401', '202402')",
          "DELETE FROM t01a29 WHERE spdm = 'SP-2' AND months = '202402'",
          "INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-2', '202403', 3.3)"}},
        {"more products' costs in a month than are read by product",
         {"UPDATE t01a29 SET cb = cb + 0.7 WHERE spdm IN ('SP-1', 'SP-2')",
          "INSERT INTO t01a29 (spdm, months, cb) VALUES ('SP-1', '202403', 9.1)",
          "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 9) "
          "INSERT INTO t01a29 (spdm, months, cb) SELECT 'SP-X' || i, m, 1 FROM k, "
          "(SELECT '202402' AS m UNION ALL SELECT '202403')"}},
    };
    replies();
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    const std::string profit = "family = 'profit'";
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (const std::string& sql : change.sql) ASSERT_TRUE(exec(sql));
        ASSERT_GE(std::stoi(value("SELECT count(DISTINCT months) FROM cost_stale_products WHERE " + profit)), 2);
        // Month by month, then undone.
        db.BeginTrans();
        ASSERT_TRUE(RefreshCostMoves(db));
        EXPECT_EQ(count("cost_stale_products", profit), 0);
        const std::string byMonth = exactTotals();
        db.RollbackTrans();
        ASSERT_GT(count("cost_stale_products", profit), 0);

        std::string read;
        {
            testkit::PlanWatch watch(db.Connection(), testkit::PlanWatch::Record::Everything);
            read = replies();
            // The months' rows were taken from the one read.
            EXPECT_FALSE(watch.plansReading({"INSERT INTO temp.profit_cost_rows"}).empty());
        }
        EXPECT_EQ(count("cost_stale_products", profit), 0);
        EXPECT_EQ(exactTotals(), byMonth);
        // Read again from the stored totals alone, the same.
        EXPECT_EQ(replies(), read);
    }
}

// Unit costs changed again before what the last change moved is rebuilt:
// the stored cost of sales (and what its sums leave out) is what a rebuild
// of the months from nothing gives, to the last digit, whether the cost
// thread rebuilt the months after each change or a report rebuilt them
// once after all of them, by product or among the month's sales.
TEST_F(StoredProfitTotals, StoredCostOfSalesDoesNotDependOnHowCostChangesWereSplitBetweenRebuilds) {
    const std::vector<std::vector<std::string>> series = {
        {"UPDATE t01a29 SET cb = cb * 1.37 + 0.011 WHERE spdm = 'SP-1'",
         "UPDATE t01a29 SET cb = cb / 3 + 0.07 WHERE spdm IN ('SP-1', 'SP-2')",
         "UPDATE t01a29 SET cb = cb * 0.91 + 0.003 WHERE months = '202401'"},
        {"DELETE FROM t01a29 WHERE months = '202403'",
         "INSERT INTO t01a29 (spdm, months, cb) SELECT spdm, '202403', cb / 7 FROM t01a29 WHERE months = '202401'",
         "UPDATE t01a29 SET cb = cb * 1.07 + 0.013"},
        // More products than are read by product.
        {"WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 9) "
         "INSERT INTO t01a29 (spdm, months, cb) SELECT 'SP-X' || i, '202402', 1 FROM k",
         "UPDATE t01a29 SET cb = cb * 1.11 + 0.017 WHERE months = '202402'",
         "UPDATE t01a29 SET cb = cb / 3 WHERE months = '202402'"},
    };
    const std::vector<std::string> stored = {"profit_tax_month_totals", "profit_codes", "profit_month_totals"};
    const auto exactCosts = [&] {
        return value("SELECT group_concat(r, char(10)) FROM (SELECT m.months || ' ' || m.entity || ' ' || c.code || "
                     "printf(' %.17g %.17g', m.xscb, m.xscb_low) AS r FROM profit_month_totals m "
                     "JOIN profit_codes c ON c.id = m.code ORDER BY r)");
    };
    ASSERT_TRUE(testkit::RefreshEveryTotal(*ORVO_BaseDB));
    for (std::size_t s = 0; s < series.size(); ++s) {
        SCOPED_TRACE("series " + std::to_string(s));
        const testkit::CostSeriesFigures figures = testkit::ApplyCostSeriesThreeWays(
            *ORVO_BaseDB, series[s], "profit", exactCosts,
            [] { return RefreshProfitTotals(*ORVO_BaseDB, "2024-01", "2024-03"); }, stored);
        EXPECT_TRUE(figures.fromNothing.starts_with("marks left: 0\n")) << figures.fromNothing.substr(0, 200);
        EXPECT_EQ(figures.byThread, figures.fromNothing);
        EXPECT_EQ(figures.byReport, figures.fromNothing);
    }
}

TEST_F(ProfitComputation, RepliesWithoutReport) {
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "GetList", "{", 2, "传入数据格式错误"},
        {"a date that is no date", "GetList", R"({"sdate":"2024-13-01","edate":"2024-03-31"})", 2, "传入数据格式错误"},
        {"no end date", "GetList", R"({"sdate":"2024-01-01"})", 0, "没有信息返回"},
        {"an empty start date", "GetList", R"({"sdate":"","edate":"2024-03-31"})", 0, "没有信息返回"},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        for (const char* model : {"Tp051401", "Tp051403", "Tp051406"}) {
            const Json reply = call(model, a.action, a.request);
            EXPECT_EQ(reply.I("ReturnCode"), a.code) << model;
            EXPECT_EQ(reply.S("MSG"), a.message) << model;
        }
    }
    // Without both dates no rule ran.
    EXPECT_EQ(count("t05a12"), 0);
}

TEST_F(ProfitComputation, AFailingStatementFailsTheReport) {
    struct Case {
        const char* what;
        std::string breakIt;
        std::vector<std::string> models;
    };
    const std::vector<Case> cases = {
        {"a source", "DROP VIEW Profit_Rebate_In", {"Tp051401", "Tp051404", "Tp051405"}},
        {"the account map", "ALTER TABLE t01a08 RENAME TO t01a08_gone", {"Tp051402", "Tp051403", "Tp051406"}},
        {"the customer tree", "ALTER TABLE t01a02 RENAME TO t01a02_gone", {"Tp051401", "Tp051402"}},
    };
    // Days at both ends, which are read from the sources whatever the
    // stored totals hold.
    constexpr char kDays[] = R"({"sdate":"2024-01-02","edate":"2024-03-30"})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startFreshBook();
        ASSERT_TRUE(exec(c.breakIt));
        for (const auto& model : c.models) {
            const Json reply = call(model, "GetList", kDays);
            EXPECT_EQ(reply.I("ReturnCode"), 2) << model << reply.dump();
            EXPECT_EQ(reply.S("MSG"), "SQL语句执行失败！") << model;
        }
    }
}

TEST_F(ProfitComputation, ChartsTheColumnsCannotBeBuiltFrom) {
    struct Case {
        const char* what;
        std::string change;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a repeated column key (named at its second account)", "UPDATE t01a08 SET a4 = 'xssr' WHERE bh = '3005'", 2,
         "利润科目设置错误：4001 列名重复"},
        {"an empty column key", "UPDATE t01a08 SET a4 = '' WHERE bh = '3006'", 2, "利润科目设置错误：3006 列名为空"},
        {"a key that is a reply field", "UPDATE t01a08 SET a4 = 'LRJE' WHERE bh = '3006'", 2,
         "利润科目设置错误：3006 列名与报表字段相同"},
        {"a fixed key missing", "UPDATE t01a08 SET a4 = 'QT' WHERE bh = '4003'", 2, "利润科目设置错误：缺少列 qtsr"},
        {"an account outside the level-2 coding", "UPDATE t01a08 SET bh = '30070' WHERE bh = '3006'", 2,
         "利润科目设置错误：30070 科目编号不是四位"},
        {"no account under 3 or 4", "DELETE FROM t01a08 WHERE parent IN ('3', '4')", 0, "没有信息返回"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startFreshBook();
        ASSERT_TRUE(account({"KM-BGF", "3005", "3", "1", "办公费", "BGF"}));
        ASSERT_TRUE(account({"KM-CLF", "3006", "3", "1", "差旅费", "CLF"}));
        ASSERT_TRUE(exec(c.change));
        for (const char* model : {"Tp051401", "Tp051404", "Tp051405"}) {
            const Json reply = call(model, "GetList", std::string("{") + kQuarter + "}");
            EXPECT_EQ(reply.I("ReturnCode"), c.code) << model;
            EXPECT_EQ(reply.S("MSG"), c.message) << model;
        }
    }
}

}  // namespace
