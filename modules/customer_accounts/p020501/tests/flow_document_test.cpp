// Flow documents driven through the dispatch as the flow page calls them:
// the distributor's opening and remaining stock, the save with its last
// prices and the accrual documents its rules derive (all or nothing), the
// edit with its line flags, the document as the form loads it, and the
// answers to requests that cannot be saved.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/book/clock.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// One delivery line as the page sends it. All values are text, so a test can pass a number the
// module must refuse, such as "abc". Add treats a line as new whatever its flag; Edit goes by the
// flag and finds changed and deleted lines by mxguid, which stays empty for a new line.
struct Line {
    std::string psdate, dm, lxdm, a1, a2;
    std::string flag = "1";
    std::string mxguid{};
};

// Starts each test with one warehouse, three customers, two products, one salesman and one accrual
// rule, but no flow document, opening stock or last price. The helpers build requests and read
// back what a save left.
class FlowDocumentTest : public testkit::ModuleTest {
protected:
    FlowDocumentTest() : ModuleTest("Tp020501", {"Plug_p020501"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // The day set here lies after the documents' dates, so a document number taken from today
        // instead of the document's date would show. TearDown sets it back to empty.
        SetToday("2024-06-15");
        // The balance counts a distribution sale only when its source code is listed in t01a09,
        // and CK-1 is the only one there.
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
        int n = 0;
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"KH-D", "一级配送"}, {"KH-E", "二级配送"}, {"KH-T", "社区药房"}})
            ASSERT_TRUE(insert("t01a02", {{"khdm", code}, {"bh", "00" + std::to_string(++n)}, {"parent", "0"},
                                          {"level", 0}, {"a3", enc(name)}, {"zt", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));
        // linesJson puts this salesman on each line, and the form test expects the name back in
        // plain text.
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"a3", enc("张三")}, {"zt", 1}}));
        // A per-document accrual rule on the amount of terminal flow lines: 10%.
        ASSERT_TRUE(insert("t05a10", {{"gzguid", "GZ-1"}, {"gzname", "流向提成"}, {"kmdm", "KM-1"},
                                      {"jsrdm", "ZY-1"}, {"ytfs", "1"}, {"celj", 0}, {"ytsj", "0"},
                                      {"yttype", "0"}, {"sdate", "2024-01-01"}, {"edate", "2030-12-31"},
                                      {"zt", 1}}));
        // The rule's rate: ytbl 10 takes 10% of the amount, so 85.5 gives 8.55.
        ASSERT_TRUE(insert("t05a11", {{"gzguid", "GZ-1"}, {"mxguid", "GZ-1-T1"}, {"snum", 0}, {"enum", -1},
                                      {"ytbl", 10}}));
    }
    void TearDown() override {
        SetToday("");
        ModuleTest::TearDown();
    }

    // Joins the lines into a JSON array by plain concatenation. Nothing is escaped, so the values
    // must hold no quotes or backslashes. The comma goes before each element except the first,
    // when `out` is still empty.
    static std::string linesJson(const std::vector<Line>& lines) {
        std::string out;
        for (const auto& l : lines)
            out += std::string(out.empty() ? "" : ",") + R"({"flag":")" + l.flag + R"(","mxguid":")" + l.mxguid +
                   R"(","psdate":")" + l.psdate + R"(","dm":")" + l.dm + R"(","lxdm":")" + l.lxdm + R"(","a1":")" +
                   l.a1 + R"(","a2":")" + l.a2 + R"(","zydm":"ZY-1"})";
        return "[" + out + "]";
    }
    // The request body for both Add and Edit; Add leaves djbh empty. An empty jzqc leaves the
    // stored opening stock alone. The czydm sent here is deliberately not the logged-in operator,
    // so a test can tell which of the two was stored.
    static std::string document(const std::string& date, const std::string& khdm, const std::string& spdm,
                                const std::string& jzqc, const std::vector<Line>& lines,
                                const std::string& djbh = "") {
        return R"({"djbh":")" + djbh + R"(","djdate":")" + date + R"(","khdm":")" + khdm + R"(","spdm":")" + spdm +
               R"(","jzqc":")" + jzqc + R"(","bz":"月报","czydm":"SOMEONE-ELSE","Records":)" + linesJson(lines) +
               "}";
    }
    // Adds a document and gives its number. The checks are EXPECT because gtest's ASSERT macros
    // need a void function, so after a failed save the test carries on with whatever number came
    // back.
    std::string saved(const std::string& request) {
        const Json reply = call("Add", request);
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "保存成功！");
        return reply.S("djbh");
    }
    // The balance answer as "jzqc sykc".
    std::string balance(const std::string& khdm, const std::string& spdm) {
        // This answer is a bare object without ReturnCode. If the stock cannot be read both values
        // are empty, giving " ", which matches no expected balance.
        const Json reply = call("DoOthers", R"({"flag":"0","khdm":")" + khdm + R"(","spdm":")" + spdm + R"("})");
        EXPECT_FALSE(reply.has("ReturnCode"));
        return reply.S("jzqc") + " " + reply.S("sykc");
    }
    // Keeps three states apart: "none" for no row, "NULL" for a row without a value, and otherwise
    // the stored quantity.
    std::string opening(const std::string& khdm, const std::string& spdm) {
        DataSet r = rows("SELECT ifnull(a1, 'NULL') AS a1 FROM t01a27 WHERE khdm = ? AND spdm = ?", {khdm, spdm});
        return r.recordCount() ? r.field("a1").asString() : "none";
    }
    // The stored rows a save writes, for checking that a failed one wrote none.
    std::vector<std::int64_t> written() {
        std::vector<std::int64_t> n;
        // Heads, lines, opening stock, last prices and the rules' documents with their lines.
        // These are only row counts: a value overwritten in place does not show and needs its own
        // check.
        for (const char* t : {"t03a08", "t03a09", "t01a27", "t01a31", "t05a12", "t05a13"}) n.push_back(count(t));
        return n;
    }
};

