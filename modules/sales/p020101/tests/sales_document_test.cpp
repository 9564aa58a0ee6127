// Sales documents driven through the dispatch as the sales page calls them:
// terminal and distribution sales from Add through Edit to the list's
// Delete, the head always agreeing with its stored lines, the saves that
// must leave nothing, the lines that receipts and box/lot links hold, the
// page helpers, and the per-document rules that follow a sale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/sales/sales_testing/sales_book.h"

using namespace orvo;
using namespace orvo::salestest;

namespace {

// Both plugins are loaded because the document changes hands: Add, Edit, GetList and DoOthers go
// to Tp020101, while Delete is answered by Tp0201. Most checks read the tables directly after a
// call, so a reply that claims success without the matching rows still fails.
class SalesDocumentTest : public SalesBook {
protected:
    SalesDocumentTest() : SalesBook("Tp020101", {"Plug_p020101", "Plug_p0201"}) {}

    // Three lines: SP-1, SP-2 invoiced, SP-1 again by another salesman.
    static std::vector<PageLine> threeLines() {
        // The expected totals in the tests come from these figures: quantity 10 + 4 + 2 = 16,
        // amount 10×2.5 + 4×10 + 2×3 = 71, invoiced amount 4×11 = 44. Changing a figure here means
        // recalculating the heads, the last prices and the accruals checked below.
        return {{.spdm = "SP-1", .a1 = "10", .a2 = "2.5"},
                {.spdm = "SP-2", .a1 = "4", .a2 = "10", .invoiced = true, .a4 = "4", .a5 = "11", .a6 = "0.13"},
                {.spdm = "SP-1", .a1 = "2", .a2 = "3", .xsydm = "ZY-2"}};
    }

    // The caller passes the Records array as raw JSON, with nothing escaped. The head fields are
    // fixed and differ from those of a fresh sale, so each successful call also moves the date to
    // 2024-03-06 and the warehouse to CK-2.
    Json edit(const std::string& number, const std::string& lines, const std::string& khdm = "KH-A") {
        return call("Edit", R"({"djbh":")" + number + R"(","djdate":"2024-03-06","xslx":"201","khdm":")" + khdm +
                                R"(","zydm":"ZY-2","ckdm":"CK-2","ysdw":"","ysdh":"","bz":"改过","Records":)" + lines +
                                "}");
    }
};

