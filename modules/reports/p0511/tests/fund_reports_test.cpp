// The fund report and its detail, the subject ledger, the expense detail and
// their account trees, driven through the dispatch on the funds book; the
// views they read; and the figures that must agree with the balance sheet's
// views and the profit-and-loss statement.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/reports/reports_testing/funds_book.h"
#include "testkit/plan_watch.h"
#include "testkit/stored_totals.h"
#include "testkit/upgrade_step.h"

using namespace orvo;
using namespace orvo::fundstest;

namespace {

class FundReports : public FundsBook {
protected:
    // A column of the reply's rows joined by blanks.
    static std::string joined(const Json& reply, const std::string& name) {
        std::string out;
        bool first = true;
        for (const auto& v : column(reply, name)) {
            out += (first ? "" : " ") + v;
            first = false;
        }
        return out;
    }
    // The ids of a tree reply, depth first, children in brackets.
    static std::string nodes(const Json& nodes) {
        std::string out;
        for (const Json& n : nodes.items()) {
            out += (out.empty() ? "" : " ") + n.S("bh");
            if (const Json* children = n.find("children")) out += "[" + FundReports::nodes(*children) + "]";
        }
        return out;
    }
};

constexpr char kYear[] = R"("sdate":"2024-01-01","edate":"2024-12-31")";
constexpr char kMarch[] = R"("sdate":"2024-03-01","edate":"2024-03-31")";

TEST_F(FundReports, FundReportRowsPerMoneyAccount) {
    struct Case {
        std::string request, bh, qcs, zjfse, jsfse, qcye;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"sdate":"0","edate":"0"})", "1001 1002001 1002002", "1000 5000 0", "200 600 0", "310 230 95",
              "890 5370 -95"},
             {std::string("{") + kMarch + "}", "1001 1002001", "900 5600", "200 0", "210 200", "890 5400"},
         }) {
        SCOPED_TRACE(c.request);
        const Json reply = call("Tp0516", "GetList", c.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), " ");
        EXPECT_EQ(joined(reply, "bh"), c.bh);
        EXPECT_EQ(joined(reply, "qcs"), c.qcs);
        EXPECT_EQ(joined(reply, "zjfse"), c.zjfse);
        EXPECT_EQ(joined(reply, "jsfse"), c.jsfse);
        EXPECT_EQ(joined(reply, "qcye"), c.qcye);
    }
    // Booked on the bank parent itself: it is listed and shows the sums of
    // the bank accounts below it.
    ASSERT_TRUE(insert("t05a05", {{"djbh", "ZJZZ-3"}, {"djtypebh", "902"}, {"djdate", "2024-05-01"},
                                  {"outkmdm", kCash}, {"inkmdm", kBank}, {"a1", 10.0}}));
    const Json withParent = list("Tp0516", R"({"sdate":"0","edate":"0"})");
    EXPECT_EQ(joined(withParent, "bh"), "1001 1002 1002001 1002002");
    EXPECT_EQ(joined(withParent, "qcye"), "880 5275 5370 -95");
    EXPECT_EQ(joined(withParent, "isLeaf"), "true false true true");
    EXPECT_TRUE(hasMembers(records(withParent)[0], {{"kmmc", "现金"}, {"level", "1"}, {"parent", "1"}}));

    for (const auto& [request, message] : std::vector<std::pair<std::string, std::string>>{
             {R"({"sdate":"2030-01-01","edate":"2030-12-31"})", "取得成功！"},
             {R"({"sdate":"2024-12-31","edate":"2024-01-01"})", "没有信息返回"},
             {R"({"sdate":"0"})", "没有信息返回"},
             {R"({"sdate":"0","edate":"2024-01-01"})", "传入数据格式错误"},
         }) {
        SCOPED_TRACE(request);
        if (message == "取得成功！") {
            // nothing in the period: the balances carried in
            const Json reply = list("Tp0516", request);
            EXPECT_EQ(joined(reply, "qcye"), joined(reply, "qcs"));
            EXPECT_EQ(joined(reply, "qcs"), joined(withParent, "qcye"));
            continue;
        }
        const Json reply = call("Tp0516", "GetList", request);
        EXPECT_EQ(reply.S("MSG"), message);
        EXPECT_EQ(reply.S("Records"), "{}");
    }
}

// The money in and out of a period are the stored day totals of the money
// legs, found by their date index: read from the legs, a year's report went
// through every document of the year.
TEST_F(FundReports, FundReportSumsTheStoredDaysOfThePeriod) {
    testkit::PlanWatch watch(ORVO_BaseDB->Connection());
    for (const std::string& period : {std::string(kYear), std::string(kMarch), std::string(R"("sdate":"0","edate":"0")")})
        ASSERT_EQ(call("Tp0516", "GetList", "{" + period + "}").I("ReturnCode"), 0) << period;
    const auto days = watch.plansReading({"money_day_totals"});
    ASSERT_FALSE(days.empty());
    for (const auto& plan : days) {
        bool byDate = false;
        for (const auto& step : plan.steps)
            byDate = byDate || step.find("INDEX money_day_totals_djdate (djdate>") != std::string::npos;
        EXPECT_TRUE(byDate) << plan.text();
    }
    // The legs are read only to tell whether an account that nets to 0
    // before the period had any leg there, one row at most.
    for (const auto& plan : watch.plansReading({"gl_bs_legs"}))
        EXPECT_NE(plan.sql.find("LIMIT 1"), std::string::npos) << plan.text();
}

// The stored day totals are read from their date index alone, never looked
// up row by row in the table: the detail reads each row twice (the stored
// sums and what they leave out), and a year of a busy book's days took it
// past the time a page may take. Every form of period, an account and
// every grouping of the detail.
TEST_F(FundReports, MoneyDaysAreReadFromTheDateIndexAlone) {
    const std::string year = std::string("{") + kYear;
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"Tp0516", year + "}"},
        {"Tp0516", R"({"sdate":"0","edate":"0"})"},
        {"Tp051601", year + R"(,"page":1,"Rows":20})"},
        {"Tp051601", R"({"sdate":"0","edate":"0","page":1,"Rows":20})"},
        {"Tp051601", year + R"(,"kmdm":")" + kBank + R"(","page":1,"Rows":20})"},
        {"Tp051601", year + R"(,"flag":"1","page":1,"Rows":20})"},
        {"Tp051601", year + R"(,"flag":"2","page":1,"Rows":20})"},
    };
    for (const auto& [model, request] : calls) {
        SCOPED_TRACE(model + " " + request);
        testkit::PlanWatch watch(ORVO_BaseDB->Connection());
        const Json reply = call(model, "GetList", request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const auto days = watch.plansReading({"money_day_totals"});
        ASSERT_FALSE(days.empty());
        for (const auto& plan : days) {
            // nothing walked whole, and every read of the days through the
            // date index, bounded and covering
            EXPECT_TRUE(plan.walks().empty()) << plan.text();
            std::size_t reads = 0, covered = 0;
            for (const auto& step : plan.steps) {
                if (step.find("money_day_totals") == std::string::npos) continue;
                ++reads;
                if (step.find("USING COVERING INDEX money_day_totals_djdate (djdate>") != std::string::npos) ++covered;
            }
            EXPECT_GT(reads, 0u) << plan.text();
            EXPECT_EQ(covered, reads) << plan.text();
        }
    }
}

