// Periodic rules run by ExeAllYTGZ: which periods are due, what each
// generated document holds, and how a run leaves the run records.
#include <cstdio>
#include <map>
#include <tuple>

#include "base/tests/rule_engine/rule_book.h"
#include "testkit/cost_thread_run.h"
#include "testkit/stored_totals.h"

using namespace orvo;
using namespace orvo::ruletest;

namespace {

class PeriodicRules : public RuleBook {};

TEST_F(PeriodicRules, MonthlyRuleGeneratesEachCompleteMonthOnce) {
    SetToday("2011-11-15");
    const std::string rule = addRule({.sdate = "2011-01-01", .edate = "2011-12-31"});
    sale("XSD-1", "2011-01-10", "KH-A", {{"SP-1", 10, 100, "ZY-1"}});
    sale("XSD-2", "2011-03-05", "KH-A", {{"SP-1", 2, 100, "ZY-1"}, {"SP-2", 3, 100, "ZY-2"}});
    sale("XSD-3", "2011-03-31", "KH-B", {{"SP-1", 5, 100, "ZY-1"}});
    sale("XSD-4", "2011-10-31", "KH-B", {{"SP-1", 1, 50, "ZY-1"}});
    sale("XSD-5", "2011-11-03", "KH-B", {{"SP-1", 1, 70, "ZY-1"}});         // the month still running
    sale("XSD-6", "2010-12-31", "KH-B", {{"SP-1", 1, 70, "ZY-1"}});         // before the rule
    sale("XSD-7", "2011-02-02", "KH-B", {{"SP-1", 1, 70, "ZY-1"}}, "202");  // a distribution sale

    ASSERT_TRUE(ExeAllYTGZ("1"));
    auto generated = docs(rule);
    ASSERT_EQ(generated.size(), 3u);
    EXPECT_EQ(docDates(rule), (std::vector<std::string>{"2011-01-31", "2011-03-31", "2011-10-31"}));
    EXPECT_DOUBLE_EQ(generated[0].total, 100);
    EXPECT_DOUBLE_EQ(generated[1].total, 100);
    EXPECT_DOUBLE_EQ(generated[2].total, 5);
    EXPECT_EQ(generated[1].gldjbh, "XSD-2,XSD-3");
    EXPECT_EQ(generated[1].ytsj, "2011-03-31");
    EXPECT_EQ(generated[1].ywdjbh, "");
    EXPECT_EQ(generated[1].kmdm, "KM-YT");
    EXPECT_EQ(generated[1].jsrdm, "JSR-1");
    EXPECT_EQ(generated[0].djbh.rfind("YTD-20110131-", 0), 0u) << generated[0].djbh;
    // March: one line per customer, product and salesman.
    const auto march = lines(generated[1].djbh);
    ASSERT_EQ(march.size(), 3u);
    EXPECT_EQ(march[0].khdm + march[0].spdm + march[0].zydm, "KH-ASP-1ZY-1");
    EXPECT_EQ(march[0].a2, "200");
    EXPECT_DOUBLE_EQ(march[0].a4, 20);
    EXPECT_DOUBLE_EQ(march[0].a3, 0.1);
    EXPECT_EQ(lastRun(rule), "2011-10-31");

    // Called again in the same month: nothing is due, nothing changes.
    ASSERT_TRUE(ExeAllYTGZ("1"));
    EXPECT_EQ(docs(rule)[2].djbh, generated[2].djbh);
    EXPECT_EQ(docs(rule).size(), 3u);

    // In December the November just completed follows.
    SetToday("2011-12-05");
    ASSERT_TRUE(ExeAllYTGZ("1"));
    EXPECT_EQ(docDates(rule).back(), "2011-11-30");
    EXPECT_DOUBLE_EQ(docs(rule).back().total, 7);
    EXPECT_EQ(lastRun(rule), "2011-11-30");
    // Rules of the other kind were not touched.
    EXPECT_EQ(count("t05a21"), 0);
}

TEST_F(PeriodicRules, QuartersYearsLeapFebruaryAndFlowLines) {
    SetToday("2025-02-10");
    const std::string monthly = addRule({.ytsj = "1"});
    const std::string quarterly = addRule({.ytsj = "2"});
    const std::string yearly = addRule({.ytsj = "3"});
    sale("XSD-A", "2024-02-01", "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    sale("XSD-B", "2024-02-29", "KH-A", {{"SP-1", 1, 200, "ZY-1"}});
    sale("XSD-C", "2024-05-20", "KH-B", {{"SP-2", 1, 300, "ZY-2"}});
    // Terminal deliveries with a quantity count, dated by delivery; a
    // delivery to a further distributor and a zero quantity do not.
    flow("LXD-1", "2025-01-08", "SP-3",
         {{"2024-12-30", "KH-T", "0", 5, 80, "ZY-3"},
          {"2024-12-30", "KH-T", "1", 7, 80, "ZY-3"},
          {"2024-12-31", "KH-T", "0", 0, 80, "ZY-3"},
          {"2025-01-05", "KH-U", "0", 1, 40, "ZY-3"}});

    ASSERT_TRUE(ExeAllYTGZ("1"));
    EXPECT_EQ(docDates(monthly), (std::vector<std::string>{"2024-02-29", "2024-05-31", "2024-12-31", "2025-01-31"}));
    EXPECT_DOUBLE_EQ(docs(monthly)[0].total, 30);
    EXPECT_EQ(lastRun(monthly), "2025-01-31");
    EXPECT_EQ(docDates(quarterly), (std::vector<std::string>{"2024-03-31", "2024-06-30", "2024-12-31"}));
    EXPECT_EQ(lastRun(quarterly), "2024-12-31");

    // One document for the year: the sales and the flow's delivery of 2024.
    const auto year = docs(yearly);
    ASSERT_EQ(year.size(), 1u);
    EXPECT_EQ(year[0].djdate, "2024-12-31");
    EXPECT_DOUBLE_EQ(year[0].total, (100 + 200 + 300 + 400) * 0.1);
    EXPECT_EQ(year[0].gldjbh, "LXD-1,XSD-A,XSD-B,XSD-C");
    const auto flowLine = lines(year[0].djbh).back();
    EXPECT_EQ(flowLine.khdm + flowLine.spdm + flowLine.zydm, "KH-TSP-3ZY-3");
    EXPECT_DOUBLE_EQ(flowLine.a4, 40);
}

TEST_F(PeriodicRules, TiersBasesAndTheShareOfEachLine) {
    SetToday("2024-04-01");
    // January: three customers each buy 50 units at 100 (15000 in all).
    for (const char* c : {"KH-A", "KH-B", "KH-C"})
        sale(std::string("XSD-") + c, "2024-01-10", c, {{"SP-1", 50, 100, "ZY-1"}});
    // February (leap): two lines of nothing for one customer.
    sale("XSD-Z", "2024-02-29", "KH-Z", {{"SP-1", 0, 100, "ZY-1"}, {"SP-2", 0, 100, "ZY-1"}});

    struct Case {
        const char* what;
        RuleSpec rule;
        double total;
        std::vector<double> shares;
        std::string base;  // the column the base is written to
    };
    const std::vector<TierSpec> open = {{0, 10000, 1}, {10000, -1, 2}};
    const std::vector<Case> cases = {
        {"progressive amount tiers", {.progressive = true, .tiers = open}, 200, {66.67, 66.67, 66.66}, "a2"},
        {"flat amount tiers", {.tiers = open}, 300, {100, 100, 100}, "a2"},
        {"flat tiers capped at the last bound", {.tiers = {{0, 10000, 1}, {10000, 12000, 2}}}, 240, {80, 80, 80}, "a2"},
        {"quantity basis: an amount per unit", {.ytfs = "0", .tiers = {{0, -1, 2}}}, 300, {100, 100, 100}, "a1"},
        {"the last line takes what the rounded shares leave",
         {.ytfs = "0", .progressive = true, .tiers = {{0, 140, 0}, {140, -1, 10}}},
         100,
         {33.33, 33.33, 33.34},
         "a1"},
        {"a customer filter", {.khdm = "KH-B"}, 500, {500}, "a2"},
    };
    std::vector<std::string> keys;
    for (const auto& c : cases) keys.push_back(addRule(c.rule));
    const std::string nothing = addRule({.tiers = {{0, -1, 0}}});
    const std::string zeroBase = addRule({.ytfs = "0", .progressive = true, .khdm = "KH-Z", .tiers = {{-10, -1, 1}}});

    ASSERT_TRUE(ExeAllYTGZ("1"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto generated = docs(keys[i]);
        ASSERT_EQ(generated.size(), 1u);
        EXPECT_EQ(generated[0].djdate, "2024-01-31");
        EXPECT_DOUBLE_EQ(generated[0].total, cases[i].total);
        const auto stored = lines(generated[0].djbh);
        ASSERT_EQ(stored.size(), cases[i].shares.size());
        for (std::size_t j = 0; j < stored.size(); ++j) {
            EXPECT_DOUBLE_EQ(stored[j].a4, cases[i].shares[j]);
            const std::string& base = cases[i].base == "a1" ? stored[j].a1 : stored[j].a2;
            const std::string& other = cases[i].base == "a1" ? stored[j].a2 : stored[j].a1;
            EXPECT_FALSE(base.empty());
            EXPECT_TRUE(other.empty());
            EXPECT_DOUBLE_EQ(stored[j].a3 * std::stod(base), stored[j].a4);
        }
    }
    // A period that accrues nothing has no document.
    EXPECT_TRUE(docs(nothing).empty());
    // A base of nothing: the share over it is no share, the last line takes
    // the whole accrual, and its rate per unit is 0.
    const auto zero = docs(zeroBase);
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].djdate, "2024-02-29");
    const auto zeroLines = lines(zero[0].djbh);
    ASSERT_EQ(zeroLines.size(), 1u);
    EXPECT_EQ(zeroLines[0].spdm, "SP-2");
    EXPECT_DOUBLE_EQ(zeroLines[0].a4, 10);
    EXPECT_DOUBLE_EQ(zeroLines[0].a3, 0);
}

TEST_F(PeriodicRules, APeriodOfManyLinesKeepsEveryLine) {
    // More customer, product and salesman groups than one statement writes.
    std::vector<SaleLine> many;
    for (int i = 0; i < 450; ++i) many.push_back({"SP-" + std::to_string(1000 + i), 1, 1, "ZY-1"});
    sale("XSD-1", "2024-01-10", "KH-A", many);
    const std::string rule = addRule({});
    ASSERT_TRUE(ExeAllYTGZ("1"));
    const auto generated = docs(rule);
    ASSERT_EQ(generated.size(), 1u);
    EXPECT_DOUBLE_EQ(generated[0].total, 45);
    const auto stored = amounts(generated[0].djbh);
    ASSERT_EQ(stored.size(), 450u);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), 0.1), 450);
    EXPECT_EQ(value("SELECT round(total(a4), 2) FROM t05a13 WHERE djbh = ?", {generated[0].djbh}), "45");
}