TEST_F(SalesDocumentTest, TerminalAndDistributionSalesLiveFromAddThroughEditToTheListsDelete) {
    // The page sends the type code under the name xslx, but the head stores that code in djtypebh
    // and a separate "0" or "1" in its own xslx column; the two must not be mixed up in the
    // checks.
    struct Kind {
        std::string type, prefix, xslx;
    };
    // Both rounds share one book. The second can count whole tables and expect number 001 because
    // the first ends by deleting its document, and because each type numbers under its own prefix.
    for (const Kind& kind : {Kind{"201", "ZDXS", "0"}, Kind{"202", "PSXS", "1"}}) {
        SCOPED_TRACE(kind.type);
        // The Delete that ends a round leaves a cost request behind; without clearing it, the date
        // checked after the next Add could be left over from the round before.
        DjChangeRequest.clear();
        Json reply = call("Add", sale(kind.type, "2024-03-05", "KH-A", threeLines()));
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "保存成功！");
        const std::string number = reply.S("djbh");
        EXPECT_EQ(number, kind.prefix + "-20240305-001");
        EXPECT_EQ(reply.I("id"), std::stoll(value("SELECT id FROM t03a01 WHERE djbh = ?", {number})));
        expectHeadAgreesWithLines(number);
        DataSet head = rows("SELECT * FROM t03a01 WHERE djbh = ?", {number});
        EXPECT_EQ(head.field("djtypebh").asString(), kind.type);
        EXPECT_EQ(head.field("xslx").asString(), kind.xslx);
        // The C++ literal doubles the backslash; the stored text has a single one between the
        // codes. The column spdm beside it holds just the first line's drug.
        EXPECT_EQ(head.field("a1").asString(), "SP-1\\SP-2\\SP-1") << "every line's drug, repeats kept";
        EXPECT_EQ(head.field("spdm").asString(), "SP-1");
        EXPECT_DOUBLE_EQ(head.field("a2").asFloat(), 16);
        EXPECT_DOUBLE_EQ(head.field("a3").asFloat(), 71);
        EXPECT_DOUBLE_EQ(head.field("a5").asFloat(), 44);
        EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode) << "the operator, not the page's";
        EXPECT_EQ(head.field("ckkhdm").asString(), "CK-1");
        // The remark has to go through dec before it can be compared with the text the page sent.
        EXPECT_EQ(dec(head.field("a7").asString()), "第一单");
        EXPECT_EQ(column(list(R"({"djbh":")" + number + R"("})"), "xsydm"),
                  (std::vector<std::string>{"ZY-1", "ZY-1", "ZY-2"}));
        // The sale leaves the customer's last prices per type and drug: price 10, invoicing unit
        // KP-1, invoice price 11. Printing with %g drops trailing zeros, so the comparison doesn't
        // depend on how the number is stored.
        EXPECT_EQ(value("SELECT printf('%g/%s/%g', a1, kpdwdm, a2) FROM t01a31 WHERE djtypebh = ? AND spdm = 'SP-2' "
                        "AND wldwdm = 'KH-A'",
                        {kind.type}),
                  "10/KP-1/11");
        // SP-1 is sold at 2.5 on the first line and at 3 on the third, so 3 must win.
        EXPECT_EQ(value("SELECT a1 FROM t01a31 WHERE djtypebh = ? AND spdm = 'SP-1'", {kind.type}), "3")
            << "the later line's price is the last one";
        // The carrier is remembered for the customer apart from the document; DoOthers hands it
        // back to the page for the next sale.
        EXPECT_EQ(value("SELECT ysdw FROM t03a03 WHERE khdm = 'KH-A'"), "顺丰");
        EXPECT_EQ(pendingCostDate(), "2024-03-05");

        // Loaded for the form: every line marked as changed, with its names.
        reply = call("GetList", R"({"djbh":")" + number + R"("})");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const auto lines = records(reply);
        // This must be an ASSERT, since the lines are indexed below and a short reply would
        // otherwise be read past its end.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"2", "2", "2"}));
        EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬", "阿莫西林"}));
        // The invoiced flag travels as the text "true" or "false" in a3, and again as 是 or 否 in
        // dp.
        EXPECT_EQ(column(reply, "a3"), (std::vector<std::string>{"false", "true", "false"}));
        EXPECT_EQ(column(reply, "dp"), (std::vector<std::string>{"否", "是", "否"}));
        EXPECT_EQ(column(reply, "xsy"), (std::vector<std::string>{"张三", "张三", "李四"}));
        // For the invoiced line je is 4×10 = 40 and kpje is 4×11 = 44; glsl is 0 because no box or
        // lot row names the line yet.
        EXPECT_TRUE(hasMembers(lines[1], {{"kpdwmc", "华东开票"}, {"je", "40"}, {"kpje", "44"}, {"glsl", "0"},
                                          {"djflag", "1"}}));
        // Here xslx is the type code again, 201 or 202, not the "0" or "1" in the head's column of
        // that name.
        EXPECT_TRUE(hasMembers(reply, {{"xslx", kind.type}, {"khmc", "北京医药"}, {"ckmc", "总仓"}, {"zymc", "张三"},
                                       {"czymc", testkit::kAdminName}, {"bz", "第一单"}, {"ysdw", "顺丰"},
                                       {"djdate", "2024-03-05"}}));

        // Edit: the first line changed, the invoiced one no longer
        // invoiced, the last deleted, a new one added.
        Json first = lines[0], second = lines[1], third = lines[2];
        first.set("a1", "20");
        second.set("a3", "false");
        // The flag decides what Edit does with a line: "1" adds it, "2" changes it, "3" deletes
        // it. The first two lines keep the "2" that GetList gave them, so a loaded line can be
        // sent straight back.
        third.set("flag", "3");
        // The request says 201 in both rounds. In the 202 round that contradicts the stored type,
        // which gives the later check that the type stays something to prove.
        Json request = Json::parse(R"({"djbh":")" + number +
                                   R"(","djdate":"2024-03-06","xslx":"201","khdm":"KH-B","zydm":"ZY-2","ckdm":"CK-2",)"
                                   R"("ysdw":"","ysdh":"","bz":"改过","Records":[]})")
                           .value();
        // A reference into the request, so the lines pushed through it are part of what
        // request.dump() sends.
        Json& edits = *request.find("Records");
        edits.push_back(first);
        edits.push_back(second);
        edits.push_back(third);
        edits.push_back(Json::parse(R"({"flag":"1","spdm":"SP-3","a1":"1","a2":"100","a3":"false","xsydm":""})")
                            .value());
        DjChangeRequest.clear();
        reply = call("Edit", request.dump());
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("djbh"), number);
        expectHeadAgreesWithLines(number);
        head = rows("SELECT * FROM t03a01 WHERE djbh = ?", {number});
        EXPECT_EQ(head.field("a1").asString(), "SP-1\\SP-2\\SP-3");
        // The deleted line's 2 drops out: 20 + 4 + 1 = 25.
        EXPECT_DOUBLE_EQ(head.field("a2").asFloat(), 25);
        // 20×2.5 + 4×10 + 1×100 = 190.
        EXPECT_DOUBLE_EQ(head.field("a3").asFloat(), 190);
        // The one invoiced line has lost its flag, so the head is no longer invoiced and its
        // invoiced amount falls from 44 to 0.
        EXPECT_FALSE(head.field("a4").asBoolean());
        EXPECT_DOUBLE_EQ(head.field("a5").asFloat(), 0);
        EXPECT_EQ(head.field("djtypebh").asString(), kind.type) << "the type stays";
        EXPECT_EQ(head.field("xslx").asString(), kind.xslx) << "and so does the kind it gives";
        EXPECT_EQ(head.field("djdate").asString(), "2024-03-06");
        EXPECT_EQ(head.field("khdm").asString(), "KH-B");
        EXPECT_EQ(head.field("ckkhdm").asString(), "CK-2");
        // An empty carrier in the request overwrites the stored one; it is not taken as "leave
        // unchanged".
        EXPECT_EQ(head.field("ysdw").asString(), "");
        EXPECT_EQ(dec(head.field("a7").asString()), "改过");
        EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
        EXPECT_EQ(count("t03a02", "mxguid IN (?, ?)", {first.S("mxguid"), second.S("mxguid")}), 2)
            << "changed lines keep their keys";
        // ifnull keeps NULL apart from empty text: the invoicing unit becomes an empty string, the
        // invoice quantity and price become NULL, and a6 and the flag become 0.
        EXPECT_EQ(value("SELECT printf('%s/%s/%s/%g/%d', ifnull(kpdwdm, 'null'), ifnull(a4, 'null'), "
                        "ifnull(a5, 'null'), a6, a3) FROM t03a02 WHERE mxguid = ?",
                        {second.S("mxguid")}),
                  "/null/null/0/0")
            << "a line no longer invoiced keeps no invoice";
        EXPECT_EQ(pendingCostDate(), "<none>") << "an edit leaves the cost request to the page";

        // The list deletes the whole document and asks for the costs from its date.
        reply = call("Tp0201", "Delete", R"({"djbh":")" + number + R"("})");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "删除成功！");
        EXPECT_EQ(count("t03a01"), 0);
        EXPECT_EQ(count("t03a02"), 0);
        // The costs are asked for from the edited date, 2024-03-06, not from the 2024-03-05 the
        // sale was added with.
        EXPECT_EQ(pendingCostDate(), "2024-03-06");
    }
}

