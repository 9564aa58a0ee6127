// Supplier payments driven through the dispatch as the payments page calls
// them, against a receipt entered through the receipt module and against a
// payable opening entry: the unpaid amount of the page, the head sums and
// the purchase list's paid, discount and unpaid columns always agreeing with
// the stored payment lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program/setup.h"
#include "common/encoder.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

// Each test starts from one supplier, two staff members, one product, a receipt and an opening
// entry, then posts payment lines with Edit and reads the results back three ways: the page's
// GetList, the purchase list of Tp0101, and the tables t02a03 and t02a01. The helper payment
// builds one line and save wraps lines and deletions into a request. After a successful save the
// tests usually call expectAgreement, which compares all three sources with an unpaid amount
// worked out by hand. The refusal tests compare stored state before and after instead. The numbers
// set up here are built into those expected amounts, so changing one means recalculating them.
class SupplierPaymentsTest : public testkit::ModuleTest {
protected:
    // Tp010103 is the module under test. The other two plug-ins are needed because the tests also
    // call Tp010101 to enter receipts and Tp0101 to list and delete them.
    SupplierPaymentsTest() : ModuleTest("Tp010103", {"Plug_p010103", "Plug_p010101", "Plug_p0101"}) {}

    // A failed ASSERT here is fatal, so googletest skips the test body instead of running it on
    // half-entered data.
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(insert("t01a01", {{"gysdm", "GYS-1"}, {"a2", "001"}, {"a3", enc("华东医药")}, {"zt", 1}}));
        // Two staff members keep the names apart: ZY-1 buys on the receipt and ZY-2 makes the
        // later payments, so a row showing the wrong person's name is noticed.
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"a3", enc("张三")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-2"}, {"a3", enc("李四")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-1"}, {"a3", enc("阿莫西林")}, {"zt", 1}}));
        // This must be stored before the receipt is entered, because its request text refers to
        // the account as <cash>.
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
        keys["cashName"] = value("SELECT a3 FROM t01a08 WHERE bh = '1001'");
        // A receipt of 1000, 200 paid with it from the cash account and a
        // discount of 10 obtained.
        const Json reply = call("Tp010101", "Add",
                                fill(R"({"djbh":"2024-03-05","djdate":"2024-03-05","gysdm":"GYS-1","zydm":"ZY-1",)"
                                     R"("kmdm":"<cash>","a5":"200","a11":"10","Records":[)"
                                     R"({"spdm":"SP-1","a1":"10","a2":"100"}]})"));
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        // The number is read back from the table, not taken from the request. No WHERE is needed
        // while this receipt is the only head.
        keys["receipt"] = value("SELECT djbh FROM t02a01");
        // A payable opening entry of 8 x 10.
        ASSERT_TRUE(insert("t01a19", {{"jldm", "QC-1"}, {"djbh", "YFQC-20240101-001"}, {"djtypebh", "003"},
                                      {"gysdm", "GYS-1"}, {"spdm", "SP-1"}, {"a4", 8.0}, {"a5", 10.0},
                                      {"a6", "2024-01-01"}}));
    }

    // The deleted argument holds the mxguid of each line to remove, joined by '/' when there are
    // several. Both it and lines may be empty.
    Json save(const std::string& number, const std::string& lines, const std::string& deleted = "") {
        return call("Edit", R"({"djbh":")" + number + R"(","gysdm":"GYS-1","delete":")" + deleted +
                                R"(","Records":[)" + lines + "]}");
    }
    // The arguments come as amount, then discount, but the amount goes into a2 and the discount
    // into a1. Text in more is appended last and may repeat a member already written, such as
    // fkdate or kmdm; the tests that do so expect the later value to count. The empty mxguid marks
    // a new line.
    static std::string payment(const std::string& amount, const std::string& discount, const std::string& more = "") {
        return R"({"mxguid":"","kmdm":"<cash>","a1":")" + discount + R"(","a2":")" + amount +
               R"(","fkdate":"2024-03-20","zydm":"ZY-2","a3":"第一笔","editable":"true")" + more + "}";
    }

    // The purchase list's row of a document: paid, discount, unpaid.
    std::vector<double> listed(const std::string& number) {
        // The date range has to cover every document passed in, and the document must be on the
        // first page of 50.
        const Json reply =
            call("Tp0101", "GetList", R"({"page":1,"Rows":50,"sdate":"2023-01-01","edate":"2024-12-31"})");
        for (const auto& row : records(reply))
            if (row.S("djbh") == number) return {row.D("yifukuan"), row.D("youhui"), row.D("nopay")};
        // The empty vector returned after this failure also makes the caller's comparison fail,
        // and the test goes on.
        ADD_FAILURE() << number << " not listed: " << reply.dump();
        return {};
    }

    // The unpaid amount of the page, the list's columns and the head sums
    // all follow the stored payment lines.
    void expectAgreement(const std::string& number, double unpaid, bool purchase) {
        // The trace adds the document number to failures, since one test calls this helper several
        // times.
        SCOPED_TRACE(number);
        const Json reply = call("GetList", R"({"djbh":")" + number + R"("})");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_DOUBLE_EQ(std::stod(reply.S("wfje")), unpaid);
        // In SQLite total() gives 0.0 where no line matches and skips nulls, so a document without
        // payments, or with a line without discount, still yields a number to convert.
        const double paid = std::stod(value("SELECT total(a2) FROM t02a03 WHERE djbh = ?", {number}));
        const double discount = std::stod(value("SELECT total(a1) FROM t02a03 WHERE djbh = ?", {number}));
        // 200 and 10 are what SetUp's receipt had paid and discounted at entry. The list includes
        // them but t02a03 does not, so purchase may be true only for that receipt.
        const double atEntry = purchase ? 200 : 0, discountAtEntry = purchase ? 10 : 0;
        EXPECT_EQ(listed(number), (std::vector<double>{paid + atEntry, discount + discountAtEntry, unpaid}));
        if (purchase) {
            // The head's a6 and a10 count the later payment lines only; the 200 and 10 from entry
            // stay out of them.
            EXPECT_DOUBLE_EQ(std::stod(value("SELECT a6 FROM t02a01 WHERE djbh = ?", {number})), paid);
            EXPECT_DOUBLE_EQ(std::stod(value("SELECT a10 FROM t02a01 WHERE djbh = ?", {number})), discount);
        }
    }
};

