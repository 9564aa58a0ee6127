// Other-income documents through the dispatch, as the document page and the
// list page call them: a document's life from Add to the list's Delete, the
// head's total and joined lists always those of the stored lines, the
// requests that must leave nothing, and the list's filters, sums and pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/finance_documents/common/finance_book.h"

using namespace orvo;

namespace {

// The fixture's two-argument call reaches Tp050301, the document page, while the three-argument
// form names the module, as the tests do for the list Tp0503. Tests store documents through these
// calls and then read t05a06 (heads) and t05a07 (lines) directly, so a reply that claims success
// is checked against what was stored.
class OtherIncomeTest : public financetest::FinanceBook {
protected:
    OtherIncomeTest() : FinanceBook("Tp050301", {"Plug_p050301", "Plug_p0503"}) {}

    // The lines text is pasted between brackets, so it must be comma-separated JSON objects
    // without a trailing comma; an empty text gives an empty array that a test can fill later. The
    // default remark mixes quotes, an apostrophe and Chinese, so any slip in escaping on the way
    // to the database or back shows up.
    static std::string document(const std::string& date, const std::string& lines,
                                const std::string& remark = "房租 \"三月\" O'Neil") {
        Json request = Json::object();
        request["djdate"] = date;
        request["kmdm"] = "BANK-1";
        request["bz"] = remark;
        request["a5"] = "999";  // a total of the page's own: never stored
        // Like a5, this must have no effect: the stored creator has to be the logged-in operator.
        request["czydm"] = "SOMEONE-ELSE";
        request["Records"] = Json::parse("[" + lines + "]").value();
        return request.dump();
    }

    // EXPECT is used because gtest's ASSERT cannot stand in a function that returns a value. A
    // failed Add is therefore recorded but the test runs on with whatever number the reply held.
    std::string add(const std::string& date, const std::string& lines) {
        const Json reply = call("Add", document(date, lines));
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return reply.S("djbh");
    }

    // The head's total, as stored and as its lines give it.
    void expectTotalOfLines(const std::string& number, const std::string& total) {
        // Head and lines are compared with the same text, so a stale head total fails even when
        // the lines are right. The totals used, 150.5 and 30.25, are exact in binary floating
        // point, so no rounding disturbs the comparison.
        SCOPED_TRACE(number);
        EXPECT_EQ(value("SELECT a5 FROM t05a06 WHERE djbh = ?", {number}), total);
        EXPECT_EQ(value("SELECT total(a1) FROM t05a07 WHERE djbh = ?", {number}), total);
    }

