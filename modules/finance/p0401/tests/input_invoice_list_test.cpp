// The input invoice list driven through the dispatch as the list page calls
// it, over invoices entered through the invoice form: filters with their
// count and sum, pages cut from one order, names, the status action with
// what it removes, and the delete.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modules/finance/invoice_testing/invoice_book.h"

using namespace orvo;

namespace {

class InputInvoiceListTest : public invoicetest::InvoiceBook {
protected:
    InputInvoiceListTest() : InvoiceBook("Tp0401", {"Plug_p040101", "Plug_p0401"}) {}

    void SetUp() override {
        InvoiceBook::SetUp();
        // 24 invoices, two a month in 2024, from GYS-E, GYS-S and GYS-N in
        // turn, to KP-A and KP-B in turn; invoice i has a line of i + 1
        // times 2.5 and one of 0.5 x 3.
        const char* suppliers[] = {"GYS-E", "GYS-S", "GYS-N"};
        for (int i = 0; i < 24; ++i) {
            const std::string date = "2024-" + two(i / 2 + 1) + "-" + two(i % 2 ? 20 : 5);
            const std::string lines = R"({"spdm":"SP-1","a1":")" + std::to_string(i + 1) +
                                      R"(","a2":"2.5"},{"spdm":"SP-2","a1":"0.5","a2":"3"})";
            const Json reply = call("Tp040101", "Add",
                                    inputInvoice(date, "FP-" + two(i), suppliers[i % 3], i % 2 ? "KP-B" : "KP-A", lines));
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        }
        ASSERT_TRUE(exec("UPDATE t04a01 SET zt = '1' WHERE fpbh IN ('FP-03', 'FP-07', 'FP-11')"));
    }

    Json page(const std::string& filters, int number = 1, int size = 100) {
        return call("GetList", R"({"page":)" + std::to_string(number) + R"(,"Rows":)" + std::to_string(size) +
                                   filters + "}");
    }
    static constexpr char kYear[] = R"(,"sdate":"2024-01-01","edate":"2024-12-31")";
};

TEST_F(InputInvoiceListTest, FiltersSelectTheInvoicesAndTheSumFollowsThem) {
    struct Case {
        const char* what;
        std::string filters;
        std::string where;  // the same selection over the table
    };
    const std::vector<Case> cases = {
        {"the year", kYear, "djdate BETWEEN '2024-01-01' AND '2024-12-31'"},
        {"one day, both ends included", R"(,"sdate":"2024-02-05","edate":"2024-02-05")", "djdate = '2024-02-05'"},
        {"the first quarter", R"(,"sdate":"2024-01-01","edate":"2024-03-31")",
         "djdate BETWEEN '2024-01-01' AND '2024-03-31'"},
        {"one supplier", std::string(kYear) + R"(,"gysdm":"GYS-S")", "gysdm = 'GYS-S'"},
        {"one invoice number", std::string(kYear) + R"(,"fpbh":"FP-05")", "fpbh = 'FP-05'"},
        {"deducted invoices", std::string(kYear) + R"(,"zt":"1")", "zt = '1'"},
        {"open invoices of a supplier", std::string(kYear) + R"(,"zt":"0","gysdm":"GYS-N")",
         "zt = '0' AND gysdm = 'GYS-N'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.filters);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！");
        const auto n = count("t04a01", c.where);
        ASSERT_GT(n, 0);
        EXPECT_EQ(reply.I("total"), n);
        EXPECT_EQ(static_cast<std::int64_t>(records(reply).size()), n);
        EXPECT_EQ(reply.S("je"), value("SELECT total(a1) FROM t04a01 WHERE " + c.where));
        EXPECT_FALSE(reply.has("page")) << "the list answers no page";
    }

    // Nothing selected, or no date range: no rows, count and sum 0.
    for (const std::string& filters : {std::string(kYear) + R"(,"gysdm":"NOBODY")", std::string(R"(,"sdate":"")")}) {
        const Json reply = page(filters);
        EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "没有信息返回"}, {"Records", "{}"},
                                       {"total", "0"}, {"je", "0"}}))
            << reply.dump();
    }
}

