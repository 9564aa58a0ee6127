// Whole runs: a rule generated again from its start, and what a failing
// run leaves behind, on its own and inside a caller's save.
#include "base/tests/rule_engine/rule_book.h"

using namespace orvo;
using namespace orvo::ruletest;

namespace {

class EngineRuns : public RuleBook {};

TEST_F(EngineRuns, ARuleIsGeneratedAgainFromItsStart) {
    for (const auto& [number, date] : std::vector<std::pair<std::string, std::string>>{
             {"XSD-1", "2023-12-20"}, {"XSD-2", "2024-01-10"}, {"XSD-3", "2024-03-05"}, {"XSD-4", "2024-06-01"}})
        sale(number, date, "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    const std::string monthly = addRule({.sdate = "2023-12-01"});
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_EQ(docDates(monthly), (std::vector<std::string>{"2023-12-31", "2024-01-31", "2024-03-31"}));
    ASSERT_TRUE(UpdateYTDExeState(monthly, "2024-06-30", true));

    // The rule now starts later: the documents before its new start go,
    // the rest are generated again, its marks are gone.
    ASSERT_TRUE(exec("UPDATE t05a10 SET sdate = '2024-02-01' WHERE gzguid = ?", {monthly}));
    ASSERT_TRUE(ExeYTByGZ(monthly, "1"));
    EXPECT_EQ(docDates(monthly), (std::vector<std::string>{"2024-03-31"}));
    EXPECT_TRUE(marks(monthly).empty());
    EXPECT_EQ(lastRun(monthly), "2024-05-31");

    // A per-document rule: one document per source document up to today.
    const std::string perDocument = addRule({.ytsj = "0", .sdate = "2024-01-01"});
    ASSERT_TRUE(ExeYTByGZ(perDocument, "1"));
    std::vector<std::string> sources;
    for (const auto& d : docs(perDocument)) sources.push_back(d.ywdjbh);
    EXPECT_EQ(sources, (std::vector<std::string>{"XSD-2", "XSD-3", "XSD-4"}));

    // A rule that starts after the last complete period only records it.
    const std::string later = addRule({.sdate = "2024-07-01"});
    ASSERT_TRUE(ExeYTByGZ(later, "1"));
    EXPECT_TRUE(docs(later).empty());
    EXPECT_EQ(lastRun(later), "2024-05-31");

    // A rule without tiers is left alone.
    const std::string bare = addRule({.tiers = {}});
    EXPECT_TRUE(ExeYTByGZ(bare, "1"));
    EXPECT_EQ(lastRun(bare), "");
    EXPECT_FALSE(ExeYTByGZ(monthly, "3")) << "no such kind of rule";
}

TEST_F(EngineRuns, AFailedWriteFailsTheWholeRun) {
    for (const auto& [number, date] : std::vector<std::pair<std::string, std::string>>{
             {"XSD-1", "2024-01-10"}, {"XSD-2", "2024-02-10"}, {"XSD-3", "2024-03-10"}})
        sale(number, date, "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    const std::string first = addRule({});
    const std::string second = addRule({.ytsj = "2"});
    ASSERT_TRUE(UpdateYTDExeState(first, "2024-06-30", true));
    ASSERT_TRUE(
        exec("CREATE TRIGGER no_march BEFORE INSERT ON t05a12 WHEN NEW.djdate = '2024-03-31' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    EXPECT_FALSE(ExeAllYTGZ("1"));
    EXPECT_EQ(logCount("执行所有规则时失败："), 1);
    EXPECT_EQ(count("t05a12"), 0) << "no month of the run is kept";
    EXPECT_EQ(count("t05a13"), 0);
    EXPECT_EQ(lastRun(first), "");
    EXPECT_EQ(lastRun(second), "");
    EXPECT_EQ(marks(first), (std::vector<std::string>{"2024-06-30"}));
    EXPECT_EQ(count("t01a23", "djtypebh = '1001'"), 0) << "the numbers drawn went back";
    EXPECT_FALSE(db().InTransaction());

    ASSERT_TRUE(exec("DROP TRIGGER no_march"));
    ASSERT_TRUE(ExeAllYTGZ("1"));
    EXPECT_EQ(docDates(first), (std::vector<std::string>{"2024-01-31", "2024-02-29", "2024-03-31"}));
    EXPECT_EQ(docDates(second), (std::vector<std::string>{"2024-03-31"}));
}

// A reader's run of both kinds: the kind whose write fails leaves nothing
// of its run and stays due, the other kind's documents and run records
// are kept.
TEST_F(EngineRuns, AKindThatFailsLeavesTheOtherKindGenerated) {
    sale("XSD-1", "2024-05-10", "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    const std::string accrual = addRule({});
    const std::string commission = addRule({.kind = "2"});
    ASSERT_TRUE(exec("CREATE TRIGGER no_commissions BEFORE INSERT ON t05a21 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    EXPECT_FALSE(ExeAllYTGZBothKinds());
    EXPECT_EQ(logCount("执行所有规则时失败："), 1);
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(docDates(accrual), (std::vector<std::string>{"2024-05-31"}));
    EXPECT_EQ(lastRun(accrual), "2024-05-31");
    EXPECT_TRUE(docs(commission, "2").empty());
    EXPECT_EQ(count("t05a22"), 0);
    EXPECT_EQ(lastRun(commission), "");
    EXPECT_EQ(count("t01a23", "djtypebh = '1103'"), 0) << "the numbers drawn went back";

    ASSERT_TRUE(exec("DROP TRIGGER no_commissions"));
    ASSERT_TRUE(ExeAllYTGZBothKinds());
    EXPECT_EQ(docDates(commission, "2"), (std::vector<std::string>{"2024-05-31"}));
    EXPECT_EQ(docDates(accrual), (std::vector<std::string>{"2024-05-31"}));
}

TEST_F(EngineRuns, ARuleThatCannotBeAppliedIsSkipped) {
    sale("XSD-1", "2024-01-10", "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    const std::string broken = addRule({.tiers = {{0, 1000, 1}, {1000, -1, 2}}});
    const std::string brokenPerDocument = addRule({.ytsj = "0"});
    ASSERT_TRUE(exec("UPDATE t05a11 SET enum = NULL WHERE gzguid IN (?, ?)", {broken, brokenPerDocument}));
    const std::string unknownTiming = addRule({.ytsj = "7"});
    const std::string good = addRule({});
    const std::string goodPerDocument = addRule({.ytsj = "0"});

    ASSERT_TRUE(ExeAllYTGZ("1"));
    EXPECT_EQ(docDates(good), (std::vector<std::string>{"2024-01-31"}));
    EXPECT_TRUE(docs(broken).empty());
    EXPECT_TRUE(docs(unknownTiming).empty());
    EXPECT_EQ(logCount("规则的档次不完整。Gzguid=" + broken + ","), 1);
    EXPECT_EQ(logCount("预提时间无效(7)。Gzguid=" + unknownTiming + ","), 1);

    ASSERT_TRUE(ExeYTByDJ("XSD-1", "201", false));
    EXPECT_EQ(docs(goodPerDocument).size(), 1u);
    EXPECT_TRUE(docs(brokenPerDocument).empty());
    EXPECT_EQ(logCount("规则的档次不完整。Gzguid=" + brokenPerDocument + ","), 1);

    // Asked to generate it alone, the engine refuses and changes nothing.
    const auto before = count("t05a12");
    EXPECT_FALSE(ExeYTByGZ(broken, "1"));
    EXPECT_EQ(count("t05a12"), before);
}

// Figures a ledger cannot keep: a rule stored with a rate beyond them (the
// rule forms refuse one; a book can still hold one) is skipped as a rule the
// engine cannot apply, and a rule whose accrual comes out beyond them is
// skipped with what it wrote rolled back, inside a save without failing
// it; no amount written is ever infinite, and the other rules generate.
TEST_F(EngineRuns, ARuleWhoseFiguresALedgerCannotKeepIsSkipped) {
    sale("XSD-1", "2024-01-10", "KH-A", {{"SP-1", 1, 20, "ZY-1"}});
    const std::string huge = addRule({.tiers = {{0, -1, 1e308}}});
    const std::string hugePerDocument = addRule({.ytsj = "0", .tiers = {{0, -1, 1e308}}});
    // A rate the forms take whose accrual a big sale carries beyond them.
    const std::string steep = addRule({.khdm = "KH-B", .tiers = {{0, -1, 9e12}}});
    const std::string steepPerDocument = addRule({.ytsj = "0", .khdm = "KH-B", .tiers = {{0, -1, 9e12}}});
    const std::string good = addRule({});
    const std::string goodPerDocument = addRule({.ytsj = "0"});
    sale("XSD-2", "2024-02-10", "KH-B", {{"SP-1", 1, 1000, "ZY-1"}});

    ASSERT_TRUE(ExeAllYTGZ("1"));
    EXPECT_EQ(docDates(good), (std::vector<std::string>{"2024-01-31", "2024-02-29"}));
    EXPECT_TRUE(docs(huge).empty());
    EXPECT_TRUE(docs(steep).empty());
    EXPECT_EQ(logCount("规则的档次超出范围。Gzguid=" + huge + ","), 1);
    EXPECT_EQ(logCount("生成的金额超出范围。Gzguid=" + steep + ","), 1);

    // Saved inside a document's save, the sale keeps its save.
    ASSERT_GT(db().BeginTrans(), 0);
    EXPECT_TRUE(ExeYTByDJ("XSD-2", "201", false));
    EXPECT_TRUE(db().CommitTrans());
    EXPECT_EQ(docs(goodPerDocument).size(), 1u);
    EXPECT_TRUE(docs(hugePerDocument).empty());
    EXPECT_TRUE(docs(steepPerDocument).empty());
    EXPECT_EQ(logCount("生成的金额超出范围。Gzguid=" + steepPerDocument + ","), 1);

    // Asked to generate it alone, the engine refuses and changes nothing.
    const auto before = count("t05a12");
    EXPECT_FALSE(ExeYTByGZ(huge, "1"));
    EXPECT_FALSE(ExeYTByGZ(steep, "1"));
    EXPECT_EQ(count("t05a12"), before);
    EXPECT_EQ(count("t05a12", "NOT abs(a1) < 1e13"), 0);
    EXPECT_EQ(count("t05a13", "NOT (abs(ifnull(a2, 0)) < 1e13 AND abs(a3) < 1e13 AND abs(a4) < 1e13)"), 0);
}

TEST_F(EngineRuns, InsideASaveItsFailureFailsTheSaveAfterACommitItIsLogged) {
    addRule({.ytsj = "0"});
    // No accrual number can be made: every generation fails.
    ASSERT_TRUE(exec("DELETE FROM t01a24 WHERE djtypebh = '1001'"));

    // A flow document runs the engine inside its own save.
    ASSERT_GT(db().BeginTrans(), 0);
    flow("LXD-1", "2024-04-02", "SP-9", {{"2024-04-01", "KH-T", "0", 3, 10, "ZY-1"}});
    EXPECT_FALSE(ExeYTByDJ("LXD-1", "401", false));
    EXPECT_TRUE(db().InTransaction()) << "the caller's level stays open";
    EXPECT_FALSE(db().CommitTrans()) << "the save fails with the run";
    EXPECT_EQ(count("t03a08"), 0);
    EXPECT_EQ(count("t03a09"), 0);

    // A sale runs it after its commit: the sale stays, the failure is logged.
    sale("XSD-1", "2024-04-03", "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    const int before = logCount("根据单据执行预提或提成失败。状态:0");
    EXPECT_FALSE(ExeYTByDJ("XSD-1", "201", false));
    EXPECT_EQ(logCount("根据单据执行预提或提成失败。状态:0") - before, 1);
    EXPECT_EQ(count("t03a01", "djbh = 'XSD-1'"), 1);
    EXPECT_EQ(count("t05a12"), 0);
    EXPECT_FALSE(db().InTransaction());

    // Inside a save that goes well, the engine's documents go with it.
    ASSERT_TRUE(exec("INSERT INTO t01a24 (djtypebh, djname, djbhhead, lx) VALUES ('1001', '预提单', 'YTD', '1')"));
    ASSERT_GT(db().BeginTrans(), 0);
    flow("LXD-2", "2024-04-02", "SP-9", {{"2024-04-01", "KH-T", "0", 3, 10, "ZY-1"}});
    EXPECT_TRUE(ExeYTByDJ("LXD-2", "401", false));
    ASSERT_TRUE(db().RollbackTrans());
    EXPECT_EQ(count("t05a12"), 0) << "rolled back with the save";
}

}  // namespace
