// The receipt document through the dispatch: a customer's open items over
// sales, adjustments and openings; a receipt with a discount and salesman
// shares saved, edited and deleted, with the open items and the sales list
// following each step; lines and shares kept within their receipt; bad
// requests leaving nothing stored.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "modules/receivables/p020301/tests/receivables_book.h"
#include "testkit/plan_watch.h"

using namespace orvo;
using namespace orvo::receivablestest;

namespace {

// A key as the book compares keys: ASCII letters without regard to case.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class ReceiptTest : public ReceivablesBook {
protected:
    ReceiptTest()
        : ReceivablesBook("Tp020301", {"Plug_p020301", "Plug_p0203", "Plug_p0202", "Plug_p020302", "Plug_p0201",
                                       "Plug_p020101", "Plug_p020102"}) {}

    // Everything KH-A owes before any receipt.
    std::map<std::string, double> untouched() const {
        return {{"Q1-L", 30}, {s1a, 20}, {s1b, 20}, {s2a, 60}, {"J1-L", 15}, {"J2-L", -5}};
    }

    std::int64_t stored(const std::string& table, const std::string& receipt) {
        return count(table, "djbh = ?", {receipt});
    }
};

TEST_F(ReceiptTest, OpenItemsComeFromSalesAdjustmentsAndOpenings) {
    // Neither an item of a type the book does not name nor an opening entry
    // without a price is ever open.
    ASSERT_TRUE(insert("t03a07", {{"djbh", "J9"}, {"djtypebh", "399"}, {"djdate", "2024-01-01"}, {"khdm", "KH-A"},
                                  {"mxguid", "J9-L"}, {"a3", 99.0}}));
    ASSERT_TRUE(insert("t01a18", {{"jldm", "Q9-L"}, {"djbh", "Q9"}, {"djtypebh", "002"}, {"khdm", "KH-A"},
                                  {"a5", 3.0}, {"a6", "2023-12-30"}}));

    const Json reply = call("GetList", R"({"cztype":"1","khdm":"KH-A"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    // By the date of the item's document; the return is no item.
    EXPECT_EQ(column(reply, "xsmxguid"), (std::vector<std::string>{"Q1-L", s1a, s1b, s2a, "J1-L", "J2-L"}));
    const auto items = records(reply);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_TRUE(hasMembers(items[0], {{"xsdjbh", "Q1"}, {"xsdjtypebh", "002"}, {"ywlx", "应收期初"}, {"xsje", "30"},
                                      {"dj", "10"}, {"ypzsl", "3"}, {"wsk", "30"}, {"spmc", "布洛芬"},
                                      {"glxsymc", "李四"}}));
    EXPECT_TRUE(hasMembers(items[1], {{"xsdjbh", s1}, {"xsdjtypebh", "201"}, {"ywlx", "终端销售单"}, {"khmc", "北京医药"},
                                      {"glxsy", "ZY-1"}, {"glxsymc", "张三"}, {"spdm", "SP-1"}, {"spmc", "阿莫西林"},
                                      {"ypzsl", "10"}, {"dj", "2"}, {"xsje", "20"}, {"wsk", "20"}, {"bcsk", "0"},
                                      {"bcyh", "0"}, {"cz", "\u3000"}, {"del", ""}, {"records", ""}}));
    // An increase at its amount and per piece; a decrease negative.
    EXPECT_TRUE(hasMembers(items[4], {{"ywlx", "应收款增加"}, {"xsje", "15"}, {"dj", "7.5"}, {"ypzsl", "2"}}));
    EXPECT_TRUE(hasMembers(items[5], {{"ywlx", "应收款减少"}, {"xsje", "-5"}, {"wsk", "-5"}, {"dj", "0"}, {"ypzsl", "0"}}));
    // The page's head: the customer and the operator who is logged in.
    EXPECT_EQ(reply.S("khdm"), "KH-A");
    EXPECT_EQ(reply.S("khmc"), "北京医药");
    EXPECT_EQ(reply.S("czydm"), testkit::kAdminCode);
    EXPECT_EQ(reply.S("czymc"), testkit::kAdminName);
    EXPECT_EQ(reply.S("djzje"), "");

    // Another customer's items only; a customer without items.
    EXPECT_EQ(openItems("KH-B"), (std::map<std::string, double>{{s3a, 10}}));
    const Json none = call("GetList", R"({"cztype":"1","khdm":"KH-C"})");
    EXPECT_EQ(none.S("MSG"), "没有信息返回");
    EXPECT_EQ(none.S("Records"), "{}");
}

TEST_F(ReceiptTest, OpenAmountsFollowEveryReceiptToTheCent) {
    // S2's line of 60: 30 received and 10 discount leave 20 open; 20 more
    // close it; 30 instead leaves -10, which is still shown.
    savedReceipt("2024-03-01", "KH-A", {{s2, "202", s2a, "30", "10"}});
    EXPECT_EQ(openItems("KH-A")[s2a], 20);
    const std::string second = savedReceipt("2024-03-02", "KH-A", {{s2, "202", s2a, "20"}});
    EXPECT_EQ(openItems("KH-A").count(s2a), 0u);
    ASSERT_EQ(call("Tp0203", "Delete", R"({"djbh":")" + second + R"("})").I("ReturnCode"), 0);
    EXPECT_EQ(openItems("KH-A")[s2a], 20);
    savedReceipt("2024-03-02", "KH-A", {{s2, "202", s2a, "30"}});
    EXPECT_EQ(openItems("KH-A")[s2a], -10);
    // A decrease is settled by a negative amount.
    savedReceipt("2024-03-03", "KH-A", {{"J2", "302", "J2-L", "-5"}});
    EXPECT_EQ(openItems("KH-A").count("J2-L"), 0u);

    // Amounts whose binary forms do not add up exactly still close an item:
    // 3 x 0.1 received as 0.3.
    const std::string s4 =
        saved("Tp020101", salestest::SalesBook::sale("201", "2024-04-01", "KH-C", {{.spdm = "SP-1", .a1 = "3",
                                                                                      .a2 = "0.1"}}));
    const std::string item = value("SELECT mxguid FROM t03a02 WHERE djbh = ?", {s4});
    savedReceipt("2024-04-02", "KH-C", {{s4, "201", item, "0.3"}});
    EXPECT_TRUE(openItems("KH-C").empty());
}

TEST_F(ReceiptTest, EachOpenItemReadsOnlyItsOwnAllocations) {
    // What an item received is kept beside it: a sales document's lines are
    // read with their sums by the document's number, an adjustment or an
    // opening finds its own by its whole key. Summed again from the
    // allocations by each item's document and key, a customer's every item
    // would search the allocations' text keys; walked from the kept sums,
    // the list would read every customer's.
    savedReceipt("2024-03-01", "KH-A", {{s1, "201", s1a, "5"}, {s1, "201", s1b, "7"}});
    testkit::PlanWatch watch(ORVO_BaseDB->Connection());
    EXPECT_EQ(openItems("KH-A")[s1a], 15);
    EXPECT_EQ(openItems("KH-A")[s1b], 13);
    EXPECT_TRUE(watch.plansReading({"t03a05"}).empty());
    const auto plans = watch.plansReading({"receivable_item_sums"});
    ASSERT_FALSE(plans.empty());
    for (const auto& plan : plans) {
        int byDocument = 0, byKey = 0;
        for (const auto& step : plan.steps) {
            byDocument += step.find("SEARCH x USING PRIMARY KEY (djbh=? AND source=?)") != std::string::npos;
            byKey += step.find("SEARCH x USING PRIMARY KEY (djbh=? AND source=? AND id=?)") != std::string::npos;
        }
        EXPECT_EQ(byDocument, 1) << plan.text();  // the sales lines, from their heads
        EXPECT_EQ(byKey, 2) << plan.text();       // the adjustments, the openings
        EXPECT_EQ(plan.text().find("SCAN x"), std::string::npos) << plan.text();
        EXPECT_NE(plan.text().find("SEARCH a USING INDEX t03a01_khdm (khdm=?)"), std::string::npos) << plan.text();
    }
}

// Every item's received amount and discount are kept beside it: they follow
// every write of the allocations and of the three kinds of item, each value
// as the allocations of the item's own document and key add up (the keys
// compared without regard to case, as everywhere), one kept row for each
// item and none for anything else.
TEST_F(ReceiptTest, ReceivedAmountsFollowEveryWrite) {
    const std::vector<testkit::SqlWrite> writes = {
        {"allocations to a sales line, an adjustment and an opening",
         "INSERT INTO t03a05 (mxguid, djbh, xsdjbh, djtypebh, xsmxguid, a2, a3) VALUES "
         "('A-1', 'SK-9', ?1, '201', ?2, 1.5, 12.25), ('A-2', 'SK-9', 'J1', '301', 'J1-L', NULL, 4), "
         "('A-3', 'SK-9', 'Q1', '002', 'Q1-L', 0.5, 3), ('A-4', 'SK-9', ?1, '201', ?2, 0.1, 0.2)",
         {s1, s1a}},
        {"an allocation naming its item in other case", "INSERT INTO t03a05 (mxguid, djbh, xsdjbh, xsmxguid, a3) "
                                                        "VALUES ('A-5', 'SK-9', 'j2', 'j2-l', -2)", {}},
        {"an allocation's amounts changed", "UPDATE t03a05 SET a3 = 7.5, a2 = NULL WHERE mxguid = 'A-1'", {}},
        {"an allocation moved to another item", "UPDATE t03a05 SET xsmxguid = ? WHERE mxguid = 'A-4'", {s1b}},
        {"an allocation moved to another document only", "UPDATE t03a05 SET xsdjbh = ? WHERE mxguid = 'A-3'", {s2}},
        {"and back to its item with other amounts",
         "UPDATE t03a05 SET xsdjbh = 'Q1', a2 = 2, a3 = 9 WHERE mxguid = 'A-3'", {}},
        {"an allocation deleted", "DELETE FROM t03a05 WHERE mxguid = 'A-2'", {}},
        {"a line given another key", "UPDATE t03a02 SET mxguid = 'S1-NEW' WHERE mxguid = ?", {s1a}},
        {"and its key back", "UPDATE t03a02 SET mxguid = ? WHERE mxguid = 'S1-NEW'", {s1a}},
        {"a document's lines renumbered away", "UPDATE t03a02 SET djbh = 'XS-MOVED' WHERE djbh = ?", {s1}},
        {"and back", "UPDATE t03a02 SET djbh = ? WHERE djbh = 'XS-MOVED'", {s1}},
        {"a line given another row id", "UPDATE t03a02 SET id = id + 1000 WHERE mxguid = ?", {s1b}},
        {"a line deleted", "DELETE FROM t03a02 WHERE mxguid = ?", {s1a}},
        {"a line added that allocations already name",
         "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2) VALUES (?, ?, 'SP-1', 10, 2)", {s1a, s1}},
        {"an adjustment renumbered and given another key",
         "UPDATE t03a07 SET djbh = 'J1X', mxguid = 'J1X-L' WHERE mxguid = 'J1-L'", {}},
        {"an allocation to the adjustment as it is now",
         "INSERT INTO t03a05 (mxguid, djbh, xsdjbh, xsmxguid, a2, a3) VALUES ('A-6', 'SK-9', 'J1X', 'J1X-L', 1, 1)",
         {}},
        {"an adjustment deleted", "DELETE FROM t03a07 WHERE mxguid = 'J2-L'", {}},
        {"an adjustment added that an allocation names",
         "INSERT INTO t03a07 (djbh, djtypebh, djdate, khdm, mxguid, a3) VALUES "
         "('J2', '302', '2024-02-21', 'KH-A', 'J2-L', 5)", {}},
        {"an adjustment without a document number",
         "INSERT INTO t03a07 (djtypebh, djdate, khdm, mxguid, a3) VALUES ('301', '2024-02-22', 'KH-A', 'J3-L', 8)", {}},
        {"and an allocation naming its key alone (no item)",
         "INSERT INTO t03a05 (mxguid, djbh, xsmxguid, a3) VALUES ('A-7', 'SK-9', 'J3-L', 8)", {}},
        {"an opening given another key", "UPDATE t01a18 SET jldm = 'Q1X-L' WHERE jldm = 'Q1-L'", {}},
        {"and its key back, renumbered", "UPDATE t01a18 SET jldm = 'Q1-L', djbh = 'q1' WHERE jldm = 'Q1X-L'", {}},
        {"an opening deleted", "DELETE FROM t01a18 WHERE jldm = 'Q1-L'", {}},
        {"an opening added that an allocation names",
         "INSERT INTO t01a18 (jldm, djbh, djtypebh, khdm, a4, a5, a6) VALUES "
         "('Q1-L', 'Q1', '002', 'KH-A', 10, 3, '2023-12-31')", {}},
        {"every allocation of a document deleted", "DELETE FROM t03a05 WHERE xsdjbh = ?", {s1}},
        {"every allocation deleted", "DELETE FROM t03a05", {}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(exec(w.sql, w.params));
        // Every item of each kind, by its row id.
        DataSet items = rows(
            "SELECT 0 AS source, id, djbh, mxguid AS itemkey FROM t03a02 UNION ALL "
            "SELECT 1, id, djbh, mxguid FROM t03a07 UNION ALL SELECT 2, id, djbh, jldm FROM t01a18");
        std::int64_t itemCount = 0;
        for (items.first(); !items.eof(); items.next(), ++itemCount) {
            const std::string source = items.field("source").asString(), id = items.field("id").asString();
            const std::string djbh = items.field("djbh").asString(), key = items.field("itemkey").asString();
            SCOPED_TRACE(source + " " + djbh + " " + key);
            double discount = 0, received = 0;
            DataSet allocations = rows("SELECT xsdjbh, xsmxguid, a2, a3 FROM t03a05");
            // A missing document number matches nothing, not even another.
            for (allocations.first(); !allocations.eof(); allocations.next())
                if (!items.field("djbh").isNull() && !allocations.field("xsdjbh").isNull() &&
                    lower(allocations.field("xsdjbh").asString()) == lower(djbh) &&
                    lower(allocations.field("xsmxguid").asString()) == lower(key)) {
                    discount += allocations.field("a2").asFloat();
                    received += allocations.field("a3").asFloat();
                }
            // Kept under the item's document number as it is now.
            ASSERT_EQ(count("receivable_item_sums", "djbh = ? AND source = ? AND id = ?", {djbh, source, id}), 1);
            EXPECT_NEAR(std::stod(value("SELECT received FROM receivable_item_sums "
                                        "WHERE djbh = ? AND source = ? AND id = ?",
                                        {djbh, source, id})),
                        discount + received, 1e-9);
        }
        EXPECT_EQ(count("receivable_item_sums"), itemCount);
    }
    // The item without a document number received nothing (no allocation
    // names it) and is listed open at its amount.
    EXPECT_EQ(openItems("KH-A")["J3-L"], 8);
}

TEST_F(ReceiptTest, AReceiptSavedEditedAndDeletedMovesTheOpenItemsAndTheSalesList) {
    ASSERT_EQ(openItems("KH-A"), untouched());

    // ---- Add: a discount and two salesman shares on S1's first line.
    const Json added = call("Add", receipt("2024-03-05", "KH-A",
                                           {{s1, "201", s1a, "15", "5", "ZY-1/ZY-2", {{"ZY-1", "10", "5"}, {"ZY-2", "5"}}},
                                            {s2, "202", s2a, "30", "", "ZY-2/ZY-1", {{"ZY-2", "30"}}},
                                            {"J2", "302", "J2-L", "-5", "", "ZY-2"},
                                            {"Q1", "002", "Q1-L", "10"}}));
    ASSERT_EQ(added.I("ReturnCode"), 0) << added.dump();
    EXPECT_EQ(added.S("MSG"), "保存成功！");
    const std::string ra = added.S("djbh");
    EXPECT_EQ(ra, "SKD-20240305-001");
    EXPECT_EQ(added.S("id"), value("SELECT id FROM t03a04 WHERE djbh = ?", {ra}));

    EXPECT_EQ(openItems("KH-A"),
              (std::map<std::string, double>{{"Q1-L", 20}, {s1b, 20}, {s2a, 30}, {"J1-L", 15}}));
    EXPECT_EQ(salesListRow(s1), (Settled{15, 5, 20}));
    EXPECT_EQ(salesListRow(s2), (Settled{30, 0, 30}));

    DataSet head = rows("SELECT djtypebh, djdate, khdm, zydm, czydm, a1, a2, zddate FROM t03a04 WHERE djbh = ?", {ra});
    ASSERT_EQ(head.recordCount(), 1u);
    EXPECT_EQ(head.field("djtypebh").asString(), "501");
    EXPECT_EQ(head.field("djdate").asString().substr(0, 10), "2024-03-05");
    // The operator is the one logged in, not the page's "czydm".
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_EQ(dec(head.field("a1").asString()), "收到货款");
    EXPECT_EQ(head.field("a2").asString(), "ZY-1\\ZY-2");
    EXPECT_FALSE(head.field("zddate").asString().empty());
    EXPECT_EQ(value("SELECT a1 FROM t03a05 WHERE mxguid = ?", {lineKey(ra, s2a)}), "ZY-2\\ZY-1");
    EXPECT_EQ(value("SELECT ifnull(a2, 'null') FROM t03a05 WHERE mxguid = ?", {lineKey(ra, "Q1-L")}), "null");
    // The shares hang on their line.
    EXPECT_EQ(count("t03a06", "djbh = ? AND xsmxguid = ? AND skmxguid = ?", {ra, s1a, lineKey(ra, s1a)}), 2);

    // The receipt as the page loads it again.
    Json loaded = call("GetList", R"({"cztype":"3","djbh":")" + ra + R"("})");
    ASSERT_EQ(loaded.I("ReturnCode"), 0) << loaded.dump();
    EXPECT_EQ(column(loaded, "xsmxguid"), (std::vector<std::string>{"Q1-L", s1a, s2a, "J2-L"}));
    auto lines = records(loaded);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(hasMembers(lines[1], {{"mxguid", lineKey(ra, s1a)}, {"glxsy", "ZY-1/ZY-2"}, {"glxsymc", "张三\\李四"},
                                      {"bcsk", "15"}, {"bcyh", "5"}, {"xsje", "20"}, {"wsk", "0"}, {"fpss", "15"},
                                      {"fpyh", "5"}, {"spmc", "阿莫西林"}, {"ywlx", "终端销售单"}, {"a1", "收到货款"}}));
    // A line without discount still shows what it leaves open.
    EXPECT_TRUE(hasMembers(lines[0], {{"bcyh", ""}, {"bcsk", "10"}, {"wsk", "20"}, {"fpss", ""}, {"glxsy", ""}}));
    EXPECT_EQ(loaded.S("djzje"), "50");
    EXPECT_EQ(loaded.S("bz"), "收到货款");
    EXPECT_EQ(loaded.S("khmc"), "北京医药");
    EXPECT_FALSE(loaded.S("zhmc").empty());
    EXPECT_EQ(loaded.S("zymc"), "张三");
    EXPECT_EQ(loaded.S("czymc"), testkit::kAdminName);
    EXPECT_EQ(loaded.S("djdate").substr(0, 10), "2024-03-05");

    // A second receipt on S1's other line, which RA's edit must not touch.
    const std::string rb = savedReceipt("2024-03-06", "KH-A", {{s1, "201", s1b, "5", "", "ZY-2", {{"ZY-2", "5"}}}});

    // ---- Edit: S2's line deleted with its share, S1's line changed (one
    // share deleted, one changed), a new line on J1 with its share; the head
    // takes the new staff member and remark.
    const std::string zy1Share = value("SELECT mxguid FROM t03a06 WHERE djbh = ? AND zydm = 'ZY-1'", {ra});
    const std::string zy2Share = value("SELECT mxguid FROM t03a06 WHERE djbh = ? AND xsmxguid = ? AND zydm = 'ZY-2'",
                                       {ra, s1a});
    const Json edited = call(
        "Edit", receiptEdit(ra, "KH-A",
                            {{.xsdjbh = s1, .xsdjtypebh = "201", .xsmxguid = s1a, .bcsk = "10", .bcyh = "0",
                              .glxsy = "ZY-2", .records = {{"ZY-2", "8", "0", zy2Share}}, .mxguid = lineKey(ra, s1a),
                              .del = zy1Share},
                             {"J1", "301", "J1-L", "15", "", "ZY-1", {{"ZY-1", "15"}}}},
                            lineKey(ra, s2a) + "/" + lineKey(rb, s1b), "改过的备注"));
    ASSERT_EQ(edited.I("ReturnCode"), 0) << edited.dump();
    EXPECT_EQ(edited.S("djbh"), ra);
    EXPECT_EQ(edited.S("id"), added.S("id"));

    EXPECT_EQ(openItems("KH-A"),
              (std::map<std::string, double>{{"Q1-L", 20}, {s1a, 10}, {s1b, 15}, {s2a, 60}}));
    EXPECT_EQ(salesListRow(s1), (Settled{15, 0, 25}));
    EXPECT_EQ(salesListRow(s2), (Settled{0, 0, 60}));
    // RA's shares: S1's line keeps ZY-2's changed share, J1's new line has
    // its own; S2's line took its share along. RB is untouched.
    DataSet shares = rows("SELECT xsmxguid, zydm, a1 FROM t03a06 WHERE djbh = ? ORDER BY xsmxguid", {ra});
    ASSERT_EQ(shares.recordCount(), 2u);
    EXPECT_EQ(count("t03a06", "djbh = ? AND xsmxguid = ? AND zydm = 'ZY-2' AND a1 = 8", {ra, s1a}), 1);
    EXPECT_EQ(count("t03a06", "djbh = ? AND xsmxguid = 'J1-L' AND zydm = 'ZY-1' AND a1 = 15 AND skmxguid = ?",
                    {ra, lineKey(ra, "J1-L")}),
              1);
    EXPECT_EQ(stored("t03a05", rb), 1);
    EXPECT_EQ(stored("t03a06", rb), 1);
    head = rows("SELECT zydm, czydm, a1, a2, djdate FROM t03a04 WHERE djbh = ?", {ra});
    EXPECT_EQ(head.field("zydm").asString(), "ZY-2");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    EXPECT_EQ(dec(head.field("a1").asString()), "改过的备注");
    // The head lists the salesmen of the lines it now has, in line order.
    EXPECT_EQ(head.field("a2").asString(), "ZY-2\\ZY-1");
    EXPECT_EQ(head.field("djdate").asString().substr(0, 10), "2024-03-05");

    // ---- Delete through the receipt list: everything RA allocated reopens.
    const Json deleted = call("Tp0203", "Delete", R"({"djbh":")" + ra + R"("})");
    EXPECT_EQ(deleted.I("ReturnCode"), 0) << deleted.dump();
    EXPECT_EQ(deleted.S("MSG"), "删除成功！");
    for (const char* table : {"t03a04", "t03a05", "t03a06"}) EXPECT_EQ(stored(table, ra), 0) << table;
    std::map<std::string, double> expected = untouched();
    expected[s1b] = 15;
    EXPECT_EQ(openItems("KH-A"), expected);
    EXPECT_EQ(salesListRow(s1), (Settled{5, 0, 35}));
}

TEST_F(ReceiptTest, AnEditChangesOnlyItsOwnReceipt) {
    const std::string ra = savedReceipt("2024-03-05", "KH-A", {{s1, "201", s1a, "20", "", "ZY-1"}});
    const std::string rb = savedReceipt("2024-03-06", "KH-A", {{s1, "201", s1b, "5", "", "ZY-2", {{"ZY-2", "5"}}}});
    const std::string rbShare = value("SELECT mxguid FROM t03a06 WHERE djbh = ?", {rb});
    const std::string before = rows("SELECT group_concat(djbh || xsmxguid || a3 || ifnull(a1, '')) AS x FROM t03a05")
                                   .field("x").asString();

    struct Case {
        const char* what;
        std::string request;
    };
    const std::vector<Case> cases = {
        {"a line of another receipt",
         receiptEdit(ra, "KH-A", {{.xsdjbh = s1, .xsdjtypebh = "201", .xsmxguid = s1b, .bcsk = "1",
                                   .mxguid = lineKey(rb, s1b)}})},
        {"a share of another receipt",
         receiptEdit(ra, "KH-A", {{.xsdjbh = s1, .xsdjtypebh = "201", .xsmxguid = s1a, .bcsk = "20",
                                   .records = {{"ZY-1", "1", "", rbShare}}, .mxguid = lineKey(ra, s1a)}})},
        {"a receipt that does not exist",
         receiptEdit("SKD-20240101-999", "KH-A", {{s1, "201", s1a, "1"}})},
        {"an amount that is no number",
         receiptEdit(ra, "KH-A", {{s1, "201", s1a, "20"}, {s2, "202", s2a, "lots"}})},
        {"an item that does not exist", receiptEdit(ra, "KH-A", {{s1, "201", "NO-SUCH-LINE", "1"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = call("Edit", c.request);
        EXPECT_EQ(reply.I("ReturnCode"), 2) << reply.dump();
        EXPECT_NE(reply.S("MSG"), "保存成功！");
        EXPECT_EQ(rows("SELECT group_concat(djbh || xsmxguid || a3 || ifnull(a1, '')) AS x FROM t03a05")
                      .field("x").asString(),
                  before);
        EXPECT_EQ(count("t03a06", "mxguid = ? AND a1 = 5 AND zydm = 'ZY-2'", {rbShare}), 1);
        EXPECT_EQ(count("t03a04", "djbh = 'SKD-20240101-999'"), 0);
    }

    // "delete" naming another receipt's line passes it over.
    Json reply = call("Edit", receiptEdit(ra, "KH-A", {}, lineKey(rb, s1b)));
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(stored("t03a05", rb), 1);

    // Without line changes the head is still saved: customer, account, remark.
    reply = call("Edit", receiptEdit(ra, "KH-C", {}, "", "换了客户", "KM-BANK"));
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    DataSet head = rows("SELECT khdm, kmdm, a1, a2 FROM t03a04 WHERE djbh = ?", {ra});
    EXPECT_EQ(head.field("khdm").asString(), "KH-C");
    EXPECT_EQ(head.field("kmdm").asString(), "KM-BANK");
    EXPECT_EQ(dec(head.field("a1").asString()), "换了客户");
    EXPECT_EQ(head.field("a2").asString(), "ZY-1");

    // A line marked "1" drops its shares without salesman and keeps the rest.
    ASSERT_TRUE(insert("t03a06", {{"djbh", ra}, {"mxguid", "UNNAMED"}, {"xsmxguid", s1a}, {"zydm", ""}, {"a1", 3.0}}));
    ASSERT_TRUE(insert("t03a06", {{"djbh", ra}, {"mxguid", "NAMED"}, {"xsmxguid", s1a}, {"zydm", "ZY-1"}, {"a1", 17.0}}));
    reply = call("Edit", receiptEdit(ra, "KH-A", {{.xsdjbh = s1, .xsdjtypebh = "201", .xsmxguid = s1a, .bcsk = "20",
                                                   .glxsy = "ZY-1", .mxguid = lineKey(ra, s1a), .flag = "1"}}));
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t03a06", "mxguid = 'UNNAMED'"), 0);
    EXPECT_EQ(count("t03a06", "mxguid = 'NAMED'"), 1);
}

TEST_F(ReceiptTest, BadRequestsStoreNothingAndDrawNoNumber) {
    const std::string good = R"({"djdate":"2024-03-05","khdm":"KH-A","kmdm":"K","zydm":"ZY-1","czydm":"X",)";
    const std::string line = R"({"xsdjbh":")" + s1 + R"(","xsdjtypebh":"201","xsmxguid":")" + s1a + R"(",)";
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "receipt", 2, "传入数据格式错误"},
        {"no customer", "Add", R"({"djdate":"2024-03-05","kmdm":"K","zydm":"ZY-1","czydm":"X","Records":[]})", 2,
         "传入数据格式错误"},
        {"no lines member", "Add", good + R"("bz":""})", 2, "传入数据格式错误"},
        {"a date that is no date", "Add", R"({"djdate":"soon","khdm":"KH-A","kmdm":"K","zydm":"ZY-1","czydm":"X",)"
                                          R"("Records":[)" + line + R"("bcsk":"1"}]})", 2, "传入数据格式错误"},
        {"no lines", "Add", good + R"("Records":[]})", 2, "保存失败！"},
        {"lines that are no list", "Add", good + R"("Records":"none"})", 2, "保存失败！"},
        {"an amount that is no number", "Add", good + R"("Records":[)" + line + R"("bcsk":"ten"}]})", 2, "保存失败！"},
        {"a discount that is no number", "Add", good + R"("Records":[)" + line + R"("bcsk":"1","bcyh":"x"}]})", 2,
         "保存失败！"},
        {"a share amount that is no number", "Add",
         good + R"("Records":[)" + line + R"("bcsk":"1","records":[{"zydm":"ZY-1","a1":"?"}]}]})", 2, "保存失败！"},
        {"a line naming no item", "Add", good + R"("Records":[{"xsdjbh":"","xsmxguid":"","bcsk":"1"}]})", 2,
         "保存失败！"},
        {"an edit of number undefined", "Edit",
         R"({"djbh":"undefined","khdm":"KH-A","kmdm":"K","zydm":"ZY-1","czydm":"X","Records":[]})", 2,
         "传入数据格式错误"},
        {"an edit without lines member", "Edit", R"({"djbh":"SKD-1","khdm":"KH-A","kmdm":"K","zydm":"ZY-1","czydm":"X"})",
         2, "传入数据格式错误"},
        {"a list of another kind", "GetList", R"({"cztype":"4","khdm":"KH-A"})", 2, "传入数据格式错误"},
        {"a list of no kind", "GetList", R"({"khdm":"KH-A"})", 2, "传入数据格式错误"},
        {"open items of no customer", "GetList", R"({"cztype":"1"})", 2, "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
    for (const char* table : {"t03a04", "t03a05", "t03a06"}) EXPECT_EQ(count(table), 0) << table;
    // No number was used up: the first receipt of the day is still 001.
    EXPECT_EQ(savedReceipt("2024-03-05", "KH-A", {{s1, "201", s1a, "1"}}), "SKD-20240305-001");

    // The actions the receipt does not answer, and DoOthers, answer nothing.
    for (const char* action : {"Delete", "CheckBH", "MakeBH", "GetSingle", "GetTreeList"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
    for (const char* request : {"nothing", "{}", R"({"djbh":"SKD-20240305-001"})"})
        EXPECT_EQ(callText("DoOthers", request), "") << request;
}

TEST_F(ReceiptTest, TheLinesOfASalesDocumentShowWhatEachHasReceived) {
    savedReceipt("2024-03-05", "KH-A", {{s1, "201", s1a, "15", "5"}});
    savedReceipt("2024-03-06", "KH-A", {{s1, "201", s1b, "5"}});
    const Json reply = call("GetList", R"({"cztype":"2","djbh":")" + s1 + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    const auto lines = records(reply);
    ASSERT_EQ(lines.size(), 2u);
    // Fully received lines are shown too.
    EXPECT_TRUE(hasMembers(lines[0], {{"xsmxguid", s1a}, {"xsje", "20"}, {"wsk", "0"}, {"glxsymc", "张三"}}));
    EXPECT_TRUE(hasMembers(lines[1], {{"xsmxguid", s1b}, {"xsje", "20"}, {"wsk", "15"}, {"spmc", "布洛芬"}}));
    EXPECT_EQ(reply.S("khmc"), "北京医药");
    // A return's lines are shown as well.
    EXPECT_EQ(records(call("GetList", R"({"cztype":"2","djbh":")" + r1 + R"("})")).size(), 1u);
    EXPECT_EQ(call("GetList", R"({"cztype":"2","djbh":"NONE"})").S("MSG"), "没有信息返回");
}

}  // namespace

namespace {

// The commission a receipt earns follows it: made when it is saved, made
// again from its new shares when the page asks after an edit, gone with it.
TEST_F(ReceiptTest, TheCommissionOfAReceiptFollowsItsSavesAndItsDelete) {
    // A per-document commission rule on receipts: 10 % of what each
    // salesman is credited.
    ASSERT_TRUE(insert("t05a19", {{"gzguid", "GZ-R"}, {"gzname", "回款提成"}, {"kmdm", "KM-YT"}, {"jsrdm", "JSR-1"},
                                  {"ytfs", "1"}, {"celj", 0}, {"ytsj", "0"}, {"yttype", "1"}, {"khdm", ""},
                                  {"spdm", ""}, {"zydm", ""}, {"ytdx", ""}, {"sdate", "2024-01-01"},
                                  {"edate", "2030-12-31"}, {"a1", ""}, {"zt", 1}}));
    ASSERT_TRUE(insert("t05a20", {{"gzguid", "GZ-R"}, {"mxguid", "GZ-R-T1"}, {"snum", 0.0}, {"enum", -1.0},
                                  {"ytbl", 10.0}}));
    auto commission = [&] {
        return rows("SELECT total(b.a4) AS x FROM t05a21 a JOIN t05a22 b ON b.djbh = a.djbh WHERE a.gzguid = 'GZ-R'")
            .field("x")
            .asFloat();
    };
    const std::string ra =
        savedReceipt("2024-03-05", "KH-A", {{s1, "201", s1a, "20", "", "ZY-1/ZY-2", {{"ZY-1", "15"}, {"ZY-2", "5"}}}});
    EXPECT_DOUBLE_EQ(commission(), 2);

    const std::string zy1 = value("SELECT mxguid FROM t03a06 WHERE djbh = ? AND zydm = 'ZY-1'", {ra});
    const std::string zy2 = value("SELECT mxguid FROM t03a06 WHERE djbh = ? AND zydm = 'ZY-2'", {ra});
    const Json edited = call("Edit", receiptEdit(ra, "KH-A",
                                                 {{.xsdjbh = s1, .xsdjtypebh = "201", .xsmxguid = s1a, .bcsk = "10",
                                                   .glxsy = "ZY-1", .records = {{"ZY-1", "10", "", zy1}},
                                                   .mxguid = lineKey(ra, s1a), .del = zy2}}));
    ASSERT_EQ(edited.I("ReturnCode"), 0) << edited.dump();
    EXPECT_DOUBLE_EQ(commission(), 2) << "an edit alone leaves the commission";
    EXPECT_EQ(callText("DoOthers", R"({"djbh":")" + ra + R"("})"), "");
    EXPECT_DOUBLE_EQ(commission(), 1);

    ASSERT_EQ(call("Tp0203", "Delete", R"({"djbh":")" + ra + R"("})").I("ReturnCode"), 0);
    EXPECT_DOUBLE_EQ(commission(), 0);
    EXPECT_EQ(count("t05a21", "gzguid = 'GZ-R'"), 0);
}

}  // namespace

namespace {

TEST_F(ReceiptTest, ThePagesGetTheirGrids) {
    EXPECT_TRUE(gridStartsWith("Tp0202", {"id", "djbh", "djdate", "tzlx"}));
    EXPECT_TRUE(gridStartsWith("Tp0203", {"id", "djbh", "djdate", "khdm", "khmc", "kmmc"}));
    EXPECT_TRUE(gridStartsWith("Tp020301", {"xsdjbh", "ywlx", "xsdjdate", "spmc"}));
    EXPECT_TRUE(gridStartsWith("Tp020302", {"zymc", "a1", "a2", "cz"}));
}

}  // namespace