    // The column name is spliced into the statement, so pass only literal names. NULL and an empty
    // text both come back as "".
    std::string head(const std::string& column, const std::string& number) {
        return value("SELECT ifnull(" + column + ", '') FROM t05a06 WHERE djbh = ?", {number});
    }
};

// One amount is a JSON number and the other a text, and both must be accepted: 100 + 50.5 = 150.5.
// The first line lacks the staff code and the second the product, which puts a gap at either end
// of the head's joined lists.
constexpr char kTwoLines[] =
    R"({"srxmdm":"INC-RENT","je":100,"dwdm":"KH-A","zydm":"","spdm":"SP-1"},)"
    R"({"srxmdm":"INC-RENT","je":"50.5","dwdm":"KH-C","zydm":"ZY-1","spdm":""})";

TEST_F(OtherIncomeTest, ADocumentLivesFromAddThroughEditToTheListsDelete) {
    const Json added = call("Add", document("2024-03-05", kTwoLines));
    ASSERT_EQ(added.I("ReturnCode"), 0) << added.dump();
    EXPECT_EQ(added.S("MSG"), "保存成功！");
    const std::string number = added.S("djbh");
    // The number is the prefix, the document's date without dashes and a three-digit counter that
    // starts at 001 for the day.
    EXPECT_EQ(number, "QTSR-20240305-001");
    EXPECT_EQ(added.S("id"), value("SELECT id FROM t05a06 WHERE djbh = ?", {number}));
    expectTotalOfLines(number, "150.5");
    DataSet stored = rows("SELECT * FROM t05a06 WHERE djbh = ?", {number});
    EXPECT_EQ(stored.field("djtypebh").asString(), "903");
    EXPECT_EQ(stored.field("czydm").asString(), testkit::kAdminCode);
    // The remark is stored encrypted, so the column is decrypted before the comparison.
    EXPECT_EQ(dec(stored.field("a4").asString()), "房租 \"三月\" O'Neil");
    // The separator is added only once the list holds something: "" then ZY-1 gives ZY-1, while
    // SP-1 then "" gives SP-1 and a trailing backslash.
    EXPECT_EQ(head("a1", number), "ZY-1");       // the empty staff code before it leaves no trace
    EXPECT_EQ(head("a2", number), "KH-A\\KH-C");
    EXPECT_EQ(head("a3", number), "SP-1\\");     // an empty code after the first leaves an empty item

    // Loaded for the form: lines in entry order with their names, the head
    // values beside them.
    Json reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_TRUE(hasMembers(reply, {{"kmmc", "工商银行"}, {"kmdm", "BANK-1"}, {"czymc", testkit::kAdminName},
                                   {"bz", "房租 \"三月\" O'Neil"}, {"djdate", "2024-03-05"}}));
    auto lines = records(reply);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(column(reply, "je"), (std::vector<std::string>{"100", "50.5"}));
    EXPECT_EQ(column(reply, "srxmmc"), (std::vector<std::string>{"其他收入-房租收入", "其他收入-房租收入"}));
    EXPECT_EQ(column(reply, "dwmc"), (std::vector<std::string>{"北京医药", "上海医药"}));
    EXPECT_EQ(column(reply, "zymc"), (std::vector<std::string>{"", "张三"}));
    // Each loaded line already carries flag 2, so the page can send it back unchanged in form as a
    // changed line; the edit below does so with copies of these rows, which keep their mxguid.
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"2", "2"}));

    // Edit: the first line changed, the second deleted, two new ones with
    // staff codes Z1, empty, Z2 in line order.
    Json first = lines[0], second = lines[1];
    first.set("je", "10");
    first.set("zydm", "ZY-1");
    second.set("flag", "3");
    Json request = Json::parse(document("2024-03-06", "")).value();
    request["djbh"] = number;
    // A document type sent by the page must not replace the stored 903.
    request["djtypebh"] = "999";
    Json& edits = *request.find("Records");
    edits.push_back(first);
    edits.push_back(second);
    edits.push_back(Json::parse(R"({"flag":"1","srxmdm":"INC-RENT","je":"20","zydm":""})").value());
    edits.push_back(Json::parse(R"({"flag":"1","srxmdm":"INC-RENT","je":"0.25","zydm":"ZY-2"})").value());
    reply = call("Edit", request.dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("djbh"), number);
    // Two lines, less one deleted, plus two new ones make 3; their amounts are 10 + 20 + 0.25 =
    // 30.25.
    EXPECT_EQ(count("t05a07", "djbh = ?", {number}), 3);
    expectTotalOfLines(number, "30.25");
    // The stored text has two backslashes in a row: ZY-1, the empty code of the middle line, then
    // ZY-2. The changed line keeps its place ahead of the new ones.
    EXPECT_EQ(head("a1", number), "ZY-1\\\\ZY-2");
    EXPECT_EQ(head("djdate", number), "2024-03-06");
    EXPECT_EQ(head("djtypebh", number), "903");
    EXPECT_EQ(head("czydm", number), testkit::kAdminCode);

    reply = call("Tp0503", "Delete", R"({"djbh":")" + number + R"("})");
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t05a06"), 0);
    EXPECT_EQ(count("t05a07"), 0);
}