TEST_F(InputInvoiceListTest, PagesCutOneOrderAndNamesFillTheRows) {
    // The default order is the document date; the pages together are the
    // whole list once, the sum always that of the whole selection.
    std::vector<std::string> seen;
    for (int n = 1; n <= 4; ++n) {
        const Json reply = page(kYear, n, 10);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.I("total"), 24);
        EXPECT_EQ(reply.S("je"), "786");
        for (const auto& fpbh : column(reply, "fpbh")) seen.push_back(fpbh);
        if (n == 3) {
            EXPECT_EQ(records(reply).size(), 4u);
        }
        if (n == 4) {
            EXPECT_TRUE(records(reply).empty()) << "a page beyond the last one";
        }
    }
    ASSERT_EQ(seen.size(), 24u);
    EXPECT_EQ(seen.front(), "FP-00");
    EXPECT_EQ(seen.back(), "FP-23");
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 24u);

    // Descending by amount, the same order on every page.
    Json reply = page(std::string(kYear) + R"(,"sortfield":"a1","orderby":"desc")", 1, 3);
    EXPECT_EQ(column(reply, "fpbh"), (std::vector<std::string>{"FP-23", "FP-22", "FP-21"}));
    reply = page(std::string(kYear) + R"(,"sortfield":"a1","orderby":"DESC")", 2, 3);
    EXPECT_EQ(column(reply, "fpbh"), (std::vector<std::string>{"FP-20", "FP-19", "FP-18"}));

    // By supplier name through the sort index: 华东 (GYS-E), 华南 (GYS-S);
    // 北方 (GYS-N) has no sort-index row and still shows, first ascending.
    reply = page(std::string(kYear) + R"(,"sortfield":"gysmc","orderby":"asc")");
    auto names = column(reply, "gysmc");
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names.front(), "北方医药");
    EXPECT_EQ(names[8], "华东医药");
    EXPECT_EQ(names.back(), "华南医药");
    EXPECT_EQ(records(reply)[0].S("kpdwmc"), "甲开票单位");
    reply = page(std::string(kYear) + R"(,"sortfield":"kpdwmc","orderby":"desc")", 1, 12);
    const auto units = column(reply, "kpdwmc");
    EXPECT_EQ(std::set<std::string>(units.begin(), units.end()), std::set<std::string>{"乙开票单位"});

    // A sort field that is not a column of the list, or a page that is no
    // number, is bad input.
    for (const std::string& bad : {std::string(kYear) + R"(,"sortfield":"a1; DROP TABLE t04a01")",
                                   std::string(kYear) + R"(,"sortfield":"a2")"}) {
        reply = page(bad);
        EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "2"}, {"MSG", "传入数据格式错误"}})) << bad;
    }
    reply = call("GetList", R"({"page":"one","Rows":10)" + std::string(kYear) + "}");
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(count("t04a01"), 24);
}

TEST_F(InputInvoiceListTest, NamePagesAreCutFromTheSortIndexOrderWhateverItHolds) {
    // The list by supplier name read whole through the sort index: a row
    // naming no entry first ascending, rows of one place in entry order.
    const auto whole = [&](bool descending) {
        const std::string dir = descending ? " DESC" : " ASC";
        DataSet found = rows("SELECT a.fpbh FROM t04a01 a LEFT JOIN t01a22 px ON px.dm = a.gysdm ORDER BY px.sortindex" +
                             dir + ", a.id" + dir);
        std::vector<std::string> order;
        for (found.first(); !found.eof(); found.next()) order.push_back(found.field(0).asString());
        return order;
    };
    const auto paged = [&](bool descending, int size) {
        std::vector<std::string> order;
        for (int n = 1; n <= (24 + size - 1) / size; ++n) {
            const Json reply = page(std::string(kYear) + R"(,"sortfield":"gysmc","orderby":")" +
                                        (descending ? "desc" : "asc") + R"(")",
                                    n, size);
            EXPECT_EQ(reply.I("total"), 24);
            EXPECT_EQ(reply.S("je"), "786");
            for (const auto& fpbh : column(reply, "fpbh")) order.push_back(fpbh);
        }
        return order;
    };
    struct Case {
        const char* what;
        const char* change;  // to the sort index, on top of the cases before
    };
    const std::vector<Case> cases = {
        {"a supplier without an entry", "SELECT 1"},
        {"every supplier placed", "INSERT INTO t01a22 (tname, cname, dm, sortindex) VALUES ('t01a01', 'a3', 'GYS-N', 0)"},
        {"two suppliers at one place", "UPDATE t01a22 SET sortindex = 1 WHERE dm = 'GYS-N'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(exec(c.change));
        for (const bool descending : {false, true}) {
            const auto expected = whole(descending);
            ASSERT_EQ(expected.size(), 24u);
            for (const int size : {1, 5, 7, 24}) EXPECT_EQ(paged(descending, size), expected) << "pages of " << size;
        }
    }
}