TEST_F(SalesDocumentTest, ARefusedSaveLeavesNothingAndGivesItsNumberBack) {
    // The trigger makes the database itself refuse SP-3. The request is well formed, so the save
    // fails at the second line's insert, after the first line was accepted, and has to be undone.
    ASSERT_TRUE(exec("CREATE TRIGGER refuse_sp3 BEFORE INSERT ON t03a02 WHEN NEW.spdm = 'SP-3' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const std::vector<PageLine> good = {{.spdm = "SP-1", .a1 = "1", .a2 = "1"}};
    // Each row gives a label, the action, the request, then the expected ReturnCode and MSG. A bad
    // head is refused with 2 and the format message, an Add with no usable lines with 1, and a bad
    // figure or failing statement in a line with 2 and the save message.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
        {"no date", "Add", sale("201", "", "KH-A", good), 2, "传入数据格式错误"},
        {"a date that is no date", "Add", sale("201", "2024-13-45", "KH-A", good), 2, "传入数据格式错误"},
        {"a date before the openings' day", "Add", sale("201", "1899-12-31", "KH-A", good), 2,
         "传入数据格式错误"},
        {"a date in the last year a date can carry", "Add", sale("201", "9999-12-31", "KH-A", good), 2,
         "传入数据格式错误"},
        {"no customer", "Add", sale("201", "2024-03-05", "", good), 2, "传入数据格式错误"},
        {"no sales type", "Add", sale("", "2024-03-05", "KH-A", good), 2, "传入数据格式错误"},
        {"a return's type", "Add", sale("203", "2024-03-05", "KH-A", good), 2, "传入数据格式错误"},
        {"no lines key", "Add", R"({"djdate":"2024-03-05","xslx":"201","khdm":"KH-A"})", 2, "传入数据格式错误"},
        {"no lines", "Add", sale("201", "2024-03-05", "KH-A", {}), 1, "添加失败！"},
        {"lines that are no array", "Add", R"({"djdate":"2024-03-05","xslx":"201","khdm":"KH-A","Records":"x"})", 1,
         "添加失败！"},
        {"a quantity that is no number", "Add",
         sale("201", "2024-03-05", "KH-A", {{.spdm = "SP-1", .a1 = "ten", .a2 = "1"}}), 2, "保存失败！"},
        {"a missing price", "Add", sale("201", "2024-03-05", "KH-A", {{.spdm = "SP-1", .a1 = "1", .a2 = ""}}), 2,
         "保存失败！"},
        {"an invoice price that is no number", "Add",
         sale("201", "2024-03-05", "KH-A",
              {{.spdm = "SP-1", .a1 = "1", .a2 = "1", .invoiced = true, .a4 = "1", .a5 = "x"}}),
         2, "保存失败！"},
        {"an invoiced flag that is neither true nor false", "Add",
         R"({"djdate":"2024-03-05","xslx":"201","khdm":"KH-A",)"
         R"("Records":[{"spdm":"SP-1","a1":"1","a2":"1","a3":"maybe"}]})",
         2, "保存失败！"},
        {"a line statement that fails", "Add",
         sale("201", "2024-03-05", "KH-A",
              {{.spdm = "SP-1", .a1 = "1", .a2 = "1"}, {.spdm = "SP-3", .a1 = "1", .a2 = "1"}}),
         2, "保存失败！"},
        {"an unknown number", "Edit",
         R"({"djbh":"ZDXS-20240305-009","khdm":"KH-A","Records":[{"flag":"1","spdm":"SP-1","a1":"1","a2":"1"}]})", 1,
         "指定的记录不存在！"},
        {"an edit without customer", "Edit",
         R"({"djbh":"ZDXS-20240305-009","Records":[{"flag":"1","spdm":"SP-1","a1":"1","a2":"1"}]})", 2,
         "传入数据格式错误"},
        {"an edit without lines", "Edit", R"({"djbh":"ZDXS-20240305-009","khdm":"KH-A","Records":[]})", 2,
         "传入数据格式错误"},
    };
    // The requests run one after another on the same book with no reset between them, so a row
    // left by any of them shows up in the counts that follow.
    for (const auto& row : answers) expectAnswer(row);
    // The last prices and the remembered carrier are written beside the document, so they must be
    // undone with it.
    for (const char* table : {"t03a01", "t03a02", "t01a31", "t03a03"}) EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(pendingCostDate(), "<none>");

    // The first number of the day is still free.
    EXPECT_EQ(saved("Tp020101", sale("201", "2024-03-05", "KH-A", good)), "ZDXS-20240305-001");
}

TEST_F(SalesDocumentTest, AnEditIsSavedWholeOrNotAtAll) {
    const std::string number = saved("Tp020101", sale("201", "2024-03-05", "KH-A", threeLines()));
    const std::string other = saved("Tp020101", sale("201", "2024-03-05", "KH-B", threeLines()));
    // value gives the first row of the query, so mine and foreign are the first lines of their
    // documents in the order they were added.
    const std::string mine = value("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {number});
    const std::string foreign = value("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {other});
    // A snapshot of both documents, each line's key and quantity plus the heads' quantities and
    // amounts. It queries afresh on every call, and the inner ORDER BY keeps the lines in a steady
    // order.
    const auto stored = [&] {
        return value("SELECT group_concat(x, ';') FROM (SELECT mxguid || ':' || a1 AS x FROM t03a02 ORDER BY id)") +
               "|" + value("SELECT group_concat(a2 || '/' || a3, ';') FROM t03a01");
    };
    const std::string before = stored();
    // The first two requests put a valid step before the bad one, a change to quantity 99 and a
    // deletion, so an edit saved only up to its failure would alter the snapshot.
    const std::vector<testkit::Answer> answers = {
        {"an unknown line flag", "Edit",
         R"({"djbh":")" + number + R"(","khdm":"KH-A","Records":[{"flag":"2","mxguid":")" + mine +
             R"(","spdm":"SP-1","a1":"99","a2":"1"},{"flag":"5","spdm":"SP-1","a1":"1","a2":"1"}]})",
         2, "保存失败！"},
        {"a changed line of another document", "Edit",
         R"({"djbh":")" + number + R"(","khdm":"KH-A","Records":[{"flag":"3","mxguid":")" + mine +
             R"("},{"flag":"2","mxguid":")" + foreign + R"(","spdm":"SP-1","a1":"99","a2":"1"}]})",
         2, "保存失败！"},
        {"a changed line without its key", "Edit",
         R"({"djbh":")" + number + R"(","khdm":"KH-A","Records":[{"flag":"2","spdm":"SP-1","a1":"99","a2":"1"}]})", 2,
         "保存失败！"},
        {"every line deleted", "Edit",
         R"({"djbh":")" + number + R"(","khdm":"KH-A","Records":[)" + [&] {
             // Builds one deletion for each stored line, with a comma before every one but the
             // first. Each deletion would be allowed alone; together they would leave a head
             // without lines, which Edit refuses.
             std::string all;
             DataSet keys = rows("SELECT mxguid FROM t03a02 WHERE djbh = ?", {number});
             for (keys.first(); !keys.eof(); keys.next())
                 all += (all.empty() ? "" : ",") + std::string(R"({"flag":"3","mxguid":")") +
                        keys.field("mxguid").asString() + "\"}";
             return all;
         }() + "]}",
         2, "保存失败！"},
        {"a return's number", "Edit",
         R"({"djbh":"XSTH-20240305-001","khdm":"KH-A","Records":[{"flag":"1","spdm":"SP-1","a1":"1","a2":"1"}]})", 1,
         "指定的记录不存在！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    // Compared once after the whole series, so a change made by any of the refused edits is caught
    // here.
    EXPECT_EQ(stored(), before);

    // A line deleted with another document's key or with none deletes nothing.
    Json reply = edit(number, R"([{"flag":"3","mxguid":")" + foreign + R"("},{"flag":"3","mxguid":""},)"
                              R"({"flag":"1","spdm":"SP-3","a1":"1","a2":"1"}])");
    // A foreign key is treated differently by flag: under "2" it refuses the whole edit, under "3"
    // it is passed over and the rest is saved.
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t03a02", "djbh = ?", {other}), 3);
    // The three original lines plus the new SP-3.
    EXPECT_EQ(count("t03a02", "djbh = ?", {number}), 4);
    expectHeadAgreesWithLines(number);
}

