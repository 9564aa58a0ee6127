// Stock transfers driven through the dispatch as the transfer page calls
// them: a transfer between warehouses and one into a customer's stock from
// Add through Edit to the list's Delete, the head always agreeing with its
// stored lines, and the saves that must leave nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/purchase_stock/stock_testing/stock_book.h"

using namespace orvo;

namespace {

// Exercises saving, changing and loading a transfer through Tp030201 and deleting it through
// Tp0302. The tests look past the reply into t03a10, t03a11 and the shared DjChangeRequest, since
// a save has to leave head, lines and cost request in agreement. Documents are entered through
// Add, and later steps build on rows and keys left by earlier ones, so the statements within a
// test cannot be reordered freely. Links in t01a25 are inserted by hand to see which deletes they
// hold back.
class TransferTest : public stocktest::StockBook {
protected:
    // Calls that name no class go to Tp030201. The list's package is loaded too, because the first
    // test deletes its transfer through Tp0302.
    TransferTest() : StockBook("Tp030201", {"Plug_p030201", "Plug_p0302"}) {}

    // SP-1 stands on two lines, so the tests can tell lines from products: three lines, two codes,
    // 16.5 in total, and a last line with the same product as the first.
    static constexpr char kLines[] =
        R"({"spdm":"SP-1","a1":"10"},{"spdm":"SP-2","a1":"4"},{"spdm":"SP-1","a1":"2.5"})";

    Json load(const std::string& number) { return call("GetList", R"({"djbh":")" + number + R"("})"); }
};

TEST_F(TransferTest, ATransferBetweenWarehousesLivesFromAddThroughEditToTheListsDelete) {
    Json reply = call("Add", transfer("601", "2024-03-05", "CK-B", "CK-D", kLines));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "保存成功！");
    const std::string number = reply.S("djbh");
    EXPECT_EQ(number, "YKD-20240305-001");
    EXPECT_EQ(reply.S("id"), value("SELECT id FROM t03a10 WHERE djbh = ?", {number}));
    // No WHERE is needed: the transfer just added is the only one, which the record count
    // confirms.
    DataSet head = rows("SELECT djtypebh, djdate, zydm, outckdm, inckkhdm, spdm, a1, czydm, a2 FROM t03a10");
    ASSERT_EQ(head.recordCount(), 1u);
    EXPECT_EQ(head.field("djtypebh").asString(), "601");
    EXPECT_EQ(head.field("djdate").asString(), "2024-03-05");
    EXPECT_EQ(head.field("outckdm").asString(), "CK-B");
    EXPECT_EQ(head.field("inckkhdm").asString(), "CK-D");
    EXPECT_EQ(head.field("spdm").asString(), "SP-1");
    // Each code is listed once, in the order it first appears, and followed by a backslash; the
    // second SP-1 line adds nothing.
    EXPECT_EQ(head.field("a1").asString(), "SP-1\\SP-2\\");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_EQ(dec(head.field("a2").asString()), "调拨");
    // The page sent no mxguid. Each line got its key during the save, and later edits find their
    // line by it.
    EXPECT_EQ(count("t03a11", "djbh = ? AND ifnull(mxguid, '') <> ''", {number}), 3);
    EXPECT_EQ(value("SELECT total(a1) FROM t03a11"), "16.5");
    EXPECT_FALSE(DjChangeRequest.peek()) << "a transfer between warehouses moves no cost";