TEST_F(InputInvoiceListTest, TheStatusActionRemovesWhatItReplacesInTheSameTransaction) {
    const std::string number = value("SELECT djbh FROM t04a01 WHERE fpbh = 'FP-03'");
    const auto records = [&] {
        return std::to_string(count("t04a03", "djbh = ?", {number})) + "/" +
               std::to_string(count("t04a04", "djbh = ?", {number}));
    };
    const auto setStatus = [&](const std::string& zt, const std::string& bz) {
        return call("DoOthers", R"({"djbh":")" + number + R"(","zt":")" + zt + R"(","bz":")" + bz + R"("})");
    };
    ASSERT_TRUE(insert("t04a03", {{"djbh", number}, {"dkdate", "2024-03-31"}, {"a1", 0.13}, {"a2", 1.0}}));
    ASSERT_TRUE(insert("t04a04", {{"djbh", number}, {"czydm", testkit::kAdminCode}}));

    // A removal that fails leaves the status as it was.
    ASSERT_TRUE(exec("CREATE TRIGGER keep_deduction BEFORE DELETE ON t04a03 BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    Json reply = setStatus("0", "1");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "2"}, {"MSG", "添加失败！"}})) << reply.dump();
    EXPECT_EQ(value("SELECT zt FROM t04a01 WHERE djbh = ?", {number}), "1");
    EXPECT_EQ(records(), "1/1");
    ASSERT_TRUE(exec("DROP TRIGGER keep_deduction"));

    // "bz" "1" cancels the deduction; any other "bz" removes the
    // returned-invoice record.
    reply = setStatus("0", "1");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "添加成功！"}})) << reply.dump();
    EXPECT_EQ(value("SELECT zt FROM t04a01 WHERE djbh = ?", {number}), "0");
    EXPECT_EQ(records(), "0/1");
    reply = setStatus("1", "");
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(value("SELECT zt FROM t04a01 WHERE djbh = ?", {number}), "1");
    EXPECT_EQ(records(), "0/0");

    reply = call("DoOthers", R"({"djbh":"JXFP-19990101-001","zt":"0","bz":"1"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "1"}, {"MSG", "指定的记录不存在！"}}));
    EXPECT_EQ(callText("DoOthers", "not json"), "");
}

TEST_F(InputInvoiceListTest, DeleteTakesTheLinesWithTheHead) {
    const std::string number = value("SELECT djbh FROM t04a01 WHERE fpbh = 'FP-03'");
    ASSERT_TRUE(insert("t04a03", {{"djbh", number}, {"dkdate", "2024-03-31"}, {"a1", 0.13}, {"a2", 1.0}}));
    Json reply = call("Delete", R"({"djbh":")" + number + R"("})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "删除成功！"}})) << reply.dump();
    EXPECT_EQ(count("t04a01", "djbh = ?", {number}), 0);
    EXPECT_EQ(count("t04a02", "djbh = ?", {number}), 0);
    EXPECT_EQ(count("t04a02"), 46);
    EXPECT_EQ(count("t04a03", "djbh = ?", {number}), 1) << "the deduction record stays";

    reply = call("Delete", R"({"djbh":")" + number + R"("})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "1"}, {"MSG", "删除失败！"}})) << "already gone";
    EXPECT_EQ(callText("Delete", "not json"), "");

    reply = call("GetComboBoxData", "");
    ASSERT_EQ(records(reply).size(), 23u);
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"dm", "FP-00"}, {"mc", "FP-00"}, {"fpbh", "FP-00"}}));
}

}  // namespace
