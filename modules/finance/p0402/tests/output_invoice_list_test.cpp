// The output invoice list driven through the dispatch as the list page
// calls it, over invoices entered through the invoice form: filters with
// their count and sum, pages cut from one order, names, the status actions
// with the returned-invoice record, and the delete.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modules/finance/invoice_testing/invoice_book.h"

using namespace orvo;

namespace {

// Each test lists, changes or deletes invoices of a fixed set of 24 and checks the replies of
// Tp0402 against the tables. SetUp enters the set through Tp040202, so heads in t04a11 and lines
// in t04a12 are stored as the invoice form stores them, then marks three invoices with status "1"
// directly. The customer, unit, date and amount of an invoice follow from its index, which is also
// the number in XF-00 to XF-23, so expected counts, sums and orders can be worked out by hand.
class OutputInvoiceListTest : public invoicetest::InvoiceBook {
protected:
    OutputInvoiceListTest() : InvoiceBook("Tp0402", {"Plug_p040202", "Plug_p0402"}) {}

    void SetUp() override {
        InvoiceBook::SetUp();
        // 24 invoices, two a month in 2024, to KH-A, KH-B and KH-C in turn,
        // from KP-A and KP-B in turn; invoice i amounts to (i + 1) x 2.5 + 1.5.
        const char* customers[] = {"KH-A", "KH-B", "KH-C"};
        for (int i = 0; i < 24; ++i) {
            // Index 0 gives 2024-01-05, 1 gives 2024-01-20 and 23 gives 2024-12-20, so the dates
            // are distinct and rise with the index.
            const std::string date = "2024-" + two(i / 2 + 1) + "-" + two(i % 2 ? 20 : 5);
            const std::string lines = R"({"spdm":"SP-1","sl":")" + std::to_string(i + 1) +
                                      R"(","dj":"2.5"},{"spdm":"SP-2","sl":"0.5","dj":"3"})";
            const Json reply = call("Tp040202", "Add",
                                    outputInvoice(date, "XF-" + two(i), customers[i % 3], i % 2 ? "KP-B" : "KP-A", lines));
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        }
        // Set by SQL to leave the status action out of the setup. The three indexes are odd, so
        // these invoices belong to KP-B.
        ASSERT_TRUE(exec("UPDATE t04a11 SET zt = '1' WHERE fpbh IN ('XF-03', 'XF-07', 'XF-11')"));
    }

    // The filters are appended after the size, so a text that is not empty must begin with a
    // comma. The default size of 100 holds all 24 invoices on one page.
    Json page(const std::string& filters, const std::string& number = "1", const std::string& size = "100") {
        return call("GetList", R"({"page":")" + number + R"(","Rows":")" + size + "\"" + filters + "}");
    }
    static constexpr char kYear[] = R"(,"sdate":"2024-01-01","edate":"2024-12-31")";
};

TEST_F(OutputInvoiceListTest, FiltersSelectTheInvoicesAndTheSumFollowsThem) {
    struct Case {
        const char* what;
        std::string filters;
        std::string where;  // the same selection over the table
    };
    // The customers take turns, so each has 8 invoices; the group _KH-G stands for KH-A and KH-B
    // and must give 16, a plain match on its code none.
    const std::vector<Case> cases = {
        {"the year", kYear, "djdate BETWEEN '2024-01-01' AND '2024-12-31'"},
        {"the first quarter", R"(,"sdate":"2024-01-01","edate":"2024-03-31")",
         "djdate BETWEEN '2024-01-01' AND '2024-03-31'"},
        {"one unit", std::string(kYear) + R"(,"kpdwdm":"KP-B")", "kpdwdm = 'KP-B'"},
        {"one customer", std::string(kYear) + R"(,"khdm":"KH-C")", "khdm = 'KH-C'"},
        {"a customer group", std::string(kYear) + R"(,"khdm":"_KH-G")", "khdm IN ('KH-A', 'KH-B')"},
        {"one invoice number", std::string(kYear) + R"(,"fpbh":"XF-05")", "fpbh = 'XF-05'"},
        {"status 1 of a unit", std::string(kYear) + R"(,"zt":"1","kpdwdm":"KP-B")", "zt = '1' AND kpdwdm = 'KP-B'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.filters);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const auto n = count("t04a11", c.where);
        // A condition that matches nothing would compare zero with zero and prove nothing, so each
        // case must select something.
        ASSERT_GT(n, 0);
        EXPECT_EQ(reply.I("total"), n);
        EXPECT_EQ(static_cast<std::int64_t>(records(reply).size()), n);
        // The amounts are summed in the table with the same condition, so the expected value does
        // not depend on the list's own query.
        EXPECT_DOUBLE_EQ(reply.D("fpjehj"), std::stod(value("SELECT total(a1) FROM t04a11 WHERE " + c.where)));
        EXPECT_TRUE(hasMembers(reply, {{"MSG", ""}, {"page", "1"}, {"Rows", "100"}}));
    }

    // Nothing selected: the empty list, "rows" in lower case.
    Json reply = page(std::string(kYear) + R"(,"khdm":"NOBODY")");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", " "}, {"Records", "{}"}, {"rows", "0"},
                                   {"page", "0"}, {"total", "0"}, {"fpjehj", "0"}}));
    reply = page(R"(,"sdate":"2024-01-01")");
    // A missing end date is answered before any query, with its own message; a search that finds
    // nothing answers with a single space.
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "没有信息返回"}, {"Records", "{}"}, {"rows", "0"},
                                   {"total", "0"}, {"fpjehj", "0"}}));
}