// The unpaid amount goes 790, 385, 535, 494 and back to 790, and each step builds on the lines the
// previous one left stored.
TEST_F(SupplierPaymentsTest, PaymentsAgainstAReceiptFromAddThroughEditToDelete) {
    const std::string number = keys["receipt"];
    // Before any payment: the payment made with the receipt, read-only.
    Json reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.I("Total"), 1);
    auto rows = records(reply);
    ASSERT_EQ(rows.size(), 1u);
    // This row comes from the receipt itself and not from t02a03, which is why it has id 0 and
    // cannot be edited.
    EXPECT_EQ(rows[0].S("id"), "0");
    EXPECT_EQ(rows[0].S("editable"), "False");
    EXPECT_EQ(rows[0].S("a2"), "200");
    EXPECT_EQ(rows[0].S("a1"), "10");
    EXPECT_EQ(rows[0].S("fkdate"), "2024-03-05");
    EXPECT_EQ(rows[0].S("c1"), "华东医药");
    EXPECT_EQ(rows[0].S("d1"), keys["cashName"]);
    EXPECT_EQ(rows[0].S("e1"), "张三");
    EXPECT_EQ(reply.S("gysmc"), "华东医药");
    EXPECT_EQ(reply.S("djdate"), "2024-03-05");
    // 1000 less 200 paid and 10 discount leaves 790.
    expectAgreement(number, 790, true);

    // Two payments; the read-only line sent back is passed over.
    reply = save(number, R"({"id":"0","editable":"False","a1":"10","a2":"200","kmdm":"<cash>"},)" +
                             payment("300", "5") + "," + payment("100", "", R"(,"fkdate":"")"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "保存成功！");
    // Three lines were sent but two are stored: the one marked not editable would otherwise count
    // the 200 twice.
    EXPECT_EQ(count("t02a03", "djbh = ?", {number}), 2);
    EXPECT_EQ(value("SELECT fkdate FROM t02a03 WHERE a2 = 100"), TodayText()) << "no day given: the day of entry";
    // An empty discount is stored as null, not as 0; ifnull makes the difference visible.
    EXPECT_EQ(value("SELECT ifnull(a1, 'null') FROM t02a03 WHERE a2 = 100"), "null");
    EXPECT_EQ(dec(value("SELECT a3 FROM t02a03 WHERE a2 = 300")), "第一笔");
    // 790 - 300 - 5 - 100 = 385.
    expectAgreement(number, 385, true);

    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    rows = records(reply);
    ASSERT_EQ(rows.size(), 3u);
    // The order matters below: the receipt's own row comes first, then the 300 line as rows[1] and
    // the 100 line as rows[2].
    EXPECT_EQ(column(reply, "editable"), (std::vector<std::string>{"False", "True", "True"}));
    EXPECT_EQ(rows[1].S("a3"), "第一笔");
    EXPECT_EQ(rows[1].S("e1"), "李四");
    EXPECT_EQ(rows[1].S("cz"), "\u3000");

    // One payment changed, the other deleted, in one save.
    Json changed = rows[1];
    // The listed row is sent back whole, so its mxguid makes the save change that line instead of
    // adding one.
    changed.set("a2", "250");
    reply = save(number, changed.dump(), rows[2].S("mxguid"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t02a03", "djbh = ?", {number}), 1);
    // 790 - 250 - 5 = 535, the discount of the changed line being kept.
    expectAgreement(number, 535, true);

    // A save that carries one line leaves the others stored, and the head
    // sums still count them.
    reply = save(number, payment("40", "1"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t02a03", "djbh = ?", {number}), 2);
    // The lines now hold 250 + 40 paid and 5 + 1 discount: 790 - 290 - 6 = 494.
    expectAgreement(number, 494, true);

    // A paid receipt cannot be deleted; once its payments are gone it can.
    EXPECT_EQ(call("Tp0101", "Delete", R"({"djbh":")" + number + R"("})").I("ReturnCode"), 4);
    const std::string both = value("SELECT group_concat(mxguid, '/') FROM t02a03");
    reply = save(number, "", both);
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    expectAgreement(number, 790, true);
    // The 200 paid at entry does not block the delete; only stored payment lines do.
    EXPECT_EQ(call("Tp0101", "Delete", R"({"djbh":")" + number + R"("})").I("ReturnCode"), 0);
}

// An opening entry has no row in t02a01, so purchase is false and the unpaid amount is checked
// against the list and the lines only.
TEST_F(SupplierPaymentsTest, PaymentsAgainstAPayableOpeningTouchNoHead) {
    const std::string number = "YFQC-20240101-001";
    Json reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.I("Total"), 0);
    EXPECT_EQ(reply.S("djdate"), "2024-01-01");
    EXPECT_EQ(reply.S("gysmc"), "华东医药");
    expectAgreement(number, 80, false);

    // The snapshot covers the receipt's head, which payments on the opening entry must leave
    // alone.
    const std::string headsBefore = value("SELECT group_concat(a6 || '/' || a10) FROM t02a01");
    reply = save(number, payment("30", "2") + "," + payment("8", "0"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // 80 - 30 - 2 - 8 = 40; deleting the payment of 8 below brings it to 48.
    expectAgreement(number, 40, false);
    EXPECT_EQ(value("SELECT group_concat(a6 || '/' || a10) FROM t02a01"), headsBefore);

    reply = save(number, "", value("SELECT mxguid FROM t02a03 WHERE a2 = 8"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    expectAgreement(number, 48, false);
}

TEST_F(SupplierPaymentsTest, PaymentsStayVisibleWhenNamesAreMissing) {
    // A receipt saved without a buyer, paid by a staff member and from an
    // account whose rows are gone.
    Json reply = call("Tp010101", "Add",
                      R"({"djbh":"2024-04-01","djdate":"2024-04-01","gysdm":"GYS-1","Records":[)"
                      R"({"spdm":"SP-1","a1":"1","a2":"50"}]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // SetUp's receipt is in the table too, so the date picks out the new one.
    const std::string number = value("SELECT djbh FROM t02a01 WHERE djdate = '2024-04-01'");
    // The account must exist during the save, which refuses an unknown one, and is deleted only
    // afterwards. ZY-GONE is never entered, as the save accepts an unknown staff member.
    ASSERT_TRUE(insert("t01a08", {{"kmdm", "KM-GONE"}, {"bh", "1099"}, {"a3", "旧账户"}}));
    reply = save(number, payment("20", "0", R"(,"kmdm":"KM-GONE","zydm":"ZY-GONE")"));
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    ASSERT_TRUE(exec("DELETE FROM t01a08 WHERE kmdm = 'KM-GONE'"));

    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // Nothing was paid at entry, so there is no read-only row beside the payment.
    ASSERT_EQ(records(reply).size(), 1u);
    EXPECT_EQ(records(reply)[0].S("d1"), "");
    EXPECT_EQ(records(reply)[0].S("e1"), "");
    EXPECT_EQ(records(reply)[0].S("a2"), "20");
    EXPECT_EQ(reply.S("wfje"), "30");
}

TEST_F(SupplierPaymentsTest, ARefusedSaveChangesNothing) {
    const std::string number = keys["receipt"];
    ASSERT_EQ(save(number, payment("100", "1")).I("ReturnCode"), 0);
    // A second document with its own payment line provides an mxguid that requests for the receipt
    // must not be able to touch.
    ASSERT_TRUE(insert("t02a01", {{"djbh", "CGD-20240306-001"}, {"djtypebh", "101"}, {"djdate", "2024-03-06"},
                                  {"gysdm", "GYS-1"}, {"a4", 10.0}}));
    ASSERT_EQ(save("CGD-20240306-001", payment("5", "")).I("ReturnCode"), 0);
    const std::string foreign = value("SELECT mxguid FROM t02a03 WHERE djbh = 'CGD-20240306-001'");
    const std::string mine = value("SELECT mxguid FROM t02a03 WHERE djbh = ?", {number});
    // The ifnull matters: the line of 5 has a null discount, and joining a null would make the
    // whole text null, so group_concat would leave that line out of the snapshot.
    const std::string before = value("SELECT group_concat(djbh || mxguid || a2 || ifnull(a1, '')) FROM t02a03") +
                               value("SELECT group_concat(a6 || '/' || a10) FROM t02a01");

    // Builds the same body as save but returns the text, so that it can stand in the table of
    // cases.
    auto request = [&](const std::string& djbh, const std::string& lines, const std::string& deleted = "") {
        return R"({"djbh":")" + djbh + R"(","gysdm":"GYS-1","delete":")" + deleted + R"(","Records":[)" + lines +
               "]}";
    };
    // Each case gives a label, the action, the request, and the expected ReturnCode and MSG. Two
    // cases put a valid step before the bad one, a good line of 7 or the delete of mine, to show
    // that the earlier step is undone as well.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Edit", "not json", 2, "传入数据格式错误"},
        {"no supplier", "Edit", R"({"djbh":")" + number + R"(","Records":[]})", 2, "传入数据格式错误"},
        {"no lines member", "Edit", R"({"djbh":")" + number + R"(","gysdm":"GYS-1"})", 2, "传入数据格式错误"},
        {"a number that names nothing", "Edit", request("CGD-19990101-001", payment("1", "")), 1,
         "指定的记录不存在！"},
        {"an opening that does not exist", "Edit", request("YFQC-19990101-001", payment("1", "")), 1,
         "指定的记录不存在！"},
        {"an amount that is no number, after a good line", "Edit",
         request(number, payment("7", "") + "," + payment("lots", "")), 2, "保存失败！"},
        {"no amount", "Edit", request(number, payment("", "")), 2, "保存失败！"},
        {"a discount that is no number", "Edit", request(number, payment("1", "x")), 2, "保存失败！"},
        {"a line without a1", "Edit", request(number, R"({"mxguid":"","kmdm":"<cash>","a2":"1"})"), 2, "保存失败！"},
        {"money paid from no account", "Edit", request(number, payment("1", "", R"(,"kmdm":"")")), 2,
         "请选择付款账户！"},
        {"money paid from an account the chart lacks", "Edit", request(number, payment("1", "", R"(,"kmdm":"X")")),
         2, "请选择付款账户！"},
        {"a day that is no date", "Edit", request(number, payment("1", "", R"(,"fkdate":"2024-02-30")")), 2,
         "传入数据格式错误"},
        {"a changed line of another document, after a delete", "Edit",
         request(number, R"({"mxguid":")" + foreign + R"(","kmdm":"<cash>","a1":"","a2":"9"})", mine), 2,
         "保存失败！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    // One comparison after all the cases is enough, since any line or head sum changed by one of
    // them would still show.
    EXPECT_EQ(value("SELECT group_concat(djbh || mxguid || a2 || ifnull(a1, '')) FROM t02a03") +
                  value("SELECT group_concat(a6 || '/' || a10) FROM t02a01"),
              before);

    // A delete names lines of its own document only; nothing to do is done.
    EXPECT_EQ(call("Edit", request(number, "", foreign)).I("ReturnCode"), 0);
    // The reply is 0 although the line belongs to another document; the count shows that it was
    // left in place.
    EXPECT_EQ(count("t02a03", "mxguid = ?", {foreign}), 1);
    // The same unknown number is refused with 1 when a line comes with it; without lines or
    // deletions it is not an error.
    EXPECT_EQ(call("Edit", request("CGD-19990101-001", "")).I("ReturnCode"), 0);

    const std::vector<testkit::Answer> lists = {
        {"nothing with that number", "GetList", R"({"djbh":"CGD-19990101-001"})", 0, "没有信息返回"},
        {"no number", "GetList", R"({"djbh":""})", 2, "传入数据格式错误"},
    };
    EXPECT_EQ(expectAnswer(lists[0]).S("Records"), "{}");
    expectAnswer(lists[1]);
    // Actions the module does not serve answer with empty text, which is no JSON, hence callText.
    for (const char* action : {"Add", "Delete", "GetSingle", "MakeBH", "CheckBH"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

}  // namespace

namespace {

// A payment's remark is stored encrypted: without the book's key the save
// fails and nothing is stored in its place.
TEST_F(SupplierPaymentsTest, WithoutAMasterKeyAPaymentIsNotSaved) {
    const std::string key = GetMasterKey();
    // The key is cleared only now because SetUp needs it to encrypt the names.
    SetMasterKey("");
    const Json reply = save(keys["receipt"], payment("100", "0"));
    // The key is put back before the checks, so the queries and later tests run with it again.
    SetMasterKey(key);
    EXPECT_NE(reply.I("ReturnCode"), 0) << reply.dump();
    // The count has no condition: SetUp stores no payment lines, so any row would come from the
    // failed save.
    EXPECT_EQ(count("t02a03"), 0);
    EXPECT_EQ(value("SELECT ifnull(a6, 0) FROM t02a01 WHERE djbh = ?", {keys["receipt"]}), "0");
}

}  // namespace