TEST_F(FlowDocumentTest, RemainingStockCountsWhatReachedTheDistributorAndWhatItPassedOn) {
    // Into KH-D: a distribution transfer of 30, a distribution sale of 20
    // from a warehouse (and one of 7 from a code that is no warehouse, and a
    // terminal sale of 9, neither of which counts), a flow line "1" of 5
    // from KH-E. Of another product: a transfer of 1000.
    ASSERT_TRUE(insert("t03a10", {{"djbh", "DB-1"}, {"djtypebh", "602"}, {"inckkhdm", "KH-D"}}));
    ASSERT_TRUE(insert("t03a11", {{"mxguid", "DB-1-1"}, {"djbh", "DB-1"}, {"spdm", "SP-1"}, {"a1", 30}}));
    ASSERT_TRUE(insert("t03a11", {{"mxguid", "DB-1-2"}, {"djbh", "DB-1"}, {"spdm", "SP-2"}, {"a1", 1000}}));
    // A transfer of another type than "602" must not count, though it names the same distributor
    // and product. Its 400 would stand out in the sum.
    ASSERT_TRUE(insert("t03a10", {{"djbh", "DB-2"}, {"djtypebh", "601"}, {"inckkhdm", "KH-D"}}));
    ASSERT_TRUE(insert("t03a11", {{"mxguid", "DB-2-1"}, {"djbh", "DB-2"}, {"spdm", "SP-1"}, {"a1", 400}}));
    struct Sale {
        const char *djbh, *xslx, *ckkhdm;
        double a1;
    };
    // A sale counts only if xslx is "1" and its source is a warehouse. XS-1 meets both, XS-2 comes
    // from KH-E, which is not in t01a09, and XS-3 has the wrong xslx.
    for (const Sale& s : {Sale{"XS-1", "1", "CK-1", 20}, Sale{"XS-2", "1", "KH-E", 7}, Sale{"XS-3", "0", "CK-1", 9}}) {
        ASSERT_TRUE(insert("t03a01", {{"djbh", s.djbh}, {"djtypebh", "202"}, {"khdm", "KH-D"}, {"xslx", s.xslx},
                                      {"ckkhdm", s.ckkhdm}}));
        ASSERT_TRUE(insert("t03a02", {{"mxguid", std::string(s.djbh) + "-1"}, {"djbh", s.djbh}, {"spdm", "SP-1"},
                                      {"a1", s.a1}}));
    }
    // The receiving side of a flow line: KH-E reports passing 5 on to KH-D, which adds to KH-D's
    // stock. The empty opening stock creates no t01a27 row.
    saved(document("2024-05-02", "KH-E", "SP-1", "", {{"2024-04-20", "KH-D", "1", "5", "8"}}));
    // 30 transferred + 5 from KH-E + 20 sold = 55, with nothing passed on yet.
    EXPECT_EQ(balance("KH-D", "SP-1"), "0 55") << "no opening stock yet";

    saved(document("2024-05-03", "KH-D", "SP-1", "100",
                   {{"2024-04-21", "KH-T", "0", "40", "10"}, {"2024-04-22", "KH-E", "1", "10", "9"}}));
    // 100 opening + 55 received - 50 passed on. Both kinds of line are deducted, the 40 to a
    // terminal and the 10 to a distributor.
    EXPECT_EQ(balance("KH-D", "SP-1"), "100 105");

    // An empty opening stock leaves the stored one; a value overwrites it.
    saved(document("2024-05-04", "KH-D", "SP-1", "", {{"2024-04-23", "KH-T", "0", "1", "10"}}));
    EXPECT_EQ(balance("KH-D", "SP-1"), "100 104");
    saved(document("2024-05-05", "KH-D", "SP-1", "50", {{"2024-04-24", "KH-T", "0", "4", "10"}}));
    // The new opening stock replaces the 100 and is not added to it: 50 + 55 received - 55 passed
    // on (40 + 10 + 1 + 4) = 50.
    EXPECT_EQ(balance("KH-D", "SP-1"), "50 50");
    // Two values were stated for the same distributor and product, and the second updated the row
    // of the first. Saves with an empty value added none.
    EXPECT_EQ(count("t01a27"), 1);

    // A pair without any rows gives zeros and not empty text, because SQLite's total() over no
    // rows is 0.0 where sum() would be NULL.
    EXPECT_EQ(balance("KH-T", "SP-2"), "0 0");
}