TEST_F(FundReports, FundDetailGroupsPagesAndCarriesItsBalance) {
    struct Case {
        std::string request, dates, types, balances;
        std::int64_t total;
    };
    const std::string year = kYear;
    for (const Case& c : std::vector<Case>{
             {"{" + year + R"(,"page":1,"Rows":20})",
              " 2024-02-10 2024-02-15 2024-03-01 2024-03-02 2024-03-20 2024-04-10 2024-04-15",
              " 501 901 902 902 1002 803 0", "6000 6600 6500 6500 6350 6290 6260 6165", 8},
             // no flag groups by day as well; page 2 restarts xh and carries ye
             {"{" + year + R"(,"page":"2","Rows":"3"})", "2024-03-01 2024-03-02 2024-03-20", "902 902 1002",
              "6500 6350 6290", 8},
             {"{" + year + R"(,"flag":"1"})", " 2024-02 2024-02 2024-03 2024-03 2024-04 2024-04",
              " 501 901 1002 902 0 803", "6000 6600 6500 6440 6290 6195 6165", 7},
             {"{" + year + R"(,"flag":"2"})", " 2024 2024 2024 2024 2024 2024", " 0 1002 501 803 901 902",
              "6000 5905 5845 6445 6415 6315 6165", 7},
             {R"({"sdate":"0","edate":"0","flag":"2"})", " 2024 2024 2024 2024 2024 2024", " 0 1002 501 803 901 902",
              "6000 5905 5845 6445 6415 6315 6165", 7},
             // the bank parent: every bank account below it
             {"{" + year + std::string(R"(,"kmdm":")") + kBank + R"("})", " 2024-02-10 2024-03-01 2024-04-10 2024-04-15",
              " 501 902 803 0", "5000 5600 5400 5370 5275", 5},
             // no movement in range: the opening alone
             {R"({"sdate":"2025-01-01","edate":"2025-12-31"})", "", "", "6165", 1},
             // neither opening nor movement: the one-row reply at 0
             {"{" + year + R"(,"kmdm":"ZJ-1"})", "", "", "0", 1},
         }) {
        SCOPED_TRACE(c.request);
        const Json reply = call("Tp051601", "GetList", c.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(joined(reply, "strdate"), c.dates);
        EXPECT_EQ(joined(reply, "djtypebh"), c.types);
        EXPECT_EQ(joined(reply, "ye"), c.balances);
        EXPECT_EQ(reply.I("total"), c.total);
        EXPECT_EQ(column(reply, "xh").front(), c.total == 1 && c.balances == "0" ? "" : "1");
    }
    const Json first = list("Tp051601", "{" + year + "}");
    EXPECT_TRUE(hasMembers(records(first)[0], {{"djname", "期初"}, {"qcs", "6000"}, {"strdate", ""}}));
    EXPECT_TRUE(hasMembers(records(first)[3], {{"djname", "资金转账单"}, {"zj", "200"}, {"js", "200"}}));
    EXPECT_EQ(first.D("zjje"), 800);
    EXPECT_EQ(first.D("jsje"), 635);
    EXPECT_EQ(first.I("Rows"), 20);
    EXPECT_EQ(first.I("page"), 1);

    for (const std::string request : {R"({"sdate":"2024-12-31","edate":"2024-01-01"})", R"({"edate":"0"})"}) {
        const Json reply = call("Tp051601", "GetList", request);
        EXPECT_EQ(reply.S("MSG"), "没有信息返回") << request;
        EXPECT_EQ(reply.I("page"), 0);
        EXPECT_EQ(reply.S("Records"), "{}");
    }
}

TEST_F(FundReports, LedgerOfSpecialAndGenericAccounts) {
    struct Case {
        std::string what, request, ids, dates, balances;
        std::int64_t total;
    };
    auto account = [](const std::string& kmdm, const std::string& bh, const std::string& paging) {
        return std::string("{") + kYear + R"(,"kmdm":")" + kmdm + R"(","bh":")" + bh + "\"," + paging + "}";
    };
    for (const Case& c : std::vector<Case>{
             {"paid-in capital", account(kCapital, "5001", R"("page":1,"Rows":20)"), "1 2", " 2024-03-05", "5960 6260", 2},
             {"fixed assets, whatever bh says", account(kFixedAssets, "1005", R"("page":1,"Rows":20)"), "1 2",
              " 2024-03-05", "0 300", 2},
             {"taxes: output tax up, the payment down", account(kTaxes, "2002", R"("page":1,"Rows":20)"), "1 2 3",
              " 2024-02-05 2024-04-10", "0 26 -4", 3},
             {"a staff loan by its code", account("ZJ-1", "1005001", R"("page":1,"Rows":20)"), "1 2", " 2024-03-02",
              "0 150", 2},
             {"the bank parent, generic", account(kBank, "1002", R"("page":1,"Rows":3)"), "1 2 3",
              " 2024-02-10 2024-03-01", "5000 5600 5400", 5},
             {"its page 2 carries the balance", account(kBank, "1002", R"("page":2,"Rows":3)"), "2 3",
              "2024-04-10 2024-04-15", "5370 5275", 5},
             {"page 1 of one row: the opening", account(kBank, "1002", R"("page":1,"Rows":1)"), "1", "", "5000", 5},
             // every account's opening summed into one balance
             {"no account", std::string("{") + kYear + R"(,"page":1,"Rows":1})", "1", "", "12000", 0},
         }) {
        SCOPED_TRACE(c.what);
        const Json reply = call("Tp0517", "GetList", c.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！");
        EXPECT_EQ(joined(reply, "ids"), c.ids);
        EXPECT_EQ(joined(reply, "djdate"), c.dates);
        EXPECT_EQ(joined(reply, "yuje"), c.balances);
        if (c.total) {
            EXPECT_EQ(reply.I("total"), c.total);
        }
    }
    const Json taxes = list("Tp0517", account(kTaxes, "2002", R"("page":1,"Rows":20)"));
    EXPECT_NEAR(taxes.D("addje"), 26, 1e-9);
    EXPECT_NEAR(taxes.D("jianshaoje"), 30, 1e-9);
    EXPECT_EQ(column(taxes, "lxmc"), (std::vector<std::string>{"期初", "终端销售单", "税金支付单"}));

    for (const auto& [request, message] : std::vector<std::pair<std::string, std::string>>{
             {account(kFixedAssets, "1006", R"("page":3,"Rows":20)"), "没有信息返回"},
             {R"({"sdate":"2024-12-31","edate":"2024-01-01","page":1,"Rows":20})", "没有信息返回"},
             {R"({"sdate":"2024-01-01","page":1,"Rows":20})", "没有信息返回"},
             {"nonsense", "传入数据格式错误"},
         }) {
        SCOPED_TRACE(request);
        const Json reply = call("Tp0517", "GetList", request);
        EXPECT_EQ(reply.S("MSG"), message);
        EXPECT_EQ(reply.I("total"), 0);
    }
}

// The ledger reads a page from the days that hold it, its place and balance
// carried by the stored monthly totals: every page, in any period and size,
// is that stretch of the one ordered read of the whole period.
TEST_F(FundReports, LedgerPagesAreStretchesOfTheOrderedPeriod) {
    // Cash transfers in and out, a few a month, none in May 2024; two in
    // December 2023 open the period. Quarters add exactly.
    const std::vector<std::pair<std::string, int>> days = {
        {"2023-12-05", 2}, {"2024-01-01", 1}, {"2024-01-16", 3}, {"2024-01-31", 1}, {"2024-02-01", 2},
        {"2024-02-20", 1}, {"2024-03-31", 2}, {"2024-04-01", 1}, {"2024-06-01", 3}, {"2024-06-30", 2}};
    int n = 0;
    for (const auto& [day, count] : days) {
        for (int i = 0; i < count; ++i, ++n) {
            const bool in = n % 3 != 0;
            ASSERT_TRUE(insert("t05a05", {{"djbh", "ZJZZ-P" + std::to_string(n)}, {"djtypebh", "902"}, {"djdate", day},
                                          {"outkmdm", in ? "BK-1" : kCash}, {"inkmdm", in ? kCash : "BK-1"},
                                          {"a1", 10.0 + 0.25 * n}}));
        }
    }
    struct Case {
        std::string first, last;
        std::int64_t rows;
    };
    for (const Case& c : std::vector<Case>{
             {"2024-01-01", "2024-06-30", 3},  // whole months; pages across month edges
             {"2024-01-01", "2024-06-30", 4},
             {"2024-01-16", "2024-06-01", 2},  // cut inside the first and the last month
             {"2024-01-31", "2024-02-01", 2},  // one day of each of two months
             {"2024-02-02", "2024-04-30", 5},  // a page holding every row
             {"2024-05-01", "2024-05-31", 3},  // an empty month: the opening alone
             {"2023-12-01", "2024-12-31", 1},  // one row a page, the opening first
         }) {
        const std::string period = R"({"sdate":")" + c.first + R"(","edate":")" + c.last + R"(","kmdm":")" +
                                   kCash + R"(","bh":"1001",)";
        SCOPED_TRACE(period + std::to_string(c.rows));
        // The one ordered read: the opening, then every movement with the
        // balance after it.
        const double opening = std::stod(value("SELECT total(qcje) + total(addje) - total(jianshaoje) FROM "
                                               "KMCXZDY WHERE djdate < ? AND bh LIKE '1001%'",
                                               {c.first}));
        DataSet all = rows("SELECT djdate, ? + sum(ifnull(addje, 0) - ifnull(jianshaoje, 0)) OVER (ORDER BY djdate, "
                           "djbh, mxguid, kmdm, addje, jianshaoje ROWS UNBOUNDED PRECEDING) AS b FROM KMCXZDY "
                           "WHERE djdate >= ? AND djdate <= ? AND bh LIKE '1001%' ORDER BY djdate, djbh, mxguid, "
                           "kmdm, addje, jianshaoje",
                           {opening, c.first, c.last});
        std::vector<std::string> expected{"|" + formatNumber15(opening)};
        for (all.first(); !all.eof(); all.next())
            expected.push_back(all.field("djdate").asString() + "|" + formatNumber15(all.field("b").asFloat()));

        std::vector<std::string> paged;
        const std::int64_t pages = (std::int64_t(expected.size()) + c.rows - 1) / c.rows;
        for (std::int64_t page = 1; page <= pages + 1; ++page) {
            const Json reply = call("Tp0517", "GetList",
                                    period + R"("page":)" + std::to_string(page) + R"(,"Rows":)" +
                                        std::to_string(c.rows) + "}");
            if (page > pages) {
                EXPECT_EQ(reply.S("MSG"), "没有信息返回") << "past the last page";
                break;
            }
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
            EXPECT_EQ(reply.I("total"), std::int64_t(expected.size())) << "page " << page;
            const auto dates = column(reply, "djdate"), balances = column(reply, "yuje");
            EXPECT_EQ(std::int64_t(dates.size()), std::min<std::int64_t>(c.rows, expected.size() - paged.size()))
                << "page " << page;
            for (std::size_t i = 0; i < dates.size(); ++i) paged.push_back(dates[i] + "|" + balances[i]);
        }
        EXPECT_EQ(paged, expected);
    }
}