TEST_F(SalesDocumentTest, AnInvoicedLineWithoutInvoiceFiguresIsStoredWhole) {
    // Each line lacks a different figure, a4 on the first and a6 on the second. A blank invoice
    // figure is accepted, whereas text that is no number refuses the save.
    const std::string number = saved(
        "Tp020101", sale("201", "2024-03-05", "KH-A",
                         {{.spdm = "SP-1", .a1 = "2", .a2 = "5", .invoiced = true, .a4 = "", .a5 = "6", .a6 = "0.13"},
                          {.spdm = "SP-2", .a1 = "1", .a2 = "7", .invoiced = true, .a4 = "1", .a5 = "8", .a6 = ""}}));
    EXPECT_EQ(count("t03a02", "djbh = ?", {number}), 2) << "no line is lost";
    // The blank quantity is stored as NULL, not 0, while the flag, the unit and the price 6 are
    // kept.
    EXPECT_EQ(value("SELECT printf('%d/%s/%s/%g', a3, kpdwdm, ifnull(a4, 'null'), a5) FROM t03a02 "
                    "WHERE spdm = 'SP-1'"),
              "1/KP-1/null/6");
    DataSet head = rows("SELECT a3, a4, a5 FROM t03a01 WHERE djbh = ?", {number});
    // 2×5 + 1×7 = 17.
    EXPECT_DOUBLE_EQ(head.field("a3").asFloat(), 17) << "both lines count in the amount";
    EXPECT_TRUE(head.field("a4").asBoolean());
    // 1×8 = 8; the first line has a price of 6 but no invoice quantity, so it adds nothing.
    EXPECT_DOUBLE_EQ(head.field("a5").asFloat(), 8) << "only the line with both invoice figures is invoiced";
    expectHeadAgreesWithLines(number);
}

TEST_F(SalesDocumentTest, LinesThatReceiptsOrBoxAndLotNumbersNameAreNotDeleted) {
    const std::string number = saved("Tp020101", sale("201", "2024-03-05", "KH-A", threeLines()));
    // Ordering by id gives the lines as they were added, which ties the three keys below to SP-1,
    // SP-2 and the second SP-1.
    DataSet keys = rows("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {number});
    const std::string settled = keys.field("mxguid").asString();
    keys.next();
    const std::string linked = keys.field("mxguid").asString();
    keys.next();
    const std::string free = keys.field("mxguid").asString();
    allocate("SK-1", settled, 10);
    // This quantity of 2 comes back as glsl of the second line when the document is loaded.
    ASSERT_TRUE(insert("t01a25", {{"djbh", number}, {"mxguid", linked}, {"a1", 2.0}}));

    // Flag "2" answers "1" when a receipt is allocated to the line. A "0" doesn't mean the line
    // can be deleted, as the linked line shows.
    EXPECT_EQ(callText("DoOthers", R"({"flag":"2","mxguid":")" + settled + R"("})"), "1");
    EXPECT_EQ(callText("DoOthers", R"({"flag":"2","mxguid":")" + linked + R"("})"), "0")
        << "the page asks about receipts only";
    EXPECT_EQ(list(R"({"djbh":")" + number + R"("})").find("Records")->at(1).S("glsl"), "2");

    for (const std::string& key : {settled, linked}) {
        SCOPED_TRACE(key);
        // The deletion is sent with a valid new line. If the edit were saved in part, the count
        // would be 4 or 2 instead of 3.
        const Json reply = edit(number, R"([{"flag":"3","mxguid":")" + key + R"("},)"
                                        R"({"flag":"1","spdm":"SP-3","a1":"1","a2":"1"}])");
        EXPECT_EQ(reply.I("ReturnCode"), 4) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "该记录已经被引用!");
        EXPECT_EQ(count("t03a02", "djbh = ?", {number}), 3) << "nothing of the edit is saved";
    }
    // Lines the request doesn't name stay as they are, so sending this one deletion leaves the
    // settled and the linked line in place.
    const Json reply = edit(number, R"([{"flag":"3","mxguid":")" + free + R"("}])");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t03a02", "djbh = ?", {number}), 2);
    expectHeadAgreesWithLines(number);
}

