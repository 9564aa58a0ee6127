// The receivable adjustment list through the dispatch: filters, names,
// orders and the count; the delete of a whole adjustment, refused while a
// receipt settles it and answered as failure when nothing is deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/receivables/p020301/tests/receivables_book.h"

using namespace orvo;
using namespace orvo::receivablestest;

namespace {

// Each test starts from the adjustments J1 and J2, which the base set-up provides, plus J3 and J4
// added here. Requests go through the dispatch as JSON text, and the tests check both the reply
// and the rows left in t03a07.
class AdjustmentsTest : public ReceivablesBook {
protected:
    AdjustmentsTest() : ReceivablesBook("Tp0202", {"Plug_p0202", "Plug_p020301", "Plug_p020101", "Plug_p020102"}) {}

    void SetUp() override {
        // The base set-up must run first, because the inserts below need its open book and refer
        // to its customers, products and staff.
        ReceivablesBook::SetUp();
        // J3: an increase of two lines for 天津 (KH-B); J4 a decrease for
        // 上海 (KH-C) in May.
        for (const char* key : {"J3-L1", "J3-L2"})
            ASSERT_TRUE(insert("t03a07", {{"djbh", "J3"}, {"djtypebh", "301"}, {"djdate", "2024-03-01"},
                                          {"khdm", "KH-B"}, {"spdm", "SP-2"}, {"zydm", "ZY-2"},
                                          {"czydm", testkit::kAdminCode}, {"mxguid", key}, {"a1", 0}, {"a3", 4.0}}));
        // J4 names no salesman and no operator. Its a3 of 8 lies between J1's 15 and the 4 of J3's
        // lines, which the order by a3 below relies on.
        ASSERT_TRUE(insert("t03a07", {{"djbh", "J4"}, {"djtypebh", "302"}, {"djdate", "2024-05-01"}, {"khdm", "KH-C"},
                                      {"spdm", "SP-3"}, {"mxguid", "J4-L"}, {"a1", 1}, {"a3", 8.0}}));
    }

