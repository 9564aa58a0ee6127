// The purchase list driven through the dispatch as the list page calls it:
// receipts entered through the receipt module, a return and a payable
// opening entry stored as their modules store them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

class PurchaseListTest : public testkit::ModuleTest {
protected:
    PurchaseListTest() : ModuleTest("Tp0101", {"Plug_p010101", "Plug_p0101"}) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // Suppliers A and B in the sort index; C has no sort-index row.
        int position = 0;
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"GYS-A", "安康医药"}, {"GYS-B", "博济药业"}, {"GYS-C", "长城制药"}}) {
            ASSERT_TRUE(insert("t01a01", {{"gysdm", code}, {"a3", enc(name)}, {"zt", 1}}));
            if (code != "GYS-C") {
                ASSERT_TRUE(insert("t01a22", {{"tname", "t01a01"}, {"cname", "a3"}, {"dm", code},
                                              {"sortindex", ++position}}));
            }
        }
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"SP-1", "阿莫西林"}, {"SP-2", "布洛芬"}, {"SP-3", "头孢"}})
            ASSERT_TRUE(insert("t01a03", {{"spdm", code}, {"a3", enc(name)}, {"zt", 1}}));

        // 24 receipts, two a month from January to December 2024, suppliers
        // B and A in turn, the last six from C; every third one also buys SP-3.
        for (int i = 0; i < 24; ++i) {
            const std::string date = "2024-" + two(i / 2 + 1) + "-" + two(i % 2 ? 20 : 5);
            const std::string supplier = i >= 18 ? "GYS-C" : (i % 2 ? "GYS-A" : "GYS-B");
            std::string lines = R"({"spdm":"SP-1","a1":")" + std::to_string(i + 1) + R"(","a2":"2"},)"
                                R"({"spdm":"SP-2","a1":"1","a2":"10","a3":"1","kpdwdm":"KP","a4":"1","a5":"12"})";
            if (i % 3 == 0) lines += R"(,{"spdm":"SP-3","a1":"1","a2":"5"})";
            const Json reply = call("Tp010101", "Add",
                                    R"({"djbh":")" + date + R"(","djdate":")" + date + R"(","gysdm":")" + supplier +
                                        R"(","a9":"备注)" + std::to_string(i) + R"(","Records":[)" + lines + "]}");
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        }
        // A return of 3 x 2.5 to supplier A, and a payable opening entry.
        ASSERT_TRUE(insert("t02a01", {{"djbh", "CGTH-20240610-001"}, {"djtypebh", "102"}, {"djdate", "2024-06-10"},
                                      {"gysdm", "GYS-A"}, {"a1", "SP-1\\"}, {"a2", 3.0}, {"a4", 7.5}, {"a8", 0.0}}));
        ASSERT_TRUE(insert("t02a02", {{"mxguid", "TH-LINE"}, {"djbh", "CGTH-20240610-001"}, {"spdm", "SP-1"},
                                      {"a1", 3.0}, {"a2", 2.5}}));
        ASSERT_TRUE(insert("t01a19", {{"jldm", "QC-1"}, {"djbh", "YFQC-20240101-001"}, {"djtypebh", "003"},
                                      {"gysdm", "GYS-B"}, {"spdm", "SP-2"}, {"a4", 8.0}, {"a5", 10.0},
                                      {"a6", "2024-01-01"}}));
    }

    static std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    Json page(const std::string& filters, int number = 1, int size = 100) {
        return call("GetList", R"({"page":)" + std::to_string(number) + R"(,"Rows":)" + std::to_string(size) +
                                   filters + "}");
    }
    static constexpr char kYear[] = R"(,"sdate":"2024-01-01","edate":"2024-12-31")";

    // A total of the list as the stored documents give it, returns negative.
    double expected(const std::string& column, const std::string& where) {
        return std::stod(value("SELECT total(CASE WHEN djtypebh = '102' THEN -" + column + " ELSE " + column +
                               " END) FROM CGGL WHERE " + where));
    }
};

