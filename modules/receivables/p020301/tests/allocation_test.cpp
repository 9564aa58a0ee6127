// The allocation of a receipt line to salesmen through the dispatch: the
// shares listed, added, edited and deleted, the line's and the receipt's
// salesmen lists following, and a share of another receipt never touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/receivables/p020301/tests/receivables_book.h"

using namespace orvo;
using namespace orvo::receivablestest;

namespace {

// Each test works on two receipts that settle the same sales line s1a: RA, which the requests
// name, and RB, whose share shows whether a request reached beyond its own receipt. The tests read
// the shares in t03a06, the line's salesmen list in t03a05.a1 and the receipt's in t03a04.a2.
class AllocationTest : public ReceivablesBook {
protected:
    AllocationTest() : ReceivablesBook("Tp020302", {"Plug_p020302", "Plug_p020301", "Plug_p020101", "Plug_p020102"}) {}

    void SetUp() override {
        ReceivablesBook::SetUp();
        // RA's line receives 20, of which 15 goes to ZY-1. The share without salesman inserted
        // below holds the other 5.
        ra = savedReceipt("2024-03-01", "KH-A", {{s1, "201", s1a, "20", "", "ZY-1", {{"ZY-1", "15"}}}});
        rb = savedReceipt("2024-03-02", "KH-A", {{s1, "201", s1a, "1", "", "ZY-2", {{"ZY-2", "1"}}}});
        line = lineKey(ra, s1a);
        // This reads RA's share by receipt number alone, so it has to come before the insert
        // below, after which RA has two shares.
        zy1 = value("SELECT mxguid FROM t03a06 WHERE djbh = ?", {ra});
        rbShare = value("SELECT mxguid FROM t03a06 WHERE djbh = ?", {rb});
        // A share without salesman, as an earlier split may leave one.
        ASSERT_TRUE(insert("t03a06", {{"djbh", ra}, {"mxguid", "UNNAMED"}, {"xsmxguid", s1a}, {"zydm", ""},
                                      {"a1", 5.0}}));
    }

    // The Edit request of the page for RA's line.
    std::string edit(const std::string& salesmen, const std::string& records) const {
        // The salesmen text goes into the JSON unescaped, so a caller writes the separating
        // backslash twice for JSON, which is four in a C++ literal. The records must already be a
        // JSON array.
        return R"({"zypinjie":")" + salesmen + R"(","skmxguid":")" + line + R"(","Records":)" + records + "}";
    }
    std::string share(const std::string& zt, const std::string& mxguid, const std::string& zydm,
                      const std::string& a1) const {
        // In these tests zt 1 adds a share, 2 changes one and 3 deletes one. The receipt, sales
        // line and receipt line are RA's whatever mxguid is passed, which lets a test pair them
        // with RB's key.
        return R"({"zt":")" + zt + R"(","mxguid":")" + mxguid + R"(","djbh":")" + ra + R"(","xsmxguid":")" + s1a +
               R"(","zydm":")" + zydm + R"(","a1":")" + a1 + R"(","a2":"0","skmxguid":")" + line + R"("})";
    }
    std::string sharesOf(const std::string& receipt) {
        // Builds one comparable text, sorted by salesman and then amount. RA starts as
        // ":5,ZY-1:15": the empty salesman sorts first, and %g prints 15.0 as 15.
        return rows("SELECT group_concat(zydm || ':' || printf('%g', a1), ',') AS x FROM (SELECT zydm, a1 FROM t03a06 "
                    "WHERE djbh = ? ORDER BY zydm, a1)",
                    {receipt})
            .field("x")
            .asString();
    }

    std::string ra, rb, line, zy1, rbShare;
};

TEST_F(AllocationTest, TheListShowsTheReceiptsNamedSharesOfTheItem) {
    const Json reply = call("GetList", R"({"xsmxguid":")" + s1a + R"(","djbh":")" + ra + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    const auto shares = records(reply);
    // RA has two shares on s1a, but the one without salesman is left out.
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_TRUE(hasMembers(shares[0], {{"zydm", "ZY-1"}, {"zymc", "张三"}, {"a1", "15"}, {"mxguid", zy1},
                                       {"cz", "\u3000"}}));
    EXPECT_EQ(call("GetList", R"({"xsmxguid":")" + s1b + R"(","djbh":")" + ra + R"("})").S("MSG"), "没有信息返回");
    const Json bad = call("GetList", "shares");
    // Unreadable input answers code 1 here, whereas Edit and Add answer 2 with the same message.
    EXPECT_EQ(bad.I("ReturnCode"), 1);
    EXPECT_EQ(bad.S("MSG"), "传入数据格式错误");
}

