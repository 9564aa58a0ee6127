// One pass across the modules: sales saved through the sales document, an
// open item read and settled through the receipt, then the sales list, the
// open items, the receivables query and the customer statement agree on
// every customer's closing balance; and after saves, edits and deletes
// through the pages, the query and the statement, which read stored monthly
// totals, answer what the movements view gives.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/book/month_totals.h"
#include "base/module/orvo_global.h"
#include "modules/customer_accounts/accounts_testing/accounts_book.h"
#include "testkit/stored_totals.h"

using namespace orvo;
using namespace orvo::accountstest;

namespace {

class AcrossModulesTest : public AccountsBook {
protected:
    AcrossModulesTest()
        : AccountsBook("Tp0215", {"Plug_p0215", "Plug_p021503", "Plug_p020101", "Plug_p0201", "Plug_p020301",
                                  "Plug_p0203"}) {}

    void SetUp() override {
        AccountsBook::SetUp();
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
        keys["cash"] = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    }

    std::string sale(const std::string& type, const std::string& date, const std::string& khdm,
                     const std::vector<std::pair<std::string, std::string>>& quantityAndPrice) {
        Json request = Json::object();
        request["djdate"] = date;
        request["xslx"] = type;
        request["khdm"] = khdm;
        request["zydm"] = "ZY-1";
        request["ckdm"] = "CK-1";
        Json lines = Json::array();
        for (const auto& [qty, price] : quantityAndPrice) {
            Json line = Json::object();
            line["flag"] = "1";
            line["spdm"] = "SP-1";
            line["a1"] = qty;
            line["a2"] = price;
            line["a3"] = "false";
            line["xsydm"] = "ZY-1";
            lines.push_back(line);
        }
        request["Records"] = lines;
        const Json reply = call("Tp020101", "Add", request.dump());
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return reply.S("djbh");
    }

    // A receipt of the customer saved through the receipt page, settling
    // lines of the sale `djbh`: (line key, received, discount) each.
    std::string receive(const std::string& date, const std::string& khdm, const std::string& djbh,
                        const std::vector<std::tuple<std::string, std::string, std::string>>& settled) {
        Json receipt = Json::object();
        receipt["djdate"] = date;
        receipt["khdm"] = khdm;
        receipt["kmdm"] = keys["cash"];
        receipt["zydm"] = "ZY-1";
        receipt["czydm"] = "SOMEONE-ELSE";  // the page sends one; the logged-in operator is recorded
        Json allocations = Json::array();
        for (const auto& [item, received, discount] : settled) {
            Json line = Json::object();
            line["xsdjbh"] = djbh;
            line["xsdjtypebh"] = "201";
            line["xsmxguid"] = item;
            line["bcsk"] = received;
            line["bcyh"] = discount;
            line["glxsy"] = "ZY-1";
            line["records"] = Json::array();
            allocations.push_back(line);
        }
        receipt["Records"] = allocations;
        const Json saved = call("Tp020301", "Add", receipt.dump());
        EXPECT_EQ(saved.I("ReturnCode"), 0) << saved.dump();
        return saved.S("djbh");
    }