TEST_F(OtherIncomeTest, RefusedRequestsLeaveNothingStored) {
    const std::string number = add("2024-03-05", kTwoLines);
    // The joined line keys serve as a snapshot: any line added or removed by a refused request
    // changes this text.
    const std::string twoLines = value("SELECT group_concat(mxguid) FROM t05a07");
    const std::string keyOfFirst = value("SELECT mxguid FROM t05a07 ORDER BY id LIMIT 1");
    // The edit names BANK-2 while the document holds BANK-1, so a head update that survived a
    // failed edit would be seen at the end.
    const std::string edit = R"({"djbh":")" + number + R"(","djdate":"2024-03-05","kmdm":"BANK-2","Records":[)";
    // This change is valid by itself and stands before the faulty line in two cases. If it were
    // kept, the first amount would be 1 and the total 51.5 instead of 150.5, so the closing check
    // proves the whole edit is rolled back.
    const std::string changed = R"({"flag":"2","mxguid":")" + keyOfFirst + R"(","srxmdm":"INC-RENT","je":"1"})";
    // Each entry gives a label, the method, the request, the expected ReturnCode and the expected
    // MSG. The message matters because code 2 covers both kinds of refusal: an Add with an empty
    // list is a failed save, but an Edit with one is malformed input. Only the unknown document
    // answers 1.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "[1]", 2, "传入数据格式错误"},
        {"no lines", "Add", R"({"djdate":"2024-03-05","Records":[]})", 2, "保存失败！"},
        {"lines no array", "Add", R"({"djdate":"2024-03-05","Records":"x"})", 2, "保存失败！"},
        {"no date", "Add", R"({"djdate":"03/2024x","Records":[{"je":1}]})", 2, "传入数据格式错误"},
        {"an amount that is no number", "Add", document("2024-03-05", R"({"srxmdm":"INC-RENT","je":"12a"})"), 2,
         "保存失败！"},
        {"an edit without lines", "Edit", edit + "]}", 2, "传入数据格式错误"},
        {"a line of unknown flag after a change", "Edit", edit + changed + R"(,{"flag":"0","mxguid":")" +
                                                              keyOfFirst + R"("}]})", 2, "保存失败！"},
        {"a line without a flag", "Edit", edit + changed + R"(,{"mxguid":")" + keyOfFirst + R"("}]})", 2,
         "保存失败！"},
        {"a changed line of no line", "Edit", edit + R"({"flag":"2","mxguid":"NOT-A-LINE","je":"1"}]})", 2,
         "保存失败！"},
        {"a document that is not there", "Edit",
         R"({"djbh":"QTSR-20240305-009","djdate":"2024-03-05","Records":[{"flag":"1","je":"5"}]})", 1,
         "指定的记录不存在！"},
    };
    for (const auto& answer : answers) expectAnswer(answer);
    // A missing date or a missing Records member gets an empty answer, unlike an empty Records
    // list, which is refused with a message.
    EXPECT_EQ(callText("Add", R"({"Records":[{"je":1}]})"), "");
    EXPECT_EQ(callText("Add", R"({"djdate":"2024-03-05"})"), "");
    EXPECT_EQ(count("t05a06"), 1);
    EXPECT_EQ(value("SELECT group_concat(mxguid) FROM t05a07"), twoLines);
    expectTotalOfLines(number, "150.5");
    EXPECT_EQ(head("kmdm", number), "BANK-1");
    // The failed saves gave their numbers back: the next document is the second of the day.
    EXPECT_EQ(add("2024-03-05", kTwoLines), "QTSR-20240305-002");
}

TEST_F(OtherIncomeTest, LinesOfAnotherDocumentAreNotTouched) {
    const std::string mine = add("2024-03-05", kTwoLines);
    const std::string other = add("2024-03-05", kTwoLines);
    // This is the other document's first line, with amount 100. The edits below send amount 1 for
    // it under the wrong document number, so a change that looked only at mxguid would be visible.
    const std::string otherLine = value("SELECT mxguid FROM t05a07 WHERE djbh = ? ORDER BY id LIMIT 1", {other});
    for (const char* flag : {"2", "3"}) {
        SCOPED_TRACE(flag);
        const Json reply = call("Edit", R"({"djbh":")" + mine + R"(","djdate":"2024-03-05","Records":[{"flag":")" +
                                            flag + R"(","mxguid":")" + otherLine + R"(","je":"1"}]})");
        // Only the changed line has a fixed answer here. For the deletion the test leaves the
        // reply open and checks just that the other document keeps its line.
        if (std::string(flag) == "2") {
            EXPECT_EQ(reply.I("ReturnCode"), 2) << reply.dump();
        }
        EXPECT_EQ(count("t05a07", "djbh = ?", {other}), 2);
        EXPECT_EQ(value("SELECT a1 FROM t05a07 WHERE mxguid = ?", {otherLine}), "100");
    }
}

TEST_F(OtherIncomeTest, GetListOfADocumentWithoutLinesAndOfNone) {
    const std::string number = add("2024-03-05", kTwoLines);
    // The lines are removed behind the module's back, leaving a bare head. The left join then
    // still yields one row: its line columns are empty, while flag is a constant of the query and
    // stays 2.
    ASSERT_TRUE(exec("DELETE FROM t05a07"));
    Json reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(records(reply).size(), 1u);
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"mxguid", ""}, {"je", ""}, {"flag", "2"}}));
    // An unknown number is an empty result with code 0, whereas an empty number fails the
    // required-member check and gives code 2.
    reply = call("GetList", R"({"djbh":"QTSR-20990101-001"})");
    EXPECT_TRUE(hasMembers(reply, {{"Records", "{}"}, {"ReturnCode", "0"}, {"MSG", " "}}));
    reply = call("GetList", R"({"djbh":""})");
    EXPECT_TRUE(hasMembers(reply, {{"Records", "{}"}, {"ReturnCode", "2"}, {"MSG", "传入数据格式错误"}}));
}