TEST_F(PurchaseListTest, FiltersSelectTheDocumentsAndTotalsFollowThem) {
    struct Case {
        const char* what;
        std::string filters;
        std::string where;  // the same selection over the view
    };
    const std::vector<Case> cases = {
        {"the year", kYear, "djdate BETWEEN '2024-01-01' AND '2024-12-31'"},
        {"the first quarter", R"(,"sdate":"2024-01-01","edate":"2024-03-31")",
         "djdate BETWEEN '2024-01-01' AND '2024-03-31'"},
        {"one supplier", std::string(kYear) + R"(,"gysdm":"GYS-A")", "gysdm = 'GYS-A'"},
        {"a product in the list", std::string(kYear) + R"(,"spdm":"SP-3")", "instr(a1, 'SP-3') > 0"},
        {"returns only", std::string(kYear) + R"(,"djtypebh":"102")", "djtypebh = '102'"},
        {"openings only", std::string(kYear) + R"(,"djtypebh":"003")", "djtypebh = '003'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.filters);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const auto n = count("CGGL", c.where);
        ASSERT_GT(n, 0);
        EXPECT_EQ(reply.I("total"), n);
        EXPECT_EQ(static_cast<std::int64_t>(records(reply).size()), n);
        for (const char* sum : {"a2", "a4", "a8", "nopay", "yifukuan", "youhui"})
            EXPECT_NEAR(reply.D(sum), expected(sum, c.where), 1e-9) << sum;
    }
    EXPECT_LT(page(std::string(kYear) + R"(,"djtypebh":"102")").D("a4"), 0) << "returns count negative";
}

// Each document's paid and discount sums are kept beside its payments: they
// follow every write of them, and the list's totals with them.
TEST_F(PurchaseListTest, PaidSumsFollowEveryWriteOfThePayments) {
    const std::string first = value("SELECT djbh FROM t02a01 WHERE djtypebh = '101' ORDER BY djdate LIMIT 1");
    const std::string last = value("SELECT djbh FROM t02a01 WHERE djtypebh = '101' ORDER BY djdate DESC LIMIT 1");
    const std::vector<testkit::SqlWrite> writes = {
        {"two payments, and one of the opening entry",
         "INSERT INTO t02a03 (mxguid, djbh, a1, a2) VALUES ('FK-1', ?1, 0.5, 10), ('FK-2', ?1, NULL, 2.25), "
         "('FK-3', 'YFQC-20240101-001', 0.75, 3)",
         {first}},
        {"an amount and a discount changed", "UPDATE t02a03 SET a2 = 7, a1 = 0.25 WHERE mxguid = 'FK-1'", {}},
        {"a payment moved to another document", "UPDATE t02a03 SET djbh = ? WHERE mxguid = 'FK-2'", {last}},
        {"a payment deleted", "DELETE FROM t02a03 WHERE mxguid = 'FK-1'", {}},
        {"every payment deleted", "DELETE FROM t02a03", {}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(exec(w.sql, w.params));
        const Json reply = page(kYear);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        for (const Json& row : records(reply)) {
            const std::string number = row.S("djbh");
            const double paid = std::stod(value("SELECT total(a2) FROM t02a03 WHERE djbh = ?", {number}));
            const double discount = std::stod(value("SELECT total(a1) FROM t02a03 WHERE djbh = ?", {number}));
            EXPECT_DOUBLE_EQ(row.D("yifukuan"), paid) << number;
            EXPECT_DOUBLE_EQ(row.D("youhui"), discount) << number;
            EXPECT_DOUBLE_EQ(row.D("nopay"), row.D("a4") - paid - discount) << number;
        }
        EXPECT_NEAR(reply.D("yifukuan"), std::stod(value("SELECT total(a2) FROM t02a03")), 1e-9);
    }
}

// A document's paid, discount and unpaid amounts also count what was paid
// and taken off at entry (with a money account): they follow every write of
// the head that changes them, a head added after its payments included.
TEST_F(PurchaseListTest, PaidSumsFollowEveryWriteOfTheHead) {
    const std::string other = value("SELECT djbh FROM t02a01 WHERE djtypebh = '101' ORDER BY djdate LIMIT 1");
    ASSERT_TRUE(exec("INSERT INTO t02a03 (mxguid, djbh, a1, a2) VALUES ('FK-N', 'CG-NEW', 1.5, 20), "
                     "('FK-O', ?, 0.5, 4)",
                     {other}));
    const std::vector<testkit::SqlWrite> writes = {
        {"a head added after its payments, paid at entry",
         "INSERT INTO t02a01 (djbh, djtypebh, djdate, gysdm, kmdm, a1, a2, a4, a5, a8, a11) VALUES "
         "('CG-NEW', '101', '2024-07-01', 'GYS-A', '1001', 'SP-1\\', 10, 100, 30, 0, 2.5)",
         {}},
        {"the amounts paid and taken off at entry changed", "UPDATE t02a01 SET a5 = 40, a11 = 1 WHERE djbh = 'CG-NEW'",
         {}},
        {"the amount changed", "UPDATE t02a01 SET a4 = 120 WHERE djbh = 'CG-NEW'", {}},
        {"the money account cleared", "UPDATE t02a01 SET kmdm = '' WHERE djbh = 'CG-NEW'", {}},
        {"a money account set again", "UPDATE t02a01 SET kmdm = '1002' WHERE djbh = 'CG-NEW'", {}},
        {"the number changed to one without payments", "UPDATE t02a01 SET djbh = 'CG-NEW-2' WHERE djbh = 'CG-NEW'",
         {}},
        {"the numbers of two documents swapped",
         "UPDATE t02a01 SET djbh = CASE djbh WHEN ?1 THEN 'CG-NEW' ELSE ?1 END WHERE djbh IN (?1, 'CG-NEW-2')",
         {other}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(exec(w.sql, w.params));
        const Json reply = page(kYear);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        double paidTotal = 0;
        for (const Json& row : records(reply)) {
            if (row.S("djtypebh") == "003") continue;
            const std::string number = row.S("djbh");
            const bool account = !value("SELECT ifnull(kmdm, '') FROM t02a01 WHERE djbh = ?", {number}).empty();
            const double atEntry =
                account ? std::stod(value("SELECT ifnull(a5, 0) FROM t02a01 WHERE djbh = ?", {number})) : 0;
            const double offAtEntry =
                account ? std::stod(value("SELECT ifnull(a11, 0) FROM t02a01 WHERE djbh = ?", {number})) : 0;
            const double paid = std::stod(value("SELECT total(a2) FROM t02a03 WHERE djbh = ?", {number})) + atEntry;
            const double discount =
                std::stod(value("SELECT total(a1) FROM t02a03 WHERE djbh = ?", {number})) + offAtEntry;
            EXPECT_DOUBLE_EQ(row.D("yifukuan"), paid) << number;
            EXPECT_DOUBLE_EQ(row.D("youhui"), discount) << number;
            EXPECT_DOUBLE_EQ(row.D("nopay"), row.D("a4") - paid - discount) << number;
            paidTotal += row.S("djtypebh") == "102" ? -paid : paid;
        }
        EXPECT_NEAR(reply.D("yifukuan"), paidTotal, 1e-9);
    }
}

TEST_F(PurchaseListTest, PagesCutOneOrderAndNamesFillTheRows) {
    // Ordered by supplier name: A's documents, then B's, then C's (no
    // sort-index row, still listed); descending the other way round.
    Json reply = page(std::string(kYear) + R"(,"sortfield":"gysmc","orderby":"asc")");
    auto names = column(reply, "gysmc");
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names.front(), "长城制药");  // no sort index: first when ascending
    EXPECT_EQ(names[6], "安康医药");
    EXPECT_EQ(names.back(), "博济药业");
    reply = page(std::string(kYear) + R"(,"sortfield":"gysmc","orderby":"desc")");
    EXPECT_EQ(column(reply, "gysmc").front(), "博济药业");

    // Pages of 10 by date: 26 documents make pages of 10, 10 and 6, and the
    // pages together are the whole list once.
    std::vector<std::string> seen;
    for (int n = 1; n <= 4; ++n) {
        reply = page(std::string(kYear) + R"(,"sortfield":"djdate","orderby":"asc")", n, 10);
        EXPECT_EQ(reply.I("total"), 26);
        for (const auto& number : column(reply, "djbh")) seen.push_back(number);
        const std::size_t expectedRows = n <= 2 ? 10 : (n == 3 ? 6 : 0);
        EXPECT_EQ(records(reply).size(), expectedRows) << "page " << n;
    }
    ASSERT_EQ(seen.size(), 26u);
    EXPECT_EQ(seen.front(), "YFQC-20240101-001");
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 26u);

    // Names from the product list, remarks decrypted.
    reply = page(std::string(kYear) + R"(,"gysdm":"GYS-B","sortfield":"djdate","orderby":"asc")");
    const auto rows = records(reply);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].S("spmc"), "阿莫西林\\布洛芬\\头孢");
    EXPECT_EQ(rows[1].S("a9"), "备注0");
}