    // The line keys of a document in entry order.
    std::vector<std::string> lineKeys(const std::string& djbh) {
        std::vector<std::string> found;
        DataSet lines = rows("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {djbh});
        for (lines.first(); !lines.eof(); lines.next()) found.push_back(lines.field("mxguid").asString());
        return found;
    }

    // Saves the sale `djbh` again through the sales page as its form loads
    // it, for the customer `khdm` on `date`, its first line's price set to
    // `price` when one is given.
    void editSale(const std::string& djbh, const std::string& khdm, const std::string& date,
                  const std::string& price = "") {
        const Json form = call("Tp020101", "GetList", R"({"djbh":")" + djbh + R"("})");
        ASSERT_EQ(form.I("ReturnCode"), 0) << form.dump();
        Json request = Json::object();
        request["djbh"] = djbh;
        request["djdate"] = date;
        request["xslx"] = form.S("xslx");
        request["khdm"] = khdm;
        request["zydm"] = "ZY-1";
        request["ckdm"] = "CK-1";
        Json lines = Json::array();
        for (Json line : records(form)) {
            if (!price.empty() && lines.size() == 0) line["a2"] = price;
            lines.push_back(line);
        }
        request["Records"] = lines;
        const Json reply = call("Tp020101", "Edit", request.dump());
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }

    // The receivables query and the statement against the same figures
    // summed from the movements view: every customer's opening, period
    // columns and closing balance over ranges cut at and inside month
    // edges, for every customer and for a category; each customer's
    // statement opening and closing balance, row count and sums. The query's
    // reply is also the one the stored totals give when rebuilt whole, so a
    // month a write left unmarked shows.
    void expectRepliesOfTheMovements(const std::string& step) {
        SCOPED_TRACE(step);
        constexpr char kChange[] =
            "(qcys + CASE WHEN djtypebh IN ('201', '202') THEN xsje ELSE 0 - xsje END - hkyh - hkje + yszj - ysjs)";
        const std::vector<std::pair<std::string, std::string>> ranges{{"2024-01-01", "2024-12-31"},
                                                                      {"2024-03-01", "2024-04-30"},
                                                                      {"2024-03-06", "2024-05-20"},
                                                                      {"2024-04-01", "2024-04-30"},
                                                                      {"2024-05-21", "2024-06-10"}};
        for (const auto& [sdate, edate] : ranges) {
            const std::string range = R"("sdate":")" + sdate + R"(","edate":")" + edate + R"(")";
            for (const bool category : {false, true}) {
                SCOPED_TRACE(range + (category ? " _KH-GB" : ""));
                using Figures = std::map<std::string, std::vector<std::string>>;
                Figures got, want;
                for (const Json& r : records(list("{" + range + (category ? R"(,"khdm":"_KH-GB"})" : "}"))))
                    if (r.S("khdm").rfind('_', 0) != 0)
                        for (const char* c : {"qcys", "xs", "th", "yh", "hkje", "yszj", "ysjs", "ysye"})
                            got[r.S("khdm")].push_back(r.S(c));
                DataSet sums = rows(
                    "SELECT khdm, total(CASE WHEN djdate < ?1 THEN c END), "
                    "total(CASE WHEN djdate >= ?1 AND djtypebh IN ('201', '202') THEN xsje END), "
                    "total(CASE WHEN djdate >= ?1 AND djtypebh = '203' THEN xsje END), "
                    "total(CASE WHEN djdate >= ?1 THEN hkyh END), total(CASE WHEN djdate >= ?1 THEN hkje END), "
                    "total(CASE WHEN djdate >= ?1 THEN yszj END), total(CASE WHEN djdate >= ?1 THEN ysjs END), "
                    "total(c) FROM (SELECT *, " + std::string(kChange) + " AS c FROM ShouldCollection "
                    "WHERE djdate <= ?2" + (category ? " AND khdm IN ('KH-A', 'KH-B')" : "") + ") GROUP BY khdm",
                    {sdate, edate});
                for (sums.first(); !sums.eof(); sums.next())
                    for (int i = 1; i < sums.fieldCount(); ++i)
                        want[sums.field(0).asString()].push_back(formatNumber15(sums.field(i).asFloat()));
                EXPECT_EQ(got, want);
            }
            for (const char* khdm : {"KH-A", "KH-B", "KH-C", "KH-D"}) {
                SCOPED_TRACE(range + " " + khdm);
                const Json reply = call("Tp021503", "GetList",
                                        "{" + range + R"(,"page":"1","Rows":"100","khdm":")" + khdm + R"("})");
                ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
                const auto statement = records(reply);
                ASSERT_FALSE(statement.empty());
                DataSet sums = rows(
                    "SELECT total(CASE WHEN djdate < ?1 THEN c END) AS opening, total(c) AS closing, "
                    "(SELECT count(*) + 1 FROM (SELECT 1 FROM ShouldCollection WHERE khdm = ?3 AND djdate >= ?1 "
                    "AND djdate <= ?2 GROUP BY djdate, djtypebh, djbh, spdm, zydm)) AS total, "
                    "total(CASE WHEN djdate >= ?1 AND djtypebh IN ('201', '202') THEN xsje END) AS xshj, "
                    "total(CASE WHEN djdate >= ?1 AND djtypebh = '203' THEN xsje END) AS thhj, "
                    "total(CASE WHEN djdate >= ?1 THEN hkje END) AS hkhj, "
                    "total(CASE WHEN djdate >= ?1 THEN hkyh END) AS yhhj, "
                    "total(CASE WHEN djdate >= ?1 THEN yszj END) AS zjhj, "
                    "total(CASE WHEN djdate >= ?1 THEN ysjs END) AS jshj "
                    "FROM (SELECT *, " + std::string(kChange) + " AS c FROM ShouldCollection "
                    "WHERE khdm = ?3 AND djdate <= ?2)",
                    {sdate, edate, std::string(khdm)});
                EXPECT_EQ(statement.front().S("qcys"), formatNumber15(sums.field("opening").asFloat()));
                EXPECT_EQ(statement.front().S("ysye"), formatNumber15(sums.field("opening").asFloat()));
                EXPECT_EQ(statement.back().S("ysye"), formatNumber15(sums.field("closing").asFloat()));
                EXPECT_EQ(reply.I("total"), sums.field("total").asInteger());
                for (const char* key : {"xshj", "thhj", "hkhj", "yhhj", "zjhj", "jshj"})
                    EXPECT_EQ(reply.S(key), formatNumber15(sums.field(key).asFloat())) << key;
            }
        }

        const std::string year = R"({"sdate":"2024-01-01","edate":"2024-12-31"})";
        const std::string inside = R"({"sdate":"2024-03-06","edate":"2024-05-20","page":"1","Rows":"100","khdm":"KH-A"})";
        const std::string query = list("Tp0215", year).dump();
        const std::string statement = list("Tp021503", inside).dump();
        ASSERT_TRUE(exec("DELETE FROM receivable_month_totals"));
        ASSERT_TRUE(exec(testkit::kMarkEveryMonth));
        EXPECT_EQ(list("Tp0215", year).dump(), query);
        EXPECT_EQ(list("Tp021503", inside).dump(), statement);
    }

    // The customer's open items: item key -> open amount.
    std::map<std::string, double> openItems(const std::string& khdm) {
        const Json reply = list("Tp020301", R"({"cztype":"1","khdm":")" + khdm + R"("})");
        std::map<std::string, double> open;
        for (const Json& row : records(reply)) open[row.S("xsmxguid")] = row.D("wsk");
        return open;
    }
};

TEST_F(AcrossModulesTest, SalesListOpenItemsQueryAndStatementAgreeOnEveryBalance) {
    const std::string a1 = sale("201", "2024-03-05", "KH-A", {{"10", "2.5"}, {"4", "10"}});
    sale("202", "2024-03-06", "KH-B", {{"3", "33.3"}});
    sale("201", "2024-04-02", "KH-D", {{"1", "19.99"}, {"2", "0.01"}});

    // The receipt settles KH-A's first line in full (20 and a discount of
    // 5) and 10 of its second.
    const auto items = openItems("KH-A");
    ASSERT_EQ(items.size(), 2u);
    const std::vector<std::string> lines = lineKeys(a1);
    ASSERT_EQ(lines.size(), 2u);
    const std::string &first = lines[0], &second = lines[1];
    EXPECT_EQ(items.at(first), 25);
    ASSERT_FALSE(receive("2024-04-10", "KH-A", a1, {{first, "20", "5"}, {second, "10", ""}}).empty());

    const std::map<std::string, double> expected{{"KH-A", 30}, {"KH-B", 99.9}, {"KH-D", 20.01}};
    // The sales list: what is open of each customer's documents.
    std::map<std::string, double> salesList;
    const Json listed = list("Tp0201", R"({"page":"1","Rows":"100","sdate":"2024-01-01","edate":"2024-12-31"})");
    for (const Json& row : records(listed)) salesList[row.S("khdm")] += row.D("wsk");
    // The open items.
    std::map<std::string, double> open;
    for (const auto& [khdm, balance] : expected)
        for (const auto& [item, amount] : openItems(khdm)) open[khdm] += amount;
    // The receivables query: the customers' rows.
    std::map<std::string, double> query;
    for (const Json& row : records(list(R"({"sdate":"2024-01-01","edate":"2024-12-31"})")))
        if (row.S("khdm").rfind('_', 0) != 0) query[row.S("khdm")] = row.D("ysye");
    // The statement: the balance after its last row.
    std::map<std::string, double> statement;
    for (const auto& [khdm, balance] : expected) {
        const auto rows = records(
            list("Tp021503", R"({"sdate":"2024-01-01","edate":"2024-12-31","page":"1","Rows":"50","khdm":")" + khdm +
                                 "\"}"));
        ASSERT_FALSE(rows.empty()) << khdm;
        statement[khdm] = rows.back().D("ysye");
    }

