// The customer-tree roll-up of the analyses by customer, on the analyses
// book's customer tree (KH-G 001 > KH-A 001001 > KH-D 001001001, KH-B
// 001002, KH-C 002): composite codes of the rows below the top, summary
// rows of parents fed twice or more, and their sums.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/kit/customer_rollup.h"
#include "modules/analyses/analyses_testing/analyses_book.h"

using namespace orvo;
using namespace orvo::analysestest;

namespace {

// The roll-up looks parents up among the stored customers, so the tests need the book's tree: a
// source without a KH-G row still yields codes such as KH-G_KH-A.
class RollupTest : public AnalysesBook {};

// A source row: khdm, bh, parent, isLeaf, two periods (nullopt: no value).
struct Source {
    std::string khdm, bh, parent, isLeaf;
    // No value and 0 are different inputs: a row below prints the first as an empty text and the
    // second as 0.
    std::optional<double> p1, p2;
};

// Builds the roll-up's input with khdm as the first column and the two periods last, named by
// month.
DataSet SourceRows(const std::vector<Source>& rows) {
    DataSet ds;
    for (const char* f : {"khdm", "khmc", "bh", "parent", "isLeaf"}) ds.addField(f, FieldType::String);
    ds.addField("2024-01", FieldType::Float);
    ds.addField("2024-02", FieldType::Float);
    for (const auto& r : rows) {
        const auto cell = [](std::optional<double> v) { return v ? Cell{*v} : Cell{}; };
        ds.appendRow({r.khdm, "名" + r.khdm, r.bh, r.parent, r.isLeaf, cell(r.p1), cell(r.p2)});
    }
    return ds;
}

// The target rows by khdm: "bh|parent|isLeaf|khmc|p1|p2".
std::map<std::string, std::string> Shown(DataSet& target) {
    std::map<std::string, std::string> out;
    for (target.first(); !target.eof(); target.next()) {
        std::string row;
        for (const char* f : {"bh", "parent", "isLeaf", "khmc", "2024-01", "2024-02"})
            row += (row.empty() ? "" : "|") + target.field(f).asString();
        EXPECT_TRUE(out.emplace(target.field("khdm").asString(), row).second) << "two rows " << row;
    }
    return out;
}

TEST_F(RollupTest, ChildRowsTakeCompositeCodesAndParentsFedTwiceGetASummary) {
    // The columns named here are carried as text, and the remaining ones, the two periods, are
    // summed.
    const std::vector<std::string> text = {"khdm", "khmc", "bh", "parent", "isLeaf"};
    struct Case {
        const char* what;
        std::vector<Source> source;
        std::map<std::string, std::string> shown;
    };
    // In the second case KH-G's own 10 and KH-A's 5 give 15, and its parent 0 turns empty in the
    // summary. In the third, 5 and -5 cancel to an empty cell while 4 and no value give 4; KH-G
    // has no source row, so its name, parent and leaf flag stay empty. In the fourth, KH-G is 1 +
    // 10 = 11, not 111, because KH-D's 100 is not passed up through KH-A.
    const std::vector<Case> cases = {
        {"one feeder: the child keeps its composite code, no summary",
         {{"KH-D", "001001001", "001001", "true", 5, std::nullopt}},
         {{"KH-A_KH-D", "001001001|001001|true|名KH-D|5|"}}},
        {"a top-level customer's own row and one child: one summary of both, the own row not listed",
         {{"KH-G", "001", "0", "false", 10, 1}, {"KH-A", "001001", "001", "false", 5, 2}},
         {{"KH-G_KH-A", "001001|001|false|名KH-A|5|2"}, {"KH-G", "001||false|名KH-G|15|3"}}},
        {"a period whose values cancel is empty in the summary; a top leaf is listed as it is",
         {{"KH-A", "001001", "001", "false", 5, 4}, {"KH-B", "001002", "001", "true", -5, std::nullopt},
          {"KH-C", "002", "0", "true", 7, 0}},
         {{"KH-G_KH-A", "001001|001|false|名KH-A|5|4"},
          {"KH-G_KH-B", "001002|001|true|名KH-B|-5|"},
          {"KH-G", "001|||||4"},
          {"KH-C", "002|0|true|名KH-C|7|0"}}},
        {"a three-level chain: the grandchild feeds its own parent only, the top sums itself and its child",
         {{"KH-G", "001", "0", "false", 1, 1}, {"KH-A", "001001", "001", "false", 10, 10},
          {"KH-D", "001001001", "001001", "true", 100, 100}},
         {{"KH-A_KH-D", "001001001|001001|true|名KH-D|100|100"},
          {"KH-G_KH-A", "001001|001|false|名KH-A|10|10"},
          {"KH-G", "001||false|名KH-G|11|11"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet source = SourceRows(c.source), target;
        ASSERT_TRUE(GetHzDataSet(source, target, text));
        // The target ends with khdm although the source begins with it, so code reading cells by
        // position must not assume the source's order.
        EXPECT_EQ(target.fieldDefs().back().name, "khdm");
        EXPECT_EQ(Shown(target), c.shown);
    }
}

TEST_F(RollupTest, ACodeMapCoversEveryCustomerAndAnUnknownParentFails) {
    // The map runs from bh to khdm, and filling it adds to what it already holds.
    std::map<std::string, std::string> codes{{"stale", "entry"}};
    GetAllKhdmAndBh(codes);
    EXPECT_EQ(codes.at("001001001"), "KH-D");
    EXPECT_EQ(codes.at("003"), "KH-F");
    EXPECT_EQ(codes.size(), 7u);  // the six customers and the stale entry kept

    // No customer has the bh 009, so the parent's code for the composite cannot be found.
    DataSet source = SourceRows({{"KH-X", "009001", "009", "true", 1, 1}}), target;
    EXPECT_THROW(GetHzDataSet(source, target, {"khdm", "khmc", "bh", "parent", "isLeaf"}), DataSetError);
    // A value column holding text that is no number fails too.
    DataSet named = SourceRows({{"KH-A", "001001", "001", "false", 1, 1}});
    // Leaving khmc out of the text columns makes it a value column, and its 名KH-A cannot be
    // summed.
    EXPECT_THROW(GetHzDataSet(named, target, {"khdm", "bh", "parent", "isLeaf"}), DataSetError);
}

}  // namespace