TEST_F(FlowDocumentTest, AddStoresTheDocumentItsLastPricesAndTheAccrualsItsRulesDerive) {
    const Json reply = call("Add", document("2024-05-06", "KH-D", "SP-1", "12",
                                            {{"2024-04-28", "KH-T", "0", "3", "20"},
                                             {"2024-04-29", "KH-E", "1", "2", "10"},
                                             {"2024-04-30", "KH-T", "0", "1", "25.5"}}));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    const std::string number = reply.S("djbh");
    // The number carries the document's own date, not the day set in SetUp.
    EXPECT_EQ(number, "LXD-20240506-001");
    DataSet head = rows("SELECT * FROM t03a08 WHERE djbh = ?", {number});
    EXPECT_EQ(std::to_string(reply.I("id")), head.field("id").asString());
    EXPECT_EQ(head.field("djtypebh").asString(), "401");
    EXPECT_EQ(head.field("djdate").asString(), "2024-05-06");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode) << "the operator, not the page's";
    // The remark is stored encrypted in the head's a1, so it must be decrypted before comparing.
    EXPECT_EQ(dec(head.field("a1").asString()), "月报");
    // The page sent empty mxguids; the save gave each line a key, which later edits need to find
    // it.
    EXPECT_EQ(count("t03a09", "djbh = ? AND mxguid <> ''", {number}), 3);
    EXPECT_EQ(opening("KH-D", "SP-1"), "12");
    // The last price per downstream customer: the later line of KH-T wins.
    EXPECT_EQ(value("SELECT a1 FROM t01a31 WHERE djtypebh = '401' AND spdm = 'SP-1' AND wldwdm = 'KH-T'"), "25.5");
    // Lines to a distributor record a last price too, though they bring no accrual.
    EXPECT_EQ(value("SELECT a1 FROM t01a31 WHERE djtypebh = '401' AND spdm = 'SP-1' AND wldwdm = 'KH-E'"), "10");
    Json last = call("DoOthers", R"({"flag":"1","khdm":"KH-T","spdm":"SP-1"})");
    EXPECT_EQ(records(last).at(0).S("a1"), "25.5");

    // The rule's document, from the terminal lines only: 10% of 85.5.
    DataSet derived = rows("SELECT ywdjbh, a1 FROM t05a12 WHERE gzguid = 'GZ-1'");
    ASSERT_EQ(derived.recordCount(), 1u);
    EXPECT_EQ(derived.field("ywdjbh").asString(), number);
    // 3 x 20 + 1 x 25.5 = 85.5. The line to KH-E, worth 20, has kind "1" and stays out; with it
    // the result would be 10.55.
    EXPECT_NEAR(derived.field("a1").asFloat(), 8.55, 1e-9);
}