TEST_F(OutputInvoiceListTest, PagesCutOneOrderAndNamesFillTheRows) {
    // The default order (also for "id") is the document date; the pages
    // together are the whole list once, the sum that of the whole selection.
    std::vector<std::string> seen;
    // Pages of 10 hold 10, 10, 4 and 0 rows, and the fourth still reports the count and sum of the
    // whole selection.
    for (int n = 1; n <= 4; ++n) {
        const Json reply = page(std::string(kYear) + R"(,"sortfield":"id")", std::to_string(n), "10");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.I("total"), 24);
        // 2.5 x (1 + ... + 24) + 24 x 1.5 = 750 + 36 = 786.
        EXPECT_DOUBLE_EQ(reply.D("fpjehj"), 786);
        for (const auto& fpbh : column(reply, "fpbh")) seen.push_back(fpbh);
        if (n == 4) {
            EXPECT_TRUE(records(reply).empty()) << "a page beyond the last one";
        }
    }
    ASSERT_EQ(seen.size(), 24u);
    EXPECT_EQ(seen.front(), "XF-00");
    // Together with the 24 rows seen, 24 different numbers mean that no invoice was repeated or
    // skipped between pages.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 24u);

    // A page or size that is no number: the first page of 20 rows.
    Json reply = page(kYear, "abc", "x");
    // With 24 invoices and a requested size that cannot be read, 20 rows show that the default
    // size was used.
    EXPECT_EQ(records(reply).size(), 20u);
    EXPECT_TRUE(hasMembers(reply, {{"page", "1"}, {"Rows", "20"}}));

    // By customer name through the sort index: 上海 (KH-C), 北京 (KH-A),
    // 天津 (KH-B); descending the other way round.
    reply = page(std::string(kYear) + R"(,"sortfield":"khmc","orderby":"desc")", "1", "10");
    auto names = column(reply, "khmc");
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "天津医药");
    // Descending, the 8 invoices of KH-B fill the first rows and KH-A the remaining 2 of the page.
    // Sorting by code would put KH-C first.
    EXPECT_EQ(names.back(), "北京医药");
    EXPECT_EQ(records(reply)[0].S("kpdwmc"), records(reply)[0].S("kpdwdm") == "KP-A" ? "甲开票单位" : "乙开票单位");
    reply = page(std::string(kYear) + R"(,"sortfield":"a1","orderby":"desc")", "1", "2");
    // XF-23 amounts to 24 x 2.5 + 1.5 = 61.5 and XF-22 to 59, the two largest.
    EXPECT_EQ(column(reply, "fpbh"), (std::vector<std::string>{"XF-23", "XF-22"}));

    reply = page(std::string(kYear) + R"(,"sortfield":"a1 DESC; DELETE FROM t04a11")");
    // A sort field has to be one of the names the list declares; other text is answered as bad
    // input and the table keeps its 24 rows.
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "2"}, {"MSG", "传入数据格式错误"}})) << reply.dump();
    EXPECT_EQ(count("t04a11"), 24);
}