TEST_F(FundReports, ExpenseDetailFiltersSortsAndSums) {
    // KH-1 belongs to the category KH-CAT.
    ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-CAT"}, {"bh", "001"}, {"parent", "0"}, {"isLeaf", 1}}));
    ASSERT_TRUE(exec("UPDATE t01a02 SET bh = '001001', parent = '001' WHERE khdm = 'KH-1'"));
    FlagBaseInfoChange(&TBaseInfoGet::bKhChange);
    // The expense detail does not run the accrual rules: R1's accruals are
    // not there until a report that runs them has been asked.
    const std::string year = kYear;
    struct Case {
        std::string request;
        std::string amounts;
        double hjje;
    };
    for (const Case& c : std::vector<Case>{
             {"{" + year + R"(,"sortfield":"fyfse","Rows":"20"})", "-5 10 70 100", 175},
             // the receipt discount carries the settled line's salesman
             {"{" + year + R"(,"zydm":"-1","sortfield":"fyfse"})", "70", 70},
             {"{" + year + R"(,"zydm":"JSR-B","sortfield":"fyfse"})", "-5 100", 95},
             {"{" + year + R"(,"kmdm":"KM-O"})", "100", 100},
             // an account with sub-accounts lists only its own rows
             {"{" + year + R"(,"kmdm":"62474D65-CA46-48E3-87BB-ED4E627EE152"})", "", 0},
             {"{" + year + R"(,"khdm":"KH-1","sortfield":"fyfse","orderby":"desc"})", "70 10", 80},
             // a category selects the customers below it; a code of no
             // category none
             {"{" + year + R"(,"khdm":"_KH-CAT","sortfield":"fyfse"})", "10 70", 80},
             {"{" + year + R"(,"khdm":"_NO-SUCH"})", "", 0},
             {R"({"sdate":"2024-02-01","edate":"2024-02-29","sortfield":"fyfse"})", "10 70 100", 180},
             {R"({"sdate":"0","edate":"0","sortfield":"fyfse","page":"x"})", "-5 10 70 100", 175},
         }) {
        SCOPED_TRACE(c.request);
        const Json reply = call("Tp051504", "GetList", c.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(joined(reply, "fyfse"), c.amounts);
        EXPECT_DOUBLE_EQ(reply.D("hjje"), c.hjje);
    }
    const Json all = list("Tp051504", "{" + year + R"(,"sortfield":"fyfse"})");
    EXPECT_TRUE(hasMembers(records(all)[0], {{"djtypebh", "0"}, {"djname", "付款优惠"}, {"kmmc", "经营费用-优惠金额"},
                                              {"zymc", "李四"}, {"djdate", "2024-04-15"}}));
    EXPECT_TRUE(hasMembers(records(all)[1], {{"djname", "收款单"}, {"khmc", "甲客户"}, {"spmc", "阿莫西林"}}));
    EXPECT_EQ(all.S("MSG"), "");

    // A name sort pages by the sort index without losing or repeating a
    // row: no customer first, then KH-1 (index 5), ties by date.
    std::vector<std::string> paged;
    for (int page = 1; page <= 2; ++page) {
        const Json reply =
            list("Tp051504", "{" + year + R"(,"sortfield":"khmc","page":)" + std::to_string(page) + R"(,"Rows":2})");
        for (const auto& v : column(reply, "djbh")) paged.push_back(v);
        EXPECT_EQ(reply.I("total"), 4);
    }
    EXPECT_EQ(paged, (std::vector<std::string>{"FYZC-1", "CGD-1", "SKD-1", "D2"}));

    // The count and the sum of a period cut inside its months, of one day
    // and of every date are those of its rows, and a page ordered by any
    // name holds the rows the list holds, each once.
    for (const std::string& period : {year, std::string(R"("sdate":"2024-02-12","edate":"2024-04-20")"),
                                     std::string(R"("sdate":"2024-02-15","edate":"2024-02-15")"),
                                     std::string(R"("sdate":"0","edate":"0")")}) {
        SCOPED_TRACE(period);
        const Json whole = list("Tp051504", "{" + period + R"(,"sortfield":"djbh","Rows":100})");
        const auto numbers = column(whole, "djbh");
        const auto amounts = column(whole, "fyfse");
        double sum = 0;
        for (const auto& a : amounts) sum += std::stod(a);
        EXPECT_EQ(whole.I("total"), std::int64_t(numbers.size()));
        EXPECT_DOUBLE_EQ(whole.D("hjje"), sum);
        for (const char* name : {"khmc", "spmc", "zymc"}) {
            std::multiset<std::string> byName;
            for (int page = 1; page <= int(numbers.size()); ++page) {
                const Json reply = list("Tp051504", "{" + period + R"(,"sortfield":")" + name + R"(","page":)" +
                                                        std::to_string(page) + R"(,"Rows":1})");
                EXPECT_EQ(reply.I("total"), std::int64_t(numbers.size())) << name;
                EXPECT_DOUBLE_EQ(reply.D("hjje"), sum) << name;
                for (const auto& v : column(reply, "djbh")) byName.insert(v);
            }
            EXPECT_EQ(byName, std::multiset<std::string>(numbers.begin(), numbers.end())) << name;
        }
    }

    // Once the rules ran, R1's accruals are expenses too.
    ASSERT_EQ(call("Tp0511", "GetList", R"({"sdate":"0","edate":"0"})").I("ReturnCode"), 0);
    EXPECT_DOUBLE_EQ(list("Tp051504", "{" + year + "}").D("hjje"), 295);

    for (const auto& [request, code, message] : std::vector<std::tuple<std::string, int, std::string>>{
             {"{" + year + R"(,"sortfield":"no such column"})", 2, "SQL语句执行失败！"},
             {R"({"sdate":"2024-12-31","edate":"2024-01-01"})", 0, "没有信息返回"},
             {R"({"sdate":"2030-01-01","edate":"2030-12-31"})", 0, " "},
         }) {
        SCOPED_TRACE(request);
        const Json reply = call("Tp051504", "GetList", request);
        EXPECT_EQ(reply.I("ReturnCode"), code);
        EXPECT_EQ(reply.S("MSG"), message);
        EXPECT_EQ(reply.I("total"), 0);
    }
}

// Every read of the stored expense rows finds them through an index that
// bounds them: a code the list is filtered by through that code's index
// within the period's days, the days at either end of a period through the
// date index, a page's rows by their row keys. The indexes hold only the columns a read finds rows by, so a
// read that missed them would walk every stored row.
TEST_F(FundReports, ExpenseDetailFindsItsRowsByCodeAndDays) {
    const std::string cut = R"("sdate":"2024-02-12","edate":"2024-04-20")";
    testkit::PlanWatch watch(ORVO_BaseDB->Connection());
    for (const std::string& members :
         {std::string(R"(,"sortfield":"khmc","page":2,"Rows":1)"), std::string(R"(,"sortfield":"spmc","Rows":2)"),
          std::string(R"(,"sortfield":"zymc","page":2,"Rows":1)"), std::string(R"(,"sortfield":"djdate")"),
          std::string(R"(,"khdm":"KH-1")"), std::string(R"(,"spdm":"SP-1")"), std::string(R"(,"zydm":"JSR-B")")}) {
        SCOPED_TRACE(members);
        ASSERT_EQ(call("Tp051504", "GetList", "{" + cut + members + "}").I("ReturnCode"), 0);
    }
    const auto plans = watch.plansReading({"expense_rows"});
    // (column, the condition a read by it names, the index step it must take)
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"khdm", "tjb.khdm = ?", "INDEX expense_entries_khdm (khdm=? AND djdate>? AND djdate<?)"},
        {"spdm", "tjb.spdm = ?", "INDEX expense_entries_spdm (spdm=? AND djdate>? AND djdate<?)"},
        {"zydm", "tjb.zydm = ?", "INDEX expense_entries_zydm (zydm=? AND djdate>? AND djdate<?)"},
        {"days", "FROM expense_code_totals", "INDEX expense_entries_djdate (djdate>? AND djdate<?)"},
    };
    std::map<std::string, int> found;
    for (const auto& plan : plans) {
        for (const auto& walk : plan.walks())
            for (const char* table : {"expense_entries", "expense_documents"})
                EXPECT_EQ(walk.find(table), std::string::npos) << plan.text();
        for (const auto& [column, condition, step] : expected) {
            if (plan.sql.find(condition) == std::string::npos) continue;
            ++found[column];
            // A page's rows are read by their row keys.
            bool taken = false;
            for (const auto& s : plan.steps)
                taken = taken || s.find(step) != std::string::npos ||
                        s.find("SEARCH expense_entries USING INTEGER PRIMARY KEY (rowid=?)") != std::string::npos;
            EXPECT_TRUE(taken) << step << "\n" << plan.text();
        }
    }
    for (const auto& [column, condition, step] : expected) EXPECT_GT(found[column], 0) << column;
}

