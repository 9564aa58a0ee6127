// Purchase returns driven through the dispatch as the return page calls
// them, against receipts entered through the receipt module and shown by the
// purchase list: the head always agreeing with its stored lines, the page's
// invoice keys and line flags, and the saves that must leave nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Each test starts from one supplier, warehouse, staff member, invoicing unit and three drugs
// under fixed codes, so requests can name them literally. The helpers build the page's requests
// and read the tables directly, which checks what was stored apart from what the module answers.
class PurchaseReturnTest : public testkit::ModuleTest {
protected:
    // A call without a class name goes to Tp010102; the other two packages are needed because
    // tests also call the receipt module Tp010101 and the purchase list Tp0101.
    PurchaseReturnTest() : ModuleTest("Tp010102", {"Plug_p010102", "Plug_p010101", "Plug_p0101"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // The pending cost request lives outside the fixture, so one left by an earlier test would
        // make the later checks on peek() meaningless.
        DjChangeRequest.clear();
        // Names go in encrypted because the module decrypts them when it fills the name columns of
        // GetList; codes stay plain.
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-1"}, {"a2", "001"}, {"a3", enc("华东医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"a3", enc("张三")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a07", {{"kpdwdm", "KP-1"}, {"a3", enc("华东开票")}, {"a10", 0.13}, {"zt", 1}}));
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}, {"SP-3", "头孢"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));
        // The cash account is not inserted here but looked up by its number, as its kmdm is not a
        // fixed value. Requests write it as <cash>, which is replaced from keys before the module
        // sees it.
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    }
    void TearDown() override {
        DjChangeRequest.clear();
        ModuleTest::TearDown();
    }

    // A return of two lines: 3 x 2.5 of SP-1 without invoice, 1 x 10 of SP-2
    // with an invoice of 11; 5 received into the cash account.
    static std::string returnRequest(const std::string& date, const std::string& extraHead = "") {
        // The first line sends invoice keys although a3 is false, and the head names a foreign
        // operator: both must be ignored. No sfkdate is sent, so the save has to supply it. An
        // extraHead must begin with its own comma, because it follows the a9 member directly.
        return R"({"djdate":")" + date +
               R"(","ckdm":"CK-1","gysdm":"GYS-1","zydm":"ZY-1","kmdm":"<cash>","a5":"5","czydm":"SOMEONE-ELSE",)"
               R"("a9":"破损退回")" +
               extraHead +
               R"(,"Records":[{"spdm":"SP-1","a1":"3","a2":"2.5","a3":"false","tpsl":"9","tpdj":"9","tpje":"81"},)"
               R"({"spdm":"SP-2","a1":"1","a2":"10","a3":"True","kpdwdm":"KP-1","tpsl":"1","tpdj":"11","tpje":"11","fpsl":"0.13"}]})";
    }

    // The head's totals as its stored lines give them, and the product list.
    void expectHeadAgreesWithLines(const std::string& number) {
        SCOPED_TRACE(number);
        // Recomputes the sums from the stored lines instead of trusting the module's own total
        // expressions. With no lines left, total() still gives 0.0 and the ifnull calls give 0 and
        // an empty list, so the check also holds for an empty document. The inner ORDER BY id puts
        // the product list in line order.
        DataSet lines = rows(
            "SELECT total(a1) AS q, total(a1 * a2) AS amount, total(CASE WHEN a3 THEN a6 ELSE 0 END) AS inv, "
            "ifnull(max(a3), 0) AS invoiced, ifnull((SELECT group_concat(spdm, '\\') FROM (SELECT spdm FROM t02a02 "
            "WHERE djbh = ?1 ORDER BY id)), '') AS list FROM t02a02 WHERE djbh = ?1",
            {number});
        DataSet head = rows("SELECT a2, a4, a8, a7, a1 FROM t02a01 WHERE djbh = ?", {number});
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the field reads
        // below from running without a head row.
        ASSERT_EQ(head.recordCount(), 1u);
        EXPECT_DOUBLE_EQ(head.field("a2").asFloat(), lines.field("q").asFloat());
        EXPECT_DOUBLE_EQ(head.field("a4").asFloat(), lines.field("amount").asFloat());
        EXPECT_DOUBLE_EQ(head.field("a8").asFloat(), lines.field("inv").asFloat());
        EXPECT_EQ(head.field("a7").asBoolean(), lines.field("invoiced").asInteger() == 1);
        EXPECT_EQ(head.field("a1").asString(), lines.field("list").asString());
    }

    // Sends neither a5 nor kmdm, so the receiving account is not checked on these edits. The date
    // defaults to the day most returns here are entered on; pass another to move the document.
    Json editRequest(const std::string& number, const std::vector<Json>& lines, const std::string& date = "2024-03-10") {
        Json request = Json::parse(R"({"djbh":")" + number + R"(","djdate":")" + date +
                                   R"(","ckdm":"CK-1","gysdm":"GYS-1","zydm":"ZY-1","a9":"改过"})")
                           .value();
        Json& records = request["Records"];
        // Set to an array even when there are no lines, since Edit rejects a request that lacks
        // the Records member.
        records = Json::array();
        for (const auto& line : lines) records.push_back(line);
        return request;
    }

    DataSet snapshot() {
        // The left join keeps a head whose lines are gone, and the order by both ids makes two
        // snapshots comparable as text. Receipts are included too. A change in a column not
        // selected here goes unnoticed.
        return rows("SELECT h.djbh, h.a1, h.a2, h.a4, h.a8, h.djdate, l.mxguid, l.a1 AS q, l.a2 AS p "
                    "FROM t02a01 h LEFT JOIN t02a02 l ON l.djbh = h.djbh ORDER BY h.id, l.id");
    }
    static std::string text(DataSet ds) {
        std::string out;
        for (ds.first(); !ds.eof(); ds.next())
            for (int c = 0; c < ds.fieldCount(); ++c) out += ds.field(c).asString() + "|";
        return out;
    }
};