TEST_F(SalesDocumentTest, ThePagesHelpers) {
    // DoOthers chooses its answer by the fields present: under flag "0" a customer alone asks for
    // the carrier, and a drug with type and customer asks for the last prices.
    EXPECT_EQ(callText("DoOthers", R"({"flag":"0","khdm":"KH-A"})"), "") << "no carrier yet";
    // A distribution sale, so last prices exist under 202 and the same question under 201 finds
    // none.
    saved("Tp020101", sale("202", "2024-03-05", "KH-A", threeLines()));
    EXPECT_EQ(callText("DoOthers", R"({"flag":"0","khdm":"KH-A"})"), "顺丰");
    EXPECT_EQ(callText("DoOthers", R"({"flag":"0","khdm":"KH-B"})"), "");

    // Last prices of a drug for the customer under the type.
    Json reply = call("DoOthers", R"({"flag":"0","spdm":"SP-2","xslx":"202","khdm":"KH-A"})");
    ASSERT_EQ(records(reply).size(), 1u) << reply.dump();
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"a1", "10"}, {"kpdwdm", "KP-1"}, {"a2", "11"}}));
    reply = call("DoOthers", R"({"flag":"0","spdm":"SP-2","xslx":"201","khdm":"KH-A"})");
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    EXPECT_EQ(callText("DoOthers", R"({"spdm":"SP-2","khdm":"KH-A"})"), "") << "no type";
    EXPECT_EQ(callText("DoOthers", "{}"), "");

    // The costs from a date the page names; a date that is no date asks nothing.
    DjChangeRequest.clear();
    // The reply is empty either way; the effect shows only in the pending cost request.
    EXPECT_EQ(callText("DoOthers", R"({"flag":"1","djdate":"2024-02-02"})"), "");
    EXPECT_EQ(pendingCostDate(), "2024-02-02");
    DjChangeRequest.clear();
    EXPECT_EQ(callText("DoOthers", R"({"flag":"1","djdate":"someday"})"), "");
    EXPECT_EQ(pendingCostDate(), "<none>");
    EXPECT_EQ(callText("DoOthers", "not json"), "");

    // Published actions the module does not answer.
    for (const char* action : {"Delete", "GetSingle", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "") << action;

    // One document: unknown, not asked for properly, a return's number.
    reply = call("GetList", R"({"djbh":"ZDXS-19990101-001"})");
    // An unknown number is not an error: ReturnCode is 0, MSG a single space and Records an empty
    // object instead of an array. A request without djbh gets code 2.
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", " "}, {"Records", "{}"}}));
    reply = call("GetList", "{}");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "2"}, {"MSG", "传入数据格式错误"}, {"Records", "{}"}}));
}