TEST_F(OtherIncomeTest, TheItemTreesOfTheFormAndTheList) {
    // The form offers the enabled items below 4003, sales and rebate income
    // never; the list's filter also the disabled one.
    Json form = call("GetComboBoxData", "");
    ASSERT_EQ(form.I("ReturnCode"), 0) << form.dump();
    const std::string formText = form.dump();
    EXPECT_NE(formText.find("INC-RENT"), std::string::npos);
    EXPECT_EQ(formText.find("INC-OLD"), std::string::npos);
    EXPECT_EQ(formText.find(financetest::kSalesIncome), std::string::npos);
    // The search covers the whole reply text, so neither the rebate branch nor an account numbered
    // below it may appear.
    EXPECT_EQ(formText.find("4002"), std::string::npos);
    const std::string listText = call("Tp0503", "GetComboBoxData", "").dump();
    EXPECT_NE(listText.find("INC-OLD"), std::string::npos);

    // A book with one income item offers it.
    ASSERT_TRUE(exec("DELETE FROM t01a08 WHERE kmdm IN ('INC-RENT', 'INC-OLD')"));
    // With its sub-items gone, 4003 is marked as a leaf so that the form can offer it as an item
    // itself. Disabling it next leaves no match for the form's condition, and the reply falls back
    // to the empty one.
    ASSERT_TRUE(exec("UPDATE t01a08 SET isLeaf = 0 WHERE bh = '4003'"));
    form = call("GetComboBoxData", "");
    EXPECT_NE(form.dump().find(financetest::kOtherIncomeRoot), std::string::npos) << form.dump();
    ASSERT_TRUE(exec("UPDATE t01a08 SET zt = 0 WHERE bh = '4003'"));
    EXPECT_TRUE(hasMembers(call("GetComboBoxData", ""), {{"Records", "{}"}, {"MSG", " "}}));
}

// ---- the list ----

class OtherIncomeListTest : public OtherIncomeTest {
protected:
    // The base set-up has to run first, since add needs the book. A braced list is evaluated left
    // to right, so the ids rise in the order of numbers, which the tie-break checks rely on. The
    // document amounts are 10.4, 10.4, 7 and 100.
    void SetUp() override {
        OtherIncomeTest::SetUp();
        // Four documents: d1 KH-A/SP-1 rent; d2 KH-C/SP-12 rent and KH-B on
        // 4003 itself; d3 two lines KH-A on 4003 and KH-B on rent; d4 outside
        // the range.
        numbers = {
            add("2024-03-01", R"({"srxmdm":"INC-RENT","je":"10.4","dwdm":"KH-A","zydm":"ZY-1","spdm":"SP-1"})"),
            add("2024-03-02", R"({"srxmdm":"INC-RENT","je":"10.4","dwdm":"KH-C","spdm":"SP-12"},)"
                              R"({"srxmdm":")" + std::string(financetest::kOtherIncomeRoot) +
                                  R"(","je":"0","dwdm":"KH-B"})"),
            add("2024-03-03", R"({"srxmdm":")" + std::string(financetest::kOtherIncomeRoot) +
                                  R"(","je":"5","dwdm":"KH-A","zydm":"ZY-2"},)"
                                  R"({"srxmdm":"INC-RENT","je":"2","dwdm":"KH-B"})"),
            add("2024-04-01", R"({"srxmdm":"INC-RENT","je":"100","dwdm":"KH-A"})"),
        };
    }

    // Filters are pasted straight after the paging text, so they must be empty or begin with a
    // comma, and the paging text must not end with one. The fixed March range keeps the fourth
    // document out of every result.
    Json listOf(const std::string& filters, const std::string& paging = R"("page":1,"Rows":20)") {
        return call("Tp0503", "GetList",
                    R"({"sdate":"2024-03-01","edate":"2024-03-31",)" + paging + filters + "}");
    }

    std::vector<std::string> numbers;
};