TEST_F(PurchaseReturnTest, AReturnAgainstAReceiptLivesFromAddThroughEditToTheListsDelete) {
    // The receipt is worth 10 x 2.5 + 4 x 10 = 65 for a quantity of 14, the figures the purchase
    // list is checked against further down.
    Json reply = call("Tp010101", "Add",
                      R"({"djbh":"2024-03-05","djdate":"2024-03-05","gysdm":"GYS-1","ckdm":"CK-1","Records":[)"
                      R"({"spdm":"SP-1","a1":"10","a2":"2.5"},{"spdm":"SP-2","a1":"4","a2":"10","a3":"1",)"
                      R"("kpdwdm":"KP-1","a4":"4","a5":"11","a8":"0.13"}]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // Cleared so that a request found after the next Add can only come from the return.
    DjChangeRequest.clear();

    reply = call("Add", returnRequest("2024-03-10"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "保存成功！");
    const std::string number = reply.S("djbh");
    // The number carries the return's date and a counter, here the first of that day.
    EXPECT_EQ(number, "CGTH-20240310-001");
    EXPECT_EQ(reply.S("id"), value("SELECT id FROM t02a01 WHERE djbh = ?", {number}));
    expectHeadAgreesWithLines(number);
    // 3 x 2.5 + 1 x 10 = 17.5; the invoice amount of 11 does not enter it.
    EXPECT_EQ(value("SELECT a4 FROM t02a01 WHERE djbh = ?", {number}), "17.5");
    EXPECT_EQ(value("SELECT a1 FROM t02a01 WHERE djbh = ?", {number}), "SP-1\\SP-2");
    EXPECT_EQ(value("SELECT spdm FROM t02a01 WHERE djbh = ?", {number}), "SP-1");
    // The operator is the logged-in one despite the SOMEONE-ELSE sent, and the day of the money
    // falls back to the return's date because 5 was received and no sfkdate given.
    EXPECT_EQ(value("SELECT djtypebh || '|' || czydm || '|' || sfkdate FROM t02a01 WHERE djbh = ?", {number}),
              std::string("102|") + testkit::kAdminCode + "|2024-03-10");
    EXPECT_EQ(dec(value("SELECT a9 FROM t02a01 WHERE djbh = ?", {number})), "破损退回");
    // Only the invoiced line keeps its invoice columns.
    EXPECT_EQ(value("SELECT ifnull(kpdwdm, '-') || '|' || ifnull(a4, 'null') || '|' || ifnull(a6, 'null') "
                    "FROM t02a02 WHERE spdm = 'SP-1' AND djbh = ?",
                    {number}),
              "|null|null");
    // Shows the mapping of the page's keys: tpsl to a4, tpdj to a5, tpje to a6 and fpsl to a8.
    EXPECT_EQ(value("SELECT kpdwdm || '|' || a4 || '|' || a5 || '|' || a6 || '|' || a8 FROM t02a02 "
                    "WHERE spdm = 'SP-2' AND djbh = ?",
                    {number}),
              "KP-1|1.0|11.0|11.0|0.13");
    EXPECT_EQ(count("t01a31", "djtypebh = '102'"), 0) << "a return records no last prices";
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-03-10");

    // The purchase list counts the return negative.
    reply = call("Tp0101", "GetList", R"({"page":1,"Rows":20,"sdate":"2024-03-01","edate":"2024-03-31"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.I("total"), 2);
    // 65 less 17.5 leaves 47.5, and 14 less 4 leaves a quantity of 10.
    EXPECT_DOUBLE_EQ(reply.D("a4"), 65.0 - 17.5);
    EXPECT_DOUBLE_EQ(reply.D("a2"), 14.0 - 4.0);

    // Loaded for the form: every line flagged as changed, names and head
    // values beside them.
    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    auto lines = records(reply);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(reply.I("Total"), 2);
    // The query answers flag 1 for each line, which Edit reads as "changed", so lines sent back
    // untouched become updates and not inserts.
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(column(reply, "spmc"), (std::vector<std::string>{"阿莫西林", "布洛芬"}));
    EXPECT_EQ(column(reply, "b3"), (std::vector<std::string>{"7.5", "10"}));
    // No box or lot numbers exist yet, and total() over no rows gives 0 rather than null.
    EXPECT_EQ(column(reply, "glsl"), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(lines[1].S("kpdwmc"), "华东开票");
    EXPECT_EQ(lines[1].S("tpje"), "11");
    EXPECT_EQ(lines[0].S("cz"), "\u3000");
    for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>>{
             {"djbh", number}, {"gysmc", "华东医药"}, {"ckmc", "总仓"}, {"zymc", "张三"}, {"zhmc", "现金"},
             {"czymc", testkit::kAdminName}, {"a9", "破损退回"}, {"djdate", "2024-03-10"}, {"a5", "5"}})
        EXPECT_EQ(reply.S(key), expected) << key;

    // The loaded lines sent back as they are rewrite the same document.
    for (auto& line : lines) {
        // GetList answers the line's quantity and price as b1 and b2, since a1 and a2 name head
        // columns; Edit reads them as a1 and a2, so they are copied over as the page would.
        line.set("a1", line.S("b1"));
        line.set("a2", line.S("b2"));
    }
    // StoredLine keeps the invoice only for the text "true", so the mark is set explicitly,
    // whatever form the loaded value has.
    lines[1].set("a3", "true");
    reply = call("Edit", editRequest(number, lines).dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("djbh"), number);
    // An unchanged amount shows the lines were updated in place; inserting them again would have
    // doubled it to 35.
    EXPECT_EQ(value("SELECT a4 FROM t02a01 WHERE djbh = ?", {number}), "17.5");

    // Then: the first line changed, the second deleted, a new one added that
    // sends invoice keys without being invoiced; the date moves.
    lines[0].set("a1", "4");
    lines[1].set("flag", "2");
    // Here a3 is "1", which does not count as invoiced, so the 200 sent as tpje must be dropped.
    lines.push_back(Json::parse(R"({"flag":"0","spdm":"SP-3","a1":"2","a2":"100","a3":"1","tpje":"200"})").value());
    // Flag 9 matches no branch in Edit, so the line is skipped without failing the save; storing
    // it would add 99 x 99 = 9801 to the amount.
    lines.push_back(Json::parse(R"({"flag":"9","spdm":"SP-2","a1":"99","a2":"99"})").value());
    reply = call("Edit", editRequest(number, lines, "2024-03-12").dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    expectHeadAgreesWithLines(number);
    EXPECT_EQ(count("t02a02", "djbh = ?", {number}), 2);
    // 4 x 2.5 + 2 x 100 = 210. With the invoiced line deleted, the flag and the invoiced amount
    // fall back to 0. The document keeps its number although its date moved.
    EXPECT_EQ(value("SELECT a1 || '|' || a4 || '|' || a7 || '|' || a8 || '|' || djdate FROM t02a01 WHERE djbh = ?",
                    {number}),
              "SP-1\\SP-3|210.0|0|0.0|2024-03-12");
    EXPECT_EQ(value("SELECT a3 || ifnull(a6, 'null') FROM t02a02 WHERE spdm = 'SP-3'"), "0null");
    EXPECT_EQ(dec(value("SELECT a9 FROM t02a01 WHERE djbh = ?", {number})), "改过");
    EXPECT_EQ(value("SELECT czydm FROM t02a01 WHERE djbh = ?", {number}), testkit::kAdminCode);

    // Every line deleted: an empty head.
    lines = records(call("GetList", R"({"djbh":")" + number + R"("})"));
    ASSERT_EQ(lines.size(), 2u);
    for (auto& line : lines) line.set("flag", "2");
    reply = call("Edit", editRequest(number, lines).dump());
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // The head outlives its last line: sums become 0.0, while the product list and first product
    // become empty text, not null.
    EXPECT_EQ(value("SELECT a2 || '|' || a4 || '|' || a1 || '|' || spdm || '|' || a7 || '|' || a8 FROM t02a01 "
                    "WHERE djbh = ?",
                    {number}),
              "0.0|0.0|||0|0.0");

    // The purchase list deletes the return.
    reply = call("Tp0101", "Delete", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t02a01", "djtypebh = '102'"), 0);
}

TEST_F(PurchaseReturnTest, OnlyALineMarkedTrueIsInvoiced) {
    // Case does not matter and a JSON true reads as "true", but "1" and "yes" do not count. The
    // last case sends no a3 at all; its a4 is a column name of the table, not a key the module
    // reads.
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"("a3":"True")", true}, {R"("a3":"TRUE")", true}, {R"("a3":true)", true}, {R"("a3":"false")", false},
        {R"("a3":"1")", false},   {R"("a3":"yes")", false}, {R"("a4":"1")", false},
    };
    for (const auto& [member, invoiced] : cases) {
        SCOPED_TRACE(member);
        // The invoice keys are complete in every case, so a3 alone decides whether they are
        // stored.
        const Json reply = call("Add", R"({"djdate":"2024-03-10","ckdm":"CK-1","gysdm":"GYS-1","Records":[{)" + member +
                                           R"(,"spdm":"SP-1","a1":"1","a2":"2","kpdwdm":"KP-1","tpsl":"1",)"
                                           R"("tpdj":"3","tpje":"3","fpsl":"0.13"}]})");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const std::string number = reply.S("djbh");
        EXPECT_EQ(value("SELECT a3 || '|' || ifnull(kpdwdm, '') || '|' || ifnull(a5, '') FROM t02a02 WHERE djbh = ?",
                        {number}),
                  invoiced ? "1|KP-1|3.0" : "0||");
        EXPECT_EQ(value("SELECT a7 || '|' || a8 FROM t02a01 WHERE djbh = ?", {number}),
                  invoiced ? "1|3.0" : "0|0.0");
    }
}

TEST_F(PurchaseReturnTest, ARefusedSaveLeavesNothingAndGivesItsNumberBack) {
    // Lets the database itself refuse a line, which no check in the module would catch. The case
    // using it puts a good SP-1 line first, so that one must be rolled back.
    ASSERT_TRUE(exec("CREATE TRIGGER refuse_sp3 BEFORE INSERT ON t02a02 WHEN NEW.spdm = 'SP-3' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // An unfinished object ending in a comma; each case adds its own members and the closing
    // brace.
    const std::string head = R"({"djdate":"2024-03-10","ckdm":"CK-1","gysdm":"GYS-1",)";
    // Requests wrong in shape, such as a missing Records or an impossible date, get the format
    // message, while an empty Records or a bad line value gets "save failed". The date is checked
    // before the lines, which is why the 30 February case may send an empty list.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
        {"no warehouse", "Add", R"({"djdate":"2024-03-10","gysdm":"GYS-1","Records":[]})", 2, "传入数据格式错误"},
        {"a date that is no date", "Add", R"({"djdate":"2024-02-30","ckdm":"CK-1","gysdm":"GYS-1","Records":[]})", 2,
         "传入数据格式错误"},
        {"no lines member", "Add", head + R"("a9":""})", 2, "传入数据格式错误"},
        {"no lines", "Add", head + R"("Records":[]})", 2, "保存失败！"},
        {"a quantity that is no number", "Add", head + R"("Records":[{"spdm":"SP-1","a1":"ten","a2":"1"}]})", 2,
         "保存失败！"},
        {"no price", "Add", head + R"("Records":[{"spdm":"SP-1","a1":"1","a2":""}]})", 2, "保存失败！"},
        {"an invoice amount that is no number", "Add",
         head + R"("Records":[{"spdm":"SP-1","a1":"1","a2":"1","a3":"true","tpje":"x"}]})", 2, "保存失败！"},
        {"an invoice quantity the table cannot take", "Add",
         head + R"("Records":[{"spdm":"SP-1","a1":"1","a2":"1","a3":"true","tpje":"1","tpsl":"x"}]})", 2,
         "保存失败！"},
        {"a line the database refuses", "Add",
         head + R"("Records":[{"spdm":"SP-1","a1":"1","a2":"1"},{"spdm":"SP-3","a1":"1","a2":"1"}]})", 2,
         "保存失败！"},
        {"money received without its account", "Add",
         head + R"("a5":"20","Records":[{"spdm":"SP-1","a1":"1","a2":"1"}]})", 2, "请选择收款账户！"},
        {"money received into no account of the chart", "Add",
         head + R"("a5":"20","kmdm":"NO-SUCH","Records":[{"spdm":"SP-1","a1":"1","a2":"1"}]})", 2,
         "请选择收款账户！"},
        {"an unknown number", "Edit",
         R"({"djbh":"CGTH-20240310-009","djdate":"2024-03-10","ckdm":"CK-1","gysdm":"GYS-1","Records":[]})", 1,
         "指定的记录不存在！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t02a01"), 0);
    EXPECT_EQ(count("t02a02"), 0);
    EXPECT_FALSE(DjChangeRequest.peek());

    // Several refused saves had already drawn a number, as Add takes it before storing the lines.
    // Getting 001 now shows it was released with the rollback.
    const Json reply = call("Add", returnRequest("2024-03-10"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("djbh"), "CGTH-20240310-001");
}

TEST_F(PurchaseReturnTest, AnEditThatCannotBeStoredChangesNothing) {
    const std::string number = call("Add", returnRequest("2024-03-10")).S("djbh");
    const std::string other = call("Add", returnRequest("2024-03-11")).S("djbh");
    ASSERT_FALSE(number.empty());
    const std::string first = value("SELECT mxguid FROM t02a02 WHERE djbh = ? ORDER BY id", {number});
    // A valid line key that belongs to the second return, used below to show that an edit reaches
    // only lines of its own document.
    const std::string foreign = value("SELECT mxguid FROM t02a02 WHERE djbh = ? ORDER BY id", {other});
    ASSERT_EQ(call("Tp010101", "Add",
                   R"({"djbh":"2024-03-05","djdate":"2024-03-05","gysdm":"GYS-1","Records":[)"
                   R"({"spdm":"SP-1","a1":"1","a2":"1"}]})")
                  .I("ReturnCode"),
              0);
    const std::string receipt = value("SELECT djbh FROM t02a01 WHERE djtypebh = '101'");
    // Box or lot numbers now name the first line, which is what makes its deletion refused with
    // code 4. This must precede the snapshot, along with the rest of the setup.
    ASSERT_TRUE(insert("t01a25", {{"djbh", number}, {"mxguid", first}, {"a1", 1.0}}));
    const std::string before = text(snapshot());

    auto line = [](const std::string& json) { return Json::parse(json).value(); };
    struct Case {
        const char* what;
        Json request;
        int code;
        std::string message;
    };
    // In the second case a valid change to quantity 7 comes before the failing line, so it must be
    // undone as well. The receipt's number exists but has another type, so it is answered as not
    // found. The malformed date is rejected before the document is looked up.
    const std::vector<Case> cases = {
        {"a changed line whose quantity is no number",
         editRequest(number, {line(R"({"flag":"1","mxguid":")" + first + R"(","spdm":"SP-1","a1":"x","a2":"1"})")}),
         2, "保存失败！"},
        {"a new line without price, after a good change",
         editRequest(number, {line(R"({"flag":"1","mxguid":")" + first + R"(","spdm":"SP-1","a1":"7","a2":"1"})"),
                              line(R"({"flag":"0","spdm":"SP-2","a1":"1"})")}),
         2, "保存失败！"},
        {"a line of another return",
         editRequest(number, {line(R"({"flag":"1","mxguid":")" + foreign + R"(","spdm":"SP-1","a1":"7","a2":"1"})")}),
         2, "保存失败！"},
        {"a deleted line that box and lot numbers name",
         editRequest(number, {line(R"({"flag":"2","mxguid":")" + first + R"("})")}), 4, "该记录已经被引用!"},
        {"a receipt's number", editRequest(receipt, {}), 1, "指定的记录不存在！"},
        {"a date that is no date", editRequest(number, {}, "2024-3-x"), 2, "传入数据格式错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = call("Edit", c.request.dump());
        EXPECT_EQ(reply.I("ReturnCode"), c.code) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), c.message);
        // Compared after each case with the same starting state, so a case that leaves something
        // behind is named by its trace.
        EXPECT_EQ(text(snapshot()), before);
    }
}

TEST_F(PurchaseReturnTest, SmallerActions) {
    const std::string number = call("Add", returnRequest("2024-03-10")).S("djbh");
    // Drops the request that Add itself made, leaving only what DoOthers asks for.
    DjChangeRequest.clear();
    EXPECT_EQ(callText("DoOthers", R"({"djdate":"2024-02-01"})"), "");
    ASSERT_TRUE(DjChangeRequest.peek());
    EXPECT_EQ(DjChangeRequest.peek()->fromDate, "2024-02-01");
    DjChangeRequest.clear();
    // A missing date, unreadable JSON and a text that is no date all stay silent: empty answer, no
    // request.
    for (const char* request : {"{}", "not json", R"({"djdate":"someday"})"}) {
        EXPECT_EQ(callText("DoOthers", request), "") << request;
        EXPECT_FALSE(DjChangeRequest.peek()) << request;
    }

    // Box and lot numbers given for a line show as its linked quantity.
    const std::string first = value("SELECT mxguid FROM t02a02 WHERE djbh = ? ORDER BY id", {number});
    // Two rows for one line add up, 1 + 2 = 3, while the second line stays at 0.
    ASSERT_TRUE(insert("t01a25", {{"djbh", number}, {"mxguid", first}, {"a1", 1.0}}));
    ASSERT_TRUE(insert("t01a25", {{"djbh", number}, {"mxguid", first}, {"a1", 2.0}}));
    const Json reply = call("GetList", R"({"djbh":")" + number + R"("})");
    EXPECT_EQ(column(reply, "glsl"), (std::vector<std::string>{"3", "0"}));

    // An unknown number is an empty result with code 0, not an error; an empty number counts as a
    // missing required key and gives code 2.
    const std::vector<testkit::Answer> answers = {
        {"an unknown number", "GetList", R"({"djbh":"CGTH-19990101-001"})", 0, "没有信息返回"},
        {"no number", "GetList", R"({"djbh":""})", 2, "传入数据格式错误"},
    };
    // With nothing found, Records is an empty object and not an empty array.
    EXPECT_EQ(expectAnswer(answers[0]).S("Records"), "{}");
    expectAnswer(answers[1]);
    // These actions are not in the module's serves list, so they answer with empty text.
    for (const char* action : {"Delete", "GetSingle", "MakeBH", "CheckBH"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace
