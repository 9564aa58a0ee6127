// The tax payment list driven through the dispatch as the list page calls
// it, over payments entered through the payment form: pages cut from one
// order, the count and the rounded paid sum of the whole range, orders by
// unit name and by account, the answers of empty ranges and bad requests,
// and the deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/tax/tax_testing/tax_book.h"

using namespace orvo;
using namespace orvo::taxtest;

namespace {

class TaxPaymentListTest : public TaxBook {
protected:
    TaxPaymentListTest() : TaxBook("Tp0403", {"Plug_p040301", "Plug_p0403"}) {}

    void SetUp() override {
        TaxBook::SetUp();
        // 45 payments on the days from 2024-01-01, KP-A and KP-B in turn,
        // from cash and the bank in turn every two days; payment i pays
        // i + 0.5. Two payments of 10.4 for KP-X in 2025.
        for (int i = 0; i < 45; ++i) {
            const std::string date = i < 31 ? "2024-01-" + two(i + 1) : "2024-02-" + two(i - 30);
            pay(date, i % 2 ? "KP-B" : "KP-A", std::to_string(i) + ".5", (i / 2) % 2 ? kBank : kCash,
                "第" + std::to_string(i) + "笔");
        }
        pay("2025-01-10", "KP-X", "10.4");
        pay("2025-01-11", "KP-X", "10.4");
    }

    Json page(const std::string& keys, const std::string& number = "1", const std::string& size = "20") {
        return call("GetList", R"({"page":")" + number + R"(","Rows":")" + size + "\"" + keys + "}");
    }
    static constexpr char k2024[] = R"(,"sdate":"2024-01-01","edate":"2024-12-31")";
};