// A marked period generated again goes into the document it had, which
// takes the next number of its day (the day's counter moves, as for a
// document generated anew); a line whose figures come back the same is not
// written again, and the document holds what generating the period from
// nothing gives.
TEST_F(PeriodicRules, AMarkedPeriodIsGeneratedAgainIntoItsDocument) {
    SetToday("2024-04-01");
    const std::string flat = addRule({});
    const std::string progressive =
        addRule({.kind = "2", .ytfs = "0", .progressive = true, .tiers = {{0, 10, 1}, {10, -1, 2}}});
    const std::string fades = addRule({.khdm = "KH-C"});
    sale("XSD-1", "2024-03-05", "KH-A", {{"SP-1", 10, 100, "ZY-1"}, {"SP-2", 5, 40, "ZY-1"}});
    sale("XSD-2", "2024-03-20", "KH-B", {{"SP-1", 3, 100, "ZY-2"}});
    sale("XSD-3", "2024-03-21", "KH-C", {{"SP-3", 1, 100, "ZY-2"}});
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_TRUE(ExeAllYTGZ("2"));
    auto keyOf = [&](const std::string& djbh, const std::string& kind, const std::string& khdm) {
        return value(std::string("SELECT mxguid FROM ") + lineTable(kind) + " WHERE djbh = ? AND khdm = ? AND spdm = 'SP-1'",
                     {djbh, khdm});
    };
    const std::string flatNumber = docs(flat).at(0).djbh;
    const std::string progressiveNumber = docs(progressive, "2").at(0).djbh;
    const std::string unchangedLine = keyOf(flatNumber, "1", "KH-A");
    const std::string rescaledLine = keyOf(progressiveNumber, "2", "KH-A");
    ASSERT_EQ(docs(fades).size(), 1u);

    // March changes: a sale of a new customer, one gone, the fading rule's
    // only sale gone.
    deleteSale("XSD-2");
    ASSERT_TRUE(ExeYTByDJ("XSD-2", "201", true));
    sale("XSD-4", "2024-03-25", "KH-D", {{"SP-1", 2, 100, "ZY-1"}});
    ASSERT_TRUE(ExeYTByDJ("XSD-4", "201", false));
    deleteSale("XSD-3");
    ASSERT_TRUE(ExeYTByDJ("XSD-3", "201", true));
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_TRUE(ExeAllYTGZ("2"));

    EXPECT_TRUE(docs(fades).empty());
    ASSERT_EQ(docs(flat).size(), 1u);
    const std::string flatRenumbered = docs(flat)[0].djbh, progressiveRenumbered = docs(progressive, "2").at(0).djbh;
    EXPECT_NE(flatRenumbered, flatNumber);
    EXPECT_NE(progressiveRenumbered, progressiveNumber);
    EXPECT_EQ(flatRenumbered, lastNumberOfDay("1001", "YTD", "2024-03-31"));
    EXPECT_EQ(progressiveRenumbered, lastNumberOfDay("1103", "TCD", "2024-03-31"));
    EXPECT_EQ(count("t05a13", "djbh = ?", {flatNumber}) + count("t05a22", "djbh = ?", {progressiveNumber}), 0)
        << "no line is left under the old numbers";
    EXPECT_EQ(count("generated_document_sources", "gendjbh IN (?, ?)", {flatNumber, progressiveNumber}), 0);
    EXPECT_EQ(keyOf(flatRenumbered, "1", "KH-A"), unchangedLine) << "a line whose figures stay is left alone";
    EXPECT_EQ(keyOf(progressiveRenumbered, "2", "KH-A"), rescaledLine) << "a line whose share moved is updated";
    EXPECT_EQ(count("t05a13", "khdm = 'KH-B'"), 0);
    EXPECT_EQ(count("t05a22", "khdm = 'KH-B'"), 0);

    // What generating March from nothing gives, document for document.
    struct Generated {
        std::vector<Doc> heads;
        std::vector<std::vector<DocLine>> lines;
        std::vector<std::string> sources;
    };
    auto generated = [&](const std::string& rule, const std::string& kind) {
        Generated g{docs(rule, kind), {}, {}};
        for (auto& head : g.heads) {
            g.lines.push_back(lines(head.djbh, kind));
            DataSet d = rows("SELECT srcdjbh FROM generated_document_sources WHERE gendjbh = ? ORDER BY srcdjbh",
                             {head.djbh});
            for (d.first(); !d.eof(); d.next()) g.sources.push_back(d.field("srcdjbh").asString());
            head.djbh.clear();
        }
        return g;
    };
    for (const auto& [rule, kind] : {std::pair{flat, std::string("1")}, std::pair{progressive, std::string("2")}}) {
        SCOPED_TRACE(kind);
        const Generated kept = generated(rule, kind);
        ASSERT_TRUE(ExeYTByGZ(rule, kind));
        const Generated fresh = generated(rule, kind);
        ASSERT_EQ(kept.heads.size(), fresh.heads.size());
        for (std::size_t i = 0; i < kept.heads.size(); ++i) {
            EXPECT_EQ(kept.heads[i].djdate, fresh.heads[i].djdate);
            EXPECT_EQ(kept.heads[i].gldjbh, fresh.heads[i].gldjbh);
            EXPECT_EQ(kept.heads[i].total, fresh.heads[i].total);
            ASSERT_EQ(kept.lines[i].size(), fresh.lines[i].size());
            for (std::size_t j = 0; j < kept.lines[i].size(); ++j) {
                const DocLine &a = kept.lines[i][j], &b = fresh.lines[i][j];
                EXPECT_EQ(std::tie(a.khdm, a.spdm, a.zydm, a.a1, a.a2, a.a3, a.a4),
                          std::tie(b.khdm, b.spdm, b.zydm, b.a1, b.a2, b.a3, b.a4));
            }
        }
        EXPECT_EQ(kept.sources, fresh.sources);
        EXPECT_EQ(kept.sources, (std::vector<std::string>{"XSD-1", "XSD-4"}));
    }
}