TEST_F(SalesDocumentTest, AWarehouseThatIsACustomersStockShowsTheCustomer) {
    // The warehouse is given as KH-A while the sale goes to KH-B, so the name found in ckmc can
    // only come from the warehouse code.
    const std::string number =
        saved("Tp020101", sale("202", "2024-03-05", "KH-B", threeLines(), R"(,"ckdm":"KH-A")"));
    EXPECT_EQ(list(R"({"djbh":")" + number + R"("})").S("ckmc"), "北京医药");
}

// The per-document rules of terminal sales: a saved sale gets its accrual
// document, an edited one gets it again when the page asks, a deleted one
// loses it. Distribution sales are no source of the rules.
TEST_F(SalesDocumentTest, TheRulesFollowASavedAndADeletedSale) {
    // With ytsj "0" the rule runs per document; in the test after this one, "1" makes it monthly.
    // The empty khdm, spdm and zydm don't keep it from matching this sale.
    ASSERT_TRUE(insert("t05a10", {{"gzguid", "GZ-1"}, {"gzname", "每单提取"}, {"kmdm", "KM-YT"}, {"jsrdm", "ZY-1"},
                                  {"ytfs", "1"}, {"celj", 0}, {"ytsj", "0"}, {"yttype", "0"}, {"khdm", ""},
                                  {"spdm", ""}, {"zydm", ""}, {"ytdx", ""}, {"sdate", "2024-01-01"},
                                  {"edate", "2030-12-31"}, {"a1", ""}, {"zt", 1}}));
    // A single tier at 10 percent. With snum 0 and enum -1 it takes both amounts used here, 71 and
    // 321.
    ASSERT_TRUE(insert("t05a11", {{"gzguid", "GZ-1"}, {"mxguid", "GZ-1-T1"}, {"snum", 0.0}, {"enum", -1.0},
                                  {"ytbl", 10.0}}));
    // Returns -1 when the document has no accrual, so a missing row can't be mistaken for an
    // accrual of 0.
    const auto accrued = [&](const std::string& number) {
        DataSet d = rows("SELECT a1 FROM t05a12 WHERE gldjbh = ? AND gzguid = 'GZ-1'", {number});
        return d.isEmpty() ? -1.0 : d.field("a1").asFloat();
    };

    const std::string number = saved("Tp020101", sale("201", "2024-03-05", "KH-A", threeLines()));
    EXPECT_DOUBLE_EQ(accrued(number), 7.1) << "10% of 71";
    const std::string distribution = saved("Tp020101", sale("202", "2024-03-05", "KH-A", threeLines()));
    EXPECT_DOUBLE_EQ(accrued(distribution), -1);

    // An edit runs nothing by itself; the page's DoOthers runs the rules.
    const std::string key = value("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {number});
    // The first line becomes 110×2.5 = 275, and with the untouched 40 and 6 the amount is 321.
    ASSERT_EQ(edit(number, R"([{"flag":"2","mxguid":")" + key + R"(","spdm":"SP-1","a1":"110","a2":"2.5"}])")
                  .I("ReturnCode"),
              0);
    EXPECT_DOUBLE_EQ(accrued(number), 7.1);
    EXPECT_EQ(callText("DoOthers", R"({"djchange":true,"djbh":")" + number + R"(","xslx":"201"})"), "");
    EXPECT_DOUBLE_EQ(accrued(number), 32.1) << "10% of 321";
    // The second run replaces the accrual instead of adding another beside it.
    EXPECT_EQ(count("t05a12", "gzguid = 'GZ-1'"), 1);

    ASSERT_EQ(call("Tp0201", "Delete", R"({"djbh":")" + number + R"("})").I("ReturnCode"), 0);
    EXPECT_DOUBLE_EQ(accrued(number), -1);
    // Deleting the sale must take the accrual's rows in t05a13 along with its head in t05a12.
    EXPECT_EQ(count("t05a13", "djbh NOT IN (SELECT djbh FROM t05a12)"), 0);
}

// The rules commit with the sale, but a run of them that fails takes back
// only what it wrote: the sale is saved, the monthly rule's mark written
// before the failure is gone.
TEST_F(SalesDocumentTest, ASaleWhoseRulesFailIsSavedWithoutWhatTheRulesWrote) {
    // GZ-1 is the monthly rule here and GZ-0 the per-document one; the name GZ-1 stood for a
    // per-document rule in the test before.
    for (const char* timing : {"1", "0"}) {
        const std::string gzguid = std::string("GZ-") + timing;
        ASSERT_TRUE(insert("t05a10", {{"gzguid", gzguid}, {"kmdm", "KM-YT"}, {"ytfs", "1"}, {"celj", 0},
                                      {"ytsj", timing}, {"yttype", "0"}, {"sdate", "2024-01-01"},
                                      {"edate", "2030-12-31"}, {"zt", 1}}));
        ASSERT_TRUE(insert("t05a11", {{"gzguid", gzguid}, {"mxguid", gzguid + "-T1"}, {"snum", 0.0},
                                      {"enum", -1.0}, {"ytbl", 10.0}}));
    }
    // A first sale with everything in place proves that both rules do run; without it, the zero
    // counts at the end could simply mean that no rule applied.
    const std::string working = saved("Tp020101", sale("201", "2024-03-05", "KH-A", threeLines()));
    EXPECT_EQ(count("t05a12", "ywdjbh = ?", {working}), 1);
    // The monthly rule marks its period by the last day of the sale's month.
    EXPECT_EQ(count("t05a18", "gzguid = 'GZ-1' AND datetype = '2024-03-31'"), 1);

    // Without a number for the accrual documents the per-document rule fails
    // after the monthly rule marked its period again.
    ASSERT_TRUE(exec("DELETE FROM t05a18"));
    // Removes the numbering row of type 1001, so no accrual document can get a number, while sales
    // still draw theirs.
    ASSERT_TRUE(exec("DELETE FROM t01a24 WHERE djtypebh = '1001'"));
    // The date lies in the same month as the first sale; the marks were emptied above, so the
    // monthly rule has March to mark again.
    const std::string failing = saved("Tp020101", sale("201", "2024-03-06", "KH-A", threeLines()));
    EXPECT_EQ(count("t03a02", "djbh = ?", {failing}), 3);
    // The head still carries its full amount, so undoing the rules' writes has not reached back
    // into the sale.
    EXPECT_DOUBLE_EQ(rows("SELECT a3 FROM t03a01 WHERE djbh = ?", {failing}).field("a3").asFloat(), 71);
    EXPECT_EQ(count("t05a12", "ywdjbh = ?", {failing}), 0);
    // The whole table is counted: it was emptied before this sale, so any row in it would come
    // from the failed run.
    EXPECT_EQ(count("t05a18"), 0);
}

}  // namespace