// A page of the expense detail ordered by a name reads only the rows its
// records reach: those of the codes it lists through that code's index (not
// every row of the period by date, as an outer join to the codes would have
// it), and a page among the rows without a code along the code's index in
// date order, sorting only the rest of the order as far as the page goes.
TEST_F(FundReports, ExpenseDetailNamePagesReadTheirCodesRowsAlone) {
    const std::string year = kYear;
    // (the sort, the code column, its index)
    const std::vector<std::tuple<std::string, std::string, std::string>> orders = {
        {"khmc", "khdm", "expense_entries_khdm"},
        {"spmc", "spdm", "expense_entries_spdm"},
        {"zymc", "zydm", "expense_entries_zydm"},
    };
    int manyCodePages = 0;
    for (const auto& [sort, column, index] : orders) {
        SCOPED_TRACE(sort);
        const std::int64_t total = list("Tp051504", "{" + year + "}").I("total");
        ASSERT_GT(total, 2);
        testkit::PlanWatch watch(ORVO_BaseDB->Connection());
        // Pages of one row and of two, which reach two records at a time.
        for (const std::int64_t rows : {1, 2})
            for (std::int64_t page = 1; page <= (total + rows - 1) / rows; ++page)
                for (const char* order : {"asc", "desc"})
                    ASSERT_EQ(call("Tp051504", "GetList",
                                   "{" + year + R"(,"sortfield":")" + sort + R"(","orderby":")" + order +
                                       R"(","page":)" + std::to_string(page) + R"(,"Rows":)" + std::to_string(rows) +
                                       "}")
                                  .I("ReturnCode"),
                              0);
        int codePages = 0, blankPages = 0;
        for (const auto& plan : watch.plansReading({"expense_rows"})) {
            // The statements that find a page's row keys; a page of rows
            // that name a record joins the sort index, one of rows without
            // a code (none of which is NULL here) does not.
            if (plan.sql.find("AS page_key") == std::string::npos) continue;
            if (plan.sql.find(column + " IS NULL") != std::string::npos) continue;
            const bool byCodes = plan.sql.find("t01a22 px ON info." + column) != std::string::npos;
            bool byIndex = false, byDate = false, sortedRest = false;
            for (const auto& step : plan.steps) {
                byIndex = byIndex || step.find("INDEX " + index + " (" + column + "=?") != std::string::npos;
                byDate = byDate || step.find("expense_entries_djdate") != std::string::npos;
                sortedRest = sortedRest || step.find("RIGHT PART OF ORDER BY") != std::string::npos;
            }
            EXPECT_TRUE(byIndex) << plan.text();
            EXPECT_FALSE(byDate) << plan.text();
            if (byCodes) {
                ++codePages;
                if (plan.sql.find(" IN (?,?") != std::string::npos) ++manyCodePages;
            } else {
                ++blankPages;
                EXPECT_TRUE(sortedRest) << plan.text();
            }
        }
        EXPECT_GT(codePages, 0);
        EXPECT_GT(blankPages, 0);
    }
    EXPECT_GT(manyCodePages, 0) << "some page reaches two records";
}