// The stored lines of a period's document are matched with the groups it
// generates whatever order they are stored in: lines added by earlier
// regenerations sit after the others, and a group stored twice keeps its
// first line. A line whose figures stay keeps its row, and the document
// holds what generating the period from nothing gives.
TEST_F(PeriodicRules, ARegeneratedDocumentMatchesItsLinesInAnyOrder) {
    SetToday("2024-04-01");
    const std::string rule = addRule({});
    sale("XSD-1", "2024-03-05", "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    sale("XSD-2", "2024-03-06", "KH-C", {{"SP-1", 1, 100, "ZY-1"}});
    sale("XSD-3", "2024-03-07", "KH-E", {{"SP-1", 1, 100, "ZY-1"}});
    ASSERT_TRUE(ExeAllYTGZ("1"));
    auto number = [&] { return docs(rule).at(0).djbh; };
    auto rowsByCustomer = [&] {
        std::map<std::string, std::vector<std::string>> rows;
        DataSet d = this->rows("SELECT khdm, id || '/' || mxguid AS row FROM t05a13 WHERE djbh = ? ORDER BY id",
                               {number()});
        for (d.first(); !d.eof(); d.next()) rows[d.field("khdm").asString()].push_back(d.field("row").asString());
        return rows;
    };
    // Each change adds a customer that sorts between those stored before it.
    const std::vector<std::pair<std::string, std::string>> changes = {{"XSD-4", "KH-B"}, {"XSD-5", "KH-D"}};
    for (const auto& [djbh, khdm] : changes) {
        SCOPED_TRACE(khdm);
        const auto before = rowsByCustomer();
        if (khdm == "KH-D") {
            // A group stored twice: the copy goes, the first line stays.
            ASSERT_TRUE(exec("INSERT INTO t05a13 (djbh, mxguid, khdm, spdm, zydm, a2, a3, a4) SELECT djbh, 'COPY', "
                             "khdm, spdm, zydm, a2, a3, a4 FROM t05a13 WHERE djbh = ? AND khdm = 'KH-C'",
                             {number()}));
        }
        sale(djbh, "2024-03-10", khdm, {{"SP-1", 1, 100, "ZY-1"}});
        ASSERT_TRUE(ExeYTByDJ(djbh, "201", false));
        ASSERT_TRUE(ExeAllYTGZ("1"));
        auto after = rowsByCustomer();
        ASSERT_EQ(after[khdm].size(), 1u);
        after.erase(khdm);
        EXPECT_EQ(after, before) << "every line stored before keeps its row, the copy left out";
    }
    const std::vector<DocLine> kept = lines(number());
    ASSERT_TRUE(ExeYTByGZ(rule, "1"));
    const std::vector<DocLine> fresh = lines(number());
    ASSERT_EQ(kept.size(), 5u);
    ASSERT_EQ(fresh.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(std::tie(kept[i].khdm, kept[i].spdm, kept[i].zydm, kept[i].a1, kept[i].a2, kept[i].a3, kept[i].a4),
                  std::tie(fresh[i].khdm, fresh[i].spdm, fresh[i].zydm, fresh[i].a1, fresh[i].a2, fresh[i].a3,
                           fresh[i].a4));
}

// A sale today marks its period for both kinds; generating the period
// again renumbers its documents and leaves to the expense rows' readers
// only the lines whose figures moved, with the marks that still waited from
// before going over to the new numbers. Their refresh rewrites those
// lines' rows alone (the other rows keep their places) and leaves what a
// rebuild from nothing gives.
TEST_F(PeriodicRules, ASaleTodayLeavesOnlyTheLinesItMovedToBeTakenAgain) {
    SetToday("2024-03-28");
    // The accruals' expense account, and a payroll month that lists the
    // month's commissions among the expenses.
    ASSERT_TRUE(insert("t01a08", {{"kmdm", "KM-YT"}, {"bh", "3003001"}, {"parent", "3003"}, {"level", 2},
                                  {"isLeaf", 0}, {"a3", "预提销售费"}, {"a4", "KM-YT"}, {"zt", 1}}));
    ASSERT_TRUE(insert("t05a24", {{"djbh", "GZ-1"}, {"djtypebh", "1101"}, {"djdate", "2024-04-01"},
                                  {"gzmonth", "2024-03"}}));
    const std::string accrual = addRule({});
    const std::string commission = addRule({.kind = "2"});
    // The rules have run up to the last complete month.
    ASSERT_TRUE(ExeAllYTGZBothKinds());
    ASSERT_EQ(lastRun(commission), "2024-02-29");
    auto saleToday = [&](const std::string& djbh, const std::string& date, const std::string& khdm,
                         const std::vector<SaleLine>& lines) {
        sale(djbh, date, khdm, lines);
        ASSERT_TRUE(ExeYTByDJ(djbh, "201", false));
    };
    for (int i = 1; i <= 6; ++i)
        saleToday("XSD-" + std::to_string(i), "2024-03-0" + std::to_string(i), "KH-" + std::to_string(i),
                  {{"SP-1", 1, 100.0 * i, "ZY-1"}, {"SP-2", 2, 50, "ZY-2"}});
    ASSERT_TRUE(ExeAllYTGZBothKinds());
    ASSERT_TRUE(testkit::RefreshEveryTotal(db()));
    ASSERT_EQ(testkit::MarksLeft(db()), "");
    ASSERT_EQ(count("expense_rows", "djdate = '2024-03-31'"), 24);
    auto rowOf = [&](const std::string& khdm, const std::string& spdm) {
        return value("SELECT group_concat(rowid) FROM expense_rows WHERE khdm = ? AND spdm = ?", {khdm, spdm});
    };
    const std::string untouched = rowOf("KH-3", "SP-2");

    // The generated lines marked for their expense rows: customer/product
    // of each, accruals' and commissions' alike; no document marked whole.
    auto marked = [&] {
        return value("SELECT ifnull(group_concat(k, ' '), '') FROM (SELECT l.khdm || '/' || l.spdm AS k "
                     "FROM expense_lines_stale s JOIN (SELECT mxguid, khdm, spdm FROM t05a13 UNION ALL "
                     "SELECT mxguid, khdm, spdm FROM t05a22) l ON l.mxguid = s.mxguid ORDER BY 1)");
    };
    // A sale today of an existing customer's product and of a new one.
    saleToday("XSD-7", "2024-03-28", "KH-1", {{"SP-1", 1, 40, "ZY-1"}});
    saleToday("XSD-8", "2024-03-28", "KH-9", {{"SP-3", 1, 70, "ZY-1"}});
    ASSERT_TRUE(ExeAllYTGZBothKinds());
    EXPECT_EQ(marked(), "KH-1/SP-1 KH-1/SP-1 KH-9/SP-3 KH-9/SP-3");
    EXPECT_EQ(count("expense_lines_stale", "mxguid = ''"), 0);

    // The next sale comes before the readers took those marks.
    saleToday("XSD-9", "2024-03-28", "KH-2", {{"SP-2", 1, 30, "ZY-2"}});
    ASSERT_TRUE(ExeAllYTGZBothKinds());
    EXPECT_EQ(marked(), "KH-1/SP-1 KH-1/SP-1 KH-2/SP-2 KH-2/SP-2 KH-9/SP-3 KH-9/SP-3");
    EXPECT_EQ(count("expense_lines_stale", "mxguid = ''"), 0);
    const std::string accrualNumber = docs(accrual).at(0).djbh, commissionNumber = docs(commission, "2").at(0).djbh;
    EXPECT_EQ(accrualNumber, lastNumberOfDay("1001", "YTD", "2024-03-31"));
    EXPECT_EQ(commissionNumber, lastNumberOfDay("1103", "TCD", "2024-03-31"));
    EXPECT_EQ(count("expense_lines_stale", "djbh NOT IN (?, ?)", {accrualNumber, commissionNumber}), 0);

    ASSERT_TRUE(testkit::RefreshEveryTotal(db()));
    EXPECT_EQ(testkit::MarksLeft(db()), "");
    EXPECT_EQ(rowOf("KH-3", "SP-2"), untouched) << "an unchanged line's rows were rewritten";
    EXPECT_EQ(count("expense_rows", "djdate = '2024-03-31' AND djbh NOT IN (?, ?)", {accrualNumber, commissionNumber}),
              0);
    EXPECT_EQ(count("expense_rows", "djdate = '2024-03-31'"), 26);
    const std::vector<std::string> stored{"expense_rows", "expense_code_totals", "accrual_day_totals"};
    const testkit::StoredRows refreshed = testkit::ReadStoredRows(db(), stored);
    ASSERT_TRUE(testkit::RebuildFromNothing(db(), stored));
    EXPECT_EQ(testkit::StoredRowsDiffer(refreshed, testkit::ReadStoredRows(db(), stored)), "");
}

// A period generated again after a sale today numbers its documents anew:
// their stored expense rows read under the new numbers at once, and the
// renumbering writes one row of the stored documents for each, none of
// their thousands of stored rows (which the readers then take as they are).
TEST_F(PeriodicRules, ARenumberedDocumentsExpenseRowsTakeTheNewNumberInOneRow) {
    SetToday("2024-03-28");
    ASSERT_TRUE(insert("t01a08", {{"kmdm", "KM-YT"}, {"bh", "3003001"}, {"parent", "3003"}, {"level", 2},
                                  {"isLeaf", 0}, {"a3", "预提销售费"}, {"a4", "KM-YT"}, {"zt", 1}}));
    ASSERT_TRUE(insert("t05a24", {{"djbh", "GZ-1"}, {"djtypebh", "1101"}, {"djdate", "2024-04-01"},
                                  {"gzmonth", "2024-03"}}));
    const std::string accrual = addRule({});
    const std::string commission = addRule({.kind = "2"});
    // The rules have run up to the last complete month.
    ASSERT_TRUE(ExeAllYTGZBothKinds());
    for (int i = 1; i <= 4; ++i) {
        const std::string djbh = "XSD-" + std::to_string(i);
        sale(djbh, "2024-03-0" + std::to_string(i), "KH-" + std::to_string(i),
             {{"SP-1", 1, 100.0 * i, "ZY-1"}, {"SP-2", 2, 50, "ZY-2"}});
        ASSERT_TRUE(ExeYTByDJ(djbh, "201", false));
    }
    ASSERT_TRUE(ExeAllYTGZBothKinds());
    ASSERT_TRUE(testkit::RefreshEveryTotal(db()));
    const std::vector<std::string> numbers{docs(accrual).at(0).djbh, docs(commission, "2").at(0).djbh};
    std::vector<int> rows;
    for (const std::string& number : numbers) {
        rows.push_back(count("expense_rows", "djbh = ?", {number}));
        ASSERT_GT(rows.back(), 0) << number;
    }

    ASSERT_TRUE(exec("CREATE TEMP TABLE stored_writes (what TEXT)"));
    for (const char* table : {"expense_entries", "expense_documents"})
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            ASSERT_TRUE(exec(std::string("CREATE TEMP TRIGGER ") + table + "_" + event + " AFTER " + event +
                             " ON main." + table + " BEGIN INSERT INTO stored_writes (what) VALUES ('" + table + " " +
                             event + "'); END"));
    sale("XSD-9", "2024-03-28", "KH-2", {{"SP-2", 1, 30, "ZY-2"}});
    ASSERT_TRUE(ExeYTByDJ("XSD-9", "201", false));
    ASSERT_TRUE(ExeAllYTGZBothKinds());
    const std::vector<std::string> renumbered{docs(accrual).at(0).djbh, docs(commission, "2").at(0).djbh};
    EXPECT_EQ(value("SELECT ifnull(group_concat(what || ' ' || n, ', '), '') FROM "
                    "(SELECT what, count(*) AS n FROM stored_writes GROUP BY what ORDER BY what)"),
              "expense_documents UPDATE 2");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_NE(renumbered[i], numbers[i]);
        EXPECT_EQ(count("expense_rows", "djbh = ?", {renumbered[i]}), rows[i]) << renumbered[i];
        EXPECT_EQ(count("expense_rows", "djbh = ?", {numbers[i]}), 0) << numbers[i];
    }
    for (const char* table : {"expense_entries", "expense_documents"})
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            ASSERT_TRUE(exec(std::string("DROP TRIGGER temp.") + table + "_" + event));
}

TEST_F(PeriodicRules, ReceiptsCreditEachSalesmanShare) {
    SetToday("2024-04-01");
    sale("XSD-1", "2024-01-05", "KH-A", {{"SP-1", 10, 10, "ZY-1"}});
    ASSERT_TRUE(insert("t03a07", {{"djbh", "YSTZ-1"},
                                  {"djtypebh", "301"},
                                  {"djdate", "2024-01-06"},
                                  {"khdm", "KH-A"},
                                  {"spdm", "SP-ADJ"},
                                  {"zydm", "ZY-9"},
                                  {"mxguid", "ADJ-1"},
                                  {"a3", 30.0}}));
    ASSERT_TRUE(insert("t01a18", {{"jldm", "QC-1"},
                                  {"djbh", "YSQC-1"},
                                  {"djtypebh", "002"},
                                  {"khdm", "KH-A"},
                                  {"spdm", "SP-OPEN"},
                                  {"zydm", "ZY-9"},
                                  {"a4", 5.0},
                                  {"a5", 4.0}}));
    receipt("SKD-1", "2024-02-10", "KH-A",
            {{"XSD-1-L1", 100, {{"ZY-1", 40}, {"ZY-2", 60}}}, {"ADJ-1", 30}, {"QC-1", 20}, {"NO-SUCH-ITEM", 999}});
    const std::string monthly = addRule({.kind = "2", .yttype = "1"});
    const std::string salesOnly = addRule({.kind = "2"});
    const std::string oneSalesman = addRule({.kind = "2", .yttype = "1", .zydm = "ZY-2"});

    ASSERT_TRUE(ExeAllYTGZ("2"));
    const auto generated = docs(monthly, "2");
    ASSERT_EQ(generated.size(), 1u);
    EXPECT_EQ(generated[0].djdate, "2024-02-29");
    EXPECT_EQ(generated[0].djbh.rfind("TCD-20240229-", 0), 0u) << generated[0].djbh;
    EXPECT_DOUBLE_EQ(generated[0].total, 15);
    EXPECT_EQ(amounts(generated[0].djbh, "2"), (std::vector<double>{4, 6, 3, 2}));
    const auto stored = lines(generated[0].djbh, "2");
    ASSERT_EQ(stored.size(), 4u);
    std::vector<std::string> who;
    for (const auto& l : stored) who.push_back(l.spdm + "/" + l.zydm + "=" + l.a2);
    EXPECT_EQ(who, (std::vector<std::string>{"SP-1/ZY-1=40", "SP-1/ZY-2=60", "SP-ADJ/=30", "SP-OPEN/=20"}));
    EXPECT_DOUBLE_EQ(docs(salesOnly, "2").at(0).total, 10);
    EXPECT_DOUBLE_EQ(docs(oneSalesman, "2").at(0).total, 6);
    // Commissions create no payable sub-account.
    EXPECT_EQ(count("t01a08", "glkm IS NOT NULL AND glkm <> ''"), 0);
}

TEST_F(PeriodicRules, AccrualsKeepOnePayableSubAccountPerAccount) {
    ASSERT_TRUE(insert("t01a08", {{"kmdm", "KM-YT"},
                                  {"bh", "3003001"},
                                  {"parent", "3003"},
                                  {"level", 2},
                                  {"isLeaf", 0},
                                  {"a3", "销售提成"},
                                  {"zt", 1}}));
    sale("XSD-1", "2024-01-05", "KH-A", {{"SP-1", 10, 10, "ZY-1"}});
    sale("XSD-2", "2024-02-05", "KH-A", {{"SP-1", 10, 10, "ZY-1"}});
    addRule({});
    addRule({.ytsj = "2"});
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_EQ(count("t01a08", "glkm = 'KM-YT'"), 1);
    EXPECT_EQ(value("SELECT a3 FROM t01a08 WHERE glkm = 'KM-YT'"), "应付销售提成");
    EXPECT_EQ(value("SELECT parent FROM t01a08 WHERE glkm = 'KM-YT'"), "2003");
}

// A save asks the cost thread for a run; after it the thread generates the
// periods the save made due, so that the next report finds nothing to run.
// Its amounts are rounded to the precision stored in the book.
TEST_F(PeriodicRules, TheCostThreadGeneratesThePeriodsASaveMadeDue) {
    const std::string accrual = addRule({});
    const std::string commission = addRule({.kind = "2"});
    sale("XSD-1", "2024-05-10", "KH-A", {{"SP-1", 1, 12.34, "ZY-1"}});
    ASSERT_TRUE(exec("UPDATE t01a11 SET a3 = '0' WHERE a1 = '0' AND a2 = 'money'"));
    ASSERT_EQ(testkit::RunCostThreadOnce("2024-05-10"), 1u);

    for (const auto& [rule, kind] : {std::pair{accrual, "1"}, std::pair{commission, "2"}}) {
        EXPECT_EQ(docDates(rule, kind), (std::vector<std::string>{"2024-05-31"})) << kind;
        EXPECT_EQ(lastRun(rule), "2024-05-31") << kind;
        ASSERT_EQ(amounts(docs(rule, kind).at(0).djbh, kind), (std::vector<double>{1})) << "1.234 to no places";
    }
}

// A busy month's document links each of its sources once, in the order its
// source list gives them, across the statements the links are written in.
TEST_F(PeriodicRules, BusyMonthLinksEverySourceOnceInListOrder) {
    SetToday("2011-04-10");
    const std::string rule = addRule({.sdate = "2011-01-01", .edate = "2011-12-31"});
    for (int i = 0; i < 450; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "XSD-%03d", i);
        sale(number, "2011-03-" + std::string(i % 2 ? "10" : "20"), i % 3 ? "KH-A" : "KH-B",
             {{"SP-1", 1, 100, "ZY-1"}});
    }
    ASSERT_TRUE(ExeAllYTGZ("1"));
    const auto generated = docs(rule);
    ASSERT_EQ(generated.size(), 1u);
    std::vector<std::string> listed;
    for (std::size_t at = 0; at < generated[0].gldjbh.size();) {
        const std::size_t comma = std::min(generated[0].gldjbh.find(',', at), generated[0].gldjbh.size());
        listed.push_back(generated[0].gldjbh.substr(at, comma - at));
        at = comma + 1;
    }
    ASSERT_EQ(listed.size(), 450u);
    DataSet links = rows("SELECT srcdjbh FROM generated_document_sources WHERE gendjbh = ? ORDER BY rowid",
                         {generated[0].djbh});
    std::vector<std::string> linked;
    for (links.first(); !links.eof(); links.next()) linked.push_back(links.field("srcdjbh").asString());
    EXPECT_EQ(linked, listed);
}

}  // namespace