TEST_F(OutputInvoiceListTest, StatusActionsAndTheReturnedInvoiceRecord) {
    const std::string number = value("SELECT djbh FROM t04a11 WHERE fpbh = 'XF-00'");
    const auto status = [&] { return value("SELECT zt FROM t04a11 WHERE djbh = ?", {number}); };
    const auto setStatus = [&](const std::string& flag) {
        return call("DoOthers", R"({"Flag":")" + flag + R"(","djbh":")" + number + R"("})");
    };
    // The returned-invoice record is inserted directly, as the test needs one to see which flag
    // removes it.
    ASSERT_TRUE(insert("t04a14", {{"djbh", number}, {"czydm", testkit::kAdminCode}}));

    Json reply = setStatus("2");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "保存成功！"}})) << reply.dump();
    EXPECT_EQ(status(), "1");
    ASSERT_EQ(setStatus("1").I("ReturnCode"), 0);
    EXPECT_EQ(status(), "0");
    EXPECT_EQ(count("t04a14"), 1) << "Flag 1 keeps the returned-invoice record";

    // Flag 0 removes the record with the status change, or changes nothing.
    ASSERT_EQ(setStatus("2").I("ReturnCode"), 0);
    // The status has to be "1" first, so that an undone change to "0" can be seen. The trigger
    // makes the delete fail after the status update has run in the same transaction.
    ASSERT_TRUE(exec("CREATE TRIGGER keep_returned BEFORE DELETE ON t04a14 BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    reply = setStatus("0");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "2"}, {"MSG", "保存失败！"}})) << reply.dump();
    // Still "1": the failed delete took the status update back with it.
    EXPECT_EQ(status(), "1");
    ASSERT_TRUE(exec("DROP TRIGGER keep_returned"));
    ASSERT_EQ(setStatus("0").I("ReturnCode"), 0);
    EXPECT_EQ(status(), "0");
    EXPECT_EQ(count("t04a14"), 0);

    reply = call("DoOthers", R"({"Flag":"2","djbh":"XXFP-19990101-001"})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "1"}, {"MSG", "指定的记录不存在！"}}));
    // A flag without an action gives empty text, whereas a request that is no JSON gets a reply
    // with code 2.
    EXPECT_EQ(callText("DoOthers", R"({"Flag":"3","djbh":")" + number + R"("})"), "");
    EXPECT_EQ(call("DoOthers", "not json").I("ReturnCode"), 2);
}

TEST_F(OutputInvoiceListTest, DeleteTakesTheLinesWithTheHead) {
    const std::string number = value("SELECT djbh FROM t04a11 WHERE fpbh = 'XF-03'");
    Json reply = call("Delete", R"({"djbh":")" + number + R"("})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", "删除成功！"}})) << reply.dump();
    EXPECT_EQ(count("t04a11", "djbh = ?", {number}), 0);
    EXPECT_EQ(count("t04a12", "djbh = ?", {number}), 0);
    // The 24 invoices have two lines each, 48 in all; 46 left means that no other invoice lost a
    // line.
    EXPECT_EQ(count("t04a12"), 46);
    reply = call("Delete", R"({"djbh":")" + number + R"("})");
    // The number is gone after the first delete, so repeating it is reported as a failure and not
    // as done.
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "1"}, {"MSG", "删除失败！"}}));
    EXPECT_EQ(callText("Delete", "not json"), "");

    reply = call("GetComboBoxData", "");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"MSG", " "}}));
    // One of the 24 invoices was deleted above. The box is in entry order, so XF-00 comes first,
    // its number serving as both code and text.
    ASSERT_EQ(records(reply).size(), 23u);
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"dm", "XF-00"}, {"mc", "XF-00"}}));
    ASSERT_TRUE(exec("DELETE FROM t04a11"));
    // With no heads left the reply is still a success, with Records as an empty object.
    EXPECT_TRUE(hasMembers(call("GetComboBoxData", ""), {{"ReturnCode", "0"}, {"Records", "{}"}}));
}

TEST_F(OutputInvoiceListTest, GridsOfTheModules) {
    struct Case {
        const char* model;
        std::vector<std::string> first;  // the first columns of the grid
    };
    for (const auto& c : std::vector<Case>{{"Tp040202", {"mxguid", "spdm", "spmc", "sl", "dj", "je"}},
                                           {"Tp0402", {"id", "djbh", "djdate", "fpbh"}}}) {
        SCOPED_TRACE(c.model);
        const Json config = call(c.model, "GetTableConfig", "");
        const Json* columns = config.find("colModel");
        ASSERT_TRUE(columns && columns->isArray()) << config.dump();
        // Guards the at(i) calls in the loop; only the leading columns are fixed, and more may
        // follow them.
        ASSERT_GE(columns->size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(columns->at(i).S("name"), c.first[i]);
    }
}

}  // namespace
