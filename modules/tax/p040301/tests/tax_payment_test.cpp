// The tax payment form driven through the dispatch as its page calls it:
// payments added and read back with their names, amounts that are empty or
// have fractions, accounts that are no money accounts, edits of stored and
// of unknown numbers, and the requests that are refused without writing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "modules/tax/tax_testing/tax_book.h"

using namespace orvo;
using namespace orvo::taxtest;

namespace {

class TaxPaymentTest : public TaxBook {
protected:
    TaxPaymentTest() : TaxBook("Tp040301", {"Plug_p040301"}) {}

    // The stored row of a number as "date/unit/amount/account/operator/type"
    // with its remark decrypted after a "|".
    std::string stored(const std::string& number) {
        DataSet row = rows("SELECT djdate, kpdwdm, ifnull(a1, 'NULL') AS a1, kmdm, czydm, djtypebh, a2 FROM t04a15 "
                           "WHERE djbh = ?",
                           {number});
        if (row.recordCount() != 1) return "rows: " + std::to_string(row.recordCount());
        std::string text;
        for (const char* name : {"djdate", "kpdwdm", "a1", "kmdm", "czydm", "djtypebh"})
            text += row.field(name).asString() + "/";
        return text + "|" + dec(row.field("a2").asString());
    }
};

TEST_F(TaxPaymentTest, AddedPaymentsAreStoredAndReadBackWithTheirNames) {
    struct Case {
        const char* what;
        std::string request;
        std::string number, stored;                // the number made and the row stored
        std::map<std::string, std::string> shown;  // what GetList answers
    };
    const std::string admin = testkit::kAdminCode;
    const std::vector<Case> cases = {
        {"a fraction from cash", payment("2024-03-05", "KP-A", "1234.56"), "SJZF-20240305-001",
         "2024-03-05/KP-A/1234.56/" + std::string(kCash) + "/" + admin + "/803/|季度增值税",
         {{"a1", "1234.56"}, {"kpdwmc", "甲开票单位"}, {"kmmc", "现金"}, {"czymc", testkit::kAdminName},
          {"bz", "季度增值税"}, {"djtypebh", "803"}, {"djdate", "2024-03-05"}}},
        {"no amount, from the bank, the same day", payment("2024-03-05", "KP-B", "", kBank, ""), "SJZF-20240305-002",
         "2024-03-05/KP-B/NULL/KM-BANK/" + admin + "/803/|",
         {{"a1", "0"}, {"kpdwmc", "乙开票单位"}, {"kmmc", "工商银行"}, {"bz", ""}}},
        {"from an account that is no money account", payment("2024-04-01", "KP-A", "7", kTaxesPayable),
         "SJZF-20240401-001", "2024-04-01/KP-A/7/" + std::string(kTaxesPayable) + "/" + admin + "/803/|季度增值税",
         {{"a1", "7"}, {"kmmc", ""}, {"kmdm", kTaxesPayable}}},
        {"for a unit that is not on file", payment("2024-04-02", "KP-GONE", "1.5"), "SJZF-20240402-001",
         "2024-04-02/KP-GONE/1.5/" + std::string(kCash) + "/" + admin + "/803/|季度增值税",
         {{"kpdwmc", ""}, {"kpdwdm", "KP-GONE"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = call("Add", c.request);
        EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "保存成功！"}, {"djbh", c.number}})) << reply.dump();
        EXPECT_EQ(reply.S("id"), value("SELECT id FROM t04a15 WHERE djbh = ?", {c.number}));
        EXPECT_EQ(stored(c.number), c.stored);

        const Json shown = call("GetList", R"({"djbh":")" + c.number + "\"}");
        EXPECT_TRUE(hasMembers(shown, {{"ReturnCode", "0"}, {"MSG", ""}, {"id", reply.S("id")}})) << shown.dump();
        EXPECT_TRUE(hasMembers(shown, c.shown)) << shown.dump();
        EXPECT_FALSE(shown.has("Records"));
    }
}

TEST_F(TaxPaymentTest, RefusedRequestsWriteNothing) {
    const std::string number = pay("2024-03-05", "KP-A", "100");
    const std::string before = stored(number);
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "not json", 2, "传入数据格式错误"},
        {"no date", "Add", R"({"kpdwdm":"KP-A","a1":"5"})", 2, "传入数据格式错误"},
        {"an empty date", "Add", payment("", "KP-A", "5"), 2, "传入数据格式错误"},
        {"a date that is no date", "Add", payment("2024-02-30", "KP-A", "5"), 2, "传入数据格式错误"},
        {"an amount that is no number", "Add", payment("2024-03-06", "KP-A", "lots"), 2, "保存失败！"},
        {"an edit without number", "Edit", payment("2024-03-06", "KP-A", "5"), 2, "传入数据格式错误"},
        // An edit of a number that has no payment is refused, not answered
        // as saved.
        {"an edit of an unknown number", "Edit",
         payment("2024-03-06", "KP-A", "5", kCash, "x", R"(,"djbh":"SJZF-20240305-009")"), 1, "指定的记录不存在！"},
        {"an edit whose amount is no number", "Edit",
         payment("2024-03-06", "KP-A", "lots", kCash, "x", R"(,"djbh":")" + number + "\""), 2, "保存失败！"},
        {"an edit whose date is no date", "Edit",
         payment("06.03.2024x", "KP-A", "5", kCash, "x", R"(,"djbh":")" + number + "\""), 2, "传入数据格式错误"},
        {"a read without number", "GetList", "{}", 2, "传入数据格式错误"},
    };
    for (const auto& answer : answers) expectAnswer(answer);
    EXPECT_EQ(count("t04a15"), 1);
    EXPECT_EQ(stored(number), before);

    // A number without a payment reads as no record.
    const Json reply = call("GetList", R"({"djbh":"SJZF-20240305-009"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", " "}, {"Records", "{}"}})) << reply.dump();
}

TEST_F(TaxPaymentTest, AnEditRewritesThePaymentUnderItsNumber) {
    const std::string number = pay("2024-03-05", "KP-A", "100");
    const std::string id = value("SELECT id FROM t04a15 WHERE djbh = ?", {number});
    const std::string other = pay("2024-03-05", "KP-B", "40");
    ASSERT_TRUE(exec("UPDATE t04a15 SET czydm = 'EARLIER'"));

    Json reply = call("Edit", payment("2024-05-31", "KP-B", "88.8", kBank, "改过",
                                      R"(,"djbh":")" + number + R"(","djtypebh":"999")"));
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "保存成功！"}, {"djbh", number}, {"id", id}}))
        << reply.dump();
    // The number and type stay although the date moved; the operator is
    // the one logged in.
    EXPECT_EQ(stored(number), "2024-05-31/KP-B/88.8/KM-BANK/" + std::string(testkit::kAdminCode) + "/803/|改过");
    EXPECT_EQ(stored(other), "2024-03-05/KP-B/40/" + std::string(kCash) + "/EARLIER/803/|季度增值税");

    // A field the form leaves out keeps its value; an empty amount clears it.
    reply = call("Edit", R"({"djbh":")" + number + R"(","djdate":"2024-06-01","a1":""})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(stored(number), "2024-06-01/KP-B/NULL/KM-BANK/" + std::string(testkit::kAdminCode) + "/803/|改过");
    EXPECT_EQ(call("GetList", R"({"djbh":")" + number + "\"}").S("a1"), "0");
}

}  // namespace
