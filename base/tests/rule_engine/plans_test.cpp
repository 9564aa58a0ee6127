// What the engine reads of a busy book: the source lines of a generation
// are found through their documents (by date, or by number for one saved
// document), never by walking a line table or by seeking each document's
// lines among all the lines of the product or salesman a rule filters on.
#include "base/tests/rule_engine/rule_book.h"
#include "testkit/plan_watch.h"

using namespace orvo;
using namespace orvo::ruletest;

namespace {

class RulePlans : public RuleBook {};

// Finds lines by a column that does not bound them.
bool SeeksByFilter(const std::string& step) {
    for (const char* index : {"t03a02_spdm", "t03a02_zydm"})
        if (step.find(index) != std::string::npos) return true;
    return false;
}

TEST_F(RulePlans, SourceLinesAreReadThroughTheirDocuments) {
    sale("XSD-1", "2024-03-10", "KH-A", {{"SP-1", 10, 100, "ZY-1"}, {"SP-2", 10, 50, "ZY-2"}});
    flow("LXD-1", "2024-03-12", "SP-1", {{"2024-03-11", "KH-T", "0", 3, 10, "ZY-1"}});
    receipt("SKD-1", "2024-04-10", "KH-A", {{"XSD-1-L1", 100, {{"ZY-1", 70}, {"ZY-2", 30}}}});

    // Every timing, source and filter the engine builds a read for.
    std::vector<std::pair<std::string, std::string>> perDocument;  // rule, kind
    for (const std::string kind : {"1", "2"})
        for (const std::string ytsj : {"0", "1"})
            for (const std::string yttype : {"0", "1"})
                for (const RuleSpec& filter : {RuleSpec{}, RuleSpec{.khdm = "KH-A"}, RuleSpec{.spdm = "SP-1"},
                                              RuleSpec{.zydm = "ZY-1"}}) {
                    RuleSpec rule = filter;
                    rule.kind = kind;
                    rule.ytsj = ytsj;
                    rule.yttype = yttype;
                    const std::string gzguid = addRule(rule);
                    if (ytsj == "0") perDocument.emplace_back(gzguid, kind);
                }

    testkit::PlanWatch watch(db().Connection());
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_TRUE(ExeAllYTGZ("2"));
    for (const auto& [gzguid, kind] : perDocument) ASSERT_TRUE(ExeYTByGZ(gzguid, kind));
    ASSERT_TRUE(ExeYTByDJ("XSD-1", "201", false));
    ASSERT_TRUE(ExeYTByDJ("LXD-1", "401", false));
    ASSERT_TRUE(ExeYTByDJ("SKD-1", "501", false));
    ASSERT_FALSE(docs(perDocument.front().first).empty()) << "the rules generated nothing to read for";

    const auto plans = watch.plansReading({"t03a02", "t03a05", "t03a06", "t03a09"});
    EXPECT_GE(plans.size(), 10u);
    for (const auto& plan : plans) {
        EXPECT_TRUE(plan.walks().empty()) << plan.text();
        for (const auto& step : plan.steps) EXPECT_FALSE(SeeksByFilter(step)) << plan.text();
    }
}

}  // namespace