// A kept book's expense rows, stored a row of texts each as before they
// were keyed by document and code, are brought forward by the upgrade
// step: every reply of the detail is the same byte for byte, each row keeps
// its row key (which orders equal rows), codes that differ only in case
// stay apart, and the rows are what a rebuild from nothing writes.
TEST_F(FundReports, AKeptBooksExpenseRowsReadTheSameOnceKeyed) {
    // Staff codes differing only in case, and the accruals generated.
    for (const auto& [number, staff, amount] : std::vector<std::tuple<std::string, std::string, double>>{
             {"FYZC-C1", "jsr-b", 8}, {"FYZC-C2", "JSR-B", 9}, {"FYZC-C3", "", 4}}) {
        ASSERT_TRUE(insert("t05a01", {{"djbh", number}, {"djtypebh", "901"}, {"djdate", "2024-03-09"},
                                      {"kmdm", kCash}, {"a4", amount}}));
        ASSERT_TRUE(insert("t05a02", {{"mxguid", number + "-1"}, {"djbh", number}, {"kmdm", "KM-O"}, {"a1", amount},
                                      {"zydm", staff}}));
    }
    ASSERT_EQ(call("Tp0511", "GetList", R"({"sdate":"0","edate":"0"})").I("ReturnCode"), 0);
    ASSERT_EQ(call("Tp051504", "GetList", "{" + std::string(kYear) + "}").I("ReturnCode"), 0);
    // Row keys in the opposite order of the rows' writing: a conversion
    // that numbered the rows afresh would order equal rows otherwise.
    ASSERT_TRUE(exec("UPDATE expense_entries SET rowid = 1000000 - rowid"));

    const std::string year = kYear;
    std::vector<std::string> requests;
    for (const std::string& period : {year, std::string(R"("sdate":"2024-02-12","edate":"2024-04-20")"),
                                      std::string(R"("sdate":"0","edate":"0")")})
        for (const std::string& rest :
             {std::string(R"(,"Rows":100)"), std::string(R"(,"sortfield":"djbh","orderby":"desc","Rows":100)"),
              std::string(R"(,"sortfield":"fyfse","Rows":100)"), std::string(R"(,"sortfield":"kmmc","Rows":100)"),
              std::string(R"(,"sortfield":"khmc","page":2,"Rows":2)"), std::string(R"(,"sortfield":"spmc","Rows":100)"),
              std::string(R"(,"sortfield":"zymc","Rows":100)"), std::string(R"(,"zydm":"JSR-B","Rows":100)"),
              std::string(R"(,"zydm":"-1","Rows":100)"), std::string(R"(,"khdm":"KH-1","Rows":100)"),
              std::string(R"(,"kmdm":"KM-O","sortfield":"zymc","Rows":100)"),
              std::string(R"(,"spdm":"SP-1","Rows":100)")})
            requests.push_back("{" + period + rest + "}");
    const auto replies = [&] {
        std::vector<std::string> out;
        for (const std::string& request : requests) out.push_back(call("Tp051504", "GetList", request).dump());
        return out;
    };
    const std::string rows = "SELECT group_concat(r, char(10)) FROM (SELECT rowid || ' ' || djdate || ' ' || djtypebh "
                             "|| ' ' || djbh || ' ' || ifnull(kmdm, '-') || ' ' || ifnull(khdm, '-') || ' ' || "
                             "ifnull(spdm, '-') || ' ' || ifnull(zydm, '-') || ' ' || je || ' ' || mxguid AS r "
                             "FROM expense_rows ORDER BY rowid)";
    const std::vector<std::string> keyed = replies();
    const std::string keyedRows = value(rows);
    ASSERT_NE(keyedRows.find(" jsr-b "), std::string::npos);
    ASSERT_NE(keyedRows.find(" JSR-B "), std::string::npos);

    // The rows as the book kept them before.
    ASSERT_TRUE(exec("CREATE TEMP TABLE kept_rows AS SELECT rowid AS r, * FROM expense_rows"));
    for (const char* drop : {"DROP VIEW expense_rows", "DROP TABLE expense_entries", "DROP TABLE expense_documents",
                             "DROP TABLE expense_codes"})
        ASSERT_TRUE(exec(drop));
    ASSERT_TRUE(exec("CREATE TABLE expense_rows (djdate COLLATE NOCASE, djtypebh COLLATE NOCASE, djbh COLLATE NOCASE, "
                     "kmdm COLLATE NOCASE, khdm COLLATE NOCASE, spdm COLLATE NOCASE, zydm COLLATE NOCASE, je, "
                     "mxguid COLLATE NOCASE)"));
    ASSERT_TRUE(exec("INSERT INTO expense_rows (rowid, djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid) "
                     "SELECT r, djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid FROM temp.kept_rows"));
    ASSERT_TRUE(exec("DROP TABLE temp.kept_rows"));
    for (const char* index : {"CREATE INDEX expense_rows_lines ON expense_rows (djbh, mxguid)",
                              "CREATE INDEX expense_rows_djdate ON expense_rows (djdate)",
                              "CREATE INDEX expense_rows_khdm ON expense_rows (khdm, djdate)",
                              "CREATE INDEX expense_rows_spdm ON expense_rows (spdm, djdate)",
                              "CREATE INDEX expense_rows_zydm ON expense_rows (zydm, djdate)"})
        ASSERT_TRUE(exec(index));
    // The step that keys them.
    ASSERT_TRUE(testkit::RunUpgradeStepHolding(ORVO_BaseDB->Connection(), "CREATE TABLE expense_entries"));

    EXPECT_EQ(value(rows), keyedRows);
    const std::vector<std::string> converted = replies();
    for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(converted[i], keyed[i]) << requests[i];

    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = {"expense_rows", "expense_entries", "expense_documents", "expense_codes",
                                             "expense_code_totals"};
    const testkit::StoredRows kept = testkit::ReadStoredRows(db, stored);
    ASSERT_TRUE(testkit::RebuildFromNothing(db, {"expense_entries", "expense_documents", "expense_codes",
                                                 "expense_code_totals"}));
    EXPECT_EQ(testkit::StoredRowsDiffer(kept, testkit::ReadStoredRows(db, stored)), "");
}