    // Loaded for the form: every line marked as changed, names and head
    // values; a line linked to box and lot numbers shows the linked quantity.
    const std::string linked = value("SELECT mxguid FROM t03a11 WHERE spdm = 'SP-2'");
    // 3 of the 4 units of SP-2 are linked. The row names the line by its mxguid, which is what the
    // glsl subquery sums over.
    ASSERT_TRUE(insert("t01a25", {{"djbh", number}, {"mxguid", linked}, {"a1", 3.0}}));
    reply = load(number);
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    auto lines = records(reply);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"2", "2", "2"}));
    EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬", "阿莫西林"}));
    // glsl comes from sum(), which gives null without linked rows, so an unlinked line shows empty
    // text and not 0.
    EXPECT_EQ(column(reply, "glsl"), (std::vector<std::string>{"", "3", ""}));
    EXPECT_EQ(lines[0].S("outckmc"), "北仓");
    EXPECT_EQ(lines[0].S("inckkhmc"), "东仓");
    // The form takes this name from djname in t01a24, while the list writes its own shorter 移库 in
    // its query.
    EXPECT_EQ(lines[0].S("yklxmc"), "移库单");
    EXPECT_EQ(reply.S("zymc"), "张三");
    EXPECT_EQ(reply.S("czymc"), testkit::kAdminName);
    EXPECT_EQ(reply.S("bz"), "调拨");
    EXPECT_EQ(reply.S("djdate"), "2024-03-05");
    EXPECT_EQ(reply.S("spmc"), "阿莫西林") << "the last line's";
    // The reply's a1 is the last line's quantity, not the 16.5 of the whole transfer.
    EXPECT_DOUBLE_EQ(reply.D("a1"), 2.5);

    // Edit with the loaded lines sent back: the first changed, the last
    // deleted, a new one added, the date and the remark changed.
    Json first = lines[0], last = lines[2];
    first.set("a1", "7");
    last.set("flag", "3");
    // The empty line text leaves Records as an empty array, which is filled through the edits
    // reference below.
    Json request = Json::parse(transfer("601", "2024-03-06", "CK-B", "CK-N", "")).value();
    request.set("djbh", number);
    request.set("bz", "改过");
    Json& edits = *request.find("Records");
    edits.push_back(first);
    // This line goes back exactly as loaded, with names, glsl and head values that are no columns
    // of t03a11. They pass because the layout lists them in lineIgnored; a member in neither list
    // is refused.
    edits.push_back(lines[1]);
    edits.push_back(last);
    edits.push_back(Json::parse(R"({"flag":"1","spdm":"SP-3","a1":"1"})").value());
    reply = call("Edit", request.dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("djbh"), number);
    EXPECT_EQ(count("t03a11", "djbh = ?", {number}), 3);
    // 7 + 4 + 1: the changed SP-1, the untouched SP-2 and the new SP-3, with the 2.5 deleted.
    EXPECT_EQ(value("SELECT total(a1) FROM t03a11"), "12");
    // SP-1 stays in the list through the first line although its second line is gone.
    EXPECT_EQ(value("SELECT a1 FROM t03a10"), "SP-1\\SP-2\\SP-3\\");
    EXPECT_EQ(value("SELECT djdate FROM t03a10"), "2024-03-06");
    EXPECT_EQ(value("SELECT inckkhdm FROM t03a10"), "CK-N");
    EXPECT_EQ(dec(value("SELECT a2 FROM t03a10")), "改过");
    EXPECT_FALSE(DjChangeRequest.peek()) << "an edit asks for no cost run by itself";

    // The list refuses the delete while box and lot numbers are linked.
    reply = call("Tp0302", "Delete", R"({"djbh":")" + number + R"("})");
    EXPECT_EQ(reply.I("ReturnCode"), 4) << reply.dump();
    EXPECT_EQ(count("t03a11"), 3);
    ASSERT_TRUE(exec("DELETE FROM t01a25"));
    // The 1999 date is there to be ignored: the cost request checked below must carry the date
    // that the edit stored.
    reply = call("Tp0302", "Delete", R"({"djbh":")" + number + R"(","djdate":"1999-01-01"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t03a10"), 0);
    EXPECT_EQ(count("t03a11"), 0);
    // Unlike Add, a delete asks for the costs of a transfer between warehouses too.
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-03-06") << "costs change from the document's own date";
}