    for (const auto* got : {&salesList, &open, &query, &statement}) {
        ASSERT_EQ(got->size(), expected.size());
        for (const auto& [khdm, balance] : expected) EXPECT_NEAR(got->at(khdm), balance, 1e-9) << khdm;
    }
    // The category rows hold their members' sums: KH-A and KH-B.
    const auto top = records(list(R"({"sdate":"2024-01-01","edate":"2024-12-31"})")).front();
    EXPECT_EQ(top.S("khdm"), "_KH-G");
    EXPECT_NEAR(top.D("ysye"), 129.9, 1e-9);
}

// The receivables query and the statement read whole months from stored
// monthly totals: after every save, edit (customer, date, amount) and
// delete through the pages they answer what the movements give.
TEST_F(AcrossModulesTest, StoredTotalsAnswerAsTheMovementsAfterEverySaveEditAndDelete) {
    opening("QC-A", "KH-A", 1000, "2023-12-31");
    const std::string a = sale("201", "2024-03-05", "KH-A", {{"10", "2.5"}, {"4", "10"}});
    const std::string b = sale("202", "2024-03-31", "KH-B", {{"3", "33.3"}});
    const std::string d = sale("201", "2024-04-02", "KH-D", {{"1", "19.99"}, {"2", "0.01"}});
    expectRepliesOfTheMovements("sales saved");
    EXPECT_GT(count("receivable_month_totals", "months >= '2024-03'"), 2) << "the totals serve the reports";

    const std::vector<std::string> lines = lineKeys(a);
    ASSERT_EQ(lines.size(), 2u);
    const std::string receipt = receive("2024-04-10", "KH-A", a, {{lines[0], "20", "5"}, {lines[1], "10", ""}});
    expectRepliesOfTheMovements("a receipt saved");

    editSale(b, "KH-C", "2024-03-31");
    ASSERT_EQ(value("SELECT khdm FROM t03a01 WHERE djbh = ?", {b}), "KH-C");
    expectRepliesOfTheMovements("a sale's customer changed");
    editSale(b, "KH-C", "2024-05-20");
    ASSERT_EQ(value("SELECT djdate FROM t03a01 WHERE djbh = ?", {b}), "2024-05-20");
    expectRepliesOfTheMovements("a sale moved to a later month");
    editSale(d, "KH-D", "2024-04-02", "25.5");
    ASSERT_EQ(count("ShouldCollection", "djbh = ? AND xsje = 25.5", {d}), 1);
    // A ledger report in between rebuilds the month's ledger totals alone:
    // the receivable totals stay marked for the sale's customer, and the
    // query rebuilds them.
    ASSERT_TRUE(RefreshMonthTotals(*ORVO_BaseDB));
    EXPECT_EQ(count("month_totals_stale", "1 = 1"), 0);
    EXPECT_EQ(count("analysis_groups_stale", "family = 'receivables' AND months = '2024-04' AND entity = 'khdm' "
                    "AND code = 'KH-D'"), 1);
    expectRepliesOfTheMovements("a sale's amount changed");

    EXPECT_EQ(call("Tp0203", "Delete", R"({"djbh":")" + receipt + R"("})").I("ReturnCode"), 0);
    expectRepliesOfTheMovements("the receipt deleted");
    EXPECT_EQ(call("Tp0201", "Delete", R"({"djbh":")" + d + R"("})").I("ReturnCode"), 0);
    ASSERT_EQ(count("t03a01", "djbh = ?", {d}), 0);
    expectRepliesOfTheMovements("a sale deleted");
}

}  // namespace