// The expense detail of any stretch of days, whole months or not (the
// month so far, two weeks across a month's end, one day), lists the
// expense rows of those days as read from the rows themselves, each once,
// with their count and sum, in every order and page size.
TEST_F(FundReports, ExpenseDetailOfAnyStretchOfDaysIsItsRows) {
    // Expense vouchers on the days at the edges of March and April.
    int n = 0;
    for (const auto& [day, amount, staff] : std::vector<std::tuple<std::string, double, std::string>>{
             {"2024-02-29", 12.5, "JSR-A"}, {"2024-03-01", 30, "JSR-B"}, {"2024-03-31", 7.25, "JSR-A"},
             {"2024-04-01", 41, ""}, {"2024-04-01", 3, "JSR-B"}}) {
        const std::string number = "FYZC-E" + std::to_string(++n);
        ASSERT_TRUE(insert("t05a01", {{"djbh", number}, {"djtypebh", "901"}, {"djdate", day}, {"kmdm", kCash},
                                      {"a4", amount}}));
        ASSERT_TRUE(insert("t05a02", {{"mxguid", number + "-1"}, {"djbh", number}, {"kmdm", "KM-O"}, {"a1", amount},
                                      {"zydm", staff}}));
    }
    struct Period {
        const char* what;
        std::string first, last;
    };
    int checked = 0;
    for (const Period& p : std::vector<Period>{
             {"the month so far", "2024-02-01", "2024-02-15"},
             {"two weeks across a month's end", "2024-02-20", "2024-03-05"},
             {"one day", "2024-02-15", "2024-02-15"},
             {"the last day of a month and the first of the next", "2024-03-31", "2024-04-01"},
             {"part of a month, a whole month, part of a month", "2024-02-12", "2024-04-20"},
             {"days without an expense", "2024-05-01", "2024-05-14"},
         }) {
        SCOPED_TRACE(p.what);
        std::multiset<std::pair<std::string, double>> expected;
        double sum = 0;
        DataSet direct = rows("SELECT djbh, je FROM GetFytj WHERE je <> 0 AND djbh <> '' AND djdate >= ? "
                              "AND djdate <= ?",
                              {p.first, p.last});
        for (direct.first(); !direct.eof(); direct.next()) {
            expected.emplace(direct.field("djbh").asString(), direct.field("je").asFloat());
            sum += direct.field("je").asFloat();
        }
        const std::string period = R"({"sdate":")" + p.first + R"(","edate":")" + p.last + "\"";
        for (const char* order : {"djbh", "fyfse", "khmc", "spmc", "zymc"}) {
            SCOPED_TRACE(order);
            const std::string sorted = period + R"(,"sortfield":")" + order + "\"";
            std::multiset<std::pair<std::string, double>> whole, paged;
            const Json reply = list("Tp051504", sorted + R"(,"page":1,"Rows":100})");
            EXPECT_EQ(reply.I("total"), std::int64_t(expected.size()));
            EXPECT_NEAR(reply.D("hjje"), sum, 1e-9);
            for (const Json& r : records(reply)) whole.emplace(r.S("djbh"), std::stod(r.S("fyfse")));
            EXPECT_EQ(whole, expected);
            for (std::size_t page = 1; page <= expected.size(); ++page) {
                const Json one = list("Tp051504", sorted + R"(,"page":)" + std::to_string(page) + R"(,"Rows":1})");
                EXPECT_EQ(one.I("total"), std::int64_t(expected.size())) << "page " << page;
                EXPECT_NEAR(one.D("hjje"), sum, 1e-9) << "page " << page;
                for (const Json& r : records(one)) paged.emplace(r.S("djbh"), std::stod(r.S("fyfse")));
            }
            EXPECT_EQ(paged, expected);
        }
        checked += static_cast<int>(expected.size());
    }
    EXPECT_GT(checked, 12) << "the periods hold rows to compare";
}