TEST_F(FlowDocumentTest, ASaveThatFailsLeavesNothingNotEvenTheDerivedDocuments) {
    saved(document("2024-05-01", "KH-D", "SP-1", "7", {{"2024-04-01", "KH-T", "0", "1", "1"}}));
    // Counted after one good save, so the opening stock row already exists and the failing saves
    // would update it rather than add one.
    const auto before = written();
    // The rule engine's line writes fail: the whole save goes back.
    ASSERT_TRUE(exec("CREATE TEMP TRIGGER refuse_accrual_lines BEFORE INSERT ON t05a13 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Json reply = call("Add", document("2024-05-06", "KH-D", "SP-1", "99", {{"2024-04-28", "KH-T", "0", "3", "20"},
                                                                         {"2024-04-29", "KH-E", "0", "1", "30"}}));
    // The rules run last in Add, after the lines, last prices, opening stock and head are written,
    // so the rollback has real work to undo.
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(reply.S("MSG"), "保存失败！");
    EXPECT_EQ(written(), before);
    // The row counts cannot show this: an opening stock overwritten with 99 would leave them
    // unchanged.
    EXPECT_EQ(opening("KH-D", "SP-1"), "7");
    // Without the drop, the next save could fail through the trigger and would prove nothing about
    // its bad line.
    ASSERT_TRUE(exec("DROP TRIGGER temp.refuse_accrual_lines"));

    // A line the table cannot take fails the save the same way.
    reply = call("Add", document("2024-05-06", "KH-D", "SP-1", "99", {{"2024-04-28", "KH-T", "0", "3", "20"},
                                                                     {"2024-04-29", "KH-E", "0", "abc", "30"}}));
    // Add converts all lines before it opens the save, so the good first line is not written
    // either.
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(written(), before);
}

