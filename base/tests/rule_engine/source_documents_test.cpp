// ExeYTByDJ after a source document was saved, saved again or deleted:
// per-document rules follow the document, periodic rules have its period
// marked for the next run.
#include "base/tests/rule_engine/rule_book.h"

using namespace orvo;
using namespace orvo::ruletest;

namespace {

class SourceDocuments : public RuleBook {};

TEST_F(SourceDocuments, SavedAgainAndDeleted) {
    const std::string perDocument = addRule({.ytsj = "0"});
    const std::string monthly = addRule({});
    const std::string commission = addRule({.kind = "2", .ytsj = "0", .zydm = "ZY-1"});
    sale("XSD-1", "2024-03-10", "KH-A", {{"SP-1", 10, 100, "ZY-1"}, {"SP-2", 10, 50, "ZY-2"}});
    sale("XSD-2", "2024-03-20", "KH-B", {{"SP-1", 1, 100, "ZY-1"}});
    ASSERT_TRUE(ExeAllYTGZ("1"));  // March of both sales is generated
    ASSERT_EQ(docs(monthly).at(0).djdate, "2024-03-31");
    ASSERT_DOUBLE_EQ(docs(monthly).at(0).total, 160);

    // Saved: one document per source document, dated like it.
    ASSERT_TRUE(ExeYTByDJ("XSD-1", "201", false));
    auto own = docs(perDocument);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].djdate, "2024-03-10");
    EXPECT_EQ(own[0].ywdjbh, "XSD-1");
    EXPECT_EQ(own[0].gldjbh, "XSD-1");
    EXPECT_DOUBLE_EQ(own[0].total, 150);
    EXPECT_EQ(amounts(own[0].djbh), (std::vector<double>{100, 50}));
    const auto earned = docs(commission, "2");
    ASSERT_EQ(earned.size(), 1u);
    EXPECT_DOUBLE_EQ(earned[0].total, 100) << "only the lines of salesman ZY-1";
    EXPECT_EQ(marks(monthly), (std::vector<std::string>{"2024-03-31"}));

    // Saved again with other lines: its documents are replaced, March is
    // generated again from both sales by the next run.
    deleteSale("XSD-1");
    sale("XSD-1", "2024-03-10", "KH-A", {{"SP-1", 20, 100, "ZY-1"}});
    ASSERT_TRUE(ExeYTByDJ("XSD-1", "201", false));
    own = docs(perDocument);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_DOUBLE_EQ(own[0].total, 200);
    EXPECT_EQ(docs(commission, "2").size(), 1u);
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_EQ(docs(monthly).size(), 1u);
    EXPECT_DOUBLE_EQ(docs(monthly)[0].total, 210);
    EXPECT_TRUE(marks(monthly).empty());

    // Deleted: its own documents go, March is generated without it.
    deleteSale("XSD-1");
    ASSERT_TRUE(ExeYTByDJ("XSD-1", "201", true));
    EXPECT_TRUE(docs(perDocument).empty());
    EXPECT_TRUE(docs(commission, "2").empty());
    EXPECT_EQ(count("t05a13", "djbh NOT IN (SELECT djbh FROM t05a12)"), 0);
    ASSERT_TRUE(ExeAllYTGZ("1"));
    EXPECT_DOUBLE_EQ(docs(monthly).at(0).total, 10);

    // Other document types are not the engine's.
    const auto before = count("t05a18");
    EXPECT_TRUE(ExeYTByDJ("XSD-2", "202", false));
    EXPECT_TRUE(ExeYTByDJ("XSD-2", "203", true));
    EXPECT_EQ(count("t05a18"), before);
}