    Json page(const std::string& filters, int number = 1, int size = 100) {
        // The filters are pasted in as raw JSON members, so each must begin with its own comma. An
        // empty string leaves only the page, the size and the dates of 2024.
        return call("GetList", R"({"page":)" + std::to_string(number) + R"(,"Rows":)" + std::to_string(size) +
                                   R"(,"sdate":"2024-01-01","edate":"2024-12-31")" + filters + "}");
    }
};

TEST_F(AdjustmentsTest, FiltersNamesAndOrders) {
    struct Case {
        const char* what;
        std::string filters;
        std::vector<std::string> lines;  // mxguid, by date
    };
    // A leading underscore in khdm selects a customer category: _KH-G covers KH-A and KH-B, so J4
    // of KH-C drops out. A type with no adjustments, 201, gives an empty list that still answers
    // success.
    const std::vector<Case> cases = {
        {"the year", "", {"J1-L", "J2-L", "J3-L1", "J3-L2", "J4-L"}},
        {"a customer", R"(,"khdm":"KH-A")", {"J1-L", "J2-L"}},
        {"a customer category", R"(,"khdm":"_KH-G")", {"J1-L", "J2-L", "J3-L1", "J3-L2"}},
        {"a product", R"(,"spdm":"SP-2")", {"J2-L", "J3-L1", "J3-L2"}},
        {"decreases", R"(,"djtypebh":"302")", {"J2-L", "J4-L"}},
        {"another type", R"(,"djtypebh":"201")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.filters + R"(,"sortfield":"djdate")");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        std::vector<std::string> lines;
        // The line key is looked up through the row's id, because J3-L1 and J3-L2 share one number
        // and djbh could not tell them apart.
        for (const Json& row : records(reply)) lines.push_back(value("SELECT mxguid FROM t03a07 WHERE id = ?", {row.S("id")}));
        EXPECT_EQ(lines, c.lines);
        // A page of 100 holds every case whole, so the total must equal the number of lines
        // expected.
        EXPECT_EQ(reply.I("total"), static_cast<std::int64_t>(c.lines.size()));
        EXPECT_FALSE(reply.has("page") || reply.has("Rows"));
    }

    // The names are checked on the list by date, where rows 0 and 1 are J1 and J2, and row 2 is
    // the first line of J3.
    const auto rowsOf = records(page(R"(,"sortfield":"djdate")"));
    ASSERT_EQ(rowsOf.size(), 5u);
    EXPECT_TRUE(hasMembers(rowsOf[0], {{"djbh", "J1"}, {"djtypebh", "301"}, {"tzlx", "应收款增加"}, {"khmc", "北京医药"},
                                       {"spmc", "阿莫西林"}, {"zymc", "张三"}, {"a3", "15"}, {"a4", "调增"}}));
    EXPECT_TRUE(hasMembers(rowsOf[1], {{"djbh", "J2"}, {"tzlx", "应收款减少"}, {"spmc", "布洛芬"}, {"zymc", "李四"}}));
    EXPECT_TRUE(hasMembers(rowsOf[2], {{"czymc", testkit::kAdminName}, {"khmc", "天津医药"}}));

    auto numbers = [&](const std::string& sort) {
        std::vector<std::string> out;
        for (const Json& row : records(page(sort))) out.push_back(row.S("djbh"));
        return out;
    };
    // Increases before decreases; customers by their sort position.
    EXPECT_EQ(numbers(R"(,"sortfield":"tzlx")"), (std::vector<std::string>{"J1", "J3", "J3", "J2", "J4"}));
    // By sort position KH-C comes between KH-A and KH-B, so this is not the order of the codes.
    // Descending also turns round equal customers: J2 comes before J1.
    EXPECT_EQ(numbers(R"(,"sortfield":"khmc","orderby":"desc")"),
              (std::vector<std::string>{"J3", "J3", "J4", "J2", "J1"}));
    // Amounts compare as numbers. As text, 8 would come before 15 and J4 would lead the list.
    EXPECT_EQ(numbers(R"(,"sortfield":"a3","orderby":"desc")"), (std::vector<std::string>{"J1", "J4", "J2", "J3", "J3"}));
    // Pages of two: the third holds the last line.
    const Json third = page(R"(,"sortfield":"djdate")", 3, 2);
    EXPECT_EQ(records(third).size(), 1u);
    // The total counts the filtered list, not the page, so it stays 5 on a page with one row.
    EXPECT_EQ(third.I("total"), 5);

    // Missing dates are an empty result with code 0, not an error. A sort field has to be a column
    // name as a whole: one that begins with a3 but goes on is refused.
    const std::vector<testkit::Answer> answers = {
        {"no dates", "GetList", R"({"page":1,"Rows":20})", 0, "没有信息返回"},
        {"no JSON", "GetList", "list", 2, "传入数据格式错误"},
        {"a sort field that is no column", "GetList",
         R"({"page":1,"Rows":20,"sdate":"2024-01-01","edate":"2024-12-31","sortfield":"a3 desc, 1"})", 2,
         "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
}

TEST_F(AdjustmentsTest, AnAdjustmentIsDeletedWholeUnlessAReceiptSettlesIt) {
    // The receipt settles J2 with -5, since a decrease is settled by a negative amount.
    savedReceipt("2024-03-05", "KH-A", {{"J2", "302", "J2-L", "-5"}});
    // The rows run in this order on one book: the second delete of J3 finds nothing only because
    // the one before it removed both lines.
    const std::vector<testkit::Answer> answers = {
        {"settled by a receipt", "Delete", R"({"djbh":"J2"})", 4, " 该账户已付款，不允许删除"},
        {"two lines", "Delete", R"({"djbh":"J3"})", 0, "删除成功！"},
        {"deleted already", "Delete", R"({"djbh":"J3"})", 4, "指定的记录不存在！"},
        {"no number", "Delete", "{}", 2, "传入数据格式错误"},
        {"no JSON", "Delete", "delete", 2, "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t03a07", "djbh = 'J2'"), 1);
    EXPECT_EQ(count("t03a07", "djbh = 'J3'"), 0);

    // A delete the database refuses answers failure and keeps the rows.
    ASSERT_TRUE(exec("CREATE TRIGGER keep_j4 BEFORE DELETE ON t03a07 WHEN old.djbh = 'J4' "
                     "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    expectAnswer({"refused by the database", "Delete", R"({"djbh":"J4"})", 4, "删除失败！"});
    // ABORT undoes the refused statement, so J4's line is still there after the failure answer.
    EXPECT_EQ(count("t03a07", "djbh = 'J4'"), 1);
    for (const char* action : {"Add", "Edit", "GetSingle", "GetTreeList"}) EXPECT_EQ(callText(action, "{}"), "");
}

}  // namespace