TEST_F(FlowDocumentTest, EditChangesTheFlaggedLinesAndTheRulesFollowWhenThePageAsks) {
    const std::string number = saved(document("2024-05-06", "KH-D", "SP-1", "10",
                                              {{"2024-04-28", "KH-T", "0", "3", "20"},
                                               {"2024-04-29", "KH-E", "1", "2", "10"}}));
    std::vector<Json> stored = records(list(R"({"djbh":")" + number + R"("})"));
    ASSERT_EQ(stored.size(), 2u);
    // GetList orders lines by id, so these keys belong to the KH-T and KH-E lines in the order
    // they were entered.
    const std::string first = stored[0].S("mxguid"), second = stored[1].S("mxguid");

    // Changed to product SP-2: the first line changed, the second deleted,
    // one new line.
    Json reply = call("Edit", document("2024-05-07", "KH-D", "SP-2", "4",
                                       {{"2024-04-28", "KH-T", "0", "5", "20", "2", first},
                                        {"", "", "", "", "", "3", second},
                                        {"2024-04-30", "KH-E", "0", "1", "7", "1"}},
                                       number));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("djbh"), number);
    DataSet lines = rows("SELECT khdm, lx, a1, a2 FROM t03a09 WHERE djbh = ? ORDER BY id", {number});
    ASSERT_EQ(lines.recordCount(), 2u);
    // The changed line keeps its row and so still comes first by id; the new line follows it.
    EXPECT_EQ(lines.field("a1").asString(), "5");
    lines.next();
    EXPECT_EQ(lines.field("khdm").asString(), "KH-E");
    EXPECT_EQ(value("SELECT djdate || spdm FROM t03a08 WHERE djbh = ?", {number}), "2024-05-07SP-2");
    EXPECT_EQ(opening("KH-D", "SP-1"), "10") << "the old pair keeps its opening stock";
    EXPECT_EQ(opening("KH-D", "SP-2"), "4");
    // The edit records the new line's price under the product the request names, SP-2, not the one
    // the document had before.
    EXPECT_EQ(value("SELECT a1 FROM t01a31 WHERE djtypebh = '401' AND spdm = 'SP-2' AND wldwdm = 'KH-E'"), "7");

    // The edit itself leaves the derived document; DoOthers renews it.
    EXPECT_NEAR(std::stod(value("SELECT a1 FROM t05a12 WHERE ywdjbh = ?", {number})), 6, 1e-9);
    EXPECT_EQ(callText("DoOthers", R"({"djbh":")" + number + R"("})"), "");
    // The rules now read the edited lines: 5 x 20 + 1 x 7 = 107, and 10% of that is 10.7. Until
    // then the 6 from 3 x 20 stood.
    EXPECT_NEAR(std::stod(value("SELECT a1 FROM t05a12 WHERE ywdjbh = ?", {number})), 10.7, 1e-9);

    // A line of another document is no line of this one.
    const std::string other = saved(document("2024-05-08", "KH-E", "SP-1", "", {{"2024-05-01", "KH-T", "0", "1", "1"}}));
    const std::string foreign = value("SELECT mxguid FROM t03a09 WHERE djbh = ?", {other});
    // A deletion needs only flag and key, so the other values stay empty. The key exists, but
    // under another number, and its row must survive.
    reply = call("Edit", document("2024-05-07", "KH-D", "SP-2", "", {{"", "", "", "", "", "3", foreign}}, number));
    EXPECT_EQ(count("t03a09", "mxguid = ?", {foreign}), 1);
}

TEST_F(FlowDocumentTest, TheFormLoadsTheDocumentWithItsNames) {
    const std::string number = saved(document("2024-05-06", "KH-D", "SP-1", "", {{"2024-04-28", "KH-T", "0", "3", "20"},
                                                                               {"2024-04-29", "KH-E", "1", "2", "10"}}));
    Json reply = list(R"({"djbh":")" + number + R"("})");
    EXPECT_EQ(reply.S("MSG"), "");
    // The reply repeats the head's values beside Records, taken from the first row. The query
    // leaves the names empty and they are filled in afterwards from the codes.
    for (const auto& [key, expected] : std::map<std::string, std::string>{
             {"djdate", "2024-05-06"}, {"spmc", "阿莫西林"}, {"spdm", "SP-1"}, {"khdm", "KH-D"},
             {"khmc", "一级配送"}, {"czymc", testkit::kAdminName}, {"czydm", testkit::kAdminCode}, {"bz", "月报"}})
        EXPECT_EQ(reply.S(key), expected) << key;
    const auto lines = records(reply);
    ASSERT_EQ(lines.size(), 2u);
    // je is quantity times price, 3 x 20. Flag "2" marks a stored line, so the page can send it
    // back as a change.
    EXPECT_TRUE(hasMembers(lines[0], {{"kh", "社区药房"}, {"dm", "KH-T"}, {"lxdm", "0"}, {"lxmc", "终端"},
                                      {"je", "60"}, {"zymc", "张三"}, {"flag", "2"}, {"psdate", "2024-04-28"}}));
    EXPECT_TRUE(hasMembers(lines[1], {{"kh", "二级配送"}, {"lxmc", "配送"}, {"je", "20"}}));

    // Without lines: one row with the head and empty line columns.
    ASSERT_EQ(call("Edit", document("2024-05-06", "KH-D", "SP-1", "",
                                    {{"", "", "", "", "", "3", lines[0].S("mxguid")},
                                     {"", "", "", "", "", "3", lines[1].S("mxguid")}},
                                    number))
                  .I("ReturnCode"),
              0);
    const auto bare = records(list(R"({"djbh":")" + number + R"("})"));
    ASSERT_EQ(bare.size(), 1u);
    // The kind's name must be empty as well: the query tests for a missing line first, or the bare
    // head would be labelled as a delivery to a distributor. Flag "2" is a constant and appears
    // even here.
    EXPECT_TRUE(hasMembers(bare[0], {{"mxguid", ""}, {"dm", ""}, {"lxmc", ""}, {"a1", ""}, {"flag", "2"},
                                     {"khmc", "一级配送"}}));
}