TEST_F(AllocationTest, AnEditWritesTheSharesAndTheSalesmenLists) {
    // A new share: a fresh key on RA's line; nothing answered.
    EXPECT_EQ(callText("Edit", edit("ZY-1\\\\ZY-2", "[" + share("1", "", "ZY-2", "5") + "]")), "");
    EXPECT_EQ(sharesOf(ra), ":5,ZY-1:15,ZY-2:5");
    // The share was sent with an empty mxguid, so a key that is not empty shows that the save made
    // one.
    EXPECT_EQ(count("t03a06", "djbh = ? AND zydm = 'ZY-2' AND skmxguid = ? AND mxguid <> ''", {ra, line}), 1);
    // The line's list is the zypinjie of the request. RA has a single line, so the receipt's list
    // reads the same.
    EXPECT_EQ(value("SELECT a1 FROM t03a05 WHERE mxguid = ?", {line}), "ZY-1\\ZY-2");
    EXPECT_EQ(value("SELECT a2 FROM t03a04 WHERE djbh = ?", {ra}), "ZY-1\\ZY-2");

    // A changed share and a deleted one: the deletion's answer.
    const std::string zy2 = value("SELECT mxguid FROM t03a06 WHERE djbh = ? AND zydm = 'ZY-2'", {ra});
    // For the deletion the key is enough; salesman and amount are sent empty. ZY-1 falls from 15
    // to 10, and the unnamed share stays at 5.
    Json reply = call("Edit", edit("ZY-1", "[" + share("2", zy1, "ZY-1", "10") + "," + share("3", zy2, "", "") + "]"));
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "删除成功！");
    EXPECT_EQ(sharesOf(ra), ":5,ZY-1:10");
    EXPECT_EQ(value("SELECT a2 FROM t03a04 WHERE djbh = ?", {ra}), "ZY-1");

    // No shares at all still writes the line's list.
    EXPECT_EQ(callText("Edit", edit("", "[]")), "");
    // The two levels store an empty list differently: the line keeps an empty text, while the
    // receipt holds NULL. The ifnull makes that difference visible.
    EXPECT_EQ(value("SELECT ifnull(a1, 'null') FROM t03a05 WHERE mxguid = ?", {line}), "");
    EXPECT_EQ(value("SELECT ifnull(a2, 'null') FROM t03a04 WHERE djbh = ?", {ra}), "null");
    EXPECT_EQ(sharesOf(rb), "ZY-2:1");
}

TEST_F(AllocationTest, FailedEditsAndAddsKeepWhatWasStored) {
    // The shares of both receipts are taken together, so that a change to either one shows after a
    // refused request.
    const std::string before = sharesOf(ra) + "|" + sharesOf(rb);
    // Every Edit that can be read sends the list ZY-9, which is stored nowhere, so a list written
    // before the request failed would show up on RA's line.
    const std::vector<testkit::Answer> answers = {
        {"a share of another receipt", "Edit", edit("ZY-9", "[" + share("2", rbShare, "ZY-1", "99") + "]"), 1,
         "修改失败！"},
        {"a share that does not exist", "Edit", edit("ZY-9", "[" + share("2", "NO-SHARE", "ZY-1", "99") + "]"), 1,
         "修改失败！"},
        {"an amount that is no number", "Edit", edit("ZY-9", "[" + share("1", "", "ZY-1", "lots") + "]"), 1,
         "修改失败！"},
        {"a line that does not exist", "Edit",
         R"({"zypinjie":"ZY-9","skmxguid":"NO-LINE","Records":[]})", 1, "修改失败！"},
        {"no shares member", "Edit", R"({"zypinjie":"ZY-9","skmxguid":")" + line + R"("})", 1, "修改失败！"},
        {"no JSON", "Edit", "edit", 2, "传入数据格式错误"},
        {"a member that is no column", "Add",
         R"({"djbh":")" + ra + R"(","mxguid":")" + zy1 + R"(","xsmxguid":")" + s1a + R"(","zydm":"ZY-2","a1":"1","colour":"red"})",
         2, "添加失败！"},
        {"the key of another receipt's share", "Add",
         R"({"djbh":")" + ra + R"(","mxguid":")" + rbShare + R"(","xsmxguid":")" + s1a + R"(","zydm":"ZY-2","a1":"1"})",
         2, "添加失败！"},
        {"a line the receipt does not have", "Add",
         R"({"djbh":")" + ra + R"(","mxguid":"NEW","xsmxguid":")" + s2a + R"(","zydm":"ZY-2","a1":"1"})", 2,
         "添加失败！"},
        {"no JSON", "Add", "add", 2, "传入数据格式错误"},
    };
    // The state is compared after each request, not once at the end, so a partial write is
    // reported under the request that caused it.
    for (const auto& row : answers) {
        expectAnswer(row);
        EXPECT_EQ(sharesOf(ra) + "|" + sharesOf(rb), before) << row.what;
        EXPECT_EQ(value("SELECT a1 FROM t03a05 WHERE mxguid = ?", {line}), "ZY-1") << row.what;
    }

    // Add with the key of the receipt's own share replaces it.
    Json reply = call("Add", R"({"djbh":")" + ra + R"(","mxguid":")" + zy1 + R"(","xsmxguid":")" + s1a +
                                 R"(","zydm":"ZY-2","a1":"7","a2":"1"})");
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    // The replaced share keeps its key but takes the new salesman and amount: ZY-1:15 becomes
    // ZY-2:7.
    EXPECT_EQ(sharesOf(ra), ":5,ZY-2:7");
    // The request names no skmxguid, yet the stored share belongs to RA's line.
    EXPECT_EQ(count("t03a06", "mxguid = ? AND skmxguid = ?", {zy1, line}), 1);

    // Delete: a share, then the same key again (nothing there: success).
    for (int i = 0; i < 2; ++i) {
        reply = call("Delete", R"({"mxguid":")" + zy1 + R"("})");
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "删除成功！");
    }
    EXPECT_EQ(sharesOf(ra), ":5");
    // Unreadable input to Delete answers an empty text, not the format error that Add and Edit
    // give.
    EXPECT_EQ(callText("Delete", "delete"), "");
    for (const char* action : {"GetSingle", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "");
}

}  // namespace