TEST_F(PurchaseListTest, NamePagesOfARangeWithoutOpeningsFollowTheSortIndex) {
    // Every supplier placed, a range after the opening entry: the pages by
    // name, cut at any size, are the documents in sort-index order.
    ASSERT_TRUE(exec("INSERT INTO t01a22 (tname, cname, dm, sortindex) VALUES ('t01a01', 'a3', 'GYS-C', 0)"));
    const std::string range = R"(,"sdate":"2024-02-01","edate":"2024-12-31")";
    for (const bool descending : {false, true}) {
        const std::string dir = descending ? " DESC" : " ASC";
        DataSet found = rows("SELECT v.djbh FROM CGGL v LEFT JOIN t01a22 px ON px.dm = v.gysdm WHERE v.djdate >= "
                             "'2024-02-01' AND v.djdate <= '2024-12-31' ORDER BY px.sortindex" + dir + ", v.id" + dir);
        std::vector<std::string> expected;
        for (found.first(); !found.eof(); found.next()) expected.push_back(found.field(0).asString());
        ASSERT_GT(expected.size(), 10u);
        for (const int size : {1, 4, 7}) {
            std::vector<std::string> paged;
            for (int n = 1; n <= (static_cast<int>(expected.size()) + size - 1) / size; ++n) {
                const Json reply = page(range + R"(,"sortfield":"gysmc","orderby":")" + (descending ? "desc" : "asc") +
                                            R"(")",
                                        n, size);
                EXPECT_EQ(reply.I("total"), static_cast<std::int64_t>(expected.size()));
                for (const auto& number : column(reply, "djbh")) paged.push_back(number);
            }
            EXPECT_EQ(paged, expected) << "pages of " << size << dir;
        }
    }
}