TEST_F(FlowDocumentTest, RequestsThatCannotBeSaved) {
    const std::string number = saved(document("2024-05-06", "KH-D", "SP-1", "", {{"2024-04-28", "KH-T", "0", "3", "20"}}));
    // Stands in for "<n>" in the requests below, since the number is known only after the save.
    keys["n"] = number;
    const auto before = written();
    const std::string line = R"([{"flag":"1","psdate":"2024-05-01","dm":"KH-T","lxdm":"0","a1":"1","a2":"1"}])";
    // Unreadable JSON, an empty required value or no Records member gives the format message. An
    // empty Records list gets the action's own refusal, code 2 from Add and 1 from Edit. The flag
    // "4" case puts a valid new line first, so that line must not remain when the edit fails.
    for (const testkit::Answer& a : std::vector<testkit::Answer>{
             {"not JSON", "Add", "djdate", 2, "传入数据格式错误"},
             {"no date", "Add", R"({"djdate":"","Records":)" + line + "}", 2, "传入数据格式错误"},
             {"no lines member", "Add", R"({"djdate":"2024-05-01"})", 2, "传入数据格式错误"},
             {"no lines", "Add", R"({"djdate":"2024-05-01","Records":[]})", 2, "保存失败！"},
             {"a kind that is neither", "Add",
              R"({"djdate":"2024-05-01","Records":[{"psdate":"2024-05-01","dm":"KH-T","lxdm":"2","a1":"1","a2":"1"}]})",
              2, "保存失败！"},
             {"an opening stock that is no number", "Add",
              R"({"djdate":"2024-05-01","jzqc":"many","Records":)" + line + "}", 2, "保存失败！"},
             {"edit without number", "Edit", R"({"djdate":"2024-05-01","Records":)" + line + "}", 2,
              "传入数据格式错误"},
             {"edit without lines", "Edit", R"({"djbh":"<n>","djdate":"2024-05-01","Records":[]})", 1, "修改失败！"},
             {"edit of no document", "Edit", R"({"djbh":"LXD-X","djdate":"2024-05-01","Records":)" + line + "}", 1,
              "指定的记录不存在！"},
             {"a flag 4 after a new line", "Edit",
              R"({"djbh":"<n>","djdate":"2024-05-01","Records":[{"flag":"1","psdate":"2024-05-01","dm":"KH-T","lxdm":"0","a1":"1","a2":"1"},{"flag":"4"}]})",
              2, "保存失败！"},
             {"list without number", "GetList", "{}", 2, "传入数据格式错误"},
             {"list of no document", "GetList", R"({"djbh":"LXD-X"})", 0, " "}}) {
        const Json reply = expectAnswer(a);
        if (a.action == "GetList") {
            // An empty result has the text "{}" as its Records, not an empty array.
            EXPECT_EQ(reply.S("Records"), "{}") << a.what;
        }
    }
    EXPECT_EQ(written(), before);
    // Delete is not among the actions the module serves; the answer is empty and the document
    // stays, as the last count shows.
    EXPECT_EQ(callText("Delete", R"({"djbh":"<n>"})"), "");
    // With neither a number nor a flag, DoOthers matches none of its cases and answers empty text.
    EXPECT_EQ(callText("DoOthers", "{}"), "");
    EXPECT_EQ(count("t03a08"), 1);
}

}  // namespace