TEST_F(FundReports, AccountTreesOfTheSelectors) {
    struct Case {
        std::string model, action, tree;
    };
    for (const Case& c : std::vector<Case>{
             {"Tp051601", "GetComboBoxData", "1001 1002[1002001 1002002]"},
             {"Tp0517", "GetComboBoxData", "5[5001] 1[1005[1005001] 1006] 2[2002]"},
             {"Tp051504", "DoOthers", "3002[3002001 3002002 3002003 3002004 3002005] 3003[3003001 3003002] 3005"},
         }) {
        SCOPED_TRACE(c.model);
        const Json reply = call(c.model, c.action, "");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！");
        ASSERT_NE(reply.find("Records"), nullptr);
        EXPECT_EQ(nodes(*reply.find("Records")), c.tree);
    }
}

TEST_F(FundReports, PeriodBoundsOfEveryPagedReport) {
    struct Case {
        std::string model, request;
        int code;
        std::string msg;
    };
    for (const Case& c : std::vector<Case>{
             {"Tp051601", R"({"sdate":"0","edate":"2024-01-01"})", 2, "传入数据格式错误"},
             {"Tp051504", R"({"sdate":"0","edate":"2024-01-01"})", 2, "传入数据格式错误"},
             {"Tp051504", R"({"sdate":"2024-01-01"})", 0, "没有信息返回"},
             {"Tp051102", R"({"sdate":"2024-01-01","edate":"0"})", 2, "'0' is not a valid date"},
             {"Tp0517", R"({"sdate":"0","edate":"2024-01-01","page":1,"Rows":5})", 2, "传入数据格式错误"},
         }) {
        SCOPED_TRACE(c.model + " " + c.request);
        const Json reply = call(c.model, "GetList", c.request);
        EXPECT_EQ(reply.I("ReturnCode"), c.code);
        EXPECT_EQ(reply.S("MSG"), c.msg);
        EXPECT_EQ(reply.I("total"), 0);
    }
}

// The views: their rows and signs, and the date bound reaching every arm.
TEST_F(FundReports, MoneyAndAccrualViewsRowsAndSigns) {
    const std::string money =
        "SELECT group_concat(djtypebh || ':' || kmdm || ':' || je, ' ') FROM (SELECT * FROM %s "
        "WHERE djdate >= '2024-03-01' AND djdate <= '2024-03-31' ORDER BY djdate, kmdm)";
    auto rowsOf = [&](const char* view) {
        std::string sql = money;
        sql.replace(sql.find("%s"), 2, view);
        return value(sql);
    };
    EXPECT_EQ(rowsOf("IncreaseCurrency"), std::string("902:") + kCash + ":200.0 902:ZJ-1:150.0");
    EXPECT_EQ(rowsOf("ReduceCurrency"),
              std::string("902:BK-1:200.0 902:") + kCash + ":150.0 1002:" + kCash + ":60.0");
    // A negative opening is a decrease.
    ASSERT_TRUE(exec("UPDATE t01a08 SET a16 = -7 WHERE kmdm = 'BK-2'"));
    EXPECT_EQ(value("SELECT je FROM ReduceCurrency WHERE kmdm = 'BK-2' AND djtypebh = ''"), "7");
    EXPECT_EQ(count("IncreaseCurrency", "kmdm = 'BK-2' AND djtypebh = ''"), 0);

    EXPECT_EQ(value("SELECT group_concat(djtypebh || ':' || gzguid || ':' || qcje || '/' || ytje || '/' || zfje, ' ') "
                    "FROM (SELECT * FROM EstimateExtract0511 WHERE djbh IN ('', 'D2', 'YTZF-1', 'YTJZ-1') "
                    "ORDER BY djdate, gzguid)"),
              ":R2:40.0/0.0/0.0 1001:R2:70.0/70.0/0.0 1002:R1:-60.0/0.0/60.0 1003:R1:20.0/20.0/0.0 "
              "1003:R2:-20.0/-20.0/0.0");

    // The date bound reaches the arms: each dated document table is read
    // through its date index within the bound (the sales heads' dated arms
    // through their list index, led by type and date, which holds what
    // they read).
    const std::vector<std::string> moneyArms = {"t03a04_djdate", "t05a01_djdate", "t05a05_djdate", "t05a08_djdate",
                                            "t05a14_djdate", "t04a15_djdate", "t03a01_list"};
    for (const auto& [view, indexes] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"IncreaseCurrency", moneyArms},
             {"ReduceCurrency", moneyArms},
             {"KMCXZDY", moneyArms},
             {"YJSJ", {"t03a01_list", "t04a15_djdate", "t02a01_type_date"}},
             {"EstimateExtract0511", {"t05a12_djdate", "t05a14_djdate", "t05a17_djdate"}},
             {"GetFytj", {"t05a12_djdate", "t05a01_djdate", "t03a04_djdate", "t03a12_djdate", "t02a01_type_date"}},
         }) {
        SCOPED_TRACE(view);
        DataSet plan = rows("EXPLAIN QUERY PLAN SELECT count(*) FROM " + view +
                            " WHERE djdate >= '2024-01-01' AND djdate <= '2024-01-31'");
        std::string steps;
        for (plan.first(); !plan.eof(); plan.next()) steps += plan.field("detail").asString() + "\n";
        for (const auto& index : indexes) {
            const auto at = steps.find("INDEX " + index + " (");
            ASSERT_NE(at, std::string::npos) << index << "\n" << steps;
            EXPECT_NE(steps.substr(at, steps.find('\n', at) - at).find("djdate>? AND djdate<?"), std::string::npos)
                << index;
        }
    }
}