TEST_F(SourceDocuments, TheCurrentPeriodIsGeneratedSoFar) {
    const std::string monthly = addRule({});
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_EQ(lastRun(monthly), "2024-05-31");
    sale("XSD-6", "2024-06-03", "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    ASSERT_TRUE(ExeYTByDJ("XSD-6", "201", false));
    EXPECT_EQ(marks(monthly), (std::vector<std::string>{"2024-06-30"}));
    ASSERT_TRUE(ExeAllYTGZ("1"));
    EXPECT_EQ(docDates(monthly), (std::vector<std::string>{"2024-06-30"}));
    EXPECT_EQ(lastRun(monthly), "2024-06-30");
}

TEST_F(SourceDocuments, ANumberInsideALongerOneIsAnotherDocument) {
    // The 100th and the 1000th sale of a day: one number holds the other.
    const std::string perDocument = addRule({.ytsj = "0"});
    const std::string monthly = addRule({});
    sale("XSD-20240105-100", "2024-01-05", "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    sale("XSD-20240105-1000", "2024-02-05", "KH-A", {{"SP-1", 1, 300, "ZY-1"}});
    ASSERT_TRUE(ExeYTByDJ("XSD-20240105-100", "201", false));
    ASSERT_TRUE(ExeYTByDJ("XSD-20240105-1000", "201", false));
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_EQ(docs(perDocument).size(), 2u);
    const auto february = docs(monthly).at(1);

    deleteSale("XSD-20240105-100");
    ASSERT_TRUE(ExeYTByDJ("XSD-20240105-100", "201", true));
    const auto left = docs(perDocument);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ywdjbh, "XSD-20240105-1000");
    EXPECT_EQ(marks(monthly), (std::vector<std::string>{"2024-01-31"}));
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_EQ(docs(monthly).size(), 1u);
    EXPECT_EQ(docs(monthly)[0].djbh, february.djbh) << "February is not generated again";
}

TEST_F(SourceDocuments, FlowLinesAndReceipts) {
    // A flow document: its terminal lines, dated by delivery.
    const std::string flowRule = addRule({.ytsj = "0", .ytfs = "0", .tiers = {{0, -1, 2}}});
    flow("LXD-1", "2024-04-02", "SP-9",
         {{"2024-03-28", "KH-T", "0", 3, 10, "ZY-1"},
          {"2024-03-30", "KH-U", "0", 2, 10, "ZY-1"},
          {"2024-03-30", "KH-U", "1", 9, 10, "ZY-1"}});
    ASSERT_TRUE(ExeYTByDJ("LXD-1", "401", false));
    const auto flowDocs = docs(flowRule);
    ASSERT_EQ(flowDocs.size(), 1u);
    EXPECT_EQ(flowDocs[0].djdate, "2024-03-28");
    EXPECT_DOUBLE_EQ(flowDocs[0].total, 10);
    EXPECT_EQ(lines(flowDocs[0].djbh).at(0).a1, "3");

    // A receipt: one rule that reads amounts generates; the per-document
    // rule on quantities cannot read a receipt and is skipped with a log
    // line instead of failing the run.
    sale("XSD-1", "2024-03-01", "KH-A", {{"SP-1", 10, 10, "ZY-1"}});
    receipt("SKD-1", "2024-04-10", "KH-A", {{"XSD-1-L1", 100, {{"ZY-1", 70}, {"ZY-2", 30}}}});
    const std::string byQuantity = addRule({.kind = "2", .ytsj = "0", .ytfs = "0", .yttype = "1"});
    const std::string byAmount = addRule({.kind = "2", .ytsj = "0", .yttype = "1"});
    const std::string salesRule = addRule({.kind = "2", .ytsj = "0"});
    ASSERT_TRUE(ExeYTByDJ("SKD-1", "501", false));
    EXPECT_TRUE(docs(byQuantity, "2").empty());
    EXPECT_EQ(logCount("收款规则不能按数量逐单计算。Gzguid=" + byQuantity), 1);
    const auto received = docs(byAmount, "2");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].djdate, "2024-04-10");
    EXPECT_EQ(amounts(received[0].djbh, "2"), (std::vector<double>{7, 3}));
    EXPECT_TRUE(docs(salesRule, "2").empty()) << "a sales rule does not read receipts";
    EXPECT_FALSE(ExeYTByGZ(byQuantity, "2"));
}

}  // namespace