TEST_F(OtherIncomeListTest, FiltersSelectDocumentsByTheirLines) {
    struct Case {
        const char* what;
        std::string filters;
        std::vector<std::string> expected;  // by position in numbers
    };
    // Expected positions stand in date order, the list's default, because the columns are compared
    // in sequence. In the case of item and customer together, the third document has both INC-RENT
    // and KH-A but on different lines, so only the first qualifies. The last filter must be
    // searched for as plain text and finds nothing.
    const std::vector<Case> cases = {
        {"no filter", "", {"0", "1", "2"}},
        {"a product, also inside a longer code", R"(,"spdm":"SP-1")", {"0", "1"}},
        {"a staff member", R"(,"zydm":"ZY-2")", {"2"}},
        {"a parent item finds its sub-items", R"(,"kmdm":")" + std::string(financetest::kOtherIncomeRoot) + "\"",
         {"0", "1", "2"}},
        {"a leaf item", R"(,"kmdm":"INC-RENT")", {"0", "1", "2"}},
        {"a customer", R"(,"khdm":"KH-C")", {"1"}},
        {"a customer category", R"(,"khdm":"_KH-G")", {"0", "1", "2"}},
        {"item and customer on one line", R"(,"kmdm":"INC-RENT","khdm":"KH-A")", {"0"}},
        {"a value that would break a pasted statement", R"(,"spdm":"' OR 1=1 --")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = listOf(c.filters);
        // A filter without matches is still a success, so code 0 is required for the empty case
        // too.
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        std::vector<std::string> expected;
        for (const auto& i : c.expected) expected.push_back(numbers[std::stoul(i)]);
        EXPECT_EQ(column(reply, "djbh"), expected);
        EXPECT_EQ(reply.I("total"), static_cast<std::int64_t>(expected.size()));
    }
}

TEST_F(OtherIncomeListTest, SumsPagesAndOrder) {
    Json reply = listOf("");
    EXPECT_EQ(reply.I("total"), 3);
    // The sum is rounded once at the end; rounding each document first would give 10 + 10 + 7 =
    // 27.
    EXPECT_EQ(reply.D("hjje"), 28.0);  // 10.4 + 10.4 + 7 = 27.8, shown whole
    auto first = records(reply)[0];
    EXPECT_TRUE(hasMembers(first, {{"khmc", "北京医药"}, {"spmc", "阿莫西林"}, {"zymc", "张三"},
                                   {"a4", "房租 \"三月\" O'Neil"}, {"a5", "10.4"}}));
    // The helper column that orders by first partner must not reach the page.
    EXPECT_FALSE(first.has("first_khdm"));

    // Two documents of 10.4 show 21 (20.8 rounded).
    reply = listOf(R"(,"spdm":"SP-1")");
    // Rounding each document first would give 20 here.
    EXPECT_EQ(reply.D("hjje"), 21.0);

    // A page that is no whole number: the first page of 20.
    reply = listOf("", R"("page":"x","Rows":"2.5")");
    EXPECT_EQ(reply.I("Rows"), 20);
    EXPECT_EQ(reply.I("page"), 1);
    EXPECT_EQ(records(reply).size(), 3u);

    // Page 2 of 2 rows, newest first.
    reply = listOf(R"(,"sortfield":"djdate","orderby":"desc")", R"("page":2,"Rows":2)");
    // Newest first, page 1 holds the third and second documents, so page 2 has only the first. The
    // total still counts all three, not the rows of the page.
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{numbers[0]}));
    EXPECT_EQ(reply.I("total"), 3);

    // By the name of each document's first partner: 上海 (KH-C), 北京 (KH-A)
    // twice, ties by id.
    reply = listOf(R"(,"sortfield":"khmc")");
    // The names sort by character code, not by pinyin, so 上海 comes before 北京. The second document
    // is placed by KH-C, the first code of its list, although it also names KH-B.
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{numbers[1], numbers[0], numbers[2]}));
    reply = listOf(R"(,"sortfield":"khmc","orderby":"desc")");
    // Descending order turns the tie-break round as well: the third document now precedes the
    // first.
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{numbers[2], numbers[0], numbers[1]}));

    // Answers of a list that cannot or need not run.
    EXPECT_EQ(listOf(R"(,"sortfield":"a4; DROP TABLE t05a06")").I("ReturnCode"), 2);
    // A missing date is answered before any query, with its own message; a search that ran and
    // found nothing, as below, has a blank message.
    EXPECT_TRUE(hasMembers(call("Tp0503", "GetList", R"({"sdate":"","edate":"2024-03-31"})"),
                           {{"Records", "{}"}, {"MSG", "没有信息返回"}, {"rows", "0"}, {"total", "0"}}));
    EXPECT_TRUE(hasMembers(listOf(R"(,"khdm":"KH-NONE")"), {{"Records", "{}"}, {"MSG", " "}, {"total", "0"}}));
}
}  // namespace