TEST_F(TaxPaymentListTest, PagesAreCutFromOneOrderAndTheSumsCoverTheRange) {
    struct Case {
        const char* what;
        std::string keys, page, size;
        std::int64_t total, zfjes;
        std::vector<std::string> remarks;  // the remarks shown, in order
    };
    const std::vector<Case> cases = {
        // 990 + 45 x 0.5 = 1012.5: the half goes to the even number.
        {"the third page of 20", k2024, "3", "20", 45, 1012, {"第40笔", "第41笔", "第42笔", "第43笔", "第44笔"}},
        {"one unit", std::string(k2024) + R"(,"kpdwdm":"KP-A")", "1", "3", 23, 518, {"第0笔", "第2笔", "第4笔"}},
        {"a range within", R"(,"sdate":"2024-01-30","edate":"2024-02-02")", "1", "20", 4, 124,
         {"第29笔", "第30笔", "第31笔", "第32笔"}},
        {"two payments of 10.4", R"(,"sdate":"2025-01-01","edate":"2025-12-31")", "1", "20", 2, 21,
         {"季度增值税", "季度增值税"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.keys, c.page, c.size);
        EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "取得成功！"}, {"page", c.page}, {"Rows", c.size},
                                       {"total", std::to_string(c.total)}, {"zfjes", std::to_string(c.zfjes)}}))
            << reply.dump();
        EXPECT_EQ(column(reply, "bz"), c.remarks);
    }

    // Every row as the page shows it.
    const auto shown = records(page(k2024, "1", "2"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(hasMembers(shown[1], {{"djdate", "2024-01-02"}, {"djbh", "SJZF-20240102-001"}, {"kpdwdm", "KP-B"},
                                      {"kpdwmc", "乙开票单位"}, {"a1", "1.5"}, {"kmdm", kCash}, {"kmmc", "现金"},
                                      {"bz", "第1笔"}, {"djtypebh", "803"}, {"czydm", testkit::kAdminCode},
                                      {"czymc", testkit::kAdminName}}));
}

TEST_F(TaxPaymentListTest, OrdersByUnitNameAndByAccountCode) {
    struct Case {
        const char* what;
        std::string sort;
        std::vector<std::string> remarks;
    };
    // Over four payments: 0 (KP-A, cash), 1 (KP-B, cash), 2 (KP-A, bank),
    // 3 (KP-B, bank). The cash account's code sorts before the bank's,
    // although 现金 would sort after 工商银行.
    const std::vector<Case> cases = {
        {"unit names descending", R"(,"sortfield":"kpdwmc","orderby":"desc")", {"第3笔", "第1笔", "第2笔", "第0笔"}},
        {"unit names ascending", R"(,"sortfield":"kpdwmc","orderby":"")", {"第0笔", "第2笔", "第1笔", "第3笔"}},
        {"accounts by code", R"(,"sortfield":"kmmc","orderby":"asc")", {"第0笔", "第1笔", "第2笔", "第3笔"}},
        {"accounts by code descending", R"(,"sortfield":"kmmc","orderby":"desc")", {"第3笔", "第2笔", "第1笔", "第0笔"}},
        {"amounts descending", R"(,"sortfield":"a1","orderby":"desc")", {"第3笔", "第2笔", "第1笔", "第0笔"}},
        {"no sort field: by date", R"(,"sortfield":"","orderby":"desc")", {"第3笔", "第2笔", "第1笔", "第0笔"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(R"(,"sdate":"2024-01-01","edate":"2024-01-04")" + c.sort);
        EXPECT_EQ(column(reply, "bz"), c.remarks) << reply.dump();
    }
}

TEST_F(TaxPaymentListTest, EmptyRangesAndBadRequests) {
    Json reply = page(R"(,"sdate":"2024-01-01")");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "没有信息返回"}, {"Records", "{}"}, {"total", "0"},
                                   {"zfjes", "0"}}));
    reply = page(R"(,"sdate":"2023-01-01","edate":"2023-12-31")");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "没有信息返回"}, {"Records", "{}"}, {"page", "0"},
                                   {"rows", "0"}, {"total", "0"}}));
    EXPECT_FALSE(reply.has("Rows"));

    const std::vector<testkit::Answer> answers = {
        {"no JSON", "GetList", "[1,", 2, "传入数据格式错误"},
        {"a page that is no number", "GetList", R"({"page":"x","Rows":"20","sdate":"2024-01-01","edate":"2024-12-31"})",
         2, "传入数据格式错误"},
        {"no page size", "GetList", R"({"page":"1","sdate":"2024-01-01","edate":"2024-12-31"})", 2, "传入数据格式错误"},
        {"a sort field that is no column", "GetList",
         R"({"page":"1","Rows":"20","sdate":"2024-01-01","edate":"2024-12-31","sortfield":"a1; DROP TABLE t04a15"})",
         2, "传入数据格式错误"},
        {"a date that is no date", "GetList", R"({"page":"1","Rows":"20","sdate":"2024-01-01","edate":"soon"})", 2,
         "传入数据格式错误"},
    };
    for (const auto& answer : answers) expectAnswer(answer);
    EXPECT_EQ(count("t04a15"), 47);
}

TEST_F(TaxPaymentListTest, DeleteRemovesThePaymentOfItsNumber) {
    const std::vector<testkit::Answer> answers = {
        {"a number without payment", "Delete", R"({"djbh":"SJZF-20230101-001"})", 0, "删除成功！"},
        {"no JSON", "Delete", "{", 2, "传入数据格式错误"},
        {"no number", "Delete", "{}", 2, "传入数据格式错误"},
        {"a payment", "Delete", R"({"djbh":"SJZF-20240102-001"})", 0, "删除成功！"},
    };
    for (const auto& answer : answers) expectAnswer(answer);
    EXPECT_EQ(count("t04a15"), 46);
    EXPECT_EQ(count("t04a15", "djbh = 'SJZF-20240102-001'"), 0);
    EXPECT_EQ(page(k2024, "1", "100").I("total"), 44);

    // Without an operator logged in the request is not even read.
    const std::string code = USERINFO.Code;
    USERINFO.Code.clear();
    const Json reply = call("Delete", "{");
    USERINFO.Code = code;
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "2"}, {"MSG", "请先登录系统！"}})) << reply.dump();
    EXPECT_EQ(call("Delete", R"({"djbh":"SJZF-20240101-001"})").I("ReturnCode"), 0);
    EXPECT_EQ(count("t04a15"), 45);
}

}  // namespace