// The figures that must agree, as (report, figure, expected) rows.
TEST_F(FundReports, FiguresAgreeWithTheBalanceSheetAndTheStatement) {
    const Json report = list("Tp0516", std::string("{") + kMarch + "}");
    const Json reportAll = list("Tp0516", R"({"sdate":"0","edate":"0"})");
    auto sumOf = [](const Json& reply, const std::string& field) {
        double s = 0;
        for (const Json& r : records(reply)) s += std::stod(r.S(field));
        return s;
    };
    // the detail over all its pages ends where the report ends
    const Json detail = list("Tp051601", std::string("{") + kMarch + R"(,"page":2,"Rows":2})");
    const Json detailLast = list("Tp051601", std::string("{") + kMarch + R"(,"page":1,"Rows":100})");
    const Json ledger =
        list("Tp0517", std::string("{") + kMarch + R"(,"kmdm":")" + kCapital + R"(","page":1,"Rows":100})");
    const Json assets =
        list("Tp0517", std::string("{") + kMarch + R"(,"kmdm":")" + kFixedAssets + R"(","page":1,"Rows":100})");
    const Json loans =
        list("Tp0517", std::string("{") + kMarch + R"(,"kmdm":"ZJ-1","bh":"1005001","page":1,"Rows":100})");
    const Json taxes = list("Tp0517", std::string("{") + kYear + R"(,"kmdm":")" + kTaxes + R"(","page":1,"Rows":100})");
    const Json accruals = list("Tp0511", R"({"sdate":"0","edate":"0"})");
    const Json accrualsYear = list("Tp0511", std::string("{") + kYear + "}");
    const Json expenses = list("Tp051504", std::string("{") + kYear + "}");
    const Json statement = list("Tp0513", std::string("{") + kYear + "}");
    ASSERT_NE(statement.find("Records2"), nullptr) << statement.dump();
    auto last = [](const Json& reply, const std::string& field) { return std::stod(column(reply, field).back()); };
    auto accountRows = [&](const Json& reply, const std::string& field) {
        double s = 0;
        for (const Json& r : records(reply))
            if (r.S("level") == "0") s += std::stod(r.S(field));
        return s;
    };
    auto outgo = [&](const std::string& id) {
        for (const Json& r : statement.find("Records2")->items())
            if (r.S("id") == id) return std::stod(r.S("money"));
        return 0.0;
    };
    double outgoTotal = 0;
    for (const Json& r : statement.find("Records2")->items())
        if (r.S("parent") == "0") outgoTotal += std::stod(r.S("money"));

    struct Figure {
        std::string report, figure;
        double got, expected;
    };
    for (const Figure& f : std::vector<Figure>{
             {"Tp0516", "closing = cash + bank", sumOf(report, "qcye"),
              balance("Cash_Zcfz", "2024-03-31") + balance("BankStore_Zcfz", "2024-03-31")},
             {"Tp0516", "opening = cash + bank the day before", sumOf(report, "qcs"),
              balance("Cash_Zcfz", "2024-02-29") + balance("BankStore_Zcfz", "2024-02-29")},
             {"Tp0516", "everything: opening = the opening items", sumOf(reportAll, "qcs"),
              balance("Cash_Zcfz", "1900-01-01") + balance("BankStore_Zcfz", "1900-01-01")},
             {"Tp051601", "last balance = the report's closing", last(detailLast, "ye"), sumOf(report, "qcye")},
             {"Tp051601", "money in = the report's", detail.D("zjje"), sumOf(report, "zjfse")},
             {"Tp051601", "money out = the report's", detail.D("jsje"), sumOf(report, "jsfse")},
             {"Tp0517", "capital closing", last(ledger, "yuje"), balance("Sszb_Zcfz", "2024-03-31")},
             {"Tp0517", "fixed assets closing", last(assets, "yuje"), balance("Gdzc_Zcfz", "2024-03-31")},
             {"Tp0517", "staff loan closing", last(loans, "yuje"), balance("Zyjk_Zcfz", "2024-03-31")},
             {"Tp0517", "taxes closing", last(taxes, "yuje"), balance("Yjsj_Zcfz", "2024-12-31")},
             {"Tp0517", "taxes: moved = statement's taxes - payments", taxes.D("addje") - taxes.D("jianshaoje"),
              outgo("3004") - 30},
             {"Tp0511", "balance = accrual payables", accountRows(accruals, "syje"),
              balance("Yfytk_Zcfz", "2024-06-15")},
             {"Tp0511", "accrued = statement's accrued expenses", accountRows(accrualsYear, "ytje"), outgo("3003")},
             {"Tp0511", "paid = accrual payment lines", accountRows(accrualsYear, "zfje"),
              number("SELECT total(a1) FROM t05a15")},
             {"MayCurrency", "per rule = the accrual rows' balance",
              number("SELECT total(je) FROM MayCurrency WHERE gzguid = 'R1'"),
              number("SELECT total(qcje) FROM EstimateExtract0511 WHERE gzguid = 'R1'")},
             {"MayCurrency", "per rule = the accrual rows' balance (R2)",
              number("SELECT total(je) FROM MayCurrency WHERE gzguid = 'R2'"),
              number("SELECT total(qcje) FROM EstimateExtract0511 WHERE gzguid = 'R2'")},
             {"Tp051504", "total = statement's expenses but cost and taxes", expenses.D("hjje"),
              outgoTotal - outgo("3001") - outgo("3004")},
             {"IncreaseCurrency", "in - out = staff loan balance",
              number("SELECT total(je) FROM IncreaseCurrency WHERE kmdm = 'ZJ-1'") -
                  number("SELECT total(je) FROM ReduceCurrency WHERE kmdm = 'ZJ-1'"),
              balance("Zyjk_Zcfz", "2024-12-31")},
             {"IncreaseCurrency", "in - out = cash and bank balance",
              number("SELECT total(je) FROM IncreaseCurrency WHERE bh LIKE '1001%' OR bh LIKE '1002%'") -
                  number("SELECT total(je) FROM ReduceCurrency WHERE bh LIKE '1001%' OR bh LIKE '1002%'"),
              balance("Cash_Zcfz", "2024-12-31") + balance("BankStore_Zcfz", "2024-12-31")},
         }) {
        SCOPED_TRACE(f.report + ": " + f.figure);
        EXPECT_NEAR(f.got, f.expected, 0.005);
    }
    EXPECT_EQ(outgo("3003"), 190) << "the fixture's accruals reach the statement";
}

TEST_F(FundReports, RunningBalanceIsTheCompensatedSum) {
    // A thousand receipts of 0.1: plain addition drifts, the running
    // balance of the last row reads exactly.
    for (int i = 0; i < 1000; ++i) {
        const std::string n = "SKD-X" + std::to_string(i);
        ASSERT_TRUE(insert("t03a04", {{"djbh", n}, {"djtypebh", "501"}, {"djdate", "2025-01-02"}, {"khdm", "KH-1"},
                                      {"kmdm", kCash}}));
        ASSERT_TRUE(insert("t03a05", {{"mxguid", n}, {"djbh", n}, {"xsmxguid", "XSD-1-1"}, {"a3", 0.1}}));
    }
    const Json ledger = list("Tp0517", std::string(R"({"sdate":"2025-01-01","edate":"2025-01-31","kmdm":")") +
                                           kCash + R"(","bh":"1001","page":6,"Rows":200})");
    EXPECT_EQ(column(ledger, "yuje").back(), "990");
    const Json detail = list("Tp051601", std::string(R"({"sdate":"2025-01-01","edate":"2025-01-31"})"));
    EXPECT_EQ(column(detail, "ye").back(), "6265");
}

}  // namespace