// A saved source document finds the documents generated from it through
// their links: neither the generated documents nor their lists of sources
// are read whole, however many a busy book holds.
TEST_F(RulePlans, ASavedDocumentFindsItsGeneratedDocumentsThroughTheirLinks) {
    for (int day = 1; day <= 9; ++day)
        sale("XSD-" + std::to_string(day), "2024-03-0" + std::to_string(day), "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    const std::string monthly = addRule({});
    const std::string perDocument = addRule({.ytsj = "0"});
    const std::string commission = addRule({.kind = "2", .zydm = "ZY-1"});
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_TRUE(ExeAllYTGZ("2"));
    ASSERT_TRUE(ExeYTByDJ("XSD-4", "201", false));
    ASSERT_EQ(docs(monthly).size(), 1u);
    EXPECT_EQ(count("generated_document_sources", "gendjbh = ?", {docs(monthly)[0].djbh}), 9)
        << "the monthly document links each of its sales";

    testkit::PlanWatch watch(db().Connection());
    ASSERT_TRUE(ExeYTByDJ("XSD-5", "201", false));
    const auto plans = watch.plansReading({"t05a12", "t05a21", "generated_document_sources"});
    EXPECT_GE(plans.size(), 2u);
    bool throughLinks = false;
    for (const auto& plan : plans) {
        EXPECT_TRUE(plan.walks().empty()) << plan.text();
        for (const auto& step : plan.steps)
            throughLinks = throughLinks || step.find("generated_document_sources_src") != std::string::npos;
    }
    EXPECT_TRUE(throughLinks) << "the look-up reads the links by the source's number";
    EXPECT_EQ(marks(monthly), (std::vector<std::string>{"2024-03-31"})) << "found the monthly document";
    EXPECT_EQ(marks(commission), (std::vector<std::string>{"2024-03-31"})) << "found the commission";
    EXPECT_EQ(docs(perDocument).size(), 2u);

    // Gone with their documents.
    ASSERT_TRUE(exec("DELETE FROM t05a12"));
    ASSERT_TRUE(exec("DELETE FROM t05a21"));
    EXPECT_EQ(count("generated_document_sources"), 0);
}

namespace {

// Whether the statement opens `index` to write it.
bool WritesIndex(sqlite3* db, const std::string& sql, const std::string& index) {
    sqlite3_stmt* root = nullptr;
    int rootPage = -1;
    if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND name = ?", -1, &root,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(root, 1, index.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(root) == SQLITE_ROW) rootPage = sqlite3_column_int(root, 0);
    }
    sqlite3_finalize(root);
    EXPECT_GT(rootPage, 0) << "no index " << index;
    bool writes = false;
    sqlite3_stmt* program = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN " + sql).c_str(), -1, &program, nullptr), SQLITE_OK) << sql;
    while (program && sqlite3_step(program) == SQLITE_ROW) {
        const auto* opcode = reinterpret_cast<const char*>(sqlite3_column_text(program, 1));
        writes = writes || (opcode && std::string(opcode) == "OpenWrite" && sqlite3_column_int(program, 3) == rootPage);
    }
    sqlite3_finalize(program);
    return writes;
}

}  // namespace

// A periodic document generated again takes a new number, and its links
// to its sources take it too: the rename rewrites the links' rows and
// their index by generated document, but none of their entries by source,
// each of which lies at its own source document's place (for a busy
// period, some fifteen hundred scattered pages). A saved source document
// still finds the document under its new number through that index.
TEST_F(RulePlans, ADocumentGeneratedAgainRenamesItsLinksOutsideTheIndexBySource) {
    for (int day = 1; day <= 9; ++day)
        sale("XSD-" + std::to_string(day), "2024-03-0" + std::to_string(day), "KH-A", {{"SP-1", 1, 100, "ZY-1"}});
    struct Generated {
        std::string kind, gzguid, number;
    };
    std::vector<Generated> generated = {{"1", addRule({}), ""}, {"2", addRule({.kind = "2", .zydm = "ZY-1"}), ""}};
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_TRUE(ExeAllYTGZ("2"));
    for (Generated& g : generated) {
        ASSERT_EQ(docs(g.gzguid, g.kind).size(), 1u) << "kind " << g.kind;
        g.number = docs(g.gzguid, g.kind)[0].djbh;
    }

    sale("XSD-10", "2024-03-10", "KH-A", {{"SP-1", 2, 100, "ZY-1"}});
    ASSERT_TRUE(ExeYTByDJ("XSD-10", "201", false));
    testkit::PlanWatch watch(db().Connection(), testkit::PlanWatch::Record::Everything);
    ASSERT_TRUE(ExeAllYTGZ("1"));
    ASSERT_TRUE(ExeAllYTGZ("2"));
    std::vector<std::string> renames;
    for (const auto& plan : watch.allPlans())
        if (plan.sql.rfind("UPDATE generated_document_sources", 0) == 0) renames.push_back(plan.sql);
    EXPECT_FALSE(renames.empty()) << "the documents were not generated again under a new number";
    for (const std::string& sql : renames)
        EXPECT_FALSE(WritesIndex(db().Connection(), sql, "generated_document_sources_src")) << sql;

    for (const Generated& g : generated) {
        ASSERT_EQ(docs(g.gzguid, g.kind).size(), 1u) << "kind " << g.kind;
        const std::string renumbered = docs(g.gzguid, g.kind)[0].djbh;
        EXPECT_NE(renumbered, g.number) << "kind " << g.kind;
        EXPECT_EQ(count("generated_document_sources", "gendjbh = ?", {renumbered}), 10) << "kind " << g.kind;
        EXPECT_EQ(count("generated_document_sources", "gendjbh = ?", {g.number}), 0) << "kind " << g.kind;
    }
    ASSERT_TRUE(ExeYTByDJ("XSD-5", "201", false));
    for (const Generated& g : generated)
        EXPECT_EQ(marks(g.gzguid), (std::vector<std::string>{"2024-03-31"})) << "kind " << g.kind;
}