TEST_F(TransferTest, ATransferIntoACustomerAsksForTheCostsAndNamesTheCustomer) {
    Json reply = call("Add", transfer("602", "2024-04-02", "CK-B", "KH-A", R"({"spdm":"SP-2","a1":"5"})"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // The prefix of the number follows the type: PSYK for 602, YKD for 601.
    EXPECT_EQ(reply.S("djbh"), "PSYK-20240402-001");
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-04-02");

    reply = load(reply.S("djbh"));
    // The destination is looked up among warehouses and customers alike, so the code of a customer
    // gets its name in the same column.
    EXPECT_EQ(reply.S("inckkhmc"), "北京医药");
    EXPECT_EQ(records(reply).at(0).S("inckkhmc"), "北京医药");
    EXPECT_EQ(reply.S("yklxmc"), "配送移库单");

    // DoOthers asks for the costs of a changed distribution transfer when
    // the page sets its flag; it answers nothing.
    struct Case {
        const char* what;
        std::string request;
        bool raises;
    };
    // A cost run needs three things at once: a flag that counts as set, type 602 and a real date.
    // The last case has flag and type right and fails on 31 February alone.
    const std::vector<Case> cases = {
        {"flag true", R"({"flag":true,"yklxdm":"602","djdate":"2024-02-01"})", true},
        {"flag as any text, \"0\" too", R"({"flag":"0","yklxdm":"602","djdate":"2024-02-01"})", true},
        {"flag 1", R"({"flag":1,"yklxdm":"602","djdate":"2024-02-01"})", true},
        {"flag 0", R"({"flag":0,"yklxdm":"602","djdate":"2024-02-01"})", false},
        {"flag false", R"({"flag":false,"yklxdm":"602","djdate":"2024-02-01"})", false},
        {"no flag", R"({"yklxdm":"602","djdate":"2024-02-01"})", false},
        {"empty flag", R"({"flag":"","yklxdm":"602","djdate":"2024-02-01"})", false},
        {"a transfer between warehouses", R"({"flag":true,"yklxdm":"601","djdate":"2024-02-01"})", false},
        {"no date", R"({"flag":true,"yklxdm":"602","djdate":"2024-02-31"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A request left over from Add or from the case before would break the cases that expect
        // none and could let the others pass without cause.
        DjChangeRequest.clear();
        EXPECT_EQ(callText("DoOthers", c.request), "");
        EXPECT_EQ(DjChangeRequest.peek().has_value(), c.raises);
        if (c.raises) {
            EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-02-01");
        }
    }
    // Unreadable input gets the empty answer too, since DoOthers sets NoReply for bad input and
    // for failure.
    EXPECT_EQ(callText("DoOthers", "no json"), "");
}

TEST_F(TransferTest, ARefusedSaveLeavesNothingAndGivesItsNumberBack) {
    // In the quantity case the first line is sound and only the second is bad, so the counts below
    // also show that no part of a document was stored. The price member is refused rather than
    // dropped because the layout does not know it.
    const std::vector<testkit::Answer> answers = {
        {"no date", "Add", transfer("601", "", "CK-B", "CK-D", kLines), 2, "传入数据格式错误"},
        {"a date that is no date", "Add", transfer("601", "2024-02-30", "CK-B", "CK-D", kLines), 2, "传入数据格式错误"},
        {"no lines", "Add", transfer("601", "2024-03-05", "CK-B", "CK-D", ""), 2, "传入数据格式错误"},
        {"lines that are no array", "Add",
         R"({"yklxdm":"601","djdate":"2024-03-05","outckdm":"CK-B","inckkhdm":"CK-D","Records":"x"})", 2,
         "传入数据格式错误"},
        {"a type that is no transfer", "Add", transfer("101", "2024-03-05", "CK-B", "CK-D", kLines), 2,
         "传入数据格式错误"},
        {"no type", "Add", transfer("", "2024-03-05", "CK-B", "CK-D", kLines), 2, "传入数据格式错误"},
        {"a quantity that is no number", "Add",
         transfer("601", "2024-03-05", "CK-B", "CK-D", R"({"spdm":"SP-1","a1":"1"},{"spdm":"SP-2","a1":"ten"})"), 2,
         "传入数据格式错误"},
        {"a line member that names no column", "Add",
         transfer("601", "2024-03-05", "CK-B", "CK-D", R"({"spdm":"SP-1","a1":"1","price":"3"})"), 2,
         "传入数据格式错误"},
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t03a10"), 0);
    EXPECT_EQ(count("t03a11"), 0);
    EXPECT_FALSE(DjChangeRequest.peek());

    // A line statement that fails inside the save.
    ASSERT_TRUE(exec("CREATE TRIGGER refuse_sp3 BEFORE INSERT ON t03a11 WHEN NEW.spdm = 'SP-3' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // SP-1 goes in before SP-3 sets off the trigger, so the save has to take back a stored line
    // and a number already drawn. The type is 602 because a successful save of that type asks for
    // a cost run, which gives the DjChangeRequest check below its meaning.
    expectAnswer({"a failing line statement", "Add",
                  transfer("602", "2024-03-05", "CK-B", "KH-A", R"({"spdm":"SP-1","a1":"1"},{"spdm":"SP-3","a1":"1"})"),
                  2, "保存失败！"});
    EXPECT_EQ(count("t03a10"), 0);
    EXPECT_EQ(count("t03a11"), 0);
    EXPECT_FALSE(DjChangeRequest.peek());

    // The first numbers of the day are still free.
    EXPECT_EQ(call("Add", transfer("601", "2024-03-05", "CK-B", "CK-D", kLines)).S("djbh"), "YKD-20240305-001");
    // The trigger is still in place, but kLines has no SP-3, so these saves go through.
    EXPECT_EQ(call("Add", transfer("602", "2024-03-05", "CK-B", "KH-A", kLines)).S("djbh"), "PSYK-20240305-001");
}

TEST_F(TransferTest, EditsChangeTheirOwnDocumentOrNothing) {
    const std::string mine = call("Add", transfer("601", "2024-03-05", "CK-B", "CK-D", kLines)).S("djbh");
    const std::string other = call("Add", transfer("601", "2024-03-06", "CK-B", "CK-D", kLines)).S("djbh");
    // Ordered by id, the line entered first comes back: SP-1 with quantity 10, in both documents.
    const std::string myLine = value("SELECT mxguid FROM t03a11 WHERE djbh = ? ORDER BY id", {mine});
    const std::string otherLine = value("SELECT mxguid FROM t03a11 WHERE djbh = ? ORDER BY id", {other});
    // Number, date and lines vary between the edits, while type and warehouses stay as stored, so
    // a refusal comes from one of those three.
    auto edit = [&](const std::string& number, const std::string& date, const std::string& lines) {
        Json request = Json::parse(transfer("601", date, "CK-B", "CK-D", lines)).value();
        request.set("djbh", number);
        return request.dump();
    };
    // A valid change that would show as 99 if it were kept. Placed in front of a bad line, it
    // tells whether an edit that fails later takes back what it has already done.
    const std::string changeMine = R"({"flag":"2","mxguid":")" + myLine + R"(","spdm":"SP-3","a1":"99"})";
    // The two messages separate two kinds of refusal: a request malformed in itself is bad input,
    // while an unknown document, an unknown flag or a line of another document is a failed save.
    const std::vector<testkit::Answer> answers = {
        // The sound answer where the page would store an empty date.
        {"an empty date", "Edit", edit(mine, "", changeMine), 2, "传入数据格式错误"},
        {"no lines", "Edit", edit(mine, "2024-03-05", ""), 2, "传入数据格式错误"},
        {"a number without a document", "Edit", edit("YKD-20240305-009", "2024-03-05", changeMine), 2, "保存失败！"},
        {"a line with an unknown flag after a change", "Edit",
         edit(mine, "2024-03-05", changeMine + R"(,{"flag":"4","mxguid":")" + myLine + R"("})"), 2, "保存失败！"},
        {"a changed line of another document", "Edit",
         edit(mine, "2024-03-05", changeMine + R"(,{"flag":"2","mxguid":")" + otherLine + R"(","a1":"99"})"), 2,
         "保存失败！"},
        {"a changed line without its key", "Edit", edit(mine, "2024-03-05", R"({"flag":"2","spdm":"SP-3"})"), 2,
         "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(value("SELECT a1 FROM t03a11 WHERE mxguid = ?", {myLine}), "10");
    EXPECT_EQ(value("SELECT a1 FROM t03a11 WHERE mxguid = ?", {otherLine}), "10");
    EXPECT_EQ(count("t03a11"), 6);
    // Among the edits of this document only the first carries a different date, so this checks
    // that the empty one was not stored.
    EXPECT_EQ(value("SELECT djdate FROM t03a10 WHERE djbh = ?", {mine}), "2024-03-05");

    // A delete with another document's key or no key deletes nothing; a
    // line linked to box and lot numbers stays; deleting every other line
    // leaves the head with that line alone in its list.
    ASSERT_TRUE(insert("t01a25", {{"djbh", mine}, {"mxguid", myLine}, {"a1", 1.0}}));
    std::string lines = R"({"flag":"3","mxguid":")" + otherLine + R"("},{"flag":"3","mxguid":""},{"flag":"3","mxguid":")" +
                        myLine + R"("})";
    // The two unlinked lines, SP-2 with 4 and SP-1 with 2.5, have to go in the same edit that
    // passes over the other three deletes.
    DataSet mineLines = rows("SELECT mxguid FROM t03a11 WHERE djbh = ? AND mxguid <> ?", {mine, myLine});
    for (mineLines.first(); !mineLines.eof(); mineLines.next())
        lines += R"(,{"flag":"3","mxguid":")" + mineLines.field("mxguid").asString() + R"("})";
    Json reply = call("Edit", edit(mine, "2024-03-05", lines));
    // A change aimed at another document's line failed the whole edit above, but a delete aimed at
    // one is skipped and the edit succeeds.
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t03a11", "djbh = ?", {other}), 3);
    EXPECT_EQ(count("t03a11", "djbh = ?", {mine}), 1);
    EXPECT_EQ(value("SELECT a1 FROM t03a10 WHERE djbh = ?", {mine}), "SP-1\\");

    // Without any line the head keeps empty lists and loads with no rows.
    ASSERT_TRUE(exec("DELETE FROM t01a25"));
    // The delete that was skipped while the line was linked now removes the document's last line.
    reply = call("Edit", edit(mine, "2024-03-05", R"({"flag":"3","mxguid":")" + myLine + R"("})"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // In SQL a null on either side would make the whole concatenation null, so a lone slash proves
    // that both columns hold empty text.
    EXPECT_EQ(value("SELECT a1 || '/' || spdm FROM t03a10 WHERE djbh = ?", {mine}), "/");
    // GetList reads the head with its own query, so the document still loads although the join
    // over its lines finds nothing.
    reply = load(mine);
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("Records"), "{}");
    EXPECT_EQ(reply.S("outckmc"), "北仓");
}

TEST_F(TransferTest, LoadingAnswersForUnknownAndMalformedNumbers) {
    // A number without a document is an empty success, not an error; code 2 is kept for requests
    // without a usable djbh.
    Json reply = load("YKD-19990101-001");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), " ");
    EXPECT_EQ(reply.S("Records"), "{}");
    for (const char* bad : {R"({"djbh":""})", "{}", "no json"}) {
        SCOPED_TRACE(bad);
        reply = call("GetList", bad);
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        EXPECT_EQ(reply.S("MSG"), "传入数据格式错误");
        EXPECT_EQ(reply.S("Records"), "{}");
    }
    // None of these actions is in the serves list of Tp030201, so each answers with empty text.
    // Delete is among them because whole transfers are deleted through Tp0302.
    for (const char* action : {"Delete", "GetSingle", "GetTreeList", "MakeBH", "CheckBH"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