TEST_F(PurchaseListTest, ARangesCountAndTotalsReadTheHeadsIndexAlone) {
    // The count, every signed total and the rows of each supplier of a
    // range of receipts and returns, as the list reads them: the heads'
    // index on type and date must hold every head column they read, so that
    // no head row (with its long product list) is read for them; each
    // document's amounts are found by its row id, not among its payments.
    std::string sql = "EXPLAIN QUERY PLAN SELECT count(*), count(v.gysdm)";
    for (const char* column : {"nopay", "yifukuan", "a8", "youhui", "a2", "a4"})
        sql += std::string(", total(CASE WHEN v.djtypebh = '102' THEN -v.") + column + " ELSE v." + column + " END)";
    sql += " FROM PurchaseDocumentRows v WHERE v.djdate >= '2024-02-01' AND v.djdate <= '2024-12-31'";
    for (const char* types : {" AND v.djtypebh IN ('101', '102', '003')", " AND v.djtypebh = '102'"}) {
        SCOPED_TRACE(types);
        DataSet plan = rows(sql + types);
        std::string steps;
        for (plan.first(); !plan.eof(); plan.next()) steps += plan.field("detail").asString() + "\n";
        EXPECT_NE(steps.find("SEARCH h USING COVERING INDEX t02a01_type_date (djtypebh=? AND djdate>? AND djdate<?)"),
                  std::string::npos)
            << steps;
        EXPECT_NE(steps.find("SEARCH x USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << steps;
        EXPECT_EQ(steps.find("purchase_payment_sums"), std::string::npos) << steps;
    }
}

TEST_F(PurchaseListTest, EmptyAndBadRequests) {
    Json reply = page(R"(,"sdate":"","edate":"2024-12-31")");
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    EXPECT_EQ(reply.I("total"), 0);
    EXPECT_FALSE(reply.has("page"));
    reply = page(R"(,"sdate":"2030-01-01","edate":"2030-12-31")");
    EXPECT_EQ(reply.S("Records"), "{}");
    EXPECT_EQ(reply.I("page"), 0);
    EXPECT_EQ(reply.D("a4"), 0);
    for (const auto& bad : {std::string("no json"), std::string(R"({"page":1,"Rows":10,"sdate":"2024-01-01","edate":"2024-12-31","sortfield":"a4;drop"})"),
                            std::string(R"({"page":"x","Rows":10})")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(call("GetList", bad).I("ReturnCode"), 2);
    }
}

TEST_F(PurchaseListTest, DeletesOnlyWholePurchaseDocumentsNothingRefersTo) {
    const std::string paid = value("SELECT djbh FROM t02a01 WHERE djtypebh = '101' ORDER BY id");
    ASSERT_TRUE(insert("t02a03", {{"mxguid", "FK-1"}, {"djbh", paid}, {"a2", 1.0}}));
    const std::vector<testkit::Answer> answers = {
        {"a paid receipt", "Delete", R"({"djbh":")" + paid + R"("})", 4, "该记录已经被引用!"},
        {"an opening entry shown in the list", "Delete", R"({"djbh":"YFQC-20240101-001"})", 1, "删除失败！"},
        {"no number", "Delete", R"({"djbh":""})", 2, "传入数据格式错误"},
        {"the return", "Delete", R"({"djbh":"CGTH-20240610-001"})", 0, "删除成功！"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(count("t02a01", "djbh = ?", {paid}), 1);
    EXPECT_EQ(count("t01a19"), 1);
    EXPECT_EQ(count("t02a02", "djbh = 'CGTH-20240610-001'"), 0);
}

}  // namespace
